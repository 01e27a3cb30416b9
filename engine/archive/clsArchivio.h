// clsArchivio: one archive in memory. It owns every row set it hands out (tables and query
// results, in the open row-set list whose indexes are the cursor handles) and its users; user 0,
// the main user, indexes the archive tables, and the current user is the one operations run
// for. Rows and row sets take their object ids from one counter; ids read from a file raise it.
//
// Every operation that changes the archive sets the modified flag.
#pragma once

#include "clsCStrings.h"
#include "clsMaster.h"
#include "clsFile.h"
#include "clsCurrency.h"
#include "clsDateTime.h"
#include "clsPCollection.h"
#include "clsParserArchive.h"
#include "clsString.h"
#include "clsStrings.h"
#include "clsTArray.h"
#include "clsTableInfo.h"
#include "clsHolm.h"
#include "clsOdbc.h"
#include "clsOrtaBlob.h"
#include "SaveFiles.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ortanis {

class clsRowSet;
class clsUser;
class clsVariabili;

class clsArchivio : public clsParserArchive {
public:
    static constexpr int kOrtanisRelease = 37;
    // Ids per page of the deleted-object list.
    static constexpr int kDeletedPageSize = 10000;

    clsArchivio();
    ~clsArchivio() override;
    clsArchivio(const clsArchivio&) = delete;
    clsArchivio& operator=(const clsArchivio&) = delete;

    // ---- users ----
    // Deletes every user and every open row set, then InitUsers. Returns 1.
    int Clear();
    // Two fresh users: the main user and a current one. Clears both flags. Returns 1.
    int InitUsers();
    // Index of the new user, who becomes current; -1 when it cannot be created.
    int Login();
    bool SetUserId(int index);
    // -2 removes every user but the main one and leaves none current; the main user stays.
    bool RemoveUser(int index);
    clsUser* GetCurrentUser() const { return currentUser_; }
    clsUser* GetMainUser() const { return mainUser_; }
    clsUser* GetUser(int index) const;
    int GetUserCount() const;

    // ---- tables ----
    // The current user's table of that name, else the main user's; null without a current user.
    clsRowSet* FindRowSet(const clsString& name) const;
    int NewAutoincValue(const clsString& table);
    // Appends a row to the table and fills it from the row's buffer form; extent as clsRow.
    bool AddRow(const clsString& table, const char* data, int extent = 0);
    // Registers the row set in the current user's index (kind 2) or the main user's (any other
    // kind) and appends it to the open row-set list; its handle, or -1.
    int AddNamedRowSet(const clsString& name, clsRowSet* rowSet);
    // A new archive table from the description; false when the name is taken.
    bool CreateTable(const clsTableInfo& info);

    // ---- open row-set list ----
    clsRowSet* GetRowSet(int handle) const;
    int GetRowSetCount() const;
    clsRowSet* FindOpenRowSetById(int id) const;
    // Called by a row set that is being destroyed: drops every reference the archive and its
    // users hold to it (table indexes, handle lists, parser scopes, its open-list slot).
    void ForgetRowSet(clsRowSet* rowSet);

    // ---- object ids ----
    uint32_t NewObjectId() { return ++objectIdCounter_; }
    bool RaiseObjectId(uint32_t id);
    // The counter as the last file read or written left it: a row with a larger id was made
    // since, so no file of this session holds it.
    uint32_t GetFileIdLimit() const { return fileIdLimit_; }

    // ---- statements ----
    // Counts a statement for as long as it runs.
    class RunningStatement {
    public:
        explicit RunningStatement(clsArchivio* archive) : archive_(archive)
        {
            if (archive_) ++archive_->statements_;
        }
        ~RunningStatement()
        {
            if (archive_) --archive_->statements_;
        }
        RunningStatement(const RunningStatement&) = delete;
        RunningStatement& operator=(const RunningStatement&) = delete;

    private:
        clsArchivio* archive_;
    };
    // True when the one statement running is the caller's, no formula is being evaluated and no
    // peer's session is open. Only formulas reach out of the engine's scans, so nothing then walks
    // a table's slots or holds one of its rows: the rows of a table may be dropped and renumbered.
    // A peer's table handle keeps its slot numbers for as long as the peer is logged in.
    bool RunsAlone() const;

