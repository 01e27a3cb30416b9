#include "clsRowSet.h"

#include "Baseutils.h"
#include "FieldConversions.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowReference.h"
#include "clsTField.h"
#include "clsTFormulaField.h"
#include "clsUser.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsCurrency;
using quilbase::clsDateTime;

namespace ortanis {

namespace {

// Deeper chains of views than this are taken for a loop.
constexpr int kMaxViewDepth = 64;

// The letter whose file form a column of that letter reads and writes: a formula column keeps its
// formula as a text does, and any letter the file does not know reads as text.
char FileForm(char letter)
{
    if (letter == ftFormula || !clsTableInfo::IsStorableType(letter)) return ftText;
    return letter;
}

// The file form of a field object, as FileForm gives it for the letter whose class it is; 0 when
// it is of no such class.
char FileFormOf(const clsField* field)
{
    if (!field) return 0;
    if (dynamic_cast<const clsTFormulaField<clsString>*>(field)) return ftText;
    struct Kind {
        char letter;
        std::type_index type;
    };
    static const std::vector<Kind> kinds = [] {
        std::vector<Kind> made;
        for (const char letter : std::string_view("BCDFHILSTUbcdfhilstu")) {
            const std::unique_ptr<clsField> field(NewFieldForLetter(letter));
            made.push_back({letter, std::type_index(typeid(*field))});
        }
        return made;
    }();
    const std::type_index type(typeid(*field));
    for (const Kind& kind : kinds)
        if (kind.type == type) return kind.letter;
    return 0;
}

// True when every row that holds fields has one for each field of the description, each of the
// file form its letter reads: what is written from the rows then reads back under it.
bool RowsFit(const clsRowSet& table, const clsTableInfo& info)
{
    const int n = info.GetFieldCount();
    for (int i = 0; i < table.GetRowCount(); ++i) {
        const clsRow* row = table.GetRow(i);
        if (!row) continue;
        const clsRowData* data = row->GetRowData();
        if (data != row) {
            if (row->GetFieldCount() != n) return false;
            continue;
        }
        // A deleted row read from a file holds no fields; it builds them from the description
        // if it lives again, and its record carries none.
        if (data->GetFieldCount() == 0 && data->IsDeleted()) continue;
        if (data->GetFieldCount() != n) return false;
        const clsRowLayout* layout = nullptr;
        const bool packed = data->PackedValues(layout) != nullptr;
        for (int c = 0; c < n; ++c) {
            // A packed row keeps each column, in place or in a field object, as its layout's letter says.
            const char form = packed ? FileForm(layout->types[static_cast<size_t>(c)])
                                     : FileFormOf(data->HoldsField(c) ? data->GetField(c) : nullptr);
            if (form != FileForm(info.Types[c])) return false;
        }
    }
    return true;
}

} // namespace

clsRowSet::clsRowSet(clsArchivio* owner, int kind)
    : rows_(1), currentRow_(-1), owner_(owner), masterSources_(1), info_(this), kind_(kind),
      alive_(std::make_shared<clsRowSet*>(this))
{
    if (owner) ObjectId = static_cast<int32_t>(owner->NewObjectId());
}

clsRowSet::~clsRowSet()
{
    Clear();
    masterSources_.Clear(true, false);
    *alive_ = nullptr;
    if (owner_) owner_->ForgetRowSet(this);
}

void clsRowSet::Clear()
{
    ForgetLiveRows();
    rows_.Clear(true, false);
    rowLayouts_.ReleaseRowRooms();
    sourceToken_.reset();
    columnMap_.Clear();
    sortKeys_.Clear();
    elementIndexes_.Clear();
    info_ = clsTableInfo(this);
    currentRow_ = -1;
}

// ---- description ----

int clsRowSet::ApplyTableInfo(const clsTableInfo& info)
{
    if (info.GetFieldCount() != info.Types.Length()) return 0;
    // No new field name or letter the file cannot carry; a table read with odd names keeps them.
    auto same = [](const clsString& a, const clsString& b) {
        return std::string_view(a.c_str(), a.Length()) == std::string_view(b.c_str(), b.Length());
    };
    const bool sameFields = same(info.Types, info_.Types) && same(info.GetFieldsText(), info_.GetFieldsText());
    if (kind_ == kTable) {
        if (!sameFields && !info.HasStorableFields()) return 0;
        // The rows keep their fields: a description they do not fit would be saved over records
        // that no load reads back.
        if (!sameFields && !RowsFit(*this, info)) return 0;
        if (!same(info.Name, info_.Name) && !clsTableInfo::IsStorableName(info.Name)) return 0;
    }
    const int rowCount = info_.RowCount;
    const bool bad = info_.Bad;
    const quilbase::clsStrings second = info_.SecondFields;
    info_ = info;
    info_.Owner = this;
    info_.RowCount = rowCount;
    info_.Bad = bad;
    info_.SecondFields = second;
    MarkArchiveModified();
    return 1;
}

char clsRowSet::GetFieldType(int column) const
{
    if (column < 0 || column >= GetFieldCount() || column >= info_.Types.Length()) return 'T';
    return info_.Types[column];
}

char clsRowSet::GetFieldTypeByName(const clsString& name) const
{
    if (name.CompareNoCase("DummyROWID") == 0) return 'L';
    return GetFieldType(GetFieldIndex(name));
}

int clsRowSet::GetSourceColumn(int column) const
{
    if (columnMap_.Count() == 0) return column;
    if (column >= 0 && column < columnMap_.Count()) return columnMap_.ValueAt(column);
    return -1;
}

void clsRowSet::SetName(const clsString& name) { info_.Name = name; }

int clsRowSet::GetKeyColumn() const
{
    const clsRowSet* table = DataTable();
    return table ? table->info_.AutoIncIndex : -1;
}

clsString clsRowSet::GetLinkedFields() const
{
    const clsRowSet* table = DataTable();
    return table ? table->info_.GetLinkedFieldsText() : clsString();
}

void clsRowSet::SetLinkedFields(const clsString& text)
{
    if (clsRowSet* table = DataTable()) {
        table->info_.SetLinkedFieldsText(text);
        MarkArchiveModified();
    }
}

void clsRowSet::SetOrderBy(const clsString& text)
{
    if (clsRowSet* table = DataTable()) {
        table->info_.OrderBy = text;
        MarkArchiveModified();
    }
}

// ---- query results ----

clsRowSet* clsRowSet::GetSourceTable() const { return sourceToken_ ? *sourceToken_ : nullptr; }

void clsRowSet::SetSourceTable(clsRowSet* table)
{
    // A view of itself, directly or through other views, would send requests round for ever.
    const clsRowSet* step = table;
    for (int depth = 0; step; ++depth) {
        if (step == this || depth >= kMaxViewDepth) return;
        step = step->GetSourceTable();
    }
    sourceToken_ = table ? table->alive_ : nullptr;
}

clsRowSet* clsRowSet::DataTable() const
{
    const clsRowSet* table = this;
    for (int depth = 0; table && table->sourceToken_; ++depth) {
        if (depth >= kMaxViewDepth) return nullptr;
        table = *table->sourceToken_;
    }
    return const_cast<clsRowSet*>(table);
}

int clsRowSet::ElementIndex(int column, int element) const
{
    return element >= 0 ? element : elementIndexes_.ValueAt(column);
}

void clsRowSet::MarkArchiveModified() const
{
    if (owner_) owner_->SetModified();
}

clsUser* clsRowSet::Evaluator() const { return owner_ ? owner_->GetCurrentUser() : nullptr; }

// ---- display metadata ----

int clsRowSet::GetColWidth(int column) const
{
    const int source = GetSourceColumn(column);
    if (source < 0) return 80;
    if (IsView()) {
        const clsRowSet* table = GetSourceTable();
        return table ? table->GetColWidth(source) : 80;
    }
    if (const clsRow* first = rows_.Get(0)) return first->GetColumnWidth(source);
    return info_.GetColumnWidth(source);
}

int clsRowSet::SetColWidth(int column, int width)
{
    const int source = GetSourceColumn(column);
    if (source < 0) return 0;
    int result = 0;
    if (IsView()) {
        if (clsRowSet* table = GetSourceTable()) result = table->SetColWidth(source, width);
        return result;
    }
    if (clsRow* first = rows_.Get(0)) {
        result = first->SetColumnWidth(source, width);
        MarkArchiveModified();
    }
    return result;
}

int clsRowSet::GetRowHeight(int row) const
{
    const clsRow* r = GetRow(row);
    return r ? r->GetRowHeight() : 0;
}

void clsRowSet::SetRowHeight(int height, int row)
{
    if (clsRow* r = GetRow(row)) {
        r->SetRowHeight(height);
        MarkArchiveModified();
    }
}

// ---- navigation ----

clsRow* clsRowSet::GetRow(int row) const
{
    const int r = Resolve(row);
    clsRow* found = r >= 0 ? rows_.Get(r) : nullptr;
    if (found && sourceToken_) ReadingAt(r);
    return found && found->GetRowData() ? found : nullptr;
}

void clsRowSet::ReadingAt(int row) const
{
    // Far enough ahead to cover a miss, near enough to stay in the cache until read.
    constexpr int kAhead = 8;
    const int next = nextRead_.load(std::memory_order_relaxed);
    // The same row read again (another of its columns) changes nothing.
    if (row == next - 1) return;
    nextRead_.store(row + 1, std::memory_order_relaxed);
    if (row != next) return;
    const clsRow* ahead = rows_.Get(row + kAhead);
    if (ahead && typeid(*ahead) == typeid(clsRowReference)) static_cast<const clsRowReference*>(ahead)->Prefetch();
}

int clsRowSet::FindNext(int from) const
{
    for (int i = std::max(from, 0); i < rows_.Count(); ++i)
        if (GetRow(i)) return i;
    return -2;
}

int clsRowSet::FindPrevious(int from) const
{
    for (int i = std::min(from, rows_.Count() - 1); i >= 0; --i)
        if (GetRow(i)) return i;
    return -1;
}

int clsRowSet::SetCurrentRow(int row)
{
    if (row == -1 || row == -2) currentRow_ = row;
    else if (row == -3) return currentRow_;
    else if (GetRow(row)) currentRow_ = row;
    else currentRow_ = row < 0 ? -1 : -2;
    return currentRow_;
}

int clsRowSet::First() { return currentRow_ = FindNext(0); }

int clsRowSet::Next()
{
    if (currentRow_ == -1) return First();
    if (currentRow_ == -2) return -2;
    return currentRow_ = FindNext(currentRow_ + 1);
}

int clsRowSet::Last() { return currentRow_ = FindPrevious(rows_.Count() - 1); }

int clsRowSet::Previous()
{
    if (currentRow_ == -2) return Last();
    if (currentRow_ <= 0) return currentRow_ = -1;
    return currentRow_ = FindPrevious(currentRow_ - 1);
}

int clsRowSet::GetRowIdObj(int row) const
{
    const clsRow* r = GetRow(row);
    return r ? r->ObjectId : 0;
}

int clsRowSet::FindRowByIdObj(int id) const
{
    for (int i = 0; i < rows_.Count(); ++i) {
        const clsRow* r = GetRow(i);
        if (r && r->ObjectId == id) return i;
    }
    return -1;
}

// ---- typed field access ----

clsString clsRowSet::GetTextFieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetText(column, ElementIndex(column, element)) : clsString();
}

