/*
 * Checks where the cells of a word page are laid out, on which page they land and what is drawn
 * for them. The fixture ties a component to a canvas that logs its drawing calls. Tests add cells
 * and then either lay out single cells and read LaidOut and CurrentPage, or run Compute over the
 * whole component and draw pages with DrawCustomPage. Layout has to come before drawing, and the
 * log is usually cleared between the two so that only the drawing is counted. The last test prints
 * to a PDF and reads the file back.
 */
#include "Quildocument.h"
#include "Quilword.h"

#include "PdfTools.h"
#include "RecordingCanvas.h"
#include "TempDir.h"
#include "WPPDFPrinter.h"
#include "Utilitiesgrafiche.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// At 254 dots per inch a tenth of a millimetre is one pixel, so rectangles read the same in both.
class WordPage : public ::testing::Test {
protected:
    void SetUp() override { Prepare(word); }

    // The page area is 1000 by 1400 inside a canvas of 1200 by 1600, so an edge found at 1000 or
    // 1400 comes from the page and not from the canvas. It takes the component as a parameter so
    // that the document component can be set up in the same way.
    void Prepare(TQuilWord& component)
    {
        component.SetCanvas(&canvas);
        component.CanvasAdapter()->Setup(&canvas, {0, 0, 1000, 1400}, {0, 0, 0, 0});
    }

    // wich is a set of bits that choose both the pages a cell shows on and the page edges it is
    // tied to. The style index is -1, which matches no style made by CreateStyle, as those are 0
    // or more.
    clsCell* Add(const char* text, const TRect& rect, int wich, int page = 0, int copy = 0)
    {
        return word.AddCell(text, -1, rect, page, wich, 0, quilbase::clsString(), 1, 0, 0, copy, 0);
    }

    // Lays out one cell without Compute, so the order is up to the test: a linked cell takes its
    // place from the other one, which therefore has to be laid out first.
    void Layout(clsCell* cell)
    {
        bool visible = true;
        cell->Paint(word.CanvasAdapter(), 0, {0, 0}, visible, false, true);
    }

    // The drawing calls that wrote a text containing the piece.
    std::vector<std::string> Written(const std::string& piece) const
    {
        // The search puts a bracket before the piece, so it finds texts that begin with it: "2/3"
        // matches a logged "[2/3" but not "[12/3".
        std::vector<std::string> found;
        for (const std::string& call : canvas.log)
            if ((call.rfind("TextOut", 0) == 0 || call.rfind("TextRect", 0) == 0) &&
                call.find("[" + piece) != std::string::npos)
                found.push_back(call);
        return found;
    }

    // Declared before word and so destroyed after it, because the component is given a pointer to
    // this canvas.
    RecordingCanvas canvas{254, 1200, 1600};
    TQuilWord word{nullptr};
};

// A null list gives an empty vector, so comparing an absent page list fails with a readable
// difference instead of a crash.
std::vector<int> Values(const quilbase::clsCInts* list)
{
    std::vector<int> values;
    for (int i = 0; list && i < list->Count(); ++i) values.push_back(list->ValueAt(i));
    return values;
}

TEST_F(WordPage, AnchorWordSpansTheContentWidthOnTheBottomEdge)
{
    // 0x42A4 is 0x4000 + 0x200 + 0x80 + 0x20 + 0x04. Of these, 0x4000 ties the cell to the bottom
    // edge and 0x04 lets it show on pages other than its own.
    clsCell* cell = Add("", {0, 0, 10, 10}, 0x42A4);
    Layout(cell);
    EXPECT_EQ(cell->LaidOut.Left, 0);
    EXPECT_EQ(cell->LaidOut.Right, 1000);
    EXPECT_EQ(cell->LaidOut.Bottom, 1400);
    EXPECT_GE(cell->LaidOut.Bottom - cell->LaidOut.Top, 10);
    // With six pages these are the first, one in the middle and the last.
    for (int page : {0, 1, 5}) EXPECT_TRUE(cell->ShownOn(page, 6));
}

