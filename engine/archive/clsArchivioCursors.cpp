// The archive's cursor operations: callers reach rows only through handles (indexes in the open
// row-set list) and table names. Opening, running and closing statements live here; most other
// operations find the row set of the handle and pass the call on, answering an unknown handle
// with their neutral value.
#include "clsArchivio.h"

#include "clsRowData.h"
#include "clsSqlRowSet.h"
#include "clsUser.h"

#include <exception>
#include <memory>

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsStrings;

namespace {

// Closes the variable scope a statement ran in, however it ends.
class ScopeGuard {
public:
    // A null user is accepted, and then neither the push nor the pop happens. The guard keeps its
    // own pointer, so the pop reaches the user that was pushed even if currentUser_ changes while
    // the statement runs.
    explicit ScopeGuard(clsUser* user) : user_(user)
    {
        if (user_) user_->PushVariables();
    }
    // Runs on early returns and while an exception unwinds, which keeps pushes and pops paired on
    // each path out of the enclosing block.
    ~ScopeGuard()
    {
        if (user_) user_->PopVariables();
    }
    // A copy would pop the same scope a second time, so copying is ruled out.
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

private:
    clsUser* user_;
};

// A value for an SQL text: a number as it is, anything else as a quoted literal.
bool IsPlainNumber(const clsString& text)
{
    // Scans by hand so that the whole text must be a number. "-1.5e3" passes: the sign moves i to
    // 1, "1.5" gives two digits, "e3" is consumed and i ends at 6, the length. "2024-01-05" stops
    // at i = 4 and is refused.
    int i = text[0] == '-' ? 1 : 0;
    // Counts digits on both sides of the point, so "5." and ".5" pass while "-", "." and an empty
    // text do not.
    int digits = 0;
    while (text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    if (text[i] == '.') {
        ++i;
        while (text[i] >= '0' && text[i] <= '9') ++i, ++digits;
    }
    if (digits > 0 && (text[i] == 'e' || text[i] == 'E')) {
        // An exponent needs at least one digit of its own, with or without a sign; "1e" and "1e+"
        // are refused here.
        ++i;
        if (text[i] == '-' || text[i] == '+') ++i;
        if (text[i] < '0' || text[i] > '9') return false;
        while (text[i] >= '0' && text[i] <= '9') ++i;
    }
    // The length test refuses trailing characters, so text such as "1 or 2" cannot pass as a
    // number on the strength of its first digit.
    return digits > 0 && i == text.Length();
}

} // namespace

// ---- opening, running and closing ----

int clsArchivio::SqlQuery(const clsString& sql, int mode, const clsString& name)
{
    // Logged ahead of the user check, so a statement that is refused for lack of a current user
    // still shows up in the log.
    if (debugLogLevel_ & 1) LogQuery(sql);
    clsUser* user = currentUser_;
    if (!user) return -1;
    // The unique_ptr owns the cursor until it is registered; each return before the release frees
    // it again.
    auto rowSet = std::make_unique<clsSqlRowSet>(this);
    int handle = -1;
    {
        // The inner block ends the variable scope as soon as the statement has run, before the
        // cursor is named and registered.
        ScopeGuard scope(user);
        // An empty text runs nothing and still yields an open cursor; SqlReloadFromMasterSources
        // uses this to get one it can fill later.
        if (!sql.IsEmpty() && rowSet->Execute(sql, mode == omFirstRow) < 0) return -1;
    }
    rowSet->SetName(name);
    if (!name.IsEmpty()) {
        // A named cursor goes through AddNamedRowSet so that it gets a name as well as a handle;
        // an unnamed one is only added to the list and told its index.
        handle = AddNamedRowSet(name, rowSet.get());
    } else {
        handle = rowSets_.Add(rowSet.get());
        if (handle >= 0) rowSet->SetHandle(handle);
    }
    if (handle < 0) return -1;
    // From here the row-set list holds the only owning pointer, and SqlClose is what deletes the
    // cursor.
    rowSet.release();
    if (user->GetHandles().AddValue(handle) < 0) {
        // The user must know each handle opened for it. If it cannot record this one, the cursor
        // is closed again through SqlClose, because the unique_ptr no longer owns it.
        SqlClose(handle);
        return -1;
    }
    return handle;
}

// Runs a statement for its effect by opening an unnamed cursor and closing it at once. Exceptions
// derived from std::exception become false here, whereas SqlQuery itself lets them through to its
// caller.
bool clsArchivio::SqlExecute(const clsString& sql, int mode)
{
    // A statement that writes marks its own change; a select is none.
    try {
        const int handle = SqlQuery(sql, mode, clsString());
        if (handle < 0) return false;
        SqlClose(handle);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Returns the count from the cursor, 0 for an empty text, and -2 for a missing user, a negative
// count or a standard exception. The cursor is a local that never enters the row-set list, so
// there is no handle to close.
int clsArchivio::SqlExecuteCount(const clsString& sql)
{
    try {
        // As SqlQuery in first-row mode and SqlClose, without the cursor's rows and handle.
        if (debugLogLevel_ & 1) LogQuery(sql);
        if (!currentUser_) return -2;
        clsSqlRowSet cursor(this);
        // Declared after the cursor and therefore destroyed before it: the variables are popped
        // while the cursor still exists.
        ScopeGuard scope(currentUser_);
        if (sql.IsEmpty()) return 0;
        const int count = cursor.Count(sql);
        return count < 0 ? -2 : count;
    } catch (const std::exception&) {
        return -2;
    }
}

// Returns 1 when a cursor was closed and 0 for an unknown handle or one that belongs to a table.
// After a 1, pointers obtained earlier through GetRowSet for this handle are dangling.
int clsArchivio::SqlClose(int handle)
{
    clsRowSet* rowSet = GetRowSet(handle);
    // Only cursors close here; a table is removed by the table operations, never by its handle.
    if (!dynamic_cast<clsSqlRowSet*>(rowSet)) return 0;
    // The user forgets the handle before the list slot is given up, so it holds no handle that a
    // later cursor could be given.
    if (currentUser_) currentUser_->RemoveHandle(handle);
    // The pointer is taken out of the list first and deleted below, so the list no longer refers
    // to the cursor while its destructor runs.
    rowSets_.Extract(handle, false);
    rowSets_.TrimTail();
    // The destructor drops the cursor's name from the table index and every other reference.
    delete rowSet;
    return 1;
}

// Runs the cursor's own statement again under the same handle; an unknown handle and a table's
// handle both give -1.
int clsArchivio::SqlReload(int handle)
{
    auto* cursor = dynamic_cast<clsSqlRowSet*>(GetRowSet(handle));
    return cursor ? cursor->Rerun() : -1;
}

int clsArchivio::SqlReloadFromMasterSources(int handle, const clsString& select, const clsString& where)
{
    auto* cursor = dynamic_cast<clsSqlRowSet*>(GetRowSet(handle));
    if (!cursor) {
        // Requery needs a cursor object to work on, so a handle that is not a cursor is replaced
        // by a fresh one opened with an empty text. Without a current user SqlQuery gives -1, the
        // second lookup finds nothing and the call ends with -1.
        handle = SqlQuery(clsString(), omExecute, clsString());
        cursor = dynamic_cast<clsSqlRowSet*>(GetRowSet(handle));
        if (!cursor) return -1;
    }
    ScopeGuard scope(currentUser_);
    return cursor->Requery(select, where);
}

// Reads the first column of the first row and, when write is set, stores value there afterwards;
// the result is the content before the write. The parameter value has a second role as the answer
// when no cursor opens. Exceptions from the query are not caught here.
int clsArchivio::QueryInt(const clsString& sql, int value, bool write)
{
    const int handle = SqlQuery(sql, omFirstRow, clsString());
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return value;
    // Read before the write below, or the old content would be lost. Once a cursor is open its
    // reading is returned as it comes, so a select without rows does not fall back to value.
    const int read = cursor->GetIntFieldByColumn(0, 0, -1);
    if (write) cursor->SetIntFieldByColumn(0, value, 0, 0);
    SqlClose(handle);
    return read;
}

// Works as QueryInt does, with the same double role of value as fallback and as the number to
// write.
double clsArchivio::QueryDouble(const clsString& sql, double value, bool write)
{
    const int handle = SqlQuery(sql, omFirstRow, clsString());
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return value;
    const double read = cursor->GetDoubleFieldByColumn(0, 0, -1);
    if (write) cursor->SetDoubleFieldByColumn(0, value, 0, 0);
    SqlClose(handle);
    return read;
}

clsString clsArchivio::QueryStr(const clsString& sql, const clsString& value, bool write)
{
    const int handle = SqlQuery(sql, omFirstRow, clsString());
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return value;
    // Held as a clsString of its own because the cursor it was read from is deleted by SqlClose
    // before the return.
    const clsString read = cursor->GetTextFieldByColumn(0, 0, -1);
    if (write) cursor->SetTextFieldByColumn(0, value, 0, 0);
    SqlClose(handle);
    return read;
}

// Joins the three texts into the statement unchanged, so values must already be SQL literals
// separated by commas, in the order of fields. AddRecords is the variant that does the quoting
// itself.
bool clsArchivio::AddRecord(const clsString& table, const clsString& fields, const clsString& values)
{
    // Set before the insert runs, so the archive counts as modified whether or not the insert
    // succeeds.
    SetModified();
    return SqlExecute("insert into " + table + "(" + fields + ") values(" + values + ")", omExecute);
}

// Takes the values as one flat list and cuts it into records as long as the field list. With
// fields "A,B" and five values it runs two inserts, and the fifth value, which fills no record, is
// not stored. Returns what the last insert returned, or 0 when none ran.
int clsArchivio::AddRecords(const clsString& table, const clsString& fields, const clsCStrings& values)
{
    clsRowSet* rowSet = FindRowSet(table);
    if (!rowSet) return 0;
    // The number of names decides how many values make up a record, so an empty field list is
    // refused before the loop.
    clsCStrings names(fields, ',', true);
    if (names.Count() == 0) return 0;
    // One text no file carries refuses them all: no record is added.
    for (int i = 0; i < values.Count(); ++i)
        if (const clsString* value = values.Get(i); value && value->Length() > quilbase::kMaxStringLength) return 0;
    SetModified();
    clsString types;
    for (int i = 0; i < names.Count(); ++i) {
        const clsString* name = names.Get(i);
        // An array field counts as its base type.
        const char letter = rowSet->GetFieldTypeByName(name ? *name : clsString());
        // One letter per field, in the order of names, so that types[at] below is the type of the
        // value in hand. Array types are lower case: a letter 'x' would be kept as 'X'.
        types.AppendChar(letter >= 'a' && letter <= 'z' ? static_cast<char>(letter - 'a' + 'A') : letter);
    }
    int result = 0;
    int at = 0;
    clsString record;
    for (int i = 0; i < values.Count(); ++i) {
        const clsString* item = values.Get(i);
        clsString value = item ? *item : clsString();
        // Values enter the statement as quoted literals or as numbers that were checked to be ones.
        if (types[at] == ftText) {
            // Text is quoted whatever it contains, so the word NULL in a text field is stored as
            // those four letters.
            value = value.Quote('\'');
        } else {
            // A decimal comma would split the value in two inside the list, so "3,5" becomes 3.5
            // before the number test.
            value = value.ReplaceChar(',', '.');
            // NULL in either case stays bare and reaches the statement as the keyword. What is
            // left, such as a date or an empty text, goes in as a quoted literal.
            if (!IsPlainNumber(value) && value.CompareNoCase("NULL") != 0) value = value.Quote('\'');
        }
        if (at > 0) record.AppendChar(',');
        record += value;
        // Goes on collecting until the record has one value for each field; only then does the
        // code below run and reset record and at.
        if (++at < names.Count()) continue;
        clsSqlRowSet insert(this);
        // Each record gets a variable scope of its own, closed at the end of the iteration, before
        // the next insert starts.
        ScopeGuard scope(currentUser_);
        result = insert.Execute("insert into " + table + "(" + fields + ") values(" + record + ")", false);
        record.Clear();
        at = 0;
    }
    return result;
}

// Reads the listed fields from the current row into list, keyed by the names as given, and returns
// how many were handled. A name starting with '=' has its field's text solved as a formula.
int clsArchivio::SqlGetFieldValues(int handle, const clsString& fields, clsStrings& list)
{
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return 0;
    const clsCStrings names(fields, ',', true);
    int items = 0;
    for (int i = 0; i < names.Count(); ++i) {
        const clsString* name = names.Get(i);
        if (!name) continue;
        clsString value;
        if (name->CompareNoCase("DummyROWID") == 0) {
            // DummyROWID is not looked up as a column; it asks for the row's object id. The row
            // argument -3 means the current row, here and in the calls below.
            value.SetInt(cursor->GetRowIdObj(-3));
        } else if (name->FirstChar() == '=') {
            // For "=Total" the formula text comes from the field Total, and the result is stored
            // under "=Total" with the sign kept, so it can stand beside the plain "Total". Without
            // a current user the value is empty.
            const clsString formula = cursor->GetTextFieldByName(name->Mid(1), -3, -1);
            value = currentUser_ ? currentUser_->SolveText(formula, true, true) : clsString();
        } else {
            value = cursor->GetTextFieldByName(*name, -3, -1);
        }
        list.Put(*name, value, false, false);
        ++items;
    }
    return items;
}

// Visits the rows by moving the cursor itself, since SqlGetFieldValues reads the current row. The
// position is not put back, so callers that need it must remember it.
int clsArchivio::SqlGetRecords(int handle, const clsString& fields, quilbase::clsPCollection<clsStrings>& lists)
{
    clsRowSet* cursor = GetRowSet(handle);
    if (!cursor) return 0;
    for (int row = cursor->First(); row >= 0; row = cursor->Next()) {
        auto* values = new clsStrings;
        SqlGetFieldValues(handle, fields, *values);
        // The collection takes over the list only when Add succeeds; after a negative result it
        // still belongs to this loop.
        if (lists.Add(values) < 0) delete values;
    }
    // Counts the whole collection, so lists that were in it before the call are included.
    return lists.Count();
}

// ---- the row set of a handle, passed on ----

clsString clsArchivio::SqlGetQuery(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetQuery() : clsString();
}

clsString clsArchivio::SqlGetQueryWhere(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetQueryWhere() : clsString();
}

// An unknown handle gives -1, which a caller can tell apart from an open row set with 0 rows.
int clsArchivio::SqlGetRowCount(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetRowCount() : -1;
}

int clsArchivio::SqlGetColCount(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetFieldCount() : -1;
}

char clsArchivio::SqlGetFieldTypeByColumn(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    // Compare the result with static_cast<char>(0xFF). Where char is signed it is -1, and a
    // comparison with the int 0xFF would never match.
    return r ? r->GetFieldType(column) : static_cast<char>(0xFF);
}

clsString clsArchivio::SqlGetFieldName(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetFieldName(column) : clsString();
}

int clsArchivio::SqlGetFieldColumn(int handle, const clsString& name) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetFieldIndex(name) : -1;
}

// Returns 0 for success and -1 for an unknown handle, not a count. With an unknown handle both
// outputs keep their old content.
int clsArchivio::SqlGetFields(int handle, clsStrings& names, clsString& types) const
{
    const clsRowSet* r = GetRowSet(handle);
    if (!r) return -1;
    names.Clear(true);
    for (int c = 0; c < r->GetFieldCount(); ++c) {
        const clsString name = r->GetFieldName(c);
        names.Put(name, name, false, false);
    }
    types = r->GetFieldTypes();
    return 0;
}

int clsArchivio::SqlFirst(int handle)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->First() : -1;
}

// A negative result ends a walk over the rows, as in the loop of SqlGetRecords, and an unknown
// handle gives the same -1.
int clsArchivio::SqlNext(int handle)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->Next() : -1;
}

