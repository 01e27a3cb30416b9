/*
 * Checks that the variant classes convert, serialize, compare, assign and store their values as
 * tabled, and that clsOrtaBlob starts and resets its fields as expected. Most tests build a table
 * of cases with the small factory helpers, act on a variant through its clsVariant base, and
 * compare the result as text made by Held. The binary form is followed from exact bytes, through
 * intact and damaged buffers, up to reading and writing with clsFile. Each test builds its own
 * objects, and the shared constants are const, so the tests do not depend on their order.
 */
#include "clsFile.h"
#include "clsOrtaBlob.h"
#include "clsVariant.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

using namespace quilbase;

namespace {

using Var = std::unique_ptr<clsVariant>;

// NaN never equals itself, so an expected NaN has to be tested with std::isnan and not with
// EXPECT_EQ.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// Passes the length explicitly, so a zero byte inside the string is kept instead of ending it; the
// blob test relies on this with a three-byte value that has a zero in the middle.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

std::string Hex(const clsString& s)
{
    std::string r;
    // Room for a space, two hex digits and the terminating zero.
    char b[4];
    for (int i = 0; i < s.Length(); ++i) {
        // The cast to unsigned char stops sign extension: a signed char holding EA would otherwise
        // print as FFFFFFEA and be cut to fit the buffer.
        std::snprintf(b, sizeof b, "%s%02X", i ? " " : "", static_cast<unsigned char>(s[i]));
        r += b;
    }
    return r;
}

// Inverse of Hex: expects two digits and one separator per byte, which is why the index moves by
// 3. "43 34 32 09" gives four bytes, and an empty text gives none. std::stoi throws on a pair that
// does not start with a hex digit.
clsString FromHex(const std::string& hex)
{
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3) bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    clsString s;
    s.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

// Prints the parts of a date-time rather than its own text form, so a wrong part shows up
// directly. Millis counts within the minute and includes the seconds, hence the five digits: 15250
// stands for 15.250 seconds. An invalid value has no parts to show and becomes "null".
std::string Fields(const clsDateTime& d)
{
    if (!d.IsValid()) return "null";
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%05d", d.Year(), d.Month(), d.Day(), d.Hour(), d.Minute(),
                  d.Millis());
    return text;
}

// Shows the stored integer and the decimal count apart, so 150/2 and 15/1 stay different texts
// although both amount to 1.5.
std::string Amount(const clsCurrency& a) { return std::to_string(a.value) + "/" + std::to_string(a.decimals); }

// What a variant holds, in one comparable text.
std::string Held(const clsVariant& v)
{
    // Amounts and date-times are shown by their parts, because their text form would hide the
    // decimal count or the exact fields. The other kinds use ToString; for a double that means
    // rounded text, such as 0.3333333333 for 1.0 / 3, so smaller differences do not show here.
    switch (v.TypeLetter()) {
    case 'N': return Amount(v.AsCurrency());
    case 'O': return Fields(v.AsDateTime());
    default: return Bytes(v.ToString());
    }
}

// Sets the two members directly instead of going through the constructor that takes a double. That
// allows exact values such as INT64_MIN, and decimal counts outside 0..18 such as 25 or -4, which
// several cases need.
clsCurrency Raw(int64_t value, int decimals)
{
    clsCurrency c;
    c.value = value;
    c.decimals = decimals;
    return c;
}

// V picks the kind of variant and T, deduced from the argument, picks the Set overload. The
// argument type therefore matters: an int and an int64_t of the same value may take different
// conversion paths.
template <typename V, typename T>
Var Make(T value)
{
    // Held by the base type, so the Set below is looked up among the overloads clsVariant declares
    // and not in V alone.
    Var v = std::make_unique<V>();
    v->Set(value);
    return v;
}

// Takes an int on purpose for the tests: Bool(5) stores 5 and is serialized as 5, whereas
// Set(true) would store 1.
Var Bool(int v) { return Make<clsVariantBool>(v); }
Var Int(int v) { return Make<clsVariantInt>(v); }
Var I64(int64_t v) { return Make<clsVariantInt64>(v); }
Var U64(uint64_t v) { return Make<clsVariantUInt64>(v); }
Var Dbl(double v) { return Make<clsVariantDouble>(v); }
Var Curr(int64_t value, int decimals) { return Make<clsVariantCurrency>(Raw(value, decimals)); }
Var Date(const clsDateTime& d) { return Make<clsVariantDateTime>(d); }

Var Text(const char* text)
{
    Var v = std::make_unique<clsVariantString>();
    v->SetText(clsString(text));
    return v;
}

// As an integer this day is 101050375, or 0x0605E807. From the lowest byte up that reads 07 E8 for
// the year 2024 (0x07E8), then 05 for the month and 06 for the day. As a day count the same date
// is 739298; which of the two numbers applies depends on the conversion, and the tables below use
// both.
const clsDateTime kDay(2024, 5, 6);
const clsDateTime kMoment(2024, 5, 6, 12, 30, 15250);
// The 64-bit form of kMoment. Its low half equals that of kDay; above it follow 0C for hour 12, 1E
// for minute 30, and 3B 92 for 15250 milliseconds (0x3B92), high byte first.
const uint64_t kMomentPacked = 0x923B1E0C0605E807ULL;

} // namespace

