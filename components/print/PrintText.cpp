/*
 * Reads and writes numbers without raising on malformed text. ColorFromText restores what
 * ColorText wrote, negative colours included, because it keeps the low 32 bits of the
 * sign-extended value.
 */
#include "PrintText.h"

#include <charconv>
#include <climits>
#include <cstdint>

namespace printtext {

int LeadingInt(const quilbase::clsString& text, int fallback)
{
    const char* p = text.c_str();
    const char* end = p + text.Length();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    bool negative = false;
    if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';
    if (p == end || *p < '0' || *p > '9') return fallback;
    int64_t value = 0;
    for (; p < end && *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Holding the value at 2147483648 keeps long digit runs from overflowing. It is one above
        // INT_MAX so that a negative number can reach INT_MIN; a positive one is cut below.
        if (value > static_cast<int64_t>(INT_MAX) + 1) value = static_cast<int64_t>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    return static_cast<int>(value);
}

quilbase::clsString DecimalText(int value)
{
    quilbase::clsString text;
    text.SetInt(value);
    return text;
}

quilbase::clsString ColorText(TColor color)
{
    quilbase::clsString digits;
    digits.SetNumber(static_cast<uint64_t>(static_cast<int64_t>(color)), false, 16, 8);
    return quilbase::clsString("#") + digits;
}

TColor ColorFromText(const quilbase::clsString& text)
{
    if (text.Length() < 2) return 0;
    uint64_t value = 0;
    const char* begin = text.c_str() + 1;
    // Reading stops at the first character that is no hexadecimal digit.
    std::from_chars(begin, text.c_str() + text.Length(), value, 16);
    return static_cast<TColor>(static_cast<uint32_t>(value));
}

} // namespace printtext
