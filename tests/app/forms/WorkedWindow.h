// The main window on the worked condominium, recalculated, with an owner and a document, so that
// no page is empty.
#pragma once

#include "Mainmibo.h"
#include "OrtanisDataSet.h"
#include "WorkedCondominium.h"
#include "clsFunzioni.h"

#include <gtest/gtest.h>

namespace apptest {

inline void FillWorkedWindow(TfrmMainMibo& window, clsFunzioni& calc)
{
    const WorkedIds ids = BuildWorkedCondominium(*window.archivio, calc);
    ASSERT_TRUE(calc.Recalculate(ids.cond, true));
    const int owner = AddRow(*window.archivio, "Persone", "idPersona",
                             {{"idCondominio", ids.cond}, {"Nominativo", "Rossi Mario"}, {"Comune", "Torino"}});
    window.archivio->SqlExecute(clsString("update Unita set idPersona=") + owner + " where idUnita=" + ids.u2);
    AddRow(*window.archivio, "Documenti", "idDocumento", {{"idCondominio", ids.cond}, {"Nome", "Regolamento"}});
    window.tblCondomini->Reload(true);
    window.tblCondomini->SetCurrentRow(0);
    window.UpdateCaption();
}

} // namespace apptest