TEST(clsVariant, BinaryFormsAreByteExact)
{
    // A plain array, because the unique_ptr in each case cannot be copied out of an initializer
    // list as a std::vector would need. Numeric kinds are written as a tag, decimal text and 0x09.
    // Text has a length before its bytes. Amounts and date-times use 7 bits per byte, lowest
    // first, with the high bit meaning that more follows: 1234 is D2 09, since 0x52 + 9 * 128 =
    // 1234. A negative amount is taken as 64-bit two's complement and fills ten bytes.
    struct Case { Var v; const char* hex; } cases[] = {
        {Int(42), "43 34 32 09"},
        {Int(-7), "43 2D 37 09"},
        {Bool(1), "42 31 09"},
        {Bool(5), "42 35 09"},
        {Dbl(1.5), "4C 31 2E 35 09"},
        {Dbl(2.50), "4C 32 2E 35 09"},
        {I64(-5), "44 2D 35 09"},
        {U64(18446744073709551615ULL), "45 31 38 34 34 36 37 34 34 30 37 33 37 30 39 35 35 31 36 31 35 09"},
        {Text("abc"), "4D 03 61 62 63"},
        {Text(""), "4D 00"},
        {Curr(1234, 2), "4E D2 09 02"},
        {Curr(-150, 2), "4E EA FE FF FF FF FF FF FF FF 01 02"},
        {Date(kDay), "4F 87 D0 97 30"},
        {Date(clsDateTime()), "4F 00"},
    };
    for (const Case& c : cases) {
        // Starts non-empty to show that Serialize appends and leaves the bytes already there
        // alone.
        clsString buffer("x");
        EXPECT_TRUE(c.v->Serialize(buffer));
        EXPECT_EQ(Hex(buffer), std::string("78 ") + c.hex) << Held(*c.v);

        // Read back into a new variant of the same kind, from after the leading byte.
        Var back(c.v->Clone());
        // Without this the clone would already hold the right value, and a Deserialize that did
        // nothing would pass for most kinds.
        back->Clear();
        int pos = 1;
        EXPECT_TRUE(back->Deserialize(buffer, pos)) << c.hex;
        EXPECT_EQ(Held(*back), Held(*c.v)) << c.hex;
        // These five tags are the kinds stored as decimal text ending in 0x09. Reading one that
        // ends the buffer sets the position to -1, while the other kinds leave it just after their
        // last byte.
        const bool numeric = std::string("BCDEL").find(static_cast<char>(c.v->TypeLetter())) != std::string::npos;
        EXPECT_EQ(pos, numeric ? -1 : buffer.Length()) << c.hex; // a numeric value ends the buffer at its 0x09
    }
}

TEST(clsVariant, ValuesSurviveTheirBinaryFormExactly)
{
    // The values sit at the edges: the ends of the signed and unsigned 64-bit ranges, an amount
    // too large for 32 bits, and an integer that a double cannot represent. The doubles are
    // compared through Held, so 1e-11 is expected to show as 0.
    struct Case { Var v; std::string held; } cases[] = {
        {Curr(3000000000LL, 2), "3000000000/2"},
        {Curr(INT64_MIN, 18), "-9223372036854775808/18"},
        {I64(INT64_MAX), "9223372036854775807"},
        {I64(INT64_MIN), "-9223372036854775808"},
        {I64(9007199254740993LL), "9007199254740993"}, // 2^53 + 1 does not pass through a double
        {U64(18446744073709551615ULL), "18446744073709551615"},
        {Dbl(1.0 / 3), "0.3333333333"},
        {Dbl(1e-11), "0"},
        {Date(kMoment), "2024-05-06 12:30:15250"},
    };
    for (const Case& c : cases) {
        clsString buffer;
        // Stops the test here on failure, since reading back a buffer that was not written would
        // only report follow-up errors.
        ASSERT_TRUE(c.v->Serialize(buffer));
        Var back(c.v->Clone());
        back->Clear();
        int pos = 0;
        EXPECT_TRUE(back->Deserialize(buffer, pos));
        EXPECT_EQ(Held(*back), c.held);
    }
    // Several values in one buffer read one after the other.
    clsString buffer;
    // The buffer becomes 43 37 09, then 4D 02 61 62, then 43 38 09. The position carries from one
    // read to the next: 0, then 3 after the first number, 7 after the text, and -1 after the last
    // number because its 0x09 is the final byte.
    Int(7)->Serialize(buffer);
    Text("ab")->Serialize(buffer);
    Int(8)->Serialize(buffer);
    clsVariantInt i;
    clsVariantString s;
    int pos = 0;
    EXPECT_TRUE(i.Deserialize(buffer, pos));
    EXPECT_EQ(i.AsInt(), 7);
    EXPECT_TRUE(s.Deserialize(buffer, pos));
    EXPECT_EQ(Bytes(s.ToString()), "ab");
    EXPECT_TRUE(i.Deserialize(buffer, pos));
    EXPECT_EQ(i.AsInt(), 8);
    EXPECT_EQ(pos, -1);
}

TEST(clsVariant, WrongTagClearsTheValueAndFails)
{
    // The stored form of the integer 42. Its tag belongs to the int kind, so the other kinds in
    // the table must refuse it.
    const clsString intForm = FromHex("43 34 32 09");
    // Each variant starts with a non-zero value, so the zero that is expected afterwards proves
    // that a refused tag clears it rather than leaving the old content.
    struct Case { Var v; std::string zero; } cases[] = {
        {Bool(1), "0"},         {Dbl(2.5), "0"},  {I64(5), "0"}, {U64(5), "0"}, {Text("abc"), ""},
        {Curr(12345, 3), "0/3"}, // the decimal count stays
        {Date(kDay), "null"},
    };
    for (const Case& c : cases) {
        int pos = 0;
        EXPECT_FALSE(c.v->Deserialize(intForm, pos)) << c.zero;
        EXPECT_EQ(Held(*c.v), c.zero);
    }
    // The same bytes read by the matching kind, which shows that the refusals above came from the
    // tag and not from a malformed buffer.
    clsVariantInt i;
    int pos = 0;
    EXPECT_TRUE(i.Deserialize(intForm, pos));
    EXPECT_EQ(i.AsInt(), 42);

    // Empty buffers and positions outside the buffer read a zero tag, and pos stays.
    for (int start : {0, 4, 99, -1}) {
        clsVariantInt v;
        v.Set(3);
        int p = start;
        // Start 0 is paired with an empty buffer, since it would be a valid position in intForm. 4
        // is just past the last byte, 99 is far outside, and -1 is what a numeric read at the end
        // leaves behind, so reading on after the last number fails cleanly with a zero value.
        EXPECT_FALSE(v.Deserialize(start == 0 ? clsString() : intForm, p)) << start;
        EXPECT_EQ(p, start);
        EXPECT_EQ(v.AsInt(), 0);
    }
}

