// The print styles of the reports and the document editor: a report's styles become text and
// paragraph styles of the editor's style sheet, so a report table in a document looks like the
// printed report; and the editor's document is written to PDF page by page at 600 dpi.
#pragma once

#include "RichView.h"

class TQuilPrinter;
class TQuilStyle;
class TWPPDFPrinter;

// The text style a print style gives; the defaults for a null style.
TFontInfo StyleToFontInfo(const TQuilStyle* style);
// Appends the description as a text style, not standard; its number.
int AddFontInfo(TRVStyle& sheet, const TFontInfo& info);
int AddStyleAsFontInfo(TRVStyle& sheet, const TQuilStyle* style);
// Appends the four alignments as paragraph styles and one text style per print style; each
// print style keeps in its integers the text-style number (entry 0) and the paragraph-style
// number (entry 1). The number of the last text style added, 0 when the printer has none.
int AddPrinterStylesToRichView(TQuilPrinter& printer, TRVStyle& sheet);

// How much the pages are shrunk so that the document's widest part fits between the margins:
// 1 when it does already. The lines stay as the editor breaks them.
double PrintScale(TRichViewEdit& view);
// A page of the document's size in pixels at 600 dpi: millimetres, truncated to tenths, then
// rounded to the nearest pixel.
int PagePixelsAt600(double millimetres);
// The editor's document into the exporter's file (named by fileName unless it is empty), one
// page of the document's size after another. False, with the partial file removed, when the
// file cannot be written.
bool ExportRichViewToPdf(TRichViewEdit& view, TWPPDFPrinter& pdf, const quilbase::clsString& fileName);
// Draws the document's pages on a painter whose device is a printer of that resolution; false
// when a page cannot be started.
bool PrintRichView(TRichViewEdit& view, class QPagedPaintDevice& device, int resolution);
// The number of pages the document prints on.
int PrintPageCount(TRichViewEdit& view);
// Pages firstPage to lastPage (from 1; -1 the last) as one job of the printer object, which
// gives the job's name and says why a job failed; each page whole on the job's sheet.
bool PrintRichView(TRichViewEdit& view, class TPrinter& printer, int firstPage = 1, int lastPage = -1);
