/*
 * Checks how TQuilPrinter turns a page given in tenths of a millimetre into device pixels, and
 * what its canvas adapter passes on. Page tests set the sheet first, then wrap a painter on an
 * image, PDF or printer in a TCanvas and hand it to SetCanvas. That call works out resolution,
 * automatic zoom, margins and style pens, so properties must be set before it and figures read
 * after it. Other tests read back drawn pixels, and the last one checks that a document frees its
 * objects.
 */
#include "Quilprinter.h"

#include "TempDir.h"

#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QPrinter>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// An image of a given resolution, as a printer or PDF page would be.
QImage Sheet(int width, int height, int dpi)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Qt keeps image resolution in whole dots per metre: 96 dpi gives 3779.5, rounded to 3780,
    // which reads back as 96.01 and still counts as 96.
    const int dotsPerMeter = static_cast<int>(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    image.fill(Qt::white);
    return image;
}

// Content whose width the test chooses, as a grid's columns would give.
class WidePrinter : public TQuilPrinter {
public:
    using TQuilPrinter::TQuilPrinter;
    // The automatic zoom asks for the width through this virtual call, so the value stored when
    // SetCanvas runs is the one that counts.
    int GetContentWidthDmm() override { return contentWidth; }
    int contentWidth = 0;
};

void A4(TQuilPrinter& printer)
{
    printer.PageWidthDmm = 2100;
    printer.PageHeightDmm = 2970;
    printer.PageLeftMargin = printer.PageRightMargin = printer.PageTopMargin = printer.PageBottomMargin = 50;
}

TEST(QuilPrinterPage, LandscapeSwapsTheSheetAsItLies)
{
    TQuilPrinter printer(nullptr);
    A4(printer);
    printer.PageOrientation = 1;
    // Only the getters swap; the stored width stays 2100. The landscape width in pixels is 2970 *
    // 96 / 254 = 1122.5, rounded to 1123.
    EXPECT_EQ(printer.GetRealPageWidth(), 2970);
    EXPECT_EQ(printer.GetRealPageHeight(), 2100);
    EXPECT_EQ(printer.PageWidthDmm, 2100);
    EXPECT_EQ(printer.GetPageWidthPixels(), 1123);
}

TEST(QuilPrinterPage, UnitsAt96Dpi)
{
    TQuilPrinter printer(nullptr);
    // Without a canvas 96 dpi applies, and results are rounded: 2100 * 96 / 254 = 793.7 gives 794,
    // while 794 * 254 / 96 = 2100.8 gives 2101.
    EXPECT_EQ(printer.DmmToPixelX(2100), 794);
    EXPECT_EQ(printer.PixelToDmmX(794), 2101); // converting back does not give the start value
    EXPECT_EQ(printer.DmmToPixelY(2970), 1123);
    EXPECT_EQ(printer.DmmToPixelX(2109, 10), 794); // the step truncates to 2100 first
    EXPECT_EQ(printer.PixelToDmmX(794, 10), 2100);
    printer.SetPageZoomWidth(0.5);
    // The zoom is divided out before the cut: 18.9 / 0.5 = 37.8 gives 37, where doubling an
    // already cut 18 would give 36. The height zoom is still 1, so Y gives 18.
    EXPECT_EQ(printer.ZoomDmmToPixelX(50), 37); // 4800 / 127, truncated
    EXPECT_EQ(printer.ZoomDmmToPixelY(50), 18);
}

TEST(QuilPrinterPage, ZoomSettersRepaintOnlyOnAChangeAndRefuseZero)
{
    TQuilPrinter printer(nullptr);
    const int before = printer.InvalidateCount();
    printer.SetPageZoomWidth(1.0);
    printer.SetAutoZoom(false);
    printer.SetPageFrame(0);
    EXPECT_EQ(printer.InvalidateCount(), before);
    printer.SetPageZoomWidth(0.75);
    EXPECT_EQ(printer.InvalidateCount(), before + 1);
    // Zero is raised to 0.01, since the zoom is a divisor when margins are converted to canvas
    // units.
    printer.SetPageZoomHeight(0);
    EXPECT_DOUBLE_EQ(printer.GetPageZoomHeight(), 0.01);
    EXPECT_GT(printer.ZoomDmmToPixelY(50), 0);
}

TEST(QuilPrinterPage, FirstPageNumberIgnoresZeroAndNegatives)
{
    TQuilPrinter printer(nullptr);
    for (int n : {0, -3}) {
        printer.SetFirstPageNumber(n);
        EXPECT_EQ(printer.GetFirstPageNumber(), 1);
    }
    printer.SetFirstPageNumber(5);
    EXPECT_EQ(printer.GetFirstPageNumber(), 5);
}

