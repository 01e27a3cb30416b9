/*
 * Checks a chart that draws series of points on scaled axes, mostly by painting it onto a
 * RecordingCanvas and comparing the logged strokes. A test gives the axes a range, adds a serie
 * and its values, and paints; values go to the selected serie, so the order of those calls
 * matters. An OnDrawPoint handler can take over the drawing and then receives the projected
 * coordinates, which lets tests check the projection without strokes. Axis 0 runs across and axis
 * 1 runs up.
 */
#include "QuilGraphic.h"

#include "RecordingCanvas.h"
#include "SysUtils.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace quilgrafica;

namespace {

struct QuilGraphicTest : ::testing::Test {
    TQuilGraphic chart{nullptr};

    // All expected pixels below follow from this 200 by 100 size. Changing it means recomputing
    // them.
    QuilGraphicTest() { chart.SetBounds(0, 0, 200, 100); }

    // Sets just the upper ends. The lower ends stay at their initial zero, which the expected
    // positions rely on.
    void Scale(double maxX, double maxY)
    {
        chart.SetMaxValue(0, maxX);
        chart.SetMaxValue(1, maxY);
    }
    std::vector<std::string> Paint()
    {
        RecordingCanvas canvas;
        chart.Paint(canvas);
        return canvas.log;
    }
    static std::vector<std::string> Lines(const std::vector<std::string>& log)
    {
        std::vector<std::string> lines;
        for (const std::string& call : log)
            if (call.rfind("Line ", 0) == 0) lines.push_back(call.substr(5, call.find(' ', 5) - 5));
        return lines;
    }
    static bool Has(const std::vector<std::string>& items, const std::string& item)
    {
        return std::find(items.begin(), items.end(), item) != items.end();
    }
};

// Holds what a point handler receives: the point itself, the previous point, the axis origin and
// the axis end, all in pixels.
struct DrawnPoint {
    int serie, index, x, y, oldx, oldy, xo, yo, xe, ye;
};

} // namespace

TEST_F(QuilGraphicTest, PlotsInsideNinetyFivePercentWithTheYAxisRunningUp)
{
    Scale(10, 100);
    chart.AddSerie("a");
    chart.AddValue(0, 0, 0, "start");
    chart.AddValue(10, 100, 0, "end");
    const TQuilGraphicSerie& serie = *chart.GetSerie(0);
    const auto lines = Lines(Paint());

    // The 5 percent left free is split between both sides: 2.5 percent of 200 is 5, so x runs from
    // 5 to 195. For y it is 2.5 of 100, and the ends 97.5 and 2.5 are cut to 97 and 2.
    EXPECT_EQ(chart.Project(serie, 0, 0), 5);
    EXPECT_EQ(chart.Project(serie, 0, 10), 195);
    EXPECT_EQ(chart.Project(serie, 1, 0), 97);
    EXPECT_EQ(chart.Project(serie, 1, 100), 2);
    EXPECT_TRUE(Has(lines, "5,97-5,2")) << "y axis";
    EXPECT_TRUE(Has(lines, "5,97-195,97")) << "x axis";
    EXPECT_TRUE(Has(lines, "195,97-185,92")) << "x arrowhead";
    EXPECT_TRUE(Has(lines, "5,2-0,12")) << "y arrowhead";
    EXPECT_TRUE(Has(lines, "5,97-195,2")) << "the serie";
    EXPECT_EQ(serie.MaxValues[1], 100);
    EXPECT_EQ(serie.MinValues[0], 0);

    // The real widget paints the same line: a dark pixel in the middle of the serie.
    chart.Widget()->resize(200, 100);
    const QImage shown = chart.Widget()->grab().toImage();
    // The line from 5,97 to 195,2 passes x = 100 at 49.5, so either row may hold the dark pixel
    // and the darker one is tested. At x = 150 the line is near y = 24, which leaves 150,80 white.
    EXPECT_LT(std::min(qGray(shown.pixel(100, 49)), qGray(shown.pixel(100, 50))), 128);
    EXPECT_EQ(qGray(shown.pixel(150, 80)), 255);
}

