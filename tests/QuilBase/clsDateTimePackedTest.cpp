// A packed date's validity, told without making the date, is the date's own.
#include "clsDateTime.h"

#include <gtest/gtest.h>

using quilbase::clsDateTime;

TEST(clsDateTimePacked, ValidityOfThePackedFormIsTheDatesOwn)
{
    struct Case {
        int year, month, day, hour, minute, millis;
    };
    // Rows step one field just past a limit, such as 60000 milliseconds where 59999 is the last
    // allowed, beside rows that sit on the limit. No expected result is listed, because the test
    // asks for agreement between the two checks.
    const Case cases[] = {
        {2024, 2, 29, 0, 0, 0},     {2023, 2, 29, 0, 0, 0},   {2000, 2, 29, 23, 59, 59999}, {1900, 2, 29, 0, 0, 0},
        {2024, 4, 30, 12, 0, 0},    {2024, 4, 31, 12, 0, 0},  {2024, 12, 31, 0, 0, 0},      {2024, 1, 28, 0, 0, 0},
        {0, 1, 1, 0, 0, 0},         {1, 1, 1, 0, 0, 0},       {9999, 12, 31, 0, 0, 0},      {10000, 1, 1, 0, 0, 0},
        {2024, 0, 10, 0, 0, 0},     {2024, 13, 10, 0, 0, 0},  {2024, 5, 0, 0, 0, 0},        {2024, 5, 10, 24, 0, 0},
        {2024, 5, 10, 23, 60, 0},   {2024, 5, 10, 0, 0, 60000},
    };
    for (const Case& c : cases) {
        // The single setters store without checking. Set would reduce an invalid date to 0, and
        // the impossible fields would not reach either check.
        clsDateTime date;
        date.SetYear(c.year);
        date.SetMonth(c.month);
        date.SetDay(c.day);
        date.SetHour(c.hour);
        date.SetMinute(c.minute);
        date.SetMillis(c.millis);
        EXPECT_EQ(clsDateTime::IsValidPacked(date.ToInt64()), date.IsValid())
            << c.year << "-" << c.month << "-" << c.day << " " << c.hour << ":" << c.minute << " " << c.millis;
    }
}