TEST(clsVariant, ShortAndDamagedBuffersReadWhatIsThere)
{
    // A matching tag is enough for success; missing parts count as zero. The position follows the
    // stated length, not the bytes present: 4D 05 61 62 ends at 2 + 5 = 7 in a buffer of 4, and a
    // huge length stops at INT_MAX. An amount cut after D2 keeps its low seven bits, 0x52 = 82,
    // with count 0. A date-time that does not decode to a valid date ends up null.
    struct Case { Var v; const char* hex; std::string held; int pos; } cases[] = {
        {Text(""), "4D 05 61 62", "ab", 7},           // two of five bytes present
        {Text("x"), "4D 00", "", 2},
        {Text("x"), "4D", "", 1},
        {Text("x"), "4D FF FF FF FF FF FF FF FF 7F 61", "a", INT_MAX}, // a length near 2^63
        {Text("x"), "4D FF FF FF FF FF FF FF FF FF 01 61", "", 11},     // negative as 64 bits: empty
        {Int(5), "43 31 32", "12", -1},                 // no 0x09 at the end
        {Int(5), "43", "0", -1},
        {Int(5), "43 31 32 2E 39 09", "12", -1},
        {I64(5), "44 31 65 33 09", "1000", -1},         // not a plain integer: read as a number
        {I64(5), "44 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 39 09", "-9223372036854775808", -1},
        {U64(5), "45 2D 31 09", "18446744073709551615", -1},
        {Curr(1, 2), "4E D2", "82/0", 2},
        {Curr(1, 2), "4E", "0/0", 1},
        {Date(kDay), "4F 87 D0", "null", 3},
        {Date(kDay), "4F FF FF FF FF FF FF FF FF FF 01", "null", 11},
    };
    for (const Case& c : cases) {
        int pos = 0;
        // Returns true even for damaged input, so a caller cannot tell a short value from a
        // complete one by the result alone.
        EXPECT_TRUE(c.v->Deserialize(FromHex(c.hex), pos)) << c.hex;
        EXPECT_EQ(Held(*c.v), c.held) << c.hex;
        EXPECT_EQ(pos, c.pos) << c.hex;
    }
}

