/*
 * Checks how clsString grows its buffer, compares, edits, packs and reads binary data, and saves
 * and loads files. Each test builds its own strings, so the tests do not depend on one another's
 * order. Two distinctions run through them: an absent string has no buffer while an empty one may
 * have been allocated, and lengths are counted, so zero bytes are ordinary content. The readers
 * share a position passed by reference, which each call moves on for the next. clsLikePattern is
 * held to the answers Compare gives for the same pattern.
 */
#include "clsString.h"
#include "clsLikePattern.h"

#include "TempDir.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

std::string Bytes(const clsString& s) { return std::string(s.c_str(), s.Length()); }

std::string Hex(const clsString& s)
{
    std::string r;
    char b[4];
    for (int i = 0; i < s.Length(); ++i) {
        // Without the cast, a byte above 7F would be sign-extended where char is signed, and FF
        // would no longer print as two digits.
        std::snprintf(b, sizeof b, "%02X ", static_cast<unsigned char>(s[i]));
        r += b;
    }
    if (!r.empty()) r.pop_back();
    return r;
}

} // namespace

// A request that needs room allocates n * 3 / 2 + 8 in whole numbers: 9 gives 13 + 8 = 21, and 21
// gives 31 + 8 = 39. Asking for exactly the current capacity still grows, and asking for 0 on an
// absent string allocates 8.
TEST(clsString, GrowthFollowsHalfAgainPlusEight)
{
    clsString s;
    EXPECT_EQ(s.Buffer(), nullptr);
    EXPECT_TRUE(s.Reserve(0, true, false));
    EXPECT_EQ(s.Capacity(), 8);
    clsString t;
    t.Reserve(9);
    ASSERT_EQ(t.Capacity(), 21);
    t.Reserve(21);
    EXPECT_EQ(t.Capacity(), 39);
    clsString u("0123456789");
    const int before = u.Capacity();
    u.Reserve(before);
    EXPECT_EQ(u.Capacity(), before * 3 / 2 + 8);
    EXPECT_EQ(Bytes(u), "0123456789"); // kept
    // With false as the second argument the old text is given up, so the length drops to 0.
    u.Reserve(u.Capacity(), false);
    EXPECT_EQ(u.Length(), 0);
}

TEST(clsString, AssignFittedGrowsToTheLengthOnlyAndKeepsABufferLargeEnough)
{
    clsString s;
    s.AssignFitted(clsString("0123456789"));
    EXPECT_EQ(Bytes(s), "0123456789");
    EXPECT_EQ(s.Capacity(), 10);
    // The terminating zero lies just past the ten characters, so Capacity does not count it.
    EXPECT_EQ(s.c_str()[10], 0);
    const char* before = s.Buffer();
    s.AssignFitted(clsString("abc"));
    EXPECT_EQ(Bytes(s), "abc");
    EXPECT_EQ(s.Buffer(), before);
    EXPECT_EQ(s.Capacity(), 10);
    clsString binary;
    binary.Assign(3, "a\0b", 0);
    s.AssignFitted(binary);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
    s.AssignFitted(s);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
    // Assigning an absent string empties the text but keeps the buffer, as the pointer check
    // shows.
    s.AssignFitted(clsString());
    EXPECT_EQ(s.Length(), 0);
    EXPECT_EQ(s.Buffer(), before);
    // Growing from a fitted buffer follows the usual rule again.
    s.AssignFitted(clsString("0123456789"));
    s += "x";
    EXPECT_EQ(Bytes(s), "0123456789x");
    EXPECT_GE(s.Capacity(), 11);
}

TEST(clsString, BinaryContentKeepsItsLength)
{
    clsString s;
    s.Assign(3, "a\0b", 0);
    EXPECT_EQ(s.Length(), 3);
    EXPECT_EQ(Bytes(s), std::string("a\0b", 3));
    clsString copy(s);
    EXPECT_EQ(Bytes(copy), std::string("a\0b", 3));
    copy += s;
    EXPECT_EQ(copy.Length(), 6);
    EXPECT_EQ(copy.Compare(clsString(copy), scExact), 1);
    clsString other;
    other.Assign(3, "a\0c", 0);
    // The two differ only after the zero byte, so a comparison that stopped there would call them
    // equal.
    EXPECT_EQ(s.Compare(other, scExact), 0);
    s.Assign(0, "abc", 0);
    EXPECT_TRUE(s.IsEmpty());
    s.Assign(-1, nullptr, 0);
    EXPECT_TRUE(s.IsEmpty());
}

