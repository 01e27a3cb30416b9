// A peer sets a table's description, names tables and fields and sets texts over loopback: what
// the served table's rows do not fit, a name or a text the file cannot carry, is refused as it is
// locally, so the server's next save still loads back with every row.
#include "../components/archive/NameWays.h"
#include "../engine/archive/DescriptionCases.h"
#include "ServerSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>

using namespace servertest;
using namespace descriptioncases;

namespace {

// Table T of DescriptionCases, with its rows when asked, in an archive saved at the path and
// served, and a peer logged in to it.
struct Served {
    // False, with the failure reported, when any step failed.
    bool Start(const clsString& path, bool rows)
    {
        EXPECT_TRUE(archive.New(path, "") && archive.CreateTable(TableT()));
        const int cursor = archive.SqlQuery("select * from T", "");
        for (const auto& [a, b] : {std::pair{1, "uno"}, {2, "due"}}) {
            if (!rows) break;
            EXPECT_GE(archive.SqlNewDataRow(cursor, false), 0);
            archive.SqlSetIntFieldByName(cursor, "a", a, -1);
            archive.SqlSetTextFieldByName(cursor, "b", b, -1);
        }
        archive.SqlClose(cursor);
        EXPECT_TRUE(archive.Save(false));
        server.SetOrtanisArchive(&archive);
        server.SetConnected(true);
        return server.Connected() && peer.LogIn(server.ListenPort()) >= 0 && !::testing::Test::HasFailure();
    }
    bool Save()
    {
        return server.Locked([&] { return archive.Save(false); });
    }

    TOrtanisArchive archive{nullptr};
    RecordingServer server;
    Client peer;
};

} // namespace

TEST(ServerDescriptions, APeersDescriptionTheRowsDoNotFitIsRefusedAndTheSaveLoadsBack)
{
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    const clsString path = dir.File("servito.qls");
    Served served;
    ASSERT_TRUE(served.Start(path, true));
    TOrtanisArchive& peer = served.peer.archive;

    const std::pair<const char*, std::function<bool(const ortanis::clsTableInfo&)>> ways[] = {
        {"SetTableInfo", [&](const ortanis::clsTableInfo& i) { return peer.SetTableInfo(i); }},
        {"SqlSetSourceTableInfo",
         [&](const ortanis::clsTableInfo& i) {
             const int cursor = peer.SqlQuery("select * from T", "");
             const bool taken = peer.SqlSetSourceTableInfo(cursor, i);
             peer.SqlClose(cursor);
             return taken;
         }},
    };
    for (const auto& [way, set] : ways) {
        for (const Change& change : Changes()) {
            const std::string what = std::string(way) + ": " + change.what;
            ASSERT_TRUE(served.server.Locked([&] { return served.archive.SetTableInfo(TableT()); })) << what;
            const bool taken = set(change.info);
            EXPECT_EQ(taken, change.fits) << what;
            ASSERT_TRUE(served.Save()) << what;
            EXPECT_EQ(Loaded(path), Expected(change, taken)) << what;
        }
    }
}

TEST(ServerDescriptions, APeersNameOrTextTheFileCannotCarryIsRefusedAndEverySaveSucceeds)
{
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    const clsString path = dir.File("servito.qls");
    for (const NameWay& way : NameWays()) {
        for (const NameCase& name : NameCases()) {
            const std::string what = std::string(way.name) + ": " + name.what;
            Served served;
            ASSERT_TRUE(served.Start(path, false)) << what;
            const std::set<std::string> before = NamesIn(path);
            EXPECT_EQ(way.apply(served.peer.archive, name.name), name.storable) << what;
            ASSERT_TRUE(served.Save()) << what;
            if (name.storable) EXPECT_EQ(NamesIn(path).count(Text(name.name)), way.saved ? 1u : 0u) << what;
            else EXPECT_EQ(NamesIn(path), before) << what;
        }
    }
}

TEST(ServerDescriptions, APeersTextLongerThanTheFileCarriesIsRefusedWithCode3)
{
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    const clsString path = dir.File("servito.qls");
    Served served;
    ASSERT_TRUE(served.Start(path, false));
    TOrtanisArchive& peer = served.peer.archive;
    const int cursor = peer.SqlQuery("select * from T", "");
    ASSERT_GE(peer.SqlNewDataRow(cursor, false), 0);
    const clsString longText = Bytes(std::string(quilbase::kMaxStringLength + 1, 'x'));
    EXPECT_EQ(ErrorOf([&] { peer.SqlSetTextFieldByName(cursor, "b", longText, -1); }), ortaniscommands::reRefused);
    EXPECT_EQ(ErrorOf([&] { peer.SqlExecute(clsString("insert into T(a,b) values(2,'") + longText + "')"); }),
              ortaniscommands::reRefused);
    EXPECT_EQ(ErrorOf([&] { peer.SqlSetTextFieldByName(cursor, "b", "uno", -1); }), 0);
    peer.SqlClose(cursor);
    EXPECT_TRUE(served.Save());
    EXPECT_EQ(Loaded(path), "a,b LT: 0");
}

