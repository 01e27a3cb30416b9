/*
 * Checks the drawing helpers by calling them on a RecordingCanvas, which logs each drawing call as
 * text, and comparing that log with exact strings. The numbers in those strings depend on the
 * resolution and size given to the canvas, so changing either means working them out again. Where
 * a log can't show the result, as with inverted pixels or encoded images, the tests read a real
 * image or a stream instead. Several tests clear the log between calls, so that each comparison
 * sees just the latest one.
 */
#include "RecordingCanvas.h"
#include "Utilitiesgrafiche.h"

#include <QLabel>

#include <gtest/gtest.h>

using quilbase::clsString;

TEST(UtilitiesgraficheTest, TenthsOfAMillimetreAndPixelsConvertByTheCanvasResolution)
{
    // The values are tenths of a millimetre, 254 to the inch, so 254 gives 300 pixels on the
    // printer and 10 gives 3.78, rounded to 4, on the screen. A non-zero grid snaps the value
    // before it is converted: 23 with grid 5 becomes 25, and 22 becomes 20. A null canvas has no
    // resolution and gives 0.
    RecordingCanvas screen(96), printer(300, 20, 20);
    const struct {
        const TCanvas* canvas;
        int value;
        int grid;
        int pixels;
    } toPixels[] = {
        {&printer, 254, 0, 300}, {&screen, 10, 0, 4}, {&screen, 0, 0, 0}, {nullptr, 254, 0, 0},
        {&screen, 23, 5, MulDiv(25, 96, 254)}, {&screen, 22, 5, MulDiv(20, 96, 254)}, {&screen, -254, 0, -96},
    };
    for (const auto& c : toPixels) EXPECT_EQ(DmmToPixels(c.canvas, c.value, c.grid), c.pixels) << c.value;
    EXPECT_EQ(MmToPixels(&screen, 25), MulDiv(250, 96, 254));
    EXPECT_EQ(MmToPixels(nullptr, 25), 0);
    EXPECT_EQ(PixelsToDmm(&screen, 96), 254);
    EXPECT_EQ(PixelsToDmm(&screen, 100), 265);
    // Going back to tenths, rounding comes before the grid: 100 * 254 / 96 is 264.58, which
    // becomes 265 and then snaps up to 270. Snapping the unrounded value would give 260.
    EXPECT_EQ(PixelsToDmm(&screen, 100, 10), 270);
    EXPECT_EQ(PixelsToDmm(&printer, 0), 0);
    EXPECT_EQ(PixelsToDmm(nullptr, 96), 0);
}

TEST(UtilitiesgraficheTest, InsideRectCountsTheBottomEdgeForPointsOnly)
{
    // The sides are left, top, right, bottom. For a point, x = 30 is already outside while y = 40
    // still counts as inside. Two rectangles must really overlap: one starting at y = 40 fails,
    // and so does one that merely touches the corner 10,20.
    const TRect r{10, 20, 30, 40};
    EXPECT_FALSE(InsideRect(r, 30, 40));
    EXPECT_TRUE(InsideRect(r, 10, 40));
    EXPECT_TRUE(InsideRect(r, 10, 20));
    EXPECT_FALSE(InsideRect(r, 9, 25));
    EXPECT_TRUE(InsideRect(r, TRect{29, 39, 50, 50}));
    EXPECT_FALSE(InsideRect(r, TRect{10, 40, 50, 50}));
    EXPECT_TRUE(InsideRect(r, TRect{0, 0, 15, 25}));
    EXPECT_TRUE(InsideRect(0, 0, 15, 25, 10, 20, 30, 40));
    EXPECT_FALSE(InsideRect(0, 0, 10, 20, 10, 20, 30, 40));
    TRect moved = r;
    // Both sides of each axis shift by the same amount, so the size stays 20 by 20.
    MoveRect(moved, 5, -5);
    EXPECT_EQ(moved.Left, 15);
    EXPECT_EQ(moved.Right, 35);
    EXPECT_EQ(moved.Top, 15);
    EXPECT_EQ(moved.Bottom, 35);
}

