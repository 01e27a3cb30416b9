// Drag and drop between the self-drawn grid and tree, driven by the mouse as a person drags.
#include "OrtaGrid.h"
#include "OrtaMemo.h"
#include "OrtaTree.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Gives all columns a fixed width of 60 after each reload. The three of them take 180 of the
// grid's 300, so the cells that the tests aim at are in view.
class Grid : public TOrtaGrid {
public:
    using TOrtaGrid::TOrtaGrid;
    bool Reload(bool connect) override
    {
        const bool result = TOrtaGrid::Reload(connect);
        // This has to come after the base reload, because the loop needs the final column count
        // and replaces whatever widths were there.
        ColWidths().Clear();
        for (int k = 0; k < GetColCount(); ++k) ColWidths().AddValue(60);
        return result;
    }
};

const char* StateName(TDragState state)
{
    switch (state) {
    case dsDragEnter: return "enter";
    case dsDragMove: return "move";
    default: return "leave";
    }
}

// The grid on the left of a window, the tree on its right; every drag event is logged.
struct OrtaDragTest : ::testing::Test {
    void SetUp() override
    {
        window.resize(700, 320);
        grid.Widget()->setParent(&window);
        // The grid ends at 300 and the tree starts at 350. The 50 pixels between them are the gap
        // where a drag finds no control to drop on.
        grid.SetBounds(0, 0, 300, 250);
        grid.SetColCount(3);
        grid.SetRowCount(10);
        grid.Reload(true);
        tree.Widget()->setParent(&window);
        tree.SetBounds(350, 0, 300, 250);
        node = tree.CreateItem(nullptr, 0, "Scala A", "", {0, 1, 0});
        tree.SelectRoot(true);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // The tests take their mouse points from node->Painted and from the cell rectangles, so
        // both controls are painted before a test body runs.
        tree.PaintNow();
        grid.PaintNow();
        // The casts give both pointers the one type that the braced list needs. The handlers
        // capture name and control by value, as both are gone or changed once the loop moves on.
        for (TControl* control : {static_cast<TControl*>(&grid), static_cast<TControl*>(&tree)}) {
            const std::string name = control == &grid ? "grid" : "tree";
            control->OnStartDrag = [this, name](TObject*, TDragObject*&) { log.push_back(name + " start"); };
            control->OnEndDrag = [this, name](TObject*, TObject* target, int x, int y) {
                const std::string on = target == &grid ? "grid" : target == &tree ? "tree" : "nothing";
                log.push_back(name + " end on " + on + " " + std::to_string(x) + "," + std::to_string(y));
            };
            control->OnDragOver = [this, name, control](TObject*, TObject* source, int x, int y, TDragState state,
                                                        bool& accept) {
                log.push_back(name + " " + StateName(state) + " " + std::to_string(x) + "," + std::to_string(y));
                // A control refuses its own drags and accepts the other's while acceptDrops is
                // set. Clearing that flag is how a test turns a target into a refusing one.
                accept = source != control && acceptDrops;
            };
            control->OnDragDrop = [this, name](TObject*, TObject* source, int x, int y) {
                const std::string from = source == &grid ? "grid" : "tree";
                log.push_back(name + " drop from " + from + " " + std::to_string(x) + "," + std::to_string(y));
            };
        }
    }
    // A mouse event at a point of the control, sent to the widget that holds the mouse.
    void Mouse(QWidget* holder, QEvent::Type type, TControl& over, TPoint at)
    {
        // During a drag the source widget keeps the mouse, so events go to it even when the
        // pointer is over the other control. The point is taken to screen coordinates and back
        // into the holder's own: with both in one window, x 30 in the tree is x 380 for the grid.
        const TPoint global = over.ClientToScreen(at);
        const QPoint local = holder->mapFromGlobal(QPoint(global.X, global.Y));
        // On a release the button that went up is no longer among those held, though it is still
        // named as the cause of the event.
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::MouseButtons(Qt::NoButton)
                                                                         : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, QPointF(local), QPointF(global.X, global.Y), Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(holder, &event);
    }
    Qt::CursorShape Cursor() const
    {
        const QCursor* cursor = QApplication::overrideCursor();
        // BitmapCursor stands for no override cursor, a shape that the drags here do not use.
        return cursor ? cursor->shape() : Qt::BitmapCursor; // none shown
    }
    TPoint CellCentre(int col, int row)
    {
        TRect r;
        EXPECT_TRUE(grid.GetCellRect(r, col, row));
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }

    QWidget window;
    Grid grid{nullptr};
    TOrtaTree tree{nullptr};
    clsTreeNode* node = nullptr;
    std::vector<std::string> log;
    bool acceptDrops = true;
};

} // namespace

