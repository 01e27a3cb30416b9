// The Holm record store: records keyed by 64-bit ids, each in a slot of one file. A slot holds
// "<", " " (live) or "?" (free), a Base64 header ending at ">", then "[" payload "]". The
// header carries flags, slot size, payload length, id, check value, number and a magic value;
// the payload may be Base64-encoded, obfuscated with the keyed transform and compressed.
// The store only reads this format: writing keeps nothing.
#pragma once

#include "clsBTree.h"
#include "clsFile.h"
#include "clsMutex.h"
#include "clsString.h"

#include <cstdint>
#include <map>

namespace quilholm {

using quilbase::clsFile;
using quilbase::clsString;

// Record contents exchanged with callers.
class clsHolmData {
public:
    clsHolmData() = default;
    virtual ~clsHolmData() = default;

    uint64_t Id = 0;
    int Number = 0;
    bool Free = false;
    clsString Data;
};

// Header flag bits.
enum : uint8_t {
    hfBase64 = 1,
    hfObfuscated = 2,
    hfCompressed = 4,
};

// A record as found in the store file.
class clsHolmRecord : public clsHolmData {
public:
    static constexpr uint32_t kMagic = 19650201;
    // Refused before anything is allocated: no header is this long, no payload this large.
    static constexpr int kMaxHeaderText = 1024;
    static constexpr uint32_t kMaxPayload = 256u * 1024 * 1024;

    clsHolmRecord() = default;
    ~clsHolmRecord() override = default;

    virtual void Reset();
    // "#" free or "-" live, then offset and slot size, to the shared log.
    virtual void Dump();

    // Reads the header at Offset; the decoded header's length, 0 when it is not valid.
    int ReadHeader(clsFile& file);
    // Reads (and, for a live record, decodes and checks) the record at Offset.
    bool Load(clsFile& file, bool headerOnly, uint64_t key);

    int64_t Offset = 0;
    uint32_t SlotSize = 0;
    uint8_t Flags = 0;
    uint64_t Check = 0;
    uint32_t PayloadLength = 0;
};

// A free slot, ordered by its size.
class clsHolmOffset {
public:
    clsHolmOffset() = default;
    clsHolmOffset(uint32_t size, int64_t offset) : Size(size), Offset(offset) {}
    bool operator<(const clsHolmOffset& other) const { return Size < other.Size; }

    uint32_t Size = 0;
    int64_t Offset = 0;
};

class clsHolm {
public:
    // Key of the keyed transform; a setting whose default is the store's two constants.
    static uint64_t Key;

    clsHolm() = default;
    virtual ~clsHolm();

    clsHolm(const clsHolm&) = delete;
    clsHolm& operator=(const clsHolm&) = delete;

    bool Close();
    bool Clear();
    bool ReadData(clsHolmData& data);
    // Virtual so that a caller's payload can be watched on its way in.
    virtual bool WriteData(clsHolmData& data);

protected:
    clsFile file_;
    std::map<uint64_t, clsHolmRecord*> index_;
    quilbase::clsBTree<clsHolmOffset> freeSlots_;
    quilbase::clsMutex lock_;
    quilbase::clsMutex spareLock_; // never taken
};

} // namespace quilholm
