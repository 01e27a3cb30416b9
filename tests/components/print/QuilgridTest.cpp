/*
 * Tests the printable grid from its cells through pagination and drawing to PDF output, search and
 * mouse handling. Sizes are set in tenths of a millimetre and turned into pixels for the canvas,
 * and hit tests work on the pixel rectangle held by each cell. Compute gives rows and columns
 * their page and position, so the tests run it again after changing rows, titles or headers and
 * before they look at pages. The fixture supplies the canvas, the paper and one cell style.
 */
#include "Quilgrid.h"

#include "Grids.h"
#include "PdfTools.h"
#include "StdCtrls.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"

#include <QImage>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

using quilbase::clsString;

namespace {

// A4 with 5 mm margins on a 96 dpi sheet, cells in DejaVu Sans 9: every figure below is pinned.
class GridTest : public ::testing::Test {
protected:
    // The size is A4 at 96 dpi: 210 mm / 25.4 * 96 is 793.7 and 297 mm gives 1122.5, both rounded
    // up. The painter works on the image and the canvas on the painter, so the members must stay
    // declared in this order; they are also destroyed in reverse, the image last.
    GridTest() : image(794, 1123, QImage::Format_RGB32), painter(&image), canvas(&painter)
    {
        image.fill(Qt::white);
        // Tenths of a millimetre: 2100 is 210 mm, and two margins of 50 leave 2000 across for the
        // columns.
        grid.PageWidthDmm = 2100;
        grid.PageHeightDmm = 2970;
        grid.PageLeftMargin = grid.PageRightMargin = grid.PageTopMargin = grid.PageBottomMargin = 50;
        style = grid.CreateStyle("Cella", "DejaVu Sans", 9, 340, 0, clBlack, 1, clBlack, clWhite, bsSolid, 0);
    }

    // Brings the layout up to date. VPage, HPage, Top, Left and the page counts that the tests
    // read are its results.
    void Compute()
    {
        grid.SetCanvas(&canvas);
        grid.Compute(&canvas);
    }

    // Rows of 10 mm (38 pixels at 96 dpi) whatever their text.
    void FixedRows(int count)
    {
        // Sets a width of 50 mm just when the test has not laid out columns of its own.
        if (grid.GetColumns() == 0) grid.SetColumnWidthDmm(0, 500);
        for (int i = 0; i < count; ++i) {
            // Rows that exist already are written again, so a second call with a larger count
            // keeps the grid and adds the missing rows.
            grid.SetCell(i, 0, clsString("r") + i, style);
            grid.Row(i)->SetHeightDmm(100, true);
        }
    }

    QImage image;
    QPainter painter;
    TCanvas canvas;
    TQuilGrid grid{nullptr};
    int style = -1;
};

} // namespace

TEST_F(GridTest, HeaderColumnSpecSharesTheRowWidth)
{
    struct Case {
        const char* text;
        const char* spec;
        std::vector<int> widths;
    };
    // Each row is 1000 wide. In the first case %50 takes 500, 200 is fixed and ? gets the 300 left
    // over. In the second the widths exceed the row, so the last is cut to 400. With two question
    // marks the first gets 0 and the second the whole rest of 700.
    const Case cases[] = {{"a\tb\tc", "%50,?,200", {500, 300, 200}},
                          {"a\tb", "600,600", {600, 400}},
                          {"a\tb\tc", "?,?,300", {0, 700, 300}}};
    for (const Case& c : cases) {
        TQuilGrid g(nullptr);
        // The text creates the cells and the width is what the spec shares out, so both are set
        // before it.
        g.HeaderRow()->SetText(c.text);
        g.HeaderRow()->SetWidthDmm(1000);
        g.HeaderRow()->SetColumnSpec(c.spec);
        for (size_t i = 0; i < c.widths.size(); ++i)
            EXPECT_EQ(g.HeaderRow()->Cells.Get(static_cast<int>(i))->GetWidthDmm(), c.widths[i]) << c.spec << i;
    }
}

