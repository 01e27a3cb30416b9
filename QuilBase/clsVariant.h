// clsVariant: one typed value of eight kinds, each with the same virtual operations: conversion
// to and from every other kind, comparison, a display text, a literal text for query texts and
// a compact binary form.
//
// Binary form: the kind letter as a varint (one byte, 'B' to 'O'), then the value: the numeric
// kinds write their display text and the byte 0x09; a text its length as a varint and its bytes;
// an amount the varints of its 64-bit scaled value and of its decimal count; a date-time the
// varint of its packed 64-bit form.
//
// Conversions from double to an integer truncate toward zero; outside the signed 64-bit range
// (NaN included) they give -2^63, and narrower results keep the low bits.
#pragma once

#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsString.h"

#include <cstdint>

namespace quilbase {

class clsFile;

class clsVariant {
public:
    virtual ~clsVariant() = default;
    virtual int TypeLetter() const = 0;
    // The kind's zero; an amount keeps its decimal count.
    virtual void Clear() = 0;
    // A new variant that the caller deletes.
    virtual clsVariant* Clone() const = 0;
    // This value becomes other's value read with the getter of this kind.
    virtual clsVariant& Assign(const clsVariant& other) = 0;
    virtual int Compare(const clsVariant& other) const = 0;
    virtual clsString ToString() const = 0;
    virtual int AsInt() const = 0;
    virtual bool AsBool() const = 0;
    virtual int64_t AsInt64() const = 0;
    virtual uint64_t AsUInt64() const = 0;
    // The narrower getters keep the low bits of AsInt.
    virtual int32_t AsLong() const;
    virtual uint32_t AsULong() const;
    virtual short AsShort() const;
    virtual unsigned short AsUShort() const;
    virtual char AsChar() const;
    virtual unsigned char AsUChar() const;
    virtual double AsDouble() const = 0;
    virtual clsDateTime AsDateTime() const = 0;
    virtual clsCurrency AsCurrency() const = 0;
    virtual clsVariant& SetText(const clsString& text) = 0;
    // "long" is 32 bits wide and the same type as int here, so one overload serves both.
    virtual clsVariant& Set(int value) = 0;
    virtual clsVariant& Set(bool value) = 0;
    virtual clsVariant& Set(int64_t value) = 0;
    virtual clsVariant& Set(uint64_t value) = 0;
    virtual clsVariant& Set(uint32_t value) = 0;
    // Narrow integers convert like int (signed) or like uint32_t (unsigned).
    virtual clsVariant& Set(short value);
    virtual clsVariant& Set(unsigned short value);
    virtual clsVariant& Set(char value);
    virtual clsVariant& Set(unsigned char value);
    virtual clsVariant& Set(double value) = 0;
    virtual clsVariant& Set(const clsDateTime& value) = 0;
    virtual clsVariant& Set(const clsCurrency& value) = 0;
    virtual bool WriteTypeTag(clsString& buffer) const;
    // Reads a varint at pos (a pos outside the buffer reads 0 and stays).
    virtual bool CheckTypeTag(const clsString& buffer, int& pos) const;
    virtual bool Serialize(clsString& buffer) const;
    // A wrong tag clears the value and gives false.
    virtual bool Deserialize(const clsString& buffer, int& pos);
    virtual bool WriteValue(clsString& buffer) const = 0;
    virtual bool ReadValue(const clsString& buffer, int& pos) = 0;
    virtual clsString ToLiteral() const = 0;
    virtual void AssignOrClear(const clsVariant* other);
    virtual bool Equal(const clsVariant& other) const = 0;
    virtual bool Greater(const clsVariant& other) const = 0;
    virtual bool Less(const clsVariant& other) const = 0;
    virtual bool GreaterOrEqual(const clsVariant& other) const = 0;
    virtual bool LessOrEqual(const clsVariant& other) const = 0;
    // The binary form written to an open file (or only built, when the file is closed); its
    // length, or 0 on failure.
    virtual int SaveTo(clsFile& file, clsString& buffer) const;
    // The value read back from the file's position on; the bytes used, or 0 with the value
    // cleared. The file is left after the value.
    virtual int LoadFrom(clsFile& file, clsString& buffer);
};

// Numeric kinds over T = int, int64_t, uint64_t or double.
template <typename T>
class clsVariantNumeric : public clsVariant {
public:
    using clsVariant::Set;