int clsArchivio::SqlLast(int handle)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->Last() : -1;
}

int clsArchivio::SqlPrevious(int handle)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->Previous() : -1;
}

// An unknown handle counts as being at both ends, here and in SqlEof, so a loop that runs until
// one of them is true stops at once.
bool clsArchivio::SqlBof(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->Bof() : true;
}

bool clsArchivio::SqlEof(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->Eof() : true;
}

int clsArchivio::SqlGetCurrentRow(int handle) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetCurrentRow() : -1;
}

int clsArchivio::SqlSetCurrentRow(int handle, int row)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->SetCurrentRow(row) : -1;
}

int clsArchivio::SqlGetRowIdObj(int handle, int row) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetRowIdObj(row) : 0;
}

// A failed search gives -1 and not 0, because 0 is the index of the first row.
int clsArchivio::SqlFindRowByIdObj(int handle, int id) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->FindRowByIdObj(id) : -1;
}

// ---- typed reads ----

clsString clsArchivio::SqlGetTextFieldByColumnRow(int handle, int row, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    // The row comes before the column in the parameters but after it in the row set's call. Both
    // are int, so the compiler would not notice a swap.
    return r ? r->GetTextFieldByColumn(column, row, element) : clsString();
}

clsString clsArchivio::SqlGetTextFieldByColumn(int handle, int column, int element)
{
    return SqlGetTextFieldByColumnRow(handle, -3, column, element);
}

