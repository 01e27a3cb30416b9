// The main window's help menu, update, about box, exit and progress bar, driven on the real
// window. What would open on the desktop is caught by a recording handler; downloads come from
// a loopback HTTPS server with a certificate the test makes and trusts.
#include "AppTestSupport.h"
#include "LoopbackHttps.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OpenedUrls.h"
#include "OrtanisArchive.h"
#include "Patience.h"
#include "PdfTools.h"
#include "Quillabel.h"
#include "ExtCtrls.h"
#include "Splash.h"
#include "Utilitiescomuni.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAction>
#include <QDesktopServices>
#include <QImage>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

std::string T(const QString& text) { return text.toStdString(); }

// Takes what the program hands to the desktop (files and links) and writes it down.
class DesktopHandler : public QTextBrowser {
public:
    // Registering by slot name works without a meta-object of this class's own: setSource is a
    // slot of QTextBrowser, and it passes the address on to the virtual doSetSource overridden
    // below. QDesktopServices::openUrl therefore ends up in opened.
    DesktopHandler()
    {
        for (const char* scheme : {"file", "https"}) QDesktopServices::setUrlHandler(scheme, this, "setSource");
    }
    ~DesktopHandler() override
    {
        // The handlers are registered for the whole process, so they must be withdrawn before this
        // object goes; otherwise a later openUrl would be sent to a destroyed receiver.
        for (const char* scheme : {"file", "https"}) QDesktopServices::unsetUrlHandler(scheme);
    }
    std::vector<QUrl> opened;

protected:
    // The base version is not called, so the address is only recorded, in the order of arrival,
    // and no document is loaded.
    void doSetSource(const QUrl& name, QTextDocument::ResourceType) override { opened.push_back(name); }
};

class Program : public clsMibo {
public:
    int productPages = 0;
    // Counts the call in place of opening the page, so a click on the logo or the credit line can
    // be checked without anything reaching the desktop.
    void OpenProductPage() override { ++productPages; }
};

// Takes the digest with the program's own clsString. The length is passed explicitly, so the bytes
// are not measured as a C string.
std::string Md5(const std::string& bytes)
{
    clsString text;
    text.Append(bytes.data(), static_cast<int>(bytes.size()));
    return S(text.MD5(false));
}

// Each test gets a fresh scratch home, a running site and a shown, active main window. The site
// address and its certificate are written to the settings before the program object is made, so a
// test that wants another address writes it and then builds both program and window again.
class HelpMenu : public HttpsSite {
protected:
    void SetUp() override
    {
        HttpsSite::SetUp();
        WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", Site().c_str());
        WriteRegistryString("Software\\Quil\\Mibo", "CAFile", (dir.path / "server.pem").c_str());
        program = std::make_unique<Program>();
        window = std::make_unique<TfrmMainMibo>(*program, calc);
        // Set between construction and show, so it is already in force when the window first
        // appears.
        window->SplashPause = 0;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        // A QPointer turns null when its object is deleted, so the wait below follows the splash
        // to its destruction and not merely to its hiding. If the splash is already gone here, the
        // wait ends at once.
        const QPointer<TfrmSplash> startup = frmSplash;
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // The start-up splash is gone before a test begins.
        EXPECT_TRUE(QTest::qWaitFor([&] { return startup.isNull(); }, kEventPatienceMs));
    }
    void TearDown() override
    {
        // The window was built on *program, so it has to go first, and both go before the site is
        // taken down.
        window.reset();
        program.reset();
        HttpsSite::TearDown();
    }

    static std::vector<std::string> Texts(const ScriptedBoxes& boxes)
    {
        std::vector<std::string> texts;
        for (const ShownBox& box : boxes.shown) texts.push_back(box.text);
        return texts;
    }
    // Serves the setup under its name and lists it for "[Mibo]" with the digest of listedBytes.
    void Release(const std::string& name, const std::string& listedBytes)
    {
        // What is served is the content of setup whatever listedBytes says, so passing other bytes
        // gives a download that arrives whole but does not match its listed digest.
        Serve("download/" + name, setup);
        // The list is a section line followed by a line holding the download address, a tab and
        // the digest, each ended by CR LF.
        Serve("release/release.txt", "[Mibo]\r\n" + Site() + "/download/" + name + "\t" + Md5(listedBytes) + "\r\n");
    }

