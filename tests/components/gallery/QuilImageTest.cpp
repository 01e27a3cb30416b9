/*
 * Drives an image viewer widget with synthetic mouse events and checks its zoom rectangle, its
 * scroll bars and its painted pixels. The fixture attaches two scroll bars to a 200 x 200 viewer,
 * Load gives it a green picture, and Drag sends press, move and release through Send. Zoom
 * rectangles are in picture pixels, while PictureRect and Selection are in widget pixels. A
 * QApplication has to exist before the fixture is built, because it creates widgets.
 */
#include "QuilImage.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace quilgrafica;

namespace {

struct QuilImageTest : ::testing::Test {
    TQuilImage viewer{nullptr};
    QWidget* widget = viewer.Widget();
    TScrollBar vertical{nullptr, sbVertical};
    TScrollBar horizontal{nullptr, sbHorizontal};

    QuilImageTest()
    {
        widget->resize(200, 200);
        viewer.SetScrollBarVertical(&vertical);
        viewer.SetScrollBarHorizontal(&horizontal);
    }

    void Load(int width = 1000, int height = 500)
    {
        QImage pixels(width, height, QImage::Format_RGB32);
        pixels.fill(Qt::green);
        auto bitmap = std::make_unique<TBitmap>();
        bitmap->SetImage(pixels);
        // This local dies when Load returns, so the tests count on the viewer not needing it
        // afterwards.
        TPicture picture;
        picture.SetGraphic(std::move(bitmap));
        viewer.SetOriginalPicture(&picture);
    }
    std::vector<int> ZoomRect() const
    {
        return {viewer.GetZoomLeft(), viewer.GetZoomTop(), viewer.GetZoomRight(), viewer.GetZoomBottom()};
    }
    static std::vector<int> Edges(const TRect& r) { return {r.Left, r.Top, r.Right, r.Bottom}; }
    // A move holds the left button.
    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        // Qt tells the button that caused an event from the buttons down after it, so a release
        // reports none held, whichever button it names.
        const Qt::MouseButtons held = type == QEvent::MouseMove           ? Qt::MouseButtons(Qt::LeftButton)
                                      : type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                           : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    void Drag(QPoint from, QPoint to)
    {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, from);
        Send(QEvent::MouseMove, Qt::NoButton, to);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }
    TColor Pixel(const QImage& image, int x, int y) const { return QColorToColor(image.pixelColor(x, y)); }
};

} // namespace

TEST_F(QuilImageTest, AWidePictureInASquareControlFillsItsWidthBetweenSilverBands)
{
    Load();
    EXPECT_EQ(viewer.GetOriginalWidth(), 1000);
    EXPECT_EQ(viewer.GetOriginalHeight(), 500);
    // The control is square, so the picture's height of 500 grows to 1000 around its middle row
    // 250, which gives -250 to 750. One widget pixel then covers 5 picture pixels: the picture
    // starts at 250 / 5 = 50 and is 500 / 5 = 100 high.
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, -250, 1000, 750}));
    EXPECT_EQ(Edges(viewer.PictureRect()), (std::vector<int>{0, 50, 200, 150}));
    EXPECT_EQ(vertical.Min(), 0);
    EXPECT_EQ(vertical.Max(), 500);
    // The steps come from the picture's size: 500 / 20 = 25 and 500 / 4 = 125 here, 50 and 250 for
    // the width of 1000.
    EXPECT_EQ(vertical.SmallChange(), 25);
    EXPECT_EQ(vertical.LargeChange(), 125);
    EXPECT_EQ(vertical.PageSize(), 25);
    EXPECT_EQ(vertical.Position(), 0);
    EXPECT_EQ(horizontal.Max(), 1000);
    EXPECT_EQ(horizontal.LargeChange(), 250);
    EXPECT_EQ(horizontal.PageSize(), 50);

    const QImage image = widget->grab().toImage();
    EXPECT_EQ(Pixel(image, 100, 20), clSilver);
    EXPECT_EQ(Pixel(image, 100, 180), clSilver);
    EXPECT_EQ(Pixel(image, 100, 100), clLime);
    // Rows 50 and 149 are the picture's first and last, since the bottom edge of 150 is exclusive.
    EXPECT_EQ(Pixel(image, 100, 50), clBlue);
    EXPECT_EQ(Pixel(image, 100, 149), clBlue);

    // Painting again changes neither the picture's size nor the zoom.
    widget->grab();
    viewer.Repaint();
    EXPECT_EQ(viewer.GetOriginalWidth(), 1000);
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, -250, 1000, 750}));
}

TEST_F(QuilImageTest, AReversedZoomIsPutInOrder)
{
    Load();
    viewer.Zoom(100, 0, 300, 100);
    const std::vector<int> ordered = ZoomRect();
    const QImage first = widget->grab().toImage();
    viewer.Zoom(300, 0, 100, 100);
    EXPECT_EQ(ZoomRect(), ordered);
    // The 200 x 100 request is made square around its middle row 50, hence -50 to 150.
    EXPECT_EQ(ordered, (std::vector<int>{100, -50, 300, 150}));
    EXPECT_EQ(widget->grab().toImage(), first);
}

TEST_F(QuilImageTest, ADragZoomsToItsRectangleEitherWayAndAClickShowsTheWhole)
{
    Load();
    Drag({50, 50}, {150, 150});
    // At 5 picture pixels to a widget pixel, 50 and 150 become 250 and 750 across; down, the view
    // starts at -250, so they become 0 and 500.
    EXPECT_EQ(ZoomRect(), (std::vector<int>{250, 0, 750, 500}));
    EXPECT_FALSE(viewer.SelectionShown());
    viewer.Repaint();
    Drag({150, 150}, {50, 50});
    // These are the numbers of a drag measured from the whole picture. Measured inside the zoomed
    // view, 50 and 150 would give 375 and 625 across.
    EXPECT_EQ(ZoomRect(), (std::vector<int>{250, 0, 750, 500}));

    Drag({100, 100}, {100, 100});
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, -250, 1000, 750}));
}

TEST_F(QuilImageTest, TheOutlineFollowsTheDragAndARightReleaseEndsItWithoutZooming)
{
    Load();
    Send(QEvent::MouseButtonPress, Qt::LeftButton, {40, 60});
    Send(QEvent::MouseMove, Qt::NoButton, {120, 140});
    EXPECT_TRUE(viewer.SelectionShown());
    EXPECT_EQ(Edges(viewer.Selection()), (std::vector<int>{40, 60, 120, 140}));
    const QImage image = widget->grab().toImage();
    // This point is on the outline's top edge and over the green picture; the next one is inside
    // the outline, where the picture has to stay visible.
    EXPECT_NE(Pixel(image, 80, 60), clLime);
    EXPECT_EQ(Pixel(image, 80, 100), clLime);
    Send(QEvent::MouseButtonRelease, Qt::RightButton, {120, 140});
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, -250, 1000, 750}));
    // Selecting has ended: the left release that follows zooms nothing.
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {120, 140});
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, -250, 1000, 750}));
}

TEST_F(QuilImageTest, WithoutAPictureNothingIsShownOrChanged)
{
    viewer.Repaint();
    viewer.Zoom(0, 0, 100, 100);
    EXPECT_EQ(ZoomRect(), (std::vector<int>{0, 0, 100, 100}));
    EXPECT_EQ(viewer.GetOriginalWidth(), 0);
    EXPECT_EQ(vertical.Max(), 100);
    const QImage image = widget->grab().toImage();
    EXPECT_NE(Pixel(image, 100, 100), clSilver);
}