TEST_F(WordPage, MovingAnchorsKeepTheSize)
{
    // The cell is 300 wide and 100 high. Moved to the right edge it runs from 1000 - 300 = 700 to
    // 1000, and moved to the top from 0 to 100.
    clsCell* cell = Add("", {100, 200, 400, 300}, 0x2000 | 0x1000);
    Layout(cell);
    EXPECT_EQ(cell->LaidOut.Left, 700);
    EXPECT_EQ(cell->LaidOut.Right, 1000);
    EXPECT_EQ(cell->LaidOut.Top, 0);
    EXPECT_EQ(cell->LaidOut.Bottom, 100);
}

TEST_F(WordPage, LinkBelowPlacesTheCellAtTheDistanceKeepingItsHeight)
{
    clsCell* top = Add("", {100, 100, 500, 200}, 0x04);
    clsCell* below = Add("", {300, 0, 700, 100}, 0x04);
    below->AddLink(top, 0x8, 20);
    Layout(top);
    Layout(below);
    EXPECT_EQ(below->LaidOut.Top, 220); // 2 mm under the linked cell
    EXPECT_EQ(below->LaidOut.Bottom, 320);
    // The link sets only the vertical place, so the left edge stays at the cell's own 300 although
    // the linked cell starts at 100.
    EXPECT_EQ(below->LaidOut.Left, 300);
    EXPECT_EQ(below->CurrentPage, 0);
}

TEST_F(WordPage, LinkStepsRunInTheirFixedOrder)
{
    clsCell* other = Add("", {200, 300, 600, 500}, 0, 2);
    Layout(other);
    // Each cell starts as a 100 by 100 square at the origin of page 0. With 0x1 and a distance of
    // 10, its right edge goes to 200 - 10 = 190 and its left to 90. 0x2 | 0x40 uses the distance
    // twice: left 600 + 10 = 610, top 300 + 10 = 310. 0x4000000 gives the page after the linked
    // one, 2 + 1 = 3.
    struct Case {
        int flags;
        int distance;
        TRect expected;
        int page;
    } cases[] = {
        {0x1, 10, {90, 0, 190, 100}, 2},           // left of it
        {0x2 | 0x40, 10, {610, 310, 710, 410}, 2}, // right of it, level with its top
        {0x10 | 0x10000, 0, {200, 0, 600, 100}, 0}, // its left edge and width, not its page
        {0x100 | 0x200 | 0x400 | 0x800, 0, {200, 300, 600, 500}, 0},
        {0x800000 | 0x200000, 0, {0, 0, 600, 500}, 2}, // a page not before its own
        {0x4000000, 0, {0, 0, 100, 100}, 3},
    };
    for (const Case& c : cases) {
        // A fresh cell for each case, so that links from earlier cases do not add up.
        clsCell* cell = Add("", {0, 0, 100, 100}, 0);
        cell->AddLink(other, c.flags, c.distance);
        Layout(cell);
        EXPECT_EQ(cell->LaidOut.Left, c.expected.Left) << std::hex << c.flags;
        EXPECT_EQ(cell->LaidOut.Top, c.expected.Top) << std::hex << c.flags;
        EXPECT_EQ(cell->LaidOut.Right, c.expected.Right) << std::hex << c.flags;
        EXPECT_EQ(cell->LaidOut.Bottom, c.expected.Bottom) << std::hex << c.flags;
        EXPECT_EQ(cell->CurrentPage, c.page) << std::hex << c.flags;
    }
}

TEST_F(WordPage, ContinuationFlagMovesACellThatEndsBelowTheBodyToTheNextPage)
{
    clsCell* body = Add("", {0, 100, 1000, 1000}, 0);
    clsCell* inside = Add("", {0, 500, 1000, 600}, 0x40);
    // Starts at 20, above the body's top of 100, so it is pulled down to 100 and stays on its
    // page.
    clsCell* above = Add("", {0, 20, 1000, 120}, 0x40);
    // Ends at 1050, below the body's 1000, so it starts again at the body's top on the next page
    // and keeps its height: 100 to 200.
    clsCell* over = Add("", {0, 950, 1000, 1050}, 0x40);
    for (clsCell* cell : {inside, above, over}) cell->AddLink(body, 0x80000, 0);
    for (clsCell* cell : {body, inside, above, over}) Layout(cell);

    EXPECT_EQ(inside->LaidOut.Top, 500);
    EXPECT_EQ(inside->CurrentPage, 0);
    EXPECT_EQ(above->LaidOut.Top, 100);
    EXPECT_EQ(above->CurrentPage, 0);
    EXPECT_EQ(over->LaidOut.Top, 100);
    EXPECT_EQ(over->LaidOut.Bottom, 200);
    EXPECT_EQ(over->CurrentPage, 1);
}

