// One socket: the wire frames and their limits, raw writes in pieces, the address texts, and a
// socket that was never opened.
#include "Loopback.h"
#include "clsSocket.h"
#include "clsTcpPacket.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

using namespace qsockets;
using namespace quilbase;
using loopback::Connection;
using loopback::Listener;
using loopback::VarUInt;

namespace {

// Exercises one clsSocket at a time against a raw loopback peer, so a test can put exact bytes on
// the wire and look at exactly what comes out. ConnectedPair supplies both ends, and
// PacketWithBody finds packets whose frames have a chosen size. Writes pass through the socket's
// filter, where RecordingFilter notes the size of each piece and HeldFilter stops a sender midway
// so that another thread can act meanwhile. Failure cases check the result of the call and then
// that the socket has closed itself.
std::string Bytes(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

struct ConnectedPair {
    Listener listener;
    clsSocket socket{nullptr, -1};
    Connection peer;

    ConnectedPair()
    {
        // The system completes the connection in the listener's queue, so a single thread can open
        // first and accept afterwards.
        EXPECT_TRUE(socket.Open("127.0.0.1", listener.Port(), true, clsString(), nullptr));
        peer = listener.Accept();
    }
};

// A packet whose compressed frame body is exactly the given size.
bool PacketWithBody(int body, clsTcpPacket& packet)
{
    // A fixed seed gives the same texts on every run. Random bytes hardly compress, so the body
    // grows with the text and the wanted size turns up within the 64 extra sizes tried.
    std::mt19937 random(7);
    for (int size = 0; size < body + 64; ++size) {
        std::string text(static_cast<size_t>(size), ' ');
        for (char& c : text) c = static_cast<char>(random());
        packet.Reset();
        clsString value;
        value.SetBytes(text.data(), size);
        packet.Pack_string(value);
        clsString compressed;
        // A copy is compressed, to learn the size the frame will have; the packet itself stays
        // uncompressed for the caller to send.
        compressed.SetBytes(packet.Buffer(), packet.Length());
        compressed.CompressLZ(false);
        if (compressed.Length() == body) return true;
    }
    // No size tried gave exactly this body; the packet then holds the last attempt.
    return false;
}

class RecordingFilter : public clsSocketFilter {
public:
    using clsSocketFilter::clsSocketFilter;
    int Write(const char* data, int length) override
    {
        // Notes the length asked for, not how much of it the base class manages to write.
        pieces.push_back(length);
        return clsSocketFilter::Write(data, length);
    }
    std::vector<int> pieces;
};

// Holds every write until released, as a sender stopped by the scheduler in the middle of a frame.
class HeldFilter : public clsSocketFilter {
public:
    using clsSocketFilter::clsSocketFilter;
    int Write(const char* data, int length) override
    {
        {
            // The lock covers the waiting and ends before the real write, which therefore runs
            // without it.
            std::unique_lock<std::mutex> lock(mutex_);
            entered_ = true;
            changed_.notify_all();
            // Waiting on the flag and not on the notification alone means that a Release that came
            // first is not lost and a spurious wake-up does not let the write through.
            changed_.wait(lock, [&] { return released_; });
        }
        return clsSocketFilter::Write(data, length);
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex_);
        changed_.wait(lock, [&] { return entered_; });
    }
    void Release()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool entered_ = false;
    // Never set back, so writes after the release pass straight through.
    bool released_ = false;
};

} // namespace

TEST(clsSocket, ADescriptorClosedUnderASenderStaysItsOwnUntilTheSenderIsDone)
{
    ConnectedPair pair;
    auto* filter = new HeldFilter(&clsSocketFilterContext::Default(), &pair.socket);
    pair.socket.SetFilter(filter);
    // Kept now, because after Close the socket no longer gives this number.
    const int fd = pair.socket.Handle();
    // Starts as true so that the false expected at the end can only come from WriteBytes.
    bool written = true;
    std::thread sender([&] { written = pair.socket.WriteBytes("abc", 3, true); });
    // Close must fall while the sender is inside the filter's Write; without this wait it could
    // come before the write began.
    filter->WaitEntered();
    // As the reading thread does when the peer goes away.
    pair.socket.Close();
    EXPECT_FALSE(pair.socket.IsOpen());
    // fcntl with F_GETFD fails on a closed descriptor, so it tells whether the number is still in
    // use.
    EXPECT_NE(::fcntl(fd, F_GETFD), -1) << "closed under the sender";
    // The system hands out the lowest free number, so a new socket would receive this very
    // descriptor had it been released.
    const int next = ::socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_NE(next, fd) << "the next connection would take the sender's descriptor";
    ::close(next);
    EXPECT_TRUE(pair.peer.Ended()) << "the stream ends at once all the same";
    filter->Release();
    sender.join();
    // The held write resumes on a stream that has already been ended, and so fails.
    EXPECT_FALSE(written);
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1) << "the last use closes it";
}

