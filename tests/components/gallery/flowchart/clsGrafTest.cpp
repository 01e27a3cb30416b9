/*
 * Builds small flowchart graphs and checks how a graph keeps, finds, removes and draws its boxes.
 * Each test makes its own clsGraf and fills it through AddBox, whose returned pointer serves to
 * compare or change the box while the graph still holds it. Drawing is judged by the text log of a
 * RecordingCanvas, where the order of entries is the order of drawing. The table of box classes is
 * reached through static functions, so it does not belong to a single graph as the other state
 * does.
 */
#include "FlowChartTestSupport.h"
#include "RecordingCanvas.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace flowchart_test;
using quilbase::clsCStrings;
using quilbase::clsString;
using quilbase::clsStrings;

TEST(clsGrafTest, KeepsBoxesInInsertionOrderAndFindsTheFirstOfANameIgnoringCase)
{
    clsGraf graf(nullptr);
    clsBox* first = AddBox(graf, "A");
    clsBox* second = AddBox(graf, "a");
    clsBox* other = AddBox(graf, "B");
    ASSERT_EQ(graf.GetBoxCount(), 3);
    EXPECT_EQ(graf.GetBox(0), first);
    EXPECT_EQ(graf.GetBox(2), other);
    EXPECT_EQ(graf.GetBox(-1), nullptr);
    EXPECT_EQ(graf.GetBox(3), nullptr);
    EXPECT_EQ(graf.GetBox(clsString("a")), first);
    EXPECT_EQ(graf.GetBox(clsString("missing")), nullptr);

    EXPECT_EQ(graf.RemoveBox("missing"), 0);
    // Only the first match goes: "A" is removed, "a" moves to index 0 and "B" to index 1. The
    // result equals the number of boxes left, while 0 above means that no name matched.
    EXPECT_EQ(graf.RemoveBox("a"), 2);
    EXPECT_EQ(graf.GetBox(0), second);
    EXPECT_EQ(graf.GetBox(1), other);
}

TEST(clsGrafTest, RemovingABoxLeavesNoLinkToItAndComputeNeverReachesIt)
{
    clsGraf graf(nullptr);
    clsBox* a = AddBox(graf, "A");
    clsBox* b = AddBox(graf, "B");
    clsBox* c = AddBox(graf, "C");
    // These links make b a source and a target for both neighbours, so its removal has to clean
    // Links and BackLinks alike. Only the link from a to c may remain.
    a->AddLink(b);
    b->AddLink(a);
    c->AddLink(b);
    b->AddLink(c);
    a->AddLink(c);
    graf.Selected = b;

    // Destroys b, so the pointer must not be used from here on.
    EXPECT_EQ(graf.RemoveBox("b"), 2);
    EXPECT_EQ(graf.Selected, nullptr);
    for (const clsBox* box : {a, c}) {
        for (const clsBox::LinkList* list : {&box->Links, &box->BackLinks})
            for (const std::string& name : Names(*list)) EXPECT_NE(name, "B");
    }
    EXPECT_EQ(Names(a->Links), std::vector<std::string>{"C"});
    EXPECT_EQ(Names(c->BackLinks), std::vector<std::string>{"A"});
    // Under the sanitizer a link left behind would be a read of freed memory here.
    EXPECT_TRUE(graf.Compute("A", false, false));
    EXPECT_TRUE(graf.Compute("C", true, false));
    EXPECT_FALSE(graf.Compute("B", false, false));
}

TEST(clsGrafTest, FindBoxAtGivesTheTopmostBoxAndSkipsLockedOnesUnlessUnlocked)
{
    clsGraf graf(nullptr);
    clsBox* under = AddBox(graf, "under", {0, 0, 100, 100});
    clsBox* over = AddBox(graf, "over", {50, 50, 150, 150});
    EXPECT_EQ(graf.FindBoxAt(60, 60), over);
    EXPECT_EQ(graf.FindBoxAt(10, 10), under);
    // The right edge lies outside a box: under ends before x = 100, and over starts only at y =
    // 50.
    EXPECT_EQ(graf.FindBoxAt(100, 10), nullptr);
    EXPECT_EQ(graf.FindBoxAt(200, 200), nullptr);

    over->Locked = true;
    EXPECT_EQ(graf.FindBoxAt(60, 60), under);
    EXPECT_EQ(graf.FindBoxAt(120, 120), nullptr);
    graf.UnlockAll = true;
    EXPECT_EQ(graf.FindBoxAt(60, 60), over);
}

