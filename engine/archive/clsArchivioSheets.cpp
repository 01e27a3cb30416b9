// Computed sheets: cells in ZSYST_CELLS, sheets with their column widths and row heights in
// ZSYST_SHEETS, styles in ZSYST_STYLES. A cell is the variable "$" + Code + "." + its reference
// ($S1.B3) of the current user's parser; formulas refer to cells by those names. Everything is
// read and written through cursors, so sheets are saved and loaded with the archive's tables.
#include "clsArchivio.h"

#include "clsComputeCell.h"
#include "clsFieldCollection.h"
#include "clsParserCursor.h"
#include "clsRowSet.h"
#include "clsUser.h"
#include "clsWorkBudget.h"
#include "clsXML.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;

namespace {

const char* const kSheets = "ZSYST_SHEETS";
const char* const kCells = "ZSYST_CELLS";

clsString Number(int value)
{
    clsString text;
    text.SetInt(value);
    return text;
}

// Both fields are arrays indexed by the row or column number: element 3 of RowHeights belongs to
// row 3, and element 0 is unused. A negative size is a hidden row or column, and 0 stands for no
// size of its own, which GetSheetColRowDims replaces with the caller's default.
const char* DimsField(bool columns) { return columns ? "ColumnWidths" : "RowHeights"; }

// The select of one sheet row; its cursor has no current row when there is no such sheet.
clsString SheetSelect(int idSheet) { return clsString("select * from ") + kSheets + " where idSheet=" + Number(idSheet); }

// Moves a cell reference (no sheet prefix) by the shifts when it lies at or after the first row
// and column; absolute parts keep their place.
clsString ShiftReference(const clsString& reference, int firstRow, int rowShift, int firstColumn, int columnShift)
{
    int row = 0, column = 0;
    // Bit 1 of the flags holds the row in place and bit 2 the column. With a row shift of 1 from
    // row 2 and column 1, B3 becomes B4, while the same cell with an absolute row stays in row 3.
    const int flags = reference.ParseCellName(row, column);
    // Both conditions must hold for a move, just as ShiftSheetElements selects its cells by Row
    // and Column together. A cell below firstRow but left of firstColumn does not move, so a
    // reference to it must not change either.
    if (row < firstRow || column < firstColumn) return reference;
    if (!(flags & 1)) row += rowShift;
    if (!(flags & 2)) column += columnShift;
    // A removal never turns a reference into text that is no cell ("A-1" reads as A minus 1).
    if (row < 1 || column < 1) return reference;
    // The flags go back in, so the new text keeps the absolute marks of the old one.
    return clsString::CellName(row, column, flags);
}

} // namespace

// ---- recomputation ----