TEST(clsString, AssignFiltersLikeSqlText)
{
    // The flags add up. 1 turns line breaks outside quotes into blanks, and 2 trims both ends. The
    // rows with 5 and 7, which include 4, also squeeze runs of blanks, and with 7 the blanks
    // around commas go.
    struct Case { const char* in; int flags; const char* out; } cases[] = {
        {"select  a , b \r\nfrom t", 7, "select a,b from t"},
        {"  ab  ", 2, "ab"},
        {"a \r\n b", 5, "a b"},
        {"'x\ry' z\r", 1, "'x\ry' z "},
        {"a\r\nb", 0, "a\r\nb"},
        // A blank before a quote is not between two letters, so it goes; quoted text stays.
        {"select 'a  ,  b'  ,  c", 7, "select'a  ,  b',c"},
        {"    ", 2, ""},
    };
    for (const Case& c : cases) {
        clsString s;
        s.Assign(-1, c.in, c.flags);
        EXPECT_EQ(Bytes(s), c.out) << c.in << " flags " << c.flags;
    }
}

TEST(clsString, CompareFlagTable)
{
    // scOrder answers by sign, the other flags with 1 or 0, and scEqual added to scOrder turns a
    // match into 1. Empty sides differ by flag: two empty strings match under scExact but not
    // under scEqual, and an empty argument is contained in any text here but starts none.
    // scContainedIn swaps the roles, looking for the text inside the argument.
    struct Case { const char* t; const char* n; int flags; int expected; } cases[] = {
        {"ABC", "abc", scEqual, 1},
        {"", "", scEqual, 0},
        {"abc", "ABC", scExact, 0},
        {"abc", "abc", scExact, 1},
        {"", "", scExact, 1},
        {"abc", "abcd", scOrder, -1},
        {"abd", "ABC", scOrder, 1},
        {"", "", scOrder, 0},
        {"", "x", scOrder, -1},
        {"x", "", scOrder, 1},
        {"Rossi Mario", "ros%mar%", scLike, 1},
        {"Rossi Mario", "%mario", scLike, 1},
        {"Rossi Mario", "mario%", scLike, 0},
        {"abab", "ab", scLike, 1},
        {"xaybz", "x%y%z", scLike, 1},
        {"xaybz", "x%q%z", scLike, 0},
        {"", "", scLike, 1},
        {"abc", "", scLike, 0},
        {"Hello", "ELL", scContains, 1},
        {"Hello", "", scContains, 1},
        {"", "", scContains, 1},
        {"", "x", scContains, 0},
        {"Hello", "he", scStartsWith, 1},
        {"Hello", "", scStartsWith, 0},
        {"Hello", "LO", scEndsWith, 1},
        {"ell", "Hello", scContainedIn, 1},
        {"abc  ", "ABC", scEqual | scIgnoreTrailingBlanks, 1},
        {"abc  ", "ABC", scEqual, 0},
        {"a_", "az", scOrder, 1}, // the underscore sorts after the letters
        {"ab", "ab", scEqual | scOrder, 1},
        // The order is the bytes' own, letters folded: 0xFF sorts highest.
        {"\xFF", "a", scOrder, 1},
        {"b", "\xFF", scOrder, -1},
        {"\xFF", "\xFE", scOrder, 1},
        {"x\xFF", "x", scOrder, 1},
        {"\xFF", "\xFF", scEqual, 1},
    };
    for (const Case& c : cases) {
        clsString t;
        t.Reserve(0); // an allocated empty string is empty, not absent
        t.Assign(-1, c.t, 0);
        const int r = t.Compare(c.n, c.flags);
        // Only the sign of an ordering result is fixed, so those rows test less or greater. A row
        // that adds scEqual goes to the exact check instead, because it expects 1 for a match.
        if (c.expected < 0) EXPECT_LT(r, 0) << c.t << " vs " << c.n;
        else if (c.expected > 0 && (c.flags & scOrder) && !(c.flags & scEqual)) EXPECT_GT(r, 0) << c.t << " vs " << c.n;
        else EXPECT_EQ(r, c.expected) << c.t << " vs " << c.n << " flags " << c.flags;
    }
}

