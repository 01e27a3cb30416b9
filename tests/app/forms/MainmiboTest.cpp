// The main window driven as a user drives it: its caption, the binding of its pages and
// datasets, the details following the condominium, a condominium entered through its controls
// and found again after reopening, the stored settings, the progress bar and the splash.
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisGrid.h"
#include "Patience.h"
#include "ScopedEnv.h"
#include "Splash.h"
#include "TfrmAsk.h"
#include "Quillabel.h"
#include "ScriptedDialogs.h"
#include "Utilitiescomuni.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
#include "clsWindowDialogs.h"

#include <QAction>
#include <QClipboard>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QSplitter>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QRadioButton>
#include <QRegularExpression>
#include <QCheckBox>
#include <QComboBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace apptest;

namespace {

// Gives Qt text as UTF-8 bytes, so it can be compared with the plain literals of this source and
// printed when an expectation fails. Text read straight from the archive is single-byte instead:
// the import tests below expect \xE0 where a string from here would have \xC3\xA0, so the two
// kinds match directly on ASCII alone.
std::string T(const QString& text) { return text.toStdString(); }

// Remembers the requests for the product page instead of opening a browser.
class Program : public clsMibo {
public:
    // GoogleTest builds a new fixture for every test, so the count starts at 0 each time and a
    // test can compare it with a plain number: one click on the credit line and one on the logo
    // give 2.
    int productPages = 0;
    void OpenProductPage() override { ++productPages; }
};

// Holds the program and the calculation that each window is built on. Because they belong to the
// fixture and not to the window, a test can close one window and open another on the same program,
// which is how a restart is played out here.
class MainWindow : public ScratchHome {
protected:
    // A shown window on the last or the default archive, without the splash's pause.
    std::unique_ptr<TfrmMainMibo> Open()
    {
        // The window receives references to the fixture's objects, so it must be destroyed before
        // them. A local unique_ptr in the test body sees to that, and so does a member of a
        // derived fixture.
        auto window = std::make_unique<TfrmMainMibo>(program, calc);
        // Has to be set before show(): with the pause left as it is, show() itself returns after a
        // second or more, as the splash test measures.
        window->SplashPause = 0;
        window->show();
        // EXPECT and not ASSERT, because ASSERT returns without a value and would not compile in a
        // function that returns the window. A test goes on with the window even when it was not
        // exposed in time.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Walks the window's components and stops at the first with this name. The answer is null both
    // when no component has the name and when the one found is not a dataset, so callers assert on
    // it before use.
    static TOrtanisDataSet* DataSet(TfrmMainMibo& window, const std::string& name)
    {
        for (int i = 0; i < window.ComponentCount(); ++i)
            if (T(window.Components(i)->Name()) == name) return dynamic_cast<TOrtanisDataSet*>(window.Components(i));
        return nullptr;
    }

    // Takes grid coordinates, column first. Row 0 is the heading and data columns start at 1, so
    // the first unit's "Interno" is Cell(grid, 1, 1) and two units make a RowCount of 3.
    static std::string Cell(TOrtanisGrid* grid, int col, int row) { return T(grid->GetEditText(col, row)); }

    // The caption's fixed beginning. The caption test adds " - condominium - file" to it while an
    // archive is connected and expects it alone otherwise.
    static std::string Version() { return "Mibo " + S(ProgramVersion(true)); }

    Program program;
    clsFunzioni calc;
};

TEST_F(MainWindow, CaptionNamesVersionCondominiumAndFile)
{
    // A window that is built but not shown has opened no archive, so its caption is the version
    // alone. Its constructor has already handed its archive component to the calculation, which
    // the next lines check before a second window takes that place.
    TfrmMainMibo closed(program, calc);
    EXPECT_EQ(T(closed.windowTitle()), Version());
    EXPECT_EQ(calc.Archive, closed.archivio);

    auto window = Open();
    const std::string file = S(program.DefaultArchivePath());
    ASSERT_TRUE(window->archivio->GetConnected());
    // The new archive has no condominium, so the name between the two separators is empty and the
    // caption shows " -  - " with two spaces in the middle.
    EXPECT_EQ(T(window->windowTitle()), Version() + " -  - " + file);

    // The row goes straight into the archive, where neither the dataset nor the caption hears of
    // it. Hence the three steps: reload the dataset, put its cursor on the row, then ask for the
    // caption again.
    AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    window->tblCondomini->Reload(true);
    window->tblCondomini->SetCurrentRow(0);
    window->UpdateCaption();
    EXPECT_EQ(T(window->windowTitle()), Version() + " - Aurora - " + file);

    window->archivio->SetConnected(false);
    window->UpdateCaption();
    EXPECT_EQ(T(window->windowTitle()), Version());
}

// Compares each dataset's query, master and master fields with a table of literals, then the eight
// pages with theirs. A change to a binding in the window must be made in the tables here too, or
// this test fails by the dataset's name.
TEST_F(MainWindow, PagesAndDataSetsAreBoundAsDesigned)
{
    auto window = Open();
    // An empty master stands for a dataset that follows no other one. Master fields are compared
    // as plain text, so their order counts: tblPorzioni lists "idCondominio;idUnita" while the
    // other details of a unit list "idUnita;idCondominio".
    struct Binding {
        const char* dataSet;
        const char* sql;
        const char* master;
        const char* masterFields;
    };
    const Binding bindings[] = {
        {"tblCondomini", "select * from Condomini order by Ordine,Nome", "", ""},
        {"tblParametri", "select * from Parametri order by Ordine,Codice", "tblCondomini", "idCondominio"},
        {"tblCoefficienti", "select * from Coefficienti order by Ordine,Nome", "tblCondomini", "idCondominio"},
        {"tblValori", "select * from ValoriCoefficienti order by Ordine,Nome", "tblCoefficienti", "idCoefficiente"},
        {"tblPersone", "select * from Persone order by Ordine,Nominativo", "tblCondomini", "idCondominio"},
        {"tblPersoneView", "select * from Persone", "tblCondomini", "idCondominio"},
        {"tblUnita", "select * from Unita order by Ordine,idUnita", "tblCondomini", "idCondominio"},
        {"tblParametriUnita", "select * from ParametriUnita order by Ordine,idParametroUnita", "tblUnita",
         "idUnita;idCondominio"},
        {"tblCategorieView", "select * from Categorie", "", ""},
        {"tblRagguaglioUnita", "select * from Ragguaglio order by Ordine,idRagguaglio", "tblUnita",
         "idUnita;idCondominio"},
        {"tblPorzioni", "select * from Porzioni order by Ordine", "tblUnita", "idCondominio;idUnita"},
        {"tblRagguaglioPorz", "select * from Ragguaglio order by Ordine,idRagguaglio", "tblPorzioni",
         "idPorzione;idCondominio"},
        {"tblGruppi", "select * from Gruppi order by Ordine,Nome", "tblCondomini", "idCondominio"},
        {"tblUnitaGruppo", "select * from UnitaGruppo order by idGruppo,Ordine,idUnitaGruppo", "tblGruppi",
         "idGruppo;idCondominio"},
        {"tblTabelle", "select * from Tabelle order by Ordine,Nome", "tblCondomini", "idCondominio"},
        {"tblMillesimi", "select * from Millesimi order by Ordine,idMillesimo", "tblTabelle",
         "idTabella;idCondominio"},
        {"tblGruppiView", "select * from Gruppi order by Ordine,Nome", "tblCondomini", "idCondominio"},
        {"tblDocumenti", "select * from Documenti order by Ordine,Nome", "tblCondomini", "idCondominio"},
    };
    for (const Binding& b : bindings) {
        TOrtanisDataSet* dataSet = DataSet(*window, b.dataSet);
        ASSERT_NE(dataSet, nullptr) << b.dataSet;
        EXPECT_EQ(dataSet->GetOrtanisArchive(), window->archivio) << b.dataSet;
        EXPECT_EQ(S(dataSet->GetSql()), b.sql) << b.dataSet;
        const TOrtanisDataSet* master = dataSet->GetMasterSource();
        EXPECT_EQ(master ? T(master->Name()) : "", b.master) << b.dataSet;
        EXPECT_EQ(S(dataSet->GetMasterFields()), b.masterFields) << b.dataSet;
        EXPECT_TRUE(dataSet->GetConnected()) << b.dataSet;
    }
    // Both datasets read the Ragguaglio table and differ in the coefficients they offer: ambits 1,
    // 3 and 5 for a unit, 0, 2 and 4 for a portion. Ambits 6 and 7 are in neither list, which is
    // why a later test has to write those rows itself.
    EXPECT_EQ(S(DataSet(*window, "tblRagguaglioUnita")->GetLinkedFieldsExtra()),
              "idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio# and Ambito=1;3;5:Nome");
    EXPECT_EQ(S(DataSet(*window, "tblRagguaglioPorz")->GetLinkedFieldsExtra()),
              "idCoefficiente=Coefficienti.idCoefficiente?idCondominio=#idCondominio# and Ambito=0;2;4:Nome");

    struct Page {
        const char* caption;
        const char* dataSet;
    };
    // Kept in tab order, since the loop below uses one index for this array, the tab's caption and
    // the page widget.
    const Page pages[] = {
        {"condomini", "tblCondomini"}, {"coeff.", "tblCoefficienti"}, {"persone", "tblPersone"},
        {"unità", "tblUnita"},         {"porzioni", "tblPorzioni"},   {"gruppi", "tblGruppi"},
        {"tabelle", "tblTabelle"},     {"doc.", "tblDocumenti"},
    };
    // Asserted before the loop, which indexes both the tabs and the eight entries above from 7
    // down to 0.
    ASSERT_EQ(window->pag->count(), 8);
    QTabBar* tabs = window->pag->tabBar();
    // Every page in turn by a click on its tab, then back to the first from code.
    for (int i = 7; i >= 0; --i) {
        EXPECT_EQ(T(window->pag->tabText(i)), pages[i].caption);
        QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(i).center());
        ASSERT_EQ(window->pag->currentIndex(), i);
        ASSERT_NE(window->CurrentDataSet, nullptr);
        EXPECT_EQ(T(window->CurrentDataSet->Name()), pages[i].dataSet);
        // PageDataSet is static and finds the dataset from the page widget alone. It must agree
        // with CurrentDataSet, which the window updates when the page changes.
        EXPECT_EQ(TfrmMainMibo::PageDataSet(window->pag->widget(i)), window->CurrentDataSet);
    }
    window->SelectPage(window->tbsTabelle);
    EXPECT_EQ(window->CurrentDataSet, window->tblTabelle);
    EXPECT_EQ(window->pag->currentWidget(), window->tbsTabelle);

    // A write the controls were not told of shows once the page is entered again.
    AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
    window->tblCondomini->Reload(true);
    window->tblCondomini->SetCurrentRow(0);
    auto* name = window->findChild<QLineEdit*>("txtCondominiNome");
    ASSERT_EQ(T(name->text()), "Aurora");
    // Changes the field without telling the controls, so the edit keeps showing "Aurora" although
    // the row already says "Borea". The next expectation pins that down, as otherwise the refresh
    // on entering the page would prove nothing.
    window->tblCondomini->SetTextFieldByName("Nome", "Borea", -3, -1);
    EXPECT_EQ(T(name->text()), "Aurora");
    // The window stands on the tables page at this point, so this is a real change of page and not
    // a selection of the page already shown.
    window->SelectPage(window->tbsCondomini);
    EXPECT_EQ(T(name->text()), "Borea");
}

TEST_F(MainWindow, MovingTheCondominiumReloadsEveryDetail)
{
    auto window = Open();
    TOrtanisArchive& archive = *window->archivio;
    // Two condominiums with one row of every detail each.
    int ids[2] = {};
    for (int c = 0; c < 2; ++c) {
        // Ordine is 0 for "A" and 1 for "B", and the condominiums are sorted by Ordine first. Row
        // c of the dataset is therefore the condominium whose key is in ids[c], which the loop
        // over the cursor depends on.
        const int cond = ids[c] = AddRow(archive, "Condomini", "idCondominio", {{"Nome", c ? "B" : "A"}, {"Ordine", c}});
        const int coefficient = AddRow(archive, "Coefficienti", "idCoefficiente", {{"idCondominio", cond}});
        AddRow(archive, "ValoriCoefficienti", "idValoreCoefficiente", {{"idCoefficiente", coefficient}});
        AddRow(archive, "Parametri", "idParametro", {{"idCondominio", cond}});
        AddRow(archive, "Persone", "idPersona", {{"idCondominio", cond}});
        const int unit = AddRow(archive, "Unita", "idUnita", {{"idCondominio", cond}});
        AddRow(archive, "ParametriUnita", "idParametroUnita", {{"idCondominio", cond}, {"idUnita", unit}});
        // This row names a unit and the second Ragguaglio row, below, names a portion. Each of the
        // two datasets on that table must show one row, so a detail that ignored its master's key
        // would be caught by its row count.
        AddRow(archive, "Ragguaglio", "idRagguaglio", {{"idCondominio", cond}, {"idUnita", unit}});
        const int portion = AddRow(archive, "Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", unit}});
        AddRow(archive, "Ragguaglio", "idRagguaglio", {{"idCondominio", cond}, {"idPorzione", portion}});
        const int group = AddRow(archive, "Gruppi", "idGruppo", {{"idCondominio", cond}});
        AddRow(archive, "UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", unit}});
        const int table = AddRow(archive, "Tabelle", "idTabella", {{"idCondominio", cond}});
        AddRow(archive, "Millesimi", "idMillesimo", {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}});
        AddRow(archive, "Documenti", "idDocumento", {{"idCondominio", cond}});
    }
    // The rows above were written past the datasets. Reloading the master is enough: the details
    // are expected to follow when its cursor moves.
    window->tblCondomini->Reload(true);
    const std::vector<TOrtanisDataSet*> details{
        window->tblParametri,   window->tblCoefficienti, window->tblValori,         window->tblPersone,
        window->tblPersoneView, window->tblUnita,        window->tblParametriUnita, window->tblRagguaglioUnita,
        window->tblPorzioni,    window->tblRagguaglioPorz, window->tblGruppi,       window->tblUnitaGruppo,
        window->tblTabelle,     window->tblMillesimi,    window->tblGruppiView,     window->tblDocumenti,
    };
    // Goes to the second condominium, back to the first and to the second again, so that details
    // are seen to change in both directions and the test ends on ids[1], which the part after the
    // loop relies on.
    for (int c : {1, 0, 1}) {
        window->tblCondomini->SetCurrentRow(c);
        ASSERT_EQ(window->tblCondomini->GetIntFieldByName("idCondominio", -3, -1), ids[c]);
        for (TOrtanisDataSet* detail : details) {
            // Asserted before a field is read, because the next statement reads row 0, which an
            // empty detail does not have.
            ASSERT_EQ(detail->GetRowCount(), 1) << T(detail->Name()) << " for condominium " << c;
            // Values hang on their coefficient: the one of this condominium.
            const int id = detail == window->tblValori
                               ? window->tblCoefficienti->GetIntFieldByName("idCondominio", -3, -1)
                               : detail->GetIntFieldByName("idCondominio", 0, -1);
            EXPECT_EQ(id, ids[c]) << T(detail->Name()) << " for condominium " << c;
        }
    }

    // A portion the dataset has not seen shows on entering the page.
    const int unit = window->tblUnita->GetIntFieldByName("idUnita", -3, -1);
    // The loop ended on the second condominium, so its unit is current and the portion is added to
    // the unit the dataset is showing. The count stays 1 until the page is entered, and then
    // becomes 2.
    AddRow(archive, "Porzioni", "idPorzione", {{"idCondominio", ids[1]}, {"idUnita", unit}, {"Nome", "nuova"}});
    EXPECT_EQ(window->tblPorzioni->GetRowCount(), 1);
    window->SelectPage(window->tbsPorzioni);
    EXPECT_EQ(window->tblPorzioni->GetRowCount(), 2);
    EXPECT_EQ(window->CurrentDataSet, window->tblPorzioni);
}

