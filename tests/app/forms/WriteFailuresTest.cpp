// Every file written on the user's request from the windows says when it could not be written:
// the table's text export, the preview's PDF, page pictures and module, and the document
// window's saves and PDF. Each is driven from its action with the file dialog and the boxes
// answered, into a folder that is not there and under a file-size limit that makes the write
// fail for real; the old file then stays whole, and the same window writes a good path after.
#include "AppTestSupport.h"
#include "FileModesHonoured.h"
#include "FileSizeLimit.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OpenedUrls.h"
#include "OrtanisDataSet.h"
#include "Preview.h"
#include "Printers.h"
#include "ScopedEnv.h"
#include "ScriptedDialogs.h"
#include "TfrmDocument.h"
#include "WPPDFPrinter.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <csignal>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

// Answers the next file dialog with the path, written whole into its name field as a person
// types it: selectFile alone would take a folder that is not there as relative to the one shown.
void AnswerFileDialog(const std::string& path)
{
    QTimer::singleShot(0, [path] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return AnswerFileDialog(path);
        const QString file = QString::fromStdString(path);
        // Clears the file the dialog proposed in its list.
        dialog->selectFile(file);
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

// Writes down every message box shown while it lives: the file dialog's overwrite question is
// answered Yes, any other box OK.
class Boxes {
public:
    struct Box {
        QMessageBox::Icon icon;
        std::string text;
        bool question;
    };

    Boxes()
    {
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box == last_) return;
            last_ = box;
            QAbstractButton* yes = box->button(QMessageBox::Yes);
            shown.push_back({box->icon(), box->text().toStdString(), yes != nullptr});
            (yes ? yes : box->button(QMessageBox::Ok))->click();
        });
        timer_.start();
    }

    // The warnings, the overwrite questions left out.
    std::vector<std::string> Warnings() const
    {
        std::vector<std::string> texts;
        for (const Box& box : shown)
            if (box.icon == QMessageBox::Warning && !box.question) texts.push_back(box.text);
        return texts;
    }

    std::vector<Box> shown;

private:
    QTimer timer_;
    QPointer<QMessageBox> last_;
};

std::string Read(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Program : public clsMibo {
public:
    void OpenProductPage() override {}
};

class WriteFailures : public ScratchHome {
protected:
    void SetUp() override
    {
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        calc.Dialogs = &dialogs;
        program.SetDialogs(&dialogs);
        TOrtanisArchive& archive = *window->archivio;
        const int cond = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Aurora"}});
        const int table =
            AddRow(archive, "Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", "Generale"}, {"Ordine", 1}});
        for (int i = 1; i <= 3; ++i) {
            const int unit = AddRow(archive, "Unita", "idUnita",
                                    {{"idCondominio", cond}, {"Interno", std::to_string(i).c_str()}, {"Ordine", i}});
            AddRow(archive, "Millesimi", "idMillesimo",
                   {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}, {"Millesimi", 1.5}});
        }
        AddRow(archive, "Documenti", "idDocumento", {{"Nome", "Perizia"}, {"idCondominio", cond}});
        window->tblCondomini->Reload(true);
    }
    void TearDown() override
    {
        document.reset();
        window.reset();
        calc.Dialogs = nullptr;
        program.SetDialogs(nullptr);
    }

    // The print command on the tables page; the preview it opened.
    TfrmPreview* Preview()
    {
        if (preview) return preview;
        window->SelectPage(window->tbsTabelle);
        window->actStampa->trigger();
        for (QObject* child : window->children())
            if (auto* opened = dynamic_cast<TfrmPreview*>(child)) preview = opened;
        if (preview) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
        }
        return preview;
    }

    // The document window on the condominium's document, with a line typed into it.
    TfrmDocument* Document()
    {
        if (document) return document.get();
        window->SelectPage(window->tbsDocumenti);
        window->tblDocumenti->SetCurrentRow(0);
        document = std::make_unique<TfrmDocument>();
        document->OpenDocument(window->tblDocumenti, "Testo", {});
        document->OpenFile = [](const AnsiString&) {};
        document->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(document.get()));
        document->rve->Editor()->setFocus();
        QTest::keyClicks(document->rve->Editor(),
                         QStringLiteral("Verbale dell'assemblea del condominio Aurora, convocata in via Roma 1"));
        return document.get();
    }

    Program program;
    clsFunzioni calc;
    ScriptedDialogs dialogs;
    std::unique_ptr<TfrmMainMibo> window;
    QPointer<TfrmPreview> preview;
    std::unique_ptr<TfrmDocument> document;
};

