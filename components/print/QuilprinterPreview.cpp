// TQuilPrinter on screen: the mouse positions the grid reads to find the clicked cell, and the
// linked style editor shown over the cell cursor on a double click.
#include "Quilprinter.h"

void TQuilPrinter::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FMousePreviousX = FMouseX = x;
    FMousePreviousY = FMouseY = y;
    TImage::MouseDown(button, shift, x, y);
}

void TQuilPrinter::MouseMove(TShiftState shift, int x, int y)
{
    FMouseX = x;
    FMouseY = y;
    TImage::MouseMove(shift, x, y);
}

void TQuilPrinter::DblClick()
{
    if (!FQuilStyleEditor) return;
    if (FCellCursor)
        FQuilStyleEditor->SetBounds(FCellCursor->Left(), FCellCursor->Top(), FCellCursor->Width(), FCellCursor->Height());
    FQuilStyleEditor->SetVisible(true);
    FQuilStyleEditor->Repaint();
}
