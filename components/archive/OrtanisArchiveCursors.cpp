// The cursor operations and the field access of the archive component. Each answers its own
// fixed value while the component is not connected; otherwise it hands its arguments to the
// engine operation of the same name. Reading a text never raises and no setter raises; the
// other operations let the engine's exceptions through.
#include "OrtanisArchive.h"

#include <cstdint>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// The not-connected answer of the operations that give a name or a shown value.
clsString MinusOneText()
{
    // Gives the number -1 in text form, so a caller can tell a component that is not connected
    // from a name or shown value that is merely empty. Operations whose not-connected answer is an
    // empty text do not come through here.
    clsString text;
    text.SetInt(-1);
    return text;
}

} // namespace

// ---- running SQL and cursor life ----

int TOrtanisArchive::SqlQuery(const clsString& sql, const clsString& name)
{
    // This test must come before the first use of engine_: Ready covers both a missing engine
    // object and a closed connection, and the pointer may be null when it fails. The same guard
    // order holds in the operations below.
    if (!Ready()) return -1;
    // The text goes to Log2Tcp before the engine runs it, so a statement that then raises has
    // already been handed on. A query refused for want of a connection is not.
    Log2Tcp(sql);
    return engine_->SqlQuery(sql, ortanis::clsArchivio::omQuery, name);
}

// The result has three states: 1 when the engine reports success, 0 when it reports failure, -1
// when nothing was tried. Testing it as a plain boolean would take the not-connected -1 for
// success.
int TOrtanisArchive::SqlExecute(const clsString& sql)
{
    if (!Ready()) return -1;
    Log2Tcp(sql);
    return engine_->SqlExecute(sql, ortanis::clsArchivio::omExecute) ? 1 : 0;
}

// Unlike SqlExecute, the engine's number is passed on unchanged instead of being reduced to 1 or
// 0, so 0 here is whatever the engine counted and not a failure flag of this layer.
int TOrtanisArchive::SqlExecuteCount(const clsString& sql)
{
    if (!Ready()) return -1;
    Log2Tcp(sql);
    return engine_->SqlExecuteCount(sql);
}

int TOrtanisArchive::ExecuteScript(const clsStrings& script, clsStrings& output)
{
    if (!Ready()) return -1;
    // Only the entry at index 0 goes into the log text, behind the prefix "script: "; a script of
    // twenty entries still gives one log call, naming the first.
    Log2Tcp("script: " + script.ValueAt(0));
    return engine_->ExecuteScript(script, output);
}

int TOrtanisArchive::SqlClose(int handle) { return Ready() ? engine_->SqlClose(handle) : -1; }

int TOrtanisArchive::SqlReload(int handle) { return Ready() ? engine_->SqlReload(handle) : -1; }

int TOrtanisArchive::SqlReloadFromMasterSources(int handle, const clsString& sql, const clsString& extraWhere)
{
    return Ready() ? engine_->SqlReloadFromMasterSources(handle, sql, extraWhere) : -1;
}

clsString TOrtanisArchive::SqlGetQuery(int handle) { return Ready() ? engine_->SqlGetQuery(handle) : clsString(); }

clsString TOrtanisArchive::SqlGetQueryWhere(int handle)
{
    return Ready() ? engine_->SqlGetQueryWhere(handle) : clsString();
}

// Turns the engine's boolean into 1 or 0 so that -1 stays free for not connected. Compare with 1
// to learn whether the rows were sorted.
int TOrtanisArchive::SqlSort(int handle, const clsString& order)
{
    if (!Ready()) return -1;
    return engine_->SqlSort(handle, order) ? 1 : 0;
}

int TOrtanisArchive::SqlJoin(const clsString& name, int joinType, const clsString& fields, const clsString& cursorField,
                             const clsString& tableField, const clsString& table, int handle)
{
    if (!Ready()) return -1;
    // The log text is put together here because a join has no SQL text of its own. With name J,
    // cursorField CustId, table Customers and tableField Id it reads "SqlJoin J CustId
    // Customers.Id"; the join type, the field list and the handle are left out.
    Log2Tcp("SqlJoin " + name + " " + cursorField + " " + table + "." + tableField);
    return engine_->SqlJoin(name, joinType, fields, cursorField, tableField, table, handle);
}