    // The comma expression makes the folder first and then yields its path, so TMPDIR names an
    // existing folder. As a member initialiser it runs before SetUp, and so before the window
    // exists.
    ScopedEnv tmp{"TMPDIR", (fs::create_directories(dir.path / "tmp"), dir.path / "tmp").c_str()};
    std::unique_ptr<Program> program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    DesktopHandler desktop;
    // Where a downloaded setup lands. Tests read its state as evidence: missing means the update
    // did not get going, empty means that no file was kept.
    const fs::path setups = dir.path / "data" / "QUIL" / "Mibo" / "Setups";
    const std::string setup = "setup program bytes";
};

// The pictures a PDF holds, as pdfimages lists them (two lines of heading first).
int PdfPictures(const fs::path& file)
{
    QProcess process;
    process.start(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QString::fromStdString(file.string())});
    process.waitForFinished();
    const QStringList lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // Ten lines of output mean 8 pictures, and the heading alone means 0. If pdfimages cannot be
    // run there are no lines and the result is -2, which matches no expected count, so a missing
    // tool fails the test instead of passing for a PDF without pictures.
    return static_cast<int>(lines.size()) - 2;
}

TEST_F(HelpMenu, TheBuiltManualsOpenFromTheHelpActionsAndTheToolbar)
{
    // The build writes the manuals beside the program, and the same beside this test program.
    struct Case {
        QAction* action;
        const char* name;
        const char* heading;
        int pictures;
    };
    // The picture counts are exact, so adding a picture to a manual or dropping one means changing
    // the number here.
    const Case cases[] = {
        {window->actManuale, "Mibo.pdf", "Il lavoro del tecnico, passo per passo", 8},
        {window->actParser, "Parser.pdf", "Le variabili del calcolo", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path beside = fs::path(PROGRAM_FOLDER) / c.name;
        ASSERT_TRUE(fs::exists(beside));
        // Cleared for each case, so that exactly one entry afterwards belongs to this action.
        desktop.opened.clear();
        c.action->trigger();
        ASSERT_EQ(desktop.opened.size(), 1u);
        const fs::path opened = T(desktop.opened[0].toLocalFile());
        EXPECT_EQ(opened, fs::path(ProgramFolder().c_str()) / c.name);
        // Comparing the content as well as the path shows that the copy beside the test program is
        // the very manual that was built, not an older one of the same name.
        EXPECT_EQ(ReadAll(opened.c_str()), ReadAll(beside.c_str()));
        const PdfInfo info = ReadPdfInfo(opened.c_str());
        EXPECT_TRUE(info.IsA4());
        EXPECT_GE(info.pages, 5);
        EXPECT_TRUE(PdfText(opened.c_str()).contains(QString::fromUtf8(c.heading)));
        EXPECT_EQ(PdfPictures(opened), c.pictures);
    }

    QToolButton* toolbarManual = nullptr;
    // The button is looked up by its visible text. If the text changes the pointer stays null and
    // the assertion stops the test before the click.
    for (auto* button : window->tlb->findChildren<QToolButton*>())
        if (button->text() == QStringLiteral("manuale")) toolbarManual = button;
    ASSERT_NE(toolbarManual, nullptr);
    desktop.opened.clear();
    QTest::mouseClick(toolbarManual, Qt::LeftButton);
    ASSERT_EQ(desktop.opened.size(), 1u);
    EXPECT_EQ(T(desktop.opened[0].toLocalFile()), (fs::path(ProgramFolder().c_str()) / "Mibo.pdf").string());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(HelpMenu, AnUpdateAnsweredOtherThanYesDoesNothing)
{
    const QString caption = window->windowTitle();
    // Both ways of not saying yes are tried, since the question has three buttons and closing it
    // counts as cancelling.
    for (int answer : {IDNO, IDCANCEL}) {
        ScriptedBoxes boxes({answer});
        window->actAggiorna->trigger();
        ASSERT_EQ(Texts(boxes), std::vector<std::string>{"Vuoi aggiornare Mibo?"});
        EXPECT_EQ(boxes.shown[0].flags, MB_YESNOCANCEL | MB_ICONQUESTION);
    }
    // The folder itself must be missing: refusing has to end the update before it prepares
    // anything on disk.
    EXPECT_FALSE(fs::exists(setups));
    EXPECT_EQ(window->windowTitle(), caption);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(HelpMenu, AnUpdatedWindowsSetupIsCheckedButNeverStartedAndTheWindowStays)
{
    struct Case {
        const char* listed;  // the bytes whose digest the release list gives
        bool kept;           // the download stays in the setups folder
        const char* caption; // the last status text
        std::vector<std::string> boxes;
    };
    const std::string path = (setups / "Setup_Mibo.exe").string();
    // The first case lists the digest of the bytes really served, so the check succeeds, the file
    // stays and only the start fails. The second lists the digest of "altro", so the check fails
    // and the file is removed. Both end with the same last box, so the caption and the box before
    // it tell them apart.
    const Case cases[] = {
        {"setup program bytes", true, "avvio setup...",
         {"Vuoi aggiornare Mibo?", "Il download del file \r\r" + path + "\r\r è stato completato.",
          "Non riesco a scaricare il file dal server."}},
        {"altro", false, "verifica fallita!",
         {"Vuoi aggiornare Mibo?", "Errore: il download del file \r" + path + "\r non è riuscito!",
          "Non riesco a scaricare il file dal server."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.listed);
        Release("Setup_Mibo.exe", c.listed);
        ScriptedBoxes boxes({IDYES});
        window->actAggiorna->trigger();
        EXPECT_EQ(Texts(boxes), c.boxes);
        // The cases share one folder and one file name, and the first leaves its file behind. The
        // second therefore also shows that a failed check leaves no earlier copy under that name.
        EXPECT_EQ(fs::exists(path), c.kept);
        if (c.kept) {
            EXPECT_EQ(ReadAll(path.c_str()), setup);
        }
        EXPECT_EQ(T(window->windowTitle()), c.caption);
        EXPECT_TRUE(desktop.opened.empty());
        EXPECT_TRUE(window->isVisible());
        // Closing the window disconnects the archive, as the exit test checks, so a connected
        // archive shows that no closing was begun.
        EXPECT_TRUE(window->archivio->GetConnected());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    // The next caption update gives the window its own caption back.
    window->UpdateCaption();
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves the rest of the caption open.
    EXPECT_EQ(T(window->windowTitle()).rfind("Mibo ", 0), 0u);
}

TEST_F(HelpMenu, AnUnreachableReleaseListLeavesItsStatusInTheCaption)
{
    // A port just found free has nobody listening, so the connection is refused and the list
    // cannot be fetched.
    WriteRegistryString("Software\\Quil\\Mibo", "SiteAddress", ("https://127.0.0.1:" + std::to_string(FreePort())).c_str());
    // The old window goes before its program is replaced by the next assignment, which destroys
    // the old program object.
    window.reset();
    program = std::make_unique<Program>();
    window = std::make_unique<TfrmMainMibo>(*program, calc);
    window->SplashPause = 0;
    window->show();
    ScriptedBoxes boxes({IDYES});
    window->actAggiorna->trigger();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{"Vuoi aggiornare Mibo?", "Non riesco a scaricare il file dal server."}));
    // The caption keeps the step that was under way when the update failed, which here is the very
    // first download.
    EXPECT_EQ(T(window->windowTitle()), "download di release.txt...");
    // fs::is_empty throws on a missing path, so this also requires that the folder was made before
    // the download was tried.
    EXPECT_TRUE(fs::is_empty(setups));
    EXPECT_TRUE(window->isVisible());
}

// The first pass leaves through the exit action and the second through an update, and both must
// end in the same closed and saved state.
TEST_F(HelpMenu, ExitAndAStartedSetupCloseTheWindowSavingTheArchiveFirst)
{
    // A setup the desktop opens counts as started.
    for (const bool update : {false, true}) {
        SCOPED_TRACE(update);
        if (update) {
            // The first pass closed the window, so the second needs a new one. It is built on the
            // same program and so works with the same default archive.
            window.reset();
            window = std::make_unique<TfrmMainMibo>(*program, calc);
            window->SplashPause = 0;
            window->show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        }
        // Both passes write to one archive file, so each uses its own name; with a shared name the
        // second count would be 2.
        const char* name = update ? "Dopo" : "Prima";
        AddRow(*window->archivio, "Condomini", "idCondominio", {{"Nome", name}});
        Release("setup.bin", setup);
        ScriptedBoxes boxes({IDYES});
        (update ? window->actAggiorna : window->actEsci)->trigger();
        EXPECT_FALSE(window->isVisible());
        EXPECT_FALSE(window->archivio->GetConnected());
        EXPECT_EQ(S(ReadRegistryString("Software\\Quil\\Mibo", "Archive", "")), S(program->DefaultArchivePath()));
        EXPECT_EQ(desktop.opened.size(), update ? 1u : 0u);
        if (update) {
            EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(QString::fromStdString((setups / "setup.bin").string())));
        }

        // A second archive object reads the file from disk, so the row it finds was really saved
        // and is not just in the closed window's memory.
        TOrtanisArchive saved(nullptr);
        saved.SetArchive(program->DefaultArchivePath());
        saved.Reload(true);
        saved.SetConnected(true);
        EXPECT_EQ(RowCount(saved, (std::string("select * from Condomini where Nome='") + name + "'").c_str()), 1);
    }
}

TEST_F(HelpMenu, TheLessonsAreNeverStartedHereAndEndEmptyingTheProgressBar)
{
    // A registered module that is a Windows program counts as not installed.
    const clsString module = dir.File("Vorzel.exe");
    WriteAll(module, "MZ");
    WriteRegistryString("Software\\Quil\\Vorzel", "ExePath", module);
    // Starts away from zero, so that the 0 checked at the end can only come from the action.
    window->barStato->setValue(40);
    // Declining the download leads on to the second box, which reports that the module cannot be
    // run.
    ScriptedBoxes boxes({IDNO});
    window->actVorzel->trigger();
    EXPECT_EQ(Texts(boxes), (std::vector<std::string>{
                                "Il modulo per le video lezioni \"Vorzel\" non è stato installato. Vuoi scaricarlo "
                                "gratuitamente dal nostro sito?",
                                "Non riesco ad eseguire il modulo per le video lezioni \"Vorzel\"."}));
    EXPECT_EQ(window->barStato->value(), 0);
    EXPECT_TRUE(desktop.opened.empty());
    EXPECT_EQ(Screen->Cursor(), crDefault);
}

TEST_F(HelpMenu, WhatTheDesktopCannotOpenIsToldWithItsPath)
{
    // Built with false, it records each request and reports that opening failed. The requests stop
    // at it, which is why desktop.opened is still empty at the end.
    RecordingOpener opener(false);
    struct Case {
        std::function<void()> act;
        fs::path opened;      // empty: a new file the box names
        std::string failure;
        std::string remark;
    };
    const fs::path folder = ProgramFolder().c_str();
    const Case cases[] = {
        {[&] { window->actManuale->trigger(); }, folder / "Mibo.pdf", "Non riesco ad aprire il manuale", ""},
        {[&] { window->actParser->trigger(); }, folder / "Parser.pdf", "Non riesco ad aprire il manuale", ""},
        {[&] { window->actCartellaArchivio->trigger(); },
         fs::path(program->DefaultArchivePath().c_str()).parent_path(), "Non riesco ad aprire la cartella degli archivi",
         ""},
        {[&] { QTest::mouseClick(window->barStato, Qt::LeftButton); }, {},
         "L'immagine della finestra è stata scritta in", "\r\rma non riesco ad aprirla."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        opener.opened.clear();
        ScriptedBoxes boxes;
        c.act();
        ASSERT_EQ(opener.opened.size(), 1u);
        const std::string path = T(opener.opened[0].toLocalFile());
        // The picture gets a new file name on each press, so there is nothing fixed to compare.
        // Its path is taken from the request, and the box must then name that same path.
        if (!c.opened.empty()) {
            EXPECT_EQ(fs::path(path), c.opened);
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        // For the manual this gives the failure text, two carriage returns and the path, with
        // nothing after it; only the picture case adds a remark.
        EXPECT_EQ(boxes.shown[0].text, c.failure + "\r\r" + path + c.remark);
        EXPECT_EQ(boxes.shown[0].flags, MB_ICONWARNING);
    }
    EXPECT_TRUE(desktop.opened.empty());
}

TEST_F(HelpMenu, RemoteAssistanceSaysWhyItCannotRunHereAndNamesTheSupportPage)
{
    const fs::path help = dir.path / "data" / "QUIL" / "Help";
    fs::create_directories(help);
    // The tool is put in place beforehand, so the action finds it there and goes straight to
    // explaining why it cannot be started.
    WriteAll((help / "Supp008.exe").c_str(), "MZ");
    const std::string page = Site() + "/index-assistenza-quil.php";
    // The box names the page, since the desktop may fail to show it.
    for (const bool opens : {true, false}) {
        SCOPED_TRACE(opens);
        RecordingOpener opener(opens);
        ScriptedBoxes boxes;
        window->actAssistenzaRemota->trigger();
        ASSERT_EQ(opener.opened.size(), 1u);
        EXPECT_EQ(T(opener.opened[0].toString()), page);
        // The expected text is the same in both passes, so it must not depend on whether the page
        // could be opened.
        EXPECT_EQ(Texts(boxes), std::vector<std::string>{
                                    "L'assistenza remota usa un programma per Windows, che non si può avviare su "
                                    "questo sistema.\r\rLa pagina dell'assistenza sul sito dice come essere "
                                    "aiutati:\r\r" + page});
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
}

TEST_F(HelpMenu, TheAboutBoxIsTheSplashShownModallyUntilAKeyOrTheSubjectClosesIt)
{
    for (const bool byKey : {true, false}) {
        SCOPED_TRACE(byKey);
        QPointer<TfrmSplash> shown;
        bool stayedOpen = false;
        // Has to be arranged before the action is triggered: the modal box holds trigger() until
        // it closes, so the clicks and keys must come from this callback.
        WhenShown<TfrmSplash>([&](TfrmSplash& splash) {
            shown = &splash;
            EXPECT_EQ(frmSplash, &splash);
            EXPECT_EQ(splash.windowModality(), Qt::ApplicationModal);
            // The window behind it is blocked: an activation reaching it anyway leaves the box up.
            window->FormActivate();
            // The margin, the credit line and the logo leave it up; the last two open the product page.
            QTest::mouseClick(&splash, Qt::LeftButton, {}, QPoint(3, 3));
            QTest::mouseClick(splash.lblCopyA->Widget(), Qt::LeftButton, {}, QPoint(150, 6));
            QTest::mouseClick(splash.imgquil->Widget(), Qt::LeftButton, {}, QPoint(32, 32));
            // Read before the closing key or click and checked after trigger() returns, so a box
            // that closed too early is reported.
            stayedOpen = splash.isVisible();
            if (byKey) QTest::keyClick(&splash, Qt::Key_Escape);
            else QTest::mouseClick(splash.QuilLabel1->Widget(), Qt::LeftButton, {}, QPoint(100, 10));
        });
        // The program object lives through both passes, so the count is taken afresh: it goes from
        // 0 to 2 and then from 2 to 4.
        const int pages = program->productPages;
        window->actAbout->trigger();
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(program->productPages, pages + 2);
        // The splash is deleted some time after the box closes, so the event loop has to run
        // before the pointer turns null.
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }, kEventPatienceMs));
        EXPECT_EQ(frmSplash, nullptr);
    }
}

TEST_F(HelpMenu, TheAboutBoxTakesTheSplashStillUpFromTheStart)
{
    // SetUp waited for the first splash to go, so a new one is put up through the same global. The
    // test does not delete it; the wait below shows that the program does.
    frmSplash = new TfrmSplash(*program);
    frmSplash->show();
    const QPointer<TfrmSplash> startup = frmSplash;
    QPointer<TfrmSplash> shown;
    WhenShown<TfrmSplash>([&](TfrmSplash& splash) {
        shown = &splash;
        QTest::keyClick(&splash, Qt::Key_A);
    });
    window->actAbout->trigger();
    // The box must be the same object as the splash already showing, not a second one opened over
    // it.
    EXPECT_EQ(shown, startup);
    EXPECT_TRUE(QTest::qWaitFor([&] { return startup.isNull(); }, kEventPatienceMs));
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->isActiveWindow(); }, kEventPatienceMs));
    EXPECT_EQ(frmSplash, nullptr);
}

