// The main window's record actions, their confirmations and the recalculation.
#include "Mainmibo.h"

#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisEdit.h"
#include "OrtanisGrid.h"
#include "OrtanisTreeView.h"
#include "Utilitiescomuni.h"
#include "clsDialogs.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
#include "clsMouseWait.h"
#include "clsVCLApplication.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>
#include <QToolButton>

#include <utility>

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

// Passed as the row argument, it stands for the dataset's current row at the moment of the call,
// so the same expression means another row after a move or an append.
constexpr int kCurrentRow = -3;

AnsiString Text(const clsString& text) { return ToAnsiString(text); }

// Yes alone gives true. No and Cancel both count as a refusal, so a caller can stop on false
// without telling them apart.
bool Confirmed(const clsString& question, bool noDefault)
{
    return ShowMessageBox(Text(question), noDefault, MB_ICONQUESTION | MB_YESNOCANCEL) == IDYES;
}

// Disables the actions for its lifetime and gives each its state back.
class ActionsPause {
public:
    // The list must not name an action twice: the second entry would record the state already set
    // to false, and the destructor, going forward, would leave that action disabled. The actions
    // must also outlive the pause, which holds bare pointers.
    explicit ActionsPause(std::vector<QAction*> actions) : actions_(std::move(actions))
    {
        for (QAction* action : actions_) {
            // The state has to be read before the action is disabled, or every action would come
            // back disabled.
            states_.push_back(action->isEnabled());
            action->setEnabled(false);
        }
    }
    // Runs on each way out of the scope, early returns and exceptions included. states_[i] belongs
    // to actions_[i], as the constructor fills them in step.
    ~ActionsPause()
    {
        for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->setEnabled(states_[i]);
    }
    // A copy would give the states back a second time, possibly after something else had changed
    // them.
    ActionsPause(const ActionsPause&) = delete;
    ActionsPause& operator=(const ActionsPause&) = delete;

private:
    std::vector<QAction*> actions_;
    std::vector<bool> states_;
};

} // namespace

