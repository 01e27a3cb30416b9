/*
 * Holds a date and time in the eight bytes of b_ and converts it to and from day numbers, doubles,
 * text and keyed file records. The bytes are year (high, low), month, day, hour, minute and the
 * milliseconds within the minute (high, low), so seconds have no field of their own. The
 * single-field setters store without checking; Set, SetInt64 and copying end in Validate, which
 * clears all eight bytes when one field is out of range. All zeros is therefore the empty date,
 * and it counts as invalid. Calendar arithmetic runs through day numbers, based on YearStart64.
 */
#include "clsDateTime.h"

#include "clsCurrency.h"
#include "clsFile.h"
#include "clsMutex.h"
#include "Baseutils.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace quilbase {

namespace {

const int kDaysInMonth[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
const int kDaysBefore[2][12] = {
    {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334},
    {0, 31, 60, 91, 121, 152, 182, 213, 244, 274, 305, 335},
};

// The first day numbers of 1582 and 1583. They lie 355 days apart, not 365, because the change
// from the Julian to the Gregorian calendar dropped ten days.
constexpr int64_t kStart1582 = 577745;
constexpr int64_t kStart1583 = 578100;

// Rounds down where / rounds toward zero: FloorDiv(-1, 4) is -1, not 0. YearStart64 needs this for
// years below 1.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Gregorian leap years among 1..k, for k >= 0.
int64_t LeapsUpTo(int64_t k) { return k / 4 - k / 100 + k / 400; }

// Without the first test year 0, the year of an empty date, would pass as a leap year, since 0 %
// 400 is 0.
bool Leap(int64_t year) { return year != 0 && year % 4 == 0 && (year % 100 != 0 || year % 400 == 0); }

// The year starts in 64 bits: day numbers of far years would overflow an int.
int64_t YearStart64(int64_t y)
{
    // For 2024 this is 578100 + 365 * 441 + 490 - 383 = 739172.
    if (y >= 1583) return kStart1583 + 365 * (y - 1583) + LeapsUpTo(y - 1) - LeapsUpTo(1582);
    if (y == 1582) return kStart1582;
    // Julian: every fourth year is 366 days long.
    return kStart1582 - 365 * (1582 - y) - (FloorDiv(1581, 4) - FloorDiv(y - 1, 4));
}

int64_t YearLength(int64_t y) { return Leap(y) ? 366 : 365; }

// No date of 1..9999 has a day number outside these.
const int64_t kFirstDay = YearStart64(1);
// The two limits work out as 285 and 3652345, so 0 is free to mean no date.
const int64_t kLastDay = YearStart64(10000) - 1;

// The decimal integer at the start of a token: blanks, a sign, digits; wraps like an int.
int Number(const clsString& token)
{
    int v = 0;
    token.ToValue(v);
    return v;
}

// Seconds to milliseconds without overflow: the field keeps the low 16 bits anyway.
int MillisOf(int seconds, int millis)
{
    return static_cast<int>(static_cast<uint32_t>(seconds) * 1000u + static_cast<uint32_t>(millis));
}

// Pads with zeros up to width but never cuts: 7 at width 2 gives "07", and 12345 at width 4 keeps
// its five digits.
void AppendDigits(clsString& s, int value, int width)
{
    char digits[12];
    int n = 0;
    unsigned v = static_cast<unsigned>(value);
    do {
        digits[n++] = static_cast<char>('0' + v % 10);
        v /= 10;
    } while (v != 0);
    for (int i = n; i < width; ++i) s.AppendChar('0');
    while (n > 0) s.AppendChar(digits[--n]);
}

clsMutex& LocalTimeLock()
{
    // Built on first use, and safely so even when the first two calls race.
    static clsMutex lock;
    return lock;
}

} // namespace

// ---- construction ----

clsDateTime::clsDateTime(int mode, int days)
{
    // Now has to come first, as AddDays moves the date already held and does nothing to an invalid
    // one.
    if (mode == 1) Now();
    if (days != 0) AddDays(days);
}

// The setters can leave fields out of range; copying such a date gives an empty one and leaves the
// source as it was.
clsDateTime::clsDateTime(const clsDateTime& other)
{
    std::memcpy(b_, other.b_, sizeof b_);
    Validate();
}

clsDateTime& clsDateTime::operator=(const clsDateTime& other)
{
    std::memcpy(b_, other.b_, sizeof b_);
    Validate();
    return *this;
}

clsDateTime::clsDateTime(int year, int month, int day, int hour, int minute, int millis)
{
    Set(year, month, day, hour, minute, millis);
}

// A double is a day count, while the int overload below takes the packed form, so the argument's
// type decides the meaning.
clsDateTime::clsDateTime(double days) { FromDouble(days); }

clsDateTime::clsDateTime(const clsCurrency& days) { FromDouble(days.ToDouble()); }

clsDateTime::clsDateTime(int64_t packed) { SetInt64(packed); }

// Four bytes cover year, month and day, which gives midnight: 5 March 2024 is 0x0503E807. A
// negative value is sign-extended, fails validation and gives the empty date.
clsDateTime::clsDateTime(int packed) { SetInt64(packed); }

clsDateTime& clsDateTime::operator=(const clsString& text)
{
    Parse(text);
    return *this;
}

// ---- fields ----

bool clsDateTime::Set(int year, int month, int day, int hour, int minute, int millis)
{
    SetYear(year);
    SetMonth(month);
    SetDay(day);
    SetHour(hour);
    SetMinute(minute);
    SetMillis(millis);
    return Validate();
}

bool clsDateTime::SetInt64(int64_t packed)
{
    // b_[0] is taken from the lowest byte. The year's high byte thus sits lowest, and packed
    // values do not sort by time; Compare does.
    uint64_t v = static_cast<uint64_t>(packed);
    for (unsigned char& b : b_) {
        b = static_cast<unsigned char>(v & 0xFF);
        v >>= 8;
    }
    return Validate();
}

int64_t clsDateTime::ToInt64() const
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | b_[i];
    return static_cast<int64_t>(v);
}

