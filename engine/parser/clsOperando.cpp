/*
 * Holds one value of a formula as text, name, double, unsigned 64-bit integer or error, and
 * converts between these on demand. A number that must behave as text can be stored as the double
 * its text reads as, together with a maker function and the bits to write that text from, so the
 * writing waits until the text is asked for. Arithmetic changes the left operand in place and
 * passes an error on with its position, while comparisons convert the right operand according to
 * the kind of the left one.
 */
#include "clsOperando.h"

#include "DecimalParts.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace ortanis {

using quilbase::DecimalReadBack;
using quilbase::DecimalParts;
using quilbase::kLongestWhole;
using quilbase::ReadDecimal;
using quilbase::SplitDecimal;
using quilbase::WriteDecimal;
using quilbase::WriteDigits;

// Drops the fraction and wraps a negative value modulo 2^64, so -1.5 gives 18446744073709551615.
// NaN and values below -2^63 or from 2^64 up give 0.
uint64_t TruncateToUInt64(double value)
{
    // The conversions below are defined only inside these ranges (NaN fails both tests).
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) return static_cast<uint64_t>(value);
    return 0;
}

void IntegerText(uint64_t magnitude, bool negative, clsString& into)
{
    // The largest magnitude has 20 digits, so 24 characters leave room for the sign. The digits
    // end at the buffer's end, which lets the sign go directly in front of them.
    char text[24];
    char* begin = WriteDigits(text + sizeof text, magnitude);
    if (negative) *--begin = '-';
    into.Assign(static_cast<int>(text + sizeof text - begin), begin, 0);
}

namespace {



} // namespace

void SetIntegerText(uint64_t magnitude, bool negative, clsOperando& into)
{
    into.StartText();
    IntegerText(magnitude, negative, into.text);
    // Up to kLongestWhole the number is kept beside the text, which spares AsDouble from reading
    // the text back.
    if (magnitude <= kLongestWhole) {
        const long double value = static_cast<long double>(magnitude);
        into.number = static_cast<double>(negative ? -value : value);
        into.numberKnown = true;
    }
}

clsString DecimalText(double value)
{
    clsString r;
    DecimalText(value, r);
    return r;
}

void DecimalText(double value, clsString& into)
{
    const DecimalParts parts = SplitDecimal(value);
    if (parts.plain) WriteDecimal(parts, into);
    else into.SetDouble(value, -1, false, false);
}

// Writes the text at once, where SetDecimalNumber puts it off; that function falls back to this
// one for values that are not plain or whose whole part is too long.
void SetDecimalText(double value, clsOperando& into)
{
    into.StartText();
    const DecimalParts parts = SplitDecimal(value);
    if (!parts.plain) {
        into.text.SetDouble(value, -1, false, false);
        return;
    }
    WriteDecimal(parts, into.text);
    if (parts.whole <= kLongestWhole) {
        into.number = ReadDecimal(parts);
        into.numberKnown = true;
    }
}

namespace {

// Undoes the memcpy of the setters below: the pending bits are the double's own bit pattern,
// copied rather than converted so that the value comes back unchanged.
void DecimalTextOfBits(uint64_t bits, clsString& text)
{
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    DecimalText(value, text);
}

void IntegerTextOfBits(uint64_t bits, clsString& text)
{
    const auto value = static_cast<int64_t>(bits);
    // Negating in unsigned arithmetic also works for the lowest int64_t, whose magnitude 2^63 does
    // not fit in an int64_t.
    IntegerText(value < 0 ? 0 - bits : bits, value < 0, text);
}

} // namespace

// The number kept is what the decimal parts read back as, not value itself, so arithmetic works on
// the decimal that the text shows. The bits keep value, from which the text is written later.
void SetDecimalNumber(double value, clsOperando& into)
{
    const DecimalParts parts = SplitDecimal(value);
    if (!parts.plain || parts.whole > kLongestWhole) {
        SetDecimalText(value, into);
        return;
    }
    uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    into.SetPendingText(ReadDecimal(parts), &DecimalTextOfBits, bits);
}

