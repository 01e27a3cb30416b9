// The archive component's operations on tables, fields, records, folders, users and options.
// Each answers its own fixed value while the component is not connected; otherwise it hands its
// arguments to the engine operation of the same name.
#include "OrtanisArchive.h"

#include "clsRowSet.h"

#include <cstring>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

// ---- table definitions and tables ----

ortanis::clsRowSet* TOrtanisArchive::FindRowSet(const clsString& table)
{
    return Ready() ? engine_->FindRowSet(table) : nullptr;
}

bool TOrtanisArchive::GetTableInfo(const clsString& table, clsTableInfo& info)
{
    // While not connected this answers true and leaves info as it was, so true alone does not
    // prove that info was filled.
    return !Ready() || engine_->GetTableInfo(table, info);
}

bool TOrtanisArchive::SetTableInfo(const clsTableInfo& info) { return !Ready() || engine_->SetTableInfo(info); }

bool TOrtanisArchive::CreateTable(const clsTableInfo& info) { return !Ready() || engine_->CreateTable(info); }

// Copies the items in their order into the list type the engine takes. Empty and repeated items
// are copied like the others, and an empty list still reaches the engine.
bool TOrtanisArchive::CreateTables(const clsStrings& items)
{
    if (!Ready()) return true;
    clsCStrings values;
    for (int i = 0; i < items.Count(); ++i) values.AddValue(items.ValueAt(i));
    return engine_->CreateTables(values);
}

// Goes through CreateTables, so it shares that method's true while not connected. The list is
// built before the connection is tested, so texts and count must be valid in either state.
bool TOrtanisArchive::CreateTablesFromStrings(const char* const* texts, int count)
{
    const clsStrings items(texts, count);
    return CreateTables(items);
}

// Three answers: 1 when the engine renamed the table, 0 when it refused, -1 while not connected.
// Compare with 1, since -1 also counts as true in a plain condition.
int TOrtanisArchive::RenameTable(const clsString& table, const clsString& newName)
{
    if (!Ready()) return -1;
    return engine_->RenameTable(table, newName) ? 1 : 0;
}

int TOrtanisArchive::RemoveTable(const clsString& table, bool currentUserOnly)
{
    return Ready() ? engine_->RemoveTable(table, currentUserOnly) : -1;
}

bool TOrtanisArchive::DuplicateTable(const clsString& source, const clsString& newName, bool structure)
{
    // The engine answers with a number here and any nonzero one becomes true: 5 gives true, 0
    // gives false.
    return !Ready() || engine_->DuplicateTable(source, newName, structure) != 0;
}

// False while not connected, unlike DuplicateTable, which answers true in that state.
bool TOrtanisArchive::MoveTable(const clsString& table, const clsString& folder)
{
    return Ready() && engine_->MoveTable(table, folder);
}

int TOrtanisArchive::MoveTables(const clsString& from, const clsString& to)
{
    // The 0 for not connected cannot be told from a 0 that comes from the engine.
    return Ready() ? engine_->MoveTables(from, to) : 0;
}

int TOrtanisArchive::GetTableId(const clsString& table) { return Ready() ? engine_->GetTableId(table) : 0; }

int TOrtanisArchive::NewAutoincValue(const clsString& table) { return Ready() ? engine_->NewAutoincValue(table) : 0; }

int TOrtanisArchive::ListTables(clsStrings& names, int folder, bool onlyBad, bool withSubFolders)
{
    // While not connected names is left untouched, so a caller that reuses a list has to look at
    // the -1 before reading it.
    return Ready() ? engine_->ListTables(names, folder, onlyBad, withSubFolders) : -1;
}

int TOrtanisArchive::SearchTablesByValues(const clsString& field, const clsStrings& values, clsStrings& names,
                                          clsCInts& hits, quilbase::tagStringCompare mode) const
{
    // Both output lists, names and hits, keep their old content when the answer is the -1 for not
    // connected.
    return Ready() ? engine_->SearchTablesByValues(field, values, names, hits, mode) : -1;
}

clsString TOrtanisArchive::GetLinkedFields(const clsString& table)
{
    return Ready() ? engine_->GetLinkedFields(table) : clsString();
}

