// The remote archive client: its command table, the bytes it sends, the same answers remotely as
// locally against the archive server, a scripted server's errors and silence, the switches
// between modes, and the load test.
#include "../components/archive/ArchiveTestSupport.h"
#include "Baseutils.h"
#include "OrtanisClient.h"
#include "OrtanisCommands.h"
#include "QuilTcpServer.h"
#include "ServerSupport.h"
#include "SysUtils.h"
#include "clsSocketServer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace archivetest;
using namespace qsockets;
namespace oc = ortaniscommands;
using servertest::Fill;
using quilbase::clsCInts;
using quilbase::clsStrings;

namespace {

using Evaluator = std::function<bool(clsTcpPacket*)>;

// The archive server with its answers given by a script.
class TestServer : public servertest::RecordingServer {
public:
    // Starts listening at once, so a test can read ListenPort right after construction. Shutdown
    // is called in this destructor, while evaluate_ and the override that calls it still exist; by
    // the time the base destructor runs, both are gone.
    explicit TestServer(Evaluator evaluate) : evaluate_(std::move(evaluate)) { SetConnected(true); }
    ~TestServer() override { Shutdown(); }
    // The script gets the request packet itself and writes its reply into it; its result becomes
    // the result of the evaluation.
    bool EvaluatePacket(clsTcpPacket* packet) override { return evaluate_(packet); }

private:
    Evaluator evaluate_;
};

// The header of a packet made now, and the bytes after it.
clsString Bytes(const std::string& bytes)
{
    // The length is passed explicitly, so zero bytes inside the data are kept.
    clsString out;
    out.SetBytes(bytes.data(), static_cast<int>(bytes.size()));
    return out;
}

// The header's length is measured on a freshly reset packet rather than written here as a number.
// Input shorter than a header makes substr throw; input of exactly that length gives an empty
// string.
std::string AfterHeader(const std::string& bytes)
{
    clsTcpPacket header;
    header.Reset();
    return bytes.substr(static_cast<size_t>(header.Length()));
}

// Writes each entry as key=value; with a missing key shown as empty, so a lone "prima" without a
// key becomes "=prima;". Every entry must have a value, because it is dereferenced directly.
std::string Joined(const clsStrings& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i)
        out += S(list.GetKey(i) ? *list.GetKey(i) : clsString()) + "=" + S(*list.GetValue(i)) + ";";
    return out;
}

// The separator after each number keeps different lists apart: 1 and 23 give "1;23;", while 12 and
// 3 give "12;3;".
std::string Joined(const quilbase::clsCInts& list)
{
    std::string out;
    for (int i = 0; i < list.Count(); ++i) out += std::to_string(list.ValueAt(i)) + ";";
    return out;
}

// A client logged in to the archive server, which serves its own copy of the test archive.
class RemoteArchive : public ::testing::Test {
protected:
    // Both archives are filled alike but in separate files, so a write made through remote and the
    // same write made on local leave them equal. The server must be connected before its port is
    // read, and the link must be up before the login.
    void SetUp() override
    {
        Fill(local, dir.File("locale.qls"));
        Fill(served, dir.File("servito.qls"));
        server.SetOrtanisArchive(&served);
        server.SetConnected(true);
        ASSERT_TRUE(server.Connected());
        remote.SetQuilTcpClient(&tcp);
        tcp.SetHost("127.0.0.1");
        tcp.SetPort(server.ListenPort());
        remote.SetTcpConnected(true);
        ASSERT_TRUE(tcp.Connected());
        ASSERT_GE(remote.Login("", servertest::kUser, servertest::kPassword), 0);
    }
    // Detaches remote while the server and the connection are still alive. A test that gave remote
    // a connection of its own must detach it before its body ends, since TearDown runs after the
    // body's locals are destroyed.
    void TearDown() override { remote.SetQuilTcpClient(nullptr); }

    // The declaration order matters, as members are destroyed in reverse: remote goes before tcp,
    // the server before the served archive it points to, and the archives before the directory
    // holding their files. credentials also needs dir.path already built.
    TempDir dir;
    servertest::ScratchCredentials credentials{dir.path};
    TOrtanisArchive local{nullptr};
    TOrtanisArchive served{nullptr};
    servertest::RecordingServer server;
    TQuilTcpClient tcp{nullptr};
    TOrtanisClient remote{nullptr};
};

} // namespace

