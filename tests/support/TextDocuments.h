// What the tests of the document editor read in a Qt text document: its tables, a cell's text
// and borders, the pictures it shows, and pictures as encoded bytes.
#pragma once

#include <QBuffer>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextFrame>
#include <QTextTable>

#include <string>
#include <vector>

inline QTextTable* FirstTable(const QTextDocument* document)
{
    for (QTextFrame* frame : document->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame)) return table;
    return nullptr;
}

inline QString CellText(QTextTable* table, int row, int column)
{
    const QTextTableCell cell = table->cellAt(row, column);
    QTextCursor cursor = cell.firstCursorPosition();
    cursor.setPosition(cell.lastCursorPosition().position(), QTextCursor::KeepAnchor);
    return cursor.selectedText();
}

// Left, top, right, bottom: '1' where the cell's own border is shown.
inline std::string Borders(QTextTable* table, int row, int column)
{
    const QTextTableCellFormat f = table->cellAt(row, column).format().toTableCellFormat();
    const auto shown = [](qreal width, QTextFrameFormat::BorderStyle style) {
        return width > 0 && style != QTextFrameFormat::BorderStyle_None ? '1' : '0';
    };
    return {shown(f.leftBorder(), f.leftBorderStyle()), shown(f.topBorder(), f.topBorderStyle()),
            shown(f.rightBorder(), f.rightBorderStyle()), shown(f.bottomBorder(), f.bottomBorderStyle())};
}

// The pictures the document shows, in document order.
inline std::vector<QTextImageFormat> Pictures(const QTextDocument* document)
{
    std::vector<QTextImageFormat> pictures;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().isImageFormat())
                for (int i = 0; i < it.fragment().length(); ++i)
                    pictures.push_back(it.fragment().charFormat().toImageFormat());
    return pictures;
}

inline QByteArray Encoded(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
