// TOrtanisClient: the archive component that the windows hold. Without a TCP client every
// operation is the inherited local one; with one, each operation of the command table
// (OrtanisCommands.h) is one request in the TCP client's packet and one reply, the operations
// that need a local file are refused, and EnableDebugLog, CreateTablesFromStrings and StoreMail
// stay local. The TCP client is not owned. Calls must come one at a time: the packet is shared.
#pragma once

#include "OrtanisArchive.h"
#include "OrtanisCommands.h"
#include "QuilTcpClient.h"
#include "clsRandom.h"

#include <functional>
#include <vector>

class TOrtanisClient : public TOrtanisArchive {
public:
    using StressEvent = std::function<void(TObject* sender, int value, int max, int subValue, int subMax)>;
    static constexpr int kDefaultPort = 8000;

    explicit TOrtanisClient(TComponent* owner);
    ~TOrtanisClient() override;
    MIBO_CLASS_NAME(TOrtanisClient, TOrtanisArchive)

#define TORTANIS_CLIENT_DECLARE(name, result, params, args, qualifier) result name params qualifier override;
    TORTANIS_ARCHIVE_OPERATIONS(TORTANIS_CLIENT_DECLARE)
#undef TORTANIS_CLIENT_DECLARE

    TQuilTcpClient* GetQuilTcpClient() const { return tcpClient_; }
    void SetQuilTcpClient(TQuilTcpClient* client);
    bool GetTcpConnected() const { return tcpConnected_; }
    void SetTcpConnected(bool connected);
    const StressEvent& GetOnStress() const { return onStress_; }
    void SetOnStress(StressEvent event) { onStress_ = std::move(event); }

    // Remote mode on the client, connected and logged in; "host", "host:" and "host:port".
    bool ImpostaClient(TQuilTcpClient* client, const clsString& hostPort, const clsString& user,
                       const clsString& password);
    void GetNotify(qsockets::clsTcpPacket* packet) const;
    // Throws a new clsThrowString with the code's decimal text unless the code is 0.
    static void TestError(int code);

    // The load test: cycles of table creation, inserts, queries and removals, then every table
    // read back N times. It runs only when the archive's file name was marked as a test archive
    // and removes the tables it made on every way out.
    bool Stress(int cycles, int unused, int passes);
    void MarkStressArchive(const clsString& fileName) { stressArchive_ = fileName; }
    void SeedStress(uint64_t seed) { random_.Seed(seed); }

private:
    template <int Code, typename Local, typename R, typename... P, typename... Args>
    R Run(std::string_view name, Local local, ortaniscommands::Signature<R, P...>, Args&... args) const;
    void StressCycles(int cycles, int passes, std::vector<clsString>& created);
    bool StressRead(int passes);
    void StressProgress(int value, int max, int subValue, int subMax);

    TQuilTcpClient* tcpClient_ = nullptr;
    bool tcpConnected_ = false;
    StressEvent onStress_;
    clsString stressArchive_;
    quilbase::clsRandom random_;
};
