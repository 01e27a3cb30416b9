// What the formula evaluator's lookup functions read of a table's description.
#include "clsArchivio.h"
#include "clsRowSet.h"

namespace ortanis {

bool clsArchivio::GetTableKeyText(const clsString& table, clsString& text) const
{
    const clsRowSet* rowSet = FindRowSet(table);
    text = rowSet ? rowSet->GetTableInfo().Text : clsString();
    return rowSet != nullptr;
}

bool clsArchivio::GetTableFieldNames(const clsString& table, clsString& names) const
{
    const clsRowSet* rowSet = FindRowSet(table);
    names = rowSet ? rowSet->GetTableInfo().GetFieldsText() : clsString();
    return rowSet != nullptr;
}

} // namespace ortanis
