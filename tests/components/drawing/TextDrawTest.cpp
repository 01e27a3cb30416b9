/*
 * Checks how cell text is wrapped, aligned, framed and measured, and which words count as numbers.
 * Drawing goes to a recording canvas, and its log is compared with positions worked out from the
 * font metrics of that same canvas, so the expectations follow the font. The log grows with every
 * draw, so tests that draw again clear it where they need the new entries alone. Bar code
 * renderers sit in a list shared by all tests, so the test that registers one empties it again.
 */
#include "RecordingCanvas.h"
#include "Utilitiesgrafiche.h"

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

// The style for a framed cell: the tests expect four single lines from it, drawn in the order top,
// right, bottom, left.
constexpr int kSides = 0x554;

// The canvas must stay declared before lh, which is measured on it. Expected vertical positions
// and heights are built from lh, the height of one line.
struct TextDrawTest : ::testing::Test {
    RecordingCanvas canvas;
    int lh = canvas.TextHeight("M");

    // Indents, margins, shadows and background out of the way: the area is the rectangle.
    int Plain(const clsString& text, const TRect& rect, int style, bool measureOnly = false, int options = 0)
    {
        return TextDraw(&canvas, text, rect, style, 0, 0, 0, 0, measureOnly, 0, clGray, clNone, options);
    }
    std::vector<std::string> Texts() const { return canvas.Calls("TextOut"); }
    // Builds the log entry of a text drawn in black, so comparing with it checks position, wording
    // and colour at once.
    static std::string Out(int x, int y, const QString& text)
    {
        return QString::asprintf("TextOut %d,%d [", x, y).toStdString() + text.toStdString() + "] 000000";
    }
};

} // namespace

TEST_F(TextDrawTest, EmptyTextTakesOneLineAndItsFrameUnlessAskedOnlyWithText)
{
    const TRect rect{10, 10, 110, 20};
    // The height is the 3 above the text, one line even for an empty text, and the 4. The frame
    // ends at 10 + lh + 4, without the 3.
    EXPECT_EQ(TextDraw(&canvas, "", rect, kSides, 2, 3, 1, 4, false, 0, clGray, clNone, 0), 3 + lh + 4);
    // The four single sides, the bottom one where the content ends.
    const int bottom = 10 + lh + 4;
    EXPECT_EQ(canvas.Calls("Line"),
              (std::vector<std::string>{QString::asprintf("Line 10,10-110,10 w1 000000").toStdString(),
                                        QString::asprintf("Line 110,10-110,%d w1 000000", bottom).toStdString(),
                                        QString::asprintf("Line 110,%d-10,%d w1 000000", bottom, bottom).toStdString(),
                                        QString::asprintf("Line 10,%d-10,10 w1 000000", bottom).toStdString()}));
    canvas.log.clear();
    // With 0x800000 an empty cell loses its frame but still takes the same height, so the layout
    // around it does not shift.
    EXPECT_EQ(TextDraw(&canvas, "", rect, kSides, 2, 3, 1, 4, false, 0, clGray, clNone, 0x800000), 3 + lh + 4);
    EXPECT_TRUE(canvas.log.empty());
}

TEST_F(TextDrawTest, ZeroWidthDrawsNothingNotEvenTheBackground)
{
    // The result is just the 7 above the text, with no line height added, although text, frame,
    // shadow and background are all asked for.
    EXPECT_EQ(TextDraw(&canvas, "abc", {50, 0, 50, 40}, kSides, 1, 7, 1, 1, false, 3, clGray, clRed, 0), 7);
    EXPECT_TRUE(canvas.log.empty());
}

