// RTF in and out: a document with formatting, pictures and a table with merged and bordered
// cells comes back from our own RTF with the same text, formatting, pixels (JPEG bytes), spans
// and borders; RTF as other programs write it is read, with its hex and Unicode characters,
// skipped destinations, shape pictures and widened cells; damaged and hostile input, pictures
// included, ends cleanly.
#include "DocumentPictures.h"
#include "RtfFormat.h"
#include "TextDocuments.h"

#include <QRegularExpression>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// Reads at the start of the given document. A false result does not mean an empty document: text
// read before the damage stays in it, and the damage tests below check for that.
bool ReadInto(QTextDocument& document, const QByteArray& bytes)
{
    QTextCursor cursor(&document);
    return rtf::Read(bytes, cursor);
}

TEST(RtfFormat, OwnRtfReadsBackWithTextFormattingAndTableShape)
{
    QTextDocument source;
    QTextCursor cursor(&source);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontPointSize(14);
    bold.setForeground(QColor(200, 10, 20));
    // Braces and the backslash are RTF syntax and must be escaped by the writer; è and € lie
    // outside ASCII and need character escapes.
    cursor.insertText(QStringLiteral("Verbale {1} \\ è € "), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    // The explicit plain format is needed because a new block goes on with the cursor's bold one.
    cursor.insertText(QStringLiteral("centrato"), QTextCharFormat());
    // Resets the alignment, so that the centring does not reach the paragraphs that follow.
    cursor.insertBlock(QTextBlockFormat());
    QTextTable* table = cursor.insertTable(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) table->cellAt(r, c).firstCursorPosition().insertText(QString("r%1c%2").arg(r).arg(c));
    // From the last position inside the table, the next block is the paragraph after it, so "fine"
    // lands outside the cells.
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(QStringLiteral("fine"));

    const QByteArray written = rtf::Write(source);
    ASSERT_TRUE(written.startsWith("{\\rtf1"));
    QTextDocument back;
    ASSERT_TRUE(ReadInto(back, written)) << written.toStdString();

    EXPECT_EQ(back.toPlainText(), source.toPlainText());
    QTextTable* read = FirstTable(&back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rows(), 3);
    EXPECT_EQ(read->columns(), 2);
    EXPECT_EQ(CellText(read, 2, 1), QStringLiteral("r2c1"));
    const QTextBlock first = back.begin();
    QTextCursor at(first);
    // One character in, because charFormat describes the character before the cursor.
    at.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().fontPointSize(), 14);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(200, 10, 20));
    // The mask drops any vertical flags, so only the horizontal alignment is compared.
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Written again, it is the same RTF.
    EXPECT_EQ(rtf::Write(back).toStdString(), written.toStdString());
}

// A picture whose pixels all differ, so that a shifted or scaled copy shows.
QImage Pattern(int width, int height)
{
    // qRgb keeps the low eight bits of each channel, so red repeats after 32 columns (32 * 40 =
    // 1280 = 5 * 256) and green after 64 rows. Pictures compared pixel by pixel should stay within
    // 32 x 64.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.setPixel(x, y, qRgb(x * 40, y * 60, 100));
    return image;
}

void SetBorders(QTextTable* table, int row, int column, bool left, bool top, bool right, bool bottom, qreal width,
                const QColor& color)
{
    QTextTableCell cell = table->cellAt(row, column);
    // This is a copy: nothing changes in the table until setFormat hands it back at the end.
    // Starting from the cell's present format keeps its other properties.
    QTextTableCellFormat format = cell.format().toTableCellFormat();
    const auto side = [](bool shown) { return shown ? QTextFrameFormat::BorderStyle_Solid : QTextFrameFormat::BorderStyle_None; };
    // A hidden side gets both width 0 and no line style, so neither property alone can make it
    // count as a border.
    format.setLeftBorder(left ? width : 0);
    format.setTopBorder(top ? width : 0);
    format.setRightBorder(right ? width : 0);
    format.setBottomBorder(bottom ? width : 0);
    format.setLeftBorderStyle(side(left));
    format.setTopBorderStyle(side(top));
    format.setRightBorderStyle(side(right));
    format.setBottomBorderStyle(side(bottom));
    // One brush for all four sides, hidden ones included; a hidden side has no width to show it.
    format.setBorderBrush(color);
    cell.setFormat(format);
}