// Types into a grid's cell through its in-place editor and confirms with Enter.
void TypeIntoCell(TOrtanisGrid* grid, int col, int row, const char* text)
{
    // An ASSERT that fails in this helper ends the helper and not the calling test, which goes on
    // with its next line. Later failures in the same test may therefore come from a cell that was
    // never typed into.
    ASSERT_TRUE(grid->FocusCell(col, row));
    grid->SetEditorMode(true);
    // The editor is asked for after edit mode is switched on, and the cast expects the line edit
    // that text columns use. A column with another kind of editor ends here with a null pointer.
    auto* editor = qobject_cast<QLineEdit*>(grid->InplaceEditor());
    ASSERT_NE(editor, nullptr);
    // Selects what the cell held, so the typed text replaces it and is not added to it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
}

// Types into a bound edit found by name and leaves it, as a user tabbing on does.
void TypeIntoEdit(QWidget& window, const char* name, const char* text)
{
    // Looks for the edit by object name among all the window's descendants, on any page. Finding
    // it does not mean that it can be typed into: its page has to be the current one, or the focus
    // will not go there.
    auto* edit = window.findChild<QLineEdit*>(name);
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    // Tab takes the focus away, and leaving the control is what hands its text to the dataset.
    // Without it the value would stay in the edit alone.
    QTest::keyClick(edit, Qt::Key_Tab);
}

// Clicks the tab itself where SelectPage would change the page from code, so the change reaches
// the window the way a user's does, with the focus leaving the control being edited.
void ClickTab(TfrmMainMibo& window, QWidget* page)
{
    QTabBar* tabs = window.pag->tabBar();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(window.pag->indexOf(page)).center());
}

TEST_F(MainWindow, ACondominiumEnteredThroughTheWindowIsThereAfterReopening)
{
    {
        auto window = Open();
        // Focus changes are delivered in an active window, and the edits write their text when
        // they lose the focus. Typing before the window is active could leave the row without its
        // values.
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        TypeIntoEdit(*window, "txtCondominiNome", "Aurora");
        // Nothing has added a condominium: the archive was empty, and typing a name into the edit
        // of the empty page is what creates the row.
        ASSERT_EQ(window->tblCondomini->GetRowCount(), 1);

        ClickTab(*window, window->tbsUnita);
        // The first data column is "Interno"; Down on the last row appends the next unit.
        TypeIntoCell(window->grdUnita, 1, 1, "1");
        // Sent to the grid's own widget and not to the cell editor, since it is the grid that
        // moves down and appends. Edit mode is then switched off, so that the next cell opens an
        // editor of its own.
        QTest::keyClick(window->grdUnita->Widget(), Qt::Key_Down);
        window->grdUnita->SetEditorMode(false);
        TypeIntoCell(window->grdUnita, 1, 2, "2");
        ASSERT_EQ(window->tblUnita->GetRowCount(), 2);

        ClickTab(*window, window->tbsPorzioni);
        // This grid lists the units on the portions page, and its current row decides whose
        // portions are shown. Row 1 is unit "1", so "Soggiorno" is added to that unit.
        ASSERT_TRUE(window->grdInterniPorzioni->FocusCell(1, 1));
        TypeIntoCell(window->grdPorzioni, 1, 1, "Soggiorno");
        window->grdPorzioni->SetEditorMode(false);
        // Formulas are kept as typed and not as their result: after reopening, the edit must show
        // "4*5" again and not 20.
        TypeIntoEdit(*window, "txtPorzioniSupForm", "4*5");
        TypeIntoEdit(*window, "txtPorzioniAltForm", "2.7");
        // The last change is still in its control when the window closes.
        auto* light = window->findChild<QLineEdit*>("txtPorzioniFinForm");
        light->setFocus();
        QTest::keyClicks(light, "1.5");
        // Closing has to collect the text still in the focused edit, here "1.5", before it saves.
        // The expectation on txtPorzioniFinForm after reopening is the one that would fail.
        window->close();
    }
    auto window = Open();
    EXPECT_EQ(Cell(window->grdCondomini2, 1, 1), "Aurora");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "Aurora");
    ClickTab(*window, window->tbsUnita);
    ASSERT_EQ(window->grdUnita->RowCount(), 3);
    EXPECT_EQ(Cell(window->grdUnita, 1, 1), "1");
    EXPECT_EQ(Cell(window->grdUnita, 1, 2), "2");
    ClickTab(*window, window->tbsPorzioni);
    ASSERT_TRUE(window->grdInterniPorzioni->FocusCell(1, 1));
    ASSERT_EQ(window->tblPorzioni->GetRowCount(), 1);
    EXPECT_EQ(Cell(window->grdPorzioni, 1, 1), "Soggiorno");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtPorzioniSupForm")->text()), "4*5");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtPorzioniAltForm")->text()), "2.7");
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtPorzioniFinForm")->text()), "1.5");
    // The second unit has no portion.
    ASSERT_TRUE(window->grdInterniPorzioni->FocusCell(1, 2));
    EXPECT_EQ(window->tblPorzioni->GetRowCount(), 0);
}

TEST_F(MainWindow, FirstStartOpensTheDefaultArchiveAndTheSixSettingsRoundTrip)
{
    const std::string file = S(program.DefaultArchivePath());
    {
        auto window = Open();
        // No settings: the names the dialogs were designed with are cleared too.
        for (const TOpenDialog* dialog : std::initializer_list<const TOpenDialog*>{
                 &window->dlgOpen, &window->dlgSave, &window->dlgLoadTxt, &window->dlgSaveTxt, &window->dlgSavePDF})
            EXPECT_TRUE(dialog->FileName.isEmpty());
        EXPECT_EQ(S(window->archivio->GetArchive()), file);
        EXPECT_TRUE(window->archivio->GetConnected());
        EXPECT_EQ(window->archivio->GetUserRelease(), clsMibo::kRelease);
        // Opening the window also registers its archive as the program's, the one that
        // program-level calls such as SaveArchive work on.
        EXPECT_EQ(program.ArchiveComponent(), window->archivio);

        // These files need not exist, as the names travel through the settings as text.
        // "città.pdf" has a letter outside ASCII, to show that it survives being written and read
        // back.
        window->dlgOpen.FileName = QStringLiteral("/dati/aperto.dat");
        window->dlgSave.FileName = QStringLiteral("/dati/salvato.dat");
        window->dlgLoadTxt.FileName = QStringLiteral("/dati/letto.txt");
        window->dlgSaveTxt.FileName = QStringLiteral("/dati/scritto.txt");
        window->dlgSavePDF.FileName = QStringLiteral("/dati/città.pdf");
        window->close();
        EXPECT_FALSE(window->archivio->GetConnected());
    }
    // The five dialog names and the archive's path are the six settings. They are read after
    // close(), which is where the dialogs' names get stored.
    EXPECT_EQ(S(program.ReadSetting("Archive", "")), file);
    EXPECT_EQ(S(program.ReadSetting("dlgSave:FileName", "")), "/dati/salvato.dat");

    // Another archive stored as the last one is opened next time.
    const clsString other = dir.File("altro.dat");
    {
        // Makes a second archive file with a component of its own in the window's place. The
        // program is given a null component again before maker goes out of scope, so it does not
        // keep a pointer to a destroyed object.
        RecordingArchive maker;
        program.SetArchiveComponent(&maker);
        program.NewArchive(other);
        program.SetArchiveComponent(nullptr);
    }
    ASSERT_TRUE(program.WriteSetting("Archive", other));
    {
        auto window = Open();
        EXPECT_EQ(T(window->dlgOpen.FileName), "/dati/aperto.dat");
        EXPECT_EQ(T(window->dlgSave.FileName), "/dati/salvato.dat");
        EXPECT_EQ(T(window->dlgLoadTxt.FileName), "/dati/letto.txt");
        EXPECT_EQ(T(window->dlgSaveTxt.FileName), "/dati/scritto.txt");
        EXPECT_EQ(T(window->dlgSavePDF.FileName), "/dati/città.pdf");
        EXPECT_EQ(S(window->archivio->GetArchive()), S(other));
        EXPECT_TRUE(window->archivio->GetConnected());
        window->close();
    }

    // A stored archive that is gone gives way to the default one.
    ASSERT_EQ(std::remove(other.c_str()), 0);
    auto window = Open();
    EXPECT_EQ(S(window->archivio->GetArchive()), file);
    EXPECT_TRUE(window->archivio->GetConnected());
}

// "SaveBackups" says how many backups the program's saves leave beside the archive: 10 when it
// is missing or no whole number from 0 up, 0 for all. A change counts from the next start.
TEST_F(MainWindow, TheSaveBackupsSettingSetsHowManyBackupsEachSaveLeaves)
{
    const std::filesystem::path folder = std::filesystem::path(S(program.DefaultArchivePath())).parent_path();
    // Counts the files in the archive's folder called "Mibo.~", digits, an underscore and digits.
    // The archive itself and other files beside it do not match and add 0.
    const auto backups = [&folder] {
        static const QRegularExpression name(QStringLiteral("^Mibo\\.~\\d+_\\d+$"));
        int count = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            count += name.match(QString::fromStdString(entry.path().filename().string())).hasMatch();
        return count;
    };
    struct Case {
        const char* setting;
        int kept;
        int saves; // besides the one at the close
    };
    // The cases build on each other in one folder. Worked through: 13 writes keep 10; with "3" one
    // more write trims 10 down to 3; "0" trims nothing, so 3 + 4 + 1 = 8; "tre" falls back to 10,
    // so 8 + 8 + 1 = 17 becomes 10; "-1" also keeps 10. The case without a setting must come
    // first, because a value written by a later case stays in the settings.
    const Case cases[] = {{nullptr, 10, 12}, {"3", 3, 0}, {"0", 0, 4}, {"tre", 10, 8}, {"-1", 10, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setting ? c.setting : "missing");
        if (c.setting) {
            ASSERT_TRUE(program.WriteSetting("SaveBackups", c.setting));
        }
        auto window = Open();
        EXPECT_EQ(window->archivio->GetBackupsKept(), c.kept);
        // The merge component writes archives too and must follow the same setting, or its saves
        // would keep a different number.
        EXPECT_EQ(window->merge->GetBackupsKept(), c.kept);
        // Counted once the window is open, so that anything opening might leave in the folder is
        // not put down to the saves.
        const int before = backups();
        // A change before each save and before the close: an unchanged archive is not written.
        for (int i = 0; i < c.saves; ++i) {
            AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Borea"}});
            program.SaveArchive();
        }
        AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
        window->close();
        // The added 1 is the save at the close. With a limit the result is the smaller of what was
        // written and what may be kept; with 0 the plain sum.
        EXPECT_EQ(backups(), c.kept == 0 ? before + c.saves + 1 : std::min(before + c.saves + 1, c.kept));
    }
}

TEST_F(MainWindow, EveryDeactivationStepsTheProgressBarWrappingAfterTheMaximum)
{
    auto window = Open();
    QWidget other;
    other.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // One round trip: the window becomes active and then loses that to the other window, and each
    // change is waited for. Without the waits the window system could merge the two changes and
    // the bar would miss a step.
    const auto away = [&] {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        other.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    };
    window->barStato->setValue(98);
    away();
    EXPECT_EQ(window->barStato->value(), 99);
    away();
    EXPECT_EQ(window->barStato->value(), 100);
    away();
    // After the maximum of 100 the bar goes to 1 and not to 0, so even right after wrapping it
    // shows some progress.
    EXPECT_EQ(window->barStato->value(), 1);
}