// Must run once for a window: connections to lambdas add up, so a second call would run each body
// twice for one click. The dataset callbacks are plain assignments and would merely be replaced.
void TfrmMainMibo::ConnectActions()
{
    // The table holds methods without arguments or result. actRicalcola needs a sender and
    // actImpostaArrotondamenti returns a number, so those two are connected on their own below.
    const std::pair<QAction*, void (TfrmMainMibo::*)()> bodies[] = {
        {actNext, &TfrmMainMibo::actNextExecute},
        {actPrevious, &TfrmMainMibo::actPreviousExecute},
        {actFirst, &TfrmMainMibo::actFirstExecute},
        {actLast, &TfrmMainMibo::actLastExecute},
        {actRefresh, &TfrmMainMibo::actRefreshExecute},
        {actDelete, &TfrmMainMibo::actDeleteExecute},
        {actCancellaRiga, &TfrmMainMibo::actCancellaRigaExecute},
        {actNewDataRow, &TfrmMainMibo::actNewDataRowExecute},
        {actDuplica, &TfrmMainMibo::actDuplicaExecute},
        {actDuplicaCondominio, &TfrmMainMibo::actDuplicaCondominioExecute},
        {actCreaCoefficienti, &TfrmMainMibo::actCreaCoefficientiExecute},
        {actCopiaCoefficienti, &TfrmMainMibo::actCopiaCoefficientiExecute},
        {actRicalcoloRapido, &TfrmMainMibo::actRicalcoloRapidoExecute},
        {actOk, &TfrmMainMibo::actOkExecute},
    };
    for (const auto& [action, body] : bodies) {
        // The method pointer is copied into the lambda because the array it comes from is gone by
        // the time the action is triggered.
        connect(action, &QAction::triggered, this, [this, body = body] { (this->*body)(); });
        action->setEnabled(true);
    }
    // The action is handed on because the quick recalculation shares this body, which compares the
    // sender to choose its steps.
    connect(actRicalcola, &QAction::triggered, this, [this] { actRicalcolaExecute(actRicalcola); });
    actRicalcola->setEnabled(true);
    connect(actImpostaArrotondamenti, &QAction::triggered, this, [this] { actImpostaArrotondamentiExecute(); });
    actImpostaArrotondamenti->setEnabled(true);

    connect(cmdAggiungiAlGruppo, &QToolButton::clicked, this, [this] { cmdAggiungiAlGruppoClick(); });
    connect(cmdRimuoviDalGruppo, &QToolButton::clicked, this, [this] { cmdRimuoviDalGruppoClick(); });
    // A paste adds no unit the group already holds, as the arrow adds none.
    grdUnitaGruppo->AcceptPastedRow = [](TOrtanisDataSet& units, int row) {
        const int unit = units.GetIntFieldByName("idUnita", row, -1);
        // Rows without a unit (0) end the loop at once and are accepted however many there are.
        // With unit 7 pasted in row 4, a 7 in row 1 refuses it; row 4 itself is passed over, or it
        // would match itself.
        for (int other = 0; unit != 0 && other < units.GetRowCount(); ++other)
            if (other != row && units.GetIntFieldByName("idUnita", other, -1) == unit) return false;
        return true;
    };
    connect(cmdFormule, &QToolButton::clicked, this, [this] { cmdFormuleClick(); });
    cmdFormule->setEnabled(true);
    ConnectDocumentActions();
    cmdAggiungiAlGruppo->setEnabled(true);
    cmdRimuoviDalGruppo->setEnabled(true);
    // The edit is looked up by its object name. Without one of that name the connection is left
    // out and nothing else changes.
    if (auto* k = findChild<QLineEdit*>(QStringLiteral("txtPorzioniK")))
        connect(k, &QLineEdit::textChanged, this, [this] { txtPorzKChange(); });
    tblUnita->OnNewRecord = [this](TOrtanisDataSet*) { tblUnitaNewRecord(); };
    // A row added to the group runs the same code as a new unit, which takes the unit from
    // tblUnita and not from the group row.
    tblUnitaGruppo->OnNewRecord = [this](TOrtanisDataSet*) { tblUnitaNewRecord(); };
    tblPorzioni->OnNewRecord = [this](TOrtanisDataSet*) { tblPorzioniNewRecord(); };
    // The rows made for a new unit or room must go with it when it is dropped blank. The answer is
    // false, and nothing is deleted, when one of them has been altered since.
    tblUnita->DropAppendedRow = [this](int unit) { return DropMadeCoefficients("idUnita", unit); };
    tblPorzioni->DropAppendedRow = [this](int room) { return DropMadeCoefficients("idPorzione", room); };
    // No save writes a row appended and left blank, whichever action starts it.
    archivio->SetBeforeSave([this] { DropBlankRows(); });
    ConnectDeleteConfirmations();
    ConnectFileActions();
    ConnectHelpActions();
    ConnectPrintActions();
}

// Gives each of the eight tables a handler that asks with the name of the row in it. The handler
// raises cancel on a refusal and otherwise leaves it as it came.
void TfrmMainMibo::ConnectDeleteConfirmations()
{
    // The question is before, the name and after joined: a coefficient called Piano gives
    // "Cancello il coefficiente 'Piano'?".
    struct Confirmation {
        TOrtanisDataSet* dataSet;
        const char* field;
        const char* before;
        const char* after;
    };
    const Confirmation confirmations[] = {
        {tblCondomini, "Nome", "Vuoi veramente CANCELLARE IL CONDOMINIO '", "'?"},
        {tblCoefficienti, "Nome", "Cancello il coefficiente '", "'?"},
        {tblPersone, "Nominativo", "Cancello la persona '", "'?"},
        {tblUnita, "Interno", "Vuoi veramente CANCELLARE l'interno '", "' e tutte le sue porzioni, coefficienti ecc.?"},
        {tblPorzioni, "Nome", "Cancello la porzione '", "'?"},
        {tblGruppi, "Nome", "Cancello il gruppo '", "'?"},
        {tblTabelle, "Nome", "Cancello la tabella '", "'?"},
        {tblDocumenti, "Nome", "Cancello il documento '", "'?"},
    };
    for (const Confirmation& c : confirmations) {
        // c is captured by value since the array ends with this method. Its text pointers stay
        // good because they point to string literals.
        c.dataSet->OnBeforeDelete = [this, c](TOrtanisDataSet* sender, clsCInts&, bool& cancel) {
            const clsString name = sender->GetTextFieldByName(c.field, kCurrentRow, -1);
            bool yes = Confirmed(clsString(c.before) + name + c.after, true);
            // A condominium takes everything it holds with it: it is asked twice.
            if (yes && sender == tblCondomini)
                yes = Confirmed(clsString("Il condominio cancellato non sar\xE0 pi\xF9 recuperabile. Sei veramente "
                                          "sicuro di voler CANCELLARE IL CONDOMINIO '") +
                                    name + "'?",
                                true);
            if (!yes) cancel = true;
        };
    }
}

