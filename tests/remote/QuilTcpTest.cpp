// The TCP components over loopback: a test server that echoes requests, many clients at once,
// dropping and notifying clients, status texts, the log file, the binary packet log, and the
// client as the archive component's log client.
#include "Loopback.h"
#include "OrtanisArchive.h"
#include "QuilTcpClient.h"
#include "QuilTcpServer.h"
#include "TempDir.h"
#include "clsSocketServer.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QRegularExpression>
#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

using namespace qsockets;
using namespace quilbase;
using loopback::Connection;
using loopback::Eventually;

namespace {

// Runs the TCP components in one process over loopback, with real sockets and threads. EchoServer
// installs an EchoSocketServer bound to port 0, so the system picks a free port, which ListenPort
// reads back and ClientOf connects to. A request reaches EchoSocketServer::EvaluatePacket on a
// serving thread, which takes the owner's lock and passes the packet to
// EchoServer::EvaluatePacket; that rewrites the same packet as the reply. Because serving happens
// on other threads, tests poll with Eventually before they rely on a connection being registered.
// PollingServer needs no such wait: the test's own thread drives it through ReadFromSocket.
class EchoSocketServer : public clsSocketServer {
public:
    EchoSocketServer(TQuilTcpBase* owner, bool refuse, int maxClients, int preLoginMs)
        : clsSocketServer("127.0.0.1:0", -1), owner_(owner), refuse_(refuse)
    {
        SetMaxClients(maxClients);
        if (preLoginMs > 0) SetPreLoginMs(preLoginMs);
    }
    ~EchoSocketServer() override
    {
        // Stopped and joined here, while this class's overrides and members still exist; a thread
        // that ran on past this destructor would find the base class's versions of the virtual
        // functions.
        Stop(true);
        Join();
    }
    clsSocketClient* CreateClient(int handle) override
    {
        // A null return refuses the connection, which the socket server then closes without
        // registering it. The last argument puts the accepted client in packet mode.
        return refuse_ ? nullptr : new clsSocketClient(this, handle, true);
    }
    bool EvaluatePacket(clsTcpPacket* packet) override
    {
        if (!packet) return false;
        // The owner's lock is held for the whole evaluation, so requests from different
        // connections are evaluated one after the other.
        owner_->Lock();
        bool reply = false;
        // An exception that escaped would skip UnLock and leave the owner locked for every later
        // request. Swallowed here, it leaves reply false.
        try {
            reply = owner_->EvaluatePacket(packet);
        } catch (...) {
        }
        owner_->UnLock();
        return reply;
    }

private:
    // Not owned, and used by every request, so the owner has to outlive the serving of requests.
    TQuilTcpBase* owner_;
    bool refuse_;
};

// Answers an int and a text with the int plus one and the same text.
class EchoServer : public TQuilTcpServer {
public:
    // The server is listening when the constructor returns. The three settings are initialised
    // before the body runs because SetConnected(true) calls CreateSocketServer, which reads them.
    // A preLoginMs of 0 leaves the socket server's own pre-login time as it is.
    explicit EchoServer(bool refuse = false, int maxClients = 64, int preLoginMs = 0)
        : TQuilTcpServer(nullptr), refuse_(refuse), maxClients_(maxClients), preLoginMs_(preLoginMs)
    {
        SetHost("127.0.0.1");
        SetConnected(true);
    }
    ~EchoServer() override
    {
        // The server thread is ended in this destructor and not left to the base class, because
        // its requests end in this class's EvaluatePacket.
        Destroying();
        serverThread_.reset();
    }
    bool CreateSocketServer() override
    {
        SetSocketServer(new EchoSocketServer(this, refuse_, maxClients_, preLoginMs_));
        return true;
    }
    void SetConnected(bool value) override
    {
        // The socket server has to be in place before the base class connects: without one,
        // TQuilTcpServer stays unconnected. On the way down the clients are dropped first, while
        // the server is still connected.
        if (value) CreateSocketServer();
        else Disconnect("*");
        TQuilTcpBase::SetConnected(value);
        // Resumed last, once the base class has finished connecting. The thread may be missing,
        // hence the test for null.
        if (value && serverThread_) serverThread_->Resume();
    }
    bool EvaluatePacket(clsTcpPacket* packet) override
    {
        // The request's length is taken now, because the packet is emptied below and reused for
        // the answer.
        CountRead(packet->Length());
        // Values come out in the order the client packed them, the int and then the text, and both
        // are copied out before Reset discards them.
        const int number = packet->UnPack_int();
        clsString text;
        packet->UnPack_string(text);
        packet->Reset();
        const int answer = number + 1;
        packet->Pack_int(answer);
        packet->Pack_string(text);
        // Counted after both values are packed, so the length is that of the finished answer, the
        // same one the client measures on receipt.
        CountWrite(packet->Length());
        return true;
    }
    int ListenPort() const { return static_cast<int>(Socket()->AddressText().AfterLast(':').ToUInt64(0)); }
    // The cast holds because CreateSocketServer installs nothing but an EchoSocketServer, which is
    // a clsSocketServer.
    clsSocketServer* Server() const { return static_cast<clsSocketServer*>(Socket()); }

private:
    bool refuse_;
    int maxClients_;
    int preLoginMs_;
};

// Returns the client whether or not it got through; a caller that needs to know asks Connected().
// The server must already be listening, since its port is read here.
std::unique_ptr<TQuilTcpClient> ClientOf(const EchoServer& server)
{
    auto client = std::make_unique<TQuilTcpClient>(nullptr);
    client->SetHost("127.0.0.1");
    client->SetPort(server.ListenPort());
    client->SetConnected(true);
    return client;
}

} // namespace

