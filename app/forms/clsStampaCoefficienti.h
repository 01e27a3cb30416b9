// clsStampaCoefficienti: the coefficients of a condominium with their lists of values, grouped
// by ambit: a heading row an ambit, a row a coefficient, a row a value.
#pragma once

#include "clsStampaMibo.h"

class clsStampaCoefficienti : public clsStampaMibo {
public:
    clsStampaCoefficienti(TOrtanisArchive* archive, const clsString& moduleName, int mode);
    ~clsStampaCoefficienti() override = default;

    bool FillGrid(int idCondominio) override;
    void DefineStyles() override;

    // The heading of an ambit (0-7); empty for any other.
    static clsString AmbitCaption(int ambit);

private:
    int StileCoefficienti = -1;
    int StileNomi = -1;
    int StileValori = -1;
};
