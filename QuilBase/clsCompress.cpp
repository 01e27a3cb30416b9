/*
 * Wraps bytes in a block behind a 16-byte header and unwraps them again, either stored as they are
 * or through zlib. Compress reserves room in output_ through WriteHeader and puts the payload
 * behind the header; Decompress checks the header before it reserves anything and leaves the bare
 * data in output_. Both clear outputLength_ first and set it only on success, so a failed call
 * reports length 0. Since both directions reuse output_, the input must not point into it.
 */
#include "clsCompress.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace quilbase {

namespace {

uint32_t ReadLE32(const unsigned char* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

uint64_t ReadLE64(const unsigned char* p)
{
    return static_cast<uint64_t>(ReadLE32(p)) | static_cast<uint64_t>(ReadLE32(p + 4)) << 32;
}

constexpr uint64_t kLargestBuffer = 0xFFFFFFFFu;
constexpr uint32_t kDecompressSlack = 64;

} // namespace

clsBuffer::~clsBuffer()
{
    delete[] data_;
    data_ = nullptr;
    size_ = 0;
}

// A block that is large enough is kept, whatever its content. Otherwise the old one is freed
// before the new one is requested, so on failure the buffer holds null and size 0, and a later
// call can try again.
unsigned char* clsBuffer::Reserve(uint32_t n)
{
    if (data_ && size_ >= n) return data_;
    delete[] data_;
    data_ = new (std::nothrow) unsigned char[n];
    size_ = data_ ? n : 0;
    return data_;
}

unsigned char* clsCompress::WriteHeader(uint32_t size, uint32_t room, unsigned char kind)
{
    const uint64_t total = static_cast<uint64_t>(room) + kHeaderSize;
    if (total > kLargestBuffer) return nullptr;
    unsigned char* p = output_.Reserve(static_cast<uint32_t>(total));
    if (!p) return nullptr;
    // Clears bytes 1-7 and also bytes 12-15, the upper half of the size that ReadLE64 reads back.
    // A size of 300 is stored as 2C 01 00 00.
    std::memset(p, 0, kHeaderSize);
    p[0] = kind;
    p[8] = static_cast<unsigned char>(size);
    p[9] = static_cast<unsigned char>(size >> 8);
    p[10] = static_cast<unsigned char>(size >> 16);
    p[11] = static_cast<unsigned char>(size >> 24);
    return p;
}

unsigned char* clsCompress::Reserve(uint32_t size)
{
    const uint64_t total = static_cast<uint64_t>(size) + kDecompressSlack;
    if (total > kLargestBuffer) return nullptr;
    return output_.Reserve(static_cast<uint32_t>(total));
}

bool clsCompress::DeclaredSizeAcceptable(uint64_t size, uint32_t payloadLength)
{
    // The product is 64 bits wide and cannot wrap. A 100-byte payload may declare up to 110000
    // bytes, an empty one only 0.
    return size <= kMaxDecompressedSize && size <= kMaxExpansion * payloadLength;
}

bool clsCompress::Compress(const clsBufferPointer& input)
{
    outputLength_ = 0;
    if (!input.Data()) return false;
    const uint64_t total = static_cast<uint64_t>(input.Size()) + kHeaderSize;
    if (total > 0x7FFFFFFF) return false; // the output length is a signed 32-bit count
    unsigned char* p = WriteHeader(input.Size(), input.Size(), 0);
    if (!p) return false;
    if (input.Size() > 0) std::memcpy(p + kHeaderSize, input.Data(), input.Size());
    outputLength_ = static_cast<int32_t>(total);
    return true;
}

bool clsCompress::Decompress(const clsBufferPointer& input)
{
    outputLength_ = 0;
    const unsigned char* in = input.Data();
    if (!in || input.Size() < kHeaderSize || in[0] != 0) return false;
    const uint64_t size = ReadLE64(in + 8);
    // The subtraction cannot wrap, as the length was tested above. A payload longer than the
    // declared size passes, and its extra bytes are ignored.
    if (size > input.Size() - kHeaderSize || size > 0x7FFFFFFF) return false;
    unsigned char* p = Reserve(static_cast<uint32_t>(size));
    if (!p) return false;
    if (size > 0) std::memcpy(p, in + kHeaderSize, static_cast<std::size_t>(size));
    outputLength_ = static_cast<int32_t>(size);
    return true;
}

// Owns the zlib state kept between calls. ready is set only once deflateInit succeeds, so
// deflateEnd never sees a stream that was not set up.
struct clsCompressLZ::Deflater {
    z_stream stream{};
    bool ready = false;
    ~Deflater()
    {
        if (ready) deflateEnd(&stream);
    }
};

clsCompressLZ::clsCompressLZ(int32_t level) : clsCompress(level) {}

// Defaulted here, where Deflater is complete, because unique_ptr needs the full type to destroy
// it.
clsCompressLZ::~clsCompressLZ() = default;

bool clsCompressLZ::Compress(const clsBufferPointer& input)
{
    outputLength_ = 0;
    if (!input.Data()) return false;
    // Computed wide: in 32 bits the room of an input above 40 MB would wrap to a few bytes.
    const uint64_t room = static_cast<uint64_t>(input.Size()) * 105 / 100 + 32;
    if (room + kHeaderSize > 0x7FFFFFFF) return false;
    unsigned char* p = WriteHeader(input.Size(), static_cast<uint32_t>(room), 2);
    if (!p) return false;
    // A level of -1 becomes 0, not zlib's default. Only deflateInit receives the level, so
    // changing level_ later would not affect a stream that is ready.
    const int level = level_ >= 9 ? 9 : (level_ <= 0 ? 0 : level_);
    if (!deflater_) deflater_ = std::make_unique<Deflater>();
    z_stream& stream = deflater_->stream;
    if (!deflater_->ready) {
        // The parameters of compress2.
        if (deflateInit(&stream, level) != Z_OK) return false;
        deflater_->ready = true;
    } else if (deflateReset(&stream) != Z_OK) {
        return false;
    }
    stream.next_in = input.Data();
    stream.avail_in = input.Size();
    stream.next_out = p + kHeaderSize;
    stream.avail_out = output_.Size() - kHeaderSize;
    // The room exceeds zlib's bound for the input, so one call finishes the block.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END) return false;
    outputLength_ = static_cast<int32_t>(stream.total_out + kHeaderSize);
    return true;
}

bool clsCompressLZ::Decompress(const clsBufferPointer& input)
{
    outputLength_ = 0;
    const unsigned char* in = input.Data();
    if (!in || input.Size() < kLegacyHeaderSize) return false;
    uint32_t headerLength;
    uint64_t size;
    bool legacy = false;
    // With an 8-byte header a size of 300 gives 01 00 00 00 2C 01 00 00, so byte 4 marks it as
    // legacy.
    if (in[0] == 1)
        for (int i = 1; i < 8; ++i) legacy = legacy || in[i] != 0;
    if (legacy) {
        headerLength = kLegacyHeaderSize;
        size = ReadLE32(in + 4);
    } else if (in[0] == 1 || in[0] == 2) {
        if (input.Size() < kHeaderSize) return false;
        headerLength = kHeaderSize;
        size = ReadLE64(in + 8);
    } else {
        return false;
    }
    const uint32_t payloadLength = input.Size() - headerLength;
    // Must precede Reserve: it bounds the 64-bit size, so the cast below cannot cut it.
    if (!DeclaredSizeAcceptable(size, payloadLength)) return false;
    unsigned char* p = Reserve(static_cast<uint32_t>(size));
    if (!p) return false;
    // Goes in as the capacity and comes back as the count zlib wrote, which becomes the output
    // length.
    uLongf produced = output_.Size();
    if (uncompress(p, &produced, in + headerLength, payloadLength) != Z_OK) return false;
    outputLength_ = static_cast<int32_t>(produced);
    return true;
}

} // namespace quilbase
