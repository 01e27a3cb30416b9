#include "clsMutex.h"

namespace quilbase {

clsMutex::clsMutex()
{
    pthread_mutexattr_t attr;
    if (pthread_mutexattr_init(&attr) != 0) return;
    if (pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE) == 0)
        created_ = pthread_mutex_init(&handle_, &attr) == 0;
    pthread_mutexattr_destroy(&attr);
}

clsMutex::~clsMutex()
{
    if (created_) pthread_mutex_destroy(&handle_);
}

bool clsMutex::Lock()
{
    return created_ && pthread_mutex_lock(&handle_) == 0;
}

bool clsMutex::TryLock()
{
    return created_ && pthread_mutex_trylock(&handle_) == 0;
}

bool clsMutex::Unlock()
{
    // A recursive mutex checks its owner, so a release by a thread that does not hold it
    // is refused instead of freeing another thread's lock.
    return created_ && pthread_mutex_unlock(&handle_) == 0;
}

} // namespace quilbase
