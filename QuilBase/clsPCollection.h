// clsPCollection<T>: the growable array of pointers that every list of the system is built on.
// A list built owning destroys its items when they are cleared, removed or replaced; Pop and
// Extract hand an item to the caller. Empty (null) slots may lie inside the count.
#pragma once

#include "BoundedSort.h"

#include "Baseutils.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <new>

namespace quilbase {

class clsString;

// Three-way order of two item values, as the lists compare them.
template <typename T>
int ItemOrder(const T& a, const T& b)
{
    // Needs only operator< of the type; two values neither of which is less count as equal.
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}
// Declared here so that users of this header link to the version in the .cpp that ignores letter
// case, instead of instantiating the general template for clsString.
template <>
int ItemOrder<clsString>(const clsString& a, const clsString& b);

// The comparison that sorts and searches lists of ints; an empty slot orders first.
int CompareIntSlots(const int* const* a, const int* const* b);

// The slots below count_ are the list, and count_ stays within capacity_. Slots beyond it may
// still hold old pointers after a Clear that keeps the buffer, so code that raises count_ must
// write the slots it takes in.
template <typename T>
class clsPCollection {
public:
    using CompareFunction = int (*)(const T* const*, const T* const*);

    // Only the value 1 makes the list owning.
    explicit clsPCollection(int owns = 1) : owns_(owns == 1) {}
    virtual ~clsPCollection() { Clear(true, false); }

    clsPCollection(const clsPCollection&) = delete;
    clsPCollection& operator=(const clsPCollection&) = delete;

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Owns() const { return owns_; }

    void Clear(bool freeItems = true, bool keepBuffer = false)
    {
        if (owns_ && freeItems && items_) {
            for (int i = 0; i < count_; ++i) {
                T* item = items_[i];
                // The slot is emptied before the delete, so a destructor that looks into the list
                // does not find the dying item.
                items_[i] = nullptr;
                delete item;
            }
        }
        if (!keepBuffer) {
            delete[] items_;
            items_ = nullptr;
            capacity_ = 0;
        }
        count_ = 0;
    }

    // Never shrinks: a size below the count is refused, and one already covered changes nothing.
    // The old array goes only after the new one is filled, so a failed allocation leaves the list
    // intact.
    bool Reserve(int n)
    {
        if (items_) {
            if (n < count_) return false;
            if (capacity_ >= n) return true;
        }
        if (n < 1) n = 1;
        T** block = new (std::nothrow) T*[n];
        if (!block) return false;
        for (int i = 0; i < count_; ++i) block[i] = items_[i];
        for (int i = count_; i < n; ++i) block[i] = nullptr;
        delete[] items_;
        items_ = block;
        capacity_ = n;
        return true;
    }

    int Add(T* item)
    {
        if (count_ >= capacity_) {
            // Small lists grow by two slots, larger ones by about a quarter: from 4 to 6, since 4
            // * 5 / 4 + 1 is also 6, but from 8 to 11. On failure the item stays with the caller.
            const int grown = count_ > 0 ? capacity_ * 5 / 4 + 1 : 1;
            if (!Reserve(std::max(count_ + 2, grown))) return -1;
        }
        items_[count_] = item;
        return count_++;
    }

    T* Get(int index) const { return Valid(index) ? items_[index] : nullptr; }
    T* Last() const { return Get(count_ - 1); }

    // Takes the last item, without destroying it even in an owning list; null means an empty list
    // or an empty last slot.
    T* Pop()
    {
        if (count_ <= 0 || !items_) return nullptr;
        T* item = items_[--count_];
        items_[count_] = nullptr;
        return item;
    }

    void Set(int index, T* item, bool extend = false)
    {
        if (index < 0) return;
        if (index >= count_) {
            if (!extend) return;
            // The gap is filled with empty slots: with two items, index 5 gives a count of 6. If
            // the count has not passed the index afterwards, growing failed and the item is not
            // stored.
            InsertEmpty(index, 1);
            if (index >= count_) return;
        }
        // Storing the same pointer again must stop here, or an owning list would delete the item
        // it is about to keep.
        if (items_[index] == item) return;
        if (owns_ && items_[index]) {
            T* old = items_[index];
            items_[index] = nullptr;
            delete old;
        }
        items_[index] = item;
    }

    // Compares addresses, not values.
    int IndexOf(const T* item) const
    {
        if (!item) return -1;
        for (int i = 0; i < count_; ++i)
            if (items_[i] == item) return i;
        return -1;
    }

    void InsertEmpty(int start, int n)
    {
        if (n <= 0 || start < 0) return;
        // An index whose arithmetic would pass the largest int is refused.
        if (start > INT_MAX - n || count_ > INT_MAX - n - 1) return;
        if (start >= count_) {
            if (!Reserve(start + n)) return;
            while (count_ < start + n) items_[count_++] = nullptr;
            return;
        }
        if (!Reserve(count_ + n + 1)) return;
        // Source and target overlap, which memmove allows; the vacated slots still hold copies, so
        // they are emptied next.
        std::memmove(static_cast<void*>(items_ + start + n), items_ + start, (count_ - start) * sizeof(T*));
        for (int i = start; i < start + n; ++i) items_[i] = nullptr;
        count_ += n;
    }

    void Insert(int index, T* item)
    {
        if (index < 0) return;
        const int before = count_;
        InsertEmpty(index, 1);
        if (count_ == before) return; // the reservation failed
        items_[index] = item;
    }

