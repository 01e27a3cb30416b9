/*
 * Keeps the values of one table row and moves them between memory, files, buffers and the record
 * store. A value lies either as raw bytes behind the row object, placed by a layout of the owning
 * row set, or in a field object of its own, and one row may mix both. PackedAt decides which holds
 * for a column: readers and setters ask it first and fall back to the field object. A packed value
 * that needs an object is promoted, while changing the set or order of columns unpacks the whole
 * row first.
 */
#include "clsRowData.h"

#include "DecimalParts.h"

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
#include <bit>
#include <climits>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <new>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsFile;
using quilbase::clsKeyStreamHead;
using quilbase::clsString;

namespace ortanis {

namespace {

// A record starts with one of these three bytes. After the first two comes a varint id, after the
// third none, and a deleted record is over right after its id.
constexpr unsigned char kLiveRecord = 0x54;
constexpr unsigned char kDeletedRecord = 0x45;
constexpr unsigned char kRecordWithoutId = 0x55;
// Stands before a varint row height. It is written for a height above 0 only, so in other rows the
// end byte follows the last value directly.
constexpr unsigned char kRowHeightMark = 0xB0;
constexpr unsigned char kRecordEnd = 0xAA;
// First varint of a row's record in the record store.
constexpr uint64_t kHolmRowKind = 2;

// The bytes are widened as unsigned, so a low byte of 0x80 or more cannot spill into the high one.
// The bytes 34 12 give 0x1234, and FF FF gives -1 through the final cast.
int ReadInt16LE(const char* p)
{
    const auto lo = static_cast<unsigned char>(p[0]);
    const auto hi = static_cast<unsigned char>(p[1]);
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}


// Calls f with a null pointer of the value type a packed cell holds; never with Object.
template <typename F>
decltype(auto) OnCell(PackedCell cell, F&& f)
{
    // The null pointer is a mere tag: callers take its type with remove_pointer and must not
    // dereference it. As one return type is deduced for all branches, f has to return the same
    // type for each T.
    switch (cell) {
    case PackedCell::Bool: return f(static_cast<bool*>(nullptr));
    case PackedCell::Char: return f(static_cast<char*>(nullptr));
    case PackedCell::Short: return f(static_cast<short*>(nullptr));
    case PackedCell::Int: return f(static_cast<int*>(nullptr));
    case PackedCell::Float: return f(static_cast<float*>(nullptr));
    case PackedCell::Double: return f(static_cast<double*>(nullptr));
    case PackedCell::UInt64: return f(static_cast<uint64_t*>(nullptr));
    case PackedCell::Currency: return f(static_cast<clsCurrency*>(nullptr));
    case PackedCell::Date: return f(static_cast<clsDateTime*>(nullptr));
    case PackedCell::Text:
    case PackedCell::Object: break;
    }
    return f(static_cast<clsString*>(nullptr));
}

// The bytes of a packed number whose stored form is the same bytes; 0 for other cells.
int PlainNumberBytes(PackedCell cell)
{
    // With 0, ReadRecord takes no raw copy and goes through the typed reader. That covers
    // big-endian machines, whose bytes would be in the wrong order, and also Bool and Currency.
    if constexpr (std::endian::native != std::endian::little) return 0;
    switch (cell) {
    case PackedCell::Char: return 1;
    case PackedCell::Short: return 2;
    case PackedCell::Int:
    case PackedCell::Float: return 4;
    case PackedCell::Double:
    case PackedCell::UInt64: return 8;
    default: return 0;
    }
}

// An amount starts as clsCurrency(0.0, 2) and not as the default object, so BuildFields has to
// store it after it has zeroed the row's bytes.
template <typename T>
T InitialValue()
{
    if constexpr (std::is_same_v<T, clsCurrency>) return clsCurrency(0.0, 2);
    else return T();
}

// What a field is handed as its separator: a text keeps its line breaks when it takes CR LF.
const clsString& FieldSeparator(const clsField& field, const clsString& separator, TextBreaks breaks)
{
    // Static because the function returns a reference, which must stay good after the call.
    static const clsString lineBreak("\r\n");
    return breaks == TextBreaks::Kept && !field.IsArray() ? lineBreak : separator;
}

} // namespace

// What a row may do without, such as the row height, the blob id and the pointers to field
// objects, sits in a Side that TheSide makes on first need.
static_assert(sizeof(clsRowData) == 40, "the row header stays small: most rows are nothing else");

// Layout 0 says that no room for packed values follows the object. A row not allocated by Create
// must have it, or packed values would be written past its end.
clsRowData::clsRowData(clsRowSet* owner, bool buildFields) : clsRowData(owner, buildFields, 0) {}

// form_ keeps the layout number under the kLayoutBits mask, beside the flags kPacked, kSided and
// kInRoom.
clsRowData::clsRowData(clsRowSet* owner, bool buildFields, int layout) : clsRow(owner)
{
    form_ = static_cast<uint16_t>(layout & kLayoutBits);
    // No destructor runs for an object whose constructor throws, so the fields made so far and the
    // Side are freed here.
    try {
        if (buildFields && owner) BuildFields(&owner->GetTableInfo());
    } catch (...) {
        ClearSlots();
        delete SideIfAny();
        throw;
    }
    SetModified();
}

// Allocates the row and the bytes for its packed values as one block, sized by the owner's layout
// for the table's column types. Rows read from a file may get their block out of a larger room
// kept by the layouts. Without an owner the row has no packed room.
clsRowData* clsRowData::Create(clsRowSet* owner, bool buildFields, bool fromFile)
{
    int layout = 0;
    std::size_t bytes = 0;
    void* block = nullptr;
    if (owner) {
        clsRowLayouts& layouts = owner->GetRowLayouts();
        layout = layouts.ForNewRow(owner->GetTableInfo().Types);
        // A number too large for the mask would be cut and name another layout, so such a row goes
        // without packed room.
        if (layout > kLayoutBits) layout = 0;
        if (layout) bytes = layouts.At(layout).bytes;
        if (fromFile && layouts.RowRoomWanted())
            block = layouts.TakeRowRoom(sizeof(clsRowData) + bytes, alignof(clsRowData));
    }
    const bool inRoom = block != nullptr;
    if (!inRoom) block = ::operator new(sizeof(clsRowData) + bytes);
    try {
        auto* row = new (block) clsRowData(owner, buildFields, layout);
        // Set after construction, because the constructor assigns form_ as a whole. operator
        // delete needs the flag to tell whose memory the block is.
        if (inRoom) row->form_ |= kInRoom;
        return row;
    } catch (...) {
        // A block from the room is not freed here, as it is a part of a larger piece that the
        // layouts keep.
        if (!inRoom) ::operator delete(block);
        throw;
    }
}

// A destroying delete, so that it can decide by the row's own flag whether to free the memory. The
// flag has to be read before the destructor ends the object. The plain global delete matches
// Create, whose block is larger than sizeof(clsRowData).
void clsRowData::operator delete(clsRowData* row, std::destroying_delete_t)
{
    const bool inRoom = (row->form_ & kInRoom) != 0;
    row->~clsRowData();
    if (!inRoom) ::operator delete(row);
}

clsRowData::~clsRowData()
{
    if (LiveCell* live = Live()) {
        // Tokens held elsewhere point at this very member, so after this they read null and their
        // holders can tell that the row is gone.
        live->row = nullptr;
        // The cell goes with its own token unless a forwarding row still holds one.
        const std::shared_ptr<clsRowData*> last = std::move(live->token);
        SetLive(nullptr);
    }
    // The Side holds plain pointers, so the fields must be deleted before the Side itself.
    ClearSlots();
    delete SideIfAny();
}

// Makes the live cell on first call. The token shares ownership of the cell but points at its row
// member, and the cell holds a token to itself. This circle keeps the cell alive until the
// destructor moves the token out, which is why the destructor must not skip that step.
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
    // One count is the cell's own token, so a count of 2 or more means that somebody outside holds
    // one.
    return live && live->token.use_count() > 1;
}

