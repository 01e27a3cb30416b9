// TQuilPrinter: pages, navigation, drawing one page, and the print runs to a printer, a PDF
// file (one, or one per record or group of records) or a given canvas such as a metafile's.
#include "Quilprinter.h"

#include "Metafile.h"
#include "PrintSupport.h"
#include "Printers.h"
#include "StdCtrls.h"
#include "SysUtils.h"
#include "Utilitiesgrafiche.h"
#include "WPPDFPrinter.h"
#include "WinApi.h"

#include <QFile>

#include <chrono>
#include <exception>
#include <string_view>
#include <thread>
#include <vector>

using quilbase::clsString;

namespace {

clsString Decimal(int value) { return clsString() + value; }

// The preview's resolution. A PDF and a printer's page are laid out at it too: a font takes a
// whole number of pixels at every resolution, so at another one the same text is relatively
// wider or narrower and the cells would break their lines, and the pages their rows, elsewhere
// than the preview shows. A printer draws that layout scaled to its own resolution.
constexpr int kPreviewDpi = 96;

// The name up to the last "." of its file part; the whole name when that has none.
clsString WithoutExtension(const clsString& name)
{
    // The text is searched by its full length for both kinds of slash, and the last dot counts
    // only when it comes after the last separator. So "out.d/report" comes back whole, while
    // "out.d/report.v2.pdf" gives "out.d/report.v2".
    const std::string_view text(name.c_str(), static_cast<size_t>(name.Length()));
    const size_t dot = text.rfind('.');
    const size_t separator = text.find_last_of("/\\");
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator)) return name;
    return name.Left(static_cast<int>(dot));
}

// Compares byte for byte, so names that differ in case are different files here.
bool SameName(const clsString& a, const clsString& b) { return std::string_view(a.c_str()) == b.c_str(); }

AnsiString CannotWrite(const clsString& fileName)
{
    return QStringLiteral("Impossibile scrivere il file ") + QFile::decodeName(fileName.c_str());
}

} // namespace

void TQuilPrinter::DrawOwnPicture()
{
    // Page sizes are in tenths of a millimetre, 254 to the inch: a width of 2100 gives 2100 * 96 /
    // 254, about 794 pixels.
    const int width = MulDiv(GetRealPageWidth(), kPreviewDpi, 254);
    const int height = MulDiv(GetRealPageHeight(), kPreviewDpi, 254);
    // A page without area leaves the picture shown before in place.
    if (width <= 0 || height <= 0) return;
    auto bitmap = std::make_unique<TBitmap>(width, height);
    // A QImage shares its data until it is written to, so painting on this copy does not reach the
    // bitmap. SetImage has to put the painted copy back.
    QImage image = bitmap->Image();
    // 96 / 0.0254 is 3779.5, rounded up. It is set before the painter opens, so the canvas is made
    // on a device that already reports this resolution.
    const int dotsPerMetre = 3780; // 96 dpi
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is handed to the bitmap.
        QPainter painter(&image);
        TCanvas canvas(&painter);
        DrawPage(&canvas, FPage, 0, 0);
    }
    bitmap->SetImage(image);
    Picture.SetGraphic(std::move(bitmap));
}

// Pages count from 0 here. An index out of range keeps FPage but still redraws, so asking for the
// page after the last one simply shows the last one again. The page is changed before OnSelectPage
// runs, and an exception from the handler is swallowed with FPage already moved and the picture
// not redrawn.
void TQuilPrinter::SetPage(int page)
{
    try {
        if (page >= 0 && page < TotalPages()) {
            FPage = page;
            if (OnSelectPage) OnSelectPage(this, page);
        }
        DrawOwnPicture();
    } catch (...) {
    }
}

int TQuilPrinter::ShowFirstPage()
{
    SetPage(0);
    return FPage;
}

// Without pages this asks for page -1, which SetPage turns down, so the return value is the FPage
// that was there before.
int TQuilPrinter::ShowLastPage()
{
    SetPage(TotalPages() - 1);
    return FPage;
}

int TQuilPrinter::ShowNextPage()
{
    SetPage(FPage + 1);
    return FPage;
}

int TQuilPrinter::ShowPreviousPage()
{
    SetPage(FPage - 1);
    return FPage;
}

// Takes a page counted from 0, unlike PrintPages and SaveEmf, which count from 1. The result is
// the page really shown, which differs from n when n is out of range.
int TQuilPrinter::ShowPage(int n)
{
    SetPage(n);
    return FPage;
}

