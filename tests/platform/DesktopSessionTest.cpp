// Windows kept on the screen: one larger than the screen's available area is shrunk to fit, its
// frame included, and moved onto it; one that fits keeps its size and place.
#include "DesktopSession.h"
#include "Patience.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The instance is dereferenced unchecked, so a QApplication has to be running before a test calls
// this.
QApplication& App() { return *qobject_cast<QApplication*>(QCoreApplication::instance()); }

TEST(DesktopSession, AWindowLargerThanTheScreenIsShrunkOntoItAndOneThatFitsStaysAsItIs)
{
    // Declared ahead of the windows, so it is destroyed after them and is there for their whole
    // life.
    TDesktopSession session(App());
    // A window already shown tells the frame the window manager adds.
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QRect area = shown.screen()->availableGeometry();
    // Read after the exposure wait: windowHandle() is null until the window has a native
    // counterpart, and the frame's margins are known once the window manager has put it up.
    const QMargins frame = shown.windowHandle()->frameMargins();

    struct Case {
        const char* name;
        QSize size;
        QPoint position;
        bool keeps;
    };
    // On an area of 1000 x 700 at (0, 0) the first case asks for 1400 x 1000 at (-200, -150). The
    // fourth starts at (899, 599), so its 300 x 200 would pass both far edges though its size
    // fits.
    const Case cases[] = {
        {"larger both ways", area.size() + QSize(400, 300), area.topLeft() - QPoint(200, 150), false},
        {"as large as the area, frame left out", area.size(), area.topLeft(), false},
        {"taller only, off the top", QSize(300, area.height() + 50), area.topLeft() + QPoint(10, -40), false},
        {"fits but hangs off the corner", QSize(300, 200), area.bottomRight() - QPoint(100, 100), false},
        {"fits", QSize(300, 200), area.topLeft() + QPoint(50, 60), true},
    };
    for (const Case& c : cases) {
        QWidget window;
        window.resize(c.size);
        window.move(c.position);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window)) << c.name;
        EXPECT_TRUE(area.contains(window.frameGeometry())) << c.name;
        // Frame and client sizes must still differ by exactly the margins measured above, so
        // shrinking has to count the frame once.
        EXPECT_EQ(window.frameGeometry().size(), window.size().grownBy(frame)) << c.name;
        if (c.keeps) {
            EXPECT_EQ(window.size(), c.size) << c.name;
            EXPECT_EQ(window.geometry().topLeft(), c.position) << c.name;
        }
    }
}

TEST(DesktopSession, AShownWindowThatTheProgramGrowsStaysOnTheScreen)
{
    TDesktopSession session(App());
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    window.resize(300, 200);
    // From this offset the size asked for below is smaller than the area but still runs past its
    // right edge by at least 50 and its bottom by at least 110.
    window.move(area.topLeft() + QPoint(100, 120));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // As when a panel opens inside it and its layout asks for more room.
    window.resize(area.width() - 50, area.height() - 10);
    // Polled, since the correction may arrive with a later event than the resize itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window.frameGeometry()); }, kEventPatienceMs));
}

TEST(DesktopSession, AWindowYetToShowExpectsTheFrameOfTheShownOnesUnlessFrameless)
{
    QWidget shown;
    shown.resize(200, 100);
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown));
    const QMargins frame = shown.windowHandle()->frameMargins();
    // With an empty frame the framed and the frameless window would expect the same margins, and
    // the test would tell nothing.
    ASSERT_FALSE(frame.isNull());
    QWidget framed;
    EXPECT_EQ(ExpectedFrame(framed), frame);
    QWidget frameless(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
    EXPECT_EQ(ExpectedFrame(frameless), QMargins());
}

TEST(DesktopSession, FitOnScreenLeavesRoomForTheFrame)
{
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    window.resize(area.size());
    window.move(area.topLeft());
    FitOnScreen(window, QMargins(4, 30, 4, 4));
    // The margins take 4 + 4 = 8 from the width and 30 + 4 = 34 from the height. The position
    // stays, because pos() is the corner of the frame and not of the client area.
    EXPECT_EQ(window.size(), area.size() - QSize(8, 34));
    EXPECT_EQ(window.pos(), area.topLeft());
}

} // namespace
