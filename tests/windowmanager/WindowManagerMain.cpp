// Entry point of the tests run under a window manager: a display of 1366 x 768 of the program's
// own, with openbox on it, and the program's application object on it through the xcb platform.
// The display comes up only to run tests, not to list them; one that cannot come up (Xvfb or
// openbox missing) fails every test, saying why. A Qt warning fails the test it comes from.
#include "ManagedDisplay.h"
#include "MiboStartup.h"
#include "QtWarningGuard.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

extern "C" const char* __lsan_default_suppressions() { return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"; }

namespace {

class ManagedDesktop : public ::testing::Environment {
public:
    ManagedDesktop(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    void SetUp() override
    {
        try {
            display_.emplace(1366, 768);
            manager_.emplace(display_->Name());
        } catch (const std::exception& error) {
            managed::DisplayFailure() = error.what();
            return;
        }
        qputenv("DISPLAY", QByteArray::fromStdString(display_->Name()));
        qputenv("QT_QPA_PLATFORM", "xcb");
        application_ = std::make_unique<TMiboApplication>(argc_, argv_);
    }

    // The program's windows go before the window manager, and it before its display.
    void TearDown() override
    {
        application_.reset();
        manager_.reset();
        display_.reset();
    }

private:
    int& argc_;
    char** argv_;
    std::optional<managed::XvfbDisplay> display_;
    std::optional<managed::Openbox> manager_;
    std::unique_ptr<TMiboApplication> application_;
};

} // namespace

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::AddGlobalTestEnvironment(new ManagedDesktop(argc, argv));
    qtwarnings::Install();
    return RUN_ALL_TESTS();
}