clsString clsArchivio::SqlGetTextFieldByNameRow(int handle, int row, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetTextFieldByName(name, row, element) : clsString();
}

clsString clsArchivio::SqlGetTextFieldByName(int handle, const clsString& name, int element)
{
    return SqlGetTextFieldByNameRow(handle, -3, name, element);
}

int clsArchivio::SqlGetIntFieldByName(int handle, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetIntFieldByName(name, -3, element) : 0;
}

int clsArchivio::SqlGetIntFieldByColumn(int handle, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetIntFieldByColumn(column, -3, element) : 0;
}

// Reads another row by moving the cursor there and back, unlike the text variant, which hands the
// row number on. A row that cannot be made current reads as 0, the same answer as for an unknown
// handle.
int clsArchivio::SqlGetIntFieldByNameRow(int handle, int row, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    const int remembered = r->GetCurrentRow();
    const int made = r->SetCurrentRow(row);
    const int value = made >= 0 ? r->GetIntFieldByName(name, -3, element) : 0;
    // Put back even when the move failed, so the caller's walk over the rows goes on from where it
    // was.
    r->SetCurrentRow(remembered);
    return value;
}

uint64_t clsArchivio::SqlGetU64FieldByName(int handle, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetU64FieldByName(name, -3, element) : 0;
}

