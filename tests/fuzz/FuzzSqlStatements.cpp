// SQL statements on a small archive, one a line (at most eight), each run as a query whose rows
// are read and whose cursor is closed; the archive must still save afterwards.
#include "FuzzInput.h"

#include <cstdlib>

using namespace fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SilenceStandardOutput();
    if (size > 4096) return 0;
    clsArchivio archive;
    FillSmallArchive(archive);
    const clsString text = Bytes(data, size);
    int pos = 0;
    for (int n = 0; n < 8 && pos >= 0 && pos < text.Length(); ++n) {
        const clsString sql = clsString::NextToken(text, '\n', pos, false, false);
        const int handle = archive.SqlQuery(sql, clsArchivio::omQuery, clsString());
        if (handle < 0) continue;
        clsRowSet* cursor = archive.GetRowSet(handle);
        const int fields = cursor ? cursor->GetFieldCount() : 0;
        for (int row = archive.SqlFirst(handle), k = 0; row >= 0 && k < 100; row = archive.SqlNext(handle), ++k)
            for (int f = 0; f < fields; ++f) archive.SqlGetTextFieldByColumn(handle, f, -1);
        archive.SqlClose(handle);
    }
    if (!archive.SaveAs(ScratchFolder::Instance().File("sql.qls"), 1, clsArchivio::kDefaultKey, false, false, false,
                        clsString()))
        std::abort();
    return 0;
}
