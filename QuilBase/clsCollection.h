// clsCollection<V,K>: the keyed list. An array of slots, each empty or holding a node with the
// node's own copy of a key (or none) and a pointer to a value. Insertion order is kept until
// Sort; keys need not be unique. clsString keys compare ignoring ASCII case with the letters
// folded to upper case, int keys numerically, and a missing key orders below every key.
//
// Invariants: slots 0..count-1 may be empty; every slot at count or beyond is empty; after an
// append count < capacity. Lookups scan linearly unless the collection is sorted by ascending
// key and holds more than five slots, in which case they search by halves, stepping over empty
// slots.
#pragma once

#include "BoundedSort.h"

#include "clsString.h"

#include <climits>
#include <new>
#include <type_traits>
#include <utility>

namespace quilbase {

// Three-way key order; clsString keys take the sign of CompareNoCase.
template <typename K>
int CollectionKeyOrder(const K& a, const K& b)
{
    if (a < b) return -1;
    if (b < a) return 1;
    return 0;
}

inline int CollectionKeyOrder(const clsString& a, const clsString& b)
{
    const int c = a.CompareNoCase(b);
    return (c > 0) - (c < 0);
}

template <typename V, typename K>
class clsCollection;

// One slot's content. Only a collection creates nodes.
template <typename V, typename K>
class clsNodo {
public:
    virtual ~clsNodo()
    {
        delete key;
        key = nullptr;
        if (owns && value) delete value;
        value = nullptr;
    }

    clsNodo(const clsNodo&) = delete;
    clsNodo& operator=(const clsNodo&) = delete;

    K* key = nullptr;   // owned copy; null for a node added without key
    V* value = nullptr; // null for an empty node
    bool owns = false;  // the node destroys its value

private:
    friend class clsCollection<V, K>;
    clsNodo() = default;
};

template <typename V, typename K>
class clsCollection {
public:
    using Node = clsNodo<V, K>;
    // Receives two pointers to slots; negative, 0 or positive.
    using CompareFunction = int (*)(Node* const* a, Node* const* b);

    enum : unsigned char {
        kOwnsValues = 0x01,
        kSecondFlag = 0x02,
        kSorted = 0x04,
        kDescending = 0x08,
        // Not a stored flag: the nodes are known to be in ascending key order, so a lookup may
        // go by halves. Move and fill-from-end removal break the order without clearing kSorted.
        kKeyOrder = 0x10,
    };

    clsCollection(bool ownsValues = true, bool secondFlag = false, bool descending = false, int tag = 0)
        : flags_(static_cast<unsigned char>((ownsValues ? kOwnsValues : 0) | (secondFlag ? kSecondFlag : 0) |
                                            (descending ? kDescending : 0))),
          tag_(tag)
    {
    }

    clsCollection(const clsCollection&) = delete;
    clsCollection& operator=(const clsCollection&) = delete;

    // ---- virtual operations, in the class's slot order ----

    virtual ~clsCollection() { Clear(true); }

    virtual int Add(V* value) { return AddPair(nullptr, value); }

    virtual V* AddValue(V* value)
    {
        Add(value);
        return value;
    }

    // Appends a node sharing the given node's value without owning it.
    virtual int AddNode(const Node* node)
    {
        if (!node) return -1;
        return Append(node->key, node->value, false);
    }

    virtual int AddPair(const K* key, V* value) { return Append(key, value, OwnsValues()); }

    virtual int AddKeyValue(const K* key, V* value) { return AddPair(key, value); }

    // An existing key keeps its node; the value is then not stored and stays the caller's.
    virtual int AddUnique(const K* key, V* value)
    {
        const int index = Find(key);
        if (index >= 0) return index;
        return AddKeyValue(key, value);
    }

    virtual int Set(const K* key, V* value)
    {
        const int index = Find(key);
        if (index < 0) return AddKeyValue(key, value);
        Node* node = items_[index];
        // The stored key takes the caller's spelling; it compares equal, so order is kept.
        K* copy = key ? new (std::nothrow) K(*key) : nullptr;
        if (copy || !key) {
            delete node->key;
            node->key = copy;
        }
        if (node->owns && node->value && node->value != value) delete node->value;
        node->value = value;
        node->owns = OwnsValues();
        return index;
    }

    virtual bool Move(int from, int to)
    {
        if (!Valid(from) || !Valid(to) || from == to) return false;
        Node* moved = items_[from];
        if (from < to) {
            for (int i = from; i < to; ++i) items_[i] = items_[i + 1];
        } else {
            for (int i = from; i > to; --i) items_[i] = items_[i - 1];
        }
        items_[to] = moved;
        flags_ &= ~kKeyOrder;
        return true;
    }

    // Removes the first node found for key; returns the count.
    virtual int Remove(const K* key, bool shift = false, bool detach = false, bool fillFromEnd = false)
    {
        return RemoveAt(Find(key), shift, detach, fillFromEnd);
    }

