// The archive server end to end over loopback: the error replies in place of silence, logins and
// sessions of several peers, what a peer may reach, the connect and disconnect lifecycle, many
// clients at once, and the server program.
#include "BramelProgram.h"
#include "ServerSupport.h"
#include "SlowFormula.h"
#include "clsOrtanisServer.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <fstream>
#include <functional>
#include <stdexcept>
#include <thread>
#include <utility>

using namespace servertest;
using archivetest::R;
using loopback::Eventually;
using qsockets::clsTcpPacket;
namespace oc = ortaniscommands;
using quilbase::clsStrings;

extern char** environ;

namespace {

constexpr int CodeOf(std::string_view name) { return oc::CodeOf(oc::PositionOf(name)); }

class ServedArchive : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fill(served, dir.File("servito.qls"));
        server.SetOrtanisArchive(&served);
        server.SetConnected(true);
        ASSERT_TRUE(server.Connected());
    }
    void TearDown() override { server.SetConnected(false); }

    int Port() const { return server.ListenPort(); }
    int Errors() { return server.Locked([&] { return server.ErrorCount(); }); }
    bool HasSession(int id)
    {
        return server.Locked([&] { return served.Engine()->GetUser(id) != nullptr; });
    }
    // A sheet of no size; the caller holds the server's lock.
    void AddSheet(int id, const char* code)
    {
        const int sheets = served.SqlQuery("select * from ZSYST_SHEETS", "");
        served.SqlNewDataRow(sheets, false);
        served.SqlSetIntFieldByName(sheets, "idSheet", id, -1);
        served.SqlSetTextFieldByName(sheets, "Code", code, -1);
        served.SqlClose(sheets);
    }

    TempDir dir;
    ScratchCredentials credentials{dir.path};
    TOrtanisArchive served{nullptr};
    RecordingServer server;
};

} // namespace

TEST_F(ServedArchive, RequestsItCannotServeGetAnErrorCodeInPlaceOfSilence)
{
    Client client;
    ASSERT_TRUE(client.Connect(Port()));
    const int pushVariables = CodeOf("PushVariables");
    const int sqlExecute = CodeOf("SqlExecute");
    struct Case {
        const char* what;
        std::function<void(clsTcpPacket&)> request;
        int error;
        int counted;
    };
    const auto code = [](int c) { return [c](clsTcpPacket& p) { p.Pack_int(c); }; };
    // Before the login: only a login is served.
    const Case before[] = {
        {"before login", code(pushVariables), oc::reNotLoggedIn, 1},
        {"reload before login", code(3), oc::reNotLoggedIn, 1},
    };
    for (const Case& c : before) {
        const int errors = Errors();
        EXPECT_EQ(Ask(client.tcp, c.request), c.error) << c.what;
        EXPECT_EQ(Errors() - errors, c.counted) << c.what;
    }
    ASSERT_GE(client.archive.Login("", kUser, kPassword), 0);
    // A list's count, then the bytes of one item.
    const auto listOf = [](int tag, int count) {
        return [tag, count](clsTcpPacket& p) {
            p.PackCode(tag);
            p.Pack_int(count);
            p.Pack_string("a");
            p.Pack_string("1");
        };
    };
    const auto setVariables = [&](int count) {
        return [&, count](clsTcpPacket& p) {
            p.Pack_int(CodeOf("SetVariables"));
            listOf(clsTcpPacket::tagStrings, count)(p);
        };
    };
    const Case after[] = {
        {"code 0", code(0), oc::reMalformed, 0},
        {"code 1", code(1), oc::reMalformed, 0},
        {"code 209", code(209), oc::reMalformed, 0},
        {"code -1", code(-1), oc::reMalformed, 0},
        {"local-only SaveAs", code(CodeOf("SaveAs")), oc::reMalformed, 0},
        {"no code", [](clsTcpPacket&) {}, oc::reMalformed, 1},
        {"an int for a text",
         [&](clsTcpPacket& p) {
             p.Pack_int(sqlExecute);
             p.Pack_int(5);
         },
         oc::reMalformed, 1},
        {"a value missing", code(sqlExecute), oc::reMalformed, 1},
        // A count past the bytes that follow is refused unread, wherever the list stands.
        {"a list counting more items than bytes follow", setVariables(1000), oc::reRefused, 1},
        {"a count the bytes could still hold", setVariables(6), oc::reMalformed, 1},
        {"an inner list of records past the bytes",
         [&](clsTcpPacket& p) {
             p.Pack_int(CodeOf("SqlGetRecords"));
             p.Pack_int(0);
             p.Pack_string("Nome");
             p.PackCode(clsTcpPacket::tagStringsList);
             p.Pack_int(1);
             listOf(clsTcpPacket::tagStrings, 1000)(p);
         },
         oc::reRefused, 1},
        {"a table description's widths past the bytes",
         [&](clsTcpPacket& p) {
             p.Pack_int(CodeOf("CreateTable"));
             p.PackCode(clsTcpPacket::tagTableInfo);
             for (int i = 0; i < 5; ++i) p.Pack_int(0);
             for (int i = 0; i < 7; ++i) p.Pack_string("");
             p.Pack_int(0);
             p.Pack_int(100000);
             p.Pack_int(8);
         },
         oc::reRefused, 1},
        {"served", code(pushVariables), oc::reNone, 0},
    };
    for (const Case& c : after) {
        const int64_t read = server.PacketsRead();
        const int64_t written = server.PacketsWrite();
        const int errors = Errors();
        EXPECT_EQ(Ask(client.tcp, c.request), c.error) << c.what;
        EXPECT_EQ(Errors() - errors, c.counted) << c.what;
        EXPECT_EQ(server.PacketsRead() - read, 1) << c.what;
        EXPECT_EQ(server.PacketsWrite() - written, 1) << c.what;
    }
    // The connection is still in step: the next request is served.
    EXPECT_EQ(client.archive.SqlExecuteCount("select * from T"), 3);
}

