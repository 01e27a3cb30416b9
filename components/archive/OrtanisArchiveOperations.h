// The ordered virtual operations of the archive component, in one table. The position of an
// operation in this table (counted from 1) fixes its command code on the remote link, so an
// operation is only ever added at the end; the class declares its members from this table and
// the remote client makes its stubs from it.
//
// OP(name, result, (parameters), (argument names), qualifier). The types are the aliases of
// TOrtanisArchive.
#pragma once

// Expanding the table calls OP once for each entry, in order: Reload has code 1, FindRowSet 2,
// DiscardChanges 3. Removing or swapping entries shifts the codes after them, and client and
// server must agree on them. Parameters and argument names stand in parentheses so that their
// commas do not split the macro arguments; both lists must keep the same order. The last argument
// is const or empty, hence the closing ", )". SqlGetLinkedFields occurs twice, as two overloads
// with separate codes, so a name alone does not identify an operation. Every line but the last
// needs its backslash.
#define TORTANIS_ARCHIVE_OPERATIONS(OP)                                                                               \
    OP(Reload, bool, (bool setConnected), (setConnected), )                                                           \
    OP(FindRowSet, clsRowSet*, (const clsString& table), (table), )                                                   \
    OP(DiscardChanges, int, (), (), )                                                                                 \
    OP(New, bool, (const clsString& path, const clsString& blobFolder), (path, blobFolder), )                         \
    OP(SaveAs, bool, (const clsString& path, bool exportMode, bool updateMode), (path, exportMode, updateMode), )     \
    OP(CopyToQls, int, (const clsString& path, bool updateMode), (path, updateMode), )                                \
    OP(AddRow, int, (const clsString& table, const char* line), (table, line), )                                      \
    OP(MergeArchive, int, (const clsString& path, const clsString& unused, bool isVirtual),                           \
       (path, unused, isVirtual), )                                                                                   \
    OP(ImportArchive, int, (TOrtanisArchive* source, const clsCStrings& lines), (source, lines), )                    \
    OP(SetVariables, int, (const clsStrings& lines), (lines), )                                                       \
    OP(AddRecord, int, (const clsString& table, const clsString& fields, const clsString& values),                    \
       (table, fields, values), )                                                                                     \
    OP(AddRecordFromStrings, int, (const clsString& table, const clsString& fields, const clsCStrings& values),       \
       (table, fields, values), )                                                                                     \
    OP(AddRecords, int, (const clsString& table, const clsString& fields, const clsCStrings& values),                 \
       (table, fields, values), )                                                                                     \
    OP(PushVariables, int, (), (), )                                                                                  \
    OP(PopVariables, int, (), (), )                                                                                   \
    OP(AddVariable, int, (const clsString& line), (line), )                                                           \
    OP(AddVariables, int, (const clsCStrings& lines), (lines), )                                                      \
    OP(AddVariable2, int, (const clsString& name, const clsString& value), (name, value), )                           \
    OP(SetConstantsFromTable, int, (const clsString& table), (table), )                                               \
    OP(ClearVariables, void, (), (), )                                                                                \
    OP(SqlAddVariables, int, (int handle, const clsString& prefix), (handle, prefix), )                               \
    OP(EnableDebugLog, void, (int level), (level), )                                                                  \
    OP(Login, int, (const clsString& peer, const clsString& user, const clsString& password),                         \
       (peer, user, password), )                                                                                      \
    OP(Save, bool, (bool updateMode), (updateMode), )                                                                 \
    OP(ExportArchive, bool, (const clsString& path, const clsString& tables), (path, tables), )                       \
    OP(TestForSave, bool, (), (), )                                                                                   \
    OP(LinkODBC, bool, (), (), )                                                                                      \
    OP(GetTableInfo, bool, (const clsString& table, clsTableInfo& info), (table, info), )                             \
    OP(SetTableInfo, bool, (const clsTableInfo& info), (info), )                                                      \
    OP(CreateTable, bool, (const clsTableInfo& info), (info), )                                                       \
    OP(CreateUserTables, bool, (const clsString& tables), (tables), )                                                 \
    OP(DeleteUserTables, bool, (), (), )                                                                              \
    OP(RemoveUser, bool, (int user), (user), )                                                                        \
    OP(RemovePeerUser, bool, (const clsString& peer), (peer), )                                                       \
    OP(CreateTables, bool, (const clsStrings& items), (items), )                                                      \
    OP(CreateTablesFromStrings, bool, (const char* const* texts, int count), (texts, count), )                        \
    OP(StoreMail, int,                                                                                                \
       (const clsString& to, const clsString& cc, const clsString& hiddenCc, const clsString& subject,                \
        const clsString& text, const clsString& attachments, const clsString& extra, archivio_mailtypes type,         \
        int cryptCode), (to, cc, hiddenCc, subject, text, attachments, extra, type, cryptCode), )                     \
    OP(SqlGetTableInfo, bool, (int handle, clsTableInfo& info), (handle, info), )                                     \
    OP(SqlSetTableInfo, bool, (int handle, const clsTableInfo& info), (handle, info), )                               \
    OP(SqlGetSourceTableInfo, bool, (int handle, clsTableInfo& info), (handle, info), )                               \
    OP(SqlSetSourceTableInfo, bool, (int handle, const clsTableInfo& info), (handle, info), )                         \
    OP(SqlSetPrefix, bool, (int handle, const clsString& prefix, bool keepFull), (handle, prefix, keepFull), )        \
    OP(SqlFindRowByIntColumn, int, (int handle, int column, int value, bool findNext, bool move),                     \
       (handle, column, value, findNext, move), )                                                                     \
    OP(SqlFindRowByStrColumn, int, (int handle, int column, const clsString& value, bool findNext, bool move),        \
       (handle, column, value, findNext, move), )                                                                     \
    OP(SqlFindRowByIntName, int, (int handle, const clsString& name, int value, bool findNext, bool move),            \
       (handle, name, value, findNext, move), )                                                                       \
    OP(SqlFindRowByStrName, int,                                                                                      \
       (int handle, const clsString& name, const clsString& value, bool findNext, bool move),                         \
       (handle, name, value, findNext, move), )                                                                       \
    OP(SqlFindRowByColumns, int,                                                                                      \
       (int handle, const clsCInts& columns, const clsCInts& values, bool findNext, bool move),                       \
       (handle, columns, values, findNext, move), )                                                                   \
    OP(IsCorrupted, bool, (), (), const)                                                                              \
    OP(NewAutoincValue, int, (const clsString& table), (table), )                                                     \
    OP(FoldersContains, bool, (const clsString& folders, const clsString& table), (folders, table), )                 \
    OP(ListTables, int, (clsStrings & names, int folder, bool onlyBad, bool withSubFolders),                          \
       (names, folder, onlyBad, withSubFolders), )                                                                    \
    OP(SearchTablesByValues, int,                                                                                     \
       (const clsString& field, const clsStrings& values, clsStrings& names, clsCInts& hits,                          \
        tagStringCompare mode), (field, values, names, hits, mode),                                                   \
       const)                                                                                                         \
    OP(RenameTable, int, (const clsString& table, const clsString& newName), (table, newName), )                      \
    OP(RemoveTable, int, (const clsString& table, bool currentUserOnly), (table, currentUserOnly), )                  \
    OP(DuplicateTable, bool, (const clsString& source, const clsString& newName, bool structure),                     \
       (source, newName, structure), )                                                                                \
    OP(MoveTable, bool, (const clsString& table, const clsString& folder), (table, folder), )                         \
    OP(MoveTables, int, (const clsString& from, const clsString& to), (from, to), )                                   \
    OP(GetFolderId, int, (const clsString& folder), (folder), )                                                       \
    OP(GetTableId, int, (const clsString& table), (table), )                                                          \
    OP(SqlClose, int, (int handle), (handle), )                                                                       \
    OP(SqlReload, int, (int handle), (handle), )                                                                      \
    OP(SqlReloadFromMasterSources, int, (int handle, const clsString& sql, const clsString& extraWhere),              \
       (handle, sql, extraWhere), )                                                                                   \
    OP(SqlGetFields, int, (int handle, clsStrings& names, clsString& types), (handle, names, types), const)           \
    OP(SqlGetLinkedFields, int, (int handle, clsStrings& definitions), (handle, definitions), const)                  \
    OP(SqlGetLinkedFields, clsString, (int handle), (handle), const)                                                  \
    OP(SqlSetLinkedFields, void, (int handle, const clsString& definitions), (handle, definitions), )                 \
    OP(GetLinkedFields, clsString, (const clsString& table), (table), )                                               \
    OP(SetLinkedFields, void, (const clsString& table, const clsString& definitions), (table, definitions), )         \
    OP(SetOrderBy, void, (const clsString& table, const clsString& order), (table, order), )                          \
    OP(SqlGetLinkedFieldValue, clsString, (int handle, const clsString& field, const clsString& key),                 \
       (handle, field, key), const)                                                                                   \
    OP(SqlGetLinkedFieldKey, clsString, (int handle, const clsString& field, const clsString& value),                 \
       (handle, field, value), const)                                                                                 \
    OP(SqlGetQuery, clsString, (int handle), (handle), )                                                              \
    OP(SqlGetQueryWhere, clsString, (int handle), (handle), )                                                         \
    OP(SqlReloadLinkedField, int, (int handle, const clsString& field, int row), (handle, field, row), )              \
    OP(SqlGetLinkedFieldValues, int, (int handle, const clsString& field, clsStrings& values),                        \
       (handle, field, values), const)                                                                                \
    OP(SqlMergeLinkedFields, int, (int handle, const clsString& definitions), (handle, definitions), )                \
    OP(SqlExecute, int, (const clsString& sql), (sql), )                                                              \
    OP(SqlExecuteCount, int, (const clsString& sql), (sql), )                                                         \
    OP(ExecuteScript, int, (const clsStrings& script, clsStrings& output), (script, output), )                        \
    OP(SqlQuery, int, (const clsString& sql, const clsString& name), (sql, name), )                                   \
    OP(QueryInt, int, (const clsString& sql, int value, bool write), (sql, value, write), )                           \
    OP(QueryDouble, double, (const clsString& sql, double value, bool write), (sql, value, write), )                  \
    OP(QueryStr, clsString, (const clsString& sql, const clsString& value, bool write), (sql, value, write), )        \
    OP(SqlGetRowIdObj, int, (int handle, int row), (handle, row), const)                                              \
    OP(SqlFindRowByIdObj, int, (int handle, unsigned int id), (handle, id), const)                                    \
    OP(SqlSetCurrentRow, int, (int handle, int row), (handle, row), )                                                 \
    OP(SqlGetCurrentRow, int, (int handle), (handle), )                                                               \
    OP(SqlSetTextFieldByColumn, void, (int handle, int column, const clsString& value, int index),                    \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetTextFieldByName, void, (int handle, const clsString& name, const clsString& value, int index),           \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetIntFieldByColumn, void, (int handle, int column, int value, int index),                                  \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetIntFieldByName, void, (int handle, const clsString& name, int value, int index),                         \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetU64FieldByColumn, void, (int handle, int column, uint64_t value, int index),                             \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetU64FieldByName, void, (int handle, const clsString& name, uint64_t value, int index),                    \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetDoubleFieldByColumn, void, (int handle, int column, double value, int index),                            \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetDoubleFieldByName, void, (int handle, const clsString& name, double value, int index),                   \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetCurrFieldByColumn, void, (int handle, int column, const clsCurrency& value, int index),                  \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetCurrFieldByName, void, (int handle, const clsString& name, const clsCurrency& value, int index),         \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetDateFieldByColumn, void, (int handle, int column, const clsDateTime& value, int index),                  \
       (handle, column, value, index), )                                                                              \
    OP(SqlSetDateFieldByName, void, (int handle, const clsString& name, const clsDateTime& value, int index),         \
       (handle, name, value, index), )                                                                                \
    OP(SqlSetIntFieldByNameRow, void, (int handle, int row, const clsString& name, int value, int index),             \
       (handle, row, name, value, index), )                                                                           \
    OP(SetIntFields, void, (const clsString& table, const clsString& field, const clsString& where, int value),       \
       (table, field, where, value), )                                                                                \
    OP(SetTextFields, void,                                                                                           \
       (const clsString& table, const clsString& field, const clsString& where, const clsString& value),              \
       (table, field, where, value), )                                                                                \
    OP(SetTextFieldsByPrimaryKey, void,                                                                               \
       (const clsString& table, const clsString& field, const clsCStrings& keys, const clsString& value),             \
       (table, field, keys, value), )                                                                                 \
    OP(SqlNewDataRow, int, (int handle, bool temporary), (handle, temporary), )                                       \
    OP(SqlDeleteRow, bool, (int handle, int row), (handle, row), )                                                    \
    OP(SqlDeleteRows, bool, (int handle, const clsCInts& rows), (handle, rows), )                                     \
    OP(SqlFilterRows, int, (int handle, const clsString& formula), (handle, formula), )                               \
    OP(SqlDistinctRows, int, (int handle, const clsString& fields, bool allRows, const clsCInts& rows),               \
       (handle, fields, allRows, rows), )                                                                             \
    OP(SqlGetDeleted, bool, (int handle, int row), (handle, row), )                                                   \
    OP(SqlCopyRow, int, (int handle, int from, int to), (handle, from, to), )                                         \
    OP(ListRecords, int,                                                                                              \
       (const clsString& table, const clsString& field, int value, const clsString& order, clsCInts& ids,             \
        const clsString& wanted), (table, field, value, order, ids, wanted), )                                        \
    OP(SqlDuplicateRow, int, (int handle, int row, bool temporary), (handle, row, temporary), )                       \
    OP(DuplicateRecord, int,                                                                                          \
       (const clsString& table, const clsString& field, int value, const clsString& secondField,                      \
        int secondValue, bool temporary), (table, field, value, secondField, secondValue, temporary), )               \
    OP(DuplicateRecords, int,                                                                                         \
       (const clsString& table, const clsString& field, int value, int newValue, const clsString& idField,            \
        clsCInts& ids, const clsString& secondField, int secondValue, bool temporary),                                \
       (table, field, value, newValue, idField, ids, secondField, secondValue, temporary), )                          \
    OP(SqlSort, int, (int handle, const clsString& order), (handle, order), )                                         \
    OP(SqlJoin, int,                                                                                                  \
       (const clsString& name, int joinType, const clsString& fields, const clsString& cursorField,                   \
        const clsString& tableField, const clsString& table, int handle),                                             \
       (name, joinType, fields, cursorField, tableField, table, handle), )                                            \
    OP(SqlAddField, int, (int handle, const clsString& name, char type, const clsString& formula, bool second),       \
       (handle, name, type, formula, second), )                                                                       \
    OP(AddField, int, (const clsString& table, const clsString& name, char type, const clsString& formula),           \
       (table, name, type, formula), )                                                                                \
    OP(SqlUpdateField, int,                                                                                           \
       (int handle, const clsString& field, const clsString& formula, bool numbering, bool quoteCurrent,              \
        bool allRows, const clsCInts& rows), (handle, field, formula, numbering, quoteCurrent, allRows, rows), )      \
    OP(SqlSplitColumn, int,                                                                                           \
       (int handle, const clsString& field, char separator, bool allRows, const clsCInts& rows),                      \
       (handle, field, separator, allRows, rows), )                                                                   \
    OP(SqlMergeColumn, int,                                                                                           \
       (int handle, const clsString& field, char separator, bool allRows, const clsCInts& rows),                      \
       (handle, field, separator, allRows, rows), )                                                                   \
    OP(UpdateField, int,                                                                                              \
       (const clsString& table, const clsString& field, const clsString& formula, bool numbering,                     \
        bool quoteCurrent, bool allRows, const clsCInts& rows),                                                       \
       (table, field, formula, numbering, quoteCurrent, allRows, rows), )                                             \
    OP(SplitColumn, int,                                                                                              \
       (const clsString& table, const clsString& field, char separator, bool allRows, const clsCInts& rows),          \
       (table, field, separator, allRows, rows), )                                                                    \
    OP(MergeColumn, int,                                                                                              \
       (const clsString& table, const clsString& field, char separator, bool allRows, const clsCInts& rows),          \
       (table, field, separator, allRows, rows), )                                                                    \
    OP(RemoveField, int, (const clsString& table, const clsString& field), (table, field), )                          \
    OP(RenameField, int, (const clsString& table, const clsString& field, const clsString& newName),                  \
       (table, field, newName), )                                                                                     \
    OP(SetAutoInc, bool, (const clsString& table, int column, int value), (table, column, value), )                   \
    OP(SetAutoIncIndex, bool, (const clsString& table, int column), (table, column), )                                \
    OP(SetAutoIncValue, bool, (const clsString& table, int value), (table, value), )                                  \
    OP(MoveRow, bool, (const clsString& table, int row, int position, const clsString& orderField),                   \
       (table, row, position, orderField), )                                                                          \
    OP(SqlMoveRow, bool, (int handle, int row, int position, const clsString& orderField),                            \
       (handle, row, position, orderField), )                                                                         \
    OP(SqlGetTextFieldByColumnRow, clsString, (int handle, int column, int row, int index),                           \
       (handle, column, row, index), )                                                                                \
    OP(SqlGetTextFieldByColumn, clsString, (int handle, int column, int index), (handle, column, index), )            \
    OP(SqlGetTextFieldByNameRow, clsString, (int handle, int row, const clsString& name, int index),                  \
       (handle, row, name, index), )                                                                                  \
    OP(SqlGetTextFieldByName, clsString, (int handle, const clsString& name, int index), (handle, name, index), )     \
    OP(SqlGetIntFieldByColumn, int, (int handle, int column, int index), (handle, column, index), )                   \
    OP(SqlGetIntFieldByName, int, (int handle, const clsString& name, int index), (handle, name, index), )            \
    OP(SqlGetIntFieldByNameRow, int, (int handle, int row, const clsString& name, int index),                         \
       (handle, row, name, index), )                                                                                  \
    OP(SqlGetU64FieldByColumn, uint64_t, (int handle, int column, int index), (handle, column, index), )              \
    OP(SqlGetU64FieldByName, uint64_t, (int handle, const clsString& name, int index), (handle, name, index), )       \
    OP(SqlGetDoubleFieldByColumn, double, (int handle, int column, int index), (handle, column, index), )             \
    OP(SqlGetDoubleFieldByName, double, (int handle, const clsString& name, int index), (handle, name, index), )      \
    OP(SqlGetCurrFieldByColumn, clsCurrency, (int handle, int column, int index), (handle, column, index), )          \
    OP(SqlGetCurrFieldByName, clsCurrency, (int handle, const clsString& name, int index), (handle, name, index), )   \
    OP(SqlGetDateFieldByColumn, clsDateTime, (int handle, int column, int index), (handle, column, index), )          \
    OP(SqlGetDateFieldByName, clsDateTime, (int handle, const clsString& name, int index), (handle, name, index), )   \
    OP(SqlGetMaxColumnWidth, int, (int handle, int column), (handle, column), )                                       \
    OP(SqlGetFieldTypeByColumn, char, (int handle, int column), (handle, column), )                                   \
    OP(SqlGetFieldName, clsString, (int handle, int column), (handle, column), )                                      \
    OP(SqlGetFieldColumn, int, (int handle, const clsString& name), (handle, name), )                                 \
    OP(SqlGetRowCount, int, (int handle), (handle), )                                                                 \
    OP(SqlGetColCount, int, (int handle), (handle), )                                                                 \
    OP(SqlGetColWidth, int, (int handle, int column), (handle, column), )                                             \
    OP(SqlSetColWidth, int, (int handle, int column, int width), (handle, column, width), )                           \
    OP(SqlGetRowHeight, int, (int handle, int row), (handle, row), const)                                             \
    OP(AddFolder, int, (const clsString& folder, int code, int parent), (folder, code, parent), )                     \
    OP(SqlSetRowHeight, void, (int handle, int row, int height), (handle, row, height), )                             \
    OP(SetSmartExpression, void, (bool on), (on), )                                                                   \
    OP(Compute, clsString, (const clsString& formula), (formula), )                                                   \
    OP(Solve, int, (const clsString& formula, clsString& result, bool nested), (formula, result, nested), )           \
    OP(ComputeSheets, bool, (), (), )                                                                                 \
    OP(FillSheet, int, (int sheet, int rows, int columns), (sheet, rows, columns), )                                  \
    OP(DefaultSheetColRowDim, void, (int sheet, bool columns, int size), (sheet, columns, size), )                    \
    OP(InsertSheetElements, bool,                                                                                     \
       (int sheet, int row, int rowCount, int column, int columnCount, int rowHeight, int columnWidth),               \
       (sheet, row, rowCount, column, columnCount, rowHeight, columnWidth), )                                         \
    OP(RemoveSheetElements, bool, (int sheet, int row, int rowCount, int column, int columnCount),                    \
       (sheet, row, rowCount, column, columnCount), )                                                                 \
    OP(MergeSheetFromCSV, bool,                                                                                       \
       (int sheet, int row, int column, const clsCStrings& lines, char separator, char quote),                        \
       (sheet, row, column, lines, separator, quote), )                                                               \
    OP(UpdateSheetFormula, clsString,                                                                                 \
       (const clsString& formula, const clsString& prefix, int row, int rowShift, int column, int columnShift),       \
       (formula, prefix, row, rowShift, column, columnShift), )                                                       \
    OP(SetSheetColRowDims, void, (int sheet, const clsCInts& sizes, bool columns), (sheet, sizes, columns), )         \
    OP(GetSheetColRowDims, int, (int sheet, clsCInts& sizes, bool columns, int defaultSize),                          \
       (sheet, sizes, columns, defaultSize), )                                                                        \
    OP(HideShowSheetElements, bool, (int sheet, int row, int rowCount, int column, int columnCount),                  \
       (sheet, row, rowCount, column, columnCount), )                                                                 \
    OP(SheetImportXML, bool, (const clsString& xml), (xml), )                                                         \
    OP(GetSheetFontStyles, int, (int style), (style), )                                                               \
    OP(SqlGetSheetFontStyles, int, (int handle), (handle), )                                                          \
    OP(GetError, int, (clsString& message), (message), )                                                              \
    OP(GetOption, clsString, (const clsString& name), (name), )                                                       \
    OP(SetOption, void, (const clsString& name, const clsString& value, bool cacheOnly), (name, value, cacheOnly), )  \
    OP(SqlIsArray, bool, (int handle, int column), (handle, column), )                                                \
    OP(SqlClearMasterSources, void, (int handle), (handle), )                                                         \
    OP(SqlAddMasterSource, int, (int handle, const clsMaster& master), (handle, master), )                            \
    OP(SqlSetFieldArrayIndex, int, (int handle, int column, int index), (handle, column, index), )                    \
    OP(SqlGetFieldArrayIndex, int, (int handle, int column), (handle, column), )                                      \
    OP(SqlGetFieldArrayCount, int, (int handle, int column, int row), (handle, column, row), )                        \
    OP(SqlMergeFromTxt, bool, (int handle, const clsString& path, bool trim, bool header, bool clear, bool pivot),    \
       (handle, path, trim, header, clear, pivot), )                                                                  \
    OP(SqlMergeFromList, bool,                                                                                        \
       (int handle, const clsCStrings& lines, bool trim, bool header, bool clear, bool pivot),                        \
       (handle, lines, trim, header, clear, pivot), )                                                                 \
    OP(SqlSaveToTxt, bool,                                                                                            \
       (int handle, const clsString& path, bool trim, int separatorCode, bool selectedOnly, const clsCInts& rows,     \
        bool header), (handle, path, trim, separatorCode, selectedOnly, rows, header), )                              \
    OP(SqlSaveToList, bool,                                                                                           \
       (int handle, clsStrings& lines, bool trim, int separatorCode, bool selectedOnly, const clsCInts& rows,         \
        bool header), (handle, lines, trim, separatorCode, selectedOnly, rows, header), )                             \
    OP(SqlGetFieldValues, int, (int handle, const clsString& fields, clsStrings& values),                             \
       (handle, fields, values), const)                                                                               \
    OP(SqlGetRecords, int, (int handle, const clsString& fields, clsRecords& records),                                \
       (handle, fields, records), const)                                                                              \
    OP(SqlGetMasterDestFields, int, (int handle, clsCInts& columns), (handle, columns), const)                        \
    OP(SqlSetAllFieldValues, void, (int handle, const clsCStrings& values), (handle, values), )                       \
    OP(SqlGetAllFieldValues, void, (int handle, clsCStrings& values), (handle, values), const)                        \
    OP(SqlBof, bool, (int handle), (handle), const)                                                                   \
    OP(SqlEof, bool, (int handle), (handle), const)                                                                   \
    OP(SqlLast, int, (int handle), (handle), )                                                                        \
    OP(SqlFirst, int, (int handle), (handle), )                                                                       \
    OP(SqlNext, int, (int handle), (handle), )                                                                        \
    OP(SqlPrevious, int, (int handle), (handle), )                                                                    \
    OP(TrimAll, bool, (), (), )                                                                                       \
    OP(ExchangeFields, bool, (const clsString& table, int a, int b), (table, a, b), )                                 \
    OP(SqlExchangeFields, bool, (int handle, int a, int b), (handle, a, b), )                                         \
    OP(SqlMoveField, bool, (int handle, int from, int to), (handle, from, to), )                                      \
    OP(ListVariables, int, (clsStrings & list), (list), const)                                                        \
    OP(CleanDeletedObjectsList, void, (), (), )                                                                       \
    OP(GetBlob, clsString, (int id), (id), )                                                                          \
    OP(GetBlobFileName, clsString, (int id), (id), )                                                                  \
    OP(SetBlob, int, (int id, const clsString& data, const clsString& fileName, int flag),                            \
       (id, data, fileName, flag), )                                                                                  \
    OP(DeleteBlob, int, (int id), (id), )                                                                             \
    OP(GetStatistic, int, (int kind), (kind), )
