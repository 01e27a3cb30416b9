// Full and quick recalculation of a generated condominium (see GeneratedCondominium.h) of 1,000
// and of 5,000 units, each repetition on a condominium built afresh; a recalculation that refuses
// any formula fails the benchmark and the program ends with 1.
//
// Before the timed benchmarks, a fresh condominium is recalculated in full --recalculations=N
// times (100 unless told; 0 skips it): every round must cost what the first did, so the run
// prints the first and last round's time (and the CPU medians of the first and last ten, which
// the machine's other work disturbs less), the resident and peak memory, the slots of the
// Millesimi table, and the saved file's size after the first and the last round with the last
// row's id: every row, a cursor's forwarding rows too, draws a new id, and from 2^21 on an id
// takes one byte more in the file. A round that fails, a save that fails or a round with
// another result ends the program with 1.
#include "GeneratedCondominium.h"
#include "MiboStartup.h"
#include "clsRowSet.h"

#include <benchmark/benchmark.h>

#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kUnits = 1000;

// A "VmRSS:"-style line of /proc/self/status in kB; -1 when it cannot be read.
long StatusKb(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line))
        if (line.compare(0, length, key) == 0) return std::strtol(line.c_str() + length, nullptr, 10);
    return -1;
}

// The CPU time of this thread: the machine's other work does not count in it.
double CpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

int MillesimiRows(TOrtanisArchive& archive, int id)
{
    const int cursor = archive.SqlQuery(clsString("select * from Millesimi where idCondominio=") + id, "");
    const int rows = cursor < 0 ? -1 : archive.SqlGetRowCount(cursor);
    if (cursor >= 0) archive.SqlClose(cursor);
    return rows;
}

// One condominium recalculated in full, round after round, measured after each.
class RepeatedRecalculation {
public:
    explicit RepeatedRecalculation(int rounds) : rounds_(rounds) {}

    bool Run()
    {
        bench::GeneratedCondominium c(kUnits);
        const QString path = c.ArchivePath();
        std::printf("%d full recalculations of one condominium of %d units\n", rounds_, kUnits);
        std::printf("%6s %10s %10s %10s %10s %16s\n", "round", "ms", "CPU ms", "VmRSS MB", "VmHWM MB", "Millesimi slots");
        std::vector<Sample> samples;
        Saved first, last;
        for (int round = 1; round <= rounds_; ++round) {
            const double cpuStart = CpuMs();
            const auto start = std::chrono::steady_clock::now();
            const bool done = c.calc.Recalculate(c.id, true);
            Sample s;
            s.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            s.cpuMs = CpuMs() - cpuStart;
            if (!done) return Fail(round, "the recalculation stopped");
            if (!c.calc.Failures().empty()) return Fail(round, c.calc.FailuresText().c_str());
            s.rows = MillesimiRows(c.archive, c.id);
            if (s.rows <= 0 || (!samples.empty() && s.rows != samples[0].rows))
                return Fail(round, "the recalculation gave another result");
            const ortanis::clsRowSet* table = c.archive.FindRowSet("Millesimi");
            s.tableSlots = table ? table->GetRowCount() : -1;
            if (round == 1 || round == rounds_) {
                Saved& saved = round == 1 ? first : last;
                if (!c.archive.Save(false)) return Fail(round, "the archive was not saved");
                saved.bytes = QFileInfo(path).size();
                saved.lastId = table && s.tableSlots > 0 ? table->GetRowIdObj(s.tableSlots - 1) : -1;
            }
            // After the save, so that the first and the last round are measured alike.
            s.rssKb = StatusKb("VmRSS:");
            s.peakKb = StatusKb("VmHWM:");
            if (round == 1 || round % 10 == 0 || round == rounds_)
                std::printf("%6d %10.1f %10.1f %10.1f %10.1f %16d\n", round, s.ms, s.cpuMs, s.rssKb / 1024.0,
                            s.peakKb / 1024.0, s.tableSlots);
            samples.push_back(s);
        }
        const Sample& a = samples.front();
        const Sample& z = samples.back();
        std::printf("rows %d a round\n", a.rows);
        std::printf("time: first %.1f ms (CPU %.1f), last %.1f ms (CPU %.1f): last/first %.2f (CPU %.2f)\n", a.ms,
                    a.cpuMs, z.ms, z.cpuMs, z.ms / a.ms, z.cpuMs / a.cpuMs);
        const size_t n = std::min<size_t>(10, samples.size());
        const double head = MedianCpu(samples.begin(), samples.begin() + n);
        const double tail = MedianCpu(samples.end() - n, samples.end());
        std::printf("CPU median of the first %zu rounds %.1f ms, of the last %zu %.1f ms: %.2f\n", n, head, n, tail,
                    tail / head);
        std::printf("memory: VmHWM %.1f -> %.1f MB, VmRSS %.1f -> %.1f MB; Millesimi slots %d -> %d\n",
                    a.peakKb / 1024.0, z.peakKb / 1024.0, a.rssKb / 1024.0, z.rssKb / 1024.0, a.tableSlots, z.tableSlots);
        std::printf("saved file: %lld bytes after round 1 (last row id %d), %lld after round %d (last row id %d)\n",
                    static_cast<long long>(first.bytes), first.lastId, static_cast<long long>(last.bytes), rounds_,
                    last.lastId);
        return true;
    }

private:
    struct Sample {
        double ms = 0;
        double cpuMs = 0;
        long rssKb = 0;
        long peakKb = 0;
        int tableSlots = 0;
        int rows = 0;
    };
    struct Saved {
        qint64 bytes = -1;
        int lastId = -1;
    };

