// Under a real window manager, every window the program places has its whole frame, title bar
// included, on the screen's available area of 1366 x 768, whether the main window is maximised
// (when the window manager leaves its borders off) or not. The frame is read from the X server as
// the window manager tells it (_NET_FRAME_EXTENTS round the window's place on the root), not from
// Qt; the program may move a window once the window manager has framed it, so each window is
// awaited until its frame is there.
#include "AppTestSupport.h"
#include "FileSizeLimit.h"
#include "Mainmibo.h"
#include "ManagedDisplay.h"
#include "ModalWindows.h"
#include "Patience.h"
#include "Preview.h"
#include "TfrmAsk.h"
#include "TfrmDocument.h"
#include "WorkedWindow.h"
#include "clsFunzioni.h"
#include "clsMibo.h"

#include <QAction>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QToolButton>

#include <xcb/xcb.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

using namespace apptest;

namespace {

template <typename Reply>
using XReply = std::unique_ptr<Reply, decltype(&std::free)>;

// The window's frame on the root window as the window manager has set it; none before it has.
struct Framed {
    QRect frame;
    QSize inside;
};

std::optional<Framed> ManagedFrame(const QWidget& window)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11) return std::nullopt;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());
    static const char kExtents[] = "_NET_FRAME_EXTENTS";
    const XReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kExtents - 1, kExtents), nullptr),
        &std::free);
    if (!atom) return std::nullopt;
    const XReply<xcb_get_property_reply_t> extents(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, id, atom->atom, XCB_ATOM_CARDINAL, 0, 4),
                               nullptr),
        &std::free);
    if (!extents || extents->format != 32 || xcb_get_property_value_length(extents.get()) != 16) return std::nullopt;
    // Left, right, top, bottom.
    const auto* side = static_cast<const uint32_t*>(xcb_get_property_value(extents.get()));
    const XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, id), nullptr), &std::free);
    if (!geometry) return std::nullopt;
    const XReply<xcb_translate_coordinates_reply_t> place(
        xcb_translate_coordinates_reply(connection, xcb_translate_coordinates(connection, id, geometry->root, 0, 0),
                                        nullptr),
        &std::free);
    if (!place) return std::nullopt;
    const QMargins frame(static_cast<int>(side[0]), static_cast<int>(side[2]), static_cast<int>(side[1]),
                         static_cast<int>(side[3]));
    const QRect inside(place->dst_x, place->dst_y, geometry->width, geometry->height);
    return Framed{inside.marginsAdded(frame), inside.size()};
}

std::string Text(const QRect& r)
{
    return std::to_string(r.width()) + "x" + std::to_string(r.height()) + " at " + std::to_string(r.x()) + "," +
           std::to_string(r.y());
}

QRect Area() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// Awaits the window's frame on the available area; the last frame seen, or none, on failure.
std::optional<Framed> ExpectFrameOnTheArea(const QWidget& window, const std::string& name)
{
    std::optional<Framed> seen;
    const bool on = QTest::qWaitFor(
        [&] {
            seen = ManagedFrame(window);
            return seen && Area().contains(seen->frame);
        },
        kEventPatienceMs);
    EXPECT_TRUE(on) << name << ": " << (seen ? "frame " + Text(seen->frame) : std::string("never framed"))
                    << ", area " << Text(Area());
    return seen;
}

void ClickButtonOf(QWidget& window, QAction* action)
{
    for (QToolButton* button : window.findChildren<QToolButton*>())
        if (button->defaultAction() == action && button->isVisible()) return QTest::mouseClick(button, Qt::LeftButton);
    ADD_FAILURE() << "no button shows " << action->objectName().toStdString();
}