// Writes the text from the decimal reading of held rather than from held itself. When that reading
// differs from held, SetDecimalNumber has to split it again.
void SetHeldDecimalNumber(double held, clsOperando& into)
{
    const DecimalParts parts = SplitDecimal(held);
    if (!parts.plain || parts.whole > kLongestWhole) {
        SetDecimalNumber(DecimalReadBack(held), into);
        return;
    }
    const double read = ReadDecimal(parts);
    uint64_t bits = 0;
    std::memcpy(&bits, &held, sizeof bits);
    // Bits are compared because == would take -0.0 and 0.0 for equal, although the text is made
    // from the bits and theirs differ.
    uint64_t readBits = 0;
    std::memcpy(&readBits, &read, sizeof readBits);
    // Most numbers held read back as themselves: their parts then serve for both readings.
    if (readBits == bits) into.SetPendingText(read, &DecimalTextOfBits, bits);
    else SetDecimalNumber(read, into);
}

void SetIntegerNumber(int64_t value, clsOperando& into)
{
    // Every int64_t magnitude is within kLongestWhole.
    const auto bits = static_cast<uint64_t>(value);
    // Below 2^53 each integer has a double of its own; 2^53 + 1 is the first that has none.
    constexpr int64_t kExact = int64_t{1} << 53;
    if (value > -kExact && value < kExact) {
        // Exact as a double: the long double's rounding below gives the same.
        into.SetPendingText(static_cast<double>(value), &IntegerTextOfBits, bits);
        return;
    }
    const long double magnitude = static_cast<long double>(value < 0 ? 0 - bits : bits);
    into.SetPendingText(static_cast<double>(value < 0 ? -magnitude : magnitude), &IntegerTextOfBits, bits);
}

void clsOperando::SetText(const clsString& value)
{
    StartText();
    text = value;
}

void clsOperando::SetText(clsString&& value)
{
    StartText();
    text = std::move(value);
}

void clsOperando::SetText(const char* value)
{
    StartText();
    text = value;
}

// While the text is pending, text itself stays empty, so readers must go through TextOr, ToText or
// MakePendingText.
void clsOperando::SetPendingText(double read, TextMaker maker, uint64_t bits)
{
    StartText();
    if (text.Length() > 0) text.Clear();
    number = read;
    numberKnown = true;
    pendingText_ = maker;
    pendingBits_ = bits;
}

// Needs a pending text, as maker is called without a test. Afterwards text holds the value like an
// ordinary one.
void clsOperando::MakePendingText()
{
    const TextMaker maker = pendingText_;
    pendingText_ = nullptr;
    maker(pendingBits_, text);
}

// Leaves the operand as it is, so a pending text is written anew on each call. The result may
// refer to scratch, which must live as long as the result is used.
const clsString& clsOperando::TextOr(clsString& scratch) const
{
    if (!pendingText_) return text;
    pendingText_(pendingBits_, scratch);
    return scratch;
}

void clsOperando::SetDouble(double value)
{
    kind = kNumber;
    if (text.Length() > 0) text.Clear();
    number = value;
    integer = TruncateToUInt64(value);
    errorPos = 0;
    // This flag speaks only of a number kept beside a text; AsDouble reads the number of a kNumber
    // without it.
    numberKnown = false;
    pendingText_ = nullptr;
}

void clsOperando::SetUInt64(uint64_t value)
{
    kind = kUInt64;
    if (text.Length() > 0) text.Clear();
    number = 0;
    integer = value;
    errorPos = 0;
    numberKnown = false;
    pendingText_ = nullptr;
}

// Gives a kNumber, not a kUInt64: 7 set here and divided by 2 is 3.5, while two kUInt64 operands
// give 3.
void clsOperando::SetInt(int value) { SetDouble(value); }

