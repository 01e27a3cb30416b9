// Text operations of clsString: tokens with quote rules, searching outside quotes, replacing,
// trimming, padding, case and quoting. Bytes are Windows-1252; only ToUpper and ToLower know
// the accented letters of that code page, every other rule treats a byte above 127 as neither
// letter nor digit.
#include "clsString.h"

#include "Baseutils.h"
#include "clsCStrings.h"

#include <cstring>
#include <utility>
#include <vector>

namespace quilbase {

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// The printable ASCII range without blank, letters and digits. The cast makes bytes above 127 fall
// outside it whether char is signed or not. Compact uses this to decide where a blank can go.
bool IsAsciiPunct(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u > 32 && u < 127 && !IsAsciiAlnum(c);
}

// A tab is not a blank here, so TrimBlanks and Compact leave tabs in place.
bool IsLineBlank(char c) { return c == ' ' || c == '\r' || c == '\n'; }

// The case pairs of Windows-1252, fixed so that the process locale never changes them.
unsigned char Cp1252Upper(unsigned char c)
{
    if (c >= 'a' && c <= 'z') return c - 32;
    // Lower and upper case lie 32 apart in this block, as in ASCII. 0xF7 is the division sign and
    // has no case. 0xDF, the sharp s, lies just below the range and keeps its value, since the
    // code page has no capital for it.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
    switch (c) {
    // These four pairs do not follow the distance of 32: 0x9A to 0x8A is 16, and 0xFF to 0x9F is
    // 96. Subtracting 32 from 0xFF would give 0xDF, a different letter.
    case 0x9A: return 0x8A; // š
    case 0x9C: return 0x8C; // œ
    case 0x9E: return 0x8E; // ž
    case 0xFF: return 0x9F; // ÿ
    default: return c;
    }
}

unsigned char Cp1252Lower(unsigned char c)
{
    if (c >= 'A' && c <= 'Z') return c + 32;
    // 0xD7 is the multiplication sign, the counterpart of the 0xF7 exception in Cp1252Upper. Both
    // must stay excluded, or changing case would turn one sign into the other.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
    switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
    }
}

int Folded(char c) { return Baseutils::FoldedByte(static_cast<unsigned char>(c)); }

