// clsBlobID: the identifier of a blob, 0 meaning none. On files it is its 8 bytes, least
// significant first, with no length or tag.
#pragma once

#include "clsFile.h"

#include <cstdint>

namespace ortanis {

// A plain value: a row carries one, so it has no virtual table.
class clsBlobID {
public:
    void Clear() { id = 0; }
    int64_t GetSize() const { return 8; }
    bool ReadFromFile(quilbase::clsFile& file);
    bool WriteToFile(quilbase::clsFile& file) const;

    uint64_t id = 0;
};

} // namespace ortanis
