/*
 * Checks a date packed into eight bytes: validation, day numbers, text forms, arithmetic, the
 * clock, and storage in a clsFile. Results are mostly compared through Fields, which turns an
 * invalid date into the text null, so a table can list refused and accepted input side by side.
 * Targets often start out holding a valid date, so that a failed call which left it untouched
 * would show. The file tests share the process-wide clsFile::LegacyDates switch, which selects the
 * stored form; they take a LegacyDatesGuard before changing it, and a TempFile removes their data
 * at the end.
 */
#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace quilbase;

namespace {

std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// The cast to unsigned matters for bytes from 0x80 up, such as E8 in the year 2024: as a negative
// char, the shifted value would index before the digit table.
std::string Hex(const clsString& s)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string r;
    for (int i = 0; i < s.Length(); ++i) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        if (i) r += ' ';
        r += digits[b >> 4];
        r += digits[b & 15];
    }
    return r;
}

// The components as one comparable text, "null" for the null value.
std::string Fields(const clsDateTime& d)
{
    // An invalid combination reads as null too, not just the all-zero value. The last number
    // printed below holds seconds and milliseconds together: 15250 is 15 s and 250 ms.
    if (!d.IsValid()) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%05d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                  d.Millis());
    return text;
}

// The path combines the running test's name with the process id, so test processes running side by
// side keep apart. Two instances in one test would share a path.
struct TempFile {
    std::filesystem::path path;
    TempFile()
    {
        path = std::filesystem::temp_directory_path() /
               (std::string("clsdatetime-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" +
                std::to_string(::getpid()));
    }
    ~TempFile() { std::filesystem::remove(path); }
    clsString Name() const { return clsString(path.c_str()); }
};

// Restores the process-wide switch whatever a test does.
struct LegacyDatesGuard {
    // Saved on construction, so the guard has to exist before the switch is changed. The
    // destructor also runs when an ASSERT macro leaves the test early.
    bool saved = clsFile::LegacyDates;
    ~LegacyDatesGuard() { clsFile::LegacyDates = saved; }
};

} // namespace

TEST(clsDateTime, PacksEightBytesMostSignificantFirst)
{
    const clsDateTime d(2024, 5, 6, 12, 30, 15250);
    // 2024 is 0x07E8 and 15250 is 0x3B92; both two-byte fields have the high byte first, which
    // makes the raw bytes sort in time.
    EXPECT_EQ(Hex(d.ToRaw()), "07 E8 05 06 0C 1E 3B 92");
    // The integer takes the first raw byte as its lowest, so the order appears reversed.
    // Milliseconds land on top, and 0x92 there sets the sign bit, hence the unsigned comparison.
    EXPECT_EQ(static_cast<uint64_t>(d.ToInt64()), 0x923B1E0C0605E807ULL);
    EXPECT_EQ(Fields(clsDateTime(d.ToInt64())), "2024-05-06 12:30:15250");
    EXPECT_EQ(d.Second(), 15);
    EXPECT_EQ(clsDateTime(2024, 5, 6).ToInt64(), 101050375); // 0x0605E807

    // An int is sign-extended: a non-negative one gives a date at 00:00; -1 and 0 give null.
    EXPECT_EQ(Fields(clsDateTime(101050375)), "2024-05-06 00:00:00000");
    EXPECT_EQ(Fields(clsDateTime(-1)), "null");
    EXPECT_EQ(Fields(clsDateTime(0)), "null");

    EXPECT_EQ(clsDateTime().ToRaw().Length(), 0);
    clsDateTime raw;
    EXPECT_TRUE(raw.FromRaw(d.ToRaw()));
    EXPECT_EQ(raw, d);
    clsString four;
    four.SetBytes("\x07\xE8\x05\x06", 4); // the rest stays 0
    EXPECT_TRUE(raw.FromRaw(four));
    EXPECT_EQ(Fields(raw), "2024-05-06 00:00:00000");
    clsString bad;
    bad.SetBytes("\x07\xE8\x0D\x06\x00\x00\x00\x00", 8); // month 13
    EXPECT_FALSE(raw.FromRaw(bad));
    EXPECT_EQ(Fields(raw), "null");
}