TEST_F(OrtaDragTest, ARowDraggedFromTheGridOntoTheTreeRaisesStartOverDropAndEndUnderTheDragCursor)
{
    grid.SetDragMode(dmAutomatic);
    grid.DragCursor = crHandPoint;
    QWidget* holder = grid.Widget();
    const TPoint press = CellCentre(1, 3);
    Mouse(holder, QEvent::MouseButtonPress, grid, press);
    // Two pixels across and one down is too little to begin a drag, so neither the start event nor
    // a drag cursor may appear yet.
    Mouse(holder, QEvent::MouseMove, grid, {press.X + 2, press.Y + 1});
    EXPECT_TRUE(log.empty()) << "within the threshold the press is still a click";
    EXPECT_EQ(Cursor(), Qt::BitmapCursor);

    // Out of the grid into the gap between the two: no control there takes the drop.
    Mouse(holder, QEvent::MouseMove, tree, {-20, 40});
    EXPECT_EQ(log, std::vector<std::string>{"grid start"});
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);

    // The first move over the tree is reported as enter and the second as move. The release then
    // repeats a move at the same point before leave, drop and end, which is why "tree move 40,45"
    // is expected twice.
    Mouse(holder, QEvent::MouseMove, tree, {30, 40});
    Mouse(holder, QEvent::MouseMove, tree, {40, 45});
    EXPECT_EQ(Cursor(), Qt::PointingHandCursor) << "the tree accepts: the source's drag cursor";
    Mouse(holder, QEvent::MouseButtonRelease, tree, {40, 45});
    EXPECT_EQ(log, (std::vector<std::string>{"grid start", "tree enter 30,40", "tree move 40,45", "tree move 40,45",
                                             "tree leave 40,45", "tree drop from grid 40,45",
                                             "grid end on tree 40,45"}));
    EXPECT_EQ(Cursor(), Qt::BitmapCursor) << "the drag cursor goes with the drag";
}

TEST_F(OrtaDragTest, ANodeDraggedFromTheTreeDropsOnTheGridEvenOverItsEditor)
{
    tree.SetDragMode(dmAutomatic);
    const TPoint press{node->Painted.Left + 3, node->Painted.Top + 3};
    QWidget* holder = tree.Widget();
    Mouse(holder, QEvent::MouseButtonPress, tree, press);
    // The grid's current cell carries its editor: a drag over it is a drag over the grid.
    QWidget* editor = grid.Editor()->Widget();
    // The editor has to be visible, or the drag would pass over bare grid and prove nothing. Its
    // point is mapped to the grid because the events must report grid coordinates.
    ASSERT_TRUE(editor->isVisible());
    const TPoint cell = CellCentre(0, 0);
    const QPoint onEditor = editor->mapTo(grid.Widget(), QPoint(4, 4));
    // This one move is far enough to start the drag and is already over the grid, so it logs both
    // the start and the enter. It lands 40 below the first cell's centre, away from the editor.
    Mouse(holder, QEvent::MouseMove, grid, {cell.X, cell.Y + 40});
    Mouse(holder, QEvent::MouseMove, grid, {onEditor.x(), onEditor.y()});
    EXPECT_EQ(Cursor(), Qt::DragCopyCursor) << "crDrag, the drag cursor a control starts with";
    Mouse(holder, QEvent::MouseButtonRelease, grid, {onEditor.x(), onEditor.y()});
    const std::string at = std::to_string(onEditor.x()) + "," + std::to_string(onEditor.y());
    const std::string entered = std::to_string(cell.X) + "," + std::to_string(cell.Y + 40);
    EXPECT_EQ(log, (std::vector<std::string>{"tree start", "grid enter " + entered, "grid move " + at,
                                             "grid move " + at, "grid leave " + at, "grid drop from tree " + at,
                                             "tree end on " + std::string("grid ") + at}));

    // Refused, the drag ends on nothing and drops nothing.
    log.clear();
    acceptDrops = false;
    // The same press must start a second drag, so the first may leave nothing behind in the tree.
    // The refusing grid still gets enter, move and leave but no drop, and the end event has no
    // target and reports 0,0.
    Mouse(holder, QEvent::MouseButtonPress, tree, press);
    Mouse(holder, QEvent::MouseMove, grid, {cell.X, cell.Y + 40});
    EXPECT_EQ(Cursor(), Qt::ForbiddenCursor);
    Mouse(holder, QEvent::MouseButtonRelease, grid, {cell.X, cell.Y + 40});
    EXPECT_EQ(log, (std::vector<std::string>{"tree start", "grid enter " + entered, "grid move " + entered,
                                             "grid leave " + entered, "tree end on nothing 0,0"}));
    EXPECT_EQ(Cursor(), Qt::BitmapCursor);
}
