#include "clsStampaPorzioni.h"

#include "clsFunzioni.h"

#include <map>

using quilbase::clsString;

clsStampaPorzioni::clsStampaPorzioni(TOrtanisArchive* archive, const clsString& moduleName, int mode)
    : clsStampaMibo(archive, moduleName, mode)
{
}

void clsStampaPorzioni::DefineStyles()
{
    if (!FGrid) return;
    clsStampa::DefineStyles();
    StileInterni = NeedReportStyle("StileInterni", 0x10154);
    StilePorzioni = NeedReportStyle("StilePorzioni", 0x1154);
    StileSomme = NeedReportStyle("StileSomme", 0x11154);
}

bool clsStampaPorzioni::FillGrid(int idCondominio)
{
    clsString unit, weighted, prefix, virtualCaption;
    if (!clsFunzioni::GetQuantityCaptions(FMode, unit, weighted, prefix, virtualCaption)) return false;
    if (!BeginReport(idCondominio, virtualCaption.Replaced("\n", " ", false, false, false))) return false;
    SetA4Page();
    FGrid->SelectNextRow(true, false);
    FGrid->AddCell("Unit\xE0 immobiliare\nPorzione", STILE_TITOLI, 400);
    FGrid->AddCell(weighted.FirstToken('\n') + "\n" + unit, STILE_TITOLI, 250);

    const clsString ambit = clsString() + FMode;
    const clsString id = clsString() + idCondominio;
    // Coefficient id to its column among the coefficients.
    std::map<int, int> columns;
    {
        clsOrtanisCursor row(FArchive, "select * from Coefficienti where Ambito=" + ambit + " and idCondominio=" + id +
                                           " order by Ordine,idCoefficiente");
        for (; !row.Eof(); row.Next()) {
            columns.emplace(row.Int("idCoefficiente"), static_cast<int>(columns.size()));
            FGrid->AddCell(row.Text("Nome"), STILE_TITOLI, 250);
        }
    }
    const int n = static_cast<int>(columns.size());
    FGrid->AddCell(weighted + " " + unit, STILE_TITOLI, 300);
    FGrid->SelectNextRow(true, false);

    clsOrtanisCursor row(FArchive,
                         "select * from Coefficienti left join Ragguaglio on "
                         "Coefficienti.idCoefficiente=Ragguaglio.idCoefficiente inner join Porzioni on "
                         "Ragguaglio.idPorzione=Porzioni.idPorzione inner join Unita on Porzioni.idUnita=Unita.idUnita "
                         "where Coefficienti.Ambito=" +
                             ambit + " and Coefficienti.idCondominio=" + id +
                             " order by Unita.Ordine,Unita.idUnita,Porzioni.Ordine,Porzioni.idPorzione,"
                             "Coefficienti.Ordine,Coefficienti.idCoefficiente");
    int previousUnit = -1, previousPortion = -1, nextColumn = 0;
    double unitCalculated = 0, unitWeighted = 0, portionWeighted = 0;
    for (;; row.Next()) {
        const bool end = row.Eof();
        const int unitId = row.Int("Unita.idUnita");
        const int portionId = row.Int("Porzioni.idPorzione");
        if (portionId != previousPortion || end) {
            if (previousPortion != -1) {
                // A coefficient the portion has no row for stays a blank in its own column.
                if (n > nextColumn) FGrid->AddCells(n - nextColumn, STILE_IMPORTI, {});
                FGrid->AddCell(Number(portionWeighted, 2), STILE_IMPORTI);
                FGrid->SelectNextRow(true, false);
            }
            if (unitId != previousUnit || end) {
                if (previousUnit != -1) {
                    FGrid->AddEmptyCell(STILE_SPAZI);
                    FGrid->AddCell(Number(unitCalculated, 2), StileSomme);
                    FGrid->AddCells(n, STILE_SPAZI, {});
                    FGrid->AddCell(Number(unitWeighted, 2), StileSomme);
                    FGrid->SelectNextRow(true, false);
                    unitWeighted = 0;
                }
                if (end) break;
                FGrid->SelectNextRow(true, false);
                FGrid->AddCell("Interno " + row.Text("Unita.Interno"), StileInterni);
                FGrid->AddCells(n + 2, STILE_SPAZI, {});
                FGrid->SelectNextRow(true, false);
                unitCalculated = 0;
                unitWeighted = row.Double("Unita." + prefix + "Ragg");
                previousUnit = unitId;
            }
            const double calculated = row.Double("Porzioni." + prefix + "Calc");
            unitCalculated += calculated;
            portionWeighted = row.Double("Porzioni." + prefix + "Ragg");
            FGrid->AddCell(row.Text("Porzioni.Nome"), StilePorzioni);
            FGrid->AddCell(Number(calculated, 2), STILE_IMPORTI);
            previousPortion = portionId;
            nextColumn = 0;
        }
        const auto found = columns.find(row.Int("Coefficienti.idCoefficiente"));
        if (found == columns.end() || found->second < nextColumn) continue;
        for (; nextColumn < found->second; ++nextColumn) FGrid->AddEmptyCell(STILE_IMPORTI);
        FGrid->AddCell(Number(row.Double("Ragguaglio.Valore"), 3), STILE_IMPORTI, 250);
        nextColumn = found->second + 1;
    }
    FGrid->Preview();
    return true;
}
