// The class library's drawing objects over QPainter. One canvas serves screens, images, printers
// and PDF files alike: it draws through a painter on any paint device.
//
// Conventions every drawing caller relies on: text is placed by its top (TextOut's y is the top
// of the line, not the baseline); a line is TextHeight high, the font's line spacing; lengths in
// tenths of a millimetre become pixels by the device's own resolution, MulDiv(tenths, dpi, 254).
// Colours are 0x00BBGGRR; enumerations keep the class library's numbers.
#pragma once

#include "AnsiString.h"

#include <QColor>
#include <QFont>

#include <cstdint>

class QPainter;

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

    // Point sizes become pixels by the resolution of the device a painter draws on.
    QFont ToQFont() const;
};

class TPen {
public:
    TColor Color = clBlack;
    int Width = 1;
    TPenStyle Style = psSolid;
};

class TBrush {
public:
    TColor Color = clWhite;
    TBrushStyle Style = bsSolid;
};

class TCanvas {
public:
    // painter stays the caller's and must be active while the canvas draws.
    explicit TCanvas(QPainter* painter);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    QPainter* Painter() const { return painter_; }
    TFont Font;
    TPen Pen;
    TBrush Brush;

    // The device's resolution in pixels per inch.
    int PixelsPerInchX() const;
    int PixelsPerInchY() const;
    int TenthsToPixelsX(int tenths) const;
    int TenthsToPixelsY(int tenths) const;

    // The text with its top at y, on the brush colour unless the brush is clear.
    void TextOut(int x, int y, const AnsiString& text);
    int TextWidth(const AnsiString& text) const;
    // The font's line spacing, whatever the text.
    int TextHeight(const AnsiString& text) const;

    void FillRect(const TRect& rect);
    // Outline with the pen, inside with the brush; right and bottom are outside the shape.
    void Rectangle(int left, int top, int right, int bottom);
    void MoveTo(int x, int y);
    // A line from the pen position up to, not including, the point; the point becomes the position.
    void LineTo(int x, int y);
    TPoint PenPos() const { return penPos_; }

private:
    void UsePen();
    void UseBrush();
    void UseFont();

    QPainter* painter_;
    TPoint penPos_;
};
