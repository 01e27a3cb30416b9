// TQuilTcpServer: the server component. A descendant creates a socket server and a suspended
// server thread over it when it connects (SetSocketServer); the component writes its text log
// (date-time TAB text CR LF), sends notices to its clients, drops them and reports them.
#pragma once

#include "QuilTcpBase.h"
#include "TcpThreads.h"
#include "clsStrings.h"

#include <memory>

class TQuilTcpServer : public TQuilTcpBase {
public:
    // The first int of a notice packet, after the header.
    static constexpr int kNoticeCode = 2;

    explicit TQuilTcpServer(TComponent* owner);
    ~TQuilTcpServer() override;
    MIBO_CLASS_NAME(TQuilTcpServer, TQuilTcpBase)

    virtual bool CloseSocketServer();
    virtual bool CreateSocketServer();
    virtual bool NotifyClients(int kind, const quilbase::clsString& text);
    virtual bool Disconnect(const quilbase::clsString& peer);

    void Log(const AnsiString& text);
    bool PopNewClients();
    int GetClientsList(quilbase::clsStrings& list) const;
    AnsiString StatusMessage(const quilbase::clsString& peer);
    void SetLogFile(const AnsiString& name);
    AnsiString GetLogFile() const { return logFile_; }

    int64_t BytesRead() const { return bytesRead_; }
    int64_t BytesWrite() const { return bytesWrite_; }
    int64_t PacketsRead() const { return packetsRead_; }
    int64_t PacketsWrite() const { return packetsWrite_; }
    TServerThread* ServerThread() const { return serverThread_.get(); }

protected:
    // Replaces the socket server and its server thread (created suspended) by new ones over server.
    void SetSocketServer(qsockets::clsSocketServer* server);

    AnsiString logFile_;
    std::unique_ptr<TServerThread> serverThread_;
};
