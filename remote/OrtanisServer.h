// TOrtanisServer: the TCP server component that serves one archive component to remote archive
// clients. Every request of every connection is evaluated here, under the component's lock, on
// the archive (EvaluatePacket), through the same command table as the client's stubs. Each
// connection keeps its own state in its packet object: its peer text, whether it logged in and
// the session id of its login; the archive's current user is switched to that session for each
// request.
//
// Where a request cannot be served, the reply holds only the header and a non-zero error code
// (ortaniscommands::ReplyError), so a client never waits for an answer that does not come. What
// a peer may do is narrower than what the archive offers locally: its logins are rate-limited,
// it removes only its own session, files it names stay inside the server's data folder, and
// ODBC links are refused unless allowed.
#pragma once

#include "OrtanisArchive.h"
#include "QuilTcpServer.h"
#include "clsStrings.h"

#include <atomic>
#include <chrono>
#include <map>
#include <set>
#include <string>

class TOrtanisServer : public TQuilTcpServer {
public:
    static constexpr int kMaxFailedLogins = 5;
    static constexpr int kDefaultLoginPauseSeconds = 60;

    explicit TOrtanisServer(TComponent* owner);
    // A descendant that overrides what its connections call ends them in its own destructor
    // first (SetConnected(false), then CloseSocketServer).
    ~TOrtanisServer() override;
    MIBO_CLASS_NAME(TOrtanisServer, TQuilTcpServer)

    void SetConnected(bool value) override;
    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override;
    bool CreateSocketServer() override;
    bool Disconnect(const quilbase::clsString& peer) override;
    virtual int VirtualFunction(quilbase::clsIntegers& ints, quilbase::clsStrings& strings);

    TOrtanisArchive* GetOrtanisArchive() const { return archive_; }
    void SetOrtanisArchive(TOrtanisArchive* archive);
    int GetState() const { return state_; }
    bool Serving() const { return running_; }

    // The folder that the file names of peers are taken relative to; empty: the archive file's.
    const quilbase::clsString& GetDataFolder() const { return dataFolder_; }
    void SetDataFolder(const quilbase::clsString& folder) { dataFolder_ = folder; }
    quilbase::clsString DataFolder() const;
    // ODBC links and their definitions from peers.
    bool GetAllowOdbc() const { return allowOdbc_; }
    void SetAllowOdbc(bool allow) { allowOdbc_ = allow; }
    // How long an address waits after kMaxFailedLogins failed logins.
    void SetLoginPauseSeconds(int seconds) { loginPause_ = std::chrono::seconds(seconds); }

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    class PeerRules;

    // The reply's error code, 0 when the packet holds a complete reply.
    int Dispatch(int code, qsockets::clsTcpPacket& packet);
    int EvaluateLogin(qsockets::clsTcpPacket& packet);
    int EvaluateRemoval(int code, qsockets::clsTcpPacket& packet);
    // The name as a path in the data folder; empty when it is absolute or climbs out of it.
    quilbase::clsString InDataFolder(const quilbase::clsString& name) const;

    TOrtanisArchive* archive_ = nullptr;
    std::atomic<bool> running_{false};
    int state_ = 0;
    quilbase::clsString dataFolder_;
    bool allowOdbc_ = false;

    struct FailedLogins {
        int count = 0;
        std::chrono::steady_clock::time_point until{};
    };
    // By the peer's address without its port: a new connection must not start the count again.
    std::map<std::string, FailedLogins> failedLogins_;
    std::chrono::seconds loginPause_{kDefaultLoginPauseSeconds};
    // Cursors that peers opened on the ODBC definitions: they may only read them.
    std::set<int> odbcCursors_;
};
