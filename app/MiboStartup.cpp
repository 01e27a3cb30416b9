#include "MiboStartup.h"

#include "AnsiString.h"
#include "Forms.h"
#include "SysUtils.h"
#include "clsCredentials.h"

#include <QWidget>

#include <istream>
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
        // Exceptions must not cross Qt's frames: keep the first and end the loop.
        if (!escaped_) escaped_ = std::current_exception();
        exit(0);
        return false;
    }
}

std::exception_ptr TMiboApplication::TakeEscaped()
{
    std::exception_ptr escaped = escaped_;
    escaped_ = nullptr;
    return escaped;
}

void ShowException(std::exception_ptr exception)
{
    AnsiString message;
    try {
        std::rethrow_exception(exception);
    } catch (const Exception& error) {
        message = error.Message();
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
        if (mainForm) {
            mainForm->show();
            application.exec();
        }
        if (std::exception_ptr escaped = application.TakeEscaped()) std::rethrow_exception(escaped);
    } catch (...) {
        ShowException(std::current_exception());
    }
    return 0;
}

int SetPasswordCommand(const quilbase::clsString& user, std::istream& input, std::ostream& errors,
                       const quilbase::clsString& credentialsPath)
{
    std::string password;
    std::getline(input, password);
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
