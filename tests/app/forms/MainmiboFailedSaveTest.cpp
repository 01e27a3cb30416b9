// A save that the disk refuses, met through the main window as a user meets it: said once with
// the file and the cause, nothing typed lost, the file whole under its own name for the next
// start, and every action that closes the archive asks what to do with the changes. A damaged
// archive is opened as far as it reads, with the file as found kept beside it, or never saved
// over when no copy of it can be made. Only a change is written: every way to save leaves an
// unchanged archive's file and its backups as they were.
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "Mainmibo.h"
#include "ModalBoxes.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "TfrmDocument.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTextEdit>
#include <QToolButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>

#include <tuple>

#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

std::string T(const QString& text) { return text.toStdString(); }

class Program : public clsMibo {
public:
    void OpenProductPage() override {}
};

// Far below any archive of the program: every save of one fails part-way.
constexpr rlim_t kFullDisk = 1024;
const char* const kFullDiskCause = "Il file supera la dimensione massima consentita.";

class FailedSave : public ScratchHome {
protected:
    std::unique_ptr<TfrmMainMibo> Open()
    {
        auto window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        return window;
    }

    // A window on the archive "name" of a folder of its own, saved, then "Aurora" typed as the
    // first condominium and not saved.
    std::unique_ptr<TfrmMainMibo> OpenWithTypedChange(const std::string& name)
    {
        // Each starts from the default archive, which holds no condominium.
        EXPECT_TRUE(program.WriteSetting("Archive", program.DefaultArchivePath()));
        auto window = Open();
        fs::create_directories(dir.path / "archivi");
        path = (dir.path / "archivi" / name).string();
        AnswerFileDialog(path);
        window->actSalva->trigger();
        EXPECT_EQ(S(window->archivio->GetArchive()), path);
        good = ReadAll(path.c_str());
        EXPECT_GT(good.size(), kFullDisk);
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get()));
        auto* edit = window->findChild<QLineEdit*>("txtCondominiNome");
        edit->setFocus();
        QTest::keyClicks(edit, "Aurora");
        QTest::keyClick(edit, Qt::Key_Tab);
        EXPECT_EQ(Aurora(*window->archivio), 1);
        return window;
    }

    static int Aurora(TOrtanisArchive& archive) { return RowCount(archive, "select * from Condomini where Nome='Aurora'"); }
    // Condominiums called Aurora in the file, read by an archive of its own as the next start reads it.
    static int AuroraInFile(const std::string& file)
    {
        TOrtanisArchive other(nullptr);
        other.SetArchive(file.c_str());
        other.SetConnected(true);
        EXPECT_TRUE(other.GetConnected()) << file;
        return other.GetConnected() ? Aurora(other) : -1;
    }
    // Every entry below the archive's folder, with its inode, time and bytes.
    std::vector<std::string> Folder() const
    {
        std::vector<std::string> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path / "archivi")) {
            struct stat status {};
            ::stat(entry.path().c_str(), &status);
            entries.push_back(entry.path().string() + " " + std::to_string(status.st_ino) + " " +
                              std::to_string(status.st_mtim.tv_sec) + "." + std::to_string(status.st_mtim.tv_nsec) +
                              " " + (entry.is_regular_file() ? ReadAll(entry.path().c_str()) : std::string()));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The backups below the archive's folder: "<stem>.~<release>_<n>".
    std::vector<std::string> Backups() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path / "archivi"))
            if (entry.path().filename().string().find(".~") != std::string::npos) names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // Every name below the scratch folder that a save set aside.
    std::vector<std::string> MovedAside() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path))
            if (entry.path().extension() == ".bad") names.push_back(entry.path().string());
        return names;
    }

    Program program;
    clsFunzioni calc;
    std::string path;
    std::string good;
};

} // namespace

