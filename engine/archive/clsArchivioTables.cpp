// Listing the tables users see and searching the archive tables for values.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

namespace {

// Appends to names without clearing it, so calls for two users build one list. A null user adds
// nothing, and a table with an empty name is left out.
void ListUserTables(const clsUser* user, clsStrings& names, int folder, bool onlyBad, bool withSubFolders)
{
    if (!user) return;
    const auto& tables = user->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const clsRowSet* table = tables.GetValue(i);
        if (!table) continue;
        // A folder of -1 turns the folder test off. With folder 7 and withSubFolders false, a
        // table whose GetFolder gives 8 is skipped; with it true, IsInFolder decides.
        if (folder != -1 && !(withSubFolders ? table->IsInFolder(folder) : table->GetFolder() == folder)) continue;
        if (onlyBad && !table->GetTableInfo().Bad) continue;
        const clsString name = table->GetName();
        if (!name.IsEmpty()) names.AddCopy(name);
    }
}

} // namespace

int clsArchivio::ListTables(clsStrings& names, int folder, bool onlyBad, bool withSubFolders) const
{
    ListUserTables(currentUser_, names, folder, onlyBad, withSubFolders);
    // When both pointers name the same user a second pass would list each table twice.
    if (mainUser_ != currentUser_) ListUserTables(mainUser_, names, folder, onlyBad, withSubFolders);
    // Counts entries that names held before the call as well.
    return names.Count();
}

// For each table of the main user with a hit, appends its name to names and one group to hits: the
// number of entries found, then the entries. Results {4, 9} and {2} from two tables leave hits as
// 2, 4, 9, 1, 2. Neither list is cleared first.
int clsArchivio::SearchTablesByValues(const clsString& field, const clsStrings& values, clsStrings& names,
                                      clsCInts& hits, int mode)
{
    if (!mainUser_) return names.Count();
    clsCStrings wanted;
    for (int i = 0; i < values.Count(); ++i) wanted.AddValue(values.ValueAt(i));
    const auto& tables = mainUser_->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        clsRowSet* table = tables.GetValue(i);
        if (!table) continue;
        clsCInts found;
        table->SearchValues(field, wanted, mode, found);
        if (found.Count() == 0) continue;
        names.AddCopy(table->GetName());
        hits.AddValue(found.Count());
        hits.Append(found);
    }
    return names.Count();
}

int clsArchivio::CountTableRowsWhere(const clsString& table, const clsString& formula, bool stopAtFirst)
{
    clsRowSet* rowSet = FindRowSet(table);
    // -1 means there is no such table, which keeps it apart from a count of 0.
    return rowSet ? rowSet->CountRowsWhere(formula, stopAtFirst) : -1;
}

} // namespace ortanis

namespace ortanis {

int clsArchivio::DuplicateRecords(const clsString& table, const clsString& keyField, int keyValue, int newKeyValue,
                                  const clsString& idField, clsCInts& ids, const clsString& secondField,
                                  int secondValue, bool temporary)
{
    ids.Clear();
    // Only numbers enter the statement as values.
    const int handle = SqlQuery("select * from " + table + " where " + keyField + "=" + keyValue, 0, clsString());
    if (handle < 0) return 0;
    // Taken once before the loop, so copies made on the way cannot lengthen it.
    const int rows = SqlGetRowCount(handle);
    for (int r = 0; r < rows; ++r) {
        if (SqlDuplicateRow(handle, r, temporary) == -1) continue;
        // Read before the fields below are rewritten, so ids keeps the earlier value if idField is
        // one of them.
        ids.AddValue(SqlGetIntFieldByName(handle, idField, -1));
        // DuplicateRecord passes the same key value twice, so this step is skipped and the copy
        // keeps its key.
        if (newKeyValue != keyValue) SqlSetIntFieldByName(handle, keyField, newKeyValue, -1);
        if (secondValue != 0 && !secondField.IsEmpty()) SqlSetIntFieldByName(handle, secondField, secondValue, -1);
    }
    SqlClose(handle);
    return ids.Count();
}

int clsArchivio::DuplicateRecord(const clsString& table, const clsString& keyField, int keyValue,
                                 const clsString& secondField, int secondValue, bool temporary)
{
    clsCInts ids;
    // keyField also serves as idField, so the result is the key read after the first copy.
    if (DuplicateRecords(table, keyField, keyValue, keyValue, keyField, ids, secondField, secondValue, temporary) == 0)
        return -1;
    return ids.ValueAt(0);
}

int clsArchivio::ListRecords(const clsString& table, const clsString& field, int value, const clsString& idField,
                             clsCInts& ids, const clsString& orderFields)
{
    ids.Clear();
    clsString sql = "select * from " + table + " where " + field + "=" + value;
    if (!orderFields.IsEmpty()) sql += " order by " + orderFields;
    const int handle = SqlQuery(sql, 0, clsString());
    // A failed query gives 0 with ids empty, just like a query without matches.
    if (handle < 0) return 0;
    for (; !SqlEof(handle); SqlNext(handle)) ids.AddValue(SqlGetIntFieldByName(handle, idField, -1));
    SqlClose(handle);
    return ids.Count();
}

} // namespace ortanis
