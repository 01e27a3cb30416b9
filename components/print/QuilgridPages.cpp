// TQuilGrid's pagination over vertical and horizontal pages and the drawing of one page.
#include "Quilgrid.h"

#include "PrintText.h"
#include "Utilitiesgrafiche.h"

#include <algorithm>
#include <vector>

using quilbase::clsString;

namespace {

// A page drawing must not start while another grid is drawing one (painting re-enters).
bool gDrawingPage = false;

// Claims gDrawingPage for one scope. A nested guard finds the flag set, reports false from Taken,
// and leaves the flag to the outer one.
class PageGuard {
public:
    // The initializer reads the flag before the body sets it; the other way round no guard would
    // ever be taken.
    PageGuard() : taken_(!gDrawingPage) { gDrawingPage = true; }
    ~PageGuard()
    {
        // Were a nested guard to clear the flag, a third drawing could start while the first is
        // still under way.
        if (taken_) gDrawingPage = false;
    }
    PageGuard(const PageGuard&) = delete;
    PageGuard& operator=(const PageGuard&) = delete;
    bool Taken() const { return taken_; }

private:
    bool taken_;
};

} // namespace

// Pages count from zero, across first and then down. With two horizontal pages and a first page
// number of 1, page 5 gives 1 + 5 / 2 = 3 and letter 5 % 2 = 1, so "3b".
clsString TQuilGrid::PageLabel(int page) const
{
    const int h = std::max(1, FHorizontalPages);
    clsString label = printtext::DecimalText(FFirstPageNumber + page / h);
    label += static_cast<char>('a' + page % h);
    return label;
}

// Numbers the sheets straight through, whatever the horizontal pages: page 5 with a first number
// of 1 is "6", where PageLabel may say "3b".
clsString TQuilGrid::PageNumberText(int page) const { return printtext::DecimalText(FFirstPageNumber + page); }

clsString TQuilGrid::PageText(const clsString& text, int page) const
{
    return text.Replaced("#N#", PageLabel(page)).Replaced("#PAGE#", PageNumberText(page));
}

// Works everything out afresh, which also undoes what Compute and DrawPageContent do to
// FUsableHeight and FHeaderHeight when the header is on the first page only. An empty footer or
// memo takes no height.
void TQuilGrid::CalcolaHeights(TCanvas* canvas)
{
    FHeaderHeight = FFooterHeight = FMemoHeight = 0;
    FGridTop = ZoomDmmToPixelY(GridTopDmm);
    FHeaderHeight = FHeaderRow.CalcHeight(canvas);
    if (!FFooter.Text.IsEmpty()) FFooterHeight = FFooter.CalcHeight(canvas);
    if (!FMemo.Text.IsEmpty()) FMemoHeight = FMemo.CalcHeight(canvas);
    // What is left for rows: 3000 pixels less a header of 200, a grid top of 40 and a footer of
    // 100 leaves 2660.
    FUsableHeight = FHeightPixels - FHeaderHeight - FGridTop - FFooterHeight - FMemoHeight;
    FUsableWidth = FWidthPixels;
}

int TQuilGrid::SpareDmm(const GTableColumn& column, int keptPixels) const
{
    // There are 254 tenths of a millimetre to the inch. Rounding up keeps the numbers whole: 100
    // pixels at 96 dpi need 265, so a column of 400 can spare 135 and one of 250 nothing.
    const int kept = (keptPixels * 254 + FDpiX - 1) / FDpiX;
    return std::max(0, std::min(column.GetWidthDmm() / 2, column.GetWidthDmm() - kept));
}

