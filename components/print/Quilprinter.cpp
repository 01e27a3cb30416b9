/*
 * Turns page lengths in tenths of a millimetre into pixels and prepares a canvas for drawing a
 * page. SetCanvas is the centre: it takes the canvas resolution, lets the content fit itself,
 * settles the zoom, scales the canvas and derives the content rectangle from sheet and margins.
 * The conversion methods read the resolution and zoom held in the fields, so their results follow
 * the last canvas set.
 */
#include "Quilprinter.h"

#include "PrintSupport.h"
#include "WinApi.h"

#include <cmath>
#include <cstdint>

namespace {

// Integer division cuts toward zero to a multiple of step: 127 with step 50 gives 100, -127 gives
// -100. A step of 0 or less leaves the value alone.
int ToStep(int value, int step) { return step > 0 ? value / step * step : value; }

int ZoomLength(int dmm, int dpi, double zoom, int step)
{
    if (zoom == 0) return 0;
    // The 64-bit product keeps a long length times the resolution from overflowing an int. For
    // 2100 tenths at 96 dpi and zoom 0.5 this is 201600 / 127 = 1587.4, cut to 1587.
    const double value = static_cast<double>(static_cast<int64_t>(ToStep(dmm, step)) * dpi) / (254 * zoom);
    // Casting a double outside the int range is undefined, so such lengths give 0.
    if (!std::isfinite(value) || std::fabs(value) > INT32_MAX) return 0;
    return static_cast<int>(value);
}

} // namespace

TQuilPrinter::TQuilPrinter(TComponent* owner) : TImage(owner), FRemarkFont(std::make_unique<TFont>()) {}

TQuilPrinter::~TQuilPrinter()
{
    Destroying();
    // The editor is not owned here and may still hold a style from FStyles, which is destroyed
    // right after this body.
    if (FQuilStyleEditor) FQuilStyleEditor->SetQuilStyle(nullptr);
}

void TQuilPrinter::Invalidate()
{
    ++invalidates_;
    InvalidateControl(this);
}

void TQuilPrinter::SetStyleEditor(TQuilStyle* style, const AnsiString& text)
{
    if (!FQuilStyleEditor) return;
    FQuilStyleEditor->SetQuilStyle(style);
    FQuilStyleEditor->SetText(ToClsString(text));
}

bool TQuilPrinter::DrawCustomPage(TCanvas* canvas, int)
{
    if (canvas && FHorizontalPages > 0 && !FComputingForPrint) canvas->TextOut(0, 0, Name());
    return true;
}

void TQuilPrinter::Compute(TCanvas*)
{
    FHorizontalPages = 1;
    FVerticalPages = 1;
    FLeftMarginPixels = ZoomDmmToPixelX(PageLeftMargin);
    FTopMarginPixels = ZoomDmmToPixelY(PageTopMargin);
    FRightMarginPixels = ZoomDmmToPixelX(PageRightMargin);
    FBottomMarginPixels = ZoomDmmToPixelY(PageBottomMargin);
}

int TQuilPrinter::GetPageWidthPixels() const { return MulDiv(GetRealPageWidth(), FDpiX, 254); }
int TQuilPrinter::GetPageHeightPixels() const { return MulDiv(GetRealPageHeight(), FDpiY, 254); }

bool TQuilPrinter::SetPageFromDefaultPrinter()
{
    int width = 0, height = 0, orientation = 0;
    if (!DefaultPrinterSheet(width, height, orientation)) return false;
    // The sheet is stored in portrait position: a landscape sheet of 297 by 210 becomes 2100 by
    // 2970, and GetRealPageWidth swaps it again for layout.
    PageWidthDmm = (orientation ? height : width) * 10;
    PageHeightDmm = (orientation ? width : height) * 10;
    PageOrientation = orientation;
    return true;
}

void TQuilPrinter::SetPageRotate(int page) { FRotatedPages.PutValue(page, 1, 0); }

void TQuilPrinter::SetFirstPageNumber(int n)
{
    if (n > 0) FFirstPageNumber = n;
}

