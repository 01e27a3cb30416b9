// clsSocketServer: a listening socket with a registry of the connections it accepted, each a
// clsSocketClient made by the subclass's factory and kept under its peer text. Its own thread
// can run an accept loop that ends when "exit" is posted; the TCP components run their own.
//
// The server's lock guards the registry, the changed flag and Accept. Callbacks (OnClientClosed)
// run outside it, so a subclass may take its component's lock in them without inverting the
// order component lock -> registry lock. Connections are deleted only by RemoveClient and Close,
// from the thread that uses the server; a connection still read by a server thread is shut down
// instead and goes at the next purge.
#pragma once

#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsSocketClient.h"
#include "clsStrings.h"

#include <memory>

namespace qsockets {

class clsSocketServer : public clsSocket, public quilbase::clsThread {
public:
    static constexpr int kDefaultMaxClients = 256;

    clsSocketServer(const clsString& addressText, int handle);
    ~clsSocketServer() override;

    bool Open(const clsString& host, int port, bool blocking, const clsString& binaryLogPath,
              clsSocketFilterContext* context) override;
    void Close() override;

    virtual void RemoveClient(const clsString& peer);
    // The connection for a newly accepted handle (its parent this server), or null to refuse it.
    virtual clsSocketClient* CreateClient(int handle) = 0;
    virtual bool Bind();
    virtual bool Execute();
    virtual bool OnClientClosed(clsSocket* client);

    void Run() override { Execute(); }

    clsSocketClient* Accept();
    int ClientCount();
    // No lock: a caller walking the registry holds Lock() around the walk.
    clsSocketClient* ClientAt(int index);
    bool TakeChanged();
    int ListClients(quilbase::clsStrings& list);
    void PurgeClosed();

    bool Ssl() const { return ssl_; }
    void SetFilterContext(clsSocketFilterContext* context) { filterContext_.reset(context); }

    // One connection past the limit is accepted and closed at once, unless it may take the place
    // of one that has not logged in (PreLoginSlots).
    int MaxClients() const { return maxClients_; }
    void SetMaxClients(int count) { maxClients_ = count; }
    // The slots that connections which have not logged in may hold (0: no share of their own). A
    // new connection that finds them all held, or every slot taken, closes the oldest of them
    // whose request is not being evaluated and takes its place; only when there is none is the
    // new one closed. So silent connections never keep out a peer that logs in.
    int PreLoginSlots() const { return preLoginSlots_; }
    void SetPreLoginSlots(int count) { preLoginSlots_ = count; }
    // The open connections one address may hold (0: no cap). One more from an address that holds
    // them all closes the oldest of them that has not logged in and is not being evaluated, and
    // takes its place; only when there is none is the new one closed.
    int ConnectionsPerAddress() const { return connectionsPerAddress_; }
    void SetConnectionsPerAddress(int count) { connectionsPerAddress_ = count; }
    // The pre-login limits of the connections accepted from now on (clsSocketClient): a
    // connection that has not logged in is closed this long after it opened (0: never), ...
    int PreLoginMs() const { return preLoginMs_; }
    void SetPreLoginMs(int ms) { preLoginMs_ = ms; }
    // ... its frames are at most this long (0: the frame limit of every connection) ...
    int64_t PreLoginMaxFrame() const { return preLoginMaxFrame_; }
    void SetPreLoginMaxFrame(int64_t bytes) { preLoginMaxFrame_ = bytes; }
    // ... and all of them together hold at most this many bytes of frames (0: no cap).
    clsByteBudget& PreLoginBytes() { return preLoginBytes_; }
    // Set when server threads read the connections: Accept marks each one served before its own
    // thread starts.
    void SetServesConnections(bool serves) { servesConnections_ = serves; }

protected:
    bool AnyBusy();

    using Registry = quilbase::clsCollection<clsSocketClient, clsString>;

    bool ssl_ = false;
    Registry clients_{true};
    std::unique_ptr<clsSocketFilterContext> filterContext_;
    bool changed_ = false;
    int maxClients_ = kDefaultMaxClients;
    int connectionsPerAddress_ = 0;
    int preLoginSlots_ = 0;
    int preLoginMs_ = 0;
    int64_t preLoginMaxFrame_ = 0;
    clsByteBudget preLoginBytes_;
    bool servesConnections_ = false;
};

} // namespace qsockets