// The first pass measures every cell against the present widths; the second moves width between
// columns. A column that has already given is asked again on its reduced width.
void TQuilGrid::FitContent(TCanvas* canvas)
{
    const int columns = FColumns.Count();
    std::vector<bool> numbers(columns, false);
    // Per column, the pixels its widest number lacks, and the rows where one lacks room; and what
    // the numbers in its text need, which it keeps when it gives room.
    std::vector<int> lacking(columns, 0);
    std::vector<int> kept(columns, 0);
    std::vector<std::vector<const GTableRow*>> shortRows(columns);
    for (int r = 0; r < FRows.Count(); ++r) {
        const GTableRow* row = FRows.Get(r);
        for (int c = 0; row && c < row->Cells.Count() && c < columns; ++c) {
            const GTableCell* cell = row->Cells.Get(c);
            const GTableColumn* column = FColumns.Get(c);
            // A spanning cell is not confined to one column, so its text says nothing about this
            // column's width.
            if (!cell || !column || cell->Span != 0) continue;
            const int needed = cell->NumberWidth(canvas);
            if (needed == 0) continue;
            if (cell->HoldsANumber()) numbers[c] = true;
            // Recorded before the test for room, because numbers that fit now must still fit after
            // the column has given width away.
            kept[c] = std::max(kept[c], needed);
            if (needed <= column->GetWidth()) continue;
            lacking[c] = std::max(lacking[c], needed - column->GetWidth());
            shortRows[c].push_back(row);
        }
    }
    for (int c = 0; c < columns; ++c) {
        if (lacking[c] <= 0) continue;
        // Rounded up, so the pixels of the new width hold the number.
        const int extra = (lacking[c] * 254 + FDpiX - 1) / FDpiX;
        // The columns holding text in those rows give up to half their width each, in proportion,
        // keeping the room of their own numbers.
        std::vector<GTableColumn*> donors;
        std::vector<int> donorSpare;
        int spare = 0;
        for (const GTableRow* row : shortRows[c])
            for (int d = 0; d < row->Cells.Count() && d < columns; ++d) {
                const GTableCell* cell = row->Cells.Get(d);
                GTableColumn* donor = FColumns.Get(d);
                // Columns holding numbers never give. The search through the donors keeps a column
                // that appears in several short rows from being counted twice.
                if (d == c || numbers[d] || !donor || !cell || cell->Span != 0 || cell->Text.IsEmpty() ||
                    std::find(donors.begin(), donors.end(), donor) != donors.end())
                    continue;
                donors.push_back(donor);
                donorSpare.push_back(SpareDmm(*donor, kept[d]));
                spare += donorSpare.back();
            }
        const int taken = std::min(extra, spare);
        int given = 0;
        for (size_t i = 0; i < donors.size(); ++i) {
            // The last donor takes the remainder, so the shares add up to exactly what is taken:
            // 10 from three equal spares goes 3, 3, 4. The product is made in 64 bits so that it
            // cannot overflow.
            const int share = i + 1 == donors.size() ? taken - given
                                                     : static_cast<int>(static_cast<long long>(taken) * donorSpare[i] /
                                                                        std::max(spare, 1));
            donors[i]->SetWidthDmm(donors[i]->GetWidthDmm() - share);
            given += share;
        }
        // The column gets its full need even when the donors fall short, and the grid then grows:
        // an extra of 60 against a spare of 40 makes it 20 wider.
        FColumns.Get(c)->SetWidthDmm(FColumns.Get(c)->GetWidthDmm() + extra);
    }
}

