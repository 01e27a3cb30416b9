// SQLite's side: an in-memory database with the same table, written with prepared statements in
// one transaction; the same data set, statements and result counts as the engine's side.
#include "BenchData.h"
#include "Workloads.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace bench {

namespace {

// Owns one prepared statement. After a failed prepare get() returns null, which the callers test
// or let sqlite3_step refuse. It must be destroyed before its connection is closed, since
// sqlite3_close refuses while statements remain; a local declared after the database does this by
// itself.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql)
    {
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) != SQLITE_OK) stmt_ = nullptr;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// Owns one connection. Copying is ruled out because two objects would close the same handle.
struct SqliteDb {
    explicit SqliteDb(const char* path = ":memory:")
    {
        sqlite3_open(path, &db);
    }
    ~SqliteDb() { sqlite3_close(db); }
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    bool Exec(const std::string& sql) { return sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK; }

    // One transaction holds all the inserts; without it each would commit on its own. Parameters
    // are numbered from 1, while the result columns read in Rows are numbered from 0.
    void Fill(const Data& data)
    {
        Exec("create table T(Id integer, Nome text, Valore real, Giorno text)");
        Exec("begin");
        Statement insert(db, "insert into T(Id,Nome,Valore,Giorno) values(?,?,?,?)");
        for (const Row& r : data.rows) {
            sqlite3_bind_int(insert.get(), 1, r.id);
            // SQLITE_STATIC tells SQLite not to copy the text, so the row must stay unchanged
            // until the step is done; the data set outlives the loop.
            sqlite3_bind_text(insert.get(), 2, r.name.c_str(), r.name.Length(), SQLITE_STATIC);
            sqlite3_bind_double(insert.get(), 3, r.value);
            sqlite3_bind_text(insert.get(), 4, r.isoDay.c_str(), static_cast<int>(r.isoDay.size()), SQLITE_STATIC);
            sqlite3_step(insert.get());
            // A stepped statement has to be reset before its parameters can be bound again for the
            // next row.
            sqlite3_reset(insert.get());
        }
        Exec("commit");
    }

    // Rows of the statement's result, every column read (the first alone with idOnly); -1 when
    // it cannot be prepared.
    long Rows(const std::string& sql, bool idOnly = false)
    {
        Statement stmt(db, sql);
        if (!stmt.get()) return -1;
        long n = 0;
        double checksum = 0;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            checksum += sqlite3_column_int(stmt.get(), 0);
            if (!idOnly) {
                // Asking for the text pointer as well as the length makes the read fetch the
                // value; a text that isn't null adds 1 to the checksum.
                checksum += sqlite3_column_bytes(stmt.get(), 1) + (sqlite3_column_text(stmt.get(), 1) != nullptr);
                checksum += sqlite3_column_double(stmt.get(), 2);
                checksum += sqlite3_column_bytes(stmt.get(), 3) + (sqlite3_column_text(stmt.get(), 3) != nullptr);
            }
            ++n;
        }
        benchmark::DoNotOptimize(checksum);
        return n;
    }

    // A row added and deleted again: a change to the table that leaves its answers as they were.
    void ChangeRows()
    {
        Exec("insert into T(Id,Nome,Valore,Giorno) values(-1,'x',0,'2000-01-01')");
        // last_insert_rowid() belongs to this connection, so it names the row added just above.
        Exec("delete from T where rowid=last_insert_rowid()");
    }

    // The commit runs even after a failed statement, so that no transaction stays open. It doesn't
    // alter sqlite3_changes, which still gives the rows touched by the last insert, update or
    // delete.
    long Changed(const std::string& sql)
    {
        Exec("begin");
        const bool ok = Exec(sql);
        Exec("commit");
        return ok ? sqlite3_changes(db) : -1;
    }

    sqlite3* db = nullptr;
};

// The counterpart of the engine's shared state, also for one size at a time. Both have internal
// linkage, so the equal names don't clash.
struct Shared {
    int size = 0;
    std::unique_ptr<SqliteDb> readOnly;
    std::unique_ptr<SqliteDb> updated;
    std::string file;
};

Shared& State()
{
    static Shared shared;
    return shared;
}

std::unique_ptr<SqliteDb> Filled(int rows)
{
    auto db = std::make_unique<SqliteDb>();
    db->Fill(DataFor(rows));
    return db;
}

// A new row count releases the copies and the file of the old one before anything is filled, which
// ends the life of references handed out earlier.
SqliteDb& ReadOnly(int rows)
{
    Shared& s = State();
    if (s.size != rows) {
        ReleaseSqlite();
        s.size = rows;
    }
    // The memory workload can leave this empty with the size unchanged, hence a test of its own.
    if (!s.readOnly) s.readOnly = Filled(rows);
    return *s.readOnly;
}

