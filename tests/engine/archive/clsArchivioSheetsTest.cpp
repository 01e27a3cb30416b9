// Computed sheets: recomputation until the cells settle, reference shifting on insertion and
// removal, sizes, filling, CSV and XML merges, styles, SUM over a range, and a sheet surviving
// a save and a load of its archive.
#include "SqlFixture.h"

#include "clsParser.h"
#include "clsWorkBudget.h"
#include "../../support/TempDir.h"

#include <chrono>
#include <climits>
#include <functional>
#include <string>
#include <vector>

using namespace sqltest;
using ortanis::clsParser;
using quilbase::clsCInts;
using quilbase::clsCStrings;

namespace {

// Tests write rows straight into ZSYST_SHEETS and ZSYST_CELLS, let the archive work on them and
// read the cells back by position. Row indexes are not used for reading back, since insertions and
// removals may add rows or mark them deleted.
class Sheets : public ::testing::Test {
protected:
    void SetUp() override
    {
        archive.CreateSystemTables();
        sheets = archive.FindRowSet("ZSYST_SHEETS");
        cells = archive.FindRowSet("ZSYST_CELLS");
        // A fatal failure here leaves SetUp before AddSheet uses the pointers, and the test body
        // is then not run.
        ASSERT_TRUE(sheets && cells);
        AddSheet(1, "S1");
    }

    void AddSheet(int id, const char* code)
    {
        const int r = sheets->NewDataRow(false);
        sheets->SetIntFieldByName("idSheet", id, r, 0);
        sheets->SetTextFieldByName("Code", code, r, 0);
    }

    // A cell of sheet 1 by its reference (B3); the formula or the value may be empty.
    void Cell(const char* reference, const char* formula, const char* value = "", int sheet = 1)
    {
        // Rows and columns count from 1, so C2 is stored as Row 2 and Column 3.
        int row = 0, column = 0;
        clsString(reference).ParseCellName(row, column);
        // No check is made for a cell already at that place: calling Cell twice with one reference
        // gives two live rows, which Field reports as "duplicate".
        const int r = cells->NewDataRow(false);
        cells->SetIntFieldByName("idSheet", sheet, r, 0);
        cells->SetIntFieldByName("Row", row, r, 0);
        cells->SetIntFieldByName("Column", column, r, 0);
        cells->SetTextFieldByName("Formula", formula, r, 0);
        cells->SetTextFieldByName("Value", value, r, 0);
    }

    // field of the live cell at the reference of sheet 1; "missing" when there is none.
    std::string Field(const char* reference, const char* field, int sheet = 1)
    {
        int row = 0, column = 0;
        clsString(reference).ParseCellName(row, column);
        std::string found = "missing";
        for (int r = 0; r < cells->GetRowCount(); ++r) {
            const ortanis::clsRow* data = cells->GetRow(r);
            // Deleted rows keep their index in the row set and are only flagged, so each scan has
            // to skip them.
            if (!data || data->IsDeleted()) continue;
            if (cells->GetIntFieldByName("idSheet", r, 0) != sheet || cells->GetIntFieldByName("Row", r, 0) != row ||
                cells->GetIntFieldByName("Column", r, 0) != column)
                continue;
            // The scan goes on after the first match so that a value check also proves that only
            // one live cell holds the position.
            if (found != "missing") return "duplicate";
            found = S(cells->GetTextFieldByName(field, r, 0));
        }
        return found;
    }
    std::string Value(const char* reference) { return Field(reference, "Value"); }

    int LiveCells()
    {
        int n = 0;
        for (int r = 0; r < cells->GetRowCount(); ++r)
            if (cells->GetRow(r) && !cells->GetRow(r)->IsDeleted()) ++n;
        return n;
    }