    // Destroys the node at index (sparing its value with detach) and returns the count. The slot
    // is refilled by the last node with fillFromEnd (not with detach), closed with shift, and
    // otherwise left empty inside the list.
    virtual int RemoveAt(int index, bool shift = false, bool detach = false, bool fillFromEnd = false)
    {
        if (!Valid(index)) return count_;
        if (Node* node = items_[index]) {
            if (detach) node->owns = false;
            items_[index] = nullptr;
            delete node;
        }
        if (fillFromEnd && !detach) {
            --count_;
            if (index != count_) flags_ &= ~kKeyOrder;
            items_[index] = items_[count_];
            items_[count_] = nullptr;
        } else if (shift) {
            for (int i = index; i < count_ - 1; ++i) items_[i] = items_[i + 1];
            items_[--count_] = nullptr;
        }
        return count_;
    }

    // -1 when no node holds that very pointer.
    virtual int RemoveValue(V* value, bool shift = false, bool detach = false, bool fillFromEnd = false)
    {
        const int index = IndexOfValue(value);
        if (index < 0) return -1;
        return RemoveAt(index, shift, detach, fillFromEnd);
    }

    // Removes the nodes from index from onward; from <= 0 empties the collection. With a mode
    // that leaves the removed slot inside the list the nodes are removed in place and the count
    // is then cut at from, so that every mode ends.
    virtual int Truncate(int from, bool shift = false, bool detach = false, bool fillFromEnd = false)
    {
        if (from <= 0) {
            if (detach && items_) {
                for (int i = 0; i < capacity_; ++i)
                    if (items_[i]) items_[i]->owns = false;
            }
            Clear(true);
            return count_;
        }
        while (count_ > from) {
            const int before = count_;
            RemoveAt(from, shift, detach, fillFromEnd);
            if (count_ == before) {
                for (int i = from + 1; i < count_; ++i) RemoveAt(i, false, detach, false);
                count_ = from;
            }
        }
        return count_;
    }

    // Drops empty slots and nodes without value, keeping the order of the rest.
    virtual int Pack()
    {
        if (!items_) return count_;
        int kept = 0;
        for (int i = 0; i < count_; ++i) {
            Node* node = items_[i];
            items_[i] = nullptr;
            if (!node) continue;
            if (node->value) items_[kept++] = node;
            else delete node;
        }
        count_ = kept;
        return count_;
    }

    // Empties every node in place; the nodes and the count stay.
    virtual void ClearEntries()
    {
        if (!items_) return;
        for (int i = 0; i < count_; ++i) {
            Node* node = items_[i];
            if (!node) continue;
            delete node->key;
            node->key = nullptr;
            if (node->owns && node->value) delete node->value;
            node->value = nullptr;
        }
    }

    // Without deleteNodes only the array is freed. REQUIRES: the nodes are held elsewhere.
    virtual void Clear(bool deleteNodes = true)
    {
        if (items_ && deleteNodes) {
            for (int i = 0; i < capacity_; ++i) {
                Node* node = items_[i];
                items_[i] = nullptr;
                delete node;
            }
        }
        delete[] items_;
        items_ = nullptr;
        count_ = 0;
        capacity_ = 0;
    }

    // Packs, then orders the nodes (not stably) by compare, or by key when compare is null.
    virtual void Sort(CompareFunction compare = nullptr)
    {
        Pack();
        const bool byKey = (compare == nullptr && !(flags_ & kDescending)) || compare == CompareAscending;
        if (!compare) compare = (flags_ & kDescending) ? CompareDescending : CompareAscending;
        if (items_ && count_ > 1) BoundedQuickSort(items_, 0, count_ - 1, compare);
        flags_ |= kSorted;
        if (byKey) flags_ |= kKeyOrder;
        else flags_ &= ~kKeyOrder;
    }

    virtual void SortDescending(CompareFunction compare = nullptr)
    {
        const unsigned char descending = flags_ & kDescending;
        flags_ |= kDescending;
        Sort(compare);
        flags_ = static_cast<unsigned char>((flags_ & ~kDescending) | descending);
    }

    // ---- lookups and access ----

    int Find(const K* key) const
    {
        if (!items_) return -1;
        if (!(flags_ & kSorted) || !(flags_ & kKeyOrder) || count_ <= 5) {
            for (int i = 0; i < count_; ++i)
                if (items_[i] && CompareKeys(items_[i]->key, key) == 0) return i;
            return -1;
        }
        int lo = 0;
        while (lo < count_ && !items_[lo]) ++lo;
        int hi = count_;
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            int probe = mid;
            while (probe >= lo && !items_[probe]) --probe;
            if (probe < lo) {
                probe = mid + 1;
                while (probe < hi && !items_[probe]) ++probe;
                if (probe >= hi) return -1;
            }
            const int c = CompareKeys(items_[probe]->key, key);
            if (c == 0) return probe;
            if (c < 0) lo = probe + 1;
            else hi = probe;
        }
        return -1;
    }

