// clsRecord: a byte buffer in which a record or a varint is assembled before it is written.
#pragma once

#include "clsString.h"

namespace quilbase {

class clsRecord : public clsString {
public:
    using clsString::clsString;
    using clsString::operator=;
    clsRecord() = default;
    ~clsRecord() override;
};

} // namespace quilbase
