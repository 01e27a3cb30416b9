// Linked fields, master sources and the row text form of a row set.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"
#include "FieldConversions.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

// ---- linked fields ----

void clsRowSet::BuildLinkedFields()
{
    // Drops the built fields and joins just the definition text; the objects are made at the next
    // lookup, by MakeLinkedFields. The source table's definitions come before this set's own.
    linkedFields_.Clear(true);
    clsString text;
    // Without a source table the text starts with a comma; the empty piece this makes is skipped
    // when the text is split.
    if (const clsRowSet* source = GetSourceTable()) text = source->GetLinkedFields();
    text += ",";
    text += ownLinkedFields_;
    linkedDefinitions_ = text;
    linkedPending_ = true;
}

void clsRowSet::MakeLinkedFields() const
{
    if (!linkedPending_) return;
    // The flag is lowered and the text moved to a local before a field is built, so a lookup made
    // during the loop returns at the check above instead of splitting the text again.
    linkedPending_ = false;
    const clsString text = linkedDefinitions_;
    linkedDefinitions_.Clear();
    int pos = 0;
    const int n = text.Length();
    while (pos >= 0 && pos < n) {
        const clsString piece = clsString::NextToken(text, ',', pos, false, false);
        if (piece.IsEmpty()) continue;
        auto* field = new clsLinkedField(const_cast<clsRowSet*>(this), piece);
        const clsString name = field->GetFieldName();
        linkedFields_.AddPair(&name, field);
    }
}

// Replaces this set's own definitions and leaves the source table's alone, since BuildLinkedFields
// fetches those afresh. The result is 0 in all cases.
int clsRowSet::MergeLinkedFields(const clsString& definitions)
{
    ownLinkedFields_ = definitions;
    BuildLinkedFields();
    return 0;
}

// Gives null for a name without a linked field, which the callers below turn into an empty text, 0
// or false. BuildLinkedFields empties the list, so a pointer from here should not be kept across a
// rebuild.
clsLinkedField* clsRowSet::GetLinkedField(const clsString& field) const
{
    MakeLinkedFields();
    return linkedFields_.GetValueOf(&field);
}

clsString clsRowSet::GetLinkedFieldValue(const clsString& field, const clsString& key)
{
    clsLinkedField* linked = GetLinkedField(field);
    return linked ? linked->GetValue(key) : clsString();
}

clsString clsRowSet::GetLinkedFieldKey(const clsString& field, const clsString& text)
{
    clsLinkedField* linked = GetLinkedField(field);
    return linked ? linked->GetKey(text) : clsString();
}

int clsRowSet::ReloadLinkedField(const clsString& field, int row)
{
    clsLinkedField* linked = GetLinkedField(field);
    return linked ? linked->Reload(row) : 0;
}

int clsRowSet::GetLinkedFieldValues(const clsString& field, clsStrings& list) const
{
    // Emptied before the lookup, so an unknown field leaves an empty list and a count of 0 rather
    // than earlier entries.
    list.Clear(true);
    if (const clsLinkedField* linked = GetLinkedField(field)) {
        const clsStrings& cache = linked->GetCache();
        for (int i = 0; i < cache.Count(); ++i) list.Put(cache.KeyAt(i), cache.ValueAt(i), false, false);
    }
    return list.Count();
}

// ---- row text ----

