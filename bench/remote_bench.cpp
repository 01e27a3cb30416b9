// Round trips per second over loopback between archive clients and the archive server, for a
// small query (one int read by SQL), on 1, 4 and 16 connections at once, each connection driven
// by its own thread. The target is 10,000 round trips a second on one connection.
//
// Then the waits of eight connections sending the same query for kLoadSeconds, alone and while a
// ninth connection keeps logging in with a wrong password for a user whose password is hashed at
// the program's own cost: the 50th and 99th percentile and the longest wait of their requests.
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kMaxConnections = 16;
constexpr double kTarget = 10000;
constexpr const char* kUser = "banco";
constexpr const char* kPassword = "prova";
// The user the ninth connection keeps failing to log in as.
constexpr const char* kGuardedUser = "custode";
constexpr int kLoadClients = 8;
constexpr int kLoadSeconds = 60;

ortanis::clsTableInfo Table(const char* name, const char* fields, const char* types)
{
    return ortanis::clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 2, 0, 0, 0,
                                 nullptr, clsString(), 0);
}

// The served archive, table T with 100 rows, and the logged-in connections, made once.
struct Setup {
    benchserver::Served served;
    std::vector<std::unique_ptr<benchserver::Connection>> connections;

    bool Make()
    {
        if (!served.Make("mibo-remote-bench", kUser, kPassword, clsCredentials::HashCost::Minimum) ||
            !clsCredentials::SetPassword(clsCredentials::DefaultPath(), kGuardedUser, "segreta"))
            return false;
        // Every wrong login is checked, as when the attempts come from many addresses: the pause
        // after five failures counts by address.
        served.server->SetLoginPauseSeconds(0);
        // The sixteen connections of the round trips and the ninth's share one address.
        served.server->SetConnectionsPerAddress(0);
        served.archive->CreateTable(Table("T", "Id,Nome,Gruppo", "LTL"));
        for (int i = 0; i < 100; ++i)
            served.archive->SqlExecute(clsString("insert into T(Id,Nome,Gruppo) values(") +
                                       clsString(std::to_string(i).c_str()) + ",'n" +
                                       clsString(std::to_string(i).c_str()) + "'," +
                                       clsString(std::to_string(i % 7).c_str()) + ")");
        if (!served.Listen()) return false;
        for (int c = 0; c < kMaxConnections; ++c) {
            auto connection = std::make_unique<benchserver::Connection>();
            if (!connection->archive.ImpostaClient(&connection->tcp, served.Address(), kUser, kPassword)) return false;
            connections.push_back(std::move(connection));
        }
        return true;
    }
};

Setup* setup = nullptr;
double oneConnectionRate = 0;

void BM_RoundTrips(benchmark::State& state)
{
    TOrtanisClient& archive = setup->connections[static_cast<size_t>(state.thread_index())]->archive;
    for (auto _ : state) benchmark::DoNotOptimize(archive.QueryInt("select Gruppo from T where Id=42", 0, false));
    state.counters["round_trips/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                         benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RoundTrips)->Threads(1)->Threads(4)->Threads(16)->UseRealTime();

// Logs in with a wrong password until told to stop, on a new connection whenever the server
// drops the one it has; the attempts made.
int WrongLogins(const std::atomic<bool>& stop)
{
    int attempts = 0;
    while (!stop) {
        benchserver::Connection connection;
        connection.tcp.SetHost("127.0.0.1");
        connection.tcp.SetPort(setup->served.Port());
        connection.archive.SetQuilTcpClient(&connection.tcp);
        connection.archive.SetTcpConnected(true);
        try {
            while (!stop && connection.tcp.Connected()) {
                connection.archive.Login("", kGuardedUser, "sbagliata");
                ++attempts;
            }
        } catch (...) {
            // dropped: a new connection
        }
    }
    return attempts;
}

void BM_LoadWithWrongLogins(benchmark::State& state)
{
    const bool attacked = state.range(0) != 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        std::atomic<bool> stop{false};
        std::atomic<bool> failed{false};
        std::vector<std::vector<double>> waits(kLoadClients);
        std::vector<std::thread> threads;
        for (int c = 0; c < kLoadClients; ++c)
            threads.emplace_back([&, c] {
                TOrtanisClient& archive = setup->connections[static_cast<size_t>(c)]->archive;
                while (!stop) {
                    const auto start = Clock::now();
                    if (archive.QueryInt("select Gruppo from T where Id=43", -1, false) != 43 % 7) failed = true;
                    waits[static_cast<size_t>(c)].push_back(
                        std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                }
            });
        int attempts = 0;
        std::thread intruder;
        if (attacked) intruder = std::thread([&] { attempts = WrongLogins(stop); });
        std::this_thread::sleep_for(std::chrono::seconds(kLoadSeconds));
        stop = true;
        for (std::thread& thread : threads) thread.join();
        if (intruder.joinable()) intruder.join();
        if (failed) {
            state.SkipWithError("a request got a wrong answer");
            break;
        }
        if (attacked && attempts == 0) {
            state.SkipWithError("no wrong login was made");
            break;
        }
        std::vector<double> all;
        for (const auto& some : waits) all.insert(all.end(), some.begin(), some.end());
        std::sort(all.begin(), all.end());
        const auto percentile = [&](double p) {
            return all.empty() ? 0.0 : all[std::min(all.size() - 1, static_cast<size_t>(p * all.size()))];
        };
        state.counters["requests"] = static_cast<double>(all.size());
        state.counters["p50_ms"] = percentile(0.50);
        state.counters["p99_ms"] = percentile(0.99);
        state.counters["max_ms"] = all.empty() ? 0.0 : all.back();
        state.counters["wrong_logins"] = attempts;
    }
}
BENCHMARK(BM_LoadWithWrongLogins)->ArgName("ninth")->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kSecond);


// Keeps the rate of the one-connection run for the closing line.
class Reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs)
            if (run.threads == 1 && run.counters.count("round_trips/s")) oneConnectionRate = run.counters.at("round_trips/s");
        ConsoleReporter::ReportRuns(runs);
    }
};

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    Setup made;
    if (!made.Make()) {
        std::fprintf(stderr, "remote_bench: the server could not be set up\n");
        return 1;
    }
    setup = &made;
    Reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("one connection: %.0f round trips a second (target %.0f): %s\n", oneConnectionRate, kTarget,
                oneConnectionRate >= kTarget ? "met" : "missed");
    benchmark::Shutdown();
    return 0;
}
