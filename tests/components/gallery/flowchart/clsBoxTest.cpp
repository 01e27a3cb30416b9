/*
 * Checks boxes and the graph that holds them without the chart control: placing, hit testing,
 * computing along links and drawing. Compute starts at a named box, runs the boxes it links to
 * first, or those in its back-links when going backward, and leaves 2 for success or 3 for failure
 * in State. Probe boxes write to a shared journal, which gives the order of a run. The drawing
 * tests read pixels from a recording canvas as well as its log of calls, which is cleared where an
 * earlier drawing would otherwise be counted.
 */
#include "FlowChartTestSupport.h"
#include "RecordingCanvas.h"
#include "TempDir.h"

#include <gtest/gtest.h>

using namespace flowchart_test;
using quilbase::clsString;

namespace {

struct Point {
    int x, y;
};

} // namespace

TEST(clsBoxTest, SetPositionKeepsTheSizeForZeroAndTheEdgeForANegativeSize)
{
    // Size 0 keeps the old 5 x 7: 10 + 5 = 15 and 20 + 7 = 27. A negative size leaves right and
    // bottom at 5 and 7, even though the left edge has moved past them to 10. A positive size
    // counts from the new corner: 10 + 30 = 40.
    struct Case {
        int width, height;
        TRect expected;
    } const cases[] = {
        {0, 0, {10, 20, 15, 27}},
        {-1, -1, {10, 20, 5, 7}},
        {30, 40, {10, 20, 40, 60}},
    };
    clsGraf graf(nullptr);
    for (const Case& c : cases) {
        clsBoxRectangle box(&graf);
        box.Frame = {0, 0, 5, 7};
        box.SetPosition(10, 20, c.width, c.height);
        EXPECT_EQ(std::vector<int>({box.Frame.Left, box.Frame.Top, box.Frame.Right, box.Frame.Bottom}),
                  std::vector<int>({c.expected.Left, c.expected.Top, c.expected.Right, c.expected.Bottom}))
            << c.width << "," << c.height;
    }
}

TEST(clsBoxTest, ANewBoxIsHitOnlyAtTheOrigin)
{
    clsBoxRectangle box(nullptr);
    EXPECT_TRUE(box.HitTest(0, 0));
    for (Point p : {Point{1, 0}, Point{0, 1}, Point{-1, 0}, Point{0, -1}}) EXPECT_FALSE(box.HitTest(p.x, p.y));
}

TEST(clsBoxTest, ALineIsHitNearItsSlantedCourseAndOnAStraightOneUpToItsFarEnd)
{
    // A slanted line has some tolerance, at least the 2.1 pixels of the first row and less than
    // 7.1. Level and upright lines have none: (25, 11) misses a line at y = 10 by one pixel. Their
    // far end is left out, so on the line down to 40, y = 39 hits and 40 does not.
    struct Case {
        TRect line;
        Point point;
        bool hit;
    } const cases[] = {
        {{0, 0, 100, 100}, {50, 53}, true},   // about 2.1 away
        {{0, 0, 100, 100}, {50, 60}, false},  // about 7.1 away
        {{0, 0, 100, 100}, {50, 50}, true},   // on the line
        {{0, 0, 100, 100}, {101, 101}, false}, // past both ends
        {{0, 10, 50, 10}, {0, 10}, true},
        {{0, 10, 50, 10}, {50, 10}, false},
        {{0, 10, 50, 10}, {25, 11}, false},
        {{5, 0, 5, 40}, {5, 39}, true},
        {{5, 0, 5, 40}, {5, 40}, false},
        // Drawn right to left or bottom to top: the same span, from the smaller end.
        {{50, 10, 0, 10}, {0, 10}, true},
        {{50, 10, 0, 10}, {50, 10}, false},
        {{5, 40, 5, 0}, {5, 0}, true},
        {{100, 100, 0, 0}, {50, 53}, true},
    };
    for (const Case& c : cases) {
        clsBoxLine line(nullptr);
        line.Frame = c.line;
        EXPECT_EQ(line.HitTest(c.point.x, c.point.y), c.hit)
            << c.line.Left << "," << c.line.Top << "-" << c.line.Right << "," << c.line.Bottom << " at "
            << c.point.x << "," << c.point.y;
    }
}

