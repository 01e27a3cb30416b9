/*
 * Implements a byte string that owns one heap buffer: copying, growth, editing, comparison, binary
 * reading and writing, and whole-file transfer, together with a LIKE pattern split once and
 * matched many times. Nearly every change of content ends in Assign or Append, which obtain room
 * through Reserve and then rewrite the NUL behind the last byte. The code keeps length_ at or
 * below capacity_, while the allocation has three bytes more, so that NUL has a place even at full
 * capacity. Failed growth is not thrown: Reserve frees the buffer and the string ends empty.
 * Growth also moves the buffer, so a pointer taken from Buffer() before a change must not be used
 * after it. Compare and clsLikePattern share SplitLike and MatchesLike, so a change to the pattern
 * rules reaches both.
 */
#include "clsString.h"
#include "clsLikePattern.h"

#include "Baseutils.h"
#include "ReplacingFile.h"

#include <climits>
#include <cstdio>
#include <cstring>
#include <new>

namespace quilbase {

// It has no buffer, so Compare takes it for an absent string, which is not the same as an
// allocated string of length 0.
const clsString EmptyString;

namespace {

// A negative count means NUL-terminated text; a null text counts as 0 bytes whatever count says.
int TextLength(const char* text, int count)
{
    if (!text) return 0;
    return count < 0 ? static_cast<int>(std::strlen(text)) : count;
}

// The key of a byte under Compare's case-insensitive order: ASCII letters folded to upper case,
// every other byte its own value, so 0xFF sorts highest (CompareNoCase alone orders it lowest).
int Folded(char c)
{
    // char may be signed; without the cast a byte such as 0xE9 would become negative and sort
    // below the ASCII characters.
    const auto u = static_cast<unsigned char>(c);
    return u >= 'a' && u <= 'z' ? u - 32 : u;
}

// Case-folded comparison of n bytes that stops at a NUL of either side.
int CompareFolded(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i) {
        const int ka = Folded(a[i]);
        const int kb = Folded(b[i]);
        if (ka != kb) return ka < kb ? -1 : 1;
        // The two keys are equal here, so a NUL on one side is a NUL on both and the texts end
        // together.
        if (a[i] == 0) break;
    }
    return 0;
}

// Unlike CompareFolded this does not stop at a NUL: the caller must guarantee n readable bytes on
// both sides.
bool EqualFolded(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// Needs d of at least 1, because needle[0] is read before any length test. Neither side has to be
// NUL-terminated.
bool ContainsFolded(const char* hay, int n, const char* needle, int d)
{
    // Most places fail on their first byte: the rest is compared only where it matches.
    const int first = Folded(needle[0]);
    // The last start tried is n - d, so a needle longer than the text never enters the loop.
    for (int i = 0; i + d <= n; ++i)
        if (Folded(hay[i]) == first && EqualFolded(hay + i + 1, needle + 1, d - 1)) return true;
    return false;
}

// A scLike pattern's parts: the head before its first '%', the run after that one up to the next
// '%', and the tail after its last '%'. Without a '%' head and tail are the whole pattern.
struct LikeParts {
    int headLength, middleStart, middleLength, tailStart, tailLength;
};

// For "AB%CD%EF" (d = 8) first is 2 and last is 5, which gives a head of 2 bytes, a middle of 2
// from position 3 and a tail of 2 from position 6. The parts are offsets into the pattern, so they
// are valid only together with the same pattern bytes.
LikeParts SplitLike(const char* pattern, int d)
{
    int first = -1, last = -1;
    for (int i = 0; i < d; ++i) {
        if (pattern[i] == '%') {
            if (first < 0) first = i;
            last = i;
        }
    }
    if (first < 0) return {d, 0, 0, 0, d};
    int end = first + 1;
    while (end < d && pattern[end] != '%') ++end;
    return {first, first + 1, end - first - 1, last + 1, d - last - 1};
}

// Whether the text t of n bytes has the pattern's parts; n and the pattern's length are above zero.
bool MatchesLike(const char* t, int n, const char* pattern, const LikeParts& parts)
{
    if (parts.headLength > 0 && !(n >= parts.headLength && EqualFolded(t, pattern, parts.headLength))) return false;
    if (parts.middleLength > 0 && !ContainsFolded(t, n, pattern + parts.middleStart, parts.middleLength)) return false;
    const int tail = parts.tailLength;
    if (tail > 0 && !(n >= tail && EqualFolded(t + n - tail, pattern + parts.tailStart, tail))) return false;
    return true;
}

bool IsAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

} // namespace

// ---- construction and assignment ----

clsString::clsString(const clsString& other) { Assign(other.length_, other.buffer_, 0); }

// Takes over the buffer without allocating, which is what allows noexcept; the source is left as a
// string without buffer and can be assigned again.
clsString::clsString(clsString&& other) noexcept
    : buffer_(other.buffer_), length_(other.length_), capacity_(other.capacity_)
{
    other.buffer_ = nullptr;
    other.length_ = other.capacity_ = 0;
}

clsString::clsString(const char* text) { Assign(-1, text, 0); }

clsString::~clsString()
{
    delete[] buffer_;
    buffer_ = nullptr;
    length_ = capacity_ = 0;
}

clsString& clsString::operator=(const clsString& other)
{
    if (this != &other) Assign(other.length_, other.buffer_, 0);
    return *this;
}

clsString& clsString::operator=(clsString&& other) noexcept
{
    // Without this test a self-move would free the very buffer it is about to take over.
    if (this != &other) {
        delete[] buffer_;
        buffer_ = other.buffer_;
        length_ = other.length_;
        capacity_ = other.capacity_;
        other.buffer_ = nullptr;
        other.length_ = other.capacity_ = 0;
    }
    return *this;
}

clsString& clsString::operator=(const char* text) { return Assign(-1, text, 0); }

clsString& clsString::operator=(int value)
{
    // The longest int text, "-2147483648", needs 11 characters and the NUL.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return Assign(-1, text, 0);
}

clsString& clsString::operator=(const void*)
{
    ThrowRuntimeError("clsString: automatic conversion from pointer to int!");
}

// By default only the length is reset and the buffer stays for reuse. wipe applies only when the
// buffer is kept. Returns the buffer, or null when there is none.
char* clsString::Clear(bool freeBuffer, bool wipe)
{
    if (freeBuffer) {
        delete[] buffer_;
        buffer_ = nullptr;
        capacity_ = 0;
    } else if (wipe && buffer_ && capacity_ > 0) {
        // volatile so that wiping a secret is not optimised away
        volatile char* p = buffer_;
        // Runs over the whole capacity, since bytes of earlier, longer content may still lie
        // behind the present end.
        for (int i = 0; i < capacity_; ++i) p[i] = 0;
    }
    length_ = 0;
    if (buffer_) buffer_[0] = 0;
    return buffer_;
}

// A negative count means NUL-terminated text, and a null text empties the string. With flags the
// text is filtered byte by byte; the result never outgrows the source, so room for n bytes is
// enough.
clsString& clsString::Assign(int count, const char* text, int flags)
{
    // Copy a source that lies inside our own buffer before the buffer is reused.
    if (text && buffer_ && text >= buffer_ && text < buffer_ + capacity_ + 3) {
        clsString copy;
        copy.Assign(count, text, 0);
        return Assign(copy.length_, copy.buffer_, flags);
    }
    Clear(false, false);
    if (!text) return *this;
    const int n = TextLength(text, count);
    // An empty source allocates nothing, so a new copy of an allocated but empty string has no
    // buffer, and Compare then sees it as absent.
    if (n <= 0) return *this;
    if (!Reserve(n + 2, true, false)) return *this;
    if (flags == 0) {
        std::memcpy(buffer_, text, n);
        length_ = n;
        buffer_[n] = 0;
        return *this;
    }
    int out = 0;
    int i = 0;
    bool quoted = false;
    if (flags & 2)
        while (i < n && text[i] == ' ') ++i;
    // Remembered because squeezing keeps a blank at the very start of the copied range; only flag
    // 2 removes leading blanks.
    const int first = i;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            // With flags 1 and 4 together a CR LF yields one blank: the CR becomes a blank and the
            // LF finds that blank already written. With flag 1 alone it yields two.
            if (!(flags & 1) || quoted) buffer_[out++] = c;
            else if ((flags & 4) && out > 0 && buffer_[out - 1] == ' ') continue;
            else buffer_[out++] = ' ';
        } else if (c == ' ') {
            if ((flags & 4) && !quoted && i != first) {
                // The left neighbour is taken from the output and the right one from the source.
                // In "a  b" the first blank is dropped because another blank follows, and the
                // second is kept between a and b; in "a, b" the blank goes, giving "a,b".
                const bool before = out > 0 && IsAlnum(buffer_[out - 1]);
                const bool after = i + 1 < n && IsAlnum(text[i + 1]);
                if (before && after) buffer_[out++] = c;
            } else {
                buffer_[out++] = c;
            }
        } else {
            // A doubled quote inside quoted text toggles twice, so the text after it still counts
            // as quoted.
            if (c == '\'') quoted = !quoted;
            buffer_[out++] = c;
        }
    }
    if (flags & 2)
        while (out > 0 && buffer_[out - 1] == ' ') --out;
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