TEST_F(QuilGraphicTest, LabelLinesOfTheYAxisGiveOneMoreTickWrittenWithoutTrailingZeros)
{
    Scale(10, 10);
    // The number of labels sets the number of divisions, but their text isn't written. Four labels
    // divide 0 to 10 into steps of 2.5, which gives five ticks with both ends. Labels on the x
    // axis add neither ticks nor text.
    chart.SetLabels(1, {"a", "b", "c", "d"});
    chart.SetLabels(0, {"never", "drawn"});
    chart.AddSerie("a");
    RecordingCanvas canvas;
    chart.Paint(canvas);

    std::vector<std::string> texts;
    for (const std::string& call : canvas.log) {
        const auto open = call.find('[');
        if (open != std::string::npos) texts.push_back(call.substr(open + 1, call.find(']') - open - 1));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"0", "2.5", "5", "7.5", "10"}));
    const auto lines = Lines(canvas.log);
    // Ticks across the y axis at 0, 1/4 ... of the y range: 97, 73.75, 50, 26.25, 2.5.
    for (const char* tick : {"2,97-8,97", "2,73-8,73", "2,50-8,50", "2,26-8,26", "2,2-8,2"})
        EXPECT_TRUE(Has(lines, tick)) << tick;
}

TEST_F(QuilGraphicTest, ANewChartPaintsOnlyItsBackground)
{
    const auto log = Paint();
    ASSERT_EQ(log.size(), 1u);
    // Axes are drawn along with a serie, so without one the background fill is the whole log.
    EXPECT_EQ(log[0], "FillRect 0,0,200,100 ffffff");
}

TEST_F(QuilGraphicTest, WithoutARangeEveryPointFallsOnPixelZero)
{
    // Scale is not called, so the minimum and maximum are both zero and there is no range to
    // divide by. Points, axis origin and axis end all project to 0 instead.
    chart.AddSerie("flat");
    chart.AddValue(3, 4, 5, "");
    chart.AddValue(-7, 8, 9, "");
    std::vector<DrawnPoint> drawn;
    chart.OnDrawPoint = [&](TObject*, const TQuilGraphicSerie*, const TQuilGraphicPoint*, int index, TCanvas*, int x,
                            int y, int z, int oldx, int oldy, int, int xo, int yo, int, int xe, int ye, int) {
        EXPECT_EQ(z, 0);
        drawn.push_back({0, index, x, y, oldx, oldy, xo, yo, xe, ye});
    };
    Paint();
    ASSERT_EQ(drawn.size(), 2u);
    for (const DrawnPoint& p : drawn)
        EXPECT_EQ((std::vector<int>{p.x, p.y, p.oldx, p.oldy, p.xo, p.yo, p.xe, p.ye}), std::vector<int>(8, 0));
}

TEST_F(QuilGraphicTest, SeriesAndPointsGoToTheSelectedSerie)
{
    // The two results read differently: AddValue returns the number of points now in the serie, so
    // 0 means nothing was added, while AddSerie returns an index, so 0 is the first serie. Adding
    // a serie also selects it.
    EXPECT_EQ(chart.AddValue(1, 2, 3, "lost"), 0) << "no serie yet";
    EXPECT_EQ(chart.AddSerie("first"), 0);
    EXPECT_EQ(chart.AddSerie("first"), 1) << "names need not be unique";
    EXPECT_EQ(chart.GetSelectedSerie(), 1);
    EXPECT_EQ(chart.GetNumSeries(), 2);

    // Indexes outside the list leave the selection alone without raising an error; 1 is already
    // selected.
    for (int ignored : {-1, 2, 1}) {
        chart.SetSelectedSerie(ignored);
        EXPECT_EQ(chart.GetSelectedSerie(), 1) << ignored;
    }
    chart.SetSelectedSerie(0);
    EXPECT_EQ(chart.GetSelectedSerie(), 0);
    EXPECT_EQ(chart.AddValue(1, 2, 3, "p"), 1);
    EXPECT_EQ(chart.AddValue(new TQuilGraphicPoint(4, 5, 6, "q")), 2);
    EXPECT_EQ(chart.GetSerie(0)->Points.Count(), 2);
    EXPECT_EQ(chart.GetSerie(1)->Points.Count(), 0);
    EXPECT_EQ(chart.GetSerie(0)->Points.GetValue(1)->Label, "q");
    EXPECT_EQ(chart.GetSerie(0)->Graphic, &chart);
}