// What actRicalcolaExecute pauses while it runs. An action that writes rows or swaps the archive
// belongs here; those that move the cursor, copy or export are left out. Each action may appear
// once, as ActionsPause requires.
std::vector<QAction*> TfrmMainMibo::ArchiveChangingActions() const
{
    return {actNuovo,          actCarica,           actUnisci,          actSalva,
            actDuplicaCondominio, actOk,            actDelete,          actDuplica,
            actIncolla,        actCancellaRiga,     actImportaDaFile,   actNewDataRow,
            actRicalcola,      actRicalcoloRapido,  actCreaCoefficienti, actCopiaCoefficienti};
}

// ---- navigation ----

void TfrmMainMibo::actNextExecute()
{
    if (!CurrentDataSet) return;
    // The cursor moves first and the notice follows, so whatever reacts to nmCursorChanged finds
    // the new row. The other three moves keep the same order.
    CurrentDataSet->Next();
    CurrentDataSet->Refresh(nmCursorChanged);
}

void TfrmMainMibo::actPreviousExecute()
{
    if (!CurrentDataSet) return;
    CurrentDataSet->Previous();
    CurrentDataSet->Refresh(nmCursorChanged);
}

void TfrmMainMibo::actFirstExecute()
{
    if (!CurrentDataSet) return;
    CurrentDataSet->First();
    CurrentDataSet->Refresh(nmCursorChanged);
}

void TfrmMainMibo::actLastExecute()
{
    if (!CurrentDataSet) return;
    CurrentDataSet->Last();
    CurrentDataSet->Refresh(nmCursorChanged);
}

void TfrmMainMibo::actRefreshExecute()
{
    if (CurrentDataSet) KeepingRows([this] { CurrentDataSet->Reload(true); });
}

// Runs work and then puts each connected dataset back on the row it had, found by object id and
// not by position. If id 42 stood in row 3 and a row now comes before it, the search gives 4 and
// the cursor goes there. Masters come first in the list, so a master is back in place before its
// details are looked up.
void TfrmMainMibo::KeepingRows(const std::function<void()>& work)
{
    // Object ids stay with their rows across reloads; the datasets were made masters first.
    std::vector<std::pair<TOrtanisDataSet*, int>> kept;
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* dataSet = dynamic_cast<TOrtanisDataSet*>(Components(i));
            dataSet && dataSet->GetConnected() && dataSet->GetCurrentRow() >= 0)
            kept.emplace_back(dataSet, dataSet->GetRowIdObj());
    work();
    for (const auto& [dataSet, id] : kept) {
        // The work may have closed a dataset, and a row without a valid id cannot be searched for.
        if (id < 0 || !dataSet->GetConnected()) continue;
        // A dataset still on its row is left alone, which spares its details a needless cursor
        // change.
        if (dataSet->GetCurrentRow() >= 0 && dataSet->GetRowIdObj() == id) continue;
        const int row = archivio->SqlFindRowByIdObj(dataSet->GetSqlId(), id);
        // A negative result means the row is gone; the dataset then stays where the work left it.
        if (row >= 0) dataSet->SetCurrentRow(row);
    }
}

// ---- rows ----

