// The preview's printing as a user goes through the print dialogs: a job that cannot be done says
// so with its printer, the orientation chosen in the page set-up reaches the preview and the
// pages, the copies start from one each time, and the job carries the report and the
// condominium. The jobs go to PDF files, as the print dialog offers when there is no queue, or
// to the queue of a print service of the test's own.
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisDataSet.h"
#include "OpenedUrls.h"
#include "PagesOnSheets.h"
#include "PdfTools.h"
#include "Preview.h"
#include "PrintDialogSteps.h"
#include "Printers.h"
#include "PrivatePrintService.h"
#include "ScopedEnv.h"
#include "ScriptedDialogs.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAction>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

using namespace apptest;
namespace fs = std::filesystem;

namespace {

class Program : public clsMibo {
public:
    void OpenProductPage() override {}
};

// The document title pdfinfo reads in the file.
std::string PdfTitle(const fs::path& file)
{
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {QString::fromStdString(file.string())});
    process.waitForFinished(30000);
    for (const QString& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n'))
        if (line.startsWith(QLatin1String("Title:"))) return line.mid(6).trimmed().toStdString();
    return {};
}

// There is no printer queue where the tests run: Qt's page set-up says so about the PDF printer
// it is given, and still sets its sheet up.
class NoQueueNotice {
public:
    NoQueueNotice() { previous_ = qInstallMessageHandler(&Filter); }
    ~NoQueueNotice() { qInstallMessageHandler(previous_); }
    NoQueueNotice(const NoQueueNotice&) = delete;
    NoQueueNotice& operator=(const NoQueueNotice&) = delete;

private:
    static void Filter(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("QPageSetupDialog: Cannot be used on non-native printers"))) return;
        previous_(type, context, message);
    }
    static inline QtMessageHandler previous_ = nullptr;
};

class PreviewPrinting : public ScratchHome {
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
        const int cond = AddRow(archive, "Condomini", "idCondominio", {{"Nome", "Via Garibaldi 12"}});
        const int table =
            AddRow(archive, "Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", "Generale"}, {"Ordine", 1}});
        for (int i = 1; i <= 120; ++i) {
            const int unit = AddRow(archive, "Unita", "idUnita",
                                    {{"idCondominio", cond}, {"Interno", std::to_string(i).c_str()}, {"Ordine", i}});
            AddRow(archive, "Millesimi", "idMillesimo",
                   {{"idCondominio", cond}, {"idTabella", table}, {"idUnita", unit}, {"Millesimi", 1.5}});
        }
        window->tblCondomini->Reload(true);
        window->SelectPage(window->tbsTabelle);
        window->actStampa->trigger();
        for (QObject* child : window->children())
            if (auto* opened = dynamic_cast<TfrmPreview*>(child)) preview = opened;
        ASSERT_NE(preview, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preview));
        ASSERT_GE(preview->grd.TotalPages(), 2);
    }
    void TearDown() override
    {
        window.reset();
        calc.Dialogs = nullptr;
        program.SetDialogs(nullptr);
        // The printer object lives as long as the program: the next test finds it as new.
        TPrinter& printer = *Printer();
        printer.Orientation = poPortrait;
        printer.Device()->setOutputFileName(QString());
        printer.Device()->setCopyCount(1);
        printer.Device()->setPageOrientation(QPageLayout::Portrait);
    }

    // "stampa", or the button given, into the file, the print dialog confirmed as it comes; act
    // looks at it first.
    void PrintTo(const fs::path& file, std::function<void(QPrintDialog&)> act = nullptr, QAction* button = nullptr)
    {
        Printer()->Device()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->Device()->setOutputFileName(QString::fromStdString(file.string()));
        WhenShown<QPrintDialog>([act](QPrintDialog& dialog) {
            if (act) act(dialog);
            if (dialog.isVisible()) dialog.accept();
        });
        (button ? button : preview->actStampa)->trigger();
    }
    // "imposta" with the orientation's button clicked; the one checked when it opened.
    std::string SetUpPage(const char* orientation)
    {
        std::string shown;
        WhenShown<QPageSetupDialog>([&](QPageSetupDialog& dialog) {
            for (const char* name : {"portrait", "landscape"})
                if (auto* button = dialog.findChild<QRadioButton*>(QLatin1String(name)); button && button->isChecked())
                    shown = name;
            auto* button = dialog.findChild<QRadioButton*>(QLatin1String(orientation));
            ASSERT_NE(button, nullptr);
            QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, button->height() / 2));
            dialog.accept();
        });
        NoQueueNotice notice;
        preview->actImposta->trigger();
        return shown;
    }

    Program program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
    ScriptedDialogs dialogs;
    TfrmPreview* preview = nullptr;
};

