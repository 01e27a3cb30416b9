// What a surveyor chooses in the main window lands where it is meant: the unit grids only select,
// every list holds the current condominium's rows, the coefficients go to the condominium chosen,
// and every grid shows the row its form shows. Two condominiums lie in the archive, made before
// the test; everything the test does is done with the mouse and the keys.
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisGrid.h"
#include "TfrmSceltaLista.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace apptest;

namespace {

std::string T(const QString& text) { return text.toStdString(); }

// What the other condominium holds: none of it may show while the first one is worked on.
const char* const kOthers[] = {"X1", "X2", "Bianchi", "Scala X", "ALTRO", "Esterno", "Ovest", "Altra"};

class Program : public clsMibo {
public:
    void OpenProductPage() override {}
};

class Choices : public ScratchHome {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));

        TOrtanisArchive& archive = *window->archivio;
        ids = BuildWorkedCondominium(archive, calc);
        for (const char* name : {"Rossi Mario", "Verdi"})
            AddRow(archive, "Persone", "idPersona", {{"idCondominio", ids.cond}, {"Nominativo", name}});
        ASSERT_TRUE(calc.Recalculate(ids.cond, true));
        other = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Altro"}});
        x1 = AddRow(archive, "Unita", "idUnita", {{"idCondominio", other}, {"Interno", "X1"}});
        AddRow(archive, "Unita", "idUnita", {{"idCondominio", other}, {"Interno", "X2"}});
        AddRow(archive, "Porzioni", "idPorzione", {{"idCondominio", other}, {"idUnita", x1}, {"Nome", "Sala"}});
        AddRow(archive, "Persone", "idPersona", {{"idCondominio", other}, {"Nominativo", "Bianchi"}});
        const int group = AddRow(archive, "Gruppi", "idGruppo", {{"idCondominio", other}, {"Nome", "Scala X"}});
        AddRow(archive, "UnitaGruppo", "idUnitaGruppo", {{"idCondominio", other}, {"idGruppo", group}, {"idUnita", x1}});
        AddRow(archive, "Parametri", "idParametro", {{"idCondominio", other}, {"Codice", "ALTRO"}});
        for (int ambit : {0, 1}) {
            const int coefficient = AddRow(archive, "Coefficienti", "idCoefficiente",
                                           {{"idCondominio", other}, {"Ambito", ambit}, {"Nome", "Esterno"}});
            AddRow(archive, "ValoriCoefficienti", "idValoreCoefficiente",
                   {{"idCoefficiente", coefficient}, {"Nome", "Ovest"}, {"Valore", 1.2}});
        }
        AddRow(archive, "Tabelle", "idTabella", {{"idCondominio", other}, {"Nome", "Altra"}, {"Formula", "1"}});
        window->tblCondomini->Reload(true);

        // "Altro" comes first by name: the worked condominium is chosen by a click.
        ClickPage("condomini");
        ClickCell(window->grdCondomini2, 1, 2);
        ASSERT_EQ(T(Edit("txtCondominiNome")->text()), "Via Roma 1");
    }

    std::string Query(const std::string& sql) { return S(window->archivio->QueryStr(sql.c_str(), "", false)); }
    int Count(const std::string& sql) { return RowCount(*window->archivio, sql.c_str()); }
    QLineEdit* Edit(const char* name) { return window->findChild<QLineEdit*>(name); }

    void ClickTab(QTabWidget* tabs, const char* caption)
    {
        ASSERT_NE(tabs, nullptr) << caption;
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == QString::fromUtf8(caption)) {
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(i).center());
                ASSERT_EQ(tabs->currentIndex(), i) << caption;
                return;
            }
        FAIL() << "no tab " << caption;
    }
    void ClickPage(const char* caption) { ClickTab(window->pag, caption); }

    static QWidget* Viewport(TOrtanisGrid* grid)
    {
        return qobject_cast<QAbstractItemView*>(grid->Widget())->viewport();
    }
    static QPoint Centre(TOrtanisGrid* grid, int col, int row)
    {
        const TRect cell = grid->CellRect(col, row);
        return {(cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2};
    }
    void ClickCell(TOrtanisGrid* grid, int col, int row)
    {
        ASSERT_TRUE(grid->Widget()->isVisible()) << T(grid->Name());
        ASSERT_GT(grid->CellRect(col, row).Right, grid->CellRect(col, row).Left) << T(grid->Name());
        QTest::mouseClick(Viewport(grid), Qt::LeftButton, {}, Centre(grid, col, row));
    }
    static void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }

    // The grid's column under a title, -1 when none shows it.
    static int Column(TOrtanisGrid* grid, const char* title)
    {
        for (int col = 1; col < grid->ColCount(); ++col)
            if (T(grid->GetEditText(col, 0).trimmed()) == title) return col;
        return -1;
    }
    // The first data row whose cell under the title shows the text, -1 when none.
    static int RowShowing(TOrtanisGrid* grid, const char* title, const char* text)
    {
        const int col = Column(grid, title);
        for (int row = 1; col >= 0 && row < grid->RowCount(); ++row)
            if (T(grid->GetEditText(col, row)) == text) return row;
        return -1;
    }

    // A menu of the menu bar, then one of its items, each clicked.
    void ChooseMenu(const char* menu, const char* item)
    {
        QMenuBar* bar = window->menuBar();
        for (QAction* top : bar->actions()) {
            if (top->text().remove(QLatin1Char('&')) != QString::fromUtf8(menu)) continue;
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
            QMenu* popup = top->menu();
            ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); })) << menu;
            for (QAction* action : popup->actions())
                if (action->text() == QString::fromUtf8(item)) {
                    QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(action).center());
                    return;
                }
            FAIL() << "no item " << item;
        }
        FAIL() << "no menu " << menu;
    }

    // Rows of every table, to see that nothing changed.
    std::vector<int> Sizes()
    {
        std::vector<int> sizes;
        for (const char* table : {"Condomini", "Coefficienti", "ValoriCoefficienti", "Ragguaglio", "Parametri",
                                  "ParametriUnita", "Unita", "Porzioni", "Gruppi", "UnitaGruppo", "Tabelle"})
            sizes.push_back(Count(std::string("select * from ") + table));
        return sizes;
    }

    Program program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    WorkedIds ids;
    int other = 0;
    int x1 = 0;
};