TEST_F(TextDrawTest, BackgroundFillsTheRectangleUnlessNoneOrWhiteAndTheBrushComesBack)
{
    // An unusual colour and style are set first, so the checks at the end can tell a restored
    // brush from a default one.
    canvas.Brush.Color = clYellow;
    canvas.Brush.Style = bsDiagCross;
    TextDraw(&canvas, "x", {0, 0, 50, 40}, 0, 0, 0, 0, 0, false, 0, clGray, clRed, 0);
    EXPECT_EQ(canvas.Calls("FillRect"), (std::vector<std::string>{"FillRect 0,0,50,40 0000ff"}));
    for (TColor none : {clNone, clWhite}) {
        canvas.log.clear();
        TextDraw(&canvas, "x", {0, 0, 50, 40}, 0, 0, 0, 0, 0, false, 0, clGray, none, 0);
        EXPECT_TRUE(canvas.Calls("FillRect").empty());
    }
    EXPECT_EQ(canvas.Brush.Color, clYellow);
    EXPECT_EQ(canvas.Brush.Style, bsDiagCross);
}

TEST_F(TextDrawTest, SectionSignStartsAParagraphLikeLineFeedAndBarsBecomeTabs)
{
    const TRect rect{0, 0, 300, 100};
    const int height = Plain("uno\ndue", rect, 0);
    const auto withLineFeed = canvas.log;
    canvas.log.clear();
    // The literal is split because a hex escape takes in every hex digit that follows, and the d
    // of due is one.
    EXPECT_EQ(Plain("uno\xA7" "due", rect, 0), height);
    EXPECT_EQ(canvas.log, withLineFeed);
    canvas.log.clear();
    EXPECT_EQ(Plain("uno\r\ndue", rect, 0), height);
    EXPECT_EQ(canvas.log, withLineFeed);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "uno"), Out(0, lh, "due")}));
    EXPECT_EQ(height, 2 * lh);

    canvas.log.clear();
    Plain("a|b", rect, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "a\tb")}));
    canvas.log.clear();
    // With 0x40000000 the section sign becomes a blank instead of starting a paragraph, so both
    // words stay on one line.
    EXPECT_EQ(Plain("uno\xA7" "due", rect, 0, false, 0x40000000), lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "uno due")}));
}

TEST_F(TextDrawTest, WrapsAtTheLastItalianSyllableThatFitsOrAtTheLastFittingCharacter)
{
    // "cavallo" is ca-val-lo; the cell holds "cavall" exactly.
    const int width = canvas.TextWidth("cavall");
    const TRect rect{0, 0, width, 100};
    // The cell would hold cavall, but the last syllable end that fits is after caval, so lo goes
    // to the next line. With 0x1000000 syllables are ignored and the cut falls after the last
    // fitting character, leaving only the o.
    EXPECT_EQ(Plain("cavallo", rect, 0), 2 * lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "caval"), Out(0, lh, "lo")}));
    canvas.log.clear();
    EXPECT_EQ(Plain("cavallo", rect, 0x1000000), 2 * lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "cavall"), Out(0, lh, "o")}));
    // A blank belongs to the syllable before it; without syllables it starts the next line.
    canvas.log.clear();
    Plain("casa bella", {0, 0, canvas.TextWidth("casa b"), 100}, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "casa "), Out(0, lh, "bella")}));
    canvas.log.clear();
    Plain("casa bella", {0, 0, canvas.TextWidth("casa"), 100}, 0x1000000);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "casa"), Out(0, lh, " bell"), Out(0, 2 * lh, "a")}));
}

TEST_F(TextDrawTest, ACharacterWiderThanTheCellIsStillDrawnOnePerLine)
{
    // Neither letter fits into 2 pixels. A line takes at least one character all the same, since
    // otherwise wrapping could not move forward.
    EXPECT_EQ(Plain("WW", {0, 0, 2, 100}, 0), 2 * lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "W"), Out(0, lh, "W")}));
}

