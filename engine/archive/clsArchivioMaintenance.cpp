// Table and column maintenance reached through the archive: the row set of a handle or table
// name does the work; whole tables are duplicated, counted and merged from another archive here.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <sys/stat.h>

#include <vector>

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;

// ---- fields ----

int clsArchivio::SqlAddField(int handle, const clsString& name, char type, const clsString& formula, bool second)
{
    // A handle that GetRowSet cannot resolve gives -1 rather than 0, so a caller can tell a
    // missing row set from a result of 0. The same guard opens the other handle-based forwarders
    // below; keep it, since they dereference the pointer straight after.
    clsRowSet* r = GetRowSet(handle);
    return r ? r->AddField(name, type, formula, second) : -1;
}

// Same work as SqlAddField, but the row set is looked up by table name instead of by handle. Both
// paths end in the same row set method, so a change to the arguments has to be made in both.
int clsArchivio::AddField(const clsString& table, const clsString& name, char type, const clsString& formula,
                          bool second)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->AddField(name, type, formula, second) : -1;
}

// Here a missing row set gives 0, unlike the -1 of SqlAddField, so the result alone does not tell
// an unknown handle from an update that returned 0.
int clsArchivio::SqlUpdateField(int handle, const clsString& field, const clsString& formula, int flags,
                                const clsCInts* rows)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->UpdateField(field, formula, flags, rows) : 0;
}

int clsArchivio::UpdateField(const clsString& table, const clsString& field, const clsString& formula, int flags,
                             const clsCInts* rows)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->UpdateField(field, formula, flags, rows) : 0;
}

int clsArchivio::SqlSplitColumn(int handle, const clsString& field, char separator, bool allRows, const clsCInts* rows)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->SplitColumn(field, separator, allRows, rows) : 0;
}

int clsArchivio::SplitColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                             const clsCInts* rows)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->SplitColumn(field, separator, allRows, rows) : 0;
}

int clsArchivio::RemoveField(const clsString& table, const clsString& field)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->RemoveField(field) : 0;
}

// The row set answers with a bool, which is turned into 1 or 0. An unknown table and a refused
// rename both give 0.
int clsArchivio::RenameField(const clsString& table, const clsString& field, const clsString& newName)
{
    clsRowSet* r = FindRowSet(table);
    return r && r->RenameField(field, newName) ? 1 : 0;
}

bool clsArchivio::ExchangeFields(const clsString& table, int a, int b)
{
    clsRowSet* r = FindRowSet(table);
    return r && r->ExchangeFields(a, b);
}

bool clsArchivio::SqlExchangeFields(int handle, int a, int b)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->ExchangeFields(a, b);
}

bool clsArchivio::SqlMoveField(int handle, int from, int to)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->MoveField(from, to);
}

bool clsArchivio::SqlMoveRow(int handle, int from, int to, const clsString& orderField)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->MoveRow(from, to, orderField);
}

bool clsArchivio::MoveRow(const clsString& table, int from, int to, const clsString& orderField)
{
    clsRowSet* r = FindRowSet(table);
    return r && r->MoveRow(from, to, orderField);
}

// Trims the tables in the main user's index; tables held only in another user's index are not
// reached. Without a main user there is nothing to trim, which counts as success and leaves the
// archive unmarked. Otherwise it is marked modified even if no row was removed.
bool clsArchivio::TrimAll()
{
    if (!mainUser_) return true;
    const clsUser::TableIndex& index = mainUser_->GetTables();
    for (int i = 0; i < index.Count(); ++i)
        if (clsRowSet* table = index.GetValue(i)) table->TrimRows();
    SetModified();
    return true;
}

bool clsArchivio::SqlIsArray(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r && r->IsArray(column);
}

int clsArchivio::SqlSetFieldArrayIndex(int handle, int column, int index)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->SetFieldArrayIndex(column, index) : -1;
}

int clsArchivio::SqlGetFieldArrayIndex(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetFieldArrayIndex(column) : -1;
}

// -1 means the handle has no row set, which keeps it apart from a count of 0.
int clsArchivio::SqlGetFieldArrayCount(int handle, int column, int row) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetFieldArrayCount(column, row) : -1;
}

