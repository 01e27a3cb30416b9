/*
 * Turns a text document into RTF bytes and reads RTF back in at a cursor. Writing builds the body
 * first, collecting fonts and colours on the way, and puts the tables that hold them in front
 * afterwards. Reading is one pass over the bytes: control words change a state that is saved when
 * a group opens and restored when it closes, and characters gather into runs, paragraphs, cells
 * and rows. Finished paragraphs go to the cursor at once, while table rows wait until the table is
 * over, because its grid depends on the cell edges of all its rows.
 */
#include "RtfFormat.h"
#include "DocumentPictures.h"

#include <QBrush>
#include <QColor>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace rtf {

namespace {

// The editor lays its documents out at 96 dots an inch: a pixel is 15 twips.
constexpr double kTwipsPerPixel = 15.0;
// RTF allows no thicker single border line.
constexpr int kMaxBorderTwips = 75;

// A cell's borders in the order RTF writes them, with the cell format's properties of each side.
struct Side {
    const char* word;
    QTextFormat::Property width, style, brush;
};
// The position in this array is also the index into CellDef::lines and the value of
// Reader::border_, so reader and writer agree on the sides as long as both go through it.
constexpr Side kSides[] = {
    {"clbrdrt", QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
     QTextFormat::TableCellTopBorderBrush},
    {"clbrdrl", QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
     QTextFormat::TableCellLeftBorderBrush},
    {"clbrdrb", QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
     QTextFormat::TableCellBottomBorderBrush},
    {"clbrdrr", QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
     QTextFormat::TableCellRightBorderBrush},
};

// One RTF line word and the Qt border style it stands for; the writer looks up by style, the
// reader by word.
struct LineStyle {
    const char* word;
    QTextFrameFormat::BorderStyle style;
};
// The first entry is the writer's fallback for a style not listed here, so the plain line has to
// stay first.
constexpr LineStyle kLineStyles[] = {
    {"brdrs", QTextFrameFormat::BorderStyle_Solid},       {"brdrdot", QTextFrameFormat::BorderStyle_Dotted},
    {"brdrdash", QTextFrameFormat::BorderStyle_Dashed},   {"brdrdb", QTextFrameFormat::BorderStyle_Double},
    {"brdrdashd", QTextFrameFormat::BorderStyle_DotDash}, {"brdrdashdd", QTextFrameFormat::BorderStyle_DotDotDash},
    {"brdrengrave", QTextFrameFormat::BorderStyle_Groove}, {"brdremboss", QTextFrameFormat::BorderStyle_Ridge},
    {"brdrinset", QTextFrameFormat::BorderStyle_Inset},   {"brdroutset", QTextFrameFormat::BorderStyle_Outset},
};

// ---------------------------------------------------------------- writer

class Writer {
public:
    // Keeps a reference, so the document must outlive the writer. The font and colour lists start
    // empty, and one writer serves one document.
    explicit Writer(const QTextDocument& document) : document_(document) {}

    QByteArray Document()
    {
        // The body comes first because Font() and Color() number their entries as the runs ask for
        // them; the header can list them once the last run is written.
        QByteArray body;
        QTextFrame* root = document_.rootFrame();
        for (auto it = root->begin(); !it.atEnd(); ++it) {
            if (auto* table = qobject_cast<QTextTable*>(it.currentFrame())) {
                Table(body, *table);
            } else if (it.currentBlock().isValid()) {
                Paragraph(body, it.currentBlock(), false);
                body += "\\par\n";
            }
        }
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl";
        for (size_t i = 0; i < fonts_.size(); ++i) {
            out += "{\\f" + QByteArray::number(qsizetype(i)) + " ";
            Text(out, fonts_[i]);
            out += ";}";
        }
        // The lone semicolon is entry 0, the automatic colour with no components. It is why
        // Color() counts from 1.
        out += "}\n{\\colortbl;";
        for (const QRgb rgb : colors_)
            out += "\\red" + QByteArray::number(qRed(rgb)) + "\\green" + QByteArray::number(qGreen(rgb)) + "\\blue" +
                   QByteArray::number(qBlue(rgb)) + ";";
        out += "}\n" + body + "}\n";
        return out;
    }

private:
    static void Text(QByteArray& out, const QString& text)
    {
        for (const QChar c : text) {
            const ushort u = c.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t')
                out += "\\tab ";
            else if (u == QChar::LineSeparator || u == '\n')
                out += "\\line ";
            else if (u == QChar::Nbsp)
                out += "\\~";
            else if (u == QChar::ObjectReplacementCharacter || u < 0x20)
                continue;
            else if (u < 0x80)
                out += char(u);
            else
                out += "\\u" + QByteArray::number(short(u)) + "?";
        }
    }

    // The name's index in the font table, added on first use. Entries are never removed or
    // reordered, since numbers already written into the body refer to them.
    int Font(const QString& name)
    {
        const auto found = std::find(fonts_.begin(), fonts_.end(), name);
        if (found != fonts_.end()) return int(found - fonts_.begin());
        fonts_.push_back(name);
        return int(fonts_.size()) - 1;
    }