    // Sizes are listed by row or column number, with an extra element 0 in front: "0,40,50" means
    // row 1 is 40 high and row 2 is 50. Hidden ones are negative.
    std::string Dims(bool columns)
    {
        clsCInts list;
        archive.GetSheetColRowDims(1, list, columns, 0);
        std::string out;
        for (int i = 0; i < list.Count(); ++i) out += (i ? "," : "") + std::to_string(list.ValueAt(i));
        return out;
    }

    void SetDims(bool columns, std::initializer_list<int> values)
    {
        clsCInts list;
        for (int v : values) list.AddValue(v);
        // The last argument is the keep-hidden flag; false lets the helper overwrite hidden sizes
        // too.
        archive.SetSheetColRowDims(1, list, columns, false);
    }

    std::string Eval(const char* formula)
    {
        clsString result;
        const int r = archive.GetCurrentUser()->Compute(formula, result);
        return r == 0 ? S(result) : "#" + std::to_string(r);
    }

    clsArchivio archive;
    // Both pointers refer to row sets held by the archive above and are not released here.
    clsRowSet* sheets = nullptr;
    clsRowSet* cells = nullptr;
};

TEST_F(Sheets, ACellReferringToALaterCellSettlesOnTheSecondPass)
{
    // The chain runs against the order of the cells: B1 must become 5*2 = 10 before A1 can be 10+1
    // = 11, and A3 then follows A1. The stale text in A1 must not survive.
    Cell("A1", "$S1.B1+1", "stale");
    Cell("B1", "$S1.C1*2");
    Cell("C1", "", "5");
    Cell("A2", "'abc'", "ABC");
    Cell("A3", "$S1.A1&'!'");
    EXPECT_EQ(archive.ComputeSheets(), 1);
    EXPECT_EQ(Value("B1"), "10");
    EXPECT_EQ(Value("A1"), "11");
    EXPECT_EQ(Value("A3"), "11!");
    // A value that differs only in letter case is not written.
    EXPECT_EQ(Value("A2"), "ABC");
    for (const char* ref : {"A1", "B1", "A3"}) EXPECT_EQ(Field(ref, "Error"), "") << ref;
    // The cells stay defined for later formulas.
    EXPECT_EQ(Eval("$S1.A1*2"), "22");
}

TEST_F(Sheets, ACircularSheetStopsAndMarksTheCellsStillChanging)
{
    Cell("A1", "$S1.B1+1", "0");
    Cell("B1", "$S1.A1+1", "0");
    Cell("C1", "$S1.C1+1", "0");
    Cell("D1", "2*3", "", 1);
    Cell("E1", "", "old");
    // The last row added is E1, a cell without a formula, so the old error is planted there.
    cells->SetTextFieldByName("Error", "old error", cells->GetRowCount() - 1, 0);
    EXPECT_EQ(archive.ComputeSheets(), 1);
    for (const char* ref : {"A1", "B1", "C1"}) EXPECT_EQ(Field(ref, "Error"), clsArchivio::kCircularReference) << ref;
    // D1 shares the sheet with the circular cells but settles at 6, so it gets no mark.
    EXPECT_EQ(Field("D1", "Error"), "");
    EXPECT_EQ(Value("D1"), "6");
    // Four formula cells: five passes at most. The first pass knows no formula cell yet (empty),
    // each later one adds 1.
    EXPECT_EQ(Value("C1"), "4");
    // Every computation clears the errors of the cells it visits.
    EXPECT_EQ(Field("E1", "Error"), "");
}

TEST_F(Sheets, ABudgetSpentMidwayLeavesTheCellsAsFewerPassesWouldAndNoneCircular)
{
    // Cells referring to themselves never settle: each pass adds 1 to every one, but the first
    // (which leaves them empty), and 3,000 of them take minutes of passes.
    constexpr int kCells = 3000;
    for (int i = 1; i <= kCells; ++i) {
        const std::string reference = "A" + std::to_string(i);
        Cell(reference.c_str(), ("$S1." + reference + "+1").c_str(), "0");
    }
    const auto start = std::chrono::steady_clock::now();
    {
        const quilbase::clsWorkBudget budget(std::chrono::milliseconds(300));
        EXPECT_EQ(archive.ComputeSheets(), 1);
        // Without this the test could pass on a run that ended for another reason and never met
        // the budget.
        EXPECT_TRUE(budget.Stopped());
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << "a hang guard";
    // The passes each cell had, in the order they are computed: the cells before the one the
    // budget met had one pass more than the rest. How many passes fit in the budget depends on the
    // machine's load, down to none.
    std::vector<int> passes(kCells + 1, -1);
    for (int r = 0; r < cells->GetRowCount(); ++r) {
        const std::string value = S(cells->GetTextFieldByName("Value", r, 0));
        // Being cut short is not a circle: the cells were still changing when the budget ran out,
        // yet none may carry the error.
        EXPECT_EQ(S(cells->GetTextFieldByName("Error", r, 0)), "") << r;
        // Turns a value back into a number of passes: the initial "0" means none, empty means one,
        // and n means n+1, so "1" is two passes and "4" is five.
        passes[static_cast<size_t>(cells->GetIntFieldByName("Row", r, 0))] =
            value == "0" ? 0 : value.empty() ? 1 : std::stoi(value) + 1;
    }
    EXPECT_GE(passes[1], 0);
    for (size_t row = 2; row <= kCells; ++row) {
        EXPECT_TRUE(passes[row] == passes[row - 1] || passes[row] == passes[row - 1] - 1) << row;
        // Together with the check above, this allows a single step down along the column: 5,5,4,4
        // passes, while 5,4,3 fails here because the last cell is two behind the first.
        EXPECT_GE(passes[row], passes[1] - 1) << row;
    }
}

TEST_F(Sheets, UpdateSheetFormulaShiftsReferencesOfItsSheetOnly)
{
    // The call below moves rows from 3 on by 2, so A3 becomes A5 and A2 stays. A row fixed with $
    // does not move, text in either kind of quotes is left alone, even after a quote that never
    // closes, and the sheet name matches in any letter case but is written back as given in the
    // prefix.
    struct Case {
        const char* formula;
        const char* expected;
    } cases[] = {
        {"$S1.A3+$S1.A2", "$S1.A5+$S1.A2"},
        {"$S1.$A$3", "$S1.$A$3"},
        {"$S1.A$3*$s1.B4", "$S1.A$3*$S1.B6"},
        {"SUM($S1.B3:C4)", "SUM($S1.B5:C6)"},
        {"'$S1.A3'&\"$S1.A3\"", "'$S1.A3'&\"$S1.A3\""},
        {"$S2.A3+$S1.A3", "$S2.A3+$S1.A5"},
        {"FS($S1.A3, 'open", "FS($S1.A5, 'open"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(S(clsArchivio::UpdateSheetFormula(c.formula, "$S1.", 3, 2, 1, 0)), c.expected) << c.formula;
    // The same for columns: from column 2 on by 1, so B becomes C and the row is kept.
    EXPECT_EQ(S(clsArchivio::UpdateSheetFormula("$S1.B3", "$S1.", 1, 0, 2, 1)), "$S1.C3");
    EXPECT_EQ(S(clsArchivio::UpdateSheetFormula("$S1.A3", "", 1, 5, 1, 5)), "$S1.A3");
    // A removal never shifts a reference before the first row.
    EXPECT_EQ(S(clsArchivio::UpdateSheetFormula("$S1.A1+$S1.A4", "$S1.", 1, -2, 1, 0)), "$S1.A1+$S1.A2");
}

TEST_F(Sheets, InsertingRowsMovesCellsSizesAndFormulas)
{
    SetDims(false, {0, 40, 40, 40});
    SetDims(true, {0, 200, 200});
    Cell("A1", "$S1.A3+$S1.A2");
    Cell("A2", "", "2");
    Cell("A3", "", "3");
    Cell("B3", "", "b");
    // The arguments are the sheet, first row and row count, first column and column count, then
    // the height and width for new elements. Two rows go in before row 3, which becomes row 5.
    EXPECT_EQ(archive.InsertSheetElements(1, 3, 2, 1, 0, 70, 0), 1);
    EXPECT_EQ(Field("A1", "Formula"), "$S1.A5+$S1.A2");
    EXPECT_EQ(Value("A5"), "3");
    EXPECT_EQ(Value("B5"), "b");
    // The new rows 3 and 4 take the height 70, and the old third height moves along to row 5.
    EXPECT_EQ(Dims(false), "0,40,40,70,70,40");
    // The sheet is filled up to its new size: five rows of two columns.
    EXPECT_EQ(Value("A3"), "");
    EXPECT_EQ(LiveCells(), 10);
    archive.ComputeSheets();
    // The shifted formula now reads A5 and A2, 3+2, so the result proves that cells and references
    // moved together.
    EXPECT_EQ(Value("A1"), "5");
    // Inserting neither rows nor columns counts as nothing done and returns 0, like the call on
    // sheet -1 below.
    EXPECT_EQ(archive.InsertSheetElements(1, 1, 0, 1, 0, 0, 0), 0);
    EXPECT_EQ(archive.InsertSheetElements(-1, 1, 1, 1, 0, 0, 0), 0);
}

TEST_F(Sheets, RemovingRowsDeletesTheirCellsAndSizesFirst)
{
    SetDims(false, {0, 10, 20, 30, 40, 50});
    Cell("A1", "$S1.A5*2");
    Cell("A3", "", "removed");
    Cell("A4", "", "removed too");
    Cell("A5", "", "7");
    Cell("C5", "", "kept");
    EXPECT_EQ(archive.RemoveSheetElements(1, 3, 2, 1, 0), 1);
    EXPECT_EQ(Value("A3"), "7");
    EXPECT_EQ(Value("C3"), "kept");
    EXPECT_EQ(Value("A4"), "missing");
    EXPECT_EQ(Value("A5"), "missing");
    // What is left is A1, A3 and C3: the removed rows' cells are gone and row 5 has moved up to
    // row 3 without leaving a copy behind.
    EXPECT_EQ(LiveCells(), 3);
    EXPECT_EQ(Field("A1", "Formula"), "$S1.A3*2");
    // Heights 30 and 40 go with rows 3 and 4, and the 50 of row 5 becomes the height of row 3.
    EXPECT_EQ(Dims(false), "0,10,20,50");
    archive.ComputeSheets();
    EXPECT_EQ(Value("A1"), "14");

    // Columns likewise.
    SetDims(true, {0, 1, 2, 3});
    EXPECT_EQ(archive.RemoveSheetElements(1, 1, 0, 2, 1), 1);
    // Removing column 2 brings C3 to B3, and the width 2 disappears while 3 moves into its place.
    EXPECT_EQ(Value("B3"), "kept");
    EXPECT_EQ(Dims(true), "0,1,3");
}

TEST_F(Sheets, ShiftsBeyondTheSheetAreRefusedBeforeAnyWork)
{
    // Two rows, three columns.
    SetDims(false, {0, 40, 40});
    SetDims(true, {0, 100, 100, 100});
    Cell("A1", "$S1.B2*2");
    Cell("B2", "", "3");
    int rows = 0, columns = 0;
    // The extent follows the sizes, not just the cells: the cells end at column B, but three
    // widths are set.
    ASSERT_TRUE(archive.GetSheetExtent(1, rows, columns));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(columns, 3);
    EXPECT_FALSE(archive.GetSheetExtent(7, rows, columns));

    constexpr int kMax = INT_MAX;
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // Apart from the missing sheet, the cases cover a start beyond size + 1, negative starts and
    // counts, and counts at the ends of int, where adding them to a row number would overflow. The
    // smallest int is written -kMax - 1 because its positive form does not fit.
    const Case cases[] = {
        {"insertion on a missing sheet", [&] { return archive.InsertSheetElements(7, 0, 0, kMax, 1, 50, 50); }},
        {"shift on a missing sheet", [&] { return archive.ShiftSheetElements(7, 1, 1, 1, 1, 50, 50); }},
        {"first column past the size + 1", [&] { return archive.InsertSheetElements(1, 1, 0, 5, 1, 50, 50); }},
        {"first row past the size + 1", [&] { return archive.InsertSheetElements(1, 4, 1, 1, 0, 50, 50); }},
        {"negative first row", [&] { return archive.InsertSheetElements(1, -1, 1, 1, 0, 50, 50); }},
        {"negative row count", [&] { return archive.InsertSheetElements(1, 1, -1, 1, 1, 50, 50); }},
        {"negative removal count", [&] { return archive.RemoveSheetElements(1, 1, -5, 1, 1); }},
        {"rows past the cell limit", [&] { return archive.InsertSheetElements(1, 1, 333332, 1, 0, 50, 50); }},
        {"count past any sheet", [&] { return archive.InsertSheetElements(1, 1, kMax, 1, 0, 50, 50); }},
        {"removal past any sheet", [&] { return archive.RemoveSheetElements(1, 1, kMax, 1, 0); }},
        {"shift past any sheet", [&] { return archive.ShiftSheetElements(1, 1, -kMax - 1, 1, 0, 50, 50); }},
    };
    const std::string heights = Dims(false), widths = Dims(true);
    const uint64_t changes = archive.GetChangeCount();
    for (const Case& c : cases) {
        EXPECT_EQ(c.call(), 0) << c.what;
        EXPECT_EQ(Dims(false), heights) << c.what;
        EXPECT_EQ(Dims(true), widths) << c.what;
        EXPECT_EQ(LiveCells(), 2) << c.what;
        EXPECT_EQ(Field("A1", "Formula"), "$S1.B2*2") << c.what;
    }
    // A refused call must not even register a change, so the counter is compared besides the
    // contents.
    EXPECT_EQ(archive.GetChangeCount(), changes);

    // Up to the limit, and right after the last column, the sheet still grows.
    EXPECT_TRUE(archive.SheetShiftFits(1, 1, 333331, 3, 0));
    // The limit is a million cells. With three columns, 2+333331 rows make 999,999 cells and fit;
    // one row more makes 1,000,002 and does not.
    EXPECT_FALSE(archive.SheetShiftFits(1, 1, 333332, 3, 0));
    EXPECT_TRUE(archive.SheetShiftFits(1, 3, -1000000, 0, 0));
    EXPECT_EQ(archive.InsertSheetElements(1, 1, 0, 4, 1, 0, 77), 1);
    // Column 4 is the size + 1, the last start allowed, and the new column takes the width 77; a
    // start at column 5 was refused above.
    EXPECT_EQ(Dims(true), "0,100,100,100,77");
    // A removal reaching past the last row removes what is there.
    EXPECT_EQ(archive.RemoveSheetElements(1, 2, 5, 1, 0), 1);
    // Five rows were to go from row 2 on, but only row 2 exists, so just the height of row 1 is
    // left.
    EXPECT_EQ(Dims(false), "0,40");
}

TEST_F(Sheets, FillsMergesAndHidingsStayWithinTheSheetLimit)
{
    Cell("A1", "", "1");
    EXPECT_EQ(archive.FillSheet(7, 2, 2), 0) << "no such sheet";
    EXPECT_EQ(archive.FillSheet(1, 1000001, 1), 0);
    EXPECT_EQ(LiveCells(), 1);
    clsCStrings lines;
    lines.AddValue("a");
    lines.AddValue("b");
    // The second of the two lines would fall on row 1,000,001, so neither is written. The call
    // still returns true, and only the cell count shows the refusal.
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 1000000, 1, lines, ';', '"'));
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, INT_MAX, 1, lines, ';', '"'));
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 1, 1000001, lines, ';', '"'));
    EXPECT_EQ(LiveCells(), 1);
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 999999, 1, lines, ';', '"'));
    // Starting one row earlier, the lines take rows 999,999 and 1,000,000, which adds two cells to
    // A1.
    EXPECT_EQ(LiveCells(), 3);

    SetDims(false, {0, 40, 50});
    EXPECT_TRUE(archive.HideShowSheetElements(1, 2, INT_MAX, 1, 0));
    // The huge count is cut to the rows that exist: only row 2 is hidden.
    EXPECT_EQ(Dims(false), "0,40,-50");
}

