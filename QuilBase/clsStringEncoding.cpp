// The encodings a text meets at the system's borders (UTF-8, entities, URL parts, C escapes,
// hexadecimal, Base64), the MD5 digest and the keyed transforms of stored values.
#include "clsString.h"
#include "Windows1252.h"
#include "BackslashEscapes.h"
#include "TextEncoding.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quilbase {

namespace {

const char kHexUpper[] = "0123456789ABCDEF";
const char kHexLower[] = "0123456789abcdef";
// A character's position is its 6-bit value. Base64Encode indexes the table and Base64Value
// searches it, so the order of the characters is the encoding itself.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// One character and its entity. HtmlEncode looks up by ch, HtmlDecode by text.
struct Entity {
    char ch;
    const char* text;
    // Length of text without the terminator. It is the byte count for both the append and the
    // memcmp, so it must match the literal: "&amp;" is 5.
    int length;
};

// Filled once at start-up, beside EmptyString.
const Entity kEntities[] = {
    {'&', "&amp;", 5}, {'<', "&lt;", 4}, {'\'', "&apos;", 6}, {'"', "&quot;", 6},
    {'>', "&gt;", 4},  {'\r', "&#13;", 5}, {'\n', "&#10;", 5}};

int HexValue(char c)
{
    // Read without validation: a digit or an upper-case letter minus 55.
    if (c >= '0' && c <= '9') return c - '0';
    // Folds lower case onto upper case first, so that one subtraction serves both: 'f' becomes
    // 'F', which is 70, and 70 - 55 = 15. Callers that must reject other characters use HexDigit
    // instead.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return static_cast<unsigned char>(c) - 55;
}

int Base64Value(char c)
{
    // strchr also finds the terminator, so a zero byte would come out as 64, outside the 6-bit
    // range; it is tested first. Characters outside the alphabet count as 0, the same as 'A'.
    const char* p = c ? std::strchr(kBase64, c) : nullptr;
    return p ? static_cast<int>(p - kBase64) : 0;
}

// Advances state by a fixed constant per call and mixes a copy of it into the result. As the state
// itself is never mixed, word k can be reached directly by adding the constant k times, which
// XorKeyStream relies on.
uint64_t NextKeyWord(uint64_t& state)
{
    // splitmix64: a fixed, well-mixed stream of words from the key.
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// XORs sizeof(Word) bytes in place. The copies through memcpy allow any alignment of buffer, and
// since both sides are loaded in the same byte order the result is the same on every platform.
template <typename Word>
void XorBlock(char* buffer, const unsigned char* stream)
{
    Word a, b;
    std::memcpy(&a, buffer, sizeof a);
    std::memcpy(&b, stream, sizeof b);
    a ^= b;
    std::memcpy(buffer, &a, sizeof a);
}

// The first words of the key's stream, as bytes.
template <int kHeadWords>
void FillHead(uint64_t key, unsigned char* head)
{
    uint64_t state = key;
    for (int w = 0; w < kHeadWords; ++w) {
        const uint64_t word = NextKeyWord(state);
        // Lowest byte first, whatever the platform's byte order. The loops for longer values in
        // XorKeyStream use the same order, so the stream continues without a seam after the head.
        for (int j = 0; j < 8; ++j) head[8 * w + j] = static_cast<unsigned char>(word >> (8 * j));
    }
}

// XORs the buffer with the stream that belongs to the key. Applying it twice with the same key
// gives back the original bytes, so one function serves both directions. Key 0 leaves the bytes as
// they are, and so does a null buffer or a length below 1.
void XorKeyStream(uint64_t key, char* buffer, int n)
{
    if (key == 0 || !buffer || n <= 0) return;
    // Every stored value starts the stream afresh from the key, so the stream's head is kept
    // for the key last used: most values are shorter than it.
    constexpr int kHeadWords = 8;
    constexpr int kHead = 8 * kHeadWords;
    // Ties the head used here to the one clsKeyStreamHead holds; both must cover the same number
    // of bytes.
    static_assert(kHead == clsKeyStreamHead::kBytes);
    // The initial 0 means that no head has been built yet. It cannot be mistaken for a real key,
    // because key 0 has already returned above. Being thread_local, the cached head needs no lock.
    thread_local uint64_t headKey = 0;
    thread_local unsigned char head[kHead];
    if (headKey != key) {
        FillHead<kHeadWords>(key, head);
        headKey = key;
    }
    const int first = n < kHead ? n : kHead;
    int j = 0;
    // Takes the head in steps of 8, then at most one of 4, then single bytes. For n = 13 that is
    // bytes 0 to 7, 8 to 11, and 12.
    for (; j + 8 <= first; j += 8) XorBlock<uint64_t>(buffer + j, head + j);
    if (j + 4 <= first) {
        XorBlock<uint32_t>(buffer + j, head + j);
        j += 4;
    }
    for (; j < first; ++j) buffer[j] ^= static_cast<char>(head[j]);
    if (n <= kHead) return;
    // The state as it stands after the eight words of the head, since each word adds the constant
    // once. The head is therefore not generated again for long values.
    uint64_t state = key + kHeadWords * 0x9E3779B97F4A7C15ull;
    int i = kHead;
    // Byte j of a word goes with byte j of the block: whole blocks as little-endian words.
    if constexpr (std::endian::native == std::endian::little) {
        // For n = 100 this loop handles bytes 64 to 95 as four words and leaves 96 to 99 to the
        // loop below, which takes the next word of the same state.
        for (; i + 8 <= n; i += 8) {
            uint64_t block;
            std::memcpy(&block, buffer + i, 8);
            block ^= NextKeyWord(state);
            std::memcpy(buffer + i, &block, 8);
        }
    }
    // Handles the last incomplete word, and on a big-endian platform everything beyond the head.
    // The shift picks the bytes lowest first, which gives the same result as the whole-word loop.
    for (; i < n; i += 8) {
        const uint64_t word = NextKeyWord(state);
        for (int j = 0; j < 8 && i + j < n; ++j) buffer[i + j] ^= static_cast<char>(word >> (8 * j));
    }
}

// ---- MD5 (RFC 1321) ----

struct Md5 {
    // The running state, starting from the standard's initial values. Block adds to it, so blocks
    // must be passed in the order of the message.
    uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

    // s must lie between 1 and 31, as a shift by 32 would be undefined. The values in S run from 4
    // to 23.
    static uint32_t Rotl(uint32_t x, int s) { return (x << s) | (x >> (32 - s)); }

    // Mixes exactly 64 bytes from p into the state. Padding is the caller's task; MD5 below does
    // it.
    void Block(const unsigned char* p)
    {
        static const uint32_t K[64] = {
            0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
            0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
            0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
            0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
            0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
            0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
            0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
            0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
        static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                  5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                  4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                  6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
        uint32_t m[16];
        // Assembles the words lowest byte first by shifting, so the digest does not depend on the
        // platform's byte order. The top byte is widened to unsigned first, to keep it out of an
        // int's sign bit.
        for (int i = 0; i < 16; ++i)
            m[i] = p[4 * i] | (p[4 * i + 1] << 8) | (p[4 * i + 2] << 16) | (static_cast<uint32_t>(p[4 * i + 3]) << 24);
        uint32_t A = a, B = b, C = c, D = d;
        // Four rounds of 16 steps, each with its own mixing function and its own order g of the
        // message words. Step 16 reads word 81 % 16 = 1, step 32 word 101 % 16 = 5 and step 48
        // word 336 % 16 = 0.
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (B & C) | (~B & D);
                g = i;
            } else if (i < 32) {
                f = (D & B) | (~D & C);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = B ^ C ^ D;
                g = (3 * i + 5) % 16;
            } else {
                f = C ^ (B | ~D);
                g = (7 * i) % 16;
            }
            // Saves D before the rotation of the four variables overwrites it. B must be changed
            // after C has taken its old value, and A is still needed for the new B, so it is set
            // last.
            const uint32_t t = D;
            D = C;
            C = B;
            B = B + Rotl(A + f + K[i] + m[g], S[i]);
            A = t;
        }
        a += A;
        b += B;
        c += C;
        d += D;
    }
};

} // namespace

