// Data entry through the main window exactly as a surveyor types it: clicks on tabs, cells,
// edits and buttons, then keys (Tab, Shift+Tab, Enter, Esc, F2, Alt+Down, F10). Nothing is
// entered by calling the window's objects; what the typing made is read back from the archive.
#include "AppTestSupport.h"
#include "MiboStartup.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisEdit.h"
#include "OrtanisGrid.h"
#include "SysUtils.h"
#include "TfrmAsk.h"
#include "TfrmDocument.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QLabel>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QInputDialog>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolBar>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

using namespace apptest;

namespace {

std::string T(const QString& text) { return text.toStdString(); }

// The user at the keyboard and mouse of one main window.
class User {
public:
    explicit User(TfrmMainMibo& window) : window_(window) {}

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
    void ClickPage(const char* caption) { ClickTab(window_.pag, caption); }

    // Grid coordinates as the grid counts them: the title row and the number column are 0.
    void ClickCell(TOrtanisGrid* grid, int col, int row)
    {
        auto* view = qobject_cast<QAbstractItemView*>(grid->Widget());
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(view->isVisible()) << T(grid->Name());
        const TRect cell = grid->CellRect(col, row);
        ASSERT_GT(cell.Right - cell.Left, 0) << T(grid->Name()) << " " << col << "," << row;
        const QPoint centre((cell.Left + cell.Right) / 2, (cell.Top + cell.Bottom) / 2);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, centre);
    }

    // Clicks into a bound edit and selects what it holds, as a triple click would.
    void ClickEdit(const char* name)
    {
        auto* edit = window_.findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr) << name;
        ASSERT_TRUE(edit->isVisible()) << name;
        QTest::mouseClick(edit, Qt::LeftButton, {}, QPoint(4, edit->height() / 2));
        QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    }

    void ClickButton(const char* caption)
    {
        for (auto* button : window_.findChildren<QToolButton*>())
            if (button->isVisible() && button->text() == QString::fromUtf8(caption)) {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        FAIL() << "no button " << caption;
    }

    // A menu of the menu bar, then one of its items, each clicked.
    void ChooseMenu(const char* menu, const char* item)
    {
        QMenuBar* bar = window_.menuBar();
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

    // Each key goes where the focus is when it is pressed: the first may open an editor.
    void Type(const char* text)
    {
        for (const QChar c : QString::fromUtf8(text)) {
            if (c.unicode() < 0x80) QTest::keyClicks(Focus(), QString(c));
            // An accented letter's key code is its capital's code point, as a keyboard sends it.
            else QTest::sendKeyEvent(QTest::Click, Focus(), Qt::Key(c.toUpper().unicode()), QString(c), {});
        }
    }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Focus(), key, modifiers); }
    // Keys and text in one go: "\t" is Tab, "\n" Enter, "\x1b" Esc, "\b" Shift+Tab.
    void Keys(const char* keys)
    {
        std::string word;
        const auto flush = [&] {
            if (!word.empty()) Type(word.c_str());
            word.clear();
        };
        for (const char* c = keys; *c; ++c) {
            switch (*c) {
            case '\t': flush(); Press(Qt::Key_Tab); break;
            case '\b': flush(); Press(Qt::Key_Backtab, Qt::ShiftModifier); break;
            case '\n': flush(); Press(Qt::Key_Return); break;
            case '\x1b': flush(); Press(Qt::Key_Escape); break;
            default: word += *c;
            }
        }
        flush();
    }

    static QWidget* Focus()
    {
        QWidget* focus = QApplication::focusWidget();
        EXPECT_NE(focus, nullptr);
        return focus;
    }

private:
    TfrmMainMibo& window_;
};

// Opens no browser; its clean-up before a recalculation fails when the test says so.
class Program : public clsMibo {
public:
    void OpenProductPage() override {}
    void CleanArchive() override
    {
        if (failCleaning) throw Exception(QStringLiteral("Archivio danneggiato"));
        clsMibo::CleanArchive();
    }
    bool failCleaning = false;
};

class DataEntry : public ScratchHome {
protected:
    void SetUp() override { Open(); }

    void Open()
    {
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->resize(1280, 800);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        user = std::make_unique<User>(*window);
    }

    std::string Query(const std::string& sql) { return S(window->archivio->QueryStr(sql.c_str(), "", false)); }
    int Count(const std::string& sql) { return RowCount(*window->archivio, sql.c_str()); }
    // Rows in the file, read by an archive of its own as the next start reads it.
    static int CountInFile(const std::string& file, const std::string& sql)
    {
        TOrtanisArchive saved(nullptr);
        saved.SetArchive(file.c_str());
        saved.SetConnected(true);
        EXPECT_TRUE(saved.GetConnected()) << file;
        return saved.GetConnected() ? RowCount(saved, sql.c_str()) : -1;
    }

    // The window closed, then its file changed by an archive of its own, as an earlier build or a
    // script stored it; the next Open starts on it.
    void StoreInFile(const std::function<void(TOrtanisArchive&)>& change)
    {
        const clsString file = window->archivio->GetArchive();
        window->close();
        window.reset();
        RecordingArchive stored;
        program.SetArchiveComponent(&stored);
        program.OpenArchive(file);
        change(stored);
        program.SaveArchive();
        program.CloseArchive();
        program.SetArchiveComponent(nullptr);
    }

    // A condominium typed into the form of the first page.
    void NewCondominium(const char* name)
    {
        user->ClickPage("condomini");
        user->ClickEdit("txtCondominiNome");
        user->Keys(name);
        user->Press(Qt::Key_Tab);
    }

    // "Aurora" with one parameter typed into its grid, keys and all.
    void NewCondominiumWithParameter(const char* keys)
    {
        NewCondominium("Aurora");
        user->ClickTab(window->pagDatiCondomini, "Parametri");
        user->ClickCell(window->grdParametri, 1, 1);
        user->Keys(keys);
    }

    // "Esposizione", of the rooms' surfaces (the ambit a new coefficient starts with), with two
    // list values typed into its grid: the first as given, then "Sud" 1.1.
    void NewCoefficient(const char* firstValue)
    {
        user->ClickPage("coeff.");
        user->ClickButton("nuova");
        user->ClickEdit("txtCoefficientiNome");
        user->Keys("Esposizione\t");
        user->ClickTab(window->pagDatiCoefficienti, "Valori");
        user->ClickCell(window->grdValori, 1, 1);
        user->Keys(firstValue);
        user->Press(Qt::Key_Down);
        user->Keys("Sud\t1.1");
        // Leaving the grid posts the cell being typed.
        user->ClickTab(window->pagDatiCoefficienti, "Coefficiente");
    }

    // A coefficient of the units' surfaces: every unit gets a row of it.
    void NewUnitCoefficient(const char* name)
    {
        user->ClickPage("coeff.");
        user->ClickButton("nuova");
        user->ClickEdit("txtCoefficientiNome");
        user->Keys(name);
        user->Press(Qt::Key_Tab);
        for (auto* item : window->findChildren<QRadioButton*>())
            if (item->text() == QStringLiteral("Superficie Unità Immobiliare")) QTest::mouseClick(item, Qt::LeftButton);
    }

    // A main group, named in the window that "nuova" opens on the groups page.
    void NewGroup(const char* name)
    {
        user->ClickPage("gruppi");
        WhenShown<TfrmAsk>([name](TfrmAsk& ask) {
            QTest::keyClick(ask.txtText1, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(ask.txtText1, name);
            QTest::mouseClick(ask.radB, Qt::LeftButton);
            QTest::mouseClick(ask.tlb->widgetForAction(ask.actOk), Qt::LeftButton);
        });
        user->ClickButton("nuova");
        // The offscreen platform leaves the closed dialog active, where a window manager would not.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    Program program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    std::unique_ptr<User> user;
};

} // namespace

// Tab, Shift+Tab and Enter between the cells of the first row of an empty grid keep every value,
// and the row is made once. Enter on the last cell opens the next row, as it does on any row.
TEST_F(DataEntry, TheFirstRowOfAnEmptyGridKeepsEveryValueTyped)
{
    // The condominiums' own grid, on the new archive.
    user->ClickPage("condomini");
    user->ClickCell(window->grdCondomini2, 1, 1);
    user->Keys("Aurora\tVia Roma\n");
    ASSERT_EQ(Count("select * from Condomini where Nome='Aurora' and Indirizzo='Via Roma'"), 1);
    ASSERT_EQ(Count("select * from Condomini"), 1);
    struct Case {
        const char* page;
        const char* tabs;
        const char* tab;
        TOrtanisGrid* TfrmMainMibo::*grid;
        const char* keys;
        const char* table;
        const char* check;
        int rows;
    };
    const Case cases[] = {
        {"condomini", "pagDatiCondomini", "Parametri", &TfrmMainMibo::grdParametri, "SCALE\t5\n", "Parametri",
         "Codice='SCALE' and SommaParametro=5", 2},
        {"persone", nullptr, nullptr, &TfrmMainMibo::grdPersone2, "Rossi\tVia Po\n", "Persone",
         "Nominativo='Rossi' and Indirizzo='Via Po'", 1},
        {"unità", nullptr, nullptr, &TfrmMainMibo::grdUnita, "1\tT\tA\b\bI\n", "Unita",
         "Interno='I' and Piano='T' and Foglio='A'", 1},
        {"doc.", nullptr, nullptr, &TfrmMainMibo::grdDocumenti, "Lettera\n", "Documenti", "Nome='Lettera'", 1},
        {"porzioni", nullptr, nullptr, &TfrmMainMibo::grdPorzioni, "Cucina\t4*5\t\n", "Porzioni",
         "Nome='Cucina' and SupForm='4*5'", 1},
        {"unità", "pagDatiUnita", "Parametri", &TfrmMainMibo::grdParametriUnita, "\t2,5\n", "ParametriUnita",
         "Valore=2.5", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        user->ClickPage(c.page);
        if (c.tabs) user->ClickTab(window->findChild<QTabWidget*>(c.tabs), c.tab);
        TOrtanisGrid* grid = (*window).*c.grid;
        user->ClickCell(grid, 1, 1);
        user->Keys(c.keys);
        EXPECT_EQ(Count(std::string("select * from ") + c.table), c.rows);
        EXPECT_EQ(Count(std::string("select * from ") + c.table + " where " + c.check), 1);
    }

    // A coefficient's list values, after the coefficient is made by the toolbar's "nuova".
    user->ClickPage("coeff.");
    user->ClickButton("nuova");
    user->ClickEdit("txtCoefficientiNome");
    user->Keys("Esposizione\t");
    user->ClickTab(window->pagDatiCoefficienti, "Valori");
    user->ClickCell(window->grdValori, 1, 1);
    user->Keys("Nord\t0.95\bSud\t");
    EXPECT_EQ(Count("select * from ValoriCoefficienti where Nome='Sud' and Valore=0.95"), 1);
    EXPECT_EQ(Count("select * from ValoriCoefficienti"), 1);
}

namespace {

// Units typed into the units grid, one a row: Down on the last row appends the next.
void TypeUnits(User& user, TfrmMainMibo& window, std::initializer_list<const char*> insides)
{
    user.ClickPage("unità");
    user.ClickCell(window.grdUnita, 1, 1);
    bool first = true;
    for (const char* inside : insides) {
        if (!first) user.Press(Qt::Key_Down);
        first = false;
        user.Keys(inside);
    }
    user.Press(Qt::Key_Return);
}

} // namespace

// A save (F10 or the toolbar) keeps the unit being worked on: rooms added after it land in the
// unit chosen, and the page still shows it.
TEST_F(DataEntry, SavingKeepsTheChosenUnitForTheNextRoom)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"1", "2", "3"});
    ASSERT_EQ(Count("select * from Unita"), 3);
    const std::string third = Query("select idUnita from Unita where Interno='3'");

    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 3);
    for (const char* room : {"Cucina", "Bagno"}) {
        user->ClickButton("nuova");
        user->ClickEdit("txtPorzioniNome");
        user->Keys(room);
        user->Keys("\t");
        user->ClickEdit("txtPorzioniSupForm");
        user->Keys("4*5");
        user->Press(Qt::Key_F10);
        EXPECT_EQ(window->grdInterniPorzioni->Row(), 3) << room;
    }
    EXPECT_EQ(Query("select idUnita from Porzioni where Nome='Cucina'"), third);
    EXPECT_EQ(Query("select idUnita from Porzioni where Nome='Bagno'"), third);
    EXPECT_EQ(Count("select * from Porzioni where SupForm='4*5'"), 2);

    // The units page: the unit edited stays chosen after the toolbar's save.
    user->ClickPage("unità");
    user->ClickCell(window->grdUnita, 1, 3);
    user->ClickEdit("txtUnitaPiano");
    user->Keys("2");
    user->ClickButton("salva");
    EXPECT_EQ(window->grdUnita->Row(), 3);
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtUnitaInterno")->text()), "3");
    EXPECT_EQ(Query("select Piano from Unita where Interno='3'"), "2");
}

