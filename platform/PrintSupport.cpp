/*
 * Functions that prepare a TCanvas's QPainter for printing and answer questions about sheet and
 * clip, with helpers for controls and the font dialog. Two mappings stack on a canvas:
 * LayOutCanvasOnSheet sets the painter's window and viewport, while the scale, turn and reset
 * functions touch just the world transform, which is applied first. A page can so be laid out once
 * and turned or scaled afterwards. Without a canvas or painter the canvas functions do nothing or
 * return an empty result.
 */
#include "PrintSupport.h"

#include <QFontDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <cmath>

namespace {

// Where a printer's printable area begins on its sheet, in device pixels; 0 for other devices.
TPoint PrintableOffset(QPaintDevice* device)
{
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer) return {};
    const QRect paper = printer->pageLayout().fullRectPixels(printer->resolution());
    // In full page mode both rectangles coincide and the offset is 0; otherwise it is the left and
    // top margin in pixels.
    const QRect paint = printer->pageLayout().paintRectPixels(printer->resolution());
    return {paint.left() - paper.left(), paint.top() - paper.top()};
}

} // namespace

void SetCanvasScale(TCanvas* canvas, double scaleX, double scaleY)
{
    if (!canvas || !canvas->Painter()) return;
    canvas->Painter()->setWorldTransform(QTransform::fromScale(scaleX, scaleY), false);
}

void ComposeCanvasScale(TCanvas* canvas, double scaleX, double scaleY)
{
    if (!canvas || !canvas->Painter()) return;
    // With true the new scale acts on a point before the transform already there, so calls
    // multiply: 2 after 3 gives 6.
    canvas->Painter()->setWorldTransform(QTransform::fromScale(scaleX, scaleY), true);
}

void SetCanvasTurned(TCanvas* canvas, int pageWidth)
{
    if (!canvas || !canvas->Painter()) return;
    // Single-precision cosine and sine of a right angle, as the device computes them.
    const float angle = static_cast<float>(M_PI / 2);
    const double c = std::cos(angle), s = std::sin(angle);
    // At width 2000 the point 100, 30 lands on 1970, 100. The shift by pageWidth brings back onto
    // the sheet what the rotation alone would put at negative x.
    canvas->Painter()->setWorldTransform(QTransform(c, s, -s, c, pageWidth, 0), false);
}

void ResetCanvasTransform(TCanvas* canvas)
{
    if (!canvas || !canvas->Painter()) return;
    canvas->Painter()->setWorldTransform(QTransform(), false);
}

void LayOutCanvasOnSheet(TCanvas* canvas, int dpi, double pageWidthMm, double pageHeightMm)
{
    if (!canvas || !canvas->Painter() || dpi < 1) return;
    QPainter* painter = canvas->Painter();
    QPaintDevice* device = painter->device();
    const TPoint offset = PrintableOffset(device);
    double scale = 1;
    QPointF margin;
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (printer && pageWidthMm > 0 && pageHeightMm > 0) {
        const QSizeF sheet = printer->pageLayout().fullRect(QPageLayout::Millimeter).size();
        // Within half a millimetre the page is the sheet: drawn as it is.
        if (std::abs(sheet.width() - pageWidthMm) > 0.5 || std::abs(sheet.height() - pageHeightMm) > 0.5) {
            // The smaller ratio keeps the whole page on the sheet: 216 x 279 mm on 210 x 297 gives
            // min(0.972, 1.065) = 0.972, with no margin at the sides and about 12.9 mm above and
            // below.
            scale = std::min(sheet.width() / pageWidthMm, sheet.height() / pageHeightMm);
            margin = QPointF((sheet.width() - pageWidthMm * scale) / 2 * device->logicalDpiX() / 25.4,
                             (sheet.height() - pageHeightMm * scale) / 2 * device->logicalDpiY() / 25.4);
        }
    }
    canvas->SetLayoutDpi(dpi);
    // A view of many inches, so that a scale's rounding to whole device pixels stays invisible.
    constexpr int kInches = 64;
    // At dpi 100 on a 600 dpi device the window is 6400 units and the unscaled viewport 38400
    // pixels, so one unit is 6 pixels.
    painter->setWindow(0, 0, dpi * kInches, dpi * kInches);
    // Viewport coordinates start at the printable area's corner, so its offset is taken off;
    // without that the drawing would shift right and down by the margins.
    painter->setViewport(static_cast<int>(std::lround(margin.x())) - offset.X,
                         static_cast<int>(std::lround(margin.y())) - offset.Y,
                         static_cast<int>(std::lround(device->logicalDpiX() * kInches * scale)),
                         static_cast<int>(std::lround(device->logicalDpiY() * kInches * scale)));
}

TRect CanvasClipBox(const TCanvas* canvas)
{
    if (!canvas || !canvas->Painter()) return {};
    QPainter* painter = canvas->Painter();
    QRectF area;
    if (painter->hasClipping()) {
        area = painter->clipBoundingRect();
    } else {
        const QRectF device(0, 0, painter->device()->width(), painter->device()->height());
        // The device's area is mapped back through viewport, window and world transform, since
        // callers want logical units.
        area = painter->combinedTransform().inverted().mapRect(device);
    }
    // Rounds outward, and right and bottom lie one past the last unit: 0.5 to 10.2 becomes 0 to
    // 11.
    const QRect box = area.toAlignedRect();
    return {box.left(), box.top(), box.left() + box.width(), box.top() + box.height()};
}

TPoint CanvasPhysicalOffset(const TCanvas* canvas)
{
    // A canvas laid out on its sheet has the sheet's corner at 0, 0 already.
    if (!canvas || !canvas->Painter() || canvas->LayoutDpi() > 0) return {};
    return PrintableOffset(canvas->Painter()->device());
}

bool DefaultPrinterSheet(int& widthMm, int& heightMm, int& orientation)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) return false;
    QPrinter printer(info);
    const QPageLayout layout = printer.pageLayout();
    const QSizeF size = layout.fullRect(QPageLayout::Millimeter).size();
    // Adding 0.5 before the cut rounds to the nearest millimetre: 215.9 becomes 216, 279.4 becomes
    // 279.
    widthMm = static_cast<int>(size.width() + 0.5);
    heightMm = static_cast<int>(size.height() + 0.5);
    orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
    return true;
}

void SetControlSize(TControl* control, int width, int height)
{
    if (control && control->Widget()) control->Widget()->resize(width, height);
}

void InvalidateControl(TControl* control)
{
    if (control && control->Widget()) control->Widget()->update();
}

bool ExecuteFontDialog(TFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, font.ToQFont());
    if (!ok) return false;
    font.Name = chosen.family();
    // The point size is -1 for a font sized in pixels; the old size then stays.
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
    font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                 (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
    return true;
}