// Marks the layout as stale, so that the DrawPage call under DrawOwnPicture lays the content out
// again. The result is true even when the drawing failed.
bool TQuilPrinter::Preview()
{
    FNeedsCompute = true;
    try {
        DrawOwnPicture();
    } catch (...) {
    }
    return true;
}

// Draws one page, counted from 0, for the preview and the print runs alike. It gives true only
// when the page exists and was drawn without an exception. While PrintPages computes its layout it
// refuses at once, so a repaint set off by that computation cannot disturb the canvas and sizes in
// use.
bool TQuilPrinter::DrawPage(TCanvas* canvas, int page, int w, int h)
{
    if (FComputingForPrint || !canvas) return false;
    const TBrush brush = canvas->Brush;
    bool result = false;
    try {
        SetCanvas(canvas, w, h);
        // The control follows the page size only outside a device run; in one, the pixels are
        // those of the printer or PDF and would resize the control on screen.
        if (!FPrinting)
            SetControlSize(this, DmmToPixels(canvas, GetRealPageWidth()), DmmToPixels(canvas, GetRealPageHeight()));
        // The layout is made on the first drawing after it went stale. The flag is cleared only
        // after success, so a computation that throws is tried again by the next drawing.
        if (FNeedsCompute) {
            if (OnExternalCompute) {
                FHorizontalPages = 0;
                FVerticalPages = 0;
                OnExternalCompute(this, canvas, FWidthPixels, FHeightPixels, FVerticalPages, FHorizontalPages);
            } else {
                Compute(canvas);
            }
            FNeedsCompute = false;
        }
        // The background goes first, so that the content lies over it. With FBackImageOnly the
        // content is left out, yet the page still counts as drawn.
        if (page >= 0 && page < TotalPages()) {
            if (FBackImage && FBackImageShow) StretchPaintPicture(&FBackImage->Picture, canvas);
            if (!FBackImageOnly) {
                if (OnExternalDraw) OnExternalDraw(this, canvas, page);
                else DrawCustomPage(canvas, page);
            }
            result = true;
        }
        // Comes after the content, so the frame lies on top, and outside the range test, so it is
        // drawn even for a page that does not exist.
        if (FPageFrame != 0) DrawFrame(canvas, FContentRect, clBlack, DmmToPixels(canvas, FPageFrame));
    } catch (...) {
        result = false;
    }
    // Placed after the catch block, so the canvas is released and the caller's brush put back on
    // failure as well.
    ResetCanvas(canvas);
    canvas->Brush = brush;
    Invalidate();
    return result;
}

void TQuilPrinter::DecoratePage(TCanvas* canvas)
{
    if (!canvas) return;
    if (!Remark.isEmpty()) {
        canvas->Font = *FRemarkFont;
        // The remark goes in a strip one text line high, directly below the content area.
        const int top = FTopMarginPixels + FHeightPixels;
        const TRect line{FLeftMarginPixels, top, FLeftMarginPixels + FWidthPixels,
                         top + canvas->TextHeight(QStringLiteral("M"))};
        TextDraw(canvas, ToClsString(Remark), line, 2049, 0, 0, 2, 2, false, 30, clGray, clNone, 0, 0, 0);
    }
    if (!FDrawRuler) return;
    // A line every 2 mm, a numbered blue one every centimetre.
    canvas->Pen.Mode = pmNotXor;
    // The step is 20 tenths of a millimetre: i = 5 gives 100, that is one centimetre, and prints
    // "1". The loop has no bound of its own and ends when the position reaches the content size.
    for (int i = 0;; ++i) {
        const int x = FLeftMarginPixels + (i == 0 ? 0 : DmmToPixelX(20 * i));
        if (x >= FWidthPixels) break;
        if (i % 5 == 0) canvas->TextOut(x, FTopMarginPixels, QString::number(i / 5));
        canvas->Pen.Color = i % 5 == 0 ? clBlue : clAqua;
        canvas->MoveTo(x, FTopMarginPixels);
        canvas->LineTo(x, FTopMarginPixels + FHeightPixels);
    }
    for (int i = 0;; ++i) {
        const int y = FTopMarginPixels + (i == 0 ? 0 : DmmToPixelY(20 * i));
        if (y >= FHeightPixels) break;
        if (i % 5 == 0) canvas->TextOut(FLeftMarginPixels, y, QString::number(i / 5));
        canvas->Pen.Color = i % 5 == 0 ? clBlue : clAqua;
        canvas->MoveTo(FLeftMarginPixels, y);
        canvas->LineTo(FLeftMarginPixels + FWidthPixels, y);
    }
    // Later drawing on this canvas must not inherit the inverting pen mode.
    canvas->Pen.Mode = pmCopy;
}

