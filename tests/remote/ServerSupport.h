// What the archive server's tests share: a scratch settings folder holding the credentials of
// two users, a real TOrtanisServer on 127.0.0.1 (port of the system's choosing) that keeps the
// requests it gets, and clients logged in to it.
#pragma once

#include "../components/archive/ArchiveTestSupport.h"
#include "Loopback.h"
#include "OrtanisClient.h"
#include "OrtanisServer.h"
#include "clsCredentials.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace servertest {

using archivetest::S;
using quilbase::clsString;

inline constexpr const char* kUser = "utente";
inline constexpr const char* kPassword = "parola";
inline constexpr const char* kOtherUser = "altro";
inline constexpr const char* kOtherPassword = "segreta";

// $XDG_CONFIG_HOME pointed at a folder of the test's own for its lifetime, with both users.
class ScratchCredentials {
public:
    explicit ScratchCredentials(const std::filesystem::path& folder)
    {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) old_ = old;
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
        const auto minimum = clsCredentials::HashCost::Minimum;
        EXPECT_TRUE(clsCredentials::SetPassword(clsCredentials::DefaultPath(), kUser, kPassword, minimum));
        EXPECT_TRUE(clsCredentials::SetPassword(clsCredentials::DefaultPath(), kOtherUser, kOtherPassword, minimum));
    }
    ~ScratchCredentials()
    {
        if (old_) ::setenv("XDG_CONFIG_HOME", old_->c_str(), 1);
        else ::unsetenv("XDG_CONFIG_HOME");
    }
    ScratchCredentials(const ScratchCredentials&) = delete;
    ScratchCredentials& operator=(const ScratchCredentials&) = delete;

private:
    std::optional<std::string> old_;
};

// The real server; it also keeps the bytes of every request.
class RecordingServer : public TOrtanisServer {
public:
    RecordingServer() : TOrtanisServer(nullptr) { SetHost("127.0.0.1"); }
    ~RecordingServer() override { Shutdown(); }
    // Every connection thread ended, before the most derived part of the server goes.
    void Shutdown()
    {
        SetConnected(false);
        CloseSocketServer();
    }
    bool EvaluatePacket(qsockets::clsTcpPacket* packet) override
    {
        if (packet) requests.push_back(S(*packet));
        return TOrtanisServer::EvaluatePacket(packet);
    }
    int ListenPort() const { return static_cast<int>(Socket()->AddressText().AfterLast(':').ToUInt64(0)); }
    // Under the lock the serving threads hold, so the server's and its archive's state can be
    // looked at.
    template <typename Step>
    auto Locked(Step step)
    {
        Lock();
        struct Unlock {
            RecordingServer* server;
            ~Unlock() { server->UnLock(); }
        } unlock{this};
        return step();
    }

    std::vector<std::string> requests;
};

// One client connection: its TCP client and its archive client in remote mode.
struct Client {
    TQuilTcpClient tcp{nullptr};
    TOrtanisClient archive{nullptr};

    ~Client() { archive.SetQuilTcpClient(nullptr); }
    // Connected, without logging in.
    bool Connect(int port)
    {
        tcp.SetHost("127.0.0.1");
        tcp.SetPort(port);
        archive.SetQuilTcpClient(&tcp);
        archive.SetTcpConnected(true);
        return tcp.Connected();
    }
    // Connected and logged in: the session id, or -1.
    int LogIn(int port, const char* user = kUser, const char* password = kPassword)
    {
        if (!Connect(port)) return -1;
        return archive.Login("ignorato", user, password);
    }
    // The peer text under which the server knows this connection.
    clsString Peer() const
    {
        sockaddr_in address{};
        socklen_t size = sizeof(address);
        ::getsockname(tcp.Socket()->Handle(), reinterpret_cast<sockaddr*>(&address), &size);
        return clsString(("127.0.0.1:" + std::to_string(ntohs(address.sin_port))).c_str());
    }
};

// A raw request on the client's packet: the reply's error code, the packet left past it; -1
// when no reply came.
inline int Ask(TQuilTcpClient& tcp, const std::function<void(qsockets::clsTcpPacket&)>& fill)
{
    qsockets::clsTcpPacket& packet = *tcp.Packet();
    packet.Reset();
    fill(packet);
    if (!tcp.SendPacket(&packet, true) || !tcp.GetPacket(&packet)) return -1;
    return packet.UnPack_int();
}

// The test archive: table T with three rows.
inline void Fill(TOrtanisArchive& archive, const clsString& file)
{
    ASSERT_TRUE(archive.New(file, ""));
    ASSERT_TRUE(archive.CreateTable(archivetest::Table("T", "Id,Nome,Gruppo,Valore", "LTLD", 0)));
    const int handle = archive.SqlQuery("select * from T", "");
    for (const auto& [name, group] : {std::pair{"a", 1}, {"b", 2}, {"c", 1}}) {
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
        archive.SqlSetIntFieldByName(handle, "Gruppo", group, -1);
        archive.SqlSetDoubleFieldByName(handle, "Valore", group / 4.0, -1);
    }
    archive.SqlClose(handle);
}

// The error code of a server's reply to a call (0 when it answered), the clsThrowString's text.
template <typename Call>
int ErrorOf(Call call)
{
    try {
        call();
    } catch (quilbase::clsThrowString* error) {
        const int code = std::atoi(error->Text());
        delete error;
        return code;
    }
    return 0;
}

} // namespace servertest
