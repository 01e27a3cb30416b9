// clsTFormulaField: the field of a "=" column. It stores the column's formula (what the archive
// file keeps for the column) and answers as a text field whose value is always empty; reading
// it publishes the current row of the row's row set as parser variables, so that a formula
// evaluated afterwards sees that row's fields by name. It never evaluates its formula.
#pragma once

#include "clsTField.h"

namespace ortanis {

class clsRowData;

template <typename T>
class clsTFormulaField;

template <>
class clsTFormulaField<quilbase::clsString> : public clsTField<quilbase::clsString> {
public:
    clsTFormulaField(clsRowData* row, const quilbase::clsString& formula);
    ~clsTFormulaField() override = default;

    int ReadFromFile(uint64_t key, quilbase::clsFile& file) override;
    int WriteToFile(uint64_t key, quilbase::clsFile& file) const override;
    const quilbase::clsString* GetValuePtr() const override;
    void SetValue(const quilbase::clsString&) override {}

    const quilbase::clsString& GetFormula() const { return formula_; }

private:
    clsRowData* row_; // the row the field belongs to; not owned, outlives its fields
    quilbase::clsString formula_;
    mutable quilbase::clsString result_; // what the value getters read: always empty
};

} // namespace ortanis
