#include "FormatSettings.h"

#include <QLocale>
#include <QString>

namespace {

// The first character of a date or time form that is no letter and no quote.
QChar SeparatorOf(const QString& form, QChar fallback)
{
    for (const QChar c : form)
        if (!c.isLetter() && c != '\'' && !c.isSpace()) return c;
    return fallback;
}

} // namespace

TFormatSettings TFormatSettings::System()
{
    const QLocale locale = QLocale::system();
    TFormatSettings settings;
    if (locale.decimalPoint().size() == 1) settings.DecimalSeparator = locale.decimalPoint()[0];
    if (locale.groupSeparator().size() == 1) settings.ThousandSeparator = locale.groupSeparator()[0];
    settings.DateSeparator = SeparatorOf(locale.dateFormat(QLocale::ShortFormat), '/');
    settings.TimeSeparator = SeparatorOf(locale.timeFormat(QLocale::ShortFormat), ':');
    return settings;
}

TFormatSettings FormatSettings = TFormatSettings::System();
