// A cursor of the parser's archive that is closed when it leaves scope, so a function that
// stops half-way never leaves a handle open.
#pragma once

#include "clsParserArchive.h"

namespace ortanis {

class clsParserCursor {
public:
    // run false opens nothing.
    clsParserCursor(clsParserArchive* archive, const clsString& sql, int mode, bool run = true)
        : archive_(archive), handle_(archive && run ? archive->SqlQuery(sql, mode, clsString()) : -1)
    {
    }
    ~clsParserCursor()
    {
        if (handle_ >= 0) archive_->SqlClose(handle_);
    }
    clsParserCursor(const clsParserCursor&) = delete;
    clsParserCursor& operator=(const clsParserCursor&) = delete;
    bool Open() const { return handle_ >= 0; }
    int Handle() const { return handle_; }
    int Rows() const { return handle_ >= 0 ? archive_->SqlGetRowCount(handle_) : 0; }

private:
    clsParserArchive* archive_;
    int handle_;
};

} // namespace ortanis
