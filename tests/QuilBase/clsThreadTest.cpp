#include "clsThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <thread>
#include <unistd.h>

using namespace quilbase;

namespace {

// What a test body reports; it lives outside the thread object, so it can be read after the
// object has gone.
struct Probe {
    std::atomic<int> runs{0};
    std::atomic<int> exits{0};
    std::atomic<int> active{0};
    std::atomic<int> maxActive{0};
    std::atomic<bool> finished{false};
    std::thread::id exitThread; // written on the thread, read after it was joined
};

enum class Body { ReturnAtOnce, UntilStopped, Echo, Throw, ReadPipe };

class TestThread : public clsThread {
public:
    TestThread(Probe& probe, Body body, int tailMs = 0, int fd = -1)
        : clsThread("test"), probe_(probe), body_(body), tailMs_(tailMs), fd_(fd)
    {
    }

    void Run() override
    {
        // Members are read once, before the body reports that it runs: a test may destroy
        // the object after that.
        Probe& p = probe_;
        const Body body = body_;
        const int tailMs = tailMs_;
        const int fd = fd_;
        const int now = ++p.active;
        for (int seen = p.maxActive; now > seen && !p.maxActive.compare_exchange_weak(seen, now);) {
        }
        ++p.runs;
        switch (body) {
        case Body::ReturnAtOnce:
            break;
        case Body::UntilStopped:
            // The base's own poll: a virtual call here would read the virtual table that the
            // destructor is changing.
            while (!clsThread::StopRequested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            break;
        case Body::Echo:
            while (!StopRequested()) {
                const clsString command = inbound_.Pop();
                if (command.Length() == 0) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                if (command.CompareNoCase("exit") == 0) break;
                outbound_.Push("echo " + command);
            }
            break;
        case Body::Throw:
            --p.active;
            p.finished = true;
            throw std::runtime_error("body failed");
        case Body::ReadPipe: {
            // read() is a cancellation point: a cancelled thread would never get past it.
            char c;
            while (!StopRequested())
                if (read(fd, &c, 1) <= 0) break;
            break;
        }
        }
        if (tailMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(tailMs));
        --p.active;
        p.finished = true;
    }

    void OnExit() override
    {
        probe_.exitThread = std::this_thread::get_id();
        ++probe_.exits;
    }

private:
    Probe& probe_;
    const Body body_;
    const int tailMs_;
    const int fd_;
};

bool Eventually(const std::function<bool()>& condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace

TEST(clsThread, IdleObjectAnswersWithoutAThread)
{
    Probe p;
    TestThread t(p, Body::UntilStopped);
    EXPECT_EQ(t.State(), 0);
    EXPECT_FALSE(t.IsRunning());
    EXPECT_TRUE(t.StopRequested()) << "an idle object is not running";
    EXPECT_TRUE(t.Stop(true));
    EXPECT_TRUE(t.Stop(false));
    EXPECT_EQ(t.State(), 0);
    EXPECT_TRUE(t.RequestStop());
    EXPECT_FALSE(t.Pause());
    EXPECT_EQ(t.Receive().Length(), 0);
    EXPECT_FALSE(t.Join()) << "nothing was started to wait for";
    EXPECT_EQ(p.runs, 0);
    // A stop asked while idle is not remembered: the next run goes on until asked again.
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return p.runs == 1; }));
    EXPECT_FALSE(t.StopRequested());
    EXPECT_TRUE(t.RequestStop());
    EXPECT_TRUE(t.StopRequested());
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(t.State(), 0);
}

TEST(clsThread, BodyThatReturnsLeavesTheObjectIdleAfterOnExitOnItsThread)
{
    Probe p;
    TestThread t(p, Body::ReturnAtOnce);
    t.Start(); // false when the body has already ended
    ASSERT_TRUE(Eventually([&] { return p.runs == 1 && !t.IsRunning(); }));
    EXPECT_TRUE(t.Join()) << "the ended thread is still waited for, and that succeeds";
    EXPECT_FALSE(t.Join()) << "already waited for";
    EXPECT_EQ(p.runs, 1);
    EXPECT_EQ(p.exits, 1);
    EXPECT_NE(p.exitThread, std::this_thread::get_id());
    EXPECT_EQ(t.State(), 0);
    // An idle object starts again (Start may already find the quick body ended).
    t.Start();
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(p.runs, 2);
    EXPECT_EQ(p.exits, 2);
}

