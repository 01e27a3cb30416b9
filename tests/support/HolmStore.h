// A record store whose file and index a test fills by hand (nothing in the store writes), and
// records built the way a writer would lay them out.
#pragma once

#include "clsHolm.h"

#include <string>

namespace holmtest {

using quilbase::clsString;
using namespace quilholm;

// The store with its file and index reachable, since nothing in the store itself fills them.
class TestHolm : public clsHolm {
public:
    bool OpenFile(const clsString& path) { return file_.Open(path, "rb"); }
    void AddRecord(uint64_t id, int64_t offset)
    {
        auto* r = new clsHolmRecord;
        r->Id = id;
        r->Offset = offset;
        index_[id] = r;
    }
    quilbase::clsMutex& Lock() { return lock_; }
    size_t IndexSize() const { return index_.size(); }
};

inline std::string Str(const clsString& s) { return std::string(s.c_str(), s.Length()); }

struct Header {
    uint8_t flags = 0;
    uint32_t slot = 64;
    uint32_t length = 0;
    uint64_t id = 1;
    uint64_t check = 0;
    uint32_t number = 0;
    uint32_t magic = clsHolmRecord::kMagic;
};

// A record written the way a writer would: compress, obfuscate, Base64, in that order.
inline std::string Record(Header h, const std::string& plain, char state = ' ', std::string payload = {})
{
    if (payload.empty()) {
        clsString p;
        p.Append(plain.data(), static_cast<int>(plain.size()));
        if (h.flags & hfCompressed) p.CompressLZ(false);
        if (h.flags & hfObfuscated) {
            uint64_t ignored = 0;
            p.KeyedTransform(clsHolm::Key, ignored);
            clsString back(p);
            back.KeyedTransform(clsHolm::Key, h.check);
        }
        if (h.flags & hfBase64) p.Base64Encode();
        payload = Str(p);
        h.length = static_cast<uint32_t>(payload.size());
    }
    clsString head;
    head += static_cast<char>(h.flags);
    head.AppendVarUInt(h.slot).AppendVarUInt(h.length).AppendVarUInt64(h.id).AppendVarUInt64(h.check);
    head.AppendVarUInt(h.number).AppendVarUInt(h.magic);
    head.Base64Encode();
    std::string out = std::string("<") + state + Str(head) + ">[" + payload + "]";
    if (h.slot <= 1024 && out.size() < h.slot) out.resize(h.slot, '.'); // whole slots for small records
    return out;
}

} // namespace holmtest
