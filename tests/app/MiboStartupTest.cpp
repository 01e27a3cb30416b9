// The start: the title, the main window shown, an escaping exception shown once; and the
// command that stores a password.
#include "AppTestSupport.h"
#include "MiboStartup.h"
#include "SysUtils.h"
#include "clsCredentials.h"

#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// A window that raises from its event handler once the loop runs.
std::unique_ptr<QWidget> WindowThatThrows(std::function<void()> raise, bool* shown)
{
    auto window = std::make_unique<QWidget>();
    QTimer::singleShot(0, window.get(), [raise, shown, w = window.get()] {
        *shown = w->isVisible();
        raise();
    });
    return window;
}

TEST(Startup, AnEscapingExceptionEndsTheLoopAndIsShownOnceUnderTheTitle)
{
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    struct Case {
        std::function<void()> raise;
        const char* message;
    };
    const Case cases[] = {
        {[] { throw Exception(QStringLiteral("Archivio danneggiato")); }, "Archivio danneggiato"},
        {[] { throw std::runtime_error("interno"); }, ""},
    };
    for (const Case& c : cases) {
        ScriptedBoxes boxes;
        bool shown = false;
        EXPECT_EQ(RunApplication(*application, [&] { return WindowThatThrows(c.raise, &shown); }), 0);
        EXPECT_TRUE(shown);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, c.message);
        EXPECT_EQ(boxes.shown[0].caption, "Mibo");
        EXPECT_EQ(boxes.shown[0].flags & MB_ICONMASK, MB_ICONERROR);
        EXPECT_EQ(Application->Title(), QStringLiteral("Mibo"));
    }
}

TEST(Startup, AWindowThatClosesEndsTheProgramQuietly)
{
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    ScriptedBoxes boxes;
    EXPECT_EQ(RunApplication(*application,
                             [] {
                                 auto window = std::make_unique<QWidget>();
                                 QTimer::singleShot(0, window.get(), [w = window.get()] { w->close(); });
                                 return window;
                             }),
              0);
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(Startup, AFailingMainWindowIsShownToo)
{
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    ScriptedBoxes boxes;
    EXPECT_EQ(RunApplication(*application,
                             []() -> std::unique_ptr<QWidget> { throw Exception(QStringLiteral("niente finestra")); }),
              0);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "niente finestra");
}

class SetPassword : public ScratchHome {};

TEST_F(SetPassword, TheFirstLineOfInputBecomesTheUsersHashedPassword)
{
    const clsString path = dir.File("credentials");
    std::istringstream input("segreto di prova\r\naltro\n");
    std::ostringstream errors;
    EXPECT_EQ(SetPasswordCommand("anna", input, errors, path), 0);
    EXPECT_TRUE(errors.str().empty());
    EXPECT_TRUE(clsCredentials::Verify(path, "anna", "segreto di prova"));
    EXPECT_FALSE(clsCredentials::Verify(path, "anna", "altro"));
    EXPECT_EQ(ReadAll(path).find("segreto"), std::string::npos);
}

TEST_F(SetPassword, NoPasswordOrABadNameStoresNothing)
{
    const clsString path = dir.File("credentials");
    struct Case {
        const char* user;
        const char* input;
    };
    for (const Case& c : {Case{"anna", ""}, Case{"anna", "\n"}, Case{"", "segreto\n"}, Case{"a\tb", "segreto\n"}}) {
        std::istringstream input(c.input);
        std::ostringstream errors;
        EXPECT_EQ(SetPasswordCommand(c.user, input, errors, path), 1) << c.user << "/" << c.input;
        EXPECT_FALSE(errors.str().empty());
    }
    EXPECT_FALSE(fs::exists(path.c_str()));
}

} // namespace
