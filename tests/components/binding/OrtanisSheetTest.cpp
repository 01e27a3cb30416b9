// The sheet control as a real widget over the cells of one sheet of a scratch archive: its
// extent, hidden sizes, formula cells computed and stored as they are painted, styles, editing,
// following the cursor, the sheet operations at grid positions, and the XBRL import.
#include "ArchiveTestSupport.h"
#include "OrtanisDataSet.h"
#include "OrtanisDataSource.h"
#include "OrtanisSheet.h"
#include "RecordingCanvas.h"
#include "WinApi.h"

#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <climits>
#include <string>

using namespace archivetest;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsString;

namespace {

// Fixture over one scratch archive. The sheet reads its cells through source and cells, while the
// helpers write and read the same tables directly through archive, so a test can compare what the
// control shows with what is stored. Nothing is connected in SetUp: each test first adds its rows,
// widths or SQL and then calls Connect(). Grid calls such as GetEditText and DrawCell take column
// then row, whereas AddCell and Cell take row then column.
class SheetTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs against an
        // archive that was not created.
        ASSERT_TRUE(archive.New(dir.File("fogli.qls"), ""));
        AddSheet(1, "S1");
        cells.SetOrtanisArchive(&archive);
        // The condition also tells the control which sheet it shows: with idSheet=1 in the text,
        // GetSheetID() gives 1 once connected.
        cells.SetSql("select * from ZSYST_CELLS where idSheet=1 order by Row,Column");
        source.SetOrtanisDataSet(&cells);
        sheet.SetOrtanisDataSource(&source);
        sheet.Widget()->resize(600, 400);
    }

    // The assertion on the new row returns from this helper alone, not from its caller. With -1 as
    // the row argument, the field writes land in the row just added.
    void AddSheet(int id, const char* code)
    {
        const int handle = archive.SqlQuery("select * from ZSYST_SHEETS", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetIntFieldByName(handle, "idSheet", id, -1);
        archive.SqlSetTextFieldByName(handle, "Code", code, -1);
        archive.SqlClose(handle);
    }

    // Adds the row straight to the table, with no check for a cell already at that position. A
    // dataset that is already connected needs a Reload before the grid counts the new cell in its
    // extent.
    void AddCell(int row, int column, const char* value, const char* formula = "", int style = 0, int idSheet = 1)
    {
        const int handle = archive.SqlQuery("select * from ZSYST_CELLS", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetIntFieldByName(handle, "idSheet", idSheet, -1);
        archive.SqlSetIntFieldByName(handle, "Row", row, -1);
        archive.SqlSetIntFieldByName(handle, "Column", column, -1);
        archive.SqlSetTextFieldByName(handle, "Value", value, -1);
        archive.SqlSetTextFieldByName(handle, "Formula", formula, -1);
        archive.SqlSetIntFieldByName(handle, "idStyle", style, -1);
        archive.SqlClose(handle);
    }

    // "missing" when the cell has no row.
    std::string Cell(int row, int column, const char* field, int idSheet = 1)
    {
        // Tells a cell with no row apart from a stored empty value, which the query for a single
        // text could not do.
        if (!Exists(row, column, idSheet)) return "missing";
        return S(archive.QueryStr(clsString("select ") + field + " from ZSYST_CELLS where idSheet=" + idSheet +
                                      " and Row=" + row + " and Column=" + column,
                                  "", false));
    }

    bool Exists(int row, int column, int idSheet = 1)
    {
        const int handle = archive.SqlQuery(clsString("select * from ZSYST_CELLS where idSheet=") + idSheet +
                                                " and Row=" + row + " and Column=" + column,
                                            "");
        const bool found = archive.SqlGetRowCount(handle) > 0;
        archive.SqlClose(handle);
        return found;
    }

    // Entry i is the size of grid column i, so entry 0 belongs to the fixed column. Sizes are in
    // tenths of a millimetre; 0 stands for the default width and a negative size for a hidden
    // column that keeps its width, as -300 does for one of 300.
    void SetColumnWidths(std::initializer_list<int> sizes)
    {
        clsCInts list;
        for (int size : sizes) list.AddValue(size);
        archive.SetSheetColRowDims(1, list, true);
    }

    // Joins the stored column sizes with commas, giving for instance "0,0,-300,200", or an empty
    // string when none are stored.
    std::string StoredWidths()
    {
        clsCInts sizes;
        archive.GetSheetColRowDims(1, sizes, true, 0);
        std::string out;
        for (int i = 0; i < sizes.Count(); ++i) out += (i ? "," : "") + std::to_string(sizes.ValueAt(i));
        return out;
    }

    // An inch is 254 tenths of a millimetre, so at 96 dpi a size of 300 is 300*96/254, rounded to
    // 113 pixels.
    int Pixels(int tenths) const { return MulDiv(tenths, sheet.Widget()->logicalDpiX(), 254); }
    // The way back rounds too: at 96 dpi 113 pixels give 299, not the 300 they came from. Expected
    // sizes that passed through the grid are therefore written as Tenths(Pixels(n)).
    std::string Tenths(int pixels) const { return std::to_string(MulDiv(pixels, 254, sheet.Widget()->logicalDpiX())); }

    bool Connect()
    {
        // The state is read back afterwards, so a dataset that did not open makes the caller's
        // assertion fail.
        cells.SetConnected(true);
        return cells.GetConnected();
    }

    // Members are destroyed in reverse order: the sheet goes before its source, the source before
    // the dataset, the dataset before the archive, and the directory holding the archive file goes
    // last. Keep this order when adding members.
    TempDir dir;
    TOrtanisArchive archive{nullptr};
    TOrtanisDataSet cells{nullptr};
    TOrtanisDataSource source{nullptr};
    TOrtanisSheet sheet{nullptr};
};

// Converts the grid's AnsiString texts; S does the same job for the archive's strings.
std::string T(const AnsiString& text) { return text.toStdString(); }

TEST_F(SheetTest, AnEmptySheetShowsOneEmptyRowAndColumnAndCellsWidenIt)
{
    ASSERT_TRUE(Connect());
    EXPECT_EQ(sheet.GetSheetID(), 1);
    // One fixed row plus one empty row to type into; the columns count the same way.
    EXPECT_EQ(sheet.RowCount(), 2);
    EXPECT_EQ(sheet.ColCount(), 2);
    EXPECT_EQ(T(sheet.GetEditText(1, 0)), "A");
    EXPECT_EQ(T(sheet.GetEditText(0, 1)), "1");
    EXPECT_EQ(T(sheet.GetEditText(1, 1)), "");

    // Column 28 checks the letters past Z: 26 is Z, 27 is AA and 28 is AB.
    AddCell(3, 28, "x");
    // Row 9 belongs to sheet 2, so it must not lengthen sheet 1.
    AddCell(9, 1, "other sheet", "", 0, 2);
    // The rows were added behind the connected dataset, so it has to read them again before the
    // extent can grow.
    cells.Reload(true);
    // One fixed row, one trailing empty row and the three rows up to the last used one. Rows 1 and
    // 2 count although they have no cells.
    EXPECT_EQ(sheet.RowCount(), 1 + 1 + 3);
    EXPECT_EQ(sheet.ColCount(), 1 + 1 + 28);
    EXPECT_EQ(T(sheet.GetEditText(28, 0)), "AB");
    EXPECT_EQ(T(sheet.GetEditText(28, 3)), "x");
}

// Covers where the sheet id comes from. A plain number after idSheet= is taken whatever the case
// of the name, "1+0" gives 0, and a query with no condition leaves -1.
TEST_F(SheetTest, TheSheetIsFoundThroughTheMasterOrAConditionAfterTheFirstCharacter)
{
    AddSheet(7, "S7");
    const struct {
        const char* sql;
        int id;
    } cases[] = {
        {"select * from ZSYST_CELLS where idSheet=7 order by Row", 7},
        {"select * from ZSYST_CELLS where IDSHEET=7", 7},
        {"select * from ZSYST_CELLS where idSheet=1+0 order by Row", 0},
        {"select * from ZSYST_CELLS", -1},
    };
    for (const auto& c : cases) {
        cells.SetConnected(false);
        // Clears the id found by the previous case, which could otherwise make the next one pass.
        sheet.SetSheetID(-1);
        cells.SetSql(c.sql);
        ASSERT_TRUE(Connect()) << c.sql;
        EXPECT_EQ(sheet.GetSheetID(), c.id) << c.sql;
    }

    TOrtanisDataSet sheets{nullptr};
    sheets.SetOrtanisArchive(&archive);
    sheets.SetSql("select * from ZSYST_SHEETS order by idSheet");
    sheets.SetConnected(true);
    // The sheets are ordered by id and only 1 and 7 exist, so the last row makes 7 the master's
    // current sheet.
    sheets.Last();
    cells.SetConnected(false);
    sheet.SetSheetID(-1);
    // With no condition in the SQL, the id can come only from the master's current row.
    cells.SetSql("select * from ZSYST_CELLS");
    cells.SetMasterSource(&sheets);
    cells.SetMasterFields("idSheet");
    ASSERT_TRUE(Connect());
    EXPECT_EQ(sheet.GetSheetID(), 7);
    // The master is a local that is destroyed before the fixture's dataset, so the link has to be
    // dropped first.
    cells.SetMasterSource(nullptr);
}

// A size stored around the checks with no negation (through a cursor, as a peer or an earlier
// build could) is a hidden column that shows at the default width.
TEST_F(SheetTest, AHiddenWidthWithNoNegationShowsAtTheDefaultWidth)
{
    // A cell in column 3 takes the grid past columns 1 and 2, whose widths are read below.
    AddCell(1, 3, "c");
    SetColumnWidths({0, 0, -300, 200});
    const int handle = archive.SqlQuery("select * from ZSYST_SHEETS where idSheet=1", "");
    // The last argument is the row, so this replaces entry 1. INT_MIN is negative, hence hidden,
    // but its positive counterpart does not fit in an int, so there is no width to restore.
    archive.SqlSetIntFieldByName(handle, "ColumnWidths", INT_MIN, 1);
    archive.SqlClose(handle);
    // Thirteen characters are exactly "0," and the eleven of -2147483648, which confirms that the
    // value was stored unchanged before the control reads it.
    ASSERT_EQ(StoredWidths().substr(0, 13), "0,-2147483648");
    ASSERT_TRUE(Connect());
    EXPECT_EQ(sheet.ColWidths(1), 0);
    EXPECT_EQ(sheet.ColWidths(2), 0);
    sheet.SetShowHidden(true);
    EXPECT_EQ(sheet.ColWidths(1), sheet.DefaultColWidth());
    EXPECT_EQ(sheet.ColWidths(2), Pixels(300));
}

// Follows one set of widths through showing, hiding and resizing. Showing hidden columns changes
// only the widths the grid reports, while HideSheetElements and SetColWidths change what is
// stored.
TEST_F(SheetTest, HiddenColumnsHaveWidthZeroUntilShownAndWidthsAreStored)
{
    // The last cell is in column 4, so the grid has six columns, 0 to 5, and six sizes are stored
    // at the end.
    AddCell(1, 4, "d");
    SetColumnWidths({0, 0, -300, 200, 0});
    ASSERT_TRUE(Connect());
    EXPECT_EQ(sheet.ColWidths(1), sheet.DefaultColWidth());
    EXPECT_EQ(sheet.ColWidths(2), 0);
    EXPECT_EQ(sheet.ColWidths(3), Pixels(200));
    RecordingCanvas canvas;
    sheet.DrawCell(2, 1, TRect{0, 0, 60, 20}, 0, canvas);
    // A hidden column must draw nothing at all, not even a background, although the rectangle
    // passed in has a real size.
    EXPECT_TRUE(canvas.log.empty());

    sheet.SetShowHidden(true);
    EXPECT_EQ(sheet.ColWidths(2), Pixels(300));
    sheet.SetShowHidden(false);
    EXPECT_EQ(sheet.ColWidths(2), 0);

    // Hiding flips the sign: a hidden column shows again, one of stored size 0 stays shown.
    EXPECT_TRUE(sheet.HideSheetElements(1, 0, 1, 2));
    // Column 1 has size 0, which has no sign to flip, so the same call that brings back column 2
    // cannot hide it.
    EXPECT_EQ(sheet.ColWidths(1), sheet.DefaultColWidth());
    EXPECT_EQ(sheet.ColWidths(2), Pixels(300));

    // A width the user sets is stored in tenths; a hidden entry keeps its sign.
    EXPECT_TRUE(sheet.HideSheetElements(1, 0, 3, 1));
    // Setting one width stores the whole list, with the other shown columns written at their
    // current pixel width.
    sheet.SetColWidths(4, Pixels(150));
    // Entry 1 was 0 and becomes the default width in tenths; entry 2 has been through pixels, so
    // at 96 dpi 300 comes back as 299. Entry 3 is hidden and keeps exactly -200, since its grid
    // width of 0 says nothing about its size.
    EXPECT_EQ(StoredWidths(), "0," + Tenths(sheet.DefaultColWidth()) + "," + Tenths(Pixels(300)) + ",-200," +
                                  Tenths(Pixels(150)) + "," + Tenths(sheet.DefaultColWidth()));
}

// Painting has a side effect here: drawing a formula cell evaluates it and writes Value and Error
// back to the archive.
TEST_F(SheetTest, PaintingAFormulaCellStoresItsValueAndError)
{
    AddCell(1, 1, "4");
    // The stored value is deliberately out of date, so finding 12 later proves that the cell was
    // computed.
    AddCell(1, 2, "stale", "A*3");
    archive.AddVariable2("A", "4");
    // An expression that breaks off after the operator cannot be evaluated, so painting it has to
    // leave an error text.
    AddCell(2, 1, "", "1+");
    AddCell(2, 2, "testo");
    ASSERT_TRUE(Connect());
    RecordingCanvas canvas;
    // Column 2, row 1 of the grid is the cell with A*3; with A set to 4 it becomes 12, both on the
    // canvas and in the table.
    sheet.DrawCell(2, 1, TRect{0, 0, 80, 24}, 0, canvas);
    EXPECT_EQ(Cell(1, 2, "Value"), "12");
    EXPECT_EQ(Cell(1, 2, "Error"), "");
    EXPECT_EQ(Cell(1, 2, "Formula"), "A*3");
    ASSERT_FALSE(canvas.Calls("TextOut").empty());
    EXPECT_NE(canvas.Calls("TextOut")[0].find("[12]"), std::string::npos);

    sheet.DrawCell(1, 2, TRect{0, 0, 80, 24}, 0, canvas);
    EXPECT_NE(Cell(2, 1, "Error"), "");
    // A plain cell is its value, with no evaluation.
    EXPECT_EQ(T(sheet.GetEditText(2, 2)), "testo");
    EXPECT_EQ(Cell(2, 2, "Error"), "");
}

// Each style row sets colours, size and weight, and its DrawFormula may change the text drawn.
// #TEXT# stands for the cell's own text, so style 3 turns cornice into <cornice>, while an empty
// formula draws the text as it is.
TEST_F(SheetTest, StylesGiveColoursAndTheirDrawFormulaSeesTheText)
{
    // One handle stays open for the three styles; each SqlNewDataRow moves the -1 writes on to the
    // newest row.
    const int styles = archive.SqlQuery("select * from ZSYST_STYLES", "");
    for (const auto& [id, formula] : {std::pair{1, ""}, std::pair{2, "#TEXT#"}, std::pair{3, "\"<\" & #TEXT# & \">\""}}) {
        ASSERT_GE(archive.SqlNewDataRow(styles, false), 0);
        archive.SqlSetIntFieldByName(styles, "idStyle", id, -1);
        archive.SqlSetIntFieldByName(styles, "Color", 0x0000FF, -1);
        archive.SqlSetDoubleFieldByName(styles, "Size", 12, -1);
        archive.SqlSetIntFieldByName(styles, "BackColor", 0x00FFFF, -1);
        archive.SqlSetIntFieldByName(styles, "Bold", 1, -1);
        archive.SqlSetTextFieldByName(styles, "DrawFormula", formula, -1);
    }
    archive.SqlClose(styles);
    AddCell(1, 1, "rosso", "", 1);
    AddCell(1, 2, "uguale", "", 2);
    AddCell(1, 3, "cornice", "", 3);
    AddCell(2, 1, "semplice");
    ASSERT_TRUE(Connect());

    const struct {
        int col, row;
        const char* text;
        const char* fill;  // the background filled, "" for none
        const char* color; // the font colour
    } cases[] = {
        {1, 1, "[rosso]", "00ffff", "0000ff"},  {2, 1, "[uguale]", "00ffff", "0000ff"},
        {3, 1, "[<cornice>]", "00ffff", "0000ff"}, {1, 2, "[semplice]", "", "000000"},
        // A fixed cell and a data cell without a row are drawn on silver.
        {0, 1, "[1]", "c0c0c0", "000000"},     {4, 2, "", "c0c0c0", "000000"},
    };
    // Each case gets a fresh canvas, so the calls and the font checked belong to that cell alone.
    for (const auto& c : cases) {
        RecordingCanvas canvas;
        sheet.DrawCell(c.col, c.row, TRect{0, 0, 120, 24}, 0, canvas);
        const auto texts = canvas.Calls("TextOut");
        const auto fills = canvas.Calls("FillRect");
        if (*c.text) {
            // Exactly one text call is expected, so drawing both the plain text and the formula's
            // result would fail.
            ASSERT_EQ(texts.size(), 1u) << c.col << "," << c.row;
            SCOPED_TRACE(texts[0]);
            EXPECT_NE(texts[0].find(c.text), std::string::npos) << texts[0];
            EXPECT_NE(texts[0].find(c.color), std::string::npos) << texts[0];
        } else {
            // A cell with nothing to show makes no text call, rather than one with an empty
            // string.
            EXPECT_TRUE(texts.empty());
        }
        if (*c.fill) {
            ASSERT_FALSE(fills.empty()) << c.col << "," << c.row;
            EXPECT_NE(fills[0].find(c.fill), std::string::npos) << fills[0];
        } else {
            EXPECT_TRUE(fills.empty()) << fills[0];
        }
        if (c.row == 1 && c.col == 1) {
            EXPECT_EQ(canvas.Font.Size, 12);
            EXPECT_TRUE(canvas.Font.Style & fsBold);
        }
    }
}

// Types into the in-place editor with real key events, first where no row exists and then over a
// formula.
TEST_F(SheetTest, TypingIntoAnEmptyCellCreatesItsRowAndAFormulaKeepsItsFormula)
{
    AddCell(1, 1, "", "2+3");
    ASSERT_TRUE(Connect());
    // With a single cell at 1,1 the grid ends one row and one column further on, so 2,2 is its
    // empty corner and has no row yet.
    ASSERT_TRUE(sheet.FocusCell(2, 2));
    sheet.SetEditorMode(true);
    auto* editor = qobject_cast<QLineEdit*>(sheet.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, "nuovo");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Cell(2, 2, "Value"), "nuovo");
    EXPECT_EQ(Cell(2, 2, "Formula"), "");

    // The editor edits a formula cell's value; the formula shows its result again.
    ASSERT_TRUE(sheet.FocusCell(1, 1));
    sheet.SetEditorMode(true);
    // The editor is fetched again after editing restarts, rather than reusing the earlier pointer.
    editor = qobject_cast<QLineEdit*>(sheet.InplaceEditor());
    ASSERT_NE(editor, nullptr);
    // The cell was added with an empty value, so the 5 shown here is the computed result of 2+3.
    EXPECT_EQ(editor->text().toStdString(), "5");
    editor->selectAll();
    QTest::keyClicks(editor, "99");
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(Cell(1, 1, "Formula"), "2+3");
    // The typed 99 does not last: the formula is still there, and reading the text evaluates it
    // again.
    EXPECT_EQ(T(sheet.GetEditText(1, 1)), "5");
}