struct ComputeTest : ::testing::Test {
    clsGraf graf{nullptr};
    std::vector<std::string> journal;

    // The graph owns the box, so the pointer answered is good while graf keeps it. The probes
    // share one journal, which shows their order relative to one another.
    ProbeBox* Probe(const char* name)
    {
        ProbeBox* box = AddBox<ProbeBox>(graf, name);
        box->journal = &journal;
        return box;
    }
};

TEST_F(ComputeTest, LinkedBoxesAreComputedFirstAndAFailureStopsTheBoxThatNeedsThem)
{
    ProbeBox* a = Probe("A");
    ProbeBox* b = Probe("B");
    ProbeBox* c = Probe("C");
    // Links are followed in the order they were added, so B runs before C, and A comes last
    // because it needs both.
    a->AddLink(b);
    a->AddLink(c);
    EXPECT_TRUE(graf.Compute("A", false, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"execute B", "execute C", "execute A"}));
    EXPECT_EQ(a->State, 2);

    journal.clear();
    b->result = false;
    // The name is found whatever its case. B runs again despite the earlier success and fails, so
    // neither C nor A is executed, yet A is marked failed too.
    EXPECT_FALSE(graf.Compute("a", false, false));
    EXPECT_EQ(journal, std::vector<std::string>{"execute B"});
    EXPECT_EQ(a->State, 3);
    EXPECT_EQ(b->State, 3);

    // Backward follows the back-links: B's only source is A.
    journal.clear();
    b->result = true;
    EXPECT_TRUE(graf.Compute("B", true, false));
    EXPECT_EQ(journal, (std::vector<std::string>{"execute A", "execute B"}));
}

TEST_F(ComputeTest, ResetCallsResetInPlaceOfExecuteOnEveryBoxReached)
{
    ProbeBox* a = Probe("A");
    ProbeBox* b = Probe("B");
    a->AddLink(b);
    // Reset answers nothing, so this false cannot stop the run and both boxes end in state 2.
    b->result = false;
    EXPECT_TRUE(graf.Compute("A", false, true));
    EXPECT_EQ(journal, (std::vector<std::string>{"reset B", "reset A"}));
    EXPECT_EQ(a->State, 2);
    EXPECT_EQ(b->State, 2);
    EXPECT_FALSE(graf.Compute("nobody", false, true));
}

TEST_F(ComputeTest, ALinkCycleEndsWithTheBoxesFailedInsteadOfRecursing)
{
    ProbeBox* a = Probe("A");
    ProbeBox* b = Probe("B");
    ProbeBox* c = Probe("C");
    a->AddLink(b);
    b->AddLink(c);
    c->AddLink(a);
    // A needs B, B needs C and C needs A, so none can go first: nothing is executed and all three
    // end as failed.
    EXPECT_FALSE(graf.Compute("A", false, false));
    EXPECT_TRUE(journal.empty());
    for (const ProbeBox* box : {a, b, c}) EXPECT_EQ(box->State, 3);

    ProbeBox* self = Probe("S");
    self->AddLink(self);
    EXPECT_FALSE(graf.Compute("S", false, false));
    // AddLink enters the back-link as well, so S also needs itself backward, and reset mode gives
    // no way round it.
    EXPECT_FALSE(graf.Compute("S", true, true));
    EXPECT_EQ(self->State, 3);
}

