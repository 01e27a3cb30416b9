// The document window's files and pages: loading RTF and RVF, exporting to RVF, RTF, HTML and
// text, printing and PDF. Output never fails silently: a file that cannot be written says so,
// and only a file just written is opened.
#include "TfrmDocument.h"

#include "Forms.h"
#include "OrtanisDataSet.h"
#include "PrintDialogs.h"
#include "Printers.h"
#include "RichViewPrint.h"
#include "Utilitiescomuni.h"
#include "WPPDFPrinter.h"
#include "clsMouseWait.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <cmath>

namespace {

QString Text(const char* text) { return QString::fromUtf8(text); }

// The part after the last dot, in lower case: "Lettera.v2.RTF" gives "rtf". A name without a dot
// gives an empty string, which matches none of the formats handled here.
QString Extension(const AnsiString& fileName) { return QFileInfo(fileName).suffix().toLower(); }

// The printer of the run, so the set-up carries over to printing, and the sheet its set-up
// chose last (as it lies, in tenths of a millimetre; none before).
struct DocumentPrinter {
    TPrinter printer;
    int sheetWidthDmm = 0;
    int sheetHeightDmm = 0;
};

DocumentPrinter& SharedPrinter()
{
    // Built at the first call and kept until the program ends, so the printer and the chosen sheet
    // outlive the dialogs that use them.
    static DocumentPrinter shared;
    return shared;
}

// The sheet the printer dialogs open at: the set-up's, else the document's page.
template <typename Dialog>
void OfferSheet(Dialog& dialog, const TRVDocParameters& page)
{
    const DocumentPrinter& shared = SharedPrinter();
    dialog.Target = &SharedPrinter().printer;
    // Both sides must be known, or the document's page supplies both: the sheet offered never
    // mixes one side of each.
    const bool setUp = shared.sheetWidthDmm > 0 && shared.sheetHeightDmm > 0;
    // The page is in millimetres and the dialog takes tenths: 210 becomes 2100. Rounding matters
    // for converted sizes: 209.97 gives 2100, where a plain cast would give 2099.
    dialog.SheetWidthDmm = setUp ? shared.sheetWidthDmm : static_cast<int>(std::lround(page.PageWidth * 10));
    dialog.SheetHeightDmm = setUp ? shared.sheetHeightDmm : static_cast<int>(std::lround(page.PageHeight * 10));
}

} // namespace

bool TfrmDocument::LoadDocumentFile(const AnsiString& fileName)
{
    const QString extension = Extension(fileName);
    bool loaded = false;
    if (extension == QLatin1String("rvf"))
        loaded = rve->LoadRVF(fileName);
    else if (extension == QLatin1String("rtf"))
        loaded = rve->LoadRTF(fileName);
    // Runs whatever the outcome, so the layout matches the editor's content also after a load that
    // failed or an extension that was not known.
    rve->Format();
    return loaded;
}

void TfrmDocument::actLoadRTFExecute()
{
    // The read-only test comes first, so a document that may not be replaced does not even bring
    // up the file dialog.
    if (rve->ReadOnly() || !dlgOpenRTF.Execute(this)) return;
    if (!LoadDocumentFile(dlgOpenRTF.FileName))
        ShowMessageBox(Text("Documento non leggibile '") + dlgOpenRTF.FileName + QStringLiteral("'"), false,
                       MB_OK | MB_ICONERROR, Text("Errore"));
}

bool TfrmDocument::ExportDocument(const AnsiString& fileName)
{
    const QString extension = Extension(fileName);
    bool written = false;
    // Cleared before writing, so that a failure is not explained with an error number left behind
    // by some earlier call.
    errno = 0;
    if (extension == QLatin1String("rvf"))
        written = rve->SaveRVF(fileName);
    else if (extension == QLatin1String("rtf"))
        written = rve->SaveRTF(fileName);
    else if (extension == QLatin1String("html") || extension == QLatin1String("htm"))
        written = rve->SaveHTML(fileName, QStringLiteral("Documento ") +
                                              (Application && !Application->Title().isEmpty() ? Application->Title()
                                                                                               : QStringLiteral("QUIL")));
    else if (extension == QLatin1String("txt"))
        written = rve->SaveText(fileName);
    else {
        ShowWarningBox(Text("Formato non riconosciuto: il documento si esporta come RTF, RVF, HTML o testo (.rtf, "
                            ".rvf, .html, .txt)."));
        return false;
    }
    if (!written) {
        ShowWriteFailure(Text("Non è stato possibile salvare il documento"), fileName, errno, rve->WriteCut());
        return false;
    }
    // RVF is left out of the opening, but still gets the "Fatto" message below.
    if (extension != QLatin1String("rvf") && OpenFile) OpenFile(fileName);
    ShowInfoBox(Text("Fatto"));
    return true;
}

