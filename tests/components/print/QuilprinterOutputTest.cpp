/*
 * Runs TQuilPrinter's page output against recorded canvases, real PDF files, a printer device and
 * metafiles, then inspects what was drawn or written. PagedPrinter replaces the layout with a
 * fixed list of pages and notes each page it is asked to draw. Preview, or the first DrawPage,
 * computes the page count; PrintPages or PrintAll then goes through the wanted range, consulting
 * the handlers and the callback. After a run the preview draws the current page again, which is
 * why the lists of drawn pages can end with an extra entry. Tests clear these lists after Preview
 * where they compare them.
 */
#include "Quilprinter.h"

#include "FileSizeLimit.h"
#include "Metafile.h"
#include "PdfTools.h"
#include "Printers.h"
#include "RecordingCanvas.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"

#include <QPrinter>

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <filesystem>
#include <map>

using quilbase::clsString;

namespace {

// One page down per entry of records (the record id of the page, 0 none), each page writing
// "Pagina n" and noting the page index and the canvas's world transform.
class PagedPrinter : public TQuilPrinter {
public:
    // By default there are three pages that belong to no record; an empty list gives a printer
    // without pages. The size and margins are in tenths of a millimetre, so this is A4 with
    // margins of 10 mm.
    explicit PagedPrinter(std::vector<int> pageRecords = {0, 0, 0}) : TQuilPrinter(nullptr), records(std::move(pageRecords))
    {
        PageWidthDmm = 2100;
        PageHeightDmm = 2970;
        PageLeftMargin = PageRightMargin = PageTopMargin = PageBottomMargin = 100;
    }

    // The inherited computation has to run first, since the page count and page records it leaves
    // are then replaced. With records {7, 7, 9} there are three pages, and page index 2 belongs to
    // record 9.
    void Compute(TCanvas* canvas) override
    {
        TQuilPrinter::Compute(canvas);
        FVerticalPages = static_cast<int>(records.size());
        FPageRecords.Clear();
        for (size_t i = 0; i < records.size(); ++i) FPageRecords.PutValue(static_cast<int>(i), records[i], 0);
        ++computes;
    }

    // The index is zero-based while the text counts from one, so index 2 writes "Pagina 3". The
    // transform is noted here because this is the moment at which zoom and rotation are in force.
    bool DrawCustomPage(TCanvas* canvas, int page) override
    {
        drawn.push_back(page);
        transforms.push_back(canvas->Painter()->worldTransform());
        canvas->Font.Name = QStringLiteral("DejaVu Sans");
        canvas->Font.Size = 12;
        canvas->TextOut(FLeftMarginPixels, FTopMarginPixels, QStringLiteral("Pagina %1").arg(page + 1));
        return true;
    }

