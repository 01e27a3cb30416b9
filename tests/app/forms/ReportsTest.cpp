// The condominium reports filled from an archive of the program's schema, read back cell by cell
// from the print grid; the worked condominium's tables report printed to PDF.
#include "CalculationFixtures.h"
#include "PdfTools.h"
#include "Printers.h"
#include "RecordingCanvas.h"
#include "Utilitiesgrafiche.h"
#include "WPPDFPrinter.h"
#include "clsStampaCoefficienti.h"
#include "clsStampaPorzioni.h"
#include "clsStampaTabelle.h"
#include "clsStampaUnita.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPrinter>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <tuple>
#include <vector>

using namespace calctest;

namespace {

using Row = std::vector<std::string>;

// Fixture for the report tests: each starts with one condominium, one owner named Rossi and one
// empty grid. A test adds units, tables or coefficients, attaches a report through Fill, and then
// reads the grid back by row index with Texts and Styles. Where a test runs several reports, they
// take turns on the same grid, so each is detached before the next one attaches.
class Reports : public Calculation {
protected:
    void SetUp() override
    {
        Calculation::SetUp();
        // A fatal failure in the base's SetUp returns from that function alone, so without this
        // check the inserts below would run against an archive that was not made ready.
        if (HasFatalFailure()) return;
        cond = Add("Condomini", "idCondominio",
                   {{"Nome", "Aurora"}, {"Indirizzo", "Via Verdi 3"}, {"CAP", "20100"}, {"Comune", "Milano"},
                    {"Provincia", "MI"}, {"CF", "80012345678"}});
        // The person row carries the condominium's id, so this insert has to follow the one that
        // sets cond.
        rossi = Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", "Rossi"}});
    }

    // Adds a unit and returns its id, which millesimi, portions and coefficient values then refer
    // to. Without a person the unit is stored with idPersona 0, and the reports print an empty
    // owner cell for it.
    int Unit(const char* interno, const char* piano, int order, double supVirt, int person = 0)
    {
        return Add("Unita", "idUnita",
                   {{"idCondominio", cond}, {"Interno", interno}, {"Piano", piano}, {"Ordine", order},
                    {"SupVirt", supVirt}, {"idPersona", person}});
    }

    // Attaches the report to the test's grid and fills it for the condominium.
    bool Fill(clsStampa& report, int id = -1)
    {
        report.Attach(&grid, false, "Mibo", 0);
        // Any negative id stands for the fixture's condominium, while 0 is passed on as it is. A
        // test that wants a negative id refused has to call FillGrid itself.
        return report.FillGrid(id < 0 ? cond : id);
    }

    // The cells the report put in a row, in column order: laying the grid out pads every row with
    // cells of no style up to the last column, and the reports give every cell a style.
    std::vector<const GTableCell*> Cells(int r)
    {
        // Only the tail is trimmed. A null or unstyled cell that has a styled one after it stays
        // in the list, so column indexes still match the grid's.
        std::vector<const GTableCell*> cells;
        const GTableRow* row = grid.Row(r);
        for (int c = 0; c < row->Cells.Count(); ++c) cells.push_back(row->Cells.Get(c));
        while (!cells.empty() && (!cells.back() || cells.back()->StyleIndex < 0)) cells.pop_back();
        return cells;
    }
    Row Texts(int r)
    {
        Row texts;
        for (const GTableCell* cell : Cells(r)) texts.push_back(cell ? S(cell->Text) : "<none>");
        return texts;
    }
    std::vector<std::string> Styles(int r)
    {
        std::vector<std::string> names;
        for (const GTableCell* cell : Cells(r)) names.push_back(cell ? S(cell->GetStyleName()) : "<none>");
        return names;
    }
    // Compares the whole grid with the expected rows, position by position. The grid may have more
    // rows than are listed, as long as those have no styled cell, so an expected {} matches a
    // blank row and an empty list matches a grid with nothing printed in it.
    void ExpectRows(const std::vector<Row>& rows)
    {
        // Fatal, because the loop below reads the grid by row index and must not run past its end.
        ASSERT_GE(grid.GetRows(), static_cast<int>(rows.size()));
        for (size_t r = 0; r < rows.size(); ++r) EXPECT_EQ(Texts(static_cast<int>(r)), rows[r]) << "row " << r;
        for (int r = static_cast<int>(rows.size()); r < grid.GetRows(); ++r)
            EXPECT_TRUE(Texts(r).empty()) << "row " << r << " should be empty";
    }

