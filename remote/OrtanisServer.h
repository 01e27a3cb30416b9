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
//
// A login's password is hashed before the lock is taken (ServePacket): hashing takes long, and
// the requests of the other peers must not wait for it. Nor may a peer's computation hold them
// for long: each request of a logged-in peer runs on a budget of time (RequestSeconds) that the
// engine's computations heed, and a computation cut short answers code 3.
//
// While the archive's last save failed, a peer may only read it or ask for a save: any other
// request is refused, so that nothing is acknowledged that cannot reach the disk. A request
// whose list counts more items than bytes follow is refused before any work.
#pragma once

#include "OrtanisArchive.h"
#include "QuilTcpServer.h"
#include "clsCredentials.h"
#include "clsStrings.h"

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <set>
#include <string>
#include <vector>

class TOrtanisServer : public TQuilTcpServer {
public:
    static constexpr int kMaxFailedLogins = 5;
    static constexpr int kDefaultLoginPauseSeconds = 60;
    static constexpr int kDefaultPreLoginSeconds = 30;
    static constexpr int kDefaultConnectionsPerAddress = 16;
    static constexpr int kDefaultRequestSeconds = 5;
    // A longer user name is refused before any work; texts from peers are logged cut to this.
    static constexpr int kMaxUserName = 256;
    static constexpr int kMaxLoggedText = 256;
    // A hash takes 64 MiB while it runs: logins are hashed this many at a time, however many
    // peers try at once.
    static constexpr int kConcurrentHashes = 4;

    explicit TOrtanisServer(TComponent* owner);
    // A descendant that overrides what its connections call ends them in its own destructor
    // first (SetConnected(false), then CloseSocketServer).
    ~TOrtanisServer() override;
    MIBO_CLASS_NAME(TOrtanisServer, TQuilTcpServer)

    void SetConnected(bool value) override;
    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override;
    // A request as a connection receives it: a login's credentials are checked first, without the
    // lock, then EvaluatePacket runs under the lock. The packet stands where its arrival left it.
    bool ServePacket(qsockets::clsTcpPacket* packet);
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
    // The files no request of a peer may name, nor any file named after one of them (backups,
    // temporary copies): the served archive and the logs; a descendant adds its own.
    virtual std::vector<quilbase::clsString> OwnFiles() const;
    // ODBC links and their definitions from peers.
    bool GetAllowOdbc() const { return allowOdbc_; }
    void SetAllowOdbc(bool allow) { allowOdbc_ = allow; }
    // What logins are checked against; by default the file that clsCredentials::DefaultPath()
    // names at the time of each login. Set before connecting.
    void SetCredentials(std::unique_ptr<clsCredentials> credentials) { credentials_ = std::move(credentials); }
    // How long an address waits after kMaxFailedLogins failed logins.
    void SetLoginPauseSeconds(int seconds) { loginPause_ = std::chrono::seconds(seconds); }
    // Taken by the socket server at the next connect: a connection that has not logged in is
    // closed this long after it opened (0: never) ...
    int GetPreLoginSeconds() const { return preLoginSeconds_; }
    void SetPreLoginSeconds(int seconds) { preLoginSeconds_ = seconds; }
    // ... and one address holds at most this many connections (0: no cap, for clients that all
    // arrive through one tunnel).
    int GetConnectionsPerAddress() const { return connectionsPerAddress_; }
    void SetConnectionsPerAddress(int count) { connectionsPerAddress_ = count; }
    // How long a logged-in peer's request may compute (0: no bound). Evaluating formulas, the
    // sheets' passes and query scripts stop once it is spent, and the request is refused.
    int GetRequestSeconds() const { return requestSeconds_; }
    void SetRequestSeconds(int seconds) { requestSeconds_ = seconds; }
    // The archive's last save failed: peers' writes are refused until one succeeds.
    bool GetSaveFailed() const { return saveFailed_; }

protected:
    void Notification(TComponent* component, TOperation operation) override;
    // A peer's Save, under the lock; a descendant that saves in its own way overrides it.
    virtual bool SaveForPeer(bool updateMode);
    // Said in the log when it changes.
    void SetSaveFailed(bool failed);

private:
    class PeerRules;
    enum class LoginVerdict { Accepted, Refused, NameTooLong, Waiting };

    // The verdict on a login; takes no lock of the component, so it may hash outside it.
    LoginVerdict CheckLogin(const quilbase::clsString& peer, const quilbase::clsString& user,
                            const quilbase::clsString& password);
    // The verdict on the packet when it is a login request; the packet is rewound after the look.
    std::optional<LoginVerdict> CheckLoginRequest(qsockets::clsTcpPacket& packet);
    void CountFailedLogin(const quilbase::clsString& peer);

    // The reply's error code, 0 when the packet holds a complete reply.
    int Dispatch(int code, qsockets::clsTcpPacket& packet);
    int EvaluateLogin(qsockets::clsTcpPacket& packet);
    int EvaluateRemoval(int code, qsockets::clsTcpPacket& packet);
    int EvaluateSave(qsockets::clsTcpPacket& packet);
    // The name as a path in the data folder, its links resolved; empty when it is absolute,
    // climbs or leads out of the folder, or names one of the server's own files.
    quilbase::clsString InDataFolder(const quilbase::clsString& name) const;

    TOrtanisArchive* archive_ = nullptr;
    std::atomic<bool> running_{false};
    int state_ = 0;
    quilbase::clsString dataFolder_;
    bool allowOdbc_ = false;
    int preLoginSeconds_ = kDefaultPreLoginSeconds;
    int connectionsPerAddress_ = kDefaultConnectionsPerAddress;
    std::atomic<int> requestSeconds_{kDefaultRequestSeconds};
    std::atomic<bool> saveFailed_{false};

    struct FailedLogins {
        int count = 0;
        std::chrono::steady_clock::time_point until{};
    };
    // By the peer's address without its port: a new connection must not start the count again.
    // Under its own mutex, since logins are checked before the component's lock is taken.
    std::map<std::string, FailedLogins> failedLogins_;
    std::mutex failedLoginsMutex_;
    std::unique_ptr<clsCredentials> credentials_;
    std::counting_semaphore<kConcurrentHashes> hashing_{kConcurrentHashes};
    // While ServePacket has a login it checked evaluated (under the lock): its verdict.
    const LoginVerdict* checkedLogin_ = nullptr;
    std::chrono::seconds loginPause_{kDefaultLoginPauseSeconds};
    // Cursors that peers opened on the ODBC definitions: they may only read them.
    std::set<int> odbcCursors_;
};