// Answers 0 while not connected, where most row operations around it answer -1, so a caller
// testing for a negative result will not notice the missing connection.
int TOrtanisArchive::SqlFilterRows(int handle, const clsString& formula)
{
    return Ready() ? engine_->SqlFilterRows(handle, formula) : 0;
}

int TOrtanisArchive::SqlDistinctRows(int handle, const clsString& fields, bool allRows, const clsCInts& rows)
{
    if (!Ready()) return 0;
    // The engine call takes two more texts than this operation offers, and both are passed empty.
    // The rows go by address: the pointer is never null, even for an empty list, and is good only
    // as long as the caller's list lives.
    return engine_->SqlDistinctRows(handle, fields, clsString(), clsString(), allRows, &rows);
}

// ---- navigation ----

int TOrtanisArchive::SqlFirst(int handle) { return Ready() ? engine_->SqlFirst(handle) : -1; }
int TOrtanisArchive::SqlLast(int handle) { return Ready() ? engine_->SqlLast(handle) : -1; }
int TOrtanisArchive::SqlNext(int handle) { return Ready() ? engine_->SqlNext(handle) : -1; }
int TOrtanisArchive::SqlPrevious(int handle) { return Ready() ? engine_->SqlPrevious(handle) : -1; }
// True while not connected, as is SqlEof, so a loop that walks until either end stops before its
// first step instead of spinning on moves that answer -1.
bool TOrtanisArchive::SqlBof(int handle) const { return Ready() ? engine_->SqlBof(handle) : true; }
bool TOrtanisArchive::SqlEof(int handle) const { return Ready() ? engine_->SqlEof(handle) : true; }

// The not-connected answer is -2, as in SqlGetCurrentRow, while the four moves above give -1. Code
// that checks for a missing connection must not share one constant between the two groups.
int TOrtanisArchive::SqlSetCurrentRow(int handle, int row)
{
    return Ready() ? engine_->SqlSetCurrentRow(handle, row) : -2;
}

int TOrtanisArchive::SqlGetCurrentRow(int handle) { return Ready() ? engine_->SqlGetCurrentRow(handle) : -2; }

// An exception from the engine becomes 0, while -1 is kept for not connected. A loop of the form i
// < count runs no turn in either case, but code that subtracts from the count or sizes something
// by it must handle -1 first.
int TOrtanisArchive::SqlGetRowCount(int handle)
{
    if (!Ready()) return -1;
    try {
        return engine_->SqlGetRowCount(handle);
    } catch (...) {
        return 0;
    }
}

// Follows SqlGetRowCount: -1 without a connection, 0 when the engine raises. A 0 therefore does
// not prove that the cursor exists and has no columns.
int TOrtanisArchive::SqlGetColCount(int handle)
{
    if (!Ready()) return -1;
    try {
        return engine_->SqlGetColCount(handle);
    } catch (...) {
        return 0;
    }
}

// ---- finding rows ----

int TOrtanisArchive::SqlFindRowByIntColumn(int handle, int column, int value, bool findNext, bool move)
{
    return Ready() ? engine_->SqlFindRowByIntColumn(handle, column, value, findNext, move) : -1;
}

int TOrtanisArchive::SqlFindRowByStrColumn(int handle, int column, const clsString& value, bool findNext, bool move)
{
    return Ready() ? engine_->SqlFindRowByStrColumn(handle, column, value, findNext, move) : -1;
}

int TOrtanisArchive::SqlFindRowByIntName(int handle, const clsString& name, int value, bool findNext, bool move)
{
    return Ready() ? engine_->SqlFindRowByIntName(handle, name, value, findNext, move) : -1;
}

int TOrtanisArchive::SqlFindRowByStrName(int handle, const clsString& name, const clsString& value, bool findNext,
                                         bool move)
{
    return Ready() ? engine_->SqlFindRowByStrName(handle, name, value, findNext, move) : -1;
}

// The two lists are passed on as they come; no check here compares their lengths, so keeping
// columns and values in step is left to the caller and the engine.
int TOrtanisArchive::SqlFindRowByColumns(int handle, const clsCInts& columns, const clsCInts& values, bool findNext,
                                         bool move)
{
    return Ready() ? engine_->SqlFindRowByColumns(handle, columns, values, findNext, move) : -1;
}

