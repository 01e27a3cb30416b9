/*
 * Draws Code 39 symbols on a canvas in three rows: the bars, the readable characters and the
 * caption. Encode turns Text into a byte sequence framed by start and stop symbols, and Draw looks
 * each byte up in the pattern table and paints its elements from left to right. CharacterValue,
 * the table and the character string in Draw must keep the same order, since a value serves as an
 * index into both, shifted by one for the table.
 */
#include "Clsbarcode.h"

#include "WinApi.h"

using quilbase::clsString;

namespace {

constexpr unsigned char kStartStop = 0xFF;

// The nine elements as the encodation table writes them, bar first; '1' is wide.
constexpr uint16_t Pattern(const char (&elements)[10])
{
    uint16_t bits = 0;
    for (int k = 0; k < 9; ++k)
        if (elements[k] == '1') bits = static_cast<uint16_t>(bits | (1u << k));
    return bits;
}

} // namespace

const clsBarCodeTable Code39Table = {
    {
        Pattern("010010100"), // *
        Pattern("000110100"), Pattern("100100001"), Pattern("001100001"), Pattern("101100000"),
        Pattern("000110001"), Pattern("100110000"), Pattern("001110000"), Pattern("000100101"),
        Pattern("100100100"), Pattern("001100100"), // 0-9
        Pattern("100001001"), Pattern("001001001"), Pattern("101001000"), Pattern("000011001"),
        Pattern("100011000"), Pattern("001011000"), Pattern("000001101"), Pattern("100001100"),
        Pattern("001001100"), Pattern("000011100"), Pattern("100000011"), Pattern("001000011"),
        Pattern("101000010"), Pattern("000010011"), Pattern("100010010"), Pattern("001010010"),
        Pattern("000000111"), Pattern("100000110"), Pattern("001000110"), Pattern("000010110"),
        Pattern("110000001"), Pattern("011000001"), Pattern("111000000"), Pattern("010010001"),
        Pattern("110010000"), Pattern("011010000"), // A-Z
        Pattern("010000101"), Pattern("110000100"), Pattern("011000100"), Pattern("010101000"),
        Pattern("010100010"), Pattern("010001010"), Pattern("000101010"), // - . blank $ / + %
    },
    clBlack,
    clWhite,
};

clsBarCodeEAN39::clsBarCodeEAN39() : clsBarCode(Code39Table) {}

// The signs follow the letters, so '-' is 36 and '%' is 42. '*' gives -1, which keeps the start
// and stop symbol from appearing inside the data.
int clsBarCodeEAN39::CharacterValue(char ch)
{
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'A' && ch <= 'Z') return ch - 'A' + 10;
    static constexpr char kSigns[] = "-. $/+%";
    for (int i = 0; kSigns[i]; ++i)
        if (ch == kSigns[i]) return 36 + i;
    return -1;
}

// The text "a-" becomes 0xFF, 11, 37, 0xFF: 'A' has value 10, '-' has 36, and each is stored plus
// one. Empty text still yields the two frame symbols.
clsString clsBarCodeEAN39::Encode() const
{
    // Lower-case letters are read as capitals, as scanners give them back; any other character
    // outside the set has no symbol and is left out, so the symbol stays readable.
    clsString symbols;
    symbols += static_cast<char>(kStartStop);
    for (int i = 0; i < Text.Length(); ++i) {
        char ch = Text[i];
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
        const int value = CharacterValue(ch);
        if (value >= 0) symbols += static_cast<char>(value + 1);
    }
    symbols += static_cast<char>(kStartStop);
    return symbols;
}

// A symbol takes 15.1 narrow widths: three wide elements of 2.7, six narrow ones and a narrow gap.
// For width 604 and 4 symbols this gives 6040 / 604 = 10; the wide width is then 27, and 4 * (3 *
// 27 + 7 * 10) is 604 again. The count must not be 0, which Encode's frame symbols ensure.
int clsBarCodeEAN39::NarrowWidth(int areaWidth, int symbols) { return MulDiv(areaWidth, 10, 151 * symbols); }

