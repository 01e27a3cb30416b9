// clsBlobID: the identifier of a blob, 0 meaning none. On files it is its 8 bytes, least
// significant first, with no length or tag.
#pragma once

#include "clsFile.h"

#include <cstdint>

namespace ortanis {

// Objects that know their stored size and write themselves to, and read themselves from, a file.
class clsBlobWritable {
public:
    virtual ~clsBlobWritable() = default;
    virtual void Clear() = 0;
    virtual int64_t GetSize() const = 0;
    virtual bool ReadFromFile(quilbase::clsFile& file) = 0;
    virtual bool WriteToFile(quilbase::clsFile& file) const = 0;
};

class clsBlobID : public clsBlobWritable {
public:
    clsBlobID() = default;
    ~clsBlobID() override = default;

    void Clear() override { id = 0; }
    int64_t GetSize() const override { return 8; }
    bool ReadFromFile(quilbase::clsFile& file) override;
    bool WriteToFile(quilbase::clsFile& file) const override;

    uint64_t id = 0;
};

} // namespace ortanis