void TfrmMainMibo::actDeleteExecute()
{
    // The action is disabled during a recalculation, but the flag also stops a direct call of this
    // method. The other methods that change rows begin with the same test.
    if (recalculating_ || !CurrentDataSet) return;
    if (!Confirmed("Cancello la scheda selezionata?", false)) return;
    CurrentDataSet->DeleteRow(kCurrentRow);
}

// Finds the grid the user is working in. Null means that nothing has the focus or that it lies
// outside the grids.
TOrtanisGrid* TfrmMainMibo::FocusedGrid() const
{
    QWidget* focused = QApplication::focusWidget();
    if (!focused) return nullptr;
    for (int i = 0; i < ComponentCount(); ++i) {
        auto* grid = dynamic_cast<TOrtanisGrid*>(Components(i));
        // While a cell is edited the focus is on a child of the grid's widget, so descendants
        // count as well as the widget itself.
        if (grid && (focused == grid->Widget() || grid->Widget()->isAncestorOf(focused))) return grid;
    }
    return nullptr;
}

// Works on the grid with the focus, which may be a detail grid, whereas actDeleteExecute works on
// the current page's dataset.
void TfrmMainMibo::actCancellaRigaExecute()
{
    if (recalculating_) return;
    if (TOrtanisGrid* grid = FocusedGrid()) {
        grid->DeleteCurrentRow();
        return;
    }
    // The tree shows the rows of the group grid, hidden or not.
    QWidget* focused = QApplication::focusWidget();
    if (focused && (focused == trvGruppi->Widget() || trvGruppi->Widget()->isAncestorOf(focused)))
        grdGruppi->DeleteCurrentRow();
}

// Other tables get their row at once. A group is asked its name and its place in the tree first,
// and the row is appended only after the answer, so cancelling leaves nothing to undo.
void TfrmMainMibo::actNewDataRowExecute()
{
    if (recalculating_ || !CurrentDataSet) return;
    if (CurrentDataSet != tblGruppi) {
        CurrentDataSet->NewDataRow(true, false);
        return;
    }
    // Refused before the question, not after it.
    if (!tblGruppi->CanAddRows()) return;
    // Read before NewDataRow, which makes the new group the current row; read afterwards it would
    // no longer be the parent's id.
    const int parent = tblGruppi->GetIntFieldByName("idGruppo", kCurrentRow, -1);
    // The suggestion is the current group's name with an apostrophe: Scala A gives Scala A'.
    clsString name = tblGruppi->GetTextFieldByName("Nome", kCurrentRow, -1) + "'";
    clsString shown = name;
    // In an option's text the first part up to "=" is the choice and the rest its explanation. A
    // group named A=B is therefore shown as A B, while the suggested name keeps its sign.
    shown.Replace("=", " ");
    // Stays 0 without dialogs, which is treated below like a cancelled question.
    int answer = 0;
    if (calculation_.Dialogs)
        answer = calculation_.Dialogs->AskOption(
            "Mibo: nuovo Gruppo", "Nome del nuovo Gruppo", name,
            clsString("Gruppo derivato da '") + shown +
                "'=Il gruppo che si vuole creare fa parte di un altro gruppo; ad esempio: si vuole creare una "
                "Palazzina, che \xE8 un sotto-gruppo del Condominio, oppure una Scala, che \xE8 a sua volta un "
                "sotto-gruppo della Palazzina",
            "Gruppo principale=Si vuole creare un gruppo che non fa parte di altri gruppi; ad esempio: il gruppo "
            "Condominio \xE8 un gruppo principale. Si deve usare questa opzione anche per creare gruppi che "
            "contengono unit\xE0 gi\xE0 contenute in altri gruppi");
    if (!name.IsEmpty() && answer != 0) {
        tblGruppi->NewDataRow(true, false);
        // Only the first option links the new group to the one that was current; the second leaves
        // idBase as the new row has it.
        if (answer == 1) tblGruppi->SetIntFieldByName("idBase", parent, kCurrentRow, -1);
        tblGruppi->SetTextFieldByName("Nome", name, kCurrentRow, -1);
    }
    tblGruppi->Reload(true);
}