uint64_t clsArchivio::SqlGetU64FieldByColumn(int handle, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetU64FieldByColumn(column, -3, element) : 0;
}

double clsArchivio::SqlGetDoubleFieldByName(int handle, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetDoubleFieldByName(name, -3, element) : 0.0;
}

double clsArchivio::SqlGetDoubleFieldByColumn(int handle, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetDoubleFieldByColumn(column, -3, element) : 0.0;
}

clsCurrency clsArchivio::SqlGetCurrFieldByName(int handle, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetCurrFieldByName(name, -3, element) : clsCurrency(0.0, 2);
}

clsCurrency clsArchivio::SqlGetCurrFieldByColumn(int handle, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetCurrFieldByColumn(column, -3, element) : clsCurrency(0.0, 2);
}

clsDateTime clsArchivio::SqlGetDateFieldByName(int handle, const clsString& name, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetDateFieldByName(name, -3, element) : clsDateTime();
}

clsDateTime clsArchivio::SqlGetDateFieldByColumn(int handle, int column, int element)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->GetDateFieldByColumn(column, -3, element) : clsDateTime();
}

// ---- typed writes: a known handle sets the modified flag ----

int clsArchivio::SqlSetTextFieldByColumnRow(int handle, int row, int column, const clsString& text, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    // This overload also serves SqlSetTextFieldByColumn, which passes -3 for the current row, so
    // the flag is set in one place for both.
    SetModified();
    return r->SetTextFieldByColumn(column, text, row, element);
}

