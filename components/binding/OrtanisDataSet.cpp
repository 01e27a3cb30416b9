/*
 * Presents one query of an archive component as a set of rows that can be moved through, read,
 * written, searched and edited. Reload runs the query and keeps its handle in handle_, either
 * directly or, with a master dataset, through ReloadFromMasterSources; the other methods pass that
 * handle to the archive. Moves go through SetCurrentRow, which tells the clients, while reads and
 * writes elsewhere shift the archive's cursor quietly and put it back. Changes to rows or
 * structure mostly end in a reload. Rows added by NewDataRow are remembered in appended_, so that
 * those left untouched can be dropped again.
 */
#include "OrtanisDataSet.h"

#include "Clipbrd.h"
#include "OrtanisHelpers.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <utility>
#include <unordered_map>

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsCurrency;
using quilbase::clsDateTime;
using quilbase::clsString;
using quilbase::clsStrings;

namespace {

// Compares bytes, so upper and lower case differ. The lengths are compared first, which keeps
// memcmp within both texts.
bool SameText(const clsString& a, const clsString& b)
{
    return a.Length() == b.Length() && std::memcmp(a.c_str(), b.c_str(), static_cast<size_t>(a.Length())) == 0;
}

// Finds after the current row in the "next" modes, and move the archive's cursor in the modes
// that move.
bool FindsNext(dsFindOptions mode) { return mode == dsFindNext || mode == dsFindNextNoMove; }
bool FindMoves(dsFindOptions mode) { return mode == dsFindFirst || mode == dsFindNext; }

} // namespace

TOrtanisDataSet::TOrtanisDataSet(TComponent* owner) : TComponent(owner) {}

// BeginDestroy has to run here, while archive_, master_ and the other members still exist. The
// base destructor calls it once more, and that call returns at once.
TOrtanisDataSet::~TOrtanisDataSet()
{
    Destroying();
    // The cursor stays with the archive component, which releases it when it closes.
    BeginDestroy();
}

clsString TOrtanisDataSet::ReceiverName() const { return ToClsString(Name()); }

// ---- properties and links ----

void TOrtanisDataSet::SetOrtanisArchive(TOrtanisArchive* archive)
{
    if (archive == archive_) return;
    // Relink needs the notifier of the old archive, so archive_ is replaced only after it.
    Relink("FOrtanisArchive", archive_ ? archive_->Notifier() : nullptr, archive,
           archive ? archive->Notifier() : nullptr);
    archive_ = archive;
}

void TOrtanisDataSet::SetMasterSource(TOrtanisDataSet* master)
{
    // A dataset is refused as its own master, because ReloadFromMasterSources would then restrict
    // the cursor by its own current row.
    if (master == master_ || master == this) return;
    Relink("FMasterSource", master_ ? master_->Notifier() : nullptr, master, master ? master->Notifier() : nullptr);
    master_ = master;
}

void TOrtanisDataSet::SetLinkedFields(const clsString& definitions)
{
    // Without an open cursor the assignment is ignored, not kept for later. After a change the
    // text is read back from the archive, so linkedFields_ holds the definitions as the archive
    // reports them, which need not be the text passed in.
    if (SameText(definitions, linkedFields_) || !Ready()) return;
    archive_->SqlSetLinkedFields(handle_, definitions);
    linkedFields_ = archive_->SqlGetLinkedFields(handle_);
}

void TOrtanisDataSet::LinkedDestroyed(clsNotifyReceiver* component)
{
    // The sender is known by its clsNotifyReceiver base, whose address can differ from that of the
    // whole object, hence the casts before comparing. The handle belonged to the archive that is
    // going, so it is forgotten without an SqlClose.
    if (component == static_cast<clsNotifyReceiver*>(archive_)) {
        archive_ = nullptr;
        handle_ = -1;
    }
    if (component == static_cast<clsNotifyReceiver*>(master_)) master_ = nullptr;
}

bool TOrtanisDataSet::NotifyMe(const clsNotifyMessage* message)
{
    // Every connect of the archive component reads its file anew and drops the cursors it held:
    // a handle kept across it could close or read a cursor that another dataset opened since.
    if (message && message->Kind == nmDisconnected && archive_ &&
        message->Sender == static_cast<clsNotifyReceiver*>(archive_)) {
        handle_ = -1;
        // The rows read anew are the file's: none of them is watched.
        appended_.clear();
    }
    // Comes after the handle is cleared: the base announces the disconnect to the clients, and one
    // that calls back from there already finds no cursor.
    return TOrtanisControl::NotifyMe(message);
}

// ---- notification ----

void TOrtanisDataSet::BroadcastRecord(int kind, int first, int second)
{
    if (!Notifier()) return;
    const clsNotifyMessage message{this, kind, first, second};
    Notifier()->Broadcast(&message);
}

void TOrtanisDataSet::Refresh(int kind) { BroadcastRecord(kind, 0, 0); }

void TOrtanisDataSet::DataChanged(const clsNotifyMessage*)
{
    // Changed data is treated like a move of the cursor, since the changed field may be one that
    // links a detail to its master. The handlers get a message that names this dataset, its handle
    // and its current row in place of the one received.
    const clsNotifyMessage moved{this, nmCursorChanged, handle_, GetCurrentRow()};
    CursorChanged(&moved);
}

void TOrtanisDataSet::CursorChanged(const clsNotifyMessage*)
{
    // A move in the master selects other detail rows, so the query is run again before
    // OnCursorChanged fires and its handler sees the new rows.
    if (master_) ReloadFromMasterSources();
    if (OnCursorChanged) OnCursorChanged(this);
}

// ---- cursor and navigation ----

int TOrtanisDataSet::GetCurrentRow() { return archive_ ? archive_->SqlGetCurrentRow(handle_) : -2; }

