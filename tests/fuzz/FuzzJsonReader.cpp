// The JSON reader and its conversion to a tree.
#include "FuzzInput.h"
#include "clsJSON.h"
#include "clsXML.h"


using namespace fuzzing;
using namespace quilbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput(); // bad tokens are reported on the shared log
    clsJSON json;
    json.Parse(Bytes(data, size));
    clsXML tree(xkDocument, nullptr, clsString());
    tree.FromJSON(json);
    tree.ToString(clsString(), false);
    return 0;
}