    void Clear() override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant& other) const override;
    clsString ToString() const override;
    int AsInt() const override;
    bool AsBool() const override;
    int64_t AsInt64() const override;
    uint64_t AsUInt64() const override;
    double AsDouble() const override;
    clsDateTime AsDateTime() const override;
    clsCurrency AsCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    clsVariant& Set(int value) override;
    clsVariant& Set(bool value) override;
    clsVariant& Set(int64_t value) override;
    clsVariant& Set(uint64_t value) override;
    clsVariant& Set(uint32_t value) override;
    clsVariant& Set(double value) override;
    clsVariant& Set(const clsDateTime& value) override;
    clsVariant& Set(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString ToLiteral() const override;
    bool Equal(const clsVariant& other) const override;
    bool Greater(const clsVariant& other) const override;
    bool Less(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

protected:
    T value_ = T();
};

extern template class clsVariantNumeric<int>;
extern template class clsVariantNumeric<int64_t>;
extern template class clsVariantNumeric<uint64_t>;
extern template class clsVariantNumeric<double>;

// Any int other than 0 is true.
class clsVariantBool : public clsVariantNumeric<int> {
public:
    int TypeLetter() const override { return 'B'; }
    clsVariant* Clone() const override;
    // Stores AsBool as 1 or 0.
    clsVariant& Assign(const clsVariant& other) override;
    // "true" or "false".
    clsString ToLiteral() const override;
};

class clsVariantInt : public clsVariantNumeric<int> {
public:
    int TypeLetter() const override { return 'C'; }
    clsVariant* Clone() const override;
};

class clsVariantInt64 : public clsVariantNumeric<int64_t> {
public:
    int TypeLetter() const override { return 'D'; }
    clsVariant* Clone() const override;
};

class clsVariantUInt64 : public clsVariantNumeric<uint64_t> {
public:
    int TypeLetter() const override { return 'E'; }
    clsVariant* Clone() const override;
};

class clsVariantDouble : public clsVariantNumeric<double> {
public:
    int TypeLetter() const override { return 'L'; }
    clsVariant* Clone() const override;
};

class clsVariantString : public clsVariant {
public:
    using clsVariant::Set;

    int TypeLetter() const override { return 'M'; }
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    // Order ignoring case.
    int Compare(const clsVariant& other) const override;
    clsString ToString() const override;
    int AsInt() const override;
    bool AsBool() const override;
    int64_t AsInt64() const override;
    uint64_t AsUInt64() const override;
    double AsDouble() const override;
    clsDateTime AsDateTime() const override;
    clsCurrency AsCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    clsVariant& Set(int value) override;
    clsVariant& Set(bool value) override;
    clsVariant& Set(int64_t value) override;
    clsVariant& Set(uint64_t value) override;
    clsVariant& Set(uint32_t value) override;
    clsVariant& Set(double value) override;
    clsVariant& Set(const clsDateTime& value) override;
    clsVariant& Set(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString ToLiteral() const override;
    bool Equal(const clsVariant& other) const override;
    bool Greater(const clsVariant& other) const override;
    bool Less(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    clsString value_;
};

// The numeric setters store at the current decimal count; text and other amounts bring their own.
class clsVariantCurrency : public clsVariant {
public:
    using clsVariant::Set;

    int TypeLetter() const override { return 'N'; }
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant& other) const override;
    clsString ToString() const override;
    int AsInt() const override;
    bool AsBool() const override;
    int64_t AsInt64() const override;
    uint64_t AsUInt64() const override;
    double AsDouble() const override;
    clsDateTime AsDateTime() const override;
    clsCurrency AsCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    clsVariant& Set(int value) override;
    clsVariant& Set(bool value) override;
    clsVariant& Set(int64_t value) override;
    clsVariant& Set(uint64_t value) override;
    clsVariant& Set(uint32_t value) override;
    clsVariant& Set(double value) override;
    clsVariant& Set(const clsDateTime& value) override;
    clsVariant& Set(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString ToLiteral() const override;
    bool Equal(const clsVariant& other) const override;
    bool Greater(const clsVariant& other) const override;
    bool Less(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    void Store(double amount);

    clsCurrency value_;
};

// Every value stored is validated: a packed form that names no date-time gives the null value.
class clsVariantDateTime : public clsVariant {
public:
    using clsVariant::Set;

    int TypeLetter() const override { return 'O'; }
    void Clear() override;
    clsVariant* Clone() const override;
    clsVariant& Assign(const clsVariant& other) override;
    int Compare(const clsVariant& other) const override;
    clsString ToString() const override;
    int AsInt() const override;
    bool AsBool() const override;
    int64_t AsInt64() const override;
    uint64_t AsUInt64() const override;
    double AsDouble() const override;
    clsDateTime AsDateTime() const override;
    clsCurrency AsCurrency() const override;
    clsVariant& SetText(const clsString& text) override;
    clsVariant& Set(int value) override;
    // false gives the null value; true changes nothing.
    clsVariant& Set(bool value) override;
    clsVariant& Set(int64_t value) override;
    clsVariant& Set(uint64_t value) override;
    clsVariant& Set(uint32_t value) override;
    clsVariant& Set(double value) override;
    clsVariant& Set(const clsDateTime& value) override;
    clsVariant& Set(const clsCurrency& value) override;
    bool WriteValue(clsString& buffer) const override;
    bool ReadValue(const clsString& buffer, int& pos) override;
    clsString ToLiteral() const override;
    bool Equal(const clsVariant& other) const override;
    bool Greater(const clsVariant& other) const override;
    bool Less(const clsVariant& other) const override;
    bool GreaterOrEqual(const clsVariant& other) const override;
    bool LessOrEqual(const clsVariant& other) const override;

private:
    clsDateTime value_;
};

} // namespace quilbase