    // A null key orders below every key and equals another null key.
    static int CompareKeys(const K* a, const K* b)
    {
        if (!a) return b ? -1 : 0;
        if (!b) return 1;
        return CollectionKeyOrder(*a, *b);
    }

    int IndexOfValue(const V* value) const
    {
        if (!value || !items_) return -1;
        for (int i = 0; i < count_; ++i)
            if (items_[i] && items_[i]->value == value) return i;
        return -1;
    }

    V* GetValue(int index) const { return Valid(index) && items_[index] ? items_[index]->value : nullptr; }
    V* Item(int index) const { return GetValue(index); }

    V* GetValueOf(const K* key) const { return GetValue(Find(key)); }
    V* GetValueOf(const char* text) const
        requires std::is_same_v<K, clsString>
    {
        const clsString key(text);
        return GetValueOf(&key);
    }

    bool Contains(const K* key) const { return Find(key) >= 0; }

    int FindSorted(const K* key)
    {
        if (!(flags_ & kSorted)) Sort(nullptr);
        return Find(key);
    }

    K KeyAt(int index, const K& fallback) const
    {
        const K* key = GetKey(index);
        return key ? *key : fallback;
    }
    K KeyAt(int index) const { return KeyAt(index, K()); }

    K* GetKey(int index) const { return Valid(index) && items_[index] ? items_[index]->key : nullptr; }

    bool SetKey(int index, const K& key)
    {
        if (!Valid(index) || !items_[index]) return false;
        K* copy = new (std::nothrow) K(key);
        if (!copy) return false;
        delete items_[index]->key;
        items_[index]->key = copy;
        flags_ &= ~(kSorted | kKeyOrder);
        return true;
    }

    // Re-keys every node of oldKey; also ends when the two keys compare equal.
    int RenameKey(const K& oldKey, const K& newKey)
    {
        if (!items_) return 0;
        int renamed = 0;
        for (int i = 0; i < count_; ++i) {
            if (items_[i] && CompareKeys(items_[i]->key, &oldKey) == 0) {
                SetKey(i, newKey);
                ++renamed;
            }
        }
        return renamed;
    }

    // ---- array management ----

    bool Init(int n)
    {
        Clear(true);
        return Allocate(n);
    }

    bool Grow()
    {
        if (!items_) return false;
        if (capacity_ > INT_MAX / 2) return false;
        Node** old = items_;
        const int oldCapacity = capacity_;
        if (!Allocate(capacity_ * 2 < 2 ? 2 : capacity_ * 2)) {
            items_ = old;
            capacity_ = oldCapacity;
            return false;
        }
        for (int i = 0; i < count_; ++i) items_[i] = old[i];
        delete[] old;
        return true;
    }

    static int CompareAscending(Node* const* a, Node* const* b)
    {
        const Node* na = *a;
        const Node* nb = *b;
        if (!na) return nb ? -1 : 0;
        if (!nb) return 1;
        return CompareKeys(na->key, nb->key);
    }

    static int CompareDescending(Node* const* a, Node* const* b) { return -CompareAscending(a, b); }

    int Count() const { return count_; }
    int Capacity() const { return capacity_; }
    bool IsSorted() const { return (flags_ & kSorted) != 0; }

protected:
    bool OwnsValues() const { return (flags_ & kOwnsValues) != 0; }
    bool Valid(int index) const { return items_ && index >= 0 && index < count_; }

    // Puts a fresh array of n empty slots (n <= 0 gives 2) in place without freeing the old one.
    bool Allocate(int n)
    {
        if (n <= 0) n = 2;
        Node** block = new (std::nothrow) Node*[n];
        if (!block) {
            items_ = nullptr;
            return false;
        }
        for (int i = 0; i < n; ++i) block[i] = nullptr;
        items_ = block;
        capacity_ = n;
        return true;
    }

    int Append(const K* key, V* value, bool owns)
    {
        if (!items_) Init(capacity_);
        if (!items_) return -1;
        if (count_ + 1 >= capacity_ && !Grow()) return -1;
        delete items_[count_];
        items_[count_] = nullptr;
        Node* node = new (std::nothrow) Node;
        if (!node) return -1;
        if (key) {
            node->key = new (std::nothrow) K(*key);
            if (!node->key) {
                delete node;
                return -1;
            }
        }
        node->value = value;
        node->owns = owns;
        items_[count_] = node;
        flags_ &= ~(kSorted | kKeyOrder);
        return count_++;
    }

    Node** items_ = nullptr;
    int count_ = 0;
    int capacity_ = 0;
    unsigned char flags_;
    int tag_;
};

} // namespace quilbase
