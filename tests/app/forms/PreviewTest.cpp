// The preview window driven from the main window's print command: which report each page opens,
// the page status and navigation, dragging the page, the first-time set-up of a module, the
// outputs (PDF, JPEG pages, clipboard) and the window's lifetime.
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "PdfTools.h"
#include "RecordingCanvas.h"
#include "WPPDFPrinter.h"
#include "GTable.h"
#include "Quilstyle.h"
#include "Preview.h"
#include "ModalWindows.h"
#include "OpenedUrls.h"
#include "ScriptedDialogs.h"
#include "WorkedCondominium.h"
#include "clsArchivio.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
#include "clsStampaMibo.h"
#include "clsWindowDialogs.h"
#include "TfrmSceltaLista.h"
#include "UserKeys.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QButtonGroup>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTableWidget>
#include <QFileDialog>
#include <QFontDialog>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <fstream>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// Qt text to UTF-8 std::string, so that a failed comparison prints readably in GoogleTest's
// messages.
std::string T(const QString& text) { return text.toStdString(); }

// Accepts the next file dialog as it comes up, with the file it proposes.
void AcceptFileDialog(std::string& proposed)
{
    // The timer has to be armed before the action that opens the dialog, because that action
    // blocks in the dialog's own event loop and the timer fires there. If no file dialog is the
    // active modal widget yet, the function arms itself again and looks on the next pass. proposed
    // is held by reference, so the caller's string must outlive the dialog.
    QTimer::singleShot(0, [&proposed] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return AcceptFileDialog(proposed);
        // value(0) gives an empty string when nothing is selected, so the caller's comparison
        // fails instead of reading past the list.
        proposed = T(dialog->selectedFiles().value(0));
        // accept is protected in QFileDialog; invoking the slot by name reaches it all the same.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// The override has an empty body, so a command that asks for the product page does nothing during
// a test.
class Program : public clsMibo {
public:
    void OpenProductPage() override {}
};

// Fixture for the tests below: a main window on a scratch home, with scripted dialogs behind it. A
// test adds rows straight to the archive, calls Print on a page and works on the preview it
// returns. Previews are children of the main window, so those still open at the end go with it in
// TearDown.
class PreviewWindow : public ScratchHome {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        // A fatal failure in SetUp makes GoogleTest skip the test's body, so the tests can use the
        // window without checking it again.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // Both objects get the address of the fixture's own member, which is why TearDown takes
        // the pointers back.
        calc.Dialogs = &dialogs;
        program.SetDialogs(&dialogs);
    }
    void TearDown() override
    {
        // The window goes first: it was built on program and calc, and whatever it does while it
        // is destroyed still finds them and the scripted dialogs in place. The pointers are
        // cleared after it.
        window.reset();
        calc.Dialogs = nullptr;
        program.SetDialogs(nullptr);
    }

    // Looked up at each call, so a test that makes the window change archive gets the one in use
    // at that moment.
    TOrtanisArchive& Archive() { return *window->archivio; }
    int Add(const char* table, const char* key, std::initializer_list<std::pair<const char*, Value>> values)
    {
        // Returns the new row's id, which the callers put into the rows that refer to it.
        return AddRow(Archive(), table, key, values);
    }
    // An empty result stands both for no such row and for a row whose field is empty; a test that
    // cares about the difference has to query a field that is filled in every row, as the reset
    // test does with idModulo.
    std::string Query(const std::string& sql) { return S(Archive().QueryStr(sql.c_str(), "", false)); }

    // A condominium whose tables report takes several pages: one table, a row a unit.
    int BigCondominium(int units)
    {
        // The rows go in from parent to child, since each needs the id of the one before:
        // condominium, table, then for each unit its own row and the share of 1.5 that ties it to
        // the table. The tests use 120 units when they need at least two pages and 3 when the
        // number of pages does not matter. The unit numbers are what the grid and search tests
        // look for, as in "Interno 119".
        const int cond = Add("Condomini", "idCondominio", {{"Nome", "Grande"}});
        const int table = Add("Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", "Generale"}, {"Ordine", 1}});
        for (int i = 1; i <= units; ++i) {
            // The temporary string lives to the end of the whole statement, so the pointer from
            // c_str() is still good while the row is added.
            const int unit = Add("Unita", "idUnita",
                                 {{"idCondominio", cond}, {"Interno", std::to_string(i).c_str()}, {"Ordine", i}});
            Add("Millesimi", "idMillesimo",
                {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}, {"Millesimi", 1.5}});
        }
        return cond;
    }
    void Show(QWidget* page)
    {
        // The rows were written to the archive behind the window's back; without the reload the
        // window would select a page on the list it had read before.
        window->tblCondomini->Reload(true);
        window->SelectPage(page);
    }
    std::vector<TfrmPreview*> Previews() const
    {
        // A preview that was closed but not yet deleted is still a child and still counted, so a
        // test that expects none calls Deleted() first.
        std::vector<TfrmPreview*> previews;
        for (QObject* child : window->children())
            if (auto* preview = dynamic_cast<TfrmPreview*>(child)) previews.push_back(preview);
        return previews;
    }
    // The print command on the page; the one preview it opened, shown.
    TfrmPreview* Print(QWidget* page)
    {
        // Counts the previews before and after the command instead of expecting exactly one,
        // because earlier previews may still be open. Any change other than one more gives
        // nullptr, which the caller has to check.
        Show(page);
        const size_t before = Previews().size();
        window->actStampa->trigger();
        const std::vector<TfrmPreview*> previews = Previews();
        if (previews.size() != before + 1) return nullptr;
        // Qt appends a new child at the end of the parent's list, so the last preview is the one
        // just opened.
        TfrmPreview* preview = previews.back();
        // EXPECT and not ASSERT: GoogleTest's fatal assertions return without a value, which a
        // function with a result cannot do.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        return preview;
    }
    static std::string Status(const TfrmPreview& preview) { return T(preview.barPanel->text()); }
    // A window deleted through deleteLater stays alive until the event loop handles the deferred
    // deletion. A test body has no running loop, so this delivers those events at once, for all
    // objects; after it a QPointer to the closed preview is null.
    static void Deleted() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // The stored module of the name, with its "versione" set to 0 as an old archive has it.
    void StoreOldModule(const char* name)
    {
        // The replacement works on the exact tag text of the default module. The row is inserted,
        // not updated, so call this while no module of the name is stored, and before Print, which
        // reads it.
        const clsString text = clsStampa::DefaultModuleText(name).Replaced("<versione>1</versione>",
                                                                            "<versione>0</versione>");
        Archive().SqlExecute("insert into ZSYSMODULI(Nome,Configurazione) values(" + clsString(name).Quote('\'') + "," +
                             text.Quote('\'') + ")");
    }
    std::string StoredModule(const char* name)
    {
        // Gives the module's stored text. The tests search it for whole tags such as
        // <LeftMargin>20</LeftMargin>, so that a 20 elsewhere in the text does not count.
        return Query("select Configurazione from ZSYSMODULI where Nome=" + S(clsString(name).Quote('\'')));
    }

    // Declared before the window, which is built on program and calc, so that they also outlive it
    // by the order of destruction.
    Program program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    // Answers the choices the program asks for. A test queues an answer in it before it prints a
    // page that asks, as the answer is wanted while the command is still running.
    ScriptedDialogs dialogs;
};

// The status counts pages from 1, and the commands stop at both ends instead of wrapping round.
TEST_F(PreviewWindow, TablesOpenStampaOnPageOneAndNavigate)
{
    BigCondominium(120);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(T(preview->windowTitle()), "Stampa");
    EXPECT_EQ(S(preview->GetReport()->GetName()), "Tabelle");
    const int pages = preview->grd.TotalPages();
    ASSERT_GE(pages, 2);
    const std::string of = " di " + std::to_string(pages);
    EXPECT_EQ(Status(*preview), "pag. 1" + of);

    struct Step {
        QAction* action;
        int page;
    };
    // Each step starts where the one before ended. With 5 pages: back on page 1 stays at 1,
    // forward gives 2, the end gives 5, forward stays at 5, back gives 4, the start gives 1.
    const Step steps[] = {{preview->actIndietro, 1}, {preview->actAvanti, 2}, {preview->actFine, pages},
                          {preview->actAvanti, pages}, {preview->actIndietro, pages - 1}, {preview->actInizio, 1}};
    for (const Step& step : steps) {
        step.action->trigger();
        EXPECT_EQ(Status(*preview), "pag. " + std::to_string(step.page) + of) << T(step.action->objectName());
    }

    // The "griglia" tab shows the report's cells.
    preview->pagViste->setCurrentWidget(preview->tbsGriglia);
    // "Interno 120" is the last unit added, so finding it while the preview stands on page 1 shows
    // that the grid holds the whole report and not just the current page.
    bool found = false;
    for (int row = 0; row < preview->grdGriglia.RowCount(); ++row)
        for (int col = 0; col < preview->grdGriglia.ColCount(); ++col)
            found = found || T(preview->grdGriglia.Cells(col, row)) == "Interno 120";
    EXPECT_TRUE(found);
}

