// Table and column maintenance on a row set: field shape changes that keep every row in step
// with the description, fields filled from formulas, the find-row family and whole-row values.
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;

namespace {

// The rows a per-row operation walks: every slot, or the listed rows in list order.
std::vector<int> RowsToWalk(int slots, const clsCInts* rows)
{
    std::vector<int> walk;
    // The list is taken as given: {5, 2, 5} walks row 5, row 2 and row 5 again, and no entry is
    // checked against the slot count. A null list means every slot, an empty one no row.
    if (rows) {
        for (int i = 0; i < rows->Count(); ++i) walk.push_back(rows->ValueAt(i));
    } else {
        for (int i = 0; i < slots; ++i) walk.push_back(i);
    }
    return walk;
}

// Byte order of two texts: negative, 0 or positive.
int TextOrder(const clsString& a, const clsString& b)
{
    // The explicit lengths keep a zero byte from ending a text early. Letter case counts, and a
    // text that begins a longer one sorts before it.
    const std::string_view left(a.c_str(), static_cast<size_t>(a.Length()));
    const std::string_view right(b.c_str(), static_cast<size_t>(b.Length()));
    return left.compare(right);
}

// Letters whose fields FindRowByStrName searches by number instead of by text.
bool IsIntegerLetter(char type) { return type == ftChar || type == ftShort || type == ftInt; }

// Letters FindRowByRange compares as doubles; fields of other types go by their text.
bool IsNumericLetter(char type)
{
    return IsIntegerLetter(type) || type == ftDouble || type == ftFloat || type == ftCurrency || type == ftBool;
}

} // namespace

// ---- field shape ----

int clsRowSet::AddField(const clsString& name, char type, const clsString& formula, bool second)
{
    const int column = info_.AddField(name, type, second);
    // The description is changed first, so a field it refuses leaves rows and column map as they
    // were.
    if (column < 0) return -1;
    // For column 0 a row without fields is the normal case and takes the field; for a later column
    // such a row is passed over.
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        // Only rows holding their own fields grow; a cursor's rows show another table's.
        auto* data = dynamic_cast<clsRowData*>(row);
        // A deleted row read from a file holds no fields; it builds them all if it lives again.
        if (!data || (column > 0 && data->GetFieldCount() == 0)) continue;
        // The row's values are published before its formula is worked, so the formula can name
        // other fields of the same row.
        AddRowVariables(GetName(), i);
        data->SetFieldFromFormula(owner_, this, name, type, formula, true, false, column);
    }
    // An empty map reads as the identity; one entry alone would remap column 0.
    if (columnMap_.Count() > 0) columnMap_.AddValue(column);
    MarkArchiveModified();
    return column;
}

int clsRowSet::RemoveField(const clsString& name)
{
    if (IsView()) {
        clsRowSet* table = DataTable();
        // The test against this keeps the call from recursing without end when the data table is
        // the row set itself.
        return table && table != this ? table->RemoveField(name) : 0;
    }
    const int column = GetFieldIndex(name);
    if (column < 0) return 0;
    // The column number was looked up before anything changed. Rows and maps are cut by that
    // number, and the description gives up the name last.
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->DeleteField(column);
    // Later columns move down one place, so their entries must follow: once column 1 is gone, the
    // old column 2 is read at 1. A map too short to reach the column has nothing to drop.
    if (column < columnMap_.Count()) columnMap_.RemoveAt(column, true);
    if (column < elementIndexes_.Count()) elementIndexes_.RemoveAt(column, true);
    info_.RemoveField(name);
    MarkArchiveModified();
    return 1;
}

bool clsRowSet::RenameField(const clsString& oldName, const clsString& newName)
{
    if (IsView()) {
        clsRowSet* table = DataTable();
        return table && table != this && table->RenameField(oldName, newName);
    }
    // Rows hold their fields by position and not by name, so the description alone changes.
    if (!info_.RenameField(oldName, newName)) return false;
    MarkArchiveModified();
    return true;
}

