/*
 * Checks a Code 39 bar code from its pattern table to the drawn bars. Text is first encoded into
 * table entries between a start and a stop symbol, then widths are worked out from the area and
 * the number of symbols, and drawing turns the entries into filled rectangles. The tests follow
 * the same path, and the drawing test works the expected rectangles out of the table that the
 * first test checks against the standard. A recording canvas stands in for a real one, so calls
 * are compared as texts.
 */
#include "Clsbarcode.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <bitset>
#include <set>

using quilbase::clsString;

namespace {

std::string Symbols(const clsString& encoded)
{
    std::string out;
    // The cast keeps a byte of 255 from printing as -1 where char is signed. A blank follows the
    // last number too.
    for (int i = 0; i < encoded.Length(); ++i) out += std::to_string(static_cast<unsigned char>(encoded[i])) + " ";
    return out;
}

clsString Encoded(const char* text)
{
    clsBarCodeEAN39 code;
    code.Text = text;
    return code.Encode();
}

} // namespace

TEST(ClsbarcodeTest, PatternTableFollowsTheStandardsEncodation)
{
    // The standard's own notation: bars and spaces from the first bar, wide elements in capitals.
    const struct {
        char ch;
        const char* elements;
    } standard[] = {{'*', "bSbsBsBsb"}, {'0', "bsbSBsBsb"}, {'1', "BsbSbsbsB"}, {'9', "bsBSbsBsb"},
                    {'A', "BsbsbSbsB"}, {'M', "BsBsbsbSb"}, {'Z', "bSBsBsbsb"}, {'-', "bSbsbsBsB"},
                    {' ', "bSBsbsBsb"}, {'$', "bSbSbSbsb"}, {'%', "bsbSbSbSb"}};
    const char* const order = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    for (const auto& s : standard) {
        // Bit k stands for element k, counted from the first bar, and is set when the element is
        // wide. For '*' elements 1, 4 and 6 are wide: 2 + 16 + 64 = 0x52.
        unsigned bits = 0;
        for (int k = 0; k < 9; ++k)
            if (std::isupper(static_cast<unsigned char>(s.elements[k]))) bits |= 1u << k;
        // Entry 0 belongs to the start and stop symbol, so the characters are shifted by one: 'A'
        // is at position 10 and has entry 11.
        const int entry = s.ch == '*' ? 0 : static_cast<int>(std::string(order).find(s.ch)) + 1;
        EXPECT_EQ(Code39Table.patterns[entry], bits) << s.ch;
    }
    EXPECT_EQ(Code39Table.patterns[0], 0x52);
    EXPECT_EQ(Code39Table.patterns[1], 0x58);
    // Every character: three wide elements of nine, either two bars and a space or three spaces.
    std::set<uint16_t> distinct;
    for (uint16_t pattern : Code39Table.patterns) {
        const std::bitset<9> wide(pattern);
        // Elements alternate from a bar, so the even bits are the five bars.
        const int wideBars = wide[0] + wide[2] + wide[4] + wide[6] + wide[8];
        EXPECT_EQ(wide.count(), 3u);
        EXPECT_TRUE(wideBars == 2 || wideBars == 0);
        distinct.insert(pattern);
    }
    // All 44 entries, the 43 characters and the start and stop symbol, have different patterns.
    EXPECT_EQ(distinct.size(), 44u);
    EXPECT_EQ(Code39Table.barColor, clBlack);
    EXPECT_EQ(Code39Table.spaceColor, clWhite);
}

TEST(ClsbarcodeTest, EncodesStartDataValuesPlusOneAndStop)
{
    EXPECT_EQ(Symbols(Encoded("12A")), "255 2 3 11 255 ");
    // The blank, the minus and the percent sign are at positions 38, 36 and 42 of the table's
    // order, each plus one.
    EXPECT_EQ(Symbols(Encoded(" -%")), "255 39 37 43 255 ");
    EXPECT_EQ(Symbols(Encoded("")), "255 255 ");
    // Lower case reads as capitals; a character without a symbol is left out.
    EXPECT_EQ(Symbols(Encoded("a\xE8" "b")), "255 11 12 255 ");
}