    int rossi = 0, cond = 0;
    // A member of the fixture, so it outlives the reports that the tests declare as locals and
    // attach to it.
    TQuilGrid grid{nullptr};
};

// Checks how values from three sources meet in one grid: units become rows, tables become columns
// by Ordine, and each millesimal value goes where its unit and table cross. The bottom row mixes a
// computed sum, for the surface, with totals stored on the tables.
TEST_F(Reports, TablesReportPutsEachValueUnderItsTable)
{
    const int bianchi = Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", "Bianchi"}});
    const int a = Unit("1", "T", 1, 1234.5, rossi);
    const int b = Unit("2", "1", 2, 80, bianchi);
    const int c = Unit("3", "2", 3, 20);
    // Were it counted, the surface total would be 1834,50. The 1334,50 expected below is 1234.5 +
    // 80 + 20.
    Unit("4", "3", 4, 500); // no millesimi: no row, not in the surface total
    const auto table = [&](const char* name, int decimals, int order, double total) {
        return Add("Tabelle", "idTabella",
                   {{"idCondominio", cond}, {"Nome", name}, {"Decimali", decimals}, {"Ordine", order},
                    {"TotMillesimi", total}});
    };
    // Created before "Generale" but with the higher Ordine, so a report that sorted by id would
    // swap the two columns. Decimals of -1 print a value with the decimals it has: 333,3333 and
    // 1234,5, where 0 decimals give 333.
    const int scale = table("Scale", -1, 2, 999.5);
    const int general = table("Generale", 0, 1, 1000);
    // A table without millesimi keeps its column: the cells under it are blank, and its stored
    // total of 0 prints with two decimals as 0,00.
    table("Vuota", 2, 3, 0);
    const auto mill = [&](int t, int unit, double value) {
        Add("Millesimi", "idMillesimo", {{"idCondominio", cond}, {"idTabella", t}, {"idUnita", unit}, {"Millesimi", value}});
    };
    mill(general, a, 333.3333);
    mill(general, b, 333.3333);
    mill(general, c, 333.3334);
    mill(scale, a, 333.3333);
    // With this value the "Scale" entries add up to 1567.8333, yet the bottom row is expected to
    // show 999,5. That shows that the total is the table's TotMillesimi and not a sum of the
    // column.
    mill(scale, c, 1234.5);
    mill(scale, c, 7); // a second row for the same unit and table adds no cell
    mill(scale, 9999, 5); // a unit that is gone joins no row

    clsStampaTabelle report(&archive, "Tabelle", 8);
    ASSERT_TRUE(Fill(report));
    // The byte \xE0 is the accented a in a single-byte Latin encoding, and these texts are
    // compared byte for byte. The total row has eight cells against seven in the rows above, as it
    // ends with a spacer cell of its own.
    ExpectRows({
        {},
        {"Unit\xE0 immobiliare", "Proprietario", "Piano", "Superficie\nVirtuale m2", "Generale", "Scale", "Vuota"},
        {"Interno 1", "Rossi", "T", "1234,50", "333", "333,3333", ""},
        {"Interno 2", "Bianchi", "1", "80,00", "333", "", ""},
        {"Interno 3", "", "2", "20,00", "333", "1234,5", ""},
        {"", "", "", "1334,50", "1000", "999,5", "0,00", ""},
    });
    EXPECT_EQ(Styles(2), (std::vector<std::string>{"StileInterni", "StilePersone", "StilePiani", "STILE_IMPORTI",
                                                   "STILE_IMPORTI", "STILE_IMPORTI", "STILE_IMPORTI"}));
    EXPECT_EQ(Styles(5), (std::vector<std::string>{"STILE_SPAZI", "STILE_SPAZI", "STILE_SPAZI", "StileSomme",
                                                   "StileSomme", "StileSomme", "StileSomme", "STILE_SPAZI"}));
    EXPECT_EQ(Styles(1)[0], "STILE_TITOLI");
    // Widths are in tenths of a millimetre: 400 is 40 mm, and the three table columns are 25 mm
    // each.
    const int widths[] = {400, 400, 150, 250, 250, 250, 250};
    for (int i = 0; i < 7; ++i) EXPECT_EQ(grid.GetColumnWidthDmm(i), widths[i]) << i;
    EXPECT_EQ(grid.GetTitleRows(), 1);
    // The header text still holds the #N# mark here. The page number takes its place when a page
    // is drawn, which is why the drawing test below looks for "1a" instead.
    EXPECT_EQ(S(grid.HeaderRow()->GetText()),
              "Condominio Aurora Via Verdi 3 20100 Milano (MI) Tabelle millesimali Pagina (#N#)\n CF:80012345678 "
              "(pag.#N#)");
    EXPECT_EQ(grid.GetStyleP("StilePiani")->Frame, 0x954);
}

// Writes down where each text goes and how much room it takes in the font it is drawn in.
class MeasuringCanvas : public RecordingCanvas {
public:
    // 96 dots per inch and an A4 sheet in pixels: 210 mm / 25.4 * 96 is about 794, and 297 mm /
    // 25.4 * 96 is about 1123.
    MeasuringCanvas() : RecordingCanvas(96, 794, 1123) {}
    void TextOut(int x, int y, const AnsiString& text) override
    {
        // Measured at the moment of drawing, because the width and height depend on the font the
        // canvas has then, and a later text may be drawn in another.
        placed.push_back({text.toStdString(), QRect(x, y, TextWidth(text), TextHeight(text))});
        RecordingCanvas::TextOut(x, y, text);
    }
    struct Placed {
        std::string text;
        QRect rect;
    };
    // Kept in drawing order, so a search from the front gives the first text drawn that matches.
    std::vector<Placed> placed;
};

// Draws the first page on a measuring canvas and compares rectangles. The title is made long
// enough to reach the tax code's place, so the two stay apart only if they stand on different
// lines.
TEST_F(Reports, TablesReportHeaderLinesNeverOverlapOnThePage)
{
    // Long enough that the first line reaches the place of the tax code on the right.
    archive.SqlExecute("update Condomini set Nome='Residenza Le Magnolie', "
                       "Indirizzo='Via Giuseppe Garibaldi 123', Comune='Ivrea', Provincia='TO'");
    // This unit has no millesimi and so gets no row. The caption row is all the test needs below
    // the header.
    Unit("1", "T", 1, 10);
    clsStampaTabelle report(&archive, "Tabelle", 8);
    ASSERT_TRUE(Fill(report));
    MeasuringCanvas canvas;
    grid.SetCanvas(&canvas);
    // The grid is computed on the same canvas that then draws it, so the header's height and the
    // recorded rectangles come from the same fonts and resolution.
    grid.Compute(&canvas);
    ASSERT_TRUE(grid.DrawCustomPage(&canvas, 0));

    // Gives the rectangle of the first drawn line that contains the piece. A miss is recorded as a
    // failure and answered with an empty rectangle, so the lambda can still return a value and the
    // test goes on to its next check.
    const auto find = [&](const std::string& piece) {
        for (const MeasuringCanvas::Placed& line : canvas.placed)
            if (line.text.find(piece) != std::string::npos) return line.rect;
        ADD_FAILURE() << "no line with " << piece;
        return QRect();
    };
    const QRect title = find("Pagina (1a)");
    const QRect taxCode = find("CF:80012345678 (pag.1a)");
    // Without the tax code's line below it, the title would run into it.
    ASSERT_GT(title.right(), taxCode.left());
    EXPECT_FALSE(title.intersects(taxCode)) << title.bottom() << " " << taxCode.top();
    // Both inside the header, which ends before the grid's first row.
    const int top = grid.MarginPixels().Top;
    // Only the top and bottom of this rectangle are compared, so its width does not matter.
    // QRect's bottom is the last row inside it, top + height - 1, hence the inclusive comparison.
    const QRect header(grid.MarginPixels().Left, top, 794, grid.HeaderHeight());
    for (const QRect& line : {title, taxCode}) {
        EXPECT_GE(line.top(), header.top());
        EXPECT_LE(line.bottom(), header.bottom());
    }
    // Searching for the part after the accented letter keeps the match free of how that letter is
    // encoded.
    const QRect caption = find(" immobiliare");
    EXPECT_GT(caption.top(), header.bottom());
}

// Two cases in one. A page size already on the grid is replaced by 210 x 297 mm while the left
// margin is kept, and a condominium without tables still gets its four fixed columns and a total
// row.
TEST_F(Reports, TablesReportWithoutTablesAndWithAStoredPageSize)
{
    Unit("1", "T", 1, 10);
    clsStampaTabelle report(&archive, "Tabelle", 8);
    // Attached by hand instead of through Fill, because the page values have to be set between
    // attaching and filling.
    report.Attach(&grid, false, {}, 0);
    // 148 x 210 mm in tenths of a millimetre, chosen to differ from the size that FillGrid is
    // expected to set.
    grid.PageWidthDmm = 1480;
    grid.PageHeightDmm = 2100;
    grid.PageLeftMargin = 120;
    ASSERT_TRUE(report.FillGrid(cond));
    EXPECT_EQ(grid.PageWidthDmm, 2100);
    EXPECT_EQ(grid.PageHeightDmm, 2970);
    EXPECT_EQ(grid.PageLeftMargin, 120);
    // The unit has a surface of 10 but no millesimi, so it adds no row and the surface total stays
    // at 0,00.
    ExpectRows({{},
                {"Unit\xE0 immobiliare", "Proprietario", "Piano", "Superficie\nVirtuale m2"},
                {}, // where unit rows would begin
                {"", "", "", "0,00", ""}});
}

// A refused fill must return false and leave the grid alone. Each report is tried with no grid,
// then with the ids 0 and -3 on a grid that already holds a row.
TEST_F(Reports, EveryReportNeedsAGridAndACondominium)
{
    clsStampaTabelle tables(&archive, "Tabelle", 8);
    clsStampaCoefficienti coefficients(&archive, "Coefficienti", 8);
    clsStampaUnita units(&archive, "Unita", 1);
    clsStampaPorzioni portions(&archive, "Porzioni", 0);
    for (clsStampaMibo* report : std::initializer_list<clsStampaMibo*>{&tables, &coefficients, &units, &portions}) {
        // Has to come before Attach, as this is the one moment when the report has no grid.
        EXPECT_FALSE(report->FillGrid(cond)); // no grid
        report->DefineStyles();               // nothing to define into
        report->Attach(&grid, false, {}, 0);
        // An old row to lose: if a report cleared the grid before it checked the id, the count
        // taken on the next line would no longer match.
        grid.AddRow("vecchia", ',');
        const int rows = grid.GetRows();
        EXPECT_FALSE(report->FillGrid(0)) << S(report->GetName());
        EXPECT_FALSE(report->FillGrid(-3));
        EXPECT_EQ(grid.GetRows(), rows); // left as it was
        // Takes the grid away from this report before the next one in the list attaches to it.
        report->Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
}

// The last constructor argument picks the quantity that these two reports print. Here it is one
// that neither of them has, and the fill must stop before it touches the header or the rows.
TEST_F(Reports, UnitsAndPortionsReportsNeedAQuantity)
{
    for (int mode : {8, -1, 9}) {
        clsStampaUnita units(&archive, "Unita", mode);
        clsStampaPorzioni portions(&archive, "Porzioni", mode);
        for (clsStampaMibo* report : std::initializer_list<clsStampaMibo*>{&units, &portions}) {
            report->Attach(&grid, false, {}, 0);
            report->SetHeader("Prima");
            grid.AddRow("vecchia", ',');
            const int rows = grid.GetRows();
            EXPECT_FALSE(report->FillGrid(cond)) << mode;
            // The header set above comes back with the page mark added but without any report
            // title, so the refusal came before the title was written.
            EXPECT_EQ(S(grid.HeaderRow()->GetText()), "Prima (pag.#N#)");
            EXPECT_EQ(grid.GetRows(), rows);
            report->Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
        }
    }
}

// Coefficient captions and values are matched by coefficient, not by the order in which rows are
// found. Rooms that lack some or all of their coefficient values have to keep the remaining
// figures in the right columns.
TEST_F(Reports, PortionsReportKeepsEachCoefficientInItsColumn)
{
    // The units' measures as the calculation stores them: the calculated one is the rounded sum of
    // the rooms'.
    const int unit = Unit("1", "T", 1, 0);
    // The rooms add up to 10.004 + 20.004 = 30.008, stored as 30.01, while their printed figures
    // 10,00 and 20,00 would give 30,00. SupRagg is 25.5 where the rooms give 11 + 18 = 29. Both
    // choices show that the total row is read from the unit.
    archive.SqlExecute(clsString("update Unita set SupCalc=30.01, SupRagg=25.5 where idUnita=") + unit);
    const int bare = Unit("2", "T", 2, 0);
    // SupRagg is left unset, so this unit's total prints 0,00 although its only room prints 5,00.
    archive.SqlExecute(clsString("update Unita set SupCalc=5 where idUnita=") + bare);
    const auto portion = [&](int u, const char* name, int order, double sup, double ragg) {
        return Add("Porzioni", "idPorzione",
                   {{"idCondominio", cond}, {"idUnita", u}, {"Nome", name}, {"Ordine", order}, {"SupCalc", sup},
                    {"SupRagg", ragg}});
    };
    const int living = portion(unit, "Soggiorno", 1, 10.004, 11);
    const int bath = portion(unit, "Bagno", 2, 20.004, 18);
    portion(bare, "Cantina", 1, 5, 5); // no coefficient row: listed with blank coefficients
    // The second coefficient is created first: captions and values follow Ordine, not ids.
    const int exposure = Add("Coefficienti", "idCoefficiente",
                             {{"idCondominio", cond}, {"Ambito", 0}, {"Nome", "Piano"}, {"Ordine", 2}});
    const int floor = Add("Coefficienti", "idCoefficiente",
                          {{"idCondominio", cond}, {"Ambito", 0}, {"Nome", "Esposizione"}, {"Ordine", 1}});
    // Its Ambito is 2 and the report is made for 0, so it must give no column.
    Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 2}, {"Nome", "Altezza"}, {"Ordine", 3}});
    const auto factor = [&](int coefficient, int p, double value) {
        Add("Ragguaglio", "idRagguaglio",
            {{"idCondominio", cond}, {"idCoefficiente", coefficient}, {"idPorzione", p}, {"Valore", value}});
    };
    factor(floor, living, 1.1);
    factor(exposure, living, 0.9);
    factor(exposure, bath, 0.95); // the bath has no row for "Esposizione"

    clsStampaPorzioni report(&archive, "Porzioni", 0);
    ASSERT_TRUE(Fill(report));
    // Each unit takes a block: a blank row, the unit's caption, its rooms and its total.
    // Coefficients print with three decimals, and a missing one leaves its cell blank, so the
    // bath's 0,950 stays under "Piano".
    ExpectRows({
        {},
        {"Unit\xE0 immobiliare\nPorzione", "Superficie\nm2", "Esposizione", "Piano", "Superficie\nragguagliata m2"},
        {},
        {"Interno 1", "", "", "", ""},
        {"Soggiorno", "10,00", "1,100", "0,900", "11,00"},
        {"Bagno", "20,00", "", "0,950", "18,00"},
        {"", "30,01", "", "", "25,50"},
        {},
        {"Interno 2", "", "", "", ""},
        {"Cantina", "5,00", "", "", "5,00"},
        {"", "5,00", "", "", "0,00"},
    });
    EXPECT_EQ(Styles(4), (std::vector<std::string>{"StilePorzioni", "STILE_IMPORTI", "STILE_IMPORTI",
                                                   "STILE_IMPORTI", "STILE_IMPORTI"}));
    // In the total row only the two measures have the sum style. The cells under the coefficients
    // are spacers, since factors are not added up.
    EXPECT_EQ(Styles(6), (std::vector<std::string>{"STILE_SPAZI", "StileSomme", "STILE_SPAZI", "STILE_SPAZI",
                                                   "StileSomme"}));
    EXPECT_EQ(Styles(3)[0], "StileInterni");
    EXPECT_NE(S(grid.HeaderRow()->GetText()).find(" Superficie virtuale Pagina (#N#)"), std::string::npos);
}