TEST(clsBoxTest, ABoxLinksToOneBoxOfANameInEachList)
{
    clsGraf graf(nullptr);
    clsBox* source = AddBox(graf, "S");
    clsBox* first = AddBox(graf, "");
    clsBox* second = AddBox(graf, "");
    source->AddLink(first);
    // Both targets have the empty name and the list already holds one, so second is ignored.
    source->AddLink(second);
    source->AddLink(nullptr);
    source->AddBackLink(nullptr);
    ASSERT_EQ(source->Links.Count(), 1);
    EXPECT_EQ(source->Links.GetValue(0), first);
    EXPECT_EQ(first->BackLinks.Count(), 1);
    // The ignored link leaves no back-link that backward computing could follow.
    EXPECT_EQ(second->BackLinks.Count(), 0);
}

namespace {

struct DrawTest : ::testing::Test {
    RecordingCanvas canvas{96, 300, 200};
    clsGraf graf{nullptr};

    DrawTest()
    {
        // The page is as large as the canvas, so box coordinates serve directly as pixel
        // positions.
        graf.SetPageSize(300, 200, 0, 0);
        graf.GridAlignTo = false;
    }
    // The recording canvas draws on an image.
    TColor Pixel(int x, int y) const
    {
        // The static_cast checks nothing and holds as long as the painter's device really is a
        // QImage.
        return QColorToColor(static_cast<const QImage*>(canvas.Painter()->device())->pixelColor(x, y));
    }
};

} // namespace

TEST_F(DrawTest, ABoxShowsItsFillBorderAndShadowAndALinkItsTwoEnds)
{
    clsBox* a = AddBox(graf, "A", {20, 20, 100, 80});
    clsBox* b = AddBox(graf, "B", {180, 20, 260, 80});
    a->FillColor = clYellow;
    a->AddLink(b);
    graf.Draw(&canvas, true, false, false, false);

    EXPECT_EQ(Pixel(60, 50), clYellow);      // fill
    EXPECT_EQ(Pixel(220, 50), clAqua);       // default fill
    EXPECT_EQ(Pixel(60, 20), clBlack);       // top border
    EXPECT_EQ(Pixel(20, 50), clBlack);       // left border
    // The link's source square covers y from 53 to 59 on this edge, so the shadow is sampled at
    // 60, just below it.
    EXPECT_EQ(Pixel(101, 60), clGray);       // shadow right of the box
    EXPECT_EQ(Pixel(60, 81), clGray);        // shadow below it
    EXPECT_EQ(Pixel(60, 100), clWhite);      // page
    // The link leaves A's right edge 2 × LinkSize below the middle and ends on B's left edge.
    EXPECT_EQ(Pixel(140, 56), clBlue);       // line
    // A's middle is y = 50 and LinkSize is 3, so the link runs at 50 + 6 = 56. The square reaches
    // 3 pixels to either side of (100, 56) and covers the shadow there.
    EXPECT_EQ(Pixel(101, 56), clRed);        // source square
    EXPECT_EQ(Pixel(179, 56), clBlue);       // target circle
}

TEST_F(DrawTest, TheSelectionOutlineAndTheStateFlags)
{
    clsBox* ok = AddBox(graf, "ok", {60, 60, 120, 100});
    clsBox* failed = AddBox(graf, "failed", {200, 60, 260, 100});
    ok->State = 2;
    failed->State = 3;
    graf.Selected = ok;
    graf.Draw(&canvas, true, false, false, true);
    // Outline 2 × ShadowWidth outside the box.
    EXPECT_EQ(Pixel(90, 54), clBlue);
    // A green flag above the corner, a red one left of it.
    EXPECT_EQ(Pixel(50, 35), clLime);
    EXPECT_EQ(Pixel(175, 70), clRed);
    // Without clearing, the calls of the first drawing would still be found. The second one passes
    // false for the flags and must fill no rectangle starting at x = 42.
    canvas.log.clear();
    graf.Draw(&canvas, true, false, false, false);
    EXPECT_TRUE(canvas.Calls("FillRect 42,").empty());
}