namespace {

// The quoted form of a header name: double quotes, an inner double quote doubled.
clsString HeaderName(const clsString& name) { return name.Quote('"'); }

// Follows the double-quoted items of a line while lines are appended to it, each byte looked at
// once, so that an item left open over many lines costs no more than its length.
class QuotedItems {
public:
    // Whether the line, read on from where the last call stopped, ends inside a quoted item.
    bool EndsInside(const clsString& line)
    {
        const int n = line.Length();
        // Goes on at read_, so the line may only grow between calls; a line changed before that
        // point would be misjudged.
        for (; read_ < n; ++read_) {
            const char c = line[read_];
            if (inside_) {
                if (c != '"') continue;
                // A quote at the very end closes the item unless the next line doubles it.
                if (read_ + 1 == n) return false;
                // In "a""b" the two middle quotes are one quote of the text: both are stepped over
                // and the item stays open.
                if (line[read_ + 1] == '"') {
                    ++read_;
                    continue;
                }
                inside_ = false;
                // After the closing quote the rest of the piece is plain, so a further quote
                // before the next tab opens nothing.
                itemStart_ = false;
            } else if (c == '\t') {
                itemStart_ = true;
            } else {
                // A quote opens an item just at the start of a piece: 5" pipe is plain text and
                // does not pull in the next line.
                if (itemStart_ && c == '"') inside_ = true;
                itemStart_ = false;
            }
        }
        return inside_;
    }

private:
    // The first byte not yet settled. A quote that ends the line is left unsettled, with inside_
    // still true, because its meaning depends on the byte that may follow.
    int read_ = 0;
    bool inside_ = false;
    bool itemStart_ = true;
};

// The first row of each key of the key column: a keyed import looks each line's key up here
// instead of walking the rows.
class KeyRows {
public:
    // Keeps the lowest row index for a key, whatever the order of the calls. Entries are not
    // removed when a row's key changes, so a row found here must be checked against its present
    // key.
    void Note(int key, int row)
    {
        const auto [at, added] = rows_.emplace(key, row);
        if (!added && row < at->second) at->second = row;
    }
    int Find(int key) const
    {
        const auto at = rows_.find(key);
        return at == rows_.end() ? -1 : at->second;
    }

private:
    std::unordered_map<int, int> rows_;
};

clsString Unquoted(const clsString& text)
{
    clsString s(text);
    s.Unquote(true, 0);
    return s;
}

// A line's pieces at its tabs, a tab inside a double-quoted piece (an inner quote doubled)
// being part of it; a tab at the very end starts no piece.
std::vector<clsString> SplitKeepingQuotedTabs(const clsString& line)
{
    std::vector<clsString> pieces;
    const int n = line.Length();
    int start = 0;
    while (true) {
        int at = start;
        // A quoted piece is scanned to its closing quote first, so its tabs do not split it:
        // "a<tab>b"<tab>c gives two pieces, the first with its quotes still on. If the quote is
        // never closed, the piece runs to the end of the line.
        if (at < n && line[at] == '"') {
            for (++at; at < n; ++at) {
                if (line[at] != '"') continue;
                if (at + 1 < n && line[at + 1] == '"') ++at;
                else break;
            }
        }
        while (at < n && line[at] != '\t') ++at;
        clsString piece;
        piece.Append(line.c_str() + start, at - start);
        pieces.push_back(piece);
        // With a<tab><tab> the pieces are "a" and an empty one; the last tab adds none. An empty
        // line gives one empty piece.
        if (at + 1 >= n) break;
        start = at + 1;
    }
    return pieces;
}

} // namespace

// Appends to the list without clearing it first, so a caller may put lines of its own in front.
bool clsRowSet::SaveToList(clsCStrings& list, bool trim, int separatorCode, bool selectedOnly, const clsCInts* rows,
                           bool header, const clsString& arraySeparator, TextBreaks breaks)
{
    if (header) {
        clsString line;
        for (int c = 0; c < GetFieldCount(); ++c) {
            if (c > 0) line.AppendChar('\t');
            line += HeaderName(GetFieldName(c));
        }
        list.AddValue(line);
    }
    // With selectedOnly the entries of rows are row indexes, exported in their given order; a null
    // rows then exports no data row.
    const int count = selectedOnly ? (rows ? rows->Count() : 0) : rows_.Count();
    for (int i = 0; i < count; ++i) {
        const int r = selectedOnly ? rows->ValueAt(i) : i;
        const clsRow* row = GetRow(r);
        // Deleted rows are gone for the user; temporary ones were never data.
        if (!row || row->IsMarked() || row->IsDeleted()) continue;
        clsString line;
        // Another separator code, or a row that fails to export, still adds an empty line, so the
        // lines stay in step with the rows exported.
        if (separatorCode == 0 || separatorCode == 1)
            if (!row->ExportLine(line, trim, separatorCode, arraySeparator, breaks)) line.Clear();
        list.AddValue(line);
    }
    return true;
}