// ---- where the values are ----

void clsRowData::SetLive(LiveCell* cell) const
{
    // aside_ has a single place for either the cell or the Side, and kSided tells which of the two
    // is there. Once there is a Side, the cell pointer lives inside it.
    if (form_ & kSided) aside_.side->live = cell;
    else aside_.live = cell;
}

clsRowData::Side& clsRowData::TheSide() const
{
    if (Side* side = SideIfAny()) return *side;
    auto* side = new Side;
    // The cell pointer must be moved into the Side before the next line overwrites the place they
    // share.
    side->live = aside_.live;
    aside_.side = side;
    form_ |= kSided;
    return *side;
}

// Needs owner_. Rows with kPacked set have one, since the flag is set only where the owner's
// layout was looked up.
const clsRowLayout& clsRowData::Layout() const { return owner_->GetRowLayouts().At(RoomLayout()); }

// Gives the column's place when its value lies in the row's bytes. Null means to look at
// Held(index), which may be null too when there is no such column. A field object wins over the
// bytes, which are out of date from the moment it exists.
const PackedColumn* clsRowData::PackedAt(int index) const
{
    if (!Packed() || index < 0) return nullptr;
    const clsRowLayout& layout = Layout();
    if (static_cast<std::size_t>(index) >= layout.columns.size()) return nullptr;
    const PackedColumn* column = &layout.columns[static_cast<std::size_t>(index)];
    return column->cell == PackedCell::Object || Held(index) ? nullptr : column;
}

int clsRowData::Count() const
{
    // In a packed row the layout gives the count, since the list of field objects may be empty or
    // shorter than the columns.
    if (Packed()) return static_cast<int>(Layout().columns.size());
    const Side* side = SideIfAny();
    return side ? static_cast<int>(side->fields.size()) : 0;
}

// Copies a value out of the row's bytes, with memcpy so that the offset need not suit the
// alignment of T. A text is one length byte and then its characters: "abc" takes 4 bytes, the
// first of them 3.
template <typename T>
T clsRowData::Load(const PackedColumn& column) const
{
    const char* at = Values() + column.offset;
    if constexpr (std::is_same_v<T, clsString>) {
        clsString text;
        text.SetBytes(at + 1, static_cast<unsigned char>(at[0]));
        return text;
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        // A date's packed form is all of it: a copy is made from it too.
        int64_t packed = 0;
        std::memcpy(&packed, at, sizeof packed);
        return clsDateTime(packed);
    } else {
        static_assert(std::is_trivially_copyable_v<T>);
        T value;
        std::memcpy(static_cast<void*>(&value), at, sizeof(T));
        return value;
    }
}

// A text that is too long for its room moves to a field object, so after a Put the column may no
// longer be packed and a caller has to ask PackedAt again.
template <typename T>
void clsRowData::Put(int index, const PackedColumn& column, const T& value)
{
    if constexpr (std::is_same_v<T, clsString>) {
        PutText(index, column, value.Buffer(), value.Length());
    } else if constexpr (std::is_same_v<T, clsDateTime>) {
        const int64_t packed = value.ToInt64();
        std::memcpy(Values() + column.offset, &packed, sizeof packed);
    } else {
        std::memcpy(Values() + column.offset, static_cast<const void*>(&value), sizeof(T));
    }
}

// Stores a text in its room or, failing that, in a new field object. With room for 20, a text of
// 20 bytes fills the length byte and 20 more, while one of 21 goes to an object. The layouts are
// told each length, also one that does not fit.
void clsRowData::PutText(int index, const PackedColumn& column, const char* data, int length)
{
    owner_->GetRowLayouts().NoteText(index, length);
    if (length <= column.room) {
        char* at = Values() + column.offset;
        at[0] = static_cast<char>(length);
        if (length > 0) std::memcpy(at + 1, data, static_cast<std::size_t>(length));
        return;
    }
    // Too long for the room: the column's own field holds it from now on.
    clsString text;
    text.SetBytes(data, length);
    SetSlot(index, new clsTField<clsString>(text));
}

// Gives a packed column a field object with the same value and returns it, or returns the object
// it already has. It is const because the value stays the same and only its place changes. The row
// owns the result.
clsField* clsRowData::Promote(int index) const
{
    const PackedColumn* column = PackedAt(index);
    if (!column) return Held(index);
    clsField* field = OnCell(column->cell, [&](auto* tag) -> clsField* {
        using T = std::remove_pointer_t<decltype(tag)>;
        return new clsTField<T>(Load<T>(*column));
    });
    Side& side = TheSide();
    // Count still comes from the layout here, so the list gets a slot for each column and the
    // index is sure to fit. Objects already there keep their places.
    side.fields.resize(static_cast<std::size_t>(Count()), nullptr);
    side.fields[static_cast<std::size_t>(index)] = field;
    return field;
}

// Turns the row into one that holds field objects only, as needed before columns are added,
// removed or moved, since a layout fixes their number and order. kPacked is cleared last: Count
// and Promote rely on it until every value has moved.
void clsRowData::Unpack()
{
    if (!Packed()) return;
    const int n = Count();
    for (int i = 0; i < n; ++i) Promote(i);
    // Without the flag the length of this list becomes the column count, so it must have n entries
    // even where a column has no object.
    if (n > 0) TheSide().fields.resize(static_cast<std::size_t>(n), nullptr);
    form_ &= static_cast<uint16_t>(~kPacked);
}

