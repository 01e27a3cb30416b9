// Formula variables and their scopes, evaluation and its errors, and the computed sheets, as a
// connected archive component gives them.
#include "ArchiveTestSupport.h"

#include "clsUser.h"

#include <gtest/gtest.h>

using namespace archivetest;
using quilbase::clsCInts;
using quilbase::clsCStrings;
using quilbase::clsStrings;

namespace {

// Drives the formula side of an archive created fresh in a temporary directory: variables live in
// nested scopes, Compute and Solve evaluate text against them, and sheets store formulas that
// refer to cells. The log client is attached only after the archive exists, so it records just
// what a test's own calls send. The sheet fixture further down runs this set-up first, adds sheet
// 1 with the code S1, and reads results back from the cell table by query. Those queries are
// logged too, so a test that inspects the log must clear it or avoid them.
class ArchiveFormulas : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(archive.New(dir.File("formule.qls"), ""));
        archive.SetTcpLog(&log);
    }

    std::string Value(const char* name) { return S(archive.Compute(name)); }

    // Members are destroyed in reverse order, so the archive goes before the log it points to and
    // before the directory that holds its file.
    TempDir dir;
    RecordingLog log;
    TOrtanisArchive archive{nullptr};
};

TEST_F(ArchiveFormulas, ScopesNestAndTheConstantsCannotBeDropped)
{
    EXPECT_EQ(archive.AddVariable("Quota=1"), 1);
    EXPECT_EQ(archive.PushVariables(), 1);
    // The new value goes into the pushed scope and hides the outer one without overwriting it,
    // which is why a single pop brings back 1.
    EXPECT_EQ(archive.AddVariable("Quota=2"), 1);
    EXPECT_EQ(Value("Quota"), "2");
    EXPECT_EQ(archive.PopVariables(), 1);
    EXPECT_EQ(Value("Quota"), "1");
    // Scope 1 goes too; then only the constants are left, and they stay.
    EXPECT_EQ(archive.PopVariables(), 1);
    EXPECT_EQ(archive.PopVariables(), 0);
    EXPECT_EQ(archive.PopVariables(), 0);
    EXPECT_EQ(Value("CRLF"), "\r\n");

    // The pops above removed the caller's last scope. After the clear, one AddVariable and one
    // successful pop show that a scope above the constants is there again.
    archive.ClearVariables();
    EXPECT_EQ(archive.AddVariable("Quota=3"), 1);
    EXPECT_EQ(archive.PopVariables(), 1);
    EXPECT_EQ(Value("Quota"), "");
    EXPECT_EQ(Value("CRLF"), "\r\n");
}

TEST_F(ArchiveFormulas, AQuestionMarkValueIsEvaluatedOnlyByAddVariable)
{
    EXPECT_EQ(archive.AddVariable("x=?1+2"), 1);
    EXPECT_EQ(Value("x"), "3");
    // Name and value arrive separately here and the value is stored as it stands, so y holds the
    // four characters ?1+2.
    EXPECT_EQ(archive.AddVariable2("y", "?1+2"), 1);
    EXPECT_EQ(Value("y"), "?1+2");
    // The parser's own form, the mark before the name, still works.
    EXPECT_EQ(archive.AddVariable("?z=2*5"), 1);
    EXPECT_EQ(Value("z"), "10");
    // Only a value that begins with the mark is a formula.
    EXPECT_EQ(archive.AddVariable("w=a?b"), 1);
    EXPECT_EQ(Value("w"), "a?b");

    EXPECT_EQ(archive.AddVariable("=?1+2"), 0);
    EXPECT_EQ(archive.AddVariable2("", "1"), 0);

    // Entries are added in order, so a is already 16 when b is evaluated and becomes 17. Swapping
    // the first two would break this.
    EXPECT_EQ(archive.AddVariables(clsCStrings("a=?4*4|b=?a+1|c=testo", '|')), 3);
    EXPECT_EQ(Value("a"), "16");
    EXPECT_EQ(Value("b"), "17");
    EXPECT_EQ(Value("c"), "testo");

    clsStrings lines;
    lines.AddCopy("d=7");
    EXPECT_EQ(archive.SetVariables(lines), 1);
    EXPECT_EQ(Value("d"), "7");
    // SetVariables emptied the innermost scope first.
    EXPECT_EQ(Value("a"), "");
}

