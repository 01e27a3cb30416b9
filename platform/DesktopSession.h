// What the desktop gives every window of the program while it runs: Qt's own texts (standard
// buttons, file and print dialogs) in the user's language and top-level windows kept on their
// screen; and pictures by freedesktop icon name even where the session names no icon theme.
#pragma once

#include <QIcon>
#include <QMargins>
#include <QObject>
#include <QTranslator>

#include <unordered_set>

class QApplication;
class QWidget;

class TDesktopSession : public QObject {
public:
    // Installs itself on the application, which must outlive it.
    explicit TDesktopSession(QApplication& application);
    ~TDesktopSession() override;
    TDesktopSession(const TDesktopSession&) = delete;
    TDesktopSession& operator=(const TDesktopSession&) = delete;

    // Qt's translation for the session's locale was found and is in use.
    bool QtTranslated() const { return translated_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void AwaitFrame(QWidget& window);

    QApplication& application_;
    QTranslator qtTexts_;
    bool translated_ = false;
    // Shown windows placed before the window manager framed them.
    std::unordered_set<const QObject*> unframed_;
};

// A window larger than the available area of its screen, frame included, is shrunk to fit, and
// moved so that the whole frame lies on that area. A window that fits keeps its size. frame is
// what the window manager adds round the client area.
void FitOnScreen(QWidget& window, const QMargins& frame);

// The frame round the window, once the window manager has told; before that, the frame of another
// shown window of the program, since they share the decoration: one that is not maximised, else
// the largest. None when no window tells, and for a frameless window.
QMargins ExpectedFrame(const QWidget& window);

// The picture of a freedesktop icon name in the session's icon theme, else in the Adwaita theme
// (adwaita-icon-theme); null when neither has it.
QIcon DesktopIcon(const QString& name);
