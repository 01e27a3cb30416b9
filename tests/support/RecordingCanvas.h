// A canvas on a white image of a fixed resolution, in DejaVu Sans, that writes down every
// drawing call it receives (and still draws it), so tests can compare what was drawn by
// positions, texts and colours rather than by pixels.
#pragma once

#include "Graphics.h"

#include <QImage>
#include <QPainter>

#include <string>
#include <vector>

// Gives drawing code a real surface to paint on and keeps a text record of what it was asked to
// paint. Each overridden call first adds one line to the log, built from its arguments and
// sometimes the current font, brush or pen, then passes the same arguments to TCanvas, which
// paints the image. Tests read the log directly or pick entries by their start through Calls.
struct CanvasSurface {
    QImage image;
    // Declared after the image so that it is destroyed first: a painter must end before its device
    // goes.
    QPainter painter;

    CanvasSurface(int width, int height, int dpi) : image(width, height, QImage::Format_RGB32)
    {
        image.fill(Qt::white);
        // Dots per inch to dots per metre: 96 / 0.0254 = 3779.5, rounded to 3780.
        const int dotsPerMetre = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        painter.begin(&image);
    }
};

// Bases are built in this order, so TCanvas receives a painter already begun on the image;
// swapped, it would get one not yet constructed.
class RecordingCanvas : private CanvasSurface, public TCanvas {
public:
    explicit RecordingCanvas(int dpi = 96, int width = 800, int height = 600)
        : CanvasSurface(width, height, dpi), TCanvas(&painter)
    {
        Font.Name = QStringLiteral("DejaVu Sans");
        Font.Size = 10;
        Font.Color = clBlack;
    }

    std::vector<std::string> log;

    // The calls whose text starts with the prefix.
    std::vector<std::string> Calls(const std::string& prefix) const
    {
        std::vector<std::string> found;
        // A match counts only at position 0: "Draw" does not find "StretchDraw", and an empty
        // prefix finds every call.
        for (const std::string& call : log)
            if (call.rfind(prefix, 0) == 0) found.push_back(call);
        return found;
    }

    // Zero-padded to six digits: 255 gives "0000ff".
    static std::string Hex(TColor color) { return QString::asprintf("%06x", static_cast<unsigned>(color)).toStdString(); }

    void TextOut(int x, int y, const AnsiString& text) override
    {
        Note(QString::asprintf("TextOut %d,%d ", x, y) + "[" + text + "] " + QString::fromStdString(Hex(Font.Color)));
        TCanvas::TextOut(x, y, text);
    }
    void TextRect(const TRect& r, int x, int y, const AnsiString& text) override
    {
        Note(QString::asprintf("TextRect %d,%d,%d,%d %d,%d ", r.Left, r.Top, r.Right, r.Bottom, x, y) + "[" + text + "]");
        TCanvas::TextRect(r, x, y, text);
    }
    void FillRect(const TRect& r) override
    {
        Note(QString::asprintf("FillRect %d,%d,%d,%d ", r.Left, r.Top, r.Right, r.Bottom) +
             QString::fromStdString(Hex(Brush.Color)));
        TCanvas::FillRect(r);
    }
    void Rectangle(int l, int t, int r, int b) override
    {
        // No colours here: a change of pen or brush alone leaves the entry the same.
        Note(QString::asprintf("Rectangle %d,%d,%d,%d", l, t, r, b));
        TCanvas::Rectangle(l, t, r, b);
    }
    void Ellipse(int l, int t, int r, int b) override
    {
        Note(QString::asprintf("Ellipse %d,%d,%d,%d", l, t, r, b));
        TCanvas::Ellipse(l, t, r, b);
    }
    void RoundRect(int l, int t, int r, int b, int w, int h) override
    {
        Note(QString::asprintf("RoundRect %d,%d,%d,%d %d,%d w%d ", l, t, r, b, w, h, Pen.Width) +
             QString::fromStdString(Hex(Pen.Color)));
        TCanvas::RoundRect(l, t, r, b, w, h);
    }
    void LineTo(int x, int y) override
    {
        Note(QString::asprintf("Line %d,%d-%d,%d w%d ", PenPos().X, PenPos().Y, x, y, Pen.Width) +
             QString::fromStdString(Hex(Pen.Color)));
        TCanvas::LineTo(x, y);
    }
    void Polyline(const std::vector<TPoint>& points) override
    {
        QString call = "Polyline";
        for (const TPoint& p : points) call += QString::asprintf(" %d,%d", p.X, p.Y);
        Note(call + QString::asprintf(" w%d ", Pen.Width) + QString::fromStdString(Hex(Pen.Color)));
        TCanvas::Polyline(points);
    }
    void Draw(int x, int y, const TGraphic& graphic) override
    {
        // Only the position is noted, not which graphic was drawn.
        Note(QString::asprintf("Draw %d,%d", x, y));
        TCanvas::Draw(x, y, graphic);
    }
    void StretchDraw(const TRect& r, const TGraphic& graphic) override
    {
        Note(QString::asprintf("StretchDraw %d,%d,%d,%d", r.Left, r.Top, r.Right, r.Bottom));
        TCanvas::StretchDraw(r, graphic);
    }

private:
    void Note(const QString& call) { log.push_back(call.toStdString()); }
};
