// Plain POSIX ends of loopback connections for the transport tests: a listener on 127.0.0.1 with
// a port of the system's choosing, and a connection that reads with a generous time limit, so a
// test under load waits for bytes rather than for a guessed moment.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace loopback {

constexpr int kPatienceMs = 20000;

class Connection {
public:
    Connection() = default;
    explicit Connection(int fd) : fd_(fd) {}
    ~Connection() { Close(); }
    Connection(Connection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Connection& operator=(Connection&& other) noexcept
    {
        Close();
        fd_ = other.fd_;
        other.fd_ = -1;
        return *this;
    }

    // From 127.0.0.1 unless another loopback address is named (all of 127/8 is loopback).
    bool Connect(int port, const char* from = nullptr)
    {
        Close();
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        if (from) {
            sockaddr_in source{};
            source.sin_family = AF_INET;
            ::inet_pton(AF_INET, from, &source.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&source), sizeof(source)) != 0) return false;
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return ::connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0;
    }
    bool Write(const std::string& bytes)
    {
        size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::send(fd_, bytes.data() + done, bytes.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }
    // Up to n bytes: fewer when the stream ends or nothing comes for the patience.
    std::string Read(size_t n, int patienceMs = kPatienceMs)
    {
        std::string out;
        char buffer[65536];
        while (out.size() < n) {
            pollfd entry{fd_, POLLIN, 0};
            if (::poll(&entry, 1, patienceMs) <= 0) break;
            const size_t want = n - out.size() < sizeof(buffer) ? n - out.size() : sizeof(buffer);
            const ssize_t got = ::recv(fd_, buffer, want, 0);
            if (got <= 0) break;
            out.append(buffer, static_cast<size_t>(got));
        }
        return out;
    }
    // Everything up to the end of the stream.
    std::string ReadToEnd() { return Read(static_cast<size_t>(-1) / 2); }
    // True when the peer ended (or reset) the stream within the patience.
    bool Ended(int patienceMs = kPatienceMs)
    {
        pollfd entry{fd_, POLLIN, 0};
        char byte;
        return ::poll(&entry, 1, patienceMs) > 0 && ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
    }
    void Close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int Fd() const { return fd_; }
    // The handle, now owned by the caller.
    int Release()
    {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_ = -1;
};

class Listener {
public:
    Listener()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        ::listen(fd_, 64);
        socklen_t size = sizeof(address);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    int Port() const { return port_; }
    Connection Accept(int patienceMs = kPatienceMs)
    {
        pollfd entry{fd_, POLLIN, 0};
        if (::poll(&entry, 1, patienceMs) <= 0) return Connection();
        return Connection(::accept(fd_, nullptr, nullptr));
    }
    bool Pending() const
    {
        pollfd entry{fd_, POLLIN, 0};
        return ::poll(&entry, 1, 0) > 0;
    }

private:
    int fd_ = -1;
    int port_ = 0;
};

// Waits for a condition that another thread makes true; false when it never does.
template <typename Condition>
bool Eventually(Condition condition, int patienceMs = kPatienceMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(patienceMs);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        ::usleep(1000);
    }
    return true;
}

inline std::string VarUInt(uint32_t value)
{
    std::string out;
    while (value >= 0x80) {
        out += static_cast<char>((value & 0x7F) | 0x80);
        value >>= 7;
    }
    out += static_cast<char>(value);
    return out;
}

} // namespace loopback