// The second argument is true for units and false for rooms. The last one names the new unit,
// where the calls for a whole condominium pass 0.
void TfrmMainMibo::tblUnitaNewRecord()
{
    calculation_.CreateMissingCoefficients(tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1), true,
                                           false, tblUnita->GetIntFieldByName("idUnita", kCurrentRow, -1));
    // The coefficient rows just made show under the new unit.
    tblRagguaglioUnita->Reload(true);
}

void TfrmMainMibo::tblPorzioniNewRecord()
{
    calculation_.CreateMissingCoefficients(tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1), false,
                                           false, tblPorzioni->GetIntFieldByName("idPorzione", kCurrentRow, -1));
    tblRagguaglioPorz->Reload(true);
}

// Removes the coefficient rows made along with a unit or a room, provided they are all still as
// they were made. One altered row is enough to keep them all and return false.
bool TfrmMainMibo::DropMadeCoefficients(const char* keyField, int id)
{
    // A unit's rows hold room 0 and a room's rows unit 0: key 0 would take the other kind's rows.
    if (id <= 0) return true;
    const clsString key = clsString(keyField) + "=" + id;
    bool changed = false;
    // The search ends at the first altered row, so the cursor may be closed before its end is
    // reached.
    const int cursor = archivio->SqlQuery("select * from Ragguaglio where " + key, "");
    // As CreateMissingCoefficients makes them: formula 1 and no list value chosen.
    for (; !changed && !archivio->SqlEof(cursor); archivio->SqlNext(cursor))
        changed = !archivio->SqlGetTextFieldByName(cursor, "Formula", -1).Compare("1", quilbase::scExact) ||
                  archivio->SqlGetIntFieldByName(cursor, "idValoreCoefficiente", -1) != 0;
    // Closed ahead of both the return and the delete, so no cursor stays open on the rows being
    // removed.
    archivio->SqlClose(cursor);
    if (changed) return false;
    archivio->SqlExecute("delete from Ragguaglio where " + key);
    return true;
}

// Grids go first and datasets after, so a value still in an editor counts before its row is judged
// blank.
void TfrmMainMibo::DropBlankRows()
{
    // What a cell's editor holds is written first: it is the user's.
    for (int i = 0; i < ComponentCount(); ++i)
        if (auto* grid = dynamic_cast<TOrtanisGrid*>(Components(i))) grid->DropBlankRowNow();
    // A detail row that goes may leave its master blank: again until nothing goes.
    for (bool dropped = true; dropped;) {
        // Another pass needs at least one dropped row, so the loop ends. A master looked at before
        // its blank detail went is kept in the first pass, goes in the second, and the third finds
        // nothing.
        dropped = false;
        for (int i = 0; i < ComponentCount(); ++i)
            if (auto* dataSet = dynamic_cast<TOrtanisDataSet*>(Components(i)); dataSet && dataSet->DropBlankRows() > 0)
                dropped = true;
    }
}

void TfrmMainMibo::cmdAggiungiAlGruppoClick()
{
    // Kept in a variable because tblUnita moves on below, while the group must end on the unit
    // just added.
    const int unit = tblUnita->GetIntFieldByName("idUnita", kCurrentRow, -1);
    if (unit == 0 || !tblUnitaGruppo->CanAddRows()) return;
    // A unit already in the group gets no second row, but the cursor still moves on to the next
    // one.
    if (tblUnitaGruppo->FindRowByIntName("idUnita", unit, dsFindFirst) < 0) {
        tblUnitaGruppo->NewDataRow(true, false);
        tblUnitaGruppo->SetIntFieldByName("idUnita", unit, kCurrentRow, -1);
    }
    // The next unit stands ready to be added; the last one stays current rather than none.
    if (tblUnita->GetCurrentRow() < tblUnita->GetRowCount() - 1) tblUnita->Next();
    tblUnita->Refresh(nmCursorChanged);
    tblUnitaGruppo->Reload(true);
    // The reload can move the group's cursor, so the unit is looked up again.
    tblUnitaGruppo->FindRowByIntName("idUnita", unit, dsFindFirst);
}

