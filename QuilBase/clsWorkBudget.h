// clsWorkBudget: a time budget for the work one thread does for one request. While a budget
// object lives, the long loops of computations on its thread ask Spent() now and then and stop
// once it says so; who set the budget then learns from Stopped() that the work was cut short.
// The budget belongs to the thread, not to an object: the work reaches it wherever it goes on
// that thread, and a thread where none was set is never stopped.
#pragma once

#include <chrono>

namespace quilbase {

class clsWorkBudget {
public:
    using Clock = std::chrono::steady_clock;

    // The thread's budget for the object's lifetime; a length of zero or less sets none. An outer
    // budget of the thread comes back when this one ends.
    explicit clsWorkBudget(Clock::duration length);
    ~clsWorkBudget();
    clsWorkBudget(const clsWorkBudget&) = delete;
    clsWorkBudget& operator=(const clsWorkBudget&) = delete;

    // True once the thread's budget has run out (and from then on until it ends); the first true
    // marks the work stopped. Without a budget only a test of a flag.
    static bool Spent()
    {
        State& state = state_;
        if (!state.set) return false;
        if (!state.stopped && Clock::now() >= state.end) state.stopped = true;
        return state.stopped;
    }
    // Whether some work asked Spent() after this budget ran out.
    bool Stopped() const { return state_.set && state_.stopped; }

private:
    struct State {
        bool set;
        bool stopped;
        Clock::time_point end;
    };
    static inline thread_local State state_{};
    State outer_;
};

} // namespace quilbase
