// The main window's actions on archive files, the text exchange of the current table and the
// clipboard.
#include "Mainmibo.h"

#include "Forms.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisGrid.h"
#include "Utilitiescomuni.h"
#include "clsMouseWait.h"
#include "clsVCLApplication.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>

#include <tuple>
#include <utility>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

// Called from ConnectActions and bound by the same rule: a second call would open each dialog
// twice.
void TfrmMainMibo::ConnectFileActions()
{
    const std::pair<QAction*, void (TfrmMainMibo::*)()> bodies[] = {
        {actSalva, &TfrmMainMibo::actSalvaExecute},
        {actNuovo, &TfrmMainMibo::actNuovoExecute},
        {actCarica, &TfrmMainMibo::actCaricaExecute},
        {actCartellaArchivio, &TfrmMainMibo::actCartellaArchivioExecute},
        {actUnisci, &TfrmMainMibo::actUnisciExecute},
        {actEsportaSuFile, &TfrmMainMibo::actEsportaSuFileExecute},
        {actImportaDaFile, &TfrmMainMibo::actImportaDaFileExecute},
        {actCopia, &TfrmMainMibo::actCopiaExecute},
        {actIncolla, &TfrmMainMibo::actIncollaExecute},
        {actMostra, &TfrmMainMibo::actMostraExecute},
    };
    for (const auto& [action, body] : bodies) {
        connect(action, &QAction::triggered, this, [this, body = body] { (this->*body)(); });
        action->setEnabled(true);
    }
}

// Shows an archive after it was opened, renamed or merged into. The condominiums are reloaded
// first because the named one is looked for among them; selecting the page already shown then
// brings its table up to date.
void TfrmMainMibo::ShowOpenArchive()
{
    tblCondomini->Reload(true);
    ShowNamedCondominium();
    SelectPage(pag->currentWidget());
}

// Saves under a chosen name and goes on working in that file. The name changes only after the
// write has succeeded, so a failure leaves the old file in use.
void TfrmMainMibo::actSalvaExecute()
{
    if (recalculating_ || !archivio->GetConnected()) return;
    // The dialog holds paths as Qt text and the archive as its own string type, so each path is
    // converted on the way in and on the way out.
    dlgSave.FileName = DecodePath(archivio->GetArchive());
    if (!dlgSave.Execute(this)) return;
    const clsString name = EncodePath(dlgSave.FileName);
    // The archive keeps its name when the file could not be written.
    if (archivio->SaveAs(name, false, false)) {
        const bool autoSave = archivio->GetAutoSave();
        // With auto-save on, changing the name could start a save of its own. It is off for the
        // rename alone and then gets back the value it had.
        archivio->SetAutoSave(false);
        archivio->SetArchive(name);
        archivio->SetAutoSave(autoSave);
        // Asked for after the rename and before ShowOpenArchive, which reads from the archive.
        archivio->SetConnected(true);
        ShowOpenArchive();
        StoreArchiveSetting();
    } else {
        clsVCLApplication::ShowFailedSave(name, archivio->GetSaveError());
    }
    UpdateCaption();
}

// Turns the button pressed into the choice the caller acts on. other is written only when a new
// path was picked; with fsSaveElsewhere and other untouched, the user named no file.
clsVCLApplication::TFailedSaveChoice TfrmMainMibo::AskAfterFailedSave(const clsString& path, int error,
                                                                      clsString& other)
{
    QMessageBox box(QMessageBox::Warning, Application->Title(),
                    QStringLiteral("Non è stato possibile salvare l'archivio:\n") + DecodePath(path) +
                        QStringLiteral("\n\n") + WriteFailureCause(error) +
                        QStringLiteral("\n\nChiudendolo ora le modifiche andrebbero perse."),
                    QMessageBox::NoButton, this);
    QPushButton* retry = box.addButton(QStringLiteral("Riprova"), QMessageBox::AcceptRole);
    QPushButton* elsewhere = box.addButton(QStringLiteral("Salva con nome..."), QMessageBox::ActionRole);
    QPushButton* discard = box.addButton(QStringLiteral("Chiudi senza salvare"), QMessageBox::DestructiveRole);
    QPushButton* keep = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    // Enter tries again, while Escape or closing the box keeps the archive open. Discarding the
    // changes therefore takes a deliberate click.
    box.setDefaultButton(retry);
    box.setEscapeButton(keep);
    box.exec();
    if (box.clickedButton() == retry) return clsVCLApplication::fsRetry;
    if (box.clickedButton() == discard) return clsVCLApplication::fsDiscard;
    if (box.clickedButton() == elsewhere) {
        dlgSave.FileName = DecodePath(path);
        // A dialog closed without a name asks again.
        if (dlgSave.Execute(this) && !dlgSave.FileName.isEmpty()) other = EncodePath(dlgSave.FileName);
        return clsVCLApplication::fsSaveElsewhere;
    }
    // Anything but the three buttons above ends here, with the choice that loses no changes.
    return clsVCLApplication::fsKeepOpen;
}

