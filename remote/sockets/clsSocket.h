// clsSocket: one IPv4 TCP socket. It connects within a time limit, waits for readiness with
// poll, reads and writes raw bytes through a filter, and carries packets as wire frames:
//
//   frame = LEB128 length (1 to 5 bytes) + body of that length
//   body  = the packet's bytes as a clsCompressLZ block at level 9 (16-byte header, zlib data)
//
// Frames follow each other with nothing between. A reader accepts a frame only when its length
// and the block's declared size stay within the socket's frame limit (a smaller one while a
// connection has not logged in), the bytes it must hold fit the budget it draws on, if any, and
// the whole frame arrives within the read deadline; anything else closes the connection and
// counts an error, before any memory is reserved for it. A failed or partial write also closes
// the connection, since a half sent frame leaves the stream out of step.
//
// Several threads may use one socket (a reader, a sender of notices, a thread that drops the
// peer). Every use of the descriptor holds it for its length; Close by any of them shuts the
// stream down at once and counts the socket closed, but the descriptor itself is closed only when
// its last use ends, so its number is never reused by another connection under a thread still
// sending or polling on it.
//
// A server records the packets it receives in a binary log of records: 01 01 (start),
// 01 + LEB128 record number, LEB128 packet length + packet bytes, 01 02 (end). A login request
// is recorded as its header and code followed by a redaction marker, never its arguments.
#pragma once