bool clsRowSet::SaveToTxt(const clsString& path, bool trim, int separatorCode, bool selectedOnly, const clsCInts* rows,
                          bool header, const clsString& arraySeparator)
{
    clsCStrings list;
    SaveToList(list, trim, separatorCode, selectedOnly, rows, header, arraySeparator);
    return list.SaveToFile(path, "\r\n", true);
}

// Walks the rows from the start and makes the first match the current row; without a match it sets
// no current row and returns -1.
int clsRowSet::FindKeyRow(int column, int key)
{
    for (int r = FindNext(0); r >= 0; r = FindNext(r + 1)) {
        if (GetIntFieldByColumn(column, r, 0) == key) {
            currentRow_ = r;
            return r;
        }
    }
    return -1;
}

std::vector<clsTextRow> clsRowSet::ReadTextRows(const clsCStrings& list, int from, const clsString& joiner,
                                                bool keepQuotedTabs)
{
    std::vector<clsTextRow> rows;
    for (int item = std::max(from, 0); item < list.Count(); ++item) {
        clsString line = list.ValueAt(item);
        // A quoted text that held a line break was cut there when the lines were read.
        QuotedItems quotes;
        // Joins lines until the quoted item closes: 1<tab>"a followed by b" becomes one row, with
        // the joiner where the break was. An item that is never closed takes in the rest of the
        // list.
        while (quotes.EndsInside(line) && item + 1 < list.Count()) {
            line += joiner;
            line += list.ValueAt(++item);
        }
        if (line.IsEmpty()) continue;
        clsTextRow row;
        // Counts the rows kept, from 1, not the lines: empty lines get no number and joined lines
        // share one.
        row.number = static_cast<int>(rows.size()) + 1;
        row.pieces = keepQuotedTabs ? SplitKeepingQuotedTabs(line) : clsRow::SplitAtTabs(line);
        rows.push_back(std::move(row));
    }
    return rows;
}

// Finds where the table's key column stands among this set's columns. If the key is table column 0
// and the set shows table columns 1 and 0, the result is 1. It is -1 when there is no key or the
// set does not show it; if several columns show it, the last counts.
int clsRowSet::CursorKeyColumn() const
{
    const int tableKey = GetKeyColumn();
    int cursorKey = -1;
    for (int c = 0; tableKey >= 0 && c < GetFieldCount(); ++c)
        if (GetSourceColumn(c) == tableKey) cursorKey = c;
    return cursorKey;
}

// Adds one map entry per header name, so map must come in empty. An entry is the table's column
// number, or -1 for an unknown name, while keyPosition is the place of the key's piece in a line,
// or -1.
void clsRowSet::ReadHeader(const clsString& names, clsCInts& map, int& keyPosition) const
{
    const int cursorKey = CursorKeyColumn();
    keyPosition = -1;
    int pos = 0;
    for (int i = 0; pos >= 0 && pos < names.Length(); ++i) {
        const int column = GetFieldIndex(Unquoted(clsString::NextToken(names, '\t', pos, false, false)));
        map.AddValue(column >= 0 ? GetSourceColumn(column) : -1);
        if (column >= 0 && column == cursorKey) keyPosition = i;
    }
}