// The merge words, cell ends and row starts of the RTF, in order.
QString MergeWords(const QByteArray& rtf)
{
    QStringList words;
    // Matches clmgf, clmrg, clvmgf and clvmrg besides trowd and cellx. The lookahead rejects
    // longer words that merely begin like one of these, while digits may follow. Thus
    // \clmgf\cellx3000 gives "clmgf cellx".
    const QRegularExpression word(QStringLiteral(R"(\\(trowd|clv?m(?:gf|rg)|cellx)(?![a-z]))"));
    for (auto it = word.globalMatch(QString::fromLatin1(rtf)); it.hasNext();) words << it.next().captured(1);
    return words.join(' ');
}

TEST(RtfFormat, PicturesMergedCellsBordersAndBackgroundsComeBack)
{
    QTextDocument source;
    const QImage png = Pattern(6, 4);
    const QByteArray jpeg = Encoded(Pattern(32, 16), "JPEG");
    QTextImageFormat pngPicture;
    pngPicture.setName(AddDocumentPicture(source, png));
    QTextImageFormat jpegPicture;
    jpegPicture.setName(AddDocumentPicture(source, DecodePictureData(jpeg), jpeg));
    // Shown at twice its 32 x 16 pixels, so the display size and the data's own size can be told
    // apart in the RTF.
    jpegPicture.setWidth(64);
    jpegPicture.setHeight(32);
    QTextCursor cursor(&source);
    QTextCharFormat marked;
    marked.setBackground(QColor(255, 255, 0));
    cursor.insertText(QStringLiteral("prima "), QTextCharFormat());
    cursor.insertText(QStringLiteral("evidenziato"), marked);
    cursor.insertImage(pngPicture);
    cursor.insertImage(jpegPicture);
    cursor.insertBlock();
    QTextTableFormat collapsed;
    // The table has no border of its own, so the lines in the RTF come from the cells.
    collapsed.setBorder(0);
    collapsed.setBorderCollapse(true);
    QTextTable* table = cursor.insertTable(3, 3, collapsed);
    // The three merges and the single cell (0, 2) cover the grid: 2 + 1 + 2 + 4 = 9 places. The
    // list of heads below names the top left place of each.
    table->mergeCells(0, 0, 1, 2);
    table->mergeCells(1, 0, 2, 1);
    table->mergeCells(1, 1, 2, 2);
    const std::vector<std::pair<int, int>> heads{{0, 0}, {0, 2}, {1, 0}, {1, 1}};
    for (const auto& [r, c] : heads) {
        SetBorders(table, r, c, true, true, true, true, 1, Qt::black);
        table->cellAt(r, c).firstCursorPosition().insertText(QStringLiteral("r%1c%2").arg(r).arg(c));
    }
    // Replaces the four thin black sides set in the loop with a left and a bottom side only, so
    // missing sides and a second width and colour are tested too.
    SetBorders(table, 0, 2, true, false, false, true, 2, Qt::red);
    QTextTableCell green = table->cellAt(0, 2);
    // Fetched again after SetBorders, so the background is added to the new borders and does not
    // overwrite them.
    QTextTableCellFormat greenFormat = green.format().toTableCellFormat();
    greenFormat.setBackground(Qt::green);
    green.setFormat(greenFormat);

    const QByteArray written = rtf::Write(source);
    // The words other word processors read, in the order RTF gives them: a cell's merge words and
    // borders (each side's line kind, width and colour) before its \cellx; the picture's kind
    // and sizes before its data.
    EXPECT_EQ(MergeWords(written), QStringLiteral("trowd clmgf cellx clmrg cellx cellx "
                                                  "trowd clvmgf cellx clmgf clvmgf cellx clmrg clvmgf cellx "
                                                  "trowd clvmrg cellx clmgf clvmrg cellx clmrg clvmrg cellx"));
    // Widths are in twips, 15 to a pixel at 96 dpi, so a 1 pixel line is brdrw15. The sides come
    // in the order top, left, bottom, right. Colour 2 is black, because the table's empty entry
    // counts as 0 and yellow is 1.
    EXPECT_TRUE(written.contains("\\clmgf\\clbrdrt\\brdrs\\brdrw15\\brdrcf2\\clbrdrl\\brdrs\\brdrw15\\brdrcf2"
                                 "\\clbrdrb\\brdrs\\brdrw15\\brdrcf2\\clbrdrr\\brdrs\\brdrw15\\brdrcf2\\cellx3000"));
    // The two hidden sides write nothing at all. 2 pixels give brdrw30, red is colour 3 and the
    // green background is colour 4.
    EXPECT_TRUE(written.contains("\\cellx6000\\clbrdrl\\brdrs\\brdrw30\\brdrcf3\\clbrdrb\\brdrs\\brdrw30\\brdrcf3"
                                 "\\clcbpat4\\cellx9000"));
    // The colours stand in the order the document uses them, so the yellow of the text comes
    // before the black of the cell borders.
    EXPECT_TRUE(written.contains("{\\colortbl;\\red255\\green255\\blue0;\\red0\\green0\\blue0;"));
    EXPECT_TRUE(written.contains("\\chshdng0\\chcbpat1 evidenziato}"));
    // picw and pich are pixels, the goals are the shown size in twips: 6 * 15 = 90 and 4 * 15 =
    // 60.
    EXPECT_TRUE(written.contains("{\\pict\\pngblip\\picw6\\pich4\\picwgoal90\\pichgoal60\n"));
    // Here the goals follow the display size and not the pixels: 64 * 15 = 960 and 32 * 15 = 480.
    EXPECT_TRUE(written.contains("{\\pict\\jpegblip\\picw32\\pich16\\picwgoal960\\pichgoal480\n"));
    // The hex is broken into lines, so the breaks are taken out of a copy before looking for the
    // whole JPEG.
    EXPECT_TRUE(QByteArray(written).replace('\n', "").contains(jpeg.toHex()));

    QTextDocument back;
    ASSERT_TRUE(ReadInto(back, written)) << written.toStdString();
    EXPECT_EQ(back.toPlainText(), source.toPlainText());
    QTextCursor at(&back);
    at.setPosition(back.toPlainText().indexOf(QStringLiteral("evidenziato")) + 1);
    EXPECT_EQ(at.charFormat().background().color(), QColor(255, 255, 0));
    at.setPosition(2);
    // Inside the plain word before the marked one: the background must not spread to its
    // neighbours.
    EXPECT_EQ(at.charFormat().background().style(), Qt::NoBrush);

    const std::vector<QTextImageFormat> pictures = Pictures(&back);
    ASSERT_EQ(pictures.size(), 2u);
    // QImage equality also compares the pixel format, and a decoded PNG may come in another one.
    EXPECT_EQ(DocumentPicture(back, pictures[0].name()).convertToFormat(QImage::Format_RGB32), png);
    EXPECT_TRUE(DocumentPictureJpeg(back, pictures[0].name()).isEmpty());
    // The goals amount to the picture's own pixels, so the reader sets no explicit width. A size
    // that was never chosen does not appear after a round trip.
    EXPECT_FALSE(pictures[0].hasProperty(QTextFormat::ImageWidth));
    EXPECT_EQ(DocumentPictureJpeg(back, pictures[1].name()), jpeg);
    EXPECT_EQ(pictures[1].width(), 64);
    EXPECT_EQ(pictures[1].height(), 32);

    QTextTable* read = FirstTable(&back);
    ASSERT_NE(read, nullptr);
    ASSERT_EQ(read->rows(), 3);
    ASSERT_EQ(read->columns(), 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            // For a place covered by a merge, cellAt returns the merged cell, so comparing all
            // nine places checks the extent of each merge and not only its head.
            const QTextTableCell want = table->cellAt(r, c), got = read->cellAt(r, c);
            EXPECT_EQ(std::tuple(got.row(), got.column(), got.rowSpan(), got.columnSpan()),
                      std::tuple(want.row(), want.column(), want.rowSpan(), want.columnSpan()))
                << r << "," << c;
        }
    for (const auto& [r, c] : heads) {
        EXPECT_EQ(CellText(read, r, c), QStringLiteral("r%1c%2").arg(r).arg(c));
        EXPECT_EQ(Borders(read, r, c), Borders(table, r, c)) << r << "," << c;
    }
    const QTextTableCellFormat thick = read->cellAt(0, 2).format().toTableCellFormat();
    EXPECT_EQ(thick.leftBorder(), 2);
    EXPECT_EQ(thick.leftBorderBrush().color(), QColor(Qt::red));
    EXPECT_EQ(thick.background().color(), QColor(Qt::green));
    // The top of this cell meets the thick red bottom side of (0, 2). It must keep its own black.
    EXPECT_EQ(read->cellAt(1, 1).format().toTableCellFormat().topBorderBrush().color(), QColor(Qt::black));
    // Written again, it is the same RTF.
    EXPECT_EQ(rtf::Write(back).toStdString(), written.toStdString());
}

