// A connection that serves itself: its own thread hands lines to OnText in text mode and sends
// posted texts as packets in packet mode; queues cleared before the start send nothing.
#include "../QuilBase/CapturedStdout.h"
#include "Loopback.h"
#include "clsSocketClient.h"
#include "clsTcpPacket.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

using namespace qsockets;
using namespace quilbase;
using loopback::Connection;
using loopback::Eventually;
using loopback::Listener;

namespace {

std::string Bytes(const clsString& s) { return std::string(s.c_str(), static_cast<size_t>(s.Length())); }

class LineClient : public clsSocketClient {
public:
    using clsSocketClient::clsSocketClient;
    ~LineClient() override
    {
        Stop(true);
        Join();
    }
    bool OnText(const clsString& text) override
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(Bytes(text));
        return true;
    }
    std::vector<std::string> Lines()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> lines_;
};

// A client socket connected to a loopback server, the server's end a plain socket of its own.
struct ClientAndServer {
    CapturedStdout log; // the shared log's lines stay out of the test's output
    Listener listener;
    std::unique_ptr<clsSocket> server;
    std::unique_ptr<LineClient> client;

    explicit ClientAndServer(bool packetMode)
    {
        Connection clientEnd;
        EXPECT_TRUE(clientEnd.Connect(listener.Port()));
        server = std::make_unique<clsSocket>(nullptr, listener.Accept().Release());
        client = std::make_unique<LineClient>(nullptr, clientEnd.Release(), packetMode);
        EXPECT_TRUE(clsSocketFilterContext::Default().CreateFilter(server.get(), false));
        EXPECT_TRUE(clsSocketFilterContext::Default().CreateFilter(client.get(), false));
    }
    // The server's end goes first, so a client thread waiting for bytes sees the stream end.
    ~ClientAndServer()
    {
        server->Close();
        client.reset();
    }

    // The string value a received packet holds after its header, or "" when none arrived.
    std::string ReceiveText()
    {
        clsTcpPacket packet;
        if (!server->ReceivePacket(&packet)) return "";
        clsString text;
        packet.UnPack_string(text);
        return Bytes(text);
    }
};

} // namespace

TEST(clsSocketClient, TextModeHandsWhatArrivesToOnText)
{
    ClientAndServer pair(false);
    LineClient& client = *pair.client;
    ASSERT_TRUE(client.Start());
    ASSERT_TRUE(pair.server->WriteString("buongiorno\r\n", true));
    ASSERT_TRUE(Eventually([&] { return !client.Lines().empty(); }));
    EXPECT_EQ(client.Lines(), std::vector<std::string>{"buongiorno\r\n"});
}

TEST(clsSocketClient, PostedTextLeavesAsOnePacketFrame)
{
    ClientAndServer pair(true);
    LineClient& client = *pair.client;
    ASSERT_TRUE(client.PostText("prima"));
    ASSERT_TRUE(client.PostText("seconda"));
    ASSERT_TRUE(client.Start());

    clsTcpPacket packet;
    ASSERT_TRUE(pair.server->ReceivePacket(&packet));
    const std::string bytes = Bytes(packet);
    // Header (the int 97, then a date-time of eight bytes), then the string value alone.
    ASSERT_EQ(bytes.size(), 14u + 8u);
    EXPECT_EQ(bytes.substr(0, 6), std::string("\x02\x61\x13\x04\x02\x08", 6));
    EXPECT_EQ(bytes.substr(14), std::string("\x04\x02\x05prima", 8));
    // The next frame starts right after: the second text is its own packet.
    EXPECT_EQ(pair.ReceiveText(), "seconda");
}

TEST(clsSocketClient, ClearedQueueSendsNothingOnceStarted)
{
    ClientAndServer pair(true);
    LineClient& client = *pair.client;
    ASSERT_TRUE(client.PostText("scartato"));
    EXPECT_TRUE(client.ClearQueues());
    // Queued behind the cleared one, were it still there.
    ASSERT_TRUE(client.PostText("tenuto"));
    ASSERT_TRUE(client.Start());
    EXPECT_EQ(pair.ReceiveText(), "tenuto");
}
