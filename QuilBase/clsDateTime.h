// clsDateTime: a calendar date and a time of day to the millisecond, no time zone, in eight
// bytes, most significant first: year (16 bits, high byte first), month, day, hour, minute,
// milliseconds within the minute (16 bits, high byte first). Comparing the bytes as unsigned
// numbers orders values in time. All eight bytes 0 is the null value; every operation that takes
// outside data ends by validating, so a value is either valid or null.
//
// Packed 64-bit form: the integer whose little-endian image is the eight bytes (byte 0 lowest).
// Day numbers count days on one line: Gregorian from 1583 (1583-01-01 is 578,100, the proleptic
// Gregorian ordinal + 286), 1582 numbered from 577,745 with the ordinary month tables, Julian
// year starts before it.
#pragma once

#include "clsString.h"

#include <cstdint>
#include <ctime>

namespace quilbase {

class clsFile;

class clsDateTime {
public:
    clsDateTime() = default;
    // mode 1 is the current local time, any other mode the null value; then days are added.
    clsDateTime(int mode, int days);
    clsDateTime(const clsDateTime& other);
    clsDateTime& operator=(const clsDateTime& other);
    clsDateTime(int year, int month, int day, int hour = 0, int minute = 0, int millis = 0);
    // Explicit, so that a number never turns into a date unasked (an amount assigned 5 would
    // otherwise take the date of the packed form 5).
    // A day number with the time as its fraction.
    explicit clsDateTime(double days);
    explicit clsDateTime(const clsCurrency& days);
    explicit clsDateTime(int64_t packed);
    // Sign-extended to the packed form: a non-negative int gives year, month and day at 00:00.
    explicit clsDateTime(int packed);
    clsDateTime& operator=(const clsString& text);

    bool Set(int year, int month, int day, int hour = 0, int minute = 0, int millis = 0);
    bool SetInt64(int64_t packed);
    int64_t ToInt64() const;
    // Whether the date of that packed form is valid, without making it: byte i of the date is
    // byte i of the packed form from its lowest.
    static bool IsValidPacked(int64_t packed)
    {
        const auto v = static_cast<uint64_t>(packed);
        const auto byte = [v](int i) { return static_cast<int>((v >> (8 * i)) & 0xFF); };
        const int year = (byte(0) << 8) | byte(1);
        const int month = byte(2);
        const int day = byte(3);
        const int hour = byte(4);
        const int minute = byte(5);
        const int millis = (byte(6) << 8) | byte(7);
        // Days up to 28 are in every month.
        if (year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= 28 && hour <= 23 &&
            minute <= 59 && millis <= 59999)
            return true;
        return IsValidDate(year, month, day, hour, minute, millis);
    }
    // The date clsFile::ReadDateTime reads, in packed form (0 for the null value), without
    // making it.
    static int64_t ReadPacked(clsFile& file, uint64_t key);
    static int64_t ReadPacked(clsFile& file, const clsKeyStreamHead& keys);
    // Eight bytes, or an empty string for the null value.
    clsString ToRaw() const;
    // Up to eight bytes; a shorter text leaves the rest 0.
    bool FromRaw(const clsString& raw);

    int Year() const { return (b_[0] << 8) | b_[1]; }
    int Month() const { return b_[2]; }
    int Day() const { return b_[3]; }
    int Hour() const { return b_[4]; }
    int Minute() const { return b_[5]; }
    int Millis() const { return (b_[6] << 8) | b_[7]; }
    int Second() const { return Millis() / 1000; }

    // Single fields keep the low bits of their argument and do not validate.
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetMillis(int millis);

    void Clear();
    bool IsMidnight() const;
    bool IsValid() const;
    // Clears an invalid value; returns the validity.
    bool Validate();

    static bool IsLeapYear(int year);
    bool IsInLeapYear() const;
    // 0 for a month outside 1..12.
    static int DaysInMonth(int year, int month);
    int DaysInMonth() const;
    int DayOfYear() const;
    // Day number of 1 January of year; 0 means the value's own year.
    int YearStart(int year) const;
    // 0 for the null value.
    int DayNumber() const;
    // The date of day n at 00:00; false with the null value when n names no date of 1..9999.
    bool SetDayNumber(int n);
    // The time of day is kept, also across months; the null value stays null.
    void AddDays(int n);
    clsDateTime& operator+=(int n);

    // The current local date and time, whole seconds.
    void Now();
    // A broken-down local time as localtime returns it; false with the null value for null.
    bool SetFromTm(const std::tm* t);

    bool Parse(const clsString& text);
    // DD/MM/YYYY and, unless midnight, " " and the time; empty for the null value.
    clsString ToString() const;
    clsString ToDateText(bool shortYear = false) const;
    // HH:MM:SS, and ".mmm" when the milliseconds are not whole seconds.
    clsString TimeText() const;
    // YYYY-MM-DD HH:MM:SS[.mmm]; "0000-00-00" for the null value; compact keeps letters and digits.
    clsString ToIso(bool compact = false) const;
    // YYYYMMDDHHMMSS; empty for the null value.
    clsString ToCompact() const;

    // Day number plus the fraction of the day.
    double ToDouble() const;
    bool FromDouble(double days);

    // Sign of the byte-wise comparison; the null value sorts first.
    int Compare(const clsDateTime& other) const;
    bool operator==(const clsDateTime& other) const { return Compare(other) == 0; }
    bool operator>(const clsDateTime& other) const { return Compare(other) > 0; }
    bool operator<(const clsDateTime& other) const { return Compare(other) < 0; }
    bool operator>=(const clsDateTime& other) const { return Compare(other) >= 0; }
    bool operator<=(const clsDateTime& other) const { return Compare(other) <= 0; }

private:
    bool ParseIso(const clsString& text);
    static bool IsValidDate(int year, int month, int day, int hour, int minute, int millis);

    unsigned char b_[8] = {};
};

} // namespace quilbase
