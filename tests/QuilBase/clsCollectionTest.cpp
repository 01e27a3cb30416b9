/*
 * Checks a keyed collection of value pointers by its slot order, returned indexes, counts and
 * capacity, and by how many values stay alive or key comparisons are spent. Small helpers add
 * entries and turn the slots into text, so that a test can state a whole order as one list.
 * Tracked and CountedKey keep static counters shared by the tests of the process: live is compared
 * with absolute numbers, so a test has to end with it back at zero, and compares is reset before a
 * measured lookup. Several ownership tests let the collection die inside a block and read the live
 * count after it.
 */
#include "clsCollection.h"
#include "clsString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace quilbase;

namespace {

// Counts live instances so that ownership mistakes show as a wrong count (and as leaks under LSan).
struct Tracked {
    static int live;
    int value;
    // Only this constructor counts up, while the destructor counts down for any instance, so the
    // tests hand Tracked around by pointer and must not copy it.
    explicit Tracked(int v) : value(v) { ++live; }
    ~Tracked() { --live; }
};
int Tracked::live = 0;

// An int key that counts how often the collection orders two keys.
struct CountedKey {
    // Runs on across lookups and tests. A test sets it to 0 right before the lookup it measures,
    // otherwise the comparisons spent on adding and sorting would be included.
    static int compares;
    int v = 0;
    CountedKey() = default;
    CountedKey(int x) : v(x) {}
    // Deciding between less, equal and greater with this operator alone can take two calls per
    // pair of keys, which is why the limits below are written as 2 * 7.
    bool operator<(const CountedKey& o) const
    {
        ++compares;
        return v < o.v;
    }
};
int CountedKey::compares = 0;

using Strings = clsCollection<clsString, clsString>;
using TrackedByName = clsCollection<Tracked, clsString>;

// Reaches the nodes, which only a collection's own family may touch.
template <typename V, typename K>
struct Exposed : clsCollection<V, K> {
    using clsCollection<V, K>::clsCollection;
    // There is no range check, so i must be below Count(). An empty slot gives a null pointer.
    const clsNodo<V, K>* NodeAt(int i) const { return this->items_[i]; }
};

// The keys in slot order: "#" for an empty slot, "-" for a node without key.
template <typename V>
std::vector<std::string> Keys(const clsCollection<V, clsString>& c)
{
    // A slot without key is told apart by its value. A node that has lost both key and value, as
    // after ClearEntries, therefore also reads "#" and looks the same as an empty slot.
    std::vector<std::string> r;
    for (int i = 0; i < c.Count(); ++i) {
        const clsString* k = c.GetKey(i);
        if (k) r.push_back(k->c_str());
        else r.push_back(c.GetValue(i) ? "-" : "#");
    }
    return r;
}

// The key is a local that dies on return, so the tests depend on the collection keeping a copy of
// its own. The new Tracked is handed over to an owning collection, and the result is the index of
// the slot.
int AddNamed(TrackedByName& c, const char* name, int v)
{
    const clsString key(name);
    return c.AddKeyValue(&key, new Tracked(v));
}

int AddText(Strings& c, const char* key, const char* value)
{
    const clsString k(key);
    return c.AddKeyValue(&k, new clsString(value));
}

int FindText(const Strings& c, const char* key)
{
    const clsString k(key);
    return c.Find(&k);
}

// Looks at the key in the slot found, not just at the hit, so a lookup that lands on the wrong
// slot fails too.
bool Has(const TrackedByName& c, const char* key)
{
    const clsString k(key);
    return c.Find(&k) >= 0 && c.KeyAt(c.Find(&k)).CompareNoCase(k) == 0;
}

// k1..kn, values 1..n.
void FillK(TrackedByName& c, int n)
{
    // The names sort as text, where "k10" would come before "k2". Tests that expect k1..kn in
    // sorted order have to keep n at 9 or below.
    for (int i = 1; i <= n; ++i) AddNamed(c, ("k" + std::to_string(i)).c_str(), i);
}

} // namespace