TEST(clsVariant, GettersConvertEveryKind)
{
    // One row holds the expected result of the getters for one value. Conversions that cannot hold
    // a value have fixed results instead of undefined ones, and the rows with infinity, NaN and
    // the range limits pin those down.
    struct Case {
        Var v;
        const char* text; // nullptr: not checked
        // For the integer kinds this is the low 32 bits of the value, not a clamped one:
        // 10000000000 is 0x2540BE400, and 0x540BE400 is 1410065408. A double is first cut to a
        // whole 64-bit number, so 3e10 becomes -64771072.
        int asInt;
        int64_t asInt64;
        // Negative numbers wrap to their two's complement, so the integer -1 is expected as
        // UINT64_MAX.
        uint64_t asUInt64;
        // Text is read afresh for this type and not derived from the integer result: "1e400" stops
        // at the e and gives 1 as an int, but overflows to infinity as a double.
        double asDouble; // NaN: expected NaN
        // For text this is not the same as a non-zero number: "it's" is true although it reads as
        // 0, and "06/05/2024" is false although it reads as 6. NaN counts as true.
        bool asBool;
        // A number read as a date is a day count with the time as its fraction: 739298.75 is
        // 2024-05-06 at 18:00, and a count that gives no valid date, such as 42, is null. Numbers
        // become amounts with two decimals, 42 giving 4200/2, and give 0/2 when the scaled value
        // does not fit 64 bits. An amount keeps its own count.
        std::string date, amount;
        // The literal form: numbers bare, booleans as words, text and dates in single quotes with
        // an inner quote doubled. An invalid date gives '0000-00-00'. As with the text, nullptr
        // skips the check.
        const char* literal;
        // The low 16 bits of the integer: 0x12345678 gives 0x5678. The field below holds the low 8
        // bits, here 0x78, and -7 gives 249.
        short asShort;
        unsigned char asUChar;
    } cases[] = {
        {Int(42), "42", 42, 42, 42, 42, true, "null", "4200/2", "42", 42, 42},
        {Int(-1), "-1", -1, -1, UINT64_MAX, -1, true, "null", "-100/2", "-1", -1, 255},
        {Int(0x12345678), "305419896", 0x12345678, 0x12345678, 0x12345678, 305419896, true, "null", "30541989600/2",
         "305419896", 0x5678, 0x78},
        {Int(739298), "739298", 739298, 739298, 739298, 739298, true, "2024-05-06 00:00:00000", "73929800/2", "739298",
         static_cast<short>(739298 & 0xFFFF), static_cast<unsigned char>(739298 & 0xFF)},
        {Bool(5), "5", 5, 5, 5, 5, true, "null", "500/2", "true", 5, 5},
        {Bool(0), "0", 0, 0, 0, 0, false, "null", "0/2", "false", 0, 0},
        {I64(10000000000LL), "10000000000", 1410065408, 10000000000LL, 10000000000ULL, 1e10, true, "null",
         "1000000000000/2", "10000000000", static_cast<short>(0xE400), 0x00},
        {I64(INT64_MIN), "-9223372036854775808", 0, INT64_MIN, 1ULL << 63, -9223372036854775808.0, true, "null", "0/2",
         "-9223372036854775808", 0, 0},
        {U64(UINT64_MAX), "18446744073709551615", -1, -1, UINT64_MAX, 18446744073709551616.0, true, "null", "0/2",
         "18446744073709551615", -1, 255},
        {Dbl(739298.5), "739298.5", 739298, 739298, 739298, 739298.5, true, "2024-05-06 12:00:00000", "73929850/2",
         "739298.5", static_cast<short>(739298 & 0xFFFF), static_cast<unsigned char>(739298 & 0xFF)},
        {Dbl(-2.7), "-2.7", -2, -2, static_cast<uint64_t>(-2), -2.7, true, "null", "-270/2", "-2.7", -2, 254},
        {Dbl(3e10), "30000000000", -64771072, 30000000000LL, 30000000000ULL, 3e10, true, "null", "3000000000000/2",
         "30000000000", static_cast<short>(0xAC00), 0x00},
        // Past the 64-bit range a double truncates to -2^63, whose low bits are 0.
        {Dbl(1e300), nullptr, 0, INT64_MIN, 1ULL << 63, 1e300, true, "null", "0/2", nullptr, 0, 0},
        {Dbl(-kInf), "-inf", 0, INT64_MIN, 1ULL << 63, -kInf, true, "null", "0/2", "-inf", 0, 0},
        {Dbl(kNaN), nullptr, 0, INT64_MIN, 1ULL << 63, kNaN, true, "null", "0/2", nullptr, 0, 0},
        {Dbl(9223372036854775808.0), "9223372036854775808", 0, INT64_MIN, 1ULL << 63, 9223372036854775808.0, true,
         "null", "0/2", "9223372036854775808", 0, 0},
        {Curr(12345, 3), "12.345", 12, 12, 12, 12.345, true, "null", "12345/3", "12.345", 12, 12},
        {Curr(-750, 2), "-7.5", -7, -7, static_cast<uint64_t>(-7), -7.5, true, "null", "-750/2", "-7.5", -7, 249},
        {Curr(73929875, 2), "739298.75", 739298, 739298, 739298, 739298.75, true, "2024-05-06 18:00:00000",
         "73929875/2", "739298.75", static_cast<short>(739298 & 0xFFFF), static_cast<unsigned char>(739298 & 0xFF)},
        {Curr(5, 25), "0", 0, 0, 0, 0, false, "null", "5/25", "0", 0, 0}, // a count past 18 reads as 0
        {Date(kDay), "06/05/2024", 101050375, 101050375, 101050375, 101050375.0, true, "2024-05-06 00:00:00000",
         "10105037500/2", "'2024-05-06 00:00:00'", static_cast<short>(0xE807), 0x07},
        {Date(kMoment), "06/05/2024 12:30:15.250", 101050375, static_cast<int64_t>(kMomentPacked), kMomentPacked,
         static_cast<double>(kMomentPacked), true, "2024-05-06 12:30:15250", "0/2", "'2024-05-06 12:30:15.250'",
         static_cast<short>(0xE807), 0x07},
        {Date(clsDateTime()), "", 0, 0, 0, 0, false, "null", "0/2", "'0000-00-00'", 0, 0},
        {Text("-12"), "-12", -12, -12, 12, -12, true, "null", "-1200/2", "'-12'", -12, 244},
        {Text("  -42"), "  -42", -42, 0, 0, -42, false, "null", "-4200/2", "'  -42'", -42, 214},
        {Text("it's"), "it's", 0, 0, 0, 0, true, "null", "0/2", "'it''s'", 0, 0},
        {Text("06/05/2024"), "06/05/2024", 6, 6, 6, 6, false, "2024-05-06 00:00:00000", "600/2", "'06/05/2024'", 6, 6},
        {Text("2024-05-06T12:00:00"), "2024-05-06T12:00:00", 2024, 2024, 2024, 2024, true, "2024-05-06 12:00:00000",
         "202400/2", "'2024-05-06T12:00:00'", 2024, 0xE8},
        {Text(""), "", 0, 0, 0, 0, false, "null", "0/2", "''", 0, 0},
        {Text("No"), "No", 0, 0, 0, 0, false, "null", "0/2", "'No'", 0, 0},
        {Text("1e400"), "1e400", 1, 1, 1, kInf, true, "null", "0/2", "'1e400'", 1, 1},
    };
    for (const Case& c : cases) {
        const clsVariant& v = *c.v;
        // Built before the checks so that a failure names the row by its held value.
        const std::string id = Held(v);
        if (c.text) {
            EXPECT_EQ(Bytes(v.ToString()), c.text) << id;
        }
        EXPECT_EQ(v.AsInt(), c.asInt) << id;
        EXPECT_EQ(v.AsLong(), c.asInt) << id;
        // The remaining widths are checked as casts of the tabled columns, so a signed and an
        // unsigned getter of the same size must agree bit for bit.
        EXPECT_EQ(v.AsULong(), static_cast<uint32_t>(c.asInt)) << id;
        EXPECT_EQ(v.AsShort(), c.asShort) << id;
        EXPECT_EQ(v.AsUShort(), static_cast<unsigned short>(c.asShort)) << id;
        EXPECT_EQ(v.AsChar(), static_cast<char>(c.asUChar)) << id;
        EXPECT_EQ(v.AsUChar(), c.asUChar) << id;
        EXPECT_EQ(v.AsInt64(), c.asInt64) << id;
        EXPECT_EQ(v.AsUInt64(), c.asUInt64) << id;
        if (std::isnan(c.asDouble)) {
            EXPECT_TRUE(std::isnan(v.AsDouble())) << id;
        } else {
            // Compared without tolerance: 12345 with three decimals must give exactly the double
            // written as 12.345.
            EXPECT_EQ(v.AsDouble(), c.asDouble) << id;
        }
        EXPECT_EQ(v.AsBool(), c.asBool) << id;
        EXPECT_EQ(Fields(v.AsDateTime()), c.date) << id;
        EXPECT_EQ(Amount(v.AsCurrency()), c.amount) << id;
        if (c.literal) {
            EXPECT_EQ(Bytes(v.ToLiteral()), c.literal) << id;
        }
    }
}

