/*
 * Draws through a QPainter with the pen, brush, font and coordinate habits of the class library,
 * and loads and saves BMP and JPEG pictures. TCanvas keeps its own Pen, Brush and Font and applies
 * them to the painter just before drawing; an optional layout resolution makes it measure text
 * independently of the device. A bitmap opens a painter on its image at the first Canvas call and
 * must close it before the image is replaced. JPEG goes straight to libjpeg, whose errors return
 * by longjmp and end as a false result.
 */
#include "Graphics.h"

#include "Classes.h"
#include "WinApi.h"

#include <QBuffer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

namespace {

QPalette::ColorRole SystemRole(int index)
{
    switch (index) {
    case 5: return QPalette::Base;
    case 8: return QPalette::Text;
    case 13: return QPalette::Highlight;
    case 14: return QPalette::HighlightedText;
    case 15: return QPalette::Button;
    case 16: return QPalette::Dark;
    case 18: return QPalette::ButtonText;
    case 20: return QPalette::Light;
    case 23: return QPalette::ToolTipText;
    case 24: return QPalette::ToolTipBase;
    default: return QPalette::Window;
    }
}

Qt::PenStyle QtPenStyle(TPenStyle style)
{
    switch (style) {
    case psDash: return Qt::DashLine;
    case psDot: return Qt::DotLine;
    case psDashDot: return Qt::DashDotLine;
    case psDashDotDot: return Qt::DashDotDotLine;
    case psClear: return Qt::NoPen;
    default: return Qt::SolidLine;
    }
}

Qt::BrushStyle QtBrushStyle(TBrushStyle style)
{
    switch (style) {
    case bsClear: return Qt::NoBrush;
    case bsHorizontal: return Qt::HorPattern;
    case bsVertical: return Qt::VerPattern;
    case bsFDiagonal: return Qt::FDiagPattern;
    case bsBDiagonal: return Qt::BDiagPattern;
    case bsCross: return Qt::CrossPattern;
    case bsDiagCross: return Qt::DiagCrossPattern;
    default: return Qt::SolidPattern;
    }
}

} // namespace

