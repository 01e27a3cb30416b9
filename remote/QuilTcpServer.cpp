/*
 * Ties a socket server to the thread that accepts on it, and writes the text log. The thread holds
 * a plain pointer to the socket, so wherever both are dropped the thread must go first. Client
 * operations are passed on to the thread; without one they return false, zero or an empty text,
 * except Disconnect, which returns true.
 */
#include "QuilTcpServer.h"

#include "SysUtils.h"

#include <QFile>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

using quilbase::clsString;

TQuilTcpServer::TQuilTcpServer(TComponent* owner) : TQuilTcpBase(owner) {}

TQuilTcpServer::~TQuilTcpServer()
{
    Destroying();
    // The socket belongs to the base class and still exists here, as the thread's destructor needs
    // it to close the server.
    serverThread_.reset();
}

bool TQuilTcpServer::CloseSocketServer()
{
    serverThread_.reset();
    SetSocket(nullptr);
    return true;
}

// Only drops what was there and reports false; a descendant has to make the server and pass it to
// SetSocketServer.
bool TQuilTcpServer::CreateSocketServer()
{
    CloseSocketServer();
    return false;
}

void TQuilTcpServer::SetSocketServer(qsockets::clsSocketServer* server)
{
    CloseSocketServer();
    SetSocket(server);
    if (server) serverThread_ = std::make_unique<TServerThread>(server);
}

void TQuilTcpServer::SetLogFile(const AnsiString& name)
{
    if (name != logFile_) logFile_ = name;
}

void TQuilTcpServer::Log(const AnsiString& text)
{
    if (logFile_.isEmpty()) return;
    // The time is read under the lock too: the C library's time zone state is shared by every
    // thread that logs.
    Lock();
    const clsString line = ToClsString(DateTimeToStr(Now())) + "\t" + ToClsString(text) + "\r\n";
    // Private, also when an older file was not: the log names peers and what they reached.
    const int fd = ::open(QFile::encodeName(logFile_).constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        ::fchmod(fd, 0600);
        // A write may take only part of the line: if 25 of 40 bytes go out, done is 25 and the
        // next call asks for 15. An interrupted write is tried again.
        for (int done = 0; done < line.Length();) {
            const ssize_t n = ::write(fd, line.c_str() + done, static_cast<size_t>(line.Length() - done));
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += static_cast<int>(n);
        }
        ::close(fd);
    }
    UnLock();
}

bool TQuilTcpServer::NotifyClients(int kind, const clsString& text)
{
    return serverThread_ && serverThread_->NotifyClients(kind, text);
}

bool TQuilTcpServer::Disconnect(const clsString& peer)
{
    Lock();
    try {
        if (serverThread_) {
            quilbase::clsCStrings peers;
            if (peer.Compare("*", quilbase::scExact) != 0) serverThread_->Peers(peers);
            else peers.AddValue(peer);
            // Each call takes the registry lock anew, so a peer whose thread was reaped since the
            // list was made is simply not found.
            for (int i = 0; i < peers.Count(); ++i) serverThread_->DisconnectPeer(peers.ValueAt(i));
        }
    } catch (...) {
    }
    UnLock();
    return true;
}

bool TQuilTcpServer::PopNewClients()
{
    return serverThread_ && serverThread_->PopNewClients();
}

int TQuilTcpServer::GetClientsList(quilbase::clsStrings& list) const
{
    return serverThread_ ? serverThread_->GetClientsList(list) : 0;
}

AnsiString TQuilTcpServer::StatusMessage(const clsString& peer)
{
    return serverThread_ ? serverThread_->StatusMessage(peer) : AnsiString();
}