void TQuilPrinter::SetBackImage(TImage* image)
{
    if (image == FBackImage) return;
    FBackImage = image;
    // Redraws through SetPage, so OnSelectPage fires too although the page number is the same. The
    // two setters below do likewise.
    SetPage(FPage);
}

void TQuilPrinter::SetBackImageShow(bool value)
{
    if (value == FBackImageShow) return;
    FBackImageShow = value;
    SetPage(FPage);
}

void TQuilPrinter::SetBackImageOnly(bool value)
{
    if (value == FBackImageOnly) return;
    FBackImageOnly = value;
    SetPage(FPage);
}

// Gives the picture of a jpg, jpeg or bmp file, chosen by extension and not by content, or null
// for an empty name, a missing file or another extension. The caller must not delete the result,
// which FBackgrounds holds.
TGraphic* TQuilPrinter::GetBackground(const clsString& fileName)
{
    // A kept picture is found before the disc is looked at, so a file that is changed or deleted
    // afterwards goes on giving the old picture until the entry is removed.
    if (TGraphic* kept = FBackgrounds.GetValueOf(&fileName)) return kept;
    if (fileName.IsEmpty()) return nullptr;
    const QString path = QFile::decodeName(fileName.c_str());
    if (!QFile::exists(path)) return nullptr;
    const clsString extension = fileName.FileExtension();
    std::unique_ptr<TGraphic> picture;
    if (extension.CompareNoCase("jpg") == 0 || extension.CompareNoCase("jpeg") == 0)
        picture = std::make_unique<TJPEGImage>();
    else if (extension.CompareNoCase("bmp") == 0)
        picture = std::make_unique<TBitmap>();
    // Nothing is kept for a name that gives no picture, so it is tried again next time.
    if (!picture) return nullptr;
    TMemoryStream stream;
    if (stream.LoadFromFile(path)) picture->LoadFromStream(stream);
    TGraphic* result = picture.get();
    FBackgrounds.AddPair(&fileName, picture.release());
    return result;
}

// FPageRecords gives the record a page belongs to, and FRecordFiles the PDF file a record went
// into. PrintPages empties both first, so that they never mix two runs.
void TQuilPrinter::ClearPageRecords()
{
    FPageRecords.Clear();
    FRecordFiles.Clear();
}

// Opens the next PDF file of a run. With the base name "inv", page 4 gives "inv_pag_4.pdf" and
// page 0 gives plain "inv.pdf". FPdfBaseName and the page size in tenths of a millimetre must be
// set before the call.
void TQuilPrinter::BeginDoc(TWPPDFPrinter* pdf, int pageNumber)
{
    clsString name = FPdfBaseName;
    if (pageNumber > 0) name += clsString("_pag_") + Decimal(pageNumber);
    name += ".pdf";
    pdf->Filename = name;
    pdf->Resolution = kPreviewDpi;
    if (!pdf->BeginDoc())
        throw Exception(QStringLiteral("Impossibile creare il file ") + QFile::decodeName(name.c_str()));
    const TCanvas* canvas = pdf->Canvas();
    // The canvas can be asked for its resolution only once the document is open. Without an active
    // painter 300 is assumed, and a width of 2100 then becomes 2100 * 300 / 254, about 2480
    // pixels.
    FPrintDpi = canvas && canvas->Painter() && canvas->Painter()->isActive() ? canvas->PixelsPerInchX() : 0;
    if (FPrintDpi < 1) FPrintDpi = 300;
    FPrintWidthPixels = MulDiv(FPrintWidthDmm, FPrintDpi, 254);
    FPrintHeightPixels = MulDiv(FPrintHeightDmm, FPrintDpi, 254);
}

// The layout is applied again after the page change, so that each new sheet is scaled like the
// first.
void TQuilPrinter::NewPrinterPage(TPrinter* printer)
{
    printer->NewPage();
    LayOutPrinterPage(printer);
}