// Every write path that takes a text, from a peer: a text one byte over what a file carries is
// refused with code 3 and changes nothing; a text of just that length is stored whole and saved.
TEST(ServerDescriptions, EveryWayToWriteATextRefusesOneOverTheLimitAndStoresOneAtIt)
{
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    const clsString path = dir.File("servito.qls");
    Served served;
    ASSERT_TRUE(served.Start(path, true));
    // Texts of 10 MiB take their time under a sanitizer: no request budget stops them here.
    served.server.SetRequestSeconds(0);
    ASSERT_TRUE(served.server.Locked([&] {
        ortanis::clsTableInfo info = TableT();
        info.KeyFields = "a";
        return served.archive.SetTableInfo(info);
    }));
    TOrtanisArchive& peer = served.peer.archive;
    constexpr int kLimit = quilbase::kMaxStringLength;
    // Each live row of T as "a:length of b", in the archive or in a file.
    const auto rows = [](ortanis::clsRowSet* t) {
        std::string out;
        for (int r = 0; t && r < t->GetRowCount(); ++r)
            if (!t->GetDeleted(r))
                out += std::to_string(t->GetIntFieldByColumn(0, r, 0)) + ":" +
                       std::to_string(t->GetTextFieldByColumn(1, r, 0).Length()) + " ";
        return out;
    };
    const auto live = [&] { return served.server.Locked([&] { return rows(served.archive.FindRowSet("T")); }); };
    const auto inFile = [&] {
        ortanis::clsArchivio back;
        return back.LoadArchiveFile(path) == 1 ? rows(back.FindRowSet("T")) : "not loaded";
    };
    const auto onCursor = [&](const std::function<void(int)>& call) {
        const int cursor = peer.SqlQuery("select * from T where a=1", "");
        peer.SqlFirst(cursor);
        call(cursor);
        peer.SqlClose(cursor);
    };
    const auto list = [](const clsString& text) {
        quilbase::clsCStrings values;
        values.AddValue(text);
        return values;
    };
    const std::string row1 = "1:" + std::to_string(kLimit) + " 2:3 ";
    const std::string added = "1:3 2:3 0:" + std::to_string(kLimit) + " ";
    struct Way {
        const char* name;
        // Writes the text where the way writes: row a=1's b, or a new row with b alone.
        std::function<void(const clsString&)> write;
        std::string stored; // the rows once a text at the limit is written
    };
    const Way ways[] = {
        // A statement carries the text quoted: one at the limit is half of it doubled by a formula.
        {"SqlExecute update",
         [&](const clsString& text) {
             if (text.Length() > kLimit) {
                 peer.SqlExecute("update T set b='" + text + "' where a=1");
                 return;
             }
             EXPECT_EQ(peer.SqlExecute("update T set b='" + text.Left(kLimit / 2) + "' where a=1"), 1);
             // One byte more from a formula fails the statement.
             EXPECT_EQ(peer.SqlExecute("update T set b=b & b & 'x' where a=1"), 0);
             EXPECT_EQ(peer.SqlExecute("update T set b=b & b where a=1"), 1);
         },
         row1},
        {"SetTextFields", [&](const clsString& text) { peer.SetTextFields("T", "b", "a=1", text); }, row1},
        {"SetTextFieldsByPrimaryKey",
         [&](const clsString& text) { peer.SetTextFieldsByPrimaryKey("T", "b", list("1"), text); }, row1},
        {"SqlSetTextFieldByColumn",
         [&](const clsString& text) { onCursor([&](int c) { peer.SqlSetTextFieldByColumn(c, 1, text, -1); }); }, row1},
        {"SqlSetTextFieldByName",
         [&](const clsString& text) { onCursor([&](int c) { peer.SqlSetTextFieldByName(c, "b", text, -1); }); }, row1},
        {"SqlSetAllFieldValues (190)",
         [&](const clsString& text) {
             quilbase::clsCStrings values = list("1");
             values.AddValue(text);
             onCursor([&](int c) { peer.SqlSetAllFieldValues(c, values); });
         },
         row1},
        {"AddRecord", [&](const clsString& text) { peer.AddRecord("T", "b", text); }, added},
        {"AddRecordFromStrings (14)", [&](const clsString& text) { peer.AddRecordFromStrings("T", "b", list(text)); },
         added},
        {"AddRecords (15)", [&](const clsString& text) { peer.AddRecords("T", "b", list(text)); }, added},
    };
    const clsString over = clsString::Fill('x', kLimit + 1);
    const clsString atLimit = clsString::Fill('x', kLimit);
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(served.Save());
        EXPECT_EQ(ErrorOf([&] { way.write(over); }), ortaniscommands::reRefused);
        EXPECT_EQ(live(), "1:3 2:3 ");
        EXPECT_FALSE(served.server.Locked([&] { return served.archive.HasUnsavedChanges(); }));

        EXPECT_EQ(ErrorOf([&] { way.write(atLimit); }), 0);
        EXPECT_EQ(live(), way.stored);
        ASSERT_TRUE(served.Save());
        EXPECT_EQ(inFile(), way.stored);
        served.server.Locked([&] {
            served.archive.SqlExecute("delete from T where a=0");
            return served.archive.SqlExecute("update T set b='uno' where a=1");
        });
    }
}
