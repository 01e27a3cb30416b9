/*
 * Handles connecting, one receive-evaluate-reply exchange, and raw text for the TCP components.
 * ReadFromSocket runs its exchange under the component lock and updates the counters, while
 * SendPacket, GetPacket and the text calls take no lock and count nothing. EvaluatePacket decides
 * whether a reply goes out; here it declines.
 */
#include "QuilTcpBase.h"

using qsockets::clsSocket;
using qsockets::clsTcpPacket;
using quilbase::clsString;

TQuilTcpBase::TQuilTcpBase(TComponent* owner) : TComponent(owner) {}

TQuilTcpBase::~TQuilTcpBase()
{
    Destroying();
    TQuilTcpBase::SetConnected(false);
    socket_.reset();
}

void TQuilTcpBase::SetConnected(bool value)
{
    try {
        if (socket_) {
            // Cleared before Close and set again only from the result of Open, so a throw from
            // either leaves the component reported as disconnected.
            connected_ = false;
            socket_->Close();
        }
        if (!value || !socket_ || IsDestroying()) return;
        connected_ = socket_->Open(ToClsString(host_), port_, true, ToClsString(binaryLogFile_), nullptr);
    } catch (...) {
        // the outcome is in Connected
    }
}

void TQuilTcpBase::CountRead(int64_t bytes)
{
    ++packetsRead_;
    bytesRead_ += bytes;
}

void TQuilTcpBase::CountWrite(int64_t bytes)
{
    ++packetsWrite_;
    bytesWrite_ += bytes;
}

// True means the exchange ran without an exception, even when nothing was received or no reply was
// due.
bool TQuilTcpBase::ReadFromSocket(clsSocket* socket, clsTcpPacket* packet)
{
    if (!socket || !packet || !socket->IsHealthy()) return false;
    Lock();
    try {
        if (socket->IsOpen() && socket->ReceivePacket(packet)) {
            CountRead(packet->Length());
            packet->Rewind();
            // One packet carries the request in and the reply out, so an evaluation that returns
            // true must leave the reply in it.
            if (EvaluatePacket(packet)) {
                socket->SendPacket(packet);
                CountWrite(packet->Length());
            }
        }
    } catch (...) {
        ++errorCount_;
        UnLock();
        return false;
    }
    UnLock();
    return true;
}

bool TQuilTcpBase::SendPacket(clsTcpPacket* packet, bool reset)
{
    if (!packet || !socket_) return false;
    const bool sent = socket_->SendPacket(packet);
    // Cleared whether or not the send succeeded, so a caller that wants to retry must pass false.
    if (reset) packet->Reset();
    return sent;
}

bool TQuilTcpBase::GetPacket(clsTcpPacket* packet)
{
    if (!packet || !socket_) return false;
    const bool received = socket_->ReceivePacket(packet);
    packet->Rewind();
    return received;
}

bool TQuilTcpBase::EvaluatePacket(clsTcpPacket* /*packet*/)
{
    return false;
}

bool TQuilTcpBase::SendBytes(const clsString& bytes)
{
    if (!socket_ || bytes.IsEmpty()) return false;
    return socket_->WriteBytes(bytes.c_str(), bytes.Length(), true);
}

bool TQuilTcpBase::SendMessage(const AnsiString& text)
{
    return SendBytes(ToClsString(text));
}

AnsiString TQuilTcpBase::GetMessage()
{
    if (!socket_) return {};
    int count = 0;
    const char* bytes = socket_->ReadChunk(count, false);
    clsString text;
    if (count > 0) text.SetBytes(bytes, count);
    return ToAnsiString(text); // ends at the first NUL
}

bool TQuilTcpBase::Lock()
{
    lock_.Enter();
    // Set after entering the lock and cleared before leaving it, so only the holder writes the
    // flag.
    locked_ = true;
    return true;
}

bool TQuilTcpBase::UnLock()
{
    locked_ = false;
    lock_.Leave();
    return true;
}

bool TQuilTcpBase::PingServer()
{
    return socket_ && socket_->WaitWritable(false);
}
