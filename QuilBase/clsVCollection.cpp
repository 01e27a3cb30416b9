/*
 * Keeps untyped pointers in one contiguous block that grows by about a quarter when full.
 * Additions go through Insert, and the paths that drop or replace an item go through Dispose,
 * which decides whether the list may release it. Removal may leave null slots inside the count;
 * Pack closes them, and Sort packs before it orders the items.
 */
#include "clsVCollection.h"

#include <climits>
#include <cstring>
#include <utility>

namespace quilbase {

clsVCollection::clsVCollection(int owns, DisposeFunction dispose) : dispose_(dispose), owns_(owns == 1)
{
    Reserve(1);
}

clsVCollection::~clsVCollection() { Clear(true); }

clsVCollection& clsVCollection::Assign(const clsVCollection& other)
{
    // Clearing first would dispose the very items about to be copied.
    if (&other == this) return *this;
    // Releases this list's items, then copies pointers, not the items behind them. A failed
    // insertion leaves the items copied so far.
    Clear(true);
    for (int i = 0; i < other.count_; ++i)
        if (Insert(other.items_[i], -1) < 0) break;
    return *this;
}

void** clsVCollection::ItemPtr(int index) const
{
    if (index < 0 || index >= count_) return nullptr;
    return &items_[index];
}

void* clsVCollection::GetItem(int index) const
{
    void** slot = ItemPtr(index);
    return slot ? *slot : nullptr;
}

bool clsVCollection::Reserve(int n)
{
    if (capacity_ >= n) return true;
    // Allocated before anything changes, so a throwing new leaves the list as it was. The block is
    // not made smaller here.
    void** block = new void*[n];
    for (int i = 0; i < n; ++i) block[i] = nullptr;
    for (int i = 0; i < capacity_; ++i) block[i] = items_[i];
    delete[] items_;
    items_ = block;
    capacity_ = n;
    return true;
}

void clsVCollection::Dispose(int index)
{
    if (owns_ && dispose_ && items_[index]) dispose_(&items_[index]);
}

void clsVCollection::Clear(bool dispose)
{
    if (dispose)
        for (int i = 0; i < count_; ++i) Dispose(i);
    // With dispose false the pointers are just forgotten. Capacity falls to 0, and the next Insert
    // allocates again: (0 + 1) / 4 + 1 = 1 slot.
    delete[] items_;
    items_ = nullptr;
    count_ = 0;
    capacity_ = 0;
}

bool clsVCollection::RemoveAt(int index, bool closeGap)
{
    if (index < 0 || index >= count_) return false;
    Dispose(index);
    // A removed item must not stay visible, whatever the disposal function left in the slot.
    items_[index] = nullptr;
    // Without closeGap a middle slot stays as null and later indexes keep their meaning; removing
    // the last one lowers the count by one.
    if (closeGap) {
        std::memmove(items_ + index, items_ + index + 1, sizeof(void*) * (count_ - index - 1));
        items_[count_ - 1] = nullptr;
        --count_;
    } else if (index == count_ - 1) {
        --count_;
    }
    return true;
}

int clsVCollection::Pack()
{
    int kept = 0;
    // Kept items move forward in their old order, since kept never passes i.
    for (int i = 0; i < count_; ++i)
        if (items_[i]) items_[kept++] = items_[i];
    for (int i = kept; i < count_; ++i) items_[i] = nullptr;
    count_ = kept;
    return count_;
}

bool clsVCollection::Swap(int i, int j)
{
    if (i < 0 || i >= count_ || j < 0 || j >= count_) return false;
    std::swap(items_[i], items_[j]);
    return true;
}

bool clsVCollection::Move(int from, int to)
{
    if (from < 0 || from >= count_ || to < 0 || to >= count_ || from == to) return false;
    void* item = items_[from];
    // Shifts the items between the two places by one: in A B C D, Move(0, 2) gives B C A D and
    // Move(3, 1) gives A D B C.
    if (from < to) std::memmove(items_ + from, items_ + from + 1, sizeof(void*) * (to - from));
    else std::memmove(items_ + to + 1, items_ + to, sizeof(void*) * (from - to));
    items_[to] = item;
    return true;
}

int clsVCollection::Insert(void* item, int index)
{
    if (count_ >= capacity_) {
        // Computed in 64 bits so that 5 * count_ cannot overflow: 4 items grow to 6 slots, 100 to
        // 126.
        const long long grown = (5LL * count_ + 1) / 4 + 1;
        if (grown > INT_MAX || !Reserve(static_cast<int>(grown))) return -1;
    }
    // Past the end appends, like a negative index.
    if (index < 0 || index > count_) index = count_;
    std::memmove(items_ + index + 1, items_ + index, sizeof(void*) * (count_ - index));
    ++count_;
    items_[index] = item;
    return index;
}

void clsVCollection::Set(int index, void* item, bool extend)
{
    if (index < 0) return;
    // Storing the same pointer again must not dispose the item that stays in the list.
    if (index < count_ && items_[index] == item) return;
    // Fills up with null slots: Set(4, x, true) on 2 items gives a count of 5, with slots 2 and 3
    // null.
    if (extend)
        while (count_ <= index)
            if (Insert(nullptr, -1) < 0) return;
    if (index >= count_) return;
    if (items_[index] != item) Dispose(index);
    items_[index] = item;
}

int clsVCollection::IndexOf(const void* item) const
{
    if (!item) return -1;
    for (int i = 0; i < count_; ++i)
        if (items_[i] == item) return i;
    return -1;
}

int clsVCollection::Add(void* item) { return Insert(item, -1); }

void clsVCollection::Sort(CompareFunction compare)
{
    if (count_ <= 1 || !compare) return;
    // Null slots go first, so compare is not handed an empty one; the count may drop.
    Pack();
    if (count_ > 1) QuickSort(0, count_ - 1, compare);
}

void clsVCollection::QuickSort(int first, int last, CompareFunction compare)
{
    void** a = items_;
    for (;;) {
        const int n = last - first + 1;
        if (n < 2) return;
        if (n == 2) {
            if (compare(&a[first], &a[last]) > 0) std::swap(a[first], a[last]);
            return;
        }
        if (n == 3) {
            if (compare(&a[first], &a[last]) > 0) std::swap(a[first], a[last]);
            if (compare(&a[first + 1], &a[last]) > 0) std::swap(a[first + 1], a[last]);
            if (compare(&a[first], &a[first + 1]) > 0) std::swap(a[first], a[first + 1]);
            return;
        }
        // Three-way partition around the last item: [first, lt) less, [lt, gt] equal, (gt, last] greater.
        void* const pivot = a[last];
        int lt = first;
        int i = first;
        int gt = last;
        // On 4 1 2 2 with pivot 2 this gives 1 2 2 4, lt = 1 and gt = 2. An item swapped in from
        // gt has not been compared yet, so i stays put; one swapped in from lt has, so i moves on.
        while (i <= gt) {
            const int c = compare(&a[i], &pivot);
            if (c < 0) std::swap(a[lt++], a[i++]);
            else if (c > 0) std::swap(a[i], a[gt--]);
            else ++i;
        }
        // A comparison that is not an order (not even equal to itself) may leave every item on
        // one side; dividing again would never end, so the range is finished by insertion.
        if (lt - first == n || last - gt == n) {
            for (int k = first + 1; k <= last; ++k) {
                void* const x = a[k];
                int m = k;
                // x holds the item because its slot is overwritten by the shifting; the test on m
                // bounds the loop even if compare is inconsistent.
                while (m > first && compare(&x, &a[m - 1]) < 0) {
                    a[m] = a[m - 1];
                    --m;
                }
                a[m] = x;
            }
            return;
        }
        // Recursion on the smaller part keeps the stack depth logarithmic.
        if (lt - first < last - gt) {
            QuickSort(first, lt - 1, compare);
            first = gt + 1;
        } else {
            QuickSort(gt + 1, last, compare);
            last = lt - 1;
        }
    }
}

} // namespace quilbase
