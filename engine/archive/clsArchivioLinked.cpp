// Linked fields, master sources, row variables and the row text form of cursors.
#include "clsArchivio.h"
#include "clsRowSet.h"

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

// The list is emptied before the handle is looked up, so a handle without a row set leaves it
// empty rather than holding old entries. The result is 0 on both paths and tells the caller
// nothing; only the list does.
int clsArchivio::SqlGetLinkedFields(int handle, clsStrings& list) const
{
    list.Clear(true);
    const clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    list.Split(r->GetLinkedFields(), ',');
    return 0;
}

clsString clsArchivio::SqlGetLinkedFields(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetLinkedFields() : clsString();
}

// A handle that finds no row set is ignored silently, and the caller gets no sign that the text
// was not stored.
void clsArchivio::SqlSetLinkedFields(int handle, const clsString& text)
{
    if (clsRowSet* r = GetRowSet(handle)) r->SetLinkedFields(text);
}

// Looks the row set up by table name through FindRowSet, where the Sql variants go by handle. An
// unknown table gives an empty text, the same answer as a table without linked fields.
clsString clsArchivio::GetLinkedFields(const clsString& table) const
{
    const clsRowSet* r = FindRowSet(table);
    return r ? r->GetLinkedFields() : clsString();
}

void clsArchivio::SetLinkedFields(const clsString& table, const clsString& text)
{
    if (clsRowSet* r = FindRowSet(table)) r->SetLinkedFields(text);
}

void clsArchivio::SetOrderBy(const clsString& table, const clsString& text)
{
    if (clsRowSet* r = FindRowSet(table)) r->SetOrderBy(text);
}

clsString clsArchivio::SqlGetLinkedFieldValue(int handle, const clsString& field, const clsString& key)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetLinkedFieldValue(field, key) : clsString();
}

clsString clsArchivio::SqlGetLinkedFieldKey(int handle, const clsString& field, const clsString& text)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetLinkedFieldKey(field, text) : clsString();
}

int clsArchivio::SqlReloadLinkedField(int handle, const clsString& field, int row)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->ReloadLinkedField(field, row) : 0;
}

int clsArchivio::SqlGetLinkedFieldValues(int handle, const clsString& field, clsStrings& list) const
{
    const clsRowSet* r = GetRowSet(handle);
    if (!r) {
        // No row set is there to fill the list, so it is cleared here to keep a caller from
        // reading stale values beside the 0.
        list.Clear(true);
        return 0;
    }
    return r->GetLinkedFieldValues(field, list);
}

// A missing row set gives -1 here, while SqlReloadLinkedField gives 0 for it.
int clsArchivio::SqlMergeLinkedFields(int handle, const clsString& definitions)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->MergeLinkedFields(definitions) : -1;
}

void clsArchivio::SqlClearMasterSources(int handle)
{
    if (clsRowSet* r = GetRowSet(handle)) r->GetMasterSources().Clear(true, false);
}

bool clsArchivio::SqlAddMasterSource(int handle, const clsMaster& master)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return false;
    // The row set gets a heap copy, so the caller keeps ownership of the master it passed in.
    auto* copy = new clsMaster(master);
    if (r->GetMasterSources().Add(copy) < 0) {
        // A negative index means the list did not take the copy, so it is still owned here and
        // would leak.
        delete copy;
        return false;
    }
    return true;
}

int clsArchivio::SqlAddVariables(int handle, const clsString& prefix)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->AddRowVariables(prefix, -3) : -1;
}

// Array elements are joined with arraySeparator_, which FinishLoad takes from the ARRAY_SEPARATOR
// option as a character code: 59 gives ";", and an empty option or code 0 gives a newline.
bool clsArchivio::SqlSaveToList(int handle, clsCStrings& list, bool trim, int separatorCode, bool selectedOnly,
                                const clsCInts* rows, bool header)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->SaveToList(list, trim, separatorCode, selectedOnly, rows, header, arraySeparator_);
}

bool clsArchivio::SqlSaveToTxt(int handle, const clsString& path, bool trim, int separatorCode, bool selectedOnly,
                               const clsCInts* rows, bool header)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->SaveToTxt(path, trim, separatorCode, selectedOnly, rows, header, arraySeparator_);
}

// Only a positive count is success, so a merge that returns 0 reads as false, just like a missing
// row set.
bool clsArchivio::SqlMergeFromList(int handle, const clsCStrings& list, bool trim, bool header, bool clear, bool pivot)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->MergeFromList(list, trim, arraySeparator_, header, clear, pivot) > 0;
}

// Uses TextBreaks::Kept as SqlMergeTextLines does, so both directions treat breaks alike.
bool clsArchivio::SqlSaveTextLines(int handle, clsCStrings& list, bool trim, bool header)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->SaveToList(list, trim, 0, false, nullptr, header, arraySeparator_, TextBreaks::Kept);
}

int clsArchivio::SqlMergeTextLines(int handle, const clsCStrings& lines, bool trim, bool keepQuotedTabs,
                                   clsCInts& ids)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r || lines.Count() < 1) return -1;
    std::vector<int> made;
    const int imported = r->MergeTextRows(lines.ValueAt(0), clsRowSet::ReadTextRows(lines, 1, "\r\n", keepQuotedTabs),
                                          trim, arraySeparator_, &made, TextBreaks::Kept);
    // The new ids are added behind whatever the caller's list already holds.
    for (const int id : made) ids.AddValue(id);
    return imported;
}

bool clsArchivio::SqlGetLinkTarget(int handle, const clsString& field, clsString& table, clsString& keyField) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r && r->GetLinkTarget(field, table, keyField);
}

bool clsArchivio::SqlLinkOffers(int handle, const clsString& field, int row, const clsString& key)
{
    clsRowSet* r = GetRowSet(handle);
    // A missing row set answers true here, unlike in SqlGetLinkTarget, so it does not count as a
    // refusal of the key.
    return !r || r->LinkOffers(field, row, key);
}

bool clsArchivio::SqlMergeFromTxt(int handle, const clsString& path, bool trim, bool header, bool clear, bool pivot)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->MergeFromTxt(path, trim, arraySeparator_, header, clear, pivot) > 0;
}

} // namespace ortanis
