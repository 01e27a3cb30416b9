/*
 * Drives a flow chart control with simulated mouse events and direct calls, then checks frames,
 * links, selection, callbacks and painted pixels. A gesture runs from press through move to
 * release, with InputState showing the mode in between, and ends in a new box, a changed frame, a
 * link or nothing. Boxes go into the graph currently shown, and a double click on a group makes
 * its inner graph the current one. The fixture turns grid snapping off so that frames match the
 * pointer's pixels; the grid itself follows the painted size, so tests that use it call grab()
 * first.
 */
#include "FlowChartTestSupport.h"
#include "QuilFlowChart.h"

#include <QApplication>
#include <QMouseEvent>

#include <gtest/gtest.h>

using namespace flowchart_test;
using quilbase::clsString;

namespace {

struct FlowChartTest : ::testing::Test {
    TQuilFlowChart chart{nullptr};
    QWidget* widget = chart.Widget();

    FlowChartTest()
    {
        widget->resize(400, 300);
        chart.SetGridAlignTo(false);
    }

    void Send(QEvent::Type type, Qt::MouseButton button, QPoint at, Qt::KeyboardModifiers modifiers = {})
    {
        // A move is sent with no button, so held is empty even in mid-drag, and the control has to
        // remember the drag from the press.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, QPointF(at), widget->mapToGlobal(QPointF(at)), button, held, modifiers);
        QApplication::sendEvent(widget, &event);
    }
    void Drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton, Qt::KeyboardModifiers modifiers = {})
    {
        Send(QEvent::MouseButtonPress, button, from, modifiers);
        Send(QEvent::MouseMove, Qt::NoButton, to, modifiers);
        Send(QEvent::MouseButtonRelease, button, to, modifiers);
    }
    // Pressed and released where it stands, with no move between.
    void Click(QPoint at)
    {
        Send(QEvent::MouseButtonPress, Qt::LeftButton, at);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    void DoubleClick(QPoint at)
    {
        // The first click selects the box; the second press then arrives as a double-click event
        // in place of a press, the order Qt uses.
        Click(at);
        Send(QEvent::MouseButtonDblClick, Qt::LeftButton, at);
        Send(QEvent::MouseButtonRelease, Qt::LeftButton, at);
    }
    static std::vector<int> Edges(const clsBox* box)
    {
        return {box->Frame.Left, box->Frame.Top, box->Frame.Right, box->Frame.Bottom};
    }
};

} // namespace

TEST_F(FlowChartTest, ADragDownAndRightOnEmptySpaceCreatesABoxAndOtherDirectionsNone)
{
    chart.ShadowWidth = 2;
    chart.BoxFillColor = clYellow;
    Drag({20, 30}, {120, 90});
    ASSERT_EQ(chart.GetBoxCount(), 1);
    const clsBox* box = chart.GetBox(0);
    EXPECT_STREQ(box->ClassName(), "clsBoxRectangle");
    EXPECT_TRUE(box->Name.IsEmpty());
    EXPECT_EQ(Edges(box), (std::vector<int>{20, 30, 120, 90}));
    EXPECT_EQ(box->ShadowWidth, 2);
    EXPECT_EQ(box->ShadowColor, clSilver);
    EXPECT_EQ(box->FillColor, clYellow);
    EXPECT_EQ(chart.BoxId, 1);
    EXPECT_EQ(chart.InputState(), qfcNothing);
    EXPECT_FALSE(chart.RubberBandShown());

    // In turn: down and left, up and right, up and left, and straight right, which would give a
    // box of no height.
    for (auto [from, to] : {std::pair{QPoint(300, 200), QPoint(250, 250)}, std::pair{QPoint(300, 200), QPoint(350, 150)},
                            std::pair{QPoint(300, 200), QPoint(250, 150)}, std::pair{QPoint(300, 200), QPoint(350, 200)}}) {
        Drag(from, to);
        EXPECT_EQ(chart.GetBoxCount(), 1);
    }
    EXPECT_EQ(chart.BoxId, 1);
}

