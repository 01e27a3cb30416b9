// The chess engine on one core: perft in leaves per second (every leaf is made, tested for
// check and undone, as the engine counts it), and fixed-depth searches in nodes per second.
#include "clsEngineZirvane.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

// Each pass must give exactly the expected leaf count, so a speedup that breaks move generation
// ends the run with an error instead of a better rate.
void Perft(benchmark::State& state, const char* fen, int depth, uint64_t expected)
{
    std::FILE* sink = std::fopen("/dev/null", "w");
    {
        // The inner block destroys the engine first, then the log that it points to, and only then
        // is the sink closed.
        quilbase::clsTSafeOutput log(true, sink);
        qlsChess::clsEngineZirvane engine(&log);
        // After SkipWithError the loop below runs no pass, so a refused position is never counted.
        if (!engine.SetPosition(fen)) state.SkipWithError("position refused");
        uint64_t leaves = 0;
        for (auto _ : state) {
            const uint64_t count = engine.Perft(depth, 0);
            if (count != expected) {
                state.SkipWithError("wrong count");
                break;
            }
            leaves += count;
        }
        // kIsRate divides the sum by the measured time: 119060324 leaves in 2 seconds would show
        // as about 59.5 million per second.
        state.counters["leaves_per_second"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
    }
    std::fclose(sink);
}

void Search(benchmark::State& state, const char* fen, int depth)
{
    std::FILE* sink = std::fopen("/dev/null", "w");
    {
        quilbase::clsTSafeOutput log(true, sink);
        uint64_t total = 0;
        for (auto _ : state) {
            // A fresh engine and table each time, so every run searches the same tree.
            state.PauseTiming();
            qlsChess::clsEngineZirvane engine(&log);
            const bool accepted = engine.SetPosition(fen);
            // The clock runs again before the test, so both the break and the search leave the
            // pause behind.
            state.ResumeTiming();
            if (!accepted) {
                state.SkipWithError("position refused");
                break;
            }
            // Starts at zero for each pass, so total gains only this search's nodes.
            uint64_t nodes = 0;
            benchmark::DoNotOptimize(engine.SearchPosition(depth, nodes));
            total += nodes;
        }
        state.counters["nodes_per_second"] = benchmark::Counter(static_cast<double>(total), benchmark::Counter::kIsRate);
    }
    std::fclose(sink);
}

} // namespace

BENCHMARK_CAPTURE(Perft, start_position_depth_6, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 6,
                  119060324)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Perft, kiwipete_depth_5, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 5,
                  193690690)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_CAPTURE(Search, start_position_depth_7, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq -", 7)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(Search, kiwipete_depth_6, "r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq -", 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
// This position carries the two move counters that the others omit, so SetPosition has to accept
// both forms.
BENCHMARK_CAPTURE(Search, middle_game_depth_6,
                  "r4rk1/1pp1qppp/p1np1n2/2b1p1B1/2B1P1b1/P1NP1N2/1PP1QPPP/R4RK1 w - - 0 10", 6)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK_MAIN();
