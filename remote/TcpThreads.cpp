/*
 * Runs the connections of a TCP server: one thread accepts, and each accepted connection gets a
 * thread that receives, evaluates and replies until the connection closes or the thread is told to
 * stop. Client threads are registered by peer text and taken out of the registry under its lock,
 * but deleted outside it, because deleting one waits for it to end. Where both are needed, the
 * registry lock is taken before a client thread's connectionMutex_.
 */
#include "TcpThreads.h"

#include "Baseutils.h"
#include "clsTcpPacket.h"

#include <chrono>
#include <vector>

using qsockets::clsSocket;
using qsockets::clsSocketClient;
using qsockets::clsSocketServer;
using qsockets::clsTcpPacket;
using quilbase::clsCriticalSection;
using quilbase::clsString;

// ---- TBaseThread ----

TBaseThread::TBaseThread(clsSocket* socket) : socket_(socket) {}

// The derived destructors also terminate and wait: when this body runs their members are already
// gone, and an Execute still running would use them.
TBaseThread::~TBaseThread()
{
    status_ = TH_CLOSING;
    Terminate();
    WaitFor();
    socket_ = nullptr;
    status_ = TH_UNDEFINED;
}

AnsiString TBaseThread::StatusText(int status)
{
    switch (status) {
    case TH_UNDEFINED: return QStringLiteral("undefined");
    case TH_IDLE: return QStringLiteral("idle");
    case TH_EXCEPTION: return QStringLiteral("exception");
    case TH_ACCEPT: return QStringLiteral("accept");
    case TH_READ_WAIT: return QStringLiteral("waiting for read");
    case TH_WRITE_WAIT: return QStringLiteral("waiting for write");
    // Both give an empty text, so StatusMessageOf(6, 3) yields just a space and "(3)".
    case TH_CLOSING:
    case TH_LAST: return {};
    default: return QStringLiteral("unknow");
    }
}

AnsiString TBaseThread::StatusMessageOf(int status, int actions)
{
    return StatusText(status) + QStringLiteral(" (") + QString::number(actions) + QStringLiteral(")");
}

AnsiString TBaseThread::PeerID() const
{
    const clsSocket* socket = socket_;
    return socket ? ToAnsiString(socket->PeerText()) : AnsiString();
}

// ---- TClientThread ----

TClientThread::TClientThread(clsSocket* serverSocket, clsSocket* connection)
    : TBaseThread(connection), serverSocket_(serverSocket), peer_(connection ? connection->PeerText() : clsString())
{
    // Keeps the registry from deleting the connection while this thread points to it. Execute
    // clears the mark at its end, or the destructor does if the thread never ran.
    if (auto* client = dynamic_cast<clsSocketClient*>(connection)) client->SetBusy(true);
}

TClientThread::~TClientThread()
{
    Terminate();
    WaitFor();
    // A thread that never ran leaves its connection free for the registry.
    if (!Started())
        if (auto* client = dynamic_cast<clsSocketClient*>(socket_.load())) client->SetBusy(false);
}

