// Containers guarded by their own clsMutex. clsProtected<T> owns one object that its derived
// classes reach only under the mutex; clsProtectedPCollection<T> is a pointer list whose Push,
// Pop and Clear each hold the mutex for their whole run, so a queue may be filled and emptied
// by different threads. No operation raises; a lock that cannot be taken gives the failure value.
#pragma once

#include "clsMutex.h"
#include "clsPCollection.h"

namespace quilbase {

template <typename T>
class clsProtected {
public:
    clsProtected() = default;
    virtual ~clsProtected()
    {
        // Nobody else may use an object being destroyed, so the guarded object goes even when
        // the lock cannot be taken: keeping it would only leak it.
        const bool locked = mutex_.Lock();
        T* object = object_;
        object_ = nullptr;
        delete object;
        if (locked) mutex_.Unlock();
    }

    clsProtected(const clsProtected&) = delete;
    clsProtected& operator=(const clsProtected&) = delete;

protected:
    T* object_ = nullptr; // owned; touched only under mutex_
    mutable clsMutex mutex_;
};

template <typename T>
class clsProtectedPCollection : public clsPCollection<T> {
    using Base = clsPCollection<T>;

public:
    explicit clsProtectedPCollection(int owns = 1) : Base(owns) {}
    ~clsProtectedPCollection() override = default;

    // Appends at the end; the index, or -1 when the lock cannot be taken or the list cannot grow.
    int Push(T* item)
    {
        if (!mutex_.Lock()) return -1;
        const int index = Base::Add(item);
        mutex_.Unlock();
        return index;
    }

    // Takes the first item out of the list without destroying it; the caller has it now.
    T* Pop()
    {
        if (!mutex_.Lock()) return nullptr;
        T* item = Base::Extract(0, true);
        mutex_.Unlock();
        return item;
    }

    // Empties the list and frees its array; items are destroyed only when the list owns them.
    bool Clear()
    {
        if (!mutex_.Lock()) return false;
        Base::Clear(true, false);
        mutex_.Unlock();
        return true;
    }

private:
    clsMutex mutex_;
};

} // namespace quilbase
