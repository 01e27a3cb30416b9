// How the windows look. The checks: every tool button of the windows that have tool bars shows a
// picture, and no tool bar hides buttons behind its extension arrow, on the test screen of
// 1366 x 768 where a window larger than the screen is made to fit.
//
// And looks: run under Xvfb with --gtest_also_run_disabled_tests, the disabled tests leave in
// $MIBO_LOOK_DIR pictures of the screen, for a person to look at: the splash and every page of
// the main window on the worked condominium, recalculated; then each window with tool bars.
//   xvfb-run -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb MIBO_LOOK_DIR=/tmp/look
//     mibo_core_tests --gtest_also_run_disabled_tests --gtest_filter='*Look*'
// The pictures of the user's manual (docs/Mibo-*.png) come from the second test, which draws the
// windows themselves and so runs offscreen as well:
//   MIBO_LOOK_DIR=/tmp/manual mibo_core_tests --gtest_also_run_disabled_tests
//     --gtest_filter='*PicturesForTheManual'
#include "AppTestSupport.h"
#include "Mainmibo.h"
#include "ModalWindows.h"
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisGrid.h"
#include "Preview.h"
#include "Splash.h"
#include "TfrmAsk.h"
#include "TfrmDocument.h"
#include "TfrmSceltaLista.h"
#include "WindowLook.h"
#include "WorkedWindow.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
#include "clsWindowDialogs.h"

#include <QDir>
#include <QScreen>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

using namespace apptest;

namespace {

std::string T(const QString& text) { return text.toStdString(); }

class Look : public ScratchHome {
protected:
    void Picture(const QString& name)
    {
        QTest::qWait(300);
        const QPixmap screen = QGuiApplication::primaryScreen()->grabWindow(0);
        EXPECT_TRUE(screen.save(QDir(folder).filePath(name + QStringLiteral(".png"))));
    }

    // The main window on the worked condominium.
    std::unique_ptr<TfrmMainMibo> WorkedWindow()
    {
        auto window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        FillWorkedWindow(*window, calc);
        return window;
    }

    // Each window with tool bars, shown as the program shows it, handed over by name while it is
    // on the screen: the main window, the preview of the tables report, the document editor,
    // the option dialog and the list chooser.
    void EveryWindowWithToolBars(const std::function<void(QWidget&, const QString&)>& visit)
    {
        auto window = WorkedWindow();
        visit(*window, QStringLiteral("frmMainMibo"));

        window->SelectPage(window->tbsTabelle);
        window->actStampa->trigger();
        TfrmPreview* preview = window->findChild<TfrmPreview*>();
        EXPECT_NE(preview, nullptr) << "no preview";
        if (preview) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(preview));
            // With the customisation panel and its own tool bar.
            preview->actPersonalizza->trigger();
            QTest::qWait(50);
            visit(*preview, QStringLiteral("frmPreview"));
            preview->close();
        }

        window->SelectPage(window->tbsDocumenti);
        bool edited = false;
        WhenShown<TfrmDocument>([&](TfrmDocument& document) {
            edited = true;
            visit(document, QStringLiteral("frmDocument"));
        });
        QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
        EXPECT_TRUE(edited) << "no document editor";

        clsWindowDialogs dialogs(window.get());
        bool asked = false;
        WhenShown<TfrmAsk>([&](TfrmAsk& ask) {
            asked = true;
            visit(ask, QStringLiteral("frmAsk"));
        });
        clsString name = "Via Roma 1 bis";
        dialogs.AskOption("Mibo: duplicazione Condominio", "Nome del nuovo Condominio", name,
                          "Duplica l'intero Condominio=con unit\xE0, porzioni e millesimi",
                          "Duplica solo le impostazioni=coefficienti e tabelle, senza unit\xE0");
        EXPECT_TRUE(asked) << "no option dialog";

        bool chosen = false;
        WhenShown<TfrmSceltaLista>([&](TfrmSceltaLista& chooser) {
            chosen = true;
            visit(chooser, QStringLiteral("frmSceltaLista"));
        });
        dialogs.ChooseFromList("Scegli la formula", "La formula della tabella",
                               quilbase::clsStrings(clsString("Superficie\tSUPERFICIE\tla superficie dell'unit\xE0|"
                                                              "Volume\tVOLUME\til volume dell'unit\xE0"),
                                                    '|'),
                               false, nullptr);
        EXPECT_TRUE(chosen) << "no list chooser";
    }

    QString folder = qEnvironmentVariable("MIBO_LOOK_DIR", QStringLiteral("/tmp"));
    clsMibo program;
    clsFunzioni calc;
};

