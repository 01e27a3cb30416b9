// PDF output of a 100-page report: pages written per second and the file's size. The print
// grid is not built yet, so the report is a grid drawn with what the page model offers: each
// page 45 rows of 6 framed cells in the module's styles, a page counter and the remark line.
#include "Quilprinter.h"
#include "Utilitiesgrafiche.h"
#include "WPPDFPrinter.h"

#include <benchmark/benchmark.h>

#include <QApplication>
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