TEST_F(Sheets, HidingTwiceRestoresTheSizes)
{
    SetDims(false, {0, 40, 50, 60});
    SetDims(true, {0, 100, 200});
    // Hiding negates a size, so the same call shows the elements again. Five rows are asked for
    // from row 2, but only rows 2 and 3 exist.
    EXPECT_TRUE(archive.HideShowSheetElements(1, 2, 5, 1, 1));
    EXPECT_EQ(Dims(false), "0,40,-50,-60");
    EXPECT_EQ(Dims(true), "0,-100,200");
    // Setting sizes with the keep-hidden flag leaves hidden ones alone.
    clsCInts list;
    for (int v : {0, 45, 55, 65}) list.AddValue(v);
    archive.SetSheetColRowDims(1, list, false, true);
    EXPECT_EQ(Dims(false), "0,45,-50,-60");
    EXPECT_TRUE(archive.HideShowSheetElements(1, 2, 5, 1, 1));
    // Rows 2 and 3 come back with 50 and 60, the sizes they had when hidden, and not with the 55
    // and 65 offered meanwhile.
    EXPECT_EQ(Dims(false), "0,45,50,60");
    EXPECT_EQ(Dims(true), "0,100,200");
    EXPECT_FALSE(archive.HideShowSheetElements(1, 1, 0, 1, 0));

    archive.DefaultSheetColRowDim(1, true, 0);
    clsCInts widths;
    // A stored 0 means no size of its own, and the last argument is returned in its place. The 3
    // counts element 0 as well as the two columns.
    EXPECT_EQ(archive.GetSheetColRowDims(1, widths, true, 123), 3);
    EXPECT_EQ(widths.ValueAt(2), 123);
}