TEST_F(TextDrawTest, OneLineAndNoWrapStopAfterTheFirstLine)
{
    const TRect rect{0, 0, canvas.TextWidth("cavall"), 100};
    // 0x40000000 still wraps and keeps only the first piece, caval. 0x20000000 does not wrap: the
    // whole first paragraph is drawn, though it is wider than the cell, and the second is dropped.
    EXPECT_EQ(Plain("cavallo\nsecondo", rect, 0x40000000), lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "caval")}));
    canvas.log.clear();
    EXPECT_EQ(Plain("cavallo\nsecondo", rect, 0x20000000), lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "cavallo")}));
}

TEST_F(TextDrawTest, BlankWhenZeroHidesZerosAndADashButNotAFraction)
{
    // The decimal sign is a comma: 0,00 is zero and hidden, 0,50 is not. A lone dash is hidden
    // like a zero, while -3 is a value. The height is the same for shown and hidden text.
    const struct {
        const char* text;
        bool shown;
    } cases[] = {{"0", false}, {"0,00", false}, {"-", false}, {"0,50", true}, {"-3", true}};
    for (const auto& c : cases) {
        canvas.log.clear();
        EXPECT_EQ(TextDraw(&canvas, c.text, {0, 0, 200, 30}, kSides | 0x4000000, 1, 1, 1, 1, false, 0, clGray, clNone,
                           0x800000),
                  1 + lh + 1)
            << c.text;
        EXPECT_EQ(Texts().size(), c.shown ? 1u : 0u) << c.text;
        // A hidden value counts as an empty cell, so the frame asked only with text is left out.
        EXPECT_EQ(canvas.Calls("Line").empty(), !c.shown) << c.text;
    }
}

TEST_F(TextDrawTest, AlignmentPlacesEachLineInTheArea)
{
    const int w = canvas.TextWidth("ab");
    const TRect rect{10, 5, 110, 50};
    // 0x1000 makes the line end at the right edge, 100. With 0x1800 below it is centred in the 84
    // pixels between 16 and 100. The 6 near the end of the call narrows the area on the right
    // only.
    TextDraw(&canvas, "ab", rect, 0x1000, 2, 3, 4, 1, false, 0, clGray, clNone, 0, 6, 0);
    // Area: left 10 + 4 + 2, right 110 - 4 - 6, top 5 + 1 + 3.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(100 - w, 9, "ab")}));
    canvas.log.clear();
    TextDraw(&canvas, "ab", rect, 0x1800, 2, 3, 4, 1, false, 0, clGray, clNone, 0, 6, 0);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(16 + (84 - w) / 2, 9, "ab")}));
}

TEST_F(TextDrawTest, TextBoxGrowsDownToHoldThreeLinesAndFramesThemAll)
{
    const TRect rect{0, 0, 200, lh};
    // The rectangle is one line high, yet the result covers all three lines with one pixel above
    // and one below. The third side drawn is the bottom one, and it must lie at that grown height.
    EXPECT_EQ(TextBox(&canvas, "uno\ndue\ntre", rect, kSides, clNone, 0, clGray, 0), 1 + 3 * lh + 1);
    EXPECT_EQ(Texts().size(), 3u);
    const int bottom = 1 + 3 * lh + 1;
    EXPECT_EQ(canvas.Calls("Line")[2], QString::asprintf("Line 200,%d-0,%d w1 000000", bottom, bottom).toStdString());
}

TEST_F(TextDrawTest, PairedParagraphsShareALineLeftThenRight)
{
    const TRect rect{0, 0, 200, 100};
    // The first paragraph of a pair starts at the left edge and the second ends at the right edge,
    // 200. The drawing position moves down only after the pair, so a and b share y 0, and c and d
    // share lh.
    const int height = Plain("a\nb\nc\nd", rect, 0x8000000);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "a"), Out(200 - canvas.TextWidth("b"), 0, "b"),
                                                 Out(0, lh, "c"), Out(200 - canvas.TextWidth("d"), lh, "d")}));
    // Two lines are drawn but three are asked for: the first pair counts its line twice.
    EXPECT_EQ(height, 3 * lh);
    canvas.log.clear();
    EXPECT_EQ(Plain("a\nb\nc", rect, 0x8000000), 2 * lh);
}