QColor ColorToQColor(TColor color)
{
    if (color == clNone) return QColor(Qt::transparent);
    if (color == clDefault) color = clWindow;
    const uint32_t value = static_cast<uint32_t>(color);
    // A top byte of 0xFF marks a system colour, whose low byte is the index for SystemRole; it is
    // looked up in the palette at the time of the call. Other values hold red in the low byte:
    // 0x00804020 is red 32, green 64, blue 128.
    if ((value & 0xFF000000u) == 0xFF000000u) return QGuiApplication::palette().color(SystemRole(value & 0xFF));
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color)
{
    if (color.alpha() == 0) return clNone;
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

// The faces the program names that Linux lacks: metric-alike free faces stand in, so pages
// keep their line breaks on every machine.
void InstallFontSubstitutions()
{
    static const bool installed = [] {
        QFont::insertSubstitution(QStringLiteral("Verdana"), QStringLiteral("DejaVu Sans"));
        QFont::insertSubstitution(QStringLiteral("Arial"), QStringLiteral("Liberation Sans"));
        return true;
    }();
    (void)installed;
}

QFont TFont::ToQFont() const
{
    InstallFontSubstitutions();
    QFont font(Name);
    font.setPointSize(Size > 0 ? Size : 8);
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    return font;
}

TCanvas::TCanvas(QPainter* painter) : painter_(painter) {}

int TCanvas::PixelsPerInchX() const { return layoutDpi_ > 0 ? layoutDpi_ : painter_->device()->logicalDpiX(); }
int TCanvas::PixelsPerInchY() const { return layoutDpi_ > 0 ? layoutDpi_ : painter_->device()->logicalDpiY(); }

// Fixes the resolution that text is measured and lengths are converted at, whatever device is
// painted on; zero or less returns to the device's own. The one-pixel image is not drawn on and
// exists to carry the resolution for QFontMetrics: 96 dpi becomes 3780 dots per metre, which Qt
// turns back into 96.
void TCanvas::SetLayoutDpi(int dpi)
{
    layoutDpi_ = dpi > 0 ? dpi : 0;
    reference_.reset();
    if (layoutDpi_ == 0) return;
    reference_ = std::make_unique<QImage>(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(layoutDpi_ / 0.0254);
    reference_->setDotsPerMeterX(dotsPerMetre);
    reference_->setDotsPerMeterY(dotsPerMetre);
}

const QPaintDevice* TCanvas::MeasuringDevice() const
{
    return reference_ ? static_cast<const QPaintDevice*>(reference_.get()) : painter_->device();
}
// 254 tenths of a millimetre are one inch, so 254 gives 96 pixels at 96 dpi and 127 gives 48.
int TCanvas::TenthsToPixelsX(int tenths) const { return MulDiv(tenths, PixelsPerInchX(), 254); }
int TCanvas::TenthsToPixelsY(int tenths) const { return MulDiv(tenths, PixelsPerInchY(), 254); }

// Copies Pen to the painter, along with a composition mode that stays set until the next UsePen.
// DrawTextLine therefore sets the plain mode itself, or text after an XOR line would be mixed with
// its background.
void TCanvas::UsePen()
{
    QPen pen(ColorToQColor(Pen.Color));
    pen.setWidth(Pen.Width < 1 ? 1 : Pen.Width);
    pen.setStyle(QtPenStyle(Pen.Style));
    painter_->setPen(pen);
    switch (Pen.Mode) {
    case pmXor: painter_->setCompositionMode(QPainter::RasterOp_SourceXorDestination); break;
    case pmNotXor: painter_->setCompositionMode(QPainter::RasterOp_NotSourceXorDestination); break;
    default: painter_->setCompositionMode(QPainter::CompositionMode_SourceOver); break;
    }
}

void TCanvas::UseBrush() { painter_->setBrush(QBrush(ColorToQColor(Brush.Color), QtBrushStyle(Brush.Style))); }

// On a 600 dpi device with a layout of 96, a 10 point font is set at 1.6 points, and a view scale
// of 600 / 96 = 6.25 brings it back to 10.
void TCanvas::UseFont()
{
    QFont font = Font.ToQFont();
    // The painter's view scales the layout's sizes up to the device, so the font is given at
    // the size that comes out right after that scale.
    if (layoutDpi_ > 0) font.setPointSizeF(font.pointSizeF() * layoutDpi_ / painter_->device()->logicalDpiY());
    painter_->setFont(font);
}

void TCanvas::DrawTextLine(int x, int y, const AnsiString& text)
{
    UseFont();
    const QFontMetrics metrics(Font.ToQFont(), MeasuringDevice());
    painter_->save();
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    // Moving the origin to the text's corner first makes it the centre of the rotation. Escapement
    // counts tenths of a degree counterclockwise while Qt turns clockwise, hence the minus: 900
    // makes the text run upwards.
    painter_->translate(x, y);
    if (Font.Escapement != 0) painter_->rotate(-Font.Escapement / 10.0);
    if (Brush.Style != bsClear)
        painter_->fillRect(0, 0, metrics.horizontalAdvance(text), metrics.lineSpacing(), ColorToQColor(Brush.Color));
    painter_->setPen(ColorToQColor(Font.Color));
    painter_->drawText(0, metrics.ascent(), text);
    painter_->restore();
    penPos_ = {x + metrics.horizontalAdvance(text), y};
}

void TCanvas::TextOut(int x, int y, const AnsiString& text) { DrawTextLine(x, y, text); }

void TCanvas::TextRect(const TRect& rect, int x, int y, const AnsiString& text)
{
    painter_->save();
    if (Brush.Style != bsClear)
        painter_->fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(), ColorToQColor(Brush.Color));
    painter_->setClipRect(rect.Left, rect.Top, rect.Width(), rect.Height(), Qt::IntersectClip);
    DrawTextLine(x, y, text);
    painter_->restore();
}

// Saves the whole painter state, not just the clip, so the destructor also takes back pens, fonts
// and transforms set meanwhile. Clips on one canvas must end in the reverse order of their making,
// and before the painter does.
TCanvasClip::TCanvasClip(TCanvas& canvas, const TRect& rect) : painter_(canvas.Painter())
{
    if (!painter_) return;
    painter_->save();
    painter_->setClipRect(rect.Left, rect.Top, rect.Width(), rect.Height(), Qt::IntersectClip);
}

TCanvasClip::~TCanvasClip()
{
    if (painter_) painter_->restore();
}

int TCanvas::TextWidth(const AnsiString& text) const
{
    return QFontMetrics(Font.ToQFont(), MeasuringDevice()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const AnsiString&) const
{
    return QFontMetrics(Font.ToQFont(), MeasuringDevice()).lineSpacing();
}

void TCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear) return;
    painter_->fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(),
                       QBrush(ColorToQColor(Brush.Color), QtBrushStyle(Brush.Style)));
}

// right and bottom lie just outside the figure: with a pen one pixel wide, 0, 0, 10, 10 covers
// pixels 0 to 9 both ways, which Qt draws from a width and height of 9.
void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    UsePen();
    UseBrush();
    // Qt's outline covers one more pixel to the right and below than the class library's.
    painter_->drawRect(left, top, right - left - 1, bottom - top - 1);
}

