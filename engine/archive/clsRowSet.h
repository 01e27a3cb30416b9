// clsRowSet: the engine's one container of rows. A table (kind 4) owns data rows; a query
// result (kind 0) holds forwarding rows onto the rows of its source table. Row numbers are slot
// indexes: removing a row empties its slot, so the numbers that callers hold stay valid until
// the rows are compacted or ordered; trailing empty slots are always trimmed.
//
// Row arguments: -3 is the current row; a negative row after that, a row at or past the row
// count, an empty slot or a forwarding row whose target is gone is "no row". A negative element
// index is the column's default element index.
//
// Every row set owns a liveness token (see clsRowData): a query result reaches its source table
// only through the table's token, so a table that is deleted reads as "no table".
#pragma once

#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsKeyIndex.h"
#include "clsLinkedField.h"
#include "clsMaster.h"
#include "clsOrtanisId.h"
#include "clsPCollection.h"
#include "clsParserRowSet.h"
#include "clsRow.h"
#include "clsRowLayout.h"
#include "clsTableInfo.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ortanis {

class clsArchivio;
class clsRowData;
class clsUser;

// One row of the row text form as read: its pieces as the file holds them (a text with its
// quotes) and its number among the rows read, from 1.
struct clsTextRow {
    int number = 0;
    std::vector<quilbase::clsString> pieces;
};

class clsRowSet : public clsOrtanisId, public clsParserRowSet {
public:
    // Kind 4 is the only kind written to the archive file; a named row set of kind 2 goes into
    // the current user's table index, any other into the main user's.
    enum Kind : int { kQuery = 0, kPrivate = 2, kTable = 4 };

    clsRowSet(clsArchivio* owner, int kind);
    ~clsRowSet() override;
    clsRowSet(const clsRowSet&) = delete;
    clsRowSet& operator=(const clsRowSet&) = delete;

    // Back to the empty state: no rows, no source table, no maps, an empty description.
    void Clear();
    const std::shared_ptr<clsRowSet*>& GetLiveToken() const { return alive_; }

    // ---- description ----
    clsTableInfo& GetTableInfo() { return info_; }
    const clsTableInfo& GetTableInfo() const { return info_; }
    // How the data rows of this set keep their values.
    clsRowLayouts& GetRowLayouts() { return rowLayouts_; }
    // Takes a description whose field count equals its number of type letters (else 0); the
    // owner, row count, bad flag and second fields stay. The rows are not rebuilt, so an archive
    // table refuses new fields that the file cannot carry or that its rows do not fit (another
    // count, or a letter of another file form: a formula column's is a text's), and a new name
    // the file cannot carry.
    int ApplyTableInfo(const clsTableInfo& info);
    int GetFieldCount() const override { return info_.GetFieldCount(); }
    int GetFieldIndex(const clsString& name) const override { return info_.GetFieldIndex(name); }
    bool HasField(const clsString& name) const { return GetFieldIndex(name) >= 0; }
    clsString GetFieldName(int column) const override { return info_.GetFieldName(column); }
    // "T" for a column outside the description.
    char GetFieldType(int column) const;
    // "L" for the pseudo field DummyROWID.
    char GetFieldTypeByName(const clsString& name) const;
    clsString GetFieldTypes() const { return info_.Types; }
    clsString GetFields() const { return info_.GetFieldsText(); }
    int GetSourceColumn(int column) const;
    int GetSourceColumnByName(const clsString& name) const { return GetSourceColumn(GetFieldIndex(name)); }
    clsString GetName() const override { return info_.Name; }
    void SetName(const clsString& name);
    // Read and written on the table that holds the data.
    int GetKeyColumn() const;
    clsString GetLinkedFields() const;
    void SetLinkedFields(const clsString& text);
    void SetOrderBy(const clsString& text);
    clsArchivio* GetArchive() const { return owner_; }
    int GetRowCount() const { return rows_.Count(); }
    int GetKind() const { return kind_; }
    int GetHandle() const { return handle_; }
    void SetHandle(int handle) { handle_ = handle; }
    // The select text last run and the where text of the last re-run from master sources.
    const clsString& GetQuery() const { return query_; }
    void SetQuery(const clsString& text) { query_ = text; }
    const clsString& GetQueryWhere() const { return queryWhere_; }
    void SetQueryWhere(const clsString& text) { queryWhere_ = text; }
    // Set when the last statement was answered by an external database.
    bool GetLinkedDatabase() const { return linkedDatabase_; }
    void SetLinkedDatabase(bool linked) { linkedDatabase_ = linked; }

