// clsComputeCell: one formula cell of a sheet while the sheets are recomputed: its row id and the
// row of the cells' cursor it was read from, its variable name, its formula, its value so far and
// whether the computation changed it.
#pragma once

#include "clsString.h"

namespace ortanis {

using quilbase::clsString;

class clsComputeCell {
public:
    clsComputeCell(int idCell, int row, const clsString& name, const clsString& formula, const clsString& value)
        : IdCell(idCell), Row(row), Name(name), Formula(formula), Value(value)
    {
    }

    int IdCell;
    int Row;
    clsString Name;
    clsString Formula;
    clsString Value;
    clsString Error;
    bool Changed = false;
    // Changed by the last pass that ran.
    bool ChangedInPass = false;
};

} // namespace ortanis
