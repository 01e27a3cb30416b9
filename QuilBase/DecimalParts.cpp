#include "DecimalParts.h"

#include <cstring>

namespace quilbase {

namespace {

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

} // namespace

char* WriteDigits(char* end, uint64_t v)
{
    while (v >= 100) {
        const unsigned pair = static_cast<unsigned>(v % 100) * 2;
        v /= 100;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    }
    if (v >= 10) {
        const unsigned pair = static_cast<unsigned>(v) * 2;
        *--end = kDigitPairs[pair + 1];
        *--end = kDigitPairs[pair];
    } else {
        *--end = static_cast<char>('0' + v);
    }
    return end;
}

DecimalParts SplitDecimal(double value)
{
    constexpr uint64_t kScale = 10000000000ull; // 10 decimals
    DecimalParts parts;
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    parts.negative = (bits >> 63) != 0;
    const int biased = static_cast<int>((bits >> 52) & 0x7FF);
    uint64_t mantissa = bits & ((uint64_t{1} << 52) - 1);
    // value = mantissa * 2^exponent
    int exponent = -1074;
    if (biased != 0) {
        mantissa |= uint64_t{1} << 52;
        exponent = biased - 1075;
    }
    if (biased == 0x7FF || exponent > 11) {
        // Infinities, NaN and numbers from 2^64 up.
        parts.plain = false;
        return parts;
    }
    if (exponent >= 0) {
        parts.whole = mantissa << exponent;
        return parts;
    }
    // value * 10^10 below 2^87, rounded to an integer, a tie to the even one.
    using Wide = unsigned __int128;
    const Wide scaled = static_cast<Wide>(mantissa) * kScale;
    const int shift = -exponent;
    Wide rounded = 0;
    if (shift < 64) {
        // What is cut off fits in a word.
        rounded = scaled >> shift;
        const uint64_t rest = static_cast<uint64_t>(scaled) & ((uint64_t{1} << shift) - 1);
        const uint64_t half = uint64_t{1} << (shift - 1);
        // Without a branch: which way it goes is as good as random.
        rounded += static_cast<uint64_t>(rest > half) |
                   (static_cast<uint64_t>(rest == half) & static_cast<uint64_t>(rounded & 1));
    } else if (shift < 128) {
        rounded = scaled >> shift;
        const Wide rest = scaled - (rounded << shift);
        const Wide half = static_cast<Wide>(1) << (shift - 1);
        if (rest > half || (rest == half && (rounded & 1) != 0)) ++rounded;
    }
    if ((rounded >> 64) == 0) {
        parts.whole = static_cast<uint64_t>(rounded) / kScale;
        parts.decimals = static_cast<uint64_t>(rounded) % kScale;
    } else {
        parts.whole = static_cast<uint64_t>(rounded / kScale);
        parts.decimals = static_cast<uint64_t>(rounded % kScale);
    }
    return parts;
}

namespace {

void WritePair(char* at, unsigned v) { std::memcpy(at, kDigitPairs + 2 * v, 2); }

// v below 10^8 right-aligned to end: all eight places are written, so that no branch waits on
// how many digits it has; returns where its own digits begin.
char* WriteDigitsBelow1e8(char* end, uint32_t v)
{
    const uint32_t high = v / 10000;
    const uint32_t low = v % 10000;
    WritePair(end - 2, low % 100);
    WritePair(end - 4, low / 100);
    WritePair(end - 6, high % 100);
    WritePair(end - 8, high / 100);
    const int digits = 1 + (v >= 10) + (v >= 100) + (v >= 1000) + (v >= 10000) + (v >= 100000) + (v >= 1000000) +
                       (v >= 10000000);
    return end - digits;
}

// Five digits of v below 10^5, zeros in front.
void WriteFiveDigits(char* at, uint32_t v)
{
    at[0] = static_cast<char>('0' + v / 10000);
    WritePair(at + 1, (v / 100) % 100);
    WritePair(at + 3, v % 100);
}

} // namespace

void WriteDecimal(const DecimalParts& parts, clsString& into)
{
    char text[64];
    char* const point = text + 32;
    char* end = point;
    if (parts.decimals != 0) {
        *point = '.';
        uint64_t decimals = parts.decimals;
        if (decimals % 100000000 == 0) {
            // Most numbers have a decimal or two.
            const auto two = static_cast<unsigned>(decimals / 100000000);
            WritePair(point + 1, two);
            end = point + 3 - (two % 10 == 0 ? 1 : 0);
        } else {
            // All ten, then the trailing zeros cut.
            WriteFiveDigits(point + 1, static_cast<uint32_t>(decimals / 100000));
            WriteFiveDigits(point + 6, static_cast<uint32_t>(decimals % 100000));
            int places = 10;
            if (decimals % 100000 == 0) decimals /= 100000, places -= 5;
            if (decimals % 100 == 0) decimals /= 100, places -= 2;
            if (decimals % 100 == 0) decimals /= 100, places -= 2;
            if (decimals % 10 == 0) places -= 1;
            end = point + 1 + places;
        }
    }
    char* begin = parts.whole < 100000000 ? WriteDigitsBelow1e8(point, static_cast<uint32_t>(parts.whole))
                                          : WriteDigits(point, parts.whole);
    if (parts.negative) *--begin = '-';
    into.SetBytes(begin, static_cast<int>(end - begin));
}

// Worked as ToDouble works it: the whole part and the decimals over their power of ten, in long
// double. The ten decimals over 10^10 are the same number as the digits left once their trailing
// zeros are cut over their own power of ten, so the one division rounds as the other.
double ReadDecimal(const DecimalParts& parts)
{
    long double value = static_cast<long double>(parts.whole);
    if (parts.decimals != 0) value += static_cast<long double>(parts.decimals) / 1e10;
    if (parts.negative) value = -value;
    return static_cast<double>(value);
}

double DecimalReadBack(double value)
{
    const DecimalParts parts = SplitDecimal(value);
    if (parts.plain && parts.whole <= kLongestWhole) return ReadDecimal(parts);
    return clsString().SetDouble(value, -1, false, false).ToDouble(0, false);
}

} // namespace quilbase