    // ---- query results ----
    // The table whose rows this row set shows; null when there is none or it is gone.
    clsRowSet* GetSourceTable() const;
    // Refused when the table is this row set or shows it, however indirectly.
    void SetSourceTable(clsRowSet* table);
    quilbase::clsCInts& GetColumnMap() { return columnMap_; }
    quilbase::clsCInts& GetElementIndexes() { return elementIndexes_; }
    const quilbase::clsCInts& GetSortKeys() const { return sortKeys_; }
    quilbase::clsPCollection<clsMaster>& GetMasterSources() { return masterSources_; }
    // element when it is 0 or more, else the column's default element index.
    int ElementIndex(int column, int element) const;

    // ---- display metadata ----
    int GetColWidth(int column) const;
    int SetColWidth(int column, int width);
    int GetRowHeight(int row) const;
    void SetRowHeight(int height, int row);

    // ---- navigation ----
    int GetCurrentRow() const { return currentRow_; }
    int SetCurrentRow(int row);
    int First();
    int Next();
    int Last();
    int Previous();
    bool Bof() const { return currentRow_ == -1 || rows_.Count() == 0; }
    bool Eof() const { return currentRow_ == -2 || rows_.Count() == 0; }
    clsRow* GetRow(int row) const;
    int GetRowIdObj(int row) const;
    int FindRowByIdObj(int id) const;

    // ---- typed field access ----
    clsString GetTextFieldByColumn(int column, int row, int element) override;
    clsString GetTextFieldByName(const clsString& name, int row, int element);
    int GetIntFieldByColumn(int column, int row, int element);
    int GetIntFieldByName(const clsString& name, int row, int element);
    bool GetBoolFieldByColumn(int column, int row, int element);
    uint64_t GetU64FieldByColumn(int column, int row, int element);
    uint64_t GetU64FieldByName(const clsString& name, int row, int element);
    double GetDoubleFieldByColumn(int column, int row, int element);
    double GetDoubleFieldByName(const clsString& name, int row, int element);
    quilbase::clsCurrency GetCurrFieldByColumn(int column, int row, int element);
    quilbase::clsCurrency GetCurrFieldByName(const clsString& name, int row, int element);
    quilbase::clsDateTime GetDateFieldByColumn(int column, int row, int element);
    quilbase::clsDateTime GetDateFieldByName(const clsString& name, int row, int element);
    // -1 when there is no row, 0 when the row took the call.
    int SetTextFieldByColumn(int column, const clsString& value, int row, int element);
    int SetTextFieldByName(const clsString& name, const clsString& value, int row, int element);
    int SetIntFieldByColumn(int column, int value, int row, int element);
    int SetIntFieldByName(const clsString& name, int value, int row, int element);
    int SetU64FieldByColumn(int column, uint64_t value, int row, int element);
    int SetDoubleFieldByColumn(int column, double value, int row, int element);
    int SetCurrFieldByColumn(int column, const quilbase::clsCurrency& value, int row, int element);
    int SetDateFieldByColumn(int column, const quilbase::clsDateTime& value, int row, int element);

