// The class library's text and the one conversion between it and clsString. clsString holds
// bytes of the Windows-1252 code page; the class library's text is a QString. Both directions
// stop at the first NUL byte or character, as the class library's NUL-terminated text did.
#pragma once

#include "clsString.h"

#include <QString>

using AnsiString = QString;

// The bytes up to the first NUL, each read as its Windows-1252 character.
AnsiString ToAnsiString(const quilbase::clsString& text);
// The characters up to the first NUL as Windows-1252 bytes; a character the code page lacks
// becomes "?".
quilbase::clsString ToClsString(const AnsiString& text);
// A path as the file system spells it (its own encoding, not the code page), and back.
quilbase::clsString ToFileName(const AnsiString& path);
AnsiString FromFileName(const quilbase::clsString& path);