int clsArchivio::SqlSetTextFieldByColumn(int handle, int column, const clsString& text, int element)
{
    return SqlSetTextFieldByColumnRow(handle, -3, column, text, element);
}

// An unknown field name is ignored without a sign to the caller, though the modified flag is
// already set by then. SqlSetIntFieldByName behaves the same way.
void clsArchivio::SqlSetTextFieldByName(int handle, const clsString& name, const clsString& text, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return;
    SetModified();
    const int column = r->GetFieldIndex(name);
    if (column >= 0) r->SetTextFieldByColumn(column, text, -3, element);
}

int clsArchivio::SqlSetIntFieldByColumn(int handle, int column, int value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    return r->SetIntFieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetU64FieldByColumn(int handle, int column, uint64_t value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    return r->SetU64FieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetDoubleFieldByColumn(int handle, int column, double value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    return r->SetDoubleFieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetCurrFieldByColumn(int handle, int column, const clsCurrency& value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    return r->SetCurrFieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetDateFieldByColumn(int handle, int column, const clsDateTime& value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    return r->SetDateFieldByColumn(column, value, -3, element);
}

void clsArchivio::SqlSetIntFieldByName(int handle, const clsString& name, int value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return;
    SetModified();
    const int column = r->GetFieldIndex(name);
    if (column >= 0) r->SetIntFieldByColumn(column, value, -3, element);
}

// Tells two failures apart: 0 for an unknown handle and -1 for a field name the row set lacks. The
// double, currency and date variants below keep to the same values.
int clsArchivio::SqlSetU64FieldByName(int handle, const clsString& name, uint64_t value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    const int column = r->GetFieldIndex(name);
    return column < 0 ? -1 : r->SetU64FieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetDoubleFieldByName(int handle, const clsString& name, double value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    const int column = r->GetFieldIndex(name);
    return column < 0 ? -1 : r->SetDoubleFieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetCurrFieldByName(int handle, const clsString& name, const clsCurrency& value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    const int column = r->GetFieldIndex(name);
    return column < 0 ? -1 : r->SetCurrFieldByColumn(column, value, -3, element);
}

int clsArchivio::SqlSetDateFieldByName(int handle, const clsString& name, const clsDateTime& value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return 0;
    SetModified();
    const int column = r->GetFieldIndex(name);
    return column < 0 ? -1 : r->SetDateFieldByColumn(column, value, -3, element);
}

void clsArchivio::SqlSetIntFieldByNameRow(int handle, int row, const clsString& name, int value, int element)
{
    clsRowSet* r = GetRowSet(handle);
    if (!r) return;
    SetModified();
    const int remembered = r->GetCurrentRow();
    // Writes through SqlSetIntFieldByName, which works on the current row, hence the move first. A
    // row that cannot be made current is skipped, and the old position is restored in both cases.
    if (r->SetCurrentRow(row) >= 0) SqlSetIntFieldByName(handle, name, value, element);
    r->SetCurrentRow(remembered);
}

// ---- display metadata and rows ----

int clsArchivio::SqlGetColWidth(int handle, int column) const
{
    const clsRowSet* r = GetRowSet(handle);
    // An unknown handle still gets a usable width, so a caller laying out columns need not treat
    // it separately.
    return r ? r->GetColWidth(column) : 80;
}

// The result is 0 whether or not the handle was known, so it says nothing about success.
int clsArchivio::SqlSetColWidth(int handle, int column, int width)
{
    clsRowSet* r = GetRowSet(handle);
    if (r) r->SetColWidth(column, width);
    return 0;
}

int clsArchivio::SqlGetRowHeight(int handle, int row) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetRowHeight(row) : 0;
}

// The height comes before the row here, the reverse of the column and width order in
// SqlSetColWidth.
void clsArchivio::SqlSetRowHeight(int handle, int height, int row)
{
    if (clsRowSet* r = GetRowSet(handle)) r->SetRowHeight(height, row);
}

int clsArchivio::SqlNewDataRow(int handle, bool temporary)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->NewDataRow(temporary) : -1;
}

int clsArchivio::SqlCopyRow(int handle, int from, int to)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->CopyRow(from, to) : -1;
}

int clsArchivio::SqlDuplicateRow(int handle, int row, bool temporary)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->DuplicateRow(row, temporary) : -1;
}

bool clsArchivio::SqlDeleteRow(int handle, int row)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->DeleteRow(row) : false;
}

bool clsArchivio::SqlDeleteRows(int handle, const clsCInts& rows)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->DeleteRows(rows) : false;
}

