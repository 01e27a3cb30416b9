// Listing the tables users see and searching the archive tables for values.
#include "clsArchivio.h"
#include "clsRowSet.h"
#include "clsUser.h"

namespace ortanis {

using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

namespace {

void ListUserTables(const clsUser* user, clsStrings& names, int folder, bool onlyBad, bool withSubFolders)
{
    if (!user) return;
    const auto& tables = user->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        const clsRowSet* table = tables.GetValue(i);
        if (!table) continue;
        if (folder != -1 && !(withSubFolders ? table->IsInFolder(folder) : table->GetFolder() == folder)) continue;
        if (onlyBad && !table->GetTableInfo().Bad) continue;
        const clsString name = table->GetName();
        if (!name.IsEmpty()) names.AddCopy(name);
    }
}

} // namespace

int clsArchivio::ListTables(clsStrings& names, int folder, bool onlyBad, bool withSubFolders) const
{
    ListUserTables(currentUser_, names, folder, onlyBad, withSubFolders);
    if (mainUser_ != currentUser_) ListUserTables(mainUser_, names, folder, onlyBad, withSubFolders);
    return names.Count();
}

int clsArchivio::SearchTablesByValues(const clsString& field, const clsStrings& values, clsStrings& names,
                                      clsCInts& hits, int mode)
{
    if (!mainUser_) return names.Count();
    clsCStrings wanted;
    for (int i = 0; i < values.Count(); ++i) wanted.AddValue(values.ValueAt(i));
    const auto& tables = mainUser_->GetTables();
    for (int i = 0; i < tables.Count(); ++i) {
        clsRowSet* table = tables.GetValue(i);
        if (!table) continue;
        clsCInts found;
        table->SearchValues(field, wanted, mode, found);
        if (found.Count() == 0) continue;
        names.AddCopy(table->GetName());
        hits.AddValue(found.Count());
        hits.Append(found);
    }
    return names.Count();
}

} // namespace ortanis