TEST_F(ServedArchive, ReloadAnswersTheConnectedStateAndTheHookEchoesItsLists)
{
    Client client;
    ASSERT_GE(client.LogIn(Port()), 0);
    ASSERT_EQ(Ask(client.tcp,
                  [](clsTcpPacket& p) {
                      p.Pack_int(3);
                      p.Pack_bool(true);
                  }),
              0);
    bool connected = false;
    client.tcp.Packet()->UnPack_bool(connected);
    EXPECT_TRUE(connected);

    quilbase::clsIntegers ints;
    clsString key("uno");
    ints.AddKeyValue(&key, new int(1));
    quilbase::clsStrings strings;
    strings.Put("a", "b", false, false);
    ASSERT_EQ(Ask(client.tcp,
                  [&](clsTcpPacket& p) {
                      p.Pack_int(oc::kExtensionCode);
                      p.Pack_integers(ints);
                      p.Pack_strings(strings);
                  }),
              0);
    clsTcpPacket& reply = *client.tcp.Packet();
    EXPECT_EQ(reply.UnPack_int(), 0);
    quilbase::clsIntegers backInts;
    quilbase::clsStrings backStrings;
    reply.UnPack_integers(backInts);
    reply.UnPack_strings(backStrings);
    ASSERT_EQ(backInts.Count(), 1);
    EXPECT_EQ(*backInts.GetValue(0), 1);
    EXPECT_EQ(S(backStrings.Value("a")), "b");
    EXPECT_EQ(server.GetState(), 0);
}

TEST(OrtanisServer, WithoutAnArchiveLoginFailsAndNothingElseIsServed)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    RecordingServer server;
    server.SetConnected(true);
    Client client;
    ASSERT_TRUE(client.Connect(server.ListenPort()));
    EXPECT_EQ(ErrorOf([&] { client.archive.Login("", kUser, kPassword); }), oc::reFailed);
    EXPECT_EQ(ErrorOf([&] { client.archive.PushVariables(); }), oc::reNotLoggedIn);
    // Not serving: nothing is evaluated or counted.
    server.SetConnected(false);
    clsTcpPacket packet;
    packet.Pack_int(CodeOf("PushVariables"));
    const int64_t read = server.PacketsRead();
    EXPECT_FALSE(server.EvaluatePacket(&packet));
    EXPECT_EQ(server.PacketsRead(), read);
}