TEST(QuilTcpServer, ServesManyClientsAtOnceAndCountsWhatTheyExchange)
{
    constexpr int kClients = 32;
    constexpr int kTrips = 200;
    EchoServer server;
    ASSERT_TRUE(server.Connected());
    // Atomic because all client threads add to them at the same time.
    std::atomic<int64_t> bytesSent{0}, bytesReceived{0};
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int c = 0; c < kClients; ++c) {
        // The client's number is captured by value, since the loop goes on changing it. The rest
        // is captured by reference, which holds because the threads are joined before those locals
        // go.
        threads.emplace_back([&, c] {
            auto client = ClientOf(server);
            if (!client->Connected()) {
                // A client that never connects counts all its 200 trips as wrong, so the final
                // check fails instead of passing on fewer exchanges.
                wrong += kTrips;
                return;
            }
            clsTcpPacket* packet = client->Packet();
            for (int i = 0; i < kTrips; ++i) {
                packet->Reset();
                packet->Pack_int(i);
                clsString text = "client ";
                // Each text is unique: client 3 on trip 17 sends "client 3017". The factor 1000
                // keeps the clients' ranges apart while kTrips stays at or below 1000, so a reply
                // handed to the wrong client is noticed.
                text += clsString(std::to_string(c * 1000 + i).c_str());
                packet->Pack_string(text);
                // Measured before sending, because GetPacket puts the reply in this same packet.
                bytesSent += packet->Length();
                if (!client->SendPacket(packet, true) || !client->GetPacket(packet)) {
                    ++wrong;
                    return;
                }
                bytesReceived += packet->Length();
                clsString back;
                const int number = packet->UnPack_int();
                packet->UnPack_string(back);
                // Compare answers 0 when the texts differ, the reverse of strcmp, so 0 counts as
                // wrong here.
                if (number != i + 1 || back.Compare(text, scExact) == 0) ++wrong;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    EXPECT_EQ(wrong, 0);
    // 32 clients with 200 trips make 6400 packets each way. No polling is needed: the server
    // counts a request and its answer before the answer leaves, so the totals are complete once
    // every client has its last reply.
    EXPECT_EQ(server.PacketsRead(), kClients * kTrips);
    EXPECT_EQ(server.PacketsWrite(), kClients * kTrips);
    EXPECT_EQ(server.BytesRead(), bytesSent);
    EXPECT_EQ(server.BytesWrite(), bytesReceived);
}

TEST(QuilTcpServer, ShutdownWithClientsConnectedEndsAtOnce)
{
    auto server = std::make_unique<EchoServer>();
    std::vector<std::unique_ptr<TQuilTcpClient>> clients;
    for (int c = 0; c < 32; ++c) clients.push_back(ClientOf(*server));
    // A client's connect can succeed before the server has accepted it. Without this wait the
    // shutdown might meet fewer than 32 serving threads.
    ASSERT_TRUE(Eventually([&] { return server->ServerThread()->ClientThreadCount() == 32; }));
    const auto start = std::chrono::steady_clock::now();
    server.reset();
    // A guard against hanging: the clients never send and have no deadline, so a shutdown that
    // waited for them before closing their sockets would never end.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

TEST(QuilTcpServer, DisconnectWritesTheZeroBlockToEveryClient)
{
    EchoServer server;
    Connection a, b;
    ASSERT_TRUE(a.Connect(server.ListenPort()));
    ASSERT_TRUE(b.Connect(server.ListenPort()));
    ASSERT_TRUE(Eventually([&] { return server.ServerThread()->ClientThreadCount() == 2; }));
    // A peer text that matches nobody still returns true and sends nothing: the exact 512 bytes
    // checked below leave no room for a second block.
    EXPECT_TRUE(server.Disconnect("nobody:1"));
    EXPECT_TRUE(server.Disconnect("*"));
    for (Connection* peer : {&a, &b}) {
        // Reading to the end of the stream checks two things at once: the block is all that was
        // sent, and the connection was closed after it.
        const std::string received = peer->ReadToEnd();
        EXPECT_EQ(received, std::string(512, '\0'));
    }
}

TEST(QuilTcpServer, NotifyClientsSendsTheNotice)
{
    EchoServer server;
    Connection peer;
    ASSERT_TRUE(peer.Connect(server.ListenPort()));
    ASSERT_TRUE(Eventually([&] { return server.Server()->ClientCount() == 1; }));
    EXPECT_TRUE(server.NotifyClients(1, "archivio chiuso"));
    // One byte is enough for the length prefix as long as the compressed notice is shorter than
    // 128 bytes; from 128 on the prefix takes two.
    const std::string prefix = peer.Read(1);
    ASSERT_EQ(prefix.size(), 1u);
    // The cast to unsigned char keeps a prefix byte of 128 or more from turning into a negative
    // size.
    const std::string body = peer.Read(static_cast<unsigned char>(prefix[0]));
    clsString bytes;
    bytes.SetBytes(body.data(), static_cast<int>(body.size()));
    // The frame body travels compressed, so it has to be expanded before any value can be
    // unpacked.
    ASSERT_TRUE(bytes.DecompressLZ());
    clsTcpPacket notice;
    notice.SetBytes(bytes);
    // The notice holds the int 2, then the number given to NotifyClients, then its text, and is
    // read in that order.
    EXPECT_EQ(notice.UnPack_int(), 2);
    EXPECT_EQ(notice.UnPack_int(), 1);
    clsString text;
    notice.UnPack_string(text);
    EXPECT_STREQ(text.c_str(), "archivio chiuso");
}

TEST(QuilTcpServer, RefusedConnectionsAreClosedAndNeverRegistered)
{
    // The first pass has the factory refuse everyone; the second accepts but allows a single
    // client, so the second connection is one too many.
    for (const bool refuse : {true, false}) {
        EchoServer server(refuse, 1);
        Connection first, second;
        ASSERT_TRUE(first.Connect(server.ListenPort()));
        if (!refuse) {
            // The first client must hold the one place before the second arrives, or the second
            // could take it.
            ASSERT_TRUE(Eventually([&] { return server.Server()->ClientCount() == 1; }));
        }
        // Connecting succeeds even for a client about to be refused, because the system completes
        // the connection before the server decides. The refusal shows as the stream ending.
        ASSERT_TRUE(second.Connect(server.ListenPort()));
        // The factory's refusal closes every connection; the limit closes the one past it.
        EXPECT_TRUE(second.Ended()) << refuse;
        if (refuse) {
            EXPECT_TRUE(first.Ended());
        }
        EXPECT_EQ(server.Server()->ClientCount(), refuse ? 0 : 1);
        clsStrings list;
        EXPECT_EQ(server.GetClientsList(list), refuse ? 0 : 1);
    }
}

TEST(QuilTcpServer, ConnectionsThatNeverLogInAreClosedAfterThePreLoginTime)
{
    // A pre-login time of 300 ms; the other two arguments repeat the defaults.
    EchoServer server(false, 64, 300);
    Connection silent;
    ASSERT_TRUE(silent.Connect(server.ListenPort()));
    EXPECT_TRUE(silent.Ended());
    // Finished connection threads are reaped.
    EXPECT_TRUE(Eventually([&] { return server.ServerThread()->ClientThreadCount() == 0; }));
}

TEST(QuilTcpServer, ClosedConnectionsArePurgedAndReported)
{
    EchoServer server;
    auto client = ClientOf(server);
    ASSERT_TRUE(Eventually([&] { return server.Server()->ClientCount() == 1; }));
    // Asking clears the mark: one new client gives true once, then false until something changes
    // again.
    EXPECT_TRUE(server.PopNewClients());
    EXPECT_FALSE(server.PopNewClients());
    clsStrings list;
    ASSERT_EQ(server.GetClientsList(list), 1);
    EXPECT_TRUE(list.ValueAt(0).StartsWith("127.0.0.1:"));
    client->SetConnected(false);
    // The list leaves out a closed client although the registry still holds it: 0 here, while
    // ClientCount is still 1 below.
    ASSERT_TRUE(Eventually([&] { return server.GetClientsList(list) == 0; }));
    server.Server()->PurgeClosed(); // the base server hands closed clients on and keeps them
    EXPECT_EQ(server.Server()->ClientCount(), 1);
}

TEST(QuilTcpServer, StatusTextsOfTheThreads)
{
    // The text is the state's name followed by the number in brackets. A state without a name
    // leaves just the space, and a number outside the known states gives "unknow", spelled that
    // way.
    EXPECT_EQ(TBaseThread::StatusMessageOf(TH_READ_WAIT, 12), "waiting for read (12)");
    EXPECT_EQ(TBaseThread::StatusMessageOf(TH_CLOSING, 3), " (3)");
    EXPECT_EQ(TBaseThread::StatusMessageOf(TH_LAST, 0), " (0)");
    EXPECT_EQ(TBaseThread::StatusMessageOf(99, 1), "unknow (1)");
    EXPECT_EQ(TBaseThread::StatusMessageOf(TH_IDLE, 0), "idle (0)");

    EchoServer server;
    auto client = ClientOf(server);
    clsTcpPacket* packet = client->Packet();
    packet->Reset();
    packet->Pack_int(1);
    packet->Pack_string("x");
    ASSERT_TRUE(client->SendPacket(packet, true));
    ASSERT_TRUE(client->GetPacket(packet));
    clsStrings list;
    ASSERT_EQ(server.GetClientsList(list), 1);
    // A list entry carries more than the address; the part before the first '+' is the peer text
    // by which StatusMessage finds the connection.
    const clsString peer = list.ValueAt(0).FirstToken('+');
    // The 1 stands for the one request served. The client can have its reply before the serving
    // thread is back to waiting, hence the polling.
    EXPECT_TRUE(Eventually([&] { return server.StatusMessage(peer) == "waiting for read (1)"; }));
    EXPECT_EQ(server.StatusMessage("10.9.9.9:1"), "");
}

TEST(QuilTcpServer, LogWritesOneLinePerTextOnlyWithAFileThatOnlyItsOwnerReads)
{
    TempDir dir;
    EchoServer server;
    // With no log file set, the text is dropped and the folder stays empty.
    server.Log("nessun file");
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
    server.SetLogFile(dir.File("server.log").c_str());
    server.Log("uno");
    server.Log("due");
    const QString text = QString::fromLatin1(ReadAll(dir.File("server.log")).c_str());
    // Each line is a date, a time, a tab, the text and CR LF. The anchors at both ends rule out a
    // third line.
    const QRegularExpression lines(
        "^\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\tuno\r\n\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d:\\d\\d\tdue\r\n$");
    EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();
    // Made private, and made so when an older file was readable by others.
    const auto mode = [&](const char* name) {
        // Zeroed first, so if stat fails the mode comes out as 0 and the comparison with 0600
        // fails.
        struct stat info {};
        ::stat(dir.File(name).c_str(), &info);
        return info.st_mode & 0777;
    };
    EXPECT_EQ(mode("server.log"), 0600u);
    // The temporary stream is closed at the end of this statement, so the file exists before its
    // mode is changed.
    std::ofstream(dir.File("vecchio.log").c_str()) << "prima\r\n";
    ::chmod(dir.File("vecchio.log").c_str(), 0644);
    server.SetLogFile(dir.File("vecchio.log").c_str());
    server.Log("tre");
    EXPECT_EQ(mode("vecchio.log"), 0600u);
}

TEST(QuilTcpServer, BinaryLogHoldsOneRecordPerRequestAndNoPassword)
{
    TempDir dir;
    const clsString logPath = dir.File("packets.bin");
    EchoServer server;
    server.SetBinaryLogFile(logPath.c_str());
    // The constructor has already connected once, before the log had a path. Connecting again
    // creates a new socket server on a newly chosen port, so the client has to be made after this
    // line.
    server.SetConnected(true);
    auto client = ClientOf(server);
    clsTcpPacket* packet = client->Packet();
    std::string firstRequest;
    // Both requests carry the same text and differ in their code, so the code alone decides
    // whether the text is kept out of the log.
    for (int code : {7, clsSocket::kLoginCode}) {
        packet->Reset();
        packet->Pack_int(code);
        packet->Pack_string("segreta");
        // Copied before sending, because the reply replaces the packet's content.
        if (code == 7) firstRequest.assign(packet->c_str(), static_cast<size_t>(packet->Length()));
        ASSERT_TRUE(client->SendPacket(packet, true));
        ASSERT_TRUE(client->GetPacket(packet));
    }
    client.reset();
    server.SetConnected(false); // closes the log
    const std::string log = ReadAll(logPath);
    // A record is four marker bytes, the packet's length in the frames' variable-length form, the
    // packet as sent, and two closing bytes.
    const std::string record1 = std::string("\x01\x01\x01\x01", 4) + loopback::VarUInt(firstRequest.size()) +
                                firstRequest + std::string("\x01\x02", 2);
    // Has to stop the test when it fails: taking substr from beyond the end of a shorter log would
    // throw.
    ASSERT_GE(log.size(), record1.size());
    EXPECT_EQ(log.substr(0, record1.size()), record1);
    const std::string rest = log.substr(record1.size());
    EXPECT_EQ(rest.substr(0, 4), std::string("\x01\x01\x01\x02", 4));
    EXPECT_EQ(rest.find("segreta"), std::string::npos);
    EXPECT_NE(rest.find(clsSocket::kRedacted), std::string::npos);
    EXPECT_EQ(rest.substr(rest.size() - 2), std::string("\x01\x02", 2));
    struct stat info {};
    ASSERT_EQ(::stat(logPath.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(QuilTcpBase, WithoutSocketEveryOperationFails)
{
    TQuilTcpServer server(nullptr);
    clsTcpPacket packet;
    EXPECT_FALSE(server.SendPacket(&packet, true));
    EXPECT_FALSE(server.GetPacket(&packet));
    EXPECT_FALSE(server.SendMessage(AnsiString("x")));
    EXPECT_TRUE(server.GetMessage().isEmpty());
    EXPECT_FALSE(server.PingServer());
    // Connecting has no effect here, because the base CreateSocketServer makes no server and
    // returns false.
    server.SetConnected(true);
    EXPECT_FALSE(server.Connected());
    EXPECT_FALSE(server.NotifyClients(1, "x"));
    EXPECT_FALSE(server.PopNewClients());
    EXPECT_FALSE(server.CreateSocketServer());
    clsStrings list;
    // The entry shows that, without a socket, GetClientsList returns 0 and leaves the caller's
    // list as it was.
    list.AddCopy("kept");
    EXPECT_EQ(server.GetClientsList(list), 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_FALSE(server.GetLocked());
    server.Lock();
    EXPECT_TRUE(server.GetLocked());
    server.UnLock();
    EXPECT_FALSE(server.GetLocked());
}

TEST(QuilTcpClient, SendsRawTextAndReadsWhatIsReady)
{
    loopback::Listener listener;
    TQuilTcpClient client(nullptr);
    client.SetHost("127.0.0.1");
    client.SetPort(listener.Port());
    client.SetConnected(true);
    ASSERT_TRUE(client.Connected());
    Connection peer = listener.Accept();
    // An empty text and a null packet are turned down even though the connection is open.
    EXPECT_FALSE(client.SendMessage(AnsiString()));
    EXPECT_FALSE(client.SendPacket(nullptr, true));
    EXPECT_TRUE(client.GetMessage().isEmpty()); // nothing ready: empty at once
    EXPECT_TRUE(client.SendMessage(AnsiString("riga")));
    EXPECT_EQ(peer.Read(4), "riga");
    // The length is given explicitly so the zero byte in the middle is sent too. GetMessage then
    // returns what stands before that zero, "ab".
    peer.Write(std::string("ab\0cd", 5));
    // GetMessage does not wait for data, so the bytes must have arrived before it is called.
    ASSERT_TRUE(Eventually([&] { return client.Socket()->WaitReadable(false); }));
    EXPECT_EQ(client.GetMessage(), "ab");
    // Connecting again closes and reopens.
    client.SetConnected(true);
    EXPECT_TRUE(client.Connected());
    EXPECT_TRUE(peer.Ended());
    EXPECT_TRUE(listener.Accept().Fd() >= 0);
}

TEST(QuilTcpClient, CarriesTheArchiveComponentsOperationLog)
{
    TempDir dir;
    loopback::Listener listener;
    TQuilTcpClient client(nullptr);
    client.SetHost("127.0.0.1");
    client.SetPort(listener.Port());
    TOrtanisArchive archive(nullptr);
    ASSERT_TRUE(archive.New(dir.File("log.qls"), ""));
    archive.SetTcpLog(&client);
    archive.SqlQuery("select * from Nessuna", ""); // not connected: nothing sent
    client.SetConnected(true);
    Connection peer = listener.Accept();
    archive.SqlQuery("select * from Condomini", "");
    // The query is 23 characters long. It is the first thing the peer reads, so the query made
    // before connecting was not kept and sent later.
    EXPECT_EQ(peer.Read(23), "select * from Condomini");
    archive.SetTcpLog(nullptr);
}

namespace {

// Answers every request with its own bytes.
class PollingServer : public TQuilTcpBase {
public:
    PollingServer() : TQuilTcpBase(nullptr) {}
    bool EvaluatePacket(clsTcpPacket* packet) override
    {
        ++evaluated;
        // Added without a Reset, so the reply is the request's own bytes followed by this string,
        // 8 bytes longer than the request.
        packet->Pack_string("reply");
        return true;
    }
    int evaluated = 0;
    // Opens the base class's counters to the test: 0 packets read, 1 bytes read, 2 packets
    // written, 3 bytes written. Other indexes fall outside the array.
    int64_t Counted(int which) const
    {
        const int64_t counters[] = {packetsRead_, bytesRead_, packetsWrite_, bytesWrite_};
        return counters[which];
    }
};

} // namespace

TEST(QuilTcpBase, ReadFromSocketServesOneRequestAndCountsIt)
{
    loopback::Listener listener;
    clsSocket socket(nullptr, -1);
    ASSERT_TRUE(socket.Open("127.0.0.1", listener.Port(), true, clsString(), nullptr));
    Connection peer = listener.Accept();
    PollingServer server;

    clsTcpPacket request;
    request.Pack_int(4);
    clsString body;
    // The frame is built by hand as a client would send it: the packet's bytes are compressed,
    // then preceded by the compressed length.
    body.SetBytes(request.Buffer(), request.Length());
    body.CompressLZ(false);
    peer.Write(loopback::VarUInt(body.Length()) + std::string(body.c_str(), body.Length()));
    clsTcpPacket packet;
    ASSERT_TRUE(server.ReadFromSocket(&socket, &packet));
    EXPECT_EQ(server.evaluated, 1);
    // The lock taken for the evaluation has been given back by the time the call returns.
    EXPECT_EQ(server.GetLocked(), false);
    EXPECT_EQ(server.Counted(0), 1);
    EXPECT_EQ(server.Counted(1), request.Length());
    EXPECT_EQ(server.Counted(2), 1);
    EXPECT_EQ(server.Counted(3), request.Length() + 8); // the reply's string value: 04 02 05 "reply"
    const std::string reply = peer.Read(1);
    ASSERT_EQ(reply.size(), 1u);
    EXPECT_EQ(peer.Read(static_cast<unsigned char>(reply[0])).size(), static_cast<size_t>(reply[0]));

    // A frame cut short by the peer's close: true, nothing evaluated, nothing counted.
    peer.Write(loopback::VarUInt(50) + "short");
    // Five of the fifty announced bytes have been sent, so the end of the stream falls inside the
    // frame.
    peer.Close();
    EXPECT_TRUE(server.ReadFromSocket(&socket, &packet));
    EXPECT_EQ(server.evaluated, 1);
    EXPECT_EQ(server.Counted(0), 1);
    EXPECT_FALSE(server.ReadFromSocket(&socket, &packet)); // closed now
}
