// clsPackage: reads the maker's package files and writes their entries into a folder.
// A package is "QUIL0001", then entries until a name length below 1: a 32-bit name length (1 to
// 256), the name, a 32-byte header of eight little-endian words, an optional extension and the
// entry's blocks, each run-length coded, LZ-compressed or stored, optionally scrambled.
// Names never leave the destination folder, and no length is trusted past the file's end.
#pragma once

#include "clsString.h"

#include <array>
#include <cstdint>

namespace quilbase {
class clsCStrings;
}

// The constants of the format, the same in the maker's packer.
struct clsPackageFormat {
    static constexpr char kMagic[9] = "QUIL0001";
    // Word 1 may hold the header position plus one, exclusive-or'd with this.
    static constexpr uint32_t kPositionMask = 0x51554C50u;
    // Mixed into the scramble key.
    static constexpr uint32_t kKeyMask = 0x4D49424Fu;
    // Chooses between the two running values of the descrambler.
    static constexpr uint8_t kWordMask = 0x24;
    static constexpr uint32_t kMaxNameLength = 256;
    static constexpr uint32_t kMaxBlock = 1048576;
    static constexpr uint32_t kHeaderSize = 32;
    // Header flag bits.
    static constexpr uint32_t kChecksum = 1;
    static constexpr uint32_t kScrambled = 2;
    static constexpr uint32_t kNoExtension = 8;
    // Block kinds.
    static constexpr uint32_t kRunLength = 1;
    static constexpr uint32_t kLz = 2;
};

using clsPackageKey = std::array<uint32_t, 3>;

// What the reader hands to ExtractPackageEntry for one entry.
struct clsPackageEntryHeader {
    int64_t Position = 0; // file offset of the entry's 32 header bytes
    clsPackageKey Key{};  // from DerivePackageKey
};

class clsPackage {
public:
    // Writes every entry to destination/<name>, replacing an existing file; each path goes to
    // written (when given) before its entry is written. A name that is absolute, holds "..", a
    // drive or ":" is refused and its entry skipped. Returns the bytes of the package consumed,
    // -1 when the magic does not match, -2 when the package cannot be opened, -99 when an
    // exception stopped the reading.
    static int64_t Extract(const quilbase::clsString& packagePath, const quilbase::clsString& destination,
                           const quilbase::clsString& password, quilbase::clsCStrings* written = nullptr);
};

// Zeros for an empty password; else from the digits of its upper-case MD5.
clsPackageKey DerivePackageKey(const quilbase::clsString& password);
// Writes one entry, read from the open package file (descriptor), into outputPath. The first byte
// of the package is locked for reading, up to lockAttempts tries 100 ms apart; without the lock
// the output stays empty. A damaged entry keeps what was written, unless its checksum is
// wrong, which deletes the output. Returns the bytes written.
int64_t ExtractPackageEntry(int packageFile, const quilbase::clsString& outputPath,
                            const clsPackageEntryHeader& header, int lockAttempts);
// Undoes the rolling exclusive-or over whole 32-bit words; the last word (or partial word)
// of the block stays as it is.
void DescrambleBlock(unsigned char* block, uint32_t length, uint32_t key);
// The decoded length, or 0 when the output would not fit or the input ends inside an escape.
uint32_t DecodeRunLength(const unsigned char* input, uint32_t length, unsigned char* output, uint32_t capacity);
// The base library's LZ block; 0 when it does not decode or would not fit.
uint32_t DecodeLzBlock(const unsigned char* input, uint32_t length, unsigned char* output, uint32_t capacity);
uint32_t PackageByteSum(const unsigned char* bytes, uint32_t length);
