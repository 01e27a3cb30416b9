// clsOrtanisServer: the socket server of a TOrtanisServer. It hands every request that a
// connection receives to the component's dispatcher under the component's lock, and turns a
// closed connection into the removal of its peer (the archive drops the peer's session).
// Its connections stamp each packet with their own peer text before it is evaluated, and keep
// the login state the dispatcher leaves in the packet (a connection that logged in is exempt
// from the idle time-out).
#pragma once

#include "clsSocketServer.h"

class TOrtanisServer;

class clsOrtanisServer : public qsockets::clsSocketServer {
public:
    explicit clsOrtanisServer(TOrtanisServer* server);
    ~clsOrtanisServer() override;

    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override;
    void RemoveClient(const quilbase::clsString& peer) override;
    qsockets::clsSocketClient* CreateClient(int handle) override;
    bool OnClientClosed(qsockets::clsSocket* client) override;

private:
    TOrtanisServer* server_;
};