TEST(clsCollection, KeysCompareIgnoringCaseWithLettersFoldedUp)
{
    struct Case {
        const char* a;
        const char* b;
        // The exact result, not only its sign: -1, 0 or 1.
        int expected;
    } cases[] = {
        {"Alfa", "ALFA", 0}, {"alfa", "aLfA", 0}, {"a", "B", -1},   {"Zeta", "_x", -1}, {"z", "[", -1},
        {"z", "`", -1},      {"Y", "^", -1},      {"a", "ab", -1},  {"", "a", -1},      {"", "", 0},
        {"ab", "A", 1},      {"0", "A", -1},      {"\xFF", "", 1},  {"a\xFF", "a\x01", -1},
    };
    // Each pair is checked both ways, so the order must be antisymmetric. Folding up puts "z" (as
    // Z, 0x5A) before "[" (0x5B); folding down would reverse them. In the last case 0xFF orders
    // before 0x01, as it does for signed characters, yet "\xFF" still follows the empty string
    // because a prefix orders first.
    for (const Case& c : cases) {
        const clsString a(c.a), b(c.b);
        EXPECT_EQ(Strings::CompareKeys(&a, &b), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(Strings::CompareKeys(&b, &a), -c.expected) << c.b << " vs " << c.a;
    }
    const clsString empty;
    // A missing key is not the same as an empty one: it orders before it, and only two missing
    // keys are equal.
    EXPECT_EQ(Strings::CompareKeys(nullptr, &empty), -1);
    EXPECT_EQ(Strings::CompareKeys(&empty, nullptr), 1);
    EXPECT_EQ(Strings::CompareKeys(nullptr, nullptr), 0);

    const int two = 2, minus = -7;
    EXPECT_EQ((clsCollection<clsString, int>::CompareKeys(&minus, &two)), -1);
    EXPECT_EQ((clsCollection<clsString, int>::CompareKeys(&two, &two)), 0);

    // Sorted, the six characters between Z and a come after every letter, and every key is
    // found again by halves in another case.
    Strings sorted;
    // Eight keys are more than the five slots up to which a sorted collection is scanned, so the
    // lookups below depend on the sorted order being the one that Find searches by.
    for (const char* k : {"_x", "zeta", "Alfa", "[", "beta", "`q", "Mu", "^"}) AddText(sorted, k, k);
    sorted.Sort();
    EXPECT_EQ(Keys(sorted), (std::vector<std::string>{"Alfa", "beta", "Mu", "zeta", "[", "^", "_x", "`q"}));
    for (const char* k : {"ALFA", "BETA", "mu", "ZETA", "[", "^", "_X", "`Q"}) EXPECT_GE(FindText(sorted, k), 0) << k;
    // "alf" is only the beginning of "Alfa"; a prefix must not count as a match.
    EXPECT_EQ(FindText(sorted, "alf"), -1);
}

TEST(clsCollection, FindsNamesInAnyCaseAndSetKeepsTheNewSpelling)
{
    TrackedByName c;
    AddNamed(c, "Beta", 1);
    AddNamed(c, "Alfa", 2);
    const clsString upper("ALFA"), lower("alfa");
    EXPECT_EQ(c.Find(&upper), 1);
    EXPECT_EQ(c.Find(&lower), 1);
    EXPECT_EQ(c.GetValueOf(&lower)->value, 2);
    EXPECT_TRUE(c.Contains(&upper));

    Tracked* replacement = new Tracked(9);
    // Set on a key that is present keeps the slot, swaps the value and takes over the spelling of
    // the key passed in. The returned index 1 is the slot where "Alfa" already was.
    EXPECT_EQ(c.Set(&upper, replacement), 1);
    EXPECT_EQ(Tracked::live, 2); // the old value went with the replacement
    EXPECT_EQ(c.GetValue(1), replacement);
    EXPECT_STREQ(c.KeyAt(1).c_str(), "ALFA");
    EXPECT_EQ(c.Count(), 2);

    EXPECT_EQ(c.Set(&lower, replacement), 1); // the same value again is not destroyed
    EXPECT_EQ(c.GetValue(1)->value, 9);

    const clsString gamma("Gamma");
    EXPECT_EQ(c.Set(&gamma, new Tracked(3)), 2); // absent: appended
    EXPECT_EQ(Tracked::live, 3);

    Strings texts;
    AddText(texts, "Nome", "Mario");
    EXPECT_STREQ(texts.GetValueOf("NOME")->c_str(), "Mario");
    EXPECT_EQ(texts.GetValueOf("Cognome"), nullptr);
}

TEST(clsCollection, AddUniqueLeavesTheValueWithTheCaller)
{
    {
        TrackedByName c;
        AddNamed(c, "a", 1);
        AddNamed(c, "b", 2);
        // Lives on the stack, so the collection must neither keep nor delete it. AddUnique finds
        // "b" under "B", returns that slot and leaves mine alone.
        Tracked mine(7);
        const clsString b("B");
        EXPECT_EQ(c.AddUnique(&b, &mine), 1);
        EXPECT_EQ(c.Count(), 2);
        EXPECT_EQ(c.GetValue(1)->value, 2);
        EXPECT_EQ(c.IndexOfValue(&mine), -1);

        const clsString d("d");
        EXPECT_EQ(c.AddUnique(&d, new Tracked(4)), 2);
        // Two values added first, mine on the stack and the new one under "d" make 4.
        EXPECT_EQ(Tracked::live, 4);
    }
    EXPECT_EQ(Tracked::live, 0);
}

TEST(clsCollection, SortedLookupsGoByHalves)
{
    TrackedByName c;
    for (const char* k : {"k6", "k5", "k4", "k3", "k2", "k1"}) AddNamed(c, k, 0);
    c.Sort();
    EXPECT_TRUE(c.IsSorted());
    const clsString k3("K3"), k9("k9");
    EXPECT_EQ(c.Find(&k3), 2);
    EXPECT_EQ(c.Find(&k9), -1);

    // Counting key comparisons tells a search by halves from a scan.
    clsCollection<Tracked, CountedKey> counted;
    // The keys are the even numbers from 128 down to 2, so 128 stands in slot 0 before sorting,
    // and afterwards key 2 * i stands in slot i - 1.
    for (int i = 64; i >= 1; --i) {
        const CountedKey k(i * 2);
        counted.AddKeyValue(&k, new Tracked(i));
    }
    // 61 is odd and so absent, but it lies between 60 and 62: the search has to narrow down to the
    // gap before it can give up.
    const CountedKey first(128), absent(61);
    CountedKey::compares = 0;
    EXPECT_EQ(counted.Find(&first), 0); // unsorted: a scan finds the first appended at once
    counted.Sort();
    for (int i = 1; i <= 64; ++i) {
        const CountedKey k(i * 2);
        CountedKey::compares = 0;
        EXPECT_EQ(counted.Find(&k), i - 1);
        // Halving 64 slots (64, 32, 16, 8, 4, 2, 1) takes at most 7 probes, each with up to two
        // calls of operator<. A scan for the later keys would go far beyond 14.
        EXPECT_LE(CountedKey::compares, 2 * 7) << i;
    }
    CountedKey::compares = 0;
    EXPECT_EQ(counted.Find(&absent), -1);
    EXPECT_LE(CountedKey::compares, 2 * 7);

    // Up to five slots a sorted collection is scanned from the front.
    clsCollection<Tracked, CountedKey> small;
    for (int i = 1; i <= 5; ++i) {
        const CountedKey k(i);
        small.AddKeyValue(&k, new Tracked(i));
    }
    small.Sort();
    const CountedKey five(5);
    CountedKey::compares = 0;
    EXPECT_EQ(small.Find(&five), 4);
    // Key 5 is in the last slot, so a scan from the front orders it against all five keys, with at
    // least one call each.
    EXPECT_GE(CountedKey::compares, 5);
}

TEST(clsCollection, SortedLookupsFindEveryKeyAcrossHoles)
{
    // Every pattern of empty slots in sorted collections of 6 to 10 nodes.
    for (int n = 6; n <= 10; ++n) {
        // Bit i of holes empties slot i: with n = 6 and holes = 5, slots 0 and 2 are empty. Both
        // ends are covered, from no hole up to a collection of nothing but holes, 1984 patterns in
        // all.
        for (int holes = 0; holes < (1 << n); ++holes) {
            clsCollection<int, clsString> c;
            for (int i = 0; i < n; ++i) {
                // Using every second letter (ka, kc, ke, ...) leaves a free name after each key,
                // which the loop below looks up as between.
                const clsString key(("k" + std::string(1, char('a' + 2 * i))).c_str());
                c.AddKeyValue(&key, new int(i));
            }
            c.Sort();
            for (int i = 0; i < n; ++i)
                if (holes & (1 << i)) c.RemoveAt(i, false, false, false);
            // Without shift a removal keeps the slot, even when it is the last one, so the
            // remaining keys stay at their index i.
            ASSERT_EQ(c.Count(), n);
            for (int i = 0; i < n; ++i) {
                const clsString key(("K" + std::string(1, char('A' + 2 * i))).c_str());
                const clsString between(("k" + std::string(1, char('a' + 2 * i + 1))).c_str());
                EXPECT_EQ(c.Find(&key), (holes & (1 << i)) ? -1 : i) << n << " " << holes << " " << i;
                EXPECT_EQ(c.Find(&between), -1);
            }
        }
    }

    // The case named for it: k3, k4 and k5 removed from k1..k8 without shift.
    TrackedByName c;
    FillK(c, 8);
    c.Sort();
    for (const char* k : {"k3", "k4", "k5"}) {
        const clsString key(k);
        EXPECT_EQ(c.Remove(&key, false, false, false), 8);
    }
    // Emptying slots does not change the order of the remaining keys, so the sorted flag stays and
    // lookups must cope with holes in the middle of the range.
    EXPECT_TRUE(c.IsSorted());
    for (int i = 1; i <= 8; ++i) {
        const clsString key(("K" + std::to_string(i)).c_str());
        EXPECT_EQ(c.Find(&key), (i >= 3 && i <= 5) ? -1 : i - 1) << i;
    }
    EXPECT_EQ(c.GetValue(3), nullptr);
}

TEST(clsCollection, RemovalModesAndOwnership)
{
    // One removal from k1..k4. The rows also fix which flag wins: fillFromEnd puts the last node
    // into the gap and overrides shift, but together with detach it has no effect, so the slot
    // stays empty or is closed by shift. An index of 4 or -1 is out of range and changes nothing.
    struct Case {
        int index;
        bool shift, detach, fillFromEnd;
        std::vector<std::string> keys;
        int live; // values alive afterwards, the detached one included
    } cases[] = {
        {1, false, false, false, {"k1", "#", "k3", "k4"}, 3},
        {1, true, false, false, {"k1", "k3", "k4"}, 3},
        {1, false, false, true, {"k1", "k4", "k3"}, 3},
        {1, true, false, true, {"k1", "k4", "k3"}, 3},
        {3, false, false, true, {"k1", "k2", "k3"}, 3},
        {1, false, true, false, {"k1", "#", "k3", "k4"}, 4},
        {1, true, true, false, {"k1", "k3", "k4"}, 4},
        {1, false, true, true, {"k1", "#", "k3", "k4"}, 4},
        {1, true, true, true, {"k1", "k3", "k4"}, 4},
        {4, true, false, false, {"k1", "k2", "k3", "k4"}, 4},
        {-1, false, false, true, {"k1", "k2", "k3", "k4"}, 4},
    };
    for (const Case& c : cases) {
        Tracked* second = nullptr;
        {
            TrackedByName list;
            FillK(list, 4);
            // Remembered before the removal, because after a detaching one this is the only
            // pointer left to the value.
            second = list.GetValue(1);
            // The result is the number of slots afterwards, holes included: 4 when a slot is only
            // emptied, 3 when it is closed.
            EXPECT_EQ(list.RemoveAt(c.index, c.shift, c.detach, c.fillFromEnd), static_cast<int>(c.keys.size()));
            EXPECT_EQ(Keys(list), c.keys) << c.index << c.shift << c.detach << c.fillFromEnd;
            EXPECT_EQ(Tracked::live, c.live) << c.index << c.shift << c.detach << c.fillFromEnd;
        }
        if (c.detach && c.index == 1) delete second; // detached: the caller's now
        EXPECT_EQ(Tracked::live, 0);
    }

    // By key and by value pointer; a hole is skipped by later lookups.
    {
        TrackedByName list;
        FillK(list, 4);
        const clsString k2("K2"), k9("k9");
        EXPECT_EQ(list.Remove(&k2, false, false, false), 4);
        EXPECT_EQ(list.GetValue(1), nullptr);
        EXPECT_EQ(list.Find(&k2), -1);
        // Removing an absent key still returns the slot count, 4 here, so the result does not tell
        // a miss from an emptied slot. RemoveValue below returns -1 for a value it does not hold.
        EXPECT_EQ(list.Remove(&k9, true, false, false), 4);
        Tracked stranger(0);
        EXPECT_EQ(list.RemoveValue(&stranger, true, false, false), -1);
        EXPECT_EQ(list.RemoveValue(nullptr, true, false, false), -1);
        EXPECT_EQ(list.RemoveValue(list.GetValue(3), true, false, false), 3);
        EXPECT_EQ(Keys(list), (std::vector<std::string>{"k1", "#", "k3"}));
        // Four values less k2 and k4, plus stranger on the stack, make 3.
        EXPECT_EQ(Tracked::live, 3);
    }

    // A collection that does not own never destroys a value.
    Tracked a(1), b(2);
    {
        // The values are on the stack, so a single delete by the collection would be an error in
        // itself and would also lower the count. Replacing, removing and the end of the block are
        // the three moments at which an owning collection would destroy them.
        TrackedByName view(false, false, false, 0);
        const clsString ka("a");
        view.AddKeyValue(&ka, &a);
        view.Set(&ka, &b);
        view.Add(&a);
        view.RemoveAt(0, true, false, false);
        // AddValue returns the pointer it was given, not a slot index as Add does.
        EXPECT_EQ(view.AddValue(&b), &b);
        EXPECT_EQ(Tracked::live, 2);
    }
    EXPECT_EQ(Tracked::live, 2);
}

TEST(clsCollection, TruncateEndsInEveryMode)
{
    for (int mode = 0; mode < 8; ++mode) {
        // The bits of mode run through all eight combinations of the flags: mode 5 is shift and
        // fillFromEnd without detach.
        const bool shift = mode & 1, detach = mode & 2, fillFromEnd = mode & 4;
        // Collected so that the test can delete the values after a detaching run. In the other
        // modes the collection has destroyed them and these pointers must not be followed.
        std::vector<Tracked*> values;
        {
            TrackedByName list;
            FillK(list, 5);
            for (int i = 0; i < 5; ++i) values.push_back(list.GetValue(i));
            EXPECT_EQ(list.Truncate(2, shift, detach, fillFromEnd), 2) << mode;
            EXPECT_EQ(Keys(list), (std::vector<std::string>{"k1", "k2"})) << mode;
            EXPECT_EQ(Tracked::live, detach ? 5 : 2) << mode;
            EXPECT_EQ(AddNamed(list, "k6", 6), 2); // the slots behind are free again
            values.push_back(list.GetValue(2));
            // A length above the count neither grows nor cuts the collection; the three nodes
            // stay.
            EXPECT_EQ(list.Truncate(7, shift, detach, fillFromEnd), 3);
            // Emptying keeps the values too when they are detached.
            EXPECT_EQ(list.Truncate(0, shift, detach, fillFromEnd), 0);
            // Truncating to 0 gives up the slot array too, unlike a cut to a length above 0, after
            // which the free slots are used again.
            EXPECT_EQ(list.Capacity(), 0);
            EXPECT_EQ(list.Truncate(1, shift, detach, fillFromEnd), 0);
            EXPECT_EQ(Tracked::live, detach ? 6 : 0) << mode;
        }
        if (detach)
            for (Tracked* v : values) delete v;
        EXPECT_EQ(Tracked::live, 0) << mode;
    }
}

TEST(clsCollection, PackDropsHolesAndValuelessNodes)
{
    TrackedByName c;
    FillK(c, 5);
    const clsString bare("bare");
    // A node with a key but no value. Together with the two holes made next, three of the six
    // slots are for Pack to drop.
    c.AddPair(&bare, nullptr);
    c.RemoveAt(1, false, false, false);
    c.RemoveAt(3, false, false, false);
    EXPECT_EQ(c.Pack(), 3);
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"k1", "k3", "k5"}));
    EXPECT_EQ(Tracked::live, 3);

    // Destroys keys and values but leaves the count at 3, so the slots still have to be dropped by
    // Pack before adding starts at index 0 again.
    c.ClearEntries();
    EXPECT_EQ(c.Count(), 3);
    EXPECT_EQ(Tracked::live, 0);
    EXPECT_EQ(c.GetKey(0), nullptr);
    EXPECT_EQ(c.GetValue(0), nullptr);
    EXPECT_EQ(c.Pack(), 0);
    EXPECT_EQ(AddNamed(c, "again", 1), 0);
}