    // Numbers from 1: 0 is the reader's automatic colour.
    int Color(const QColor& color)
    {
        // The mask drops the alpha byte, so colours that differ in transparency alone share one
        // entry.
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = std::find(colors_.begin(), colors_.end(), rgb);
        if (found != colors_.end()) return int(found - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return int(colors_.size());
    }

    // Whole twips from layout pixels: 100 pixels give 1500.
    static QByteArray Twips(double pixels) { return QByteArray::number(qRound(pixels * kTwipsPerPixel)); }

    // Pictures go as PNG, except those that came as JPEG: their own bytes go unchanged.
    void Picture(QByteArray& out, const QTextImageFormat& format)
    {
        // A picture that cannot be found or has no data writes nothing, not even an empty group,
        // which is why both checks stand before the first output.
        const QImage image = DocumentPicture(document_, format.name());
        if (image.isNull()) return;
        // Decides between \jpegblip and \pngblip, which has to match the kind of bytes fetched on
        // the next line.
        const bool jpeg = !DocumentPictureJpeg(document_, format.name()).isEmpty();
        const QByteArray data = DocumentPictureData(document_, format.name());
        if (data.isEmpty()) return;
        // \picw and \pich carry the image's own pixels, the goal words the size it is shown at, so
        // a picture resized in the document keeps its size without its data being changed.
        const QSizeF shown = DocumentPictureSize(image, format);
        out += jpeg ? "{\\pict\\jpegblip" : "{\\pict\\pngblip";
        out += "\\picw" + QByteArray::number(image.width()) + "\\pich" + QByteArray::number(image.height()) +
               "\\picwgoal" + Twips(shown.width()) + "\\pichgoal" + Twips(shown.height()) + '\n';
        const QByteArray hex = data.toHex();
        // Breaks the hex into lines of 128 digits, 64 bytes each; line ends inside the data mean
        // nothing to a reader.
        for (qsizetype i = 0; i < hex.size(); i += 128) out += hex.mid(i, 128) + '\n';
        out += '}';
    }

    // Writes the paragraph's properties and runs but not its end: the caller adds \par in the
    // body, and \par or \cell inside a table.
    void Paragraph(QByteArray& out, const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
        // \pard clears what the paragraph before left set, alignment and \intbl included, so each
        // paragraph states its properties in full.
        out += "\\pard";
        if (inTable) out += "\\intbl";
        if (format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) out += "\\pagebb";
        const Qt::Alignment alignment = format.alignment();
        if (alignment & Qt::AlignHCenter)
            out += "\\qc";
        else if (alignment & Qt::AlignJustify)
            out += "\\qj";
        else if (alignment & Qt::AlignRight)
            out += "\\qr";
        else
            out += "\\ql";
        // Ends the last control word; without it a following letter or digit would be read as part
        // of that word.
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            if (f.isImageFormat()) {
                // Neighbouring copies of one picture share a fragment.
                for (int i = 0; i < fragment.length(); ++i) Picture(out, f.toImageFormat());
                continue;
            }
            // Each run is a group of its own, so its bold, colour or size ends at the closing
            // brace and no word is needed to switch it off.
            out += "{\\f" + QByteArray::number(Font(f.font().family()));
            // A font sized in pixels reports -1 points and gets no \fs. The word counts half
            // points, so 10.5 points become \fs21.
            const double points = f.font().pointSizeF();
            if (points > 0) out += "\\fs" + QByteArray::number(qRound(points * 2));
            if (f.font().bold()) out += "\\b";
            if (f.font().italic()) out += "\\i";
            if (f.font().underline()) out += "\\ul";
            if (f.foreground().style() != Qt::NoBrush) out += "\\cf" + QByteArray::number(Color(f.foreground().color()));
            // Character shading takes any colour of the table; \highlight would be bound to sixteen.
            if (f.background().style() != Qt::NoBrush)
                out += "\\chshdng0\\chcbpat" + QByteArray::number(Color(f.background().color()));
            out += ' ';
            Text(out, fragment.text());
            out += '}';
        }
    }

    // What Qt draws on one side of a cell: a table whose borders do not collapse draws its own
    // border around every cell; a collapsing one draws the cell's, the table's where the cell
    // sets none.
    void Border(QByteArray& out, const QTextTableFormat& table, const QTextTableCellFormat& cell, const Side& side)
    {
        // The cell's own properties count only when the borders collapse; width, style and brush
        // each fall back to the table's separately.
        const bool own = table.borderCollapse();
        const qreal width = own && cell.hasProperty(side.width) ? cell.doubleProperty(side.width) : table.border();
        const auto style = own && cell.hasProperty(side.style)
                               ? QTextFrameFormat::BorderStyle(cell.intProperty(side.style))
                               : table.borderStyle();
        const QBrush brush = own && cell.hasProperty(side.brush) ? cell.brushProperty(side.brush) : table.borderBrush();
        // Leaving before any output means the side has no border words at all, which a reader
        // takes as no line.
        if (width <= 0 || style == QTextFrameFormat::BorderStyle_None) return;
        const char* word = kLineStyles[0].word;
        for (const LineStyle& line : kLineStyles)
            if (line.style == style) word = line.word;
        // One pixel gives \brdrw15. Eight pixels would give 120 and are held at 75, while a
        // hairline that rounds to 0 is raised to 1 so that it still shows.
        out += QByteArray("\\") + side.word + "\\" + word + "\\brdrw" +
               QByteArray::number(std::clamp(qRound(width * kTwipsPerPixel), 1, kMaxBorderTwips));
        if (brush.style() != Qt::NoBrush) out += "\\brdrcf" + QByteArray::number(Color(brush.color()));
    }

    // Every place of the grid is a cell of its own; a merged cell marks the places it covers,
    // across (\clmgf, \clmrg) and down (\clvmgf, \clvmrg), and only its first place holds text.
    void CellDefinition(QByteArray& out, const QTextTable& table, int row, int column)
    {
        // For a place covered by a merge Qt returns the merged cell itself, so comparing its first
        // row and column with this place tells the first place from the covered ones. A 2 by 2
        // merge gives \clmgf\clvmgf and \clmrg\clvmgf in its upper row, \clmgf\clvmrg and
        // \clmrg\clvmrg in its lower row.
        const QTextTableCell cell = table.cellAt(row, column);
        if (cell.columnSpan() > 1) out += column == cell.column() ? "\\clmgf" : "\\clmrg";
        if (cell.rowSpan() > 1) out += row == cell.row() ? "\\clvmgf" : "\\clvmrg";
        const QTextTableCellFormat format = cell.format().toTableCellFormat();
        for (const Side& side : kSides) Border(out, table.format(), format, side);
        if (format.background().style() != Qt::NoBrush)
            out += "\\clcbpat" + QByteArray::number(Color(format.background().color()));
    }

