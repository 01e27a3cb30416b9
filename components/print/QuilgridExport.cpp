// TQuilGrid outside the page: the text export and clipboard copy, the string-grid view, and the
// preview's mouse (hit tests, the cell cursor, grey marks, the placement assistant).
#include "Quilgrid.h"

#include "Clipbrd.h"
#include "Grids.h"

#include <QInputDialog>

#include <cmath>

using quilbase::clsString;
using quilbase::clsXML;

// Each row becomes one line, with a tab after every cell, the last one included. With styles, the
// configuration XML and a form feed come first, and every cell text is preceded by its style name
// and a form feed. An exception ends the export early and the text gathered up to then is
// returned.
clsString TQuilGrid::Export(bool withStyles, const clsString& moduleName)
{
    clsString out;
    try {
        if (withStyles) {
            clsXML root(quilbase::xkDocument, nullptr, {});
            ExportConfiguration(&root, moduleName);
            out += root.ToString("\t");
            out += '\f';
        }
        const int columns = GetColumns();
        for (int r = 0; r < FRows.Count(); ++r) {
            GTableRow* row = FRows.Get(r);
            // A null row skips this loop but still gets its line end below, so line numbers in the
            // text keep matching row indexes.
            for (int c = 0; row && c < columns; ++c) {
                const GTableCell* cell = row->GetCell(c);
                if (withStyles) {
                    out += cell->GetStyleName();
                    out += '\f';
                }
                // A line break inside a cell would read as the end of the row, so it goes out as a
                // bar.
                out += cell->Text.ReplaceChar('\n', '|');
                out += '\t';
            }
            out += '\n';
        }
    } catch (const std::exception&) {
        // what was built so far is the answer
    }
    return out;
}

// With no rows the export is empty and the clipboard keeps what it had. Export has already turned
// the breaks inside cells into bars, so the line ends changed here are those between rows.
void TQuilGrid::CopyToClipBoard()
{
    const clsString text = Export(false, {});
    if (text.IsEmpty()) return;
    Clipboard()->SetAsText(ToAnsiString(text.Replaced("\n", "\r\n")));
}

void TQuilGrid::ShowGrid(TStringGrid* grid)
{
    if (!grid) return;
    try {
        const int rows = FRows.Count();
        const int columns = GetColumns();
        grid->SetRowCount(rows);
        grid->SetColCount(columns);
        for (int r = 0; r < rows; ++r) {
            GTableRow* row = Row(r);
            for (int c = 0; c < columns; ++c) {
                const GTableCell* cell = row->GetCell(c);
                // Column widths are set once, while the first row is filled; with no rows they are
                // left alone.
                if (r == 0) {
                    int width = GetColumnWidthDmm(c);
                    if (width <= 0) width = 180;
                    // A width of 180 tenths of a millimetre gives 96 pixels and one of 90 gives
                    // 48. A column without a width gets the 96.
                    grid->SetColWidths(c, width * 96 / 180);
                }
                const clsString shown = cell->Text.ReplaceChar('\n', ' ').ReplaceChar('\r', ' ').ReplaceChar('\t', ' ');
                grid->SetCells(c, r, ToAnsiString(shown));
            }
        }
        grid->InvalidateGrid();
    } catch (const std::exception&) {
        // the view stays as far as it got
    }
}

// The first hit wins, so the order of the tests decides between overlapping cells: free cells,
// header, footer, memo, then rows. Null means the point is on none of them.
GTableCell* TQuilGrid::GetCellAt(int x, int y)
{
    // Cell positions are kept unzoomed: at a zoom of 2, a pointer at x 300 is tested as 150.
    x = static_cast<int>(x / FPageZoomWidth);
    y = static_cast<int>(y / FPageZoomHeight);
    if (FPage >= 0 && static_cast<size_t>(FPage) < FFreeCells.size()) {
        auto& cells = FFreeCells[FPage];
        // DrawPageContent draws the free cells from first to last, so searching backwards finds
        // the one lying on top.
        for (auto it = cells.rbegin(); it != cells.rend(); ++it)
            if (GTableCell* cell = (*it)->GetCellAt(x, y, FPage)) return cell;
    }
    if (GTableCell* cell = FHeaderRow.GetCellAt(x, y, FPage)) return cell;
    if (GTableCell* cell = FFooter.GetCellAt(x, y, FPage)) return cell;
    if (GTableCell* cell = FMemo.GetCellAt(x, y, FPage)) return cell;
    for (int r = 0; r < FRows.Count(); ++r)
        if (GTableRow* row = FRows.Get(r))
            if (GTableCell* cell = row->GetCellAt(x, y, FPage)) return cell;
    return nullptr;
}