int clsArchivio::ComputeSheets()
{
    // The result is 0 only without a current user. It is 1 in the other cases, even when the cells
    // cannot be opened, so it does not tell whether anything was computed.
    clsUser* user = currentUser_;
    if (!user) return 0;
    // The variables start empty, so a formula cannot pick up the value of a cell that was removed
    // or moved since the last run.
    user->ClearVariables();

    // The prefixes are read once into a map, which spares a query per cell. A sheet with id 7 and
    // Code S1 gives 7 -> "$S1.", and its cell in row 3, column 2 is then named $S1.B3. A cell
    // whose idSheet has no sheet row is named by its bare reference.
    std::map<int, clsString> prefixes;
    {
        const clsParserCursor sheets(this, clsString("select * from ") + kSheets, omQuery);
        if (sheets.Open())
            for (int r = SqlFirst(sheets.Handle()); r >= 0; r = SqlNext(sheets.Handle()))
                prefixes[SqlGetIntFieldByName(sheets.Handle(), "idSheet", 0)] =
                    "$" + SqlGetTextFieldByName(sheets.Handle(), "Code", 0) + ".";
    }

    // This order is also the order in which the formulas are solved in a pass. A formula that
    // refers to an earlier cell sees its new value in the same pass; one that refers to a later
    // formula cell has to wait for the next pass.
    const clsParserCursor cells(this, clsString("select * from ") + kCells + " order by idSheet,Row,Column", omQuery);
    if (!cells.Open()) return 1;
    const int h = cells.Handle();
    clsRowSet* cursor = GetRowSet(h);
    quilbase::clsPCollection<clsComputeCell> computed;
    for (int r = SqlFirst(h); r >= 0; r = SqlNext(h)) {
        const int row = SqlGetIntFieldByName(h, "Row", 0);
        const int column = SqlGetIntFieldByName(h, "Column", 0);
        // Rows and columns count from 1, so a cell without a proper position has no name to be
        // referred to by.
        if (row <= 0 || column <= 0) continue;
        const auto prefix = prefixes.find(SqlGetIntFieldByName(h, "idSheet", 0));
        const clsString name =
            (prefix == prefixes.end() ? clsString() : prefix->second) + clsString::CellName(row, column);
        const clsString formula = SqlGetTextFieldByName(h, "Formula", 0);
        const clsString value = SqlGetTextFieldByName(h, "Value", 0);
        // Plain values become variables at once, so all of them are known before the first formula
        // is solved. Formula cells are only collected here, with the row they were read at and
        // their stored value, against which the first pass compares its result.
        if (!formula.IsEmpty())
            computed.Add(new clsComputeCell(SqlGetIntFieldByName(h, "idCell", 0), r, name, formula, value));
        else
            user->AddVariable2(name, clsOperando(value));
        // An error left by an earlier run is cleared here for all cells read, because the
        // write-back at the end touches only cells whose value changed. Testing first avoids a
        // write for each cell without an error.
        if (!SqlGetTextFieldByName(h, "Error", 0).IsEmpty()) cursor->SetTextFieldByName("Error", clsString(), r, 0);
    }

    // A chain of n cells each referring to the next settles within n passes and one more shows
    // it settled; a sheet still changing after that never will. A spent work budget ends the
    // passes at the cell it meets: the cells keep what the passes so far gave them, as fewer
    // passes would leave them, and none is called circular.
    const int maxPasses = computed.Count() + 1;
    // Example: A1 holds =$S1.A2+1 and A2 holds =2*3, so maxPasses is 3. Pass 1 solves A1 before A2
    // has a variable, then sets A2 to 6. Pass 2 makes A1 7. Pass 3 changes nothing, so changing
    // stays false and the loop ends.
    bool changing = true;
    bool stopped = false;
    for (int pass = 0; changing && !stopped && pass < maxPasses; ++pass) {
        changing = false;
        for (int i = 0; i < computed.Count(); ++i) {
            clsComputeCell* cell = computed.Get(i);
            const clsString value = user->SolveText(cell->Formula, false, true);
            // The budget is checked before the result is used: a value solved while the budget ran
            // out is dropped, and the cell keeps the one from the pass before.
            stopped = quilbase::clsWorkBudget::Spent();
            if (stopped) break;
            // The flag is set anew in each pass, so after the last one it tells which cells were
            // still moving. Results that differ only in letter case count as equal, and the cell
            // then keeps its earlier text.
            cell->ChangedInPass = value.CompareNoCase(cell->Value) != 0;
            if (cell->ChangedInPass) {
                cell->Value = value;
                cell->Changed = true;
                changing = true;
            }
            // The variable is set even when the value did not change: in the first pass it does
            // not exist yet, and the formulas solved after this one need it.
            user->AddVariable2(cell->Name, clsOperando(cell->Value));
        }
    }

    for (int i = 0; i < computed.Count(); ++i) {
        clsComputeCell* cell = computed.Get(i);
        // Reaching the last pass with changes still going on means the values do not settle. With
        // a single formula cell two passes run, and if the second still changes it, it gets the
        // error. After a spent budget the flags come from an unfinished pass, so they prove
        // nothing and are not used.
        if (changing && !stopped && cell->ChangedInPass) cell->Error = kCircularReference;
        if (!cell->Changed) continue;
        // Found again by its id only when a formula moved the cursor's rows: a search for each of
        // thousands of cells would take longer than the passes.
        int r = cell->Row;
        if (!cursor->GetRow(r) || cursor->GetIntFieldByName("idCell", r, 0) != cell->IdCell)
            r = cursor->FindRowByIntName("idCell", cell->IdCell, false, false);
        // The row is gone from the cursor, so there is nowhere to write the result and it is
        // dropped.
        if (r < 0) continue;
        cursor->SetTextFieldByName("Value", cell->Value, r, 0);
        cursor->SetTextFieldByName("Error", cell->Error, r, 0);
    }
    return 1;
}

// ---- references, insertion and removal ----