// Takes ownership of the field in every case: with an index out of range it is deleted at once, so
// the caller must not use it afterwards.
void clsRowData::SetSlot(int index, clsField* field)
{
    if (index < 0 || index >= Count()) {
        delete field;
        return;
    }
    Side& side = TheSide();
    side.fields.resize(std::max(side.fields.size(), static_cast<std::size_t>(Count())), nullptr);
    clsField*& slot = side.fields[static_cast<std::size_t>(index)];
    // Putting the same object back must end here, or it would be deleted below while still in the
    // slot.
    if (slot == field) return;
    clsField* old = slot;
    // The slot gets its new pointer before the old field is deleted, so it does not point at a
    // dead object in between.
    slot = field;
    delete old;
}

// Leaves a row with no columns. The layout number stays in form_, so BuildFields or PrepareFields
// can use the same room again, and a row height or blob id in the Side stays too.
void clsRowData::ClearSlots()
{
    if (Side* side = SideIfAny()) {
        for (clsField*& field : side->fields) {
            clsField* old = field;
            field = nullptr;
            delete old;
        }
        side->fields.clear();
        side->fields.shrink_to_fit();
    }
    form_ &= static_cast<uint16_t>(~kPacked);
}

// Appends a column of the type the letter names and returns its field, which the row owns. The
// result is null when no field is made for the letter, yet the row has been marked and unpacked by
// then.
clsField* clsRowData::NewField(char letter, const clsString& formula)
{
    SetModified();
    Unpack();
    clsField* field = letter == ftFormula ? new clsTFormulaField<clsString>(this, formula) : NewFieldForLetter(letter);
    if (!field) return nullptr;
    TheSide().fields.push_back(field);
    return field;
}

bool clsRowData::RaiseCounter(uint32_t id)
{
    clsArchivio* archive = owner_ ? owner_->GetArchive() : nullptr;
    return archive ? archive->RaiseObjectId(id) : false;
}

// The id is taken over whether or not there is an archive. The result tells only what the archive
// answered about its counter.
bool clsRowData::SetId(int id)
{
    const bool raised = RaiseCounter(static_cast<uint32_t>(id));
    ObjectId = id;
    return raised;
}

// The caller gets a field it may keep or change, so a packed value has to be promoted first.
// ViewField is the way to read one without leaving an object behind.
clsField* clsRowData::GetField(int index) const
{
    if (PackedAt(index)) return Promote(index);
    return Held(index);
}

clsField* clsRowData::GetField(const clsString&) const
{
    quilbase::ThrowRuntimeError("clsRowData: Error in GetField");
}

// Lends a field to the callback for the length of the call. For a packed column it is a temporary
// copy on the stack, so the pointer must not be kept. A column that does not exist calls back with
// null.
void clsRowData::ViewField(int index, FieldUse use, void* context) const
{
    const PackedColumn* column = PackedAt(index);
    if (!column) {
        use(Held(index), context);
        return;
    }
    OnCell(column->cell, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const clsTField<T> view(Load<T>(*column));
        use(&view, context);
    });
}

// Null, with layout left as it was, when the row is not packed. The bytes of a column that has a
// field object are stale, so a reader of the raw values has to leave out such columns.
const char* clsRowData::PackedValues(const clsRowLayout*& layout) const
{
    if (!Packed()) return nullptr;
    layout = &Layout();
    return Values();
}

// False for a packed column of another type means that this short way does not apply, not that the
// value is empty. The Peek methods below keep to the same rule and convert nothing: PeekDouble
// refuses a packed Int, which GetDouble would take.
bool clsRowData::PeekText(int index, const char*& data, int& length) const
{
    if (const PackedColumn* column = PackedAt(index)) {
        if (column->cell != PackedCell::Text) return false;
        PackedText(Values(), *column, data, length);
        return true;
    }
    // A column with a field object: the row's own answer, and no field is made for it.
    return clsRow::PeekText(index, data, length);
}

bool clsRowData::PeekDate(int index, int64_t& packed) const
{
    if (const PackedColumn* column = PackedAt(index)) {
        if (column->cell != PackedCell::Date) return false;
        packed = PackedDate(Values(), *column);
        return true;
    }
    return clsRow::PeekDate(index, packed);
}

bool clsRowData::PeekDouble(int index, double& value) const
{
    if (const PackedColumn* column = PackedAt(index)) {
        if (column->cell != PackedCell::Double) return false;
        value = PackedDouble(Values(), *column);
        return true;
    }
    return clsRow::PeekDouble(index, value);
}

bool clsRowData::PeekInt(int index, int& value) const
{
    if (const PackedColumn* column = PackedAt(index)) {
        if (column->cell != PackedCell::Int) return false;
        value = PackedInt(Values(), *column);
        return true;
    }
    return clsRow::PeekInt(index, value);
}

// A packed column holds a single value, so element plays no part in the short way. Every other
// case goes to the base class.
clsString clsRowData::GetText(int index, int element) const
{
    const PackedColumn* column = PackedAt(index);
    if (column && column->cell == PackedCell::Text) return Load<clsString>(*column);
    return clsRow::GetText(index, element);
}

int clsRowData::GetInt(int index, int element) const
{
    const PackedColumn* column = PackedAt(index);
    if (column && column->cell == PackedCell::Int) return Load<int>(*column);
    return clsRow::GetInt(index, element);
}

double clsRowData::GetDouble(int index, int element) const
{
    if (const PackedColumn* column = PackedAt(index)) {
        switch (column->cell) {
        case PackedCell::Int:
            // An int fits a double exactly, so it needs no read back as the two cases below do.
            return Load<int>(*column);
        case PackedCell::Double:
            return quilbase::DecimalReadBack(Load<double>(*column));
        case PackedCell::Float:
            return quilbase::DecimalReadBack(Load<float>(*column));
        default:
            break;
        }
    }
    return clsRow::GetDouble(index, element);
}