TEST_F(ArchiveFormulas, ComputeHidesAnErrorThatSolveAndGetErrorTell)
{
    EXPECT_EQ(Value("Ignota+1"), "");
    clsString result("prima");
    const int code = archive.Solve("Ignota+1", result, false);
    EXPECT_GT(code, 0);
    clsString message;
    EXPECT_EQ(archive.GetError(message), code);
    const std::string text = S(message);
    // The message is a description, then a colon and a space, then the failed expression. The test
    // requires some description but leaves its wording open, and colon + 2 skips the separator.
    const size_t colon = text.find(": ");
    ASSERT_NE(colon, std::string::npos) << text;
    EXPECT_GT(colon, 0u);
    EXPECT_EQ(text.substr(colon + 2), "Ignota+1");

    // A nested evaluation runs in its own state and leaves the last error as it was reported.
    EXPECT_EQ(archive.Solve("2*3", result, true), 0);
    EXPECT_EQ(S(result), "6");
    EXPECT_EQ(archive.Solve("2*3", result, false), 0);
    EXPECT_EQ(archive.GetError(message), 0);
}

TEST_F(ArchiveFormulas, ListVariablesAppendsAndReturnsTheNewTotal)
{
    archive.AddVariable("Quota=12");
    clsStrings list;
    // Two identical pairs are already in the list, to show that the listing neither replaces nor
    // merges what the caller put there.
    list.Put("gia", "qui", false, false);
    list.Put("gia", "qui", false, false);
    log.lines.clear();
    // The total includes those two pairs, so one listing adds total - 2 entries and a second one
    // ends at 2 * total - 2: with a total of 10, that is 18.
    const int total = archive.ListVariables(list);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"list variables"}));
    EXPECT_EQ(total, list.Count());
    EXPECT_GT(total, 3);
    EXPECT_EQ(S(list.ValueAt(0)), "qui");
    EXPECT_EQ(S(list.ValueAt(1)), "qui");
    // From scope 0 outwards: the constants first, the caller's variable last.
    EXPECT_EQ(S(*list.GetKey(total - 1)), "Quota");
    EXPECT_EQ(S(list.ValueAt(total - 1)), "12");
    EXPECT_NE(list.FindValue("\r\n", 0x200), -1);

    // A second listing appends the same again.
    EXPECT_EQ(archive.ListVariables(list), 2 * total - 2);
}

TEST_F(ArchiveFormulas, ConstantsFromATableAndARow)
{
    ASSERT_TRUE(archive.CreateTable(Table("Costanti", "Nome,Valore", "TT")));
    ASSERT_EQ(archive.AddRecord("Costanti", "Nome,Valore", "'Aliquota','22'"), 1);
    // The answer is 0 both here and for a table that does not exist, so only reading the constant
    // back shows that it was set.
    EXPECT_EQ(archive.SetConstantsFromTable("Costanti"), 0);
    EXPECT_EQ(Value("Aliquota"), "22");
    EXPECT_EQ(archive.SetConstantsFromTable("Nessuna"), 0);

    const int handle = archive.SqlQuery("select * from Costanti", "");
    // The answer of 2 matches the table's two columns. The row index is available as a variable as
    // well and counts from 0.
    EXPECT_EQ(archive.SqlAddVariables(handle, "C"), 2);
    EXPECT_EQ(Value("C.Nome"), "Aliquota");
    EXPECT_EQ(Value("C.$ROW_INDEX"), "0");
    EXPECT_EQ(archive.SqlAddVariables(handle + 100, "C"), -1);
}

TEST_F(ArchiveFormulas, WithoutASessionEveryEvaluationGivesItsNotConnectedValue)
{
    // Removing every session but the main one leaves none current.
    ASSERT_TRUE(archive.RemoveUser(-2));
    ASSERT_EQ(archive.Engine()->GetCurrentUser(), nullptr);
    clsString result, message;
    clsStrings lines;
    clsCInts sizes;
    // The fallback differs by method: -1, 0, an empty text, the formula unchanged, and even true
    // for ComputeSheets. A true from that call is therefore no proof that anything was computed.
    EXPECT_EQ(archive.SetVariables(lines), -1);
    EXPECT_EQ(archive.Solve("1+1", result, false), -1);
    EXPECT_EQ(S(archive.Compute("1+1")), "");
    EXPECT_EQ(archive.GetError(message), -1);
    EXPECT_EQ(archive.AddVariable("x=1"), 0);
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(archive.FillSheet(1, 2, 2), -1);
    EXPECT_EQ(S(archive.UpdateSheetFormula("$S1.A1", "$S1.", 1, 1, 1, 1)), "$S1.A1");
    EXPECT_EQ(archive.GetSheetColRowDims(1, sizes, true, 50), 0);
    EXPECT_TRUE(log.lines.empty());
}