clsString clsArchivio::UpdateSheetFormula(const clsString& formula, const clsString& prefix, int firstRow,
                                          int rowShift, int firstColumn, int columnShift)
{
    // An empty prefix would match the start of every token, so plain names and numbers would be
    // taken for references to this sheet.
    if (prefix.IsEmpty()) return formula;
    clsCStrings tokens;
    // The separators are returned as tokens too, so joining the tokens gives the formula back, and
    // their lengths add up to the part that was read. The colon is no separator: a range such as
    // $S1.B3:B5 has to arrive as one token for the code below to split it.
    formula.Tokenize("+-*/~,()<>=#&[] \t\n\r", tokens, true, '\'', '"');
    clsString out;
    int consumed = 0;
    for (int i = 0; i < tokens.Count(); ++i) {
        clsString token = tokens.ValueAt(i);
        consumed += token.Length();
        const char first = token[0];
        // Quoted text is left alone even if it looks like a reference, and the prefix by itself,
        // with nothing after it, is no reference. Letter case does not matter in the comparison.
        // References to other sheets, or without a prefix, pass through unchanged.
        if (token.Length() > prefix.Length() && first != '\'' && first != '"' &&
            token.Left(prefix.Length()).CompareNoCase(prefix) == 0) {
            const clsString rest = token.Mid(prefix.Length());
            const int colon = rest.IndexOf(':', 0);
            // Only the first corner of a range carries the prefix, and each corner is moved by
            // itself, so a range can grow. With two rows inserted at row 4 and firstColumn 1,
            // $S1.B3:B5 becomes $S1.B3:B7: B3 lies before the insertion and B5 after it.
            token = prefix + ShiftReference(colon < 0 ? rest : rest.Left(colon), firstRow, rowShift, firstColumn,
                                            columnShift);
            if (colon >= 0)
                token += ":" + ShiftReference(rest.Mid(colon + 1), firstRow, rowShift, firstColumn, columnShift);
        }
        out += token;
    }
    // A quote left open ends the tokens early: what follows it stays as written.
    if (consumed < formula.Length()) out += formula.Mid(consumed);
    return out;
}

int clsArchivio::InsertSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount,
                                     int rowHeight, int columnWidth)
{
    // A negative count would turn the insertion into a removal (and the removal into an insertion).
    if ((rowCount <= 0 && columnCount <= 0) || rowCount < 0 || columnCount < 0) return 0;
    // A size must be one that can be negated, since hiding a row or column changes its sign.
    if (!SheetSizeFits(rowHeight) || !SheetSizeFits(columnWidth)) return 0;
    return ShiftSheetElements(idSheet, firstRow, rowCount, firstColumn, columnCount, rowHeight, columnWidth);
}

// Removal is an insertion with negative shifts. The two sizes passed on have no effect, because
// ShiftSheetElements uses them only where a shift is positive. One of the counts may be 0, which
// leaves that dimension as it is.
int clsArchivio::RemoveSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount)
{
    if ((rowCount <= 0 && columnCount <= 0) || rowCount < 0 || columnCount < 0) return 0;
    return ShiftSheetElements(idSheet, firstRow, -rowCount, firstColumn, -columnCount, 50, 50);
}

// The extent of a sheet is the larger of what its size lists cover and where its outermost cells
// lie, since either may reach further than the other. The result is false, with both numbers 0,
// when there is no such sheet.
bool clsArchivio::GetSheetExtent(int idSheet, int& rows, int& columns)
{
    rows = columns = 0;
    if (idSheet < 0) return false;
    {
        const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
        if (!sheet.Open() || SqlGetCurrentRow(sheet.Handle()) < 0) return false;
        const clsRowSet* cursor = GetRowSet(sheet.Handle());
        const int row = SqlGetCurrentRow(sheet.Handle());
        // Element 0 is not used: n elements reach row (or column) n - 1.
        rows = std::max(0, cursor->GetFieldArrayCount(cursor->GetFieldIndex(DimsField(false)), row) - 1);
        // A list of 11 elements stands for 10 columns. An empty list would give -1, hence the
        // lower bound of 0.
        columns = std::max(0, cursor->GetFieldArrayCount(cursor->GetFieldIndex(DimsField(true)), row) - 1);
    }
    const clsParserCursor cells(this, clsString("select * from ") + kCells + " where idSheet=" + Number(idSheet),
                                omQuery);
    clsRowSet* cursor = cells.Open() ? GetRowSet(cells.Handle()) : nullptr;
    for (int r = 0; cursor && r < cursor->GetRowCount(); ++r) {
        if (!cursor->GetRow(r)) continue;
        rows = std::max(rows, cursor->GetIntFieldByName("Row", r, 0));
        columns = std::max(columns, cursor->GetIntFieldByName("Column", r, 0));
    }
    return true;
}