// Walks the table by position, checks each name against the archive's own, and requires the codes
// to rise without gaps. Code 0 marks an operation that has no remote code.
TEST(CommandTable, FollowsTheArchiveOrderWithTwoOperationsLeftOut)
{
    int codes = 0;
    int last = 0;
    for (int position = 1; position <= oc::kOperationCount; ++position) {
        const int code = oc::CodeOf(position);
        EXPECT_EQ(oc::kNames[static_cast<size_t>(position)], TOrtanisArchive::OperationName(position));
        if (code == 0) {
            EXPECT_TRUE(oc::kNames[static_cast<size_t>(position)] == "CreateTablesFromStrings" ||
                        oc::kNames[static_cast<size_t>(position)] == "StoreMail");
            continue;
        }
        // While last is 0 no code has been seen, so the first must be 3; after that each is one
        // more than the one before. Positions with code 0 are skipped without using up a number.
        EXPECT_EQ(code, last == 0 ? 3 : last + 1) << position;
        EXPECT_EQ(oc::PositionOfCode(code), position);
        last = code;
        ++codes;
    }
    // The two totals confirm each other: 206 consecutive codes starting at 3 end at 3 + 206 - 1 =
    // 208.
    EXPECT_EQ(codes, 206);
    EXPECT_EQ(last, 208);
    EXPECT_EQ(oc::kNames[static_cast<size_t>(oc::PositionOfCode(37))], "CreateTables");
    EXPECT_EQ(oc::kNames[static_cast<size_t>(oc::PositionOfCode(38))], "SqlGetTableInfo");
    // Two neighbouring codes lead to the same name because the operation has two overloads, so a
    // name alone does not identify a code.
    EXPECT_EQ(oc::kNames[static_cast<size_t>(oc::PositionOfCode(64))], "SqlGetLinkedFields");
    EXPECT_EQ(oc::kNames[static_cast<size_t>(oc::PositionOfCode(65))], "SqlGetLinkedFields");
    for (int code = 0; code <= 209; ++code) {
        // Having a code in the table does not mean it is sent: 4 to 11 and 24 have one and are
        // still refused. That leaves 3, 12 to 23 and 25 to 208. The loop runs to 209 to cover the
        // first value past the end.
        const bool never = code <= 2 || (code >= 4 && code <= 11) || code == 24 || code > 208;
        EXPECT_EQ(oc::IsSent(code), !never) << code;
    }
}

TEST(CommandTable, ValuesTravelAsTheirKinds)
{
    struct Case {
        std::function<void(clsTcpPacket&)> pack;
        std::string bytes;
    };
    // The strings carry explicit lengths because one contains a zero byte. Integers use seven bits
    // per byte, lowest first: 1234, the digits of 12.34, is d2 09, or 82 + 9 * 128, and -1 takes
    // five bytes as an unsigned 32-bit value. The double travels as its decimal text, appended
    // separately so that its leading 0 is not read as part of the hex escape.
    const Case cases[] = {
        {[](clsTcpPacket& p) { oc::PackValue(p, quilbase::clsCurrency(12.34, 2)); },
         std::string("\x10\x15\xd2\x09\x02\x02", 6)},
        {[](clsTcpPacket& p) { oc::PackValue(p, 0.5); }, std::string("\x12\x04\x02\x03", 4) + "0.5"},
        {[](clsTcpPacket& p) { oc::PackValue(p, clsString()); }, std::string("\x04\x02\x00", 3)},
        {[](clsTcpPacket& p) { oc::PackValue(p, -1); }, std::string("\x02\xff\xff\xff\xff\x0f", 6)},
    };
    for (const Case& c : cases) {
        clsTcpPacket packet;
        c.pack(packet);
        EXPECT_EQ(AfterHeader(S(packet)), c.bytes);
    }
    clsTcpPacket packet;
    packet.SetBytes(Bytes(cases[0].bytes)); // no header: read from the start
    quilbase::clsCurrency amount;
    oc::UnPackValue(packet, amount);
    EXPECT_EQ(R(amount), "12.34");
}