TEST_F(FailedSave, F10OnAFullDiskSaysSoOnceKeepsTheChangeAndTheFileAndSavesOnceThereIsRoom)
{
    {
        auto window = OpenWithTypedChange("condomini.dat");
        {
            ScriptedBoxes boxes;
            FileSizeLimit full(kFullDisk);
            QTest::keyClick(window.get(), Qt::Key_F10);
            full.Lift();
            ASSERT_EQ(boxes.shown.size(), 1u);
            EXPECT_NE(boxes.shown[0].text.find(path), std::string::npos) << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find(kFullDiskCause), std::string::npos) << boxes.shown[0].text;
        }
        EXPECT_TRUE(window->archivio->GetConnected());
        EXPECT_EQ(S(window->archivio->GetArchive()), path);
        EXPECT_EQ(Aurora(*window->archivio), 1);
        EXPECT_EQ(ReadAll(path.c_str()), good);
        EXPECT_EQ(MovedAside(), std::vector<std::string>{});
        // The program stops here without another save, as a killed one would.
        window->archivio->SetConnected(false);
        window->close();
    }

    // The next start opens the file with its last good content, not the default archive.
    auto window = Open();
    EXPECT_EQ(S(window->archivio->GetArchive()), path);
    ASSERT_TRUE(window->archivio->GetConnected());
    EXPECT_EQ(Aurora(*window->archivio), 0);

    // Typed again, and saved with F10 now that the disk has room.
    auto* edit = window->findChild<QLineEdit*>("txtCondominiNome");
    edit->setFocus();
    QTest::keyClicks(edit, "Aurora");
    QTest::keyClick(edit, Qt::Key_Tab);
    ScriptedBoxes boxes;
    QTest::keyClick(window.get(), Qt::Key_F10);
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(AuroraInFile(path), 1);
}

// A first start on a full disk: the archive the program makes for itself cannot be written, or
// only its empty beginning can. That is said, the window still takes what is typed into the
// program's tables, and once there is room F10 writes an archive that the next start opens whole.
TEST_F(FailedSave, AFirstStartOnAFullDiskKeepsWhatIsTypedAndSavesItOnceThereIsRoom)
{
    // 1 KiB: nothing of the new archive is written; 4 KiB: its empty beginning is, its tables not.
    for (const rlim_t limit : {rlim_t{1024}, rlim_t{4096}}) {
        fs::remove_all(dir.path / "data");
        const std::string file = S(program.DefaultArchivePath());
        {
            ScriptedBoxes boxes;
            FileSizeLimit full(limit);
            auto window = Open();
            full.Lift();
            ASSERT_FALSE(boxes.shown.empty()) << limit;
            EXPECT_NE(boxes.shown[0].text.find("Non è stato possibile creare l'archivio"), std::string::npos)
                << boxes.shown[0].text;
            EXPECT_NE(boxes.shown[0].text.find(kFullDiskCause), std::string::npos) << boxes.shown[0].text;
            auto* edit = window->findChild<QLineEdit*>("txtCondominiNome");
            edit->setFocus();
            QTest::keyClicks(edit, "Aurora");
            QTest::keyClick(edit, Qt::Key_Tab);
            EXPECT_EQ(Aurora(*window->archivio), 1) << limit;
            boxes.shown.clear();
            QTest::keyClick(window.get(), Qt::Key_F10);
            EXPECT_TRUE(boxes.shown.empty()) << limit;
            window->close();
        }
        EXPECT_EQ(AuroraInFile(file), 1) << limit;
    }
}

TEST_F(FailedSave, ADamagedArchiveIsKeptAsFoundAndSaidInOneBox)
{
    {
        auto window = OpenWithTypedChange("rossi.dat");
        window->close();
    }
    const std::string damaged = ReadAll(path.c_str()) + std::string(300, '\x9c');
    WriteAll(path.c_str(), damaged);
    const std::string copy = path + ".1.bad";
    {
        ScriptedBoxes boxes;
        auto window = Open();
        ASSERT_EQ(boxes.shown.size(), 1u);
        const std::string& text = boxes.shown[0].text;
        EXPECT_NE(text.find(path + "\n\nera danneggiato: ora contiene "), std::string::npos) << text;
        EXPECT_NE(text.find(" righe, quanto è stato possibile leggere."), std::string::npos) << text;
        EXPECT_NE(text.find("Il file com'era è conservato in:\n" + copy), std::string::npos) << text;
        EXPECT_EQ(ReadAll(copy.c_str()), damaged);
        EXPECT_EQ(Aurora(*window->archivio), 1);
        // F10 saves the archive whole over the file, now that the file as found is kept: it
        // counts as changed though nothing was typed. Closing then writes nothing more.
        QTest::keyClick(window.get(), Qt::Key_F10);
        EXPECT_NE(ReadAll(path.c_str()), damaged);
        EXPECT_EQ(AuroraInFile(path), 1);
        const auto written = Folder();
        window->close();
        EXPECT_EQ(Folder(), written);
    }
    EXPECT_NE(ReadAll(path.c_str()), damaged);
    {
        ScriptedBoxes boxes;
        auto window = Open();
        EXPECT_EQ(boxes.shown.size(), 0u);
        window->close();
    }
    EXPECT_EQ(MovedAside(), std::vector<std::string>{copy});
}