    // Writes each row as its definition, one \cellx per column, followed by the same number of
    // \cell texts and \row. The two counts have to match, because a reader pairs them by position.
    void Table(QByteArray& out, const QTextTable& table)
    {
        const int columns = std::max(1, table.columns());
        // The columns share 9000 twips equally and the document's own widths are not written: four
        // columns end at 2250, 4500, 6750 and 9000. Rows thus have identical edges, from which
        // Layout() rebuilds the same grid.
        const int width = 9000 / columns;
        for (int r = 0; r < table.rows(); ++r) {
            out += "\\trowd\\trgaph108";
            for (int c = 0; c < columns; ++c) {
                CellDefinition(out, table, r, c);
                out += "\\cellx" + QByteArray::number((c + 1) * width);
            }
            out += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                bool first = true;
                // True only at the cell's first place, so the text of a merged cell is written
                // once.
                if (cell.row() == r && cell.column() == c) {
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (!it.currentBlock().isValid()) continue;
                        // \par goes between the paragraphs of a cell; the last one is ended by
                        // \cell, and another \par there would add an empty paragraph.
                        if (!first) out += "\\par ";
                        Paragraph(out, it.currentBlock(), true);
                        first = false;
                    }
                }
                // A covered place has no text but still needs its \cell to keep the count right.
                if (first) out += "\\pard\\intbl ";
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        // Takes the following text out of the table, as \intbl would otherwise remain in force.
        out += "\\pard\n";
    }

    const QTextDocument& document_;
    std::vector<QString> fonts_;
    std::vector<QRgb> colors_;
};

// ---------------------------------------------------------------- reader

constexpr int kMaxDepth = 256;
// The limits from here on bound what a file can make the reader store; input beyond them is
// dropped or clamped and reading goes on.
constexpr int kMaxWordLength = 32;
// Ten digits are enough for a 32-bit value and cannot overflow the 64-bit number they are added up
// in.
constexpr int kMaxDigits = 10;
constexpr int kMaxColumns = 63;
constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 4096;
constexpr int kMaxFontPoints = 1638;
constexpr int kMaxReadBorderTwips = 255;
constexpr int kMaxPictureScale = 1000;

// Where the characters of the current group go. It is part of CharState, so a group's destination
// ends with the group and nested groups inherit it.
enum class Destination { Text, Skip, FontTable, ColorTable, Picture };

// The state a brace saves and restores. -1 for font, color and background, and 0 for halfPoints,
// mean that nothing was given, and Format() then leaves the property unset.
struct CharState {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 0;
    int font = -1;
    int color = -1;
    int background = -1;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

// Text of one format, or a single picture. A picture's text is the object replacement character
// and its format is an image format, so text must not be appended to it.
struct Run {
    QString text;
    QTextCharFormat format;
    bool picture = false;
};

// A paragraph being gathered or waiting in a cell. With no runs it is an empty paragraph, which
// \par does keep.
struct Para {
    Qt::Alignment alignment = Qt::AlignLeft;
    bool pageBreak = false;
    std::vector<Run> runs;
};

using Cell = std::vector<Para>;

// One side of a cell's border as its definition gives it.
struct Line {
    bool shown = false;
    QTextFrameFormat::BorderStyle style = QTextFrameFormat::BorderStyle_Solid;
    int twips = 0;
    int color = -1;
};

// What a row definition says of one cell, up to its \cellx.
struct CellDef {
    // The cell's right edge in twips as \cellx gave it; the left edge is the right edge of the
    // cell before. Meaningful only with hasRight.
    long long right = 0;
    bool hasRight = false;
    int background = -1;
    std::array<Line, std::size(kSides)> lines{};
    bool mergeFirst = false, merge = false, mergeDownFirst = false, mergeDown = false;
};

// A row's texts and definitions, paired by index. A file can give different numbers of the two, so
// code must check defs.size() before using an index from cells.
struct RowData {
    std::vector<Cell> cells;
    std::vector<CellDef> defs;
};

// A cell of the table being made: where it goes, what it spans, and the text of the places
// merged into it, its own first.
struct Placed {
    // rows is 0 for a cell that joined the one above it; Layout() removes such entries before it
    // returns.
    int row = 0, column = 0, rows = 1, columns = 1;
    // def and contents point into Reader::rows_, or at Layout()'s static default, so rows_ must
    // not change while Placed entries are in use.
    const CellDef* def = nullptr;
    std::vector<const Cell*> contents;
};

// What one \pict group has given so far. nibble holds the first half of a byte until its second
// digit comes, -1 when there is none; a goal of 0 means that none was given.
struct PictureData {
    enum Kind { None, Png, Jpeg } kind = None;
    QByteArray bytes;
    int nibble = -1;
    long long goalWidth = 0, goalHeight = 0;
    int scaleX = 100, scaleY = 100;
};

// The value of a hex digit in either case, -1 for any other character.
int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One reader takes one RTF text: position, tables and half-read paragraph are members that are
// never reset for a second call.
class Reader {
public:
    explicit Reader(QTextCursor& cursor) : cursor_(cursor) {}