TEST_F(SheetTest, SelectingMovesTheCursorAndTheGridFollowsIt)
{
    AddCell(1, 1, "a");
    AddCell(2, 3, "b");
    ASSERT_TRUE(Connect());
    // Column 3, row 2 of the grid, which is the cell added as row 2, column 3.
    ASSERT_TRUE(sheet.FocusCell(3, 2));
    // With -3 as the row, the field is read from the dataset's current row.
    EXPECT_EQ(S(cells.GetTextFieldByName("Value", -3, -1)), "b");
    // An empty cell leaves the cursor where it was.
    ASSERT_TRUE(sheet.FocusCell(2, 2));
    EXPECT_EQ(S(cells.GetTextFieldByName("Value", -3, -1)), "b");

    cells.First();
    // The other direction: the first row in the dataset's order is cell 1,1, and moving the cursor
    // there takes the grid's focus along.
    EXPECT_EQ(sheet.Row(), 1);
    EXPECT_EQ(sheet.Col(), 1);
}

// Positions are grid positions, with the fixed row and column as 0, so row 1 and column 1 are the
// first of the sheet. The operations take row, row count, column, column count; a count of 0
// leaves that direction alone.
TEST_F(SheetTest, SheetOperationsTakeSheetPositions)
{
    ASSERT_TRUE(Connect());
    clsCStrings lines;
    lines.AddValue("1;=$S1.A2*2");
    lines.AddValue("'x;y';3");
    // Grid row 2, column 1 is sheet row 2, column A.
    EXPECT_TRUE(sheet.MergeSheetFromCSV(2, 1, lines, ';', '\''));
    EXPECT_EQ(Cell(2, 1, "Value"), "1");
    // A field that starts with = is stored as a formula, with its = kept.
    EXPECT_EQ(Cell(2, 2, "Formula"), "=$S1.A2*2");
    EXPECT_EQ(Cell(3, 1, "Value"), "x");
    // One row goes in before row 1 and no column, so the 1 at row 2 moves to row 3; the removal
    // below brings it back.
    EXPECT_TRUE(sheet.InsertSheetElements(1, 1, 1, 0));
    EXPECT_EQ(Cell(3, 1, "Value"), "1");
    EXPECT_TRUE(sheet.RemoveSheetElements(1, 1, 1, 0));
    EXPECT_EQ(Cell(2, 1, "Value"), "1");
    EXPECT_FALSE(sheet.FillSheet()) << "no cell is missing";
    // The new cell stretches the sheet to row 4 and column 3, which leaves gaps such as 4,1 for
    // FillSheet to create.
    AddCell(4, 3, "z");
    EXPECT_TRUE(sheet.FillSheet());
    EXPECT_TRUE(Exists(4, 1));

    // With no data source there is no archive to work on, so the operations return false.
    TOrtanisSheet unbound{nullptr};
    EXPECT_FALSE(unbound.MergeSheetFromCSV(2, 1, lines, ';', 0));
    EXPECT_FALSE(unbound.ImportXBRL("<xbrl/>"));
    EXPECT_FALSE(unbound.Compute());
}