TEST_F(FlowChartTest, TheNewBoxHandlerNamesOrCancelsAndAnEmptyFrameIsRefusedWithoutIt)
{
    int asked = 0;
    bool cancel = true;
    chart.OnAfterNewBox = [&](TObject* sender, clsBox* box, bool& c) {
        EXPECT_EQ(sender, &chart);
        ++asked;
        box->Name = "named";
        c = cancel;
    };
    Drag({20, 20}, {80, 80});
    EXPECT_EQ(chart.GetBoxCount(), 0);
    EXPECT_EQ(chart.BoxId, 0);
    cancel = false;
    Drag({20, 20}, {80, 80});
    ASSERT_EQ(chart.GetBoxCount(), 1);
    // The box is found under the name the handler gave it, and the lookup ignores case.
    EXPECT_EQ(chart.GetBox(clsString("NAMED")), chart.GetBox(0));
    EXPECT_EQ(asked, 2);
    // Left and right are both 10, so the width is zero and the box is refused before the handler
    // is asked.
    EXPECT_EQ(chart.CreateBox("flat", {10, 10, 10, 50}, false), nullptr);
    EXPECT_EQ(asked, 2);
    chart.BoxStyle = "clsBoxNothing";
    EXPECT_EQ(chart.CreateBox("x", {0, 0, 10, 10}, false), nullptr);
    chart.BoxStyle = "clsBoxGroup";
    // In grid cells: a tenth of the painted size gives cells of 10 pixels, one past the edge.
    widget->grab();
    const clsBox* cells = chart.CreateBox("cells", {1, 1, 3, 2}, true);
    ASSERT_NE(cells, nullptr);
    EXPECT_STREQ(cells->ClassName(), "clsBoxGroup");
    // Cell 1 starts at 1 × 10 + 1 = 11, cell 2 at 21 and cell 3 at 31.
    EXPECT_EQ(Edges(cells), (std::vector<int>{11, 11, 31, 21}));
}

TEST_F(FlowChartTest, APressWithoutMovingSelectsAndAPressOnEmptySpaceClears)
{
    clsBox* box = chart.CreateBox("A", {50, 50, 150, 150}, false);
    int changed = 0;
    chart.OnBoxFrameChanged = [&](TObject*, clsBox*) { ++changed; };
    std::vector<clsBox*> clicked;
    chart.OnBoxClick = [&](TObject*, clsBox* b) { clicked.push_back(b); };
    Click({100, 100});
    EXPECT_EQ(chart.GetSelectedBox(), box);
    EXPECT_EQ(Edges(box), (std::vector<int>{50, 50, 150, 150}));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(clicked, std::vector<clsBox*>{box});
    // Nothing lies at (300, 250): the selection goes, and a click without a drag makes no box.
    Click({300, 250});
    EXPECT_EQ(chart.GetSelectedBox(), nullptr);
    EXPECT_EQ(chart.GetBoxCount(), 1);
}

TEST_F(FlowChartTest, DraggingTheMiddleMovesTheBoxAndReportsTheNewFrame)
{
    clsBox* box = chart.CreateBox("A", {50, 50, 150, 150}, false);
    std::vector<clsBox*> changed;
    chart.OnBoxFrameChanged = [&](TObject*, clsBox* b) { changed.push_back(b); };
    Click({100, 100});
    Drag({100, 100}, {130, 90});
    // The pointer moved by (30, -10) and all four edges shift by that much, so the size stays 100
    // x 100. One drag gives one report.
    EXPECT_EQ(Edges(box), (std::vector<int>{80, 40, 180, 140}));
    EXPECT_EQ(changed, std::vector<clsBox*>{box});
}