TEST_F(TextDrawTest, AlternatingParagraphsGoLeftAndRightAFullOrHalfLineApart)
{
    const TRect rect{0, 0, 200, 100};
    // With 0x8000 the right paragraph is a full line below the left one. With 0x4000 it is only
    // half a line below, so two short paragraphs take lh + lh / 2, with the half rounded down.
    EXPECT_EQ(Plain("a\nb", rect, 0x8000), 2 * lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "a"), Out(200 - canvas.TextWidth("b"), lh, "b")}));
    canvas.log.clear();
    EXPECT_EQ(Plain("a\nb", rect, 0x4000), lh + lh / 2);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "a"), Out(200 - canvas.TextWidth("b"), lh / 2, "b")}));

    // Half a line lower, a line never meets the one above: a left paragraph reaching the right
    // one's place, or the wrapped rest of a paragraph, goes a whole line down and the height grows.
    const TRect wideRect{0, 0, 300, 100};
    const int right = 300 - canvas.TextWidth("CF");
    // Adds letters until the text reaches more than 2 pixels into the place where CF would start.
    // The assertion then makes sure that it still fits the 300 pixels, since a wrapped text would
    // test something else.
    std::string wide = "M";
    while (canvas.TextWidth(QString::fromStdString(wide)) <= right + 2) wide += "M";
    ASSERT_LE(canvas.TextWidth(QString::fromStdString(wide)), 300);
    canvas.log.clear();
    EXPECT_EQ(Plain((wide + "\nCF").c_str(), wideRect, 0x4000), 2 * lh);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, QString::fromStdString(wide)), Out(right, lh, "CF")}));
    canvas.log.clear();
    // One paragraph of double length, cut at characters, needs two lines. The second starts a full
    // line down, and the height is 3 * lh - lh / 2 instead of the lh + lh / 2 of two short
    // paragraphs.
    EXPECT_EQ(Plain((wide + wide).c_str(), wideRect, 0x4000 | 0x1000000), 3 * lh - lh / 2);
    const std::vector<std::string> lines = Texts();
    ASSERT_EQ(lines.size(), 2u);
    // Only the start of the entry is compared, because the letter at which the line is cut depends
    // on the font.
    EXPECT_EQ(lines[1].rfind("TextOut 0," + std::to_string(lh) + " ", 0), 0u) << lines[1];
}

TEST_F(TextDrawTest, ThreePartLinesPutLeftCentreAndRightOnOneLine)
{
    const TRect rect{0, 0, 300, 100};
    const int height = TextDraw(&canvas, "sx\ncentro\ndx\nsotto", rect, kSides | 0x2000, 0, 0, 0, 0, false, 0, clGray,
                                clNone, 0);
    // The first three paragraphs share y 0: at the left edge, centred in the 300 pixels, and
    // ending at the right edge. The fourth falls back to the left edge one line lower.
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(0, 0, "sx"), Out((300 - canvas.TextWidth("centro")) / 2, 0, "centro"),
                                                 Out(300 - canvas.TextWidth("dx"), 0, "dx"), Out(0, lh, "sotto")}));
    EXPECT_EQ(height, lh);
    // Only the whole cell is framed; the parts' sides are cleared.
    EXPECT_EQ(canvas.Calls("Line").size(), 4u);
}