// F10, the tool bar's "salva", "Salva archivio..." onto the archive's own name, the document's
// "salva" and closing the window write nothing for an archive as its file holds it, opened or
// shown on every page: its file keeps its inode, time and bytes, and no backup is made.
TEST_F(FailedSave, EveryWayToSaveAnUnchangedArchiveWritesNothing)
{
    {
        ScriptedBoxes boxes;
        auto window = OpenWithTypedChange("invariato.dat");
        const int aurora = window->archivio->QueryInt("select idCondominio from Condomini where Nome='Aurora'", 0, false);
        AddRow(*window->archivio, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", aurora}});
        window->SelectPage(window->tbsDocumenti);
        window->tblDocumenti->Reload(true);
        window->tblDocumenti->SetCurrentRow(0);
        WhenShown<TfrmDocument>([](TfrmDocument& document) {
            QTest::keyClicks(document.rve->Editor(), "scritto");
            document.close();
        });
        QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
        window->close();
        EXPECT_TRUE(boxes.shown.empty());
    }
    const auto documentSaved = [](TfrmMainMibo& window) {
        window.SelectPage(window.tbsDocumenti);
        WhenShown<TfrmDocument>([](TfrmDocument& document) {
            QTest::mouseClick(document.findChild<QToolButton*>("btnOk"), Qt::LeftButton);
            document.close();
        });
        QTest::mouseClick(window.cmdApriDocumento, Qt::LeftButton);
    };
    const std::pair<const char*, std::function<void(TfrmMainMibo&)>> ways[] = {
        {"F10", [](TfrmMainMibo& window) { QTest::keyClick(&window, Qt::Key_F10); }},
        {"the tool bar's salva",
         [](TfrmMainMibo& window) {
             for (QToolButton* button : window.findChildren<QToolButton*>())
                 if (button->defaultAction() == window.actOk) QTest::mouseClick(button, Qt::LeftButton);
         }},
        {"Salva archivio... onto its own name",
         [&](TfrmMainMibo& window) {
             AnswerFileDialog(path);
             PressWhenShown(QMessageBox::Yes);
             window.actSalva->trigger();
         }},
        {"the document's salva", documentSaved},
        {"closing", [](TfrmMainMibo& window) { window.close(); }},
    };
    const std::vector<std::string> backups = Backups();
    for (const bool everyPage : {false, true}) {
        for (const auto& [way, save] : ways) {
            SCOPED_TRACE(std::string(way) + (everyPage ? ", every page shown" : ""));
            const auto before = Folder();
            auto window = Open();
            ASSERT_EQ(S(window->archivio->GetArchive()), path);
            for (QWidget* page : {window->tbsCondomini, window->tbsCoefficienti, window->tbsPersone, window->tbsUnita,
                                  window->tbsPorzioni, window->tbsGruppi, window->tbsTabelle, window->tbsDocumenti})
                if (everyPage) window->SelectPage(page);
            ScriptedBoxes boxes;
            save(*window);
            EXPECT_TRUE(boxes.shown.empty());
            EXPECT_EQ(Folder(), before);
            if (window->isVisible()) window->close();
            EXPECT_EQ(Folder(), before);
        }
    }
    EXPECT_EQ(Backups(), backups);
    EXPECT_EQ(AuroraInFile(path), 1);
}

// Ten F10 presses between two changes write each change once: the backups hold the two states
// before them, not ten copies of one.
TEST_F(FailedSave, TenF10PressesBetweenTwoChangesLeaveTheBackupsOfTheTwoStates)
{
    auto window = OpenWithTypedChange("dieci.dat");
    const std::string first = ReadAll(path.c_str());
    const auto tenTimesF10 = [&] {
        for (int press = 0; press < 10; ++press) QTest::keyClick(window.get(), Qt::Key_F10);
    };
    tenTimesF10();
    const std::string second = ReadAll(path.c_str());
    auto* edit = window->findChild<QLineEdit*>("txtCondominiNome");
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_End);
    QTest::keyClicks(edit, " Due");
    QTest::keyClick(edit, Qt::Key_Tab);
    tenTimesF10();
    const std::vector<std::string> backups = Backups();
    ASSERT_EQ(backups.size(), 2u);
    EXPECT_EQ(ReadAll(backups[0].c_str()), first);
    EXPECT_EQ(ReadAll(backups[1].c_str()), second);
    EXPECT_EQ(RowCount(*window->archivio, "select * from Condomini where Nome='Aurora Due'"), 1);
    window->close();
    EXPECT_EQ(Backups(), backups);
    TOrtanisArchive next(nullptr);
    next.SetArchive(path.c_str());
    next.SetConnected(true);
    EXPECT_EQ(RowCount(next, "select * from Condomini where Nome='Aurora Due'"), 1);
}

