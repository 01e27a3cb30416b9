/*
 * Opens the read cursor, then the write cursor if asked, and closes them in reverse, skipping
 * negative handles; the archive must outlive the object.
 */
#include "clsScriptQuery.h"

#include "clsArchivio.h"

namespace ortanis {

clsScriptQuery::clsScriptQuery(clsArchivio* archive, const clsString& sql, bool bothCursors) : archive_(archive)
{
    read_ = archive_->SqlQuery(sql, clsArchivio::omQuery, clsString());
    if (bothCursors) write_ = archive_->SqlQuery(sql, clsArchivio::omQuery, clsString());
}

clsScriptQuery::~clsScriptQuery()
{
    if (write_ >= 0) archive_->SqlClose(write_);
    if (read_ >= 0) archive_->SqlClose(read_);
}

} // namespace ortanis