clsString clsDateTime::ToRaw() const
{
    clsString raw;
    if (IsValid()) raw.SetBytes(b_, sizeof b_);
    return raw;
}

bool clsDateTime::FromRaw(const clsString& raw)
{
    // Clearing first leaves the bytes a short text lacks at 0, so four bytes give a date at
    // midnight. Bytes past the eighth are ignored.
    Clear();
    const int n = raw.Length() < 8 ? raw.Length() : 8;
    if (n > 0) std::memcpy(b_, raw.Buffer(), n);
    return Validate();
}

void clsDateTime::SetYear(int year)
{
    // The high byte goes first so that memcmp in Compare sees years in order. Higher bits are
    // dropped: 67560 is stored as 2024.
    b_[0] = static_cast<unsigned char>((year >> 8) & 0xFF);
    b_[1] = static_cast<unsigned char>(year & 0xFF);
}

void clsDateTime::SetMonth(int month) { b_[2] = static_cast<unsigned char>(month & 0xFF); }
void clsDateTime::SetDay(int day) { b_[3] = static_cast<unsigned char>(day & 0xFF); }
void clsDateTime::SetHour(int hour) { b_[4] = static_cast<unsigned char>(hour & 0xFF); }
void clsDateTime::SetMinute(int minute) { b_[5] = static_cast<unsigned char>(minute & 0xFF); }

void clsDateTime::SetMillis(int millis)
{
    // Seconds are included, so 30.25 s is 30250. The largest valid value, 59999, fits the 16 bits.
    b_[6] = static_cast<unsigned char>((millis >> 8) & 0xFF);
    b_[7] = static_cast<unsigned char>(millis & 0xFF);
}

void clsDateTime::Clear() { std::memset(b_, 0, sizeof b_); }

bool clsDateTime::IsMidnight() const { return Hour() == 0 && Minute() == 0 && Millis() == 0; }

bool clsDateTime::IsValidDate(int year, int month, int day, int hour, int minute, int millis)
{
    // The month is tested before DaysInMonth is asked for the day's limit. Seconds end at 59,
    // because millis ends at 59999.
    return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month) &&
           hour <= 23 && minute <= 59 && millis <= 59999;
}

bool clsDateTime::IsValid() const { return IsValidDate(Year(), Month(), Day(), Hour(), Minute(), Millis()); }

// One field out of range empties the whole date, so no partly valid date is left behind.
bool clsDateTime::Validate()
{
    if (IsValid()) return true;
    Clear();
    return false;
}

