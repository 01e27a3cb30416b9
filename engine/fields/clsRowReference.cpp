#include "clsRowReference.h"

#include "clsRowSet.h"

#include <new>

#if defined(__SANITIZE_ADDRESS__)
#define MIBO_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MIBO_ASAN 1
#endif
#endif
#ifdef MIBO_ASAN
#include <sanitizer/asan_interface.h>
#endif

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsString;

namespace ortanis {

namespace {

// Runs before the base draws an object id, so a refused row consumes none.
clsRowSet* OwnerOfTarget(clsRowSet* owner, const clsRowData* target)
{
    if (!target) quilbase::ThrowRuntimeError("Error in clsRowReference");
    return owner;
}

// References are carved in order from blocks of the heap. Each slot starts with the address of
// its block, so that a reference finds its block; a block goes back to the heap when its last
// reference does, unless it is the block being carved, which then starts over.
struct Block {
    int live; // references not yet destroyed
    int used; // slots carved
};
constexpr std::size_t kBlockBytes = 64 * 1024 - 16; // with the heap's own header, 64 KiB
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kLinkBytes = sizeof(Block*);
constexpr std::size_t kSlotBytes = kLinkBytes + ((sizeof(clsRowReference) + 7) & ~std::size_t(7));
constexpr int kSlots = static_cast<int>((kBlockBytes - kHeaderBytes) / kSlotBytes);
static_assert(sizeof(Block) <= kHeaderBytes, "the block header fits before the slots");
static_assert(alignof(clsRowReference) <= kLinkBytes, "a reference after its link is aligned");

Block* carving = nullptr;

// Under the address sanitizer a slot not in use is poisoned, as freed heap memory would be.
void Poison(void* at, std::size_t bytes)
{
#ifdef MIBO_ASAN
    ASAN_POISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

void Unpoison(void* at, std::size_t bytes)
{
#ifdef MIBO_ASAN
    ASAN_UNPOISON_MEMORY_REGION(at, bytes);
#else
    (void)at;
    (void)bytes;
#endif
}

char* SlotsOf(Block* block) { return reinterpret_cast<char*>(block) + kHeaderBytes; }

} // namespace

void* clsRowReference::operator new(std::size_t size)
{
    if (size != sizeof(clsRowReference)) return ::operator new(size);
    if (!carving || carving->used == kSlots) {
        carving = static_cast<Block*>(::operator new(kBlockBytes));
        carving->live = 0;
        carving->used = 0;
        Poison(SlotsOf(carving), kBlockBytes - kHeaderBytes);
    }
    char* slot = SlotsOf(carving) + kSlotBytes * static_cast<std::size_t>(carving->used++);
    ++carving->live;
    Unpoison(slot, kSlotBytes);
    *reinterpret_cast<Block**>(slot) = carving;
    return slot + kLinkBytes;
}

void clsRowReference::operator delete(void* at, std::size_t size)
{
    if (!at) return;
    if (size != sizeof(clsRowReference)) {
        ::operator delete(at);
        return;
    }
    char* slot = static_cast<char*>(at) - kLinkBytes;
    Block* block = *reinterpret_cast<Block**>(slot);
    Poison(slot, kSlotBytes);
    if (--block->live > 0) return;
    if (block == carving) {
        block->used = 0;
        return;
    }
    Unpoison(SlotsOf(block), kBlockBytes - kHeaderBytes);
    ::operator delete(block);
}

clsRowReference::clsRowReference(clsRowSet* owner, clsRowData* target)
    : clsRow(OwnerOfTarget(owner, target)), target_(target->GetLiveToken())
{
    ObjectId = target->ObjectId;
}

int clsRowReference::MapColumn(int column) const { return owner_ ? owner_->GetSourceColumn(column) : column; }

clsField* clsRowReference::GetField(int index) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetField(MapColumn(index)) : nullptr;
}

clsField* clsRowReference::GetField(const clsString& name) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetField(name) : nullptr;
}

bool clsRowReference::CopyFrom(const clsRow* source, int first, bool copyId)
{
    clsRowData* t = GetTarget();
    return t ? t->CopyFrom(source, first, copyId) : false;
}

bool clsRowReference::IsModified() const
{
    clsRowData* t = GetTarget();
    return t ? t->IsModified() : false;
}

void clsRowReference::SetModified()
{
    if (clsRowData* t = GetTarget()) t->SetModified();
}

void clsRowReference::ClearModified()
{
    if (clsRowData* t = GetTarget()) t->ClearModified();
}

// A row that is gone reads as deleted, so that scans pass over it.
bool clsRowReference::IsDeleted() const
{
    clsRowData* t = GetTarget();
    return t ? t->IsDeleted() : true;
}

void clsRowReference::SetDeleted()
{
    if (clsRowData* t = GetTarget()) t->SetDeleted();
}

void clsRowReference::Undelete()
{
    if (clsRowData* t = GetTarget()) t->Undelete();
}

bool clsRowReference::IsMarked() const
{
    clsRowData* t = GetTarget();
    return t ? t->IsMarked() : false;
}

void clsRowReference::SetMarked()
{
    if (clsRowData* t = GetTarget()) t->SetMarked();
}

void clsRowReference::ClearMarked()
{
    if (clsRowData* t = GetTarget()) t->ClearMarked();
}

int clsRowReference::SetFieldFromFormula(clsArchivio* archive, clsRowSet* rowSet, const clsString& fieldName,
                                         char letter, const clsString& formula, bool create, bool quoteCurrent,
                                         int index)
{
    clsRowData* t = GetTarget();
    return t ? t->SetFieldFromFormula(archive, rowSet, fieldName, letter, formula, create, quoteCurrent, index) : -1;
}