TEST(clsDateTime, ValidatesEveryField)
{
    struct Case { int y, mo, d, h, mi, ms; bool valid; } cases[] = {
        {2024, 2, 29, 0, 0, 0, true},  {2023, 2, 29, 0, 0, 0, false}, {2000, 2, 29, 0, 0, 0, true},
        {1900, 2, 29, 0, 0, 0, false}, {2024, 2, 31, 0, 0, 0, false}, {2024, 4, 31, 0, 0, 0, false},
        {1, 1, 1, 0, 0, 0, true},      {9999, 12, 31, 23, 59, 59999, true}, {0, 1, 1, 0, 0, 0, false},
        {10000, 1, 1, 0, 0, 0, false}, {2024, 0, 1, 0, 0, 0, false},  {2024, 13, 1, 0, 0, 0, false},
        {2024, 1, 0, 0, 0, 0, false},  {2024, 1, 1, 24, 0, 0, false}, {2024, 1, 1, 0, 60, 0, false},
        {2024, 1, 1, 0, 0, 60000, false},
        {2024, 257, 6, 0, 0, 0, true},  // cut to the field's width: month 1
        {2024 + 65536, 5, 6, 0, 0, 0, true},
        {1500, 2, 29, 0, 0, 0, false}, // Gregorian rule in every year
    };
    for (const Case& c : cases) {
        clsDateTime d;
        EXPECT_EQ(d.Set(c.y, c.mo, c.d, c.h, c.mi, c.ms), c.valid) << c.y << "-" << c.mo << "-" << c.d;
        EXPECT_EQ(d.IsValid(), c.valid);
        if (!c.valid) {
            EXPECT_EQ(d.ToInt64(), 0);
        }
    }
    clsDateTime d(2024, 1, 31);
    // The day stays 31, giving 31 February. IsValid reports that without changing anything, while
    // Validate also clears the date.
    d.SetMonth(2); // single fields do not validate
    EXPECT_FALSE(d.IsValid());
    EXPECT_FALSE(d.Validate());
    EXPECT_EQ(d.ToInt64(), 0);
    EXPECT_FALSE(clsDateTime::IsLeapYear(0));
    EXPECT_EQ(clsDateTime::DaysInMonth(2024, 2), 29);
    EXPECT_EQ(clsDateTime::DaysInMonth(2024, 13), 0);
}

TEST(clsDateTime, DayNumbersFollowTheAnchors)
{
    const clsDateTime own(2024, 5, 6);
    // The steps between anchors show the calendar used: 1582 to 1583 is 355 days, a year of 365
    // less the ten dropped by the reform, while 1600 to 1601 is a full leap year of 366.
    struct Case { int year, start; } anchors[] = {
        {1, 285}, {1580, 577014}, {1582, 577745}, {1583, 578100}, {1600, 584309},
        {1601, 584675}, {1900, 693882}, {1970, 719449}, {2000, 730406},
    };
    for (const Case& c : anchors) {
        EXPECT_EQ(own.YearStart(c.year), c.start) << c.year;
        EXPECT_EQ(clsDateTime(c.year, 1, 1).DayNumber(), c.start) << c.year;
        clsDateTime back;
        EXPECT_TRUE(back.SetDayNumber(c.start)) << c.year;
        EXPECT_EQ(Fields(back), Fields(clsDateTime(c.year, 1, 1))) << c.year;
    }
    // Year 0 stands for the object's own year.
    EXPECT_EQ(own.YearStart(0), own.YearStart(2024));
    // DayOfYear counts from 0: the months before May 2024 have 31 + 29 + 31 + 30 = 121 days, and 5
    // more give 126. Added to the year's start, 739172, that is 739298.
    EXPECT_EQ(own.DayNumber(), 739298);
    EXPECT_EQ(own.DayOfYear(), 126);
    EXPECT_EQ(clsDateTime().DayNumber(), 0);

    // Numbers 578101 to 578109 fit both 23 to 31 December 1582 and 2 to 10 January 1583, and they
    // resolve to December. 578110 is the first past the overlap, hence the jump to 11 January.
    struct Number { int n; const char* fields; } numbers[] = {
        {284, "null"},
        {285, "0001-01-01 00:00:00000"},
        {578101, "1582-12-23 00:00:00000"},
        {578109, "1582-12-31 00:00:00000"},
        {578110, "1583-01-11 00:00:00000"},
        {12345, "0034-01-08 00:00:00000"},
        {7392981, "null"},
        // Far beyond 9999 the year would wrap to 16 bits and come out valid again.
        {24676615, "null"},
        {-23937168, "null"},
        {0, "null"},
        {-1, "null"},
        {std::numeric_limits<int>::max(), "null"},
        {std::numeric_limits<int>::min(), "null"},
    };
    for (const Number& c : numbers) {
        clsDateTime d(2024, 5, 6, 12, 0, 0);
        EXPECT_EQ(d.SetDayNumber(c.n), std::string(c.fields) != "null") << c.n;
        EXPECT_EQ(Fields(d), c.fields) << c.n;
    }
    // The last day of a year that the Julian count makes 366 days long names no date.
    clsDateTime d;
    // 1500 is a leap year in the Julian count but not under the Gregorian rule used for validity,
    // so offset 364 is 31 December and offset 365 has no date to go to.
    EXPECT_FALSE(d.SetDayNumber(own.YearStart(1500) + 365));
    EXPECT_TRUE(d.SetDayNumber(own.YearStart(1500) + 364));
    EXPECT_EQ(Fields(d), "1500-12-31 00:00:00000");
}

