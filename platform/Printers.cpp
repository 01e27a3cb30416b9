#include "Printers.h"

#include <QPageLayout>
#include <QPrinter>

TPrinter::TPrinter() : printer_(std::make_unique<QPrinter>(QPrinter::HighResolution)) {}

TPrinter::~TPrinter()
{
    if (painter_.isActive()) Abort();
}

bool TPrinter::BeginDoc()
{
    if (painter_.isActive()) return false;
    printer_->setDocName(Title);
    printer_->setPageOrientation(Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
    if (!painter_.begin(printer_.get())) return false;
    canvas_ = std::make_unique<TCanvas>(&painter_);
    return true;
}

bool TPrinter::NewPage() { return painter_.isActive() && printer_->newPage(); }

bool TPrinter::EndDoc()
{
    canvas_.reset();
    return painter_.isActive() && painter_.end();
}

void TPrinter::Abort()
{
    canvas_.reset();
    if (!painter_.isActive()) return;
    printer_->abort();
    painter_.end();
}

TPrinter* Printer()
{
    static TPrinter printer;
    return &printer;
}
