// clsParserRowSet: what a variable scope reads of a row set bound to it. The row set of the
// archive engine derives from it; the scope neither owns the row set nor outlives it.
#pragma once

#include "clsString.h"

namespace ortanis {

using quilbase::clsString;

class clsParserRowSet {
public:
    virtual ~clsParserRowSet() = default;

    // The table name of the row set's description.
    virtual clsString GetName() const = 0;
    virtual int GetFieldCount() const = 0;
    // Column of a field name, letter case ignored and the "@" names resolved; -1 when unknown.
    virtual int GetFieldIndex(const clsString& name) const = 0;
    // Empty for a bad column.
    virtual clsString GetFieldName(int column) const = 0;
    // Row -3 is the current row; element -1 the column's default element.
    virtual clsString GetTextFieldByColumn(int column, int row, int element) = 0;
};

} // namespace ortanis
