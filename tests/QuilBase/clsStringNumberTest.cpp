/*
 * Checks how clsString turns numbers into text and text into numbers, and how it builds and splits
 * cell names and paths. Mostly, a table of inputs and expected results is run in a loop, and text
 * results pass through Bytes so that the stored length is compared too. Many checks reuse one
 * string, so each conversion there must replace the previous text. The locale test changes
 * process-wide state and has to restore it before it ends. The last test compares whole texts and
 * bit patterns with a conversion through std::to_chars.
 */
#include "DecimalParts.h"
#include "clsString.h"

#include <gtest/gtest.h>

#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <locale>
#include <random>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

// The string starts as "old", so a result that kept or extended earlier text would not match. The
// radix 1 row depends on this: it expects an empty result, not an untouched string.
std::string Number(uint64_t magnitude, bool negative, int radix, int minDigits, bool letters)
{
    clsString s("old");
    return Bytes(s.SetNumber(magnitude, negative, radix, minDigits, letters));
}

std::string Double(double value, int decimals, bool comma, bool group)
{
    clsString s;
    return Bytes(s.SetDouble(value, decimals, comma, group));
}

// A numpunct with Italian conventions, installed as the C++ global locale: code that
// formatted through streams would start writing commas.
struct ItalianPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

// Rows with letters count from zero and have no zero digit, as spreadsheet columns do. One and two
// letters give 26 + 676 = 702 values, 0 to 701, so ZZ is 701 and 702 opens the three-letter names
// with AAA.
TEST(clsStringNumber, SetNumberWritesEveryRadix)
{
    struct Case { uint64_t magnitude; bool negative; int radix, minDigits; bool letters; std::string expected; } cases[] = {
        {0, false, 10, 3, false, "000"},
        {255, false, 16, 0, false, "FF"},
        {5, false, 2, 0, false, "101"},
        {35, false, 36, 0, false, "Z"},
        {7, true, 10, 3, false, "-007"},
        {0, false, 26, 0, true, "A"},
        {25, false, 26, 0, true, "Z"},
        {26, false, 26, 0, true, "AA"},
        {701, false, 26, 0, true, "ZZ"},
        {702, false, 26, 0, true, "AAA"},
        {UINT64_MAX, false, 16, 0, false, "FFFFFFFFFFFFFFFF"},
        {1, false, 10, 99, false, std::string(63, '0') + "1"}, // at most 64 digits
        {12, false, 1, 0, false, ""}, // no radix below 2
    };
    for (const Case& c : cases)
        EXPECT_EQ(Number(c.magnitude, c.negative, c.radix, c.minDigits, c.letters), c.expected)
            << c.magnitude << " radix " << c.radix;

    clsString s;
    EXPECT_EQ(Bytes(s.SetInt(-5)), "-5");
    // The smallest 64-bit integer has no positive counterpart in its own type, so negating it
    // there would overflow; its magnitude 9223372036854775808 fits only when taken as unsigned.
    EXPECT_EQ(Bytes(s.SetNumber64(INT64_MIN)), "-9223372036854775808");
    EXPECT_EQ(Bytes(s.SetInteger(-12.9)), "-12");
    EXPECT_EQ(Bytes(s.SetInteger(1e30)), "0"); // out of the 64-bit range
    EXPECT_EQ(Bytes(s.SetInteger(std::nan(""))), "0");
    // Columns count from one here, while the letter rows above count from zero: column 27 matches
    // magnitude 26, and both give AA.
    EXPECT_EQ(Bytes(s.SetColumnName(1)), "A");
    EXPECT_EQ(Bytes(s.SetColumnName(26)), "Z");
    EXPECT_EQ(Bytes(s.SetColumnName(27)), "AA");
    EXPECT_EQ(Bytes(s.SetColumnName(28)), "AB");

    // The width both pads and cuts: 0x12345 at width 4 keeps its low digits 2345, and 0xFFFFFFFF
    // at width 10 gains two zeros. With noZeros the leading zeros go, so zero itself leaves an
    // empty text.
    struct Hex { unsigned value; bool noZeros; int width; const char* expected; } hexes[] = {
        {0x1F, false, 4, "001F"}, {0x1F, true, 4, "1F"}, {0, true, 8, ""}, {0xABCDEF12u, false, 0, "ABCDEF12"},
        {0x12345, false, 4, "2345"}, {0xFFFFFFFFu, false, 10, "00FFFFFFFF"},
    };
    for (const Hex& h : hexes) EXPECT_EQ(Bytes(s.SetHex(h.value, h.noZeros, h.width)), h.expected) << h.value;
}