TEST(clsString, CompareWithAbsentSides)
{
    const clsString none;
    EXPECT_EQ(none.Compare(nullptr, scOrder), 0);
    EXPECT_EQ(none.Compare("x", scOrder), -1);
    EXPECT_EQ(clsString("x").Compare(nullptr, scOrder), 1);
    // An absent argument counts as a start of an absent string, although an empty argument does
    // not start "Hello" in the table above.
    EXPECT_EQ(none.Compare(nullptr, scStartsWith), 1);
    EXPECT_EQ(none.Compare("x", scLike), 0);
    EXPECT_EQ(clsString("x").Compare(nullptr, scContains), 1);
    EXPECT_EQ(none.Compare(nullptr, scEqual), 0);
}

TEST(clsString, LikePatternAnswersAsCompare)
{
    using namespace std::string_literals;
    // Texts and patterns are made twice, plainly and in an allocated string: only an empty one
    // made plainly is absent (no buffer), which Compare answers otherwise.
    const std::string texts[] = {
        "", " ", "   ", "ab", "AB", "ab  ", "abab", "xaby", "XaBy", "b a", "a%b", "cab", "a", "b",
        "Rossi Mario", "rossini", "ab\0cd"s, "\0ab"s, "x\xFFy", "\xFF", "aab", "aba",
    };
    // The s suffix keeps the bytes after an embedded zero; a plain literal would end the pattern
    // there.
    const std::string patterns[] = {
        "", " ", "%", "%%", "%%%", "ab", "AB", "ab%", "%ab", "%ab%", "a%b", "a%%b", "%b%a%", "x%a%y",
        "ros%mar%", "%mario", "ab  ", "% a", "a_b", "%\xFF", "\xFF%", "a%\0b"s, "ab\0"s, "%ab\0%"s, "aab%ab",
    };
    for (const int flags : {0, int(scIgnoreTrailingBlanks)}) {
        for (const std::string& pattern : patterns) {
            for (const bool patternBuffer : {false, true}) {
                clsString p;
                if (patternBuffer) p.Reserve(0);
                p.Append(pattern.data(), static_cast<int>(pattern.size()));
                if (!patternBuffer && pattern.empty()) {
                    // Appending zero bytes must not allocate. If it did, the absent pattern would
                    // become an allocated empty one and that half of the cases would go untested.
                    ASSERT_EQ(p.Buffer(), nullptr);
                }
                const clsLikePattern like(p, flags);
                for (const std::string& text : texts)
                    for (const bool textBuffer : {false, true}) {
                        clsString t;
                        if (textBuffer) t.Reserve(0);
                        t.Append(text.data(), static_cast<int>(text.size()));
                        // Matches gets only a pointer and a length, so a null Buffer() is the one
                        // sign it has that the text is absent and not just empty.
                        EXPECT_EQ(like.Matches(t.Buffer(), t.Length()), t.Compare(p, scLike | flags) != 0)
                            << "text \"" << text << "\" pattern \"" << pattern << "\" flags " << flags
                            << " buffers " << textBuffer << patternBuffer;
                    }
            }
        }
    }
}

TEST(clsString, CompareNoCaseOrdersKeys)
{
    const clsString empty;
    EXPECT_EQ(empty.CompareNoCase(""), 0);
    EXPECT_EQ(empty.CompareNoCase("x"), -1);
    EXPECT_EQ(clsString("x").CompareNoCase(""), 1);
    EXPECT_EQ(clsString("abc").CompareNoCase(clsString("ABC")), 0);
    EXPECT_LT(clsString("abc").CompareNoCase(clsString("ABCD")), 0);
    EXPECT_GT(clsString("abcd").CompareNoCase(clsString("ABC")), 0);
    EXPECT_EQ(clsString("xabc").CompareNoCaseFrom(1, clsString("ABC")), 0);
    EXPECT_EQ(clsString("xabc").CompareNoCaseAt(1, "ABC"), 0);
    // A negative start answers 1, which means different, even though the texts are the same apart
    // from case.
    EXPECT_EQ(clsString("abc").CompareNoCaseAt(-1, "ABC"), 1);
}

