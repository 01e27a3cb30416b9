/*
 * Drives the grid with painting calls, keys, mouse and wheel events, and checks what it draws and
 * where its current cell, selection and texts end up. TestGrid stands in for a data-bound grid: it
 * keeps written texts in a map and answers deleting and copying itself, so the tests can see which
 * calls reached it. Painting is checked through the log of a RecordingCanvas, input through the
 * editor's widget or the grid's own. The fixture shows and activates a real window first, because
 * the key tests need the editor to hold the focus.
 */
#include "Clipbrd.h"
#include "Menus.h"
#include "ModalBoxes.h"
#include "OrtaGrid.h"
#include "OrtaMemo.h"
#include "RecordingCanvas.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Takes the length from the string object rather than stopping at the first null byte, so the
// whole content is compared.
std::string S(const clsString& text) { return std::string(text.c_str(), static_cast<size_t>(text.Length())); }

// A grid with columns of 60 pixels that keeps the texts written to it and answers the row
// operations of a data-bound grid.
class TestGrid : public TOrtaGrid {
public:
    explicit TestGrid(TComponent* owner) : TOrtaGrid(owner) {}

    // Holds only the cells that were written. The others fall back to the base class, whose text
    // is the position, such as "(2,3)". The tests use the number of entries to prove that nothing
    // else was written.
    std::map<std::pair<int, int>, std::string> cells;
    std::vector<int> deleted;

    using TOrtaGrid::ColCaptions;
    using TOrtaGrid::ColWidths;
    // The counts must be set before Reload, which makes one width for each column that
    // GetColCount() reports at that moment.
    void Fill(int cols, int rows)
    {
        SetColCount(cols);
        SetRowCount(rows);
        Reload(true);
    }

    // Replaces whatever widths the base call left with 60 for each column, which is the number the
    // expected positions are built on. A test that wants other widths has to set them after Fill,
    // since Fill comes through here.
    bool Reload(bool connect) override
    {
        const bool result = TOrtaGrid::Reload(connect);
        ColWidths().Clear();
        for (int k = 0; k < GetColCount(); ++k) ColWidths().AddValue(60);
        return result;
    }
    clsString GetCellText(int col, int row) override
    {
        const auto found = cells.find({col, row});
        return found == cells.end() ? TOrtaGrid::GetCellText(col, row) : clsString(found->second.c_str());
    }
    void SetCellText(int col, int row, const clsString& text) override { cells[{col, row}] = S(text); }
    bool SaveCellText(int col, int row, const clsString& text) override
    {
        cells[{col, row}] = S(text);
        return true;
    }
    // Records the row and lowers the count, which is all the grid needs to find its new last row.
    // The texts in cells are not moved up, so they no longer match their rows after a deletion.
    bool DeleteRow(int row) override
    {
        deleted.push_back(row);
        SetRowCount(GetRowCount() - 1);
        return true;
    }
    // Uses only the row numbers passed in and writes one line for each, such as "row 2". The
    // clipboard text thus tells which rows the grid asked for, and in what order.
    bool SaveToList(clsStrings& list, bool, int, bool, const clsCInts& rows, bool) override
    {
        for (int i = 0; i < rows.Count(); ++i) list.AddCopy(clsString("row ") + rows.ValueAt(i));
        return true;
    }
};

struct OrtaGridTest : ::testing::Test {
    void SetUp() override
    {
        window.resize(500, 400);
        grid.Widget()->setParent(&window);
        grid.SetBounds(0, 0, 400, 300);
        other.move(0, 350);
        grid.Fill(4, 20);
        window.show();
        window.activateWindow();
        // Keys go to the focused widget, and a widget gets the focus only in an active window, so
        // the set-up stops here if the window does not become active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        // Several tests read row height, cell rectangles or visible rows without painting first;
        // this paint is the state they start from.
        grid.PaintNow();
    }

    QWidget* Editor() { return grid.Editor()->Widget(); }
    // The centre of a cell as the grid shows it now.
    QPoint Centre(int col, int row)
    {
        // A cell that is not shown, for example one left of the first column, has no rectangle and
        // fails the expectation, so scroll to the cell before asking for its centre.
        TRect rect;
        EXPECT_TRUE(grid.GetCellRect(rect, col, row));
        return {(rect.Left + rect.Right) / 2, (rect.Top + rect.Bottom) / 2};
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held,
              Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QMouseEvent event(type, at, grid.Widget()->mapToGlobal(at), button, held, modifiers);
        QApplication::sendEvent(grid.Widget(), &event);
    }

    // Members are destroyed in reverse order, so the grid and the line edit go before the window.
    // Declared the other way round, the window would delete its child line edit, which is a member
    // and not a heap object.
    QWidget window;
    QLineEdit other{&window};
    TestGrid grid{nullptr};
};

} // namespace


