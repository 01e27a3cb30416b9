// clsFile: the binary file under every file of the engine, over one buffered stdio stream.
// Primitives: bytes, blocks, unsigned varints (7 bits a byte, lowest group first, bit 7 set on
// every byte but the last), marks (0x01 then a varint), length-prefixed texts, and the keyed
// forms of texts and 32-bit integers that stored values use. End of file is not an error.
#pragma once

#include "clsString.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quilbase {

class clsCStrings;

class clsFile {
public:
    clsFile() = default;
    virtual ~clsFile();

    clsFile(const clsFile&) = delete;
    clsFile& operator=(const clsFile&) = delete;

    bool Open(const clsString& path, const char* mode);
    // True unless closing an open stream failed, which may have lost buffered bytes.
    bool Close();
    bool IsGood() const;
    bool IsOpen() const { return stream_ != nullptr; }
    const clsString& Path() const { return path_; }

    int Tell() const;
    // Bytes between the position and the end of a regular file; -1 when not known. A stream
    // opened for reading answers from the size it knows while that holds at least wanted bytes,
    // and asks the system again (the file may have grown since) only when it does not.
    int64_t BytesLeft(int64_t wanted = 1) const;
    bool SeekEnd();
    bool Rewind();
    bool Seek(int position);

    bool PutChar(char byte);
    int GetChar()
    {
        if (next_ < end_) {
            Advance(1);
            return static_cast<unsigned char>(*next_++);
        }
        return GetCharSlow();
    }
    bool Write(const void* buffer, int count);
    bool WriteText(const clsString& text);
    int Read(void* buffer, int n)
    {
        if (n > 0 && buffer && end_ - next_ >= n) {
            std::memcpy(buffer, next_, static_cast<size_t>(n));
            next_ += n;
            Advance(n);
            return n;
        }
        return ReadSlow(buffer, n);
    }

    int WriteVarInt(uint32_t value);
    uint32_t ReadVarInt()
    {
        // Most varints lie whole in the buffer: read there without a call per byte.
        if (end_ - next_ >= 5) {
            const auto* at = reinterpret_cast<const unsigned char*>(next_);
            uint32_t value = 0;
            for (int i = 0; i < 5; ++i) {
                value |= static_cast<uint32_t>(at[i] & 0x7F) << (7 * i);
                if (!(at[i] & 0x80)) {
                    next_ += i + 1;
                    Advance(i + 1);
                    return value;
                }
            }
        }
        return ReadVarIntSlow();
    }
    // The next n bytes where the buffer holds them whole, not taken; null when it does not.
    const char* Peek(int n) const { return n >= 0 && end_ - next_ >= n ? next_ : nullptr; }
    // The next n bytes where the buffer holds them whole, taken; null, and nothing taken, when
    // it does not (read them with Read then).
    const char* Take(int n)
    {
        if (n < 0 || end_ - next_ < n) return nullptr;
        const char* at = next_;
        next_ += n;
        Advance(n);
        return at;
    }
    bool WriteMark(uint32_t value);
    bool WriteCounter();

    // Raises "clsString: length overflow!" for an over-long stored length.
    void ReadScrambled(uint64_t key, clsString& text);
    bool WriteScrambled(uint64_t key, const clsString& text);
    bool ReadInt32(uint64_t key, void* value);
    // The eight packed bytes as a keyed text (empty for the null date), or, while LegacyDates
    // is set, a keyed 32-bit day number. Raises as ReadScrambled does.
    void ReadDateTime(uint64_t key, clsDateTime& date);
    bool WriteDateTime(uint64_t key, const clsDateTime& date);

    static bool Exists(const clsString& path);
    // The first folder of the list holding the name (then the bare name, with tryBare).
    static clsString FindFile(const clsString& name, const clsCStrings* folders, bool tryBare);
    static int64_t Size(const clsString& path);
    static bool Remove(const clsString& path);
    // Fails when newPath already exists.
    static bool Rename(const clsString& oldPath, const clsString& newPath);

    // While set, stored dates are read in the legacy four-byte form.
    static bool LegacyDates;

private:
    // A stream opened only for reading keeps its size, read at open, and its position, so that
    // checking a stored length against the bytes left asks the system nothing unless the length
    // reaches past the size known.
    void Advance(int64_t n)
    {
        if (position_ >= 0) position_ += n;
    }
    void Reposition();
    int GetCharSlow();
    int ReadSlow(void* buffer, int n);
    uint32_t ReadVarIntSlow();
    // The stored form of a short text whose bytes are given (and keyed in place).
    bool WriteKeyedBytes(uint64_t key, char* bytes, int n);
    // A read-only stream is read through the file's own buffer: next_..end_ are the bytes read
    // from the stream and not yet taken. Moving the position empties it.
    bool Refill();
    void DropBuffered() { next_ = end_ = buffer_; }
    int64_t Buffered() const { return end_ - next_; }

    std::FILE* stream_ = nullptr;
    char* buffer_ = nullptr;
    char* next_ = nullptr;
    char* end_ = nullptr;
    mutable int64_t size_ = -1;
    int64_t position_ = -1;
    int32_t counter_ = 0;
    clsString path_;
};

} // namespace quilbase