TEST(QuilPrinterPage, AutomaticZoomFitsWideContent)
{
    struct Case {
        int content;
        int pageWidth;
        double zoom;
    };
    // The zoom is page width / (content + 120) - 0.02, held between 0.01 and 1. Content of 3000
    // gives 0.653; 1000 would give 1.855 and is cut to 1; 400000 would give a negative number and
    // is raised to 0.01.
    const Case cases[] = {
        {3000, 2100, 2100.0 / 3120 - 0.02}, // shrunk, 2 per cent to spare
        {1000, 2100, 1.0},                  // narrower content keeps scale 1
        {400000, 2100, 0.01},               // never below 1 per cent
        {-120, 2100, 0.8},                  // n = 0: unchanged
        {3000, 0, 0.8},                     // no page width: unchanged
    };
    for (const Case& c : cases) {
        WidePrinter printer(nullptr);
        A4(printer);
        printer.PageWidthDmm = c.pageWidth;
        // Starting at 0.8 tells the unchanged cases apart from one that computes 1.
        printer.SetPageZoomWidth(0.8);
        printer.SetPageZoomHeight(0.8);
        printer.SetAutoZoom(true);
        printer.contentWidth = c.content;
        QImage image = Sheet(800, 1200, 96);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        printer.SetCanvas(&canvas);
        EXPECT_NEAR(printer.GetPageZoomWidth(), c.zoom, 1e-9) << c.content;
        EXPECT_DOUBLE_EQ(printer.GetPageZoomHeight(), printer.GetPageZoomWidth());
    }
}

TEST(QuilPrinterPage, SamePageAt96And600Dpi)
{
    struct Case {
        int dpi;
        int margin;
        int width;
        int height;
    };
    // A4 with 5 mm margins: margins MulDiv-free (50 * dpi / 254 truncated), the sheet MulDiv'd.
    const Case cases[] = {{96, 18, 794 - 36, 1123 - 36}, {600, 118, 4961 - 236, 7016 - 236}};
    for (const Case& c : cases) {
        TQuilPrinter printer(nullptr);
        A4(printer);
        // The inside margin is not taken off WidthPixels; it appears only in InsideMarginsPixels
        // and the adapter's Inner, as 15 pixels at 96 dpi.
        printer.InsideMarginLeft = 40;
        // The image supplies only its resolution; the page size comes from the properties, so ten
        // pixels are enough.
        QImage image = Sheet(10, 10, c.dpi);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        printer.SetCanvas(&canvas);
        EXPECT_EQ(printer.DpiX(), c.dpi);
        EXPECT_EQ(printer.MarginPixels().Left, c.margin);
        EXPECT_EQ(printer.WidthPixels(), c.width) << c.dpi;
        EXPECT_EQ(printer.HeightPixels(), c.height) << c.dpi;
        const TRect content = printer.ContentRect();
        EXPECT_EQ(content.Left, c.margin);
        EXPECT_EQ(content.Right, c.margin + c.width);
        EXPECT_EQ(printer.InsideMarginsPixels().Left, printer.DmmToPixelX(40));
        // The adapter carries the same figures to the cell painters.
        clsCanvasQuilPrinter* adapter = printer.CanvasAdapter();
        ASSERT_NE(adapter, nullptr);
        EXPECT_EQ(adapter->GetCanvas(), &canvas);
        EXPECT_EQ(adapter->Printer(), &printer);
        EXPECT_EQ(adapter->PageRect.Right, content.Right);
        EXPECT_EQ(adapter->Inner.Left, printer.DmmToPixelX(40));
        // The preview control takes the sheet's size.
        EXPECT_EQ(printer.Widget()->width(), printer.DmmToPixelX(2100));
    }
}

