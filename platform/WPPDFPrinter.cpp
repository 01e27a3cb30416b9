#include "WPPDFPrinter.h"

#include <QFile>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cmath>
#include <cstdio>

namespace {

// File names are the file system's bytes, not Windows-1252 text.
QString PathOf(const quilbase::clsString& name) { return QFile::decodeName(name.c_str()); }

} // namespace

TWPPDFPrinter::TWPPDFPrinter() = default;

TWPPDFPrinter::~TWPPDFPrinter()
{
    if (open_) Abort();
}

bool TWPPDFPrinter::BeginDoc()
{
    if (open_ || Filename.IsEmpty() || Resolution < 1) return false;
    // Created now so that a folder that cannot take the file fails here, not on the first page.
    QFile probe(PathOf(Filename));
    if (!probe.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    probe.close();

    writer_ = std::make_unique<QPdfWriter>(PathOf(Filename));
    writer_->setResolution(Resolution);
    writer_->setCreator(QStringLiteral("Mibo"));
    reference_ = QImage(1, 1, QImage::Format_RGB32);
    const int dotsPerMetre = static_cast<int>(std::lround(Resolution / 0.0254));
    reference_.setDotsPerMeterX(dotsPerMetre);
    reference_.setDotsPerMeterY(dotsPerMetre);
    if (!painter_.begin(&reference_)) {
        writer_.reset();
        QFile::remove(PathOf(Filename));
        return false;
    }
    canvas_ = std::make_unique<TCanvas>(&painter_);
    open_ = true;
    onPage_ = false;
    pages_ = 0;
    return true;
}

bool TWPPDFPrinter::StartPage(int width, int height, int xRes, int yRes, int rotation)
{
    if (!open_ || width <= 0 || height <= 0 || xRes <= 0 || yRes <= 0) return false;
    const bool turned = rotation == 90 || rotation == 270;
    const QSizeF inches(static_cast<double>(turned ? height : width) / (turned ? yRes : xRes),
                        static_cast<double>(turned ? width : height) / (turned ? xRes : yRes));
    writer_->setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
    if (pages_ == 0) {
        canvas_.reset();
        painter_.end();
        if (!painter_.begin(writer_.get())) {
            open_ = false;
            writer_.reset();
            QFile::remove(PathOf(Filename));
            return false;
        }
        canvas_ = std::make_unique<TCanvas>(&painter_);
    } else if (!writer_->newPage()) {
        return false;
    }
    ++pages_;
    onPage_ = true;
    return true;
}

bool TWPPDFPrinter::EndPage()
{
    if (!onPage_) return false;
    painter_.resetTransform();
    onPage_ = false;
    return true;
}

void TWPPDFPrinter::Close()
{
    canvas_.reset();
    if (painter_.isActive()) painter_.end();
    writer_.reset();
    open_ = false;
    onPage_ = false;
}

bool TWPPDFPrinter::EndDoc()
{
    if (!open_) return false;
    const bool written = pages_ > 0;
    Close();
    if (!written) QFile::remove(PathOf(Filename));
    return written;
}

void TWPPDFPrinter::Abort()
{
    if (!open_) return;
    Close();
    QFile::remove(PathOf(Filename));
}
