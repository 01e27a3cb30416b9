#include "clsCStrings.h"
#include "clsString.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quilbase;

namespace {

std::vector<int> Values(const clsCInts& list)
{
    std::vector<int> r;
    for (int i = 0; i < list.Count(); ++i) r.push_back(list.ValueAt(i));
    return r;
}

clsString Text(const std::string& bytes)
{
    clsString s;
    s.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return s;
}

} // namespace

// Each word of two or more letters or digits after a separator sets the bit of index
// ((2 * first) ^ (4 * second)) & 31 of the fixed table: "ab" gives index 10 (0x200), "cd" 22
// (0x400000), "zz" 28 (0x80000000), "12" 10.
TEST(clsStringWords, WordSignatureSetsOneBitPerWord)
{
    struct Case {
        std::string text;
        unsigned int signature;
    } cases[] = {
        {"", 0},
        {"abc", 0},          // the first word of the text adds nothing
        {" ab", 0x200},
        {" AB", 0x200},      // case changes only bits above the index
        {"  abcdef", 0x200}, // only the first two bytes of a word count
        {"x ab cd", 0x400200},
        {",zz", 0x80000000},
        {"-12", 0x200},
        {" a b c", 0},       // one-letter words add nothing
        {std::string(" ab\0 cd", 7), 0x200},
        {" \xE0" "b", 0}, // an accented letter is a separator
        {"x ab ab", 0x200},
    };
    for (const Case& c : cases) EXPECT_EQ(Text(c.text).WordSignature(), c.signature) << c.text;
}

TEST(clsStringWords, SyllablesFollowTheItalianRules)
{
    struct Case {
        const char* text;
        std::vector<int> splits;
    } cases[] = {
        {"casa", {0, 2, 4}},        // ca-sa
        {"albero", {0, 2, 4, 6}},   // al-be-ro
        {"acqua", {0, 2, 5}},       // ac-qua: q keeps its u and the next vowel
        {"carta", {0, 3, 5}},       // car-ta
        {"gatto", {0, 3, 5}},       // gat-to: doubled consonants part
        {"libro", {0, 2, 5}},       // li-bro: b before r stays with it
        {"LIBRO", {0, 2, 5}},
        {"pasta", {0, 2, 5}},       // pa-sta: s before a consonant opens the unit
        {"amo", {0, 1, 3}},         // a-mo
        {"mai", {}},                // a vowel then i stays one unit
        {"guai", {}},               // u then a vowel stays one unit
        {"tre", {}},
        {"", {}},
        {"il gatto", {0, 2, 3, 6, 8}},
        {"la casa", {0, 3, 5, 7}},
        {"grp ab", {0, 3, 4, 6}},   // a first unit without a break is recorded at the blank
    };
    for (const Case& c : cases) {
        clsCInts out;
        out.AddValue(99);
        const int n = clsString(c.text).Syllables(out);
        EXPECT_EQ(Values(out), c.splits) << c.text;
        EXPECT_EQ(n, out.Count()) << c.text;
    }
}

// Every short text over letters that trigger the rules, blanks and quotes: the scan ends, stays
// inside the text and gives ascending positions from 0 to the length.
TEST(clsStringWords, SyllablesStayInsideEveryShortText)
{
    const std::string alphabet = "aiuqrlsbtA '";
    std::vector<std::string> texts = {""};
    for (size_t begin = 0, length = 1; length <= 4; ++length) {
        const size_t end = texts.size();
        for (size_t i = begin; i < end; ++i)
            for (char c : alphabet) texts.push_back(texts[i] + c);
        begin = end;
    }
    for (const std::string& text : texts) {
        clsCInts out;
        clsString(text.c_str()).Syllables(out);
        const std::vector<int> v = Values(out);
        if (v.empty()) continue;
        ASSERT_GE(v.size(), 3u) << text;
        EXPECT_EQ(v.front(), 0) << text;
        EXPECT_EQ(v.back(), static_cast<int>(text.size())) << text;
        for (size_t i = 1; i < v.size(); ++i) EXPECT_LE(v[i - 1], v[i]) << text;
    }
}