// Works out the size of the sheet after a shift without changing anything, so ShiftSheetElements
// can refuse before its first write. The arithmetic is in 64 bits, as the sums and the product of
// two int values may not fit in an int.
bool clsArchivio::SheetShiftFits(int idSheet, int firstRow, int rowShift, int firstColumn, int columnShift)
{
    int rows = 0, columns = 0;
    if (!GetSheetExtent(idSheet, rows, columns)) return false;
    // What one dimension spans after the shift; -1 when the shift is out of reach.
    const auto after = [](int64_t extent, int64_t first, int64_t shift) -> int64_t {
        // An insertion may start at most one past the last element: with 10 rows, row 11 is
        // accepted and row 12 is not.
        if (first < 0 || first > extent + 1 || shift < -kMaxSheetCells || shift > kMaxSheetCells) return -1;
        if (shift >= 0) return extent + shift;
        // Only elements that exist are taken off. With 10 rows, removing 5 from row 9 on finds
        // just rows 9 and 10: 10 - 9 + 1 = 2, so 8 remain.
        return extent - std::clamp<int64_t>(extent - first + 1, 0, -shift);
    };
    const int64_t newRows = after(rows, firstRow, rowShift);
    const int64_t newColumns = after(columns, firstColumn, columnShift);
    // An empty dimension counts as 1. Otherwise a product with 0 would let the other dimension
    // grow without limit.
    return newRows >= 0 && newColumns >= 0 && std::max<int64_t>(newRows, 1) * std::max<int64_t>(newColumns, 1) <= kMaxSheetCells;
}

bool clsArchivio::SheetFillFits(int idSheet, int rows, int columns)
{
    int usedRows = 0, usedColumns = 0;
    if (!GetSheetExtent(idSheet, usedRows, usedColumns)) return false;
    // A fill covers the larger of the asked and the used size in each dimension, as FillSheet
    // widens its loops to the existing cells. Asking for 5 rows and 20 columns on a sheet that
    // uses 100 rows and 3 columns counts as 100 * 20 = 2000 cells.
    return std::max<int64_t>({rows, usedRows, 1}) * std::max<int64_t>({columns, usedColumns, 1}) <= kMaxSheetCells;
}

bool clsArchivio::SheetMergeFits(int firstRow, int firstColumn, int lineCount)
{
    // The last row written is firstRow - 1 + lineCount: 3 lines from row 5 end at row 7. Widening
    // firstRow first keeps the sum from overflowing. Each dimension is checked by itself here, not
    // their product.
    return int64_t{firstRow} - 1 + lineCount <= kMaxSheetCells && firstColumn <= kMaxSheetCells;
}

