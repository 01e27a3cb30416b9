// What a peer may do to the archive server, each attack made over loopback: frames before login
// and the bytes the peers not logged in hold together, the pre-login deadline, connections from
// one address, the slots of silent connections, long and forged user names, what a login costs
// and whom it holds up, and the files a request may name.
#include "ServerSupport.h"
#include "clsOrtanisServer.h"

#include <gtest/gtest.h>
#include <poll.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

using namespace servertest;
using loopback::Connection;
using loopback::Eventually;
using loopback::VarUInt;
using qsockets::clsTcpPacket;
namespace oc = ortaniscommands;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kPushVariables = oc::CodeOf(oc::PositionOf("PushVariables"));
constexpr uint32_t kMiB = 1024 * 1024;

class ServerPeers : public ::testing::Test {
protected:
    void SetUp() override
    {
        Fill(served, dir.File("servito.qls"));
        server.SetOrtanisArchive(&served);
    }
    void TearDown() override { server.SetConnected(false); }

    // Serving, with the settings the test made before.
    void Serve()
    {
        server.SetConnected(true);
        ASSERT_TRUE(server.Connected());
    }
    int Port() const { return server.ListenPort(); }
    clsOrtanisServer& Sockets() const { return *static_cast<clsOrtanisServer*>(server.Socket()); }

    TempDir dir;
    ScratchCredentials credentials{dir.path};
    TOrtanisArchive served{nullptr};
    RecordingServer server;
};

// The bytes of a frame: its length on the wire, then a block header that declares the unpacked
// size, then zeros up to the length (at least the header's 16 bytes).
std::string Frame(uint32_t wire, uint64_t declared)
{
    std::string body(8, '\0');
    body[0] = 2;
    for (int i = 0; i < 8; ++i) body += static_cast<char>(declared >> (8 * i));
    body.resize(wire, '\0');
    return VarUInt(wire) + body;
}

// Sends the head, then up to size bytes made of the chunk over and over: the bytes the peer
// took before it ended the stream (or stopped taking any for the patience).
size_t Flood(Connection& connection, const std::string& head, const std::string& chunk, size_t size)
{
    if (!connection.Write(head)) return 0;
    size_t sent = 0;
    while (sent < size) {
        pollfd entry{connection.Fd(), POLLOUT, 0};
        if (::poll(&entry, 1, loopback::kPatienceMs) <= 0) break;
        const size_t piece = std::min(chunk.size(), size - sent);
        const ssize_t n = ::send(connection.Fd(), chunk.data(), piece, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
    }
    return sent;
}

// The credentials of the scratch folder, counting the runs of the hash; a run can be held
// until the test lets it go (never longer than the patience).
class CountingCredentials : public clsCredentials {
public:
    CountingCredentials() : clsCredentials(clsCredentials::DefaultPath()) {}

    mutable std::atomic<int> runs{0};
    std::atomic<bool> hold{false};
    mutable std::atomic<bool> holding{false};
    // Runs going on now, and the most there ever were at once.
    mutable std::atomic<int> running{0};
    mutable std::atomic<int> mostRunning{0};

protected:
    bool HashMatches(const std::string& hash, const clsString& password) const override
    {
        ++runs;
        const int now = ++running;
        for (int most = mostRunning; now > most && !mostRunning.compare_exchange_weak(most, now);) {
        }
        if (hold) {
            holding = true;
            Eventually([&] { return !hold; });
            holding = false;
        }
        const bool matches = clsCredentials::HashMatches(hash, password);
        --running;
        return matches;
    }
};

// A peer from another loopback address, with a socket of its own over a raw connection.
class PeerFrom {
public:
    PeerFrom(int port, const char* from)
    {
        Connection connection;
        EXPECT_TRUE(connection.Connect(port, from)) << from;
        socket_ = std::make_unique<qsockets::clsSocket>(nullptr, connection.Release());
        EXPECT_TRUE(qsockets::clsSocketFilterContext::Default().CreateFilter(socket_.get(), false));
    }
    // The session id, -1 when refused; minus the error code of an error reply.
    int LogIn()
    {
        return Ask([](clsTcpPacket& p) {
            p.Pack_int(qsockets::clsSocket::kLoginCode);
            Strings(p, {"", kUser, kPassword});
        });
    }
    // The rows the statement gives, or minus the error code.
    int Count(const char* sql)
    {
        return Ask([&](clsTcpPacket& p) {
            p.Pack_int(kSqlExecuteCount);
            Strings(p, {sql});
        });
    }

private:
    static void Strings(clsTcpPacket& p, std::initializer_list<const char*> texts)
    {
        for (const char* text : texts) p.Pack_string(text);
    }
    int Ask(const std::function<void(clsTcpPacket&)>& fill)
    {
        clsTcpPacket packet;
        packet.Reset();
        fill(packet);
        if (!socket_->SendPacket(&packet) || !socket_->ReceivePacket(&packet)) return -100;
        const int error = packet.UnPack_int();
        return error != 0 ? -error : packet.UnPack_int();
    }

    static constexpr int kSqlExecuteCount = oc::CodeOf(oc::PositionOf("SqlExecuteCount"));
    std::unique_ptr<qsockets::clsSocket> socket_;
};

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (size_t from = 0, end; (end = text.find("\r\n", from)) != std::string::npos; from = end + 2)
        lines.push_back(text.substr(from, end - from));
    return lines;
}

} // namespace

