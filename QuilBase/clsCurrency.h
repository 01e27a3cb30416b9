// clsCurrency: a fixed-point decimal amount, value / 10^decimals, held by value. The decimal
// count lies in 0..18, the exponents Baseutils::Pow10 covers. A double is scaled in extended
// precision, rounded to a double and then rounded half away from zero, so the half is judged on
// the double product: (1.005, 2) holds 100, (2.675, 2) holds 268.
#pragma once

#include "clsString.h"

#include <cstdint>

namespace quilbase {

class clsCurrency {
public:
    // The empty amount: 0 with 2 decimals.
    clsCurrency() = default;
    // decimals below 0 become 2, above 18 become 18.
    clsCurrency(double amount, int decimals);

    // Keeps the decimal count; raises "Baseutils::Pow10" when it lies outside 0..18.
    void Set(double amount);
    // The text read as a double with the decimal point, at 2 decimals.
    clsCurrency& operator=(const clsString& text);
    // The date's day number, at the current decimal count.
    clsCurrency& operator=(const clsDateTime& date);

    // 0 when the decimal count lies outside 0..18.
    double ToDouble() const;
    // -1, 0 or 1; exact across scales (the value with fewer decimals is scaled in 128 bits).
    // Raises "Baseutils::Pow10" when the decimal counts differ by more than 18.
    int Compare(const clsCurrency& other) const;
    // Every decimal digit; with group the other separator before every third integer digit.
    clsString ToString(bool decimalComma = false, bool group = false) const;

    // Public because the packets and the stored forms read and write them directly.
    int64_t value = 0;
    int decimals = 2;
};

// The order of amount lists.
inline bool operator<(const clsCurrency& a, const clsCurrency& b) { return a.Compare(b) < 0; }

} // namespace quilbase
