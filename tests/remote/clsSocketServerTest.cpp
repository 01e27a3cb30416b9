// The socket server on its own: binding, its own accept loop and "exit", the registry, purging
// closed clients and closing.
#include "../QuilBase/CapturedStdout.h"
#include "Loopback.h"
#include "clsSocketServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using namespace qsockets;
using namespace quilbase;
using loopback::Connection;
using loopback::Eventually;

namespace {

// Runs a clsSocketServer with no TQuilTcpServer around it. In the first test Start launches the
// server's own thread, which binds, accepts connections and registers the clients CreateClient
// makes; Bind publishes the chosen port so the test's thread knows where to connect. After "Exit"
// ends that loop, the test works on the registry directly, and OnClientClosed records what
// PurgeClosed hands on. The other tests call Open themselves and never start the thread.
class PlainServer : public clsSocketServer {
public:
    explicit PlainServer(const char* address) : clsSocketServer(address, -1) {}
    ~PlainServer() override
    {
        // The thread calls Bind and CreateClient of this class, so it has to end before this part
        // of the object goes.
        Stop(true);
        Join();
    }
    clsSocketClient* CreateClient(int handle) override { return new clsSocketClient(this, handle, false); }
    bool Bind() override
    {
        const bool bound = clsSocketServer::Bind();
        // Read after the base class has bound: until then the address text still holds the
        // requested port 0.
        if (bound) port = static_cast<int>(AddressText().AfterLast(':').ToUInt64(0));
        return bound;
    }
    bool OnClientClosed(clsSocket* client) override
    {
        closed.push_back(client->PeerText().c_str());
        return true;
    }

    // Written by the server's thread and polled by the test's, hence atomic; 0 means not bound
    // yet.
    std::atomic<int> port{0};
    std::vector<std::string> closed;
};

} // namespace

TEST(clsSocketServer, OwnAcceptLoopRegistersClientsAndEndsOnExit)
{
    CapturedStdout out;
    PlainServer server("127.0.0.1:0");
    ASSERT_TRUE(server.Start());
    ASSERT_TRUE(Eventually([&] { return server.port != 0; }));
    Connection a, b;
    ASSERT_TRUE(a.Connect(server.port));
    ASSERT_TRUE(b.Connect(server.port));
    ASSERT_TRUE(Eventually([&] { return server.ClientCount() == 2; }));
    EXPECT_TRUE(server.Post("Exit"));
    ASSERT_TRUE(Eventually([&] { return !server.IsRunning(); }));
    EXPECT_TRUE(server.IsOpen()); // leaving the loop does not close the listening socket
    clsStrings list;
    ASSERT_EQ(server.ListClients(list), 2);
    // One address, two ports: two entries.
    EXPECT_NE(list.ValueAt(0).Compare(list.ValueAt(1), scExact), 1);
    EXPECT_TRUE(list.ValueAt(0).StartsWith("127.0.0.1:"));

    // An aborted client leaves the listing at once but stays registered, so the list gives 1 while
    // ClientCount is still 2.
    server.ClientAt(0)->Abort();
    EXPECT_EQ(server.ListClients(list), 1);
    server.PurgeClosed();
    ASSERT_EQ(server.closed.size(), 1u);
    EXPECT_EQ(server.ClientCount(), 2); // the base server only hands them on

    // Taking the mark clears it. It is taken before Close so that the next true can come from
    // Close alone.
    EXPECT_TRUE(server.TakeChanged());
    server.Close();
    EXPECT_EQ(server.ClientCount(), 0);
    EXPECT_FALSE(server.IsOpen());
    EXPECT_TRUE(server.TakeChanged());
    EXPECT_FALSE(server.TakeChanged());
    EXPECT_TRUE(a.Ended());
    const std::string log = out.Text();
    for (const char* line : {"listening on 127.0.0.1:", "serving incoming client request...", "accepted: 127.0.0.1:",
                             "client 127.0.0.1:", "closing server..."})
        EXPECT_NE(log.find(line), std::string::npos) << line;
}

TEST(clsSocketServer, BindsToLoopbackUnlessToldOtherwise)
{
    struct Case {
        const char* host;
        bool opens;
        const char* bound;
    };
    // An empty host binds to loopback, all interfaces have to be asked for by address, and a name
    // that is not a dotted address does not open.
    const Case cases[] = {
        {"", true, "127.0.0.1:"},
        {"0.0.0.0", true, "0.0.0.0:"},
        {"localhost", false, ""},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so a line printed by an earlier one cannot satisfy the
        // check.
        CapturedStdout out;
        PlainServer server("");
        EXPECT_EQ(server.Open(c.host, 0, true, clsString(), nullptr), c.opens) << c.host;
        if (c.opens) {
            EXPECT_TRUE(server.PeerText().StartsWith(c.bound)) << c.host;
        }
        server.Close();
        const std::string log = out.Text();
        if (c.opens) {
            EXPECT_NE(log.find(std::string("bound to ") + c.bound), std::string::npos) << log;
        }
    }
}

TEST(clsSocketServer, PortOf443IsMarkedInTheConnectingLine)
{
    CapturedStdout out;
    PlainServer server("");
    // The result is ignored on purpose: whether anything listens on that port does not matter, as
    // the mark follows from the port number.
    server.Open("127.0.0.1", 443, false, clsString(), nullptr);
    EXPECT_TRUE(server.Ssl());
    server.Close();
    EXPECT_NE(out.Text().find("# connecting to 127.0.0.1:443 SSL\n"), std::string::npos);
}