// Gives each row its vertical page and top, each column its horizontal page and left, then counts
// the pages and files the record ids under them. DrawPageContent relies on these positions.
void TQuilGrid::Compute(TCanvas* canvas)
{
    TQuilPrinter::Compute(canvas);
    // Drawing and exporting give every row a cell in every column, and an empty cell still takes
    // a line: the rows have them before they are measured, so the pages come out the same
    // whichever pages were drawn before.
    for (int r = 0; FColumns.Count() > 0 && r < FRows.Count(); ++r)
        if (GTableRow* row = FRows.Get(r)) row->GetCell(FColumns.Count() - 1);
    FHeaderRowWidth = FWidthPixels;
    // The widths go in before CalcolaHeights measures the header, footer and memo.
    FHeaderRow.SetWidth(FHeaderRowWidth);
    FFooter.SetWidth(FHeaderRowWidth);
    FMemo.SetWidth(FHeaderRowWidth);
    FHeaderRow.SetColumnSpec(FHeaderColumnSpec);
    CalcolaHeights(canvas);

    int pages = 1;
    int y = FTopMarginPixels + FHeaderHeight + FGridTop;
    int room = FUsableHeight;
    int titleHeight = 0;
    int sinceBreak = 0;
    for (int i = 0; i < FRows.Count(); ++i) {
        GTableRow* row = FRows.Get(i);
        if (!row) continue;
        int h = row->CalcHeight(canvas);
        if (FixedRows != 0) {
            // A fixed row count overrides the measured height: 2660 pixels over 50 rows gives 53
            // each.
            h = FUsableHeight / FixedRows;
            row->SetHeight(h, false);
        }
        // A row that does not fit opens a new page: with 1000 pixels and rows of 300, the fourth
        // goes over. A requested break counts only after two rows on the page, so one asked for on
        // its first or second row is ignored.
        if (h > room || (row->PageBreak && sinceBreak >= 2)) {
            // At the first break the header's height passes to the rows for all later pages.
            // Zeroing it makes the start position below come out right as well.
            if (FFirstPageOnlyHeader && pages == 1) {
                FUsableHeight += FHeaderHeight;
                FHeaderHeight = 0;
            }
            // Later pages start below the repeated title rows and have that much less room.
            y = FTopMarginPixels + FHeaderHeight + FGridTop + titleHeight;
            room = FUsableHeight - titleHeight;
            sinceBreak = 0;
            ++pages;
        }
        if (i < TitleRows) titleHeight += h;
        row->VPage = pages - 1;
        row->Top = y;
        y += h;
        room -= h;
        ++sinceBreak;
    }

    int across = 1;
    int x = FLeftMarginPixels;
    int titleWidth = 0, titleWidthDmm = 0;
    // Two measures run side by side: tenths of a millimetre decide which page a column falls on,
    // pixels where it is drawn.
    const int available =
        static_cast<int>(GetPageWidthDmm() / FPageZoomWidth - PageLeftMargin - PageRightMargin);
    int roomDmm = available;
    for (int i = 0; i < FColumns.Count(); ++i) {
        GTableColumn* column = FColumns.Get(i);
        if (!column) continue;
        int w = column->GetWidth();
        int wd = column->GetWidthDmm();
        if (FixedColumns != 0) {
            w = FUsableWidth / FixedColumns;
            column->SetWidth(w);
            wd = PixelToDmmX(w);
        }
        if (wd >= roomDmm) {
            x = FLeftMarginPixels + titleWidth;
            roomDmm = available - titleWidthDmm;
            ++across;
        }
        column->HPage = across - 1;
        column->Left = x;
        x += w;
        roomDmm -= wd;
        // Title columns are drawn again on every horizontal page, so the columns of later pages
        // start to their right.
        if (i < TitleColumns) {
            titleWidth += w;
            titleWidthDmm += wd;
        }
    }
    FHorizontalPages = across;
    FVerticalPages = pages;

    for (size_t p = 0; p < FFreeCells.size(); ++p) {
        for (auto& cell : FFreeCells[p]) {
            cell->XOffset = FLeftMarginPixels;
            cell->YOffset = FTopMarginPixels;
            // Free cells can add pages beyond the rows: one at page index 4 makes at least five
            // vertical pages.
            if (FVerticalPages < static_cast<int>(p) + 1) FVerticalPages = static_cast<int>(p) + 1;
            if (cell->RecordId != 0) FPageRecords.PutValue(static_cast<int>(p), cell->RecordId, 0);
        }
    }
    // A row's record goes to the page this pagination gives it, not to where it was last drawn:
    // a split PDF must not depend on which pages the preview happened to show.
    for (int r = 0; r < FRows.Count(); ++r) {
        const GTableRow* row = FRows.Get(r);
        for (int c = 0; row && c < row->Cells.Count(); ++c) {
            const GTableCell* cell = row->Cells.Get(c);
            if (!cell || cell->RecordId == 0) continue;
            const GTableColumn* column = FColumns.Get(c);
            // The same numbering that DrawPageContent takes apart: vertical page 2, two pages
            // across and horizontal page 1 give 2 * 2 + 1 = 5.
            FPageRecords.PutValue(row->VPage * FHorizontalPages + (column ? column->HPage : 0), cell->RecordId, 0);
        }
    }
    FDirty = 0;
}