TEST(clsSocket, FramesCarryTheirBodyLengthInFront)
{
    struct Case {
        int body;
        std::string prefix;
    };
    // Seven bits go in each byte, lowest first, with the top bit set when more follow. 127 fits in
    // 7F; 128 needs 80 01; 300 is 2 * 128 + 44, giving AC (44 with the top bit) and 02.
    for (const Case& c : {Case{127, "\x7F"}, Case{128, "\x80\x01"}, Case{300, "\xAC\x02"}}) {
        ConnectedPair pair;
        clsTcpPacket packet;
        ASSERT_TRUE(PacketWithBody(c.body, packet)) << c.body;
        const std::string sent = Bytes(packet);
        ASSERT_TRUE(pair.socket.SendPacket(&packet));
        const std::string frame = pair.peer.Read(c.prefix.size() + c.body);
        ASSERT_EQ(frame.size(), c.prefix.size() + c.body);
        EXPECT_EQ(frame.substr(0, c.prefix.size()), c.prefix) << c.body;
        // The same frame coming back is read as the same packet, past its header.
        pair.peer.Write(frame);
        clsTcpPacket back;
        ASSERT_TRUE(pair.socket.ReceivePacket(&back));
        EXPECT_EQ(Bytes(back), sent);
        // Reading starts at 14, just past the header, so the first unpack gives the packet's first
        // own value.
        EXPECT_EQ(back.ReadPosition(), 14);
    }
}

TEST(clsSocket, LargeWritesGoOutInPiecesOfAtMostOneMebibyte)
{
    ConnectedPair pair;
    auto* filter = new RecordingFilter(&clsSocketFilterContext::Default(), &pair.socket);
    pair.socket.SetFilter(filter);
    const int size = 3 * 1048576;
    std::string received;
    // The peer reads on a thread of its own while the data is sent; otherwise the system's buffers
    // would fill and the write could not finish.
    std::thread reader([&] { received = pair.peer.Read(size); });
    const std::vector<char> data(size, 'x');
    EXPECT_TRUE(pair.socket.WriteBytes(data.data(), size, true));
    reader.join();
    EXPECT_EQ(received.size(), static_cast<size_t>(size));
    // Three is the minimum for 3 MiB; a write that the system accepts in part adds more pieces.
    ASSERT_GE(filter->pieces.size(), 3u);
    for (int piece : filter->pieces) EXPECT_LE(piece, 1048576);
}

TEST(clsSocket, EmptyFrameGivesAnEmptyPacket)
{
    ConnectedPair pair;
    // A single zero byte is a length of 0 with no body. It counts as a received packet, and with
    // no header to skip the read position stays at 0.
    pair.peer.Write(std::string(1, '\0'));
    clsTcpPacket packet;
    ASSERT_TRUE(pair.socket.ReceivePacket(&packet));
    EXPECT_EQ(packet.Length(), 0);
    EXPECT_EQ(packet.ReadPosition(), 0);
}

TEST(clsSocket, PeerThatClosesEndsTheConnection)
{
    ConnectedPair pair;
    pair.peer.Close();
    clsTcpPacket packet;
    // The failed read also closes this side, which the next two checks rely on.
    EXPECT_FALSE(pair.socket.ReceivePacket(&packet));
    EXPECT_FALSE(pair.socket.IsOpen());
    EXPECT_FALSE(pair.socket.WriteBytes("x", 1, true)); // closed: false at once
}

TEST(clsSocket, FramesBeyondTheLimitsCloseTheConnection)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    // The frame's own length, 16, is well below the limit of 4096, so it is the size declared
    // inside the body that has to be refused.
    std::string hugeDeclared = VarUInt(16) + std::string("\x02\0\0\0\0\0\0\0", 8) + std::string("\0\0\0\x40\0\0\0\0", 8);
    // 4097 is one past the limit, the five-byte length is the largest 32 bits can hold, and six
    // bytes are more than a 32-bit length ever takes.
    const Case cases[] = {
        {"length over the limit", VarUInt(4097) + "abc"},
        {"largest length", std::string("\xFF\xFF\xFF\xFF\x0F", 5)},
        {"length of six bytes", std::string("\x80\x80\x80\x80\x80\x01", 6)},
        {"declared size over the limit", hugeDeclared},
    };
    for (const Case& c : cases) {
        ConnectedPair pair;
        pair.socket.SetMaxFrame(4096);
        pair.peer.Write(c.bytes);
        clsTcpPacket packet;
        EXPECT_FALSE(pair.socket.ReceivePacket(&packet)) << c.name;
        EXPECT_FALSE(pair.socket.IsOpen()) << c.name;
        // One bad frame counts as one error, whichever check refused it.
        EXPECT_EQ(pair.socket.Errors(), 1) << c.name;
        EXPECT_TRUE(pair.peer.Ended()) << c.name;
    }
}

