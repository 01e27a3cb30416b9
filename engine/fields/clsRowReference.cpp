/*
 * Forwards the row interface of a query result's reference to the data row it shows, and supplies
 * the memory such references live in. A forwarded call asks GetTarget for the row as it runs;
 * reads and writes of a value take the column through MapColumn first, and a reference whose row
 * is gone gives a neutral answer. Modified, deleted and marked states are the target's, so two
 * references to one row answer alike. Memory comes in blocks that one thread carves slot by slot,
 * while any thread may destroy a reference; the block's atomic count settles who frees it.
 */
#include "clsRowReference.h"

#include "clsRowSet.h"

#include <atomic>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
// GCC announces the sanitizer by a macro, Clang through __has_feature. That test sits in an #if of
// its own because a preprocessor without __has_feature could not parse the call.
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
int32_t IdOfTarget(const clsRowData* target)
{
    if (!target) quilbase::ThrowRuntimeError("Error in clsRowReference");
    return target->ObjectId;
}

// References are carved in order from blocks of the heap, each thread from its own block. Each
// slot starts with the address of its block, so that a reference finds its block from any
// thread. A block's count starts at kCarving and loses one for each reference destroyed; when
// its thread moves to another block it loses kCarving less the slots carved, so that it then
// counts the references alive and the last one gone frees the block.
struct Block {
    std::atomic<int> count;
    int used; // slots carved; only the carving thread reads or writes it
};
// Far above kSlots, so destroying references cannot bring the count to zero while a thread still
// carves. With 3 slots carved and 1 reference destroyed the count is kCarving - 1; taking off
// kCarving - 3 leaves 2, the references alive.
constexpr int kCarving = 1 << 30;
constexpr std::size_t kBlockBytes = 64 * 1024 - 16; // with the heap's own header, 64 KiB
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kLinkBytes = sizeof(Block*);
// The size is rounded up to a multiple of 8 so that the next slot's link is aligned too. Were a
// reference 96 bytes and a pointer 8, a slot would take 104.
constexpr std::size_t kSlotBytes = kLinkBytes + ((sizeof(clsRowReference) + 7) & ~std::size_t(7));
// The division drops the remainder: 65504 bytes in slots of 104 give 629 slots and leave 88 bytes
// unused.
constexpr int kSlots = static_cast<int>((kBlockBytes - kHeaderBytes) / kSlotBytes);
static_assert(sizeof(Block) <= kHeaderBytes, "the block header fits before the slots");
static_assert(alignof(clsRowReference) <= kLinkBytes, "a reference after its link is aligned");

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

// Runs once the count has reached zero. The slots are unpoisoned first, since the heap takes the
// memory back for other uses; the block was built by placement new in raw memory, so its
// destructor is called by hand.
void Free(Block* block)
{
    Unpoison(SlotsOf(block), kBlockBytes - kHeaderBytes);
    block->~Block();
    ::operator delete(block);
}

void Release(Block* block, int by)
{
    // fetch_sub returns the count before the subtraction, so equality with by means it is now
    // zero, which one caller alone can see. The acquire-release order makes the other threads'
    // last writes to their slots visible before the block is freed.
    if (block->count.fetch_sub(by, std::memory_order_acq_rel) == by) Free(block);
}

// The block a thread carves from; the thread lets it go when it ends.
struct Carver {
    Block* block = nullptr;
    // References may outlive the thread that made them: the block then stays until the last of
    // them is destroyed, on whichever thread that happens.
    ~Carver()
    {
        if (block) Release(block, kCarving - block->used);
        block = nullptr;
    }
};
thread_local Carver carver;

} // namespace