// Hovering also sets FClickedCell, so ChangeClickedCell works on the last cell passed over,
// clicked or not. The hit test is skipped when neither a cell cursor nor a handler needs it.
void TQuilGrid::MouseMove(TShiftState shift, int x, int y)
{
    if (FCellCursor || OnMouseMoveOnCell) {
        try {
            if (GTableCell* cell = GetCellAt(x, y)) {
                FClickedCell = cell;
                if (FCellCursor) {
                    const TRect& r = cell->DrawnRect;
                    FCellCursor->SetBounds(Left() + r.Left, Top() + r.Top, r.Width(), r.Height());
                    FCellCursor->SetVisible(true);
                }
                if (OnMouseMoveOnCell) OnMouseMoveOnCell(this, cell);
            }
        } catch (const std::exception&) {
            // a failing handler must not stop the pointer
        }
    }
    TQuilPrinter::MouseMove(shift, x, y);
}

// Resizes the cell, then aligns it to ReferenceRect, which is in tenths of a millimetre. The size
// has to come first because the right, bottom, beside and append modes use the new width or
// height.
void TQuilGrid::PlaceClickedCell(GTableCell* cell)
{
    TRect& r = ReferenceRect;
    int width = cell->GetWidthDmm();
    int height = cell->GetHeightDmm();
    if (FAutoDim == adWidth || FAutoDim == adBoth) width = cell->SetWidthDmm(r.Right - r.Left);
    if (FAutoDim == adHeight || FAutoDim == adBoth) {
        cell->SetHeightDmm(r.Bottom - r.Top, cell->FixedHeight);
        height = cell->GetHeightDmm();
    }
    switch (FAutoAlign) {
    case gaLeft: cell->X = r.Left; break;
    // With the right edge at 1000 and a width of 300, X becomes 700.
    case gaRight: cell->X = r.Right - width; break;
    case gaTop: cell->Y = r.Top; break;
    case gaBottom: cell->Y = r.Bottom - height; break;
    // The rectangle moves onto the placed cell, so successive clicks line cells up side by side:
    // from 100..400, a cell 200 wide goes to X 400, the rectangle becomes 400..600 and the next
    // cell starts at 600.
    case gaBeside:
        cell->X = r.Right;
        r.Left = cell->X;
        r.Right = cell->X + width;
        break;
    // The same chaining downwards: with the bottom at 500, a cell 80 high goes to Y 500 and the
    // rectangle then spans 500 to 580.
    case gaAppend:
        cell->Y = r.Bottom;
        r.Top = cell->Y;
        r.Bottom = cell->Y + height;
        break;
    default: break;
    }
    if (OnCellMoved) OnCellMoved(this, cell);
    Preview();
}

// Placement takes precedence over grey marking, and OnClickCell runs after either, so the handler
// sees the changed cell. A click outside the cells leaves FClickedCell as it was.
void TQuilGrid::Click()
{
    if (GTableCell* cell = GetCellAt(FMouseX, FMouseY)) {
        FClickedCell = cell;
        if (FAutoAlign != gaNone || FAutoDim != adNone) {
            PlaceClickedCell(cell);
        } else if (GrayMode) {
            cell->Grey = !cell->Grey;
            DrawOwnPicture();
        }
        if (OnClickCell) OnClickCell(this, cell);
    }
    TQuilPrinter::Click();
}

void TQuilGrid::DblClick()
{
    // Unlike Click, a miss clears the cell here, after which ChangeClickedCell returns 0 until
    // another cell is hit.
    FClickedCell = GetCellAt(FMouseX, FMouseY);
    if (FClickedCell) {
        SetStyleEditor(FClickedCell->GetStyle(), ToAnsiString(FClickedCell->Text));
        if (OnDblClickCell) OnDblClickCell(this, FClickedCell);
    }
    TQuilPrinter::DblClick();
}

// Returns 0 only when there is no clicked cell. A cancelled input box still returns 1, with the
// old text set again and the preview refreshed.
int TQuilGrid::ChangeClickedCell()
{
    if (!FClickedCell) return 0;
    const clsString caption("Contenuto cella");
    const clsString prompt("Inserisci il testo");
    clsString text;
    if (AskText) {
        text = AskText(caption, prompt, FClickedCell->Text);
    } else {
        bool ok = false;
        const QString answer = QInputDialog::getText(nullptr, ToAnsiString(caption), ToAnsiString(prompt),
                                                     QLineEdit::Normal, ToAnsiString(FClickedCell->Text), &ok);
        // The ok flag tells a cancel from an accepted empty answer, which does empty the cell.
        text = ok ? ToClsString(answer) : FClickedCell->Text;
    }
    FClickedCell->SetText(text);
    Preview();
    return 1;
}