TEST_F(ServerPeers, BeforeLoginAFrameIsAtMost64KiBOnTheWireAndUnpacked)
{
    Serve();
    struct Case {
        const char* what;
        std::string bytes;
        bool refused;
    };
    const Case cases[] = {
        {"64 KiB + 1 on the wire", Frame(65537, 16), true},
        {"64 KiB + 1 declared", Frame(100, 65537), true},
        {"60 MiB announced", VarUInt(60 * kMiB), true},
        {"64 KiB on the wire and declared", Frame(65536, 65536), false},
    };
    for (const Case& c : cases) {
        const int errors = Sockets().Errors();
        Connection peer;
        ASSERT_TRUE(peer.Connect(Port()));
        peer.Write(c.bytes);
        if (c.refused) {
            EXPECT_TRUE(peer.Ended()) << c.what;
            EXPECT_EQ(Sockets().Errors() - errors, 1) << c.what;
        } else {
            // Not a request the server can read, but within the limits: it answers.
            EXPECT_FALSE(peer.Read(1).empty()) << c.what;
        }
    }
    // Once logged in, a peer's frames have the frame limit of every connection.
    Client client;
    ASSERT_GE(client.LogIn(Port()), 0);
    EXPECT_EQ(client.archive.SqlExecuteCount(clsString("select * from T") + std::string(100000, ' ').c_str()), 3);
}

TEST_F(ServerPeers, TwentyPeersSending60MiBFramesBeforeLoginAreClosedUnread)
{
    server.SetConnectionsPerAddress(0);
    Serve();
    const int errors = Sockets().Errors();
    const std::string chunk(kMiB, '\0');
    for (int peer = 0; peer < 20; ++peer) {
        Connection connection;
        ASSERT_TRUE(connection.Connect(Port()));
        // What the socket buffers take on loopback is a few MiB; the server reads none of it.
        EXPECT_LT(Flood(connection, VarUInt(60 * kMiB), chunk, 60 * kMiB), 16u * kMiB) << peer;
        EXPECT_TRUE(connection.Ended()) << peer;
    }
    EXPECT_EQ(Sockets().Errors() - errors, 20);
    Client client;
    EXPECT_GE(client.LogIn(Port()), 0);
}

