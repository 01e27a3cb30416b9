// Entry point of the test programs that need Qt: one QApplication for the whole run, on the
// platform the environment names (offscreen under ctest). A Qt warning fails the test it comes from.
#include "QtWarningGuard.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // Listing the tests at build time runs without the test environment, and no test needs a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    qtwarnings::Install();
    return RUN_ALL_TESTS();
}