bool clsRowData::Match(int left, int right, int flags, const quilbase::clsPCollection<clsField>* operands) const
{
    // The short way is for a packed column on the left against a given operand on the right, which
    // a negative number stands for. Two columns, text comparisons and the rmAlways flag are left
    // to the base class.
    const PackedColumn* column = left >= 0 && right < 0 && !(flags & (rmAlways | rmText)) ? PackedAt(left) : nullptr;
    if (!column || column->cell == PackedCell::Text) return clsRow::Match(left, right, flags, operands);
    // A negative right side counts operands from -1: -1 is operand 0 and -3 is operand 2. INT_MIN
    // is taken out first because negating it would overflow.
    const clsField* operand = !operands || right == INT_MIN ? nullptr : operands->Get(-right - 1);
    if (!operand) return false;
    // As the column's field would: CompareSame of its class.
    const int r = OnCell(column->cell, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        const auto* same = dynamic_cast<const clsTField<T>*>(operand);
        // An operand of another field class counts as different, with the result 1, and the flags
        // then decide whether that is a match.
        return same ? CompareValues(Load<T>(*column), *same->GetValuePtr(), 0) : 1;
    });
    return CompareMatches(r, flags);
}

// Runs an edit on a column wherever its value lives. A packed value is loaded into a temporary
// field, edited and stored back, so the edit must not keep the reference. A missing column is
// passed over. Nothing is marked as modified here: that is up to the caller.
template <typename Edit>
void clsRowData::EditColumn(int index, Edit&& edit)
{
    const PackedColumn* column = PackedAt(index);
    if (!column) {
        if (clsField* field = Held(index)) edit(*field);
        return;
    }
    OnCell(column->cell, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        clsTField<T> view(Load<T>(*column));
        edit(view);
        Put(index, *column, *view.GetValuePtr());
    });
}

// To be called before a single column is changed. False says that the column does not exist and
// there is nothing to edit.
bool clsRowData::Touch(int index)
{
    if (!PackedAt(index) && !Held(index)) return false;
    // One column changes: the owner's index of the other columns stays good.
    clsRow::SetModified();
    if (owner_) owner_->ForgetKeys(index);
    return true;
}

// Meant for changes that may reach any column: -1 makes the owner forget the keys of all of them,
// where Touch names a single one.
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
    // A row read from a deleted record has no fields, since such a record stores no values. They
    // must be made before the row can be used again.
    if (Count() == 0 && owner_) BuildFields(&owner_->GetTableInfo());
    // The state is taken before the change, so the owner hears both the old and the new one. The
    // three methods below follow the same order.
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

// Takes ownership of the field and puts its value in the column by the cheapest way that works:
// into the packed bytes, into the object already there if keepObject is set, or else the field
// itself becomes the column's object.
void clsRowData::TakeValue(int index, std::unique_ptr<clsField> field, bool keepObject)
{
    if (!field) return;
    if (const PackedColumn* column = PackedAt(index)) {
        const bool taken = OnCell(column->cell, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // The class must be exactly this one. A field of a derived class would lose whatever
            // it adds, so it goes into the slot whole.
            if (typeid(*field) != typeid(clsTField<T>)) return false;
            Put(index, *column, *static_cast<const clsTField<T>&>(*field).GetValuePtr());
            return true;
        });
        if (taken) return;
    } else if (keepObject) {
        if (clsField* mine = Held(index); mine && mine->CopyValueFrom(*field)) return;
    }
    SetSlot(index, field.release());
}

// Copies values column by column, starting at column first: with first 2, a source of 3 columns
// fills 2, 3 and 4. Targets that do not exist are passed over. From a deleted source only the
// state is taken, and the id if asked for.
bool clsRowData::CopyFrom(const clsRow* source, int first, bool copyId)
{
    if (!source) return false;
    SetModified();
    if (source->IsDeleted()) {
        SetDeleted();
    } else {
        const int n = source->GetColumnCount();
        // A row holding every value in a field object replaces them, as it always has.
        const bool keepObjects = Packed();
        for (int i = 0; i < n; ++i) {
            const int target = first + i;
            if (!PackedAt(target) && !Held(target)) continue;
            std::unique_ptr<clsField> theirs;
            source->WithField(i, [&](const clsField* f) {
                if (f) theirs.reset(f->Clone());
            });
            // A source column without a field empties the target instead of leaving its old value.
            if (theirs) TakeValue(target, std::move(theirs), keepObjects);
            else EditColumn(target, [](clsField& mine) { mine.SetText(clsString(), 0); });
        }
    }
    if (copyId) ObjectId = source->ObjectId;
    return true;
}

// Sets a column to the result of a formula or, with quoteCurrent, to its own present text in
// quotes, in which case the formula is not looked at. An empty formula, or no current user to
// solve it, leaves an empty text, which is stored as well. The value is complete before the column
// changes.
int clsRowData::SetFieldFromFormula(clsArchivio* archive, clsRowSet*, const clsString&, char letter,
                                    const clsString& formula, bool create, bool quoteCurrent, int index)
{
    int column = index;
    if (create) {
        if (!NewField(letter, clsString())) return -1;
        column = Count() - 1;
    } else if (!PackedAt(column) && !Held(column)) {
        return -1;
    }
    clsString value;
    if (quoteCurrent) {
        value = GetText(column, 0).Quote('"');
    } else if (!formula.IsEmpty()) {
        // The result text is taken as the evaluator leaves it, also after an error.
        if (clsUser* user = archive ? archive->GetCurrentUser() : nullptr) user->Solve(formula, value, false, false);
    }
    SetModified();
    EditColumn(column, [&](clsField& field) { field.SetText(value, 0); });
    return index;
}

// The key stream head is made once for the record and handed to each read. Fields that read
// themselves get the plain key back from it.
bool clsRowData::ReadFromFile(uint64_t key, clsFile& file, bool stateByte)
{
    return ReadRecord(file.GetChar(), clsKeyStreamHead(key), file, stateByte, false);
}

// Makes the row for a record whose kind byte has been read already. A deleted record holds no
// values, so its row gets no room for them. ReadRecordOfKind then has to go on with the same kind
// byte.
clsRowData* clsRowData::ForRecord(clsRowSet* owner, int kind)
{
    return kind == kDeletedRecord ? new clsRowData(owner, false) : Create(owner, false, true);
}

bool clsRowData::ReadRecordOfKind(int kind, const clsKeyStreamHead& keys, clsFile& file, bool stateByte)
{
    return ReadRecord(kind, keys, file, stateByte, false);
}

bool clsRowData::ReplaceFromFile(uint64_t key, clsFile& file)
{
    return ReadRecord(file.GetChar(), clsKeyStreamHead(key), file, false, true);
}

