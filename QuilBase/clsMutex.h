// clsMutex: the library's one lock, a recursive mutex of POSIX threads. The thread that holds
// it may take it again and holds it until it has released it as many times as it took it;
// any other thread waits (Lock) or is refused at once (TryLock). Nothing is shared between
// processes. No operation raises: a mutex that could not be created refuses every lock.
#pragma once

#include <pthread.h>

namespace quilbase {

class clsMutex {
public:
    clsMutex();
    virtual ~clsMutex();

    clsMutex(const clsMutex&) = delete;
    clsMutex& operator=(const clsMutex&) = delete;

    bool Lock();    // waits without a time limit; true when acquired
    bool TryLock(); // true only when the mutex could be had at once
    bool Unlock();  // true when the calling thread held the mutex and released it once

private:
    pthread_mutex_t handle_;
    bool created_ = false;
};

// Scoped lock over a clsMutex: taken when built, released when destroyed.
class clsCriticalSection {
public:
    explicit clsCriticalSection(clsMutex& mutex) : mutex_(mutex), locked_(mutex.Lock()) {}
    ~clsCriticalSection()
    {
        if (locked_) mutex_.Unlock();
    }

    clsCriticalSection(const clsCriticalSection&) = delete;
    clsCriticalSection& operator=(const clsCriticalSection&) = delete;

private:
    clsMutex& mutex_;
    const bool locked_; // a lock that failed is not released
};

} // namespace quilbase
