// The rich-text editor's own document form: it reads back what it wrote, tables, text
// backgrounds and JPEG pictures included, cycle after cycle, and still reads the first version;
// it refuses every truncation, a foreign version and damaged values without touching the
// document shown; and deleting unused styles keeps the runs on their styles.
#include "DocumentPictures.h"
#include "RichView.h"
#include "TempDir.h"
#include "TextDocuments.h"

#include <QBuffer>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Style 0 is the default text style and style 1 the bold "Heading"; the tests address them by
// these numbers. Editors work on the caller's sheet, and loading changes it, so each test declares
// the sheet before the editor and the sheet outlives it.
TRVStyle Sheet()
{
    TRVStyle sheet;
    sheet.TextStyles.emplace_back();
    TFontInfo bold;
    bold.Style = fsBold;
    bold.StyleName = QStringLiteral("Heading");
    sheet.TextStyles.push_back(bold);
    sheet.ParaStyles.emplace_back();
    return sheet;
}

std::string Save(const TRichViewEdit& editor)
{
    TMemoryStream stream;
    editor.SaveRVFToStream(stream);
    // Built with an explicit length because the form is binary and holds zero bytes.
    return std::string(reinterpret_cast<const char*>(stream.Memory()), static_cast<size_t>(stream.Size()));
}

bool Load(TRichViewEdit& editor, const std::string& bytes)
{
    TMemoryStream stream;
    stream.Write(bytes.data(), static_cast<int>(bytes.size()));
    // Writing leaves the position at the end; without the rewind the editor would find nothing to
    // read.
    stream.SetPosition(0);
    return editor.LoadRVFFromStream(stream);
}

TEST(RichViewDocument, ATableAtTheEndStaysAsItWasOverRepeatedSaves)
{
    TRVStyle sheet = Sheet();
    TRichViewEdit editor(nullptr, sheet);
    QTextCursor cursor(editor.Editor()->document());
    cursor.insertText(QStringLiteral("sopra"));
    // Nothing is inserted after the table, yet QTextDocument keeps a paragraph behind it. A form
    // that wrote that paragraph and then got another on loading would grow by one line per cycle.
    cursor.insertTable(2, 2)->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("a"));
    // Taken once, before the loop, so each cycle is compared with the first text and small drifts
    // cannot hide.
    const QString text = editor.Editor()->toPlainText();
    for (int cycle = 0; cycle < 3; ++cycle) {
        ASSERT_TRUE(Load(editor, Save(editor)));
        EXPECT_EQ(editor.Editor()->toPlainText(), text) << cycle;
    }
}

TEST(RichViewDocument, RefusesEveryTruncationAForeignVersionAndDamagedValues)
{
    TRVStyle sheet = Sheet();
    TRichViewEdit writer(nullptr, sheet);
    writer.Editor()->setPlainText(QStringLiteral("testo"));
    const std::string good = Save(writer);

    TRVStyle readerSheet = Sheet();
    TRichViewEdit reader(nullptr, readerSheet);
    reader.Editor()->setPlainText(QStringLiteral("shown"));
    // From the empty input up to one byte short. The reader is not reset between attempts, so a
    // change left by any refused load would still be there for the checks on its text and sheet
    // below.
    for (size_t length = 0; length < good.size(); ++length)
        EXPECT_FALSE(Load(reader, good.substr(0, length))) << length;
    std::string version = good;
    // Byte 4 is the version, right after the four letters MDOC.
    version[4] = 3;
    EXPECT_FALSE(Load(reader, version));
    // A complete document followed by one more byte is refused as well: the data must end where
    // the document does.
    EXPECT_FALSE(Load(reader, good + "x"));
    // The first font size follows the header, the parameters, the count, a null name and the face.
    std::string badSize = good;
    // Header 5 bytes; parameters 4 + 48 + 4 + 4 = 60; style count 4; a null QString is just its
    // 4-byte length mark; the face is a 4-byte length plus 2 bytes per UTF-16 unit. That makes 77
    // + 2n, so a five-letter face would put the size at offset 87.
    const size_t size = 5 + (4 + 6 * 8 + 4 + 4) + 4 + 4 + (4 + 2 * static_cast<size_t>(TFontInfo().FontName.size()));
    // Guards the arithmetic above: a big-endian 10 must stand here, or the next lines would damage
    // some other field. Clearing its last byte turns the size into 0.
    ASSERT_EQ(good.substr(size, 4), std::string("\0\0\0\x0a", 4));
    badSize[size + 3] = '\0';
    EXPECT_FALSE(Load(reader, badSize));
    EXPECT_EQ(reader.Editor()->toPlainText(), QStringLiteral("shown"));
    EXPECT_EQ(readerSheet.TextStyles.size(), 2u);

    // The same reader accepts the undamaged bytes, so the refusals came from the damage and not
    // from the reader's state.
    ASSERT_TRUE(Load(reader, good));
    EXPECT_EQ(reader.Editor()->toPlainText(), QStringLiteral("testo"));
}