// Makes sure the row has its columns before values are read into them. Without an owner there is
// no definition to build from, and the row is read with the fields it has.
bool clsRowData::PrepareFields(clsFile& file, bool replace)
{
    const clsTableInfo* definition = owner_ ? &owner_->GetTableInfo() : nullptr;
    if (!definition) return true;
    const int n = definition->Types.Length();
    if (Count() == 0 && n > 0) {
        // Room for every column, none of them an object nor starting other than as zero bytes:
        // nothing to make, whatever the file holds.
        if (const int room = RoomLayout(); room != 0 && !SideIfAny()) {
            const clsRowLayout& layout = owner_->GetRowLayouts().At(room);
            // The table may have got other columns since the row was made, so the layout is
            // checked against the present types before its room is used.
            if (layout.zeroStart && layout.HasTypes(definition->Types)) {
                form_ |= kPacked;
                std::memset(Values(), 0, layout.bytes);
                return true;
            }
        }
        // Every field takes at least one byte of the record: a count the file cannot hold is
        // damage, found before a single field is made.
        const int64_t left = file.BytesLeft(n);
        // A table of 12 columns with 5 bytes left fails here. A negative answer does not count as
        // too few, and the reading goes on.
        if (left >= 0 && left < n) return false;
        BuildFields(definition);
        // BuildFields leaves out a letter it can make no field for. The values would then be read
        // into the wrong columns, so the record is refused.
        return Count() == n;
    }
    // An array column starts again with a new field, so none of its old elements stay behind. The
    // other columns keep their fields and read into them.
    if (replace) {
        for (int i = 0; i < Count() && i < n; ++i)
            if (definition->IsArrayField(i)) SetSlot(i, NewFieldForLetter(definition->Types[i]));
    }
    return true;
}

// Reads a record after its kind byte in a fixed order: id, state byte if the caller says there is
// one, values, optional height, end byte. False may come after some values have been stored, and
// they are not put back.
bool clsRowData::ReadRecord(int kind, const clsKeyStreamHead& keys, clsFile& file, bool stateByte, bool replace)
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
    // A value of 2 or more marks the row as deleted, but unlike in a deleted record the values
    // still follow. They must be read to reach the end byte.
    if (stateByte && file.GetChar() >= 2) SetDeleted();
    if (!PrepareFields(file, replace)) return false;
    const int n = Count();
    // Looked up once for all columns. A text that outgrows its room gets an object during the
    // loop, but the layout and kPacked stay as they are.
    const PackedColumn* columns = Packed() ? Layout().columns.data() : nullptr;
    for (int i = 0; i < n; ++i) {
        const PackedColumn* column = columns && columns[i].cell != PackedCell::Object ? &columns[i] : nullptr;
        // A field object goes before the packed room, as in PackedAt. An Object column whose slot
        // is null reads nothing.
        if (clsField* field = Held(i); field || !column) {
            if (field) field->ReadFromFile(keys.Key(), file);
            continue;
        }
        char* at = Values() + column->offset;
        if (column->cell == PackedCell::Text) {
            // Most texts: a one-byte length and the bytes, whole in the file's buffer, that fit.
            if (const char* stored = file.Peek(1); stored && static_cast<unsigned char>(stored[0]) <= column->room) {
                const int n = static_cast<unsigned char>(stored[0]);
                // For a stored length of 5 this takes 6 bytes. Peek has not moved the position, so
                // if the bytes are not all at hand the reader below begins at the length again.
                if (const char* bytes = file.Take(1 + n)) {
                    std::memcpy(at + 1, bytes + 1, static_cast<std::size_t>(n));
                    // Works in place on the row's own copy. The length byte in front was compared
                    // as it stood in the file and is not part of this.
                    keys.Unscramble(at + 1, n);
                    owner_->GetRowLayouts().NoteText(i, n);
                    at[0] = static_cast<char>(n);
                    continue;
                }
            }
            // Straight into the row's room; a longer text gets a field of its own.
            clsString longer;
            const int length = clsFieldStorage::ReadTextInto(keys, file, at + 1, column->room, longer);
            if (length >= 0) {
                owner_->GetRowLayouts().NoteText(i, length);
                at[0] = static_cast<char>(length);
            } else {
                PutText(i, *column, longer.Buffer(), longer.Length());
            }
            continue;
        }
        if (column->cell == PackedCell::Date) {
            // Most dates: their eight packed bytes, or the null date's none, whole in the buffer.
            const char* stored = clsFile::LegacyDates ? nullptr : file.Peek(9);
            // Only these two lengths take the short way. Any other first byte, too few bytes in
            // the buffer or the LegacyDates setting leads to ReadPacked below.
            if (stored && (stored[0] == 8 || stored[0] == 0)) {
                int64_t packed = 0;
                if (stored[0] == 8) {
                    file.Take(9);
                    char bytes[8];
                    std::memcpy(bytes, stored + 1, 8);
                    keys.Unscramble(bytes, 8);
                    uint64_t value = 0;
                    // Goes from the last byte to the first, as the lowest is stored first: 01 02
                    // and six zero bytes give 0x0201. This does not depend on the byte order of
                    // the machine.
                    for (int b = 7; b >= 0; --b) value = (value << 8) | static_cast<unsigned char>(bytes[b]);
                    // Bytes that make no valid date are stored as 0, the null date, and the record
                    // reads on.
                    packed = clsDateTime::IsValidPacked(static_cast<int64_t>(value)) ? static_cast<int64_t>(value) : 0;
                } else {
                    file.Take(1);
                }
                std::memcpy(at, &packed, sizeof packed);
                continue;
            }
            const int64_t packed = clsDateTime::ReadPacked(file, keys);
            std::memcpy(at, &packed, sizeof packed);
            continue;
        }
        // A number's stored bytes are its packed bytes once unscrambled (little-endian both).
        if (const int width = PlainNumberBytes(column->cell); width > 0) {
            if (const char* bytes = file.Take(width)) {
                std::memcpy(at, bytes, static_cast<std::size_t>(width));
                keys.Unscramble(at, width);
                continue;
            }
        }
        OnCell(column->cell, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            // A value not read keeps the one the row had.
            T value = Load<T>(*column);
            if constexpr (std::is_same_v<T, clsString> || std::is_same_v<T, clsDateTime>)
                clsFieldStorage::ReadFromFile(keys.Key(), file, value);
            else
                clsFieldStorage::ReadFixedFromFile(keys, file, value);
            Put(i, *column, value);
        });
    }
    int last = file.GetChar();
    int height = 0;
    // Without the mark the height becomes 0, so a row that is read again does not keep an earlier
    // height.
    if (last == kRowHeightMark) {
        height = static_cast<int32_t>(file.ReadVarInt());
        last = file.GetChar();
    }
    SetRowHeight(height);
    return last == kRecordEnd;
}

