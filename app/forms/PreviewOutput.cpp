// TfrmPreview: the report to the printer, to a PDF file, to one JPEG file a page and to the
// clipboard. Every output that fails says so, a file with its name and the cause, a print with
// the printer's name and the reason its queue gave.
#include "Preview.h"

#include "Mainmibo.h"

#include "Printers.h"
#include "OutputFile.h"
#include "Utilitiescomuni.h"
#include "clsFile.h"
#include "clsMouseWait.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QRadioButton>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

using quilbase::clsString;

namespace {

// The chosen name without its extension; dots in the folders are not one.
QString BaseName(const QString& name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > name.lastIndexOf(QLatin1Char('/')) ? name.left(dot) : name;
}

} // namespace

void TfrmPreview::actStampaExecute()
{
    clsMouseWait wait;
    prnt.Options = poPageNums | poWarning;
    // Each print starts from all pages and one copy: a choice made once is not kept, hidden,
    // for the next job.
    prnt.PrintRange = prAllPages;
    prnt.MinPage = prnt.FromPage = 1;
    prnt.MaxPage = prnt.ToPage = std::max(1, grd.TotalPages());
    prnt.Copies = 1;
    OfferSheet(prnt.SheetWidthDmm, prnt.SheetHeightDmm);
    if (!prnt.Execute(this)) return;
    TakeSheet(prnt.SheetWidthDmm, prnt.SheetHeightDmm, false);
    const bool range = prnt.PrintRange == prPageNums;
    int printed = INT_MIN;
    try {
        printed = grd.PrintAll(JobTitle(), prnt.Copies, false, range ? prnt.FromPage : 1, range ? prnt.ToPage : -1);
    } catch (const std::exception&) {
    }
    if (printed <= 0) ShowPrintFailure();
}

void TfrmPreview::actStampaPaginaExecute()
{
    clsMouseWait wait;
    prnt.Options = poPageNums | poWarning;
    prnt.PrintRange = prPageNums;
    prnt.FromPage = prnt.ToPage = prnt.MinPage = prnt.MaxPage = grd.GetPage() + 1;
    prnt.Copies = 1;
    OfferSheet(prnt.SheetWidthDmm, prnt.SheetHeightDmm);
    if (!prnt.Execute(this)) return;
    TakeSheet(prnt.SheetWidthDmm, prnt.SheetHeightDmm, false);
    int printed = INT_MIN;
    try {
        printed = grd.PrintPages(JobTitle(), Printer(), nullptr, nullptr, prnt.FromPage, prnt.ToPage, prnt.Copies, 0,
                                 false, false);
    } catch (const std::exception&) {
    }
    if (printed <= 0) ShowPrintFailure();
}

void TfrmPreview::actImpostaExecute()
{
    OfferSheet(prntSetup.SheetWidthDmm, prntSetup.SheetHeightDmm);
    if (prntSetup.Execute(this)) TakeSheet(prntSetup.SheetWidthDmm, prntSetup.SheetHeightDmm, true);
}

AnsiString TfrmPreview::JobTitle() const
{
    const clsString title = Report ? Report->GetJobTitle() : clsString();
    return title.IsEmpty() ? grd.PrintTitle : ToAnsiString(title);
}

void TfrmPreview::OfferSheet(int& widthDmm, int& heightDmm) const
{
    widthDmm = grd.GetRealPageWidth();
    heightDmm = grd.GetRealPageHeight();
}