TEST(clsString, VarintsRoundTripEveryPowerOfTwo)
{
    // Each byte carries seven bits, lowest first, and its high bit says that another follows. 300
    // is 2 * 128 + 44, so the bytes are 44 + 128 = AC and then 02.
    struct Case { uint64_t v; const char* hex; } cases[] = {
        {0, "00"}, {127, "7F"}, {128, "80 01"}, {300, "AC 02"}, {0xFFFFFFFFu, "FF FF FF FF 0F"}};
    for (const Case& c : cases) {
        clsString s;
        s.AppendVarUInt64(c.v);
        EXPECT_EQ(Hex(s), c.hex);
        if (c.v <= 0xFFFFFFFFu) {
            clsString t;
            t.AppendVarUInt(static_cast<unsigned>(c.v));
            EXPECT_EQ(Hex(t), c.hex);
        }
    }
    clsString all;
    std::vector<uint64_t> values;
    // An encoding gets longer at powers of two such as 128 and 16384, so each power is tried with
    // its two neighbours.
    for (int bit = 0; bit < 64; ++bit)
        for (int delta = -1; delta <= 1; ++delta) values.push_back((uint64_t{1} << bit) + delta);
    values.push_back(~uint64_t{0});
    for (uint64_t v : values) all.AppendVarUInt64(v);
    int pos = 0;
    // The values lie back to back and share one position, so a wrong length in one would shift the
    // ones after it.
    for (uint64_t v : values) EXPECT_EQ(all.ReadVarUInt64(pos), v);
    EXPECT_EQ(pos, all.Length());
}

TEST(clsString, CutOffVarintGivesThePartialValue)
{
    clsString s;
    s.AppendVarUInt(300);
    // Every truncation of a long varint returns what was read and stops at the end.
    clsString long_;
    long_.AppendVarUInt64(0x123456789ABCull);
    for (int cut = 1; cut < long_.Length(); ++cut) {
        clsString part;
        part.Assign(cut, long_.Buffer(), 0);
        int pos = 0;
        // The bytes kept hold the lowest 7 * cut bits of the value. With two bytes the mask is
        // 3FFF and the result is 1ABC.
        const uint64_t mask = (uint64_t{1} << (7 * cut)) - 1;
        EXPECT_EQ(part.ReadVarUInt64(pos), 0x123456789ABCull & mask);
        EXPECT_EQ(pos, cut);
    }
    clsString cut;
    cut.Assign(1, "\xAC", 0);
    int pos = 0;
    EXPECT_EQ(cut.ReadVarUInt64(pos), 0x2Cu);
    EXPECT_EQ(pos, 1);
    pos = 5;
    EXPECT_EQ(cut.ReadVarUInt64(pos), 0u);
    EXPECT_EQ(pos, 5);
}

TEST(clsString, PositionalReaders)
{
    clsString empty;
    int pos = 0;
    EXPECT_EQ(empty.ReadChar(pos), 0);
    // Position -1 marks the end and stays there, which tells a zero byte in the data from running
    // out of data.
    EXPECT_EQ(pos, -1);
    EXPECT_EQ(empty.ReadChar(pos), 0);
    EXPECT_EQ(pos, -1);

    clsString s;
    s.SetBytes("\x01\x02\x03\x04\x05\x06\x07\x08\x09", 9);
    pos = 0;
    EXPECT_EQ(s.ReadInt64(pos), 0x0807060504030201LL);
    EXPECT_EQ(pos, 8);
    // One byte is left at position 8, too few for an integer: the result is 0 and the position
    // goes to the end.
    EXPECT_EQ(s.ReadInt64(pos), 0);
    EXPECT_EQ(pos, 9);

    pos = 1;
    EXPECT_EQ(Bytes(clsString::ReadBytes(clsString("abcdef"), pos, 3)), "bcd");
    EXPECT_EQ(pos, 4);
    EXPECT_EQ(Bytes(clsString::ReadBytes(clsString("abcdef"), pos, 10)), "ef");
    // The position moves by the ten bytes asked for, not by the two obtained, so the next read
    // starts past the end and gives nothing.
    EXPECT_EQ(pos, 14);
    EXPECT_TRUE(clsString::ReadBytes(clsString("abc"), pos, 2).IsEmpty());
    int neg = 1;
    EXPECT_TRUE(clsString::ReadBytes(clsString("abc"), neg, -1).IsEmpty());
    EXPECT_EQ(neg, 1);
}