clsString& clsString::Assign(const clsString& other, int flags)
{
    // With flags a self-assignment does have work to do; it goes on to the other overload, which
    // copies the content before reusing the buffer.
    if (this == &other && flags == 0) return *this;
    return Assign(other.length_, other.buffer_, flags);
}

// Reads exactly one byte, so ch needs no terminator, and a NUL byte gives a string of length 1. A
// null pointer empties the string.
clsString& clsString::AssignChar(const char* ch)
{
    if (!ch) return Assign(0, nullptr, 0);
    return Assign(1, ch, 0);
}

clsString& clsString::SetBytes(const void* data, int n)
{
    // Here data may overlap the buffer, hence memmove, and nothing is allocated.
    if (data && n > 0 && buffer_ && n < capacity_) {
        // Most often the bytes fit where the last ones were.
        std::memmove(buffer_, data, static_cast<std::size_t>(n));
        length_ = n;
        buffer_[n] = 0;
        return *this;
    }
    Clear(false, false);
    if (!data || n <= 0) return *this;
    if (!Reserve(n, true, false)) return *this;
    std::memcpy(buffer_, data, n);
    length_ = n;
    buffer_[n] = 0;
    return *this;
}

clsString& clsString::AssignFitted(const clsString& other)
{
    if (this == &other) return *this;
    const int n = other.length_;
    if (n <= 0 || !other.buffer_) return Assign(0, nullptr, 0);
    // A capacity of exactly n is enough, as the NUL goes into the spare bytes. The new block is
    // allocated before the old one is freed, so when that fails Assign can still try with the
    // string intact.
    if (!buffer_ || capacity_ < n) {
        char* block = new (std::nothrow) char[n + 3];
        if (!block) return Assign(other.length_, other.buffer_, 0);
        delete[] buffer_;
        buffer_ = block;
        capacity_ = n;
    }
    std::memcpy(buffer_, other.buffer_, n);
    length_ = n;
    buffer_[n] = 0;
    return *this;
}