void TOrtanisDataSet::SetCurrentRow(int row)
{
    try {
        const int current = GetCurrentRow();
        // Skips the move only when the archive's row, the row last set here and the row asked for
        // all agree. If the archive already stands on 5 while lastRowSet_ is still 4,
        // SetCurrentRow(5) goes on and the clients hear of the move.
        if (current == lastRowSet_ && row == current) return;
        lastRowSet_ = row;
        // Sent while the old row is still current, so a client can finish its work on that row
        // before the archive moves.
        BroadcastRecord(nmCursorWillChange, 0, GetCurrentRow());
        if (archive_) {
            archive_->SqlSetCurrentRow(handle_, row);
            SetTemporaryRow(row);
        }
        BroadcastRecord(nmCursorChanged, handle_, GetCurrentRow());
        if (OnCursorChanged) OnCursorChanged(this);
    } catch (...) {
        // The controls keep showing what they showed.
    }
}

int TOrtanisDataSet::GetRowCount()
{
    if (!archive_) return -1;
    try {
        return archive_->SqlGetRowCount(handle_);
    } catch (...) {
        return -1;
    }
}

int TOrtanisDataSet::GetColCount() const
{
    try {
        // Counts from the cached description, which Reload clears and ReloadTableInfo fills, so no
        // call to the archive is made.
        return tableInfo_.GetFieldCount();
    } catch (...) {
        return -1;
    }
}

// Without an open cursor both Eof and Bof answer true, so a loop over the rows ends before its
// first read.
bool TOrtanisDataSet::Eof() const { return Ready() ? archive_->SqlEof(handle_) : true; }
bool TOrtanisDataSet::Bof() const { return Ready() ? archive_->SqlBof(handle_) : true; }

int TOrtanisDataSet::Next()
{
    if (!archive_) return -2;
    // The row the archive steps to is set through SetCurrentRow so that the clients are told. The
    // answer is then read back from the archive, and so gives the row really current. Last, First
    // and Previous work the same way.
    SetCurrentRow(archive_->SqlNext(handle_));
    return GetCurrentRow();
}

int TOrtanisDataSet::Last()
{
    if (!archive_) return -2;
    SetCurrentRow(archive_->SqlLast(handle_));
    return GetCurrentRow();
}

int TOrtanisDataSet::First()
{
    if (!archive_) return -1;
    SetCurrentRow(archive_->SqlFirst(handle_));
    return GetCurrentRow();
}

int TOrtanisDataSet::Previous()
{
    if (!archive_) return -1;
    SetCurrentRow(archive_->SqlPrevious(handle_));
    return GetCurrentRow();
}

void TOrtanisDataSet::PostChanges()
{
    try {
        const int row = GetCurrentRow();
        // Leaves the row and comes back, which makes the clients hear a full move. With row 3
        // current, the calls set -1 and then 3; setting 3 directly would return early if 3 was
        // also the row last set.
        SetCurrentRow(-1);
        SetCurrentRow(row);
    } catch (...) {
    }
}

int TOrtanisDataSet::GetRowIdObj() const
{
    if (!archive_) return -1;
    try {
        return archive_->SqlGetRowIdObj(handle_, -3);
    } catch (...) {
        return -1;
    }
}

int TOrtanisDataSet::SelectRowByIdObj(unsigned int id)
{
    int row = -1;
    try {
        if (archive_) row = archive_->SqlFindRowByIdObj(handle_, id);
    } catch (...) {
        row = -1;
    }
    // Runs after a failed lookup too: when the archive is missing or throws, row is -1 and the row
    // selected before does not stay current.
    SetCurrentRow(row);
    return row;
}

clsString TOrtanisDataSet::GetQuery() { return Ready() ? archive_->SqlGetQuery(handle_) : clsString(); }
clsString TOrtanisDataSet::GetQueryWhere() { return Ready() ? archive_->SqlGetQueryWhere(handle_) : clsString(); }

int TOrtanisDataSet::AddVariables(const clsString& prefix)
{
    if (!archive_ || handle_ < 0) return 0;
    try {
        return archive_->SqlAddVariables(handle_, prefix);
    } catch (...) {
        return 0;
    }
}

int TOrtanisDataSet::SqlClose()
{
    const int handle = handle_;
    // Forgotten before the archive is called, so a throw there leaves no used handle behind and a
    // second SqlClose answers -1.
    handle_ = -1;
    if (!archive_ || handle < 0) return -1;
    return archive_->SqlClose(handle);
}

bool TOrtanisDataSet::ReloadTableInfo()
{
    // Cleared before the archive is tested, so that the description of an earlier cursor does not
    // outlive it.
    tableInfo_.Clear();
    if (!archive_) return false;
    return archive_->SqlGetTableInfo(handle_, tableInfo_);
}

bool TOrtanisDataSet::Reload(bool reconnect)
{
    // Makes the next SetCurrentRow announce itself even for the same number. If row 2 was set
    // before the reload, setting 2 afterwards is still passed on, as the row behind that number
    // may be another one.
    lastRowSet_ = -1;
    tableInfo_.Clear();
    if (ControlDestroying()) return false;
    bool reloaded = false;
    // With a master the connected state is left alone here: the details are selected anew on the
    // open cursor, and SetConnected takes the answer of this method as the new state when it is
    // the caller.
    if (master_) {
        reloaded = ReloadFromMasterSources() >= 0;
    } else {
        try {
            SetConnected(false);
            if (archive_) {
                if (handle_ >= 0) SqlClose();
                handle_ = archive_->SqlQuery(sql_, clsString());
                if (handle_ >= 0) {
                    // Read before linkedFieldsExtra_ is merged into the cursor, so linkedFields_
                    // keeps the definitions without the extra ones. The table description is read
                    // after the merge.
                    linkedFields_ = archive_->SqlGetLinkedFields(handle_);
                    if (!linkedFieldsExtra_.IsEmpty()) archive_->SqlMergeLinkedFields(handle_, linkedFieldsExtra_);
                    ReloadTableInfo();
                    // Comes back into this method with reconnect false. connected_ is still false
                    // during that inner pass, so it does not connect a second time and the
                    // recursion ends there.
                    if (reconnect) SetConnected(true);
                    reloaded = true;
                }
            }
        } catch (...) {
            SetConnected(false);
            reloaded = false;
        }
    }
    if (GetConnected()) BroadcastRecord(nmReloaded, 0, 0);
    return reloaded;
}

