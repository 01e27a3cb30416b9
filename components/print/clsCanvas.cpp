#include "clsCanvas.h"

#include "Quilprinter.h"

clsCanvasQuilPrinter::clsCanvasQuilPrinter(TComponent* owner)
    : printer_(dynamic_cast<TQuilPrinter*>(owner))
{
}

void clsCanvasQuilPrinter::Setup(TCanvas* canvas, const TRect& pageRect, const TRect& inner)
{
    canvas_ = canvas;
    PageRect = pageRect;
    Inner = inner;
}
