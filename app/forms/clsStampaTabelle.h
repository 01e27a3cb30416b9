// clsStampaTabelle: the millesimal tables of a condominium. One row for every unit that has
// millesimi (interior, owner, floor, virtual surface, then its value in every table, each under
// its own table's caption) and a totals row with the summed surface and the tables' stored totals.
#pragma once

#include "clsStampaMibo.h"

// One table column while the report is filled.
struct tagTabella {
    quilbase::clsString name;
    int decimals = 0;
    double total = 0;
};

class clsStampaTabelle : public clsStampaMibo {
public:
    clsStampaTabelle(TOrtanisArchive* archive, const clsString& moduleName, int mode);
    ~clsStampaTabelle() override = default;

    bool FillGrid(int idCondominio) override;
    void DefineStyles() override;

private:
    int StileInterni = -1;
    int StilePersone = -1;
    int StilePiani = -1;
    int StileSomme = -1;
};