// Insertion (positive shifts) and removal (negative shifts) share this path. The cells move first,
// then the size lists follow, then an insertion fills its gap with new cells, and last the
// formulas are rewritten with the same shifts. The fill must come after the move, or it would find
// the old cells still in the gap and create nothing there.
int clsArchivio::ShiftSheetElements(int idSheet, int firstRow, int rowShift, int firstColumn, int columnShift,
                                    int rowHeight, int columnWidth)
{
    if (!currentUser_ || (rowShift == 0 && columnShift == 0) || idSheet < 0) return 0;
    // A peer or a damaged position must not make the size lists below grow without end.
    if (!SheetShiftFits(idSheet, firstRow, rowShift, firstColumn, columnShift)) return 0;
    // Placed after the checks, so a refused shift does not mark the archive as modified.
    SetModified();
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    // Without a code no formula can name this sheet's cells by a prefix, and the formula step at
    // the end is skipped.
    const clsString code = sheet.Open() && SqlGetCurrentRow(sheet.Handle()) >= 0
                               ? SqlGetTextFieldByName(sheet.Handle(), "Code", 0)
                               : clsString();
    {
        // Only cells at or after both the first row and the first column are selected; the rest of
        // the sheet keeps its place. The block closes this cursor before the later steps read the
        // cells again.
        const clsParserCursor cells(this,
                                    clsString("select * from ") + kCells + " where idSheet=" + Number(idSheet) +
                                        " and Row>=" + Number(firstRow) + " and Column>=" + Number(firstColumn) +
                                        " order by Row,Column",
                                    omQuery);
        clsRowSet* cursor = cells.Open() ? GetRowSet(cells.Handle()) : nullptr;
        for (int r = 0; cursor && r < cursor->GetRowCount(); ++r) {
            const int row = cursor->GetIntFieldByName("Row", r, 0);
            const int column = cursor->GetIntFieldByName("Column", r, 0);
            if (row <= 0 || column <= 0 || !cursor->GetRow(r)) continue;
            // Cells of removed rows or columns go first, so none lands on the cells before them.
            const bool removedRow = rowShift < 0 && row < firstRow - rowShift;
            // The shift is negative, so subtracting it gives the first position that survives.
            // Removing 2 columns from column 3 gives 3 - (-2) = 5: columns 3 and 4 are deleted and
            // column 5 moves to 3.
            const bool removedColumn = columnShift < 0 && column < firstColumn - columnShift;
            if (removedRow || removedColumn) {
                cursor->DeleteRow(r);
                continue;
            }
            if (rowShift != 0) cursor->SetIntFieldByName("Row", row + rowShift, r, 0);
            if (columnShift != 0) cursor->SetIntFieldByName("Column", column + columnShift, r, 0);
        }
    }

    clsRowSet* sheets = FindRowSet(kSheets);
    clsCInts heights, widths;
    GetSheetColRowDims(idSheet, heights, false, 0);
    GetSheetColRowDims(idSheet, widths, true, 0);
    const auto resize = [&](clsCInts& list, bool columns, int first, int shift, int size) {
        // The list can be shorter than the sheet, because cells may lie beyond it. It is padded
        // with 0 up to the insertion point, so that the new sizes land at the index of their own
        // row or column.
        if (shift > 0) {
            while (list.Count() < first) list.AddValue(0);
            list.InsertValue(first, shift, size);
            // Hidden sizes must not be kept here. After the insertion an index belongs to another
            // row or column, and keeping the negative value stored there would hide the wrong one.
            SetSheetColRowDims(idSheet, list, columns, false);
        } else if (shift < 0 && first >= 0 && sheets) {
            // Shortening an array is no field write: it goes to the table's own row.
            const clsRow* row = sheets->GetRow(sheets->FindRowByIntName("idSheet", idSheet, false, false));
            auto* array =
                row ? dynamic_cast<clsFieldCollection<int>*>(row->GetField(sheets->GetFieldIndex(DimsField(columns))))
                    : nullptr;
            // SetSheetColRowDims writes the elements of its list and leaves those after them, so
            // it can lengthen an array but not shorten it. That is why a removal works on the
            // array itself.
            if (array) array->RemoveElements(first, -shift);
        }
    };
    resize(heights, false, firstRow, rowShift, rowHeight);
    resize(widths, true, firstColumn, columnShift, columnWidth);
    // The lists are read again because the insertion made them longer. Their last index is the
    // number of rows or columns, so 12 elements give 11. A removal closes its gap by moving cells,
    // so it needs no fill.
    if (rowShift > 0 || columnShift > 0) {
        GetSheetColRowDims(idSheet, heights, false, 0);
        GetSheetColRowDims(idSheet, widths, true, 0);
        FillSheet(idSheet, heights.Count() - 1, widths.Count() - 1);
    }

    if (!code.IsEmpty()) {
        const clsString prefix = "$" + code + ".";
        // The query has no condition on idSheet: a formula on another sheet can refer to this one
        // by the prefix and must follow the shift as well.
        const clsParserCursor formulas(
            this, clsString("select * from ") + kCells + " where Formula#" + prefix.Quote('\''), omQuery);
        clsRowSet* cursor = formulas.Open() ? GetRowSet(formulas.Handle()) : nullptr;
        for (int r = 0; cursor && r < cursor->GetRowCount(); ++r) {
            const clsString formula = cursor->GetTextFieldByName("Formula", r, 0);
            const clsString updated = UpdateSheetFormula(formula, prefix, firstRow, rowShift, firstColumn, columnShift);
            if (updated.CompareNoCase(formula) != 0) cursor->SetTextFieldByName("Formula", updated, r, 0);
        }
    }
    return 1;
}

// ---- sizes ----