TEST(RtfFormat, ReadsWordsShapePicturesWidenedCellsAndBackgrounds)
{
    const QByteArray png = Encoded(Pattern(100, 60), "PNG");
    // The first cell starts a downward merge, has a double line on top and states that it has no
    // line below. The second reaches from 2000 to 6000 and has a dotted left side. The row is
    // defined by this text twice, so reading it again must not add a row or cells.
    const QByteArray firstRow = "\\clvmgf\\clbrdrt\\brdrdb\\brdrw10\\clbrdrb\\brdrnone\\cellx2000"
                                "\\clbrdrl\\brdrdot\\brdrw45\\brdrcf2\\cellx6000";
    const QByteArray text =
        "{\\rtf1\\ansi{\\colortbl;\\red0\\green0\\blue0;\\red0\\green128\\blue0;\\red255\\green255\\blue0;}"
        "\\pard {\\*\\shppict{\\pict{\\*\\picprop{\\sp{\\sn x}{\\sv 1}}}\\pngblip\\picscalex50\\picscaley50"
        "\\picw100\\pich60\\picwgoal1500\\pichgoal900 " +
        png.toHex() +
        "}}{\\nonshppict{\\pict\\wmetafile8 0100}}{\\highlight3 giallo}{\\cb2 verde}\\par\n"
        // A cell widened over two columns, and a cell merged down, as Word writes them: the row's
        // definition before its cells and again before its end.
        "\\trowd" + firstRow + "\n\\pard\\intbl a\\cell b\\cell {\\trowd" + firstRow + "\\row}\n"
        "\\trowd\\clvmrg\\cellx2000\\cellx4000\\cellx6000\n"
        "\\pard\\intbl\\cell c\\cell d\\cell\\row\\pard fine\\par}";
    QTextDocument document;
    ASSERT_TRUE(ReadInto(document, text));
    const std::vector<QTextImageFormat> pictures = Pictures(&document);
    // Just one: the metafile in the nonshppict group is the fallback for readers that do not know
    // shppict, and must not add a second picture. The 1 inside picprop must not be taken for
    // picture data either.
    ASSERT_EQ(pictures.size(), 1u);
    EXPECT_EQ(DocumentPicture(document, pictures[0].name()).size(), QSize(100, 60));
    // The goal of 1500 twips is 100 pixels, scaled by 50 percent to 50; the height goes from 900
    // to 60 to 30.
    EXPECT_EQ(pictures[0].width(), 50);
    EXPECT_EQ(pictures[0].height(), 30);
    QTextCursor at(&document);
    at.setPosition(document.toPlainText().indexOf(QStringLiteral("giallo")) + 1);
    // The text shows two spellings of a background: highlight3 here and cb2 for the next word.
    // Both number the same colour table.
    EXPECT_EQ(at.charFormat().background().color(), QColor(255, 255, 0));
    at.setPosition(document.toPlainText().indexOf(QStringLiteral("verde")) + 1);
    EXPECT_EQ(at.charFormat().background().color(), QColor(0, 128, 0));

    QTextTable* table = FirstTable(&document);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->rows(), 2);
    // Columns come from the cell edges of all rows together: 2000 and 6000 from the first row,
    // 2000, 4000 and 6000 from the second. The second cell of the first row crosses the edge at
    // 4000 and so spans two columns.
    ASSERT_EQ(table->columns(), 3);
    EXPECT_EQ(table->cellAt(0, 0).rowSpan(), 2);
    EXPECT_EQ(table->cellAt(0, 1).columnSpan(), 2);
    EXPECT_EQ(CellText(table, 0, 0), QStringLiteral("a"));
    // Place (0, 2) belongs to the widened cell, hence the same text as in (0, 1).
    EXPECT_EQ(CellText(table, 0, 2), QStringLiteral("b"));
    EXPECT_EQ(CellText(table, 1, 1), QStringLiteral("c"));
    EXPECT_EQ(CellText(table, 1, 2), QStringLiteral("d"));
    const QTextTableCellFormat first = table->cellAt(0, 0).format().toTableCellFormat();
    // Only the second flag, the top side, is set: the bottom was given as brdrnone and the other
    // two sides were not mentioned.
    EXPECT_EQ(Borders(table, 0, 0), "0100");
    EXPECT_EQ(first.topBorderStyle(), QTextFrameFormat::BorderStyle_Double);
    // 10 twips are two thirds of a pixel, and the line must come out as 1, not vanish. The 45
    // twips of the dotted side below are exactly 3.
    EXPECT_EQ(first.topBorder(), 1);
    const QTextTableCellFormat wide = table->cellAt(0, 1).format().toTableCellFormat();
    EXPECT_EQ(Borders(table, 0, 1), "1000");
    EXPECT_EQ(wide.leftBorderStyle(), QTextFrameFormat::BorderStyle_Dotted);
    EXPECT_EQ(wide.leftBorder(), 3);
    EXPECT_EQ(wide.leftBorderBrush().color(), QColor(0, 128, 0));
    // The last \pard comes without \intbl, which ends the table and puts this word in a paragraph
    // behind it.
    EXPECT_TRUE(document.toPlainText().endsWith(QStringLiteral("fine")));
}

