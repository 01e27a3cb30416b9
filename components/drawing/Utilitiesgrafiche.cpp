/*
 * Converts lengths, draws shapes, pictures and text on a canvas, and captures widgets as bitmaps.
 * The converters share one formula, based on 254 tenths of a millimetre to the inch, and
 * MmToPixels goes through DmmToPixels. The captures all start from one grab in a fixed pixel
 * format, which is then written to a stream, a file or a temporary file that the desktop opens.
 * Pen, brush and font are state of the canvas: some functions put back what they change, while
 * others, such as SelectColors and NewFont, exist to leave it changed.
 */
#include "Utilitiesgrafiche.h"

#include "Files.h"
#include "Utilitiescomuni.h"
#include "WinApi.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <algorithm>
#include <cstring>

using quilbase::clsString;

namespace {

// Adding a half before the cut to an integer rounds to the nearest step: with a grid of 5, 17
// gives 3.9, so 15, and 18 gives 4.1, so 20. The grid is a divisor, so callers check that it is
// above 0 first.
int SnapToGrid(int value, int grid)
{
    return grid * static_cast<int>(static_cast<double>(value) / grid + 0.5);
}

// The format is fixed at four bytes a pixel, so that ControlToBmp can copy bytes between the rows
// of two captures.
QImage Capture(QWidget& widget) { return widget.grab().toImage().convertToFormat(QImage::Format_RGB32); }

} // namespace

int DmmToPixels(const TCanvas* canvas, int tenths, int grid)
{
    if (!canvas || tenths == 0) return 0;
    // The grid is in tenths of a millimetre, so the snap comes before the conversion. At 96 pixels
    // per inch, 100 tenths become 38 pixels.
    if (grid > 0) tenths = SnapToGrid(tenths, grid);
    return MulDiv(tenths, canvas->PixelsPerInchY(), 254);
}

int MmToPixels(const TCanvas* canvas, int millimetres)
{
    return canvas ? DmmToPixels(canvas, millimetres * 10) : 0;
}

int PixelsToDmm(const TCanvas* canvas, int pixels, int grid)
{
    if (!canvas || pixels == 0) return 0;
    const int dpi = canvas->PixelsPerInchY();
    // The resolution is the divisor below, so a device reporting none gets 0 as its answer.
    if (dpi <= 0) return 0;
    const int tenths = MulDiv(pixels, 254, dpi);
    return grid >= 1 ? SnapToGrid(tenths, grid) : tenths;
}

void DrawLine(TCanvas* canvas, int x1, int y1, int x2, int y2)
{
    if (!canvas) return;
    canvas->MoveTo(x1, y1);
    canvas->LineTo(x2, y2);
}

void DrawFrame(TCanvas* canvas, const TRect& rect, TColor color, int width)
{
    if (!canvas) return;
    const TColor oldColor = canvas->Pen.Color;
    const int oldWidth = canvas->Pen.Width;
    canvas->Pen.Color = color;
    canvas->Pen.Width = width;
    // The first corner is repeated as the fifth point to close the outline.
    canvas->Polyline({{rect.Left, rect.Top}, {rect.Right, rect.Top}, {rect.Right, rect.Bottom},
                      {rect.Left, rect.Bottom}, {rect.Left, rect.Top}});
    canvas->Pen.Color = oldColor;
    canvas->Pen.Width = oldWidth;
}

void RectText(TCanvas* canvas, const TRect& rect, const clsString& text)
{
    if (!canvas) return;
    canvas->Rectangle(rect.Left, rect.Top, rect.Right, rect.Bottom);
    const int w = canvas->Pen.Width;
    // With a pen 2 wide, a rectangle from 10 to 50 leaves 12 to 48 for the text, so the text does
    // not run over the border.
    const TRect inner{rect.Left + w, rect.Top + w, rect.Right - w, rect.Bottom - w};
    canvas->TextRect(inner, inner.Left, inner.Top, ToAnsiString(text));
}

