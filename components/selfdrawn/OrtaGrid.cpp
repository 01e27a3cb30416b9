// The grid's model, geometry, painting and scrolling.
#include "OrtaGrid.h"

#include "Menus.h"
#include "OrtaMemo.h"
#include "Utilitiesgrafiche.h"

#include <algorithm>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

constexpr TColor kHeaderColor = 0xC8C8C8;
constexpr TColor kMovingColor = 0x00FFFF;
constexpr TColor kSelectedRowColor = 0x00FFFF;
constexpr TColor kCurrentRowColor = 0xDCD296;
constexpr TColor kOddRowColor = 0xE6E6E6;
constexpr TColor kEvenRowColor = 0xFFFFFF;
constexpr TColor kShadowColor = 0x808080;
// One line only, wrapping at the last fitting character; centred too.
constexpr int kCellStyle = 0x41000000;
constexpr int kHeaderStyle = 0x41000800;

// Shared by every grid: a call while another grid's call runs returns at once.
bool firstRowGuard = false;
bool paintGuard = false;

// Raises a flag for the length of a scope and lowers it on leaving, also by an early return or an
// exception. It sets false instead of restoring the former value, so the flag has to be tested
// before a guard is made on it.
class clsFlag {
public:
    explicit clsFlag(bool& flag) : flag_(flag) { flag_ = true; }
    ~clsFlag() { flag_ = false; }
    clsFlag(const clsFlag&) = delete;
    clsFlag& operator=(const clsFlag&) = delete;

private:
    bool& flag_;
};

} // namespace

TOrtaGrid::TOrtaGrid(TComponent* owner) : TOrtaScrolling(owner)
{
    DoubleBuffered = true;
    // Gives the row height and the grid's size their values before the first paint, for calls that
    // need them earlier.
    MeasureGrid(nullptr);
}

TOrtaGrid::~TOrtaGrid()
{
    Destroying();
    BeginDestroy();
}

// ---- properties ----

void TOrtaGrid::SetColCount(int count)
{
    if (count == colCount_) return;
    colCount_ = count;
    RePaint(false);
}

void TOrtaGrid::SetRowCount(int count)
{
    if (count == rowCount_ || count < 0) return;
    // The selection list needs one entry for each 32 rows and one more: 100 rows take 100 / 32 + 1
    // = 4. The list grows before rowCount_ does, so when an entry cannot be added the old row
    // count stays. A smaller count leaves the list as long as it was.
    while (rowSelection_.Count() < count / 32 + 1)
        if (rowSelection_.AddValue(0) < 0) return;
    rowCount_ = count;
    RePaint(false);
}

void TOrtaGrid::SetInsideMargin(int margin)
{
    if (margin == insideMargin_) return;
    insideMargin_ = margin;
    RePaint(false);
    SetEditor(EditorVisible(), false);
}

void TOrtaGrid::SetOptions(TOrtaGridOptions options)
{
    if (options == options_) return;
    options_ = options;
    RePaint(false);
}

void TOrtaGrid::SetFirstCol(int col)
{
    // Writes a pending edit back and hides the editor before the cells move away under it.
    SaveEditorChanges(false);
    if (col != firstCol_ && col >= 0 && col < colCount_) {
        firstCol_ = col;
        RePaint(false);
    }
    if (firstCol_ < 0 || firstCol_ > colCount_) firstCol_ = 0;
}

void TOrtaGrid::SetFirstRow(int row)
{
    // Setting the scroll bar's position below can come back here through VerticalScrollBarChanged;
    // the guard ends that second round at once. A negative row becomes 0, while a row at or past
    // rowCount_ is ignored and not capped.
    if (firstRowGuard) return;
    clsFlag guard(firstRowGuard);
    SaveEditorChanges(false);
    if (row < 0) row = 0;
    if (row != firstRow_ && row < rowCount_) {
        firstRow_ = row;
        GetVerticalScrollBar()->SetPosition(row);
        RePaint(false);
    }
}

void TOrtaGrid::HorizontalScrollBarChanged(TObject*) { SetFirstCol(GetHorizontalScrollBar()->Position()); }
void TOrtaGrid::VerticalScrollBarChanged(TObject*) { SetFirstRow(GetVerticalScrollBar()->Position()); }

// ---- texts and frames ----

clsString TOrtaGrid::GetColHeader(int col) { return captions_.ValueAt(col); }

clsString TOrtaGrid::GetRowHeader(int number) { return clsString() + number; }

clsString TOrtaGrid::GetCellText(int col, int row) { return clsString("(") + col + "," + row + ")"; }