TEST_F(QuilGraphicTest, AxisIndexesOutsideZeroToTwoRaiseTheirMessages)
{
    struct Case {
        std::function<void()> call;
        const char* message;
    };
    const char* labels = "TQuilGraphic: invalid index for Labels array";
    const char* minimum = "TQuilGraphic: invalid index for MinValue array";
    const char* maximum = "TQuilGraphic: invalid index for MaxValue array";
    const Case cases[] = {
        {[&] { chart.SetLabels(3, {}); }, labels},       {[&] { chart.SetLabels(-1, {}); }, labels},
        {[&] { chart.SetMinValue(3, 1); }, minimum},     {[&] { chart.GetMinValue(-1); }, minimum},
        {[&] { chart.SetMaxValue(3, 1); }, maximum},     {[&] { chart.GetMaxValue(3); }, maximum},
    };
    for (const Case& c : cases) {
        try {
            c.call();
            // Reached only if the call raised nothing, which would otherwise pass unnoticed.
            ADD_FAILURE() << c.message;
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
    }
    // Reading labels with a bad index gives null, unlike setting them or using the minimum and
    // maximum, which raise. Callers of GetLabels have to check for it.
    EXPECT_EQ(chart.GetLabels(3), nullptr);
    EXPECT_EQ(chart.GetLabels(-1), nullptr);
    ASSERT_NE(chart.GetLabels(2), nullptr);
    chart.SetMinValue(2, -4);
    chart.SetMaxValue(2, 4);
    EXPECT_EQ(chart.GetMinValue(2), -4);
    EXPECT_EQ(chart.GetMaxValue(2), 4);
}

TEST_F(QuilGraphicTest, APointHandlerDrawsInsteadOfTheLinesAndTheLastSerieStaysSelected)
{
    Scale(10, 100);
    for (int s = 0; s < 3; ++s) {
        chart.AddSerie("s");
        // Serie s gets s + 1 points, so the three series have 1, 2 and 3, and a mix-up between
        // them shows in the list of calls.
        for (int j = 0; j <= s; ++j) chart.AddValue(j, 10 * j, 0, "");
    }
    chart.SetSelectedSerie(0);
    std::vector<std::pair<const TQuilGraphicSerie*, int>> calls;
    std::vector<DrawnPoint> drawn;
    chart.OnDrawPoint = [&](TObject* sender, const TQuilGraphicSerie* serie, const TQuilGraphicPoint*, int index,
                            TCanvas* canvas, int x, int y, int, int oldx, int oldy, int, int xo, int yo, int, int xe,
                            int ye, int) {
        EXPECT_EQ(sender, &chart);
        EXPECT_NE(canvas, nullptr);
        calls.emplace_back(serie, index);
        drawn.push_back({0, index, x, y, oldx, oldy, xo, yo, xe, ye});
    };
    const auto lines = Lines(Paint());

    const std::vector<std::pair<const TQuilGraphicSerie*, int>> expected{
        {chart.GetSerie(0), 0}, {chart.GetSerie(1), 0}, {chart.GetSerie(1), 1},
        {chart.GetSerie(2), 0}, {chart.GetSerie(2), 1}, {chart.GetSerie(2), 2}};
    EXPECT_EQ(calls, expected);
    // Painting moves the selection from serie 0 to the last one. Code that adds values after a
    // paint has to select its serie again.
    EXPECT_EQ(chart.GetSelectedSerie(), 2);
    // Only axes, arrowheads and no tick: six strokes a serie.
    EXPECT_EQ(lines.size(), 18u);
    // The previous point is handed on; the axis end follows the serie's own largest value.
    const DrawnPoint& last = drawn.back();
    // The last point is 2,20 on ranges of 10 and 100: x is 5 + 190 * 0.2 = 43, and y is 97.5 - 95
    // * 0.2 = 78.5, cut to 78. The one before, 1,10, gives 24,88. As 2 and 20 are also the serie's
    // largest values, the axis end falls on the same pixel.
    EXPECT_EQ((std::vector<int>{last.x, last.y, last.oldx, last.oldy}), (std::vector<int>{43, 78, 24, 88}));
    EXPECT_EQ((std::vector<int>{last.xo, last.yo, last.xe, last.ye}), (std::vector<int>{5, 97, 43, 78}));
}

TEST_F(QuilGraphicTest, OneChartPaintsAtATimeAndAFailingHandlerEndsOnlyItsPaint)
{
    TQuilGraphic other{nullptr};
    other.SetBounds(0, 0, 50, 50);
    RecordingCanvas otherCanvas;
    chart.AddSerie("a");
    chart.AddValue(1, 1, 1, "");
    // A second point is needed to show that the failure stops the paint: without the exception the
    // handler would run twice.
    chart.AddValue(2, 2, 2, "");
    int calls = 0;
    chart.OnDrawPoint = [&](TObject*, const TQuilGraphicSerie*, const TQuilGraphicPoint*, int, TCanvas*, int, int,
                            int, int, int, int, int, int, int, int, int, int) {
        ++calls;
        // Runs while the first chart is still painting. The busy flag is shared between charts, so
        // this call returns without drawing. It has to be cleared on failure too, or no chart
        // would paint again.
        other.Paint(otherCanvas);
        throw Exception("handler failed");
    };
    EXPECT_NO_THROW(Paint());
    EXPECT_EQ(calls, 1) << "the paint ended at the failure";
    EXPECT_TRUE(otherCanvas.log.empty()) << "the other chart waited";
    other.Paint(otherCanvas);
    EXPECT_FALSE(otherCanvas.log.empty()) << "the flag was cleared";
}