// The not-connected answer is 0, not the -1 that the searches return, because this gives an id and
// not a row position.
int TOrtanisArchive::SqlGetRowIdObj(int handle, int row) const
{
    return Ready() ? engine_->SqlGetRowIdObj(handle, row) : 0;
}

int TOrtanisArchive::SqlFindRowByIdObj(int handle, unsigned int id) const
{
    // The id arrives unsigned but the engine call takes an int. Ids up to 2147483647 pass
    // unchanged; a larger one turns negative on two's complement, for example 3000000000 becomes
    // -1294967296.
    return Ready() ? engine_->SqlFindRowByIdObj(handle, static_cast<int>(id)) : -1;
}

// ---- rows ----

int TOrtanisArchive::SqlNewDataRow(int handle, bool temporary)
{
    return Ready() ? engine_->SqlNewDataRow(handle, temporary) : -1;
}

// The && keeps engine_ from being touched when Ready fails. False therefore covers both a missing
// connection and a refusal by the engine; GetConnected tells them apart.
bool TOrtanisArchive::SqlDeleteRow(int handle, int row) { return Ready() && engine_->SqlDeleteRow(handle, row); }

bool TOrtanisArchive::SqlDeleteRows(int handle, const clsCInts& rows)
{
    return Ready() && engine_->SqlDeleteRows(handle, rows);
}

// False also while not connected, so it must not be read as proof that the row is still there.
bool TOrtanisArchive::SqlGetDeleted(int handle, int row) { return Ready() && engine_->SqlGetDeleted(handle, row); }

int TOrtanisArchive::SqlCopyRow(int handle, int from, int to)
{
    return Ready() ? engine_->SqlCopyRow(handle, from, to) : -1;
}

int TOrtanisArchive::SqlDuplicateRow(int handle, int row, bool temporary)
{
    return Ready() ? engine_->SqlDuplicateRow(handle, row, temporary) : -1;
}

bool TOrtanisArchive::SqlMoveRow(int handle, int row, int position, const clsString& orderField)
{
    return Ready() && engine_->SqlMoveRow(handle, row, position, orderField);
}

// ---- columns, display sizes and table definitions ----

int TOrtanisArchive::SqlGetFields(int handle, clsStrings& names, clsString& types) const
{
    return Ready() ? engine_->SqlGetFields(handle, names, types) : -1;
}

// Falls back to the text of -1 and not to an empty one, so a caller that shows the result or looks
// a column up by it should check the connection first.
clsString TOrtanisArchive::SqlGetFieldName(int handle, int column)
{
    return Ready() ? engine_->SqlGetFieldName(handle, column) : MinusOneText();
}

int TOrtanisArchive::SqlGetFieldColumn(int handle, const clsString& name)
{
    return Ready() ? engine_->SqlGetFieldColumn(handle, name) : -1;
}

// The fallback is the char with all bits set. Where char is signed, it promotes to -1 in a
// comparison, so comparing the result with the int 0xFF (255) fails; compare with
// static_cast<char>(0xFF) instead.
char TOrtanisArchive::SqlGetFieldTypeByColumn(int handle, int column)
{
    return Ready() ? engine_->SqlGetFieldTypeByColumn(handle, column) : static_cast<char>(0xFF);
}

int TOrtanisArchive::SqlGetMaxColumnWidth(int handle, int column)
{
    return Ready() ? engine_->SqlGetMaxColumnWidth(handle, column) : -1;
}

int TOrtanisArchive::SqlGetColWidth(int handle, int column)
{
    return Ready() ? engine_->SqlGetColWidth(handle, column) : -1;
}

int TOrtanisArchive::SqlSetColWidth(int handle, int column, int width)
{
    return Ready() ? engine_->SqlSetColWidth(handle, column, width) : -1;
}

int TOrtanisArchive::SqlGetRowHeight(int handle, int row) const
{
    return Ready() ? engine_->SqlGetRowHeight(handle, row) : -1;
}

void TOrtanisArchive::SqlSetRowHeight(int handle, int row, int height)
{
    // Height and row change places on the way: this operation takes row then height, the engine
    // call gets height then row. Both are int, so the compiler would not notice if the order were
    // "tidied".
    if (Ready()) engine_->SqlSetRowHeight(handle, height, row);
}