clsString clsRowSet::GetTextFieldByName(const clsString& name, int row, int element)
{
    return GetTextFieldByColumn(GetFieldIndex(name), row, element);
}

int clsRowSet::GetIntFieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetInt(column, ElementIndex(column, element)) : 0;
}

int clsRowSet::GetIntFieldByName(const clsString& name, int row, int element)
{
    return GetIntFieldByColumn(GetFieldIndex(name), row, element);
}

bool clsRowSet::GetBoolFieldByColumn(int column, int row, int element)
{
    return GetIntFieldByColumn(column, row, element) != 0;
}

uint64_t clsRowSet::GetU64FieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetUInt64(column, ElementIndex(column, element)) : 0;
}

uint64_t clsRowSet::GetU64FieldByName(const clsString& name, int row, int element)
{
    return GetU64FieldByColumn(GetFieldIndex(name), row, element);
}

double clsRowSet::GetDoubleFieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetDouble(column, ElementIndex(column, element)) : 0.0;
}

double clsRowSet::GetDoubleFieldByName(const clsString& name, int row, int element)
{
    return GetDoubleFieldByColumn(GetFieldIndex(name), row, element);
}

clsCurrency clsRowSet::GetCurrFieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetCurrency(column, ElementIndex(column, element)) : clsCurrency(0.0, 2);
}