TEST(clsDateTime, DayNumbersMatchTheProlepticGregorianCalendarFrom1583)
{
    using namespace std::chrono;
    // 1970-01-01 is day 719,449; from 1583 on every day is one more than the day before.
    const int epoch = 719449;
    // About three million days are walked, so mismatches are counted and just the first four are
    // reported one by one; the check after the loop fails on any.
    int mismatches = 0;
    for (sys_days day = sys_days(year(1583) / January / 1); day <= sys_days(year(9999) / December / 31); day += days(1)) {
        const year_month_day ymd(day);
        const int y = static_cast<int>(ymd.year());
        const int m = static_cast<int>(static_cast<unsigned>(ymd.month()));
        const int dd = static_cast<int>(static_cast<unsigned>(ymd.day()));
        const clsDateTime date(y, m, dd);
        const int expected = epoch + static_cast<int>(day.time_since_epoch().count());
        clsDateTime back;
        back.SetDayNumber(expected);
        // These nine days share their numbers with 23 to 31 December 1582, so the return trip is
        // excused for them. The forward number is still checked.
        const bool reformGap = y == 1583 && m == 1 && dd >= 2 && dd <= 10;
        if (!date.IsValid() || date.DayNumber() != expected || (!reformGap && back != date) ||
            date.DaysInMonth() != static_cast<int>(static_cast<unsigned>(year_month_day_last(ymd.year(), month_day_last(ymd.month())).day()))) {
            if (++mismatches < 5) ADD_FAILURE() << y << "-" << m << "-" << dd << " day " << date.DayNumber();
        }
        if (dd == 1) {
            // The day before the first of a month names no date in that month.
            clsDateTime after(y, m, static_cast<int>(static_cast<unsigned>(year_month_day_last(ymd.year(), month_day_last(ymd.month())).day())) + 1);
            if (after.IsValid() && ++mismatches < 5) ADD_FAILURE() << "day past the end of " << y << "-" << m;
        }
    }
    EXPECT_EQ(mismatches, 0);
}

TEST(clsDateTime, DayNumbersComeBackExceptAroundTheReform)
{
    // Before 1583 the line is the Julian one; only the reform's days fail to come back.
    std::vector<std::string> lost;
    for (int y = 1; y <= 1583; ++y) {
        for (int m = 1; m <= 12; ++m) {
            for (int dd = 1; dd <= clsDateTime::DaysInMonth(y, m); ++dd) {
                const clsDateTime date(y, m, dd);
                clsDateTime back;
                back.SetDayNumber(date.DayNumber());
                if (back != date) lost.push_back(Fields(date) + " -> " + Fields(back));
            }
        }
    }
    // 22 December 1582 and 1 January 1583 both have number 578100, which resolves to January. For
    // the nine numbers after it December wins, so 2 January comes back as 2 + 21 = 23 December.
    // The list is in calendar order, as the loops above fill theirs.
    std::vector<std::string> expected = {"1582-12-22 00:00:00000 -> 1583-01-01 00:00:00000"};
    for (int dd = 2; dd <= 10; ++dd) {
        char text[80];
        std::snprintf(text, sizeof text, "1583-01-%02d 00:00:00000 -> 1582-12-%02d 00:00:00000", dd, dd + 21);
        expected.push_back(text);
    }
    EXPECT_EQ(lost, expected);
}