TEST_F(RemoteArchive, RequestsAndRepliesHoldTheHeaderCodeAndValuesOnly)
{
    // Drops the login that SetUp sent, so the next recorded request is the one under test. The
    // record is read and cleared under the server's lock.
    server.Locked([&] { server.requests.clear(); });
    EXPECT_EQ(remote.PushVariables(), local.PushVariables());
    const auto requests = server.Locked([&] { return server.requests; });
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(AfterHeader(requests[0]), std::string("\x02\x10", 2));

    clsTcpPacket request;
    // Plays the server's part without a socket: the code is read first, and EvaluateRequest then
    // finds the packet placed at the arguments and replaces its content with the reply. Here the
    // reply is a single integer 0, with no value after it.
    request.Pack_int(22);
    request.Rewind();
    ASSERT_EQ(request.UnPack_int(), 22);
    ASSERT_TRUE(server.Locked([&] { return oc::EvaluateRequest(served, 22, request); }));
    EXPECT_EQ(AfterHeader(S(request)), std::string("\x02\x00", 2));
}

// Runs each case on the remote and the local archive and compares the resulting text. The cases
// share both archives and run in order, so what one changes is still there for those after it,
// equally on both sides.
TEST_F(RemoteArchive, EveryFamilyAnswersAsTheLocalArchive)
{
    struct Case {
        const char* family;
        std::function<std::string(TOrtanisArchive&)> call;
    };
    // Each case that opens a cursor closes it again. The handle is not put into the compared text.
    const auto query = [](TOrtanisArchive& a) { return a.SqlQuery("select * from T", ""); };
    const Case cases[] = {
        {"variables", [](TOrtanisArchive& a) { return R(a.AddVariable2("x", "3")) + R(a.Compute("x*2")); }},
        {"list out",
         [](TOrtanisArchive& a) {
             // The list starts with an old entry, so the comparison also shows whether the remote
             // call clears or keeps earlier content just as the local one does. The other out
             // values below are seeded for the same reason.
             clsStrings names;
             names.AddCopy("vecchio");
             return R(a.ListTables(names, -1, false, true)) + Joined(names);
         }},
        {"table description out",
         [](TOrtanisArchive& a) {
             ortanis::clsTableInfo info;
             info.Widths.AddValue(99);
             return R(a.GetTableInfo("T", info)) + S(info.GetFieldsText()) + S(info.Types) + Joined(info.Widths);
         }},
        {"cursor text and ints",
         [&](TOrtanisArchive& a) {
             const int h = query(a);
             const std::string out = R(a.SqlGetRowCount(h)) + R(a.SqlGetTextFieldByNameRow(h, 2, "Nome", -1)) +
                                     R(a.SqlGetIntFieldByColumn(h, 2, -1)) + R(a.SqlGetFieldTypeByColumn(h, 1));
             a.SqlClose(h);
             return out;
         }},
        {"doubles, currency, dates, u64",
         [&](TOrtanisArchive& a) {
             // 0.125 is exactly one eighth in binary, so its trip as decimal text loses nothing.
             // The row object is compared only as present or absent, not by its value.
             const int h = query(a);
             a.SqlSetCurrentRow(h, 1);
             a.SqlSetDoubleFieldByName(h, "Valore", 0.125, -1);
             const std::string out = R(a.SqlGetDoubleFieldByName(h, "Valore", -1)) +
                                     R(a.SqlGetCurrFieldByName(h, "Valore", -1)) +
                                     R(a.SqlGetU64FieldByColumn(h, 0, -1)) + R(a.SqlGetRowIdObj(h, 1) != 0);
             a.SqlClose(h);
             return out;
         }},
        {"two lists out",
         [&](TOrtanisArchive& a) {
             const int h = query(a);
             clsStrings names;
             clsString types("x");
             const std::string out = R(a.SqlGetFields(h, names, types)) + Joined(names) + S(types);
             a.SqlClose(h);
             return out;
         }},
        {"records out",
         [&](TOrtanisArchive& a) {
             const int h = query(a);
             TOrtanisArchive::clsRecords records;
             std::string out = R(a.SqlGetRecords(h, "Nome,Gruppo", records));
             for (int i = 0; i < records.Count(); ++i) out += Joined(*records.Get(i)) + "|";
             a.SqlClose(h);
             return out;
         }},
        {"search with a compare mode",
         [](TOrtanisArchive& a) {
             clsStrings values, names;
             values.AddCopy("b");
             quilbase::clsCInts hits;
             return R(a.SearchTablesByValues("Nome", values, names, hits, quilbase::scEqual)) +
                    Joined(names) + Joined(hits);
         }},
        {"int lists in",
         [&](TOrtanisArchive& a) {
             const int h = query(a);
             quilbase::clsCInts columns, values;
             columns.AddValue(2);
             values.AddValue(1);
             const std::string out = R(a.SqlFindRowByColumns(h, columns, values, true, false));
             a.SqlClose(h);
             return out;
         }},
        {"text out", [](TOrtanisArchive& a) {
             clsString result("prima");
             return R(a.Solve("1+2", result, false)) + S(result);
         }},
        {"statements", [](TOrtanisArchive& a) {
             // The new row has Gruppo 3, so it does not alter the count of rows where Gruppo is 1.
             // It stays in both archives for the cases below.
             return R(a.SqlExecute("insert into T(Nome,Gruppo) values('d',3)")) +
                    R(a.SqlExecuteCount("select * from T where Gruppo=1")) + R(a.QueryInt("select Gruppo from T", 0, false));
         }},
        {"linked fields by both codes",
         [&](TOrtanisArchive& a) {
             // Covers both overloads of the name, the one that fills a list and the one without
             // it, which have separate codes.
             const int h = query(a);
             clsStrings list;
             const std::string out = R(a.SqlGetLinkedFields(h, list)) + Joined(list) + R(a.SqlGetLinkedFields(h));
             a.SqlClose(h);
             return out;
         }},
        {"no result", [](TOrtanisArchive& a) {
             // Two calls without a result are followed by two with one, so a reply left unread by
             // the former would show in the answers of the latter.
             a.SetOrderBy("T", "Nome");
             a.ClearVariables();
             return R(a.GetTableId("T") > 0) + S(a.GetOption("nessuna"));
         }},
    };
    for (const Case& c : cases) EXPECT_EQ(c.call(remote), c.call(local)) << c.family;
}