TEST_F(ServerPeers, PeersNotLoggedInHoldABoundedNumberOfBytesTogether)
{
    Serve();
    EXPECT_EQ(Sockets().PreLoginBytes().Limit(), clsOrtanisServer::kPreLoginBytes);
    Sockets().PreLoginBytes().SetLimit(100000);
    // One peer holds 60,000 bytes with a frame it has not finished ...
    Connection holder;
    ASSERT_TRUE(holder.Connect(Port()));
    ASSERT_TRUE(holder.Write(VarUInt(60000) + std::string(10, '\0')));
    ASSERT_TRUE(Eventually([&] { return Sockets().PreLoginBytes().Held() == 60000; }));
    // ... so another one's frame of the same size does not fit.
    Connection late;
    ASSERT_TRUE(late.Connect(Port()));
    ASSERT_TRUE(late.Write(VarUInt(60000)));
    EXPECT_TRUE(late.Ended());
    // The first frame, once whole, is answered and its bytes go back.
    ASSERT_TRUE(holder.Write(std::string(59990, '\0')));
    EXPECT_FALSE(holder.Read(1).empty());
    EXPECT_TRUE(Eventually([&] { return Sockets().PreLoginBytes().Held() == 0; }));
}

TEST_F(ServerPeers, APeerNotLoggedInIsClosedPreLoginSecondsAfterItOpenedWhateverItSends)
{
    EXPECT_EQ(server.GetPreLoginSeconds(), 30);
    server.SetPreLoginSeconds(1);
    Serve();
    Client member;
    ASSERT_GE(member.LogIn(Port()), 0);
    const auto patience = std::chrono::milliseconds(loopback::kPatienceMs);

    // A peer that asks for what it may not have, again and again: each request is refused, and
    // none of them keeps the connection open.
    Client asking;
    const Clock::time_point askingOpened = Clock::now();
    ASSERT_TRUE(asking.Connect(Port()));
    int answered = 0;
    while (Clock::now() - askingOpened < patience) {
        const int error = Ask(asking.tcp, [](clsTcpPacket& p) { p.Pack_int(kPushVariables); });
        if (error < 0) break;
        EXPECT_EQ(error, oc::reNotLoggedIn);
        ++answered;
        ::usleep(100000);
    }
    const auto askingLasted = Clock::now() - askingOpened;
    EXPECT_GT(answered, 0);
    EXPECT_GE(askingLasted, std::chrono::seconds(1));
    EXPECT_LT(askingLasted, patience);

    // A peer that sends one frame a byte at a time.
    Connection trickling;
    const Clock::time_point tricklingOpened = Clock::now();
    ASSERT_TRUE(trickling.Connect(Port()));
    trickling.Write(VarUInt(1000));
    while (Clock::now() - tricklingOpened < patience && trickling.Write(std::string(1, '\0')) &&
           !trickling.Ended(100)) {
    }
    const auto tricklingLasted = Clock::now() - tricklingOpened;
    EXPECT_GE(tricklingLasted, std::chrono::seconds(1));
    EXPECT_LT(tricklingLasted, patience);

    // The peer that logged in stays, well past the pre-login time.
    EXPECT_EQ(member.archive.SqlExecuteCount("select * from T"), 3);
}

TEST_F(ServerPeers, AnAddressAtItsCapGivesUpItsOldestSilentConnectionToOneThatLogsIn)
{
    EXPECT_EQ(server.GetConnectionsPerAddress(), 16);
    Serve();
    std::vector<Connection> silent(16);
    for (Connection& connection : silent) ASSERT_TRUE(connection.Connect(Port(), "127.0.0.2"));
    ASSERT_TRUE(Eventually([&] { return server.ServerThread()->ClientThreadCount() == 16; }));
    PeerFrom peer(Port(), "127.0.0.2");
    EXPECT_GE(peer.LogIn(), 0);
    EXPECT_EQ(peer.Count("select * from T"), 3);
    EXPECT_TRUE(silent[0].Ended());
    for (size_t i = 1; i < silent.size(); ++i) EXPECT_FALSE(silent[i].Ended(0)) << i;
}