// Without room for the copy the box says so, and no save goes over the file until the archive
// is saved under another name.
TEST_F(FailedSave, ADamagedArchiveThatCannotBeCopiedIsNotSavedOver)
{
    {
        auto window = OpenWithTypedChange("rossi.dat");
        window->close();
    }
    const std::string damaged = ReadAll(path.c_str()) + std::string(300, '\x9c');
    WriteAll(path.c_str(), damaged);
    ScriptedBoxes boxes;
    std::unique_ptr<TfrmMainMibo> window;
    {
        FileSizeLimit full(damaged.size() - 100);
        window = Open();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("Non è stato possibile conservare una copia del file com'era: " +
                                       std::string(kFullDiskCause)),
              std::string::npos)
        << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("\"Salva archivio...\" sotto un altro nome"), std::string::npos)
        << boxes.shown[0].text;

    boxes.shown.clear();
    QTest::keyClick(window.get(), Qt::Key_F10);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find("L'archivio era danneggiato e non è stato possibile conservarne una copia"),
              std::string::npos)
        << boxes.shown[0].text;
    EXPECT_EQ(ReadAll(path.c_str()), damaged);

    const std::string other = (dir.path / "archivi" / "rossi2.dat").string();
    AnswerFileDialog(other);
    window->actSalva->trigger();
    EXPECT_EQ(S(window->archivio->GetArchive()), other);
    EXPECT_EQ(AuroraInFile(other), 1);
    window->close();
    EXPECT_EQ(ReadAll(path.c_str()), damaged);
    EXPECT_EQ(MovedAside(), std::vector<std::string>{});
}

TEST_F(FailedSave, AFolderTakenAwayIsSaidAndTheArchiveStaysOpen)
{
    auto window = OpenWithTypedChange("condomini.dat");
    fs::remove_all(dir.path / "archivi");
    ScriptedBoxes boxes;
    QTest::keyClick(window.get(), Qt::Key_F10);
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(path), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find("La cartella non esiste."), std::string::npos) << boxes.shown[0].text;
    EXPECT_TRUE(window->archivio->GetConnected());
    EXPECT_EQ(Aurora(*window->archivio), 1);
}

TEST_F(FailedSave, SavingUnderANameOverAnotherFileThatFailsLeavesThatFileAsItWas)
{
    auto window = OpenWithTypedChange("condomini.dat");
    const std::string other = (dir.path / "archivi" / "altro.dat").string();
    WriteAll(other.c_str(), std::string(300, 'x'));
    ScriptedBoxes boxes;
    {
        FileSizeLimit full(kFullDisk);
        AnswerFileDialog(other);
        // The dialog asks before a file that is there is replaced.
        PressWhenShown(QMessageBox::Yes);
        window->actSalva->trigger();
    }
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_NE(boxes.shown[0].text.find(other), std::string::npos) << boxes.shown[0].text;
    EXPECT_NE(boxes.shown[0].text.find(kFullDiskCause), std::string::npos) << boxes.shown[0].text;
    EXPECT_EQ(ReadAll(other.c_str()), std::string(300, 'x'));
    EXPECT_EQ(S(window->archivio->GetArchive()), path);
    EXPECT_TRUE(window->archivio->GetConnected());
    EXPECT_EQ(Aurora(*window->archivio), 1);
    EXPECT_EQ(MovedAside(), std::vector<std::string>{});
}

