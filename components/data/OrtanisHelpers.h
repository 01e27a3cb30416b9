// Small guards the data-aware controls share: a query cursor closed however a walk over it ends,
// a flag restored however a block ends, and a canvas at the screen's resolution for turning
// pixels into tenths of a millimetre and back.
#pragma once

#include "Graphics.h"
#include "OrtanisArchive.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

class clsQueryCursor {
public:
    clsQueryCursor(TOrtanisArchive& archive, const quilbase::clsString& sql)
        : archive_(archive), handle_(archive.SqlQuery(sql, ""))
    {
    }
    ~clsQueryCursor()
    {
        try {
            if (handle_ >= 0) archive_.SqlClose(handle_);
        } catch (...) {
        }
    }
    clsQueryCursor(const clsQueryCursor&) = delete;
    clsQueryCursor& operator=(const clsQueryCursor&) = delete;

    int Handle() const { return handle_; }

private:
    TOrtanisArchive& archive_;
    int handle_;
};

class clsFlagGuard {
public:
    explicit clsFlagGuard(bool& flag) : flag_(flag), was_(flag) { flag_ = true; }
    ~clsFlagGuard() { flag_ = was_; }
    clsFlagGuard(const clsFlagGuard&) = delete;
    clsFlagGuard& operator=(const clsFlagGuard&) = delete;

private:
    bool& flag_;
    bool was_;
};

class ScreenCanvas {
public:
    explicit ScreenCanvas(const QWidget* widget) : image_(1, 1, QImage::Format_RGB32)
    {
        constexpr double kInchesPerMetre = 1 / 0.0254;
        image_.setDotsPerMeterX(qRound(widget->logicalDpiX() * kInchesPerMetre));
        image_.setDotsPerMeterY(qRound(widget->logicalDpiY() * kInchesPerMetre));
        painter_.begin(&image_);
    }
    TCanvas* Canvas() { return &canvas_; }

private:
    QImage image_;
    QPainter painter_;
    TCanvas canvas_{&painter_};
};