TEST(clsCollection, MoveKeepsTheOrderOfTheOthers)
{
    // to is the index the node has afterwards, and the nodes between the two places move by one.
    // Equal or out-of-range indexes return false and leave the order as it was; with four nodes, 4
    // is already out of range.
    struct Case {
        int from, to;
        bool moved;
        std::vector<std::string> keys;
    } cases[] = {
        {3, 0, true, {"k4", "k1", "k2", "k3"}},  {0, 3, true, {"k2", "k3", "k4", "k1"}},
        {1, 2, true, {"k1", "k3", "k2", "k4"}},  {2, 2, false, {"k1", "k2", "k3", "k4"}},
        {0, 4, false, {"k1", "k2", "k3", "k4"}}, {-1, 0, false, {"k1", "k2", "k3", "k4"}},
    };
    for (const Case& c : cases) {
        TrackedByName list;
        FillK(list, 4);
        EXPECT_EQ(list.Move(c.from, c.to), c.moved) << c.from << "->" << c.to;
        EXPECT_EQ(Keys(list), c.keys) << c.from << "->" << c.to;
    }
}

TEST(clsCollection, NodesWithoutKey)
{
    TrackedByName c;
    AddNamed(c, "a", 1);
    EXPECT_EQ(c.Add(new Tracked(2)), 1);
    // A null key is looked up like any other and matches the node without key.
    EXPECT_EQ(c.Find(nullptr), 1);
    EXPECT_EQ(c.GetKey(1), nullptr);
    // The fallback serves both a node without key and an index out of range; without one, an empty
    // key is returned.
    EXPECT_STREQ(c.KeyAt(1, clsString("fallback")).c_str(), "fallback");
    EXPECT_STREQ(c.KeyAt(1).c_str(), "");
    EXPECT_STREQ(c.KeyAt(9, clsString("fallback")).c_str(), "fallback");
    EXPECT_STREQ(c.KeyAt(0).c_str(), "a");
    c.Sort();
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"-", "a"})); // a missing key orders first

    clsCollection<clsString, int> numbered;
    const int seven = 7;
    numbered.AddKeyValue(&seven, new clsString("sette"));
    EXPECT_EQ(numbered.KeyAt(0), 7);
    EXPECT_EQ(numbered.KeyAt(3), 0);
    EXPECT_EQ(numbered.KeyAt(3, -1), -1);
}