class Frames : public ScratchHome, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(managed::DisplayFailure().empty()) << managed::DisplayFailure();
        ASSERT_EQ(Area(), QRect(0, 0, 1366, 768));
        window = std::make_unique<TfrmMainMibo>(program, calc);
        window->SplashPause = 0;
        if (GetParam()) {
            window->showMaximized();
            ASSERT_TRUE(QTest::qWaitFor([&] { return window->isMaximized() && ManagedFrame(*window); },
                                        kEventPatienceMs));
        } else {
            window->show();
        }
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        ExpectFrameOnTheArea(*window, "frmMainMibo");
        FillWorkedWindow(*window, calc);
    }

    clsMibo program;
    clsFunzioni calc;
    std::unique_ptr<TfrmMainMibo> window;
};

TEST_P(Frames, ThePreviewBeforeAndAfterModificaKeepsItsWidthAndShowsItsWholeFrame)
{
    window->SelectPage(window->tbsTabelle);
    window->actStampa->trigger();
    TfrmPreview* preview = window->findChild<TfrmPreview*>();
    ASSERT_NE(preview, nullptr);
    // Too tall for the screen with its frame: as tall as the area leaves room for.
    const std::optional<Framed> opened = ExpectFrameOnTheArea(*preview, "frmPreview");
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->inside.width(), 1020);
    EXPECT_EQ(opened->frame.height(), Area().height());

    ClickButtonOf(*preview, preview->actPersonalizza);
    ASSERT_TRUE(QTest::qWaitFor([&] { return preview->panPersonalizza->isVisible(); }, kEventPatienceMs));
    const std::optional<Framed> customised = ExpectFrameOnTheArea(*preview, "frmPreview, modifica");
    ASSERT_TRUE(customised);
    EXPECT_EQ(customised->frame.height(), Area().height());
    preview->close();
}

TEST_P(Frames, TheDocumentEditorTheOptionDialogAndTheBoxesShowTheirWholeFrame)
{
    window->SelectPage(window->tbsDocumenti);
    bool edited = false;
    WhenShown<TfrmDocument>([&](TfrmDocument& document) {
        edited = true;
        // It fits: it keeps its size.
        const std::optional<Framed> framed = ExpectFrameOnTheArea(document, "frmDocument");
        if (framed) {
            EXPECT_EQ(framed->inside, QSize(975, 709));
        }
    });
    QTest::mouseClick(window->cmdApriDocumento, Qt::LeftButton);
    EXPECT_TRUE(edited) << "no document editor";

    window->SelectPage(window->tbsCondomini);
    bool asked = false;
    WhenShown<QMessageBox>([&](QMessageBox& question) {
        ExpectFrameOnTheArea(question, "question box");
        WhenShown<TfrmAsk>([&](TfrmAsk& ask) {
            asked = true;
            ExpectFrameOnTheArea(ask, "frmAsk");
        });
        QTest::mouseClick(question.button(QMessageBox::Yes), Qt::LeftButton);
    });
    ClickButtonOf(*window, window->actDuplica);
    EXPECT_TRUE(asked) << "no option dialog";

    // An export that a full disk stops, its file chosen in the file dialog.
    const QString file = QString::fromStdString((dir.path / "condomini.txt").string());
    bool chosen = false;
    bool failed = false;
    WhenShown<QFileDialog>([&](QFileDialog& dialog) {
        chosen = true;
        ExpectFrameOnTheArea(dialog, "file dialog");
        auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(name, nullptr);
        name->setText(file);
        WhenShown<QMessageBox>([&](QMessageBox& box) {
            failed = box.text().startsWith(QStringLiteral("Non è stato possibile esportare la tabella"));
            ExpectFrameOnTheArea(box, "failure box");
        });
        QTest::keyClick(name, Qt::Key_Return);
    });
    {
        FileSizeLimit full(16);
        window->actEsportaSuFile->trigger();
    }
    EXPECT_TRUE(chosen) << "no file dialog";
    EXPECT_TRUE(failed) << "no failure box";
}

INSTANTIATE_TEST_SUITE_P(Openbox, Frames, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Maximised" : "NotMaximised");
                         });

} // namespace
