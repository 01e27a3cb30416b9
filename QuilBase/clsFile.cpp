/*
 * Reads and writes binary files over a stdio stream, and gives the string classes their file side.
 * A regular file opened only for reading normally goes through a 64 KB buffer held here, with
 * stdio's own buffering off; other streams leave buffer_ null. The header's inline readers take
 * what the buffer holds and fall back to the slow forms here when it runs short. The stream then
 * stands ahead of the caller by the untaken bytes, so position_, next_ and end_ must change
 * together. No call locks, so an object serves one thread at a time.
 */
#include "clsFile.h"

#include "Baseutils.h"
#include "ReplacingFile.h"
#include "clsCStrings.h"
#include "clsRandom.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <stdio.h>
#include <unistd.h>

namespace quilbase {

bool clsFile::LegacyDates = false;

namespace {
// Size of the read buffer, and also the request size from which ReadSlow bypasses it.
constexpr size_t kReadBuffer = 1 << 16;
}

clsFile::~clsFile() { Close(); }

// Closes the previous stream first. path_ is set even when opening fails, and an empty path or
// null mode leaves no stream, so the result is false.
bool clsFile::Open(const clsString& path, const char* mode)
{
    Close();
    path_ = path;
    if (!path.IsEmpty() && mode) stream_ = std::fopen(path.c_str(), mode);
    struct stat st;
    if (stream_ && std::strchr(mode, 'r') && !std::strchr(mode, '+') && ::fstat(::fileno(stream_), &st) == 0 &&
        S_ISREG(st.st_mode)) {
        // Archives are read in small pieces, taken from the file's own buffer without a call into
        // the stream each; the stream's buffer would only copy the bytes once more.
        buffer_ = new (std::nothrow) char[kReadBuffer];
        // setvbuf has to come before the first read of the stream. Without memory for the buffer,
        // stdio buffers instead and every read takes the slow path, while size_ and position_ are
        // still tracked.
        if (buffer_) std::setvbuf(stream_, nullptr, _IONBF, 0);
        else std::setvbuf(stream_, nullptr, _IOFBF, kReadBuffer);
        DropBuffered();
        size_ = st.st_size;
        position_ = 0;
    }
    return IsGood();
}

// Takes position_ from the stream again after a seek, so the buffer must already be empty. A
// negative size_ marks a stream that is not tracked; a failed ftello sets -1, which Advance leaves
// alone and BytesLeft answers by asking the system.
void clsFile::Reposition()
{
    if (size_ < 0) return;
    const off_t pos = ::ftello(stream_);
    position_ = pos < 0 ? -1 : static_cast<int64_t>(pos);
}

// Puts every stream field back to its unopened state, so a second call, or the destructor after
// it, does nothing. path_ and counter_ keep their values.
bool clsFile::Close()
{
    if (!stream_) return true;
    const bool ok = std::fclose(stream_) == 0;
    stream_ = nullptr;
    delete[] buffer_;
    buffer_ = next_ = end_ = nullptr;
    size_ = -1;
    position_ = -1;
    return ok;
}

bool clsFile::IsGood() const { return stream_ && !ferror_unlocked(stream_); }

int clsFile::Tell() const
{
    if (!stream_) return -1;
    long p = std::ftell(stream_);
    // The stream has already delivered the bytes waiting in the buffer. After one GetChar on a
    // 100,000-byte file ftell gives 65,536 and 65,535 bytes are waiting, so the result is 1.
    if (p >= 0) p -= static_cast<long>(Buffered());
    return p > 0x7FFFFFFFL ? -1 : static_cast<int>(p);
}

// With size 100 and position 90, wanted 4 returns 10 without a system call; wanted 20 asks for the
// size again and stores it in size_. If that query fails, the old size still answers.
int64_t clsFile::BytesLeft(int64_t wanted) const
{
    if (!stream_) return -1;
    struct stat st;
    if (size_ >= 0 && position_ >= 0) {
        if (size_ - position_ >= wanted) return size_ - position_;
        if (::fstat(::fileno(stream_), &st) == 0 && S_ISREG(st.st_mode)) size_ = st.st_size;
        return size_ > position_ ? size_ - position_ : 0;
    }
    if (::fstat(::fileno(stream_), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
    off_t pos = ::ftello(stream_);
    if (pos < 0) return -1;
    pos -= static_cast<off_t>(Buffered());
    return st.st_size > pos ? static_cast<int64_t>(st.st_size - pos) : 0;
}

bool clsFile::SeekEnd()
{
    DropBuffered();
    const bool ok = stream_ && std::fseek(stream_, 0, SEEK_END) == 0;
    // Runs after a failed seek as well: with the buffer dropped, the next read starts where the
    // stream stands, and position_ has to say so.
    if (stream_) Reposition();
    return ok;
}

bool clsFile::Rewind()
{
    DropBuffered();
    const bool ok = stream_ && std::fseek(stream_, 0, SEEK_SET) == 0;
    if (stream_) Reposition();
    return ok;
}

// A negative position moves nothing and still returns true on an open stream.
bool clsFile::Seek(int position)
{
    if (!stream_) return false;
    if (position < 0) return true;
    // A place within the buffer is reached there, so that a scan stepping back a few bytes at
    // a time reads nothing again. Once the end was met the stream itself moves: a seek clears
    // its end-of-file mark.
    if (buffer_ && position_ >= 0 && !feof_unlocked(stream_)) {
        // File offset of buffer_[0]. At position 1000 with 200 bytes of a 500-byte buffer taken it
        // is 800, so 800 to 1300 is reached by moving next_. The upper end counts too: the buffer
        // is then used up and the stream stands exactly there.
        const int64_t first = position_ - (next_ - buffer_);
        if (position >= first && position <= first + (end_ - buffer_)) {
            next_ = buffer_ + (position - first);
            position_ = position;
            return true;
        }
    }
    DropBuffered();
    const bool ok = std::fseek(stream_, position, SEEK_SET) == 0;
    Reposition();
    return ok;
}

bool clsFile::PutChar(char byte) { return stream_ && putc_unlocked(static_cast<unsigned char>(byte), stream_) != EOF; }

// Discards whatever the buffer holds, so call it only when next_ has reached end_. position_ stays
// as it is, because it counts bytes taken, not bytes fetched. False means end of file or a read
// error.
bool clsFile::Refill()
{
    next_ = end_ = buffer_;
    if (!stream_ || !buffer_) return false;
    end_ += fread_unlocked(buffer_, 1, kReadBuffer, stream_);
    return end_ > next_;
}

// Returns 0 to 255, so a stored 0xFF comes back as 255 and is distinct from the -1 of end of file
// or error.
int clsFile::GetCharSlow()
{
    if (!stream_) return -1;
    if (buffer_) {
        if (!Refill()) return -1;
        Advance(1);
        return static_cast<unsigned char>(*next_++);
    }
    const int c = getc_unlocked(stream_);
    if (c == EOF) return -1;
    Advance(1);
    return c;
}

bool clsFile::Write(const void* buffer, int count)
{
    if (!stream_ || count < 0 || (count > 0 && !buffer)) return false;
    return fwrite_unlocked(buffer, 1, count, stream_) == static_cast<size_t>(count);
}

bool clsFile::WriteText(const clsString& text)
{
    if (text.IsEmpty()) return false;
    return Write(text.Buffer(), text.Length());
}

// Empties the buffer first, then refills or reads directly. With 10 bytes waiting, a request for
// 100,000 copies those 10 and reads the other 99,990 straight into the caller's memory. The result
// is less than n at end of file.
int clsFile::ReadSlow(void* buffer, int n)
{
    if (!stream_ || !buffer || n <= 0) return 0;
    if (!buffer_) {
        const size_t got = fread_unlocked(buffer, 1, n, stream_);
        Advance(static_cast<int64_t>(got));
        return static_cast<int>(got);
    }
    char* out = static_cast<char*>(buffer);
    size_t want = static_cast<size_t>(n);
    while (want > 0) {
        if (next_ == end_) {
            // A block as large as the buffer goes straight from the stream; what the buffer
            // held lies behind it now.
            if (want >= kReadBuffer) {
                // Resets the pointers so that Seek does not take the old buffer bytes for those
                // just before the new position.
                DropBuffered();
                out += fread_unlocked(out, 1, want, stream_);
                break;
            }
            if (!Refill()) break;
        }
        const size_t take = std::min(want, static_cast<size_t>(end_ - next_));
        std::memcpy(out, next_, take);
        next_ += take;
        out += take;
        want -= take;
    }
    const int got = static_cast<int>(out - static_cast<char*>(buffer));
    Advance(got);
    return got;
}

// 300 is written as 0xAC 0x02: the low seven bits (44) with bit 7 set, then 2. A 32-bit value
// needs at most five bytes. Returns the bytes written, 0 on failure.
int clsFile::WriteVarInt(uint32_t value)
{
    if (!stream_) return 0;
    unsigned char bytes[5];
    int n = 0;
    while (value >= 0x80) {
        bytes[n++] = static_cast<unsigned char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    bytes[n++] = static_cast<unsigned char>(value);
    return Write(bytes, n) ? n : 0;
}

// Used near the end of the buffer, where the varint may run on into the next block, and for
// streams without a buffer. A varint cut off by the end of file gives 0, the same as a stored 0.
uint32_t clsFile::ReadVarIntSlow()
{
    if (!stream_) return 0;
    uint32_t value = 0;
    for (int shift = 0;; shift += 7) {
        const int c = GetChar();
        if (c < 0) return 0;
        // Shifting a 32-bit value by 32 or more is undefined, so groups after the fifth are read
        // but not used.
        if (shift < 32) value |= static_cast<uint32_t>(c & 0x7F) << shift;
        if (!(c & 0x80)) return value;
    }
}

bool clsFile::WriteMark(uint32_t value)
{
    if (!PutChar(1)) return false;
    // The count is not checked here, since a failed write leaves the stream's error mark set and
    // IsGood reports it.
    WriteVarInt(value);
    return IsGood();
}

// The count goes up before the write, so the first mark of an object carries 1.
bool clsFile::WriteCounter() { return WriteMark(static_cast<uint32_t>(++counter_)); }

void clsFile::ReadScrambled(uint64_t key, clsString& text)
{
    if (!stream_) {
        text.Clear();
        return;
    }
    text.Load(*this);
    text.Unscramble(key);
}

// Scrambles the caller's bytes in place, so pass a copy. The length goes out unkeyed; an empty
// text is the single byte 0 and still succeeds. When only the body fails, written is already
// positive and IsGood supplies the false.
bool clsFile::WriteKeyedBytes(uint64_t key, char* bytes, int n)
{
    ScrambleBytes(key, bytes, n);
    int written = WriteVarInt(static_cast<uint32_t>(n));
    if (n > 0 && Write(bytes, n)) written += n;
    return written > 0 && IsGood();
}

bool clsFile::WriteScrambled(uint64_t key, const clsString& text)
{
    // Most stored texts are short: their keyed form is made on the stack.
    char bytes[64];
    const int n = text.Length();
    if (n >= 0 && n <= static_cast<int>(sizeof bytes)) {
        if (n > 0) std::memcpy(bytes, text.Buffer(), static_cast<size_t>(n));
        return WriteKeyedBytes(key, bytes, n);
    }
    // Longer texts give the same layout, length then keyed bytes; the copy keeps the caller's text
    // unscrambled.
    clsString copy(text);
    copy.Scramble(key);
    return copy.Save(*this, true) > 0 && IsGood();
}

bool clsFile::ReadInt32(uint64_t key, void* value)
{
    if (!stream_ || !value) return false;
    // Key 0 means the four bytes are stored as they are. With another key they pass through a
    // local array, so a short read leaves value untouched.
    if (key == 0) return Read(value, 4) == 4;
    char bytes[4];
    if (Read(bytes, 4) != 4) return false;
    UnscrambleBytes(key, bytes, 4);
    std::memcpy(value, bytes, 4);
    return true;
}

// Tests by opening for reading, so a file that may not be read counts as absent.
bool clsFile::Exists(const clsString& path)
{
    if (path.IsEmpty()) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::fclose(f);
    return true;
}

namespace {

// Names written by the original program may differ from the files on disk in case only.
clsString ExistingIgnoringCase(const clsString& path)
{
    // The exact spelling wins. Otherwise the first openable match in directory order is taken, and
    // that order is up to the file system.
    if (clsFile::Exists(path)) return path;
    clsString name = path.FileName(true, false);
    clsString dir = path.DirectoryOf('/');
    DIR* d = ::opendir(dir.IsEmpty() ? "." : dir.c_str());
    if (!d) return clsString();
    clsString found;
    while (const dirent* e = ::readdir(d)) {
        if (name.Compare(e->d_name, scEqual) == 1) {
            found = dir.IsEmpty() ? clsString(e->d_name) : clsString::CombinePath(dir, clsString(e->d_name));
            if (clsFile::Exists(found)) break;
            found.Clear();
        }
    }
    ::closedir(d);
    return found;
}

} // namespace

// Each folder is tried in any letter case before the next one, so a differently cased name in the
// first folder beats an exact one in the second.
clsString clsFile::FindFile(const clsString& name, const clsCStrings* folders, bool tryBare)
{
    if (name.IsEmpty()) return clsString();
    if (folders) {
        for (int i = 0; i < folders->Count(); ++i) {
            const clsString found = ExistingIgnoringCase(clsString::CombinePath(folders->ValueAt(i), name));
            if (!found.IsEmpty()) return found;
        }
    }
    if (tryBare) return ExistingIgnoringCase(name);
    return clsString();
}

int64_t clsFile::Size(const clsString& path)
{
    if (path.IsEmpty()) return -1;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return -1;
    int64_t size = -1;
    if (::fseeko(f, 0, SEEK_END) == 0) size = static_cast<int64_t>(::ftello(f));
    std::fclose(f);
    return size < 0 ? -1 : size;
}

bool clsFile::Remove(const clsString& path) { return !path.IsEmpty() && std::remove(path.c_str()) == 0; }

bool clsFile::Rename(const clsString& oldPath, const clsString& newPath)
{
    if (oldPath.IsEmpty() || newPath.IsEmpty()) return false;
    // Renaming onto an existing name must fail, not replace it.
    if (::renameat2(AT_FDCWD, oldPath.c_str(), AT_FDCWD, newPath.c_str(), RENAME_NOREPLACE) == 0) return true;
    // EINVAL means the file system lacks the flag, ENOSYS that the kernel lacks the call. Other
    // errors, an existing target among them, are final.
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without the flag: link then unlink also refuses an existing target.
    if (::link(oldPath.c_str(), newPath.c_str()) != 0) return false;
    // If the old name cannot be removed the result is false, and the file then has both names.
    return ::unlink(oldPath.c_str()) == 0;
}

// ---- string arrays on files ----

clsString clsCStrings::Joined(const clsString& lineEnd) const
{
    clsString text;
    for (int i = 0; i < count_; ++i) {
        // A null item still gets its line end, and so does the last item: "a", null, "b" joined
        // with "\n" give "a\n\nb\n".
        if (items_[i]) text += *items_[i];
        text += lineEnd;
    }
    return text;
}

bool clsCStrings::SaveToFile(const clsString& path, const clsString& lineEnd, bool overwrite) const
{
    const clsString text = Joined(lineEnd);
    return WriteFileBytes(path.c_str(), text.Buffer(), static_cast<size_t>(text.Length()), overwrite);
}

// ---- clsString on files and random bytes ----

int clsString::Save(clsFile& file, bool withLength) const
{
    int written = 0;
    if (withLength) written += file.WriteVarInt(static_cast<uint32_t>(length_));
    if (!IsEmpty() && file.Write(buffer_, length_)) written += length_;
    return written;
}

bool clsString::Load(clsFile& file)
{
    const uint32_t n = file.ReadVarInt();
    // Checked while still unsigned: a length of 2^31 or more would turn negative as an int.
    if (n > static_cast<uint32_t>(kMaxStringLength)) ThrowRuntimeError("clsString: length overflow!");
    return ReadFrom(file, static_cast<int>(n));
}

// The old content goes first, so every failure leaves the string empty. A text cut short by the
// end of file still returns true, with Length giving what arrived.
bool clsString::ReadFrom(clsFile& file, int n)
{
    Clear(true, false);
    if (n < 0) return false;
    if (n == 0) return file.IsGood();
    // A stored length larger than what the file still holds allocates only what is there.
    const int64_t left = file.BytesLeft(n);
    if (left >= 0 && left < n) n = static_cast<int>(left);
    if (n == 0) return false;
    // No room to grow: most strings are kept as they were read.
    buffer_ = new (std::nothrow) char[static_cast<size_t>(n) + 3];
    if (!buffer_) return false;
    capacity_ = n;
    const int got = file.Read(buffer_, n);
    if (got <= 0) {
        Clear(true, false);
        return false;
    }
    length_ = got;
    // Zeroes the unread rest and the terminator: with n 10 and 7 bytes read, indexes 7 to 10.
    std::memset(buffer_ + got, 0, capacity_ - got + 1);
    return file.IsGood();
}

// Fills the whole capacity, not just n bytes, and leaves the length alone unless setLength is
// given. The terminator is written after the fill, which would overwrite it.
clsString& clsString::RandomFill(int n, int low, int high, bool setLength)
{
    if (n > 0) Reserve(n, false, false);
    if (buffer_ && capacity_ > 0)
        SharedRandom.FillBytes(buffer_, static_cast<unsigned>(capacity_), static_cast<unsigned char>(low),
                               static_cast<unsigned char>(high));
    if (setLength && n >= 0 && buffer_ && n <= capacity_) {
        length_ = n;
        buffer_[n] = 0;
    }
    return *this;
}

void clsString::SecureClear()
{
    // Covers the capacity rather than the length, since bytes past the end may remain from a
    // longer text, and must come before Clear gives the buffer up.
    if (buffer_ && capacity_ > 0) SharedRandom.FillBytes(buffer_, static_cast<unsigned>(capacity_), 0, 255);
    Clear(true, false);
}

} // namespace quilbase
