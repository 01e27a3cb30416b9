// PDF output of the millesimal tables report through the print grid: pages written per second
// and the file's size; the print grid's pagination and the drawing of one page of such a report.
#include "GeneratedCondominium.h"
#include "MiboStartup.h"
#include "Quilgrid.h"
#include "Utilitiesgrafiche.h"
#include "WPPDFPrinter.h"
#include "clsStampaTabelle.h"

#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

using quilbase::clsString;

namespace {

// The millesimal tables report of a generated, recalculated condominium of 2,000 units, filled
// into the print grid and printed to PDF as the main window's print command does it.
void PdfOfTheTablesReport(benchmark::State& state)
{
    bench::GeneratedCondominium condominium(2000);
    if (!condominium.Recalculate(true)) {
        state.SkipWithError("the condominium was not recalculated");
        return;
    }
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/Tabelle.pdf").toStdString();
    long pages = 0;
    for (auto _ : state) {
        TQuilGrid grid{nullptr};
        clsStampaTabelle report(&condominium.archive, "Tabelle", 8);
        report.Attach(&grid, false, clsStampa::ProductFooter(), 0);
        if (!report.FillGrid(condominium.id)) {
            state.SkipWithError("the report was not filled");
            break;
        }
        TWPPDFPrinter pdf;
        pdf.Filename = clsString(path.c_str());
        const int printed = grid.PrintAll(&pdf, 0, false, false);
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
        if (printed <= 0) {
            state.SkipWithError("the report was not printed");
            break;
        }
        pages += printed;
    }
    if (state.iterations() == 0 || pages == 0) return;
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages), benchmark::Counter::kIsRate);
    state.counters["pages"] = static_cast<double>(pages) / static_cast<double>(state.iterations());
    const double kib = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["file KiB"] = kib;
    state.counters["KiB/page"] = kib * static_cast<double>(state.iterations()) / static_cast<double>(pages);
}
BENCHMARK(PdfOfTheTablesReport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// The tables report as the print grid holds it: 2,000 units, a name column and 20 tables of
// millesimal values, a header with the page label, a title row repeated on every page.
constexpr int kUnits = 2000;
constexpr int kTables = 20;

class TablesReport {
public:
    TablesReport() : image_(794, 1123, QImage::Format_RGB32), painter_(&image_), canvas_(&painter_)
    {
        image_.fill(Qt::white);
        grid.PageWidthDmm = 2100;
        grid.PageHeightDmm = 2970;
        grid.PageOrientation = 1;
        grid.PageLeftMargin = grid.PageRightMargin = grid.PageTopMargin = grid.PageBottomMargin = 100;
        const int title = grid.CreateStyle("Titolo", QStringLiteral("Verdana"), 8, 0x554, 1, clBlack, 2, clBlack,
                                           0xE0E0E0, bsSolid, 0);
        const int cell = grid.CreateStyle("Cella", QStringLiteral("Verdana"), 7, 0x554, 0, clBlack, 1, clGray, clWhite,
                                          bsSolid, 0);
        grid.SetHeader("Tabelle millesimali|Pagina #N# (#PAGE#)", title, "?,400");
        grid.SetTitleRows(1);
        grid.SetTitleColumns(1);
        grid.AddCell("Unit\xE0", title, 400);
        for (int t = 0; t < kTables; ++t) grid.AddCell(clsString("Tabella ") + (t + 1), title, 180);
        for (int u = 0; u < kUnits; ++u) {
            grid.SelectNextRow(true, false);
            grid.AddCell(clsString("Unit\xE0 ") + (u + 1), cell);
            for (int t = 0; t < kTables; ++t) grid.AddCell(clsString() + ((u * 37 + t * 11) % 1000) + ",000", cell);
        }
        grid.SetCanvas(&canvas_);
    }

    TCanvas* Canvas() { return &canvas_; }
    TQuilGrid grid{nullptr};

private:
    QImage image_;
    QPainter painter_;
    TCanvas canvas_;
};

void GridPaginationOfATablesReport(benchmark::State& state)
{
    TablesReport report;
    for (auto _ : state) report.grid.Compute(report.Canvas());
    state.counters["pages"] = report.grid.TotalPages();
}
BENCHMARK(GridPaginationOfATablesReport)->Unit(benchmark::kMillisecond);

void GridDrawingOfOnePage(benchmark::State& state)
{
    TablesReport report;
    report.grid.Compute(report.Canvas());
    const int page = report.grid.TotalPages() / 2;
    for (auto _ : state)
        if (!report.grid.DrawCustomPage(report.Canvas(), page)) state.SkipWithError("the page was not drawn");
}
BENCHMARK(GridDrawingOfOnePage)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Settings and data of the program stay in a scratch folder.
    QTemporaryDir home;
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toUtf8());
    TMiboApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
