/*
 * Converts between calendar dates, clock times and text by way of one number, the day count of
 * TDateTime. Encoding counts whole days from 1 January of year 1 and subtracts kEpochOffset;
 * decoding adds it back, then peels off years and months. The text functions build on these:
 * DateTimeToStr goes through FormatDate to DecodeDate, and StrToDateTime leaves the range checks
 * to EncodeDate and EncodeTime, whose EConvertError passes on to its caller.
 */
#include "SysUtils.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>

namespace {

// Days from 1 January of year 1 (proleptic Gregorian) to 30 December 1899.
constexpr long kEpochOffset = 693593;

bool IsLeap(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month)
{
    static const int days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

// Days before 1 January of the year, counted from 1 January of year 1.
long DaysBeforeYear(int year)
{
    // Only the full years before this one count: for year 5, y is 4, giving 1460 days plus one
    // leap day, 1461.
    const long y = year - 1;
    return y * 365 + y / 4 - y / 100 + y / 400;
}

} // namespace

Exception::Exception(const AnsiString& message) : std::runtime_error(message.toStdString()), message_(message) {}

TDateTime EncodeDate(int year, int month, int day)
{
    // The month is tested before DaysIn takes it as a table index, so the order of these
    // conditions matters.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    long days = DaysBeforeYear(year) + day - 1;
    for (int m = 1; m < month; ++m) days += DaysIn(year, m);
    return TDateTime(static_cast<double>(days - kEpochOffset));
}

TDateTime EncodeTime(int hour, int minute, int second, int millisecond)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
        millisecond > 999)
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    const long ms = ((hour * 60L + minute) * 60 + second) * 1000 + millisecond;
    return TDateTime(ms / 86400000.0);
}

bool DecodeDate(TDateTime date, int& year, int& month, int& day)
{
    // NaN compares false with both limits below, so only this test keeps it from the integer cast.
    if (!std::isfinite(date.Val)) return false;
    const double whole = std::trunc(date.Val);
    if (whole < -kEpochOffset || whole > 2958465) return false; // 1/1/0001 .. 31/12/9999
    long days = static_cast<long>(whole) + kEpochOffset;
    // Dividing by the longest year never overshoots, so the loop only has to climb. For the value
    // 1, days is 693594: the guess 1896 climbs to 1899, 364 days remain, and taking off January to
    // November leaves 30, which is 31 December.
    int y = static_cast<int>(days / 366) + 1;
    while (DaysBeforeYear(y + 1) <= days) ++y;
    days -= DaysBeforeYear(y);
    int m = 1;
    while (days >= DaysIn(y, m)) days -= DaysIn(y, m++);
    year = y;
    month = m;
    day = static_cast<int>(days) + 1;
    return true;
}

TDateTime Now()
{
    // Date and time come from one reading, so midnight cannot fall between them.
    const QDateTime now = QDateTime::currentDateTime();
    const QDate d = now.date();
    const QTime t = now.time();
    return EncodeDate(d.year(), d.month(), d.day()) + EncodeTime(t.hour(), t.minute(), t.second(), t.msec());
}

AnsiString FormatDate(TDateTime date)
{
    int year = 0, month = 0, day = 0;
    if (!DecodeDate(date, year, month, day)) return {};
    return QStringLiteral("%1/%2/%3")
        .arg(day, 2, 10, QLatin1Char('0'))
        .arg(month, 2, 10, QLatin1Char('0'))
        .arg(year, 4, 10, QLatin1Char('0'));
}

AnsiString DateTimeToStr(TDateTime value)
{
    const double days = std::trunc(value.Val);
    // Milliseconds of the day, rounded so that a whole second stored as 0.99999 shows as itself.
    int64_t millis = static_cast<int64_t>(std::llround(std::fabs(value.Val - days) * 86400000.0));
    // A fraction just under 1 can round up to a full day; the cap shows 23:59:59 instead of
    // 24:00:00.
    if (millis >= 86400000) millis = 86399999;
    const int64_t seconds = millis / 1000;
    return FormatDate(TDateTime(days)) + QStringLiteral(" %1:%2:%3")
                                             .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
                                             .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
                                             .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

TDateTime StrToDateTime(const AnsiString& text)
{
    static const QRegularExpression form(
        QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})(?:\\s+(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?)?$"));
    const QRegularExpressionMatch match = form.match(text.trimmed());
    if (!match.hasMatch()) throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    const auto number = [&match](int group) { return match.captured(group).toInt(); };
    int year = number(3);
    // The count of digits decides, not the value: "20" becomes 2020, while "0020" stays year 20.
    if (match.capturedLength(3) <= 2) year += 2000;
    TDateTime value = EncodeDate(year, number(2), number(1));
    // Seconds left out are an empty capture, which toInt turns into 0.
    if (match.capturedLength(4) > 0) value = value.Val + EncodeTime(number(4), number(5), number(6), 0).Val;
    return value;
}