namespace {

// An archive whose operations fail in both ways the archive's code throws.
class FailingArchive : public TOrtanisArchive {
public:
    FailingArchive() : TOrtanisArchive(nullptr) {}
    int PushVariables() override { throw std::runtime_error("guasto"); }
    int PopVariables() override { throw new quilbase::clsThrowString("guasto"); }
};

} // namespace

TEST(OrtanisServer, AnOperationThatThrowsIsAnsweredAsFailed)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    FailingArchive served;
    Fill(served, dir.File("servito.qls"));
    RecordingServer server;
    server.SetOrtanisArchive(&served);
    server.SetConnected(true);
    Client client;
    ASSERT_GE(client.LogIn(server.ListenPort()), 0);
    EXPECT_EQ(ErrorOf([&] { client.archive.PushVariables(); }), oc::reFailed);
    EXPECT_EQ(ErrorOf([&] { client.archive.PopVariables(); }), oc::reFailed);
    EXPECT_EQ(server.Locked([&] { return server.ErrorCount(); }), 2);
    EXPECT_EQ(client.archive.SqlExecuteCount("select * from T"), 3);
    server.Shutdown();
}

namespace {

// Runs a step once from inside SetConnected, after the socket server is made and before it opens.
class HookedServer : public RecordingServer {
public:
    bool CreateSocketServer() override
    {
        const bool made = RecordingServer::CreateSocketServer();
        if (auto step = std::exchange(inside, nullptr)) step();
        return made;
    }
    std::function<void()> inside;
};

} // namespace

TEST(OrtanisServer, NestedConnectIsIgnoredOnlyOnTheThreadAlreadyConnecting)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    HookedServer first;
    RecordingServer second;
    bool nestedConnected = true;
    bool secondConnected = false;
    first.inside = [&] {
        first.SetConnected(true);
        nestedConnected = first.Connected();
        std::thread other([&] {
            second.SetConnected(true);
            secondConnected = second.Connected();
        });
        other.join();
    };
    first.SetConnected(true);
    EXPECT_FALSE(nestedConnected) << "the nested call went through";
    ASSERT_TRUE(secondConnected) << "another thread's server was held back";
    EXPECT_TRUE(first.Connected());
    EXPECT_NE(first.ListenPort(), second.ListenPort());
}

TEST_F(ServedArchive, TwoUsersEachWorkInTheirOwnSession)
{
    Client anna, bruno;
    const int a = anna.LogIn(Port());
    const int b = bruno.LogIn(Port(), kOtherUser, kOtherPassword);
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    anna.archive.AddVariable2("x", "1");
    bruno.archive.AddVariable2("x", "2");
    for (int round = 0; round < 3; ++round) {
        EXPECT_EQ(S(anna.archive.Compute("x*10")), "10");
        EXPECT_EQ(S(bruno.archive.Compute("x*10")), "20");
    }
    EXPECT_EQ(server.Locked([&] { return served.GetPeerUserID(anna.Peer()); }), a);
    EXPECT_EQ(server.Locked([&] { return served.GetPeerUserID(bruno.Peer()); }), b);
}

TEST_F(ServedArchive, ADroppedConnectionLosesItsSessionAndNoOtherOne)
{
    Client anna, bruno;
    const int a = anna.LogIn(Port());
    const int b = bruno.LogIn(Port());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    anna.archive.SetQuilTcpClient(nullptr);
    anna.tcp.SetConnected(false);
    EXPECT_TRUE(Eventually([&] {
        server.PopNewClients();
        return !HasSession(a);
    }));
    EXPECT_TRUE(HasSession(b));
    EXPECT_EQ(bruno.archive.SqlExecuteCount("select * from T"), 3);
}

TEST_F(ServedArchive, APeerRemovesOnlyItsOwnSession)
{
    Client anna, bruno;
    const int a = anna.LogIn(Port());
    const int b = bruno.LogIn(Port());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_EQ(ErrorOf([&] { anna.archive.RemoveUser(b); }), oc::reRefused);
    EXPECT_TRUE(HasSession(b));
    // Whatever peer it names, the request ends the caller's own session.
    EXPECT_TRUE(anna.archive.RemovePeerUser(bruno.Peer()));
    EXPECT_FALSE(HasSession(a));
    EXPECT_TRUE(HasSession(b));
    EXPECT_EQ(ErrorOf([&] { anna.archive.PushVariables(); }), oc::reNotLoggedIn);
    EXPECT_TRUE(bruno.archive.RemoveUser(b));
    EXPECT_FALSE(HasSession(b));
    EXPECT_EQ(ErrorOf([&] { bruno.archive.PushVariables(); }), oc::reNotLoggedIn);
}

