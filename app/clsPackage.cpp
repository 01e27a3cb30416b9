/*
 * Unpacks a package into a folder by walking it entry by entry with one running file offset. For
 * each entry, Extract reads the name and header, maps the name to a path below the destination and
 * hands the header's position to ExtractPackageEntry, which reads, descrambles, decodes, sums and
 * writes one block after another. The walk moves on by the length in the header, not by what was
 * decoded, so a damaged entry does not stop the ones after it. Reads carry their own offset, so
 * the two functions share the descriptor without a common file position.
 */
#include "clsPackage.h"

#include "clsCStrings.h"
#include "clsCompress.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using quilbase::clsCStrings;
using quilbase::clsString;
using F = clsPackageFormat;

namespace {

// Owns one descriptor. Copying is off because two owners would close the same number twice; a
// negative number, from a failed open, is allowed and is not closed.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }
    // Closes now; false when closing lost data.
    bool Close()
    {
        const int fd = fd_;
        // Forgotten before the close, so the destructor cannot close the number a second time.
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// Little-endian whatever the machine's byte order: bytes 01 02 00 00 give 513. The casts come
// first because a byte of 0x80 or more shifted by 24 would overflow an int.
uint32_t Word(const unsigned char* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void PutWord(unsigned char* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// True only when all n bytes at offset were read.
bool ReadAt(int fd, int64_t offset, void* buffer, size_t n)
{
    auto* p = static_cast<unsigned char*>(buffer);
    while (n > 0) {
        // May return fewer bytes than asked for, so the loop goes on from where it stopped. Zero
        // means the end of the file and counts as failure.
        const ssize_t got = ::pread(fd, p, n, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        p += got;
        n -= static_cast<size_t>(got);
        offset += got;
    }
    return true;
}

bool WriteAll(int fd, const unsigned char* p, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, p, n);
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        p += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

int64_t FileSize(int fd)
{
    struct stat st;
    // Anything but a regular file gives -1, which makes the block check in ExtractPackageEntry
    // fail at the first block.
    return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? static_cast<int64_t>(st.st_size) : -1;
}

// The name as a path below the destination ("\" read as "/"), or empty when it would reach
// outside it: absolute, a drive or any ":", a ".." part, an empty part, a NUL byte.
clsString ConfinedName(const clsString& name)
{
    std::string relative;
    std::string part;
    // Runs one step past the end with a '/' supplied, so the last part is closed by the same code
    // as the others. "a\.\b" becomes "a/b"; "/a" and "a/" are refused for their empty part.
    for (int i = 0; i <= name.Length(); ++i) {
        const char c = i < name.Length() ? name[i] : '/';
        if (c == '\0' || c == ':') return {};
        if (c != '/' && c != '\\') {
            part += c;
            continue;
        }
        if (part.empty() || part == "..") return {};
        if (part != ".") {
            if (!relative.empty()) relative += '/';
            relative += part;
        }
        part.clear();
    }
    return clsString(relative.c_str());
}

// A folder on the way that is a link out of the destination must not carry a file out.
bool StaysInside(const std::filesystem::path& destination, const std::filesystem::path& target)
{
    std::error_code error;
    const auto root = std::filesystem::weakly_canonical(destination, error);
    if (error) return false;
    // Resolves links in the part of the path that exists. The last component is left out, since
    // CreateOutput removes a link of that name itself.
    const auto folder = std::filesystem::weakly_canonical(target.parent_path(), error);
    if (error) return false;
    // Compares whole path components, not characters, so "/outer" does not count as inside "/out".
    const auto [end, ignored] = std::mismatch(root.begin(), root.end(), folder.begin(), folder.end());
    return end == root.end();
}

// Replaces the file with a new one, so a link or a second name of the old one is never written
// through.
int CreateOutput(const clsString& path)
{
    struct stat st;
    // lstat looks at a link itself, not at what it points to. A folder of that name is left alone
    // and makes the call fail.
    if (::lstat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode) || ::unlink(path.c_str()) != 0) return -1;
    }
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
}

// A read lock on the package's first byte, held by this open file, released when it goes.
class FirstByteLock {
public:
    FirstByteLock(int fd, int attempts) : fd_(fd)
    {
        for (int i = 0; i < attempts && !held_; ++i) {
            if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            held_ = Set(F_RDLCK);
        }
    }
    ~FirstByteLock()
    {
        if (held_) Set(F_UNLCK);
    }
    FirstByteLock(const FirstByteLock&) = delete;
    FirstByteLock& operator=(const FirstByteLock&) = delete;
    bool Held() const { return held_; }

private:
    bool Set(short type) const
    {
        // Zeroed because the open-file-description commands require l_pid to be 0.
        struct flock lock {};
        lock.l_type = type;
        lock.l_whence = SEEK_SET;
        lock.l_start = 0;
        lock.l_len = 1;
        return ::fcntl(fd_, F_OFD_SETLK, &lock) == 0;
    }

    int fd_;
    bool held_ = false;
};

} // namespace

clsPackageKey DerivePackageKey(const clsString& password)
{
    if (password.IsEmpty()) return {0, 0, 0};
    const clsString digest = password.MD5(false);
    // The maker reads the hexadecimal digits as decimal: a letter ends the number.
    const auto read = [&digest](int start) { return static_cast<uint32_t>(digest.SubString(start, 8).ToUInt64Radix(10)); };
    // Three eight-digit windows of the digest, the third overlapping the other two and then
    // complemented. A window of "12AB34CD" gives 12, and eight decimal digits reach at most
    // 99999999, so the cast to 32 bits loses nothing.
    return {read(0), read(8), ~read(4)};
}

void DescrambleBlock(unsigned char* block, uint32_t length, uint32_t key)
{
    uint32_t first = key;
    uint32_t second = key;
    // The strict comparison leaves the end alone: with length 8 just the word at 0 changes, with
    // length 10 those at 0 and 4.
    for (uint32_t k = 0; k + 4 < length; k += 4) {
        const uint32_t p = k + 4;
        uint32_t word = Word(block + k);
        word ^= ((first & p & second) & F::kWordMask) ? (p ^ first) : (p ^ second);
        PutWord(block + k, word);
        // Adds the restored word, not the scrambled one, so the words must be done in order and a
        // wrong one spoils those after it. With key 1 the first word is xor'd with 4 ^ 1 = 5; if
        // that gives 10, second becomes 11 and first becomes 2.
        second += word;
        first = std::rotl(first, 1);
    }
}

uint32_t DecodeRunLength(const unsigned char* input, uint32_t length, unsigned char* output, uint32_t capacity)
{
    uint32_t in = 0;
    uint32_t out = 0;
    const auto put = [&](unsigned char value, uint32_t count) {
        // Compared by subtraction, which cannot wrap because out never exceeds capacity.
        if (count > capacity - out) return false;
        std::memset(output + out, value, count);
        out += count;
        return true;
    };
    // An escape cut off by the end of the block is damage, never a read past it.
    const auto operand = [&](uint32_t& value) {
        if (in >= length) return false;
        value = input[in++];
        return true;
    };
    while (in < length) {
        const unsigned char byte = input[in++];
        uint32_t n = 0;
        bool ok = true;
        switch (byte) {
        case 0xAB: ok = put(0x00, 2); break;
        case 0xD5: ok = put(0xFF, 2); break;
        case 0xAF:
            // AF 00 is a literal DD; counts 1 and 2 write nothing and are not damage; from 3 on it
            // is a run of zeros.
            ok = operand(n) && (n == 0 ? put(0xDD, 1) : n < 3 || put(0x00, n));
            break;
        case 0xF3: ok = operand(n) && (n < 3 || put(0xFF, n)); break;
        case 0xDD: {
            static constexpr unsigned char kEscaped[4] = {0xAB, 0xAF, 0xD5, 0xF3};
            uint32_t value = 0;
            // DD 02 gives a literal D5, DD 05 41 gives five bytes 41. Counts below 4 are indexes
            // into the table, so they take no value byte.
            ok = out < capacity && operand(n) && (n < 4 ? put(kEscaped[n], 1) : operand(value) && put(value, n));
            break;
        }
        default: ok = put(byte, 1); break;
        }
        if (!ok) return 0;
    }
    return out;
}

uint32_t DecodeLzBlock(const unsigned char* input, uint32_t length, unsigned char* output, uint32_t capacity)
{
    quilbase::clsCompressLZ lz(9);
    if (!lz.Decompress(input, length) || lz.OutputLength() <= 0) return 0;
    const auto n = static_cast<uint32_t>(lz.OutputLength());
    if (n > capacity) return 0;
    std::memcpy(output, lz.OutputData(), n);
    return n;
}

uint32_t PackageByteSum(const unsigned char* bytes, uint32_t length)
{
    uint32_t sum = 0;
    for (uint32_t i = 0; i < length; ++i) sum += bytes[i];
    return sum;
}

int64_t ExtractPackageEntry(int packageFile, const clsString& outputPath, const clsPackageEntryHeader& header,
                            int lockAttempts)
{
    // Unsigned, so the subtraction may wrap. With Key {5, kKeyMask, 7} it is (7 - 0) ^ 5 = 2. A
    // result of 0 turns descrambling off below.
    const uint32_t scrambleKey = (header.Key[2] - (header.Key[1] ^ F::kKeyMask)) ^ header.Key[0];
    FileDescriptor output(CreateOutput(outputPath));
    if (output.Get() < 0) return 0;
    FirstByteLock lock(packageFile, lockAttempts);
    if (!lock.Held()) return 0;

    // Decoded data in the first MiB, the raw block after it.
    const auto buffer = std::make_unique<unsigned char[]>(2 * F::kMaxBlock + 1024);
    unsigned char* decoded = buffer.get();
    unsigned char* raw = buffer.get() + F::kMaxBlock;

    const int64_t fileSize = FileSize(packageFile);
    int64_t written = 0;
    uint32_t sum = 0;
    unsigned char head[F::kHeaderSize];
    bool checked = false;
    uint32_t flags = 0;
    uint32_t expectedSum = 0;
    if (ReadAt(packageFile, header.Position, head, sizeof head)) {
        const uint32_t position = static_cast<uint32_t>(header.Position);
        const uint32_t where = Word(head + 4);
        flags = Word(head);
        const uint32_t entryLength = Word(head + 12);
        const bool framed = Word(head + 20) != 0;
        expectedSum = Word(head + 24);
        checked = (flags & F::kChecksum) != 0;
        uint64_t count = F::kHeaderSize;
        // The header's own position serves as its check, in one of two forms. A first entry with a
        // 5-byte name has its header at 8 + 4 + 5 = 17, so the word must be 17 or 18 ^
        // kPositionMask.
        bool damaged = where != position && where != ((position + 1) ^ F::kPositionMask);
        if (!damaged && !(flags & F::kNoExtension)) {
            const uint32_t extension = Word(head + 16);
            // The extension length includes 4 bytes that count already holds, so 12 adds 8. Below
            // 4 the subtraction would wrap.
            damaged = extension < 4;
            count += extension - 4u;
        }
        int64_t at = header.Position + static_cast<int64_t>(count);
        // With a nonzero key, flags 1 (checksum alone) means plain data, while flags 3 and flags 0
        // both mean scrambled data.
        const bool descramble = scrambleKey != 0 && ((flags & F::kScrambled) || !(flags & F::kChecksum));
        while (!damaged && entryLength != 0 && count < entryLength) {
            // These zeros matter without framing: kind 0 means stored, and length stays 0 when 4
            // bytes or fewer are left, which ends the loop. An unframed entry of 136 bytes without
            // extension holds one block of 136 - 32 - 4 = 100.
            uint32_t kind = 0;
            uint32_t length = 0;
            if (framed) {
                unsigned char blockWord[4];
                if (!ReadAt(packageFile, at, blockWord, 4)) break;
                at += 4;
                // Top byte the kind, low 24 bits the length: 0x01000200 is a run-length block of
                // 512 bytes.
                kind = Word(blockWord) >> 24;
                length = Word(blockWord) & 0xFFFFFFu;
            } else if (entryLength - count > 4) {
                // Every block counts 4 bytes more than it holds, framed or not.
                length = static_cast<uint32_t>(std::min<uint64_t>(entryLength - count - 4, F::kMaxBlock));
            }
            // A block must lie inside its entry and inside the file.
            if (length == 0 || length > F::kMaxBlock || count + length + 4 > entryLength || at + length > fileSize)
                break;
            if (!ReadAt(packageFile, at, raw, length)) break;
            at += length;
            if (descramble) DescrambleBlock(raw, length, scrambleKey);
            count += length + 4u;
            const unsigned char* data = raw;
            // A kind other than run-length or LZ goes out as stored.
            uint32_t n = length;
            if (kind == F::kRunLength) {
                data = decoded;
                n = DecodeRunLength(raw, length, decoded, F::kMaxBlock);
            } else if (kind == F::kLz) {
                data = decoded;
                n = DecodeLzBlock(raw, length, decoded, F::kMaxBlock);
            }
            if (n == 0) break;
            sum += PackageByteSum(data, n);
            if (!WriteAll(output.Get(), data, n)) break;
            written += n;
        }
    }
    // Closed before the verdict, because a write error may show up first at close. The byte count
    // is returned even when the file is then deleted.
    const bool closed = output.Close();
    if (checked && (sum != expectedSum || !closed)) ::unlink(outputPath.c_str());
    return written;
}

int64_t clsPackage::Extract(const clsString& packagePath, const clsString& destination, const clsString& password,
                            clsCStrings* written)
{
    try {
        FileDescriptor package(::open(packagePath.c_str(), O_RDONLY | O_CLOEXEC));
        if (package.Get() < 0) return -2;
        const int fd = package.Get();
        char magic[8];
        if (!ReadAt(fd, 0, magic, sizeof magic) || std::memcmp(magic, F::kMagic, sizeof magic) != 0) return -1;
        const clsPackageKey key = DerivePackageKey(password);
        int64_t offset = 8;
        for (;;) {
            unsigned char word[4];
            if (!ReadAt(fd, offset, word, 4)) break;
            offset += 4;
            // Read as signed, so a word of 0x80000000 or more is negative and ends the walk like 0
            // does.
            const auto nameLength = static_cast<int32_t>(Word(word));
            if (nameLength < 1) break;
            if (static_cast<uint32_t>(nameLength) > F::kMaxNameLength) {
                offset += nameLength;
                break;
            }
            clsString name;
            char bytes[F::kMaxNameLength];
            if (!ReadAt(fd, offset, bytes, static_cast<size_t>(nameLength))) break;
            name.Append(bytes, nameLength);
            offset += nameLength;
            unsigned char head[F::kHeaderSize];
            if (!ReadAt(fd, offset, head, sizeof head)) break;
            const clsPackageEntryHeader header{offset, key};
            const clsString relative = ConfinedName(name);
            const std::filesystem::path target = std::filesystem::path(destination.c_str()) / relative.c_str();
            if (!relative.IsEmpty() && StaysInside(destination.c_str(), target)) {
                const clsString path = clsString::CombinePath(destination, relative);
                if (written) written->AddValue(path);
                ExtractPackageEntry(fd, path, header, 3);
            }
            // The entry length counts from the header's first byte: a header at 17 with length 136
            // puts the next name length at 153. Each turn consumes at least a length word and one
            // name byte, so the walk advances even when that length is 0.
            offset = header.Position + Word(head + 12);
        }
        return offset;
    } catch (...) {
        return -99;
    }
}
