// mibo_bench: the engine and SQLite side by side on the same generated rows, in one process.
// Options besides Google Benchmark's own: --rows=N[,N...] (default 10000,100000,1000000) and
// --workloads=TEXT (only workloads whose name contains TEXT). Repetitions default to 3.
#include "BenchData.h"
#include "ComparisonTable.h"
#include "Workloads.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Registers one workload for one side and size; a workload named X at 10000 rows becomes
// X|engine|10000 or X|sqlite|10000. The lambda copies its values because it runs later, after this
// call has returned.
void Register(const bench::WorkloadInfo& info, int rows, bool engine)
{
    const std::string name = std::string(info.name) + (engine ? "|engine|" : "|sqlite|") + std::to_string(rows);
    const bench::Workload workload = info.workload;
    benchmark::RegisterBenchmark(name.c_str(), [workload, rows, engine](benchmark::State& state) {
        for (auto _ : state) {
            const bench::Outcome out = engine ? bench::RunEngine(workload, rows) : bench::RunSqlite(workload, rows);
            if (!out.error.empty()) {
                // SkipWithError only marks the run as failed, so the loop has to be left
                // explicitly.
                state.SkipWithError(out.error.c_str());
                break;
            }
            // The workload reports its own time, and what it does outside that measurement is not
            // counted. A time of zero is raised to a nanosecond, so that a rate can still be
            // worked out.
            state.SetIterationTime(out.seconds > 0 ? out.seconds : 1e-9);
            state.counters["rows"] = static_cast<double>(out.rows);
            state.counters["bytes_per_row"] = out.bytesPerRow;
            state.counters["load_ms"] = out.loadSeconds * 1000;
        }
    })->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> sizes{10000, 100000, 1000000};
    std::string only;
    bool repetitionsGiven = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rows=", 7) == 0) {
            // The given sizes replace the defaults: --rows=500,2000 leaves just 500 and 2000.
            sizes.clear();
            std::stringstream list(argv[i] + 7);
            for (std::string item; std::getline(list, item, ',');) sizes.push_back(std::stoi(item));
            // The program's own options are kept out of args, so the library does not see them.
            continue;
        }
        if (std::strncmp(argv[i], "--workloads=", 12) == 0) {
            only = argv[i] + 12;
            continue;
        }
        if (std::strncmp(argv[i], "--benchmark_repetitions=", 24) == 0) repetitionsGiven = true;
        args.push_back(argv[i]);
    }
    // A named string, because args holds a pointer into it that must stay valid while the library
    // reads the arguments.
    std::string repetitions = "--benchmark_repetitions=3";
    if (!repetitionsGiven) args.push_back(repetitions.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());

    for (const int rows : sizes)
        for (const bench::WorkloadInfo& info : bench::kWorkloads) {
            if (!only.empty() && std::string(info.name).find(only) == std::string::npos) continue;
            // Both sides of a workload are registered one after the other at the same size; an
            // engine-only workload has no SQLite run.
            Register(info, rows, true);
            if (!info.engineOnly) Register(info, rows, false);
        }
    bench::ComparisonTable table;
    benchmark::RunSpecifiedBenchmarks(&table);
    benchmark::Shutdown();
    bench::ReleaseEngine();
    bench::ReleaseSqlite();
    // The scratch folder goes last, once both sides have been released.
    bench::RemoveScratch();
    return 0;
}