// ---- calendar ----

bool clsDateTime::IsLeapYear(int year) { return Leap(year); }

bool clsDateTime::IsInLeapYear() const { return Leap(Year()); }

int clsDateTime::DaysInMonth(int year, int month)
{
    if (month < 1 || month > 12) return 0;
    if (month == 2 && Leap(year)) return 29;
    return kDaysInMonth[month - 1];
}

int clsDateTime::DaysInMonth() const { return DaysInMonth(Year(), Month()); }

int clsDateTime::DayOfYear() const
{
    const int month = Month();
    // Counts from 0: 1 January is 0, and 5 March of a leap year is 4 + 60 = 64. An empty date
    // gives -1.
    const int before = (month >= 1 && month <= 12) ? kDaysBefore[IsInLeapYear() ? 1 : 0][month - 1] : 0;
    return Day() - 1 + before;
}

int clsDateTime::YearStart(int year) const
{
    // Year 0 stands for the object's own year. The result is held to the int range instead of
    // wrapping.
    const int64_t start = YearStart64(year == 0 ? Year() : year);
    if (start < INT_MIN) return INT_MIN;
    if (start > INT_MAX) return INT_MAX;
    return static_cast<int>(start);
}

int clsDateTime::DayNumber() const
{
    // 0 cannot be mistaken for a date, since valid day numbers begin at 285. 5 March 2024 is
    // 739172 + 64 = 739236.
    if (!IsValid()) return 0;
    return static_cast<int>(YearStart64(Year()) + DayOfYear());
}

bool clsDateTime::SetDayNumber(int n)
{
    // The time of day goes too, so a successful call gives midnight and a rejected number leaves
    // the empty date.
    Clear();
    // The loop below would end these three in the neighbouring year.
    if (n == 577014) return Set(1580, 1, 1);
    if (n == kStart1582) return Set(1582, 1, 1);
    if (n == kStart1583) return Set(1583, 1, 1);
    // Far day numbers would come out as years cut to 16 bits, some of them valid again.
    if (n < kFirstDay || n > kLastDay) return false;
    int64_t year = 0;
    int64_t start = 0;
    for (;;) {
        // Dividing by 366, the longest year, keeps a step of more than one year from passing the
        // target; the minimum of 1 guarantees progress. For 739236 the first step reaches 2019,
        // whose start is 737346; the remaining 1890 days add 5 years, and 2024 starts 64 days
        // before the target.
        int64_t step = (n - start) / 366;
        if (step == 0) step = 1;
        year += step;
        start = YearStart64(year);
        if (n - start < YearLength(year)) break;
    }
    const int64_t r = n - start;
    const int* before = kDaysBefore[Leap(year) ? 1 : 0];
    // A last step of one year can pass n and make r negative. No month fits then, and the date
    // stays empty.
    if (r < before[0]) return false;
    // Walks back to the last month that starts at or before r. With r = 64 in a leap year March
    // starts at 60, so the day is 64 - 60 + 1 = 5.
    int month = 12;
    while (before[month - 1] > r) --month;
    return Set(static_cast<int>(year), month, static_cast<int>(r - before[month - 1] + 1));
}

void clsDateTime::AddDays(int n)
{
    if (n == 0 || !IsValid()) return;
    // Summed in 64 bits, as n may be near the limits of int. While the result stays inside the
    // month, only the day byte changes.
    const int64_t day = static_cast<int64_t>(Day()) + n;
    if (day >= 1 && day <= DaysInMonth()) {
        SetDay(static_cast<int>(day));
        return;
    }
    // Saved because SetDayNumber resets the time to midnight.
    const int hour = Hour();
    const int minute = Minute();
    const int millis = Millis();
    const int64_t target = static_cast<int64_t>(DayNumber()) + n;
    // Tested before the cast to int below. A move beyond the years 1..9999 empties the date
    // instead of stopping at the limit.
    if (target < kFirstDay || target > kLastDay) {
        Clear();
        return;
    }
    if (SetDayNumber(static_cast<int>(target))) Set(Year(), Month(), Day(), hour, minute, millis);
}

clsDateTime& clsDateTime::operator+=(int n)
{
    AddDays(n);
    return *this;
}

// ---- current time ----