TEST_F(Sheets, ASizeWithoutANegationIsRefusedAndOneAStatementStoredIsLeft)
{
    SetDims(false, {0, 40, 50});
    // INT_MIN has no positive counterpart in an int, so it could not be hidden or shown by
    // negation. The whole list is refused, including the valid 5.
    SetDims(false, {0, INT_MIN, 5});
    archive.DefaultSheetColRowDim(1, false, INT_MIN);
    EXPECT_EQ(archive.InsertSheetElements(1, 1, 1, 1, 0, INT_MIN, 50), 0);
    EXPECT_EQ(archive.InsertSheetElements(1, 1, 0, 1, 1, 50, INT_MIN), 0);
    EXPECT_EQ(Dims(false), "0,40,50");
    // A statement writes the first element of an array.
    ASSERT_EQ(archive.SqlExecuteCount("update ZSYST_SHEETS set RowHeights=-2147483648 where idSheet=1"), 1);
    ASSERT_EQ(Dims(false), "-2147483648,40,50");
    EXPECT_FALSE(archive.SheetHideShowFits(1, 0, 1, 0, 0));
    // The range starts at element 0, which cannot be negated, so nothing is hidden: 40 and 50 keep
    // their sign instead of being changed halfway.
    EXPECT_FALSE(archive.HideShowSheetElements(1, 0, 3, 0, 0));
    EXPECT_EQ(Dims(false), "-2147483648,40,50");
    // The other sizes are hidden and shown as ever.
    EXPECT_TRUE(archive.HideShowSheetElements(1, 2, 1, 0, 0));
    EXPECT_EQ(Dims(false), "-2147483648,40,-50");
}