// Compares exactly n bytes and does not stop at a NUL, unlike MatchesAt. The caller must make sure
// that both sides hold n bytes.
bool EqualFolded(const char* a, const char* b, int n)
{
    for (int i = 0; i < n; ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

// strncmp-like equality: bytes past a NUL common to both sides are not looked at.
bool MatchesAt(const char* a, const char* b, int n, bool caseSensitive)
{
    for (int i = 0; i < n; ++i) {
        if (caseSensitive ? a[i] != b[i] : Folded(a[i]) != Folded(b[i])) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

} // namespace

// ---- search ----

int clsString::IndexOf(char ch, int start) const
{
    // The scan ends at the first NUL even when length_ goes further, so looking for ch 0 gives -1.
    // Filter depends on this for embedded NUL bytes.
    if (!buffer_ || start < 0 || start >= length_) return -1;
    for (int i = start; i < length_ && buffer_[i]; ++i)
        if (buffer_[i] == ch) return i;
    return -1;
}

// Finds other without regard to case and returns its index, or -1. Only the start of a match has
// to lie outside quotes; the matched bytes themselves are not checked for quotes. Passing 0 for
// both quote characters turns the quote rule off.
int clsString::FindOutsideQuotes(const clsString& other, int start, char quote1, char quote2, bool markup) const
{
    const int n = other.length_;
    // This also covers a start behind the end: length_ - start is then negative and so smaller
    // than n.
    if (!buffer_ || start < 0 || length_ - start < n) return -1;
    char quote = 0;
    bool inTag = false;
    for (int i = start; i <= length_ - n; ++i) {
        const char c = buffer_[i];
        if (quote) {
            if (c != quote) continue;
            quote = 0; // the closing quote is compared like any other byte
        } else {
            // In markup, quotes count only between "<" and ">". An apostrophe in the text between
            // two tags, as in <b>don't</b>, must not open a quoted run that hides everything after
            // it.
            const bool quotesApply = !markup || inTag;
            if (quotesApply && c != 0 && (c == quote1 || c == quote2)) {
                quote = c;
                // An opening quote is passed over without being compared, so a match cannot begin
                // on it, while it can begin on the closing one.
                continue;
            }
            if (markup && c == '<') inTag = true;
            else if (markup && c == '>') inTag = false;
        }
        if (c != 0 && EqualFolded(buffer_ + i, other.buffer_, n)) return i;
    }
    return -1;
}

// Mode 1 counts the run of ch at the start, mode 2 the run at the end, and other modes count
// through the whole text. For "..a." and '.', mode 0 gives 3, mode 1 gives 2 and mode 2 gives 1.
// Quote characters and what they enclose are neither counted nor end a run, so a ch equal to quote
// gives 0.
int clsString::CountChar(char ch, int mode, char quote) const
{
    if (!buffer_) return 0;
    int end = 0;
    while (end < length_ && buffer_[end]) ++end;
    int count = 0;
    bool quoted = false;
    const bool backwards = mode == 2;
    for (int k = 0; k < end; ++k) {
        // Mode 2 walks the same loop from the last byte before the first NUL towards the front.
        const char c = buffer_[backwards ? end - 1 - k : k];
        if (quote && c == quote) {
            quoted = !quoted;
        } else if (!quoted) {
            if (c == ch) ++count;
            else if (mode == 1 || mode == 2) break;
        }
    }
    return count;
}

clsString clsString::TextBetween(const clsString& text, const clsString& open, const clsString& close, int start,
                                 int mode, int* foundAt)
{
    // Mode 0 ignores quotes, mode 2 honours them only inside tags, and other modes honour them
    // everywhere.
    char q1 = '\'', q2 = '"';
    bool markup = mode == 2;
    if (mode == 0) q1 = q2 = 0;
    if (foundAt) *foundAt = -1;
    const int at = text.FindOutsideQuotes(open, start, q1, q2, markup);
    if (at < 0) return clsString();
    const int from = at + open.length_;
    const int to = text.FindOutsideQuotes(close, from, q1, q2, markup);
    if (to < 0) return clsString();
    // Set only once both ends are found, so a caller can tell an empty content (index of the open
    // text) from no match (-1); both return an empty string. In "a[b]c" with "[" and "]", at is 1,
    // from is 2 and to is 3, which gives "b" and foundAt 1.
    if (foundAt) *foundAt = at;
    if (to <= from) return clsString();
    clsString r;
    r.Assign(to - from, text.buffer_ + from, 0);
    return r;
}

// ---- tokens ----

clsString clsString::NextToken(const clsString& src, char sep, int& pos, bool protectQuoted, bool skipEmpty,
                               char quote)
{
    // pos is the caller's cursor. After a call it stands behind the separator, or is -1 when the
    // text is used up. The last token comes back together with -1, so a caller must use the token
    // before testing pos: "a,b" gives "a" with pos 2, then "b" with pos -1. "a," gives "a" with -1
    // at once, with no empty token after the last separator.
    const int len = src.length_;
    const char* p = src.buffer_;
    for (;;) {
        if (!p || pos < 0 || pos >= len) {
            pos = -1;
            return clsString();
        }
        // A token that begins with a double quote is quoted by that character even when quote
        // names another one. The choice is made anew for each token.
        const char tokenQuote = (p[pos] == quote || p[pos] == '"') ? p[pos] : quote;
        const int start = pos;
        bool inside = false;
        while (pos < len && p[pos]) {
            const char c = p[pos];
            // A separator that is the very last byte ends the token even inside quotes, so a quote
            // left open does not pull the final separator into the token.
            if (c == sep && !(protectQuoted && inside && pos != len - 1)) break;
            if (c == tokenQuote) inside = !inside;
            ++pos;
        }
        if (pos > start) {
            clsString token;
            token.Assign(pos - start, p + start, 0);
            ++pos;
            if (pos >= len) pos = -1;
            return token;
        }
        // Nothing was read, so pos stands on a separator or a NUL. Stepping over it is what lets
        // the loop move on when empty tokens are skipped.
        ++pos;
        if (!skipEmpty) {
            if (pos >= len) pos = -1;
            return clsString();
        }
    }
}

clsString clsString::FirstToken(char sep) const
{
    // Empty tokens are not skipped, so a text that begins with sep gives an empty result rather
    // than its second field.
    int pos = 0;
    return NextToken(*this, sep, pos, false, false);
}

// count is zero-based and relative to pos: on "a;b;c" with pos 0, count 1 gives "b" and leaves pos
// at 4. A negative count reads nothing and leaves pos alone.
clsString clsString::TokenAt(const clsString& src, char sep, int& pos, int count)
{
    clsString token;
    for (int i = 0; i <= count; ++i) {
        token = NextToken(src, sep, pos);
        // Once the text is exhausted every further token is empty.
        if (pos < 0 && i < count) return clsString();
    }
    return token;
}

clsString clsString::AfterFirst(char ch, bool emptyWhenAbsent) const
{
    const int at = IndexOf(ch, 0);
    if (at < 0) return emptyWhenAbsent ? clsString() : *this;
    return FromPos(at + 1);
}

clsString clsString::AfterLast(char ch, bool flag) const
{
    clsString r(*this);
    r.KeepAfterLast(ch, flag);
    return r;
}

clsString clsString::BeforeLast(char ch, bool flag) const
{
    clsString r(*this);
    r.KeepBeforeLast(ch, flag);
    return r;
}

// Without ch the text stays whole. flag matters only when ch is the last byte: "a/b/" then becomes
// empty with flag and stays "a/b/" without it. "a/b/c" becomes "c" either way. The new length is
// returned.
int clsString::KeepAfterLast(char ch, bool flag)
{
    if (!buffer_) return 0;
    int at = length_ - 1;
    while (at >= 0 && buffer_[at] != ch) --at;
    if (at < 0) return length_;
    if (at == length_ - 1) {
        if (flag) Clear(false, false);
        return length_;
    }
    Delete(0, at + 1);
    return length_;
}

// Here flag decides the case where ch is absent. DirectoryOf passes true, so a bare file name has
// an empty directory; FileName passes false, so a name without a dot is kept whole.
int clsString::KeepBeforeLast(char ch, bool flag)
{
    if (!buffer_) return 0;
    int at = length_ - 1;
    while (at >= 0 && buffer_[at] != ch) --at;
    if (at < 0) {
        if (flag) Clear(false, false);
        return length_;
    }
    Truncate(at);
    return length_;
}

// Can be called repeatedly to walk through several pairs: on "f(a)(b)" pos 0 gives "a" and pos 4,
// and the next call gives "b" and pos -1. Nested pairs are not counted, and without a close the
// rest of the text is returned.
clsString clsString::Between(char open, char close, int& pos) const
{
    const int at = IndexOf(open, pos);
    if (at < 0) {
        pos = -1;
        return clsString();
    }
    pos = at + 1;
    // With empty tokens skipped, "()" would run on past its close and return text from outside the
    // pair.
    return NextToken(*this, close, pos, false, false);
}

// Copies up to the first NUL, while SubString goes by length_. AfterFirst and Right take their
// result from here and share this rule.
clsString clsString::FromPos(int pos) const
{
    if (!buffer_ || pos < 0 || pos >= length_) return clsString();
    int end = pos;
    while (end < length_ && buffer_[end]) ++end;
    clsString r;
    r.Assign(end - pos, buffer_ + pos, 0);
    return r;
}

// ---- replacing ----

clsString& clsString::Replace(const clsString& text, const clsString& with, bool firstOnly, bool caseSensitive,
                              bool wordStart, bool (*stop)())
{
    // Works in two passes: the first collects the match positions, the second rewrites the text
    // once with a known final length. Until the second pass begins the text is untouched, so each
    // early return leaves it as it was.
    if (IsEmpty() || text.IsEmpty()) return *this;
    // Rewriting the buffer would change the search text or the replacement while it is still being
    // read, so an argument that is this very string is handled through copies.
    if (&text == this || &with == this) {
        const clsString t(text), w(with);
        return Replace(t, w, firstOnly, caseSensitive, wordStart, stop);
    }
    constexpr int kPiece = 1 << 20;
    const int tl = text.length_;
    const int wl = with.length_;
    std::vector<int> matches;
    for (int i = 0, nextPiece = kPiece; i <= length_ - tl;) {
        // stop is asked about once per 2^20 bytes searched, and not at all for shorter texts or
        // during the rewrite. A true answer drops the matches found so far.
        if (stop && i >= nextPiece) {
            if (stop()) return *this;
            nextPiece = i + kPiece;
        }
        // Only the byte before the match is tested, not the one after: "cat" is found in "a cat"
        // and "catalog" but not in "bobcat".
        const bool startsWord = !wordStart || i == 0 || buffer_[i - 1] == ' ' || !IsAsciiAlnum(buffer_[i - 1]);
        if (startsWord && MatchesAt(buffer_ + i, text.buffer_, tl, caseSensitive)) {
            matches.push_back(i);
            if (firstOnly) break;
            // Matches do not overlap: searching "aa" in "aaa" finds only index 0. The rewrite
            // relies on each match starting at or after the end of the one before.
            i += tl;
        } else {
            ++i;
        }
    }
    if (matches.empty()) return *this;
    // Calculated in 64 bits because the product can exceed an int: a million matches that each
    // grow by 10,000 bytes add 10^10. The limit is tested before the value is narrowed.
    const long long grown = static_cast<long long>(length_) + static_cast<long long>(matches.size()) * (wl - tl);
    if (grown > kMaxStringLength * 16LL) return *this;
    const int newLength = static_cast<int>(grown);
    if (wl > tl) {
        clsString out;
        // The growing case builds a second block, so a failed reservation leaves the original
        // intact. The 2 extra bytes belong to the pair of NULs written behind the text.
        if (!out.Reserve(newLength + 2, false, false)) return *this;
        int from = 0, to = 0;
        for (const int m : matches) {
            std::memcpy(out.buffer_ + to, buffer_ + from, m - from);
            to += m - from;
            if (wl) std::memcpy(out.buffer_ + to, with.buffer_, wl);
            to += wl;
            from = m + tl;
        }
        std::memcpy(out.buffer_ + to, buffer_ + from, length_ - from);
        out.length_ = newLength;
        out.buffer_[newLength] = 0;
        out.buffer_[newLength + 1] = 0;
        // Swapping all three members hands the finished block to this string and the old one to
        // out. They must change together, since length_ and capacity_ describe the block in
        // buffer_.
        std::swap(buffer_, out.buffer_);
        std::swap(length_, out.length_);
        std::swap(capacity_, out.capacity_);
        return *this;
    }
    // Shrinking or equal: every write lands at or before the byte it replaces.
    int to = matches.front();
    // Bytes before the first match stay where they are. With "--" replaced by "-" in "a--b--c",
    // the matches are 1 and 4: "-" goes to 1, "b" moves from 3 to 2, "-" goes to 3 and "c" moves
    // from 6 to 4, which gives "a-b-c" with length 7 - 2 = 5.
    for (size_t k = 0; k < matches.size(); ++k) {
        const int m = matches[k];
        if (wl) std::memcpy(buffer_ + to, with.buffer_, wl);
        to += wl;
        const int from = m + tl;
        const int next = k + 1 < matches.size() ? matches[k + 1] : length_;
        // Source and target can overlap when the gap between two matches is longer than the shift,
        // so memcpy would not do here.
        std::memmove(buffer_ + to, buffer_ + from, next - from);
        to += next - from;
    }
    length_ = newLength;
    buffer_[length_] = 0;
    buffer_[length_ + 1] = 0; // the block always holds capacity + 3 bytes
    return *this;
}

clsString clsString::Replaced(const clsString& text, const clsString& with, bool firstOnly, bool caseSensitive,
                              bool wordStart) const
{
    clsString r(*this);
    r.Replace(text, with, firstOnly, caseSensitive, wordStart);
    return r;
}

clsString clsString::ReplaceChar(char from, char to, bool bothCases) const
{
    clsString r(*this);
    char other = from;
    // Only ASCII letters have a second case here; an accented letter matches just its own byte.
    // Since from is known to be a letter, being at or above 'a' means lower case.
    if (bothCases && IsAsciiLetter(from)) other = (from >= 'a') ? AsciiUpper(from) : AsciiLower(from);
    for (int i = 0; i < r.length_; ++i)
        if (r.buffer_[i] == from || r.buffer_[i] == other) r.buffer_[i] = to;
    return r;
}

// ---- trimming, padding, cutting ----

clsString& clsString::Trim(char ch, bool both, bool rightOnly)
{
    // rightOnly wins over both. With neither set only the left side is trimmed, which is how
    // TrimLeft calls it. Cutting the right side first leaves fewer bytes to move when the front is
    // deleted.
    if (!buffer_) return *this;
    if (both || rightOnly) {
        int end = length_;
        while (end > 0 && buffer_[end - 1] == ch) --end;
        Truncate(end);
    }
    if (!rightOnly) {
        int start = 0;
        while (start < length_ && buffer_[start] == ch) ++start;
        if (start > 0) Delete(0, start);
    }
    return *this;
}

clsString& clsString::TrimLeft(char ch) { return Trim(ch, false, false); }
clsString& clsString::TrimRight(char ch) { return Trim(ch, false, true); }

// The right side is trimmed in either case; left adds the front.
clsString& clsString::TrimBlanks(bool left)
{
    if (!buffer_) return *this;
    int end = length_;
    while (end > 0 && IsLineBlank(buffer_[end - 1])) --end;
    Truncate(end);
    if (left) {
        int start = 0;
        while (start < length_ && IsLineBlank(buffer_[start])) ++start;
        if (start > 0) Delete(0, start);
    }
    // Finally brings length_ back to the first NUL, so bytes behind an embedded NUL are dropped as
    // well.
    Truncate(static_cast<int>(std::strlen(buffer_)));
    return *this;
}

// Gives the text exactly the requested width, so a longer text loses its end. A negative width
// counts as 0 and empties it.
clsString& clsString::PadRight(char fill, int width)
{
    if (width < 0) width = 0;
    if (length_ > width) {
        Truncate(width);
        return *this;
    }
    if (length_ < width) *this += Fill(fill, width - length_);
    return *this;
}

clsString& clsString::PadLeft(char fill, int width)
{
    if (width < 0) width = 0;
    // The surplus is cut from the front, so the last characters survive: "12345" at width 3
    // becomes "345", and "7" padded with '0' becomes "007".
    if (length_ > width) return Delete(0, length_ - width);
    if (length_ < width) {
        clsString front = Fill(fill, width - length_);
        front += *this;
        *this = std::move(front);
    }
    return *this;
}

clsString clsString::Fill(char ch, int count)
{
    clsString r;
    // A failed reservation gives an empty string, not a shorter one. SetHex compares the length
    // with its width for this reason before it writes into the buffer.
    if (count <= 0 || !r.Reserve(count, false, false)) return r;
    std::memset(r.buffer_, ch, count);
    r.length_ = count;
    r.buffer_[count] = 0;
    return r;
}

clsString clsString::Left(int n) const
{
    if (n <= 0 || !buffer_) return clsString();
    clsString r;
    r.Assign(n < length_ ? n : length_, buffer_, 0);
    return r;
}

clsString clsString::Right(int n) const
{
    // Asking for more than there is gives an empty string, whereas Left returns the whole text in
    // that case.
    if (n < 0 || n > length_) return clsString();
    return FromPos(length_ - n);
}

clsString clsString::Mid(int start) const { return SubString(start, -1); }

clsString clsString::SubString(int start, int count) const
{
    if (!buffer_ || start < 0 || start >= length_) return clsString();
    const int avail = length_ - start;
    // A negative count means up to the end, which is what Mid passes; a count that is too large is
    // cut to what is available.
    if (count < 0 || count > avail) count = avail;
    clsString r;
    r.Assign(count, buffer_ + start, 0);
    return r;
}

clsString clsString::CopyOf(const clsString* p) { return p ? *p : clsString(); }

// Swaps blocks from both ends towards the middle and keeps the byte order within a block: "AABBCC"
// with size 2 becomes "CCBBAA", the middle block being swapped with itself. The first test
// requires room for two blocks and so also stops an empty string.
clsString& clsString::ReverseBlocks(int size)
{
    if (size <= 0 || length_ / 2 < size) return *this;
    for (int front = 0; front < length_ / 2; front += size) {
        char* a = buffer_ + front;
        char* b = buffer_ + length_ - front - size;
        // Byte by byte, so blocks that overlap in the middle of an odd layout stay well defined.
        for (int j = 0; j < size; ++j) std::swap(a[j], b[j]);
    }
    return *this;
}

// ---- case and quoting ----

clsString clsString::ToUpper() const
{
    clsString r(*this);
    for (int i = 0; i < r.length_; ++i)
        r.buffer_[i] = static_cast<char>(Cp1252Upper(static_cast<unsigned char>(r.buffer_[i])));
    return r;
}

clsString clsString::ToLower() const
{
    clsString r(*this);
    for (int i = 0; i < r.length_; ++i)
        r.buffer_[i] = static_cast<char>(Cp1252Lower(static_cast<unsigned char>(r.buffer_[i])));
    return r;
}

clsString clsString::UpperFirst() const
{
    clsString r(*this);
    if (r.length_ > 0) r.buffer_[0] = AsciiUpper(r.buffer_[0]);
    return r;
}

// Lowers everything, then raises the first character of each run of ASCII letters and digits. A
// digit can start a run, so "3RD STREET" becomes "3rd Street"; other bytes end one, so "o'neil"
// becomes "O'Neil".
clsString clsString::Capitalize() const
{
    clsString r = ToLower();
    bool inRun = false;
    for (int i = 0; i < r.length_; ++i) {
        const bool alnum = IsAsciiAlnum(r.buffer_[i]);
        if (alnum && !inRun) r.buffer_[i] = AsciiUpper(r.buffer_[i]);
        inRun = alnum;
    }
    return r;
}

// Encloses the text in q and doubles each q within it, so a"b becomes "a""b". Unquote with
// removeEnclosing undoes this. A q of 0 returns the text as it is.
clsString clsString::Quote(char q) const
{
    if (!q) return *this;
    clsString r;
    r.Reserve(length_ + 2, false, false);
    r.AppendChar(q);
    for (int i = 0; i < length_; ++i) {
        if (buffer_[i] == q) r.AppendChar(q);
        r.AppendChar(buffer_[i]);
    }
    r.AppendChar(q);
    return r;
}

clsString& clsString::Unquote(bool removeEnclosing, char q)
{
    if (!buffer_) return *this;
    // With q 0 both kinds of quote are handled until an opening one settles which it is.
    char set1 = q ? q : '\'';
    char set2 = q ? q : '"';
    const int n = static_cast<int>(std::strlen(buffer_));
    int out = 0;
    for (int i = 0; i < n; ++i) {
        const char c = buffer_[i];
        if (c == set1 || c == set2) {
            // The edges are tested before doubled quotes are joined; otherwise an empty quoted
            // text, two quotes in a row, would come out as one quote. For "a""b" the first and
            // last quotes are dropped and the inner pair becomes one, which gives a"b.
            const bool edge = i == 0 || i == n - 1;
            if (removeEnclosing && edge) {
                if (i == 0) set1 = set2 = c; // only the opening kind quotes from here on
                continue;
            }
            if (i + 1 < n && buffer_[i + 1] == c) ++i;
        }
        // Rewriting in place works because out cannot pass i: each step reads at least as many
        // bytes as it writes.
        buffer_[out++] = c;
    }
    buffer_[out] = 0;
    length_ = out;
    return *this;
}

// ---- filters ----

clsString& clsString::RemoveChar(char ch)
{
    if (!buffer_) return *this;
    int out = 0;
    for (int i = 0; i < length_; ++i)
        if (buffer_[i] != ch) buffer_[out++] = buffer_[i];
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

clsString clsString::WithoutChar(char ch) const
{
    clsString r(*this);
    r.RemoveChar(ch);
    return r;
}

// Bytes not in allowed become replacement, or are dropped when it is 0. An embedded NUL counts as
// not allowed, since IndexOf does not find it.
clsString& clsString::Filter(const clsString& allowed, char replacement)
{
    if (!buffer_) return *this;
    if (&allowed == this) return *this; // every byte of the string is allowed by itself
    int out = 0;
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        if (allowed.IndexOf(c, 0) >= 0) buffer_[out++] = c;
        else if (replacement) buffer_[out++] = replacement;
    }
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

clsString& clsString::FilterAlnum(char replacement, char extra)
{
    if (!buffer_) return *this;
    int out = 0;
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        if (IsAsciiAlnum(c) || (extra && c == extra)) buffer_[out++] = c;
        else if (replacement) buffer_[out++] = replacement;
    }
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

// Turns each run of blanks outside quotes into one space. A run at the start also leaves one
// space, while those at the end are removed.
clsString& clsString::Compact(bool tightPunctuation)
{
    if (!buffer_) return *this;
    int end = 0;
    while (end < length_ && buffer_[end]) ++end;
    int out = 0;
    for (int i = 0; i < end;) {
        const char c = buffer_[i];
        if (IsLineBlank(c)) {
            while (i < end && IsLineBlank(buffer_[i])) ++i;
            // Looks at the last byte written, so only a blank after punctuation goes, not one
            // before it: "a , b" becomes "a ,b" when tight. After "*" the space is kept.
            const bool afterPunct = out > 0 && IsAsciiPunct(buffer_[out - 1]) && buffer_[out - 1] != '*';
            if (!(tightPunctuation && afterPunct)) buffer_[out++] = ' ';
        } else if (c == '"' || c == '\'') {
            // Quoted text is copied unchanged with its quotes. Without a closing quote this runs
            // to the end of the text.
            buffer_[out++] = buffer_[i++];
            while (i < end && buffer_[i] != c) buffer_[out++] = buffer_[i++];
            if (i < end) buffer_[out++] = buffer_[i++];
        } else {
            buffer_[out++] = buffer_[i++];
        }
    }
    while (out > 0 && buffer_[out - 1] == ' ') --out;
    length_ = out;
    buffer_[out] = 0;
    return *this;
}

clsString clsString::Compacted(bool tightPunctuation) const
{
    clsString r(*this);
    r.Compact(tightPunctuation);
    return r;
}

// ---- whole-text tokens ----

int clsString::Tokenize(const char* separators, clsCStrings& out, bool keepQuoted, char quote1, char quote2,
                        char escape, const char* openText, const char* closeText) const
{
    // Separators are handed to out as tokens of their own, and an empty token marks the end of the
    // text: "a, b" split at "," gives "a", ",", "b" and "".
    const clsString open(openText), close(closeText);
    out.Clear(true, true);
    const int n = length_;
    const char* p = buffer_ ? buffer_ : "";
    const size_t sepCount = separators ? std::strlen(separators) : 0;
    auto startsWith = [&](int at, const clsString& what) {
        // An empty text does not match anywhere, so an empty open text switches the delimiter
        // handling off.
        return !what.IsEmpty() && n - at >= what.length_ && std::memcmp(p + at, what.buffer_, what.length_) == 0;
    };
    auto add = [&](int from, int count) {
        clsString token;
        token.Assign(count, p + from, 0);
        out.AddValue(token);
    };
    int pending = 0;
    bool inDelimiters = false;
    for (int i = 0; i <= n;) {
        // Between the open and close texts neither quotes nor separators count; the content
        // becomes one token, blanks included.
        if (inDelimiters) {
            if (startsWith(i, close)) {
                add(pending, i - pending);
                pending = i + close.length_;
                i = pending;
                inDelimiters = false;
            } else {
                ++i;
            }
            continue;
        }
        if (startsWith(i, open)) {
            inDelimiters = true;
            pending = i + open.length_;
            i = pending;
            continue;
        }
        const char c = i < n ? p[i] : 0;
        if (i < n && c != 0 && (c == quote1 || c == quote2)) {
            int j = i + 1;
            bool closed = false;
            while (j < n) {
                const char d = p[j];
                // An escape takes the next byte with it, and a doubled quote stands for a quote
                // within the run, so neither ends it. j can land one past n after a final escape,
                // which the loop test handles.
                if ((escape && d == escape) || (d == c && j + 1 < n && p[j + 1] == c)) {
                    j += 2;
                } else if (d == c) {
                    closed = true;
                    break;
                } else {
                    ++j;
                }
            }
            if (!closed) {
                // A run left open ends the text; only an escaped dialect keeps what it read.
                if (keepQuoted && escape) add(pending, n - pending);
                // This return comes before the step that adds the empty end token.
                return out.Count();
            }
            if (keepQuoted) {
                // The token starts at pending, so it carries both quotes and any text directly
                // before the run. Without keepQuoted the run simply stays part of the piece that
                // the next separator ends.
                add(pending, j + 1 - pending);
                pending = j + 1;
            }
            i = j + 1;
            continue;
        }
        const bool atEnd = i == n;
        // The loop runs to i == n so that the end of the text closes the last piece just as a
        // separator would.
        if (atEnd || (c != 0 && sepCount && std::memchr(separators, c, sepCount))) {
            // Two separators in a row give no empty piece between them, but a piece made only of
            // spaces is still added, trimmed to nothing.
            if (i > pending) {
                clsString piece;
                piece.Assign(i - pending, p + pending, 0);
                piece.Trim(' ', true, false);
                out.AddValue(piece);
            }
            add(i, atEnd ? 0 : 1);
            pending = i + 1;
        }
        ++i;
    }
    return out.Count();
}

} // namespace quilbase
