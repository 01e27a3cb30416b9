// Which deleted rows a delete statement may drop: a row that a written file may hold keeps its
// deleted-row record for the next delta until the archive's own file is saved whole, and rounds
// of deleting and writing a table's rows again, as a recalculation makes them, leave no growth.
#include "TempDir.h"
#include "clsArchivio.h"
#include "clsRowData.h"
#include "clsRowSet.h"
#include "clsUser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace ortanis;
using quilbase::clsString;

namespace {

clsTableInfo Table(const char* name, const char* fields, const char* types, int autoInc = -1)
{
    return clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 1, autoInc, 0, 0,
                        nullptr, clsString(), 0);
}

// A saved archive whose table T holds n = 1 and 2.
void SaveBase(const clsString& path)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("T", "Id,n", "LL", 0)));
    for (const char* n : {"1", "2"})
        ASSERT_TRUE(archive.SqlExecute(clsString("insert into T(n) values(") + n + ")", clsArchivio::omExecute));
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));
}

int IdOf(clsRowSet* t, int n)
{
    for (int r = 0; r < t->GetRowCount(); ++r)
        if (t->GetRow(r) && !t->GetDeleted(r) && t->GetIntFieldByColumn(1, r, 0) == n) return t->GetRowIdObj(r);
    return -1;
}

// The rows of T in a file as "id" and "-id" for a deleted-row record, in file order.
std::string Records(const clsString& path)
{
    clsArchivio back;
    if (back.LoadArchiveFile(path) != 1) return "not loaded";
    clsRowSet* t = back.FindRowSet("T");
    if (!t) return "no T";
    std::string out;
    for (int r = 0; r < t->GetRowCount(); ++r) {
        if (!t->GetRow(r)) continue;
        out += (out.empty() ? "" : " ") + std::string(t->GetDeleted(r) ? "-" : "") + std::to_string(t->GetRowIdObj(r));
    }
    return out;
}

} // namespace

TEST(clsArchivioDeletedRecords, AnUpdateSaveRecordsTheDeleteOfARowAnEarlierSaveWrote)
{
    TempDir dir;
    const clsString base = dir.File("base.dat");
    SaveBase(base);
    struct Case {
        const char* what;
        std::function<bool(clsArchivio&, const clsString&)> save;
    };
    const Case cases[] = {
        {"an update copy", [](clsArchivio& a, const clsString& p) { return a.CopyToQls(p, true); }},
        {"an update save", [](clsArchivio& a, const clsString& p) {
             return a.SaveAs(p, 1, 0, false, false, true, clsString());
         }},
        {"a whole copy elsewhere", [](clsArchivio& a, const clsString& p) { return a.CopyToQls(p, false); }},
        {"an export", [](clsArchivio& a, const clsString& p) {
             return a.SaveAs(p, 1, 0, false, true, false, clsString());
         }},
    };
    for (const Case& c : cases) {
        clsArchivio archive;
        ASSERT_EQ(archive.LoadArchiveFile(base), 1) << c.what;
        clsRowSet* t = archive.FindRowSet("T");
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(archive.SqlExecute("insert into T(n) values(9)", clsArchivio::omExecute)) << c.what;
        const int made = IdOf(t, 9);
        const clsString u1 = dir.File("u1.dat");
        ASSERT_TRUE(c.save(archive, u1)) << c.what;
        EXPECT_NE(Records(u1).find(std::to_string(made)), std::string::npos) << c.what;

        ASSERT_TRUE(archive.SqlExecute("delete from T where n=9", clsArchivio::omExecute)) << c.what;
        const clsString u2 = dir.File("u2.dat");
        ASSERT_TRUE(archive.CopyToQls(u2, true)) << c.what;
        EXPECT_EQ(Records(u2), "-" + std::to_string(made)) << c.what;
    }
}

TEST(clsArchivioDeletedRecords, AWholeSaveOfTheOwnFileLetsTheNextDeleteDropWhatItDeletedBefore)
{
    TempDir dir;
    const clsString base = dir.File("base.dat");
    SaveBase(base);
    clsArchivio archive;
    ASSERT_EQ(archive.LoadArchiveFile(base), 1);
    clsRowSet* t = archive.FindRowSet("T");
    ASSERT_NE(t, nullptr);
    const int one = IdOf(t, 1);
    ASSERT_TRUE(archive.SqlExecute("delete from T where n=1", clsArchivio::omExecute));
    ASSERT_EQ(t->GetRowCount(), 2); // read from the file: kept for the next delta
    // Saved elsewhere the row keeps its record.
    ASSERT_TRUE(archive.CopyToQls(dir.File("copia.dat"), false));
    ASSERT_TRUE(archive.SqlExecute("delete from T where n=5", clsArchivio::omExecute));
    EXPECT_EQ(t->GetRowCount(), 2);
    ASSERT_TRUE(archive.CopyToQls(dir.File("delta.dat"), true));
    EXPECT_EQ(Records(dir.File("delta.dat")), "-" + std::to_string(one));

    // The own file saved whole holds no trace of it: no later delta needs its record.
    ASSERT_TRUE(archive.SaveToCurrentFile(false, false));
    ASSERT_TRUE(archive.SqlExecute("delete from T where n=5", clsArchivio::omExecute));
    EXPECT_EQ(t->GetRow(0), nullptr);
    EXPECT_EQ(IdOf(t, 2), t->GetRowIdObj(1));
    ASSERT_TRUE(archive.SqlExecute("update T set n=3 where n=2", clsArchivio::omExecute));
    ASSERT_TRUE(archive.CopyToQls(dir.File("delta2.dat"), true));
    EXPECT_EQ(Records(dir.File("delta2.dat")), std::to_string(IdOf(t, 3)));
}

