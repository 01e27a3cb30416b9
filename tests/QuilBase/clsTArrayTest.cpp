/*
 * Checks a paged array: elements go into pages of a fixed size, so growth adds a page and leaves
 * earlier elements at their addresses. The tests append values and compare the index Append
 * returns with what Count, ItemAt and PageAt then report, inside and outside the filled range.
 * Arrays are local to a test, so the order of the tests does not matter. The last test looks at a
 * page by itself.
 */
#include "clsTArray.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace quilbase;

TEST(clsTArray, GrowsByWholePagesWithoutMovingElements)
{
    clsTArray<unsigned int> ids(10000);
    ASSERT_EQ(ids.Append(7u), 0);
    unsigned int* first = ids.ItemAt(0);
    // Index 0 holds 7 and index i holds i * 3. With 10001 elements and pages of 10000, the last
    // append has to open a second page.
    for (unsigned int i = 1; i <= 10000; ++i) ASSERT_EQ(ids.Append(i * 3), static_cast<int>(i));

    EXPECT_EQ(ids.Count(), 10001);
    EXPECT_EQ(ids.ItemAt(0), first);
    EXPECT_EQ(*first, 7u);
    ASSERT_NE(ids.ItemAt(10000), nullptr);
    EXPECT_EQ(*ids.ItemAt(10000), 30000u);
    EXPECT_EQ(*ids.ItemAt(9999), 29997u);

    // two pages: the second one starts at 10000 and there is no third
    clsTPage<unsigned int>* second = ids.PageAt(10000);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, ids.PageAt(9999));
    EXPECT_EQ(second->ItemAt(0), ids.ItemAt(10000));
    EXPECT_EQ(second->Size(), 10000);
    EXPECT_EQ(ids.PageAt(19999), second);
    EXPECT_EQ(ids.PageAt(20000), nullptr);
    // The two results agree with division that truncates toward zero: -1 / 10000 is 0, the first
    // page, while -10000 / 10000 is -1, no page.
    EXPECT_EQ(ids.PageAt(-1), ids.PageAt(0));
    EXPECT_EQ(ids.PageAt(-10000), nullptr);
}

TEST(clsTArray, GivesNullOutsideWhatWasAppended)
{
    clsTArray<unsigned int> empty(10000);
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_EQ(empty.ItemAt(0), nullptr);
    EXPECT_EQ(empty.PageAt(0), nullptr);

    clsTArray<unsigned int> ids(100);
    // Pages of 100 leave the second one half used, so 150 and 199 lie in an existing page and must
    // still give null.
    for (unsigned int i = 0; i < 150; ++i) ids.Append(i);
    struct Case {
        int index;
        bool found;
    } cases[] = {
        {0, true}, {149, true}, {-1, false}, {-99, false}, {-100, false}, {INT_MIN, false},
        {150, false}, {199, false}, {200, false}, {INT_MAX, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        EXPECT_EQ(ids.ItemAt(k.index) != nullptr, k.found);
    }
}

TEST(clsTArray, RefusesAPageSizeBelowOne)
{
    for (int pageSize : {0, -1, INT_MIN}) {
        SCOPED_TRACE(pageSize);
        clsTArray<unsigned int> ids(pageSize);
        EXPECT_EQ(ids.Append(1u), -1);
        EXPECT_EQ(ids.Count(), 0);
        EXPECT_EQ(ids.ItemAt(0), nullptr);
        EXPECT_EQ(ids.PageAt(-1), nullptr);
    }
}

TEST(clsTArray, DestroysEveryPageAndElement)
{
    // Strings own memory, so LSan sees any page or element left behind.
    clsTArray<std::string> texts(3);
    // Ten strings in pages of 3 take four pages, the last covering indexes 9 to 11, so index 12
    // has no page.
    for (int i = 0; i < 10; ++i) EXPECT_EQ(texts.Append(std::string(40, static_cast<char>('a' + i))), i);
    EXPECT_EQ(texts.Count(), 10);
    EXPECT_EQ(*texts.ItemAt(9), std::string(40, 'j'));
    EXPECT_NE(texts.PageAt(9), nullptr);
    EXPECT_EQ(texts.PageAt(12), nullptr);
}

TEST(clsTPage, ReachesOnlyItsOwnElements)
{
    clsTPage<int> page(4);
    EXPECT_EQ(page.Size(), 4);
    EXPECT_NE(page.ItemAt(0), nullptr);
    EXPECT_EQ(page.ItemAt(3), page.ItemAt(0) + 3);
    EXPECT_EQ(page.ItemAt(4), nullptr);
    EXPECT_EQ(page.ItemAt(-1), nullptr);
    clsTPage<int> none(0);
    EXPECT_EQ(none.ItemAt(0), nullptr);
    clsTPage<int> negative(-5);
    EXPECT_EQ(negative.Size(), 0);
}
