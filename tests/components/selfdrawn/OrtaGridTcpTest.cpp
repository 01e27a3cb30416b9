/*
 * Checks a grid bound to a dataset by changing one side and reading the other. The fixture adds
 * three persons, gives the grid its data source and turns editing on. A test may then put its own
 * table behind the dataset with SetSql, and calls Connect before it looks at rows, the editor or
 * the array bar. Typing, row moves and width changes made in the grid are read back from persons,
 * the dataset.
 */
#include "BoundControlTestSupport.h"
#include "Buttons.h"
#include "OrtaArrayIndex.h"
#include "OrtaGridTcp.h"
#include "OrtaMemo.h"

#include <QTest>

using namespace archivetest;

namespace {

struct OrtaGridTcpTest : BoundFixture {
    void SetUp() override
    {
        BoundFixture::SetUp();
        for (const char* name : {"Anna", "Bruno", "Carla"}) AddPerson(name, 0, 3);
        // The array bar derives its own name from this one, giving grdPersone_ArrayIndex, so
        // changing it here breaks that check.
        grid.SetName("grdPersone");
        grid.SetOrtanisDataSource(&source);
        grid.Loaded();
        grid.SetOptions(GridOption(mgEditing));
        grid.Widget()->setMinimumSize(400, 250);
        Place(grid);
    }

    QWidget* Editor() { return grid.Editor()->Widget(); }

    TOrtaGridTcp grid{nullptr};
};

} // namespace

TEST_F(OrtaGridTcpTest, HiddenColumnsLeaveTheOthersInTableOrderAndEveryAccessGoesThroughTheMap)
{
    // One width for each of the five fields in table order, all different, so that a width read
    // through the wrong column index shows up as a wrong number.
    const int widths[] = {50, 60, 70, 80, 90};
    ASSERT_TRUE(archive.CreateTable(ortanis::clsTableInfo(nullptr, "Rubrica", "idVoce,Nome,Note,Flag,Ambito", "LTTLL",
                                                          nullptr, nullptr, clsString(), 0, widths, 2, 0, 0, 0,
                                                          nullptr, clsString(), 0)));
    for (const char* name : {"Anna", "Bruno"}) {
        const int handle = archive.SqlQuery("select * from Rubrica", "");
        ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
        archive.SqlSetTextFieldByName(handle, "Nome", name, -1);
        archive.SqlSetIntFieldByName(handle, "Ambito", 3, -1);
        archive.SqlClose(handle);
    }
    persons.SetSql("select * from Rubrica");
    grid.SetHiddenColumns(" Note , Flag ");
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(grid.GetConnected());
    EXPECT_EQ(grid.GetColCount(), 3);
    EXPECT_EQ(grid.GetRowCount(), 2);
    std::vector<std::string> captions;
    for (int k = 0; k < grid.GetColCount(); ++k) captions.push_back(S(grid.GetColHeader(k)));
    EXPECT_EQ(captions, (std::vector<std::string>{"idVoce", "Nome", "Ambito"}));
    // Grid column 2 is the third one left after hiding fields 2 and 3, so it maps to field 4,
    // Ambito. Index 3 is past the three shown columns and gives -1.
    EXPECT_EQ(grid.GetSourceCol(2), 4);
    EXPECT_EQ(grid.GetSourceCol(3), -1);
    EXPECT_EQ(grid.GetColWidth(2), 90);

    EXPECT_EQ(S(grid.GetCellText(1, 1)), "Bruno");
    EXPECT_EQ(S(grid.GetCellText(2, 1)), "3");
    grid.SetCellText(2, 1, "7");
    EXPECT_EQ(Text("Ambito", 1), "7");

    // A width change goes to the dataset's own column at once.
    ASSERT_TRUE(grid.ChangeColWidth(2, 9));
    // The second argument is a difference, not a new width: 90 + 9 = 99.
    EXPECT_EQ(persons.GetColWidth(4), 99);
    EXPECT_EQ(grid.GetColWidth(2), 99);
}

TEST_F(OrtaGridTcpTest, TheCurrentRowIsTheDataSetsBothWays)
{
    ASSERT_TRUE(Connect());
    persons.SetCurrentRow(2);
    EXPECT_EQ(grid.GetRow(), 2);
    grid.SetRow(1);
    EXPECT_EQ(persons.GetCurrentRow(), 1);
}

TEST_F(OrtaGridTcpTest, TypingWritesTheCellAndMovingDownPastTheLastRowAppendsADataSetRow)
{
    ASSERT_TRUE(Connect());
    ASSERT_TRUE(grid.SetCellFocus(1, 2));
    QApplication::processEvents();
    EXPECT_EQ(grid.Editor()->Text(), "Carla");
    QTest::keyClick(Editor(), Qt::Key_End);
    QTest::keyClicks(Editor(), "!");
    // The three persons stand in rows 0 to 2, so Down from row 2 first saves the typed text, then
    // adds row 3 and moves the editor there.
    QTest::keyClick(Editor(), Qt::Key_Down);
    EXPECT_EQ(Text("Nome", 2), "Carla!");
    EXPECT_EQ(persons.GetRowCount(), 4);
    EXPECT_EQ(grid.GetRowCount(), 4);
    EXPECT_EQ(grid.GetRow(), 3);
    EXPECT_EQ(persons.GetCurrentRow(), 3);
    EXPECT_TRUE(grid.EditorVisible());
}

TEST_F(OrtaGridTcpTest, TheArrayBarShowsOnlyOnArrayFieldsAtTheEditorsRightEnd)
{
    ASSERT_TRUE(archive.CreateTable(Table("Letture", "idLettura,Valori,Nota", "LtT", 0)));
    const int handle = archive.SqlQuery("select * from Letture", "");
    ASSERT_GE(archive.SqlNewDataRow(handle, false), 0);
    archive.SqlClose(handle);
    persons.SetSql("select * from Letture");
    ASSERT_TRUE(Connect());
    TOrtaArrayIndex* bar = grid.ArrayIndex();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(S(ToClsString(bar->Name())), "grdPersone_ArrayIndex");

    ASSERT_TRUE(grid.SetCellFocus(2, 0));
    EXPECT_FALSE(bar->Visible());
    // The editor's width on a field without the bar is the measure for the next cell. The
    // comparison counts on columns 1 and 2 being equally wide.
    const int plain = grid.Editor()->BoundsRect().Width();

    ASSERT_TRUE(grid.SetCellFocus(1, 0));
    ASSERT_TRUE(bar->Visible());
    const TRect editor = grid.Editor()->BoundsRect();
    EXPECT_EQ(editor.Width(), plain - bar->Width());
    EXPECT_EQ(bar->Left(), editor.Right);
    EXPECT_EQ(bar->Top(), editor.Top);
    EXPECT_EQ(bar->GetColumn(), 1);

    // "<" never goes below 0; ">" steps up; "0" goes back to 0.
    ASSERT_EQ(bar->ButtonCount(), 3);
    // The index starts at 0, so this click has nothing to step down to and must leave it there.
    bar->Button(1)->Click();
    EXPECT_EQ(persons.GetFieldArrayIndex(1), 0);
    bar->Button(2)->Click();
    bar->Button(2)->Click();
    EXPECT_EQ(persons.GetFieldArrayIndex(1), 2);
    bar->Button(0)->Click();
    EXPECT_EQ(persons.GetFieldArrayIndex(1), 0);
}
