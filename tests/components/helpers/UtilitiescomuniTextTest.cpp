/*
 * Pins the text helpers, the writing and parsing of dates and the reading of typed numbers, mostly
 * with tables of inputs and expected results walked by a loop. Text positions count from one,
 * which leaves zero free to mean that nothing is left. Bad input is answered in different ways: a
 * refused number is an empty optional, a text without a date gives 0, and an impossible date
 * raises EConvertError.
 */
#include "Utilitiescomuni.h"

#include <gtest/gtest.h>

using quilbase::clsString;

TEST(UtilitiescomuniTextTest, NextTokenWalksTheTextUntilThePositionIsZero)
{
    // For "a;b;" the walk starts at 1, takes a and goes on at 3, takes b and goes on at 5, one
    // past the end. The closing separator still owes an empty part, and that step sets 0. An empty
    // separator gives the whole text at once.
    struct Case {
        const char* text;
        const char* separator;
        std::vector<std::pair<const char*, int>> steps; // part, position after it
    } cases[] = {
        {"a;b;", ";", {{"a", 3}, {"b", 5}, {"", 0}}},
        {"abc", ";", {{"abc", 0}}},
        {"a::b", "::", {{"a", 4}, {"b", 0}}},
        {";x", ";", {{"", 2}, {"x", 0}}},
        {"abc", "", {{"abc", 0}}},
        {"", ";", {{"", 0}}},
    };
    for (const Case& c : cases) {
        int position = 1;
        for (const auto& [part, after] : c.steps) {
            EXPECT_EQ(NextToken(QString::fromUtf8(c.text), QString::fromUtf8(c.separator), position),
                      QString::fromUtf8(part))
                << c.text;
            EXPECT_EQ(position, after) << c.text;
        }
    }
    // Zero and negative positions yield an empty text and stay as they are, so a finished walk
    // cannot start again.
    int stays = 0;
    EXPECT_TRUE(NextToken(QStringLiteral("abc"), QStringLiteral(";"), stays).isEmpty());
    EXPECT_EQ(stays, 0);
    stays = -3;
    EXPECT_TRUE(NextToken(QStringLiteral("abc"), QStringLiteral(";"), stays).isEmpty());
    EXPECT_EQ(stays, -3);
}

TEST(UtilitiescomuniTextTest, SmallTextHelpers)
{
    EXPECT_EQ(TextAfterLast(QStringLiteral("4.0.0.123"), QLatin1Char('.')), QStringLiteral("123"));
    EXPECT_EQ(FirstToken(QStringLiteral("4.0.0.123"), QLatin1Char('.')), QStringLiteral("4"));
    // Without the separator both helpers give the whole text.
    EXPECT_EQ(TextAfterLast(QStringLiteral("4"), QLatin1Char('.')), QStringLiteral("4"));
    EXPECT_EQ(FirstToken(QStringLiteral("4"), QLatin1Char('.')), QStringLiteral("4"));
    EXPECT_TRUE(TextAfterLast(QStringLiteral("a."), QLatin1Char('.')).isEmpty());

    EXPECT_EQ(ReplaceAll(QStringLiteral("row #row# of #row#"), QStringLiteral("#row#"), QStringLiteral("12")),
              QStringLiteral("row 12 of 12"));
    // The result is not searched again: the first two letters become a and the third stays, giving
    // aa. A second pass would shrink it to a.
    EXPECT_EQ(ReplaceAll(QStringLiteral("aaa"), QStringLiteral("aa"), QStringLiteral("a")), QStringLiteral("aa"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("Ab ab"), QStringLiteral("ab"), QStringLiteral("x")), QStringLiteral("Ab x"));
    EXPECT_EQ(ReplaceAll(QStringLiteral("a"), QString(), QStringLiteral("x")), QStringLiteral("a"));

    EXPECT_EQ(TextLeft(QStringLiteral("abc"), 2), QStringLiteral("ab"));
    EXPECT_TRUE(TextLeft(QStringLiteral("abc"), 0).isEmpty());
    EXPECT_TRUE(TextLeft(QStringLiteral("abc"), -1).isEmpty());
    EXPECT_EQ(TextLeft(QStringLiteral("abc"), 9), QStringLiteral("abc"));
    // Counts from one: 2 gives bc and 3 the last letter, while 4 lies past the end and 0 before
    // the start.
    EXPECT_EQ(TextFrom(QStringLiteral("abc"), 2), QStringLiteral("bc"));
    EXPECT_EQ(TextFrom(QStringLiteral("abc"), 3), QStringLiteral("c"));
    EXPECT_TRUE(TextFrom(QStringLiteral("abc"), 4).isEmpty());
    EXPECT_TRUE(TextFrom(QStringLiteral("abc"), 0).isEmpty());
}