TEST_F(FlowChartTest, TheEightZonesAlongTheEdgesOfTheSelectedBox)
{
    clsBox* box = chart.CreateBox("A", {100, 100, 200, 180}, false);
    chart.SetSelectedBox(box);
    // The frame's edges belong to the box, so x = 200 and y = 180 hit while x = 99 and y = 181
    // miss. Corners win over edges: (194, 174), 6 pixels in from both right and bottom, is SE
    // rather than E or S.
    struct Case {
        QPoint at;
        int zone;
    } const cases[] = {
        {{100, 100}, qfcResizeNW}, {{150, 100}, qfcResizeN},  {{199, 105}, qfcResizeNE}, {{200, 140}, qfcResizeE},
        {{194, 174}, qfcResizeSE}, {{150, 180}, qfcResizeS},  {{105, 175}, qfcResizeSW}, {{100, 140}, qfcResizeW},
        {{150, 140}, qfcMoveBox},  {{99, 140}, qfcNothing},   {{150, 181}, qfcNothing},
    };
    for (const Case& c : cases) EXPECT_EQ(chart.CheckBoxMargin(c.at.x(), c.at.y()), c.zone) << c.at.x() << "," << c.at.y();

    // Each zone moves only its own edges.
    struct Drag {
        // The rows build on one another, the frame of one being the start of the next, so their
        // order matters. A dragged edge goes to the pointer itself and keeps no grab offset: from
        // (101, 101) to (90, 80) puts the corner at exactly (90, 80). The fourth row ends at y =
        // 300, yet zone E leaves the bottom at 180.
        QPoint from, to;
        std::vector<int> frame;
    } const drags[] = {
        {{101, 101}, {90, 80}, {90, 80, 200, 180}},   {{150, 80}, {150, 70}, {90, 70, 200, 180}},
        {{199, 71}, {220, 60}, {90, 60, 220, 180}},   {{219, 120}, {240, 300}, {90, 60, 240, 180}},
        {{239, 179}, {250, 200}, {90, 60, 250, 200}}, {{150, 199}, {150, 210}, {90, 60, 250, 210}},
        {{91, 209}, {80, 220}, {80, 60, 250, 220}},   {{80, 120}, {70, 10}, {70, 60, 250, 220}},
    };
    for (const auto& d : drags) {
        // The local struct Drag hides the fixture's method of that name, so this-> is needed to
        // call it.
        this->Drag(d.from, d.to);
        EXPECT_EQ(chart.GetSelectedBox(), box);
        EXPECT_EQ(Edges(box), d.frame) << d.from.x() << "," << d.from.y();
    }
}

TEST_F(FlowChartTest, TheSouthEastCornerDraggedToOrPastTheLeftEdgeKeepsTheWidth)
{
    clsBox* box = chart.CreateBox("A", {100, 100, 200, 180}, false);
    Click({150, 140});
    // x = 60 lies left of the left edge at 100, so the right edge stays at 200 while the bottom
    // still follows the pointer. The second drag ends exactly on the left edge, where the width
    // would be zero, and is treated alike.
    Drag({199, 179}, {60, 200});
    EXPECT_EQ(Edges(box), (std::vector<int>{100, 100, 200, 200}));
    Drag({199, 199}, {100, 220});
    EXPECT_EQ(Edges(box), (std::vector<int>{100, 100, 200, 220}));
}

TEST_F(FlowChartTest, WithAltADragStartingOnABoxCreatesABox)
{
    clsBox* box = chart.CreateBox("A", {50, 50, 150, 150}, false);
    Click({100, 100});
    // A press in the middle of the selected box would move it; Alt makes the same gesture draw a
    // new box over it.
    Drag({100, 100}, {180, 170}, Qt::LeftButton, Qt::AltModifier);
    EXPECT_EQ(Edges(box), (std::vector<int>{50, 50, 150, 150}));
    ASSERT_EQ(chart.GetBoxCount(), 2);
    EXPECT_EQ(Edges(chart.GetBox(1)), (std::vector<int>{100, 100, 180, 170}));
}