TEST(QuilPrinterPage, PdfAndPrinterDevicesGiveTheirResolutionAndOffset)
{
    // Declared first and so destroyed last, after the painters and devices writing into its folder
    // have finished.
    TempDir dir;
    TQuilPrinter printer(nullptr);
    A4(printer);
    {
        QPdfWriter writer(QString::fromStdString((dir.path / "page.pdf").string()));
        writer.setResolution(300);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        QPainter painter(&writer);
        TCanvas canvas(&painter);
        printer.SetCanvas(&canvas);
        EXPECT_EQ(printer.DpiX(), 300);
        EXPECT_EQ(printer.WidthPixels(), printer.DmmToPixelX(2100) - 2 * printer.MarginPixels().Left);
        EXPECT_EQ(printer.OffsetX(), 0);
    }
    QPrinter device(QPrinter::HighResolution);
    device.setOutputFormat(QPrinter::PdfFormat);
    device.setOutputFileName(QString::fromStdString((dir.path / "printer.pdf").string()));
    device.setPageMargins(QMarginsF(10, 20, 10, 20), QPageLayout::Millimeter);
    QPainter painter(&device);
    TCanvas canvas(&painter);
    // The same printer moves to a second device, so SetCanvas has to replace the resolution and
    // offset taken from the first.
    printer.SetCanvas(&canvas);
    EXPECT_EQ(printer.DpiX(), device.resolution());
    // The printable area starts 10 mm in (Qt keeps margins in whole points): the physical offset.
    EXPECT_NEAR(printer.OffsetX(), printer.DmmToPixelX(100), 10);
    EXPECT_NEAR(printer.OffsetY(), printer.DmmToPixelY(200), 10);
}

TEST(QuilPrinterPage, ZoomedCanvasDrawsInScaledUnits)
{
    TQuilPrinter printer(nullptr);
    A4(printer);
    printer.SetPageZoomWidth(0.5);
    printer.SetPageZoomHeight(0.5);
    QImage image = Sheet(400, 600, 96);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    printer.SetCanvas(&canvas);
    // Widths are in the logical units of the half-size canvas: the sheet counts double.
    EXPECT_EQ(printer.WidthPixels(), 794 * 2 - 2 * 37);
    EXPECT_EQ(printer.MarginPixels().Left, 37);
    canvas.Brush.Color = clBlack;
    // At half scale 100 units cover 50 image pixels, so 45 is inside and 55 outside. After
    // ResetCanvas the same rectangle covers 100 pixels and reaches 95.
    canvas.FillRect({0, 0, 100, 100});
    EXPECT_EQ(image.pixelColor(45, 45), QColor(Qt::black));
    EXPECT_EQ(image.pixelColor(55, 55), QColor(Qt::white));
    printer.ResetCanvas(&canvas);
    canvas.FillRect({0, 0, 100, 100});
    EXPECT_EQ(image.pixelColor(95, 95), QColor(Qt::black));
}

TEST(QuilPrinterPage, RemarkTakesItsLineAndStylesGetTheirPenWidth)
{
    TQuilPrinter printer(nullptr);
    A4(printer);
    // Measured before Remark is set and at the same resolution, so the remark's line is the only
    // difference between the two heights.
    const int plain = [&] {
        QImage image = Sheet(10, 10, 300);
        QPainter painter(&image);
        TCanvas canvas(&painter);
        printer.SetCanvas(&canvas);
        return printer.HeightPixels();
    }();
    printer.Remark = QStringLiteral("Nota");
    const int index = printer.CreateStyle("Bordo", 340, 0);
    printer.GetStyleP(index)->PenWidthDmm = 5;
    QImage image = Sheet(10, 10, 300);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    printer.SetCanvas(&canvas);
    EXPECT_EQ(printer.HeightPixels(), plain - canvas.TextHeight(QStringLiteral("M")));
    // 5 * 300 / 254 = 5.9, rounded to 6 dots. SetCanvas computes the pen width, so it must run
    // again after PenWidthDmm changes; 0 then gives a pen of 1 dot.
    EXPECT_EQ(printer.GetStyleP(index)->Pen()->Width, printer.DmmToPixelY(5));
    printer.GetStyleP(index)->PenWidthDmm = 0;
    printer.SetCanvas(&canvas);
    EXPECT_EQ(printer.GetStyleP(index)->Pen()->Width, 1);
}

TEST(QuilPrinterPage, BasePageDrawsTheNameAndComputesOnePage)
{
    TQuilPrinter printer(nullptr);
    printer.SetName(QStringLiteral("qp"));
    QImage image = Sheet(200, 100, 96);
    QPainter painter(&image);
    TCanvas canvas(&painter);
    printer.SetCanvas(&canvas);
    EXPECT_TRUE(printer.DrawCustomPage(&canvas, 0)); // no page computed yet: nothing drawn
    printer.Compute(&canvas);
    EXPECT_EQ(printer.HorizontalPages(), 1);
    EXPECT_EQ(printer.VerticalPages(), 1);
    canvas.Font.Color = clBlack;
    EXPECT_TRUE(printer.DrawCustomPage(&canvas, 0));
    painter.end();
    bool inked = false;
    // Any pixel that is not pure white counts, so the check does not depend on the font or its
    // smoothing.
    for (int x = 0; x < 40 && !inked; ++x)
        for (int y = 0; y < 20 && !inked; ++y) inked = image.pixelColor(x, y) != QColor(Qt::white);
    EXPECT_TRUE(inked);
}