TEST(UtilitiescomuniTextTest, DateTexts)
{
    // With the flag set, days before this threshold count as no date: 31/12/1900 turns empty,
    // 01/01/1901 is written. The zero date is empty either way.
    EXPECT_EQ(EmptyDateThreshold.Val, EncodeDate(1901, 1, 1).Val);
    EXPECT_TRUE(DateToText(TDateTime(0), false).isEmpty());
    EXPECT_TRUE(DateToText(TDateTime(0), true).isEmpty());
    const TDateTime lastOf1900 = EncodeDate(1900, 12, 31);
    EXPECT_TRUE(DateToText(lastOf1900, true).isEmpty());
    EXPECT_EQ(DateToText(lastOf1900, false), QStringLiteral("31/12/1900"));
    EXPECT_EQ(DateToText(EmptyDateThreshold, true), QStringLiteral("01/01/1901"));
    // TDateTime counts in days, so 0.5 is noon and must not change the day written.
    EXPECT_EQ(DateToText(EncodeDate(2020, 12, 25).Val + 0.5, true), QStringLiteral("25/12/2020"));
}

TEST(UtilitiescomuniTextTest, ParsesEveryAcceptedDateForm)
{
    // The day comes first, then the month. A short year belongs to this century: 20 is 2020 and 3
    // is 2003. A fourth time number is milliseconds, text behind the date is ignored, and a day or
    // month of 0 means no date.
    struct Case {
        const char* text;
        double expected;
    } cases[] = {
        {"25/12/2020", EncodeDate(2020, 12, 25)},
        {"25-12-2020 10.30", EncodeDate(2020, 12, 25) + EncodeTime(10, 30, 0, 0)},
        {"25/12/20 10:30:15", EncodeDate(2020, 12, 25) + EncodeTime(10, 30, 15, 0)},
        {"  1/2/3  ", EncodeDate(2003, 2, 1)},
        {"1/2/3 4:5:6:7", EncodeDate(2003, 2, 1) + EncodeTime(4, 5, 6, 7)},
        {"01/02/2003x", EncodeDate(2003, 2, 1)},
        {"0/2/2003", 0},
        {"1/0/2003", 0},
        {"1/2", EncodeDate(2000, 2, 1)}, // a missing year reads as 0, that is 2000
        {"", 0},
        {"   ", 0},
        {"abc", 0},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(ParseDateText(c.text).Val, c.expected) << c.text;
}

TEST(UtilitiescomuniTextTest, ImpossibleDatesRaise)
{
    // The first text is read day first, so 2020 stands where the day belongs. The last one is too
    // large for an int and must raise too, not wrap round to a possible day.
    for (const char* text : {"2020-12-25", "31/2/2021", "1/13/2020", "1/1/2020 10:75", "1/1/2020 25:00",
                             "99999999999/1/2020"})
        EXPECT_THROW(ParseDateText(text), EConvertError) << text;
}

TEST(UtilitiescomuniTextTest, TypedNumbersTakeACommaOrAPointAsTheDecimalSeparator)
{
    // A lone point is a decimal point, so 1.000 is one, not a thousand, and two separators are
    // refused. The text is tidied: ",5" becomes 0.5 and "5," becomes 5, but the zeros of 007 and
    // 1.000 stay.
    struct Case {
        const char* typed;
        const char* text; // null: refused
        double value;
    } cases[] = {
        {"1,05", "1.05", 1.05},   {"1.05", "1.05", 1.05}, {"-1,5", "-1.5", -1.5},   {" 2 ", "2", 2},
        {"\t7,25 ", "7.25", 7.25}, {"1.000", "1.000", 1},  {"+3", "3", 3},          {",5", "0.5", 0.5},
        {"5,", "5", 5},           {"007", "007", 7},      {"", "", 0},             {"   ", "", 0},
        {"1.000,5", nullptr, 0},  {"1,2,3", nullptr, 0},  {"abc", nullptr, 0},     {"1e3", nullptr, 0},
        {"12a", nullptr, 0},      {"1 000", nullptr, 0},  {"-", nullptr, 0},       {",", nullptr, 0},
        {"+-3", nullptr, 0},      {"- 3", nullptr, 0},    {"0x1A", nullptr, 0},    {"inf", nullptr, 0},
    };
    for (const Case& c : cases) {
        const std::optional<TypedNumber> number = ReadTypedNumber(c.typed);
        // Once this holds, a number that is present means c.text is not null and may be read
        // below.
        ASSERT_EQ(number.has_value(), c.text != nullptr) << '"' << c.typed << '"';
        if (!number) continue;
        EXPECT_EQ(number->text, c.text) << c.typed;
        EXPECT_DOUBLE_EQ(number->value, c.value) << c.typed;
        // A blank field is accepted with the value 0; Empty() tells it from a typed 0.
        EXPECT_EQ(number->Empty(), *c.text == 0) << c.typed;
    }
    // A number too long for a double is no number either.
    EXPECT_FALSE(ReadTypedNumber(std::string(400, '9')).has_value());
    // The largest double is about 1.8e308, so 300 nines fit and 400 do not.
    EXPECT_TRUE(ReadTypedNumber(std::string(300, '9')).has_value());
}
