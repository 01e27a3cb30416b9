// Round trips per second over loopback between archive clients and the archive server, for a
// small query (one int read by SQL), on 1, 4 and 16 connections at once, each connection driven
// by its own thread. The target is 10,000 round trips a second on one connection.
#include "BenchServer.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kMaxConnections = 16;
constexpr double kTarget = 10000;
constexpr const char* kUser = "banco";
constexpr const char* kPassword = "prova";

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
        if (!served.Make("mibo-remote-bench", kUser, kPassword, clsCredentials::HashCost::Minimum)) return false;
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