    // ---- header values and flags ----
    void CleanDeletedObjectsList();
    quilbase::clsTArray<uint32_t>& GetDeletedObjects() { return *deletedObjects_; }
    int GetOrtanisRelease() const { return ortanisRelease_; }
    // The stamp receives the engine's build date and time.
    int GetUserRelease(clsString& stamp) const;
    // The releases stand in the file's header: another value is a change.
    void SetUserRelease(int release)
    {
        if (release != userRelease_) SetModified();
        userRelease_ = release;
    }
    int GetIncrementalRelease() const { return incrementalRelease_; }
    void SetIncrementalRelease(int release)
    {
        if (release != incrementalRelease_) SetModified();
        incrementalRelease_ = release;
    }
    bool GetModified() const { return modified_; }
    bool SetModified()
    {
        ++changes_;
        return modified_ = true;
    }
    // Grows with every change: the modified flag survives a normal save, so a caller that saves
    // on its own schedule tells by this whether anything changed since its last save.
    uint64_t GetChangeCount() const { return changes_; }
    // For a caller that has undone every change since it read the count and the flag: the
    // archive counts as changed as it did then.
    void RestoreChangeCount(uint64_t changes, bool modified)
    {
        changes_ = changes;
        modified_ = modified;
    }
    bool IsCorrupted() const { return corrupted_; }
    uint32_t GetArchiveId() const { return archiveId_; }
    const clsString& GetArchiveIdText() const { return archiveIdText_; }
    int32_t GetKey() const { return key_; }
    const clsString& GetArraySeparator() const { return arraySeparator_; }
    void SetDebugLogLevel(int level) { debugLogLevel_ = level; }
    const quilbase::clsCStrings& GetQueryLog() const { return queryLog_; }

    // ---- archive file ----
    // The archive key: obfuscation of stored strings and values, never protection. This is the
    // default of the archive component's Key setting, and the key LoadArchiveFile uses.
    static constexpr int32_t kDefaultKey = 0x2B5E1D47;

    // What LoadArchive reads, and how.
    struct clsLoadArchive {
        clsString BlobFolder;
        int32_t Key = kDefaultKey;
        bool Recover = false;
        bool CreateSystemTables = true;
        bool UseSystemTrash = false;
        // Called for every table read; a table it drops is discarded.
        void (*TableFilter)(clsRowSet* rowSet, bool& drop, void* data) = nullptr;
        void* FilterData = nullptr;
        // A file found damaged is copied beside itself as found (GetDamagedCopy) before anything
        // can save over it.
        bool KeepDamaged = false;
    };

    // Settles the header values (format 37, key, keyed flag, and for a non-empty path the file
    // name and user release), then writes the file: export mode writes tables by their folder,
    // update mode only the modified rows, a table list (outside export mode) only the listed
    // tables. The new file is written beside the target and put in place only when complete;
    // with backup the previous file first moves to its backup name. False when nothing or not
    // all was written; the previous file then stays whole. An update save never goes to the
    // archive's own file, and clears the modified flag only when it succeeded.
    bool SaveAs(const clsString& path, int userRelease, int key, bool backup, bool exportMode, bool updateMode,
                const clsString& tables);
    // The whole archive in a file the user names for output (a module's export), written as a
    // direct write of it would be; with backup an existing file keeps a backup name, as SaveAs
    // keeps it. The archive's own file and name stay as they are. *cut (when given) says that a
    // failed write in place may have left the file cut.
    bool SaveAsOutputFile(const clsString& path, int userRelease, int key, bool backup, bool* cut = nullptr);
    // Why the last save failed, as an errno value (EIO when the system gave none, EINVAL for
    // content the file cannot carry); 0 after a success. ENOTRECOVERABLE: the file was loaded
    // damaged and no copy of it could be kept, so no save writes over it until one under
    // another name succeeds.
    int GetSaveError() const { return saveError_; }
    // After a load with KeepDamaged that found the file damaged: the copy of the file as found,
    // or why none could be made (an errno value); empty and 0 otherwise.
    const clsString& GetDamagedCopy() const { return damagedCopy_; }
    int GetDamagedCopyError() const { return damagedCopyError_; }
    // The tables the archive holds besides the system tables every archive carries, and their rows.
    void CountContent(int& tables, int64_t& rows) const;
    void SetReplaceTesting(const savefiles::ReplaceTesting& testing) { replaceTesting_ = testing; }
    // What of the archive's content the last save could not write, naming table and field;
    // empty when it did not fail for its content.
    const clsString& GetSaveFailure() const { return saveFailure_; }
    // How many backups of a file a save with backup leaves, the newest; 0 (the default) keeps all.
    int GetBackupsKept() const { return backupsKept_; }
    void SetBackupsKept(int kept) { backupsKept_ = kept < 0 ? 0 : kept; }
    // Files of the archive's owner that may lie beside it under its stem (copies, a swap file, a
    // log): none of them is another archive whose backups share the names.
    const std::vector<std::string>& GetOwnerFiles() const { return ownerFiles_; }
    void SetOwnerFiles(std::vector<std::string> files) { ownerFiles_ = std::move(files); }
    // A copy under another path, with a backup of what is there; the file name and the modified
    // flag stay as they were.
    bool CopyToQls(const clsString& path, bool updateMode);
    bool SaveToCurrentFile(bool backup, bool updateMode);
    // A new empty archive under the key, saved to path with user release 37.
    bool New(const clsString& path, const clsString& blobFolder, int key, bool backup);
    // Writes the archive to its file name (no backup). 1 when written whole and in place.
    int WriteArchive(bool exportMode, bool updateMode, const clsString& tables);
    // 1 loaded (see IsCorrupted), 0 failed, 7 not an archive file.
    int LoadArchive(const clsString& path, const clsLoadArchive& options);
    int LoadArchiveFile(const clsString& path);
    // One row-update block at the archive file's position; false when there is none or it is damaged.
    bool ReadRowUpdates();
    const clsString& GetFileName() const { return fileName_; }
    bool IsKeyed() const { return keyed_ != 0; }