// ---- capacity ----

bool clsString::Reserve(int need, bool keep, bool zeroFill)
{
    if (buffer_ && need < capacity_) return true;
    if (need < 0) need = 0;
    // Computed in 64 bits because need * 3 would overflow an int for large requests.
    const long long wanted = static_cast<long long>(need) * 3 / 2 + 8;
    if (wanted > 0x7FFFFFF0LL) {
        Clear(true, false);
        return false;
    }
    const int newCapacity = static_cast<int>(wanted);
    char* block = new (std::nothrow) char[newCapacity + 3];
    if (!block) {
        Clear(true, false);
        return false;
    }
    if (zeroFill) std::memset(block + capacity_, 0, newCapacity - capacity_ + 3);
    if (keep && buffer_ && length_ > 0) {
        // The extra byte is the NUL behind the content.
        std::memcpy(block, buffer_, length_ + 1);
    } else {
        block[0] = 0;
        if (keep) length_ = 0;
    }
    delete[] buffer_;
    buffer_ = block;
    capacity_ = newCapacity;
    if (!keep) {
        length_ = 0;
        buffer_[0] = 0;
    }
    return true;
}

// When the length grows, the added bytes are not set: the caller has to fill them. If Reserve
// fails the string is empty, so the length should be checked before writing n bytes through
// Buffer().
void clsString::SetLength(int n, bool keep)
{
    if (n < 0) n = 0;
    if (!buffer_ || capacity_ < n) {
        if (!Reserve(n, keep, false)) return;
    }
    length_ = n;
    buffer_[n] = 0;
}

