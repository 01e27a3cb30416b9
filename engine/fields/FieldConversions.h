// Conversions of one element value, shared by the scalar and the array fields: the value's text
// form, the parse of a text into it, the direct conversions from numbers, and the element order.
// Conversions into integer types never rely on undefined behaviour: a double goes through a
// signed 64-bit integer, and a NaN, an infinity or a value beyond that range gives its lowest value.
#pragma once

#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsField.h"
#include "clsString.h"
#include "clsVariant.h"

#include <cstdint>
#include <type_traits>

namespace ortanis {

// x truncated toward zero; NaN and values outside the signed 64-bit range give INT64_MIN.
int64_t TruncateToInt64(double x);

// The text form every getter reads its result from.
quilbase::clsString ValueText(const quilbase::clsString& v);
quilbase::clsString ValueText(const quilbase::clsDateTime& v);
quilbase::clsString ValueText(const quilbase::clsCurrency& v);
quilbase::clsString ValueText(double v);
quilbase::clsString ValueText(float v);
quilbase::clsString ValueText(uint64_t v);
quilbase::clsString ValueText(int v);
quilbase::clsString ValueText(short v);
quilbase::clsString ValueText(bool v);
quilbase::clsString ValueText(char v);

// SetText: the text parsed into the element type.
void ValueFromText(const quilbase::clsString& text, quilbase::clsString& out);
void ValueFromText(const quilbase::clsString& text, quilbase::clsDateTime& out);
void ValueFromText(const quilbase::clsString& text, quilbase::clsCurrency& out);
void ValueFromText(const quilbase::clsString& text, double& out);
void ValueFromText(const quilbase::clsString& text, float& out);
void ValueFromText(const quilbase::clsString& text, uint64_t& out);
void ValueFromText(const quilbase::clsString& text, int& out);
void ValueFromText(const quilbase::clsString& text, short& out);
void ValueFromText(const quilbase::clsString& text, bool& out);
void ValueFromText(const quilbase::clsString& text, char& out);

// SetInt: v sign-extended where the type is wider, its low bits where narrower.
void ValueFromInt(int v, quilbase::clsString& out);
void ValueFromInt(int v, quilbase::clsDateTime& out);
void ValueFromInt(int v, quilbase::clsCurrency& out);
void ValueFromInt(int v, double& out);
void ValueFromInt(int v, float& out);
void ValueFromInt(int v, uint64_t& out);
void ValueFromInt(int v, int& out);
void ValueFromInt(int v, short& out);
void ValueFromInt(int v, bool& out);
void ValueFromInt(int v, char& out);

// SetUInt64 (and SetDateTime, with the date's packed form).
void ValueFromUInt64(uint64_t v, quilbase::clsString& out);
void ValueFromUInt64(uint64_t v, quilbase::clsDateTime& out);
void ValueFromUInt64(uint64_t v, quilbase::clsCurrency& out);
void ValueFromUInt64(uint64_t v, double& out);
void ValueFromUInt64(uint64_t v, float& out);
void ValueFromUInt64(uint64_t v, uint64_t& out);
void ValueFromUInt64(uint64_t v, int& out);
void ValueFromUInt64(uint64_t v, short& out);
void ValueFromUInt64(uint64_t v, bool& out);
void ValueFromUInt64(uint64_t v, char& out);

// SetDouble.
void ValueFromDouble(double v, quilbase::clsString& out);
void ValueFromDouble(double v, quilbase::clsDateTime& out);
void ValueFromDouble(double v, quilbase::clsCurrency& out);
void ValueFromDouble(double v, double& out);
void ValueFromDouble(double v, float& out);
void ValueFromDouble(double v, uint64_t& out);
void ValueFromDouble(double v, int& out);
void ValueFromDouble(double v, short& out);
void ValueFromDouble(double v, bool& out);
void ValueFromDouble(double v, char& out);

// The text a field receives from SetCurrency: every decimal of the amount, decimal point.
quilbase::clsString CurrencySetterText(const quilbase::clsCurrency& v);

// Three-way order of two values (-1, 0, 1). Texts ignore case, dates go by their packed bytes,
// amounts by clsCurrency::Compare; for doubles and floats nanOrder is the result when either
// side is NaN (scalar fields count that equal, array elements order it before).
int CompareValues(const quilbase::clsString& a, const quilbase::clsString& b, int nanOrder);
// The same for the bytes of two texts held elsewhere.
int CompareTextBytes(const char* a, int aLength, const char* b, int bLength);
int CompareValues(const quilbase::clsDateTime& a, const quilbase::clsDateTime& b, int nanOrder);
int CompareValues(const quilbase::clsCurrency& a, const quilbase::clsCurrency& b, int nanOrder);
int CompareValues(double a, double b, int nanOrder);
int CompareValues(float a, float b, int nanOrder);
int CompareValues(uint64_t a, uint64_t b, int nanOrder);
int CompareValues(int a, int b, int nanOrder);
int CompareValues(short a, short b, int nanOrder);
int CompareValues(bool a, bool b, int nanOrder);
int CompareValues(char a, char b, int nanOrder);

// Getters that read a value's text form; they never raise.
int TextToInt(const quilbase::clsString& text);
char TextToChar(const quilbase::clsString& text);
quilbase::clsCurrency TextToCurrency(const quilbase::clsString& text);
quilbase::clsDateTime TextToDateTime(const quilbase::clsString& text);

// The variant of a field's element type, filled through the field's getter of that kind; null
// for char, short and float, which have no variant kind. The caller owns it.
template <typename T>
quilbase::clsVariant* NewFieldVariant(const clsField& field, int index)
{
    using namespace quilbase;
    if constexpr (std::is_same_v<T, clsString>) {
        auto* v = new clsVariantString;
        v->SetText(field.GetText(index));
        return v;
    } else if constexpr (std::is_same_v<T, int>) {
        auto* v = new clsVariantInt;
        v->Set(field.GetInt(index));
        return v;
    } else if constexpr (std::is_same_v<T, bool>) {
        auto* v = new clsVariantBool;
        v->Set(field.GetBool(index));
        return v;
    } else if constexpr (std::is_same_v<T, uint64_t>) {
        auto* v = new clsVariantUInt64;
        v->Set(field.GetUInt64(index));
        return v;
    } else if constexpr (std::is_same_v<T, double>) {
        auto* v = new clsVariantDouble;
        v->Set(field.GetDouble(index));
        return v;
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        auto* v = new clsVariantDateTime;
        v->Set(field.GetDateTime(index));
        return v;
    } else if constexpr (std::is_same_v<T, clsCurrency>) {
        auto* v = new clsVariantCurrency;
        v->Set(field.GetCurrency(index));
        return v;
    } else {
        (void)field;
        (void)index;
        return nullptr;
    }
}

} // namespace ortanis
