// clsRow: one row of a row set, whatever holds its data. A data row (clsRowData) holds one value
// per column; a forwarding row (clsRowReference) passes every operation to a data row of another
// row set. The base keeps the state bits, and answers the typed getters, the filter test and the
// field comparisons through the virtual ViewField, so that a forwarding row translates the column
// before a field is taken, and a data row that keeps a value without a field object lends a
// stand-in field for the call rather than making one to keep.
//
// State bits: 0x1 deleted, 0x2 modified, 0x4 marked (left out when the table is written);
// setting or clearing deleted or marked sets modified too.
#pragma once

#include "clsBlobID.h"
#include "clsCStrings.h"
#include "clsField.h"
#include "clsFile.h"
#include "clsOrtanisId.h"
#include "clsPCollection.h"
#include "clsString.h"

#include <cstdint>
#include <type_traits>
#include <vector>

namespace quilholm {
class clsHolm;
}

namespace ortanis {

class clsArchivio;
class clsRowData;
class clsRowSet;
class clsTableInfo;

// Flag bits of clsRow::Match.
enum tagRowMatch : int {
    rmNegate = 0x001,
    rmEqual = 0x010,
    rmLess = 0x020,   // text mode: starts with
    rmGreater = 0x040, // text mode: ends with
    rmText = 0x080,
    rmPattern = 0x100,
    rmSwap = 0x200,
    rmAlways = 0x400,
};

// A line break inside a text field in the row text form: turned into the array separator (the
// engine's own form, for scripts and peers), or kept as it is inside the text's quotes (the
// windows' files), where the separator then parts array elements only.
enum class TextBreaks { AsSeparator, Kept };

class clsRow : public clsOrtanisId {
public:
    enum : uint32_t { rfDeleted = 0x1, rfModified = 0x2, rfMarked = 0x4 };

    // Draws a new object id from the owner's archive; -1 without an owner.
    explicit clsRow(clsRowSet* owner);
    // Takes the given id and draws none: a row standing for another keeps that one's id.
    clsRow(clsRowSet* owner, int32_t id);
    clsRow(const clsRow&) = delete;
    clsRow& operator=(const clsRow&) = delete;

    // Null when the row has no such field. A data row makes the field it hands out for good: use
    // WithField where the field is needed only for the moment.
    virtual clsField* GetField(int index) const = 0;
    // Calls use with the field of column index, or with a field of the same class holding the same
    // value that lives only for the call; null when the row has no such field.
    using FieldUse = void (*)(const clsField* field, void* context);
    virtual void ViewField(int index, FieldUse use, void* context) const { use(GetField(index), context); }
    template <typename Use>
    void WithField(int index, Use&& use) const
    {
        using Callable = std::remove_reference_t<Use>;
        ViewField(
            index, [](const clsField* field, void* context) { (*static_cast<Callable*>(context))(field); },
            const_cast<void*>(static_cast<const void*>(&use)));
    }
    // The bytes of the value of a field of exactly the plain text class; false for any other field.
    // The bytes stay good until the row changes.
    virtual bool PeekText(int index, const char*& data, int& length) const;
    // The packed form (ToInt64) of the value of a field of exactly the plain date class, 0 for a
    // date that is not valid; false for any other field.
    virtual bool PeekDate(int index, int64_t& packed) const;
    // The number a field of exactly the plain double class holds, not read back through its text
    // as GetDouble reads it; false for any other field.
    virtual bool PeekDouble(int index, double& value) const;
    // GetInt of a field of exactly the plain integer class; false for any other field.
    virtual bool PeekInt(int index, int& value) const;
    virtual clsField* GetField(const quilbase::clsString& name) const = 0;
    virtual ~clsRow() = default;
    virtual void Clear() = 0;
    virtual bool CopyFrom(const clsRow* source, int first, bool copyId) = 0;

    virtual bool IsModified() const { return (flags_ & rfModified) != 0; }
    virtual void SetModified() { flags_ |= rfModified; }
    virtual void ClearModified() { flags_ &= ~rfModified; }
    virtual bool IsDeleted() const { return (flags_ & rfDeleted) != 0; }
    virtual void SetDeleted() { flags_ |= rfDeleted | rfModified; }
    virtual void Undelete() { flags_ = (flags_ & ~rfDeleted) | rfModified; }
    virtual bool IsMarked() const { return (flags_ & rfMarked) != 0; }
    virtual void SetMarked() { flags_ |= rfMarked | rfModified; }
    virtual void ClearMarked() { flags_ = (flags_ & ~rfMarked) | rfModified; }

    // A non-negative side is a field of this row, a negative n the operand -n-1 (tagRowMatch).
    virtual bool Match(int left, int right, int flags, const quilbase::clsPCollection<clsField>* operands) const;
    // What Match answers for a comparison that gave compared (-1, 0 or 1).
    static bool CompareMatches(int compared, int flags)
    {
        const bool outcome = ((flags & rmLess) && compared < 0) || ((flags & rmEqual) && compared == 0) ||
                             ((flags & rmGreater) && compared > 0);
        return (flags & rmNegate) ? !outcome : outcome;
    }

