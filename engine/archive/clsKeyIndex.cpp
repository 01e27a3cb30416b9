/*
 * Answers which row slots hold an integer value in a column, and how many rows are live, from
 * cached scans. Find builds a column's map on the second request, and Build gives up on the whole
 * column if one row does not fit. Results stay valid only while changes are reported through the
 * header's methods.
 */
#include "clsKeyIndex.h"

#include "clsRowData.h"
#include "clsRowSet.h"


namespace ortanis {

const std::vector<int>* clsKeyIndex::Find(const clsRowSet& table, int column, int value)
{
    if (table.GetFieldType(column) != ftInt) return nullptr;
    auto [at, added] = columns_.try_emplace(column);
    if (added) return nullptr;
    if (!at->second.built) {
        // Set before building, so an unusable column is not scanned again until it is forgotten.
        at->second.built = true;
        Build(table, column, at->second);
    }
    if (!at->second.usable) return nullptr;
    const auto found = at->second.byValue.find(value);
    // The empty list means no row matches, while null means the index cannot tell.
    return found == at->second.byValue.end() ? &none_ : &found->second;
}

void clsKeyIndex::Forget(int column)
{
    if (column >= 0) columns_.erase(column);
    else columns_.clear();
}

bool clsKeyIndex::Own(const clsRowSet& table, const clsRow* row)
{
    return row->GetRowData() == row && row->GetRowSet() == &table;
}

int clsKeyIndex::LiveRows(const clsRowSet& table)
{
    if (liveRows_ != kUnknown) return liveRows_;
    int live = 0;
    for (int i = 0; i < table.GetRowCount(); ++i) {
        const clsRow* row = table.GetRow(i);
        if (!row) continue;
        // The -1 is cached too, and RowAppended and LiveChanged leave it alone.
        if (!Own(table, row)) return liveRows_ = -1;
        if (!row->IsDeleted() && !row->IsMarked()) ++live;
    }
    return liveRows_ = live;
}

void clsKeyIndex::Build(const clsRowSet& table, int column, KeyColumn& out)
{
    // Only plain integer fields of the table's own data rows: their value is all an equality
    // with an integer operand compares, and their every change, of value or of state, reaches
    // the table.
    for (int i = 0; i < table.GetRowCount(); ++i) {
        const clsRow* row = table.GetRow(i);
        if (!row) continue;
        if (!Own(table, row)) {
            out.byValue.clear();
            return;
        }
        if (row->IsDeleted() || row->IsMarked()) continue;
        int value = 0;
        if (!row->PeekInt(column, value)) {
            bool present = false;
            row->WithField(column, [&present](const clsField* field) { present = field != nullptr; });
            // A row lacking the field is passed over; a field PeekInt cannot read makes the column
            // unusable.
            if (!present) continue;
            out.byValue.clear();
            return;
        }
        out.byValue[value].push_back(i);
    }
    out.usable = true;
}

} // namespace ortanis