TEST_F(PreviewWindow, EachPageOpensItsReportAndTheOthersNothing)
{
    // Wanted for the rows it writes; the ids it returns are not needed here.
    const WorkedIds ids = BuildWorkedCondominium(Archive(), calc);
    (void)ids;
    // No preview has been opened so far, so an empty list after each command is enough to show
    // that these four pages print nothing.
    for (QWidget* page : {window->tbsCondomini, window->tbsPersone, window->tbsGruppi, window->tbsDocumenti}) {
        Show(page);
        window->actStampa->trigger();
        EXPECT_TRUE(Previews().empty()) << T(page->objectName());
    }
    struct Case {
        QWidget* page;
        const char* module;
        int choice;
        int mode;
    };
    // A choice of -1 means that no answer is queued for the page; those reports have the mode
    // kNoQuantity. The other two ask for a quantity: the choice 1 is expected to give mode 3 and
    // the choice 2 mode 4. The module's name is compared as bytes, with the à as the single
    // Latin-1 byte E0.
    const Case cases[] = {
        {window->tbsCoefficienti, "Coefficienti", -1, clsStampaMibo::kNoQuantity},
        {window->tbsTabelle, "Tabelle", -1, clsStampaMibo::kNoQuantity},
        {window->tbsUnita, "Superficie Unit\xE0", 1, 3},
        {window->tbsPorzioni, "Superficie Porzioni", 2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.module);
        // Queued before Print, because the command asks for the choice before it opens the
        // preview.
        if (c.choice >= 0) dialogs.choices.push_back(c.choice);
        TfrmPreview* preview = Print(c.page);
        ASSERT_NE(preview, nullptr);
        const auto* report = dynamic_cast<const clsStampaMibo*>(preview->GetReport());
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(S(report->GetName()), c.module);
        EXPECT_EQ(report->GetMode(), c.mode);
        EXPECT_GT(preview->grd.GetRows(), 1);
    }
}

// Uses the real chooser window in place of the scripted answers, so the keys go through its own
// list.
TEST_F(PreviewWindow, ThePrintTypeChooserOpensNothingOnEscapeAndChoosesOnEnter)
{
    BuildWorkedCondominium(Archive(), calc);
    // A local object: calc must stop pointing at it before the test ends, as the last line does.
    clsWindowDialogs chooser(window.get());
    calc.Dialogs = &chooser;
    struct Case {
        QWidget* page;
        int downs; // Down keys in the list: the first selects its first entry
        Qt::Key key;
        int mode; // -1: no preview
    };
    // The first Down selects the first entry, so two of them reach the second and three the third:
    // modes 3 and 4, the same as the choices 1 and 2 of the scripted test above. Escape must open
    // nothing even with an entry selected, and both Return and the keypad's Enter must choose.
    const Case cases[] = {
        {window->tbsUnita, 0, Qt::Key_Escape, -1},
        {window->tbsPorzioni, 2, Qt::Key_Escape, -1},
        {window->tbsUnita, 2, Qt::Key_Return, 3},
        {window->tbsPorzioni, 3, Qt::Key_Enter, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(T(c.page->objectName()) + " " + std::to_string(c.downs) + " " + std::to_string(c.key));
        std::string title;
        // Armed before the command, since the chooser blocks in its own event loop and the timer
        // fires there. There is no second try: the chooser must already be the active modal widget
        // when the timer fires. The assertion leaves only the lambda; the check of the title below
        // then fails too, because title stays empty.
        QTimer::singleShot(0, [&] {
            auto* list = dynamic_cast<TfrmSceltaLista*>(QApplication::activeModalWidget());
            ASSERT_NE(list, nullptr);
            title = T(list->windowTitle());
            for (int i = 0; i < c.downs; ++i) QTest::keyClick(list->lst, Qt::Key_Down);
            QTest::keyClick(list->lst, c.key);
        });
        // The previews of earlier cases stay open, so each case compares with the count it started
        // from.
        const size_t before = Previews().size();
        Show(c.page);
        window->actStampa->trigger();
        EXPECT_EQ(title, "Scelta tipo");
        const std::vector<TfrmPreview*> previews = Previews();
        // The title was checked just before, so a case with no preview is known to have shown the
        // chooser and not merely to have done nothing.
        if (c.mode < 0) {
            EXPECT_EQ(previews.size(), before);
            continue;
        }
        ASSERT_EQ(previews.size(), before + 1);
        EXPECT_EQ(dynamic_cast<const clsStampaMibo*>(previews.back()->GetReport())->GetMode(), c.mode);
        EXPECT_GT(previews.back()->grd.GetRows(), 1);
    }
    // Back to the fixture's object before chooser goes out of scope, so that the window's
    // destruction in TearDown does not meet a pointer to a dead local.
    calc.Dialogs = &dialogs;
}

TEST_F(PreviewWindow, NothingOpensWithoutACondominiumOrAReport)
{
    // The archive has no condominium yet, so the print command has nothing to report on. The call
    // further down covers the other way in, a null report given directly, which must return
    // nullptr and leave no window behind.
    Show(window->tbsTabelle);
    window->actStampa->trigger();
    EXPECT_TRUE(Previews().empty());
    EXPECT_EQ(ShowPreview(nullptr, 1, false, false, window.get()), nullptr);
    EXPECT_TRUE(Previews().empty());
}

TEST_F(PreviewWindow, DraggingThePageStopsEightPixelsInsideThePanel)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    QWidget* page = preview->grd.Widget();
    const int width = page->width(), height = page->height();
    // The drags below press at points up to 50 pixels in; the page must be tall enough for them to
    // fall on it.
    ASSERT_GT(height, 100);
    // One whole drag with the left button: from is a point on the page and by the distance asked
    // for, which the page may cut short at its limits.
    const auto drag = [&](QPoint from, QPoint by) {
        QTest::mousePress(page, Qt::LeftButton, {}, from);
        // Positions are the page's own: they move with it.
        QTest::mouseMove(page, from + by);
        QTest::mouseRelease(page, Qt::LeftButton, {}, page->mapFromGlobal(page->mapToGlobal(from + by)));
    };
    // Far past the limit to the upper left: a page 600 pixels wide would stop at x = 8 - 600 =
    // -592, which leaves its last 8 pixels in view. The opposite drag stops with the page's corner
    // at (8, 8).
    drag({50, 50}, {-5000, -5000});
    EXPECT_EQ(page->pos(), QPoint(8 - width, 8 - height));
    drag({50, 50}, {5000, 5000});
    EXPECT_EQ(page->pos(), QPoint(8, 8));
    // A move inside the limits is followed exactly: from (8, 8) by (-10, -20) to (-2, -12).
    drag({40, 40}, {-10, -20});
    EXPECT_EQ(page->pos(), QPoint(-2, -12));

    // A press on the first row or column starts no drag in that direction.
    drag({0, 30}, {-10, -10});
    // The press was at x = 0, so only the vertical part counts: y goes from -12 to -22 and x stays
    // at -2. The next drag presses at y = 0 and moves only x, from -2 to -12.
    EXPECT_EQ(page->pos(), QPoint(-2, -22));
    drag({30, 0}, {-10, -10});
    EXPECT_EQ(page->pos(), QPoint(-12, -22));

    // After the release, moving does nothing.
    QTest::mouseMove(page, {20, 20});
    QTest::mouseMove(page, {90, 90});
    EXPECT_EQ(page->pos(), QPoint(-12, -22));

    // The wheel jumps to the page's bottom or top and uses the horizontal offset as the vertical
    // one too. With x at -12, true puts the page's lower edge 12 pixels below the panel's, and
    // false puts its top at -12.
    preview->MouseWheel(true);
    EXPECT_EQ(page->y(), preview->panGrid->height() - page->x() - height);
    preview->MouseWheel(false);
    EXPECT_EQ(page->y(), page->x());
}