// ---- UTF-8 ----

int clsString::Utf8DecodeAt(int pos) const
{
    // 0 is also the result for a zero byte and for a byte that cannot start a sequence, so a
    // caller cannot tell these cases apart by the result.
    if (pos < 0 || pos >= length_) return 0;
    const unsigned char lead = static_cast<unsigned char>(buffer_[pos]);
    if (lead < 0x80) return lead;
    int follow;
    int code;
    // The number of leading 1 bits in the lead byte gives the sequence length, and the bits below
    // them start the code.
    if ((lead & 0xE0) == 0xC0) {
        follow = 1;
        code = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        follow = 2;
        code = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        follow = 3;
        code = lead & 0x07;
    } else {
        return 0; // a continuation byte, or a lead byte 11111xxx
    }
    // Each following byte adds six bits. E2 82 AC starts with 2, becomes 2 * 64 + 2 = 130 and then
    // 130 * 64 + 44 = 8364, which is U+20AC.
    for (int i = 1; i <= follow && pos + i < length_; ++i) {
        const unsigned char b = static_cast<unsigned char>(buffer_[pos + i]);
        if (b & 0x40) break;
        code = code * 64 + (b & 0x3F);
    }
    return code;
}

int clsString::Utf8Advance(int pos, int n) const
{
    if (n == 0) return pos;
    if (IsEmpty() || pos < 0 || pos > length_) return n > 0 ? pos + 1 : pos - 1;
    const int step = n > 0 ? 1 : -1;
    for (int k = 0; k < (n > 0 ? n : -n); ++k) {
        if (pos < 0 || pos >= length_) break;
        // Moves one byte, then on over continuation bytes (10xxxxxx), so the position comes to
        // rest on the start of a character or outside the text. In C3 A9 41, one step forward from
        // 0 passes 1 and stops at 2.
        pos += step;
        while (pos >= 0 && pos < length_ && (static_cast<unsigned char>(buffer_[pos]) & 0xC0) == 0x80) pos += step;
    }
    return pos;
}