TEST(clsDateTime, ParsesEveryAcceptedForm)
{
    // Eight bare digits are day, month and full year and six have a short year, so 739298 fails as
    // day 73, while 12345 is a day number. Short years change century between 39 and 40.
    // "2024.05.06" comes out as day number 2024: 1739 days past 0001-01-01 is four years (1461
    // days) and 278 more, 6 October of year 5. Year-first text keeps its time after a T and loses
    // it after a space.
    struct Case { const char* text; const char* fields; } cases[] = {
        {"06/05/2024", "2024-05-06 00:00:00000"},
        {"6-5-2024", "2024-05-06 00:00:00000"},
        {"06-05-2024", "2024-05-06 00:00:00000"},
        {"06.05.2024", "2024-05-06 00:00:00000"},
        {"06052024", "2024-05-06 00:00:00000"},
        {"060524", "2024-05-06 00:00:00000"},
        {"2024-5-6", "null"},
        {"06/05/24", "2024-05-06 00:00:00000"},
        {"06/05/39", "2039-05-06 00:00:00000"},
        {"06/05/40", "1940-05-06 00:00:00000"},
        {"06/05/999", "0999-05-06 00:00:00000"},
        {"06/05", "2000-05-06 00:00:00000"},
        {"2024.05.06", "0005-10-06 00:00:00000"},
        {"06.05.2024 12.30.15", "2024-05-06 12:30:15000"},
        {"06/05/2024 12:30:15 250", "2024-05-06 12:30:15250"},
        {"06/05/2024 12:30:15.250", "2024-05-06 12:30:15000"},
        {"06/05/2024 12:30", "2024-05-06 12:30:00000"},
        {"2024-05-06T12:30:15", "2024-05-06 12:30:15000"},
        {"2024-05-06 12:30:15", "2024-05-06 00:00:00000"},
        {"2024-05-06", "2024-05-06 00:00:00000"},
        {"739298", "null"},
        {"12345", "0034-01-08 00:00:00000"},
        {"12345/", "0034-01-08 00:00:00000"},
        {"7392981", "null"},
        {"31/02/2024", "null"},
        {"29/02/2024", "2024-02-29 00:00:00000"},
        {"29/02/1900", "null"},
        {"29/02/2000", "2000-02-29 00:00:00000"},
        {"", "null"},
        {"abc", "null"},
        {" 6/ 5/2024", "2024-05-06 00:00:00000"},
        {"06/05/2024 12:30:60", "null"},
        {"06/05/2024 25:00", "null"},
        {"99999999999999999999/1/2024", "null"},
        {"06/05/2024 00:00:4294967", "null"}, // seconds x 1000 wraps instead of overflowing
    };
    for (const Case& c : cases) {
        // The starting date has every field set, so anything left over from it shows after a
        // refused or shorter text.
        clsDateTime d(2020, 1, 1, 1, 1, 1);
        EXPECT_EQ(d.Parse(clsString(c.text)), std::string(c.fields) != "null") << c.text;
        EXPECT_EQ(Fields(d), c.fields) << c.text;
        clsDateTime viaString;
        viaString = clsString(c.text);
        EXPECT_EQ(Fields(viaString), c.fields) << c.text;
        EXPECT_EQ(Fields(clsString(c.text).ToDateTime()), c.fields) << c.text;
        clsDateTime viaValue;
        clsString(c.text).ToValue(viaValue);
        EXPECT_EQ(Fields(viaValue), c.fields) << c.text;
    }
}

