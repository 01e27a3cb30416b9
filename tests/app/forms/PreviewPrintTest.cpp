// The preview's printing as a user goes through the print dialogs: a job that cannot be done says
// so with its printer, the orientation chosen in the page set-up reaches the preview and the
// pages, the copies start from one each time, and the job carries the report and the
// condominium. With no printer queue in the test, the jobs go to PDF files, as the print dialog
// offers when there is none.
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisDataSet.h"
#include "PdfTools.h"
#include "Preview.h"
#include "Printers.h"
#include "ScriptedDialogs.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAction>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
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

    // "stampa" into the file, the print dialog confirmed as it comes; act looks at it first.
    void PrintTo(const fs::path& file, std::function<void(QPrintDialog&)> act = nullptr)
    {
        Printer()->Device()->setOutputFormat(QPrinter::PdfFormat);
        Printer()->Device()->setOutputFileName(QString::fromStdString(file.string()));
        WhenShown<QPrintDialog>([act](QPrintDialog& dialog) {
            if (act) act(dialog);
            if (dialog.isVisible()) dialog.accept();
        });
        preview->actStampa->trigger();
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

TEST_F(PreviewPrinting, TheCopiesStartFromOneAtEachPrint)
{
    PrintTo(dir.path / "due.pdf", [](QPrintDialog& dialog) {
        auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"));
        ASSERT_NE(copies, nullptr);
        // The count sits under the dialog's options button.
        if (!copies->isVisible())
            for (QPushButton* button : dialog.findChildren<QPushButton*>())
                if (button->text().endsWith(QLatin1String(">>"))) QTest::mouseClick(button, Qt::LeftButton);
        ASSERT_TRUE(copies->isVisible());
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(copies, QStringLiteral("2"));
        EXPECT_EQ(copies->value(), 2);
    });
    EXPECT_EQ(Printer()->Device()->copyCount(), 2);

    int offered = 0;
    WhenShown<QPrintDialog>([&](QPrintDialog& dialog) {
        if (auto* copies = dialog.findChild<QSpinBox*>(QStringLiteral("copies"))) offered = copies->value();
        dialog.reject();
    });
    preview->actStampa->trigger();
    EXPECT_EQ(offered, 1);
}

} // namespace