TEST_F(PreviewPrinting, AJobThatCannotBeWrittenSaysSoWithItsPrinterAndThePreviewGoesOn)
{
    const fs::path gone = dir.path / "stampe";
    fs::create_directories(gone);
    const fs::path file = gone / "tabelle.pdf";
    ScriptedBoxes boxes;
    // The folder goes after the dialog has checked the file, as a network folder may.
    PrintTo(file, [&](QPrintDialog& dialog) {
        dialog.accept();
        fs::remove_all(gone);
    });
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].text,
              "Stampa non riuscita correttamente!\n" + file.string() + "\n\nLa cartella non esiste.");
    EXPECT_FALSE(fs::exists(gone));

    preview->actAvanti->trigger();
    EXPECT_EQ(preview->barPanel->text().toStdString(), "pag. 2 di " + std::to_string(preview->grd.TotalPages()));
    const fs::path again = dir.path / "tabelle.pdf";
    PrintTo(again);
    EXPECT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(ReadPdfInfo(again.c_str()).pages, preview->grd.TotalPages());
    // On a shared queue the job tells the report and the condominium.
    EXPECT_EQ(PdfTitle(again), "Tabelle millesimali \u2013 Via Garibaldi 12");
}

// A disk too full for the job: whichever button printed, the older file of that name stays as it
// was, no spool is left beside it, and the box says why; the next job on a freed disk replaces it.
TEST_F(PreviewPrinting, AFileThatCannotTakeTheJobKeepsItsOlderContent)
{
    const fs::path file = dir.path / "tabelle.pdf";
    const std::string older(5000, 'v');
    for (QAction* button : {preview->actStampa, preview->actStampaPagina}) {
        SCOPED_TRACE(button->text().toStdString());
        std::ofstream(file, std::ios::binary) << older;
        ScriptedBoxes boxes;
        {
            FileSizeLimit full(1000);
            PrintTo(file, nullptr, button);
        }
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, "Stampa non riuscita correttamente!\n" + file.string() +
                                           "\n\nIl file supera la dimensione massima consentita.");
        EXPECT_EQ(ReadAll(file.c_str()), older);
        for (const auto& entry : fs::directory_iterator(dir.path))
            EXPECT_NE(entry.path().filename().string().rfind(".mibo-stampa-", 0), 0u) << entry.path();

        PrintTo(file, nullptr, button);
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(ReadPdfInfo(file.c_str()).pages, button == preview->actStampa ? preview->grd.TotalPages() : 1);
    }
}

TEST_F(PreviewPrinting, TheOrientationOfThePageSetUpReachesThePreviewAndThePages)
{
    struct Step {
        const char* chosen;
        const char* shownBefore;
        int orientation;
        bool wide;
    };
    const Step steps[] = {{"landscape", "portrait", 1, true}, {"portrait", "landscape", 0, false}};
    int printed = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.chosen);
        EXPECT_EQ(SetUpPage(step.chosen), step.shownBefore);
        EXPECT_EQ(preview->grd.PageOrientation, step.orientation);
        EXPECT_EQ(preview->optOrizzontale->isChecked(), step.wide);
        // The page shown lies or stands as it will print.
        const int width = preview->grd.Picture.Width(), height = preview->grd.Picture.Height();
        EXPECT_EQ(width > height, step.wide) << width << "x" << height;

        const fs::path file = dir.path / ("stampa" + std::to_string(++printed) + ".pdf");
        ScriptedBoxes boxes;
        PrintTo(file);
        EXPECT_TRUE(boxes.shown.empty());
        const PdfInfo info = ReadPdfInfo(file.c_str());
        const QStringList size = info.sizes.value(0).split(' ', Qt::SkipEmptyParts);
        ASSERT_GE(size.size(), 3) << info.sizes.value(0).toStdString();
        EXPECT_EQ(size[0].toDouble() > size[2].toDouble(), step.wide) << info.sizes.value(0).toStdString();
    }
    // Cancelled, the set-up changes nothing.
    WhenShown<QPageSetupDialog>([](QPageSetupDialog& dialog) {
        if (auto* button = dialog.findChild<QRadioButton*>(QStringLiteral("landscape"))) button->click();
        dialog.reject();
    });
    {
        NoQueueNotice notice;
        preview->actImposta->trigger();
    }
    EXPECT_EQ(preview->grd.PageOrientation, 0);
}