TEST(clsVariant, SettersConvertEveryKind)
{
    using Setter = std::function<void(clsVariant&)>;
    // Noon gives a day count with an exact fraction, 730406.5, which is what a text variant holds
    // after Set with this date-time.
    const clsDateTime noon2000(2000, 1, 1, 12, 0, 0);
    // The type of the argument inside each lambda selects the overload under test, hence the casts
    // and the braced uint32_t or int64_t values; simplifying them would test another path. Integer
    // and double targets store a date in its packed form, amounts and text as a day count.
    // Integers passed to a date-time are read as packed, so 5 is no valid date, while true leaves
    // the date as it was and false clears it. For amounts, a count of 25 becomes 18, where 3 *
    // 10^18 still fits 64 bits, and -4 becomes 2.
    struct Case { Var v; Setter set; std::string held; } cases[] = {
        // int kinds
        {Int(9), [](clsVariant& v) { v.SetText("12.9"); }, "12"},
        {Int(9), [](clsVariant& v) { v.SetText("-12.9"); }, "-12"},
        {Int(9), [](clsVariant& v) { v.SetText("abc"); }, "0"},
        {Int(9), [](clsVariant& v) { v.SetText(""); }, "0"},
        {Int(9), [](clsVariant& v) { v.SetText("1e10"); }, "1410065408"},
        {Int(9), [](clsVariant& v) { v.SetText("1e300"); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(3e10); }, "-64771072"},
        {Int(9), [](clsVariant& v) { v.Set(1e300); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(-1e300); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(kNaN); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(kInf); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(9223372036854775807.0); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(-9223372036854775808.0); }, "0"},
        {Int(9), [](clsVariant& v) { v.Set(uint32_t {0xFFFFFFFFu}); }, "-1"},
        {Int(9), [](clsVariant& v) { v.Set(int64_t {0x100000005LL}); }, "5"},
        {Int(9), [](clsVariant& v) { v.Set(uint64_t {UINT64_MAX}); }, "-1"},
        {Int(9), [](clsVariant& v) { v.Set(true); }, "1"},
        {Int(9), [](clsVariant& v) { v.Set(static_cast<short>(-3)); }, "-3"},
        {Int(9), [](clsVariant& v) { v.Set(static_cast<unsigned short>(65535)); }, "65535"},
        {Int(9), [](clsVariant& v) { v.Set(static_cast<char>(-1)); }, "-1"},
        {Int(9), [](clsVariant& v) { v.Set(static_cast<unsigned char>(255)); }, "255"},
        {Int(9), [&](clsVariant& v) { v.Set(kDay); }, "101050375"},
        {Int(9), [](clsVariant& v) { v.Set(clsCurrency(-12.99, 2)); }, "-12"},
        {Bool(1), [](clsVariant& v) { v.Set(5); }, "5"},
        {Bool(1), [](clsVariant& v) { v.Set(false); }, "0"},
        // 64-bit kinds
        {I64(9), [](clsVariant& v) { v.Set(-1); }, "-1"},
        {I64(9), [](clsVariant& v) { v.Set(uint32_t {0xFFFFFFFFu}); }, "4294967295"},
        {I64(9), [](clsVariant& v) { v.Set(uint64_t {UINT64_MAX}); }, "-1"},
        {I64(9), [](clsVariant& v) { v.Set(1e19); }, "-9223372036854775808"},
        {I64(9), [](clsVariant& v) { v.Set(-2.5); }, "-2"},
        {I64(9), [](clsVariant& v) { v.SetText("9007199254740993"); }, "9007199254740992"},
        {I64(9), [&](clsVariant& v) { v.Set(kMoment); }, std::to_string(static_cast<int64_t>(kMomentPacked))},
        {I64(9), [](clsVariant& v) { v.Set(clsCurrency(-7.5, 1)); }, "-7"},
        {U64(9), [](clsVariant& v) { v.Set(-1); }, "18446744073709551615"},
        {U64(9), [](clsVariant& v) { v.Set(static_cast<char>(-1)); }, "18446744073709551615"},
        {U64(9), [](clsVariant& v) { v.Set(static_cast<unsigned char>(255)); }, "255"},
        {U64(9), [](clsVariant& v) { v.Set(1e19); }, "9223372036854775808"},
        {U64(9), [](clsVariant& v) { v.Set(-1.0); }, "18446744073709551615"},
        {U64(9), [](clsVariant& v) { v.Set(kNaN); }, "9223372036854775808"},
        {U64(9), [&](clsVariant& v) { v.Set(kMoment); }, std::to_string(kMomentPacked)},
        // double
        {Dbl(9), [](clsVariant& v) { v.Set(-3); }, "-3"},
        {Dbl(9), [](clsVariant& v) { v.Set(true); }, "1"},
        {Dbl(9), [](clsVariant& v) { v.Set(uint64_t {UINT64_MAX}); }, "18446744073709551616"},
        {Dbl(9), [](clsVariant& v) { v.Set(int64_t {-5}); }, "-5"},
        {Dbl(9), [&](clsVariant& v) { v.Set(kDay); }, "101050375"},
        {Dbl(9), [](clsVariant& v) { v.Set(clsCurrency(12.34, 2)); }, "12.34"},
        {Dbl(9), [](clsVariant& v) { v.SetText("1,234.5"); }, "1234.5"},
        {Dbl(9), [](clsVariant& v) { v.Set(1.0 / 3); }, "0.3333333333"},
        {Dbl(9), [](clsVariant& v) { v.Set(3.0); }, "3"},
        // amount: numbers at the current count, text and amounts with their own
        {Curr(12345, 3), [](clsVariant& v) { v.Clear(); }, "0/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.SetText("7.5"); }, "750/2"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(3); }, "3000/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(true); }, "1000/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(-1.5); }, "-1500/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(uint32_t {7}); }, "7000/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(static_cast<unsigned char>(2)); }, "2000/3"},
        {Curr(12345, 3), [&](clsVariant& v) { v.Set(kMoment); }, "739298000/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(clsCurrency(1.5, 1)); }, "15/1"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(uint64_t {UINT64_MAX}); }, "0/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(kNaN); }, "0/3"},
        {Curr(12345, 3), [](clsVariant& v) { v.Set(1e300); }, "0/3"},
        // a count outside 0..18 (read from a foreign buffer) is clamped, never raised over
        {Curr(1, 25), [](clsVariant& v) { v.Set(3); }, "3000000000000000000/18"},
        {Curr(1, -4), [](clsVariant& v) { v.Set(3); }, "300/2"},
        // date-time: every stored value is validated
        {Date(kMoment), [](clsVariant& v) { v.SetText("06/05/2024"); }, "2024-05-06 00:00:00000"},
        {Date(kMoment), [](clsVariant& v) { v.SetText("junk"); }, "null"},
        {Date(kMoment), [](clsVariant& v) { v.Set(101050375); }, "2024-05-06 00:00:00000"},
        {Date(kMoment), [](clsVariant& v) { v.Set(uint32_t {101050375}); }, "2024-05-06 00:00:00000"},
        {Date(kMoment), [](clsVariant& v) { v.Set(-1); }, "null"},
        {Date(kMoment), [](clsVariant& v) { v.Set(true); }, "2024-05-06 12:30:15250"},
        {Date(kMoment), [](clsVariant& v) { v.Set(false); }, "null"},
        {Date(kDay), [](clsVariant& v) { v.Set(static_cast<int64_t>(kMomentPacked)); }, "2024-05-06 12:30:15250"},
        {Date(kDay), [](clsVariant& v) { v.Set(kMomentPacked); }, "2024-05-06 12:30:15250"},
        {Date(kMoment), [](clsVariant& v) { v.Set(101050375.9); }, "2024-05-06 00:00:00000"},
        {Date(kMoment), [](clsVariant& v) { v.Set(1e300); }, "null"},
        {Date(kMoment), [](clsVariant& v) { v.Set(kNaN); }, "null"},
        {Date(kMoment), [](clsVariant& v) { v.Set(clsCurrency(101050375.0, 2)); }, "2024-05-06 00:00:00000"},
        {Date(kMoment), [](clsVariant& v) { v.Set(static_cast<unsigned char>(5)); }, "null"},
        {Date(kMoment), [&](clsVariant& v) { v.Set(kDay); }, "2024-05-06 00:00:00000"},
        // text
        {Text("x"), [](clsVariant& v) { v.Set(int64_t {10000000000LL}); }, "10000000000"},
        {Text("x"), [&](clsVariant& v) { v.Set(noon2000); }, "730406.5"},
        {Text("x"), [](clsVariant& v) { v.Set(true); }, "1"},
        {Text("x"), [](clsVariant& v) { v.Set(false); }, "0"},
        {Text("x"), [](clsVariant& v) { v.Set(uint64_t {9007199254740993ULL}); }, "9007199254740992"},
        {Text("x"), [](clsVariant& v) { v.Set(uint64_t {UINT64_MAX}); }, "0"}, // past the 64-bit range through a double
        {Text("x"), [](clsVariant& v) { v.Set(uint32_t {4000000000u}); }, "4000000000"},
        {Text("x"), [](clsVariant& v) { v.Set('A'); }, "65"},
        {Text("x"), [](clsVariant& v) { v.Set(static_cast<char>(-56)); }, "-56"},
        {Text("x"), [](clsVariant& v) { v.Set(static_cast<unsigned char>(200)); }, "200"},
        {Text("x"), [](clsVariant& v) { v.Set(2.50); }, "2.5"},
        {Text("x"), [](clsVariant& v) { v.Set(clsCurrency(12.34, 2)); }, "12.34"},
        {Text("x"), [](clsVariant& v) { v.Set(Raw(5, 25)); }, "0"},
        {Text("x"), [](clsVariant& v) { v.SetText("  keep  "); }, "  keep  "},
    };
    for (const Case& c : cases) {
        // Taken before the setter runs, because the old value is gone afterwards. The case is
        // const, but constness does not pass through the unique_ptr, so its variant can still be
        // changed.
        const std::string before = Held(*c.v);
        c.set(*c.v);
        EXPECT_EQ(Held(*c.v), c.held) << static_cast<char>(c.v->TypeLetter()) << " from " << before;
    }
}