// What is posted in the form shows in the grid beside it and the other way round, and the
// caption names the condominium.
TEST_F(DataEntry, AFormAndItsGridShowTheSameRow)
{
    NewCondominium("Aurora");
    user->ClickEdit("txtCondominiIndirizzo");
    user->Keys("Via Roma 1\t");
    EXPECT_EQ(T(window->grdCondomini2->GetEditText(2, 1)), "Via Roma 1");
    EXPECT_NE(T(window->windowTitle()).find(" - Aurora - "), std::string::npos) << T(window->windowTitle());

    // Typed into the grid's CAP cell: the form shows it.
    user->ClickCell(window->grdCondomini2, 4, 1);
    user->Keys("20100\n");
    EXPECT_EQ(Query("select CAP from Condomini"), "20100");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiCAP")->text()), "20100");

    // A second condominium: its row shows in the grid once saved.
    user->ClickButton("nuova");
    user->ClickEdit("txtCondominiNome");
    user->Keys("Borea");
    user->Press(Qt::Key_F10);
    EXPECT_EQ(Count("select * from Condomini"), 2);
    EXPECT_EQ(T(window->grdCondomini2->GetEditText(1, 2)), "Borea");
    EXPECT_NE(T(window->windowTitle()).find(" - Borea - "), std::string::npos) << T(window->windowTitle());

    // From the first show on, the caption names the condominium shown.
    window->close();
    window.reset();
    Open();
    EXPECT_NE(T(window->windowTitle()).find(" - Aurora - "), std::string::npos) << T(window->windowTitle());
}

// Deleting a condominium leaves the nearest one current, with its units on the units page.
TEST_F(DataEntry, DeletingACondominiumLeavesTheOtherCurrent)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"A1", "A2"});
    user->ClickPage("condomini");
    user->ClickButton("nuova");
    user->ClickEdit("txtCondominiNome");
    user->Keys("Borea\t");
    TypeUnits(*user, *window, {"B1"});
    ASSERT_EQ(Count("select * from Unita"), 3);

    user->ClickPage("condomini");
    user->ClickCell(window->grdCondomini2, 1, 2);
    ASSERT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "Borea");
    {
        ScriptedBoxes boxes({IDYES, IDYES});
        user->Press(Qt::Key_Delete, Qt::ControlModifier);
        EXPECT_EQ(boxes.shown.size(), 2u);
    }
    EXPECT_EQ(Count("select * from Condomini"), 1);
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "Aurora");
    EXPECT_NE(T(window->windowTitle()).find(" - Aurora - "), std::string::npos) << T(window->windowTitle());
    user->ClickPage("unità");
    EXPECT_EQ(T(window->grdUnita->GetEditText(1, 1)), "A1");
    EXPECT_EQ(T(window->grdUnita->GetEditText(1, 2)), "A2");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtUnitaInterno")->text()), "A1");
}

// A room's coefficient row: its lookup cells open their list on a click on the current cell,
// F2 and Alt+Down; Alt+Down appends nothing; Esc cancels only the cell's edit; typing into
// another cell of the row leaves the coefficient as it was.
TEST_F(DataEntry, LookupCellsOpenTheirListAndKeepTheirValue)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord\t0.95");
    ASSERT_EQ(Count("select * from ValoriCoefficienti"), 2);
    ASSERT_EQ(Count("select * from ValoriCoefficienti where Nome='Sud' and Valore=1.1"), 1);
    const std::string coefficient = Query("select idCoefficiente from Coefficienti");
    const std::string south = Query("select idValoreCoefficiente from ValoriCoefficienti where Nome='Sud'");

    TypeUnits(*user, *window, {"1"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    user->ClickButton("nuova");
    user->ClickEdit("txtPorzioniNome");
    user->Keys("Cucina\t");
    user->ClickTab(window->pagDatiPorzioni, "Coefficienti");
    const std::string rows = "select * from Ragguaglio where idPorzione>0";
    ASSERT_EQ(Count(rows), 1);
    ASSERT_EQ(T(window->grdRagguaglioPorz->GetEditText(1, 1)), "Esposizione");

    TOrtanisGrid* grid = window->grdRagguaglioPorz;
    const auto listShown = [&] {
        auto* list = qobject_cast<QComboBox*>(grid->InplaceEditor());
        return list && list->view()->isVisible();
    };
    // The "Valore Coefficiente" cell: a click makes it current, a second click opens the list.
    user->ClickCell(grid, 2, 1);
    user->Press(Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(listShown()) << "Alt+Down";
    EXPECT_EQ(Count(rows), 1) << "Alt+Down appended a row";
    user->Keys("\x1b\x1b");
    EXPECT_FALSE(listShown());
    user->Press(Qt::Key_F2);
    EXPECT_TRUE(listShown()) << "F2";
    user->Keys("\x1b\x1b");
    user->ClickCell(grid, 2, 1);
    EXPECT_TRUE(listShown()) << "a click on the current cell";
    // Down and Enter in the open list pick its second value, "Sud".
    user->Press(Qt::Key_Down);
    user->Press(Qt::Key_Return);
    EXPECT_EQ(Query("select idValoreCoefficiente from Ragguaglio where idPorzione>0"), south);
    user->Keys("\x1b");

    // The formula typed into the next cell keeps the coefficient and its value.
    user->ClickCell(grid, 3, 1);
    user->Keys("1.05\n");
    EXPECT_EQ(Count(rows), 1);
    EXPECT_EQ(Query("select idCoefficiente from Ragguaglio where idPorzione>0"), coefficient);
    EXPECT_EQ(Query("select idValoreCoefficiente from Ragguaglio where idPorzione>0"), south);
    EXPECT_EQ(Query("select Formula from Ragguaglio where idPorzione>0"), "1.05");
}

// Adding the last unit to a group leaves it current: the units page still shows a unit.
// A question remembers nothing of the last one: after "Gruppo principale" was clicked, the next
// "nuova" opens with its name selected and option A checked, so the keys typed at once name a
// sub-group of the selected group.
TEST_F(DataEntry, ANewGroupTypedAtOnceAfterAMainOneIsASubGroupOfTheSelected)
{
    NewCondominium("Aurora");
    NewGroup("Condominio");
    const std::string parent = Query("select idGruppo from Gruppi where Nome='Condominio'");
    WhenShown<TfrmAsk>([](TfrmAsk& ask) {
        QWidget* focus = ask.focusWidget();
        ASSERT_NE(focus, nullptr);
        QTest::keyClicks(focus, QStringLiteral("Palazzina A"));
        QTest::mouseClick(ask.tlb->widgetForAction(ask.actOk), Qt::LeftButton);
    });
    user->ClickButton("nuova");
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    EXPECT_EQ(Query("select idBase from Gruppi where Nome='Palazzina A'"), parent);
    EXPECT_EQ(Count("select * from Gruppi"), 2);
}

namespace {

// The ways a row may be added to a grid, each as a user takes it.
enum class WayIn { Typing, Down, Paste, Nuova, Import };

const char* Name(WayIn way)
{
    switch (way) {
    case WayIn::Typing: return "typing";
    case WayIn::Down: return "Down";
    case WayIn::Paste: return "Incolla dati";
    case WayIn::Nuova: return "nuova";
    case WayIn::Import: return "Importa da file";
    }
    return "";
}

// A grid whose rows belong to a master row that does not exist.
struct Orphan {
    const char* page;
    const char* tabs; // the object name of the tab widget, or null
    const char* tab;
    TOrtanisGrid* TfrmMainMibo::*grid;
    const char* table;
    const char* said; // the start of the message
    std::vector<WayIn> ways;
};

} // namespace

// Every way in to a grid whose master has no row is refused with a word, and nothing is stored:
// the details of a condominium that has no coefficient, unit, room, group or table, and then the
// condominium's own grids of an archive with no condominium. "Importa da file" says it before
// asking for a file.
TEST_F(DataEntry, NoRowIsAddedWithoutTheRowItBelongsTo)
{
    const auto refuse = [&](const std::vector<Orphan>& cases) {
        for (const Orphan& c : cases) {
            user->ClickPage(c.page);
            if (c.tabs) user->ClickTab(window->findChild<QTabWidget*>(c.tabs), c.tab);
            TOrtanisGrid* grid = (*window).*c.grid;
            for (const WayIn way : c.ways) {
                SCOPED_TRACE(std::string(c.table) + ", " + Name(way));
                const std::string count = std::string("select * from ") + c.table;
                const int before = Count(count);
                bool askedForAFile = false;
                QTimer closer;
                QObject::connect(&closer, &QTimer::timeout, [&] {
                    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                        askedForAFile = true;
                        dialog->reject();
                    }
                });
                closer.start(20);
                ScriptedBoxes boxes;
                switch (way) {
                case WayIn::Typing:
                    user->ClickCell(grid, 1, 1);
                    user->Keys("7\t");
                    break;
                case WayIn::Down:
                    user->ClickCell(grid, 1, 1);
                    user->Press(Qt::Key_Down);
                    break;
                case WayIn::Paste:
                    QGuiApplication::clipboard()->setText(QStringLiteral("7\t8\r\n"));
                    user->ClickCell(grid, 1, 1);
                    // A click on a list cell opens its list: Esc closes it, as a user would.
                    if (QWidget* list = QApplication::activePopupWidget()) QTest::keyClick(list, Qt::Key_Escape);
                    user->ChooseMenu("Modifica", "Incolla dati");
                    break;
                case WayIn::Nuova: user->ClickButton("nuova"); break;
                case WayIn::Import: user->ChooseMenu("Modifica", "Importa da file..."); break;
                }
                user->Press(Qt::Key_Escape);
                EXPECT_FALSE(askedForAFile);
                ASSERT_FALSE(boxes.shown.empty());
                for (const ShownBox& box : boxes.shown) EXPECT_TRUE(box.text.starts_with(c.said)) << box.text;
                EXPECT_EQ(Count(count), before);
            }
        }
    };
    using enum WayIn;
    NewCondominium("Aurora");
    refuse({
        {"coeff.", "pagDatiCoefficienti", "Valori", &TfrmMainMibo::grdValori, "ValoriCoefficienti",
         "Crea prima un coefficiente", {Typing, Down, Paste}},
        {"unità", "pagDatiUnita", "Coefficienti", &TfrmMainMibo::grdRagguaglioUnita, "Ragguaglio",
         "Crea prima un'unità", {Typing, Down, Paste}},
        {"unità", "pagDatiUnita", "Parametri", &TfrmMainMibo::grdParametriUnita, "ParametriUnita",
         "Crea prima un'unità", {Typing, Down, Paste}},
        {"porzioni", nullptr, nullptr, &TfrmMainMibo::grdPorzioni, "Porzioni", "Crea prima un'unità",
         {Typing, Down, Paste, Nuova, Import}},
        {"porzioni", "pagDatiPorzioni", "Coefficienti", &TfrmMainMibo::grdRagguaglioPorz, "Ragguaglio",
         "Crea prima una porzione", {Typing, Down, Paste}},
        // The group's units take no typing and no Down: only the arrow and a paste.
        {"gruppi", nullptr, nullptr, &TfrmMainMibo::grdUnitaGruppo, "UnitaGruppo", "Crea prima un gruppo", {Paste}},
        {"tabelle", "pagDatiTabelle", "Millesimi", &TfrmMainMibo::grdMillesimi, "Millesimi",
         "Crea prima una tabella", {Typing, Down, Paste}},
    });
    // The groups page's arrow, with a unit to add and no group.
    TypeUnits(*user, *window, {"1"});
    user->ClickPage("gruppi");
    {
        ScriptedBoxes boxes;
        user->ClickCell(window->grdUnitaPerGruppi, 1, 1);
        QTest::mouseClick(window->findChild<QToolButton*>("cmdAggiungiAlGruppo"), Qt::LeftButton);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.starts_with("Crea prima un gruppo")) << boxes.shown[0].text;
        EXPECT_EQ(Count("select * from UnitaGruppo"), 0);
    }

    // An archive with no condominium: its grids take no row.
    user->ClickPage("condomini");
    user->ClickCell(window->grdCondomini2, 1, 1);
    {
        ScriptedBoxes boxes({IDYES, IDYES});
        user->ClickButton("elimina");
    }
    ASSERT_EQ(Count("select * from Condomini"), 0);
    const std::vector<WayIn> all = {Typing, Down, Paste, Nuova, Import};
    const char* const none = "Non c'è ancora un condominio";
    refuse({
        {"condomini", "pagDatiCondomini", "Parametri", &TfrmMainMibo::grdParametri, "Parametri", none,
         {Typing, Down, Paste}},
        {"coeff.", nullptr, nullptr, &TfrmMainMibo::grdCoefficienti, "Coefficienti", none, all},
        {"persone", nullptr, nullptr, &TfrmMainMibo::grdPersone2, "Persone", none, all},
        {"unità", nullptr, nullptr, &TfrmMainMibo::grdUnita, "Unita", none, all},
        // The groups page shows its groups as a tree, whose rows come by "nuova" and imports only.
        {"gruppi", nullptr, nullptr, &TfrmMainMibo::grdGruppi, "Gruppi", none, {Nuova, Import}},
        {"tabelle", nullptr, nullptr, &TfrmMainMibo::grdTabelle, "Tabelle", none, all},
        {"doc.", nullptr, nullptr, &TfrmMainMibo::grdDocumenti, "Documenti", none, all},
    });
}

