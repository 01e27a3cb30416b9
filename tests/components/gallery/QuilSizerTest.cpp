/*
 * Checks a sizing frame that is dragged by its edges or its middle and can drive another control.
 * The fixture nests a box in a container on a shown form and puts the sizer on the form itself, so
 * the linked control and the sizer use different parent coordinates. Drag sends mouse events
 * through Send, and the tests compare the resulting left, top, width and height. The grid size, 8
 * at the start, decides where a drag lands, so most expected numbers are multiples of 8 in the
 * form's coordinates.
 */
#include "QuilSizer.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <vector>

using namespace quilgrafica;

namespace {

std::vector<int> Bounds(const TControl& control)
{
    return {control.Left(), control.Top(), control.Width(), control.Height()};
}

// A shown window holding the sizer, and a box inside a container for the sizer to drive.
struct QuilSizerTest : ::testing::Test {
    TCustomControl form{nullptr};
    TCustomControl* container = new TCustomControl(&form);
    TCustomControl* box = new TCustomControl(&form);
    TQuilSizer* sizer = new TQuilSizer(&form);

    QuilSizerTest()
    {
        form.SetBounds(100, 100, 400, 300);
        container->SetParent(&form);
        container->SetBounds(100, 50, 250, 200);
        box->SetParent(container);
        box->SetBounds(10, 10, 30, 30);
        sizer->SetParent(&form);
        sizer->SetBounds(40, 40, 20, 20);
        form.Widget()->show();
    }

    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at)
    {
        QWidget* widget = sizer->Widget();
        // A move reports the given button as held, so a move with NoButton is plain hovering and
        // one with LeftButton is part of a drag.
        const Qt::MouseButtons held = type == QEvent::MouseMove            ? Qt::MouseButtons(button)
                                      : type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                           : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    }
    // Press at from, move to to (both in the sizer's coordinates at the press), release there.
    void Drag(QPoint from, QPoint to)
    {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, from);
        Send(QEvent::MouseMove, Qt::LeftButton, to);
        // A drag may already have shifted the sizer, so the same local point now lies elsewhere on
        // the screen; the expected bounds hold only if the release changes nothing more.
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, to);
    }
};

} // namespace

TEST_F(QuilSizerTest, TheHandleBandsPickTheDirection)
{
    // Directions run clockwise from 1 at the top left to 8 at the left, with 0 for the middle.
    // Both band limits are inclusive: 5 is still in the first band and 6 is not, 15 is in the last
    // and 14 is not.
    struct Case {
        int x, y, direction;
    };
    // 20 x 20 with Size 5: bands up to 5 and from 15 on.
    const Case cases[] = {{10, 10, 0}, {3, 3, 1}, {10, 3, 2},  {17, 3, 3},  {17, 10, 4}, {17, 17, 5},
                          {10, 17, 6}, {3, 17, 7}, {3, 10, 8}, {5, 5, 1},   {6, 6, 0},   {14, 14, 0},
                          {15, 15, 5}, {15, 5, 3}};
    for (const Case& c : cases) EXPECT_EQ(sizer->Direction(c.x, c.y), c.direction) << c.x << "," << c.y;

    // The cursor shows the direction under the pointer while no button is held.
    Send(QEvent::MouseMove, Qt::NoButton, {17, 10});
    EXPECT_EQ(sizer->Widget()->cursor().shape(), Qt::SizeHorCursor);
    Send(QEvent::MouseMove, Qt::NoButton, {10, 10});
    EXPECT_EQ(sizer->Widget()->cursor().shape(), Qt::SizeAllCursor);
}

TEST_F(QuilSizerTest, DragsSnapToTheGridAndNeverGoBelowOnePixel)
{
    struct Case {
        int grid;
        QPoint from, to;
        std::vector<int> bounds;
    };
    // Snapping rounds down. A resize takes the pointer's position, not the distance moved: at x 37
    // the width becomes 32, or 37 with a grid of 1. A move adds the distance to the old place, so
    // 40 + 20 = 60 snaps to 56. For the top left handle, 40 - 7 = 33 snaps to 32, and the right
    // edge at 60 stays, leaving a width of 28.
    const Case cases[] = {
        {8, {17, 17}, {37, 21}, {40, 40, 32, 16}}, // bottom right
        {1, {17, 17}, {37, 21}, {40, 40, 37, 21}}, // follows the pointer exactly
        {8, {10, 10}, {30, 25}, {56, 48, 20, 20}}, // move: Grid(40 + 20), Grid(40 + 15)
        {8, {17, 10}, {-30, 10}, {40, 40, 1, 20}}, // right handle past the left edge
        {8, {3, 3}, {-7, -9}, {32, 24, 28, 36}},   // top left keeps the bottom right corner
        {8, {10, 17}, {10, -40}, {40, 40, 20, 1}}, // bottom handle above the top
    };
    for (const Case& c : cases) {
        sizer->SetBounds(40, 40, 20, 20);
        // A grid of 1 stops the snapping and can be set back to 8 afterwards, which a grid of 0
        // does not allow.
        if (c.grid == 1) sizer->SetGridSize(1);
        Drag(c.from, c.to);
        EXPECT_EQ(Bounds(*sizer), c.bounds) << c.to.x() << "," << c.to.y();
        EXPECT_FALSE(sizer->Dragging());
        if (c.grid == 1) sizer->SetGridSize(8);
    }
}