int clsString::Utf8Next(int& pos) const
{
    // Decodes before moving, because both calls need the old position. The step does not depend on
    // the decoded code, so a byte that gives 0 is passed over too.
    const int code = Utf8DecodeAt(pos);
    pos = Utf8Advance(pos, 1);
    return code;
}

clsString clsString::Utf8ToAnsi() const
{
    clsString r;
    int pos = 0;
    while (pos >= 0 && pos < length_) {
        const int code = Utf8Next(pos);
        // Zero bytes and bytes that cannot start a sequence are left out of the result. The loop
        // still proceeds, as Utf8Next has already moved pos.
        if (code == 0) continue;
        r.AppendChar(static_cast<char>(UnicodeToWindows1252(code)));
    }
    return r;
}

clsString& clsString::RemoveBOM()
{
    if (length_ >= 3 && std::memcmp(buffer_, "\xEF\xBB\xBF", 3) == 0) Delete(0, 3);
    return *this;
}

// Tells whether the bytes need decoding as UTF-8, not merely whether they are valid. Pure ASCII
// gives false, since it reads the same either way. A leading byte order mark gives true at once,
// without a look at the rest.
bool IsUtf8Text(const char* bytes, int n)
{
    if (!bytes || n <= 0) return false;
    if (n >= 3 && std::memcmp(bytes, "\xEF\xBB\xBF", 3) == 0) return true;
    bool multiByte = false;
    for (int i = 0; i < n;) {
        const unsigned char lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        // The second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
        int follow = 0;
        unsigned char low = 0x80, high = 0xBF;
        // C0 and C1 are not accepted as lead bytes, because they could only start overlong forms
        // of ASCII characters.
        if (lead >= 0xC2 && lead <= 0xDF) {
            follow = 1;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            follow = 2;
            // E0 A0 80 is U+0800, the first code that needs three bytes, and ED 9F BF is U+D7FF,
            // the last before the surrogates. In the same way F0 90 starts at U+10000 and F4 8F
            // ends at U+10FFFF.
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            follow = 3;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off at the end makes the whole text fail. This test also keeps the loop
        // below inside the buffer.
        if (n - i <= follow) return false;
        for (int k = 1; k <= follow; ++k) {
            const unsigned char b = static_cast<unsigned char>(bytes[i + k]);
            if (b < (k == 1 ? low : 0x80) || b > (k == 1 ? high : 0xBF)) return false;
        }
        i += follow + 1;
        multiByte = true;
    }
    return multiByte;
}

// Text that IsUtf8Text does not recognise is returned unchanged, with a replaced count of 0. The
// count is optional; pass null to go without it.
clsString TextToAnsi(const clsString& bytes, int* replaced)
{
    if (replaced) *replaced = 0;
    if (!IsUtf8Text(bytes.Buffer(), bytes.Length())) return bytes;
    clsString text(bytes);
    text.RemoveBOM();
    clsString ansi = text.Utf8ToAnsi();
    // No multi-byte sequence holds a '?' byte: every '?' beyond the text's own stands for a lost character.
    const auto marks = [](const clsString& s) {
        return s.IsEmpty() ? 0 : static_cast<int>(std::count(s.Buffer(), s.Buffer() + s.Length(), '?'));
    };
    // The text's own question marks survive the conversion and appear in both counts. One before
    // and three after means two characters were lost.
    if (replaced) *replaced = marks(ansi) - marks(text);
    return ansi;
}

// ---- entities and escapes ----

clsString clsString::HtmlEncode(bool quoteResult, bool highBytes, bool basicOnly) const
{
    clsString r;
    // basicOnly takes the first two rows of kEntities, '&' and '<', so the order of the table
    // matters.
    const int pairs = basicOnly ? 2 : 7;
    // One pass gives the same text as replacing the table's characters one after the other,
    // since only the ampersand of an inserted entity could be met again and it comes first.
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        bool done = false;
        for (int k = 0; k < pairs && !done; ++k) {
            if (kEntities[k].ch == c) {
                r.Append(kEntities[k].text, kEntities[k].length);
                done = true;
            }
        }
        if (done) continue;
        // Writes the number of the byte, not a Unicode code point: byte E9 becomes &#233;.
        if (highBytes && static_cast<unsigned char>(c) > 127) {
            r += "&#";
            r += clsString() + static_cast<int>(static_cast<unsigned char>(c));
            r.AppendChar(';');
        } else {
            r.AppendChar(c);
        }
    }
    // Added after the loop, so the enclosing quotes are not turned into &quot; themselves.
    if (quoteResult) {
        r.InsertChar(0, '"');
        r.AppendChar('"');
    }
    return r;
}