TEST_F(FlowChartTest, ReadOnlyCreatesNothingButAMoveStays)
{
    clsBox* box = chart.CreateBox("A", {50, 50, 150, 150}, false);
    chart.ReadOnly = true;
    int changed = 0;
    chart.OnBoxFrameChanged = [&](TObject*, clsBox*) { ++changed; };
    Send(QEvent::MouseButtonPress, Qt::LeftButton, {200, 200});
    Send(QEvent::MouseMove, Qt::NoButton, {300, 280});
    EXPECT_TRUE(chart.RubberBandShown());
    EXPECT_EQ(chart.RubberBand().Right, 300);
    // The band inverts the white page along its outline.
    const QImage band = widget->grab().toImage();
    EXPECT_EQ(QColorToColor(band.pixelColor(250, 200)), clBlack);
    EXPECT_EQ(QColorToColor(band.pixelColor(250, 240)), clWhite);
    Send(QEvent::MouseButtonRelease, Qt::LeftButton, {300, 280});
    EXPECT_EQ(chart.GetBoxCount(), 1);
    EXPECT_FALSE(chart.RubberBandShown());
    Click({100, 100});
    Drag({100, 100}, {110, 120});
    // A read-only chart still lets the box move by (10, 20), but does not report it through
    // OnBoxFrameChanged.
    EXPECT_EQ(Edges(box), (std::vector<int>{60, 70, 160, 170}));
    EXPECT_EQ(changed, 0);
    EXPECT_EQ(chart.InputState(), qfcNothing);
}

TEST_F(FlowChartTest, TheRightButtonLinksTheSelectedBoxToAnother)
{
    clsBox* a = chart.CreateBox("A", {20, 20, 80, 80}, false);
    clsBox* b = chart.CreateBox("B", {200, 20, 260, 80}, false);
    Click({50, 50});
    // Without ConnectBoxes the right button links nothing.
    Drag({50, 50}, {230, 50}, Qt::RightButton);
    EXPECT_EQ(a->Links.Count(), 0);
    chart.ConnectBoxes = true;
    // (60, 60) is still inside A and (150, 200) is empty space, so neither drag reaches another
    // box to link to.
    for (QPoint end : {QPoint(60, 60), QPoint(150, 200)}) {
        Drag({50, 50}, end, Qt::RightButton);
        EXPECT_EQ(a->Links.Count(), 0);
        EXPECT_EQ(chart.InputState(), qfcNothing);
    }
    Send(QEvent::MouseButtonPress, Qt::RightButton, {50, 50});
    EXPECT_EQ(chart.InputState(), qfcConnect);
    Send(QEvent::MouseMove, Qt::NoButton, {230, 50});
    EXPECT_TRUE(chart.RubberBandShown());
    Send(QEvent::MouseButtonRelease, Qt::RightButton, {230, 50});
    EXPECT_EQ(Names(a->Links), std::vector<std::string>{"B"});
    // The link is entered at both ends, since backward computing follows BackLinks.
    EXPECT_EQ(Names(b->BackLinks), std::vector<std::string>{"A"});
    EXPECT_EQ(chart.InputState(), qfcNothing);
}