TEST_F(TextDrawTest, MeasuringDrawsNothingAndBarCodesReserveOneLine)
{
    const TRect rect{0, 0, 300, 60};
    // Content is the height between the 3 above and the 4 below. Fixed cells add nothing of their
    // own, the other kinds one line. Shadow and red background are asked for as well, to show that
    // measuring leaves them out.
    const struct {
        int style;
        int options;
        int content;
    } cases[] = {
        {kSides | 0x80000, 0, lh},   // Code 39
        {kSides | 0x10000000, 0, 0}, // fixed cells
        {kSides, 0x2 | (2 << 2), lh}, // registered bar code: none registered
        {kSides, 0, lh},             // plain text
    };
    for (const auto& c : cases) {
        canvas.log.clear();
        EXPECT_EQ(TextDraw(&canvas, "A1", rect, c.style, 2, 3, 1, 4, true, 5, clGray, clRed, c.options), 3 + c.content + 4);
        EXPECT_TRUE(canvas.log.empty());
    }
    canvas.log.clear();
    // Now drawing is asked for, but no renderer is registered: the line is still reserved and the
    // text is not drawn in place of the bar code.
    EXPECT_EQ(TextDraw(&canvas, "A1", rect, 0, 2, 3, 1, 4, false, 0, clGray, clNone, 0x2 | (2 << 2)), 3 + lh + 4);
    EXPECT_TRUE(canvas.log.empty());
}

TEST_F(TextDrawTest, Code39CellsDrawTheSymbolInsideTheIndents)
{
    const int size = canvas.Font.Size;
    // Code 39 puts a start and a stop character around the data, so A becomes three symbols. Each
    // has nine bars and spaces plus the gap after it, which makes 30 filled rectangles.
    TextDraw(&canvas, "A", {0, 0, 171, 80}, 0x80000, 10, 5, 0, 0, false, 0, clGray, clNone, 0);
    // Three symbols of ten elements across 171 - 2 * 10 = 151 pixels.
    const auto fills = canvas.Calls("FillRect");
    ASSERT_EQ(fills.size(), 30u);
    EXPECT_EQ(fills[0].substr(0, 14), "FillRect 10,5,");
    // After the call the canvas font stands at seven ninths of its former size; a size of 9 would
    // become 7.
    EXPECT_EQ(canvas.Font.Size, MulDiv(size, 7, 9));
}

TEST_F(TextDrawTest, FixedCellsCentreEachCharacterInItsCellWithOptionalBoxes)
{
    const TRect rect{0, 0, 99, 30};
    // Box code 25: inset of one millimetre.
    const int inset = DmmToPixels(&canvas, 10);
    EXPECT_EQ(TextDraw(&canvas, "AB\nC", rect, 0x10000000, 0, 0, 5, 5, false, 0, clGray, clNone, 25 << 24), 5);
    // The 99 pixels plus one are shared by four characters, 25 to each. The line feed counts as a
    // character and shows as a blank in the third cell, so C stands in the fourth.
    const int cell = 100 / 4;
    auto at = [&](int i, const char* ch) { return Out(MulDiv(i, 100, 4) + (cell - canvas.TextWidth(ch)) / 2, 0, ch); };
    EXPECT_EQ(Texts(), (std::vector<std::string>{at(0, "A"), at(1, "B"), at(2, " "), at(3, "C")}));
    const auto boxes = canvas.Calls("Rectangle");
    ASSERT_EQ(boxes.size(), 4u);
    // The second cell runs from 25 to 50, and its box is drawn inside that by the inset on all
    // four sides. Code 15 further down draws no box.
    EXPECT_EQ(boxes[1], QString::asprintf("Rectangle %d,%d,%d,%d", 25 + inset, inset, 50 - inset, 30 - inset).toStdString());
    canvas.log.clear();
    TextDraw(&canvas, "AB", rect, 0x10000000, 0, 0, 0, 0, false, 0, clGray, clNone, 15 << 24);
    EXPECT_TRUE(canvas.Calls("Rectangle").empty());
}