void TfrmPreview::TakeSheet(int widthDmm, int heightDmm, bool paper)
{
    const bool wide = widthDmm > heightDmm;
    const bool turned = wide != (grd.GetRealPageWidth() > grd.GetRealPageHeight());
    if (turned) grd.PageOrientation = grd.PageOrientation != 0 ? 0 : 1;
    // A sheet within a millimetre of the page is the page's own.
    const auto same = [](int a, int b) { return std::abs(a - b) <= 10; };
    const bool resized = paper && !(same(std::min(widthDmm, heightDmm), std::min(grd.PageWidthDmm, grd.PageHeightDmm)) &&
                                    same(std::max(widthDmm, heightDmm), std::max(grd.PageWidthDmm, grd.PageHeightDmm)));
    if (resized) {
        // For this session only: the report keeps its own sheet, and the module with it.
        const bool landscape = grd.PageOrientation != 0;
        sessionPaper_ = landscape ? std::make_pair(heightDmm, widthDmm) : std::make_pair(widthDmm, heightDmm);
        std::tie(grd.PageWidthDmm, grd.PageHeightDmm) = *sessionPaper_;
    }
    if (turned) {
        (grd.PageOrientation != 0 ? optOrizzontale : optVerticale)->setChecked(true);
        SaveAndRefresh();
    } else if (resized) {
        actInizioExecute();
        actRileggiExecute();
    }
    if (resized) ShowPageValues();
}

void TfrmPreview::ShowPrintFailure()
{
    QApplication::beep();
    ShowWarningBox(PrintFailureText(QStringLiteral("Stampa non riuscita correttamente!"), *Printer()));
}

void TfrmPreview::actPDFExecute()
{
    clsMouseWait wait;
    if (!dlgSavePDF.Execute(this)) return;
    pdf.Filename = TfrmMainMibo::EncodePath(dlgSavePDF.FileName);
    int printed = INT_MIN;
    try {
        printed = grd.PrintAll(&pdf, 0, false, false);
    } catch (const std::exception&) {
    }
    // Only a file this run wrote is opened.
    if (printed > 0 && quilbase::clsFile::Exists(pdf.Filename))
        ShellOpenOrWarn(pdf.Filename, QStringLiteral("Il PDF è stato scritto in"),
                        QStringLiteral("ma non riesco ad aprirlo."));
    else
        ShowWriteFailure(QStringLiteral("Non è stato possibile creare il PDF"), dlgSavePDF.FileName, pdf.WriteError(),
                         pdf.TargetCut());
}

void TfrmPreview::actExportImageExecute()
{
    clsMouseWait wait;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    const QString name = grd.IniSection;
    dlgSave.FileName = pictures.isEmpty() ? name : pictures + QLatin1Char('/') + name;
    if (!dlgSave.Execute(this)) return;
    const QString base = BaseName(dlgSave.FileName);
    TJPEGImage jpeg;
    jpeg.CompressionQuality = 90;
    int written = 0;
    QString file;
    int cause = 0;
    bool cut = false;
    grd.ShowFirstPage();
    for (int i = 1; i <= grd.TotalPages(); ++i) {
        file = base + QString::number(i) + QStringLiteral(".jpg");
        const TGraphic* page = grd.Picture.Graphic();
        if (!page) break;
        jpeg.Assign(*page);
        TMemoryStream bytes;
        errno = 0;
        if (!jpeg.SaveToStream(bytes)) {
            cause = errno;
            break;
        }
        // Each page is a file the user named, written as a direct write of it would be.
        if (!quilbase::WriteOutputBytes(QFile::encodeName(file).constData(), bytes.Memory(),
                                        static_cast<std::size_t>(bytes.Size()), &cut)) {
            cause = errno;
            break;
        }
        ++written;
        grd.ShowNextPage();
    }
    grd.ShowFirstPage();
    ShowPageStatus();
    if (written < grd.TotalPages()) {
        ShowWarningBox(QStringLiteral("Esportazione non riuscita correttamente!\n") + file + QStringLiteral("\n\n") +
                       WriteFailureCause(cause, cut));
        return;
    }
    ShowInfoBox(QStringLiteral("Esportazione di %1 pagine completata!").arg(written));
}

void TfrmPreview::actCopiaExecute()
{
    clsMouseWait wait;
    if (ShowMessageBox("Copio la stampa negli appunti?", false, MB_ICONQUESTION | MB_YESNOCANCEL) != IDYES) return;
    grd.CopyToClipBoard();
}

void TfrmPreview::actFascicolaExecute() { ShowInfoBox("Funzione non disponibile."); }
