// SqlJoin: the join step of the SQL subset run on an open cursor, so that a caller can join
// further tables into a result it already holds.
#include "clsArchivio.h"

#include "clsSqlRowSet.h"

namespace ortanis {

int clsArchivio::SqlJoin(const clsString& name, int joinType, const clsString& fields, const clsString& cursorField,
                         const clsString& tableField, const clsString& table, int handle)
{
    if (handle < 0) handle = SqlQuery(clsString(), omQuery, name);
    auto* cursor = dynamic_cast<clsSqlRowSet*>(GetRowSet(handle));
    if (!cursor) return -1;
    if (cursor->JoinTable(joinType, fields, cursorField, tableField, table) < 0) {
        SqlClose(handle);
        return -1;
    }
    return handle;
}

} // namespace ortanis