void* clsRowReference::operator new(std::size_t size)
{
    // A derived class of another size does not fit a slot and goes to the plain heap; operator
    // delete makes the same size test, and the two must agree.
    if (size != sizeof(clsRowReference)) return ::operator new(size);
    // Bound by reference, so that the assignments below change the thread's carver itself.
    Block*& block = carver.block;
    if (block && block->used == kSlots) {
        // Every reference of a full block gone: the block starts over.
        if (block->count.load(std::memory_order_acquire) == kCarving - kSlots) {
            // Relaxed is enough: no reference is left that could touch the count, and the acquire
            // load above has already seen the writes of the threads that destroyed them.
            block->count.store(kCarving, std::memory_order_relaxed);
            block->used = 0;
        } else {
            // References may still be destroyed between the load above and this call. If the last
            // one goes in that gap, the count held exactly kCarving - kSlots and Release frees the
            // block here.
            Release(block, kCarving - kSlots);
            // Cleared before the allocation below: should that throw, the carver must not keep a
            // block it has already let go.
            block = nullptr;
        }
    }
    if (!block) {
        block = new (::operator new(kBlockBytes)) Block{{kCarving}, 0};
        Poison(SlotsOf(block), kBlockBytes - kHeaderBytes);
    }
    // Slots are handed out in order and never reused singly; the room of a destroyed reference
    // comes back only with its whole block, so one long-lived reference keeps the full block
    // allocated.
    char* slot = SlotsOf(block) + kSlotBytes * static_cast<std::size_t>(block->used++);
    Unpoison(slot, kSlotBytes);
    *reinterpret_cast<Block**>(slot) = block;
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
    // The link is read before the slot is poisoned, as reading it afterwards would be reported by
    // the sanitizer.
    Block* block = *reinterpret_cast<Block**>(slot);
    // Must come before Release: once the count drops, the block may be freed or carved anew by its
    // thread, and poisoning would then hit memory in use.
    Poison(slot, kSlotBytes);
    Release(block, 1);
}

// The base is initialized first, so IdOfTarget has refused a null target before GetLiveToken is
// called on it.
clsRowReference::clsRowReference(clsRowSet* owner, clsRowData* target)
    : clsRow(owner, IdOfTarget(target)), target_(target->GetLiveToken()), row_(target)
{
}

clsRowReference::Shown clsRowReference::TakeShown()
{
    // Moving the token empties target_, but row_ is a plain pointer and has to be cleared by hand.
    // ObjectId keeps its old value until Show replaces it.
    Shown shown{std::move(target_), row_, ObjectId};
    row_ = nullptr;
    return shown;
}

// Flags, blob id and RecordId stay with the reference and are not exchanged, so moving rows about
// this way is complete only where ShowsOnly holds.
void clsRowReference::Show(Shown&& shown)
{
    target_ = std::move(shown.target);
    row_ = shown.row;
    ObjectId = shown.objectId;
}

int clsRowReference::MapColumn(int column) const { return owner_ ? owner_->GetSourceColumn(column) : column; }

clsField* clsRowReference::GetField(int index) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetField(MapColumn(index)) : nullptr;
}

// Without a target the callback still runs, with a null field, so it must be ready for one.
void clsRowReference::ViewField(int index, FieldUse use, void* context) const
{
    if (clsRowData* t = GetTarget()) t->ViewField(MapColumn(index), use, context);
    else use(nullptr, context);
}

// Without a target this returns false and leaves data and length as they were; the other Peek
// methods treat their results alike.
bool clsRowReference::PeekText(int index, const char*& data, int& length) const
{
    clsRowData* t = GetTarget();
    return t && t->PeekText(MapColumn(index), data, length);
}

bool clsRowReference::PeekDate(int index, int64_t& packed) const
{
    clsRowData* t = GetTarget();
    return t && t->PeekDate(MapColumn(index), packed);
}

bool clsRowReference::PeekDouble(int index, double& value) const
{
    clsRowData* t = GetTarget();
    return t && t->PeekDouble(MapColumn(index), value);
}

bool clsRowReference::PeekInt(int index, int& value) const
{
    clsRowData* t = GetTarget();
    return t && t->PeekInt(MapColumn(index), value);
}

// The name goes to the target unmapped, so it is looked up among the source row's fields, not the
// result's columns.
clsField* clsRowReference::GetField(const clsString& name) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetField(name) : nullptr;
}

// Writes into the target row, so the data row set changes, not just the query result. Neither
// first nor the source's columns are mapped.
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

// The row set the target answers with, whereas GetRowSet gives the query result that owns this
// reference.
clsRowSet* clsRowReference::GetDataRowSet() const
{
    clsRowData* t = GetTarget();
    return t ? t->GetDataRowSet() : nullptr;
}

// Without a target nothing is read and the file position does not move, so the caller cannot count
// on the record having been passed over.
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

