// The record store's file: records are walked slot by slot from offset 1 (byte 0 is the file's
// own), indexed by id, then read back through the store.
#include "FuzzInput.h"
#include "clsHolm.h"

#include <cstdlib>

using namespace fuzzing;
using namespace quilholm;

namespace {

class WalkedStore : public clsHolm {
public:
    // Indexes every record found; the count of records.
    int Walk(const clsString& path)
    {
        if (!file_.Open(path, "rb")) return 0;
        int64_t offset = 1;
        for (int n = 0; n < 1000; ++n) {
            auto* record = new clsHolmRecord;
            record->Offset = offset;
            if (!record->Load(file_, true, Key) || record->SlotSize == 0 || index_.count(record->Id)) {
                delete record;
                break;
            }
            record->Offset = offset;
            index_[record->Id] = record;
            offset += record->SlotSize;
        }
        return static_cast<int>(index_.size());
    }
    std::vector<uint64_t> Ids() const
    {
        std::vector<uint64_t> ids;
        for (const auto& entry : index_) ids.push_back(entry.first);
        return ids;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const clsString path = ScratchFolder::Instance().Write("store.holm", data, size);
    WalkedStore store;
    store.Walk(path);
    for (const uint64_t id : store.Ids()) {
        clsHolmData record;
        record.Id = id;
        if (store.ReadData(record) && record.Id != id) std::abort();
    }
    return 0;
}