TEST(UtilitiesgraficheTest, GridNumbersEveryFifthColumnAndWidensTheFifthAndTenthLines)
{
    RecordingCanvas canvas;
    canvas.Pen.Color = clGreen;
    // The arguments after the size are numbers of columns and rows, not distances: 400 / 20 puts a
    // vertical line every 20 pixels, and a single row adds one horizontal line at 0. The last
    // logged text is therefore the number of row 0, not of a column. No line is drawn at the far
    // edge, which makes 20 + 1 = 21.
    DrawGrid(&canvas, 400, 100, 20, 1, clRed);
    EXPECT_EQ(canvas.Calls("TextOut"), (std::vector<std::string>{"TextOut 0,0 [0] 000000", "TextOut 100,0 [5] 000000",
                                                                  "TextOut 200,0 [10] 000000",
                                                                  "TextOut 300,0 [15] 000000", "TextOut 0,0 [0] 000000"}));
    const auto lines = canvas.Calls("Line");
    ASSERT_EQ(lines.size(), 21u);
    // Colours are logged blue first, so clRed reads 0000ff. Line numbers divisible by 10,
    // including 0, are 3 wide, and the other multiples of 5 are 2 wide.
    EXPECT_EQ(lines[0], "Line 0,0-0,100 w3 0000ff");
    EXPECT_EQ(lines[1], "Line 20,0-20,100 w1 0000ff");
    EXPECT_EQ(lines[5], "Line 100,0-100,100 w2 0000ff");
    EXPECT_EQ(lines[10], "Line 200,0-200,100 w3 0000ff");
    EXPECT_EQ(lines[15], "Line 300,0-300,100 w2 0000ff");
    EXPECT_EQ(lines[20], "Line 0,0-400,0 w3 0000ff");
    EXPECT_EQ(canvas.Pen.Color, clGreen);
    EXPECT_EQ(canvas.Pen.Width, 1);
    EXPECT_EQ(canvas.Pen.Mode, pmCopy);
    canvas.log.clear();
    // Zero columns must return before the width is divided by the count.
    DrawGrid(&canvas, 400, 100, 0, 1, clRed);
    EXPECT_TRUE(canvas.log.empty());
}

TEST(UtilitiesgraficheTest, GridLinesDrawnTwiceLeaveThePictureAsItWas)
{
    QImage image(120, 60, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        TCanvas canvas(&painter);
        canvas.Brush.Style = bsClear;
        // The columns are 120 / 6 = 20 pixels apart, so x = 40 lies on a line, while y = 30 lies
        // between the horizontal ones at 20 and 40. A crossing would be a bad sample, because the
        // second stroke there undoes the first.
        DrawGrid(&canvas, 120, 60, 6, 3, clBlue);
        // Not-xor of a colour over white is the colour.
        EXPECT_EQ(image.pixel(40, 30), qRgb(0, 0, 255));
        DrawGrid(&canvas, 120, 60, 6, 3, clBlue);
    }
    // The numbers are written, not inverted: look where there are none.
    for (int y = 20; y < 60; ++y)
        for (int x = 20; x < 95; ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 255, 255)) << x << "," << y;
}

TEST(UtilitiesgraficheTest, StretchedBitmapDrawsClearBitsOfWholeBytesOnly)
{
    RecordingCanvas canvas;
    // Ten pixels a row hold one whole byte, so pixels 8 and 9 are skipped even though their bits
    // are clear too. Stretching 10 by 2 over 100 by 20 gives cells of 10 by 10, and the eight of
    // row 0 start at x = 5, 15 and so on to 75. Row 1 is all set and draws nothing.
    TBitmap bitmap(10, 2, true);
    // Row 0: all clear (black); row 1: all set.
    std::fill_n(bitmap.ScanLine(0), 2, 0x00);
    std::fill_n(bitmap.ScanLine(1), 2, 0xFF);
    PixelStretchBitmap(&canvas, &bitmap, 5, 5, 100, 20);
    const auto cells = canvas.Calls("FillRect");
    ASSERT_EQ(cells.size(), 8u);
    EXPECT_EQ(cells[0], "FillRect 5,5,15,15 000000");
    EXPECT_EQ(cells[7], "FillRect 75,5,85,15 000000");
}

