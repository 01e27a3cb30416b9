/*
 * Lays cells out over pages and paints a page from the result. Compute runs each cell's Paint in
 * layout mode and files the cell's index under the page it ends on; DrawCustomPage paints from
 * those lists and MouseDown tests clicks against the same laid-out rectangles. Both therefore rely
 * on a Compute made after the last change to the cells. The lists hold positions in FCells, not
 * pointers, so a shift of the cells makes them stale.
 */
#include "Quilword.h"

#include "Utilitiesgrafiche.h"

#include <algorithm>
#include <climits>
#include <cstdint>

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

// One word page is drawn at a time across all word components: a cell painter that draws into
// another component's page would otherwise start a second drawing in the middle of the first.
bool wordPageDrawing = false;

class DrawingGuard {
public:
    // taken_ is read before the body sets the flag, so a nested guard gets false and leaves the
    // flag for the outer one to clear.
    DrawingGuard() : taken_(!wordPageDrawing) { wordPageDrawing = true; }
    ~DrawingGuard()
    {
        if (taken_) wordPageDrawing = false;
    }
    DrawingGuard(const DrawingGuard&) = delete;
    DrawingGuard& operator=(const DrawingGuard&) = delete;
    bool Taken() const { return taken_; }

private:
    bool taken_;
};

// Multiplies in 64 bits, then limits to half the int range, which leaves room for later additions:
// 2000000000 times 3 gives 1073741823.
int ClampedProduct(int value, int times)
{
    const int64_t product = static_cast<int64_t>(value) * times;
    return static_cast<int>(std::clamp<int64_t>(product, INT_MIN / 2, INT_MAX / 2));
}

} // namespace

TQuilWord::TQuilWord(TComponent* owner) : TQuilPrinter(owner) {}

TQuilWord::~TQuilWord()
{
    FPageLists.Clear();
    FCells.Clear();
}

clsCell* TQuilWord::AddCell(const clsString& text, int style, const TRect& rect, int page, int wichPage, int reserved,
                            const clsString& pictureName, int picturePos, int pictureWidth, int recordId, int copy,
                            int pictureMargin)
{
    auto* cell = new clsCell(text, style, rect, page, wichPage, reserved, recordId, copy);
    if (!pictureName.IsEmpty())
        cell->SetPicture(GetBackground(pictureName), picturePos, pictureWidth, pictureMargin);
    FCells.Add(cell);
    return cell;
}

bool TQuilWord::RemoveCell(clsCell* cell, bool closeGap)
{
    const int index = FCells.IndexOf(cell);
    if (index < 0) return false;
    // Closing the gap moves later cells to lower indexes, so the page lists match again only after
    // the next Compute.
    if (closeGap) FCells.RemoveAt(index, true);
    else FCells.Set(index, nullptr);
    return true;
}

void TQuilWord::DestroyCells() { FCells.Clear(); }

clsCell* TQuilWord::LinkBodyCell(const clsString& text, clsCell* cell1, clsCell*& lastBody, clsCell* cell2,
                                 clsCell* cell3, int style, int page, int offset, int)
{
    clsCell* cell = AddCell(text, style, {0, 0, 10, 10}, page, 0x40, 0, clsString(), 1, 0, 0, 0, 0);
    // Links apply in the order they are added. AddLink ignores a null cell, so a first body cell
    // with no lastBody keeps its place from the 10 by 10 rectangle.
    if (offset != 0) cell->AddLink(lastBody, 8, offset)->AddLink(lastBody, 0x300, 0);
    else cell->AddLink(lastBody, 0x308, 0);
    cell->AddLink(cell2, 0x2000C00, 0);
    cell->AddLink(cell3, 8, 0);
    // Must stay the last link: it tests the final position against cell1 and may raise the page,
    // which a later 8 link would overwrite.
    cell->AddLink(cell1, 0x80000, 0);
    lastBody = cell;
    return cell;
}

