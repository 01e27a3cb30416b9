/*
 * Turns field values into their stored bytes and back, for files, for string buffers and for plain
 * memory. Numbers go through Fixed, which gives each type a little-endian block of set width; the
 * block is then scrambled as a whole with the key, and readers undo the two steps in reverse.
 * Texts are a varint length, left unscrambled, followed by the scrambled bytes. Dates have two
 * forms: eight fixed bytes in buffers, but a length-prefixed text in files, so the two cannot be
 * swapped. No type tag is stored, so a reader must ask for the types in the order they were
 * written.
 */
#include "clsFieldStorage.h"

#include "clsCurrency.h"
#include "clsDateTime.h"

#include "Baseutils.h"

#include <bit>
#include <cstring>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsKeyStreamHead;
using quilbase::clsString;

namespace ortanis {

namespace {

// Little-endian bytes of an unsigned integer of n bytes.
void PutLE(uint64_t v, unsigned char* out, int n)
{
    // Shifting, not copying memory, keeps the stored order the same on any host: 0x1234 with n = 2
    // gives 34 12.
    for (int i = 0; i < n; ++i) out[i] = static_cast<unsigned char>(v >> (8 * i));
}

// The inverse of PutLE, for n up to 8.
uint64_t GetLE(const unsigned char* in, int n)
{
    uint64_t v = 0;
    // Runs from the highest byte down, so each step pushes the earlier ones up: 34 12 gives 0x12,
    // then 0x1234.
    for (int i = n - 1; i >= 0; --i) v = (v << 8) | in[i];
    return v;
}

// The fixed-width form of each number type; the block is the value's bytes before the transform.
template <typename T> struct Fixed;

template <> struct Fixed<bool> {
    static constexpr int kWidth = 1;
    static void Encode(bool v, unsigned char* out) { out[0] = v ? 1 : 0; }
    // Writing gives only 0 or 1, but any nonzero byte reads as true.
    static void Decode(const unsigned char* in, bool& v) { v = in[0] != 0; }
};
template <> struct Fixed<char> {
    static constexpr int kWidth = 1;
    static void Encode(char v, unsigned char* out) { out[0] = static_cast<unsigned char>(v); }
    static void Decode(const unsigned char* in, char& v) { v = static_cast<char>(in[0]); }
};
// Negative numbers travel as their unsigned bit pattern: -2 becomes 0xFFFE, stored as FE FF, and
// the cast back to short gives -2 again. Fixed<int> does the same with four bytes.
template <> struct Fixed<short> {
    static constexpr int kWidth = 2;
    static void Encode(short v, unsigned char* out) { PutLE(static_cast<uint16_t>(v), out, 2); }
    static void Decode(const unsigned char* in, short& v) { v = static_cast<short>(GetLE(in, 2)); }
};
template <> struct Fixed<int> {
    static constexpr int kWidth = 4;
    static void Encode(int v, unsigned char* out) { PutLE(static_cast<uint32_t>(v), out, 4); }
    static void Decode(const unsigned char* in, int& v) { v = static_cast<int>(GetLE(in, 4)); }
};
// The bit pattern is stored, not a converted number, so fractions, infinities and negative zero
// come back exactly.
template <> struct Fixed<float> {
    static constexpr int kWidth = 4;
    static void Encode(float v, unsigned char* out) { PutLE(std::bit_cast<uint32_t>(v), out, 4); }
    static void Decode(const unsigned char* in, float& v) { v = std::bit_cast<float>(static_cast<uint32_t>(GetLE(in, 4))); }
};
template <> struct Fixed<double> {
    static constexpr int kWidth = 8;
    static void Encode(double v, unsigned char* out) { PutLE(std::bit_cast<uint64_t>(v), out, 8); }
    static void Decode(const unsigned char* in, double& v) { v = std::bit_cast<double>(GetLE(in, 8)); }
};
template <> struct Fixed<uint64_t> {
    static constexpr int kWidth = 8;
    static void Encode(uint64_t v, unsigned char* out) { PutLE(v, out, 8); }
    static void Decode(const unsigned char* in, uint64_t& v) { v = GetLE(in, 8); }
};
template <> struct Fixed<clsCurrency> {
    static constexpr int kWidth = 16;
    // The last four bytes are reserved and always written as zeros.
    static void Encode(const clsCurrency& v, unsigned char* out)
    {
        PutLE(static_cast<uint64_t>(v.value), out, 8);
        PutLE(static_cast<uint32_t>(v.decimals), out + 8, 4);
        // The block handed in by the callers is not initialised; without this, leftover stack
        // bytes would be scrambled and stored, and equal amounts would give different bytes.
        std::memset(out + 12, 0, 4);
    }
    // Bytes 12 to 15 are skipped, so their content has no effect on the value read.
    static void Decode(const unsigned char* in, clsCurrency& v)
    {
        v.value = static_cast<int64_t>(GetLE(in, 8));
        v.decimals = static_cast<int>(static_cast<uint32_t>(GetLE(in + 8, 4)));
    }
};
// In buffers a date is its packed 64-bit form, whose little-endian image is the 8 packed bytes.
template <> struct Fixed<clsDateTime> {
    static constexpr int kWidth = 8;
    // A null date takes the full eight bytes here too, unlike the file form, where it shrinks to a
    // zero length.
    static void Encode(const clsDateTime& v, unsigned char* out) { PutLE(static_cast<uint64_t>(v.ToInt64()), out, 8); }
    static void Decode(const unsigned char* in, clsDateTime& v) { v = clsDateTime(static_cast<int64_t>(GetLE(in, 8))); }
};

// All or nothing: value is assigned only after the whole block has arrived, so on false it keeps
// what it held.
template <typename T>
bool ReadFixed(uint64_t key, clsFile& file, T& value)
{
    if (!file.IsOpen()) return false;
    unsigned char block[Fixed<T>::kWidth];
    if (file.Read(block, Fixed<T>::kWidth) != Fixed<T>::kWidth) return false;
    quilbase::UnscrambleBytes(key, reinterpret_cast<char*>(block), Fixed<T>::kWidth);
    Fixed<T>::Decode(block, value);
    return true;
}

// A block of the buffer where it holds the value whole, else read into block.
template <typename T>
bool ReadFixedKeyed(const clsKeyStreamHead& keys, clsFile& file, T& value)
{
    if (!file.IsOpen()) return false;
    unsigned char block[Fixed<T>::kWidth];
    // The bytes are copied out before unscrambling, which works in place and must not alter the
    // file's own buffer.
    if (const char* at = file.Take(Fixed<T>::kWidth)) std::memcpy(block, at, Fixed<T>::kWidth);
    else if (file.Read(block, Fixed<T>::kWidth) != Fixed<T>::kWidth) return false;
    // Must undo exactly what ScrambleBytes did in WriteFixed, so keys has to be built from the key
    // the value was written with.
    keys.Unscramble(reinterpret_cast<char*>(block), Fixed<T>::kWidth);
    Fixed<T>::Decode(block, value);
    return true;
}

template <typename T>
bool WriteFixed(uint64_t key, clsFile& file, const T& value)
{
    if (!file.IsOpen()) return false;
    unsigned char block[Fixed<T>::kWidth];
    Fixed<T>::Encode(value, block);
    quilbase::ScrambleBytes(key, reinterpret_cast<char*>(block), Fixed<T>::kWidth);
    return file.Write(block, Fixed<T>::kWidth);
}

template <typename T>
int PutFixed(uint64_t key, char* out, const T& value)
{
    // A caller that sets aside kMaxFixedForm bytes can store any number type; adding a wider type
    // stops the build here instead of overrunning that room.
    static_assert(Fixed<T>::kWidth <= clsFieldStorage::kMaxFixedForm);
    Fixed<T>::Encode(value, reinterpret_cast<unsigned char*>(out));
    quilbase::ScrambleBytes(key, out, Fixed<T>::kWidth);
    return Fixed<T>::kWidth;
}

// The value is scrambled in its own block before it is appended, so bytes already in the buffer
// are never transformed twice.
template <typename T>
void AppendFixed(uint64_t key, clsString& buffer, const T& value)
{
    unsigned char block[Fixed<T>::kWidth];
    Fixed<T>::Encode(value, block);
    quilbase::ScrambleBytes(key, reinterpret_cast<char*>(block), Fixed<T>::kWidth);
    buffer.Append(reinterpret_cast<const char*>(block), Fixed<T>::kWidth);
}

// Gives the bytes used, or 0 with value untouched. An extent of 0 means the length is unknown and
// no bound is checked, so the caller must then know the bytes are there. For an int, extent 3
// gives 0 and extent 4 gives 4.
template <typename T>
int ReadFixedBuffer(uint64_t key, const char* data, T& value, int extent)
{
    if (!data || extent < 0 || (extent > 0 && extent < Fixed<T>::kWidth)) return 0;
    unsigned char block[Fixed<T>::kWidth];
    // Works on a copy, so the caller's data stays scrambled and can be read again; it also needs
    // no alignment.
    std::memcpy(block, data, Fixed<T>::kWidth);
    quilbase::UnscrambleBytes(key, reinterpret_cast<char*>(block), Fixed<T>::kWidth);
    Fixed<T>::Decode(block, value);
    return Fixed<T>::kWidth;
}

} // namespace

bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, bool& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, char& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, short& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, int& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, float& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, double& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, uint64_t& value) { return ReadFixed(key, file, value); }
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, clsCurrency& value) { return ReadFixed(key, file, value); }

