/*
 * Builds a PDF in a memory buffer and hands it to the output file in one go at the end. One
 * painter serves two devices in turn: a tiny reference image for measuring after BeginDoc, then
 * the PDF writer from the first StartPage. EndDoc and Abort both tear down through Close; only
 * EndDoc then writes and commits the bytes.
 */
#include "WPPDFPrinter.h"

#include "OutputFile.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>

#include <cerrno>
#include <cmath>

TWPPDFPrinter::TWPPDFPrinter() = default;

TWPPDFPrinter::~TWPPDFPrinter()
{
    if (open_) Abort();
}

bool TWPPDFPrinter::Failed(int error)
{
    writeError_ = error != 0 ? error : EIO;
    return false;
}

bool TWPPDFPrinter::BeginDoc()
{
    // Cleared before the checks, so a call refused for its arguments reports 0 as its write error.
    writeError_ = 0;
    targetCut_ = false;
    if (open_ || Filename.IsEmpty() || Resolution < 1) return false;
    // Begun now, so that a file or a folder that cannot take the document fails here, not after
    // the last page.
    auto file = std::make_unique<quilbase::OutputFile>(Filename.c_str());
    if (!file->IsOpen()) return Failed(file->Error());

    buffer_ = std::make_unique<QBuffer>();
    buffer_->open(QIODevice::WriteOnly);
    writer_ = std::make_unique<QPdfWriter>(buffer_.get());
    writer_->setResolution(Resolution);
    writer_->setCreator(QStringLiteral("Mibo"));
    reference_ = QImage(1, 1, QImage::Format_RGB32);
    // Dots per inch to dots per metre: 600 / 0.0254 rounds to 23622.
    const int dotsPerMetre = static_cast<int>(std::lround(Resolution / 0.0254));
    reference_.setDotsPerMeterX(dotsPerMetre);
    reference_.setDotsPerMeterY(dotsPerMetre);
    if (!painter_.begin(&reference_)) {
        writer_.reset();
        buffer_.reset();
        return false;
    }
    // The members take the file only once nothing can fail any more; until then a return drops it.
    file_ = std::move(file);
    canvas_ = std::make_unique<TCanvas>(&painter_);
    open_ = true;
    onPage_ = false;
    pages_ = 0;
    return true;
}

bool TWPPDFPrinter::StartPage(int width, int height, int xRes, int yRes, int rotation)
{
    if (!open_ || width <= 0 || height <= 0 || xRes <= 0 || yRes <= 0) return false;
    // A quarter turn swaps the sides: 1700 x 2200 at 200 dpi turned by 90 gives a page 11 inches
    // wide and 8.5 high.
    const bool turned = rotation == 90 || rotation == 270;
    const QSizeF inches(static_cast<double>(turned ? height : width) / (turned ? yRes : xRes),
                        static_cast<double>(turned ? width : height) / (turned ? xRes : yRes));
    writer_->setPageLayout(QPageLayout(QPageSize(inches, QPageSize::Inch), QPageLayout::Portrait, QMarginsF()));
    // Beginning on the writer opens the first page itself, so newPage serves later pages only. The
    // canvas is replaced here: a pointer taken from Canvas() before is dead.
    if (pages_ == 0) {
        canvas_.reset();
        painter_.end();
        if (!painter_.begin(writer_.get())) {
            Abort();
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

bool TWPPDFPrinter::Close()
{
    // The order matters: the canvas uses the painter, and the painter must end before its writer
    // goes.
    canvas_.reset();
    const bool ended = !painter_.isActive() || painter_.end();
    writer_.reset();
    open_ = false;
    onPage_ = false;
    return ended;
}

bool TWPPDFPrinter::EndDoc()
{
    if (!open_) return false;
    // The painter's end completes the document in the buffer.
    const bool ended = Close();
    // Moved into locals, so every return below releases both.
    const std::unique_ptr<quilbase::OutputFile> file = std::move(file_);
    const std::unique_ptr<QBuffer> buffer = std::move(buffer_);
    if (pages_ == 0) return false;
    if (!ended) return Failed(0);
    const QByteArray& bytes = buffer->buffer();
    if (file->Write(bytes.constData(), static_cast<std::size_t>(bytes.size())) && file->Commit()) return true;
    targetCut_ = file->TargetCut();
    return Failed(file->Error());
}

void TWPPDFPrinter::Abort()
{
    if (!open_) return;
    Close();
    file_.reset();
    buffer_.reset();
}
