/*
 * Accepts connections on a listening socket and keeps them in a registry until they are removed or
 * the server closes. Execute opens the socket and then calls Accept whenever a connection is
 * waiting; Accept applies the limits, has the subclass create the client, configures it, registers
 * it and starts its thread. Open reaches listen through Bind, so the address must be set before
 * that call. Connections that have closed are reported by PurgeClosed to OnClientClosed, and Close
 * tears everything down in stages. The registry and changed_ are shared between threads, which is
 * why nearly all the work on them happens between Lock and Unlock.
 */
#include "clsSocketServer.h"

#include "Baseutils.h"
#include "clsTSafeOutput.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <vector>

namespace qsockets {

using quilbase::clsCriticalSection;
using quilbase::SharedLog;

clsSocketServer::clsSocketServer(const clsString& addressText, int handle)
    : clsSocket(nullptr, handle), clsThread("")
{
    verbose_ = true;
    SetAddressText(addressText);
}

clsSocketServer::~clsSocketServer()
{
    // The accept loop is ended first, so it cannot register another connection while Close empties
    // the registry.
    Stop(true);
    Join();
    clsSocketServer::Close();
}

bool clsSocketServer::Open(const clsString& host, int port, bool blocking, const clsString& binaryLogPath,
                           clsSocketFilterContext* /*context*/)
{
    ssl_ = port == 443;
    clsString portText;
    portText.SetInt(port);
    clsString line = clsString("# connecting to ") + host + ":" + portText;
    if (ssl_) line += " SSL";
    if (blocking) line += " blocking";
    SharedLog.Write(line);
    if (!CreateHandle(blocking, binaryLogPath)) return false;
    // Without a host the server stays on this machine; every interface only when "0.0.0.0" says so.
    SetAddress(host.IsEmpty() ? clsString("127.0.0.1") : host, port);
    return Bind();
}

bool clsSocketServer::Bind()
{
    Log("[<->] ", " binding server...");
    const int fd = clsSocket::handle_;
    in_addr parsed{};
    const clsString host = addressText_.FirstToken(':');
    // inet_pton takes numeric IPv4 text only and resolves no names, so an address text whose host
    // part is "localhost" ends with the socket closed and a false result.
    bool ok = fd != -1 && ::inet_pton(AF_INET, host.c_str(), &parsed) == 1;
    if (ok) {
        // SO_REUSEADDR lets a restarted server bind its port while connections of the previous run
        // are still in TIME_WAIT.
        const int yes = 1;
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
        ok = ::bind(fd, reinterpret_cast<const sockaddr*>(&peer_), sizeof(peer_)) == 0 &&
             ::listen(fd, 0x7FFFFFFE) == 0;
    }
    if (!ok) {
        Close();
        return false;
    }
    // The port the system chose when asked for port 0.
    sockaddr_in bound{};
    socklen_t size = sizeof(bound);
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &size) == 0) {
        peer_ = bound;
        SetAddress(host, ntohs(bound.sin_port));
    }
    Log("[<->] ", " ...server bind ok");
    SharedLog.Write(clsString("bound to ") + PeerText());
    return true;
}

// Works in three stages: shut everything down under the lock, wait for busy connections without
// it, then join and delete under the lock again. The wait is bounded by kDefaultReadDeadlineMs, so
// a connection can still be busy when the last stage begins; that stage therefore tests Busy once
// more before it deletes.
void clsSocketServer::Close()
{
    if (!Lock()) return;
    // The listening socket goes first: nothing more is accepted, and every connection counts as
    // closed with it. Each connection is shut down before any thread is waited for.
    clsSocket::Close();
    for (int i = 0; i < clients_.Count(); ++i) {
        if (clsSocketClient* client = clients_.GetValue(i)) {
            client->Shutdown();
            if (client->IsRunning()) client->Stop(true);
        }
    }
    Unlock();
    // A server thread may still be finishing a request on a connection; the wait is outside the
    // lock, which that request may need.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultReadDeadlineMs);
    while (AnyBusy() && std::chrono::steady_clock::now() < end) quilbase::Baseutils::Sleep(1);
    if (!Lock()) return;
    for (int i = 0; i < clients_.Count(); ++i)
        if (clsSocketClient* client = clients_.GetValue(i)) client->Join();
    // Runs from the end because RemoveAt shifts the later entries down. With three entries,
    // removing index 1 moves the last one to index 1, and that one has already been looked at.
    for (int i = clients_.Count() - 1; i >= 0; --i) {
        clsSocketClient* client = clients_.GetValue(i);
        if (client && client->Busy()) {
            // Deleting it would pull it from under its thread: it is left, never freed.
            SharedLog.Write(clsString("[???] connection still in use left open: ") + client->PeerText());
            clients_.RemoveAt(i, true, true);
        }
    }
    clients_.Clear(true);
    changed_ = true;
    Unlock();
}

