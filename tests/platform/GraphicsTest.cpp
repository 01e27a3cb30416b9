/*
 * Draws through TCanvas on images in memory and checks the resulting pixels, then colour
 * conversion, rounding and image files. The drawing tests share a sheet that fixes the image's
 * resolution before its painter starts, and they end the painter before reading pixels. Where the
 * box of a text is checked, its limits come from the canvas's own measurements and so follow the
 * font in use. The image tests save to a memory stream or a temporary folder and load the result
 * back.
 */
#include "Graphics.h"
#include "TempDir.h"
#include "WinApi.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>

#include <gtest/gtest.h>

namespace {

// A white image of the resolution asked, with a canvas drawing on it in DejaVu Sans.
struct Sheet {
    QImage image;
    QPainter painter;
    TCanvas canvas;

    // The canvas keeps to a painter that has not begun yet, and the body begins it. The members
    // are destroyed in reverse order, so the canvas goes before the painter and the painter before
    // the image it draws on.
    Sheet(int width, int height, int dpi) : image(width, height, QImage::Format_RGB32), canvas(&painter)
    {
        image.fill(Qt::white);
        // Qt keeps the resolution in whole dots per metre: 96 / 0.0254 = 3779.5, stored as 3780,
        // which reads back as 96 dpi. It must be set before begin(), as font sizes in points are
        // turned into pixels by it.
        const int dotsPerMetre = qRound(dpi / 0.0254);
        image.setDotsPerMeterX(dotsPerMetre);
        image.setDotsPerMeterY(dotsPerMetre);
        painter.begin(&image);
        canvas.Font.Name = QStringLiteral("DejaVu Sans");
        canvas.Font.Size = 20;
        canvas.Font.Color = clBlack;
    }

    // The first and last rows holding a dark pixel; -1 when none.
    std::pair<int, int> InkRows()
    {
        // Ends the drawing so that the pixels can be read; nothing more can be drawn on the sheet
        // after this call.
        painter.end();
        int first = -1, last = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 128) {
                    // The first inked row is set once, while the last moves down with each inked
                    // row. One dark pixel settles a row, hence the break.
                    if (first < 0) first = y;
                    last = y;
                    break;
                }
        return {first, last};
    }
};

} // namespace

TEST(GraphicsTest, TextIsPlacedByItsTopAndLinesAreTheFontsLineSpacing)
{
    Sheet sheet(400, 200, 96);
    const int top = 40;
    sheet.canvas.Brush.Style = bsClear;
    // An accented capital and letters with descenders reach near the top and the bottom of the
    // line, so the ink spans most of its height.
    sheet.canvas.TextOut(10, top, QStringLiteral("ÈHgjy"));
    const int lineHeight = sheet.canvas.TextHeight(QStringLiteral("x"));
    // The metrics are given the image as their device; without it they would use the screen's
    // resolution and could differ.
    EXPECT_EQ(lineHeight, QFontMetrics(sheet.canvas.Font.ToQFont(), &sheet.image).lineSpacing());
    EXPECT_EQ(lineHeight, sheet.canvas.TextHeight(QStringLiteral("ÈHgjy")));
    const auto [first, last] = sheet.InkRows();
    // The ink lies inside the line that starts at the given top.
    EXPECT_GE(first, top);
    EXPECT_LT(first, top + lineHeight / 3);
    EXPECT_LT(last, top + lineHeight);
    EXPECT_GT(last, top + lineHeight / 2);
}

TEST(GraphicsTest, TextOutFillsItsBoxWithTheBrushUnlessClear)
{
    Sheet sheet(300, 100, 96);
    sheet.canvas.Brush.Color = clRed;
    sheet.canvas.TextOut(0, 0, QStringLiteral("ab"));
    // Measured while the painter is still active, then used as the box: its last pixel is (width -
    // 1, height - 1), and one past the width or the height must still be white.
    const int width = sheet.canvas.TextWidth(QStringLiteral("ab"));
    const int height = sheet.canvas.TextHeight(QStringLiteral("ab"));
    sheet.painter.end();
    EXPECT_EQ(sheet.image.pixelColor(width - 1, height - 1), QColor(Qt::red));
    EXPECT_EQ(sheet.image.pixelColor(width + 1, 1), QColor(Qt::white));
    EXPECT_EQ(sheet.image.pixelColor(1, height + 1), QColor(Qt::white));
}

