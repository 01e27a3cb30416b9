// TQuilGrid's content: rows, columns, cells, free cells, header, footer, memo, the selection
// cursor and the search marks.
#include "Quilgrid.h"

#include <algorithm>

using quilbase::clsString;

TQuilGrid::TQuilGrid(TComponent* owner) : TQuilPrinter(owner)
{
    // The special index lets the header's cells find this row through Row(), although it is not in
    // FRows.
    FHeaderRow.RowIndex = kHeaderRowIndex;
}

TQuilGrid::~TQuilGrid()
{
    // Cells reach the grid through their owner while they go: empty everything first.
    FSearchCell = FClickedCell = nullptr;
    FRows.Clear();
    FColumns.Clear();
    FFreeCells.clear();
}

GTableRow* TQuilGrid::Row(int index)
{
    if (index == kHeaderRowIndex) return &FHeaderRow;
    if (index < 0) return nullptr;
    // Missing rows are created on demand: with 2 rows, Row(4) adds rows 2, 3 and 4 and marks the
    // grid dirty. A mere question about a row can thus lengthen the grid; code that must not do so
    // reads FRows.
    for (int i = FRows.Count(); i <= index; ++i) {
        auto* row = new GTableRow(this);
        row->RowIndex = i;
        FRows.Add(row);
        FDirty = 1;
    }
    return FRows.Get(index);
}

GTableColumn* TQuilGrid::Column(int index)
{
    if (index < 0) return nullptr;
    // Columns grow in the same way. A new one has no width set and counts as 0 wide until it gets
    // one.
    for (int i = FColumns.Count(); i <= index; ++i) {
        auto* column = new GTableColumn(this);
        column->ColumnIndex = i;
        FColumns.Add(column);
        FDirty = 1;
    }
    return FColumns.Get(index);
}

void TQuilGrid::SetColumnWidthDmm(int column, int width)
{
    if (GTableColumn* c = Column(column)) c->SetWidthDmm(width);
}

void TQuilGrid::SetColumnsWidthDmm(int count, int width)
{
    for (int i = 0; i < count; ++i) SetColumnWidthDmm(i, width);
}

void TQuilGrid::SetColumnsWidthDmm(int count, const int* widths)
{
    if (widths) {
        for (int i = 0; i < count; ++i) SetColumnWidthDmm(i, widths[i]);
        return;
    }
    // Without a list the header row's width is split evenly over the given count, or over the
    // existing columns when the count is not positive; at least 1 keeps the division valid. A
    // width of 2000 over 3 columns gives 666 each, the rest of 2 staying unused.
    if (count <= 0) count = std::max(1, GetColumns());
    SetColumnsWidthDmm(count, PixelToDmmX(FHeaderRowWidth) / count);
}

int TQuilGrid::GetColumnWidthDmm(int column)
{
    // Asking for the width of a column that does not exist yet creates it.
    const GTableColumn* c = Column(column);
    return c ? c->GetWidthDmm() : 0;
}

int TQuilGrid::GetColumnWidth(int column)
{
    const GTableColumn* c = Column(column);
    return c ? c->GetWidth() : 0;
}

int TQuilGrid::GetGridWidthDmm() const
{
    int sum = 0;
    // Summing reads the list directly, so no columns are created here.
    for (int i = 0; i < FColumns.Count(); ++i)
        if (const GTableColumn* c = FColumns.Get(i)) sum += c->GetWidthDmm();
    return sum;
}

void TQuilGrid::SetColumnStyle(int column, int style)
{
    if (GTableColumn* c = Column(column)) {
        c->SetStyle(style);
        FDirty = 1;
    }
}

void TQuilGrid::SetColumnsStyle(int count, int style)
{
    for (int i = 0; i < count; ++i) SetColumnStyle(i, style);
}