int TOrtanisDataSet::ReloadFromMasterSources()
{
    if (!archive_) return -1;
    // While not connected there may be no usable cursor, so one is opened on an empty query to
    // have a handle the master links can be attached to. The real query text follows in
    // SqlReloadFromMasterSources. While connected, the cursor already open is used again.
    if (!GetConnected()) {
        if (handle_ >= 0) SqlClose();
        handle_ = archive_->SqlQuery(clsString(), clsString());
    }
    // The links are built anew on each call; without this, those of the last call would still be
    // attached when the same ones are added.
    ClearMasterSources();
    int result = -1;
    if (master_ && handle_ >= 0) {
        // A master without an open cursor adds no links, yet the query below still runs with sql_
        // and masterExtraWhere_.
        if (master_->GetSqlId() >= 0) {
            const clsCStrings items(masterFields_, ';');
            for (int i = 0; i < items.Count(); ++i) {
                const clsString item = items.ValueAt(i);
                // An empty item ("a;;b", a trailing ";") names no field: it links nothing.
                if (item.IsEmpty()) continue;
                const int comma = item.IndexOf(',');
                // An item is "master,detail", or one name that serves for both. "ID,OWNER;CODE"
                // links ID to OWNER and CODE to CODE; "ID," has an empty detail part and links ID
                // to ID.
                const clsString masterField = comma < 0 ? item : item.Left(comma);
                const clsString detailField = comma < 0 ? clsString() : item.Mid(comma + 1);
                AddMasterSource(clsMaster(master_->GetSqlId(), masterField,
                                          detailField.IsEmpty() ? masterField : detailField));
            }
        }
        // The archive joins the master's restriction and the extra text into the query.
        result = archive_->SqlReloadFromMasterSources(handle_, sql_, masterExtraWhere_);
        ReloadTableInfo();
    }
    // Sent whatever the result, so that clients also refresh when the reload gave -1.
    BroadcastRecord(nmReloaded, 0, 0);
    return result;
}

void TOrtanisDataSet::ClearMasterSources()
{
    if (archive_) archive_->SqlClearMasterSources(handle_);
}

int TOrtanisDataSet::AddMasterSource(const clsMaster& master)
{
    return archive_ ? archive_->SqlAddMasterSource(handle_, master) : -1;
}

int TOrtanisDataSet::GetMasterDestFields(clsCInts& columns) const
{
    return Ready() ? archive_->SqlGetMasterDestFields(handle_, columns) : 0;
}

// ---- finds ----

int TOrtanisDataSet::ReturnFromFind(int row, dsFindOptions mode)
{
    // In the modes that move, the row found goes through SetCurrentRow so that the clients follow;
    // a negative answer is set as well. In the NoMove modes the row is just returned and nobody is
    // told.
    if (FindMoves(mode)) SetCurrentRow(row);
    return row;
}

int TOrtanisDataSet::FindRowByIntColumn(int column, int value, dsFindOptions mode)
{
    if (!archive_) return -1;
    return ReturnFromFind(archive_->SqlFindRowByIntColumn(handle_, column, value, FindsNext(mode), FindMoves(mode)),
                          mode);
}

int TOrtanisDataSet::FindRowByStrColumn(int column, const clsString& value, dsFindOptions mode)
{
    if (!archive_) return -1;
    return ReturnFromFind(archive_->SqlFindRowByStrColumn(handle_, column, value, FindsNext(mode), FindMoves(mode)),
                          mode);
}

int TOrtanisDataSet::FindRowByIntName(const clsString& field, int value, dsFindOptions mode)
{
    if (!archive_) return -1;
    return ReturnFromFind(archive_->SqlFindRowByIntName(handle_, field, value, FindsNext(mode), FindMoves(mode)),
                          mode);
}

int TOrtanisDataSet::FindRowByStrName(const clsString& field, const clsString& value, dsFindOptions mode)
{
    if (!archive_) return -1;
    return ReturnFromFind(archive_->SqlFindRowByStrName(handle_, field, value, FindsNext(mode), FindMoves(mode)),
                          mode);
}

int TOrtanisDataSet::FindRowByColumns(const clsCInts& columns, const clsCInts& values, dsFindOptions mode)
{
    if (!archive_) return -1;
    return ReturnFromFind(
        archive_->SqlFindRowByColumns(handle_, columns, values, FindsNext(mode), FindMoves(mode)), mode);
}

// ---- the temporary row ----

bool TOrtanisDataSet::SetTemporaryRow(int row)
{
    if (!archive_) return false;
    // A negative row stands for the row already current: nothing is moved and the caller goes on.
    // Rows from 0 up are set in the archive directly, past SetCurrentRow, so no client hears of
    // the detour.
    if (row < 0) return true;
    try {
        return archive_->SqlSetCurrentRow(handle_, row) != -1;
    } catch (...) {
        return false;
    }
}

void TOrtanisDataSet::RestoreRow(int row)
{
    // Before the first row and past the last are put back as well: a read or write elsewhere
    // never leaves the cursor on a row the controls were not told about.
    if (!archive_ || row < -2) return;
    // Errors are swallowed because this is also called from catch blocks that rethrow: a second
    // exception here would take the place of the first.
    try {
        archive_->SqlSetCurrentRow(handle_, row);
    } catch (...) {
    }
}

// Reads through the archive's cursor at another row and puts it back, whether the read returns or
// throws. With row 2 current, a read at row 7 goes 2, 7, 2 without a broadcast. When the row
// cannot be set, or there is no archive, read is not called and zero is returned; the callbacks
// rely on this, as they use archive_ without a test of their own.
template <class T, class Read> T TOrtanisDataSet::ReadAtRow(int row, T zero, Read read)
{
    const int remembered = GetCurrentRow();
    T value = zero;
    try {
        if (SetTemporaryRow(row)) value = read();
    } catch (...) {
        RestoreRow(remembered);
        throw;
    }
    RestoreRow(remembered);
    return value;
}