namespace {

// Builds the exact line the canvas logs for a filled rectangle. The checks compare whole strings,
// so the spacing and the order left, top, right, bottom have to match the canvas's own format.
std::string Filled(const TRect& r, TColor colour)
{
    return QString::asprintf("FillRect %d,%d,%d,%d ", r.Left, r.Top, r.Right, r.Bottom).toStdString() +
           RecordingCanvas::Hex(colour);
}

bool Logged(const RecordingCanvas& canvas, const std::string& call)
{
    return std::find(canvas.log.begin(), canvas.log.end(), call) != canvas.log.end();
}

// The cell texts drawn, in order, without their positions.
std::vector<std::string> Texts(const RecordingCanvas& canvas)
{
    // Cuts from the first "[" to the first "]" and keeps both: "TextOut 1,2 [(0,3)] ff000008"
    // gives "[(0,3)]". A cell text that itself holds "]" would be cut short.
    std::vector<std::string> texts;
    for (const std::string& call : canvas.Calls("TextOut"))
        texts.push_back(call.substr(call.find('['), call.find(']') - call.find('[') + 1));
    return texts;
}

} // namespace

TEST_F(OrtaGridTest, PaintsHeadersRowNumbersStripesTheCurrentRowAndSelectedRows)
{
    grid.Fill(3, 4);
    for (const char* caption : {"A", "B", "C"}) grid.ColCaptions().AddCopy(caption);
    // Row 1 is made current and row 2 selected so that each row colour occurs once. The header
    // takes the first strip, so row r is painted from (r + 1) * rh: the current row from 2 * rh,
    // the selected one from 3 * rh and the plain row 3 from 4 * rh.
    grid.SetRow(1);
    grid.SelectRow(2);
    RecordingCanvas canvas;
    grid.PaintGrid(canvas, false);
    const int rh = canvas.TextHeight("W") + 6;
    const int fixed = grid.GetFixedColWidth();
    EXPECT_EQ(grid.GetRowHeight(), rh);
    // Four rows need one digit, yet the column is as wide as "10000" plus 2 pixels, which is its
    // least width.
    EXPECT_EQ(fixed, 2 + canvas.TextWidth("10000"));
    const TRect free = grid.FreeRect();
    ASSERT_GE(canvas.log.size(), 2u);
    EXPECT_EQ(canvas.log[0], Filled(free, grid.Color()));
    EXPECT_EQ(canvas.log[1], QString::asprintf("Rectangle 0,0,%d,%d", free.Right, free.Bottom).toStdString());
    EXPECT_EQ(grid.GetGridWidth(), grid.FreeWidth() - grid.GetVerticalScrollBar()->Width() - 2);
    EXPECT_EQ(grid.GetGridHeight(), grid.FreeHeight() - grid.GetHorizontalScrollBar()->Height() - 2);
    EXPECT_EQ(grid.GetVisibleRows(), grid.GetGridHeight() / rh - 1);
    // The rows are 0 to 3, so 4 is the place just below the last one. It counts as visible when
    // there is room for it.
    EXPECT_EQ(grid.GetLastVisibleRow(), 4);
    EXPECT_EQ(grid.GetLastVisibleColumn(), 2);

    // The header row: the fixed column's corner stays blank, captions on grey.
    EXPECT_EQ(Texts(canvas), (std::vector<std::string>{"[A]", "[B]", "[C]", "[0]", "[(0,0)]", "[(1,0)]", "[(2,0)]",
                                                        "[1]", "[(0,1)]", "[(1,1)]", "[(2,1)]", "[2]", "[(0,2)]",
                                                        "[(1,2)]", "[(2,2)]", "[3]", "[(0,3)]", "[(1,3)]", "[(2,3)]"}));
    EXPECT_FALSE(Logged(canvas, Filled({0, 0, fixed, rh}, 0xC8C8C8)));
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(Logged(canvas, Filled({fixed + 60 * k, 0, fixed + 60 * (k + 1), rh}, 0xC8C8C8))) << k;
        // Data cells: the text at the inside margin, on the colour of the row.
        EXPECT_TRUE(Logged(canvas, QString::asprintf("TextOut %d,%d [(%d,3)] ff000008", fixed + 60 * k + 1,
                                                     4 * rh + 1, k).toStdString()));
        EXPECT_TRUE(Logged(canvas, Filled({fixed + 60 * k, 2 * rh, fixed + 60 * (k + 1), 3 * rh}, 0xDCD296)));
        EXPECT_TRUE(Logged(canvas, Filled({fixed + 60 * k, 3 * rh, fixed + 60 * (k + 1), 4 * rh}, 0xFFFFFF)) == false);
        EXPECT_TRUE(Logged(canvas, Filled({fixed + 60 * k, 4 * rh, fixed + 60 * (k + 1), 5 * rh}, 0xE6E6E6)));
    }
    EXPECT_TRUE(Logged(canvas, Filled({0, 3 * rh, fixed, 4 * rh}, 0x00FFFF)));
    EXPECT_TRUE(Logged(canvas, Filled({0, 4 * rh, fixed, 5 * rh}, 0xC8C8C8)));
}