TEST_F(PreviewWindow, AnOldModuleIsSetUpOnceAndSaved)
{
    BigCondominium(3);
    StoreOldModule("Tabelle");
    // A QPointer, because the window deletes itself after closing: it turns null then, where a
    // plain pointer would dangle.
    QPointer<TfrmPreview> preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // The stored text had version 0; the set-up raises it to 1 and puts in its own margins of 20
    // and the automatic zoom. The version is what keeps it from running again.
    EXPECT_EQ(preview->grd.GetVarInt("versione", 0), 1);
    EXPECT_EQ(preview->grd.PageLeftMargin, 20);
    EXPECT_EQ(preview->grd.PageBottomMargin, 20);
    EXPECT_TRUE(preview->grd.GetAutoZoom());

    // Leaving the preview also writes the module to the archive, which the stored text is then
    // searched for.
    preview->actEsci->trigger();
    Deleted();
    EXPECT_TRUE(preview.isNull());
    const std::string stored = StoredModule("Tabelle");
    EXPECT_NE(stored.find("<versione>1</versione>"), std::string::npos) << stored;
    EXPECT_NE(stored.find("<LeftMargin>20</LeftMargin>"), std::string::npos) << stored;

    // Set up once: a margin the user gives later stays.
    Archive().SqlExecute("update ZSYSMODULI set Configurazione=" +
                         clsString(stored.c_str()).Replaced("<LeftMargin>20</LeftMargin>", "<LeftMargin>35</LeftMargin>")
                             .Quote('\'') +
                         " where Nome='Tabelle'");
    TfrmPreview* again = Print(window->tbsTabelle);
    ASSERT_NE(again, nullptr);
    // The stored version is 1 by now, so the set-up is skipped: with a second run this would be 20
    // again.
    EXPECT_EQ(again->grd.PageLeftMargin, 35);
}

TEST_F(PreviewWindow, TheFirstSetUpTakesTheModuleFileOnlyFromTheModuleFolders)
{
    BigCondominium(3);
    // A module file as exported from another archive, with a margin of its own.
    const auto write = [](const fs::path& path) {
        // Builds an archive of its own with a single module row and saves it under the path. The
        // margin 77 differs from the default text's 50 and from the set-up's 20, so the margin
        // found later tells which source was used. The version stays at 0, so the file's module is
        // an old one as well.
        fs::create_directories(path.parent_path());
        ortanis::clsArchivio engine;
        const clsString text = clsStampa::DefaultModuleText("Tabelle")
                                   .Replaced("<LeftMargin>50</LeftMargin>", "<LeftMargin>77</LeftMargin>")
                                   .Replaced("<versione>1</versione>", "<versione>0</versione>");
        ASSERT_TRUE(engine.AddRecord("ZSYSMODULI", "idModulo,Nome,Configurazione", "9,'Tabelle'," + text.Quote('\'')));
        ASSERT_TRUE(engine.SaveAs(path.c_str(), 0, ortanis::clsArchivio::kDefaultKey, false, false, false, ""));
    };
    // In the working folder it is never read.
    const fs::path working = fs::current_path();
    // Makes the scratch folder the working one, with a file of the right name in it, so that a
    // search by bare file name would find it.
    fs::current_path(dir.path);
    write(dir.path / "Tabelle.mom");
    StoreOldModule("Tabelle");
    TfrmPreview* first = Print(window->tbsTabelle);
    // Put back before the assertions, so that a failure does not leave the tests that follow in
    // the scratch folder.
    fs::current_path(working);
    ASSERT_NE(first, nullptr);
    // The set-up's own margin: 77 here would mean that the file in the working folder had been
    // read.
    EXPECT_EQ(first->grd.PageLeftMargin, 20);
    // Gone before the module's rows are replaced, so that no open preview still holds the old
    // module.
    delete first;

    // In the user's module folder it is.
    Archive().SqlExecute("delete from ZSYSMODULI");
    StoreOldModule("Tabelle");
    write(dir.path / "data" / "QUIL" / "Mibo" / "Moduli" / "Tabelle.mom");
    TfrmPreview* second = Print(window->tbsTabelle);
    ASSERT_NE(second, nullptr);
    // When the file supplies the module its margin is kept and not overwritten with 20; only the
    // version is raised to 1.
    EXPECT_EQ(second->grd.PageLeftMargin, 77);
    EXPECT_EQ(second->grd.GetVarInt("versione", 0), 1);
    delete second;
    EXPECT_NE(StoredModule("Tabelle").find("<LeftMargin>77</LeftMargin>"), std::string::npos);
}

// The file is handed to the system's opener in both rounds; just the answer differs. When the
// opener accepts, no box appears, and when it refuses, one box tells where the file is.
TEST_F(PreviewWindow, PdfExportWritesTheChosenFileAndOpensItOrSaysWhereItIs)
{
    BigCondominium(120);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    const std::string file = (dir.path / "tabelle.pdf").string();
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        // Without this the second round could pass on the file left by the first.
        fs::remove(file);
        RecordingOpener opener(opens);
        ScriptedBoxes boxes;
        // Armed before the command, which does not return until the dialog is closed.
        AnswerFileDialog(file);
        preview->actPDF->trigger();
        ASSERT_TRUE(fs::exists(file));
        const PdfInfo info = ReadPdfInfo(file.c_str());
        EXPECT_EQ(info.pages, preview->grd.TotalPages());
        EXPECT_TRUE(info.IsA4());
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_EQ(opener.opened[0].toLocalFile().toStdString(), file);
        if (opens) {
            EXPECT_TRUE(boxes.shown.empty());
        } else {
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_EQ(boxes.shown[0].text, "Il PDF è stato scritto in\r\r" + file + "\r\rma non riesco ad aprirlo.");
        }
    }
}

// The files are named after the chosen one, with the page number counted from 1.
TEST_F(PreviewWindow, ImageExportWritesOneJpegAPage)
{
    BigCondominium(120);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    const int pages = preview->grd.TotalPages();
    ASSERT_GE(pages, 2);
    // Starts from the last page, so that the status at the end shows that the export goes back to
    // page 1 and not that it never moved.
    preview->actFine->trigger();
    struct Case {
        const char* chosen;
        const char* base;
    };
    // The extension chosen does not matter: "foto.emf" gives foto1.jpg, foto2.jpg and so on, just
    // as "Tabelle.jpg" gives Tabelle1.jpg.
    for (const Case& c : {Case{"Tabelle.jpg", "Tabelle"}, Case{"foto.emf", "foto"}}) {
        SCOPED_TRACE(c.chosen);
        ScriptedBoxes boxes;
        AnswerFileDialog((dir.path / c.chosen).string());
        preview->actExportImage->trigger();
        for (int i = 1; i <= pages; ++i) {
            const fs::path jpeg = dir.path / (std::string(c.base) + std::to_string(i) + ".jpg");
            ASSERT_TRUE(fs::exists(jpeg)) << jpeg;
            QImage image(QString::fromStdString(jpeg.string()));
            // An image that cannot be read has an empty size, so this also proves that the file is
            // a readable picture, and one at the preview's full size.
            EXPECT_EQ(image.size(), QSize(preview->grd.Picture.Width(), preview->grd.Picture.Height()));
        }
        // One number past the last page: the export must not write a page too many.
        EXPECT_FALSE(fs::exists(dir.path / (std::string(c.base) + std::to_string(pages + 1) + ".jpg")));
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Esportazione di " + std::to_string(pages) + " pagine completata!");
        EXPECT_EQ(Status(*preview), "pag. 1 di " + std::to_string(pages));
    }
}

TEST_F(PreviewWindow, PrintingTheCurrentPageOffersOnlyThatPage)
{
    BigCondominium(120);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    preview->actAvanti->trigger();
    std::vector<int> offered;
    // Reads the dialog's limits and its proposed range, then cancels. On page 2 all four are 2, so
    // the user cannot widen the range to other pages. The vector is captured by reference, which
    // holds because the command returns only after the dialog has closed.
    WhenShown<QPrintDialog>([&](QPrintDialog& dialog) {
        offered = {dialog.minPage(), dialog.maxPage(), dialog.fromPage(), dialog.toPage()};
        dialog.reject();
    });
    ScriptedBoxes boxes;
    preview->actStampaPagina->trigger();
    EXPECT_EQ(offered, (std::vector<int>{2, 2, 2, 2}));
    // Cancelled: nothing printed, nothing said.
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(Status(*preview), "pag. 2 di " + std::to_string(preview->grd.TotalPages()));
}

TEST_F(PreviewWindow, ASecondReportSavesTheFirstsModule)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // Changed in the open preview and not in the archive: it can reach the stored module only if
    // the change of report saves it, under the name of the report that leaves.
    preview->grd.PageTopMargin = 321;
    preview->SetReport(new clsStampaMibo(&Archive(), "Altro", clsStampaMibo::kNoQuantity), 0, false);
    EXPECT_NE(StoredModule("Tabelle").find("<TopMargin>321</TopMargin>"), std::string::npos);
    EXPECT_EQ(S(preview->GetReport()->GetName()), "Altro");
}

