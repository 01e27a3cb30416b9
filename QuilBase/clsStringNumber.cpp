// Number and path text of clsString. Numbers are formatted and parsed by our own rules and
// std::to_chars, never by the C library's locale-dependent functions, so an Italian desktop
// session cannot turn a decimal point into a comma. Paths accept "/" and "\" alike and are
// joined with "/".
#include "clsString.h"

#include "Baseutils.h"
#include "DecimalParts.h"

#include <array>
#include <charconv>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>
#include <utility>
#include <vector>

namespace quilbase {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSlash(char c) { return c == '/' || c == '\\'; }

// "0x"/"0b" at the first or second byte; returns the radix and where the digits begin.
int RadixPrefix(const char*& p)
{
    auto prefixed = [](const char* q) { return q[0] == '0' && (q[1] == 'x' || q[1] == 'b'); };
    if (prefixed(p)) {
        const int radix = p[1] == 'x' ? 16 : 2;
        p += 2;
        return radix;
    }
    if (p[0] != 0 && prefixed(p + 1)) {
        const int radix = p[2] == 'x' ? 16 : 2;
        p += 3;
        return radix;
    }
    return 10;
}

// The longest run of decimal digits an unsigned 64-bit value always holds.
constexpr int kSafeDigits = 19;

// Decimal digits in [from, to), skip bytes ignored, as a long double: used where the digits
// would wrap a 64-bit integer.
long double LongDecimal(const char* from, const char* to, char skip)
{
    long double v = 0;
    for (const char* p = from; p < to; ++p)
        if (*p != skip) v = v * 10 + (*p - '0');
    return v;
}

int CountDigits(const char* from, const char* to, char skip)
{
    int n = 0;
    for (const char* p = from; p < to; ++p)
        if (*p != skip) ++n;
    return n;
}

// end, when given, is where the reading stopped: after the last character that belongs to the
// number, or text itself when nothing of a number was read.
double ParseDoubleCore(const char* text, bool decimalComma, bool allowExponent, const char** end)
{
    if (end) *end = text;
    if (!text) return 0;
    const char* const begin = text;
    const bool negative = *text == '-';
    if (negative) ++text;
    const char thousands = decimalComma ? '.' : ',';
    const char* stop = nullptr;
    const char* digits = text;
    const int radix = RadixPrefix(digits);
    const uint64_t whole = clsString::ParseUInt64(text, &stop, thousands);
    bool read = stop != text;
    long double value = static_cast<long double>(whole);
    // A decimal integer part longer than 64 bits would wrap; read it in long double instead.
    if (radix == 10 && CountDigits(digits, stop, thousands) > kSafeDigits) value = LongDecimal(digits, stop, thousands);
    if (*stop == '.' || *stop == ',') {
        const char* fracStart = stop + 1;
        const char* fracEnd = nullptr;
        uint64_t fraction = clsString::ParseUInt64(fracStart, &fracEnd, 0);
        int places = static_cast<int>(fracEnd - fracStart);
        if (places > kSafeDigits) {
            // Digits past the 19th cannot change a double; keeping them would wrap the integer.
            char head[kSafeDigits + 1];
            std::memcpy(head, fracStart, kSafeDigits);
            head[kSafeDigits] = 0;
            const char* ignored = nullptr;
            fraction = clsString::ParseUInt64(head, &ignored, 0);
            places = kSafeDigits;
        }
        if (places <= 11) value += static_cast<long double>(fraction) / Baseutils::P10(places);
        else value += static_cast<long double>(fraction) / std::pow(10.0L, places);
        read = read || places > 0;
        stop = fracEnd;
    }
    double exponent = 0;
    // The exponent carries no exponent of its own, so a long "1e1e1e..." cannot recurse deeply.
    if (allowExponent && (*stop == 'e' || *stop == 'E')) {
        const char* exponentEnd = nullptr;
        exponent = ParseDoubleCore(stop + 1, decimalComma, false, &exponentEnd);
        // An "e" without digits after it is no part of the number.
        if (exponentEnd != stop + 1) stop = exponentEnd;
    }
    if (end) *end = read ? stop : begin;
    if (negative) value = -value;
    if (exponent != 0) value *= std::pow(10.0L, static_cast<long double>(exponent));
    // Past the double range the narrowing would be undefined: saturate to infinity.
    if (std::isfinite(value) && std::fabs(value) > DBL_MAX)
        return value > 0 ? std::numeric_limits<double>::infinity() : -std::numeric_limits<double>::infinity();
    return static_cast<double>(value);
}

// Decimal text read from the start: blanks, one sign, digits; wraps like the integer type.
uint64_t LeadingDecimal(const char* p, bool& negative)
{
    negative = false;
    if (!p) return 0;
    while (*p == ' ') ++p;
    if (*p == '-' || *p == '+') negative = *p++ == '-';
    uint64_t v = 0;
    while (IsDigit(*p)) v = v * 10 + static_cast<uint64_t>(*p++ - '0');
    return v;
}

template <typename U>
U RadixValue(const char* p, int length, int radix, bool letters, bool& negative)
{
    negative = false;
    U v = 0;
    for (int i = 0; i < length; ++i) {
        const char c = p[i];
        if (c == '-') {
            negative = true;
            continue;
        }
        const int digit = letters ? c - 'A' : (c <= '9' ? c - '0' : c - 55);
        v = v * static_cast<U>(radix) + static_cast<U>(digit);
        if (letters && i < length - 1) v += 1;
    }
    return v;
}

} // namespace