void DrawCircle(TCanvas* canvas, int x, int y, int radius)
{
    if (!canvas) return;
    canvas->Ellipse(x - radius, y - radius, x + radius, y + radius);
}

void DrawGrid(TCanvas* canvas, int width, int height, int columns, int rows, TColor color)
{
    if (!canvas || width <= 0 || height <= 0 || columns <= 0 || rows <= 0) return;
    const TColor oldColor = canvas->Pen.Color;
    canvas->Pen.Color = color;
    canvas->Pen.Mode = pmNotXor;
    auto widthFor = [](int n) { return 1 + (n % 5 == 0 ? 1 : 0) + (n % 10 == 0 ? 1 : 0); };
    for (int k = 0; k < columns; ++k) {
        // Each position is worked out from the index and not by adding a step, so rounding does
        // not build up: 3 columns in 100 pixels stand at 0, 33 and 67. The far edge gets no line,
        // as k stops before the column count.
        const int x = MulDiv(k, width, columns);
        if (k % 5 == 0) canvas->TextOut(x, 0, QString::number(k));
        canvas->Pen.Width = widthFor(k);
        DrawLine(canvas, x, 0, x, height);
    }
    for (int r = 0; r < rows; ++r) {
        const int y = MulDiv(r, height, rows);
        if (r % 2 == 0) canvas->TextOut(0, y, QString::number(r));
        canvas->Pen.Width = widthFor(r);
        DrawLine(canvas, 0, y, width, y);
    }
    // The colour is the caller's again, but the width and mode are set to 1 and pmCopy whatever
    // they were before.
    canvas->Pen.Width = 1;
    canvas->Pen.Mode = pmCopy;
    canvas->Pen.Color = oldColor;
}

void ClearCanvas(TCanvas* canvas, int width, int height)
{
    DrawSmartFrame(canvas, 1, 0, 0, width, height, 0, 0, 0, clWhite, clWhite, 0);
}

void MoveRect(TRect& rect, int dx, int dy)
{
    rect.Left += dx;
    rect.Right += dx;
    rect.Top += dy;
    rect.Bottom += dy;
}

void PaintPicture(const TPicture* picture, TCanvas* canvas, bool tile)
{
    if (!picture || !canvas || !picture->Graphic()) return;
    const TGraphic& graphic = *picture->Graphic();
    const int w = graphic.Width(), h = graphic.Height();
    if (w <= 0 || h <= 0) return;
    const TRect clip = canvas->ClipRect();
    // The grid cell holding a coordinate, also left of or above the origin.
    auto cellStart = [](int value, int step) { return (value >= 0 ? value / step : (value - step + 1) / step) * step; };
    // Starting at a cell boundary and not at the clip's edge keeps the pattern in place when just
    // a part is repainted. With a picture 10 wide, a clip starting at 25 begins at 20, and one at
    // -1 begins at -10.
    const int x0 = cellStart(clip.Left, w), y0 = cellStart(clip.Top, h);
    if (!tile) {
        canvas->Draw(x0, y0, graphic);
        return;
    }
    for (int y = y0; y < clip.Bottom; y += h)
        for (int x = x0; x < clip.Right; x += w) canvas->Draw(x, y, graphic);
}

void StretchPaintPicture(const TPicture* picture, TCanvas* canvas)
{
    if (!picture || !canvas || !picture->Graphic()) return;
    canvas->StretchDraw(canvas->ClipRect(), *picture->Graphic());
}

void PixelStretchBitmap(TCanvas* canvas, const TBitmap* bitmap, int x, int y, int width, int height)
{
    if (!canvas || !bitmap || !bitmap->Monochrome()) return;
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = clBlack;
    const int rows = bitmap->Height(), columns = bitmap->Width();
    if (rows == 0 || columns == 0) return;
    for (int i = 0; i < rows; ++i) {
        const unsigned char* line = bitmap->ScanLine(i);
        for (int byte = 0; byte < columns / 8; ++byte)
            for (int bit = 0; bit < 8; ++bit) {
                // The highest bit is the leftmost pixel, so bit 3 tests 0x10, the fourth pixel of
                // the byte. Set bits are left as the canvas has them.
                if (line[byte] & (0x80 >> bit)) continue;
                const int k = 8 * byte + bit;
                // Both edges come from the index, so a cell ends exactly where its neighbour
                // starts, without gaps or overlaps. With 24 columns in 32 pixels, the first edges
                // are 0, 1, 3 and 4, giving cells 1, 2 and 1 wide.
                canvas->FillRect({x + MulDiv(k, width, columns), y + MulDiv(i, height, rows),
                                  x + MulDiv(k + 1, width, columns), y + MulDiv(i + 1, height, rows)});
            }
    }
}