TEST(clsGrafTest, TheRegistryMakesTheFourStandardKindsByNameIgnoringCaseAndKeepsTheFirstFactory)
{
    EXPECT_TRUE(clsGraf::RegisterStandardBoxes());
    EXPECT_TRUE(clsGraf::RegisterStandardBoxes());
    const auto& types = clsGraf::BoxTypes();
    // Two registrations still leave four entries. The count is taken before this test registers a
    // type of its own further down.
    ASSERT_EQ(types.Count(), 4);
    const char* names[] = {"clsBoxRectangle", "clsBoxGroup", "clsBoxLine", "clsBoxPicture"};
    clsGraf graf(nullptr);
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(types.KeyAt(i).c_str(), names[i]);
        const std::unique_ptr<clsBox> box = clsGraf::CreateBox(&graf, clsString(names[i]).ToUpper());
        ASSERT_NE(box, nullptr);
        EXPECT_STREQ(box->ClassName(), names[i]);
        EXPECT_EQ(box->OwnerGraf, &graf);
    }
    EXPECT_EQ(clsGraf::CreateBox(&graf, "clsBoxNothing"), nullptr);
    EXPECT_EQ(clsGraf::CreateBox(&graf, ""), nullptr);

    // The name is already taken, so this factory, which would make a line, is ignored.
    clsGraf::RegisterBoxType("clsBoxRectangle", [](clsGraf* g) { return std::make_unique<clsBoxLine>(g); });
    EXPECT_STREQ(clsGraf::CreateBox(&graf, "clsBoxRectangle")->ClassName(), "clsBoxRectangle");
    clsGraf::RegisterBoxType("clsBoxFailing", [](clsGraf*) -> std::unique_ptr<clsBox> {
        throw std::runtime_error("no box");
    });
    // An exception thrown by a factory becomes a null result and does not reach the caller.
    EXPECT_EQ(clsGraf::CreateBox(&graf, "clsBoxFailing"), nullptr);
}

TEST(clsGrafTest, SnapsToTheCharacterGridAndLeavesAnAxisWithoutCellsUnchanged)
{
    clsGraf graf(nullptr);
    // 4 × 2100 / 97 + 1: one unit past the edge of the cell holding 100.
    EXPECT_EQ(graf.X2Chars(100), 4);
    EXPECT_EQ(graf.SnapX(100), 87);
    EXPECT_EQ(graf.SnapY(100), graf.Chars2Y(2));

    // Counts of 0 are worked out from the page size: a width of 500 gives 50 columns, while a
    // height of 8 is too small for even one row.
    graf.SetPageSize(500, 8, 0, 0);
    EXPECT_EQ(graf.HorizontalChars, 50);
    EXPECT_EQ(graf.VerticalChars, 0);
    // 25 × 50 / 500 gives column 2, and 2 × 500 / 50 + 1 gives 21.
    EXPECT_EQ(graf.SnapX(25), 21);
    EXPECT_EQ(graf.SnapY(5), 5);

    // Three ways to have no cells: an empty page, a negative one, and one too small to derive a
    // column or row from. Coordinates then pass through unchanged, as there is no cell size to
    // scale by.
    struct Case {
        int width, height, columns, rows;
    } const noCells[] = {{0, 0, 5, 5}, {-10, -10, 5, 5}, {5, 5, 0, 0}};
    for (const Case& c : noCells) {
        graf.SetPageSize(c.width, c.height, c.columns, c.rows);
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height);
        EXPECT_EQ(graf.SnapX(37), 37);
        EXPECT_EQ(graf.SnapY(41), 41);
        EXPECT_EQ(graf.X2Chars(37), 37);
        EXPECT_EQ(graf.Y2Chars(41), 41);
        EXPECT_EQ(graf.Chars2X(3), 3);
        EXPECT_EQ(graf.Chars2Y(4), 4);
    }
    // Brings back a page with cells, so that the unchanged 100 below is due to GridAlignTo alone.
    graf.SetPageSize(2100, 2970, 97, 66);
    graf.GridAlignTo = false;
    EXPECT_EQ(graf.SnapX(100), 100);
    EXPECT_EQ(graf.SnapY(100), 100);
}