    // Closing the gap also trims empty slots at the end, so the count can drop by more than one:
    // removing B from A, empty, B leaves a count of 1.
    bool RemoveAt(int index, bool closeGap = true)
    {
        if (!Valid(index)) return false;
        if (owns_) {
            T* item = items_[index];
            items_[index] = nullptr;
            delete item;
        }
        if (!closeGap) return true;
        std::memmove(static_cast<void*>(items_ + index), items_ + index + 1, (count_ - index - 1) * sizeof(T*));
        items_[--count_] = nullptr;
        TrimTail();
        return true;
    }

    // Removes up to n items from index on, moving the later ones down once; the number removed.
    int RemoveRange(int index, int n)
    {
        if (!Valid(index) || n <= 0) return 0;
        n = std::min(n, count_ - index);
        for (int i = index; i < index + n; ++i) {
            T* item = items_[i];
            items_[i] = nullptr;
            if (owns_) delete item;
        }
        std::memmove(static_cast<void*>(items_ + index), items_ + index + n, (count_ - index - n) * sizeof(T*));
        // The move leaves stale copies at the end: removing two of five items from index 1 moves
        // slots 3 and 4 to 1 and 2, then empties 3 and 4.
        for (int i = count_ - n; i < count_; ++i) items_[i] = nullptr;
        count_ -= n;
        TrimTail();
        return n;
    }

    T* Extract(int index, bool closeGap = true)
    {
        if (!Valid(index)) return nullptr;
        T* item = items_[index];
        // With the slot emptied first, RemoveAt deletes only a null pointer and the item survives
        // for the caller.
        items_[index] = nullptr;
        if (closeGap) RemoveAt(index, true);
        return item;
    }

    int TrimTail()
    {
        while (count_ > 0 && items_[count_ - 1] == nullptr) --count_;
        return count_;
    }

    // Keeps the order of the remaining items but changes their indexes.
    void Pack()
    {
        int out = 0;
        for (int i = 0; i < count_; ++i)
            if (items_[i]) items_[out++] = items_[i];
        for (int i = out; i < count_; ++i) items_[i] = nullptr;
        count_ = out;
    }

    bool Swap(int i, int j)
    {
        if (!Valid(i) || !Valid(j)) return false;
        std::swap(items_[i], items_[j]);
        return true;
    }

    // The item ends up at index to and those between shift by one: moving 0 to 2 in A, B, C, D
    // gives B, C, A, D.
    bool Move(int from, int to)
    {
        if (!Valid(from) || !Valid(to) || from == to) return false;
        T* item = items_[from];
        if (from < to) std::memmove(static_cast<void*>(items_ + from), items_ + from + 1, (to - from) * sizeof(T*));
        else std::memmove(static_cast<void*>(items_ + to + 1), items_ + to, (from - to) * sizeof(T*));
        items_[to] = item;
        return true;
    }

    void Sort(CompareFunction compare)
    {
        // Packing comes first so the comparison meets no empty slots; it happens even when compare
        // is null.
        Pack();
        if (count_ == 0 || !items_ || !compare) return;
        BoundedQuickSort(items_, 0, count_ - 1, compare);
    }

    // Binary search of a list sorted by compare; returns the first of a run of equal slots.
    int Search(const T* key, CompareFunction compare) const
    {
        if (count_ == 0 || !items_ || !compare) return -1;
        int lo = 0, hi = count_ - 1, found = -1;
        while (lo <= hi) {
            const int mid = lo + (hi - lo) / 2;
            // The comparison takes addresses of slots, so the key is passed as if it lay in one.
            const int c = compare(&key, const_cast<const T* const*>(&items_[mid]));
            if (c == 0) {
                found = mid;
                break;
            }
            if (c < 0) hi = mid - 1;
            else lo = mid + 1;
        }
        if (found < 0) return -1;
        // The hit may lie inside a run: searching 5 in 3, 5, 5, 5, 8 hits index 2 and steps back
        // to 1.
        while (found > 0 &&
               compare(const_cast<const T* const*>(&items_[found - 1]), const_cast<const T* const*>(&items_[found])) == 0)
            --found;
        return found;
    }

    // Copies pointers, not items, so the items must outlive this list.
    clsPCollection& AssignShared(const clsPCollection& other)
    {
        if (&other == this) return *this;
        // Must run before owns_ is cleared, so that items this list owned are still destroyed.
        Clear(true, true);
        if (other.count_ == 0) return *this;
        owns_ = false;
        if (!Reserve(other.count_)) ThrowRuntimeError("clsPCollection: not enough memory");
        for (int i = 0; i < other.count_; ++i) Add(other.items_[i]);
        return *this;
    }

    // Compares slot by slot, an empty or absent slot ordering first. A, B against A, B, C gives
    // -1, or 0 with prefixOnly; the other way round gives 1.
    int Compare(const clsPCollection& other, bool prefixOnly = false) const
    {
        for (int i = 0; i < count_; ++i) {
            const T* a = items_[i];
            const T* b = other.Get(i);
            if (a) {
                if (!b) return 1;
                const int c = ItemOrder<T>(*a, *b);
                if (c != 0) return c > 0 ? 1 : -1;
            } else if (b) {
                return -1;
            }
        }
        return (prefixOnly || count_ >= other.count_) ? 0 : -1;
    }

protected:
    bool Valid(int index) const { return items_ && index >= 0 && index < count_; }

    T** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    bool owns_;
};

} // namespace quilbase