// The units of a group, all the units beside the groups and the units beside the rooms select
// rows: a click on the current cell, F2, Alt+Down, a double click and typing open no editor and
// change nothing. The arrows add the chosen unit to the group and take it out again; the units
// offered are this condominium's only.
TEST_F(Choices, TheUnitGridsOnlySelectAndTheArrowsMoveUnits)
{
    struct Case {
        const char* page;
        TOrtanisGrid* TfrmMainMibo::*grid;
    };
    for (const Case& c : {Case{"gruppi", &TfrmMainMibo::grdUnitaGruppo}, Case{"gruppi", &TfrmMainMibo::grdUnitaPerGruppi},
                          Case{"porzioni", &TfrmMainMibo::grdInterniPorzioni}}) {
        TOrtanisGrid* grid = (*window).*c.grid;
        SCOPED_TRACE(T(grid->Name()));
        ClickPage(c.page);
        const std::vector<int> before = Sizes();
        const int units = Count("select * from Unita where Interno='Z'");
        ClickCell(grid, 1, 1);
        ClickCell(grid, 1, 1);
        EXPECT_EQ(grid->InplaceEditor(), nullptr) << "a click on the current cell";
        for (const auto& [key, modifiers] : {std::pair{Qt::Key_F2, Qt::KeyboardModifiers{}},
                                             std::pair{Qt::Key_Down, Qt::KeyboardModifiers{Qt::AltModifier}}}) {
            QTest::keyClick(grid->Widget(), key, modifiers);
            EXPECT_EQ(grid->InplaceEditor(), nullptr) << "key " << key;
        }
        QTest::mouseDClick(Viewport(grid), Qt::LeftButton, {}, Centre(grid, 1, 1));
        EXPECT_EQ(grid->InplaceEditor(), nullptr) << "a double click";
        QTest::keyClicks(grid->Widget(), "Z");
        QTest::keyClick(grid->Widget(), Qt::Key_Return);
        EXPECT_EQ(grid->InplaceEditor(), nullptr) << "typing";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
        EXPECT_EQ(Sizes(), before);
        EXPECT_EQ(Count("select * from Unita where Interno='Z'"), units);
        for (int row = 1; row < grid->RowCount(); ++row)
            for (const char* name : kOthers) EXPECT_NE(T(grid->GetEditText(1, row)), name) << row;
    }

    // The group the page shows: a unit not in it is added by the arrow, then taken out by the other.
    ClickPage("gruppi");
    const int group = window->tblGruppi->GetIntFieldByName("idGruppo", -3, -1);
    const std::string members = "select * from UnitaGruppo where idGruppo=" + std::to_string(group);
    const int before = Count(members);
    EXPECT_EQ(window->grdUnitaPerGruppi->RowCount(), 4) << "three units of this condominium";
    int free = -1;
    for (int row = 1; row < window->grdUnitaPerGruppi->RowCount() && free < 0; ++row) {
        const std::string inside = T(window->grdUnitaPerGruppi->GetEditText(1, row));
        if (Count(members + " and idUnita=" + Query("select idUnita from Unita where Interno='" + inside +
                                                    "' and idCondominio=" + std::to_string(ids.cond))) == 0)
            free = row;
    }
    ASSERT_GT(free, 0);
    const std::string inside = T(window->grdUnitaPerGruppi->GetEditText(1, free));
    const std::string unit = Query("select idUnita from Unita where Interno='" + inside + "' and idCondominio=" +
                                   std::to_string(ids.cond));
    ClickCell(window->grdUnitaPerGruppi, 1, free);
    QTest::mouseClick(window->cmdAggiungiAlGruppo, Qt::LeftButton);
    EXPECT_EQ(Count(members), before + 1);
    EXPECT_EQ(Count(members + " and idUnita=" + unit), 1);

    const int row = RowShowing(window->grdUnitaGruppo, "Unita", inside.c_str());
    ASSERT_GT(row, 0) << inside;
    ClickCell(window->grdUnitaGruppo, 1, row);
    QTest::mouseClick(window->cmdRimuoviDalGruppo, Qt::LeftButton);
    EXPECT_EQ(Count(members), before);
    EXPECT_EQ(Count(members + " and idUnita=" + unit), 0);
}

