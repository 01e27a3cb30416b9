// What the archive component lets reach the rows its saves write: a description the rows of a
// table do not fit is refused, and while a peer is logged in a delete statement keeps every
// slot of the table, since the peer's handles name rows by their slots.
#include "../../engine/archive/DescriptionCases.h"
#include "ArchiveTestSupport.h"
#include "NameWays.h"

#include "clsRowSet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace archivetest;
using namespace descriptioncases;

namespace {

// An archive in its file with table T of DescriptionCases and its two rows.
void MakeT(TOrtanisArchive& archive, const clsString& path)
{
    ASSERT_TRUE(archive.New(path, ""));
    ASSERT_TRUE(archive.CreateTable(TableT()));
    const int handle = archive.SqlQuery("select * from T", "");
    // Each pass adds a row and fills it through row argument -1, which addresses the row just
    // added: 1 goes with "uno" and 2 with "due", as the tests below read them back.
    for (const auto& [a, b] : {std::pair{1, "uno"}, {2, "due"}}) {
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetIntFieldByName(handle, "a", a, -1);
        archive.SqlSetTextFieldByName(handle, "b", b, -1);
    }
    archive.SqlClose(handle);
}

} // namespace

TEST(OrtanisArchiveSavedRows, ANameTheFileCannotCarryIsRefusedAndATextTooLongIsNotSet)
{
    TempDir dir;
    const clsString path = dir.File("nomi.qls");
    // Each pair of way and name gets a new archive made again on the same path, so a name taken in
    // one pass cannot be found in the next.
    for (const NameWay& way : NameWays()) {
        for (const NameCase& name : NameCases()) {
            const std::string what = std::string(way.name) + ": " + name.what;
            TOrtanisArchive archive{nullptr};
            MakeT(archive, path);
            ASSERT_TRUE(archive.Save(false)) << what;
            // The table is saved first so that the names on disk are a baseline. A refused name
            // has to leave exactly this set after the second save.
            const std::set<std::string> before = NamesIn(path);
            EXPECT_EQ(way.apply(archive, name.name), name.storable) << what;
            ASSERT_TRUE(archive.Save(false)) << what;
            // A way can accept a storable name and still put nothing in the file; its saved flag
            // then makes the expected count 0.
            if (name.storable) EXPECT_EQ(NamesIn(path).count(Text(name.name)), way.saved ? 1u : 0u) << what;
            else EXPECT_EQ(NamesIn(path), before) << what;
        }
    }
    TOrtanisArchive archive{nullptr};
    MakeT(archive, path);
    const int cursor = archive.SqlQuery("select * from T where a=1", "");
    // One character over the limit. The setter's result is not looked at, so the old "uno" read
    // back and the save that still succeeds are the proof.
    archive.SqlSetTextFieldByName(cursor, "b", Bytes(std::string(quilbase::kMaxStringLength + 1, 'x')), -1);
    EXPECT_EQ(Text(archive.SqlGetTextFieldByName(cursor, "b", -1)), "uno");
    archive.SqlClose(cursor);
    EXPECT_TRUE(archive.Save(false));
}

TEST(OrtanisArchiveSavedRows, ADescriptionTheRowsDoNotFitIsRefusedAndEverySaveLoadsBack)
{
    TempDir dir;
    // Two routes to the same change, one by the table and one through an open cursor, brought to
    // one bool so that a single loop can judge both.
    const std::pair<const char*, std::function<bool(TOrtanisArchive&, const ortanis::clsTableInfo&)>> ways[] = {
        {"SetTableInfo", [](TOrtanisArchive& a, const ortanis::clsTableInfo& i) { return a.SetTableInfo(i); }},
        {"SqlSetSourceTableInfo",
         [](TOrtanisArchive& a, const ortanis::clsTableInfo& i) {
             const int cursor = a.SqlQuery("select * from T", "");
             const bool taken = a.SqlSetSourceTableInfo(cursor, i) != 0;
             a.SqlClose(cursor);
             return taken;
         }},
    };
    for (const auto& [way, set] : ways) {
        for (const Change& change : Changes()) {
            const std::string what = std::string(way) + ": " + change.what;
            const clsString path = dir.File("righe.qls");
            TOrtanisArchive archive{nullptr};
            MakeT(archive, path);
            const bool taken = set(archive, change.info);
            EXPECT_EQ(taken, change.fits) << what;
            ASSERT_TRUE(archive.Save(false)) << what;
            // The expected rows follow what the call answered, not change.fits, so a wrong verdict
            // fails only the check above and this one still compares the file with the answer
            // given.
            EXPECT_EQ(Loaded(path), Expected(change, taken)) << what;
        }
    }
}

TEST(OrtanisArchiveSavedRows, WhileAPeerIsLoggedInADeleteStatementKeepsEverySlot)
{
    TempDir dir;
    TOrtanisArchive archive{nullptr};
    MakeT(archive, dir.File("righe.qls"));
    ortanis::clsRowSet* t = archive.FindRowSet("T");
    ASSERT_NE(t, nullptr);
    // Slots 0 to 3 now hold a = 1 to 4.
    for (const char* a : {"3", "4"}) archive.SqlExecute(clsString("insert into T(a,b) values(") + a + ",'x')");
    ASSERT_EQ(t->GetRowCount(), 4);

    const clsString peer("127.0.0.1:40000");
    const int session = archive.LoginChecked(peer, true);
    ASSERT_GE(session, 0);
    archive.SqlExecute("delete from T where a<4");
    // None of them was ever saved, yet each stays where the peer's handle finds it.
    ASSERT_EQ(t->GetRowCount(), 4);
    // Slot 0 is only marked as deleted, and a = 4 is still read at slot 3.
    EXPECT_TRUE(t->GetDeleted(0));
    EXPECT_EQ(t->GetIntFieldByColumn(0, 3, 0), 4);

    ASSERT_TRUE(archive.RemovePeerUser(peer));
    ASSERT_TRUE(archive.Engine()->SetUserId(0));
    // No row matches a>9, yet with the peer gone the statement drops the three marked slots: the
    // count falls from 4 to 1 and a = 4 moves to slot 0.
    archive.SqlExecute("delete from T where a>9");
    EXPECT_EQ(t->GetRowCount(), 1);
    EXPECT_EQ(t->GetIntFieldByColumn(0, 0, 0), 4);
}