clsCurrency clsRowSet::GetCurrFieldByName(const clsString& name, int row, int element)
{
    return GetCurrFieldByColumn(GetFieldIndex(name), row, element);
}

clsDateTime clsRowSet::GetDateFieldByColumn(int column, int row, int element)
{
    const clsRow* r = GetRow(row);
    return r ? r->GetDateTime(column, ElementIndex(column, element)) : clsDateTime();
}

clsDateTime clsRowSet::GetDateFieldByName(const clsString& name, int row, int element)
{
    return GetDateFieldByColumn(GetFieldIndex(name), row, element);
}

int clsRowSet::SetTextFieldByColumn(int column, const clsString& value, int row, int element)
{
    clsRow* r = GetRow(row);
    // A text no file carries is refused, and nothing changed.
    if (!r || !r->SetText(column, value, ElementIndex(column, element))) return -1;
    MarkArchiveModified();
    return 0;
}

int clsRowSet::SetTextFieldByName(const clsString& name, const clsString& value, int row, int element)
{
    return SetTextFieldByColumn(GetFieldIndex(name), value, row, element);
}

int clsRowSet::SetIntFieldByColumn(int column, int value, int row, int element)
{
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetInt(column, value, ElementIndex(column, element));
    MarkArchiveModified();
    return 0;
}

int clsRowSet::SetIntFieldByName(const clsString& name, int value, int row, int element)
{
    return SetIntFieldByColumn(GetFieldIndex(name), value, row, element);
}

int clsRowSet::SetU64FieldByColumn(int column, uint64_t value, int row, int element)
{
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetUInt64(column, value, ElementIndex(column, element));
    MarkArchiveModified();
    return 0;
}

int clsRowSet::SetDoubleFieldByColumn(int column, double value, int row, int element)
{
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetDouble(column, value, ElementIndex(column, element));
    MarkArchiveModified();
    return 0;
}

int clsRowSet::SetCurrFieldByColumn(int column, const clsCurrency& value, int row, int element)
{
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetCurrency(column, value, ElementIndex(column, element));
    MarkArchiveModified();
    return 0;
}

int clsRowSet::SetDateFieldByColumn(int column, const clsDateTime& value, int row, int element)
{
    clsRow* r = GetRow(row);
    if (!r) return -1;
    r->SetDateTime(column, value, ElementIndex(column, element));
    MarkArchiveModified();
    return 0;
}

// ---- row editing ----

clsRowData* clsRowSet::CreateRow()
{
    // A table filled row by row from empty counts its rows as they come.
    if (rows_.Count() == 0) KnowLiveRows(0);
    auto* row = clsRowData::Create(this, true);
    AssignAutoIncrement(row, true);
    const int index = rows_.Add(row);
    if (keys_) index < 0 ? keys_->ForgetLiveRows() : keys_->RowAppended();
    if (index < 0) {
        delete row;
        return nullptr;
    }
    currentRow_ = index;
    MarkArchiveModified();
    return row;
}

clsRow* clsRowSet::NewRow()
{
    if (!IsView()) return CreateRow();
    clsRowSet* table = GetSourceTable();
    return table ? table->NewRow() : nullptr;
}

int clsRowSet::AddReference(clsRow* row)
{
    clsRowData* target = row ? row->GetRowData() : nullptr;
    if (!target) return -1;
    auto* reference = new clsRowReference(this, target);
    ForgetLiveRows();
    // A cursor may grow to millions of rows: doubling moves each pointer about once.
    if (rows_.Count() == rows_.Capacity() && rows_.Count() >= 1024) rows_.Reserve(rows_.Count() * 2);
    const int index = rows_.Add(reference);
    if (index < 0) delete reference;
    return index;
}

int clsRowSet::AppendRow(clsRow* row)
{
    if (!row) return -1;
    ForgetLiveRows();
    const int index = rows_.Add(row);
    if (index < 0) delete row;
    return index;
}

int clsRowSet::NewDataRow(bool temporary)
{
    int result = -1;
    if (IsView()) {
        if (clsRow* made = NewRow()) result = AddReference(made);
    } else if (CreateRow()) {
        result = currentRow_;
    }
    currentRow_ = result;
    clsRow* row = GetRow(result);
    if (!row) return -1;
    if (temporary) row->SetMarked();
    else row->ClearMarked();
    ApplyMasterSources(result);
    MarkArchiveModified();
    return result;
}

void clsRowSet::ApplyMasterSources(int row)
{
    if (!owner_) return;
    for (int i = 0; i < masterSources_.Count(); ++i) {
        const clsMaster* master = masterSources_.Get(i);
        clsRowSet* cursor = master ? owner_->GetRowSet(master->MasterCursor) : nullptr;
        if (!cursor || cursor == this) continue;
        const int value = cursor->GetIntFieldByName(master->MasterField, -3, -1);
        SetIntFieldByColumn(GetFieldIndex(master->DetailField), value, row, 0);
    }
}

int clsRowSet::CopyRow(int from, int to)
{
    const clsRow* source = GetRow(from);
    clsRow* target = GetRow(to);
    if (!source || !target) return -1;
    // Copy table row to table row: a view's column map must not reorder the copy.
    const clsRow* sourceData = source->GetRowData();
    if (!sourceData || !target->GetRowData()) return -1;
    target->GetRowData()->CopyFrom(sourceData, 0, false);
    AssignAutoIncrement(target, false);
    MarkArchiveModified();
    return 0;
}

