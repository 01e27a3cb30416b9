// clsThread: the base of every worker thread. A derived class supplies the body, Run; Start
// runs it on a joinable POSIX thread. Stopping is cooperative: the body polls StopRequested
// and returns. Owner and body exchange short texts through two guarded queues: Post fills the
// inbound one, which the body empties; the body fills the outbound one, which Receive empties.
//
// The object never lets its thread outlive it: a started thread is joined by Join, by the next
// Start, or at the latest by the destructor, after the destructor has asked the body to stop.
// Every derived class stops and joins in its own destructor all the same: by the time the base
// destructor runs its members are gone, and a thread that has not yet entered its body would
// reach the pure Run through a virtual table that is no longer the derived one.
#pragma once

#include "clsMutex.h"
#include "clsProtectedStrings.h"
#include "clsString.h"

#include <atomic>
#include <cstdint>
#include <pthread.h>

namespace quilbase {

class clsThread {
public:
    explicit clsThread(const clsString& name);
    virtual ~clsThread();

    clsThread(const clsThread&) = delete;
    clsThread& operator=(const clsThread&) = delete;

    virtual bool Start();           // whether the object runs afterwards; never a second thread
    virtual bool Pause();           // never pauses: false
    virtual bool Stop(bool detach); // marks the object idle, so the body stops at its next poll
    virtual bool Join();            // waits for the started thread; true when it was waited for
    virtual bool IsRunning();
    virtual bool StopRequested();
    virtual bool RequestStop();
    virtual int State();            // 0 idle, 1 running
    virtual bool Post(const clsString& text);
    virtual clsString Receive();    // the oldest answer of the body; empty when none
    virtual void OnExit();          // runs on the thread after the body has returned
    virtual void Terminate();
    virtual void Run() = 0;

protected:
    clsString name_;

private:
    static void* Entry(void* self);
    bool IsBodyThread() const;
    void Reap();

    uint32_t first_;  // the two sentinels: an address without them is refused by Entry
    uint32_t second_;
    pthread_t handle_{};
    bool hasHandle_ = false; // a started thread not yet joined; under stateMutex_
    std::atomic<bool> stopFlag_{false};
    clsMutex stateMutex_;
    std::atomic<int32_t> state_{0};

protected:
    clsProtectedStrings inbound_;  // Post appends, the body takes
    clsProtectedStrings outbound_; // the body appends, Receive takes
};

} // namespace quilbase
