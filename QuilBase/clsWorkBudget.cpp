/*
 * Keeps the thread's former budget state in the object and puts it back at the end.
 */
#include "clsWorkBudget.h"

namespace quilbase {

clsWorkBudget::clsWorkBudget(Clock::duration length) : outer_(state_)
{
    state_ = length > Clock::duration::zero() ? State{true, false, Clock::now() + length} : State{};
}

clsWorkBudget::~clsWorkBudget() { state_ = outer_; }

} // namespace quilbase