TEST_F(TextDrawTest, ARegisteredRendererDrawsInPlaceOfTheText)
{
    const clsString name = "clsBarCodeEAN39";
    // The list finds the renderer by class name; the 2 shifted into the options picks the one
    // registered here. It is emptied right after drawing, as the measuring test relies on no
    // renderer being registered.
    BarCodeRenderers().AddPair(&name, new clsBarCodeEAN39);
    EXPECT_EQ(TextDraw(&canvas, "A", {0, 0, 151, 60}, 0, 0, 0, 0, 0, false, 0, clGray, clNone, 0x2 | (2 << 2)), lh);
    BarCodeRenderers().Clear(true);
    EXPECT_EQ(canvas.Calls("FillRect").size(), 30u);
    // 11 is the highest number with a name checked here; 12 gives an empty string instead of
    // failing.
    EXPECT_STREQ(BarCodeClassName(11).c_str(), "clsBarCodeQR");
    EXPECT_TRUE(BarCodeClassName(12).IsEmpty());
}

TEST_F(TextDrawTest, ARecordDrawsWithItsDefaults)
{
    clsTextOutUG record;
    record.Canvas = &canvas;
    record.Text = "x";
    record.Rect = {0, 0, 100, 40};
    record.BackColor = clNone;
    // By default the record has gaps of 1: two of them put the text at 2,2, and the height is one
    // line plus 1 above and 1 below.
    EXPECT_EQ(TextDraw(record), 1 + lh + 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{Out(2, 2, "x")}));
    // The four single sides and, with the gaps of 1, nothing more.
    EXPECT_EQ(canvas.Calls("Line").size(), 4u);
}

TEST(DrawSmartFrameTest, ShadowBarsMeetWhereTheyShareACorner)
{
    RecordingCanvas canvas;
    DrawSmartFrame(&canvas, 0x200000 | 0x800000, 10, 10, 50, 40, 0, 0, 3, clGray, clNone, 0);
    // A shadow of 3 starts 3 pixels in from the corner of the box. The right bar spans 50 to 53
    // and the bottom bar 40 to 43, and both run to 53,43, so they overlap in the corner square and
    // leave no notch.
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"FillRect 50,13,53,43 808080", "FillRect 13,40,53,43 808080"}));
}

TEST(DrawSmartFrameTest, DoubleSidesRaisedLookAndMiddleLine)
{
    RecordingCanvas canvas;
    canvas.Pen.Color = clBlue;
    DrawSmartFrame(&canvas, 0x4 | 0x8 | 0x2000000, 0, 0, 40, 20, 2, 3, 0, clGray, clNone, 0x1 | (2 << 20));
    // The second top line lies 2 in and 3 down from the first. The raised look draws bottom and
    // right in grey, then top and left in white, one pixel inside. The middle line at 40 / 2 = 20
    // is blue again, so the pen's own colour must be back before it is drawn.
    EXPECT_EQ(canvas.log, (std::vector<std::string>{
                              "Line 0,0-40,0 w1 ff0000", "Line 2,3-38,3 w1 ff0000",
                              "Line 1,19-39,19 w1 808080", "Line 39,1-39,19 w1 808080",
                              "Line 1,1-39,1 w1 ffffff", "Line 1,1-1,19 w1 ffffff",
                              "Line 20,1-20,19 w1 ff0000"}));
    EXPECT_EQ(canvas.Pen.Style, psSolid);
    EXPECT_EQ(canvas.Pen.Color, clBlue);
}

TEST(DrawSmartFrameTest, NoSideShadowOrRaisedBitDrawsNothing)
{
    RecordingCanvas canvas;
    DrawSmartFrame(&canvas, 0x1, TRect{0, 0, 10, 10}, 0, 0, 0, clWhite, clRed, 0);
    DrawSmartFrame(&canvas, 0x4, TRect{0, 0, 10, 10}, 0, 0, 0, clWhite, clWhite, 0);
    ClearCanvas(&canvas, 100, 100);
    // The single entry comes from the second call, whose 0x4 draws the top side. The style 0x1
    // alone draws nothing in spite of its red colour, and ClearCanvas leaves nothing in the log.
    EXPECT_EQ(canvas.log, (std::vector<std::string>{"Line 0,0-10,0 w1 000000"}));
}

