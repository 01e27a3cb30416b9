// clsSocketClient: one connection with a thread of its own. In packet mode a pass sends a
// posted packet or receives one packet and hands it to EvaluatePacket; in text mode it takes a
// posted line or reads what has arrived and hands it to OnText. A connection served by a server
// thread of the TCP components is read by that thread alone: it is marked served, and its own
// body then leaves the socket alone.
#pragma once

#include "clsProtected.h"
#include "clsProtectedStrings.h"
#include "clsSocket.h"
#include "clsTcpPacket.h"
#include "clsThread.h"

#include <atomic>

namespace qsockets {

class clsSocketClient : public clsSocket, public quilbase::clsThread {
public:
    clsSocketClient(clsSocket* parent, int handle, bool packetMode);
    ~clsSocketClient() override;

    virtual bool Execute();
    virtual bool OnText(const clsString& text);
    virtual bool ExtractMessage();
    virtual bool PostText(const clsString& text);
    virtual bool ClearQueues();

    bool Post(const clsString& text) override { return PostText(text); }
    void Run() override { Execute(); }

    bool PacketMode() const { return packetMode_; }

    // A served connection is read by a server thread, never by its own.
    bool Served() const { return served_; }
    void SetServed(bool served) { served_ = served; }
    // True while a server thread uses the connection; the registry then never deletes it.
    bool Busy() const { return busy_; }
    void SetBusy(bool busy) { busy_ = busy; }
    // A connection that has logged in is exempt from the server's idle time-out.
    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

protected:
    bool packetMode_;
    quilbase::clsProtectedStrings textQueue_;
    quilbase::clsProtectedPCollection<clsTcpPacket> packetQueue_{0};
    std::atomic<bool> served_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> loggedIn_{false};
};

} // namespace qsockets