int TQuilPrinter::DmmToPixelX(int dmm, int step) const
{
    return FDpiX == 0 ? 0 : MulDiv(ToStep(dmm, step), FDpiX, 254);
}

int TQuilPrinter::DmmToPixelY(int dmm, int step) const
{
    return FDpiY == 0 ? 0 : MulDiv(ToStep(dmm, step), FDpiY, 254);
}

int TQuilPrinter::PixelToDmmX(int pixels, int step) const
{
    // The step applies to the tenths, so here it comes after the conversion: 96 pixels at 96 dpi
    // are 254 tenths, which step 50 cuts to 250.
    return FDpiX == 0 ? 0 : ToStep(MulDiv(pixels, 254, FDpiX), step);
}

int TQuilPrinter::PixelToDmmY(int pixels, int step) const
{
    return FDpiY == 0 ? 0 : ToStep(MulDiv(pixels, 254, FDpiY), step);
}

int TQuilPrinter::ZoomDmmToPixelX(int dmm, int step) const { return ZoomLength(dmm, FDpiX, FPageZoomWidth, step); }
int TQuilPrinter::ZoomDmmToPixelY(int dmm, int step) const { return ZoomLength(dmm, FDpiY, FPageZoomHeight, step); }

void TQuilPrinter::SetAutoZoom(bool value)
{
    if (value == FAutoZoom) return;
    FAutoZoom = value;
    Invalidate();
}

void TQuilPrinter::SetPageZoomWidth(double value)
{
    // Written as a negation so that NaN is caught too. Clamping before the comparison means that
    // passing 0 at a zoom of 0.01 asks for no repaint.
    if (!(value > 0)) value = 0.01;
    if (value == FPageZoomWidth) return;
    FPageZoomWidth = value;
    Invalidate();
}

void TQuilPrinter::SetPageZoomHeight(double value)
{
    if (!(value > 0)) value = 0.01;
    if (value == FPageZoomHeight) return;
    FPageZoomHeight = value;
    Invalidate();
}

void TQuilPrinter::SetPageFrame(int value)
{
    if (value == FPageFrame) return;
    FPageFrame = value;
    Invalidate();
}

void TQuilPrinter::SetRemarkFont(const TFont* font)
{
    if (font) *FRemarkFont = *font;
}

