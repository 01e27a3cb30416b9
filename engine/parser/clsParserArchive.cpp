// The neutral answers of an archive that offers no table searches, sheets or scripts.
#include "clsParserArchive.h"

#include "clsCStrings.h"
#include "clsStrings.h"

namespace ortanis {

int clsParserArchive::ListTables(quilbase::clsStrings& names, int, bool, bool) const { return names.Count(); }

clsString clsParserArchive::GetTableFolderPath(const clsString&) { return clsString(); }

int clsParserArchive::CountTableRowsWhere(const clsString&, const clsString&, bool) { return -1; }

int clsParserArchive::SearchTablesByValues(const clsString&, const quilbase::clsStrings&, quilbase::clsStrings& names,
                                           quilbase::clsCInts&, int)
{
    return names.Count();
}

int clsParserArchive::RunScript(clsParser&, const quilbase::clsStrings&, quilbase::clsStrings&) { return 0; }

} // namespace ortanis