TEST_F(PreviewWindow, CopyAsksFirstAndCollatingIsNotAvailable)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // A known text, so that the answer no can be seen to leave the clipboard alone.
    QGuiApplication::clipboard()->setText(QStringLiteral("prima"));
    {
        ScriptedBoxes boxes({IDNO});
        preview->actCopia->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Copio la stampa negli appunti?");
        // The mask drops any other flags, such as a default button, and the comparison asks for
        // the whole set of both constants.
        EXPECT_EQ(boxes.shown[0].flags & (MB_ICONQUESTION | MB_YESNOCANCEL), MB_ICONQUESTION | MB_YESNOCANCEL);
        EXPECT_EQ(T(QGuiApplication::clipboard()->text()), "prima");
    }
    {
        ScriptedBoxes boxes({IDYES});
        preview->actCopia->trigger();
        // The clipboard now holds the report as text, with its first unit in it.
        EXPECT_NE(T(QGuiApplication::clipboard()->text()).find("Interno 1"), std::string::npos);
    }
    ScriptedBoxes boxes;
    preview->actFascicola->trigger();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text, "Funzione non disponibile.");
}

TEST_F(PreviewWindow, ADoubleClickOnEitherToolbarOpensAPictureOfTheWholeWindow)
{
    const fs::path tmp = dir.path / "tmp";
    // A temporary folder of the test's own, made before TMPDIR points to it, so that the picture's
    // place can be checked exactly.
    fs::create_directories(tmp);
    ScopedEnv tmpdir{"TMPDIR", tmp.c_str()};
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // The side toolbar shows with the customisation panel.
    QToolButton* modifica = nullptr;
    // The button has to be looked up by its caption among the toolbar's children, as it is clicked
    // here like a user would.
    for (auto* button : preview->tlbPrint->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("modifica")) modifica = button;
    ASSERT_NE(modifica, nullptr);
    QTest::mouseClick(modifica, Qt::LeftButton);
    ASSERT_TRUE(preview->tlbConfig->isVisible());
    for (QToolBar* bar : {preview->tlbPrint, preview->tlbConfig}) {
        SCOPED_TRACE(T(bar->objectName()));
        // A new recorder for each toolbar, so that the last file is the one this double click
        // opened.
        OpenedUrls opened{"file"};
        // An empty spot at the bar's far end, past its buttons.
        const QPoint spot = bar->orientation() == Qt::Horizontal ? QPoint(bar->width() - 2, 2)
                                                                  : QPoint(2, bar->height() - 2);
        // A spot on a button would give the double click to the button and not to the bar.
        ASSERT_EQ(qobject_cast<QToolButton*>(bar->childAt(spot)), nullptr);
        QTest::mouseDClick(bar, Qt::LeftButton, {}, spot);
        const fs::path picture = opened.LastFile();
        EXPECT_EQ(picture.parent_path(), tmp);
        EXPECT_EQ(picture.extension(), ".bmp");
        // The picture has the size of the whole preview window, not that of the toolbar clicked.
        EXPECT_EQ(QImage(QString::fromStdString(picture.string()), "BMP").size(), preview->size());
    }
}

TEST_F(PreviewWindow, EscapeClosesAndDeletesThePreview)
{
    BigCondominium(3);
    QPointer<TfrmPreview> preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // Set in the open preview alone, so finding it in the stored text proves that closing with
    // Escape saves the module, as the exit command does.
    preview->grd.PageTopMargin = 222;
    QTest::keyClick(preview, Qt::Key_Escape);
    Deleted();
    EXPECT_TRUE(preview.isNull());
    EXPECT_NE(StoredModule("Tabelle").find("<TopMargin>222</TopMargin>"), std::string::npos);
}

TEST_F(PreviewWindow, OpeningAnotherArchiveSavesAndClosesThePreviews)
{
    BigCondominium(3);
    // Taken now, because after the command below the window's archive is another one.
    const std::string first = S(Archive().GetArchive());
    QPointer<TfrmPreview> tables = Print(window->tbsTabelle);
    ASSERT_NE(tables, nullptr);
    tables->grd.PageLeftMargin = 123;
    AnswerFileDialog((dir.path / "nuovo.dat").string());
    // The new archive replaces the one the preview was printed from, so the preview has to save to
    // the old archive before it is changed.
    window->actNuovo->trigger();
    Deleted();
    EXPECT_TRUE(tables.isNull());
    EXPECT_TRUE(Previews().empty());

    // The first file is read by a separate engine, since the window now works on the new archive.
    // The load must return 1.
    ortanis::clsArchivio saved;
    ASSERT_EQ(saved.LoadArchiveFile(first.c_str()), 1);
    const std::string stored =
        S(saved.QueryStr("select Configurazione from ZSYSMODULI where Nome='Tabelle'", "", false));
    EXPECT_NE(stored.find("<LeftMargin>123</LeftMargin>"), std::string::npos) << stored;
    // The new archive has no such row: the preview's module did not end up in the wrong file.
    EXPECT_EQ(Query("select Nome from ZSYSMODULI where Nome='Tabelle'"), "");
}

// Not a test: under Xvfb, shows the worked condominium's tables report and writes a screenshot
// of the screen to $MIBO_SCREENSHOT.
TEST_F(PreviewWindow, ThePageTabSetsTheSheetWithItsFallbacks)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(preview->panPersonalizza->isHidden());
    preview->actPersonalizza->trigger();
    EXPECT_FALSE(preview->panPersonalizza->isHidden());
    // Lengths are in tenths of a millimetre, so 2100 is the 210 mm of an A4 sheet's width; the
    // zoom is shown in percent.
    EXPECT_EQ(T(preview->txtPageWidth->text()), "2100");
    EXPECT_EQ(T(preview->txtPageZoomWidth->text()), "100");

    preview->optOrizzontale->setChecked(true);
    // With the sheet set to lie, the entries list the longer side first.
    EXPECT_EQ(preview->cmbPageSize->findText(QStringLiteral("42.00 cm x 29.70 cm (A3)")), 2);
    // No entry of a sheet of no size is offered.
    EXPECT_EQ(preview->cmbPageSize->count(), 7);
    preview->cmbPageSize->setCurrentIndex(2);
    // setCurrentIndex does not send activated, which Qt keeps for a choice made by the user, so
    // the signal is sent by hand.
    emit preview->cmbPageSize->activated(2);
    EXPECT_EQ(T(preview->txtPageWidth->text()) + "x" + T(preview->txtPageHeight->text()), "4200x2970");
    // The fields already hold a sheet wider than tall, 4200x2970, and the orientation is back to
    // upright.
    EXPECT_TRUE(preview->optVerticale->isChecked());

    preview->ckAutoZoom->setChecked(false);
    preview->pagPersonalizza->setCurrentWidget(preview->tbsPagina);
    // Typed numbers take a comma or a point before their decimals.
    preview->txtPageZoomWidth->setText(QStringLiteral("65,5"));
    preview->txtPageZoomHeight->setText(QStringLiteral(" 80.25 "));
    preview->txtPageLeftMargin->setText(QStringLiteral("35"));
    preview->actApplica->trigger();
    // Saved at once; the tables report itself then prints on A4 again.
    EXPECT_NE(StoredModule("Tabelle").find("<Width>4200</Width><Height>2970</Height>"), std::string::npos);
    EXPECT_EQ(preview->grd.PageOrientation, 0);
    // The field's percentage is stored as a fraction: 65,5 becomes 0.655, and " 80.25 " becomes
    // 0.8025 with its spaces ignored.
    EXPECT_DOUBLE_EQ(preview->grd.GetPageZoomWidth(), 0.655);
    EXPECT_DOUBLE_EQ(preview->grd.GetPageZoomHeight(), 0.8025);
    EXPECT_EQ(preview->grd.PageLeftMargin, 35);
    {
        // Another preview of the report shows the stored zoom with the session's decimal separator.
        TfrmPreview* again = Print(window->tbsTabelle);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(T(again->txtPageZoomWidth->text()), ItalianRun() ? "65,5" : "65.5");
        EXPECT_EQ(T(again->txtPageZoomHeight->text()), ItalianRun() ? "80,25" : "80.25");
        again->close();
        // The second preview must really be gone before the test goes on with the first.
        Deleted();
    }

    // Empty or impossible fields fall back and a zoom of 0 is clamped; what is no number is
    // named in a warning and keeps the value before.
    preview->txtPageWidth->clear();
    preview->txtPageHeight->setText(QStringLiteral("0"));
    preview->txtPageLeftMargin->setText(QStringLiteral("x"));
    preview->txtPageRightMargin->setText(QStringLiteral("1.000,5"));
    preview->txtPageZoomWidth->setText(QStringLiteral("0"));
    preview->txtPageZoomHeight->clear();
    preview->optOrizzontale->setChecked(true);
    // Read before applying, as the refused text must leave exactly this value.
    const int rightMargin = preview->grd.PageRightMargin;
    {
        ScriptedBoxes boxes;
        preview->actApplica->trigger();
        // Two boxes for six odd fields: only the two margins that are no numbers are reported,
        // left before right. The empty width, the height of 0 and the two zooms are put right
        // without a word.
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_NE(boxes.shown[0].text.find("\"margine sinistro\""), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[1].text.find("\"margine destro\""), std::string::npos) << boxes.shown[1].text;
    }
    EXPECT_NE(StoredModule("Tabelle").find("<Width>2100</Width><Height>2970</Height>"), std::string::npos);
    EXPECT_EQ(preview->grd.PageLeftMargin, 35);
    EXPECT_EQ(preview->grd.PageRightMargin, rightMargin);
    EXPECT_EQ(preview->grd.PageOrientation, 1);
    // 0.01 is one percent, the smallest zoom; the emptied height field ends at the same value as
    // the 0 typed in the width.
    EXPECT_DOUBLE_EQ(preview->grd.GetPageZoomWidth(), 0.01);
    EXPECT_DOUBLE_EQ(preview->grd.GetPageZoomHeight(), 0.01);
}