TEST_F(MainWindow, ActionsWithoutTheirWorkAreOfferedDisabledWithTheirKeys)
{
    auto window = Open();
    struct Key {
        QAction* action;
        QKeySequence key;
    };
    const Key keys[] = {
        {window->actOk, QKeySequence(Qt::Key_F10)},
        {window->actFirst, QKeySequence(Qt::CTRL | Qt::Key_F11)},
        {window->actLast, QKeySequence(Qt::CTRL | Qt::Key_F12)},
        {window->actNext, QKeySequence(Qt::Key_F12)},
        {window->actPrevious, QKeySequence(Qt::Key_F11)},
    };
    for (const Key& k : keys) EXPECT_EQ(k.action->shortcut(), k.key) << T(k.action->objectName());
    // Finds the actions by object name, so each action whose name begins with "act" is counted,
    // wherever it hangs below the window. An action added to the window changes the 34 expected
    // next.
    const auto actions = window->findChildren<QAction*>(QRegularExpression("^act"));
    EXPECT_EQ(actions.size(), 34);
    // Names listed here are expected to be disabled. The set is empty, so every one of the actions
    // found must be enabled.
    const std::set<std::string> waiting;
    for (const QAction* action : actions)
        EXPECT_EQ(action->isEnabled(), waiting.count(T(action->objectName())) == 0) << T(action->objectName());
    // Enabling an action leaves its toolbar button its picture.
    for (const QToolButton* tool : window->tlb->findChildren<QToolButton*>()) {
        // Buttons without an action of their own, such as the arrow Qt adds to a tool bar for
        // buttons that do not fit, carry no picture of an action and are left out.
        if (!tool->defaultAction()) continue;
        EXPECT_FALSE(tool->icon().isNull()) << T(tool->defaultAction()->objectName());
    }
    EXPECT_EQ(T(window->actRicalcola->text()), "Calcolo completo del riparto");
}

TEST_F(MainWindow, TheFormulaHelpGridListsTheNamesFormulasKnow)
{
    auto window = Open();
    TStringGrid* help = window->grdMacro;
    // A heading and 13 names. Cells takes the column first, so Cells(0, 13) is the name in the
    // last row and Cells(1, 11) the explanation in the eleventh.
    ASSERT_EQ(help->RowCount(), 14);
    EXPECT_EQ(help->ColCount(), 2);
    EXPECT_EQ(T(help->Cells(0, 0)), "Parametro");
    EXPECT_EQ(T(help->Cells(1, 1)), "superficie radiante Unità");
    EXPECT_EQ(T(help->Cells(1, 11)), "somma dei valori del parametro\"nome\" dell'unità");
    EXPECT_EQ(T(help->Cells(0, 13)), "PORZIONE.nome");
}

// ---- the splash window ----

TEST_F(MainWindow, TheSplashStaysASecondAndClosesWhenTheWindowComesUp)
{
    // Built here and not by Open(), which sets the splash's pause to 0 and would take away the
    // second this test measures.
    TfrmMainMibo window(program, calc);
    QElapsedTimer clock;
    clock.start();
    window.show();
    EXPECT_GE(clock.elapsed(), 1000);
    ASSERT_NE(frmSplash, nullptr);
    // Two pointers watch the same splash. The global one must be null as soon as the main window
    // is active, while the QPointer turns null when the object is really destroyed, which may take
    // some turns of the event loop and is therefore waited for.
    QPointer<TfrmSplash> splash = frmSplash;
    EXPECT_TRUE(splash->isVisible());
    EXPECT_TRUE(window.archivio->GetConnected());

    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(frmSplash, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kEventPatienceMs));
}

TEST_F(MainWindow, TheSplashClosesOnAKeyTheFrameOrTheSubjectAndOpensTheProductPage)
{
    // Puts each new splash into the global pointer, as that is what closing it has to clear. A
    // fresh one is needed after every closing, because a closed splash deletes itself.
    const auto make = [this] {
        frmSplash = new TfrmSplash(program);
        frmSplash->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(frmSplash));
        return QPointer<TfrmSplash>(frmSplash);
    };
    // A click in the margin outside the frame does nothing; the credit line and the logo open
    // the product page and leave the splash up.
    QPointer<TfrmSplash> splash = make();
    QTest::mouseClick(splash, Qt::LeftButton, {}, QPoint(3, 3));
    QTest::mouseClick(splash->lblCopyA->Widget(), Qt::LeftButton, {}, QPoint(150, 6));
    QTest::mouseClick(splash->imgquil->Widget(), Qt::LeftButton, {}, QPoint(32, 32));
    EXPECT_EQ(program.productPages, 2);
    EXPECT_TRUE(splash->isVisible());
    EXPECT_EQ(T(splash->QuilLabel1->Caption()), "calcolo tabelle millesimali");
    EXPECT_EQ(splash->size(), QSize(602, 257));

    // This point lies inside the frame, near the lower left of the 602 x 257 window. The click is
    // made with the right button to show that closing is not tied to the left one.
    QTest::mouseClick(splash, Qt::RightButton, {}, QPoint(20, 240));
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kEventPatienceMs));
    EXPECT_EQ(frmSplash, nullptr);

    splash = make();
    QTest::keyClick(splash, Qt::Key_A);
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kEventPatienceMs));

    splash = make();
    QTest::mouseClick(splash->QuilLabel1->Widget(), Qt::LeftButton, {}, QPoint(100, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return splash.isNull(); }, kEventPatienceMs));
    EXPECT_EQ(frmSplash, nullptr);
}

} // namespace

// ---- actions ----

namespace {

// Also writes down the text each option dialog proposed.
class ProposingDialogs : public ScriptedDialogs {
public:
    // One entry for each call, in order. It is the window's own proposal and not the scripted
    // answer, so a test can check the two separately.
    std::vector<std::string> proposed;
    int AskOptionEx(const clsString& caption, const clsString& prompt1, clsString& text1, bool password,
                    const clsString& prompt2, clsString& text2, const clsString& optionA,
                    const clsString& optionB) override
    {
        // Taken down before the base class runs: text1 is a reference through which the scripted
        // answer comes back, and afterwards the proposal would be lost.
        proposed.push_back(S(text1));
        return ScriptedDialogs::AskOptionEx(caption, prompt1, text1, password, prompt2, text2, optionA, optionB);
    }
};

// Each test starts with an open window on a new archive, and questions that would stop the run are
// answered from a script. Message boxes are scripted separately, by a ScriptedBoxes object in the
// test.
class MainWindowActions : public MainWindow {
protected:
    void SetUp() override
    {
        // The window comes first, so that the scripted dialogs set after it replace whatever its
        // construction installed. In the opposite order the window could put its own in their
        // place.
        window = Open();
        calc.Dialogs = &dialogs;
        program.SetDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The scripted dialogs are a member of this class and are destroyed before the calculation
        // and the program, which belong to the base class. Clearing both pointers here keeps them
        // from outliving the object.
        calc.Dialogs = nullptr;
        program.SetDialogs(nullptr);
    }

    int Add(const char* table, const char* key, std::initializer_list<std::pair<const char*, Value>> values)
    {
        // Returns the new row's key, which the next rows use as their link. The row is written
        // past the datasets, so ReloadAll or a dataset's Reload has to follow before the window is
        // expected to know it.
        return AddRow(*window->archivio, table, key, values);
    }
    // Counts the rows the query returns. It is given "select * from ..." and not "select
    // count(*)", whose single row would count as 1.
    int Count(const std::string& sql) { return RowCount(*window->archivio, sql.c_str()); }
    // The stored text of a number, read with a point whatever the session's locale; none gives 0.
    double Get(const std::string& sql)
    {
        // A query that finds no row gives an empty text and thus 0, the same as a stored zero.
        // Tests that look up a key this way therefore check it against 0 before they build on it.
        const std::string text = S(window->archivio->QueryStr(sql.c_str(), "", false));
        double value = 0;
        if (!text.empty() && std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc())
            ADD_FAILURE() << "not a number: " << text;
        return value;
    }
    void ReloadAll()
    {
        // Reloading the condominiums makes the details follow, and selecting the page refreshes
        // its controls. It also leaves every test on the condominiums page, which some of them
        // compare with afterwards.
        window->tblCondomini->Reload(true);
        window->SelectPage(window->tbsCondomini);
    }
    static std::vector<std::string> Shown(const ScriptedBoxes& boxes)
    {
        // The texts alone, in the order the boxes appeared, so one comparison checks the wording,
        // the number and the sequence of the questions.
        std::vector<std::string> texts;
        for (const ShownBox& box : boxes.shown) texts.push_back(box.text);
        return texts;
    }

    // Members are destroyed in reverse order: the dialogs, this window, and then the base class's
    // calculation and program, which the window refers to. Moving the window into the base class
    // above those two would break that order.
    std::unique_ptr<TfrmMainMibo> window;
    ProposingDialogs dialogs;
};

using Texts = std::vector<std::string>;

} // namespace

TEST_F(MainWindowActions, TheWindowAnswersTheCalculationsQuestionsThroughItsOwnDialogs)
{
    // Building another window must leave the calculation and the program with one and the same
    // dialogs object, so that a question from either of them is answered in the same place.
    TfrmMainMibo other(program, calc);
    EXPECT_NE(calc.Dialogs, nullptr);
    EXPECT_EQ(program.Dialogs(), calc.Dialogs);
}

TEST_F(MainWindowActions, ARecalculationAnsweredNoOrCancelChangesNothing)
{
    BuildWorkedCondominium(*window->archivio, calc);
    ReloadAll();
    const int bar = window->barStato->value();
    for (const int answer : {IDNO, IDCANCEL}) {
        ScriptedBoxes boxes({answer});
        window->actRicalcola->trigger();
        EXPECT_EQ(Shown(boxes), Texts{"Ricalcolo i millesimi?"});
        // The mask includes MB_DEFBUTTON2 and the expected value does not, so this checks that the
        // first button, Yes, is the default. The deletion questions further down expect the
        // opposite.
        EXPECT_EQ(boxes.shown[0].flags & (MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2),
                  MB_YESNOCANCEL | MB_ICONQUESTION);
        // Building the condominium left unsaved changes. A recalculation saves before it starts,
        // so an archive still marked as modified shows that the refusal came before that save.
        EXPECT_TRUE(window->archivio->GetModified()) << "saved";
        EXPECT_EQ(window->pag->currentWidget(), window->tbsCondomini);
        EXPECT_EQ(window->barStato->value(), bar);
        EXPECT_EQ(Count("select * from Millesimi"), 0);
    }
}

TEST_F(MainWindowActions, RecalculationSavesShowsTheTablesAndGivesTheCalculationsMillesimi)
{
    const WorkedIds ids = BuildWorkedCondominium(*window->archivio, calc);
    ReloadAll();
    const int bar = window->barStato->value();
    // The rows are saved before the calculation starts: the file has them.
    int savedCondominiums = -1;
    // The timer fires when the recalculation processes events, so the lambda runs in the middle of
    // trigger(). It reads the file through a second archive object, since the window's own would
    // show the rows whether they were saved or not. The count stays at -1 if the lambda never ran.
    QTimer::singleShot(0, window.get(), [&] {
        TOrtanisArchive saved(nullptr);
        saved.SetArchive(window->archivio->GetArchive());
        saved.SetConnected(true);
        savedCondominiums = RowCount(saved, "select * from Condomini");
    });
    {
        ScriptedBoxes boxes({IDYES});
        window->actRicalcola->trigger();
        EXPECT_EQ(Shown(boxes), (Texts{"Ricalcolo i millesimi?", "Ok"}));
    }
    EXPECT_EQ(savedCondominiums, 1);
    EXPECT_EQ(window->pag->currentWidget(), window->tbsTabelle);
    EXPECT_EQ(window->CurrentDataSet, window->tblTabelle);
    // A complete recalculation steps the bar three times and the quick one below twice, hence the
    // 5 expected from the same starting value later.
    EXPECT_EQ(window->barStato->value(), bar + 3);
    // The values of the calculation's own worked example.
    const auto mill = [&](int table, int unit) {
        return Get("select Millesimi from Millesimi where idTabella=" + std::to_string(table) +
                   " and idUnita=" + std::to_string(unit));
    };
    EXPECT_NEAR(mill(ids.t1, ids.u2), 328.168, 1e-9);
    EXPECT_NEAR(mill(ids.t1, ids.u1), 671.832, 1e-9);
    EXPECT_NEAR(mill(ids.t2, ids.u1), 851.49, 1e-9);
    EXPECT_NEAR(mill(ids.t4, ids.u2), 963, 1e-9);
    EXPECT_NEAR(mill(ids.t5, ids.u2), 334, 1e-9);
    EXPECT_EQ(Count("select * from Millesimi"), 14);
    // The tables page shows them: the details of the current table follow.
    EXPECT_GT(window->tblTabelle->GetRowCount(), 0);
    EXPECT_GT(window->tblMillesimi->GetRowCount(), 0);

    // The quick one takes two steps and leaves the portions' quantities alone.
    window->archivio->SqlExecute(clsString("update Porzioni set SupCalc=999 where idPorzione=") + ids.p1);
    {
        ScriptedBoxes boxes({IDYES});
        window->actRicalcoloRapido->trigger();
        EXPECT_EQ(Shown(boxes), (Texts{"Ricalcolo i millesimi?", "Ok"}));
    }
    EXPECT_EQ(window->barStato->value(), bar + 5);
    EXPECT_NEAR(Get("select SupCalc from Porzioni where idPorzione=" + std::to_string(ids.p1)), 999, 1e-9);
    // Still the earlier result, although a portion now holds 999: the quick run did not sum the
    // portions' quantities again.
    EXPECT_NEAR(mill(ids.t1, ids.u2), 328.168, 1e-9);
}