    // False when the bytes do not begin as RTF, with nothing inserted, and also when they end
    // before the outermost group closes; in that case what was read up to there has been inserted.
    // In {\rtf1 a{\b b}c} the inner brace saves the plain state, so "a", "b" and "c" become three
    // runs, the middle one bold.
    bool Read(const QByteArray& bytes)
    {
        if (!bytes.startsWith("{\\rtf")) return false;
        data_ = bytes.constData();
        size_ = bytes.size();
        bool closed = false;
        while (pos_ < size_ && !closed) {
            const char c = data_[pos_++];
            if (c == '{') {
                // SkipGroup() consumes the closing brace too, so the skipped group leaves neither
                // a stack entry nor an unmatched end.
                if (stack_.size() >= kMaxDepth) {
                    SkipGroup();
                    continue;
                }
                stack_.push_back(state_);
            } else if (c == '}') {
                // Must come before the state is restored: it stores a name only while the
                // destination is still the font table, and an entry may end with its brace instead
                // of a semicolon.
                EndFontName();
                if (stack_.empty()) break;
                // Groups nested inside a picture inherit its destination, so the picture is
                // complete only at the brace that leads back to a different one.
                const bool picture = state_.destination == Destination::Picture &&
                                     stack_.back().destination != Destination::Picture;
                state_ = stack_.back();
                stack_.pop_back();
                if (picture) EndPicture();
                closed = stack_.empty();
            } else if (c == '\\')
                Control();
            else if (c == '\r' || c == '\n')
                continue;
            else if (state_.destination == Destination::Picture)
                PictureByte(c);
            else
                Char(QChar(uchar(c)));
        }
        // The last paragraph often has no \par; false keeps an empty paragraph from being added in
        // its place.
        EndParagraph(false);
        // A table is placed when something follows it; one at the very end has nothing after it
        // and is placed here.
        FlushTable();
        return closed;
    }

private:
    // Skips a group too deep to read, with everything nested in it.
    void SkipGroup()
    {
        // Starts at 1 because Read() has already consumed the group's opening brace.
        int depth = 1;
        while (pos_ < size_ && depth > 0) {
            const char c = data_[pos_++];
            // Steps over the character after a backslash, so that \{ and \} are not counted as
            // braces.
            if (c == '\\' && pos_ < size_)
                ++pos_;
            else if (c == '{')
                ++depth;
            else if (c == '}')
                --depth;
        }
    }

    void Control()
    {
        if (pos_ >= size_) return;
        const char first = data_[pos_];
        if (!std::isalpha(uchar(first))) {
            ++pos_;
            Symbol(first);
            return;
        }
        // Holds at most one letter more than the limit, just enough to recognise an overlong word
        // without storing it all.
        QByteArray word;
        while (pos_ < size_ && std::isalpha(uchar(data_[pos_]))) {
            // A word longer than any RTF word is read to its end and ignored.
            if (word.size() < kMaxWordLength + 1) word += data_[pos_];
            ++pos_;
        }
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
        // A minus belongs to the word only when a digit follows; otherwise it stays in the data
        // and is read as text.
        if (pos_ < size_ && data_[pos_] == '-' && pos_ + 1 < size_ && std::isdigit(uchar(data_[pos_ + 1]))) {
            negative = true;
            ++pos_;
        }
        int digits = 0;
        while (pos_ < size_ && std::isdigit(uchar(data_[pos_]))) {
            if (digits++ < kMaxDigits) param = param * 10 + (data_[pos_] - '0');
            ++pos_;
            hasParam = true;
        }
        // One space after a control word is its delimiter and is swallowed; a second one is text.
        if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
        // Tested after the parameter and the delimiter are consumed, so that they do not turn up
        // as text.
        if (word.size() > kMaxWordLength) return;
        param = std::clamp(negative ? -param : param, -2147483648LL, 2147483647LL);
        Word(word, hasParam, int(param));
    }

    void Symbol(char c)
    {
        switch (c) {
        case '\\':
        case '{':
        case '}':
            Char(QChar(c));
            break;
        case '~':
            Char(QChar(QChar::Nbsp));
            break;
        case '_':
            Char(QChar('-'));
            break;
        case '*':
            // \* marks a destination that a reader may ignore if it does not know it. The group is
            // skipped unless the word after it, such as \shppict, sets the destination again.
            state_.destination = Destination::Skip;
            break;
        case '\'':
            Hex();
            break;
        case '\r':
        case '\n':
            EndParagraph(false);
            break;
        default:
            break;
        }
    }

    void Hex()
    {
        if (pos_ + 2 > size_) {
            pos_ = size_;
            return;
        }
        bool ok = false;
        const int value = QByteArray(data_ + pos_, 2).toInt(&ok, 16);
        pos_ += 2;
        if (skip_ > 0) {
            --skip_;
            return;
        }
        // The byte's value is used as the character's code, so \'e9 gives U+00E9.
        if (ok) Char(QChar(value));
    }