// Each whole-number field typed "3,5" and applied by the tool button: one box names the field and
// its value stays, never cut; the value is typed back after.
void RefusesDecimals(TfrmPreview& preview, const std::vector<std::pair<QLineEdit*, int*>>& fields)
{
    // Each field comes with the address of the number it sets, so the number can be read after
    // applying. The addresses must stay good throughout, and every other field must hold a whole
    // number, or more than one box would appear.
    for (const auto& [field, value] : fields) {
        SCOPED_TRACE(T(field->accessibleName()));
        const int before = *value;
        TypeIntoField(field, QStringLiteral("3,5"));
        ScriptedBoxes boxes;
        // A mouse click on the button rather than the action itself, so that the field being typed
        // in is left the way a user leaves it.
        ClickToolButton(preview.tlbConfig, preview.actApplica);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"" + T(field->accessibleName()) + "\" vuole un numero intero"),
                  std::string::npos)
            << boxes.shown[0].text;
        EXPECT_EQ(*value, before);
        // Puts a valid number back: otherwise the next round would get this field's box as well
        // and fail on the count.
        TypeIntoField(field, QString::number(before));
    }
}

// A length of the page is a whole number of tenths of a millimetre: one typed with decimals is
// refused with a word naming its field, and the length before stays, never cut.
TEST_F(PreviewWindow, APageLengthTypedWithDecimalsIsRefusedAndTheOldOneKept)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    preview->actPersonalizza->trigger();
    TQuilPrinter& grd = preview->grd;
    // The addresses are those of the preview's own members, so the helper sees what applying does
    // to the page itself and not to a copy.
    const std::vector<std::pair<QLineEdit*, int*>> fields = {
        {preview->txtPageWidth, &grd.PageWidthDmm},         {preview->txtPageHeight, &grd.PageHeightDmm},
        {preview->txtPageLeftMargin, &grd.PageLeftMargin},  {preview->txtPageRightMargin, &grd.PageRightMargin},
        {preview->txtPageTopMargin, &grd.PageTopMargin},    {preview->txtPageBottomMargin, &grd.PageBottomMargin}};
    RefusesDecimals(*preview, fields);
}

// Where the widget paints pixels of the colour, as it draws itself.
QRect PaintedArea(QWidget* widget, QRgb colour)
{
    // Gives the smallest rectangle round all pixels of exactly this colour, transparency left out.
    // Pixels at (3, 4) and (10, 20) alone give a rectangle at (3, 4), 8 wide and 17 high. Blended
    // edge pixels do not count, and with no match the result is empty, which the callers can test
    // for.
    const QImage image = widget->grab().toImage();
    QRect area;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if ((image.pixel(x, y) & 0xFFFFFF) == (colour & 0xFFFFFF)) area |= QRect(x, y, 1, 1);
    return area;
}

TEST_F(PreviewWindow, ThePageTabPicturesTheOrientationAndTheMargins)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // The panel and then its page tab have to be open, or the pictures would not count as visible.
    preview->actPersonalizza->trigger();
    preview->pagPersonalizza->setCurrentWidget(preview->tbsPagina);
    ASSERT_TRUE(preview->optVerticale->isChecked());
    EXPECT_TRUE(preview->shpVerticale->isVisible());
    EXPECT_FALSE(preview->shpOrizzontale->isVisible());
    // The sheet is drawn standing: its black outline is taller than wide.
    const QRect standing = PaintedArea(preview->shpVerticale, qRgb(0, 0, 0));
    // The margin of 5 pixels asks for a clear difference, not one that rounding or the line's
    // thickness could make.
    EXPECT_GT(standing.height(), standing.width() + 5);

    // A click on the picture turns the sheet; the other picture shows, lying.
    QTest::mouseClick(preview->shpVerticale, Qt::LeftButton);
    EXPECT_TRUE(preview->optOrizzontale->isChecked());
    EXPECT_FALSE(preview->shpVerticale->isVisible());
    ASSERT_TRUE(preview->shpOrizzontale->isVisible());
    const QRect lying = PaintedArea(preview->shpOrizzontale, qRgb(0, 0, 0));
    EXPECT_GT(lying.width(), lying.height() + 5);
    QTest::mouseClick(preview->shpOrizzontale, Qt::LeftButton);
    EXPECT_TRUE(preview->optVerticale->isChecked());
    preview->actApplica->trigger();
    // Two clicks bring the sheet back upright, and applying hands that to the report.
    EXPECT_EQ(preview->grd.PageOrientation, 0);

    // The page of the margins: a sheet, the printed area dashed inside it, a measure on each side.
    ASSERT_TRUE(preview->shpMargini->isVisible());
    // The three parts are told apart by colour alone: black for the sheet, the blue for the
    // printed area, red for the measures.
    const QRect sheet = PaintedArea(preview->shpMargini, qRgb(0, 0, 0));
    const QRect area = PaintedArea(preview->shpMargini, qRgb(0x30, 0x50, 0xC0));
    const QRect measures = PaintedArea(preview->shpMargini, qRgb(0xFF, 0, 0));
    ASSERT_FALSE(sheet.isEmpty());
    ASSERT_FALSE(area.isEmpty());
    // The sheet shrunk by 5 pixels on each side must still hold the printed area, so the margins
    // are visible all round.
    EXPECT_TRUE(sheet.adjusted(5, 5, -5, -5).contains(area));
    // The measures lie in the margins: they reach further than the printed area both ways, yet
    // stay within the sheet.
    EXPECT_GT(measures.width(), area.width());
    EXPECT_GT(measures.height(), area.height());
    EXPECT_TRUE(sheet.contains(measures));
}

TEST_F(PreviewWindow, ApplyingTheParameterGridReplacesEveryParameter)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // A parameter without a name: the grid must not list it, as the loop below checks.
    preview->grd.SetVarStr("", "senza nome");
    preview->actPersonalizza->trigger();
    const int rows = preview->grdPersonalizza->rowCount();
    ASSERT_GT(rows, 0);
    for (int row = 0; row < rows; ++row) EXPECT_FALSE(preview->grdPersonalizza->item(row, 0)->text().isEmpty());

    preview->pagPersonalizza->setCurrentWidget(preview->tbsParametri);
    preview->grdPersonalizza->setRowCount(1);
    // The table takes ownership of the items and deletes those they replace, so nothing is freed
    // here.
    preview->grdPersonalizza->setItem(0, 0, new QTableWidgetItem(QStringLiteral("nuovo")));
    preview->grdPersonalizza->setItem(0, 1, new QTableWidgetItem(QStringLiteral("valore")));
    preview->actApplica->trigger();
    // A count of 1 means that the old parameters are gone, the nameless one included: applying
    // replaces the whole set instead of merging into it.
    EXPECT_EQ(preview->grd.Parameters().Count(), 1);
    EXPECT_EQ(S(preview->grd.GetVarStr("nuovo")), "valore");

    // The memo edits the selected row's value.
    preview->grdPersonalizza->setCurrentCell(0, 0);
    EXPECT_EQ(T(preview->memValore->toPlainText()), "valore");
    // The memo's text goes into the grid's value cell at once, but reaches the report's parameter
    // only when applied.
    preview->memValore->setPlainText(QStringLiteral("altro"));
    EXPECT_EQ(T(preview->grdPersonalizza->item(0, 1)->text()), "altro");
    preview->actApplica->trigger();
    EXPECT_EQ(S(preview->grd.GetVarStr("nuovo")), "altro");

    preview->grd.SetVarStr("secondo", "2");
    // The parameter was added in code, so the grid has to be filled again to show it before a row
    // is selected.
    preview->FillParameterGrid();
    preview->grdPersonalizza->setCurrentCell(0, 0);
    {
        ScriptedBoxes boxes({IDNO});
        preview->actEliminaParametro->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Cancello il parametro 'nuovo'?");
        // After the answer no both parameters are still there.
        EXPECT_EQ(preview->grd.Parameters().Count(), 2);
    }
    {
        ScriptedBoxes boxes({IDYES});
        preview->actEliminaParametro->trigger();
        EXPECT_FALSE(preview->grd.VarExists("nuovo"));
        EXPECT_EQ(preview->grdPersonalizza->rowCount(), 1);
        // The removal is stored straight away, without a further apply.
        EXPECT_EQ(StoredModule("Tabelle").find("nuovo"), std::string::npos);
    }

    // An empty grid is a valid set as well and clears the parameters.
    preview->grdPersonalizza->setRowCount(0);
    preview->actApplica->trigger();
    EXPECT_EQ(preview->grd.Parameters().Count(), 0);
}

