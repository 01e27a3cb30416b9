// The striped dataset grid: backgrounds of data cells as the stripes and the highlight choose
// them, kept by the records while the grid scrolls, texts drawn with "§" as a blank, and
// Backspace emptying a lookup field's key.
#include "ClassDataSetSupport.h"
#include "QuilDBGrid.h"
#include "RecordingCanvas.h"

using namespace classdataset;

namespace {

constexpr TColor kDefault = 0xEEEEEE;
constexpr TColor kRows = 0x0000FF;
constexpr TColor kColumns = 0x00FF00;
constexpr TColor kBoth = 0xFF0000;
constexpr TColor kHighlight = 0x800000;
constexpr TColor kHighlightText = 0x00FFFF;

// Eight records of the same name differ in their key and in an order number from 0 to 7, so a
// cell's background can depend only on the record's place and not on its text.
class QuilDBGridTest : public DataSetFixture {
protected:
    void SetUp() override
    {
        DataSetFixture::SetUp();
        for (int i = 0; i < 8; ++i) AddRecord(records, "Scala", 0, i);
        records.First();
        grid.SetColorDefault(kDefault);
        grid.SetColorRows(kRows);
        grid.SetColorColumns(kColumns);
        grid.SetColorColumnsRows(kBoth);
        grid.SetColorHighlight(kHighlight);
        grid.SetColorHighlightText(kHighlightText);
        grid.SetDefaultRowHeight(20);
        grid.OnScroll = [this](TObject*) { ++scrolls; };
        Place(grid.Widget());
        // Three records fit under the title row at this height with rows of 20. The scroll
        // positions expected in the tests rest on that count.
        grid.Widget()->setFixedSize(600, 94);
        QApplication::processEvents();
    }

    void Link()
    {
        grid.SetDataSource(&source);
        // An ASSERT in a helper leaves the helper alone and not the calling test, and it needs a
        // void return type.
        ASSERT_EQ(grid.DataLink()->BufferCount(), 3);
    }

    // The colour a data cell is drawn on: the last fill before its text.
    std::string Background(int dataCol, int dataRow, int state = 0)
    {
        RecordingCanvas canvas;
        // The grid counts a leading column and the title row, so data cell (0, 0) is grid cell (1,
        // 1).
        grid.DrawCell(dataCol + 1, dataRow + 1, {0, 0, 80, 20}, state, canvas);
        const auto fills = canvas.Calls("FillRect");
        // A recorded call ends in a blank and its colour, so the text after the last blank is the
        // colour. With no fill at all the result is an empty string, which tells an unpainted cell
        // from one painted in the default colour.
        return fills.empty() ? "" : fills.back().substr(fills.back().rfind(' ') + 1);
    }

    static std::string Hex(TColor color) { return RecordingCanvas::Hex(color); }

    // Every shown row is striped by its record's parity, whatever the window's place.
    void ExpectStripesByRecord()
    {
        for (int row = 0; row < 3; ++row) {
            // FirstRecord counts from 0: with the window at 1, row 0 shows record 1, which is odd
            // and takes the row colour.
            const int record = grid.DataLink()->FirstRecord() + row;
            EXPECT_EQ(Background(0, row), Hex(record % 2 ? kRows : kDefault)) << "record " << record;
        }
    }