TEST(clsCollection, CapacityDoublesFromTwo)
{
    clsCollection<int, clsString> c;
    EXPECT_EQ(c.Capacity(), 0);
    EXPECT_EQ(c.Find(nullptr), -1);
    EXPECT_EQ(c.GetValue(0), nullptr);
    std::vector<int> capacities;
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(c.Add(new int(i)), i - 1);
        // The array grows as soon as the last slot is filled, so one slot is always spare after an
        // Add: the second Add fills 2 of 2 and the capacity goes to 4.
        EXPECT_LT(c.Count(), c.Capacity());
        if (i == 1 || i == 2 || i == 4 || i == 8 || i == 16) capacities.push_back(c.Capacity());
    }
    EXPECT_EQ(capacities, (std::vector<int>{2, 4, 8, 16, 32}));
    // Init empties the collection as well, and a requested size of 0 still gives the smallest
    // capacity of 2.
    EXPECT_TRUE(c.Init(0));
    EXPECT_EQ(c.Count(), 0);
    EXPECT_EQ(c.Capacity(), 2);
    c.Clear(true);
    EXPECT_FALSE(c.Grow());
}

TEST(clsCollection, AddNodeSharesTheValueWithoutOwningIt)
{
    // Declared outside the block so that it outlives other, whose node points to a value that
    // owner has to destroy.
    Exposed<Tracked, clsString> owner;
    const clsString key("Shared");
    owner.AddKeyValue(&key, new Tracked(5));
    EXPECT_EQ(owner.AddNode(nullptr), -1);
    {
        Exposed<Tracked, clsString> other;
        EXPECT_EQ(other.AddNode(owner.NodeAt(0)), 0);
        EXPECT_FALSE(other.NodeAt(0)->owns);
        EXPECT_NE(other.GetKey(0), owner.GetKey(0)); // a key of its own
        EXPECT_EQ(other.GetValue(0), owner.GetValue(0));
        // The same collection may hold the value twice; only the first node destroys it.
        EXPECT_EQ(owner.AddNode(owner.NodeAt(0)), 1);
    }
    EXPECT_EQ(Tracked::live, 1);
    // Both nodes of owner point to the same value. Clear must delete it once: no delete would
    // leave live at 1, a second one would hit freed memory.
    owner.Clear(true);
    EXPECT_EQ(Tracked::live, 0);
}