TEST_F(WordPage, LinkedBodyFlowsDownAndOntoFollowingPages)
{
    clsCell* body = Add("", {0, 200, 1000, 600}, 0);
    clsCell* last = Add("", {0, 100, 1000, 200}, 0x02);
    std::vector<clsCell*> rows;
    for (int i = 0; i < 12; ++i)
        rows.push_back(word.LinkBodyCell("riga", body, last, nullptr, nullptr, -1, 0, 0, 0));
    // LinkBodyCell moves last on to the cell it has just added, and that is how each new row hangs
    // below the one before.
    EXPECT_EQ(last, rows.back());
    ASSERT_EQ(rows[0]->Links.Count(), 2);
    // 0x308 is 0x200 + 0x100 + 0x8: the row takes the left and right edges of the cell before it
    // and starts below it. The second link, 0x80000, carries a row that would end below the body
    // to the next page.
    EXPECT_EQ(rows[0]->Links.Get(0)->Flags, 0x308);
    EXPECT_EQ(rows[0]->Links.Get(1)->Flags, 0x80000);

    word.Compute(&canvas);
    EXPECT_GT(word.TotalPages(), 1);
    int page = 0;
    // Rows are visited in the order they were added, so the page may stay or rise but must not go
    // back.
    for (clsCell* row : rows) {
        EXPECT_GE(row->CurrentPage, page);
        page = row->CurrentPage;
        EXPECT_GE(row->LaidOut.Top, 200);
        EXPECT_LE(row->LaidOut.Bottom, 600);
        EXPECT_EQ(row->LaidOut.Left, 0);
        EXPECT_EQ(row->LaidOut.Right, 1000);
    }
    const auto firstOnNext =
        std::find_if(rows.begin(), rows.end(), [](const clsCell* row) { return row->CurrentPage == 1; });
    ASSERT_NE(firstOnNext, rows.end());
    // The first row of a new page begins at the body's top, not under the bottom of the row it is
    // linked to.
    EXPECT_EQ((*firstOnNext)->LaidOut.Top, 200);
}

TEST_F(WordPage, BodyCellWithAnOffsetKeepsItsDistance)
{
    clsCell* last = Add("", {0, 100, 800, 200}, 0x02);
    // There is no body to stay inside here. The 30 is the gap below the previous cell, giving a
    // top of 200 + 30 = 230, and the right edge of 800 also comes from that cell.
    clsCell* row = word.LinkBodyCell("riga", nullptr, last, nullptr, nullptr, -1, 0, 30, 0);
    ASSERT_EQ(row->Links.Count(), 2);
    word.Compute(&canvas);
    EXPECT_EQ(row->LaidOut.Top, 230);
    EXPECT_EQ(row->LaidOut.Right, 800);
}

TEST_F(WordPage, CycleOfLinksEndsLayout)
{
    clsCell* a = Add("", {0, 0, 100, 100}, 0x04);
    clsCell* b = Add("", {0, 0, 100, 100}, 0x04);
    a->AddLink(b, 0x8 | 0x4000000, 0);
    b->AddLink(a, 0x8 | 0x4000000, 0);
    a->AddLink(a, 0x8, 0); // even to itself
    // Each cell wants to be below the other and one page after it, so no position satisfies both.
    // That Compute returns at all is the main point; the page count has no exact value to check.
    word.Compute(&canvas);
    EXPECT_GE(word.TotalPages(), 1);
}