TEST(clsVariant, AssignCloneAndClearFollowTheTargetKind)
{
    // Assign reads the source through the getter of the target's kind, so results can differ from
    // Set with the same number. Bool takes 5 as true and stores 1, where Set(5) keeps 5. An amount
    // takes over the source's amount form: 2.345 becomes 235/2 even though the target had three
    // decimals, while Set with a double keeps the target's count. Text receives a date as
    // formatted text, not as a day count.
    struct Case { Var target; Var source; std::string held; } cases[] = {
        {Bool(0), Int(5), "1"},
        {Bool(1), Text("No"), "0"},
        {Bool(0), Dbl(kNaN), "1"},
        {Int(0), Text(" 42abc"), "42"},
        {Int(0), Dbl(-2.9), "-2"},
        {I64(0), U64(UINT64_MAX), "-1"},
        {U64(0), I64(-1), "18446744073709551615"},
        {Dbl(0), Curr(1234, 2), "12.34"},
        {Curr(1, 3), Curr(15, 1), "15/1"},
        {Curr(1, 3), Dbl(2.345), "235/2"},
        {Curr(1, 3), Date(kDay), "10105037500/2"},
        {Date(clsDateTime()), Dbl(739298.5), "2024-05-06 12:00:00000"},
        {Date(clsDateTime()), Text("06/05/2024 12:30"), "2024-05-06 12:30:00000"},
        // A date-time does not survive the trip through a double variant.
        {Date(kDay), Dbl(101050375), "null"},
        {Text("x"), Date(kMoment), "06/05/2024 12:30:15.250"},
        {Text("x"), Curr(-150, 2), "-1.5"},
    };
    for (const Case& c : cases) {
        c.target->Assign(*c.source);
        EXPECT_EQ(Held(*c.target), c.held) << Held(*c.source);
    }

    // The expected texts serve twice: clone is the value right after cloning and again after
    // assigning from the original, and zero is the value in between.
    struct Kind { Var v; std::string clone, zero; } kinds[] = {
        {Bool(7), "1", "0"}, // a clone of a boolean holds 1 or 0
        {Int(-7), "-7", "0"},
        {I64(-7), "-7", "0"},
        {U64(7), "7", "0"},
        {Dbl(7.25), "7.25", "0"},
        {Curr(725, 3), "725/3", "0/3"}, // the decimal count stays
        {Date(kMoment), "2024-05-06 12:30:15250", "null"},
        {Text("seven"), "seven", ""},
    };
    for (const Kind& k : kinds) {
        // The unique_ptr takes ownership of the clone and frees it at the end of the round.
        const Var copy(k.v->Clone());
        EXPECT_EQ(copy->TypeLetter(), k.v->TypeLetter());
        EXPECT_EQ(Held(*copy), k.clone);
        // A null source means clear. This also empties the clone, so the assignment from the
        // original below has to bring the value back by itself.
        copy->AssignOrClear(nullptr);
        EXPECT_EQ(Held(*copy), k.zero);
        copy->AssignOrClear(k.v.get());
        EXPECT_EQ(Held(*copy), k.clone);
    }
}