void TfrmMainMibo::cmdRimuoviDalGruppoClick()
{
    const int row = tblUnitaGruppo->GetCurrentRow();
    if (row < 0) return;
    tblUnitaGruppo->DeleteRow(kCurrentRow);
    const int count = tblUnitaGruppo->GetRowCount();
    // With five rows, removing row 2 leaves the cursor on 2, where the next unit now stands;
    // removing row 4 moves it to 3. Removing the only row gives -1, no current row. If the
    // deletion was refused the count is unchanged and the row stays.
    tblUnitaGruppo->SetCurrentRow(row < count ? row : row - 1);
}

void TfrmMainMibo::txtPorzKChange()
{
    const double k = tblPorzioni->GetDoubleFieldByName("K", kCurrentRow, -1);
    // A K of 0, also that of an empty field, has no reciprocal, so the label is emptied before the
    // division.
    if (k == 0) {
        lblK->clear();
        return;
    }
    clsString percent;
    // The percentage is the reciprocal of K with two decimals: a K of 2.5 gives 40, a K of 3 gives
    // 33.33.
    percent.SetDouble(100 / k, 2);
    lblK->setText(QStringLiteral("circa ") + ShownNumber(ToAnsiString(percent)) + QStringLiteral("% fin/sup"));
}

void TfrmMainMibo::cmdFormuleClick()
{
    auto* mibo = dynamic_cast<clsMibo*>(&program_);
    if (!mibo) return;
    const clsString formula = mibo->ChooseFormula();
    if (formula.IsEmpty()) return;
    // The field is written directly and the edit then gets the same text; with the old text left
    // in it, the edit could write the former formula back on losing the focus.
    tblTabelle->SetTextFieldByName("Formula", formula, kCurrentRow, -1);
    if (auto* edit = findChild<QLineEdit*>(QStringLiteral("txtTabelleFormula"))) {
        edit->setText(ToAnsiString(formula));
        edit->setFocus();
    }
}

// isHidden looks at the grid's own flag, so the toggle does not depend on whether the page around
// it is showing.
void TfrmMainMibo::lblGruppiDblClick() { grdGruppi->Widget()->setVisible(grdGruppi->Widget()->isHidden()); }

// ---- duplication ----

