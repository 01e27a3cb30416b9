// clsMaster: one master/detail link of a row set: the detail rows are those whose detail field
// equals the master field of the master cursor's current row.
#pragma once

#include "clsString.h"

namespace ortanis {

class clsMaster {
public:
    clsMaster() = default;
    clsMaster(int masterCursor, const quilbase::clsString& masterField, const quilbase::clsString& detailField)
        : MasterCursor(masterCursor), MasterField(masterField), DetailField(detailField)
    {
    }

    int MasterCursor = -1;
    quilbase::clsString MasterField;
    quilbase::clsString DetailField;
};

} // namespace ortanis