int clsRowSet::ImportRows(const std::vector<clsTextRow>& rows, bool trim, const clsString& arraySeparator,
                          const clsCInts* map, int keyPosition, std::vector<int>* ids, TextBreaks breaks)
{
    const int tableKey = GetKeyColumn();
    const int cursorKey = CursorKeyColumn();
    KeyRows keyRows;
    // The index is built once, before the first line is imported. A keyPosition of 0 or more
    // requires that this set shows the key, as cursorKey is used here unchecked.
    if (keyPosition >= 0)
        for (int r = FindNext(0); r >= 0; r = FindNext(r + 1)) keyRows.Note(GetIntFieldByColumn(cursorKey, r, 0), r);
    int imported = 0;
    for (const clsTextRow& text : rows) {
        int r = -1;
        if (keyPosition >= 0 && keyPosition < static_cast<int>(text.pieces.size())) {
            clsString keyText = Unquoted(text.pieces[static_cast<size_t>(keyPosition)]);
            keyText.Trim(' ', true, false);
            const int key = TextToInt(keyText);
            // A key of 0 or less matches no row, so the line becomes a new row, as does a line too
            // short to reach the key's piece.
            if (key > 0) {
                r = keyRows.Find(key);
                // A row whose key this import changed is found the slow way.
                if (r >= 0 && GetIntFieldByColumn(cursorKey, r, 0) == key) currentRow_ = r;
                else if (r >= 0) r = FindKeyRow(cursorKey, key);
            }
        }
        if (r < 0) r = NewDataRow(false);
        clsRow* row = GetRow(r);
        if (!row) continue;
        row->ImportPieces(text.pieces, trim, arraySeparator, map != nullptr, map, tableKey, breaks);
        ApplyMasterSources(r);
        // Notes the key the row holds after the import, so that a later line with the same key
        // updates this row instead of adding another.
        if (keyPosition >= 0) keyRows.Note(GetIntFieldByColumn(cursorKey, r, 0), r);
        // One id per imported line, in line order; a row updated by two lines is listed twice.
        if (ids) ids->push_back(GetRowIdObj(r));
        ++imported;
    }
    if (imported > 0) MarkArchiveModified();
    return imported;
}

int clsRowSet::MergeTextRows(const clsString& header, const std::vector<clsTextRow>& rows, bool trim,
                             const clsString& arraySeparator, std::vector<int>* ids, TextBreaks breaks)
{
    clsCInts map;
    int keyPosition = -1;
    ReadHeader(header, map, keyPosition);
    const int imported = ImportRows(rows, trim, arraySeparator, &map, keyPosition, ids, breaks);
    // A set that comes from a query is run again after the import, when the ids have already been
    // collected.
    if (auto* cursor = dynamic_cast<clsSqlRowSet*>(this); cursor && !GetQuery().IsEmpty()) cursor->Rerun();
    return imported;
}

int clsRowSet::MergeFromList(const clsCStrings& list, bool trim, const clsString& arraySeparator, bool header,
                             bool clear, bool pivot)
{
    if (clear) {
        // A set that shows another table's data has that table emptied as well as itself; the
        // comparison keeps a table from being cleared twice.
        if (clsRowSet* table = DataTable(); table && table != this) table->ClearRows();
        ClearRows();
        MarkArchiveModified();
    }
    int item = 0;
    clsCInts map;
    // Without a header the pieces are the columns, the key's piece at the key's own place.
    int keyPosition = CursorKeyColumn() >= 0 ? GetKeyColumn() : -1;
    // The header line, if present, is taken first and the pivot headings come from the line after
    // it. ReadHeader also replaces the key position assumed above.
    if (header) ReadHeader(list.ValueAt(item++), map, keyPosition);
    clsCStrings headings;
    if (pivot) {
        const clsString line = list.ValueAt(item++);
        int pos = 0;
        while (pos >= 0 && pos < line.Length()) {
            clsString heading = Unquoted(clsString::NextToken(line, '\t', pos, false, false));
            if (trim) heading.Trim(' ', true, false);
            headings.AddValue(heading);
        }
    }
    // Line breaks inside quoted items become the array separator, in keeping with the AsSeparator
    // mode given to the import below.
    const std::vector<clsTextRow> rows = ReadTextRows(list, item, arraySeparator, false);
    int imported = 0;
    if (pivot) {
        const int tableKey = GetKeyColumn();
        for (const clsTextRow& text : rows) {
            for (size_t i = 1; i < text.pieces.size(); ++i) {
                const int r = NewDataRow(false);
                clsRow* row = GetRow(r);
                if (!row) continue;
                // Each value cell becomes a row. With the headings Region, Jan, Feb and the line
                // North, 5, 7 the rows are Jan, North, Region, 5 and Feb, North, Region, 7. With
                // an empty first heading they are Jan, North, 5 and Feb, North, 7.
                std::vector<clsString> made{headings.ValueAt(static_cast<int>(i)), text.pieces.front()};
                if (!headings.ValueAt(0).IsEmpty()) made.push_back(headings.ValueAt(0));
                made.push_back(text.pieces[i]);
                row->ImportPieces(made, trim, arraySeparator, false, nullptr, tableKey, TextBreaks::AsSeparator);
                ++imported;
            }
        }
        if (imported > 0) MarkArchiveModified();
    } else {
        imported = ImportRows(rows, trim, arraySeparator, header ? &map : nullptr, keyPosition, nullptr,
                              TextBreaks::AsSeparator);
    }
    // Does not depend on the number imported, so a query's rows are also refreshed after a clear
    // that no new row followed.
    if (auto* cursor = dynamic_cast<clsSqlRowSet*>(this); cursor && !GetQuery().IsEmpty()) cursor->Rerun();
    return imported;
}

