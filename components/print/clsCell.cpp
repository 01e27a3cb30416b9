/*
 * Places a cell on its page, measures its text and draws it, all through Paint. In layout mode
 * Paint turns Rect into pixels, applies the page anchors and then the links in order, and lets the
 * cell grow to its text. The outcome stays in LaidOut, CurrentPage and CurrentStyle, which later
 * drawing calls and cells linking to this one read. So a linked cell has to be laid out before the
 * cells that refer to it, and layout has to come before drawing.
 */
#include "clsCell.h"

#include "Quilprinter.h"
#include "Utilitiesgrafiche.h"

using quilbase::clsString;

namespace {

// Bounds the repeated layout of a cell that keeps growing.
constexpr int kMaxPasses = 3;
constexpr TColor kMarkedBackground = 0xDFDFDF;
// Frame lines and shadow bars, taken away when the component prints without frames.
constexpr unsigned kNoFramesMask = 0xFF0FFC03u;
// The link flags that also carry the linked cell's page over.
constexpr int kPageFlags = 0x2B0000F;

int Width(const TRect& r) { return r.Right - r.Left; }
int Height(const TRect& r) { return r.Bottom - r.Top; }

// Null for another kind of adapter; Paint then converts units by the canvas alone and uses its
// built-in style values.
TQuilPrinter* PrinterOf(clsCanvas* adapter)
{
    auto* printerAdapter = dynamic_cast<clsCanvasQuilPrinter*>(adapter);
    return printerAdapter ? printerAdapter->Printer() : nullptr;
}

} // namespace

clsCell::clsCell(const clsString& text, int style, const TRect& rect, int page, int wichPage, int reserved,
                 int recordId, int copy)
    : Rect(rect), Page(page), Copy(copy), ccWichPage(wichPage), Reserved(reserved), RecordId(recordId), Text(text),
      Style(style)
{
}

void clsCell::SetPicture(TGraphic* picture, int position, int width, int margin)
{
    Picture = picture;
    PicturePos = position;
    PictureWidth = width;
    PictureMargin = margin;
}

// A null cell adds nothing, so callers can chain optional links. The distance is in tenths of a
// millimetre until Paint converts it.
clsCell* clsCell::AddLink(clsCell* cell, int flags, int distance)
{
    if (cell) Links.Add(new clsLinkCell(cell, flags, distance));
    return this;
}

// Pages count from 0, so of 3 pages the 0x08 bit shows the cell on page 2. Without any of the
// tested bits the cell is shown nowhere.
bool clsCell::ShownOn(int page, int totalPages) const
{
    const int w = ccWichPage;
    if (w & (0x04 | 0x10 | 0x20)) return true;
    if ((w & (0x01 | 0x40)) && page == CurrentPage) return true;
    if ((w & 0x02) && page == 0) return true;
    if ((w & 0x08) && page == totalPages - 1) return true;
    return false;
}

// The first four bits tested for each edge come in pairs: the lower one only pulls the edge to the
// page and so stretches the cell, the higher one also moves the opposite edge to keep the size.
// With 0x2000, a page right of 2000 and a width of 300, the cell spans 1700 to 2000.
void clsCell::ApplyAnchors(const TRect& page)
{
    const int w = ccWichPage;
    const int width = Width(BaseRect);
    const int height = Height(BaseRect);
    TRect& r = LaidOut;
    if (w & (0x80 | 0x800)) r.Left = page.Left;
    if (w & (0x200 | 0x2000)) r.Right = page.Right;
    if (w & (0x100 | 0x1000)) r.Top = page.Top;
    if (w & (0x400 | 0x4000)) r.Bottom = page.Bottom;
    if (w & 0x800) r.Right = r.Left + width;
    // With 0x800 set too, Right has just been reset from the left, so the left anchor wins.
    if (w & 0x2000) r.Left = r.Right - width;
    if (w & 0x1000) r.Bottom = r.Top + height;
    if (w & 0x4000) r.Top = r.Bottom - height;
}

