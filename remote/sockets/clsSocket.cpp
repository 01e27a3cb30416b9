/*
 * Moves bytes and compressed packets over a TCP socket by polling first and then making a
 * non-blocking filter call, so time limits come from the poll and not from the descriptor's mode.
 * An incoming packet passes from ReceiveAndEvaluate through ReceivePacket and ReadUntil, then into
 * the parent's log and the parent's EvaluatePacket. An outgoing one is compressed in SendPacket
 * and leaves through WriteBytes under sendLock_. Threads share handle_, broken_ and a count of
 * uses, which lets Close put off the real close. Bytes move only once Open or SetFilter has
 * attached a filter.
 */
#include "clsSocket.h"

#include "clsCompress.h"
#include "clsTSafeOutput.h"
#include "clsTcpPacket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace qsockets {

using quilbase::clsFile;
using quilbase::SharedLog;

namespace {

// An interrupted call counts too: in all three cases the caller just goes back to the poll.
bool WouldBlock(int error)
{
    return error == EAGAIN || error == EWOULDBLOCK || error == EINTR;
}

// Gives the timeout for one poll, capped at kWaitMs so that a long wait wakes up and checks IsOpen
// again. With 25 s left it gives 10000; less than one millisecond left rounds down to 0.
int MillisLeft(std::chrono::steady_clock::time_point deadline)
{
    // The largest time point stands for no deadline; subtracting the clock from it is avoided and
    // the loop in ReadUntil simply waits again.
    if (deadline == std::chrono::steady_clock::time_point::max()) return clsSocket::kWaitMs;
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0) return 0;
    return left > clsSocket::kWaitMs ? clsSocket::kWaitMs : static_cast<int>(left);
}

// The uncompressed size a block header declares; -1 when the bytes are no block the
// decompressor would take.
int64_t DeclaredSize(const clsString& body)
{
    const auto* b = reinterpret_cast<const unsigned char*>(body.c_str());
    const int n = body.Length();
    if (n < static_cast<int>(quilbase::clsCompress::kLegacyHeaderSize) || (b[0] != 1 && b[0] != 2)) return -1;
    // A nonzero byte among 1 to 7 marks the legacy header, with a 32-bit little-endian size in
    // bytes 4 to 7. Otherwise the size is 64-bit little-endian in bytes 8 to 15: there 00 01
    // followed by zeros gives 256.
    bool legacy = false;
    for (int i = 1; i < 8; ++i) legacy = legacy || b[i] != 0;
    if (legacy) return b[0] == 1 ? static_cast<int64_t>(b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24) : -1;
    if (n < static_cast<int>(quilbase::clsCompress::kHeaderSize)) return -1;
    uint64_t size = 0;
    for (int i = 15; i >= 8; --i) size = size << 8 | b[i];
    // A size above INT64_MAX is clamped, since a plain cast would turn negative and pass the size
    // check in ReceivePacket.
    return size > static_cast<uint64_t>(INT64_MAX) ? INT64_MAX : static_cast<int64_t>(size);
}

// Where the code of a login request ends when the packet holds one at the position, else 0.
int LoginCodeEnd(const clsString& bytes, int position)
{
    if (bytes[position] != clsTcpPacket::tagInt) return 0;
    uint32_t code = 0;
    int pos = position + 1;
    // Rebuilds the code seven bits at a time, low bits first. The single byte 0x19 gives 25, and
    // so does the longer form 0x99 0x00, so both count as a login request.
    for (int count = 0; count < 5 && pos < bytes.Length(); ++count) {
        const auto b = static_cast<unsigned char>(bytes[pos++]);
        code |= static_cast<uint32_t>(b & 0x7F) << (7 * count);
        if (!(b & 0x80)) return code == clsSocket::kLoginCode ? pos : 0;
    }
    return 0;
}

