// A peer sets a table's description over loopback: what the served table's rows do not fit is
// refused as it is locally, so the server's next save still loads back with every row.
#include "../engine/archive/DescriptionCases.h"
#include "ServerSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace servertest;
using namespace descriptioncases;

TEST(ServerDescriptions, APeersDescriptionTheRowsDoNotFitIsRefusedAndTheSaveLoadsBack)
{
    TempDir dir;
    ScratchCredentials credentials{dir.path};
    const clsString path = dir.File("servito.qls");
    TOrtanisArchive served{nullptr};
    ASSERT_TRUE(served.New(path, ""));
    ASSERT_TRUE(served.CreateTable(TableT()));
    const int rows = served.SqlQuery("select * from T", "");
    for (const auto& [a, b] : {std::pair{1, "uno"}, {2, "due"}}) {
        ASSERT_GE(served.SqlNewDataRow(rows, false), 0);
        served.SqlSetIntFieldByName(rows, "a", a, -1);
        served.SqlSetTextFieldByName(rows, "b", b, -1);
    }
    served.SqlClose(rows);
    RecordingServer server;
    server.SetOrtanisArchive(&served);
    server.SetConnected(true);
    ASSERT_TRUE(server.Connected());
    Client peer;
    ASSERT_GE(peer.LogIn(server.ListenPort()), 0);

    const std::pair<const char*, std::function<bool(const ortanis::clsTableInfo&)>> ways[] = {
        {"SetTableInfo", [&](const ortanis::clsTableInfo& i) { return peer.archive.SetTableInfo(i); }},
        {"SqlSetSourceTableInfo",
         [&](const ortanis::clsTableInfo& i) {
             const int cursor = peer.archive.SqlQuery("select * from T", "");
             const bool taken = peer.archive.SqlSetSourceTableInfo(cursor, i);
             peer.archive.SqlClose(cursor);
             return taken;
         }},
    };
    for (const auto& [way, set] : ways) {
        for (const Change& change : Changes()) {
            const std::string what = std::string(way) + ": " + change.what;
            ASSERT_TRUE(server.Locked([&] { return served.SetTableInfo(TableT()); })) << what;
            const bool taken = set(change.info);
            EXPECT_EQ(taken, change.fits) << what;
            ASSERT_TRUE(server.Locked([&] { return served.Save(false); })) << what;
            EXPECT_EQ(Loaded(path), Expected(change, taken)) << what;
        }
    }
    server.Shutdown();
}