// A refused operation must leave no trace, so after each case the cell count, the stored widths
// and a sample cell are compared with the start.
TEST_F(SheetTest, SheetOperationsPastTheSheetChangeNothing)
{
    AddCell(1, 1, "a");
    AddCell(2, 2, "b");
    ASSERT_TRUE(Connect());
    // Counts the whole table, so a cell written to another sheet would show as well.
    const auto cellCount = [&] { return archive.SqlExecuteCount("select * from ZSYST_CELLS"); };
    struct Case {
        const char* what;
        bool (TOrtanisSheet::*operation)(int, int, int, int);
        int gridRow, rowCount, gridCol, colCount;
    };
    // The used cells end at column 2. Column 3 comes right after them and is accepted further
    // down, so column 4 is the first one too far. In the last case the column count is valid, yet
    // the negative row count must stop the whole call.
    const Case cases[] = {
        {"a column count past any sheet", &TOrtanisSheet::InsertSheetElements, 1, 0, 1, INT_MAX},
        {"two columns past the last", &TOrtanisSheet::InsertSheetElements, 1, 0, 4, 1},
        {"rows past the cell limit", &TOrtanisSheet::InsertSheetElements, 1, 500000, 1, 0},
        {"a negative column count", &TOrtanisSheet::RemoveSheetElements, 1, 1, 1, -3},
        {"a negative row count", &TOrtanisSheet::InsertSheetElements, 1, -2, 1, 1},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE((sheet.*c.operation)(c.gridRow, c.rowCount, c.gridCol, c.colCount)) << c.what;
        EXPECT_EQ(cellCount(), 2) << c.what;
        EXPECT_EQ(StoredWidths(), "") << c.what;
        EXPECT_EQ(Cell(2, 2, "Value"), "b") << c.what;
    }
    // Right after the last column is still the sheet's.
    EXPECT_TRUE(sheet.InsertSheetElements(1, 0, 3, 1));
    // The sheet is now two rows by three columns and has a row for each of its six positions, up
    // from two.
    EXPECT_EQ(cellCount(), 6);
    // A sheet with no row of its own takes no operation at all.
    sheet.SetSheetID(9);
    EXPECT_FALSE(sheet.InsertSheetElements(1, 1, 1, 0));
    EXPECT_FALSE(sheet.FillSheet());
    EXPECT_EQ(cellCount(), 6);
}