    std::vector<int> records;
    std::vector<int> drawn;
    std::vector<QTransform> transforms;
    int computes = 0;
};

// Sorted because a directory iterator gives no fixed order, and the results are compared with
// whole lists. Subfolders are not entered, though their names would be listed.
std::vector<std::string> FilesIn(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// A handler that lets every page through.
void PrintEveryPage(TQuilPrinter& printer)
{
    // Sets the three flags itself, because a page whose handler leaves them untouched is not
    // printed.
    printer.OnPrintPage = [](TObject*, int, bool& print, bool& stop, bool& abort) {
        print = true;
        stop = false;
        abort = false;
    };
}

} // namespace

TEST(QuilPrinterOutput, NavigationStaysWithinThePages)
{
    PagedPrinter printer;
    std::vector<int> selected;
    printer.OnSelectPage = [&](TObject*, int page) { selected.push_back(page); };
    printer.Preview();
    ASSERT_EQ(printer.TotalPages(), 3);
    ASSERT_NE(printer.Picture.Graphic(), nullptr);
    // 210 mm / 25.4 * 96 dots per inch is 793.7, rounded to 794.
    EXPECT_EQ(printer.Picture.Width(), 794); // the page at screen resolution

    // Already on the first page, so the index stays 0 and OnSelectPage is not called.
    EXPECT_EQ(printer.ShowPreviousPage(), 0);
    EXPECT_EQ(printer.ShowLastPage(), 2);
    const size_t drawnBefore = printer.drawn.size();
    EXPECT_EQ(printer.ShowNextPage(), 2); // past the end: kept, and still redrawn
    EXPECT_EQ(printer.drawn.size(), drawnBefore + 1);
    EXPECT_EQ(printer.drawn.back(), 2);
    EXPECT_EQ(printer.ShowPage(1), 1);
    // An index outside the pages leaves the current page, 1, as it was. It is not moved to the
    // nearest valid page, which would be 0.
    EXPECT_EQ(printer.ShowPage(-4), 1);
    EXPECT_EQ(printer.ShowFirstPage(), 0);
    EXPECT_EQ(selected, (std::vector<int>{2, 1, 0})); // only pages that exist are selected
}

TEST(QuilPrinterOutput, WithoutPagesTheLastPageOnlyRedraws)
{
    // Nothing has been previewed here, so ShowLastPage has to cope with a page count of 0. It
    // returns 0, selects no page and draws none.
    PagedPrinter printer(std::vector<int>{});
    int selected = 0;
    printer.OnSelectPage = [&](TObject*, int) { ++selected; };
    EXPECT_EQ(printer.ShowLastPage(), 0);
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(printer.drawn.empty());
}

TEST(QuilPrinterOutput, APagePastTheEndDrawsOnlyTheFrame)
{
    PagedPrinter printer;
    printer.SetPageFrame(5);
    RecordingCanvas canvas(96, 800, 1200);
    EXPECT_TRUE(canvas.Calls("Polyline").empty());
    // Before any drawing TotalPages is 0, so the index passed is 3, one past the last of the pages
    // 0 to 2. The false result means that there was no such page, although the frame was drawn.
    EXPECT_FALSE(printer.DrawPage(&canvas, printer.TotalPages() == 0 ? 3 : printer.TotalPages(), 0, 0));
    EXPECT_EQ(printer.TotalPages(), 3); // computed by this first drawing
    EXPECT_TRUE(printer.drawn.empty());
    EXPECT_TRUE(canvas.Calls("TextOut").empty());
    const TRect& content = printer.ContentRect();
    ASSERT_EQ(canvas.Calls("Polyline").size(), 1u);
    // The frame is a single polyline of five points that returns to its first corner, following
    // the content rectangle and not the edge of the sheet.
    EXPECT_EQ(canvas.Calls("Polyline")[0], QString::asprintf("Polyline %d,%d %d,%d %d,%d %d,%d %d,%d w2 000000",
                                                            content.Left, content.Top, content.Right, content.Top,
                                                            content.Right, content.Bottom, content.Left,
                                                            content.Bottom, content.Left, content.Top)
                                                .toStdString());
    EXPECT_TRUE(printer.DrawPage(&canvas, 2, 0, 0));
    EXPECT_EQ(printer.drawn, std::vector<int>{2});
}

TEST(QuilPrinterOutput, ExternalEventsReplaceComputeAndDrawing)
{
    PagedPrinter printer;
    // Two pages down by two across make four, so index 3 is the last valid page. The computes
    // counter staying at 0 shows that the handler stands in for Compute and does not run after it.
    printer.OnExternalCompute = [](TObject*, TCanvas*, int width, int height, int& vertical, int& horizontal) {
        EXPECT_GT(width, 0);
        EXPECT_GT(height, 0);
        vertical = 2;
        horizontal = 2;
    };
    std::vector<int> external;
    printer.OnExternalDraw = [&](TObject*, TCanvas*, int page) { external.push_back(page); };
    RecordingCanvas canvas(96, 800, 1200);
    EXPECT_TRUE(printer.DrawPage(&canvas, 3, 0, 0));
    EXPECT_EQ(printer.TotalPages(), 4);
    EXPECT_EQ(printer.computes, 0);
    EXPECT_EQ(external, std::vector<int>{3});
    EXPECT_TRUE(printer.drawn.empty());
}

TEST(QuilPrinterOutput, RunsThatPrintNothing)
{
    // The range is counted from one, and a last page of -1 means the last one there is. The fields
    // after it hold what the run must return and whether OnAfterPrint must be called.
    struct Case {
        const char* name;
        std::vector<int> pages;
        int first, last;
        bool handlerSetsNothing;
        int result;
        bool afterPrint;
    };
    // A printer whose pages were never computed returns INT_MIN and does not call OnAfterPrint.
    // The other rows are runs that took place but printed nothing: they return 0 and report the
    // end as not aborted. A range that goes past the end is refused as a whole, not shortened, so
    // 1 to 5 of three pages does not print the first three.
    const Case cases[] = {
        {"never computed", {}, 1, -1, false, INT_MIN, false},
        {"range past the end", {0, 0, 0}, 1, 5, false, 0, true},
        {"first page 0", {0, 0, 0}, 0, 2, false, 0, true},
        {"handler that sets nothing", {0, 0, 0}, 1, -1, true, 0, true},
    };
    for (const Case& c : cases) {
        PagedPrinter printer(c.pages);
        // Preview is skipped for the empty row, which keeps that printer in its uncomputed state.
        if (!c.pages.empty()) printer.Preview();
        printer.drawn.clear();
        bool after = false;
        printer.OnAfterPrint = [&](TObject*, int, int, bool aborted) {
            after = true;
            EXPECT_FALSE(aborted) << c.name;
        };
        // Having a handler changes the default: without one the pages print, with one a page needs
        // print set to true.
        if (c.handlerSetsNothing) printer.OnPrintPage = [](TObject*, int, bool&, bool&, bool&) {};
        RecordingCanvas canvas(96, 800, 1200);
        EXPECT_EQ(printer.PrintPages("t", nullptr, nullptr, &canvas, c.first, c.last, 1, 0, false, false), c.result)
            << c.name;
        EXPECT_TRUE(canvas.Calls("TextOut").empty()) << c.name;
        EXPECT_EQ(after, c.afterPrint) << c.name;
        EXPECT_FALSE(printer.IsPrinting());
    }
}

TEST(QuilPrinterOutput, OnPrintCancelsBeforeAnythingBegins)
{
    TempDir dir;
    PagedPrinter printer;
    printer.Preview();
    // Setting the flag to false refuses the run. OnAfterPrint is still called, but the PDF is not
    // begun, so no file appears.
    printer.OnPrint = [](TObject*, bool& moveIsLegal) { moveIsLegal = false; };
    int afterLast = 0;
    printer.OnAfterPrint = [&](TObject*, int, int last, bool) { afterLast = last; };
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("B.pdf");
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false), 0);
    EXPECT_EQ(afterLast, -1); // the last page as asked, unresolved
    EXPECT_FALSE(pdf.Printing());
    EXPECT_TRUE(FilesIn(dir.path).empty());
}