TEST_F(OrtaGridTest, WhatIsPaintedFollowsTheOptionsTheConnectionTheWidthsAndTheBars)
{
    struct Case {
        const char* name;
        std::function<void()> prepare;
        std::vector<std::string> texts;
    } cases[] = {
        {"numbers from one, no header row",
         [&] { grid.SetOptions(GridOption(mgRowHeadersStartFromOne) | GridOption(mgNoColumnHeaders)); },
         {"[1]", "[(0,0)]", "[(1,0)]", "[2]", "[(0,1)]", "[(1,1)]"}},
        {"no row numbers", [&] { grid.SetOptions(GridOption(mgNoRowHeaders)); },
         {"[(0,0)]", "[(1,0)]", "[(0,1)]", "[(1,1)]"}},
        // A disconnected grid paints its first painted row only: the header row, or the
        // first row's number without one.
        {"disconnected", [&] { grid.SetConnected(false); }, {}},
        {"disconnected without header row",
         [&] {
             grid.SetOptions(GridOption(mgNoColumnHeaders));
             grid.SetConnected(false);
         },
         {"[0]"}},
        {"headers only", [&] { grid.SetOptions(GridOption(mgNoColumnHeaders)); }, {"[0]", "[1]"}},
        {"no rows", [&] { grid.Fill(2, 0); }, {}},
    };
    // One grid serves all the cases. Clearing the options and filling again undoes what the case
    // before left behind, including its disconnection, and has to come before prepare.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetOptions(0);
        grid.Fill(2, 2);
        c.prepare();
        RecordingCanvas canvas;
        grid.PaintGrid(canvas, std::string(c.name) == "headers only");
        EXPECT_EQ(Texts(canvas), c.texts);
    }
    // The last case left the grid without rows, so the place below the last row is row 0. Adding a
    // case after "no rows" would change this number.
    EXPECT_EQ(grid.GetLastVisibleRow(), 0);

    // Without column widths only the background and its frame.
    grid.Fill(2, 2);
    grid.ColWidths().Clear();
    RecordingCanvas bare;
    grid.PaintGrid(bare, false);
    EXPECT_EQ(bare.log.size(), 2u);

    // Hidden bars leave the whole client area, less its last pixel column and row.
    grid.SetShowScrollBars(false);
    grid.Fill(2, 2);
    RecordingCanvas whole;
    grid.PaintGrid(whole, false);
    // The grid is 400 by 300, and the last pixel column and row are left out. The frame takes 2
    // more pixels of the width: 399 - 2 = 397.
    EXPECT_EQ(whole.log[0], Filled({0, 0, 399, 299}, grid.Color()));
    EXPECT_EQ(grid.GetGridWidth(), 397);
}

TEST_F(OrtaGridTest, TheLineOptionsGiveEachCellItsSidesOverTheRaisedLook)
{
    struct Case {
        TOrtaGridOptions options;
        int frame;
        size_t blackLines;
    } cases[] = {
        {0, 0x2000000, 0},
        {GridOption(mgLeftLines), 0x2000100, 1},
        {GridOption(mgTopLines), 0x2000004, 1},
        {GridOption(mgRightLines), 0x2000010, 1},
        {GridOption(mgBottomLines), 0x2000040, 1},
        {GridOption(mgLeftLines) | GridOption(mgTopLines) | GridOption(mgRightLines) | GridOption(mgBottomLines),
         0x2000154, 4},
    };
    for (const Case& c : cases) {
        // Both headers are switched off and the grid has one cell, so the lines counted below
        // belong to that cell alone. The two header options leave the frame value unchanged. Each
        // side adds its own bit, and the four together give 0x100 + 0x4 + 0x10 + 0x40 = 0x154 on
        // top of 0x2000000.
        grid.SetOptions(c.options | GridOption(mgNoRowHeaders) | GridOption(mgNoColumnHeaders));
        EXPECT_EQ(grid.GetFrame(), c.frame);
        grid.Fill(1, 1);
        RecordingCanvas canvas;
        grid.PaintGrid(canvas, false);
        size_t black = 0, raised = 0;
        for (const std::string& line : canvas.Calls("Line")) {
            // Black is recognised by the last six characters of the logged line. The length is
            // tested first because size() - 6 would wrap round on a shorter line and make compare
            // throw.
            black += line.size() >= 6 && line.compare(line.size() - 6, 6, "000000") == 0;
            raised += line.find("808080") != std::string::npos || line.find("ffffff") != std::string::npos;
        }
        EXPECT_EQ(black, c.blackLines) << c.frame;
        EXPECT_EQ(raised, 4u) << c.frame;
    }
}