// A name typed into a folder that does not exist: the dialog says so with the folder and comes
// back, and nothing is written or changed.
TEST_F(FailedSave, AFolderThatIsNotThereIsSaidByTheSaveDialogs)
{
    auto window = OpenWithTypedChange("condomini.dat");
    const std::string missing = (dir.path / "manca").string();
    for (QAction* action : {window->actSalva, window->actEsportaSuFile}) {
        SCOPED_TRACE(T(action->objectName()));
        ScriptedBoxes boxes;
        // The dialog is back after the box: Esc.
        AnswerThenCancelFileDialog(missing + "/file.dat");
        action->trigger();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_NE(boxes.shown[0].text.find("La cartella non esiste"), std::string::npos) << boxes.shown[0].text;
        EXPECT_NE(boxes.shown[0].text.find(missing), std::string::npos) << boxes.shown[0].text;
    }
    EXPECT_FALSE(fs::exists(missing));
    EXPECT_EQ(S(window->archivio->GetArchive()), path);
    EXPECT_TRUE(window->archivio->GetConnected());
    EXPECT_EQ(Aurora(*window->archivio), 1);
}

// Closing the window, "Apri archivio..." and "Nuovo archivio vuoto..." try to save first; when
// the disk refuses, the box offers to try again, to save elsewhere, to close and lose the changes,
// or (Esc) to go back to the archive.
// An archive with no change since it was read or written is not written again by any action that
// closes it: a disk that takes nothing, or its folder taken away, costs nothing and asks nothing.
TEST_F(FailedSave, AnUnchangedArchiveIsClosedWithoutAWrite)
{
    enum Action { kClose, kOpen, kNew };
    const char* const actionNames[] = {"chiudi", "apri", "nuovo"};
    // Every entry below the archive's folder: name, size and inode.
    const auto folder = [&] {
        std::vector<std::tuple<std::string, std::uintmax_t, ino_t>> entries;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path / "archivi")) {
            struct stat status {};
            ::stat(entry.path().c_str(), &status);
            entries.emplace_back(entry.path().string(), entry.is_regular_file() ? entry.file_size() : 0, status.st_ino);
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    };
    int round = 0;
    for (const bool folderGone : {false, true}) {
        for (const Action action : {kClose, kOpen, kNew}) {
            SCOPED_TRACE(std::string(actionNames[action]) + (folderGone ? " / cartella tolta" : " / disco pieno"));
            const std::string tag = std::to_string(round++);
            EXPECT_TRUE(program.WriteSetting("Archive", program.DefaultArchivePath()));
            auto window = Open();
            fs::create_directories(dir.path / "archivi");
            path = (dir.path / "archivi" / ("invariato" + tag + ".dat")).string();
            AnswerFileDialog(path);
            window->actSalva->trigger();
            ASSERT_EQ(S(window->archivio->GetArchive()), path);
            const auto before = folder();
            const fs::path away = dir.path / ("via" + tag);
            if (folderGone) fs::rename(dir.path / "archivi", away);

            ScriptedBoxes boxes;
            {
                FileSizeLimit full(folderGone ? RLIM_INFINITY : 1);
                switch (action) {
                case kClose: EXPECT_TRUE(window->close()); break;
                case kOpen:
                    AnswerFileDialog(S(program.DefaultArchivePath()));
                    window->actCarica->trigger();
                    break;
                case kNew:
                    AnswerFileDialog((dir.path / ("nuovo" + tag + ".dat")).string());
                    window->actNuovo->trigger();
                    break;
                }
            }
            // Nothing is asked about the archive closed; a settings file the full disk refuses may be said.
            for (const ShownBox& box : boxes.shown) {
                EXPECT_EQ(box.text.find(path), std::string::npos) << box.text;
                EXPECT_EQ(box.text.find("andrebbero perse"), std::string::npos) << box.text;
            }
            if (folderGone) {
                EXPECT_TRUE(boxes.shown.empty());
                EXPECT_FALSE(fs::exists(dir.path / "archivi"));
                fs::rename(away, dir.path / "archivi");
            }
            EXPECT_EQ(folder(), before);
            if (window->isVisible()) window->close();
        }
    }
}

