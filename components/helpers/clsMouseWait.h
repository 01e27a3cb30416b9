// The hourglass while a long operation runs: a local guard shows it from its construction to
// the end of the enclosing block, however the block is left. Guards nest last in, first out:
// the outermost restores the cursor that was shown before it.
#pragma once

#include "Controls.h"

class clsMouseWait {
public:
    clsMouseWait();
    virtual ~clsMouseWait();
    clsMouseWait(const clsMouseWait&) = delete;
    clsMouseWait& operator=(const clsMouseWait&) = delete;

    void Start();
    void Stop();

private:
    TCursor saved_ = crDefault;
};