void clsOperando::SetName(const clsString& value)
{
    SetText(value);
    kind = kName;
}

void clsOperando::SetError(int position)
{
    kind = kError;
    if (text.Length() > 0) text.Clear();
    number = 0;
    integer = 0;
    errorPos = position;
    numberKnown = false;
    pendingText_ = nullptr;
}

void clsOperando::Assign(const clsOperando& other)
{
    if (&other == this) return;
    kind = other.kind;
    const bool textual = kind == kText || kind == kName;
    const bool numeric = kind == kNumber || kind == kUInt64 || kind == kError;
    if (textual) text = other.text;
    else text.Clear();
    number = numeric ? other.number : 0;
    integer = numeric ? other.integer : 0;
    errorPos = kind == kError ? other.errorPos : 0;
    numberKnown = kind == kText && other.numberKnown;
    // The numeric test above left 0 here for a text, so the known number has to be put back;
    // otherwise AsDouble would return that 0.
    if (numberKnown) number = other.number;
    // A pending text is copied as its maker and bits, unwritten, and each copy makes its own text
    // when needed.
    pendingText_ = kind == kText ? other.pendingText_ : nullptr;
    pendingBits_ = other.pendingBits_;
}

clsString clsOperando::ToString() const
{
    clsString r;
    ToText(r);
    return r;
}

void clsOperando::ToText(clsString& into) const
{
    switch (kind) {
    case kNumber:
        DecimalText(number, into);
        // A negative value that rounds to nothing is shown as plain zero.
        if (into.Length() == 2 && into[0] == '-' && into[1] == '0') into = "0";
        return;
    case kUInt64:
        IntegerText(integer, false, into);
        return;
    case kError:
        into.Clear();
        return;
    default:
        if (pendingText_) pendingText_(pendingBits_, into);
        else into = text;
        return;
    }
}

double clsOperando::AsDouble() const
{
    switch (kind) {
    case kText:
        // A pending text comes with its number known, so the empty text member is not read in its
        // place.
        return numberKnown ? number : text.ToDouble(0, false);
    case kName:
        return text.ToDouble(0, false);
    case kNumber:
        return number;
    case kUInt64:
        return static_cast<double>(integer);
    default:
        return 0;
    }
}

uint64_t clsOperando::AsUInt64() const
{
    clsString scratch;
    switch (kind) {
    case kText:
    case kName:
        // Reads the text even when its number is known, since a double cannot tell
        // 9007199254740993 from 9007199254740992.
        return TextOr(scratch).ToUInt64(0);
    case kNumber:
        return TruncateToUInt64(number);
    case kUInt64:
        return integer;
    default:
        return 0;
    }
}

int clsOperando::AsInt() const
{
    // The limits lie one beyond the int range because the cast drops the fraction: -2147483648.5
    // still gives -2147483648. Anything outside gives 0.
    const double v = AsDouble();
    // NaN fails the test too.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
    return 0;
}

// True tells the caller to stop, with this operand holding the error. If both sides are errors,
// the left one keeps its own position.
bool clsOperando::TakeError(const clsOperando& right)
{
    if (IsError()) return true;
    if (right.IsError()) {
        SetError(right.errorPos);
        return true;
    }
    return false;
}

// Stays in whole numbers, wrapping modulo 2^64, when both sides are kUInt64; a mixed pair is added
// as doubles and can lose digits above 2^53.
void clsOperando::Add(const clsOperando& right)
{
    if (TakeError(right)) return;
    if (kind == kUInt64 && right.kind == kUInt64) SetUInt64(integer + right.integer);
    else SetDouble(AsDouble() + right.AsDouble());
}

void clsOperando::Subtract(const clsOperando& right)
{
    if (TakeError(right)) return;
    // Wraps below zero: 2 minus 3 gives 18446744073709551615 here, but -1 when either side is a
    // kNumber.
    if (kind == kUInt64 && right.kind == kUInt64) SetUInt64(integer - right.integer);
    else SetDouble(AsDouble() - right.AsDouble());
}