TEST(QuilPrinterOutput, PrintPageHandlerChoosesThePages)
{
    {
        PagedPrinter printer({0, 0, 0, 0, 0});
        printer.Preview();
        printer.drawn.clear();
        PrintEveryPage(printer);
        RecordingCanvas canvas(96, 800, 1200);
        // The range 1 to -1 covers the five pages, and the result is 5.
        EXPECT_EQ(printer.PrintPages("t", nullptr, nullptr, &canvas, 1, -1, 1, 0, false, false), 5);
        // The run ends with the preview drawing the current page again.
        EXPECT_EQ(printer.drawn, (std::vector<int>{0, 1, 2, 3, 4, 0}));
    }
    {
        TempDir dir;
        PagedPrinter printer({0, 0, 0, 0, 0});
        printer.Preview();
        printer.drawn.clear();
        // The handler receives the zero-based index, so even numbers select the first, third and
        // fifth pages.
        printer.OnPrintPage = [](TObject*, int page, bool& print, bool& stop, bool& abort) {
            print = page % 2 == 0;
            stop = false;
            abort = false;
        };
        TWPPDFPrinter pdf;
        pdf.Filename = dir.File("pari.pdf");
        // The result tells how far the run went and not how many sheets came out: 5 here, although
        // the file holds 3.
        EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false), 5);
        EXPECT_EQ(printer.drawn, (std::vector<int>{0, 2, 4, 0}));
        EXPECT_EQ(ReadPdfInfo(dir.File("pari.pdf")).pages, 3); // no sheet for the skipped pages
    }
}

TEST(QuilPrinterOutput, OnePdfWithEveryPage)
{
    TempDir dir;
    PagedPrinter printer({0, 0, 0, 0});
    printer.Preview();
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("Report.pdf");
    std::vector<std::string> progress;
    // Called before a page is printed, with the page counted from one, the last page, the caller's
    // own pointer and the current record. Returning false ends the run at that point.
    const TPrintCallback callback = [&](const clsString& text, int page, int last, void* data,
                                        const clsPrintRecord* record) {
        progress.push_back(text.c_str());
        EXPECT_EQ(last, 4);
        EXPECT_EQ(data, &progress);
        // Pages stored with record id 0 belong to no record, which the callback sees as -1.
        EXPECT_EQ(record->RecordId, -1);
        EXPECT_STREQ(record->FileName.c_str(), dir.File("Report.pdf").c_str());
        return page < 3; // stops before the third page
    };
    // The third call returns false, so pages 1 and 2 are printed and the result is 2. The file is
    // finished and kept, unlike that of an aborted run.
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false, callback, &progress), 2);
    EXPECT_EQ(progress, (std::vector<std::string>{"1/4 -> Report.pdf", "2/4 -> Report.pdf", "3/4 -> Report.pdf"}));
    const PdfInfo info = ReadPdfInfo(dir.File("Report.pdf"));
    EXPECT_EQ(info.pages, 2);
    EXPECT_TRUE(info.IsA4()) << info.sizes.join(";").toStdString();
    const QString text = PdfText(dir.File("Report.pdf"));
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 1")));
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 2")));
    EXPECT_FALSE(text.contains(QLatin1String("Pagina 3")));
}