TEST_F(RemoteArchive, AnIntListOutHoldsExactlyTheReplysItems)
{
    quilbase::clsCInts ids, expected;
    // If the reply were appended instead of replacing the list, the joined text would start with
    // "7;8;9;".
    for (int stale : {7, 8, 9}) ids.AddValue(stale);
    // Requires at least one match, as two empty lists would prove little.
    ASSERT_GT(local.ListRecords("T", "Gruppo", 1, "Id", expected, "Id"), 0);
    EXPECT_EQ(remote.ListRecords("T", "Gruppo", 1, "Id", ids, "Id"), expected.Count());
    EXPECT_EQ(Joined(ids), Joined(expected));
}

TEST(RemoteClient, AnErrorCodeThrowsItsTextAndLeavesTheOutsAlone)
{
    // The reply is only a nonzero code, with no values after it. The client has to stop at the
    // code and not try to read the list and text it would otherwise expect.
    TestServer server([](clsTcpPacket* packet) {
        packet->Reset();
        packet->Pack_int(7);
        return true;
    });
    TQuilTcpClient tcp(nullptr);
    tcp.SetHost("127.0.0.1");
    tcp.SetPort(server.ListenPort());
    TOrtanisClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    client.SetTcpConnected(true);
    clsStrings names;
    names.AddCopy("prima");
    clsString types("LT");
    try {
        client.SqlGetFields(1, names, types);
        FAIL() << "no exception";
    } catch (quilbase::clsThrowString* error) {
        EXPECT_STREQ(error->Text(), "7");
        // The error is thrown as a pointer, so the handler owns it and must delete it.
        delete error;
    }
    // Both outs still hold what they had before the call; the entry was added without a key, hence
    // the bare equals sign.
    EXPECT_EQ(Joined(names), "=prima;");
    EXPECT_EQ(S(types), "LT");
}

TEST(RemoteClient, ASilentServerGivesNoConnectionAndDropsTheLink)
{
    // Returning false leaves the request without a reply, so the client's read can only end at its
    // deadline, shortened below to 300 ms to keep the test quick.
    TestServer server([](clsTcpPacket*) { return false; });
    TQuilTcpClient tcp(nullptr);
    tcp.SetHost("127.0.0.1");
    tcp.SetPort(server.ListenPort());
    tcp.Socket()->SetReadDeadlineMs(300);
    TOrtanisClient client(nullptr);
    client.SetQuilTcpClient(&tcp);
    client.SetTcpConnected(true);
    ASSERT_TRUE(tcp.Connected());
    try {
        client.SqlExecute("select * from T");
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message().toStdString(), "no connection");
    }
    // With the link closed, a late reply cannot be taken for the answer to the next request.
    EXPECT_FALSE(tcp.Connected());
}

