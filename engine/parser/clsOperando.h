// clsOperando: the one value of the formula evaluator, a small tagged value held by value.
// Kinds: 0 text, 1 number (a double, whose truncation is kept as the integer too), 2 unsigned
// 64-bit integer, 4 range name (text such as A1:B3), 5 error carrying the position in the
// working text where it arose. A text or name has number and integer 0, a number or integer
// has an empty text, an error has neither; a text made from a number may keep in number what
// reading it as a number gives (numberKnown), so that reading it does not parse it again.
// The evaluator's stack may hold such a text not made yet (TextPending): arithmetic reads only
// its number, and the text is made where something reads it as text.
// Operands never raise; the error kind is the only failure value and arithmetic carries it
// forward.
#pragma once

#include "clsString.h"

#include <cstdint>
#include <utility>

namespace ortanis {

using quilbase::clsString;

class clsOperando {
public:
    enum : unsigned int { kText = 0, kNumber = 1, kUInt64 = 2, kName = 4, kError = 5 };
    // Writes the text of a number kept as bits.
    using TextMaker = void (*)(uint64_t bits, clsString& text);

    clsOperando() = default;
    explicit clsOperando(double value) { SetDouble(value); }
    explicit clsOperando(const char* value) : text(value) {}
    explicit clsOperando(const clsString& value) : text(value) {}
    explicit clsOperando(clsString&& value) : text(std::move(value)) {}
    clsOperando(const clsOperando& other) = default;
    clsOperando(clsOperando&& other) noexcept = default;
    clsOperando& operator=(const clsOperando& other)
    {
        // The evaluator copies operands all the time, most of them numbers with no text.
        if (other.text.Length() > 0) text = other.text;
        else if (text.Length() > 0) text.Clear();
        kind = other.kind;
        number = other.number;
        integer = other.integer;
        errorPos = other.errorPos;
        numberKnown = other.numberKnown;
        pendingText_ = other.pendingText_;
        pendingBits_ = other.pendingBits_;
        return *this;
    }
    clsOperando& operator=(clsOperando&& other) noexcept = default;

    void SetText(const clsString& value);
    void SetText(clsString&& value);
    void SetText(const char* value);
    void SetDouble(double value);
    void SetUInt64(uint64_t value);
    void SetInt(int value);
    void SetName(const clsString& value);
    void SetError(int position);
    // Copies the kind and the fields it uses, clearing the others.
    void Assign(const clsOperando& other);
    // The kind text with every other field cleared, text itself left as it is.
    void StartText()
    {
        kind = kText;
        number = 0;
        integer = 0;
        errorPos = 0;
        numberKnown = false;
        pendingText_ = nullptr;
    }
    // A text that reads as read, its making left to maker(bits) until something reads it as text.
    void SetPendingText(double read, TextMaker maker, uint64_t bits);
    bool TextPending() const { return pendingText_ != nullptr; }
    // Makes a pending text in text; nothing otherwise.
    void MakeText()
    {
        if (pendingText_) MakePendingText();
    }

    bool IsError() const { return kind == kError; }
    // Numbers with at most 10 decimals and no trailing zeros, integers in decimal, an error empty.
    clsString ToString() const;
    // ToString into text, replacing it.
    void ToText(clsString& text) const;
    double AsDouble() const;
    uint64_t AsUInt64() const;
    // AsDouble truncated toward zero; 0 when that is no int.
    int AsInt() const;
    int Length() const { return ToString().Length(); }

    void Add(const clsOperando& right);
    void Subtract(const clsOperando& right);
    void Multiply(const clsOperando& right);
    // A zero divisor gives an error carrying the divisor's error position (0 for a non-error).
    void Divide(const clsOperando& right);
    void Concat(const clsOperando& right);
    void Floor();
    static clsOperando Minus(const clsOperando& left, const clsOperando& right);

    // The left operand's kind decides: a text compares as text, a number or name as a number,
    // an unsigned integer as an unsigned integer; an error is below everything.
    int Compare(const clsOperando& other) const;
    bool IsEqual(const clsOperando& other) const;
    bool IsNotEqual(const clsOperando& other) const;
    bool IsGreater(const clsOperando& other) const;
    bool IsGreaterOrEqual(const clsOperando& other) const;
    bool IsLess(const clsOperando& other) const;
    bool IsLessOrEqual(const clsOperando& other) const;
    bool And(const clsOperando& other) const;
    bool Or(const clsOperando& other) const;

    unsigned int kind = kText;
    clsString text;
    double number = 0;
    uint64_t integer = 0;
    int errorPos = 0;
    // Only for a text: number holds text.ToDouble(0, false).
    bool numberKnown = false;

private:
    // Steps shared by Add, Subtract and Multiply; returns true when an error settled the result.
    bool TakeError(const clsOperando& right);
    void MakePendingText();
    // The text, made into scratch when it is pending.
    const clsString& TextOr(clsString& scratch) const;

    TextMaker pendingText_ = nullptr;
    uint64_t pendingBits_ = 0;
};

// A double truncated toward zero as an unsigned 64-bit value: negative values wrap as their
// two's complement; NaN and values outside both 64-bit ranges give 0.
uint64_t TruncateToUInt64(double value);

// The text clsString::SetDouble(value, -1, false, false) gives: the value rounded to 10 decimals
// (a tie to the even digit), trailing zeros and a bare point cut, "-" for any negative sign.
// Numbers below 2^64 are written here with integer arithmetic, the others by SetDouble.
clsString DecimalText(double value);
// DecimalText into text, replacing it.
void DecimalText(double value, clsString& text);
// value set to the text DecimalText gives, with what that text reads as a number known.
void SetDecimalText(double value, clsOperando& into);
// The text clsString::SetNumber(magnitude, negative, 10) gives, into text.
void IntegerText(uint64_t magnitude, bool negative, clsString& text);
// value set to the text IntegerText gives, with what that text reads as a number known.
void SetIntegerText(uint64_t magnitude, bool negative, clsOperando& into);
// SetDecimalText and SetIntegerText with the text left pending where the number is known.
void SetDecimalNumber(double value, clsOperando& into);
void SetIntegerNumber(int64_t value, clsOperando& into);
// SetDecimalNumber(DecimalReadBack(held)): what a double held in a row publishes, its text read
// back as a number.
void SetHeldDecimalNumber(double held, clsOperando& into);

} // namespace ortanis