// The bytes taken from a budget for one frame, given back when the frame is done with.
class BudgetShare {
public:
    explicit BudgetShare(clsByteBudget* budget) : budget_(budget) {}
    ~BudgetShare()
    {
        if (budget_) budget_->Give(taken_);
    }
    BudgetShare(const BudgetShare&) = delete;
    BudgetShare& operator=(const BudgetShare&) = delete;

    bool Take(int64_t bytes)
    {
        // A size of -1 from DeclaredSize takes nothing and succeeds, as does a missing budget.
        if (!budget_ || bytes <= 0) return true;
        if (!budget_->Take(bytes)) return false;
        // Adds up over several calls, so the destructor returns the wire bytes and the unpacked
        // bytes together.
        taken_ += bytes;
        return true;
    }

private:
    clsByteBudget* budget_;
    int64_t taken_ = 0;
};

} // namespace

// ---- budget, filter, context, engine ----

bool clsByteBudget::Take(int64_t bytes)
{
    // Lock-free: a failed exchange reloads held with the current total, and the limit is tested
    // again before the next try. With a limit of 100 and 90 held, 10 more are granted and 11 are
    // not.
    int64_t held = held_;
    do {
        const int64_t limit = limit_;
        if (limit > 0 && held + bytes > limit) return false;
    } while (!held_.compare_exchange_weak(held, held + bytes));
    return true;
}