TEST(RtfFormat, DamagedAndHostilePicturesEndCleanly)
{
    const QImage small = Pattern(8, 6);
    const QByteArray png = Encoded(small, "PNG");
    const QByteArray hex = png.toHex();
    // A JPEG whose header claims 65000 x 65000 pixels.
    QByteArray huge = Encoded(small, "JPEG");
    // FF C0 is the JPEG marker for a baseline frame. After its 2 bytes come a 2-byte length and 1
    // byte of precision, so height and width, 2 bytes each, start at offset 5. FDE8 is 65000.
    const qsizetype frame = huge.indexOf("\xFF\xC0");
    // Without the marker, the replacement below would hit an arbitrary place and the case would
    // test something else.
    ASSERT_GT(frame, 0);
    huge.replace(frame + 5, 4, QByteArray("\xFD\xE8\xFD\xE8", 4));
    struct Case {
        const char* what;
        QByteArray rtf;
        // The reader's verdict on the file as a whole, separate from the picture count: a file
        // whose picture is unusable can still read as true with no picture.
        bool read;
        size_t pictures;
    };
    // Two outcomes are told apart. A picture whose data is bad or unsupported is dropped and
    // reading still succeeds; input that ends inside a group or inside binary data makes the read
    // fail. Cutting the hex after 9 digits puts the gap between the two halves of a byte. In the
    // bin case exactly one space separates the count from the raw bytes, which must not be
    // searched for braces.
    const std::vector<Case> cases = {
        {"hex of odd length", "{\\rtf1{\\pict\\pngblip " + hex + "a}}", true, 1},
        {"hex broken by other characters", "{\\rtf1{\\pict\\pngblip " + hex.left(9) + " \r\n" + hex.mid(9) + "}}", true, 1},
        {"absurd sizes", "{\\rtf1{\\pict\\pngblip\\picw99999999999\\pich-99999999999\\picwgoal-7\\pichgoal2147483647"
                         "\\picscalex0 " + hex + "}}", true, 1},
        {"binary data", "{\\rtf1{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}}", true, 1},
        {"group broken off", "{\\rtf1 x{\\pict\\pngblip " + hex.left(40), false, 0},
        {"binary longer than the file", "{\\rtf1{\\pict\\pngblip\\bin999999 " + png.left(10), false, 0},
        {"data cut short", "{\\rtf1{\\pict\\pngblip " + hex.left(hex.size() / 2) + "}}", true, 0},
        {"header past the limits", "{\\rtf1{\\pict\\jpegblip " + huge.toHex() + "}}", true, 0},
        {"no kind", "{\\rtf1{\\pict " + hex + "}}", true, 0},
        {"metafile", "{\\rtf1{\\pict\\wmetafile8 0100090000}}", true, 0},
        {"data that is no picture", "{\\rtf1{\\pict\\pngblip 0102030405}}", true, 0},
        {"picture in a picture", "{\\rtf1{\\pict\\pngblip{\\pict\\pngblip 0102}" + hex + "}}", true, 1},
        {"shape picture in a skipped group", "{\\rtf1{\\header{\\*\\shppict{\\pict\\pngblip " + hex + "}}}}", true, 0},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        EXPECT_EQ(ReadInto(document, c.rtf), c.read) << c.what;
        const std::vector<QTextImageFormat> pictures = Pictures(&document);
        ASSERT_EQ(pictures.size(), c.pictures) << c.what;
        for (const QTextImageFormat& picture : pictures) {
            // The data's own size, whatever the words said.
            EXPECT_FALSE(picture.hasProperty(QTextFormat::ImageWidth)) << c.what;
            // The data is intact in each case that yields a picture, so the pixels must match
            // exactly despite odd digits, line breaks or absurd sizes around them.
            EXPECT_EQ(DocumentPicture(document, picture.name()).convertToFormat(QImage::Format_RGB32), small) << c.what;
        }
    }
}