TEST(QuilPrinterOutput, PdfSplitByRecordAndByRecordsPerFile)
{
    struct Expected {
        const char* file;
        int pages;
        const char* firstText;
    };
    // A row gives the two ways of splitting, the files expected with their page counts and opening
    // text, and the file stored for each record id.
    struct Case {
        int recordsPerFile;
        bool splitByRecord;
        std::vector<Expected> files;
        std::map<int, std::string> recordFiles;
    };
    // The pages belong to records 7, 7, 9, 9, 9, 12, so records begin on pages 1, 3 and 6.
    // Splitting by record starts a file at each of these; the first keeps the plain name and the
    // later ones add their first page. With two records per file, 7 and 9 share pages 1 to 5 and
    // 12 starts another file on page 6; here the first file carries its page number too.
    const Case cases[] = {
        {0, true, {{"B.pdf", 2, "Pagina 1"}, {"B_pag_3.pdf", 3, "Pagina 3"}, {"B_pag_6.pdf", 1, "Pagina 6"}},
         {{7, "B.pdf"}, {9, "B_pag_3.pdf"}, {12, "B_pag_6.pdf"}}},
        {2, false, {{"B_pag_1.pdf", 5, "Pagina 1"}, {"B_pag_6.pdf", 1, "Pagina 6"}},
         {{7, "B_pag_1.pdf"}, {9, "B_pag_1.pdf"}, {12, "B_pag_6.pdf"}}},
    };
    for (const Case& c : cases) {
        TempDir dir;
        PagedPrinter printer({7, 7, 9, 9, 9, 12});
        printer.Preview();
        TWPPDFPrinter pdf;
        pdf.Filename = dir.File("B.pdf");
        std::vector<int> recordIds;
        const TPrintCallback callback = [&](const clsString&, int, int, void*, const clsPrintRecord* record) {
            recordIds.push_back(record->RecordId);
            return true;
        };
        EXPECT_EQ(printer.PrintAll(&pdf, c.recordsPerFile, false, c.splitByRecord, callback, nullptr), 6);
        // The record passed is that of the page before: -1 ahead of page 1, still 7 ahead of page
        // 3 where record 9 begins, and 9 ahead of page 6. Record 12 therefore does not appear.
        EXPECT_EQ(recordIds, (std::vector<int>{-1, 7, 7, 9, 9, 9})) << c.recordsPerFile;

        std::vector<std::string> names;
        for (const Expected& e : c.files) {
            names.push_back(e.file);
            const clsString file = dir.File(e.file);
            const PdfInfo info = ReadPdfInfo(file);
            EXPECT_EQ(info.pages, e.pages) << e.file;
            EXPECT_TRUE(info.IsA4()) << info.sizes.join(";").toStdString();
            EXPECT_TRUE(PdfText(file).trimmed().startsWith(QLatin1String(e.firstText))) << e.file;
        }
        std::sort(names.begin(), names.end());
        EXPECT_EQ(FilesIn(dir.path), names);

        const auto& files = printer.RecordFiles();
        ASSERT_EQ(files.Count(), static_cast<int>(c.recordFiles.size()));
        for (const auto& [record, file] : c.recordFiles) {
            // The lookup takes a pointer to the key and gives null for an unknown record, hence
            // the check before the path is read. Stored paths are full ones, folder included.
            const clsString* stored = files.GetValueOf(&record);
            ASSERT_NE(stored, nullptr) << record;
            EXPECT_STREQ(stored->c_str(), dir.File(file.c_str()).c_str());
        }
    }
}

TEST(QuilPrinterOutput, AnAbortedPdfRunLeavesNoFile)
{
    TempDir dir;
    PagedPrinter printer({7, 7, 9, 9});
    printer.Preview();
    printer.OnPrintPage = [](TObject*, int page, bool& print, bool& stop, bool& abort) {
        print = true;
        stop = false;
        // Index 3 is the fourth page, the second one of record 9. By then B.pdf, with the two
        // pages of record 7, is complete and the second file is under way. Three pages were done,
        // so the result is 3.
        abort = page == 3;
    };
    bool aborted = false;
    printer.OnAfterPrint = [&](TObject*, int, int, bool wasAborted) { aborted = wasAborted; };
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("B.pdf");
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, true), 3);
    EXPECT_TRUE(aborted);
    EXPECT_FALSE(pdf.Printing());
    // The file finished before the abort stays; the one being written is gone, and with it its record.
    EXPECT_EQ(FilesIn(dir.path), std::vector<std::string>{"B.pdf"});
    EXPECT_EQ(ReadPdfInfo(dir.File("B.pdf")).pages, 2);
    EXPECT_EQ(printer.RecordFiles().Count(), 1);
}