// Kept short: the scratch folder is named after the test, and fontconfig leaks a path longer
// than its own buffer, which the leak checker would count against the test.
TEST_F(WriteFailures, AFailedExportNamesItsFileAndCause)
{
    const std::string missingFolder = "La cartella non esiste.";
    const std::string tooBig = "Il file supera la dimensione massima consentita.";
    struct Case {
        const char* name;
        const char* chosen;   // the name given to the file dialog
        const char* written;  // the file the export writes, which a failure names
        std::string opening;  // the box's text before the file's name
        std::function<void()> run;
        // The table's file dialog takes only a folder that exists, so no write is tried in another.
        bool folderReachesTheWrite;
    };
    const std::vector<Case> cases = {
        {"testo della tabella", "condomini.txt", "condomini.txt", "Non è stato possibile esportare la tabella:\n",
         [&] {
             window->SelectPage(window->tbsCondomini);
             window->actEsportaSuFile->trigger();
         },
         false},
        {"PDF dell'anteprima", "tabelle.pdf", "tabelle.pdf", "Non è stato possibile creare il PDF:\n",
         [&] { Preview()->actPDF->trigger(); }, true},
        {"pagine JPEG", "pagine.jpg", "pagine1.jpg", "Esportazione non riuscita correttamente!\n",
         [&] { Preview()->actExportImage->trigger(); }, true},
        {"modulo", "Tabelle.mom", "Tabelle.mom", "Non è stato possibile esportare il modulo:\n",
         [&] { Preview()->actEsporta->trigger(); }, true},
        {"documento RTF", "verbale.rtf", "verbale.rtf", "Non è stato possibile salvare il documento:\n",
         [&] { Document()->actExportDocument->trigger(); }, true},
        {"documento HTML", "verbale.html", "verbale.html", "Non è stato possibile salvare il documento:\n",
         [&] { Document()->actExportDocument->trigger(); }, true},
        {"documento di testo", "verbale.txt", "verbale.txt", "Non è stato possibile salvare il documento:\n",
         [&] { Document()->actExportDocument->trigger(); }, true},
        {"documento RVF", "verbale.rvf", "verbale.rvf", "Non è stato possibile salvare il documento:\n",
         [&] { Document()->actExportDocument->trigger(); }, true},
        {"PDF del documento", "verbale.pdf", "verbale.pdf", "Non è stato possibile creare il PDF:\n",
         [&] { Document()->actPDF->trigger(); }, true},
    };
    // Smaller than any of the files, so the limit fails every export.
    constexpr size_t kLimit = 32;
    RecordingOpener opener(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.folderReachesTheWrite) {
            const fs::path folder = dir.path / "manca";
            Boxes boxes;
            AnswerFileDialog((folder / c.chosen).string());
            c.run();
            EXPECT_EQ(boxes.Warnings(), std::vector<std::string>{c.opening + (folder / c.written).string() + "\n\n" +
                                                                 missingFolder});
            EXPECT_FALSE(fs::exists(folder));
        }

        const fs::path file = dir.path / c.written;
        std::ofstream(file, std::ios::binary) << "vecchio";
        {
            Boxes boxes;
            AnswerFileDialog((dir.path / c.chosen).string());
            {
                FileSizeLimit limit(kLimit);
                c.run();
            }
            EXPECT_EQ(boxes.Warnings(), std::vector<std::string>{c.opening + file.string() + "\n\n" + tooBig});
            EXPECT_EQ(Read(file), "vecchio");
        }

        Boxes boxes;
        AnswerFileDialog((dir.path / c.chosen).string());
        c.run();
        EXPECT_TRUE(boxes.Warnings().empty());
        EXPECT_GT(Read(file).size(), kLimit);
    }
    // A failed write leaves no temporary file beside its target.
    for (const Case& c : cases)
        for (const fs::directory_entry& entry : fs::directory_iterator(dir.path)) {
            const std::string name = entry.path().filename().string();
            const std::string written = c.written;
            EXPECT_FALSE(name.size() == written.size() + 7 && name.rfind(written + ".", 0) == 0) << name;
            EXPECT_NE(name.rfind(".mibo-stampa-", 0), 0u) << name;
        }
}