TEST_F(Sheets, FillSheetCreatesOnlyTheMissingCells)
{
    Cell("B2", "", "x");
    Cell("C1", "", "y");
    // The sheet already reaches row 2 and column 3, more than the size asked for, so the fill
    // covers 2*3 = 6 places. Two are taken and four are made.
    EXPECT_EQ(archive.FillSheet(1, 1, 1), 4);
    EXPECT_EQ(LiveCells(), 6);
    EXPECT_EQ(Value("B2"), "x");
    EXPECT_EQ(Value("A2"), "");
    EXPECT_EQ(Dims(false), "0,0,0");
    EXPECT_EQ(Dims(true), "0,0,0,0");
    EXPECT_EQ(archive.FillSheet(1, 1, 1), 0);
    // 2000 rows of 1000 columns are two million cells, twice the limit, so nothing is created.
    EXPECT_EQ(archive.FillSheet(1, 2000, 1000), 0);
    EXPECT_EQ(LiveCells(), 6);
}

TEST_F(Sheets, CsvMergeSplitsItemsIntoValuesAndFormulas)
{
    Cell("C2", "old formula", "old");
    clsCStrings lines;
    lines.AddValue("a;=1+1");
    lines.AddValue("\"x\"\"y\";;z");
    // The lines land from row 2 and column 3 on, that is at C2. An item starting with = goes into
    // Formula and leaves Value empty, others go into Value, and a doubled quote inside quotes
    // stands for one.
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 2, 3, lines, ';', '"'));
    EXPECT_EQ(Value("C2"), "a");
    // Merging a plain value clears the formula that was there, which would otherwise overwrite the
    // value at the next computation.
    EXPECT_EQ(Field("C2", "Formula"), "");
    EXPECT_EQ(Field("D2", "Formula"), "=1+1");
    EXPECT_EQ(Value("D2"), "");
    EXPECT_EQ(Value("C3"), "x\"y");
    EXPECT_EQ(Value("D3"), "");
    EXPECT_EQ(Value("E3"), "z");
    // C2, D2, C3, D3 and E3: the empty item between the two separators gets a cell as well.
    EXPECT_EQ(LiveCells(), 5);
    // Nothing happens before the first row or column.
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 0, 1, lines, ';', '"'));
    EXPECT_EQ(LiveCells(), 5);
}