clsRowSet* clsRowReference::GetDataRowSet() const
{
    clsRowData* t = GetTarget();
    return t ? t->GetDataRowSet() : nullptr;
}

bool clsRowReference::ReadFromFile(uint64_t key, clsFile& file, bool stateByte)
{
    clsRowData* t = GetTarget();
    return t ? t->ReadFromFile(key, file, stateByte) : false;
}

bool clsRowReference::ReadFromBuffer(uint64_t key, const char* data, int extent)
{
    clsRowData* t = GetTarget();
    return t ? t->ReadFromBuffer(key, data, extent) : false;
}

bool clsRowReference::ImportLine(const clsString& line, bool trim, const clsString& separator, bool useMap,
                                 const clsCInts* columnMap, int keepColumn)
{
    clsRowData* t = GetTarget();
    return t ? t->ImportLine(line, trim, separator, useMap, columnMap, keepColumn) : false;
}

bool clsRowReference::WriteToFile(uint64_t key, clsFile& file, bool writeDeleted) const
{
    clsRowData* t = GetTarget();
    return t ? t->WriteToFile(key, file, writeDeleted) : false;
}

bool clsRowReference::ExportLine(clsString& out, bool trim, int mode, const clsString& separator) const
{
    clsRowData* t = GetTarget();
    if (t) return t->ExportLine(out, trim, mode, separator);
    out.Clear();
    return false;
}

bool clsRowReference::AppendToBuffer(clsString& buffer, uint64_t key) const
{
    clsRowData* t = GetTarget();
    return t ? t->AppendToBuffer(buffer, key) : false;
}

bool clsRowReference::SaveToHolm(quilholm::clsHolm* store) const
{
    const clsRowData* t = GetTarget();
    return t ? t->SaveToHolm(store) : false;
}

bool clsRowReference::LoadFromHolm(quilholm::clsHolm* store)
{
    clsRowData* t = GetTarget();
    return t ? t->LoadFromHolm(store) : false;
}

void clsRowReference::SetText(int index, const clsString& value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetText(MapColumn(index), value, element);
}

void clsRowReference::SetInt(int index, int value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetInt(MapColumn(index), value, element);
}

void clsRowReference::SetChar(int index, char value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetChar(MapColumn(index), value, element);
}

void clsRowReference::SetBool(int index, bool value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetBool(MapColumn(index), value, element);
}

void clsRowReference::SetUInt64(int index, uint64_t value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetUInt64(MapColumn(index), value, element);
}

void clsRowReference::SetDouble(int index, double value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetDouble(MapColumn(index), value, element);
}

void clsRowReference::SetCurrency(int index, const clsCurrency& value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetCurrency(MapColumn(index), value, element);
}

void clsRowReference::SetDateTime(int index, const clsDateTime& value, int element)
{
    if (clsRowData* t = GetTarget()) t->SetDateTime(MapColumn(index), value, element);
}

int clsRowReference::AddField(clsField* field)
{
    if (clsRowData* t = GetTarget()) return t->AddField(field);
    delete field;
    return -1;
}

bool clsRowReference::DeleteField(int index)
{
    clsRowData* t = GetTarget();
    return t ? t->DeleteField(index) : false;
}

void clsRowReference::SetTexts(const clsCStrings* values, const clsCInts* skipColumns)
{
    if (clsRowData* t = GetTarget()) t->SetTexts(values, skipColumns);
}

int clsRowReference::GetTexts(clsCStrings* out) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetTexts(out) : 0;
}

int clsRowReference::GetFieldCount() const
{
    clsRowData* t = GetTarget();
    return t ? t->GetFieldCount() : 0;
}

int clsRowReference::GetColumnCount() const
{
    clsRowData* t = GetTarget();
    if (!t) return 0;
    const clsRowSet* rowSet = t->GetRowSet();
    return rowSet ? rowSet->GetFieldCount() : t->GetColumnCount();
}

int clsRowReference::GetColumnWidth(int index) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetColumnWidth(MapColumn(index)) : 80;
}

int clsRowReference::SetColumnWidth(int index, int width)
{
    clsRowData* t = GetTarget();
    return t ? t->SetColumnWidth(MapColumn(index), width) : 0;
}

int clsRowReference::GetRowHeight() const
{
    clsRowData* t = GetTarget();
    return t ? t->GetRowHeight() : 0;
}

void clsRowReference::SetRowHeight(int height)
{
    if (clsRowData* t = GetTarget()) t->SetRowHeight(height);
}

const char* clsRowReference::GetOffsetRecordField(const char* record, int index, int count) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetOffsetRecordField(record, index, count) : nullptr;
}

bool clsRowReference::ReadFromOffsetRecord(const char* record, int size)
{
    clsRowData* t = GetTarget();
    return t ? t->ReadFromOffsetRecord(record, size) : false;
}

int clsRowReference::BuildFields(const clsTableInfo* definition)
{
    clsRowData* t = GetTarget();
    return t ? t->BuildFields(definition) : 0;
}

bool clsRowReference::TrimTexts()
{
    clsRowData* t = GetTarget();
    return t ? t->TrimTexts() : false;
}

bool clsRowReference::SwapFields(int a, int b)
{
    clsRowData* t = GetTarget();
    return t ? t->SwapFields(a, b) : false;
}

bool clsRowReference::MoveField(int from, int to)
{
    clsRowData* t = GetTarget();
    return t ? t->MoveField(from, to) : false;
}

uint32_t clsRowReference::GetTextSignature(int index) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetTextSignature(index) : 0;
}

} // namespace ortanis