TEST_F(OrtaGridTest, TheFixedColumnFitsTheLargestRowNumberAndNeverLessThanTenThousand)
{
    // 9999 rows stay under the least width and are measured as "10000"; 123456 rows are measured
    // by their own count. The second pass also leaves the row count that the checks after the loop
    // rely on.
    for (const auto& [rows, widest] : {std::pair{9999, "10000"}, {123456, "123456"}}) {
        grid.Fill(2, rows);
        RecordingCanvas canvas;
        grid.PaintGrid(canvas, false);
        EXPECT_EQ(grid.GetFixedColWidth(), 2 + canvas.TextWidth(widest));
    }
    // A negative count changes nothing; a smaller one keeps the selection's words.
    grid.SelectRow(100000);
    grid.SetRowCount(-1);
    EXPECT_EQ(grid.GetRowCount(), 123456);
    grid.SetRowCount(10);
    grid.SetRowCount(123456);
    // Row 100000 lay outside the grid while it had 10 rows and is still selected once it is back
    // in range. Row 123456 is one past the last row and was never selected.
    EXPECT_TRUE(grid.RowIsSelected(100000));
    EXPECT_FALSE(grid.RowIsSelected(123456));
}

TEST_F(OrtaGridTest, CellsAndPointsMeetInBothDirections)
{
    grid.SetFirstCol(1);
    TRect rect;
    const int fixed = grid.GetFixedColWidth();
    const int rh = grid.GetRowHeight();
    ASSERT_TRUE(grid.GetCellRect(rect, 2, 3));
    // With column 1 shown first, column 2 starts one width after the fixed column. The rectangle
    // takes in one pixel more than the cell's width and height, so it ends at 60 + 60 + 1 = 121,
    // and at 5 * rh + 1 below.
    EXPECT_EQ(rect.Left, fixed + 60);
    EXPECT_EQ(rect.Right, fixed + 121);
    EXPECT_EQ(rect.Top, 4 * rh);
    EXPECT_EQ(rect.Bottom, 5 * rh + 1);
    // The row just below the last one counts, so the editor can stand there before an append.
    EXPECT_TRUE(grid.GetCellRect(rect, 2, 20));
    EXPECT_FALSE(grid.GetCellRect(rect, 2, 21));
    EXPECT_FALSE(grid.GetCellRect(rect, 0, 3));

    int col = -9, row = -9;
    // The point lies 5 pixels into the second column shown, which is column 2, and 2 pixels below
    // the top of row 3.
    ASSERT_TRUE(grid.GetCell(fixed + 65, 4 * rh + 2, col, row));
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 3);
    // In the fixed column: the column before the first one shown.
    ASSERT_TRUE(grid.GetCell(2, 2, col, row));
    // The first column shown is 1, so the fixed column reports 1 - 1 = 0. The point's height is in
    // the header, which counts as row -1.
    EXPECT_EQ(col, 0);
    EXPECT_EQ(row, -1);
    // Right of the last column.
    EXPECT_FALSE(grid.GetCell(fixed + 3 * 60 + 1, 30, col, row));
}

TEST_F(OrtaGridTest, TheVerticalBarScrollsOnceAndItsOwnEchoChangesNothing)
{
    // The bar moves the grid here, and the grid moves the bar in the next step. That second change
    // comes back from the bar as a notice, and the first row must still be 7 afterwards.
    grid.GetVerticalScrollBar()->SetPosition(5);
    EXPECT_EQ(grid.GetFirstRow(), 5);
    grid.SetFirstRow(7);
    EXPECT_EQ(grid.GetVerticalScrollBar()->Position(), 7);
    EXPECT_EQ(grid.GetFirstRow(), 7);
    // The grid has 20 rows. A first row beyond them is refused, not cut down to the last row, so 7
    // stays.
    grid.SetFirstRow(25);
    EXPECT_EQ(grid.GetFirstRow(), 7);
}

