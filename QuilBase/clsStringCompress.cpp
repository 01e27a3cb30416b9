#include "clsCompress.h"
#include "clsString.h"

#include <utility>

namespace quilbase {

namespace {

// The content as a view; a string without buffer gives a null view, which every compressor refuses.
clsBufferPointer ContentView(const char* buffer, int length)
{
    return clsBufferPointer(buffer, buffer ? static_cast<uint32_t>(length) : 0u);
}

// Builds the new content aside, so that an allocation failure cannot cost the old one.
bool ReplaceContent(clsString& target, const clsCompress& compressor)
{
    clsString replacement;
    replacement.SetBytes(compressor.OutputData(), compressor.OutputLength());
    if (replacement.Length() != compressor.OutputLength()) return false;
    target = std::move(replacement);
    return true;
}

} // namespace

clsString& clsString::Compress(clsCompress& compressor, bool onlyIfShorter)
{
    if (!compressor.Compress(ContentView(buffer_, length_))) return *this;
    if (onlyIfShorter && compressor.OutputLength() >= length_) return *this;
    ReplaceContent(*this, compressor);
    return *this;
}

clsString& clsString::CompressLZ(bool onlyIfShorter)
{
    clsCompressLZ compressor(9);
    return Compress(compressor, onlyIfShorter);
}

bool clsString::Decompress(clsCompress& compressor)
{
    if (!compressor.Decompress(ContentView(buffer_, length_))) return false;
    return ReplaceContent(*this, compressor);
}

bool clsString::DecompressLZ()
{
    clsCompressLZ compressor(9);
    return Decompress(compressor);
}

} // namespace quilbase