bool clsArchivio::SqlGetDeleted(int handle, int row) const
{
    const clsRowSet* r = GetRowSet(handle);
    return r ? r->GetDeleted(row) : false;
}

int clsArchivio::SqlFilterRows(int handle, const clsString& formula)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->FilterRows(formula) : 0;
}

int clsArchivio::SqlDistinctRows(int handle, const clsString& keyFields, const clsString& mergeField,
                                 const clsString& separator, bool allRows, const clsCInts* rows)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->DistinctRows(keyFields, mergeField, separator, allRows, rows) : 0;
}

bool clsArchivio::SqlSort(int handle, const clsString& orderBy)
{
    clsRowSet* r = GetRowSet(handle);
    return r ? r->Sort(orderBy) : false;
}

// The row set takes its separator as text, so the single character is wrapped first.
// SqlDistinctRows accepts a text and passes it straight on.
int clsArchivio::SqlMergeColumn(int handle, const clsString& field, char separator, bool allRows, const clsCInts* rows)
{
    clsRowSet* r = GetRowSet(handle);
    clsString text;
    text.AppendChar(separator);
    return r ? r->MergeColumn(field, text, allRows, rows) : 0;
}

// The same operation for a row set found by table name, for callers that hold no handle.
int clsArchivio::MergeColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                             const clsCInts* rows)
{
    clsRowSet* r = FindRowSet(table);
    clsString text;
    text.AppendChar(separator);
    return r ? r->MergeColumn(field, text, allRows, rows) : 0;
}

