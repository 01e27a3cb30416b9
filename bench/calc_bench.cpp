// Full and quick recalculation of a generated condominium: 1,000 units of 8 portions each,
// 5 coefficients, 30 groups in three levels, 2 parameters and 15 tables.
//
// Before the timed benchmarks, a fresh condominium is recalculated in full --recalculations=N
// times (100 unless told; 0 skips it): every round must cost what the first did, so the run
// prints the first and last round's time (and the CPU medians of the first and last ten, which
// the machine's other work disturbs less), the resident and peak memory, the slots of the
// Millesimi table, and the saved file's size after the first and the last round with the last
// row's id: every row, a cursor's forwarding rows too, draws a new id, and from 2^21 on an id
// takes one byte more in the file. A round that fails, a save that fails or a round with
// another result ends the program with 1.
#include "MiboStartup.h"
#include "OrtanisArchive.h"
#include "clsFunzioni.h"
#include "clsMibo.h"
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
constexpr int kPortions = 8;

// Appends rows to one table through one open cursor.
class Appender {
public:
    Appender(TOrtanisArchive& archive, const char* table, const char* key)
        : archive_(archive), key_(key), cursor_(archive.SqlQuery(clsString("select * from ") + table, ""))
    {
    }
    ~Appender() { archive_.SqlClose(cursor_); }
    Appender(const Appender&) = delete;
    Appender& operator=(const Appender&) = delete;

    Appender& New()
    {
        archive_.SqlNewDataRow(cursor_, false);
        return *this;
    }
    Appender& Set(const char* field, int value)
    {
        archive_.SqlSetIntFieldByName(cursor_, field, value, -1);
        return *this;
    }
    Appender& Set(const char* field, double value)
    {
        archive_.SqlSetDoubleFieldByName(cursor_, field, value, -1);
        return *this;
    }
    Appender& Set(const char* field, const std::string& value)
    {
        archive_.SqlSetTextFieldByName(cursor_, field, value.c_str(), -1);
        return *this;
    }
    int Id() const { return archive_.SqlGetIntFieldByName(cursor_, key_, -1); }

private:
    TOrtanisArchive& archive_;
    const char* key_;
    int cursor_;
};

std::string Num(double value) { return clsString().SetDouble(value).c_str(); }

struct Condominium {
    QTemporaryDir dir;
    clsMibo program;
    TOrtanisArchive archive{nullptr};
    clsFunzioni calc;
    int id = 0;

    Condominium()
    {
        const clsString path((dir.path() + "/bench.dat").toUtf8().constData());
        program.SetArchiveComponent(&archive);
        program.NewArchive(path);
        program.OpenArchive(path);
        calc.Archive = &archive;
        Build();
    }