TEST(clsGrafTest, MaxRightAndMaxBottomAreTheLargestPositiveEdges)
{
    clsGraf graf(nullptr);
    EXPECT_EQ(graf.MaxRight(), 0);
    EXPECT_EQ(graf.MaxBottom(), 0);
    // The right edge is -10 here, yet the result stays at 0, the same as for an empty graph.
    AddBox(graf, "neg", {-50, -50, -10, -20});
    EXPECT_EQ(graf.MaxRight(), 0);
    EXPECT_EQ(graf.MaxBottom(), 0);
    AddBox(graf, "a", {0, 0, 300, 40});
    AddBox(graf, "b", {10, 10, 200, 90});
    // The two maxima are independent: 300 comes from a and 90 from b.
    EXPECT_EQ(graf.MaxRight(), 300);
    EXPECT_EQ(graf.MaxBottom(), 90);
}

TEST(clsGrafTest, QueriesByClassMatchTheClassNameIgnoringCase)
{
    clsGraf graf(nullptr);
    AddBox(graf, "r1")->Script.AddCopy("one");
    AddBox<clsBoxLine>(graf, "l1");
    AddBox<clsBoxGroup>(graf, "g1");
    AddBox(graf, "r2");

    clsCStrings names;
    names.AddValue("kept");
    // Names go behind those already in the list, and the result counts the whole list: kept, r1
    // and r2 make 3.
    EXPECT_EQ(graf.GetNames("CLSBOXRECTANGLE", names), 3);
    EXPECT_EQ(names.Get(",").c_str(), std::string("kept,r1,r2"));

    clsGraf::ScriptCollection scripts;
    EXPECT_EQ(graf.GetScripts("clsboxrectangle", scripts), 2);
    // Collecting again adds both boxes a second time, so a name can occur more than once as a key.
    EXPECT_EQ(graf.GetScripts("clsboxrectangle", scripts), 4);
    ASSERT_NE(scripts.GetValueOf("r1"), nullptr);
    EXPECT_EQ(scripts.GetValueOf("r1")->ValueAt(0).c_str(), std::string("one"));
    // A copy: changing the box leaves the collected script alone.
    graf.GetBox(clsString("r1"))->Script.AddCopy("two");
    EXPECT_EQ(scripts.GetValueOf("r1")->Count(), 1);
}

TEST(clsGrafTest, ClearEmptiesTheGraphAndTheSelectionButANestedGraphKeepsItsGroup)
{
    clsGraf graf(nullptr);
    auto* group = AddBox<clsBoxGroup>(graf, "G");
    AddBox(*group->Graf, "inner");
    graf.Selected = group;
    EXPECT_EQ(group->Graf->Owner, group);
    group->Graf->Clear();
    EXPECT_EQ(group->Graf->GetBoxCount(), 0);
    EXPECT_EQ(group->Graf->Owner, group);
    // Destroys the group along with its nested graph, so group must not be used after this.
    graf.Clear();
    EXPECT_EQ(graf.GetBoxCount(), 0);
    EXPECT_EQ(graf.Selected, nullptr);
}

TEST(clsGrafTest, AnEmptyGraphDrawsOnlyTheWhitePage)
{
    RecordingCanvas canvas(96, 200, 100);
    // A brush colour left by the caller must not show on the page, which is logged as white.
    canvas.Brush.Color = clRed;
    clsGraf graf(nullptr);
    graf.SetPageSize(200, 100, 0, 0);
    graf.Draw(&canvas, true, true, true, true);
    EXPECT_EQ(canvas.log, std::vector<std::string>{"FillRect 0,0,200,100 ffffff"});
    canvas.log.clear();
    graf.Draw(&canvas, false, true, true, true);
    EXPECT_TRUE(canvas.log.empty());
}

TEST(clsGrafTest, LinksAreDrawnOverEveryBox)
{
    RecordingCanvas canvas(96, 400, 200);
    clsGraf graf(nullptr);
    graf.SetPageSize(400, 200, 0, 0);
    graf.GridAlignTo = false;
    clsBox* a = AddBox(graf, "A", {10, 10, 60, 60});
    clsBox* b = AddBox(graf, "B", {200, 10, 260, 60});
    a->AddLink(b);
    graf.Draw(&canvas, true, false, false, false);
    // -1 means not found, so the two assertions after the loop fail if the box or the link was
    // never drawn.
    int lastBoxFill = -1, firstLink = -1;
    for (int i = 0; i < static_cast<int>(canvas.log.size()); ++i) {
        if (canvas.log[i].rfind("FillRect 200,10,260,60", 0) == 0) lastBoxFill = i;
        if (canvas.log[i] == "Line 60,41-200,41 w1 ff0000") firstLink = i;
    }
    ASSERT_GE(lastBoxFill, 0);
    ASSERT_GE(firstLink, 0);
    EXPECT_LT(lastBoxFill, firstLink);
    EXPECT_EQ(canvas.Pen.Color, clBlack);
}