    // ---- the evaluator's view of the archive ----
    int GetDebugLogLevel() const override { return debugLogLevel_; }
    void LogQuery(const clsString& text) override;
    int LoadConstants(clsParser& parser) override;

    // ---- cursor operations ----
    // A handle is an index in the open row-set list. An unknown handle or table is answered with
    // the neutral value noted on the operation and changes nothing. Open modes: 0 execute,
    // 1 first row (a select with a where clause and no order stops at its first match), 2 query.
    enum OpenMode : int { omExecute = 0, omFirstRow = 1, omQuery = 2 };

    // The cursor's handle, or -1 (no current user, failed statement). A named cursor is found by
    // name as a table until it closes.
    int SqlQuery(const clsString& sql, int mode, const clsString& name) override;
    // Runs a statement and closes its cursor; false when it failed.
    bool SqlExecute(const clsString& sql, int mode);
    // Rows in the statement's result (first-row mode), -2 on failure.
    int SqlExecuteCount(const clsString& sql);
    // 1 when a cursor was closed; 0 for an unknown handle or a table's handle.
    int SqlClose(int handle) override;
    int SqlReload(int handle);
    // An unknown handle opens an empty cursor first.
    int SqlReloadFromMasterSources(int handle, const clsString& select, const clsString& where);
    // Column 0 of the first row of a first-row select; value when the statement fails. With write,
    // value is then stored there (element 0).
    int QueryInt(const clsString& sql, int value, bool write);
    double QueryDouble(const clsString& sql, double value, bool write);
    clsString QueryStr(const clsString& sql, const clsString& value, bool write);
    bool AddRecord(const clsString& table, const clsString& fields, const clsString& values);
    // values holds one value per field for each record; a trailing incomplete record is ignored.
    int AddRecords(const clsString& table, const clsString& fields, const quilbase::clsCStrings& values);
    int SqlGetRecords(int handle, const clsString& fields, quilbase::clsPCollection<quilbase::clsStrings>& lists);
    // name=value of the current row for each name; "DummyROWID" the row id, "=name" the field's
    // text evaluated.
    int SqlGetFieldValues(int handle, const clsString& fields, quilbase::clsStrings& list);

    clsString SqlGetQuery(int handle) const;
    clsString SqlGetQueryWhere(int handle) const;
    int SqlGetRowCount(int handle) const override;
    int SqlGetColCount(int handle) const;
    // Character 255 for an unknown handle, "T" for a column past the last.
    char SqlGetFieldTypeByColumn(int handle, int column) const;
    clsString SqlGetFieldName(int handle, int column) const;
    int SqlGetFieldColumn(int handle, const clsString& name) const override;
    int SqlGetFields(int handle, quilbase::clsStrings& names, clsString& types) const;
    int SqlFirst(int handle);
    int SqlNext(int handle) override;
    int SqlLast(int handle);
    int SqlPrevious(int handle);
    bool SqlBof(int handle) const;
    bool SqlEof(int handle) const override;
    int SqlGetCurrentRow(int handle) const;
    int SqlSetCurrentRow(int handle, int row);
    int SqlGetRowIdObj(int handle, int row) const;
    int SqlFindRowByIdObj(int handle, int id) const;

    clsString SqlGetTextFieldByColumnRow(int handle, int row, int column, int element);
    clsString SqlGetTextFieldByColumn(int handle, int column, int element) override;
    clsString SqlGetTextFieldByNameRow(int handle, int row, const clsString& name, int element);
    clsString SqlGetTextFieldByName(int handle, const clsString& name, int element) override;
    int SqlGetIntFieldByName(int handle, const clsString& name, int element);
    int SqlGetIntFieldByColumn(int handle, int column, int element);
    int SqlGetIntFieldByNameRow(int handle, int row, const clsString& name, int element);
    uint64_t SqlGetU64FieldByName(int handle, const clsString& name, int element);
    uint64_t SqlGetU64FieldByColumn(int handle, int column, int element);
    double SqlGetDoubleFieldByName(int handle, const clsString& name, int element);
    double SqlGetDoubleFieldByColumn(int handle, int column, int element);
    quilbase::clsCurrency SqlGetCurrFieldByName(int handle, const clsString& name, int element);
    quilbase::clsCurrency SqlGetCurrFieldByColumn(int handle, int column, int element);
    quilbase::clsDateTime SqlGetDateFieldByName(int handle, const clsString& name, int element);
    quilbase::clsDateTime SqlGetDateFieldByColumn(int handle, int column, int element);