TEST_F(ServedArchive, FiveWrongPasswordsMakeTheAddressWait)
{
    server.SetLogFile(ToAnsiString(dir.File("server.log")));
    Client first;
    ASSERT_TRUE(first.Connect(Port()));
    for (int attempt = 0; attempt < TOrtanisServer::kMaxFailedLogins; ++attempt)
        EXPECT_EQ(first.archive.Login("", kUser, "sbagliata"), -1);
    EXPECT_EQ(ErrorOf([&] { first.archive.Login("", kUser, kPassword); }), oc::reRefused);
    // A new connection from the same address waits as well.
    Client second;
    ASSERT_TRUE(second.Connect(Port()));
    EXPECT_EQ(ErrorOf([&] { second.archive.Login("", kUser, kPassword); }), oc::reRefused);
    const std::string log = ReadAll(dir.File("server.log"));
    EXPECT_NE(log.find("login refused\t127.0.0.1:"), std::string::npos);
    EXPECT_EQ(log.find("sbagliata"), std::string::npos);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
}

TEST_F(ServedArchive, FilesNamedByAPeerStayInTheDataFolder)
{
    Client client;
    ASSERT_GE(client.LogIn(Port()), 0);
    TOrtanisClient& peer = client.archive;
    const int h = peer.SqlQuery("select * from T", "");
    ASSERT_GE(h, 0);
    quilbase::clsCInts rows;
    const auto saveText = [&](const char* name) { return peer.SqlSaveToTxt(h, name, false, 0, false, rows, true); };
    for (const char* outside : {"../fuori.qls", "/etc/fuori.qls", "sub/../../fuori.qls", "..\\fuori.qls", "C:fuori.qls"})
        EXPECT_EQ(ErrorOf([&] { peer.ExportArchive(outside, ""); }), oc::reRefused) << outside;
    for (const char* outside : {"/tmp/fuori.txt", "../fuori.txt"}) {
        EXPECT_EQ(ErrorOf([&] { saveText(outside); }), oc::reRefused) << outside;
        EXPECT_EQ(ErrorOf([&] { peer.SqlMergeFromTxt(h, outside, false, true, false, false); }), oc::reRefused);
    }
    EXPECT_EQ(ErrorOf([&] { peer.SetBlob(0, "dati", "/etc/passwd", 0); }), oc::reRefused);
    EXPECT_EQ(ErrorOf([&] { peer.SetBlob(0, "dati", "a/../../b", 0); }), oc::reRefused);
    // Inside the folder of the archive the same operations run.
    EXPECT_TRUE(peer.ExportArchive("copia.qls", ""));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "copia.qls"));
    EXPECT_TRUE(saveText("tabella.txt"));
    EXPECT_TRUE(std::filesystem::exists(dir.path / "tabella.txt"));
    peer.SqlClose(h);
}

TEST_F(ServedArchive, OdbcLinksAndDefinitionsFromAPeerAreRefused)
{
    Client client;
    ASSERT_GE(client.LogIn(Port()), 0);
    TOrtanisClient& peer = client.archive;
    ortanis::clsTableInfo linked = archivetest::Table("Esterna", "Id,Nome", "LT");
    linked.OdbcLink = "db";
    clsStrings items;
    for (const char* item : {"Esterna", "Id,Nome", "LT", "Id", "Nome", "", "db"}) items.AddCopy(item);
    const std::function<void()> refused[] = {
        [&] { peer.LinkODBC(); },
        [&] { peer.CreateTable(linked); },
        [&] { peer.CreateTables(items); },
        [&] { peer.SqlExecute("insert into ZSYSODBC(Name) values('db')"); },
        [&] { peer.QueryStr("select Name from zsysodbc", "x", true); },
    };
    for (const auto& call : refused) EXPECT_EQ(ErrorOf(call), oc::reRefused);
    // Its definitions may be read through a cursor, never written through it.
    const int h = peer.SqlQuery("select * from ZSYSODBC", "");
    ASSERT_GE(h, 0);
    EXPECT_EQ(peer.SqlGetRowCount(h), 0);
    EXPECT_EQ(ErrorOf([&] { peer.SqlNewDataRow(h, false); }), oc::reRefused);
    peer.SqlClose(h);
    // Once closed, its handle number may serve a cursor on another table, which writes.
    const int other = peer.SqlQuery("select * from T", "");
    EXPECT_GE(peer.SqlNewDataRow(other, false), 0);
    peer.SqlClose(other);
    // A server setting lets them through.
    server.Locked([&] { server.SetAllowOdbc(true); });
    EXPECT_EQ(ErrorOf([&] { peer.LinkODBC(); }), oc::reNone);
}

