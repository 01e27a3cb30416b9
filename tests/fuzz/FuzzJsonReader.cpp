// The JSON reader and its conversion to a tree.
#include "FuzzInput.h"
#include "clsJSON.h"
#include "clsXML.h"

#include <cstdio>

using namespace fuzzing;
using namespace quilbase;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Bad tokens are reported on the shared log, which writes to standard output.
    static const bool quiet = std::freopen("/dev/null", "w", stdout) != nullptr;
    (void)quiet;
    clsJSON json;
    json.Parse(Bytes(data, size));
    clsXML tree(xkDocument, nullptr, clsString());
    tree.FromJSON(json);
    tree.ToString(clsString(), false);
    return 0;
}