void clsOperando::Multiply(const clsOperando& right)
{
    if (TakeError(right)) return;
    if (kind == kUInt64 && right.kind == kUInt64) SetUInt64(integer * right.integer);
    else SetDouble(AsDouble() * right.AsDouble());
}

void clsOperando::Divide(const clsOperando& right)
{
    if (TakeError(right)) return;
    if (kind == kUInt64 && right.kind == kUInt64) {
        // The error takes the errorPos of the divisor, which is read although the divisor is no
        // error itself; SetDouble and SetUInt64 set that field to 0.
        if (right.integer == 0) SetError(right.errorPos);
        else SetUInt64(integer / right.integer);
        return;
    }
    const double divisor = right.AsDouble();
    // Neither below nor above zero: zero of either sign, and NaN.
    if (!(divisor < 0) && !(divisor > 0)) {
        SetError(right.errorPos);
        return;
    }
    SetDouble(AsDouble() / divisor);
}

// Joins the texts of both sides, so the integers 1 and 2 give "12". An error on the left stays,
// while one on the right adds nothing because its text is empty.
void clsOperando::Concat(const clsOperando& right)
{
    if (IsError()) return;
    SetText(ToString() + right.ToString());
}

// Rounds down, so -1.5 becomes -2, where AsInt gives -1. A text turns into a number here.
void clsOperando::Floor()
{
    if (kind == kUInt64 || kind == kError) return;
    SetDouble(std::floor(AsDouble()));
}

clsOperando clsOperando::Minus(const clsOperando& left, const clsOperando& right)
{
    clsOperando r(left);
    r.Subtract(right);
    return r;
}

// The kind of this operand decides how both are read. The text "10" against the integer 9 gives -1
// by characters, and the integer 9 against the text "10" also gives -1, by value.
int clsOperando::Compare(const clsOperando& other) const
{
    if (&other == this) return 0;
    switch (kind) {
    case kText: {
        clsString scratch;
        const int c = TextOr(scratch).CompareNoCase(other.ToString());
        return (c > 0) - (c < 0);
    }
    case kNumber:
    case kName: {
        const double a = AsDouble();
        const double b = other.AsDouble();
        if (a > b) return 1;
        // NaN on either side fails both tests and so counts as less.
        return a == b ? 0 : -1;
    }
    case kUInt64: {
        const uint64_t b = other.AsUInt64();
        if (integer > b) return 1;
        return integer == b ? 0 : -1;
    }
    default:
        return -1;
    }
}

bool clsOperando::IsEqual(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) == 0;
}

// Not the plain opposite of IsEqual: with an error on either side both are false.
bool clsOperando::IsNotEqual(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) != 0;
}

bool clsOperando::IsGreater(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) > 0;
}

bool clsOperando::IsGreaterOrEqual(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) >= 0;
}

bool clsOperando::IsLess(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) < 0;
}

bool clsOperando::IsLessOrEqual(const clsOperando& other) const
{
    return !IsError() && !other.IsError() && Compare(other) <= 0;
}

// A kUInt64 on the left makes the right side a whole number too: integer 1 with 0.5 is false
// because 0.5 truncates to 0, while 0.5 on the left with 1 is true.
bool clsOperando::And(const clsOperando& other) const
{
    if (IsError() || other.IsError()) return false;
    if (kind == kUInt64) return integer != 0 && other.AsUInt64() != 0;
    return AsDouble() != 0 && other.AsDouble() != 0;
}

// Follows the same rule as And, so integer 0 with 0.5 is false, but a kNumber 0 with 0.5 is true.
bool clsOperando::Or(const clsOperando& other) const
{
    if (IsError() || other.IsError()) return false;
    if (kind == kUInt64) return integer != 0 || other.AsUInt64() != 0;
    return AsDouble() != 0 || other.AsDouble() != 0;
}

} // namespace ortanis