int clsArchivio::SqlGetMaxColumnWidth(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetMaxColumnWidth(column) : 0;
}

bool clsArchivio::SqlSetPrefix(int handle, const clsString& prefix, bool keepFull)
{
    clsRowSet* r = GetRowSet(handle);
    return r && r->SetPrefix(prefix, keepFull);
}

// ---- find rows ----

int clsArchivio::SqlFindRowByRange(int handle, const clsString& low, const clsString& high, const clsString& value,
                                   bool, bool move)
{
    // For the find methods here, -1 is the answer when the handle has no row set. The move flag is
    // handed on to the row set, which does the search.
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByRange(low, high, value, move) : -1;
}

int clsArchivio::SqlFindRowByIntColumn(int handle, int column, int value, bool findNext, bool move)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByIntColumn(column, value, findNext, move) : -1;
}

int clsArchivio::SqlFindRowByStrColumn(int handle, int column, const clsString& value, bool findNext, bool move)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByStrColumn(column, value, findNext, move) : -1;
}

int clsArchivio::SqlFindRowByIntName(int handle, const clsString& name, int value, bool findNext, bool move)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByIntName(name, value, findNext, move) : -1;
}

int clsArchivio::SqlFindRowByStrName(int handle, const clsString& name, const clsString& value, bool findNext,
                                     bool move)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByStrName(name, value, findNext, move) : -1;
}

int clsArchivio::SqlFindRowByColumns(int handle, const clsCInts& columns, const clsCInts& values, bool findNext,
                                     bool move)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByColumns(columns, values, findNext, move) : -1;
}

// ---- current-row values ----

int clsArchivio::SqlGetMasterDestFields(int handle, clsCInts& columns)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetMasterDestFields(columns) : 0;
}

void clsArchivio::SqlSetAllFieldValues(int handle, const clsCStrings& list)
{
    // There is no result to report, so an unknown handle is ignored silently.
    if (clsRowSet* r = GetRowSet(handle)) r->SetAllFieldValues(list);
}

int clsArchivio::SqlGetAllFieldValues(int handle, clsCStrings& list)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetAllFieldValues(list) : -1;
}

// ---- whole tables ----

namespace {

// A number as SQL text takes only a sign, digits and one decimal point.
bool IsPlainNumber(const clsString& text)
{
    // Digits are counted so that a lone "-" or "." is refused. "-12.5" passes with three digits,
    // "1.2.3" fails at its second point, and "+5" and "1e5" fail at the first character outside
    // the allowed set.
    int digits = 0;
    bool point = false;
    for (int i = 0; i < text.Length(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '-' && i == 0) continue;
        else if (c == '.' && !point) point = true;
        else return false;
    }
    return digits > 0;
}

clsString QuotedLiteral(const clsString& value)
{
    // Inner quotes are doubled so that the value cannot end the literal early: O'Brien becomes
    // 'O''Brien'. An empty value becomes two quotes, which is still a complete literal.
    clsString out("'");
    out += value.Replaced("'", "''");
    out.AppendChar('\'');
    return out;
}

} // namespace

// Runs a query for the one field and writes through its cursor, where that field is column 0. The
// table, field and condition go into the statement as they are, so the caller must pass valid SQL
// text. False means the query gave no row set; a condition that matches no row still returns true.
bool clsArchivio::SetIntFields(const clsString& table, const clsString& field, const clsString& where, int value)
{
    const int handle = SqlQuery("select " + field + " from " + table + " where " + where, omQuery, clsString());
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return false;
    for (int row = 0; row < cursor->GetRowCount(); ++row) cursor->SetIntFieldByColumn(0, value, row, 0);
    SqlClose(handle);
    return true;
}

// Works as SetIntFields does. The new value is written through the cursor and never becomes part
// of the statement, so it needs no quoting; only the condition has to be prepared by the caller.
bool clsArchivio::SetTextFields(const clsString& table, const clsString& field, const clsString& where,
                                const clsString& value)
{
    const int handle = SqlQuery("select " + field + " from " + table + " where " + where, omQuery, clsString());
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return false;
    for (int row = 0; row < cursor->GetRowCount(); ++row) cursor->SetTextFieldByColumn(0, value, row, 0);
    SqlClose(handle);
    return true;
}