TEST_F(ServedArchive, ConnectingAgainReplacesTheSocketServerAndDisconnectingDropsEveryClient)
{
    EXPECT_FALSE(server.EvaluatePacket(nullptr));
    auto* socketServer = static_cast<clsOrtanisServer*>(server.Socket());
    EXPECT_TRUE(socketServer->OnClientClosed(nullptr));
    EXPECT_FALSE(socketServer->EvaluatePacket(nullptr));
    quilbase::clsIntegers ints;
    clsStrings strings;
    strings.AddCopy("x");
    EXPECT_EQ(server.VirtualFunction(ints, strings), 0);
    EXPECT_EQ(strings.Count(), 1);

    // The old socket server goes with its connections.
    loopback::Connection early;
    ASSERT_TRUE(early.Connect(Port()));
    ASSERT_TRUE(Eventually([&] { return server.ServerThread()->ClientThreadCount() == 1; }));
    server.SetConnected(true);
    ASSERT_TRUE(server.Connected());
    EXPECT_TRUE(early.Ended());
    EXPECT_EQ(server.ServerThread()->ClientThreadCount(), 0);

    loopback::Connection a, b;
    ASSERT_TRUE(a.Connect(Port()));
    ASSERT_TRUE(b.Connect(Port()));
    ASSERT_TRUE(Eventually([&] { return server.ServerThread()->ClientThreadCount() == 2; }));
    server.SetConnected(false);
    EXPECT_FALSE(server.Serving());
    for (loopback::Connection* peer : {&a, &b}) EXPECT_EQ(peer->ReadToEnd(), std::string(512, '\0'));
    EXPECT_EQ(server.GetState(), 0);
}

TEST_F(ServedArchive, AnArchiveThatGoesAwayIsForgotten)
{
    auto archive = std::make_unique<TOrtanisArchive>(nullptr);
    server.SetOrtanisArchive(archive.get());
    server.SetOrtanisArchive(archive.get());
    EXPECT_EQ(server.GetOrtanisArchive(), archive.get());
    archive.reset();
    EXPECT_EQ(server.GetOrtanisArchive(), nullptr);
}

namespace {

// Each client's own table, filled and read in rounds, beside reads of the shared table.
std::string Workload(TOrtanisArchive& archive, int client)
{
    const clsString table = clsString("C") + clsString(std::to_string(client).c_str());
    std::string out = R(archive.CreateTable(archivetest::Table(table.c_str(), "Id,Nome,Valore", "LTL", 0)));
    for (int round = 0; round < 10; ++round) {
        out += R(archive.SqlExecute(clsString("insert into ") + table + "(Nome,Valore) values('n" +
                                    clsString(std::to_string(round).c_str()) + "'," +
                                    clsString(std::to_string(client * round).c_str()) + ")"));
        const int h = archive.SqlQuery(clsString("select * from ") + table + " where Valore>=" +
                                           clsString(std::to_string(client).c_str()),
                                       "");
        out += R(archive.SqlGetRowCount(h));
        archive.SqlLast(h);
        out += R(archive.SqlGetTextFieldByName(h, "Nome", -1)) + R(archive.SqlGetIntFieldByName(h, "Valore", -1));
        archive.SqlClose(h);
        out += R(archive.SqlExecuteCount("select * from T where Gruppo=1"));
        out += R(archive.QueryInt("select Gruppo from T where Nome='b'", 0, false));
    }
    return out + "|";
}

} // namespace