// GetPage counts from 0, while the status counts from 1.
TEST_F(PreviewWindow, TheSearchTabFindsTheTextPageByPage)
{
    BigCondominium(120);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    const std::string first = Status(*preview);
    // Unit 119 of 120 lies beyond the first page, so the preview has to turn pages to show it.
    preview->txtCerca->setText(QStringLiteral("Interno 119"));
    preview->actCerca->trigger();
    EXPECT_NE(Status(*preview), first);
    const int found = preview->grd.GetPage();
    EXPECT_GT(found, 0);
    // Drops the first search, so that the next one starts afresh: the preview stands on a later
    // page here, yet the search must end on page 0.
    preview->actAnnullaCerca->trigger();
    preview->txtCerca->setText(QStringLiteral("Interno 1"));
    preview->actCerca->trigger();
    EXPECT_EQ(preview->grd.GetPage(), 0);
    preview->actCercaUltimo->trigger();
    // The text matches inside longer ones: "Interno 1" is also the start of "Interno 100", so the
    // last match lies on a later page than the first.
    EXPECT_GT(preview->grd.GetPage(), 0);
    preview->actCercaPrimo->trigger();
    EXPECT_EQ(preview->grd.GetPage(), 0);
}

TEST_F(PreviewWindow, TheModuleGoesToAFileInTheUsersFolderAndComesBackAsked)
{
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    std::string proposed;
    // Accepts what the dialog proposes, unlike AnswerFileDialog, because the proposed folder and
    // name are what is being checked.
    AcceptFileDialog(proposed);
    preview->actEsporta->trigger();
    const fs::path file = dir.path / "data" / "QUIL" / "Mibo" / "Moduli" / "Tabelle.mom";
    EXPECT_EQ(proposed, file.string());
    ASSERT_TRUE(fs::exists(file));

    // Changed after the export, so the file and the archive now differ: an import that really ran
    // brings the empty note back.
    Archive().SqlExecute("update ZSYSMODULI set Note='cambiata' where Nome='Tabelle'");
    {
        // Refused, the import must leave the row as it is, and no second box follows.
        ScriptedBoxes boxes({IDNO});
        AnswerFileDialog(file.string());
        preview->actImporta->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("'Tabelle'"), std::string::npos);
        EXPECT_EQ(Query("select Note from ZSYSMODULI where Nome='Tabelle'"), "cambiata");
    }
    ScriptedBoxes boxes({IDYES});
    AnswerFileDialog(file.string());
    preview->actImporta->trigger();
    // The question comes first and the notice after it; just the question needs an answer in the
    // script.
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[1].text, "Modulo importato");
    EXPECT_EQ(Query("select Note from ZSYSMODULI where Nome='Tabelle'"), "");
}

// Folders and names with accented letters, as the file system spells them: the data folder's
// proposed module folder, a folder chosen in the dialog and a module's file named with one; a file
// holding no module is said.
TEST_F(PreviewWindow, ModulesGoToAndComeFromFoldersWithAccentedLetters)
{
    // The bytes are UTF-8, as in the path itself: C3 A0 is à, and C3 B9 in the name below is ù.
    const fs::path data = dir.path / "Societ\xC3\xA0";
    // Set before the preview opens and in force to the end of the test, so the export dialog
    // proposes a folder under the accented one.
    ScopedEnv home("XDG_DATA_HOME", data.c_str());
    BigCondominium(3);
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    std::string proposed;
    AcceptFileDialog(proposed);
    preview->actEsporta->trigger();
    const fs::path file = data / "QUIL" / "Mibo" / "Moduli" / "Tabelle.mom";
    EXPECT_EQ(proposed, file.string());
    ASSERT_TRUE(fs::exists(file));

    const fs::path chosen = dir.path / "Citt\xC3\xA0" / "Modulo pi\xC3\xB9.mom";
    fs::create_directories(chosen.parent_path());
    AnswerFileDialog(chosen.string());
    preview->actEsporta->trigger();
    ASSERT_TRUE(fs::exists(chosen));
    for (const fs::path& read : {file, chosen}) {
        SCOPED_TRACE(read.string());
        // Marked again in each round, or the second file's import could pass on the result of the
        // first.
        Archive().SqlExecute("update ZSYSMODULI set Note='cambiata' where Nome='Tabelle'");
        ScriptedBoxes boxes({IDYES});
        AnswerFileDialog(read.string());
        preview->actImporta->trigger();
        ASSERT_EQ(boxes.shown.size(), 2u);
        EXPECT_EQ(boxes.shown[1].text, "Modulo importato");
        EXPECT_EQ(Query("select Note from ZSYSMODULI where Nome='Tabelle'"), "");
    }

    const fs::path empty = dir.path / "Citt\xC3\xA0" / "vuoto.mom";
    std::ofstream(empty) << "nessun modulo\n";
    ScriptedBoxes boxes;
    AnswerFileDialog(empty.string());
    preview->actImporta->trigger();
    EXPECT_EQ(boxes.shown.size(), 1u);
    // The check above does not stop the test, so this guards the access to the first box when none
    // was shown.
    if (!boxes.shown.empty()) {
        EXPECT_EQ(boxes.shown[0].text, "Il file non contiene moduli di stampa:\n" + empty.string());
    }
}

// Closing a preview normally saves its module, so a reset must keep the closing window from
// writing it back.
TEST_F(PreviewWindow, ResettingTheModuleDeletesItsRowAndClosesTheWindow)
{
    BigCondominium(3);
    QPointer<TfrmPreview> preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    {
        ScriptedBoxes boxes({IDNO});
        preview->actResetModulo->trigger();
        EXPECT_TRUE(preview->isVisible());
    }
    ScriptedBoxes boxes({IDYES});
    preview->actResetModulo->trigger();
    ASSERT_EQ(boxes.shown.size(), 2u);
    EXPECT_EQ(boxes.shown[0].text, "Annullo tutte le eventuali personalizzazioni effettuate su questo modulo?");
    Deleted();
    EXPECT_TRUE(preview.isNull());
    // Asked only after the window is deleted: a row saved again while closing would show up here.
    EXPECT_EQ(Query("select idModulo from ZSYSMODULI where Nome='Tabelle'"), "");
}

// Fixture for the style tab: a small report's preview with the customisation panel open at the
// styles. A test makes a style in code, calls FillStyleList so that the list shows it, selects it
// by name and applies its changes.
class StyleEditor : public PreviewWindow {
protected:
    void SetUp() override
    {
        PreviewWindow::SetUp();
        BigCondominium(3);
        preview = Print(window->tbsTabelle);
        ASSERT_NE(preview, nullptr);
        preview->actPersonalizza->trigger();
        preview->pagPersonalizza->setCurrentWidget(preview->tbsStili);
    }
    void Select(const char* name)
    {
        const auto found = preview->lstStili->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        // The name must match exactly one entry. The assertion leaves only this helper, so a test
        // goes on with whatever was selected before.
        ASSERT_EQ(found.size(), 1);
        preview->lstStili->setCurrentItem(found[0]);
    }
    std::string Looks() const
    {
        // One digit for each of the twelve lines: 0 shown, 6 hidden, 4 the default look. The first
        // four are the outer ring, the next four the inner ring and the last four the shadow bars,
        // so "0000" "6666" "6666" is a plain outer frame.
        std::string looks;
        for (const int look : preview->FrameLineLook) looks += std::to_string(look);
        return looks;
    }
    // For styles known to exist, as the pointer is not checked; a test that expects a style to be
    // missing asks GetStyleP itself.
    TQuilStyle& Style(const char* name) { return *preview->grd.GetStyleP(name); }

    // Owned by the main window as its child, so nothing here deletes it.
    TfrmPreview* preview = nullptr;
};

TEST_F(StyleEditor, RiquadriStepsThroughThePresets)
{
    preview->grd.CreateStyle("Prova", 340, 0);
    preview->FillStyleList();
    Select("Prova");
    std::vector<int> shown;
    // Eleven clicks on ten presets: the first gives preset 0, the tenth preset 9, and the eleventh
    // starts again at 0.
    for (int i = 0; i < 11; ++i) {
        preview->cmdSuggerisci->click();
        shown.push_back(preview->FramePresetIndex);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0}));
    // Preset 0: the outer ring solid, the inner ring and the shadow bars hidden.
    EXPECT_EQ(Looks(), "0000" "6666" "6666");
    // Two more clicks lead from preset 0 to preset 2, which hides every line.
    preview->cmdSuggerisci->click();
    preview->cmdSuggerisci->click();
    EXPECT_EQ(Looks(), "666666666666");
}