TEST_F(OrtaGridTest, KeysInTheEditorMoveBetweenCellsAsTheKeyTableSays)
{
    // How many rows fit depends on the font, so a table entry of kPage or more means "this many
    // rows plus one page". With a page of 8 rows, 5 + kPage becomes 1005 - 1000 + 8 = 13. Real row
    // numbers in the table must stay below kPage.
    constexpr int kPage = 1000; // stands for the grid's page of rows
    enum Caret { AtStart, AtEnd, Inside };
    struct Case {
        const char* name;
        int col, row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Caret caret;
        int endCol, endRow;
        bool editorShown;
        // The defaults describe a case that adds no row, sets no further option and leaves all
        // columns editable. A case that appends must say 21.
        int rowCount = 20;
        TOrtaGridOptions extra = 0;
        int editColumn = -1;
    } cases[] = {
        {"down", 1, 5, Qt::Key_Down, Qt::NoModifier, AtStart, 1, 6, true},
        {"up", 1, 5, Qt::Key_Up, Qt::NoModifier, AtStart, 1, 4, true},
        {"up at the top", 1, 0, Qt::Key_Up, Qt::NoModifier, AtStart, 1, 0, true},
        {"down from the last row appends", 1, 19, Qt::Key_Down, Qt::NoModifier, AtStart, 1, 20, true, 21},
        {"no append without automatic rows", 1, 19, Qt::Key_Down, Qt::NoModifier, AtStart, 1, 19, true, 20,
         GridOption(mgNoAutomaticAddRow)},
        {"shift down on the last row stays", 1, 19, Qt::Key_Down, Qt::ShiftModifier, AtStart, 1, 19, true},
        {"alt down on the last row stays", 1, 19, Qt::Key_Down, Qt::AltModifier, AtStart, 1, 19, true},
        {"shift down", 1, 5, Qt::Key_Down, Qt::ShiftModifier, AtStart, 1, 6, true},
        {"page down", 1, 5, Qt::Key_PageDown, Qt::NoModifier, AtStart, 1, 5 + kPage, true},
        {"page down near the end", 1, 17, Qt::Key_PageDown, Qt::NoModifier, AtStart, 1, 19, true},
        {"page up near the start", 1, 3, Qt::Key_PageUp, Qt::NoModifier, AtStart, 1, 0, true},
        {"alt page down", 1, 2, Qt::Key_PageDown, Qt::AltModifier, AtStart, 1, 19, true},
        {"alt page up", 1, 10, Qt::Key_PageUp, Qt::AltModifier, AtStart, 1, 0, true},
        {"right at the end", 1, 5, Qt::Key_Right, Qt::NoModifier, AtEnd, 2, 5, true},
        {"right at the end of the last column", 3, 5, Qt::Key_Right, Qt::NoModifier, AtEnd, 0, 6, true},
        {"right inside the text", 1, 5, Qt::Key_Right, Qt::NoModifier, Inside, 1, 5, true},
        {"left at the start", 1, 5, Qt::Key_Left, Qt::NoModifier, AtStart, 0, 5, true},
        {"left at the start of column 0", 0, 5, Qt::Key_Left, Qt::NoModifier, AtStart, 3, 4, true},
        {"left inside the text", 1, 5, Qt::Key_Left, Qt::NoModifier, Inside, 1, 5, true},
        {"alt end", 1, 5, Qt::Key_End, Qt::AltModifier, AtStart, 3, 5, true},
        {"alt home", 2, 5, Qt::Key_Home, Qt::AltModifier, AtStart, 0, 5, true},
        {"end", 1, 5, Qt::Key_End, Qt::NoModifier, AtStart, 1, 5, true},
        {"enter", 1, 5, Qt::Key_Return, Qt::NoModifier, AtStart, 2, 5, true},
        {"enter in the last column", 3, 5, Qt::Key_Return, Qt::NoModifier, AtStart, 0, 6, true},
        {"enter by row", 1, 5, Qt::Key_Return, Qt::NoModifier, AtStart, 1, 6, true, 20, GridOption(mgLineFeedByRow)},
        // Another column selects its cell but takes no editor, so Enter goes on to a row start.
        {"enter with an edit column", 1, 5, Qt::Key_Return, Qt::NoModifier, AtStart, 0, 7, false, 20, 0, 1},
        {"alt insert", 1, 5, Qt::Key_Insert, Qt::AltModifier, AtStart, 1, 20, true, 21},
        {"insert", 1, 5, Qt::Key_Insert, Qt::NoModifier, AtStart, 1, 5, true},
        {"delete", 1, 5, Qt::Key_Delete, Qt::NoModifier, AtStart, 1, 5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        grid.SetOptions(GridOption(mgEditing) | c.extra);
        // An edit column left by an earlier case would keep the editor out of other columns. The
        // case's own one is set only once the editor stands in the start cell.
        grid.SetEditColumn(-1);
        grid.Fill(4, 20);
        grid.SetFirstRow(0);
        grid.PaintNow();
        const int page = grid.GetLastVisibleRow() - grid.GetFirstRow() + 1;
        ASSERT_TRUE(grid.SetCellFocus(c.col, c.row));
        // Lets the pending focus change arrive; the key below is meant for an editor that has the
        // focus.
        QApplication::processEvents();
        ASSERT_TRUE(Editor()->hasFocus());
        grid.PaintNow();
        // The page is measured again after the start cell is set and painted, since this is the
        // view that the Page Down key will see.
        const int pageThen = grid.GetLastVisibleRow() - grid.GetFirstRow() + 1;
        grid.SetEditColumn(c.editColumn);
        TOrtaMemo& memo = *grid.Editor();
        // Left and Right leave the cell only from the ends of its text, so the caret decides these
        // cases. The text is the cell's position, such as "(1,5)", where caret 2 is inside and 5
        // is the end.
        memo.SetSelStart(c.caret == AtStart ? 0 : c.caret == AtEnd ? static_cast<int>(memo.Text().size()) : 2);
        QTest::keyClick(Editor(), c.key, c.modifiers);
        QApplication::processEvents();
        const int endRow = c.endRow >= kPage ? c.endRow - kPage + (c.key == Qt::Key_PageDown ? pageThen : page) : c.endRow;
        EXPECT_EQ(grid.GetCol(), c.endCol);
        EXPECT_EQ(grid.GetRow(), endRow);
        EXPECT_EQ(grid.EditorVisible(), c.editorShown);
        EXPECT_EQ(grid.GetRowCount(), c.rowCount);
    }
}

TEST_F(OrtaGridTest, ShiftAndAltOnUpAndDownMarkTheRowLeft)
{
    grid.SetOptions(GridOption(mgEditing));
    ASSERT_TRUE(grid.SetCellFocus(1, 5));
    // Each key marks the row it leaves, not the one it reaches. The first Down marks 5 and goes to
    // 6, the second marks 6 and goes to 7, and Up marks 7 and returns to 6.
    QTest::keyClick(Editor(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Editor(), Qt::Key_Down, Qt::ShiftModifier);
    QTest::keyClick(Editor(), Qt::Key_Up, Qt::AltModifier);
    EXPECT_TRUE(grid.RowIsSelected(5));
    EXPECT_TRUE(grid.RowIsSelected(6));
    // Alt flips: row 7 was clear and is now marked.
    EXPECT_TRUE(grid.RowIsSelected(7));
    clsCInts rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 3);
    EXPECT_EQ(S(rows.Get(",")), "5,6,7");
    EXPECT_EQ(grid.GetRow(), 6);
}

TEST_F(OrtaGridTest, EscapeMaximizesTheEditorWhichThenKeepsTheArrowsAndEnter)
{
    grid.SetOptions(GridOption(mgEditing));
    ASSERT_TRUE(grid.SetCellFocus(1, 5));
    grid.Editor()->SetText("abc");
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_TRUE(grid.GetMaximizeEditor());
    // The key became Home: the caret is at the start of the line.
    EXPECT_EQ(grid.Editor()->SelStart(), 0);
    // In the enlarged editor these two keys belong to the text. In the normal one they would save
    // the cell and move to another.
    QTest::keyClick(Editor(), Qt::Key_Down);
    QTest::keyClick(Editor(), Qt::Key_Return);
    EXPECT_EQ(grid.GetRow(), 5);
    EXPECT_EQ(grid.GetCol(), 1);
    EXPECT_TRUE(grid.EditorVisible());
    QTest::keyClick(Editor(), Qt::Key_Escape);
    EXPECT_FALSE(grid.GetMaximizeEditor());
}

TEST_F(OrtaGridTest, TypedTextIsWrittenBackWhenTheEditorMovesOn)
{
    grid.SetOptions(GridOption(mgEditing));
    ASSERT_TRUE(grid.SetCellFocus(2, 3));
    EXPECT_EQ(grid.Editor()->Text(), "(2,3)");
    QTest::keyClick(Editor(), Qt::Key_End);
    QTest::keyClicks(Editor(), "x");
    QTest::keyClick(Editor(), Qt::Key_Down);
    // The text is stored when the key leaves the cell, so it is already there while the current
    // row is 4.
    EXPECT_EQ((grid.cells[std::pair{2, 3}]), "(2,3)x");
    EXPECT_EQ(grid.GetRow(), 4);
    // A visit writes nothing.
    QTest::keyClick(Editor(), Qt::Key_Down);
    // Uses count because reading with [] would itself insert the missing entry.
    EXPECT_EQ(grid.cells.count(std::pair{2, 4}), 0u);
}

TEST_F(OrtaGridTest, AltDeleteAsksWithTheShownRowNumberAndOnlyYesDeletes)
{
    grid.SetOptions(GridOption(mgEditing) | GridOption(mgRowHeadersStartFromOne));
    // No comes first because it must leave all 20 rows, so that row 19 exists again for the Yes
    // pass. Numbering from one makes the question say 20 for row 19.
    for (const auto& [answer, deleted] : {std::pair{QMessageBox::No, false}, {QMessageBox::Yes, true}}) {
        ASSERT_TRUE(grid.SetCellFocus(1, 19));
        QString asked;
        QMessageBox::StandardButton fallback = QMessageBox::NoButton;
        // The handler has to be in place before the key, since the answer is needed while the key
        // click is still being handled. The capture answer = answer makes a copy, because C++17
        // does not let a lambda capture a structured binding directly.
        WhenBoxShows([&, answer = answer](QMessageBox& box) {
            asked = box.text();
            fallback = box.defaultButton() ? box.standardButton(box.defaultButton()) : QMessageBox::NoButton;
            box.button(answer)->click();
        });
        QTest::keyClick(Editor(), Qt::Key_Delete, Qt::AltModifier);
        EXPECT_EQ(asked, "Delete row 20?");
        EXPECT_EQ(fallback, QMessageBox::No);
        EXPECT_EQ(grid.deleted.empty(), !deleted);
    }
    EXPECT_EQ(grid.deleted, (std::vector<int>{19}));
    // The focus lands on the new last row.
    EXPECT_EQ(grid.GetRowCount(), 19);
    EXPECT_EQ(grid.GetRow(), 18);
    EXPECT_TRUE(grid.EditorVisible());
}

TEST_F(OrtaGridTest, AClickInACellMovesThereAndShowsTheEditor)
{
    grid.SetOptions(GridOption(mgEditing));
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::NoModifier, Centre(2, 3));
    EXPECT_EQ(grid.GetCol(), 2);
    EXPECT_EQ(grid.GetRow(), 3);
    EXPECT_TRUE(grid.EditorVisible());
    EXPECT_TRUE(Editor()->hasFocus());
}

