// What the print engine asks of the device beyond drawing: the canvas's world transform and
// clip box in its own units, the device's printable offset, the default printer's sheet, a
// control's size and repaint, the font dialog; metafiles are in Metafile.h.
#pragma once

#include "Controls.h"
#include "Graphics.h"
#include "Metafile.h"

// Replaces the canvas's world transform with a pure scale; (1, 1) is the identity.
void SetCanvasScale(TCanvas* canvas, double scaleX, double scaleY);
// Scales what is drawn next inside the transform already there (a turned page stays turned).
void ComposeCanvasScale(TCanvas* canvas, double scaleX, double scaleY);
// A page turned by 90 degrees on a sheet pageWidth pixels wide: x' = pageWidth - y, y' = x.
void SetCanvasTurned(TCanvas* canvas, int pageWidth);
// Back to no world transform; the view of a canvas laid out on its sheet stays.
void ResetCanvasTransform(TCanvas* canvas);
// The canvas lays out at dpi (TCanvas::SetLayoutDpi) and its painter's view scales that to the
// device, with the sheet's corner, not the printable area's, at 0, 0: what is drawn falls where
// it falls on a page of dpi. A page of the size given (as it lies, in millimetres) that is not
// the printer's sheet is scaled whole onto the sheet and centred there.
void LayOutCanvasOnSheet(TCanvas* canvas, int dpi, double pageWidthMm = 0, double pageHeightMm = 0);
// The area drawing can reach in the canvas's logical units, i.e. after its world transform.
TRect CanvasClipBox(const TCanvas* canvas);
// Offset of the printable area from the sheet's corner in device pixels; 0 for screens and images.
TPoint CanvasPhysicalOffset(const TCanvas* canvas);

// The default printer's sheet in millimetres as it lies and its orientation (0 portrait,
// 1 landscape); false when there is no printer.
bool DefaultPrinterSheet(int& widthMm, int& heightMm, int& orientation);

void SetControlSize(TControl* control, int width, int height);
void InvalidateControl(TControl* control);

// The font dialog opened on the font; true and the chosen font written back when confirmed.
bool ExecuteFontDialog(TFont& font);