bool DrawMetaFile(TCanvas*, const clsString&, const TRect&) { return false; }

std::unique_ptr<TGraphic> LoadImageA(const clsString& bytes)
{
    std::unique_ptr<TGraphic> graphic;
    const auto b0 = static_cast<unsigned char>(bytes[0]), b1 = static_cast<unsigned char>(bytes[1]);
    if (bytes.Length() >= 2 && (b0 == 'B' || b0 == 'b') && (b1 == 'M' || b1 == 'm'))
        graphic = std::make_unique<TBitmap>();
    else if (bytes.Length() >= 2 && b0 == 0xFF && b1 == 0xD8)
        graphic = std::make_unique<TJPEGImage>();
    else
        return nullptr;
    TMemoryStream stream;
    stream.Write(bytes.c_str(), bytes.Length());
    // Writing leaves the position at the end, and the graphic has to read from the start.
    stream.SetPosition(0);
    graphic->LoadFromStream(stream);
    return graphic;
}

void ControlToBmp(TWinControl* control, TMemoryStream* stream, TGraphic* picture, TBitmap* previous)
{
    if (!stream || !control || !control->Widget()) return;
    TBitmap capture;
    capture.SetImage(Capture(*control->Widget()));
    if (previous) {
        // A first capture or a resized control has no matching rows to work on, so previous takes
        // the whole picture and the stream gets it uncleared.
        if (previous->Width() != capture.Width() || previous->Height() != capture.Height()) {
            previous->Assign(capture);
        } else {
            QImage kept = previous->Image().convertToFormat(QImage::Format_RGB32);
            QImage written = capture.Image();
            // This counts bytes, not pixels: a capture 100 wide gives 100 bytes, which are the
            // first 25 pixels of a row.
            const size_t bytes = static_cast<size_t>(capture.Width() / 4) * 4;
            for (int row = 0; row < written.height(); ++row) {
                // The copy into kept must come before the clearing, which wipes the same bytes in
                // written.
                std::memcpy(kept.scanLine(row), written.constScanLine(row), bytes);
                std::memset(written.scanLine(row), 0, bytes);
            }
            previous->SetImage(kept);
            capture.SetImage(written);
        }
    }
    if (picture) {
        // Going through the caller's graphic makes the stream hold that graphic's own format
        // instead of a plain bitmap.
        picture->Assign(capture);
        picture->SaveToStream(*stream);
    } else {
        capture.SaveToStream(*stream);
    }
}

bool ControlToBmp(TWinControl* control, const clsString& fileName, TGraphic* picture, TBitmap* previous)
{
    TMemoryStream stream;
    ControlToBmp(control, &stream, picture, previous);
    return stream.SaveToFile(QString::fromLocal8Bit(fileName.c_str()));
}

void SnapShot(QWidget* window)
{
    if (!window) return;
    const clsString fileName = TempFileName("Snap", "bmp", false);
    if (fileName.IsEmpty()) return;
    TBitmap capture;
    capture.SetImage(Capture(*window));
    TMemoryStream stream;
    capture.SaveToStream(stream);
    // The temporary folder is everybody's: the picture goes only into a file of its own.
    if (!WriteNewFile(fileName, stream.Memory(), static_cast<size_t>(stream.Size()))) return;
    // This runs only once the file is written, because the warning tells the user that the picture
    // is there and only opening it failed.
    ShellOpenOrWarn(fileName, QStringLiteral("L'immagine della finestra è stata scritta in"),
                    QStringLiteral("ma non riesco ad aprirla."));
}

