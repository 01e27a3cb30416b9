// clsStampaPorzioni: the portions of a condominium's units for one quantity (modes 0, 2, 4, 6).
// Every unit is a group: a heading row, a row a portion (its calculated quantity, the value of
// each portion coefficient of the quantity under that coefficient's caption, its weighted
// quantity) and a total row. The calculated quantity is rounded as the calculation rounds the
// weighted one, and the total row prints what the units report prints for the unit.
#pragma once

#include "clsStampaMibo.h"

class clsStampaPorzioni : public clsStampaMibo {
public:
    clsStampaPorzioni(TOrtanisArchive* archive, const clsString& moduleName, int mode);
    ~clsStampaPorzioni() override = default;

    bool FillGrid(int idCondominio) override;
    void DefineStyles() override;

private:
    int StileInterni = -1;
    int StilePorzioni = -1;
    int StileSomme = -1;
};
