// The number forms of module texts: leading decimal integers and "#" hexadecimal colours.
#pragma once

#include "Graphics.h"
#include "clsString.h"

namespace printtext {

// The decimal integer at the start of the text (blanks and one sign allowed before it), held to
// the int range; fallback when the text does not start with one.
int LeadingInt(const quilbase::clsString& text, int fallback = 0);
quilbase::clsString DecimalText(int value);
// "#" and the upper-case hexadecimal digits of the sign-extended value, at least 8.
quilbase::clsString ColorText(TColor color);
// The text after its first character read as hexadecimal; 0 for an empty text.
TColor ColorFromText(const quilbase::clsString& text);

} // namespace printtext
