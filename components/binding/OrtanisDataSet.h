// TOrtanisDataSet: one SQL cursor of an archive component, seen by windows and controls. It
// reaches the data only through the archive component's operations on the cursor's handle (-1
// when none is open), announces every move of its current row to its clients, reads and writes
// typed fields at any row without moving the row the controls show, guards row operations with
// ReadOnly and events, and follows a master dataset through master/detail links.
//
// Rows: 0-based; -1 is before the first row, -2 past the last, and -3 (any negative row given
// to a reader or writer) the current row. Refusals are answered with the values the callers
// test (-1, -2, 0, false, the empty text). Moves, reloads, the row count and the description
// lookups swallow exceptions; the other operations let the archive's exceptions through.
#pragma once

#include "Classes.h"
#include "OrtanisArchive.h"
#include "OrtanisControl.h"
#include "clsTableInfo.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

// A pasted or imported piece that is no number of its column's kind: its line in the text
// (1 the first), the column as the user knows it and the piece.
struct TMergeRefusal {
    int line = 0;
    std::string column;
    std::string piece;
};
// The one message that names the refused pieces.
AnsiString MergeRefusalsText(const std::vector<TMergeRefusal>& refused);
// The same for texts that name no row of their linked column's list.
AnsiString MergeUnlistedText(const std::vector<TMergeRefusal>& unlisted);
// What an import or a paste wrote: "Nessuna riga importata." when nothing.
AnsiString MergeWrittenText(int rows);
// A column of an import whose links to rows the window does not offer were left empty.
struct TMergeUnlinked {
    std::string column;
    int count = 0;
};

enum dsFindOptions { dsFindFirst = 0, dsFindNext = 1, dsFindFirstNoMove = 2, dsFindNextNoMove = 3 };

class TOrtanisDataSet : public TComponent, public TOrtanisControl {
public:
    using clsString = quilbase::clsString;
    using clsStrings = quilbase::clsStrings;
    using clsCStrings = quilbase::clsCStrings;
    using clsCInts = quilbase::clsCInts;
    using clsCurrency = quilbase::clsCurrency;
    using clsDateTime = quilbase::clsDateTime;
    using clsTableInfo = ortanis::clsTableInfo;
    using clsMaster = ortanis::clsMaster;

    using TDataSetEvent = std::function<void(TOrtanisDataSet* sender)>;
    using TAfterSaveFieldEvent = std::function<void(TOrtanisDataSet* sender, const clsString& fieldName)>;
    using TBeforeDeleteEvent = std::function<void(TOrtanisDataSet* sender, clsCInts& rows, bool& cancel)>;

    explicit TOrtanisDataSet(TComponent* owner);
    ~TOrtanisDataSet() override;
    MIBO_CLASS_NAME(TOrtanisDataSet, TComponent)

    // ---- properties and links ----
    // Not owned; null when none, and again once the archive component announces it is destroyed.
    TOrtanisArchive* GetOrtanisArchive() const { return archive_; }
    // The cursor is neither closed nor reopened here.
    void SetOrtanisArchive(TOrtanisArchive* archive);
    TOrtanisDataSet* GetMasterSource() const { return master_; }
    void SetMasterSource(TOrtanisDataSet* master);
    const clsString& GetSql() const { return sql_; }
    void SetSql(const clsString& sql) { sql_ = sql; }
    // Links separated by ";": the master's field, optionally "," and the detail's field.
    const clsString& GetMasterFields() const { return masterFields_; }
    void SetMasterFields(const clsString& fields) { masterFields_ = fields; }
    const clsString& GetMasterExtraWhere() const { return masterExtraWhere_; }
    void SetMasterExtraWhere(const clsString& where) { masterExtraWhere_ = where; }
    // What to make first: while the master has no row, no row is added by any way in and this is
    // said. Empty: rows are added whatever the master holds.
    const clsString& GetMasterMissingText() const { return masterMissingText_; }
    void SetMasterMissingText(const clsString& text) { masterMissingText_ = text; }
    // Whether a row may be added now; when not, the master missing text is shown.
    bool CanAddRows();
    const clsString& GetLinkedFieldsExtra() const { return linkedFieldsExtra_; }
    void SetLinkedFieldsExtra(const clsString& definitions) { linkedFieldsExtra_ = definitions; }
    const clsString& GetLinkedFields() const { return linkedFields_; }
    // Only while connected: the cursor takes the definitions and the text becomes what it reports.
    void SetLinkedFields(const clsString& definitions);
    bool GetModified() const { return modified_; }
    void SetModified(bool modified) { modified_ = modified; }
    int GetSqlId() const { return handle_; }

