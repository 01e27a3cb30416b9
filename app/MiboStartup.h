// The program's start: the application object, the title, the main window and the message loop.
// An exception that leaves the loop ends it and is shown once, as the class library shows
// exceptions; the program still ends with 0.
#pragma once

#include "clsString.h"

#include <QApplication>

#include <exception>
#include <functional>
#include <iosfwd>
#include <memory>

class QWidget;

// The class library's application object: it catches what an event handler lets escape, stops
// the loop and keeps the exception for the caller.
class TMiboApplication : public QApplication {
public:
    TMiboApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
    // The exception that stopped the loop, taken out; null when none did.
    std::exception_ptr TakeEscaped();

private:
    std::exception_ptr escaped_;
};

// Makes the main window; it is shown when made and lives until the loop ends.
using TMainFormFactory = std::function<std::unique_ptr<QWidget>()>;

// Sets the title "Mibo", makes and shows the main window, runs the loop. Always 0.
int RunApplication(TMiboApplication& application, const TMainFormFactory& createMainForm);

// Shows the exception in an error box titled with the application's title; anything not of the
// class library's exception class is shown with an empty message.
void ShowException(std::exception_ptr exception);

// `mibo --set-password NAME`: the first line of input is the password, stored as a hash in the
// credentials file. 0 on success, 1 otherwise with a message on errors.
int SetPasswordCommand(const quilbase::clsString& user, std::istream& input, std::ostream& errors,
                       const quilbase::clsString& credentialsPath);