// Success is judged by the file's state after the read, so do not count on value being unchanged
// when this gives false.
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, clsString& value)
{
    file.ReadScrambled(key, value);
    return file.IsGood();
}

// Does not use Fixed<clsDateTime>: in a file a date has a variable length, and reading eight plain
// bytes would put every later value out of step.
bool clsFieldStorage::ReadFromFile(uint64_t key, clsFile& file, clsDateTime& value)
{
    file.ReadDateTime(key, value);
    return file.IsGood();
}

// Reads a text into out when it fits in room, giving its length, or into longer, giving -1. With
// room for 16, a stored length of 5 gives 5, while 40 gives -1 and fills longer. No terminating
// zero is added to out, so the caller must use the returned length.
int clsFieldStorage::ReadTextInto(const clsKeyStreamHead& keys, clsFile& file, char* out, int room, clsString& longer)
{
    const uint32_t stored = file.ReadVarInt();
    if (stored > static_cast<uint32_t>(quilbase::kMaxStringLength))
        quilbase::ThrowRuntimeError("clsString: length overflow!");
    // The ceiling has to be checked before this cast: a stored 0xFFFFFFFF would turn into -1 and
    // slip past the comparison with room.
    const int n = static_cast<int>(stored);
    if (n > room) {
        // Its allocation is checked against the bytes the file still holds.
        longer.ReadFrom(file, n);
        longer.Unscramble(keys.Key());
        return -1;
    }
    int got = 0;
    if (const char* at = file.Take(n)) {
        std::memcpy(out, at, static_cast<size_t>(n));
        got = n;
    } else {
        // A cut-off text keeps the bytes the file still has, as a text read into a string does.
        got = n > 0 ? file.Read(out, n) : 0;
    }
    // An empty text and a read that got nothing both give 0; only the file's state can tell them
    // apart.
    if (got <= 0) return 0;
    // Covers got bytes, not n, because after a short read the rest of out was never filled.
    keys.Unscramble(out, got);
    return got;
}