void clsDateTime::Now()
{
    const std::time_t now = std::time(nullptr);
    clsMutex& lock = LocalTimeLock();
    // A failed lock leaves the date as it was, while a failed conversion empties it.
    if (!lock.Lock()) return;
    std::tm local {};
    const bool converted = ::localtime_r(&now, &local) != nullptr;
    lock.Unlock();
    if (converted) SetFromTm(&local);
    else Clear();
}

bool clsDateTime::SetFromTm(const std::tm* t)
{
    Clear();
    if (!t) return false;
    // Wrapping sums: the fields keep their low bits, and validation judges the rest.
    const int year = static_cast<int>(static_cast<uint32_t>(t->tm_year) + 1900u);
    const int month = static_cast<int>(static_cast<uint32_t>(t->tm_mon) + 1u);
    return Set(year, month, t->tm_mday, t->tm_hour, t->tm_min, MillisOf(t->tm_sec, 0));
}

// ---- text ----

bool clsDateTime::ParseIso(const clsString& text)
{
    int pos = 0;
    const int year = Number(clsString::NextToken(text, '-', pos));
    const int month = Number(clsString::NextToken(text, '-', pos));
    const int day = Number(clsString::NextToken(text, 'T', pos));
    const int hour = Number(clsString::NextToken(text, ':', pos));
    const int minute = Number(clsString::NextToken(text, ':', pos));
    // Only the whole number at the start of the token counts, so "07.250" is 7 seconds.
    const int seconds = Number(clsString::NextToken(text, ':', pos));
    return Set(year, month, day, hour, minute, MillisOf(seconds, 0));
}

bool clsDateTime::Parse(const clsString& source)
{
    Clear();
    if (source.IsEmpty()) return false;
    // Dashes at positions 4 and 7 mean year first; the other forms below put the day first.
    if (source[4] == '-' && source[7] == '-') return ParseIso(source);

    clsString text(source);
    // p and length describe the text before any insertion, so the loops that use them come ahead
    // of InsertChar.
    char* p = text.Buffer();
    const int length = text.Length();
    for (int i = 0; i < length; ++i)
        if (p[i] == '-') p[i] = '/';
    // "06.05.2024": dots right after a day and a month separate the date; any other dot is a
    // time separator.
    const int first = text.IndexOf('.');
    if (first >= 0 && first <= 2) {
        const int next = text.IndexOf('.', first + 1);
        // In "06.05.2024" the dots are at 2 and 5, which is 3 apart, so both become '/'.
        if (next < 0 || next - first <= 3) {
            p[first] = '/';
            if (next >= 0) p[next] = '/';
        }
    }
    for (int i = 0; i < length; ++i)
        if (p[i] == '.') p[i] = ':';
    // "05032024" and "050324": digits only.
    if ((length == 8 || length == 6) && text.IndexOf('/') < 0) {
        // Inserting at 4 first keeps position 2 unshifted: "050324" becomes "0503/24" and then
        // "05/03/24".
        text.InsertChar(4, '/');
        text.InsertChar(2, '/');
    }

    int pos = 0;
    const int day = Number(clsString::NextToken(text, '/', pos));
    // A lone number without '/' is taken as a day number.
    if (pos < 0) return SetDayNumber(day);
    const int month = Number(clsString::NextToken(text, '/', pos));
    int year = Number(clsString::NextToken(text, ' ', pos));
    // Two-digit years run from 1940 to 2039: 39 becomes 2039, 40 becomes 1940, and 100 or more
    // stays as given.
    if (year < 40) year += 2000;
    else if (year <= 99) year += 1900;
    const int hour = Number(clsString::NextToken(text, ':', pos));
    const int minute = Number(clsString::NextToken(text, ':', pos));
    const int seconds = Number(clsString::NextToken(text, ' ', pos));
    // Milliseconds follow the seconds after a blank: "30 250" is stored as 30250.
    const int millis = Number(clsString::NextToken(text, ' ', pos));
    return Set(year, month, day, hour, minute, MillisOf(seconds, millis));
}