// A document as the first version of the form wrote it: no text background, pictures as PNG.
std::string VersionOneDocument(const QImage& picture)
{
    QByteArray body;
    QDataStream out(&body, QIODevice::WriteOnly);
    // Fixes the stream encoding, so the bytes do not depend on the Qt the tests are built with.
    out.setVersion(QDataStream::Qt_6_0);
    out << qint32(rvuMillimeters) << 210.0 << 297.0 << 10.0 << 10.0 << 10.0 << 10.0 << qint32(rvzmCustom)
        << qint32(100);
    // Each list starts with its count. A text style here goes from its colour straight to the two
    // flags, with no background colour between them, which is why the loaded style must end up
    // with clNone.
    out << quint32(1) << QString() << QStringLiteral("Arial") << qint32(10) << qint32(0) << qint32(clBlue) << false
        << true;
    out << quint32(1) << QString() << qint32(rvaLeft) << true;
    // The name has to equal the img source in the HTML below, since that is how the text finds its
    // picture.
    out << quint32(1) << QStringLiteral("picture1") << Encoded(picture, "PNG");
    out << QStringLiteral("<p><span style=\"color:#0000ff\">vecchio </span><img src=\"picture1\"></p>");
    return std::string("MDOC\x01", 5) + std::string(body.constData(), static_cast<size_t>(body.size()));
}

TEST(RichViewDocument, TextBackgroundsAndJpegBytesComeBackAndTheFirstVersionStillLoads)
{
    QImage photo(24, 16, QImage::Format_RGB32);
    photo.fill(QColor(30, 120, 200));
    // JPEG loses detail on each encoding, so equal bytes later can only mean that the original
    // data was carried along.
    const QByteArray jpeg = Encoded(photo, "JPEG");
    ASSERT_TRUE(IsJpegData(jpeg));

    TRVStyle sheet = Sheet();
    sheet.TextStyles[1].BackColor = clYellow;
    TRichViewEdit writer(nullptr, sheet);
    writer.InsertStyledText(writer.Editor()->textCursor(), QStringLiteral("evidenziato"), 1, 0);
    writer.InsertPicture(DecodePictureData(jpeg), jpeg);
    const std::string saved = Save(writer);

    // Left empty on purpose: the two styles found after loading must have come from the document.
    TRVStyle readerSheet;
    TRichViewEdit reader(nullptr, readerSheet);
    ASSERT_TRUE(Load(reader, saved));
    ASSERT_EQ(readerSheet.TextStyles.size(), 2u);
    EXPECT_EQ(readerSheet.TextStyles[1].BackColor, clYellow);
    EXPECT_EQ(readerSheet.TextStyles[0].BackColor, clNone);
    EXPECT_EQ(reader.TextStyleAt(3), 1);
    QTextCursor at(reader.Editor()->document());
    // A cursor's charFormat is that of the character before it, so position 3 looks at the third
    // letter of the highlighted word.
    at.setPosition(3);
    EXPECT_EQ(at.charFormat().background().color(), ColorToQColor(clYellow));
    const QTextDocument& document = *reader.Editor()->document();
    ASSERT_EQ(DocumentPictureNames(document).size(), 1u);
    EXPECT_EQ(DocumentPictureJpeg(document, *DocumentPictureNames(document).begin()), jpeg);
    // Saved again, the JPEG is the same bytes, not a copy made from its pixels.
    EXPECT_NE(Save(reader).find(std::string(jpeg.constData(), static_cast<size_t>(jpeg.size()))), std::string::npos);

    QImage picture(5, 3, QImage::Format_RGB32);
    picture.fill(QColor(200, 10, 30));
    // Loaded over the previous document: the sheet shrinks from two styles to one, so a load
    // replaces the styles instead of adding to them.
    ASSERT_TRUE(Load(reader, VersionOneDocument(picture)));
    EXPECT_EQ(reader.Editor()->toPlainText(), QStringLiteral("vecchio ") + QChar(QChar::ObjectReplacementCharacter));
    ASSERT_EQ(readerSheet.TextStyles.size(), 1u);
    EXPECT_EQ(readerSheet.TextStyles[0].Color, clBlue);
    EXPECT_EQ(readerSheet.TextStyles[0].BackColor, clNone);
    const QImage back = DocumentPicture(*reader.Editor()->document(), QStringLiteral("picture1"));
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(2, 1), QColor(200, 10, 30));
    // This picture came as PNG, so there are no JPEG bytes to hand out and the answer is empty.
    EXPECT_TRUE(DocumentPictureJpeg(*reader.Editor()->document(), QStringLiteral("picture1")).isEmpty());
}

