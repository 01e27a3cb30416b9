// The main window's documents: the document button opens the current document in the one
// document window of the run, with the condominium's ten reports as ready-made tables; the
// rows keep when they were made and when their text last changed.
#include "Mainmibo.h"
#include "OrtanisDataSet.h"
#include "TfrmDocument.h"
#include "clsDateTime.h"
#include "clsVCLApplication.h"
#include "clsMouseWait.h"
#include "clsStampaCoefficienti.h"
#include "clsStampaPorzioni.h"
#include "clsStampaTabelle.h"
#include "clsStampaUnita.h"

#include <QApplication>
#include <QToolButton>

#include <memory>
#include <type_traits>
#include <vector>

namespace {
// Any negative row of a dataset below -2 is its current row.
constexpr int kCurrentRow = -3;

// The current local date and time as its text form holds it.
quilbase::clsDateTime Stamp()
{
    quilbase::clsDateTime now;
    now.Now();
    quilbase::clsDateTime stamp;
    stamp.Parse(now.ToString());
    return stamp;
}
} // namespace

void TfrmMainMibo::ConnectDocumentActions()
{
    connect(cmdApriDocumento, &QToolButton::clicked, this, [this] { cmdApriDocumentoClick(); });
    cmdApriDocumento->setEnabled(true);
    tblDocumenti->OnNewRecord = [this](TOrtanisDataSet*) { tblDocumentiNewRecord(); };
    tblDocumenti->OnAfterSaveField = [this](TOrtanisDataSet*, const quilbase::clsString& field) {
        tblDocumentiAfterSaveField(field);
    };
}

void TfrmMainMibo::cmdApriDocumentoClick()
{
    clsMouseWait wait;
    try {
        if (tblDocumenti->GetIntFieldByName("idDocumento", kCurrentRow, -1) == 0) return;
        // An id of 0 or less is no condominium: there are no reports to offer nor a document of it.
        const int cond = tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1);
        if (cond <= 0) return;
        if (!frmDocument) frmDocument = new TfrmDocument(this);
        struct Report {
            std::unique_ptr<clsStampa> report;
            const char* name;
        };
        std::vector<Report> reports;
        const auto add = [&](auto kind, const char* name, int mode) {
            using Kind = typename decltype(kind)::type;
            reports.push_back({std::make_unique<Kind>(archivio, name, mode), name});
        };
        // The names in the archive's single-byte text, as the reports' modules are stored.
        add(std::type_identity<clsStampaCoefficienti>(), "Coefficienti", 8);
        add(std::type_identity<clsStampaTabelle>(), "Tabelle", 8);
        add(std::type_identity<clsStampaPorzioni>(), "Superficie Porzioni", 0);
        add(std::type_identity<clsStampaUnita>(), "Superficie Unit\xE0", 1);
        add(std::type_identity<clsStampaPorzioni>(), "Volume Porzioni", 2);
        add(std::type_identity<clsStampaUnita>(), "Volume Unit\xE0", 3);
        add(std::type_identity<clsStampaPorzioni>(), "Superficie Radiante Porzioni", 4);
        add(std::type_identity<clsStampaUnita>(), "Superficie Radiante Unit\xE0", 5);
        add(std::type_identity<clsStampaPorzioni>(), "Potenza Termica Porzioni", 6);
        add(std::type_identity<clsStampaUnita>(), "Potenza Termica Unit\xE0", 7);
        quilbase::clsStrings tables;
        for (const Report& r : reports) tables.Put(r.name, r.report->Export(cond, true, program_.ProductName()), false, false);
        frmDocument->OpenDocument(tblDocumenti, "Testo", tables);
        frmDocument->hide();
        wait.Stop();
        frmDocument->exec();
    } catch (...) {
        QApplication::beep();
    }
}

void TfrmMainMibo::tblDocumentiNewRecord()
{
    tblDocumenti->SetDateFieldByName("Creato", Stamp(), kCurrentRow, -1);
}

void TfrmMainMibo::tblDocumentiAfterSaveField(const quilbase::clsString& fieldName)
{
    if (fieldName.CompareNoCase("Testo") == 0) tblDocumenti->SetDateFieldByName("Modificato", Stamp(), kCurrentRow, -1);
}