clsString clsDateTime::TimeText() const
{
    clsString s;
    // Day 0 marks the empty date, which has no time text. Midnight still gives "00:00:00", and
    // ToString drops it by its own test.
    if (Day() == 0) return s;
    AppendDigits(s, Hour(), 2);
    s.AppendChar(':');
    AppendDigits(s, Minute(), 2);
    s.AppendChar(':');
    AppendDigits(s, Millis() / 1000, 2);
    // The fraction appears only when it is not 0: 30250 gives "30.250" and 30000 gives "30".
    if (Millis() % 1000 != 0) {
        s.AppendChar('.');
        AppendDigits(s, Millis() % 1000, 3);
    }
    return s;
}

clsString clsDateTime::ToDateText(bool shortYear) const
{
    clsString s;
    if (Day() == 0) return s;
    AppendDigits(s, Day(), 2);
    s.AppendChar('/');
    AppendDigits(s, Month(), 2);
    s.AppendChar('/');
    if (shortYear) AppendDigits(s, Year() % 100, 2);
    else AppendDigits(s, Year(), 4);
    return s;
}

clsString clsDateTime::ToString() const
{
    clsString s = ToDateText(false);
    if (!s.IsEmpty() && !IsMidnight()) {
        s.AppendChar(' ');
        s += TimeText();
    }
    return s;
}

clsString clsDateTime::ToIso(bool compact) const
{
    clsString s;
    // There is no test for day 0 here, so an empty date gives "0000-00-00" without a time.
    AppendDigits(s, Year(), 4);
    s.AppendChar('-');
    AppendDigits(s, Month(), 2);
    s.AppendChar('-');
    AppendDigits(s, Day(), 2);
    const clsString time = TimeText();
    if (!time.IsEmpty()) {
        s.AppendChar(' ');
        s += time;
    }
    if (compact) s.FilterAlnum();
    return s;
}

clsString clsDateTime::ToCompact() const
{
    clsString s;
    if (Day() == 0) return s;
    // Fixed widths give 14 digits that sort as text in time order, such as 20240305102030.
    // Milliseconds are left out.
    AppendDigits(s, Year(), 4);
    AppendDigits(s, Month(), 2);
    AppendDigits(s, Day(), 2);
    AppendDigits(s, Hour(), 2);
    AppendDigits(s, Minute(), 2);
    AppendDigits(s, Millis() / 1000, 2);
    return s;
}

// ---- day count with fraction ----

double clsDateTime::ToDouble() const
{
    // At most 86399999 for a valid time, which fits an int. Noon on 5 March 2024 gives 739236.5.
    const int timeOfDay = Hour() * 3600000 + Minute() * 60000 + Millis();
    return DayNumber() + timeOfDay / 86400000.0;
}

bool clsDateTime::FromDouble(double days)
{
    Clear();
    // Outside the int range (and NaN) no day number exists to truncate to.
    if (!(days > -2147483649.0 && days < 2147483648.0)) return false;
    const int d = static_cast<int>(days);
    // Day numbers below 285 are refused here, so the fraction used below is not negative.
    if (!SetDayNumber(d)) return false;
    // Each unit is cut, not rounded, and its remainder passed on: a fraction of 0.4375 is 10.5
    // hours, so 10:30.
    const double h = (days - d) * 24;
    const int hour = static_cast<int>(h);
    const double m = (h - hour) * 60;
    const int minute = static_cast<int>(m);
    SetHour(hour);
    SetMinute(minute);
    SetMillis(static_cast<int>((m - minute) * 60000));
    return Validate();
}

