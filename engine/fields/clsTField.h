// clsTField<T>: a scalar field holding one value of T, for the ten element types of the field
// model. Every conversion passes through the value's text form. Derived fields (the formula
// field) rely on the routing: SetText parses into value directly; SetInt, SetUInt64 and SetDouble
// store through the virtual SetValue; SetChar and SetBool call the virtual SetInt; SetCurrency
// calls the virtual SetText; SetDateTime the virtual SetUInt64; getters, GetVariant, ExportText
// and CompareSame read through the virtual GetValuePtr; Clone and storage use value itself.
#pragma once

#include "FieldConversions.h"
#include "clsField.h"
#include "clsFieldStorage.h"

#include <type_traits>
#include <typeinfo>

namespace ortanis {

template <typename T>
class clsTField : public clsField {
public:
    clsTField() : value(InitialValue()) {}
    explicit clsTField(const T& v) : value(v) {}
    ~clsTField() override = default;

    clsField* Clone() const override { return new clsTField<T>(value); }
    // Derived classes (the formula field) keep their own copying.
    bool CopyValueFrom(const clsField& other) override
    {
        if (typeid(*this) != typeid(clsTField<T>) || typeid(other) != typeid(clsTField<T>)) return false;
        const T& v = static_cast<const clsTField<T>&>(other).value;
        if constexpr (std::is_same_v<T, quilbase::clsString>) value.AssignFitted(v);
        else value = v;
        return true;
    }

    void SetText(const quilbase::clsString& text, int) override { ValueFromText(text, value); }
    void SetInt(int v, int) override
    {
        T t = InitialValue();
        ValueFromInt(v, t);
        SetValue(t);
    }
    void SetChar(char v, int) override { SetInt(v, 0); }
    void SetBool(bool v, int) override { SetInt(v ? 1 : 0, 0); }
    void SetUInt64(uint64_t v, int) override
    {
        T t = InitialValue();
        ValueFromUInt64(v, t);
        SetValue(t);
    }
    void SetDouble(double v, int) override
    {
        T t = InitialValue();
        ValueFromDouble(v, t);
        SetValue(t);
    }
    void SetCurrency(const quilbase::clsCurrency& v, int) override { SetText(CurrencySetterText(v), 0); }
    void SetDateTime(const quilbase::clsDateTime& v, int) override
    {
        SetUInt64(static_cast<uint64_t>(v.ToInt64()), 0);
    }

    // Texts travel quoted, with each CR LF of the value turned into the separator.
    void ImportText(const quilbase::clsString& text, const quilbase::clsString& separator) override
    {
        if constexpr (std::is_same_v<T, quilbase::clsString>) {
            quilbase::clsString s(text);
            s.Unquote(true, 0);
            s.Replace(separator, "\r\n");
            SetText(s, 0);
        } else {
            (void)separator;
            SetText(text, 0);
        }
    }
    quilbase::clsString ExportText(const quilbase::clsString& separator) const override
    {
        quilbase::clsString s = GetText(0);
        if constexpr (std::is_same_v<T, quilbase::clsString>) {
            s.Replace("\r\n", separator, false, true);
            return s.Quote('"');
        } else {
            (void)separator;
            return s;
        }
    }

    quilbase::clsVariant* GetVariant(int) const override { return NewFieldVariant<T>(*this, 0); }
    quilbase::clsString GetText(int) const override { return ValueText(*GetValuePtr()); }
    int GetInt(int) const override { return TextToInt(GetText(0)); }
    char GetChar(int) const override { return TextToChar(GetText(0)); }
    bool GetBool(int) const override { return GetText(0).ToBool(false); }
    uint64_t GetUInt64(int) const override { return GetText(0).ToUInt64Radix(10, false); }
    double GetDouble(int) const override { return GetText(0).ToDouble(0, false); }
    quilbase::clsCurrency GetCurrency(int) const override { return TextToCurrency(GetText(0)); }
    quilbase::clsDateTime GetDateTime(int) const override { return TextToDateTime(GetText(0)); }

    int Compare(const clsField* other) const override
    {
        if (dynamic_cast<const clsTField<T>*>(other) == nullptr) return 1;
        return CompareSame(other);
    }
    // Another element type cannot be read as this one; it orders after, as Compare has it.
    int CompareSame(const clsField* other) const override
    {
        const auto* same = dynamic_cast<const clsTField<T>*>(other);
        if (same == nullptr) return 1;
        return CompareValues(*GetValuePtr(), *same->GetValuePtr(), 0);
    }

    int ReadFromFile(uint64_t key, quilbase::clsFile& file) override
    {
        return clsFieldStorage::ReadFromFile(key, file, value) ? 1 : 0;
    }
    int ReadFromBuffer(uint64_t key, const char* data, int extent) override
    {
        return clsFieldStorage::ReadFromBuffer(key, data, value, extent);
    }
    int WriteToFile(uint64_t key, quilbase::clsFile& file) const override
    {
        return clsFieldStorage::WriteToFile(key, file, value) ? 1 : 0;
    }
    int AppendToBuffer(uint64_t key, quilbase::clsString& buffer) const override
    {
        clsFieldStorage::AppendToBuffer(key, buffer, value);
        return 1;
    }

    int GetCount() const override { return 1; }

    virtual const T* GetValuePtr() const { return &value; }
    virtual void SetValue(const T& v) { value = v; }
    virtual int64_t GetInt64(int) const { return GetText(0).ToInt64(0); }

protected:
    // The value a field holds before anything is set: the zero of its type, 2 decimals for amounts.
    static T InitialValue()
    {
        if constexpr (std::is_same_v<T, quilbase::clsCurrency>) return quilbase::clsCurrency(0.0, 2);
        else return T();
    }

    T value;
};

using clsTStringField = clsTField<quilbase::clsString>;
using clsTIntField = clsTField<int>;
using clsTBoolField = clsTField<bool>;
using clsTCharField = clsTField<char>;

extern template class clsTField<quilbase::clsString>;
extern template class clsTField<quilbase::clsDateTime>;
extern template class clsTField<quilbase::clsCurrency>;
extern template class clsTField<double>;
extern template class clsTField<float>;
extern template class clsTField<uint64_t>;
extern template class clsTField<int>;
extern template class clsTField<short>;
extern template class clsTField<bool>;
extern template class clsTField<char>;

} // namespace ortanis
