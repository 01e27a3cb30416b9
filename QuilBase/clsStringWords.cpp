// Word measures of the byte string: the word signature that rows store beside text values as a
// quick filter for text search (its exact bits are compared, so they must never change), and
// the Italian syllable splitter that tells text drawing where a line may end.
#include "Baseutils.h"
#include "clsCStrings.h"
#include "clsString.h"

#include <cstdint>
#include <cstring>

namespace quilbase {

namespace {

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// One bit per index, spread over the word so that nearby indexes land in different bytes.
constexpr uint32_t kSignatureBits[32] = {
    0x1, 0x10, 0x100, 0x1000, 0x10000000, 0x1000000, 0x100000, 0x10000,
    0x2, 0x20, 0x200, 0x2000, 0x20000000, 0x2000000, 0x200000, 0x20000,
    0x4, 0x40, 0x400, 0x4000, 0x40000000, 0x4000000, 0x400000, 0x40000,
    0x8, 0x80, 0x800, 0x8000, 0x80000000, 0x8000000, 0x800000, 0x80000,
};

bool IsIorU(char c) { return c == 'i' || c == 'u'; }

} // namespace

unsigned int clsString::WordSignature() const
{
    uint32_t result = 0;
    // The counter steps twice a letter and is tested between the steps, so it meets 4 only at
    // the second letter of a word that follows a separator; the text's first word never does.
    int counter = 0;
    uint32_t accumulator = 0;
    for (int i = 0; i < length_ && buffer_[i]; ++i) {
        const char c = buffer_[i];
        if (!IsAsciiAlnum(c)) {
            counter = 1;
            accumulator = 0;
            continue;
        }
        if (counter >= 4) continue; // past the point where a word can add its bit
        ++counter;
        accumulator ^= static_cast<uint32_t>(counter * static_cast<int>(c));
        if (counter == 4) result |= kSignatureBits[accumulator & 31];
        ++counter;
    }
    return result;
}

int clsString::Syllables(clsCInts& out) const
{
    out.Clear(true, false);
    const clsString lower = ToLower();
    const int n = length_;
    // Outside the text every byte reads as 0, which the vowel test accepts.
    auto at = [&lower](int i) { return lower[i]; };
    auto vowel = [](char c) { return Baseutils::IsVowel(c); };

    int p = 0; // where the step begins
    int s = 0; // start of the current unit, recorded when the unit ends
    while (p < n) {
        if (!IsAsciiAlnum(at(p))) {
            if (s == 0) out.AddValue(s);
            while (p < n && !IsAsciiAlnum(at(p))) out.AddValue(p++);
            s = p;
            continue;
        }
        const char c0 = at(p), c1 = at(p + 1);
        const bool v0 = vowel(c0), v1 = vowel(c1), v2 = vowel(at(p + 2)), v3 = vowel(at(p + 3));
        int b;
        if (p == 0 && v0 && !v1 && v2) b = p;
        else if (c0 == c1) b = p + 1;
        else if (!v0 && v1) b = (c0 == 'q' || (!v2 && !v3)) ? p + 3 : p + 2;
        else if (v0 && !v1 && !v2) b = p + 2;
        else if (v0 && vowel(at(p - 1)) && !v1) b = p;
        else {
            ++p;
            continue;
        }

        // A consonant followed by l or r starts the next unit with it (li-bro).
        if ((at(b) == 'l' || at(b) == 'r') && at(b - 1) && std::strchr("bcdfgptv", at(b - 1))) --b;
        const char prev = at(b - 1), cur = at(b);
        if (IsIorU(prev) && vowel(cur) && b != p) {
            p = b;
            continue;
        }
        // An s before a consonant goes with the following unit (pa-sta).
        if (prev == 's' && cur != 's' && !vowel(cur) && b > 1) --b;
        if (IsIorU(cur) && vowel(prev) && b != p) {
            p = b;
            continue;
        }

        if (b == s) ++b;
        out.AddValue(s);
        s = b;
        p = b;
    }
    if (out.Count() > 1) out.AddValue(n);
    else out.Clear(true, false);
    return out.Count();
}

} // namespace quilbase