// Only ever shortens; an n at or above the length changes nothing, and a negative n empties the
// string.
void clsString::Truncate(int n)
{
    if (!buffer_) return;
    if (n < 0) n = 0;
    if (n < length_) {
        length_ = n;
        buffer_[n] = 0;
    }
}

// Writes the NUL without touching length_, so c_str() readers see shorter text while Length()
// stays the same.
void clsString::TerminateAt(int n)
{
    if (buffer_ && n >= 0 && n < capacity_) buffer_[n] = 0;
}

// ---- concatenation ----

clsString& clsString::Append(const char* text, int n)
{
    // On an empty string this is an assignment, where a negative n means NUL-terminated text; on
    // any other string a negative n adds nothing.
    if (IsEmpty()) return Assign(n, text, 0);
    if (!text || n <= 0) return *this;
    if (n > INT_MAX - length_) return *this; // the total would not fit the length
    if (text >= buffer_ && text < buffer_ + capacity_ + 3) {
        // Reserve may free the buffer that text points into, so the bytes are taken from a copy at
        // the same offset.
        const clsString copy(*this);
        return Append(copy.buffer_ + (text - buffer_), n);
    }
    if (!Reserve(length_ + n, true, false)) return *this;
    std::memcpy(buffer_ + length_, text, n);
    length_ += n;
    buffer_[length_] = 0;
    buffer_[length_ + 1] = 0;
    return *this;
}

clsString& clsString::operator+=(const clsString& other)
{
    if (this == &other) {
        const clsString copy(other);
        return Append(copy.buffer_, copy.length_);
    }
    return Append(other.buffer_, other.length_);
}

clsString& clsString::operator+=(const char* text) { return Append(text, TextLength(text, -1)); }

clsString& clsString::AppendChar(char ch)
{
    // Reserving 16 bytes ahead, enlarged again by Reserve, keeps byte-by-byte building cheap: the
    // first character gives capacity 32, and the next growth comes at length 29, to 75.
    if (!buffer_ || capacity_ < length_ + 4) {
        if (!Reserve(length_ + 16, true, false)) return *this;
    }
    buffer_[length_++] = ch;
    buffer_[length_] = 0;
    return *this;
}

clsString clsString::operator+(const clsString& other) const
{
    clsString r(*this);
    r += other;
    return r;
}

clsString clsString::operator+(const char* text) const
{
    clsString r(*this);
    r += text;
    return r;
}

clsString clsString::operator+(int value) const
{
    clsString number;
    number = value;
    return *this + number;
}

clsString clsString::operator+(const void*) const
{
    ThrowRuntimeError("clsString: automatic conversion from pointer to int!");
}

clsString operator+(const char* text, const clsString& s)
{
    clsString r(text);
    r += s;
    return r;
}