TEST_F(OrtaGridTest, TheWheelMovesTheCurrentRowByTheScrollLines)
{
    grid.SetRow(10);
    const QPoint at = Centre(1, 2);
    QWheelEvent down(at, grid.Widget()->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                     Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.Widget(), &down);
    // The wheel moves the current row, not just the view. A notch is 120 units and a negative
    // value goes down. With 3 lines a notch, the row goes from 10 to 13, and the two notches up
    // below take it to 13 - 6 = 7.
    EXPECT_EQ(grid.GetRow(), 10 + QApplication::wheelScrollLines());
    QWheelEvent up(at, grid.Widget()->mapToGlobal(at), QPoint(), QPoint(0, 240), Qt::NoButton, Qt::NoModifier,
                   Qt::NoScrollPhase, false);
    QApplication::sendEvent(grid.Widget(), &up);
    EXPECT_EQ(grid.GetRow(), 10 - QApplication::wheelScrollLines());
}

TEST_F(OrtaGridTest, ClicksOnRowNumbersToggleRowsAndShiftTogglesTheRunSharingTheirState)
{
    grid.SetOptions(GridOption(mgCanSelectRow));
    const int x = grid.GetFixedColWidth() / 2;
    const auto rowY = [&](int row) { return Centre(0, row).y(); };
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, rowY(1)));
    EXPECT_TRUE(grid.RowIsSelected(1));
    // Rows 2 to 5 share row 5's clear state up to row 1, which differs.
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(x, rowY(5)));
    clsCInts rows;
    grid.GetSelectedRows(rows);
    EXPECT_EQ(S(rows.Get(",")), "1,2,3,4,5");
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, rowY(3)));
    // The same list is used again, and the expected text holds only the new selection, so
    // GetSelectedRows replaces the old content.
    grid.GetSelectedRows(rows);
    EXPECT_EQ(S(rows.Get(",")), "1,2,4,5");
    // Without the option the row numbers do nothing.
    grid.SetOptions(0);
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, Qt::NoModifier, QPoint(x, rowY(8)));
    EXPECT_FALSE(grid.RowIsSelected(8));
}