TEST(clsSocket, FrameMustArriveWithinTheReadDeadline)
{
    ConnectedPair pair;
    pair.socket.SetReadDeadlineMs(200);
    // Ten of the hundred announced bytes arrive and the peer then stays open, so it is the 200 ms
    // deadline and not the end of the stream that closes the connection.
    pair.peer.Write(VarUInt(100) + "only ten b");
    clsTcpPacket packet;
    EXPECT_FALSE(pair.socket.ReceivePacket(&packet));
    EXPECT_FALSE(pair.socket.IsOpen());
    EXPECT_EQ(pair.socket.Errors(), 1);
}

TEST(clsSocket, AddressTextsGiveHostAndPort)
{
    struct Case {
        const char* text;
        const char* address;
        const char* peer;
    };
    const Case cases[] = {
        {"127.0.0.1:8080", "127.0.0.1:8080", "127.0.0.1:8080"},
        {":9000", "127.0.0.1:9000", "127.0.0.1:9000"},
        {"10.0.0.5", "10.0.0.5:8080", "10.0.0.5:8080"},
        {"10.0.0.5:porta", "10.0.0.5", "10.0.0.5:0"},
    };
    for (const Case& c : cases) {
        clsSocket socket(nullptr, -1);
        socket.SetAddressText(c.text);
        EXPECT_STREQ(socket.AddressText().c_str(), c.address) << c.text;
        EXPECT_STREQ(socket.PeerText().c_str(), c.peer) << c.text;
        EXPECT_FALSE(socket.IsOpen());
    }
}

TEST(clsSocket, OnlyDottedAddressesAreConnectedTo)
{
    Listener listener;
    for (const char* host : {"localhost", "", "127.0.0.one"}) {
        clsSocket socket(nullptr, -1);
        EXPECT_FALSE(socket.Open(host, listener.Port(), true, clsString(), nullptr)) << host;
        EXPECT_FALSE(socket.IsOpen());
    }
    // No attempt reached the listener, although "localhost" would normally lead to it; the host
    // texts were turned down before connecting.
    EXPECT_FALSE(listener.Pending());
}

TEST(clsSocket, OpenOfAnOpenSocketDoesNotReconnect)
{
    ConnectedPair pair;
    EXPECT_STREQ(pair.socket.PeerText().c_str(), ("127.0.0.1:" + std::to_string(pair.listener.Port())).c_str());
    // Opening again reports success and keeps the existing connection; the listener sees no second
    // one.
    EXPECT_TRUE(pair.socket.Open("127.0.0.1", pair.listener.Port(), true, clsString(), nullptr));
    EXPECT_FALSE(pair.listener.Pending());
}

TEST(clsSocket, NeverOpenedSocketAnswersEveryOperation)
{
    clsSocket socket(nullptr, -1);
    clsTcpPacket packet;
    // Compared after the failed receive, to show that the packet is left untouched.
    const std::string before = Bytes(packet);
    EXPECT_FALSE(socket.ReceivePacket(&packet));
    EXPECT_EQ(Bytes(packet), before);
    EXPECT_FALSE(socket.SendPacket(&packet));
    EXPECT_FALSE(socket.SendPacket(nullptr));
    EXPECT_FALSE(socket.IsOpen());
    EXPECT_FALSE(socket.IsHealthy());
    EXPECT_FALSE(socket.WaitReadable(false));
    EXPECT_FALSE(socket.WaitWritable(false));
    EXPECT_FALSE(socket.WriteBytes("x", 1, false));
    // Writing nothing succeeds even without a connection, while the single byte above fails.
    EXPECT_TRUE(socket.WriteBytes("", 0, false));
    EXPECT_TRUE(socket.ReadText(false).IsEmpty());
    EXPECT_TRUE(socket.ReadString(4, false).IsEmpty());
    // With nothing to read, the caller's fallback character comes back.
    EXPECT_EQ(socket.ReadByte(false, 'd'), 'd');
    uint32_t length = 7;
    EXPECT_FALSE(socket.ReadLength(length, false));
    EXPECT_FALSE(socket.ReceiveAndEvaluate(&packet));
    EXPECT_EQ(socket.GetFilter(), nullptr);
}
