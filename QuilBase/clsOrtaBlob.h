// clsOrtaBlob: one stored blob on its way between the archive engine and its callers: its
// number in the archive, its kind code, a caller's flag, its bytes and its file name.
#pragma once

#include "clsString.h"

namespace quilbase {

class clsOrtaBlob {
public:
    clsOrtaBlob() = default;
    explicit clsOrtaBlob(const clsString& bytes);
    virtual ~clsOrtaBlob() = default;

    // With reset, id, type and flag go back to those of a new reference.
    void SetText(const clsString& bytes, bool reset);
    clsString Text() const { return data; }

    int id = -1; // none yet
    int type = 0;
    int flag = 1; // passed along with a blob to store; nothing here reads it
    clsString data;
    clsString fileName;
};

} // namespace quilbase