// The separator is written only between two parts that are not empty: adding "a", "" and "b" with
// "," gives "a,b".
clsString& clsString::AppendSeparated(const clsString& text, const char* sep)
{
    if (!IsEmpty() && !text.IsEmpty() && sep) *this += sep;
    return *this += text;
}

clsString clsString::SuffixIfNotEmpty(const char* suffix) const
{
    if (IsEmpty() || !suffix) return clsString();
    return *this + suffix;
}

// An empty prefix gives an empty result, whereas SuffixIfNotEmpty with an empty suffix returns the
// text itself.
clsString PrefixIfNotEmpty(const char* prefix, const clsString& s)
{
    if (!prefix || !*prefix || s.IsEmpty()) return clsString();
    return prefix + s;
}

// pos may equal the length, which appends. A position out of range, an empty insertion or the
// string itself leaves the content as it is.
clsString& clsString::Insert(int pos, const clsString& other)
{
    if (&other == this || other.IsEmpty() || pos < 0 || pos > length_) return *this;
    if (IsEmpty()) return Assign(other.length_, other.buffer_, 0);
    if (other.length_ > INT_MAX - length_) return *this; // the total would not fit the length
    if (!Reserve(length_ + other.length_, true, false)) return *this;
    // The tail must move before the new bytes are copied over its old place; it overlaps itself,
    // hence memmove.
    std::memmove(buffer_ + pos + other.length_, buffer_ + pos, length_ - pos);
    std::memcpy(buffer_ + pos, other.buffer_, other.length_);
    length_ += other.length_;
    buffer_[length_] = 0;
    return *this;
}

// Returns ch in every case, so the result does not tell whether the character was inserted.
char clsString::InsertChar(int pos, char ch)
{
    if (pos < 0 || pos > length_) return ch;
    if (!buffer_ || capacity_ < length_ + 1) {
        if (!Reserve(length_ + 8, true, false)) return ch;
    }
    std::memmove(buffer_ + pos + 1, buffer_ + pos, length_ - pos);
    buffer_[pos] = ch;
    ++length_;
    buffer_[length_] = 0;
    return ch;
}

clsString& clsString::Delete(int pos, int count)
{
    if (!buffer_ || pos < 0 || pos >= length_ || count <= 0) return *this;
    // Compared with the remaining length rather than as pos + count, which could overflow for a
    // very large count.
    if (count >= length_ - pos) {
        Truncate(pos);
        return *this;
    }
    std::memmove(buffer_ + pos, buffer_ + pos + count, length_ - pos - count);
    length_ -= count;
    buffer_[length_] = 0;
    return *this;
}

// A negative n empties the string and frees its buffer; an n at or above the length empties it but
// keeps the buffer.
clsString& clsString::DeleteLeft(int n)
{
    if (n < 0) {
        Clear(true, false);
    } else if (n >= length_) {
        Clear(false, false);
    } else if (n > 0) {
        Delete(0, n);
    }
    return *this;
}

clsString& clsString::DropRight(int n)
{
    // Truncate handles the limits: dropping more than the length gives a negative target and
    // empties the string, and a small negative n changes nothing.
    Truncate(length_ - n);
    return *this;
}

clsString& clsString::MoveChar(int from, int to)
{
    if (from < 0 || to < 0 || from >= length_ || to >= length_ || from == to) return *this;
    const char c = buffer_[from];
    // The bytes between the two places shift by one to close the gap: moving 0 to 2 in "abcd"
    // gives "bcad".
    if (from < to) std::memmove(buffer_ + from, buffer_ + from + 1, to - from);
    else std::memmove(buffer_ + to + 1, buffer_ + to, from - to);
    buffer_[to] = c;
    return *this;
}

// ---- access ----

char clsString::FirstChar() const { return IsEmpty() ? 0 : buffer_[0]; }
char clsString::LastChar() const { return IsEmpty() ? 0 : buffer_[length_ - 1]; }

