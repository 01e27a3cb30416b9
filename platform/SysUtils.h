// The class library's exceptions and its date-and-time value. TDateTime counts days since
// 30 December 1899 with the time of day as the fraction; negative values count back from that
// day, the fraction still being the time of day.
#pragma once

#include "AnsiString.h"

#include <stdexcept>

// The root of the class library's exceptions; Message() is the text shown to the user.
class Exception : public std::runtime_error {
public:
    explicit Exception(const AnsiString& message);
    AnsiString Message() const { return message_; }

private:
    AnsiString message_;
};

// A text that does not name a valid value, such as the date 31/02/2020.
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

class TDateTime {
public:
    constexpr TDateTime() = default;
    constexpr TDateTime(double value) : Val(value) {}
    constexpr operator double() const { return Val; }

    double Val = 0;
};

// Raise EConvertError for a date or time that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
// False, leaving the values untouched, for a value that names no date of years 1..9999.
bool DecodeDate(TDateTime date, int& year, int& month, int& day);
// The current local date and time.
TDateTime Now();
// The date as dd/mm/yyyy; "/" is always the separator, whatever the session's locale.
AnsiString FormatDate(TDateTime date);
// The short date and the long time, "dd/mm/yyyy hh:nn:ss", whatever the session's locale.
AnsiString DateTimeToStr(TDateTime value);
// The reverse of both: day/month/year (a year of one or two digits is 2000 onwards), optionally
// followed by hours:minutes[:seconds]; blanks around the text are ignored. EConvertError for any
// other text and for a date or time that does not exist.
TDateTime StrToDateTime(const AnsiString& text);
