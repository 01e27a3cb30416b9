// clsOutBuffer: a guarded list of output lines that a worker fills for its owner to read.
#pragma once

#include "clsProtectedStrings.h"

namespace quilbase {

class clsOutBuffer : public clsProtectedStrings {
public:
    clsOutBuffer() = default;
    ~clsOutBuffer() override = default;
};

} // namespace quilbase