// While not connected, info is left exactly as the caller passed it, so its contents mean
// something only after a true result.
bool TOrtanisArchive::SqlGetTableInfo(int handle, clsTableInfo& info)
{
    return Ready() && engine_->SqlGetTableInfo(handle, info);
}

bool TOrtanisArchive::SqlSetTableInfo(int handle, const clsTableInfo& info)
{
    return Ready() && engine_->SqlSetTableInfo(handle, info);
}

bool TOrtanisArchive::SqlGetSourceTableInfo(int handle, clsTableInfo& info)
{
    return Ready() && engine_->SqlGetSourceTableInfo(handle, info);
}

bool TOrtanisArchive::SqlSetSourceTableInfo(int handle, const clsTableInfo& info)
{
    return Ready() && engine_->SqlSetSourceTableInfo(handle, info);
}

bool TOrtanisArchive::SqlSetPrefix(int handle, const clsString& prefix, bool keepFull)
{
    return Ready() && engine_->SqlSetPrefix(handle, prefix, keepFull);
}

// ---- linked fields and master sources ----

int TOrtanisArchive::SqlGetLinkedFields(int handle, clsStrings& definitions) const
{
    return Ready() ? engine_->SqlGetLinkedFields(handle, definitions) : -1;
}

// The overload without an output list gives the definitions as one text. It answers an empty text
// while not connected, where the list form answers -1, so only the list form shows the missing
// connection in its result.
clsString TOrtanisArchive::SqlGetLinkedFields(int handle) const
{
    return Ready() ? engine_->SqlGetLinkedFields(handle) : clsString();
}

void TOrtanisArchive::SqlSetLinkedFields(int handle, const clsString& definitions)
{
    if (Ready()) engine_->SqlSetLinkedFields(handle, definitions);
}

int TOrtanisArchive::SqlMergeLinkedFields(int handle, const clsString& definitions)
{
    return Ready() ? engine_->SqlMergeLinkedFields(handle, definitions) : -1;
}

int TOrtanisArchive::SqlReloadLinkedField(int handle, const clsString& field, int row)
{
    return Ready() ? engine_->SqlReloadLinkedField(handle, field, row) : -1;
}

// A returned -1 text can mean not connected, so it should not be written back or shown as a linked
// value before the connection is checked. SqlGetLinkedFieldKey has the same fallback for the
// opposite direction, from value to key.
clsString TOrtanisArchive::SqlGetLinkedFieldValue(int handle, const clsString& field, const clsString& key) const
{
    return Ready() ? engine_->SqlGetLinkedFieldValue(handle, field, key) : MinusOneText();
}

clsString TOrtanisArchive::SqlGetLinkedFieldKey(int handle, const clsString& field, const clsString& value) const
{
    return Ready() ? engine_->SqlGetLinkedFieldKey(handle, field, value) : MinusOneText();
}

int TOrtanisArchive::SqlGetLinkedFieldValues(int handle, const clsString& field, clsStrings& values) const
{
    return Ready() ? engine_->SqlGetLinkedFieldValues(handle, field, values) : -1;
}

void TOrtanisArchive::SqlClearMasterSources(int handle)
{
    if (Ready()) engine_->SqlClearMasterSources(handle);
}

int TOrtanisArchive::SqlAddMasterSource(int handle, const clsMaster& master)
{
    if (!Ready()) return -1;
    // The engine's false becomes -1, the same answer as for not connected, and not the 0 that
    // SqlSort and SqlExecute give. A test for 0 never finds a refused source; test for 1.
    return engine_->SqlAddMasterSource(handle, master) ? 1 : -1;
}

// Answers 0 and leaves columns untouched while not connected, so entries from an earlier call may
// still be in the list; go by the result and not by the list's own count.
int TOrtanisArchive::SqlGetMasterDestFields(int handle, clsCInts& columns) const
{
    return Ready() ? engine_->SqlGetMasterDestFields(handle, columns) : 0;
}

// ---- text exchange of a cursor's rows: true while not connected ----

bool TOrtanisArchive::SqlMergeFromTxt(int handle, const clsString& path, bool trim, bool header, bool clear,
                                      bool pivot)
{
    if (!Ready()) return true;
    Log2Tcp("merge from " + path);
    return engine_->SqlMergeFromTxt(handle, path, trim, header, clear, pivot);
}

