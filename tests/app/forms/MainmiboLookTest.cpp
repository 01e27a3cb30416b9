// Not a check but a look: run under Xvfb with --gtest_also_run_disabled_tests, it leaves in
// $MIBO_LOOK_DIR a picture of the screen with the splash and with every page of the main window
// on the worked condominium, recalculated, for a person to look at.
//   xvfb-run -s "-screen 0 1280x800x24" env QT_QPA_PLATFORM=xcb MIBO_LOOK_DIR=/tmp/look
//     mibo_core_tests --gtest_also_run_disabled_tests --gtest_filter='*Look*'
// The pictures of the user's manual (docs/Mibo-*.png) come from the second test, which draws the
// windows themselves and so runs offscreen as well:
//   MIBO_LOOK_DIR=/tmp/manual mibo_core_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*PicturesForTheManual'
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisGrid.h"
#include "Preview.h"
#include "Splash.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>

using namespace apptest;

namespace {

class Look : public ScratchHome {
protected:
    void Picture(const QString& name)
    {
        QTest::qWait(300);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    // The worked condominium, recalculated, with an owner and a document, so that no page is empty.
    static void Fill(TfrmMainMibo& window, clsFunzioni& calc)
    {
        const WorkedIds ids = BuildWorkedCondominium(*window.archivio, calc);
        ASSERT_TRUE(calc.Recalculate(ids.cond, true));
        const int owner = AddRow(*window.archivio, "Persone", "idPersona",
                                 {{"idCondominio", ids.cond}, {"Nominativo", "Rossi Mario"}, {"Comune", "Torino"}});
        window.archivio->SqlExecute(clsString("update Unita set idPersona=") + owner + " where idUnita=" + ids.u2);
        AddRow(*window.archivio, "Documenti", "idDocumento", {{"idCondominio", ids.cond}, {"Nome", "Regolamento"}});
        window.tblCondomini->Reload(true);
        window.tblCondomini->SetCurrentRow(0);
        window.UpdateCaption();
    }

    QString folder = qEnvironmentVariable("MIBO_LOOK_DIR", QStringLiteral("/tmp"));
};

TEST_F(Look, DISABLED_EveryPageOfTheWorkedCondominium)
{
    clsMibo program;
    clsFunzioni calc;
    QDir().mkpath(folder);
    {
        auto* splash = new TfrmSplash(program);
        splash->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
        Picture(QStringLiteral("00-splash"));
        splash->close();
    }
    TfrmMainMibo window(program, calc);
    window.SplashPause = 0;
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Fill(window, calc);

    int shot = 1;
    const auto page = [&](QWidget* tab, QTabWidget* details) {
        window.SelectPage(tab);
        if (tab == window.tbsPorzioni) window.grdInterniPorzioni->FocusCell(1, 2);
        for (int i = 0; i < (details ? details->count() : 1); ++i) {
            if (details) details->setCurrentIndex(i);
            Picture(QStringLiteral("%1-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(tab->objectName()));
        }
    };
    page(window.tbsCondomini, window.pagDatiCondomini);
    page(window.tbsCoefficienti, window.pagDatiCoefficienti);
    page(window.tbsPersone, window.pagDatiPersone);
    page(window.tbsUnita, window.pagDatiUnita);
    page(window.tbsPorzioni, window.pagDatiPorzioni);
    page(window.tbsGruppi, nullptr);
    page(window.tbsTabelle, window.pagDatiTabelle);
    page(window.tbsDocumenti, window.pagDatiDocumenti);
}

TEST_F(Look, DISABLED_PicturesForTheManual)
{
    clsMibo program;
    clsFunzioni calc;
    QDir().mkpath(folder);
    TfrmMainMibo window(program, calc);
    window.SplashPause = 0;
    window.resize(1000, 620);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    Fill(window, calc);

    const auto save = [&](QWidget& widget, const char* name) {
        QTest::qWait(200);
        EXPECT_TRUE(widget.grab().save(QDir(folder).filePath(QStringLiteral("Mibo-%1.png").arg(name))));
    };
    const auto page = [&](QWidget* tab, QTabWidget* details, int detail, const char* name) {
        window.SelectPage(tab);
        if (details) details->setCurrentIndex(detail);
        save(window, name);
    };
    page(window.tbsCondomini, window.pagDatiCondomini, 0, "condomini");
    page(window.tbsUnita, window.pagDatiUnita, 0, "unita");
    window.SelectPage(window.tbsPorzioni);
    window.grdInterniPorzioni->FocusCell(1, 2);
    page(window.tbsPorzioni, window.pagDatiPorzioni, 0, "porzioni");
    page(window.tbsCoefficienti, window.pagDatiCoefficienti, 1, "coefficienti");
    page(window.tbsGruppi, nullptr, 0, "gruppi");
    page(window.tbsTabelle, window.pagDatiTabelle, 0, "tabelle");
    page(window.tbsTabelle, window.pagDatiTabelle, 1, "millesimi");

    window.actStampa->trigger();
    TfrmPreview* preview = nullptr;
    for (QObject* child : window.children())
        if (auto* shown = dynamic_cast<TfrmPreview*>(child)) preview = shown;
    ASSERT_NE(preview, nullptr);
    preview->resize(1000, 700);
    save(*preview, "anteprima");
    delete preview;
}

} // namespace