bool clsSocketServer::AnyBusy()
{
    clsCriticalSection locked(lock_);
    for (int i = 0; i < clients_.Count(); ++i)
        if (clsSocketClient* client = clients_.GetValue(i); client && client->Busy()) return true;
    return false;
}

void clsSocketServer::RemoveClient(const clsString& peer)
{
    if (!Lock()) return;
    const int index = clients_.Find(&peer);
    if (clsSocketClient* client = clients_.GetValue(index)) {
        if (client->Busy()) client->Shutdown();
        else clients_.RemoveAt(index, true);
        changed_ = true;
    }
    Unlock();
}

// The base version does nothing, and PurgeClosed ignores the result. A closed connection leaves
// the registry only when an override removes it, for example through RemoveClient.
bool clsSocketServer::OnClientClosed(clsSocket* /*client*/)
{
    return false;
}

// Counting, choosing and registering happen under one hold of the lock, so two calls cannot both
// take the last free slot. Null means that nothing was waiting, the connection was refused, the
// factory or the filter failed, or an exception was caught.
clsSocketClient* clsSocketServer::Accept()
{
    if (!Lock()) return nullptr;
    clsSocketClient* client = nullptr;
    try {
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        const HandleUse listening(*this);
        // Without a waiting connection fd stays -1, and every branch after the count requires fd
        // >= 0, so the call then changes nothing. SOCK_CLOEXEC keeps the new descriptor from being
        // inherited by a program started with exec.
        const int fd = listening.Handle() != -1 && WaitReadable(false)
                           ? ::accept4(listening.Handle(), reinterpret_cast<sockaddr*>(&address), &size, SOCK_CLOEXEC)
                           : -1;
        int open = 0;
        int fromAddress = 0;
        int notLoggedIn = 0;
        // The registry keeps the order of arrival: the first one found is the oldest. A connection
        // whose login is being checked is never taken for a silent one.
        clsSocketClient* replaceable = nullptr;
        clsSocketClient* replaceableFromAddress = nullptr;
        for (int i = 0; i < clients_.Count(); ++i) {
            clsSocketClient* c = clients_.GetValue(i);
            if (!c || !c->IsOpen()) continue;
            ++open;
            const bool silent = !c->LoggedIn() && !c->Evaluating();
            if (c->PeerAddress() == address.sin_addr.s_addr) {
                ++fromAddress;
                if (!replaceableFromAddress && silent) replaceableFromAddress = c;
            }
            // With no pre-login share set, replaceable stays null. A full server then refuses the
            // newcomer, unless its address is at its own cap and has a silent connection to give
            // up.
            if (preLoginSlots_ <= 0 || c->LoggedIn()) continue;
            ++notLoggedIn;
            if (!replaceable && silent) replaceable = c;
        }
        const bool addressFull = connectionsPerAddress_ > 0 && fromAddress >= connectionsPerAddress_;
        // Either limit is enough: with 256 slots and a share of 32, the server counts as full at
        // 40 open connections if 32 of them have not logged in. A connection being evaluated
        // counts towards the share although it cannot be replaced, so a share held entirely by
        // such connections leads to a refusal.
        const bool full = open >= maxClients_ || (preLoginSlots_ > 0 && notLoggedIn >= preLoginSlots_);
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address.sin_addr, text, sizeof(text));
        // The address cap is decided first and only against the address's own connections. With a
        // cap of 3 and three logged-in connections, a fourth is refused even if another address
        // holds a silent one that could have been replaced.
        if (fd >= 0 && addressFull && !replaceableFromAddress) {
            SharedLog.Write(clsString("[???] too many connections from ") + text + ": one refused");
            ::close(fd);
        } else if (fd >= 0 && full && !addressFull && !replaceable) {
            SharedLog.Write("[???] too many connections: one refused");
            ::close(fd);
        } else if (fd >= 0) {
            // The address's own silent connection makes room on the server as well: it held a
            // slot, and one of those not logged in.
            clsSocketClient* closed = addressFull ? replaceableFromAddress : full ? replaceable : nullptr;
            // One connection closes for one that arrives, so an address with a cap of 4 and 4 open
            // is back at 4 afterwards.
            if (closed) {
                clsString why("[???] too many connections");
                if (addressFull) why += clsString(" from ") + text;
                SharedLog.Write(why + ": closed before login " + closed->PeerText());
                // Its thread sees the end and goes; the slot is free from now on.
                closed->Abort();
            }
            // Until the factory returns a client the descriptor belongs to this method, which has
            // to close it on null.
            client = CreateClient(fd);
            if (!client) {
                ::close(fd);
            } else {
                changed_ = true;
                client->SetPeer(address);
                client->SetMaxFrame(maxFrame_);
                client->SetReadDeadlineMs(readDeadlineMs_);
                client->SetPreLoginLimits(preLoginMs_ > 0 ? std::chrono::steady_clock::now() +
                                                                std::chrono::milliseconds(preLoginMs_)
                                                          : std::chrono::steady_clock::time_point::max(),
                                          preLoginMaxFrame_, &preLoginBytes_);
                SharedLog.Write(clsString("client ") + client->PeerText());
                clsSocketFilterContext& context =
                    filterContext_ ? *filterContext_ : clsSocketFilterContext::Default();
                if (context.CreateFilter(client, true)) {
                    const clsString peer = client->PeerText();
                    client->SetServed(servesConnections_);
                    // Busy from here: the server thread hands it to a client thread, and Close
                    // must not delete it in between.
                    client->SetBusy(servesConnections_);
                    clients_.AddKeyValue(&peer, client);
                    // Started last, because the new thread reads the limits, the filter and the
                    // flags set above, and the limit fields are plain members without
                    // synchronisation.
                    client->Start();
                } else {
                    SharedLog.Write(clsString("can't set filter on socket ") + client->PeerText());
                    // The destructor closes the socket, so fd must not be closed here a second
                    // time.
                    delete client;
                    client = nullptr;
                }
            }
        }
    } catch (...) {
        // Catching here makes sure that Unlock below still runs; the caller sees the same null as
        // for a refusal.
        SharedLog.Write("!");
        client = nullptr;
    }
    Unlock();
    return client;
}

