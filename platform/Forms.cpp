/*
 * Shows message boxes, opens links and sets the screen cursor on behalf of two global objects. A
 * box request goes from TApplication to its presenter, which turns the Windows flags into Qt
 * buttons, runs the box and translates the pressed button back into a Windows answer. The
 * presenter and the opener are created at first use, and either can be swapped for another. Boxes
 * and the cursor also have a path for running without a graphical application.
 */
#include "Forms.h"

#include <QApplication>
#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

#include <vector>

namespace {

TApplication theApplication;
TScreen theScreen;

struct BoxButton {
    QMessageBox::StandardButton button;
    int answer;
};

// The buttons of a box kind, in the order Windows shows them.
std::vector<BoxButton> ButtonsOf(int kind)
{
    switch (kind) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
    }
}

QMessageBox::Icon IconOf(int flags)
{
    switch (flags & MB_ICONMASK) {
    case MB_ICONHAND: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONASTERISK: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
    }
}

// A text taller than half the screen scrolls inside the box, so that the box and its buttons
// stay on the screen.
void FitTextToScreen(QMessageBox& box)
{
    // The label is found by the object name Qt gives it inside QMessageBox. Should that name or
    // the grid layout differ, the function returns and the box stays as Qt made it.
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
    if (!label || !grid || !screen) return;
    const QRect room = screen->availableGeometry();
    const int most = room.height() / 2;
    if (label->sizeHint().height() <= most) return;
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("qt_msgbox_scroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    // replaceWidget hands back the layout item that held the label; deleting it frees that item
    // and not the label, which the scroll area takes over below.
    delete grid->replaceWidget(label, scroll);
    label->setWordWrap(true);
    scroll->setWidget(label);
    const int width = std::min(label->sizeHint().width() + scroll->verticalScrollBar()->sizeHint().width() + 8,
                               std::max(room.width() / 2, 400));
    scroll->setMinimumSize(width, most);
}

} // namespace

TApplication* const Application = &theApplication;
TScreen* const Screen = &theScreen;

int TQtMessageBoxPresenter::Show(const AnsiString& text, const AnsiString& caption, int flags)
{
    const std::vector<BoxButton> buttons = ButtonsOf(flags & MB_TYPEMASK);
    // Without a graphical application nobody can answer: the box counts as closed unanswered,
    // never as a yes.
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        if (buttons.size() == 1) return buttons.front().answer;
        // In button order, Yes/No and Yes/No/Cancel answer IDNO and Retry/Cancel answers IDCANCEL.
        // Abort/Retry/Ignore has neither, so it falls through to IDCANCEL although it has no such
        // button.
        for (const BoxButton& b : buttons)
            if (b.answer == IDCANCEL || b.answer == IDNO) return b.answer;
        return IDCANCEL;
    }
    QMessageBox box(IconOf(flags), caption, text, QMessageBox::NoButton, QApplication::activeWindow());
    for (const BoxButton& b : buttons) box.addButton(b.button);
    // The default-button bits count from zero once shifted: 0x100 gives index 1, the second
    // button. An index past the last button falls back to the first.
    size_t defaultIndex = static_cast<size_t>((flags & MB_DEFMASK) >> 8);
    if (defaultIndex >= buttons.size()) defaultIndex = 0;
    box.setDefaultButton(buttons[defaultIndex].button);
    if (buttons.size() == 1) box.setEscapeButton(buttons.front().button);
    else {
        for (const BoxButton& b : buttons)
            if (b.answer == IDCANCEL) box.setEscapeButton(b.button);
    }
    FitTextToScreen(box);
    box.exec();
    const QMessageBox::StandardButton pressed = box.standardButton(box.clickedButton());
    for (const BoxButton& b : buttons)
        if (b.button == pressed) return b.answer;
    // Closed without a button (no escape button): the box answered nothing, as Cancel.
    return IDCANCEL;
}

TApplication::TApplication() = default;
TApplication::~TApplication() = default;

int TApplication::MessageBox(const AnsiString& text, const AnsiString& caption, int flags)
{
    if (!presenter_) presenter_ = std::make_unique<TQtMessageBoxPresenter>();
    return presenter_->Show(text, caption, flags);
}

std::unique_ptr<TMessageBoxPresenter> TApplication::SetMessageBoxPresenter(
    std::unique_ptr<TMessageBoxPresenter> presenter)
{
    // After the swap the parameter holds the former presenter, which may be null if no box has
    // been shown yet. A null put in here makes MessageBox create the Qt presenter at its next
    // call.
    std::swap(presenter, presenter_);
    return presenter;
}

namespace {

class TQtDesktopOpener : public TDesktopOpener {
public:
    bool Open(const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

} // namespace

bool TApplication::OpenUrl(const QUrl& url)
{
    if (!opener_) opener_ = std::make_unique<TQtDesktopOpener>();
    return opener_->Open(url);
}

std::unique_ptr<TDesktopOpener> TApplication::SetDesktopOpener(std::unique_ptr<TDesktopOpener> opener)
{
    std::swap(opener, opener_);
    return opener;
}

void TScreen::SetCursor(TCursor cursor)
{
    cursor_ = cursor;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // There is no cursor stack without the application, so no entry of this object can be on
        // it; the next cursor set under one pushes a new entry.
        overriding_ = false;
        return;
    }
    // The first cursor other than crDefault pushes an entry and later ones change it in place, so
    // a single restore undoes a whole run of them.
    if (cursor == crDefault) {
        if (overriding_) QGuiApplication::restoreOverrideCursor();
        overriding_ = false;
    } else if (overriding_) {
        QGuiApplication::changeOverrideCursor(QCursor(CursorShape(cursor)));
    } else {
        QGuiApplication::setOverrideCursor(QCursor(CursorShape(cursor)));
        overriding_ = true;
    }
}

void ShowMessage(const AnsiString& text) { Application->MessageBox(text, Application->Title(), MB_OK); }