    // Acts on one control word. The order matters: words that set a destination come first, then
    // \bin, whose data must be stepped over in any destination, then the words of the current
    // destination, and last the formatting of text.
    void Word(const QByteArray& w, bool hasParam, int param)
    {
        // For switches such as \b: on without a parameter or with one other than 0, so \b0 turns
        // bold off.
        const bool on = !hasParam || param != 0;
        // Groups whose contents are not body text. \nonshppict is among them because it repeats,
        // for older readers, the picture that \shppict holds; reading both would insert it twice.
        // A field's instruction is skipped while its result is read as text.
        static const char* const kSkipped[] = {
            "stylesheet", "info",   "header",  "headerl",   "headerr", "headerf", "footer",
            "footerl",    "footerr", "footerf",   "footnote", "object",   "fldinst", "pntext",  "pntxtb",
            "pntxta",     "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl",
            "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "shp", "nonshppict",
            "bkmkstart", "bkmkend", "private", "userprops", "docvar", "template"};
        for (const char* skipped : kSkipped)
            if (w == skipped) {
                state_.destination = Destination::Skip;
                return;
            }
        if (w == "shppict") {
            // Word's picture of a shape: the picture is read where the group around it is read.
            if (!stack_.empty() && stack_.back().destination == Destination::Text) state_.destination = Destination::Text;
            return;
        }
        if (w == "pict") {
            // A picture nested in a picture's group is skipped; the outer one is read.
            if (state_.destination == Destination::Picture) {
                state_.destination = Destination::Skip;
            } else if (state_.destination == Destination::Text) {
                state_.destination = Destination::Picture;
                picture_ = {};
            }
            return;
        }
        if (w == "fonttbl") {
            state_.destination = Destination::FontTable;
            return;
        }
        if (w == "colortbl") {
            state_.destination = Destination::ColorTable;
            pendingColor_ = {};
            colorSet_ = false;
            return;
        }
        if (w == "bin") {
            // Binary data: its length is only believed as far as the bytes go.
            const qsizetype length = hasParam && param > 0 ? std::min<qsizetype>(param, size_ - pos_) : 0;
            // Raw bytes are taken only on a byte boundary, not while half a hex byte is pending.
            if (state_.destination == Destination::Picture && picture_.nibble < 0)
                picture_.bytes.append(data_ + pos_, length);
            // The data is passed over even when it is not kept, as a brace or backslash in it
            // would otherwise be read as RTF.
            pos_ += length;
            return;
        }
        if (state_.destination == Destination::ColorTable) {
            const int value = std::clamp(param, 0, 255);
            if (w == "red") pendingColor_[0] = value;
            if (w == "green") pendingColor_[1] = value;
            if (w == "blue") pendingColor_[2] = value;
            colorSet_ = colorSet_ || w == "red" || w == "green" || w == "blue";
            return;
        }
        if (state_.destination == Destination::FontTable) {
            if (w == "f" && hasParam) {
                // Stores a name that had no closing semicolon under its own number before fontNo_
                // is replaced.
                EndFontName();
                fontNo_ = param;
            }
            return;
        }
        if (state_.destination == Destination::Picture) {
            PictureWord(w, hasParam, param);
            return;
        }
        // Stands below the destination words and \bin, which have to be seen even in a skipped
        // group.
        if (state_.destination == Destination::Skip) return;
        if (CellWord(w, hasParam, param)) return;

        if (w == "par")
            EndParagraph(true);
        else if (w == "line")
            Char(QChar(QChar::LineSeparator));
        else if (w == "tab")
            Char(QChar('\t'));
        else if (w == "emdash")
            Char(QChar(0x2014));
        else if (w == "endash")
            Char(QChar(0x2013));
        else if (w == "bullet")
            Char(QChar(0x2022));
        else if (w == "lquote")
            Char(QChar(0x2018));
        else if (w == "rquote")
            Char(QChar(0x2019));
        else if (w == "ldblquote")
            Char(QChar(0x201C));
        else if (w == "rdblquote")
            Char(QChar(0x201D));
        else if (w == "u" && hasParam) {
            // The cast turns a negative parameter back into its UTF-16 unit: -10179 becomes
            // 0xD83D. The skip count is set afterwards, or Char() would drop this very character
            // as a fallback.
            Char(QChar(ushort(param)));
            skip_ = state_.unicodeSkip;
        } else if (w == "uc" && hasParam)
            state_.unicodeSkip = std::clamp(param, 0, 8);
        else if (w == "plain") {
            const CharState reset;
            state_.bold = reset.bold;
            state_.italic = reset.italic;
            state_.underline = reset.underline;
            state_.halfPoints = reset.halfPoints;
            state_.font = reset.font;
            state_.color = reset.color;
            state_.background = reset.background;
        } else if (w == "b")
            state_.bold = on;
        else if (w == "i")
            state_.italic = on;
        else if (w == "ul")
            state_.underline = on;
        else if (w == "ulnone")
            state_.underline = false;
        else if (w == "fs" && hasParam)
            state_.halfPoints = std::clamp(param, 0, kMaxFontPoints * 2);
        else if (w == "f" && hasParam)
            state_.font = param;
        else if (w == "cf" && hasParam)
            state_.color = param;
        else if ((w == "highlight" || w == "cb" || w == "chcbpat") && hasParam)
            state_.background = param;
        else if (w == "pard") {
            para_.alignment = Qt::AlignLeft;
            para_.pageBreak = false;
            // Each paragraph is outside a table until its own \intbl says otherwise. The rows
            // gathered are kept for now: a following row continues the table, and text outside
            // ends it.
            inTable_ = false;
            border_ = -1;
        } else if (w == "ql")
            para_.alignment = Qt::AlignLeft;
        else if (w == "qr")
            para_.alignment = Qt::AlignRight;
        else if (w == "qc")
            para_.alignment = Qt::AlignHCenter;
        else if (w == "qj")
            para_.alignment = Qt::AlignJustify;
        else if (w == "page" || w == "pagebb")
            para_.pageBreak = true;
        else if (w == "intbl")
            inTable_ = true;
        else if (w == "cell")
            EndCell();
        else if (w == "row")
            EndRow();
    }

    // The words of a row definition; false for any other word.
    bool CellWord(const QByteArray& w, bool hasParam, int param)
    {
        if (w == "trowd") {
            // Definitions last until the next \trowd, so a row without its own takes those of the
            // row before.
            rowDefs_.clear();
            def_ = {};
            border_ = -1;
        } else if (w == "cellx") {
            def_.right = param;
            def_.hasRight = hasParam;
            // \cellx closes the definition gathered so far. Those beyond the column limit are
            // dropped, as EndCell() does with the cells.
            if (int(rowDefs_.size()) < kMaxColumns) rowDefs_.push_back(def_);
            def_ = {};
            border_ = -1;
        } else if (w == "clcbpat" && hasParam) {
            def_.background = param;
        } else if (w == "clmgf") {
            def_.mergeFirst = true;
        } else if (w == "clmrg") {
            def_.merge = true;
        } else if (w == "clvmgf") {
            def_.mergeDownFirst = true;
        } else if (w == "clvmrg") {
            def_.mergeDown = true;
        } else if (w.startsWith("clbrdr")) {
            // Unset first, so that the words after a side not in kSides do not change the side
            // named before it.
            border_ = -1;
            for (size_t i = 0; i < std::size(kSides); ++i)
                if (w == kSides[i].word) {
                    border_ = int(i);
                    // Naming a side again starts it afresh. From \clbrdrt\brdrs\brdrw15\brdrcf1
                    // entry 0 becomes a shown solid line of 15 twips in colour 1.
                    def_.lines[i] = {};
                }
        } else if (w.startsWith("brdr") || w.startsWith("trbrdr") || w == "box") {
            BorderWord(w, hasParam, param);
        } else {
            return false;
        }
        return true;
    }

