/*
 * Gives the client its socket at construction and reports a text send by its length; 0 covers both
 * a failed send and empty text.
 */
#include "QuilTcpClient.h"

#include "clsSocketClient.h"

TQuilTcpClient::TQuilTcpClient(TComponent* owner)
    : TQuilTcpBase(owner), packet_(std::make_unique<qsockets::clsTcpPacket>())
{
    SetSocket(new qsockets::clsSocketClient(nullptr, -1, false));
}

TQuilTcpClient::~TQuilTcpClient()
{
    packet_.reset();
}

int TQuilTcpClient::SendMessage(const quilbase::clsString& text)
{
    return SendBytes(text) ? text.Length() : 0;
}
