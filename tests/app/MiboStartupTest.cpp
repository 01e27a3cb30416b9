// The start: the title, the main window shown, an escaping exception shown while the program
// goes on, a failure before the main window ending it; and the command that stores a password.
#include "AppTestSupport.h"
#include "MiboStartup.h"
#include "SysUtils.h"
#include "clsCredentials.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <new>
#include <sstream>
#include <stdexcept>
#include <vector>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// A window whose handlers raise twice once the loop runs, then close it; notes whether it was
// still shown at each step.
std::unique_ptr<QWidget> WindowThatThrows(std::function<void()> raise, std::vector<bool>* shown)
{
    auto window = std::make_unique<QWidget>();
    QWidget* w = window.get();
    // The window is the context of all three timers, so they are dropped if it is destroyed first.
    // The callable is copied into each, but the vector is only pointed to and must outlive the
    // event loop.
    QTimer::singleShot(0, w, [raise, shown, w] {
        shown->push_back(w->isVisible());
        raise();
    });
    // A separate timer rather than a second throw in the first one: it gets its turn only if the
    // loop survived the first exception.
    QTimer::singleShot(0, w, [raise, shown, w] {
        shown->push_back(w->isVisible());
        raise();
    });
    // Closing the only window is what ends the event loop; without this step RunApplication would
    // not return.
    QTimer::singleShot(0, w, [shown, w] {
        shown->push_back(w->isVisible());
        w->close();
    });
    return window;
}

TEST(Startup, AnEscapingExceptionIsShownUnderTheTitleAndTheProgramCarriesOn)
{
    // The unchecked downcast holds because the test program's main creates a TMiboApplication as
    // the one application object.
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    struct Case {
        std::function<void()> raise;
        const char* message;
    };
    // One case for each kind of thrown value: the program's own Exception and a standard exception
    // show their own text, bad_alloc gets a fixed Italian message, and a thrown int, which carries
    // no text, gives a box with an empty one.
    const Case cases[] = {
        {[] { throw Exception(QStringLiteral("Archivio danneggiato")); }, "Archivio danneggiato"},
        {[] { throw std::runtime_error("interno"); }, "interno"},
        {[] { throw std::bad_alloc(); }, "Memoria insufficiente"},
        {[] { throw 7; }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptedBoxes boxes;
        std::vector<bool> shown;
        EXPECT_EQ(RunApplication(*application, [&] { return WindowThatThrows(c.raise, &shown); }), 0);
        // Three entries show that all the timers ran, and three times true that neither exception
        // hid or closed the window.
        EXPECT_EQ(shown, (std::vector<bool>{true, true, true}));
        ASSERT_EQ(boxes.shown.size(), 2u);
        for (const ShownBox& box : boxes.shown) {
            EXPECT_EQ(box.text, c.message);
            EXPECT_EQ(box.caption, "Mibo");
            // The flags also carry button bits, so only the icon part is compared.
            EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONERROR);
        }
        EXPECT_EQ(Application->Title(), QStringLiteral("Mibo"));
    }
}

// A widget that fails on a user event, as a handler run while the main window is being made.
class FailingWidget : public QWidget {
protected:
    bool event(QEvent* event) override
    {
        // The test sends this event directly, so the throw happens inside the function that makes
        // the window, before that function can return it.
        if (event->type() == QEvent::User) throw Exception(QStringLiteral("finestra non pronta"));
        return QWidget::event(event);
    }
};

TEST(Startup, AHandlerFailingBeforeTheMainWindowExistsEndsTheProgramWithItsMessage)
{
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    ScriptedBoxes boxes;
    bool looped = false;
    EXPECT_EQ(RunApplication(*application,
                             [&looped] {
                                 auto window = std::make_unique<FailingWidget>();
                                 // Set only if the event loop gets to run. The exception leaves
                                 // the factory first, the unique_ptr destroys the widget, and its
                                 // pending timer goes with it, so looped stays false.
                                 QTimer::singleShot(0, window.get(), [&looped, w = window.get()] {
                                     looped = true;
                                     w->close();
                                 });
                                 // sendEvent delivers at once and takes no ownership, so the event
                                 // can live on the stack; postEvent would need one from the heap.
                                 QEvent event(QEvent::User);
                                 QApplication::sendEvent(window.get(), &event);
                                 return window;
                             }),
              0);
    EXPECT_FALSE(looped);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "finestra non pronta");
    EXPECT_EQ(boxes.shown[0].caption, "Mibo");
}

// The counterpart of the failing starts: the same exit code 0, but no box at all.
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
    // The return type is spelled out because a lambda that only throws would be deduced to return
    // void. The exit code is 0 here too, so the box is the only sign of the failure.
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
    // The first line ends in CR LF and a second line follows: the password must verify without the
    // CR, and the second line must play no part in it.
    std::istringstream input("segreto di prova\r\naltro\n");
    std::ostringstream errors;
    EXPECT_EQ(SetPasswordCommand("anna", input, errors, path), 0);
    EXPECT_TRUE(errors.str().empty());
    EXPECT_TRUE(clsCredentials::Verify(path, "anna", "segreto di prova"));
    EXPECT_FALSE(clsCredentials::Verify(path, "anna", "altro"));
    // The stored file must not hold the password's text in the clear.
    EXPECT_EQ(ReadAll(path).find("segreto"), std::string::npos);
}

TEST_F(SetPassword, NoPasswordOrABadNameStoresNothing)
{
    const clsString path = dir.File("credentials");
    struct Case {
        const char* user;
        const char* input;
    };
    // In turn: no input at all, an empty first line, an empty user name, and a user name with a
    // tab in it. Each must return 1 and write a message to the error stream.
    for (const Case& c : {Case{"anna", ""}, Case{"anna", "\n"}, Case{"", "segreto\n"}, Case{"a\tb", "segreto\n"}}) {
        std::istringstream input(c.input);
        std::ostringstream errors;
        EXPECT_EQ(SetPasswordCommand(c.user, input, errors, path), 1) << c.user << "/" << c.input;
        EXPECT_FALSE(errors.str().empty());
    }
    // All four cases share one path, so a single check at the end shows that none of them created
    // the file, not even an empty one.
    EXPECT_FALSE(fs::exists(path.c_str()));
}

} // namespace