    // A border word belongs to the cell side named last; the borders of paragraphs and rows are
    // not read.
    void BorderWord(const QByteArray& w, bool hasParam, int param)
    {
        static const char* const kOtherBorders[] = {"brdrt", "brdrb", "brdrl", "brdrr", "brdrbtw", "brdrbar", "box"};
        for (const char* other : kOtherBorders)
            if (w == other) border_ = -1;
        if (w.startsWith("trbrdr")) border_ = -1;
        // With no cell side open the word describes a border that is not read, and is dropped.
        if (border_ < 0) return;
        Line& line = def_.lines[size_t(border_)];
        if (w == "brdrw") {
            // A width alone does not make the line visible; that takes a word for the kind of
            // line.
            line.twips = hasParam ? std::clamp(param, 0, kMaxReadBorderTwips) : 0;
        } else if (w == "brdrcf") {
            line.color = hasParam ? param : -1;
        } else if (w == "brdrnone" || w == "brdrnil") {
            line.shown = false;
        } else if (w != "brdrsp" && w != "brdrframe") {
            // Any other line kind is drawn, plain where Qt has no such line.
            line.shown = true;
            line.style = QTextFrameFormat::BorderStyle_Solid;
            for (const LineStyle& kind : kLineStyles)
                if (w == kind.word) line.style = kind.style;
        }
    }

    void PictureWord(const QByteArray& w, bool hasParam, int param)
    {
        // The kind works as a gate: a picture in a format other than these two keeps None and is
        // dropped by EndPicture().
        if (w == "pngblip")
            picture_.kind = PictureData::Png;
        else if (w == "jpegblip")
            picture_.kind = PictureData::Jpeg;
        else if (w == "picwgoal" && hasParam)
            picture_.goalWidth = param;
        else if (w == "pichgoal" && hasParam)
            picture_.goalHeight = param;
        else if (w == "picscalex" && hasParam)
            picture_.scaleX = param;
        else if (w == "picscaley" && hasParam)
            picture_.scaleY = param;
        // \picw and \pich are not needed: the picture's own data says its size.
    }

    void PictureByte(char c)
    {
        const int value = HexValue(c);
        // Spaces and other characters between the digits are passed over without disturbing a
        // pending half byte.
        if (value < 0) return;
        if (picture_.nibble < 0) {
            picture_.nibble = value;
        } else {
            picture_.bytes += char(picture_.nibble << 4 | value);
            picture_.nibble = -1;
        }
    }

    // The size the picture is shown at: the goal size scaled, when it is one the picture can
    // have and differs from the picture's own.
    static void ShownSize(QTextImageFormat& format, const QImage& image, const PictureData& picture)
    {
        // For one dimension: a goal of 3000 twips is 200 pixels, and at a scale of 50 per cent
        // 100. Without a goal the image's own size is scaled, and a result outside 1 to
        // kMaxPictureSide falls back to the own size.
        const auto shown = [](long long goal, int scale, int own) {
            const double pixels = (goal > 0 ? goal / kTwipsPerPixel : own) * scale / 100.0;
            return pixels >= 1 && pixels <= kMaxPictureSide ? pixels : double(own);
        };
        if (picture.scaleX < 1 || picture.scaleX > kMaxPictureScale || picture.scaleY < 1 ||
            picture.scaleY > kMaxPictureScale)
            return;
        const double width = shown(picture.goalWidth, picture.scaleX, image.width());
        const double height = shown(picture.goalHeight, picture.scaleY, image.height());
        // A difference under half a pixel is rounding from twips. The format then gets no explicit
        // size, and the picture is shown at its own.
        if (std::abs(width - image.width()) < 0.5 && std::abs(height - image.height()) < 0.5) return;
        format.setWidth(width);
        format.setHeight(height);
    }

    void EndPicture()
    {
        // Takes the data out and leaves picture_ empty in one step, so each return below is clean
        // for the next picture.
        const PictureData picture = std::exchange(picture_, {});
        if (picture.kind == PictureData::None) return;
        // An odd last half byte is no byte: what decodes is what the data holds.
        const QImage image = DecodePictureData(picture.bytes);
        if (image.isNull()) return;
        QTextDocument& document = *cursor_.document();
        if (!namer_) namer_.emplace(document);
        QTextImageFormat format;
        format.setName(namer_->Next());
        // The bytes themselves decide whether this is a JPEG, not the word the file used; for
        // other pictures none are handed over.
        PutDocumentPicture(document, format.name(), image, IsJpegData(picture.bytes) ? picture.bytes : QByteArray());
        format.setVerticalAlignment(QTextCharFormat::AlignBaseline);
        ShownSize(format, image, picture);
        // Pictures do not pass through Char(), so a table before this one has to be ended here
        // too.
        BeforeText();
        para_.runs.push_back({QString(QChar::ObjectReplacementCharacter), format, true});
    }

    void Char(QChar c)
    {
        // Counted before the destination is looked at, so fallback characters are used up wherever
        // they stand.
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (state_.destination) {
        case Destination::Skip:
        case Destination::Picture:
            return;
        case Destination::FontTable:
            if (c == ';')
                EndFontName();
            else if (fontName_.size() < 256)
                fontName_ += c;
            return;
        // Gathers nothing but semicolons; the components come through Word(). In
        // ";\red255\green0\blue0;" the first semicolon adds an invalid colour as entry 0 and the
        // second adds red as entry 1.
        case Destination::ColorTable:
            if (c == ';') {
                // An entry with no components is the automatic colour.
                if (colors_.size() < kMaxColors)
                    colors_.push_back(colorSet_ ? QColor(pendingColor_[0], pendingColor_[1], pendingColor_[2])
                                                : QColor());
                pendingColor_ = {};
                colorSet_ = false;
            }
            return;
        case Destination::Text:
            break;
        }
        BeforeText();
        const QTextCharFormat format = Format();
        // A new run begins where the format changes or after a picture, so text of one format read
        // in pieces still makes one run.
        if (para_.runs.empty() || para_.runs.back().picture || para_.runs.back().format != format)
            para_.runs.push_back({{}, format});
        para_.runs.back().text += c;
    }

    // Text outside a table ends the table before it.
    void BeforeText()
    {
        // The row is closed first, so that a row lacking its \row is part of the table placed
        // next.
        if (!inTable_ && !row_.empty()) EndRow();
        if (!inTable_ && !rows_.empty()) FlushTable();
    }

