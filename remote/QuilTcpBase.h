// TQuilTcpBase: the root of the TCP components. It owns one socket of the socket library (made
// by a descendant) and the component's one lock, keeps the connection settings and 64-bit
// packet and byte counters, and sends and receives packets and raw text. Without a socket
// every operation does nothing and reports failure.
//
// Lock order: the component lock is taken before any lock of the socket library (a server's
// registry, a connection's send lock), never after.
#pragma once

#include "AnsiString.h"
#include "Classes.h"
#include "SyncObjs.h"
#include "clsSocket.h"
#include "clsTcpPacket.h"

#include <atomic>
#include <cstdint>
#include <memory>

class TQuilTcpBase : public TComponent {
public:
    explicit TQuilTcpBase(TComponent* owner);
    // A descendant whose SetConnected does more disconnects in its own destructor first.
    ~TQuilTcpBase() override;
    MIBO_CLASS_NAME(TQuilTcpBase, TComponent)

    virtual void SetConnected(bool value);
    virtual bool ReadFromSocket(qsockets::clsSocket* socket, qsockets::clsTcpPacket* packet);
    virtual bool SendPacket(qsockets::clsTcpPacket* packet, bool reset);
    virtual bool GetPacket(qsockets::clsTcpPacket* packet);
    virtual bool EvaluatePacket(qsockets::clsTcpPacket* packet);
    virtual bool SendMessage(const AnsiString& text);
    virtual AnsiString GetMessage();
    virtual bool Lock();
    virtual bool UnLock();
    virtual bool PingServer();

    bool GetLocked() const { return locked_; }
    bool Connected() const { return connected_; }
    const AnsiString& Host() const { return host_; }
    void SetHost(const AnsiString& host) { host_ = host; }
    int Port() const { return port_; }
    void SetPort(int port) { port_ = port; }
    const AnsiString& BinaryLogFile() const { return binaryLogFile_; }
    void SetBinaryLogFile(const AnsiString& name) { binaryLogFile_ = name; }
    int ErrorCount() const { return errorCount_; }
    qsockets::clsSocket* Socket() const { return socket_.get(); }

    // The counters, written under the component lock by whoever serves a request.
    void CountRead(int64_t bytes);
    void CountWrite(int64_t bytes);
    void CountError() { ++errorCount_; }

protected:
    // Sends the bytes as they are, without framing.
    bool SendBytes(const quilbase::clsString& bytes);
    // Replaces (and deletes) the socket.
    void SetSocket(qsockets::clsSocket* socket) { socket_.reset(socket); }

    TCriticalSection lock_;
    std::atomic<bool> locked_{false};
    AnsiString binaryLogFile_;
    std::unique_ptr<qsockets::clsSocket> socket_;
    bool connected_ = false;
    AnsiString host_;
    int port_ = 0;
    std::atomic<int> errorCount_{0};
    std::atomic<int64_t> bytesRead_{0};
    std::atomic<int64_t> bytesWrite_{0};
    std::atomic<int64_t> packetsRead_{0};
    std::atomic<int64_t> packetsWrite_{0};
};