    TQuilDBGrid grid{nullptr};
    int scrolls = 0;
};

TEST_F(QuilDBGridTest, RowStripesFollowTheRecordsWhileTheGridScrolls)
{
    Link();
    // With neither rows nor columns painted, the cell gets no fill of its own.
    EXPECT_EQ(Background(0, 0), "");
    grid.SetPaintRows(true);
    ExpectStripesByRecord();
    // Linking may already have raised the event, so the count restarts before the moves under
    // test.
    scrolls = 0;
    for (int i = 0; i < 3; ++i) records.Next();
    EXPECT_EQ(scrolls, 3) << "every move of the cursor is a scroll";
    // The window starts on records 0 to 2. Two moves stay inside it and the third, to record 3,
    // shifts it by one.
    EXPECT_EQ(grid.ScrollTotal(), 1);
    EXPECT_EQ(grid.DataLink()->FirstRecord(), 1);
    EXPECT_EQ(Background(0, 0), Hex(kRows)) << "the record that was on the second row keeps its colour";
    ExpectStripesByRecord();
    records.Last();
    // The last window of eight records starts at 8 - 3 = 5, so the total goes from 1 to 5.
    EXPECT_EQ(grid.ScrollTotal(), 5);
    ExpectStripesByRecord();
    // Moving the current cell down with the keyboard scrolls too.
    records.First();
    grid.Widget()->setFocus();
    for (int i = 0; i < 4; ++i) QTest::keyClick(grid.Widget(), Qt::Key_Down);
    // RecNo counts from 1 and FirstRecord from 0: four steps down reach record index 4, the last
    // row of a window starting at 2.
    EXPECT_EQ(records.RecNo(), 5);
    EXPECT_EQ(grid.DataLink()->FirstRecord(), 2);
    ExpectStripesByRecord();
    EXPECT_FALSE(grid.Widget()->grab().isNull());
}

TEST_F(QuilDBGridTest, ColumnsRowsAndHighlightChooseTheBackground)
{
    Link();
    grid.SetPaintColumns(true);
    EXPECT_EQ(Background(0, 0), Hex(kDefault));
    // Columns alternate by their data index, so with columns alone the odd ones are coloured and
    // column 0 keeps the default.
    EXPECT_EQ(Background(1, 0), Hex(kColumns));
    grid.SetPaintRows(true);
    EXPECT_EQ(Background(0, 1), Hex(kRows));
    // Data cell (1, 1) lies on an odd column and an odd row, which gives the combined colour
    // instead of either stripe.
    EXPECT_EQ(Background(1, 1), Hex(kBoth));
    EXPECT_EQ(Background(1, 1, gdSelected), Hex(kHighlight));
    RecordingCanvas canvas;
    // Grid cell (2, 1) is data cell (1, 0). Focus alone, without selection, is enough for the
    // highlight's text colour.
    grid.DrawCell(2, 1, {0, 0, 80, 20}, gdFocused, canvas);
    ASSERT_EQ(canvas.Calls("TextOut").size(), 1u);
    EXPECT_NE(canvas.Calls("TextOut")[0].find(Hex(kHighlightText)), std::string::npos);
}

TEST_F(QuilDBGridTest, TextsShowSectionSignsAsBlanksAlignedByType)
{
    records.Edit();
    records.FieldByName("Nome")->SetAsString(QString::fromUtf8("Scala§A"));
    records.Post();
    Link();
    grid.SetPaintRows(true);
    RecordingCanvas text;
    grid.DrawCell(2, 1, {0, 0, 200, 20}, 0, text);
    ASSERT_EQ(text.Calls("TextOut").size(), 1u);
    EXPECT_NE(text.Calls("TextOut")[0].find("[Scala A]"), std::string::npos);
    // The order number is an integer: drawn at the right, where the name starts at the left.
    RecordingCanvas number;
    grid.DrawCell(4, 1, {0, 0, 200, 20}, 0, number);
    ASSERT_EQ(number.Calls("TextOut").size(), 1u);
    // Skipping the eight characters of "TextOut " leaves the x coordinate, and stoi stops at the
    // comma after it. In a cell 200 wide the number must start beyond 150.
    EXPECT_GT(std::stoi(number.Calls("TextOut")[0].substr(8)), 150);
    EXPECT_LT(std::stoi(text.Calls("TextOut")[0].substr(8)), 10);
}

TEST_F(QuilDBGridTest, BackspaceOnALookupEmptiesItsKeyAndPosts)
{
    TDataSet categories(nullptr);
    categories.AddField("id", ftAutoInc);
    categories.AddField("Nome", ftString);
    categories.AddField("Padre", ftInteger);
    categories.AddField("Ordine", ftInteger);
    categories.Open();
    AddRecord(categories, "Abitazione");
    AddRecord(categories, "Negozio");
    // Categoria stores nothing itself: it looks up the value of Padre among the ids of categories
    // and shows that record's Nome. A Padre of 2 therefore reads "Negozio".
    records.AddLookupField("Categoria", "Padre", &categories, "id", "Nome");
    records.Edit();
    records.FieldByName("Padre")->SetAsInteger(2);
    records.Post();
    Link();
    EXPECT_EQ(S(records.FieldByName("Categoria")->AsString()), "Negozio");
    // The lookup field was added after id, Nome, Padre and Ordine, so it is the fifth data column.
    ASSERT_TRUE(grid.FocusCell(5, 1));
    EXPECT_EQ(grid.SelectedField(), records.FieldByName("Categoria"));
    grid.Widget()->setFocus();
    QTest::keyClick(grid.Widget(), Qt::Key_Backspace);
    // Backspace on the shown name clears Padre, the field behind it, and the lookup becomes null
    // as a result.
    EXPECT_TRUE(records.FieldByName("Padre")->IsNull());
    EXPECT_TRUE(records.FieldByName("Categoria")->IsNull());
    EXPECT_EQ(records.State(), dsBrowse) << "the record is posted";
}

} // namespace