TEST(QuilPrinterOutput, AFileThatCannotBeWrittenIsAFailure)
{
    TempDir dir;
    PagedPrinter printer;
    printer.Preview();
    bool aborted = false;
    printer.OnAfterPrint = [&](TObject*, int, int, bool wasAborted) { aborted = wasAborted; };
    TWPPDFPrinter pdf;
    // The folder does not exist, so the document cannot be opened and the run throws before its
    // first page.
    pdf.Filename = dir.File("missing/B.pdf");
    EXPECT_THROW(printer.PrintAll(&pdf, 0, false, false), Exception);
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_FALSE(pdf.Printing());
    EXPECT_FALSE(aborted); // nothing was begun
    // The component is usable again.
    pdf.Filename = dir.File("B.pdf");
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false), 3); // without a page handler every page prints
}

TEST(QuilPrinterOutput, APdfThatCannotBeWrittenAtItsEndFailsTheRun)
{
    // Both ways of ending a document are covered: the single one at the end of the run, and the
    // one closed when the record changes.
    for (const bool splitByRecord : {false, true}) {
        SCOPED_TRACE(splitByRecord);
        TempDir dir;
        PagedPrinter printer({7, 7, 9, 9});
        printer.Preview();
        bool failed = false;
        printer.OnAfterPrint = [&](TObject*, int, int, bool wasAborted) { failed = wasAborted; };
        TWPPDFPrinter pdf;
        pdf.Filename = dir.File("B.pdf");
        {
            // The inner block lifts the limit again before the checks. 64 bytes is too little for
            // any PDF, so the file can be opened but not completed, and the write error is EFBIG.
            FileSizeLimit limit(64);
            EXPECT_THROW(printer.PrintAll(&pdf, 0, false, splitByRecord), Exception);
        }
        EXPECT_TRUE(failed);
        EXPECT_EQ(pdf.WriteError(), EFBIG);
        EXPECT_FALSE(printer.IsPrinting());
        EXPECT_TRUE(FilesIn(dir.path).empty());
        // A record must not point to a file that was removed, so the entries go together with the
        // files.
        EXPECT_EQ(printer.RecordFiles().Count(), 0);
        // The same printer and PDF objects are used again, which shows that no state of the failed
        // run is left behind. The handler then sets the flag back to false.
        EXPECT_EQ(printer.PrintAll(&pdf, 0, false, splitByRecord), 4);
        EXPECT_FALSE(failed);
    }
}

TEST(QuilPrinterOutput, KeepOpenLeavesTheDocumentToTheCaller)
{
    TempDir dir;
    PagedPrinter printer({0, 0});
    printer.Preview();
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("B.pdf");
    // The third argument keeps the document open after the run. The caller then has to end it with
    // EndDoc, and until that call further runs append: two runs of two pages make one file of
    // four.
    EXPECT_EQ(printer.PrintAll(&pdf, 0, true, false), 2);
    EXPECT_TRUE(pdf.Printing());
    EXPECT_EQ(printer.PrintAll(&pdf, 0, true, false), 2); // a second run adds its pages
    EXPECT_TRUE(pdf.EndDoc());
    EXPECT_EQ(ReadPdfInfo(dir.File("B.pdf")).pages, 4);
}

TEST(QuilPrinterOutput, ATurnedPageKeepsItsRotationAtAnyZoom)
{
    PagedPrinter printer({0, 0});
    // With this setting the first page stays upright and the second is turned by a quarter.
    printer.SetPageRotate(1);
    printer.SetPageZoomWidth(0.5);
    printer.SetPageZoomHeight(0.5);
    printer.Preview();
    printer.transforms.clear();
    PrintEveryPage(printer);
    RecordingCanvas canvas(96, 800, 1200);
    EXPECT_EQ(printer.PrintPages("t", nullptr, nullptr, &canvas, 1, 2, 1, 0, false, false), 2);
    ASSERT_EQ(printer.transforms.size(), 3u); // the two pages, then the preview
    // Entries 0 and 1 come from the print canvas; the last one is the preview's and is not
    // examined.
    const QTransform& upright = printer.transforms[0];
    EXPECT_DOUBLE_EQ(upright.m11(), 0.5);
    EXPECT_DOUBLE_EQ(upright.m12(), 0.0);
    const QTransform& turned = printer.transforms[1];
    // A quarter turn moves the scale off the diagonal: cos 90 * 0.5 is 0 and sin 90 * 0.5 is 0.5,
    // with the opposite sign in m21. Scaling set without regard to the rotation would leave 0.5 on
    // the diagonal. The tolerance allows for rounding in the trigonometry.
    EXPECT_NEAR(turned.m11(), 0.0, 1e-6);
    EXPECT_NEAR(turned.m12(), 0.5, 1e-6);
    EXPECT_NEAR(turned.m21(), -0.5, 1e-6);
    EXPECT_NEAR(turned.m22(), 0.0, 1e-6);
}

