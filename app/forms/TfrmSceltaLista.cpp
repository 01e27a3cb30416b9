/*
 * Lets the user choose from a plain list or from a grid over an archive query; both widgets are
 * built once and a prepare method shows one and hides the other. That visibility is the record of
 * the mode, which confirming and filtering consult. A prepare call must come before the dialog is
 * run, since it also resets the result. The outcome is a row index in list mode and the key
 * field's integer in query mode, with -1 for no choice.
 */
#include "TfrmSceltaLista.h"

#include "AnsiString.h"
#include "OrtanisArchive.h"
#include "WindowLook.h"
#include "clsSqlRowSet.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QVBoxLayout>

using quilbase::clsCInts;
using quilbase::clsString;
using quilbase::clsStrings;

TfrmSceltaLista::TfrmSceltaLista(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Scegli:"));
    setFont(QFont(QStringLiteral("Verdana")));

    txtFiltro = new QLineEdit(this);
    txtFiltro->setToolTip(QStringLiteral("filtro per la ricerca: scrivi qualcosa e le righe verranno filtrate"));
    lst = new QListWidget(this);
    dat.SetOrtanisDataSet(&tbl);
    tbl.SetReadOnly(true);
    grd.SetOrtanisDataSource(&dat);
    grd.SetDefaultColWidth(24);
    grd.SetRowSelect(true);
    grd.SetOptions(goColMoving);
    grd.SetRowMovingField("Ordine");
    grd.SetEditorMode(false);
    // The grid is there to pick a row, so no click or key may open a cell editor.
    static_cast<QAbstractItemView*>(grd.Widget())->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mem = new QPlainTextEdit(this);
    mem->setReadOnly(true);
    mem->setFrameShape(QFrame::NoFrame);
    QPalette palette = mem->palette();
    palette.setColor(QPalette::Base, QColor(255, 251, 240));
    mem->setPalette(palette);
    mem->setMaximumHeight(90);

    tlb = new QToolBar(this);
    tlb->setOrientation(Qt::Vertical);
    actOk = tlb->addAction(QStringLiteral("ok"));
    actOk->setToolTip(QStringLiteral("conferma la scelta"));
    actCancel = tlb->addAction(QStringLiteral("annulla"));
    actCancel->setToolTip(QStringLiteral("annulla"));
    OkCancelButtons(*tlb, *actOk, *actCancel);

    auto* body = new QVBoxLayout;
    body->addWidget(txtFiltro);
    body->addWidget(lst, 1);
    body->addWidget(grd.Widget(), 1);
    body->addWidget(mem);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addWidget(tlb);
    resize(520, 420);

    connect(actOk, &QAction::triggered, this, [this] { actOkExecute(); });
    connect(actCancel, &QAction::triggered, this, [this] { actCancelExecute(); });
    connect(lst, &QListWidget::itemClicked, this, [this] { lstClick(); });
    connect(lst, &QListWidget::itemDoubleClicked, this, [this] { actOkExecute(); });
    lst->installEventFilter(this);
    connect(txtFiltro, &QLineEdit::textChanged, this, [this] { txtFiltroChange(); });
}

// The grid's widget sits in this window's layout but belongs to the grid, which goes first.
TfrmSceltaLista::~TfrmSceltaLista() { ReleaseArchive(); }