TEST(clsArchivioDeletedRecords, RecalculationRoundsLeaveTheTableAndItsFilesAsAfterTheFirst)
{
    TempDir dir;
    const clsString base = dir.File("base.dat");
    constexpr int kUnits = 6;
    {
        clsArchivio archive;
        ASSERT_TRUE(archive.CreateTable(Table("Millesimi", "idMillesimo,idTabella,idUnita,Valore", "LLLF", 0)));
        ASSERT_TRUE(archive.SaveAs(base, 1, 0, false, false, false, clsString()));
    }
    // One round: the table's rows go by a delete statement and are written again.
    const auto round = [](clsArchivio& archive, int number) {
        ASSERT_TRUE(archive.SqlExecute("delete from Millesimi where idTabella=1", clsArchivio::omExecute));
        for (int u = 1; u <= kUnits; ++u)
            ASSERT_TRUE(archive.SqlExecute(clsString("insert into Millesimi(idTabella,idUnita,Valore) values(1,") + u +
                                               "," + (number * 10 + u) + ")",
                                           clsArchivio::omExecute));
    };
    struct Saved {
        int slots = 0;
        size_t whole = 0;
        size_t delta = 0;
    };
    const auto run = [&](int rounds, const char* name) {
        const clsString own = dir.File((std::string(name) + ".own").c_str());
        WriteAll(own, ReadAll(base));
        clsArchivio archive;
        EXPECT_EQ(archive.LoadArchiveFile(own), 1);
        // The file's rows, which every delta must tell deleted.
        round(archive, 0);
        EXPECT_TRUE(archive.SaveToCurrentFile(false, false));
        int first = -1;
        for (int r = 1; r <= rounds; ++r) {
            round(archive, r);
            const int slots = archive.FindRowSet("Millesimi")->GetRowCount();
            if (first < 0) first = slots;
            EXPECT_EQ(slots, first) << name << " round " << r;
        }
        Saved saved;
        saved.slots = first;
        const clsString delta = dir.File((std::string(name) + ".delta").c_str());
        const clsString whole = dir.File((std::string(name) + ".dat").c_str());
        EXPECT_TRUE(archive.CopyToQls(delta, true));
        EXPECT_TRUE(archive.CopyToQls(whole, false));
        saved.delta = ReadAll(delta).size();
        saved.whole = ReadAll(whole).size();
        return saved;
    };
    const Saved one = run(1, "one");
    const Saved many = run(100, "many");
    EXPECT_EQ(many.slots, one.slots);
    EXPECT_LE(one.slots, 2 * kUnits);
    // Later rows take larger ids: a byte more each at most.
    EXPECT_GE(many.delta, one.delta);
    EXPECT_LE(many.delta, one.delta + 2 * kUnits);
    EXPECT_GE(many.whole, one.whole);
    EXPECT_LE(many.whole, one.whole + 2 * kUnits);
}

TEST(clsArchivioDeletedRecords, WhileAPeerIsLoggedInADeleteKeepsEverySlot)
{
    clsArchivio archive;
    ASSERT_TRUE(archive.CreateTable(Table("T", "Id,n", "LL", 0)));
    clsRowSet* t = archive.FindRowSet("T");
    for (const char* n : {"1", "2", "3"})
        ASSERT_TRUE(archive.SqlExecute(clsString("insert into T(n) values(") + n + ")", clsArchivio::omExecute));
    const int peer = archive.Login();
    ASSERT_GE(peer, 0);
    archive.GetUser(peer)->SetRemoteEvaluation(true);
    ASSERT_TRUE(archive.SetUserId(0));
    ASSERT_TRUE(archive.SqlExecute("delete from T where n<3", clsArchivio::omExecute));
    // The peer's slot numbers still name the rows they named.
    ASSERT_EQ(t->GetRowCount(), 3);
    EXPECT_TRUE(t->GetDeleted(0));
    EXPECT_EQ(t->GetIntFieldByColumn(1, 2, 0), 3);
    // Logged out, the next delete takes them out.
    ASSERT_TRUE(archive.RemoveUser(peer));
    ASSERT_TRUE(archive.SqlExecute("delete from T where n>5", clsArchivio::omExecute));
    EXPECT_EQ(t->GetRowCount(), 1);
    EXPECT_EQ(t->GetIntFieldByColumn(1, 0, 0), 3);
}