// ---- numbers to text ----

clsString& clsString::SetNumber(uint64_t magnitude, bool negative, int radix, int minDigits, bool letters)
{
    Clear(false, false);
    if (radix < 2) return *this; // no digits exist in radix 0 or 1
    if (minDigits < 0) minDigits = 0;
    if (minDigits > 64) minDigits = 64;
    char digits[66];
    int n = 0;
    uint64_t v = magnitude;
    while (v != 0 || n < 1 || n < minDigits) {
        if (letters && n > 0 && v != 0) --v;
        const int d = static_cast<int>(v % static_cast<uint64_t>(radix));
        v /= static_cast<uint64_t>(radix);
        digits[n++] = static_cast<char>(letters ? 'A' + d : (d < 10 ? '0' + d : 'A' + d - 10));
    }
    char text[68];
    int k = 0;
    if (negative) text[k++] = '-';
    while (n > 0) text[k++] = digits[--n];
    return Assign(k, text, 0);
}

clsString& clsString::SetNumber64(int64_t value, int radix, int minDigits, bool letters)
{
    const bool negative = value < 0;
    const uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    return SetNumber(magnitude, negative, radix, minDigits, letters);
}

clsString& clsString::SetInt(int value, int radix, int minDigits, bool letters)
{
    return SetNumber64(value, radix, minDigits, letters);
}

clsString& clsString::SetInteger(double value, int radix, int minDigits, bool letters)
{
    int64_t whole = 0;
    // Out of the 64-bit range (or NaN) there is no integer to show: 0.
    if (value > -9223372036854775808.0 && value < 9223372036854775808.0) whole = static_cast<int64_t>(value);
    return SetNumber64(whole, radix, minDigits, letters);
}

clsString& clsString::SetHex(unsigned int value, bool noLeadingZeros, int width)
{
    if (width <= 0) width = 8;
    *this = Fill('0', width);
    if (length_ != width) return *this;
    for (int i = width - 1; i >= 0 && value != 0; --i) {
        buffer_[i] = "0123456789ABCDEF"[value & 0xF];
        value >>= 4;
    }
    if (noLeadingZeros) TrimLeft('0');
    return *this;
}

clsString& clsString::SetDouble(double value, int decimals, bool decimalComma, bool group)
{
    // The common case, worked out without printing: numbers are turned to text on every read of a
    // number field as text.
    if (decimals == -1 && !group) {
        const DecimalParts parts = SplitDecimal(value);
        if (parts.plain) {
            WriteDecimal(parts, *this);
            if (decimalComma)
                for (int i = 0; i < length_; ++i)
                    if (buffer_[i] == '.') buffer_[i] = ',';
            return *this;
        }
    }
    // "%-.*lf" prints 6 decimals for a negative precision; -1 asks for 10 and trimming.
    const int precision = decimals == -1 ? 10 : (decimals < 0 ? 6 : decimals);
    // No double has a non-zero digit past the 1074th decimal; further zeros are appended.
    constexpr int kMaxPrinted = 1100;
    const int printed = precision < kMaxPrinted ? precision : kMaxPrinted;
    // On the stack: numbers are formatted on every read of a number field as text.
    std::array<char, kMaxPrinted + DBL_MAX_10_EXP + 8> text;
    const std::to_chars_result r =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, printed);
    if (r.ec != std::errc()) return Assign(-1, "0", 0);
    Assign(static_cast<int>(r.ptr - text.data()), text.data(), 0);
    if (precision > printed) *this += Fill('0', precision - printed);

    const char point = decimalComma ? ',' : '.';
    int dot = -1;
    for (int i = 0; i < length_; ++i) {
        if (buffer_[i] == '.') {
            buffer_[i] = point;
            dot = i;
            break;
        }
    }
    if (decimals == -1 && dot >= 0) {
        int end = length_;
        while (end > dot + 1 && buffer_[end - 1] == '0') --end;
        if (end == dot + 1) end = dot;
        Truncate(end);
    }
    if (group) {
        const int first = (length_ > 0 && buffer_[0] == '-') ? 1 : 0;
        int last = first;
        while (last < length_ && buffer_[last] != point && buffer_[last] != 'e' && buffer_[last] != 'E') ++last;
        const int digits = last - first;
        if (digits > 3) {
            clsString grouped;
            grouped.Reserve(length_ + digits / 3, false, false);
            grouped.Append(buffer_, first);
            for (int i = first; i < last; ++i) {
                if (i > first && (last - i) % 3 == 0) grouped.AppendChar(decimalComma ? '.' : ',');
                grouped.AppendChar(buffer_[i]);
            }
            grouped.Append(buffer_ + last, length_ - last);
            *this = std::move(grouped);
        }
    }
    return *this;
}