// Enters the condominium of the calculation's example through the controls and expects the same
// results. The order matters throughout: coefficients come before units and portions, units before
// groups, and groups before tables, because later rows get their links from the earlier ones.
TEST_F(MainWindowActions, TheWorkedCondominiumEnteredThroughTheWindowGivesTheSameMillesimi)
{
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    TOrtanisArchive& archive = *window->archivio;
    TypeIntoEdit(*window, "txtCondominiNome", "Via Roma 1");
    ASSERT_EQ(window->tblCondomini->GetRowCount(), 1);
    const int cond = window->tblCondomini->GetIntFieldByName("idCondominio", -3, -1);

    // Parameters on the condominium's "Parametri" tab: the first data column is "Codice".
    TypeIntoCell(window->grdParametri, 1, 1, "SCALE");
    QTest::keyClick(window->grdParametri->Widget(), Qt::Key_Down);
    window->grdParametri->SetEditorMode(false);
    TypeIntoCell(window->grdParametri, 1, 2, "VUOTO");
    ASSERT_EQ(window->tblParametri->GetRowCount(), 2);

    // One coefficient of each ambit, first, so that new units and portions get their rows.
    ClickTab(*window, window->tbsCoefficienti);
    auto* ambits = window->findChild<QWidget*>("rdgCoefficientiAmbito");
    ASSERT_NE(ambits, nullptr);
    // The buttons are taken in the order Qt finds them and the index is used as the ambit. The
    // query for Ambito=7 after the loop checks that the last button really stores 7.
    const QList<QRadioButton*> ambitButtons = ambits->findChildren<QRadioButton*>();
    ASSERT_EQ(ambitButtons.size(), 8);
    int coef[8] = {};
    for (int ambit = 0; ambit < 8; ++ambit) {
        window->actNewDataRow->trigger();
        TypeIntoEdit(*window, "txtCoefficientiNome", "C");
        ambitButtons[ambit]->click();
        // Posting writes the row before its key is read. All eight coefficients are called "C", so
        // the key has to come from the current row, as a search by name could not tell them apart.
        window->tblCoefficienti->PostChanges();
        coef[ambit] = window->tblCoefficienti->GetIntFieldByName("idCoefficiente", -3, -1);
    }
    ASSERT_EQ(Count("select * from Coefficienti where idCondominio=" + std::to_string(cond)), 8);
    ASSERT_EQ(Count("select * from Coefficienti where Ambito=7 and idCoefficiente=" + std::to_string(coef[7])), 1);
    // The list values of the first: "Nome" then "Valore".
    window->tblCoefficienti->FindRowByIntName("idCoefficiente", coef[0], dsFindFirst);
    TypeIntoCell(window->grdValori, 1, 1, "Nord");
    TypeIntoCell(window->grdValori, 2, 1, "0.9");
    QTest::keyClick(window->grdValori->Widget(), Qt::Key_Down);
    window->grdValori->SetEditorMode(false);
    TypeIntoCell(window->grdValori, 1, 2, "Sud");
    TypeIntoCell(window->grdValori, 2, 2, "1.1");
    window->tblValori->PostChanges();
    // The key of "Sud" is kept for the factor that is later written directly for the first
    // portion. The assertion after it catches a name that was not stored, since Get answers 0 for
    // a missing row.
    const int south = static_cast<int>(Get("select idValoreCoefficiente from ValoriCoefficienti where Nome='Sud'"));
    ASSERT_NE(south, 0);

    // Units in their walk order U2, U1, U3.
    ClickTab(*window, window->tbsUnita);
    for (const char* inside : {"2", "1", "3"}) {
        window->actNewDataRow->trigger();
        TypeIntoEdit(*window, "txtUnitaInterno", inside);
    }
    ASSERT_EQ(window->tblUnita->GetRowCount(), 3);
    const auto unitId = [&](const char* inside) {
        return static_cast<int>(Get(std::string("select idUnita from Unita where Interno='") + inside + "'"));
    };
    const int u1 = unitId("1"), u2 = unitId("2"), u3 = unitId("3");
    // Ordine is only written by dragging grid rows: set directly, as the drag would leave it.
    for (const auto& [unit, order] : {std::pair{u2, 1}, {u1, 2}, {u3, 3}})
        archive.SqlExecute(clsString("update Unita set Ordine=") + order + " where idUnita=" + unit);
    // The new order was written by query, so the dataset has to read its rows again before it
    // lists them as U2, U1, U3.
    window->tblUnita->Reload(true);

    // A unit's or portion's coefficient row picked by its coefficient, its "Formula" typed in the grid.
    const auto typeFactor = [&](TOrtanisDataSet* rows, TOrtanisGrid* grid, int coefficient, const char* formula) {
        // Returns a negative number when the row is not there. That would mean the unit or portion
        // did not get a row for this coefficient when it was created, and there would be no cell
        // to type into.
        ASSERT_GE(rows->FindRowByIntName("idCoefficiente", coefficient, dsFindFirst), 0) << formula;
        // Dataset rows count from 0 and grid rows from 1 below the heading, hence the + 1: the
        // coefficient found in row 0 is typed into grid row 1.
        TypeIntoCell(grid, 3, rows->GetCurrentRow() + 1, formula);
        // The editor is closed before posting, so that the typed formula is in the dataset when
        // the row is written.
        grid->SetEditorMode(false);
        rows->PostChanges();
    };
    const auto selectUnit = [&](int unit) {
        ASSERT_GE(window->tblUnita->FindRowByIntName("idUnita", unit, dsFindFirst), 0);
        // Finding the row moves the cursor, and this notification makes the details and controls
        // follow it. Without it the next factor could be typed into the rows of the unit shown
        // before.
        window->tblUnita->Refresh(nmCursorChanged);
    };
    selectUnit(u1);
    typeFactor(window->tblRagguaglioUnita, window->grdRagguaglioUnita, coef[1], "1.05");
    selectUnit(u2);
    typeFactor(window->tblRagguaglioUnita, window->grdRagguaglioUnita, coef[3], "2");
    selectUnit(u3);
    typeFactor(window->tblRagguaglioUnita, window->grdRagguaglioUnita, coef[1], "7");
    // The parameter's value of each unit on its "Parametri" tab: "idParametro" then "Valore".
    const int scale = static_cast<int>(Get("select idParametro from Parametri where Codice='SCALE'"));
    for (const auto& [unit, value] : {std::pair{u1, "2"}, {u2, "3"}, {u3, "0"}}) {
        // The parameter is a lookup the grid shows by its code: the link is written directly.
        Add("ParametriUnita", "idParametroUnita", {{"idCondominio", cond}, {"idParametro", scale}, {"idUnita", unit}});
        selectUnit(unit);
        // The row was added straight to the archive, and selecting the unit came after that but
        // the dataset may still hold its earlier rows. Reloading makes sure that grid row 1 is the
        // new parameter.
        window->tblParametriUnita->Reload(true);
        TypeIntoCell(window->grdParametriUnita, 2, 1, value);
        window->grdParametriUnita->SetEditorMode(false);
        window->tblParametriUnita->PostChanges();
    }

    // Portions through the form of the portions page.
    ClickTab(*window, window->tbsPorzioni);
    struct Portion {
        int unit;
        const char *name, *alt, *sup, *rad, *trm, *fin;
    };
    // Texts left empty are skipped when the form is filled, so those fields keep what a new row
    // gives them. They cover portions that lack some of the quantities, such as "Ripostiglio" with
    // only a height and a surface.
    const Portion portions[] = {{u1, "Soggiorno", "2.7", "4*5", "1.5", "1200", "2.5"},
                                {u1, "Bagno", "2.4", "2.05*2.05", "0.5", "400", ""},
                                {u2, "Camera", "3", "3.3*4", "", "", "1.1*1.2"},
                                {u2, "Ripostiglio", "2", "0.125", "", "", ""}};
    int p[4] = {};
    for (int i = 0; i < 4; ++i) {
        const Portion& portion = portions[i];
        // A new portion belongs to the current unit, so the unit is selected before the row is
        // made.
        selectUnit(portion.unit);
        window->actNewDataRow->trigger();
        TypeIntoEdit(*window, "txtPorzioniNome", portion.name);
        for (const auto& [field, text] : {std::pair{"txtPorzioniAltForm", portion.alt}, {"txtPorzioniSupForm", portion.sup},
                                          {"txtPorzioniRadForm", portion.rad}, {"txtPorzioniTrmForm", portion.trm},
                                          {"txtPorzioniFinForm", portion.fin}})
            if (*text) TypeIntoEdit(*window, field, text);
        window->tblPorzioni->PostChanges();
        p[i] = window->tblPorzioni->GetIntFieldByName("idPorzione", -3, -1);
    }
    ASSERT_EQ(Count("select * from Porzioni"), 4);
    const auto selectPortion = [&](int portion) {
        // The portions dataset holds the rows of one unit at a time. The owner is therefore looked
        // up in the archive and selected first; searching for the portion directly would fail
        // whenever another unit is current.
        const int unit = static_cast<int>(Get("select idUnita from Porzioni where idPorzione=" + std::to_string(portion)));
        selectUnit(unit);
        ASSERT_GE(window->tblPorzioni->FindRowByIntName("idPorzione", portion, dsFindFirst), 0);
        window->tblPorzioni->Refresh(nmCursorChanged);
    };
    selectPortion(p[0]);
    typeFactor(window->tblRagguaglioPorz, window->grdRagguaglioPorz, coef[0], "1");
    typeFactor(window->tblRagguaglioPorz, window->grdRagguaglioPorz, coef[2], "0.9");
    selectPortion(p[1]);
    typeFactor(window->tblRagguaglioPorz, window->grdRagguaglioPorz, coef[0], "0.95");
    typeFactor(window->tblRagguaglioPorz, window->grdRagguaglioPorz, coef[4], "2");
    selectPortion(p[2]);
    typeFactor(window->tblRagguaglioPorz, window->grdRagguaglioPorz, coef[2], "1.0005");
    // The list value is a lookup of the row and thermal power gets no row of its own: both are
    // written directly, as no control of the window makes them.
    SetFactor(archive, coef[0], "idPorzione", p[0], "1", south);
    // coef[6] and coef[7] have ambits 6 and 7, which are in neither of the coefficient lists bound
    // to the window (1;3;5 for units, 0;2;4 for portions), so no grid shows a row where their
    // formulas could be typed.
    Add("Ragguaglio", "idRagguaglio",
        {{"idCondominio", cond}, {"idCoefficiente", coef[6]}, {"idPorzione", p[0]}, {"Formula", "1.25"}, {"Ordine", 7}});
    Add("Ragguaglio", "idRagguaglio",
        {{"idCondominio", cond}, {"idCoefficiente", coef[7]}, {"idUnita", u1}, {"Formula", "0.8"}, {"Ordine", 8}});

    // Groups 1 > 2 > 3 through the new-row question, then the memberships by the add button.
    ClickTab(*window, window->tbsGruppi);
    // Answer 2 makes a group on its own and answer 1 one derived from the current group. The new
    // group is made current at the end, so that the next derived one hangs below it and join()
    // adds units to it. The key is looked up by name, so each name may be used once.
    const auto newGroup = [&](int answer, const char* name) {
        dialogs.options = {{answer, name}};
        window->actNewDataRow->trigger();
        const int id = static_cast<int>(Get(std::string("select idGruppo from Gruppi where Nome='") + name + "'"));
        EXPECT_NE(id, 0) << name;
        window->tblGruppi->FindRowByIntName("idGruppo", id, dsFindFirst);
        window->tblGruppi->Refresh(nmCursorChanged);
        return id;
    };
    const int g1 = newGroup(2, "Tutti");
    // The add button works on two cursors, the current unit and the current group. This sets the
    // first; newGroup has left the second on the group just made.
    const auto join = [&](int unit) {
        ASSERT_GE(window->tblUnita->FindRowByIntName("idUnita", unit, dsFindFirst), 0);
        window->cmdAggiungiAlGruppo->click();
    };
    join(u3);
    const int g2 = newGroup(1, "Scala A");
    join(u1);
    join(u2);
    const int g3 = newGroup(1, "Piano terra");
    join(u2);
    EXPECT_EQ(Count("select * from Gruppi where idGruppo=" + std::to_string(g3) + " and idBase=" + std::to_string(g2)), 1);
    EXPECT_EQ(Count("select * from Gruppi where idGruppo=" + std::to_string(g2) + " and idBase=" + std::to_string(g1)), 1);
    // U3 in "Tutti", U1 and U2 in "Scala A", and U2 once more in "Piano terra". U2 is a member at
    // two levels, which the row count at the end of the test shows to be counted once.
    EXPECT_EQ(Count("select * from UnitaGruppo"), 4);

    // The five tables through their form, in their walk order.
    ClickTab(*window, window->tbsTabelle);
    struct Table {
        const char *name, *code, *formula, *decimals, *group;
        bool related, forced;
    };
    // The third formula uses PROP, the code of the first table, and the second uses SCALE, the
    // parameter entered at the start. The mix of ticked and unticked boxes gives every combination
    // of the two at least once.
    const Table tables[] = {{"Proprieta", "PROP", "SUPERFICIE", "3", "Tutti", true, true},
                            {"Riscaldamento", "RISC", "POTENZA_TERMICA + SCALE*100", "2", "Scala A", true, false},
                            {"Scale", "SCA", "PROP/10 + SCALE + Unita.Ordine", "0", "Tutti", false, false},
                            {"Forzata", "F", "SUPERFICIE + SOMMA_SCALE", "0", "Tutti", false, true},
                            {"Ascensore", "ASC", "1", "0", "Tutti", true, true}};
    auto* group = window->findChild<QComboBox*>("cboTabelleGruppo");
    ASSERT_NE(group, nullptr);
    int t[5] = {};
    for (int i = 0; i < 5; ++i) {
        const Table& table = tables[i];
        window->actNewDataRow->trigger();
        TypeIntoEdit(*window, "txtTabelleNome", table.name);
        TypeIntoEdit(*window, "txtTabelleCodice", table.code);
        TypeIntoEdit(*window, "txtTabelleFormula", table.formula);
        TypeIntoEdit(*window, "txtTabelleDecimali", table.decimals);
        // Opening the list fills it with the groups as they are now.
        group->showPopup();
        group->hidePopup();
        const int index = group->findText(QString::fromLatin1(table.group));
        ASSERT_GE(index, 0) << table.group;
        group->setCurrentIndex(index);
        // Qt emits activated() for a choice made by the user and not for setCurrentIndex, so the
        // signal is sent by hand; the control would otherwise not learn that a group was picked.
        emit group->activated(index);
        // A box is written when it is left, as the edits are.
        for (const auto& [name, ticked] : {std::pair{"chkTabellebRapporta1000", table.related},
                                           {"chkTabellebForza1000", table.forced}}) {
            auto* box = window->findChild<QCheckBox*>(name);
            ASSERT_NE(box, nullptr) << name;
            box->setFocus();
            // Space toggles the box, so this counts on a new table starting with both unticked.
            // For a value of false the box is still entered and left, which writes it as it
            // stands.
            if (ticked) QTest::keyClick(box, Qt::Key_Space);
            QTest::keyClick(box, Qt::Key_Tab);
        }
        window->tblTabelle->PostChanges();
        t[i] = window->tblTabelle->GetIntFieldByName("idTabella", -3, -1);
        // Ordine is only written by dragging grid rows: set directly.
        archive.SqlExecute(clsString("update Tabelle set Ordine=") + (i + 1) + " where idTabella=" + t[i]);
    }
    // "Riscaldamento" is the one table here with the first box ticked and the second not, and the
    // one in "Scala A", so swapped boxes or a group that was not stored would show in this query.
    ASSERT_EQ(Count("select * from Tabelle where idGruppo=" + std::to_string(g2) + " and bRapporta1000<>0 and "
                    "bForza1000=0 and Decimali=2 and idTabella=" + std::to_string(t[1])),
              1);
    ReloadAll();

    {
        ScriptedBoxes boxes({IDYES});
        window->actRicalcola->trigger();
        EXPECT_EQ(Shown(boxes), (Texts{"Ricalcolo i millesimi?", "Ok"}));
    }
    const auto mill = [&](int table, int unit) {
        return Get("select Millesimi from Millesimi where idTabella=" + std::to_string(table) +
                   " and idUnita=" + std::to_string(unit));
    };
    // 328.168 and 671.832 add up to 1000, which leaves nothing for the third unit: it has no
    // portions and thus no surface, and its factor of 7 multiplies zero.
    EXPECT_NEAR(mill(t[0], u2), 328.168, 1e-9);
    EXPECT_NEAR(mill(t[0], u1), 671.832, 1e-9);
    EXPECT_NEAR(mill(t[1], u1), 851.49, 1e-9);
    EXPECT_NEAR(mill(t[3], u2), 963, 1e-9);
    // The formula is 1 for each of the three units, so 1000 / 3 rounds to 333 with no decimals.
    // Three times 333 is 999, and as the total is forced to 1000 the missing 1 goes to U2, giving
    // 334.
    EXPECT_NEAR(mill(t[4], u2), 334, 1e-9);
    // One row for each table and each unit its group reaches, with units of derived groups
    // included. Four tables on "Tutti" have 3 units each and the one on "Scala A" has 2: 4 * 3 + 2
    // = 14.
    EXPECT_EQ(Count("select * from Millesimi"), 14);
}
TEST_F(MainWindowActions, WhileARecalculationRunsNoSecondOneNorAnArchiveChangeCanStart)
{
    BuildWorkedCondominium(*window->archivio, calc);
    ReloadAll();
    bool ran = false;
    // Collects the names of the actions still enabled and is checked after the run, so a failure
    // names the first of them and does not interrupt the calculation from inside the event loop.
    std::vector<std::string> stillEnabled;
    // An import that was not refused shows its file dialog: it is closed and counted.
    int fileDialogs = 0;
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [&] {
        // Rejecting the dialog lets a modal call return. Without this timer an import that was not
        // refused would wait for a person and hang the test.
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            ++fileDialogs;
            dialog->reject();
        }
    });
    // Runs inside the first progress step, which processes the window's events.
    QTimer::singleShot(0, window.get(), [&] {
        ran = true;
        for (QAction* action : {window->actRicalcola, window->actRicalcoloRapido, window->actNuovo,
                                window->actCarica, window->actUnisci, window->actNewDataRow, window->actDuplica,
                                window->actCancellaRiga, window->actOk})
            if (action->isEnabled()) stillEnabled.push_back(T(action->objectName()));
        // These calls go to the handlers and bypass the disabled actions, so the handlers
        // themselves have to refuse while a calculation runs. The import comes last because it is
        // the one that could open a dialog, and the timer that closes it is started just before.
        window->actRicalcolaExecute(window->actRicalcola);
        window->actNewDataRowExecute();
        closer.start(0);
        window->actImportaDaFileExecute();
    });
    // One Yes more than the single question needs. Had a second recalculation started, its
    // question would be answered as well and would show up as an extra text in the comparison
    // below.
    ScriptedBoxes boxes({IDYES, IDYES});
    window->actRicalcola->trigger();
    closer.stop();
    EXPECT_TRUE(ran);
    EXPECT_EQ(fileDialogs, 0);
    EXPECT_TRUE(stillEnabled.empty()) << stillEnabled.front();
    EXPECT_EQ(Shown(boxes), (Texts{"Ricalcolo i millesimi?", "Ok"}));
    // The worked condominium has five tables, so the request for a new row during the calculation
    // added none to the tables page.
    EXPECT_EQ(window->tblTabelle->GetRowCount(), 5);
    EXPECT_TRUE(window->actRicalcola->isEnabled());
    EXPECT_TRUE(window->actOk->isEnabled());
    EXPECT_TRUE(window->actNuovo->isEnabled());
}

