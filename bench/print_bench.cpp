// PDF output of a 100-page report: pages written per second and the file's size. The print
// grid is not built yet, so the report is a grid drawn with what the page model offers: each
// page 45 rows of 6 framed cells in the module's styles, a page counter and the remark line.
#include "Quilgrid.h"
#include "Quilprinter.h"
#include "Utilitiesgrafiche.h"
#include "WPPDFPrinter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <filesystem>

using quilbase::clsString;

namespace {

constexpr int kPages = 100;
constexpr int kRows = 45;
constexpr int kColumns = 6;

class GridReport : public TQuilPrinter {
public:
    GridReport() : TQuilPrinter(nullptr)
    {
        PageWidthDmm = 2100;
        PageHeightDmm = 2970;
        PageLeftMargin = PageRightMargin = PageTopMargin = PageBottomMargin = 100;
        Remark = QStringLiteral("Tabella millesimale generale");
        title_ = CreateStyle("Titolo", QStringLiteral("Verdana"), 9, 0x554, 1, clBlack, 2, clBlack, 0xE0E0E0, bsSolid, 0);
        cell_ = CreateStyle("Cella", QStringLiteral("Verdana"), 8, 0x554, 0, clBlack, 1, clGray, clWhite, bsSolid, 0);
    }

    void Compute(TCanvas* canvas) override
    {
        TQuilPrinter::Compute(canvas);
        FVerticalPages = kPages;
    }

    bool DrawCustomPage(TCanvas* canvas, int page) override
    {
        const int width = FWidthPixels / kColumns;
        const int height = FHeightPixels / (kRows + 2); // a line left for the page counter
        for (int row = 0; row <= kRows; ++row) {
            const TQuilStyle* style = GetStyleP(row == 0 ? title_ : cell_);
            canvas->Font = *style->Font();
            canvas->Pen = *style->Pen();
            canvas->Brush = *style->Brush();
            for (int column = 0; column < kColumns; ++column) {
                const int left = FLeftMarginPixels + column * width, top = FTopMarginPixels + row * height;
                clsString text;
                if (row == 0) text = clsString("Colonna ") + (column + 1);
                else text = clsString() + (page * kRows + row) + "," + (column * 125 % 1000);
                TextDraw(canvas, text, {left, top, left + width, top + height}, style->Frame, 2, 2, 2, 2, false, 30,
                         clGray, clNone, style->ExtraFrame);
            }
        }
        canvas->TextOut(FLeftMarginPixels, FTopMarginPixels + FHeightPixels - canvas->TextHeight("M"),
                        QStringLiteral("Pagina %1 di %2").arg(page + 1).arg(kPages));
        DecoratePage(canvas);
        return true;
    }

private:
    int title_ = -1;
    int cell_ = -1;
};

void PdfOfAGridReport(benchmark::State& state)
{
    QTemporaryDir folder;
    const std::string path = (folder.path() + "/report.pdf").toStdString();
    GridReport report;
    report.OnPrintPage = [](TObject*, int, bool& print, bool& stop, bool& abort) {
        print = true;
        stop = abort = false;
    };
    report.Preview();
    int pages = 0;
    for (auto _ : state) {
        TWPPDFPrinter pdf;
        pdf.Filename = clsString(path.c_str());
        pages = report.PrintAll(&pdf, 0, false, false);
        if (pages != kPages) state.SkipWithError("the report was not written whole");
    }
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(pages) * state.iterations(),
                                                   benchmark::Counter::kIsRate);
    state.counters["file KiB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
    state.counters["KiB/page"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0 / kPages;
}
BENCHMARK(PdfOfAGridReport)->Unit(benchmark::kMillisecond)->MinTime(3.0);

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
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