int clsRowSet::DuplicateRow(int row, bool temporary)
{
    const int source = Resolve(row);
    const int made = NewDataRow(temporary);
    if (made < 0) return -1;
    CopyRow(source, made);
    return made;
}

bool clsRowSet::DeleteRow(int row)
{
    if (info_.UserTable) {
        RemoveRow(row);
        return true;
    }
    clsRow* r = GetRow(row);
    if (!r) return false;
    r->SetDeleted();
    MarkArchiveModified();
    return true;
}

bool clsRowSet::DeleteRows(const clsCInts& rows)
{
    for (int i = 0; i < rows.Count(); ++i) DeleteRow(rows.ValueAt(i));
    return true;
}

bool clsRowSet::RemoveRow(int row)
{
    const int r = Resolve(row);
    if (r >= 0 && r < rows_.Count()) {
        ForgetLiveRows();
        rows_.RemoveAt(r, false);
        rows_.TrimTail();
        if (HoldsArchiveRows()) MarkArchiveModified();
    }
    return true;
}

bool clsRowSet::GetDeleted(int row) const
{
    const clsRow* r = GetRow(row);
    return r ? r->IsDeleted() : true;
}

bool clsRowSet::IsTemporary(int row) const
{
    const clsRow* r = GetRow(row);
    return r ? r->IsMarked() : true;
}

void clsRowSet::CompactRows()
{
    ForgetKeys(-1);
    rows_.Pack();
}

int clsRowSet::DropDeletedRows(uint32_t keptIds)
{
    if (IsView()) return 0;
    int dropped = 0;
    int empty = 0;
    for (int i = 0; i < rows_.Count(); ++i) {
        const clsRow* row = rows_.Get(i);
        const clsRowData* data = row ? row->GetRowData() : nullptr;
        // Only this row set's own rows. One a written file may hold keeps its deleted-row record
        // for the next delta; one a cursor reaches keeps its fields for it.
        if (data && data == row && data->GetRowSet() == this && data->IsDeleted() &&
            (static_cast<uint32_t>(data->ObjectId) > keptIds || !data->IsModified()) && !data->IsReached()) {
            rows_.Set(i, nullptr);
            ++dropped;
        }
        if (!rows_.Get(i)) ++empty;
    }
    // Deleted rows are in no key map, and the rows left keep their slots until the gaps close.
    if (2 * empty <= rows_.Count()) {
        rows_.TrimTail();
        return dropped;
    }
    ForgetKeys(-1);
    if (currentRow_ >= 0) {
        int before = 0;
        for (int i = 0; i < currentRow_ && i < rows_.Count(); ++i)
            if (rows_.Get(i)) ++before;
        currentRow_ = before;
    }
    rows_.Pack();
    if (currentRow_ >= rows_.Count()) currentRow_ = -2;
    return dropped;
}

void clsRowSet::SettleDeletedRows()
{
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        clsRowData* data = row ? row->GetRowData() : nullptr;
        if (data && data == row && data->GetRowSet() == this && data->IsDeleted()) data->ClearModified();
    }
}

void clsRowSet::ClearRows()
{
    ForgetLiveRows();
    rows_.Clear(true, false);
    rowLayouts_.ReleaseRowRooms();
    info_.RowCount = 0;
    if (HoldsArchiveRows()) MarkArchiveModified();
}

void clsRowSet::ClearAll()
{
    const int first = FindNext(0);
    if (first >= 0) {
        clsRowSet* table = GetRow(first)->GetDataRowSet();
        if (table && table != this) table->ClearAll();
    }
    ClearRows();
}

bool clsRowSet::AddRowFromBuffer(const char* data, int extent)
{
    clsRow* made = nullptr;
    int reference = -1;
    if (IsView()) {
        made = NewRow();
        if (made && (reference = AddReference(made)) < 0) return false;
    } else {
        made = CreateRow();
    }
    if (!made) return false;
    MarkArchiveModified();
    if (made->ReadFromBuffer(0, data, extent)) return true;
    // A buffer too short for the row's fields leaves no half-read row behind.
    clsRowSet* owner = made->GetRowSet();
    if (owner) owner->RemoveRow(owner->rows_.IndexOf(made));
    if (reference >= 0) RemoveRow(reference);
    return false;
}

// ---- auto-increment key ----

namespace {
// The key after value; it wraps at the int range instead of overflowing.
int NextKey(int value) { return static_cast<int>(static_cast<uint32_t>(value) + 1u); }
} // namespace

bool clsRowSet::AssignAutoIncrement(clsRow* row, bool advance)
{
    clsRowSet* table = DataTable();
    clsRowData* data = row ? row->GetRowData() : nullptr;
    if (!table || !data) return false;
    const int key = table->info_.AutoIncIndex;
    if (table->GetFieldType(key) != 'L' || key < 0 || key >= table->GetFieldCount()) return false;
    if (advance) table->info_.AutoIncValue = NextKey(table->info_.AutoIncValue);
    data->SetInt(key, table->info_.AutoIncValue, 0);
    MarkArchiveModified();
    return true;
}

int clsRowSet::NewAutoincValue()
{
    MarkArchiveModified();
    info_.AutoIncValue = NextKey(info_.AutoIncValue);
    return info_.AutoIncValue;
}

bool clsRowSet::SetAutoIncValue(int value)
{
    if (value < -1) return false;
    info_.AutoIncValue = value;
    MarkArchiveModified();
    return true;
}

bool clsRowSet::SetAutoIncIndex(int column)
{
    if (column < 0 || column >= GetFieldCount()) return false;
    info_.AutoIncIndex = column;
    MarkArchiveModified();
    return true;
}

bool clsRowSet::SetAutoIncrement(int column, int value)
{
    const bool index = SetAutoIncIndex(column);
    const bool counter = SetAutoIncValue(value);
    return index && counter;
}

