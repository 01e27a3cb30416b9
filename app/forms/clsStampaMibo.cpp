/*
 * Gives the reports of a condominium their common ground: the page header and emptied grid, the
 * number format, the cell style, the page size and a unit's calculated quantity. A report's
 * FillGrid calls BeginReport first and stops when it returns false, then adds its own title cells
 * and rows. The mode fixed at construction decides where UnitCalculated finds its figure.
 */
#include "clsStampaMibo.h"

using quilbase::clsString;

clsStampaMibo::clsStampaMibo(TOrtanisArchive* archive, const clsString& moduleName, int mode)
    : clsStampa(archive, moduleName), FMode(mode)
{
}

bool clsStampaMibo::BeginReport(int idCondominio, const clsString& subtitle)
{
    if (!FGrid || !FArchive || idCondominio <= 0) return false;
    {
        // The fields of an absent row read empty: the header keeps its fixed parts.
        clsOrtanisCursor row(FArchive, clsString("select * from Condomini where idCondominio=") + idCondominio);
        SetHeader("Condominio " + row.Text("Nome") + " " + row.Text("Indirizzo") + " " + row.Text("CAP") + " " +
                  row.Text("Comune") + " (" + row.Text("Provincia") + ") " + subtitle + " Pagina (#N#)\n CF:" +
                  row.Text("CF"));
        // On a shared queue a job tells which report of which condominium it is.
        const clsString name = row.Text("Nome");
        FJobTitle = name.IsEmpty() ? subtitle : subtitle + " \x96 " + name;
    }
    FGrid->DestroyRows();
    FGrid->SetTitleRows(1);
    FGrid->SelectFirstCell();
    return true;
}

clsString clsStampaMibo::Number(double value, int decimals) { return clsString().SetDouble(value, decimals, true, false); }

int clsStampaMibo::NeedReportStyle(const char* name, int flags)
{
    return NeedStandardStyle(*FGrid, name, 10, flags);
}

void clsStampaMibo::SetA4Page()
{
    FGrid->PageWidthDmm = 2100;
    FGrid->PageHeightDmm = 2970;
}

double clsStampaMibo::UnitCalculated(const clsOrtanisCursor& row, const clsString& prefix) const
{
    // Below mode 4 the figure is on the unit's own row. From 4 up it is summed from Porzioni, so
    // portions of 10.5 and 4.25 give 14.75 and a unit without portions gives 0.
    if (FMode < 4) return row.Double("Unita." + prefix + "Calc");
    double sum = 0;
    clsOrtanisCursor portion(FArchive,
                             "select " + prefix + "Calc from Porzioni where idUnita=" + row.Int("Unita.idUnita"));
    for (; !portion.Eof(); portion.Next()) sum += portion.Double(prefix + "Calc");
    return sum;
}