int clsDateTime::Compare(const clsDateTime& other) const
{
    // Works because the bytes run from the year's high byte down to the low byte of the
    // milliseconds. An empty date sorts before every valid one.
    const int c = std::memcmp(b_, other.b_, sizeof b_);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// ---- the amount's, the byte string's and the file's side of dates ----

clsCurrency& clsCurrency::operator=(const clsDateTime& date)
{
    // The time of day is lost, and an empty date gives 0.
    Set(date.DayNumber());
    return *this;
}

clsString::clsString(const clsDateTime& date) { *this = date.ToString(); }

// Text that cannot be parsed gives the empty date; no error is reported.
clsDateTime clsString::ToDateTime() const
{
    clsDateTime date;
    date.Parse(*this);
    return date;
}

void clsString::ToValue(clsDateTime& out) const { out.Parse(*this); }

clsString clsString::UniqueName(const clsString& ext)
{
    // The time is exact only to the second, so names made within one second differ only by the
    // eight characters taken from the random bytes. ext is given without its dot.
    clsString name = clsDateTime(1, 0).ToCompact();
    name.AppendChar('_');
    clsString noise;
    noise.RandomFill(16, 1, 255);
    name += noise.MD5(false).Left(8);
    if (!ext.IsEmpty()) {
        name.AppendChar('.');
        name += ext;
    }
    return name;
}

namespace {

// The packed form of a stored date's keyed text, not validated: its first eight bytes, a shorter
// text's rest 0; 0 for an empty text.
int64_t ReadKeyedDate(clsFile& file, const clsKeyStreamHead& keys)
{
    // Read as ReadScrambled reads a text, but a date's few bytes stay on the stack.
    constexpr uint32_t kOnStack = 32;
    const uint32_t stored = file.ReadVarInt();
    // Tested while still unsigned, before the casts to int below.
    if (stored > static_cast<uint32_t>(kMaxStringLength)) ThrowRuntimeError("clsString: length overflow!");
    char bytes[kOnStack] = {};
    if (stored > kOnStack) {
        clsString raw;
        // Reads the whole text although eight bytes count, so that the file moves past all of it.
        raw.ReadFrom(file, static_cast<int>(stored));
        raw.Unscramble(keys.Key());
        const int got = std::min(raw.Length(), 8);
        if (got > 0) std::memcpy(bytes, raw.Buffer(), static_cast<size_t>(got));
    } else if (stored > 0) {
        int got = static_cast<int>(stored);
        if (const char* at = file.Take(got)) {
            // Copied first, because the bytes from Take are const and are unscrambled in place
            // below.
            std::memcpy(bytes, at, stored);
        } else {
            // A text cut off by the end of the file gives the bytes it still holds.
            got = file.Read(bytes, static_cast<int>(stored));
            if (got <= 0) return 0;
        }
        // Only the first eight bytes are kept.
        keys.Unscramble(bytes, std::min(got, 8));
    }
    // Only the first eight bytes count; the rest of a shorter text stays 0.
    uint64_t packed = 0;
    // Packs as ToInt64 does, with the first byte lowest, so the result suits SetInt64.
    for (int i = 7; i >= 0; --i) packed = (packed << 8) | static_cast<unsigned char>(bytes[i]);
    return static_cast<int64_t>(packed);
}

} // namespace

void clsFile::ReadDateTime(uint64_t key, clsDateTime& date)
{
    // With LegacyDates set, a stored date is a keyed 32-bit day number without a time. A failed
    // read counts as 0, which gives the empty date.
    if (LegacyDates) {
        int32_t dayNumber = 0;
        if (!ReadInt32(key, &dayNumber)) dayNumber = 0;
        date.SetDayNumber(dayNumber);
        return;
    }
    date.SetInt64(stream_ ? ReadKeyedDate(*this, clsKeyStreamHead(key)) : 0);
}

// Builds the key stream head for one read; a caller with many dates under one key can build it
// once and use the overload below.
int64_t clsDateTime::ReadPacked(clsFile& file, uint64_t key) { return ReadPacked(file, clsKeyStreamHead(key)); }

int64_t clsDateTime::ReadPacked(clsFile& file, const clsKeyStreamHead& keys)
{
    if (clsFile::LegacyDates || !file.IsOpen()) {
        clsDateTime date;
        file.ReadDateTime(keys.Key(), date);
        return date.ToInt64();
    }
    const int64_t packed = ReadKeyedDate(file, keys);
    // An invalid date becomes 0, which is also what ToInt64 gives for the emptied date on the path
    // above.
    return IsValidPacked(packed) ? packed : 0;
}

bool clsFile::WriteDateTime(uint64_t key, const clsDateTime& date)
{
    // ToRaw's bytes, made on the stack: the packed eight, or none for a date that is not valid.
    char bytes[8];
    // Stays 0 for an invalid date, so an empty text is written, and ReadKeyedDate turns that into
    // 0. LegacyDates is not consulted: the packed form is written either way.
    int n = 0;
    if (date.IsValid()) {
        const auto packed = static_cast<uint64_t>(date.ToInt64());
        for (; n < 8; ++n) bytes[n] = static_cast<char>(packed >> (8 * n));
    }
    return WriteKeyedBytes(key, bytes, n);
}

} // namespace quilbase
