// clsUser: one user of an archive, a formula evaluator with its own variables, plus the user's
// table index (archive tables for the main user, private tables for another), the handles of
// the cursors opened through it and its option cache. The index and the handles only refer to
// row sets; the archive owns them.
#pragma once

#include "clsCStrings.h"
#include "clsCollection.h"
#include "clsParser.h"
#include "clsRowSet.h"
#include "clsStrings.h"

namespace ortanis {

class clsArchivio;

class clsUser : public clsParser {
public:
    using TableIndex = quilbase::clsCollection<clsRowSet, clsString>;

    clsUser(clsArchivio* owner, int index);
    // Closes every cursor in the handle list while the archive is still whole.
    ~clsUser() override;

    clsArchivio* GetOwner() const { return owner_; }
    int GetIndex() const { return index_; }
    TableIndex& GetTables() { return tables_; }
    const TableIndex& GetTables() const { return tables_; }
    quilbase::clsCInts& GetHandles() { return handles_; }
    quilbase::clsStrings& GetOptions() { return options_; }

    // True when the handle was in the list.
    bool RemoveHandle(int handle);

private:
    clsArchivio* owner_;
    int index_;
    TableIndex tables_;
    quilbase::clsCInts handles_;
    quilbase::clsStrings options_;
};

} // namespace ortanis