// ---- descriptions and tables ----

clsRowSet* clsArchivio::RowSetOrNamed(int handle, const clsTableInfo& info) const
{
    // The handle wins; info.Name is consulted only when the handle finds nothing. A caller can
    // therefore pass -1 together with a name.
    clsRowSet* r = GetRowSet(handle);
    return r ? r : FindRowSet(info.Name);
}

// info is input and output: its Name may select the row set, and the whole structure is then
// overwritten. On false it is left as it was.
bool clsArchivio::SqlGetTableInfo(int handle, clsTableInfo& info)
{
    const clsRowSet* r = RowSetOrNamed(handle, info);
    if (!r) return false;
    info = r->GetTableInfo();
    return true;
}

bool clsArchivio::SqlSetTableInfo(int handle, const clsTableInfo& info)
{
    clsRowSet* r = RowSetOrNamed(handle, info);
    return r ? r->ApplyTableInfo(info) != 0 : false;
}

bool clsArchivio::SqlGetSourceTableInfo(int handle, clsTableInfo& info)
{
    const clsRowSet* r = RowSetOrNamed(handle, info);
    // Follows the source links down to the row set that has no source of its own: a cursor over a
    // cursor over a table takes two steps. The limit of 64 ends the walk should the links form a
    // circle.
    for (int depth = 0; r && r->GetSourceTable() && depth < 64; ++depth) r = r->GetSourceTable();
    if (!r) return false;
    info = r->GetTableInfo();
    return true;
}