// Incolla dati into a group's units adds a unit it does not hold and none it holds, as the arrow.
TEST_F(DataEntry, APasteIntoAGroupAddsNoUnitItHolds)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"1", "2"});
    NewGroup("Tutti");
    QToolButton* add = window->findChild<QToolButton*>("cmdAggiungiAlGruppo");
    for (const int row : {1, 2}) {
        user->ClickCell(window->grdUnitaPerGruppi, 1, row);
        QTest::mouseClick(add, Qt::LeftButton);
    }
    ASSERT_EQ(Count("select * from UnitaGruppo"), 2);
    const std::string first = T(window->grdUnitaGruppo->GetEditText(1, 1));
    const std::string second = T(window->grdUnitaGruppo->GetEditText(1, 2));
    ASSERT_NE(first, second);
    user->ClickCell(window->grdUnitaGruppo, 1, 1);
    QTest::mouseClick(window->findChild<QToolButton*>("cmdRimuoviDalGruppo"), Qt::LeftButton);
    ASSERT_EQ(Count("select * from UnitaGruppo"), 1);

    QGuiApplication::clipboard()->setText(QString::fromStdString(second + "\r\n" + first + "\r\n" + second + "\r\n"));
    user->ClickCell(window->grdUnitaGruppo, 1, 1);
    {
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Incolla dati");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Importata 1 riga.");
    }
    EXPECT_EQ(Count("select * from UnitaGruppo"), 2);
    const std::set<std::string> held = {T(window->grdUnitaGruppo->GetEditText(1, 1)),
                                        T(window->grdUnitaGruppo->GetEditText(1, 2))};
    EXPECT_EQ(held, (std::set<std::string>{first, second}));
}

TEST_F(DataEntry, AddingTheLastUnitToAGroupLeavesAUnitCurrent)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"1", "2"});
    NewGroup("Tutti");
    user->ClickCell(window->grdUnitaPerGruppi, 1, 2);
    QTest::mouseClick(window->findChild<QToolButton*>("cmdAggiungiAlGruppo"), Qt::LeftButton);
    EXPECT_EQ(Count("select * from UnitaGruppo"), 1);
    EXPECT_EQ(window->grdUnitaPerGruppi->Row(), 2);
    user->ClickPage("unità");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtUnitaInterno")->text()), "2");
}
// A whole job at the keyboard and the mouse, on a new archive: a condominium, a coefficient with
// two list values (one typed with a comma), four units, nine rooms, a room's coefficient picked
// from its list, a group of two units, two tables, the recalculation; then what the archive holds,
// and the same on a new window over the saved file.
TEST_F(DataEntry, AWholeJobTypedAtTheKeyboardGivesTheMillesimiWorkedOutByHand)
{
    NewCondominium("Via Verdi 3");

    // The coefficient of the rooms' surfaces, its first value typed with a comma.
    NewCoefficient("Nord\t0,9");

    TypeUnits(*user, *window, {"1", "2", "3", "4"});

    struct Room {
        int unit;
        const char* name;
        const char* surface;
    };
    const Room rooms[] = {
        {1, "Soggiorno", "4*5"}, {1, "Cucina", "3*3.5"}, {1, "Bagno", "2*2.5"},
        {2, "Soggiorno", "5*4.2"}, {2, "Camera", "3.5*4"},
        {3, "Soggiorno", "6*4"}, {3, "Camera", "3*3"},
        {4, "Negozio", "8*5"}, {4, "Bagno", "1.5*2"},
    };
    user->ClickPage("porzioni");
    for (const Room& room : rooms) {
        user->ClickCell(window->grdInterniPorzioni, 1, room.unit);
        user->ClickButton("nuova");
        user->ClickEdit("txtPorzioniNome");
        user->Keys(room.name);
        user->ClickEdit("txtPorzioniSupForm");
        user->Keys(room.surface);
        user->Press(Qt::Key_F10);
    }
    // The rooms' own coefficients from the list: Sud for the living room of unit 1, Nord for the
    // bedroom of unit 2 (the first value of the list, the second is one Down further).
    const auto pick = [&](int unit, int roomRow, int downs) {
        user->ClickTab(window->pagDatiPorzioni, "Porzione");
        user->ClickCell(window->grdInterniPorzioni, 1, unit);
        user->ClickCell(window->grdPorzioni, 1, roomRow);
        user->ClickTab(window->pagDatiPorzioni, "Coefficienti");
        user->ClickCell(window->grdRagguaglioPorz, 2, 1);
        user->Press(Qt::Key_F2);
        for (int i = 0; i < downs; ++i) user->Press(Qt::Key_Down);
        user->Press(Qt::Key_Return);
        user->Press(Qt::Key_Escape);
    };
    pick(1, 1, 1);
    pick(2, 2, 0);

    // The group "Scala A" of units 1 and 2: each click on the arrow adds the chosen unit and
    // makes the next one current.
    NewGroup("Scala A");
    user->ClickCell(window->grdUnitaPerGruppi, 1, 1);
    auto* add = window->findChild<QToolButton*>("cmdAggiungiAlGruppo");
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);

    // Two tables of the group: the surfaces related to 1000 at three decimals, and as they are
    // at two.
    user->ClickPage("tabelle");
    for (const auto& [name, decimals, related] :
         {std::tuple{"Proprietà", "3", true}, std::tuple{"Superfici", "2", false}}) {
        user->ClickButton("nuova");
        user->ClickEdit("txtTabelleNome");
        user->Keys(name);
        user->ClickEdit("txtTabelleFormula");
        user->Keys("SUPERFICIE");
        user->ClickEdit("txtTabelleDecimali");
        user->Keys(decimals);
        auto* group = window->findChild<QComboBox*>("cboTabelleGruppo");
        // Alt+Down opens the list of the groups; its only one is picked.
        QTest::mouseClick(group, Qt::LeftButton);
        user->Press(Qt::Key_Down, Qt::AltModifier);
        user->Press(Qt::Key_Down);
        user->Press(Qt::Key_Return);
        if (related) QTest::mouseClick(window->findChild<QWidget*>("chkTabellebRapporta1000"), Qt::LeftButton);
        user->Press(Qt::Key_F10);
    }
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("ricalcola");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, "Ok");
    }

    // What the typing made.
    const auto id = [&](const std::string& sql) { return Query(sql); };
    const std::string unit[5] = {"", id("select idUnita from Unita where Interno='1'"),
                                 id("select idUnita from Unita where Interno='2'"),
                                 id("select idUnita from Unita where Interno='3'"),
                                 id("select idUnita from Unita where Interno='4'")};
    EXPECT_EQ(Count("select * from Porzioni"), 9);
    for (const Room& room : rooms)
        EXPECT_EQ(Count(std::string("select * from Porzioni where Nome='") + room.name + "' and SupForm='" +
                        room.surface + "' and idUnita=" + unit[room.unit]),
                  1)
            << room.name << " of unit " << room.unit;
    EXPECT_EQ(Query("select Valore from ValoriCoefficienti where Nome='Nord'"), "0.9");
    const std::string south = id("select idValoreCoefficiente from ValoriCoefficienti where Nome='Sud'");
    const std::string north = id("select idValoreCoefficiente from ValoriCoefficienti where Nome='Nord'");
    const std::string portion = "select idPorzione from Porzioni where ";
    EXPECT_EQ(Query("select idValoreCoefficiente from Ragguaglio where idPorzione=" +
                    id(portion + "Nome='Soggiorno' and idUnita=" + unit[1])),
              south);
    EXPECT_EQ(Query("select idValoreCoefficiente from Ragguaglio where idPorzione=" +
                    id(portion + "Nome='Camera' and idUnita=" + unit[2])),
              north);
    EXPECT_EQ(Count("select * from Ragguaglio where idPorzione>0 and idValoreCoefficiente>0"), 2);
    EXPECT_EQ(Count("select * from UnitaGruppo"), 2);
    EXPECT_EQ(Count("select * from UnitaGruppo where idUnita=" + unit[1]), 1);
    EXPECT_EQ(Count("select * from UnitaGruppo where idUnita=" + unit[2]), 1);

    // By hand: unit 1 = 4*5 * 1.1 (Sud) + 3*3.5 + 2*2.5 = 22 + 10.5 + 5 = 37.5;
    // unit 2 = 5*4.2 + 3.5*4 * 0.9 (Nord) = 21 + 12.6 = 33.6; unit 3 = 24 + 9 = 33; unit 4 = 40 + 3 = 43.
    const auto number = [&](const std::string& sql) { return QString::fromStdString(Query(sql)).toDouble(); };
    const double virtualSurface[5] = {0, 37.5, 33.6, 33, 43};
    for (int u = 1; u <= 4; ++u)
        EXPECT_NEAR(number("select SupVirt from Unita where idUnita=" + unit[u]), virtualSurface[u], 1e-9) << u;
    // "Proprietà": 1000 * 37.5 / 71.1 = 527.4261..., 1000 * 33.6 / 71.1 = 472.5738...; at three
    // decimals 527.426 + 472.574 = 1000. "Superfici": the surfaces themselves, 37.5 and 33.6.
    const std::string table1 = id("select idTabella from Tabelle where Nome='Propriet\xE0'");
    const std::string table2 = id("select idTabella from Tabelle where Nome='Superfici'");
    const auto mill = [&](const std::string& table, int u) {
        return number("select Millesimi from Millesimi where idTabella=" + table + " and idUnita=" + unit[u]);
    };
    EXPECT_NEAR(mill(table1, 1), 527.426, 1e-9);
    EXPECT_NEAR(mill(table1, 2), 472.574, 1e-9);
    EXPECT_NEAR(mill(table2, 1), 37.5, 1e-9);
    EXPECT_NEAR(mill(table2, 2), 33.6, 1e-9);
    EXPECT_EQ(Count("select * from Millesimi"), 4);
    EXPECT_NEAR(number("select TotMillesimi from Tabelle where idTabella=" + table1), 1000, 1e-9);
    EXPECT_NEAR(number("select TotMillesimi from Tabelle where idTabella=" + table2), 71.1, 1e-9);

    // A new window on the saved file shows the same.
    window->close();
    window.reset();
    Open();
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    EXPECT_EQ(T(window->grdPorzioni->GetEditText(1, 1)), "Soggiorno");
    EXPECT_EQ(T(window->grdPorzioni->GetEditText(1, 3)), "Bagno");
    EXPECT_EQ(window->grdPorzioni->RowCount(), 4);
    user->ClickTab(window->pagDatiPorzioni, "Coefficienti");
    EXPECT_EQ(T(window->grdRagguaglioPorz->GetEditText(2, 1)), "Sud");
    user->ClickPage("tabelle");
    user->ClickCell(window->grdTabelle, 1, 1);
    user->ClickTab(window->pagDatiTabelle, "Millesimi");
    EXPECT_NEAR(mill(table1, 1), 527.426, 1e-9);
    if (qEnvironmentVariableIsSet("MIBO_LOOK_DIR")) {
        user->ClickPage("porzioni");
        user->ClickCell(window->grdInterniPorzioni, 1, 1);
        QTest::qWait(300);
        window->grab().save(QDir(qEnvironmentVariable("MIBO_LOOK_DIR")).filePath("whole-job-porzioni.png"));
    }
}

// Numbers typed with a comma or a point, in a grid's number cell and in a form's number edit;
// what is not a number is refused with a word and the old value stays.
TEST_F(DataEntry, NumbersTakeACommaOrAPointAndRefuseTheRest)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord\t1");
    struct Case {
        const char* typed;
        const char* stored; // empty: refused, the old value stays
        const char* whole;  // in Decimali, an integer: the same
    };
    const Case cases[] = {
        {"1,05", "1.05", ""}, {"1.05", "1.05", ""}, {"-1,5", "-1.5", ""}, {" 2 ", "2", "2"}, {"3,5", "3.5", ""},
        {"1.000", "1", "1"},  {"4,0", "4", "4"},    {"1.000,5", "", ""},  {"abc", "", ""},
    };
    const std::string cell = "select Valore from ValoriCoefficienti where Nome='Nord'";
    const std::string edit = "select Decimali from Tabelle";
    user->ClickPage("tabelle");
    user->ClickButton("nuova");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const std::string before = Query(cell);
        user->ClickPage("coeff.");
        user->ClickTab(window->pagDatiCoefficienti, "Valori");
        ScriptedBoxes boxes;
        user->ClickCell(window->grdValori, 2, 1);
        user->Keys(c.typed);
        user->Press(Qt::Key_Return);
        EXPECT_EQ(Query(cell), *c.stored ? c.stored : before);
        EXPECT_EQ(boxes.shown.size(), *c.stored ? 0u : 1u);
        if (!boxes.shown.empty()) {
            EXPECT_NE(boxes.shown[0].text.find("Valore"), std::string::npos) << boxes.shown[0].text;
        }

        // Decimali holds whole numbers: decimals are refused as letters are, never cut.
        const std::string decimals = Query(edit);
        const size_t shown = boxes.shown.size();
        user->ClickPage("tabelle");
        user->ClickEdit("txtTabelleDecimali");
        user->Keys(c.typed);
        user->Press(Qt::Key_Tab);
        EXPECT_EQ(Query(edit), *c.whole ? c.whole : decimals);
        ASSERT_EQ(boxes.shown.size(), shown + (*c.whole ? 0u : 1u));
        if (!*c.whole) {
            EXPECT_NE(boxes.shown.back().text.find("\"Decimali\""), std::string::npos) << boxes.shown.back().text;
        }
        // The edit shows the stored value again.
        EXPECT_EQ(T(window->findChild<QLineEdit*>("txtTabelleDecimali")->text()), Query(edit));
    }
}

