// The class library's drawing objects over QPainter. One canvas serves screens, images, printers
// and PDF files alike: it draws through a painter on any paint device.
//
// Conventions every drawing caller relies on: text is placed by its top (TextOut's y is the top
// of the line, not the baseline); a line is TextHeight high, the font's line spacing; lengths in
// tenths of a millimetre become pixels by the device's own resolution, MulDiv(tenths, dpi, 254).
// Colours are 0x00BBGGRR; enumerations keep the class library's numbers.
#pragma once

#include "AnsiString.h"
#include "Classes.h"

#include <QColor>
#include <QFont>

#include <QImage>

#include <cstdint>
#include <memory>
#include <vector>

class QPainter;
class TCanvas;

using TColor = int32_t;
constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;
// System colours: 0xFF000000 with the Windows colour index.
constexpr TColor clWindow = static_cast<TColor>(0xFF000005);
constexpr TColor clWindowText = static_cast<TColor>(0xFF000008);
constexpr TColor clHighlight = static_cast<TColor>(0xFF00000D);
constexpr TColor clHighlightText = static_cast<TColor>(0xFF00000E);
constexpr TColor clBtnFace = static_cast<TColor>(0xFF00000F);
constexpr TColor clBtnShadow = static_cast<TColor>(0xFF000010);
constexpr TColor clGrayText = static_cast<TColor>(0xFF000011);
constexpr TColor clBtnText = static_cast<TColor>(0xFF000012);
constexpr TColor clBtnHighlight = static_cast<TColor>(0xFF000014);
constexpr TColor clInfoText = static_cast<TColor>(0xFF000017);
constexpr TColor clInfoBk = static_cast<TColor>(0xFF000018);

// System colours come from the application's palette; clNone is transparent.
QColor ColorToQColor(TColor color);
TColor QColorToColor(const QColor& color);

// Font style bits as the class library's set stores them.
constexpr int fsBold = 1;
constexpr int fsItalic = 2;
constexpr int fsUnderline = 4;
constexpr int fsStrikeOut = 8;

enum TPenStyle { psSolid = 0, psDash, psDot, psDashDot, psDashDotDot, psClear, psInsideFrame };
enum TBrushStyle { bsSolid = 0, bsClear, bsHorizontal, bsVertical, bsFDiagonal, bsBDiagonal, bsCross, bsDiagCross };
// How a pen's pixels combine with what is below; only copy, xor and not-xor have a raster form here.
enum TPenMode {
    pmBlack = 0, pmWhite, pmNop, pmNot, pmCopy, pmNotCopy, pmMergePenNot, pmMaskPenNot, pmMergeNotPen,
    pmMaskNotPen, pmMerge, pmNotMerge, pmMask, pmNotMask, pmXor, pmNotXor
};

struct TPoint {
    int X = 0;
    int Y = 0;
};

struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
    int Width() const { return Right - Left; }
    int Height() const { return Bottom - Top; }
};

class TFont {
public:
    AnsiString Name = QStringLiteral("DejaVu Sans");
    int Size = 8; // points
    int Style = 0; // fs* bits
    TColor Color = clWindowText;
    // Text direction in tenths of a degree, counter-clockwise; 0 is horizontal.
    int Escapement = 0;

    // Point sizes become pixels by the resolution of the device a painter draws on.
    QFont ToQFont() const;
};

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
    TPenMode Mode = pmCopy;
};

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

// A picture's pixels: the class library's bitmap and JPEG image share this base. Streams hold
// the file's bytes from the stream's position on.
class TGraphic {
public:
    virtual ~TGraphic() = default;
    int Width() const { return image_.width(); }
    int Height() const { return image_.height(); }
    bool Empty() const { return image_.isNull(); }
    const QImage& Image() const { return image_; }
    void SetImage(const QImage& image)
    {
        Changing();
        image_ = image;
    }
    void Assign(const TGraphic& other)
    {
        Changing();
        image_ = other.image_;
    }
    // False when the bytes are not an image of the graphic's format; the graphic is then empty.
    virtual bool LoadFromStream(TMemoryStream& stream) = 0;
    virtual bool SaveToStream(TMemoryStream& stream) const = 0;
    bool SaveToFile(const AnsiString& fileName) const;

protected:
    // Before the pixels are replaced.
    virtual void Changing() {}
    QImage image_;
};

// A Windows bitmap (".bmp"); a one-bit bitmap keeps one bit a pixel, the most significant first.
class TBitmap : public TGraphic {
public:
    TBitmap();
    TBitmap(int width, int height, bool monochrome = false);
    // A copy takes the pixels, never the canvas.
    TBitmap(const TBitmap& other);
    TBitmap& operator=(const TBitmap& other);
    ~TBitmap() override;
    // A canvas that draws into the bitmap, kept until the pixels are replaced or the bitmap goes;
    // null for an empty or one-bit bitmap, which cannot be drawn on.
    TCanvas* Canvas();
    bool Monochrome() const { return image_.format() == QImage::Format_Mono; }
    // The row's bytes; null out of range.
    const unsigned char* ScanLine(int row) const;
    unsigned char* ScanLine(int row);
    bool LoadFromStream(TMemoryStream& stream) override;
    bool SaveToStream(TMemoryStream& stream) const override;

protected:
    void Changing() override;

private:
    // The painter must end before the pixels it draws into change.
    std::unique_ptr<QPainter> painter_;
    std::unique_ptr<TCanvas> canvas_;
};