    void Build()
    {
        Appender condomini(archive, "Condomini", "idCondominio");
        id = condomini.New().Set("Nome", std::string("Generato")).Id();

        // Portion surface (with a list), volume and radiant surface; unit surface and volume.
        Appender coefficienti(archive, "Coefficienti", "idCoefficiente");
        const int ambits[] = {0, 2, 4, 1, 3};
        int coefficient[5];
        for (int i = 0; i < 5; ++i)
            coefficient[i] = coefficienti.New().Set("idCondominio", id).Set("Ambito", ambits[i]).Set("Ordine", i + 1).Id();
        Appender valori(archive, "ValoriCoefficienti", "idValoreCoefficiente");
        const int north = valori.New().Set("idCoefficiente", coefficient[0]).Set("Valore", 0.9).Id();
        valori.New().Set("idCoefficiente", coefficient[0]).Set("Valore", 1.1);

        // Groups: 2 at the top, 8 below them, 20 below those.
        Appender gruppi(archive, "Gruppi", "idGruppo");
        std::vector<int> top, middle, bottom;
        for (int i = 0; i < 2; ++i) top.push_back(gruppi.New().Set("idCondominio", id).Id());
        for (int i = 0; i < 8; ++i) middle.push_back(gruppi.New().Set("idCondominio", id).Set("idBase", top[i % 2]).Id());
        for (int i = 0; i < 20; ++i)
            bottom.push_back(gruppi.New().Set("idCondominio", id).Set("idBase", middle[i % 8]).Id());

        Appender parametri(archive, "Parametri", "idParametro");
        const int scale = parametri.New().Set("idCondominio", id).Set("Codice", std::string("SCALE")).Set("Ordine", 1).Id();
        const int piano = parametri.New().Set("idCondominio", id).Set("Codice", std::string("PIANO")).Set("Ordine", 2).Id();

        Appender unita(archive, "Unita", "idUnita");
        Appender porzioni(archive, "Porzioni", "idPorzione");
        Appender ragguaglio(archive, "Ragguaglio", "idRagguaglio");
        Appender membri(archive, "UnitaGruppo", "idUnitaGruppo");
        Appender valoriUnita(archive, "ParametriUnita", "idParametroUnita");
        for (int u = 0; u < kUnits; ++u) {
            const int unit = unita.New().Set("idCondominio", id).Set("Interno", std::to_string(u + 1)).Set("Ordine", u + 1).Id();
            for (int p = 0; p < kPortions; ++p) {
                const int portion = porzioni.New()
                                        .Set("idCondominio", id)
                                        .Set("idUnita", unit)
                                        .Set("Ordine", p + 1)
                                        .Set("SupForm", Num(2 + p * 0.37 + u % 7) + "*" + Num(3.1 + p % 3))
                                        .Set("AltForm", std::string(p % 2 ? "2.7" : "3"))
                                        .Set("RadForm", Num(0.5 + p * 0.25))
                                        .Set("TrmForm", Num(300 + 50 * p))
                                        .Set("FinForm", std::string(p % 4 ? "1.2*1.4" : ""))
                                        .Id();
                for (int c = 0; c < 3; ++c)
                    ragguaglio.New()
                        .Set("idCondominio", id)
                        .Set("idCoefficiente", coefficient[c])
                        .Set("idPorzione", portion)
                        .Set("idValoreCoefficiente", c == 0 && p % 3 == 0 ? north : 0)
                        .Set("Formula", std::string(c == 1 ? "0.95" : "1"))
                        .Set("Ordine", c + 1);
            }
            for (int c = 3; c < 5; ++c)
                ragguaglio.New()
                    .Set("idCondominio", id)
                    .Set("idCoefficiente", coefficient[c])
                    .Set("idUnita", unit)
                    .Set("Formula", std::string(u % 5 ? "1" : "1.05"))
                    .Set("Ordine", c + 1);
            membri.New().Set("idCondominio", id).Set("idGruppo", bottom[u % 20]).Set("idUnita", unit);
            // One unit in ten also belongs to a middle group.
            if (u % 10 == 0) membri.New().Set("idCondominio", id).Set("idGruppo", middle[u % 8]).Set("idUnita", unit);
            valoriUnita.New().Set("idCondominio", id).Set("idParametro", scale).Set("idUnita", unit).Set("Valore", 1.0 + u % 3);
            valoriUnita.New().Set("idCondominio", id).Set("idParametro", piano).Set("idUnita", unit).Set("Valore", 1.0 * (u % 6));
        }

        Appender tabelle(archive, "Tabelle", "idTabella");
        const char* formulas[] = {"SUPERFICIE", "VOLUME", "SUPERFICIE_RADIANTE", "POTENZA_TERMICA", "SUPERFICIE*SCALE"};
        for (int t = 0; t < 15; ++t) {
            const int group = t < 5 ? top[t % 2] : (t < 10 ? middle[t % 8] : bottom[t % 20]);
            std::string formula = formulas[t % 5];
            if (t >= 5) formula += " + T" + std::to_string(t - 5) + "/10 + PIANO";
            tabelle.New()
                .Set("idCondominio", id)
                .Set("idGruppo", group)
                .Set("Codice", "T" + std::to_string(t))
                .Set("Formula", formula)
                .Set("Decimali", t % 3 == 0 ? 0 : (t % 3 == 1 ? 2 : 3))
                .Set("bRapporta1000", t % 4 != 3 ? 1 : 0)
                .Set("bForza1000", t % 2)
                .Set("Ordine", t + 1);
        }
    }
};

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
        Condominium c;
        const QString path = c.dir.path() + "/bench.dat";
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
            // The generated formulas name tables that some units lack: those refusals come back
            // the same each round.
            s.refused = static_cast<int>(c.calc.Failures().size());
            s.rows = MillesimiRows(c.archive, c.id);
            if (s.rows <= 0 || (!samples.empty() && (s.rows != samples[0].rows || s.refused != samples[0].refused)))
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
        std::printf("rows %d a round, %d formulas refused a round\n", a.rows, a.refused);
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
        int refused = 0;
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

Condominium& Shared()
{
    static Condominium condominium;
    return condominium;
}

void FullRecalculation(benchmark::State& state)
{
    Condominium& c = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(c.calc.Recalculate(c.id, true));
    state.counters["units"] = kUnits;
}
BENCHMARK(FullRecalculation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void QuickRecalculation(benchmark::State& state)
{
    Condominium& c = Shared();
    for (auto _ : state) benchmark::DoNotOptimize(c.calc.Recalculate(c.id, false));
}
BENCHMARK(QuickRecalculation)->Unit(benchmark::kMillisecond)->MinTime(2.0);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