    virtual int SetFieldFromFormula(clsArchivio* archive, clsRowSet* rowSet, const quilbase::clsString& fieldName,
                                    char letter, const quilbase::clsString& formula, bool create, bool quoteCurrent,
                                    int index) = 0;
    virtual clsRowSet* GetRowSet() const = 0;
    virtual clsRowSet* GetDataRowSet() const = 0;
    // The row that holds the data; null for a forwarding row whose target is gone.
    virtual clsRowData* GetRowData() const = 0;
    virtual int CompareField(int index, const clsRow* other, int otherIndex) const;
    virtual int CompareFieldWith(int index, const clsField* other) const;
    virtual bool MatchTexts(const quilbase::clsCStrings* values) const;

    // Row record, buffer form and text line: see clsRowData. extent is the number of bytes that
    // belong to the row's fields in data, 0 when the caller does not know it.
    virtual bool ReadFromFile(uint64_t key, quilbase::clsFile& file, bool stateByte) = 0;
    virtual bool ReadFromBuffer(uint64_t key, const char* data, int extent = 0) = 0;
    // The line's pieces split at every tab (quotes do not protect one), imported as ImportPieces.
    bool ImportLine(const quilbase::clsString& line, bool trim, const quilbase::clsString& separator, bool useMap,
                    const quilbase::clsCInts* columnMap, int keepColumn);
    // Each piece into the column the map gives it (its own position without one); a piece the row
    // lacks reads as empty. A row without a key keeps the one in keepColumn.
    virtual bool ImportPieces(const std::vector<quilbase::clsString>& pieces, bool trim,
                              const quilbase::clsString& separator, bool useMap, const quilbase::clsCInts* columnMap,
                              int keepColumn, TextBreaks breaks) = 0;
    // A line's pieces at its tabs: a tab at its very end starts no piece.
    static std::vector<quilbase::clsString> SplitAtTabs(const quilbase::clsString& line);
    virtual bool WriteToFile(uint64_t key, quilbase::clsFile& file, bool writeDeleted) const = 0;
    virtual bool ExportLine(quilbase::clsString& out, bool trim, int mode, const quilbase::clsString& separator,
                            TextBreaks breaks) const = 0;
    virtual bool AppendToBuffer(quilbase::clsString& buffer, uint64_t key) const = 0;
    // The row's record in the record store, keyed by the row's record id: the varint 2, the
    // owner's record id as a varint, then the buffer form with key 0.
    virtual bool SaveToHolm(quilholm::clsHolm* store) const = 0;
    virtual bool LoadFromHolm(quilholm::clsHolm* store) = 0;

    // False when the text is refused, longer than any file carries: the old value stays.
    virtual bool SetText(int index, const quilbase::clsString& value, int element) = 0;
    virtual void SetInt(int index, int value, int element) = 0;
    virtual void SetChar(int index, char value, int element) = 0;
    virtual void SetBool(int index, bool value, int element) = 0;
    virtual void SetUInt64(int index, uint64_t value, int element) = 0;
    virtual void SetDouble(int index, double value, int element) = 0;
    virtual void SetCurrency(int index, const quilbase::clsCurrency& value, int element) = 0;
    virtual void SetDateTime(int index, const quilbase::clsDateTime& value, int element) = 0;

    // A missing field gives null, an empty text, 0, false, the amount 0 with 2 decimals or the
    // null date.
    virtual quilbase::clsVariant* GetVariant(int index, int element) const;
    virtual quilbase::clsString GetText(int index, int element) const;
    virtual int GetInt(int index, int element) const;
    virtual char GetChar(int index, int element) const;
    virtual bool GetBool(int index, int element) const;
    virtual uint64_t GetUInt64(int index, int element) const;
    virtual double GetDouble(int index, int element) const;
    virtual quilbase::clsCurrency GetCurrency(int index, int element) const;
    virtual quilbase::clsDateTime GetDateTime(int index, int element) const;

    virtual int AddField(clsField* field) = 0;
    virtual bool DeleteField(int index) = 0;
    // All or nothing: false, with no value changed, when one of the texts is refused as SetText
    // refuses it.
    virtual bool SetTexts(const quilbase::clsCStrings* values, const quilbase::clsCInts* skipColumns) = 0;
    virtual int GetTexts(quilbase::clsCStrings* out) const = 0;
    virtual int GetFieldCount() const = 0;
    virtual int GetColumnCount() const = 0;
    virtual int GetColumnWidth(int index) const = 0;
    virtual int SetColumnWidth(int index, int width) = 0;
    virtual int GetRowHeight() const = 0;
    virtual void SetRowHeight(int height) = 0;
    // size is the record's length, 0 when the caller does not know it.
    virtual const char* GetOffsetRecordField(const char* record, int index, int count) const = 0;
    virtual bool ReadFromOffsetRecord(const char* record, int size = 0) = 0;
    virtual int BuildFields(const clsTableInfo* definition) = 0;
    virtual bool TrimTexts() = 0;
    virtual bool SwapFields(int a, int b) = 0;
    virtual bool MoveField(int from, int to) = 0;
    virtual uint32_t GetTextSignature(int index) const = 0;

    // The field's element count, -1 when the row has no such field.
    int GetFieldArrayCount(int index) const;
    uint32_t GetFlags() const { return flags_; }
    virtual clsBlobID& GetBlobID() = 0;

protected:
    // In this order the row header has no gaps.
    uint16_t flags_ = 0;
    // Kept by the data row: how it holds its values (see clsRowData).
    mutable uint16_t form_ = 0;
    clsRowSet* owner_;

private:
    // Calls use with the field of side as Match reads it.
    template <typename Use>
    void WithOperand(int side, const quilbase::clsPCollection<clsField>* operands, Use&& use) const;
};

} // namespace ortanis