clsString clsString::HtmlDecode(bool insideQuotesToo) const
{
    clsString r;
    bool quoted = false;
    int i = 0;
    while (i < length_) {
        const char c = buffer_[i];
        // Only a literal quote in the source toggles the state. A &quot; that is decoded further
        // down does not, as its character goes straight to the result.
        if (c == '"') quoted = !quoted;
        if (c != '&' || (quoted && !insideQuotesToo)) {
            r.AppendChar(c);
            ++i;
            continue;
        }
        if (i + 1 < length_ && buffer_[i + 1] == '#') {
            long long value = 0;
            int j = i + 2;
            for (; j < length_ && buffer_[j] != ';'; ++j) {
                value = value * 10 + (static_cast<unsigned char>(buffer_[j]) - 48);
                // Resetting to the marker on each further digit keeps the value from overflowing,
                // however many digits follow.
                if (value > 0x10FFFF || value < -0x10FFFF) value = 0x110000; // out of every code page
            }
            // Code points above 255 map to the code page's bytes or to '?'.
            const int code = (value >= 0 && value <= 0x10FFFF) ? static_cast<int>(value)
                                                               : static_cast<int>(((value % 256) + 256) % 256);
            r.AppendChar(static_cast<char>(UnicodeToWindows1252(code)));
            // Continues after the semicolon. Without one, the number has taken the rest of the
            // text and the loop ends.
            i = j < length_ ? j + 1 : j;
            continue;
        }
        bool matched = false;
        for (const Entity& e : kEntities) {
            // Decoded text is not looked at again, so "&amp;lt;" becomes "&lt;" and not "<". The
            // length test keeps memcmp inside the text.
            if (length_ - i >= e.length && std::memcmp(buffer_ + i, e.text, e.length) == 0) {
                r.AppendChar(e.ch);
                i += e.length;
                matched = true;
                break;
            }
        }
        if (!matched) ++i; // an unknown '&' is dropped
    }
    return r;
}