// The gathered bytes are dropped even when the write fails, so a later call cannot write them
// twice.
bool clsRowData::FlushPending(clsFile& file, clsString& pending)
{
    if (pending.IsEmpty()) return true;
    const bool ok = file.Write(pending.Buffer(), pending.Length());
    pending.Truncate(0);
    return ok;
}

namespace {

// Room for more bytes at the end of pending; null when there is none to be had.
char* RoomAtEnd(clsString& pending, int more)
{
    const int at = pending.Length();
    if (!pending.Reserve(at + more, true, false)) return nullptr;
    return pending.Buffer() + at;
}

} // namespace

// Adds the record to pending and writes to the file only when that has grown to kPendingBytes or a
// field must write itself. A caller has to flush what is left after the last record. A deleted row
// adds nothing and succeeds unless writeDeleted is set.
bool clsRowData::WriteRecord(uint64_t key, clsFile& file, clsString& pending, bool writeDeleted) const
{
    const uint32_t id = static_cast<uint32_t>(ObjectId);
    // The most a record takes, fields that write themselves aside: the kind, the id, each value
    // with its length, the height and the end.
    constexpr int kSmall = 1 + 5 + 1 + 5 + 1;
    const int n = Count();
    // Room for the worst case is taken once, so the loop needs no checks. Three packed columns in
    // a layout of 40 bytes ask for 13 + 40 + 3 * (5 + kMaxFixedForm).
    const int most = kSmall + (Packed() ? static_cast<int>(Layout().bytes) + (5 + clsFieldStorage::kMaxFixedForm) * n : 0);
    char* out = RoomAtEnd(pending, most);
    if (!out) return false;
    // Bytes written through out do not count until this sets the length. A return before that
    // leaves the unfinished part out of pending.
    const auto done = [&pending](const char* end) { pending.SetLength(static_cast<int>(end - pending.Buffer())); };
    if (IsDeleted()) {
        if (!writeDeleted) return true;
        *out++ = static_cast<char>(kDeletedRecord);
        out += clsFieldStorage::PutVarUInt(out, id);
        done(out);
        return pending.Length() < kPendingBytes || FlushPending(file, pending);
    }
    if (!file.IsOpen()) return false;
    *out++ = static_cast<char>(kLiveRecord);
    out += clsFieldStorage::PutVarUInt(out, id);
    try {
        for (int i = 0; i < n; ++i) {
            const PackedColumn* column = PackedAt(i);
            if (!column) {
                const clsField* field = Held(i);
                if (!field) continue;
                // A field object writes straight to the file, so everything gathered so far has to
                // go out ahead of it to keep the order. As pending is emptied by that, out must be
                // fetched anew afterwards.
                done(out);
                if (!FlushPending(file, pending) || field->WriteToFile(key, file) <= 0) return false;
                out = RoomAtEnd(pending, most);
                if (!out) return false;
                continue;
            }
            const char* at = Values() + column->offset;
            out += OnCell(column->cell, [&](auto* tag) {
                using T = std::remove_pointer_t<decltype(tag)>;
                if constexpr (std::is_same_v<T, clsString>)
                    return clsFieldStorage::PutFileForm(key, out, at + 1, static_cast<unsigned char>(at[0]));
                else
                    return clsFieldStorage::PutFileForm(key, out, Load<T>(*column));
            });
        }
    } catch (const std::exception&) {
        return false;
    }
    if (const int height = GetRowHeight(); height > 0) {
        *out++ = static_cast<char>(kRowHeightMark);
        out += clsFieldStorage::PutVarUInt(out, static_cast<uint32_t>(height));
    }
    *out++ = static_cast<char>(kRecordEnd);
    done(out);
    return pending.Length() < kPendingBytes || FlushPending(file, pending);
}

bool clsRowData::WriteToFile(uint64_t key, clsFile& file, bool writeDeleted) const
{
    clsString pending;
    const bool ok = WriteRecord(key, file, pending, writeDeleted);
    // The flush stands first so that it runs even if the record failed. Both must succeed for a
    // true result.
    return FlushPending(file, pending) && ok;
}

// Appends the same parts as a live record in a file, into memory. The live kind is written
// whatever the state of the row, and ReadAppendedForm accepts no other.
bool clsRowData::AppendToBuffer(clsString& buffer, uint64_t key) const
{
    buffer.AppendChar(static_cast<char>(kLiveRecord));
    buffer.AppendVarUInt(static_cast<uint32_t>(ObjectId));
    for (int i = 0; i < Count(); ++i) {
        const PackedColumn* column = PackedAt(i);
        if (!column) {
            if (const clsField* field = Held(i)) field->AppendToBuffer(key, buffer);
            continue;
        }
        const char* at = Values() + column->offset;
        OnCell(column->cell, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            if constexpr (std::is_same_v<T, clsString>)
                clsFieldStorage::AppendToBuffer(key, buffer, at + 1, static_cast<unsigned char>(at[0]));
            else
                clsFieldStorage::AppendToBuffer(key, buffer, Load<T>(*column));
        });
    }
    if (const int height = GetRowHeight(); height > 0) {
        buffer.AppendChar(static_cast<char>(kRowHeightMark));
        buffer.AppendVarUInt(static_cast<uint32_t>(height));
    }
    buffer.AppendChar(static_cast<char>(kRecordEnd));
    return true;
}

// The stored payload is the row kind, the owner's RecordId and then the buffer form. The row's own
// RecordId names the record, and without an owner there is nothing to save under.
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
    // Each read moves pos forward, so the order of these two tests must be the order in which
    // SaveToHolm wrote them. A record of another kind or another owner is refused before the row
    // is touched.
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
    for (int i = 0; i < Count(); ++i) {
        std::unique_ptr<clsField> copy;
        WithField(i, [&](const clsField* field) {
            if (field) copy.reset(field->Clone());
        });
        // Every column has to take part: one without a field, or data that ends early, refuses the
        // whole record.
        if (!copy || pos >= size) return false;
        used = copy->ReadAppendedForm(0, data + pos, size - pos);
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
    // The end byte must be the very last one: with size 20 it has to stand at 19. Bytes left over
    // refuse the record as surely as missing ones.
    if (pos + 1 != size || static_cast<unsigned char>(data[pos]) != kRecordEnd) return false;
    SetModified();
    for (int i = 0; i < static_cast<int>(read.size()); ++i) TakeValue(i, std::move(read[static_cast<std::size_t>(i)]), true);
    SetRowHeight(height);
    return true;
}