TEST(GraphicsTest, TenthsOfAMillimetreBecomePixelsByTheDevicesResolution)
{
    // The unit is a tenth of a millimetre, 254 to the inch. At 96 dpi the 2100 of an A4 width give
    // 793.7, rounded to 794, and at 300 dpi 2480.3, rounded to 2480.
    for (const int dpi : {96, 300, 600}) {
        Sheet sheet(10, 10, dpi);
        EXPECT_EQ(sheet.canvas.PixelsPerInchX(), dpi);
        EXPECT_EQ(sheet.canvas.TenthsToPixelsX(254), dpi); // one inch
        EXPECT_EQ(sheet.canvas.TenthsToPixelsY(2100), MulDiv(2100, dpi, 254)); // an A4 width
        EXPECT_EQ(sheet.canvas.TenthsToPixelsX(0), 0);
    }
    // Font sizes are points of the device too: the same font is taller on a finer device.
    Sheet coarse(10, 10, 96), fine(10, 10, 300);
    // The resolutions differ by 300 / 96 = 3.125; asking for more than double leaves room for
    // rounding to whole pixels.
    EXPECT_GT(fine.canvas.TextHeight(QStringLiteral("x")), 2 * coarse.canvas.TextHeight(QStringLiteral("x")));
}

// 1 * 3 / 2 = 1.5 becomes 2 and -1.5 becomes -2, while 4 / 3 goes down to 1. A zero divisor
// answers -1 instead of trapping. 2000000000 * 3 does not fit 32 bits, so the product needs a
// wider type before the division brings it back to 1500000000.
TEST(GraphicsTest, MulDivRoundsHalvesAwayFromZero)
{
    struct Case {
        int a, b, c, expected;
    } cases[] = {{254, 96, 254, 96}, {1, 3, 2, 2},    {-1, 3, 2, -2},  {1, -3, 2, -2}, {5, 1, 3, 2},
                 {4, 1, 3, 1},       {7, 1, 0, -1},   {2000000000, 3, 4, 1500000000}};
    for (const Case& c : cases) EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << "*" << c.b << "/" << c.c;
}

