// The main window's print command: the report of the active page, shown in a preview window
// that the main window owns and closes before the archive under it changes.
#include "Mainmibo.h"

#include "OrtanisDataSet.h"
#include "Preview.h"
#include "clsFunzioni.h"
#include "clsStampaCoefficienti.h"
#include "clsStampaPorzioni.h"
#include "clsStampaTabelle.h"
#include "clsStampaUnita.h"

#include <QAction>
#include <QTabWidget>

#include <memory>

namespace {

constexpr int kCurrentRow = -3;

} // namespace

void TfrmMainMibo::ConnectPrintActions()
{
    connect(actStampa, &QAction::triggered, this, [this] { actStampaExecute(); });
    actStampa->setEnabled(true);
}

void TfrmMainMibo::actStampaExecute()
{
    const int condominium = tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1);
    if (condominium <= 0) return;
    std::unique_ptr<clsStampa> report;
    QWidget* page = pag->currentWidget();
    if (page == tbsCoefficienti) {
        report = std::make_unique<clsStampaCoefficienti>(archivio, "Coefficienti", clsStampaMibo::kNoQuantity);
    } else if (page == tbsUnita || page == tbsPorzioni) {
        // A cancelled choice of the quantity cancels the print: a report of no quantity has no rows.
        const int mode = calculation_.ChoosePrintType(page == tbsUnita ? 0 : 1);
        if (mode == clsStampaMibo::kNoQuantity) return;
        if (page == tbsUnita) report = std::make_unique<clsStampaUnita>(archivio, "Superficie Unit\xE0", mode);
        else report = std::make_unique<clsStampaPorzioni>(archivio, "Superficie Porzioni", mode);
    } else if (page == tbsTabelle) {
        report = std::make_unique<clsStampaTabelle>(archivio, "Tabelle", clsStampaMibo::kNoQuantity);
    }
    ShowPreview(report.release(), condominium, false, false, this);
}

void TfrmMainMibo::ClosePreviews()
{
    // Each report saves its module into the archive still open. The window class has no meta
    // object of its own, so the children are told apart by their C++ type.
    const QObjectList all = children();
    for (QObject* child : all)
        if (auto* preview = dynamic_cast<TfrmPreview*>(child)) delete preview;
}
