// The engine's side: one archive per data set with table T (Id, Nome, Valore, Giorno), filled
// through the row API; workloads that change the table get a fresh archive of their own.
#include "BenchData.h"
#include "Workloads.h"

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"
#include "clsUser.h"

#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

namespace {

using ortanis::clsArchivio;
using quilbase::clsString;

struct EngineDb {
    EngineDb()
    {
        archive.CreateTable(ortanis::clsTableInfo(nullptr, "T", "Id,Nome,Valore,Giorno", "LTFD", nullptr, nullptr,
                                                  clsString(), 0, nullptr, 1, -1, 0, 0, nullptr, clsString(), 0));
        table = archive.FindRowSet("T");
    }

    void Fill(const Data& data)
    {
        for (const Row& r : data.rows) {
            const int row = table->NewDataRow(false);
            table->SetIntFieldByColumn(0, r.id, row, 0);
            table->SetTextFieldByColumn(1, r.name, row, 0);
            table->SetDoubleFieldByColumn(2, r.value, row, 0);
            table->SetDateFieldByColumn(3, r.day, row, 0);
        }
    }

    clsArchivio archive;
    ortanis::clsRowSet* table = nullptr;
};

struct Shared {
    int size = 0;
    std::unique_ptr<EngineDb> readOnly;
    std::unique_ptr<EngineDb> updated;
    std::string file;
};

Shared& State() {
    static Shared shared;
    return shared;
}

std::unique_ptr<EngineDb> Filled(int rows)
{
    auto db = std::make_unique<EngineDb>();
    db->Fill(DataFor(rows));
    return db;
}

EngineDb& ReadOnly(int rows)
{
    Shared& s = State();
    if (s.size != rows) {
        ReleaseEngine();
        s.size = rows;
    }
    if (!s.readOnly) s.readOnly = Filled(rows);
    return *s.readOnly;
}

Outcome Select(EngineDb& db, const std::string& sql, int mode)
{
    Outcome out;
    const Stopwatch watch;
    const int handle = db.archive.SqlQuery(sql.c_str(), mode, clsString());
    out.rows = handle < 0 ? -1 : db.archive.SqlGetRowCount(handle);
    db.archive.SqlClose(handle);
    out.seconds = watch.Seconds();
    if (handle < 0) out.error = "statement failed: " + sql;
    return out;
}

Outcome Statement(EngineDb& db, const std::string& sql)
{
    Outcome out;
    ortanis::clsSqlRowSet cursor(&db.archive);
    const Stopwatch watch;
    out.rows = cursor.Execute(sql.c_str(), false);
    out.seconds = watch.Seconds();
    if (out.rows < 0) out.error = "statement failed: " + sql;
    return out;
}

const std::string& SavedFile(int rows)
{
    EngineDb& db = ReadOnly(rows);
    Shared& s = State();
    if (s.file.empty()) {
        s.file = ScratchPath("engine.qls");
        db.archive.SaveAs(s.file.c_str(), 37, clsArchivio::kDefaultKey, false, false, false, clsString());
    }
    return s.file;
}

} // namespace

void ReleaseEngine()
{
    Shared& s = State();
    s.readOnly.reset();
    s.updated.reset();
    if (!s.file.empty()) std::remove(s.file.c_str());
    s.file.clear();
    s.size = 0;
}

