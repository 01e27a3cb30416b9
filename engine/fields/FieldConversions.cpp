/*
 * Converts one element value between its own type and text, int, unsigned 64-bit or double, and
 * orders two values of one type. The type of the out parameter or of the operands picks the
 * overload, so a template can call one name for every element type. Doubles bound for integer
 * types pass through TruncateToInt64 first and are cut to width afterwards, while amounts go
 * through UsableAmount before they are printed or compared. The functions share no state.
 */
#include "FieldConversions.h"

#include "Baseutils.h"

#include <cfloat>
#include <cmath>
#include <limits>

using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;

namespace ortanis {

namespace {

// A stored amount keeps whatever decimal count it carried; one outside 0..18 has no meaning
// and reads as 0, so that no conversion or comparison of a field raises.
clsCurrency UsableAmount(const clsCurrency& v)
{
    if (v.decimals >= 0 && v.decimals <= 18) return v;
    return clsCurrency(0.0, 2);
}

// Compares instead of subtracting, because a difference can overflow an int and wraps for
// uint64_t: 0 against 1 must give -1, not a huge positive number.
template <typename T>
int Sign(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Past the float range the narrowing would be undefined; it saturates to an infinity instead.
float NarrowToFloat(double x)
{
    // Only finite values are tested: 1e39 becomes +infinity and -1e39 -infinity, while a NaN or an
    // infinity goes to the cast, which keeps it.
    if (std::isfinite(x) && std::fabs(x) > FLT_MAX) return x > 0 ? std::numeric_limits<float>::infinity()
                                                                   : -std::numeric_limits<float>::infinity();
    return static_cast<float>(x);
}

} // namespace

int64_t TruncateToInt64(double x)
{
    // -2^63 is exact in a double; 2^63 is the first value past the range.
    if (x >= -9223372036854775808.0 && x < 9223372036854775808.0) return static_cast<int64_t>(x);
    // NaN fails both comparisons and so lands here too. A value too large gives the lowest number
    // as well, not the highest: 1e19 returns INT64_MIN.
    return std::numeric_limits<int64_t>::min();
}

// ---- text forms ----

clsString ValueText(const clsString& v) { return v; }
clsString ValueText(const clsDateTime& v) { return v.ToString(); }
clsString ValueText(const clsCurrency& v) { return clsString(UsableAmount(v)); }

clsString ValueText(double v)
{
    clsString s;
    s.SetDouble(v, -1, false, false);
    return s;
}

clsString ValueText(float v) { return ValueText(static_cast<double>(v)); }

clsString ValueText(uint64_t v)
{
    clsString s;
    s.SetNumber(v, false, 10);
    return s;
}

clsString ValueText(int v)
{
    clsString s;
    s.SetInt(v, 10, 0, false);
    return s;
}

clsString ValueText(short v) { return ValueText(static_cast<int>(v)); }
clsString ValueText(bool v) { return clsString(v ? "1" : "0"); }

clsString ValueText(char v)
{
    clsString s;
    // A zero char gives an empty text, not a text holding a NUL byte.
    if (v != 0) s.AppendChar(v);
    return s;
}

// ---- from text ----

// A field keeps its text as set: no room to grow, which rows of short texts would pay for.
void ValueFromText(const clsString& text, clsString& out) { out.AssignFitted(text); }
void ValueFromText(const clsString& text, clsDateTime& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, clsCurrency& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, double& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, float& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, uint64_t& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, int& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, short& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, bool& out) { text.ToValue(out); }
void ValueFromText(const clsString& text, char& out) { text.ToValue(out); }

// ---- from int ----

void ValueFromInt(int v, clsString& out) { out = ValueText(v); }
void ValueFromInt(int v, clsDateTime& out) { out = clsDateTime(v); }
void ValueFromInt(int v, clsCurrency& out) { out = clsCurrency(static_cast<double>(v), 2); }
void ValueFromInt(int v, double& out) { out = v; }
void ValueFromInt(int v, float& out) { out = static_cast<float>(v); }
// -1 becomes 18446744073709551615.
void ValueFromInt(int v, uint64_t& out) { out = static_cast<uint64_t>(static_cast<int64_t>(v)); }
void ValueFromInt(int v, int& out) { out = v; }
// Keeps the low 16 bits: 70000 becomes 4464.
void ValueFromInt(int v, short& out) { out = static_cast<short>(v); }
void ValueFromInt(int v, bool& out) { out = v != 0; }
void ValueFromInt(int v, char& out) { out = static_cast<char>(v); }

// ---- from unsigned 64-bit ----

void ValueFromUInt64(uint64_t v, clsString& out) { out = ValueText(v); }
// The cast keeps all 64 bits, so a packed date handed over as unsigned arrives with the same bit
// pattern.
void ValueFromUInt64(uint64_t v, clsDateTime& out) { out = clsDateTime(static_cast<int64_t>(v)); }
// The step through double rounds amounts above 2^53: 9007199254740993 becomes 9007199254740992.
void ValueFromUInt64(uint64_t v, clsCurrency& out) { out = clsCurrency(static_cast<double>(v), 2); }
void ValueFromUInt64(uint64_t v, double& out) { out = static_cast<double>(v); }
void ValueFromUInt64(uint64_t v, float& out) { out = static_cast<float>(v); }
void ValueFromUInt64(uint64_t v, uint64_t& out) { out = v; }
// Keeps the low 32 bits: 4294967301 becomes 5.
void ValueFromUInt64(uint64_t v, int& out) { out = static_cast<int>(static_cast<uint32_t>(v)); }
void ValueFromUInt64(uint64_t v, short& out) { out = static_cast<short>(static_cast<uint16_t>(v)); }
void ValueFromUInt64(uint64_t v, bool& out) { out = v != 0; }
void ValueFromUInt64(uint64_t v, char& out) { out = static_cast<char>(static_cast<uint8_t>(v)); }

// ---- from double ----

void ValueFromDouble(double v, clsString& out)
{
    out.Clear();
    // Same formatting arguments as ValueText(double), so a stored text and a getter's text agree.
    out.SetDouble(v, -1, false, false);
}

void ValueFromDouble(double v, clsDateTime& out) { out = clsDateTime(v); }
void ValueFromDouble(double v, clsCurrency& out) { out = clsCurrency(v, 2); }
void ValueFromDouble(double v, double& out) { out = v; }
void ValueFromDouble(double v, float& out) { out = NarrowToFloat(v); }
// Negative values wrap: -1.5 truncates to -1 and gives 18446744073709551615. Values from 2^63 up,
// NaN and infinities all give 9223372036854775808, the bits of INT64_MIN.
void ValueFromDouble(double v, uint64_t& out) { out = static_cast<uint64_t>(TruncateToInt64(v)); }
// Only the low 32 bits survive, so 4294967297.0 gives 1. INT64_MIN has zeros there, so NaN,
// infinities and values past the 64-bit range give 0; the short and char forms below behave alike.
void ValueFromDouble(double v, int& out) { out = static_cast<int>(static_cast<uint32_t>(TruncateToInt64(v))); }
void ValueFromDouble(double v, short& out) { out = static_cast<short>(static_cast<uint16_t>(TruncateToInt64(v))); }
// Tested without truncation, so 0.5 is true; NaN is false.
void ValueFromDouble(double v, bool& out) { out = !std::isnan(v) && v != 0.0; }
void ValueFromDouble(double v, char& out) { out = static_cast<char>(static_cast<uint8_t>(TruncateToInt64(v))); }

clsString CurrencySetterText(const clsCurrency& v) { return UsableAmount(v).ToString(false, false); }

// ---- order ----

int CompareValues(const clsString& a, const clsString& b, int)
{
    return CompareTextBytes(a.Buffer(), a.Length(), b.Buffer(), b.Length());
}

// A null a counts as empty; b must point to readable bytes whenever bLength is positive. Two empty
// texts are equal.
int CompareTextBytes(const char* a, int aLength, const char* b, int bLength)
{
    // As clsString::CompareNoCase: a shorter text that starts the other orders first.
    if (!a || aLength <= 0) return bLength > 0 ? -1 : 0;
    if (bLength <= 0) return 1;
    const int k = quilbase::Baseutils::CompareNoCaseN(a, b, aLength < bLength ? aLength : bLength);
    // The length decides only when the common part matches: "abc" against "ABCDE" agrees over 3
    // bytes, then 3 - 5 = -2 gives -1. Both lengths are positive here, so the subtraction cannot
    // overflow.
    const int c = k != 0 ? k : aLength - bLength;
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareValues(const clsDateTime& a, const clsDateTime& b, int)
{
    const int c = a.Compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CompareValues(const clsCurrency& a, const clsCurrency& b, int)
{
    // An amount with an unusable decimal count is ordered as zero.
    return UsableAmount(a).Compare(UsableAmount(b));
}

int CompareValues(double a, double b, int nanOrder)
{
    // Tested first because < is false whichever side is NaN, and Sign would report a tie whatever
    // nanOrder asks for.
    if (std::isnan(a) || std::isnan(b)) return nanOrder;
    return Sign(a, b);
}

int CompareValues(float a, float b, int nanOrder) { return CompareValues(static_cast<double>(a), static_cast<double>(b), nanOrder); }
int CompareValues(uint64_t a, uint64_t b, int) { return Sign(a, b); }
int CompareValues(int a, int b, int) { return Sign(a, b); }
int CompareValues(short a, short b, int) { return Sign(a, b); }
int CompareValues(bool a, bool b, int) { return Sign(a, b); }
// Follows the platform's char: where it is signed, bytes from 128 up order before the others.
int CompareValues(char a, char b, int) { return Sign(a, b); }

// ---- getters ----

int TextToInt(const clsString& text)
{
    // Starts at 0, so the result is defined even if the parse leaves it alone.
    int v = 0;
    text.ToValue(v);
    return v;
}

char TextToChar(const clsString& text) { return text[0]; }
clsCurrency TextToCurrency(const clsString& text) { return text.ToCurrency(); }
clsDateTime TextToDateTime(const clsString& text) { return text.ToDateTime(); }

} // namespace ortanis
