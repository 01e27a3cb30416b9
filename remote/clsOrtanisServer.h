// clsOrtanisServer: the socket server of a TOrtanisServer. It hands every request that a
// connection receives to the component's dispatcher (ServePacket, which takes the component's
// lock for all but a login's hashing), and turns a closed connection into the removal of its
// peer (the archive drops the peer's session).
// Its connections stamp each packet with their own peer text before it is evaluated, and keep
// the login state the dispatcher leaves in the packet (a connection that logged in is exempt
// from the pre-login limits). Connections that have not logged in hold at most half of the
// slots, and a new connection takes the place of the oldest silent one (of its own address, when
// that address holds all the connections it may).
#pragma once

#include "clsSocketServer.h"

class TOrtanisServer;

class clsOrtanisServer : public qsockets::clsSocketServer {
public:
    // Before login a peer only sends a login request, a few hundred bytes: its frames are kept
    // far below the frame limit, and all the peers not logged in hold a bounded amount together.
    static constexpr int64_t kPreLoginMaxFrame = 64 * 1024;
    static constexpr int64_t kPreLoginBytes = 4 * 1024 * 1024;

    explicit clsOrtanisServer(TOrtanisServer* server);
    ~clsOrtanisServer() override;

    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override;
    void RemoveClient(const quilbase::clsString& peer) override;
    qsockets::clsSocketClient* CreateClient(int handle) override;
    bool OnClientClosed(qsockets::clsSocket* client) override;

private:
    TOrtanisServer* server_;
};