void TfrmMainMibo::actNuovoExecute()
{
    if (recalculating_ || !dlgSave.Execute(this)) return;
    // Previews go before the archive they were made from is closed.
    ClosePreviews();
    // Taken before NewArchive, which may close the archive and change its path.
    const clsString previous = archivio->GetArchive();
    if (!program_.NewArchive(EncodePath(dlgSave.FileName))) {
        // The open archive stayed open; or the new file could not be made, and the closed one comes back.
        if (archivio->GetConnected()) return;
        archivio->SetArchive(previous);
    }
    // Serves both outcomes: it opens the new file, or the previous one when its path was just put
    // back.
    OpenArchiveAtStart();
    ShowOpenArchive();
    StoreArchiveSetting();
}

void TfrmMainMibo::actCaricaExecute()
{
    if (recalculating_) return;
    dlgOpen.FileName = DecodePath(archivio->GetArchive());
    if (!dlgOpen.Execute(this) || dlgOpen.FileName.isEmpty()) return;
    ClosePreviews();
    // A refusal to close leaves the present archive open under its own path, so the new path may
    // be set only after this.
    if (!program_.CloseArchive()) return;
    archivio->SetArchive(EncodePath(dlgOpen.FileName));
    OpenArchiveAtStart();
    ShowOpenArchive();
    UpdateCaption();
    StoreArchiveSetting();
}

void TfrmMainMibo::actCartellaArchivioExecute()
{
    ShellOpenOrWarn(archivio->GetArchive().DirectoryOf(),
                    QStringLiteral("Non riesco ad aprire la cartella degli archivi"));
}

// Brings the records of a second archive into the open one, which keeps its own path.
void TfrmMainMibo::actUnisciExecute()
{
    if (recalculating_) return;
    clsMouseWait wait;
    if (!dlgOpen.Execute(this)) return;
    // The path must be set before the merge archive is loaded and connected.
    merge->SetArchive(EncodePath(dlgOpen.FileName));
    merge->Reload(true);
    merge->SetConnected(true);
    clsCStrings lines;
    // Each entry is a table and its key field with a comma between them.
    for (const char* line : {"Condomini,idCondominio", "Persone,idPersona", "Unita,idUnita", "Moduli,idModulo",
                             "CelleModulo,idCellaModulo"})
        lines.AddValue(line);
    archivio->ImportArchive(merge, lines);
    // The open archive is opened anew after the import, so the window does not go on showing what
    // it held before.
    OpenArchiveAtStart();
    ShowOpenArchive();
}

void TfrmMainMibo::actEsportaSuFileExecute()
{
    clsMouseWait wait;
    if (!CurrentDataSet || !dlgSaveTxt.Execute(this)) return;
    // Cleared so that a failure which sets no error code is not explained with one left by an
    // earlier call.
    errno = 0;
    bool cut = false;
    if (!CurrentDataSet->SaveToTxt(EncodePath(dlgSaveTxt.FileName), false, 0, false, clsCInts(), true, &cut))
        ShowWriteFailure(QStringLiteral("Non è stato possibile esportare la tabella"), dlgSaveTxt.FileName, errno,
                         cut);
}

namespace {

// Adds nothing about characters when replaced is 0, and uses the singular for 1 and the plural
// from 2 on.
QString ImportReport(int rows, int replaced)
{
    QString text = MergeWrittenText(rows);
    if (replaced == 1)
        text += QStringLiteral(" 1 carattere che l'archivio non può contenere è stato sostituito da \"?\".");
    else if (replaced > 1)
        text += QStringLiteral(" %1 caratteri che l'archivio non può contenere sono stati sostituiti da \"?\".")
                    .arg(replaced);
    return text;
}

} // namespace