    // Setters: 0, or -1 without a row (and for an unknown name where noted).
    int SqlSetTextFieldByColumnRow(int handle, int row, int column, const clsString& text, int element);
    int SqlSetTextFieldByColumn(int handle, int column, const clsString& text, int element);
    void SqlSetTextFieldByName(int handle, const clsString& name, const clsString& text, int element);
    int SqlSetIntFieldByColumn(int handle, int column, int value, int element);
    int SqlSetU64FieldByColumn(int handle, int column, uint64_t value, int element);
    int SqlSetDoubleFieldByColumn(int handle, int column, double value, int element);
    int SqlSetCurrFieldByColumn(int handle, int column, const quilbase::clsCurrency& value, int element);
    int SqlSetDateFieldByColumn(int handle, int column, const quilbase::clsDateTime& value, int element);
    void SqlSetIntFieldByName(int handle, const clsString& name, int value, int element);
    int SqlSetU64FieldByName(int handle, const clsString& name, uint64_t value, int element);
    int SqlSetDoubleFieldByName(int handle, const clsString& name, double value, int element);
    int SqlSetCurrFieldByName(int handle, const clsString& name, const quilbase::clsCurrency& value, int element);
    int SqlSetDateFieldByName(int handle, const clsString& name, const quilbase::clsDateTime& value, int element);
    void SqlSetIntFieldByNameRow(int handle, int row, const clsString& name, int value, int element);