    TDataSetEvent OnCursorChanged;
    TDataSetEvent OnNewRecord;
    TDataSetEvent OnBeforeNewRecord;
    TAfterSaveFieldEvent OnAfterSaveField;
    TBeforeDeleteEvent OnBeforeDelete;

    // ---- cursor and navigation ----
    int GetCurrentRow();
    // Announces the move (nmCursorWillChange, then nmCursorChanged) unless the row is already
    // current and was the last one set since the last reload.
    void SetCurrentRow(int row);
    int GetRowCount();
    int GetColCount() const;
    bool Eof() const;
    bool Bof() const;
    int Next();
    int Previous();
    int First();
    int Last();
    void PostChanges();
    int GetRowIdObj() const;
    int SelectRowByIdObj(unsigned int id);
    clsString GetQuery();
    clsString GetQueryWhere();
    int AddVariables(const clsString& prefix);
    int SqlClose();
    // Broadcasts the kind with both integers 0.
    void Refresh(int kind);
    bool Reload(bool reconnect) override;
    int ReloadFromMasterSources();
    bool ReloadTableInfo();

    void ClearMasterSources();
    int AddMasterSource(const clsMaster& master);
    int GetMasterDestFields(clsCInts& columns) const;

    // ---- finds: the row found, -2 when none, -1 without archive ----
    int FindRowByIntColumn(int column, int value, dsFindOptions mode);
    int FindRowByStrColumn(int column, const clsString& value, dsFindOptions mode);
    int FindRowByIntName(const clsString& field, int value, dsFindOptions mode);
    int FindRowByStrName(const clsString& field, const clsString& value, dsFindOptions mode);
    int FindRowByColumns(const clsCInts& columns, const clsCInts& values, dsFindOptions mode);

    // ---- field access ----
    clsString GetTextFieldByName(const clsString& field, int row, int index);
    clsString GetTextFieldByColumn(int column, int row, int index);
    int GetIntFieldByName(const clsString& field, int row, int index);
    int GetIntFieldByColumn(int column, int row, int index);
    uint64_t GetU64FieldByName(const clsString& field, int row, int index);
    uint64_t GetU64FieldByColumn(int column, int row, int index);
    double GetDoubleFieldByName(const clsString& field, int row, int index);
    double GetDoubleFieldByColumn(int column, int row, int index);
    clsDateTime GetDateFieldByName(const clsString& field, int row, int index);
    clsDateTime GetDateFieldByColumn(int column, int row, int index);
    clsCurrency GetCurrFieldByName(const clsString& field, int row, int index);
    clsCurrency GetCurrFieldByColumn(int column, int row, int index);

    // A write at the current row's own number broadcasts nmDataChanged; at a negative row (the
    // current one) it broadcasts nothing; at another row it leaves the current row as it was.
    void SetTextFieldByName(const clsString& field, const clsString& value, int row, int index);
    void SetIntFieldByName(const clsString& field, int value, int row, int index);
    void SetU64FieldByName(const clsString& field, uint64_t value, int row, int index);
    void SetDoubleFieldByName(const clsString& field, double value, int row, int index);
    void SetCurrFieldByName(const clsString& field, const clsCurrency& value, int row, int index);
    void SetDateFieldByName(const clsString& field, const clsDateTime& value, int row, int index);
    // Writes by column never broadcast.
    void SetTextFieldByColumn(int column, const clsString& value, int row, int index);
    void SetIntFieldByColumn(int column, int value, int row, int index);
    void SetU64FieldByColumn(int column, uint64_t value, int row, int index);
    void SetDoubleFieldByColumn(int column, double value, int row, int index);
    void SetCurrFieldByColumn(int column, const clsCurrency& value, int row, int index);
    void SetDateFieldByColumn(int column, const clsDateTime& value, int row, int index);
    void SetAllFieldValues(const clsCStrings& values);
    bool GetAllFieldValues(clsCStrings& values);

    // ---- the cursor's table description ----
    clsString GetFieldName(int column) const;
    int GetFieldColumn(const clsString& field) const;
    char GetFieldTypeByColumn(int column) const;
    clsString GetFieldTypes() const;
    int GetFieldNames(clsStrings& names) const;
    bool IsArray(int column) const;
    bool GetTableInfo(clsTableInfo& info) const;

    int GetFieldArrayIndex(int column);
    int GetFieldArrayCount(int column, int row);
    int SetFieldArrayIndex(int column, int index);

