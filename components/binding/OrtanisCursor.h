// clsOrtanisCursor: one cursor of an archive component, by its handle, closed on every way out.
// A failed query leaves a negative handle, which reads as an empty cursor.
#pragma once

#include "OrtanisArchive.h"

class clsOrtanisCursor {
public:
    using clsString = quilbase::clsString;

    clsOrtanisCursor(TOrtanisArchive* archive, const clsString& sql) : handle(archive->SqlQuery(sql, "")), archive_(archive) {}
    ~clsOrtanisCursor()
    {
        if (handle >= 0) archive_->SqlClose(handle);
    }
    clsOrtanisCursor(const clsOrtanisCursor&) = delete;
    clsOrtanisCursor& operator=(const clsOrtanisCursor&) = delete;

    bool Eof() const { return archive_->SqlEof(handle); }
    void Next() { archive_->SqlNext(handle); }
    int Int(const clsString& name) const { return archive_->SqlGetIntFieldByName(handle, name, -1); }
    double Double(const clsString& name) const { return archive_->SqlGetDoubleFieldByName(handle, name, -1); }
    clsString Text(const clsString& name) const { return archive_->SqlGetTextFieldByName(handle, name, -1); }
    void Set(const clsString& name, double value) { archive_->SqlSetDoubleFieldByName(handle, name, value, -1); }
    int handle;

private:
    TOrtanisArchive* archive_;
};