clsString clsString::UrlEncode() const
{
    static const char kReserved[] = " \"#$%&'+,/:;<=>?@[]\\^`{}|~";
    clsString r;
    for (int i = 0; i < length_; ++i) {
        const unsigned char c = static_cast<unsigned char>(buffer_[i]);
        // The percent sign is in the list, so UrlDecode can tell an escape from the text's own
        // '%'. The plus sign is too, as "%2B", and a space becomes "%20"; UrlDecode gives '+' no
        // special meaning. The size minus 1 leaves out the terminator.
        if (c < 32 || c > 127 || std::memchr(kReserved, c, sizeof kReserved - 1)) {
            r.AppendChar('%');
            r.AppendChar(kHexUpper[c >> 4]);
            r.AppendChar(kHexUpper[c & 15]);
        } else {
            r.AppendChar(static_cast<char>(c));
        }
    }
    return r;
}

clsString clsString::UrlDecode() const
{
    clsString r;
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        if (c != '%') {
            r.AppendChar(c);
            continue;
        }
        // An escape without both its digits ends the decoding, and what remains is dropped: "a%4"
        // gives "a". A complete one such as "%2F" gives 2 * 16 + 15 = 47, a slash.
        if (i + 2 >= length_) break;
        r.AppendChar(static_cast<char>(16 * HexValue(buffer_[i + 1]) + HexValue(buffer_[i + 2])));
        i += 2;
    }
    return r;
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Four hexadecimal digits at pos, or -1.
int Hex4(const clsString& s, int pos)
{
    if (pos < 0 || pos + 4 > s.Length()) return -1;
    int v = 0;
    for (int k = 0; k < 4; ++k) {
        const int d = HexDigit(s[pos + k]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

} // namespace

clsString UnescapeBackslashes(const clsString& s, bool unicode)
{
    clsString r;
    const int n = s.Length();
    for (int i = 0; i < n; ++i) {
        const char c = s[i];
        if (c != '\\') {
            r.AppendChar(c);
            continue;
        }
        // A backslash at the very end has nothing to escape and becomes a zero byte.
        if (i + 1 >= n) {
            r.AppendChar(0);
            break;
        }
        const char e = s[++i];
        switch (e) {
        case 'n': r.AppendChar('\n'); break;
        case 'r': r.AppendChar('\r'); break;
        case 't': r.AppendChar('\t'); break;
        case 'v': r.AppendChar('\v'); break;
        case 'b': r.AppendChar('\b'); break;
        case 'f': r.AppendChar('\f'); break;
        case '0': r.AppendChar(0); break;
        default:
            if (e == 'u' && unicode) {
                int code = Hex4(s, i + 1);
                // Without four valid digits only the 'u' is written, and the characters after it
                // are read as ordinary text.
                if (code < 0) {
                    r.AppendChar(e);
                    break;
                }
                // Leaves i on the last digit; the loop's own increment moves past it.
                i += 4;
                // Two escapes can form one character above U+FFFF: D83D and DE00 give 0x10000 +
                // (0x3D << 10) + 0x200 = 0x1F600. If the second is no low surrogate, it is left in
                // place and read as an escape of its own.
                if (code >= 0xD800 && code <= 0xDBFF && s[i + 1] == '\\' && s[i + 2] == 'u') {
                    const int low = Hex4(s, i + 3);
                    if (low >= 0xDC00 && low <= 0xDFFF) {
                        code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                        i += 6;
                    }
                }
                r.AppendChar(static_cast<char>(UnicodeToWindows1252(code)));
            } else if (e >= '1' && e <= '7') {
                // Digits missing at the end of the text count as 0.
                const int d2 = i + 1 < n ? s[i + 1] - '0' : 0;
                const int d3 = i + 2 < n ? s[i + 2] - '0' : 0;
                // "\101" gives 1 * 64 + 0 * 8 + 1 = 65, the letter A. The mask keeps values above
                // 255 within a byte.
                r.AppendChar(static_cast<char>(((e - '0') * 64 + d2 * 8 + d3) & 0xFF));
                i = i + 2 < n ? i + 2 : n;
            } else {
                r.AppendChar(e);
            }
        }
    }
    return r;
}

clsString clsString::UnescapeC() const { return UnescapeBackslashes(*this, false); }

// Gives a text without zero bytes, in which byte 1 occurs only as a marker: 0 becomes 1, 128 and 1
// becomes 1, 129. UnescapeLowBytes reverses it. Byte 1 has to be escaped as well, or it would be
// taken for a marker.
clsString clsString::EscapeLowBytes() const
{
    clsString r;
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        if (c == 0 || c == 1) {
            r.AppendChar(1);
            r.AppendChar(static_cast<char>(c + 128));
        } else {
            r.AppendChar(c);
        }
    }
    return r;
}

clsString clsString::UnescapeLowBytes() const
{
    clsString r;
    for (int i = 0; i < length_; ++i) {
        // A byte 1 at the very end has no partner and is kept as it is.
        if (buffer_[i] == 1 && i + 1 < length_) r.AppendChar(static_cast<char>(buffer_[++i] - 128));
        else r.AppendChar(buffer_[i]);
    }
    return r;
}

// ---- hexadecimal and Base64 ----

clsString clsString::ToHex(const clsString& data, const char* sep, bool lowerCase, bool quoted)
{
    const char* digits = lowerCase ? kHexLower : kHexUpper;
    const int sepLength = sep ? static_cast<int>(std::strlen(sep)) : 0;
    clsString r;
    // Room for two digits and the separator per byte, plus the two quotes. The separator also
    // follows the last byte: 0A FF with a blank gives "0A FF ".
    r.Reserve(data.length_ * (2 + sepLength) + 2);
    if (quoted) r.AppendChar('"');
    for (int i = 0; i < data.length_; ++i) {
        const unsigned char c = static_cast<unsigned char>(data.buffer_[i]);
        r.AppendChar(digits[c >> 4]);
        r.AppendChar(digits[c & 15]);
        if (sepLength) r.Append(sep, sepLength);
    }
    if (quoted) r.AppendChar('"');
    return r;
}

clsString& clsString::Base64Encode(int lineLength, const char* lineBreak)
{
    // Breaks fall only between groups of four characters, so 76 gives 19 groups per line and 78
    // does too. A length below 4, or no line break text, gives one unbroken line.
    const int groupsPerLine = (lineBreak && *lineBreak && lineLength > 0) ? lineLength / 4 : 0;
    clsString r;
    int groups = 0;
    for (int i = 0; i < length_; i += 3) {
        const int n = length_ - i < 3 ? length_ - i : 3;
        // Three bytes form a 24-bit value that is read as four 6-bit parts. A lone "M" is
        // 0x4D0000, which gives 19, 16 and two fillers: "TQ==".
        uint32_t v = static_cast<unsigned char>(buffer_[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(buffer_[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(buffer_[i + 2]);
        r.AppendChar(kBase64[(v >> 18) & 63]);
        r.AppendChar(kBase64[(v >> 12) & 63]);
        r.AppendChar(n > 1 ? kBase64[(v >> 6) & 63] : '=');
        r.AppendChar(n > 2 ? kBase64[v & 63] : '=');
        // Counts whole groups, so a text that exactly fills its last line ends with a line break.
        if (groupsPerLine && ++groups == groupsPerLine) {
            r += lineBreak;
            groups = 0;
        }
    }
    *this = static_cast<clsString&&>(r);
    return *this;
}

clsString& clsString::Base64Decode()
{
    clsString chars;
    for (int i = 0; i < length_; ++i) {
        const char c = buffer_[i];
        // Padding is dropped along with the white space, since the number of characters left in
        // the last group already tells how many bytes it holds.
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t' && c != '=') chars.AppendChar(c);
    }
    clsString r;
    for (int i = 0; i < chars.length_; i += 4) {
        const int n = chars.length_ - i < 4 ? chars.length_ - i : 4;
        if (n < 2) break; // a single character carries no whole byte
        uint32_t v = 0;
        // Missing characters count as 0 bits, so the value is always aligned to 24 bits. Two
        // characters then give one byte, three give two and four give three: "TQ" is 0x4D0000 and
        // yields "M".
        for (int k = 0; k < 4; ++k) v = (v << 6) | (k < n ? Base64Value(chars.buffer_[i + k]) : 0);
        r.AppendChar(static_cast<char>(v >> 16));
        if (n > 2) r.AppendChar(static_cast<char>(v >> 8));
        if (n > 3) r.AppendChar(static_cast<char>(v));
    }
    *this = static_cast<clsString&&>(r);
    return *this;
}

// ---- digests and keyed transforms ----

clsString clsString::MD5(bool lowerCase) const
{
    Md5 md;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(buffer_);
    const uint64_t n = static_cast<uint64_t>(length_);
    uint64_t done = 0;
    for (; done + 64 <= n; done += 64) md.Block(p + done);
    unsigned char tail[128] = {};
    const int rest = static_cast<int>(n - done);
    // An empty string may have no buffer, so nothing is copied when nothing is left over.
    if (rest) std::memcpy(tail, p + done, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8 length bytes must fit behind the rest. With 55 bytes left over, 55 +
    // 9 = 64 just fits; from 56 on a second block is needed.
    const int total = rest < 56 ? 64 : 128;
    const uint64_t bits = n * 8;
    // The message length in bits, lowest byte first, fills the last 8 bytes of the final block.
    for (int i = 0; i < 8; ++i) tail[total - 8 + i] = static_cast<unsigned char>(bits >> (8 * i));
    md.Block(tail);
    if (total == 128) md.Block(tail + 64);
    clsString digest;
    const uint32_t words[4] = {md.a, md.b, md.c, md.d};
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) digest.AppendChar(static_cast<char>(w >> (8 * i)));
    return ToHex(digest, "", lowerCase, false);
}

// KeyOfText derives the key of the hexadecimal transforms from this value, so a change here would
// make values already written with them unreadable.
int32_t clsString::StringHash(const clsString& key)
{
    // FNV-1a over the key's bytes.
    uint32_t h = 2166136261u;
    for (int i = 0; i < key.length_; ++i) {
        h ^= static_cast<unsigned char>(key.buffer_[i]);
        h *= 16777619u;
    }
    return static_cast<int32_t>(h);
}

void ScrambleBytes(uint64_t key, char* buffer, int n) { XorKeyStream(key, buffer, n); }
void UnscrambleBytes(uint64_t key, char* buffer, int n) { XorKeyStream(key, buffer, n); }

// Fills the head with the same bytes that XorKeyStream applies first for a nonzero key.
clsKeyStreamHead::clsKeyStreamHead(uint64_t key) : key_(key) { FillHead<kBytes / 8>(key, head_); }

clsString& clsString::Scramble(uint64_t key)
{
    ScrambleBytes(key, buffer_, length_);
    return *this;
}

clsString& clsString::Unscramble(uint64_t key)
{
    UnscrambleBytes(key, buffer_, length_);
    return *this;
}

namespace {
uint64_t KeyOfText(const clsString& keyText)
{
    // Goes through uint32_t so that a negative hash is not sign-extended: -1 becomes
    // 0x00000000FFFFFFFF. The upper half of such a key is zero.
    return static_cast<uint32_t>(clsString::StringHash(keyText));
}
} // namespace

clsString& clsString::ScrambleToHex(const clsString& keyText)
{
    if (IsEmpty()) return *this;
    Scramble(KeyOfText(keyText));
    *this = ToHex(*this, "", false, false);
    return *this;
}

clsString& clsString::UnscrambleFromHex(const clsString& keyText)
{
    if (IsEmpty()) return *this;
    const int n = length_ / 2;
    // Works in place. Byte i is written only after digits 2i and 2i + 1 have been read, and later
    // digits lie further on, so nothing unread is overwritten. An odd last digit is ignored.
    for (int i = 0; i < n; ++i)
        buffer_[i] = static_cast<char>(HexValue(buffer_[2 * i]) * 16 + HexValue(buffer_[2 * i + 1]));
    // Must come before Unscramble, which works on the whole length and would otherwise include the
    // leftover digits.
    Truncate(n);
    return Unscramble(KeyOfText(keyText));
}

// Transforms the bytes in place and returns through check a hash of the result, which the caller
// can compare with a stored one. An empty string gives a check of 0.
clsString& clsString::KeyedTransform(uint64_t key, uint64_t& check)
{
    check = 0;
    if (IsEmpty()) return *this;
    // Has to run before the hash, which covers the bytes after the transform and not those that
    // came in.
    XorKeyStream(key, buffer_, length_);
    // FNV-1a of the restored bytes: what the record was written with.
    uint64_t h = 1469598103934665603ull;
    for (int i = 0; i < length_; ++i) {
        h ^= static_cast<unsigned char>(buffer_[i]);
        h *= 1099511628211ull;
    }
    check = h;
    return *this;
}

} // namespace quilbase