// Builds the condition from the table's key fields and hands it to SetTextFields. The keys must
// come in the order of KeyFields. With key fields A (a number) and B (text) and keys 7 and x'y,
// the condition is A=7 and B='x''y'.
bool clsArchivio::SetTextFieldsByPrimaryKey(const clsString& table, const clsString& field, const clsCStrings& keys,
                                            const clsString& value)
{
    clsTableInfo info;
    if (!GetTableInfo(table, info)) return false;
    const clsCStrings names(info.KeyFields, ',', true, 0, true);
    clsString condition;
    // Counts the keys used, apart from the name index: an empty name is skipped without using up a
    // key, so the later keys still meet their own fields.
    int n = 0;
    for (int i = 0; i < names.Count(); ++i) {
        const clsString name = names.ValueAt(i);
        if (name.IsEmpty()) continue;
        const clsString key = keys.ValueAt(n++);
        const char type = info.GetFieldType(name);
        // Values never widen the statement: text is quoted, a number must be one.
        const bool text = type == 'T' || type == 't' || !IsPlainNumber(key);
        if (!condition.IsEmpty()) condition += " and ";
        condition += name + "=" + (text ? QuotedLiteral(key) : key);
    }
    // A table without key fields would leave the where clause empty, so the call is refused before
    // any query runs.
    if (condition.IsEmpty()) return false;
    return SetTextFields(table, field, condition, value);
}

// Creates an empty table with the source's description under the new name. Rows are not copied, so
// a call with structure false returns 0 and creates nothing.
int clsArchivio::DuplicateTable(const clsString& source, const clsString& newName, bool structure)
{
    if (source.IsEmpty() || newName.IsEmpty() || !structure) return 0;
    clsTableInfo info;
    if (!GetTableInfo(source, info)) return 0;
    info.Name = newName;
    // The description was taken from a table that may hold rows; the new one starts with none, so
    // the count must not come along.
    info.RowCount = 0;
    return CreateTable(info) ? 1 : 0;
}

// Kind 0 gives the number of entries in the main user's index, kind 1 the sum of their row counts.
// Other kinds, or no main user, give 0.
int clsArchivio::GetStatistic(int kind) const
{
    if (!mainUser_ || (kind != 0 && kind != 1)) return 0;
    const clsUser::TableIndex& index = mainUser_->GetTables();
    if (kind == 0) return index.Count();
    int rows = 0;
    for (int i = 0; i < index.Count(); ++i)
        if (const clsRowSet* table = index.GetValue(i)) rows += table->GetRowCount();
    return rows;
}

