#include "PrintSupport.h"

#include <QFontDialog>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <cmath>

namespace {

// Where a printer's printable area begins on its sheet, in device pixels; 0 for other devices.
TPoint PrintableOffset(QPaintDevice* device)
{
    auto* printer = dynamic_cast<QPrinter*>(device);
    if (!printer) return {};
    const QRect paper = printer->pageLayout().fullRectPixels(printer->resolution());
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
    canvas->Painter()->setWorldTransform(QTransform::fromScale(scaleX, scaleY), true);
}

void SetCanvasTurned(TCanvas* canvas, int pageWidth)
{
    if (!canvas || !canvas->Painter()) return;
    // Single-precision cosine and sine of a right angle, as the device computes them.
    const float angle = static_cast<float>(M_PI / 2);
    const double c = std::cos(angle), s = std::sin(angle);
    canvas->Painter()->setWorldTransform(QTransform(c, s, -s, c, pageWidth, 0), false);
}

void ResetCanvasTransform(TCanvas* canvas)
{
    if (!canvas || !canvas->Painter()) return;
    canvas->Painter()->setWorldTransform(QTransform(), false);
}

void LayOutCanvasOnSheet(TCanvas* canvas, int dpi)
{
    if (!canvas || !canvas->Painter() || dpi < 1) return;
    QPainter* painter = canvas->Painter();
    const TPoint offset = PrintableOffset(painter->device());
    canvas->SetLayoutDpi(dpi);
    painter->setWindow(0, 0, dpi, dpi);
    painter->setViewport(-offset.X, -offset.Y, painter->device()->logicalDpiX(), painter->device()->logicalDpiY());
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
        area = painter->combinedTransform().inverted().mapRect(device);
    }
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
    font.Size = chosen.pointSize() > 0 ? chosen.pointSize() : font.Size;
    font.Style = (chosen.bold() ? fsBold : 0) | (chosen.italic() ? fsItalic : 0) |
                 (chosen.underline() ? fsUnderline : 0) | (chosen.strikeOut() ? fsStrikeOut : 0);
    return true;
}