void TfrmSceltaLista::PrepareList(const clsString& caption, const clsString& explanation, const clsStrings& items,
                                  bool multiple, clsCInts* selection)
{
    setWindowTitle(ToAnsiString(caption));
    mem->setPlainText(ToAnsiString(explanation));
    // Clears the outcome of an earlier run, so that a reused dialog cannot report an old choice.
    result_ = -1;
    lst->show();
    grd.Widget()->hide();
    lst->setSelectionMode(multiple ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
    // The full entries are kept because the list widget receives just the part before the tab. A
    // widget row doubles as the index into items_, so both must keep the same order.
    items_ = items;
    lst->clear();
    selection_ = selection;
    if (selection_) selection_->Clear();
    for (int i = 0; i < items_.Count(); ++i) lst->addItem(ToAnsiString(items_.ValueAt(i).FirstToken('\t')));
}

bool TfrmSceltaLista::PrepareQuery(TOrtanisArchive* archive, const clsString& caption, const clsString& explanation,
                                   const clsString& query, const clsString& keyField, const clsString& hiddenColumns)
{
    setWindowTitle(ToAnsiString(caption));
    mem->setPlainText(ToAnsiString(explanation));
    result_ = -1;
    lst->hide();
    grd.Widget()->show();
    // Kept unfiltered as the starting point for each filter change.
    baseQuery_ = query;
    tbl.SetSql(query);
    keyField_ = keyField;
    grd.SetHiddenColumns(hiddenColumns);
    tbl.SetOrtanisArchive(archive);
    tbl.SetConnected(true);
    return tbl.GetConnected();
}

void TfrmSceltaLista::ReleaseArchive()
{
    // The dataset is closed while it still has its archive, and detached afterwards.
    tbl.SetConnected(false);
    tbl.SetOrtanisArchive(nullptr);
}

// Tests the explicit hidden flag, not isVisible(), which would be false for the grid as long as
// the dialog itself is not on screen.
bool TfrmSceltaLista::QueryMode() const { return !grd.Widget()->isHidden(); }

// Shows the clicked entry's text after its first tab, turning further tabs into line breaks:
// "Roma\tcapitale\tLazio" shows "capitale" and "Lazio" on two lines.
void TfrmSceltaLista::lstClick()
{
    const int index = lst->currentRow();
    if (index < 0) return;
    const clsString explanation = items_.ValueAt(index).AfterFirst('\t', true);
    std::string lines;
    for (int i = 0; i < explanation.Length(); ++i) {
        const char c = explanation.c_str()[i];
        if (c == '\t') lines += "\r\n";
        else lines += c;
    }
    mem->setPlainText(ToAnsiString(clsString(lines.c_str())));
}

void TfrmSceltaLista::actOkExecute()
{
    if (QueryMode()) {
        // Confirmed with no row (the filter left none): no key, as a cancel.
        const int row = tbl.GetRowCount() > 0 ? tbl.GetCurrentRow() : -1;
        // The key is read before the dataset is closed on the next line; -1 is also the fallback
        // passed for the field.
        result_ = row >= 0 ? tbl.GetIntFieldByName(keyField_, row, -1) : -1;
        tbl.SetConnected(false);
    } else {
        // A current entry that is not selected is no choice.
        result_ = lst->currentItem() && lst->currentItem()->isSelected() ? lst->currentRow() : -1;
        // The caller's list receives the selected rows in ascending order, whatever order they
        // were clicked in. With rows 1 and 3 selected and 3 current, the result is 3 and the list
        // holds 1 and 3; if row 3 is then deselected but stays current, the result is -1 and the
        // list holds 1.
        if (selection_)
            for (int i = 0; i < lst->count(); ++i)
                if (lst->item(i)->isSelected()) selection_->AddValue(i);
    }
    items_.Clear(true);
    QDialog::accept();
}

void TfrmSceltaLista::actCancelExecute()
{
    result_ = -1;
    if (selection_) selection_->Clear();
    tbl.SetConnected(false);
    items_.Clear(true);
    // The qualified call matters: a plain reject() would reach the override below, which calls
    // this method again without end.
    QDialog::reject();
}

void TfrmSceltaLista::reject() { actCancelExecute(); }

bool TfrmSceltaLista::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == lst && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            actOkExecute();
            // Consumes the key, so that neither the list nor the dialog's own Enter handling acts
            // on it after the dialog has been confirmed.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmSceltaLista::txtFiltroChange()
{
    // Typing does nothing in list mode, while the dataset is closed or without a base query.
    if (!QueryMode() || !tbl.GetConnected() || baseQuery_.IsEmpty()) return;
    clsStrings clauses;
    // Splitting the base query afresh each time makes a new text replace the previous condition
    // instead of adding to it. A where part "Attivo=1" with "ro" typed becomes "Attivo=1 and "
    // plus the name of field 1 and "#'ro'"; without a where part the condition stands alone.
    ortanis::clsSqlRowSet::SqlSplitClauses(baseQuery_, clauses);
    // The typed text enters the query as a quoted literal only.
    const clsString condition = tbl.GetFieldName(1) + "#" + ToClsString(txtFiltro->text()).Quote('\'');
    const clsString where = clauses.Value("where ");
    clauses.Put("where ", where.IsEmpty() ? condition : where + " and " + condition, true, false);
    tbl.SetSql(ortanis::clsSqlRowSet::SqlJoinClauses(clauses));
    tbl.Reload(true);
}