// The rooms here have no coefficient value to join with, and a report that required one would lose
// them. SupRagg is not stored either and prints as 0,00.
TEST_F(Reports, PortionsReportWithoutCoefficientsListsEveryRoom)
{
    const int unit = Unit("1", "T", 1, 0);
    archive.SqlExecute(clsString("update Unita set SupCalc=5.5 where idUnita=") + unit);
    for (const auto& [name, order, sup] : {std::tuple{"Sala", 1, 3.0}, std::tuple{"Cucina", 2, 2.5}})
        Add("Porzioni", "idPorzione",
            {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", name}, {"Ordine", order}, {"SupCalc", sup}});
    // A coefficient of another quantity gives no column.
    Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 2}, {"Nome", "Altezza"}, {"Ordine", 1}});
    clsStampaPorzioni report(&archive, "Porzioni", 0);
    ASSERT_TRUE(Fill(report));
    ExpectRows({{},
                {"Unit\xE0 immobiliare\nPorzione", "Superficie\nm2", "Superficie\nragguagliata m2"},
                {},
                {"Interno 1", "", ""},
                {"Sala", "3,00", "0,00"},
                {"Cucina", "2,50", "0,00"},
                {"", "5,50", "0,00"}});
}

// Rooms of 2.10*1.85 = 3.885 and 13.475 m2 with a factor of 1: the measure prints as the weighted
// measure does, both rounded as the calculation rounds; each unit's total row prints what the
// units report prints for the unit, for every quantity.
TEST_F(Reports, RoomsReportPrintsRoundedMeasuresAndTheUnitsReportsTotals)
{
    const int first = Unit("1", "T", 1, 0);
    const int second = Unit("2", "1", 2, 0);
    // One measure formula is written to three columns, and Recalculate turns the formulas into the
    // stored figures that the reports print.
    const auto room = [&](int unit, const char* name, int order, const char* measure) {
        Add("Porzioni", "idPorzione",
            {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", name}, {"Ordine", order}, {"AltForm", "1"},
             {"SupForm", measure}, {"RadForm", measure}, {"TrmForm", measure}});
    };
    room(first, "Sala", 1, "2.10*1.85");
    room(first, "Bagno", 2, "13.475");
    room(second, "Cucina", 1, "2.10*1.85");
    room(second, "Studio", 2, "10");
    for (const int ambit : {0, 2, 4})
        Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", ambit}, {"Nome", "Piano"}});
    // The order matters: the update that follows reaches only rows that exist, so the missing
    // coefficient rows are created first, and the recalculation comes last to read the formulas as
    // they then stand.
    calc.CreateMissingCoefficients(cond, false, true, 0);
    archive.SqlExecute("update Ragguaglio set Formula='1'");
    ASSERT_TRUE(calc.Recalculate(cond, true));
    ASSERT_TRUE(calc.Failures().empty()) << calc.FailuresText();

    {
        clsStampaPorzioni report(&archive, "Porzioni", 0);
        ASSERT_TRUE(Fill(report));
        // The two totals of the first unit differ by a cent. The measure is summed and then
        // rounded, 3.885 + 13.475 = 17.36, while the weighted one adds rooms already rounded, 3.89
        // + 13.48 = 17.37. In the second unit both ways give 13,89.
        ExpectRows({
            {},
            {"Unit\xE0 immobiliare\nPorzione", "Superficie\nm2", "Piano", "Superficie\nragguagliata m2"},
            {},
            {"Interno 1", "", "", ""},
            {"Sala", "3,89", "1,000", "3,89"},
            {"Bagno", "13,48", "1,000", "13,48"},
            {"", "17,36", "", "17,37"},
            {},
            {"Interno 2", "", "", ""},
            {"Cucina", "3,89", "1,000", "3,89"},
            {"Studio", "10,00", "1,000", "10,00"},
            {"", "13,89", "", "13,89"},
        });
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
    // The rooms report for 0, 2 or 4 is set against the units report for the same quantity, whose
    // number is one higher: 1, 3 or 5.
    for (const int mode : {0, 2, 4}) {
        SCOPED_TRACE(mode);
        clsStampaPorzioni rooms(&archive, "Porzioni", mode);
        ASSERT_TRUE(Fill(rooms));
        // Rows 6 and 11 are the total rows of the two units in the layout spelled out above. They
        // are copied now because the units report refills the same grid.
        const Row totals[] = {Texts(6), Texts(11)};
        rooms.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
        clsStampaUnita units(&archive, "Unita", mode + 1);
        ASSERT_TRUE(Fill(units));
        // The units report lists its units from row 2, with the measure in column 2 and the
        // weighted measure in column 3. In the rooms report the measure is in column 1 and the
        // weighted one is last, after however many coefficient columns there are.
        for (int unit = 0; unit < 2; ++unit) {
            const Row printed = Texts(2 + unit);
            ASSERT_GE(printed.size(), 4u);
            ASSERT_GE(totals[unit].size(), 2u);
            EXPECT_EQ(totals[unit][1], printed[2]) << "unit " << unit + 1;
            EXPECT_EQ(totals[unit].back(), printed[3]) << "unit " << unit + 1;
        }
        units.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
}

// Runs the units report for surface, volume and radiant surface on the same two units. Unit 2 has
// the lower Ordine and so comes first in each of them.
TEST_F(Reports, UnitsReportOfEachQuantity)
{
    const int a = Unit("1", "T", 2, 0, rossi);
    const int b = Unit("2", "1", 1, 0);
    archive.SqlExecute(clsString("update Unita set SupCalc=100.256,SupRagg=90,SupVirt=95.5,VolCalc=300,VolRagg=310,"
                                 "VolVirt=320 where idUnita=") + a);
    // No calculated or weighted volume is given for this unit, only a virtual one.
    archive.SqlExecute(clsString("update Unita set SupCalc=50,SupRagg=40,SupVirt=45,VolVirt=7 where idUnita=") + b);
    for (const auto& [name, rad] : {std::pair{"Sala", 2.5}, {"Bagno", 1.25}})
        Add("Porzioni", "idPorzione", {{"idCondominio", cond}, {"idUnita", a}, {"Nome", name}, {"RadCalc", rad}});
    // A coefficient's Ambito matches the number the report is made with: "Vista" with 1 shows in
    // the surface report, and "Quota" with 3 in the volume report.
    const int surface = Add("Coefficienti", "idCoefficiente",
                            {{"idCondominio", cond}, {"Ambito", 1}, {"Nome", "Vista"}, {"Ordine", 1}});
    Add("Coefficienti", "idCoefficiente", {{"idCondominio", cond}, {"Ambito", 3}, {"Nome", "Quota"}, {"Ordine", 1}});
    // This value is tied to a unit, not to a room as in the portions report. The other unit has
    // none.
    Add("Ragguaglio", "idRagguaglio",
        {{"idCondominio", cond}, {"idCoefficiente", surface}, {"idUnita", a}, {"Valore", 1.05}});

    {
        clsStampaUnita report(&archive, "Unita", 1);
        ASSERT_TRUE(Fill(report));
        // A coefficient with no stored value prints as 0,000 in this report, where the portions
        // report leaves the cell blank. The 100.256 stored for the surface prints as 100,26.
        ExpectRows({
            {},
            {"Unit\xE0 immobiliare", "Proprietario", "Superficie m2", "Superficie\nragguagliata m2", "Vista",
             "Superficie\nvirtuale m2"},
            {"Interno 2", "", "50,00", "40,00", "0,000", "45,00"}, // no row for the coefficient
            {"Interno 1", "Rossi", "100,26", "90,00", "1,050", "95,50"},
        });
        EXPECT_EQ(Styles(3), (std::vector<std::string>{"StileInterni", "StilePersone", "STILE_IMPORTI",
                                                       "STILE_IMPORTI", "STILE_IMPORTI", "StileSomme"}));
        const int widths[] = {370, 390, 240, 240, 250, 240};
        for (int i = 0; i < 6; ++i) EXPECT_EQ(grid.GetColumnWidthDmm(i), widths[i]) << i;
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
    {
        clsStampaUnita report(&archive, "Unita", 3);
        ASSERT_TRUE(Fill(report));
        EXPECT_EQ(Texts(1), (Row{"Unit\xE0 immobiliare", "Proprietario", "Volume m3", "Volume\nragguagliato m3",
                                 "Quota", "Volume\nvirtuale m3"}));
        EXPECT_EQ(Texts(3), (Row{"Interno 1", "Rossi", "300,00", "310,00", "0,000", "320,00"}));
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
    {
        // Radiant surface: no coefficients; the calculated column sums the unit's portions.
        clsStampaUnita report(&archive, "Unita", 5);
        ASSERT_TRUE(Fill(report));
        EXPECT_EQ(Texts(1).size(), 5u);
        // 2.5 + 1.25 from the two portions added above. The unit in row 2 has no portions, and its
        // sum prints as 0,00 instead of a blank.
        EXPECT_EQ(Texts(3)[2], "3,75");
        EXPECT_EQ(Texts(2)[2], "0,00");
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    }
}

// Every line the preview draws on each page: the page at the preview's resolution on a canvas that
// writes down its texts.
struct DrawnLine {
    // Counted from 0, as DrawPage takes it.
    int page;
    // The position handed to TextOut, in pixels of the 96 dpi canvas.
    int x, y;
    QStringList words;
    bool blankFirst; // the line begins with the blank it was broken at
};

// Draws each page and parses the canvas's log of TextOut calls back into positions and words,
// which can then be looked for in a PDF.
std::vector<DrawnLine> PreviewLines(TQuilGrid& grid)
{
    std::vector<DrawnLine> lines;
    // The first page is drawn whatever TotalPages says beforehand, and the count is read again
    // before each further page.
    for (int page = 0; page == 0 || page < grid.TotalPages(); ++page) {
        // A new canvas for each page, so that its log holds that page's calls alone.
        RecordingCanvas canvas(96, 794, 1123);
        grid.DrawPage(&canvas, page, 0, 0);
        // The text group is greedy and the pattern is anchored at the end, so a text that itself
        // contains a bracket is still captured whole.
        static const QRegularExpression call(QStringLiteral("^TextOut (-?\\d+),(-?\\d+) \\[(.*)\\] [0-9a-f]+$"));
        for (const std::string& logged : canvas.Calls("TextOut")) {
            const QRegularExpressionMatch match = call.match(QString::fromStdString(logged));
            // Runs of blanks give no empty words, and a text of blanks alone is dropped below,
            // since a PDF's word list has nothing to match it with.
            const QStringList words = match.captured(3).split(' ', Qt::SkipEmptyParts);
            if (match.hasMatch() && !words.isEmpty())
                lines.push_back({page, match.captured(1).toInt(), match.captured(2).toInt(), words,
                                 match.captured(3).startsWith(' ')});
        }
    }
    return lines;
}

// The layout a grid made: the vertical page of each row and the lines of each of its cells on
// the canvas it was laid out on.
struct GridLayout {
    // One entry for each grid row. The vector of lines below has the same length and is indexed by
    // row, then by cell, then by line within the cell.
    std::vector<int> pages;
    std::vector<std::vector<std::vector<std::string>>> lines;
    bool operator==(const GridLayout&) const = default;
};

// Where two layouts part: the first row on another page or cell broken otherwise.
std::string Difference(const GridLayout& a, const GridLayout& b)
{
    // Only the rows and cells that both layouts have are compared here. A difference in their
    // number is left to the last line.
    for (size_t r = 0; r < std::min(a.pages.size(), b.pages.size()); ++r) {
        if (a.pages[r] != b.pages[r])
            return "row " + std::to_string(r) + " on page " + std::to_string(a.pages[r]) + ", not " +
                   std::to_string(b.pages[r]);
        for (size_t c = 0; c < std::min(a.lines[r].size(), b.lines[r].size()); ++c)
            if (a.lines[r][c] != b.lines[r][c]) {
                std::string text = "row " + std::to_string(r) + " cell " + std::to_string(c) + ":";
                for (const std::string& line : a.lines[r][c]) text += " [" + line + "]";
                text += " not";
                for (const std::string& line : b.lines[r][c]) text += " [" + line + "]";
                return text;
            }
    }
    // Reached when the shared part is equal. The same number of rows then means that some row has
    // more cells in one layout than in the other. The tests call this only for the message of a
    // failed comparison, so equal layouts do not arrive here.
    return a.pages.size() == b.pages.size() ? "cells" : "row count";
}

// Reads the layout as it stands for the canvas given. The result is plain strings and numbers, so
// it stays valid when the grid is later laid out for another canvas.
GridLayout LayoutOf(TQuilGrid& grid, TCanvas* canvas)
{
    GridLayout layout;
    for (int r = 0; r < grid.GetRows(); ++r) {
        GTableRow* row = grid.Row(r);
        layout.pages.push_back(row->VPage);
        // A reference into a vector that grows with each row, so it must not be used past this
        // turn of the loop.
        auto& cells = layout.lines.emplace_back();
        for (int c = 0; c < row->Cells.Count(); ++c) {
            std::vector<std::string>& lines = cells.emplace_back();
            // A missing cell is recorded as one without lines, which keeps the later cells of the
            // row at their own index.
            if (GTableCell* cell = row->Cells.Get(c))
                for (const clsString& line : cell->Lines(canvas)) lines.emplace_back(line.c_str());
        }
        // Drawing a page makes the empty cells its columns lack.
        while (!cells.empty() && cells.back().empty()) cells.pop_back();
    }
    return layout;
}

// Each cell's lines give back its text: a break between words drops the blanks, a break inside a
// word shows a hyphen; a number is never broken.
void ExpectWholeWordsAndNumbers(TQuilGrid& grid, const GridLayout& layout, int& hyphenated)
{
    for (size_t r = 0; r < layout.lines.size(); ++r)
        for (size_t c = 0; c < layout.lines[r].size(); ++c) {
            const std::vector<std::string>& lines = layout.lines[r][c];
            const std::string text = S(grid.Row(static_cast<int>(r))->Cells.Get(static_cast<int>(c))->Text);
            if (IsNumberText(text.c_str())) {
                // A number wider than its column has to stay on one line too, such as the surface
                // of 98765432109.5 used below.
                EXPECT_EQ(lines.size(), 1u) << text;
            }
            // How much of the cell's text the lines have accounted for so far. Blanks and line
            // breaks are skipped from the second line on, so a first line that begins with a blank
            // must match it.
            size_t at = 0;
            for (size_t i = 0; i < lines.size(); ++i) {
                const std::string& line = lines[i];
                while (at < text.size() && i > 0 && (text[at] == ' ' || text[at] == '\n')) ++at;
                // An unhyphenated line must appear in the text exactly here and end at a blank, a
                // line break or the end. "Scale e" takes "Scale e ascensore" up to position 7, the
                // blank is skipped, and "ascensore" matches from 8 to the end.
                if (text.compare(at, line.size(), line) == 0) {
                    at += line.size();
                    EXPECT_TRUE(at == text.size() || text[at] == ' ' || text[at] == '\n')
                        << "\"" << line << "\" cuts a word of \"" << text << "\"";
                } else {
                    // The line is not empty here, since an empty one would have matched above. If
                    // "Videosorveglianza" were broken into "Videosor-" and "veglianza", the first
                    // eight letters are compared without the hyphen and the position moves to 8,
                    // where the second line matches.
                    ASSERT_EQ(line.back(), '-') << "\"" << line << "\" is not in \"" << text << "\"";
                    EXPECT_EQ(text.compare(at, line.size() - 1, line, 0, line.size() - 1), 0) << line;
                    at += line.size() - 1;
                    // Counted for the caller, which uses it to prove that its data really caused a
                    // word to be broken.
                    ++hyphenated;
                }
            }
        }
}

// The page breaks and line breaks must not depend on the resolution of the output. Each report is
// laid out as the preview has it, then printed through the PDF printer and through a printer at
// two resolutions. Each run is compared twice: the layout inside the grid, and the words found in
// the file.
TEST_F(Reports, ThePdfAndThePrintedPagesAt300And1200DpiHaveThePreviewsLayout)
{
    // Owners' names of 30 and more characters, with apostrophes and accents, in the 40 mm owner
    // column; table and coefficient names too long for their 25 mm columns.
    const char* const owners[] = {"Maria Grazia Dell'Orso Castiglioni", "Pasquale D'Alessandro e Figli S.r.l.",
                                  "Niccol\xF2 Dell'Acqua Bianchi Santangelo", "Anna Maria D'Ambrosio Lo Iacono",
                                  "Sant'Agata Immobiliare di Gian Luca"};
    const auto table = [&](const char* name, int order) {
        return Add("Tabelle", "idTabella",
                   {{"idCondominio", cond}, {"Nome", name}, {"Decimali", 2}, {"Ordine", order}, {"TotMillesimi", 1000}});
    };
    const int tables[] = {table("Generale", 1), table("Videosorveglianza", 2), table("Scale e ascensore", 3)};
    const int exposure = Add("Coefficienti", "idCoefficiente",
                             {{"idCondominio", cond}, {"Ambito", 0}, {"Nome", "Coefficiente"}, {"Ordine", 1}});
    // Forty units make each report longer than one page, which the check on TotalPages below
    // insists on. Shares of 25 for 40 units also agree with the tables' total of 1000.
    for (int i = 0; i < 40; ++i) {
        const int person = Add("Persone", "idPersona", {{"idCondominio", cond}, {"Nominativo", owners[i % 5]}});
        const std::string interno = "B" + std::to_string(i + 1);
        // One surface far wider than its column.
        const int unit = Unit(interno.c_str(), "T", i, i == 7 ? 98765432109.5 : 50.25 + i, person);
        archive.SqlExecute(clsString("update Unita set SupCalc=") + (60 + i) + ",SupRagg=" + (55 + i) +
                           " where idUnita=" + unit);
        for (const int t : tables)
            Add("Millesimi", "idMillesimo",
                {{"idCondominio", cond}, {"idTabella", t}, {"idUnita", unit}, {"Millesimi", 25.0}});
        for (const char* room : {"Soggiorno con angolo cottura", "Camera matrimoniale"}) {
            const int portion = Add("Porzioni", "idPorzione",
                                    {{"idCondominio", cond}, {"idUnita", unit}, {"Nome", room}, {"SupCalc", 20.5},
                                     {"SupRagg", 19.25}});
            Add("Ragguaglio", "idRagguaglio",
                {{"idCondominio", cond}, {"idCoefficiente", exposure}, {"idPorzione", portion}, {"Valore", 0.95}});
        }
    }
    TempDir dir;
    // Runs the whole comparison for one report. The last argument says whether its data must force
    // at least one hyphenated break. A fatal assertion in here leaves the lambda and not the test.
    const auto compare = [&](clsStampa& report, const char* name, bool hyphens) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(Fill(report));
        // The preview's page at its resolution, as the preview draws it.
        RecordingCanvas screen(96, 794, 1123);
        // The page is drawn before the layout is read, so that the grid has been laid out for this
        // canvas.
        grid.DrawPage(&screen, 0, 0, 0);
        const GridLayout preview = LayoutOf(grid, &screen);
        const std::vector<DrawnLine> lines = PreviewLines(grid);
        // On a single page the rows' page numbers would all agree, and comparing them would show
        // nothing.
        ASSERT_GT(grid.TotalPages(), 1);
        // Kept as a number, because the printing runs lay the grid out again and are checked
        // against the preview's count.
        const int pages = grid.TotalPages();
        int hyphenated = 0;
        ExpectWholeWordsAndNumbers(grid, preview, hyphenated);
        if (hyphens) {
            EXPECT_GT(hyphenated, 0);
        }

        // The layout each run makes on its own canvas, read as its first page goes out.
        GridLayout printed;
        // The grid calls this during the run, the time at which its canvas is the one being
        // printed on. It lets the page through and copies the layout once, at page 0.
        grid.OnPrintPage = [&](TObject*, int page, bool& print, bool& stop, bool& abort) {
            print = true;
            stop = abort = false;
            if (page == 0) printed = LayoutOf(grid, grid.CanvasAdapter()->GetCanvas());
        };
        const auto expectPreviewLines = [&](const clsString& file) {
            const std::vector<PdfWord> words = ReadPdfWords(file);
            ASSERT_FALSE(words.empty());
            EXPECT_EQ(ReadPdfInfo(file).pages, pages);
            // The PDF's points are the preview's pixels, zoomed, times 72/96; a line's words stand
            // on its top from its left in the same order, and there are no others.
            const double kx = grid.GetPageZoomWidth() * 0.75, ky = grid.GetPageZoomHeight() * 0.75;
            size_t drawnWords = 0;
            for (const DrawnLine& line : lines) {
                drawnWords += static_cast<size_t>(line.words.size());
                // Collects the page's words within 3 points of the line's top and not left of its
                // start, with 1.5 points of slack. That also takes in the cells further right, so
                // the words are sorted from left to right and only as many are kept as the line
                // has.
                std::vector<const PdfWord*> onLine;
                for (const PdfWord& word : words)
                    if (word.page == line.page && std::abs(word.y - line.y * ky) < 3 && word.x > line.x * kx - 1.5)
                        onLine.push_back(&word);
                std::sort(onLine.begin(), onLine.end(), [](const PdfWord* a, const PdfWord* b) { return a->x < b->x; });
                QStringList found;
                for (size_t i = 0; i < onLine.size() && found.size() < line.words.size(); ++i)
                    found << onLine[i]->text;
                EXPECT_EQ(found, line.words) << "page " << line.page << " at " << line.x << "," << line.y;
                // A line that begins with a blank has its first word a blank's width to the right
                // of the drawing position, so its start cannot be compared.
                if (!onLine.empty() && !line.blankFirst) {
                    EXPECT_LT(std::abs(onLine.front()->x - line.x * kx), 1.5) << line.words.join(' ').toStdString();
                }
            }
            // The loop shows that each drawn line is in the file. Equal counts show the reverse,
            // that the file has no words the preview lacks.
            EXPECT_EQ(words.size(), drawnWords);
        };

        TWPPDFPrinter pdf;
        pdf.Filename = dir.File((std::string(name) + ".pdf").c_str());
        ASSERT_EQ(grid.PrintAll(&pdf, 0, false, false), pages);
        EXPECT_TRUE(printed == preview) << Difference(printed, preview);
        expectPreviewLines(pdf.Filename);

        for (const int dpi : {300, 1200}) {
            SCOPED_TRACE(dpi);
            // Emptied before each run. If the handler were not called, the layout would stay empty
            // and the comparison would fail, instead of passing on what the run before had left.
            printed = {};
            TPrinter paper;
            // Output goes to a PDF file, so the run needs no real printer and its words can be
            // read back in the same way.
            paper.Device()->setOutputFormat(QPrinter::PdfFormat);
            paper.Device()->setResolution(dpi);
            const clsString file = dir.File((std::string(name) + "-" + std::to_string(dpi) + ".pdf").c_str());
            paper.Device()->setOutputFileName(QString::fromUtf8(file.c_str()));
            ASSERT_EQ(grid.PrintPages("Prova", &paper, nullptr, nullptr, 1, -1, 1, 0, false, false), pages);
            // Read after the run, to make sure that the printing did not change the resolution the
            // test is about.
            EXPECT_EQ(paper.Device()->resolution(), dpi);
            EXPECT_TRUE(printed == preview) << Difference(printed, preview);
            expectPreviewLines(file);
        }
        // The handler refers to locals of this lambda, so it has to be removed before they go out
        // of scope, as the grid lives on.
        grid.OnPrintPage = nullptr;
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
    };
    clsStampaTabelle tablesReport(&archive, "Tabelle", 8);
    // Only this report must show hyphens: it has 25 mm columns headed by names such as
    // "Videosorveglianza", which offers no blank to break at.
    compare(tablesReport, "Tabelle", true);
    clsStampaUnita units(&archive, "Unita", 1);
    compare(units, "Unita", false);
    clsStampaPorzioni portions(&archive, "Porzioni", 0);
    compare(portions, "Porzioni", false);
}

// Groups come out by ambit number, 0, 6, 7 and 12, although 7 was created before 6. Within a
// coefficient the values follow Ordine, so "Nord" precedes "Sud" although it was added after it.
TEST_F(Reports, CoefficientsReportGroupsByAmbit)
{
    const auto coefficient = [&](int ambit, const char* name, int order) {
        return Add("Coefficienti", "idCoefficiente",
                   {{"idCondominio", cond}, {"Ambito", ambit}, {"Nome", name}, {"Ordine", order}});
    };
    const int exposure = coefficient(0, "Esposizione", 1);
    // A coefficient without values still prints its name, followed by one value row.
    coefficient(7, "Impianto", 1);
    const int level = coefficient(6, "Livello", 1);
    // An ambit that has no caption. Its group is still printed, under an empty heading.
    coefficient(12, "Strano", 1);
    const auto value = [&](int c, const char* name, int order, double v) {
        Add("ValoriCoefficienti", "idValoreCoefficiente",
            {{"idCoefficiente", c}, {"Nome", name}, {"Ordine", order}, {"Valore", v}});
    };
    value(exposure, "Sud", 2, 1000);
    value(exposure, "Nord", 1, 1.2);
    value(level, "Alto", 1, 0.5);

    clsStampaCoefficienti report(&archive, "Coefficienti", 8);
    ASSERT_TRUE(Fill(report));
    // Fatal, because the checks below read rows by index up to 10.
    ASSERT_GE(grid.GetRows(), 12);
    EXPECT_EQ(Texts(0), (Row{"Superficie Porzione", "Coefficiente", ""}));
    EXPECT_EQ(Texts(1), (Row{"Esposizione", "", ""}));
    EXPECT_EQ(Texts(2), (Row{"Nord", "1,20", ""}));
    EXPECT_EQ(Texts(3), (Row{"Sud", "1000,00", ""}));
    EXPECT_EQ(Texts(4), (Row{"Potenza termica Porzione", "Coefficiente", ""}));
    EXPECT_EQ(Texts(5), (Row{"Livello", "", ""}));
    EXPECT_EQ(Texts(6), (Row{"Alto", "0,50", ""}));
    EXPECT_EQ(Texts(7), (Row{"Potenza termica Unit\xE0", "Coefficiente", ""}));
    EXPECT_EQ(Texts(8), (Row{"Impianto", "", ""}));
    EXPECT_EQ(Texts(9).size(), 3u); // the value row of a coefficient without values
    EXPECT_EQ(Texts(10), (Row{"", "Coefficiente", ""}));
    EXPECT_EQ(Styles(1), (std::vector<std::string>{"StileCoefficienti", "StileValori", "STILE_SPAZI"}));
    EXPECT_EQ(Styles(2), (std::vector<std::string>{"StileNomi", "StileValori", "STILE_SPAZI"}));
    EXPECT_EQ(grid.GetColumnWidthDmm(0), 500);
    EXPECT_EQ(grid.GetColumnWidthDmm(1), 200);
    EXPECT_EQ(grid.GetColumnWidthDmm(2), 400);
    // Asked for directly, because no coefficient in this test belongs to ambit 1.
    EXPECT_EQ(S(clsStampaCoefficienti::AmbitCaption(1)), "Superficie Unit\xE0");
}

// Having nothing to list is not a failure: the fill returns true, unlike the refusals for a
// missing grid or id.
TEST_F(Reports, CoefficientsReportOfACondominiumWithoutCoefficientsIsEmpty)
{
    clsStampaCoefficienti report(&archive, "Coefficienti", 8);
    ASSERT_TRUE(Fill(report));
    ExpectRows({});
}

// Export is called on a report that was never attached to a grid, and it must leave none attached
// afterwards.
TEST_F(Reports, ExportOfAReportWithItsStyles)
{
    const int a = Unit("1", "T", 1, 12.5);
    const int t = Add("Tabelle", "idTabella", {{"idCondominio", cond}, {"Nome", "Generale"}, {"Decimali", 2}});
    Add("Millesimi", "idMillesimo", {{"idCondominio", cond}, {"idTabella", t}, {"idUnita", a}, {"Millesimi", 1000.0}});
    clsStampaTabelle report(&archive, "Tabelle", 8);
    const std::string plain = S(report.Export(cond, false, {}));
    // Cells are separated by tabs, and the two in a row after "Interno 1" are the empty owner cell
    // of a unit without a person.
    EXPECT_NE(plain.find("Interno 1\t\tT\t12,50\t1000,00\t"), std::string::npos) << plain;
    EXPECT_EQ(plain.find('\f'), std::string::npos);
    const std::string styled = S(report.Export(cond, true, {}));
    EXPECT_NE(styled.find("<Module Name=\"Tabelle\">"), std::string::npos);
    // With styles, each cell's text is preceded by its style's name and a form feed. The plain
    // export must hold no form feed at all.
    EXPECT_NE(styled.find("StileInterni\fInterno 1\t"), std::string::npos);
    EXPECT_EQ(report.GetGrid(), nullptr);
}

// The worked condominium of the calculation, recalculated and printed to PDF.
class WorkedReport : public WorkedCondominium {
protected:
    // The report filled on a grid of its own and printed to a PDF file; its text.
    QString PrintToPdf(clsStampa& report, const char* name)
    {
        // This grid ends with the function while the report belongs to the caller, so the report
        // has to be detached before the return.
        TQuilGrid grid{nullptr};
        report.Attach(&grid, false, clsStampa::ProductFooter(), 0);
        // A non-fatal check, since a fatal one cannot be used in a function that returns a value.
        EXPECT_TRUE(report.FillGrid(cond)) << name;
        TWPPDFPrinter pdf;
        pdf.Filename = dir.File(name);
        EXPECT_GT(grid.PrintAll(&pdf, 0, false, false), 0) << name;
        report.Attach(static_cast<TQuilGrid*>(nullptr), false, {}, 0);
        if (qEnvironmentVariableIsSet("REPORT_PNG_DIR"))
            std::filesystem::copy_file(dir.File(name).c_str(), qEnvironmentVariable("REPORT_PNG_DIR").toStdString() + "/" + name,
                                       std::filesystem::copy_options::overwrite_existing);
        // The fonts' ligatures ("fi") read back as single characters.
        return PdfText(dir.File(name)).normalized(QString::NormalizationForm_KC).simplified();
    }
};

TEST_F(WorkedReport, EveryReportPrintsWithNoWindowOpen)
{
    // The reports print stored figures, so the calculation has to run before any of them is
    // filled.
    ASSERT_TRUE(calc.Recalculate(cond, true));
    clsStampaPorzioni portions(&archive, "Porzioni", 0);
    const QString portionsText = PrintToPdf(portions, "Porzioni.pdf");
    for (const char* text : {"Superficie virtuale", "Interno 1", "Soggiorno", "Bagno", "Interno 2", "Camera"})
        EXPECT_TRUE(portionsText.contains(QLatin1String(text))) << text << ": " << portionsText.toStdString();
    clsStampaUnita units(&archive, "Unita", 3);
    const QString unitsText = PrintToPdf(units, "Unita.pdf");
    for (const char* text : {"Volume virtuale", "Interno 1", "Interno 2", "Interno 3", "Volume m3"})
        EXPECT_TRUE(unitsText.contains(QLatin1String(text))) << text << ": " << unitsText.toStdString();
    clsStampaCoefficienti coefficients(&archive, "Coefficienti", 8);
    const QString coefficientsText = PrintToPdf(coefficients, "Coefficienti.pdf");
    // The last caption is searched without its accented final letter, which leaves the letter's
    // encoding out of the match.
    for (const char* text : {"Superficie Porzione", "Nord", "0,90", "Sud", "1,10", "Potenza termica Unit"})
        EXPECT_TRUE(coefficientsText.contains(QLatin1String(text))) << text << ": " << coefficientsText.toStdString();
}

TEST_F(WorkedReport, TablesReportPrintsEveryUnitAndValueToPdf)
{
    ASSERT_TRUE(calc.Recalculate(cond, true));
    archive.SqlExecute(clsString("update Condomini set Nome='Aurora',Indirizzo='Via Roma 1',CAP='00184',Comune='Roma',"
                                 "Provincia='RM',CF='97000000000' where idCondominio=") + cond);
    // Declared before the report and therefore destroyed after it, so no detaching is needed here.
    TQuilGrid grid{nullptr};
    clsStampaTabelle report(&archive, "Tabelle", 8);
    report.Attach(&grid, false, clsStampa::ProductFooter(), 0);
    ASSERT_TRUE(report.FillGrid(cond));

    // The PDF and its first page as an image stay in REPORT_PNG_DIR when it is set, for a person
    // to look at.
    const std::string folder = qEnvironmentVariableIsSet("REPORT_PNG_DIR")
                                   ? qEnvironmentVariable("REPORT_PNG_DIR").toStdString()
                                   : dir.path.string();
    const clsString file = (folder + "/Tabelle.pdf").c_str();
    TWPPDFPrinter pdf;
    pdf.Filename = file;
    EXPECT_GT(grid.PrintAll(&pdf, 0, false, false), 0);
    const PdfInfo info = ReadPdfInfo(file);
    EXPECT_EQ(info.pages, 1);
    EXPECT_TRUE(info.IsA4());
    const QString text = PdfText(file);
    EXPECT_TRUE(text.contains(QStringLiteral("Tabelle millesimali"))) << text.toStdString();
    for (const char* unit : {"Interno 1", "Interno 2", "Interno 3"})
        EXPECT_TRUE(text.contains(QLatin1String(unit))) << unit;
    // Every millesimal value as the report prints it, at its table's decimals.
    const int tables[] = {t1, t2, t3, t4, t5};
    const int units[] = {u1, u2, u3};
    // Counts the values actually compared. Without the check on it below, a query that found
    // nothing would let the loops pass without testing anything.
    int values = 0;
    for (int table : tables) {
        // The report prints a table's values at that table's own decimals, so the expected text
        // has to be formatted with the same number.
        const int decimals = archive.QueryInt(clsString("select Decimali from Tabelle where idTabella=") + table, 0, false);
        for (int unit : units) {
            const int cursor = archive.SqlQuery(clsString("select Millesimi from Millesimi where idTabella=") + table +
                                                    " and idUnita=" + unit,
                                                "");
            // A unit need not have a value in each table. A pair without a row is passed over, and
            // the cursor is closed in either case.
            if (!archive.SqlEof(cursor)) {
                const clsString printed =
                    clsStampaMibo::Number(archive.SqlGetDoubleFieldByName(cursor, "Millesimi", -1), decimals);
                // Shows that the number is somewhere on the page, not that it stands in the right
                // cell. The placing is checked on the grid by the first tables test.
                EXPECT_TRUE(text.contains(ToAnsiString(printed))) << S(printed) << " of table " << table;
                ++values;
            }
            archive.SqlClose(cursor);
        }
    }
    EXPECT_GE(values, 10);

    QProcess render;
    // Renders page 1 alone at 100 dpi. With -singlefile no page number is added to the name, so
    // the image is exactly Tabelle.png.
    render.start(QStringLiteral("pdftoppm"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                              QStringLiteral("1"), QStringLiteral("-r"), QStringLiteral("100"),
                                              QStringLiteral("-png"), QStringLiteral("-singlefile"),
                                              QString::fromUtf8(file.c_str()),
                                              QString::fromStdString(folder + "/Tabelle")});
    // Waits up to 30 seconds. It also fails when the program could not be started, so the test
    // needs pdftoppm on the machine.
    ASSERT_TRUE(render.waitForFinished(30000));
    const QImage page(QString::fromStdString(folder + "/Tabelle.png"));
    ASSERT_FALSE(page.isNull());
    // 210 mm / 25.4 * 100 is 826.8, and the tolerance of 2 pixels allows for rounding in the
    // renderer.
    EXPECT_NEAR(page.width(), 827, 2); // A4 at 100 dpi
}

} // namespace