// What every page shows of the archive, each data tab clicked open: in a grid's cells and in the
// edits, a number with decimals is the archive's text with the session's decimal separator for its
// point, every digit kept; a whole number, a text, a date and a formula are the archive's text.
// A room's measures and its K, a list value of ten decimals as the user sees them; that value's
// editor confirmed unchanged stores the same number, and the value copied from its cell with
// Ctrl+C and pasted with "Incolla dati" (beside a name, as a spreadsheet row) is the same number.
TEST_F(DataEntry, EveryPageShowsTheArchivesNumbersWithTheSessionsSeparator)
{
    TOrtanisArchive& archive = *window->archivio;
    const WorkedIds ids = BuildWorkedCondominium(archive, calc);
    ASSERT_TRUE(calc.Recalculate(ids.cond, true));
    archive.SqlExecute("update ValoriCoefficienti set Valore=0.1234567891 where Nome='Nord'");
    window->tblCondomini->Reload(true);
    const bool comma = ItalianRun();
    const auto shownAs = [comma](char type, const clsString& stored) {
        std::string text = S(stored);
        if (comma && std::string_view("FCS").find(type) != std::string_view::npos)
            std::replace(text.begin(), text.end(), '.', ',');
        return text;
    };
    int decimals = 0; // numbers seen that have decimals
    const auto checkShown = [&](const std::string& where) {
        for (int i = 0; i < window->ComponentCount(); ++i) {
            TComponent* component = window->Components(i);
            if (auto* edit = dynamic_cast<TOrtanisEdit*>(component)) {
                if (!edit->Widget()->isVisible()) continue;
                TOrtanisDataSet* data = edit->GetOrtanisDataSource()->GetOrtanisDataSet();
                const char type = data->GetFieldTypeByColumn(data->GetFieldColumn(edit->GetFieldName()));
                const clsString stored = data->GetTextFieldByName(edit->GetFieldName(), -3, -1);
                EXPECT_EQ(T(edit->Text()), shownAs(type, stored)) << where << " " << T(edit->Name());
                decimals += type == 'F' && stored.Contains(".");
                continue;
            }
            auto* grid = dynamic_cast<TOrtanisGrid*>(component);
            if (!grid || !grid->Widget()->isVisible()) continue;
            TOrtanisDataSet* data = grid->GetOrtanisDataSource()->GetOrtanisDataSet();
            if (!data || !data->GetConnected()) continue;
            // The grid's columns: the fields not hidden, in table order; linked ones show other texts.
            std::set<std::string> hidden, linked;
            std::stringstream list(S(grid->GetHiddenColumns()));
            for (std::string name; std::getline(list, name, ',');) hidden.insert(name);
            quilbase::clsStrings definitions;
            data->GetLinkedFields(definitions);
            for (int d = 0; d < definitions.Count(); ++d) {
                const std::string definition = S(definitions.ValueAt(d));
                linked.insert(definition.substr(0, definition.find('=')));
            }
            quilbase::clsStrings fields;
            data->GetFieldNames(fields);
            const clsString types = data->GetFieldTypes();
            const QAbstractItemModel* model = qobject_cast<QAbstractItemView*>(grid->Widget())->model();
            int col = grid->FixedCols();
            for (int f = 0; f < fields.Count(); ++f) {
                const std::string name = S(fields.ValueAt(f));
                if (hidden.count(name)) continue;
                for (int r = 0; !linked.count(name) && r < data->GetRowCount(); ++r) {
                    const clsString stored = data->GetTextFieldByColumn(f, r, -1);
                    EXPECT_EQ(T(model->data(model->index(grid->FixedRows() + r, col)).toString()),
                              shownAs(types.c_str()[f], stored))
                        << where << " " << T(grid->Name()) << " " << name << " row " << r;
                    decimals += types.c_str()[f] == 'F' && stored.Contains(".");
                }
                ++col;
            }
        }
    };
    for (int page = 0; page < window->pag->count(); ++page) {
        const std::string caption = T(window->pag->tabText(page));
        user->ClickPage(caption.c_str());
        checkShown(caption);
        for (QTabWidget* details : window->pag->widget(page)->findChildren<QTabWidget*>()) {
            if (!details->isVisible()) continue;
            for (int tab = 0; tab < details->count(); ++tab) {
                const std::string name = T(details->tabText(tab));
                user->ClickTab(details, name.c_str());
                checkShown(caption + " > " + name);
            }
        }
    }
    EXPECT_GT(decimals, 20);

    // The second room of unit 1: 2.05*2.05, K 0; then the first: 4*5, K 20/2.5 = 8.
    const auto field = [&](const char* name) { return T(window->findChild<QLineEdit*>(name)->text()); };
    user->ClickPage("porzioni");
    user->ClickTab(window->pagDatiPorzioni, "Porzione");
    user->ClickCell(window->grdInterniPorzioni, 1, 2);
    ASSERT_EQ(window->tblUnita->GetIntFieldByName("idUnita", -3, -1), ids.u1);
    user->ClickCell(window->grdPorzioni, 1, 2);
    EXPECT_EQ(field("txtPorzioniSupForm"), "2.05*2.05");
    EXPECT_EQ(field("txtPorzioniSupCalc"), comma ? "4,2025" : "4.2025");
    EXPECT_EQ(field("txtPorzioniSupRagg"), comma ? "3,99" : "3.99");
    EXPECT_EQ(field("txtPorzioniAltCalc"), comma ? "2,4" : "2.4");
    user->ClickCell(window->grdPorzioni, 1, 1);
    EXPECT_EQ(field("txtPorzioniK"), "8");
    EXPECT_EQ(T(window->lblK->text()), comma ? "circa 12,50% fin/sup" : "circa 12.50% fin/sup");

    user->ClickPage("coeff.");
    user->ClickTab(window->pagDatiCoefficienti, "Valori");
    const std::string nord = "select Valore from ValoriCoefficienti where Nome='Nord'";
    const double value = window->archivio->QueryDouble(nord.c_str(), 0, false);
    ASSERT_EQ(T(window->grdValori->GetEditText(1, 1)), "Nord");
    user->ClickCell(window->grdValori, 2, 1);
    user->Press(Qt::Key_F2);
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(T(editor->text()), comma ? "0,1234567891" : "0.1234567891");
    user->Press(Qt::Key_Return);
    EXPECT_EQ(Query(nord), "0.1234567891");
    EXPECT_EQ(window->archivio->QueryDouble(nord.c_str(), 0, false), value);

    user->ClickCell(window->grdValori, 2, 1);
    QGuiApplication::clipboard()->clear();
    user->Press(Qt::Key_C, Qt::ControlModifier);
    const QString copied = QGuiApplication::clipboard()->text();
    EXPECT_EQ(T(copied), comma ? "0,1234567891" : "0.1234567891");
    QGuiApplication::clipboard()->setText(QStringLiteral("Copiato\t") + copied + QStringLiteral("\r\n"));
    {
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Incolla dati");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Importata 1 riga.");
    }
    const std::string pasted = "select Valore from ValoriCoefficienti where Nome='Copiato'";
    EXPECT_EQ(Query(pasted), "0.1234567891");
    EXPECT_EQ(window->archivio->QueryDouble(pasted.c_str(), 0, false), value);
}

// Modifica > Incolla dati of what a spreadsheet copies into a coefficient's values: decimal
// commas read as typed ones, lines ended by CR LF or by a lone LF; a piece that is no number is
// named once and not written.
TEST_F(DataEntry, PastedNumbersAreReadAsTypedOnes)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord\t1");
    const auto value = [&](const char* name) {
        return Query(std::string("select Valore from ValoriCoefficienti where Nome='") + name + "'");
    };
    struct Case {
        const char* clipboard;
        std::vector<std::pair<const char*, const char*>> stored;
        const char* named; // in the one box, or null for none
    };
    const Case cases[] = {
        {"Est\t1,05\r\nOvest\t0,9\r\n", {{"Est", "1.05"}, {"Ovest", "0.9"}}, nullptr},
        {"Levante\t1,1\nPonente\t0.95\nMare\t1.250\n", {{"Levante", "1.1"}, {"Ponente", "0.95"}, {"Mare", "1.25"}},
         nullptr},
        {"Monte\tabc\nValle\t12,34\nCima\t1.000,5", {{"Monte", "0"}, {"Valle", "12.34"}, {"Cima", "0"}},
         "riga 1, colonna \"Valore\": \"abc\"\nriga 3, colonna \"Valore\": \"1.000,5\""},
    };
    user->ClickTab(window->pagDatiCoefficienti, "Valori");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clipboard);
        const int before = Count("select * from ValoriCoefficienti");
        QGuiApplication::clipboard()->setText(QString::fromLatin1(c.clipboard));
        user->ClickCell(window->grdValori, 1, 1);
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Incolla dati");
        EXPECT_EQ(Count("select * from ValoriCoefficienti"), before + static_cast<int>(c.stored.size()));
        for (const auto& [name, stored] : c.stored) EXPECT_EQ(value(name), stored) << name;
        // One box says what was written and names what was not.
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.starts_with("Importate " + std::to_string(c.stored.size()) + " righe."))
            << boxes.shown[0].text;
        if (c.named) {
            EXPECT_NE(boxes.shown[0].text.find(c.named), std::string::npos) << boxes.shown[0].text;
        }
    }
    EXPECT_EQ(value("Nord"), "1");
}