SqliteDb& Updated(int rows)
{
    Shared& s = State();
    // Brings the shared state to this size first, so that an updated copy left from another size
    // is gone before the test below.
    ReadOnly(rows);
    if (!s.updated) s.updated = Filled(rows);
    return *s.updated;
}

// Copies a database into a new file through SQLite's backup interface. The old file is removed
// first, and the new connection closes on return, so a caller's timing includes the opening and
// closing.
bool SaveTo(sqlite3* db, const std::string& path)
{
    std::remove(path.c_str());
    SqliteDb file(path.c_str());
    sqlite3_backup* backup = sqlite3_backup_init(file.db, "main", db, "main");
    if (!backup) return false;
    // -1 copies all pages in one step; an error in it is reported by the finish call below, which
    // also frees the backup.
    sqlite3_backup_step(backup, -1);
    return sqlite3_backup_finish(backup) == SQLITE_OK;
}

// Written once per size and then reused; ReleaseSqlite removes the file and clears the name.
const std::string& SavedFile(int rows)
{
    SqliteDb& db = ReadOnly(rows);
    Shared& s = State();
    if (s.file.empty()) {
        s.file = ScratchPath("sqlite.db");
        SaveTo(db.db, s.file);
    }
    return s.file;
}

// Rows prepares, steps and finalizes its own statement, so all three are in the time, as the query
// and the close are on the engine's side.
Outcome Timed(SqliteDb& db, const std::string& sql, bool idOnly = false)
{
    Outcome out;
    const Stopwatch watch;
    out.rows = db.Rows(sql, idOnly);
    out.seconds = watch.Seconds();
    if (out.rows < 0) out.error = "statement failed: " + sql;
    return out;
}

// From the statement's text, as the engine counts.
Outcome Counted(SqliteDb& db)
{
    Outcome out;
    const Stopwatch watch;
    Statement stmt(db.db, "select count(*) from T");
    if (stmt.get() && sqlite3_step(stmt.get()) == SQLITE_ROW) out.rows = sqlite3_column_int64(stmt.get(), 0);
    out.seconds = watch.Seconds();
    if (!stmt.get()) out.error = "count failed";
    return out;
}

// The begin and commit inside Changed are part of the time.
Outcome TimedChange(SqliteDb& db, const std::string& sql)
{
    Outcome out;
    const Stopwatch watch;
    out.rows = db.Changed(sql);
    out.seconds = watch.Seconds();
    if (out.rows < 0) out.error = "statement failed: " + sql;
    return out;
}

} // namespace

// ReadOnly calls this before it takes on a new size; the name is cleared only after the file has
// been removed by it.
void ReleaseSqlite()
{
    Shared& s = State();
    s.readOnly.reset();
    s.updated.reset();
    if (!s.file.empty()) std::remove(s.file.c_str());
    s.file.clear();
    s.size = 0;
}