TEST_F(GridTest, RowsAndCellsAreCreatedUpToTheIndex)
{
    GTableRow* row = grid.Row(0);
    // Asking for a cell creates those before it too: index 1 makes two cells, and index 5 then
    // adds four more.
    row->GetCell(1);
    ASSERT_EQ(row->Cells.Count(), 2);
    row->GetCell(5);
    ASSERT_EQ(row->Cells.Count(), 6);
    for (int i = 2; i <= 5; ++i) EXPECT_EQ(row->Cells.Get(i)->ColumnIndex, i);
    EXPECT_EQ(row->GetCell(-1), nullptr);

    EXPECT_EQ(grid.Row(kHeaderRowIndex), grid.Row(kHeaderRowIndex));
    EXPECT_EQ(grid.Row(-5), nullptr);
    // The header row is kept apart and not counted, so row 0 is the one row here.
    EXPECT_EQ(grid.GetRows(), 1);

    // Bars part the header's cells, while GetText joins them with tabs.
    grid.SetHeader("one|two|three", style, "");
    EXPECT_EQ(grid.HeaderRow()->Cells.Count(), 3);
    EXPECT_STREQ((grid.HeaderRow()->GetText()).c_str(), "one\ttwo\tthree");
    // Each header cell has its own copy of the style.
    EXPECT_STREQ((grid.HeaderRow()->Cells.Get(2)->GetStyleName()).c_str(), "Cella2");
}

TEST_F(GridTest, SpanWidthStopsAtTheLastColumnAndRowWidthSpreads)
{
    grid.SetColumnsWidthDmm(3, 254); // 96 pixels each
    GTableCell* cell = grid.SetCellText(0, 2, "x");
    // From column 2, the last one, a span of 2 would need a column 3. The width stops at the one
    // column there is, 254.
    cell->Span = 2;
    EXPECT_EQ(cell->GetSpanWidthDmm(), 254);
    cell->Span = -1;
    // A span of -1 reaches to the last column, which from column 0 means all three.
    grid.Row(0)->GetCell(0)->Span = -1;
    EXPECT_EQ(grid.Row(0)->GetCell(0)->GetSpanWidth(), 3 * 96);

    GTableRow* header = grid.HeaderRow();
    header->SetText("a\tb\tc");
    // 100 pixels do not divide by three, so the first cell gets 34 and the second 33. The expected
    // widths pass through tenths of a millimetre and back to take in the rounding of that
    // conversion.
    header->SetWidth(100);
    EXPECT_EQ(header->Cells.Get(0)->GetWidth(), grid.DmmToPixelX(grid.PixelToDmmX(34)));
    EXPECT_EQ(header->Cells.Get(1)->GetWidth(), grid.DmmToPixelX(grid.PixelToDmmX(33)));
}

TEST_F(GridTest, SelectionCursorAddsCells)
{
    grid.SetColumnsWidthDmm(5, 100);
    grid.SelColIndex = 2;
    // Fills from the selected column 2 to the last of the five and leaves the cursor at 5, one
    // past the end.
    grid.AddCells(-1, style, "v");
    EXPECT_EQ(grid.Row(0)->Cells.Count(), 5);
    EXPECT_EQ(grid.SelColIndex, 5);

    grid.AddCell("w", style, -1);
    EXPECT_EQ(grid.GetColumnWidthDmm(5), 0);
    grid.SetColumnWidthDmm(5, 300);
    // Set again so that the second cell lands in the same column, whose width must survive.
    grid.SelColIndex = 5;
    grid.AddCell("w", style, -1);
    EXPECT_EQ(grid.GetColumnWidthDmm(5), 300);

    grid.Row(1)->PageBreak = true;
    grid.SelColIndex = 3;
    // Stepping on keeps the column and clears the page break of row 1, which it enters.
    grid.SelectNextRow(false, false);
    EXPECT_EQ(grid.SelColIndex, 3);
    EXPECT_FALSE(grid.Row(1)->PageBreak);

    grid.RemoveLastRow();
    grid.RemoveLastRow();
    EXPECT_EQ(grid.GetRows(), 0);
    EXPECT_EQ(grid.SelRowIndex, -1);

    // A free cell belongs to a page instead of a row. A negative page is refused with null; page
    // 3, counted from zero, makes four pages although the grid has no rows left.
    EXPECT_EQ(grid.AddFreeCell("f", -1, 0, {0, 0, 10, 10}, style, 0, 0), nullptr);
    ASSERT_NE(grid.AddFreeCell("f", 3, 0, {0, 0, 10, 10}, style, 0, 0), nullptr);
    EXPECT_EQ(grid.FreeCellPages(), 4);
    EXPECT_EQ(grid.VerticalPages(), 4);
}