bool clsRowSet::ExchangeFields(int a, int b)
{
    if (IsView()) {
        clsRowSet* table = DataTable();
        // The caller counts the view's columns, which may stand in another order than the table's,
        // so both numbers are translated first.
        return table && table != this && table->ExchangeFields(GetSourceColumn(a), GetSourceColumn(b));
    }
    // The description accepts any pair; columns it does not have would leave the rows out of step.
    const int n = GetFieldCount();
    if (a < 0 || b < 0 || a >= n || b >= n) return false;
    if (!info_.ExchangeFields(a, b)) return false;
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->SwapFields(a, b);
    MarkArchiveModified();
    return true;
}

bool clsRowSet::MoveField(int from, int to)
{
    if (IsView()) {
        clsRowSet* table = DataTable();
        return table && table != this && table->MoveField(GetSourceColumn(from), GetSourceColumn(to));
    }
    // The description decides whether the move is valid; when it refuses, no row has been touched
    // yet.
    if (!info_.MoveField(from, to)) return false;
    for (int i = 0; i < rows_.Count(); ++i)
        if (clsRow* row = rows_.Get(i)) row->MoveField(from, to);
    MarkArchiveModified();
    return true;
}

// ---- fields from formulas ----

int clsRowSet::UpdateField(const clsString& field, const clsString& formula, int flags, const clsCInts* rows)
{
    const int column = GetFieldIndex(field);
    if (column < 0) return 0;
    int position = 0;
    for (const int r : RowsToWalk(rows_.Count(), rows)) {
        clsRow* row = GetRow(r);
        if (!row) continue;
        clsString text = formula;
        // With ufNumber the running number replaces the formula: for a list of rows 4 and 9, row 4
        // gets "0" and row 9 gets "1". A missing row uses up no number.
        if (flags & ufNumber) text.SetInt(position);
        ++position;
        AddRowVariables(GetName(), r);
        // A cursor's column is the source table's column in the row that holds the data.
        clsRow* data = row->GetRowData();
        const int target = data == row ? column : GetSourceColumn(column);
        // A row without data, or a column with no source column, is passed over and the method
        // still returns 1; 0 is kept for an unknown field.
        if (data && target >= 0)
            data->SetFieldFromFormula(owner_, this, field, GetFieldType(column), text, false,
                                      (flags & ufQuoteCurrent) != 0, target);
    }
    MarkArchiveModified();
    return 1;
}

// With ';' as separator, "a;b;c" leaves "a" in the row and puts "b" and "c" into two duplicates of
// it. A text that gives fewer than two pieces leaves its row alone.
int clsRowSet::SplitColumn(const clsString& field, char separator, bool allRows, const clsCInts* rows)
{
    const int column = GetFieldIndex(field);
    if (column < 0) return 0;
    // The walk is listed before any duplicate is made, so the loop does not grow with the rows it
    // adds. Without allRows, a null list still means every slot.
    for (const int r : RowsToWalk(rows_.Count(), allRows ? nullptr : rows)) {
        if (!GetRow(r)) continue;
        const clsCStrings pieces(GetTextFieldByColumn(column, r, 0), separator);
        if (pieces.Count() < 2) continue;
        SetTextFieldByColumn(column, pieces.ValueAt(0), r, 0);
        for (int p = 1; p < pieces.Count(); ++p) {
            const int made = DuplicateRow(r, false);
            if (made >= 0) SetTextFieldByColumn(column, pieces.ValueAt(p), made, 0);
        }
    }
    MarkArchiveModified();
    return 1;
}

bool clsRowSet::TrimRows()
{
    for (int i = 0; i < rows_.Count(); ++i) {
        clsRow* row = rows_.Get(i);
        // Only rows holding their own fields are trimmed and marked; a cursor's rows are left
        // alone.
        if (!dynamic_cast<clsRowData*>(row)) continue;
        row->TrimTexts();
        row->SetModified();
    }
    MarkArchiveModified();
    return true;
}

