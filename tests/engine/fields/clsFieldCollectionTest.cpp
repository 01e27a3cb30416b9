/*
 * Exercises array fields through the clsField interface: growth on set, conversion between element
 * types, text import and export, comparison, file and buffer forms, and cloning. Array creates an
 * empty field from a type letter and Elements joins its contents, so that one table of cases can
 * cover many element types. The file tests write plain and keyed bytes through TempFile, read them
 * into an array that already holds an element, and check that the new ones are appended. The
 * damaged-input cases rely on that same first element to show what a refused read left behind.
 */
#include "clsFieldCollection.h"

#include "FieldTestFiles.h"
#include "clsTField.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <typeinfo>
#include <vector>

using namespace ortanis;
using fieldtest::Hex;
using fieldtest::TempFile;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;
using quilbase::clsVariant;

namespace {

// The factory returns a raw pointer that the caller must delete, so it is wrapped at once. Letters
// used here: l int, i short, h char, b bool, u uint64, s float, f double, c amount, d date, t
// text.
std::unique_ptr<clsField> Array(char letter) { return std::unique_ptr<clsField>(NewFieldForLetter(letter)); }

std::string Str(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

// The elements' texts joined by "|".
std::string Elements(const clsField& f)
{
    // An empty array and an array with a single empty text both come out as "", so tests that must
    // tell them apart check GetCount as well.
    std::string out;
    for (int i = 0; i < f.GetCount(); ++i) {
        if (i > 0) out += '|';
        out += Str(f.GetText(i));
    }
    return out;
}

constexpr uint64_t kMaxU64 = std::numeric_limits<uint64_t>::max();
// A non-zero key, so that the stored element bytes differ from the plain ones; key 0 leaves them
// as they are.
constexpr uint64_t kKey = 0x0F1E2D3C4B5A6978ULL;

} // namespace

TEST(clsFieldCollection, SettersGrowTheArrayUpToTheirIndex)
{
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        std::string elements;
    };
    // Setting index 3 of an empty int array fills 0 to 2 with the type's empty value, giving
    // "0|0|0|7"; texts, dates and chars fill with values that read as "". A negative index, or one
    // at or above kMaxArrayElements, changes nothing.
    const Case cases[] = {
        {"int at 3", 'l', [](clsField& f) { f.SetInt(7, 3); }, "0|0|0|7"},
        {"text at 2", 't', [](clsField& f) { f.SetText("x", 2); }, "||x"},
        {"negative index", 'l', [](clsField& f) { f.SetInt(5, -1); }, ""},
        {"amount at 1", 'c', [](clsField& f) { f.SetDouble(1.5, 1); }, "0|1.5"},
        {"date at 1", 'd', [](clsField& f) { f.SetText("06/05/2024", 1); }, "|06/05/2024"},
        {"bool at 2", 'b', [](clsField& f) { f.SetBool(true, 2); }, "0|0|1"},
        {"char at 1", 'h', [](clsField& f) { f.SetInt(65, 1); }, "|A"},
        {"index past the ceiling", 'l', [](clsField& f) { f.SetInt(1, kMaxArrayElements); }, ""},
        {"index far past the ceiling", 't', [](clsField& f) { f.SetText("x", std::numeric_limits<int>::max()); }, ""},
        {"overwrite keeps the count", 'l', [](clsField& f) { f.SetInt(1, 2); f.SetInt(9, 0); }, "9|0|1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Array(c.letter);
        c.set(*f);
        EXPECT_EQ(Elements(*f), c.elements);
    }

    // The highest usable index is one below the ceiling. Setting it grows the array to the full
    // count, and the next index is ignored.
    auto bools = Array('b');
    bools->SetBool(true, kMaxArrayElements - 1);
    EXPECT_EQ(bools->GetCount(), kMaxArrayElements);
    bools->SetBool(true, kMaxArrayElements);
    EXPECT_EQ(bools->GetCount(), kMaxArrayElements);
}

TEST(clsFieldCollection, MissingElementsReadAsEmptyValues)
{
    // Setting index 1 creates elements 0 and 1, so -1, 2 and 9 are all outside the array.
    auto f = Array('l');
    f->SetInt(4, 1);
    for (const int index : {-1, 2, 9}) {
        SCOPED_TRACE(index);
        EXPECT_TRUE(f->GetText(index).IsEmpty());
        EXPECT_EQ(f->GetInt(index), 0);
        EXPECT_EQ(f->GetChar(index), 0);
        EXPECT_FALSE(f->GetBool(index));
        EXPECT_EQ(f->GetUInt64(index), 0u);
        EXPECT_EQ(f->GetDouble(index), 0.0);
        EXPECT_EQ(f->GetCurrency(index).value, 0);
        // A missing amount still carries two decimals, not zero.
        EXPECT_EQ(f->GetCurrency(index).decimals, 2);
        EXPECT_FALSE(f->GetDateTime(index).IsValid());
        // There is no variant at all for a missing element, so callers have to check for null.
        EXPECT_EQ(f->GetVariant(index), nullptr);
        // GetInt64 is called on the concrete collection, so the cast must name the element type
        // that belongs to the letter 'l'.
        EXPECT_EQ(static_cast<clsFieldCollection<int>&>(*f).GetInt64(index), 0);
    }
    // Reading outside the array does not grow it, unlike setting.
    EXPECT_EQ(f->GetCount(), 2);
}

TEST(clsFieldCollection, SettersConvertIntoTheElementType)
{
    struct Case {
        const char* name;
        char letter;
        std::function<void(clsField&)> set;
        std::string elements;
    };
    // Texts give the day first, so 6 May reads "06/05/2024". Its packed integer is 101050375: a
    // text element stores those digits, and a date element turns the integer back into the date.
    const clsDateTime date(2024, 5, 6);
    // Narrowing keeps the low bits: -70000 + 65536 gives the short -4464, and 2^32 leaves 0 in an
    // int. The largest uint64 has no exact double and rounds up to 2^64. NaN becomes 2^63 in a
    // uint64 but false in a bool. A char takes the first character of a text, so "65" gives "6",
    // while the integer 65 gives "A".
    const Case cases[] = {
        {"text SetChar A", 't', [](clsField& f) { f.SetChar('A', 0); }, "A"},
        {"text SetChar 0", 't', [](clsField& f) { f.SetChar(0, 0); }, ""},
        {"int SetChar A", 'l', [](clsField& f) { f.SetChar('A', 0); }, "65"},
        {"char SetInt 65", 'h', [](clsField& f) { f.SetInt(65, 0); }, "A"},
        {"char SetText 65", 'h', [](clsField& f) { f.SetText("65", 0); }, "6"},
        {"text SetUInt64 max", 't', [](clsField& f) { f.SetUInt64(kMaxU64, 0); }, "18446744073709551615"},
        {"double SetUInt64 max", 'f', [](clsField& f) { f.SetUInt64(kMaxU64, 0); }, "18446744073709551616"},
        {"uint64 SetInt -1", 'u', [](clsField& f) { f.SetInt(-1, 0); }, "18446744073709551615"},
        {"uint64 SetDouble NaN", 'u', [](clsField& f) { f.SetDouble(std::numeric_limits<double>::quiet_NaN(), 0); },
         "9223372036854775808"},
        {"int SetDouble -2.7", 'l', [](clsField& f) { f.SetDouble(-2.7, 0); }, "-2"},
        {"int SetDouble 2^32", 'l', [](clsField& f) { f.SetDouble(4294967296.0, 0); }, "0"},
        {"short SetInt", 'i', [](clsField& f) { f.SetInt(-70000, 0); }, "-4464"},
        {"bool SetBool false", 'b', [](clsField& f) { f.SetBool(false, 0); }, "0"},
        {"bool SetDouble NaN", 'b', [](clsField& f) { f.SetDouble(std::numeric_limits<double>::quiet_NaN(), 0); }, "0"},
        {"double SetCurrency at 2", 'f', [](clsField& f) { f.SetCurrency(clsCurrency(12.5, 2), 2); }, "0|0|12.5"},
        {"text SetCurrency", 't', [](clsField& f) { f.SetCurrency(clsCurrency(12.5, 2), 0); }, "12.50"},
        {"text SetDouble", 't', [](clsField& f) { f.SetDouble(2.5, 0); }, "2.5"},
        {"text SetDateTime", 't', [&](clsField& f) { f.SetDateTime(date, 0); }, "101050375"},
        {"date SetDateTime", 'd', [&](clsField& f) { f.SetDateTime(date, 0); }, "06/05/2024"},
        {"date SetInt packed", 'd', [](clsField& f) { f.SetInt(101050375, 0); }, "06/05/2024"},
        {"date SetBool", 'd', [](clsField& f) { f.SetBool(true, 0); }, ""},
        {"amount SetInt", 'c', [](clsField& f) { f.SetInt(3, 0); }, "3"},
        {"float SetDouble 0.1", 's', [](clsField& f) { f.SetDouble(0.1, 0); }, "0.1000000015"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Array(c.letter);
        c.set(*f);
        EXPECT_EQ(Elements(*f), c.elements);
    }
}

TEST(clsFieldCollection, GettersReadTheElementText)
{
    auto text = Array('t');
    // The pieces are "0", "", "x" and a date. As a bool, "0" and the empty text are false and "x"
    // is true.
    text->ImportText("0;;x;06/05/2024", ";");
    EXPECT_FALSE(text->GetBool(0));
    EXPECT_FALSE(text->GetBool(1));
    EXPECT_TRUE(text->GetBool(2));
    EXPECT_EQ(text->GetDateTime(3).ToInt64(), clsDateTime(2024, 5, 6).ToInt64());
    EXPECT_EQ(text->GetChar(2), 'x');

    auto real = Array('f');
    // 2.5 loses its fraction as an int and becomes 250 as an amount, whose value counts units of
    // the second decimal.
    real->SetDouble(2.5, 0);
    EXPECT_EQ(real->GetInt(0), 2);
    EXPECT_EQ(real->GetCurrency(0).value, 250);

    // Only a stored amount keeps more decimals; the getter reads its text at 2 decimals.
    clsFieldCollection<clsCurrency> amounts;
    // A buffer read fills element 0 but does not create it, so the element has to exist first.
    amounts.SetText("", 0);
    clsString stored;
    // The amount is stored as 12345 with 4 decimals in 16 bytes. GetText shows all four decimals,
    // while GetCurrency cuts to 123 at 2.
    clsFieldStorage::AppendToBuffer(0, stored, clsCurrency(1.2345, 4));
    ASSERT_EQ(amounts.ReadFromBuffer(0, stored.c_str(), stored.Length()), 16);
    EXPECT_EQ(Str(amounts.GetText(0)), "1.2345");
    EXPECT_EQ(amounts.GetCurrency(0).value, 123);
    EXPECT_EQ(amounts.GetCurrency(0).decimals, 2);

    // GetInt64 reads every byte as a digit, as the radix parser does.
    clsFieldCollection<clsString> radix;
    radix.SetText("-12", 0);
    radix.SetText("1-2", 1);
    EXPECT_EQ(radix.GetInt64(0), -12);
    EXPECT_EQ(radix.GetInt64(1), -12);

    struct Case {
        char letter;
        int kind;
    };
    // The kind is the letter expected from the variant. Kind 0 marks the element types that give
    // no variant: float, short and char.
    const Case kinds[] = {{'t', 'M'}, {'l', 'C'}, {'b', 'B'}, {'u', 'E'}, {'f', 'L'}, {'d', 'O'}, {'c', 'N'},
                          {'s', 0},   {'i', 0},   {'h', 0}};
    for (const Case& c : kinds) {
        SCOPED_TRACE(std::string(1, c.letter));
        auto f = Array(c.letter);
        // The element must exist, because a missing one also gives null and would hide the
        // difference between the types.
        f->SetText("1", 0);
        // GetVariant hands over a new object, so the test takes ownership of it.
        std::unique_ptr<clsVariant> v(f->GetVariant(0));
        if (c.kind == 0) {
            EXPECT_EQ(v, nullptr);
        } else {
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(v->TypeLetter(), c.kind);
        }
    }
}

TEST(clsFieldCollection, TextJoinsAndSplitsAtTheSeparator)
{
    struct Case {
        const char* name;
        const char* before; // elements already there, set with ImportText at "|"
        const char* text;
        const char* separator;
        std::string elements;
        std::string exported;
    };
    // Import writes from index 0 and leaves later elements in place, so "x" over "p|q|r" gives
    // "x|q|r". A separator at the end adds no element, and an empty separator does not split.
    // Splitting uses the separator's first character but joining uses all of it: "a, b, c" at ", "
    // keeps the spaces in its pieces and is exported with two spaces after each comma.
    const Case cases[] = {
        {"empty pieces kept", "", "a;;b", ";", "a||b", "a;;b"},
        {"separator at the end", "", "a;b;", ";", "a|b", "a;b"},
        {"empty text", "", "", ";", "", ""},
        {"lone separator", "", ";", ";", "", ""},
        {"quotes do not protect", "", "'a;b';c", ";", "'a|b'|c", "'a;b';c"},
        {"later elements stay", "p|q|r", "x", ";", "x|q|r", "x;q;r"},
        {"empty separator", "", "a;b", "", "a;b", "a;b"},
        {"line feed", "", "a\nb", "\n", "a|b", "a\nb"},
        {"split at the first character", "", "a, b, c", ", ", "a| b| c", "a,  b,  c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Array('t');
        // The earlier elements are split at "|", so the separator under test plays no part in
        // preparing them.
        if (*c.before) f->ImportText(c.before, "|");
        f->ImportText(c.text, c.separator);
        EXPECT_EQ(Elements(*f), c.elements);
        EXPECT_EQ(Str(f->ExportText(c.separator)), c.exported);
    }
    EXPECT_EQ(Array('t')->GetCount(), 0);
    EXPECT_EQ(Str(Array('t')->ExportText(";")), "");
    auto single = Array('t');
    // Importing an empty text still creates one empty element. Elements cannot show this, so the
    // count is checked.
    single->ImportText("", ";");
    EXPECT_EQ(single->GetCount(), 1);

    auto numbers = Array('l');
    // A piece that is no number is not skipped; it becomes 0 and keeps its position.
    numbers->ImportText("1;x;-3", ";");
    EXPECT_EQ(Str(numbers->ExportText(";")), "1;0;-3");
}

TEST(clsFieldCollection, ComparesElementByElement)
{
    struct Case {
        const char* name;
        char a;
        const char* aText;
        char b; // 0: null other
        const char* bText;
        int compare;
        int compareSame;
    };
    // The first unequal pair decides, so "1;5" comes before "2;0"; if the shared elements are
    // equal, the shorter array comes first. Elements compare by type, not by text: 6 May precedes
    // 5 June although "06" sorts after "05", and 1.5 equals 1.50. The char E9 is negative when
    // signed and so sorts before "A". A different element type or a null gives 1.
    const Case cases[] = {
        {"prefix", 'l', "1;2", 'l', "1;2;3", -1, -1},
        {"equal", 'l', "1;2", 'l', "1;2", 0, 0},
        {"longer", 'l', "1;2", 'l', "1", 1, 1},
        {"element decides", 'l', "1;5", 'l', "2;0", -1, -1},
        {"texts ignore case", 't', "ABC", 't', "abc", 0, 0},
        {"empty arrays", 't', nullptr, 't', nullptr, 0, 0},
        {"empty before one", 't', nullptr, 't', "x", -1, -1},
        {"other instance", 'l', "1", 'i', "1", 1, 1},
        {"null other", 'l', "1", 0, nullptr, 1, 1},
        {"signed chars", 'h', "\xE9", 'h', "A", -1, -1},
        {"unsigned", 'u', "18446744073709551615", 'u', "1", 1, 1},
        {"amounts", 'c', "1.5", 'c', "1.50", 0, 0},
        {"dates", 'd', "06/05/2024", 'd', "05/06/2024", -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto a = Array(c.a);
        if (c.aText) a->ImportText(c.aText, ";");
        std::unique_ptr<clsField> b;
        if (c.b) {
            b = Array(c.b);
            if (c.bText) b->ImportText(c.bText, ";");
        }
        EXPECT_EQ(a->Compare(b.get()), c.compare);
        EXPECT_EQ(a->CompareSame(b.get()), c.compareSame);
    }

    // A single int field and an int array are different classes, so both directions return 1. The
    // result cannot serve as an ordering between unlike fields.
    clsTField<int> scalar;
    auto ints = Array('l');
    ints->SetInt(0, 0);
    EXPECT_EQ(ints->Compare(&scalar), 1);
    EXPECT_EQ(ints->CompareSame(&scalar), 1);
    EXPECT_EQ(scalar.Compare(ints.get()), 1);

    // A NaN element orders before, on either side, so it never compares equal.
    auto nan = Array('f');
    nan->SetDouble(std::numeric_limits<double>::quiet_NaN(), 0);
    auto one = Array('f');
    one->SetDouble(1.0, 0);
    EXPECT_EQ(nan->CompareSame(one.get()), -1);
    EXPECT_EQ(one->CompareSame(nan.get()), -1);
    EXPECT_EQ(nan->CompareSame(nan.get()), -1);
}

TEST(clsFieldCollection, FileFormIsTheCountThenTheElements)
{
    TempFile file;
    struct Case {
        const char* name;
        char letter;
        const char* text; // nullptr: empty array
        std::string hex;
    };
    // The count takes one byte here, and numbers follow least significant byte first, so -2 as an
    // int is FE FF FF FF. A date has its own length byte, 8, or 0 for the null date, and its year
    // is stored high byte first: 07 E8 is 2024. An amount of 12.5 is 1250, or E2 04, followed by
    // the decimals. The chars case has one element because "AB" is a single piece.
    const Case cases[] = {
        {"ints", 'l', "1;-2", "02 01 00 00 00 FE FF FF FF"},
        {"empty", 'l', nullptr, "00"},
        {"text", 't', "abc", "01 03 61 62 63"},
        {"texts", 't', "a;;b", "03 01 61 00 01 62"},
        {"dates", 'd', ";06/05/2024", "02 00 08 07 E8 05 06 00 00 00 00"},
        {"bools", 'b', "1;0", "02 01 00"},
        {"shorts", 'i', "-2", "01 FE FF"},
        {"chars", 'h', "AB", "01 41"},
        {"floats", 's', "1", "01 00 00 80 3F"},
        {"doubles", 'f', "1", "01 00 00 00 00 00 00 F0 3F"},
        {"uint64", 'u', "258", "01 02 01 00 00 00 00 00 00"},
        {"amounts", 'c', "12.5", "01 E2 04 00 00 00 00 00 00 02 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Array(c.letter);
        if (c.text) f->ImportText(c.text, ";");
        const std::string plain = file.Written([&](clsFile& out) { f->WriteToFile(0, out); });
        EXPECT_EQ(Hex(plain), c.hex);

        // The key changes the element bytes but not their number, so both forms must have the same
        // size.
        const std::string keyed = file.Written([&](clsFile& out) { f->WriteToFile(kKey, out); });
        ASSERT_EQ(keyed.size(), plain.size());
        EXPECT_EQ(keyed[0], plain[0]); // the count is never transformed
        auto back = Array(c.letter);
        // "kept" is converted to the element type, so an int array holds 0 here. The separate
        // array further down goes through the same conversion to provide the expected text.
        back->SetText("kept", 0);
        file.Read(keyed, [&](clsFile& in) { EXPECT_EQ(back->ReadFromFile(kKey, in), f->GetCount()); });
        // What was read is appended after what the array held.
        EXPECT_EQ(back->GetCount(), f->GetCount() + 1);
        auto kept = Array(c.letter);
        kept->SetText("kept", 0);
        EXPECT_EQ(Str(back->GetText(0)), Str(kept->GetText(0)));
        for (int i = 0; i < f->GetCount(); ++i) EXPECT_EQ(Str(back->GetText(i + 1)), Str(f->GetText(i)));

        // The "z" already in the buffer, byte 7A, shows that the array is appended and does not
        // replace what was there.
        clsString buffer("z");
        EXPECT_EQ(f->AppendToBuffer(0, buffer), f->GetCount());
        if (c.letter != 'd') {
            EXPECT_EQ(Hex(buffer), "7A " + c.hex); // dates have no length in buffers
        }
    }
}

TEST(clsFieldCollection, BufferReadsSetElementZeroOnly)
{
    auto empty = Array('l');
    // The int 7, least significant byte first.
    const char bytes[] = {7, 0, 0, 0};
    EXPECT_EQ(empty->ReadFromBuffer(0, bytes, 0), 0);
    EXPECT_EQ(empty->GetCount(), 0);

    auto one = Array('l');
    // Setting index 1 also creates element 0 with the value 0, and that is the one the buffer read
    // replaces.
    one->SetInt(1, 1);
    // An extent of 0 means that the size is unknown, so the read takes the four bytes an int
    // needs.
    EXPECT_EQ(one->ReadFromBuffer(0, bytes, 0), 4);
    EXPECT_EQ(Elements(*one), "7|1");
    EXPECT_EQ(one->ReadFromBuffer(0, bytes, 3), 0); // the value would run past its extent
    EXPECT_EQ(Elements(*one), "7|1");

    clsString buffer;
    // An empty array still writes its count, a single zero byte.
    EXPECT_EQ(Array('t')->AppendToBuffer(0, buffer), 0);
    EXPECT_EQ(Hex(buffer), "00");

    auto texts = Array('t');
    texts->SetText("old", 0);
    clsString value;
    // One bare value without an array count. The read takes 4 bytes: the length and the three
    // letters.
    clsFieldStorage::AppendToBuffer(kKey, value, clsString("new"));
    EXPECT_EQ(texts->ReadFromBuffer(kKey, value.c_str(), value.Length()), 4);
    EXPECT_EQ(Str(texts->GetText(0)), "new");
}

TEST(clsFieldCollection, DamagedCountsReadNothing)
{
    TempFile file;
    struct Case {
        const char* name;
        char letter;
        std::string bytes;
        int result;
        int count;
    };
    // C1 84 3D decodes to 65 + 4 * 128 + 61 * 16384 = 1,000,001. As many element bytes follow, so
    // the count cannot be refused for lack of data and the ceiling has to do it.
    const std::string aboveCeiling = std::string("\xC1\x84\x3D", 3) + std::string(1000001, '\x01');
    // A count of 1 afterwards means that nothing was appended to the element set beforehand. Two
    // ints need 8 bytes, so with 5 left the whole array is refused and not just its last element.
    // Texts vary in size, so the one cut short passes that check: both elements are appended and
    // the array ends with 3. FF FF FF FF 07 is 2^31 - 1 and reads nothing, while the larger FF FF
    // FF FF 0F returns -1.
    const Case cases[] = {
        {"single zero byte", 'l', std::string("\x00", 1), 0, 1},
        {"empty file", 'l', "", 0, 1},
        {"count cut short", 'l', "\x85", 0, 1},
        {"count beyond the bytes left", 'l', std::string("\x02\x01\x00\x00\x00\xFE", 6), 0, 1},
        {"huge count", 't', std::string("\xFF\xFF\xFF\xFF\x07", 5) + "abc", 0, 1},
        {"count of 2^31 or more", 't', std::string("\xFF\xFF\xFF\xFF\x0F", 5), -1, 1},
        {"count above the ceiling", 'b', aboveCeiling, 0, 1},
        {"text element cut short", 't', std::string("\x02\x05\x61\x62", 4), 2, 3},
        {"text length above the limit", 't', std::string("\x01\x81\x80\x80\x05", 5), -2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = Array(c.letter);
        f->SetText("1", 0);
        file.Read(c.bytes, [&](clsFile& in) {
            // A result of -2 is the table's own mark for a case that must throw.
            if (c.result == -2) {
                EXPECT_THROW(f->ReadFromFile(0, in), std::runtime_error);
            } else {
                EXPECT_EQ(f->ReadFromFile(0, in), c.result);
            }
        });
        EXPECT_EQ(f->GetCount(), c.count);
    }
    // A count that fits the ceiling only because the array was empty is refused once it holds elements.
    auto full = Array('b');
    full->SetBool(true, kMaxArrayElements - 1);
    file.Read(std::string("\x01\x01", 2), [&](clsFile& in) { EXPECT_EQ(full->ReadFromFile(0, in), 0); });
    EXPECT_EQ(full->GetCount(), kMaxArrayElements);
}

TEST(clsFieldCollection, CloneOwnsItsElements)
{
    auto f = Array('t');
    f->ImportText("a;b", ";");
    std::unique_ptr<clsField> clone(f->Clone());
    // The clone must have the same concrete class, since comparing treats other classes as
    // different.
    EXPECT_EQ(typeid(*clone), typeid(clsFieldCollection<clsString>));
    clone->SetText("z", 0);
    EXPECT_EQ(Elements(*f), "a|b");
    // The original is destroyed before the clone is read again, so a clone that still pointed into
    // it would not pass.
    f.reset();
    EXPECT_EQ(Elements(*clone), "z|b");
}
