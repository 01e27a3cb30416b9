// The start-up splash is on the screen, painted, during its pause: the pause blocks the program,
// so the screen is read from a thread of the test's own over a connection of its own, grab after
// grab, until the main window returns from showing. A grab counts only while the main window is
// not yet mapped.
#include "AppTestSupport.h"
#include "Graphics.h"
#include "Mainmibo.h"
#include "ManagedDisplay.h"
#include "Patience.h"
#include "Splash.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QPointer>
#include <QTest>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

using namespace apptest;

namespace {

// What one grab of the whole screen shows of the splash.
struct SplashSeen {
    // The bounding box of the pixels of the splash's colour, and how many there are.
    int left = 0, top = 0, right = -1, bottom = -1;
    long coloured = 0;
    // Light pixels where the start-up picture stands, inside that box.
    long picture = 0;

    int Width() const { return right - left + 1; }
    int Height() const { return bottom - top + 1; }
    bool Shown() const
    {
        return Width() == 602 && Height() == 257 && coloured > 602L * 257 / 2 && picture > 100;
    }
    std::string Text() const
    {
        if (coloured == 0) return "no pixel of the splash's colour";
        return std::to_string(coloured) + " pixels of the colour in " + std::to_string(Width()) + "x" +
               std::to_string(Height()) + " at " + std::to_string(left) + "," + std::to_string(top) + ", " +
               std::to_string(picture) + " of the picture";
    }
};

template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The screen as 32-bit pixels 0xRRGGBB, read through the connection; the colour is the splash's.
SplashSeen Grab(xcb_connection_t* connection, xcb_window_t root, int width, int height, uint32_t colour)
{
    SplashSeen seen;
    const XReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(connection,
                            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, root, 0, 0, static_cast<uint16_t>(width),
                                          static_cast<uint16_t>(height), ~0u),
                            nullptr),
        &std::free);
    if (!image || xcb_get_image_data_length(image.get()) < width * height * 4) return seen;
    const auto* pixels = reinterpret_cast<const uint32_t*>(xcb_get_image_data(image.get()));
    const auto at = [&](int x, int y) { return pixels[y * width + x] & 0xFFFFFF; };
    seen.left = width;
    seen.top = height;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) == colour) {
                ++seen.coloured;
                seen.left = std::min(seen.left, x);
                seen.right = std::max(seen.right, x);
                seen.top = std::min(seen.top, y);
                seen.bottom = std::max(seen.bottom, y);
            }
    if (seen.right < 0) return seen;
    // The building, off the frame's lines at 8 pixels from the edges.
    for (int y = seen.top + 20; y < std::min(seen.top + 236, height); ++y)
        for (int x = seen.left + 40; x < std::min(seen.left + 221, width); ++x) {
            const uint32_t pixel = at(x, y);
            if ((pixel & 0xFF) > 0xE0 && ((pixel >> 8) & 0xFF) > 0xE0 && ((pixel >> 16) & 0xFF) > 0xE0) ++seen.picture;
        }
    return seen;
}

bool Viewable(xcb_connection_t* connection, xcb_window_t window)
{
    const XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr),
        &std::free);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

class Splash : public ScratchHome {
protected:
    void SetUp() override { ASSERT_TRUE(managed::DisplayFailure().empty()) << managed::DisplayFailure(); }

    clsMibo program;
    clsFunzioni calc;
};

TEST_F(Splash, IsPaintedOnTheScreenDuringItsPauseBeforeTheMainWindowMaps)
{
    ASSERT_EQ(frmSplash, nullptr);
    TfrmMainMibo window(program, calc);
    // The main window's own window exists before it shows, so the grabs can ask whether it is mapped.
    const auto mainId = static_cast<xcb_window_t>(window.winId());
    const uint32_t colour = ColorToQColor(12895311).rgb() & 0xFFFFFF;

    std::atomic<bool> returned{false};
    SplashSeen last;
    bool seenBeforeTheMainWindow = false;
    bool mainWindowFirst = false;
    std::string failure;
    std::thread watcher([&] {
        std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
            xcb_connect(qgetenv("DISPLAY").constData(), nullptr), &xcb_disconnect);
        if (xcb_connection_has_error(connection.get())) {
            failure = "no connection of the watcher's own";
            return;
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection.get())).data;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kEventPatienceMs);
        while (!returned && std::chrono::steady_clock::now() < deadline) {
            last = Grab(connection.get(), screen->root, screen->width_in_pixels, screen->height_in_pixels, colour);
            // Asked after the grab: a main window not mapped now was not mapped during it.
            if (Viewable(connection.get(), mainId)) {
                mainWindowFirst = true;
                return;
            }
            if (last.Shown()) {
                seenBeforeTheMainWindow = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    window.show();
    returned = true;
    watcher.join();

    ASSERT_TRUE(failure.empty()) << failure;
    EXPECT_FALSE(mainWindowFirst) << "the main window mapped before the splash was seen";
    EXPECT_TRUE(seenBeforeTheMainWindow) << "the last grab during the pause: " << last.Text();
    ASSERT_NE(frmSplash, nullptr);
    const QPointer<TfrmSplash> splash = frmSplash;

    // The main window coming up closes the splash.
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kEventPatienceMs));
}

} // namespace