bool TQuilGrid::MoveColumn(int from, int to)
{
    const int count = FColumns.Count();
    if (from >= 0 && to >= 0 && from < count && to < count && from != to) FColumns.Move(from, to);
    for (int i = 0; i < FColumns.Count(); ++i)
        if (GTableColumn* c = FColumns.Get(i)) c->ColumnIndex = i;
    // The cells of each row have to follow their column, since a cell finds its width and style by
    // column index. Both sides renumber after the move.
    for (int i = 0; i < FRows.Count(); ++i)
        if (GTableRow* row = FRows.Get(i)) row->MoveCell(from, to);
    FDirty = 1;
    return true;
}

void TQuilGrid::DestroyRows()
{
    // Both pointers refer to cells that are deleted below, so they are cleared first. Header,
    // footer and memo keep their content.
    FSearchCell = FClickedCell = nullptr;
    FRows.Clear();
    FColumns.Clear();
    FFreeCells.clear();
    FRotatedPages.Clear();
    FDirty = 1;
}

void TQuilGrid::RemoveLastRow()
{
    if (FRows.Count() == 0) return;
    // The popped row is owned here and deleted at the end of the method, after the pointers to its
    // cells have been cleared.
    std::unique_ptr<GTableRow> row(FRows.Pop());
    for (int i = 0; row && i < row->Cells.Count(); ++i) {
        const GTableCell* cell = row->Cells.Get(i);
        if (cell == FSearchCell) FSearchCell = nullptr;
        if (cell == FClickedCell) FClickedCell = nullptr;
    }
    // With no row left this becomes -1, from which SelectNextRow steps to row 0.
    SelRowIndex = FRows.Count() - 1;
}

// ---- cells ----

GTableCell* TQuilGrid::SetCellText(int row, int column, const clsString& text)
{
    // Row and cell are created when missing, so the result is null only for an index that is not
    // valid. kHeaderRowIndex reaches the header row.
    GTableRow* r = Row(row);
    GTableCell* cell = r ? r->GetCell(column) : nullptr;
    if (cell) cell->SetText(text);
    return cell;
}

GTableCell* TQuilGrid::SetCell(int row, int column, const clsString& text, int style)
{
    GTableCell* cell = SetCellText(row, column, text);
    // A negative style removes the cell's own, and it falls back to that of its row or column.
    if (cell) cell->SetStyle(style);
    return cell;
}

int TQuilGrid::SetRowText(int row, const clsString& text, char separator)
{
    if (row < 0) return 0;
    // The row is created even for an empty text, for which the loop below does not run.
    Row(row);
    int pos = 0, i = 0;
    while (pos >= 0 && pos < text.Length()) SetCellText(row, i++, clsString::NextToken(text, separator, pos));
    // -1 reports that the row was written, 0 that the row index was negative.
    return -1;
}

int TQuilGrid::AddRow(const clsString& text, char separator)
{
    // The empty first row that selecting the first cell makes (a report's attaching does) is
    // where the content begins, not a row before it: the first row added is the title row.
    const GTableRow* first = FRows.Count() == 1 ? FRows.Get(0) : nullptr;
    return SetRowText(first && first->HoldsNothing() ? 0 : FRows.Count(), text, separator);
}

GTableCell* TQuilGrid::AddCell(const clsString& text, int style, int width)
{
    GTableCell* cell = SetCell(SelRowIndex, SelColIndex, text, style);
    // The width applies to the whole column and so to the cells of all other rows in it; a
    // negative one leaves the column as it is.
    if (width >= 0) SetColumnWidthDmm(SelColIndex, width);
    ++SelColIndex;
    return cell;
}

GTableCell* TQuilGrid::AddCells(int count, int style, const clsString& text, int width)
{
    // A count of -1 fills the row from the cursor to the last column. If that leaves nothing to
    // add, the result is null.
    if (count == -1) count = GetColumns() - SelColIndex;
    GTableCell* cell = nullptr;
    for (int i = 0; i < count; ++i) cell = AddCell(text, style, width);
    return cell;
}

