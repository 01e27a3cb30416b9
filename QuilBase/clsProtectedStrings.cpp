/*
 * Each operation holds the inherited mutex from start to end. Push and Pop catch exceptions inside
 * the locked part, so the unlock is still reached and no exception leaves with the mutex held.
 */
#include "clsProtectedStrings.h"

namespace quilbase {

int clsProtectedStrings::Push(const clsString& text)
{
    if (!mutex_.Lock()) return -1;
    int index = -1;
    try {
        if (!object_) object_ = new clsCStrings();
        index = object_->AddValue(text, 1);
    } catch (...) {
        index = -1; // out of memory: the queue is left as it was
    }
    mutex_.Unlock();
    return index;
}

clsString clsProtectedStrings::Pop()
{
    if (!mutex_.Lock()) return clsString();
    clsString text;
    try {
        if (object_ && object_->Count() > 0) {
            // Copied before it is removed, so a failed copy loses nothing. A queued empty text
            // looks the same to the caller as an empty queue.
            text = object_->ValueAt(0);
            object_->RemoveAt(0, true);
        }
    } catch (...) {
        text = clsString(); // the copy failed: the text stays queued
    }
    mutex_.Unlock();
    return text;
}

int clsProtectedStrings::Count() const
{
    if (!mutex_.Lock()) return 0;
    const int n = object_ ? object_->Count() : 0;
    mutex_.Unlock();
    return n;
}

void clsProtectedStrings::Clear()
{
    if (!mutex_.Lock()) return;
    if (object_) object_->Clear(true, false);
    mutex_.Unlock();
}

} // namespace quilbase