TEST(QuilPrinterOutput, SaveEmfWritesOneA4Metafile)
{
    TempDir dir;
    PagedPrinter printer;
    printer.MetafileCreator = QStringLiteral("www.example.it");
    printer.Preview();
    PrintEveryPage(printer);
    const clsString base = dir.File("pagina");
    // The page is counted from one and its number is appended to the base name along with the
    // extension, so page 2 of "pagina" becomes pagina2.emf.
    ASSERT_TRUE(printer.SaveEmf(2, base, clsString("Mibo")));
    EXPECT_EQ(FilesIn(dir.path), std::vector<std::string>{"pagina2.emf"});

    const std::string emf = ReadAll(dir.File("pagina2.emf"));
    // The header must be present in full before its fields are read by offset; the highest one
    // used below is at 64.
    ASSERT_GE(emf.size(), 108u);
    EXPECT_EQ(Int32At(emf, 0), 1);                             // EMR_HEADER
    EXPECT_EQ(Int32At(emf, 40), 0x464D4520);                    // " EMF"
    EXPECT_EQ(Int32At(emf, 48), static_cast<int32_t>(emf.size())); // bytes in the file
    EXPECT_EQ(Int32At(emf, 24), 0);                             // the frame in hundredths of a millimetre
    EXPECT_EQ(Int32At(emf, 28), 0);
    // 210 mm and 297 mm in hundredths, ten times the printer's own page values.
    EXPECT_EQ(Int32At(emf, 32), 21000);
    EXPECT_EQ(Int32At(emf, 36), 29700);
    // The description: creator, NUL, description, NUL NUL, in UTF-16.
    const int32_t characters = Int32At(emf, 60), offset = Int32At(emf, 64);
    // The length counts UTF-16 characters of two bytes and the offset runs from the start of the
    // file, so this bound has to hold before the text is read from the buffer.
    ASSERT_LE(static_cast<size_t>(offset + 2 * characters), emf.size());
    const QString description(reinterpret_cast<const QChar*>(emf.data() + offset), characters);
    EXPECT_EQ(description, QStringLiteral("www.example.it") + QChar(0) + "Mibo" + QChar(0) + QChar(0));

    // Walk the records: the logical page is 794 x 1123 pixels and the page's text is there.
    bool windowExtent = false, text = false, end = false;
    // A record begins with its type and its size, four bytes each, and the size includes these
    // eight. Requiring at least 8 also guarantees that the walk moves forward and ends.
    for (size_t at = 0; at + 8 <= emf.size();) {
        const int32_t type = Int32At(emf, at), size = Int32At(emf, at + 4);
        ASSERT_GE(size, 8);
        // Type 9 sets the window extent. 297 mm / 25.4 * 96 is 1122.5, rounded to 1123.
        if (type == 9) windowExtent = Int32At(emf, at + 8) == 794 && Int32At(emf, at + 12) == 1123;
        if (type == 84) {
            // Type 84 is a Unicode text record, whose text offset counts from the start of the
            // record and not of the file. The flag stays set once the page's text has been found,
            // as there may be other text records.
            const int32_t count = Int32At(emf, at + 44), textAt = Int32At(emf, at + 48);
            text = text || QString(reinterpret_cast<const QChar*>(emf.data() + at + textAt), count) == "Pagina 2";
        }
        // Type 14 is the end record, and it must finish exactly where the file does.
        if (type == 14) end = at + size == emf.size();
        at += static_cast<size_t>(size);
    }
    EXPECT_TRUE(windowExtent);
    EXPECT_TRUE(text);
    EXPECT_TRUE(end);
}

TEST(QuilPrinterOutput, SaveEmfOfAPageThatIsNotThereWritesNothing)
{
    TempDir dir;
    PagedPrinter printer;
    printer.Preview();
    PrintEveryPage(printer);
    // Page 9 does not exist among three. The second printer has no pages at all and was not
    // previewed, so even page 1 must be refused.
    EXPECT_FALSE(printer.SaveEmf(9, dir.File("pagina"), clsString("x")));
    PagedPrinter empty(std::vector<int>{});
    EXPECT_FALSE(empty.SaveEmf(1, dir.File("pagina"), clsString("x")));
    EXPECT_TRUE(FilesIn(dir.path).empty());
}