namespace {

// The lines of a report cell just narrower than the text's widest piece that must stay whole.
std::vector<std::string> ReportLines(TCanvas& canvas, const clsString& text, int width)
{
    std::vector<std::string> lines;
    // No indents or margins are given, so the whole width is left for the text, and kWordBreaks
    // turns on breaking at blanks.
    for (const clsString& line : TextDrawLines(&canvas, text, {0, 0, width, 100}, 0, 0, 0, 0, 0, kWordBreaks))
        lines.emplace_back(line.c_str());
    return lines;
}

} // namespace

TEST_F(TextDrawTest, ReportCellsBreakAtBlanksAndHyphenateOnlyAWordAloneWiderThanTheCell)
{
    const auto width = [&](const char* text) { return canvas.TextWidth(QString::fromLatin1(text)); };
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Two blanks to choose from: the last that lets the line fit.
        {"Anna Maria Dell'Acqua", width("Anna Maria Dell'Ac"), {"Anna Maria", "Dell'Acqua"}},
        {"Superficie ragguagliata m2", width("Superficie ragguaglia"), {"Superficie", "ragguagliata m2"}},
        // Numbers stay whole, however narrow the cell.
        {"1000,00", width("1000,0"), {"1000,00"}},
        {"-12345,678", width("-1"), {"-12345,678"}},
        {"Totale 1000,00", width("Totale 100"), {"Totale", "1000,00"}},
        // Blanks at the break go with neither line.
        {"Piano   terra", width("Piano  "), {"Piano", "terra"}},
    };
    for (const Case& c : cases) EXPECT_EQ(ReportLines(canvas, c.text, c.width), c.lines) << c.text;

    // A single word wider than the cell: cut between letters at syllables, each piece with its
    // hyphen inside the width, the pieces making the word again.
    for (const char* word : {"Riscaldamento", "Coefficiente", "D'Alessandro", "Proprietario"}) {
        // Two thirds of the word's own width force at least one cut, whatever the font.
        const int narrow = width(word) * 2 / 3;
        const std::vector<std::string> lines = ReportLines(canvas, word, narrow);
        ASSERT_GE(lines.size(), 2u) << word;
        std::string joined;
        for (size_t i = 0; i < lines.size(); ++i) {
            EXPECT_LE(width(lines[i].c_str()), narrow) << lines[i];
            const bool last = i + 1 == lines.size();
            // Every piece but the last must end in a hyphen. Joining drops these hyphens again, so
            // a letter lost or doubled at a cut would show in the joined word.
            EXPECT_EQ(lines[i].back() == '-', !last) << lines[i];
            joined += last ? lines[i] : lines[i].substr(0, lines[i].size() - 1);
        }
        EXPECT_EQ(joined, word);
    }
    // Drawn as listed: the hyphen is on the page.
    Plain("Riscaldamento", {0, 0, width("Riscaldamento") * 2 / 3, 100}, 0, false, kWordBreaks);
    ASSERT_FALSE(Texts().empty());
    // The log puts the text in square brackets, so a hyphen right before the closing one is the
    // last character drawn on the line.
    EXPECT_NE(Texts().front().find("-]"), std::string::npos) << Texts().front();
}