    int GetMaxColumnWidth(int column);
    int GetColWidth(int column);
    int SetColWidth(int column, int width);
    int GetRowHeight(int row) const;
    void SetRowHeight(int row, int height);

    int GetLinkedFields(clsStrings& definitions) const;
    clsString GetLinkedFieldValue(const clsString& field, const clsString& key) const;
    clsString GetLinkedFieldKey(const clsString& field, const clsString& value) const;
    int ReloadLinkedField(const clsString& field, int row);
    int GetLinkedFieldValues(const clsString& field, clsStrings& values) const;

    // ---- rows, tables and text ----
    int NewDataRow(bool moveTo, bool newRowFlag);
    int DuplicateRow(int row, bool reload, bool newRowFlag);
    int CopyRow(int from, int to);
    bool DeleteRow(int row);
    bool DeleteRows(const clsCInts& rows);

    // ---- rows appended since the archive was read ----
    // Every row appended through NewDataRow (typing, Down, a form, "nuova", a paste) is watched
    // until the archive is read again. It holds nothing the user gave while its fields are as the
    // append left them, no row was added or removed under it in a detail's table and the rows its
    // append made elsewhere are untouched (DropAppendedRow). Rows read from the file are never
    // watched. A blank row goes when it is left and before a save, with the rows its append made.
    bool IsBlankAppended(int row);
    // Drops the row when it is a blank appended one; true when it went.
    bool DropIfBlank(int row);
    // Drops every blank appended row but the one whose object id is keep; how many went.
    int DropBlankRows(int keep = -1);
    bool HasAppendedRows() const { return !appended_.empty(); }
    // The rows an append made elsewhere for the row of this key (its key field's value): the
    // window that made them removes them and answers true, or answers false and removes nothing
    // when the user changed them, and the row stays.
    std::function<bool(int key)> DropAppendedRow;
    // Tables whose rows belong to a row of this dataset by its key (a field of the same name):
    // every delete of such a row deletes them with it. Table names separated by commas.
    void SetDependentTables(const clsString& tables) { dependentTables_ = tables; }
    bool GetDeleted(int row);
    int MoveRow(int from, int to, const clsString& orderField);
    int MoveField(int from, int to);
    int ExchangeFields(int a, int b);
    int AddLocalField(const clsString& name, char type, const clsString& text, bool flag);
    bool GetSourceTableInfo(clsTableInfo& info);
    int SetSourceTableInfo(const clsTableInfo& info);
    bool SetTableInfo(const clsTableInfo& info);
    // With a header, the lines of a quoted text are one piece, tabs in it included; a line with
    // no value but keys, the master's fields and the order is no row, and a file whose header
    // names none of the other fields stores nothing (GetMergeMissingColumns); number pieces
    // are read as typed ones ("1,05" and "1.05" alike), and a piece that is none is kept out (the
    // row's value stays, empty in a new row) and listed. A key that no row of this cursor has is
    // dropped, so that row is added with a key of its own. A file's links to rows the window does
    // not offer the row are left empty and counted; one naming a row the same file adds follows it.
    bool MergeFromTxt(const clsString& fileName, bool trim, bool header, bool clear, bool pivot);
    bool MergeFromList(const clsCStrings& lines, bool trim, bool header, bool clear, bool pivot);
    // What the last merge wrote: its rows, updated ones included, the refused pieces and the
    // links left empty.
    int GetMergeWritten() const { return mergeWritten_; }
    const std::vector<TMergeRefusal>& GetMergeRefusals() const { return mergeRefusals_; }
    const std::vector<TMergeUnlinked>& GetMergeUnlinked() const { return mergeUnlinked_; }
    // The fields a file's rows could give values to, when the last file named none of them
    // (nothing was stored); else empty.
    const std::vector<std::string>& GetMergeMissingColumns() const { return mergeMissingColumns_; }
    // Text fields whose bytes a line cannot carry (a stored document): written and read as "HEX:"
    // and their bytes in hexadecimal digits. Field names separated by commas.
    void SetHexFields(const clsString& fields) { hexFields_ = fields; }
    bool MergeFromClipboard(bool trim, bool header, const clsString& headerText);
    // *cut (when given) says that a failed write may have left the file cut.
    bool SaveToTxt(const clsString& fileName, bool trim, int separatorCode, bool selectedOnly, const clsCInts& columns,
                   bool header, bool* cut = nullptr);
    bool SaveToList(clsStrings& lines, bool trim, int separatorCode, bool selectedOnly, const clsCInts& columns,
                    bool header);