// Loads a second archive and merges its wanted tables into this one. It works in two passes: the
// first only checks, the second changes this archive, so a table refused by the check leaves
// everything here as it was. 0 means nothing was taken.
int clsArchivio::MergeArchive(const clsString& path, const clsString& tables)
{
    // A missing file would load as a new empty archive: nothing was read.
    struct stat st;
    if (path.IsEmpty() || ::stat(path.c_str(), &st) != 0) return 0;
    clsArchivio other;
    clsLoadArchive options;
    // The other file is opened with this archive's own key, so a file kept under a different key
    // is not catered for.
    options.Key = key_;
    options.CreateSystemTables = false;
    // Nothing is taken of a damaged file: not what it held, and not a name the load had to give a
    // table or field the file held under one no save could write.
    if (other.LoadArchive(path, options) != 1 || other.IsCorrupted()) return 0;
    const clsCStrings listed(tables, ',', true);
    const bool all = tables.IsEmpty();
    clsUser* user = other.GetCurrentUser();
    if (!user) return 0;
    // The other archive's tables as its current user finds them: private ones, then the main user's.
    const clsUser::TableIndex& index = other.GetMainUser()->GetTables();
    // Both passes use this one test, so the tables checked are the tables merged. Names are
    // compared without regard to case, and an empty list means all tables; bad row sets are left
    // out even when named.
    const auto wanted = [&](const clsRowSet* source) {
        if (!source || source->IsBad()) return false;
        bool named = all;
        for (int n = 0; !named && n < listed.Count(); ++n) named = listed.ValueAt(n).CompareNoCase(source->GetName()) == 0;
        return named;
    };
    // A table this archive could not save is not taken, nor anything else of the file: a save
    // would fail for it from then on.
    for (int i = 0; i < index.Count(); ++i) {
        const clsRowSet* source = index.GetValue(i);
        if (!wanted(source)) continue;
        const clsString name = source->GetName();
        // The description matters only for a table that has to be created here; one that already
        // exists keeps its own and just receives rows. The name is checked in either case.
        if (clsTableInfo::HoldsNul(name) || (!FindRowSet(name) && !source->GetTableInfo().IsStorable())) return 0;
    }
    for (int i = 0; i < index.Count(); ++i) {
        const clsRowSet* source = index.GetValue(i);
        if (!wanted(source)) continue;
        const clsString name = source->GetName();
        clsRowSet* target = FindRowSet(name);
        if (!target) {
            clsTableInfo info = source->GetTableInfo();
            // The table is created empty and then filled by MergeRows below, the same way as a
            // table that was already here.
            info.RowCount = 0;
            // A table that cannot be created is skipped alone; the others are still merged and the
            // result is still 1.
            if (!CreateTable(info)) continue;
            target = FindRowSet(name);
        }
        if (target) target->MergeRows(*source);
    }
    // The other archive's deleted-object ids are not stable between loads: no table is removed by them.
    SetModified();
    return 1;
}

// Gives the current user an empty private copy of each listed main-user table. A name that is
// empty, unknown to the main user or already in the current user's index is skipped, so a repeated
// name or a second call adds nothing. The result is 1 even when no table was created.
int clsArchivio::CreateUserTables(const clsString& tables)
{
    if (!currentUser_ || !mainUser_) return 0;
    const clsCStrings names(tables, ',', true);
    for (int i = 0; i < names.Count(); ++i) {
        const clsString name = names.ValueAt(i);
        if (name.IsEmpty() || currentUser_ == mainUser_ || currentUser_->GetTables().GetValueOf(&name)) continue;
        const clsRowSet* source = mainUser_->GetTables().GetValueOf(&name);
        if (!source) continue;
        clsTableInfo info = source->GetTableInfo();
        info.UserTable = true;
        info.RowCount = 0;
        auto* copy = new clsRowSet(this, clsRowSet::kTable);
        copy->ApplyTableInfo(info);
        // DeleteUserTables picks its tables by this flag, so the copy must carry it.
        copy->GetTableInfo().UserTable = true;
        // Until the index accepts the copy, nothing else refers to it, so a refusal means it is
        // deleted here.
        if (currentUser_->GetTables().AddPair(&name, copy) < 0) {
            delete copy;
            continue;
        }
        // The copy is already in the user's index at this point. If no handle can be given,
        // deleting it relies on the row set's destructor to take it out of that index again.
        const int handle = rowSets_.Add(copy);
        if (handle < 0) {
            delete copy;
            continue;
        }
        copy->SetHandle(handle);
        SetModified();
    }
    return 1;
}

// Deletes the current user's private tables. When the current user is the main user nothing is
// deleted and the answer is true, because that index holds the shared tables.
bool clsArchivio::DeleteUserTables()
{
    if (!currentUser_) return false;
    if (currentUser_ == mainUser_) return true;
    // The tables are collected first and deleted afterwards, because a destructor that drops its
    // references would change the index while the loop is still walking it.
    std::vector<clsRowSet*> own;
    const clsUser::TableIndex& index = currentUser_->GetTables();
    for (int i = 0; i < index.Count(); ++i) {
        clsRowSet* table = index.GetValue(i);
        if (table && table->GetKind() == clsRowSet::kTable && table->GetTableInfo().UserTable) own.push_back(table);
    }
    // Private tables are never recorded as deleted objects; the destructor drops every reference.
    for (clsRowSet* table : own) delete table;
    if (!own.empty()) SetModified();
    return true;
}

} // namespace ortanis