void TQuilPrinter::SetCanvas(TCanvas* canvas, int w, int h)
{
    // The old adapter is replaced even when canvas is null, so pointers taken earlier from
    // CanvasAdapter() are no longer valid.
    FCanvasAdapter = std::make_unique<clsCanvasQuilPrinter>(this);
    if (!canvas) return;
    canvas->Brush.Style = bsSolid;
    FDpiX = canvas->PixelsPerInchX();
    FDpiY = canvas->PixelsPerInchY();
    if (FDpiX < 1) FDpiX = 96;
    if (FDpiY < 1) FDpiY = 96;
    {
        // The content measures its cells in their own styles; the canvas keeps its own.
        const TFont font = canvas->Font;
        const TPen pen = canvas->Pen;
        const TBrush brush = canvas->Brush;
        // Runs after the resolution is known and before the automatic zoom, which reads the
        // content width this call may change.
        FitContent(canvas);
        canvas->Font = font;
        canvas->Pen = pen;
        canvas->Brush = brush;
    }

    if (FAutoZoom) {
        const int n = GetContentWidthDmm() + PageLeftMargin + PageRightMargin + 20;
        const int p = GetRealPageWidth();
        if (n != 0 && p != 0) {
            // Content of 3800 tenths with side margins of 50 gives n = 3920; on a sheet of 2100
            // the factor is 0.536 - 0.02 = 0.516. The limits below mean that automatic zoom
            // shrinks but never enlarges.
            double z = static_cast<double>(p) / n - 0.02;
            if (z >= 1) z = 1.0;
            if (z <= 0.01) z = 0.01;
            FPageZoomWidth = z;
            FPageZoomHeight = z;
        }
    }
    // A zoom of 0 or less would make every length infinite; it means the smallest scale.
    if (FPageZoomWidth <= 0) FPageZoomWidth = 0.01;
    if (FPageZoomHeight <= 0) FPageZoomHeight = 0.01;
    const bool zoomed = FPageZoomWidth != 1 || FPageZoomHeight != 1;
    if (zoomed) {
        const TRect clip = CanvasClipBox(canvas);
        canvas->FillRect({0, 0, clip.Right + 1, clip.Bottom + 1});
        // Composed with what is there, so a turned page stays turned.
        ComposeCanvasScale(canvas, FPageZoomWidth, FPageZoomHeight);
    }

    if (FPrinting) {
        const TRect clip = CanvasClipBox(canvas);
        FWidthPixels = w ? w : clip.Width();
        FHeightPixels = h ? h : clip.Height();
    } else {
        FWidthPixels = w ? w : DmmToPixelX(GetRealPageWidth());
        FHeightPixels = h ? h : DmmToPixelY(GetRealPageHeight());
        // The control takes its size before the division by the zoom below, so zooming does not
        // resize the sheet on screen.
        SetControlSize(this, FWidthPixels, FHeightPixels);
    }

    const TPoint offset = CanvasPhysicalOffset(canvas);
    FOffsetX = offset.X;
    FOffsetY = offset.Y;

    // A printer run without a known sheet read its clip box after the scale: already scaled.
    if (zoomed && (!FPrinting || w != 0 || h != 0)) {
        // A shrunk canvas needs more logical units to cover the same pixels: 800 pixels at zoom
        // 0.5 become 1600 units.
        FWidthPixels = static_cast<int>(FWidthPixels / FPageZoomWidth);
        FOffsetX = static_cast<int>(FOffsetX / FPageZoomWidth);
        FHeightPixels = static_cast<int>(FHeightPixels / FPageZoomHeight);
        FOffsetY = static_cast<int>(FOffsetY / FPageZoomHeight);
    }

    // Needs the final zoom: divided by it, the margins keep their physical size while the content
    // shrinks.
    FLeftMarginPixels = ZoomDmmToPixelX(PageLeftMargin);
    FTopMarginPixels = ZoomDmmToPixelY(PageTopMargin);
    FRightMarginPixels = ZoomDmmToPixelX(PageRightMargin);
    FBottomMarginPixels = ZoomDmmToPixelY(PageBottomMargin);
    // From here on both sizes describe the content area, no longer the sheet.
    FWidthPixels -= FLeftMarginPixels + FRightMarginPixels;
    FHeightPixels -= FTopMarginPixels + FBottomMarginPixels;

    if (!Remark.isEmpty()) {
        canvas->Font = *FRemarkFont;
        FHeightPixels -= canvas->TextHeight(QStringLiteral("M"));
    }

    FContentRect = {FLeftMarginPixels, FTopMarginPixels, FLeftMarginPixels + FWidthPixels,
                    FTopMarginPixels + FHeightPixels};
    FInsideMarginsPixels = {DmmToPixelX(InsideMarginLeft), DmmToPixelY(InsideMarginTop),
                            DmmToPixelX(InsideMarginRight), DmmToPixelY(InsideMarginBottom)};
    FCanvasAdapter->Setup(canvas, FContentRect, FInsideMarginsPixels);

    canvas->FillRect(CanvasClipBox(canvas));

    for (int i = 0; i < FStyles.Count(); ++i) {
        TQuilStyle* style = FStyles.Item(i);
        if (!style) continue;
        // The styles outlive a canvas, so their pen widths are set again for each resolution. A
        // pen of 1 tenth at 96 dpi is 0.38 pixel; the minimum of 1 keeps it from becoming 0.
        const int width = DmmToPixelY(style->PenWidthDmm);
        if (style->Pen()) style->Pen()->Width = width < 1 ? 1 : width;
    }
}

void TQuilPrinter::ResetCanvas(TCanvas* canvas) { ResetCanvasTransform(canvas); }
