/*
 * Opens documents and links, starts programs and hands mail to the desktop. ShellExecute sorts its
 * target into link, existing path or bare program name, then ends in either Application->OpenUrl
 * or StartProgram. ComposeMail builds an argument list for xdg-email and also goes through
 * StartProgram, which turns down empty and .exe names in one place.
 */
#include "Shell.h"

#include "Forms.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {

// A local file: URL is not a link here, so ShellExecute goes on to check that its file exists. No
// colon gives -1 and also fails the test below.
bool IsLink(const AnsiString& file)
{
    // A scheme of one letter would be a Windows drive ("C:").
    const qsizetype colon = file.indexOf(QLatin1Char(':'));
    if (colon < 2) return false;
    const QUrl url(file, QUrl::StrictMode);
    return url.isValid() && !url.scheme().isEmpty() && !url.isLocalFile();
}

bool IsWindowsProgram(const AnsiString& file) { return file.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive); }

// A null option adds the bare values, as ComposeMail needs for the To addresses. Skipping a value
// skips its option too, so no option is left without its value.
void AddEach(QStringList& arguments, const char* option, const QStringList& values)
{
    for (const QString& value : values) {
        if (value.isEmpty() || value.startsWith(QLatin1Char('-'))) continue;
        if (option) arguments << QLatin1String(option);
        arguments << value;
    }
}

} // namespace

bool StartProgram(const AnsiString& program, const QStringList& arguments)
{
    if (program.isEmpty() || IsWindowsProgram(program)) return false;
    return QProcess::startDetached(program, arguments);
}

bool ShellExecute(const AnsiString& file, const AnsiString& params, const AnsiString& verb)
{
    if (!verb.isEmpty() && verb.compare(QLatin1String("open"), Qt::CaseInsensitive) != 0) return false;
    if (file.isEmpty() || IsWindowsProgram(file)) return false;
    // Links go first because they have no file to look for, and the existence test below would
    // refuse them.
    if (IsLink(file)) return Application->OpenUrl(QUrl(file));
    const QUrl asUrl(file, QUrl::StrictMode);
    const QFileInfo info(asUrl.isLocalFile() ? asUrl.toLocalFile() : file);
    if (!info.exists()) {
        // A path with a slash names a definite place, so a missing one fails without a search of
        // PATH.
        if (info.filePath().contains(QLatin1Char('/'))) return false;
        const QString program = QStandardPaths::findExecutable(file);
        return !program.isEmpty() && StartProgram(program, QProcess::splitCommand(params));
    }
    // The isFile test matters because directories usually carry the execute bit too; they go to
    // the desktop opener, where params are not used.
    if (info.isFile() && info.isExecutable()) return StartProgram(info.absoluteFilePath(), QProcess::splitCommand(params));
    return Application->OpenUrl(QUrl::fromLocalFile(info.absoluteFilePath()));
}

namespace {

QString MailComposer() { return QStandardPaths::findExecutable(QStringLiteral("xdg-email")); }

} // namespace

bool MailComposerAvailable() { return !MailComposer().isEmpty(); }

bool ComposeMail(const TMailMessage& message)
{
    const QString tool = MailComposer();
    if (tool.isEmpty()) return false;
    QStringList arguments{QStringLiteral("--utf8")};
    AddEach(arguments, "--cc", message.Cc);
    AddEach(arguments, "--bcc", message.Bcc);
    arguments << QStringLiteral("--subject") << message.Subject << QStringLiteral("--body") << message.Body;
    AddEach(arguments, "--attach", message.Attachments);
    AddEach(arguments, nullptr, message.To);
    return StartProgram(tool, arguments);
}
