// The archive component's operations on tables, fields, records, folders, users, options,
// variables, formulas, sheets, blobs and stored mail. Each answers its own fixed value while the
// component is not connected; the operations whose engine side does not exist yet answer that
// value always.
#include "OrtanisArchive.h"

#include "clsOperando.h"
#include "clsUser.h"
#include "clsVariabili.h"

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

// ---- table definitions and tables ----

ortanis::clsRowSet* TOrtanisArchive::FindRowSet(const clsString& table)
{
    // Null has two sources, a component that is not connected and whatever the engine answers for
    // a table, so a caller must test the pointer before using it.
    return Ready() ? engine_->FindRowSet(table) : nullptr;
}

bool TOrtanisArchive::GetTableInfo(const clsString& table, clsTableInfo& info)
{
    // When not connected the || stops at its left side: the answer is true and info keeps what the
    // caller put in it. True alone is therefore no proof that info was filled.
    return !Ready() || engine_->GetTableInfo(table, info);
}

bool TOrtanisArchive::SetTableInfo(const clsTableInfo& info) { return !Ready() || engine_->SetTableInfo(info); }

bool TOrtanisArchive::CreateTable(const clsTableInfo& info) { return !Ready() || engine_->CreateTable(info); }

bool TOrtanisArchive::CreateTables(const clsStrings&)
{
    // Not in the engine yet.
    return true;
}

bool TOrtanisArchive::CreateTablesFromStrings(const char* const* texts, int count)
{
    // The raw array and its count are wrapped in a local list so that both forms share
    // CreateTables and its answer. The list dies on return, so nothing may keep a reference to it.
    const clsStrings items(texts, count);
    return CreateTables(items);
}

int TOrtanisArchive::RenameTable(const clsString& table, const clsString& newName)
{
    // Three answers share one int: -1 for not connected, 1 when the engine renamed the table, 0
    // when it refused. A caller that tests only for nonzero would take -1 for success.
    if (!Ready()) return -1;
    return engine_->RenameTable(table, newName) ? 1 : 0;
}

int TOrtanisArchive::RemoveTable(const clsString& table, bool currentUserOnly)
{
    return Ready() ? engine_->RemoveTable(table, currentUserOnly) : -1;
}

bool TOrtanisArchive::DuplicateTable(const clsString& source, const clsString& newName, bool structure)
{
    // The engine's answer is turned into a bool here: zero is the one engine result that gives
    // false. When not connected the answer is true.
    return !Ready() || engine_->DuplicateTable(source, newName, structure) != 0;
}

// Unlike DuplicateTable, a move attempted without a connection answers false, so the two cannot
// share one test for the not-connected case.
bool TOrtanisArchive::MoveTable(const clsString& table, const clsString& folder)
{
    return Ready() && engine_->MoveTable(table, folder);
}

// Zero is also the not-connected answer, so it does not tell a caller whether the engine was asked
// at all.
int TOrtanisArchive::MoveTables(const clsString& from, const clsString& to)
{
    return Ready() ? engine_->MoveTables(from, to) : 0;
}

int TOrtanisArchive::GetTableId(const clsString& table) { return Ready() ? engine_->GetTableId(table) : 0; }

int TOrtanisArchive::NewAutoincValue(const clsString& table) { return Ready() ? engine_->NewAutoincValue(table) : 0; }

int TOrtanisArchive::ListTables(clsStrings& names, int folder, bool onlyBad, bool withSubFolders)
{
    // -1 marks the not-connected case and leaves names untouched, which keeps it apart from a
    // count of zero.
    return Ready() ? engine_->ListTables(names, folder, onlyBad, withSubFolders) : -1;
}

int TOrtanisArchive::SearchTablesByValues(const clsString& field, const clsStrings& values, clsStrings& names,
                                          clsCInts& hits, quilbase::tagStringCompare mode) const
{
    return Ready() ? engine_->SearchTablesByValues(field, values, names, hits, mode) : -1;
}

clsString TOrtanisArchive::GetLinkedFields(const clsString& table)
{
    return Ready() ? engine_->GetLinkedFields(table) : clsString();
}

void TOrtanisArchive::SetLinkedFields(const clsString& table, const clsString& definitions)
{
    if (Ready()) engine_->SetLinkedFields(table, definitions);
}

void TOrtanisArchive::SetOrderBy(const clsString& table, const clsString& order)
{
    // Nothing is returned and nothing is queued: an order set while not connected is dropped, and
    // it has to be set again after connecting.
    if (Ready()) engine_->SetOrderBy(table, order);
}

bool TOrtanisArchive::TrimAll() { return !Ready() || engine_->TrimAll(); }

