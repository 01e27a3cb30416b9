#include "clsRowData.h"

#include "clsTFormulaField.h"

#include "FieldConversions.h"
#include "clsArchivio.h"
#include "clsFieldStorage.h"
#include "clsHolm.h"
#include "clsRowSet.h"
#include "clsTField.h"
#include "clsTableInfo.h"
#include "clsUser.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <utility>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;

namespace ortanis {

namespace {

constexpr unsigned char kLiveRecord = 0x54;
constexpr unsigned char kDeletedRecord = 0x45;
constexpr unsigned char kRecordWithoutId = 0x55;
constexpr unsigned char kRowHeightMark = 0xB0;
constexpr unsigned char kRecordEnd = 0xAA;
// First varint of a row's record in the record store.
constexpr uint64_t kHolmRowKind = 2;

int ReadInt16LE(const char* p)
{
    const auto lo = static_cast<unsigned char>(p[0]);
    const auto hi = static_cast<unsigned char>(p[1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

} // namespace

clsRowData::clsRowData(clsRowSet* owner, bool buildFields) : clsRowData(owner, buildFields, 0, 0) {}

clsRowData::clsRowData(clsRowSet* owner, bool buildFields, uint16_t roomSlots, uint16_t roomUnits)
    : clsRow(owner), roomSlots_(roomSlots), roomUnits_(roomUnits)
{
    try {
        if (buildFields && owner) BuildFields(&owner->GetTableInfo());
    } catch (...) {
        ClearSlots();
        throw;
    }
    SetModified();
}

clsRowData* clsRowData::Create(clsRowSet* owner, bool buildFields)
{
    std::size_t slots = 0;
    std::size_t bytes = 0;
    if (owner) {
        const clsTableInfo& definition = owner->GetTableInfo();
        slots = static_cast<std::size_t>(definition.Types.Length());
        for (std::size_t i = 0; i < slots; ++i)
            bytes += (FieldSizeForLetter(definition.Types[static_cast<int>(i)]) + 7) & ~std::size_t(7);
    }
    // The offsets reach 64K units of 8 bytes; a wider table keeps its fields apart.
    if (slots > UINT16_MAX || bytes / 8 > UINT16_MAX) slots = bytes = 0;
    const std::size_t offsets = (slots * 2 + 7) & ~std::size_t(7);
    void* block = ::operator new(sizeof(clsRowData) + offsets + bytes);
    try {
        return new (block) clsRowData(owner, buildFields, static_cast<uint16_t>(slots), static_cast<uint16_t>(bytes / 8));
    } catch (...) {
        ::operator delete(block);
        throw;
    }
}

clsRowData::~clsRowData()
{
    if (LiveCell* live = Live()) {
        live->row = nullptr;
        // The cell goes with its own token unless a forwarding row still holds one.
        const std::shared_ptr<clsRowData*> last = std::move(live->token);
        SetLive(nullptr);
    }
    ClearSlots();
}

const std::shared_ptr<clsRowData*>& clsRowData::GetLiveToken() const
{
    LiveCell* live = Live();
    if (!live) {
        auto cell = std::make_shared<LiveCell>();
        live = cell.get();
        live->row = const_cast<clsRowData*>(this);
        // Moved, not copied, into the cell's own token: no count goes up and down on the way.
        live->token = std::shared_ptr<clsRowData*>(std::move(cell), &live->row);
        SetLive(live);
    }
    return live->token;
}

bool clsRowData::IsReached() const
{
    const LiveCell* live = Live();
    return live && live->token.use_count() > 1;
}

// ---- the field list ----

void clsRowData::SetLive(LiveCell* cell) const
{
    if (sided_) aside_.side->live = cell;
    else aside_.live = cell;
}

clsRowData::Side& clsRowData::TheSide()
{
    if (Side* side = PointerSide()) return *side;
    auto* side = new Side;
    side->live = aside_.live;
    aside_.side = side;
    sided_ = true;
    return *side;
}

bool clsRowData::InRoom(const clsField* field) const
{
    const auto at = reinterpret_cast<std::uintptr_t>(field);
    const auto room = reinterpret_cast<std::uintptr_t>(FieldRoom());
    return at >= room && at < room + 8 * std::uintptr_t(roomUnits_);
}

void* clsRowData::TakeRoom(std::size_t size)
{
    const std::size_t units = (size + 7) / 8;
    if (units == 0 || units > static_cast<std::size_t>(roomUnits_ - usedUnits_)) return nullptr;
    void* at = FieldRoom() + 8 * std::size_t(usedUnits_);
    usedUnits_ = static_cast<uint16_t>(usedUnits_ + units);
    return at;
}

void clsRowData::DestroyField(clsField* field) const
{
    if (!field) return;
    if (InRoom(field)) field->~clsField();
    else delete field;
}

bool clsRowData::ReserveSlots(int n)
{
    if (Slots() ? n <= PointerSide()->capacity : n <= roomSlots_) return true;
    return PointerSlots(n);
}

bool clsRowData::PointerSlots(int n)
{
    Side& side = TheSide();
    if (side.slots && n <= side.capacity) return true;
    n = std::max({n, count_, 1});
    clsField** block = new (std::nothrow) clsField*[static_cast<std::size_t>(n)];
    if (!block) return false;
    for (int i = 0; i < count_; ++i) block[i] = FieldAt(i);
    delete[] side.slots;
    side.slots = block;
    side.capacity = n;
    return true;
}

int clsRowData::AddSlot(clsField* field)
{
    clsField** slots = Slots();
    if (!slots && count_ < roomSlots_ && field && InRoom(field)) {
        const auto offset = static_cast<std::size_t>(reinterpret_cast<char*>(field) - FieldRoom()) / 8;
        RoomOffsets()[count_] = static_cast<uint16_t>(offset);
        return count_++;
    }
    if (!slots || count_ >= PointerSide()->capacity) {
        const int grown = slots && count_ > 0 ? PointerSide()->capacity * 5 / 4 + 1 : 1;
        if (count_ > INT_MAX - 2 || !PointerSlots(std::max(count_ + 2, grown))) return -1;
    }
    Slots()[count_] = field;
    return count_++;
}

void clsRowData::SetSlot(int index, clsField* field)
{
    if (index < 0 || index >= count_ || FieldAt(index) == field || !PointerSlots(count_)) return;
    clsField** slots = Slots();
    clsField* old = slots[index];
    slots[index] = field;
    DestroyField(old);
}

bool clsRowData::RemoveSlot(int index)
{
    if (index < 0 || index >= count_ || !PointerSlots(count_)) return false;
    clsField** slots = Slots();
    clsField* old = slots[index];
    slots[index] = nullptr;
    DestroyField(old);
    for (int i = index + 1; i < count_; ++i) slots[i - 1] = slots[i];
    slots[--count_] = nullptr;
    while (count_ > 0 && !slots[count_ - 1]) --count_;
    return true;
}

void clsRowData::ClearSlots()
{
    clsField** slots = Slots();
    for (int i = 0; i < count_; ++i) {
        clsField* field = FieldAt(i);
        if (slots) slots[i] = nullptr;
        DestroyField(field);
    }
    count_ = 0;
    // Every field placed in the room is gone: the room is whole again.
    usedUnits_ = 0;
    if (Side* side = PointerSide()) {
        delete[] side->slots;
        LiveCell* live = side->live;
        delete side;
        aside_.live = live;
        sided_ = false;
    }
}

clsField* clsRowData::NewField(char letter, const clsString& formula)
{
    SetModified();
    clsField* field = nullptr;
    if (letter == ftFormula) {
        field = new clsTFormulaField<clsString>(this, formula);
    } else {
        field = NewFieldForLetter(letter, TakeRoom(FieldSizeForLetter(letter)));
    }
    if (!field) return nullptr;
    if (AddSlot(field) < 0) {
        DestroyField(field);
        return nullptr;
    }
    return field;
}

bool clsRowData::RaiseCounter(uint32_t id)
{
    clsArchivio* archive = owner_ ? owner_->GetArchive() : nullptr;
    return archive ? archive->RaiseObjectId(id) : false;
}

bool clsRowData::SetId(int id)
{
    const bool raised = RaiseCounter(static_cast<uint32_t>(id));
    ObjectId = id;
    return raised;
}

clsField* clsRowData::GetField(int index) const { return FieldAt(index); }

clsField* clsRowData::GetField(const clsString&) const
{
    quilbase::ThrowRuntimeError("clsRowData: Error in GetField");
}

clsField* clsRowData::FieldToChange(int index)
{
    clsField* field = FieldAt(index);
    if (!field) return nullptr;
    // One column changes: the owner's index of the other columns stays good.
    clsRow::SetModified();
    if (owner_) owner_->ForgetKeys(index);
    return field;
}

void clsRowData::SetModified()
{
    clsRow::SetModified();
    if (owner_) owner_->ForgetKeys(-1);
}

void clsRowData::Clear()
{
    SetModified();
    ClearSlots();
}

void clsRowData::Undelete()
{
    if (count_ == 0 && owner_) BuildFields(&owner_->GetTableInfo());
    const bool was = IsLive();
    clsRow::Undelete();
    if (owner_) owner_->LiveChanged(was, IsLive());
}

void clsRowData::SetDeleted()
{
    const bool was = IsLive();
    clsRow::SetDeleted();
    if (owner_) owner_->LiveChanged(was, IsLive());
}

void clsRowData::SetMarked()
{
    const bool was = IsLive();
    clsRow::SetMarked();
    if (owner_) owner_->LiveChanged(was, IsLive());
}

void clsRowData::ClearMarked()
{
    const bool was = IsLive();
    clsRow::ClearMarked();
    if (owner_) owner_->LiveChanged(was, IsLive());
}

bool clsRowData::CopyFrom(const clsRow* source, int first, bool copyId)
{
    if (!source) return false;
    SetModified();
    if (source->IsDeleted()) {
        SetDeleted();
    } else {
        const int n = source->GetColumnCount();
        for (int i = 0; i < n; ++i) {
            const int target = first + i;
            clsField* mine = FieldAt(target);
            if (!mine) continue;
            if (const clsField* theirs = source->GetField(i)) {
                // A field in the room takes the value where it is, so the row stays in its block.
                if (!InRoom(mine) || !mine->CopyValueFrom(*theirs)) SetSlot(target, theirs->Clone());
            } else {
                mine->SetText(clsString(), 0);
            }
        }
    }
    if (copyId) ObjectId = source->ObjectId;
    return true;
}

int clsRowData::SetFieldFromFormula(clsArchivio* archive, clsRowSet*, const clsString&, char letter,
                                    const clsString& formula, bool create, bool quoteCurrent, int index)
{
    clsField* field = create ? NewField(letter, clsString()) : FieldAt(index);
    if (!field) return -1;
    clsString value;
    if (quoteCurrent) {
        value = field->GetText(0).Quote('"');
    } else if (!formula.IsEmpty()) {
        // The result text is taken as the evaluator leaves it, also after an error.
        if (clsUser* user = archive ? archive->GetCurrentUser() : nullptr) user->Solve(formula, value, false, false);
    }
    SetModified();
    field->SetText(value, 0);
    return index;
}

bool clsRowData::ReadFromFile(uint64_t key, clsFile& file, bool stateByte)
{
    return ReadRecord(file.GetChar(), key, file, stateByte, false);
}

clsRowData* clsRowData::ForRecord(clsRowSet* owner, int kind)
{
    return kind == kDeletedRecord ? new clsRowData(owner, false) : Create(owner, false);
}

bool clsRowData::ReadRecordOfKind(int kind, uint64_t key, clsFile& file, bool stateByte)
{
    return ReadRecord(kind, key, file, stateByte, false);
}

bool clsRowData::ReplaceFromFile(uint64_t key, clsFile& file) { return ReadRecord(file.GetChar(), key, file, false, true); }

bool clsRowData::PrepareFields(clsFile& file, bool replace)
{
    const clsTableInfo* definition = owner_ ? &owner_->GetTableInfo() : nullptr;
    if (!definition) return true;
    const int n = definition->Types.Length();
    if (count_ == 0 && n > 0) {
        // Every field takes at least one byte of the record: a count the file cannot hold is
        // damage, found before a single field is made.
        const int64_t left = file.BytesLeft();
        if (left >= 0 && left < n) return false;
        BuildFields(definition);
        return count_ == n;
    }
    if (replace) {
        for (int i = 0; i < count_ && i < n; ++i)
            if (definition->IsArrayField(i)) SetSlot(i, NewFieldForLetter(definition->Types[i]));
    }
    return true;
}

bool clsRowData::ReadRecord(int kind, uint64_t key, clsFile& file, bool stateByte, bool replace)
{
    SetModified();
    if (kind == kLiveRecord || kind == kDeletedRecord) {
        const uint32_t id = file.ReadVarInt();
        ObjectId = static_cast<int32_t>(id);
        RaiseCounter(id);
        if (kind == kDeletedRecord) {
            SetDeleted();
            return true;
        }
    } else if (kind != kRecordWithoutId) {
        return false;
    }
    if (stateByte && file.GetChar() >= 2) SetDeleted();
    if (!PrepareFields(file, replace)) return false;
    for (int i = 0; i < count_; ++i)
        if (clsField* field = FieldAt(i)) field->ReadFromFile(key, file);
    int last = file.GetChar();
    if (last == kRowHeightMark) {
        rowHeight_ = static_cast<int32_t>(file.ReadVarInt());
        last = file.GetChar();
    } else {
        rowHeight_ = 0;
    }
    return last == kRecordEnd;
}

bool clsRowData::WriteToFile(uint64_t key, clsFile& file, bool writeDeleted) const
{
    const uint32_t id = static_cast<uint32_t>(ObjectId);
    if (IsDeleted()) {
        if (!writeDeleted) return true;
        return file.PutChar(static_cast<char>(kDeletedRecord)) && file.WriteVarInt(id) > 0;
    }
    bool ok = file.PutChar(static_cast<char>(kLiveRecord)) && file.WriteVarInt(id) > 0;
    try {
        for (int i = 0; i < count_ && ok; ++i)
            if (const clsField* field = FieldAt(i)) ok = field->WriteToFile(key, file) > 0;
    } catch (const std::exception&) {
        return false;
    }
    if (ok && rowHeight_ > 0)
        ok = file.PutChar(static_cast<char>(kRowHeightMark)) && file.WriteVarInt(static_cast<uint32_t>(rowHeight_)) > 0;
    return ok && file.PutChar(static_cast<char>(kRecordEnd));
}

bool clsRowData::AppendToBuffer(clsString& buffer, uint64_t key) const
{
    buffer.AppendChar(static_cast<char>(kLiveRecord));
    buffer.AppendVarUInt(static_cast<uint32_t>(ObjectId));
    for (int i = 0; i < count_; ++i)
        if (const clsField* field = FieldAt(i)) field->AppendToBuffer(key, buffer);
    if (rowHeight_ > 0) {
        buffer.AppendChar(static_cast<char>(kRowHeightMark));
        buffer.AppendVarUInt(static_cast<uint32_t>(rowHeight_));
    }
    buffer.AppendChar(static_cast<char>(kRecordEnd));
    return true;
}

bool clsRowData::SaveToHolm(quilholm::clsHolm* store) const
{
    if (!owner_ || !store) return false;
    quilholm::clsHolmData data;
    data.Id = RecordId;
    data.Data.AppendVarUInt(kHolmRowKind).AppendVarUInt64(owner_->RecordId);
    if (!AppendToBuffer(data.Data, 0)) return false;
    return store->WriteData(data);
}

bool clsRowData::LoadFromHolm(quilholm::clsHolm* store)
{
    if (!owner_ || !store) return false;
    quilholm::clsHolmData data;
    data.Id = RecordId;
    if (!store->ReadData(data)) return false;
    const clsString& payload = data.Data;
    int pos = 0;
    if (payload.ReadVarUInt64(pos) != kHolmRowKind || payload.ReadVarUInt64(pos) != owner_->RecordId) return false;
    return ReadAppendedForm(payload.c_str() + pos, payload.Length() - pos);
}

// The buffer form as AppendToBuffer writes it, read whole or not at all: the fields are read
// into copies that replace the row's own only when the record ends where it should.
bool clsRowData::ReadAppendedForm(const char* data, int size)
{
    int pos = 0;
    uint32_t value = 0;
    if (size < 1 || static_cast<unsigned char>(data[pos++]) != kLiveRecord) return false;
    int used = clsFieldStorage::ReadVarUInt(data + pos, value, size - pos);
    if (used == 0) return false;
    pos += used; // the stored object id: the row keeps its own
    std::vector<std::unique_ptr<clsField>> read;
    for (int i = 0; i < count_; ++i) {
        const clsField* field = FieldAt(i);
        if (!field || pos >= size) return false;
        std::unique_ptr<clsField> copy(field->Clone());
        used = copy ? copy->ReadAppendedForm(0, data + pos, size - pos) : 0;
        if (used <= 0) return false;
        pos += used;
        read.push_back(std::move(copy));
    }
    int height = 0;
    if (pos < size && static_cast<unsigned char>(data[pos]) == kRowHeightMark) {
        used = clsFieldStorage::ReadVarUInt(data + pos + 1, value, size - pos - 1);
        if (used == 0 || value > INT32_MAX) return false;
        pos += 1 + used;
        height = static_cast<int>(value);
    }
    if (pos + 1 != size || static_cast<unsigned char>(data[pos]) != kRecordEnd) return false;
    SetModified();
    for (int i = 0; i < static_cast<int>(read.size()); ++i) {
        clsField* mine = FieldAt(i);
        if (!InRoom(mine) || !mine->CopyValueFrom(*read[i])) SetSlot(i, read[i].release());
    }
    rowHeight_ = height;
    return true;
}

bool clsRowData::ReadFromBuffer(uint64_t key, const char* data, int extent)
{
    SetModified();
    rowHeight_ = 0;
    if (!data || extent < 0) return false;
    int taken = 0;
    for (int i = 0; i < count_; ++i) {
        clsField* field = FieldAt(i);
        // An empty array field reads nothing from a buffer.
        if (!field || field->GetCount() == 0) continue;
        if (extent == 0) {
            // The caller vouches that data holds every field.
            taken += field->ReadFromBuffer(key, data + taken, 0);
            continue;
        }
        // Every value takes at least one byte, so a field that takes nothing found too few.
        if (taken >= extent) return false;
        const int n = field->ReadFromBuffer(key, data + taken, extent - taken);
        if (n <= 0) return false;
        taken += n;
    }
    return true;
}

const char* clsRowData::GetOffsetRecordField(const char* record, int index, int count) const
{
    if (index == 0) return record + 2 * count;
    return record + ReadInt16LE(record + 2 * (index - 1));
}

bool clsRowData::ReadFromOffsetRecord(const char* record, int size)
{
    if (!record) return false;
    if (owner_) owner_->ForgetKeys(-1);
    const int n = count_;
    if (size > 0 && size < 2 * n) return false;
    try {
        for (int i = 0; i < n; ++i) {
            const char* start = GetOffsetRecordField(record, i, n);
            const char* end = GetOffsetRecordField(record, i + 1, n);
            if (size > 0) {
                // Offsets come from outside: they must stay inside the record.
                const auto lo = start - record;
                const auto hi = end - record;
                if (lo < 2 * n || lo > size || hi < 2 * n || hi > size) return false;
            }
            if (start == end) continue;
            if (clsField* field = FieldAt(i)) field->ReadFromBuffer(0, start, static_cast<int>(end - start));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool clsRowData::ImportLine(const clsString& line, bool trim, const clsString& separator, bool useMap,
                            const clsCInts* columnMap, int keepColumn)
{
    SetModified();
    rowHeight_ = 0;
    const int n = useMap ? (columnMap ? columnMap->Count() : 0) : count_;
    int pos = 0;
    try {
        for (int i = 0; i < n; ++i) {
            // Only the tab separates, and quotes do not protect it.
            clsString token = clsString::NextToken(line, '\t', pos, false, false, '\'');
            const int column = useMap ? columnMap->ValueAt(i) : i;
            clsField* field = FieldAt(column);
            if (!field) continue;
            if (trim) token.Trim(' ', true, false);
            // A row without a key keeps the one it was given when it was made.
            if (column == keepColumn && TextToInt(token) <= 0) continue;
            field->ImportText(token, separator);
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

bool clsRowData::ExportLine(clsString& out, bool trim, int mode, const clsString& separator) const
{
    out.Clear();
    try {
        for (int i = 0; i < count_; ++i) {
            const clsField* field = FieldAt(i);
            clsString text = field ? field->ExportText(separator) : clsString();
            if (trim) text.Trim(' ', true, false);
            if (mode == 0) {
                if (i > 0) out.AppendChar('\t');
                out += text;
            } else if (mode == 1) {
                if (i > 0) out.AppendChar(';');
                out += text;
            }
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

void clsRowData::SetText(int index, const clsString& value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetText(value, element);
}

void clsRowData::SetInt(int index, int value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetInt(value, element);
}

void clsRowData::SetChar(int index, char value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetChar(value, element);
}

void clsRowData::SetBool(int index, bool value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetBool(value, element);
}

void clsRowData::SetUInt64(int index, uint64_t value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetUInt64(value, element);
}

void clsRowData::SetDouble(int index, double value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetDouble(value, element);
}

void clsRowData::SetCurrency(int index, const clsCurrency& value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetCurrency(value, element);
}

void clsRowData::SetDateTime(int index, const clsDateTime& value, int element)
{
    if (clsField* f = FieldToChange(index)) f->SetDateTime(value, element);
}

int clsRowData::AddField(clsField* field)
{
    SetModified();
    const int index = AddSlot(field);
    if (index < 0) delete field;
    return index;
}

bool clsRowData::DeleteField(int index)
{
    SetModified();
    return RemoveSlot(index);
}

void clsRowData::SetTexts(const clsCStrings* values, const clsCInts* skipColumns)
{
    if (owner_) owner_->ForgetKeys(-1);
    for (int i = 0; i < count_; ++i) {
        if (skipColumns && skipColumns->IndexOfValue(i) >= 0) continue;
        if (clsField* field = FieldAt(i)) field->SetText(values ? values->ValueAt(i) : clsString(), 0);
    }
}

int clsRowData::GetTexts(clsCStrings* out) const
{
    for (int i = 0; out && i < count_; ++i) {
        const clsField* field = FieldAt(i);
        out->AddValue(field ? field->GetText(0) : clsString());
    }
    return count_;
}

int clsRowData::GetColumnWidth(int index) const
{
    return owner_ ? owner_->GetTableInfo().GetColumnWidth(index) : 80;
}

int clsRowData::SetColumnWidth(int index, int width)
{
    return owner_ ? owner_->GetTableInfo().SetColumnWidth(index, width) : 0;
}

int clsRowData::BuildFields(const clsTableInfo* definition)
{
    SetModified();
    ClearSlots();
    if (!definition) return 0;
    const int n = definition->Types.Length();
    ReserveSlots(n);
    for (int i = 0; i < n; ++i) {
        const char letter = definition->Types[i];
        if (letter == ftFormula) {
            NewField(letter, definition->Properties.Value(definition->GetFieldName(i)));
            continue;
        }
        // The row is already marked modified: a plain field goes straight into the room.
        clsField* field = NewFieldForLetter(letter, TakeRoom(FieldSizeForLetter(letter)));
        if (field && AddSlot(field) < 0) DestroyField(field);
    }
    return count_;
}

bool clsRowData::TrimTexts()
{
    SetModified();
    for (int i = 0; i < count_; ++i) {
        auto* text = dynamic_cast<clsTField<clsString>*>(FieldAt(i));
        if (!text) continue;
        clsString value = text->GetText(0);
        value.TrimRight(' ');
        text->SetText(value, 0);
    }
    return true;
}

bool clsRowData::SwapFields(int a, int b)
{
    SetModified();
    if (a < 0 || a >= count_ || b < 0 || b >= count_ || !PointerSlots(count_)) return false;
    std::swap(Slots()[a], Slots()[b]);
    return true;
}

bool clsRowData::MoveField(int from, int to)
{
    SetModified();
    if (from < 0 || from >= count_ || to < 0 || to >= count_ || from == to || !PointerSlots(count_)) return false;
    clsField** slots = Slots();
    clsField* field = slots[from];
    if (from < to) std::memmove(slots + from, slots + from + 1, static_cast<std::size_t>(to - from) * sizeof(clsField*));
    else std::memmove(slots + to + 1, slots + to, static_cast<std::size_t>(from - to) * sizeof(clsField*));
    slots[to] = field;
    return true;
}

uint32_t clsRowData::GetTextSignature(int index) const
{
    const clsField* field = FieldAt(index);
    if (!field) return 0;
    clsString text = field->GetText(0);
    return text.Trim(' ', true, false).WordSignature();
}

} // namespace ortanis