// On every master/detail pair typed into its grids: the second master row chosen, a detail
// added, saved with F10, another added: both belong to the master chosen, which stays chosen.
TEST_F(DataEntry, DetailsAddedAcrossASaveStayWithTheChosenMaster)
{
    NewCondominium("Aurora");
    user->ClickButton("nuova");
    user->ClickEdit("txtCondominiNome");
    user->Keys("Borea\t");
    user->ClickPage("coeff.");
    for (const char* name : {"Esposizione", "Luminosità"}) {
        user->ClickButton("nuova");
        user->ClickEdit("txtCoefficientiNome");
        user->Keys(name);
        user->Keys("\t");
    }
    struct Case {
        const char* page;
        TOrtanisGrid* TfrmMainMibo::*master;
        const char* tabs;
        const char* tab;
        TOrtanisGrid* TfrmMainMibo::*detail;
        const char* masterKey; // of the second master row
        const char* details;   // followed by the key
        const char* typed;     // the detail's first shown field
    };
    const Case cases[] = {
        {"condomini", &TfrmMainMibo::grdCondomini2, "pagDatiCondomini", "Parametri", &TfrmMainMibo::grdParametri,
         "select idCondominio from Condomini where Nome='Borea'", "select * from Parametri where idCondominio=",
         "Codice"},
        {"coeff.", &TfrmMainMibo::grdCoefficienti, "pagDatiCoefficienti", "Valori", &TfrmMainMibo::grdValori,
         "select idCoefficiente from Coefficienti where Nome='Luminosit\xE0'",
         "select * from ValoriCoefficienti where idCoefficiente=", "Nome"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        user->ClickPage(c.page);
        TOrtanisGrid* master = (*window).*c.master;
        user->ClickCell(master, 2, 2);
        user->ClickTab(window->findChild<QTabWidget*>(c.tabs), c.tab);
        TOrtanisGrid* detail = (*window).*c.detail;
        user->ClickCell(detail, 1, 1);
        user->Keys("PRIMO\t");
        user->Press(Qt::Key_F10);
        EXPECT_EQ(master->Row(), 2);
        user->ClickCell(detail, 1, 1);
        user->Press(Qt::Key_Down);
        user->Keys("SECONDO\t");
        user->Press(Qt::Key_F10);
        EXPECT_EQ(master->Row(), 2);
        const std::string details = c.details + Query(c.masterKey);
        EXPECT_EQ(Count(details), 2);
        for (const char* value : {"PRIMO", "SECONDO"})
            EXPECT_EQ(Count(details + " and " + c.typed + "='" + value + "'"), 1) << value;
    }
}

// The recalculation's list in its box, as typed: a room, a room's coefficient and a table that
// fail, names with accents, and a table at more decimals than its values allow. Each name is
// the one the windows show, each accent the one typed.
TEST_F(DataEntry, TheRecalculationsListNamesWhatFailedAsTyped)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord\t0.95");
    TypeUnits(*user, *window, {"1"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    user->ClickButton("nuova");
    user->ClickEdit("txtPorzioniNome");
    user->Keys("Camera più grande");
    user->ClickEdit("txtPorzioniSupForm");
    user->Keys("4*5");
    user->ClickEdit("txtPorzioniAltForm");
    user->Keys("2*");
    user->Press(Qt::Key_F10);
    // The room's coefficient row, made with the room: its formula.
    user->ClickTab(window->pagDatiPorzioni, "Coefficienti");
    user->ClickCell(window->grdRagguaglioPorz, 3, 1);
    user->Keys("1+\n");
    ASSERT_EQ(Count("select * from Ragguaglio where Formula='1+'"), 1);

    NewGroup("Tutti");
    user->ClickCell(window->grdUnitaPerGruppi, 1, 1);
    QTest::mouseClick(window->findChild<QToolButton*>("cmdAggiungiAlGruppo"), Qt::LeftButton);
    ASSERT_EQ(Count("select * from UnitaGruppo"), 1);

    user->ClickPage("tabelle");
    for (const auto& [name, formula, decimals] :
         {std::tuple{"Proprietà", "SUPERFICIE*", "3"}, std::tuple{"Ascensore", "1", "17"}}) {
        user->ClickButton("nuova");
        user->ClickEdit("txtTabelleNome");
        user->Keys(name);
        user->ClickEdit("txtTabelleFormula");
        user->Keys(formula);
        user->ClickEdit("txtTabelleDecimali");
        user->Keys(decimals);
        QTest::mouseClick(window->findChild<QComboBox*>("cboTabelleGruppo"), Qt::LeftButton);
        user->Press(Qt::Key_Down, Qt::AltModifier);
        user->Press(Qt::Key_Down);
        user->Press(Qt::Key_Return);
        QTest::mouseClick(window->findChild<QWidget*>("chkTabellebRapporta1000"), Qt::LeftButton);
        user->Press(Qt::Key_F10);
    }
    ASSERT_EQ(Count("select * from Tabelle where Decimali=17"), 1);

    ScriptedBoxes boxes({IDYES});
    user->ClickButton("ricalcola");
    ASSERT_EQ(boxes.shown.size(), 2u);
    // The evaluator's message ends with the formula from where it stopped.
    const std::string missing = "Missing some parameter or bad )(: ";
    EXPECT_EQ(boxes.shown[1].text, "Formule non calcolate (valgono 0):\n"
                                   "Porzione 'Camera più grande' dell'unità '1', Altezza media: 2* (" + missing + "2*)\n"
                                   "Coefficiente 'Esposizione' della porzione 'Camera più grande' dell'unità '1': "
                                   "1+ (" + missing + "1+)\n"
                                   "Tabella 'Proprietà', unità '1': SUPERFICIE* (" + missing + "SUPERFICIE*)\n"
                                   "\n"
                                   "Tabella 'Ascensore': calcolata con 15 decimali invece di 17 (con più decimali "
                                   "i valori sono troppo grandi)");
    EXPECT_NEAR(QString::fromStdString(Query("select Millesimi from Millesimi where idTabella=" +
                                             Query("select idTabella from Tabelle where Nome='Ascensore'")))
                    .toDouble(),
                1000, 1e-9);
}

// An archive stored with a grave u in the coefficients' ambit labels is mended when the window
// opens it: the Ambito column's list reads "Unità".
TEST_F(DataEntry, TheAmbitListReadsUnitaOnAnArchiveStoredWithAGraveU)
{
    StoreInFile([](TOrtanisArchive& stored) {
        stored.SetLinkedFields("Coefficienti",
                               stored.GetLinkedFields("Coefficienti").Replaced("Unit\xE0'", "Unit\xF9'", false, true));
        ASSERT_NE(S(stored.GetLinkedFields("Coefficienti")).find("Sup. Unit\xF9'"), std::string::npos);
    });
    Open();
    NewCondominium("Aurora");
    user->ClickPage("coeff.");
    user->ClickButton("nuova");
    user->ClickCell(window->grdCoefficienti, 1, 1);
    user->Press(Qt::Key_F2);
    auto* list = qobject_cast<QComboBox*>(window->grdCoefficienti->InplaceEditor());
    ASSERT_NE(list, nullptr);
    std::vector<std::string> items;
    for (int i = 0; i < list->count(); ++i) items.push_back(T(list->itemText(i)));
    EXPECT_EQ(items, (std::vector<std::string>{"Sup. Porzione", "Sup. Unità", "Vol. Porzione", "Vol. Unità",
                                               "Sup.Rad. Porzione", "Sup.Rad. Unità", "Pot.Term. Porzione",
                                               "Pot.Term. Unità"}));
    user->Keys("\x1b\x1b");
}

// An earlier build's archive, its unit parameters and millesimi stored without their condominium:
// each unit's parameter shows its code, typing the code again keeps the parameter, and
// "ricalcola" gives the millesimi that build computed, but for a deleted unit's parameter, which
// counts nowhere now.
TEST_F(DataEntry, UnitParametersOfAnEarlierBuildShowTheirCodeAndCountAsBefore)
{
    const clsString file = window->archivio->GetArchive();
    window->close();
    window.reset();
    const char* millesimi = "select idTabella,idUnita,Millesimi,MillesimiCalc from Millesimi order by idTabella,idUnita";
    std::vector<std::string> computed;
    {
        RecordingArchive stored;
        program.SetArchiveComponent(&stored);
        std::filesystem::copy_file(APP_FIXTURES "/release37-rows-without-condominium.dat", file.c_str(),
                                   std::filesystem::copy_options::overwrite_existing);
        program.OpenArchive(file);
        computed = RowTexts(stored, millesimi);
        program.SetArchiveComponent(nullptr);
    }
    ASSERT_EQ(computed.size(), 14u);
    Open();
    user->ClickPage("unità");
    const std::string parameter = "select idParametro from ParametriUnita where idUnita=";
    for (int row = 1; row <= 3; ++row) {
        SCOPED_TRACE(row);
        user->ClickCell(window->grdUnita, 1, row);
        user->ClickTab(window->pagDatiUnita, "Parametri");
        EXPECT_EQ(T(window->grdParametriUnita->GetEditText(1, 1)), "SCALE");
        const std::string unit = Query("select idUnita from Unita where Interno='" +
                                       T(window->grdUnita->GetEditText(1, row)) + "'");
        user->ClickCell(window->grdParametriUnita, 1, 1);
        user->Keys("SCALE\n");
        user->Press(Qt::Key_Escape);
        EXPECT_EQ(Query(parameter + unit), "1");
        user->ClickTab(window->pagDatiUnita, "Unit\u00e0 immobiliare");
    }
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("ricalcola");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, "Ok");
    }
    EXPECT_EQ(RowTexts(*window->archivio, millesimi), MillesimiWithoutTheDeletedUnit(computed));
}

// A unit deleted with "elimina" takes its parameter and its group membership with it: the sum of
// the parameter, the table summing it and the group's units count only the unit left, then and
// after a restart. Parameter rows an earlier build left under the deleted unit stay in the file
// and count nowhere.
TEST_F(DataEntry, ADeletedUnitCountsInNoSumAndShowsInNoGroup)
{
    NewCondominiumWithParameter("KW\t");
    TypeUnits(*user, *window, {"1", "2"});
    const std::string kw = Query("select idParametro from Parametri where Codice='KW'");
    ASSERT_FALSE(kw.empty());
    for (const auto& [row, value] : {std::pair{1, "2"}, std::pair{2, "3"}}) {
        user->ClickCell(window->grdUnita, 1, row);
        user->ClickTab(window->pagDatiUnita, "Parametri");
        // The value first, then the parameter's code typed over it.
        user->ClickCell(window->grdParametriUnita, 1, 1);
        user->Keys((std::string("\t") + value + "\n").c_str());
        user->ClickCell(window->grdParametriUnita, 1, 1);
        user->Keys("KW\n");
        user->Press(Qt::Key_Escape);
        user->ClickTab(window->pagDatiUnita, "Unit\u00e0 immobiliare");
    }
    ASSERT_EQ(Count("select * from ParametriUnita where idParametro=" + kw), 2);
    NewGroup("Tutti");
    user->ClickCell(window->grdUnitaPerGruppi, 1, 1);
    auto* add = window->findChild<QToolButton*>("cmdAggiungiAlGruppo");
    QTest::mouseClick(add, Qt::LeftButton);
    QTest::mouseClick(add, Qt::LeftButton);
    ASSERT_EQ(Count("select * from UnitaGruppo"), 2);
    user->ClickPage("tabelle");
    user->ClickButton("nuova");
    user->ClickEdit("txtTabelleNome");
    user->Keys("Potenza");
    user->ClickEdit("txtTabelleFormula");
    user->Keys("SOMMA_KW");
    QTest::mouseClick(window->findChild<QComboBox*>("cboTabelleGruppo"), Qt::LeftButton);
    user->Press(Qt::Key_Down, Qt::AltModifier);
    user->Press(Qt::Key_Down);
    user->Press(Qt::Key_Return);
    user->Press(Qt::Key_F10);

    user->ClickPage("unit\u00e0");
    user->ClickCell(window->grdUnita, 1, 2);
    const std::string gone = Query("select idUnita from Unita where Interno='2'");
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("elimina");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.starts_with("Vuoi veramente CANCELLARE l'interno '2'")) << boxes.shown[0].text;
    }
    ASSERT_EQ(Count("select * from Unita"), 1);
    const auto groupShowsUnitOneAlone = [&] {
        user->ClickPage("gruppi");
        EXPECT_EQ(window->grdUnitaGruppo->RowCount(), 2);
        EXPECT_EQ(T(window->grdUnitaGruppo->GetEditText(1, 1)), "1");
    };
    const auto countsUnitOneAlone = [&] {
        {
            ScriptedBoxes boxes({IDYES});
            user->ClickButton("ricalcola");
            ASSERT_EQ(boxes.shown.size(), 2u);
            EXPECT_EQ(boxes.shown[1].text, "Ok");
        }
        EXPECT_EQ(Count("select * from Parametri where Codice='KW' and SommaParametro=2"), 1);
        EXPECT_EQ(Count("select * from Millesimi"), 1);
        EXPECT_EQ(Count("select * from Millesimi where Millesimi=2"), 1);
        groupShowsUnitOneAlone();
    };
    groupShowsUnitOneAlone();
    EXPECT_EQ(Count("select * from ParametriUnita where idUnita=" + gone), 0);
    EXPECT_EQ(Count("select * from UnitaGruppo where idUnita=" + gone), 0);
    countsUnitOneAlone();

    // A new window on the file its closing saved.
    window->close();
    window.reset();
    Open();
    groupShowsUnitOneAlone();
    EXPECT_EQ(Count("select * from ParametriUnita"), 1);

    // An earlier build's file: the deleted unit's parameter rows are still there, with its
    // condominium and without one.
    const std::string condominium = Query("select idCondominio from Condomini");
    StoreInFile([&](TOrtanisArchive& stored) {
        for (const int of : {std::stoi(condominium), 0})
            AddRow(stored, "ParametriUnita", "idParametroUnita",
                   {{"idCondominio", of}, {"idParametro", std::stoi(kw)}, {"idUnita", std::stoi(gone)},
                    {"Valore", 30.0}});
    });
    Open();
    countsUnitOneAlone();
    EXPECT_EQ(Count("select * from ParametriUnita where idUnita=" + gone), 2);
}

// An earlier build stored nameless condominiums first: the window opens on the first one with a
// name, its name in the caption, and the nameless ones stay in the file as they were; with no
// name at all, on the first one.
TEST_F(DataEntry, TheWindowOpensOnTheFirstCondominiumWithAName)
{
    const char* nameless = "select * from Condomini where Nome='' or Nome='  ' order by idCondominio";
    std::vector<std::string> stored;
    int first = 0;
    StoreInFile([&](TOrtanisArchive& archive) {
        first = AddRow(archive, "Condomini", "idCondominio", {});
        AddRow(archive, "Condomini", "idCondominio", {{"Nome", "  "}, {"Indirizzo", "Via Po"}});
        const int borea = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Borea"}, {"Ordine", 1}});
        AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Aurora"}, {"Ordine", 2}});
        AddRow(archive, "Unita", "idUnita", {{"idCondominio", borea}, {"Interno", "B1"}});
        stored = RowTexts(archive, nameless);
    });
    ASSERT_EQ(stored.size(), 2u);
    Open();
    EXPECT_NE(T(window->windowTitle()).find(" - Borea - "), std::string::npos) << T(window->windowTitle());
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "Borea");
    EXPECT_EQ(window->grdCondomini2->Row(), 3);
    user->ClickPage("unit\u00e0");
    EXPECT_EQ(T(window->grdUnita->GetEditText(1, 1)), "B1");
    user->Press(Qt::Key_F10);
    window->close();
    {
        TOrtanisArchive saved(nullptr);
        saved.SetArchive(window->archivio->GetArchive());
        saved.SetConnected(true);
        EXPECT_EQ(RowTexts(saved, nameless), stored);
    }

    StoreInFile([](TOrtanisArchive& archive) {
        archive.SqlExecute("delete from Condomini where Nome='Borea' or Nome='Aurora'");
    });
    Open();
    EXPECT_EQ(window->grdCondomini2->Row(), 1);
    EXPECT_EQ(window->tblCondomini->GetIntFieldByName("idCondominio", -3, -1), first);
    EXPECT_NE(T(window->windowTitle()).find(" -  - "), std::string::npos) << T(window->windowTitle());
}