void TQuilWord::Compute(TCanvas*)
{
    int vertical = 0;
    FHorizontalPages = 1;
    FPageLists.Clear();
    for (int i = 0; i < FCells.Count(); ++i) {
        clsCell* cell = FCells.Get(i);
        if (!cell) continue;
        bool visible = false;
        // A link reads the linked cell's finished rectangle and page, hence the pass in adding
        // order.
        cell->Paint(CanvasAdapter(), 0, {0, 0}, visible, NoFrames, true);
        const int page = std::max(cell->CurrentPage, 0);
        while (FPageLists.Count() <= page) FPageLists.Add(new clsCInts);
        FPageLists.Get(page)->AddValue(i);
        if (cell->RecordId != 0) FPageRecords.PutValue(page, cell->RecordId, 0);
        vertical = std::max(vertical, page);
    }
    FVerticalPages = vertical + 1;
}

bool TQuilWord::DrawCustomPage(TCanvas* canvas, int page)
{
    if (FComputingForPrint) return false;
    DrawingGuard guard;
    if (!guard.Taken()) return false;
    try {
        clsCInts candidates;
        // Page 0's cells are candidates on every page because some repeat beyond their own; Paint
        // leaves out those not shown here. They come first, so the page's own cells are painted
        // over them.
        if (const clsCInts* first = FPageLists.Get(0)) candidates = *first;
        if (const clsCInts* own = page != 0 ? FPageLists.Get(page) : nullptr)
            for (int k = 0; k < own->Count(); ++k)
                if (candidates.IndexOfValue(own->ValueAt(k)) < 0) candidates.AddValue(own->ValueAt(k));
        clsCanvas* adapter = CanvasAdapter();
        if (candidates.Count() == 0 || !adapter || !canvas) return true;

        canvas->Brush.Color = clWhite;
        canvas->Brush.Style = bsSolid;
        canvas->FillRect(adapter->PageRect);
        // A negative count would leave the sheet empty; the content is always printed once.
        const int copies = std::clamp(GetVarInt("copie", 0), 0, kMaxCopies);
        const int copyX = GetVarInt("copia_x", 0);
        const int copyY = GetVarInt("copia_y", 0);
        // Pass 0 is the content itself: "copie" 2 gives three passes, and "copia_x" 100 moves the
        // last by 200 tenths, 20 mm.
        for (int pass = 0; pass <= copies; ++pass) {
            const TPoint offset{ClampedProduct(copyX, pass), ClampedProduct(copyY, pass)};
            for (int k = 0; k < candidates.Count(); ++k) {
                clsCell* cell = FCells.Get(candidates.ValueAt(k));
                // Copy 0 is painted in each pass; Copy 2 only in pass 1, the first repeat.
                if (!cell || (cell->Copy != 0 && cell->Copy != pass + 1)) continue;
                bool visible = false;
                cell->Paint(adapter, page, offset, visible, NoFrames, false);
            }
        }
    } catch (...) {
        return false;
    }
    return true;
}

void TQuilWord::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    TQuilPrinter::MouseDown(button, shift, x, y);
    // Undoes the zoom so that the point compares with LaidOut, which is in unzoomed page pixels.
    const int px = static_cast<int>(x / GetPageZoomWidth());
    const int py = static_cast<int>(y / GetPageZoomHeight());
    for (int i = 0; i < FCells.Count(); ++i) {
        clsCell* cell = FCells.Get(i);
        if (!cell || cell->CurrentPage != GetPage() || !cell->Clickable) continue;
        const TRect& r = cell->LaidOut;
        if (px < r.Left || px > r.Right || py < r.Top || py > r.Bottom) continue;
        if (GrayMode) {
            cell->Marked = !cell->Marked;
            DrawOwnPicture();
        }
        if (OnClickCell) OnClickCell(this, cell);
        // The earliest added match takes the click, and no cell is touched after the handler,
        // which may thus remove cells.
        return;
    }
}