int clsSocketFilter::Read(char* buffer, int size)
{
    if (!socket_) return 0;
    for (;;) {
        // MSG_DONTWAIT keeps the call from blocking even on a descriptor in blocking mode; waiting
        // is left to the caller's poll.
        const ssize_t n = ::recv(socket_->Handle(), buffer, static_cast<size_t>(size), MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<int>(n);
    }
}

int clsSocketFilter::Write(const char* data, int length)
{
    if (!socket_) return 0;
    for (;;) {
        const ssize_t n = ::send(socket_->Handle(), data, static_cast<size_t>(length), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        return static_cast<int>(n);
    }
}

bool clsSocketFilterContext::CreateFilter(clsSocket* socket, bool /*serverSide*/)
{
    if (!socket) return false;
    // The socket owns the new filter from here on, because SetFilter puts it in a unique_ptr.
    return socket->SetFilter(new clsSocketFilter(this, socket));
}

clsSocketFilterContext& clsSocketFilterContext::Default()
{
    static clsSocketFilterContext context;
    return context;
}

bool clsSocketEngine::Start()
{
    // The signal setting is process-wide, so the exchange makes it once per start; after Stop the
    // next Start makes it again.
    if (!started_.exchange(true)) std::signal(SIGPIPE, SIG_IGN);
    return true;
}

void clsSocketEngine::Stop()
{
    started_ = false;
}

clsSocketEngine& clsSocketEngine::Instance()
{
    static clsSocketEngine engine;
    return engine;
}

// ---- socket ----

clsSocket::clsSocket(clsSocket* parent, int handle)
    : handle_(handle), parent_(parent), receiveBuffer_(new char[kReceiveBufferSize])
{
}

clsSocket::~clsSocket()
{
    clsSocket::Close();
    // No use can outlive the socket; whatever is left is closed now.
    for (const int fd : closeAfterUse_) ::close(fd);
}

bool clsSocket::Lock()
{
    return lock_.Lock();
}

bool clsSocket::Unlock()
{
    return lock_.Unlock();
}

bool clsSocket::IsOpen()
{
    // An accepted connection counts as closed as soon as its parent does. False does not mean the
    // descriptor is gone: after Abort, handle_ still holds it until Close.
    return handle_ != -1 && !broken_ && (!parent_ || parent_->IsOpen());
}

void clsSocket::Log(const char* sign, const clsString& text)
{
    if (!verbose_) return;
    SharedLog.Write(clsString(sign) + label_ + text);
}

bool clsSocket::CreateHandle(bool blocking, const clsString& binaryLogPath)
{
    if (IsOpen()) return true;
    if (!clsSocketEngine::Instance().Start()) return false;
    // The result is ignored, so a log that cannot be opened does not stop the connection.
    OpenLog(binaryLogPath);
    blocking_ = blocking;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return false;
    if (!blocking) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    handle_ = fd;
    broken_ = false;
    return IsOpen();
}

bool clsSocket::Open(const clsString& host, int port, bool blocking, const clsString& binaryLogPath,
                     clsSocketFilterContext* context)
{
    Log("[...] ", clsString(" connecting to ") + host);
    if (IsOpen()) return IsHealthy();
    if (!CreateHandle(blocking, binaryLogPath)) return false;
    SetAddress(host, port);
    bool connected = false;
    in_addr parsed{};
    // Only a dotted address is connected to: a name would otherwise reach 0.0.0.0.
    if (::inet_pton(AF_INET, host.c_str(), &parsed) == 1) {
        const int fd = handle_;
        // The connect runs in non-blocking mode whatever the caller asked for, so that Wait can
        // bound it to kWaitMs.
        const int flags = ::fcntl(fd, F_GETFL);
        ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
        int result = ::connect(fd, reinterpret_cast<const sockaddr*>(&peer_), sizeof(peer_));
        // Writability says only that the attempt has ended; SO_ERROR tells whether it succeeded. A
        // timeout leaves result at -1.
        if (result != 0 && errno == EINPROGRESS && Wait(POLLOUT, kWaitMs)) {
            int error = 0;
            socklen_t size = sizeof(error);
            result = (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) ? 0 : -1;
        }
        connected = result == 0;
        if (connected && blocking) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    }
    if (connected) {
        // A given context attaches its filter anew, while the default one steps in only when no
        // filter is set, so one set before Open is kept.
        if (context) context->CreateFilter(this, false);
        else if (!filter_) clsSocketFilterContext::Default().CreateFilter(this, false);
        Log("[<->] ", clsString(" socket connected as ") + PeerText());
        return true;
    }
    Close();
    clsString port_text;
    port_text.SetInt(port);
    Log("[???] ", clsString(" can't connect to ") + host + ":" + port_text);
    return false;
}

// May run on any thread and more than once. The exchange lets one caller win the descriptor; later
// callers find -1 and merely close the log again. When ReadUntil calls it while holding its own
// HandleUse, the descriptor takes the deferred path and is closed as the last use ends.
void clsSocket::Close()
{
    int fd = -1;
    {
        std::lock_guard<std::mutex> guard(handleMutex_);
        fd = handle_.exchange(-1);
        if (fd != -1 && handleUses_ == 0) {
            ::close(fd);
        } else if (fd != -1) {
            // Wakes the threads still on it; the last of them closes it.
            ::shutdown(fd, SHUT_RDWR);
            closeAfterUse_.push_back(fd);
        }
        // Clearing the flag does not reopen anything, since handle_ is already -1; it readies the
        // object for another Open.
        broken_ = false;
    }
    // Only a socket that was open has something to report.
    if (fd != -1) Log("[~/~] ", clsString(" socket disconnected as ") + PeerText());
    CloseLog();
}

int clsSocket::AcquireHandle()
{
    std::lock_guard<std::mutex> guard(handleMutex_);
    const int fd = handle_;
    // Counted under the same mutex that Close takes, so Close either sees this use or has already
    // set the handle to -1. A failed acquire is not counted and must not be released.
    if (fd != -1) ++handleUses_;
    return fd;
}

void clsSocket::ReleaseHandle()
{
    std::lock_guard<std::mutex> guard(handleMutex_);
    // The count covers uses of all descriptors this object has had, so an old one waits until no
    // use at all is left.
    if (--handleUses_ > 0) return;
    for (const int fd : closeAfterUse_) ::close(fd);
    closeAfterUse_.clear();
}

void clsSocket::Shutdown()
{
    // The mutex keeps Close from closing the descriptor, and the system from reusing its number,
    // between the load and the shutdown.
    std::lock_guard<std::mutex> guard(handleMutex_);
    const int fd = handle_;
    if (fd != -1) ::shutdown(fd, SHUT_RDWR);
}

void clsSocket::Abort()
{
    Shutdown();
    broken_ = true;
}

bool clsSocket::EvaluatePacket(clsTcpPacket* /*packet*/)
{
    return false;
}

// Runs on an accepted connection and hands the packet to its parent. False covers a missing
// parent, no packet, an exception and an evaluation that returned false, so the caller has to ask
// IsOpen whether the connection is still usable.
bool clsSocket::ReceiveAndEvaluate(clsTcpPacket* packet)
{
    if (!packet || !parent_) return false;
    try {
        // Waiting for the first byte here keeps idle time out of the read deadline, which starts
        // in ReceivePacket. A quiet connection therefore gives false after kWaitMs without being
        // refused.
        if (!IsOpen() || !WaitReadable(true) || !ReceivePacket(packet)) return false;
        evaluating_ = true;
        // The destructor clears the flag on the normal return and when the log or the evaluation
        // throws.
        struct Done {
            std::atomic<bool>& evaluating;
            ~Done() { evaluating = false; }
        } done{evaluating_};
        {
            quilbase::clsCriticalSection logged(parent_->logLock_);
            if (parent_->binaryLog_.IsOpen()) AppendToLog(*packet, parent_->binaryLog_);
        }
        const bool reply = parent_->EvaluatePacket(packet);
        Evaluated(*packet);
        return reply;
    } catch (...) {
        return false;
    }
}

bool clsSocket::SetFilter(clsSocketFilter* filter)
{
    // Takes ownership and deletes the previous filter. With null, later reads and writes of one or
    // more bytes fail.
    filter_.reset(filter);
    return true;
}

clsSocketFilter* clsSocket::GetFilter()
{
    return filter_.get();
}

// ---- addresses ----

void clsSocket::SetAddress(const clsString& host, int port)
{
    addressText_ = host;
    // Port 0 is left out of the text but still stored in peer_.
    if (port != 0) {
        clsString number;
        number.SetInt(port);
        addressText_ += clsString(":") + number;
    }
    peer_ = sockaddr_in{};
    peer_.sin_family = AF_INET;
    peer_.sin_port = htons(static_cast<uint16_t>(port));
    // Text that is not a dotted address leaves the address all zeros; Open parses the host again
    // and does not connect in that case.
    if (!host.IsEmpty()) ::inet_pton(AF_INET, host.c_str(), &peer_.sin_addr);
}

void clsSocket::SetAddressText(const clsString& text)
{
    clsString host = text.FirstToken(':');
    const int colon = text.IndexOf(':');
    // Without a colon the port is 8080. With one, a part that is empty, not wholly numeric or
    // above 65535 gives 0, as 70000 does.
    int port = 8080;
    if (colon >= 0) {
        const clsString part = text.Mid(colon + 1);
        const char* end = nullptr;
        const uint64_t value = clsString::ParseUInt64(part.c_str(), &end);
        port = (!part.IsEmpty() && end && *end == 0 && value <= 65535) ? static_cast<int>(value) : 0;
    }
    if (host.IsEmpty()) host = "127.0.0.1";
    SetAddress(host, port);
}

// Built from the numeric peer_, not from addressText_, which keeps the host as it was given.
clsString clsSocket::PeerText() const
{
    char address[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &peer_.sin_addr, address, sizeof(address));
    clsString port;
    port.SetInt(ntohs(peer_.sin_port));
    return clsString(address) + ":" + port;
}

// ---- waiting ----

bool clsSocket::Wait(short events, int timeoutMs)
{
    // Held for the whole poll, so a Close from another thread shuts the stream down and wakes it
    // while the number stays reserved.
    const HandleUse use(*this);
    const int fd = use.Handle();
    if (fd == -1) return false;
    pollfd entry{fd, events, 0};
    int result;
    do {
        result = ::poll(&entry, 1, timeoutMs);
    } while (result < 0 && errno == EINTR);
    // An error or hang-up counts as ready: the next read or write finds out what it is.
    return result > 0 && (entry.revents & (events | POLLERR | POLLHUP)) != 0 && !(entry.revents & POLLNVAL);
}

bool clsSocket::WaitReadable(bool wait)
{
    return IsOpen() && Wait(POLLIN, wait ? kWaitMs : 0);
}

bool clsSocket::WaitReadableFor(int ms)
{
    // Negative values become 0 because poll would take them as no time limit at all.
    return IsOpen() && Wait(POLLIN, ms < 0 ? 0 : (ms > kWaitMs ? kWaitMs : ms));
}

bool clsSocket::WaitWritable(bool wait)
{
    return IsOpen() && Wait(POLLOUT, wait ? kWaitMs : 0);
}

bool clsSocket::IsHealthy()
{
    const HandleUse use(*this);
    const int fd = use.Handle();
    if (fd == -1 || !IsOpen()) return false;
    // With no events requested, poll still reports errors and invalid descriptors. A hang-up alone
    // is not counted as unhealthy.
    pollfd entry{fd, 0, 0};
    return ::poll(&entry, 1, 0) >= 0 && !(entry.revents & (POLLERR | POLLNVAL));
}

// ---- raw bytes ----

bool clsSocket::ReadUntil(char* buffer, int length, Clock::time_point deadline)
{
    if (!filter_) return length == 0;
    const HandleUse use(*this);
    int done = 0;
    try {
        while (done < length && IsOpen()) {
            const int waitMs = MillisLeft(deadline);
            if (Wait(POLLIN, waitMs)) {
                const int n = filter_->Read(buffer + done, length - done);
                // The poll can report ready with nothing to read, so this goes round again instead
                // of closing.
                if (n < 0 && WouldBlock(errno)) continue;
                if (n <= 0) {
                    Close();
                    return false;
                }
                done += n;
            } else if (Clock::now() >= deadline) {
                return false;
            }
        }
    } catch (...) {
        Close();
        return false;
    }
    return done == length;
}

bool clsSocket::ReadExact(char* buffer, int length, bool wait)
{
    // With wait there is no overall time limit. Without it the deadline has already come, so each
    // poll returns at once and the read goes on only while bytes are at hand.
    return ReadUntil(buffer, length, wait ? Clock::time_point::max() : Clock::now());
}

// The pointer leads into the socket's own buffer and its bytes last until the next ReadChunk. They
// have no terminating zero, so count must be used. A count of 0 can mean a timeout, end of stream
// or an error, and the socket is not closed here.
const char* clsSocket::ReadChunk(int& count, bool wait)
{
    count = 0;
    const HandleUse use(*this);
    if (!filter_ || !IsOpen() || !Wait(POLLIN, wait ? kWaitMs : 0)) return receiveBuffer_.get();
    const int n = filter_->Read(receiveBuffer_.get(), kReceiveBufferSize);
    if (n > 0) count = n;
    return receiveBuffer_.get();
}

clsString clsSocket::ReadText(bool wait)
{
    int count = 0;
    const char* bytes = ReadChunk(count, wait);
    clsString text;
    if (count > 0) text.SetBytes(bytes, count);
    return text;
}

char clsSocket::ReadByte(bool wait, char defaultValue)
{
    char byte = 0;
    // A received byte equal to defaultValue looks the same as a failure.
    return ReadExact(&byte, 1, wait) ? byte : defaultValue;
}

clsString clsSocket::ReadString(int length, bool wait)
{
    clsString text;
    if (length <= 0) return text;
    // Without memory the announced bytes would stay unread and be taken for the next item, so the
    // connection is closed.
    if (!text.Reserve(length, false)) {
        Close();
        return text;
    }
    if (!ReadExact(text.Buffer(), length, wait)) return clsString();
    // The bytes went straight into the buffer, so the length has to be set by hand.
    text.SetLength(length);
    return text;
}

bool clsSocket::WriteBytes(const char* data, int length, bool wait)
{
    if (!filter_) return length == 0;
    if (!IsOpen()) return false;
    // SendPacket already holds this lock when it gets here, so the mutex must let the same thread
    // lock it again.
    quilbase::clsCriticalSection sending(sendLock_);
    const HandleUse use(*this);
    int done = 0;
    try {
        while (done < length && IsOpen()) {
            // A peer that takes nothing for a whole wait stalls the stream: the write fails.
            if (!Wait(POLLOUT, wait ? kWaitMs : 0)) break;
            // Offers the filter at most 1 MiB a time: 2,500,000 bytes go as 1,048,576 twice and
            // then 402,848, if each piece is accepted whole.
            const int piece = (length - done) < kWritePiece ? (length - done) : kWritePiece;
            const int n = filter_->Write(data + done, piece);
            if (n < 0 && WouldBlock(errno)) continue;
            if (n < 0) break;
            done += n;
        }
    } catch (...) {
    }
    if (done == length) return true;
    // Abort, not Close: the stream ends and the socket counts as closed, while the descriptor is
    // left to the next Close. This also happens when wait is false and the socket has no room
    // right now, even if nothing was sent.
    Abort();
    return false;
}

bool clsSocket::WriteString(const clsString& text, bool wait)
{
    return WriteBytes(text.c_str(), text.Length(), wait);
}

bool clsSocket::WriteLength(uint32_t value, bool wait)
{
    clsString bytes;
    bytes.AppendVarUInt(value);
    return WriteString(bytes, wait);
}

// Seven bits per byte, low bits first, with the high bit meaning more follows: AC 02 gives 44 + 2
// * 128 = 300.
bool clsSocket::ReadLength(uint32_t& value, bool wait)
{
    value = 0;
    for (int count = 0;; ++count) {
        char byte = 0;
        if (!ReadExact(&byte, 1, wait)) return false;
        // A sixth byte is refused before its bits would be shifted by 35, past the width of value.
        if (count == 5) return Refuse("overlong frame length");
        value |= static_cast<uint32_t>(static_cast<unsigned char>(byte) & 0x7F) << (7 * count);
        if (!(byte & 0x80)) break;
    }
    return IsOpen();
}

// Counts the error here and on the parent, so a server sees the total of its connections. It
// writes to the shared log whether or not the socket is verbose, and returns false so that callers
// can return it directly.
bool clsSocket::Refuse(const char* why)
{
    ++errors_;
    if (parent_) ++parent_->errors_;
    SharedLog.Write(clsString("[???] ") + label_ + " " + why + " from " + PeerText());
    Close();
    return false;
}

// ---- packets ----

bool clsSocket::SendPacket(clsTcpPacket* packet)
{
    if (!packet) return IsOpen();
    clsString body;
    body.SetBytes(packet->Buffer(), packet->Length());
    // The frame is built and written under the send lock, which also keeps the compressor's
    // stream to one sender at a time.
    quilbase::clsCriticalSection sending(sendLock_);
    // Compression comes before the length is written, because the prefix counts the compressed
    // bytes.
    body.Compress(sendCompressor_, false);
    // Length and body leave in one write: two small writes would wait on each other's
    // acknowledgement.
    clsString frame;
    frame.AppendVarUInt(static_cast<uint32_t>(body.Length()));
    frame += body;
    if (!WriteString(frame, true)) return false;
    return IsOpen();
}

clsSocket::FrameRules clsSocket::NextFrameRules()
{
    // The deadline is fixed once per frame, so a peer sending one byte at a time cannot extend it.
    // An override can give a budget or tighter limits.
    return {maxFrame_, nullptr, Clock::now() + std::chrono::milliseconds(readDeadlineMs_)};
}

bool clsSocket::ReceivePacket(clsTcpPacket* packet)
{
    if (!packet || !IsOpen()) return false;
    const FrameRules rules = NextFrameRules();
    const Clock::time_point deadline = rules.deadline;
    uint32_t length = 0;
    for (int count = 0;; ++count) {
        char byte = 0;
        // The prefix is read byte by byte, so nothing beyond it is taken from the stream before
        // the length is known.
        if (!ReadUntil(&byte, 1, deadline)) {
            if (IsOpen()) Refuse("frame not received in time");
            return false;
        }
        if (count == 5) return Refuse("overlong frame length");
        length |= static_cast<uint32_t>(static_cast<unsigned char>(byte) & 0x7F) << (7 * count);
        if (!(byte & 0x80)) break;
    }
    if (!IsOpen()) return false;
    // The second bound holds even if the frame limit is set higher: it keeps the cast to int below
    // positive, with 64 to spare.
    if (static_cast<int64_t>(length) > rules.maxBytes || length > static_cast<uint32_t>(INT32_MAX - 64))
        return Refuse("oversized frame");
    BudgetShare share(rules.budget);
    clsString bytes;
    if (length != 0) {
        const int n = static_cast<int>(length);
        // The budget is charged before the memory is reserved; share gives the bytes back on
        // whichever path the method returns.
        if (!share.Take(n)) return Refuse("frame over the bytes allowed before login");
        if (!bytes.Reserve(n, false)) return Refuse("frame without memory");
        if (!ReadUntil(bytes.Buffer(), n, deadline)) {
            if (IsOpen()) Refuse("frame not received in time");
            // Empties the packet so that the caller does not find an earlier request in it.
            packet->SetBytes(clsString());
            return false;
        }
        bytes.SetLength(n);
        // The declared size is checked before unpacking: under the default limit of 67,108,864, a
        // small frame declaring 1,073,741,824 bytes is refused.
        const int64_t declared = DeclaredSize(bytes);
        if (declared > rules.maxBytes) return Refuse("oversized packet");
        // Both forms are charged while they may be in memory together: 1,000 bytes on the wire
        // declaring 5,000 hold 6,000 until the method returns.
        if (!share.Take(declared)) return Refuse("frame over the bytes allowed before login");
        bytes.DecompressLZ();
    }
    packet->SetBytes(bytes);
    ++frames_;
    return IsOpen();
}

bool clsSocket::AppendToLog(const clsTcpPacket& packet, clsFile& file)
{
    // A login request leaves its header and code in the record, never its arguments.
    clsString bytes;
    bytes.SetBytes(packet.Buffer(), packet.Length());
    // The read position must still stand at the request's code, so the packet has to be logged
    // before it is evaluated.
    const int codeEnd = LoginCodeEnd(bytes, packet.ReadPosition());
    if (codeEnd > 0) {
        bytes.Truncate(codeEnd);
        bytes.AppendChar(clsTcpPacket::tagString);
        bytes.AppendChar(clsTcpPacket::tagInt);
        // The marker takes the place of the arguments as a tagged string: string tag, int tag,
        // length 10, then the text.
        bytes.AppendVarUInt(static_cast<unsigned>(std::strlen(kRedacted)));
        bytes += kRedacted;
    }
    if (!file.WriteMark(1)) return false;
    if (!file.WriteCounter()) return false;
    if (file.WriteVarInt(static_cast<uint32_t>(bytes.Length())) <= 0) return false;
    if (bytes.Length() > 0 && !file.Write(bytes.c_str(), bytes.Length())) return false;
    return file.WriteMark(2);
}

bool clsSocket::OpenLog(const clsString& path)
{
    quilbase::clsCriticalSection logged(logLock_);
    // The old log is closed even when the new path is empty, so an empty path turns logging off.
    binaryLog_.Close();
    if (path.IsEmpty()) return false;
    // Created private: the records hold whatever the peers sent.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    // This descriptor served to create the file with its mode; binaryLog_ then opens it by path
    // for appending.
    if (fd >= 0) ::close(fd);
    return binaryLog_.Open(path, "a+b");
}

void clsSocket::CloseLog()
{
    // Accepted connections write to their parent's log under this lock, so the file is not closed
    // in the middle of a record.
    quilbase::clsCriticalSection logged(logLock_);
    binaryLog_.Close();
}

} // namespace qsockets