TEST_F(ServerPeers, AnAddressWhosePeersAllLoggedInOrAreBeingCheckedIsRefusedOneMore)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    Serve();
    // 15 logged in, and one whose login is being checked.
    std::vector<std::unique_ptr<PeerFrom>> members;
    for (int i = 0; i < 15; ++i) {
        members.push_back(std::make_unique<PeerFrom>(Port(), "127.0.0.2"));
        ASSERT_GE(members.back()->LogIn(), 0) << i;
    }
    struct Release {
        CountingCredentials& hashes;
        ~Release() { hashes.hold = false; }
    } release{hashes};
    hashes.hold = true;
    PeerFrom checked(Port(), "127.0.0.2");
    auto login = std::async(std::launch::async, [&] { return checked.LogIn(); });
    ASSERT_TRUE(Eventually([&] { return hashes.holding.load(); }));
    Connection late;
    ASSERT_TRUE(late.Connect(Port(), "127.0.0.2"));
    EXPECT_TRUE(late.Ended());
    hashes.hold = false;
    EXPECT_GE(login.get(), 0);
    // All 16 logged in.
    Connection later;
    ASSERT_TRUE(later.Connect(Port(), "127.0.0.2"));
    EXPECT_TRUE(later.Ended());
    for (const auto& member : members) EXPECT_EQ(member->Count("select * from T"), 3);
    EXPECT_EQ(checked.Count("select * from T"), 3);
    // Another address still gets in and is served.
    PeerFrom elsewhere(Port(), "127.0.0.3");
    EXPECT_EQ(elsewhere.Count("select * from T"), -oc::reNotLoggedIn);
}

TEST_F(ServerPeers, SilentConnectionsGiveWayOldestFirstButNeverToALoginBeingChecked)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    Serve();
    struct Release {
        CountingCredentials& hashes;
        ~Release() { hashes.hold = false; }
    } release{hashes};
    hashes.hold = true;
    auto member = std::async(std::launch::async, [&] {
        Client client;
        return client.LogIn(Port());
    });
    ASSERT_TRUE(Eventually([&] { return hashes.holding.load(); }));
    // Half the slots for those not logged in: the member's login being checked and silent ones,
    // 16 from each address; then 16 more, each taking the place of the oldest silent one.
    const int half = Sockets().PreLoginSlots();
    EXPECT_EQ(half, Sockets().MaxClients() / 2);
    std::vector<Connection> silent(static_cast<size_t>(half) + 16);
    for (size_t i = 0; i < silent.size(); ++i)
        ASSERT_TRUE(silent[i].Connect(Port(), ("127.0.0." + std::to_string(2 + i / 16)).c_str())) << i;
    for (size_t i = 0; i < 17; ++i) EXPECT_TRUE(silent[i].Ended()) << i;
    hashes.hold = false;
    EXPECT_GE(member.get(), 0);
    for (size_t i = 17; i < silent.size(); ++i) EXPECT_FALSE(silent[i].Ended(0)) << i;
}