TEST_F(MainWindowActions, DeletingACondominiumAsksTwiceWithNoAsTheDefault)
{
    Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    ReloadAll();
    const std::string first = "Vuoi veramente CANCELLARE IL CONDOMINIO 'Aurora'?";
    const std::string second = "Il condominio cancellato non sar\xC3\xA0 pi\xC3\xB9 recuperabile. Sei veramente sicuro "
                               "di voler CANCELLARE IL CONDOMINIO 'Aurora'?";
    {
        // Yes to the first question and No to the second. The condominium stays, so either answer
        // alone is enough to stop the deletion.
        ScriptedBoxes boxes({IDYES, IDNO});
        window->tblCondomini->DeleteRow(-3);
        EXPECT_EQ(Shown(boxes), (Texts{first, second}));
        for (const ShownBox& box : boxes.shown)
            EXPECT_EQ(box.flags, MB_YESNOCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2);
        EXPECT_EQ(window->tblCondomini->GetRowCount(), 1);
    }
    {
        // The action asks first, then the condominium's two questions.
        ScriptedBoxes boxes({IDYES, IDYES, IDYES});
        window->actDelete->trigger();
        EXPECT_EQ(Shown(boxes), (Texts{"Cancello la scheda selezionata?", first, second}));
        EXPECT_EQ(window->tblCondomini->GetRowCount(), 0);
    }
}

TEST_F(MainWindowActions, DeletingAnotherRowAsksOnceByItsName)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", "Rossi"}});
    ReloadAll();
    window->SelectPage(window->tbsPersone);
    ASSERT_EQ(window->tblPersone->GetRowCount(), 1);
    {
        // Cancel has to keep the row just as No does. The block ends this script before the one
        // that answers Yes begins.
        ScriptedBoxes boxes({IDCANCEL});
        window->tblPersone->DeleteRow(-3);
        EXPECT_EQ(Shown(boxes), Texts{"Cancello la persona 'Rossi'?"});
        EXPECT_EQ(window->tblPersone->GetRowCount(), 1);
    }
    ScriptedBoxes boxes({IDYES});
    window->tblPersone->DeleteRow(-3);
    EXPECT_EQ(window->tblPersone->GetRowCount(), 0);
}

TEST_F(MainWindowActions, DuplicatingAuroraProposesAurora2)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}});
    ReloadAll();
    dialogs.options = {{1, "Aurora 2"}};
    // The duplication of a condominium asks more than one question through message boxes. Only the
    // first text is compared below, so the later wording may change without touching this test.
    ScriptedBoxes boxes({IDYES, IDYES});
    window->actDuplicaCondominio->trigger();
    EXPECT_EQ(Shown(boxes).front(), "Vuoi duplicare la scheda corrente?");
    // "Aurora" is already taken, so the window proposes the name with a 2 behind it. This is the
    // text handed to the dialog, checked apart from the scripted answer, which is the same.
    ASSERT_EQ(dialogs.proposed, std::vector<std::string>{"Aurora 2"});
    EXPECT_EQ(dialogs.asked[0].caption, "Mibo: duplicazione Condominio");
    EXPECT_EQ(window->tblCondomini->GetRowCount(), 2);
    EXPECT_EQ(Count("select * from Condomini where Nome='Aurora 2'"), 1);
    // Answer 1 duplicates the whole condominium, so its single unit is copied with it and there
    // are two.
    EXPECT_EQ(Count("select * from Unita"), 2);
}

TEST_F(MainWindowActions, TheDuplicationDialogShowsItsExplanationsWhole)
{
    Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    ReloadAll();
    // The scripted dialogs never show a window, so the real ones take their place here, and the
    // layout can be measured while the window is on the screen.
    clsWindowDialogs real(window.get());
    calc.Dialogs = &real;
    // A short question first: the kept window must not stay at its size.
    WhenShown<TfrmAsk>([](TfrmAsk& ask) { ask.actCancel->trigger(); });
    clsString name = "Scala";
    // Returns once the handler registered above has cancelled the dialog, and 0 is the answer for
    // cancelled. The handler has to be registered beforehand, as this call does not come back
    // while the window is open.
    EXPECT_EQ(real.AskOption("Mibo: duplicazione Gruppo", "Nome del nuovo Gruppo", name, "A=breve", "B=breve"), 0);

    bool seen = false;
    WhenShown<TfrmAsk>([&seen](TfrmAsk& ask) {
        seen = true;
        EXPECT_EQ(ask.windowTitle(), "Mibo: duplicazione Condominio");
        for (QLabel* explanation : {ask.lblA, ask.lblB}) {
            ASSERT_TRUE(explanation->isVisible());
            EXPECT_GT(explanation->text().size(), 150);
            // All the lines the text wraps to, inside the window.
            EXPECT_GE(explanation->height(), explanation->heightForWidth(explanation->width()));
            // Translated into the dialog's own coordinates, since a label's geometry is relative
            // to its direct parent, which need not be the dialog.
            const QRect shown(explanation->mapTo(&ask, QPoint(0, 0)), explanation->size());
            EXPECT_TRUE(ask.rect().contains(shown));
        }
        // Together the two comparisons fix the order from top to bottom: first explanation, second
        // choice, second explanation. An explanation that grew to several lines must push the rest
        // down and not cover it.
        EXPECT_LE(ask.radB->geometry().bottom(), ask.lblB->geometry().top());
        EXPECT_LE(ask.lblA->geometry().bottom(), ask.radB->geometry().top());
        ask.actCancel->trigger();
    });
    ScriptedBoxes boxes({IDYES});
    window->actDuplicaCondominio->trigger();
    EXPECT_TRUE(seen);
    // The dialog was cancelled, so nothing may have been copied although the first question was
    // answered with Yes.
    EXPECT_EQ(window->tblCondomini->GetRowCount(), 1);
    // The object named real ends with this test, so the calculation gets the fixture's dialogs
    // back before it does.
    calc.Dialogs = &dialogs;
}

