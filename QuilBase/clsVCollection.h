// clsVCollection: a growable array of untyped pointers whose items are released through a
// disposal function chosen by the list's owner. The function receives the address of the slot,
// so that it can destroy the item and leave the slot null; it is called only for a slot that
// holds an item, and only by a list built owning. Empty (null) slots may lie inside the count.
#pragma once

namespace quilbase {

class clsVCollection {
public:
    using DisposeFunction = void (*)(void** slot);
    // Receives the addresses of two slots; negative, 0 or positive.
    using CompareFunction = int (*)(void* const* a, void* const* b);

    // The list owns its items only when owns is exactly 1.
    clsVCollection(int owns, DisposeFunction dispose);

    clsVCollection(const clsVCollection&) = delete;
    clsVCollection& operator=(const clsVCollection&) = delete;

    // Slot order of the original class.
    virtual clsVCollection& Assign(const clsVCollection& other);
    virtual ~clsVCollection();
    virtual void** ItemPtr(int index) const;
    virtual bool Reserve(int n);
    virtual void Clear(bool dispose);
    virtual bool RemoveAt(int index, bool closeGap);
    virtual int Pack();
    virtual bool Swap(int i, int j);
    virtual bool Move(int from, int to);
    virtual int Insert(void* item, int index);
    virtual void Set(int index, void* item, bool extend);
    virtual int IndexOf(const void* item) const;
    virtual int Add(void* item);
    virtual void Sort(CompareFunction compare);

    void* GetItem(int index) const;
    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool Owns() const { return owns_; }

protected:
    void Dispose(int index);
    void QuickSort(int first, int last, CompareFunction compare);

    void** items_ = nullptr;
    DisposeFunction dispose_;
    int count_ = 0;
    int capacity_ = 0;
    bool owns_;
};

// The same list holding pointers to T.
template <typename T>
class clsTCollection : public clsVCollection {
public:
    clsTCollection(int owns, DisposeFunction dispose) : clsVCollection(owns, dispose) {}
    ~clsTCollection() override { Clear(true); }

    T* GetItem(int index) const { return static_cast<T*>(clsVCollection::GetItem(index)); }
};

} // namespace quilbase