TEST(CanvasAdapter, WithoutAPrinterOrCanvasItGivesNothing)
{
    TComponent other(nullptr);
    clsCanvasQuilPrinter adapter(&other);
    EXPECT_EQ(adapter.Printer(), nullptr);
    EXPECT_EQ(adapter.GetImageCanvas(), nullptr);
    EXPECT_EQ(adapter.GetCanvas(), nullptr);
    EXPECT_EQ(adapter.Inner.Left, 7);
    EXPECT_TRUE(adapter.IsReady() && adapter.IsValid());
    TQuilPrinter printer(nullptr);
    printer.SetCanvas(nullptr);
    ASSERT_NE(printer.CanvasAdapter(), nullptr);
    EXPECT_EQ(printer.CanvasAdapter()->GetCanvas(), nullptr);
}

TEST(CanvasAdapter, WithAPrinterTheImageCanvasDrawsOnThePrintersOwnPicture)
{
    TQuilPrinter printer(nullptr);
    printer.PageWidthDmm = 500;
    printer.PageHeightDmm = 300;
    printer.Preview(); // the page on the printer's own picture, which every drawing sets up anew
    ASSERT_NE(printer.CanvasAdapter(), nullptr);
    TCanvas* image = printer.CanvasAdapter()->GetImageCanvas();
    ASSERT_NE(image, nullptr);
    // Looks the picture up at each call, because Preview sets it up anew and a stored reference
    // could go stale.
    const auto pixel = [&printer](int x, int y) { return printer.Picture.Graphic()->Image().pixelColor(x, y); };
    image->Brush.Color = clRed;
    image->FillRect({100, 50, 110, 60});
    EXPECT_EQ(pixel(105, 55), QColor(Qt::red));

    // A new picture of the page ends that canvas; the new adapter draws on the new picture.
    printer.Preview();
    EXPECT_EQ(pixel(105, 55), QColor(Qt::white));
    image = printer.CanvasAdapter()->GetImageCanvas();
    ASSERT_NE(image, nullptr);
    image->Brush.Color = clBlue;
    image->FillRect({100, 50, 110, 60});
    EXPECT_EQ(pixel(105, 55), QColor(Qt::blue));

    // Before any page, the canvas comes with a blank picture of the control's size.
    TQuilPrinter blank(nullptr);
    blank.SetBounds(0, 0, 30, 20);
    blank.SetCanvas(nullptr);
    ASSERT_NE(blank.CanvasAdapter()->GetImageCanvas(), nullptr);
    EXPECT_EQ(blank.Picture.Width(), 30);
    EXPECT_EQ(blank.Picture.Height(), 20);
}

TEST(QuilPrinterPage, SetDeviceModeAnswersTrueAndChangesNothing)
{
    // The printer is const, so this compiles only while SetDeviceMode can be called without
    // changing it.
    const TQuilPrinter printer(nullptr);
    int settings = 0;
    void* device = &settings;
    DEVMODE* mode = nullptr;
    EXPECT_TRUE(printer.SetDeviceMode(device, mode, true, true));
    EXPECT_EQ(device, &settings);
    EXPECT_EQ(mode, nullptr);
}

// Counts destructions so the test sees the document free what it holds.
int gFreed = 0;
struct CountedObject : clsDocObject {
    CountedObject() : clsDocObject(1, {}) {}
    ~CountedObject() override { ++gFreed; }
    bool IsReady() override { return true; }
    bool IsValid() override { return true; }
};

TEST(CanvasAdapter, DocumentFreesItsObjectsAndMetafiles)
{
    // The counter is global, so a repeated run of the test would otherwise start at 2.
    gFreed = 0;
    {
        clsDocument document(0, {});
        // The keys are declared after the document and so destroyed before it: freeing the entries
        // must not need the caller's strings.
        const quilbase::clsString a("a"), b("b");
        document.Objects.AddPair(&a, new CountedObject);
        document.Objects.AddPair(&b, new CountedObject);
        document.Metafiles.AddPair(&a, new TMetafile);
        EXPECT_TRUE(document.IsReady());
        EXPECT_EQ(document.Values[0], 0);
    }
    EXPECT_EQ(gFreed, 2);
}

} // namespace