TEST_F(HelpMenu, APressOnTheProgressBarOpensAPictureOfTheWholeWindowAndItsFocusStepsIt)
{
    window->barStato->setValue(10);
    QTest::mousePress(window->barStato, Qt::LeftButton);
    QTest::mouseRelease(window->barStato, Qt::LeftButton);
    ASSERT_EQ(desktop.opened.size(), 1u);
    const QString picture = desktop.opened[0].toLocalFile();
    // The fixture points TMPDIR at this folder, so the picture lands in the scratch home.
    EXPECT_EQ(fs::path(picture.toStdString()).parent_path(), dir.path / "tmp");
    EXPECT_TRUE(picture.endsWith(".bmp"));
    // The mask keeps the nine read, write and execute bits. What remains must be owner read and
    // write alone, since the picture may show personal data from the window.
    EXPECT_EQ(fs::status(picture.toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    const QImage image(picture, "BMP");
    // Equal sizes show that the whole window was drawn and not just the bar that was pressed.
    EXPECT_EQ(image.size(), window->size());

    window->barStato->setFocus();
    // The value was set to 10, so one step on gaining focus makes 11. Focus arrives through
    // events, hence the wait.
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->barStato->value() == 11; }, kEventPatienceMs))
        << window->barStato->value();
}

// With no site address set, as after installing, the actions that need the site.
class NoSite : public ScratchHome {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        const QPointer<TfrmSplash> startup = frmSplash;
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([&] { return startup.isNull(); }, kEventPatienceMs));
    }

    // Members are destroyed in reverse order, so the window goes before the program and calc it
    // was built on, and no TearDown is needed. This is the plain clsMibo, so a click on the logo
    // runs the real OpenProductPage.
    clsMibo program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    DesktopHandler desktop;
};

