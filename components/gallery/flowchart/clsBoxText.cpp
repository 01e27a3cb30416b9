// A box's lines in the flow-chart text format.
#include "clsBox.h"

#include <algorithm>

namespace quilgrafica {

namespace {

// SetInt fills an existing string, so this wrapper lets DataTo build a line in one expression.
clsString Number(int value)
{
    clsString text;
    text.SetInt(value);
    return text;
}

// The result starts at 0, which stands when ToValue stores nothing.
int ReadNumber(const clsString& value)
{
    int number = 0;
    value.ToValue(number);
    return number;
}

} // namespace

// Writes the bare lines without the enclosing braces, which clsGraf::DataTo puts around the call.
// The derived group box calls this between a second pair of its own.
void clsBox::DataTo(clsConfig& lines) const
{
    lines.AddValue("Name=" + Name);
    lines.AddValue("Text=" + Text);
    lines.AddValue(clsString("Type=") + ClassName());
    lines.AddValue("Frame=" + Number(Frame.Left) + "," + Number(Frame.Top) + "," + Number(Frame.Right) + "," +
                   Number(Frame.Bottom));
    lines.AddValue("FontColor=" + Number(FontColor));
    lines.AddValue("FontName=" + FontName);
    lines.AddValue("FontSize=" + Number(FontSize));
    lines.AddValue("LinkSize=" + Number(LinkSize));
    lines.AddValue("LinkLineColor=" + Number(LinkLineColor));
    lines.AddValue("LinkSrcColor=" + Number(LinkSrcColor));
    lines.AddValue("FillColor=" + Number(FillColor));
    lines.AddValue("ShadowWidth=" + Number(ShadowWidth));
    lines.AddValue("ShadowColor=" + Number(ShadowColor));
    lines.AddValue("Script=" + Script.Join("\t"));
    // The target's current Name is written, not the key it was linked under, so a box renamed
    // since then is still found when the text is read back. Back-links are not written.
    for (int i = 0; i < Links.Count(); ++i)
        if (const clsBox* target = Links.GetValue(i)) lines.AddValue("Link=" + target->Name);
    for (int i = 0; i < Variables.Count(); ++i)
        lines.AddValue(":=" + Variables.KeyAt(i) + "=" + Variables.ValueAt(i));
}

// Fields without a line in the block keep the value they had. Link targets are merely collected
// here, because a target may stand later in the text; the graph calls ResolveLinks once its boxes
// are in.
void clsBox::DataFrom(const clsConfig& lines)
{
    struct NumberKey {
        const char* key;
        int clsBox::*member;
    };
    // The member pointers are typed int, so a colour fits in this table just because TColor is the
    // same type.
    static const NumberKey numbers[] = {
        {"FontColor", &clsBox::FontColor},     {"FontSize", &clsBox::FontSize},
        {"LinkSize", &clsBox::LinkSize},       {"LinkLineColor", &clsBox::LinkLineColor},
        {"LinkSrcColor", &clsBox::LinkSrcColor}, {"FillColor", &clsBox::FillColor},
        {"ShadowWidth", &clsBox::ShadowWidth}, {"ShadowColor", &clsBox::ShadowColor},
    };
    for (int index = 0; index < lines.Count(); ++index) {
        const clsString line = lines.ValueAt(index);
        const clsString key = line.FirstToken('=');
        const clsString value = line.AfterFirst('=', true);
        // Braces turn up here because a group box wraps its lines once more. Type needs no
        // reading, since the graph has already chosen the class from its own "clsBox.Type=" line.
        if (key.CompareNoCase("{") == 0 || key.CompareNoCase("}") == 0 || key.CompareNoCase("Type") == 0) continue;
        if (key.CompareNoCase("Name") == 0) {
            Name = value;
        } else if (key.CompareNoCase("Text") == 0) {
            Text = value;
        } else if (key.CompareNoCase(":") == 0) {
            // The line ":=rate=5" arrives as key ":" and value "rate=5", which is split again into
            // the variable rate with the value 5.
            Variables.Put(value.FirstToken('='), value.AfterFirst('=', true), false, false);
        } else if (key.CompareNoCase("Frame") == 0) {
            int pos = 0;
            int* edges[] = {&Frame.Left, &Frame.Top, &Frame.Right, &Frame.Bottom};
            for (int* edge : edges) *edge = ReadNumber(clsString::NextToken(value, ',', pos));
        } else if (key.CompareNoCase("FontName") == 0) {
            FontName = value;
        } else if (key.CompareNoCase("Link") == 0) {
            PendingLinks += value;
            PendingLinks += ',';
        } else if (key.CompareNoCase("Script") == 0) {
            Script.Split(value, '\t');
        } else {
            const NumberKey* number = nullptr;
            for (const NumberKey& candidate : numbers)
                if (key.CompareNoCase(candidate.key) == 0) number = &candidate;
            if (number) {
                this->*(number->member) = ReadNumber(value);
            } else {
                // A reader may move on, never back.
                int last = index;
                ReadKey(lines, key, value, last);
                // A group box's "Graf" line at index 12 with a block of 5 lines sets last to 17,
                // and the loop goes on at 18. Taking the larger index keeps the loop from reading
                // the same lines forever.
                index = std::max(index, last);
            }
        }
    }
}

} // namespace quilgrafica