bool TOrtanisArchive::SqlMergeFromList(int handle, const clsCStrings& lines, bool trim, bool header, bool clear,
                                       bool pivot)
{
    // The || skips the engine call when Ready fails and yields true at once. True thus does not
    // prove that rows were merged; a caller that needs to know must ask GetConnected.
    return !Ready() || engine_->SqlMergeFromList(handle, lines, trim, header, clear, pivot);
}

// Depends on the engine object alone and not on the connection, so the engine's separator is
// available before an archive is opened. The line feed is used only when there is no engine
// object.
clsString TOrtanisArchive::GetArraySeparator() const { return engine_ ? engine_->GetArraySeparator() : clsString("\n"); }

bool TOrtanisArchive::SqlSaveTextLines(int handle, clsCStrings& lines, bool trim, bool header)
{
    return Ready() && engine_->SqlSaveTextLines(handle, lines, trim, header);
}

// Without a connection the answer is -1 and ids is not touched, so ids from a former merge stay in
// the list; read them only after a result that is not negative.
int TOrtanisArchive::SqlMergeTextLines(int handle, const clsCStrings& lines, bool trim, bool keepQuotedTabs,
                                       clsCInts& ids)
{
    return Ready() ? engine_->SqlMergeTextLines(handle, lines, trim, keepQuotedTabs, ids) : -1;
}

bool TOrtanisArchive::SqlGetLinkTarget(int handle, const clsString& field, clsString& table, clsString& keyField) const
{
    return Ready() && engine_->SqlGetLinkTarget(handle, field, table, keyField);
}

// Answers true while not connected, unlike SqlGetLinkTarget, so a check of a typed key against the
// offered ones lets the key through when there is no archive to ask.
bool TOrtanisArchive::SqlLinkOffers(int handle, const clsString& field, int row, const clsString& key)
{
    return !Ready() || engine_->SqlLinkOffers(handle, field, row, key);
}

bool TOrtanisArchive::SqlSaveToTxt(int handle, const clsString& path, bool trim, int separatorCode,
                                   bool selectedOnly, const clsCInts& rows, bool header)
{
    // The row list is handed over by address whether or not selectedOnly is set, so the engine
    // receives a valid pointer to a possibly empty list and never null.
    return !Ready() || engine_->SqlSaveToTxt(handle, path, trim, separatorCode, selectedOnly, &rows, header);
}

bool TOrtanisArchive::SqlSaveToList(int handle, clsStrings& lines, bool trim, int separatorCode, bool selectedOnly,
                                    const clsCInts& rows, bool header)
{
    if (!Ready()) return true;
    // The engine call fills a clsCStrings while this operation promises a clsStrings, so the lines
    // are collected here first. If the engine raises, the copy below is never reached and the
    // caller's list stays as it was.
    clsCStrings out;
    const bool saved = engine_->SqlSaveToList(handle, out, trim, separatorCode, selectedOnly, &rows, header);
    // The caller's list is not cleared first, and the copy runs whatever saved says, so lines the
    // engine produced before reporting failure are handed over too. A caller that reuses a list
    // must empty it itself.
    for (int i = 0; i < out.Count(); ++i) lines.AddCopy(out.ValueAt(i));
    return saved;
}

// ---- reading fields ----

clsString TOrtanisArchive::SqlGetTextFieldByColumnRow(int handle, int column, int row, int index)
{
    if (!Ready()) return {};
    try {
        // Column and row swap places: the operation takes column then row, the engine call passes
        // row then column. As both are int, a mix-up would compile and read the wrong cell.
        return engine_->SqlGetTextFieldByColumnRow(handle, row, column, index);
    } catch (...) {
        // The exception ends here, so an empty result has three possible causes: no connection, a
        // failed read, or a field that is really empty. The other text readers answer the same
        // way.
        return {};
    }
}

clsString TOrtanisArchive::SqlGetTextFieldByColumn(int handle, int column, int index)
{
    if (!Ready()) return {};
    try {
        return engine_->SqlGetTextFieldByColumn(handle, column, index);
    } catch (...) {
        return {};
    }
}

clsString TOrtanisArchive::SqlGetTextFieldByNameRow(int handle, int row, const clsString& name, int index)
{
    if (!Ready()) return {};
    try {
        return engine_->SqlGetTextFieldByNameRow(handle, row, name, index);
    } catch (...) {
        return {};
    }
}