namespace {

// The pieces of a CR LF line of the row text form, split at its tabs.
std::vector<std::string> Pieces(std::string line)
{
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> pieces;
    std::istringstream in(line);
    for (std::string piece; std::getline(in, piece, '\t');) pieces.push_back(piece);
    return pieces;
}

// The answer typed over the proposal of a question, then Enter.
void TypeAnswer(QInputDialog& question, const char* text)
{
    QLineEdit* edit = question.findChild<QLineEdit*>();
    ASSERT_NE(edit, nullptr);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

// The program's own "Esporta su file" and "Importa da file" under the ARRAY_SEPARATOR option the
// README advises: a note holding "|" and one holding a line break come back as typed; a file an
// earlier build exported under the option, its line breaks turned into "|", reads its "|" as "|";
// a number refused under the export's quoted header is named without the quotes.
TEST_F(DataEntry, TheProgramsOwnExportComesBackWholeUnderTheArraySeparatorOption)
{
    StoreInFile([](TOrtanisArchive& archive) { archive.SetOption("ARRAY_SEPARATOR", "124", false); });
    Open();
    ASSERT_EQ(S(window->archivio->GetArraySeparator()), "|");
    NewCondominium("Aurora");
    user->ClickPage("persone");
    for (const auto& [name, note] : {std::pair{"Rossi", "Scala A|B"}, std::pair{"Bianchi", "riga uno\nriga due"}}) {
        user->ClickButton("nuova");
        user->ClickTab(window->pagDatiPersone, "Persona");
        user->ClickEdit("txtPersoneNominativo");
        user->Keys(name);
        user->Press(Qt::Key_Tab);
        user->ClickTab(window->pagDatiPersone, "Note");
        auto* memo = window->findChild<QPlainTextEdit*>("memPersoneNote");
        ASSERT_NE(memo, nullptr);
        QTest::mouseClick(memo->viewport(), Qt::LeftButton);
        user->Keys(note);
        // The grid takes the focus, and the note is written.
        user->ClickCell(window->grdPersone2, 1, window->grdPersone2->Row());
    }
    const char* persons = "select idPersona,Nominativo,Note from Persone order by idPersona";
    const std::vector<std::string> typed = RowTexts(*window->archivio, persons);
    ASSERT_EQ(typed.size(), 2u);
    EXPECT_EQ(Count("select * from Persone where Note='Scala A|B'"), 1);
    EXPECT_EQ(Count("select * from Persone where Note='riga uno\r\nriga due'"), 1);

    const auto importFile = [&](const std::string& file) {
        AnswerFileDialog(file);
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Importa da file...");
        std::vector<std::string> said;
        for (const ShownBox& box : boxes.shown) said.push_back(box.text);
        return said;
    };
    const std::string file = (dir.path / "persone.txt").string();
    AnswerFileDialog(file);
    user->ChooseMenu("Modifica", "Esporta su file...");
    const std::string exported = ReadAll(file.c_str());
    EXPECT_NE(exported.find("\"riga uno\r\nriga due\""), std::string::npos) << exported;
    EXPECT_NE(exported.find("\"Scala A|B\""), std::string::npos) << exported;
    EXPECT_EQ(importFile(file), (std::vector<std::string>{"Importate 2 righe."}));
    EXPECT_EQ(RowTexts(*window->archivio, persons), typed);

    // An earlier build wrote the line break as the separator.
    std::ofstream(dir.path / "prima.txt", std::ios::binary) << "\"Nominativo\"\t\"Note\"\r\n\"Verdi\"\t\"uno|due\"\r\n";
    EXPECT_EQ(importFile((dir.path / "prima.txt").string()), (std::vector<std::string>{"Importata 1 riga."}));
    EXPECT_EQ(Count("select * from Persone where Nominativo='Verdi' and Note='uno|due'"), 1);

    // The units' export with a word where a number goes.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TypeUnits(*user, *window, {"A1"});
    const std::string units = (dir.path / "unita.txt").string();
    AnswerFileDialog(units);
    user->ChooseMenu("Modifica", "Esporta su file...");
    std::istringstream lines(ReadAll(units.c_str()));
    std::string header, row;
    std::getline(lines, header);
    std::getline(lines, row);
    const std::vector<std::string> names = Pieces(header);
    std::vector<std::string> pieces = Pieces(row);
    const auto surface = std::find(names.begin(), names.end(), "\"SupVirt\"");
    ASSERT_NE(surface, names.end()) << header;
    pieces.at(static_cast<size_t>(surface - names.begin())) = "molto";
    std::string changed;
    for (size_t p = 0; p < names.size(); ++p) changed += (p ? "\t" : "") + names[p];
    changed += "\r\n";
    for (size_t p = 0; p < pieces.size(); ++p) changed += (p ? "\t" : "") + pieces[p];
    std::ofstream(units, std::ios::binary) << changed << "\r\n";
    const std::vector<std::string> said = importFile(units);
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("riga 1, colonna \"SupVirt\": \"molto\""), std::string::npos) << said[0];
}

// A document made in the editor, a photo of some 70 KB and a table in it, exported from the doc.
// page and imported again into the same condominium: one document, its stored bytes unchanged,
// though its line in the file is far longer than a line the reader once took whole.
TEST_F(DataEntry, ADocumentWithAPhotoAndATableComesBackWholeFromItsOwnExport)
{
    NewCondominium("Aurora");
    user->ClickPage("doc.");
    user->ClickCell(window->grdDocumenti, 1, 1);
    user->Keys("Perizia\t");
    user->ClickCell(window->grdDocumenti, 1, 1);
    ASSERT_EQ(Count("select * from Documenti"), 1);

    // A photo of noise, which no compression makes small.
    QImage photo(320, 240, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < photo.height(); ++y)
        for (int x = 0; x < photo.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            photo.setPixel(x, y, 0xFF000000u | (seed >> 8));
        }
    const std::string jpeg = (dir.path / "foto.jpg").string();
    ASSERT_TRUE(photo.save(QString::fromStdString(jpeg), "JPEG", 95));
    ASSERT_GE(std::filesystem::file_size(jpeg), 70u * 1024);

    WhenShown<TfrmDocument>([&](TfrmDocument& document) {
        ScriptedBoxes boxes({IDYES});
        QTest::keyClicks(document.rve->Editor(), "Perizia con foto");
        // "Crea tabella...": 2 rows, 3 columns, with borders.
        WhenShown<QInputDialog>([](QInputDialog& rows) {
            WhenShown<QInputDialog>([](QInputDialog& columns) { TypeAnswer(columns, "3"); });
            TypeAnswer(rows, "2");
        });
        QTest::mouseClick(document.tlbTable->widgetForAction(document.actCreateTable), Qt::LeftButton);
        QTest::keyClicks(document.rve->Editor(), "cella");
        AnswerFileDialog(jpeg);
        QWidget* image = document.ToolBar2->widgetForAction(document.actImage);
        ASSERT_TRUE(image && image->isVisible());
        QTest::mouseClick(image, Qt::LeftButton);
        QTest::mouseClick(document.tlbPrint->widgetForAction(document.actOk), Qt::LeftButton);
    });
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    const std::string stored = Query("select Testo from Documenti");
    ASSERT_GE(stored.size(), 70u * 1024);

    const std::string file = (dir.path / "documenti.txt").string();
    AnswerFileDialog(file);
    user->ChooseMenu("Modifica", "Esporta su file...");
    const std::string exported = ReadAll(file.c_str());
    EXPECT_NE(exported.find("\tHEX:"), std::string::npos);
    EXPECT_GT(exported.size(), 2 * stored.size());
    AnswerFileDialog(file);
    {
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Importa da file...");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Importata 1 riga.");
    }
    EXPECT_EQ(Count("select * from Documenti"), 1);
    EXPECT_TRUE(Query("select Testo from Documenti") == stored);
}

// Rooms typed with a formula that leaves text after its value ("4x5") or with a signed exponent:
// the recalculation ends with the list of what failed instead of "Ok", the room counts 0, and
// once the formula is typed right it ends in "Ok".
TEST_F(DataEntry, ARoomFormulaWithTextAfterItsValueIsListedInsteadOfOk)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"1"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    for (const auto& [name, surface] : {std::pair{"Soggiorno", "4x5"}, std::pair{"Cucina", "2.5e+3*1e-2"}}) {
        user->ClickButton("nuova");
        user->ClickEdit("txtPorzioniNome");
        user->Keys(name);
        user->ClickEdit("txtPorzioniSupForm");
        user->Keys(surface);
        user->Press(Qt::Key_F10);
    }
    const auto surface = [&](const char* room) {
        return Query(std::string("select SupCalc from Porzioni where Nome='") + room + "'");
    };
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("ricalcola");
        ASSERT_EQ(boxes.shown.size(), 2u);
        const std::string& shown = boxes.shown[1].text;
        EXPECT_EQ(shown.rfind("Formule non calcolate (valgono 0):", 0), 0u) << shown;
        EXPECT_NE(shown.find("Soggiorno"), std::string::npos) << shown;
        EXPECT_NE(shown.find("4x5 (Testo dopo il valore: x5)"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("Cucina"), std::string::npos) << shown;
    }
    EXPECT_EQ(surface("Soggiorno"), "0");
    EXPECT_EQ(surface("Cucina"), "25");

    // The recalculation shows the tables: back to the rooms, to the living room.
    user->ClickPage("porzioni");
    auto* name = window->findChild<QLineEdit*>("txtPorzioniNome");
    for (int row = 1; row <= 2 && name->text() != "Soggiorno"; ++row) user->ClickCell(window->grdPorzioni, 1, row);
    ASSERT_EQ(T(name->text()), "Soggiorno");
    user->ClickEdit("txtPorzioniSupForm");
    user->Keys("4*5");
    user->Press(Qt::Key_F10);
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("ricalcola");
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, "Ok");
    }
    EXPECT_EQ(surface("Soggiorno"), "20");
}

// A recalculation whose handler fails, started from the toolbar while the program runs: the
// failure is shown, the window stays and takes more typing, and everything typed is in the
// archive once the window is closed as usual.
TEST_F(DataEntry, AFailingActionIsShownAndNothingTypedIsLost)
{
    auto* application = static_cast<TMiboApplication*>(QApplication::instance());
    program.failCleaning = true;
    ScriptedBoxes boxes({IDYES});
    TfrmMainMibo* shown = window.get();
    bool carriedOn = false;
    size_t boxesMeanwhile = 0;
    QTimer::singleShot(0, shown, [&] {
        NewCondominium("Aurora");
        {
            // Qt's own frames are built without exceptions: the unwinding skips their
            // destructors, and the few bytes they held stay allocated.
#if defined(__SANITIZE_ADDRESS__)
            const __lsan::ScopedDisabler qtFramesLeak;
#endif
            user->ClickButton("ricalcola");
        }
        // The next turn of the loop, if the failure left the program running.
        QTimer::singleShot(0, shown, [&] {
            carriedOn = shown->isVisible();
            boxesMeanwhile = boxes.shown.size();
            user->ClickPage("condomini");
            user->ClickEdit("txtCondominiIndirizzo");
            user->Keys("Via Roma 1\t");
            shown->close();
        });
    });
    EXPECT_EQ(RunApplication(*application, [this] { return std::unique_ptr<QWidget>(window.release()); }), 0);
    EXPECT_TRUE(carriedOn);
    EXPECT_EQ(boxesMeanwhile, 2u);
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Ricalcolo i millesimi?");
    EXPECT_EQ(boxes.shown[1].text, "Archivio danneggiato");
    EXPECT_EQ(boxes.shown[1].flags & MB_ICONMASK, MB_ICONERROR);

    Open();
    EXPECT_EQ(Count("select * from Condomini where Nome='Aurora' and Indirizzo='Via Roma 1'"), 1);
}