TEST(RemoteClient, LocalOnlyOperationsAreRefusedInTcpMode)
{
    TempDir dir;
    TQuilTcpClient tcp(nullptr);
    TOrtanisClient client(nullptr);
    // Opens a local archive first, then attaches a connection that is never opened. Attaching it
    // is enough to switch the client to TCP mode.
    ASSERT_TRUE(client.New(dir.File("locale.qls"), ""));
    client.SetQuilTcpClient(&tcp);
    try {
        client.SaveAs(dir.File("copia.qls"), false, false);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message().toStdString(), "Function SaveAs is not available in TCP mode!");
    }
    // Not connected: every remote operation fails the same way; the debug log stays local.
    EXPECT_THROW(client.PushVariables(), Exception);
    EXPECT_NO_THROW(client.EnableDebugLog(0));
    // Detaching returns the client to local mode, where the archive opened by New is still there
    // to answer.
    client.SetQuilTcpClient(nullptr);
    EXPECT_EQ(client.PushVariables(), 1);
}

TEST(RemoteClient, ImpostaClientTakesThePortAfterTheColon)
{
    // A missing or empty port falls back to 8000, while text that is not a number gives 0 instead
    // of the default.
    const struct {
        const char* text;
        int port;
    } cases[] = {{"127.0.0.1", 8000}, {"127.0.0.1:", 8000}, {"127.0.0.1:9000", 9000}, {"127.0.0.1:x", 0}};
    for (const auto& c : cases) {
        TQuilTcpClient tcp(nullptr);
        // Limits the wait if some program accepts the connection but sends nothing.
        tcp.Socket()->SetReadDeadlineMs(300);
        TOrtanisClient client(nullptr);
        try {
            client.ImpostaClient(&tcp, c.text, "utente", "parola");
        } catch (...) {
            // whatever answers on that port is not a server of ours
        }
        // Checked even when the call threw: host, port and the attached connection must be set
        // before anything that can fail on the network.
        EXPECT_EQ(tcp.Host().toStdString(), "127.0.0.1") << c.text;
        EXPECT_EQ(tcp.Port(), c.port) << c.text;
        EXPECT_EQ(client.GetQuilTcpClient(), &tcp);
    }
}

TEST_F(RemoteArchive, ImpostaClientLogsInAndTakesTheServersConnectedState)
{
    TQuilTcpClient other(nullptr);
    const std::string address = "127.0.0.1:" + std::to_string(server.ListenPort());
    // Without this, the login from SetUp would be the first recorded request instead of the one
    // made by ImpostaClient.
    server.Locked([&] { server.requests.clear(); });
    EXPECT_TRUE(remote.ImpostaClient(&other, address.c_str(), "utente", "parola"));
    // Moving to another connection closes the previous one.
    EXPECT_FALSE(tcp.Connected());
    EXPECT_TRUE(other.Connected());
    const auto requests = server.Locked([&] { return server.requests; });
    ASSERT_EQ(requests.size(), 2u);
    clsTcpPacket login;
    login.SetBytes(Bytes(requests[0]));
    EXPECT_EQ(login.UnPack_int(), 25);
    // other is a local and is destroyed before TearDown runs, so remote has to let go of it here.
    remote.SetQuilTcpClient(nullptr);
}