TEST_F(Sheets, XmlImportDefinesVariablesForTheReferenceFormulas)
{
    Cell("A1", "", "");
    // The variable is named after the element and its contextRef, joined by a colon. The formula
    // in Reference, not the one in Formula, gives the value: 21*2 = 42.
    cells->SetTextFieldByName("Reference", "FV('Ricavi:c2024')*2", cells->GetRowCount() - 1, 0);
    EXPECT_EQ(archive.SheetImportXML("<xbrl><Ricavi contextRef=\"c2024\">21</Ricavi></xbrl>"), 1);
    EXPECT_EQ(Value("A1"), "42");
}

TEST_F(Sheets, StyleCodesAddUpTheStyleFlags)
{
    clsRowSet* styles = archive.FindRowSet("ZSYST_STYLES");
    auto style = [&](int id, int bold, int italic, int underline, int strike, int align) {
        const int r = styles->NewDataRow(false);
        styles->SetIntFieldByName("idStyle", id, r, 0);
        styles->SetIntFieldByName("Bold", bold, r, 0);
        styles->SetIntFieldByName("Italic", italic, r, 0);
        styles->SetIntFieldByName("Underline", underline, r, 0);
        styles->SetIntFieldByName("Strikethrough", strike, r, 0);
        styles->SetIntFieldByName("Align", align, r, 0);
    };
    style(1, 0, 1, 0, 1, 3);
    style(7, 1, 0, 0, 0, 2);
    style(8, 0, 0, 1, 0, 1);
    EXPECT_EQ(archive.GetSheetFontStyles(7), 0x10800);
    EXPECT_EQ(archive.GetSheetFontStyles(8), 0x40400);
    // No style has the id 0; the result is that of style 1, italic, struck through and aligned 3.
    // An unknown id such as 99 gives 0 instead.
    EXPECT_EQ(archive.GetSheetFontStyles(0), 0x20000 + 2 + 0x1000);
    EXPECT_EQ(archive.GetSheetFontStyles(99), 0);
}

