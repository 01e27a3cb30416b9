/*
 * Checks the conversions between calendar dates, TDateTime values and text. The whole part of a
 * value counts days and the fraction is the time of day, so a date and a time can be added.
 * Encoding and parsing report bad input by raising EConvertError, DecodeDate by returning false
 * and FormatDate by giving empty text.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

TEST(SysUtilsTest, DatesCountDaysFromTheEndOf1899)
{
    // 1900 has no 29 February: 1 January is day 2, and 31 + 28 days later 1 March is day 61. The
    // last two cases are the ends of the accepted years.
    struct Case {
        int year, month, day;
        double value;
    } cases[] = {{1899, 12, 30, 0}, {1899, 12, 31, 1}, {1900, 3, 1, 61}, {1900, 12, 31, 366}, {1901, 1, 1, 367},
                 {2000, 2, 29, 36585}, {2020, 12, 25, 44190}, {1, 1, 1, -693593}, {9999, 12, 31, 2958465}};
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeDate(c.year, c.month, c.day).Val, c.value) << c.year << "-" << c.month << "-" << c.day;
        int y = 0, m = 0, d = 0;
        // The time of day is the fraction away from zero, whatever the sign.
        ASSERT_TRUE(DecodeDate(TDateTime(c.value + (c.value < 0 ? -0.75 : 0.75)), y, m, d));
        EXPECT_EQ(y * 10000 + m * 100 + d, c.year * 10000 + c.month * 100 + c.day);
    }
}

TEST(SysUtilsTest, ImpossibleDatesAndTimesRaise)
{
    EXPECT_THROW(EncodeDate(2021, 2, 29), EConvertError);
    EXPECT_THROW(EncodeDate(2020, 13, 1), EConvertError);
    // Years run from 1 to 9999; the nearest year outside each end is refused.
    EXPECT_THROW(EncodeDate(0, 1, 1), EConvertError);
    EXPECT_THROW(EncodeDate(10000, 1, 1), EConvertError);
    EXPECT_THROW(EncodeTime(10, 75, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);
    EXPECT_THROW(EncodeTime(0, 0, 0, 1000), EConvertError);
    EXPECT_DOUBLE_EQ(EncodeTime(12, 0, 0, 0).Val, 0.5);
    // 10:30:15 is 37815 seconds out of the day's 86400.
    EXPECT_DOUBLE_EQ(EncodeTime(10, 30, 15, 0).Val, (10 * 3600 + 30 * 60 + 15) / 86400.0);
}

TEST(SysUtilsTest, DatesFormatWithSlashesWhateverTheLocale)
{
    EXPECT_EQ(FormatDate(EncodeDate(2003, 2, 1)), QStringLiteral("01/02/2003"));
    // The fraction is cut off: day 366 is 31/12/1900, where rounding to 367 would show 01/01/1901.
    EXPECT_EQ(FormatDate(TDateTime(366.99)), QStringLiteral("31/12/1900"));
    EXPECT_TRUE(FormatDate(TDateTime(1e12)).isEmpty());
    int y = 0, m = 0, d = 0;
    EXPECT_FALSE(DecodeDate(TDateTime(std::numeric_limits<double>::quiet_NaN()), y, m, d));
}

TEST(SysUtilsTest, DateTimeTextIsShortDateAndLongTime)
{
    // Seconds are cut, not rounded: the milliseconds never show.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 3, 999)), QStringLiteral("09/03/2024 07:05:03"));
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 9) + EncodeTime(23, 59, 59, 0)), QStringLiteral("09/03/2024 23:59:59"));
}

TEST(SysUtilsTest, StrToDateTimeReadsWhatTheWritersGiveAndRefusesTheRest)
{
    // Surrounding spaces, single digits, a two-digit year and missing seconds are all accepted.
    const struct {
        const char* text;
        double expected;
    } accepted[] = {
        {"01/02/2003", EncodeDate(2003, 2, 1)},
        {" 1/2/03 ", EncodeDate(2003, 2, 1)},
        {"09/03/2024 07:05:03", EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 3, 0)},
        {"09/03/2024 7:05", EncodeDate(2024, 3, 9) + EncodeTime(7, 5, 0, 0)},
    };
    for (const auto& c : accepted) EXPECT_DOUBLE_EQ(StrToDateTime(c.text).Val, c.expected) << c.text;
    // Refusal covers impossible days and hours, another field order and trailing characters, so a
    // valid beginning isn't enough.
    for (const char* text : {"", "nota", "31/02/2020", "2020-03-01", "01/02/2003 25:00", "01/02/2003x"})
        EXPECT_THROW(StrToDateTime(text), EConvertError) << text;
}