// ---- ordering, filtering, merging ----

namespace {

// The order keys of every row, taken out once so that a comparison reads them directly rather
// than reaching each value through its row. Answers exactly as clsRow::CompareField does.
class SortKeys {
public:
    SortKeys(const std::vector<clsRow*>& rows, const std::vector<int>& keys)
        : rows_(rows), width_(keys.size()), keys_(keys), cells_(rows.size() * keys.size()), prefixes_(cells_.size()),
          ownerless_(rows.size())
    {
        for (size_t k = 0; k < width_; ++k) {
            columns_.push_back(std::abs(keys[k]) - 1);
            kinds_.push_back(KindOf(k));
        }
        for (size_t r = 0; r < rows.size(); ++r) ownerless_[r] = rows[r]->GetRowSet() == nullptr;
    }

    bool Less(int a, int b) const
    {
        for (size_t k = 0; k < width_; ++k) {
            const int c = ownerless_[a] ? -1 : Compare(k, a, b);
            if (c != 0) return (keys_[k] < 0 ? -c : c) < 0;
        }
        return false;
    }

private:
    enum class Kind { Field, Text, PrefixedText, Date };
    // The bytes of a text value.
    struct Cell {
        const char* data = nullptr;
        int length = 0;
    };

    // A column whose values are all exactly plain texts (or dates) compares the values alone:
    // that is all CompareSame does for them.
    Kind KindOf(size_t k)
    {
        const int column = columns_[k];
        bool texts = true;
        for (size_t r = 0; r < rows_.size() && texts; ++r) {
            Cell& cell = cells_[r * width_ + k];
            texts = rows_[r]->PeekText(column, cell.data, cell.length);
        }
        if (texts) {
            for (size_t r = 0; r < rows_.size(); ++r)
                if (!Prefix(cells_[r * width_ + k], prefixes_[r * width_ + k])) return Kind::Text;
            return Kind::PrefixedText;
        }
        for (size_t r = 0; r < rows_.size(); ++r) {
            int64_t packed = 0;
            if (!rows_[r]->PeekDate(column, packed)) return Kind::Field;
            // Dates compare byte by byte from byte 0, the lowest of the packed form.
            prefixes_[r * width_ + k] = __builtin_bswap64(static_cast<uint64_t>(packed));
        }
        return Kind::Date;
    }

    static int CompareTexts(const Cell& a, const Cell& b) { return CompareTextBytes(a.data, a.length, b.data, b.length); }

    int Compare(size_t k, int a, int b) const
    {
        const size_t ia = static_cast<size_t>(a) * width_ + k;
        const size_t ib = static_cast<size_t>(b) * width_ + k;
        switch (kinds_[k]) {
        case Kind::PrefixedText: {
            const uint64_t pa = prefixes_[ia];
            const uint64_t pb = prefixes_[ib];
            if (pa != pb) return pa < pb ? -1 : 1;
            return CompareTexts(cells_[ia], cells_[ib]);
        }
        case Kind::Text: return CompareTexts(cells_[ia], cells_[ib]);
        case Kind::Date: {
            const uint64_t pa = prefixes_[ia];
            const uint64_t pb = prefixes_[ib];
            return pa < pb ? -1 : (pa > pb ? 1 : 0);
        }
        case Kind::Field: break;
        }
        return rows_[static_cast<size_t>(a)]->CompareField(columns_[k], rows_[static_cast<size_t>(b)], columns_[k]);
    }

    // The first eight case-folded bytes, big end first, zeros past the end: two texts whose
    // prefixes differ compare as their prefixes do, since every byte kept folds to 1..254 and
    // a shorter text orders first. False for a text whose prefix holds a byte folding outside
    // that range (NUL, 0xFF).
    static bool Prefix(const Cell& text, uint64_t& prefix)
    {
        prefix = 0;
        const int n = std::min(text.length, 8);
        for (int i = 0; i < 8; ++i) {
            int key = 0;
            if (i < n) {
                key = quilbase::Baseutils::FoldedByte(static_cast<unsigned char>(text.data[i]));
                if (key < 1 || key > 254) return false;
            }
            prefix = prefix << 8 | static_cast<uint64_t>(key);
        }
        return true;
    }

    const std::vector<clsRow*>& rows_;
    size_t width_;
    std::vector<int> keys_;
    std::vector<int> columns_;
    std::vector<Cell> cells_;
    std::vector<uint64_t> prefixes_;
    std::vector<Kind> kinds_;
    std::vector<char> ownerless_;
};

} // namespace