TEST_F(Sheets, SumAddsTheCellsOfASheetRange)
{
    AddSheet(2, "S2");
    Cell("A1", "", "1");
    Cell("B1", "", "2");
    Cell("A2", "", "3");
    Cell("B2", "", "4");
    // C2 and A3 lie just outside A1:B2, and sheet 2 has its own A1, so a range read too far or on
    // the wrong sheet cannot give 1+2+3+4 = 10.
    Cell("C2", "", "100");
    Cell("A3", "", "100");
    Cell("A1", "", "1000", 2);
    // A range without an end, one written backwards, an unknown sheet and a range without a sheet
    // all give 0 and not an error. Further arguments are added as plain numbers, 10+5.
    const struct {
        const char* formula;
        const char* result;
    } cases[] = {
        {"SUM($S1.A1:B2)", "10"},  {"SUM($S1.$A$1:$B$2)", "10"}, {"SUM($S1.A1:B2, 5)", "15"},
        {"SUM($S1.A1:)", "0"},     {"SUM($S1.B2:A1)", "0"},      {"SUM($S9.A1:B2)", "0"},
        {"SUM($S2.A1:A1)", "1000"}, {"SUM(A1:B2)", "0"},
    };
    const int baseline = archive.GetRowSetCount();
    for (const auto& c : cases) EXPECT_EQ(Eval(c.formula), c.result) << c.formula;
    EXPECT_EQ(archive.GetRowSetCount(), baseline);
}

