// RTF for the document editor: Qt reads and writes no RTF, so the editor's documents go through
// these. The writer keeps paragraphs, alignment, bold, italic, underline, font, size, colours and
// tables; the reader takes the same and skips what it does not know. The reader takes outside
// files: its nesting, control words, numbers and tables are bounded, and nothing it reads is
// trusted as a length.
#pragma once

#include <QByteArray>

class QTextCursor;
class QTextDocument;

namespace rtf {

// The whole document as RTF (ASCII; other characters as \uN).
QByteArray Write(const QTextDocument& document);
// Inserts the RTF at the cursor; false (with whatever was read inserted) when the bytes are not
// RTF or break off before the document closes.
bool Read(const QByteArray& bytes, QTextCursor& cursor);

} // namespace rtf
