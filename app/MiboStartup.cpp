/*
 * Starts the application, turns escaped exceptions into error boxes, and stores a password read
 * from a stream. RunApplication gets the main window from the factory and passes it to
 * SetMainWindow; from then on notify shows what a handler throws. Until then notify parks the
 * exception in escaped_, and RunApplication has to collect it with TakeEscaped once the factory
 * returns.
 */
#include "MiboStartup.h"

#include "AnsiString.h"
#include "Forms.h"
#include "SysUtils.h"
#include "clsCredentials.h"

#include <QWidget>

#include <istream>
#include <new>
#include <ostream>
#include <string>

namespace {

constexpr const char* kTitle = "Mibo";

} // namespace

TMiboApplication::TMiboApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool TMiboApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // Exceptions must not cross Qt's frames any further.
        if (!mainWindow_) {
            if (!escaped_) escaped_ = std::current_exception();
        } else if (!showing_) {
            // One box at a time: a handler that fails on every repaint would otherwise open
            // boxes inside boxes without end.
            showing_ = true;
            // Building or showing the box can throw too. That second failure is dropped here, so
            // showing_ is still reset below and nothing reaches Qt.
            try {
                ShowException(std::current_exception());
            } catch (...) {
            }
            showing_ = false;
        }
        // Dealt with: nothing else is to act on the event a failed handler had.
        return true;
    }
}

void TMiboApplication::SetMainWindow(QWidget* window)
{
    mainWindow_ = window;
}

std::exception_ptr TMiboApplication::TakeEscaped()
{
    // Copied out before the member is cleared, so a second call gives null.
    std::exception_ptr escaped = escaped_;
    escaped_ = nullptr;
    return escaped;
}

void ShowException(std::exception_ptr exception)
{
    AnsiString message;
    try {
        // Rethrowing is how the type held by an exception_ptr is found. std::bad_alloc has to be
        // caught before std::exception, its base, which would otherwise take it.
        std::rethrow_exception(exception);
    } catch (const Exception& error) {
        message = error.Message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Memoria insufficiente");
    } catch (const std::exception& error) {
        message = QString::fromUtf8(error.what());
    } catch (...) {
    }
    Application->MessageBox(message, Application->Title(), MB_OK | MB_ICONERROR);
}

int RunApplication(TMiboApplication& application, const TMainFormFactory& createMainForm)
{
    try {
        Application->SetTitle(QString::fromLatin1(kTitle));
        QApplication::setApplicationDisplayName(QString::fromLatin1(kTitle));
        std::unique_ptr<QWidget> mainForm = createMainForm ? createMainForm() : nullptr;
        // The factory can return normally although a handler failed while it ran. Rethrowing sends
        // that failure to the catch below, and the window is destroyed without being shown.
        if (std::exception_ptr escaped = application.TakeEscaped()) std::rethrow_exception(escaped);
        // A missing factory or a null window skips the loop and still returns 0.
        if (mainForm) {
            application.SetMainWindow(mainForm.get());
            mainForm->show();
            application.exec();
        }
    } catch (...) {
        application.TakeEscaped(); // the factory's own failure is the one shown
        ShowException(std::current_exception());
    }
    return 0;
}

int SetPasswordCommand(const quilbase::clsString& user, std::istream& input, std::ostream& errors,
                       const quilbase::clsString& credentialsPath)
{
    std::string password;
    std::getline(input, password);
    // Input with CRLF line ends leaves a '\r' after getline, which would otherwise become part of
    // the password.
    if (!password.empty() && password.back() == '\r') password.pop_back();
    if (password.empty()) {
        errors << "mibo: no password read\n";
        return 1;
    }
    quilbase::clsString text;
    text.Append(password.data(), static_cast<int>(password.size()));
    // The plain password lives no longer than the call.
    std::fill(password.begin(), password.end(), '\0');
    const bool stored = clsCredentials::SetPassword(credentialsPath, user, text);
    text.SecureClear();
    if (!stored) {
        errors << "mibo: the password could not be stored\n";
        return 1;
    }
    return 0;
}