void TCanvas::Ellipse(int left, int top, int right, int bottom)
{
    UsePen();
    UseBrush();
    painter_->drawEllipse(left, top, right - left - 1, bottom - top - 1);
}

void TCanvas::RoundRect(int left, int top, int right, int bottom, int width, int height)
{
    UsePen();
    UseBrush();
    // width and height are those of the whole corner ellipse, while Qt wants its radii, hence the
    // halves.
    painter_->drawRoundedRect(QRect(left, top, right - left - 1, bottom - top - 1), width / 2.0, height / 2.0,
                              Qt::AbsoluteSize);
}

void TCanvas::Polyline(const std::vector<TPoint>& points)
{
    if (points.empty()) return;
    UsePen();
    QPolygon polygon;
    for (const TPoint& point : points) polygon << QPoint(point.X, point.Y);
    painter_->drawPolyline(polygon);
}

void TCanvas::Draw(int x, int y, const TGraphic& graphic)
{
    if (graphic.Empty()) return;
    painter_->drawImage(x, y, graphic.Image());
}

void TCanvas::StretchDraw(const TRect& rect, const TGraphic& graphic)
{
    if (graphic.Empty()) return;
    painter_->drawImage(QRect(rect.Left, rect.Top, rect.Width(), rect.Height()), graphic.Image());
}

TRect TCanvas::ClipRect() const
{
    QRect area(0, 0, painter_->device()->width(), painter_->device()->height());
    // A canvas laid out at its own resolution reaches the device in the layout's units.
    if (layoutDpi_ > 0) area = painter_->combinedTransform().inverted().mapRect(QRectF(area)).toAlignedRect();
    if (painter_->hasClipping()) area = painter_->clipBoundingRect().toAlignedRect();
    // QRect's right and bottom are the last pixels inside, one less than the edges TRect has here,
    // so those are made from the width and height.
    return {area.left(), area.top(), area.left() + area.width(), area.top() + area.height()};
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y)
{
    UsePen();
    const TPoint from = penPos_;
    if (from.X != x || from.Y != y) {
        // Stop one pixel short of the end point, as the class library does.
        const int dx = x - from.X, dy = y - from.Y;
        // From 0,0 to 10,0 there are 10 steps, k is 0.9 and the line ends at 9,0. The test above
        // keeps steps from being zero in the division.
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const double k = (steps - 1.0) / steps;
        painter_->drawLine(QPointF(from.X, from.Y), QPointF(from.X + dx * k, from.Y + dy * k));
    }
    // The pen goes to the full end point, so a following line starts with the pixel left out here
    // and a chain of lines has no gaps.
    penPos_ = {x, y};
}

bool TGraphic::SaveToFile(const AnsiString& fileName) const
{
    TMemoryStream stream;
    return SaveToStream(stream) && stream.SaveToFile(fileName);
}

TBitmap::TBitmap(int width, int height, bool monochrome)
    : TGraphic()
{
    image_ = QImage(width, height, monochrome ? QImage::Format_Mono : QImage::Format_RGB32);
    if (monochrome) {
        image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image_.fill(1);
    } else {
        image_.fill(Qt::white);
    }
}

TBitmap::TBitmap() = default;

// Copies the pixels alone: painter_ and canvas_ are bound to the other bitmap's image, so the copy
// opens its own when asked.
TBitmap::TBitmap(const TBitmap& other) : TGraphic() { image_ = other.image_; }

TBitmap& TBitmap::operator=(const TBitmap& other)
{
    if (this != &other) Assign(other);
    return *this;
}

TBitmap::~TBitmap() { Changing(); }

// Hands out the same canvas until Changing ends it, after which the old pointer dangles and the
// canvas must be asked for again. Null and monochrome images get none.
TCanvas* TBitmap::Canvas()
{
    if (canvas_) return canvas_.get();
    if (image_.isNull() || Monochrome()) return nullptr;
    painter_ = std::make_unique<QPainter>(&image_);
    canvas_ = std::make_unique<TCanvas>(painter_.get());
    return canvas_.get();
}

// Has to run before image_ is replaced or destroyed, because the painter is open on it. The canvas
// goes first since it holds a plain pointer to the painter.
void TBitmap::Changing()
{
    canvas_.reset();
    painter_.reset();
}

const unsigned char* TBitmap::ScanLine(int row) const
{
    return row >= 0 && row < image_.height() ? image_.constScanLine(row) : nullptr;
}