// The share of a widget's pixels that are dark, as it paints itself.
double DarkShare(QWidget* widget)
{
    // A pixel is dark below a grey of 100 out of 255, so a solid black bar comes near 1 and a
    // hatched one stays in between. An image without pixels gives 0, which also avoids dividing by
    // zero.
    const QImage image = widget->grab().toImage();
    int dark = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) dark += qGray(image.pixel(x, y)) < 100;
    return image.isNull() ? 0 : double(dark) / (image.width() * image.height());
}

TEST_F(StyleEditor, AClickOnEachOfTheTwelveLinesSwitchesThatLine)
{
    // The bit of each line in the style's frame, in the order of FrameLines: four of the outer
    // ring, four of the inner ring, four shadow bars. The first four add up to 4 + 16 + 64 + 256 =
    // 340, the frame the style is made with, so it starts with the outer ring alone.
    const int bits[] = {0x4, 0x10, 0x40, 0x100, 0x8, 0x20, 0x80, 0x200, 0x400000, 0x200000, 0x800000, 0x100000};
    preview->grd.CreateStyle("Prova", 340, 0);
    preview->FillStyleList();
    Select("Prova");
    QWidget* panel = preview->FramePanel;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    // Applying also sets the bit 0x400, so the count starts from 0x554 and not from 340 itself.
    int expected = 0x400 | 340;
    for (int i = 0; i < TfrmPreview::kFrameLines; ++i) {
        // A bar a hand can hit, reached where it is drawn in the panel.
        const QRect bar = preview->FrameLines[i]->geometry();
        EXPECT_GE(std::min(bar.width(), bar.height()), 7) << i;
        EXPECT_GE(std::max(bar.width(), bar.height()), 40) << i;
        // childAt gives the topmost child at the point, so this fails if another widget covers the
        // bar and would take the click.
        QWidget* hit = panel->childAt(bar.center());
        ASSERT_EQ(hit, preview->FrameLines[i]) << i;
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(panel, bar.center()));
        preview->actApplica->trigger();
        // Each line is clicked once, so its bit flips once: the first click clears 0x4 and gives
        // 0x550, the fifth sets 0x8. After all twelve the frame is 0xF006A8.
        expected ^= bits[i];
        EXPECT_EQ(Style("Prova").Frame, expected) << i;
    }
    // Shown again from the stored style, every line has switched: outer ring hidden, the rest shown.
    Select("Prova");
    EXPECT_EQ(Looks(), "6666" "0000" "0000");
    // The module stores the frame as a decimal number, 15730344 after the twelve clicks.
    EXPECT_NE(StoredModule("Tabelle").find(std::to_string(expected)), std::string::npos);
    // A shown line is a black bar; a hidden one is hatched.
    EXPECT_GT(DarkShare(preview->FrameLines[4]), 0.95);
    EXPECT_LT(DarkShare(preview->FrameLines[0]), 0.8);
    EXPECT_GT(DarkShare(preview->FrameLines[0]), 0.1);
}

TEST_F(StyleEditor, TheLegendShowsTheThreeLooksOfALine)
{
    const char* const captions[] = {"Visibile", "Nascosta", "Predefinita"};
    const char* const hints[] = {"Le linee di questo tipo vengono stampate",
                                 "Le linee di questo tipo non vengono stampate",
                                 "Le linee di questo tipo hanno lo stile predefinito per la riga o la colonna"};
    ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
    for (int i = 0; i < 3; ++i) {
        ASSERT_NE(preview->LegendCaptions[i], nullptr);
        EXPECT_EQ(T(preview->LegendCaptions[i]->text()), captions[i]);
        EXPECT_EQ(T(preview->LegendBars[i]->toolTip()), hints[i]);
        EXPECT_EQ(T(preview->LegendCaptions[i]->toolTip()), hints[i]);
    }
    // Solid black, then two hatchings of different weight.
    const double solid = DarkShare(preview->LegendBars[0]);
    const double cross = DarkShare(preview->LegendBars[1]);
    const double diagonal = DarkShare(preview->LegendBars[2]);
    EXPECT_GT(solid, 0.95);
    EXPECT_GT(cross, 0.1);
    EXPECT_LT(cross, 0.8);
    EXPECT_GT(diagonal, 0.05);
    EXPECT_LT(diagonal, cross);
}

TEST_F(StyleEditor, TheDefaultFrameShowsEveryLineHatchedAndAnOptionBitUndoesIt)
{
    // The highest bit of the 32, which needs the cast as the literal does not fit a signed int.
    // Alone it gives every line the default look.
    const int byDefault = static_cast<int>(0x80000000u);
    preview->grd.CreateStyle("Predefinito", byDefault, 0);
    preview->grd.CreateStyle("Barre", byDefault | 0x80000, 0);
    preview->FillStyleList();
    Select("Predefinito");
    EXPECT_EQ(Looks(), "444444444444");
    EXPECT_TRUE(preview->ckFrameDefault->isChecked());
    for (QCheckBox* option : preview->OptionBoxes) EXPECT_FALSE(option->isChecked());
    Select("Barre");
    // The added 0x80000 belongs to the second option box. With it the top bit no longer counts as
    // the default frame: the lines are hidden and the default box is unticked.
    EXPECT_EQ(Looks(), "666666666666");
    EXPECT_FALSE(preview->ckFrameDefault->isChecked());
    EXPECT_TRUE(preview->OptionBoxes[1]->isChecked());
}