// Returns false without drawing for a null canvas, during the print computation, for a page
// outside the last Compute, or while another page is being drawn. An exception also gives false,
// and the guard frees the flag either way.
bool TQuilGrid::DrawCustomPage(TCanvas* canvas, int page)
{
    if (!canvas || FComputingForPrint || page < 0 || page >= FHorizontalPages * FVerticalPages) return false;
    PageGuard guard;
    if (!guard.Taken()) return false;
    try {
        DrawPageContent(canvas, page);
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void TQuilGrid::DrawPageContent(TCanvas* canvas, int page)
{
    // Needed on every page: the addition to FUsableHeight below would otherwise pile up from one
    // drawing to the next.
    CalcolaHeights(canvas);
    const int across = std::max(1, FHorizontalPages);
    const int v = page / across;
    const int h = page % across;

    if (FAutoAlign != gaNone || FAutoDim != adNone) {
        const TRect r{DmmToPixels(canvas, ReferenceRect.Left), DmmToPixels(canvas, ReferenceRect.Top),
                      DmmToPixels(canvas, ReferenceRect.Right), DmmToPixels(canvas, ReferenceRect.Bottom)};
        DrawFrame(canvas, r, static_cast<TColor>(0x0000FF), 2);
        switch (FAutoAlign) {
        case gaLeft: DrawLine(canvas, r.Left, 0, r.Left, FHeightPixels); break;
        case gaRight:
        case gaBeside: DrawLine(canvas, r.Right, 0, r.Right, FHeightPixels); break;
        case gaTop: DrawLine(canvas, 0, r.Top, FWidthPixels, r.Top); break;
        case gaBottom:
        case gaAppend: DrawLine(canvas, 0, r.Bottom, FWidthPixels, r.Bottom); break;
        default: break;
        }
    }

    int y = FTopMarginPixels;
    if (FFirstPageOnlyHeader && page != 0) {
        // The grid starts higher without the header, and the added height keeps memo and footer in
        // place: 340 + 2660 and 140 + 2860 both end at 3000.
        FUsableHeight += FHeaderHeight;
    } else {
        // The page's text replaces the placeholders only while drawing; putting the original back
        // keeps them for the next page.
        const clsString before = FHeaderRow.GetText();
        const clsString text = PageText(before, page);
        FHeaderRow.SetText(text);
        if (!text.IsEmpty()) {
            FHeaderRow.DrawAt(canvas, FLeftMarginPixels, y, page);
            y += FHeaderHeight;
        }
        FHeaderRow.SetText(before);
    }
    y += FGridTop;
    const int gridStart = y;

    std::vector<GTableColumn*> columns;
    for (int i = 0; i < FColumns.Count(); ++i) {
        GTableColumn* column = FColumns.Get(i);
        if (column && (i < TitleColumns || column->HPage == h)) columns.push_back(column);
    }

    for (int r = 0; r < FRows.Count(); ++r) {
        GTableRow* row = FRows.Get(r);
        if (!row) continue;
        if (r >= TitleRows && row->VPage < v) continue;
        // Vertical pages never decrease from row to row, so the first row of a later page ends the
        // loop.
        if (row->VPage > v) break;
        int top = row->Top;
        // A title row repeated from an earlier page has a top that allowed for the header; without
        // one it moves up by that height.
        if (FFirstPageOnlyHeader && row->VPage != v) top -= FHeaderHeight;
        int span = 0;
        for (GTableColumn* column : columns) {
            // A cell with a span of 2 covers the next two columns of this page, whose own cells
            // are not drawn.
            if (span > 0) {
                --span;
                continue;
            }
            GTableCell* cell = row->GetCell(column->ColumnIndex);
            cell->DrawAt(canvas, column->Left, top, page);
            span = cell->Span;
        }
    }

    // Drawn after the rows, so free cells lie over them.
    if (static_cast<size_t>(page) < FFreeCells.size()) {
        for (auto& cell : FFreeCells[page]) {
            cell->XOffset = FLeftMarginPixels;
            cell->YOffset = FTopMarginPixels;
            cell->Draw(canvas, page);
        }
    }

    // Measured from the grid's start and not from the last row, so memo and footer stay put on a
    // half-filled page.
    y = gridStart + FUsableHeight;
    if (FMemoHeight != 0) {
        FMemo.DrawAt(canvas, FLeftMarginPixels, y, page);
        y += FMemoHeight;
    }
    const clsString footer = FFooter.Text;
    FFooter.Text = PageText(footer, page);
    if (!FFooter.Text.IsEmpty()) FFooter.DrawAt(canvas, FLeftMarginPixels, y, page);
    FFooter.Text = footer;
    DecoratePage(canvas);
}

void TQuilGrid::SetMaxColumnsWidth(TCanvas* canvas)
{
    std::vector<int> widths;
    // Starts at the second row, so the text of the first does not affect the widths.
    for (int r = 1; r < FRows.Count(); ++r)
        if (const GTableRow* row = FRows.Get(r)) row->MaxCellWidths(canvas, widths);
    for (size_t i = 0; i < widths.size(); ++i) SetColumnWidthDmm(static_cast<int>(i), PixelToDmmX(widths[i]));
}