clsString TOrtanisArchive::SqlGetTextFieldByName(int handle, const clsString& name, int index)
{
    if (!Ready()) return {};
    try {
        return engine_->SqlGetTextFieldByName(handle, name, index);
    } catch (...) {
        return {};
    }
}

// The typed readers from here on have no try block, so an engine exception reaches the caller,
// unlike in the text readers above. The fallback -1 may also be a value stored in the field; only
// GetConnected settles which it is.
int TOrtanisArchive::SqlGetIntFieldByColumn(int handle, int column, int index)
{
    return Ready() ? engine_->SqlGetIntFieldByColumn(handle, column, index) : -1;
}

int TOrtanisArchive::SqlGetIntFieldByName(int handle, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetIntFieldByName(handle, name, index) : -1;
}

int TOrtanisArchive::SqlGetIntFieldByNameRow(int handle, int row, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetIntFieldByNameRow(handle, row, name, index) : -1;
}

// The fallback is the largest 64-bit value, 18446744073709551615, which is what -1 becomes as
// uint64_t. Narrowing it to int before testing would make it look like the -1 of the int readers.
uint64_t TOrtanisArchive::SqlGetU64FieldByColumn(int handle, int column, int index)
{
    return Ready() ? engine_->SqlGetU64FieldByColumn(handle, column, index) : UINT64_MAX;
}

uint64_t TOrtanisArchive::SqlGetU64FieldByName(int handle, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetU64FieldByName(handle, name, index) : UINT64_MAX;
}

double TOrtanisArchive::SqlGetDoubleFieldByColumn(int handle, int column, int index)
{
    return Ready() ? engine_->SqlGetDoubleFieldByColumn(handle, column, index) : -1.0;
}

double TOrtanisArchive::SqlGetDoubleFieldByName(int handle, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetDoubleFieldByName(handle, name, index) : -1.0;
}

// The fallback is a negative amount, not zero, so adding up fields without checking the connection
// would quietly lower the total by one for every read.
clsCurrency TOrtanisArchive::SqlGetCurrFieldByColumn(int handle, int column, int index)
{
    return Ready() ? engine_->SqlGetCurrFieldByColumn(handle, column, index) : clsCurrency(-1.0, 2);
}

clsCurrency TOrtanisArchive::SqlGetCurrFieldByName(int handle, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetCurrFieldByName(handle, name, index) : clsCurrency(-1.0, 2);
}

clsDateTime TOrtanisArchive::SqlGetDateFieldByColumn(int handle, int column, int index)
{
    return Ready() ? engine_->SqlGetDateFieldByColumn(handle, column, index) : clsDateTime(-1);
}

clsDateTime TOrtanisArchive::SqlGetDateFieldByName(int handle, const clsString& name, int index)
{
    return Ready() ? engine_->SqlGetDateFieldByName(handle, name, index) : clsDateTime(-1);
}

// ---- writing fields: nothing while not connected, never raising ----

namespace {

// The write comes in as a callable so that its body, which uses engine_, runs only after the
// readiness test; the argument expression itself touches nothing. The callers' lambdas capture by
// reference, which holds because write is called before Guarded returns and is not kept.
template <class Write>
void Guarded(bool ready, Write&& write)
{
    if (!ready) return;
    try {
        write();
    } catch (...) {
        // A write that fails writes nothing; the caller sees no error.
    }
}

} // namespace

// Neither a missing connection nor a failed write shows in this void call, and that goes for the
// setters below too. A caller that must be certain has to read the field back.
void TOrtanisArchive::SqlSetTextFieldByColumn(int handle, int column, const clsString& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetTextFieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetTextFieldByName(int handle, const clsString& name, const clsString& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetTextFieldByName(handle, name, value, index); });
}

void TOrtanisArchive::SqlSetIntFieldByColumn(int handle, int column, int value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetIntFieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetIntFieldByName(int handle, const clsString& name, int value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetIntFieldByName(handle, name, value, index); });
}

// Names the row explicitly, in the order handle, row, name, while the other setters here take no
// row and leave the choice of row to the engine.
void TOrtanisArchive::SqlSetIntFieldByNameRow(int handle, int row, const clsString& name, int value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetIntFieldByNameRow(handle, row, name, value, index); });
}

