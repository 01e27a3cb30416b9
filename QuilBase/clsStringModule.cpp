// Conversion of the brace-structured text of old print modules into the element text of
// their XML form, so that the print engine reads old and new modules with one reader.
#include "clsCStrings.h"
#include "clsString.h"

#include <cstdint>
#include <utility>

namespace quilbase {

namespace {

void CloseInnermost(clsCStrings& open, clsString& out)
{
    if (open.Count() == 0) return; // a surplus close has nothing to close
    const clsString name = open.PopValue();
    if (name.IsEmpty()) return;
    out += "</";
    out += name;
    out += ">";
}

// Writes the open tag only once the name is on the stack, so every tag written gets its close.
void OpenElement(clsCStrings& open, clsString& out, const clsString& pushed, const clsString& tag)
{
    if (open.AddValue(pushed) < 0) return;
    out += tag;
}

clsString FontStyleNames(uint64_t bits)
{
    static const struct {
        uint64_t bit;
        const char* name;
    } kStyles[] = {{0x10000, "BOLD"}, {0x20000, "ITALIC"}, {0x40000, "UNDERLINED"}, {0x2, "STRIKEOUT"}};
    clsString names;
    for (const auto& style : kStyles)
        if (bits & style.bit) names.AppendSeparated(style.name, "|");
    return names;
}

} // namespace

clsString& clsString::BraceTextToXml(int mode)
{
    if (mode != 0) {
        Clear(false, false);
        return *this;
    }
    const clsString& text = *this;
    clsString out;
    clsCStrings open;
    // A star element stays open until the next star or the next close, which then closes the
    // element inside it as well: old modules wrote one close for both.
    bool starPending = false;
    int pos = 0;
    while (pos >= 0 && pos < length_) {
        const char c = buffer_[pos];
        if (c == '*' || c == '{') {
            if (c == '*') {
                if (starPending) CloseInnermost(open, out);
                starPending = true;
            }
            clsString name = NextToken(text, '\t', pos).Mid(1);
            if (name.IsEmpty()) continue;
            if (name.CompareNoCase("Variables") == 0) name = "Parameters";
            if (open.Count() == 0)
                OpenElement(open, out, "Module", "<Module Name=" + name.Quote('"') + ">");
            else if (open.LastValue().Compare("Styles", scExact))
                OpenElement(open, out, "Style", "<Style Name=" + name.Quote('"') + ">");
            else
                OpenElement(open, out, name, "<" + name + ">");
        } else if (c == '}') {
            CloseInnermost(open, out);
            if (starPending) CloseInnermost(open, out);
            starPending = false;
            ++pos;
        } else if (c == '\t' || c == '\n' || c == '\r') {
            ++pos;
        } else {
            const clsString parent = open.LastValue();
            clsString name = NextToken(text, '=', pos);
            if (name.StartsWith(parent)) name.DeleteLeft(parent.Length());
            clsString value = NextToken(text, '\t', pos);
            if (value.Compare("-2147483648", scExact)) value = "-1";
            if (parent.CompareNoCase("Font") == 0 && name.CompareNoCase("Style") == 0)
                value = FontStyleNames(value.ToUInt64Radix(10, false));
            else if (name.CompareNoCase("Color") == 0)
                value = "#" + clsString().SetNumber(value.ToUInt64Radix(10, false), false, 16, 8);
            out += "<" + name + ">";
            out += value.HtmlEncode();
            out += "</" + name + ">";
        }
    }
    while (open.Count() > 0) CloseInnermost(open, out);
    *this = std::move(out);
    return *this;
}

} // namespace quilbase
