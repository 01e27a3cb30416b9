// clsC<T>: a list of values held by the list itself: every value enters as the list's own
// copy and is destroyed by the list.
#pragma once

#include "clsPCollection.h"

namespace quilbase {

// Layers value semantics over the pointer slots of clsPCollection<T>, so callers pass and receive
// T while storage stays one heap object per slot. A slot can be null: reads then give T(), and
// searches and copies step over it. PutValue, Assign and Append grow the list through AddValue and
// stop at its negative result.
template <typename T>
class clsC : public clsPCollection<T> {
    using Base = clsPCollection<T>;

public:
    clsC() : Base(1) {}
    clsC(const clsC& other) : Base(1) { Assign(other); }
    clsC& operator=(const clsC& other) { return Assign(other); }
    ~clsC() override = default;

    T ValueAt(int index) const
    {
        const T* item = Base::Get(index);
        return item ? *item : T();
    }

    T LastValue() const { return ValueAt(this->count_ - 1); }

    // Returns the index of the first copy. A failure part way gives -1, yet the copies already
    // added stay.
    int AddValue(const T& value, int n = 1)
    {
        if (n <= 0) return -1;
        int first = -1;
        for (int i = 0; i < n; ++i) {
            T* copy = new T(value);
            const int index = Base::Add(copy);
            if (index < 0) {
                // The base did not take the pointer, so it is still ours to free.
                delete copy;
                return -1;
            }
            if (first < 0) first = index;
        }
        return first;
    }

    void SetValue(int index, const T& value)
    {
        if (T* item = Base::Get(index)) *item = value;
    }

    void PutValue(int index, const T& value, const T& fill = T())
    {
        if (index < 0) return;
        // With count 2 and index 5, fills go into slots 2 to 5, then the last is overwritten.
        while (this->count_ <= index)
            if (AddValue(fill, 1) < 0) return;
        if (T* item = Base::Get(index)) *item = value;
        else Base::Set(index, new T(value), true);
    }

    void InsertValue(int start, int n, const T& value)
    {
        if (n <= 0 || start < 0) return;
        const int before = this->count_;
        Base::InsertEmpty(start, n);
        // An unchanged count means no slots were opened; writing on would overwrite live pointers.
        if (this->count_ == before) return;
        for (int i = start; i < start + n; ++i) this->items_[i] = new T(value);
    }

    int IndexOfValue(const T& value) const
    {
        for (int i = 0; i < this->count_; ++i)
            if (this->items_[i] && *this->items_[i] == value) return i;
        return -1;
    }

    T PopValue()
    {
        const T* item = Base::Last();
        if (!item) return T();
        // Copied out first, since the removal ends the item's life.
        T value = *item;
        Base::RemoveAt(this->count_ - 1, true);
        return value;
    }

    clsC& Assign(const clsC& other)
    {
        // Clearing first would destroy the source.
        if (&other == this) return *this;
        Base::Clear(true, false);
        Base::Reserve(other.count_);
        // Empty slots are not reproduced, so later items move down: {a, null, b} becomes {a, b}.
        for (int i = 0; i < other.count_; ++i)
            if (other.items_[i] && AddValue(*other.items_[i], 1) < 0) break;
        return *this;
    }

    int Append(const clsC& other)
    {
        const int n = other.count_; // appending a list to itself copies only what it held before
        for (int i = 0; i < n; ++i)
            if (other.items_[i] && AddValue(*other.items_[i], 1) < 0) return -1;
        return 0;
    }
};

} // namespace quilbase