TEST(QuilPrinterOutput, BackgroundsAreLoadedOnceByTheirExtension)
{
    TempDir dir;
    QImage image(4, 3, QImage::Format_RGB32);
    image.fill(Qt::red);
    TJPEGImage jpeg;
    jpeg.SetImage(image);
    ASSERT_TRUE(jpeg.SaveToFile(QString::fromUtf8(dir.File("sfondo.JPG").c_str())));
    WriteAll(dir.File("note.txt"), "x");

    TQuilPrinter printer(nullptr);
    TGraphic* background = printer.GetBackground(dir.File("sfondo.JPG"));
    // The class of the graphic follows from the extension, whatever its case: JPG gives a JPEG
    // image and bmp a bitmap, while txt gives null.
    ASSERT_NE(dynamic_cast<TJPEGImage*>(background), nullptr);
    EXPECT_EQ(background->Width(), 4);
    // The same pointer comes back, so the printer holds on to the graphic and callers must not
    // delete it.
    EXPECT_EQ(printer.GetBackground(dir.File("SFONDO.jpg")), background); // names compared ignoring case
    EXPECT_EQ(printer.GetBackground(dir.File("note.txt")), nullptr);
    EXPECT_EQ(printer.GetBackground(clsString()), nullptr);
    const clsString later = dir.File("dopo.bmp");
    // The file does not exist yet. This null must not be remembered, or the bitmap saved next
    // would not be found under the same name.
    EXPECT_EQ(printer.GetBackground(later), nullptr);
    TBitmap bitmap(2, 2);
    ASSERT_TRUE(bitmap.SaveToFile(QString::fromUtf8(later.c_str())));
    EXPECT_NE(dynamic_cast<TBitmap*>(printer.GetBackground(later)), nullptr); // a missing file is tried again
}

TEST(QuilPrinterOutput, BackImageOnlyDrawsTheBackgroundAlone)
{
    PagedPrinter printer;
    TImage back(nullptr);
    back.Picture.SetGraphic(std::make_unique<TBitmap>(10, 10));
    printer.SetBackImage(&back);
    printer.SetBackImageOnly(true); // each change redraws the component's own picture
    printer.drawn.clear();
    RecordingCanvas canvas(96, 800, 1200);
    EXPECT_TRUE(printer.DrawPage(&canvas, 0, 0, 0));
    EXPECT_EQ(canvas.Calls("StretchDraw").size(), 1u);
    // The background replaces the page's own drawing, yet DrawPage still returns true, as the page
    // exists.
    EXPECT_TRUE(printer.drawn.empty());
    // With both settings off the picture is still assigned but not painted, and the page draws its
    // own content again.
    printer.SetBackImageShow(false);
    printer.SetBackImageOnly(false);
    RecordingCanvas plain(96, 800, 1200);
    EXPECT_TRUE(printer.DrawPage(&plain, 0, 0, 0));
    EXPECT_TRUE(plain.Calls("StretchDraw").empty());
    EXPECT_EQ(printer.drawn.back(), 0);
}

TEST(QuilPrinterOutput, RulerLinesEveryTwoMillimetres)
{
    PagedPrinter printer;
    // Without margins the ruler starts at pixel 0, which keeps the expected coordinates plain.
    printer.PageLeftMargin = printer.PageTopMargin = printer.PageRightMargin = printer.PageBottomMargin = 0;
    printer.SetDrawRuler(true);
    RecordingCanvas canvas(254, 800, 1200); // 10 pixels a millimetre
    // The area given here, 200 by 100 pixels, is what the ruler fills; the recording canvas itself
    // is larger.
    printer.SetCanvas(&canvas, 200, 100);
    printer.DecoratePage(&canvas);
    // 200 pixels: lines at 0, 20 ... 180 across, numbered at 0 and 100.
    std::vector<std::string> numbers;
    for (const std::string& call : canvas.Calls("TextOut")) numbers.push_back(call.substr(0, call.find(']') + 1));
    // A number stands at each 10 mm, which is 100 pixels here. Across, that gives 0 and 1; down,
    // the area is 100 pixels high and its far edge is left out, so just the 0 remains.
    EXPECT_EQ(numbers, (std::vector<std::string>{"TextOut 0,0 [0]", "TextOut 100,0 [1]", "TextOut 0,0 [0]"}));
    const auto lines = canvas.Calls("Line");
    // One line per 20 pixels: 200 / 20 is 10 and 100 / 20 is 5. Lines at the numbered places have
    // a different colour from those in between.
    ASSERT_EQ(lines.size(), 15u); // 10 down, 5 across
    EXPECT_EQ(lines[0], "Line 0,0-0,100 w1 ff0000");
    EXPECT_EQ(lines[1], "Line 20,0-20,100 w1 ffff00");
    EXPECT_EQ(lines[10], "Line 0,0-200,0 w1 ff0000");
    // The ruler must leave the pen in copy mode, because what is drawn next on this canvas uses
    // the same pen.
    EXPECT_EQ(canvas.Pen.Mode, pmCopy);
}

TEST(QuilPrinterOutput, OnlyTheFileNameLosesItsExtension)
{
    TempDir dir;
    std::filesystem::create_directory(dir.path / "stampe.2024");
    PagedPrinter printer({0});
    printer.Preview();
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("stampe.2024/Riepilogo"); // a dot in the folder, none in the name
    // Cutting at the last dot of the whole path would remove "2024/Riepilogo" and put a file
    // beside the folder instead of inside it.
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false), 1);
    EXPECT_EQ(FilesIn(dir.path / "stampe.2024"), std::vector<std::string>{"Riepilogo.pdf"});
}