TEST(clsDateTime, WritesEveryTextForm)
{
    // Midnight is left out of the plain text but written by the other forms that carry a time.
    // Milliseconds appear when they are not zero, except in the compact form, which stops at the
    // seconds. The null date is empty text apart from the two ISO forms, which write zeros.
    struct Case { clsDateTime d; const char *text, *date, *shortDate, *time, *iso, *isoCompact, *compact; } cases[] = {
        {clsDateTime(2024, 5, 6), "06/05/2024", "06/05/2024", "06/05/24", "00:00:00", "2024-05-06 00:00:00",
         "20240506000000", "20240506000000"},
        {clsDateTime(2024, 5, 6, 12, 30, 15250), "06/05/2024 12:30:15.250", "06/05/2024", "06/05/24", "12:30:15.250",
         "2024-05-06 12:30:15.250", "20240506123015250", "20240506123015"},
        {clsDateTime(2024, 5, 6, 12, 30, 0), "06/05/2024 12:30:00", "06/05/2024", "06/05/24", "12:30:00",
         "2024-05-06 12:30:00", "20240506123000", "20240506123000"},
        {clsDateTime(999, 1, 2, 3, 4, 5006), "02/01/0999 03:04:05.006", "02/01/0999", "02/01/99", "03:04:05.006",
         "0999-01-02 03:04:05.006", "09990102030405006", "09990102030405"},
        {clsDateTime(), "", "", "", "", "0000-00-00", "00000000", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(c.d.ToString()), c.text);
        EXPECT_EQ(Bytes(clsString(c.d)), c.text);
        EXPECT_EQ(Bytes(c.d.ToDateText(false)), c.date);
        EXPECT_EQ(Bytes(c.d.ToDateText(true)), c.shortDate);
        EXPECT_EQ(Bytes(c.d.TimeText()), c.time);
        EXPECT_EQ(Bytes(c.d.ToIso(false)), c.iso);
        EXPECT_EQ(Bytes(c.d.ToIso(true)), c.isoCompact);
        EXPECT_EQ(Bytes(c.d.ToCompact()), c.compact);
        // The text form reads back as the same value, to the second: "15.250" reads as 15 s.
        if (c.d.Millis() % 1000 == 0) {
            EXPECT_EQ(Fields(clsString(c.d).ToDateTime()), Fields(c.d)) << c.text;
        }
    }
}

TEST(clsDateTime, AddsDaysAcrossMonthsAndYears)
{
    // 1 March minus 31 crosses the 29 days of February 2024 and ends on 30 January. The extreme
    // counts check that a sum far outside the calendar gives null instead of wrapping round to a
    // date.
    struct Case { clsDateTime from; int days; const char* fields; } cases[] = {
        {clsDateTime(2024, 1, 31), 1, "2024-02-01 00:00:00000"},
        {clsDateTime(2024, 3, 1), -31, "2024-01-30 00:00:00000"},
        {clsDateTime(2024, 1, 1), 366, "2025-01-01 00:00:00000"},
        {clsDateTime(2024, 1, 30, 12, 0, 0), 1, "2024-01-31 12:00:00000"},
        {clsDateTime(2024, 1, 31, 12, 0, 0), 1, "2024-02-01 12:00:00000"}, // the time of day stays
        {clsDateTime(2024, 5, 6), 0, "2024-05-06 00:00:00000"},
        {clsDateTime(9999, 12, 31), 1, "null"},
        {clsDateTime(1, 1, 1), -1, "null"},
        {clsDateTime(2024, 5, 6), std::numeric_limits<int>::max(), "null"},
        {clsDateTime(2024, 5, 6), std::numeric_limits<int>::min(), "null"},
        {clsDateTime(), 5, "null"},
    };
    for (const Case& c : cases) {
        clsDateTime d = c.from;
        d += c.days;
        EXPECT_EQ(Fields(d), c.fields) << Fields(c.from) << " + " << c.days;
    }
    // A first argument of 1 reads the clock and adds the second as days; with 2 the result is
    // null. Dates alone are compared, since the two clock readings can differ by a second.
    const clsDateTime today(1, 0);
    clsDateTime tomorrow(1, 1);
    tomorrow.AddDays(-1);
    EXPECT_EQ(Bytes(tomorrow.ToDateText()), Bytes(today.ToDateText())); // unless midnight passes in between
    EXPECT_EQ(Fields(clsDateTime(2, 5)), "null");
}

