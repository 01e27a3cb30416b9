// The program's start: the application object, the title, the main window and the message loop.
// Once the main window exists, an exception that escapes an event handler is shown in a box and
// the loop goes on, so the window and what was typed into it stay; a failure while the main
// window is being made is shown and ends the program, with 0.
#pragma once

#include "DesktopSession.h"
#include "clsString.h"

#include <QApplication>
#include <QPointer>

#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>

class QWidget;

// The class library's application object: it catches what an event handler lets escape. While
// a main window exists the exception is shown at once (ShowException) and the event counts as
// dealt with; before, the first one is kept for the caller that is making the window. Its
// windows speak the session's language in Qt's own parts too and are kept on their screen.
class TMiboApplication : public QApplication {
public:
    TMiboApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The window whose existence lets the program carry on after a failed handler; it is
    // forgotten when it is destroyed.
    void SetMainWindow(QWidget* window);
    // The exception kept while no main window existed, taken out; null when none was.
    std::exception_ptr TakeEscaped();

private:
    TDesktopSession session_{*this};
    QPointer<QWidget> mainWindow_;
    std::exception_ptr escaped_;
    bool showing_ = false;
};

// Makes the main window; it is shown when made and lives until the loop ends.
using TMainFormFactory = std::function<std::unique_ptr<QWidget>()>;

// Sets the title "Mibo", makes and shows the main window, runs the loop until it closes. A
// failure while the window is made, its own or a handler's, is shown and ends the run. Always 0.
int RunApplication(TMiboApplication& application, const TMainFormFactory& createMainForm);

// Shows the exception in an error box titled with the application's title: the class library's
// exception with its message, a standard one with its text ("Memoria insufficiente" for a failed
// allocation), anything else with an empty message.
void ShowException(std::exception_ptr exception);

// `mibo --set-password NAME`: the first line of input is the password, stored as a hash in the
// credentials file. 0 on success, 1 otherwise with a message on errors.
int SetPasswordCommand(const quilbase::clsString& user, std::istream& input, std::ostream& errors,
                       const quilbase::clsString& credentialsPath);
