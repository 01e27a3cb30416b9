#include "clsThread.h"

namespace quilbase {

namespace {

constexpr uint32_t kFirstSentinel = 0x7448524Du;
constexpr uint32_t kSecondSentinel = 0x5EADC0DEu;

// The object whose body runs on this thread, so that the body cannot wait for itself.
thread_local const clsThread* tBodyOf = nullptr;

} // namespace

clsThread::clsThread(const clsString& name) : name_(name), first_(kFirstSentinel), second_(kSecondSentinel) {}

clsThread::~clsThread()
{
    state_ = 0; // the body sees StopRequested and returns
    stopFlag_ = true;
    if (stateMutex_.Lock()) {
        Reap();
        stateMutex_.Unlock();
    }
    first_ = second_ = 0;
}

// Waits for the thread last started, if it has not been waited for. REQUIRES: stateMutex_ held.
void clsThread::Reap()
{
    if (!hasHandle_) return;
    hasHandle_ = false;
    if (IsBodyThread()) pthread_detach(handle_); // an object destroyed by its own body
    else pthread_join(handle_, nullptr);
}

bool clsThread::IsBodyThread() const
{
    return tBodyOf == this;
}

void* clsThread::Entry(void* self)
{
    auto* t = static_cast<clsThread*>(self);
    if (!t || t->second_ != kSecondSentinel || t->first_ != kFirstSentinel) return nullptr;
    tBodyOf = t;
    try {
        // The state is not set here again: Start set it before the thread existed, and a stop
        // that came in between must not be undone.
        t->Run();
        if (t->first_ == kFirstSentinel && t->second_ == kSecondSentinel) {
            t->clsThread::Stop(true); // no look into a virtual table the owner may be tearing down
            t->OnExit();
        }
    } catch (...) {
        // a body that raises ends its thread quietly; the object stays running until stopped
    }
    tBodyOf = nullptr;
    return nullptr;
}

bool clsThread::Start()
{
    if (IsBodyThread()) return state_ != 0;
    if (stateMutex_.Lock()) {
        if (state_ == 0) {
            // A previous run that was told to stop may still be ending; two bodies never share
            // the object, so it is waited for first.
            Reap();
            stopFlag_ = false;
            pthread_attr_t attr;
            if (pthread_attr_init(&attr) == 0) {
                if (pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_JOINABLE) == 0) {
                    state_ = 1;
                    if (pthread_create(&handle_, &attr, &clsThread::Entry, this) == 0) hasHandle_ = true;
                    else state_ = 0;
                }
                pthread_attr_destroy(&attr);
            }
        }
        stateMutex_.Unlock();
    }
    return IsRunning();
}

bool clsThread::Pause()
{
    return false;
}

// Purely cooperative: no cancellation request ever interrupts a body. The thread is not
// detached either, whatever detach says, so that it is always joined before the object goes.
bool clsThread::Stop(bool /*detach*/)
{
    state_ = 0;
    return true;
}

bool clsThread::Join()
{
    if (IsBodyThread()) return false;
    if (!stateMutex_.Lock()) return false;
    bool joined = false;
    if (hasHandle_) {
        hasHandle_ = false;
        joined = pthread_join(handle_, nullptr) == 0;
        state_ = 0;
    }
    stateMutex_.Unlock();
    return joined;
}

bool clsThread::IsRunning()
{
    return state_ != 0;
}

bool clsThread::StopRequested()
{
    // Reads the words directly rather than through IsRunning, so that a body polling while
    // its object is being destroyed never goes through the object's changing virtual table.
    return state_ == 0 || stopFlag_;
}

bool clsThread::RequestStop()
{
    stopFlag_ = state_ != 0;
    return true;
}

int clsThread::State()
{
    return state_;
}

bool clsThread::Post(const clsString& text)
{
    return inbound_.Push(text) >= 0;
}

clsString clsThread::Receive()
{
    return outbound_.Pop();
}

void clsThread::OnExit() {}

void clsThread::Terminate()
{
    Stop(true);
}

} // namespace quilbase
