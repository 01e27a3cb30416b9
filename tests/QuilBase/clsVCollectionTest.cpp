/*
 * Checks a growable list of untyped pointers that may own its items and then releases them through
 * a disposal function. Most tests fill a list from plain integers, with 0 for an empty slot, run
 * an operation, and compare the slots read back by Values with the expected numbers. Two shared
 * counters follow ownership: disposals counts calls of the disposal function and Item::live counts
 * existing items. The fixture resets both before a test and requires live to be 0 afterwards, so
 * lists must be destroyed before the test body ends.
 */
#include "clsVCollection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <vector>

using namespace quilbase;

namespace {

// Items that count themselves, and a disposal function that counts its calls.
struct Item {
    // Signed, so that a surplus destructor call shows as a negative count and not just as a
    // missing item.
    static int live;
    int value;
    explicit Item(int v) : value(v) { ++live; }
    ~Item() { --live; }
};
int Item::live = 0;

// Counts calls, not deleted items: a call on an empty slot would raise it too, and the tests would
// notice.
int disposals = 0;

// Receives the address of the slot, so it can delete the item and also clear the pointer the list
// holds.
void DisposeItem(void** slot)
{
    ++disposals;
    delete static_cast<Item*>(*slot);
    *slot = nullptr;
}

// The arguments are addresses of slots, hence the double step to the value. It does not accept an
// empty slot, so Sort has to drop those before it compares. Comparing instead of subtracting
// avoids integer overflow.
int CompareItems(void* const* a, void* const* b)
{
    const int x = static_cast<Item*>(*a)->value;
    const int y = static_cast<Item*>(*b)->value;
    return x < y ? -1 : (x > y ? 1 : 0);
}

class clsVCollectionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        disposals = 0;
        Item::live = 0;
    }
    void TearDown() override { EXPECT_EQ(Item::live, 0) << "items leaked or disposed twice"; }
};

// Values of the slots, 0 for an empty one.
std::vector<int> Values(const clsVCollection& list)
{
    std::vector<int> r;
    for (int i = 0; i < list.Count(); ++i) {
        const Item* item = static_cast<const Item*>(list.GetItem(i));
        r.push_back(item ? item->value : 0);
    }
    return r;
}

// Takes the same encoding that Values gives back, so an item must not have the value 0: it would
// read as an empty slot.
void Fill(clsVCollection& list, std::initializer_list<int> values)
{
    for (int v : values) list.Add(v ? new Item(v) : nullptr);
}

} // namespace

TEST_F(clsVCollectionTest, StartsWithOneSlotAndGrowsByAQuarter)
{
    clsTCollection<Item> list(1, DisposeItem);
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.Capacity(), 1);
    std::vector<int> capacities = {list.Capacity()};
    for (int i = 1; i <= 46; ++i) {
        list.Add(new Item(i));
        if (capacities.back() != list.Capacity()) capacities.push_back(list.Capacity());
    }
    // Each new capacity is the needed count plus a quarter, rounded down: the 4th item needs 4 * 5
    // / 4 = 5 slots, the 6th needs 6 * 5 / 4 = 7, and the 37th needs 37 * 5 / 4 = 46.
    EXPECT_EQ(capacities, (std::vector<int>{1, 2, 3, 5, 7, 10, 13, 17, 22, 28, 36, 46}));
    EXPECT_EQ(list.GetItem(45)->value, 46);
}

TEST_F(clsVCollectionTest, InsertPlacesTheItem)
{
    struct Case {
        int index;
        int stored;
        std::vector<int> after;
    } cases[] = {
        {1, 1, {1, 9, 2, 3}},
        {0, 0, {9, 1, 2, 3}},
        {3, 3, {1, 2, 3, 9}},
        {-1, 3, {1, 2, 3, 9}},
        {10, 3, {1, 2, 3, 9}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.index);
        clsVCollection list(1, DisposeItem);
        Fill(list, {1, 2, 3});
        // An index outside the list, such as -1 or 10, appends, and the returned value is the real
        // position, 3.
        EXPECT_EQ(list.Insert(new Item(9), k.index), k.stored);
        EXPECT_EQ(Values(list), k.after);
    }
}