// True for an empty string. Only the space counts as blank, and reading stops at the first NUL.
bool clsString::IsBlank() const
{
    for (int i = 0; i < length_ && buffer_[i]; ++i)
        if (buffer_[i] != ' ') return false;
    return true;
}

// Fills dest up to size bytes, padding with NULs. With terminate a NUL is also written to
// dest[size], so dest needs size + 1 bytes. A string without buffer writes dest[0] alone.
void clsString::CopyTo(char* dest, int size, bool terminate) const
{
    if (!dest) return;
    if (!buffer_) {
        dest[0] = 0;
        return;
    }
    if (size < 0) size = 0;
    int n = length_ + (terminate ? 1 : 0);
    if (n > size) n = size;
    std::memcpy(dest, buffer_, n);
    if (size > n) std::memset(dest + n, 0, size - n);
    if (terminate) dest[size] = 0;
}

// ---- comparison ----

int clsString::CompareNoCase(const clsString& other) const { return CompareNoCaseFrom(0, other); }

// Negative, zero or positive. When the common part is equal the longer text is greater; a position
// outside the content compares as empty text.
int clsString::CompareNoCaseFrom(int pos, const clsString& other) const
{
    const int r = length_ - pos;
    const int a = other.length_;
    if (buffer_ && pos >= 0 && r > 0) {
        if (a == 0) return 1;
        const int k = Baseutils::CompareNoCaseN(buffer_ + pos, other.buffer_, r < a ? r : a);
        return k != 0 ? k : r - a;
    }
    return a > 0 ? -1 : 0;
}

int clsString::CompareNoCase(const char* text) const { return CompareNoCaseAt(0, text); }

int clsString::CompareNoCaseAt(int pos, const char* text) const
{
    // A negative position returns 1 here, while CompareNoCaseFrom treats it as empty text.
    if (pos < 0) return 1;
    if (!text && !IsEmpty()) return 1;
    if (length_ - pos > 0) {
        if (!text || !*text) return 1;
        return Baseutils::CompareNoCaseN(buffer_ + pos, text, -1);
    }
    return (text && *text) ? -1 : 0;
}

int clsString::Compare(const clsString& other, int flags) const
{
    return Compare(other.buffer_, flags, other.length_);
}

// scOrder returns a negative, zero or positive number; the other modes return 1 for a match and 0
// otherwise. Apart from scExact, both sides are read up to their first NUL and letter case is
// ignored.
int clsString::Compare(const char* text, int flags, int textLength) const
{
    const bool absentT = buffer_ == nullptr;
    const bool absentN = text == nullptr;
    // A missing buffer or null text is absent, which differs from empty. An absent string sorts
    // before any present one, and a present string contains an absent one; modes not named here
    // return 0.
    if (absentT || absentN) {
        if (flags & scOrder) return absentT && absentN ? 0 : (absentT ? -1 : 1);
        if (flags & (scStartsWith | scEndsWith | scLike)) return absentT && absentN ? 1 : 0;
        if (flags & scContains) return absentT && absentN ? 1 : (absentT ? 0 : 1);
        return 0;
    }
    const int textLen = textLength < 0 ? static_cast<int>(std::strlen(text)) : textLength;
    // Stands before the NUL search and the blank trimming, so it compares every byte of both
    // lengths, NULs and trailing blanks included.
    if (flags & scExact) {
        return textLen == length_ && (length_ == 0 || std::memcmp(buffer_, text, length_) == 0) ? 1 : 0;
    }
    int n = 0;
    while (n < length_ && buffer_[n]) ++n;
    int d = 0;
    while (d < textLen && text[d]) ++d;
    if (flags & scIgnoreTrailingBlanks) {
        while (n > 0 && buffer_[n - 1] == ' ') --n;
        while (d > 0 && text[d - 1] == ' ') --d;
    }
    // The helpers below rely on both lengths being above zero. Here an empty text is contained in
    // any text, but it is not a start or an end of one.
    if (n == 0 || d == 0) {
        if (flags & scOrder) return n == 0 && d == 0 ? 0 : (n == 0 ? -1 : 1);
        if (flags & scLike) return n == 0 && d == 0 ? 1 : 0;
        if (flags & scContains) return n == 0 && d == 0 ? 1 : (n == 0 ? 0 : 1);
        return 0;
    }
    const char* t = buffer_;
    if (flags & (scOrder | scEqual)) {
        int k = CompareFolded(t, text, n < d ? n : d);
        // Equal up to the shorter length, the shorter text sorts first: "Ab" against "ABC" gives 2
        // - 3 = -1.
        if (k == 0) k = n - d;
        if (flags & scEqual) return k == 0 ? 1 : 0;
        return k;
    }
    if (flags & scStartsWith) return n >= d && EqualFolded(t, text, d) ? 1 : 0;
    if (flags & scEndsWith) return n >= d && EqualFolded(t + n - d, text, d) ? 1 : 0;
    if (flags & scContains) return ContainsFolded(t, n, text, d) ? 1 : 0;
    if (flags & scContainedIn) return ContainsFolded(text, d, t, n) ? 1 : 0;
    if (flags & scLike) return MatchesLike(t, n, text, SplitLike(text, d)) ? 1 : 0;
    return 0;
}

