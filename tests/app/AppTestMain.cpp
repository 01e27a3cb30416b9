// Entry point of the application core's tests: the program's own application object, on the
// platform the environment names (offscreen under ctest). A Qt warning fails the test it comes from.
#include "MiboStartup.h"
#include "QtWarningGuard.h"

#include <gtest/gtest.h>

// Qt's own frames are built without exceptions: a test's exception that escapes a handler on
// purpose skips their destructors, and a QPointer's count of a widget is never given back.
extern "C" const char* __lsan_default_suppressions() { return "leak:QtSharedPointer::ExternalRefCountData::getAndRef\n"; }

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    TMiboApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qtwarnings::Install();
    return RUN_ALL_TESTS();
}