TEST_F(StyleEditor, ApplyingWritesTheWordsFromTheEditor)
{
    // 0x800 shows as the alignment button 2, and the extra word of 1 as the vertical line; both
    // are taken away again below.
    preview->grd.CreateStyle("Prova", 340 | 0x800, 1);
    preview->FillStyleList();
    Select("Prova");
    EXPECT_TRUE(preview->ckAllineamento->button(2)->isChecked());
    EXPECT_TRUE(preview->ckVerticalLine->isChecked());
    preview->cmdSuggerisci->click(); // preset 0
    preview->cmdSuggerisci->click(); // preset 1
    preview->cmdSuggerisci->click(); // preset 2: no line
    // Qt does not let the checked button of an exclusive group be unchecked, so the group is
    // opened for a moment to reach the state with no alignment.
    preview->ckAllineamento->setExclusive(false);
    preview->ckAllineamento->button(2)->setChecked(false);
    preview->ckAllineamento->setExclusive(true);
    preview->OptionBoxes[1]->setChecked(true);
    preview->OptionBoxes[4]->setChecked(true);
    preview->ckVerticalLine->setChecked(false);
    // An empty width is no fixed width.
    preview->txtFixedWidth->clear();
    preview->txtPenWidth->setText(QStringLiteral("3"));
    preview->ckFontDefault->setChecked(true);
    preview->actApplica->trigger();
    // What is left of the word: 0x400 from applying, 0x80000 from option box 1 and 0x10000000 from
    // option box 4. The four line bits went with preset 2 and 0x800 with the alignment.
    EXPECT_EQ(Style("Prova").Frame, 0x400 | 0x80000 | 0x10000000);
    EXPECT_EQ(Style("Prova").ExtraFrame, 0);
    EXPECT_EQ(Style("Prova").FixedWidthDmm, -1);
    EXPECT_EQ(Style("Prova").PenWidthDmm, 3);
    // With the default font ticked the style keeps neither a font nor a brush of its own.
    EXPECT_EQ(Style("Prova").Font(), nullptr);
    EXPECT_EQ(Style("Prova").Brush(), nullptr);

    // A clicked line shows again, and is written; a width that is no number is refused and kept.
    preview->ToggleFrameLine(0);
    preview->ToggleFrameLine(-1);
    preview->txtPenWidth->setText(QStringLiteral("largo"));
    {
        ScriptedBoxes boxes;
        preview->actApplica->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("\"Spessore linee\""), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_EQ(Style("Prova").PenWidthDmm, 3);
    // The refused width does not hold up the rest: the frame in the same apply is written.
    EXPECT_EQ(Style("Prova").Frame, 0x400 | 0x4 | 0x80000 | 0x10000000);
    EXPECT_NE(StoredModule("Tabelle").find("Prova"), std::string::npos);
}

// A style's widths are whole tenths of a millimetre: decimals are refused, never cut.
TEST_F(StyleEditor, AWidthTypedWithDecimalsIsRefusedAndTheOldOneKept)
{
    preview->grd.CreateStyle("Prova", 340, 0);
    preview->FillStyleList();
    // The fields show and write the selected style, so it has to be selected before their values
    // are compared.
    Select("Prova");
    TQuilStyle& style = Style("Prova");
    const std::vector<std::pair<QLineEdit*, int*>> fields = {{preview->txtPenWidth, &style.PenWidthDmm},
                                                  {preview->txtDoubleBorderSize, &style.DoubleBorderSizeDmm},
                                                  {preview->txtShadowWidth, &style.ShadowSizeDmm},
                                                  {preview->txtFixedWidth, &style.FixedWidthDmm}};
    RefusesDecimals(*preview, fields);
}

TEST_F(StyleEditor, TheSampleFollowsAStylesOwnFontAndIsWrittenBack)
{
    preview->grd.CreateStyle("Proprio", 340, 0);
    preview->grd.GetStyleP("Proprio")->SetFont("Liberation Serif", 14, fsBold, clBlack);
    preview->grd.GetStyleP("Proprio")->SetBrush(0x00FF00, bsSolid);
    preview->grd.CreateStyle("Spoglio", 340, 0);
    // Leaves the style with no font and no brush, whatever it was created with.
    preview->grd.GetStyleP("Spoglio")->DropFontAndBrush();
    preview->FillStyleList();
    Select("Proprio");
    EXPECT_FALSE(preview->ckFontDefault->isChecked());
    EXPECT_EQ(T(preview->SampleFont.Name), "Liberation Serif");
    EXPECT_EQ(preview->SampleColour, 0x00FF00);

    // A style without its own font keeps the sample and takes it when "Carattere pred." is unticked.
    Select("Spoglio");
    EXPECT_TRUE(preview->ckFontDefault->isChecked());
    // The sample still shows the font of the style selected before, since this one has none to put
    // in its place.
    EXPECT_EQ(T(preview->SampleFont.Name), "Liberation Serif");
    preview->ckFontDefault->setChecked(false);
    preview->actApplica->trigger();
    ASSERT_NE(Style("Spoglio").Font(), nullptr);
    // Size 14 and the green come from "Proprio" by way of the sample, which becomes the style's
    // own once the box is unticked and applied.
    EXPECT_EQ(Style("Spoglio").Font()->Size, 14);
    ASSERT_NE(Style("Spoglio").Brush(), nullptr);
    EXPECT_EQ(Style("Spoglio").Brush()->Color, 0x00FF00);
}

TEST_F(StyleEditor, AClickedCellSelectsItsStyle)
{
    // 1020 is the sum of the eight bits 0x4 to 0x200, both rings in full without the shadow bars,
    // hence eight lines shown and four hidden at the end.
    const int style = preview->grd.CreateStyle("Cliccato", 1020, 0);
    preview->FillStyleList();
    GTableCell* cell = preview->grd.AddCell("testo", style);
    ASSERT_NE(cell, nullptr);
    ASSERT_TRUE(preview->grd.OnClickCell);
    // Calls the handler directly, as a click on the cell would. The check before it is needed,
    // because calling an empty std::function throws.
    preview->grd.OnClickCell(nullptr, cell);
    ASSERT_NE(preview->lstStili->currentItem(), nullptr);
    EXPECT_EQ(T(preview->lstStili->currentItem()->text()), "Cliccato");
    EXPECT_EQ(Looks(), "00000000" "6666");
}

TEST_F(StyleEditor, CreaStileAndRimuoviStile)
{
    // Armed before the button is clicked, as the name dialog blocks the click until it is
    // accepted. There is no second try, so the dialog must be up when the timer fires.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<QInputDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(T(dialog->labelText()), "Inserire il nome del nuovo stile");
        dialog->setTextValue(QStringLiteral("AAA nuovo"));
        dialog->accept();
    });
    preview->findChild<QPushButton*>(QStringLiteral("cmdAggiungiStile"))->click();
    ASSERT_NE(preview->grd.GetStyleP("AAA nuovo"), nullptr);
    // 340 is the outer ring alone, the frame a new style starts with.
    EXPECT_EQ(Style("AAA nuovo").Frame, 340);
    // The name begins with AAA so that the new entry can be expected at the top of the list.
    EXPECT_EQ(T(preview->lstStili->item(0)->text()), "AAA nuovo");

    Select("AAA nuovo");
    {
        ScriptedBoxes boxes({IDNO});
        preview->findChild<QPushButton*>(QStringLiteral("cmdEliminaStile"))->click();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Elimino lo stile AAA nuovo");
        // Refused, the removal leaves the style in the report.
        EXPECT_NE(preview->grd.GetStyleP("AAA nuovo"), nullptr);
    }
    ScriptedBoxes boxes({IDYES});
    preview->findChild<QPushButton*>(QStringLiteral("cmdEliminaStile"))->click();
    EXPECT_EQ(preview->grd.GetStyleP("AAA nuovo"), nullptr);
    EXPECT_TRUE(preview->lstStili->findItems(QStringLiteral("AAA nuovo"), Qt::MatchExactly).isEmpty());
}

// Writes down the face and size each text is drawn in.
class FontCanvas : public RecordingCanvas {
public:
    // 794 by 1123 pixels are an A4 sheet at 96 dots per inch: 210 / 25.4 * 96 is about 794.
    FontCanvas() : RecordingCanvas(96, 794, 1123) {}
    void TextOut(int x, int y, const AnsiString& text) override
    {
        // The font is noted at the moment of drawing, since the same canvas font is changed from
        // one text to the next. The base class is still called, so its own recording goes on.
        drawn.push_back({T(text), T(Font.Name), Font.Size});
        RecordingCanvas::TextOut(x, y, text);
    }
    struct Drawn {
        std::string text, face;
        int size;
    };
    std::vector<Drawn> drawn;
};

TEST_F(StyleEditor, AFontChosenAndAppliedIsTheFontOfTheStylesTextOnThePageAndInThePdf)
{
    // Selected before the font is chosen, because the choice goes to the sample and applying
    // writes it to the selected style.
    Select("STILE_HEADER");
    QTimer::singleShot(0, [] {
        auto* dialog = dynamic_cast<QFontDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        QFont chosen(QStringLiteral("Liberation Serif"));
        chosen.setPointSize(16);
        dialog->setCurrentFont(chosen);
        dialog->accept();
    });
    preview->findChild<QPushButton*>(QStringLiteral("cmdFont"))->click();
    preview->actApplica->trigger();

    FontCanvas canvas;
    // The first page, counted from 0, drawn on the recording canvas instead of a printer.
    ASSERT_TRUE(preview->grd.DrawPage(&canvas, 0, 0, 0));
    int header = 0;
    for (const FontCanvas::Drawn& line : canvas.drawn) {
        // rfind with position 0 matches at the start only, so this skips each text that does not
        // begin with the heading.
        if (line.text.rfind("Condominio Grande", 0) != 0) continue;
        ++header;
        EXPECT_EQ(line.face, "Liberation Serif");
        EXPECT_EQ(line.size, 16);
    }
    // Also shows that the loop checked something: with no heading drawn the two checks inside it
    // would never run.
    EXPECT_EQ(header, 1);

    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("tabelle.pdf");
    // The same report through the PDF printer: the applied font must reach the file as well as the
    // canvas.
    ASSERT_GT(preview->grd.PrintAll(&pdf, 0, false, false), 0);
    const QStringList fonts = PdfFonts(dir.File("tabelle.pdf"));
    // The dialog may pick a bold or italic cut of the face under another language's style names.
    EXPECT_FALSE(fonts.filter(QRegularExpression(QStringLiteral("^LiberationSerif"))).isEmpty()) << T(fonts.join(' '));
    EXPECT_TRUE(PdfText(dir.File("tabelle.pdf")).contains(QStringLiteral("Condominio Grande")));
}

// GoogleTest leaves out tests whose names begin with DISABLED_ unless it is told to run them too.
TEST_F(PreviewWindow, DISABLED_ScreenshotOfTheTablesReport)
{
    BuildWorkedCondominium(Archive(), calc);
    Show(window->tbsCondomini);
    {
        // The recalculation asks before it runs; the box is answered yes.
        ScriptedBoxes boxes({IDYES});
        window->actRicalcola->trigger();
    }
    TfrmPreview* preview = Print(window->tbsTabelle);
    ASSERT_NE(preview, nullptr);
    // The picture is taken of the whole screen, so the preview has to be on top, and the wait
    // below lets it finish painting.
    preview->activateWindow();
    preview->raise();
    QTest::qWait(1500);
    const char* target = std::getenv("MIBO_SCREENSHOT");
    // Without a target file there is nowhere to write to, so the test fails here instead of
    // running the command with an empty name.
    ASSERT_NE(target, nullptr);
    // Runs the import tool on the root window and waits for it; anything but exit code 0, a
    // missing tool included, is a failure.
    EXPECT_EQ(QProcess::execute(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"),
                                                           QString::fromLocal8Bit(target)}),
              0);
}

} // namespace
