// clsRowData: the row that owns its fields, one per column in column order, with no gaps.
//
// Row record in the archive file (varints: 7 bits a byte, low group first):
//   kind 0x54 "T" live, 0x45 "E" deleted (kind and id only), 0x55 "U" without id (read only);
//   the id as a varint (T, E); a legacy state byte where the table block says so (T, U);
//   each field's file form with the archive key; 0xB0 and the row height as a varint when the
//   height is positive; the end byte 0xAA.
// The buffer form is the T record with each field's buffer form; a deleted row is written as T.
//
// A row made by Create lives in one block with room after it for the offsets and the fields of
// its table's columns, so a row costs one allocation; fields added or replaced later, and those
// of a row made otherwise, are allocated on their own.
//
// Every row owns a liveness token: a cell that points at the row while it lives and is set to
// null when it is destroyed. Forwarding rows hold the token, never a bare pointer, so a row
// that a table drops reads as "no row" through every reference to it.
#pragma once

#include "clsRow.h"

#include <cstddef>
#include <memory>

namespace ortanis {

class clsRowData : public clsRow {
public:
    clsRowData(clsRowSet* owner, bool buildFields);
    ~clsRowData() override;
    // The row in one block sized for its owner's columns; delete frees it.
    static clsRowData* Create(clsRowSet* owner, bool buildFields);
    // Unsized delete: the block of a row made by Create is larger than the class.
    static void* operator new(std::size_t size) { return ::operator new(size); }
    static void* operator new(std::size_t, void* at) noexcept { return at; }
    static void operator delete(void* block) { ::operator delete(block); }
    static void operator delete(void*, void*) noexcept {}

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
    bool ReadRecordOfKind(int kind, uint64_t key, quilbase::clsFile& file, bool stateByte);
    // A record read over a row already loaded: its array fields hold exactly the stored
    // elements afterwards (a plain read appends to them).
    bool ReplaceFromFile(uint64_t key, quilbase::clsFile& file);
    bool ReadFromBuffer(uint64_t key, const char* data, int extent = 0) override;
    bool ImportLine(const quilbase::clsString& line, bool trim, const quilbase::clsString& separator, bool useMap,
                    const quilbase::clsCInts* columnMap, int keepColumn) override;
    bool WriteToFile(uint64_t key, quilbase::clsFile& file, bool writeDeleted) const override;
    bool ExportLine(quilbase::clsString& out, bool trim, int mode, const quilbase::clsString& separator) const override;
    bool AppendToBuffer(quilbase::clsString& buffer, uint64_t key) const override;
    bool SaveToHolm(quilholm::clsHolm* store) const override;
    bool LoadFromHolm(quilholm::clsHolm* store) override;

    void SetText(int index, const quilbase::clsString& value, int element) override;
    void SetInt(int index, int value, int element) override;
    void SetChar(int index, char value, int element) override;
    void SetBool(int index, bool value, int element) override;
    void SetUInt64(int index, uint64_t value, int element) override;
    void SetDouble(int index, double value, int element) override;
    void SetCurrency(int index, const quilbase::clsCurrency& value, int element) override;
    void SetDateTime(int index, const quilbase::clsDateTime& value, int element) override;

    int AddField(clsField* field) override;
    bool DeleteField(int index) override;
    void SetTexts(const quilbase::clsCStrings* values, const quilbase::clsCInts* skipColumns) override;
    int GetTexts(quilbase::clsCStrings* out) const override;
    int GetFieldCount() const override { return count_; }
    int GetColumnCount() const override { return count_; }
    int GetColumnWidth(int index) const override;
    int SetColumnWidth(int index, int width) override;
    const char* GetOffsetRecordField(const char* record, int index, int count) const override;
    bool ReadFromOffsetRecord(const char* record, int size = 0) override;
    int BuildFields(const clsTableInfo* definition) override;
    bool TrimTexts() override;
    bool SwapFields(int a, int b) override;
    bool MoveField(int from, int to) override;
    uint32_t GetTextSignature(int index) const override;

private:
    bool IsLive() const { return (GetFlags() & (rfDeleted | rfMarked)) == 0; }
    // The field at index after setting the modified bit; null (bit untouched) when there is none.
    clsField* FieldToChange(int index);
    bool ReadRecord(int kind, uint64_t key, quilbase::clsFile& file, bool stateByte, bool replace);
    // The fields a live record is read into; false when the file cannot hold them.
    bool PrepareFields(quilbase::clsFile& file, bool replace);
    bool RaiseCounter(uint32_t id);
    // The row's buffer form read back whole; size is the bytes of data.
    bool ReadAppendedForm(const char* data, int size);

    // The cell the liveness token points into; it keeps itself alive through its own token
    // until the row, dying, hands that token over.
    struct LiveCell {
        clsRowData* row;
        std::shared_ptr<clsRowData*> token;
    };
    // The field list as pointers, with the liveness cell: what a row needs once its list is no
    // longer the offsets.
    struct Side {
        clsField** slots = nullptr;
        int capacity = 0;
        LiveCell* live = nullptr;
    };

    clsRowData(clsRowSet* owner, bool buildFields, uint16_t roomSlots, uint16_t roomUnits);

    // ---- the field list: owning, in column order ----
    // Fields placed in order in the room are found through 16-bit offsets (in units of 8 bytes)
    // stored in the room; any other list (a field from the heap, a null one, a change of order)
    // turns into an array of pointers on the heap.
    uint16_t* RoomOffsets() const
    {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<char*>(const_cast<clsRowData*>(this)) + sizeof(clsRowData));
    }
    char* FieldRoom() const
    {
        return reinterpret_cast<char*>(RoomOffsets()) + ((static_cast<std::size_t>(roomSlots_) * 2 + 7) & ~std::size_t(7));
    }
    Side* PointerSide() const { return sided_ ? aside_.side : nullptr; }
    LiveCell* Live() const { return sided_ ? aside_.side->live : aside_.live; }
    void SetLive(LiveCell* cell) const;
    clsField** Slots() const
    {
        Side* side = PointerSide();
        return side ? side->slots : nullptr;
    }
    clsField* FieldAt(int index) const
    {
        if (index < 0 || index >= count_) return nullptr;
        if (clsField** slots = Slots()) return slots[index];
        return reinterpret_cast<clsField*>(FieldRoom() + 8 * static_cast<std::size_t>(RoomOffsets()[index]));
    }
    Side& TheSide();
    bool InRoom(const clsField* field) const;
    // Room for a field of size bytes; null when the block has none left.
    void* TakeRoom(std::size_t size);
    void DestroyField(clsField* field) const;
    bool ReserveSlots(int n);
    // The list as an array of pointers with room for at least n of them.
    bool PointerSlots(int n);
    int AddSlot(clsField* field);
    void SetSlot(int index, clsField* field);
    bool RemoveSlot(int index);
    void ClearSlots();

    // In this order the members fill the padding at the end of the row header.
    int count_ = 0;
    const uint16_t roomSlots_;
    const uint16_t roomUnits_; // bytes of field room, in units of 8
    uint16_t usedUnits_ = 0;
    // Most rows need neither: aside_ holds the liveness cell alone, or a Side when sided_.
    mutable bool sided_ = false;
    union Aside {
        LiveCell* live;
        Side* side;
    };
    mutable Aside aside_{nullptr};
};

} // namespace ortanis