void TfrmDocument::actExportDocumentExecute()
{
    if (!dlgSaveAs.Execute(this)) return;
    clsMouseWait wait;
    ExportDocument(dlgSaveAs.FileName);
}

bool TfrmDocument::ExportPdf(const AnsiString& fileName)
{
    // Made at the first export and kept for the later ones. It must outlive the export call,
    // because the failure message reads the error from it.
    if (!pdf) pdf = std::make_unique<TWPPDFPrinter>();
    // The name in the file system's bytes, as the PDF exporter opens it.
    if (!ExportRichViewToPdf(*rve, *pdf, QFile::encodeName(fileName).constData())) {
        ShowWriteFailure(Text("Non è stato possibile creare il PDF"), fileName, pdf->WriteError(), pdf->TargetCut());
        return false;
    }
    if (OpenFile) OpenFile(fileName);
    return true;
}

void TfrmDocument::actPDFExecute()
{
    if (!dlgSavePDF.Execute(this)) return;
    clsMouseWait wait;
    ExportPdf(dlgSavePDF.FileName);
}

void TfrmDocument::actPrintExecute()
{
    TPrintDialog dialog;
    dialog.Options = poPageNums;
    dialog.PrintRange = prAllPages;
    dialog.MinPage = dialog.FromPage = 1;
    // At least 1, so that the range offered stays valid (1 to 1) even if the count comes back as
    // 0.
    dialog.MaxPage = dialog.ToPage = std::max(1, PrintPageCount(*rve));
    dialog.Copies = 1;
    OfferSheet(dialog, rve->DocParameters);
    if (!dialog.Execute(this)) return;
    clsMouseWait wait;
    TPrinter& printer = SharedPrinter().printer;
    printer.Title = JobTitle();
    const bool range = dialog.PrintRange == prPageNums;
    // The dialog's page numbers count only when a range was chosen: pages 2 to 4 pass 2 and 4,
    // while a whole print passes 1 and -1, with -1 standing for no last page.
    if (PrintRichView(*rve, printer, range ? dialog.FromPage : 1, range ? dialog.ToPage : -1)) return;
    const AnsiString text = PrintFailureText(Text("Stampa non riuscita."), printer);
    ShowMessageBox(text, false, MB_OK | MB_ICONERROR, Text("Errore"));
}

AnsiString TfrmDocument::JobTitle() const
{
    clsString name;
    // The name is only a label, so an exception from the dataset is swallowed and the job goes on
    // under the application's title.
    try {
        // The row opened, wherever the dataset has moved since.
        const int row = DocumentSet && documentId_ != 0
                            ? DocumentSet->FindRowByIntName(KeyField(), documentId_, dsFindFirstNoMove)
                            : -1;
        if (row >= 0) name = DocumentSet->GetTextFieldByName("Nome", row, -1).Trim();
    } catch (...) {
    }
    if (!name.IsEmpty()) return ToAnsiString(name);
    return Application ? Application->Title() : QString();
}

void TfrmDocument::actPrntSetupExecute()
{
    TPrinterSetupDialog dialog;
    OfferSheet(dialog, rve->DocParameters);
    // Cancelling keeps the sheet chosen earlier. After an accepted set-up, OfferSheet proposes
    // this sheet in place of the document's page, here and when printing, until the program ends.
    if (!dialog.Execute(this)) return;
    SharedPrinter().sheetWidthDmm = dialog.SheetWidthDmm;
    SharedPrinter().sheetHeightDmm = dialog.SheetHeightDmm;
}
