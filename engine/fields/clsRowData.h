// clsRowData: the row that holds its own values, one per column in column order, with no gaps.
//
// Row record in the archive file (varints: 7 bits a byte, low group first):
//   kind 0x54 "T" live, 0x45 "E" deleted (kind and id only), 0x55 "U" without id (read only);
//   the id as a varint (T, E); a legacy state byte where the table block says so (T, U);
//   each field's file form with the archive key; 0xB0 and the row height as a varint when the
//   height is positive; the end byte 0xAA.
// The buffer form is the T record with each field's buffer form; a deleted row is written as T.
//
// A row made by Create for its table lives in one block with its values packed after the header
// (see clsRowLayout), so a row costs one allocation and a value no object. A column's field object
// is made when GetField asks for it, or when its value does not fit the room the row has for it,
// and from then on the field holds the column's value. Formula and array columns always have
// their field objects. A row whose columns stop following its table's (a field added, removed,
// swapped or moved, or a row made otherwise) holds a field object for every column.
//
// Every row owns a liveness token: a cell that points at the row while it lives and is set to
// null when it is destroyed. Forwarding rows hold the token, never a bare pointer, so a row
// that a table drops reads as "no row" through every reference to it.
#pragma once

#include "clsRow.h"
#include "clsRowLayout.h"

#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

namespace ortanis {

class clsRowData : public clsRow {
public:
    clsRowData(clsRowSet* owner, bool buildFields);
    ~clsRowData() override;
    // The row in one block sized for its owner's columns; delete frees it. A row read from a
    // file takes its block from the room its owner keeps for such rows, where it can.
    static clsRowData* Create(clsRowSet* owner, bool buildFields, bool fromFile = false);
    // Unsized delete: the block of a row made by Create is larger than the class.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void* block) { ::operator delete(block); }
    static void operator delete(void*, void*) noexcept {}
    // A row in its owner's room is only destroyed: the room goes with the owner's rows.
    static void operator delete(clsRowData* row, std::destroying_delete_t);

    // Creates the field of the type letter, appends it and returns it; null when it cannot.
    clsField* NewField(char letter, const quilbase::clsString& formula);
    // Raises the archive's object-id counter to id, then takes it; true when the counter moved.
    bool SetId(int id);
    // Made when first asked for: most rows are never reached through a forwarding row.
    const std::shared_ptr<clsRowData*>& GetLiveToken() const;
    // True while a forwarding row holds the token.
    bool IsReached() const;

    clsField* GetField(int index) const override;
    // The data row has no lookup by name: raises "clsRowData: Error in GetField".
    clsField* GetField(const quilbase::clsString& name) const override;
    void ViewField(int index, FieldUse use, void* context) const override;
    bool PeekText(int index, const char*& data, int& length) const override;
    bool PeekDate(int index, int64_t& packed) const override;
    bool PeekDouble(int index, double& value) const override;
    bool PeekInt(int index, int& value) const override;
    quilbase::clsString GetText(int index, int element) const override;
    // A packed number read as its field would read it, without the field's trip through text.
    int GetInt(int index, int element) const override;
    double GetDouble(int index, int element) const override;
    // A packed number against an operand compares without a stand-in field.
    bool Match(int left, int right, int flags, const quilbase::clsPCollection<clsField>* operands) const override;
    void Clear() override;
    // A deleted row read from a file has no fields; it gets them when it lives again.
    void Undelete() override;
    bool CopyFrom(const clsRow* source, int first, bool copyId) override;
    int SetFieldFromFormula(clsArchivio* archive, clsRowSet* rowSet, const quilbase::clsString& fieldName,
                            char letter, const quilbase::clsString& formula, bool create, bool quoteCurrent,
                            int index) override;
    clsRowSet* GetRowSet() const override { return owner_; }
    clsRowSet* GetDataRowSet() const override { return owner_; }
    clsRowData* GetRowData() const override { return const_cast<clsRowData*>(this); }
    // Any value may have changed: the owner's key index hears of it.
    void SetModified() override;
    // The owner's count of live rows hears of these.
    void SetDeleted() override;
    void SetMarked() override;
    void ClearMarked() override;

