// The shell's services on Linux: documents and links open through the application's desktop
// opener (by default QDesktopServices, that is xdg-open); programs start from an argument list,
// never through a shell; mail goes to the desktop's composer through xdg-email. Windows programs
// (.exe) are never started.
#pragma once

#include "AnsiString.h"

#include <QStringList>

// Opens file with the default verb: a link (a text with a scheme, such as https: or mailto:)
// or an existing document through the desktop, a program (an executable file, or a bare name
// found on PATH) started detached with params split into arguments (double quotes group).
// True when the request was accepted; false for any verb but "open", a missing file or a .exe.
bool ShellExecute(const AnsiString& file, const AnsiString& params, const AnsiString& verb);

// Starts program detached with the arguments; true when it started.
bool StartProgram(const AnsiString& program, const QStringList& arguments);

struct TMailMessage {
    QStringList To;
    QStringList Cc;
    QStringList Bcc;
    AnsiString Subject;
    AnsiString Body;
    QStringList Attachments;
};

// True when xdg-email is found on PATH.
bool MailComposerAvailable();
// Hands the message to xdg-email (found on PATH) as an argument list. An address beginning
// with "-" is left out, since the tool would read it as an option. False when xdg-email is
// missing or does not start.
bool ComposeMail(const TMailMessage& message);