    int SqlGetColWidth(int handle, int column) const;
    int SqlSetColWidth(int handle, int column, int width);
    int SqlGetRowHeight(int handle, int row) const;
    void SqlSetRowHeight(int handle, int height, int row);
    int SqlNewDataRow(int handle, bool temporary);
    int SqlCopyRow(int handle, int from, int to);
    int SqlDuplicateRow(int handle, int row, bool temporary);
    bool SqlDeleteRow(int handle, int row);
    bool SqlDeleteRows(int handle, const quilbase::clsCInts& rows);
    bool SqlGetDeleted(int handle, int row) const;
    int SqlFilterRows(int handle, const clsString& formula);
    int SqlDistinctRows(int handle, const clsString& keyFields, const clsString& mergeField, const clsString& separator,
                        bool allRows, const quilbase::clsCInts* rows);
    bool SqlSort(int handle, const clsString& orderBy);
    int SqlMergeColumn(int handle, const clsString& field, char separator, bool allRows,
                       const quilbase::clsCInts* rows);
    int MergeColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                    const quilbase::clsCInts* rows);

    // Descriptions: an unknown handle falls back on the table named by the description.
    bool SqlGetTableInfo(int handle, clsTableInfo& info);
    bool SqlSetTableInfo(int handle, const clsTableInfo& info);
    bool SqlGetSourceTableInfo(int handle, clsTableInfo& info);
    bool SqlSetSourceTableInfo(int handle, const clsTableInfo& info);
    bool GetTableInfo(const clsString& table, clsTableInfo& info) const;
    bool SetTableInfo(const clsTableInfo& info);
    int GetTableId(const clsString& table) const;
    bool RenameTable(const clsString& table, const clsString& newName);
    bool SetAutoInc(const clsString& table, int column, int value);
    bool SetAutoIncValue(const clsString& table, int value);
    bool SetAutoIncIndex(const clsString& table, int column);

    // ---- system tables, folders, options and variables ----
    // Makes every missing system table with its default rows; the number made. Sets the modified flag.
    int CreateSystemTables();
    // The one system table of that name with its default rows, when it is missing; true when made.
    bool CreateSystemTable(const clsString& name);
    // Adds the names of the current user's tables, then the main user's, to names; folder -1
    // takes every folder. Returns the number of names in the list afterwards.
    int ListTables(quilbase::clsStrings& names, int folder, bool onlyBad, bool withSubFolders) const override;
    // For every archive table with a hit: its name, then in hits its number of hits and the hits.
    int SearchTablesByValues(const clsString& field, const quilbase::clsStrings& values, quilbase::clsStrings& names,
                             quilbase::clsCInts& hits, int mode) override;
    // Copies every row whose keyField equals keyValue; ids receives idField of each copy.
    int DuplicateRecords(const clsString& table, const clsString& keyField, int keyValue, int newKeyValue,
                         const clsString& idField, quilbase::clsCInts& ids, const clsString& secondField,
                         int secondValue, bool temporary);
    // The id of the first copy (a fresh key when keyField is the auto-increment field), -1 when none.
    int DuplicateRecord(const clsString& table, const clsString& keyField, int keyValue, const clsString& secondField,
                        int secondValue, bool temporary);
    // idField of every row whose field equals value, in the given order when orderFields is not empty.
    int ListRecords(const clsString& table, const clsString& field, int value, const clsString& idField,
                    quilbase::clsCInts& ids, const clsString& orderFields);
    // The folder's code, 0 when no folder has that name.
    int GetFolderId(const clsString& name);
    // A negative code takes the largest code + 1; the code used, or -1. What FolderCodeFits
    // refuses gives -1 before any work.
    int AddFolder(const clsString& name, int code, int parent);
    // Whether AddFolder may take the code: the one it would give (for a negative code, the largest
    // + 1) leaves room for a next one, so it is below INT_MAX.
    bool FolderCodeFits(int code);
    // True when a equals b or lies above it in the folder tree.
    bool IsFolderWithin(int a, int b);
    // The first listed name that names a folder decides whether the table lies within it.
    bool FoldersContains(const clsString& folders, const clsString& table);
    bool MoveTable(const clsString& table, const clsString& folder);
    int MoveTables(const clsString& from, const clsString& to);
    // Folder names from the root down, joined with ".".
    clsString GetTableFolderPath(const clsString& table) override;
    // Deletes the table, or with the system trash moves it there renamed; always 1.
    int RemoveTable(const clsString& table, bool currentUserOnly);
    bool RemoveTableById(int id);
    bool RenumberTrashFolder();
    void SetUseSystemTrash(bool on) { useSystemTrash_ = on; }
    bool GetUseSystemTrash() const { return useSystemTrash_; }

    // The current user's value, else the main user's, else the ZSYSOPTIONS row; empty otherwise.
    clsString GetOption(const clsString& name);
    void SetOption(const clsString& name, const clsString& value, bool cacheOnly);
    void LoadOptions();
    // 0 without a current user.
    int LoadVariables();
    int LoadSubstitutions();
    int ListVariables(quilbase::clsPCollection<clsVariabili>& list) const;
    clsString SolveText(const clsString& formula, bool substitute, bool pushState);
    // The query log file: "ortanis_log.txt" in the user's state folder; empty when there is none.
    static clsString GetQueryLogPath();

    // ---- table and column maintenance ----
    // Sql* operations take a cursor handle, the others a table name; an unknown one gives the
    // neutral value noted. Every change sets the modified flag.
    int SqlAddField(int handle, const clsString& name, char type, const clsString& formula, bool second); // -1
    int AddField(const clsString& table, const clsString& name, char type, const clsString& formula, bool second);
    // flags: clsRowSet::UpdateFlags. 0 for an unknown cursor, table or field.
    int SqlUpdateField(int handle, const clsString& field, const clsString& formula, int flags,
                       const quilbase::clsCInts* rows);
    int UpdateField(const clsString& table, const clsString& field, const clsString& formula, int flags,
                    const quilbase::clsCInts* rows);
    int SqlSplitColumn(int handle, const clsString& field, char separator, bool allRows, const quilbase::clsCInts* rows);
    int SplitColumn(const clsString& table, const clsString& field, char separator, bool allRows,
                    const quilbase::clsCInts* rows);
    int RemoveField(const clsString& table, const clsString& field);
    int RenameField(const clsString& table, const clsString& field, const clsString& newName);
    bool ExchangeFields(const clsString& table, int a, int b);
    bool SqlExchangeFields(int handle, int a, int b);
    bool SqlMoveField(int handle, int from, int to);
    bool SqlMoveRow(int handle, int from, int to, const clsString& orderField);
    bool MoveRow(const clsString& table, int from, int to, const clsString& orderField);
    // Trims the text fields of every table of the main user.
    bool TrimAll();
    bool SqlIsArray(int handle, int column) const;
    int SqlSetFieldArrayIndex(int handle, int column, int index); // -1
    int SqlGetFieldArrayIndex(int handle, int column) const;      // -1
    int SqlGetFieldArrayCount(int handle, int column, int row) const; // -1
    int SqlGetMaxColumnWidth(int handle, int column) const;
    bool SqlSetPrefix(int handle, const clsString& prefix, bool keepFull);
    // The find family: the row found or -2; -1 for an unknown cursor.
    int SqlFindRowByRange(int handle, const clsString& low, const clsString& high, const clsString& value,
                          bool findNext, bool move) override;
    int SqlFindRowByIntColumn(int handle, int column, int value, bool findNext, bool move);
    int SqlFindRowByStrColumn(int handle, int column, const clsString& value, bool findNext, bool move);
    int SqlFindRowByIntName(int handle, const clsString& name, int value, bool findNext, bool move);
    int SqlFindRowByStrName(int handle, const clsString& name, const clsString& value, bool findNext, bool move);
    int SqlFindRowByColumns(int handle, const quilbase::clsCInts& columns, const quilbase::clsCInts& values,
                            bool findNext, bool move);
    int SqlGetMasterDestFields(int handle, quilbase::clsCInts& columns);
    void SqlSetAllFieldValues(int handle, const quilbase::clsCStrings& list);
    // The field count of the current row, -1 without one.
    int SqlGetAllFieldValues(int handle, quilbase::clsCStrings& list);
    // The row sets of the rows selected by "select field from table where ...".
    bool SetIntFields(const clsString& table, const clsString& field, const clsString& where, int value);
    bool SetTextFields(const clsString& table, const clsString& field, const clsString& where, const clsString& value);
    bool SetTextFieldsByPrimaryKey(const clsString& table, const clsString& field, const quilbase::clsCStrings& keys,
                                   const clsString& value);
    // 1 when a table was created (only with structure), else 0.
    int DuplicateTable(const clsString& source, const clsString& newName, bool structure);
    // Kind 0: tables of the main user; kind 1: their row slots.
    int GetStatistic(int kind) const;
    // For each table of the other archive (or only the listed ones), its rows merged into this
    // archive's table of that name, created when missing. 1 when the file was read.
    int MergeArchive(const clsString& path, const clsString& tables);
    // Private copies (empty, flagged UserTable) of the named tables for the current user, found
    // before the main user's tables. 1, or 0 without a current user.
    int CreateUserTables(const clsString& tables);
    // Removes the current user's private tables; false without a current user.
    bool DeleteUserTables();

    // ---- linked fields, master sources and row text ----
    // The definitions of the table behind the cursor (the cursor's own merged ones excluded),
    // split at ","; 0.
    int SqlGetLinkedFields(int handle, quilbase::clsStrings& list) const;
    clsString SqlGetLinkedFields(int handle) const;
    void SqlSetLinkedFields(int handle, const clsString& text);
    clsString GetLinkedFields(const clsString& table) const;
    void SetLinkedFields(const clsString& table, const clsString& text);
    void SetOrderBy(const clsString& table, const clsString& text);
    clsString SqlGetLinkedFieldValue(int handle, const clsString& field, const clsString& key);
    clsString SqlGetLinkedFieldKey(int handle, const clsString& field, const clsString& text);
    int SqlReloadLinkedField(int handle, const clsString& field, int row);
    int SqlGetLinkedFieldValues(int handle, const clsString& field, quilbase::clsStrings& list) const;
    // -1 for an unknown handle.
    int SqlMergeLinkedFields(int handle, const clsString& definitions);
    void SqlClearMasterSources(int handle);
    // Appends a copy of master; false for an unknown handle.
    bool SqlAddMasterSource(int handle, const clsMaster& master);
    // Publishes the cursor's current row under prefix for the current user's formulas; the
    // number of variables, -1 for an unknown handle.
    int SqlAddVariables(int handle, const clsString& prefix);
    // Lines of the cursor's rows joined with the archive's array separator (see clsRowSet).
    bool SqlSaveToList(int handle, quilbase::clsCStrings& list, bool trim, int separatorCode, bool selectedOnly,
                       const quilbase::clsCInts* rows, bool header);
    bool SqlSaveToTxt(int handle, const clsString& path, bool trim, int separatorCode, bool selectedOnly,
                      const quilbase::clsCInts* rows, bool header);
    // True when at least one row was imported.
    bool SqlMergeFromList(int handle, const quilbase::clsCStrings& list, bool trim, bool header, bool clear,
                          bool pivot);
    bool SqlMergeFromTxt(int handle, const clsString& path, bool trim, bool header, bool clear, bool pivot);
    // The windows' files of a table: the row text form with every text's line breaks kept inside its
    // quotes, so the array separator parts array elements only (see TextBreaks). Every live row,
    // tab-separated, the quoted field names first with header.
    bool SqlSaveTextLines(int handle, quilbase::clsCStrings& list, bool trim, bool header);
    // The header line and rows of that form imported (see clsRowSet::ReadTextRows and
    // MergeTextRows); ids gets the object id of each row made or updated. The number of rows
    // imported; -1 for an unknown handle.
    int SqlMergeTextLines(int handle, const quilbase::clsCStrings& lines, bool trim, bool keepQuotedTabs,
                          quilbase::clsCInts& ids);
    bool SqlGetLinkTarget(int handle, const clsString& field, clsString& table, clsString& keyField) const;
    bool SqlLinkOffers(int handle, const clsString& field, int row, const clsString& key);

    // ---- blobs ----
    // Each blob is a ZSYSBLOBS row and a side file in the blob folder (GetBlobPath). A non-zero
    // CryptCode keeps the side file obfuscated under the blob key text.
    static clsString BlobKey;

    // The blob's id (also set in blob), 0 when there is no ZSYSBLOBS or the side file could not
    // be written; a new blob (id 0 or unknown) takes the next idBlob. The caller's data is left
    // as it was given.
    int SetBlob(quilbase::clsOrtaBlob& blob);
    // Null when there is no such blob.
    std::unique_ptr<quilbase::clsOrtaBlob> GetBlob(int id);
    clsString GetBlobFileName(int id);
    // 1 when the blob's side file and row are gone; 0 when there was no such blob or its side
    // file could not be deleted (the row then stays).
    int DeleteBlob(int id);
    void SetBlobFolder(const clsString& folder) { blobFolder_ = folder; }
    const clsString& GetBlobFolder() const { return blobFolder_; }
    // The blob folder joined with the archive id and the blob id, 8 hexadecimal digits each:
    // "0012ABCD_00000001.blb".
    clsString GetBlobPath(int id) const;

    // ---- ODBC links ----
    // Closes the linked databases (kept under "BAD_DB_" and their index), then connects one per
    // ZSYSODBC row in the order of Name, setting each row's Status; true when the list holds any
    // entry.
    bool LinkODBC();
    // The open linked database of that ZSYSODBC Name, or null.
    qsodbc::clsOdbcDatabase* GetOdbcDatabase(const clsString& name) const;
    // Tables from groups of seven items: name, field names, type letters, key fields, order
    // fields, column widths (",": an empty piece is 50) and ODBC link ("+": no link, and the
    // first field counts up from 0). Returns true.
    bool CreateTables(const quilbase::clsCStrings& items);

    // ---- lookup and selection functions ----
    bool GetTableKeyText(const clsString& table, clsString& text) const override;
    bool GetTableFieldNames(const clsString& table, clsString& names) const override;
    int CountTableRowsWhere(const clsString& table, const clsString& formula, bool stopAtFirst) override;

    // ---- computed sheets ----
    // Cells live in ZSYST_CELLS, named "$" + sheet Code + "." + cell reference ($S1.B3) as
    // variables of the current user's parser. Every operation but the sizes and styles needs
    // a current user and does nothing without one.
    // Recomputes every formula cell until no value changes, at most formula cells + 1 passes;
    // cells still changing then get the circular-reference error. 1; 0 without a current user.
    // The thread's spent work budget ends the passes early, the values so far kept.
    int ComputeSheets();
    static constexpr const char* kCircularReference = "Circular reference";
    // The formula with every reference of the sheet prefix at or after the first row and column
    // moved by the shifts; absolute parts and quoted text stay as written.
    static clsString UpdateSheetFormula(const clsString& formula, const clsString& prefix, int firstRow, int rowShift,
                                        int firstColumn, int columnShift);
    // Insertion and removal refuse (0) a negative count and whatever ShiftSheetElements refuses;
    // insertion also sizes that SheetSizeFits refuses.
    int InsertSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount, int rowHeight,
                            int columnWidth);
    // The removed cells and size entries are deleted before the rest moves back.
    int RemoveSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount);
    // Refuses (0) before any work what SheetShiftFits refuses.
    int ShiftSheetElements(int idSheet, int firstRow, int rowShift, int firstColumn, int columnShift, int rowHeight,
                           int columnWidth);
    // The rows and columns a sheet spans: its highest cell, or the last element of its size
    // arrays when that is further. False when there is no such sheet.
    bool GetSheetExtent(int idSheet, int& rows, int& columns);
    // Whether a shift may run: the sheet exists, its first row and column lie from 0 to the
    // sheet's extent + 1, no shift is larger than kMaxSheetCells, and the sheet it leaves keeps
    // within kMaxSheetCells cells.
    bool SheetShiftFits(int idSheet, int firstRow, int rowShift, int firstColumn, int columnShift);
    // Whether FillSheet may run: the sheet exists and rows x columns (raised to its extent) keep
    // within kMaxSheetCells cells.
    bool SheetFillFits(int idSheet, int rows, int columns);
    // Whether a merge of that many lines from the first row and column stays within the rows and
    // columns a sheet of kMaxSheetCells cells can have.
    static bool SheetMergeFits(int firstRow, int firstColumn, int lineCount);
    // Negates the sizes: hides what is shown and shows what is hidden. What SheetHideShowFits
    // refuses gives false and changes nothing.
    bool HideShowSheetElements(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount);
    // Whether every size HideShowSheetElements would negate has a negation: a size of INT_MIN that
    // a statement stored is left as it is.
    bool SheetHideShowFits(int idSheet, int firstRow, int rowCount, int firstColumn, int columnCount);
    // A size that can be hidden and shown again: any but INT_MIN. The setters below refuse
    // (changing nothing) what does not fit, and so does InsertSheetElements.
    static bool SheetSizeFits(int size);
    static bool SheetSizesFit(const quilbase::clsCInts& sizes);
    // columns: ColumnWidths, else RowHeights; a stored 0 reads as defaultValue. The entry count.
    int GetSheetColRowDims(int idSheet, quilbase::clsCInts& list, bool columns, int defaultValue);
    void SetSheetColRowDims(int idSheet, const quilbase::clsCInts& list, bool columns, bool keepHidden);
    void DefaultSheetColRowDim(int idSheet, bool columns, int value);
    // Creates the missing cells of rows x columns (raised to the cells there); the number created.
    // What SheetFillFits refuses gives 0.
    int FillSheet(int idSheet, int rows, int columns);
    static constexpr int kMaxSheetCells = 1000000;
    // Line i, item j goes to the cell at (firstRow + i, firstColumn + j); "=..." is a formula.
    // A merge that SheetMergeFits refuses changes nothing.
    bool MergeSheetFromCSV(int idSheet, int firstRow, int firstColumn, const quilbase::clsCStrings& lines,
                           char separator, char quote);
    int SheetImportXML(const clsString& xml);
    // Bold 0x10000, Italic 0x20000, Underline 0x40000, Strikethrough 2; Align 1, 2, 3: 0x400,
    // 0x800, 0x1000.
    int GetSheetFontStyles(int idStyle);
    int SqlGetSheetFontStyles(int handle);

    // ---- query scripts ----
    // Runs the script on the current user's parser; -1 without one.
    int ExecuteScript(const quilbase::clsStrings& lines, quilbase::clsStrings& output);
    int RunScript(clsParser& parser, const quilbase::clsStrings& lines, quilbase::clsStrings& output) override;
    // Script runs jump back to a loop line at most this often; then they stop with an error.
    static constexpr int kMaxScriptJumps = 100000;

    // Joins the table's rows into the cursor (a negative handle opens an empty named one), on
    // the cursor's field equal to the table's field. joinType 0 inner, 1 left, 2 right. The
    // handle, or -1 after closing the cursor.
    int SqlJoin(const clsString& name, int joinType, const clsString& fields, const clsString& cursorField,
                const clsString& tableField, const clsString& table, int handle);