#include "clsCompress.h"
#include "clsFile.h"
#include "clsMutex.h"
#include "clsString.h"

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace qsockets {

using quilbase::clsString;

class clsSocket;
class clsTcpPacket;
class clsSocketFilterContext;

// Reads and writes the bytes of one socket; the plain filter calls the system directly.
class clsSocketFilter {
public:
    clsSocketFilter(clsSocketFilterContext* context, clsSocket* socket) : context_(context), socket_(socket) {}
    virtual ~clsSocketFilter() = default;
    clsSocketFilter(const clsSocketFilter&) = delete;
    clsSocketFilter& operator=(const clsSocketFilter&) = delete;

    // Bytes read, 0 at the end of the stream, -1 on an error; never blocks. With no data ready
    // it gives -1 with errno EAGAIN.
    virtual int Read(char* buffer, int size);
    // Bytes sent or -1; never blocks (EAGAIN when the socket cannot take data now).
    virtual int Write(const char* data, int length);

protected:
    clsSocketFilterContext* context_;
    clsSocket* socket_;
};

// Attaches filters to sockets when they connect or are accepted.
class clsSocketFilterContext {
public:
    clsSocketFilterContext() = default;
    virtual ~clsSocketFilterContext() = default;
    clsSocketFilterContext(const clsSocketFilterContext&) = delete;
    clsSocketFilterContext& operator=(const clsSocketFilterContext&) = delete;

    virtual bool CreateFilter(clsSocket* socket, bool serverSide);

    static clsSocketFilterContext& Default();
};

// Bytes held at once by a group of connections: a reader takes what a frame needs before it
// reserves memory and gives it back once the frame is unpacked. 0 bytes: no limit.
class clsByteBudget {
public:
    explicit clsByteBudget(int64_t limit = 0) : limit_(limit) {}
    clsByteBudget(const clsByteBudget&) = delete;
    clsByteBudget& operator=(const clsByteBudget&) = delete;

    // False, taking nothing, when the bytes would pass the limit.
    bool Take(int64_t bytes);
    void Give(int64_t bytes) { held_ -= bytes; }
    int64_t Held() const { return held_; }
    int64_t Limit() const { return limit_; }
    void SetLimit(int64_t bytes) { limit_ = bytes; }

private:
    std::atomic<int64_t> held_{0};
    std::atomic<int64_t> limit_;
};

// The platform's socket library needs no start on Linux; the engine only keeps the flag, and
// makes sure a peer that went away never kills the program with SIGPIPE.
class clsSocketEngine {
public:
    bool Start();
    void Stop();
    bool Started() const { return started_; }

    static clsSocketEngine& Instance();

private:
    std::atomic<bool> started_{false};
};

class clsSocket {
public:
    static constexpr int kReceiveBufferSize = 16384;
    static constexpr int kWritePiece = 1048576;
    static constexpr int kWaitMs = 10000;
    static constexpr int64_t kDefaultMaxFrame = 64 * 1024 * 1024;
    static constexpr int kDefaultReadDeadlineMs = 30000;
    // The remote protocol's login request, whose arguments the binary log never holds.
    static constexpr int kLoginCode = 25;
    static constexpr const char* kRedacted = "<redacted>";

    clsSocket(clsSocket* parent, int handle);
    virtual ~clsSocket();
    clsSocket(const clsSocket&) = delete;
    clsSocket& operator=(const clsSocket&) = delete;

    virtual bool Lock();
    virtual bool Unlock();
    virtual bool IsOpen();
    virtual bool Open(const clsString& host, int port, bool blocking, const clsString& binaryLogPath,
                      clsSocketFilterContext* context);
    virtual void Close();
    virtual bool EvaluatePacket(clsTcpPacket* packet);
    virtual bool ReceiveAndEvaluate(clsTcpPacket* packet);
    virtual bool SetFilter(clsSocketFilter* filter);
    virtual clsSocketFilter* GetFilter();

    // Wakes every wait on the socket and ends its stream without closing the handle, so that the
    // thread reading it sees the end and closes it itself.
    void Shutdown();
    // Shutdown, and the socket counts as closed from now on; the handle itself is closed by the
    // next Close (or the destructor), so no thread ever polls a handle number already reused.
    void Abort();

    void SetAddress(const clsString& host, int port);
    void SetAddressText(const clsString& text);
    clsString PeerText() const;
    const clsString& AddressText() const { return addressText_; }
    void SetPeer(const sockaddr_in& peer) { peer_ = peer; }
    // The peer's IPv4 address in network order.
    in_addr_t PeerAddress() const { return peer_.sin_addr.s_addr; }
    int Handle() const { return handle_; }
    clsSocket* Parent() const { return parent_; }

    bool WaitReadable(bool wait);
    // Readable within the given milliseconds (at most the socket's wait).
    bool WaitReadableFor(int ms);
    bool WaitWritable(bool wait);
    bool IsHealthy();

    bool ReadExact(char* buffer, int length, bool wait);
    const char* ReadChunk(int& count, bool wait);
    clsString ReadText(bool wait);
    char ReadByte(bool wait, char defaultValue);
    clsString ReadString(int length, bool wait);
    bool WriteBytes(const char* data, int length, bool wait);
    bool WriteString(const clsString& text, bool wait);
    bool WriteLength(uint32_t value, bool wait);
    bool ReadLength(uint32_t& value, bool wait);

    bool SendPacket(clsTcpPacket* packet);
    bool ReceivePacket(clsTcpPacket* packet);
    bool AppendToLog(const clsTcpPacket& packet, quilbase::clsFile& file);

    bool OpenLog(const clsString& path);
    void CloseLog();

    bool Verbose() const { return verbose_; }
    void SetVerbose(bool verbose) { verbose_ = verbose; }
    const clsString& Label() const { return label_; }

    // Limits on what the peer sends; an accepted connection takes its server's.
    int64_t MaxFrame() const { return maxFrame_; }
    void SetMaxFrame(int64_t bytes) { maxFrame_ = bytes; }
    int ReadDeadlineMs() const { return readDeadlineMs_; }
    void SetReadDeadlineMs(int ms) { readDeadlineMs_ = ms; }
    // Frames refused and deadlines missed since construction.
    int Errors() const { return errors_; }
    // Frames received whole since construction.
    int64_t FramesReceived() const { return frames_; }
    // From the arrival of a whole request until its evaluation is done and Evaluated has run.
    bool Evaluating() const { return evaluating_; }

protected:
    using Clock = std::chrono::steady_clock;

    // What the next frame may be: its size on the wire and unpacked, the budget its bytes are
    // taken from (null: none), and when it must be in whole.
    struct FrameRules {
        int64_t maxBytes;
        clsByteBudget* budget;
        Clock::time_point deadline;
    };
    virtual FrameRules NextFrameRules();
    // Runs after each evaluation of ReceiveAndEvaluate, while the socket still counts as evaluating.
    virtual void Evaluated(clsTcpPacket& /*packet*/) {}
    // Holds the descriptor for one use: while it lives the number stays this socket's.
    class HandleUse {
    public:
        explicit HandleUse(clsSocket& socket) : socket_(socket), handle_(socket.AcquireHandle()) {}
        ~HandleUse()
        {
            if (handle_ != -1) socket_.ReleaseHandle();
        }
        HandleUse(const HandleUse&) = delete;
        HandleUse& operator=(const HandleUse&) = delete;
        // -1 when the socket was already closed.
        int Handle() const { return handle_; }

    private:
        clsSocket& socket_;
        int handle_;
    };
    int AcquireHandle();
    void ReleaseHandle();

    bool CreateHandle(bool blocking, const clsString& binaryLogPath);
    void Log(const char* sign, const clsString& text);
    bool Wait(short events, int timeoutMs);
    // Reads exactly length bytes before the deadline; a failure closes the socket.
    bool ReadUntil(char* buffer, int length, Clock::time_point deadline);
    // Closes the connection because the peer broke the protocol's limits.
    bool Refuse(const char* why);

    std::atomic<int> handle_;
    std::atomic<bool> broken_{false};
    std::mutex handleMutex_; // guards the uses, the descriptors left to close, closing and shutting down
    int handleUses_ = 0;
    std::vector<int> closeAfterUse_;
    clsSocket* parent_;
    clsString addressText_;
    sockaddr_in peer_{};
    bool blocking_ = true;
    bool verbose_ = false;
    clsString label_;
    std::unique_ptr<clsSocketFilter> filter_;
    std::unique_ptr<char[]> receiveBuffer_;
    quilbase::clsFile binaryLog_;
    quilbase::clsMutex lock_;
    quilbase::clsMutex sendLock_; // whole frames never interleave on one connection
    quilbase::clsCompressLZ sendCompressor_{9};
    quilbase::clsMutex logLock_;  // the binary log is shared by every connection of a server
    int64_t maxFrame_ = kDefaultMaxFrame;
    int readDeadlineMs_ = kDefaultReadDeadlineMs;
    std::atomic<int> errors_{0};
    std::atomic<int64_t> frames_{0};
    std::atomic<bool> evaluating_{false};
};

} // namespace qsockets
