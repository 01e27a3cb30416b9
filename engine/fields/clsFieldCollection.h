// clsFieldCollection<T>: an array field, an ordered list of values of T addressed by a 0-based
// element index. Setters grow the array up to the index they name (never past kMaxArrayElements
// elements); getters of a missing element give the empty value of their result. Stored form: the
// element count as an unsigned varint, never transformed, then each element in the stored form
// of its type, each transformed by itself with the key.
#pragma once

#include "FieldConversions.h"
#include "clsField.h"
#include "clsFieldStorage.h"
#include "clsPCollection.h"

#include <cstdint>
#include <memory>
#include <vector>
#include <type_traits>

namespace ortanis {

// Bytes left between the file's position and its end, asked with the bytes wanted; unbounded
// when the stream is no regular file.
int64_t RemainingFileBytes(quilbase::clsFile& file, int64_t wanted);

template <typename T>
class clsFieldCollection : public clsField {
public:
    clsFieldCollection() : elements(1) {}
    ~clsFieldCollection() override = default;

    bool IsArray() const override { return true; }

    clsField* Clone() const override
    {
        auto* copy = new clsFieldCollection<T>;
        for (int i = 0; i < elements.Count(); ++i) {
            T* e = new T(*elements.Get(i));
            if (copy->elements.Add(e) < 0) {
                delete e;
                break;
            }
        }
        return copy;
    }

    void SetText(const quilbase::clsString& text, int index) override
    {
        if (T* e = Grow(index)) ValueFromText(text, *e);
    }
    void SetInt(int v, int index) override
    {
        if (T* e = Grow(index)) ValueFromInt(v, *e);
    }
    // A text element receives the character itself, every other type its code.
    void SetChar(char v, int index) override
    {
        T* e = Grow(index);
        if (!e) return;
        if constexpr (std::is_same_v<T, quilbase::clsString>) *e = ValueText(v);
        else ValueFromInt(v, *e);
    }
    void SetBool(bool v, int index) override
    {
        if (T* e = Grow(index)) ValueFromInt(v ? 1 : 0, *e);
    }
    void SetUInt64(uint64_t v, int index) override
    {
        if (T* e = Grow(index)) ValueFromUInt64(v, *e);
    }
    void SetDouble(double v, int index) override
    {
        if (T* e = Grow(index)) ValueFromDouble(v, *e);
    }
    void SetCurrency(const quilbase::clsCurrency& v, int index) override { SetText(CurrencySetterText(v), index); }
    void SetDateTime(const quilbase::clsDateTime& v, int index) override
    {
        T* e = Grow(index);
        if (!e) return;
        if constexpr (std::is_same_v<T, quilbase::clsDateTime>) *e = v;
        else ValueFromUInt64(static_cast<uint64_t>(v.ToInt64()), *e);
    }

    // Pieces split at the separator's first character, taken as they are; the array is not
    // cleared first, and a separator at the very end gives no empty last piece.
    void ImportText(const quilbase::clsString& text, const quilbase::clsString& separator) override
    {
        const char sep = separator.IsEmpty() ? '\0' : separator[0];
        int pos = 0;
        for (int i = 0; pos >= 0; ++i) {
            const quilbase::clsString piece = quilbase::clsString::NextToken(text, sep, pos, false, false, '\'');
            SetText(piece, i);
        }
    }
    quilbase::clsString ExportText(const quilbase::clsString& separator) const override
    {
        quilbase::clsString out;
        for (int i = 0; i < elements.Count(); ++i) {
            if (i > 0) out += separator;
            out += GetText(i);
        }
        return out;
    }

    quilbase::clsVariant* GetVariant(int index) const override
    {
        return At(index) ? NewFieldVariant<T>(*this, index) : nullptr;
    }
    quilbase::clsString GetText(int index) const override
    {
        const T* e = At(index);
        return e ? ValueText(*e) : quilbase::clsString();
    }
    int GetInt(int index) const override { return At(index) ? TextToInt(GetText(index)) : 0; }
    char GetChar(int index) const override { return At(index) ? TextToChar(GetText(index)) : 0; }
    bool GetBool(int index) const override { return At(index) ? GetText(index).ToBool(false) : false; }
    uint64_t GetUInt64(int index) const override { return At(index) ? GetText(index).ToUInt64Radix(10, false) : 0; }
    double GetDouble(int index) const override { return At(index) ? GetText(index).ToDouble(0, false) : 0.0; }
    quilbase::clsCurrency GetCurrency(int index) const override
    {
        return At(index) ? TextToCurrency(GetText(index)) : quilbase::clsCurrency(0.0, 2);
    }
    quilbase::clsDateTime GetDateTime(int index) const override
    {
        return At(index) ? TextToDateTime(GetText(index)) : quilbase::clsDateTime();
    }

    int Compare(const clsField* other) const override
    {
        if (dynamic_cast<const clsFieldCollection<T>*>(other) == nullptr) return 1;
        return CompareSame(other);
    }
    // Element by element; a NaN element orders before anything, so it never compares equal.
    // When all shared elements are equal the shorter array orders first.
    int CompareSame(const clsField* other) const override
    {
        const auto* same = dynamic_cast<const clsFieldCollection<T>*>(other);
        if (same == nullptr) return 1;
        for (int i = 0; i < elements.Count(); ++i) {
            const T* b = same->elements.Get(i);
            if (!b) return 1;
            const int c = CompareValues(*elements.Get(i), *b, -1);
            if (c != 0) return c;
        }
        return elements.Count() < same->elements.Count() ? -1 : 0;
    }