// ---- sheets ----

class ArchiveSheets : public ArchiveFormulas {
protected:
    // The base set-up has to come first because the sheet row needs an open archive. The log is
    // emptied last, since the query used here sends a line.
    void SetUp() override
    {
        ArchiveFormulas::SetUp();
        const int sheets = archive.SqlQuery("select * from ZSYST_SHEETS", "");
        ASSERT_GE(archive.SqlNewDataRow(sheets, false), 0);
        archive.SqlSetIntFieldByName(sheets, "idSheet", 1, -1);
        archive.SqlSetTextFieldByName(sheets, "Code", "S1", -1);
        archive.SqlClose(sheets);
        log.lines.clear();
    }

    // Reads the stored field straight from the table. The default text tells a cell without a row
    // from a cell whose field is empty.
    std::string Cell(int row, int column, const char* field)
    {
        return S(archive.QueryStr(clsString("select ") + field + " from ZSYST_CELLS where idSheet=1 and Row=" + row +
                                      " and Column=" + column,
                                  "missing", false));
    }

    // Joins the returned count and the list into one text, such as 4:0,30,-40,50, so a single
    // comparison covers both.
    std::string Dims(bool columns, int defaultSize = 0)
    {
        clsCInts sizes;
        const int n = archive.GetSheetColRowDims(1, sizes, columns, defaultSize);
        std::string out = std::to_string(n) + ":";
        for (int i = 0; i < sizes.Count(); ++i) out += (i ? "," : "") + std::to_string(sizes.ValueAt(i));
        return out;
    }
};

TEST_F(ArchiveSheets, CellsMergeComputeAndShiftWithTheirFormulas)
{
    clsCStrings lines;
    lines.AddValue("2;=$S1.A1*3");
    EXPECT_TRUE(archive.MergeSheetFromCSV(1, 1, 1, lines, ';', '"'));
    EXPECT_EQ(Cell(1, 1, "Value"), "2");
    EXPECT_EQ(Cell(1, 2, "Formula"), "=$S1.A1*3");
    // The merge kept the leading equals sign in the formula. It is rewritten without the sign
    // before computing, and A1's 2 times 3 then gives 6.
    const int cells = archive.SqlQuery("select * from ZSYST_CELLS where Column=2", "");
    archive.SqlSetTextFieldByName(cells, "Formula", "$S1.A1*3", -1);
    archive.SqlClose(cells);
    EXPECT_TRUE(archive.ComputeSheets());
    EXPECT_EQ(Cell(1, 2, "Value"), "6");

    // One row in before row 1: both cells move down, the formula follows its cell.
    EXPECT_TRUE(archive.InsertSheetElements(1, 1, 1, 1, 0, 40, 50));
    EXPECT_EQ(Cell(2, 1, "Value"), "2");
    // The reference changes along with the cell's own row: the formula names A1, and that cell is
    // now A2.
    EXPECT_EQ(Cell(2, 2, "Formula"), "$S1.A2*3");
    EXPECT_TRUE(archive.RemoveSheetElements(1, 1, 1, 1, 0));
    EXPECT_EQ(Cell(1, 2, "Formula"), "$S1.A1*3");
    // Nothing to insert is no change, and says so.
    EXPECT_FALSE(archive.InsertSheetElements(1, 1, 0, 1, 0, 40, 50));

    // Only references with the given prefix move. B2 shifts by 2 rows to B4, while the one to the
    // other sheet stays B2.
    EXPECT_EQ(S(archive.UpdateSheetFormula("$S1.B2+$S2.B2", "$S1.", 1, 2, 1, 0)), "$S1.B4+$S2.B2");
    EXPECT_GE(archive.FillSheet(1, 2, 2), 2);
    // An empty text instead of the default means that the fill created a row for this cell, which
    // held nothing before.
    EXPECT_EQ(Cell(2, 2, "Value"), "");
}