// Rows keep their slots; only the order field is renumbered. Moving 5 to 2 gives row 5 the value 2
// and rows 2, 3 and 4 the values 3, 4 and 5. Moving 1 to 3 gives row 1 the value 3 and rows 2 and
// 3 the values 1 and 2.
bool clsRowSet::MoveRow(int from, int to, const clsString& orderField)
{
    const int column = orderField.IsEmpty() ? -1 : GetFieldIndex(orderField);
    if (column < 0) return false;
    const int low = std::min(from, to);
    const int high = std::max(from, to);
    for (int i = 0; i < rows_.Count(); ++i) {
        if (!GetRow(i)) continue;
        // Rows outside the moved range get their own slot number, so the field is renumbered
        // throughout, whatever it held before.
        int value = i;
        if (i == from) value = to;
        else if (i >= low && i <= high) value = to < from ? i + 1 : i - 1;
        SetIntFieldByColumn(column, value, i, 0);
    }
    MarkArchiveModified();
    return true;
}

// ---- find rows ----

namespace {

// The shared walk of the find-row family. It calls match only for slots that hold a row, which is
// why the matchers use GetRow(row) without a null test. The answer is the slot, or -2 when nothing
// matches.
template <typename Match>
int FindRow(clsRowSet& rowSet, bool findNext, bool move, Match match)
{
    // The search goes on one row after the current one; a current row of -1 starts it at 0.
    const int start = findNext ? std::max(rowSet.GetCurrentRow() + 1, 0) : 0;
    int found = -2;
    for (int i = start; i < rowSet.GetRowCount(); ++i) {
        if (rowSet.GetRow(i) && match(i)) {
            found = i;
            break;
        }
    }
    // A current row past the end (-2) searched on from gives nothing.
    if (findNext && rowSet.GetCurrentRow() == -2) found = -2;
    // A miss moves the current row too, to -2, so that a repeated find-next ends there instead of
    // starting again at the top.
    if (move) rowSet.SetCurrentRow(found);
    return found;
}

} // namespace

int clsRowSet::FindRowByColumns(const clsCInts& columns, const clsCInts& values, bool findNext, bool move)
{
    return FindRow(*this, findNext, move, [&](int row) {
        // All pairs must agree. A column out of range fails the row, and an empty column list
        // accepts the first row reached.
        for (int c = 0; c < columns.Count(); ++c) {
            const int column = columns.ValueAt(c);
            if (column < 0 || column >= GetFieldCount()) return false;
            if (GetRow(row)->GetInt(column, ElementIndex(column, -1)) != values.ValueAt(c)) return false;
        }
        return true;
    });
}

int clsRowSet::FindRowByIntColumn(int column, int value, bool findNext, bool move)
{
    // An unknown column still goes through FindRow, with a match that never succeeds, so that move
    // treats it like any other miss.
    if (column < 0 || column >= GetFieldCount()) return FindRow(*this, findNext, move, [](int) { return false; });
    return FindRow(*this, findNext, move,
                   [&](int row) { return GetRow(row)->GetInt(column, ElementIndex(column, -1)) == value; });
}

int clsRowSet::FindRowByStrColumn(int column, const clsString& value, bool findNext, bool move)
{
    if (column < 0 || column >= GetFieldCount()) return FindRow(*this, findNext, move, [](int) { return false; });
    return FindRow(*this, findNext, move,
                   [&](int row) { return TextOrder(GetRow(row)->GetText(column, ElementIndex(column, -1)), value) == 0; });
}

int clsRowSet::FindRowByIntName(const clsString& name, int value, bool findNext, bool move)
{
    return FindRowByIntColumn(GetFieldIndex(name), value, findNext, move);
}