// Returns false, with both output texts untouched, when the field has no link or the link names no
// table.
bool clsRowSet::GetLinkTarget(const clsString& field, clsString& table, clsString& keyField) const
{
    const clsLinkedField* link = GetLinkedField(field);
    if (!link || link->GetTable().IsEmpty()) return false;
    table = link->GetTable();
    keyField = link->GetKeyField();
    return true;
}

bool clsRowSet::LinkOffers(const clsString& field, int row, const clsString& key)
{
    clsLinkedField* link = GetLinkedField(field);
    // Without a link, a linked table or an owner to run the query there is nothing to test
    // against, and the key is accepted.
    if (!link || link->GetTable().IsEmpty() || !owner_) return true;
    // The row the key names, among those the link offers the row (its order does not matter)...
    clsString query = link->BuildQuery(row);
    // The order goes first because conditions are appended at the end: where active=1 order by
    // name becomes where active=1 and id=7 for key 7. Words inside quotes are not taken for
    // clauses.
    if (const int order = query.FindOutsideQuotes(" order by ", 0, '\'', '"'); order >= 0) query.Truncate(order);
    query += query.FindOutsideQuotes(" where ", 0, '\'', '"') >= 0 ? " and " : " where ";
    query += link->GetKeyField() + "=" + clsLinkedField::SqlLiteral(key);
    // ...that shares the fields the master sources fill, where its table has them.
    clsTableInfo target;
    const bool known = owner_->GetTableInfo(link->GetTable(), target);
    for (int i = 0; known && i < masterSources_.Count(); ++i) {
        const clsMaster* master = masterSources_.Get(i);
        // A condition on a field the linked table lacks would make the query fail, so such a
        // master source is passed over.
        if (!master || target.GetFieldIndex(master->DetailField) < 0) continue;
        query += " and " + master->DetailField + "=" +
                 clsLinkedField::SqlLiteral(GetTextFieldByName(master->DetailField, row, -1));
    }
    const int handle = owner_->SqlQuery(query, clsArchivio::omExecute, clsString());
    // A query that cannot be run counts as not offered, unlike the missing link above.
    if (handle < 0) return false;
    // The count is read before the handle is closed, and the close is reached whether or not a row
    // was found.
    const bool found = owner_->SqlGetRowCount(handle) > 0;
    owner_->SqlClose(handle);
    return found;
}

int clsRowSet::MergeFromTxt(const clsString& path, bool trim, const clsString& arraySeparator, bool header, bool clear,
                            bool pivot)
{
    clsCStrings list;
    // -1 tells a file that could not be loaded from one that gave no rows, which returns 0.
    if (!list.LoadTextLines(path)) return -1;
    return MergeFromList(list, trim, arraySeparator, header, clear, pivot);
}

} // namespace ortanis
