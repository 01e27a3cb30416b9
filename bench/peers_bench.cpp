// What a peer can cost the archive server, over loopback, with the passwords hashed at the
// program's own cost: the memory the process gains while 20 peers that have not logged in each
// send a 60 MiB frame, how long a logged-in client's request takes while a wrong password is
// hashed, and how long a wrong login takes for a name the server knows and for one it does not
// (the median of five each; a ratio near 1 tells nothing about which names exist).
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <string>
#include <vector>

using quilbase::clsString;
using Clock = std::chrono::steady_clock;

namespace {

constexpr const char* kUser = "banco";
constexpr const char* kPassword = "prova";
constexpr const char* kWrong = "sbagliata";
constexpr size_t kFrame = 60u * 1024 * 1024;
constexpr int kPeers = 20;

double MillisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    int64_t size = 0;
    int64_t resident = 0;
    statm >> size >> resident;
    return resident * ::sysconf(_SC_PAGESIZE);
}

// The served archive, its server with no cap on connections per address and no pause after
// failed logins, and one client logged in.
struct Setup {
    benchserver::Served served;
    clsString address;
    int port = 0;
    benchserver::Connection member;

    bool Make()
    {
        if (!served.Make("mibo-peers-bench", kUser, kPassword, clsCredentials::HashCost::Interactive)) return false;
        served.server->SetConnectionsPerAddress(0);
        served.server->SetLoginPauseSeconds(0);
        if (!served.Listen()) return false;
        address = served.Address();
        port = served.Port();
        return member.archive.ImpostaClient(&member.tcp, address, kUser, kPassword) &&
               member.archive.SqlExecuteCount("select * from ZSYSVARS") >= 0;
    }
};

Setup* setup = nullptr;

// A peer that sends the length of a 60 MiB frame and then its bytes, until the server stops
// taking them.
void SendFrame(const std::string& chunk)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(setup->port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string length;
    uint32_t value = kFrame;
    for (; value >= 0x80; value >>= 7) length += static_cast<char>((value & 0x7F) | 0x80);
    length += static_cast<char>(value);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::send(fd, length.data(), length.size(), MSG_NOSIGNAL) > 0) {
        for (size_t sent = 0; sent < kFrame;) {
            pollfd entry{fd, POLLOUT, 0};
            if (::poll(&entry, 1, 10000) <= 0) break;
            const ssize_t n = ::send(fd, chunk.data(), std::min(chunk.size(), kFrame - sent), MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
    }
    // Kept open until the server has seen the whole frame or ended the stream.
    pollfd entry{fd, POLLIN, 0};
    ::poll(&entry, 1, 10000);
    ::close(fd);
}

void BM_FramesBeforeLogin(benchmark::State& state)
{
    const std::string chunk(1024 * 1024, '\0');
    int64_t growth = 0;
    for (auto _ : state) {
        const int64_t before = ResidentBytes();
        int64_t peak = before;
        for (int peer = 0; peer < kPeers; ++peer) {
            SendFrame(chunk);
            peak = std::max(peak, ResidentBytes());
        }
        growth = std::max(growth, peak - before);
    }
    state.counters["peers"] = kPeers;
    state.counters["growth_MB"] = static_cast<double>(growth) / 1e6;
}
BENCHMARK(BM_FramesBeforeLogin)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_RequestWhileAPasswordIsHashed(benchmark::State& state)
{
    double worst = 0;
    for (auto _ : state) {
        auto guess = std::async(std::launch::async, [] {
            benchserver::Connection guesser;
            return guesser.archive.ImpostaClient(&guesser.tcp, setup->address, kUser, kWrong);
        });
        // Well into the hashing, which takes far longer than this.
        ::usleep(50000);
        const Clock::time_point asked = Clock::now();
        benchmark::DoNotOptimize(setup->member.archive.SqlExecuteCount("select * from ZSYSVARS"));
        worst = std::max(worst, MillisSince(asked));
        guess.get();
    }
    state.counters["request_ms"] = worst;
}
BENCHMARK(BM_RequestWhileAPasswordIsHashed)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WrongLoginKnownAndUnknownName(benchmark::State& state)
{
    benchserver::Connection guesser;
    guesser.archive.ImpostaClient(&guesser.tcp, setup->address, "nessuno", kWrong);
    std::vector<double> known;
    std::vector<double> unknown;
    const auto timed = [&](const char* user, std::vector<double>& times) {
        const Clock::time_point start = Clock::now();
        guesser.archive.Login("", user, kWrong);
        times.push_back(MillisSince(start));
    };
    for (auto _ : state) {
        // Taken in turns, each first every other time, so a change in the machine's load falls
        // on both alike.
        if (known.size() % 2 == 0) {
            timed(kUser, known);
            timed("nessuno", unknown);
        } else {
            timed("nessuno", unknown);
            timed(kUser, known);
        }
    }
    const auto median = [](std::vector<double> values) {
        std::sort(values.begin(), values.end());
        return values.empty() ? 0 : values[values.size() / 2];
    };
    state.counters["known_ms"] = median(known);
    state.counters["unknown_ms"] = median(unknown);
    state.counters["unknown/known"] = median(known) > 0 ? median(unknown) / median(known) : 0;
}
BENCHMARK(BM_WrongLoginKnownAndUnknownName)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Setup made;
    if (!made.Make()) {
        std::fprintf(stderr, "peers_bench: the server could not be set up\n");
        return 1;
    }
    setup = &made;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