TEST_F(FailedSave, EveryActionThatClosesTheArchiveAsksAndEachAnswerDoesWhatItSays)
{
    enum Action { kClose, kOpen, kNew };
    enum Answer { kRetry, kElsewhere, kDiscard, kBack };
    const char* const actionNames[] = {"chiudi", "apri", "nuovo"};
    const char* const buttons[] = {"Riprova", "Salva con nome...", "Chiudi senza salvare", nullptr};
    int round = 0;
    for (const Action action : {kClose, kOpen, kNew}) {
        for (const Answer answer : {kRetry, kElsewhere, kDiscard, kBack}) {
            SCOPED_TRACE(std::string(actionNames[action]) + " / " + (buttons[answer] ? buttons[answer] : "Esc"));
            const std::string tag = std::to_string(round++);
            auto window = OpenWithTypedChange("condomini" + tag + ".dat");
            const std::string elsewhere = (dir.path / ("altrove" + tag + ".dat")).string();
            const std::string made = (dir.path / ("nuovo" + tag + ".dat")).string();
            const std::string opened = S(program.DefaultArchivePath());

            FileSizeLimit full(kFullDisk);
            std::vector<std::string> asked;
            WhenBoxShows([&](QMessageBox& box) {
                asked.push_back(T(box.text()));
                // The user frees some space before answering.
                full.Lift();
                if (answer == kBack) {
                    QTest::keyClick(&box, Qt::Key_Escape);
                    return;
                }
                if (answer == kElsewhere) AnswerFileDialog(elsewhere);
                for (QAbstractButton* button : box.buttons())
                    if (T(button->text()) == buttons[answer]) return button->click();
                ADD_FAILURE() << "no button " << buttons[answer];
                box.reject();
            });
            bool closed = false;
            switch (action) {
            case kClose: closed = window->close(); break;
            case kOpen:
                AnswerFileDialog(opened);
                window->actCarica->trigger();
                break;
            case kNew:
                AnswerFileDialog(made);
                window->actNuovo->trigger();
                break;
            }
            full.Lift();

            ASSERT_EQ(asked.size(), 1u);
            EXPECT_NE(asked[0].find(path), std::string::npos) << asked[0];
            EXPECT_NE(asked[0].find(kFullDiskCause), std::string::npos) << asked[0];
            EXPECT_EQ(AuroraInFile(path), answer == kRetry ? 1 : 0);
            if (answer == kElsewhere) {
                EXPECT_EQ(AuroraInFile(elsewhere), 1);
            }
            EXPECT_EQ(MovedAside(), std::vector<std::string>{});
            if (answer == kBack) {
                // Nothing closed: the archive is open with the change, under its name.
                EXPECT_FALSE(closed);
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(S(window->archivio->GetArchive()), path);
                ASSERT_TRUE(window->archivio->GetConnected());
                EXPECT_EQ(Aurora(*window->archivio), 1);
                EXPECT_FALSE(fs::exists(made));
                continue;
            }
            switch (action) {
            case kClose:
                EXPECT_TRUE(closed);
                EXPECT_FALSE(window->isVisible());
                break;
            case kOpen:
                EXPECT_EQ(S(window->archivio->GetArchive()), opened);
                EXPECT_TRUE(window->archivio->GetConnected());
                break;
            case kNew:
                EXPECT_EQ(S(window->archivio->GetArchive()), made);
                EXPECT_TRUE(window->archivio->GetConnected());
                EXPECT_EQ(Aurora(*window->archivio), 0);
                break;
            }
            if (window->isVisible()) window->close();
        }
    }
}