TEST(RtfFormat, ReadsForeignRtf)
{
    // Covers what other writers emit: font, colour, style and info groups that must leave no text
    // behind, a generator group marked with \* for skipping, and a picture group of only four
    // bytes that must vanish without taking the word after it along.
    const QByteArray text = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Arial;}{\\f1 Courier New;}}"
                            "{\\colortbl;\\red255\\green0\\blue0;}{\\*\\generator Writer;}{\\info{\\title T}}"
                            "{\\stylesheet{\\s0 Normal;}}\\pard\\qr\\f1\\fs20 caff\\'e8 \\u8364?{\\b\\cf1 rosso}"
                            "\\par {\\pict\\pngblip 89504e47}riga\\line due\\tab x\\par}";
    QTextDocument document;
    ASSERT_TRUE(ReadInto(document, text));
    EXPECT_EQ(document.toPlainText(), QStringLiteral("caffè €rosso\nriga\ndue\tx"));
    QTextCursor at(document.begin());
    at.setPosition(document.toPlainText().indexOf("rosso") + 1);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(document.begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
}

TEST(RtfFormat, DamagedAndHostileInputEndsCleanly)
{
    struct Case {
        QByteArray bytes;
        // False when the input is not RTF or ends too early. The text column still lists what had
        // been read up to that point.
        bool read;
        QString text;
    };
    // RTF writes character numbers as signed 16 bits, so -4000 stands for 65536 - 4000 = 61536.
    // Numbers too long for an integer and colours or fonts that do not exist must not disturb the
    // text around them. Of the 100000 nested groups the innermost text is dropped, yet the text
    // after them is kept, so the reader must find its way back out. Closing braces beyond the last
    // group are ignored.
    const std::vector<Case> cases = {
        {"not rtf at all", false, ""},
        {"", false, ""},
        {"{\\rtf1 broken off", false, "broken off"},
        {"{\\rtf1 a\\'4", false, "a"},
        {"{\\rtf1 a\\bin99999999 xyz}", false, "a"},
        {"{\\rtf1 a\\u-4000 ?b\\fs-99999999999999999999 c}", true, QString("a") + QChar(ushort(-4000)) + "bc"},
        {"{\\rtf1 x\\" + QByteArray(100, 'q') + " y}", true, "xy"},
        {"{\\rtf1 " + QByteArray(100000, '{') + "deep" + QByteArray(100000, '}') + " ok}", true, " ok"},
        {"{\\rtf1 \\cf9999\\f-5\\highlight77 z}}}}", true, "z"},
    };
    for (const Case& c : cases) {
        QTextDocument document;
        EXPECT_EQ(ReadInto(document, c.bytes), c.read) << c.bytes.left(60).toStdString();
        EXPECT_EQ(document.toPlainText().remove(QChar::Nbsp), c.text) << c.bytes.left(60).toStdString();
    }
    // Cells outside any paragraph still make rows; the widest row gives the columns.
    QTextDocument cells;
    // The first row has one cell and the second three, so the shorter row has to be filled up to
    // the table's three columns.
    ASSERT_TRUE(ReadInto(cells, "{\\rtf1 \\cell\\row\\intbl\\cell\\cell\\cell\\row}"));
    ASSERT_NE(FirstTable(&cells), nullptr);
    EXPECT_EQ(FirstTable(&cells)->rows(), 2);
    EXPECT_EQ(FirstTable(&cells)->columns(), 3);
    // Rows of hand-written tables with more cells than RTF allows are cut to 63 columns.
    QByteArray wide = "{\\rtf1 ";
    // No \trowd gives cell edges here, so the number of columns can only come from counting the
    // \cell words: 100 of them, closed by one \row.
    for (int i = 0; i < 100; ++i) wide += "\\intbl x\\cell ";
    wide += "\\row}";
    QTextDocument document;
    ASSERT_TRUE(ReadInto(document, wide));
    ASSERT_NE(FirstTable(&document), nullptr);
    EXPECT_EQ(FirstTable(&document)->columns(), 63);
}

} // namespace