TEST(clsVariant, ComparesAcrossKinds)
{
    // The operators are tabled apart from the sign because NaN breaks the usual link: less and
    // equal both hold, and an amount against NaN even compares as 1. The kind on the left decides
    // how the two are compared: Int(2) equals the text "2.0" as a number, while the text "b" is
    // greater than Int(10) because both are compared as text. Text ignores case, and a date meets
    // a number as a day count.
    struct Case { Var a, b; int sign; bool equal, greater, less, greaterOrEqual, lessOrEqual; } cases[] = {
        {Int(2), Text("2.0"), 0, true, false, false, true, true},
        {Int(3), Dbl(2.5), 1, false, true, false, true, false},
        {Dbl(2.5), Int(3), -1, false, false, true, false, true},
        {I64(9007199254740993LL), U64(9007199254740992ULL), 0, true, false, false, true, true}, // as doubles
        {U64(UINT64_MAX), Int(-1), 1, false, true, false, true, false},
        // NaN on either side: equal, less and less-or-equal hold, the other two do not.
        {Dbl(kNaN), Int(1), 0, true, false, true, false, true},
        {Int(1), Dbl(kNaN), 0, true, false, true, false, true},
        {Curr(1, 2), Dbl(kNaN), 1, true, false, true, false, true},
        {Curr(150, 2), Curr(15, 1), 0, true, false, false, true, true},
        {Curr(151, 2), Dbl(1.5), 1, false, true, false, true, false},
        {Curr(INT64_MAX, 0), Curr(INT64_MAX, 18), 1, false, true, false, true, false},
        {Curr(5, 25), Int(1), -1, false, false, true, false, true}, // a count past 18 reads as 0
        {Text("abc"), Text("ABD"), -1, false, false, true, false, true},
        {Text("abc"), Text("ABC"), 0, true, false, false, true, true},
        {Text("b"), Int(10), 1, false, true, false, true, false},
        {Text(""), Text("a"), -1, false, false, true, false, true},
        {Date(kDay), Text("06/05/2024"), 0, true, false, false, true, true},
        {Date(clsDateTime(2024, 5, 6, 12, 0, 0)), Dbl(739298.5), 0, true, false, false, true, true},
        {Date(kMoment), Date(kDay), 1, false, true, false, true, false},
        {Date(clsDateTime()), Int(0), 0, true, false, false, true, true},
        {Date(clsDateTime()), Date(kDay), -1, false, false, true, false, true},
    };
    for (const Case& c : cases) {
        const std::string id = Held(*c.a) + " vs " + Held(*c.b);
        const int r = c.a->Compare(*c.b);
        // Reduces the result to -1, 0 or 1, since only the sign of Compare is relied on and not
        // its size.
        EXPECT_EQ((r > 0) - (r < 0), c.sign) << id;
        EXPECT_EQ(c.a->Equal(*c.b), c.equal) << id;
        EXPECT_EQ(c.a->Greater(*c.b), c.greater) << id;
        EXPECT_EQ(c.a->Less(*c.b), c.less) << id;
        EXPECT_EQ(c.a->GreaterOrEqual(*c.b), c.greaterOrEqual) << id;
        EXPECT_EQ(c.a->LessOrEqual(*c.b), c.lessOrEqual) << id;
    }
}

