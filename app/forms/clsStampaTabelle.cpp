/*
 * Lays out a matrix with a row for each unit and a column for each table of the condominium.
 * FillGrid reads the tables first, in the order that fixes their columns, then walks one joined
 * query in which a unit's values arrive in that same order, so cells are added from left to right
 * without going back. previousUnit and nextColumn hold the state of the row being filled. The
 * surface total is added up along the way, while the other totals come from the tables' records.
 */
#include "clsStampaTabelle.h"

#include "clsCollection.h"

using quilbase::clsString;

using quilbase::clsCollection;

clsStampaTabelle::clsStampaTabelle(TOrtanisArchive* archive, const clsString& moduleName, int mode)
    : clsStampaMibo(archive, moduleName, mode)
{
}

void clsStampaTabelle::DefineStyles()
{
    if (!FGrid) return;
    clsStampa::DefineStyles();
    StileInterni = NeedReportStyle("StileInterni", 0x10154);
    StilePersone = NeedReportStyle("StilePersone", 0x154);
    StileSomme = NeedReportStyle("StileSomme", 0x11154);
    StilePiani = NeedReportStyle("StilePiani", 0x954);
}

bool clsStampaTabelle::FillGrid(int idCondominio)
{
    if (!BeginReport(idCondominio, "Tabelle millesimali")) return false;
    SetA4Page();
    FGrid->SelectNextRow(true, false);
    FGrid->AddCell("Unit\xE0 immobiliare", STILE_TITOLI, 400);
    FGrid->AddCell("Proprietario", STILE_TITOLI, 400);
    FGrid->AddCell("Piano", STILE_TITOLI, 150);
    FGrid->AddCell("Superficie\nVirtuale m2", STILE_TITOLI, 250);

    // Keyed by the table's id; a record's position is its column among the tables.
    clsCollection<tagTabella, clsString> tables(true);
    const clsString id = clsString() + idCondominio;
    {
        // This order must match the table part of the order in the joined query below. If they
        // differed, a value could arrive after its column had been passed and would be skipped.
        clsOrtanisCursor row(FArchive, "select * from Tabelle where idCondominio=" + id + " order by Ordine,Nome,idTabella");
        for (; !row.Eof(); row.Next()) {
            auto* table = new tagTabella{row.Text("Nome"), row.Int("Decimali"), row.Double("TotMillesimi")};
            const clsString key = clsString() + row.Int("idTabella");
            tables.AddPair(&key, table);
            FGrid->AddCell(table->name, STILE_TITOLI, 250);
        }
    }
    FGrid->SelectNextRow(true, false);

    int previousUnit = -1;
    int nextColumn = 0;
    double surfaceTotal = 0;
    // Every unit row has a cell in every table column, framed blank where it has no value.
    const auto completeRow = [&] {
        // With 5 tables and nextColumn at 3, two blank cells are added; a row already filled to
        // the end gets none.
        if (tables.Count() > nextColumn) FGrid->AddCells(tables.Count() - nextColumn, STILE_IMPORTI, {});
    };
    {
        clsOrtanisCursor row(FArchive,
                             "select * from Tabelle left join Millesimi on Tabelle.idTabella=Millesimi.idTabella "
                             "left join Unita on Millesimi.idUnita=Unita.idUnita left join Persone on "
                             "Unita.idPersona=Persone.idPersona where Tabelle.idCondominio=" +
                                 id + " order by Unita.Ordine,Unita.idUnita,Tabelle.Ordine,Tabelle.Nome,Tabelle.idTabella");
        for (; !row.Eof(); row.Next()) {
            const int unit = row.Int("Unita.idUnita");
            // A table without millesimi, or millesimi of a unit that is gone, joins no unit.
            if (unit <= 0) continue;
            if (unit != previousUnit) {
                if (previousUnit != -1) {
                    completeRow();
                    FGrid->SelectNextRow(true, false);
                }
                const double surface = row.Double("Unita.SupVirt");
                // Added only when the unit changes, because the join repeats the surface on each
                // of the unit's rows: 80 m2 with values in three tables counts as 80, not 240.
                surfaceTotal += surface;
                FGrid->AddCell("Interno " + row.Text("Unita.Interno"), StileInterni);
                FGrid->AddCell(row.Text("Persone.Nominativo"), StilePersone);
                FGrid->AddCell(row.Text("Unita.Piano"), StilePiani);
                FGrid->AddCell(Number(surface, 2), STILE_IMPORTI);
                previousUnit = unit;
                nextColumn = 0;
            }
            const clsString key = clsString() + row.Int("Tabelle.idTabella");
            const int column = tables.Find(&key);
            if (column < nextColumn) continue; // met again, or no column of its own
            const double value = row.Double("Millesimi.Millesimi");
            // With nextColumn at 1 and a value for column 3, columns 1 and 2 get blank cells
            // first, the value lands in column 3 and nextColumn becomes 4.
            for (; nextColumn < column; ++nextColumn) FGrid->AddEmptyCell(STILE_IMPORTI);
            FGrid->AddCell(Number(value, tables.Item(column)->decimals), STILE_IMPORTI);
            nextColumn = column + 1;
        }
    }
    // No later unit comes to complete the last row, so it is done here, unless no unit was printed
    // at all.
    if (previousUnit != -1) completeRow();
    FGrid->SelectNextRow(true, false);

    // Three blanks stand under unit, owner and floor, so that the summed surface falls in the
    // fourth column and the tables' totals under their captions.
    FGrid->AddCells(3, STILE_SPAZI, {});
    FGrid->AddCell(Number(surfaceTotal, 2), StileSomme);
    for (int i = 0; i < tables.Count(); ++i)
        FGrid->AddCell(Number(tables.Item(i)->total, tables.Item(i)->decimals), StileSomme);
    FGrid->AddEmptyCell(STILE_SPAZI);
    FGrid->SelectNextRow(true, false);
    FGrid->Preview();
    return true;
}
