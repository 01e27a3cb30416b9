/*
 * Checks the conversion between the byte strings of clsString and the UTF-16 text of AnsiString in
 * both directions: plain round trips, characters whose code differs from their byte, embedded
 * zeros and characters without a byte.
 */
#include "AnsiString.h"

#include <gtest/gtest.h>

using quilbase::clsString;

TEST(AnsiStringTest, EveryByteRoundTripsThroughTheBoundary)
{
    // Starts at 1 because a zero byte ends the text, which has its own test below.
    for (int b = 1; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        clsString one;
        one.SetBytes(&byte, 1);
        const AnsiString text = ToAnsiString(one);
        ASSERT_EQ(text.size(), 1) << b;
        const clsString back = ToClsString(text);
        ASSERT_EQ(back.Length(), 1) << b;
        // Without the cast, bytes from 128 up would compare as negative where char is signed.
        EXPECT_EQ(static_cast<unsigned char>(back[0]), b);
    }
}

TEST(AnsiStringTest, CodePageCharactersMapToTheirBytes)
{
    struct Case {
        unsigned char byte;
        char16_t character;
    } cases[] = {{0x80, u'€'}, {0x92, u'’'}, {0x8A, u'Š'}, {0x9C, u'œ'}, {0xE8, u'è'}, {0x41, u'A'}, {0xA0, u'\u00A0'}};
    for (const Case& c : cases) {
        const char byte = static_cast<char>(c.byte);
        clsString one;
        one.SetBytes(&byte, 1);
        EXPECT_EQ(ToAnsiString(one), QString(QChar(c.character))) << int(c.byte);
        EXPECT_EQ(static_cast<unsigned char>(ToClsString(QString(QChar(c.character)))[0]), c.byte);
    }
}

TEST(AnsiStringTest, NulEndsTheTextBothWays)
{
    clsString bytes;
    // The length of 5 counts the zero and the "cd" after it, so the bytes are really there to be
    // dropped.
    bytes.SetBytes("ab\0cd", 5);
    EXPECT_EQ(ToAnsiString(bytes), QStringLiteral("ab"));

    const QString text = QStringLiteral("xy") + QChar(0) + QStringLiteral("z");
    const clsString back = ToClsString(text);
    EXPECT_EQ(back.Length(), 2);
    EXPECT_STREQ(back.c_str(), "xy");

    EXPECT_TRUE(ToAnsiString(clsString()).isEmpty());
    EXPECT_TRUE(ToClsString(QString()).IsEmpty());
}

TEST(AnsiStringTest, CharactersTheCodePageLacksBecomeQuestionMarks)
{
    // A Greek letter and a character outside the basic plane (two UTF-16 units, one "?").
    const QString text = QStringLiteral("a") + QChar(0x03B1) + QString::fromUcs4(U"\U0001F600") + QStringLiteral("b");
    EXPECT_STREQ(ToClsString(text).c_str(), "a??b");
}
