// clsStampaMibo: the base of the program's four reports (portions, units, millesimal tables,
// coefficients). A report module with a report mode, the coefficient ambit of the quantity it
// prints (0-7; 8 none), that opens every report of a condominium the same way: the page header
// from the condominium's row and an emptied grid.
#pragma once

#include "OrtanisCursor.h"
#include "Quilgrid.h"
#include "clsStampa.h"

class clsStampaMibo : public clsStampa {
public:
    static constexpr int kNoQuantity = 8;

    clsStampaMibo(TOrtanisArchive* archive, const clsString& moduleName, int mode);
    ~clsStampaMibo() override = default;

    // The header of the condominium with the subtitle, then an empty grid with one title row;
    // the print job is called "<subtitle> – <condominium's name>". False, with nothing done,
    // without a grid, an archive or a condominium (id 0 or less).
    bool BeginReport(int idCondominio, const clsString& subtitle);
    int GetMode() const { return FMode; }

    // The reports' numbers: fixed decimals (-1: up to ten, no trailing zeros), decimal comma,
    // no grouping.
    static clsString Number(double value, int decimals);

protected:
    // Verdana 10, black on white; the flags give frame, alignment and bold.
    int NeedReportStyle(const char* name, int flags);
    // Every report prints on A4 portrait, whatever page size the module stored.
    void SetA4Page();
    // A unit's calculated quantity, from a row with the unit's fields ("Unita.idUnita", ...):
    // surface and volume as stored; radiant surface and thermal power are stored only for
    // portions, so a unit's is the sum over its portions.
    double UnitCalculated(const clsOrtanisCursor& row, const clsString& prefix) const;

    const int FMode;
};
