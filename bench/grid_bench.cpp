// A full repaint of the data grid with 50 visible rows, two of its columns linked fields that
// show texts of other tables, timed against one frame at 60 frames a second: the repaint of
// texts already read, and the first paint after a rebuild, which reads every text.
#include "OrtanisArchive.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisGrid.h"
#include "clsTableInfo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QTemporaryDir>
#include <QWidget>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

using quilbase::clsString;

namespace {

constexpr int kVisibleRows = 50;
constexpr int kRowHeight = 24;
constexpr double kFrameMs = 1000.0 / 60;
// Means of the last runs, for the closing lines: wall time, and this thread's processor time,
// which a loaded machine does not inflate.
struct Means {
    double wallMs = 0;
    double cpuMs = 0;
};
Means repaint;
Means firstPaint;

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

ortanis::clsTableInfo Table(const char* name, const char* fields, const char* types)
{
    return ortanis::clsTableInfo(nullptr, name, fields, types, nullptr, nullptr, clsString(), 0, nullptr, 2, 0, 0, 0,
                                 nullptr, clsString(), 0);
}

// Appends one row of texts to a table, the key numbered by the archive.
void AddRow(TOrtanisArchive& archive, const char* table, const std::vector<std::pair<const char*, std::string>>& values)
{
    const int handle = archive.SqlQuery(clsString("select * from ") + table, "");
    archive.SqlNewDataRow(handle, false);
    for (const auto& [field, value] : values) archive.SqlSetTextFieldByName(handle, field, value.c_str(), -1);
    archive.SqlClose(handle);
}

// Portions of units, each naming its unit and its coefficient through a linked field.
struct GridOverPortions {
    QTemporaryDir dir;
    TOrtanisArchive archive{nullptr};
    TOrtanisDataSet portions{nullptr};
    TOrtanisDataSource source{nullptr};
    TOrtanisGrid grid{nullptr};
    QImage image;

    GridOverPortions()
    {
        archive.New(clsString((dir.path() + "/grid.dat").toUtf8().constData()), "");
        archive.CreateTable(Table("Unita", "idUnita,Nome", "LT"));
        archive.CreateTable(Table("Coefficienti", "idCoefficiente,Nome", "LT"));
        archive.CreateTable(Table("Porzioni", "idPorzione,idUnita,idCoefficiente,Descrizione,Superficie,Ordine", "LLLTTL"));
        for (int u = 1; u <= 40; ++u) AddRow(archive, "Unita", {{"Nome", "Interno " + std::to_string(u)}});
        for (int c = 1; c <= 8; ++c) AddRow(archive, "Coefficienti", {{"Nome", "Coefficiente " + std::to_string(c)}});
        for (int p = 0; p < 200; ++p)
            AddRow(archive, "Porzioni",
                   {{"idUnita", std::to_string(p % 40 + 1)},
                    {"idCoefficiente", std::to_string(p % 8 + 1)},
                    {"Descrizione", "Vano " + std::to_string(p)},
                    {"Superficie", std::to_string(12 + p % 17) + ".5"},
                    {"Ordine", std::to_string(p)}});
        archive.SetLinkedFields("Porzioni",
                                "idUnita=Unita.idUnita:Nome,idCoefficiente=Coefficienti.idCoefficiente:Nome");

        portions.SetOrtanisArchive(&archive);
        portions.SetSql("select * from Porzioni order by Ordine");
        source.SetOrtanisDataSet(&portions);
        grid.SetOrtanisDataSource(&source);
        grid.SetHiddenColumns("idPorzione,Ordine");
        grid.SetDefaultColWidth(160);
        portions.SetConnected(true);
        grid.Widget()->resize(5 * 160, (kVisibleRows + 1) * kRowHeight + 4);
        grid.Widget()->show();
        image = QImage(grid.Widget()->size(), QImage::Format_ARGB32_Premultiplied);
    }
};

// Times render() alone; a cold run rebuilds the grid first, so every shown text is read again.
void TimeRepaints(benchmark::State& state, bool cold, Means& means)
{
    GridOverPortions g;
    if (!g.portions.GetConnected() || g.grid.RowCount() <= kVisibleRows ||
        !g.grid.GetEditText(1, 1).startsWith("Interno") || !g.grid.GetEditText(2, 1).startsWith("Coefficiente")) {
        state.SkipWithError("the grid does not show the linked texts of 50 rows");
        return;
    }
    g.grid.Widget()->render(&g.image);
    double wallMs = 0;
    double cpuMs = 0;
    for (auto _ : state) {
        if (cold) g.grid.ShowData();
        const auto start = std::chrono::steady_clock::now();
        const double cpuStart = ThreadCpuMs();
        g.grid.Widget()->render(&g.image);
        cpuMs += ThreadCpuMs() - cpuStart;
        wallMs += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    }
    const auto n = static_cast<double>(state.iterations());
    means = {wallMs / n, cpuMs / n};
    state.counters["rows"] = kVisibleRows;
    state.counters["frame_share"] = means.wallMs / kFrameMs;
}

void Repaint(benchmark::State& state) { TimeRepaints(state, false, repaint); }
BENCHMARK(Repaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void FirstPaintAfterRebuild(benchmark::State& state) { TimeRepaints(state, true, firstPaint); }
BENCHMARK(FirstPaintAfterRebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void Report(const char* what, const Means& means)
{
    if (means.wallMs > 0)
        std::printf("%s of %d rows: %.2f ms (%.0f%% of one frame of %.1f ms), %.2f ms of processor time (%.0f%%)\n",
                    what, kVisibleRows, means.wallMs, 100 * means.wallMs / kFrameMs, kFrameMs, means.cpuMs,
                    100 * means.cpuMs / kFrameMs);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    Report("full repaint", repaint);
    Report("first paint after a rebuild", firstPaint);
    return 0;
}
