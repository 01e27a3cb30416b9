// The single-byte code page of every text of the system. Bytes 0x80..0x9F carry the
// typographic characters of the code page; every other byte is its Latin-1 code point.
#pragma once

namespace quilbase {

// The Unicode code point of a byte.
int Windows1252ToUnicode(unsigned char byte);
// The byte of a code point: code points up to 255 keep their value, the code page's own
// characters above 255 (the euro sign, the typographic quotes ...) map to their bytes, and
// any other code point gives '?'.
unsigned char UnicodeToWindows1252(int codePoint);

} // namespace quilbase
