// What one frame shows: linked pictures, the pointer with its trail and click marker, captions
// in their window, stretching and panning.
#include "LessonFixture.h"
#include "RecordingCanvas.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <algorithm>

using namespace quilgrafica;
using quilbase::clsString;

namespace {

// Compares whole log entries, so the coordinates must match exactly.
bool Logged(const RecordingCanvas& canvas, const std::string& call)
{
    return std::find(canvas.log.begin(), canvas.log.end(), call) != canvas.log.end();
}

QRgb Centre(const TGraphic* picture) { return picture->Image().pixel(picture->Width() / 2, picture->Height() / 2); }

} // namespace

// Sizes the control like the canvas it is painted on and opens an empty table, which each test
// fills with AddRow before showing rows from it. The pointer and marker images belong to the
// fixture; the control gets plain pointers to them.
struct LessonView : LessonFixture {
    std::unique_ptr<TImage> pointer = SquarePicture(4, Qt::blue);
    std::unique_ptr<TImage> marker = SquarePicture(10, Qt::green);

    void SetUp() override
    {
        vorzel->SetBounds(0, 0, 400, 300);
        vorzel->SetMouseImage(pointer.get());
        vorzel->SetMouseClickImage(marker.get());
        ASSERT_TRUE(vorzel->Open(false, false));
    }
    // Moves the cursor first, because ShowFrame takes no row and works on the current one. The
    // tick is independent of the row's own timer and matters for captions.
    void Show(int row, int tick = 0)
    {
        ASSERT_EQ(vorzel->Lesson()->SqlSetCurrentRow(vorzel->FramesCursor(), row), row);
        vorzel->ShowFrame(tick, clsString());
    }
    // Painting changes the control: it uses up a pending click marker and moves the trail
    // countdown. Call it once for each paint that a test means to count.
    std::unique_ptr<RecordingCanvas> Painted()
    {
        auto canvas = std::make_unique<RecordingCanvas>(96, 400, 300);
        vorzel->Paint(*canvas);
        return canvas;
    }
};

TEST_F(LessonView, LinkedPicturesPointerFramesAndClickMarkersShowAsRecorded)
{
    AddRow(10, "jpg", JpegFrame(80, 60, Qt::red), -2, {{"MouseX", 10}, {"MouseY", 10}});
    // Rows without bytes name the row whose picture they show: here row 0, and row 3 for the last
    // one, whose unknown type still gets both picture and pointer.
    AddRow(20, "jpg", clsString(), 0, {{"MouseX", 20}, {"MouseY", 24}, {"MouseFlags", 1}});
    AddRow(30, "mou", clsString(), 0, {{"MouseX", 30}, {"MouseY", 36}});
    AddRow(40, "JPG", JpegFrame(80, 60, Qt::blue), -2, {{"MouseX", 5}, {"MouseY", 5}});
    AddRow(50, "other", clsString(), 3, {{"MouseX", 40}, {"MouseY", 44}});

    Show(0);
    ASSERT_NE(vorzel->CurrentPicture(), nullptr);
    EXPECT_GT(qRed(Centre(vorzel->CurrentPicture())), 200);
    Show(1);
    EXPECT_GT(qRed(Centre(vorzel->CurrentPicture())), 200); // from the linked row
    EXPECT_TRUE(vorzel->ClickPending());
    auto canvas = Painted();
    // The marker is 10 pixels wide, so centring takes 5 off each coordinate: 20 - 5 = 15 and 24 -
    // 5 = 19. The pointer is drawn with its corner on the point itself.
    EXPECT_TRUE(Logged(*canvas, "Draw 15,19")); // the marker centred on (20, 24)
    EXPECT_TRUE(Logged(*canvas, "Draw 20,24")); // the pointer
    EXPECT_FALSE(vorzel->ClickPending());
    EXPECT_TRUE(Painted()->Calls("Draw 15,19").empty()); // a marker once per click

    Show(2);
    EXPECT_EQ(vorzel->PointerPosition().X, 30);
    EXPECT_GT(qRed(Centre(vorzel->CurrentPicture())), 200);
    Show(3);
    EXPECT_GT(qBlue(Centre(vorzel->CurrentPicture())), 200);
    Show(4);
    EXPECT_EQ(vorzel->PointerPosition().Y, 44);
    EXPECT_GT(qBlue(Centre(vorzel->CurrentPicture())), 200);
}

TEST_F(LessonView, StretchScalesThePointerWithThePicture)
{
    vorzel->Stretch = true;
    AddRow(10, "jpg", JpegFrame(800, 600, Qt::red), -2, {{"MouseX", 200}, {"MouseY", 100}});
    Show(0);
    auto canvas = Painted();
    EXPECT_TRUE(Logged(*canvas, "StretchDraw 0,0,400,300"));
    // The 800 by 600 picture is halved to fit 400 by 300, and the pointer at (200, 100) is halved
    // with it.
    EXPECT_TRUE(Logged(*canvas, "Draw 100,50"));
}

