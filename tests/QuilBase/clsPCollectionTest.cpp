/*
 * Exercises a list of pointers and the value list that can stand in for it: growth, empty slots,
 * removal, ownership, sorting, searching and comparison. A list made with 1 destroys its items,
 * while lists made with 0 or 2 only refer to objects the test itself keeps. Tracked::live, shared
 * by the tests, shows which of the two happened and has to be back at zero when a test ends.
 * Values copies a whole list into a vector, so that order, count and holes are compared in one
 * step.
 */
#include "clsC.h"
#include "clsPCollection.h"
#include "clsString.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

using namespace quilbase;

namespace {

// Counts live instances so that ownership mistakes show as a wrong count (and as leaks under LSan).
struct Tracked {
    static int live;
    int value;
    explicit Tracked(int v) : value(v) { ++live; }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

std::vector<int> Values(const clsPCollection<int>& list)
{
    std::vector<int> r;
    // Null slots are turned into -999, so no test may store that number as a real value.
    for (int i = 0; i < list.Count(); ++i) r.push_back(list.Get(i) ? *list.Get(i) : -999);
    return r;
}

const int E = -999; // an empty slot in Values()

} // namespace

TEST(clsPCollection, GrowsByAQuarterPlusOne)
{
    clsPCollection<int> list(1);
    std::vector<int> capacities;
    for (int i = 0; i < 74; ++i) {
        list.Add(new int(i));
        // Notes the capacity only when it changes, which leaves one entry for each growth step.
        if (capacities.empty() || capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    // From 8 the step is 8/4 + 1 = 3, giving 11; from 11 the quarter rounds down to 2, giving 14.
    // The first two steps add 2 each, more than the formula would give. The 74 items fill the last
    // capacity exactly.
    EXPECT_EQ(capacities, (std::vector<int>{2, 4, 6, 8, 11, 14, 18, 23, 29, 37, 47, 59, 74}));
}

TEST(clsPCollection, OwningAndNonOwningRemoval)
{
    {
        clsPCollection<Tracked> owning(1);
        for (int i = 0; i < 4; ++i) owning.Add(new Tracked(i));
        // The second argument decides whether the slot is closed. With false the item is destroyed
        // but its slot stays empty, so the count remains 4; the later call with true removes that
        // empty slot and the count becomes 3.
        EXPECT_TRUE(owning.RemoveAt(1, false));
        EXPECT_EQ(Tracked::live, 3);
        EXPECT_EQ(owning.Count(), 4);
        EXPECT_EQ(owning.Get(1), nullptr);
        EXPECT_TRUE(owning.RemoveAt(1, true));
        EXPECT_EQ(owning.Count(), 3);
        owning.Set(0, new Tracked(9)); // replacing destroys the old item
        EXPECT_EQ(Tracked::live, 3);
        // Index 7 lies outside the three slots left, so nothing is removed and the result is
        // false.
        EXPECT_FALSE(owning.RemoveAt(7, true));
    }
    EXPECT_EQ(Tracked::live, 0);

    Tracked a(1), b(2);
    {
        clsPCollection<Tracked> view(2); // any value but 1 makes a non-owning list
        view.Add(&a);
        view.Add(&b);
        EXPECT_TRUE(view.RemoveAt(0, false));
        EXPECT_EQ(view.Get(0), &a); // a non-owning list keeps the slot as it was
        // The items are local variables, so a list that deleted them here would be destroying
        // objects it never got from new.
        view.Clear(true, false);
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 2);
}

TEST(clsPCollection, RemoveRangeDropsTheItemsAndMovesTheRestDownOnce)
{
    {
        clsPCollection<Tracked> owning(1);
        for (int i = 0; i < 6; ++i) owning.Add(new Tracked(i));
        // Of the items 0 to 5, the range takes 1 and 2, so slot 1 now holds 3. The result is the
        // number of slots in the range actually removed.
        EXPECT_EQ(owning.RemoveRange(1, 2), 2);
        EXPECT_EQ(Tracked::live, 4);
        ASSERT_EQ(owning.Count(), 4);
        EXPECT_EQ(owning.Get(1)->value, 3);
        // A range past the end stops at the end; a start outside the list removes nothing.
        EXPECT_EQ(owning.RemoveRange(2, 100), 2);
        EXPECT_EQ(Tracked::live, 2);
        EXPECT_EQ(owning.RemoveRange(2, 1), 0);
        EXPECT_EQ(owning.RemoveRange(-1, 1), 0);
        EXPECT_EQ(owning.RemoveRange(0, 0), 0);
        // A huge count is cut down to the two items that are left.
        EXPECT_EQ(owning.RemoveRange(0, INT_MAX), 2);
        EXPECT_EQ(owning.Count(), 0);
    }
    EXPECT_EQ(Tracked::live, 0);

    Tracked a(1), b(2);
    clsPCollection<Tracked> view(2);
    view.Add(&a);
    view.Add(&b);
    EXPECT_EQ(view.RemoveRange(0, 1), 1);
    EXPECT_EQ(view.Get(0), &b);
    EXPECT_EQ(Tracked::live, 2);

    // Empty slots at the new end go with the range.
    clsPCollection<int> holes(1);
    for (int v : {1, 2, 3}) holes.Add(new int(v));
    holes.Set(1, nullptr);
    // The result is 1, the size of the range, although the count falls from 3 to 1 because the
    // hole in slot 1 has become the end.
    EXPECT_EQ(holes.RemoveRange(2, 1), 1);
    EXPECT_EQ(Values(holes), (std::vector<int>{1}));
}

TEST(clsPCollection, HolesInsideTheCount)
{
    clsPCollection<int> list(1);
    int* refused = new int(5);
    // Without leave to grow, a Set past the end changes nothing and does not take the pointer, so
    // the test must delete it. With true the list grows and slots 0 to 4 stay empty.
    list.Set(5, refused, false);
    EXPECT_EQ(list.Count(), 0);
    delete refused;
    list.Set(5, new int(5), true);
    EXPECT_EQ(Values(list), (std::vector<int>{E, E, E, E, E, 5}));

    clsPCollection<int> three(1);
    for (int v : {1, 2, 3}) three.Add(new int(v));
    // The index may lie past the end: slots 3 to 6 are filled with empties first, then the two
    // asked for take 7 and 8, for a count of 9.
    three.InsertEmpty(7, 2);
    EXPECT_EQ(Values(three), (std::vector<int>{1, 2, 3, E, E, E, E, E, E}));
    // The result is the count that remains, not the six slots dropped.
    EXPECT_EQ(three.TrimTail(), 3);
    three.Insert(1, new int(9));
    EXPECT_EQ(Values(three), (std::vector<int>{1, 9, 2, 3}));

    clsPCollection<int> trailing(1);
    for (int v : {1, 2, 3}) trailing.Add(new int(v));
    trailing.Add(nullptr);
    // Takes the 3 out of slot 2. The null behind it would then be the last slot and goes too, so
    // one call lowers the count from 4 to 2.
    EXPECT_TRUE(trailing.RemoveAt(trailing.Count() - 2, true));
    EXPECT_EQ(Values(trailing), (std::vector<int>{1, 2}));

    clsPCollection<int> packed(1);
    packed.Add(nullptr);
    packed.Add(new int(4));
    packed.Add(nullptr);
    packed.Add(new int(6));
    packed.Pack();
    EXPECT_EQ(Values(packed), (std::vector<int>{4, 6}));
}

TEST(clsPCollection, IndexesWhoseArithmeticWouldOverflowAreRefused)
{
    int kept = 7;
    // Non-owning, because the items are local variables.
    clsPCollection<int> list(0);
    list.Add(&kept);
    // Each of these calls would need more slots than an int can count: with one item present, even
    // InsertEmpty(0, INT_MAX) would end at INT_MAX + 1. Such a call must leave the list as it was,
    // without growing it or writing a slot.
    list.InsertEmpty(INT_MAX, 2);
    list.InsertEmpty(INT_MAX - 1, 2);
    list.InsertEmpty(1, INT_MAX);
    list.InsertEmpty(0, INT_MAX);
    int other = 8;
    list.Set(INT_MAX, &other, true);
    list.Insert(INT_MAX, &other);
    EXPECT_EQ(Values(list), (std::vector<int>{7}));
}

TEST(clsPCollection, PopAndExtractHandOverOwnership)
{
    clsPCollection<Tracked> list(1);
    for (int i = 0; i < 3; ++i) list.Add(new Tracked(i));
    Tracked* last = list.Pop();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->value, 2);
    EXPECT_EQ(list.Count(), 2);
    // With true the slot is closed as well, so the count falls from 2 to 1.
    Tracked* first = list.Extract(0, true);
    EXPECT_EQ(first->value, 0);
    EXPECT_EQ(list.Count(), 1);
    list.Clear();
    EXPECT_EQ(Tracked::live, 2); // the list no longer destroys what it handed out
    delete last;
    delete first;
    // On an empty list both calls give null, so callers have to test the result before using it.
    EXPECT_EQ(list.Pop(), nullptr);
    EXPECT_EQ(list.Extract(0, true), nullptr);
}

TEST(clsPCollection, SortPacksAndSearchFindsTheFirstOfARun)
{
    clsPCollection<int> list(1);
    for (int v : {5, 2, 1, 2, 2}) list.Add(new int(v));
    list.Sort(CompareIntSlots);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 2, 2, 5}));
    const int two = 2, four = 4, five = 5;
    // The sorted list is 1, 2, 2, 2, 5, and the first 2 is at index 1. A value that is not there
    // gives -1, not the place where it would belong.
    EXPECT_EQ(list.Search(&two, CompareIntSlots), 1);
    EXPECT_EQ(list.Search(&four, CompareIntSlots), -1);
    EXPECT_EQ(list.Search(&five, CompareIntSlots), 4);
    EXPECT_EQ(list.Search(&two, nullptr), -1);

    clsPCollection<int> holes(1);
    holes.Add(new int(5));
    holes.Add(nullptr);
    holes.Add(new int(3));
    // Sorting drops the empty slot, so the count falls from 3 to 2.
    holes.Sort(CompareIntSlots);
    EXPECT_EQ(Values(holes), (std::vector<int>{3, 5}));
    EXPECT_EQ(holes.Search(&four, CompareIntSlots), -1);

    // A long run of equal items still returns its first index.
    clsPCollection<int> run(1);
    // Indexes 0 to 9 hold 0, 10 to 89 hold 7 and the rest hold 9. A hit somewhere among the eighty
    // sevens is not enough; the search must come back to index 10.
    for (int i = 0; i < 100; ++i) run.Add(new int(i < 10 ? 0 : (i < 90 ? 7 : 9)));
    const int seven = 7;
    EXPECT_EQ(run.Search(&seven, CompareIntSlots), 10);
}