int clsRowSet::FindRowByStrName(const clsString& name, const clsString& value, bool findNext, bool move)
{
    const int column = GetFieldIndex(name);
    // An integer field is compared by value, so "007" finds 7, which a byte comparison of the
    // texts would miss.
    if (IsIntegerLetter(GetFieldType(column)))
        return FindRowByIntColumn(column, static_cast<int>(value.ToInt64()), findNext, move);
    return FindRowByStrColumn(column, value, findNext, move);
}

// Finds the first row whose low and high fields enclose the value, both ends included: 10 to 20
// accepts 20, since the high field compares as 0.
int clsRowSet::FindRowByRange(const clsString& low, const clsString& high, const clsString& value, bool move)
{
    const int lowColumn = GetFieldIndex(low);
    const int highColumn = GetFieldIndex(high);
    const auto compare = [&](int row, int column) {
        const clsRow* r = GetRow(row);
        // As texts "9" sorts after "10", so number fields are compared as doubles. The choice is
        // made for each column on its own.
        if (IsNumericLetter(GetFieldType(column))) {
            const double field = r->GetDouble(column, ElementIndex(column, -1));
            const double number = value.ToDouble();
            return field < number ? -1 : field > number ? 1 : 0;
        }
        const clsString text = r->GetText(column, ElementIndex(column, -1));
        return TextOrder(text, value);
    };
    return FindRow(*this, false, move, [&](int row) {
        // The column tests come first, so compare never sees an unknown column; a missing bound
        // field simply matches nothing.
        return lowColumn >= 0 && highColumn >= 0 && compare(row, lowColumn) <= 0 && compare(row, highColumn) >= 0;
    });
}

// ---- array columns ----

bool clsRowSet::IsArray(int column) const { return info_.IsArrayField(column); }

int clsRowSet::SetFieldArrayIndex(int column, int index)
{
    if (column < 0 || column >= GetFieldCount()) return -1;
    // One index serves the column in every row; it is stored without being checked against any
    // row's element count.
    elementIndexes_.PutValue(column, index);
    return 0;
}

int clsRowSet::GetFieldArrayIndex(int column) const
{
    if (column < 0 || column >= GetFieldCount()) return -1;
    return ElementIndex(column, -1);
}

int clsRowSet::GetFieldArrayCount(int column, int row) const
{
    const clsRow* r = GetRow(row);
    return r ? r->GetFieldArrayCount(column) : -1;
}

// ---- whole columns and rows ----

int clsRowSet::GetMaxColumnWidth(int column) const
{
    int widest = 0;
    if (column < 0 || column >= GetFieldCount()) return 0;
    for (int i = 0; i < rows_.Count(); ++i)
        if (const clsRow* row = GetRow(i)) widest = std::max(widest, row->GetText(column, ElementIndex(column, -1)).Length());
    return widest;
}

int clsRowSet::GetAllFieldValues(clsCStrings& list) const
{
    const clsRow* row = GetRow(-3);
    if (!row) return -1;
    // Values are added to whatever the list already holds, an array column giving its selected
    // element.
    for (int c = 0; c < GetFieldCount(); ++c) list.AddValue(row->GetText(c, ElementIndex(c, -1)));
    return GetFieldCount();
}

bool clsRowSet::SetAllFieldValues(const clsCStrings& list)
{
    clsRow* row = GetRow(-3);
    if (!row) return false;
    // Columns filled from a master are neither checked nor set. They still take up a place in the
    // list, which is read by column number.
    clsCInts masterColumns;
    GetMasterDestFields(masterColumns);
    // All or nothing: one text no file carries leaves the row as it was.
    for (int c = 0; c < GetFieldCount(); ++c)
        if (masterColumns.IndexOfValue(c) < 0 && list.ValueAt(c).Length() > quilbase::kMaxStringLength) return false;
    for (int c = 0; c < GetFieldCount(); ++c) {
        if (masterColumns.IndexOfValue(c) >= 0) continue;
        row->SetText(c, list.ValueAt(c), ElementIndex(c, -1));
    }
    const clsRowSet* table = DataTable();
    // The key index counts the table's columns, so the key is tested and set in the data row, not
    // in this row, whose columns a cursor may order differently. Only a key of 0 is replaced; a
    // number given in the list stays.
    const int key = table ? table->info_.AutoIncIndex : -1;
    if (table && key >= 0 && table->GetFieldType(key) == ftInt) {
        clsRow* data = row->GetRowData();
        if (data && data->GetInt(key, 0) == 0) data->SetInt(key, table->info_.AutoIncValue, 0);
    }
    row->SetModified();
    MarkArchiveModified();
    return true;
}