// A damaged compact form may carry any length: the reader takes what is there, and the position
// moved past the end stays past it instead of wrapping round to a small or negative number.
TEST(clsString, OverlongReadMovesThePositionWithoutWrapping)
{
    // The record holds eight bytes, five of varint and three of text. 5 + INT_MAX does not fit an
    // int, so the position stops at INT_MAX, while 8 + (INT_MAX - 8) reaches it exactly. The last
    // literal is split because a, b and c would otherwise be read as more digits of the hex
    // escape.
    struct Case { int start; int n; int expectedPos; const char* bytes; } cases[] = {
        {5, INT_MAX, INT_MAX, "abc"},
        {7, INT_MAX - 3, INT_MAX, "c"},
        {8, INT_MAX - 8, INT_MAX, ""},
        {1, INT_MAX - 1, INT_MAX, "\xFF\xFF\xFF\x07" "abc"},
    };
    clsString record;
    record.AppendVarUInt(0x7FFFFFFF); // five bytes
    record += "abc";
    for (const Case& c : cases) {
        int pos = c.start;
        EXPECT_EQ(Bytes(clsString::ReadBytes(record, pos, c.n)), c.bytes) << c.start;
        EXPECT_EQ(pos, c.expectedPos) << c.start;
    }
    int pos = 0;
    const int n = static_cast<int>(record.ReadVarUInt64(pos));
    EXPECT_EQ(Bytes(clsString::ReadBytes(record, pos, n)), "abc");
    EXPECT_EQ(record.ReadChar(pos), 0) << "the record is exhausted";
    EXPECT_EQ(pos, -1);
}

// A total length that an int cannot hold is refused before any byte is touched.
TEST(clsString, AppendPastTheLargestLengthIsRefused)
{
    clsString s("0123456789");
    const char bytes[] = "abc";
    // 10 + INT_MAX - 5 is five more than an int holds. The array has four bytes, so copying before
    // the check would read far outside it.
    s.Append(bytes, INT_MAX - 5);
    EXPECT_EQ(Bytes(s), "0123456789");
    s.Append(bytes, 3);
    EXPECT_EQ(Bytes(s), "0123456789abc");
}

TEST(clsString, EditingMembersAbsorbBadPositions)
{
    clsString s("abcdef");
    s.Delete(10, 2).Delete(-1, 2);
    EXPECT_EQ(Bytes(s), "abcdef");
    s.Delete(4, 10);
    EXPECT_EQ(Bytes(s), "abcd");
    s.Insert(2, clsString("XY"));
    EXPECT_EQ(Bytes(s), "abXYcd");
    // A position past the end is ignored, while one equal to the length, as in the InsertChar
    // below, appends.
    s.Insert(99, clsString("Z"));
    EXPECT_EQ(Bytes(s), "abXYcd");
    s.InsertChar(6, '!');
    EXPECT_EQ(Bytes(s), "abXYcd!");
    // The target index counts after the character has been taken out, so 6 is the last place of
    // seven.
    s.MoveChar(0, 6);
    EXPECT_EQ(Bytes(s), "bXYcd!a");
    s.MoveChar(6, 0);
    EXPECT_EQ(Bytes(s), "abXYcd!");
    s.DropRight(3);
    EXPECT_EQ(Bytes(s), "abXY");
    s.DeleteLeft(1);
    EXPECT_EQ(Bytes(s), "bXY");
    // A negative count releases the buffer and leaves the string absent, not merely empty.
    s.DeleteLeft(-1);
    EXPECT_EQ(s.Buffer(), nullptr);

    clsString a("x");
    a.AppendSeparated(clsString("y"), ", ");
    EXPECT_EQ(Bytes(a), "x, y");
    EXPECT_EQ(Bytes(clsString("").AppendSeparated(clsString("y"), ", ")), "y");
    EXPECT_EQ(Bytes(clsString("ab").SuffixIfNotEmpty(";")), "ab;");
    EXPECT_TRUE(clsString("").SuffixIfNotEmpty(";").IsEmpty());
    EXPECT_TRUE(PrefixIfNotEmpty("", clsString("ab")).IsEmpty());
    EXPECT_EQ(Bytes(PrefixIfNotEmpty("<", clsString("ab"))), "<ab");
    // The number is appended as decimal digits, not as the character whose code is 42.
    EXPECT_EQ(Bytes(clsString("n") + 42 + "x"), "n42x");
    EXPECT_EQ(Bytes("pre" + clsString("fix")), "prefix");
}

