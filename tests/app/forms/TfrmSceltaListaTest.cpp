// The list chooser as a real modal window: list mode with one or several choices and the
// explanations, query mode with its grid and its filter, and one chooser at a time.
#include "CalculationFixtures.h"
#include "ModalWindows.h"
#include "TfrmSceltaLista.h"
#include "clsWindowDialogs.h"

#include <QAction>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

// Fixture for the list mode. ChooseFromList does not return until its window closes, so each test
// first hands WhenShown the steps to carry out in the window and only then makes the call whose
// result it checks.
class ListChooser : public ScratchHome {
protected:
    // Holding Control adds the row to those already chosen instead of replacing them. The item's
    // rectangle is in viewport coordinates, so the click has to go to the viewport and not to the
    // list itself.
    static void Click(QListWidget* list, int row)
    {
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::ControlModifier,
                          list->visualItemRect(list->item(row)).center());
    }

    static std::string Memo(const TfrmSceltaLista& window)
    {
        std::string text = window.mem->toPlainText().toStdString();
        std::erase(text, '\r');
        return text;
    }

    clsWindowDialogs dialogs;
    // The bar separates five entries, indexes 0 to 4. Within an entry the text before the first
    // tab is the label and the rest is the explanation: entry 0 shows "uno" and explains itself in
    // two lines, while "due" has no explanation.
    quilbase::clsStrings items{clsString("uno\tprima\tseconda riga|due|tre\tterza|quattro|cinque"), '|'};
};

TEST_F(ListChooser, OneChoiceShowsLabelsAndExplanationsAndASecondChooserGetsMinusOne)
{
    // Starts at 0, a valid index, so the -1 checked at the end can only come from the nested call.
    int nested = 0;
    WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& window) {
        EXPECT_EQ(window.windowTitle(), "Scelta");
        EXPECT_EQ(Memo(window), "Scegli");
        EXPECT_TRUE(window.grd.Widget()->isHidden());
        ASSERT_EQ(window.lst->count(), 5);
        EXPECT_EQ(window.lst->item(0)->text(), "uno");
        EXPECT_EQ(window.lst->item(2)->text(), "tre");
        QTest::mouseClick(window.lst->viewport(), Qt::LeftButton, {},
                          window.lst->visualItemRect(window.lst->item(0)).center());
        EXPECT_EQ(Memo(window), "prima\nseconda riga");
        QTest::mouseClick(window.lst->viewport(), Qt::LeftButton, {},
                          window.lst->visualItemRect(window.lst->item(1)).center());
        // An entry without explanation empties the memo; the text of the row chosen before must
        // not stay.
        EXPECT_EQ(Memo(window), "");
        // While this one is open another list chooser answers at once.
        nested = dialogs.ChooseFromList("Altra", "", items, false, nullptr);
        // Choosing row 2 after the nested call shows that the refused chooser left the open one
        // working.
        QTest::mouseClick(window.lst->viewport(), Qt::LeftButton, {},
                          window.lst->visualItemRect(window.lst->item(2)).center());
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromList("Scelta", "Scegli", items, false, nullptr), 2);
    EXPECT_EQ(nested, -1);

    // A double click confirms; confirming with nothing chosen gives -1.
    WhenShown<TfrmSceltaLista>([](TfrmSceltaLista& window) {
        const QPoint at = window.lst->visualItemRect(window.lst->item(3)).center();
        QTest::mouseClick(window.lst->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(window.lst->viewport(), Qt::LeftButton, {}, at);
    });
    EXPECT_EQ(dialogs.ChooseFromList("Scelta", "Scegli", items, false, nullptr), 3);
    // A new window starts with no row chosen: the 3 confirmed just before is not carried over.
    WhenShown<TfrmSceltaLista>([](TfrmSceltaLista& window) { window.actOk->trigger(); });
    EXPECT_EQ(dialogs.ChooseFromList("Scelta", "Scegli", items, false, nullptr), -1);
}