// Every list of units, groups, persons, coefficients, their values and parameters that a page
// offers, in a grid's cell or a form's box, holds this condominium's rows only.
TEST_F(Choices, EveryListOffersOnlyTheCurrentCondominiumsRows)
{
    struct Case {
        const char* page;
        const char* tabs;
        const char* tab;
        TOrtanisGrid* TfrmMainMibo::*grid;
        const char* title;
        const char* own;
    };
    const Case cases[] = {
        {"unità", nullptr, nullptr, &TfrmMainMibo::grdUnita, "Persona", "Rossi Mario"},
        {"unità", "pagDatiUnita", "Coefficienti", &TfrmMainMibo::grdRagguaglioUnita, "Coefficiente", "C"},
        {"unità", "pagDatiUnita", "Parametri", &TfrmMainMibo::grdParametriUnita, "Parametro", "SCALE"},
        {"porzioni", "pagDatiPorzioni", "Coefficienti", &TfrmMainMibo::grdRagguaglioPorz, "Coefficiente", "C"},
        {"porzioni", "pagDatiPorzioni", "Coefficienti", &TfrmMainMibo::grdRagguaglioPorz, "Valore Coefficiente",
         "Nord"},
        {"tabelle", nullptr, nullptr, &TfrmMainMibo::grdTabelle, "Gruppo", "Scala A"},
        {"tabelle", "pagDatiTabelle", "Millesimi", &TfrmMainMibo::grdMillesimi, "Unita", "1"},
    };
    const auto offersOwnRowsOnly = [](const QComboBox* list, const char* own) {
        ASSERT_NE(list, nullptr);
        std::vector<std::string> items;
        for (int i = 0; i < list->count(); ++i) items.push_back(T(list->itemText(i)));
        std::string shown;
        for (const std::string& item : items) shown += item + "|";
        EXPECT_NE(std::find(items.begin(), items.end(), own), items.end()) << own << " in " << shown;
        for (const char* name : kOthers)
            EXPECT_EQ(std::find(items.begin(), items.end(), name), items.end()) << name << " in " << shown;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.title);
        ClickPage(c.page);
        // The rooms of unit 1, whose living room has a list value.
        if (std::string(c.page) == "porzioni")
            ClickCell(window->grdInterniPorzioni, 1, RowShowing(window->grdInterniPorzioni, "Interno", "1"));
        if (c.tabs) ClickTab(window->findChild<QTabWidget*>(c.tabs), c.tab);
        TOrtanisGrid* grid = (*window).*c.grid;
        const int col = Column(grid, c.title);
        ASSERT_GT(col, 0);
        // The row of the first list value where one shows, else the first row.
        int row = std::string(c.title) == "Valore Coefficiente" ? RowShowing(grid, c.title, "Sud") : 1;
        ASSERT_GT(row, 0);
        ClickCell(grid, col, row);
        ClickCell(grid, col, row);
        offersOwnRowsOnly(qobject_cast<QComboBox*>(grid->InplaceEditor()), c.own);
        Press(Qt::Key_Escape);
        if (grid->InplaceEditor()) Press(Qt::Key_Escape);
    }

    for (const auto& [page, box, own] : {std::tuple{"unità", "cboUnitaPersona", "Rossi Mario"},
                                         std::tuple{"tabelle", "cboTabelleGruppo", "Scala A"}}) {
        SCOPED_TRACE(box);
        ClickPage(page);
        auto* list = window->findChild<QComboBox*>(box);
        ASSERT_NE(list, nullptr);
        QTest::mouseClick(list, Qt::LeftButton);
        Press(Qt::Key_Down, Qt::AltModifier);
        offersOwnRowsOnly(list, own);
        Press(Qt::Key_Escape);
    }
}

