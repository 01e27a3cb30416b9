/*
 * Keeps amounts as a scaled 64-bit integer and converts them from and to doubles and text. Doubles
 * come in through Set, which scales by a power of ten and rounds; comparison and formatting then
 * work on integers alone. Because the decimal count is a public field, the methods cope with a
 * count outside 0..18 themselves.
 */
#include "clsCurrency.h"

#include "Baseutils.h"

#include <cfloat>
#include <cmath>
#include <string>

namespace quilbase {

namespace {

bool DecimalsInRange(int decimals) { return decimals >= 0 && decimals <= 18; }

// Rounds half away from zero; a product outside the 64-bit range (or NaN) has no amount: 0.
int64_t RoundScaled(double x)
{
    // The cast below cuts toward zero, so the half is added away from zero first: 267.5 becomes
    // 268 and -267.5 becomes -268.
    const double r = x > 0 ? x + 0.5 : x - 0.5;
    if (r > -9223372036854775808.0 && r < 9223372036854775808.0) return static_cast<int64_t>(r);
    return 0;
}

} // namespace

clsCurrency::clsCurrency(double amount, int decimals_) : decimals(decimals_)
{
    // Clamping has to come before Set, which would raise for a count outside 0..18.
    if (decimals < 0) decimals = 2;
    if (decimals > 18) decimals = 18;
    Set(amount);
}

void clsCurrency::Set(double amount)
{
    const long double product = static_cast<long double>(Baseutils::Pow10(decimals)) * amount;
    // Past the double range the narrowing itself would be undefined.
    if (std::isnan(product) || std::fabs(product) > DBL_MAX) {
        value = 0;
        return;
    }
    value = RoundScaled(static_cast<double>(product));
}

// Replaces the whole object, so the decimal count becomes 2 whatever it was before.
clsCurrency& clsCurrency::operator=(const clsString& text) { return *this = text.ToCurrency(); }

double clsCurrency::ToDouble() const
{
    if (!DecimalsInRange(decimals)) return 0;
    return static_cast<double>(static_cast<long double>(value) / static_cast<long double>(Baseutils::Pow10(decimals)));
}

int clsCurrency::Compare(const clsCurrency& other) const
{
    if (this == &other) return 0;
    // 2^63 * 10^18 stays below 2^127, so the scaled value never wraps.
    __int128 a = value;
    __int128 b = other.value;
    // 1.5 held as 15 with 1 decimal becomes 150 and so equals 1.50 held as 150 with 2.
    if (decimals < other.decimals) a *= Baseutils::Pow10(other.decimals - decimals);
    else if (other.decimals < decimals) b *= Baseutils::Pow10(decimals - other.decimals);
    return a == b ? 0 : (a > b ? 1 : -1);
}

clsString clsCurrency::ToString(bool decimalComma, bool group) const
{
    const char point = decimalComma ? ',' : '.';
    const char separator = decimalComma ? '.' : ',';
    // A count read from damaged data could ask for any number of zeros.
    if (decimals > kMaxStringLength - 64) return clsString("0");
    // Negating in unsigned arithmetic also covers the smallest int64_t, whose magnitude no int64_t
    // can hold.
    uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    // Digits come out lowest first and are turned round at the end. With grouping, -123456 at 2
    // decimals builds "65.432,1-", which reads "-1,234.56".
    std::string reversed;
    for (int i = 0; i < decimals; ++i) {
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    }
    if (decimals > 0) reversed += point;
    int digits = 0;
    do {
        if (group && digits > 0 && digits % 3 == 0) reversed += separator;
        reversed += static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
        ++digits;
    } while (magnitude != 0);
    if (value < 0) reversed += '-';
    const std::string text(reversed.rbegin(), reversed.rend());
    clsString r;
    r.Assign(static_cast<int>(text.size()), text.data(), 0);
    return r;
}

// ---- the byte string's side of amounts ----

clsString::clsString(const clsCurrency& amount)
{
    Baseutils::Pow10(amount.decimals);
    *this = amount.ToDouble();
}

clsCurrency clsString::ToCurrency() const { return clsCurrency(ToDouble(0, false), 2); }

void clsString::ToValue(clsCurrency& out) const { out = ToCurrency(); }

} // namespace quilbase