// Unlike the const version, scanLine first detaches pixels shared with a copy, so writing through
// the pointer leaves the copy as it was.
unsigned char* TBitmap::ScanLine(int row) { return row >= 0 && row < image_.height() ? image_.scanLine(row) : nullptr; }

namespace {

QByteArray RemainingBytes(TMemoryStream& stream)
{
    const int position = stream.Position();
    QByteArray bytes(reinterpret_cast<const char*>(stream.Memory()) + position, stream.Size() - position);
    stream.SetPosition(stream.Size());
    return bytes;
}

// libjpeg reports a fatal error by calling error_exit; it must not return, so it jumps back.
struct JpegError {
    // Must stay the first member: JpegErrorExit casts libjpeg's pointer to the manager back to a
    // JpegError to reach jump.
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void JpegErrorExit(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

// A damaged file answers through the result; libjpeg's own messages would only go to stderr.
void JpegSilence(j_common_ptr) {}

// Kept free of objects with destructors between setjmp and the jump.
bool DecodeJpeg(const unsigned char* data, unsigned long size, QImage& image)
{
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegSilence;
    // setjmp gives 0 here and 1 when JpegErrorExit jumps back. It stands before
    // jpeg_create_decompress because that call can already fail; info starts zeroed, so destroying
    // it then is allowed.
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, size);
    jpeg_read_header(&info, TRUE);
    // Set between the header, which fills in a default, and the start, which fixes the output: a
    // greyscale file then also comes out as three bytes a pixel, the layout of Format_RGB888 rows.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    if (info.output_components != 3 || info.output_width > 65535 || info.output_height > 65535) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    image = QImage(static_cast<int>(info.output_width), static_cast<int>(info.output_height), QImage::Format_RGB888);
    if (image.isNull()) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height) {
        JSAMPROW row = image.scanLine(static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

bool EncodeJpeg(const QImage& rgb, int quality, unsigned char** out, unsigned long* outSize)
{
    jpeg_compress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = JpegErrorExit;
    error.manager.output_message = JpegSilence;
    if (setjmp(error.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // libjpeg allocates the buffer itself when *out is null, and the caller has to free it
    // whatever the result.
    jpeg_mem_dest(&info, out, outSize);
    info.image_width = static_cast<JDIMENSION>(rgb.width());
    info.image_height = static_cast<JDIMENSION>(rgb.height());
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    // The defaults depend on in_color_space, so that is set first; they also set a quality, so the
    // caller's follows.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, std::clamp(quality, 1, 100), TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.constScanLine(static_cast<int>(info.next_scanline)));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

bool TBitmap::LoadFromStream(TMemoryStream& stream)
{
    Changing();
    image_ = QImage::fromData(RemainingBytes(stream), "BMP");
    return !image_.isNull();
}

bool TBitmap::SaveToStream(TMemoryStream& stream) const
{
    if (image_.isNull()) return false;
    // The BMP is built in memory first, so a failed save writes nothing to the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image_.save(&buffer, "BMP")) return false;
    stream.Write(bytes.constData(), static_cast<int>(bytes.size()));
    return true;
}

bool TJPEGImage::LoadFromStream(TMemoryStream& stream)
{
    const int position = stream.Position();
    const auto size = static_cast<unsigned long>(stream.Size() - position);
    stream.SetPosition(stream.Size());
    QImage image;
    if (size == 0 || !DecodeJpeg(stream.Memory() + position, size, image)) {
        image_ = QImage();
        return false;
    }
    image_ = image;
    return true;
}

bool TPicture::LoadFromFile(const AnsiString& fileName)
{
    // Dropping the old graphic first means a failed load leaves the picture empty. The lowercased
    // extension picks the class, so PHOTO.JPG is read as JPEG, and other extensions fail before
    // the file is opened.
    graphic_.reset();
    const QString extension = QFileInfo(fileName).suffix().toLower();
    std::unique_ptr<TGraphic> graphic;
    if (extension == "bmp") graphic = std::make_unique<TBitmap>();
    else if (extension == "jpg" || extension == "jpeg") graphic = std::make_unique<TJPEGImage>();
    else return false;
    TMemoryStream stream;
    if (!stream.LoadFromFile(fileName) || !graphic->LoadFromStream(stream)) return false;
    graphic_ = std::move(graphic);
    return true;
}

bool TJPEGImage::SaveToStream(TMemoryStream& stream) const
{
    if (image_.isNull()) return false;
    const QImage rgb = image_.convertToFormat(QImage::Format_RGB888);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    const bool encoded = EncodeJpeg(rgb, CompressionQuality, &out, &outSize);
    if (encoded) stream.Write(out, static_cast<int>(outSize));
    std::free(out);
    return encoded;
}