// Comparisons written carelessly (never 0, "less or equal", changing their mind) are not orders;
// sorting with them may leave any order, but keeps every item and stays inside the array.
TEST(clsPCollection, SortWithAComparisonThatIsNoOrderKeepsEveryItem)
{
    // Static, so that the lambda below can use it without a capture; a lambda with a capture would
    // not convert to a function pointer.
    static unsigned noise = 1;
    using Compare = int (*)(const int* const*, const int* const*);
    const Compare compares[] = {
        [](const int* const*, const int* const*) { return -1; },
        [](const int* const*, const int* const*) { return 1; },
        [](const int* const* a, const int* const* b) { return **a <= **b ? -1 : 1; },
        [](const int* const*, const int* const*) {
            noise = noise * 1103515245u + 12345u;
            // Yields -1, 0 or 1 without looking at the arguments, so the same pair can compare
            // differently each time.
            return static_cast<int>((noise >> 16) % 3) - 1;
        },
    };
    for (const Compare compare : compares) {
        for (int n : {2, 17, 100, 1000}) {
            clsPCollection<int> list(1);
            // No order can be expected, so the test compares count and sum; an item overwritten by
            // one of another value would change the sum.
            long long sum = 0;
            for (int i = 0; i < n; ++i) {
                list.Add(new int(i % 7));
                sum += i % 7;
            }
            list.Sort(compare);
            ASSERT_EQ(list.Count(), n);
            long long after = 0;
            for (int i = 0; i < n; ++i) {
                ASSERT_NE(list.Get(i), nullptr);
                after += *list.Get(i);
            }
            EXPECT_EQ(after, sum) << n;
        }
    }
}