int clsRowSet::GetMasterDestFields(clsCInts& columns) const
{
    for (int i = 0; i < masterSources_.Count(); ++i)
        if (const clsMaster* master = masterSources_.Get(i)) columns.AddValue(GetFieldIndex(master->DetailField));
    return columns.Count();
}

bool clsRowSet::SetPrefix(const clsString& prefix, bool keepFull)
{
    if (kind_ == kTable) {
        // An archive table's field names must stay ones its file can carry.
        clsTableInfo renamed(info_);
        // The prefix is tried on a copy, so a refusal leaves the real description unchanged.
        renamed.SetFieldPrefix(prefix, keepFull);
        if (!renamed.HasStorableFields()) return false;
    }
    info_.SetFieldPrefix(prefix, keepFull);
    return true;
}

// Rows are paired by ObjectId and not by slot: a row with the same id is overwritten, otherwise a
// new one takes that id. Rows found only here stay.
int clsRowSet::MergeRows(const clsRowSet& other)
{
    for (int i = 0; i < other.GetRowCount(); ++i) {
        const clsRow* source = other.rows_.Get(i);
        if (!source || !source->GetRowData()) continue;
        const int id = source->ObjectId;
        clsRow* target = GetRow(FindRowByIdObj(id));
        if (!target) {
            target = NewRow();
            if (!target) return 0;
            target->ObjectId = id;
            if (owner_ && id > 0) owner_->RaiseObjectId(static_cast<uint32_t>(id));
        }
        clsRowData* data = target->GetRowData();
        if (!data) return 0;
        data->CopyFrom(source->GetRowData(), 0, false);
        data->SetModified();
    }
    MarkArchiveModified();
    return 1;
}

// Each value needs a matching row, and the first one found adds its ObjectId, so ids follow the
// order of values and may repeat. One value without a match ends the search with 0, leaving the
// ids found before it in the list.
int clsRowSet::SearchValues(const clsString& field, const clsCStrings& values, int flags, clsCInts& ids)
{
    ids.Clear();
    // An empty field name searches every column, while a name that is given but unknown answers 0.
    const int column = field.IsEmpty() ? -1 : GetFieldIndex(field);
    if ((!field.IsEmpty() && column < 0) || rows_.Count() == 0) return 0;
    // An order comparison succeeds on equality, the others by a non-zero answer.
    const auto matches = [flags](const clsString& a, const clsString& b) {
        const int answer = a.Compare(b, flags);
        return (flags & quilbase::scOrder) ? answer == 0 : answer != 0;
    };
    for (int v = 0; v < values.Count(); ++v) {
        const clsString value = values.ValueAt(v);
        int found = -1;
        for (int i = 0; i < rows_.Count() && found < 0; ++i) {
            const clsRow* row = GetRow(i);
            if (!row) continue;
            if (column >= 0) {
                if (matches(value, row->GetText(column, ElementIndex(column, -1)))) found = i;
                continue;
            }
            for (int c = 0; c < GetFieldCount() && found < 0; ++c)
                if (matches(row->GetText(c, ElementIndex(c, -1)), value)) found = i;
        }
        if (found < 0) return 0;
        ids.AddValue(GetRow(found)->ObjectId);
    }
    return 1;
}

} // namespace ortanis