TEST(ClsbarcodeTest, ModuleWidthsFillTheAreaOneFifteenPointOneNarrowsACharacter)
{
    // A character has six narrow elements, a narrow gap and three wide ones of 2.7 narrows: 7 +
    // 8.1 = 15.1. Here 151 / (3 * 15.1) is 3.3 and gives 3.
    EXPECT_EQ(clsBarCodeEAN39::NarrowWidth(151, 3), 3);
    EXPECT_EQ(clsBarCodeEAN39::WideWidth(3), 8);
    EXPECT_EQ(clsBarCodeEAN39::NarrowWidth(1510, 5), 20);
    EXPECT_EQ(clsBarCodeEAN39::WideWidth(20), 54);
}

TEST(ClsbarcodeTest, DrawsTenElementsASymbolAndTheCharactersUnderTheirMiddleBars)
{
    RecordingCanvas canvas;
    clsBarCodeEAN39 code;
    code.Text = "12A";
    code.Draw(canvas, {0, 0, 302, 100}, true, 10, 0, 10, 7);
    EXPECT_EQ(canvas.Font.Size, 7);
    const int captionHeight = canvas.TextHeight("X");
    canvas.Font.Size = 10;
    // The margin of 10 above and below leaves 80 of the height of 100. One line of each font size
    // is then taken off for the texts under the bars.
    const int barsBottom = 10 + 80 - canvas.TextHeight("X") - captionHeight;
    // Three characters with start and stop make five symbols: 302 / (5 * 15.1) = 4.
    const int narrow = clsBarCodeEAN39::NarrowWidth(302, 5), wide = clsBarCodeEAN39::WideWidth(narrow);

    const auto fills = canvas.Calls("FillRect");
    ASSERT_EQ(fills.size(), 50u);
    // Walk the elements back from the table: bars black, spaces white, the tenth a narrow gap.
    const int entries[] = {0, 2, 3, 11, 0};
    std::vector<std::string> expected, texts;
    int x = 0;
    for (int s = 0; s < 5; ++s) {
        int middle = 0;
        for (int e = 0; e < 10; ++e) {
            const int w = e < 9 && (Code39Table.patterns[entries[s]] >> e) & 1 ? wide : narrow;
            // Element 4 is the third of the five bars, and the character is drawn from its left
            // edge.
            if (e == 4) middle = x;
            expected.push_back(QString::asprintf("FillRect %d,10,%d,%d %s", x, x + w, barsBottom,
                                                 e % 2 == 0 ? "000000" : "ffffff")
                                   .toStdString());
            x += w;
        }
        // The start and stop symbols get no character beneath them.
        if (s > 0 && s < 4)
            texts.push_back(QString::asprintf("TextOut %d,%d [%c] 000000", middle, barsBottom, "12A"[s - 1]).toStdString());
    }
    EXPECT_EQ(fills, expected);
    EXPECT_EQ(canvas.Calls("TextOut"), texts);
}

TEST(ClsbarcodeTest, EmptyTextDrawsStartAndStopOnlyAndCaptionsGoLeftAndRight)
{
    RecordingCanvas canvas;
    clsBarCodeEAN39 code;
    code.Caption = "sinistra\nmezzo\ndestra";
    code.Draw(canvas, {0, 0, 200, 60}, true, 0, 0, 10, 7);
    // Two symbols of ten elements each are left.
    EXPECT_EQ(canvas.Calls("FillRect").size(), 20u);
    // Drawing has left the canvas on the caption's font, so this height is the caption's own and
    // puts it on the bottom edge.
    const int captionTop = 60 - canvas.TextHeight("X");
    // The first line goes to the left edge and the third ends at the right one. The middle line is
    // not drawn.
    EXPECT_EQ(canvas.Calls("TextOut"),
              (std::vector<std::string>{
                  QString::asprintf("TextOut 0,%d [sinistra] 000000", captionTop).toStdString(),
                  QString::asprintf("TextOut %d,%d [destra] 000000", 200 - canvas.TextWidth("destra"), captionTop)
                      .toStdString()}));
}