    // ---- row editing ----
    // A new data row of this row set with its key; it becomes the current row.
    clsRowData* CreateRow();
    // CreateRow on the table that holds the data.
    clsRow* NewRow();
    int AddReference(clsRow* row);
    // Room for n rows in all, so that adding that many moves the list no more; false when refused.
    bool ReserveRows(int n) { return rows_.Reserve(n); }
    // Takes the row and appends it; -1 (the row destroyed) when the list cannot grow.
    int AppendRow(clsRow* row);
    int NewDataRow(bool temporary);
    int CopyRow(int from, int to);
    int DuplicateRow(int row, bool temporary);
    bool DeleteRow(int row);
    bool DeleteRows(const quilbase::clsCInts& rows);
    bool RemoveRow(int row);
    bool GetDeleted(int row) const;
    bool IsTemporary(int row) const;
    void CompactRows();
    // Destroys the deleted rows of this row set's own that no forwarding row reaches and whose
    // record no save has still to write: an object id above keptIds (no file holds the row) or
    // no change left to save (SettleDeletedRows). Then drops the empty slots at the end, and all
    // of them when they are more than the rows: gaps never cost more than the rows themselves.
    // The current row follows its row (or the row after its emptied slot). The number of rows
    // destroyed.
    // REQUIRES: nothing holds a row of this row set by its number or address (RunsAlone).
    int DropDeletedRows(uint32_t keptIds);
    // After a full save of the archive's own file: the deleted rows of this row set's own are in
    // no file a later delta applies to, so no delta writes their records again.
    void SettleDeletedRows();
    void ClearRows();
    void ClearAll();
    // Appends a row (through the source table for a view) and reads its fields from data.
    bool AddRowFromBuffer(const char* data, int extent = 0);

    // ---- auto-increment key ----
    bool AssignAutoIncrement(clsRow* row, bool advance);
    int NewAutoincValue();
    bool SetAutoIncValue(int value);
    bool SetAutoIncIndex(int column);
    bool SetAutoIncrement(int column, int value);

    // ---- ordering, filtering, merging ----
    bool Sort(const clsString& orderBy);
    // Sort, after which what the forwarding rows show moves between them so that the row
    // objects keep the memory order they had: a cursor filled in table order is then read in
    // its new order walking memory in order rather than at random.
    // REQUIRES: nothing holds a row of this row set by its address.
    bool SortInPlace(const clsString& orderBy);
    int FilterRows(const clsString& formula);
    int DistinctRows(const clsString& keyFields, const clsString& mergeField, const clsString& separator,
                     bool allRows, const quilbase::clsCInts* rows);
    int MergeColumn(const clsString& field, const clsString& separator, bool allRows, const quilbase::clsCInts* rows);
    int CountRowsWhere(const clsString& formula, bool stopAtFirst);
    // Publishes a row's fields in the innermost scope of the current user's parser.
    int AddRowVariables(const clsString& prefix, int row);
    // The slots, ascending, of the rows holding value in an integer column, from an index kept
    // across statements; null when there is none to ask (a small or unindexable row set).
    const std::vector<int>* FindKeySlots(int column, int value);
    // A value of column (-1: any value) may have changed, or slots moved: its index goes.
    void ForgetKeys(int column)
    {
        if (keys_) keys_->Forget(column);
    }
    // The rows a select without condition gives, kept across statements; -1 when not kept.
    int CountLiveRows();
    // Slots came or went other than by CreateRow: the count is made again when asked for.
    void ForgetLiveRows()
    {
        if (keys_) keys_->ForgetLiveRows();
    }
    // A data row of this row set's own was deleted, marked or brought back.
    void LiveChanged(bool wasLive, bool isLive)
    {
        if (keys_) keys_->LiveChanged(wasLive, isLive);
    }
    // The live rows of a table whose every row is its own, as the one who filled it counted them.
    void KnowLiveRows(int rows);

