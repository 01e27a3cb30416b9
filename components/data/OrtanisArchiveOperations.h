// The ordered virtual operations of the archive component, in one table. The position of an
// operation in this table (counted from 1) is its command code on the remote link, so an
// operation is only ever added at the end; the class declares its members from this table and
// the remote client mirrors it.
//
// OP(name, result, (parameters), qualifier). The types are the aliases of TOrtanisArchive.
#pragma once

// Serves as an X-macro: whoever expands it passes a macro as OP, which is applied to each row in
// turn. Parameter lists stand in parentheses so that their commas stay within one macro argument,
// and the qualifier is const or empty. Counting gives Reload code 1, FindRowSet 2 and
// DiscardChanges 3; a row inserted between them would renumber all that follow. SqlGetLinkedFields
// appears twice with different signatures, so the position, not the name, identifies an operation.
// Backslashes join the rows into one line, so a line comment inside would swallow the rest of the
// table.
#define TORTANIS_ARCHIVE_OPERATIONS(OP)                                                                             \
    OP(Reload, bool, (bool setConnected), )                                                                      \
    OP(FindRowSet, clsRowSet*, (const clsString& table), )                                                       \
    OP(DiscardChanges, int, (), )                                                                                 \
    OP(New, bool, (const clsString& path, const clsString& blobFolder), )                                        \
    OP(SaveAs, bool, (const clsString& path, bool exportMode, bool updateMode), )                                \
    OP(CopyToQls, int, (const clsString& path, bool updateMode), )                                               \
    OP(AddRow, int, (const clsString& table, const char* line), )                                                \
    OP(MergeArchive, int, (const clsString& path, const clsString& unused, bool isVirtual), )                    \
    OP(ImportArchive, int, (TOrtanisArchive* source, const clsCStrings& lines), )                                \
    OP(SetVariables, int, (const clsStrings& lines), )                                                           \
    OP(AddRecord, int, (const clsString& table, const clsString& fields, const clsString& values), )             \
    OP(AddRecordFromStrings, int, (const clsString& table, const clsString& fields, const clsCStrings& values), ) \
    OP(AddRecords, int, (const clsString& table, const clsString& fields, const clsCStrings& values), )          \
    OP(PushVariables, int, (), )                                                                                  \
    OP(PopVariables, int, (), )                                                                                   \
    OP(AddVariable, int, (const clsString& line), )                                                              \
    OP(AddVariables, int, (const clsCStrings& lines), )                                                          \
    OP(AddVariable2, int, (const clsString& name, const clsString& value), )                                     \
    OP(SetConstantsFromTable, int, (const clsString& table), )                                                   \
    OP(ClearVariables, void, (), )                                                                                \
    OP(SqlAddVariables, int, (int handle, const clsString& prefix), )                                            \
    OP(EnableDebugLog, void, (int level), )                                                                      \
    OP(Login, int, (const clsString& peer, const clsString& user, const clsString& password), )                  \
    OP(Save, bool, (bool updateMode), )                                                                          \
    OP(ExportArchive, bool, (const clsString& path, const clsString& tables), )                                  \
    OP(TestForSave, bool, (), )                                                                                   \
    OP(LinkODBC, bool, (), )                                                                                      \
    OP(GetTableInfo, bool, (const clsString& table, clsTableInfo& info), )                                       \
    OP(SetTableInfo, bool, (const clsTableInfo& info), )                                                         \
    OP(CreateTable, bool, (const clsTableInfo& info), )                                                          \
    OP(CreateUserTables, bool, (const clsString& tables), )                                                      \
    OP(DeleteUserTables, bool, (), )                                                                              \
    OP(RemoveUser, bool, (int user), )                                                                           \
    OP(RemovePeerUser, bool, (const clsString& peer), )                                                          \
    OP(CreateTables, bool, (const clsStrings& items), )                                                          \
    OP(CreateTablesFromStrings, bool, (const char* const* texts, int count), )                                   \
    OP(StoreMail, int,                                                                                           \
       (const clsString& to, const clsString& cc, const clsString& hiddenCc, const clsString& subject,            \
        const clsString& text, const clsString& attachments, const clsString& extra, archivio_mailtypes type,     \
        int cryptCode), )                                                                                        \
    OP(SqlGetTableInfo, bool, (int handle, clsTableInfo& info), )                                                \
    OP(SqlSetTableInfo, bool, (int handle, const clsTableInfo& info), )                                          \
    OP(SqlGetSourceTableInfo, bool, (int handle, clsTableInfo& info), )                                          \
    OP(SqlSetSourceTableInfo, bool, (int handle, const clsTableInfo& info), )                                    \
    OP(SqlSetPrefix, bool, (int handle, const clsString& prefix, bool keepFull), )                               \
    OP(SqlFindRowByIntColumn, int, (int handle, int column, int value, bool findNext, bool move), )              \
    OP(SqlFindRowByStrColumn, int, (int handle, int column, const clsString& value, bool findNext, bool move), ) \
    OP(SqlFindRowByIntName, int, (int handle, const clsString& name, int value, bool findNext, bool move), )     \
    OP(SqlFindRowByStrName, int,                                                                                 \
       (int handle, const clsString& name, const clsString& value, bool findNext, bool move), )                  \
    OP(SqlFindRowByColumns, int,                                                                                 \
       (int handle, const clsCInts& columns, const clsCInts& values, bool findNext, bool move), )                \
    OP(IsCorrupted, bool, (), const)                                                                             \
    OP(NewAutoincValue, int, (const clsString& table), )                                                         \
    OP(FoldersContains, bool, (const clsString& folders, const clsString& table), )                              \
    OP(ListTables, int, (clsStrings & names, int folder, bool onlyBad, bool withSubFolders), )                  \
    OP(SearchTablesByValues, int,                                                                                \
       (const clsString& field, const clsStrings& values, clsStrings& names, clsCInts& hits,                     \
        tagStringCompare mode),                                                                                  \
       const)                                                                                                    \
    OP(RenameTable, int, (const clsString& table, const clsString& newName), )                                   \
    OP(RemoveTable, int, (const clsString& table, bool currentUserOnly), )                                       \
    OP(DuplicateTable, bool, (const clsString& source, const clsString& newName, bool structure), )              \
    OP(MoveTable, bool, (const clsString& table, const clsString& folder), )                                     \
    OP(MoveTables, int, (const clsString& from, const clsString& to), )                                          \
    OP(GetFolderId, int, (const clsString& folder), )                                                            \
    OP(GetTableId, int, (const clsString& table), )                                                              \
    OP(SqlClose, int, (int handle), )                                                                            \
    OP(SqlReload, int, (int handle), )                                                                           \
    OP(SqlReloadFromMasterSources, int, (int handle, const clsString& sql, const clsString& extraWhere), )        \
    OP(SqlGetFields, int, (int handle, clsStrings& names, clsString& types), const)                             \
    OP(SqlGetLinkedFields, int, (int handle, clsStrings& definitions), const)                                   \
    OP(SqlGetLinkedFields, clsString, (int handle), const)                                                       \
    OP(SqlSetLinkedFields, void, (int handle, const clsString& definitions), )                                   \
    OP(GetLinkedFields, clsString, (const clsString& table), )                                                   \
    OP(SetLinkedFields, void, (const clsString& table, const clsString& definitions), )                          \
    OP(SetOrderBy, void, (const clsString& table, const clsString& order), )                                     \
    OP(SqlGetLinkedFieldValue, clsString, (int handle, const clsString& field, const clsString& key), const)     \
    OP(SqlGetLinkedFieldKey, clsString, (int handle, const clsString& field, const clsString& value), const)     \
    OP(SqlGetQuery, clsString, (int handle), )                                                                   \
    OP(SqlGetQueryWhere, clsString, (int handle), )                                                              \
    OP(SqlReloadLinkedField, int, (int handle, const clsString& field, int row), )                               \
    OP(SqlGetLinkedFieldValues, int, (int handle, const clsString& field, clsStrings& values), const)           \
    OP(SqlMergeLinkedFields, int, (int handle, const clsString& definitions), )                                  \
    OP(SqlExecute, int, (const clsString& sql), )                                                                \
    OP(SqlExecuteCount, int, (const clsString& sql), )                                                           \
    OP(ExecuteScript, int, (const clsStrings& script, clsStrings& output), )                                     \
    OP(SqlQuery, int, (const clsString& sql, const clsString& name), )                                           \
    OP(QueryInt, int, (const clsString& sql, int value, bool write), )                                           \
    OP(QueryDouble, double, (const clsString& sql, double value, bool write), )                                  \
    OP(QueryStr, clsString, (const clsString& sql, const clsString& value, bool write), )                        \
    OP(SqlGetRowIdObj, int, (int handle, int row), const)                                                        \
    OP(SqlFindRowByIdObj, int, (int handle, unsigned int id), const)                                             \
    OP(SqlSetCurrentRow, int, (int handle, int row), )                                                           \
    OP(SqlGetCurrentRow, int, (int handle), )                                                                    \
    OP(SqlSetTextFieldByColumn, void, (int handle, int column, const clsString& value, int index), )             \
    OP(SqlSetTextFieldByName, void, (int handle, const clsString& name, const clsString& value, int index), )    \
    OP(SqlSetIntFieldByColumn, void, (int handle, int column, int value, int index), )                           \
    OP(SqlSetIntFieldByName, void, (int handle, const clsString& name, int value, int index), )                  \
    OP(SqlSetU64FieldByColumn, void, (int handle, int column, uint64_t value, int index), )                      \
    OP(SqlSetU64FieldByName, void, (int handle, const clsString& name, uint64_t value, int index), )             \
    OP(SqlSetDoubleFieldByColumn, void, (int handle, int column, double value, int index), )                     \
    OP(SqlSetDoubleFieldByName, void, (int handle, const clsString& name, double value, int index), )            \
    OP(SqlSetCurrFieldByColumn, void, (int handle, int column, const clsCurrency& value, int index), )           \
    OP(SqlSetCurrFieldByName, void, (int handle, const clsString& name, const clsCurrency& value, int index), )  \
    OP(SqlSetDateFieldByColumn, void, (int handle, int column, const clsDateTime& value, int index), )           \
    OP(SqlSetDateFieldByName, void, (int handle, const clsString& name, const clsDateTime& value, int index), )  \
    OP(SqlSetIntFieldByNameRow, void, (int handle, int row, const clsString& name, int value, int index), )      \
    OP(SetIntFields, void, (const clsString& table, const clsString& field, const clsString& where, int value), ) \
    OP(SetTextFields, void,                                                                                      \
       (const clsString& table, const clsString& field, const clsString& where, const clsString& value), )      \
    OP(SetTextFieldsByPrimaryKey, void,                                                                          \
       (const clsString& table, const clsString& field, const clsCStrings& keys, const clsString& value), )     \
    OP(SqlNewDataRow, int, (int handle, bool temporary), )                                                       \
    OP(SqlDeleteRow, bool, (int handle, int row), )                                                              \
    OP(SqlDeleteRows, bool, (int handle, const clsCInts& rows), )                                                \
    OP(SqlFilterRows, int, (int handle, const clsString& formula), )                                             \
    OP(SqlDistinctRows, int, (int handle, const clsString& fields, bool allRows, const clsCInts& rows), )        \
    OP(SqlGetDeleted, bool, (int handle, int row), )                                                             \
    OP(SqlCopyRow, int, (int handle, int from, int to), )                                                        \
    OP(ListRecords, int,                                                                                         \
       (const clsString& table, const clsString& field, int value, const clsString& order, clsCInts& ids,        \
        const clsString& wanted), )                                                                              \
    OP(SqlDuplicateRow, int, (int handle, int row, bool temporary), )                                            \
    OP(DuplicateRecord, int,                                                                                     \
       (const clsString& table, const clsString& field, int value, const clsString& secondField,                 \
        int secondValue, bool temporary), )                                                                      \
    OP(DuplicateRecords, int,                                                                                    \
       (const clsString& table, const clsString& field, int value, int newValue, const clsString& idField,       \
        clsCInts& ids, const clsString& secondField, int secondValue, bool temporary), )                         \
    OP(SqlSort, int, (int handle, const clsString& order), )                                                     \
    OP(SqlJoin, int,                                                                                             \
       (const clsString& name, int joinType, const clsString& fields, const clsString& cursorField,             \
        const clsString& tableField, const clsString& table, int handle), )                                      \
    OP(SqlAddField, int, (int handle, const clsString& name, char type, const clsString& formula, bool second), ) \
    OP(AddField, int, (const clsString& table, const clsString& name, char type, const clsString& formula), )    \
    OP(SqlUpdateField, int,                                                                                      \
       (int handle, const clsString& field, const clsString& formula, bool numbering, bool quoteCurrent,         \
        bool allRows, const clsCInts& rows), )                                                                   \
    OP(SqlSplitColumn, int,                                                                                      \
       (int handle, const clsString& field, char separator, bool allRows, const clsCInts& rows), )              \
    OP(SqlMergeColumn, int,                                                                                      \
       (int handle, const clsString& field, char separator, bool allRows, const clsCInts& rows), )              \
    OP(UpdateField, int,                                                                                         \
       (const clsString& table, const clsString& field, const clsString& formula, bool numbering,                \
        bool quoteCurrent, bool allRows, const clsCInts& rows), )                                                \
    OP(SplitColumn, int,                                                                                         \
       (const clsString& table, const clsString& field, char separator, bool allRows, const clsCInts& rows), )  \
    OP(MergeColumn, int,                                                                                         \
       (const clsString& table, const clsString& field, char separator, bool allRows, const clsCInts& rows), )  \
    OP(RemoveField, int, (const clsString& table, const clsString& field), )                                     \
    OP(RenameField, int, (const clsString& table, const clsString& field, const clsString& newName), )           \
    OP(SetAutoInc, bool, (const clsString& table, int column, int value), )                                      \
    OP(SetAutoIncIndex, bool, (const clsString& table, int column), )                                            \
    OP(SetAutoIncValue, bool, (const clsString& table, int value), )                                             \
    OP(MoveRow, bool, (const clsString& table, int row, int position, const clsString& orderField), )            \
    OP(SqlMoveRow, bool, (int handle, int row, int position, const clsString& orderField), )                     \
    OP(SqlGetTextFieldByColumnRow, clsString, (int handle, int column, int row, int index), )                    \
    OP(SqlGetTextFieldByColumn, clsString, (int handle, int column, int index), )                                \
    OP(SqlGetTextFieldByNameRow, clsString, (int handle, int row, const clsString& name, int index), )           \
    OP(SqlGetTextFieldByName, clsString, (int handle, const clsString& name, int index), )                       \
    OP(SqlGetIntFieldByColumn, int, (int handle, int column, int index), )                                       \
    OP(SqlGetIntFieldByName, int, (int handle, const clsString& name, int index), )                              \
    OP(SqlGetIntFieldByNameRow, int, (int handle, int row, const clsString& name, int index), )                  \
    OP(SqlGetU64FieldByColumn, uint64_t, (int handle, int column, int index), )                                  \
    OP(SqlGetU64FieldByName, uint64_t, (int handle, const clsString& name, int index), )                         \
    OP(SqlGetDoubleFieldByColumn, double, (int handle, int column, int index), )                                 \
    OP(SqlGetDoubleFieldByName, double, (int handle, const clsString& name, int index), )                        \
    OP(SqlGetCurrFieldByColumn, clsCurrency, (int handle, int column, int index), )                              \
    OP(SqlGetCurrFieldByName, clsCurrency, (int handle, const clsString& name, int index), )                     \
    OP(SqlGetDateFieldByColumn, clsDateTime, (int handle, int column, int index), )                              \
    OP(SqlGetDateFieldByName, clsDateTime, (int handle, const clsString& name, int index), )                     \
    OP(SqlGetMaxColumnWidth, int, (int handle, int column), )                                                    \
    OP(SqlGetFieldTypeByColumn, char, (int handle, int column), )                                                \
    OP(SqlGetFieldName, clsString, (int handle, int column), )                                                   \
    OP(SqlGetFieldColumn, int, (int handle, const clsString& name), )                                            \
    OP(SqlGetRowCount, int, (int handle), )                                                                      \
    OP(SqlGetColCount, int, (int handle), )                                                                      \
    OP(SqlGetColWidth, int, (int handle, int column), )                                                          \
    OP(SqlSetColWidth, int, (int handle, int column, int width), )                                               \
    OP(SqlGetRowHeight, int, (int handle, int row), const)                                                       \
    OP(AddFolder, int, (const clsString& folder, int code, int parent), )                                        \
    OP(SqlSetRowHeight, void, (int handle, int row, int height), )                                               \
    OP(SetSmartExpression, void, (bool on), )                                                                    \
    OP(Compute, clsString, (const clsString& formula), )                                                         \
    OP(Solve, int, (const clsString& formula, clsString& result, bool nested), )                                 \
    OP(ComputeSheets, bool, (), )                                                                                 \
    OP(FillSheet, int, (int sheet, int rows, int columns), )                                                     \
    OP(DefaultSheetColRowDim, void, (int sheet, bool columns, int size), )                                       \
    OP(InsertSheetElements, bool,                                                                                \
       (int sheet, int row, int rowCount, int column, int columnCount, int rowHeight, int columnWidth), )        \
    OP(RemoveSheetElements, bool, (int sheet, int row, int rowCount, int column, int columnCount), )             \
    OP(MergeSheetFromCSV, bool,                                                                                  \
       (int sheet, int row, int column, const clsCStrings& lines, char separator, char quote), )                \
    OP(UpdateSheetFormula, clsString,                                                                            \
       (const clsString& formula, const clsString& prefix, int row, int rowShift, int column, int columnShift), ) \
    OP(SetSheetColRowDims, void, (int sheet, const clsCInts& sizes, bool columns), )                             \
    OP(GetSheetColRowDims, int, (int sheet, clsCInts& sizes, bool columns, int defaultSize), )                   \
    OP(HideShowSheetElements, bool, (int sheet, int row, int rowCount, int column, int columnCount), )           \
    OP(SheetImportXML, bool, (const clsString& xml), )                                                           \
    OP(GetSheetFontStyles, int, (int style), )                                                                   \
    OP(SqlGetSheetFontStyles, int, (int handle), )                                                               \
    OP(GetError, int, (clsString& message), )                                                                    \
    OP(GetOption, clsString, (const clsString& name), )                                                          \
    OP(SetOption, void, (const clsString& name, const clsString& value, bool cacheOnly), )                       \
    OP(SqlIsArray, bool, (int handle, int column), )                                                             \
    OP(SqlClearMasterSources, void, (int handle), )                                                              \
    OP(SqlAddMasterSource, int, (int handle, const clsMaster& master), )                                         \
    OP(SqlSetFieldArrayIndex, int, (int handle, int column, int index), )                                        \
    OP(SqlGetFieldArrayIndex, int, (int handle, int column), )                                                   \
    OP(SqlGetFieldArrayCount, int, (int handle, int column, int row), )                                          \
    OP(SqlMergeFromTxt, bool, (int handle, const clsString& path, bool trim, bool header, bool clear, bool pivot), ) \
    OP(SqlMergeFromList, bool,                                                                                   \
       (int handle, const clsCStrings& lines, bool trim, bool header, bool clear, bool pivot), )                 \
    OP(SqlSaveToTxt, bool,                                                                                       \
       (int handle, const clsString& path, bool trim, int separatorCode, bool selectedOnly, const clsCInts& rows, \
        bool header), )                                                                                          \
    OP(SqlSaveToList, bool,                                                                                      \
       (int handle, clsStrings& lines, bool trim, int separatorCode, bool selectedOnly, const clsCInts& rows,    \
        bool header), )                                                                                          \
    OP(SqlGetFieldValues, int, (int handle, const clsString& fields, clsStrings& values), const)                 \
    OP(SqlGetRecords, int, (int handle, const clsString& fields, clsRecords& records), const)                    \
    OP(SqlGetMasterDestFields, int, (int handle, clsCInts& columns), const)                                      \
    OP(SqlSetAllFieldValues, void, (int handle, const clsCStrings& values), )                                    \
    OP(SqlGetAllFieldValues, void, (int handle, clsCStrings& values), const)                                     \
    OP(SqlBof, bool, (int handle), const)                                                                        \
    OP(SqlEof, bool, (int handle), const)                                                                        \
    OP(SqlLast, int, (int handle), )                                                                             \
    OP(SqlFirst, int, (int handle), )                                                                            \
    OP(SqlNext, int, (int handle), )                                                                             \
    OP(SqlPrevious, int, (int handle), )                                                                         \
    OP(TrimAll, bool, (), )                                                                                       \
    OP(ExchangeFields, bool, (const clsString& table, int a, int b), )                                           \
    OP(SqlExchangeFields, bool, (int handle, int a, int b), )                                                    \
    OP(SqlMoveField, bool, (int handle, int from, int to), )                                                     \
    OP(ListVariables, int, (clsStrings & list), const)                                                           \
    OP(CleanDeletedObjectsList, void, (), )                                                                      \
    OP(GetBlob, clsString, (int id), )                                                                           \
    OP(GetBlobFileName, clsString, (int id), )                                                                   \
    OP(SetBlob, int, (int id, const clsString& data, const clsString& fileName, int flag), )                     \
    OP(DeleteBlob, int, (int id), )                                                                              \
    OP(GetStatistic, int, (int kind), )
