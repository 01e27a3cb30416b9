#include "RtfFormat.h"

#include <QColor>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <vector>

namespace rtf {

namespace {

// ---------------------------------------------------------------- writer

class Writer {
public:
    QByteArray Document(const QTextDocument& document)
    {
        QByteArray body;
        QTextFrame* root = document.rootFrame();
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
        const QRgb rgb = color.rgb() & 0xFFFFFF;
        const auto found = std::find(colors_.begin(), colors_.end(), rgb);
        if (found != colors_.end()) return int(found - colors_.begin()) + 1;
        colors_.push_back(rgb);
        return int(colors_.size());
    }

    void Paragraph(QByteArray& out, const QTextBlock& block, bool inTable)
    {
        const QTextBlockFormat format = block.blockFormat();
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
        out += ' ';
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            const QTextCharFormat f = fragment.charFormat();
            out += "{\\f" + QByteArray::number(Font(f.font().family()));
            const double points = f.font().pointSizeF();
            if (points > 0) out += "\\fs" + QByteArray::number(qRound(points * 2));
            if (f.font().bold()) out += "\\b";
            if (f.font().italic()) out += "\\i";
            if (f.font().underline()) out += "\\ul";
            if (f.foreground().style() != Qt::NoBrush) out += "\\cf" + QByteArray::number(Color(f.foreground().color()));
            if (f.background().style() != Qt::NoBrush)
                out += "\\highlight" + QByteArray::number(Color(f.background().color()));
            out += ' ';
            Text(out, fragment.text());
            out += '}';
        }
    }

    void Table(QByteArray& out, const QTextTable& table)
    {
        const int columns = std::max(1, table.columns());
        const int width = 9000 / columns;
        for (int r = 0; r < table.rows(); ++r) {
            out += "\\trowd\\trgaph108";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                const QColor background = cell.format().background().color();
                if (cell.format().background().style() != Qt::NoBrush)
                    out += "\\clcbpat" + QByteArray::number(Color(background));
                out += "\\cellx" + QByteArray::number((c + 1) * width);
            }
            out += '\n';
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table.cellAt(r, c);
                bool first = true;
                // A cell covered by a merge keeps its place, empty.
                if (cell.row() == r && cell.column() == c) {
                    for (auto it = cell.begin(); !it.atEnd(); ++it) {
                        if (!it.currentBlock().isValid()) continue;
                        if (!first) out += "\\par ";
                        Paragraph(out, it.currentBlock(), true);
                        first = false;
                    }
                }
                if (first) out += "\\pard\\intbl ";
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
        out += "\\pard\n";
    }

    std::vector<QString> fonts_;
    std::vector<QRgb> colors_;
};

// ---------------------------------------------------------------- reader

constexpr int kMaxDepth = 256;
constexpr int kMaxWordLength = 32;
constexpr int kMaxDigits = 10;
constexpr int kMaxColumns = 63;
constexpr int kMaxFonts = 4096;
constexpr int kMaxColors = 4096;
constexpr int kMaxFontPoints = 1638;

enum class Destination { Text, Skip, FontTable, ColorTable };

struct CharState {
    bool bold = false, italic = false, underline = false;
    int halfPoints = 0;
    int font = -1;
    int color = -1;
    int background = -1;
    int unicodeSkip = 1;
    Destination destination = Destination::Text;
};

struct Run {
    QString text;
    QTextCharFormat format;
};

struct Para {
    Qt::Alignment alignment = Qt::AlignLeft;
    bool pageBreak = false;
    std::vector<Run> runs;
};

using Cell = std::vector<Para>;
using Row = std::vector<Cell>;

class Reader {
public:
    explicit Reader(QTextCursor& cursor) : cursor_(cursor) {}