TEST_F(MainWindowActions, NewRowsAndANewSubGroup)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int coefficient = Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 1}, {"Nome", "C"}});
    // The name contains an equals sign on purpose. Option texts have the form
    // "choice=explanation", so such a name could be taken for the separator.
    const int group = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Scala=A"}});
    ReloadAll();

    // A new unit gets its coefficient link at once.
    window->SelectPage(window->tbsUnita);
    window->actNewDataRow->trigger();
    ASSERT_EQ(window->tblUnita->GetRowCount(), 1);
    const int unit = window->tblUnita->GetIntFieldByName("idUnita", -3, -1);
    // The coefficient has ambit 1, one of those offered to units, so the new unit must get a row
    // for it without a visit to any other page.
    EXPECT_EQ(Count("select * from Ragguaglio where idUnita=" + std::to_string(unit) +
                    " and idCoefficiente=" + std::to_string(coefficient)),
              1);

    window->SelectPage(window->tbsGruppi);
    ASSERT_EQ(window->tblGruppi->GetRowCount(), 1);
    dialogs.options = {{1, "Scala=A'"}};
    window->actNewDataRow->trigger();
    ASSERT_EQ(dialogs.proposed, std::vector<std::string>{"Scala=A'"});
    // The dialog's text shows the name with a space where the equals sign was, which leaves the
    // first one in the text as the separator. rfind with position 0 tests whether the text begins
    // this way.
    EXPECT_EQ(dialogs.asked[0].items[0].rfind("Gruppo derivato da 'Scala A''=", 0), 0u) << dialogs.asked[0].items[0];
    // The apostrophe of the new name is doubled as SQL requires: 'Scala=A''' is the name Scala=A'.
    // The stored name keeps its equals sign; only the text of the dialog had it replaced.
    EXPECT_EQ(Count("select * from Gruppi where Nome='Scala=A''' and idBase=" + std::to_string(group)), 1);
    EXPECT_EQ(window->tblGruppi->GetRowCount(), 2);
}

TEST_F(MainWindowActions, AUnitAlreadyInTheGroupGetsNoSecondMembership)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int u1 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}, {"Ordine", 1}});
    const int u2 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "2"}, {"Ordine", 2}});
    Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
    ReloadAll();
    window->SelectPage(window->tbsGruppi);
    window->tblUnita->First();
    window->cmdAggiungiAlGruppo->click();
    // After adding, the unit cursor moves on to the next one, so that repeated clicks add one unit
    // after another.
    EXPECT_EQ(window->tblUnita->GetIntFieldByName("idUnita", -3, -1), u2);
    window->tblUnita->First();
    window->cmdAggiungiAlGruppo->click();
    // The second attempt to add unit 1 makes no row. It still places the membership cursor on the
    // existing row and moves the unit cursor on, exactly as a successful one does, so the next
    // click adds unit 2.
    EXPECT_EQ(Count("select * from UnitaGruppo"), 1);
    EXPECT_EQ(window->tblUnitaGruppo->GetIntFieldByName("idUnita", -3, -1), u1);
    EXPECT_EQ(window->tblUnita->GetIntFieldByName("idUnita", -3, -1), u2);
    window->cmdAggiungiAlGruppo->click();
    EXPECT_EQ(Count("select * from UnitaGruppo"), 2);
    // Removing the last membership leaves the cursor on the new last row.
    window->tblUnitaGruppo->Last();
    window->cmdRimuoviDalGruppo->click();
    EXPECT_EQ(window->tblUnitaGruppo->GetRowCount(), 1);
    EXPECT_EQ(window->tblUnitaGruppo->GetCurrentRow(), 0);
}

TEST_F(MainWindowActions, TheKLabelShowsTheWindowSurfaceAsAPercentage)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int unit = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}});
    Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "A"}, {"K", 8.0}});
    Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "B"}, {"K", 0.0}});
    ReloadAll();
    window->SelectPage(window->tbsPorzioni);
    window->tblPorzioni->First();
    window->tblPorzioni->Refresh(64);
    // The session's decimal separator, as every number the window shows.
    EXPECT_EQ(T(window->lblK->text()), ItalianRun() ? "circa 12,50% fin/sup" : "circa 12.50% fin/sup");
    window->tblPorzioni->Next();
    window->tblPorzioni->Refresh(64);
    EXPECT_EQ(T(window->lblK->text()), "");
    window->tblPorzioni->SetDoubleFieldByName("K", 3, -3, -1);
    // Writing the field from code does not run the edit's change handler, so it is called by hand
    // to bring the label up to date.
    window->txtPorzKChange();
    EXPECT_EQ(T(window->lblK->text()), ItalianRun() ? "circa 33,33% fin/sup" : "circa 33.33% fin/sup");
}

TEST_F(MainWindowActions, NavigationMovesTheCurrentPagesCursor)
{
    // No Ordine is given, so the names decide the sort order and A, B and C are in rows 0, 1 and
    // 2.
    for (const char* name : {"A", "B", "C"}) Add("Condomini", "idCondominio", {{"Nome", name}});
    ReloadAll();
    window->actLast->trigger();
    EXPECT_EQ(window->tblCondomini->GetCurrentRow(), 2);
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "C");
    window->actPrevious->trigger();
    EXPECT_EQ(window->tblCondomini->GetCurrentRow(), 1);
    window->actFirst->trigger();
    window->actNext->trigger();
    EXPECT_EQ(T(window->findChild<QLineEdit*>("txtCondominiNome")->text()), "B");
}

TEST_F(MainWindowActions, ATableExportedAndImportedAgainHasTheSameRows)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", "Rossi"}, {"Telefono", "06 1"}, {"Ordine", 1}});
    Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", "Bianchi"}, {"Ordine", 2}});
    ReloadAll();
    window->SelectPage(window->tbsPersone);
    // Writes the rows as one text so that a single comparison covers number, order and values. A
    // missing telephone shows as two bars in a row, as in "Bianchi||1;" for condominium 1.
    const auto rows = [&] {
        std::string text;
        for (int row = 0; row < window->tblPersone->GetRowCount(); ++row)
            text += S(window->tblPersone->GetTextFieldByName("Nominativo", row, -1)) + "|" +
                    S(window->tblPersone->GetTextFieldByName("Telefono", row, -1)) + "|" +
                    std::to_string(window->tblPersone->GetIntFieldByName("idCondominio", row, -1)) + ";";
        return text;
    };
    const std::string before = rows();
    ASSERT_EQ(before, "Rossi|06 1|" + std::to_string(cond) + ";Bianchi||" + std::to_string(cond) + ";");
    const std::string file = (dir.path / "persone.txt").string();
    // The answer has to be arranged before the action is triggered, because the action does not
    // return until its file dialog is closed.
    AnswerFileDialog(file);
    window->actEsportaSuFile->trigger();
    ASSERT_TRUE(std::filesystem::exists(file));

    // The rows are removed so that the import has to add them again. With the rows still there, an
    // import that did nothing would pass the comparison.
    window->archivio->SqlExecute("delete from Persone");
    window->tblPersone->Reload(true);
    ASSERT_EQ(window->tblPersone->GetRowCount(), 0);
    AnswerFileDialog(file);
    ScriptedBoxes boxes;
    window->actImportaDaFile->trigger();
    EXPECT_EQ(rows(), before);
    EXPECT_EQ(Shown(boxes), (Texts{"Importate 2 righe."}));
}

TEST_F(MainWindowActions, AUtf8FileAndAWindows1252FileImportTheSameNames)
{
    Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    ReloadAll();
    window->SelectPage(window->tbsPersone);
    // The first file has \xE0 for "à" and CR LF line ends, the second \xC3\xA0 and LF. In the
    // second file's last name two characters of three bytes each become one question mark each, so
    // the message speaks of 2 characters and not of 6 bytes.
    struct Case { std::string bytes; int rows; Texts shown; } cases[] = {
        {"\"Nominativo\"\r\n\"Unit\xE0 D'Angelo\"\r\n", 1, {"Importata 1 riga."}},
        // As a Linux spreadsheet saves it, with two characters the archive cannot hold.
        {"\"Nominativo\"\n\"Unit\xC3\xA0 D'Angelo\"\n\"Bianchi\"\n\"\xE3\x81\x82\xE3\x81\x82\"\n", 3,
         {"Importate 3 righe. 2 caratteri che l'archivio non può contenere sono stati sostituiti da \"?\"."}},
    };
    const std::string file = (dir.path / "persone.txt").string();
    for (const Case& c : cases) {
        window->archivio->SqlExecute("delete from Persone");
        window->tblPersone->Reload(true);
        // Binary mode keeps the line ends as written in the case. The temporary stream is closed
        // at the end of this statement, so the file is complete before the import reads it.
        std::ofstream(file, std::ios::binary) << c.bytes;
        AnswerFileDialog(file);
        ScriptedBoxes boxes;
        window->actImportaDaFile->trigger();
        EXPECT_EQ(Shown(boxes), c.shown);
        // The stored name has the single byte \xE0 whichever encoding the file used. The doubled
        // apostrophe is SQL's way of writing one inside a literal.
        EXPECT_EQ(S(window->archivio->QueryStr("select Nominativo from Persone where Nominativo='Unit\xE0 D''Angelo'",
                                               "", false)),
                  "Unit\xE0 D'Angelo");
        EXPECT_EQ(Count("select * from Persone"), c.rows);
    }
    // The backslash keeps the two question marks and the quote after them from being read as a
    // trigraph. The rows come from the second case, the last one imported.
    EXPECT_EQ(Count("select * from Persone where Nominativo='?\?'"), 1);
}

// Every page's export, imported again: into its own condominium (with CR LF and with LF line
// ends) every value comes back as it was and no row is added; into another condominium the rows
// are new ones of that condominium, and the links to the first one's rows are left empty and
// named, but for a group's parent, which follows the group the same file adds.
TEST_F(MainWindowActions, EveryPageTakesBackItsOwnExport)
{
    TOrtanisArchive& archive = *window->archivio;
    const WorkedIds ids = BuildWorkedCondominium(archive, calc);
    // Quotes, an apostrophe, a line break and a tab are the characters an export with quoted,
    // separated fields could trip over, so they are put into the values themselves.
    const int anna = Add("Persone", "idPersona",
                         {{"idCondominio", ids.cond}, {"Nominativo", "Anna D'Angelo \"Nina\" Societ\xE0"},
                          {"Note", "prima riga\r\nseconda riga\tcon un tab"}, {"Ordine", 1}});
    const int bruno = Add("Persone", "idPersona", {{"idCondominio", ids.cond}, {"Nominativo", "Bruno"}, {"Ordine", 2}});
    archive.SqlExecute(clsString("update Unita set Note='soffitta\r\npi\xF9 alta\r\n\tin fondo', idCategoria=3, "
                                 "SupRagg=1.05, idPersona=") + anna + " where idUnita=" + ids.u1);
    archive.SqlExecute(clsString("update Unita set idPersona=") + bruno + " where idUnita=" + ids.u2);
    // Compressed bytes hold every byte but 0 and 1, line ends and quotes included.
    std::string bytes;
    // Starts at 2 because 0 and 1 are left out, as said above, and ends with the characters that
    // have a meaning in the exported file. The text is appended with its length, and compared byte
    // for byte after both imports.
    for (int b = 2; b < 256; ++b) bytes += static_cast<char>(b);
    bytes += "\r\n\"\t\n\r";
    const int document = Add("Documenti", "idDocumento",
                             {{"idCondominio", ids.cond}, {"Nome", "Verbale"}, {"Creato", "05/03/2024"}, {"Ordine", 1}});
    {
        const int cursor = archive.SqlQuery(clsString("select * from Documenti where idDocumento=") + document, "");
        clsString stored;
        stored.Append(bytes.data(), static_cast<int>(bytes.size()));
        archive.SqlSetTextFieldByName(cursor, "Testo", stored, -1);
        archive.SqlClose(cursor);
    }
    // A line break a script stored alone comes back as the memo stores one.
    const int script = Add("Persone", "idPersona", {{"idCondominio", ids.cond}, {"Nominativo", "C"}, {"Note", "a\nb"}});
    ReloadAll();

    struct Page {
        QWidget* page;
        const char* table;
        const char* key;
        int rows;
        const char* unlinked; // what the import into another condominium names
    };
    // The order matters for the import into the other condominium: units are imported before the
    // portions, which need a unit there to belong to.
    const Page pages[] = {
        {window->tbsCoefficienti, "Coefficienti", "idCoefficiente", 8, ""},
        {window->tbsPersone, "Persone", "idPersona", 3, ""},
        {window->tbsUnita, "Unita", "idUnita", 3, "\ncolonna \"Persona\": 2 righe"},
        {window->tbsPorzioni, "Porzioni", "idPorzione", 2, ""},
        {window->tbsGruppi, "Gruppi", "idGruppo", 3, ""},
        {window->tbsTabelle, "Tabelle", "idTabella", 5, "\ncolonna \"Gruppo\": 5 righe"},
        {window->tbsDocumenti, "Documenti", "idDocumento", 1, ""},
        {window->tbsCondomini, "Condomini", "idCondominio", 1, ""},
    };
    const auto rowsOf = [&](const Page& page, int condominium) {
        std::string sql = std::string("select * from ") + page.table;
        if (std::string(page.table) != "Condomini") sql += " where idCondominio=" + std::to_string(condominium);
        // The portions page exports the rooms of the current unit alone, so the comparison is
        // limited to unit 1 as well: 2 rows and not the 4 of the whole condominium.
        if (std::string(page.table) == "Porzioni") sql += " and idUnita=" + std::to_string(ids.u1);
        return RowTexts(archive, (sql + " order by " + page.key).c_str());
    };
    const auto importFile = [&](const std::string& file) {
        AnswerFileDialog(file);
        ScriptedBoxes boxes;
        window->actImportaDaFile->trigger();
        return Shown(boxes);
    };
    const auto rowsText = [](int rows) {
        return rows == 1 ? std::string("Importata 1 riga.") : "Importate " + std::to_string(rows) + " righe.";
    };
    window->tblUnita->SetCurrentRow(1); // unit 1, walked second: the rooms page shows its rooms
    ASSERT_EQ(window->tblUnita->GetIntFieldByName("idUnita", -3, -1), ids.u1);
    std::map<std::string, std::string> files;
    for (const Page& page : pages) {
        SCOPED_TRACE(page.table);
        window->SelectPage(page.page);
        std::vector<std::string> before = rowsOf(page, ids.cond);
        ASSERT_EQ(before.size(), static_cast<size_t>(page.rows));
        // The note stored with a lone LF is expected back with CR LF. The rows are sorted by key,
        // so it is in the last one, and the expected text is changed before the first import.
        if (std::string(page.table) == "Persone") before.back().replace(before.back().find("a\nb"), 3, "a\r\nb");
        const std::string file = (dir.path / (std::string(page.table) + ".txt")).string();
        AnswerFileDialog(file);
        window->actEsportaSuFile->trigger();
        files[page.table] = file;
        std::string text = ReadAll(file.c_str());
        // Takes the CR out of every CR LF, which turns the export into the file a Linux program
        // would save. Both versions are then imported in turn.
        for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) text.erase(at, 1);
        const std::string lf = file + ".lf";
        std::ofstream(lf, std::ios::binary) << text;
        for (const std::string& read : {file, lf}) {
            SCOPED_TRACE(read);
            EXPECT_EQ(importFile(read), (std::vector<std::string>{rowsText(page.rows)}));
            // The keys in the file match rows of this condominium, so these rows are updated in
            // place. A row that had been added would make the two lists differ in length.
            EXPECT_EQ(rowsOf(page, ids.cond), before);
        }
    }
    EXPECT_EQ(S(archive.QueryStr(clsString("select Note from Persone where idPersona=") + script, "", false)), "a\r\nb");
    EXPECT_EQ(S(archive.QueryStr(clsString("select Testo from Documenti where idDocumento=") + document, "", false)),
              bytes);

    // Into another condominium, the condominiums page left out (it holds the other condominium).
    const int borea = Add("Condomini", "idCondominio", {{"Nome", "Borea"}});
    ReloadAll();
    // The datasets are sorted by Ordine and name, so the place of the new condominium is not
    // assumed but looked for by its key.
    for (int r = 0; r < window->tblCondomini->GetRowCount(); ++r)
        if (window->tblCondomini->GetIntFieldByName("idCondominio", r, -1) == borea) window->tblCondomini->SetCurrentRow(r);
    ASSERT_EQ(window->tblCondomini->GetIntFieldByName("idCondominio", -3, -1), borea);
    for (const Page& page : pages) {
        if (std::string(page.table) == "Condomini") continue;
        SCOPED_TRACE(page.table);
        window->SelectPage(page.page);
        // The units were imported a few rounds earlier, so the other condominium has some by now.
        // The portions go to the first of them.
        if (std::string(page.table) == "Porzioni") window->tblUnita->SetCurrentRow(0);
        const std::string expected =
            rowsText(page.rows) + (*page.unlinked ? "\n\nQuesti collegamenti del file non riguardano righe di questo "
                                                    "condominio e sono stati lasciati vuoti:" + std::string(page.unlinked)
                                                  : "");
        EXPECT_EQ(importFile(files[page.table]), (std::vector<std::string>{expected}));
        EXPECT_EQ(Count(std::string("select * from ") + page.table + " where idCondominio=" + std::to_string(borea)),
                  page.rows);
    }
    // No key of the first condominium: own keys are new, links name Borea's rows or none.
    const std::string boreaRows = " where idCondominio=" + std::to_string(borea);
    EXPECT_EQ(Count("select * from Unita" + boreaRows + " and idPersona>0"), 0);
    EXPECT_EQ(Count("select * from Tabelle" + boreaRows + " and idGruppo>0"), 0);
    // The category link is kept, unlike the person: categories belong to no condominium, as the
    // binding of tblCategorieView without a master shows, so the number means the same in both.
    EXPECT_EQ(Count("select * from Unita" + boreaRows + " and idCategoria=3"), 1);
    const auto keys = [&](const char* table, const char* field, int condominium) {
        const std::vector<std::string> rows = RowTexts(
            archive, (std::string("select ") + field + " from " + table + " where idCondominio=" + std::to_string(condominium))
                         .c_str());
        return std::set<std::string>(rows.begin(), rows.end());
    };
    const std::set<std::string> groups = keys("Gruppi", "idGruppo", borea);
    const std::set<std::string> parents = keys("Gruppi", "idBase", borea);
    EXPECT_EQ(parents.size(), 3u); // none, and the two parents
    // A parent must be one of the groups just added or none. A key of the first condominium's
    // groups here would mean that the link was copied and not translated.
    for (const std::string& parent : parents) EXPECT_TRUE(parent == "0" || groups.count(parent) == 1) << parent;
    for (const Page& page : pages) {
        if (std::string(page.table) == "Condomini") continue;
        const std::set<std::string> first = keys(page.table, page.key, ids.cond);
        // The two condominiums may share no key in any of the tables, or an import would have
        // taken rows over in place of adding new ones.
        for (const std::string& key : keys(page.table, page.key, borea)) EXPECT_EQ(first.count(key), 0u) << page.table;
    }
}