clsString& clsString::operator=(double value) { return SetDouble(value, -1, false, false); }

clsString& clsString::SetColumnName(int column)
{
    return SetNumber64(static_cast<int64_t>(column) - 1, 26, 0, true);
}

clsString clsString::CellName(int row, int column, int flags)
{
    clsString r;
    if (flags & 2) r += "$";
    clsString letters;
    letters.SetColumnName(column);
    r += letters;
    if (flags & 1) r += "$";
    clsString number;
    number.SetInt(row);
    r += number;
    return r;
}

int clsString::ParseCellName(int& row, int& column) const
{
    row = 0;
    column = 0;
    int flags = 0;
    uint32_t col = 0;
    bool letters = false;
    int i = 0;
    for (; i < length_ && !IsDigit(buffer_[i]); ++i) {
        const char c = buffer_[i];
        if (c == '$') flags |= letters ? 1 : 2;
        else if (c >= 'A' && c <= 'Z') {
            col = col * 26 + static_cast<uint32_t>(c - 'A' + 1);
            letters = true;
        }
    }
    column = static_cast<int>(col);
    if (i < length_) row = SubString(i).ToIntRadix(10, false);
    return flags;
}

// ---- text to numbers ----

uint64_t clsString::ParseUInt64(const char* text, const char** end, char skip)
{
    if (!text) {
        if (end) *end = text;
        return 0;
    }
    const char* p = text;
    const int radix = RadixPrefix(p);
    uint64_t v = 0;
    for (; *p; ++p) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (*p == skip) continue;
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else digit = ((c >= 'A' && c <= 'Z') ? c + 32 : c) - 87;
        if (digit < 0 || digit >= radix) break;
        v = v * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
    }
    if (end) *end = p;
    return v;
}

double clsString::ParseDouble(const char* text, bool decimalComma, const char** end)
{
    return ParseDoubleCore(text, decimalComma, true, end);
}

double clsString::ToDouble(double defaultValue, bool decimalComma) const
{
    if (!buffer_) return defaultValue;
    const char* p = buffer_;
    while (*p == ' ') ++p;
    if (!*p) return defaultValue;
    return ParseDouble(p, decimalComma);
}

uint64_t clsString::ToUInt64(uint64_t defaultValue) const
{
    if (!buffer_) return defaultValue;
    const char* p = buffer_;
    if (*p == '-') ++p;
    while (*p == ' ') ++p;
    if (!*p) return defaultValue;
    return ParseUInt64(p, nullptr, 0);
}

int64_t clsString::ToInt64(int64_t defaultValue) const
{
    if (IsEmpty()) return defaultValue;
    const uint64_t v = ToUInt64(0);
    return static_cast<int64_t>(buffer_[0] == '-' ? 0 - v : v);
}

int clsString::ToIntRadix(int radix, bool letters) const { return ToLongRadix(radix, letters); }

int32_t clsString::ToLongRadix(int radix, bool letters) const
{
    if (!buffer_) return 0;
    bool negative = false;
    const uint32_t v = RadixValue<uint32_t>(buffer_, length_, radix, letters, negative);
    return static_cast<int32_t>(negative ? 0 - v : v);
}