void TfrmMainMibo::actDuplicaExecute()
{
    if (recalculating_ || !CurrentDataSet) return;
    if (!Confirmed("Vuoi duplicare la scheda corrente?", false)) return;
    // Maps each table that can be duplicated to its key field. A dataset missing from it leaves
    // key null and the method ends without copying.
    const std::pair<TOrtanisDataSet*, const char*> keys[] = {
        {tblCondomini, "idCondominio"}, {tblCoefficienti, "idCoefficiente"}, {tblPersone, "idPersona"},
        {tblUnita, "idUnita"},          {tblPorzioni, "idPorzione"},         {tblTabelle, "idTabella"},
        {tblDocumenti, "idDocumento"},  {tblGruppi, "idGruppo"},
    };
    const char* key = nullptr;
    for (const auto& [dataSet, field] : keys)
        if (dataSet == CurrentDataSet) key = field;
    if (!key) return;
    const int id = CurrentDataSet->GetIntFieldByName(key, kCurrentRow, -1);
    // An id of 0 means there is no record to copy.
    if (id == 0) return;
    // The copy of a record stays in the condominium of the original. The branch for a whole
    // condominium does not use it.
    const int target = CurrentDataSet->GetIntFieldByName("idCondominio", kCurrentRow, -1);
    // Key lists wanted by some of the calls below; nothing here reads them afterwards.
    clsCInts oldKeys, newKeys;
    if (CurrentDataSet == tblCondomini) {
        clsString name =
            archivio->QueryStr(clsString("select Nome from Condomini where idCondominio=") + id, "", false) + " 2";
        const int answer =
            calculation_.Dialogs
                ? calculation_.Dialogs->AskOption(
                      "Mibo: duplicazione Condominio", "Nome del nuovo Condominio", name,
                      "Duplica l'intero Condominio=Viene duplicato tutto il condominio, comprese le Unit\xE0 "
                      "Immobiliari, le Porzioni, le Persone  ed i Documenti. Usare questa opzione se si ha un "
                      "condominio simile, ad esempio facente parte di un complesso residenziale con palazzine "
                      "tutte uguali.",
                      "Duplica solo le impostazioni=Vengono duplicate le impostazioni del condominio: coefficienti "
                      "e tabelle. Questa opzione \xE8 utile per creare un condominio diverso dall'attuale "
                      "mantenendo per\xF2 i coefficienti, che poi potranno essere adeguati alla nuova realt\xE0.")
                : 0;
        // Answer 1 copies the whole condominium, the other choice only its settings. An emptied
        // name cancels as answer 0 does.
        if (!name.IsEmpty() && answer != 0) calculation_.Duplicate(id, answer == 1, false, name);
    } else if (CurrentDataSet == tblCoefficienti) {
        calculation_.DuplicateCoefficient(id, target, true, oldKeys, newKeys);
    } else if (CurrentDataSet == tblPersone) {
        calculation_.DuplicatePerson(id, target);
    } else if (CurrentDataSet == tblUnita) {
        calculation_.DuplicateUnit(id, target, oldKeys, newKeys);
    } else if (CurrentDataSet == tblPorzioni) {
        calculation_.DuplicatePortion(id, target);
    } else if (CurrentDataSet == tblTabelle) {
        calculation_.DuplicateTable(id, target, true);
    } else if (CurrentDataSet == tblDocumenti) {
        calculation_.DuplicateDocument(id, target);
    } else if (CurrentDataSet == tblGruppi) {
        clsString name = tblGruppi->GetTextFieldByName("Nome", kCurrentRow, -1) + "'";
        const int answer =
            calculation_.Dialogs
                ? calculation_.Dialogs->AskOption(
                      "Mibo: duplicazione Gruppo", "Nome del nuovo Gruppo", name,
                      "Duplica l'intero Gruppo=Verranno duplicato il Gruppo con i sotto-gruppi e tutte le sue "
                      "Unit\xE0 Immobiliari e le Porzioni. Usare questa opzione per duplicare un'intera Palazzina, "
                      "una Scala od un Piano, quando si hanno unit\xE0 simili nel nuovo Gruppo.",
                      "Duplica solo la struttura=Viene duplicato il Gruppo ed i sotto-gruppi ma non le Unit\xE0 "
                      "Immobiliari o le Porzioni. Usare questa opzione se si vuole creare un gruppo simile, che ha "
                      "le stesse Unit\xE0 di un altro, per poi eventualmente aggiungerne o toglierne.")
                : 0;
        if (!name.IsEmpty() && answer != 0) {
            // The copy takes the original's own idBase, so it stands beside the original in the
            // tree and not beneath it.
            calculation_.DuplicateGroupTree(id, name, tblGruppi->GetIntFieldByName("idBase", kCurrentRow, -1),
                                            target, oldKeys, newKeys, answer == 1);
            // A full copy makes new units too, which the unit table would not show without a
            // reload.
            tblUnita->Reload(true);
        }
    }
    CurrentDataSet->Reload(true);
}

void TfrmMainMibo::actDuplicaCondominioExecute()
{
    // The page comes first because actDuplicaExecute works on whatever dataset is current.
    SelectPage(tbsCondomini);
    actDuplicaExecute();
}

// ---- coefficients ----

void TfrmMainMibo::actCreaCoefficientiExecute()
{
    if (recalculating_) return;
    const int condominium = tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1);
    // Units and rooms need a pass each, chosen by the second argument; 0 names no single unit or
    // room.
    calculation_.CreateMissingCoefficients(condominium, true, true, 0);
    calculation_.CreateMissingCoefficients(condominium, false, true, 0);
    ShowInfoBox("Ok");
}

void TfrmMainMibo::actCopiaCoefficientiExecute()
{
    if (recalculating_) return;
    const int source = tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1);
    // The id returned is that of the condominium that received the coefficients, and the rows
    // below are made for it and not for the current one.
    const int target =
        calculation_.Duplicate(source, false, true, tblCondomini->GetTextFieldByName("Nome", kCurrentRow, -1));
    // Cancelled, or no row chosen: nothing was copied.
    if (target <= 0 || target == source) return;
    // The target's units and rooms get the rows of the coefficients it just received.
    calculation_.CreateMissingCoefficients(target, true, true, 0);
    calculation_.CreateMissingCoefficients(target, false, true, 0);
    ShowInfoBox("Ok");
}