// Splits the pattern once, so that Matches repeats only the text side of Compare's scLike. absent_
// is taken from the argument, since copying an allocated but empty string yields one without a
// buffer.
clsLikePattern::clsLikePattern(const clsString& pattern, int flags)
    : pattern_(pattern), absent_(pattern.Buffer() == nullptr),
      ignoreTrailingBlanks_((flags & scIgnoreTrailingBlanks) != 0)
{
    const char* p = pattern_.Buffer();
    if (!p) return;
    // Read as Compare reads the text it is given.
    while (length_ < pattern_.Length() && p[length_]) ++length_;
    if (ignoreTrailingBlanks_)
        while (length_ > 0 && p[length_ - 1] == ' ') --length_;
    const LikeParts parts = SplitLike(p, length_);
    headLength_ = parts.headLength;
    middleStart_ = parts.middleStart;
    middleLength_ = parts.middleLength;
    tailStart_ = parts.tailStart;
    tailLength_ = parts.tailLength;
}

// Unlike in Compare, a negative length counts as 0 and not as NUL-terminated text; text needs no
// terminator, as memchr stays within length.
bool clsLikePattern::Matches(const char* text, int length) const
{
    if (!text || absent_) return !text && absent_;
    const void* nul = length > 0 ? std::memchr(text, 0, static_cast<std::size_t>(length)) : nullptr;
    int n = nul ? static_cast<int>(static_cast<const char*>(nul) - text) : (length > 0 ? length : 0);
    if (ignoreTrailingBlanks_)
        while (n > 0 && text[n - 1] == ' ') --n;
    if (n == 0 || length_ == 0) return n == 0 && length_ == 0;
    return MatchesLike(text, n, pattern_.Buffer(),
                       {headLength_, middleStart_, middleLength_, tailStart_, tailLength_});
}

// With an empty but allocated argument, Contains is true while StartsWith and EndsWith are false.
bool clsString::Contains(const clsString& other) const { return Compare(other, scContains) != 0; }
bool clsString::StartsWith(const clsString& other) const { return Compare(other, scStartsWith) != 0; }
bool clsString::EndsWith(const clsString& other) const { return Compare(other, scEndsWith) != 0; }

// ---- positional readers and varints ----

char clsString::ReadChar(int& pos) const
{
    // The position -1 marks the end; the returned 0 alone does not, because the content may hold
    // NUL bytes.
    if (pos < 0 || pos >= length_) {
        pos = -1;
        return 0;
    }
    return buffer_[pos++];
}