TEST_F(Sheets, ComputedCellsSurviveSavingAndLoading)
{
    Cell("A1", "$S1.B1*3");
    Cell("B1", "", "7");
    SetDims(true, {0, 120, 130});
    archive.ComputeSheets();
    TempDir dir;
    const clsString path = dir.File("sheets.dat");
    ASSERT_TRUE(archive.SaveAs(path, 1, 0, false, false, false, clsString()));

    clsArchivio back;
    ASSERT_EQ(back.LoadArchive(path, clsArchivio::clsLoadArchive()), 1);
    clsString result;
    // The value is read by a query before anything is computed in the loaded archive, so 21 must
    // have come from the saved data.
    ASSERT_EQ(back.GetCurrentUser()->Compute("FGET('select Value from ZSYST_CELLS where Row=1 and Column=1')", result),
              0);
    EXPECT_EQ(S(result), "21");
    clsCInts widths;
    EXPECT_EQ(back.GetSheetColRowDims(1, widths, true, 0), 3);
    EXPECT_EQ(widths.ValueAt(2), 130);
    EXPECT_EQ(back.ComputeSheets(), 1);
    clsString sum;
    back.GetCurrentUser()->Compute("$S1.A1+$S1.B1", sum);
    // The sheet's cells are known to formulas of the new archive's user once ComputeSheets has run
    // there: 21+7 = 28.
    EXPECT_EQ(S(sum), "28");
}

TEST(SheetsWithoutUser, OperationsNeedingAParserDoNothing)
{
    clsArchivio archive;
    archive.CreateSystemTables();
    archive.RemoveUser(-2);
    // The rest of the test depends on there being no current user, so it stops here if one is
    // left.
    ASSERT_EQ(archive.GetCurrentUser(), nullptr);
    EXPECT_EQ(archive.ComputeSheets(), 0);
    EXPECT_EQ(archive.InsertSheetElements(1, 1, 1, 1, 1, 10, 10), 0);
    EXPECT_FALSE(archive.HideShowSheetElements(1, 1, 1, 1, 1));
    EXPECT_EQ(archive.SheetImportXML("<a>1</a>"), 0);
}

} // namespace