// "Archive=" names the archive the next start opens: it is written as soon as the archive takes a
// new name ("Salva con nome...", "Apri", "Nuovo") and at close, and a write that fails then is
// said in one box naming the settings file.
TEST_F(MainWindowActions, TheArchiveToOpenNextIsWrittenAtEveryNewNameAndAFailedWriteIsSaid)
{
    // Reads the stored setting directly and not through the program, so it shows what has been
    // written and not what the program holds in memory.
    const auto setting = [] { return S(ReadRegistryString("Software\\Quil\\Mibo", "Archive", "")); };
    const auto path = [&](const char* name) { return (dir.path / name).string(); };
    struct Moment {
        QAction* action;
        const char* file; // answered to its file dialog
    };
    const Moment moments[] = {
        {window->actSalva, "copia.dat"}, {window->actCarica, "vecchio.dat"}, {window->actNuovo, "nuovo.dat"}};
    // The open dialog accepts only a file that exists, so a copy of the current archive is made
    // for it. The names for saving and for a new archive must not exist yet.
    std::filesystem::copy_file(S(window->archivio->GetArchive()), path("vecchio.dat"));
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.file);
        AnswerFileDialog(path(m.file));
        ScriptedBoxes boxes;
        m.action->trigger();
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(setting(), path(m.file));
    }

    const auto said = [&](const std::string& settings, const char* cause) {
        return "Non è stato possibile scrivere le impostazioni, dove il programma ricorda l'archivio da aprire:\n" +
               settings + "\n\n" + cause;
    };
    // A configuration folder under a regular file.
    std::ofstream(path("file")) << "x";
    {
        ScopedEnv config("XDG_CONFIG_HOME", path("file").c_str());
        // Asked for while the changed environment is in force, since the path depends on
        // XDG_CONFIG_HOME. It is the name the message must show.
        const std::string settings = TRegistry::FileOf(HKEY_CURRENT_USER).toStdString();
        // New names each: a file dialog asks before it lets a file be replaced.
        const Moment again[] = {
            {window->actSalva, "copia2.dat"}, {window->actCarica, "vecchio.dat"}, {window->actNuovo, "nuovo2.dat"}};
        for (const Moment& m : again) {
            SCOPED_TRACE(m.file);
            AnswerFileDialog(path(m.file));
            ScriptedBoxes boxes;
            m.action->trigger();
            EXPECT_EQ(Shown(boxes), (Texts{said(settings, "La cartella non esiste.")}));
        }
        ScriptedBoxes boxes;
        // A failed write is reported, but it does not keep the window from closing.
        EXPECT_TRUE(window->close());
        EXPECT_EQ(Shown(boxes), (Texts{said(settings, "La cartella non esiste.")}));
    }
    // The environment is back to what it was, and the setting still names the archive of the first
    // round: the later names were used but could not be written.
    EXPECT_EQ(setting(), path("nuovo.dat"));
    // The next start opens the archive the setting names.
    window = Open();
    EXPECT_EQ(S(window->archivio->GetArchive()), path("nuovo.dat"));

    // A disk that takes no more bytes; the archive, unchanged, is not written.
    const std::string settings = TRegistry::FileOf(HKEY_CURRENT_USER).toStdString();
    {
        AnswerFileDialog(path("vecchio.dat"));
        ScriptedBoxes boxes;
        FileSizeLimit full(1);
        window->actCarica->trigger();
        // The archive is opened all the same; only the note of its name fails. That is why two
        // equal boxes are expected, one from opening and one from closing.
        EXPECT_EQ(S(window->archivio->GetArchive()), path("vecchio.dat"));
        EXPECT_TRUE(window->close());
        const std::string cause = "Il file supera la dimensione massima consentita.";
        EXPECT_EQ(Shown(boxes), (Texts{said(settings, cause.c_str()), said(settings, cause.c_str())}));
    }
    // The program holds the value unwritten; the file the next start reads still names the other.
    EXPECT_NE(ReadAll(settings.c_str()).find("Archive=" + path("nuovo.dat") + "\n"), std::string::npos);
}

// A file an Italian spreadsheet saved: decimal commas, its own code page or UTF-8. Rows matched
// by key are updated and counted with the added ones; a piece that is no number is named and
// leaves the row's value as it was.
TEST_F(MainWindowActions, AnImportReadsNumbersAsTypedAndCountsTheRowsItWrote)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int a1 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "A1"}, {"SupVirt", 10.0}, {"Ordine", 1}});
    const int a2 = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "A2"}, {"SupVirt", 20.0}, {"Ordine", 2}});
    ReloadAll();
    window->SelectPage(window->tbsUnita);
    const std::string file = (dir.path / "unita.txt").string();
    // Reads the stored number through Get, so the comparison does not depend on the decimal
    // separator of the session.
    const auto surface = [&](const char* inside) {
        return Get(std::string("select SupVirt from Unita where Interno='") + inside + "'");
    };
    // The three rows differ in how they are treated. The first two carry the keys of A1 and A2 and
    // update them; the third has an empty key and is added. In the numbers a lone comma or a lone
    // point is the decimal sign: 126,93 gives 126.93 and 1.250 gives 1.25, not 1250.
    const std::string head = "idUnita\tInterno\tSupVirt\tNote\r\n" + std::to_string(a1) + "\tA1\t126,93\t";
    const std::string rest = "\r\n" + std::to_string(a2) + "\tA2\t1.250\t\r\n\tA3\t7,5\t\r\n";
    for (const std::string& note : {std::string("soffitta pi\xF9 alta"), std::string("soffitta pi\xC3\xB9 alta")}) {
        SCOPED_TRACE(note);
        // A3 has no key in the file, so each import adds it again. Removing it first keeps the
        // total at 3 in both rounds.
        window->archivio->SqlExecute("delete from Unita where Interno='A3'");
        window->tblUnita->Reload(true);
        std::ofstream(file, std::ios::binary) << head + note + rest;
        AnswerFileDialog(file);
        ScriptedBoxes boxes;
        window->actImportaDaFile->trigger();
        EXPECT_EQ(Shown(boxes), (Texts{"Importate 3 righe."}));
        EXPECT_DOUBLE_EQ(surface("A1"), 126.93);
        EXPECT_DOUBLE_EQ(surface("A2"), 1.25);
        EXPECT_DOUBLE_EQ(surface("A3"), 7.5);
        EXPECT_EQ(S(window->archivio->QueryStr("select Note from Unita where Interno='A1'", "", false)),
                  "soffitta pi\xF9 alta");
        EXPECT_EQ(Count("select * from Unita"), 3);
    }

    // "molto" is no number, and "1.000,5" has both a point and a comma, which is refused as well.
    // Both rows still count as imported, since their other columns are written.
    std::ofstream(file, std::ios::binary) << "idUnita\tInterno\tSupVirt\r\n" + std::to_string(a1) +
                                                 "\tA1\tmolto\r\n\tA4\t1.000,5\r\n";
    AnswerFileDialog(file);
    ScriptedBoxes boxes;
    window->actImportaDaFile->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    // Rows are numbered from 1 without the heading, so A1 is "riga 1" and the new A4 "riga 2". The
    // column is given by the name it has in the file.
    EXPECT_EQ(boxes.shown[0].text, "Importate 2 righe.\n\nQuesti valori non sono numeri adatti alla loro colonna e "
                                   "non sono stati scritti:\nriga 1, colonna \"SupVirt\": \"molto\"\n"
                                   "riga 2, colonna \"SupVirt\": \"1.000,5\"");
    EXPECT_DOUBLE_EQ(surface("A1"), 126.93);
    // A4 is a new row, so there was no earlier value to keep and the refused number leaves it at
    // 0.
    EXPECT_DOUBLE_EQ(surface("A4"), 0);
}