TEST(clsVariant, SavesToAndLoadsFromFiles)
{
    // The process id keeps test runs going on at the same time from writing to each other's file.
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("clsvariant-" + std::to_string(::getpid()) + ".bin");
    clsString buffer;
    {
        clsFile closed;
        // With no open file, SaveTo still fills the buffer and returns the length of the stored
        // form.
        EXPECT_EQ(Int(42)->SaveTo(closed, buffer), 4); // only built
        EXPECT_EQ(Hex(buffer), "43 34 32 09");
        clsFile out;
        ASSERT_TRUE(out.Open(clsString(path.c_str()), "wb"));
        EXPECT_EQ(Text("abc")->SaveTo(out, buffer), 5);
        // Twelve bytes: the tag, ten bytes for the negative value, and the decimal count.
        EXPECT_EQ(Curr(-150, 2)->SaveTo(out, buffer), 12);
        EXPECT_EQ(Int(42)->SaveTo(out, buffer), 4);
        // The buffer holds just the last value, so SaveTo replaces its content, unlike Serialize,
        // which appends.
        EXPECT_EQ(Hex(buffer), "43 34 32 09");
        // Closed before reading, so that buffered output has reached the file and the reader sees
        // the three values.
        ASSERT_TRUE(out.Close());
    }
    clsFile in;
    ASSERT_TRUE(in.Open(clsString(path.c_str()), "rb"));
    clsVariantString text;
    clsVariantCurrency amount;
    clsVariantInt number;
    // The values carry no index, so they must be loaded in the order they were saved; each call
    // returns the number of bytes its value takes up.
    EXPECT_EQ(text.LoadFrom(in, buffer), 5);
    EXPECT_EQ(Bytes(text.ToString()), "abc");
    EXPECT_EQ(amount.LoadFrom(in, buffer), 12);
    EXPECT_EQ(Amount(amount.AsCurrency()), "-150/2");
    EXPECT_FALSE(text.LoadFrom(in, buffer)); // a wrong tag: cleared, the file stays where it was
    EXPECT_EQ(Bytes(text.ToString()), "");
    // Succeeds only because the refused load above did not move the file past the integer.
    EXPECT_EQ(number.LoadFrom(in, buffer), 4);
    EXPECT_EQ(number.AsInt(), 42);
    // A non-zero value, so the check after the failed load can show that it was cleared.
    number.Set(5);
    EXPECT_EQ(number.LoadFrom(in, buffer), 0); // end of file
    EXPECT_EQ(number.AsInt(), 0);
    in.Close();

    // A text cut short by the end of the file is nothing valid.
    {
        clsFile out;
        ASSERT_TRUE(out.Open(clsString(path.c_str()), "wb"));
        // Announces five bytes of text but supplies two. Deserialize accepts the same bytes and
        // keeps "ab"; LoadFrom refuses them and returns 0, because from a file a cut value must
        // not pass for a whole one. The count of 4 leaves out the terminator of the literal.
        ASSERT_TRUE(out.Write("\x4D\x05\x61\x62", 4));
        ASSERT_TRUE(out.Close());
    }
    ASSERT_TRUE(in.Open(clsString(path.c_str()), "rb"));
    text.SetText("x");
    EXPECT_EQ(text.LoadFrom(in, buffer), 0);
    EXPECT_EQ(Bytes(text.ToString()), "");
    in.Close();
    clsFile closed;
    // A file that was never opened gives the same result as the end of a file: 0 bytes and no
    // error.
    EXPECT_EQ(number.LoadFrom(closed, buffer), 0);
    std::filesystem::remove(path);
}

// Positions are 32-bit: a value read near the 2 GiB mark is kept only when the file can still be
// placed after it. A sparse file keeps the test small.
TEST(clsVariant, LoadFromNearTheLargestPositionNeverWraps)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("clsvariant-far-" + std::to_string(::getpid()) + ".bin");
    // The stored value takes 5 bytes: tag, length and "abc". From INT_MAX - 5 it ends exactly at
    // INT_MAX, which an int can still hold. From INT_MAX - 2 it would end 3 past that, and the sum
    // would overflow, so the load has to be refused and the text cleared.
    struct Case { int start; int result; int positionAfter; const char* text; } cases[] = {
        {INT_MAX - 5, 5, INT_MAX, "abc"},    // ends exactly at the largest position
        {INT_MAX - 2, 0, INT_MAX - 2, ""},  // would end past it: nothing read, file left in place
    };
    for (const Case& c : cases) {
        {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            ASSERT_NE(f, nullptr);
            // Seeking past the end and then writing leaves a gap that reads as zeros and takes no
            // disk space where the file system supports sparse files. The second case makes the
            // file longer than INT_MAX bytes, so off_t has to be 64 bits wide.
            ASSERT_EQ(::fseeko(f, c.start, SEEK_SET), 0);
            // The literal is split because a hex escape takes in all hex digits that follow:
            // written as one piece, \x03abc would be a single escape and not a length followed by
            // text.
            ASSERT_EQ(std::fwrite("\x4D\x03" "abc", 1, 5, f), 5u);
            ASSERT_EQ(std::fclose(f), 0);
        }
        clsFile in;
        ASSERT_TRUE(in.Open(clsString(path.c_str()), "rb"));
        ASSERT_TRUE(in.Seek(c.start));
        clsVariantString text;
        text.SetText("x");
        clsString buffer;
        EXPECT_EQ(text.LoadFrom(in, buffer), c.result) << c.start;
        EXPECT_EQ(Bytes(text.ToString()), c.text) << c.start;
        // On success the position is just after the value; on refusal it is back at the start, so
        // another read could be tried from there.
        EXPECT_EQ(in.Tell(), c.positionAfter) << c.start;
    }
    std::filesystem::remove(path);
}

TEST(clsOrtaBlob, StartsEmptyAndResetsOnRequest)
{
    // An id of -1, type 0 and flag 1 are the starting state, and also the state that SetText
    // restores when its second argument is true.
    clsOrtaBlob blob;
    EXPECT_EQ(blob.id, -1);
    EXPECT_EQ(blob.type, 0);
    EXPECT_EQ(blob.flag, 1);
    EXPECT_TRUE(blob.data.IsEmpty());
    EXPECT_TRUE(blob.fileName.IsEmpty());

    clsString bytes;
    // The length is given because of the zero byte in the middle; taken as a plain C string, the
    // value would end after the "a".
    bytes.SetBytes("a\0b", 3);
    clsOrtaBlob held(bytes);
    EXPECT_EQ(Bytes(held.Text()), std::string("a\0b", 3));
    EXPECT_EQ(held.id, -1);

    // All four fields are moved away from their defaults, so that the two SetText calls below show
    // which ones each of them touches.
    held.id = 12;
    held.type = 3;
    held.flag = 0;
    held.fileName = "page.jpg";
    // With false only the content changes, and the id, type and flag set above stay.
    held.SetText(clsString("new"), false);
    EXPECT_EQ(held.id, 12);
    EXPECT_EQ(held.type, 3);
    EXPECT_EQ(held.flag, 0);
    EXPECT_EQ(Bytes(held.Text()), "new");
    held.SetText(clsString("again"), true);
    EXPECT_EQ(held.id, -1);
    EXPECT_EQ(held.type, 0);
    EXPECT_EQ(held.flag, 1);
    // The file name is not part of the reset: it survives even when id, type and flag go back to
    // their defaults, so reusing a blob for other content means setting the name separately.
    EXPECT_EQ(Bytes(held.fileName), "page.jpg");
    EXPECT_EQ(Bytes(held.data), "again");
}