TEST_F(WordPage, CellGrowsToItsTextAndReanchorsWithTheGrownHeight)
{
    const quilbase::clsString text("una riga di testo che non sta in una riga sola della cella stretta");
    clsCell* cell = Add(text.c_str(), {0, 0, 300, 40}, 0x4000 | 0x04);
    Layout(cell);
    // Measures the text with the arguments that a cell without a style uses, so the expected
    // height does not depend on which font is installed. If the cell's defaults change, these
    // arguments must follow.
    const int needed = TextDraw(&canvas, text, {0, 0, 300, 40}, 340, 0, 0, 0, 0, true, DmmToPixels(&canvas, 30),
                                0xC0C0C0, clNone, 0);
    ASSERT_GT(needed, 120); // three lines at least
    EXPECT_EQ(cell->LaidOut.Bottom - cell->LaidOut.Top, needed);
    // The bottom anchor has to hold for the grown height. A top fixed from the stored height of 40
    // would be 1360, and the text would then run off the page.
    EXPECT_EQ(cell->LaidOut.Bottom, 1400);
    EXPECT_EQ(cell->Rect.Bottom, 40); // the stored rectangle is not touched
}

TEST_F(WordPage, PageChoiceBits)
{
    // The cell sits on page 1 of three. 0x02 shows it on page 0 and 0x08 on page 2, the first and
    // the last, wherever the cell itself is. 0x01 shows it on its own page, and without any bit it
    // is not shown even there.
    struct Case {
        int wich;
        int page;
        bool shown;
    } cases[] = {
        {0x02, 0, true}, {0x02, 1, false}, {0x08, 2, true},  {0x08, 0, false}, {0x01, 1, true}, {0x40, 2, false},
        {0x04, 2, true}, {0x10, 1, true},  {0x20, 0, true},  {0x00, 0, false}, {0x00, 1, false},
    };
    for (const Case& c : cases) {
        clsCell cell("", 0, {0, 0, 10, 10}, 1, c.wich, 0, 0, 0);
        cell.CurrentPage = 1;
        EXPECT_EQ(cell.ShownOn(c.page, 3), c.shown) << std::hex << c.wich << " page " << c.page;
    }
}

TEST_F(WordPage, HiddenCellIsLaidOutButNotDrawn)
{
    // No page bit is set, so its text must not reach the log. Such a cell is still useful as a
    // frame that others link to, like the body cells above.
    Add("nascosta", {0, 0, 500, 100}, 0);
    Add("visibile", {0, 200, 500, 300}, 0x04);
    word.Compute(&canvas);
    canvas.log.clear();
    EXPECT_TRUE(word.DrawCustomPage(&canvas, 0));
    EXPECT_TRUE(Written("nascosta").empty());
    EXPECT_FALSE(Written("visibile").empty());
}

TEST_F(WordPage, PagePlaceholdersAreReplacedWhenDrawn)
{
    // Three empty cells, one on each page, are there only to bring the page count to three.
    for (int page : {0, 1, 2}) Add("", {0, 0, 10, 10}, 0x01, page);
    clsCell* numbers = Add("#page#/#MAXPAGE#", {0, 100, 500, 200}, 0x04 | 0x8000);
    Add("#N#", {0, 300, 500, 400}, 0x04 | 0x8000);
    Add("#PAGE#", {0, 500, 500, 600}, 0x04); // no replacing without its bit
    word.SetFirstPageNumber(1);
    word.Compute(&canvas);
    ASSERT_EQ(word.TotalPages(), 3);
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 1);
    // Both marked cells give the same text: #page# is 1 + 1 = 2 for page index 1, #MAXPAGE# is 3,
    // and #N# writes the two with a slash between them.
    EXPECT_EQ(Written("2/3").size(), 2U);
    EXPECT_EQ(Written("#PAGE#").size(), 1U);
    // The replacement is made for the drawing only. If it changed the stored text, the next page
    // would repeat this page's number.
    EXPECT_STREQ(numbers->Text.c_str(), "#page#/#MAXPAGE#");
}

TEST_F(WordPage, CopiesRepeatThePageContentShiftedOnTheSheet)
{
    Add("sempre", {0, 0, 500, 100}, 0x04);
    // The copy number 2 ties the cell to the second copy, while 0, as in the line above, puts it
    // on every copy.
    Add("seconda", {0, 200, 500, 300}, 0x04, 0, 2);
    // Counts the copies beyond the first, so 1 draws the page content twice.
    word.SetVarInt("copie", 1);
    word.SetVarInt("copia_y", 1485);
    word.Compute(&canvas);
    canvas.log.clear();
    EXPECT_TRUE(word.DrawCustomPage(&canvas, 0));
    const auto always = Written("sempre");
    ASSERT_EQ(always.size(), 2U);
    int first = 0, second = 0, x = 0;
    // %*s skips the name of the logged call, and the two numbers after it are x and y.
    ASSERT_EQ(std::sscanf(always[0].c_str(), "%*s %d,%d", &x, &first), 2);
    ASSERT_EQ(std::sscanf(always[1].c_str(), "%*s %d,%d", &x, &second), 2);
    EXPECT_EQ(second - first, 1485);
    const auto onlySecond = Written("seconda");
    ASSERT_EQ(onlySecond.size(), 1U);
    int y = 0;
    ASSERT_EQ(std::sscanf(onlySecond[0].c_str(), "%*s %d,%d", &x, &y), 2);
    EXPECT_GT(y, 1485);
}

