// Compressed blocks: both decompressors take any bytes; a block that decompresses to some content
// compresses and decompresses again to the same bytes, and a refused block leaves the input as it
// was.
#include "FuzzInput.h"
#include "clsCompress.h"

#include <cstdlib>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const clsString input = Bytes(data, size);
    clsString block(input);
    if (block.DecompressLZ()) {
        // An empty string has no buffer to compress: only content makes the round trip.
        if (block.IsEmpty()) return 0;
        clsString again(block);
        again.CompressLZ(false);
        if (!again.DecompressLZ() || Text(again) != Text(block)) std::abort();
    } else if (Text(block) != Text(input)) {
        std::abort();
    }
    quilbase::clsCompress stored(9);
    if (!stored.Decompress(data, static_cast<uint32_t>(size)) && stored.OutputLength() != 0) std::abort();
    return 0;
}