TEST_F(clsVCollectionTest, DisposesExactlyWhatItDrops)
{
    // The rows give the disposals caused by the operation alone and the slots it leaves. Keeping
    // the gap empties a slot in the middle, but at the end the list gets shorter. An item that Set
    // turns down still belongs to the caller, which is why that row deletes it itself.
    struct Case {
        const char* name;
        std::function<void(clsVCollection&)> op;
        int disposed;
        std::vector<int> after;
    } cases[] = {
        {"remove keeping the gap", [](clsVCollection& l) { EXPECT_TRUE(l.RemoveAt(1, false)); }, 1, {1, 0, 3}},
        {"remove the last keeping the gap", [](clsVCollection& l) { EXPECT_TRUE(l.RemoveAt(2, false)); }, 1, {1, 2}},
        {"remove closing the gap", [](clsVCollection& l) { EXPECT_TRUE(l.RemoveAt(0, true)); }, 1, {2, 3}},
        {"remove a bad index", [](clsVCollection& l) { EXPECT_FALSE(l.RemoveAt(3, true)); }, 0, {1, 2, 3}},
        {"remove a negative index", [](clsVCollection& l) { EXPECT_FALSE(l.RemoveAt(-1, true)); }, 0, {1, 2, 3}},
        {"replace with another item", [](clsVCollection& l) { l.Set(1, new Item(7), false); }, 1, {1, 7, 3}},
        {"set the same item again", [](clsVCollection& l) { l.Set(1, l.GetItem(1), false); }, 0, {1, 2, 3}},
        {"set past the end without extend", [](clsVCollection& l) { auto* x = new Item(7); l.Set(3, x, false); delete x; }, 0, {1, 2, 3}},
        {"empty a slot", [](clsVCollection& l) { l.Set(0, nullptr, false); }, 1, {0, 2, 3}},
        {"clear without disposing",
         [](clsVCollection& l) {
             // The pointers are copied first because the list forgets them in Clear(false).
             // Deleting them directly leaves the disposals counter alone.
             std::vector<Item*> keep;
             for (int i = 0; i < l.Count(); ++i) keep.push_back(static_cast<Item*>(l.GetItem(i)));
             l.Clear(false);
             for (Item* p : keep) delete p;
         },
         0, {}},
        {"clear disposing", [](clsVCollection& l) { l.Clear(true); }, 3, {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // SetUp runs once for the whole test, so the counter has to be reset for each row.
        disposals = 0;
        {
            clsVCollection list(1, DisposeItem);
            Fill(list, {1, 2, 3});
            k.op(list);
            EXPECT_EQ(disposals, k.disposed);
            EXPECT_EQ(Values(list), k.after);
        }
        // The destructor must dispose what is left and skip empty slots. Removing the middle item
        // with its gap kept leaves {1, 0, 3}, so the total is 1 + 2 = 3.
        EXPECT_EQ(disposals, k.disposed + static_cast<int>(std::count_if(k.after.begin(), k.after.end(),
                                                                          [](int v) { return v != 0; })));
    }
}

TEST_F(clsVCollectionTest, ReleasesNothingUnlessBuiltOwningWithADisposalFunction)
{
    struct Case {
        int owns;
        clsVCollection::DisposeFunction dispose;
    } cases[] = {{0, DisposeItem}, {2, DisposeItem}, {-1, DisposeItem}, {1, nullptr}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.owns);
        // These items live on the stack, so a list that released one would delete memory that did
        // not come from new.
        Item a(1), b(2), c(3);
        {
            clsTCollection<Item> list(k.owns, k.dispose);
            list.Add(&a);
            list.Add(&b);
            list.Add(&c);
            // Just the value 1 means owning; 2 and -1 do not. With 1 and no disposal function Owns
            // is true, yet nothing is released.
            EXPECT_EQ(list.Owns(), k.owns == 1);
            list.RemoveAt(0, true);
            // After the removal slot 0 holds b, so this replaces a different item, which an owning
            // list would dispose.
            list.Set(0, &a, false);
        }
        EXPECT_EQ(disposals, 0);
    }
}

TEST_F(clsVCollectionTest, RemoveWithoutClosingEmptiesTheSlotOfAListThatDoesNotOwn)
{
    Item a(1), b(2), c(3);
    clsVCollection list(0, nullptr);
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    EXPECT_TRUE(list.RemoveAt(1, false));
    EXPECT_EQ(list.Count(), 3);
    // No disposal function is there to clear the slot, so the list has to do it itself.
    EXPECT_EQ(list.GetItem(1), nullptr);
    EXPECT_EQ(list.IndexOf(&b), -1);
}

TEST_F(clsVCollectionTest, SetExtendsWithEmptySlots)
{
    clsVCollection list(1, DisposeItem);
    Fill(list, {1, 2});
    auto* x = new Item(9);
    // Index 4 on a list of two fills slots 2 and 3 with null before it stores x.
    list.Set(4, x, true);
    EXPECT_EQ(Values(list), (std::vector<int>{1, 2, 0, 0, 9}));
    // A negative index is ignored even with extend set. Storing x a second time would make the
    // list delete it twice.
    list.Set(-1, x, true);
    EXPECT_EQ(list.Count(), 5);
    EXPECT_EQ(disposals, 0);
}

TEST_F(clsVCollectionTest, PacksSwapsAndMoves)
{
    // Move takes the item out and puts it back so that it ends at the target index: Move(3, 1)
    // turns {1, 2, 3, 4} into {1, 4, 2, 3}. Moving an item onto itself reports false, while
    // swapping it with itself reports true.
    struct Case {
        const char* name;
        std::vector<int> before;
        std::function<bool(clsVCollection&)> op;
        bool result;
        std::vector<int> after;
    } cases[] = {
        {"pack", {1, 0, 2}, [](clsVCollection& l) { return l.Pack() == 2; }, true, {1, 2}},
        {"pack an empty list", {0, 0}, [](clsVCollection& l) { return l.Pack() == 0; }, true, {}},
        {"move forward", {1, 2, 3}, [](clsVCollection& l) { return l.Move(0, 2); }, true, {2, 3, 1}},
        {"move back", {1, 2, 3, 4}, [](clsVCollection& l) { return l.Move(3, 1); }, true, {1, 4, 2, 3}},
        {"move onto itself", {1, 2, 3}, [](clsVCollection& l) { return l.Move(1, 1); }, false, {1, 2, 3}},
        {"move past the end", {1, 2, 3}, [](clsVCollection& l) { return l.Move(0, 3); }, false, {1, 2, 3}},
        {"swap", {1, 2, 3}, [](clsVCollection& l) { return l.Swap(0, 2); }, true, {3, 2, 1}},
        {"swap with itself", {1, 2, 3}, [](clsVCollection& l) { return l.Swap(0, 0); }, true, {1, 2, 3}},
        {"swap a bad index", {1, 2, 3}, [](clsVCollection& l) { return l.Swap(-1, 0); }, false, {1, 2, 3}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        clsVCollection list(1, DisposeItem);
        for (int v : k.before) list.Add(v ? new Item(v) : nullptr);
        EXPECT_EQ(k.op(list), k.result);
        EXPECT_EQ(Values(list), k.after);
        // The index just past the last slot must read as null, also after Pack has shortened the
        // list.
        EXPECT_EQ(list.GetItem(list.Count()), nullptr);
    }
}

TEST_F(clsVCollectionTest, FindsAndReadsByIndex)
{
    clsTCollection<Item> list(1, DisposeItem);
    Item* a = new Item(1);
    list.Add(a);
    list.Add(nullptr);
    list.Add(a); // the same pointer twice; removed below before the list disposes
    EXPECT_EQ(list.IndexOf(a), 0);
    // Slot 1 is empty, but a search for null does not match empty slots.
    EXPECT_EQ(list.IndexOf(nullptr), -1);
    Item other(5);
    EXPECT_EQ(list.IndexOf(&other), -1);
    EXPECT_EQ(list.ItemPtr(3), nullptr);
    EXPECT_EQ(list.ItemPtr(-1), nullptr);
    // ItemPtr gives the address of the slot, so writing null through it drops the duplicate
    // without a disposal; otherwise the destructor would delete the same item twice.
    ASSERT_NE(list.ItemPtr(2), nullptr);
    *list.ItemPtr(2) = nullptr;
    EXPECT_EQ(list.GetItem(0), a);
    EXPECT_EQ(list.GetItem(7), nullptr);
}

TEST_F(clsVCollectionTest, AssignSharesThePointers)
{
    clsVCollection source(1, DisposeItem);
    Fill(source, {1, 0, 3});
    // The copy must not own: both lists end up with the same pointers, and disposing from both
    // would delete the items twice.
    clsVCollection copy(0, nullptr);
    copy.Add(&source); // replaced by the assignment
    copy.Assign(source);
    EXPECT_EQ(Values(copy), Values(source));
    EXPECT_EQ(copy.GetItem(2), source.GetItem(2));

    // Assigning a list to itself must keep its contents, so the target cannot simply be cleared
    // before the source is read.
    source.Assign(source);
    EXPECT_EQ(Values(source), (std::vector<int>{1, 0, 3}));
    EXPECT_EQ(disposals, 0);
}

TEST_F(clsVCollectionTest, SortsPackedItems)
{
    // The fixed seed gives the same inputs on each run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<std::vector<int>> inputs = {
        {}, {5}, {2, 1}, {1, 2}, {3, 1, 2}, {3, 3, 1}, {2, 3, 1}, {1, 0, 0, 2, 0}, {4, 4, 4, 4}, {5, 4, 3, 2, 1, 0},
    };
    for (int n : {7, 16, 50, 300}) {
        std::vector<int> v(n);
        for (int& x : v) x = static_cast<int>(random() % 20) - 5; // duplicates and empty slots (0)
        inputs.push_back(v);
        // The sorted version is an input as well, which covers data already in order, with any
        // empty slots now next to each other.
        std::sort(v.begin(), v.end());
        inputs.push_back(v);
    }
    for (const auto& input : inputs) {
        SCOPED_TRACE(::testing::PrintToString(input));
        clsVCollection list(1, DisposeItem);
        for (int v : input) list.Add(v ? new Item(v) : nullptr);
        list.Sort(CompareItems);
        // Sort also packs, so empty slots are left out of the expectation: {1, 0, 0, 2, 0} becomes
        // {1, 2}.
        std::vector<int> expected;
        for (int v : input)
            if (v) expected.push_back(v);
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Values(list), expected);
    }
}