TEST(clsDateTime, ConvertsToAndFromDayCounts)
{
    EXPECT_EQ(clsDateTime(2024, 5, 6).ToDouble(), 739298.0);
    EXPECT_EQ(clsDateTime(2000, 1, 1, 12, 0, 0).ToDouble(), 730406.5);
    EXPECT_EQ(clsDateTime().ToDouble(), 0.0);

    // The fraction is a share of 24 hours, so .75 is 18:00. 2147483647.9 still truncates to an
    // int, but converting NaN, infinity or 1e300 to int would be undefined, so those must be
    // refused beforehand.
    struct Case { double days; const char* fields; } cases[] = {
        {739298.75, "2024-05-06 18:00:00000"},
        {739298.5, "2024-05-06 12:00:00000"},
        {739298.0, "2024-05-06 00:00:00000"},
        {730406.5, "2000-01-01 12:00:00000"},
        {-0.5, "null"},
        {284.5, "null"},
        {1e300, "null"},
        {-1e300, "null"},
        {std::nan(""), "null"},
        {std::numeric_limits<double>::infinity(), "null"},
        {2147483647.9, "null"},
    };
    for (const Case& c : cases) {
        clsDateTime d(2020, 1, 1);
        EXPECT_EQ(d.FromDouble(c.days), std::string(c.fields) != "null") << c.days;
        EXPECT_EQ(Fields(d), c.fields) << c.days;
        EXPECT_EQ(Fields(clsDateTime(c.days)), c.fields) << c.days;
    }
    EXPECT_EQ(Fields(clsDateTime(clsCurrency(739298.75, 2))), "2024-05-06 18:00:00000");

    clsCurrency amount(0.0, 3);
    // A date assigned to an amount gives whole days: 18:00 would be .75, yet the value is exactly
    // 739298, in thousandths. The amount keeps its 3 decimals, where assigning text resets them to
    // 2.
    amount = clsDateTime(2024, 5, 6, 18, 0, 0);
    EXPECT_EQ(amount.value, 739298000);
    EXPECT_EQ(amount.decimals, 3);
}

TEST(clsDateTime, ComparesByItsBytes)
{
    const clsDateTime noon(2024, 5, 6, 12, 0, 0);
    const clsDateTime before(2024, 5, 6, 11, 59, 59999);
    const clsDateTime dayBefore(2024, 5, 5);
    const clsDateTime null;
    EXPECT_TRUE(noon > before);
    EXPECT_TRUE(before > dayBefore);
    EXPECT_TRUE(dayBefore > null);
    EXPECT_TRUE(null < clsDateTime(1, 1, 1));
    EXPECT_TRUE(noon >= noon);
    EXPECT_TRUE(noon <= noon);
    EXPECT_TRUE(noon == clsDateTime(2024, 5, 6, 12, 0, 0));
    EXPECT_EQ(noon.Compare(before), 1);
    EXPECT_EQ(before.Compare(noon), -1);
    // The packed integer does not sort in time: only the bytes do.
    const clsDateTime january(2025, 1, 1);
    // By bytes, 07 E9 beats 07 E8 at the second position. In the integer, noon's hour 0x0C is the
    // fifth byte and outweighs the four bytes of a January date at midnight.
    EXPECT_TRUE(january > noon);
    EXPECT_LT(january.ToInt64(), noon.ToInt64());
}

TEST(clsDateTime, ReadsLocalTime)
{
    std::tm t {};
    t.tm_year = 124;
    t.tm_mon = 4;
    t.tm_mday = 6;
    t.tm_hour = 12;
    t.tm_min = 30;
    t.tm_sec = 15;
    clsDateTime d;
    EXPECT_TRUE(d.SetFromTm(&t));
    EXPECT_EQ(Fields(d), "2024-05-06 12:30:15000");
    t.tm_sec = 60; // a leap second has no milliseconds field
    EXPECT_FALSE(d.SetFromTm(&t));
    EXPECT_EQ(Fields(d), "null");
    t.tm_sec = 0;
    t.tm_year = std::numeric_limits<int>::max(); // the sum wraps instead of overflowing
    t.tm_sec = std::numeric_limits<int>::max();
    EXPECT_FALSE(d.SetFromTm(&t));
    EXPECT_FALSE(d.SetFromTm(nullptr));

    // The reading lies between the local times of the seconds before and after it, however long
    // a busy machine takes between the three.
    const auto localNow = [] {
        const std::time_t now = std::time(nullptr);
        std::tm local {};
        ::localtime_r(&now, &local);
        clsDateTime date;
        date.SetFromTm(&local);
        return date;
    };
    const clsDateTime before = localNow();
    clsDateTime read;
    read.Now();
    const clsDateTime after = localNow();
    EXPECT_TRUE(read.IsValid());
    // Now reads whole seconds, so the part below a second is 0. Equality is allowed below because
    // all three readings can fall in the same second.
    EXPECT_EQ(read.Millis() % 1000, 0);
    EXPECT_LE(before, read);
    EXPECT_LE(read, after);
}