Outcome RunEngine(Workload workload, int rows)
{
    const Data& data = DataFor(rows);
    Outcome out;
    switch (workload) {
    case Workload::InsertRowApi: {
        const Stopwatch watch;
        auto db = Filled(rows);
        out.seconds = watch.Seconds();
        out.rows = db->table->GetRowCount();
        break;
    }
    case Workload::InsertSql: {
        EngineDb db;
        const Stopwatch watch;
        for (const std::string& sql : data.engineInserts) db.archive.SqlExecute(sql.c_str(), 0);
        out.seconds = watch.Seconds();
        out.rows = db.table->GetRowCount();
        break;
    }
    case Workload::SelectEqual:
        return Select(ReadOnly(rows), "select * from T where Nome='" + data.equalName + "'", clsArchivio::omQuery);
    case Workload::SelectRange:
        return Select(ReadOnly(rows),
                      "select * from T where Valore>" + std::to_string(data.rangeLow) +
                          " and Valore<" + std::to_string(data.rangeHigh),
                      clsArchivio::omQuery);
    case Workload::SelectPattern:
        return Select(ReadOnly(rows), "select * from T where '" + data.pattern + "'#%Nome", clsArchivio::omQuery);
    case Workload::Count: {
        EngineDb& db = ReadOnly(rows);
        const Stopwatch watch;
        out.rows = db.archive.SqlExecuteCount("select * from T");
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::OrderByText:
        return Select(ReadOnly(rows), "select * from T order by Nome", clsArchivio::omQuery);
    case Workload::OrderByTwo:
        return Select(ReadOnly(rows), "select * from T order by Giorno,Nome", clsArchivio::omQuery);
    case Workload::UpdateConstant:
    case Workload::UpdateExpression: {
        Shared& s = State();
        ReadOnly(rows);
        if (!s.updated) s.updated = Filled(rows);
        return Statement(*s.updated, workload == Workload::UpdateConstant ? "update T set Valore=1"
                                                                          : "update T set Valore=Valore+Id");
    }
    case Workload::Delete: {
        auto db = Filled(rows);
        out = Statement(*db, "delete from T where Valore<5000");
        out.rows = db->archive.SqlExecuteCount("select * from T");
        break;
    }
    case Workload::Save: {
        EngineDb& db = ReadOnly(rows);
        const std::string path = ScratchPath("engine-save.qls");
        const Stopwatch watch;
        const bool saved = db.archive.SaveAs(path.c_str(), 37, clsArchivio::kDefaultKey, false, false, false, clsString());
        out.seconds = watch.Seconds();
        out.rows = db.table->GetRowCount();
        if (!saved) out.error = "save failed";
        std::remove(path.c_str());
        break;
    }
    case Workload::RawWrite: {
        const std::vector<char> bytes = FileBytes(SavedFile(rows));
        const std::string path = ScratchPath("engine-raw");
        const Stopwatch watch;
        const bool written = WriteSynced(path, bytes);
        out.seconds = watch.Seconds();
        out.rows = rows;
        if (!written) out.error = "raw write failed";
        std::remove(path.c_str());
        break;
    }
    case Workload::Load: {
        const std::string& path = SavedFile(rows);
        clsArchivio archive;
        const Stopwatch watch;
        const int loaded = archive.LoadArchiveFile(path.c_str());
        out.seconds = watch.Seconds();
        const ortanis::clsRowSet* table = archive.FindRowSet("T");
        out.rows = table ? table->GetRowCount() : -1;
        if (loaded != 1) out.error = "load failed";
        break;
    }
    case Workload::RawRead: {
        const std::string& path = SavedFile(rows);
        const Stopwatch watch;
        const std::vector<char> bytes = FileBytes(path);
        out.seconds = watch.Seconds();
        out.rows = rows;
        break;
    }
    case Workload::Compute: {
        EngineDb& db = ReadOnly(rows);
        ortanis::clsUser* user = db.archive.GetCurrentUser();
        clsString result;
        const Stopwatch watch;
        for (int row = 0; row < db.table->GetRowCount(); ++row) {
            db.table->AddRowVariables("T", row);
            if (user->Compute("T.Valore*2+T.Id", result) == 0) ++out.rows;
        }
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::Memory: {
        State().readOnly.reset();
        State().updated.reset();
        const size_t before = HeapInUse();
        auto db = Filled(rows);
        out.bytesPerRow = static_cast<double>(HeapInUse() - before) / rows;
        out.rows = db->table->GetRowCount();
        break;
    }
    }
    return out;
}

} // namespace bench