TEST_F(GridTest, OneRowTooManyStartsPageTwoUnderTheTitleRows)
{
    // Run on the empty grid first, because the usable height is needed to work out how many rows
    // of 38 pixels fill one page.
    Compute();
    const int fit = grid.UsableHeight() / 38;
    FixedRows(fit);
    grid.SetTitleRows(1);
    Compute();
    EXPECT_EQ(grid.VerticalPages(), 1);
    EXPECT_EQ(grid.GetDirty(), 0);

    // The new last row has index fit, and it alone moves to the second page, whose VPage is 1.
    FixedRows(fit + 1);
    Compute();
    EXPECT_EQ(grid.VerticalPages(), 2);
    EXPECT_EQ(grid.Row(fit - 1)->VPage, 0);
    EXPECT_EQ(grid.Row(fit)->VPage, 1);
    EXPECT_EQ(grid.Row(fit)->Top, grid.Row(1)->Top); // continues under the repeated title row

    // Each row's record marks the page the pagination gave it, before any page is drawn.
    grid.Row(fit)->Cells.Get(0)->RecordId = 77;
    Compute();
    EXPECT_EQ(grid.PageRecord(1), 77);

    ASSERT_TRUE(grid.DrawCustomPage(&canvas, 1));
    // Drawing notes page and rectangle in the cell, so a repeated title cell holds those of the
    // page drawn last.
    EXPECT_EQ(grid.Row(0)->Cells.Get(0)->Page, 1); // the title row drawn again
    EXPECT_EQ(grid.Row(0)->Cells.Get(0)->DrawnRect.Top, grid.Row(0)->Top);
    EXPECT_FALSE(grid.DrawCustomPage(&canvas, 2));
}

TEST_F(GridTest, PageBreakFlagNeedsTwoRowsPlaced)
{
    // A break flagged on row 1 has just one row before it and is ignored. On row 2 two rows are
    // already placed, so it takes effect. Without it five rows would fit on one page.
    struct Case {
        int flagged;
        int pages;
    };
    for (const Case c : {Case{1, 1}, Case{2, 2}}) {
        TQuilGrid& g = grid;
        // Throws the rows away together with the flag set in the former case.
        g.DestroyRows();
        FixedRows(5);
        g.Row(c.flagged)->PageBreak = true;
        Compute();
        EXPECT_EQ(g.VerticalPages(), c.pages) << c.flagged;
    }
}