int clsSocketServer::ClientCount()
{
    if (!Lock()) return 0;
    const int count = clients_.Count();
    Unlock();
    return count;
}

clsSocketClient* clsSocketServer::ClientAt(int index)
{
    return clients_.GetValue(index);
}

// Reads and clears the flag under one lock, so a change made between the two steps cannot be lost.
// Several changes since the last call are reported as a single true.
bool clsSocketServer::TakeChanged()
{
    if (!Lock()) return false;
    const bool changed = changed_;
    changed_ = false;
    Unlock();
    return changed;
}

int clsSocketServer::ListClients(quilbase::clsStrings& list)
{
    // If the lock is not obtained, the list keeps its old entries and their count is returned.
    if (!Lock()) return list.Count();
    list.Clear(true);
    for (int i = 0; i < clients_.Count(); ++i) {
        clsSocketClient* client = clients_.GetValue(i);
        if (client && client->IsOpen()) list.AddCopy(client->PeerText() + "+" + client->AddressText());
    }
    Unlock();
    return list.Count();
}

// Gathers the closed connections first and calls back afterwards, so an override that removes
// entries does not disturb the walk's indexes. A closed connection that is still busy is passed
// over and can be picked up by a later call.
void clsSocketServer::PurgeClosed()
{
    std::vector<clsSocketClient*> closed;
    if (!Lock()) return;
    for (int i = 0; i < clients_.Count(); ++i) {
        clsSocketClient* client = clients_.GetValue(i);
        if (client && !client->IsOpen() && !client->Busy()) closed.push_back(client);
    }
    Unlock();
    for (clsSocketClient* client : closed) OnClientClosed(client);
}

bool clsSocketServer::Execute()
{
    try {
        const clsString host = addressText_.FirstToken(':');
        const int colon = addressText_.IndexOf(':');
        const int port = colon >= 0 ? static_cast<int>(addressText_.Mid(colon + 1).ToUInt64(0)) : 8080;
        if (!Open(host, port, true, clsString(), nullptr)) return false;
        SharedLog.Write(clsString("listening on ") + addressText_);
        while (!StopRequested()) {
            const clsString text = inbound_.Pop();
            // Posted text is looked at before the socket, so waiting connections do not hold up an
            // "exit". Any other text is taken from the queue and dropped.
            if (!text.IsEmpty()) {
                if (text.CompareNoCase("exit") == 0) {
                    SharedLog.Write("closing server...");
                    break;
                }
            } else if (WaitReadable(false)) {
                SharedLog.Write("serving incoming client request...");
                clsSocketClient* client = Accept();
                SharedLog.Write(client ? clsString("accepted: ") + client->PeerText()
                                       : clsString("!!! client rejected !!!"));
            }
            // Each pass accepts at most one connection, so this pause caps the loop at about 500 a
            // second.
            quilbase::Baseutils::Sleep(2);
        }
    } catch (...) {
        SharedLog.Write("# ERROR! exception in clsSocketServer::Execute");
    }
    // The result is false on a normal stop as well, so it does not tell how the loop ended.
    return false;
}

} // namespace qsockets