TEST_F(ServedArchive, EightClientsAtOnceGetTheResultsOfASerialRun)
{
    constexpr int kClients = 8;
    TOrtanisArchive local(nullptr);
    Fill(local, dir.File("locale.qls"));
    std::vector<std::string> expected;
    for (int c = 0; c < kClients; ++c) expected.push_back(Workload(local, c));

    std::vector<std::unique_ptr<Client>> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.push_back(std::make_unique<Client>());
        ASSERT_GE(clients.back()->LogIn(Port()), 0);
    }
    std::vector<std::string> results(kClients);
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c)
        threads.emplace_back([&, c] {
            try {
                results[static_cast<size_t>(c)] = Workload(clients[static_cast<size_t>(c)]->archive, c);
            } catch (...) {
                results[static_cast<size_t>(c)] = "exception";
            }
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(results, expected);
}

TEST_F(ServedArchive, SheetRequestsBeyondTheSheetAreRefusedAtOnceAndOthersStillServed)
{
    // Sheet 2 of two rows and columns; there is no sheet 1.
    server.Locked([&] {
        AddSheet(2, "S2");
        return served.FillSheet(2, 2, 2);
    });
    const auto cellsOf = [&] { return server.Locked([&] { return served.SqlExecuteCount("select * from ZSYST_CELLS"); }); };
    ASSERT_EQ(cellsOf(), 4);
    Client hostile, other;
    ASSERT_GE(hostile.LogIn(Port()), 0);
    ASSERT_GE(other.LogIn(Port()), 0);
    const auto ints = [](const char* name, std::vector<int> values) {
        return [code = CodeOf(name), values](clsTcpPacket& p) {
            p.Pack_int(code);
            for (int value : values) p.Pack_int(value);
        };
    };
    const auto merge = [&](int row, int column) {
        return [row, column](clsTcpPacket& p) {
            p.Pack_int(CodeOf("MergeSheetFromCSV"));
            for (int value : {2, row, column}) p.Pack_int(value);
            quilbase::clsCStrings lines;
            lines.AddValue("a;b");
            p.Pack_cstrings(lines);
            p.Pack_char(';');
            p.Pack_char('"');
        };
    };
    constexpr int kMax = INT_MAX;
    struct Case {
        const char* what;
        std::function<void(clsTcpPacket&)> request;
    };
    const Case refused[] = {
        {"insertion on a missing sheet", ints("InsertSheetElements", {1, 0, 0, kMax, 1, 50, 50})},
        {"removal with a negative count", ints("RemoveSheetElements", {2, 1, -5, 1, 1})},
        {"insertion past the cell limit", ints("InsertSheetElements", {2, 1, kMax, 1, 0, 50, 50})},
        {"first column past the size + 1", ints("InsertSheetElements", {2, 1, 0, 4, 1, 50, 50})},
        {"negative insertion count", ints("InsertSheetElements", {2, 1, -1, 1, 2, 50, 50})},
        {"filling past the cell limit", ints("FillSheet", {2, 1000001, 1})},
        {"filling a missing sheet", ints("FillSheet", {1, 2, 2})},
        {"merge past the last row a sheet can have", merge(kMax, 1)},
    };
    for (const Case& c : refused) {
        std::thread request([&] { EXPECT_EQ(Ask(hostile.tcp, c.request), oc::reRefused) << c.what; });
        EXPECT_EQ(other.archive.SqlExecuteCount("select * from T"), 3) << c.what;
        request.join();
        EXPECT_EQ(cellsOf(), 4) << c.what;
    }
    // Inside the sheet they are served.
    ASSERT_EQ(Ask(hostile.tcp, ints("InsertSheetElements", {2, 1, 0, 3, 1, 50, 50})), oc::reNone);
    bool inserted = false;
    hostile.tcp.Packet()->UnPack_bool(inserted);
    EXPECT_TRUE(inserted);
    EXPECT_EQ(cellsOf(), 6);
    EXPECT_EQ(Ask(hostile.tcp, merge(3, 1)), oc::reNone);
    EXPECT_EQ(cellsOf(), 8);
}

TEST_F(ServedArchive, CodesAndSizesThatLeaveNoRoomAreRefusedAndOnesStoredOtherwiseAreLeft)
{
    // Sheet 2 with three row heights, and a folder of the last code in the file loaded.
    server.Locked([&] {
        AddSheet(2, "S2");
        quilbase::clsCInts heights;
        for (const int height : {0, 40, 50}) heights.AddValue(height);
        served.SetSheetColRowDims(2, heights, false);
        served.SqlExecute("insert into ZSYSFOLDERS(Name,Code,Parent) values('Ultima',2147483647,0)");
        ASSERT_TRUE(served.Save(false));
        served.SetConnected(false);
        served.SetConnected(true);
        ASSERT_TRUE(served.GetConnected());
    });
    Client peer;
    ASSERT_GE(peer.LogIn(Port()), 0);
    TOrtanisClient& archive = peer.archive;
    const auto heights = [&] {
        quilbase::clsCInts sizes;
        archive.GetSheetColRowDims(2, sizes, false, 0);
        std::string text;
        for (int i = 0; i < sizes.Count(); ++i) text += (i ? "," : "") + std::to_string(sizes.ValueAt(i));
        return text;
    };
    quilbase::clsCInts noNegation;
    noNegation.AddValue(INT_MIN);
    noNegation.AddValue(5);
    struct Case {
        const char* what;
        std::function<void()> call;
    };
    const Case refused[] = {
        {"a folder of the last code", [&] { archive.AddFolder("Nuova", INT_MAX, 0); }},
        {"the next folder after the last code", [&] { archive.AddFolder("Nuova", -1, 0); }},
        {"a size without a negation", [&] { archive.SetSheetColRowDims(2, noNegation, false); }},
        {"every size without a negation", [&] { archive.DefaultSheetColRowDim(2, false, INT_MIN); }},
        {"rows inserted that high", [&] { archive.InsertSheetElements(2, 1, 1, 1, 0, INT_MIN, 50); }},
    };
    for (const Case& c : refused) EXPECT_EQ(ErrorOf(c.call), oc::reRefused) << c.what;
    EXPECT_EQ(archive.SqlExecuteCount("select * from ZSYSFOLDERS where Code<0 or Name='Nuova'"), 0);
    EXPECT_EQ(heights(), "0,40,50");
    // A statement may store the size (in the first element); hiding it then is refused and
    // leaves it.
    archive.SqlExecute("update ZSYST_SHEETS set RowHeights=-2147483648 where idSheet=2");
    ASSERT_EQ(heights(), "-2147483648,40,50");
    EXPECT_EQ(ErrorOf([&] { archive.HideShowSheetElements(2, 0, 3, 0, 0); }), oc::reRefused);
    EXPECT_EQ(heights(), "-2147483648,40,50");
    EXPECT_TRUE(archive.HideShowSheetElements(2, 2, 1, 0, 0));
    EXPECT_EQ(heights(), "-2147483648,40,-50");
}

TEST_F(ServedArchive, AQueryOrAScriptPastRequestSecondsIsRefusedAndLeavesNoCursorOpen)
{
    EXPECT_EQ(server.GetRequestSeconds(), TOrtanisServer::kDefaultRequestSeconds);
    server.SetRequestSeconds(1);
    Client peer;
    ASSERT_GE(peer.LogIn(Port()), 0);
    const auto cursors = [&] { return server.Locked([&] { return served.Engine()->GetRowSetCount(); }); };
    const int before = cursors();
    const std::string slow = SlowFormula();
    clsStrings script, output;
    script.AddCopy(("set x = " + slow).c_str());
    script.AddCopy("print 'done'");
    struct Case {
        const char* what;
        std::function<void()> request;
    };
    const Case cases[] = {
        {"a query whose condition computes",
         [&] { peer.archive.SqlQuery(("select * from T where Nome={" + slow + "}").c_str(), ""); }},
        {"a query script", [&] { peer.archive.ExecuteScript(script, output); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ErrorOf(c.request), oc::reRefused) << c.what;
        EXPECT_EQ(cursors(), before) << c.what;
        EXPECT_EQ(peer.archive.SqlExecuteCount("select * from T"), 3) << c.what;
    }
}

// ---- the program ----

TEST(BramelProgram, ServesAClientAndSavesTheArchiveOnSigterm)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    {
        TOrtanisArchive archive(nullptr);
        Fill(archive, dir.File("servito.qls"));
        ASSERT_TRUE(archive.Save(false));
    }
    const clsString log = dir.File("bramel.log");
    Program program(ProgramSettings(dir, dir.File("servito.qls")));
    ASSERT_TRUE(program.Started());
    const int port = ListeningPort(log);
    ASSERT_GT(port, 0);
    {
        Client client;
        ASSERT_GE(client.LogIn(port), 0);
        EXPECT_EQ(client.archive.SqlExecuteCount("select * from T"), 3);
        client.archive.SqlExecute("insert into T(Nome,Gruppo) values('d',4)");
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(loopback::kPatienceMs), 0);
    EXPECT_NE(ReadAll(log).find("STOP"), std::string::npos);
    TOrtanisArchive reopened(nullptr);
    reopened.SetArchive(dir.File("servito.qls"));
    reopened.SetConnected(true);
    ASSERT_TRUE(reopened.GetConnected());
    EXPECT_EQ(reopened.SqlExecuteCount("select * from T where Nome='d'"), 1);
}

TEST(BramelProgram, AcknowledgedWritesSurviveAKillOnceTheSaveIntervalHasPassed)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString file = dir.File("servito.qls");
    {
        TOrtanisArchive archive(nullptr);
        Fill(archive, file);
        ASSERT_TRUE(archive.Save(false));
    }
    Program program(ProgramSettings(dir, file, "SaveInterval=1\n"));
    ASSERT_TRUE(program.Started());
    const int port = ListeningPort(dir.File("bramel.log"));
    ASSERT_GT(port, 0);
    Client client;
    ASSERT_GE(client.LogIn(port), 0);
    client.archive.SqlExecute("insert into T(Nome,Gruppo) values('d',4)");
    ASSERT_EQ(client.archive.SqlExecuteCount("select * from T where Nome='d'"), 1) << "the server has it";
    EXPECT_TRUE(Eventually([&] { return RowsNamed(file, "d") == 1; }));
    program.Signal(SIGKILL);
    EXPECT_EQ(program.Wait(loopback::kPatienceMs), 128);
    EXPECT_EQ(RowsNamed(file, "d"), 1);
    EXPECT_EQ(RowsNamed(file, "a"), 1);
}