// The units of one condominium exported and imported into another are added there as its own:
// new keys, its id; the first condominium's units and parameters stay as they were.
TEST_F(MainWindowActions, AnImportIntoAnotherCondominiumAddsItsRowsAsNewOnes)
{
    const int aurora = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}, {"Ordine", 1}});
    const int borea = Add("Condomini", "idCondominio", {{"Nome", "Borea"}, {"Ordine", 2}});
    const int kw = Add("Parametri", "idParametro", {{"idCondominio", aurora}, {"Codice", "KW"}});
    std::vector<int> first;
    for (const char* inside : {"A1", "A2", "A3"}) {
        first.push_back(Add("Unita", "idUnita", {{"idCondominio", aurora}, {"Interno", inside}, {"SupVirt", 5.5}}));
        Add("ParametriUnita", "idParametroUnita",
            {{"idCondominio", aurora}, {"idParametro", kw}, {"idUnita", first.back()}, {"Valore", 674.0}});
    }
    // Puts every field of every row into one text, so that a change in any column shows up,
    // including columns this test does not name.
    const auto snapshot = [&](const char* sql) {
        std::string text;
        const int handle = window->archivio->SqlQuery(sql, "");
        for (int r = 0; r < window->archivio->SqlGetRowCount(handle); ++r) {
            window->archivio->SqlSetCurrentRow(handle, r);
            quilbase::clsCStrings values;
            window->archivio->SqlGetAllFieldValues(handle, values);
            for (int i = 0; i < values.Count(); ++i) text += S(values.ValueAt(i)) + "|";
            text += ";";
        }
        window->archivio->SqlClose(handle);
        return text;
    };
    const char* const auroraUnits = "select * from Unita where idCondominio=";
    const std::string units = snapshot((auroraUnits + std::to_string(aurora)).c_str());
    const std::string parameters = snapshot("select * from ParametriUnita");
    ReloadAll();
    window->tblCondomini->SetCurrentRow(0);
    window->SelectPage(window->tbsUnita);
    const std::string file = (dir.path / "unita.txt").string();
    AnswerFileDialog(file);
    window->actEsportaSuFile->trigger();
    ASSERT_TRUE(std::filesystem::exists(file));

    window->SelectPage(window->tbsCondomini);
    window->tblCondomini->SetCurrentRow(1);
    window->SelectPage(window->tbsUnita);
    ASSERT_EQ(window->tblUnita->GetRowCount(), 0);
    AnswerFileDialog(file);
    ScriptedBoxes boxes;
    window->actImportaDaFile->trigger();
    EXPECT_EQ(Shown(boxes), (Texts{"Importate 3 righe."}));
    EXPECT_EQ(snapshot((auroraUnits + std::to_string(aurora)).c_str()), units);
    // The file holds the keys of Aurora's units, to which these parameters belong. An import that
    // matched by key alone would have changed or moved those units.
    EXPECT_EQ(snapshot("select * from ParametriUnita"), parameters);
    EXPECT_EQ(Count("select * from Unita where idCondominio=" + std::to_string(borea)), 3);
    EXPECT_EQ(Count("select * from Unita where idCondominio=" + std::to_string(borea) + " and SupVirt=5.5"), 3);
    std::set<int> keys;
    const int handle = window->archivio->SqlQuery("select idUnita from Unita", "");
    for (int r = 0; r < window->archivio->SqlGetRowCount(handle); ++r) {
        window->archivio->SqlSetCurrentRow(handle, r);
        keys.insert(window->archivio->SqlGetIntFieldByColumn(handle, 0, -1));
    }
    window->archivio->SqlClose(handle);
    // Three units of Aurora and three of Borea with six different keys. The set drops duplicates,
    // so a reused key would make it smaller.
    EXPECT_EQ(keys.size(), 6u);
}

// 300 units failing on one table's formula make one line; a list taller than the screen scrolls
// inside its box, which stays on the screen with its button.
TEST_F(MainWindowActions, TheRecalculationsFailureBoxFitsTheScreen)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int group = Add("Gruppi", "idGruppo", {{"idCondominio", cond}, {"Nome", "Tutti"}});
    std::vector<int> units;
    for (int i = 1; i <= 300; ++i) {
        const std::string inside = "A" + std::to_string(i);
        units.push_back(Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", inside.c_str()}, {"Ordine", i}}));
        Add("UnitaGruppo", "idUnitaGruppo", {{"idCondominio", cond}, {"idGruppo", group}, {"idUnita", units.back()}});
    }
    for (int i = 1; i <= 60; ++i) {
        // "1m", "2m" and so on are no valid formulas, and each belongs to a different portion, so
        // they cannot be joined and give 60 lines. The table's formula, which ends in an operator,
        // fails for all 300 units and gives one.
        const std::string name = "Stanza " + std::to_string(i), formula = std::to_string(i) + "m";
        Add("Porzioni", "idPorzione",
            {{"idCondominio", cond}, {"idUnita", units[0]}, {"Nome", name.c_str()}, {"SupForm", formula.c_str()},
             {"AltForm", "1"}, {"Ordine", i}});
    }
    Add("Tabelle", "idTabella",
        {{"idCondominio", cond}, {"idGruppo", group}, {"Nome", "Scala"}, {"Formula", "SUPERFICIE*"}, {"Decimali", 2},
         {"Ordine", 1}});
    ReloadAll();
    std::string text;
    QRect room, frame, button;
    // The question and the result are both message boxes. The handler for the second is registered
    // inside the first and before Yes is clicked, because the result box opens while that click is
    // still being handled.
    WhenShown<QMessageBox>([&](QMessageBox& question) {
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            text = T(box.text());
            room = box.screen()->availableGeometry();
            frame = box.frameGeometry();
            QAbstractButton* ok = box.buttons().value(0);
            ASSERT_NE(ok, nullptr);
            // In screen coordinates, like the box's frame, so that both can be compared with the
            // screen's free area. It is measured before the click, which closes the box.
            button = QRect(ok->mapToGlobal(QPoint(0, 0)), ok->size());
            ok->click();
        });
        QAbstractButton* yes = question.button(QMessageBox::Yes);
        ASSERT_NE(yes, nullptr) << T(question.text());
        yes->click();
    });
    window->actRicalcola->trigger();
    EXPECT_NE(text.find("\nTabella 'Scala', Formula, 300 unità ('A1', 'A2', 'A3', 'A4', 'A5', ...): SUPERFICIE* ("),
              std::string::npos)
        << text;
    // Each failure stands on a line of its own after the heading: 60 for the portions and 1 for
    // the table make 61 line breaks.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 61) << text;
    EXPECT_LE(room.width(), 1366);
    EXPECT_LE(room.height(), 768);
    EXPECT_TRUE(room.contains(frame)) << frame.height() << " in " << room.height();
    EXPECT_TRUE(room.contains(button));
    EXPECT_TRUE(button.isValid());
}

TEST_F(MainWindowActions, CopyOnTheMillesimiTabCopiesTheMillesimi)
{
    BuildWorkedCondominium(*window->archivio, calc);
    ReloadAll();
    {
        ScriptedBoxes boxes({IDYES});
        window->actRicalcola->trigger();
    }
    window->tblTabelle->First();
    window->tblTabelle->Refresh(64);
    for (int i = 0; i < window->pagDatiTabelle->count(); ++i)
        if (window->pagDatiTabelle->tabText(i) == "Millesimi") window->pagDatiTabelle->setCurrentIndex(i);
    ScriptedBoxes boxes;
    window->actCopia->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text.rfind("Ho copiato la tabella di dati negli appunti.\r\rPuoi usare", 0), 0u);
    EXPECT_NE(boxes.shown[0].text.find("I decimali sono scritti con il punto."), std::string::npos);
    quilbase::clsStrings expected;
    // Written from the same dataset with the options the copy is expected to use. The two
    // expectations on the point and the comma then check the text itself, whatever those options
    // do.
    window->tblMillesimi->SaveToList(expected, false, 0, false, quilbase::clsCInts(), true);
    const std::string copied = T(QGuiApplication::clipboard()->text());
    EXPECT_EQ(copied, S(expected.Join("\n")));
    // An export: decimals after a point in every session.
    EXPECT_NE(copied.find('.'), std::string::npos) << copied;
    EXPECT_EQ(copied.find(','), std::string::npos) << copied;
    // A heading and the three units of the first table.
    EXPECT_EQ(expected.Count(), 4);
}

TEST_F(MainWindowActions, MergingTheArchiveIntoItselfDoublesCondominiumsPersonsAndUnits)
{
    const WorkedIds ids = BuildWorkedCondominium(*window->archivio, calc);
    Add("Persone", "idPersona", {{"idCondominio", ids.cond}, {"Nominativo", "Rossi"}});
    ReloadAll();
    // The merge reads the chosen file and not the open archive, so the rows have to be saved
    // first. Otherwise there would be nothing in the file to double.
    window->actOk->trigger();
    const std::string file = S(window->archivio->GetArchive());
    AnswerFileDialog(file);
    window->actUnisci->trigger();
    EXPECT_EQ(S(window->archivio->GetArchive()), file);
    EXPECT_EQ(Count("select * from Condomini"), 2);
    EXPECT_EQ(Count("select * from Persone"), 2);
    EXPECT_EQ(Count("select * from Unita"), 6);
    // The merged condominium gets a new key, and with two condominiums in the archive the one that
    // differs from the original must be the copy.
    const int copy = static_cast<int>(Get("select idCondominio from Condomini where idCondominio<>" +
                                          std::to_string(ids.cond)));
    EXPECT_GT(copy, 0);
    EXPECT_EQ(Count("select * from Unita where idCondominio=" + std::to_string(copy)), 3);
    EXPECT_EQ(Count("select * from Persone where idCondominio=" + std::to_string(copy)), 1);
    // Portions are not merged.
    EXPECT_EQ(Count("select * from Porzioni"), 4);
    EXPECT_EQ(window->tblCondomini->GetRowCount(), 2);
}

TEST_F(MainWindowActions, OpeningAFileTooSmallToBeAnArchiveOpensTheDefaultArchive)
{
    // The dialog lets only existing files be chosen; a stub stands for a missing archive.
    const std::filesystem::path stub = dir.path / "stub.dat";
    std::FILE* file = std::fopen(stub.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("not an archive", file);
    std::fclose(file);
    AnswerFileDialog(stub.string());
    window->actCarica->trigger();
    // The file cannot be opened as an archive, and the window does not stay without one: it ends
    // up on the default archive, connected.
    EXPECT_EQ(S(window->archivio->GetArchive()), S(program.DefaultArchivePath()));
    EXPECT_TRUE(window->archivio->GetConnected());
}

TEST_F(MainWindowActions, SavingUnderANameKeepsTheArchiveOpenUnderIt)
{
    Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const std::string file = (dir.path / "copia.dat").string();
    AnswerFileDialog(file);
    window->actSalva->trigger();
    EXPECT_EQ(S(window->archivio->GetArchive()), file);
    EXPECT_TRUE(window->archivio->GetConnected());
    EXPECT_NE(T(window->windowTitle()).find("copia.dat"), std::string::npos);
    EXPECT_EQ(Count("select * from Condomini"), 1);
}

TEST_F(MainWindowActions, ShowingAndHidingTheDetailsTwiceRestoresThePage)
{
    EXPECT_FALSE(window->pagDatiCondomini->isHidden());
    window->actMostra->trigger();
    EXPECT_TRUE(window->pagDatiCondomini->isHidden());
    // Handle 1 is the bar between the list and the details. It has to disappear along with the
    // details, or a bar with nothing to resize would stay on the page.
    EXPECT_TRUE(window->splitCondomini->handle(1)->isHidden());
    window->actMostra->trigger();
    EXPECT_FALSE(window->pagDatiCondomini->isHidden());
    EXPECT_FALSE(window->splitCondomini->handle(1)->isHidden());
}

TEST_F(MainWindowActions, TheChosenFormulaGoesIntoTheCurrentTable)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int table = Add("Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", "Generale"}});
    ReloadAll();
    window->SelectPage(window->tbsTabelle);
    // Cancelled: nothing is written.
    window->cmdFormule->click();
    EXPECT_EQ(S(window->archivio->QueryStr(clsString("select Formula from Tabelle where idTabella=") + table, "", false)),
              "");
    dialogs.choices = {0};
    window->cmdFormule->click();
    const std::string formula =
        S(window->archivio->QueryStr(clsString("select Formula from Tabelle where idTabella=") + table, "", false));
    EXPECT_FALSE(formula.empty());
    auto* edit = window->findChild<QLineEdit*>("txtTabelleFormula");
    ASSERT_NE(edit, nullptr);
    EXPECT_EQ(T(edit->text()), S(ToClsString(QString::fromLatin1(formula.c_str()))));
    // The focus goes to the edit, so that the chosen formula can be adapted at once.
    EXPECT_TRUE(edit->hasFocus());
}

TEST_F(MainWindowActions, ADoubleClickOnAHeadingShowsOrHidesTheGroupGrid)
{
    // Read and not assumed, so the test holds whether the grid starts shown or hidden: the first
    // call must reverse the state and the second restore it.
    const bool hidden = window->grdGruppi->Widget()->isHidden();
    // The "Condomini" heading is the first label of its page.
    TQuilLabel* heading = nullptr;
    for (int i = 0; i < window->ComponentCount() && !heading; ++i) {
        auto* label = dynamic_cast<TQuilLabel*>(window->Components(i));
        if (label && window->tbsCondomini->isAncestorOf(label->Widget())) heading = label;
    }
    ASSERT_NE(heading, nullptr);
    QTest::mouseDClick(heading->Widget(), Qt::LeftButton);
    EXPECT_NE(window->grdGruppi->Widget()->isHidden(), hidden);
    window->lblGruppiDblClick();
    EXPECT_EQ(window->grdGruppi->Widget()->isHidden(), hidden);
}

TEST_F(MainWindowActions, ARecalculationWithFailingFormulasEndsWithTheirListInsteadOfOk)
{
    const int cond = Add("Condomini", "idCondominio", {{"Nome", "Aurora"}});
    const int unit = Add("Unita", "idUnita", {{"idCondominio", cond}, {"Interno", "1"}});
    // The surface formula is complete and the height's "2*" lacks its second factor, so one
    // failing formula is enough to replace the final "Ok" by the list.
    Add("Porzioni", "idPorzione",
        {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", "Sala"}, {"SupForm", "3*4"}, {"AltForm", "2*"}});
    ReloadAll();
    ScriptedBoxes boxes({IDYES});
    window->actRicalcola->trigger();
    // The question and the list. A third box would mean that "Ok" was shown as well.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text.rfind("Formule non calcolate (valgono 0):", 0), 0u) << boxes.shown[1].text;
    EXPECT_NE(boxes.shown[1].text.find("2*"), std::string::npos);
}
