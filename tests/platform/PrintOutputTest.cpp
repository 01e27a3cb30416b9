#include "Metafile.h"
#include "PdfTools.h"
#include "SysUtils.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

// Record type to the records of that type.
std::multimap<int32_t, std::string> Records(const std::string& emf)
{
    std::multimap<int32_t, std::string> records;
    for (size_t at = 0; at + 8 <= emf.size();) {
        const int32_t size = Int32At(emf, at + 4);
        if (size < 8 || at + static_cast<size_t>(size) > emf.size()) break;
        records.emplace(Int32At(emf, at), emf.substr(at, static_cast<size_t>(size)));
        at += static_cast<size_t>(size);
    }
    return records;
}

TMetafile A4Metafile()
{
    TMetafile metafile;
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
    EXPECT_EQ(picture.size(), 80u + 40u + 3 * 2 * 4);
    EXPECT_EQ(records.count(15), 0u); // no marker left
    EXPECT_EQ(Int32At(metafile.Bytes(), 48), static_cast<int32_t>(metafile.Bytes().size()));
    ASSERT_EQ(records.count(82), 1u); // the font of the text, turned by 90 degrees
    EXPECT_EQ(Int32At(records.find(82)->second, 12 + 8), 900);
    TMemoryStream stream;
    EXPECT_TRUE(metafile.SaveToStream(stream));
    EXPECT_EQ(stream.Size(), static_cast<int>(metafile.Bytes().size()));
}

TEST(MetafileCanvas, AMetafileWithoutASizeIsRefused)
{
    TMetafile metafile;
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
    ASSERT_TRUE(pdf.StartPage(600, 1200, 600, 600, 0)); // 1 x 2 inches
    pdf.Canvas()->TextOut(10, 10, QStringLiteral("uno"));
    EXPECT_TRUE(pdf.EndPage());
    ASSERT_TRUE(pdf.StartPage(600, 300, 300, 300, 0)); // 2 x 1 inches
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
    EXPECT_FALSE(pdf.BeginDoc()); // one document at a time
    EXPECT_FALSE(pdf.EndDoc());   // nothing was written
    pdf.Filename = dir.File("interrotto.pdf");
    ASSERT_TRUE(pdf.BeginDoc());
    ASSERT_TRUE(pdf.StartPage(100, 100, 100, 100, 0));
    pdf.Abort();
    EXPECT_FALSE(pdf.Printing());
    pdf.Filename = dir.File("manca/file.pdf");
    EXPECT_FALSE(pdf.BeginDoc());
    EXPECT_TRUE(std::filesystem::is_empty(dir.path));
}

} // namespace