TEST_F(FlowChartTest, DoubleClicksEnterAndLeaveGroupsAndTheCaptionShowsThePath)
{
    TLabel label(nullptr);
    chart.SetLabel(&label);
    EXPECT_EQ(label.Caption(), "Main : ");
    chart.BoxStyle = "clsBoxGroup";
    auto* g1 = dynamic_cast<clsBoxGroup*>(chart.CreateBox("G1", {20, 20, 120, 120}, false));
    ASSERT_NE(g1, nullptr);
    std::vector<clsBox*> doubleClicked;
    chart.OnBoxDblClick = [&](TObject*, clsBox* box) { doubleClicked.push_back(box); };

    // A double click on empty space goes one level up, but the root has nothing above it, so the
    // graph stays.
    DoubleClick({300, 250});
    EXPECT_EQ(chart.CurrentGraf(), chart.RootGraf());
    DoubleClick({50, 50});
    EXPECT_EQ(chart.CurrentGraf(), g1->Graf.get());
    EXPECT_EQ(doubleClicked, std::vector<clsBox*>{g1});
    // CreateBox adds to the graph currently shown, so G2 ends up inside G1 and the path gains a
    // name with it once G2 is entered.
    auto* g2 = dynamic_cast<clsBoxGroup*>(chart.CreateBox("G2", {200, 100, 300, 200}, false));
    ASSERT_NE(g2, nullptr);
    DoubleClick({250, 150});
    EXPECT_EQ(chart.CurrentGraf(), g2->Graf.get());
    EXPECT_EQ(chart.GetLabelCaption(), "Main : G1 : G2 : ");
    EXPECT_EQ(label.Caption(), "Main : G1 : G2 : ");

    // No box lies here in G2's graph, so the chart goes up one level, to G1 and not straight to
    // the root. PreviousGraf does the same without the mouse.
    DoubleClick({10, 280});
    EXPECT_EQ(chart.CurrentGraf(), g1->Graf.get());
    EXPECT_EQ(label.Caption(), "Main : G1 : ");
    chart.PreviousGraf();
    EXPECT_EQ(chart.CurrentGraf(), chart.RootGraf());
    EXPECT_EQ(label.Caption(), "Main : ");
}

TEST_F(FlowChartTest, InsideAGroupThePaintRecordsTheEnclosingGraphAsAPreview)
{
    chart.BoxStyle = "clsBoxGroup";
    auto* group = dynamic_cast<clsBoxGroup*>(chart.CreateBox("G", {20, 20, 220, 120}, false));
    // DblClick acts on the selected box, so the selection has to come first.
    chart.SetSelectedBox(group);
    chart.DblClick();
    chart.SetPreviewLeft(300);
    chart.SetPreviewTop(200);
    chart.SetPreviewWidth(400);
    chart.SetPreviewHeight(250);
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(chart.Preview().isNull());
    EXPECT_EQ(chart.Preview().boundingRect().right() >= 200, true);
    // The enclosing group's fill, scaled into the preview's corner.
    EXPECT_EQ(QColorToColor(image.pixelColor(350, 225)), clAqua);
    // This point lies inside the group's frame in the enclosing graph; white shows that the group
    // appears in the preview alone.
    EXPECT_EQ(QColorToColor(image.pixelColor(150, 100)), clWhite);
}

TEST_F(FlowChartTest, DeletingRemovesTheSelectedBoxItselfWhenNamesAreShared)
{
    // Both boxes have the empty name, so a removal by name could hit the first although the second
    // is selected.
    clsBox* first = chart.CreateBox("", {20, 20, 80, 80}, false);
    clsBox* second = chart.CreateBox("", {200, 20, 260, 80}, false);
    first->AddLink(second);
    bool cancel = true;
    chart.OnRemoveBox = [&](TObject*, clsBox* box, bool& c) {
        EXPECT_EQ(box, second);
        c = cancel;
    };
    Click({230, 50});
    chart.RemoveBox();
    EXPECT_EQ(chart.GetBoxCount(), 2);
    cancel = false;
    chart.RemoveBox();
    ASSERT_EQ(chart.GetBoxCount(), 1);
    EXPECT_EQ(chart.GetBox(0), first);
    // The link must go together with its target, or first would keep pointing at a removed box.
    EXPECT_EQ(first->Links.Count(), 0);
    EXPECT_EQ(chart.GetSelectedBox(), nullptr);
    chart.RemoveBox();
    EXPECT_EQ(chart.GetBoxCount(), 1);
}