TEST(clsStringNumber, SetDoubleFormatsEitherConvention)
{
    // Decimals of -1 means up to ten with trailing zeros dropped, so 1e-11 becomes 0. 999.999 at
    // two decimals carries into a new digit. The 1e21 row is beyond a 64-bit integer, so its
    // digits cannot be worked out in one.
    struct Case { double value; int decimals; bool comma, group; const char* expected; } cases[] = {
        {1234567.5, 2, true, true, "1.234.567,50"},
        {1234567.5, 2, false, true, "1,234,567.50"},
        {1234567.5, 2, true, false, "1234567,50"},
        {2.0, -1, false, false, "2"},
        {1.0 / 3, -1, false, false, "0.3333333333"},
        {0.1 + 0.2, -1, false, false, "0.3"},
        {-1234.5, -1, false, true, "-1,234.5"},
        {-123.25, -1, true, true, "-123,25"},
        {1.5, 3, true, false, "1,500"},
        {999.999, 2, false, false, "1000.00"},
        {1.5, -2, false, false, "1.500000"}, // another negative count prints six decimals
        {1e21, 0, false, true, "1,000,000,000,000,000,000,000"},
        {0.0, -1, false, false, "0"},
        {1e-11, -1, false, false, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Double(c.value, c.decimals, c.comma, c.group), c.expected) << c.value << " " << c.decimals;

    // The longest fixed text of a double fits.
    const std::string big = Double(-1.7976931348623157e308, 20, false, false);
    EXPECT_EQ(big.size(), 1u + 309 + 1 + 20);
    EXPECT_EQ(big.substr(0, 6), "-17976");
    clsString s;
    s = 0.25;
    EXPECT_EQ(Bytes(s), "0.25");
}

TEST(clsStringNumber, NumbersIgnoreTheProcessLocale)
{
    const std::locale savedGlobal;
    // With a null name setlocale only reports the current setting. The text is copied because
    // later setlocale calls may overwrite the buffer it returns.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    bool italian = false;
    for (const char* name : {"it_IT.UTF-8", "it_IT.utf8", "it_IT", "it_IT@euro"})
        if (std::setlocale(LC_ALL, name)) {
            italian = true;
            break;
        }
    std::locale::global(std::locale(std::locale::classic(), new ItalianPunct));

    // These checks use EXPECT, not ASSERT: a failing ASSERT would return at once and leave the
    // Italian locales in force for the tests that follow.
    EXPECT_EQ(Double(1234567.5, 2, true, true), "1.234.567,50");
    EXPECT_EQ(Double(1.0 / 3, -1, false, false), "0.3333333333");
    EXPECT_EQ(Double(-0.5, 1, false, true), "-0.5");
    EXPECT_DOUBLE_EQ(clsString::ParseDouble("1234.5", false), 1234.5);
    EXPECT_DOUBLE_EQ(clsString::ParseDouble("1.234,5", true), 1234.5);
    EXPECT_DOUBLE_EQ(clsString("2.5").ToDouble(), 2.5);
    clsString s;
    s = 0.5;
    EXPECT_EQ(Bytes(s), "0.5");

    // Setting a named C++ global locale also sets the C locale, so the C locale must be restored
    // last or its saved value could be overwritten.
    std::locale::global(savedGlobal);
    std::setlocale(LC_ALL, savedC.c_str());
    if (!italian) RecordProperty("note", "no Italian C locale installed: checked under the Italian C++ global locale only");
}

TEST(clsStringNumber, ParseDoubleReadsEitherConvention)
{
    // The grouping character is skipped wherever it stands, not just between groups of three, so
    // "1,5" is 15 when the point is the decimal sign.
    struct Case { const char* text; bool comma; double expected; } cases[] = {
        {"1.234,5", true, 1234.5},
        {"1,5", false, 15},
        {"1,5", true, 1.5},
        {"1.5", true, 15},
        {"1,234.5", false, 1234.5},
        {"1.5e3", false, 1500},
        {"2,5E-2", true, 0.025},
        {"-2.25", false, -2.25},
        {"-0,75", true, -0.75},
        {"0x1F", false, 31},
        {"12abc", false, 12},
        {"", false, 0},
        {"1.", false, 1},
        {".5", false, 0.5},
        {"1e", false, 1},
        {"0.000000000001", false, 1e-12},
        // More digits than a 64-bit integer holds are still read as a number, not wrapped.
        {"3.14159265358979323846264338", false, 3.14159265358979323846},
        {"1000000000000000000000", false, 1e21},
        {"1.000.000.000.000.000.000.000,5", true, 1e21},
    };
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(clsString::ParseDouble(c.text, c.comma), c.expected) << c.text;

    // Our own default text reads back to the same double.
    for (const double v : {0.1, 123456.789, -98765.4321, 1e15, 2.5e-7}) {
        // These values have no more than ten decimals, which is what the default text keeps:
        // 2.5e-7 is written as 0.00000025. A longer one would lose its tail.
        clsString s;
        s = v;
        EXPECT_NEAR(s.ToDouble(), v, std::fabs(v) * 1e-12) << Bytes(s);
    }
    std::string chain;
    for (int i = 0; i < 200000; ++i) chain += "1e";
    EXPECT_TRUE(std::isfinite(clsString::ParseDouble(chain.c_str(), false))); // no deep recursion
    EXPECT_EQ(clsString::ParseDouble(nullptr, false), 0);
    EXPECT_EQ(clsString::ParseDouble("1e400", false), std::numeric_limits<double>::infinity());
    EXPECT_EQ(clsString::ParseDouble("-1e400", false), -std::numeric_limits<double>::infinity());

    // The default comes back for an absent, empty or blank text. ToInt64 differs: there a blank
    // text gives 0 and not the default.
    EXPECT_EQ(clsString("").ToDouble(7.5), 7.5);
    EXPECT_EQ(clsString("   ").ToDouble(7.5), 7.5);
    EXPECT_EQ(clsString().ToDouble(7.5), 7.5);
    EXPECT_EQ(clsString("  2,5").ToDouble(0, true), 2.5);
}

TEST(clsStringNumber, ParseDoubleTellsWhereItStopped)
{
    struct Case { const char* text; bool comma; const char* rest; } cases[] = {
        {"12abc", false, "abc"},
        {"1.5e3", false, ""},
        {"2,5E-2;", true, ";"},
        {"4.1.5", false, ".5"},
        {"1.", false, ""},
        {"1e", false, "e"},      // an exponent without digits is not read
        {"1e-", false, "e-"},
        {"1E-5x", false, "x"},
        {"0x1Fg", false, "g"},
        {"-", false, "-"},       // nothing read: the text itself
        {"abc", false, "abc"},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        // EXPECT_STREQ treats null and an empty text as different, so rows that expect an empty
        // rest also fail if end is not set.
        const char* end = nullptr;
        clsString::ParseDouble(c.text, c.comma, &end);
        EXPECT_STREQ(end, c.rest) << c.text;
    }
}

TEST(clsStringNumber, IntegerParsersFollowTheirRules)
{
    // endAt is the number of characters consumed. "0b102" stops at the 2, having read binary 10,
    // which is 2. A minus is not accepted here: "-5" gives 0 and consumes nothing.
    struct Case { const char* text; char skip; uint64_t expected; int endAt; } cases[] = {
        {"123", 0, 123, 3},
        {"0x1Fz", 0, 31, 4},
        {"0xff", 0, 255, 4},
        {"x0b101", 0, 5, 6},
        {"0b102", 0, 2, 4},
        {"1_000", '_', 1000, 5},
        {"18446744073709551616", 0, 0, 20}, // wraps
        {"-5", 0, 0, 0},
    };
    for (const Case& c : cases) {
        const char* end = nullptr;
        EXPECT_EQ(clsString::ParseUInt64(c.text, &end, c.skip), c.expected) << c.text;
        EXPECT_EQ(end - c.text, c.endAt) << c.text;
    }

    struct Signed { const char* text; int64_t def; int64_t expected; } signedCases[] = {
        {"", 7, 7}, {"-12", 7, -12}, {"42", 7, 42}, {"   ", 7, 0}, {"-", 7, 0}, {"- 3", 0, -3},
    };
    for (const Signed& c : signedCases) EXPECT_EQ(clsString(c.text).ToInt64(c.def), c.expected) << c.text;
    EXPECT_EQ(clsString().ToInt64(9), 9);
    EXPECT_EQ(clsString("-12").ToUInt64(), 12u);
    EXPECT_EQ(clsString("-").ToUInt64(4), 4u);
    EXPECT_EQ(clsString(" 0x10").ToUInt64(), 16u);

    // With letters the value works out with one added before each multiplication: AA is (0 + 1) *
    // 26 + 0 = 26 and ZZ is (25 + 1) * 26 + 25 = 701. A minus counts even between digits, so "1-2"
    // reads as -12.
    struct Radix { const char* text; int radix; bool letters; int64_t expected; } radixCases[] = {
        {"FF", 16, false, 255}, {"Z", 36, false, 35}, {"A", 26, true, 0},  {"AA", 26, true, 26},
        {"ZZ", 26, true, 701},  {"-12", 10, false, -12}, {"1-2", 10, false, -12}, {"", 10, false, 0},
    };
    for (const Radix& r : radixCases) {
        const clsString s(r.text);
        EXPECT_EQ(s.ToIntRadix(r.radix, r.letters), r.expected) << r.text;
        EXPECT_EQ(s.ToLongRadix(r.radix, r.letters), r.expected) << r.text;
        EXPECT_EQ(s.ToInt64Radix(r.radix, r.letters), r.expected) << r.text;
    }
    EXPECT_EQ(clsString("4294967296").ToIntRadix(10, false), 0); // 32-bit arithmetic
    EXPECT_EQ(clsString("4294967296").ToInt64Radix(10, false), 4294967296LL);
    EXPECT_EQ(clsString("-1").ToUInt64Radix(10, false), UINT64_MAX);

    // In each row with text the default is the opposite of the expected answer, so returning the
    // default by mistake fails. The leading blank is not skipped: " yes" is false.
    struct Bool { const char* text; bool def, expected; } bools[] = {
        {"No", true, false}, {"Si", false, true}, {"", true, true}, {"", false, false}, {"0", true, false},
        {"f", true, false},  {" yes", true, false}, {"1", false, true},
    };
    for (const Bool& b : bools) EXPECT_EQ(clsString(b.text).ToBool(b.def), b.expected) << "'" << b.text << "'";
}

TEST(clsStringNumber, ToValueConvertsForEveryStorageType)
{
    int i = 1;
    clsString(" -42abc").ToValue(i);
    EXPECT_EQ(i, -42);
    clsString("+7").ToValue(i);
    EXPECT_EQ(i, 7);
    clsString().ToValue(i);
    EXPECT_EQ(i, 0);
    short sh = 0;
    clsString("70000").ToValue(sh);
    EXPECT_EQ(sh, 70000 - 65536); // truncated to the type
    char ch = 1;
    clsString("xy").ToValue(ch);
    EXPECT_EQ(ch, 'x');
    clsString().ToValue(ch);
    EXPECT_EQ(ch, 0);
    bool b = true;
    clsString("N").ToValue(b);
    EXPECT_FALSE(b);
    uint64_t u = 0;
    clsString("18446744073709551615").ToValue(u);
    EXPECT_EQ(u, UINT64_MAX);
    double d = 0;
    clsString("1,234.5").ToValue(d);
    EXPECT_EQ(d, 1234.5);
    float f = 0;
    clsString("1e39").ToValue(f);
    EXPECT_EQ(f, std::numeric_limits<float>::infinity());
    clsString("0.5").ToValue(f);
    EXPECT_EQ(f, 0.5f);
    clsString s("same");
    // Source and target are the same object here, so clearing the target before copying would lose
    // the text.
    s.ToValue(s);
    EXPECT_EQ(Bytes(s), "same");
    clsString copy;
    s.ToValue(copy);
    EXPECT_EQ(Bytes(copy), "same");
}

TEST(clsStringNumber, CellNamesRoundTrip)
{
    // In flags, 1 puts the dollar sign before the row and 2 before the column; 3 does both.
    // Columns count from one, so 703 is AAA, the first name after the 702 shorter ones.
    struct Case { int row, column, flags; const char* text; } cases[] = {
        {12, 28, 3, "$AB$12"}, {1, 1, 0, "A1"}, {5, 27, 2, "$AA5"}, {100, 26, 1, "Z$100"}, {3, 703, 0, "AAA3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Bytes(clsString::CellName(c.row, c.column, c.flags)), c.text);
        int row = -1, column = -1;
        EXPECT_EQ(clsString(c.text).ParseCellName(row, column), c.flags) << c.text;
        EXPECT_EQ(row, c.row) << c.text;
        EXPECT_EQ(column, c.column) << c.text;
    }
    int row = -1, column = -1;
    EXPECT_EQ(clsString().ParseCellName(row, column), 0);
    EXPECT_EQ(row, 0);
    EXPECT_EQ(column, 0);
    EXPECT_EQ(clsString("ZZZZZZZZZZZZZZ1").ParseCellName(row, column), 0); // long letters do not overflow
}

TEST(clsStringNumber, PathsJoinAndSplitOnEitherSlash)
{
    struct Join { const char* dir; const char* name; const char* expected; } joins[] = {
        {"C:\\data\\", "/sub/file.txt", "C:/data/sub/file.txt"},
        {"C:\\a\\", "\\b\\", "C:/a/b"},
        {"/home/u", "x.txt", "/home/u/x.txt"},
        {"/home/u/", "", "/home/u"},
        {"/", "x", "/x"},
        {"", "a\\b\\", "a/b"},
        {"", "/", "/"},
    };
    for (const Join& j : joins) {
        EXPECT_EQ(Bytes(clsString::CombinePath(j.dir, j.name)), j.expected) << j.dir << " + " << j.name;
        clsString prepended(j.name);
        EXPECT_EQ(Bytes(prepended.PrependPath(j.dir)), j.expected);
        clsString appended(j.dir);
        if (*j.dir) {
            EXPECT_EQ(Bytes(appended.AppendPath(j.name)), j.expected);
        }
    }

    // Only a dot in the last part starts an extension, so my.dir/readme has none, and with several
    // dots the last one counts. In c:x.y the colon ends the folder part, which comes back empty.
    struct Split { const char* path; const char* dir; const char* name; const char* bare; const char* ext; } splits[] = {
        {"C:\\a\\b.txt.bak", "C:/a", "b.txt.bak", "b.txt", "bak"},
        {"/srv/x/readme", "/srv/x", "readme", "readme", ""},
        {"my.dir/readme", "my.dir", "readme", "readme", ""},
        {"c:x.y", "", "x.y", "x", "y"},
        {"file.", "", "file.", "file", ""},
    };
    for (const Split& s : splits) {
        const clsString p(s.path);
        EXPECT_EQ(Bytes(p.DirectoryOf('/')), s.dir) << s.path;
        EXPECT_EQ(Bytes(p.FileName(true, false)), s.name) << s.path;
        EXPECT_EQ(Bytes(p.FileName(false, false)), s.bare) << s.path;
        EXPECT_EQ(Bytes(p.FileExtension()), s.ext) << s.path;
    }
    EXPECT_EQ(Bytes(clsString("/x/y").DirectoryOf('\\')), "\\x");
    EXPECT_EQ(Bytes(clsString("C:\\a\\b.txt").FileName(false, true)), "C:/a/b");

    // The new extension may come with or without its dot, and an empty one removes the old
    // extension and its dot. Unlike CombinePath, this leaves backslashes as they are.
    struct Ext { const char* path; const char* ext; const char* expected; } exts[] = {
        {"a/b.txt", "bak", "a/b.bak"}, {"a/b.txt", ".bak", "a/b.bak"}, {"a/b.txt", "", "a/b"},
        {"a/b", "txt", "a/b.txt"},     {"my.dir/file", "txt", "my.dir/file.txt"}, {"c:\\v.1\\f", "", "c:\\v.1\\f"},
    };
    for (const Ext& e : exts) {
        clsString p(e.path);
        EXPECT_EQ(Bytes(p.SetExtension(e.ext)), e.expected) << e.path << " " << e.ext;
    }
}

// The text worked out without printing and the number read back without parsing agree with the
// printed text and its parse, for awkward values and a spread of random ones.
TEST(clsStringNumber, TenDecimalTextsWorkedOutAgreeWithPrintedOnes)
{
    // Reference text: ten decimals from to_chars, which ignores the locale, then trailing zeros
    // removed, and the point too when no decimal is left. The sign survives, so -1e-11 gives "-0"
    // and SetDouble must agree.
    const auto printed = [](double v, bool comma) {
        char text[1500];
        const auto r = std::to_chars(text, text + sizeof text, v, std::chars_format::fixed, 10);
        std::string s(text, r.ptr);
        const size_t dot = s.find('.');
        if (dot != std::string::npos) {
            size_t end = s.size();
            while (end > dot + 1 && s[end - 1] == '0') --end;
            if (end == dot + 1) end = dot;
            s.resize(end);
            // When the point itself was cut off, dot equals the new size and must not be written
            // to.
            if (comma && dot < s.size()) s[dot] = ',';
        }
        return s;
    };
    // 5e-11 and 4.9999999999e-11 lie around half of the tenth decimal; 18446744073709551616 is 2
    // to the 64th and 18446744073709549568 is the largest double below it.
    std::vector<double> values = {0.0, -0.0, 1e-11, -1e-11, 5e-11, 4.9999999999e-11, 0.1, 0.30000000000000004, 1.00000000005,
                                  2.5e-10, 1.5e-10, 123.456, -7.25, 1048576.00000000012, 9007199254740993.0,
                                  9999999999999999999.0, 18446744073709549568.0, 18446744073709551616.0, 1e300, -1e300,
                                  std::numeric_limits<double>::denorm_min(), std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    std::mt19937_64 random(42);
    for (int i = 0; i < 20000; ++i) {
        const double scale = std::pow(10.0, static_cast<int>(random() % 40) - 20);
        // Dropping eleven bits leaves 53, as many as a double holds exactly. Divided by 2 to the
        // 53rd they give 0 up to but not including 1, and the subtraction centres the range on
        // zero.
        const double v = (static_cast<double>(random() >> 11) / 9007199254740992.0 - 0.5) * scale;
        values.push_back(v);
        values.push_back(std::round(v * 100) / 100);
    }
    for (const double v : values) {
        for (const bool comma : {false, true}) {
            clsString s("old");
            s.SetDouble(v, -1, comma, false);
            ASSERT_EQ(Bytes(s), printed(v, comma)) << v;
        }
        const double back = clsString(printed(v, false).c_str()).ToDouble(0, false);
        const double worked = DecimalReadBack(v);
        // Comparing the bytes tells 0.0 from -0.0, which == treats as equal.
        ASSERT_EQ(std::memcmp(&back, &worked, sizeof back), 0) << v;
    }
}
