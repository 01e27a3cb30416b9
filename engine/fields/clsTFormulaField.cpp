/*
 * Moves the column's formula to and from the archive, and makes reading the field's value the
 * trigger that publishes the row's variables.
 */
#include "clsTFormulaField.h"

#include "clsRowData.h"
#include "clsRowSet.h"

namespace ortanis {

using quilbase::clsFile;
using quilbase::clsString;

clsTFormulaField<clsString>::clsTFormulaField(clsRowData* row, const clsString& formula)
    : clsTField<clsString>(quilbase::EmptyString), row_(row), formula_(formula)
{
}

int clsTFormulaField<clsString>::ReadFromFile(uint64_t key, clsFile& file)
{
    file.ReadScrambled(key, formula_);
    return 0;
}

int clsTFormulaField<clsString>::WriteToFile(uint64_t key, clsFile& file) const
{
    return clsFieldStorage::WriteToFile(key, file, formula_) ? 1 : 0;
}

const clsString* clsTFormulaField<clsString>::GetValuePtr() const
{
    // Without a row, or with a row in no row set, nothing is published; the caller still gets the
    // empty text, never null.
    if (row_) {
        if (clsRowSet* rowSet = row_->GetRowSet()) rowSet->AddRowVariables(rowSet->GetName(), rowSet->GetCurrentRow());
    }
    result_.Clear();
    return &result_;
}

} // namespace ortanis