bool TOrtanisArchive::LinkODBC()
{
    // Not in the engine yet.
    return false;
}

void TOrtanisArchive::CleanDeletedObjectsList()
{
    // Only the engine pointer is tested here, not Ready(), so the call goes through whenever an
    // engine object exists, even if Ready() would refuse.
    if (engine_) engine_->CleanDeletedObjectsList();
}

void TOrtanisArchive::EnableDebugLog(int level)
{
    // As in CleanDeletedObjectsList, an existing engine is enough. The level can thus be set
    // before Ready() holds.
    if (engine_) engine_->SetDebugLogLevel(level);
}

// ---- fields of tables and cursors ----

int TOrtanisArchive::AddField(const clsString& table, const clsString& name, char type, const clsString& formula)
{
    if (!Ready()) return -1;
    // The engine's last argument is fixed to false here; SqlAddField passes the caller's own value
    // in that place through its second parameter.
    const int result = engine_->AddField(table, name, type, formula, false);
    // The broadcast comes after the engine call, so a listener that reads the fields again finds
    // them as the call left them. It is sent whatever the result is, and a listener must not take
    // it as proof that a field was added.
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

int TOrtanisArchive::SqlAddField(int handle, const clsString& name, char type, const clsString& formula, bool second)
{
    // The operations on a cursor handle send no nmFieldsChanged, unlike AddField, RemoveField and
    // RenameField on a table name. Whoever changes a cursor has to refresh its own view.
    return Ready() ? engine_->SqlAddField(handle, name, type, formula, second) : -1;
}

int TOrtanisArchive::RemoveField(const clsString& table, const clsString& field)
{
    if (!Ready()) return -1;
    // The result is held in a local because the broadcast has to run between the engine call and
    // the return.
    const int result = engine_->RemoveField(table, field);
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

int TOrtanisArchive::RenameField(const clsString& table, const clsString& field, const clsString& newName)
{
    // Leaving here also skips the broadcast, so listeners hear nothing about a call that never
    // reached the engine.
    if (!Ready()) return -1;
    const int result = engine_->RenameField(table, field, newName);
    notify_->BroadcastKind(nmFieldsChanged);
    return result;
}

int TOrtanisArchive::UpdateField(const clsString&, const clsString&, const clsString&, bool, bool, bool,
                                 const clsCInts&)
{
    // Not built yet: the engine's flags do not match the three flags of this operation.
    return -1;
}

int TOrtanisArchive::SqlUpdateField(int, const clsString&, const clsString&, bool, bool, bool, const clsCInts&)
{
    // Not built yet, as UpdateField.
    return -1;
}

int TOrtanisArchive::SplitColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                                 const clsCInts& rows)
{
    if (!Ready()) return -1;
    // The separator is a char, so it is first appended to an empty string to become text that can
    // be joined. Field "name" with separator ';' logs "split column name by ;". The line is
    // written before the engine call, so it records the request and not its outcome.
    Log2Tcp("split column " + field + " by " + clsString().AppendChar(separator));
    // The engine takes the row list by address. Here it comes from a reference, so the pointer is
    // never null, even when allRows is true; an empty selection arrives as an empty list.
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
    if (!Ready()) return -1;
    Log2Tcp("merge column " + field + " by " + clsString().AppendChar(separator));
    // The arguments have the same order as in SplitColumn, and both calls return a plain int.
    // Calling the wrong one of the pair would compile without a warning.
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
    // Not connected gives false here and in the two cursor variants below, while the SetAutoInc
    // group answers true in the same state.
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
    // True means either that the engine accepted the value or that there was no connection to try
    // it on.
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
    // The outcome is kept until after the broadcast. nmDataChanged goes out also when moved is
    // false, so listeners may reread rows that have not changed.
    const bool moved = engine_->MoveRow(table, row, position, orderField);
    notify_->BroadcastKind(nmDataChanged);
    return moved;
}

// ---- records by table name ----

int TOrtanisArchive::AddRow(const clsString& table, const char* line)
{
    if (!Ready()) return -1;
    // The engine's yes or no becomes 1 or 0, which leaves -1 free for not connected. AddRecord
    // does the same, while AddRecords hands the engine's own number through.
    return engine_->AddRow(table, line) ? 1 : 0;
}

int TOrtanisArchive::AddRecord(const clsString& table, const clsString& fields, const clsString& values)
{
    if (!Ready()) return -1;
    return engine_->AddRecord(table, fields, values) ? 1 : 0;
}

int TOrtanisArchive::AddRecords(const clsString& table, const clsString& fields, const clsCStrings& values)
{
    return Ready() ? engine_->AddRecords(table, fields, values) : -1;
}

int TOrtanisArchive::AddRecordFromStrings(const clsString& table, const clsString& fields, const clsCStrings& values)
{
    // This is the same engine call as in AddRecords, with the same arguments. A change to how
    // records are added has to be made in both methods if they are to stay alike.
    return Ready() ? engine_->AddRecords(table, fields, values) : -1;
}

void TOrtanisArchive::SetIntFields(const clsString& table, const clsString& field, const clsString& where, int value)
{
    // This and the two text setters below give no sign of having done nothing, so a caller that
    // must know has to check the connection first.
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
    // The order of arguments changes on the way: the engine wants wanted before ids and order
    // last. Both are strings, so swapping them would still compile and would pass the sort order
    // where the wanted field belongs.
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
    // Zero is returned before ids is touched, so entries already in the list stay there. A caller
    // should go by the return value and not by the length of ids.
    if (!Ready()) return 0;
    return engine_->DuplicateRecords(table, field, value, newValue, idField, ids, secondField, secondValue, temporary);
}

// ---- folders ----

int TOrtanisArchive::AddFolder(const clsString& folder, int code, int parent)
{
    if (!Ready()) return -1;
    // Logged only after the connection test, so a refused call leaves no trace in the log.
    Log2Tcp("add folder " + folder);
    return engine_->AddFolder(folder, code, parent);
}

int TOrtanisArchive::GetFolderId(const clsString& folder) { return Ready() ? engine_->GetFolderId(folder) : -1; }

bool TOrtanisArchive::FoldersContains(const clsString& folders, const clsString& table)
{
    return Ready() && engine_->FoldersContains(folders, table);
}

// ---- users ----

bool TOrtanisArchive::RemoveUser(int user) { return Ready() && user != -1 && engine_->RemoveUser(user); }

bool TOrtanisArchive::CreateUserTables(const clsString& tables)
{
    // Any nonzero engine answer counts as success, the same conversion as in DuplicateTable.
    return !Ready() || engine_->CreateUserTables(tables) != 0;
}

bool TOrtanisArchive::DeleteUserTables() { return !Ready() || engine_->DeleteUserTables(); }

// ---- options ----

clsString TOrtanisArchive::GetOption(const clsString& name)
{
    // The fallback is the text "0" and not an empty string, so callers that turn options into
    // numbers or switches read it as off. It cannot be told from an option whose stored value is
    // 0.
    return Ready() ? engine_->GetOption(name) : clsString("0");
}

void TOrtanisArchive::SetOption(const clsString& name, const clsString& value, bool cacheOnly)
{
    if (!Ready()) return;
    Log2Tcp("set option " + name + "=" + value);
    engine_->SetOption(name, value, cacheOnly);
}

// ---- variables and formulas ----

int TOrtanisArchive::SetVariables(const clsStrings& lines)
{
    // The variable operations work on the session object from Session(), not on the engine. The
    // pointer can be null, so it is fetched once per call and tested before use.
    ortanis::clsUser* session = Session();
    return session ? session->SetVariables(lines) : -1;
}

int TOrtanisArchive::PushVariables()
{
    ortanis::clsUser* session = Session();
    // && binds tighter than ?:, so a missing session and a failed push both give 0. PopVariables
    // follows the same rule, and a caller should pop only after a push that answered 1.
    return session && session->PushVariables() ? 1 : 0;
}

int TOrtanisArchive::PopVariables()
{
    ortanis::clsUser* session = Session();
    return session && session->PopVariables() ? 1 : 0;
}

int TOrtanisArchive::AddVariable(const clsString& line)
{
    ortanis::clsUser* session = Session();
    // Without a session this answers 0, while SetVariables answers -1 in that state, so the two
    // results need different tests.
    return session ? session->AddVariable(line) : 0;
}

int TOrtanisArchive::AddVariables(const clsCStrings& lines)
{
    ortanis::clsUser* session = Session();
    return session ? session->AddVariables(lines) : 0;
}

int TOrtanisArchive::AddVariable2(const clsString& name, const clsString& value)
{
    ortanis::clsUser* session = Session();
    // The text is wrapped in a clsOperando because the session takes the value as an operand. The
    // temporary lives only until the call ends.
    return session ? session->AddVariable2(name, ortanis::clsOperando(value)) : 0;
}

int TOrtanisArchive::SetConstantsFromTable(const clsString& table)
{
    if (ortanis::clsUser* session = Session()) session->SetConstantsFromTable(table);
    // Zero is the answer on every path, with or without a session, so it says nothing about
    // whether constants were set.
    return 0;
}

void TOrtanisArchive::ClearVariables()
{
    if (ortanis::clsUser* session = Session()) session->ClearVariables();
}

int TOrtanisArchive::SqlAddVariables(int handle, const clsString& prefix)
{
    return Ready() ? engine_->SqlAddVariables(handle, prefix) : 0;
}

int TOrtanisArchive::ListVariables(clsStrings& list) const
{
    // Without a connection the list is left as it is and its present length is returned: a list of
    // 3 entries gives 3, not 0 or -1.
    if (!Ready()) return list.Count();
    Log2Tcp("list variables");
    quilbase::clsPCollection<ortanis::clsVariabili> scopes(0);
    engine_->ListVariables(scopes);
    for (int s = 0; s < scopes.Count(); ++s) {
        const ortanis::clsVariabili* scope = scopes.Get(s);
        // An empty slot in the collection is skipped, since the inner loop would otherwise call
        // through a null pointer.
        if (!scope) continue;
        for (int i = 0; i < scope->Count(); ++i)
            list.Put(scope->GetName(i), scope->GetValue(i).ToString(), false, false);
    }
    // This is the length of the whole list, including entries the caller had in it before, and not
    // the number of variables found. Pass an empty list to get only the variables.
    return list.Count();
}

void TOrtanisArchive::SetSmartExpression(bool on)
{
    if (ortanis::clsUser* session = Session()) session->SetSmartExpression(on);
}

int TOrtanisArchive::Solve(const clsString& formula, clsString& result, bool nested)
{
    ortanis::clsUser* session = Session();
    if (!session) return -1;
    Log2Tcp(formula);
    // The session's third argument is fixed to false and nested goes in as the fourth. Both are
    // bool, so exchanging them would compile unnoticed.
    return session->Solve(formula, result, false, nested);
}

clsString TOrtanisArchive::Compute(const clsString& formula)
{
    if (!Session()) return {};
    clsString result;
    // Only a Solve result of 0 lets the text through. Any other code, such as -1, gives an empty
    // string even if result was partly filled. A formula whose value is empty text looks the same,
    // so use Solve when the difference matters.
    return Solve(formula, result, false) == 0 ? result : clsString();
}

int TOrtanisArchive::GetError(clsString& message)
{
    ortanis::clsUser* session = Session();
    // With no session the answer is -1 and message keeps its old content, so the text should be
    // read only after checking the result.
    return session ? session->GetError(message) : -1;
}

// ---- not in the engine yet: the not-connected answers ----

int TOrtanisArchive::ExecuteScript(const clsStrings&, clsStrings&) { return -1; }

int TOrtanisArchive::SqlJoin(const clsString&, int, const clsString&, const clsString&, const clsString&,
                             const clsString&, int)
{
    return -1;
}

bool TOrtanisArchive::ComputeSheets() { return true; }
int TOrtanisArchive::FillSheet(int, int, int) { return -1; }
void TOrtanisArchive::DefaultSheetColRowDim(int, bool, int) {}
bool TOrtanisArchive::InsertSheetElements(int, int, int, int, int, int, int) { return true; }
bool TOrtanisArchive::RemoveSheetElements(int, int, int, int, int) { return true; }
bool TOrtanisArchive::HideShowSheetElements(int, int, int, int, int) { return true; }
bool TOrtanisArchive::MergeSheetFromCSV(int, int, int, const clsCStrings&, char, char) { return true; }

clsString TOrtanisArchive::UpdateSheetFormula(const clsString& formula, const clsString&, int, int, int, int)
{
    // The formula comes back unchanged, so a caller that stores the answer in place of its own
    // text loses nothing.
    return formula;
}

void TOrtanisArchive::SetSheetColRowDims(int, const clsCInts&, bool) {}
// The size list is not written to, and the 0 returned agrees with no sizes having been delivered.
int TOrtanisArchive::GetSheetColRowDims(int, clsCInts&, bool, int) { return 0; }
bool TOrtanisArchive::SheetImportXML(const clsString&) { return false; }
int TOrtanisArchive::GetSheetFontStyles(int) { return 0; }
int TOrtanisArchive::SqlGetSheetFontStyles(int) { return 0; }

clsString TOrtanisArchive::GetBlob(int) { return {}; }
clsString TOrtanisArchive::GetBlobFileName(int) { return {}; }
int TOrtanisArchive::SetBlob(int, const clsString&, const clsString&, int) { return 0; }
int TOrtanisArchive::DeleteBlob(int) { return 0; }

int TOrtanisArchive::StoreMail(const clsString&, const clsString&, const clsString&, const clsString&,
                               const clsString&, const clsString&, const clsString&, archivio_mailtypes, int)
{
    // No valid idMail.
    return -1;
}

int TOrtanisArchive::GetStatistic(int kind) { return Ready() ? engine_->GetStatistic(kind) : 0; }