    void EndFontName()
    {
        // Called at a semicolon, at a closing brace and at the next \f. The first call clears
        // fontNo_, so a later one for the same entry does nothing.
        if (state_.destination != Destination::FontTable || fontNo_ < 0) return;
        const QString name = fontName_.trimmed();
        if (!name.isEmpty() && fonts_.size() < kMaxFonts) fonts_[fontNo_] = name;
        fontName_.clear();
        fontNo_ = -1;
    }

    QColor ColorAt(int index) const
    {
        // An invalid colour stands for no colour: for -1, for an index past the table and for the
        // automatic entry. Callers test isValid() and then set no property.
        if (index < 0 || index >= int(colors_.size())) return {};
        return colors_[size_t(index)];
    }

    QTextCharFormat Format() const
    {
        QTextCharFormat f;
        // Weight, italic and underline are set even when off, while size, family and colours are
        // set only when the file gives usable ones.
        f.setFontWeight(state_.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(state_.italic);
        f.setFontUnderline(state_.underline);
        if (state_.halfPoints > 0) f.setFontPointSize(state_.halfPoints / 2.0);
        const auto font = fonts_.find(state_.font);
        if (font != fonts_.end()) f.setFontFamilies({font->second});
        if (const QColor c = ColorAt(state_.color); c.isValid()) f.setForeground(c);
        if (const QColor c = ColorAt(state_.background); c.isValid()) f.setBackground(c);
        return f;
    }

    void EndParagraph(bool explicitEnd)
    {
        // \par passes true and keeps an empty paragraph; the other callers pass false and end only
        // one that has runs.
        if (!explicitEnd && para_.runs.empty()) return;
        if (inTable_) {
            cell_.push_back(std::move(para_));
        } else {
            // Everything before this paragraph has to be in the document first; an empty paragraph
            // outside the table ends it as well.
            if (!row_.empty()) EndRow();
            FlushTable();
            Insert(para_);
        }
        para_.runs.clear();
        // The page break belongs to one paragraph, while the alignment carries over to the next
        // until \pard.
        para_.pageBreak = false;
    }

    void EndCell()
    {
        // An empty cell gets one empty paragraph, so a finished cell is never without one. After
        // "a\par" with no more text, the empty remainder is not added.
        if (!para_.runs.empty() || cell_.empty()) cell_.push_back(para_);
        para_.runs.clear();
        if (int(row_.size()) < kMaxColumns) row_.push_back(std::move(cell_));
        cell_.clear();
    }

    void EndRow()
    {
        // Text after the last \cell becomes a cell of its own and is not lost.
        if (!cell_.empty() || !para_.runs.empty()) EndCell();
        // The definitions are copied, not moved, because the next row may use them again.
        if (!row_.empty()) rows_.push_back({std::move(row_), rowDefs_});
        row_.clear();
    }

    static void InsertRun(QTextCursor& cursor, const Run& run)
    {
        if (run.picture)
            cursor.insertImage(run.format.toImageFormat());
        else
            cursor.insertText(run.text, run.format);
    }

    void StartBlock(const Para& para)
    {
        QTextBlockFormat format;
        format.setAlignment(para.alignment);
        if (para.pageBreak) format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // The first paragraph formats the block the cursor is already in; the later ones open a
        // new block each.
        if (started_)
            cursor_.insertBlock(format);
        else
            cursor_.setBlockFormat(format);
        started_ = true;
    }

    void Insert(const Para& para)
    {
        StartBlock(para);
        for (const Run& run : para.runs) InsertRun(cursor_, run);
    }

    // Places the cells read on a grid. When every row gives each of its cells a right edge,
    // growing left to right, the grid's columns lie between all the edges of the table and a
    // cell spans the columns between its left and right edges (a cell that Word widened in
    // place of merging); otherwise each cell takes one column. Cells marked as merged into the
    // cell before them or above them join it. The number of columns.
    int Layout(std::vector<Placed>& placed) const
    {
        // Static because the Placed entries keep its address after this method returns.
        static const CellDef kNoDef;
        bool edgesAgree = true;
        std::vector<long long> edges;
        for (const RowData& row : rows_) {
            // One row with a different count, a missing edge or an edge that does not grow
            // switches the whole table to one column per cell.
            edgesAgree = edgesAgree && row.defs.size() == row.cells.size();
            for (size_t i = 0; i < row.defs.size() && edgesAgree; ++i) {
                edgesAgree = row.defs[i].hasRight && (i == 0 || row.defs[i].right > row.defs[i - 1].right);
                edges.push_back(row.defs[i].right);
            }
        }
        std::sort(edges.begin(), edges.end());
        edges.erase(std::unique(edges.begin(), edges.end()), edges.end());
        edgesAgree = edgesAgree && int(edges.size()) <= kMaxColumns;
        // The grid column that ends at an edge. With rows ending at 3000, 6000, 9000 and at 6000,
        // 9000, the edge 6000 gives 1: the second row's first cell spans columns 0 and 1, and its
        // next cell starts at 2.
        const auto column = [&](long long edge) {
            return int(std::lower_bound(edges.begin(), edges.end(), edge) - edges.begin());
        };

        int columns = 1;
        // Cells open to a merge from below, by their first column.
        std::map<int, size_t> open;
        for (size_t r = 0; r < rows_.size(); ++r) {
            const RowData& row = rows_[r];
            const size_t rowStart = placed.size();
            // The index in placed of the cell that \clmrg cells join, SIZE_MAX when none is open.
            size_t across = SIZE_MAX;
            for (size_t i = 0; i < row.cells.size(); ++i) {
                const CellDef& def = i < row.defs.size() ? row.defs[i] : kNoDef;
                int first = int(i), last = int(i);
                if (edgesAgree) {
                    first = i == 0 ? 0 : column(row.defs[i - 1].right) + 1;
                    last = column(def.right);
                }
                columns = std::max(columns, last + 1);
                // A cell marked as merged with no open first cell before it is placed as an
                // ordinary cell, so its text is kept.
                if (def.merge && across != SIZE_MAX) {
                    // The span is stretched to this cell's last column: a cell starting at column
                    // 1 joined by one ending at 3 is 3 columns wide.
                    placed[across].columns = last + 1 - placed[across].column;
                    placed[across].contents.push_back(&row.cells[i]);
                    continue;
                }
                across = def.mergeFirst ? placed.size() : SIZE_MAX;
                placed.push_back({int(r), first, 1, last - first + 1, &def, {&row.cells[i]}});
            }
            std::map<int, size_t> next;
            // Merges downwards wait until the row is complete, because merges across have changed
            // the widths compared here.
            for (size_t k = rowStart; k < placed.size(); ++k) {
                Placed& cell = placed[k];
                const auto above = open.find(cell.column);
                // Start and width must both match, as a merged area has to be a rectangle. A cell
                // that does not fit stays on its own, text included.
                if (cell.def->mergeDown && above != open.end() && placed[above->second].columns == cell.columns) {
                    Placed& top = placed[above->second];
                    ++top.rows;
                    top.contents.insert(top.contents.end(), cell.contents.begin(), cell.contents.end());
                    // Marked now and erased at the end: open and next hold indices into placed,
                    // which an erase here would shift.
                    cell.rows = 0;
                    // Passes the top cell on rather than this one, so a third row joins it too:
                    // one \clvmgf with two \clvmrg below it ends with rows 3.
                    next[cell.column] = above->second;
                } else if (cell.def->mergeDownFirst) {
                    // Cells not entered in next are closed to merging, so a merge cannot reach
                    // across a row that takes no part in it.
                    next[cell.column] = k;
                }
            }
            open = std::move(next);
        }
        placed.erase(std::remove_if(placed.begin(), placed.end(), [](const Placed& p) { return p.rows == 0; }),
                     placed.end());
        return columns;
    }

    QTextTableCellFormat CellFormat(QTextTableCellFormat format, const CellDef& def) const
    {
        if (const QColor color = ColorAt(def.background); color.isValid()) format.setBackground(color);
        for (size_t i = 0; i < std::size(kSides); ++i) {
            const Line& line = def.lines[i];
            const Side& side = kSides[i];
            // A line that is shown is at least one pixel wide, even with no width given: 30 twips
            // make 2 pixels, 5 twips 1. A side not shown is written as width 0, not left unset.
            format.setProperty(side.width, line.shown ? std::max(1.0, std::round(line.twips / kTwipsPerPixel)) : 0.0);
            format.setProperty(side.style, line.shown ? line.style : QTextFrameFormat::BorderStyle_None);
            if (const QColor color = ColorAt(line.color); line.shown && color.isValid())
                format.setProperty(side.brush, QBrush(color));
        }
        return format;
    }

    void FlushTable()
    {
        if (rows_.empty()) return;
        std::vector<Placed> placed;
        const int columns = Layout(placed);
        // The cells draw their own borders, as the editor's tables do.
        QTextTableFormat tableFormat;
        tableFormat.setBorder(0);
        tableFormat.setBorderCollapse(true);
        tableFormat.setCellSpacing(0);
        tableFormat.setCellPadding(2);
        // The table splits the block at the cursor: the paragraphs read before stay before it.
        QTextTable* table = cursor_.insertTable(int(rows_.size()), columns, tableFormat);
        // Merged while empty, so that no cell's text moves.
        for (const Placed& p : placed)
            if (p.rows > 1 || p.columns > 1) table->mergeCells(p.row, p.column, p.rows, p.columns);
        for (const Placed& p : placed) {
            QTextTableCell cell = table->cellAt(p.row, p.column);
            // The definition is laid over the format the cell already has, so the properties set
            // by the table and its merges are kept.
            cell.setFormat(CellFormat(cell.format().toTableCellFormat(), *p.def));
            QTextCursor inCell = cell.firstCursorPosition();
            bool first = true;
            for (const Cell* content : p.contents)
                for (const Para& para : *content) {
                    // A merged place adds its text, not its empty paragraph.
                    if (content != p.contents.front() && para.runs.empty()) continue;
                    QTextBlockFormat format;
                    format.setAlignment(para.alignment);
                    // A new cell already has one empty block. The first paragraph uses it, as
                    // inserting one would leave an empty line on top.
                    if (first)
                        inCell.setBlockFormat(format);
                    else
                        inCell.insertBlock(format);
                    first = false;
                    for (const Run& run : para.runs) InsertRun(inCell, run);
                }
        }
        // Moves from the end of the last cell to the block after the table, where reading goes on.
        cursor_ = table->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        // The Placed entries point into these rows, so they are cleared only once the cells are
        // filled.
        rows_.clear();
        // The block Qt keeps after a table takes the next paragraph.
        started_ = false;
    }

    QTextCursor& cursor_;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype pos_ = 0;
    CharState state_;
    // One entry for each open group: the state around it, to be restored at its closing brace.
    std::vector<CharState> stack_;
    int skip_ = 0;
    std::map<int, QString> fonts_;
    int fontNo_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    std::array<int, 3> pendingColor_{};
    // Whether the entry being read named any component, which tells black from the automatic
    // colour.
    bool colorSet_ = false;
    // The paragraph and inTable_ are not part of CharState: a closing brace does not undo \qc or
    // \intbl, but \pard does.
    Para para_;
    bool inTable_ = false;
    Cell cell_;
    std::vector<Cell> row_;
    std::vector<RowData> rows_;
    std::vector<CellDef> rowDefs_;
    CellDef def_;
    // The side of def_ that border words describe, -1 when none.
    int border_ = -1;
    PictureData picture_;
    std::optional<PictureNamer> namer_;
    // Whether the block at the cursor is already taken by a paragraph; false at the start and
    // again after each table.
    bool started_ = false;
};

} // namespace

QByteArray Write(const QTextDocument& document) { return Writer(document).Document(); }

// The edit block makes the whole insertion one undo step. It is closed before the result is
// returned, also when reading fails.
bool Read(const QByteArray& bytes, QTextCursor& cursor)
{
    cursor.beginEditBlock();
    const bool ok = Reader(cursor).Read(bytes);
    cursor.endEditBlock();
    return ok;
}

} // namespace rtf