// Returns the number of bytes the value took, or -1 for a column that does not exist. A packed
// column keeps its old value unless at least one byte was taken.
int clsRowData::ReadValueFromBuffer(int index, uint64_t key, const char* data, int extent)
{
    const PackedColumn* column = PackedAt(index);
    if (!column) {
        clsField* field = Held(index);
        return field ? field->ReadFromBuffer(key, data, extent) : -1;
    }
    return OnCell(column->cell, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        T value = InitialValue<T>();
        // Numbers and dates start from the present value. A text starts empty, which saves a copy
        // out of the row.
        if constexpr (!std::is_same_v<T, clsString>) value = Load<T>(*column);
        const int n = clsFieldStorage::ReadFromBuffer(key, data, value, extent);
        if (n > 0) Put(index, *column, value);
        return n;
    });
}

// Reads the values one after another, with no kind, id or end byte around them. An extent of 0
// means that the size is not known. Otherwise each value gets what is left: after 7 of 10 bytes
// the next one may use 3. Values read before a failure stay in the row.
bool clsRowData::ReadFromBuffer(uint64_t key, const char* data, int extent)
{
    SetModified();
    SetRowHeight(0);
    if (!data || extent < 0) return false;
    int taken = 0;
    for (int i = 0; i < Count(); ++i) {
        // An empty array field reads nothing from a buffer.
        if (!PackedAt(i) && (!Held(i) || Held(i)->GetCount() == 0)) continue;
        if (extent == 0) {
            // The caller vouches that data holds every field.
            taken += ReadValueFromBuffer(i, key, data + taken, 0);
            continue;
        }
        // Every value takes at least one byte, so a field that takes nothing found too few.
        if (taken >= extent) return false;
        const int n = ReadValueFromBuffer(i, key, data + taken, extent - taken);
        if (n <= 0) return false;
        taken += n;
    }
    return true;
}

// The record begins with one 2-byte offset per column, telling where that column ends and the next
// begins. Column 0 starts right behind this table. With 3 columns and offsets 10, 10, 15, column 0
// is bytes 6 to 9, column 1 is empty and column 2 is bytes 10 to 14.
const char* clsRowData::GetOffsetRecordField(const char* record, int index, int count) const
{
    if (index == 0) return record + 2 * count;
    return record + ReadInt16LE(record + 2 * (index - 1));
}

bool clsRowData::ReadFromOffsetRecord(const char* record, int size)
{
    if (!record) return false;
    if (owner_) owner_->ForgetKeys(-1);
    const int n = Count();
    // The table of offsets itself has to fit before any offset is read. With a size of 0 no bounds
    // are checked, so the caller must know that the record is whole.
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
            // An empty stretch means that no value was given, and the column keeps the one it has.
            if (start == end) continue;
            ReadValueFromBuffer(i, 0, start, static_cast<int>(end - start));
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Fills columns from texts already split. With useMap, place i of the map names the column for
// piece i: a map of 2, 0 puts piece 0 in column 2 and piece 1 in column 0. Without it, pieces go
// to the columns in order.
bool clsRowData::ImportPieces(const std::vector<clsString>& pieces, bool trim, const clsString& separator,
                              bool useMap, const clsCInts* columnMap, int keepColumn, TextBreaks breaks)
{
    SetModified();
    SetRowHeight(0);
    const int n = useMap ? (columnMap ? columnMap->Count() : 0) : Count();
    try {
        for (int i = 0; i < n; ++i) {
            // Where there are fewer pieces than columns, the rest import an empty text and do not
            // keep their old values.
            clsString token = i < static_cast<int>(pieces.size()) ? pieces[static_cast<size_t>(i)] : clsString();
            const int column = useMap ? columnMap->ValueAt(i) : i;
            if (!PackedAt(column) && !Held(column)) continue;
            if (trim) token.Trim(' ', true, false);
            // A row without a key keeps the one it was given when it was made.
            if (column == keepColumn && TextToInt(token) <= 0) continue;
            EditColumn(column,
                       [&](clsField& field) { field.ImportText(token, FieldSeparator(field, separator, breaks)); });
        }
    } catch (const std::exception&) {
        return false;
    }
    return true;
}

// Mode 0 puts tabs between the columns and mode 1 semicolons, while any other mode leaves out
// empty. The separator given here does not divide columns: it goes to the fields, for use inside a
// value.
bool clsRowData::ExportLine(clsString& out, bool trim, int mode, const clsString& separator, TextBreaks breaks) const
{
    out.Clear();
    try {
        for (int i = 0; i < Count(); ++i) {
            clsString text;
            WithField(i, [&](const clsField* field) {
                if (field) text = field->ExportText(FieldSeparator(*field, separator, breaks));
            });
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

bool clsRowData::SetText(int index, const clsString& value, int element)
{
    // No save could write it: the old value stays.
    if (value.Length() > quilbase::kMaxStringLength) return false;
    // A column that does not exist is no failure: false is kept for a text that is too long.
    if (!Touch(index)) return true;
    const PackedColumn* column = PackedAt(index);
    // A text column takes the text as it is.
    if (column && column->cell == PackedCell::Text) PutText(index, *column, value.Buffer(), value.Length());
    else EditColumn(index, [&](clsField& field) { field.SetText(value, element); });
    return true;
}

// The setters from here on work alike: Touch marks the change and stops at a missing column, then
// the column's own field class converts the value to what the column holds.
void clsRowData::SetInt(int index, int value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetInt(value, element); });
}

void clsRowData::SetChar(int index, char value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetChar(value, element); });
}

void clsRowData::SetBool(int index, bool value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetBool(value, element); });
}

void clsRowData::SetUInt64(int index, uint64_t value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetUInt64(value, element); });
}

void clsRowData::SetDouble(int index, double value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetDouble(value, element); });
}

void clsRowData::SetCurrency(int index, const clsCurrency& value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetCurrency(value, element); });
}

void clsRowData::SetDateTime(int index, const clsDateTime& value, int element)
{
    if (Touch(index)) EditColumn(index, [&](clsField& field) { field.SetDateTime(value, element); });
}

// The row takes ownership of the field. It must be unpacked first, since its layout has no place
// for one more column.
int clsRowData::AddField(clsField* field)
{
    SetModified();
    Unpack();
    TheSide().fields.push_back(field);
    return Count() - 1;
}

// Removes the column and deletes its field. Null slots left at the end go as well, so Count may
// fall by more than one. The row is unpacked even when the index turns out to be wrong.
bool clsRowData::DeleteField(int index)
{
    SetModified();
    Unpack();
    if (index < 0 || index >= Count()) return false;
    std::vector<clsField*>& fields = TheSide().fields;
    clsField* old = fields[static_cast<std::size_t>(index)];
    fields.erase(fields.begin() + index);
    delete old;
    while (!fields.empty() && !fields.back()) fields.pop_back();
    return true;
}