TEST_F(QuilSizerTest, TheLinkedControlFollowsTheSizerInItsOwnParent)
{
    sizer->SetLinkedControl(box);
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{110, 60, 30, 30})) << "the box's place seen from the form";
    Drag({15, 15}, {31, 23}); // moves by 16, 8
    // The grid applies to the sizer's place on the form: 110 + 16 = 126 snaps to 120 and 60 + 8 =
    // 68 to 64. Taking off the container's 100 and 50 puts the box at 20, 14, which need not be on
    // the grid.
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{120, 64, 30, 30}));
    EXPECT_EQ(Bounds(*box), (std::vector<int>{20, 14, 30, 30}));
    Drag({27, 27}, {41, 33}); // bottom right
    EXPECT_EQ(Bounds(*box), (std::vector<int>{20, 14, 40, 32}));

    // Linking again changes nothing; null only forgets the link.
    box->SetBounds(0, 0, 10, 10);
    sizer->SetLinkedControl(box);
    // Linking the same control again does not fetch its bounds, so the sizer keeps its place
    // although the box was moved.
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{120, 64, 40, 32}));
    sizer->SetLinkedControl(nullptr);
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{120, 64, 40, 32}));
    EXPECT_EQ(sizer->GetLinkedControl(), nullptr);
    sizer->SetBounds(1, 1, 9, 9);
    EXPECT_EQ(Bounds(*box), (std::vector<int>{0, 0, 10, 10}));
}

TEST_F(QuilSizerTest, ALinkedControlThatGoesIsForgottenAndDeletingItHidesTheSizer)
{
    auto* other = new TCustomControl(&form);
    other->SetParent(&form);
    sizer->SetLinkedControl(other);
    delete other;
    EXPECT_EQ(sizer->GetLinkedControl(), nullptr);
    // Dragging after the deletion would reach a dead control if the sizer still kept its pointer.
    Drag({10, 10}, {30, 30});

    sizer->SetLinkedControl(box);
    sizer->DeleteLinkedControl();
    // The control has been destroyed, so the fixture's own pointer to it must not be used again.
    box = nullptr;
    EXPECT_EQ(sizer->GetLinkedControl(), nullptr);
    EXPECT_FALSE(sizer->Visible());
    EXPECT_EQ(container->ControlCount(), 0);
}

TEST_F(QuilSizerTest, SizeAndGridSizeTakeOnlyTheirValues)
{
    // The accepted range is 1 to 99; a refused value leaves the old one in place.
    for (int refused : {0, 100, -3}) sizer->SetSize(refused);
    EXPECT_EQ(sizer->GetSize(), 5);
    sizer->SetSize(99);
    EXPECT_EQ(sizer->GetSize(), 99);
    sizer->SetSize(5);

    EXPECT_EQ(sizer->GetGridSize(), 8);
    sizer->SetGridSize(0);
    EXPECT_EQ(sizer->GetGridSize(), 0);
    sizer->SetGridSize(8);
    EXPECT_EQ(sizer->GetGridSize(), 0) << "a grid of 0 stays";
    EXPECT_EQ(sizer->Grid(37), 37);
    Drag({17, 17}, {37, 21});
    EXPECT_EQ(Bounds(*sizer), (std::vector<int>{40, 40, 37, 21}));
}

TEST_F(QuilSizerTest, NineBlackHandlesOnARedHatch)
{
    const QImage shown = sizer->Widget()->grab().toImage();
    // 20 x 20, Size 5: handles at 0, 7 and 14 each way.
    for (const QPoint at : {QPoint(0, 0), QPoint(9, 2), QPoint(18, 18), QPoint(2, 9), QPoint(9, 9), QPoint(16, 11)})
        EXPECT_EQ(shown.pixelColor(at), QColor(Qt::black)) << at.x() << "," << at.y();
    // The first handle covers columns 0 to 4 and the next starts at 7, so 5 and 6 are free of
    // handles. Which of their pixels the hatch colours is left open, and one red pixel is enough.
    bool red = false;
    for (int x = 5; x < 7; ++x)
        for (int y = 0; y < 20; ++y) red = red || shown.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red) << "the hatch shows between the handles";
    EXPECT_NE(shown.pixelColor(5, 3), QColor(Qt::black));
}