// ---- XBRL ----

const char* const kDocument = R"(<?xml version="1.0"?>
<xbrl>
  <context id="c2023"><entity>1</entity><period><instant>2023-12-31</instant></period></context>
  <context id="anno"><period><startDate>2023-01-01</startDate><endDate>2023-12-31</endDate></period></context>
  <context id="c2022"><period><instant>2022-12-31</instant></period></context>
  <itcc-ci:TotaleAttivo contextRef="c2023" unitRef="eur">1000</itcc-ci:TotaleAttivo>
  <itcc-ci:CreditiVersoSoci contextRef="ignoto" unitRef="eur">5</itcc-ci:CreditiVersoSoci>
  <itcc-ci:Nota contextRef="anno" unitRef="">=1+1</itcc-ci:Nota>
  <altro:Totale contextRef="c2023">7</altro:Totale>
</xbrl>)";

// Contexts become variables holding their ids. Instants are numbered by date and not by their
// place in the document: c2022 comes after c2023 there but has the earlier date, so it is i_1.
// Durations have their own count, starting at d_1.
TEST_F(SheetTest, XbrlContextsAreNumberedInstantsByDateThenDurations)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(sheet.ImportXBRL(kDocument));
    const struct {
        const char* name;
        const char* id;
    } cases[] = {{"i_1", "c2022"}, {"i_2", "c2023"}, {"d_1", "anno"}};
    for (const auto& c : cases) EXPECT_EQ(S(archive.Compute(c.name)), c.id) << c.name;
}