TEST_F(WordPage, CopyCountOutOfRangeIsHeldToItsLimits)
{
    Add("x", {0, 0, 500, 100}, 0x04);
    word.Compute(&canvas);
    // One drawing is always made and the extra copies are held between 0 and 1000: -3 counts as 0
    // and gives 1, 2 gives 3, and 50000 gives 1000 + 1 = 1001.
    struct Case {
        int copies;
        size_t drawn;
    } cases[] = {{-3, 1}, {0, 1}, {2, 3}, {50000, 1001}};
    for (const Case& c : cases) {
        word.SetVarInt("copie", c.copies);
        canvas.log.clear();
        word.DrawCustomPage(&canvas, 0);
        EXPECT_EQ(Written("x").size(), c.drawn) << c.copies;
    }
}

// A canvas that, while a word page is being drawn on it, asks another word component for a page.
class ReenteringCanvas : public RecordingCanvas {
public:
    ReenteringCanvas() : RecordingCanvas(254, 1200, 1600) {}
    void TextOut(int x, int y, const AnsiString& text) override
    {
        if (other && !asked) {
            // Set before the nested call, so that a text written by the inner page would not start
            // yet another one.
            asked = true;
            inner = other->DrawCustomPage(this, 0);
        }
        RecordingCanvas::TextOut(x, y, text);
    }
    TQuilWord* other = nullptr;
    bool asked = false;
    // Starts as true, so a false afterwards can only come from the nested call being refused.
    bool inner = true;
};

TEST(QuilWordGuard, OneWordPageIsDrawnAtATime)
{
    ReenteringCanvas canvas;
    // Two separate components, so a guard kept inside each of them would not be enough to pass.
    TQuilWord first(nullptr), second(nullptr);
    for (TQuilWord* word : {&first, &second}) {
        word->SetCanvas(&canvas);
        word->CanvasAdapter()->Setup(&canvas, {0, 0, 1000, 1400}, {0, 0, 0, 0});
        word->AddCell("testo", -1, {0, 0, 500, 100}, 0, 0x04, 0, quilbase::clsString(), 1, 0, 0, 0, 0);
        word->Compute(&canvas);
    }
    canvas.other = &second;
    EXPECT_TRUE(first.DrawCustomPage(&canvas, 0));
    ASSERT_TRUE(canvas.asked);
    EXPECT_FALSE(canvas.inner);
    canvas.other = nullptr;
    EXPECT_TRUE(second.DrawCustomPage(&canvas, 0)); // the guard was given back
}

TEST_F(WordPage, PageListsFollowTheLayoutAndSurviveARemovalWithoutClosingTheGap)
{
    clsCell* onTwo = Add("due", {0, 0, 100, 100}, 0x01, 2);
    Add("zero", {0, 0, 100, 100}, 0x01, 0);
    clsCell* onOne = Add("uno", {0, 0, 100, 100}, 0x01, 1);
    word.Compute(&canvas);
    EXPECT_EQ(word.VerticalPages(), 3);
    ASSERT_EQ(word.PageLists().Count(), 3);
    // The lists hold positions in the cell list, not pages: "zero" was added second, so page 0
    // lists index 1, and page 2 lists index 0.
    EXPECT_EQ(Values(word.PageLists().Get(0)), std::vector<int>{1});
    EXPECT_EQ(Values(word.PageLists().Get(1)), std::vector<int>{2});
    EXPECT_EQ(Values(word.PageLists().Get(2)), std::vector<int>{0});

    // With false the slot is emptied but kept. The later cells keep their positions, so the page
    // lists made by Compute still point at the right ones.
    EXPECT_TRUE(word.RemoveCell(onTwo, false));
    EXPECT_FALSE(word.RemoveCell(onTwo, false));
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 1);
    EXPECT_EQ(Written("uno").size(), 1U);
    EXPECT_TRUE(word.DrawCustomPage(&canvas, 2)); // its slot is empty, nothing to draw

    EXPECT_TRUE(word.RemoveCell(onOne, true));
    // With true the slot is closed, leaving two: the one emptied earlier and "zero". Positions may
    // have shifted, so Compute runs again before the pages are counted.
    EXPECT_EQ(word.Cells().Count(), 2);
    word.Compute(&canvas);
    EXPECT_EQ(word.VerticalPages(), 1);
}