// "Copia i coefficienti": the chooser does not offer the source; confirmed with no row it copies
// nothing; a real copy gives the target the coefficients and its units and rooms their rows.
TEST_F(Choices, CopyingCoefficientsGoesOnlyToTheChosenOtherCondominium)
{
    const std::vector<int> before = Sizes();
    int offered = -1;
    {
        ScriptedBoxes boxes({IDYES});
        WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& chooser) {
            offered = chooser.tbl.GetRowCount();
            QTest::keyClicks(chooser.txtFiltro, "nessuno");
            QTest::mouseClick(chooser.tlb->widgetForAction(chooser.actOk), Qt::LeftButton);
        });
        ChooseMenu("Riparti", "Copia i coefficienti in un altro condominio...");
        EXPECT_EQ(boxes.shown.size(), 1u) << "no \"Ok\" after a copy of nothing";
    }
    EXPECT_EQ(offered, 1) << "only the other condominium";
    EXPECT_EQ(Sizes(), before);

    {
        ScriptedBoxes boxes({IDYES});
        WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& chooser) {
            ASSERT_EQ(T(chooser.grd.GetEditText(1, 1)), "Altro");
            const TRect cell = chooser.grd.CellRect(1, 1);
            QTest::mouseClick(qobject_cast<QAbstractItemView*>(chooser.grd.Widget())->viewport(), Qt::LeftButton, {},
                              QPoint((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2));
            QTest::mouseClick(chooser.tlb->widgetForAction(chooser.actOk), Qt::LeftButton);
        });
        ChooseMenu("Riparti", "Copia i coefficienti in un altro condominio...");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, "Ok");
    }
    const std::string source = std::to_string(ids.cond);
    const std::string target = std::to_string(other);
    EXPECT_EQ(Count("select * from Coefficienti where idCondominio=" + source), 8);
    EXPECT_EQ(Count("select * from Coefficienti where idCondominio=" + target), 10);
    EXPECT_EQ(Count("select * from Ragguaglio where idCondominio=" + source), before[3]);
    // Each unit and the room of the target has a row of each of its coefficients of its kind.
    for (const auto& [table, key, ambits] : {std::tuple{"Unita", "idUnita", "1,3,5"},
                                             std::tuple{"Porzioni", "idPorzione", "0,2,4"}}) {
        SCOPED_TRACE(table);
        int made = 0;
        for (const char* ambit : {"0", "1", "2", "3", "4", "5"})
            if (std::string(ambits).find(ambit) != std::string::npos)
                made += Count("select * from Coefficienti where idCondominio=" + target + " and Ambito=" + ambit);
        const int cursor = window->archivio->SqlQuery(
            (std::string("select ") + key + " from " + table + " where idCondominio=" + target).c_str(), "");
        const int rows = window->archivio->SqlGetRowCount(cursor);
        ASSERT_GT(rows, 0);
        for (int r = 0; r < rows; ++r) {
            window->archivio->SqlSetCurrentRow(cursor, r);
            const std::string id = std::to_string(window->archivio->SqlGetIntFieldByName(cursor, key, -1));
            EXPECT_EQ(Count(std::string("select * from Ragguaglio where ") + key + "=" + id), made) << id;
        }
        window->archivio->SqlClose(cursor);
    }
}