void TOrtanisDataSet::FireAfterSaveField(const clsString& field)
{
    if (OnAfterSaveField) OnAfterSaveField(this, field);
}

// Shared by the setters that take a field name: moves to the row, writes unless read-only, fires
// OnAfterSaveField and then runs after(), also when the write was refused or threw. With row 4
// current, a write that names row 4 ends in nmDataChanged. A write that names row 6, or passes a
// negative row for the current one, puts the cursor back without that message.
template <class Write> void TOrtanisDataSet::WriteByName(const clsString& field, int row, Write write)
{
    const int remembered = GetCurrentRow();
    const auto after = [&] {
        if (row >= 0 && row == remembered) BroadcastRecord(nmDataChanged, 0, 0);
        else RestoreRow(remembered);
    };
    try {
        if (SetTemporaryRow(row) && !GetReadOnly()) {
            // Set before the write, so it stays true when the write throws.
            modified_ = true;
            write();
            FireAfterSaveField(field);
        }
    } catch (...) {
        after();
        throw;
    }
    after();
}

// The counterpart for column numbers. It sends no nmDataChanged, not even for the current row, and
// restores the cursor on every path. The event expects a name, so the archive is asked for the
// column's name after the write.
template <class Write> void TOrtanisDataSet::WriteByColumn(int column, int row, Write write)
{
    const int remembered = GetCurrentRow();
    try {
        if (SetTemporaryRow(row) && !GetReadOnly()) {
            modified_ = true;
            write();
            FireAfterSaveField(archive_->SqlGetFieldName(handle_, column));
        }
    } catch (...) {
        RestoreRow(remembered);
        throw;
    }
    RestoreRow(remembered);
}

// ---- reading fields ----

clsString TOrtanisDataSet::GetTextFieldByName(const clsString& field, int row, int index)
{
    if (field.IsEmpty() || !archive_) return {};
    // Text is read by an archive call that takes the row itself, so unlike the other readers this
    // one needs no detour through ReadAtRow.
    return archive_->SqlGetTextFieldByNameRow(handle_, row, field, index);
}

clsString TOrtanisDataSet::GetTextFieldByColumn(int column, int row, int index)
{
    if (column < 0 || !archive_) return {};
    return archive_->SqlGetTextFieldByColumnRow(handle_, column, row, index);
}

int TOrtanisDataSet::GetIntFieldByName(const clsString& field, int row, int index)
{
    return ReadAtRow(row, 0, [&] { return archive_->SqlGetIntFieldByName(handle_, field, index); });
}

int TOrtanisDataSet::GetIntFieldByColumn(int column, int row, int index)
{
    return ReadAtRow(row, 0, [&] { return archive_->SqlGetIntFieldByColumn(handle_, column, index); });
}

uint64_t TOrtanisDataSet::GetU64FieldByName(const clsString& field, int row, int index)
{
    return ReadAtRow(row, uint64_t{0}, [&] { return archive_->SqlGetU64FieldByName(handle_, field, index); });
}

uint64_t TOrtanisDataSet::GetU64FieldByColumn(int column, int row, int index)
{
    return ReadAtRow(row, uint64_t{0}, [&] { return archive_->SqlGetU64FieldByColumn(handle_, column, index); });
}

double TOrtanisDataSet::GetDoubleFieldByName(const clsString& field, int row, int index)
{
    return ReadAtRow(row, 0.0, [&] { return archive_->SqlGetDoubleFieldByName(handle_, field, index); });
}

double TOrtanisDataSet::GetDoubleFieldByColumn(int column, int row, int index)
{
    return ReadAtRow(row, 0.0, [&] { return archive_->SqlGetDoubleFieldByColumn(handle_, column, index); });
}

clsDateTime TOrtanisDataSet::GetDateFieldByName(const clsString& field, int row, int index)
{
    return ReadAtRow(row, clsDateTime(), [&] { return archive_->SqlGetDateFieldByName(handle_, field, index); });
}

clsDateTime TOrtanisDataSet::GetDateFieldByColumn(int column, int row, int index)
{
    return ReadAtRow(row, clsDateTime(), [&] { return archive_->SqlGetDateFieldByColumn(handle_, column, index); });
}

clsCurrency TOrtanisDataSet::GetCurrFieldByName(const clsString& field, int row, int index)
{
    return ReadAtRow(row, clsCurrency(), [&] { return archive_->SqlGetCurrFieldByName(handle_, field, index); });
}

clsCurrency TOrtanisDataSet::GetCurrFieldByColumn(int column, int row, int index)
{
    return ReadAtRow(row, clsCurrency(), [&] { return archive_->SqlGetCurrFieldByColumn(handle_, column, index); });
}

// ---- writing fields ----

