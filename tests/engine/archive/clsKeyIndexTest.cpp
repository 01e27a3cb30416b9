// What selects keep across statements (a table's key index and its count of live rows) never
// shows: after every kind of change a select by key and a count answer what reading every row
// answers. Join conditions on the first table's columns, applied before joining, select the same.
#include "SqlFixture.h"
#include "TempDir.h"

#include <functional>

namespace sqltest {
namespace {

// The expected answers come from reading the rows directly, without any SQL, so they can't share
// an error with the key index or the kept count.
class KeyIndexFixture : public SqlFixture {
protected:
    // Chiavi: Id (auto-increment), Chiave (int), Nome; enough rows to be indexed.
    void SetUp() override
    {
        SqlFixture::SetUp();
        chiavi = Make(Table("Chiavi", "Id,Chiave,Nome", "LLT", 0));
        // The keys run from 0 to 9, with ten rows for each. The empty Id leaves the value to the
        // auto-increment. The temporary strings live until the Add call returns, so their c_str()
        // pointers hold that long.
        for (int i = 0; i < 100; ++i) Add(chiavi, {"", std::to_string(i % 10).c_str(), ("n" + std::to_string(i)).c_str()});
    }

    // The ids of the live rows holding key, read row by row.
    std::string Scanned(int key)
    {
        std::string out;
        for (int i = 0; i < chiavi->GetRowCount(); ++i) {
            const ortanis::clsRow* row = chiavi->GetRow(i);
            // A row is live when it is neither deleted nor marked. The ids are collected in row
            // order, so a select that found the right rows in another order would fail the
            // comparison too.
            if (!row || row->IsDeleted() || row->IsMarked() || row->GetInt(1, 0) != key) continue;
            if (!out.empty()) out += ",";
            out += std::to_string(row->GetInt(0, 0));
        }
        return out;
    }

    // Applies the same rule for live rows as Scanned, but to all keys, to compare with the kept
    // count.
    int LiveRows()
    {
        int live = 0;
        for (int i = 0; i < chiavi->GetRowCount(); ++i) {
            const ortanis::clsRow* row = chiavi->GetRow(i);
            if (row && !row->IsDeleted() && !row->IsMarked()) ++live;
        }
        return live;
    }

    void ExpectAsScanned(const std::string& step)
    {
        // Keys 0, 3 and 7 have rows from the start and gain or lose some during the changes. 42
        // has none until the first change moves a row there, so an empty answer is compared as
        // well.
        for (int key : {0, 3, 7, 42}) {
            EXPECT_EQ(Column("select * from Chiavi where Chiave=" + std::to_string(key), "Id"), Scanned(key))
                << step << ", key " << key;
            // The same key behind another condition: the select has to find the key's rows when
            // the comparison is not the first part of the where clause.
            EXPECT_EQ(Column("select * from Chiavi where Id>0 and Chiave=" + std::to_string(key), "Id"), Scanned(key))
                << step << ", key " << key;
        }
        EXPECT_EQ(archive.SqlExecuteCount("select * from Chiavi"), LiveRows()) << step;
    }