    // ---- handlers ----
    void DataChanged(const clsNotifyMessage* message) override;
    void CursorChanged(const clsNotifyMessage* message) override;
    bool NotifyMe(const clsNotifyMessage* message) override;

    clsString ReceiverName() const override;

protected:
    void LinkedDestroyed(clsNotifyReceiver* component) override;

private:
    // With an archive and connected: the frame of most operations.
    bool Ready() const { return archive_ && GetConnected(); }
    // Ready and not ReadOnly: the frame of the operations that change rows or fields.
    bool Writable() const { return Ready() && !GetReadOnly(); }
    // Moves the archive's cursor to the row without telling anyone; a negative row stays put.
    bool SetTemporaryRow(int row);
    // Puts the archive's cursor back on a row remembered before a read or write elsewhere.
    void RestoreRow(int row);
    int ReturnFromFind(int row, dsFindOptions mode);
    void BroadcastRecord(int kind, int first, int second);
    void FireAfterSaveField(const clsString& field);
    // Reads at a row through the temporary row and puts the cursor back in every case.
    template <class T, class Read> T ReadAtRow(int row, T zero, Read read);
    // The write at a row of the writers by name.
    template <class Write> void WriteByName(const clsString& field, int row, Write write);
    // The write at a row of the writers by column.
    template <class Write> void WriteByColumn(int column, int row, Write write);
    // Deletes through the archive after OnBeforeDelete, then reloads and sets the row again.
    template <class Delete> bool DeleteThrough(clsCInts& rows, Delete erase);
    // The rows of the dependent tables that belong to the rows of these keys are deleted.
    void DeleteDependents(const std::vector<int>& keys);
    // The merge of a file or a paste with a header (see MergeFromTxt); links are checked for a file.
    bool MergeReadRows(const clsCStrings& lines, bool trim, bool checkLinks);
    // The links of the rows just imported (their object ids) that the window would not offer them
    // are left empty and counted; a key of a row the file had is first mapped to the key it got.
    void CheckImportedLinks(const std::vector<int>& columns, const clsCInts& ids,
                            const std::unordered_map<int, int>& keyOfFileKey);
    // A write at a row that is part of an import: no handler hears of it, as none hears of the rows
    // the import itself writes.
    template <class Write> void WriteAsImported(int row, Write write);
    // The name of the source table's key field; empty without one.
    clsString SourceKeyField();
    // The row of each key the column holds, the first one of a key found twice.
    std::unordered_map<int, int> RowsOfKeys(int column);
    // The columns of hexFields_ among the cursor's.
    std::vector<int> HexColumns() const;
    // Reloads after an archive change of the cursor's rows or fields; answers its result.
    int ReloadAfter(bool result);

    struct TAppendedRow {
        int id = -1;
        int key = 0;
        // The source table's fields as the append left them, and the rows under it then.
        std::vector<std::string> values;
        std::vector<int> details;
        // The archive's changes before the append and their count after it: a drop with
        // nothing changed in between leaves the archive as unchanged as it was.
        TOrtanisChangeState before;
        uint64_t changesAfter = 0;
    };
    // Starts watching the row just appended.
    void WatchAppended(int row, const TOrtanisChangeState& before);
    // The stored fields of the source table's row of that key; none when it is gone.
    std::optional<std::vector<std::string>> StoredValues(int key);
    // The rows of each detail dataset's table that belong to the row of that key.
    std::vector<int> DetailCounts(int key);
    bool HoldsNothingGiven(const TAppendedRow& appended);
    // Drops a watched row that holds nothing given; true when it went.
    bool DropWatched(size_t index);

    TOrtanisArchive* archive_ = nullptr;
    int handle_ = -1;
    clsString sql_;
    TOrtanisDataSet* master_ = nullptr;
    clsString masterFields_;
    clsString masterExtraWhere_;
    clsString masterMissingText_;
    clsString linkedFields_;
    clsString linkedFieldsExtra_;
    bool modified_ = false;
    int lastRowSet_ = -1;
    clsTableInfo tableInfo_;
    int mergeWritten_ = 0;
    std::vector<TMergeRefusal> mergeRefusals_;
    std::vector<TMergeUnlinked> mergeUnlinked_;
    std::vector<std::string> mergeMissingColumns_;
    clsString hexFields_;
    // In the order of their appends.
    std::vector<TAppendedRow> appended_;
    clsString dependentTables_;
};