TEST_F(OrtaGridTest, DraggingInTheHeaderSizesTheColumnPressedAndCtrlClicksMoveAColumn)
{
    struct Moves : TestGrid {
        using TestGrid::TestGrid;
        std::vector<std::pair<int, int>> moves;
        // Records the request and moves nothing, so the columns keep their places for the checks
        // that follow.
        void MoveColumn(int from, int to) override { moves.emplace_back(from, to); }
    } moving(nullptr);
    moving.Widget()->setParent(&window);
    moving.SetBounds(0, 0, 400, 300);
    moving.Fill(4, 5);
    moving.Widget()->show();
    moving.PaintNow();
    const int y = moving.GetRowHeight() / 2;
    const int x = moving.GetFixedColWidth() + 60 + 30; // inside column 1
    QMouseEvent press(QEvent::MouseButtonPress, QPoint(x, y), moving.Widget()->mapToGlobal(QPoint(x, y)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(moving.Widget(), &press);
    // A move event names no button of its own; the held left button, given separately, is what
    // makes it a drag. Moving 15 pixels widens column 1 from 60 to 75, while the sizing line stays
    // where the press was.
    QMouseEvent move(QEvent::MouseMove, QPoint(x + 15, y), moving.Widget()->mapToGlobal(QPoint(x + 15, y)),
                     Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(moving.Widget(), &move);
    EXPECT_EQ(moving.GetColWidth(1), 75);
    EXPECT_EQ(moving.GetSizingLine(), x);
    EXPECT_EQ(moving.Widget()->cursor().shape(), Qt::SplitHCursor);

    // Ctrl marks the moving column, and a second Ctrl press moves it there.
    QTest::mouseClick(moving.Widget(), Qt::LeftButton, Qt::ControlModifier, QPoint(moving.GetFixedColWidth() + 5, y));
    EXPECT_EQ(moving.GetMovingColumn(), 0);
    // Column 1 is 75 wide by now, so column 2 runs from 135 to 195 pixels after the fixed column.
    // This click is at 90 + 60 = 150 and hits it.
    QTest::mouseClick(moving.Widget(), Qt::LeftButton, Qt::ControlModifier, QPoint(x + 60, y));
    EXPECT_EQ(moving.GetMovingColumn(), -1);
    EXPECT_EQ(moving.moves, (std::vector<std::pair<int, int>>{{0, 2}}));
}

namespace {

// Presses Yes on as many boxes as there are questions, keeping their texts.
void AnswerYes(std::vector<QString>& asked, int count)
{
    if (count == 0) return;
    WhenBoxShows([&asked, count](QMessageBox& box) {
        asked.push_back(box.text());
        // The next answer is arranged before Yes is clicked, because the click closes this box and
        // the following question may appear at once. The list is held by reference and must live
        // until the last box is answered.
        AnswerYes(asked, count - 1);
        box.button(QMessageBox::Yes)->click();
    });
}

} // namespace

TEST_F(OrtaGridTest, TheRightClickMenuCopiesEveryRowAndPastesLinesAndTabsFromTheCurrentCell)
{
    QTest::mouseClick(grid.Widget(), Qt::RightButton, Qt::NoModifier, Centre(1, 1));
    TPopupMenu* menu = grid.GetPopupMenu();
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->Count(), 2);
    EXPECT_EQ(menu->Items(0)->Caption(), "Copy to clipboard");
    EXPECT_EQ(menu->Items(1)->Caption(), "Paste from clipboard");
    menu->Menu()->hide();

    grid.Fill(4, 3);
    std::vector<QString> asked;
    AnswerYes(asked, 1);
    menu->Items(0)->Click();
    EXPECT_EQ(Clipboard()->AsText(), "row 0\r\nrow 1\r\nrow 2");
    EXPECT_EQ(asked, (std::vector<QString>{"Do you want to copy all the rows to clipboard?"}));
    clsCInts rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 0);

    grid.SetColRow(1, 1, false);
    Clipboard()->SetAsText("a\tb\r\nc");
    // Emptied so that the size below counts the two questions of the paste without the earlier one
    // for copying.
    asked.clear();
    AnswerYes(asked, 2);
    menu->Items(1)->Click();
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked.back(), "This action can't be undone after confirmation. Do you want to continue?");
    // A tab goes one column to the right, and a new line goes down one row and back to the
    // starting column. From cell (1,1) this puts "a" at (1,1), "b" at (2,1) and "c" at (1,2).
    EXPECT_EQ((grid.cells[std::pair{1, 1}]), "a");
    EXPECT_EQ((grid.cells[std::pair{2, 1}]), "b");
    EXPECT_EQ((grid.cells[std::pair{1, 2}]), "c");
    EXPECT_EQ(grid.cells.size(), 3u);

    // An apostrophe opens no quotation that would swallow the tabs after it.
    grid.cells.clear();
    grid.SetColRow(1, 1, false);
    Clipboard()->SetAsText("D'Angelo\tRoma");
    AnswerYes(asked, 2);
    menu->Items(1)->Click();
    EXPECT_EQ((grid.cells[std::pair{1, 1}]), "D'Angelo");
    EXPECT_EQ((grid.cells[std::pair{2, 1}]), "Roma");

    // Past the last row a row is appended for every further line, unless rows are not added.
    Clipboard()->SetAsText("a\tb\r\nc");
    grid.cells.clear();
    grid.SetColRow(0, 2, false);
    AnswerYes(asked, 2);
    menu->Items(1)->Click();
    // The paste starts in row 2, the last of three, so "c" needs a fourth row.
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ((grid.cells[std::pair{0, 3}]), "c");
    grid.SetOptions(GridOption(mgNoAutomaticAddRow));
    grid.cells.clear();
    grid.SetColRow(0, 3, false);
    AnswerYes(asked, 2);
    menu->Items(1)->Click();
    EXPECT_EQ(grid.GetRowCount(), 4);
    // Starting in row 3, the last of four, "a" and "b" find their cells, but "c" has no row to go
    // to and is dropped.
    EXPECT_EQ(grid.cells.size(), 2u);
}