GTableCell* TQuilGrid::AddFreeCell(const clsString& text, int page, int pageValue, const TRect& rect, int style,
                                   int value, int recordId, const clsString& pictureName)
{
    if (page < 0) return nullptr;
    // Free cells are kept in one list per page, and the pages before this one may stay empty.
    if (FFreeCells.size() <= static_cast<size_t>(page)) FFreeCells.resize(page + 1);
    auto cell = std::make_unique<GTableCell>(this);
    // The rectangle is in tenths of a millimetre, as the cell stores it unconverted; Draw turns it
    // into pixels.
    cell->X = rect.Left;
    cell->Y = rect.Top;
    cell->SetWidthDmm(rect.Right - rect.Left);
    cell->SetHeightDmm(rect.Bottom - rect.Top, false);
    cell->Page = page;
    cell->Text = text;
    cell->StyleIndex = style;
    if (!pictureName.IsEmpty()) cell->Picture = GetBackground(pictureName);
    cell->RecordId = recordId;
    cell->PageValue = pageValue;
    cell->Value = value;
    GTableCell* result = cell.get();
    FFreeCells[page].push_back(std::move(cell));
    // A free cell can lie beyond the last page that the rows need, so the page count is raised to
    // include it.
    if (FVerticalPages < page + 1) FVerticalPages = page + 1;
    FDirty = 1;
    return result;
}

int TQuilGrid::GetFreeCellPage() const
{
    if (FPage < 0 || static_cast<size_t>(FPage) >= FFreeCells.size()) return 0;
    for (const auto& cell : FFreeCells[FPage])
        if (cell->PageValue > 0) return cell->PageValue;
    return 0;
}

// ---- selection cursor ----

GTableCell* TQuilGrid::SelectFirstCell()
{
    SelRowIndex = SelColIndex = 0;
    // This creates the first row and cell in an empty grid, so a later AddRow has to recognise
    // that row as unused.
    GTableRow* row = Row(0);
    return row ? row->GetCell(0) : nullptr;
}

GTableRow* TQuilGrid::SelectNextRow(bool firstColumn, bool pageBreak)
{
    ++SelRowIndex;
    if (firstColumn) SelColIndex = 0;
    GTableRow* row = Row(SelRowIndex);
    // The break is written on every call, so stepping onto an existing row without asking for one
    // removes the break it had.
    if (row) row->PageBreak = pageBreak;
    return row;
}

GTableCell* TQuilGrid::SelectCell(int column)
{
    SelColIndex = column;
    GTableRow* row = Row(SelRowIndex);
    return row ? row->GetCell(column) : nullptr;
}

GTableCell* TQuilGrid::SelectNextCell() { return SelectCell(SelColIndex + 1); }

void TQuilGrid::SetTitleRows(int value)
{
    // An unchanged value returns early and leaves the dirty mark alone.
    if (value == TitleRows) return;
    TitleRows = value;
    FDirty = 1;
}

void TQuilGrid::SetTitleColumns(int value)
{
    if (value == TitleColumns) return;
    TitleColumns = value;
    FDirty = 1;
}

// ---- header, footer, memo ----

void TQuilGrid::SetHeader(const clsString& text, int style, const clsString& columnSpec, int pictureCell,
                          const clsString& pictureName, int picturePos, int pictureWidth, int pictureMargin)
{
    // Style and picture come before the text because SetText hands both on to the header's cells
    // while it splits the text.
    if (style >= 0) FHeaderRow.SetStyle(style);
    FHeaderRow.SetPicture(pictureName.IsEmpty() ? nullptr : GetBackground(pictureName), pictureCell, picturePos,
                          pictureMargin, pictureWidth);
    FHeaderRow.SetText(text.ReplaceChar('|', '\t'));
    // The column specification is only kept here; applying it needs the header's width.
    FHeaderColumnSpec = columnSpec;
    // This has to follow SetText, as it gives styles only to cells that already exist.
    if (const TQuilStyle* s = FHeaderRow.GetStyleP()) FHeaderRow.SetCellStyles(s->Name);
    FDirty = 1;
}

void TQuilGrid::SetFooter(const clsString& text, int style, const clsString& pictureName, int picturePos,
                          int pictureWidth, int pictureMargin)
{
    FFooter.SetText(text);
    // A negative style keeps the footer's present one.
    if (style >= 0) FFooter.SetStyle(style);
    FFooter.SetPicture(pictureName.IsEmpty() ? nullptr : GetBackground(pictureName), 0, picturePos, pictureMargin,
                       pictureWidth);
}

