// The backslash escapes of C and JSON strings, shared by clsString::UnescapeC and the JSON
// reader. With unicode set, \uXXXX (surrogate pairs included) becomes the code page's byte for
// the character; without it the "u" and the digits stay as they are.
#pragma once

#include "clsString.h"

namespace quilbase {

clsString UnescapeBackslashes(const clsString& text, bool unicode);

} // namespace quilbase