// A JPEG image, read and written through libjpeg.
class TJPEGImage : public TGraphic {
public:
    int CompressionQuality = 75; // 1 to 100
    bool LoadFromStream(TMemoryStream& stream) override;
    bool SaveToStream(TMemoryStream& stream) const override;
};

// A holder of one graphic, which it owns.
class TPicture {
public:
    TGraphic* Graphic() const { return graphic_.get(); }
    void SetGraphic(std::unique_ptr<TGraphic> graphic) { graphic_ = std::move(graphic); }
    // The graphic's class by the file's extension: a bitmap for ".bmp", a JPEG image for ".jpg"
    // and ".jpeg", in any case. False, the picture then empty, for another extension or a file
    // that does not read as its class.
    bool LoadFromFile(const AnsiString& fileName);
    int Width() const { return graphic_ ? graphic_->Width() : 0; }
    int Height() const { return graphic_ ? graphic_->Height() : 0; }

private:
    std::unique_ptr<TGraphic> graphic_;
};

// The drawing operations are virtual so that a canvas can be watched (tests record what is
// drawn); each draws once through the painter and never through another of them.
class TCanvas {
public:
    // painter stays the caller's and must be active while the canvas draws.
    explicit TCanvas(QPainter* painter);
    virtual ~TCanvas() = default;
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter* Painter() const { return painter_; }
    TFont Font;
    TPen Pen;
    TBrush Brush;

    // The device's resolution in pixels per inch; the layout's when the canvas lays out at its own.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    // Lays out at dpi whatever the device: the resolution, the size of the text and its measures
    // are those of a device of dpi, so lines break where they break there; whoever set it up
    // scales the painter's view from dpi to the device. 0 goes back to the device's own.
    void SetLayoutDpi(int dpi);
    int LayoutDpi() const { return layoutDpi_; }
    int TenthsToPixelsX(int tenths) const;
    int TenthsToPixelsY(int tenths) const;

    // The text with its top at y, on the brush colour unless the brush is clear. A font with an
    // escapement turns the line about its top-left corner.
    virtual void TextOut(int x, int y, const AnsiString& text);
    // TextOut clipped to the rectangle, which is first filled with the brush unless it is clear.
    virtual void TextRect(const TRect& rect, int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text) const;
    // The font's line spacing, whatever the text.
    int TextHeight(const AnsiString& text) const;

    virtual void FillRect(const TRect& rect);
    // Outline with the pen, inside with the brush; right and bottom are outside the shape.
    virtual void Rectangle(int left, int top, int right, int bottom);
    // The ellipse in the box, with the same ends as Rectangle.
    virtual void Ellipse(int left, int top, int right, int bottom);
    // Rectangle with its corners rounded by ellipses width wide and height high.
    virtual void RoundRect(int left, int top, int right, int bottom, int width, int height);
    void MoveTo(int x, int y);
    // A line from the pen position up to, not including, the point; the point becomes the position.
    virtual void LineTo(int x, int y);
    // Lines through the points, the last point drawn too; the pen position does not move.
    virtual void Polyline(const std::vector<TPoint>& points);
    TPoint PenPos() const { return penPos_; }

    // The graphic at its own size with its top-left corner at (x, y); nothing for an empty one.
    virtual void Draw(int x, int y, const TGraphic& graphic);
    // The graphic stretched over the rectangle (right and bottom outside).
    virtual void StretchDraw(const TRect& rect, const TGraphic& graphic);
    // The area drawing can reach: the painter's clipping, else the whole device (in the layout's
    // units on a canvas laid out at its own resolution).
    TRect ClipRect() const;

private:
    void DrawTextLine(int x, int y, const AnsiString& text);
    void UsePen();
    void UseBrush();
    void UseFont();
    // Where text is measured: the layout's reference device, else the painter's device.
    const QPaintDevice* MeasuringDevice() const;

    QPainter* painter_;
    TPoint penPos_;
    int layoutDpi_ = 0;
    // A device of the layout's resolution, only to measure text on.
    std::unique_ptr<QImage> reference_;
};

// While it lives, drawing on the canvas stays inside the rectangle (right and bottom outside),
// within whatever clipping the canvas had before.
class TCanvasClip {
public:
    TCanvasClip(TCanvas& canvas, const TRect& rect);
    ~TCanvasClip();
    TCanvasClip(const TCanvasClip&) = delete;
    TCanvasClip& operator=(const TCanvasClip&) = delete;

private:
    QPainter* painter_;
};
