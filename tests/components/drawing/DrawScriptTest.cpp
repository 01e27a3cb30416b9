// The drawing script on a recording canvas of 96 pixels per inch (100 tenths are 38 pixels):
// fonts and text boxes, pens, lines and rounded boxes, pictures and page breaks.
#include "ArchiveTestSupport.h"
#include "RecordingCanvas.h"
#include "SysUtils.h"
#include "Utilitiesgrafiche.h"
#include "WinApi.h"

#include <QImage>

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

using quilbase::clsCStrings;

namespace {

// Turns the lines into the string list that DrawScript reads, one command to an entry. The
// position in the braces is therefore the line index that DrawScript counts in.
clsCStrings Script(std::initializer_list<const char*> lines)
{
    clsCStrings script;
    for (const char* line : lines) script.AddValue(line);
    return script;
}

// Tenths of a millimetre to pixels, with 254 tenths and 96 pixels to the inch. MulDiv rounds to
// the nearest, so 100 tenths are 37.8 and give 38, where plain integer division would give 37.
int Px(int tenths) { return MulDiv(tenths, 96, 254); }

// Hands on DrawScript's result: the index of the line the next page starts from, or -1 when the
// script is finished. A later call passes that index as first.
int Draw(RecordingCanvas& canvas, std::initializer_list<const char*> lines, int first = 0, TGraphic* picture = nullptr)
{
    return DrawScript(&canvas, TRect{0, 0, 800, 600}, 0, Script(lines), first, picture);
}

TEST(DrawScriptTest, FontCommandGivesTheTextBoxItsFontAndOneCentredLine)
{
    RecordingCanvas canvas;
    Draw(canvas, {"F,12,255,BI,2,Arial", "T,100,100,800,100,Totale 2020, consuntivo"});
    EXPECT_EQ(canvas.Font.Name.toStdString(), "Arial");
    EXPECT_EQ(canvas.Font.Size, 12);
    EXPECT_EQ(canvas.Font.Style, fsBold | fsItalic);
    const auto texts = canvas.Calls("TextOut");
    ASSERT_EQ(texts.size(), 1u);
    // The text is the rest of the line, commas included, in red.
    EXPECT_NE(texts[0].find("[Totale 2020, consuntivo] 0000ff"), std::string::npos) << texts[0];
    int x = 0, y = 0;
    ASSERT_EQ(sscanf(texts[0].c_str(), "TextOut %d,%d", &x, &y), 2);
    const int width = canvas.TextWidth("Totale 2020, consuntivo");
    // The third number of T is a width: the box runs from 100 to 900 tenths, pixels 38 to 340, and
    // the text is centred in those 302 pixels. Two pixels are allowed for rounding.
    EXPECT_NEAR(x, Px(100) + (Px(900) - Px(100) - width) / 2, 2) << "centred in the box";
    EXPECT_GE(y, Px(100));

    // An empty text and an unknown command draw nothing; an empty size is 10 points.
    RecordingCanvas other;
    Draw(other, {"F,,0,,0,", "T,0,0,100,100,", "Z,1,2,3", "Testo,1,2"});
    EXPECT_EQ(other.Font.Size, 10);
    EXPECT_EQ(other.Font.Name.toStdString(), "DejaVu Sans");
    EXPECT_TRUE(other.log.empty());
}

TEST(DrawScriptTest, PenLinesAndRoundedBoxes)
{
    // The command letter counts in either case, the style letter does not: D gives dots, while d,
    // like an empty field, gives a solid line.
    const struct {
        const char* pen;
        TPenStyle style;
    } styles[] = {{"N,0,50,C,0", psClear}, {"N,0,50,D,0", psDot},          {"N,0,50,F,0", psInsideFrame},
                  {"N,0,50,H,0", psDash},  {"N,0,50,W,0", psDashDotDot},   {"N,0,50,X,0", psDashDot},
                  {"N,0,50,d,0", psSolid}, {"n,0,50,,0", psSolid}};
    for (const auto& s : styles) {
        RecordingCanvas canvas;
        // The pen starts with a style other than the expected one, so a command that left the
        // style alone would fail.
        canvas.Pen.Style = psDashDot;
        if (s.style == psDashDot) canvas.Pen.Style = psSolid;
        Draw(canvas, {s.pen});
        EXPECT_EQ(canvas.Pen.Style, s.style) << s.pen;
        EXPECT_EQ(canvas.Pen.Width, Px(50) / 10) << s.pen;
    }

    RecordingCanvas canvas;
    // The order matters: the first box precedes the pen command, the second takes its colour 255,
    // corners of 19 pixels and width 113 / 10 = 11. Boxes and lines give their second corner, not
    // a size: 200 is pixel 76.
    Draw(canvas, {"B,0,0,100,100", "N,255,300,S,50", "b,100,100,200,300", "l,0,100,200,100"});
    const auto boxes = canvas.Calls("RoundRect");
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].rfind("RoundRect 0,0,38,38 0,0 ", 0), 0u) << "square corners before any pen";
    const std::string rounded = "RoundRect 38,38,76," + std::to_string(Px(300)) + " " + std::to_string(Px(50)) + "," + std::to_string(Px(50)) +
                                " w" + std::to_string(Px(300) / 10) + " 0000ff";
    EXPECT_EQ(boxes[1], rounded);
    EXPECT_EQ(canvas.Calls("Line").size(), 1u);
    EXPECT_EQ(canvas.Calls("Line")[0].rfind("Line 0,38-76,38", 0), 0u) << canvas.Calls("Line")[0];
}