TEST(clsPCollection, MoveSwapAndShare)
{
    int p[4] = {1, 2, 3, 4};
    clsPCollection<int> list(0);
    for (int& v : p) list.Add(&v);
    // Takes the item at the first index out and puts it in at the second; those in between shift
    // by one place.
    EXPECT_TRUE(list.Move(3, 0));
    EXPECT_EQ(Values(list), (std::vector<int>{4, 1, 2, 3}));
    EXPECT_TRUE(list.Move(0, 3));
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_TRUE(list.Move(0, 3));
    EXPECT_EQ(Values(list), (std::vector<int>{2, 3, 4, 1}));
    // Moving an item to its own place reports false, whereas swapping it with itself reports true.
    EXPECT_FALSE(list.Move(2, 2));
    EXPECT_TRUE(list.Swap(1, 1));
    EXPECT_FALSE(list.Swap(0, 4));
    EXPECT_EQ(list.IndexOf(&p[2]), 1);
    EXPECT_EQ(list.IndexOf(nullptr), -1);

    clsPCollection<Tracked> owner(1);
    owner.Add(new Tracked(1));
    clsPCollection<Tracked> shared(1);
    shared.Add(new Tracked(2));
    // The receiver destroys its own item and then points at those of owner without owning them, so
    // owner has to outlive their use through shared.
    shared.AssignShared(owner);
    EXPECT_FALSE(shared.Owns());
    EXPECT_EQ(Tracked::live, 1); // the item shared held was destroyed
    EXPECT_EQ(shared.Get(0), owner.Get(0));

    clsPCollection<Tracked> keeps(1);
    keeps.Add(new Tracked(3));
    clsPCollection<Tracked> empty(1);
    // An empty source leaves nothing to share: the receiver is emptied but remains an owner.
    keeps.AssignShared(empty);
    EXPECT_TRUE(keeps.Owns());
    EXPECT_EQ(keeps.Count(), 0);
    EXPECT_EQ(Tracked::live, 1);
}