// Reads 8 bytes, least significant first, on any platform: 01 02 and six zero bytes give 513. With
// fewer than 8 left it returns 0 and moves pos to the end.
int64_t clsString::ReadInt64(int& pos) const
{
    if (pos < 0 || length_ - pos < 8) {
        pos = length_;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(buffer_[pos + i]);
    pos += 8;
    return static_cast<int64_t>(v);
}

uint64_t clsString::ReadVarUInt64(int& pos) const
{
    if (pos < 0 || pos >= length_) return 0;
    uint64_t v = 0;
    for (int shift = 0; pos < length_; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(buffer_[pos++]);
        // Bits past the 64th are dropped, as shifting by 64 or more is undefined, but the bytes
        // are still consumed up to the one without bit 7. AC 02 gives 44 + (2 << 7) = 300.
        if (shift < 64) v |= static_cast<uint64_t>(b & 0x7F) << shift;
        if (!(b & 0x80)) break;
    }
    return v;
}

// pos advances by n even when fewer bytes are left, so a pos beyond the length tells the caller
// that data was short: 10 bytes, pos 8 and n 5 return 2 bytes and pos 13. A negative n returns
// nothing and leaves pos alone.
clsString clsString::ReadBytes(const clsString& src, int& pos, int n)
{
    if (n < 0) return clsString();
    clsString r;
    if (pos >= 0 && pos < src.length_) {
        const int avail = src.length_ - pos;
        r.Assign(n < avail ? n : avail, src.buffer_ + pos, 0);
    }
    // A damaged length may be any int: past the end the position stops at the largest one.
    pos = (pos > 0 && n > INT_MAX - pos) ? INT_MAX : pos + n;
    return r;
}

clsString& clsString::AppendVarUInt(unsigned int value) { return AppendVarUInt64(value); }

clsString& clsString::AppendVarUInt64(uint64_t value)
{
    while (value >= 0x80) {
        AppendChar(static_cast<char>((value & 0x7F) | 0x80));
        value >>= 7;
    }
    // The last group has bit 7 clear, which ends the number for the reader; value 0 is written as
    // the single byte 00.
    return AppendChar(static_cast<char>(value));
}

// ---- whole files ----

int clsString::LoadFromFile(const clsString& path)
{
    Clear(true, false);
    if (path.IsEmpty()) return 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return 0;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long size = std::ftell(f);
        // The upper limit keeps the size, enlarged by half in Reserve, within an int.
        if (size > 0 && size <= 0x7FFFFFF0L / 2 && std::fseek(f, 0, SEEK_SET) == 0 &&
            Reserve(static_cast<int>(size), true, false)) {
            if (std::fread(buffer_, 1, size, f) == static_cast<size_t>(size)) {
                length_ = static_cast<int>(size);
                buffer_[length_] = 0;
            } else {
                // A short read leaves an empty string rather than part of the file.
                Clear(false, false);
            }
        }
    }
    std::fclose(f);
    return length_;
}

bool clsString::SaveToFile(const clsString& path, bool overwrite)
{
    if (path.IsEmpty()) return false;
    if (overwrite) {
        // Replace the file only once the new content is safely written.
        ReplacingFile out(path.c_str());
        if (!out.IsOpen()) return false;
        // Kept in a variable so that Commit, which comes first in the return, also runs when there
        // was nothing to write.
        const bool written = !IsEmpty() && out.Write(buffer_, length_);
        // An empty string still empties the file, but reports that nothing was written.
        return out.Commit() && written;
    }
    // Adds to the end of the file and creates it when it does not exist.
    std::FILE* f = std::fopen(path.c_str(), "ab+");
    if (!f) return false;
    bool ok = !IsEmpty() && std::fwrite(buffer_, 1, length_, f) == static_cast<size_t>(length_);
    // Buffered bytes may reach the disk only on closing, so a failure there counts as a failed
    // write.
    if (std::fclose(f) != 0) ok = false;
    return ok;
}

} // namespace quilbase
