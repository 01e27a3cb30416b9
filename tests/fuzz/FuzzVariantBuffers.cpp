// Variant values read from a buffer, every kind from every start the input offers; whatever a
// reader takes is a value of its kind that compares, converts and writes back.
#include "FuzzInput.h"
#include "clsVariant.h"

#include <cstdlib>
#include <memory>
#include <vector>

using namespace fuzzing;
using namespace quilbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto readers = [] {
        std::vector<std::unique_ptr<clsVariant>> v;
        v.emplace_back(new clsVariantBool);
        v.emplace_back(new clsVariantInt);
        v.emplace_back(new clsVariantInt64);
        v.emplace_back(new clsVariantUInt64);
        v.emplace_back(new clsVariantDouble);
        v.emplace_back(new clsVariantString);
        v.emplace_back(new clsVariantCurrency);
        v.emplace_back(new clsVariantDateTime);
        return v;
    }();
    const clsString buffer = Bytes(data, size);
    for (const auto& v : readers) {
        for (int start = -1; start <= buffer.Length() && start < 8; ++start) {
            int pos = start;
            v->Deserialize(buffer, pos);
            for (const auto& other : readers) v->Compare(*other);
            v->ToLiteral();
            clsString back;
            if (!v->Serialize(back)) std::abort();
        }
    }
    return 0;
}
