// clsProtectedStrings: a first-in first-out queue of texts behind its own mutex, the channel
// through which a thread and its owner pass short commands. The list is created by the first
// Push and kept, possibly empty, until the queue is destroyed.
#pragma once

#include "clsProtected.h"
#include "clsString.h"

#include "clsCStrings.h"

namespace quilbase {

class clsProtectedStrings : public clsProtected<clsCStrings> {
public:
    clsProtectedStrings() = default;
    ~clsProtectedStrings() override = default;

    int Push(const clsString& text); // index of the text; -1 when the lock or the memory fails
    clsString Pop();                 // the oldest text; empty when none or the lock fails
    int Count() const;               // 0 without a list or when the lock fails
    void Clear();
};

} // namespace quilbase