// Needs FPrintWidthDmm and FPrintHeightDmm, which PrintPages sets before it opens the job.
// Dividing by 10 passes millimetres: 2100 becomes 210.
void TQuilPrinter::LayOutPrinterPage(TPrinter* printer)
{
    // The page as the preview shows it, whole on whatever sheet the job has.
    LayOutCanvasOnSheet(printer->Canvas(), kPreviewDpi, FPrintWidthDmm / 10.0, FPrintHeightDmm / 10.0);
}

// The exception reaches the catch block of PrintPages, which drops the whole document.
void TQuilPrinter::StartPdfPage(TWPPDFPrinter* pdf)
{
    if (!pdf->StartPage(FPrintWidthPixels, FPrintHeightPixels, FPrintDpi, FPrintDpi, 0))
        throw Exception(CannotWrite(pdf->Filename));
}

// Pages count from 1, and a lastPage of -1 means up to the end. The result is INT_MIN when the run
// does not start, 0 when OnPrint refuses or the range is wrong, and lastPage when the loop went
// through its whole list. A run that breaks off gives the index from 0 of the page it stopped at:
// stopping at page 3 returns 2. Device failures are thrown after the clean-up.
int TQuilPrinter::PrintPages(const AnsiString& title, TPrinter* printer, TWPPDFPrinter* pdf, TCanvas* canvas,
                             int firstPage, int lastPage, int /*copies: the device's own setting*/,
                             int recordsPerFile, bool keepOpen, bool splitByRecord, const TPrintCallback& callback,
                             void* data)
{
    ClearPageRecords();
    // A call made while a printer or PDF run is under way, for instance from one of its handlers,
    // is turned away here.
    if (TotalPages() == 0 || FPrinting) return INT_MIN;

    FPrinting = canvas == nullptr;
    FNeedsCompute = true;
    bool print = true, stop = true, abort = false, moveIsLegal = true;
    int recordId = -1;
    int recordsInFile = 0;
    int result = INT_MIN;
    bool begun = false;
    bool failed = false;

    // A PDF file that was not written is no record's file.
    const auto forget = [&](const clsString& unwritten) {
        // Goes backwards because RemoveAt shifts the entries behind it, and does not stop at the
        // first match because several records can share one file.
        for (int i = FRecordFiles.Count() - 1; i >= 0; --i) {
            const clsString* file = FRecordFiles.Item(i);
            if (file && SameName(*file, unwritten)) FRecordFiles.RemoveAt(i, true);
        }
    };
    // Ends a PDF file with pages; one that could not be written fails the run.
    const auto endPdf = [&] {
        // A false from EndDoc counts as a failure only together with a write error.
        if (pdf->EndDoc() || pdf->WriteError() == 0) return true;
        forget(pdf->Filename);
        return false;
    };

    // Runs on every way out: the document is ended (or, after an abort or a failure, dropped,
    // so that no partial PDF is left), then the component returns to the preview.
    bool finished = false;
    // finish() only notes these two failures. They are thrown after it has returned, when the
    // handler has been told and the preview is back.
    bool unwritten = false;
    bool unprinted = false;
    const auto finish = [&] {
        // The refusal path calls this inside the try block, so an exception from there would bring
        // the catch block here a second time.
        if (finished) return;
        finished = true;
        if (begun) {
            if (abort || failed) {
                if (printer) {
                    printer->Abort();
                } else if (pdf) {
                    // The name is copied first, so that forgetting the file does not depend on
                    // what Abort leaves in the object.
                    const clsString partial = pdf->Filename;
                    pdf->Abort();
                    forget(partial);
                }
            } else if (!keepOpen) {
                // With keepOpen the document stays open for the next run to add to. An abort or a
                // failure drops it regardless of keepOpen.
                if (printer) unprinted = !printer->EndDoc();
                else if (pdf) unwritten = !endPdf();
            }
        }
        // A handler that throws must not leave the component printing for ever.
        std::exception_ptr late;
        try {
            if (begun && OnAfterPrint)
                OnAfterPrint(this, firstPage, lastPage, abort || failed || unwritten || unprinted);
        } catch (...) {
            late = std::current_exception();
        }
        // Both flags are cleared before Preview, since DrawPage refuses to draw under the first
        // and does not size the control under the second.
        FComputingForPrint = false;
        FPrinting = false;
        Preview();
        if (late) std::rethrow_exception(late);
    };

    try {
        // A printer run keeps these preview pixels and lets the sheet layout scale them. For a
        // PDF, BeginDoc replaces them with the resolution of its own canvas.
        FPrintDpi = kPreviewDpi;
        FPrintWidthDmm = GetRealPageWidth();
        FPrintHeightDmm = GetRealPageHeight();
        FPrintWidthPixels = MulDiv(FPrintWidthDmm, FPrintDpi, 254);
        FPrintHeightPixels = MulDiv(FPrintHeightDmm, FPrintDpi, 254);
        // Taken before BeginDoc changes Filename, because the name of every split file is built
        // from it.
        FPdfBaseName = pdf ? WithoutExtension(pdf->Filename) : clsString();

        if (OnPrint) OnPrint(this, moveIsLegal);
        if (!moveIsLegal) {
            if (OnAfterPrint) OnAfterPrint(this, firstPage, lastPage, false);
            finish();
            return 0;
        }

        // A document an earlier run kept open takes this run's pages too.
        if (printer && printer->Printing()) {
            NewPrinterPage(printer);
        } else if (printer) {
            // The sheet lies as the page does.
            printer->Orientation = GetRealPageWidth() > GetRealPageHeight() ? poLandscape : poPortrait;
            printer->Title = title;
            if (!printer->BeginDoc()) throw Exception(QStringLiteral("Impossibile avviare la stampa"));
            LayOutPrinterPage(printer);
        } else if (pdf && !pdf->Printing()) {
            BeginDoc(pdf, recordsPerFile > 0 ? 1 : 0);
        }
        // Set only once the document is open. If opening fails, finish() therefore has nothing to
        // abort and does not call OnAfterPrint.
        begun = true;
        // An ungrouped PDF opens its first page here, before the layout is computed on its canvas.
        // A grouped one opens its pages inside the loop, when the file they belong to is known.
        if (pdf && recordsPerFile == 0) StartPdfPage(pdf);

        TCanvas* target = printer ? printer->Canvas() : pdf ? pdf->Canvas() : canvas;
        if (target) {
            // A caller's canvas gets zero sizes, as the preview's does.
            const int w = canvas ? 0 : FPrintWidthPixels;
            const int h = canvas ? 0 : FPrintHeightPixels;
            SetCanvas(target, w, h);
            FComputingForPrint = true;
            Compute(target);
            FComputingForPrint = false;

            // The range is settled only after Compute, since laying the content out for this
            // target can change the number of pages.
            if (lastPage == -1) lastPage = TotalPages();
            if (firstPage < 1 || lastPage > TotalPages()) {
                result = 0;
            } else {
                // A printer's job may take pages more than once, or last first.
                std::vector<int> sheets;
                if (printer) {
                    sheets = printer->PageSequence(firstPage, lastPage);
                } else {
                    for (int page = firstPage; page <= lastPage; ++page) sheets.push_back(page);
                }
                int r = firstPage - 1;
                size_t sheet = 0;
                for (; sheet < sheets.size(); ++sheet) {
                    // The list counts pages from 1, while r and DrawPage count from 0.
                    r = sheets[sheet] - 1;
                    const AnsiString counter = QString::number(r + 1) + QLatin1Char('/') + QString::number(lastPage);
                    if (CaptionLabel) {
                        CaptionLabel->SetCaption(counter);
                        CaptionLabel->Repaint();
                        std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    }
                    clsString progress = ToClsString(counter);
                    // Filled before this page's own record is looked up below, so it carries the
                    // record in progress, -1 until the first one is met.
                    clsPrintRecord record;
                    record.RecordId = recordId;
                    if (pdf) {
                        progress += clsString(" -> ") + pdf->Filename.FileName();
                        record.FileName = pdf->Filename;
                    }
                    // A false answer ends the run without setting abort, so the pages already
                    // drawn are kept.
                    if (callback && !callback(progress, r + 1, lastPage, data, &record)) break;

                    if (OnPrintPage) {
                        OnPrintPage(this, r, print, stop, abort);
                        if (!print) continue;
                        // Both leave the loop, but after abort finish() drops the document, while
                        // stop keeps what was drawn so far.
                        if (stop || abort) break;
                    }

                    // A value of 0 means that the page starts no record, so it stays in the
                    // current file.
                    const int pageRecord = FPageRecords.ValueAt(r);
                    if (pageRecord != 0 && pageRecord != recordId) {
                        // With recordsPerFile 2 and five records of one page each, the third
                        // raises the count to 3, which closes the first file and opens "_pag_3"
                        // with the count back at 1. The fifth opens "_pag_5". With splitByRecord
                        // and recordsPerFile 0, each new record after the first opens a file.
                        ++recordsInFile;
                        if (pdf && (splitByRecord || recordsPerFile != 0)) {
                            if (recordId > 0 && recordsInFile > recordsPerFile) {
                                if (!endPdf()) throw Exception(CannotWrite(pdf->Filename));
                                BeginDoc(pdf, r + 1);
                                recordsInFile = 1;
                            }
                            // Comes after the possible change of file, so the record is noted
                            // under the file its pages really go to.
                            FRecordFiles.AddPair(&pageRecord, new clsString(pdf->Filename));
                            recordId = pageRecord;
                        }
                    }

                    // The first sheet of a printer job or an ungrouped PDF was started before the
                    // loop, and starting it again would leave a blank page.
                    if (sheet > 0 || (pdf && recordsPerFile > 0)) {
                        if (printer) {
                            NewPrinterPage(printer);
                        } else if (pdf) {
                            StartPdfPage(pdf);
                            // The canvas is fetched again because BeginDoc may have opened another
                            // document since the last page.
                            target = pdf->Canvas();
                            SetCanvas(target, FPrintWidthPixels, FPrintHeightPixels);
                        }
                    }

                    // Turned and straight pages can follow one another, so the transform is set or
                    // cleared for each page drawn.
                    if (IsPageRotated(r)) SetCanvasTurned(target, FPrintWidthPixels);
                    else ResetCanvasTransform(target);
                    const bool drawn = DrawPage(target, r, w, h);
                    if (pdf) pdf->EndPage();
                    if (!drawn) break;
                }
                result = sheet == sheets.size() ? lastPage : r;
            }
            ResetCanvas(target);
        }
    } catch (...) {
        // Must be set before finish(), which otherwise would close the partial document as a good
        // one.
        failed = true;
        finish();
        throw;
    }
    finish();
    if (unwritten) throw Exception(CannotWrite(pdf->Filename));
    if (unprinted) throw Exception(QStringLiteral("La stampa non è arrivata a ") + printer->PrinterName());
    return result;
}