// The queue "Ufficio" of a print service of the test's own, chosen as the printer; beside it
// "Grande", which has A3, and "Piccola", which has not.
class PreviewQueuePrinting : public PreviewPrinting {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.Running());
        PreviewPrinting::SetUp();
        UseQueue(PrivatePrintService::kQueue);
        ASSERT_EQ(Printer()->Device()->outputFormat(), QPrinter::NativeFormat);
    }
    static void UseQueue(const char* queue)
    {
        QPrinter& device = *Printer()->Device();
        device.setOutputFileName(QString());
        device.setOutputFormat(QPrinter::NativeFormat);
        device.setPrinterName(QLatin1String(queue));
    }
    // "stampa", or the button given, to the queue, the print dialog confirmed as it comes; act
    // looks at it first.
    void Print(std::function<void(QPrintDialog&)> act = nullptr, QAction* button = nullptr)
    {
        WhenShown<QPrintDialog>([act](QPrintDialog& dialog) {
            if (act) act(dialog);
            if (dialog.isVisible()) dialog.accept();
        });
        (button ? button : preview->actStampa)->trigger();
    }
    // The report's own PDF through "crea pdf".
    fs::path OwnPdf()
    {
        const fs::path file = dir.path / ("proprio" + std::to_string(++pdfs) + ".pdf");
        RecordingOpener opener(true);
        AnswerFileDialog(file.string());
        preview->actPDF->trigger();
        return file;
    }
    int LastJob() const
    {
        const std::vector<int> jobs = service.Jobs(nullptr);
        return jobs.empty() ? 0 : jobs.back();
    }

    PrivatePrintService service{{{"Grande", {"A4", "A3", "A5", "Letter"}}, {"Piccola", {"A4", "A5", "Letter"}}}};
    int pdfs = 0;
};

TEST_F(PreviewQueuePrinting, TheCopiesStartFromOneAtEachPrint)
{
    Print([](QPrintDialog& dialog) {
        QSpinBox* copies = CopiesBox(dialog);
        ASSERT_NE(copies, nullptr);
        ASSERT_TRUE(copies->isVisible());
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(copies, QStringLiteral("2"));
        EXPECT_EQ(copies->value(), 2);
    });
    std::vector<int> jobs = service.Jobs();
    ASSERT_EQ(jobs.size(), 1u);
    EXPECT_EQ(service.Copies(jobs.back()), 2);

    int offered = 0;
    Print([&](QPrintDialog& dialog) {
        if (QSpinBox* copies = CopiesBox(dialog)) offered = copies->value();
    });
    EXPECT_EQ(offered, 1);
    jobs = service.Jobs();
    ASSERT_EQ(jobs.size(), 2u);
    EXPECT_EQ(service.Copies(jobs.back()), 1);
}

// The print system's answers as a test double gives them, and the jobs handed to it.
struct FakePrintSystem {
    FakePrintSystem()
    {
        calls.printFile = [](const char*, const char*, const char*, int, PrintOption*) {
            ++handed;
            return status == 0 ? handed : 0;
        };
        calls.lastError = [] { return status; };
        calls.lastErrorString = [] { return "No such file or directory"; };
        handed = 0;
        status = 0;
        UsePrintSystem(&calls);
    }
    ~FakePrintSystem() { UsePrintSystem(nullptr); }
    FakePrintSystem(const FakePrintSystem&) = delete;
    FakePrintSystem& operator=(const FakePrintSystem&) = delete;

