// RTF in and out: a document with formatting and a table comes back from our own RTF with the
// same text, formatting and table shape; hand-written RTF from other programs is read, with its
// hex and Unicode characters and skipped destinations; damaged and hostile input ends cleanly.
#include "RtfFormat.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

QTextTable* FirstTable(const QTextDocument& document)
{
    for (QTextFrame* frame : document.rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

QString CellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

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
    cursor.insertText(QStringLiteral("Verbale {1} \\ è € "), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    cursor.insertBlock(centred);
    cursor.insertText(QStringLiteral("centrato"), QTextCharFormat());
    cursor.insertBlock(QTextBlockFormat());
    QTextTable* table = cursor.insertTable(3, 2);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c) table->cellAt(r, c).firstCursorPosition().insertText(QString("r%1c%2").arg(r).arg(c));
    cursor = table->lastCursorPosition();
    cursor.movePosition(QTextCursor::NextBlock);
    cursor.insertText(QStringLiteral("fine"));

    const QByteArray written = rtf::Write(source);
    ASSERT_TRUE(written.startsWith("{\\rtf1"));
    QTextDocument back;
    ASSERT_TRUE(ReadInto(back, written)) << written.toStdString();

    EXPECT_EQ(back.toPlainText(), source.toPlainText());
    QTextTable* read = FirstTable(back);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->rows(), 3);
    EXPECT_EQ(read->columns(), 2);
    EXPECT_EQ(CellText(read, 2, 1), QStringLiteral("r2c1"));
    const QTextBlock first = back.begin();
    QTextCursor at(first);
    at.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(at.charFormat().fontWeight(), QFont::Bold);
    EXPECT_EQ(at.charFormat().fontPointSize(), 14);
    EXPECT_EQ(at.charFormat().foreground().color(), QColor(200, 10, 20));
    EXPECT_EQ(first.next().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // Written again, it is the same RTF.
    EXPECT_EQ(rtf::Write(back).toStdString(), written.toStdString());
}

TEST(RtfFormat, ReadsForeignRtf)
{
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
        bool read;
        QString text;
    };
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
    ASSERT_TRUE(ReadInto(cells, "{\\rtf1 \\cell\\row\\intbl\\cell\\cell\\cell\\row}"));
    ASSERT_NE(FirstTable(cells), nullptr);
    EXPECT_EQ(FirstTable(cells)->rows(), 2);
    EXPECT_EQ(FirstTable(cells)->columns(), 3);
    // Rows of hand-written tables with more cells than RTF allows are cut to 63 columns.
    QByteArray wide = "{\\rtf1 ";
    for (int i = 0; i < 100; ++i) wide += "\\intbl x\\cell ";
    wide += "\\row}";
    QTextDocument document;
    ASSERT_TRUE(ReadInto(document, wide));
    ASSERT_NE(FirstTable(document), nullptr);
    EXPECT_EQ(FirstTable(document)->columns(), 63);
}

} // namespace
