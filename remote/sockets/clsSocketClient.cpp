/*
 * Drives a connection from its own thread: Execute calls ExtractMessage until a stop is requested.
 * Each pass takes one queued item before it looks at the socket, then sends the packet or hands
 * what it read to a handler. SetPreLoginLimits stores limits that take effect through
 * NextFrameRules, which tightens the base class's rules while loggedIn_ is false.
 */
#include "clsSocketClient.h"

#include "Baseutils.h"
#include "clsTSafeOutput.h"
#include "clsTcpPacket.h"

#include <memory>

namespace qsockets {

using quilbase::SharedLog;

clsSocketClient::clsSocketClient(clsSocket* parent, int handle, bool packetMode)
    : clsSocket(parent, handle), clsThread(""), packetMode_(packetMode)
{
}

clsSocketClient::~clsSocketClient()
{
    // The thread has to end before the queues are emptied and the socket closed, because its loop
    // uses both.
    Stop(true);
    Join();
    ClearQueues();
    Close();
}

void clsSocketClient::SetPreLoginLimits(Clock::time_point deadline, int64_t maxFrame, clsByteBudget* budget)
{
    preLoginDeadline_ = deadline;
    preLoginMaxFrame_ = maxFrame;
    preLoginBudget_ = budget;
}

clsSocket::FrameRules clsSocketClient::NextFrameRules()
{
    FrameRules rules = clsSocket::NextFrameRules();
    if (loggedIn_) return rules;
    // The smaller limit wins: 1000 against a base of 5000 gives 1000, while 0 leaves 5000.
    if (preLoginMaxFrame_ > 0 && preLoginMaxFrame_ < rules.maxBytes) rules.maxBytes = preLoginMaxFrame_;
    rules.budget = preLoginBudget_;
    if (preLoginDeadline_ < rules.deadline) rules.deadline = preLoginDeadline_;
    return rules;
}

bool clsSocketClient::Execute()
{
    try {
        if (Verbose()) SharedLog.Write(clsString("clsSocketClient::Execute: ") + PeerText());
        while (!StopRequested()) {
            if (!ExtractMessage() && !StopRequested()) quilbase::Baseutils::Sleep(10);
        }
        return true;
    } catch (...) {
        return false;
    }
}

bool clsSocketClient::OnText(const clsString& /*text*/)
{
    return false;
}

bool clsSocketClient::ExtractMessage()
{
    if (packetMode_) {
        std::unique_ptr<clsTcpPacket> packet(packetQueue_.Pop());
        // A posted packet goes out on the connection; it is never dropped unsent.
        if (packet) return SendPacket(packet.get());
        // Tested after the queue, so a served connection still sends its posted packets from this
        // thread.
        if (served_) return false;
        if (!WaitReadable(true)) return false;
        SharedLog.Write("clsSocketClient: ExtractMessage");
        packet = std::make_unique<clsTcpPacket>();
        if (!ReceivePacket(packet.get())) return false;
        EvaluatePacket(packet.get());
        return true;
    }
    clsString text = textQueue_.Pop();
    if (text.IsEmpty() && !served_ && WaitReadable(false)) text = ReadText(true);
    if (text.IsEmpty()) return false;
    // The bytes themselves stay out of the log: they may be anything a peer sent.
    if (Verbose()) SharedLog.Write(clsString("[") + text + "]");
    return OnText(text);
}

bool clsSocketClient::PostText(const clsString& text)
{
    auto* packet = new (std::nothrow) clsTcpPacket();
    if (!packet) return false;
    packet->Pack_string(text);
    // A negative result means the packet was not queued, so it is freed here.
    if (packetQueue_.Push(packet) >= 0) return true;
    delete packet;
    return false;
}

bool clsSocketClient::ClearQueues()
{
    textQueue_.Clear();
    // The queue does not own its packets; the ones never sent are freed here.
    while (clsTcpPacket* packet = packetQueue_.Pop()) delete packet;
    packetQueue_.Clear();
    return true;
}

} // namespace qsockets