    // ---- archive file ----
    // The table's block with the archive key widened with its sign: no rows with structureOnly;
    // in update mode only the modified rows (deleted ones as deleted-row records), the skip
    // marker when there are none; otherwise the live rows. Temporary rows are never written.
    // 1 when written, 0 for a table without name or a failed write (the block is then partial).
    int WriteTable(quilbase::clsFile& file, int key, bool structureOnly, bool updateMode);
    // What of the table the file cannot carry (a name, a type letter, a text too long), naming
    // the table and the field; empty when nothing.
    clsString UnstorableContent() const;
    // Replaces this row set by the block at the file's position: the start marker when a whole
    // block was read, the varint found in its place when that is no start marker (table end,
    // skip or file end marker), 0 for a damaged block (see IsBad).
    uint32_t ReadTable(quilbase::clsFile& file, uint64_t key, int version);
    // ReadTable, and with recover (or for the blob table of files before format 23) a damaged
    // block is stepped over: from where reading stopped the scan moves one byte at a time to the
    // next table end marker and returns it. 0 when the scan meets the end of the file.
    uint32_t LoadTable(quilbase::clsFile& file, uint64_t key, int version, bool recover);
    bool IsBad() const { return info_.Bad; }
    // One table entry of a row-update block, after its table id: true when it ended with 7.
    bool ReadRowUpdates(quilbase::clsFile& file, uint64_t key);

    // ---- system tables, folders, options and variables ----
    int GetFolder() const { return info_.Folder; }
    // True when the table's folder is that folder or lies below it.
    bool IsInFolder(int folder) const;

    // ---- table and column maintenance ----
    // Field operations. Remove, rename, exchange and move act on the table holding the data
    // (a cursor's columns are translated through its column map); add and update act here.
    // The new column, or -1 when the name is taken; rows of another table are passed over.
    int AddField(const clsString& name, char type, const clsString& formula, bool second);
    // 1, or 0 for an unknown name.
    int RemoveField(const clsString& name);
    bool RenameField(const clsString& oldName, const clsString& newName);
    // False, rows untouched, for a column outside the description or a refused change.
    bool ExchangeFields(int a, int b);
    bool MoveField(int from, int to);
    // Flags of UpdateField.
    enum UpdateFlags : int { ufNumber = 1, ufQuoteCurrent = 2 };
    // Every row slot, or the listed rows in list order; 1, or 0 for an unknown field.
    int UpdateField(const clsString& field, const clsString& formula, int flags, const quilbase::clsCInts* rows);
    // 1, or 0 for an unknown field. Rows added by the split are not visited.
    int SplitColumn(const clsString& field, char separator, bool allRows, const quilbase::clsCInts* rows);
    // Removes the trailing blanks of every scalar text field of this row set's own rows.
    bool TrimRows();
    // Renumbers an integer order field as if row from moved to row to; false for an unknown field.
    bool MoveRow(int from, int to, const clsString& orderField);
    // Find family: the row found or -2; with move it becomes the current row (-2 when none).
    int FindRowByColumns(const quilbase::clsCInts& columns, const quilbase::clsCInts& values, bool findNext, bool move);
    int FindRowByIntColumn(int column, int value, bool findNext, bool move);
    int FindRowByStrColumn(int column, const clsString& value, bool findNext, bool move);
    int FindRowByIntName(const clsString& name, int value, bool findNext, bool move);
    // An H, I or L field compares the value as a decimal integer, any other as text.
    int FindRowByStrName(const clsString& name, const clsString& value, bool findNext, bool move);
    // low <= value <= high, numerically for numeric fields; always from row 0.
    int FindRowByRange(const clsString& low, const clsString& high, const clsString& value, bool move);
    bool IsArray(int column) const;
    // 0, or -1 for a column outside the description.
    int SetFieldArrayIndex(int column, int index);
    int GetFieldArrayIndex(int column) const;
    // The element count of the row's field, -1 without a row or field.
    int GetFieldArrayCount(int column, int row) const;
    int GetMaxColumnWidth(int column) const;
    // Every field's text of the current row in column order; the count, -1 without a row.
    int GetAllFieldValues(quilbase::clsCStrings& list) const;
    // Every field of the current row but the master sources' detail columns; false, with the row
    // as it was, when there is no current row or one of the texts is longer than a file carries.
    bool SetAllFieldValues(const quilbase::clsCStrings& list);
    int GetMasterDestFields(quilbase::clsCInts& columns) const;
    bool SetPrefix(const clsString& prefix, bool keepFull);
    // For each row of other, the row of this table with the same id (a new one when none) takes
    // its fields from column 0. 1, or 0 when a row could not be made.
    int MergeRows(const clsRowSet& other);
    // Value search: for each value, the id of the first row whose field (any field, in column
    // order, when field is empty) matches under the clsString compare flags. 1 when every value
    // matched; 0 for an unknown field, no rows or a value without a match.
    int SearchValues(const clsString& field, const quilbase::clsCStrings& values, int flags, quilbase::clsCInts& ids);