// A comparison that is not an order (never 0, "less or equal", changing its mind) may leave any
// order, but the sort ends, keeps every item and disposes of none.
TEST_F(clsVCollectionTest, SortWithAComparisonThatIsNoOrderEnds)
{
    // Static, so the lambda below can use it without a capture and still convert to a plain
    // function pointer.
    static unsigned noise = 1;
    const clsVCollection::CompareFunction compares[] = {
        [](void* const*, void* const*) { return -1; },
        [](void* const*, void* const*) { return 1; },
        [](void* const* a, void* const* b) {
            // Equal values give -1 in both directions, so each claims to come before the other.
            return static_cast<Item*>(*a)->value <= static_cast<Item*>(*b)->value ? -1 : 1;
        },
        [](void* const*, void* const*) {
            // Unsigned arithmetic wraps without undefined behaviour, and the result is -1, 0 or 1
            // regardless of the items compared.
            noise = noise * 1103515245u + 12345u;
            return static_cast<int>((noise >> 16) % 3) - 1;
        },
    };
    for (const auto compare : compares) {
        for (int n : {3, 4, 17, 300}) {
            clsVCollection list(1, DisposeItem);
            int sum = 0;
            for (int i = 0; i < n; ++i) {
                // Values cycle through 1 to 5, so no slot is empty and packing removes nothing.
                // With n = 17 the sum is 3 * 15 + 1 + 2 = 48; the count and the sum together
                // reveal a lost item, or one overwritten by a different value.
                list.Add(new Item(i % 5 + 1));
                sum += i % 5 + 1;
            }
            // The destructors of earlier lists have already raised the counter, so the check
            // compares it with its value just before the sort.
            const int disposedBefore = disposals;
            list.Sort(compare);
            EXPECT_EQ(disposals, disposedBefore);
            const std::vector<int> values = Values(list);
            ASSERT_EQ(static_cast<int>(values.size()), n);
            int after = 0;
            for (int v : values) after += v;
            EXPECT_EQ(after, sum) << n;
        }
    }
}