    // A row made without fields builds them when it meets a live record, so a deleted-row
    // record costs no fields.
    bool ReadFromFile(uint64_t key, quilbase::clsFile& file, bool stateByte) override;
    // The row for a record whose kind byte the caller has read: made by Create without fields,
    // or without room for them when the record is of a deleted row.
    static clsRowData* ForRecord(clsRowSet* owner, int kind);
    // ReadFromFile after the kind byte.
    bool ReadRecordOfKind(int kind, const quilbase::clsKeyStreamHead& keys, quilbase::clsFile& file, bool stateByte);
    // A record read over a row already loaded: its array fields hold exactly the stored
    // elements afterwards (a plain read appends to them).
    bool ReplaceFromFile(uint64_t key, quilbase::clsFile& file);
    bool ReadFromBuffer(uint64_t key, const char* data, int extent = 0) override;
    bool ImportPieces(const std::vector<quilbase::clsString>& pieces, bool trim, const quilbase::clsString& separator,
                      bool useMap, const quilbase::clsCInts* columnMap, int keepColumn, TextBreaks breaks) override;
    bool WriteToFile(uint64_t key, quilbase::clsFile& file, bool writeDeleted) const override;
    // WriteToFile with the bytes gathered in pending, which goes to the file whenever a field
    // object writes itself and once it holds kPendingBytes; FlushPending writes the rest.
    bool WriteRecord(uint64_t key, quilbase::clsFile& file, quilbase::clsString& pending, bool writeDeleted) const;
    static constexpr int kPendingBytes = 1 << 16;
    static bool FlushPending(quilbase::clsFile& file, quilbase::clsString& pending);
    bool ExportLine(quilbase::clsString& out, bool trim, int mode, const quilbase::clsString& separator,
                    TextBreaks breaks) const override;
    bool AppendToBuffer(quilbase::clsString& buffer, uint64_t key) const override;
    bool SaveToHolm(quilholm::clsHolm* store) const override;
    bool LoadFromHolm(quilholm::clsHolm* store) override;

    bool SetText(int index, const quilbase::clsString& value, int element) override;
    void SetInt(int index, int value, int element) override;
    void SetChar(int index, char value, int element) override;
    void SetBool(int index, bool value, int element) override;
    void SetUInt64(int index, uint64_t value, int element) override;
    void SetDouble(int index, double value, int element) override;
    void SetCurrency(int index, const quilbase::clsCurrency& value, int element) override;
    void SetDateTime(int index, const quilbase::clsDateTime& value, int element) override;

    int AddField(clsField* field) override;
    bool DeleteField(int index) override;
    bool SetTexts(const quilbase::clsCStrings* values, const quilbase::clsCInts* skipColumns) override;
    int GetTexts(quilbase::clsCStrings* out) const override;
    int GetFieldCount() const override { return Count(); }
    int GetColumnCount() const override { return Count(); }
    int GetColumnWidth(int index) const override;
    int SetColumnWidth(int index, int width) override;
    int GetRowHeight() const override;
    void SetRowHeight(int height) override;
    clsBlobID& GetBlobID() override;
    const char* GetOffsetRecordField(const char* record, int index, int count) const override;
    bool ReadFromOffsetRecord(const char* record, int size = 0) override;
    int BuildFields(const clsTableInfo* definition) override;
    bool TrimTexts() override;
    bool SwapFields(int a, int b) override;
    bool MoveField(int from, int to) override;
    uint32_t GetTextSignature(int index) const override;