TEST_F(GridTest, LaterHorizontalPagesLoseTheTitleColumnsWidth)
{
    grid.SetColumnWidthDmm(0, 300);
    grid.SetColumnWidthDmm(1, 200);
    for (int i = 2; i < 8; ++i) grid.SetColumnWidthDmm(i, 500);
    grid.SetTitleColumns(2);
    FixedRows(1);
    Compute();
    // 2000 tenths of mm across: 300 + 200 + 500 + 500, later pages 1500 beside the titles; a column
    // never fits a room of exactly its width.
    EXPECT_EQ(grid.HorizontalPages(), 3);
    // Page 0 holds 300 + 200 + 500 + 500 = 1500; one more 500 would fill the 2000 exactly and so
    // moves on. Beside the titles a later page takes two columns, as a third would fill the 1500
    // exactly.
    const int hpages[] = {0, 0, 0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(grid.Column(i)->HPage, hpages[i]) << i;
    // The first column of a later page starts to the right of the repeated title columns. Their
    // widths are converted one by one, since a sum of rounded pixels can differ from the rounded
    // sum.
    EXPECT_EQ(grid.Column(4)->Left, grid.MarginPixels().Left + grid.DmmToPixelX(300) + grid.DmmToPixelX(200));
}

TEST_F(GridTest, PageLabelsAndNumbersInHeaderAndFooter)
{
    // Two columns of 90 mm fit into the 200 mm between the margins and a third does not, so four
    // columns need two pages across.
    for (int i = 0; i < 4; ++i) grid.SetColumnWidthDmm(i, 900);
    grid.SetHeader("Pagina #N#|foglio #page#", style, "");
    grid.SetFooter("Fine #PAGE#", style);
    Compute();
    // Taken after header and footer are in place and computed, as they use up height that the rows
    // would have.
    const int fit = grid.UsableHeight() / 38;
    FixedRows(fit + 1);
    Compute();
    ASSERT_EQ(grid.HorizontalPages(), 2);
    ASSERT_EQ(grid.VerticalPages(), 2);
    // Pages are numbered from zero, across first and then down. Index 3 is the second sheet down
    // and the second across: label 2b, plain number 4.
    EXPECT_STREQ((grid.PageLabel(3)).c_str(), "2b");
    EXPECT_STREQ((grid.PageNumberText(3)).c_str(), "4");

    TempDir dir;
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("Griglia.pdf");
    EXPECT_EQ(grid.PrintAll(&pdf, 0, false, false), 4);
    const QString text = PdfText(dir.File("Griglia.pdf")).simplified();
    // #N# is replaced by the label and #page#, in either case, by the plain number, in the header
    // as well as in the footer.
    for (const char* expected : {"Pagina 1a", "Pagina 2b", "foglio 4", "Fine 4"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << ": " << text.toStdString();
    EXPECT_FALSE(text.contains(QLatin1String("#PAGE#")));
    EXPECT_TRUE(text.contains(QString("r%1 Fine 3").arg(fit))); // the last row alone on page 3
    EXPECT_STREQ((grid.HeaderRow()->GetText()).c_str(), "Pagina #N#\tfoglio #page#"); // put back
}

TEST_F(GridTest, NarrowCellsBreakAfterApostrophesAndOwnHyphensAsTheyStandAndKeepNumberLikeWordsWhole)
{
    // Words in a narrow column of rows of their own; number-like texts in a narrower column
    // beside a text that gives them room.
    grid.SetColumnWidthDmm(0, 125);
    grid.SetColumnWidthDmm(1, 80);
    grid.SetColumnWidthDmm(2, 600);
    const char* const words[] = {"Dell'Orso", "Sant'Agata", "quest'ultimo", "Nord-Est"};
    const char* const numbers[] = {"1.000,00\x80", "12/05/2024", "12,50%", "-3,5", "12,5 mq"};
    int row = 0;
    for (const char* word : words) grid.SetCell(row++, 0, word, style);
    for (const char* number : numbers) {
        grid.SetCell(row, 0, "", style);
        grid.SetCell(row, 1, number, style);
        grid.SetCell(row++, 2, "nota", style);
    }
    Compute();
    TempDir dir;
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("Parole.pdf");
    ASSERT_EQ(grid.PrintAll(&pdf, 0, false, false), 1);
    // The number column has grown beyond its 8 mm to keep its texts on one line; the word column
    // stays at 12.5 mm and breaks its words instead.
    EXPECT_GT(grid.Column(1)->GetWidthDmm(), 80);
    EXPECT_EQ(grid.Column(0)->GetWidthDmm(), 125);

    QStringList found;
    for (const PdfWord& word : ReadPdfWords(dir.File("Parole.pdf"))) found << word.text;
    // Converts the code-page bytes, such as 0x80 for the euro sign, into the text read back from
    // the PDF.
    const auto text = [](const char* bytes) { return ToAnsiString(bytes); };
    // Each breaks where it stands, nothing added; each number-like text on one line.
    for (const char* expected : {"Dell'", "Orso", "Sant'", "quest'", "Nord-", "Est", "1.000,00\x80", "12/05/2024",
                                 "12,50%", "-3,5", "12,5", "mq"})
        EXPECT_TRUE(found.contains(text(expected))) << expected << " in " << found.join(' ').toStdString();
    for (const QString& word : found) {
        // A hyphen added at a break would show up after an apostrophe, as in Dell'-, or doubled,
        // as in Nord--.
        EXPECT_FALSE(word.endsWith(QLatin1String("'-")) || word.contains(QLatin1String("--"))) << word.toStdString();
        // A hyphen may not slip to the start of the next line; the minus of -3,5 is the one
        // exception.
        EXPECT_TRUE(!word.startsWith(QChar('-')) || word == QLatin1String("-3,5")) << word.toStdString();
    }
}

TEST_F(GridTest, FirstPageOnlyHeaderMovesLaterRowsUp)
{
    grid.SetHeader("Intestazione", style, "");
    Compute();
    const int header = grid.HeaderHeight();
    ASSERT_GT(header, 0);
    // Counted while the header still takes room on each page. Setting it to the first page
    // afterwards leaves that page with the same rows, so row fit still opens the second.
    const int fit = grid.UsableHeight() / 38;
    FixedRows(fit + 1);
    grid.SetFirstPageOnlyHeader(true);
    Compute();
    ASSERT_EQ(grid.VerticalPages(), 2);
    const int top = grid.MarginPixels().Top + grid.GridTop();
    EXPECT_EQ(grid.Row(0)->Top, top + header);
    EXPECT_EQ(grid.Row(fit)->Top, top);
}

TEST_F(GridTest, ExportWritesTabEndedFieldsAndBarsForLineFeeds)
{
    grid.SetColumnsWidthDmm(3, 300);
    grid.AddRow("a,b,c", ',');
    grid.AddRow("d,e", ',');
    grid.SetCellText(1, 2, "due\nrighe");
    // Each field ends with a tab, the last one too. The line feed inside a cell becomes a bar,
    // because a line feed ends the row.
    EXPECT_STREQ((grid.Export(false, "")).c_str(), "a\tb\tc\t\nd\te\tdue|righe\t\n");
    grid.SetCell(0, 0, "a", style);
    const clsString styled = grid.Export(true, "Griglia");
    EXPECT_TRUE(styled.Contains("Griglia"));
    // In the styled form a follows its style name between two form feeds; b was added without a
    // style and has a single form feed before it.
    EXPECT_TRUE(styled.Contains("\fCella\fa\t\fb\t"));
}

TEST_F(GridTest, StringGridViewWidths)
{
    grid.SetColumnWidthDmm(1, 360);
    grid.SetCellText(0, 0, "a\tb\nc");
    TStringGrid view(nullptr);
    grid.ShowGrid(&view);
    EXPECT_EQ(view.ColWidths(0), 96);
    EXPECT_EQ(view.ColWidths(1), 192);
    // Tab and line feed both become blanks in the view.
    EXPECT_EQ(view.Cells(0, 0), QStringLiteral("a b c"));
    grid.ShowGrid(nullptr);
}

TEST_F(GridTest, HitTestsDivideByTheZoomAndFreeCellsWin)
{
    GTableCell* cell = grid.SetCellText(0, 0, "x");
    cell->Page = 0;
    // Given by hand, because no page is drawn in this test and hit tests go by this rectangle.
    cell->DrawnRect = {100, 50, 150, 80};
    grid.SetPageZoomWidth(2);
    grid.SetPageZoomHeight(2);
    // At zoom 2 the pointer is halved: 200,100 becomes 100,50, the corner that still belongs to
    // the cell, while 199,99 falls just outside.
    EXPECT_EQ(grid.GetCellAt(200, 100), cell);
    EXPECT_EQ(grid.GetCellAt(199, 99), nullptr);

    GTableCell* first = grid.AddFreeCell("f1", 0, 0, {0, 0, 10, 10}, style, 0, 0);
    GTableCell* second = grid.AddFreeCell("f2", 0, 0, {0, 0, 10, 10}, style, 0, 0);
    for (GTableCell* free : {first, second}) free->DrawnRect = {90, 40, 160, 90};
    // Both free cells cover the grid cell and each other; they are asked before the grid, and the
    // one added last wins.
    EXPECT_EQ(grid.GetCellAt(200, 100), second);
}

TEST_F(GridTest, PlacementAssistantAppendsBelow)
{
    GTableCell* cell = grid.AddFreeCell("f", 0, 0, {0, 0, 200, 80}, style, 0, 0);
    cell->DrawnRect = {10, 10, 50, 50};
    grid.ReferenceRect = {0, 0, 500, 100};
    grid.SetAutoAlignMode(gaAppend);
    const GTableCell* moved = nullptr;
    grid.OnCellMoved = [&](TObject*, const GTableCell* c) { moved = c; };
    // The press picks the cell under the pointer by its drawn rectangle, and the click then places
    // it, so the order matters.
    grid.MouseDown(mbLeft, {}, 20, 20);
    grid.Click();
    EXPECT_EQ(moved, cell);
    // Appending puts the cell at the bottom of the reference, 100. The reference then moves to the
    // cell's place, 100 to 100 + 80 = 180, and keeps its right edge of 500.
    EXPECT_EQ(cell->Y, 100);
    EXPECT_EQ(grid.ReferenceRect.Top, 100);
    EXPECT_EQ(grid.ReferenceRect.Bottom, 180);
    EXPECT_EQ(grid.ReferenceRect.Right, 500);
}

TEST_F(GridTest, GrayModeClickTogglesAndSearchCrossesPages)
{
    Compute();
    const int fit = grid.UsableHeight() / 38;
    FixedRows(fit + 1);
    grid.SetCellText(1, 0, "Mario Rossi");
    grid.SetCellText(fit, 0, "rossi mario");
    grid.SetTitleRows(1);
    Compute();
    // Search ignores case and finds the word anywhere in a cell, so both texts count. It selects
    // the first match at once.
    EXPECT_EQ(grid.CheckCells("MARIO"), 2);
    EXPECT_EQ(grid.CurrentSearchCell(), grid.Row(1)->Cells.Get(0));
    EXPECT_EQ(grid.GetPage(), 0);
    EXPECT_EQ(grid.SelectCheckedNext(), grid.Row(fit)->Cells.Get(0));
    // Selecting a match turns to the page it stands on.
    EXPECT_EQ(grid.GetPage(), 1);
    EXPECT_EQ(grid.SelectCheckedNext(), nullptr);
    // Having run past the last match, a step back gives that match again and not the one before
    // it.
    EXPECT_EQ(grid.SelectCheckedPrevious(), grid.Row(fit)->Cells.Get(0)); // from the last cell again
    EXPECT_GT(grid.UnCheckCells(), 0);
    EXPECT_EQ(grid.SelectCheckedFirst(), nullptr);

    // The cell gets its place on the page by being drawn, and the click below needs that place.
    ASSERT_TRUE(grid.DrawCustomPage(&canvas, 1));
    GTableCell* cell = grid.Row(fit)->Cells.Get(0);
    grid.GrayMode = true;
    const TRect r = cell->DrawnRect;
    GTableCell* clicked = nullptr;
    grid.OnClickCell = [&](TObject*, GTableCell* c) { clicked = c; };
    int clicks = 0;
    grid.OnClick = [&](TObject*) { ++clicks; };
    // Larger than the sheet of 794 by 1123 pixels, so the clicked point lies within the widget.
    grid.Widget()->resize(800, 1200);
    QTest::mouseClick(grid.Widget(), Qt::LeftButton, {}, QPoint(r.Left + 1, r.Top + 1));
    EXPECT_EQ(clicked, cell);
    EXPECT_TRUE(cell->Grey);
    EXPECT_EQ(clicks, 1);

    // The cell cursor follows the pointer over the cells.
    QWidget window;
    TLabel cursor(nullptr);
    cursor.Widget()->setParent(&window);
    // Hidden first, so that the last check proves the grid made it visible.
    cursor.SetVisible(false);
    grid.SetCellCursor(&cursor);
    const TRect title = grid.Row(0)->Cells.Get(0)->DrawnRect;
    grid.MouseMove(0, title.Left + 2, title.Top + 2); // as the widget hands on a hover
    EXPECT_EQ(grid.ClickedCell(), grid.Row(0)->Cells.Get(0));
    // The drawn rectangle counts from the grid's corner, so the grid's own position is added to
    // place the label.
    EXPECT_EQ(cursor.Left(), grid.Left() + title.Left);
    EXPECT_EQ(cursor.Width(), title.Width());
    // isHidden is asked because isVisible would be false for a child of a window that is not shown
    // itself.
    EXPECT_FALSE(cursor.Widget()->isHidden());
}

TEST_F(GridTest, ChangeClickedCellAsksForTheText)
{
    // With no cell clicked the call has nothing to change and returns 0.
    EXPECT_EQ(grid.ChangeClickedCell(), 0);
    GTableCell* cell = grid.SetCellText(0, 0, "prima");
    cell->Page = 0;
    cell->DrawnRect = {0, 0, 40, 20};
    // A double click before any press must pass quietly; the press after it makes the cell the
    // clicked one.
    grid.DblClick();
    grid.MouseDown(mbLeft, {}, 5, 5);
    grid.DblClick();
    ASSERT_EQ(grid.ClickedCell(), cell);
    // Takes the place of an input dialog: it receives the old text, and what it returns becomes
    // the cell's text.
    grid.AskText = [](const clsString& caption, const clsString& prompt, const clsString& value) {
        EXPECT_STREQ((caption).c_str(), "Contenuto cella");
        EXPECT_STREQ((prompt).c_str(), "Inserisci il testo");
        return value + " e dopo";
    };
    EXPECT_EQ(grid.ChangeClickedCell(), 1);
    EXPECT_STREQ((cell->Text).c_str(), "prima e dopo");
}

TEST(GTableColumn, DrawingAColumnThrows)
{
    TQuilGrid grid(nullptr);
    // Asking for column 0 creates it, as the grid is still empty. The null canvas does not matter
    // because the call ends in an exception.
    EXPECT_THROW(grid.Column(0)->DrawAt(nullptr, 0, 0, 0), std::exception);
}
