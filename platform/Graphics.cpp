#include "Graphics.h"

#include "WinApi.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPaintDevice>
#include <QPainter>
#include <QPalette>

#include <algorithm>
#include <cstdlib>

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
    if ((value & 0xFF000000u) == 0xFF000000u) return QGuiApplication::palette().color(SystemRole(value & 0xFF));
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

TColor QColorToColor(const QColor& color)
{
    if (color.alpha() == 0) return clNone;
    return static_cast<TColor>(color.red() | (color.green() << 8) | (color.blue() << 16));
}

QFont TFont::ToQFont() const
{
    QFont font(Name);
    font.setPointSize(Size > 0 ? Size : 8);
    font.setBold((Style & fsBold) != 0);
    font.setItalic((Style & fsItalic) != 0);
    font.setUnderline((Style & fsUnderline) != 0);
    font.setStrikeOut((Style & fsStrikeOut) != 0);
    return font;
}

TCanvas::TCanvas(QPainter* painter) : painter_(painter) {}

int TCanvas::PixelsPerInchX() const { return painter_->device()->logicalDpiX(); }
int TCanvas::PixelsPerInchY() const { return painter_->device()->logicalDpiY(); }
int TCanvas::TenthsToPixelsX(int tenths) const { return MulDiv(tenths, PixelsPerInchX(), 254); }
int TCanvas::TenthsToPixelsY(int tenths) const { return MulDiv(tenths, PixelsPerInchY(), 254); }

void TCanvas::UsePen()
{
    QPen pen(ColorToQColor(Pen.Color));
    pen.setWidth(Pen.Width < 1 ? 1 : Pen.Width);
    pen.setStyle(QtPenStyle(Pen.Style));
    painter_->setPen(pen);
}

void TCanvas::UseBrush() { painter_->setBrush(QBrush(ColorToQColor(Brush.Color), QtBrushStyle(Brush.Style))); }

void TCanvas::UseFont() { painter_->setFont(Font.ToQFont()); }

void TCanvas::TextOut(int x, int y, const AnsiString& text)
{
    UseFont();
    const QFontMetrics metrics(painter_->font(), painter_->device());
    if (Brush.Style != bsClear)
        painter_->fillRect(x, y, metrics.horizontalAdvance(text), metrics.lineSpacing(), ColorToQColor(Brush.Color));
    painter_->setPen(ColorToQColor(Font.Color));
    painter_->drawText(x, y + metrics.ascent(), text);
    penPos_ = {x + metrics.horizontalAdvance(text), y};
}

int TCanvas::TextWidth(const AnsiString& text) const
{
    return QFontMetrics(Font.ToQFont(), painter_->device()).horizontalAdvance(text);
}

int TCanvas::TextHeight(const AnsiString&) const
{
    return QFontMetrics(Font.ToQFont(), painter_->device()).lineSpacing();
}

void TCanvas::FillRect(const TRect& rect)
{
    if (Brush.Style == bsClear) return;
    painter_->fillRect(rect.Left, rect.Top, rect.Width(), rect.Height(),
                       QBrush(ColorToQColor(Brush.Color), QtBrushStyle(Brush.Style)));
}

void TCanvas::Rectangle(int left, int top, int right, int bottom)
{
    UsePen();
    UseBrush();
    // Qt's outline covers one more pixel to the right and below than the class library's.
    painter_->drawRect(left, top, right - left - 1, bottom - top - 1);
}

void TCanvas::MoveTo(int x, int y) { penPos_ = {x, y}; }

void TCanvas::LineTo(int x, int y)
{
    UsePen();
    const TPoint from = penPos_;
    if (from.X != x || from.Y != y) {
        // Stop one pixel short of the end point, as the class library does.
        const int dx = x - from.X, dy = y - from.Y;
        const int steps = std::max(std::abs(dx), std::abs(dy));
        const double k = (steps - 1.0) / steps;
        painter_->drawLine(QPointF(from.X, from.Y), QPointF(from.X + dx * k, from.Y + dy * k));
    }
    penPos_ = {x, y};
}