void clsCell::ApplyLink(const clsLinkCell& link, int dx, int dy)
{
    const clsCell& other = *link.Cell;
    const TRect& linked = other.LaidOut;
    TRect& own = LaidOut;
    const int f = link.Flags;
    // Every step sees the steps before it, so the sizes are read afresh each time.
    const auto w = [&] { return (f & 0x10000) ? Width(linked) : Width(own); };
    const auto h = [&] { return (f & 0x20000) ? Height(linked) : Height(own); };
    int n = 0;

    // The size goes into n before an edge moves, since w() and h() read the live rectangle. For
    // 0x2, a linked right of 500, a distance of 20 and a width of 100 give 520 to 620.
    if (f & 0x1) n = w(), own.Right = linked.Left - dx, own.Left = own.Right - n;
    if (f & 0x4) n = h(), own.Bottom = linked.Top - dy, own.Top = own.Bottom - n;
    if (f & 0x2) n = w(), own.Left = linked.Right + dx, own.Right = own.Left + n;
    if (f & 0x8) n = h(), own.Top = linked.Bottom + dy, own.Bottom = own.Top + n;
    if (f & 0x10) n = w(), own.Left = linked.Left + dx, own.Right = own.Left + n;
    if (f & 0x40) n = h(), own.Top = linked.Top + dy, own.Bottom = own.Top + n;
    if (f & 0x20) n = w(), own.Right = linked.Right - dx, own.Left = own.Right - n;
    if (f & 0x80) n = h(), own.Bottom = linked.Bottom - dy, own.Top = own.Bottom - n;
    // From here single edges move without their opposite, so the cell is stretched rather than
    // shifted.
    if (f & 0x100) own.Left = linked.Left;
    if (f & 0x400) own.Top = linked.Top;
    if (f & 0x200) own.Right = linked.Right;
    if (f & 0x800) own.Bottom = linked.Bottom;
    if (f & 0x100000) own.Left = std::min(own.Left, linked.Left);
    if (f & 0x400000) own.Top = std::min(own.Top, linked.Top);
    if (f & 0x200000) own.Right = std::max(own.Right, linked.Right);
    // Taken before the page is carried over below: a linked cell on an earlier page must not push
    // this one down by a position that belongs to another sheet.
    const bool linkedNotBefore = other.CurrentPage >= CurrentPage;
    if ((f & 0x800000) && linkedNotBefore) own.Bottom = std::max(own.Bottom, linked.Bottom);
    if ((f & 0x1000000) && linkedNotBefore) own.Top = std::max(own.Top, linked.Bottom);
    if (f & 0x1000) own.Right = linked.Left - dx;
    if (f & 0x4000) own.Bottom = linked.Top - dy;
    if (f & 0x2000) own.Left = linked.Right + dx;
    if (f & 0x8000) own.Top = linked.Bottom + dy;
    if (f & 0x40000) CurrentStyle = other.CurrentStyle;
    if (f & kPageFlags) CurrentPage = other.CurrentPage;
    // Comes after the carry-over so that the page following the linked cell's prevails.
    if (f & 0x4000000) CurrentPage = other.CurrentPage + 1;
    // Keeps the cell within the linked cell's height. With a linked cell from 100 to 1000, one at
    // 950 to 1050 moves to 100 to 200 on the next page. A cell taller than the linked one also
    // moves on, once per layout pass.
    if (f & 0x80000) {
        if (linked.Top > own.Top) n = h(), own.Top = linked.Top, own.Bottom = own.Top + n;
        // Ending below the linked cell: it goes on at the linked cell's top on the next page.
        if (linked.Bottom < own.Bottom) n = h(), own.Top = linked.Top, own.Bottom = own.Top + n, ++CurrentPage;
    }
    // Added last and as they stand, without the unit conversion the distance gets.
    if (f & 0x8000000) {
        own.Left += link.OffsetLeft;
        own.Top += link.OffsetTop;
        own.Right += link.OffsetRight;
        own.Bottom += link.OffsetBottom;
    }
}

void clsCell::ApplyStyle(TCanvas* canvas, TQuilPrinter* printer) const
{
    const TQuilStyle* style = printer ? printer->GetStyleP(CurrentStyle) : nullptr;
    if (!style) return;
    // Parts the style lacks keep what the canvas already has. An exception ends the assignment but
    // not the painting.
    try {
        if (style->Font()) canvas->Font = *style->Font();
        if (style->Pen()) canvas->Pen = *style->Pen();
        if (style->Brush()) canvas->Brush = *style->Brush();
    } catch (...) {
    }
}

clsString clsCell::PageText(int page, const TQuilPrinter* printer) const
{
    clsString text = Text;
    // Placeholders are replaced only with this bit set. With first page number 5, 3 pages and page
    // index 1, "#N#" becomes "6/7".
    if (!(ccWichPage & 0x8000)) return text;
    const int first = printer ? printer->GetFirstPageNumber() : 1;
    const int total = printer ? printer->TotalPages() : 1;
    const clsString pageText = clsString() + (page + first);
    const clsString lastText = clsString() + (total + first - 1);
    text.Replace("#PAGE#", pageText);
    text.Replace("#MAXPAGE#", lastText);
    text.Replace("#N#", pageText + "/" + lastText);
    return text;
}