    // Appends the elements read; a count beyond the ceiling, or beyond what the bytes left in
    // the file could hold, reads no element and gives 0.
    int ReadFromFile(uint64_t key, quilbase::clsFile& file) override
    {
        if (!file.IsOpen()) return 0;
        const int n = static_cast<int>(file.ReadVarInt());
        if (n <= 0) return n;
        const int64_t wanted = static_cast<int64_t>(n) * MinStoredWidth();
        if (n > kMaxArrayElements - elements.Count() || n > RemainingFileBytes(file, wanted) / MinStoredWidth())
            return 0;
        for (int i = 0; i < n; ++i) {
            // An over-long stored text raises; the element must not leak then.
            std::unique_ptr<T> e(new T(InitialValue()));
            clsFieldStorage::ReadFromFile(key, file, *e);
            if (elements.Add(e.get()) < 0) return i;
            e.release();
        }
        return n;
    }
    // One value into element 0; the count is not part of it (rows store one value per field there).
    int ReadFromBuffer(uint64_t key, const char* data, int extent) override
    {
        T* e = elements.Get(0);
        return e ? clsFieldStorage::ReadFromBuffer(key, data, *e, extent) : 0;
    }
    // The count and every element, replacing the elements only when all of them were read.
    int ReadAppendedForm(uint64_t key, const char* data, int extent) override
    {
        uint32_t n = 0;
        int taken = clsFieldStorage::ReadVarUInt(data, n, extent);
        if (taken == 0 || n > static_cast<uint32_t>(kMaxArrayElements)) return 0;
        if (extent > 0 && n > static_cast<uint32_t>((extent - taken) / MinStoredWidth())) return 0;
        std::vector<std::unique_ptr<T>> read;
        read.reserve(n);
        for (uint32_t i = 0; i < n; ++i) {
            // A known extent used up must not turn into "unknown" (0) for the next value.
            if (extent > 0 && taken >= extent) return 0;
            auto e = std::make_unique<T>(InitialValue());
            const int used = clsFieldStorage::ReadFromBuffer(key, data + taken, *e, extent > 0 ? extent - taken : 0);
            if (used <= 0) return 0;
            read.push_back(std::move(e));
            taken += used;
        }
        elements.Clear(true, false);
        for (auto& e : read)
            if (elements.Add(e.get()) >= 0) e.release();
        return taken;
    }
    int WriteToFile(uint64_t key, quilbase::clsFile& file) const override
    {
        if (!file.IsOpen()) return 0;
        bool ok = file.WriteVarInt(static_cast<uint32_t>(elements.Count())) > 0;
        for (int i = 0; i < elements.Count(); ++i)
            ok = clsFieldStorage::WriteToFile(key, file, *elements.Get(i)) && ok;
        return ok ? 1 : 0;
    }
    int AppendToBuffer(uint64_t key, quilbase::clsString& buffer) const override
    {
        const int64_t need = static_cast<int64_t>(buffer.Length()) + 9LL * elements.Count();
        if (need <= quilbase::kMaxStringLength) buffer.Reserve(static_cast<int>(need));
        buffer.AppendVarUInt(static_cast<unsigned>(elements.Count()));
        for (int i = 0; i < elements.Count(); ++i) clsFieldStorage::AppendToBuffer(key, buffer, *elements.Get(i));
        return elements.Count();
    }

    int GetCount() const override { return elements.Count(); }
    // Drops up to count elements from index on; the later ones move down. The number dropped.
    int RemoveElements(int index, int count) { return elements.RemoveRange(index, count); }

    virtual int64_t GetInt64(int index) const { return At(index) ? GetText(index).ToInt64Radix(10, false) : 0; }

protected:
    static T InitialValue()
    {
        if constexpr (std::is_same_v<T, quilbase::clsCurrency>) return quilbase::clsCurrency(0.0, 2);
        else return T();
    }

    // The fewest bytes one stored element takes (an empty text and a null date take one).
    static constexpr int MinStoredWidth()
    {
        if constexpr (std::is_same_v<T, quilbase::clsCurrency>) return 16;
        else if constexpr (std::is_same_v<T, quilbase::clsString> || std::is_same_v<T, quilbase::clsDateTime>) return 1;
        else return static_cast<int>(sizeof(T));
    }

    const T* At(int index) const { return elements.Get(index); }

    // Element index, appending starting values up to it; null for a negative index or one past
    // the ceiling, or when an append fails.
    T* Grow(int index)
    {
        if (index < 0 || index >= kMaxArrayElements) return nullptr;
        while (elements.Count() <= index) {
            T* e = new T(InitialValue());
            if (elements.Add(e) < 0) {
                delete e;
                return nullptr;
            }
        }
        return elements.Get(index);
    }

    quilbase::clsPCollection<T> elements;
};

extern template class clsFieldCollection<quilbase::clsString>;
extern template class clsFieldCollection<quilbase::clsDateTime>;
extern template class clsFieldCollection<quilbase::clsCurrency>;
extern template class clsFieldCollection<double>;
extern template class clsFieldCollection<float>;
extern template class clsFieldCollection<uint64_t>;
extern template class clsFieldCollection<int>;
extern template class clsFieldCollection<short>;
extern template class clsFieldCollection<bool>;
extern template class clsFieldCollection<char>;

} // namespace ortanis