TEST_F(FlowChartTest, AControlTooNarrowForOneGridColumnSnapsNothing)
{
    chart.SetGridAlignTo(true);
    widget->resize(9, 300);
    widget->grab();
    int x = 7, y = 55;
    chart.AllineaXY(x, y);
    EXPECT_EQ(x, 7);
    // A width of 9 gives no column, so x stays 7, while a height of 300 gives rows of 10 and y =
    // 55 snaps to 5 × 10 + 1 = 51.
    EXPECT_EQ(y, 51);
    chart.SetGridAlignTo(false);
    x = 7, y = 55;
    chart.AllineaXY(x, y);
    EXPECT_EQ(y, 55);
}

TEST_F(FlowChartTest, TheGraphShownIsSavedAndLoadedAsText)
{
    clsBox* a = chart.CreateBox("A", {20, 20, 80, 80}, false);
    a->AddLink(chart.CreateBox("B", {200, 20, 260, 80}, false));
    clsConfig lines;
    chart.DataTo(lines);
    // With the chart emptied, what is checked below can come from lines alone. The old box
    // pointers are no longer used from here on; boxes are fetched again by index.
    chart.ClearBoxes();
    EXPECT_EQ(chart.GetBoxCount(), 0);
    chart.DataFrom(lines);
    ASSERT_EQ(chart.GetBoxCount(), 2);
    EXPECT_EQ(Names(chart.GetBox(0)->Links), std::vector<std::string>{"B"});
    EXPECT_TRUE(chart.Compute("A", false, false));
    // State 2 on B shows that computing A reached it through the loaded link, so the link works
    // and is not merely listed.
    EXPECT_EQ(chart.GetBox(1)->State, 2);
}

TEST_F(FlowChartTest, HoveringShowsTheZoneAndSelectsWhenAsked)
{
    clsBox* box = chart.CreateBox("A", {50, 50, 150, 150}, false);
    Send(QEvent::MouseMove, Qt::NoButton, {100, 100});
    // By default hovering selects nothing, and with no box selected the cursor stays an arrow even
    // over one.
    EXPECT_EQ(chart.GetSelectedBox(), nullptr);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
    chart.SelectOnMouseMove = true;
    Send(QEvent::MouseMove, Qt::NoButton, {100, 100});
    EXPECT_EQ(chart.GetSelectedBox(), box);
    EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
    Send(QEvent::MouseMove, Qt::NoButton, {52, 52});
    EXPECT_EQ(widget->cursor().shape(), Qt::SizeFDiagCursor);
    Send(QEvent::MouseMove, Qt::NoButton, {300, 250});
    // Leaving the box changes the cursor but keeps the selection, unlike a click on empty space.
    EXPECT_EQ(chart.GetSelectedBox(), box);
    EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(FlowChartTest, ABackgroundPictureIsStretchedBehindTheBoxesAndTheGridFollowsTheProperties)
{
    TImage image(nullptr);
    QImage red(2, 2, QImage::Format_RGB32);
    red.fill(Qt::red);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(red);
    image.Picture.SetGraphic(std::move(bitmap));
    // The 2 x 2 picture is stretched over (0, 0) to (200, 150). The samples below take a point on
    // it, one outside it and one where the box covers it.
    chart.ImageLeft = 0, chart.ImageTop = 0, chart.ImageRight = 200, chart.ImageBottom = 150;
    chart.SetImage(&image);
    chart.CreateBox("A", {20, 20, 60, 60}, false);
    const QImage shown = widget->grab().toImage();
    EXPECT_EQ(QColorToColor(shown.pixelColor(100, 100)), clRed);
    EXPECT_EQ(QColorToColor(shown.pixelColor(300, 200)), clWhite);
    EXPECT_EQ(QColorToColor(shown.pixelColor(40, 40)), clAqua);

    chart.SetGridShow(true);
    chart.SetGridColor(clRed);
    EXPECT_TRUE(chart.CurrentGraf()->GridShow);
    EXPECT_EQ(chart.CurrentGraf()->GridColor, clRed);
    EXPECT_FALSE(chart.CurrentGraf()->GridAlignTo);
}
