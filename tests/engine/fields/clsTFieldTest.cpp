/*
 * Checks the value fields that a row is made of: how a column letter picks the class, how values
 * convert on the way in and out, and how fields are exported, compared, cloned and stored. The
 * case tables drive fields through the clsField base, and results are mostly judged by the text
 * form, because the getters read that form too. A small derived text field separates what is
 * stored from what is shown, which reveals the route each operation takes. Storage is checked
 * last, with exact bytes and with round trips through a file and a buffer.
 */
#include "clsTField.h"

#include "FieldTestFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <typeinfo>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsVariant;

namespace {

// A field as a row makes it: from the column letter, then set from the empty text.
std::unique_ptr<clsField> Field(char letter)
{
    // The factory hands over ownership and may answer null, as it does for ftFormula, so the text
    // is set only on a field that exists.
    std::unique_ptr<clsField> f(NewFieldForLetter(letter));
    if (f) f->SetText(quilbase::EmptyString, 0);
    return f;
}

std::string Text(const clsField& f) { return std::string(f.GetText(0).c_str(), f.GetText(0).Length()); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
// The last argument carries seconds and milliseconds together: 15250 is 15.250 seconds, as the
// expected date text below shows.
const clsDateTime kDate(2024, 5, 6, 12, 30, 15250);

// A field derived from the text field that, like a formula field, ignores the typed setters and
// shows an empty text to every getter while keeping what SetText stored.
class EmptyShowingTextField : public clsTStringField {
public:
    // The getters fetch the value through this pointer, so overriding it makes them all see the
    // empty text.
    const clsString* GetValuePtr() const override { return &shown; }
    // The typed setters that end in SetValue lose their value here. SetText, SetCurrency and
    // ImportText store without passing through it.
    void SetValue(const clsString&) override {}
    const clsString& Stored() const { return value; }

private:
    clsString shown;
};

} // namespace

TEST(clsTField, LettersChooseTheFieldClass)
{
    struct Case {
        char letter;
        const char* newText; // nullptr: an array field, created empty
    };
    const Case cases[] = {
        {'B', "0"}, {'C', "0"}, {'D', ""}, {'F', "0"}, {'H', ""}, {'I', "0"}, {'L', "0"},
        {'S', "0"}, {'U', "0"}, {'T', ""}, {'X', ""}, {'x', ""}, {'7', ""}, {'b', nullptr},
        {'c', nullptr}, {'d', nullptr}, {'f', nullptr}, {'h', nullptr}, {'i', nullptr}, {'l', nullptr},
        {'s', nullptr}, {'t', nullptr}, {'u', nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        std::unique_ptr<clsField> f(NewFieldForLetter(c.letter));
        ASSERT_NE(f, nullptr);
        // Array fields get no empty text in this test: they must start with no elements, while a
        // scalar field holds one value once its text is set.
        if (!c.newText) {
            EXPECT_EQ(f->GetCount(), 0);
            continue;
        }
        f->SetText(quilbase::EmptyString, 0);
        EXPECT_EQ(f->GetCount(), 1);
        EXPECT_EQ(Text(*f), c.newText);
    }
    // Lower case does not always mean an array: 'x' gives a text field. 'I' is the short type, and
    // the int type has the letter 'L'.
    EXPECT_NE(dynamic_cast<clsTStringField*>(Field('x').get()), nullptr);
    EXPECT_NE(dynamic_cast<clsTField<short>*>(Field('I').get()), nullptr);
    EXPECT_EQ(NewFieldForLetter(ftFormula), nullptr);
}

// The target type decides the outcome. A text field writes SetChar('A') as the number 65 and 0xE9
// as -23, since char is signed here, while a char field given the text "65" keeps only its first
// character, '6'. A bool field turns 0.5 into true because it tests for non-zero and does not
// truncate first.
TEST(clsTField, SettersConvertIntoTheFieldType)
{
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        std::string text;
    };
    // The table's lambdas capture this by reference, so it has to outlive them. With two decimals
    // 12.5 shows as 12.50 in a text field, while an int field keeps 12.
    const clsCurrency amount(12.5, 2);
    // Integers that do not fit keep their low bits: 65537 becomes 1 in a short, 70000 becomes 4464
    // (70000 - 65536), and 321 becomes 65, or 'A', in a char. The same holds for doubles put into
    // an int: 2^32 gives 0 and 2^31 gives -2147483648. In a uint64 field NaN and 1e30 both end as
    // 2^63. In a date field the fraction is the time of day, so .75 is 18:00.
    const Case cases[] = {
        {"text SetChar A", 'T', [](clsField& f) { f.SetChar('A', 0); }, "65"},
        {"text SetChar E9", 'T', [](clsField& f) { f.SetChar(static_cast<char>(0xE9), 0); }, "-23"},
        {"text SetBool", 'T', [](clsField& f) { f.SetBool(true, 0); }, "1"},
        {"text SetInt", 'T', [](clsField& f) { f.SetInt(-5, 0); }, "-5"},
        {"text SetDouble", 'T', [](clsField& f) { f.SetDouble(2.5, 0); }, "2.5"},
        {"text SetUInt64 max", 'T', [](clsField& f) { f.SetUInt64(kMaxU64, 0); }, "18446744073709551615"},
        {"text SetCurrency", 'T', [&](clsField& f) { f.SetCurrency(amount, 0); }, "12.50"},
        {"text SetDateTime", 'T', [](clsField& f) { f.SetDateTime(clsDateTime(2024, 5, 6), 0); }, "101050375"},
        {"int SetDouble 2^32", 'L', [](clsField& f) { f.SetDouble(4294967296.0, 0); }, "0"},
        {"int SetDouble 2^31", 'L', [](clsField& f) { f.SetDouble(2147483648.0, 0); }, "-2147483648"},
        {"int SetDouble NaN", 'L', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"int SetDouble infinity", 'L', [](clsField& f) { f.SetDouble(HUGE_VAL, 0); }, "0"},
        {"int SetDouble -2.7", 'L', [](clsField& f) { f.SetDouble(-2.7, 0); }, "-2"},
        {"int SetUInt64 low bits", 'L', [](clsField& f) { f.SetUInt64(0x100000005ULL, 0); }, "5"},
        {"int SetCurrency", 'L', [&](clsField& f) { f.SetCurrency(amount, 0); }, "12"},
        {"int SetText atol", 'L', [](clsField& f) { f.SetText("  -12x", 0); }, "-12"},
        {"int SetChar", 'L', [](clsField& f) { f.SetChar('A', 0); }, "65"},
        {"short SetInt low bits", 'I', [](clsField& f) { f.SetInt(65537, 0); }, "1"},
        {"short SetText truncated", 'I', [](clsField& f) { f.SetText("70000", 0); }, "4464"},
        {"char SetInt 321", 'H', [](clsField& f) { f.SetInt(321, 0); }, "A"},
        {"char SetDouble -1.9", 'H', [](clsField& f) { f.SetDouble(-1.9, 0); }, "\xFF"},
        {"char SetText 65", 'H', [](clsField& f) { f.SetText("65", 0); }, "6"},
        {"char SetInt 0", 'H', [](clsField& f) { f.SetInt(0, 0); }, ""},
        {"uint64 SetInt -1", 'U', [](clsField& f) { f.SetInt(-1, 0); }, "18446744073709551615"},
        {"uint64 SetDouble -1.5", 'U', [](clsField& f) { f.SetDouble(-1.5, 0); }, "18446744073709551615"},
        {"uint64 SetDouble 1e30", 'U', [](clsField& f) { f.SetDouble(1e30, 0); }, "9223372036854775808"},
        {"uint64 SetDouble NaN", 'U', [](clsField& f) { f.SetDouble(kNaN, 0); }, "9223372036854775808"},
        {"uint64 SetText", 'U', [](clsField& f) { f.SetText("18446744073709551615", 0); }, "18446744073709551615"},
        {"bool SetText blank yes", 'B', [](clsField& f) { f.SetText(" yes", 0); }, "0"},
        {"bool SetText yes", 'B', [](clsField& f) { f.SetText("yes", 0); }, "1"},
        {"bool SetDouble NaN", 'B', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"bool SetDouble 0.5", 'B', [](clsField& f) { f.SetDouble(0.5, 0); }, "1"},
        {"bool SetUInt64 2^32", 'B', [](clsField& f) { f.SetUInt64(0x100000000ULL, 0); }, "1"},
        {"double SetUInt64 max", 'F', [](clsField& f) { f.SetUInt64(kMaxU64, 0); }, "18446744073709551616"},
        {"double SetInt", 'F', [](clsField& f) { f.SetInt(-3, 0); }, "-3"},
        {"float SetDouble 0.1", 'S', [](clsField& f) { f.SetDouble(0.1, 0); }, "0.1000000015"},
        {"float SetText", 'S', [](clsField& f) { f.SetText("0.5", 0); }, "0.5"},
        {"amount SetInt", 'C', [](clsField& f) { f.SetInt(3, 0); }, "3"},
        {"amount SetDouble", 'C', [](clsField& f) { f.SetDouble(7.5, 0); }, "7.5"},
        {"amount SetText", 'C', [](clsField& f) { f.SetText("1.005", 0); }, "1"},
        {"date SetText", 'D', [](clsField& f) { f.SetText("06/05/2024", 0); }, "06/05/2024"},
        {"date SetInt packed", 'D', [](clsField& f) { f.SetInt(101050375, 0); }, "06/05/2024"},
        {"date SetInt invalid", 'D', [](clsField& f) { f.SetInt(5, 0); }, ""},
        {"date SetBool", 'D', [](clsField& f) { f.SetBool(true, 0); }, ""},
        {"date SetDouble", 'D', [](clsField& f) { f.SetDouble(739298.75, 0); }, "06/05/2024 18:00:00"},
        {"date SetDateTime", 'D', [](clsField& f) { f.SetDateTime(kDate, 0); }, "06/05/2024 12:30:15.250"},
        {"date SetDouble NaN", 'D', [](clsField& f) { f.SetDouble(kNaN, 0); }, ""},
        {"amount SetDouble NaN", 'C', [](clsField& f) { f.SetDouble(kNaN, 0); }, "0"},
        {"float SetDouble 1e300", 'S', [](clsField& f) { f.SetDouble(1e300, 0); }, "inf"},
        {"uint64 SetDouble -2^63", 'U', [](clsField& f) { f.SetDouble(-9223372036854775808.0, 0); }, "9223372036854775808"},
        {"uint64 SetDouble 2^63", 'U', [](clsField& f) { f.SetDouble(9223372036854775808.0, 0); }, "9223372036854775808"},
        {"date SetCurrency", 'D', [&](clsField& f) { f.SetCurrency(amount, 0); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Field(c.letter);
        c.set(*f);
        EXPECT_EQ(Text(*f), c.text);
        // A setter replaces the single value; it must not add a second one.
        EXPECT_EQ(f->GetCount(), 1);
    }
}

// Numbers are read back from the text, which explains some odd pairs. The double 0.5 reads as
// false although a bool field set from 0.5 holds true, and 06/05/2024 reads as the number 6 but as
// the character '0' and as false.
TEST(clsTField, GettersReadTheTextForm)
{
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        int asInt;
        char asChar;
        bool asBool;
        double asDouble;
        int64_t asInt64;
    };
    const Case cases[] = {
        {"new int", 'L', [](clsField&) {}, 0, '0', false, 0.0, 0},
        {"int 65", 'L', [](clsField& f) { f.SetInt(65, 0); }, 65, '6', true, 65.0, 65},
        {"double 0.5", 'F', [](clsField& f) { f.SetDouble(0.5, 0); }, 0, '0', false, 0.5, 0},
        {"double 1.5", 'F', [](clsField& f) { f.SetDouble(1.5, 0); }, 1, '1', true, 1.5, 1},
        {"double 2.75", 'F', [](clsField& f) { f.SetDouble(2.75, 0); }, 2, '2', true, 2.75, 2},
        {"double -2.75", 'F', [](clsField& f) { f.SetDouble(-2.75, 0); }, -2, '-', true, -2.75, -2},
        {"text -12", 'T', [](clsField& f) { f.SetText("-12", 0); }, -12, '-', true, -12.0, -12},
        {"empty text", 'T', [](clsField&) {}, 0, 0, false, 0.0, 0},
        {"date", 'D', [](clsField& f) { f.SetText("06/05/2024", 0); }, 6, '0', false, 6.0, 6},
        {"bool true", 'B', [](clsField& f) { f.SetBool(true, 0); }, 1, '1', true, 1.0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Field(c.letter);
        c.set(*f);
        // A scalar field ignores the array index, so 7 reads the same value as 0 would.
        EXPECT_EQ(f->GetInt(7), c.asInt);
        EXPECT_EQ(f->GetChar(7), c.asChar);
        EXPECT_EQ(f->GetBool(7), c.asBool);
        EXPECT_EQ(f->GetDouble(7), c.asDouble);
        EXPECT_EQ(f->GetText(0).ToInt64(0), c.asInt64); // what GetInt64 reads
    }

    clsTField<double> real;
    real.SetDouble(-2.75, 0);
    EXPECT_EQ(real.GetInt64(0), -2);
    clsTStringField big;
    // Beyond the 32-bit range, so a detour through int would show.
    big.SetText("-9000000000", 0);
    EXPECT_EQ(big.GetInt64(0), -9000000000LL);
    big.SetText("", 0);
    EXPECT_EQ(big.GetInt64(0), 0);

    clsTField<clsCurrency> amount;
    amount.SetValue(clsCurrency(12.345, 3));
    EXPECT_EQ(Text(amount), "12.345");
    // GetCurrency brings the amount to two decimals, with the value counted in hundredths: 12.345
    // is rounded to 12.35 and held as 1235. The text form keeps all three decimals.
    EXPECT_EQ(amount.GetCurrency(0).decimals, 2);
    EXPECT_EQ(amount.GetCurrency(0).value, 1235);
    clsTStringField text;
    // The largest uint64 does not fit a signed 64-bit number, so the text must be read as
    // unsigned.
    text.SetText("18446744073709551615", 0);
    EXPECT_EQ(text.GetUInt64(0), kMaxU64);
    text.SetText("06/05/2024 12:30", 0);
    EXPECT_STREQ(text.GetDateTime(0).ToIso().c_str(), "2024-05-06 12:30:00");
    // A stored amount whose decimal count means nothing reads as 0 instead of raising.
    amount.SetValue(clsCurrency(1.0, 2));
    // Writes straight into the stored amount, past SetValue, to plant a decimal count of 40. The
    // comparison below has to cope with it as well as the text form.
    const_cast<clsCurrency*>(amount.GetValuePtr())->decimals = 40;
    EXPECT_EQ(Text(amount), "0");
    EXPECT_EQ(amount.Compare(&amount), 0);
}

TEST(clsTField, TextsTravelQuotedWithLineEndsAsTheSeparator)
{
    struct Case {
        const char* name;
        const char* import;
        const char* separator;
        std::string stored;
        std::string exported;
    };
    // Import strips either kind of quote, halves doubled ones and turns the separator into a line
    // end; export reverses this and uses double quotes. The separator matches in either case, so
    // "aXb" with separator "x" is stored as two lines and leaves as "axb": the capital is not
    // kept. An empty separator splits nothing.
    const Case cases[] = {
        {"single quotes", "'it''s'", ";", "it's", "\"it's\""},
        {"separator", "a;b", ";", "a\r\nb", "\"a;b\""},
        {"separator ignoring case", "aXb", "x", "a\r\nb", "\"axb\""},
        {"double quotes inside", "\"say \"\"hi\"\"\"", ";", "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"empty separator", "'a;b'", "", "a;b", "\"a;b\""},
        {"empty separator drops line ends", "x", "", "x", "\"x\""},
        {"empty", "", ";", "", "\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clsTStringField f;
        f.ImportText(c.import, c.separator);
        EXPECT_EQ(Text(f), c.stored);
        EXPECT_EQ(std::string(f.ExportText(c.separator).c_str()), c.exported);
    }
    clsTStringField lines;
    // A stored line end becomes the separator on export. With an empty one it vanishes and the
    // lines run together as "ab"; with ";" the result is "a;b", five characters with its quotes.
    lines.SetText("a\r\nb", 0);
    EXPECT_EQ(std::string(lines.ExportText("").c_str()), "\"ab\"");
    EXPECT_EQ(lines.ExportText(";").Length(), 5);

    auto number = Field('L');
    number->ImportText("7", ";");
    EXPECT_EQ(std::string(number->ExportText(";").c_str()), "7");
    // Only text fields deal with quotes. A number is exported bare, and on import the leading
    // quote stops the conversion at once, leaving 0.
    number->ImportText("'5'", ";");
    EXPECT_EQ(Text(*number), "0");
}

TEST(clsTField, VariantsByElementType)
{
    struct Case {
        char letter;
        const char* text;
        // The variant's own type letter, which differs from the column letter: an 'L' column (int)
        // gives a 'C' variant, and an 'F' column (double) gives an 'L' one.
        int kind; // 0: no variant
        const char* shown;
    };
    const Case cases[] = {
        {'T', "abc", 'M', "abc"},     {'L', "42", 'C', "42"},     {'B', "1", 'B', "1"},
        {'U', "7", 'E', "7"},         {'F', "2.5", 'L', "2.5"},   {'D', "06/05/2024", 'O', "06/05/2024"},
        {'C', "12.5", 'N', "12.5"},   {'I', "3", 0, nullptr},     {'H', "x", 0, nullptr},
        {'S', "1.5", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        auto f = Field(c.letter);
        f->SetText(c.text, 0);
        // The caller owns the variant. Short, char and float fields have no variant type and
        // answer null.
        std::unique_ptr<clsVariant> v(f->GetVariant(0));
        if (c.kind == 0) {
            EXPECT_EQ(v, nullptr);
            continue;
        }
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->TypeLetter(), c.kind);
        EXPECT_EQ(std::string(v->ToString().c_str()), c.shown);
    }
}

TEST(clsTField, ComparisonsOrderSameTypesOnly)
{
    struct Case {
        const char* name;
        char a;
        const char* aText;
        char b; // 0: a null other
        const char* bText;
        int compare;
        int compareSame;
    };
    // Fields of different types answer 1 whichever side asks, as int against text and text against
    // int show, so the result gives no usable order across types. Within a type the value's own
    // rules count: 0xE9 is a negative char and comes before 'A', and the largest uint64 comes
    // after 1, which a signed comparison would reverse.
    const Case cases[] = {
        {"text ignoring case", 'T', "abc", 'T', "ABC", 0, 0},
        {"shorter text first", 'T', "ab", 'T', "abc", -1, -1},
        {"int with text", 'L', "5", 'T', "5", 1, 1},
        {"text with int", 'T', "5", 'L', "5", 1, 1},
        {"int with short", 'L', "1", 'I', "1", 1, 1},
        {"null other", 'L', "1", 0, nullptr, 1, 1},
        {"signed chars", 'H', "\xE9", 'H', "A", -1, -1},
        {"ints", 'L', "-3", 'L', "2", -1, -1},
        {"uint64 unsigned", 'U', "18446744073709551615", 'U', "1", 1, 1},
        {"bools", 'B', "0", 'B', "1", -1, -1},
        {"doubles", 'F', "2.5", 'F', "2.5", 0, 0},
        {"later date", 'D', "07/05/2024", 'D', "06/05/2024", 1, 1},
        {"date after null", 'D', "07/05/2024", 'D', "", 1, 1},
        {"amounts", 'C', "1.5", 'C', "1.49", 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Field(c.a);
        a->SetText(c.aText, 0);
        // Stays null for the case without a second letter, so both comparisons are also tried with
        // a null argument.
        std::unique_ptr<clsField> b;
        if (c.b) {
            b = Field(c.b);
            b->SetText(c.bText, 0);
        }
        EXPECT_EQ(a->Compare(b.get()), c.compare);
        EXPECT_EQ(a->CompareSame(b.get()), c.compareSame);
    }

    // NaN is neither below nor above 1.0, so both directions answer 0. Equality here means only
    // that no order was found.
    clsTField<double> nan, one;
    nan.SetDouble(kNaN, 0);
    one.SetDouble(1.0, 0);
    EXPECT_EQ(nan.CompareSame(&one), 0);
    EXPECT_EQ(one.CompareSame(&nan), 0);
    clsTField<clsCurrency> a, b;
    // The two amounts hold 150 hundredths and 15 tenths; they are equal only if the comparison
    // takes the decimal counts into account.
    a.SetValue(clsCurrency(1.5, 2));
    b.SetValue(clsCurrency(1.5, 1));
    EXPECT_EQ(a.Compare(&b), 0);
}

TEST(clsTField, DerivedTextFieldsFollowTheRouting)
{
    EmptyShowingTextField derived;
    clsTStringField plain;
    plain.SetText("abc", 0);
    // A text field and a field derived from it compare as texts, in both directions.
    EXPECT_EQ(plain.Compare(&derived), 1);
    // The derived field takes part with the empty text it shows, so it comes before "abc" and
    // equals an empty text field.
    EXPECT_EQ(derived.Compare(&plain), -1);
    clsTStringField empty;
    EXPECT_EQ(empty.Compare(&derived), 0);
    auto number = Field('L');
    EXPECT_EQ(number->Compare(&derived), 1);

    // These six setters all arrive at the overridden SetValue, so neither the shown nor the stored
    // text changes.
    derived.SetInt(5, 0);
    derived.SetDouble(2.5, 0);
    derived.SetUInt64(7, 0);
    derived.SetBool(true, 0);
    derived.SetChar('A', 0);
    derived.SetDateTime(kDate, 0);
    EXPECT_EQ(Text(derived), "");
    EXPECT_TRUE(derived.Stored().IsEmpty());
    std::unique_ptr<clsField> clone(derived.Clone());
    EXPECT_EQ(Text(*clone), "");

    derived.SetText("x", 0);
    EXPECT_EQ(Text(derived), "");
    // Clone copies the stored text into a plain text field. The copy no longer hides its value, so
    // it shows "x" where the original shows nothing.
    clone.reset(derived.Clone());
    EXPECT_EQ(typeid(*clone), typeid(clsTStringField));
    EXPECT_EQ(Text(*clone), "x");

    // An amount is stored as its text with all its decimals, and it gets past the overridden
    // SetValue.
    derived.SetCurrency(clsCurrency(1.5, 2), 0);
    EXPECT_EQ(std::string(derived.Stored().c_str()), "1.50");
    derived.ImportText("'q'", ";");
    EXPECT_EQ(std::string(derived.Stored().c_str()), "q");
    // Import has stored "q", but export reads the shown value, so only the empty quotes come out.
    EXPECT_EQ(std::string(derived.ExportText(";").c_str()), "\"\"");
    EXPECT_EQ(derived.GetInt(0), 0);
    EXPECT_EQ(derived.GetCurrency(0).decimals, 2);
    EXPECT_FALSE(derived.GetDateTime(0).IsValid());
    std::unique_ptr<clsVariant> v(derived.GetVariant(0));
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(v->TypeLetter(), 'M');
    EXPECT_TRUE(v->ToString().IsEmpty());
}

TEST(clsTField, CloneIsIndependentAndStorageUsesTheValue)
{
    TempFile file;
    struct Case {
        char letter;
        const char* text;
        std::string fileHex;
    };
    // The bytes are the bare values in little-endian order: 258 is 0x0102 and is written as 02 01.
    // A text has its length in front, and an empty date is a single zero byte. The amount 12.5
    // starts with E2 04, which is 0x04E2 or 1250, followed by its decimal count 2, in 16 bytes
    // altogether.
    const Case cases[] = {
        {'L', "1", "01 00 00 00"},
        {'I', "-2", "FE FF"},
        {'B', "1", "01"},
        {'F', "1", "00 00 00 00 00 00 F0 3F"},
        {'T', "abc", "03 61 62 63"},
        {'D', "", "00"},
        {'C', "12.5", "E2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00"},
        {'H', "A", "41"},
        {'S', "1", "00 00 80 3F"},
        {'U', "258", "02 01 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(1, c.letter));
        auto f = Field(c.letter);
        f->SetText(c.text, 0);
        std::unique_ptr<clsField> clone(f->Clone());
        EXPECT_EQ(typeid(*clone), typeid(*f));
        EXPECT_EQ(clone->CompareSame(f.get()), 0);
        const std::string before = Text(*f);
        // Changing the clone must leave the original's text alone; a shared value would show in
        // the next line.
        clone->SetText("0", 0);
        EXPECT_EQ(Text(*f), before);

        EXPECT_EQ(Hex(file.Written([&](clsFile& out) { f->WriteToFile(0, out); })), c.fileHex);
        // What is written with 99 has to be read with 99 again; the byte table above holds for 0
        // only.
        const std::string keyed = file.Written([&](clsFile& out) { f->WriteToFile(99, out); });
        auto back = Field(c.letter);
        file.Read(keyed, [&](clsFile& in) { back->ReadFromFile(99, in); });
        EXPECT_EQ(back->CompareSame(f.get()), 0);

        clsString buffer;
        f->AppendToBuffer(99, buffer);
        auto fromBuffer = Field(c.letter);
        // The return value is the number of bytes used. It has to cover the whole buffer, or a
        // reader would go on from the wrong place.
        EXPECT_EQ(fromBuffer->ReadFromBuffer(99, buffer.c_str(), buffer.Length()), buffer.Length());
        EXPECT_EQ(fromBuffer->CompareSame(f.get()), 0);
        // A negative length counts as nothing to read: no bytes are used.
        EXPECT_EQ(fromBuffer->ReadFromBuffer(99, buffer.c_str(), -1), 0);
    }
}