TEST(clsCollection, SortedFlagAndLookupsAfterReordering)
{
    TrackedByName c;
    FillK(c, 8);
    // The names were added in order, but the flag records that a sort took place and does not
    // notice an order that came about by itself.
    EXPECT_FALSE(c.IsSorted());
    const clsString k1("k1");
    // FindSorted sorts an unsorted collection before it searches, which is why the flag is set
    // afterwards.
    EXPECT_EQ(c.FindSorted(&k1), 0);
    EXPECT_TRUE(c.IsSorted());
    // Replacing the value of a present key and closing a gap by shift both keep the keys in order,
    // so the flag may stay.
    c.Set(&k1, new Tracked(10));
    c.RemoveAt(7, true, false, false);
    EXPECT_TRUE(c.IsSorted());

    // Move and fill-from-end removal disturb the order while the flag stays; every key is still found.
    // (A search by halves would miss k1 and then k7 here.)
    EXPECT_TRUE(c.Move(0, 6));
    EXPECT_TRUE(c.IsSorted());
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"k2", "k3", "k4", "k5", "k6", "k7", "k1"}));
    for (const char* k : {"k1", "k2", "k4", "k7"}) EXPECT_TRUE(Has(c, k)) << k;
    c.Sort();
    c.RemoveAt(0, false, false, true);
    EXPECT_TRUE(c.IsSorted());
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"k7", "k2", "k3", "k4", "k5", "k6"}));
    for (const char* k : {"k7", "k2", "k6"}) EXPECT_TRUE(Has(c, k)) << k;

    // A new key can break the order, so it drops the flag, as does adding a node further down,
    // even though "k9" happens to belong at the end.
    EXPECT_TRUE(c.SetKey(0, clsString("k0")));
    EXPECT_FALSE(c.IsSorted());
    EXPECT_FALSE(c.SetKey(9, clsString("x")));
    c.Sort();
    AddNamed(c, "k9", 9);
    EXPECT_FALSE(c.IsSorted());

    // Descending or by another order: the flag is set, lookups still find every key.
    c.SortDescending();
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"k9", "k6", "k5", "k4", "k3", "k2", "k0"}));
    EXPECT_TRUE(c.IsSorted());
    for (const char* k : {"k9", "K0", "k5"}) EXPECT_TRUE(Has(c, k)) << k;
    c.Sort(); // the descending flag was given back
    EXPECT_EQ(Keys(c).front(), "k0");
    // The comparison gets pointers to slots, hence the double dereference, and orders by
    // descending value. "k0" comes second because it is the former k7, renamed above, and still
    // holds 7.
    c.Sort([](clsNodo<Tracked, clsString>* const* a, clsNodo<Tracked, clsString>* const* b) {
        return (*b)->value->value - (*a)->value->value;
    });
    EXPECT_EQ(Keys(c), (std::vector<std::string>{"k9", "k0", "k6", "k5", "k4", "k3", "k2"}));
    for (const char* k : {"k9", "k0", "k6", "k2"}) EXPECT_TRUE(Has(c, k)) << k;
}

