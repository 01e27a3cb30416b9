// clsSocketClient: one connection with a thread of its own. In packet mode a pass sends a
// posted packet or receives one packet and hands it to EvaluatePacket; in text mode it takes a
// posted line or reads what has arrived and hands it to OnText. A connection served by a server
// thread of the TCP components is read by that thread alone: it is marked served, and its own
// body then leaves the socket alone.
//
// Until it logs in, a connection of a server lives by the server's pre-login limits: it is
// closed at a deadline counted from its opening, whatever it sends, its frames are smaller, and
// the bytes they hold are taken from a budget that every such connection of the server shares.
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
    // A connection that has logged in is exempt from the pre-login limits.
    bool LoggedIn() const { return loggedIn_; }
    void SetLoggedIn(bool loggedIn) { loggedIn_ = loggedIn; }

    // Set before the connection is served. A frame limit of 0 keeps the connection's own; a
    // null budget limits nothing.
    void SetPreLoginLimits(Clock::time_point deadline, int64_t maxFrame, clsByteBudget* budget);
    // When a connection that has not logged in is closed; the latest time point when never.
    Clock::time_point PreLoginDeadline() const { return preLoginDeadline_; }

protected:
    FrameRules NextFrameRules() override;

    bool packetMode_;
    quilbase::clsProtectedStrings textQueue_;
    quilbase::clsProtectedPCollection<clsTcpPacket> packetQueue_{0};
    std::atomic<bool> served_{false};
    std::atomic<bool> busy_{false};
    std::atomic<bool> loggedIn_{false};
    Clock::time_point preLoginDeadline_ = Clock::time_point::max();
    int64_t preLoginMaxFrame_ = 0;
    clsByteBudget* preLoginBudget_ = nullptr;
};

} // namespace qsockets