template <typename T>
bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead& keys, clsFile& file, T& value)
{
    return ReadFixedKeyed(keys, file, value);
}

// The template's body is visible only in this file, so each type used elsewhere needs its line
// here or the program will not link. Texts and dates are absent because their file form has no
// fixed width.
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, bool&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, char&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, short&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, int&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, float&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, double&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, uint64_t&);
template bool clsFieldStorage::ReadFixedFromFile(const clsKeyStreamHead&, clsFile&, clsCurrency&);

// Each of these must stay the mirror of the ReadFromFile overload for its type; an int read back
// as a float has the right width and would go unnoticed.
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const bool& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const char& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const short& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const int& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const float& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const double& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const uint64_t& value) { return WriteFixed(key, file, value); }
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const clsCurrency& value) { return WriteFixed(key, file, value); }

bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const clsString& value)
{
    // A text no reader accepts would make the whole file unreadable.
    if (!file.IsOpen() || value.Length() > quilbase::kMaxStringLength) return false;
    return file.WriteScrambled(key, value);
}

// Writes the form PutFileForm builds for a date, not the one AppendToBuffer gives.
bool clsFieldStorage::WriteToFile(uint64_t key, clsFile& file, const clsDateTime& value)
{
    if (!file.IsOpen()) return false;
    return file.WriteDateTime(key, value);
}

// These give the same bytes as WriteToFile for the same key and value, but into memory. Nothing
// checks the room at out; the result is the number of bytes to step forward.
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const bool& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const char& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const short& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const int& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const float& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const double& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const uint64_t& value) { return PutFixed(key, out, value); }
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const clsCurrency& value) { return PutFixed(key, out, value); }

void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const bool& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const char& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const short& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const int& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const float& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const double& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const uint64_t& value) { AppendFixed(key, buffer, value); }
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const clsCurrency& value) { AppendFixed(key, buffer, value); }
// Eight bytes with no length before them, to be read back by ReadFromBuffer; ReadFromFile expects
// the other date form.
void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const clsDateTime& value) { AppendFixed(key, buffer, value); }

