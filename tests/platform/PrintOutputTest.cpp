/*
 * Runs the drawing canvas into a metafile, a PDF export and a print to a file, and reads each
 * result back. The metafile tests walk the binary records once the canvas is gone and check their
 * presence, order and fields. The PDF and printer tests begin a document, draw and end it, then
 * read page sizes and word positions; after a failure they look at the stored error, the older
 * file and what is left in the folder. PDF positions are in points, 72 to the inch, so pixels of
 * the layout are converted by its resolution.
 */
#include "FileSizeLimit.h"
#include "Metafile.h"
#include "PdfTools.h"
#include "PrintSupport.h"
#include "Printers.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"

#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <utility>
#include <vector>

namespace {

// The records in file order: type and the whole record.
std::vector<std::pair<int32_t, std::string>> RecordList(const std::string& emf)
{
    std::vector<std::pair<int32_t, std::string>> records;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const int32_t size = Int32At(emf, at + 4);
        // A record cannot be shorter than its own type and size fields; a size of 0 would also
        // keep the loop on the same spot for ever. A record that runs past the end stops the walk,
        // and the ones before it are kept.
        if (size < 8 || at + static_cast<size_t>(size) > emf.size()) break;
        records.emplace_back(Int32At(emf, at), emf.substr(at, static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return records;
}

// Record type to the records of that type.
std::multimap<int32_t, std::string> Records(const std::string& emf)
{
    std::multimap<int32_t, std::string> records;
    // The list is a temporary that lives through the loop, so its strings can be moved out.
    // Records of equal type keep their file order in the multimap.
    for (auto& [type, record] : RecordList(emf)) records.emplace(type, std::move(record));
    return records;
}

float FloatAt(const std::string& bytes, size_t offset)
{
    float value = 0;
    // Copied byte by byte because the offset need not be aligned for a float; the caller makes
    // sure that 4 bytes are there.
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

TMetafile A4Metafile()
{
    TMetafile metafile;
    // The physical size is in hundredths of a millimetre, 210 x 297 mm. At 96 dpi that is 793.7 x
    // 1122.5 pixels, hence 794 x 1123; the canvas derives its resolution from the two together.
    metafile.MMWidth = 21000;
    metafile.MMHeight = 29700;
    metafile.SetWidth(794);
    metafile.SetHeight(1123);
    return metafile;
}

TEST(MetafileCanvas, DrawingBecomesGdiRecords)
{
    TMetafile metafile = A4Metafile();
    {
        // The inner block ends the canvas before the metafile's bytes are read, as the recording
        // is finished when the canvas is destroyed.
        TMetafileCanvas canvas(&metafile, QStringLiteral("c"), QStringLiteral("d"));
        EXPECT_EQ(canvas.PixelsPerInchX(), 96);
        canvas.Brush.Color = clRed;
        canvas.FillRect({10, 10, 110, 60});
        canvas.MoveTo(0, 0);
        canvas.LineTo(200, 100);
        TBitmap bitmap(3, 2);
        canvas.StretchDraw({300, 300, 330, 320}, bitmap);
        canvas.Brush.Style = bsClear;
        canvas.Font.Escapement = 900; // upward
        canvas.TextOut(400, 500, QStringLiteral("su"));
    }
    const std::multimap<int32_t, std::string> records = Records(metafile.Bytes());
    EXPECT_EQ(records.count(1), 1u);  // header
    EXPECT_EQ(records.count(14), 1u); // end of file
    // The format has a 16-bit and a 32-bit record for the same shape, and either one will do; the
    // line below is treated alike.
    EXPECT_GE(records.count(91) + records.count(8), 1u); // the filled rectangle (poly-polygon)
    EXPECT_GE(records.count(87) + records.count(4), 1u); // the line (polyline)
    ASSERT_EQ(records.count(81), 1u); // the picture, stretched over 30 x 20
    const std::string& picture = records.find(81)->second;
    EXPECT_EQ(Int32At(picture, 24), 300); // destination
    EXPECT_EQ(Int32At(picture, 28), 300);
    EXPECT_EQ(Int32At(picture, 40), 3); // source size
    EXPECT_EQ(Int32At(picture, 44), 2);
    EXPECT_EQ(Int32At(picture, 72), 30); // destination size
    EXPECT_EQ(Int32At(picture, 76), 20);
    // 80 bytes of record, 40 of bitmap header and 3 x 2 pixels of 4 bytes: 144 in all.
    EXPECT_EQ(picture.size(), 80u + 40u + 3 * 2 * 4);
    EXPECT_EQ(records.count(15), 0u); // no marker left
    // The header holds the length of the whole file, which is known only once the last record is
    // written.
    EXPECT_EQ(Int32At(metafile.Bytes(), 48), static_cast<int32_t>(metafile.Bytes().size()));
    ASSERT_EQ(records.count(82), 1u); // the font of the text, turned by 90 degrees
    // The font description starts at 12, after type, size and handle; its height and width take 8
    // bytes and the escapement follows, in tenths of a degree.
    EXPECT_EQ(Int32At(records.find(82)->second, 12 + 8), 900);
    TMemoryStream stream;
    EXPECT_TRUE(metafile.SaveToStream(stream));
    EXPECT_EQ(stream.Size(), static_cast<int>(metafile.Bytes().size()));
}

TEST(MetafileCanvas, TextClippedToItsCellIsClippedInTheMetafileAndTheClipEndsWithIt)
{
    TMetafile metafile = A4Metafile();
    {
        TMetafileCanvas canvas(&metafile, QStringLiteral("c"), QStringLiteral("d"));
        canvas.Brush.Style = bsClear;
        // The two cells share the edge at 160. The first text is too long for its cell and would
        // run into the second one without a clip.
        canvas.TextRect({100, 200, 160, 220}, 102, 202, QStringLiteral("un testo che esce dalla cella"));
        canvas.TextRect({160, 200, 220, 220}, 162, 202, QStringLiteral("la cella accanto"));
        canvas.TextOut(300, 400, QStringLiteral("fuori"));
        // A cell inside a clipped area: leaving the cell gives back the area's clip alone.
        canvas.Painter()->save();
        // 50 + 400 = 450, so this area is recorded with its right and bottom edges at 450.
        canvas.Painter()->setClipRect(QRect(50, 50, 400, 400));
        // The format's reset removes every clip at once. Leaving the cell therefore records a
        // reset and then the area's clip again, or the next text would be drawn unclipped.
        canvas.TextRect({60, 60, 90, 80}, 60, 60, QStringLiteral("cella"));
        canvas.TextOut(200, 300, QStringLiteral("area"));
        canvas.Painter()->restore();
        // A turned cell is no upright rectangle: its outline becomes the clip path.
        canvas.Painter()->save();
        canvas.Painter()->rotate(30);
        // Under the 30 degree turn the cell cannot be told by four edges, which is all the
        // rectangle record holds; the expected list ends with a path, its end and its selection as
        // the clip.
        canvas.TextRect({300, 100, 360, 120}, 300, 100, QStringLiteral("obliquo"));
        canvas.Painter()->restore();
    }
    // Intersect, text, reset, for each cell; the last text is drawn with no clip.
    std::vector<std::string> seen;
    for (const auto& [type, record] : RecordList(metafile.Bytes())) {
        switch (type) {
        case 30: // EMR_INTERSECTCLIPRECT: the cell, right and bottom outside it
            ASSERT_EQ(record.size(), 24u);
            // Left, top, right and bottom follow the 8 bytes of type and size.
            seen.push_back(QString::asprintf("clip %d,%d,%d,%d", Int32At(record, 8), Int32At(record, 12),
                                             Int32At(record, 16), Int32At(record, 20))
                               .toStdString());
            break;
        case 75: // EMR_EXTSELECTCLIPRGN without a region, RGN_COPY: no clip
            ASSERT_EQ(record.size(), 16u);
            // No bytes of region data together with the copy mode, 5, means back to no clip at
            // all.
            EXPECT_EQ(Int32At(record, 8), 0);
            EXPECT_EQ(Int32At(record, 12), 5);
            seen.push_back("no clip");
            break;
        case 67: // EMR_SELECTCLIPPATH, RGN_AND
            ASSERT_EQ(record.size(), 12u);
            EXPECT_EQ(Int32At(record, 8), 1);
            seen.push_back("clip path");
            break;
        case 59: seen.push_back("path"); break;
        case 60: seen.push_back("path end"); break;
        case 84: seen.push_back("text"); break;
        default: break;
        }
    }
    // Compared as one list because the order carries the meaning: a clip recorded after its text,
    // or a reset left out, would give the same counts and a wrong page.
    EXPECT_EQ(seen, (std::vector<std::string>{"clip 100,200,160,220", "text", "no clip", "clip 160,200,220,220", "text",
                                              "no clip", "text", "clip 50,50,450,450", "clip 60,60,90,80", "text",
                                              "no clip", "clip 50,50,450,450", "text", "no clip", "path",
                                              "path end", "clip path", "text", "no clip"}));
}

TEST(MetafileCanvas, ATurnedPictureIsDrawnUprightInsideAWorldTransform)
{
    TMetafile metafile = A4Metafile();
    {
        TMetafileCanvas canvas(&metafile, QStringLiteral("c"), QStringLiteral("d"));
        canvas.Painter()->translate(500, 300);
        // After the move and the quarter turn, the picture's x runs down the page from (500, 300)
        // and its y runs to the left.
        canvas.Painter()->rotate(90);
        canvas.StretchDraw({0, 0, 40, 20}, TBitmap(4, 2));
    }
    // Just the save, transform, picture and restore records are kept, so what else the canvas
    // writes does not disturb the positions checked below.
    std::vector<std::pair<int32_t, std::string>> kept;
    for (auto& record : RecordList(metafile.Bytes()))
        if (record.first == 33 || record.first == 34 || record.first == 35 || record.first == 81) kept.push_back(record);
    ASSERT_EQ(kept.size(), 4u);
    EXPECT_EQ(kept[0].first, 33); // EMR_SAVEDC
    EXPECT_EQ(kept[0].second.size(), 8u);
    ASSERT_EQ(kept[1].first, 35); // EMR_SETWORLDTRANSFORM: the quarter turn about (500, 300)
    const std::string& world = kept[1].second;
    ASSERT_EQ(world.size(), 32u);
    // The order is m11, m12, m21, m22, dx, dy: the cosine of 90 degrees is 0 and the sine 1. They
    // are compared with a tolerance because the turn is worked out in floating point.
    const float expected[] = {0, 1, -1, 0, 500, 300};
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(FloatAt(world, 8 + 4 * i), expected[i], 1e-5) << i;
    ASSERT_EQ(kept[2].first, 81); // the picture untransformed: 4 x 2 pixels stretched over 40 x 20
    const std::string& picture = kept[2].second;
    ASSERT_EQ(picture.size(), 80u + 40u + 4 * 2 * 4);
    EXPECT_EQ(Int32At(picture, 24), 0);
    EXPECT_EQ(Int32At(picture, 28), 0);
    EXPECT_EQ(Int32At(picture, 40), 4);
    EXPECT_EQ(Int32At(picture, 44), 2);
    EXPECT_EQ(Int32At(picture, 72), 40);
    EXPECT_EQ(Int32At(picture, 76), 20);
    // Its bounds on the page are the turned rectangle's.
    EXPECT_EQ(Int32At(picture, 8), 480);
    // The picture is 40 along x, now downwards, and 20 along y, now leftwards. It covers 480 to
    // 500 across and 300 to 340 down, and with inclusive ends the bounds stop at 499 and 339.
    EXPECT_EQ(Int32At(picture, 12), 300);
    EXPECT_EQ(Int32At(picture, 16), 499);
    EXPECT_EQ(Int32At(picture, 20), 339);
    ASSERT_EQ(kept[3].first, 34); // EMR_RESTOREDC to the state saved
    ASSERT_EQ(kept[3].second.size(), 12u);
    // -1 names the state saved last, so the pair is balanced; without it the transform would also
    // turn whatever is drawn next.
    EXPECT_EQ(Int32At(kept[3].second, 8), -1);
}

TEST(MetafileCanvas, AMetafileWithoutASizeIsRefused)
{
    TMetafile metafile;
    // The resolution comes from the size, so a canvas cannot be made without one. The metafile
    // then has no records, and saving it fails too.
    EXPECT_THROW(TMetafileCanvas(&metafile, QString(), QString()), Exception);
    TMemoryStream stream;
    EXPECT_FALSE(metafile.SaveToStream(stream));
}

TEST(PdfExporter, EachPageTakesItsOwnSize)
{
    TempDir dir;
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("pagine.pdf");
    ASSERT_TRUE(pdf.BeginDoc());
    ASSERT_NE(pdf.Canvas(), nullptr); // a measuring canvas before the first page
    EXPECT_EQ(pdf.Canvas()->PixelsPerInchX(), 600);
    // The size is in pixels and the resolution turns it into inches: 600 / 600 = 1 inch or 72
    // points, 1200 / 600 = 2 inches or 144 points.
    ASSERT_TRUE(pdf.StartPage(600, 1200, 600, 600, 0)); // 1 x 2 inches
    pdf.Canvas()->TextOut(10, 10, QStringLiteral("uno"));
    EXPECT_TRUE(pdf.EndPage());
    // 600 pixels again, but at 300 dpi they make 2 inches: the resolution belongs to the page and
    // not to the document.
    ASSERT_TRUE(pdf.StartPage(600, 300, 300, 300, 0)); // 2 x 1 inches
    // The second page is still open here, and EndDoc() has to close it before it ends the
    // document.
    EXPECT_TRUE(pdf.EndDoc());
    const PdfInfo info = ReadPdfInfo(dir.File("pagine.pdf"), 2);
    EXPECT_EQ(info.pages, 2);
    ASSERT_EQ(info.sizes.size(), 2);
    EXPECT_TRUE(info.sizes[0].startsWith(QLatin1String("72 x 144 pts"))) << info.sizes[0].toStdString();
    EXPECT_TRUE(info.sizes[1].startsWith(QLatin1String("144 x 72 pts"))) << info.sizes[1].toStdString();
}

TEST(PdfExporter, NoFileIsLeftWithoutPagesOrAfterAnAbort)
{
    TempDir dir;
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("vuoto.pdf");
    ASSERT_TRUE(pdf.BeginDoc());
    // The refused call must leave the open document as it is, so the EndDoc() below still has one
    // to end.
    EXPECT_FALSE(pdf.BeginDoc()); // one document at a time
    EXPECT_FALSE(pdf.EndDoc());   // nothing was written
    // The same object is used again after the failed end, so an empty document must leave it ready
    // for a new one.
    pdf.Filename = dir.File("interrotto.pdf");
    ASSERT_TRUE(pdf.BeginDoc());
    ASSERT_TRUE(pdf.StartPage(100, 100, 100, 100, 0));
    pdf.Abort();
    EXPECT_FALSE(pdf.Printing());
    pdf.Filename = dir.File("manca/file.pdf");
    EXPECT_FALSE(pdf.BeginDoc());
    // The folder in the name does not exist, and the system's error number is kept for the caller
    // to show.
    EXPECT_EQ(pdf.WriteError(), ENOENT);
    // Being empty rules out the three documents and also a temporary file left by one of them.
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

TEST(PdfExporter, ADocumentThatCannotBeWrittenLeavesTheOldFileWholeAndSaysWhy)
{
    TempDir dir;
    const quilbase::clsString file = dir.File("vecchio.pdf");
    WriteAll(file, "vecchio");
    TWPPDFPrinter pdf;
    pdf.Filename = file;
    const auto write = [&] {
        // Stops at the first step that fails, so a document that could not be opened is neither
        // drawn on nor ended.
        if (!pdf.BeginDoc() || !pdf.StartPage(600, 600, 600, 600, 0)) return false;
        pdf.Canvas()->TextOut(10, 10, QStringLiteral("nuovo"));
        return pdf.EndDoc();
    };
    {
        // The limit lasts for this block, so the second write below can go through. 64 bytes are
        // too few for a PDF of one page.
        FileSizeLimit limit(64);
        EXPECT_FALSE(write());
    }
    EXPECT_EQ(pdf.WriteError(), EFBIG);
    EXPECT_EQ(ReadAll(file), "vecchio");
    // One entry is the old file itself; a second would be an unfinished output left behind.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path), {}), 1);

    ASSERT_TRUE(write());
    // A whole document also clears the error kept from the failed one.
    EXPECT_EQ(pdf.WriteError(), 0);
    EXPECT_EQ(ReadPdfInfo(file).pages, 1);
}

} // namespace

// A print to a file goes over the file only once whole: a disk that takes too little, a folder
// that is gone and a job stopped after a page each answer failure with their cause, leave an
// older file as it was and no spool behind; the same printer then prints a whole job over it.
TEST(PrinterToFile, AJobThatCannotEndWholeLeavesTheOlderFileAsItWas)
{
    TempDir dir;
    const std::string older(5000, 'v');
    const std::string target = dir.File("stampa.pdf").c_str();
    // Counts the spool files by the start of their names: rfind with position 0 matches at the
    // beginning or not at all.
    const auto leftovers = [&] {
        int n = 0;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            if (entry.path().filename().string().rfind(".mibo-stampa-", 0) == 0) ++n;
        return n;
    };
    struct Case {
        const char* how;
        std::string file;
        rlim_t limit;
        bool abort;
        int error;
    };
    const Case cases[] = {
        {"disco pieno", target, 1000, false, EFBIG},
        {"cartella tolta", dir.File("manca/stampa.pdf").c_str(), RLIM_INFINITY, false, ENOENT},
        {"interrotta", target, RLIM_INFINITY, true, 0},
    };
    TPrinter printer;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Written anew for each case and outside the size limit, which its 5000 bytes would exceed
        // in the first one.
        std::ofstream(target, std::ios::binary) << older;
        printer.Device()->setOutputFormat(QPrinter::PdfFormat);
        printer.Device()->setOutputFileName(QString::fromStdString(c.file));
        bool ok = false;
        {
            // Covers the job from beginning to end and is lifted before the checks, so that
            // reading the folder and the next case are not held by it.
            FileSizeLimit full(c.limit);
            ok = printer.BeginDoc();
            // A missing folder may be refused at the start or at the end of the job; either way ok
            // ends false and the cause is compared below.
            if (ok) {
                // Three pages of a text repeated 40 times, so that the output outgrows the 1000
                // bytes of the first case.
                for (int page = 0; page < 3; ++page) {
                    // BeginDoc() has already opened the first page; a new one here at page 0 would
                    // leave a blank sheet in front.
                    if (page) printer.NewPage();
                    printer.Canvas()->TextOut(100, 100, QStringLiteral("Pagina %1 ").arg(page).repeated(40));
                }
                if (c.abort) printer.Abort();
                else ok = printer.EndDoc();
            }
        }
        if (!c.abort) {
            EXPECT_FALSE(ok);
            EXPECT_EQ(printer.WriteError(), c.error);
        }
        EXPECT_EQ(ReadAll(target.c_str()), older);
        EXPECT_EQ(leftovers(), 0);
        // The name given is still the file asked for and not that of the spool, even after a
        // failed job.
        EXPECT_EQ(printer.PrinterName().toStdString(), c.file);
    }
    // The printer that has just gone through the failures is used again, which shows that none of
    // them leaves it stuck.
    printer.Device()->setOutputFileName(QString::fromStdString(target));
    ASSERT_TRUE(printer.BeginDoc());
    printer.Canvas()->TextOut(100, 100, QStringLiteral("intera"));
    EXPECT_TRUE(printer.EndDoc());
    EXPECT_EQ(ReadPdfInfo(target.c_str()).pages, 1);
    EXPECT_EQ(leftovers(), 0);
}

TEST(PrinterToFile, ACanvasLaidOutOnTheSheetMeasuresAndPlacesAsItsLayoutResolution)
{
    QImage screen(10, 10, QImage::Format_RGB32);
    // 3780 dots per metre are 96 dpi, the resolution of the layout, so this canvas gives the
    // measures that the printed one has to match.
    screen.setDotsPerMeterX(3780);
    screen.setDotsPerMeterY(3780);
    QPainter screenPainter(&screen);
    TCanvas reference(&screenPainter);
    reference.Font.Size = 10;

    TempDir dir;
    for (const int dpi : {300, 1200}) {
        SCOPED_TRACE(dpi);
        const quilbase::clsString file = dir.File(("foglio" + std::to_string(dpi) + ".pdf").c_str());
        TPrinter printer;
        printer.Device()->setOutputFormat(QPrinter::PdfFormat);
        printer.Device()->setResolution(dpi);
        // Margins are set on purpose. If the layout began at the printable area, the first word
        // would be off by 10 mm, about 28 points, far beyond the tolerance below.
        printer.Device()->setPageMargins(QMarginsF(10, 15, 10, 10), QPageLayout::Millimeter);
        printer.Device()->setOutputFileName(QString::fromUtf8(file.c_str()));
        ASSERT_TRUE(printer.BeginDoc());
        TCanvas& canvas = *printer.Canvas();
        // From here on coordinates and font sizes count in 96 dpi pixels, whatever the printer's
        // own resolution, so the font is set after it.
        LayOutCanvasOnSheet(&canvas, 96);
        canvas.Font.Size = 10;
        EXPECT_EQ(canvas.PixelsPerInchX(), 96);
        // The origin is already the corner of the sheet, so there is no unprintable strip left to
        // subtract.
        EXPECT_EQ(CanvasPhysicalOffset(&canvas).X, 0);
        // Text takes the room it takes at 96 dpi, so it breaks where it breaks there.
        for (const char* text : {"Anna Maria Dell'Acqua", "D'Alessandro", "1000,00", "Superficie ragguagliata"})
            EXPECT_EQ(canvas.TextWidth(QString::fromLatin1(text)), reference.TextWidth(QString::fromLatin1(text)))
                << text;
        EXPECT_EQ(canvas.TextHeight("M"), reference.TextHeight("M"));
        // An inch from the sheet's corner, whatever the printable area, and at its 96-dpi size.
        canvas.TextOut(96, 96, QStringLiteral("Interno"));
        // Placed by the reference's width of the text before it, as a layout made on the screen
        // would do.
        canvas.TextOut(96 + reference.TextWidth(QStringLiteral("Interno B2 ")), 96, QStringLiteral("Camera"));
        ASSERT_TRUE(printer.EndDoc());
        const std::vector<PdfWord> words = ReadPdfWords(file);
        ASSERT_EQ(words.size(), 2u);
        // 96 pixels are one inch or 72 points; a pixel is 72 / 96 = 0.75 points, the factor used
        // for the widths and heights below.
        EXPECT_NEAR(words[0].x, 72, 0.5);
        EXPECT_NEAR(words[1].x, 72 + reference.TextWidth(QStringLiteral("Interno B2 ")) * 0.75, 0.5);
        EXPECT_NEAR(words[0].y, words[1].y, 0.1);
        // The top of the word's box lies within the line that starts an inch down: not above it,
        // with a point of slack, and less than one line height below.
        EXPECT_GT(words[0].y, 71);
        EXPECT_LT(words[0].y, 72 + reference.TextHeight("M") * 0.75);
    }
}

// A file takes the copies, the collation and the order of its job as its sheets.
TEST(PrinterToFile, TheCopiesCollationAndOrderBecomeTheSequenceOfSheets)
{
    struct Case {
        int copies;
        bool collate;
        bool reverse;
        std::vector<int> sheets;
    };
    // Pages 2 to 4 in two copies give 2 3 4 2 3 4 when collated and 2 2 3 3 4 4 when not. Last
    // page first turns the whole list round, so the copies stay grouped the way the collation
    // asks.
    const Case cases[] = {
        {1, true, false, {2, 3, 4}},          {2, true, false, {2, 3, 4, 2, 3, 4}},
        {2, false, false, {2, 2, 3, 3, 4, 4}}, {2, true, true, {4, 3, 2, 4, 3, 2}},
        {2, false, true, {4, 4, 3, 3, 2, 2}},
    };
    TPrinter printer;
    printer.Device()->setOutputFormat(QPrinter::PdfFormat);
    // No job is begun here: the sequence is worked out from the settings alone and the file is not
    // written.
    printer.Device()->setOutputFileName(QStringLiteral("/tmp/copie.pdf"));
    for (const Case& c : cases) {
        printer.Device()->setCopyCount(c.copies);
        printer.Device()->setCollateCopies(c.collate);
        printer.Device()->setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
        EXPECT_EQ(printer.PageSequence(2, 4), c.sheets) << c.copies << c.collate << c.reverse;
    }
    // Drops the last case's copies and reversed order: one copy, first page first.
    printer.ResetJobOptions();
    EXPECT_EQ(printer.PageSequence(2, 4), (std::vector<int>{2, 3, 4}));
}

// A page of another size than the sheet is drawn scaled whole onto it, centred.
TEST(PrinterToFile, APageOfAnotherSizeIsScaledWholeOntoTheSheetAndCentred)
{
    TempDir dir;
    const quilbase::clsString file = dir.File("letter.pdf");
    TPrinter printer;
    printer.Device()->setOutputFormat(QPrinter::PdfFormat);
    printer.Device()->setPageSize(QPageSize(QPageSize::Letter));
    printer.Device()->setOutputFileName(QString::fromUtf8(file.c_str()));
    ASSERT_TRUE(printer.BeginDoc());
    TCanvas& canvas = *printer.Canvas();
    // An A4 page at 96 dpi: words an inch from its corner and an inch from the opposite one.
    LayOutCanvasOnSheet(&canvas, 96, 210, 297);
    canvas.TextOut(96, 96, QStringLiteral("Alto"));
    // 794 x 1123 are the pixels of an A4 page at 96 dpi. Taking off the inch and the word's own
    // size puts its right and bottom edges an inch from the corner.
    canvas.TextOut(794 - 96 - canvas.TextWidth(QStringLiteral("Basso")), 1123 - 96 - canvas.TextHeight(QStringLiteral("Basso")),
                   QStringLiteral("Basso"));
    ASSERT_TRUE(printer.EndDoc());
    std::vector<QSizeF> sheets;
    const std::vector<PdfWord> words = ReadPdfWords(file, &sheets);
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_NEAR(sheets[0].width(), 612, 0.5);
    ASSERT_EQ(words.size(), 2u);
    // The height is the tighter side: 792 / 841.89 = 0.941, while the width alone would allow more
    // than 1. At that scale the page is 595.28 * 0.941 = 560 points wide, which leaves (612 - 560)
    // / 2 = 26 on each side.
    const double scale = 792 / 841.89;
    const double margin = (612 - 595.28 * scale) / 2;
    // An inch of the page is now 67.7 points, so the first word starts at about 26 + 67.7 = 93.7
    // and the second ends at about 518.3.
    EXPECT_NEAR(words[0].x, margin + 72 * scale, 0.5);
    EXPECT_NEAR(words[1].right, 612 - margin - 72 * scale, 1);
    // The scaled page fills the sheet's height, so there is no margin to add here: the first word
    // begins about 67.7 points down or lower, and the second ends at least about as far from the
    // bottom.
    EXPECT_GT(words[0].y, 72 * scale - 1);
    EXPECT_LT(words[1].bottom, 792 - 72 * scale + 1);
}