    clsRowSet* chiavi = nullptr;
};

TEST_F(KeyIndexFixture, SelectsByKeyAndCountsFollowEveryChange)
{
    // The changes build on one another in one table, so their order matters: a row named in a
    // later entry has the state the earlier ones left it in. An entry put in the middle alters
    // what those after it test.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"update statement", [&] { ASSERT_GE(Run("update Chiavi set Chiave=42 where Nome='n3'"), 1); }},
        {"update of another column", [&] { ASSERT_GE(Run("update Chiavi set Nome='x' where Chiave=7"), 1); }},
        {"cursor write",
         [&] {
             // This moves a row from key 0 to key 3 through an open query. Both keys are compared
             // afterwards, so an index that keeps the old entry or lacks the new one is noticed.
             const int h = archive.SqlQuery("select * from Chiavi where Chiave=0", clsArchivio::omQuery, "");
             archive.SqlSetIntFieldByName(h, "Chiave", 3, -1);
             archive.SqlClose(h);
         }},
        {"row setter", [&] { chiavi->SetTextFieldByColumn(1, "7", 5, 0); }},
        {"insert", [&] { ASSERT_EQ(Run("insert into Chiavi(Chiave,Nome) values(3,'nuovo')"), 1); }},
        {"delete", [&] { ASSERT_EQ(Run("delete from Chiavi where Chiave=3"), 0); }},
        {"undelete", [&] { chiavi->GetRow(3)->Undelete(); }},
        {"marked row", [&] { chiavi->GetRow(17)->SetMarked(); }},
        {"mark cleared", [&] { chiavi->GetRow(17)->ClearMarked(); }},
        {"deleted again", [&] { chiavi->GetRow(3)->SetDeleted(); }},
        {"deleted twice", [&] { chiavi->GetRow(3)->SetDeleted(); }},
        {"new row", [&] { chiavi->SetIntFieldByColumn(1, 7, chiavi->NewDataRow(false), 0); }},
        {"new temporary row", [&] { chiavi->SetIntFieldByColumn(1, 7, chiavi->NewDataRow(true), 0); }},
        {"marked, then deleted, then unmarked",
         [&] {
             // Deleting a row that is already marked must not lower the count a second time, and
             // clearing the mark must not bring the row back, since it is still deleted.
             chiavi->GetRow(20)->SetMarked();
             chiavi->GetRow(20)->SetDeleted();
             chiavi->GetRow(20)->ClearMarked();
         }},
        {"cursor delete",
         [&] {
             // Key 5 isn't among the keys compared by ExpectAsScanned, so the effect of this step
             // can only show in the count.
             const int h = archive.SqlQuery("select * from Chiavi where Chiave=5", clsArchivio::omQuery, "");
             archive.SqlDeleteRow(h, 0);
             archive.SqlClose(h);
         }},
        {"row removed", [&] { chiavi->RemoveRow(8); }},
        {"copy of a row", [&] { chiavi->CopyRow(13, 14); }},
        {"table ordered", [&] { ASSERT_TRUE(chiavi->Sort("Chiave desc,Id")); }},
        {"texts set", [&] { chiavi->SetAllFieldValues(quilbase::clsCStrings()); }},
        {"rows compacted", [&] { chiavi->CompactRows(); }},
        {"rows cleared", [&] { chiavi->ClearRows(); }},
    };
    // This comparison runs selects and counts before anything has changed, so the first change
    // already meets an index and a count kept from earlier statements.
    ExpectAsScanned("before any change");
    for (const auto& [step, change] : changes) {
        change();
        ExpectAsScanned(step);
    }
}

// A file read counts its rows as it reads them; deleted records, which an update copy holds, stay
// out of the count, and the count follows the changes made after the load.
TEST_F(KeyIndexFixture, ATableReadFromAFileCountsAsReadingEveryRow)
{
    TempDir dir;
    const clsString base = dir.File("base.dat");
    const clsString delta = dir.File("delta.dat");
    ASSERT_TRUE(archive.SaveAs(base, 1, 0, false, false, false, clsString()));
    {
        clsArchivio changed;
        ASSERT_EQ(changed.LoadArchiveFile(base), 1);
        // Ten rows are deleted here and ten others updated below. The update copy holds just those
        // 20, of which 10 are live.
        ASSERT_TRUE(changed.SqlExecute("delete from Chiavi where Chiave=3", clsArchivio::omExecute));
        ASSERT_TRUE(changed.SqlExecute("update Chiavi set Nome='u' where Chiave=4", clsArchivio::omExecute));
        ASSERT_TRUE(changed.CopyToQls(delta, true));
    }
    for (const bool whole : {true, false}) {
        const clsString& path = whole ? base : delta;
        clsArchivio back;
        ASSERT_EQ(back.LoadArchiveFile(path), 1) << path.c_str();
        clsRowSet* table = back.FindRowSet("Chiavi");
        ASSERT_NE(table, nullptr);
        // Does for the reloaded table what LiveRows does for the fixture's own, which belongs to
        // another archive.
        const auto scanned = [table] {
            int live = 0;
            for (int i = 0; i < table->GetRowCount(); ++i) {
                const ortanis::clsRow* row = table->GetRow(i);
                if (row && !row->IsDeleted() && !row->IsMarked()) ++live;
            }
            return live;
        };
        // The whole file gives 100 live rows. The update copy gives 10, because its ten deleted
        // records are in the table but must not be counted.
        EXPECT_EQ(back.SqlExecuteCount("select * from Chiavi"), whole ? 100 : 10) << path.c_str();
        EXPECT_EQ(scanned(), whole ? 100 : 10);
        EXPECT_EQ(table->GetRowCount(), whole ? 100 : 20) << "the deleted records are rows";

        // These also run one after the other. For the whole file the insert makes 101 and the
        // delete removes eleven rows with key 4, leaving 90; for the update copy the count goes
        // from 10 to 11 and then to 0.
        const std::pair<const char*, std::function<void()>> changes[] = {
            {"insert", [&] { ASSERT_TRUE(back.SqlExecute("insert into Chiavi(Chiave) values(4)", clsArchivio::omExecute)); }},
            {"delete", [&] { ASSERT_TRUE(back.SqlExecute("delete from Chiavi where Chiave=4", clsArchivio::omExecute)); }},
            {"undelete", [&] { table->GetRow(0)->Undelete(); }},
            {"marked", [&] { table->GetRow(table->GetRowCount() - 1)->SetMarked(); }},
        };
        for (const auto& [step, change] : changes) {
            change();
            EXPECT_EQ(back.SqlExecuteCount("select * from Chiavi"), scanned()) << path.c_str() << ", " << step;
        }
    }
}

TEST_F(SqlJoinFixture, AWhereOnTheFirstTableSelectsAsAfterJoining)
{
    struct Case {
        const char* sql;
        const char* field;
        const char* values;
    };
    // The right joins show where filtering first would go wrong. With A cut down to 'a1'
    // beforehand, b3 would still be joined to empty A columns and appear in the answer; filtering
    // after the join drops it. The condition A.K=0 is the reverse: it selects just the row of B
    // without a partner, whose A.K reads as 0 and which exists only once the join is made.
    const Case cases[] = {
        {"select * from A left join B on A.K=B.K where A.Na='a1'", "B.Nb", "b1,b2"},
        {"select * from A left join B on A.K=B.K where A.K=2", "B.Nb", ""},
        {"select * from A left join B on A.K=B.K where A.Na='a1';'a3' order by A.Na,B.Nb", "A.Na", "a1,a1,a3"},
        {"select * from A inner join B on A.K=B.K where A.K=1 and B.Nb='b2' order by A.Na", "A.Na", "a1,a2"},
        {"select * from A right join B on A.K=B.K where A.Na='a1' order by B.Nb", "B.Nb", "b1,b2"},
        {"select * from A right join B on A.K=B.K where A.K=0 order by B.Nb", "B.Nb", "b3"},
        {"select * from A left join B on A.K=B.K where A.K=1 having Na='a2'", "B.Nb", "b1,b2"},
    };
    for (const Case& c : cases) EXPECT_EQ(Column(c.sql, c.field), c.values) << c.sql << " / " << c.field;

    // No first-table row passes: the joined columns are there all the same.
    const int h = archive.SqlQuery("select * from A left join B on A.K=B.K where A.K=9", clsArchivio::omQuery, "");
    // The handle is asserted first because the calls below need an open query.
    ASSERT_GE(h, 0);
    EXPECT_EQ(archive.SqlGetRowCount(h), 0);
    // Two columns from A and two from B: the shape of the result comes from the tables and not
    // from the rows found.
    EXPECT_EQ(archive.SqlGetColCount(h), 4);
    archive.SqlClose(h);
}

} // namespace
} // namespace sqltest
