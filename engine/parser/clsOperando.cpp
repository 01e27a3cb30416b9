#include "clsOperando.h"

#include <cmath>

namespace ortanis {

uint64_t TruncateToUInt64(double value)
{
    // The conversions below are defined only inside these ranges (NaN fails both tests).
    if (value >= -9223372036854775808.0 && value < 9223372036854775808.0)
        return static_cast<uint64_t>(static_cast<int64_t>(value));
    if (value >= 9223372036854775808.0 && value < 18446744073709551616.0) return static_cast<uint64_t>(value);
    return 0;
}

void clsOperando::SetText(const clsString& value)
{
    kind = kText;
    text = value;
    number = 0;
    integer = 0;
    errorPos = 0;
}

void clsOperando::SetText(const char* value)
{
    kind = kText;
    text = value;
    number = 0;
    integer = 0;
    errorPos = 0;
}

void clsOperando::SetDouble(double value)
{
    kind = kNumber;
    text.Clear();
    number = value;
    integer = TruncateToUInt64(value);
    errorPos = 0;
}

void clsOperando::SetUInt64(uint64_t value)
{
    kind = kUInt64;
    text.Clear();
    number = 0;
    integer = value;
    errorPos = 0;
}

void clsOperando::SetInt(int value) { SetDouble(value); }

void clsOperando::SetName(const clsString& value)
{
    SetText(value);
    kind = kName;
}

void clsOperando::SetError(int position)
{
    kind = kError;
    text.Clear();
    number = 0;
    integer = 0;
    errorPos = position;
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
}

clsString clsOperando::ToString() const
{
    clsString r;
    switch (kind) {
    case kNumber:
        r.SetDouble(number, -1, false, false);
        // A negative value that rounds to nothing is shown as plain zero.
        if (r.Length() == 2 && r[0] == '-' && r[1] == '0') r = "0";
        return r;
    case kUInt64:
        return r.SetNumber(integer, false, 10, 0, false);
    case kError:
        return r;
    default:
        return text;
    }
}

double clsOperando::AsDouble() const
{
    switch (kind) {
    case kText:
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
    switch (kind) {
    case kText:
    case kName:
        return text.ToUInt64(0);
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
    const double v = AsDouble();
    // NaN fails the test too.
    if (v > -2147483649.0 && v < 2147483648.0) return static_cast<int>(v);
    return 0;
}

bool clsOperando::TakeError(const clsOperando& right)
{
    if (IsError()) return true;
    if (right.IsError()) {
        SetError(right.errorPos);
        return true;
    }
    return false;
}

void clsOperando::Add(const clsOperando& right)
{
    if (TakeError(right)) return;
    if (kind == kUInt64 && right.kind == kUInt64) SetUInt64(integer + right.integer);
    else SetDouble(AsDouble() + right.AsDouble());
}

void clsOperando::Subtract(const clsOperando& right)
{
    if (TakeError(right)) return;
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

void clsOperando::Concat(const clsOperando& right)
{
    if (IsError()) return;
    SetText(ToString() + right.ToString());
}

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

int clsOperando::Compare(const clsOperando& other) const
{
    if (&other == this) return 0;
    switch (kind) {
    case kText: {
        const int c = text.CompareNoCase(other.ToString());
        return (c > 0) - (c < 0);
    }
    case kNumber:
    case kName: {
        const double a = AsDouble();
        const double b = other.AsDouble();
        if (a > b) return 1;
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

bool clsOperando::And(const clsOperando& other) const
{
    if (IsError() || other.IsError()) return false;
    if (kind == kUInt64) return integer != 0 && other.AsUInt64() != 0;
    return AsDouble() != 0 && other.AsDouble() != 0;
}

bool clsOperando::Or(const clsOperando& other) const
{
    if (IsError() || other.IsError()) return false;
    if (kind == kUInt64) return integer != 0 || other.AsUInt64() != 0;
    return AsDouble() != 0 || other.AsDouble() != 0;
}

} // namespace ortanis