TEST(clsCollection, SortSurvivesAComparisonThatIsNoOrder)
{
    TrackedByName c;
    // 7919 and 200 have no common factor, so i * 7919 % 200 yields each number from 0 to 199 once,
    // in mixed order: 0, 119, 38 and so on. The names are therefore distinct.
    for (int i = 0; i < 200; ++i) AddNamed(c, ("n" + std::to_string(i * 7919 % 200)).c_str(), i);
    using Slot = clsNodo<Tracked, clsString>* const*;
    // The unary plus turns each lambda into a plain function pointer; without it the three would
    // have different types and could not share one list.
    for (auto compare : {+[](Slot, Slot) { return -1; }, +[](Slot, Slot) { return 1; },
                         +[](Slot a, Slot b) { return int((*a)->value->value * 31 % 7) - int((*b)->value->value % 5); }}) {
        c.Sort(compare);
        // The resulting order is unspecified, so only the content is checked: after sorting the
        // values they must be 0 to 199, which shows that no node was lost or doubled.
        std::vector<int> seen;
        for (int i = 0; i < c.Count(); ++i) seen.push_back(c.GetValue(i)->value);
        std::sort(seen.begin(), seen.end());
        ASSERT_EQ(seen.size(), 200u);
        for (int i = 0; i < 200; ++i) EXPECT_EQ(seen[i], i);
    }
    c.Sort();
    // Strictly less than 0 is right because the names are all different. It also shows that the
    // earlier sorts left the collection able to be sorted properly.
    for (int i = 1; i < c.Count(); ++i) EXPECT_LT(TrackedByName::CompareKeys(c.GetKey(i - 1), c.GetKey(i)), 0);
}

