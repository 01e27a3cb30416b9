/*
 * Prints one row for each unit of the condominium for the quantity the mode selects. FillGrid adds
 * a title cell for each coefficient and keeps the ids in the same order, then goes through that
 * list again for each unit, which is what puts a value under its caption. The mode also yields the
 * prefix that, joined with Calc, Ragg or Virt, names the fields to read.
 */
#include "clsStampaUnita.h"

#include "clsCStrings.h"
#include "clsFunzioni.h"

using quilbase::clsString;

clsStampaUnita::clsStampaUnita(TOrtanisArchive* archive, const clsString& moduleName, int mode)
    : clsStampaMibo(archive, moduleName, mode)
{
}

void clsStampaUnita::DefineStyles()
{
    if (!FGrid) return;
    clsStampa::DefineStyles();
    StileInterni = NeedReportStyle("StileInterni", 0x10154);
    StilePersone = NeedReportStyle("StilePersone", 0x154);
    StileSomme = NeedReportStyle("StileSomme", 0x11154);
}

bool clsStampaUnita::FillGrid(int idCondominio)
{
    clsString unit, weighted, prefix, virtualCaption;
    if (!clsFunzioni::GetQuantityCaptions(FMode, unit, weighted, prefix, virtualCaption)) return false;
    if (!BeginReport(idCondominio, virtualCaption.Replaced("\n", " ", false, false, false))) return false;
    SetA4Page();
    FGrid->SelectNextRow(true, false);
    // Only the part before the line break is kept, so that other words can follow it in the first
    // and last quantity captions.
    const clsString quantity = weighted.FirstToken('\n');
    FGrid->AddCell("Unit\xE0 immobiliare", STILE_TITOLI, 370);
    FGrid->AddCell("Proprietario", STILE_TITOLI, 390);
    FGrid->AddCell(quantity + " " + unit, STILE_TITOLI, 240);
    FGrid->AddCell(weighted + " " + unit, STILE_TITOLI, 240);

    const clsString id = clsString() + idCondominio;
    quilbase::clsCInts coefficients;
    {
        clsOrtanisCursor row(FArchive, clsString("select * from Coefficienti where Ambito=") + FMode +
                                           " and idCondominio=" + id + " order by Ordine,idCoefficiente");
        for (; !row.Eof(); row.Next()) {
            FGrid->AddCell(row.Text("Nome"), STILE_TITOLI, 250);
            coefficients.AddValue(row.Int("idCoefficiente"), 1);
        }
    }
    FGrid->AddCell(quantity + "\nvirtuale " + unit, STILE_TITOLI, 240);
    FGrid->SelectNextRow(true, false);

    // The left join keeps a unit that has no matching person, so it still gets its row.
    clsOrtanisCursor row(FArchive, "select * from Unita left join Persone on Unita.idPersona=Persone.idPersona "
                                   "where Unita.idCondominio=" +
                                       id + " order by Unita.Ordine,Unita.idUnita");
    for (; !row.Eof(); row.Next()) {
        const int unitId = row.Int("Unita.idUnita");
        FGrid->AddCell("Interno " + row.Text("Unita.Interno"), StileInterni);
        FGrid->AddCell(row.Text("Persone.Nominativo"), StilePersone);
        // From mode 4 up this runs one more query for each unit, to sum its portions.
        FGrid->AddCell(Number(UnitCalculated(row, prefix), 2), STILE_IMPORTI);
        FGrid->AddCell(Number(row.Double("Unita." + prefix + "Ragg"), 2), STILE_IMPORTI);
        // Each unit and coefficient pair is a query of its own: 20 units and 4 coefficients make
        // 80. The cell is added whatever the query returns, so the columns stay aligned.
        for (int i = 0; i < coefficients.Count(); ++i) {
            const double value = FArchive->QueryDouble(clsString("select Valore from Ragguaglio where idCoefficiente=") +
                                                           coefficients.ValueAt(i) + " and idUnita=" + unitId,
                                                       0, false);
            FGrid->AddCell(Number(value, 3), STILE_IMPORTI, 250);
        }
        FGrid->AddCell(Number(row.Double("Unita." + prefix + "Virt"), 2), StileSomme);
        FGrid->SelectNextRow(true, false);
    }
    FGrid->Preview();
    return true;
}