TEST_F(RemoteArchive, ConnectingAgainReopensTheLinkAndTellsTheControls)
{
    Receiver control("control");
    // Registered after SetUp has connected, so that first connection is not among the recorded
    // kinds.
    remote.Notifier()->AddClient(&control, kNotifyAllKinds);
    for (int round = 0; round < 2; ++round) {
        // The link is already open in both rounds, so each pass checks that asking again makes a
        // fresh connection rather than doing nothing.
        remote.SetTcpConnected(true);
        EXPECT_TRUE(remote.GetTcpConnected());
        EXPECT_TRUE(tcp.Connected());
        // A new connection is a new peer: it logs in again.
        ASSERT_GE(remote.Login("", servertest::kUser, servertest::kPassword), 0);
        EXPECT_EQ(remote.PushVariables(), local.PushVariables());
    }
    // One notification for each reconnection; the logins and calls in between add none.
    EXPECT_EQ(control.kinds, (std::vector<int>{nmReloaded, nmReloaded}));
    // Attaching the same connection again keeps it open, whereas a different one closes the old
    // link and starts out unconnected.
    remote.SetQuilTcpClient(&tcp);
    EXPECT_TRUE(tcp.Connected());

    TQuilTcpClient other(nullptr);
    remote.SetQuilTcpClient(&other);
    EXPECT_FALSE(tcp.Connected());
    EXPECT_FALSE(remote.GetTcpConnected());
    // Both other and control die before remote does, so each is detached from it first.
    remote.SetQuilTcpClient(nullptr);
    remote.Notifier()->RemoveClient(&control);
}

namespace {

// Records the tables the load test removes and fails one insert when asked.
class WatchedClient : public TOrtanisClient {
public:
    WatchedClient() : TOrtanisClient(nullptr) {}
    int RemoveTable(const clsString& table, bool currentUserOnly) override
    {
        removed.push_back(S(table));
        return TOrtanisClient::RemoveTable(table, currentUserOnly);
    }
    int SqlExecute(const clsString& sql) override
    {
        // Counts calls from construction on, including any made while the archive is filled. Only
        // the call whose number equals failAt throws, in place of running its statement; later
        // calls go through, so a cleanup can still use this method.
        if (++executed == failAt) throw new quilbase::clsThrowString("guasto");
        return TOrtanisClient::SqlExecute(sql);
    }

    std::vector<std::string> removed;
    int executed = 0;
    // The counter is raised before the comparison and starts at 0, so -1 matches no call.
    int failAt = -1;
};

// Searches the joined table names for the load test's marker. It takes the base archive type, so
// it serves a client and the server's own archive alike.
bool HasStressTables(TOrtanisArchive& archive)
{
    clsStrings names;
    archive.ListTables(names, -1, false, true);
    return Joined(names).find("_DUMMY_STRESS_") != std::string::npos;
}

} // namespace

TEST(Stress, RunsOnAMarkedArchiveAndLeavesNoTableBehind)
{
    TempDir dir;
    WatchedClient client;
    Fill(client, dir.File("prova.qls"));
    int events = 0;
    client.SetOnStress([&](TObject* sender, int, int, int, int) {
        EXPECT_EQ(sender, &client);
        ++events;
    });
    // An unmarked archive must be refused before any work is done, which the absence of events
    // confirms.
    EXPECT_FALSE(client.Stress(20, 0, 5)) << "not marked";
    EXPECT_EQ(events, 0);
    client.MarkStressArchive(client.GetArchive());
    // A fixed seed makes the run repeatable.
    client.SeedStress(12345);
    EXPECT_TRUE(client.Stress(20, 0, 5));
    EXPECT_GT(events, 0);
    EXPECT_FALSE(HasStressTables(client));
    // An empty name must never reach RemoveTable, and the three rows counted below show that the
    // ordinary table T came through the run unchanged.
    for (const std::string& name : client.removed) EXPECT_FALSE(name.empty());
    EXPECT_EQ(client.SqlExecuteCount("select * from T"), 3);
}

TEST(Stress, CleansUpWhenAnOperationThrows)
{
    TempDir dir;
    WatchedClient client;
    Fill(client, dir.File("prova.qls"));
    client.MarkStressArchive(client.GetArchive());
    client.SeedStress(7);
    // Set after Fill, so filling the archive cannot trigger the failure. The run must then return
    // false, not let the exception out, and still remove its tables.
    client.failAt = 15;
    EXPECT_FALSE(client.Stress(20, 0, 5));
    EXPECT_FALSE(HasStressTables(client));
}

TEST_F(RemoteArchive, StressRunsThroughTheServer)
{
    // The name is that of the served file without its extension; it is marked and then selected
    // through the client before the run.
    remote.MarkStressArchive("servito");
    remote.SetArchive("servito");
    remote.SeedStress(99);
    EXPECT_TRUE(remote.Stress(20, 0, 5));
    // Looks directly into the served archive, not through the client, and does so under the
    // server's lock because the server works on the same object.
    EXPECT_FALSE(server.Locked([&] { return HasStressTables(served); }));
}