bool clsRowSet::Sort(const clsString& orderBy)
{
    if (orderBy.IsEmpty() || rows_.Count() < 2) {
        currentRow_ = 0;
        return true;
    }
    sortKeys_.Clear();
    int pos = 0;
    do {
        clsString item = clsString::NextToken(orderBy, ',', pos, true, false, '\'');
        item.Trim(' ', true, false);
        const int blank = item.IndexOf(' ', 0);
        const clsString name = blank < 0 ? item : item.Left(blank);
        clsString word = blank < 0 ? clsString() : item.Mid(blank + 1);
        word.Trim(' ', true, false);
        const int column = GetFieldIndex(name);
        if (column < 0) return false;
        sortKeys_.AddValue(word.CompareNoCase("desc") == 0 ? -(column + 1) : column + 1);
    } while (pos >= 0);

    CompactRows();
    ForgetKeys(-1);
    std::vector<clsRow*> rows;
    rows.reserve(static_cast<size_t>(rows_.Count()));
    for (int i = 0; i < rows_.Count(); ++i) rows.push_back(rows_.Extract(i, false));
    std::vector<int> keys;
    for (int i = 0; i < sortKeys_.Count(); ++i) keys.push_back(sortKeys_.ValueAt(i));
    const SortKeys extracted(rows, keys);
    std::vector<int> order(rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    // A merge sort needs only a comparison that answers the same for the same pair, which the
    // field comparisons do even across field classes.
    std::stable_sort(order.begin(), order.end(), [&extracted](int a, int b) { return extracted.Less(a, b); });
    for (int i = 0; i < static_cast<int>(order.size()); ++i) rows_.Set(i, rows[static_cast<size_t>(order[i])]);
    currentRow_ = 0;
    if (HoldsArchiveRows()) MarkArchiveModified();
    return true;
}

bool clsRowSet::SortInPlace(const clsString& orderBy)
{
    if (orderBy.IsEmpty() || rows_.Count() < 2) return Sort(orderBy);
    std::vector<clsRow*> places;
    places.reserve(static_cast<size_t>(rows_.Count()));
    bool references = true;
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        if (!row) continue;
        references = references && typeid(*row) == typeid(clsRowReference) &&
                     static_cast<const clsRowReference*>(row)->ShowsOnly();
        places.push_back(row);
    }
    if (!Sort(orderBy)) return false;
    if (!references || places.size() != static_cast<size_t>(rows_.Count())) return true;
    // Taken out in the new order, each read once at random; then written back in memory order.
    std::vector<clsRowReference::Shown> shown;
    shown.reserve(places.size());
    for (int i = 0; i < rows_.Count(); ++i) shown.push_back(static_cast<clsRowReference*>(rows_.Get(i))->TakeShown());
    for (size_t i = 0; i < places.size(); ++i) {
        static_cast<clsRowReference*>(places[i])->Show(std::move(shown[i]));
        // A permutation of the same objects: each stays owned once.
        rows_.Extract(static_cast<int>(i), false);
        rows_.Set(static_cast<int>(i), places[i]);
    }
    return true;
}

const std::vector<int>* clsRowSet::FindKeySlots(int column, int value)
{
    // Below this a scan costs about what building the index would.
    constexpr int kIndexedRows = 64;
    if (rows_.Count() < kIndexedRows) return nullptr;
    if (!keys_) keys_ = std::make_unique<clsKeyIndex>();
    return keys_->Find(*this, column, value);
}

void clsRowSet::KnowLiveRows(int rows)
{
    if (!keys_) keys_ = std::make_unique<clsKeyIndex>();
    keys_->KnowLiveRows(rows);
}

int clsRowSet::CountLiveRows()
{
    if (!keys_) keys_ = std::make_unique<clsKeyIndex>();
    return keys_->LiveRows(*this);
}

bool clsRowSet::RowPasses(const clsString& formula, int row)
{
    clsUser* user = Evaluator();
    if (!user) return false;
    AddRowVariables(GetName(), row);
    // A formula that fails to evaluate gives the empty text, which selects nothing.
    return TextToInt(user->SolveText(formula, false, true)) != 0;
}

int clsRowSet::FilterRows(const clsString& formula)
{
    for (int i = 0; i < rows_.Count(); ++i) {
        if (!rows_.Get(i)) continue;
        if (GetRow(i) && RowPasses(formula, i)) continue;
        ForgetLiveRows();
        rows_.RemoveAt(i, false);
    }
    CompactRows();
    if (HoldsArchiveRows()) MarkArchiveModified();
    return rows_.Count();
}

int clsRowSet::CountRowsWhere(const clsString& formula, bool stopAtFirst)
{
    int count = 0;
    for (int i = 0; i < rows_.Count(); ++i) {
        if (!GetRow(i) || !RowPasses(formula, i)) continue;
        ++count;
        if (stopAtFirst) break;
    }
    return count;
}

int clsRowSet::DistinctRows(const clsString& keyFields, const clsString& mergeField, const clsString& separator,
                            bool allRows, const clsCInts* rows)
{
    std::vector<int> ids;
    if (!allRows && rows) {
        for (int i = 0; i < rows->Count(); ++i)
            if (const clsRow* r = GetRow(rows->ValueAt(i))) ids.push_back(r->ObjectId);
        std::sort(ids.begin(), ids.end());
    }
    Sort(keyFields + "," + mergeField);

    std::vector<int> keys;
    if (keyFields.IsEmpty() || keyFields.CompareNoCase("*") == 0) {
        for (int c = 0; c < GetFieldCount(); ++c) keys.push_back(c);
    } else {
        int pos = 0;
        do {
            clsString name = clsString::NextToken(keyFields, ',', pos, true, false, '\'');
            name.Trim(' ', true, false);
            keys.push_back(GetFieldIndex(name));
        } while (pos >= 0);
    }

    const int merge = GetFieldIndex(mergeField);
    clsRow* kept = nullptr;
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* r = GetRow(i);
        if (!r) continue;
        if (!allRows && !std::binary_search(ids.begin(), ids.end(), r->ObjectId)) continue;
        bool same = kept != nullptr;
        for (size_t k = 0; same && k < keys.size(); ++k)
            if (r->CompareField(keys[k], kept, keys[k]) != 0) same = false;
        if (!same) {
            kept = r;
            continue;
        }
        if (merge >= 0) kept->SetText(merge, kept->GetText(merge, 0) + separator + r->GetText(merge, 0), 0);
        r->SetDeleted();
    }
    CompactRows();
    MarkArchiveModified();
    return rows_.Count();
}

int clsRowSet::MergeColumn(const clsString& field, const clsString& separator, bool allRows, const clsCInts* rows)
{
    clsString others;
    for (int c = 0; c < GetFieldCount(); ++c) {
        const clsString name = GetFieldName(c);
        if (name.CompareNoCase(field) == 0) continue;
        if (!others.IsEmpty()) others.AppendChar(',');
        others += name;
    }
    return DistinctRows(others, field, separator, allRows, rows);
}