int clsCell::Paint(clsCanvas* adapter, int page, const TPoint& copyOffset, bool& visible, bool noFrames, bool layout)
{
    TCanvas* canvas = adapter ? adapter->GetCanvas() : nullptr;
    // Without a canvas nothing is laid out, and visible keeps the caller's value.
    if (!canvas) return 0;
    visible = false;
    TQuilPrinter* printer = PrinterOf(adapter);
    const auto toPixelX = [&](int dmm) { return printer ? printer->DmmToPixelX(dmm) : DmmToPixels(canvas, dmm); };
    const auto toPixelY = [&](int dmm) { return printer ? printer->DmmToPixelY(dmm) : DmmToPixels(canvas, dmm); };

    bool grown = false;
    int h = 0;
    for (int pass = 0; pass < kMaxPasses; ++pass) {
        if (layout) {
            // Only the first pass starts from Rect; a repeat keeps the grown rectangle, so
            // BaseRect hands the new height to the anchors.
            if (!grown)
                LaidOut = {toPixelX(Rect.Left), toPixelY(Rect.Top), toPixelX(Rect.Right), toPixelY(Rect.Bottom)};
            BaseRect = LaidOut;
            CurrentStyle = Style;
            // Reset in each pass, or a link that raises the page would count twice when the layout
            // is repeated.
            CurrentPage = Page;
            ApplyAnchors(adapter->PageRect);
            for (int i = 0; i < Links.Count(); ++i) {
                const clsLinkCell* link = Links.Get(i);
                if (link && link->Cell) ApplyLink(*link, toPixelX(link->Distance), toPixelY(link->Distance));
            }
        }
        grown = false;

        // Follows the links, which may have changed CurrentStyle, and precedes the measuring,
        // which needs the right font on the canvas.
        ApplyStyle(canvas, printer);
        visible = ShownOn(page, printer ? printer->TotalPages() : 1);

        const TQuilStyle* style = printer ? printer->GetStyleP(CurrentStyle) : nullptr;
        int frame = 340;
        int extraFrame = 0;
        int shadowSize = DmmToPixels(canvas, 30);
        TColor shadowColor = 0xC0C0C0;
        TColor background = clNone;
        int marginX = 0;
        int marginY = 0;
        if (style) {
            frame = style->Frame;
            extraFrame = style->ExtraFrame;
            shadowSize = DmmToPixels(canvas, style->ShadowSizeDmm);
            shadowColor = style->ShadowColor;
            if (style->Brush()) background = style->Brush()->Color;
            marginX = DmmToPixels(canvas, style->xMarginDmm);
            marginY = DmmToPixels(canvas, style->yMarginDmm);
        }
        if (Marked) background = kMarkedBackground;

        const clsString text = PageText(page, printer);
        // The copy offset moves this local rectangle only; LaidOut stays put for links and mouse
        // hits.
        TRect rect = LaidOut;
        MoveRect(rect, DmmToPixels(canvas, copyOffset.X), DmmToPixels(canvas, copyOffset.Y));

        int extraLeft = 0;
        int extraTop = 0;
        int pictureWidth = 0;
        TRect pictureRect = rect;
        const bool drawPicture = visible && Picture && !Picture->Empty() && !layout;
        if (drawPicture) {
            pictureWidth = PictureWidth != 0 ? DmmToPixels(canvas, PictureWidth) : Picture->Width();
            switch (PicturePos) {
            case 2:
                extraLeft += pictureWidth;
                pictureRect.Right = pictureRect.Left + pictureWidth;
                break;
            case 4:
                extraTop += Picture->Height();
                pictureRect.Left = pictureRect.Right - pictureWidth;
                break;
            case 3:
            case 5:
                pictureRect.Left = pictureRect.Right - pictureWidth;
                break;
            default:
                break;
            }
            // Position 1 fills the cell; the others take their height from the picture's
            // proportions: 400 by 300 drawn 200 wide is 150 high.
            if (PicturePos != 1)
                pictureRect.Bottom = pictureRect.Top + MulDiv(pictureWidth, Picture->Height(), Picture->Width());
            if (PictureMargin != 0) {
                const int m = DmmToPixels(canvas, PictureMargin);
                pictureRect = {pictureRect.Left + m, pictureRect.Top + m, pictureRect.Right - m, pictureRect.Bottom - m};
            }
            if (PicturePos != 5) canvas->StretchDraw(pictureRect, *Picture);
        }

        // Layout needs the height even of a cell that the given page does not show.
        if (visible || layout) {
            const TRect& inner = adapter->Inner;
            int insetX = inner.Right + marginX;
            // A picture on the right takes its width off the inset; how text should share the
            // cell with it is not settled.
            if (drawPicture && PicturePos == 3) insetX -= pictureWidth;
            // Masked as unsigned because the mask does not fit a signed int.
            const int styleBits = noFrames ? static_cast<int>(static_cast<unsigned>(frame) & kNoFramesMask) : frame;
            h = TextDraw(canvas, text, rect, styleBits, inner.Left + marginX + extraLeft,
                         inner.Top + marginY + extraTop, insetX, inner.Bottom + marginY, layout, shadowSize,
                         shadowColor, background, noFrames ? (extraFrame & ~1) : extraFrame);
        } else {
            h = Height(LaidOut);
        }

        // The cell grows but never shrinks to its text: at 100 to 140 with text 65 high, Bottom
        // becomes 165.
        if (layout && h > Height(LaidOut)) {
            LaidOut.Bottom = LaidOut.Top + h;
            grown = true;
        }
        // Runs after TextDraw, which was given the background colour, so that the picture ends up
        // on top.
        if (drawPicture && background != clNone && background != clWhite && PicturePos >= 2 && PicturePos <= 5)
            canvas->StretchDraw(pictureRect, *Picture);
        // A grown cell goes round again to have anchors and links applied to its new height;
        // drawing never grows and ends after one pass.
        if (!grown) break;
    }
    return h;
}