    bool Read(const QByteArray& bytes)
    {
        if (!bytes.startsWith("{\\rtf")) return false;
        data_ = bytes.constData();
        size_ = bytes.size();
        bool closed = false;
        while (pos_ < size_ && !closed) {
            const char c = data_[pos_++];
            if (c == '{') {
                if (stack_.size() >= kMaxDepth) {
                    SkipGroup();
                    continue;
                }
                stack_.push_back(state_);
            } else if (c == '}') {
                EndFontName();
                if (stack_.empty()) break;
                state_ = stack_.back();
                stack_.pop_back();
                closed = stack_.empty();
            } else if (c == '\\')
                Control();
            else if (c == '\r' || c == '\n')
                continue;
            else
                Char(QChar(uchar(c)));
        }
        EndParagraph(false);
        FlushTable();
        return closed;
    }

private:
    // Skips a group too deep to read, with everything nested in it.
    void SkipGroup()
    {
        int depth = 1;
        while (pos_ < size_ && depth > 0) {
            const char c = data_[pos_++];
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
        QByteArray word;
        while (pos_ < size_ && std::isalpha(uchar(data_[pos_]))) {
            // A word longer than any RTF word is read to its end and ignored.
            if (word.size() < kMaxWordLength + 1) word += data_[pos_];
            ++pos_;
        }
        bool hasParam = false;
        bool negative = false;
        long long param = 0;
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
        if (pos_ < size_ && data_[pos_] == ' ') ++pos_;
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
        if (ok) Char(QChar(value));
    }

    void Word(const QByteArray& w, bool hasParam, int param)
    {
        const bool on = !hasParam || param != 0;
        static const char* const kSkipped[] = {
            "stylesheet", "info",   "pict",       "header",  "headerl",   "headerr", "headerf", "footer",
            "footerl",    "footerr", "footerf",   "footnote", "object",   "fldinst", "pntext",  "pntxtb",
            "pntxta",     "listtable", "listoverridetable", "rsidtbl", "generator", "filetbl", "revtbl",
            "themedata", "colorschememapping", "latentstyles", "datastore", "xmlnstbl", "shp", "nonshppict",
            "bkmkstart", "bkmkend", "private", "userprops", "docvar", "template"};
        for (const char* skipped : kSkipped)
            if (w == skipped) {
                state_.destination = Destination::Skip;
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
            const qsizetype skip = hasParam && param > 0 ? std::min<qsizetype>(param, size_ - pos_) : 0;
            pos_ += skip;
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
                EndFontName();
                fontNo_ = param;
            }
            return;
        }
        if (state_.destination == Destination::Skip) return;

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
        else if ((w == "highlight" || w == "cb") && hasParam)
            state_.background = param;
        else if (w == "pard") {
            para_.alignment = Qt::AlignLeft;
            para_.pageBreak = false;
            inTable_ = false;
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
        else if (w == "trowd")
            rowBackgrounds_.clear(), pendingBackground_ = -1;
        else if (w == "clcbpat" && hasParam)
            pendingBackground_ = param;
        else if (w == "cellx") {
            if (int(rowBackgrounds_.size()) < kMaxColumns) rowBackgrounds_.push_back(pendingBackground_);
            pendingBackground_ = -1;
        } else if (w == "cell")
            EndCell();
        else if (w == "row")
            EndRow();
    }

    void Char(QChar c)
    {
        if (skip_ > 0) {
            --skip_;
            return;
        }
        switch (state_.destination) {
        case Destination::Skip:
            return;
        case Destination::FontTable:
            if (c == ';')
                EndFontName();
            else if (fontName_.size() < 256)
                fontName_ += c;
            return;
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
        if (!inTable_ && !row_.empty()) EndRow();
        if (!inTable_ && !rows_.empty()) FlushTable();
        const QTextCharFormat format = Format();
        if (para_.runs.empty() || para_.runs.back().format != format) para_.runs.push_back({{}, format});
        para_.runs.back().text += c;
    }

    void EndFontName()
    {
        if (state_.destination != Destination::FontTable || fontNo_ < 0) return;
        const QString name = fontName_.trimmed();
        if (!name.isEmpty() && fonts_.size() < kMaxFonts) fonts_[fontNo_] = name;
        fontName_.clear();
        fontNo_ = -1;
    }

    QColor ColorAt(int index) const
    {
        if (index < 0 || index >= int(colors_.size())) return {};
        return colors_[size_t(index)];
    }

    QTextCharFormat Format() const
    {
        QTextCharFormat f;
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
        if (!explicitEnd && para_.runs.empty()) return;
        if (inTable_) {
            cell_.push_back(std::move(para_));
        } else {
            if (!row_.empty()) EndRow();
            FlushTable();
            Insert(para_);
        }
        para_.runs.clear();
        para_.pageBreak = false;
    }

    void EndCell()
    {
        if (!para_.runs.empty() || cell_.empty()) cell_.push_back(para_);
        para_.runs.clear();
        if (int(row_.size()) < kMaxColumns) row_.push_back(std::move(cell_));
        cell_.clear();
    }

    void EndRow()
    {
        if (!cell_.empty() || !para_.runs.empty()) EndCell();
        if (!row_.empty()) {
            rows_.push_back(std::move(row_));
            backgrounds_.push_back(rowBackgrounds_);
        }
        row_.clear();
    }

    void StartBlock(const Para& para)
    {
        QTextBlockFormat format;
        format.setAlignment(para.alignment);
        if (para.pageBreak) format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        if (started_)
            cursor_.insertBlock(format);
        else
            cursor_.setBlockFormat(format);
        started_ = true;
    }

    void InsertRuns(const Para& para)
    {
        for (const Run& run : para.runs) cursor_.insertText(run.text, run.format);
    }

    void Insert(const Para& para)
    {
        StartBlock(para);
        InsertRuns(para);
    }

    void FlushTable()
    {
        if (rows_.empty()) return;
        size_t columns = 1;
        for (const Row& row : rows_) columns = std::max(columns, row.size());
        // The table splits the block at the cursor: the paragraphs read before stay before it.
        QTextTable* table = cursor_.insertTable(int(rows_.size()), int(columns));
        for (size_t r = 0; r < rows_.size(); ++r)
            for (size_t c = 0; c < rows_[r].size(); ++c) {
                QTextTableCell cell = table->cellAt(int(r), int(c));
                if (c < backgrounds_[r].size())
                    if (const QColor color = ColorAt(backgrounds_[r][c]); color.isValid()) {
                        QTextTableCellFormat format = cell.format().toTableCellFormat();
                        format.setBackground(color);
                        cell.setFormat(format);
                    }
                QTextCursor inCell = cell.firstCursorPosition();
                bool first = true;
                for (const Para& para : rows_[r][c]) {
                    QTextBlockFormat format;
                    format.setAlignment(para.alignment);
                    if (first)
                        inCell.setBlockFormat(format);
                    else
                        inCell.insertBlock(format);
                    first = false;
                    for (const Run& run : para.runs) inCell.insertText(run.text, run.format);
                }
            }
        cursor_ = table->lastCursorPosition();
        cursor_.movePosition(QTextCursor::NextBlock);
        rows_.clear();
        backgrounds_.clear();
        // The block Qt keeps after a table takes the next paragraph.
        started_ = false;
    }

    QTextCursor& cursor_;
    const char* data_ = nullptr;
    qsizetype size_ = 0;
    qsizetype pos_ = 0;
    CharState state_;
    std::vector<CharState> stack_;
    int skip_ = 0;
    std::map<int, QString> fonts_;
    int fontNo_ = -1;
    QString fontName_;
    std::vector<QColor> colors_;
    std::array<int, 3> pendingColor_{};
    bool colorSet_ = false;
    Para para_;
    bool inTable_ = false;
    Cell cell_;
    Row row_;
    std::vector<Row> rows_;
    std::vector<int> rowBackgrounds_;
    std::vector<std::vector<int>> backgrounds_;
    int pendingBackground_ = -1;
    bool started_ = false;
};

} // namespace

QByteArray Write(const QTextDocument& document) { return Writer().Document(document); }

bool Read(const QByteArray& bytes, QTextCursor& cursor)
{
    cursor.beginEditBlock();
    const bool ok = Reader(cursor).Read(bytes);
    cursor.endEditBlock();
    return ok;
}

} // namespace rtf
