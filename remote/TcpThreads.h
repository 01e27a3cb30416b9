// The threads of a TCP server component: TServerThread accepts connections on a socket server
// and starts one TClientThread per connection; each client thread receives the requests of its
// connection, has them evaluated (by the socket server, under the component's lock) and sends
// the replies back. A server thread reaps the client threads that have finished; its registry
// lock is never held while a component lock is taken.
#pragma once

#include "AnsiString.h"
#include "Classes.h"
#include "clsCollection.h"
#include "clsMutex.h"
#include "clsSocketServer.h"
#include "clsStrings.h"

#include <atomic>
#include <mutex>

enum enStatus {
    TH_UNDEFINED = 0,
    TH_IDLE = 1,
    TH_EXCEPTION = 2,
    TH_ACCEPT = 3,
    TH_READ_WAIT = 4,
    TH_WRITE_WAIT = 5,
    TH_CLOSING = 6,
    TH_LAST = 7,
};

class TBaseThread : public TThread {
public:
    explicit TBaseThread(qsockets::clsSocket* socket);
    ~TBaseThread() override;

    enStatus Status() const { return static_cast<enStatus>(status_.load()); }
    // The status text, " (", the actions, ")": "waiting for read (12)".
    AnsiString StatusMessage() const { return StatusMessageOf(status_, actions_); }
    AnsiString PeerID() const;
    int Actions() const { return actions_; }
    int ErrorCount() const { return errors_; }

    static AnsiString StatusText(int status);
    static AnsiString StatusMessageOf(int status, int actions);

protected:
    void Execute() override {}
    void SetStatus(enStatus status) { status_ = status; }

    std::atomic<int> actions_{0};
    std::atomic<int> errors_{0};
    std::atomic<qsockets::clsSocket*> socket_;
    std::atomic<int> status_{TH_UNDEFINED};
};

class TClientThread : public TBaseThread {
public:
    TClientThread(qsockets::clsSocket* serverSocket, qsockets::clsSocket* connection);
    ~TClientThread() override;

    bool ExecuteCompleted() const { return executeCompleted_; }
    // The connection's peer text, kept after the connection is gone.
    const quilbase::clsString& PeerText() const { return peer_; }
    // Writes the block of 512 zero bytes (raw, without waiting, errors ignored) while the
    // connection is open, ends its stream and asks the thread to end.
    void Drop();
    // Ends the connection's stream, so a waiting receive returns at once.
    void WakeUp();

    static constexpr int kDropBlock = 512;

protected:
    void Execute() override;

    std::atomic<bool> executeCompleted_{true};
    qsockets::clsSocket* serverSocket_;
    quilbase::clsString peer_;
    // Guards socket_ against the thread forgetting it while another thread uses it.
    std::mutex connectionMutex_;
};

class TServerThread : public TBaseThread {
public:
    explicit TServerThread(qsockets::clsSocket* serverSocket);
    ~TServerThread() override;

    bool NotifyClients(int kind, const quilbase::clsString& text);
    bool PopNewClients();
    int GetClientsList(quilbase::clsStrings& list);
    bool DisconnectPeer(const quilbase::clsString& peer);
    using TBaseThread::StatusMessage;
    AnsiString StatusMessage(const quilbase::clsString& peer);
    // The peers of the registered client threads, in registry order.
    void Peers(quilbase::clsCStrings& peers);
    int ClientThreadCount();

protected:
    void Execute() override;
    qsockets::clsSocketServer* Server() const;
    // Deletes the client threads that have ended.
    void Reap();

    // Does not own its threads: they are deleted outside the registry lock.
    quilbase::clsCollection<TClientThread, quilbase::clsString> clients_{false};
    quilbase::clsMutex registryLock_;
};
