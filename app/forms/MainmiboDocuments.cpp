// The main window's documents: the document button opens the current document in the one
// document window of the run.
#include "Mainmibo.h"
#include "OrtanisDataSet.h"
#include "TfrmDocument.h"
#include "clsMouseWait.h"

#include <QApplication>
#include <QToolButton>

namespace {
// Any negative row of a dataset below -2 is its current row.
constexpr int kCurrentRow = -3;
} // namespace

void TfrmMainMibo::ConnectDocumentActions()
{
    connect(cmdApriDocumento, &QToolButton::clicked, this, [this] { cmdApriDocumentoClick(); });
    cmdApriDocumento->setEnabled(true);
}

void TfrmMainMibo::cmdApriDocumentoClick()
{
    clsMouseWait wait;
    try {
        if (tblDocumenti->GetIntFieldByName("idDocumento", kCurrentRow, -1) == 0) return;
        if (!frmDocument) frmDocument = new TfrmDocument(this);
        frmDocument->OpenDocument(tblDocumenti, "Testo", quilbase::clsStrings());
        frmDocument->hide();
        wait.Stop();
        frmDocument->exec();
    } catch (...) {
        QApplication::beep();
    }
}
