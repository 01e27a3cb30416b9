/*
 * Holds what cell painting reads; an owner that is not a TQuilPrinter leaves the printer and image
 * canvas null.
 */
#include "clsCanvas.h"

#include "Quilprinter.h"

clsCanvasQuilPrinter::clsCanvasQuilPrinter(TComponent* owner)
    : printer_(dynamic_cast<TQuilPrinter*>(owner))
{
}

TCanvas* clsCanvasQuilPrinter::GetImageCanvas() { return printer_ ? printer_->Canvas() : nullptr; }

void clsCanvasQuilPrinter::Setup(TCanvas* canvas, const TRect& pageRect, const TRect& inner)
{
    canvas_ = canvas;
    PageRect = pageRect;
    Inner = inner;
}