TEST_F(ListChooser, SeveralChoicesGiveTheirCountAndIndexesAndCancellingNone)
{
    quilbase::clsCInts selection;
    // A leftover value outside the indexes 0 to 4: if the call added to the list instead of
    // refilling it, the count would be 4 and not 3.
    selection.AddValue(7);
    WhenShown<TfrmSceltaLista>([](TfrmSceltaLista& window) {
        // Clicked out of order on purpose: the indexes must come back ascending, as 0, 2, 4.
        for (const int row : {4, 0, 2}) Click(window.lst, row);
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromList("Scelta", "", items, true, &selection), 3);
    ASSERT_EQ(selection.Count(), 3);
    EXPECT_EQ(selection.ValueAt(0), 0);
    EXPECT_EQ(selection.ValueAt(1), 2);
    EXPECT_EQ(selection.ValueAt(2), 4);

    // The selection still holds 0, 2, 4 from the first call, so cancelling has to empty it as well
    // as drop the two new clicks.
    WhenShown<TfrmSceltaLista>([](TfrmSceltaLista& window) {
        Click(window.lst, 1);
        Click(window.lst, 3);
        window.actCancel->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromList("Scelta", "", items, true, &selection), 0);
    EXPECT_EQ(selection.Count(), 0);
}

// Fixture for the query mode, with three records whose keys are kept in order of insertion: ids[0]
// is Via Roma, ids[1] L'Aquila, ids[2] Corso Italia.
class QueryChooser : public calctest::Calculation {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        // A fatal failure in the base set-up only leaves that function, so without this check the
        // records would be added to an archive that may not be ready.
        if (HasFatalFailure()) return;
        for (const char* name : {"Via Roma 1", "L'Aquila centro", "Corso Italia 9"})
            ids.push_back(Add("Condomini", "idCondominio", {{"Nome", name}}));
    }

    clsWindowDialogs dialogs;
    std::vector<int> ids;
};

TEST_F(QueryChooser, TheFilterNarrowsTheRowsFromTheBaseQueryAndTheChosenRowGivesItsKey)
{
    WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& window) {
        EXPECT_TRUE(window.lst->isHidden());
        EXPECT_FALSE(window.grd.Widget()->isHidden());
        EXPECT_EQ(window.tbl.GetRowCount(), 3);
        // Only the name shows: the key is hidden.
        EXPECT_EQ(window.grd.ColCount(), 2);

        // The apostrophe typed must be doubled inside the SQL literal, and the condition must go
        // before the order by.
        QTest::keyClicks(window.txtFiltro, "L'A");
        EXPECT_EQ(S(window.tbl.GetSql()), "select idCondominio,Nome from Condomini where Nome#'L''A' order by Nome");
        EXPECT_EQ(window.tbl.GetRowCount(), 1);
        window.txtFiltro->clear();
        // An emptied filter keeps its condition with an empty operand, which lets all three
        // records through.
        EXPECT_EQ(S(window.tbl.GetSql()), "select idCondominio,Nome from Condomini where Nome#'' order by Nome");
        EXPECT_EQ(window.tbl.GetRowCount(), 3);

        // Ordered by name: Corso, L'Aquila, Via; a click on the second row chooses it.
        auto* view = static_cast<QTableView*>(window.grd.Widget());
        // Column first, then row. Row 0 is the heading, so row 2 is the second record.
        const TRect cell = window.grd.CellRect(1, 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(cell.Left + 5, cell.Top + 5));
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromQuery(&archive, "Scegli", "Il condominio", "select idCondominio,Nome from Condomini order by Nome",
                                      "idCondominio", "idCondominio"),
              ids[1]);
}

TEST_F(QueryChooser, AnExistingWhereClauseGetsTheConditionAfterAnd)
{
    WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& window) {
        // Two separate keys, so the condition is built twice: the second must replace 'V' with
        // 'Vi' in the base query, not add another condition.
        QTest::keyClicks(window.txtFiltro, "V");
        QTest::keyClicks(window.txtFiltro, "i");
        EXPECT_EQ(S(window.tbl.GetSql()),
                  "select * from Condomini where idCondominio>" + std::to_string(ids[0]) + " and Nome#'Vi'");
        // The base query already leaves out Via Roma, the only name with "Vi", so no row remains.
        EXPECT_EQ(window.tbl.GetRowCount(), 0);
        window.actCancel->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromQuery(&archive, "Scegli", "", ("select * from Condomini where idCondominio>" + std::to_string(ids[0])).c_str(),
                                      "idCondominio", ""),
              -1);

    // Confirmed when the filter leaves no row: no key, as a cancel.
    WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& window) {
        QTest::keyClicks(window.txtFiltro, "Nessuno");
        EXPECT_EQ(window.tbl.GetRowCount(), 0);
        window.actOk->trigger();
    });
    EXPECT_EQ(dialogs.ChooseFromQuery(&archive, "Scegli", "", "select idCondominio,Nome from Condomini order by Nome",
                                      "idCondominio", "idCondominio"),
              -1);

    // A query that does not open shows nothing.
    EXPECT_EQ(dialogs.ChooseFromQuery(&archive, "Scegli", "", "select * from Nessuna", "idNessuna", ""), -1);
}

} // namespace
