#include "clsOrtanisServer.h"

#include "OrtanisServer.h"

using qsockets::clsSocket;
using qsockets::clsSocketClient;
using qsockets::clsTcpPacket;
using quilbase::clsString;

namespace {

// A connection read only by its client thread; its own thread stays idle.
class clsOrtanisConnection : public clsSocketClient {
public:
    clsOrtanisConnection(clsSocket* parent, int handle) : clsSocketClient(parent, handle, true) {}
    // Its own thread calls its virtual operations: it ends before this part of it goes.
    ~clsOrtanisConnection() override
    {
        Stop(true);
        Join();
    }

    bool ReceiveAndEvaluate(clsTcpPacket* packet) override
    {
        if (!packet) return false;
        packet->SetPeer(PeerText());
        return clsSocketClient::ReceiveAndEvaluate(packet);
    }

protected:
    // Taken while the request still counts as evaluated, so a login is never mistaken for a
    // silent connection that a new one may replace.
    void Evaluated(clsTcpPacket& packet) override { SetLoggedIn(packet.LoggedIn()); }
};

} // namespace

clsOrtanisServer::clsOrtanisServer(TOrtanisServer* server) : clsSocketServer("127.0.0.1:8080", -1), server_(server)
{
    SetPreLoginMaxFrame(kPreLoginMaxFrame);
    PreLoginBytes().SetLimit(kPreLoginBytes);
    SetPreLoginSlots(MaxClients() / 2);
}

clsOrtanisServer::~clsOrtanisServer() = default;

bool clsOrtanisServer::EvaluatePacket(clsTcpPacket* packet)
{
    if (!server_ || !packet) return false;
    try {
        return server_->ServePacket(packet);
    } catch (...) {
        return false;
    }
}

void clsOrtanisServer::RemoveClient(const clsString& peer)
{
    if (!server_) return;
    server_->Lock();
    try {
        server_->Disconnect(peer);
        clsSocketServer::RemoveClient(peer);
    } catch (...) {
    }
    server_->UnLock();
}

clsSocketClient* clsOrtanisServer::CreateClient(int handle)
{
    return new clsOrtanisConnection(this, handle);
}

bool clsOrtanisServer::OnClientClosed(clsSocket* client)
{
    if (client) RemoveClient(client->PeerText());
    return true;
}