TEST(UtilitiesgraficheTest, PicturesTileFromTheOriginOverTheClippingRectangle)
{
    RecordingCanvas canvas(96, 100, 60);
    TPicture picture;
    auto graphic = std::make_unique<TBitmap>(40, 25);
    picture.SetGraphic(std::move(graphic));
    PaintPicture(&picture, &canvas, false);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"Draw 0,0"}));
    canvas.log.clear();
    PaintPicture(&picture, &canvas, true);
    EXPECT_EQ(canvas.log.size(), 9u); // 3 across 100, 3 down 60
    canvas.log.clear();
    // Tiles stay aligned to the origin, not to the clip. The clip starts at 45,30, which lies in
    // the second 40 by 25 tile both ways, so drawing begins at 40,25. Without tiling that one tile
    // is all that is drawn.
    canvas.Painter()->setClipRect(45, 30, 10, 10);
    PaintPicture(&picture, &canvas, false);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"Draw 40,25"}));
    canvas.log.clear();
    StretchPaintPicture(&picture, &canvas);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"StretchDraw 45,30,55,40"}));
    canvas.log.clear();
    TPicture empty;
    PaintPicture(&empty, &canvas, true);
    PaintPicture(nullptr, &canvas, true);
    StretchPaintPicture(&empty, &canvas);
    EXPECT_TRUE(canvas.log.empty());
}

TEST(UtilitiesgraficheTest, ImagesLoadByTheirFirstBytes)
{
    TBitmap bitmap(7, 5);
    TMemoryStream bmp;
    ASSERT_TRUE(bitmap.SaveToStream(bmp));
    TJPEGImage jpeg;
    jpeg.SetImage(bitmap.Image());
    jpeg.CompressionQuality = 90;
    TMemoryStream jpg;
    ASSERT_TRUE(jpeg.SaveToStream(jpg));
    // The length is passed explicitly because image data can contain zero bytes, which would end a
    // plain C string early.
    auto bytes = [](const TMemoryStream& s) { return clsString().SetBytes(s.Memory(), s.Size()); };

    const auto fromBmp = LoadImageA(bytes(bmp));
    ASSERT_TRUE(dynamic_cast<TBitmap*>(fromBmp.get()));
    EXPECT_EQ(fromBmp->Width(), 7);
    const auto fromJpeg = LoadImageA(bytes(jpg));
    ASSERT_TRUE(dynamic_cast<TJPEGImage*>(fromJpeg.get()));
    EXPECT_EQ(fromJpeg->Height(), 5);
    // Unknown or empty content gives null, whereas a known signature with unreadable data gives an
    // empty object. Callers have to check for both.
    EXPECT_EQ(LoadImageA(clsString("GIF89a")), nullptr);
    EXPECT_EQ(LoadImageA(clsString()), nullptr);
    // A damaged file still gives its object, empty.
    const auto damaged = LoadImageA(clsString().SetBytes("\xFF\xD8\xFF\xE0 not really", 16));
    ASSERT_TRUE(damaged);
    EXPECT_TRUE(damaged->Empty());
    const auto lowerCase = LoadImageA(clsString("bm????"));
    ASSERT_TRUE(dynamic_cast<TBitmap*>(lowerCase.get()));
    EXPECT_TRUE(lowerCase->Empty());
}

TEST(UtilitiesgraficheTest, ControlSnapshotIsABitmapOrThePicturesOwnFormat)
{
    TWinControl control(nullptr, new QLabel("snap"));
    control.Widget()->resize(40, 30);
    TMemoryStream stream;
    ControlToBmp(&control, &stream, nullptr, nullptr);
    TBitmap back;
    // Saving leaves the position at the end, so the stream is rewound before it is read back.
    stream.SetPosition(0);
    ASSERT_TRUE(back.LoadFromStream(stream));
    EXPECT_EQ(back.Width(), 40);
    EXPECT_EQ(back.Height(), 30);

    TJPEGImage jpeg;
    TMemoryStream jpg;
    ControlToBmp(&control, &jpg, &jpeg, nullptr);
    ASSERT_GT(jpg.Size(), 2);
    EXPECT_EQ(jpg.Memory()[0], 0xFF);
    EXPECT_EQ(jpg.Memory()[1], 0xD8);

    ControlToBmp(&control, nullptr, nullptr, nullptr); // no stream: nothing
    TBitmap previous(3, 3);
    // A bitmap passed last receives the snapshot as well, and its own 3 by 3 size gives way to the
    // control's.
    ControlToBmp(&control, &stream, nullptr, &previous);
    EXPECT_EQ(previous.Width(), 40);
}