    PrintSystem calls;
    static inline int handed = 0;
    static inline int status = 0;
};

TEST_F(PreviewQueuePrinting, ARefusedJobIsSaidByWhatThePrintSystemMeans)
{
    FakePrintSystem fake;
    struct Case {
        int status;
        const char* cause;
    };
    const Case cases[] = {
        {0x0506, "La stampante non accetta lavori."},
        {0x0406, "La stampante non esiste."},
        {0x0502, "La stampante o il servizio di stampa non è raggiungibile."},
        {0x0400, "La coda di stampa non ha accettato il lavoro. (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        FakePrintSystem::status = c.status;
        ScriptedBoxes boxes;
        Print();
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, std::string("Stampa non riuscita correttamente!\n") +
                                           PrivatePrintService::kQueue + "\n\n" + c.cause);
    }
}

// The real service's answers: a queue that refuses jobs, a queue gone and a service stopped.
TEST_F(PreviewQueuePrinting, TheServiceItselfIsHeardWhenItRefusesTheJob)
{
    const std::string heading = std::string("Stampa non riuscita correttamente!\n") + PrivatePrintService::kQueue + "\n\n";
    const auto refuse = [](ipp_op_t operation) {
        ipp_t* request = ippNewRequest(operation);
        ippAddString(request, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr,
                     (std::string("ipp://localhost/printers/") + PrivatePrintService::kQueue).c_str());
        ippDelete(cupsDoRequest(CUPS_HTTP_DEFAULT, request, "/admin/"));
        ASSERT_LT(cupsLastError(), IPP_STATUS_REDIRECTION_OTHER_SITE) << cupsLastErrorString();
    };
    enum Change { Refusing, Stopped, Deleted };
    const std::pair<Change, const char*> steps[] = {
        {Refusing, "La stampante non accetta lavori."},
        {Stopped, "La stampante o il servizio di stampa non è raggiungibile."},
        {Deleted, "La stampante non esiste."},
    };
    for (const auto& [change, cause] : steps) {
        SCOPED_TRACE(cause);
        ScriptedBoxes boxes;
        // The queue changes once the dialog has listed it, as when another user changes it.
        Print([&, change = change](QPrintDialog& dialog) {
            dialog.accept();
            if (change == Refusing) refuse(IPP_OP_CUPS_REJECT_JOBS);
            if (change == Stopped) service.Stop();
            if (change == Deleted) refuse(IPP_OP_CUPS_DELETE_PRINTER);
        });
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, heading + cause);
        // Each change alone: the next one meets a queue that takes jobs again.
        if (change == Refusing) refuse(IPP_OP_CUPS_ACCEPT_JOBS);
        if (change == Stopped) service.Start();
    }
}