void TfrmMainMibo::actImportaDaFileExecute()
{
    // The dialog is the last test, so no file is asked for when the rows could not be taken
    // anyway.
    if (recalculating_ || !CurrentDataSet || !CurrentDataSet->CanAddRows() || !dlgLoadTxt.Execute(this)) return;
    // The same dataset serves the merge, the reload and the report, even if the current one were
    // to change in between.
    TOrtanisDataSet* dataSet = CurrentDataSet;
    // A dataset that takes no rows does nothing, so there is nothing to report.
    if (!dataSet->GetConnected() || dataSet->GetReadOnly()) return;
    const clsString path = EncodePath(dlgLoadTxt.FileName);
    if (dataSet->MergeFromTxt(path, false, true, false, false)) dataSet->Reload(true);
    // Columns listed here mean that none of them was in the file. The method ends with their
    // names, as a count of rows would say nothing.
    if (!dataSet->GetMergeMissingColumns().empty()) {
        QStringList taken;
        for (const std::string& column : dataSet->GetMergeMissingColumns())
            taken << ToAnsiString(clsString(column.c_str()));
        ShowWarningBox(QString::fromUtf8("Il file non ha nessuna delle colonne che questa pagina importa, e non è stato "
                                         "importato nulla. La prima riga del file nomina le colonne; questa pagina "
                                         "prende:\n%1")
                           .arg(taken.join(QStringLiteral(", "))));
        return;
    }
    // The merge's answer crosses the wire as a bool: the lost characters are counted here, on the same file.
    clsCStrings lines;
    int replaced = 0;
    // Only the count is wanted from this second reading; the lines themselves are dropped.
    lines.LoadTextLines(path, &replaced);
    QString report = ImportReport(dataSet->GetMergeWritten(), replaced);
    if (!dataSet->GetMergeRefusals().empty()) report += QStringLiteral("\n\n") + MergeRefusalsText(dataSet->GetMergeRefusals());
    if (!dataSet->GetMergeUnlinked().empty()) {
        report += QStringLiteral("\n\nQuesti collegamenti del file non riguardano righe di questo condominio e sono "
                                 "stati lasciati vuoti:");
        // Both values go into one arg call, which fills the places in a single pass: a caption
        // holding a percent sign and a digit is not taken for a place of its own.
        for (const TMergeUnlinked& unlinked : dataSet->GetMergeUnlinked())
            report += QStringLiteral("\ncolonna \"%1\": %2")
                          .arg(ToAnsiString(TOrtanisGrid::Caption(clsString(unlinked.column.c_str())).Trim(' ', true, false)),
                               unlinked.count == 1 ? QStringLiteral("1 riga") : QStringLiteral("%1 righe").arg(unlinked.count));
    }
    ShowInfoBox(report);
}

void TfrmMainMibo::actCopiaExecute()
{
    clsMouseWait wait;
    TOrtanisDataSet* dataSet = CurrentDataSet;
    // On the tables page the tab showing the computed shares has its own dataset, which is copied
    // in place of the page's. The tab is known by its label, so a changed label must be changed
    // here too.
    if (pag->currentWidget() == tbsTabelle && pagDatiTabelle->tabText(pagDatiTabelle->currentIndex()) ==
                                                  QStringLiteral("Millesimi"))
        dataSet = tblMillesimi;
    if (!dataSet) return;
    clsStrings lines;
    dataSet->SaveToList(lines, false, 0, false, clsCInts(), true);
    QGuiApplication::clipboard()->setText(ToAnsiString(lines.Join("\n")));
    ShowInfoBox("Ho copiato la tabella di dati negli appunti.\r\rPuoi usare 'incolla speciale' nel tuo foglio di "
                "calcolo, usando il carattere di tabulazione come separatore. I decimali sono scritti con il "
                "punto.");
}

void TfrmMainMibo::actIncollaExecute()
{
    if (recalculating_) return;
    // The rows go to the grid with the focus, not to the current dataset; with no grid focused
    // nothing is pasted.
    if (TOrtanisGrid* grid = FocusedGrid()) grid->MergeFromClipboard();
}

void TfrmMainMibo::actMostraExecute()
{
    // Each page goes with its own details and splitter. A page not in the table is left as it is.
    const std::tuple<QWidget*, QTabWidget*, QSplitter*> pages[] = {
        {tbsCondomini, pagDatiCondomini, splitCondomini},    {tbsCoefficienti, pagDatiCoefficienti, splitCoefficienti},
        {tbsPersone, pagDatiPersone, splitPersone},          {tbsUnita, pagDatiUnita, splitUnita},
        {tbsPorzioni, pagDatiPorzioni, splitPorzioni},       {tbsTabelle, pagDatiTabelle, splitTabelle},
        {tbsDocumenti, pagDatiDocumenti, splitDocumenti},
    };
    for (const auto& [page, details, splitter] : pages) {
        if (page != pag->currentWidget()) continue;
        // The splitter holds the master and the details: its bar goes and comes with the details.
        const bool visible = details->isHidden();
        details->setVisible(visible);
        // Handle 1 is the bar between the first and second widgets; a QSplitter's handle 0 is
        // never shown.
        splitter->handle(1)->setVisible(visible);
    }
    repaint();
}
