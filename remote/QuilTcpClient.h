// TQuilTcpClient: the client component, a socket client (raw text mode, its own thread never
// started) with one packet for requests and their replies. It is the archive component's log
// client: each log line goes out with SendMessage while it is connected.
#pragma once

#include "OrtanisLogClient.h"
#include "QuilTcpBase.h"

#include <memory>

class TQuilTcpClient : public TQuilTcpBase, public TOrtanisLogClient {
public:
    explicit TQuilTcpClient(TComponent* owner);
    ~TQuilTcpClient() override;
    MIBO_CLASS_NAME(TQuilTcpClient, TQuilTcpBase)

    qsockets::clsTcpPacket* Packet() const { return packet_.get(); }

    // The log client's view.
    bool Connected() const override { return TQuilTcpBase::Connected(); }
    using TQuilTcpBase::SendMessage;
    int SendMessage(const quilbase::clsString& text) override;

private:
    std::unique_ptr<qsockets::clsTcpPacket> packet_;
};
