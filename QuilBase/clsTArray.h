// clsTArray<T>: an append-only array kept in pages of a fixed number of elements, so that it
// grows without moving what it holds: element i lives in page i / pageSize at offset
// i % pageSize, and its address stays valid until the array is destroyed.
#pragma once

#include "clsVCollection.h"

#include <climits>
#include <memory>
#include <new>

namespace quilbase {

template <typename T>
class clsTPage {
public:
    // The elements are left uninitialised; a page that could not be had has size 0.
    explicit clsTPage(int size) : data_(size > 0 ? new (std::nothrow) T[size] : nullptr), size_(data_ ? size : 0) {}
    virtual ~clsTPage() { delete[] data_; }

    clsTPage(const clsTPage&) = delete;
    clsTPage& operator=(const clsTPage&) = delete;

    T* ItemAt(int offset) { return offset >= 0 && offset < size_ ? data_ + offset : nullptr; }
    int Size() const { return size_; }

private:
    T* data_;
    int size_;
};

template <typename T>
class clsTArray {
public:
    explicit clsTArray(int pageSize) : pages_(1, DisposePage), pageSize_(pageSize) {}
    virtual ~clsTArray() = default;

    clsTArray(const clsTArray&) = delete;
    clsTArray& operator=(const clsTArray&) = delete;

    // Division rounds toward zero, so -1 .. -(pageSize - 1) name page 0.
    clsTPage<T>* PageAt(int index) const
    {
        if (pageSize_ < 1) return nullptr;
        return pages_.GetItem(index / pageSize_);
    }

    // Null outside what was appended: an element not yet written is never handed out.
    T* ItemAt(int index) const
    {
        if (index >= count_) return nullptr;
        clsTPage<T>* page = PageAt(index);
        return page ? page->ItemAt(index % pageSize_) : nullptr;
    }

    int Append(const T& value)
    {
        if (pageSize_ < 1 || count_ == INT_MAX) return -1;
        clsTPage<T>* page = PageAt(count_);
        if (!page) {
            std::unique_ptr<clsTPage<T>> fresh(new (std::nothrow) clsTPage<T>(pageSize_));
            if (!fresh || fresh->Size() != pageSize_ || pages_.Add(fresh.get()) < 0) return -1;
            page = fresh.release();
        }
        T* element = page->ItemAt(count_ % pageSize_);
        if (!element) return -1;
        *element = value;
        ++count_;
        if (count_ > highWater_) highWater_ = count_;
        return count_ - 1;
    }

    int Count() const { return highWater_; }

private:
    static void DisposePage(void** slot)
    {
        delete static_cast<clsTPage<T>*>(*slot);
        *slot = nullptr;
    }

    clsTCollection<clsTPage<T>> pages_;
    int pageSize_;
    int count_ = 0;
    int highWater_ = 0;
};

} // namespace quilbase
