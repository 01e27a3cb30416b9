/*
 * Builds the grid of one quantity with a group of rows for each unit that has portions. FillGrid
 * reads the coefficients first, which fixes the columns, then loads their values into a map, and
 * last walks the portions in unit order, looking up each value by portion and column. A unit's own
 * figures are fetched at its first portion and held until closeUnit prints them below the last
 * one. The cells use the style numbers that DefineStyles stores, which are -1 until it has run.
 */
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
    // Checked before BeginReport, so a mode without captions returns false while the grid still
    // holds its previous rows.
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
            // The size is taken before the insertion, so coefficients 12, 7 and 30, read in that
            // order, get columns 0, 1 and 2, the order of their title cells.
            columns.emplace(row.Int("idCoefficiente"), static_cast<int>(columns.size()));
            FGrid->AddCell(row.Text("Nome"), STILE_TITOLI, 250);
        }
    }
    // Each full row has n + 3 cells: name, calculated quantity, n coefficients and weighted
    // quantity. Headings and totals are padded to the same width.
    const int n = static_cast<int>(columns.size());
    FGrid->AddCell(weighted + " " + unit, STILE_TITOLI, 300);
    FGrid->SelectNextRow(true, false);

    // Coefficient values by room and coefficient column; the first row of a pair counts.
    std::map<std::pair<int, int>, double> values;
    {
        clsOrtanisCursor value(FArchive, "select * from Ragguaglio inner join Coefficienti on "
                                         "Ragguaglio.idCoefficiente=Coefficienti.idCoefficiente where "
                                         "Coefficienti.Ambito=" +
                                             ambit + " and Coefficienti.idCondominio=" + id +
                                             " order by Ragguaglio.idRagguaglio");
        for (; !value.Eof(); value.Next()) {
            const auto column = columns.find(value.Int("Coefficienti.idCoefficiente"));
            if (column != columns.end())
                values.emplace(std::pair{value.Int("Ragguaglio.idPorzione"), column->second},
                               value.Double("Ragguaglio.Valore"));
        }
    }

    // Every room is listed, those without coefficient rows with blank coefficient columns.
    clsOrtanisCursor row(FArchive, "select * from Porzioni inner join Unita on Porzioni.idUnita=Unita.idUnita "
                                   "where Unita.idCondominio=" +
                                       id +
                                       " order by Unita.Ordine,Unita.idUnita,Porzioni.Ordine,Porzioni.idPorzione");
    int previousUnit = -1;
    double unitCalculated = 0, unitWeighted = 0;
    // Captures by reference and prints the unit being left, so it has to run before the two
    // figures are overwritten with those of the next unit.
    const auto closeUnit = [&] {
        FGrid->AddEmptyCell(STILE_SPAZI);
        FGrid->AddCell(Number(unitCalculated, 2), StileSomme);
        FGrid->AddCells(n, STILE_SPAZI, {});
        FGrid->AddCell(Number(unitWeighted, 2), StileSomme);
        FGrid->SelectNextRow(true, false);
    };
    // Groups are told apart only by a change of unit id, so the query must keep the portions of a
    // unit together.
    for (; !row.Eof(); row.Next()) {
        const int unitId = row.Int("Unita.idUnita");
        if (unitId != previousUnit) {
            if (previousUnit != -1) closeUnit();
            FGrid->SelectNextRow(true, false);
            FGrid->AddCell("Interno " + row.Text("Unita.Interno"), StileInterni);
            FGrid->AddCells(n + 2, STILE_SPAZI, {});
            FGrid->SelectNextRow(true, false);
            // The join repeats the unit's fields on each portion's row, so the first one is
            // enough. The weighted total is the unit's stored figure, not a sum of the rows
            // printed above it.
            unitCalculated = UnitCalculated(row, prefix);
            unitWeighted = row.Double("Unita." + prefix + "Ragg");
            previousUnit = unitId;
        }
        const int portionId = row.Int("Porzioni.idPorzione");
        FGrid->AddCell(row.Text("Porzioni.Nome"), StilePorzioni);
        const double calculated = clsFunzioni::RoundQuantity(row.Double("Porzioni." + prefix + "Calc"), 2);
        FGrid->AddCell(Number(calculated, 2), STILE_IMPORTI);
        for (int column = 0; column < n; ++column) {
            const auto value = values.find({portionId, column});
            // A portion with no stored value gets a blank cell, while a stored 0 prints as 0,000.
            if (value == values.end()) FGrid->AddEmptyCell(STILE_IMPORTI);
            else FGrid->AddCell(Number(value->second, 3), STILE_IMPORTI, 250);
        }
        FGrid->AddCell(Number(row.Double("Porzioni." + prefix + "Ragg"), 2), STILE_IMPORTI);
        FGrid->SelectNextRow(true, false);
    }
    // The loop closes a unit only when another begins, so the last one is closed here. Without
    // portions previousUnit is still -1 and no total row appears.
    if (previousUnit != -1) closeUnit();
    FGrid->Preview();
    return true;
}
