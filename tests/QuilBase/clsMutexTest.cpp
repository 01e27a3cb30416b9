#include "clsMutex.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>

using namespace quilbase;

namespace {

// Runs f on another thread. TryLock and Unlock must answer without waiting, so a call still
// running after a generous bound is a failure; the mutex is then released so the test ends.
bool OnOtherThread(clsMutex& held, bool (*f)(clsMutex&))
{
    auto answer = std::async(std::launch::async, f, std::ref(held));
    if (answer.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        ADD_FAILURE() << "the other thread waited for the mutex";
        while (held.Unlock()) {
        }
    }
    return answer.get();
}

bool TryAndRelease(clsMutex& m)
{
    if (!m.TryLock()) return false;
    m.Unlock();
    return true;
}

bool Release(clsMutex& m)
{
    return m.Unlock();
}

} // namespace

TEST(clsMutex, HolderLocksAgainAndKeepsItUntilTheLastRelease)
{
    clsMutex m;
    ASSERT_TRUE(m.Lock());
    EXPECT_TRUE(m.Lock());
    EXPECT_TRUE(m.TryLock()); // the holder's own try counts the mutex as free
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(OnOtherThread(m, TryAndRelease)) << "still held once";
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(OnOtherThread(m, TryAndRelease));
}

TEST(clsMutex, OtherThreadsAreRefusedAtOnceWhileHeld)
{
    clsMutex m;
    ASSERT_TRUE(m.Lock());
    EXPECT_FALSE(OnOtherThread(m, TryAndRelease));
    EXPECT_TRUE(m.Unlock());
    EXPECT_TRUE(OnOtherThread(m, TryAndRelease));
}

TEST(clsMutex, ReleaseWithoutHoldingIsRefused)
{
#if defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "ThreadSanitizer reports every such release as the misuse it is";
#endif
    clsMutex m;
    EXPECT_FALSE(m.Unlock()) << "never taken";
    ASSERT_TRUE(m.Lock());
    EXPECT_FALSE(OnOtherThread(m, Release)) << "only the holder may release";
    EXPECT_FALSE(OnOtherThread(m, TryAndRelease)) << "a refused release leaves it held";
    EXPECT_TRUE(m.Unlock());
    EXPECT_FALSE(m.Unlock()) << "one release more than the acquisitions";
}

TEST(clsCriticalSection, HoldsTheMutexForItsScopeAndNests)
{
    clsMutex m;
    {
        clsCriticalSection outer(m);
        {
            clsCriticalSection inner(m); // a holder may guard the same mutex again
            EXPECT_FALSE(OnOtherThread(m, TryAndRelease));
        }
        EXPECT_FALSE(OnOtherThread(m, TryAndRelease));
    }
    EXPECT_TRUE(OnOtherThread(m, TryAndRelease));
}