// What the recalculation writes is shown, not typed: Tab goes past it, and keys typed into it
// after a click change nothing.
TEST_F(DataEntry, ComputedFieldsTakeNoTypingAndTabPassesThem)
{
    NewCondominium("Aurora");
    TypeUnits(*user, *window, {"1"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    user->ClickButton("nuova");
    user->ClickEdit("txtPorzioniNome");
    user->Keys("Sala");
    user->ClickEdit("txtPorzioniSupForm");
    user->Keys("4*5");
    user->Press(Qt::Key_F10);
    // From one formula to the next, past the result between them.
    user->ClickEdit("txtPorzioniSupForm");
    for (const char* next : {"txtPorzioniFinForm", "txtPorzioniRadForm", "txtPorzioniTrmForm", "txtPorzioniAltForm"}) {
        user->Press(Qt::Key_Tab);
        EXPECT_EQ(T(User::Focus()->objectName()), next);
    }

    user->ClickPage("unità");
    user->ClickEdit("txtUnitaInterno");
    for (const char* next : {"txtUnitaPiano", "txtUnitaFoglio", "txtUnitaMappale", "txtUnitaSubalterno",
                             "cboUnitaCategoria", "cboUnitaPersona"}) {
        user->Press(Qt::Key_Tab);
        EXPECT_EQ(T(User::Focus()->objectName()), next);
    }
    user->Press(Qt::Key_Tab);
    const std::string after = T(User::Focus()->objectName());
    for (const char* result :
         {"SupCalc", "VolCalc", "SupRagg", "SupVirt", "VolRagg", "VolVirt", "RadRagg", "RadVirt", "TrmRagg", "TrmVirt"})
        EXPECT_NE(after, std::string("txtUnita") + result);

    for (const char* name : {"txtUnitaSupCalc", "txtUnitaVolCalc", "txtUnitaSupVirt"}) {
        SCOPED_TRACE(name);
        auto* edit = window->findChild<QLineEdit*>(name);
        ASSERT_NE(edit, nullptr);
        const QString shown = edit->text();
        const std::string stored = Query(std::string("select ") + (name + 8) + " from Unita");
        ScriptedBoxes boxes;
        user->ClickEdit(name);
        user->Keys("99,5\t");
        EXPECT_EQ(edit->text(), shown);
        EXPECT_EQ(Query(std::string("select ") + (name + 8) + " from Unita"), stored);
        EXPECT_TRUE(boxes.shown.empty());
    }
}

// A row appended by Down and left with nothing typed is in no saved file, whichever way the user
// leaves it: a click on its master's row, or any of the saves (F10, the toolbar, "Salva
// archivio...", the document window, closing the window, "Apri archivio...", "Nuovo archivio
// vuoto..."). The same row typed into, its text still in the cell's editor, is kept by each.
TEST_F(DataEntry, ABlankAppendedRowIsInNoSavedFileWhicheverWayItIsLeft)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord");
    user->ClickButton("nuova");
    user->ClickEdit("txtCoefficientiNome");
    user->Keys("Luce\t");
    user->ClickPage("doc.");
    user->ClickCell(window->grdDocumenti, 1, 1);
    user->Keys("Lettera\n");
    user->Press(Qt::Key_F10);
    const std::string first = Query("select idCoefficiente from Coefficienti where Nome='Esposizione'");
    ASSERT_EQ(Count("select * from ValoriCoefficienti where idCoefficiente=" + first), 2);

    enum Way { kMaster, kF10, kToolbar, kSaveAs, kDocument, kClose, kOpen, kNew };
    const std::pair<Way, const char*> ways[] = {
        {kMaster, "master"}, {kF10, "F10"},   {kToolbar, "salva"}, {kSaveAs, "salva archivio"},
        {kDocument, "documento"}, {kClose, "chiudi"}, {kOpen, "apri archivio"}, {kNew, "nuovo archivio"},
    };
    int round = 0;
    for (const auto& [way, name] : ways) {
        for (const bool typed : {false, true}) {
            const std::string tag = std::to_string(round++);
            SCOPED_TRACE(std::string(name) + (typed ? " typed" : " blank"));
            if (!window->isVisible()) Open();
            // The offscreen platform leaves a closed dialog active, where a window manager would not.
            window->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
            const std::string file = S(window->archivio->GetArchive());
            const std::string value = "Ovest" + tag;
            user->ClickPage("coeff.");
            user->ClickCell(window->grdCoefficienti, 2, 1);
            user->ClickTab(window->pagDatiCoefficienti, "Valori");
            const int values = Count("select * from ValoriCoefficienti where idCoefficiente=" + first);
            user->ClickCell(window->grdValori, 1, window->grdValori->RowCount() - 1);
            user->Press(Qt::Key_Down);
            ASSERT_EQ(Count("select * from ValoriCoefficienti where idCoefficiente=" + first), values + 1);
            if (typed) user->Keys(value.c_str());

            std::string saved = file;
            switch (way) {
            case kMaster: user->ClickCell(window->grdCoefficienti, 2, 2); break;
            case kF10: user->Press(Qt::Key_F10); break;
            case kToolbar: user->ClickButton("salva"); break;
            case kSaveAs:
                saved = (dir.path / ("copia" + tag + ".dat")).string();
                AnswerFileDialog(saved);
                user->ChooseMenu("File", "Salva archivio...");
                break;
            case kDocument:
                user->ClickPage("doc.");
                user->ClickCell(window->grdDocumenti, 1, 1);
                WhenShown<TfrmDocument>([](TfrmDocument& document) {
                    QTest::keyClicks(document.rve->Editor(), "scritto");
                    QTest::mouseClick(document.tlbPrint->widgetForAction(document.actOk), Qt::LeftButton);
                });
                QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
                break;
            case kClose: window->close(); break;
            case kOpen:
                AnswerFileDialog(file);
                user->ChooseMenu("File", "Apri archivio...");
                break;
            case kNew:
                AnswerFileDialog((dir.path / ("nuovo" + tag + ".dat")).string());
                user->ChooseMenu("File", "Nuovo archivio vuoto...");
                break;
            }
            const std::string blank = "select * from ValoriCoefficienti where Nome=''";
            const std::string kept =
                "select * from ValoriCoefficienti where Nome='" + value + "' and idCoefficiente=" + first;
            if (way == kMaster) {
                // Not even in the open archive, to show up under the first coefficient later.
                EXPECT_EQ(Count(blank), 0);
                EXPECT_EQ(Count(kept), typed ? 1 : 0);
                continue;
            }
            EXPECT_EQ(CountInFile(saved, blank), 0);
            EXPECT_EQ(CountInFile(saved, kept), typed ? 1 : 0);
            if (way == kDocument) {
                EXPECT_EQ(CountInFile(saved, "select * from Documenti where Nome='Lettera'"), 1);
            }
            // The next round goes on with the archive of this one.
            if (way == kNew) {
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::activeWindow() == window.get(); }));
                AnswerFileDialog(file);
                user->ChooseMenu("File", "Apri archivio...");
                ASSERT_EQ(S(window->archivio->GetArchive()), file);
            }
        }
    }
}

