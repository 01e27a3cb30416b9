// Row text import into a table of every field type or a keyed table, through a cursor, from a
// list of lines or from a file. The first byte holds the flags: trim, header, clear, pivot (bits
// 0-3), the file (bit 4) and the table (bit 5); the rest is the text.
#include "FuzzInput.h"
#include "clsCStrings.h"


using namespace fuzzing;
using quilbase::clsCStrings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    if (size < 1 || size > 65536) return 0;
    const bool trim = data[0] & 1, header = data[0] & 2, clear = data[0] & 4, pivot = data[0] & 8;
    clsArchivio archive;
    FillSmallArchive(archive);
    const int handle = archive.SqlQuery((data[0] & 32) ? "select * from Tipi" : "select * from Persone",
                                        clsArchivio::omQuery, clsString());
    if (data[0] & 16) {
        const clsString path = ScratchFolder::Instance().Write("import.txt", data + 1, size - 1);
        archive.SqlMergeFromTxt(handle, path, trim, header, clear, pivot);
    } else {
        const clsString text = Bytes(data + 1, size - 1);
        clsCStrings lines;
        for (int pos = 0; pos >= 0 && pos < text.Length();)
            lines.AddValue(clsString::NextToken(text, '\n', pos, false, false));
        archive.SqlMergeFromList(handle, lines, trim, header, clear, pivot);
    }
    clsCStrings exported;
    archive.SqlSaveToList(handle, exported, trim, 0, false, nullptr, true);
    archive.SqlClose(handle);
    return 0;
}
