// The class library's locale characters. They start as the session's locale has them and may be
// set by the program (and by tests, which pin them), as the class library's global could.
#pragma once

#include <QChar>

struct TFormatSettings {
    QChar DecimalSeparator = '.';
    QChar ThousandSeparator = ',';
    QChar DateSeparator = '/';
    QChar TimeSeparator = ':';

    // The characters of the session's locale: QLocale::system(), its short date and time forms
    // giving the date and time separators.
    static TFormatSettings System();
};

extern TFormatSettings FormatSettings;