TEST_F(ServerPeers, LongUserNamesAreRefusedUnhashedAndNamesAreLoggedShortOnOneLine)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    server.SetLogFile(ToAnsiString(dir.File("server.log")));
    Serve();
    struct Case {
        std::string user;
        int error;
        int hashed;
    };
    const Case cases[] = {
        {std::string(256, 'a'), oc::reNone, 1},
        {std::string(257, 'a'), oc::reRefused, 0},
        {std::string(60000, 'a'), oc::reRefused, 0},
        {"anna\r\n01/01/2099 00:00:00\tlogin\tfalso", oc::reNone, 1},
    };
    Client client;
    ASSERT_TRUE(client.Connect(Port()));
    for (const Case& c : cases) {
        const int runs = hashes.runs;
        int id = 0;
        EXPECT_EQ(ErrorOf([&] { id = client.archive.Login("", c.user.c_str(), kPassword); }), c.error) << c.user.size();
        if (c.error == oc::reNone) {
            EXPECT_EQ(id, -1);
        }
        EXPECT_EQ(hashes.runs - runs, c.hashed) << c.user.size();
    }
    // The line of "listening", then one short line for each attempt, the line break shown
    // escaped inside its own line.
    const std::vector<std::string> lines = Lines(ReadAll(dir.File("server.log")));
    ASSERT_EQ(lines.size(), 5u);
    for (const std::string& line : lines) EXPECT_LT(line.size(), 360u) << line;
    EXPECT_NE(lines[1].find("\tlogin refused\t127.0.0.1:"), std::string::npos);
    EXPECT_NE(lines[1].find(std::string(256, 'a')), std::string::npos);
    EXPECT_NE(lines[2].find("\tlogin refused (name too long)\t"), std::string::npos);
    EXPECT_NE(lines[3].find("\tlogin refused (name too long)\t"), std::string::npos);
    EXPECT_NE(lines[4].find("\tanna\\x0D\\x0A01/01/2099 00:00:00\\x09login\\x09falso"), std::string::npos) << lines[4];
    struct stat info {};
    ASSERT_EQ(::stat(dir.File("server.log").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ServerPeers, KnownAndUnknownUsersCostOneHashEach)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    Serve();
    struct Case {
        const char* user;
        const char* password;
        bool accepted;
    };
    const Case cases[] = {
        {kUser, "sbagliata", false},
        {"nessuno", "sbagliata", false},
        {"nessuno", kPassword, false},
        {"", kPassword, false},
        {kOtherUser, kOtherPassword, true},
    };
    for (const Case& c : cases) {
        Client client;
        const int runs = hashes.runs;
        EXPECT_EQ(client.LogIn(Port(), c.user, c.password) >= 0, c.accepted) << c.user;
        EXPECT_EQ(hashes.runs - runs, 1) << c.user;
    }
}

TEST_F(ServerPeers, OtherPeersAreServedWhileAPasswordIsHashed)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    Serve();
    Client member;
    ASSERT_GE(member.LogIn(Port()), 0);
    std::future<int> guessing;
    // Let go before the guess is waited for, on every way out.
    struct Release {
        CountingCredentials& hashes;
        ~Release() { hashes.hold = false; }
    } release{hashes};
    hashes.hold = true;
    guessing = std::async(std::launch::async, [&] {
        Client guesser;
        return guesser.LogIn(Port(), kUser, "sbagliata");
    });
    ASSERT_TRUE(Eventually([&] { return hashes.holding.load(); }));
    auto answer = std::async(std::launch::async, [&] { return member.archive.SqlExecuteCount("select * from T"); });
    EXPECT_EQ(answer.wait_for(std::chrono::milliseconds(loopback::kPatienceMs)), std::future_status::ready);
    hashes.hold = false;
    EXPECT_EQ(answer.get(), 3);
    EXPECT_EQ(guessing.get(), -1);
}

TEST_F(ServerPeers, PasswordsAreHashedAFewAtATime)
{
    auto counting = std::make_unique<CountingCredentials>();
    CountingCredentials& hashes = *counting;
    server.SetCredentials(std::move(counting));
    server.SetLoginPauseSeconds(0);
    Serve();
    constexpr int kGuessers = TOrtanisServer::kConcurrentHashes + 2;
    std::vector<std::future<int>> guesses;
    struct Release {
        CountingCredentials& hashes;
        ~Release() { hashes.hold = false; }
    } release{hashes};
    hashes.hold = true;
    for (int guesser = 0; guesser < kGuessers; ++guesser)
        guesses.push_back(std::async(std::launch::async, [&] {
            Client client;
            return client.LogIn(Port(), kUser, "sbagliata");
        }));
    ASSERT_TRUE(Eventually([&] { return hashes.running == TOrtanisServer::kConcurrentHashes; }));
    // The others wait for a turn, however long the first ones take.
    EXPECT_FALSE(Eventually([&] { return hashes.running > TOrtanisServer::kConcurrentHashes; }, 1000));
    hashes.hold = false;
    for (auto& guess : guesses) EXPECT_EQ(guess.get(), -1);
    EXPECT_EQ(hashes.runs, kGuessers);
    EXPECT_EQ(hashes.mostRunning, TOrtanisServer::kConcurrentHashes);
}