namespace {

// The value of one published variable made when a formula first reads it, from the bits of a
// number read from the row: what the column's text reads as, the text made only where it is read.
void DeferredDecimal(uint64_t bits, clsOperando& value)
{
    double number = 0;
    std::memcpy(&number, &bits, sizeof number);
    SetDecimalNumber(number, value);
}

void DeferredInteger(uint64_t bits, clsOperando& value) { SetIntegerNumber(static_cast<int64_t>(bits), value); }

void DeferredUnsigned(uint64_t bits, clsOperando& value) { SetIntegerText(bits, false, value); }

// A valid date's packed form: its text, with the milliseconds, made only where it is read.
void DeferredDate(uint64_t bits, clsOperando& value) { value.SetText(ValueText(clsDateTime(static_cast<int64_t>(bits)))); }

// A double as the row holds it: what its text reads as, worked out where a formula reads it.
void DeferredHeldDecimal(uint64_t bits, clsOperando& value)
{
    double held = 0;
    std::memcpy(&held, &bits, sizeof held);
    SetHeldDecimalNumber(held, value);
}

} // namespace

// A row's fields as AddRowVariables publishes them: the variable names, good while the prefix and
// the description's names and types stay as they were, and where the names were in the scope
// they last went to, good while that scope keeps its stamp.
struct clsRowSet::Publication {
    // One value read from the row: deferred with its bits, the row's own text bytes, or a text.
    struct Value {
        clsVariabili::DeferredText deferred = nullptr;
        uint64_t bits = 0;
        const char* bytes = nullptr;
        int length = 0;
        clsString text;
    };

    bool Fits(const clsString& rowPrefix, const clsTableInfo& info) const
    {
        if (fields.size() != static_cast<size_t>(info.GetFieldCount()) || !Same(prefix, rowPrefix) ||
            !Same(types, info.Types))
            return false;
        for (size_t c = 0; c < fields.size(); ++c) {
            const clsString* name = info.Fields.GetValue(static_cast<int>(c));
            if (name ? !Same(fields[c], *name) : !fields[c].IsEmpty()) return false;
        }
        return true;
    }
    // Names are short: up to eight bytes are two overlapping words, up to three their first,
    // middle and last bytes.
    [[gnu::always_inline]] static bool Same(const clsString& a, const clsString& b)
    {
        const int n = a.Length();
        if (n != b.Length()) return false;
        const char* x = a.Buffer();
        const char* y = b.Buffer();
        if (n > 8) return std::memcmp(x, y, static_cast<size_t>(n)) == 0;
        if (n >= 4) {
            uint32_t x0, x1, y0, y1;
            std::memcpy(&x0, x, 4);
            std::memcpy(&y0, y, 4);
            std::memcpy(&x1, x + n - 4, 4);
            std::memcpy(&y1, y + n - 4, 4);
            return ((x0 ^ y0) | (x1 ^ y1)) == 0;
        }
        return n == 0 || (x[0] == y[0] && x[n / 2] == y[n / 2] && x[n - 1] == y[n - 1]);
    }
    // Far enough from 0 and infinity, a double held reads back as a number that is not 0, so it
    // can go as held, its read-back made where a formula reads it.
    static bool PublishedAsHeld(double held) { return std::fabs(held) >= 1e-9 && std::fabs(held) < 1e18; }
    // Reads the column through the row's typed getters; a value the getter cannot carry
    // whole (a number column holding a text, an infinity) goes as the column's text. True when
    // the read only looked at the row's bytes, so that nothing ran meanwhile.
    static bool Read(const clsRowSet& set, const clsRow* row, int column, char letter, Value& value)
    {
        const auto element = [&] { return set.ElementIndex(column, -1); };
        value.deferred = nullptr;
        value.bytes = nullptr;
        if (!row) {
            value.text.Clear();
            return true;
        }
        switch (letter) {
        case ftInt: {
            int held = 0;
            const bool peeked = row->PeekInt(column, held);
            if (!peeked) held = row->GetInt(column, element());
            value.deferred = &DeferredInteger;
            value.bits = static_cast<uint64_t>(static_cast<int64_t>(held));
            return peeked;
        }
        case ftShort:
            value.deferred = &DeferredInteger;
            value.bits = static_cast<uint64_t>(static_cast<int64_t>(row->GetInt(column, element())));
            return false;
        case ftUInt64:
            value.deferred = &DeferredUnsigned;
            value.bits = row->GetUInt64(column, element());
            return false;
        case ftDouble:
        case ftFloat: {
            double held = 0;
            if (letter == ftDouble && row->PeekDouble(column, held) && PublishedAsHeld(held)) {
                value.deferred = &DeferredHeldDecimal;
                std::memcpy(&value.bits, &held, sizeof held);
                return true;
            }
            // The number reads back as the same text; a text that reads as no number gives 0.
            const double number = row->GetDouble(column, element());
            if (number == 0) break;
            value.deferred = &DeferredDecimal;
            std::memcpy(&value.bits, &number, sizeof number);
            return false;
        }
        case ftDateTime: {
            // Published as its text, which shows the milliseconds a date read back from it drops.
            int64_t packed = 0;
            if (!row->PeekDate(column, packed) || packed == 0) break;
            value.deferred = &DeferredDate;
            value.bits = static_cast<uint64_t>(packed);
            return true;
        }
        default:
            break;
        }
        if (row->PeekText(column, value.bytes, value.length)) return true;
        value.bytes = nullptr;
        value.text = row->GetText(column, element());
        return false;
    }

    // The kind of packed cell a column of this letter is read from without its field, or Object.
    static PackedCell FastCell(char letter)
    {
        switch (letter) {
        case ftInt: return PackedCell::Int;
        case ftDouble: return PackedCell::Double;
        case ftDateTime: return PackedCell::Date;
        default: return PackedCellOf(letter) == PackedCell::Text ? PackedCell::Text : PackedCell::Object;
        }
    }

