// The XML reader with its "?vk" directives. The document's folder holds files a directive may
// read; the folder above holds one it must never read, whose marker must not reach the tree.
#include "FuzzInput.h"
#include "clsCStrings.h"
#include "clsXML.h"

#include <cstdlib>
#include <fstream>

using namespace fuzzing;
using namespace quilbase;

namespace {

constexpr const char* kOutsideMarker = "OUTSIDE-FOLDER-MARKER";

struct Folders {
    Folders()
    {
        const auto& root = ScratchFolder::Instance().Path();
        const auto docs = root / "docs";
        std::filesystem::create_directories(docs / "sub");
        std::ofstream(root / "outside.xml") << "<x>" << kOutsideMarker << "</x>";
        std::ofstream(docs / "inc.xml") << "<?xml version=\"1.0\"?><i id=\"1\"><j/></i>";
        std::ofstream(docs / "sub" / "more.xml") << "<m id=\"2\">t</m>";
        std::ofstream(docs / "self.xml") << "<s><?vk include=\"self.xml\"?></s>";
        std::ofstream(docs / "f.dfm")
            << "object T: TTable\n  object F: TStringField\n    FieldName = 'Id'\n  end\nend\n";
        list.AddValue(clsString(docs.c_str()));
    }
    clsCStrings list;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const Folders folders;
    const clsString text = Bytes(data, size);
    clsXML doc(xkDocument, nullptr, clsString());
    const int result = doc.Parse(text, &folders.list, true, size > 0 && (data[0] & 1));
    if (result >= 0 && result != doc.Children().Count()) std::abort();
    const clsString written = doc.ToString(clsString(), true);
    if (!text.Contains(kOutsideMarker) && written.Contains(kOutsideMarker)) std::abort();
    clsXML again(written, nullptr, nullptr);
    return 0;
}