TEST(DrawScriptTest, APageEndsAtTheBreakAndTheNextStartsAfterIt)
{
    RecordingCanvas canvas;
    const std::initializer_list<const char*> script = {"L,0,0,10,10", "L,0,0,20,20", "P", "L,0,0,30,30", "L,0,0,40,40"};
    EXPECT_EQ(Draw(canvas, script), 3);
    EXPECT_EQ(canvas.Calls("Line").size(), 2u);
    EXPECT_EQ(Draw(canvas, script, 3), -1);
    EXPECT_EQ(canvas.Calls("Line").size(), 4u);
    EXPECT_EQ(Draw(canvas, {"L,0,0,1,1", "p"}), -1) << "a break on the last line ends the script";
}

TEST(DrawScriptTest, PicturesStretchIntoTheirBox)
{
    TempDir dir;
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::red);
    TJPEGImage jpeg;
    jpeg.SetImage(image);
    const std::string jpegName = archivetest::S(dir.File("foto.JPEG"));
    ASSERT_TRUE(jpeg.SaveToFile(QString::fromStdString(jpegName)));
    TBitmap bitmap;
    bitmap.SetImage(image);
    // The comma in the name checks that the file name is the whole rest of the line, not just one
    // more field.
    const std::string bmpName = archivetest::S(dir.File("logo,nuovo.bmp"));
    ASSERT_TRUE(bitmap.SaveToFile(QString::fromStdString(bmpName)));
    const std::string jpegLine = "I,100,0,100,200," + jpegName;

    RecordingCanvas canvas;
    TJPEGImage picture;
    Draw(canvas, {jpegLine.c_str()}, 0, &picture);
    ASSERT_EQ(canvas.Calls("StretchDraw").size(), 1u);
    EXPECT_EQ(canvas.Calls("StretchDraw")[0], "StretchDraw 38,0,76,76");
    EXPECT_EQ(picture.Width(), 4);

    // Without the caller's picture a JPEG is not drawn; metafiles never are here.
    RecordingCanvas bare;
    Draw(bare, {jpegLine.c_str(), "I,0,0,100,100,disegno.emf", "I,0,0,100,100,"});
    EXPECT_TRUE(bare.log.empty());

    const std::string bmpLine = "I,0,0,100,100," + bmpName;
    Draw(bare, {bmpLine.c_str()});
    EXPECT_EQ(bare.Calls("StretchDraw").size(), 1u);

    // A bitmap that cannot be found raises an exception, unlike the empty name above, which is
    // passed over.
    const std::string missing = "I,0,0,100,100," + archivetest::S(dir.File("manca.bmp"));
    EXPECT_THROW(Draw(bare, {missing.c_str()}), EConvertError);
}

} // namespace