// Mirrors the engine's switch case by case, so a change to what one side times or counts has to be
// made on the other for the ratio to hold. Row counts are compared in the final table.
Outcome RunSqlite(Workload workload, int rows)
{
    const Data& data = DataFor(rows);
    Outcome out;
    switch (workload) {
    case Workload::InsertRowApi: {
        const Stopwatch watch;
        auto db = Filled(rows);
        out.seconds = watch.Seconds();
        // Counted after the clock is read, so this query isn't part of the fill's time.
        out.rows = db->Rows("select * from T");
        break;
    }
    case Workload::InsertSql: {
        SqliteDb db;
        // The table is created before the clock starts, as on the engine's side, while the
        // transaction around the inserts is timed.
        db.Exec("create table T(Id integer, Nome text, Valore real, Giorno text)");
        const Stopwatch watch;
        db.Exec("begin");
        for (const std::string& sql : data.sqliteInserts) db.Exec(sql);
        db.Exec("commit");
        out.seconds = watch.Seconds();
        out.rows = db.Rows("select * from T");
        break;
    }
    case Workload::SelectEqual:
        return Timed(ReadOnly(rows), "select * from T where Nome='" + data.equalName + "'");
    case Workload::SelectKeyAfterChange: {
        SqliteDb& db = Updated(rows);
        // Done before Timed starts its stopwatch, so only the query that follows the change is
        // measured.
        db.ChangeRows();
        return Timed(db, "select * from T where Id=" + std::to_string(data.equalId));
    }
    case Workload::SelectRange:
        return Timed(ReadOnly(rows), "select * from T where Valore>" + std::to_string(data.rangeLow) +
                                         " and Valore<" + std::to_string(data.rangeHigh));
    case Workload::SelectPattern:
        return Timed(ReadOnly(rows), "select * from T where Nome like '" + data.pattern + "'");
    case Workload::Count:
        return Counted(ReadOnly(rows));
    case Workload::CountAfterChange: {
        SqliteDb& db = Updated(rows);
        db.ChangeRows();
        return Counted(db);
    }
    case Workload::CountAfterLoad: {
        // SQLite puts off reading a database file until it is first used, so the count pays for
        // the pages it needs even though the opening is outside the timing.
        SqliteDb db(SavedFile(rows).c_str());
        return Counted(db);
    }
    case Workload::CountAfterFill:
        // The temporary database lives until the whole expression ends, so it is still open while
        // Counted uses it; the fill comes before the clock.
        return Counted(*Filled(rows));
    case Workload::OrderByText:
        return Timed(ReadOnly(rows), "select * from T order by Nome");
    case Workload::OrderByTextIds:
        return Timed(ReadOnly(rows), "select * from T order by Nome", true);
    case Workload::OrderByTwo:
        return Timed(ReadOnly(rows), "select * from T order by Giorno,Nome");
    case Workload::UpdateConstant:
    case Workload::UpdateExpression:
        // Repetitions change the same copy, so Valore keeps growing with the expression; the
        // number of rows changed stays the same.
        return TimedChange(Updated(rows), workload == Workload::UpdateConstant ? "update T set Valore=1"
                                                                               : "update T set Valore=Valore+Id");
    case Workload::Delete: {
        auto db = Filled(rows);
        out = TimedChange(*db, "delete from T where Valore<5000");
        // The rows left, not the rows deleted, are reported, to match the engine's side; an error
        // from TimedChange is kept.
        out.rows = db->Rows("select * from T");
        break;
    }
    case Workload::Save: {
        SqliteDb& db = ReadOnly(rows);
        // Kept apart from the shared saved file, which later workloads still read.
        const std::string path = ScratchPath("sqlite-save.db");
        const Stopwatch watch;
        const bool saved = SaveTo(db.db, path);
        out.seconds = watch.Seconds();
        out.rows = rows;
        if (!saved) out.error = "save failed";
        std::remove(path.c_str());
        break;
    }
    case Workload::RawWrite: {
        const FileBytes bytes = ReadFileBytes(SavedFile(rows));
        const std::string path = ScratchPath("sqlite-raw");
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
        const Stopwatch watch;
        // Opening is inside the time, because SQLite has no separate load step: the rows come off
        // the file as they are stepped through.
        SqliteDb db(path.c_str());
        Statement stmt(db.db, "select Id,Nome,Valore,Giorno from T");
        long checksum = 0;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            checksum += sqlite3_column_int(stmt.get(), 0) + sqlite3_column_bytes(stmt.get(), 1) +
                        static_cast<long>(sqlite3_column_double(stmt.get(), 2)) + sqlite3_column_bytes(stmt.get(), 3);
            ++out.rows;
        }
        out.seconds = watch.Seconds();
        // If the open or the prepare fails, the loop ends at once with a checksum of 0, and that
        // is what reports the failure.
        if (checksum == 0 && rows > 0) out.error = "nothing read";
        break;
    }
    case Workload::PlainRead:
    case Workload::RawRead: {
        const std::string& path = SavedFile(rows);
        const Stopwatch watch;
        const FileBytes bytes = ReadFileBytes(path);
        out.seconds = watch.Seconds();
        out.rows = rows;
        if (bytes.size == 0) out.error = "read failed";
        break;
    }
    case Workload::Compute: {
        SqliteDb& db = ReadOnly(rows);
        // Prepared before the clock starts, so the time is that of stepping through the rows and
        // evaluating the expression for each.
        Statement stmt(db.db, "select Valore*2+Id from T");
        double sum = 0;
        const Stopwatch watch;
        while (sqlite3_step(stmt.get()) == SQLITE_ROW) {
            sum += sqlite3_column_double(stmt.get(), 0);
            ++out.rows;
        }
        out.seconds = watch.Seconds();
        break;
    }
    case Workload::Memory: {
        State().readOnly.reset();
        State().updated.reset();
        const size_t before = HeapInUse();
        auto db = Filled(rows);
        // Taken before the rows are counted, so memory used by that query stays out of the figure.
        // The division needs a row count above zero.
        out.bytesPerRow = static_cast<double>(HeapInUse() - before) / rows;
        out.rows = db->Rows("select * from T");
        break;
    }
    }
    return out;
}

} // namespace bench