// Results are ignored because only the log matters here. Reading a cell back in this test would
// send a line and fail the check.
TEST_F(ArchiveSheets, SheetOperationsSendNothingToTheLog)
{
    clsCInts sizes;
    clsCStrings lines;
    lines.AddValue("1");
    archive.MergeSheetFromCSV(1, 1, 1, lines, ';', '"');
    archive.ComputeSheets();
    archive.FillSheet(1, 2, 2);
    archive.InsertSheetElements(1, 1, 1, 1, 1, 40, 50);
    archive.RemoveSheetElements(1, 1, 1, 1, 1);
    archive.HideShowSheetElements(1, 1, 1, 1, 1);
    archive.SetSheetColRowDims(1, sizes, true);
    archive.GetSheetColRowDims(1, sizes, true, 0);
    archive.DefaultSheetColRowDim(1, true, 10);
    archive.GetSheetFontStyles(1);
    archive.UpdateSheetFormula("$S1.A1", "$S1.", 1, 1, 1, 1);
    archive.SheetImportXML("<a>1</a>");
    EXPECT_TRUE(log.lines.empty());
}

TEST_F(ArchiveSheets, SizesKeepTheHiddenOnes)
{
    clsCInts sizes;
    for (int size : {0, 30, 40, 50}) sizes.AddValue(size);
    archive.SetSheetColRowDims(1, sizes, true);
    // A stored size of 0 is read as the default the caller passes: element 0 shows 99 here and 0
    // when the default is 0.
    EXPECT_EQ(Dims(true, 99), "4:99,30,40,50");
    // Element k is the size of column k.
    EXPECT_TRUE(archive.HideShowSheetElements(1, 0, 0, 2, 1));
    // Hiding stores the size with its sign reversed, so 40 becomes -40 and the width is not lost.
    EXPECT_EQ(Dims(true), "4:0,30,-40,50");
    // The sheet control's sizes never show a hidden column again.
    sizes.SetValue(1, 35);
    sizes.SetValue(2, 45);
    archive.SetSheetColRowDims(1, sizes, true);
    // The new 45 for hidden column 2 is ignored and -40 stays, while visible column 1 takes its
    // 35.
    EXPECT_EQ(Dims(true), "4:0,35,-40,50");
    // Row sizes are kept apart from column sizes, and none have been set.
    EXPECT_EQ(Dims(false), "0:");

    // Setting the default overwrites each stored size, the hidden -40 included, so column 2 is
    // visible again.
    archive.DefaultSheetColRowDim(1, true, 60);
    EXPECT_EQ(Dims(true), "4:60,60,60,60");

    // A negative sheet empties the caller's list.
    clsCInts filled;
    filled.AddValue(7);
    EXPECT_EQ(archive.GetSheetColRowDims(-1, filled, true, 50), 0);
    EXPECT_EQ(filled.Count(), 0);
}

TEST_F(ArchiveSheets, FontStylesOfAStyleRowAndOfACursor)
{
    const int styles = archive.SqlQuery("select * from ZSYST_STYLES", "");
    ASSERT_GE(archive.SqlNewDataRow(styles, false), 0);
    archive.SqlSetIntFieldByName(styles, "idStyle", 5, -1);
    archive.SqlSetIntFieldByName(styles, "Bold", 1, -1);
    archive.SqlSetIntFieldByName(styles, "Align", 3, -1);
    EXPECT_EQ(archive.SqlGetSheetFontStyles(styles), 0x10000 | 0x1000);
    // Looks the style up by its id while the cursor is still open on the new row, and must agree
    // with the answer taken from the cursor.
    EXPECT_EQ(archive.GetSheetFontStyles(5), 0x10000 | 0x1000);
    archive.SqlClose(styles);
}

TEST_F(ArchiveSheets, AnXmlDocumentFillsTheCellsThatReferToIt)
{
    const int cells = archive.SqlQuery("select * from ZSYST_CELLS", "");
    ASSERT_GE(archive.SqlNewDataRow(cells, false), 0);
    // The first element spells out std::pair so the type of the list can be deduced; the bare
    // braces after it rely on that.
    for (const auto& [field, value] : {std::pair{"idSheet", 1}, {"Row", 1}, {"Column", 1}})
        archive.SqlSetIntFieldByName(cells, field, value, -1);
    archive.SqlSetTextFieldByName(cells, "Reference", "FV('Ricavi:anno')*2", -1);
    archive.SqlClose(cells);
    // The reference names an element and its context: Ricavi with anno holds 21, and doubling it
    // stores 42 without a separate call to compute the sheets.
    EXPECT_TRUE(archive.SheetImportXML("<doc><Ricavi contextRef=\"anno\">21</Ricavi></doc>"));
    EXPECT_EQ(Cell(1, 1, "Value"), "42");
}

} // namespace