    // ---- linked fields, master sources and row text ----
    // Deletes the linked fields and builds them from the source table's definitions followed by
    // the cursor's own; for a field defined twice the first definition answers.
    void BuildLinkedFields();
    // Stores the cursor's own definitions (never saved) and rebuilds; 0.
    int MergeLinkedFields(const clsString& definitions);
    const clsString& GetOwnLinkedFields() const { return ownLinkedFields_; }
    clsLinkedField* GetLinkedField(const clsString& field) const;
    clsString GetLinkedFieldValue(const clsString& field, const clsString& key);
    clsString GetLinkedFieldKey(const clsString& field, const clsString& text);
    // The number of cached pairs; 0 without such a linked field.
    int ReloadLinkedField(const clsString& field, int row);
    // The cache as it stands (not loaded here), keys and texts; the list's count.
    int GetLinkedFieldValues(const clsString& field, quilbase::clsStrings& list) const;
    // Every live row (the rows of rows with selectedOnly), temporary and deleted ones left out,
    // one line each: separator code 0 tab, 1 ";". With header the quoted field names first.
    bool SaveToList(quilbase::clsCStrings& list, bool trim, int separatorCode, bool selectedOnly,
                    const quilbase::clsCInts* rows, bool header, const clsString& arraySeparator,
                    TextBreaks breaks = TextBreaks::AsSeparator);
    // The same lines written as CR LF lines; the file is replaced only when fully written.
    bool SaveToTxt(const clsString& path, bool trim, int separatorCode, bool selectedOnly,
                   const quilbase::clsCInts* rows, bool header, const clsString& arraySeparator);
    // Imports the lines; a double-quoted item may go on over the next lines. The number of rows
    // imported (made or updated), or -1 for nothing to import from; the cursor is re-run on its
    // select when it has one.
    int MergeFromList(const quilbase::clsCStrings& list, bool trim, const clsString& arraySeparator, bool header,
                      bool clear, bool pivot);
    // The rows of list from item from on: the lines of a double-quoted text are joined by joiner,
    // empty lines are no rows. A tab inside a double-quoted text belongs to the text with
    // keepQuotedTabs; otherwise every tab ends a piece.
    static std::vector<clsTextRow> ReadTextRows(const quilbase::clsCStrings& list, int from, const clsString& joiner,
                                                bool keepQuotedTabs);
    // Imports rows already read under the header's quoted names, as MergeFromList does; ids, when
    // given, gets the object id of the row each one made or updated, in order.
    int MergeTextRows(const clsString& header, const std::vector<clsTextRow>& rows, bool trim,
                      const clsString& arraySeparator, std::vector<int>* ids,
                      TextBreaks breaks = TextBreaks::AsSeparator);
    // The table and key field a table-form link of the field names; false without one.
    bool GetLinkTarget(const clsString& field, clsString& table, clsString& keyField) const;
    // Whether the field's link offers key for the row, and the row it names agrees with the row on
    // every field the master sources fill that its table has too (a unit of the same condominium).
    bool LinkOffers(const clsString& field, int row, const clsString& key);
    // -1, nothing changed, when the file cannot be read. A UTF-8 file is read as Windows-1252.
    int MergeFromTxt(const clsString& path, bool trim, const clsString& arraySeparator, bool header, bool clear,
                     bool pivot);