TEST(clsThread, StartWhileRunningCreatesNoSecondThread)
{
    Probe p;
    TestThread t(p, Body::UntilStopped);
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return p.runs == 1; }));
    EXPECT_TRUE(t.Start());
    EXPECT_TRUE(t.Start());
    EXPECT_EQ(t.State(), 1);
    t.RequestStop();
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(p.runs, 1);
    EXPECT_EQ(p.maxActive, 1);
}

TEST(clsThread, ExchangesTextCommandsAndStopsOnExit)
{
    Probe p;
    TestThread t(p, Body::Echo);
    ASSERT_TRUE(t.Start());
    const char* commands[] = {"first", "second", "third"};
    for (const char* c : commands) EXPECT_TRUE(t.Post(c));
    for (const char* c : commands) {
        clsString answer;
        ASSERT_TRUE(Eventually([&] { return (answer = t.Receive()).Length() > 0; }));
        EXPECT_STREQ(answer.c_str(), (std::string("echo ") + c).c_str());
    }
    EXPECT_EQ(t.Receive().Length(), 0);
    t.Post("Exit");
    EXPECT_TRUE(t.Join());
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.exits, 1);
    EXPECT_FALSE(t.IsRunning());
}

// Stop never cancels: a body blocked in a cancellation point wakes normally, sees the request
// and finishes its own way, OnExit included; the thread is joined even after a detaching stop.
TEST(clsThread, StopIsCooperativeAndNeverCancelsTheBody)
{
    for (const bool detach : {false, true}) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        Probe p;
        {
            TestThread t(p, Body::ReadPipe, 0, fds[0]);
            ASSERT_TRUE(t.Start());
            ASSERT_TRUE(Eventually([&] { return p.runs == 1; }));
            EXPECT_TRUE(t.Stop(detach));
            EXPECT_EQ(t.State(), 0);
            EXPECT_TRUE(t.StopRequested());
            ASSERT_EQ(write(fds[1], "x", 1), 1);
            EXPECT_TRUE(t.Join()) << "detach " << detach;
        }
        EXPECT_TRUE(p.finished) << "detach " << detach;
        EXPECT_EQ(p.exits, 1) << "detach " << detach;
        close(fds[0]);
        close(fds[1]);
    }
}

TEST(clsThread, DestroyingARunningObjectStopsAndJoinsIt)
{
    Probe p;
    // The body lingers after it sees the stop, so a destructor that did not wait would
    // return before it finished.
    clsThread* t = new TestThread(p, Body::UntilStopped, 30);
    ASSERT_TRUE(t->Start());
    ASSERT_TRUE(Eventually([&] { return p.runs == 1; }));
    delete t;
    EXPECT_TRUE(p.finished);
    EXPECT_EQ(p.active, 0);
}

TEST(clsThread, RestartWaitsForTheStoppedBodySoTwoNeverOverlap)
{
    Probe p;
    TestThread t(p, Body::UntilStopped, 30);
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return p.runs == 1; }));
    t.Stop(true);
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return p.runs == 2; }));
    EXPECT_FALSE(t.StopRequested()) << "the new run is not stopped by the old request";
    t.RequestStop();
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(p.maxActive, 1);
}

TEST(clsThread, BodyThatRaisesEndsQuietlyAndStaysRunningUntilStopped)
{
    Probe p;
    TestThread t(p, Body::Throw);
    ASSERT_TRUE(t.Start());
    ASSERT_TRUE(Eventually([&] { return p.finished.load(); }));
    EXPECT_EQ(t.State(), 1);
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(t.State(), 0);
    EXPECT_EQ(p.exits, 0) << "no OnExit after an exception";
}