TEST_F(OrtaGridTest, CopyingWithNoRowsLeavesTheClipboardAndStillClearsTheSelection)
{
    grid.Fill(4, 0);
    Clipboard()->SetAsText("kept");
    // There is no cell to aim at, so the click uses a fixed point inside the grid.
    QTest::mouseClick(grid.Widget(), Qt::RightButton, Qt::NoModifier, QPoint(100, 100));
    grid.GetPopupMenu()->Menu()->hide();
    std::vector<QString> asked;
    AnswerYes(asked, 1);
    grid.GetPopupMenu()->Items(0)->Click();
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(Clipboard()->AsText(), "kept");
    clsCInts rows;
    EXPECT_EQ(grid.GetSelectedRows(rows), 0);
}

TEST_F(OrtaGridTest, ALongTextPaintsNothingOutsideItsCell)
{
    // A cell keeps at least one letter on its one line: in a last column narrower than that
    // letter, nothing is drawn after the cell to cover what runs over its right edge.
    grid.Fill(2, 3);
    // Has to follow Fill, which sets the widths back to 60.
    grid.ColWidths().SetValue(1, 4);
    grid.cells[{1, 2}] = std::string(270, 'M');
    grid.PaintNow();
    const QImage image = grid.Widget()->grab().toImage();
    TRect cell;
    ASSERT_TRUE(grid.GetCellRect(cell, 1, 2));
    // Its right line stands on the pixel after its 4.
    int beside = 0;
    // The cell is 4 pixels wide and its right line stands at Left + 4, so the search starts at
    // Left + 6 to leave that line out. It counts dark pixels over the next 19 columns, where
    // letters running over the edge would show.
    for (int y = cell.Top + 1; y < cell.Bottom; ++y)
        for (int x = cell.Left + 6; x < cell.Left + 25; ++x) beside += qGray(image.pixel(x, y)) < 100;
    EXPECT_EQ(beside, 0);
}