    static double MedianCpu(std::vector<Sample>::const_iterator from, std::vector<Sample>::const_iterator to)
    {
        std::vector<double> times;
        for (auto s = from; s != to; ++s) times.push_back(s->cpuMs);
        std::sort(times.begin(), times.end());
        return times.empty() ? 0 : times[times.size() / 2];
    }

    static bool Fail(int round, const char* what)
    {
        std::fprintf(stderr, "round %d: %s\n", round, what);
        return false;
    }

    int rounds_;
};

// Takes --recalculations=N out of the arguments; 100 when it is not there.
int TakeRounds(int& argc, char** argv)
{
    static const char flag[] = "--recalculations=";
    int rounds = 100;
    int kept = 0;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strncmp(argv[i], flag, sizeof flag - 1) == 0)
            rounds = std::atoi(argv[i] + sizeof flag - 1);
        else
            argv[kept++] = argv[i];
    }
    argc = kept;
    return rounds;
}

// A recalculation of a condominium of state.range(0) units, built afresh for each repetition and
// recalculated in full once before the timing, so that what is timed is the steady cost.
void Recalculation(benchmark::State& state, bool full, bool& failed)
{
    const auto fail = [&](const bench::GeneratedCondominium& c) {
        failed = true;
        const std::string text = c.calc.FailuresText();
        state.SkipWithError(text.empty() ? "the recalculation stopped" : text.c_str());
    };
    bench::GeneratedCondominium c(static_cast<int>(state.range(0)));
    if (!c.Recalculate(true)) return fail(c);
    for (auto _ : state)
        if (!c.Recalculate(full)) {
            fail(c);
            break;
        }
    state.counters["units"] = static_cast<double>(c.Units());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and data of the program stay in a scratch folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    TMiboApplication application(argc, argv);
    const int rounds = TakeRounds(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    if (rounds > 0 && !RepeatedRecalculation(rounds).Run()) return 1;
    bool failed = false;
    for (const bool full : {true, false})
        benchmark::RegisterBenchmark(full ? "FullRecalculation" : "QuickRecalculation",
                                     [full, &failed](benchmark::State& state) { Recalculation(state, full, failed); })
            ->Arg(1000)
            ->Arg(5000)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(2.0);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return failed ? 1 : 0;
}