void TClientThread::Execute()
{
    using Clock = std::chrono::steady_clock;
    executeCompleted_ = false;
    // Kept in a local because socket_ becomes null before the last steps, which still need the
    // connection.
    clsSocket* connection = socket_;
    auto* client = dynamic_cast<clsSocketClient*>(connection);
    try {
        clsTcpPacket packet;
        if (serverSocket_ && serverSocket_->IsOpen() && connection) {
            while (!Terminated() && connection->IsOpen()) {
                SetStatus(TH_READ_WAIT);
                // A peer that never logs in does not keep its connection, whatever it sends.
                if (client && !client->LoggedIn() && client->PreLoginDeadline() != Clock::time_point::max()) {
                    // Rounded up, so 0.4 ms left becomes a wait of 1 ms instead of counting as
                    // expired.
                    const auto left = std::chrono::ceil<std::chrono::milliseconds>(client->PreLoginDeadline() -
                                                                                    Clock::now());
                    if (left.count() <= 0) {
                        connection->Close();
                        break;
                    }
                    // A timeout goes back to the head of the loop, where the stop request, the
                    // open connection and the deadline are checked again.
                    if (!connection->WaitReadableFor(static_cast<int>(left.count()))) continue;
                }
                // The packet holds the request and then its reply. False just leads to another
                // pass, so actions_ counts replies, not requests.
                const bool reply = connection->ReceiveAndEvaluate(&packet);
                if (reply && connection->IsOpen()) {
                    SetStatus(TH_WRITE_WAIT);
                    connection->SendPacket(&packet);
                    SetStatus(TH_IDLE);
                    ++actions_;
                }
            }
        }
    } catch (...) {
        // Makes the condition below true even while the connection is open, so it gets closed. The
        // status then ends as undefined and errors_ keeps the trace.
        Terminate();
        SetStatus(TH_EXCEPTION);
        ++errors_;
    }
    // A connection taken over by another (Abort) still holds its handle: it goes now, not at the purge.
    if (connection && (Terminated() || !connection->IsOpen())) {
        try {
            connection->Close();
        } catch (...) {
        }
        SetStatus(TH_UNDEFINED);
    }
    {
        // Drop and WakeUp use socket_ under this mutex, so once it is null neither can reach a
        // connection that may be deleted after SetBusy(false).
        std::lock_guard<std::mutex> guard(connectionMutex_);
        socket_ = nullptr;
    }
    // Nothing is left for the connection's own thread either: it ends now, so that deleting the
    // connection later (under the server's lock) need not wait for it.
    if (client) client->RequestStop();
    // The last touch of the connection: from here on the registry may delete it.
    if (client) client->SetBusy(false);
    executeCompleted_ = true;
}

void TClientThread::Drop()
{
    {
        std::lock_guard<std::mutex> guard(connectionMutex_);
        if (clsSocket* connection = socket_; connection && connection->IsOpen()) {
            const char zeros[kDropBlock] = {};
            connection->WriteBytes(zeros, kDropBlock, false);
            connection->Shutdown();
        }
    }
    Terminate();
}

void TClientThread::WakeUp()
{
    std::lock_guard<std::mutex> guard(connectionMutex_);
    if (clsSocket* connection = socket_) connection->Shutdown();
}

// ---- TServerThread ----

TServerThread::TServerThread(clsSocket* serverSocket) : TBaseThread(serverSocket)
{
    if (clsSocketServer* server = Server()) server->SetServesConnections(true);
}

TServerThread::~TServerThread()
{
    // Execute returns at once unless this count is zero, so a thread that has not begun yet
    // accepts nothing if it runs now.
    errors_ = -1;
    Terminate();
    WaitFor();
    std::vector<TClientThread*> threads;
    {
        // The accepting thread has ended, so nothing can be added to the registry once it is
        // emptied here.
        clsCriticalSection locked(registryLock_);
        for (int i = 0; i < clients_.Count(); ++i)
            if (TClientThread* thread = clients_.GetValue(i)) threads.push_back(thread);
        clients_.Clear(true);
    }
    // Every connection is woken before any thread is waited for, so shutting down takes one
    // wait, not one per connection; the threads go outside the registry lock, which an
    // evaluation still running may want.
    for (TClientThread* thread : threads) {
        thread->Terminate();
        thread->WakeUp();
    }
    for (TClientThread* thread : threads) delete thread;
    // Comes last, since the client threads use the socket server until they end.
    if (clsSocketServer* server = Server()) server->Close();
}

clsSocketServer* TServerThread::Server() const
{
    return dynamic_cast<clsSocketServer*>(socket_.load());
}