uint64_t clsString::ToUInt64Radix(int radix, bool letters) const
{
    if (!buffer_) return 0;
    bool negative = false;
    const uint64_t v = RadixValue<uint64_t>(buffer_, length_, radix, letters, negative);
    return negative ? 0 - v : v;
}

int64_t clsString::ToInt64Radix(int radix, bool letters) const
{
    return static_cast<int64_t>(ToUInt64Radix(radix, letters));
}

bool clsString::ToBool(bool defaultValue) const
{
    if (IsEmpty()) return defaultValue;
    switch (buffer_[0]) {
    case ' ': case '0': case 'F': case 'N': case 'f': case 'n': return false;
    default: return true;
    }
}

void clsString::ToValue(clsString& out) const
{
    if (&out != this) out = *this;
}

void clsString::ToValue(short& out) const
{
    bool negative = false;
    const uint64_t v = LeadingDecimal(buffer_, negative);
    out = static_cast<short>(negative ? 0 - v : v);
}

void clsString::ToValue(int& out) const
{
    bool negative = false;
    const uint64_t v = LeadingDecimal(buffer_, negative);
    out = static_cast<int>(negative ? 0 - v : v);
}

void clsString::ToValue(char& out) const { out = buffer_ ? buffer_[0] : 0; }
void clsString::ToValue(bool& out) const { out = ToBool(false); }
void clsString::ToValue(uint64_t& out) const { out = ToUInt64Radix(10, false); }
void clsString::ToValue(double& out) const { out = ToDouble(0, false); }

void clsString::ToValue(float& out) const
{
    const double d = ToDouble(0, false);
    // Beyond the float range the conversion would be undefined; it saturates to infinity.
    constexpr float inf = std::numeric_limits<float>::infinity();
    if (std::isfinite(d) && std::fabs(d) > FLT_MAX) out = d > 0 ? inf : -inf;
    else out = static_cast<float>(d);
}

// ---- paths ----

clsString& clsString::PrependPath(const clsString& dir)
{
    if (!dir.IsEmpty()) {
        clsString joined(dir);
        if (IsSlash(joined.LastChar())) joined.DropRight(1);
        if (IsSlash(FirstChar())) Delete(0, 1);
        joined += "/";
        joined += *this;
        *this = std::move(joined);
    }
    for (int i = 0; i < length_; ++i)
        if (buffer_[i] == '\\') buffer_[i] = '/';
    // The root folder alone keeps its slash.
    if (length_ > 1 && IsSlash(LastChar())) DropRight(1);
    return *this;
}

clsString& clsString::AppendPath(const clsString& part)
{
    clsString joined(part);
    joined.PrependPath(*this);
    *this = std::move(joined);
    return *this;
}

clsString clsString::CombinePath(const clsString& dir, const clsString& name)
{
    clsString r(name);
    r.PrependPath(dir);
    return r;
}

clsString clsString::DirectoryOf(char sep) const
{
    clsString r(*this);
    const char other = sep == '\\' ? '/' : (sep == '/' ? '\\' : 0);
    if (other)
        for (int i = 0; i < r.length_; ++i)
            if (r.buffer_[i] == other) r.buffer_[i] = sep;
    r.KeepBeforeLast(sep, true);
    return r;
}

namespace {

// Index of the last "/", "\" or ":" (-1 when none): where the file name begins after.
int LastSeparator(const clsString& s)
{
    for (int i = s.Length() - 1; i >= 0; --i)
        if (s[i] == '/' || s[i] == '\\' || s[i] == ':') return i;
    return -1;
}

} // namespace

clsString clsString::FileName(bool keepExtension, bool withDirectory) const
{
    clsString name = SubString(LastSeparator(*this) + 1);
    if (!keepExtension) name.KeepBeforeLast('.', false);
    if (withDirectory) return CombinePath(DirectoryOf('/'), name);
    return name;
}

clsString& clsString::SetExtension(const clsString& ext)
{
    // Only a dot of the file name itself starts an extension, never one of a folder.
    const int sep = LastSeparator(*this);
    for (int i = length_ - 1; i > sep; --i) {
        if (buffer_[i] == '.') {
            Truncate(i);
            break;
        }
    }
    if (!ext.IsEmpty()) {
        if (ext.FirstChar() != '.') AppendChar('.');
        *this += ext;
    }
    return *this;
}

clsString clsString::FileExtension() const
{
    // Only the file name's own dot counts; a name without one has no extension.
    const clsString name = FileName(true, false);
    for (int i = name.Length() - 1; i >= 0; --i)
        if (name[i] == '.') return name.SubString(i + 1);
    return clsString();
}

} // namespace quilbase