TEST(GraphicsTest, RectanglesAndLinesKeepTheClassLibrarysEnds)
{
    Sheet sheet(20, 20, 96);
    sheet.canvas.Pen.Color = clBlack;
    sheet.canvas.Brush.Color = clBlue;
    // The right and bottom edges are exclusive: the outline runs over pixels 2 to 7 and leaves (8,
    // 8) white.
    sheet.canvas.Rectangle(2, 2, 8, 8);
    sheet.canvas.MoveTo(10, 15);
    // The end point is not drawn: pixels 10 to 17 are black and 18 stays white, yet the pen moves
    // to 18, so a following line would begin there.
    sheet.canvas.LineTo(18, 15);
    EXPECT_EQ(sheet.canvas.PenPos().X, 18);
    sheet.painter.end();
    const QImage& img = sheet.image;
    EXPECT_EQ(img.pixelColor(2, 2), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(7, 7), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(8, 8), QColor(Qt::white));
    EXPECT_EQ(img.pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(img.pixelColor(10, 15), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(17, 15), QColor(Qt::black));
    EXPECT_EQ(img.pixelColor(18, 15), QColor(Qt::white));
}

TEST(GraphicsTest, ColoursAreBlueGreenRedWithSystemColoursFromThePalette)
{
    // The low byte is red: 0x00332211 splits into red 0x11, green 0x22 and blue 0x33.
    EXPECT_EQ(ColorToQColor(0x00332211), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(ColorToQColor(clRed), QColor(Qt::red));
    EXPECT_EQ(ColorToQColor(clNone).alpha(), 0);
    EXPECT_EQ(ColorToQColor(clBtnFace), QGuiApplication::palette().color(QPalette::Button));
    EXPECT_EQ(QColorToColor(QColor(0x11, 0x22, 0x33)), 0x00332211);
    // Going back, full transparency is what marks clNone, so the colour's own channels do not
    // matter there.
    EXPECT_EQ(QColorToColor(QColor(Qt::transparent)), clNone);
}

TEST(GraphicsTest, JpegImagesRoundTripThroughLibjpegAndDamagedOnesLoadEmpty)
{
    TJPEGImage jpeg;
    QImage picture(30, 20, QImage::Format_RGB32);
    picture.fill(QColor(200, 40, 40));
    jpeg.SetImage(picture);
    TMemoryStream stream;
    ASSERT_TRUE(jpeg.SaveToStream(stream));
    ASSERT_GT(stream.Size(), 4);
    // FF D8 is the marker that opens a JPEG stream.
    EXPECT_EQ(stream.Memory()[0], 0xFF);
    EXPECT_EQ(stream.Memory()[1], 0xD8);

    TJPEGImage back;
    // Rewound so that loading starts from the first byte and not after the last one written.
    stream.SetPosition(0);
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.Width(), 30);
    EXPECT_EQ(back.Height(), 20);
    const QColor middle = back.Image().pixelColor(15, 10);
    // JPEG loses detail, so the colour may come back a few steps off; the middle of a plain
    // picture keeps clear of the edges.
    EXPECT_NEAR(middle.red(), 200, 8);
    EXPECT_NEAR(middle.green(), 40, 8);

    // Every truncation of the file either fails or still gives an image of the same size.
    for (int cut = 0; cut < stream.Size(); cut += 7) {
        // A fresh stream for each length, starting with 0 bytes, which covers empty input too, and
        // growing by 7.
        TMemoryStream part;
        part.Write(stream.Memory(), cut);
        part.SetPosition(0);
        TJPEGImage damaged;
        if (damaged.LoadFromStream(part)) {
            EXPECT_EQ(damaged.Width(), 30) << cut;
        } else {
            // A failed load must leave nothing half decoded behind.
            EXPECT_TRUE(damaged.Empty()) << cut;
        }
    }
    TJPEGImage empty;
    EXPECT_FALSE(empty.SaveToStream(stream));
}

TEST(GraphicsTest, APictureLoadsAFileAsTheClassItsExtensionNames)
{
    TempDir dir;
    QImage pixels(6, 4, QImage::Format_RGB32);
    pixels.fill(Qt::green);
    TJPEGImage jpeg;
    jpeg.SetImage(pixels);
    TBitmap bitmap;
    bitmap.SetImage(pixels);
    // The upper-case extension shows that letter case does not matter in choosing the class.
    ASSERT_TRUE(jpeg.SaveToFile(ToAnsiString(dir.File("photo.JPEG"))));
    ASSERT_TRUE(bitmap.SaveToFile(ToAnsiString(dir.File("plain.bmp"))));
    // A bitmap under a JPEG's name: the class follows the extension and not the content, so the
    // JPEG reader gets bytes it cannot read and the load fails below.
    ASSERT_TRUE(bitmap.SaveToFile(ToAnsiString(dir.File("bitmap.jpg"))));
    ASSERT_TRUE(bitmap.SaveToFile(ToAnsiString(dir.File("plain.png"))));

    TPicture picture;
    ASSERT_TRUE(picture.LoadFromFile(ToAnsiString(dir.File("photo.JPEG"))));
    EXPECT_NE(dynamic_cast<TJPEGImage*>(picture.Graphic()), nullptr);
    EXPECT_EQ(picture.Width(), 6);
    ASSERT_TRUE(picture.LoadFromFile(ToAnsiString(dir.File("plain.bmp"))));
    EXPECT_NE(dynamic_cast<TBitmap*>(picture.Graphic()), nullptr);
    for (const char* refused : {"bitmap.jpg", "plain.png", "missing.bmp"}) {
        EXPECT_FALSE(picture.LoadFromFile(ToAnsiString(dir.File(refused)))) << refused;
        // The picture still held the bitmap loaded before, so a failed load must also drop the old
        // graphic.
        EXPECT_EQ(picture.Graphic(), nullptr) << refused;
    }
}

TEST(GraphicsTest, EscapementTurnsTheLineAboutItsTopLeftCorner)
{
    Sheet sheet(200, 200, 96);
    sheet.canvas.Brush.Style = bsClear;
    // The angle is in tenths of a degree, counter-clockwise: 900 is 90 degrees, so the text climbs
    // from row 150 and its length becomes height. One row of slack below allows for the edge of
    // the glyphs.
    sheet.canvas.Font.Escapement = 900; // upward
    sheet.canvas.TextOut(100, 150, QStringLiteral("MMMM"));
    const auto [first, last] = sheet.InkRows();
    EXPECT_LT(first, 150);
    EXPECT_LE(last, 151);
    EXPECT_GT(150 - first, 40);
}