TEST_F(NoSite, EachSiteActionSaysAfterItsQuestionThatTheAddressIsNotSetAndFetchesNothing)
{
    const fs::path quil = dir.path / "data" / "QUIL";
    const fs::path tool = quil / "Help" / "Supp008.exe";
    // The questions are the boxes expected before the last one, and answers holds the replies to
    // them. The last box is the one about the missing address and is checked the same way for
    // every case.
    struct Case {
        const char* name;
        std::function<void()> act;
        std::deque<int> answers;
        std::vector<std::string> questions;
    };
    const Case cases[] = {
        {"Assistenza remota", [&] { window->actAssistenzaRemota->trigger(); }, {}, {}},
        // A tool already there never starts here, and the support page is on the site.
        {"Assistenza remota, tool present",
         [&] {
             // The file stays for the cases after this one, which is why the case without the tool
             // has to come first.
             fs::create_directories(tool.parent_path());
             WriteAll(tool.c_str(), "MZ");
             window->actAssistenzaRemota->trigger();
         },
         {},
         {}},
        {"logo",
         [&] {
             // The callback clicks the logo and then closes the box with Escape, so that trigger()
             // returns and the boxes can be checked.
             WhenShown<TfrmSplash>([](TfrmSplash& splash) {
                 QTest::mouseClick(splash.imgquil->Widget(), Qt::LeftButton, {}, QPoint(32, 32));
                 QTest::keyClick(&splash, Qt::Key_Escape);
             });
             window->actAbout->trigger();
         },
         {},
         {}},
        {"Vorzel",
         [&] { window->actVorzel->trigger(); },
         {IDYES},
         {"Il modulo per le video lezioni \"Vorzel\" non è stato installato. Vuoi scaricarlo gratuitamente dal "
          "nostro sito?"}},
        {"Aggiorna Mibo", [&] { window->actAggiorna->trigger(); }, {IDYES}, {"Vuoi aggiornare Mibo?"}},
    };
    const std::string settings = T(TRegistry::FileOf(HKEY_CURRENT_USER));
    // Makes sure that the settings file lies inside the scratch home, so the path the message must
    // contain is not that of the user's own settings.
    ASSERT_EQ(fs::path(settings).parent_path().parent_path(), dir.path / "config");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingOpener opener(true);
        ScriptedBoxes boxes(c.answers);
        c.act();
        // One more box than there are questions: two for the update and the lessons, one for the
        // logo and the assistance.
        ASSERT_EQ(boxes.shown.size(), c.questions.size() + 1);
        for (size_t i = 0; i < c.questions.size(); ++i) EXPECT_EQ(boxes.shown[i].text, c.questions[i]);
        const std::string said = boxes.shown.back().text;
        // Only the parts a user needs to set the address are required: what is missing, the file,
        // the section and the line. The wording around them may change.
        for (const std::string& part :
             {std::string("L'indirizzo del sito non è impostato"), std::string("\"SiteAddress\""), settings,
              std::string("sezione [Software], riga:\rQuil\\Mibo\\SiteAddress=")})
            EXPECT_NE(said.find(part), std::string::npos) << part << " not in " << said;
        EXPECT_TRUE(opener.opened.empty());
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(Screen->Cursor(), crDefault);
    }
    // No request ever went out, and nothing was made to receive one.
    EXPECT_FALSE(program.QuilCall().Loaded());
    EXPECT_FALSE(fs::exists(quil / "Help" / "Supp008.dat"));
    EXPECT_FALSE(fs::exists(quil / "Vorzel"));
    EXPECT_FALSE(fs::exists(quil / "Mibo" / "Setups"));
    EXPECT_TRUE(desktop.opened.empty());
}

} // namespace
