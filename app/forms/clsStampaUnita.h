// clsStampaUnita: the units of a condominium for one quantity (modes 1, 3, 5, 7): a row a unit
// with its owner, calculated and weighted quantity, the value of each unit coefficient of the
// quantity, and its virtual quantity.
#pragma once

#include "clsStampaMibo.h"

class clsStampaUnita : public clsStampaMibo {
public:
    clsStampaUnita(TOrtanisArchive* archive, const clsString& moduleName, int mode);
    ~clsStampaUnita() override = default;

    bool FillGrid(int idCondominio) override;
    void DefineStyles() override;

private:
    int StileInterni = -1;
    int StilePersone = -1;
    int StileSomme = -1;
};