void TOrtanisArchive::SetLinkedFields(const clsString& table, const clsString& definitions)
{
    // Nothing is reported back: while not connected the definitions are dropped silently.
    if (Ready()) engine_->SetLinkedFields(table, definitions);
}

void TOrtanisArchive::SetOrderBy(const clsString& table, const clsString& order)
{
    if (Ready()) engine_->SetOrderBy(table, order);
}

bool TOrtanisArchive::TrimAll() { return !Ready() || engine_->TrimAll(); }

bool TOrtanisArchive::LinkODBC() { return Ready() && engine_->LinkODBC(); }

void TOrtanisArchive::CleanDeletedObjectsList()
{
    // Needs only an engine object and does not ask Ready(), so it can also run while the other
    // operations answer their fixed values.
    if (engine_) engine_->CleanDeletedObjectsList();
}

void TOrtanisArchive::EnableDebugLog(int level)
{
    // As with CleanDeletedObjectsList, the engine's existence is enough. The level is passed on
    // unchanged, zero and negative values included.
    if (engine_) engine_->SetDebugLogLevel(level);
}

// ---- fields of tables and cursors ----

int TOrtanisArchive::AddField(const clsString& table, const clsString& name, char type, const clsString& formula)
{
    if (!Ready()) return -1;
    // The engine's last flag is fixed to false for tables; SqlAddField leaves its own last flag to
    // the caller.
    const int result = engine_->AddField(table, name, type, formula, false);
    // Sent after the engine call, so a receiver that rereads the fields meets the finished change.
    // It goes out whatever the result is, so receivers must not take it as proof that a field was
    // added.
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

int TOrtanisArchive::SqlAddField(int handle, const clsString& name, char type, const clsString& formula, bool second)
{
    return Ready() ? engine_->SqlAddField(handle, name, type, formula, second) : -1;
}

int TOrtanisArchive::RemoveField(const clsString& table, const clsString& field)
{
    // Returning here also skips the broadcast: nothing was attempted, so the receivers hear
    // nothing.
    if (!Ready()) return -1;
    const int result = engine_->RemoveField(table, field);
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

int TOrtanisArchive::RenameField(const clsString& table, const clsString& field, const clsString& newName)
{
    if (!Ready()) return -1;
    // The result is held in a local because the broadcast has to come between the engine call and
    // the return.
    const int result = engine_->RenameField(table, field, newName);
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

namespace {

// The engine's flags word from the operation's first two flags; the third chooses every row
// slot over the listed rows, as the all-rows flag of SplitColumn and MergeColumn does.
int UpdateFlags(bool numbering, bool quoteCurrent)
{
    // With both arguments false the word is 0; with both true it is ufNumber | ufQuoteCurrent.
    // allRows has no place in this word, as the update methods express it through the row pointer.
    return (numbering ? ortanis::clsRowSet::ufNumber : 0) | (quoteCurrent ? ortanis::clsRowSet::ufQuoteCurrent : 0);
}

} // namespace

int TOrtanisArchive::UpdateField(const clsString& table, const clsString& field, const clsString& formula,
                                 bool numbering, bool quoteCurrent, bool allRows, const clsCInts& rows)
{
    if (!Ready()) return -1;
    // Logged before the engine runs, so the line is written even if the update then fails. Field
    // QTY with formula 1+1 gives "update field QTY=1+1"; the table is not named.
    Log2Tcp("update field " + field + "=" + formula);
    // A null pointer stands for every row slot. An empty rows list with allRows false is passed as
    // a list of no rows, which is a different request from null.
    return engine_->UpdateField(table, field, formula, UpdateFlags(numbering, quoteCurrent), allRows ? nullptr : &rows);
}

int TOrtanisArchive::SqlUpdateField(int handle, const clsString& field, const clsString& formula, bool numbering,
                                    bool quoteCurrent, bool allRows, const clsCInts& rows)
{
    if (!Ready()) return -1;
    // The same text as in UpdateField, without the handle, so the log does not show whether a
    // table or a cursor was updated.
    Log2Tcp("update field " + field + "=" + formula);
    return engine_->SqlUpdateField(handle, field, formula, UpdateFlags(numbering, quoteCurrent),
                                   allRows ? nullptr : &rows);
}

int TOrtanisArchive::SplitColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                                 const clsCInts& rows)
{
    if (!Ready()) return -1;
    // The separator is appended to an empty string first because it is a single char and the
    // message is joined from strings. Field CITY and separator ; give "split column CITY by ;".
    Log2Tcp("split column " + field + " by " + clsString().AppendChar(separator));
    // Unlike UpdateField, this passes allRows itself and always the address of rows, so the engine
    // chooses between them.
    return engine_->SplitColumn(table, field, separator, allRows, &rows);
}

int TOrtanisArchive::SqlSplitColumn(int handle, const clsString& field, char separator, bool allRows,
                                    const clsCInts& rows)
{
    if (!Ready()) return -1;
    Log2Tcp("split column " + field + " by " + clsString().AppendChar(separator));
    return engine_->SqlSplitColumn(handle, field, separator, allRows, &rows);
}

int TOrtanisArchive::MergeColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                                 const clsCInts& rows)
{
    // The test comes before the log line, so a call made while not connected leaves no trace in
    // the log.
    if (!Ready()) return -1;
    Log2Tcp("merge column " + field + " by " + clsString().AppendChar(separator));
    return engine_->MergeColumn(table, field, separator, allRows, &rows);
}

int TOrtanisArchive::SqlMergeColumn(int handle, const clsString& field, char separator, bool allRows,
                                    const clsCInts& rows)
{
    if (!Ready()) return -1;
    Log2Tcp("merge column " + field + " by " + clsString().AppendChar(separator));
    return engine_->SqlMergeColumn(handle, field, separator, allRows, &rows);
}

bool TOrtanisArchive::ExchangeFields(const clsString& table, int a, int b)
{
    // Both numbers go to the engine without a range check here.
    return Ready() && engine_->ExchangeFields(table, a, b);
}

bool TOrtanisArchive::SqlExchangeFields(int handle, int a, int b)
{
    return Ready() && engine_->SqlExchangeFields(handle, a, b);
}

bool TOrtanisArchive::SqlMoveField(int handle, int from, int to)
{
    return Ready() && engine_->SqlMoveField(handle, from, to);
}

bool TOrtanisArchive::SetAutoInc(const clsString& table, int column, int value)
{
    // True while not connected as well, so the answer does not prove that the value was stored.
    return !Ready() || engine_->SetAutoInc(table, column, value);
}

bool TOrtanisArchive::SetAutoIncIndex(const clsString& table, int column)
{
    return !Ready() || engine_->SetAutoIncIndex(table, column);
}

bool TOrtanisArchive::SetAutoIncValue(const clsString& table, int value)
{
    return !Ready() || engine_->SetAutoIncValue(table, value);
}

bool TOrtanisArchive::MoveRow(const clsString& table, int row, int position, const clsString& orderField)
{
    if (!Ready()) return true;
    const bool moved = engine_->MoveRow(table, row, position, orderField);
    // Sent after the move, also when moved is false. The kind is nmDataChanged because the rows
    // change and the fields do not, so a client whose mask holds only nmFieldsChanged is not
    // called.
    notify_->BroadcastKind(nmDataChanged);
    return moved;
}

// ---- records by table name ----

int TOrtanisArchive::AddRow(const clsString& table, const char* line)
{
    if (!Ready()) return -1;
    // A null line gives 0, the same answer as a row the engine refuses, but only once connected;
    // before that the answer is -1. The length passed on counts the closing NUL: "A;B" is sent as
    // 4 and an empty text as 1.
    if (!line) return 0;
    // The caller's text ends at its NUL: the row must not be read from the bytes after it.
    return engine_->AddRow(table, line, static_cast<int>(std::strlen(line)) + 1) ? 1 : 0;
}

int TOrtanisArchive::AddRecord(const clsString& table, const clsString& fields, const clsString& values)
{
    if (!Ready()) return -1;
    // Turns the engine's yes or no into 1 or 0, which keeps -1 free for not connected.
    return engine_->AddRecord(table, fields, values) ? 1 : 0;
}

int TOrtanisArchive::AddRecords(const clsString& table, const clsString& fields, const clsCStrings& values)
{
    return Ready() ? engine_->AddRecords(table, fields, values) : -1;
}

int TOrtanisArchive::AddRecordFromStrings(const clsString& table, const clsString& fields, const clsCStrings& values)
{
    // Runs the same engine operation as AddRecords, so a change to that engine call affects both
    // methods.
    return Ready() ? engine_->AddRecords(table, fields, values) : -1;
}

void TOrtanisArchive::SetIntFields(const clsString& table, const clsString& field, const clsString& where, int value)
{
    if (Ready()) engine_->SetIntFields(table, field, where, value);
}

void TOrtanisArchive::SetTextFields(const clsString& table, const clsString& field, const clsString& where,
                                    const clsString& value)
{
    if (Ready()) engine_->SetTextFields(table, field, where, value);
}

void TOrtanisArchive::SetTextFieldsByPrimaryKey(const clsString& table, const clsString& field,
                                                const clsCStrings& keys, const clsString& value)
{
    if (Ready()) engine_->SetTextFieldsByPrimaryKey(table, field, keys, value);
}

int TOrtanisArchive::ListRecords(const clsString& table, const clsString& field, int value, const clsString& order,
                                 clsCInts& ids, const clsString& wanted)
{
    // The engine takes wanted before ids and order last, unlike this method's own list. Both are
    // strings, so swapping them would still compile.
    return Ready() ? engine_->ListRecords(table, field, value, wanted, ids, order) : 0;
}

int TOrtanisArchive::DuplicateRecord(const clsString& table, const clsString& field, int value,
                                     const clsString& secondField, int secondValue, bool temporary)
{
    return Ready() ? engine_->DuplicateRecord(table, field, value, secondField, secondValue, temporary) : 0;
}

int TOrtanisArchive::DuplicateRecords(const clsString& table, const clsString& field, int value, int newValue,
                                      const clsString& idField, clsCInts& ids, const clsString& secondField,
                                      int secondValue, bool temporary)
{
    // Returns before ids is touched, so with a 0 from here the list still holds whatever the
    // caller had in it.
    if (!Ready()) return 0;
    return engine_->DuplicateRecords(table, field, value, newValue, idField, ids, secondField, secondValue, temporary);
}

// ---- folders ----

int TOrtanisArchive::AddFolder(const clsString& folder, int code, int parent)
{
    if (!Ready()) return -1;
    // Only the folder name is logged; code and parent are not in the line.
    Log2Tcp("add folder " + folder);
    return engine_->AddFolder(folder, code, parent);
}

// The answer for not connected is -1 here but 0 in GetTableId, so the two cannot share one check.
int TOrtanisArchive::GetFolderId(const clsString& folder) { return Ready() ? engine_->GetFolderId(folder) : -1; }

bool TOrtanisArchive::FoldersContains(const clsString& folders, const clsString& table)
{
    return Ready() && engine_->FoldersContains(folders, table);
}

// ---- users ----

bool TOrtanisArchive::RemoveUser(int user) { return Ready() && user != -1 && engine_->RemoveUser(user); }

bool TOrtanisArchive::CreateUserTables(const clsString& tables)
{
    // Any nonzero number from the engine counts as success, and so does not being connected.
    return !Ready() || engine_->CreateUserTables(tables) != 0;
}

bool TOrtanisArchive::DeleteUserTables() { return !Ready() || engine_->DeleteUserTables(); }

// ---- options ----

clsString TOrtanisArchive::GetOption(const clsString& name)
{
    // While not connected the answer is the text "0" and not an empty string, so it looks the same
    // as an option stored as 0.
    return Ready() ? engine_->GetOption(name) : clsString("0");
}

void TOrtanisArchive::SetOption(const clsString& name, const clsString& value, bool cacheOnly)
{
    if (!Ready()) return;
    // Name lang with value en is logged as "set option lang=en", before the engine stores it;
    // cacheOnly does not appear in the line.
    Log2Tcp("set option " + name + "=" + value);
    engine_->SetOption(name, value, cacheOnly);
}