TEST(QuilPrinterOutput, APrinterJobTakesTheOrientationAndASheetPerPrintedPage)
{
    TempDir dir;
    PagedPrinter printer({0, 0, 0, 0, 0});
    printer.PageOrientation = 1;
    printer.Preview();
    printer.OnPrintPage = [](TObject*, int page, bool& print, bool& stop, bool& abort) {
        print = page % 2 == 0;
        stop = abort = false;
    };
    TPrinter device;
    // The job goes to a file, so the test needs no printer.
    device.Device()->setOutputFormat(QPrinter::PdfFormat);
    device.Device()->setOutputFileName(QString::fromUtf8(dir.File("lavoro.pdf").c_str()));
    // Indexes 0, 2 and 4 are printed. As with a PDF target the result is 5, the end of the range,
    // while the job has three sheets because a skipped page does not leave a blank one.
    EXPECT_EQ(printer.PrintPages("Tabelle", &device, nullptr, nullptr, 1, -1, 1, 0, false, false), 5);
    EXPECT_FALSE(device.Printing());
    EXPECT_EQ(device.Orientation, poLandscape);
    EXPECT_EQ(device.Title, QStringLiteral("Tabelle"));
    const PdfInfo info = ReadPdfInfo(dir.File("lavoro.pdf"));
    EXPECT_EQ(info.pages, 3);
    // A landscape A4 sheet is 841.89 by 595.28 points; the size may be reported rounded or exact,
    // so both spellings are accepted.
    EXPECT_TRUE(info.sizes.value(0).startsWith(QLatin1String("842 x 595")) ||
                info.sizes.value(0).startsWith(QLatin1String("841.89 x 595.28")))
        << info.sizes.value(0).toStdString();
    const QString text = PdfText(dir.File("lavoro.pdf"));
    EXPECT_TRUE(text.contains(QLatin1String("Pagina 5")));
    EXPECT_FALSE(text.contains(QLatin1String("Pagina 2")));
}

TEST(QuilPrinterOutput, APrinterJobToAFileThatCannotBeWrittenFailsWithTheFileAndTheCause)
{
    TempDir dir;
    PagedPrinter printer({0, 0});
    printer.Preview();
    TPrinter device;
    device.Device()->setOutputFormat(QPrinter::PdfFormat);
    const QString file = QString::fromUtf8(dir.File("manca/lavoro.pdf").c_str());
    device.Device()->setOutputFileName(file);
    // The folder "manca" is not there yet, so the job cannot be started and the run must leave
    // neither the printer nor the device in a printing state.
    EXPECT_THROW(printer.PrintPages("Tabelle", &device, nullptr, nullptr, 1, -1, 1, 0, false, false), Exception);
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_FALSE(device.Printing());
    // For a job that goes to a file, the device gives the path of that file as its name, so an
    // error can say where the output was meant to go.
    EXPECT_EQ(device.PrinterName(), file);
    EXPECT_EQ(device.WriteError(), ENOENT);
    EXPECT_TRUE(device.SubmitError().isEmpty());

    // The same device prints once the folder is there, and the reason is gone.
    std::filesystem::create_directory(dir.path / "manca");
    // A successful run has to reset the stored error to 0, or the old ENOENT would be taken for a
    // failure of this job.
    EXPECT_EQ(printer.PrintPages("Tabelle", &device, nullptr, nullptr, 1, -1, 1, 0, false, false), 2);
    EXPECT_EQ(device.WriteError(), 0);
    EXPECT_EQ(ReadPdfInfo(dir.File("manca/lavoro.pdf")).pages, 2);
}

TEST(QuilPrinterOutput, AThrowingAfterPrintHandlerStillEndsTheRun)
{
    PagedPrinter printer({0, 0});
    printer.Preview();
    PrintEveryPage(printer);
    // The exception reaches the caller of PrintAll, but the printing state must be cleared on the
    // way out, or the component would count as busy from then on.
    printer.OnAfterPrint = [](TObject*, int, int, bool) { throw Exception(QStringLiteral("handler")); };
    TWPPDFPrinter pdf;
    TempDir dir;
    pdf.Filename = dir.File("B.pdf");
    EXPECT_THROW(printer.PrintAll(&pdf, 0, false, false), Exception);
    EXPECT_FALSE(printer.IsPrinting());
    EXPECT_EQ(ReadPdfInfo(dir.File("B.pdf")).pages, 2); // the document was ended before the handler
    // Assigning null removes the handler, so the next run completes normally and returns its two
    // pages.
    printer.OnAfterPrint = nullptr;
    EXPECT_EQ(printer.PrintAll(&pdf, 0, false, false), 2);
}