// A unit or a room appended and dropped untouched takes the coefficient rows its append made:
// neither is in the saved file. A unit typed into keeps them, and so does a blank unit whose
// coefficient formula the user changed.
TEST_F(DataEntry, ABlankUnitOrRoomGoesWithTheCoefficientRowsItsAppendMade)
{
    NewCondominium("Aurora");
    NewCoefficient("Nord");
    NewUnitCoefficient("Piano");
    TypeUnits(*user, *window, {"1", "2"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    user->ClickCell(window->grdPorzioni, 1, 1);
    user->Keys("Sala\t");
    user->Press(Qt::Key_F10);
    const std::string file = S(window->archivio->GetArchive());
    ASSERT_EQ(Count("select * from Ragguaglio where idUnita<>0"), 2);
    ASSERT_EQ(Count("select * from Ragguaglio where idPorzione<>0"), 1);

    enum What { kUnit, kRoom, kTypedUnit, kChangedCoefficient };
    struct Case {
        What what;
        const char* name;
        int units;        // more in the file than before
        int coefficients; // more in the file than before
    };
    const Case cases[] = {
        {kUnit, "unità", 0, 0},
        {kRoom, "porzione", 0, 0},
        {kTypedUnit, "unità scritta", 1, 1},
        {kChangedCoefficient, "coefficiente cambiato", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool room = c.what == kRoom;
        const std::string table = room ? "Porzioni" : "Unita";
        const int rows = CountInFile(file, "select * from " + table);
        const int coefficients = CountInFile(file, "select * from Ragguaglio");
        if (room) {
            user->ClickPage("porzioni");
            user->ClickCell(window->grdInterniPorzioni, 1, 1);
            user->ClickCell(window->grdPorzioni, 1, 1);
            user->Press(Qt::Key_Down);
            ASSERT_EQ(Count("select * from Ragguaglio"), coefficients + 1);
            // Left through its master: another unit chosen.
            user->ClickCell(window->grdInterniPorzioni, 1, 2);
        } else {
            user->ClickPage("unità");
            user->ClickCell(window->grdUnita, 1, window->grdUnita->RowCount() - 1);
            user->Press(Qt::Key_Down);
            ASSERT_EQ(Count("select * from Ragguaglio"), coefficients + 1);
            if (c.what == kTypedUnit) user->Keys("9");
            if (c.what == kChangedCoefficient) {
                user->ClickTab(window->pagDatiUnita, "Coefficienti");
                ASSERT_EQ(window->grdRagguaglioUnita->RowCount(), 2);
                user->ClickCell(window->grdRagguaglioUnita, 3, 1);
                user->Keys("2\n");
                user->ClickTab(window->pagDatiUnita, "Unità immobiliare");
            }
        }
        user->Press(Qt::Key_F10);
        EXPECT_EQ(CountInFile(file, "select * from " + table), rows + c.units);
        EXPECT_EQ(CountInFile(file, "select * from Ragguaglio"), coefficients + c.coefficients);
    }
}

namespace {

// The tables a main window's grids store their rows in.
const char* const kTables[] = {"Condomini", "Parametri", "Coefficienti", "ValoriCoefficienti", "Persone",
                               "Unita", "ParametriUnita", "Ragguaglio", "Porzioni", "Gruppi",
                               "UnitaGruppo", "Tabelle", "Millesimi", "Documenti"};

// A grid of the main window, a plain cell of it and two rows' values a paste gives it.
struct GridWays {
    const char* page;
    const char* tabs; // the object name of the tab widget, or null
    const char* tab;
    TOrtanisGrid* TfrmMainMibo::*grid;
    const char* table;
    int col;
    const char* pasted; // two lines, a blank one between them
    std::vector<WayIn> ways;
};

} // namespace

// Every grid and every way in it offers: a row appended and left with nothing the user gave is in
// no saved file and leaves no row under it (Down, "nuova"); a paste adds no row for a blank line
// and says what it wrote; a file with none of the page's columns is refused with one box naming
// them, and the page's own export comes back with no new row.
TEST_F(DataEntry, EveryWayInStoresNoRowThatHoldsNothing)
{
    // A box the test does not wait for is answered, and named at the end.
    ScriptedBoxes unexpected;
    NewCondominiumWithParameter("KW\t5\n");
    NewCoefficient("Nord");
    NewUnitCoefficient("Piano");
    TypeUnits(*user, *window, {"U1", "U2"});
    user->ClickPage("porzioni");
    user->ClickCell(window->grdInterniPorzioni, 1, 1);
    user->ClickCell(window->grdPorzioni, 1, 1);
    user->Keys("Sala\t");
    NewGroup("Tutti");
    user->ClickPage("tabelle");
    user->ClickCell(window->grdTabelle, 2, 1);
    user->Keys("Generale\t");
    user->Press(Qt::Key_F10);
    const std::string file = S(window->archivio->GetArchive());

    using enum WayIn;
    const std::vector<WayIn> masters = {Down, Nuova, Paste, Import};
    const std::vector<WayIn> details = {Down, Paste};
    const GridWays cases[] = {
        {"condomini", nullptr, nullptr, &TfrmMainMibo::grdCondomini2, "Condomini", 2, "Borea\r\n\r\nZefiro", masters},
        {"condomini", "pagDatiCondomini", "Parametri", &TfrmMainMibo::grdParametri, "Parametri", 2, "P1\t1\r\n\r\nP2\t2",
         details},
        {"coeff.", nullptr, nullptr, &TfrmMainMibo::grdCoefficienti, "Coefficienti", 2, "\tLuce\r\n\r\n\tVista", masters},
        {"coeff.", "pagDatiCoefficienti", "Valori", &TfrmMainMibo::grdValori, "ValoriCoefficienti", 2,
         "Est\t1\r\n\r\nOvest\t0.9", details},
        {"persone", nullptr, nullptr, &TfrmMainMibo::grdPersone2, "Persone", 2, "Zeta\tVia A\r\n\r\nYork\tVia B", masters},
        {"unità", nullptr, nullptr, &TfrmMainMibo::grdUnita, "Unita", 2, "U3\r\n\r\nU4", masters},
        {"unità", "pagDatiUnita", "Parametri", &TfrmMainMibo::grdParametriUnita, "ParametriUnita", 2,
         "KW\t3\r\n\r\nKW\t4", details},
        {"unità", "pagDatiUnita", "Coefficienti", &TfrmMainMibo::grdRagguaglioUnita, "Ragguaglio", 3,
         "Piano\t\t2\r\n\r\nPiano\t\t3", details},
        {"porzioni", nullptr, nullptr, &TfrmMainMibo::grdPorzioni, "Porzioni", 1, "Bagno\r\n\r\nCucina", masters},
        {"porzioni", "pagDatiPorzioni", "Coefficienti", &TfrmMainMibo::grdRagguaglioPorz, "Ragguaglio", 3,
         "Esposizione\t\t2\r\n\r\nEsposizione\t\t3", details},
        {"gruppi", nullptr, nullptr, &TfrmMainMibo::grdUnitaGruppo, "UnitaGruppo", 1, "U1\r\n\r\nU2", {Paste}},
        {"tabelle", nullptr, nullptr, &TfrmMainMibo::grdTabelle, "Tabelle", 2, "\tScale\r\n\r\n\tAscensore", masters},
        {"tabelle", "pagDatiTabelle", "Millesimi", &TfrmMainMibo::grdMillesimi, "Millesimi", 3, "U1\t10\r\n\r\nU2\t20",
         details},
        {"doc.", nullptr, nullptr, &TfrmMainMibo::grdDocumenti, "Documenti", 2, "Lettera\r\n\r\nAvviso", masters},
    };
    int round = 0;
    for (const GridWays& c : cases) {
        for (const WayIn way : c.ways) {
            const std::string tag = std::to_string(round++);
            SCOPED_TRACE(std::string(c.table) + " in " + c.page + (c.tab ? std::string("/") + c.tab : "") + ", " +
                         Name(way));
            std::map<std::string, int> expected;
            for (const char* table : kTables) expected[table] = CountInFile(file, std::string("select * from ") + table);
            user->ClickPage(c.page);
            if (c.tabs) user->ClickTab(window->findChild<QTabWidget*>(c.tabs), c.tab);
            TOrtanisGrid* grid = (*window).*c.grid;
            ScriptedBoxes boxes;
            switch (way) {
            case Down:
                user->ClickCell(grid, c.col, grid->RowCount() - 1);
                user->Press(Qt::Key_Down);
                break;
            case Nuova:
                user->ClickCell(grid, c.col, 1);
                user->ClickButton("nuova");
                break;
            case Paste:
                QGuiApplication::clipboard()->setText(QString::fromUtf8(c.pasted));
                user->ClickCell(grid, c.col, 1);
                if (QWidget* list = QApplication::activePopupWidget()) QTest::keyClick(list, Qt::Key_Escape);
                user->ChooseMenu("Modifica", "Incolla dati");
                ASSERT_EQ(boxes.shown.size(), 1u);
                EXPECT_EQ(boxes.shown[0].text, "Importate 2 righe.");
                expected[c.table] += 2;
                // A unit or a room pasted gets the coefficient rows the program makes for it.
                if (c.table == std::string("Unita") || c.table == std::string("Porzioni")) expected.erase("Ragguaglio");
                break;
            case Import: {
                // Another program's file, with none of the page's columns; then the page's own export.
                const std::string other = (dir.path / ("altro" + tag + ".txt")).string();
                std::ofstream(other, std::ios::binary) << "Interno;Note\r\nA1;x\r\nA2;y\r\n";
                user->ClickCell(grid, c.col, 1);
                AnswerFileDialog(other);
                user->ChooseMenu("Modifica", "Importa da file...");
                ASSERT_EQ(boxes.shown.size(), 1u);
                EXPECT_TRUE(boxes.shown[0].text.starts_with("Il file non ha nessuna delle colonne")) << boxes.shown[0].text;
                const std::string own = (dir.path / ("export" + tag + ".txt")).string();
                AnswerFileDialog(own);
                user->ChooseMenu("Modifica", "Esporta su file...");
                AnswerFileDialog(own);
                user->ChooseMenu("Modifica", "Importa da file...");
                ASSERT_EQ(boxes.shown.size(), 2u);
                EXPECT_TRUE(boxes.shown[1].text.starts_with("Importat")) << boxes.shown[1].text;
                // The offscreen platform leaves the closed dialog active, where a window manager would not.
                window->activateWindow();
                ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
                user->ClickCell(grid, c.col, 1);
                break;
            }
            default: break;
            }
            user->Press(Qt::Key_Escape);
            user->Press(Qt::Key_F10);
            for (const auto& [table, rows] : expected)
                EXPECT_EQ(CountInFile(file, "select * from " + table), rows) << table;
        }
    }
    for (const ShownBox& box : unexpected.shown) ADD_FAILURE() << box.text;
}

// A code typed into a lookup cell is a choice from its list, on an empty grid's first row as on
// any other; a text that names no row is refused with its name and the cell keeps its value. A
// master appended by Down is saved with the rows typed under it; the arrow's row, a new group and
// a duplicated unit survive a save; a paste into a group's units adds only units the condominium has.
TEST_F(DataEntry, ALookupTakesACodeAndAMasterKeepsTheRowsTypedUnderIt)
{
    // A box the test does not wait for is answered, and named at the end.
    ScriptedBoxes unexpected;
    NewCondominiumWithParameter("KW\t5\n");
    TypeUnits(*user, *window, {"U1"});
    user->ClickPage("tabelle");
    user->ClickCell(window->grdTabelle, 2, 1);
    user->Keys("Generale\t");
    user->Press(Qt::Key_F10);
    const std::string file = S(window->archivio->GetArchive());
    const std::string kw = Query("select idParametro from Parametri where Codice='KW'");
    const std::string u1 = Query("select idUnita from Unita where Interno='U1'");
    const auto typeInto = [&](TOrtanisGrid* grid, int col, int row, const char* keys) {
        user->ClickCell(grid, col, row);
        if (QWidget* list = QApplication::activePopupWidget()) QTest::keyClick(list, Qt::Key_Escape);
        user->Keys(keys);
    };

    struct Case {
        const char* page;
        const char* masterGrid;
        const char* tab;
        TOrtanisGrid* TfrmMainMibo::*master;
        int masterCol;
        TOrtanisGrid* TfrmMainMibo::*grid;
        const char* masterTable;
        const char* table;
        const char* linkField;
        const char* code;
        std::string key;
        const char* value;
    };
    const Case cases[] = {
        {"unità", "pagDatiUnita", "Parametri", &TfrmMainMibo::grdUnita, 1, &TfrmMainMibo::grdParametriUnita, "Unita",
         "ParametriUnita", "idParametro", "KW", kw, "\t3\n"},
        {"tabelle", "pagDatiTabelle", "Millesimi", &TfrmMainMibo::grdTabelle, 2, &TfrmMainMibo::grdMillesimi, "Tabelle",
         "Millesimi", "idUnita", "U1", u1, "\t10\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        auto* tabs = window->findChild<QTabWidget*>(c.masterGrid);
        TOrtanisGrid* master = (*window).*c.master;
        TOrtanisGrid* grid = (*window).*c.grid;
        const std::string rows = std::string("select * from ") + c.table;
        const std::string chosen = rows + " where " + c.linkField + "=" + c.key;

        // The first row of the empty grid: a text that names nothing, then the code.
        user->ClickPage(c.page);
        user->ClickCell(master, c.masterCol, 1);
        user->ClickTab(tabs, c.tab);
        {
            ScriptedBoxes boxes;
            typeInto(grid, 1, 1, "ZZ\n");
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find("\"ZZ\""), std::string::npos) << boxes.shown[0].text;
            user->Press(Qt::Key_Escape);
        }
        typeInto(grid, 1, 1, (std::string(c.code) + c.value).c_str());
        user->Press(Qt::Key_Escape);
        user->Press(Qt::Key_F10);
        EXPECT_EQ(CountInFile(file, chosen), 1);
        EXPECT_EQ(CountInFile(file, rows), 1);

        // A master appended by Down, and a row typed under it.
        const int masters = CountInFile(file, std::string("select * from ") + c.masterTable);
        user->ClickCell(master, c.masterCol, master->RowCount() - 1);
        user->Press(Qt::Key_Down);
        user->Press(Qt::Key_Escape);
        user->ClickTab(tabs, c.tab);
        typeInto(grid, 1, 1, (std::string(c.code) + c.value).c_str());
        user->Press(Qt::Key_Escape);
        user->Press(Qt::Key_F10);
        EXPECT_EQ(CountInFile(file, std::string("select * from ") + c.masterTable), masters + 1);
        EXPECT_EQ(CountInFile(file, chosen), 2);
        const std::string newest = Query(std::string("select ") + (c.masterTable == std::string("Unita") ? "idUnita" : "idTabella") +
                                         " from " + c.masterTable + " order by " +
                                         (c.masterTable == std::string("Unita") ? "idUnita" : "idTabella") + " desc");
        EXPECT_EQ(CountInFile(file, chosen + " and " + (c.masterTable == std::string("Unita") ? "idUnita" : "idTabella") +
                                        "=" + newest),
                  1);
    }

    // What the program writes on the user's command stays: the arrow's row, a new group, a duplica.
    NewGroup("Tutti");
    user->ClickCell(window->grdUnitaPerGruppi, 1, 1);
    QTest::mouseClick(window->findChild<QToolButton*>("cmdAggiungiAlGruppo"), Qt::LeftButton);
    user->ClickPage("unità");
    user->ClickCell(window->grdUnita, 1, 1);
    const int units = CountInFile(file, "select * from Unita");
    {
        ScriptedBoxes boxes({IDYES});
        user->ClickButton("duplica");
    }
    user->Press(Qt::Key_F10);
    EXPECT_EQ(CountInFile(file, "select * from Gruppi where Nome='Tutti'"), 1);
    EXPECT_EQ(CountInFile(file, "select * from UnitaGruppo"), 1);
    EXPECT_EQ(CountInFile(file, "select * from Unita"), units + 1);

    // A paste into the group's units: a unit the condominium has not and a blank line add nothing.
    user->ClickPage("gruppi");
    user->ClickCell(window->grdUnitaGruppo, 1, 1);
    QGuiApplication::clipboard()->setText(QStringLiteral("99\r\n\r\n"));
    {
        ScriptedBoxes boxes;
        user->ChooseMenu("Modifica", "Incolla dati");
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_TRUE(boxes.shown[0].text.starts_with("Nessuna riga importata.")) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find("\"99\""), std::string::npos) << boxes.shown[0].text;
    }
    user->Press(Qt::Key_F10);
    EXPECT_EQ(CountInFile(file, "select * from UnitaGruppo"), 1);
    EXPECT_EQ(CountInFile(file, "select * from UnitaGruppo where idUnita=0"), 0);
    for (const ShownBox& box : unexpected.shown) ADD_FAILURE() << box.text;
}

// A row appended and dropped with nothing else done is no change: the archive counts its changes
// as before the append. A row typed into and emptied again still goes, but the typing counts.
TEST_F(DataEntry, AnAppendDroppedUntouchedLeavesTheArchiveUnchanged)
{
    NewCondominium("Aurora");
    NewUnitCoefficient("Piano");
    TypeUnits(*user, *window, {"1"});
    user->Press(Qt::Key_F10);
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed and emptied" : "untouched");
        const TOrtanisChangeState before = window->archivio->GetChangeState();
        user->ClickPage("unità");
        user->ClickCell(window->grdUnita, 1, 1);
        user->Press(Qt::Key_Down);
        ASSERT_EQ(Count("select * from Unita"), 2);
        ASSERT_EQ(Count("select * from Ragguaglio"), 2);
        if (typed) {
            user->Keys("9\t\b");
            user->Press(Qt::Key_Backspace);
            user->Press(Qt::Key_Tab);
        }
        user->ClickCell(window->grdUnita, 1, 1);
        QCoreApplication::processEvents();
        ASSERT_EQ(Count("select * from Unita"), 1);
        ASSERT_EQ(Count("select * from Ragguaglio"), 1);
        const TOrtanisChangeState after = window->archivio->GetChangeState();
        EXPECT_EQ(after.changes == before.changes, !typed) << before.changes << " " << after.changes;
        EXPECT_EQ(after.modified, before.modified);
    }
}

// A pick from the list of a linked cell in an empty grid, as a user makes it with keys and mouse:
// the list holds the condominium's entries and the one picked is stored; a list opened and left
// stores nothing.
TEST_F(DataEntry, TheListOfALinkedCellInAnEmptyGridOffersItsEntries)
{
    ScriptedBoxes unexpected;
    NewCondominiumWithParameter("KW\t5\n");
    TypeUnits(*user, *window, {"U1"});
    user->Press(Qt::Key_F10);
    const std::string file = S(window->archivio->GetArchive());
    const std::string kw = Query("select idParametro from Parametri where Codice='KW'");
    // A click on the current cell opens its list; on another cell, Alt+Down does.
    const auto openList = [&] {
        user->ClickCell(window->grdParametriUnita, 1, 1);
        const auto shown = [&] {
            auto* list = qobject_cast<QComboBox*>(window->grdParametriUnita->InplaceEditor());
            return list && list->view()->isVisible() ? list : nullptr;
        };
        if (!shown()) user->Press(Qt::Key_Down, Qt::AltModifier);
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() != nullptr; }));
        return shown();
    };
    user->ClickPage("unità");
    user->ClickCell(window->grdUnita, 1, 1);
    user->ClickTab(window->findChild<QTabWidget*>("pagDatiUnita"), "Parametri");

    QComboBox* list = openList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->findText(QStringLiteral("KW")), 0);
    QTest::keyClick(list->view(), Qt::Key_Escape);
    user->Press(Qt::Key_Escape);
    user->Press(Qt::Key_F10);
    EXPECT_EQ(CountInFile(file, "select * from ParametriUnita"), 0);

    list = openList();
    ASSERT_NE(list, nullptr);
    const int kwAt = list->findText(QStringLiteral("KW"));
    ASSERT_GE(kwAt, 0);
    QAbstractItemView* view = list->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(view->model()->index(kwAt, 0)).center());
    user->Keys("\t3\n");
    user->Press(Qt::Key_F10);
    EXPECT_EQ(CountInFile(file, "select * from ParametriUnita where idParametro=" + kw + " and Valore=3"), 1);
    EXPECT_EQ(CountInFile(file, "select * from ParametriUnita"), 1);
    EXPECT_TRUE(unexpected.shown.empty());
}
