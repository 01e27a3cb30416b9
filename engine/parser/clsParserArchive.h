// clsParserArchive: what the formula evaluator asks of the archive it belongs to. The archive
// engine sits in the same library but is built on top of the evaluator, so the parser knows it
// only through this interface; the archive object derives from it and supplies each operation.
#pragma once

#include "clsString.h"

namespace quilbase {
class clsStrings;
class clsCInts;
} // namespace quilbase

namespace ortanis {

using quilbase::clsString;

class clsParser;

class clsParserArchive {
public:
    virtual ~clsParserArchive() = default;

    // Bit 2 asks that every formula given to Compute be written to the query log.
    virtual int GetDebugLogLevel() const = 0;
    virtual void LogQuery(const clsString& text) = 0;
    // Defines the archive's constants (CR, LF, CRLF, TAB, NULL and the variables table) in
    // scope 0 of the parser, through clsParser::AddGlobalVariable.
    virtual int LoadConstants(clsParser& parser) = 0;

    // Cursor operations: a handle, or -1 when the statement is refused; the next row number, or
    // a negative number past the last row; the text of a field of the current row; 1 when closed.
    virtual int SqlQuery(const clsString& sql, int mode, const clsString& name) = 0;
    virtual int SqlNext(int handle) = 0;
    virtual bool SqlEof(int handle) const = 0;
    virtual clsString SqlGetTextFieldByName(int handle, const clsString& name, int element) = 0;
    virtual int SqlClose(int handle) = 0;
    // Rows in a cursor's result; the text of a column of its current row; a field's column, or
    // a negative number when the result has no such field.
    virtual int SqlGetRowCount(int handle) const = 0;
    virtual clsString SqlGetTextFieldByColumn(int handle, int column, int element) = 0;
    virtual int SqlGetFieldColumn(int handle, const clsString& name) const = 0;
    // The first row of a cursor's result whose field low is not greater and whose field high is
    // not less than value (the row found, or -2 when none; -1 for an unknown cursor).
    virtual int SqlFindRowByRange(int handle, const clsString& low, const clsString& high, const clsString& value,
                                  bool findNext, bool move) = 0;
    // The key text of a table's description, and its field names in column order joined by ",";
    // false (texts emptied) when no table has that name.
    virtual bool GetTableKeyText(const clsString& table, clsString& text) const = 0;
    virtual bool GetTableFieldNames(const clsString& table, clsString& names) const = 0;

    // Table searches, sheet cells and scripts; an archive that offers none answers neutrally.
    // The names of the current user's tables, then the main user's (folder -1: every folder).
    virtual int ListTables(quilbase::clsStrings& names, int folder, bool onlyBad, bool withSubFolders) const;
    virtual clsString GetTableFolderPath(const clsString& table);
    // Rows of the named table for which the formula is not zero, stopping at the first such row
    // when stopAtFirst; -1 when no table has that name.
    virtual int CountTableRowsWhere(const clsString& table, const clsString& formula, bool stopAtFirst);
    virtual int SearchTablesByValues(const clsString& field, const quilbase::clsStrings& values,
                                     quilbase::clsStrings& names, quilbase::clsCInts& hits, int mode);
    // Runs a query script on the parser; the code of the script's last evaluation.
    virtual int RunScript(clsParser& parser, const quilbase::clsStrings& lines, quilbase::clsStrings& output);
};

} // namespace ortanis