TEST_F(Look, EveryToolButtonHasAPictureAndEveryToolBarFitsItsWindow)
{
    int windows = 0;
    EveryWindowWithToolBars([&](QWidget& window, const QString& name) {
        ++windows;
        const QRect screen = window.screen()->availableGeometry();
        EXPECT_TRUE(screen.contains(window.frameGeometry()))
            << T(name) << " frame " << window.frameGeometry().x() << "," << window.frameGeometry().y() << " "
            << window.frameGeometry().width() << "x" << window.frameGeometry().height();
        const QList<QToolBar*> bars = window.findChildren<QToolBar*>();
        EXPECT_FALSE(bars.isEmpty()) << T(name);
        for (const QToolBar* bar : bars) {
            int buttons = 0;
            for (const QToolButton* button : bar->findChildren<QToolButton*>()) {
                // The extension arrow shows only when buttons do not fit.
                if (button->objectName() == QStringLiteral("qt_toolbar_ext_button")) {
                    EXPECT_FALSE(button->isVisible()) << T(name) << " " << T(bar->objectName()) << " overflows "
                        << bar->width() << " " << bar->sizeHint().width() << " window " << window.width();
                    continue;
                }
                ++buttons;
                EXPECT_FALSE(button->icon().isNull())
                    << T(name) << " " << T(bar->objectName()) << ": " << T(button->text()) << " has no picture";
            }
            EXPECT_GT(buttons, 0) << T(name) << " " << T(bar->objectName());
        }
    });
    EXPECT_EQ(windows, 5);
}

// What a window manager adds round a window: borders and a title bar. The test screen's platform
// adds thin borders only, so the frame is given to the placement the session runs as a window
// shows and grows.
constexpr QMargins kManagerFrame(4, 29, 4, 4);

TEST_F(Look, EveryWindowKeepsItsWholeFrameOnTheScreenUnderAWindowManager)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    ASSERT_EQ(area.size(), QSize(1366, 768));
    // The frame's corner is the window's position.
    const auto frameOf = [](const QWidget& window) { return QRect(window.pos(), window.size().grownBy(kManagerFrame)); };

    // The preview's 1020 x 747 inside, centred as it opens, shrinks to leave room for the title bar.
    auto window = WorkedWindow();
    {
        TfrmPreview preview(window.get());
        ASSERT_EQ(preview.size(), QSize(1020, 747));
        CentreOnScreen(preview, kManagerFrame);
        EXPECT_EQ(preview.size(), QSize(1020, 768 - 33));
        EXPECT_EQ(frameOf(preview), QRect(QPoint((1366 - 1028) / 2, 0), QSize(1028, 768)));
    }
    // A window that fits keeps its size and has its frame centred.
    QWidget small;
    small.resize(400, 300);
    CentreOnScreen(small, kManagerFrame);
    EXPECT_EQ(small.size(), QSize(400, 300));
    EXPECT_EQ(frameOf(small).center(), area.center());
    window.reset();

    int windows = 0;
    EveryWindowWithToolBars([&](QWidget& shown, const QString& name) {
        ++windows;
        FitOnScreen(shown, kManagerFrame);
        EXPECT_TRUE(area.contains(frameOf(shown)))
            << T(name) << " frame " << frameOf(shown).x() << "," << frameOf(shown).y() << " "
            << frameOf(shown).width() << "x" << frameOf(shown).height() << ", smallest "
            << shown.minimumSizeHint().width() << "x" << shown.minimumSizeHint().height();
    });
    EXPECT_EQ(windows, 5);
}

TEST_F(Look, DISABLED_EveryPageOfTheWorkedCondominium)
{
    QDir().mkpath(folder);
    {
        auto* splash = new TfrmSplash(program);
        splash->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(splash));
        Picture(QStringLiteral("00-splash"));
        splash->close();
    }
    auto window = WorkedWindow();
    int shot = 1;
    const auto page = [&](QWidget* tab, QTabWidget* details) {
        window->SelectPage(tab);
        if (tab == window->tbsPorzioni) window->grdInterniPorzioni->FocusCell(1, 2);
        for (int i = 0; i < (details ? details->count() : 1); ++i) {
            if (details) details->setCurrentIndex(i);
            Picture(QStringLiteral("%1-%2").arg(shot++, 2, 10, QLatin1Char('0')).arg(tab->objectName()));
        }
    };
    page(window->tbsCondomini, window->pagDatiCondomini);
    page(window->tbsCoefficienti, window->pagDatiCoefficienti);
    page(window->tbsPersone, window->pagDatiPersone);
    page(window->tbsUnita, window->pagDatiUnita);
    page(window->tbsPorzioni, window->pagDatiPorzioni);
    page(window->tbsGruppi, nullptr);
    page(window->tbsTabelle, window->pagDatiTabelle);
    page(window->tbsDocumenti, window->pagDatiDocumenti);
}

TEST_F(Look, DISABLED_EveryWindowWithToolBars)
{
    QDir().mkpath(folder);
    EveryWindowWithToolBars([&](QWidget&, const QString& name) { Picture(QStringLiteral("tools-") + name); });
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
    FillWorkedWindow(window, calc);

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