int TOrtaGrid::GetFrame()
{
    // Each option adds a bit of its own, so the sides combine freely: left and top lines give
    // 0x2000000 + 0x100 + 0x4 = 0x2000104.
    int frame = 0x2000000;
    if (HasOption(mgLeftLines)) frame |= 0x100;
    if (HasOption(mgTopLines)) frame |= 0x4;
    if (HasOption(mgRightLines)) frame |= 0x10;
    if (HasOption(mgBottomLines)) frame |= 0x40;
    return frame;
}

bool TOrtaGrid::ChangeColWidth(int col, int delta)
{
    if (col < 0 || col >= colWidths_.Count()) return false;
    const int width = colWidths_.ValueAt(col) + delta;
    // A width may shrink to 0 but not below: from 20, a delta of -20 is taken and -21 is refused
    // with the width unchanged. Nothing is redrawn here.
    if (width < 0) return false;
    colWidths_.SetValue(col, width);
    return true;
}

void TOrtaGrid::RefreshRow(int row)
{
    const int top = rowHeight_ * (row - firstRow_ + 1) + 1;
    InvalidateRect({0, top, gridWidth_, top + rowHeight_ - 2});
}

void TOrtaGrid::RefreshCurrentRow() { RefreshRow(row_); }

void TOrtaGrid::ExchangeColumns(int, int) {}
void TOrtaGrid::MoveColumn(int, int) {}

// ---- drawing ----

void TOrtaGrid::DrawCell(TCanvas& canvas, int col, int row, int left, int top, int right, int bottom,
                         TColor colour)
{
    // The sum of frame and style acts as an or, because the two values have no bit in common. A
    // new frame or style bit must keep it so.
    TextDraw(&canvas, GetCellText(col, row), {left, top, right, bottom}, GetFrame() + kCellStyle, insideMargin_,
             insideMargin_, 0, 0, false, 30, kShadowColor, colour, 0, 0, 0);
}

void TOrtaGrid::DrawColHeaderCell(TCanvas& canvas, int col, int left, int top, int right, int bottom,
                                  TColor colour)
{
    TextDraw(&canvas, GetColHeader(col), {left, top, right, bottom}, GetFrame() + kHeaderStyle, insideMargin_,
             insideMargin_, 0, 0, false, 30, kShadowColor, col == movingColumn_ ? kMovingColor : colour, 0, 0, 0);
}

void TOrtaGrid::DrawRowHeaderCell(TCanvas& canvas, int number, int left, int top, int right, int bottom,
                                  TColor colour)
{
    TextDraw(&canvas, GetRowHeader(number), {left, top, right, bottom}, GetFrame() + kHeaderStyle, insideMargin_,
             insideMargin_, 0, 0, false, 30, kShadowColor, colour, 0, 0, 0);
}

void TOrtaGrid::RePaint(bool) { Invalidate(); }

void TOrtaGrid::Paint(TCanvas& canvas) { PaintGrid(canvas, false); }

// Derives the sizes that painting, hit testing and the placing of the editor share. Without a
// canvas the control's own text measures are used, so it can run outside a paint.
void TOrtaGrid::MeasureGrid(const TCanvas* canvas)
{
    const auto textHeight = [&] { return canvas ? canvas->TextHeight("W") : TextHeight("W"); };
    const int bars = GetShowScrollBars();
    gridWidth_ = FreeWidth() - (bars ? GetVerticalScrollBar()->Width() : 0) - 2;
    gridHeight_ = FreeHeight() - (bars ? GetHorizontalScrollBar()->Height() : 0) - 2;
    // The 6 pixels added also keep the divisor in the next line above zero.
    rowHeight_ = textHeight() + 6;
    // One row is taken off for the column headers: a height of 210 with rows of 20 gives 10 - 1 =
    // 9.
    visibleRows_ = gridHeight_ / rowHeight_ - 1;
    // This is the end of the range and not its last row: 9 visible rows from row 0 give 9, while
    // rows 0 to 8 are shown. Near the end of the grid it is capped at rowCount_.
    lastVisibleRow_ = std::min(firstRow_ + visibleRows_, rowCount_);
    if (colWidths_.Count() == 0) return;
    if (autoSizeFixedCol_) {
        // Measures a number of at least five digits, so a grid with few rows still keeps that much
        // room for its row numbers.
        const AnsiString number = QString::number(std::max(rowCount_, 10000));
        fixedColWidth_ = 2 * insideMargin_ + (canvas ? canvas->TextWidth(number) : TextWidth(number));
    }
    headerHeight_ = HasOption(mgNoColumnHeaders) ? 0 : rowHeight_;
}