bool clsRowData::SetTexts(const clsCStrings* values, const clsCInts* skipColumns)
{
    const auto skipped = [&](int i) { return skipColumns && skipColumns->IndexOfValue(i) >= 0; };
    // All lengths are checked before the first column changes, so a refusal leaves the row as it
    // was. Skipped columns do not count.
    for (int i = 0; values && i < Count(); ++i)
        if (!skipped(i) && values->ValueAt(i).Length() > quilbase::kMaxStringLength) return false;
    if (owner_) owner_->ForgetKeys(-1);
    for (int i = 0; i < Count(); ++i) {
        if (skipped(i)) continue;
        // Without values, each column that is not skipped is emptied.
        const clsString value = values ? values->ValueAt(i) : clsString();
        EditColumn(i, [&](clsField& field) { field.SetText(value, 0); });
    }
    return true;
}

// A column without a field adds an empty text, so the places in out match the column numbers.
// Without out it just returns the count.
int clsRowData::GetTexts(clsCStrings* out) const
{
    const int n = Count();
    for (int i = 0; out && i < n; ++i) {
        clsString text;
        WithField(i, [&](const clsField* field) {
            if (field) text = field->GetText(0);
        });
        out->AddValue(text);
    }
    return n;
}

int clsRowData::GetColumnWidth(int index) const
{
    return owner_ ? owner_->GetTableInfo().GetColumnWidth(index) : 80;
}

// Widths belong to the owner's table definition, so a change made through one row holds for all
// rows of that table.
int clsRowData::SetColumnWidth(int index, int width)
{
    return owner_ ? owner_->GetTableInfo().SetColumnWidth(index, width) : 0;
}

int clsRowData::GetRowHeight() const
{
    const Side* side = SideIfAny();
    return side ? side->rowHeight : 0;
}

void clsRowData::SetRowHeight(int height)
{
    // Height 0 is what GetRowHeight answers without a Side, so none is made just to store it. This
    // keeps reading rows of ordinary height free of an extra allocation.
    if (height != 0 || SideIfAny()) TheSide().rowHeight = height;
}

clsBlobID& clsRowData::GetBlobID() { return TheSide().blob; }

// Drops all present fields and makes new ones with starting values, packed where the row has room
// that fits the definition. Returns the column count, which is 0 without a definition.
int clsRowData::BuildFields(const clsTableInfo* definition)
{
    SetModified();
    ClearSlots();
    if (!definition) return 0;
    const int n = definition->Types.Length();
    const int room = RoomLayout();
    if (room != 0 && owner_) {
        const clsRowLayout& layout = owner_->GetRowLayouts().At(room);
        if (layout.HasTypes(definition->Types)) {
            // The block has room for these columns: each plain value goes there.
            form_ |= kPacked;
            // Every plain value but an amount starts as zero bytes: an empty text, a null date.
            std::memset(Values(), 0, layout.bytes);
            // kPacked is set by now, and must be: SetSlot turns down, and deletes, a field whose
            // index is not below Count, which comes from the layout.
            for (int i = 0; i < n; ++i) {
                const PackedColumn& column = layout.columns[static_cast<std::size_t>(i)];
                if (column.cell == PackedCell::Currency) Put(i, column, InitialValue<clsCurrency>());
                if (column.cell != PackedCell::Object) continue;
                const char letter = definition->Types[i];
                SetSlot(i, letter == ftFormula
                               ? new clsTFormulaField<clsString>(this, definition->Properties.Value(definition->GetFieldName(i)))
                               : NewFieldForLetter(letter));
            }
            return Count();
        }
    }
    std::vector<clsField*>& fields = TheSide().fields;
    fields.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) {
        const char letter = definition->Types[i];
        if (letter == ftFormula) {
            fields.push_back(new clsTFormulaField<clsString>(this, definition->Properties.Value(definition->GetFieldName(i))));
            continue;
        }
        // A letter with no field is left out here and later columns move up, so 5 letters may give
        // 4 columns. In the packed way above the slot stays null and the count is kept.
        if (clsField* field = NewFieldForLetter(letter)) fields.push_back(field);
    }
    return Count();
}

bool clsRowData::TrimTexts()
{
    SetModified();
    for (int i = 0; i < Count(); ++i) {
        if (const PackedColumn* column = PackedAt(i)) {
            if (column->cell != PackedCell::Text) continue;
            char* at = Values() + column->offset;
            // Only the length byte changes. The text starts at at[1], so at[length] is its last
            // character: "ab" with two spaces goes from 4 to 2.
            int length = static_cast<unsigned char>(at[0]);
            while (length > 0 && at[length] == ' ') --length;
            at[0] = static_cast<char>(length);
            continue;
        }
        // Picks out the text fields, while objects of other types are left alone.
        auto* text = dynamic_cast<clsTField<clsString>*>(Held(i));
        if (!text) continue;
        clsString value = text->GetText(0);
        value.TrimRight(' ');
        text->SetText(value, 0);
    }
    return true;
}

// Exchanges the pointers only, so each field object survives. The layout fixes which type stands
// where, hence the unpacking.
bool clsRowData::SwapFields(int a, int b)
{
    SetModified();
    Unpack();
    if (a < 0 || a >= Count() || b < 0 || b >= Count()) return false;
    std::vector<clsField*>& fields = TheSide().fields;
    std::swap(fields[static_cast<std::size_t>(a)], fields[static_cast<std::size_t>(b)]);
    return true;
}

bool clsRowData::MoveField(int from, int to)
{
    SetModified();
    Unpack();
    if (from < 0 || from >= Count() || to < 0 || to >= Count() || from == to) return false;
    std::vector<clsField*>& fields = TheSide().fields;
    clsField* field = fields[static_cast<std::size_t>(from)];
    fields.erase(fields.begin() + from);
    // Inserted after the removal, so the field ends up at index to exactly: with A B C D, from 0
    // and to 2, the result is B C A D.
    fields.insert(fields.begin() + to, field);
    return true;
}

uint32_t clsRowData::GetTextSignature(int index) const
{
    clsString text;
    bool found = false;
    WithField(index, [&](const clsField* field) {
        if (!field) return;
        found = true;
        text = field->GetText(0);
    });
    // The flag tells a missing column, which gives 0, from one with an empty text, whose signature
    // is worked out as for any other.
    if (!found) return 0;
    return text.Trim(' ', true, false).WordSignature();
}

} // namespace ortanis
