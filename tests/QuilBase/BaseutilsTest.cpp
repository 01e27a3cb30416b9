/*
 * Checks the small number, comparison, search and text helpers of Baseutils at the edges of their
 * ranges. Each test stands alone and shares no state; only the power tests go through RaisedText,
 * which turns an exception into text that can be compared. The searches and comparisons are pinned
 * by their results for null, empty, bounded and out-of-range arguments.
 */
#include "Baseutils.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

using namespace quilbase;

namespace {

// Takes a plain function pointer, so the lambdas passed in cannot capture. A call that raises
// nothing gives an empty text, which fails the comparison with the expected name.
std::string RaisedText(void (*f)())
{
    try {
        f();
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

} // namespace

TEST(Baseutils, PowersOfTenHoldTheirTablesAndRaiseOutside)
{
    EXPECT_EQ(Baseutils::Pow10(0), 1);
    // 10^18 is the largest power of ten a signed 64-bit integer holds, so 19 must raise instead of
    // overflowing.
    EXPECT_EQ(Baseutils::Pow10(18), 1000000000000000000LL);
    EXPECT_DOUBLE_EQ(Baseutils::P10(11), 1e11);
    EXPECT_EQ(RaisedText([] { Baseutils::Pow10(19); }), "Baseutils::Pow10");
    EXPECT_EQ(RaisedText([] { Baseutils::Pow10(-1); }), "Baseutils::Pow10");
    EXPECT_EQ(RaisedText([] { Baseutils::P10(12); }), "Baseutils::P10");
    EXPECT_EQ(RaisedText([] { Baseutils::P10(-1); }), "Baseutils::P10");
}

TEST(Baseutils, BoundedComparisonsAreNullSafe)
{
    EXPECT_EQ(Baseutils::CompareN(nullptr, "x", 0), 0);
    EXPECT_EQ(Baseutils::CompareN(nullptr, nullptr, 5), 0);
    EXPECT_LT(Baseutils::CompareN(nullptr, "x", 5), 0);
    EXPECT_GT(Baseutils::CompareN("x", nullptr, 5), 0);
    EXPECT_EQ(Baseutils::CompareNoCaseN("ABC", "abd", 2), 0);
    EXPECT_LT(Baseutils::CompareNoCaseN("ABC", "abd", 3), 0);
    // A negative length sets no limit: "ab" ends first and sorts before "abc".
    EXPECT_LT(Baseutils::CompareN("ab", "abc", -1), 0);
    // Letters fold to upper case, so the underscore sorts after every letter.
    EXPECT_GT(Baseutils::CompareNoCaseN("_", "z", -1), 0);
    // 0xFF orders below everything, the terminating NUL included.
    EXPECT_LT(Baseutils::CompareNoCaseN("a\xFF", "a", -1), 0);
}

TEST(Baseutils, SearchSortedFindsTheFloor)
{
    // Both bounds are inclusive indexes. The result is the last element not above the value: 25
    // gives 1 (the 20), 60 gives 4, and 5, below them all, gives -1.
    const int a[] = {10, 20, 30, 40, 50};
    struct Case { int value; int expected; } cases[] = {
        {5, -1}, {10, 0}, {15, 0}, {20, 1}, {25, 1}, {30, 2}, {35, 2}, {40, 3}, {45, 3}, {50, 4}, {60, 4}};
    for (const Case& c : cases) EXPECT_EQ(Baseutils::SearchSorted(c.value, a, 0, 4), c.expected) << c.value;
    const int pair[] = {1, 3};
    EXPECT_EQ(Baseutils::SearchSorted(2, pair, 0, 1), 0);
    EXPECT_EQ(Baseutils::SearchSorted(3, pair, 0, 1), 1);
}

TEST(Baseutils, VowelSetIsTheFixedByteSet)
{
    for (char c : std::string("aeiouAEIOUyjYJ")) EXPECT_TRUE(Baseutils::IsVowel(c)) << c;
    for (char c : std::string("bxzBXZ1 ")) EXPECT_FALSE(Baseutils::IsVowel(c)) << c;
    EXPECT_TRUE(Baseutils::IsVowel('\xBD'));
    EXPECT_TRUE(Baseutils::IsVowel('\xEF'));
    EXPECT_TRUE(Baseutils::IsVowel(0));
    EXPECT_FALSE(Baseutils::IsVowel('\xE0')); // an accented letter is not a vowel here
}

TEST(Baseutils, ReverseAndThrowString)
{
    char text[] = "abcd";
    EXPECT_STREQ(Baseutils::Reverse(text, 4), "dcba");
    // Length 0 leaves the buffer as the call before left it.
    EXPECT_STREQ(Baseutils::Reverse(text, 0), "dcba");
    try {
        // Thrown as a pointer, so the handler must catch by pointer and owns the object.
        throw new clsThrowString("7");
    } catch (clsThrowString* e) {
        EXPECT_STREQ(e->Text(), "7");
        delete e;
    }
}
