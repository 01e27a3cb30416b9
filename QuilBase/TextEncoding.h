// The encoding of a text file that comes from another program. The system's texts are
// Windows-1252, as are the files it writes; a Linux editor or spreadsheet saves UTF-8, which
// is told apart by its byte-order mark or by its well-formed multi-byte sequences.
#pragma once

#include "clsString.h"

namespace quilbase {

// True when the n bytes are to be read as UTF-8: they begin with the byte-order mark, or they
// are well-formed UTF-8 holding at least one multi-byte sequence. Plain ASCII reads the same
// either way; a Windows-1252 letter before plain ASCII, as in "Unit\xE0 D'Angelo", is never
// well-formed UTF-8.
bool IsUtf8Text(const char* bytes, int n);

// The bytes as Windows-1252 text: UTF-8 (IsUtf8Text) is converted without its mark, each
// character the code page lacks becoming '?' and counted in replaced; other bytes are kept.
clsString TextToAnsi(const clsString& bytes, int* replaced = nullptr);

} // namespace quilbase