TEST(clsDateTime, NowIsSafeFromSeveralThreads)
{
    const clsDateTime first(1, 0);
    std::atomic<int> bad {0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 6; ++i) {
        threads.emplace_back([&bad] {
            for (int k = 0; k < 2000; ++k) {
                const clsDateTime now(1, 0);
                if (!now.IsValid()) ++bad;
            }
        });
    }
    // Joining comes before bad is read and before it goes out of scope, since the threads hold a
    // reference to it; destroying a thread still joinable would end the process.
    for (std::thread& t : threads) t.join();
    const clsDateTime last(1, 0);
    EXPECT_EQ(bad.load(), 0);
    EXPECT_LE(first, last);
}

TEST(clsDateTime, UniqueNamesCarryTimeAndRandomDigits)
{
    const std::string a = Bytes(clsString::UniqueName(clsString("tmp")));
    const std::string b = Bytes(clsString::UniqueName(clsString("tmp")));
    const std::string bare = Bytes(clsString::UniqueName(clsString()));
    // Fourteen digits give the date and time to the second, and eight hex digits follow. Names
    // made within one second can differ just in those eight. Without an extension the dot goes
    // too.
    EXPECT_TRUE(std::regex_match(a, std::regex("[0-9]{14}_[0-9A-F]{8}\\.tmp"))) << a;
    EXPECT_TRUE(std::regex_match(bare, std::regex("[0-9]{14}_[0-9A-F]{8}"))) << bare;
    EXPECT_NE(a, b);
}