    // Read, for a value a packed row keeps in its values; false, nothing read, for any other.
    [[gnu::always_inline]] static bool ReadPacked(const clsRowData& row, const char* values,
                                                  const clsRowLayout& layout, int column, PackedCell cell,
                                                  Value& value)
    {
        const auto c = static_cast<size_t>(column);
        if (cell == PackedCell::Object || c >= layout.columns.size()) return false;
        const PackedColumn& packed = layout.columns[c];
        if (packed.cell != cell || row.HoldsField(column)) return false;
        switch (cell) {
        case PackedCell::Int:
            value.deferred = &DeferredInteger;
            value.bits = static_cast<uint64_t>(static_cast<int64_t>(clsRowData::PackedInt(values, packed)));
            return true;
        case PackedCell::Double: {
            const double held = clsRowData::PackedDouble(values, packed);
            if (!PublishedAsHeld(held)) return false;
            value.deferred = &DeferredHeldDecimal;
            std::memcpy(&value.bits, &held, sizeof held);
            return true;
        }
        case PackedCell::Date: {
            const int64_t date = clsRowData::PackedDate(values, packed);
            if (date == 0) return false;
            value.deferred = &DeferredDate;
            value.bits = static_cast<uint64_t>(date);
            return true;
        }
        case PackedCell::Text:
            value.deferred = nullptr;
            clsRowData::PackedText(values, packed, value.bytes, value.length);
            return true;
        default:
            return false;
        }
    }

    // The prefix as AddRowVariables is given it, the description's types and field names.
    clsString prefix;
    clsString types;
    std::vector<clsString> fields;
    // One per variable: $ROW_INDEX (column -1), then the columns published (formula columns
    // are not); slot is where the name is in scope, -1 for an empty name, never published.
    struct Variable {
        clsString name;
        int column = -1;
        char letter = 0;
        PackedCell cell = PackedCell::Object;
        int slot = -1;
    };
    std::vector<Variable> variables;
    Value value;
    const clsVariabili* scope = nullptr;
    uint64_t stamp = 0;
    // The slots are good for scope at stamp.
    bool placed = false;
};

int clsRowSet::AddRowVariables(const clsString& prefix, int row)
{
    clsUser* user = Evaluator();
    // Reading a field can publish the row set again (a formula field left in a column whose
    // letter changed): one publication at a time.
    if (!user || publishing_) return GetFieldCount();
    publishing_ = true;
    if (!publication_ || !publication_->Fits(prefix, info_)) {
        clsString namePrefix = prefix;
        if (!prefix.IsEmpty() && prefix[0] != '.') namePrefix.AppendChar('.');
        auto made = std::make_unique<Publication>();
        made->prefix = prefix;
        made->types = info_.Types;
        made->variables.push_back({namePrefix + "$ROW_INDEX", -1, 0, PackedCell::Object, -1});
        for (int c = 0; c < GetFieldCount(); ++c) {
            made->fields.push_back(GetFieldName(c));
            const char letter = GetFieldType(c);
            if (letter == ftFormula) continue;
            made->variables.push_back({namePrefix + made->fields.back(), c, letter, Publication::FastCell(letter), -1});
        }
        publication_ = std::move(made);
    }
    Publication& p = *publication_;

    // Each value is published as soon as it is read, as one variable after another: reading a
    // field can run a formula that sees the ones before it.
    const int r = Resolve(row);
    const clsRow* data = GetRow(r);
    clsVariabili* scope = user->InnermostScope();
    // The places are taken the first time the same scope is met again unchanged: most scopes
    // take one row and go.
    bool placed = scope && p.scope == scope && p.stamp == scope->Stamp();
    if (placed && !p.placed) {
        for (Publication::Variable& each : p.variables) each.slot = each.name.IsEmpty() ? -1 : scope->IndexOf(each.name);
        p.placed = true;
    }
    // A table's own row is read from its packed values where it can be.
    const clsRowData* rowData = data ? data->GetRowData() : nullptr;
    const clsRowData* own = rowData == data ? rowData : nullptr;
    const clsRowLayout* layout = nullptr;
    const char* values = own ? own->PackedValues(layout) : nullptr;
    Publication::Value& v = p.value;
    const std::size_t count = p.variables.size();
    std::size_t next = 0;
    if (placed && values) {
        // Most often every value is read from the packed bytes straight into its place.
        for (; next < count; ++next) {
            const Publication::Variable& each = p.variables[next];
            if (each.column < 0) {
                v.deferred = &DeferredInteger;
                v.bits = static_cast<uint64_t>(static_cast<int64_t>(r));
            } else if (!Publication::ReadPacked(*own, values, *layout, each.column, each.cell, v)) {
                break;
            }
            if (each.slot < 0) continue;
            if (v.deferred) scope->SetDeferredAt(each.slot, v.deferred, v.bits);
            else scope->SetTextAt(each.slot, v.bytes, v.length);
        }
    }
    for (; next < count; ++next) {
        const Publication::Variable& each = p.variables[next];
        if (each.column < 0) {
            v.deferred = &DeferredInteger;
            v.bits = static_cast<uint64_t>(static_cast<int64_t>(r));
        } else if (!(values && Publication::ReadPacked(*own, values, *layout, each.column, each.cell, v)) &&
                   !Publication::Read(*this, data, each.column, each.letter, v)) {
            // What the read ran may have added names or scopes, or changed the row.
            if (user->InnermostScope() != scope || (scope && scope->Stamp() != p.stamp)) {
                scope = user->InnermostScope();
                placed = false;
            }
            values = own ? own->PackedValues(layout) : nullptr;
        }
        if (!scope) continue;
        if (placed) {
            if (each.slot < 0) continue;
            if (v.deferred) scope->SetDeferredAt(each.slot, v.deferred, v.bits);
            else if (v.bytes) scope->SetTextAt(each.slot, v.bytes, v.length);
            // Copied, not moved: the variable and the read keep their buffers for the next row.
            else scope->SetTextAt(each.slot, v.text);
        } else if (!each.name.IsEmpty()) {
            if (v.deferred) scope->SetDeferred(each.name, v.deferred, v.bits);
            else {
                if (v.bytes) v.text.SetBytes(v.bytes, v.length);
                scope->Set(each.name, clsOperando(std::move(v.text)));
            }
            p.stamp = scope->Stamp();
        }
    }
    if (!placed) {
        // Names added moved the ones after them: the places are taken once all are in.
        p.placed = false;
        p.scope = scope;
        p.stamp = scope ? scope->Stamp() : 0;
    }
    publishing_ = false;
    return GetFieldCount();
}

} // namespace ortanis