TEST(UtilitiesgraficheTest, FramesCirclesAndBoxedTextUseTheCanvasPen)
{
    RecordingCanvas canvas;
    canvas.Pen.Color = clGreen;
    canvas.Pen.Width = 1;
    // The frame is a closed polyline, so its first point is repeated at the end. Its colour and
    // width are set just for that call: the last line in the log is green again.
    DrawFrame(&canvas, {1, 2, 30, 40}, clRed, 3);
    DrawCircle(&canvas, 50, 50, 10);
    canvas.Pen.Width = 2;
    // With a pen 2 wide, the text area lies 2 pixels inside each edge, so 0,0,60,20 becomes
    // 2,2,58,18 and the text doesn't cover the border.
    RectText(&canvas, {0, 0, 60, 20}, "testo");
    DrawLine(&canvas, 1, 1, 9, 9);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"Polyline 1,2 30,2 30,40 1,40 1,2 w3 0000ff", "Ellipse 40,40,60,60",
                                                    "Rectangle 0,0,60,20", "TextRect 2,2,58,18 2,2 [testo]",
                                                    "Line 1,1-9,9 w2 008000"}));
    EXPECT_EQ(canvas.Pen.Color, clGreen);
}

TEST(UtilitiesgraficheTest, FontsAndColoursFromTheirParts)
{
    RecordingCanvas canvas;
    EXPECT_EQ(NewFont(&canvas, "", 10, 0, clRed, false, false, false, 0), nullptr);
    EXPECT_EQ(NewFont(nullptr, "Verdana", 10, 0, clRed, false, false, false, 0), nullptr);
    // The result is the canvas's own font changed in place, not a new object, so the caller must
    // not delete it and the next call overwrites it. Long names are cut to 31 characters. A weight
    // of 1 gives bold, while 400 further down does not.
    TFont* font = NewFont(&canvas, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx", 12, 1, clRed, true, false, true, 900);
    ASSERT_EQ(font, &canvas.Font);
    EXPECT_EQ(font->Name.size(), 31);
    EXPECT_EQ(font->Size, 12);
    EXPECT_EQ(font->Style, fsBold | fsItalic | fsStrikeOut);
    EXPECT_EQ(font->Escapement, 900);
    EXPECT_EQ(font->Color, clRed);
    EXPECT_EQ(NewFont(&canvas, "Verdana", 12, 400, clRed, false, true, false, 0)->Style, fsUnderline);
    // The program's faces resolve to the installed stand-ins.
    EXPECT_EQ(QFontInfo(canvas.Font.ToQFont()).family(), QStringLiteral("DejaVu Sans"));
    // QFontInfo reports the family that was really matched, so these checks need the expected
    // fonts on the machine that runs them.
    canvas.Font.Name = "Arial";
    EXPECT_EQ(QFontInfo(canvas.Font.ToQFont()).family(), QStringLiteral("Liberation Sans"));

    SelectColors(&canvas, clRed, clBlue, clLime, 4);
    EXPECT_EQ(canvas.Pen.Color, clRed);
    EXPECT_EQ(canvas.Pen.Width, 4);
    EXPECT_EQ(canvas.Brush.Color, clBlue);
    EXPECT_EQ(canvas.Brush.Style, bsSolid);
    EXPECT_EQ(canvas.Font.Color, clLime);

    const struct {
        int style;
        int font;
    } styles[] = {{0, 0}, {0x10000, fsBold}, {0x20000, fsItalic}, {0x40000, fsUnderline}, {0x2, fsStrikeOut},
                  {0x72002, fsBold | fsItalic | fsUnderline | fsStrikeOut}, {0x4 | 0x400, 0}};
    // Bits without a font style are ignored: 0x72002 also contains 0x2000, and 0x4 with 0x400
    // gives no style at all.
    for (const auto& s : styles) EXPECT_EQ(FlagsToFontStyles(s.style), s.font) << s.style;
}

TEST(UtilitiesgraficheTest, LinesOfTextGoByLinesPerInchOrByTheLineHeight)
{
    RecordingCanvas canvas;
    quilbase::clsCStrings lines("uno\n\ntre", '\n');
    // Six lines to the inch at 96 pixels an inch is 16 pixels a line. The empty second line writes
    // nothing but keeps its place, so the third lands at 32.
    Draw(&canvas, lines, 6);
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"TextOut 0,0 [uno] 000000", "TextOut 0,32 [tre] 000000"}));
    canvas.log.clear();
    Draw(&canvas, lines, 0);
    EXPECT_EQ(canvas.log[1], QString::asprintf("TextOut 0,%d [tre] 000000", 2 * canvas.TextHeight("X")).toStdString());
}

TEST(UtilitiesgraficheTest, MetafilesAreNotDrawnHere)
{
    RecordingCanvas canvas;
    EXPECT_FALSE(DrawMetaFile(&canvas, "pagina.emf", {0, 0, 10, 10}));
    EXPECT_TRUE(canvas.log.empty());
}
