// Styled text of cells (TextDraw) and the frames around them.
#include "Utilitiesgrafiche.h"

#include "WinApi.h"
#include "clsCStrings.h"

#include <algorithm>
#include <cctype>
#include <vector>

using quilbase::clsCInts;
using quilbase::clsString;

namespace {

// Two bits for each side, in the order top, right, bottom, left: the lower one is the outer line
// (0x4, 0x10, 0x40, 0x100), the higher one the line set inwards by the gaps.
constexpr int kSideBits = 0x3FC;
constexpr int kShadowLeft = 0x100000, kShadowRight = 0x200000, kShadowTop = 0x400000, kShadowBottom = 0x800000;
constexpr int kShadowBits = kShadowLeft | kShadowRight | kShadowTop | kShadowBottom;
constexpr int kRaised = 0x2000000;

// Left is not tested when lines are placed: it is what remains when neither centre nor right is
// set. With both of these set, centre wins.
constexpr int kLeft = 0x400, kCentre = 0x800, kRight = 0x1000, kThreePart = 0x2000;
constexpr int kHalfLineAlternation = 0x4000, kLineAlternation = 0x8000, kPairAlternation = 0x8000000;
constexpr int kItalicAllowance = 0x20000, kCode39 = 0x80000;
constexpr int kBreakAnywhere = 0x1000000, kBlankWhenZero = 0x4000000, kFixedCells = 0x10000000;
constexpr int kNoWrap = 0x20000000, kOneLine = 0x40000000;
// Unsigned because the top bit does not fit a positive int; the style is cast before the test.
constexpr unsigned kNoThreePart = 0x80000000u;

// These are bits of Options, where a value can differ in meaning from the same one in Style:
// 0x800000 is the bottom shadow there. Options also packs numbers: bits 2 to 7 the bar code type,
// 8 to 19 the escapement, 20 to 22 the pen style, 24 to 28 the box inset of fixed cells.
constexpr int kRegisteredBarCode = 0x2, kFrameOnlyWithText = 0x800000, kBreaksAsBlanks = 0x40000000;

// The brush as the caller left it, given back however the drawing ends.
class BrushKeeper {
public:
    explicit BrushKeeper(TCanvas& canvas) : canvas_(canvas), brush_(canvas.Brush) {}
    ~BrushKeeper() { canvas_.Brush = brush_; }
    BrushKeeper(const BrushKeeper&) = delete;
    BrushKeeper& operator=(const BrushKeeper&) = delete;

private:
    TCanvas& canvas_;
    TBrush brush_;
};

// White counts as no background, so a white cell is not filled and what lies beneath it stays.
bool IsBackground(TColor color) { return color != clNone && color != clWhite; }

// Reduces the break signs to LF, the one sign SplitAtBreaks looks for, and bars to tabs:
// "a\r\nb|c" becomes a, LF, b, tab, c. With kBreaksAsBlanks no LF is left, so the text stays one
// paragraph.
clsString PrepareText(const clsString& text, int options)
{
    clsString prepared;
    for (int i = 0; i < text.Length(); ++i) {
        const char ch = text[i];
        // Only a CR before an LF is dropped, so the pair counts as one break; a lone CR stays in
        // the text.
        if (ch == '\r' && text[i + 1] == '\n') continue;
        if (ch == '\xA7' || ch == '\n')
            prepared += (options & kBreaksAsBlanks) ? ' ' : '\n';
        else if (ch == '|')
            prepared += '\t';
        else
            prepared += ch;
    }
    return prepared;
}

// Every piece between LFs, empty ones kept: n LFs give n + 1 pieces.
std::vector<clsString> SplitAtBreaks(const clsString& text)
{
    std::vector<clsString> pieces;
    int start = 0;
    // Runs one step past the last character so that the end closes the final piece too: "a\n\nb"
    // gives "a", "" and "b", and an empty text gives one empty piece.
    for (int i = 0; i <= text.Length(); ++i)
        if (i == text.Length() || text[i] == '\n') {
            pieces.push_back(text.SubString(start, i - start));
            start = i + 1;
        }
    return pieces;
}

int Width(const TCanvas& canvas, const clsString& text) { return canvas.TextWidth(ToAnsiString(text)); }

// The longest beginning that fits the width, found by halving; at least one character.
int FittingLength(const TCanvas& canvas, const clsString& text, int available)
{
    const int length = text.Length();
    if (length == 0) return 0;
    // The beginning of length fits is known to fit, the one of length tooLong is known or taken
    // not to. With 10 characters of 7 pixels and 40 available, 5 fits (35), 8 does not (56), 6
    // does not (42), and the answer is 5.
    int fits = 0, tooLong = length + 1;
    while (tooLong - fits > 1) {
        const int middle = (fits + tooLong) / 2;
        const int width = Width(canvas, text.Left(middle));
        if (width == available) return middle;
        if (width < available)
            fits = middle;
        else
            tooLong = middle;
    }
    // One character even when none fits: callers cut the text here, and a zero would leave them
    // with the same rest for ever.
    return std::max(fits, 1);
}

// Moves a break back to the last syllable boundary at or before it, when there is one above 0.
int SyllableBreak(const clsString& text, int end)
{
    clsCInts positions;
    text.Syllables(positions);
    // From the last boundary down, so the first one not beyond end is the nearest: with 0, 3 and
    // 6, an end of 5 moves back to 3, while an end of 2 stays.
    for (int i = positions.Count() - 1; i >= 1; --i) {
        const int position = positions.ValueAt(i);
        // A break at 0 would give an empty line and no progress, so the original end is kept.
        if (position <= end) return position != 0 ? position : end;
    }
    return end;
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

bool IsLetterOrDigit(char ch)
{
    // Plain char may be negative, which the ctype functions do not accept. Bytes from 0xC0 up are
    // taken as the accented letters of Windows-1252, whatever the C locale says.
    const auto byte = static_cast<unsigned char>(ch);
    return std::isalnum(byte) || byte >= 0xC0;
}

// The position after the blanks from position on.
int SkipBlanks(const clsString& text, int position)
{
    while (position < text.Length() && IsBlank(text[position])) ++position;
    return position;
}

// One line of a paragraph: what is drawn, and where the rest goes on.
struct Line {
    clsString text;
    int next;
};

bool IsLetter(char ch)
{
    const auto byte = static_cast<unsigned char>(ch);
    return std::isalpha(byte) || byte >= 0xC0;
}

// A straight or a typographic apostrophe (Windows-1252 0x92).
bool IsApostrophe(char ch) { return ch == '\'' || ch == '\x92'; }

// A word breaks as it stands after its own hyphen or an apostrophe, not after a leading one
// and not between two of them.
bool IsOwnBreak(const clsString& word, int b)
{
    const char before = word[b - 1];
    // A sign at the very start is no break, so "-abc" does not leave a lone hyphen on its line;
    // "l'acqua" may break at 2, into "l'" and "acqua".
    if (b < 2 || !(before == '-' || IsApostrophe(before))) return false;
    return word[b] != '-' && !IsApostrophe(word[b]);
}

// The first word of the text cut to fit the width: the last break that fits, after its own
// hyphen or an apostrophe as it stands or at a syllable boundary between two letters with a
// hyphen added; else at the last character that fits, with a hyphen unless one stands there.
Line HyphenatedWord(const TCanvas& canvas, const clsString& word, int available)
{
    const int length = word.Length();
    clsCInts positions;
    word.Syllables(positions);
    // One flag for each position, so the loop below can weigh both kinds of break at the same
    // place. Boundaries at either end of the word are left out, as they would leave one part
    // empty.
    std::vector<bool> syllable(static_cast<size_t>(length) + 1, false);
    for (int i = 0; i < positions.Count(); ++i) {
        const int b = positions.ValueAt(i);
        if (b > 0 && b < length) syllable[static_cast<size_t>(b)] = true;
    }
    // Longest beginning first, so the first line that fits fills the most room. It is measured
    // with its added hyphen: "well-known" cut at 5 is measured as "well-", a syllable cut with one
    // character more than the text it takes.
    for (int b = length - 1; b >= 1; --b) {
        clsString line;
        if (IsOwnBreak(word, b))
            line = word.Left(b);
        else if (syllable[static_cast<size_t>(b)] && IsLetterOrDigit(word[b - 1]) && IsLetterOrDigit(word[b]))
            line = word.Left(b) + "-";
        else
            continue;
        if (Width(canvas, line) <= available) return {line, b};
    }
    // The hyphen's width is set aside before the cut is sought, and at least one character is left
    // for the next line.
    int cut = std::min(FittingLength(canvas, word, available - Width(canvas, "-")), length - 1);
    // Happens for a word of one character, which cannot be divided: it is drawn whole even if it
    // is too wide, and the layout moves on.
    if (cut < 1) return {word, length};
    // The word's own hyphen, or an apostrophe, takes the room of the hyphen that would be added.
    if (word[cut] == '-' || IsApostrophe(word[cut])) ++cut;
    if (word[cut - 1] == '-' || IsApostrophe(word[cut - 1])) return {word.Left(cut), cut};
    return {word.Left(cut) + "-", cut};
}

// A line under word breaks: the text up to the last blank that lets it fit; a first word wider
// than the width alone is broken, unless it is number-like, which stays whole.
Line WordBreakLine(const TCanvas& canvas, const clsString& text, int available)
{
    const int length = text.Length();
    // A rest that fits is taken as it stands, with its leading and trailing blanks.
    if (Width(canvas, text) <= available) return {text, length};
    const int fits = FittingLength(canvas, text, available);
    // The search starts at the first character that no longer fits, since a blank there is not
    // drawn: in "ab cd" with room for 2, the blank at 2 gives the line "ab" and goes on at 3.
    for (int i = std::min(fits, length - 1); i > 0; --i) {
        if (!IsBlank(text[i])) continue;
        // Goes back over the whole run of blanks, so that none trails on the line and spoils
        // centred or right-aligned text.
        int end = i;
        while (end > 0 && IsBlank(text[end - 1])) --end;
        if (end > 0) return {text.Left(end), SkipBlanks(text, i)};
        // Only blanks lie before this point, so breaking here would give an empty line; the first
        // word is dealt with below instead.
        break;
    }
    const int wordStart = SkipBlanks(text, 0);
    int wordEnd = wordStart;
    while (wordEnd < length && !IsBlank(text[wordEnd])) ++wordEnd;
    // The leading blanks stay with the word, so the break positions found in it also hold for the
    // text.
    const clsString word = text.Left(wordEnd);
    // A number such as 1.234,56 sticks out of the cell rather than being split into two that could
    // be misread.
    if (IsNumberLikeWord(text.SubString(wordStart, wordEnd - wordStart)) || Width(canvas, word) <= available)
        return {word, SkipBlanks(text, wordEnd)};
    return HyphenatedWord(canvas, word, available);
}

// Spreads the characters evenly over the width, one to a cell, optionally with a box around each.
// The answer is 0 when drawing too, so such text asks for no height beyond the margin and indent
// the callers add.
int DrawFixedCells(TCanvas& canvas, const clsString& text, const TRect& area, int options, bool measureOnly)
{
    const int n = text.Length();
    if (n == 0 || measureOnly) return 0;
    const int w = area.Right - area.Left + 1;
    const int cell = w / n;
    const int code = (options >> 24) & 0x1F;
    // Code 0 means no boxes. Otherwise 15 is the zero point: 16 to 31 draw the box inside its
    // cell, 1 to 14 let it reach out beyond the cell.
    const int inset = code != 0 ? DmmToPixels(&canvas, code - 15) : 0;
    for (int i = 0; i < n; ++i) {
        // Each left edge is worked out from the full width, so the remainder of the division does
        // not pile up at the end: 100 pixels for 3 characters give 0, 33 and 67, with cells of 33.
        const int x0 = area.Left + MulDiv(i, w, n);
        // A line break shows as a blank, and so does a byte the conversion cannot carry (NUL).
        AnsiString ch = text[i] == '\n' ? AnsiString() : ToAnsiString(text.SubString(i, 1));
        if (ch.isEmpty()) ch = QStringLiteral(" ");
        canvas.TextOut(x0 + (cell - canvas.TextWidth(ch)) / 2, area.Top, ch);
        if (inset != 0) canvas.Rectangle(x0 + inset, area.Top + inset, x0 + cell - inset, area.Bottom - inset);
    }
    return 0;
}

// Takes the pieces three at a time as the left, centred and right part of one line, each drawn by
// its own TextDraw call over the full width. Pieces 0 to 2 share the first line and piece 3 starts
// the next at the left.
int DrawThreePartLines(TCanvas* canvas, const clsString& text, const TRect& rect, int style, int indentLeft,
                       int indentTop, int marginX, int marginY, bool measureOnly, int shadowWidth,
                       TColor shadowColor, int indentRight, int indentBottom)
{
    // Clears bits 2 to 15. The three-part bit must go or TextDraw would come back here without
    // end; the side bits go too, so the parts draw no frame lines of their own.
    const int partStyle = style & ~0xFFFC;
    TRect work{rect.Left, rect.Top, rect.Right - indentRight, rect.Bottom - indentBottom};
    std::vector<clsString> parts = SplitAtBreaks(text);
    // A break at the very end closes the last line and does not start another part.
    if (parts.size() > 1 && parts.back().IsEmpty()) parts.pop_back();
    static constexpr int kAlignments[3] = {kLeft, kCentre, kRight};
    int h = 0;
    for (size_t j = 0; j < parts.size(); ++j) {
        // The right and bottom indents are already taken off the work area, and the background is
        // already painted, so neither is passed on.
        const int result = TextDraw(canvas, parts[j], work, partStyle | kAlignments[j % 3], indentLeft, indentTop,
                                    marginX, marginY, measureOnly, shadowWidth, shadowColor, clNone, 0, 0, 0);
        h = std::max(h, result);
        // Only the right part moves the top down, which is what keeps the three parts at one
        // height.
        if (j % 3 == 2) work.Top += result;
        if (work.Bottom <= work.Top) work.Bottom += result;
    }
    return h;
}

// One layout for drawing, measuring and listing lines, so that all three break the text at the
// same places.
struct Paragraphs {
    TCanvas& canvas;
    int style;
    int lineHeight;
    TRect area;
    bool measureOnly;
    bool wordBreaks;
    // Where the lines are written down, when someone asks for them.
    std::vector<clsString>* lines;

    // The content height of the paragraphs laid out in the area.
    int Lay(const clsString& text) const
    {
        const int available = area.Right - area.Left;
        const bool alternating = style & (kHalfLineAlternation | kLineAlternation | kPairAlternation);
        const bool pairs = style & kPairAlternation;
        // y is where the next line goes and h the height counted so far; they part ways when
        // paragraphs alternate. k numbers the paragraphs from 1: odd ones stand left, even ones
        // right.
        int h = 0, y = area.Top, k = 1;
        // The line drawn last, as left edge, right edge and top.
        int lastLeft = 0, lastRight = 0, lastTop = 0;
        bool drawnOne = false;
        for (const clsString& paragraph : SplitAtBreaks(text)) {
            clsString rest = paragraph;
            int x = area.Left;
            // The test comes last so that an empty paragraph still takes up a line.
            do {
                int end = rest.Length();
                clsString line;
                if (style & kNoWrap) {
                    line = rest;
                } else if (wordBreaks) {
                    Line broken = WordBreakLine(canvas, rest, available);
                    line = std::move(broken.text);
                    end = broken.next;
                } else {
                    end = FittingLength(canvas, rest, available);
                    // The cut is moved back to a syllable only when something is left over and
                    // more than one character fits; no hyphen is added here.
                    if (end < rest.Length() && end > 1 && !(style & kBreakAnywhere)) end = SyllableBreak(rest, end);
                    line = rest.Left(end);
                }
                const int width = Width(canvas, line);
                int step = lineHeight;
                if (alternating) {
                    // A half line; or nothing after the left paragraph of a pair, so that the
                    // right one shares its top; or a whole line. With a line height of 16, four
                    // one-line paragraphs in pairs are drawn at 0, 0, 16 and 16, while h goes 16,
                    // 32, 32, 48.
                    step = (style & kHalfLineAlternation) ? lineHeight / 2 : (pairs && k % 2 == 1) ? 0 : lineHeight;
                    // In pairs the right paragraph, not the left, counts the line (the first pair counts
                    // twice), so an even count asks for one line more than it draws: cells sized by
                    // this height keep that room.
                    if (k % 2 == 1) {
                        h += (k == 1 || !pairs) ? lineHeight : 0;
                        x = area.Left;
                    } else {
                        h += step;
                        x = area.Right - width;
                    }
                } else {
                    h += lineHeight;
                    if (style & kCentre)
                        x = area.Left + (available - width) / 2;
                    else if (style & kRight)
                        x = area.Right - width;
                }
                // Half a line down, a line that meets the one before it (a long left paragraph,
                // or its own wrapped rest) goes a whole line below it instead, and the text grows.
                if ((style & kHalfLineAlternation) && drawnOne && y < lastTop + lineHeight && x < lastRight &&
                    x + width > lastLeft) {
                    // The height must grow before y changes, as it needs the old value: with a
                    // line height of 16, the last line at 0 and y at 8, h gains 8 and the line
                    // goes to 16.
                    h += lastTop + lineHeight - y;
                    y = lastTop + lineHeight;
                }
                lastLeft = x;
                lastRight = x + width;
                lastTop = y;
                drawnOne = true;
                // An empty line draws nothing, but it is still listed and still moves y on.
                if (!measureOnly && !line.IsEmpty()) canvas.TextOut(x, y, ToAnsiString(line));
                if (lines) lines->push_back(line);
                rest = rest.Mid(end);
                y += step;
                // Leaves the whole layout after the first line, so later paragraphs are neither
                // drawn nor counted.
                if (style & (kNoWrap | kOneLine)) return h;
            } while (!rest.IsEmpty());
            // Counts paragraphs, not lines, so the wrapped lines of a paragraph keep to its side.
            ++k;
        }
        return h;
    }
};

} // namespace

namespace {

// h is the content height reached so far, so a failure part-way still answers it.
void DrawStyledText(TCanvas* canvas, const clsString& text, const TRect& rect, int Style, int IndentLeft,
                    int IndentTop, int MarginX, int MarginY, bool MeasureOnly, int ShadowWidth, TColor ShadowColor,
                    TColor BackColor, int Options, int IndentRight, int IndentBottom, int& h,
                    std::vector<clsString>* lines = nullptr)
{
    canvas->Brush.Style = bsSolid;
    const int lh = canvas->TextHeight("M");
    clsString prepared = PrepareText(text, Options);
    // Without width there is nothing to lay out: h stays 0 and no background or frame is drawn.
    if (rect.Right - rect.Left <= 0) return;

    if (!MeasureOnly && IsBackground(BackColor)) {
        canvas->Brush.Color = BackColor;
        canvas->FillRect(rect);
    }

    // The two bar code branches count one text line as their height, measured or drawn, and this
    // style bit wins over a type given in Options.
    if (Style & kCode39) {
        h = lh;
        if (!MeasureOnly) {
            clsBarCodeEAN39 barCode;
            barCode.Text = prepared;
            const int size = canvas->Font.Size;
            // The last figure is seven ninths of the font size: a size of 18 gives 14.
            barCode.Draw(*canvas, rect, true, IndentTop, IndentLeft, size, MulDiv(size, 7, 9));
        }
    } else if (Options & kRegisteredBarCode) {
        h = lh;
        const clsString name = BarCodeClassName((Options >> 2) & 0x3F);
        // A type without a name or a renderer draws no code, but the cell keeps its height and its
        // frame.
        clsBarCode* renderer = name.IsEmpty() ? nullptr : BarCodeRenderers().GetValueOf(&name);
        if (!MeasureOnly && renderer) {
            renderer->Text = prepared;
            renderer->Draw(*canvas, rect, true, IndentTop, IndentLeft, 0, 8);
        }
    } else {
        // Text must not paint its own ground over the background filled above.
        canvas->Brush.Style = bsClear;
        TRect area = rect;
        if (!(Style & kFixedCells)) area = {rect.Left + MarginX, rect.Top + MarginY, rect.Right - MarginX, rect.Bottom - MarginY};
        // Margins larger than the cell would turn the area upside down, so it gets one line of
        // height before the indents are applied.
        if (area.Top > area.Bottom) area.Bottom = area.Top + lh;
        area.Left += IndentLeft;
        area.Top += IndentTop;
        area.Right -= IndentRight;
        area.Bottom -= IndentBottom;

        if (Style & kFixedCells) {
            h = DrawFixedCells(*canvas, prepared, area, Options, MeasureOnly);
        } else if ((Style & kThreePart) && !(static_cast<unsigned>(Style) & kNoThreePart)) {
            // Gets the full rect, not the area, because TextDraw takes off margins and indents
            // again for each part.
            h = DrawThreePartLines(canvas, prepared, rect, Style, IndentLeft, IndentTop, MarginX, MarginY, MeasureOnly,
                                   ShadowWidth, ShadowColor, IndentRight, IndentBottom);
        } else {
            if (!prepared.IsEmpty() && (Style & kBlankWhenZero)) {
                clsString digits = prepared;
                // Sign and separators play no part in the test: "-0,00" becomes 000 and is
                // blanked, "0,05" becomes 005 and stays.
                digits.Filter("0123456789");
                if (digits.ToDouble() == 0) prepared = clsString();
            }
            if (prepared.IsEmpty()) {
                // An empty cell is as high as one line, so its row does not collapse.
                h = lh;
            } else {
                // Half the width of an M is kept free at the right for slanted letters, but the
                // area never gets a negative width by it.
                if (Style & kItalicAllowance)
                    area.Right = std::max(area.Left, area.Right - canvas->TextWidth("M") / 2);
                const int escapement = (Options >> 8) & 0xFFF;
                if (escapement != 0) canvas->Font.Escapement = escapement;
                h = Paragraphs{*canvas, Style, lh, area, MeasureOnly, (Options & kWordBreaks) != 0, lines}.Lay(prepared);
            }
        }
    }

    // Counted after the branches, so it applies to bar codes and fixed cells as well.
    h += MarginY;
    // The frame reaches down to the content when that is higher than the rect. It gets no fill
    // colour, since a fill at this point would cover the text. Text blanked as zero counts as
    // empty here.
    if (!MeasureOnly && !((Options & kFrameOnlyWithText) && prepared.IsEmpty()))
        DrawSmartFrame(canvas, Style, rect.Left, rect.Top, rect.Right, std::max(rect.Bottom, rect.Top + h), MarginX,
                       MarginY, ShadowWidth, ShadowColor, clNone, Options);
}

} // namespace

// True for an optional sign and digits with single commas or dots between them, blanks around it
// allowed: "-1.234,56" passes, "1..2", "12-" and "- 5" do not. Grouping is not checked, so "1,2,3"
// passes too.
bool IsNumberText(const clsString& text)
{
    int i = SkipBlanks(text, 0);
    int end = text.Length();
    while (end > i && IsBlank(text[end - 1])) --end;
    if (i < end && (text[i] == '-' || text[i] == '+')) ++i;
    if (i >= end || !std::isdigit(static_cast<unsigned char>(text[i])) ||
        !std::isdigit(static_cast<unsigned char>(text[end - 1])))
        return false;
    for (; i < end; ++i) {
        const char ch = text[i];
        // The character before can be read without a check, because the loop starts on a digit.
        const bool separator = (ch == ',' || ch == '.') && !(text[i - 1] == ',' || text[i - 1] == '.');
        if (!std::isdigit(static_cast<unsigned char>(ch)) && !separator) return false;
    }
    return true;
}

// Wider than IsNumberText: at least one digit and no letter or blank, so dates such as 12/05/24
// count as well. WordBreakLine keeps such words whole.
bool IsNumberLikeWord(const clsString& word)
{
    bool digit = false;
    for (int i = 0; i < word.Length(); ++i) {
        const char ch = word[i];
        if (IsLetter(ch) || IsBlank(ch)) return false;
        digit = digit || std::isdigit(static_cast<unsigned char>(ch));
    }
    return digit;
}

// Works on the raw cell text, before PrepareText, and so has to know the break signs itself. The
// answer is 0 when there is no such word.
int WidestNumberLikeWord(const TCanvas& canvas, const clsString& text)
{
    // Blanks and every kind of line break a cell knows end a word.
    const auto ends = [](char ch) { return IsBlank(ch) || ch == '\n' || ch == '\r' || ch == '\xA7' || ch == '|'; };
    int widest = 0;
    for (int start = 0; start < text.Length();) {
        int end = start;
        while (end < text.Length() && !ends(text[end])) ++end;
        const clsString word = text.SubString(start, end - start);
        if (IsNumberLikeWord(word)) widest = std::max(widest, Width(canvas, word));
        // Steps over the one sign that ended the word; two in a row give an empty word, which is
        // not number-like.
        start = end + 1;
    }
    return widest;
}

// Answers the height used, from the top indent to the lower margin, whether it draws or only
// measures. After a failure it answers what had been counted until then; without a canvas, the top
// indent alone.
int TextDraw(TCanvas* canvas, const clsString& text, const TRect& rect, int Style, int IndentLeft, int IndentTop,
             int MarginX, int MarginY, bool MeasureOnly, int ShadowWidth, TColor ShadowColor, TColor BackColor,
             int Options, int IndentRight, int IndentBottom)
{
    if (!canvas) return IndentTop;
    BrushKeeper keeper(*canvas);
    int h = 0;
    try {
        DrawStyledText(canvas, text, rect, Style, IndentLeft, IndentTop, MarginX, MarginY, MeasureOnly, ShadowWidth,
                       ShadowColor, BackColor, Options, IndentRight, IndentBottom, h);
    } catch (...) {
        // A cell that cannot be drawn must not take the grid's whole repaint with it.
    }
    return h + IndentTop;
}

// Runs the same layout in measuring mode. Only Paragraphs lists lines, so bar codes, fixed cells,
// three-part text and empty text give none; after a failure the lines found so far are returned.
std::vector<clsString> TextDrawLines(TCanvas* canvas, const clsString& text, const TRect& rect, int Style,
                                     int IndentLeft, int IndentTop, int MarginX, int MarginY, int Options,
                                     int IndentRight, int IndentBottom)
{
    std::vector<clsString> lines;
    if (!canvas) return lines;
    BrushKeeper keeper(*canvas);
    int h = 0;
    try {
        DrawStyledText(canvas, text, rect, Style, IndentLeft, IndentTop, MarginX, MarginY, true, 0, clNone, clNone,
                       Options, IndentRight, IndentBottom, h, &lines);
    } catch (...) {
    }
    return lines;
}

int TextDraw(const clsTextOutUG& p)
{
    return TextDraw(p.Canvas, p.Text, p.Rect, p.Style, p.IndentLeft, p.IndentTop, p.MarginX, p.MarginY, p.MeasureOnly,
                    p.ShadowWidth, p.ShadowColor, p.BackColor, p.Options, 0, 0);
}

int TextBox(TCanvas* canvas, const clsString& text, const TRect& rect, int Style, TColor BackColor, int ShadowWidth,
            TColor ShadowColor, int Options)
{
    clsTextOutUG box;
    box.Canvas = canvas;
    box.Text = text;
    box.Rect = rect;
    box.Style = Style;
    box.BackColor = BackColor;
    box.ShadowWidth = ShadowWidth;
    box.ShadowColor = ShadowColor;
    box.Options = Options;
    // Measures first, because the background is filled before the text is laid out and must
    // already have the full height. The box only grows, never shrinks to its text.
    box.MeasureOnly = true;
    const int needed = TextDraw(box);
    if (rect.Height() < needed) box.Rect.Bottom = rect.Top + needed;
    box.MeasureOnly = false;
    return TextDraw(box);
}

void DrawSmartFrame(TCanvas* canvas, int flags, int left, int top, int right, int bottom, int gapX, int gapY,
                    int shadowWidth, TColor shadowColor, TColor fillColor, int style)
{
    // Without a side, shadow or raised bit nothing at all is drawn, not even the fill or the
    // middle line.
    if (!canvas || !(flags & (kSideBits | kShadowBits | kRaised))) return;
    BrushKeeper keeper(*canvas);
    if (IsBackground(fillColor)) {
        canvas->Brush.Style = bsSolid;
        canvas->Brush.Color = fillColor;
        // One pixel more to the right and below, because FillRect leaves out those edges and the
        // frame lines lie on them.
        canvas->FillRect({left, top, right + 1, bottom + 1});
    }
    if (flags & kShadowBits) {
        const int w = shadowWidth;
        // A strip reaches into the corner where the next side has a shadow too, and stays short of
        // it otherwise. For 0, 0, 100, 20 with right and bottom shadows of 3, the right strip is
        // 100, 3, 103, 23 and the lower one 3, 20, 103, 23, which looks like a cast shadow.
        const int t = (flags & kShadowTop) ? -w : w, b = (flags & kShadowBottom) ? w : -w;
        const int l = (flags & kShadowLeft) ? -w : w, r = (flags & kShadowRight) ? w : -w;
        canvas->Brush.Style = bsSolid;
        canvas->Brush.Color = shadowColor;
        if (flags & kShadowLeft) canvas->FillRect({left - w, top + t, left, bottom + b});
        if (flags & kShadowRight) canvas->FillRect({right, top + t, right + w, bottom + b});
        if (flags & kShadowTop) canvas->FillRect({left + l, top - w, right + r, top});
        if (flags & kShadowBottom) canvas->FillRect({left + l, bottom, right + r, bottom + w});
    }
    const TPenStyle oldStyle = canvas->Pen.Style;
    // Three bits can hold more than the pen styles known, so the value is capped at the last one.
    canvas->Pen.Style = static_cast<TPenStyle>(std::min((style >> 20) & 7, static_cast<int>(psInsideFrame)));
    // Windows draws broken lines only with a pen one pixel wide.
    if (canvas->Pen.Style != psSolid) canvas->Pen.Width = 1;
    auto sides = [&](int dx, int dy, int topBit, int rightBit, int bottomBit, int leftBit) {
        if (flags & topBit) DrawLine(canvas, left + dx, top + dy, right - dx, top + dy);
        if (flags & rightBit) DrawLine(canvas, right - dx, top + dy, right - dx, bottom - dy);
        if (flags & bottomBit) DrawLine(canvas, right - dx, bottom - dy, left + dx, bottom - dy);
        if (flags & leftBit) DrawLine(canvas, left + dx, bottom - dy, left + dx, top + dy);
    };
    sides(0, 0, 0x4, 0x10, 0x40, 0x100);
    // Without gaps the inner lines would fall on the outer ones.
    if (gapX != 0 || gapY != 0) sides(gapX, gapY, 0x8, 0x20, 0x80, 0x200);
    if (flags & kRaised) {
        const TColor oldColor = canvas->Pen.Color;
        // Grey below and right, white above and left, one pixel inside the frame, make the cell
        // look raised.
        canvas->Pen.Color = 0x808080;
        DrawLine(canvas, left + 1, bottom - 1, right - 1, bottom - 1);
        DrawLine(canvas, right - 1, top + 1, right - 1, bottom - 1);
        canvas->Pen.Color = clWhite;
        DrawLine(canvas, left + 1, top + 1, right - 1, top + 1);
        DrawLine(canvas, left + 1, top + 1, left + 1, bottom - 1);
        canvas->Pen.Color = oldColor;
    }
    if (style & 0x1) {
        const int m = (left + right) / 2;
        DrawLine(canvas, m, top + 1, m, bottom - 1);
    }
    canvas->Pen.Style = oldStyle;
}

void DrawSmartFrame(TCanvas* canvas, int flags, const TRect& rect, int gapX, int gapY, int shadowWidth,
                    TColor shadowColor, TColor fillColor, int style)
{
    DrawSmartFrame(canvas, flags, rect.Left, rect.Top, rect.Right, rect.Bottom, gapX, gapY, shadowWidth, shadowColor,
                   fillColor, style);
}

quilbase::clsCollection<clsBarCode, clsString>& BarCodeRenderers()
{
    // Made at the first call, so renderers can be entered even while other static objects are
    // still being set up.
    static quilbase::clsCollection<clsBarCode, clsString> renderers;
    return renderers;
}

clsString BarCodeClassName(int type)
{
    // The place in the table is the type number stored in Options, so the order must stay. The
    // field there can hold up to 63; numbers from 12 on have no name.
    static const char* const kNames[12] = {"", "clsBarCodeDataMatrixECC200", "clsBarCodeEAN39", "clsBarCodeC128A",
                                           "clsBarCodeC128B", "clsBarCodeC128C", "clsBarCodePDF417", "clsBarCode25i",
                                           "clsBarCodeITF6", "clsBarCodeITF14", "clsBarCodeITF16", "clsBarCodeQR"};
    return type >= 0 && type < 12 ? clsString(kNames[type]) : clsString();
}