// Goes down the rows and, in each, across the columns until the grid's area or its cells end. The
// header row and the row header column count as one step before the first shown row and column, so
// a single pair of loops draws headers and cells alike.
void TOrtaGrid::PaintGrid(TCanvas& canvas, bool headersOnly)
{
    if (paintGuard) return;
    clsFlag guard(paintGuard);
    try {
        const TRect free = FreeRect();
        canvas.Brush.Color = Color();
        canvas.Brush.Style = bsSolid;
        canvas.FillRect(free);
        canvas.Brush.Style = bsClear;
        canvas.Rectangle(free.Left, free.Top, free.Right, free.Bottom);
        canvas.Brush.Style = bsSolid;
        canvas.Font = Font;

        MeasureGrid(&canvas);
        lastVisibleColumn_ = -1;
        if (colWidths_.Count() == 0) return;

        const bool rowHeaders = !HasOption(mgNoRowHeaders);
        const bool colHeaders = !HasOption(mgNoColumnHeaders);
        const bool connected = GetConnected();
        // With firstRow_ 5 and column headers, r starts at 4, which the test against firstRow_
        // below takes for the header row, and row 5 follows one row height lower. An empty grid
        // starts at -1, which is still below a row count of 0, so its headers are painted.
        int r = colHeaders ? firstRow_ - 1 : firstRow_;
        int y = 0;
        while (y < gridHeight_ && r < rowCount_) {
            int k = rowHeaders ? firstCol_ - 1 : firstCol_;
            int x = 0;
            while (x < gridWidth_ && k < colCount_) {
                const int w = k < firstCol_ ? fixedColWidth_ : colWidths_.ValueAt(k);
                const TRect cell{x, y, x + w, y + rowHeight_};
                if (InsideRect(free, cell)) {
                    // The cell's own frame lies on its right and bottom edges; its text stops there.
                    const TCanvasClip clip(canvas, {x, y, x + w + 1, y + rowHeight_ + 1});
                    if (r < firstRow_) {
                        // Nothing is drawn in the corner where the header row meets the row header
                        // column.
                        if (k >= firstCol_) DrawColHeaderCell(canvas, k, x, 0, x + w, rowHeight_, kHeaderColor);
                    } else if (k < firstCol_) {
                        if (rowHeaders)
                            DrawRowHeaderCell(canvas, HasOption(mgRowHeadersStartFromOne) ? r + 1 : r, x, y, x + w,
                                              y + rowHeight_, RowIsSelected(r) ? kSelectedRowColor : kHeaderColor);
                    } else if (!headersOnly && connected) {
                        // The current row's colour goes before the odd and even ones. A selected
                        // row is marked in its row header alone.
                        const TColor colour = r == row_ ? kCurrentRowColor : r % 2 ? kOddRowColor : kEvenRowColor;
                        DrawCell(canvas, k, r, x, y, x + w, y + rowHeight_, colour);
                    }
                    // A column cut off at the right edge is painted but not counted as the last
                    // visible one.
                    if (x + w <= gridWidth_) lastVisibleColumn_ = k;
                }
                x += w;
                ++k;
            }
            // An unconnected grid stops after its first pass, which is the header row when there
            // is one.
            if (!connected) break;
            ++r;
            y += rowHeight_;
        }
        // A page is one row less than the rows gone through, so a row stays in view on paging:
        // rows 5 to 14 leave r at 15, and the page is 15 - 5 - 1 = 9.
        GetVerticalScrollBar()->SetLargeChange(r + 1 > firstRow_ ? r - firstRow_ - 1 : 1);
        // Drawn after the cells, which would otherwise paint over the line. A negative sizingLine_
        // means there is none.
        if (sizingLine_ >= 0 && headerHeight_ > 1) {
            DrawLine(&canvas, sizingLine_, 1, sizingLine_, headerHeight_ - 1);
        }
    } catch (...) {
    }
}

void TOrtaGrid::Resize()
{
    // The sizes are renewed first, so that an editor placed during the base's handling is compared
    // with the new width and height.
    MeasureGrid(nullptr);
    TOrtaScrolling::Resize();
}

// ---- cells and points ----

