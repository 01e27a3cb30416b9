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
