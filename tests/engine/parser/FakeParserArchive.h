// An archive for parser tests: constants as the real one defines them, a query log, and tables
// of rows (field name -> text) that "select * from T" opens as cursors.
#pragma once

#include "clsParser.h"
#include "clsParserArchive.h"

#include <map>
#include <string>
#include <vector>

namespace ortanis::testing {

// Serves parser tests without a database. SqlQuery appends a cursor and hands out its index as the
// handle, which the other cursor calls look up with at(), so a handle never given out throws
// instead of reading stray memory. A cursor points at the row vector inside tables, so a table
// must not be erased while a handle to it is still used; adding other tables is harmless, since
// map entries do not move.
class FakeParserArchive : public clsParserArchive {
public:
    using Row = std::map<std::string, std::string>;

    int GetDebugLogLevel() const override { return debugLogLevel; }
    // Built with the length, so a zero byte inside the query text does not cut the logged entry
    // short.
    void LogQuery(const clsString& text) override { log.emplace_back(text.c_str(), text.Length()); }
    int LoadConstants(clsParser& parser) override
    {
        ++constantLoads;
        parser.AddGlobalVariable("CR", "\r");
        parser.AddGlobalVariable("LF", "\n");
        parser.AddGlobalVariable("CRLF", "\r\n");
        parser.AddGlobalVariable("TAB", "\t");
        parser.AddGlobalVariable("NULL", "");
        return 1;
    }
    int SqlQuery(const clsString& sql, int, const clsString&) override
    {
        const std::string text(sql.c_str());
        const std::string prefix = "select * from ";
        // The match is exact and case-sensitive, and all that follows the prefix is the table
        // name: "select * from T where x" looks for a table called "T where x" and gives -1.
        if (text.compare(0, prefix.size(), prefix) != 0) return -1;
        const auto table = tables.find(text.substr(prefix.size()));
        if (table == tables.end()) return -1;
        // Like the engine's cursors: on the first row when there is one, else past the end.
        cursors.push_back({&table->second, table->second.empty() ? -2 : 0});
        ++openCursors;
        return static_cast<int>(cursors.size()) - 1;
    }
    int SqlNext(int handle) override
    {
        Cursor& c = cursors.at(static_cast<size_t>(handle));
        // With two rows the calls go 0 to 1, then 1 + 1 < 2 fails and the row becomes -2. From
        // there the first condition keeps it at -2, so further calls never wrap round to the first
        // row.
        if (c.row >= -1 && c.row + 1 < static_cast<int>(c.rows->size())) return ++c.row;
        return c.row = -2;
    }
    bool SqlEof(int handle) const override { return cursors.at(static_cast<size_t>(handle)).row == -2; }
    clsString SqlGetTextFieldByName(int handle, const clsString& name, int) override
    {
        const Cursor& c = cursors.at(static_cast<size_t>(handle));
        // A position past the end reads as an empty text, as does a field the row lacks.
        if (c.row < 0) return clsString();
        const Row& row = (*c.rows)[static_cast<size_t>(c.row)];
        const auto field = row.find(name.c_str());
        return field == row.end() ? clsString() : clsString(field->second.c_str());
    }
    int SqlClose(int) override
    {
        // The cursor itself stays in the vector, so the indexes of the others do not shift.
        --openCursors;
        return 1;
    }

    int SqlGetRowCount(int handle) const override
    {
        return static_cast<int>(cursors.at(static_cast<size_t>(handle)).rows->size());
    }
    clsString SqlGetTextFieldByColumn(int, int, int) override { return clsString(); }
    int SqlGetFieldColumn(int, const clsString&) const override { return -1; }
    int SqlFindRowByRange(int, const clsString&, const clsString&, const clsString&, bool, bool) override { return -1; }
    bool GetTableKeyText(const clsString&, clsString& text) const override
    {
        text = clsString();
        return false;
    }
    bool GetTableFieldNames(const clsString&, clsString& names) const override
    {
        names = clsString();
        return false;
    }

    int debugLogLevel = 0;
    int constantLoads = 0;
    int openCursors = 0;
    std::vector<std::string> log;
    std::map<std::string, std::vector<Row>> tables;

private:
    // Row is the index of the current row, or -2 once past the end, the value SqlEof tests for.
    struct Cursor {
        const std::vector<Row>* rows;
        int row;
    };
    std::vector<Cursor> cursors;
};

} // namespace ortanis::testing
