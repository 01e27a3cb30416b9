// RTF for the document editor: Qt reads and writes no RTF, so the editor's documents go through
// these. The writer keeps paragraphs, alignment, bold, italic, underline, font, size, text and
// background colours, pictures (PNG, or a JPEG picture's own bytes), and tables with their cell
// colours, borders and merged cells; the reader takes the same and skips what it does not know.
// The reader takes outside files: its nesting, control words, numbers, tables and pictures are
// bounded, and nothing it reads is trusted as a length.
#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace rtf {

// The whole document as RTF (ASCII; other characters as \uN).
QByteArray Write(const QTextDocument& document);
// Inserts the RTF at the cursor, its pictures added to the cursor's document; false (with whatever was read inserted) when the bytes are not
// RTF or break off before the document closes.
bool Read(const QByteArray& bytes, QTextCursor& cursor);

} // namespace rtf