int clsBarCodeEAN39::WideWidth(int narrow) { return MulDiv(narrow, 27, 10); }

void clsBarCodeEAN39::Draw(TCanvas& canvas, const TRect& rect, bool pixelUnits, int marginY, int marginX, int fontSize,
                           int captionFontSize) const
{
    static constexpr char kCharacters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%";
    const clsString symbols = Encode();
    const int n = symbols.Length();
    int scaleX = 1, scaleY = 1;
    if (!pixelUnits) {
        // Whole pixels per millimetre: 254 pixels an inch give 10.
        scaleX = MulDiv(canvas.PixelsPerInchX(), 100, 2540);
        scaleY = MulDiv(canvas.PixelsPerInchY(), 100, 2540);
    }
    const int x0 = (rect.Left + marginX) * scaleX;
    const int y0 = (rect.Top + marginY) * scaleY;
    const int width = (rect.Width() - 2 * marginX) * scaleX;
    const int height = (rect.Height() - 2 * marginY) * scaleY;
    const int narrow = NarrowWidth(width, n);
    const int wide = WideWidth(narrow);

    canvas.Font.Size = captionFontSize;
    const int captionHeight = canvas.TextHeight("X");
    canvas.Font.Size = fontSize;
    const int textHeight = canvas.TextHeight("X");
    // Room for both text rows is taken off the bottom. The character font is measured last and so
    // stays set for the loop below.
    const int barsBottom = y0 + height - textHeight - captionHeight;

    const clsBarCodeTable& table = Table();
    int x = x0;
    for (int s = 0; s < n; ++s) {
        // A plain char may be signed, and 0xFF would then turn into a negative index.
        const auto symbol = static_cast<unsigned char>(symbols[s]);
        // The start and stop byte, like any byte past the table, takes entry 0.
        const uint16_t pattern = symbol < table.patterns.size() ? table.patterns[symbol] : table.patterns[0];
        int middleBar = x;
        // Ten rounds for nine elements: bit 9 is clear in the patterns, so the last round paints a
        // narrow space as the gap between symbols.
        for (int e = 0; e < 10; ++e) {
            const int elementWidth = (pattern >> e) & 1 ? wide : narrow;
            if (e == 4) middleBar = x;
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = e % 2 == 0 ? table.barColor : table.spaceColor;
            canvas.FillRect({x, y0, x + elementWidth, barsBottom});
            x += elementWidth;
        }
        // The frame symbols get no character below them; their byte would index past the end of
        // kCharacters.
        if (s > 0 && s < n - 1) {
            canvas.Brush.Style = bsSolid;
            canvas.Brush.Color = clWhite;
            canvas.TextOut(middleBar, barsBottom, QString(QLatin1Char(kCharacters[symbol - 1])));
        }
    }

    canvas.Font.Size = captionFontSize;
    const int captionTop = y0 + height - captionHeight;
    // The caption "A\nB\nC" puts A at the left and C at the right, and B is not drawn. Without a
    // line break there is only the left part.
    const int firstBreak = Caption.IndexOf('\n');
    const clsString left = firstBreak < 0 ? Caption : Caption.Left(firstBreak);
    if (!left.IsEmpty()) canvas.TextOut(x0, captionTop, ToAnsiString(left));
    if (firstBreak >= 0) {
        int lastBreak = firstBreak;
        while (Caption.IndexOf('\n', lastBreak + 1) >= 0) lastBreak = Caption.IndexOf('\n', lastBreak + 1);
        const AnsiString right = ToAnsiString(Caption.Mid(lastBreak + 1));
        if (!right.isEmpty()) canvas.TextOut(x0 + width - canvas.TextWidth(right), captionTop, right);
    }
}