bool clsRowReference::ImportPieces(const std::vector<clsString>& pieces, bool trim, const clsString& separator,
                                   bool useMap, const clsCInts* columnMap, int keepColumn, TextBreaks breaks)
{
    clsRowData* t = GetTarget();
    return t ? t->ImportPieces(pieces, trim, separator, useMap, columnMap, keepColumn, breaks) : false;
}

bool clsRowReference::WriteToFile(uint64_t key, clsFile& file, bool writeDeleted) const
{
    clsRowData* t = GetTarget();
    return t ? t->WriteToFile(key, file, writeDeleted) : false;
}

bool clsRowReference::ExportLine(clsString& out, bool trim, int mode, const clsString& separator,
                                 TextBreaks breaks) const
{
    clsRowData* t = GetTarget();
    if (t) return t->ExportLine(out, trim, mode, separator, breaks);
    // The caller's string is emptied, so that a line exported before is not taken for this row's.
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

bool clsRowReference::SetText(int index, const clsString& value, int element)
{
    clsRowData* t = GetTarget();
    // A text for a row that is gone is dropped but counts as accepted unless it is over the length
    // limit: one of exactly kMaxStringLength gives true, one byte more false.
    return t ? t->SetText(MapColumn(index), value, element) : value.Length() <= quilbase::kMaxStringLength;
}

// This and the typed setters below return nothing, so a value given to a row that is gone is lost
// without a sign to the caller.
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
    // The call takes the field over even when there is no row to hold it, so the caller must not
    // use or delete it afterwards.
    delete field;
    return -1;
}

bool clsRowReference::DeleteField(int index)
{
    clsRowData* t = GetTarget();
    return t ? t->DeleteField(index) : false;
}

bool clsRowReference::SetTexts(const clsCStrings* values, const clsCInts* skipColumns)
{
    clsRowData* t = GetTarget();
    // With no target this reports success, as SetText does for texts within the limit; the other
    // bool operations report false.
    return !t || t->SetTexts(values, skipColumns);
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
    // The count comes from the target's row set, not from the owner's column map, so it can differ
    // from the number of result columns. A target in no row set answers with its own count.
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

// a and b are positions in the target, passed on unmapped; MoveField takes from and to the same
// way.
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

quilbase::clsVariant* clsRowReference::GetVariant(int index, int element) const
{
    // The cast gives the fallback the getter's return type: ReadTarget deduces T from both
    // arguments, and a bare nullptr would not match. GetChar and GetUInt64 spell out the type of
    // their zeros for the same reason.
    return ReadTarget(&clsRow::GetVariant, index, element, static_cast<quilbase::clsVariant*>(nullptr));
}

clsString clsRowReference::GetText(int index, int element) const
{
    // The getters are named through clsRow but are virtual, so the target's own override runs. The
    // fallback is built on each call, even when a target answers.
    return ReadTarget(&clsRow::GetText, index, element, clsString());
}

int clsRowReference::GetInt(int index, int element) const { return ReadTarget(&clsRow::GetInt, index, element, 0); }

char clsRowReference::GetChar(int index, int element) const
{
    return ReadTarget(&clsRow::GetChar, index, element, static_cast<char>(0));
}

bool clsRowReference::GetBool(int index, int element) const { return ReadTarget(&clsRow::GetBool, index, element, false); }

uint64_t clsRowReference::GetUInt64(int index, int element) const
{
    return ReadTarget(&clsRow::GetUInt64, index, element, uint64_t{0});
}

double clsRowReference::GetDouble(int index, int element) const
{
    return ReadTarget(&clsRow::GetDouble, index, element, 0.0);
}

clsCurrency clsRowReference::GetCurrency(int index, int element) const
{
    // Zero with 2 decimals, the same value a currency field starts with.
    return ReadTarget(&clsRow::GetCurrency, index, element, clsCurrency(0.0, 2));
}

clsDateTime clsRowReference::GetDateTime(int index, int element) const
{
    return ReadTarget(&clsRow::GetDateTime, index, element, clsDateTime());
}

uint32_t clsRowReference::GetTextSignature(int index) const
{
    clsRowData* t = GetTarget();
    return t ? t->GetTextSignature(index) : 0;
}

} // namespace ortanis