    // ---- lookup and selection functions ----

private:
    bool publishing_ = false; // AddRowVariables is running
    // What AddRowVariables keeps from one call to the next.
    struct Publication;
    std::unique_ptr<Publication> publication_;
    int Resolve(int row) const { return row == -3 ? currentRow_ : row; }
    // A view read row after row has the rows a few places ahead fetched from memory meanwhile:
    // their targets lie anywhere, and waiting for each in turn is most of a read's time.
    void ReadingAt(int row) const;
    // A hint alone, kept atomic so that readers on two threads never race on it.
    mutable std::atomic<int> nextRead_{-1};
    // The row set that owns the rows shown here: this, or the source table followed to its end.
    clsRowSet* DataTable() const;
    bool IsView() const { return sourceToken_ != nullptr; }
    // Only a table's own rows are archive data: reordering or dropping a cursor's rows is not a change.
    bool HoldsArchiveRows() const { return !IsView() && kind_ != kQuery; }
    void MarkArchiveModified() const;
    // The current user's parser; null without an archive or a current user.
    clsUser* Evaluator() const;
    // Publishes the row and tells whether the formula gives a non-zero integer.
    bool RowPasses(const clsString& formula, int row);
    int FindNext(int from) const;
    int FindPrevious(int from) const;
    void ApplyMasterSources(int row);
    // The header's names as source columns (-1 for a name the row set lacks) and the position
    // of the key column among them.
    void ReadHeader(const clsString& names, quilbase::clsCInts& map, int& keyPosition) const;
    // The import of rows read: a row whose key piece names a row updates it, any other is new.
    int ImportRows(const std::vector<clsTextRow>& rows, bool trim, const clsString& arraySeparator,
                   const quilbase::clsCInts* map, int keyPosition, std::vector<int>* ids, TextBreaks breaks);
    // The cursor's column showing the table's key; -1 without one.
    int CursorKeyColumn() const;
    // A new row appended for a record about to be read; null when it cannot be added.
    clsRowData* ReadRowSlot();

    // The linked fields join these members when linked fields run on row sets.
    // Before the rows: they name their layouts until the last of them is gone.
    clsRowLayouts rowLayouts_;
    quilbase::clsPCollection<clsRow> rows_;
    quilbase::clsCInts sortKeys_;
    quilbase::clsCInts columnMap_;
    quilbase::clsCInts elementIndexes_;
    int currentRow_ = -1;
    clsArchivio* owner_;
    std::shared_ptr<clsRowSet*> sourceToken_;
    clsString query_;
    clsString queryWhere_;
    quilbase::clsPCollection<clsMaster> masterSources_;
    clsTableInfo info_;
    int handle_ = -1;
    int kind_;
    bool linkedDatabase_ = false;
    std::shared_ptr<clsRowSet*> alive_;
    std::unique_ptr<clsKeyIndex> keys_;
    // linked fields, master sources and row text
    // Made from linkedDefinitions_ when one is first asked for: most cursors never read one.
    mutable quilbase::clsCollection<clsLinkedField, clsString> linkedFields_;
    mutable clsString linkedDefinitions_;
    mutable bool linkedPending_ = false;
    void MakeLinkedFields() const;
    clsString ownLinkedFields_;
    // The row whose key column holds key, moving the current row there; -1 when none.
    int FindKeyRow(int column, int key);
};

} // namespace ortanis
