// A graph's block in the flow-chart text format.
#include "clsGraf.h"

#include <exception>

namespace quilgrafica {

void clsGraf::DataTo(clsConfig& lines) const
{
    try {
        lines.AddOpen();
        lines.AddValue("clsGraf=" + Name);
        lines.AddValue("Title=" + Title);
        for (int i = 0; i < Count(); ++i) {
            const clsBox* box = GetValue(i);
            if (!box) continue;
            lines.AddValue(clsString("clsBox.Type=") + box->ClassName());
            lines.AddOpen();
            box->DataTo(lines);
            lines.AddClose();
        }
        lines.AddClose();
    } catch (const std::exception&) {
        // The list keeps what was written so far.
    }
}

void clsGraf::DataFrom(const clsConfig& lines)
{
    Clear();
    try {
        for (int i = 0; i < lines.Count(); ++i) {
            const clsString line = lines.ValueAt(i);
            if (line.FirstToken('=').CompareNoCase("clsBox.Type") != 0) continue;
            const std::unique_ptr<clsConfig> block(lines.ExtractBlock(i + 1));
            i += block->Count();
            // An unregistered class skips its whole block.
            std::unique_ptr<clsBox> box = CreateBox(this, line.AfterFirst('=', true));
            if (!box) continue;
            box->DataFrom(*block);
            const clsString name = box->Name;
            AddBox(name, std::move(box));
        }
        for (int i = 0; i < Count(); ++i)
            if (clsBox* box = GetValue(i)) box->ResolveLinks(this);
    } catch (const std::exception&) {
        // The boxes read so far stay; links are resolved only once every box is in.
    }
}

} // namespace quilgrafica