    // For reading many columns of one row: its packed values and their layout, null when it keeps
    // none. A column whose cell is Object, or that the row keeps in a field object (HoldsField),
    // is not read from them.
    const char* PackedValues(const clsRowLayout*& layout) const;
    bool HoldsField(int index) const { return Held(index) != nullptr; }
    // One cell of those values, read as PeekInt, PeekDouble, PeekDate and PeekText read it.
    static int PackedInt(const char* values, const PackedColumn& column)
    {
        int value = 0;
        std::memcpy(&value, values + column.offset, sizeof value);
        return value;
    }
    static double PackedDouble(const char* values, const PackedColumn& column)
    {
        double value = 0;
        std::memcpy(&value, values + column.offset, sizeof value);
        return value;
    }
    // As a copy of the date would be: valid, or the null date's 0.
    static int64_t PackedDate(const char* values, const PackedColumn& column)
    {
        int64_t stored = 0;
        std::memcpy(&stored, values + column.offset, sizeof stored);
        return quilbase::clsDateTime::IsValidPacked(stored) ? stored : 0;
    }
    static void PackedText(const char* values, const PackedColumn& column, const char*& data, int& length)
    {
        const char* at = values + column.offset;
        data = at + 1;
        length = static_cast<unsigned char>(at[0]);
    }

private:
    bool IsLive() const { return (GetFlags() & (rfDeleted | rfMarked)) == 0; }
    // True when the row has a field at index, after setting the modified bit; the bit is
    // untouched when there is none.
    bool Touch(int index);
    // Calls edit with the field of column index, or with a stand-in whose value then goes back
    // into the row; nothing when the row has no such field.
    template <typename Edit>
    void EditColumn(int index, Edit&& edit);
    bool ReadRecord(int kind, const quilbase::clsKeyStreamHead& keys, quilbase::clsFile& file, bool stateByte,
                    bool replace);
    // The fields a live record is read into; false when the file cannot hold them.
    bool PrepareFields(quilbase::clsFile& file, bool replace);
    bool RaiseCounter(uint32_t id);
    // The row's buffer form read back whole; size is the bytes of data.
    bool ReadAppendedForm(const char* data, int size);
    // One value from a buffer into column index, as a field's ReadFromBuffer reads it; the bytes
    // taken, and -1 when the row has no such field.
    int ReadValueFromBuffer(int index, uint64_t key, const char* data, int extent);
    // Column index takes the value of field, a field of that column's class read or copied from
    // elsewhere: the field itself replaces the column's when the value cannot be taken.
    void TakeValue(int index, std::unique_ptr<clsField> field, bool keepObject);

    // The cell the liveness token points into; it keeps itself alive through its own token
    // until the row, dying, hands that token over.
    struct LiveCell {
        clsRowData* row;
        std::shared_ptr<clsRowData*> token;
    };
    // What only some rows need: field objects (for every column once the row holds no packed
    // values, else for the columns that have one), the liveness cell, the blob id, the height.
    struct Side {
        std::vector<clsField*> fields;
        LiveCell* live = nullptr;
        clsBlobID blob;
        int32_t rowHeight = 0;
    };

    clsRowData(clsRowSet* owner, bool buildFields, int layout);

    // form_: the layout the block has room for (0: none), whether the values are packed in it,
    // whether aside_ holds a Side, whether the block is in the owner's room for rows.
    static constexpr uint16_t kLayoutBits = 0x1FFF;
    static constexpr uint16_t kInRoom = 0x2000;
    static constexpr uint16_t kPacked = 0x8000;
    static constexpr uint16_t kSided = 0x4000;
    bool Packed() const { return (form_ & kPacked) != 0; }
    int RoomLayout() const { return form_ & kLayoutBits; }
    const clsRowLayout& Layout() const;
    const PackedColumn* PackedAt(int index) const;
    char* Values() const { return reinterpret_cast<char*>(const_cast<clsRowData*>(this)) + sizeof(clsRowData); }
    int Count() const;

    Side* SideIfAny() const { return (form_ & kSided) ? aside_.side : nullptr; }
    Side& TheSide() const;
    LiveCell* Live() const { return (form_ & kSided) ? aside_.side->live : aside_.live; }
    void SetLive(LiveCell* cell) const;
    // The field object of column index, null when the column has none (its value packed).
    clsField* Held(int index) const
    {
        const Side* side = SideIfAny();
        return side && index >= 0 && static_cast<std::size_t>(index) < side->fields.size() ? side->fields[static_cast<std::size_t>(index)] : nullptr;
    }
    // The field object that holds column index's value from now on, made from the packed value.
    clsField* Promote(int index) const;
    // Every column gets its field object; the packed values are left behind.
    void Unpack();
    void SetSlot(int index, clsField* field);
    void ClearSlots();
    // Packed values.
    template <typename T>
    T Load(const PackedColumn& column) const;
    template <typename T>
    void Put(int index, const PackedColumn& column, const T& value);
    void PutText(int index, const PackedColumn& column, const char* data, int length);

    // Most rows need no Side: aside_ holds the liveness cell alone, or a Side when form_ says so.
    union Aside {
        LiveCell* live;
        Side* side;
    };
    mutable Aside aside_{nullptr};
};

} // namespace ortanis