void SnapShot(TWinControl* control)
{
    if (control) SnapShot(control->Widget());
}

TFont* NewFont(TCanvas* canvas, const clsString& face, int size, int weight, TColor color, bool italic,
               bool underline, bool strikeOut, int escapement)
{
    if (!canvas || face.IsEmpty()) return nullptr;
    // No font is created: the result points at the canvas's own font, so the caller must not
    // delete it, and a second call changes what the first one returned.
    TFont& font = canvas->Font;
    font.Name = ToAnsiString(face.Left(31));
    font.Size = size;
    // Style knows only bold or not, so weights from 700 up are bold and others, 400 or 0 for
    // example, are not.
    const int actualWeight = weight == 1 ? 700 : weight;
    font.Style = (actualWeight >= 700 ? fsBold : 0) | (italic ? fsItalic : 0) | (underline ? fsUnderline : 0) |
                 (strikeOut ? fsStrikeOut : 0);
    font.Escapement = escapement;
    font.Color = color;
    return &font;
}

void SelectColors(TCanvas* canvas, TColor penColor, TColor brushColor, TColor fontColor, int penWidth)
{
    if (!canvas) return;
    canvas->Pen.Style = psSolid;
    canvas->Pen.Color = penColor;
    canvas->Pen.Width = penWidth;
    canvas->Brush.Style = bsSolid;
    canvas->Brush.Color = brushColor;
    canvas->Font.Color = fontColor;
}

int FlagsToFontStyles(int style)
{
    return (style & 0x10000 ? fsBold : 0) | (style & 0x20000 ? fsItalic : 0) | (style & 0x40000 ? fsUnderline : 0) |
           (style & 0x2 ? fsStrikeOut : 0);
}

void Draw(TCanvas* canvas, const quilbase::clsCStrings& lines, int linesPerInch)
{
    if (!canvas) return;
    const int lineHeight = canvas->TextHeight("X");
    for (int i = 0; i < lines.Count(); ++i) {
        const clsString line = lines.ValueAt(i);
        if (line.IsEmpty()) continue;
        const int y = linesPerInch != 0 ? MulDiv(i, canvas->PixelsPerInchY(), linesPerInch) : i * lineHeight;
        canvas->TextOut(0, y, ToAnsiString(line));
    }
}

int SetTabStops(TWinControl* control, int tabWidth)
{
    if (!control || !control->Widget()) return 0;
    QWidget* widget = control->Widget();
    // A dialog unit across is a quarter of the font's average character width.
    const double distance = tabWidth * QFontMetrics(widget->font()).averageCharWidth() / 4.0;
    // The two editor classes are unrelated, so each needs its own cast. With an average character
    // 6 wide, a tabWidth of 16 gives 24 pixels.
    if (auto* plain = qobject_cast<QPlainTextEdit*>(widget)) {
        plain->setTabStopDistance(distance);
        return 1;
    }
    if (auto* rich = qobject_cast<QTextEdit*>(widget)) {
        rich->setTabStopDistance(distance);
        return 1;
    }
    return 0;
}

bool InsideRect(const TRect& rect, int x, int y)
{
    // The bottom edge counts as inside, unlike in the overload for two rectangles: in a square
    // from 0 to 10, the point (5, 10) is inside and (10, 5) is not.
    return rect.Left <= x && x < rect.Right && rect.Top <= y && y <= rect.Bottom;
}

bool InsideRect(const TRect& first, const TRect& second)
{
    auto cornerIn = [](const TRect& r, int x, int y) { return r.Left <= x && x < r.Right && r.Top <= y && y < r.Bottom; };
    return cornerIn(first, second.Left, second.Top) || cornerIn(second, first.Left, first.Top);
}

bool InsideRect(int left1, int top1, int right1, int bottom1, int left2, int top2, int right2, int bottom2)
{
    return InsideRect(TRect{left1, top1, right1, bottom1}, TRect{left2, top2, right2, bottom2});
}