TEST(clsCollection, RenameKeyRekeysEveryNodeOfTheName)
{
    TrackedByName c;
    for (const char* k : {"Tab", "x", "TAB", "y", "tab", "z"}) AddNamed(c, k, 0);
    c.Sort();
    EXPECT_EQ(c.RenameKey(clsString("tab"), clsString("Tavola")), 3);
    EXPECT_FALSE(c.IsSorted());
    const clsString tavola("TAVOLA"), tab("tab");
    EXPECT_EQ(c.Find(&tab), -1);
    EXPECT_GE(c.Find(&tavola), 0);
    // The new name still matches the old one, so renaming by searching until nothing matches would
    // not come to an end here.
    EXPECT_EQ(c.RenameKey(clsString("tavola"), clsString("TAVOLA")), 3); // equal names: ends, respelled
    const std::vector<std::string> keys = Keys(c);
    // std::count compares the exact spelling, unlike the lookups, so it proves that all three
    // nodes were respelled.
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "TAVOLA"), 3);
    EXPECT_EQ(c.RenameKey(clsString("none"), clsString("other")), 0);
}

TEST(clsCollection, IntKeysSortNumerically)
{
    clsCollection<clsString, int> c;
    // The same variable k serves for all the keys, so this works only because the collection
    // copies the key instead of keeping its address.
    for (int k : {40, -3, 7, 1000, 0, -250, 12}) c.AddKeyValue(&k, new clsString(std::to_string(k).c_str()));
    c.Sort();
    std::vector<int> keys;
    for (int i = 0; i < c.Count(); ++i) keys.push_back(*c.GetKey(i));
    EXPECT_EQ(keys, (std::vector<int>{-250, -3, 0, 7, 12, 40, 1000}));
    for (int k : {40, -3, 7, 1000, 0, -250, 12}) EXPECT_STREQ(c.GetValueOf(&k)->c_str(), std::to_string(k).c_str());
    // 8 falls between the keys 7 and 12.
    const int absent = 8;
    EXPECT_EQ(c.Find(&absent), -1);

    clsCollection<double, clsString> amounts; // plain values owned and deleted
    const clsString unit("12");
    amounts.Set(&unit, new double(1.5));
    // The second Set finds the key present, deletes the first double and puts 2.5 into the same
    // slot.
    amounts.Set(&unit, new double(2.5));
    EXPECT_EQ(*amounts.GetValueOf("12"), 2.5);
}