bool TOrtaGrid::GetCellRect(TRect& rect, int col, int row)
{
    rect = {0, 0, 1, 1};
    if (col < 0 || col >= colCount_ || row < 0 || row > rowCount_ || col < firstCol_ || row < firstRow_)
        return false;
    int left = HasOption(mgNoRowHeaders) ? 0 : fixedColWidth_;
    // Columns scrolled off to the left take no room: with row headers of 40 and shown columns of
    // 50 and 60 before it, the cell starts at 150.
    for (int k = firstCol_; k < col; ++k) left += colWidths_.ValueAt(k);
    rect.Left = left;
    rect.Right = std::min(left + colWidths_.ValueAt(col) + 1, GetVerticalScrollBar()->Left());
    rect.Top = (row - firstRow_ + (HasOption(mgNoColumnHeaders) ? 0 : 1)) * rowHeight_;
    rect.Bottom = std::min(rect.Top + rowHeight_ + 1, GetHorizontalScrollBar()->Top());
    return true;
}

bool TOrtaGrid::GetCell(int x, int y, int& col, int& row)
{
    int edge = HasOption(mgNoRowHeaders) ? 0 : fixedColWidth_;
    int k = firstCol_;
    // Moves the edge right until it passes x: with row headers of 40 and columns of 50, x = 95
    // takes it from 40 over 90 to 140, and k - 1 is the second shown column. A point in the row
    // headers gives firstCol_ - 1. A point past the last column returns false and leaves col and
    // row untouched.
    while (k < colCount_ && edge <= x) {
        edge += colWidths_.ValueAt(k);
        ++k;
    }
    if (edge <= x) return false;
    col = k - 1;
    row = GetRowAt(y);
    return true;
}

int TOrtaGrid::GetRowAt(int y)
{
    // With rows of 20 and firstRow_ 5, y = 45 gives 2 + 5 - 1 = 6, and y = 10 in the header row
    // gives 4, one below firstRow_. The result is not checked against rowCount_, so callers must
    // expect a row past the end.
    return y / std::max(1, rowHeight_) + firstRow_ - (HasOption(mgNoColumnHeaders) ? 0 : 1);
}

// Scrolls towards the current cell before giving its rectangle, so asking for the frame can change
// firstRow_ and firstCol_. Each such move also saves and hides the editor, and SetEditor sets its
// visibility afterwards.
TRect TOrtaGrid::GetEditorFrame()
{
    TRect rect{0, 0, 1, 1};
    try {
        const auto step = [&](auto misplaced, auto move) {
            while (!GetCellRect(rect, col_, row_) || misplaced()) {
                const int firstCol = firstCol_, firstRow = firstRow_;
                move();
                // A move that changes nothing ends the loop, as at the first or last row or while
                // another SetFirstRow holds the guard; without this test it would run forever.
                if (firstCol == firstCol_ && firstRow == firstRow_) break;
            }
        };
        // The order of the steps matters. A current row above the first shown one also fails
        // GetCellRect, so this step runs down to the last row and the next one comes back up until
        // the cell is shown. The columns work the same way.
        step([&] { return rect.Bottom > gridHeight_; }, [&] { SetFirstRow(firstRow_ + 1); });
        step([&] { return rect.Top < 0; }, [&] { SetFirstRow(firstRow_ - 1); });
        step([&] { return rect.Right > gridWidth_; }, [&] { SetFirstCol(firstCol_ + 1); });
        step([&] { return rect.Left < 0; }, [&] { SetFirstCol(firstCol_ - 1); });
        if (rect.Right - rect.Left > 2) rect.Right -= 2;
    } catch (...) {
    }
    return rect;
}

// ---- reloading ----

void TOrtaGrid::ResetGrid()
{
    rowSelection_.Clear();
    // Without widths PaintGrid stops after the background, so the grid stays blank until widths
    // are added again.
    colWidths_.Clear();
    lastVisibleRow_ = 0;
    firstCol_ = 0;
    ResetScrollBars();
    // Uses the same entry count as SetRowCount, now filled with zeros, so no row stays selected.
    if (rowCount_ > 0) rowSelection_.AddValue(0, rowCount_ / 32 + 1);
    GetVerticalScrollBar()->SetMax(rowCount_);
    GetHorizontalScrollBar()->SetMax(std::max(0, colCount_));
    RePaint(false);
}

bool TOrtaGrid::Reload(bool connect)
{
    if (ControlDestroying() || IsDestroying()) return false;
    try {
        // Unconnected during the reset, so a paint in between draws no cell from a half-changed
        // grid.
        SetConnected(false);
        SetColRow(0, 0, false);
        SetEditor(false, false);
        ResetGrid();
        if (connect) SetConnected(true);
        // The first call placed the editor before ResetGrid; this one places it by the reset
        // state, with the connection already up.
        SetEditor(false, false);
        return true;
    } catch (...) {
        try {
            // A failed reload leaves the grid unconnected. This call can throw too, and its own
            // handler lets Reload still answer false.
            SetConnected(false);
        } catch (...) {
        }
        return false;
    }
}