TEST_F(TextDrawTest, ABreakAfterAnApostropheOrAWordsOwnHyphenAddsNoHyphenAndNumberLikeWordsStayWhole)
{
    // The width goes through ToAnsiString, not fromLatin1 as in the test above: 0x92 and 0x80 are
    // an apostrophe and the euro sign in Windows-1252, but control characters in Latin-1.
    const auto width = [&](const char* text) { return canvas.TextWidth(ToAnsiString(text)); };
    struct Case {
        const char* text;
        // The cell: just narrower than this text.
        const char* narrower;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"Dell'Orso", "Dell'O", {"Dell'", "Orso"}},
        {"Sant'Agata", "Sant'A", {"Sant'", "Agata"}},
        {"quest'ultimo", "quest'u", {"quest'", "ultimo"}},
        // The typographic apostrophe.
        {"Sant\x92" "Elia", "Sant\x92" "E", {"Sant\x92", "Elia"}},
        {"Nord-Est", "Nord-E", {"Nord-", "Est"}},
        {"1.000,00\x80", "1.0", {"1.000,00\x80"}},
        {"12/05/2024", "12/05/", {"12/05/2024"}},
        {"12,50%", "12,", {"12,50%"}},
        {"-3,5", "-3", {"-3,5"}},
        {"12,5 mq", "12,5 m", {"12,5", "mq"}},
    };
    for (const Case& c : cases) {
        // A cell as wide as the longest expected line, and narrower than the text.
        int cell = width(c.narrower) - 1;
        // The expected lines must fit, or they would be cut themselves: ultimo may need more room
        // than quest'u. Lines with digits do not widen the cell, because numbers have to stay
        // whole even where they are too wide.
        for (const std::string& line : c.lines)
            if (line.find_first_of("0123456789") == std::string::npos) cell = std::max(cell, width(line.c_str()));
        EXPECT_EQ(ReportLines(canvas, c.text, cell), c.lines) << c.text;
    }
    // However narrow: a hyphen never follows an apostrophe, nor doubles the word's own.
    for (const char* word : {"Dell'Orso", "Nord-Est", "quest'ultimo"})
        for (int cell = width("M"); cell < width(word); cell += 2)
            for (const std::string& line : ReportLines(canvas, word, cell)) {
                EXPECT_EQ(line.find("'-"), std::string::npos) << word << " at " << cell << ": " << line;
                EXPECT_EQ(line.find("--"), std::string::npos) << word << " at " << cell << ": " << line;
                // A line starting with a hyphen or an apostrophe would mean that the break fell
                // before the sign. It belongs at the end of the line above, as in Nord- and Est.
                EXPECT_NE(line.front(), '-') << word << " at " << cell << ": " << line;
                EXPECT_NE(line.front(), '\'') << word << " at " << cell << ": " << line;
            }
}

TEST(NumberTextTest, SignDigitsAndSeparatorsOnly)
{
    struct Case {
        const char* text;
        bool number;
    };
    // Blanks around the number are allowed, blanks inside it are not. A comma needs a digit on
    // both sides, so 12, and ,5 both fail, and a sign alone is no number.
    const Case cases[] = {{"1000,00", true}, {" -3,5 ", true},  {"+12", true},       {"1.000,50", true},
                          {"0", true},       {"", false},       {"-", false},        {"12,", false},
                          {",5", false},     {"1,,5", false},   {"Interno 3", false}, {"3a", false},
                          {"1 000", false},  {"m2", false}};
    for (const Case& c : cases) EXPECT_EQ(IsNumberText(c.text), c.number) << '"' << c.text << '"';
}

TEST(NumberTextTest, ANumberLikeWordHasADigitAndNoLetter)
{
    struct Case {
        const char* word;
        bool numberLike;
    };
    // Looser than IsNumberText: slashes, brackets, a percent sign and the euro sign may go with
    // the digits. Letters outside ASCII count as letters too: 0xE0 is an accented a, so that word
    // is refused, while 0x80 is no letter. A blank also rules a word out.
    const Case cases[] = {{"1.000,00\x80", true}, {"12/05/2024", true}, {"12,50%", true}, {"-3,5", true},
                          {"(12)", true},          {"m2", false},        {"3a", false},     {"12\xE0", false},
                          {"-", false},            {"", false},          {"1 0", false}};
    for (const Case& c : cases) EXPECT_EQ(IsNumberLikeWord(c.word), c.numberLike) << '"' << c.word << '"';
}