void TServerThread::Execute()
{
    if (errors_ != 0 || Terminated()) return;
    clsSocketServer* server = Server();
    if (!server) return;
    try {
        while (!Terminated() && server->IsOpen()) {
            SetStatus(TH_READ_WAIT);
            const bool pending = server->WaitReadable(false);
            if (pending) {
                SetStatus(TH_ACCEPT);
                // Accept may give no connection; the attempt still counts as an action.
                if (clsSocketClient* connection = server->Accept()) {
                    auto* thread = new TClientThread(server, connection);
                    const clsString peer = thread->PeerText();
                    {
                        clsCriticalSection locked(registryLock_);
                        // Registered before it is resumed, so DisconnectPeer and StatusMessage can
                        // find the thread from its first request on.
                        clients_.AddKeyValue(&peer, thread);
                    }
                    thread->Resume();
                }
                ++actions_;
            }
            Reap();
            SetStatus(TH_IDLE);
            // Connections waiting in the queue are taken at once: only an idle loop rests.
            if (!pending) quilbase::Baseutils::Sleep(1);
        }
    } catch (...) {
        SetStatus(TH_EXCEPTION);
        ++errors_;
    }
}

void TServerThread::Reap()
{
    std::vector<TClientThread*> finished;
    {
        clsCriticalSection locked(registryLock_);
        // Runs backwards so that a removal shifts only entries already looked at: with 0, 1 and 2,
        // removing 1 moves 2 down to 1, and 0 comes next.
        for (int i = clients_.Count() - 1; i >= 0; --i) {
            TClientThread* thread = clients_.GetValue(i);
            if (thread && thread->Started() && thread->Finished()) {
                finished.push_back(thread);
                clients_.RemoveAt(i, true);
            }
        }
    }
    for (TClientThread* thread : finished) delete thread;
}

// A notice is the int 2, the int kind and the text. True tells only that there is a socket server,
// not that a client got the notice.
bool TServerThread::NotifyClients(int kind, const clsString& text)
{
    clsSocketServer* server = Server();
    if (!server) return false;
    clsTcpPacket packet;
    // Held over the whole loop, because connections are deleted under this same lock and ClientAt
    // gives plain pointers.
    if (!server->Lock()) return true;
    for (int i = 0; i < server->ClientCount(); ++i) {
        clsSocketClient* connection = server->ClientAt(i);
        if (!connection || !connection->IsOpen()) continue;
        packet.Reset();
        const int notice = 2;
        packet.Pack_int(notice);
        packet.Pack_int(kind);
        packet.Pack_string(text);
        connection->SendPacket(&packet);
    }
    server->Unlock();
    return true;
}

bool TServerThread::PopNewClients()
{
    clsSocketServer* server = Server();
    if (!server) return false;
    // The purge happens on every call with a server, also for a caller that ignores the result.
    server->PurgeClosed();
    return server->TakeChanged();
}

int TServerThread::GetClientsList(quilbase::clsStrings& list)
{
    clsSocketServer* server = Server();
    if (!server) {
        list.Clear(true);
        return 0;
    }
    return server->ListClients(list);
}

bool TServerThread::DisconnectPeer(const clsString& peer)
{
    if (!Server()) return false;
    // Held through Drop, so Reap cannot take out and delete the thread meanwhile.
    clsCriticalSection locked(registryLock_);
    TClientThread* thread = clients_.GetValueOf(&peer);
    if (!thread) return false;
    thread->Drop();
    return true;
}

AnsiString TServerThread::StatusMessage(const clsString& peer)
{
    if (!Server()) return {};
    clsCriticalSection locked(registryLock_);
    TClientThread* thread = clients_.GetValueOf(&peer);
    return thread ? thread->StatusMessage() : AnsiString();
}

// The lock covers only the listing, so a peer may be gone by the time the caller acts on it.
void TServerThread::Peers(quilbase::clsCStrings& peers)
{
    peers.Clear();
    clsCriticalSection locked(registryLock_);
    for (int i = 0; i < clients_.Count(); ++i) peers.AddValue(clients_.KeyAt(i));
}

int TServerThread::ClientThreadCount()
{
    clsCriticalSection locked(registryLock_);
    return clients_.Count();
}
