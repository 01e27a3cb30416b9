// Shared by the SQL tests: an archive with a small people table, and helpers that run a statement
// through a cursor and read what it selected.
#pragma once

#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace sqltest {

using ortanis::clsArchivio;
using ortanis::clsRowSet;
using ortanis::clsTableInfo;
using quilbase::clsString;

inline std::string S(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

inline clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, autoInc, 0, 0,
                        nullptr, clsString(), 0);
}

class SqlFixture : public ::testing::Test {
protected:
    // Persone: Id (auto-increment), Nome, Valore (double), Soglia (int).
    void SetUp() override
    {
        persone = Make(Table("Persone", "Id,Nome,Valore,Soglia", "LTFL", 0));
        Add(persone, {"", "Rossi", "10", "4"});
        Add(persone, {"", "Rosi", "20", "12"});
        Add(persone, {"", "Bianchi", "100", "30"});
        Add(persone, {"", "Verdi", "40", "25"});
        Add(persone, {"", "rossini", "5", "1"});
    }

    clsRowSet* Make(const clsTableInfo& info)
    {
        EXPECT_TRUE(archive.CreateTable(info));
        return archive.FindRowSet(info.Name);
    }

    // An empty text keeps the field as the new row made it.
    static void Add(clsRowSet* table, std::initializer_list<const char*> values)
    {
        const int row = table->NewDataRow(false);
        int column = 0;
        for (const char* value : values) {
            if (*value) table->SetTextFieldByColumn(column, value, row, 0);
            ++column;
        }
    }

    // The result's count, or the failure code; -99 when the cursor reports rows it cannot show.
    int Run(const std::string& sql)
    {
        ortanis::clsSqlRowSet cursor(&archive);
        return cursor.Execute(sql.c_str(), false);
    }

    // field of every row of the statement's result, in cursor order, joined by ",";
    // "#" and the code when the statement fails.
    std::string Column(const std::string& sql, const char* field)
    {
        const int handle = archive.SqlQuery(sql.c_str(), clsArchivio::omQuery, clsString());
        if (handle < 0) return "#" + std::to_string(handle);
        std::string out;
        for (int row = archive.SqlFirst(handle); row >= 0; row = archive.SqlNext(handle)) {
            if (!out.empty()) out += ",";
            out += S(archive.SqlGetTextFieldByName(handle, field, -1));
        }
        archive.SqlClose(handle);
        return out;
    }

    // The names of the table's live rows, in row order.
    std::string Names(clsRowSet* table, int column = 1)
    {
        std::string out;
        for (int i = 0; i < table->GetRowCount(); ++i) {
            const ortanis::clsRow* row = table->GetRow(i);
            if (!row || row->IsDeleted()) continue;
            if (!out.empty()) out += ",";
            out += S(row->GetText(column, 0));
        }
        return out;
    }

    clsArchivio archive;
    clsRowSet* persone = nullptr;
};

// Two small tables for joins: A (K, Na) and B (K, Nb).
class SqlJoinFixture : public SqlFixture {
protected:
    void SetUp() override
    {
        SqlFixture::SetUp();
        a = Make(Table("A", "K,Na", "LT"));
        b = Make(Table("B", "K,Nb", "LT"));
        for (const auto& [k, n] : {std::pair{"1", "a1"}, {"1", "a2"}, {"2", "a3"}}) Add(a, {k, n});
        for (const auto& [k, n] : {std::pair{"1", "b1"}, {"3", "b3"}, {"1", "b2"}}) Add(b, {k, n});
    }
    clsRowSet* a = nullptr;
    clsRowSet* b = nullptr;
};

} // namespace sqltest