TEST(clsDateTime, FileFormIsKeyedAndReadsTheLegacyDayNumber)
{
    LegacyDatesGuard guard;
    clsFile::LegacyDates = false;
    TempFile file;
    const clsDateTime date(2024, 5, 6, 12, 30, 15250);
    for (uint64_t key : {uint64_t {0}, uint64_t {0x1234567890ABCDEFULL}}) {
        {
            clsFile out;
            ASSERT_TRUE(out.Open(file.Name(), "wb"));
            EXPECT_TRUE(out.WriteDateTime(key, date));
            EXPECT_TRUE(out.WriteDateTime(key, clsDateTime()));
            EXPECT_TRUE(out.Close());
        }
        std::ifstream in(file.path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // One length byte and eight packed bytes make the first date, and a single zero length the
        // null one. The length byte reads 8 under both keys, so just the content is keyed.
        ASSERT_EQ(bytes.size(), 10u);
        EXPECT_EQ(bytes[0], 8);
        EXPECT_EQ(bytes[9], 0); // the null date is the empty text
        EXPECT_EQ(key == 0, bytes.substr(1, 8) == "\x07\xE8\x05\x06\x0C\x1E\x3B\x92") << key;

        clsFile back;
        ASSERT_TRUE(back.Open(file.Name(), "rb"));
        clsDateTime read(2000, 1, 1);
        back.ReadDateTime(key, read);
        EXPECT_EQ(read, date);
        back.ReadDateTime(key, read);
        EXPECT_EQ(Fields(read), "null");
        // A valid date is put back first, to show that a read at the end of the file clears its
        // target too.
        read = clsDateTime(2000, 1, 1);
        back.ReadDateTime(key, read); // past the end
        EXPECT_EQ(Fields(read), "null");
    }

    // Older archives stored a signed 32-bit day number, keyed as one block of four bytes.
    for (uint64_t key : {uint64_t {0}, uint64_t {0x1234567890ABCDEFULL}}) {
        struct Case { int32_t dayNumber; const char* fields; } cases[] = {
            {739298, "2024-05-06 00:00:00000"}, {285, "0001-01-01 00:00:00000"}, {0, "null"}, {-5, "null"},
        };
        {
            clsFile out;
            ASSERT_TRUE(out.Open(file.Name(), "wb"));
            for (const Case& c : cases) {
                char block[4];
                std::memcpy(block, &c.dayNumber, 4);
                // Each value is keyed on its own, in place, starting afresh at every four bytes;
                // the reader has to do the same to stay in step.
                ScrambleBytes(key, block, 4);
                ASSERT_TRUE(out.Write(block, 4));
            }
            // Two bytes are too few for a day number, so the last read must give null rather than
            // a date made from half a value.
            ASSERT_TRUE(out.Write("\x01\x02", 2)); // a truncated last value
            ASSERT_TRUE(out.Close());
        }
        clsFile::LegacyDates = true;
        clsFile in;
        ASSERT_TRUE(in.Open(file.Name(), "rb"));
        for (const Case& c : cases) {
            clsDateTime read(2000, 1, 1);
            in.ReadDateTime(key, read);
            EXPECT_EQ(Fields(read), c.fields) << c.dayNumber;
        }
        clsDateTime read(2000, 1, 1);
        in.ReadDateTime(key, read);
        EXPECT_EQ(Fields(read), "null");
        clsFile::LegacyDates = false;
    }
}

TEST(clsDateTime, ReadPackedGivesTheDateReadDateTimeReads)
{
    LegacyDatesGuard guard;
    TempFile file;
    // Builds the stored length: seven bits a byte, low bits first, with the top bit set while more
    // follow. 40 takes the single byte 28 in hex, and 300 would be AC 02.
    const auto varint = [](uint32_t n) {
        std::string out;
        for (; n >= 0x80; n >>= 7) out += static_cast<char>((n & 0x7F) | 0x80);
        return out + static_cast<char>(n);
    };
    const std::string day("\x07\xE8\x05\x06", 4);
    const std::string full("\x07\xE8\x05\x06\x0C\x1E\x3B\x92", 8);
    // The stored length, the bytes the file really holds after it, and the date they give.
    struct Case { uint32_t length; std::string bytes; const char* fields; } cases[] = {
        {8, full, "2024-05-06 12:30:15250"},
        {0, "", "null"},
        {4, day, "2024-05-06 00:00:00000"},
        {8, std::string("\x07\xE8\x0D\x06\0\0\0\0", 8), "null"},
        {12, full + "zzzz", "2024-05-06 12:30:15250"},
        {40, full + std::string(32, 'z'), "2024-05-06 12:30:15250"},
        {8, day, "2024-05-06 00:00:00000"}, // cut off by the end of the file
        {40, day, "2024-05-06 00:00:00000"},
        {8, std::string("\x07\xE8\x05", 3), "null"},
    };
    for (uint64_t key : {uint64_t {0}, uint64_t {0x1234567890ABCDEFULL}}) {
        for (const Case& c : cases) {
            std::string keyed = c.bytes;
            ScrambleBytes(key, keyed.data(), static_cast<int>(keyed.size()));
            // The temporary stream closes at the end of this statement, so the bytes are in the
            // file before it is opened for reading. The length goes in front unkeyed.
            std::ofstream(file.path, std::ios::binary | std::ios::trunc) << varint(c.length) << keyed;
            clsFile a;
            clsFile b;
            ASSERT_TRUE(a.Open(file.Name(), "rb"));
            ASSERT_TRUE(b.Open(file.Name(), "rb"));
            clsDateTime read(2000, 1, 1);
            a.ReadDateTime(key, read);
            EXPECT_EQ(Fields(read), c.fields) << c.length << " " << c.bytes.size();
            EXPECT_EQ(clsDateTime::ReadPacked(b, key), read.ToInt64()) << c.length << " " << c.bytes.size();
            // Both readers must also stop at the same position, even when the stored length is
            // more than eight; otherwise whatever follows in a file would be read from different
            // places.
            EXPECT_EQ(a.Tell(), b.Tell());
        }
    }

    std::ofstream(file.path, std::ios::binary | std::ios::trunc) << varint(kMaxStringLength + 1) << full;
    clsFile over;
    ASSERT_TRUE(over.Open(file.Name(), "rb"));
    EXPECT_THROW(clsDateTime::ReadPacked(over, 0), std::runtime_error);

    // The legacy day number, and a file that is not open.
    int32_t dayNumber = 739298;
    std::ofstream(file.path, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(&dayNumber), 4);
    clsFile::LegacyDates = true;
    clsFile legacy;
    ASSERT_TRUE(legacy.Open(file.Name(), "rb"));
    EXPECT_EQ(clsDateTime::ReadPacked(legacy, 0), clsDateTime(2024, 5, 6).ToInt64());
    clsFile::LegacyDates = false;
    clsFile closed;
    // 0 is the packed null date, so a closed file reads as no date instead of raising.
    EXPECT_EQ(clsDateTime::ReadPacked(closed, 0), 0);
}