// A queue's job is written first into a spool of its own: a temporary folder that is gone or full
// hands nothing to the queue and says so.
TEST_F(PreviewQueuePrinting, ASpoolThatCannotBeWrittenHandsNoJobOver)
{
    FakePrintSystem fake;
    QTemporaryDir temporary;
    const std::string gone = temporary.filePath(QStringLiteral("manca")).toStdString();
    const std::string full = temporary.path().toStdString();
    struct Case {
        const std::string& folder;
        rlim_t limit;
        const char* cause;
    };
    const Case cases[] = {
        {gone, RLIM_INFINITY, "La cartella non esiste."},
        {full, 2000, "Il file supera la dimensione massima consentita."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cause);
        ScriptedBoxes boxes;
        {
            ScopedEnv tmp("TMPDIR", c.folder.c_str());
            FileSizeLimit limit(c.limit);
            Print();
        }
        EXPECT_EQ(FakePrintSystem::handed, 0);
        ASSERT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(boxes.shown[0].text, std::string("Stampa non riuscita correttamente!\n") +
                                           PrivatePrintService::kQueue +
                                           "\n\nNon è stato possibile scrivere il file temporaneo della stampa "
                                           "nella cartella " + c.folder + ".\n" + c.cause);
        EXPECT_TRUE(QDir(temporary.path()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
    ScriptedBoxes boxes;
    Print();
    EXPECT_TRUE(boxes.shown.empty());
    EXPECT_EQ(FakePrintSystem::handed, 1);
}

// The tables report (header and footer at the page's edges) on the sheet chosen for it: the job
// is on that sheet, and holds every word of the report's own PDF where the page scaled whole onto
// the sheet puts it; the dialog opens at the report's sheet, or at the queue's own when the queue
// has not that one. The report is on A3 once "imposta" has set A3 for the session.
TEST_F(PreviewQueuePrinting, ThePageIsPrintedWholeOnTheSheetChosen)
{
    struct Case {
        const char* name;
        const char* setUp;
        const char* queue;
        SheetChoice choice;
    };
    const Case cases[] = {
        {"A4 su A4", nullptr, "Grande", {"A4", nullptr, false, "A4", kA4}},
        {"A4 su Letter", nullptr, "Grande", {"A4", "Letter", false, "Letter", kLetter}},
        {"A4 su A5", nullptr, "Grande", {"A4", "A5", false, "A5", kA5}},
        {"A4 su A4 orizzontale", nullptr, "Grande", {"A4", "A4", true, "A4", kA4Lying}},
        {"A3 su A3", "A3", "Grande", {"A3", nullptr, false, "A3", kA3}},
        {"A3 su A4", nullptr, "Grande", {"A3", "A4", false, "A4", kA4}},
        {"A3 su una coda senza A3", nullptr, "Piccola", {"A4", nullptr, false, "A4", kA4}},
    };
    bool lying = false;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UseQueue(c.queue);
        if (c.setUp) {
            WhenShown<QPageSetupDialog>([&](QPageSetupDialog& dialog) { ChooseSheet(dialog, c.setUp, false); });
            preview->actImposta->trigger();
            lying = false;
        }
        ShownSheet shown;
        ScriptedBoxes boxes;
        Print([&](QPrintDialog& dialog) { shown = ChooseSheet(dialog, c.choice); });
        EXPECT_TRUE(boxes.shown.empty());
        EXPECT_EQ(shown.size, c.choice.opensAt);
        EXPECT_EQ(shown.landscape, lying);
        const int job = LastJob();
        ASSERT_GT(job, 0);
        // A sheet chosen to lie lays the report out lying, as the preview then shows it.
        lying = lying || c.choice.landscape;
        EXPECT_EQ(preview->grd.PageOrientation, lying ? 1 : 0);
        ExpectJobOnSheet(service, job, c.choice, OwnPdf());
    }
}

// "imposta" on another sheet lays the report out on it for the session: the preview, "crea pdf",
// the next print dialog and the job have it; the module keeps its own.
TEST_F(PreviewQueuePrinting, ThePageSetUpsSheetIsTheReportsForTheSession)
{
    ShownSheet shown;
    WhenShown<QPageSetupDialog>([&](QPageSetupDialog& dialog) { shown = ChooseSheet(dialog, "Letter", std::nullopt); });
    preview->actImposta->trigger();
    EXPECT_EQ(shown.size, "A4");
    EXPECT_NEAR(double(preview->grd.Picture.Width()) / preview->grd.Picture.Height(), 215.9 / 279.4, 0.005);
    const fs::path own = OwnPdf();
    const PdfInfo info = ReadPdfInfo(own.c_str());
    EXPECT_TRUE(info.sizes.value(0).startsWith(QLatin1String("612 x 792"))) << info.sizes.value(0).toStdString();

    Print([&](QPrintDialog& dialog) { shown = ChooseSheet(dialog, nullptr); });
    EXPECT_EQ(shown.size, "Letter");
    const int job = LastJob();
    EXPECT_EQ(service.JobAttribute(job, "media"), "Letter");
    ExpectPagesOnSheets(own.c_str(), service.Document(job).c_str(), kLetter);

    preview->close();
    window->tblCondomini->Reload(true);
    const std::string stored =
        S(window->archivio->QueryStr("select Configurazione from ZSYSMODULI where Nome='Tabelle'", "", false));
    EXPECT_NE(stored.find("<Width>2100</Width><Height>2970</Height>"), std::string::npos) << stored;
}

// The dialog's choices reach the job as the service reads them back; the next dialog opens
// afresh: all pages ("st.pagina" its page), one copy, the collation and the order of a fresh
// printer of the queue.
TEST_F(PreviewQueuePrinting, TheDialogsChoicesReachTheJobAndTheNextOpensAfresh)
{
    const QPrinter fresh(QPrinterInfo::printerInfo(QLatin1String(PrivatePrintService::kQueue)));
    ASSERT_EQ(fresh.pageOrder(), QPrinter::FirstPageFirst);
    Print([&](QPrintDialog& dialog) {
        ChooseJob(dialog, 2, false, true);
        ChooseSheet(dialog, nullptr, true);
    });
    int job = LastJob();
    ASSERT_GT(job, 0);
    EXPECT_EQ(service.Copies(job), 2);
    EXPECT_EQ(service.JobAttribute(job, "multiple-document-handling"), "separate-documents-uncollated-copies");
    EXPECT_EQ(service.JobAttribute(job, "outputorder"), "reverse");
    EXPECT_EQ(service.JobAttribute(job, "orientation-requested"), "landscape");

    // Page 2 of the report, by a range and by "st.pagina" on it.
    preview->actAvanti->trigger();
    const int pages = preview->grd.TotalPages();
    for (QAction* button : {preview->actStampa, preview->actStampaPagina}) {
        SCOPED_TRACE(button->objectName().toStdString());
        const bool all = button == preview->actStampa;
        DialogOpening opening;
        ShownSheet shown;
        Print(
            [&](QPrintDialog& dialog) {
                opening = ReadOpening(dialog);
                shown = ChooseSheet(dialog, nullptr);
                if (all) ChooseJob(dialog, 1, fresh.collateCopies(), false, 2, 2);
            },
            button);
        EXPECT_EQ(opening.allPages, all);
        EXPECT_EQ(opening.range, !all);
        EXPECT_EQ(opening.from, all ? 1 : 2);
        EXPECT_EQ(opening.to, all ? pages : 2);
        EXPECT_EQ(opening.copies, 1);
        EXPECT_EQ(opening.collated, fresh.collateCopies());
        EXPECT_FALSE(opening.reversed);
        // The report lies since the first job: its sheet does too.
        EXPECT_EQ(shown.size, "A4");
        EXPECT_TRUE(shown.landscape);
        job = LastJob();
        EXPECT_EQ(service.JobAttribute(job, "outputorder"), "normal");
        EXPECT_EQ(ReadPdfInfo(service.Document(job).c_str()).pages, 1);
    }
}

// Each page's words, joined, in the order of the pages.
std::vector<QString> PageTexts(const fs::path& file)
{
    std::vector<QString> pages;
    for (const PdfWord& word : ReadPdfWords(file.c_str())) {
        if (static_cast<size_t>(word.page) >= pages.size()) pages.resize(static_cast<size_t>(word.page) + 1);
        pages[static_cast<size_t>(word.page)] += word.text + QLatin1Char(' ');
    }
    return pages;
}

// Printed to a file, the copies, the collation and the order chosen are drawn into the file, as
// a queue would print them.
TEST_F(PreviewQueuePrinting, AFileTakesTheCopiesTheCollationAndTheOrderChosen)
{
    const fs::path file = dir.path / "copie.pdf";
    ScriptedBoxes boxes;
    PrintTo(file, [](QPrintDialog& dialog) {
        // The file, last in the list of printers.
        auto* printers = dialog.findChild<QComboBox*>(QStringLiteral("printers"));
        ASSERT_NE(printers, nullptr);
        printers->setFocus();
        QTest::keyClick(printers, Qt::Key_End);
        ChooseJob(dialog, 2, false, true, 1, 2);
    });
    EXPECT_TRUE(boxes.shown.empty());
    const std::vector<QString> own = PageTexts(OwnPdf());
    ASSERT_GE(own.size(), 2u);
    EXPECT_EQ(PageTexts(file), (std::vector<QString>{own[1], own[1], own[0], own[0]}));
}

} // namespace