void TOrtanisDataSet::SetTextFieldByName(const clsString& field, const clsString& value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetTextFieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetIntFieldByName(const clsString& field, int value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetIntFieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetU64FieldByName(const clsString& field, uint64_t value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetU64FieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetDoubleFieldByName(const clsString& field, double value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetDoubleFieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetCurrFieldByName(const clsString& field, const clsCurrency& value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetCurrFieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetDateFieldByName(const clsString& field, const clsDateTime& value, int row, int index)
{
    WriteByName(field, row, [&] { archive_->SqlSetDateFieldByName(handle_, field, value, index); });
}

void TOrtanisDataSet::SetTextFieldByColumn(int column, const clsString& value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetTextFieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetIntFieldByColumn(int column, int value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetIntFieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetU64FieldByColumn(int column, uint64_t value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetU64FieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetDoubleFieldByColumn(int column, double value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetDoubleFieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetCurrFieldByColumn(int column, const clsCurrency& value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetCurrFieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetDateFieldByColumn(int column, const clsDateTime& value, int row, int index)
{
    WriteByColumn(column, row, [&] { archive_->SqlSetDateFieldByColumn(handle_, column, value, index); });
}

void TOrtanisDataSet::SetAllFieldValues(const clsCStrings& values)
{
    if (!Ready()) return;
    archive_->SqlSetAllFieldValues(handle_, values);
    // The event fires once for the whole set, with "*" in place of a field name, so a handler that
    // looks at the name has to expect it.
    FireAfterSaveField("*");
}

bool TOrtanisDataSet::GetAllFieldValues(clsCStrings& values)
{
    if (!Ready()) return false;
    archive_->SqlGetAllFieldValues(handle_, values);
    return true;
}

// ---- the cursor's table description ----

clsString TOrtanisDataSet::GetFieldName(int column) const { return tableInfo_.GetFieldName(column); }

int TOrtanisDataSet::GetFieldColumn(const clsString& field) const
{
    try {
        return tableInfo_.GetFieldIndex(field);
    } catch (...) {
        return -1;
    }
}

char TOrtanisDataSet::GetFieldTypeByColumn(int column) const
{
    // Types holds one character for each column. With "abc", column 1 gives 'b', while columns -1
    // and 3 are out of range and give '\0'.
    if (column < 0 || column >= tableInfo_.Types.Length()) return '\0';
    return tableInfo_.Types.c_str()[column];
}

clsString TOrtanisDataSet::GetFieldTypes() const
{
    try {
        return tableInfo_.Types;
    } catch (...) {
        return {};
    }
}

int TOrtanisDataSet::GetFieldNames(clsStrings& names) const
{
    try {
        names.Clear(true);
        const clsCStrings fields(tableInfo_.GetFieldsText(), ',');
        // The field count decides whether there are names, not the split text; names has been
        // emptied by then. An exception gives -1, which tells a failure from a table without
        // fields.
        if (tableInfo_.GetFieldCount() == 0) return 0;
        for (int i = 0; i < fields.Count(); ++i) names.AddCopy(fields.ValueAt(i));
        return names.Count();
    } catch (...) {
        return -1;
    }
}

bool TOrtanisDataSet::IsArray(int column) const { return archive_ && tableInfo_.IsArrayField(column); }

bool TOrtanisDataSet::GetTableInfo(clsTableInfo& info) const
{
    if (!Ready()) return false;
    // Hands out the cached description of the cursor. GetSourceTableInfo asks the archive for that
    // of the source table instead.
    info = tableInfo_;
    return true;
}

// ---- array fields, widths and heights ----

int TOrtanisDataSet::GetFieldArrayIndex(int column)
{
    return archive_ ? archive_->SqlGetFieldArrayIndex(handle_, column) : 0;
}

int TOrtanisDataSet::GetFieldArrayCount(int column, int row)
{
    return archive_ ? archive_->SqlGetFieldArrayCount(handle_, column, row) : 0;
}

int TOrtanisDataSet::SetFieldArrayIndex(int column, int index)
{
    if (!archive_) return 0;
    // Goes out while the old index still holds, as SetCurrentRow does for rows;
    // nmArrayIndexChanged follows once the new index is set.
    BroadcastRecord(nmCursorWillChange, 0, 0);
    const int result = archive_->SqlSetFieldArrayIndex(handle_, column, index);
    BroadcastRecord(nmArrayIndexChanged, 0, GetCurrentRow());
    return result;
}

int TOrtanisDataSet::GetMaxColumnWidth(int column)
{
    return archive_ ? archive_->SqlGetMaxColumnWidth(handle_, column) : 0;
}

int TOrtanisDataSet::GetColWidth(int column) { return archive_ ? archive_->SqlGetColWidth(handle_, column) : 0; }

int TOrtanisDataSet::SetColWidth(int column, int width)
{
    if (!Writable()) return 0;
    const int result = archive_->SqlSetColWidth(handle_, column, width);
    // The cached description is read again, so that it does not lag behind the archive after the
    // change.
    ReloadTableInfo();
    return result;
}

int TOrtanisDataSet::GetRowHeight(int row) const { return Ready() ? archive_->SqlGetRowHeight(handle_, row) : 0; }

void TOrtanisDataSet::SetRowHeight(int row, int height)
{
    if (Writable()) archive_->SqlSetRowHeight(handle_, row, height);
}

// ---- linked fields ----

int TOrtanisDataSet::GetLinkedFields(clsStrings& definitions) const
{
    return archive_ ? archive_->SqlGetLinkedFields(handle_, definitions) : 0;
}

clsString TOrtanisDataSet::GetLinkedFieldValue(const clsString& field, const clsString& key) const
{
    return archive_ ? archive_->SqlGetLinkedFieldValue(handle_, field, key) : clsString();
}

clsString TOrtanisDataSet::GetLinkedFieldKey(const clsString& field, const clsString& value) const
{
    return archive_ ? archive_->SqlGetLinkedFieldKey(handle_, field, value) : clsString();
}

int TOrtanisDataSet::ReloadLinkedField(const clsString& field, int row)
{
    return archive_ ? archive_->SqlReloadLinkedField(handle_, field, row) : 0;
}

int TOrtanisDataSet::GetLinkedFieldValues(const clsString& field, clsStrings& values) const
{
    return archive_ ? archive_->SqlGetLinkedFieldValues(handle_, field, values) : 0;
}

// ---- rows ----

bool TOrtanisDataSet::CanAddRows()
{
    // A row is refused only when there is a master, a text for the warning and no current row in
    // the master. Without the text, detail rows can be added even though no master row is current.
    if (!master_ || masterMissingText_.IsEmpty() || master_->GetCurrentRow() >= 0) return true;
    ShowWarningBox(ToAnsiString(masterMissingText_));
    return false;
}

int TOrtanisDataSet::NewDataRow(bool moveTo, bool newRowFlag)
{
    if (!Writable() || !CanAddRows()) return -1;
    // Taken before the handlers and the append run, so that restoring it later also takes back
    // what they added to the change state.
    const TOrtanisChangeState before = archive_->GetChangeState();
    if (OnBeforeNewRecord) OnBeforeNewRecord(this);
    BroadcastRecord(nmCursorWillChange, 0, 0);
    const int row = archive_->SqlNewDataRow(handle_, newRowFlag);
    // The row number can change when rows are ordered anew, so the object id is kept to find the
    // row again.
    const int id = row >= 0 ? archive_->SqlGetRowIdObj(handle_, row) : -1;
    if (moveTo) {
        // Through past-the-end, so the move is announced even onto the row set last.
        SetCurrentRow(-2);
        SetCurrentRow(row);
    }
    BroadcastRecord(nmRowAdded, 0, 0);
    if (OnNewRecord) OnNewRecord(this);
    // Comes last on purpose: values that OnNewRecord or a client filled in are then part of the
    // recorded starting state and do not make the row count as edited.
    if (id >= 0) WatchAppended(id, before);
    return row;
}

// ---- rows appended since the archive was read ----

void TOrtanisDataSet::WatchAppended(int id, const TOrtanisChangeState& before)
{
    try {
        const clsString keyField = SourceKeyField();
        // Looked up by id again, because the handlers that ran since the append may have moved the
        // row.
        const int row = archive_->SqlFindRowByIdObj(handle_, static_cast<unsigned int>(id));
        if (keyField.IsEmpty() || row < 0) return;
        TAppendedRow watched;
        watched.id = id;
        watched.key = GetIntFieldByName(keyField, row, -1);
        std::optional<std::vector<std::string>> values = StoredValues(watched.key);
        // A row is watched only with a positive key and a stored copy to compare with. Without
        // either, it could not be told later whether the row was changed.
        if (watched.key <= 0 || !values) return;
        watched.values = std::move(*values);
        watched.details = DetailCounts(watched.key);
        watched.before = before;
        // The change count once the append and its handlers are done. DropWatched compares it with
        // the count of that moment to see whether anything else was changed in between.
        watched.changesAfter = archive_->GetChangeState().changes;
        appended_.push_back(std::move(watched));
    } catch (...) {
        // An unwatched row is kept, as a row read from the file.
    }
}

std::optional<std::vector<std::string>> TOrtanisDataSet::StoredValues(int key)
{
    clsTableInfo source;
    const clsString keyField = SourceKeyField();
    if (keyField.IsEmpty() || !GetSourceTableInfo(source)) return std::nullopt;
    // Reads the source table through a cursor of its own, so the dataset's filter, order and
    // current row play no part. For table T, key field ID and key 7 the query is "select * from T
    // where ID=7".
    const int cursor = archive_->SqlQuery("select * from " + source.Name + " where " + keyField + "=" + key, clsString());
    if (cursor < 0) return std::nullopt;
    std::optional<std::vector<std::string>> values;
    if (archive_->SqlGetRowCount(cursor) > 0) {
        values.emplace();
        // Each column is kept as text in table order, so two readings of a row can be compared
        // with ==. An empty optional means that no row was read.
        for (int c = 0, n = archive_->SqlGetColCount(cursor); c < n; ++c)
            values->push_back(Std(archive_->SqlGetTextFieldByColumnRow(cursor, c, 0, -1)));
    }
    archive_->SqlClose(cursor);
    return values;
}

// Counts, for each detail dataset under the same owner, the stored rows that belong to the row
// with this key. The counts stand in the owner's component order and are compared as a whole, so
// one detail row added or removed makes the lists differ.
std::vector<int> TOrtanisDataSet::DetailCounts(int key)
{
    std::vector<int> counts;
    clsTableInfo source;
    const clsString keyField = SourceKeyField();
    TComponent* owner = Owner();
    if (!owner || keyField.IsEmpty() || !GetSourceTableInfo(source)) return counts;
    const int master = archive_->SqlQuery("select * from " + source.Name + " where " + keyField + "=" + key, clsString());
    if (master < 0) return counts;
    // When the master row is not stored, the loop is skipped and an empty list is returned, after
    // the cursor is closed.
    const bool found = archive_->SqlGetRowCount(master) > 0;
    for (int i = 0; found && i < owner->ComponentCount(); ++i) {
        auto* detail = dynamic_cast<TOrtanisDataSet*>(owner->Components(i));
        clsTableInfo table;
        // Only details of this dataset on the same archive count, because their tables are queried
        // through this dataset's archive_.
        if (!detail || detail->master_ != this || detail->archive_ != archive_ || !detail->GetSourceTableInfo(table))
            continue;
        // The detail's rows of this row, as its links to the master select them.
        clsString where;
        const clsCStrings items(detail->masterFields_, ';');
        for (int k = 0; k < items.Count(); ++k) {
            const clsString item = items.ValueAt(k);
            if (item.IsEmpty()) continue;
            const int comma = item.IndexOf(',');
            // Builds the condition from the same "master,detail" items that
            // ReloadFromMasterSources reads. For "ID,OWNER;CODE" and a master row with ID 7 and
            // CODE 3 it becomes " where OWNER=7 and CODE=3". Without items there is no condition
            // and all rows of the table are counted.
            const clsString masterField = comma < 0 ? item : item.Left(comma);
            const clsString detailField = comma < 0 ? masterField : item.Mid(comma + 1);
            const int value = archive_->SqlGetIntFieldByNameRow(master, 0, masterField, -1);
            where += clsString(where.IsEmpty() ? " where " : " and ") + detailField + "=" + value;
        }
        const int rows = archive_->SqlQuery("select * from " + table.Name + where, clsString());
        // A query that fails is recorded as -1 and not left out, so the later counts keep their
        // places in the list.
        counts.push_back(rows >= 0 ? archive_->SqlGetRowCount(rows) : -1);
        if (rows >= 0) archive_->SqlClose(rows);
    }
    archive_->SqlClose(master);
    return counts;
}

bool TOrtanisDataSet::HoldsNothingGiven(const TAppendedRow& appended)
{
    const std::optional<std::vector<std::string>> values = StoredValues(appended.key);
    // The row has to be stored still, with the values it started with and as many detail rows as
    // then. One difference is enough for it to count as used.
    return values && *values == appended.values && DetailCounts(appended.key) == appended.details;
}

bool TOrtanisDataSet::IsBlankAppended(int row)
{
    try {
        if (!Ready() || appended_.empty()) return false;
        // A negative row means the current one. A row that is not in appended_, such as one read
        // from the file, is answered with false.
        const int id = archive_->SqlGetRowIdObj(handle_, row < 0 ? GetCurrentRow() : row);
        for (const TAppendedRow& appended : appended_)
            if (appended.id == id) return HoldsNothingGiven(appended);
    } catch (...) {
    }
    return false;
}

bool TOrtanisDataSet::DropIfBlank(int row)
{
    try {
        if (!Writable() || appended_.empty()) return false;
        // Found by object id, as in IsBlankAppended; DropWatched then makes the comparison again
        // itself before it deletes anything.
        const int id = archive_->SqlGetRowIdObj(handle_, row < 0 ? GetCurrentRow() : row);
        for (size_t i = 0; i < appended_.size(); ++i)
            if (appended_[i].id == id) return DropWatched(i);
    } catch (...) {
    }
    return false;
}

int TOrtanisDataSet::DropBlankRows(int keep)
{
    int dropped = 0;
    try {
        if (!Writable()) return 0;
        // The newest first: each drop may then give back the change state its append found.
        std::vector<int> ids;
        // The ids are copied first because DropWatched erases from appended_, which would upset a
        // loop over it. For the same reason each id is searched for again below. As an example of
        // the order, let append A take the change count from 0 to 1 and B from 1 to 2: dropping B
        // gives back 1, which is what A expects, and dropping A then gives back 0.
        for (const TAppendedRow& appended : appended_) ids.push_back(appended.id);
        for (auto id = ids.rbegin(); id != ids.rend(); ++id) {
            if (*id == keep) continue;
            const auto at = std::find_if(appended_.begin(), appended_.end(),
                                         [&](const TAppendedRow& appended) { return appended.id == *id; });
            if (at != appended_.end() && DropWatched(static_cast<size_t>(at - appended_.begin()))) ++dropped;
        }
    } catch (...) {
    }
    return dropped;
}

bool TOrtanisDataSet::DropWatched(size_t index)
{
    // A copy, since the entry is erased below while its key, id and change state are still needed.
    const TAppendedRow appended = appended_[index];
    const std::optional<std::vector<std::string>> values = StoredValues(appended.key);
    if (!values) {
        // Gone another way: nothing is left to watch.
        appended_.erase(appended_.begin() + static_cast<std::ptrdiff_t>(index));
        return false;
    }
    // A row that was used is kept and stays watched, so it can still be dropped later if it
    // returns to its starting values.
    if (*values != appended.values || DetailCounts(appended.key) != appended.details) return false;
    // Has to be read before the deletion, which may itself count as a change.
    const bool nothingSince = archive_->GetChangeState().changes == appended.changesAfter;
    // The callback can veto the drop by answering false. The entry is erased only after that, so a
    // refused row remains watched.
    if (DropAppendedRow && !DropAppendedRow(appended.key)) return false;
    // Erased before the deletion, because DeleteRow reloads and broadcasts: a handler that asked
    // about this row from there would otherwise still find it watched.
    appended_.erase(appended_.begin() + static_cast<std::ptrdiff_t>(index));
    const int row = archive_->SqlFindRowByIdObj(handle_, static_cast<unsigned int>(appended.id));
    if (row >= 0) {
        // Nothing of it was ever the user's: it goes without the question a deletion asks.
        auto ask = std::exchange(OnBeforeDelete, nullptr);
        DeleteRow(row);
        OnBeforeDelete = std::move(ask);
    } else {
        // Under a master row the details no longer show.
        clsTableInfo source;
        // The cursor does not show the row, so it is deleted from the source table by its key.
        if (GetSourceTableInfo(source))
            archive_->SqlExecute("delete from " + source.Name + " where " + SourceKeyField() + "=" + appended.key);
    }
    // Success is judged by looking for the row in the table, not by the answer of the delete. The
    // earlier change state is given back only if nothing else was changed since the append;
    // otherwise those other changes would vanish from it.
    const bool dropped = !StoredValues(appended.key);
    if (dropped && nothingSince) archive_->RestoreChangeState(appended.before);
    return dropped;
}

int TOrtanisDataSet::DuplicateRow(int row, bool reload, bool newRowFlag)
{
    if (!Writable()) return -1;
    // -3 stands for the current row. Other negative rows are refused, as is -3 itself when no row
    // is current.
    if (row == -3) row = GetCurrentRow();
    if (row < 0) return -1;
    int made = archive_->SqlNewDataRow(handle_, newRowFlag);
    if (made < 0) return -1;
    archive_->SqlCopyRow(handle_, row, made);
    if (reload) {
        // The reload may order the rows anew: the copy is found again by its object id.
        const int id = archive_->SqlGetRowIdObj(handle_, made);
        Reload(true);
        BroadcastRecord(nmRowAdded, 0, 0);
        made = archive_->SqlFindRowByIdObj(handle_, static_cast<unsigned int>(id));
    }
    SetCurrentRow(made);
    return made;
}

int TOrtanisDataSet::CopyRow(int from, int to)
{
    if (!Writable()) return 0;
    // The reload reads the rows anew, so the current row is remembered by its number and set again
    // afterwards.
    const int remembered = GetCurrentRow();
    const int result = archive_->SqlCopyRow(handle_, from, to);
    Reload(true);
    SetCurrentRow(remembered);
    return result;
}

// The common path of DeleteRow and DeleteRows; erase does the deletion itself. The order matters:
// keys are read while the rows still exist, OnBeforeDelete may cancel before anything is touched,
// dependent rows go only after a successful delete, and the reload comes before a row is made
// current.
template <class Delete> bool TOrtanisDataSet::DeleteThrough(clsCInts& rows, Delete erase)
{
    if (!Writable()) return false;
    std::vector<int> keys;
    // Keys are collected only when there are dependent tables to clear and a key field to find
    // their rows by.
    if (const clsString keyField = SourceKeyField(); !dependentTables_.IsEmpty() && !keyField.IsEmpty())
        for (int i = 0; i < rows.Count(); ++i) keys.push_back(GetIntFieldByName(keyField, rows.ValueAt(i), -1));
    bool cancel = false;
    if (OnBeforeDelete) OnBeforeDelete(this, rows, cancel);
    if (cancel) return false;
    const int remembered = GetCurrentRow();
    // Kept because deleting rows above the current one shifts its number, while the id still finds
    // it after the reload.
    const int id = remembered >= 0 ? archive_->SqlGetRowIdObj(handle_, remembered) : -1;
    const bool deleted = erase();
    if (deleted) DeleteDependents(keys);
    Reload(true);
    // The current row stays current when it is still there, wherever the reload put it; when
    // it went, the row now at its place, or the new last one, so a row is always current.
    int row = id >= 0 ? archive_->SqlFindRowByIdObj(handle_, id) : -1;
    // With five rows and row 4 current and deleted, four are left and min(4, 3) gives 3, the new
    // last row. If row 2 went, min(2, 3) gives 2, the row that moved up. When no row is left,
    // min(0, -1) gives -1. A negative remembered row is set back as it was.
    if (row < 0) row = remembered >= 0 ? std::min(remembered, GetRowCount() - 1) : remembered;
    SetCurrentRow(row);
    return deleted;
}

void TOrtanisDataSet::DeleteDependents(const std::vector<int>& keys)
{
    const clsString keyField = SourceKeyField();
    int pos = 0;
    while (pos >= 0 && pos < dependentTables_.Length()) {
        // Takes the next name from the comma-separated list and moves pos past it; an empty name
        // is skipped. Dependent tables have to use the same key field name as the source table:
        // with key field ID and key 7, "lines,notes" deletes from both where ID=7.
        clsString table = clsString::NextToken(dependentTables_, ',', pos, false, true);
        table.Trim(' ', true, false);
        if (table.IsEmpty()) continue;
        for (const int key : keys)
            if (key > 0) archive_->SqlExecute("delete from " + table + " where " + keyField + "=" + key);
    }
}

bool TOrtanisDataSet::DeleteRow(int row)
{
    clsCInts rows;
    rows.AddValue(row);
    return DeleteThrough(rows, [&] { return archive_->SqlDeleteRow(handle_, row); });
}

bool TOrtanisDataSet::DeleteRows(const clsCInts& rows)
{
    // DeleteThrough takes a list it may pass on for changing, while rows is const, so the handler
    // is offered a copy. The deletion itself uses the caller's list.
    clsCInts offered(rows);
    return DeleteThrough(offered, [&] { return archive_->SqlDeleteRows(handle_, rows); });
}

bool TOrtanisDataSet::GetDeleted(int row) { return Ready() && archive_->SqlGetDeleted(handle_, row); }

int TOrtanisDataSet::ReloadAfter(bool result)
{
    // The archive call stands in the argument, so it has finished by the time the reload runs. The
    // reload happens for a false result as well, and the bool becomes 1 or 0.
    Reload(true);
    return result ? 1 : 0;
}

int TOrtanisDataSet::MoveRow(int from, int to, const clsString& orderField)
{
    if (!Writable()) return 0;
    return ReloadAfter(archive_->SqlMoveRow(handle_, from, to, orderField));
}

int TOrtanisDataSet::MoveField(int from, int to)
{
    if (!Writable()) return 0;
    return ReloadAfter(archive_->SqlMoveField(handle_, from, to));
}

int TOrtanisDataSet::ExchangeFields(int a, int b)
{
    if (!Writable()) return 0;
    return ReloadAfter(archive_->SqlExchangeFields(handle_, a, b));
}

int TOrtanisDataSet::SetSourceTableInfo(const clsTableInfo& info)
{
    if (!Writable()) return 0;
    return ReloadAfter(archive_->SqlSetSourceTableInfo(handle_, info));
}

bool TOrtanisDataSet::SetTableInfo(const clsTableInfo& info)
{
    if (!Writable()) return false;
    // Changes the description of the cursor and reads it back without a reload of the rows, unlike
    // SetSourceTableInfo. When the archive refuses, the cached description is left as it was.
    return archive_->SqlSetTableInfo(handle_, info) && ReloadTableInfo();
}

int TOrtanisDataSet::AddLocalField(const clsString& name, char type, const clsString& text, bool flag)
{
    if (!archive_) return 0;
    const int result = archive_->SqlAddField(handle_, name, type, text, flag);
    // Brings the cached description up to date, so that the name and column lookups can find the
    // added field.
    ReloadTableInfo();
    return result;
}

bool TOrtanisDataSet::GetSourceTableInfo(clsTableInfo& info)
{
    return Ready() && archive_->SqlGetSourceTableInfo(handle_, info);
}

// ---- text: see OrtanisDataSetText.cpp ----

bool TOrtanisDataSet::MergeFromClipboard(bool trim, bool header, const clsString& headerText)
{
    try {
        TClipboard* clipboard = Clipboard();
        if (!clipboard || !clipboard->HasText()) return false;
        clsString text = ToClsString(clipboard->AsText());
        if (text.IsEmpty()) return false;
        if (!headerText.IsEmpty()) text = headerText + "\n" + text;
        // Lines end at CR LF or at a lone LF (the desktop's own clipboard text), so a header
        // given here is a line of its own.
        const clsCStrings lines(text);
        if (lines.Count() < 1) return false;
        // A headerText given by the caller became the first line above, so the list is treated as
        // having a header even when the header flag is false.
        return MergeFromList(lines, trim, header || !headerText.IsEmpty(), false, false);
    } catch (...) {
        return false;
    }
}

bool TOrtanisDataSet::SaveToList(clsStrings& lines, bool trim, int separatorCode, bool selectedOnly,
                                 const clsCInts& columns, bool header)
{
    // Without an open cursor the answer is false and lines is left untouched.
    return Ready() && archive_->SqlSaveToList(handle_, lines, trim, separatorCode, selectedOnly, columns, header);
}