TEST_F(LessonView, TheTrailFollowsOnlyMovesOnBothAxes)
{
    struct Case {
        int x, y;
        const char* line; // null: no trail
        int countdown;    // after the paint
    };
    // A move is measured from the end of the last trail, not from the previous frame. The third
    // case differs from (250, 100) on both axes but shares x = 200 with the last trail's end, so
    // it draws nothing. The fourth starts its line from (200, 100). A trail sets the countdown to
    // 3 and each paint without one lowers it.
    const Case cases[] = {{200, 100, "Line 0,0-200,100", 3},
                          {250, 100, nullptr, 2},
                          {200, 140, nullptr, 1},
                          {300, 180, "Line 200,100-300,180", 3}};
    AddRow(10, "jpg", JpegFrame(400, 300, Qt::white), -2);
    for (int i = 0; i < 4; ++i) AddRow(20 + i, "mou", clsString(), 0, {{"MouseX", cases[i].x}, {"MouseY", cases[i].y}});
    Show(0);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        // Row 0 is the picture, so case i is in row i + 1.
        Show(i + 1);
        auto canvas = Painted();
        const std::vector<std::string> lines = canvas->Calls("Line ");
        if (cases[i].line) {
            ASSERT_EQ(lines.size(), 1u);
            // Tests the beginning of the entry, leaving what the canvas may log after the
            // coordinates open.
            EXPECT_EQ(lines[0].rfind(cases[i].line, 0), 0u) << lines[0];
        } else {
            EXPECT_TRUE(lines.empty());
        }
        EXPECT_EQ(vorzel->PointerCountdown(), cases[i].countdown);
    }
}

TEST_F(LessonView, ACaptionShowsInsideItsWindow)
{
    AddRow(0, "txt", clsString(), -1, {{"X", 10}, {"Y", 20}, {"W", 100}, {"H", 30}, {"TxtStart", 1000}, {"TxtTicks", 2000}});
    AddRow(500, "mou", clsString(), -1, {}, "Ciao");
    Show(0);
    const TRect rect = vorzel->CaptionRect();
    // The row gives a corner and a size, the control edges: 10 + 100 = 110 and 20 + 30 = 50.
    EXPECT_EQ(std::vector<int>({rect.Left, rect.Top, rect.Right, rect.Bottom}), std::vector<int>({10, 20, 110, 50}));
    struct Case {
        int tick;
        bool shown;
    };
    // The window starts at 1000 and lasts 2000, and both ends belong to it: 1000 and 3000 show the
    // text, 999 and 3001 do not.
    for (const Case& c : {Case{999, false}, Case{1000, true}, Case{3000, true}, Case{3001, false}}) {
        SCOPED_TRACE(c.tick);
        Show(1, c.tick);
        EXPECT_EQ(vorzel->CaptionShown().IsEmpty(), !c.shown);
    }
    Show(1, 2000);
    auto canvas = Painted();
    const bool drawn = std::any_of(canvas->log.begin(), canvas->log.end(),
                                   [](const std::string& call) { return call.find("Ciao") != std::string::npos; });
    EXPECT_TRUE(drawn);
}

TEST_F(LessonView, DraggingWithTheLeftButtonPansThePicture)
{
    AddRow(10, "jpg", JpegFrame(80, 60, Qt::red), -2);
    Show(0);
    QWidget* widget = vorzel->Widget();
    // Delivers the event to the widget directly and at once, without the event queue. The position
    // is given in widget and in global coordinates.
    const auto send = [widget](QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
    };
    send(QEvent::MouseButtonPress, {20, 20}, Qt::LeftButton, Qt::LeftButton);
    send(QEvent::MouseMove, {30, 25}, Qt::NoButton, Qt::LeftButton);
    // The picture moves by the distance dragged, from (20, 20) to (30, 25).
    EXPECT_EQ(vorzel->GetPicLeft(), 10);
    EXPECT_EQ(vorzel->GetPicTop(), 5);
    send(QEvent::MouseButtonRelease, {30, 25}, Qt::LeftButton, Qt::NoButton);
    EXPECT_TRUE(vorzel->ClickPending()); // a click asks for a marker
    // No button is held, so this move must not pan any further.
    send(QEvent::MouseMove, {60, 60}, Qt::NoButton, Qt::NoButton);
    EXPECT_EQ(vorzel->GetPicLeft(), 10);
    EXPECT_EQ(vorzel->GetPicTop(), 5);
    EXPECT_TRUE(Logged(*Painted(), "Draw 10,5"));
}

TEST_F(LessonView, ComponentsThatGoAreForgotten)
{
    vorzel->SetFrame(nullptr);
    auto recorded = std::make_unique<Screen>(nullptr);
    vorzel->SetFrame(recorded.get());
    // Both objects die while the control still refers to them. It must drop its pointers by
    // itself, or the getters below would return dangling ones.
    pointer.reset();
    recorded.reset();
    EXPECT_EQ(vorzel->GetMouseImage(), nullptr);
    EXPECT_EQ(vorzel->GetFrame(), nullptr);
}
