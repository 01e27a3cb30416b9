// Perft of the chess engine in leaves per second on one core: every leaf is made, tested for
// check and undone, as the engine counts it.
#include "clsEngineZirvane.h"

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void Perft(benchmark::State& state, const char* fen, int depth, uint64_t expected)
{
    std::FILE* sink = std::fopen("/dev/null", "w");
    {
        quilbase::clsTSafeOutput log(true, sink);
        qlsChess::clsEngineZirvane engine(&log);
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
        state.counters["leaves_per_second"] = benchmark::Counter(static_cast<double>(leaves), benchmark::Counter::kIsRate);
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

BENCHMARK_MAIN();