void TOrtanisArchive::SqlSetU64FieldByColumn(int handle, int column, uint64_t value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetU64FieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetU64FieldByName(int handle, const clsString& name, uint64_t value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetU64FieldByName(handle, name, value, index); });
}

void TOrtanisArchive::SqlSetDoubleFieldByColumn(int handle, int column, double value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetDoubleFieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetDoubleFieldByName(int handle, const clsString& name, double value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetDoubleFieldByName(handle, name, value, index); });
}

void TOrtanisArchive::SqlSetCurrFieldByColumn(int handle, int column, const clsCurrency& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetCurrFieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetCurrFieldByName(int handle, const clsString& name, const clsCurrency& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetCurrFieldByName(handle, name, value, index); });
}

void TOrtanisArchive::SqlSetDateFieldByColumn(int handle, int column, const clsDateTime& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetDateFieldByColumn(handle, column, value, index); });
}

void TOrtanisArchive::SqlSetDateFieldByName(int handle, const clsString& name, const clsDateTime& value, int index)
{
    Guarded(Ready(), [&] { engine_->SqlSetDateFieldByName(handle, name, value, index); });
}

// ---- arrays ----

bool TOrtanisArchive::SqlIsArray(int handle, int column) { return Ready() && engine_->SqlIsArray(handle, column); }

int TOrtanisArchive::SqlSetFieldArrayIndex(int handle, int column, int index)
{
    return Ready() ? engine_->SqlSetFieldArrayIndex(handle, column, index) : -1;
}

int TOrtanisArchive::SqlGetFieldArrayIndex(int handle, int column)
{
    return Ready() ? engine_->SqlGetFieldArrayIndex(handle, column) : -1;
}

// Answers -1 while not connected, so a loop over the elements from 0 runs no turn, but the result
// must not be used as a size unchecked.
int TOrtanisArchive::SqlGetFieldArrayCount(int handle, int column, int row)
{
    return Ready() ? engine_->SqlGetFieldArrayCount(handle, column, row) : -1;
}

// ---- several values at once ----

int TOrtanisArchive::SqlGetFieldValues(int handle, const clsString& fields, clsStrings& values) const
{
    return Ready() ? engine_->SqlGetFieldValues(handle, fields, values) : -1;
}

// With no connection, records keeps what it held and -1 is the only sign of it, so test the result
// before walking the collection.
int TOrtanisArchive::SqlGetRecords(int handle, const clsString& fields, clsRecords& records) const
{
    return Ready() ? engine_->SqlGetRecords(handle, fields, records) : -1;
}

// Has no result to test: while not connected, values simply stays as it was. Pass an empty list,
// or old values will look like freshly read ones.
void TOrtanisArchive::SqlGetAllFieldValues(int handle, clsCStrings& values) const
{
    if (Ready()) engine_->SqlGetAllFieldValues(handle, values);
}

void TOrtanisArchive::SqlSetAllFieldValues(int handle, const clsCStrings& values)
{
    // Called directly and not through Guarded, so an engine exception leaves this operation, while
    // the single-field setters swallow theirs.
    if (Ready()) engine_->SqlSetAllFieldValues(handle, values);
}

// ---- single values by SQL ----

int TOrtanisArchive::QueryInt(const clsString& sql, int value, bool write)
{
    // Without a connection the answer is 0 and the value argument plays no part, so value cannot
    // be relied on as a default in that case.
    if (!Ready()) return 0;
    Log2Tcp(sql);
    return engine_->QueryInt(sql, value, write);
}

double TOrtanisArchive::QueryDouble(const clsString& sql, double value, bool write)
{
    if (!Ready()) return 0.0;
    Log2Tcp(sql);
    return engine_->QueryDouble(sql, value, write);
}

clsString TOrtanisArchive::QueryStr(const clsString& sql, const clsString& value, bool write)
{
    // Here the caller's own value comes back when not connected, unlike in QueryInt and
    // QueryDouble, which answer zero. QueryStr(sql, "none", false) then gives "none", so the
    // result does not show whether the query ran.
    if (!Ready()) return value;
    Log2Tcp(sql);
    return engine_->QueryStr(sql, value, write);
}