std::set<std::string> NamesIn(const fs::path& folder)
{
    std::set<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
    return names;
}

// A child process that starts a job to the file as the program does, by PDF or by printer, and
// dies mid-way (kill) or holds the job until told through the pipe.
pid_t StartJob(const fs::path& file, bool print, bool kill, int ready[2], int finish[2])
{
    const pid_t child = ::fork();
    if (child != 0) return child;
    TWPPDFPrinter pdf;
    TPrinter printer;
    bool begun = false;
    if (print) {
        printer.Device()->setOutputFormat(QPrinter::PdfFormat);
        printer.Device()->setOutputFileName(QString::fromStdString(file.string()));
        begun = printer.BeginDoc();
    } else {
        pdf.Filename = file.c_str();
        begun = pdf.BeginDoc() && pdf.StartPage(794, 1123, 96, 96, 0);
    }
    if (!begun) ::_exit(2);
    if (kill) ::raise(SIGKILL);
    char byte = 1;
    if (::write(ready[1], &byte, 1) != 1) ::_exit(2);
    if (::read(finish[0], &byte, 1) != 1) ::_exit(2);
    if (print) printer.Abort();
    else pdf.Abort();
    ::_exit(0);
}

// A print, a PDF or an export to a file the user names is written as a direct write of it would
// be: a file the user may not write is refused with its cause and left as it is; one they may write
// in a folder of theirs that takes no new file is written in place. A job leaves no file behind
// (a module's export keeps the old file as its backup, as its save always has), and the next one in
// a folder clears what a killed job left there, never the file of a job still running nor the
// user's own.
TEST_F(WriteFailures, APrintOrPdfToAFileIsWrittenAsADirectWriteWould)
{
    const FileModesHonoured modes;
    if (!modes.Active()) GTEST_SKIP() << "run as root, and file modes could not be made to count";
    const fs::path spare = dir.path / "tmp";
    fs::create_directories(spare);
    const ScopedEnv tmp("TMPDIR", spare.c_str());
    const std::string refused = "Non si ha il permesso di scrivere quel file o in quella cartella.";
    struct Case {
        const char* name;
        const char* file;
        std::string opening;
        bool print;
        std::function<void(const fs::path&)> run;
        std::string starts; // the written file's first bytes; empty: anything but the old content
        bool backups = false;
    };
    const std::vector<Case> cases = {
        {"crea pdf", "tabelle.pdf", "Non è stato possibile creare il PDF:\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog(file.string());
             Preview()->actPDF->trigger();
         },
         "%PDF-"},
        {"PDF del documento", "verbale.pdf", "Non è stato possibile creare il PDF:\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog(file.string());
             Document()->actPDF->trigger();
         },
         "%PDF-"},
        {"stampa su file", "stampa.pdf", "Stampa non riuscita correttamente!\n", true,
         [&](const fs::path& file) {
             QPrinter& device = *Printer()->Device();
             device.setOutputFormat(QPrinter::PdfFormat);
             device.setOutputFileName(QString::fromStdString(file.string()));
             WhenShown<QPrintDialog>([](QPrintDialog& dialog) { dialog.accept(); });
             Preview()->actStampa->trigger();
         },
         "%PDF-"},
        {"testo della tabella", "condomini.txt", "Non è stato possibile esportare la tabella:\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog(file.string());
             window->SelectPage(window->tbsCondomini);
             window->actEsportaSuFile->trigger();
         },
         ""},
        {"pagine JPEG", "pagine1.jpg", "Esportazione non riuscita correttamente!\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog((file.parent_path() / "pagine.jpg").string());
             Preview()->actExportImage->trigger();
         },
         "\xFF\xD8\xFF"},
        {"modulo", "Tabelle.mom", "Non è stato possibile esportare il modulo:\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog(file.string());
             Preview()->actEsporta->trigger();
         },
         "", true},
        {"documento RTF", "verbale.rtf", "Non è stato possibile salvare il documento:\n", false,
         [&](const fs::path& file) {
             AnswerFileDialog(file.string());
             Document()->actExportDocument->trigger();
         },
         "{\\rtf"},
    };
    // The names in a folder, the module's backups of its old file aside.
    const auto namesIn = [](const fs::path& folder, const Case& c) {
        std::set<std::string> names = NamesIn(folder);
        if (c.backups)
            std::erase_if(names, [&](const std::string& name) {
                return name.rfind(fs::path(c.file).stem().string() + ".~", 0) == 0;
            });
        return names;
    };
    const auto written = [](const fs::path& file, const Case& c) {
        const std::string bytes = Read(file);
        if (c.starts.empty()) return !bytes.empty() && bytes != "vecchio";
        return bytes.rfind(c.starts, 0) == 0;
    };
    RecordingOpener opener(true);
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path folder = dir.path / ("cartella" + std::to_string(++n));
        fs::create_directories(folder);
        const fs::path file = folder / c.file;
        std::ofstream(file, std::ios::binary) << "vecchio";
        ::chmod(file.c_str(), 0444);
        {
            Boxes boxes;
            c.run(file);
            EXPECT_EQ(boxes.Warnings(), std::vector<std::string>{c.opening + file.string() + "\n\n" + refused});
        }
        EXPECT_EQ(Read(file), "vecchio");
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{c.file});

        ::chmod(file.c_str(), 0644);
        ::chmod(folder.c_str(), 0555);
        {
            Boxes boxes;
            c.run(file);
            EXPECT_TRUE(boxes.Warnings().empty());
        }
        ::chmod(folder.c_str(), 0755);
        EXPECT_TRUE(written(file, c));
        EXPECT_EQ(NamesIn(folder), std::set<std::string>{c.file});
        EXPECT_TRUE(NamesIn(spare).empty());

        int ready[2], finish[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(finish), 0);
        // A job still running, then one killed mid-way, and the user's own copy.
        const pid_t running = StartJob(folder / "altro.pdf", c.print, false, ready, finish);
        // Only the child writes to one pipe and reads the other: its end shows as an end of file.
        ::close(ready[1]);
        ::close(finish[0]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1);
        const pid_t killed = StartJob(file, c.print, true, ready, finish);
        int status = 0;
        ASSERT_EQ(::waitpid(killed, &status, 0), killed);
        ASSERT_TRUE(WIFSIGNALED(status));
        const std::string backup = std::string(c.file) + ".backup";
        std::ofstream(folder / backup) << "copia";
        const std::set<std::string> before = NamesIn(folder);
        EXPECT_EQ(before.size(), 4u);
        {
            Boxes boxes;
            c.run(file);
            EXPECT_TRUE(boxes.Warnings().empty());
        }
        EXPECT_TRUE(written(file, c));
        // Of the two jobs' files only the running one's stays.
        const std::set<std::string> after = namesIn(folder, c);
        EXPECT_EQ(after.size(), 3u);
        EXPECT_TRUE(after.count(c.file) && after.count(backup));
        for (const std::string& name : after) EXPECT_TRUE(before.count(name)) << name;
        ASSERT_EQ(::write(finish[1], &byte, 1), 1);
        ::waitpid(running, &status, 0);
        EXPECT_EQ(namesIn(folder, c), (std::set<std::string>{c.file, backup}));
        ::close(ready[0]);
        ::close(finish[1]);
    }
    Printer()->Device()->setOutputFileName(QString());
}

} // namespace