// ---- recalculation ----

void TfrmMainMibo::actOkExecute()
{
    if (CurrentDataSet) {
        // Only a control of this window is made to give up the focus; one in another window is
        // left alone.
        if (QWidget* focused = QApplication::focusWidget(); focused && isAncestorOf(focused)) {
            // The focused control writes its value as it loses the focus.
            pag->setFocus();
            // Sent after the focus has moved, so the value just written is included, and before
            // the reload below, which could otherwise discard it.
            CurrentDataSet->Refresh(nmCursorChanged);
            focused->setFocus();
        }
        KeepingRows([this] { tblUnita->Reload(true); });
    }
    SaveArchiveFile();
}

// A failed save is shown but not returned, so callers such as actRicalcolaExecute go on either
// way.
void TfrmMainMibo::SaveArchiveFile()
{
    if (!archivio->GetConnected()) return;
    const clsString path = archivio->GetArchive();
    if (!archivio->SaveAs(path, false, false)) clsVCLApplication::ShowFailedSave(path, archivio->GetSaveError());
}

void TfrmMainMibo::actRicalcoloRapidoExecute() { actRicalcolaExecute(actRicalcoloRapido); }

void TfrmMainMibo::actRicalcolaExecute(QAction* sender)
{
    // The window stays painted during a long run; nothing may change the archive under it.
    if (recalculating_) return;
    clsMouseWait wait;
    if (ShowMessageBox("Ricalcolo i millesimi?", false, MB_ICONQUESTION | MB_YESNOCANCEL) != IDYES) return;
    // Raised only after the confirmation, so a refusal leaves nothing to reset.
    recalculating_ = true;
    // Lowers the flag on every way out, exceptions included. Declared before the pause, it is
    // destroyed after it: the actions come back first and then the flag drops.
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{recalculating_};
    // It needs a name: an unnamed object would be destroyed at once and give the actions back
    // before the run.
    const ActionsPause pause(ArchiveChangingActions());
    // Called as a method, so it works although its action is now disabled. It writes pending edits
    // and saves before anything is computed from them.
    actOkExecute();
    SelectPage(tbsTabelle);
    const int condominium = tblCondomini->GetIntFieldByName("idCondominio", kCurrentRow, -1);
    if (condominium < 0) return;
    // Empties the list first, so the text read at the end holds this run's failures alone.
    calculation_.ClearFailures();
    program_.CleanArchive();
    StepProgress();
    // The quick run skips the units and builds the tables on the quantities already stored.
    if (sender != actRicalcoloRapido) {
        const bool computed = calculation_.ComputeUnits(condominium);
        StepProgress();
        // The coefficient's message has been shown: the tables would be built on wrong quantities.
        if (!computed) {
            actRefreshExecute();
            return;
        }
    }
    calculation_.ComputeTables(condominium);
    StepProgress();
    // The new figures are on screen before the closing message, on the rows that were current
    // before.
    actRefreshExecute();
    const std::string failures = calculation_.FailuresText();
    if (failures.empty()) ShowInfoBox("Ok");
    else ShowWarningBox(ToAnsiString(clsString(failures.c_str())));
}

int TfrmMainMibo::actImpostaArrotondamentiExecute()
{
    // Without dialogs there is nothing to ask, and the result is 0.
    if (!calculation_.Dialogs) return 0;
    return calculation_.Dialogs->AskChoice(
        "Scegli il tipo di arrotondamento",
        "Arrotonda i subtotali=L'arrotondamento a 2 decimali viene fatto sui sub-totali. Esempio: 5,116 + 5,116 = "
        "5,12 + 5,12 = 10,24",
        "Arrotonda i totali=L'arrotondamento a 2 decimali viene fatto sui totali. Esempio: 5,116 + 5,116 = 10,232 "
        "= 10,23 (in stampa si vede 5,11+5,11=10,23)");
}
