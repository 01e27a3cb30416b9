// The engine's side: one archive per data set with table T (Id, Nome, Valore, Giorno), filled
// through the row API; workloads that change the table get a fresh archive of their own.
#include "BenchData.h"
#include "Workloads.h"

#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsSqlRowSet.h"
#include "clsUser.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench {

namespace {

using ortanis::clsArchivio;
using quilbase::clsString;

// One archive with its table T. The column order set here is a contract with Fill and
// ReadEveryRow, which address columns 0 to 3 by number as int, text, double and date.
struct EngineDb {
    EngineDb()
    {
        archive.CreateTable(ortanis::clsTableInfo(nullptr, "T", "Id,Nome,Valore,Giorno", "LTFD", nullptr, nullptr,
                                                  clsString(), 0, nullptr, 1, -1, 0, 0, nullptr, clsString(), 0));
        table = archive.FindRowSet("T");
    }

    // NewDataRow returns the number of the row it added, and the setters write to that row, so it
    // must come first for each row.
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
    // Points at the row set found in the archive above and is not owned; it is of use only while
    // this EngineDb lives.
    ortanis::clsRowSet* table = nullptr;
};

// What the workloads keep between calls, for one data set size at a time. The read-only copy
// answers queries, the updated one takes changes, and the file is the read-only copy saved to
// disk.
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

// The caller owns the result, so a workload that deletes rows or measures the fill leaves the
// shared copies alone.
std::unique_ptr<EngineDb> Filled(int rows)
{
    auto db = std::make_unique<EngineDb>();
    db->Fill(DataFor(rows));
    return db;
}

// Asking for another row count drops both copies and the saved file first: going from 1000 rows to
// 5000 releases all that was built for 1000. References returned earlier dangle from then on.
EngineDb& ReadOnly(int rows)
{
    Shared& s = State();
    if (s.size != rows) {
        ReleaseEngine();
        s.size = rows;
    }
    // Tested apart from the size, because the memory workload drops this copy while the size stays
    // the same.
    if (!s.readOnly) s.readOnly = Filled(rows);
    return *s.readOnly;
}

// Reads the columns of every row the cursor holds (the Id alone with idOnly); the rows read.
long ReadEveryRow(ortanis::clsRowSet& cursor, bool idOnly)
{
    long rows = 0;
    double checksum = 0;
    for (int row = 0; row < cursor.GetRowCount(); ++row) {
        checksum += cursor.GetIntFieldByColumn(0, row, 0);
        if (!idOnly) {
            checksum += cursor.GetTextFieldByColumn(1, row, 0).Length();
            checksum += cursor.GetDoubleFieldByColumn(2, row, 0);
            checksum += cursor.GetDateFieldByColumn(3, row, 0).ToDouble();
        }
        ++rows;
    }
    // Without a use of the checksum the compiler could drop the reads whose cost is being
    // measured.
    benchmark::DoNotOptimize(checksum);
    return rows;
}

// The time covers the query, the reading of its rows and the closing of the cursor. A negative
// handle gives no cursor, and then rows is -1 and the error names the statement.
Outcome Select(EngineDb& db, const std::string& sql, bool idOnly = false)
{
    Outcome out;
    const Stopwatch watch;
    const int handle = db.archive.SqlQuery(sql.c_str(), clsArchivio::omQuery, clsString());
    ortanis::clsRowSet* cursor = handle < 0 ? nullptr : db.archive.GetRowSet(handle);
    out.rows = cursor ? ReadEveryRow(*cursor, idOnly) : -1;
    db.archive.SqlClose(handle);
    out.seconds = watch.Seconds();
    if (!cursor) out.error = "statement failed: " + sql;
    return out;
}

// A row added and deleted again: a change to the table that leaves its answers as they were.
void ChangeRows(EngineDb& db)
{
    const int row = db.table->NewDataRow(false);
    db.table->SetIntFieldByColumn(0, -1, row, 0);
    db.table->DeleteRow(row);
}

// The cursor is made before the clock starts, so the time is that of Execute alone; a negative
// result from it counts as failure.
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

// The table the update and "after a change" workloads change, apart from the read-only one.
EngineDb& Updated(int rows)
{
    Shared& s = State();
    // Called for its effect on the shared state: on a change of size it drops the old updated
    // copy, which would otherwise be handed back with the wrong number of rows.
    ReadOnly(rows);
    if (!s.updated) s.updated = Filled(rows);
    return *s.updated;
}

// Saves the read-only copy once per size and hands out the same path afterwards, so the load and
// raw file workloads work on the same bytes.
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

// ReadOnly calls this on a change of size. The file is removed before its name is cleared, and
// size 0 makes the next request for a real row count start afresh.
void ReleaseEngine()
{
    Shared& s = State();
    s.readOnly.reset();
    s.updated.reset();
    if (!s.file.empty()) std::remove(s.file.c_str());
    s.file.clear();
    s.size = 0;
}

// Runs one workload once and reports its time, row count and error. Set-up is done before the
// stopwatch starts and checks and clean-up after it is read, so a step moved across either point
// changes what is measured.
Outcome RunEngine(Workload workload, int rows)
{
    const Data& data = DataFor(rows);
    Outcome out;
    switch (workload) {
    case Workload::InsertRowApi: {
        const Stopwatch watch;
        // Filled also makes the archive and creates the table, so both are part of this time.
        auto db = Filled(rows);
        out.seconds = watch.Seconds();
        out.rows = db->table->GetRowCount();
        break;
    }
    case Workload::InsertSql: {
        // Here the empty table is made before the clock starts. The rows are counted from the
        // table afterwards, so an insert that added nothing shows as a lower count.
        EngineDb db;
        const Stopwatch watch;
        for (const std::string& sql : data.engineInserts) db.archive.SqlExecute(sql.c_str(), 0);
        out.seconds = watch.Seconds();
        out.rows = db.table->GetRowCount();
        break;
    }
    case Workload::SelectEqual:
        return Select(ReadOnly(rows), "select * from T where Nome='" + data.equalName + "'");
    case Workload::SelectKeyAfterChange: {
        EngineDb& db = Updated(rows);
        // The change is made outside the timing: Select starts its own stopwatch, so what is
        // measured is the first query after the table changed.
        ChangeRows(db);
        return Select(db, "select * from T where Id=" + std::to_string(data.equalId));
    }
    case Workload::SelectRange:
        return Select(ReadOnly(rows), "select * from T where Valore>" + std::to_string(data.rangeLow) +
                                          " and Valore<" + std::to_string(data.rangeHigh));
    case Workload::SelectPattern:
        // The engine takes the pattern on the left of its operator and the column on the right;
        // SQLite's side writes the same test as "Nome like" with the same pattern.
        return Select(ReadOnly(rows), "select * from T where '" + data.pattern + "'#%Nome");
    case Workload::Count: {
        EngineDb& db = ReadOnly(rows);
        const Stopwatch watch;
        out.rows = db.archive.SqlExecuteCount("select * from T");
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::CountAfterChange: {
        EngineDb& db = Updated(rows);
        ChangeRows(db);
        const Stopwatch watch;
        out.rows = db.archive.SqlExecuteCount("select * from T");
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::CountAfterLoad: {
        clsArchivio archive;
        // The load is finished before the clock starts, so only the first count on a newly loaded
        // archive is timed.
        if (archive.LoadArchiveFile(SavedFile(rows).c_str()) != 1) {
            out.error = "load failed";
            break;
        }
        const Stopwatch watch;
        out.rows = archive.SqlExecuteCount("select * from T");
        out.seconds = watch.Seconds();
        break;
    }
    // A new copy each time, since a shared one may already have answered queries.
    case Workload::CountAfterFill: {
        auto db = Filled(rows);
        const Stopwatch watch;
        out.rows = db->archive.SqlExecuteCount("select * from T");
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::OrderByText:
        return Select(ReadOnly(rows), "select * from T order by Nome");
    case Workload::OrderByTextIds:
        return Select(ReadOnly(rows), "select * from T order by Nome", true);
    case Workload::OrderByTwo:
        return Select(ReadOnly(rows), "select * from T order by Giorno,Nome");
    case Workload::UpdateConstant:
    case Workload::UpdateExpression:
        // The copy is kept between repetitions, so the expression adds up: a row with Id 3 and
        // Valore 10 goes to 13, then 16. The other workloads on this copy select by Id or count
        // rows, so their row counts don't depend on Valore.
        return Statement(Updated(rows), workload == Workload::UpdateConstant ? "update T set Valore=1"
                                                                             : "update T set Valore=Valore+Id");
    case Workload::Delete: {
        auto db = Filled(rows);
        out = Statement(*db, "delete from T where Valore<5000");
        // Replaces the statement's own result with the rows left in the table, counted outside the
        // timing; the time and any error from Statement stay.
        out.rows = db->archive.SqlExecuteCount("select * from T");
        break;
    }
    case Workload::Save: {
        EngineDb& db = ReadOnly(rows);
        // A name of its own keeps the file that SavedFile shares from being overwritten and then
        // removed.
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
        // The bytes are read before the clock starts, which leaves the write as the only thing
        // timed: the floor to set the save beside.
        const FileBytes bytes = ReadFileBytes(SavedFile(rows));
        const std::string path = ScratchPath("engine-raw");
        const Stopwatch watch;
        const bool written = WriteSynced(path, bytes);
        out.seconds = watch.Seconds();
        out.rows = rows;
        if (!written || bytes.size == 0) out.error = "raw write failed";
        std::remove(path.c_str());
        break;
    }
    case Workload::Load: {
        const std::string& path = SavedFile(rows);
        clsArchivio archive;
        const Stopwatch watch;
        const int loaded = archive.LoadArchiveFile(path.c_str());
        // The same stopwatch is read twice: a 40 ms load followed by 10 ms of reading gives 0.040
        // here and 0.050 in seconds.
        out.loadSeconds = watch.Seconds();
        ortanis::clsRowSet* table = archive.FindRowSet("T");
        out.rows = table ? ReadEveryRow(*table, false) : -1;
        out.seconds = watch.Seconds();
        if (loaded != 1 || !table) out.error = "load failed";
        break;
    }
    case Workload::PlainRead:
    case Workload::RawRead: {
        const std::string& path = SavedFile(rows);
        const Stopwatch watch;
        const FileBytes bytes = ReadFileBytes(path);
        out.seconds = watch.Seconds();
        out.rows = rows;
        // An empty result is taken as a failed read, since a saved archive has content.
        if (bytes.size == 0) out.error = "read failed";
        break;
    }
    case Workload::Compute: {
        EngineDb& db = ReadOnly(rows);
        ortanis::clsUser* user = db.archive.GetCurrentUser();
        clsString result;
        // Made once, as SQLite's side prepares its statement once.
        const clsString prefix("T");
        const clsString formula("T.Valore*2+T.Id");
        const Stopwatch watch;
        for (int row = 0; row < db.table->GetRowCount(); ++row) {
            // Must precede Compute in each pass, because the formula takes T.Valore and T.Id from
            // the variables set for this row. Rows whose formula returns other than 0 are not
            // counted.
            db.table->AddRowVariables(prefix, row);
            if (user->Compute(formula, result) == 0) ++out.rows;
        }
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::Memory: {
        // Both shared copies go before the first reading of the heap, so the difference covers the
        // new copy alone: 8,000,000 bytes more for 100,000 rows is 80 per row. ReadOnly and
        // Updated build them again when next asked.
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