TEST(RichViewDocument, APictureOnlyNamedIsNeitherReadFromTheDiskNorStored)
{
    TempDir dir;
    QImage local(4, 4, QImage::Format_RGB32);
    local.fill(Qt::red);
    const QString file = QString::fromStdString((dir.path / "locale.png").string());
    ASSERT_TRUE(local.save(file));
    TRVStyle sheet = Sheet();
    TRichViewEdit editor(nullptr, sheet);
    editor.Editor()->setHtml(QStringLiteral("<p>foto <img src=\"%1\"></p>").arg(file));
    // Laid out and drawn, as a shown editor would be.
    editor.Editor()->resize(200, 100);
    // Drawing is what makes a text document ask for its pictures, so a read from the disk would
    // happen here, before the save.
    editor.Editor()->grab();
    const std::string bytes = Save(editor);
    // A PNG's signature contains these capital letters, so finding them would mean that picture
    // data was stored. The file's own name ends in lower case and does not match.
    EXPECT_EQ(bytes.find("PNG"), std::string::npos);
    // Nor does the copy the pages are laid out on read it, nor a picture given as a data link.
    const auto redOnPage = [](TRichViewEdit& shown) {
        const std::unique_ptr<QTextDocument> copy = shown.PageCopy();
        copy->setPageSize(QSizeF(200, 100));
        QImage page(200, 100, QImage::Format_RGB32);
        page.fill(Qt::white);
        {
            // The block ends the painter before the page's pixels are read.
            QPainter painter(&page);
            copy->drawContents(&painter);
        }
        int red = 0;
        // The picture is plain red on a white page and the text is not red, so a single pixel of
        // exactly this colour would mean the picture was drawn.
        for (int y = 0; y < page.height(); ++y)
            for (int x = 0; x < page.width(); ++x) red += page.pixelColor(x, y) == QColor(Qt::red);
        return red;
    };
    EXPECT_EQ(redOnPage(editor), 0);
    // Also asks the copy for the resource directly, so the check does not rest on layout or
    // drawing alone.
    EXPECT_TRUE(editor.PageCopy()->resource(QTextDocument::ImageResource, QUrl(file)).value<QImage>().isNull());
    {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        ASSERT_TRUE(local.save(&buffer, "PNG"));
        TRVStyle linkedSheet = Sheet();
        TRichViewEdit linked(nullptr, linkedSheet);
        linked.Editor()->setHtml(
            QStringLiteral("<p>foto <img src=\"data:image/png;base64,%1\"></p>").arg(QString::fromLatin1(png.toBase64())));
        EXPECT_EQ(redOnPage(linked), 0);
    }

    TRVStyle readerSheet = Sheet();
    TRichViewEdit reader(nullptr, readerSheet);
    ASSERT_TRUE(Load(reader, bytes));
    // The loaded document still names the file, which exists on the disk at this moment, and must
    // yield no image for it.
    const QVariant picture = reader.Editor()->document()->resource(QTextDocument::ImageResource, QUrl(file));
    EXPECT_TRUE(picture.value<QImage>().isNull());
}

TEST(RichViewDocument, DeletingUnusedStylesRenumbersTheRunsThatStay)
{
    TRVStyle sheet = Sheet();
    TRichViewEdit editor(nullptr, sheet);
    editor.Editor()->setPlainText(QStringLiteral("abc"));
    TFontInfo unused;
    unused.Size = 30;
    unused.Standard = false;
    // Inserted while the whole text is on style 0, so no run's number is shifted by it. With the
    // italic added below, the sheet reads: 0 default, 1 unused, 2 Heading, 3 italic.
    sheet.TextStyles.insert(sheet.TextStyles.begin() + 1, unused);
    TFontInfo italic;
    italic.Style = fsItalic;
    italic.Standard = false;
    sheet.TextStyles.push_back(italic);
    // Answers 3 for whatever style it is asked about, so the converted run moves to the italic
    // style.
    editor.OnStyleConversion = [](TRichViewEdit*, int, int, bool, int& newStyleNo) { newStyleNo = 3; };
    QTextCursor cursor(editor.Editor()->document());
    // Selects only the b. TextStyleAt(2) then reports that letter, and TextStyleAt(1) the
    // untouched a.
    cursor.setPosition(1);
    cursor.setPosition(2, QTextCursor::KeepAnchor);
    editor.Editor()->setTextCursor(cursor);
    editor.ApplyStyleConversion(0);
    ASSERT_EQ(editor.TextStyleAt(2), 3);

    editor.DeleteUnusedStyles(true, true);
    // Only the style at 1 goes. Heading is unused too, but its Standard flag was not cleared, and
    // it stays. Italic moves from 3 to 2 and its run must follow, while the run on 0 keeps its
    // number.
    ASSERT_EQ(sheet.TextStyles.size(), 3u);
    EXPECT_EQ(editor.TextStyleAt(2), 2);
    EXPECT_EQ(sheet.TextStyles[2].Style, fsItalic);
    EXPECT_EQ(editor.TextStyleAt(1), 0);
}

} // namespace