int TQuilPrinter::PrintAll(const AnsiString& title, int copies, bool keepOpen, int firstPage, int lastPage,
                           const TPrintCallback& callback, void* data)
{
    return PrintPages(title, Printer(), nullptr, nullptr, firstPage, lastPage, copies, 0, keepOpen, false, callback,
                      data);
}

int TQuilPrinter::PrintAll(TWPPDFPrinter* pdf, int recordsPerFile, bool keepOpen, bool splitByRecord,
                           const TPrintCallback& callback, void* data)
{
    // Set before PrintPages opens the document and takes its canvas.
    if (pdf) pdf->CanvasReference = wprefPrinter;
    return PrintPages(AnsiString(), nullptr, pdf, nullptr, 1, -1, 1, recordsPerFile, keepOpen, splitByRecord,
                      callback, data);
}

bool TQuilPrinter::SaveEmf(int page, const clsString& baseName, const clsString& description)
{
    try {
        TMetafile metafile;
        // The picture is A4 whatever the page's own size: 210 by 297 mm in hundredths of a
        // millimetre, and about 794 by 1123 pixels at 96 dpi.
        metafile.MMWidth = 21000;
        metafile.MMHeight = 29700;
        metafile.SetWidth(MulDiv(96, 2100, 254));
        metafile.SetHeight(MulDiv(96, 2970, 254));
        int printed = INT_MIN;
        {
            // A metafile canvas hands its recording over when it is destroyed, so it has to go out
            // of scope before SaveToFile.
            TMetafileCanvas canvas(&metafile, MetafileCreator, ToAnsiString(description));
            printed = PrintPages(ToAnsiString(baseName.FileName()), nullptr, nullptr, &canvas, page, page, 1, 0, false,
                                 false);
        }
        // A page that was not drawn is not written as an empty picture.
        if (printed != page) return false;
        // The number follows the base name directly: "rep" and page 3 give "rep3.emf".
        const clsString name = baseName + Decimal(page) + ".emf";
        return metafile.SaveToFile(QFile::decodeName(name.c_str()));
    } catch (...) {
        return false;
    }
}
