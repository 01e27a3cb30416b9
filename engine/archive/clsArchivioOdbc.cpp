// ODBC links of the archive: one linked database per ZSYSODBC row (idODBC, Name, Driver, Server,
// Options, DSN, User, Password, Database, Status), kept under its Name; and tables created in
// groups, linked or not.
#include "clsArchivio.h"
#include "clsRowSet.h"

#include <memory>

namespace ortanis {

using qsodbc::clsOdbcDatabase;

namespace {

constexpr int kUserFolder = 2;
constexpr int kDefaultWidth = 50;

} // namespace

bool clsArchivio::LinkODBC()
{
    // Earlier links are closed, not destroyed: a row set may still be reading through one.
    for (int i = 0; i < odbcDatabases_.Count(); ++i) {
        clsOdbcDatabase* database = odbcDatabases_.GetValue(i);
        if (!database) continue;
        database->Close();
        clsString key("BAD_DB_");
        key += clsString(std::to_string(i).c_str());
        odbcDatabases_.SetKey(i, key);
    }
    const int h = SqlQuery("select * from ZSYSODBC order by Name", omQuery, clsString());
    if (h >= 0) {
        for (int r = SqlFirst(h); r >= 0; r = SqlNext(h)) {
            SqlSetIntFieldByName(h, "Status", 0, 0);
            const auto text = [&](const char* field) { return SqlGetTextFieldByName(h, field, 0); };
            const clsString name = text("Name");
            auto database = std::make_unique<clsOdbcDatabase>();
            if (!database->Connect(text("Driver"), text("Server"), text("Options"), text("DSN"), text("User"),
                                   text("Password"), text("Database")))
                continue;
            if (odbcDatabases_.AddPair(&name, database.get()) < 0) continue;
            database.release();
            SqlSetIntFieldByName(h, "Status", 1, 0);
        }
        SqlClose(h);
    }
    return odbcDatabases_.Count() > 0;
}

clsOdbcDatabase* clsArchivio::GetOdbcDatabase(const clsString& name) const
{
    clsOdbcDatabase* database = odbcDatabases_.GetValueOf(&name);
    return database && database->IsOpen() ? database : nullptr;
}

bool clsArchivio::CreateTables(const quilbase::clsCStrings& items)
{
    const auto item = [&items](int i) {
        const clsString* text = items.Get(i);
        return text ? *text : clsString();
    };
    for (int t = 0; t + 7 <= items.Count(); t += 7) {
        // The description is built from C strings: a NUL would cut a name short into another one.
        if (clsTableInfo::HoldsNul(item(t)) || clsTableInfo::HoldsNul(item(t + 1))) continue;
        const clsString link = item(t + 6);
        const bool counted = link.CompareNoCase("+") == 0;
        clsTableInfo info(nullptr, item(t).c_str(), item(t + 1).c_str(), item(t + 2).c_str(), item(t + 3).c_str(),
                          item(t + 4).c_str(), clsString(), 0, nullptr, kUserFolder, counted ? 0 : -1, 0, 0, nullptr,
                          counted ? clsString() : link, 0);
        const clsString widths = item(t + 5);
        for (int from = 0; !widths.IsEmpty() && from <= widths.Length();) {
            int comma = widths.IndexOf(',', from);
            if (comma < 0) comma = widths.Length();
            const clsString piece = widths.SubString(from, comma - from);
            info.Widths.AddValue(piece.IsEmpty() ? kDefaultWidth : static_cast<int>(piece.ToInt64(0)));
            from = comma + 1;
        }
        CreateTable(info);
    }
    return true;
}

} // namespace ortanis