bool clsArchivio::HideShowSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount)
{
    if (!currentUser_ || (rowCount <= 0 && columnCount <= 0)) return false;
    // The whole range is checked before the first sign is changed, so a refused call leaves no
    // range half hidden.
    if (!SheetHideShowFits(idSheet, firstRow, rowCount, firstColumn, columnCount)) return false;
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    if (!sheet.Open() || SqlGetCurrentRow(sheet.Handle()) < 0) return true;
    clsRowSet* cursor = GetRowSet(sheet.Handle());
    const int row = SqlGetCurrentRow(sheet.Handle());
    // Hiding and showing are the same operation: a width of 80 becomes -80, and a second call
    // makes it 80 again. A stored 0 stays 0. The range is cut to the elements that exist, so the
    // array does not grow, and the end is computed in 64 bits so that a large count cannot
    // overflow.
    const auto negate = [&](bool columns, int first, int count) {
        const int column = cursor->GetFieldIndex(DimsField(columns));
        const int stored = cursor->GetFieldArrayCount(column, row);
        for (int i = std::max(first, 0); i < int64_t{first} + count && i < stored; ++i)
            cursor->SetIntFieldByColumn(column, -cursor->GetIntFieldByColumn(column, row, i), row, i);
    };
    negate(true, firstColumn, columnCount);
    negate(false, firstRow, rowCount);
    return true;
}

// Walks the same ranges as HideShowSheetElements and tells whether each size in them can be
// negated. A missing sheet gives empty lists, which fit.
bool clsArchivio::SheetHideShowFits(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount)
{
    clsCInts sizes;
    const auto fits = [&](bool columns, int first, int count) {
        GetSheetColRowDims(idSheet, sizes, columns, 0);
        for (int i = std::max(first, 0); i < int64_t{first} + count && i < sizes.Count(); ++i)
            if (!SheetSizeFits(sizes.ValueAt(i))) return false;
        return true;
    };
    return fits(true, firstColumn, columnCount) && fits(false, firstRow, rowCount);
}

// INT32_MIN has no positive counterpart in an int: its negation, 2147483648, is one more than the
// largest value, and the overflow would be undefined.
bool clsArchivio::SheetSizeFits(int size) { return size != INT32_MIN; }

bool clsArchivio::SheetSizesFit(const clsCInts& sizes)
{
    for (int i = 0; i < sizes.Count(); ++i)
        if (!SheetSizeFits(sizes.ValueAt(i))) return false;
    return true;
}

int clsArchivio::GetSheetColRowDims(int idSheet, clsCInts& list, bool columns, int defaultValue)
{
    // The list is emptied before the first return, so a caller that reuses it does not see the
    // sizes of another sheet or dimension. The other argument values and the early returns then
    // give an empty list and 0.
    list.Clear(true, false);
    if (idSheet < 0) return 0;
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    if (!sheet.Open() || SqlGetCurrentRow(sheet.Handle()) < 0) return 0;
    clsRowSet* cursor = GetRowSet(sheet.Handle());
    const int row = SqlGetCurrentRow(sheet.Handle());
    const int column = cursor->GetFieldIndex(DimsField(columns));
    const int count = cursor->GetFieldArrayCount(column, row);
    for (int i = 0; i < count; ++i) {
        const int value = cursor->GetIntFieldByColumn(column, row, i);
        // The list keeps the indices of the field, element 0 included, so SetSheetColRowDims can
        // write it back unchanged. Hidden sizes stay negative.
        list.AddValue(value == 0 ? defaultValue : value);
    }
    return list.Count();
}

void clsArchivio::SetSheetColRowDims(int idSheet, const clsCInts& list, bool columns, bool keepHidden)
{
    // One unfit size rejects the whole list, so the stored sizes are never replaced in part.
    if (idSheet < 0 || !SheetSizesFit(list)) return;
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    if (!sheet.Open() || SqlGetCurrentRow(sheet.Handle()) < 0) return;
    clsRowSet* cursor = GetRowSet(sheet.Handle());
    const int row = SqlGetCurrentRow(sheet.Handle());
    const int column = cursor->GetFieldIndex(DimsField(columns));
    for (int i = 0; i < list.Count(); ++i) {
        const int stored = cursor->GetIntFieldByColumn(column, row, i);
        // With keepHidden a hidden element keeps its negative size, whatever the list holds for
        // it. Without it the list wins, and a positive size shows the element again.
        if (keepHidden && stored < 0) continue;
        if (list.ValueAt(i) != stored) cursor->SetIntFieldByColumn(column, list.ValueAt(i), row, i);
    }
}