void TQuilGrid::SetMemo(const clsString& text, int style)
{
    FMemo.SetText(text);
    if (style >= 0) FMemo.SetStyle(style);
}

// ---- search marks ----

int TQuilGrid::CheckCells(const clsString& text)
{
    FSearchCell = nullptr;
    // Both sides are compared in lower case, so the search ignores case.
    const clsString wanted = text.ToLower();
    int matches = 0;
    const int columns = GetColumns();
    for (int r = 0; r < FRows.Count(); ++r) {
        GTableRow* row = FRows.Get(r);
        for (int c = 0; row && c < columns; ++c) {
            // GetCell fills short rows up to the column count, which is why the cell needs no null
            // check.
            GTableCell* cell = row->GetCell(c);
            cell->SearchMatch = cell->Text.ToLower().Contains(wanted);
            if (cell->SearchMatch) ++matches;
        }
    }
    // The first match becomes the current one and its page is shown; the count is returned even if
    // no match was found.
    SelectCheckedFirst();
    return matches;
}

int TQuilGrid::UnCheckCells()
{
    FSearchCell = nullptr;
    int visited = 0;
    for (int r = 0; r < FRows.Count(); ++r) {
        GTableRow* row = FRows.Get(r);
        for (int c = 0; row && c < row->Cells.Count(); ++c) {
            if (GTableCell* cell = row->Cells.Get(c)) cell->SearchMatch = false;
            // The result counts the cells passed, not the marks removed.
            ++visited;
        }
    }
    return visited;
}

GTableCell* TQuilGrid::SelectCheckedFirst()
{
    FSearchCell = nullptr;
    return SelectChecked(1);
}

GTableCell* TQuilGrid::SelectCheckedLast()
{
    FSearchCell = nullptr;
    return SelectChecked(-1);
}

GTableCell* TQuilGrid::SelectChecked(int direction)
{
    const int rows = FRows.Count();
    if (rows == 0) return FSearchCell = nullptr;
    int r = 0, c = 0;
    const auto lastColumn = [this](int row) {
        const GTableRow* rr = FRows.Get(row);
        return rr ? rr->Cells.Count() - 1 : -1;
    };
    // The search goes on from the cell beside the current match. Without one it starts at the
    // first cell going forward, or at the last cell of the last row going back.
    if (FSearchCell && FSearchCell->RowIndex >= 0 && FSearchCell->ColumnIndex >= 0) {
        r = FSearchCell->RowIndex;
        c = FSearchCell->ColumnIndex + direction;
    } else if (direction < 0) {
        r = rows - 1;
        c = lastColumn(r);
    }
    // A search that finds nothing leaves no current cell, so the next call starts again from its
    // end of the grid instead of wrapping round at once.
    FSearchCell = nullptr;
    while (r >= 0 && r < rows) {
        const int last = lastColumn(r);
        for (; c >= 0 && c <= last; c += direction) {
            GTableCell* cell = FRows.Get(r)->Cells.Get(c);
            if (cell && cell->SearchMatch) {
                FSearchCell = cell;
                ShowCellPage(cell);
                return cell;
            }
        }
        r += direction;
        // The next row is entered at its near end. Going forward from column 2 of a row with 3
        // cells, c is 3, the inner loop ends at once and the search continues at column 0 of the
        // next row.
        c = direction > 0 ? 0 : lastColumn(r);
    }
    return nullptr;
}

void TQuilGrid::ShowCellPage(const GTableCell* cell)
{
    const GTableRow* row = FRows.Get(cell->RowIndex);
    const GTableColumn* column = FColumns.Get(cell->ColumnIndex);
    // Pages are numbered across first, then down: with 3 pages side by side, horizontal page 1 and
    // vertical page 2 give 1 + 2 * 3 = 7. A count below 1 is taken as 1.
    const int page = (column ? column->HPage : 0) + (row ? row->VPage : 0) * std::max(1, FHorizontalPages);
    SetPage(page);
}