protected:
    // Where blob bytes are kept; blobs is ZSYSBLOBS positioned on the blob's row. True when done.
    virtual bool SaveBlobData(clsRowSet& blobs, const quilbase::clsOrtaBlob& blob);
    virtual bool LoadBlobData(clsRowSet& blobs, const quilbase::clsOrtaBlob& blob, clsString& data);
    // Deletes the side file and then the row; false (the row kept) when the file stays.
    virtual bool DeleteBlobData(clsRowSet& blobs);

private:
    // ZSYSBLOBS positioned on the live row of the blob, null when either is missing.
    clsRowSet* FindBlobRow(int id);

    // The row set of a handle, or of the table named by info when the handle is unknown.
    clsRowSet* RowSetOrNamed(int handle, const clsTableInfo& info) const;

    quilbase::clsPCollection<clsRowSet> rowSets_;
    quilbase::clsCStrings queryLog_;
    int ortanisRelease_ = kOrtanisRelease;
    int userRelease_ = 0;
    int incrementalRelease_ = 0;
    std::unique_ptr<quilbase::clsTArray<uint32_t>> deletedObjects_;
    uint32_t archiveId_ = 0;
    clsString archiveIdText_;
    uint32_t objectIdCounter_ = 1;
    uint32_t fileIdLimit_ = 0;
    int statements_ = 0;
    clsString blobFolder_;
    clsUser* mainUser_ = nullptr;
    quilbase::clsPCollection<clsUser> users_;
    quilbase::clsCollection<qsodbc::clsOdbcDatabase, clsString> odbcDatabases_;
    quilbase::clsFile file_;
    bool modified_ = false;
    uint64_t changes_ = 0;
    bool corrupted_ = false;
    clsUser* currentUser_ = nullptr;
    clsString fileName_;
    int saveError_ = 0;
    clsString saveFailure_;
    int backupsKept_ = 0;
    clsString damagedCopy_;
    int damagedCopyError_ = 0;
    // The damaged file loaded that no copy keeps: no save goes over it.
    std::string unkeptFile_;
    savefiles::ReplaceTesting replaceTesting_;
    std::vector<std::string> ownerFiles_;
    int32_t keyed_ = 0;
    int32_t key_ = 0;
    int debugLogLevel_ = 0;
    bool useSystemTrash_ = false;
    clsString arraySeparator_;
    // Set while the destructor runs, when row sets need not unregister themselves.
    bool destroying_ = false;

    // ---- archive file ----
    // The whole file to an open file; 1 when every byte was written.
    int WriteArchiveTo(quilbase::clsFile& file, bool exportMode, bool updateMode, const clsString& tables);
    // Writes to a new file beside target, rotates the backup when asked, then renames it over target.
    bool WriteArchiveFile(const clsString& target, bool exportMode, bool updateMode, const clsString& tables,
                          bool backup);
    // True when path names the file this archive was loaded from or last saved to.
    bool IsOwnFile(const clsString& path) const;
    // After a full save of every table to the archive's own file, which later deltas apply to.
    void SettleDeletedRows();

    // ---- system tables, folders, options and variables ----
    // The first ZSYSOPTIONS row of that name, -1 when none.
    int FindOptionRow(const clsString& name);
    // The header and the table blocks at the file's position; false when the load fails (a block
    // that cannot be read and is not skipped, a table without a name). Damage that leaves the
    // tables read so far usable sets the corrupted flag.
    bool ReadTables(int version, const clsLoadArchive& options);
    void KeepDamagedFile(const clsString& path);
    // Gives a table read from the file names the writer takes in place of those it refuses (an
    // empty table name, a NUL in a table or field name, an empty field name or one with ","):
    // true when any changed.
    bool RecoverNames(clsRowSet& table);
    // The fields older formats carried and the schema dropped; the styles' DrawFormula added.
    void DropLegacyFields(clsRowSet& table, int version);
    // After the tables are read: options, file name, the missing system tables, the format
    // upgrades, the array separator, substitutions and variables. 1, or 0 when a step failed.
    int FinishLoad(const clsString& path, const clsLoadArchive& options);
    // The schema steps from the given format version up to the current one.
    void UpgradeFormat(int version);

    // ---- record store ----
    quilholm::clsHolm holm_;
};

} // namespace ortanis
