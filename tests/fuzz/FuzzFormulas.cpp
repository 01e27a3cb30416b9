// Formula evaluation by a user of a small archive. An evaluation ends with a result or a
// numbered error, and closes every cursor it opened.
#include "FuzzInput.h"
#include "clsParser.h"

#include <cstdlib>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    if (size > 4096) return 0;
    clsArchivio archive;
    FillSmallArchive(archive);
    const int rowSets = archive.GetRowSetCount();
    ortanis::clsParser parser(&archive);
    clsString result;
    const int code = parser.Compute(Bytes(data, size), result);
    if (code < 0 || code > 25) std::abort();
    clsString message;
    parser.GetError(message);
    if (archive.GetRowSetCount() != rowSets) std::abort();
    return 0;
}