bool clsArchivio::SqlSetSourceTableInfo(int handle, const clsTableInfo& info)
{
    SetModified();
    clsRowSet* r = RowSetOrNamed(handle, info);
    for (int depth = 0; r && r->GetSourceTable() && depth < 64; ++depth) r = r->GetSourceTable();
    if (!r) return false;
    // The old name is saved before ApplyTableInfo runs, because RenameKey below needs it to find
    // the entry in the table index.
    const clsString remembered = r->GetName();
    // Names are compared without regard to case, so changing "Orders" to "ORDERS" does not count
    // as a rename and leaves the index key alone. A row set without a name has no key to move.
    const bool renamed = !remembered.IsEmpty() && remembered.CompareNoCase(info.Name) != 0;
    // A name taken is refused before anything changes.
    if (renamed && (!mainUser_ || mainUser_->GetTables().Contains(&info.Name))) return false;
    if (!r->ApplyTableInfo(info)) return false;
    if (!renamed) return true;
    // Reached only for a rename, where the test above has already ruled out a null mainUser_. The
    // list is sorted again because the new key may belong in another place.
    mainUser_->GetTables().RenameKey(remembered, info.Name);
    mainUser_->GetTables().Sort();
    return true;
}

bool clsArchivio::GetTableInfo(const clsString& table, clsTableInfo& info) const
{
    const clsRowSet* r = FindRowSet(table);
    if (!r) return false;
    info = r->GetTableInfo();
    return true;
}

bool clsArchivio::SetTableInfo(const clsTableInfo& info)
{
    clsRowSet* r = FindRowSet(info.Name);
    return r ? r->ApplyTableInfo(info) != 0 : false;
}

// An unknown table gives 0, so callers should take 0 as no table.
int clsArchivio::GetTableId(const clsString& table) const
{
    const clsRowSet* r = FindRowSet(table);
    return r ? r->ObjectId : 0;
}

bool clsArchivio::RenameTable(const clsString& table, const clsString& newName)
{
    SetModified();
    // Both tests come before any change: the new name must be storable and must not be found as a
    // row set already.
    if (!clsTableInfo::IsStorableName(newName) || FindRowSet(newName)) return false;
    clsRowSet* r = FindRowSet(table);
    if (!r) return false;
    // The name may be listed with the current user or with the main user. The current user's list
    // is chosen only if its entry is this very row set; a different one under the same name there
    // must keep its key.
    clsUser* holder = currentUser_ && currentUser_->GetTables().GetValueOf(&table) == r ? currentUser_ : mainUser_;
    if (!holder) return false;
    r->SetName(newName);
    // The row set's own name and its key in the holder's list have to change together, since
    // lookups by name go through the key.
    return holder->GetTables().RenameKey(table, newName) > 0;
}

// This and the two setters below find the row set by name and return false for an unknown table,
// the same answer as for a change the row set refuses.
bool clsArchivio::SetAutoInc(const clsString& table, int column, int value)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->SetAutoIncrement(column, value) : false;
}

bool clsArchivio::SetAutoIncValue(const clsString& table, int value)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->SetAutoIncValue(value) : false;
}

bool clsArchivio::SetAutoIncIndex(const clsString& table, int column)
{
    clsRowSet* r = FindRowSet(table);
    return r ? r->SetAutoIncIndex(column) : false;
}

} // namespace ortanis
