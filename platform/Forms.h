// The class library's application and screen objects. Message boxes go through a presenter:
// the default one shows a modal QMessageBox; tests of higher layers install one that answers
// from a script. The answer is always a Windows button identifier (IDOK ... IDNO). Links and
// documents reach the desktop through an opener in the same way.
#pragma once

#include "Controls.h"
#include "WinApi.h"

#include <QUrl>

#include <memory>

class TMessageBoxPresenter {
public:
    virtual ~TMessageBoxPresenter() = default;
    // flags: MB_* buttons, icon and default button.
    virtual int Show(const AnsiString& text, const AnsiString& caption, int flags) = 0;
};

// A modal QMessageBox with the Windows buttons in their Windows order. Escape answers Cancel
// where there is one, and OK in a box with the OK button alone.
class TQtMessageBoxPresenter : public TMessageBoxPresenter {
public:
    int Show(const AnsiString& text, const AnsiString& caption, int flags) override;
};

// Hands a link or a document to the desktop; true when the desktop took it. The default one is
// QDesktopServices, which knows only whether a launcher could be started.
class TDesktopOpener {
public:
    virtual ~TDesktopOpener() = default;
    virtual bool Open(const QUrl& url) = 0;
};

class TApplication {
public:
    TApplication();
    ~TApplication();
    TApplication(const TApplication&) = delete;
    TApplication& operator=(const TApplication&) = delete;

    const AnsiString& Title() const { return title_; }
    void SetTitle(const AnsiString& title) { title_ = title; }

    // Shows the modal box; the answer is the button pressed.
    int MessageBox(const AnsiString& text, const AnsiString& caption, int flags);
    // Replaces the presenter; null restores the Qt one. Returns the previous one.
    std::unique_ptr<TMessageBoxPresenter> SetMessageBoxPresenter(std::unique_ptr<TMessageBoxPresenter> presenter);

    bool OpenUrl(const QUrl& url);
    // Replaces the opener; null restores the desktop's. Returns the previous one.
    std::unique_ptr<TDesktopOpener> SetDesktopOpener(std::unique_ptr<TDesktopOpener> opener);

private:
    AnsiString title_;
    std::unique_ptr<TMessageBoxPresenter> presenter_;
    std::unique_ptr<TDesktopOpener> opener_;
};

// The screen cursor. Any cursor but crDefault is shown over every window through Qt's
// override-cursor stack, where the screen keeps at most one entry of its own; without a
// graphical application only the number is kept.
class TScreen {
public:
    TCursor Cursor() const { return cursor_; }
    void SetCursor(TCursor cursor);

private:
    TCursor cursor_ = crDefault;
    bool overriding_ = false;
};

// The program's one application and screen object.
extern TApplication* const Application;
extern TScreen* const Screen;

// The class library's simple message: the text in a box titled with the application's title,
// with the OK button alone.
void ShowMessage(const AnsiString& text);