TEST_F(WordPage, CellRecordIdMarksItsPage)
{
    word.AddCell("", -1, {0, 0, 10, 10}, 1, 0x01, 0, quilbase::clsString(), 1, 0, 77, 0, 0);
    word.Compute(&canvas);
    // The 77 given to AddCell is found again through the cell's page. Page 0 has no cell and
    // answers 0.
    EXPECT_EQ(word.PageRecord(1), 77);
    EXPECT_EQ(word.PageRecord(0), 0);
}

TEST_F(WordPage, WithoutCellsOnePageDrawnAsNothing)
{
    word.Compute(&canvas);
    EXPECT_EQ(word.TotalPages(), 1);
    canvas.log.clear();
    EXPECT_TRUE(word.DrawCustomPage(&canvas, 0));
    EXPECT_TRUE(canvas.log.empty());
}

TEST_F(WordPage, NoFramesDropsFrameLinesAndShadows)
{
    const int style = word.CreateStyle("riquadro", 0x554 | 0xF00000, 0);
    ASSERT_GE(style, 0);
    word.AddCell("testo", style, {100, 100, 600, 300}, 0, 0x04, 0, quilbase::clsString(), 1, 0, 0, 0, 0);
    word.Compute(&canvas);
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 0);
    // At least one kind of line must be drawn with frames on, or finding none below would prove
    // nothing.
    EXPECT_FALSE(canvas.Calls("Line").empty() && canvas.Calls("Polyline").empty() && canvas.Calls("Rectangle").empty());

    word.NoFrames = true;
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 0);
    EXPECT_TRUE(canvas.Calls("Line").empty());
    EXPECT_TRUE(canvas.Calls("Polyline").empty());
    EXPECT_FALSE(Written("testo").empty());
}

TEST_F(WordPage, GrayModeClickMarksTheCellAndReportsIt)
{
    word.PageWidthDmm = 2100;
    word.PageHeightDmm = 2970;
    clsCell* cell = Add("", {100, 100, 300, 300}, 0x04);
    clsCell* locked = Add("", {400, 100, 600, 300}, 0x04);
    locked->Clickable = false;
    word.Compute(&canvas);
    clsCell* clicked = nullptr;
    word.OnClickCell = [&](TObject*, clsCell* c) { clicked = c; };
    word.GrayMode = true;

    // The cell covers y from 100 to 300, so this click lies exactly on its last edge.
    word.MouseDown(mbLeft, 0, 200, 300); // the bottom edge counts
    EXPECT_EQ(clicked, cell);
    EXPECT_TRUE(cell->Marked);
    clicked = nullptr;
    word.MouseDown(mbLeft, 0, 500, 200);
    EXPECT_EQ(clicked, nullptr);
    EXPECT_FALSE(locked->Marked);

    // Redrawing the marked cell laid the page out again at screen resolution.
    word.GrayMode = false;
    // A reference to the current layout, because the click positions used above no longer match
    // the cell.
    const TRect& r = cell->LaidOut;
    word.MouseDown(mbLeft, 0, (r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2);
    EXPECT_EQ(clicked, cell);
    EXPECT_TRUE(cell->Marked);
}

TEST_F(WordPage, DocumentComponentLaysOutAsAWord)
{
    TQuilDocument document(nullptr);
    Prepare(document);
    document.AddCell("", -1, {0, 0, 10, 10}, 1, 0x01, 0, quilbase::clsString(), 1, 0, 0, 0, 0);
    document.Compute(&canvas);
    // The cell is on page index 1, so pages 0 and 1 both count.
    EXPECT_EQ(document.TotalPages(), 2);
    EXPECT_EQ(document.Document().Kind, 0);
    EXPECT_EQ(document.Document().Objects.Count(), 0);
}

} // namespace