TEST(clsPCollection, CompareListsByValue)
{
    clsC<int> a, b, c;
    for (int v : {1, 2}) a.AddValue(v);
    for (int v : {1, 2, 3}) b.AddValue(v);
    // With equal leading items the shorter list comes first. Passing true leaves the extra 3 of b
    // out of account, which makes them equal.
    EXPECT_EQ(a.Compare(b, false), -1);
    EXPECT_EQ(a.Compare(b, true), 0);
    EXPECT_EQ(b.Compare(a, false), 1);
    c.AddValue(1);
    c.Add(nullptr);
    clsC<int> d;
    d.AddValue(1);
    d.Add(nullptr);
    // Two empty slots in the same place count as equal.
    EXPECT_EQ(c.Compare(d, false), 0);

    clsC<clsString> s1, s2;
    s1.AddValue(clsString("abc"));
    s2.AddValue(clsString("ABC"));
    EXPECT_EQ(s1.Compare(s2, false), 0);
}

TEST(clsC, ValueListOperations)
{
    clsC<clsString> strings;
    for (const char* t : {"a", "b", "c"}) strings.AddValue(clsString(t));
    // Reading outside the list gives a default value, here an empty text, and does not grow the
    // list.
    EXPECT_TRUE(strings.ValueAt(7).IsEmpty());
    // Adds three copies and returns the index of the first one. With a count of zero there is no
    // such index, hence -1 below.
    EXPECT_EQ(strings.AddValue(clsString("x"), 3), 3);
    EXPECT_EQ(strings.Count(), 6);
    EXPECT_EQ(strings.AddValue(clsString("x"), 0), -1);
    EXPECT_STREQ(strings.PopValue().c_str(), "x");
    EXPECT_EQ(strings.Count(), 5);

    clsC<int> ints;
    EXPECT_EQ(ints.ValueAt(7), 0);
    // Puts 9 at index 4 and fills the gap with real zeros, not with empty slots.
    ints.PutValue(4, 9, 0);
    EXPECT_EQ(Values(ints), (std::vector<int>{0, 0, 0, 0, 9}));

    clsC<int> two;
    two.AddValue(1);
    two.AddValue(2);
    two.InsertValue(1, 2, 7);
    EXPECT_EQ(Values(two), (std::vector<int>{1, 7, 7, 2}));
    EXPECT_EQ(two.IndexOfValue(7), 1);
    EXPECT_EQ(two.IndexOfValue(8), -1);
    two.SetValue(0, 5);
    EXPECT_EQ(two.ValueAt(0), 5);

    clsC<int> holes;
    holes.AddValue(1);
    holes.Add(nullptr);
    holes.AddValue(3);
    clsC<int> copy;
    // Holes are left out of the copy. The self-assignment that follows must keep the items, which
    // clearing the target first would lose.
    copy.Assign(holes);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 3}));
    copy.Assign(copy);
    EXPECT_EQ(Values(copy), (std::vector<int>{1, 3}));
    clsC<int> built(copy);
    EXPECT_EQ(built.Append(copy), 0);
    EXPECT_EQ(Values(built), (std::vector<int>{1, 3, 1, 3}));

    clsC<bool> flags;
    EXPECT_FALSE(flags.PopValue());
    EXPECT_EQ(flags.Count(), 0);
    flags.AddValue(true);
    EXPECT_TRUE(flags.LastValue());
}