void clsArchivio::DefaultSheetColRowDim(int idSheet, bool columns, int value)
{
    if (idSheet < 0 || !SheetSizeFits(value)) return;
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    if (!sheet.Open() || SqlGetCurrentRow(sheet.Handle()) < 0) return;
    clsRowSet* cursor = GetRowSet(sheet.Handle());
    const int row = SqlGetCurrentRow(sheet.Handle());
    const int column = cursor->GetFieldIndex(DimsField(columns));
    const int count = cursor->GetFieldArrayCount(column, row);
    // Hidden elements get the value too, so a positive one shows them. The number of elements
    // stays the same.
    for (int i = 0; i < count; ++i) cursor->SetIntFieldByColumn(column, value, row, i);
}

// ---- filling cells ----

int clsArchivio::FillSheet(int idSheet, int rows, int columns)
{
    // Creates the cells missing from rows 1 to rows and columns 1 to columns, and returns how many
    // it made. New rows go into the table itself; the cursor further down only tells which cells
    // exist.
    clsRowSet* table = FindRowSet(kCells);
    // A size read from a damaged or hostile archive must not make the loop below run for ever.
    if (!table || !SheetFillFits(idSheet, rows, columns)) return 0;
    // Positions already taken are collected first, so that no position gets a second cell. Cells
    // outside the asked area widen it: asked for 2 by 2 with one cell in row 3, column 1, the area
    // becomes 3 by 2 and 5 cells are made.
    std::map<std::pair<int, int>, bool> present;
    {
        const clsParserCursor cells(this, clsString("select * from ") + kCells + " where idSheet=" + Number(idSheet),
                                    omQuery);
        clsRowSet* cursor = cells.Open() ? GetRowSet(cells.Handle()) : nullptr;
        for (int r = 0; cursor && r < cursor->GetRowCount(); ++r) {
            if (!cursor->GetRow(r)) continue;
            const int row = cursor->GetIntFieldByName("Row", r, 0);
            const int column = cursor->GetIntFieldByName("Column", r, 0);
            rows = std::max(rows, row);
            columns = std::max(columns, column);
            present[{row, column}] = true;
        }
    }
    int made = 0;
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            if (present.count({row, column})) continue;
            const int r = table->NewDataRow(false);
            // The cells made so far remain and are counted, but the size arrays are not extended.
            if (r < 0) return made;
            table->SetIntFieldByName("idSheet", idSheet, r, 0);
            table->SetIntFieldByName("Row", row, r, 0);
            table->SetIntFieldByName("Column", column, r, 0);
            ++made;
        }
    }
    const clsParserCursor sheet(this, SheetSelect(idSheet), omQuery);
    // A caller that passes the last index of an empty list passes -1. If no cell widened it
    // either, there is no element to extend to.
    if (sheet.Open() && SqlGetCurrentRow(sheet.Handle()) >= 0 && rows >= 0 && columns >= 0) {
        clsRowSet* cursor = GetRowSet(sheet.Handle());
        const int row = SqlGetCurrentRow(sheet.Handle());
        for (bool dims : {false, true}) {
            const int column = cursor->GetFieldIndex(DimsField(dims));
            const int last = dims ? columns : rows;
            // The value does not change. Writing the last element back makes the array reach it:
            // for 10 rows that is element 10, so the array has 11 elements and GetSheetExtent
            // reads 10 rows from it.
            cursor->SetIntFieldByColumn(column, cursor->GetIntFieldByColumn(column, row, last), row, last);
        }
    }
    return made;
}

