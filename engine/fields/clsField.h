// clsField: the value of one column of one row, whatever its type. A field knows neither its
// column nor its row; the column's type letter chose its class. Every field accepts every setter
// and answers every getter, converting through the value's text form, and never raises for a bad
// index or an unconvertible value.
#pragma once

#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsFile.h"
#include "clsString.h"
#include "clsVariant.h"

#include <cstddef>
#include <cstdint>

namespace ortanis {

// Column type letters, shared with table definitions, the archive file, the SQL subset and the
// remote archive. The lower-case letter of a type is an array of it; any letter not listed
// (T included) is text.
enum FieldTypeLetter : char {
    ftFormula = '=',
    ftBool = 'B',
    ftCurrency = 'C',
    ftDateTime = 'D',
    ftDouble = 'F',
    ftChar = 'H',
    ftShort = 'I',
    ftInt = 'L',
    ftFloat = 'S',
    ftUInt64 = 'U',
    ftText = 'T',
};

// Most elements an array field holds; setters and readers refuse to grow past it.
constexpr int kMaxArrayElements = 1000000;

// The element index comes last in every setter and getter; scalar fields ignore it.
class clsField {
public:
    clsField() = default;
    clsField(const clsField&) = delete;
    clsField& operator=(const clsField&) = delete;
    virtual ~clsField() = default;

    // A new field of the same class holding a copy of the value; the caller owns it.
    virtual clsField* Clone() const = 0;
    // Takes other's value as Clone would copy it, when both are of one class that can; false
    // (nothing taken) otherwise.
    virtual bool CopyValueFrom(const clsField& other)
    {
        (void)other;
        return false;
    }

    virtual void SetText(const quilbase::clsString& text, int index) = 0;
    virtual void SetInt(int value, int index) = 0;
    virtual void SetChar(char value, int index) = 0;
    virtual void SetBool(bool value, int index) = 0;
    virtual void SetUInt64(uint64_t value, int index) = 0;
    virtual void SetDouble(double value, int index) = 0;
    virtual void SetCurrency(const quilbase::clsCurrency& value, int index) = 0;
    virtual void SetDateTime(const quilbase::clsDateTime& value, int index) = 0;

    // One column of a delimited text line; separator is the archive's array separator.
    virtual void ImportText(const quilbase::clsString& text, const quilbase::clsString& separator) = 0;
    virtual quilbase::clsString ExportText(const quilbase::clsString& separator) const = 0;

    // A new variant of the matching kind, owned by the caller; null for types without one.
    virtual quilbase::clsVariant* GetVariant(int index) const = 0;
    virtual quilbase::clsString GetText(int index) const = 0;
    virtual int GetInt(int index) const = 0;
    virtual char GetChar(int index) const = 0;
    virtual bool GetBool(int index) const = 0;
    virtual uint64_t GetUInt64(int index) const = 0;
    virtual double GetDouble(int index) const = 0;
    virtual quilbase::clsCurrency GetCurrency(int index) const = 0;
    virtual quilbase::clsDateTime GetDateTime(int index) const = 0;

    // -1, 0 or 1. Compare gives 1 unless other is of this field's class (or derived from it);
    // CompareSame expects that and gives 1 for a null other.
    virtual int Compare(const clsField* other) const = 0;
    virtual int CompareSame(const clsField* other) const = 0;

    // key is the archive key, 0 for bytes stored as they are. ReadFromBuffer returns the bytes
    // it took from data; extent is how many bytes belong to the value: 0 when the caller does not
    // know, and a value that would need more than a positive extent is not read (0 is returned).
    virtual int ReadFromFile(uint64_t key, quilbase::clsFile& file) = 0;
    virtual int ReadFromBuffer(uint64_t key, const char* data, int extent) = 0;
    virtual int WriteToFile(uint64_t key, quilbase::clsFile& file) const = 0;
    virtual int AppendToBuffer(uint64_t key, quilbase::clsString& buffer) const = 0;
    // Reads back exactly what AppendToBuffer wrote (an array field its count and every element,
    // where ReadFromBuffer takes one value); the bytes taken, 0 when it cannot.
    virtual int ReadAppendedForm(uint64_t key, const char* data, int extent) { return ReadFromBuffer(key, data, extent); }

    virtual int GetCount() const { return 1; }
    // Whether the field holds elements (an array field) rather than one value.
    virtual bool IsArray() const { return false; }
};

// A new field for a column of the given type letter, holding its type's zero (an array field is
// empty); the caller owns it. Formula columns ('=') give null: their row builds them with their
// formula text.
clsField* NewFieldForLetter(char letter);
// The same field made at at (null: on the heap), which must hold FieldSizeForLetter(letter)
// bytes aligned to 8; the one who made it there destroys it there.
clsField* NewFieldForLetter(char letter, void* at);
// Bytes of the field a letter makes, 0 for formula columns.
std::size_t FieldSizeForLetter(char letter);

} // namespace ortanis