void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const clsString& value)
{
    // The length stays unscrambled because a reader needs it before it knows how many bytes to
    // unscramble.
    buffer.AppendVarUInt(static_cast<unsigned>(value.Length()));
    // An empty text is thus the single byte 0.
    if (value.IsEmpty()) return;
    // Scramble works in place and value is const, so a copy is transformed.
    clsString bytes(value);
    bytes.Scramble(key);
    buffer.Append(bytes.Buffer(), bytes.Length());
}

void clsFieldStorage::AppendToBuffer(uint64_t key, clsString& buffer, const char* data, int n)
{
    buffer.AppendVarUInt(static_cast<unsigned>(n));
    if (n <= 0) return;
    // Kept as an offset, not a pointer, since Append may move the buffer's storage. It also limits
    // the scrambling below to the new bytes.
    const int at = buffer.Length();
    buffer.Append(data, n);
    quilbase::ScrambleBytes(key, buffer.Buffer() + at, n);
}

// Seven bits a byte, lowest first, with the high bit set while more follow: 300 gives AC 02.
// Values below 128 take one byte and the largest takes five, so out needs room for five.
int clsFieldStorage::PutVarUInt(char* out, uint32_t value)
{
    int n = 0;
    while (value >= 0x80) {
        out[n++] = static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out[n++] = static_cast<char>(value);
    return n;
}

// Needs room at out for the length bytes plus n. The text is scrambled where it was copied to, so
// data itself is not changed.
int clsFieldStorage::PutFileForm(uint64_t key, char* out, const char* data, int n)
{
    const int used = PutVarUInt(out, static_cast<uint32_t>(n));
    if (n <= 0) return used;
    std::memcpy(out + used, data, static_cast<std::size_t>(n));
    quilbase::ScrambleBytes(key, out + used, n);
    return used + n;
}

int clsFieldStorage::PutFileForm(uint64_t key, char* out, const clsDateTime& value)
{
    // As clsFile::WriteDateTime: the packed eight bytes as a keyed text, none for a null date.
    char bytes[8];
    // Serves as loop counter and as final length: 8 for a valid date, 0 for a null one. With the
    // length byte the result is 9 bytes or 1.
    int n = 0;
    if (value.IsValid()) {
        const auto packed = static_cast<uint64_t>(value.ToInt64());
        for (; n < 8; ++n) bytes[n] = static_cast<char>(packed >> (8 * n));
    }
    return PutFileForm(key, out, bytes, n);
}

// The count returned lets a caller step to the next value; 0 always means failure, as no stored
// form is empty.
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, bool& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, char& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, short& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, int& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, float& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, double& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, uint64_t& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, clsCurrency& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }
int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, clsDateTime& value, int extent) { return ReadFixedBuffer(key, data, value, extent); }

// The inverse of PutVarUInt: AC 02 gives 0x2C plus 2 << 7, which is 300, with 2 bytes used. On 0
// value is left alone.
int clsFieldStorage::ReadVarUInt(const char* data, uint32_t& value, int extent)
{
    if (!data || extent < 0) return 0;
    uint64_t n = 0;
    int used = 0;
    for (;;) {
        // Tested before each byte is touched. With an unknown extent, the limit of five bytes is
        // what ends a run of bytes that all have the high bit set.
        if (used == 5 || (extent > 0 && used >= extent)) return 0;
        const unsigned char b = static_cast<unsigned char>(data[used]);
        // Five bytes carry 35 bits, so the sum is kept in 64; in 32 the top bits would be lost and
        // the range check below could not see them.
        n |= static_cast<uint64_t>(b & 0x7F) << (7 * used);
        ++used;
        if (!(b & 0x80)) break;
    }
    // FF FF FF FF 0F is the largest number accepted; with 1F as the last byte it is refused.
    if (n > UINT32_MAX) return 0;
    value = static_cast<uint32_t>(n);
    return used;
}

int clsFieldStorage::ReadFromBuffer(uint64_t key, const char* data, clsString& value, int extent)
{
    uint32_t n = 0;
    const int used = ReadVarUInt(data, n, extent);
    if (used == 0) return 0;
    if (n > static_cast<uint32_t>(quilbase::kMaxStringLength)) return 0;
    // The subtraction cannot go negative, since ReadVarUInt never uses more than a known extent. A
    // count of 5 needs an extent of 6: one length byte and five of text.
    if (extent > 0 && n > static_cast<uint32_t>(extent - used)) return 0;
    const int length = static_cast<int>(n);
    value.SetBytes(data + used, length);
    value.Unscramble(key);
    // Includes the length bytes, so an empty text gives 1 and is not mistaken for a failure.
    return used + length;
}

} // namespace ortanis
