// A double's text with ten decimals at most, trailing zeros cut (what clsString::SetDouble writes
// for decimals -1), taken apart exactly so that the text, and the number clsString::ToDouble reads
// back from it, are worked out without printing and parsing.
#pragma once

#include "clsString.h"

#include <cstdint>

namespace quilbase {

// Sign, whole part, then the ten decimals as one integer (trailing zeros and all). Not plain for
// infinities, NaN and numbers from 2^64 up, which are left to the printed form.
struct DecimalParts {
    bool plain = true;
    bool negative = false;
    uint64_t whole = 0;
    uint64_t decimals = 0;
};

// The longest whole part the reading takes as one 64-bit integer.
constexpr uint64_t kLongestWhole = 9999999999999999999ull;

DecimalParts SplitDecimal(double value);
// The text of plain parts, the decimals' trailing zeros cut.
void WriteDecimal(const DecimalParts& parts, clsString& into);
// What clsString::ToDouble(0, false) reads from that text, for a whole part up to kLongestWhole.
double ReadDecimal(const DecimalParts& parts);
// value's text read back as a number: clsString().SetDouble(value, -1, false, false).ToDouble(0, false).
double DecimalReadBack(double value);
// Writes the decimal digits of v to end backwards; returns where they begin.
char* WriteDigits(char* end, uint64_t v);

} // namespace quilbase