TEST(clsString, PointerWhereANumberIsExpectedRaises)
{
    clsString s;
    const void* p = &s;
    EXPECT_THROW(s = p, std::runtime_error);
    try {
        (void)(s + p);
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "clsString: automatic conversion from pointer to int!");
    }
}

TEST(clsString, CopyToPadsAndTerminates)
{
    char dest[8];
    std::memset(dest, 'x', sizeof dest);
    // With padding on, zeros fill the rest of the six places and one more follows as terminator.
    // Seven bytes are written, so the destination needs room for one more than the count.
    clsString("abc").CopyTo(dest, 6, true);
    EXPECT_EQ(std::string(dest, 7), std::string("abc\0\0\0\0", 7));
    std::memset(dest, 'x', sizeof dest);
    clsString("abcdefgh").CopyTo(dest, 4, false);
    // The fifth byte is still x: with the last argument false, a text cut to four characters gets
    // no terminator.
    EXPECT_EQ(std::string(dest, 5), "abcdx");
}

TEST(clsString, WholeFilesSaveAndLoad)
{
    TempDir dir;
    const clsString path = dir.File("data.bin");
    clsString s;
    s.SetBytes("x\0y\xFF", 4);
    EXPECT_TRUE(s.SaveToFile(path, true));
    clsString back;
    EXPECT_EQ(back.LoadFromFile(path), 4);
    EXPECT_EQ(back.Compare(s, scExact), 1);

    // With false the bytes are added to the file: 4 + 2 = 6.
    EXPECT_TRUE(clsString("zz").SaveToFile(path, false));
    EXPECT_EQ(back.LoadFromFile(path), 6);

    // An empty string empties the file but reports that nothing was written.
    EXPECT_FALSE(clsString().SaveToFile(path, true));
    EXPECT_TRUE(std::filesystem::exists(path.c_str()));
    EXPECT_EQ(std::filesystem::file_size(path.c_str()), 0u);
    // An empty file, a file that does not exist and an absent name all return 0, so the count
    // alone does not tell them apart.
    EXPECT_EQ(back.LoadFromFile(path), 0);

    EXPECT_EQ(back.LoadFromFile(dir.File("missing")), 0);
    EXPECT_EQ(back.LoadFromFile(clsString()), 0);
}

TEST(clsString, FailedSaveLeavesTheOldFileWhole)
{
    TempDir dir;
    const clsString path = dir.File("keep.txt");
    ASSERT_TRUE(clsString("old content").SaveToFile(path, true));
    EXPECT_FALSE(clsString("new").SaveToFile(dir.File("no/such/file"), true));
    // A folder in the target's place cannot be replaced: the save fails and leaves no temporary file.
    std::filesystem::create_directory(dir.path / "sub");
    EXPECT_FALSE(clsString("new content").SaveToFile(dir.File("sub"), true));
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "sub"));
    clsString back;
    back.LoadFromFile(path);
    EXPECT_EQ(Bytes(back), "old content");
    int entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path)) entries += e.path() != "" ? 1 : 0;
    // The two are keep.txt and the folder sub; a temporary file left behind by a failed save would
    // be a third.
    EXPECT_EQ(entries, 2);
}
