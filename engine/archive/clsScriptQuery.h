// clsScriptQuery: a named query of a running query script. It holds a read cursor and, for
// copies, updates and new rows, a write cursor on the same SQL text, so that a row number names
// the same row in both. The cursors belong to the archive and are closed with the query.
#pragma once

#include "clsString.h"

namespace ortanis {

using quilbase::clsString;

class clsArchivio;

class clsScriptQuery {
public:
    // bothCursors opens the write cursor too; a refused statement leaves a handle at -1.
    clsScriptQuery(clsArchivio* archive, const clsString& sql, bool bothCursors);
    ~clsScriptQuery();
    clsScriptQuery(const clsScriptQuery&) = delete;
    clsScriptQuery& operator=(const clsScriptQuery&) = delete;

    int ReadHandle() const { return read_; }
    int WriteHandle() const { return write_; }

private:
    clsArchivio* archive_;
    int read_ = -1;
    int write_ = -1;
};

} // namespace ortanis