// After "ricalcola" the highlighted row of every page's grid is the row its form shows, new rows
// that the reload sorts elsewhere included.
TEST_F(Choices, AfterTheRecalculationEveryGridHighlightsTheFormsRow)
{
    struct Case {
        const char* page;
        TOrtanisGrid* TfrmMainMibo::*grid;
        const char* title;
        const char* edit;
        const char* typed;
    };
    const Case cases[] = {
        {"coeff.", &TfrmMainMibo::grdCoefficienti, "Nome", "txtCoefficientiNome", "Acqua"},
        {"persone", &TfrmMainMibo::grdPersone2, "Nominativo", "txtPersoneNominativo", "Abate"},
        {"unità", &TfrmMainMibo::grdUnita, "Interno", "txtUnitaInterno", "0"},
        {"tabelle", &TfrmMainMibo::grdTabelle, "Nome", "txtTabelleNome", "Acqua fredda"},
        {"doc.", &TfrmMainMibo::grdDocumenti, "Nome", "txtDocumentiNome", "Avviso"},
    };
    for (const Case& c : cases) {
        ClickPage(c.page);
        for (QToolButton* button : window->findChildren<QToolButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("nuova"))
                QTest::mouseClick(button, Qt::LeftButton);
        QLineEdit* edit = Edit(c.edit);
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClicks(edit, c.typed);
        QTest::keyClick(edit, Qt::Key_F10);
    }
    {
        ScriptedBoxes boxes({IDYES});
        for (QToolButton* button : window->findChildren<QToolButton*>())
            if (button->isVisible() && button->text() == QStringLiteral("ricalcola"))
                QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_GE(boxes.shown.size(), 2u);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        ClickPage(c.page);
        TOrtanisGrid* grid = (*window).*c.grid;
        const int col = Column(grid, c.title);
        ASSERT_GT(col, 0);
        EXPECT_EQ(T(grid->GetEditText(col, grid->Row())), T(Edit(c.edit)->text()));
        EXPECT_EQ(T(Edit(c.edit)->text()), c.typed);
    }
}

// A choice in a form's list box shows in the grid beside it at once.
TEST_F(Choices, AFormsListChoiceShowsInTheGridAtOnce)
{
    struct Case {
        const char* page;
        const char* box;
        TOrtanisGrid* TfrmMainMibo::*grid;
        const char* title;
    };
    for (const Case& c : {Case{"unità", "cboUnitaPersona", &TfrmMainMibo::grdUnita, "Persona"},
                          Case{"tabelle", "cboTabelleGruppo", &TfrmMainMibo::grdTabelle, "Gruppo"}}) {
        SCOPED_TRACE(c.box);
        ClickPage(c.page);
        TOrtanisGrid* grid = (*window).*c.grid;
        ClickCell(grid, 1, 2);
        auto* box = window->findChild<QComboBox*>(c.box);
        ASSERT_NE(box, nullptr);
        const std::string was = T(grid->GetEditText(Column(grid, c.title), 2));
        QTest::mouseClick(box, Qt::LeftButton);
        Press(Qt::Key_Down, Qt::AltModifier);
        // The last entry of the list.
        for (int i = 0; i < box->count(); ++i) Press(Qt::Key_Down);
        Press(Qt::Key_Return);
        const std::string chosen = T(box->currentText());
        ASSERT_EQ(chosen, T(box->itemText(box->count() - 1)));
        ASSERT_NE(chosen, was);
        EXPECT_EQ(T(grid->GetEditText(Column(grid, c.title), grid->Row())), chosen);
        EXPECT_EQ(grid->Row(), 2);
    }
}

// Down pressed ten times on the last row of the units grid appends one row at most, and leaving
// it with nothing typed leaves no blank unit in the archive.
TEST_F(Choices, DownOnTheLastRowLeavesNoBlankUnit)
{
    const std::string units = "select * from Unita where idCondominio=" + std::to_string(ids.cond);
    const int before = Count(units);
    ClickPage("unità");
    TOrtanisGrid* grid = window->grdUnita;
    ClickCell(grid, 1, grid->RowCount() - 1);
    for (int i = 0; i < 10; ++i) Press(Qt::Key_Down);
    EXPECT_LE(Count(units), before + 1);
    EXPECT_LE(grid->RowCount(), before + 2);
    // Up leaves the blank row: it goes.
    Press(Qt::Key_Up);
    QTest::qWait(0);
    EXPECT_EQ(Count(units), before);
    EXPECT_EQ(Count(units + " and Interno=''"), 0);

    // So does a page change; a row typed into stays.
    ClickCell(grid, 1, grid->RowCount() - 1);
    Press(Qt::Key_Down);
    ClickPage("persone");
    QTest::qWait(0);
    EXPECT_EQ(Count(units), before);
    ClickPage("unità");
    ClickCell(grid, 1, grid->RowCount() - 1);
    Press(Qt::Key_Down);
    QTest::keyClicks(QApplication::focusWidget(), "9");
    Press(Qt::Key_Up);
    QTest::qWait(0);
    EXPECT_EQ(Count(units), before + 1);
    EXPECT_EQ(Count(units + " and Interno='9'"), 1);
}

} // namespace