namespace {

TEST_F(WordPage, PictureLeftOfTheTextKeepsItsProportionsAndIsDrawnAgainOverAColouredBackground)
{
    TBitmap picture(40, 20);
    const int style = word.CreateStyle("colorata", "DejaVu Sans", 10, 340, 0, clBlack, 1, clBlack, 0x00FFFF, bsSolid, 0);
    clsCell* cell = word.AddCell("testo", style, {100, 100, 600, 300}, 0, 0x04, 0, quilbase::clsString(), 1, 0, 0, 0, 0);
    cell->SetPicture(&picture, 2, 100, 0);
    word.Compute(&canvas);
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 0);
    const auto drawn = canvas.Calls("StretchDraw");
    ASSERT_EQ(drawn.size(), 2U);
    // The width asked for is 100, so x runs from 100 to 200. The picture is 40 by 20, which makes
    // the height 100 * 20 / 40 = 50 and y run from 100 to 150.
    EXPECT_EQ(drawn[0], "StretchDraw 100,100,200,150"); // 10 mm wide, half as high
    EXPECT_EQ(drawn[1], drawn[0]);

    cell->SetPicture(&picture, 5, 0, 5); // its own 40 pixels, inset by 5
    canvas.log.clear();
    word.DrawCustomPage(&canvas, 0);
    const auto below = canvas.Calls("StretchDraw");
    ASSERT_EQ(below.size(), 1U); // only the redraw over the background
    // With a width of 0 the picture keeps its own 40 by 20 at the cell's right edge, 560 to 600
    // across and 100 to 120 down. Taking 5 off every side gives these numbers.
    EXPECT_EQ(below[0], "StretchDraw 565,105,595,115");
}

TEST_F(WordPage, PicturesAreNotDrawnWhileLayingOut)
{
    TBitmap picture(40, 20);
    clsCell* cell = Add("", {100, 100, 600, 300}, 0x04);
    cell->SetPicture(&picture, 1, 0, 0);
    word.Compute(&canvas);
    EXPECT_TRUE(canvas.Calls("StretchDraw").empty());
    word.DrawCustomPage(&canvas, 0);
    // This mode fills the whole cell, 500 by 200, without keeping the picture's two to one
    // proportions.
    EXPECT_EQ(canvas.Calls("StretchDraw"), std::vector<std::string>{"StretchDraw 100,100,600,300"});
}

TEST(QuilWordOutput, EveryLaidOutPageReachesThePdf)
{
    TempDir dir;
    TQuilWord word(nullptr);
    word.PageWidthDmm = 2100;
    word.PageHeightDmm = 2970;
    word.PageLeftMargin = word.PageRightMargin = word.PageTopMargin = word.PageBottomMargin = 100;
    // Shown on every page at the bottom, with the placeholder bit set, so each sheet carries its
    // own number.
    word.AddCell("Pagina #N#", -1, {0, 0, 800, 100}, 0, 0x04 | 0x8000 | 0x4000, 0, quilbase::clsString(), 1, 0, 0,
                 0, 0);
    for (int page = 0; page < 3; ++page)
        word.AddCell(QString("Contenuto %1").arg(page + 1).toUtf8().constData(), -1, {0, 200, 1200, 400}, page, 0x40,
                     0, quilbase::clsString(), 1, 0, 0, 0, 0);
    TWPPDFPrinter pdf;
    pdf.Filename = dir.File("parole.pdf");
    word.Preview();
    EXPECT_EQ(word.PrintAll(&pdf, 0, false, false), 3);
    EXPECT_EQ(ReadPdfInfo(dir.File("parole.pdf")).pages, 3);
    const QString text = PdfText(dir.File("parole.pdf"));
    // No first page number is set in this test and counting still starts at 1, so page index 0
    // prints as 1/3.
    for (const char* piece : {"Contenuto 1", "Contenuto 2", "Contenuto 3", "Pagina 1/3", "Pagina 3/3"})
        EXPECT_TRUE(text.contains(QLatin1String(piece))) << piece;
}

} // namespace