TEST_F(DrawTest, NameAndTextAreShownAsAsked)
{
    clsBox* box = AddBox(graf, "A", {20, 20, 200, 120});
    box->Text = "B";
    struct Case {
        bool showName, showText;
        std::vector<std::string> texts;
    } const cases[] = {
        {true, true, {"A", "B"}},
        {false, true, {"B"}},
        {true, false, {"A"}},
        {false, false, {}},
    };
    for (const Case& c : cases) {
        canvas.log.clear();
        graf.Draw(&canvas, true, c.showName, c.showText, false);
        std::vector<std::string> texts;
        for (const std::string& call : canvas.Calls("TextOut")) {
            const auto open = call.find('['), close = call.find(']');
            texts.push_back(call.substr(open + 1, close - open - 1));
        }
        EXPECT_EQ(texts, c.texts) << c.showName << c.showText;
        EXPECT_FALSE(canvas.Calls("FillRect 20,20,").empty());
    }
}

TEST_F(DrawTest, TwoOppositeLinksRunApartOnEitherSideOfTheCentreLine)
{
    clsBox* top = AddBox(graf, "T", {100, 10, 160, 50});
    clsBox* bottom = AddBox(graf, "U", {100, 120, 160, 160});
    top->AddLink(bottom);
    bottom->AddLink(top);
    RecordingCanvas recorder;
    // The direction decides the side: the link going down runs at 130 + 6 = 136, the one going up
    // at 130 - 6 = 124, so they do not cover each other.
    top->DrawLinks(&recorder, &graf);
    bottom->DrawLinks(&recorder, &graf);
    // The centre line is x = 130; LinkSize 3 puts them 6 to either side.
    EXPECT_EQ(recorder.Calls("Line"),
              (std::vector<std::string>{"Line 136,50-136,120 w1 ff0000", "Line 124,120-124,50 w1 ff0000"}));
    // The square marks where a link starts and the circle where it ends, both reaching 3 to either
    // side: 136 - 3 = 133 and 136 + 3 = 139. Colours are logged with blue first, so 0000ff is red.
    EXPECT_EQ(recorder.Calls("FillRect"),
              (std::vector<std::string>{"FillRect 133,47,139,53 0000ff", "FillRect 121,117,127,123 0000ff"}));
    EXPECT_EQ(recorder.Calls("Ellipse"), (std::vector<std::string>{"Ellipse 133,117,139,123", "Ellipse 121,47,127,53"}));
}

TEST_F(DrawTest, APictureBoxStretchesItsFileAndStaysARectangleWithoutOne)
{
    TempDir dir;
    TBitmap bitmap(4, 4);
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    bitmap.SetImage(red);
    ASSERT_TRUE(bitmap.SaveToFile(ToAnsiString(dir.File("red.bmp"))));

    auto* picture = AddBox<clsBoxPicture>(graf, "P", {20, 20, 100, 80});
    picture->PictureFile = dir.File("red.bmp");
    graf.Draw(&canvas, true, false, false, false);
    EXPECT_EQ(canvas.Calls("StretchDraw"), std::vector<std::string>{"StretchDraw 20,20,100,80"});
    EXPECT_EQ(Pixel(60, 50), clRed);

    // red.txt holds the same bitmap under another extension, so it is the name that rules it out,
    // not the contents. The picture shown before must go as well, leaving the box's own fill.
    for (const char* name : {"missing.bmp", "red.txt"}) {
        if (std::string(name) == "red.txt") std::filesystem::copy_file(dir.path / "red.bmp", dir.path / "red.txt");
        picture->PictureFile = dir.File(name);
        canvas.log.clear();
        graf.Draw(&canvas, true, false, false, false);
        EXPECT_TRUE(canvas.Calls("StretchDraw").empty()) << name;
        EXPECT_EQ(Pixel(60, 50), clAqua) << name;
    }
}
