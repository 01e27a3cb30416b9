// Compressed blocks. Every block starts with a 16-byte header, integers little-endian:
// byte 0 the kind (0 stored, 1 zlib of older writers, 2 zlib), bytes 1-7 zero, bytes 8-15 the
// uncompressed size (the writer stores 32 bits); the payload follows. Older writers also left a
// kind-1 block with an 8-byte header (size at bytes 4-7) that is recognised by a non-zero byte
// among bytes 1-7; it is read, never written.
#pragma once

#include <cstdint>
#include <memory>

namespace quilbase {

// A plain view of bytes owned by somebody else.
class clsBufferPointer {
public:
    clsBufferPointer() = default;
    clsBufferPointer(const void* data, uint32_t size)
        : data_(static_cast<unsigned char*>(const_cast<void*>(data))), size_(size) {}

    unsigned char* Data() const { return data_; }
    uint32_t Size() const { return size_; }

protected:
    unsigned char* data_ = nullptr;
    uint32_t size_ = 0;
};

// A reusable block of memory; Size() is its capacity.
class clsBuffer : public clsBufferPointer {
public:
    clsBuffer() = default;
    virtual ~clsBuffer();

    clsBuffer(const clsBuffer&) = delete;
    clsBuffer& operator=(const clsBuffer&) = delete;

    // Makes room for n bytes; the old content is not kept. Null when memory cannot be had.
    unsigned char* Reserve(uint32_t n);
};

// Stores blocks without compression; the base of the real compressors.
class clsCompress {
public:
    static constexpr uint32_t kHeaderSize = 16;
    static constexpr uint32_t kLegacyHeaderSize = 8;
    // Ceilings on a header's declared size, checked before the output is reserved.
    static constexpr uint64_t kMaxDecompressedSize = 256u * 1024u * 1024u;
    static constexpr uint64_t kMaxExpansion = 1100;

    explicit clsCompress(int32_t level) : level_(level) {}
    virtual ~clsCompress() = default;

    clsCompress(const clsCompress&) = delete;
    clsCompress& operator=(const clsCompress&) = delete;

    virtual bool Compress(const clsBufferPointer& input);
    virtual bool Decompress(const clsBufferPointer& input);
    bool Compress(const void* data, uint32_t length) { return Compress(clsBufferPointer(data, length)); }
    bool Decompress(const void* data, uint32_t length) { return Decompress(clsBufferPointer(data, length)); }

    // The result of the last operation: OutputLength() bytes at OutputData(), valid until
    // the next operation.
    int32_t OutputLength() const { return outputLength_; }
    const unsigned char* OutputData() const { return output_.Data(); }
    const clsBuffer& Output() const { return output_; }
    int32_t Level() const { return level_; }

protected:
    // Reserves room + 16 bytes and writes a header of the kind and size; null on failure.
    unsigned char* WriteHeader(uint32_t size, uint32_t room, unsigned char kind);
    // Reserves size + 64 bytes for a decompressed result; null on failure.
    unsigned char* Reserve(uint32_t size);
    // False for a declared size that no honest payload of that length could inflate to.
    static bool DeclaredSizeAcceptable(uint64_t size, uint32_t payloadLength);

    int32_t level_;
    int32_t outputLength_ = 0;
    clsBuffer output_;
};

// zlib blocks: compress2 at the object's level (clamped to 0..9) and uncompress. An object
// that compresses again keeps its zlib stream and only resets it: the bytes are those of
// compress2, without setting up a stream of a quarter megabyte for every small block.
class clsCompressLZ : public clsCompress {
public:
    explicit clsCompressLZ(int32_t level);
    ~clsCompressLZ() override;

    using clsCompress::Compress;
    using clsCompress::Decompress;
    bool Compress(const clsBufferPointer& input) override;
    bool Decompress(const clsBufferPointer& input) override;

private:
    struct Deflater;
    std::unique_ptr<Deflater> deflater_;
};

} // namespace quilbase
