// Variant values read from a buffer, every kind from every start the input offers; whatever a
// reader takes is a value of its kind that compares, converts and writes back.
#include "EveryVariantKind.h"
#include "FuzzInput.h"

#include <cstdlib>

using namespace fuzzing;
using namespace quilbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const auto readers = EveryVariantKind();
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