// Each line fills one row and each item one column, starting at the first row and column. Existing
// cells are overwritten, missing ones are created, and cells that no item reaches are left as they
// are. The result is true on every path, also when nothing is imported.
bool clsArchivio::MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn, const clsCStrings& lines,
                                    char separator, char quote)
{
    if (!currentUser_ || firstRow <= 0 || firstColumn <= 0 || idSheet < 0) return true;
    if (!SheetMergeFits(firstRow, firstColumn, lines.Count())) return true;
    clsRowSet* table = FindRowSet(kCells);
    const clsParserCursor cells(this,
                                clsString("select * from ") + kCells + " where idSheet=" + Number(idSheet) +
                                    " and Row>=" + Number(firstRow) + " and Column>=" + Number(firstColumn) +
                                    " order by Row,Column",
                                omQuery);
    clsRowSet* cursor = cells.Open() ? GetRowSet(cells.Handle()) : nullptr;
    if (!table || !cursor) return true;
    // Maps a position to its row in the cursor, so no search is needed per item. If two cells
    // share a position, the first one is kept, because emplace does not replace an entry.
    std::map<std::pair<int, int>, int> found;
    for (int r = 0; r < cursor->GetRowCount(); ++r)
        if (cursor->GetRow(r))
            found.emplace(std::make_pair(cursor->GetIntFieldByName("Row", r, 0), cursor->GetIntFieldByName("Column", r, 0)),
                          r);
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        // An empty line has no items, so its row of cells stays untouched, but it still counts as
        // a row for the lines after it.
        int pos = line.IsEmpty() ? -1 : 0;
        for (int j = 0; pos >= 0; ++j) {
            clsString item = clsString::NextToken(line, separator, pos, false, false, '\'');
            item.Unquote(true, quote);
            const int row = firstRow + i, column = firstColumn + j;
            // Row numbers of the cursor and of the table are not interchangeable. target and r are
            // therefore set together: the cursor for a cell that was found, the table for a new
            // one.
            clsRowSet* target = cursor;
            int r = -1;
            if (const auto at = found.find({row, column}); at != found.end()) {
                r = at->second;
            } else {
                target = table;
                r = table->NewDataRow(false);
                if (r < 0) return true;
                table->SetIntFieldByName("idSheet", idSheet, r, 0);
                table->SetIntFieldByName("Row", row, r, 0);
                table->SetIntFieldByName("Column", column, r, 0);
            }
            // A cell holds either a formula, stored with its equals sign, or a plain value. The
            // other field is emptied, so that nothing of the former content remains; the value of
            // a formula stays empty until ComputeSheets runs.
            const bool formula = item[0] == '=';
            target->SetTextFieldByName("Formula", formula ? item : clsString(), r, 0);
            target->SetTextFieldByName("Value", formula ? clsString() : item, r, 0);
        }
    }
    return true;
}

int clsArchivio::SheetImportXML(const clsString& xml)
{
    clsUser* user = currentUser_;
    if (!user) return 0;
    // No search folders: an imported document reads no directive files.
    const quilbase::clsXML tree(xml, nullptr, nullptr);
    clsCStrings keys, lines;
    keys.AddValue("contextRef");
    tree.CollectLines(clsString(), keys, lines);
    // The variables must be in place before the loop below, as the References it solves are meant
    // to read them. The results are stored in the cells, so they outlast the variables, which
    // ComputeSheets clears.
    user->AddVariables(lines);
    const clsParserCursor cells(this,
                                clsString("select * from ") + kCells + " where Reference>' ' order by Row,Column",
                                omQuery);
    clsRowSet* cursor = cells.Open() ? GetRowSet(cells.Handle()) : nullptr;
    for (int r = 0; cursor && r < cursor->GetRowCount(); ++r)
        if (cursor->GetRow(r))
            cursor->SetTextFieldByName("Value", SolveText(cursor->GetTextFieldByName("Reference", r, 0), false, true),
                                       r, 0);
    return 1;
}

// ---- styles ----

int clsArchivio::GetSheetFontStyles(int idStyle)
{
    // An id below 1 falls back to style 1.
    const clsParserCursor style(this, "select * from ZSYST_STYLES where idStyle=" + Number(std::max(idStyle, 1)),
                                omQuery);
    return style.Open() ? SqlGetSheetFontStyles(style.Handle()) : 0;
}

int clsArchivio::SqlGetSheetFontStyles(int handle)
{
    if (SqlGetCurrentRow(handle) < 0) return 0;
    // Each property adds its own bit at most once, so the sum works like a bitwise or. Bold,
    // underlined and centred text gives 0x10000 + 0x40000 + 0x800 = 0x50800. Align 0 adds no bit.
    int code = 0;
    if (SqlGetIntFieldByName(handle, "Bold", 0)) code += 0x10000;
    if (SqlGetIntFieldByName(handle, "Italic", 0)) code += 0x20000;
    if (SqlGetIntFieldByName(handle, "Underline", 0)) code += 0x40000;
    if (SqlGetIntFieldByName(handle, "Strikethrough", 0)) code += 2;
    switch (SqlGetIntFieldByName(handle, "Align", 0)) {
    case 1: code += 0x400; break;
    case 2: code += 0x800; break;
    case 3: code += 0x1000; break;
    default: break;
    }
    return code;
}

} // namespace ortanis