TEST(BramelProgram, SaysAtStartThatAMissingArchiveWasMadeNewAndWhere)
{
    TempDir dir;
    ScratchCredentials credentials(dir.path);
    const clsString missing = dir.File("nuovo.qls");
    const clsString output = dir.File("output.txt");
    Program program(ProgramSettings(dir, missing), output);
    ASSERT_TRUE(program.Started());
    ASSERT_GT(ListeningPort(dir.File("bramel.log")), 0);
    EXPECT_TRUE(Eventually([&] { return ReadAll(output).find("bramel: serving") != std::string::npos; }));
    EXPECT_NE(ReadAll(output).find(S(missing) + " does not exist; a new, empty archive was made and is saved there"),
              std::string::npos)
        << ReadAll(output);
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(loopback::kPatienceMs), 0);
    EXPECT_TRUE(std::filesystem::exists(missing.c_str()));
}

TEST(BramelProgram, AnswersUsageAndRefusesUnknownArguments)
{
    const auto run = [](std::vector<const char*> arguments) {
        arguments.insert(arguments.begin(), BRAMEL_PROGRAM);
        arguments.push_back(nullptr);
        pid_t pid = -1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned = ::posix_spawn(&pid, BRAMEL_PROGRAM, &actions, nullptr,
                                          const_cast<char* const*>(arguments.data()), environ);
        posix_spawn_file_actions_destroy(&actions);
        int status = 0;
        if (spawned != 0 || ::waitpid(pid, &status, 0) != pid) return -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(run({"--help"}), 0);
    EXPECT_EQ(run({"--porta", "1"}), 2);
    EXPECT_EQ(run({"--config", "/nessuno/bramel.ini"}), 1);
}