// Facts fill rows from 2 down in document order, under a title row that is kept. The five columns
// hold the context, the name split into words at its capitals, the value, the unit and the
// variable of the context.
TEST_F(SheetTest, XbrlFactsBecomeRowsFromTheSecondAndStayText)
{
    AddCell(1, 1, "Titolo");
    // Lies below the three imported rows, so it shows that an import clears old rows it does not
    // overwrite.
    AddCell(6, 2, "vecchio");
    ASSERT_TRUE(Connect());
    // The second pass imports over the first one's rows and must end with the same sheet, not with
    // the facts added twice.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_TRUE(sheet.ImportXBRL(kDocument));
        const struct {
            int row;
            // The last piece is empty for ignoto, since no context has that id; the fact is
            // imported all the same.
            const char* pieces[5];
        } rows[] = {
            {2, {"c2023", "Totale Attivo", "1000", "eur", "i_2"}},
            {3, {"ignoto", "Crediti Verso Soci", "5", "eur", ""}},
            {4, {"anno", "Nota", "=1+1", "", "d_1"}},
        };
        for (const auto& r : rows)
            for (int column = 1; column <= 5; ++column)
                EXPECT_EQ(Cell(r.row, column, "Value"), r.pieces[column - 1]) << pass << ": " << r.row << "," << column;
        // Outside text is never a formula (the CSV merge above still makes "=..." one).
        EXPECT_EQ(Cell(4, 3, "Formula"), "");
        EXPECT_EQ(Cell(1, 1, "Value"), "Titolo");
        EXPECT_EQ(Cell(6, 2, "Value"), "missing");
        EXPECT_EQ(Cell(5, 1, "Value"), "missing") << "a fact of another prefix";
    }
}

TEST_F(SheetTest, XbrlWithoutASheetSetsTheVariablesAndTouchesNoCell)
{
    AddCell(3, 1, "resta");
    // With neither a condition nor a master, the sheet id stays -1.
    cells.SetSql("select * from ZSYST_CELLS");
    ASSERT_TRUE(Connect());
    ASSERT_EQ(sheet.GetSheetID(), -1);
    // The import still succeeds: the context variables belong to the archive and need no sheet.
    ASSERT_TRUE(sheet.ImportXBRL(kDocument));
    EXPECT_EQ(S(archive.Compute("i_1")), "c2022");
    // Row 3 is within the range an import would write, so its old value shows that no cell was
    // replaced.
    EXPECT_EQ(Cell(3, 1, "Value"), "resta");
    EXPECT_EQ(Cell(2, 1, "Value"), "missing");
}

} // namespace
