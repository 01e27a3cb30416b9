/*
 * Prints a building's coefficients and their values, grouped by ambit, from a single ordered
 * query. One pass over the rows writes a heading when the ambit changes, a name line when the
 * coefficient changes, and a value line for each row.
 */
#include "clsStampaCoefficienti.h"

#include <array>

using quilbase::clsString;

namespace {

// The position is the ambit number, 0 to 7, so reordering entries would mislabel the groups. \xE0
// is an accented a as a single Latin-1 byte; it ends its literal because a hex escape would
// swallow any hex digit after it.
constexpr std::array<const char*, 8> kAmbitCaptions{
    "Superficie Porzione",          "Superficie Unit\xE0",          "Volume Porzione",
    "Volume Unit\xE0",              "Superficie Radiante Porzione", "Superficie Radiante Unit\xE0",
    "Potenza termica Porzione",     "Potenza termica Unit\xE0",
};

} // namespace

clsStampaCoefficienti::clsStampaCoefficienti(TOrtanisArchive* archive, const clsString& moduleName, int mode)
    : clsStampaMibo(archive, moduleName, mode)
{
}

clsString clsStampaCoefficienti::AmbitCaption(int ambit)
{
    // The range test precedes the cast, which would turn a negative number into a huge index.
    // Ambit 8 gives an empty caption.
    if (ambit < 0 || ambit >= static_cast<int>(kAmbitCaptions.size())) return {};
    return kAmbitCaptions[static_cast<size_t>(ambit)];
}

void clsStampaCoefficienti::DefineStyles()
{
    // Without a grid the style members keep their earlier values.
    if (!FGrid) return;
    clsStampa::DefineStyles();
    StileCoefficienti = NeedReportStyle("StileCoefficienti", 0x10154);
    StileNomi = NeedReportStyle("StileNomi", 0x154);
    StileValori = NeedReportStyle("StileValori", 0x1154);
}

bool clsStampaCoefficienti::FillGrid(int idCondominio)
{
    if (!BeginReport(idCondominio, "Coefficienti")) return false;
    SetA4Page();
    // The first heading is row 0, the title row repeated on every page.
    clsOrtanisCursor row(FArchive, clsString("select * from Coefficienti left join ValoriCoefficienti on "
                                             "Coefficienti.idCoefficiente=ValoriCoefficienti.idCoefficiente "
                                             "where Coefficienti.idCondominio=") +
                                       idCondominio +
                                       " order by Coefficienti.Ambito,Coefficienti.Ordine,Coefficienti.Nome,"
                                       "ValoriCoefficienti.Ordine,ValoriCoefficienti.Nome");
    // Starting at -1 makes the first row open both groups. Rows with ambit and coefficient 0/5,
    // 0/5, 1/9 give two headings, two name lines and three value lines.
    int previousAmbit = -1, previousCoefficient = -1;
    for (; !row.Eof(); row.Next()) {
        const int ambit = row.Int("Coefficienti.Ambito");
        if (ambit != previousAmbit) {
            // Each kind of line fills three cells before moving on, which keeps the columns
            // aligned.
            FGrid->AddCell(AmbitCaption(ambit), STILE_TITOLI, 500);
            FGrid->AddCell("Coefficiente", STILE_TITOLI, 200);
            FGrid->AddCell({}, STILE_SPAZI, 400);
            FGrid->SelectNextRow(true, false);
            previousAmbit = ambit;
        }
        const int coefficient = row.Int("Coefficienti.idCoefficiente");
        if (coefficient != previousCoefficient) {
            FGrid->AddCell(row.Text("Coefficienti.Nome"), StileCoefficienti);
            FGrid->AddEmptyCell(StileValori);
            FGrid->AddEmptyCell(STILE_SPAZI);
            FGrid->SelectNextRow(true, false);
            previousCoefficient = coefficient;
        }
        // The left join returns a coefficient without values as one row, so its name is still
        // printed, followed by a line read from null value fields.
        FGrid->AddCell(row.Text("ValoriCoefficienti.Nome"), StileNomi);
        FGrid->AddCell(Number(row.Double("ValoriCoefficienti.Valore"), 2), StileValori);
        FGrid->AddEmptyCell(STILE_SPAZI);
        FGrid->SelectNextRow(true, false);
    }
    // Also reached when the query returns no rows; false is returned just when the report cannot
    // begin.
    FGrid->Preview();
    return true;
}
