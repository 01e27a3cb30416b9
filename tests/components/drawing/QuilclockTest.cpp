/*
 * Checks the clock, label and memo controls through their public state, their events and what the
 * label paints on a recording canvas. The clock tests share a fixture with two clocks under one
 * owner; linking a to b lets the starts, stops and ticks of a act on b. Time is moved by calling
 * Tick directly, so no test waits for a timer. Message boxes go to a presenter that the fixture
 * puts in before a test and takes out after it, so refusals can be compared as text.
 */
#include "Forms.h"
#include "Quilclock.h"
#include "Quillabel.h"
#include "Quilmemo.h"
#include "RecordingCanvas.h"
#include "Utilitiesgrafiche.h"

#include <QFontMetrics>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Writes down every message box instead of showing it.
class MessageLog : public TMessageBoxPresenter {
public:
    explicit MessageLog(std::vector<AnsiString>& shown) : shown_(shown) {}
    // Answers as if OK had been pressed, so the code under test goes on without waiting for a
    // user.
    int Show(const AnsiString& text, const AnsiString&, int) override
    {
        shown_.push_back(text);
        return IDOK;
    }

private:
    // A reference to the fixture's list, because the presenter itself is handed over to
    // Application. The list must outlive the presenter, which TearDown takes out before the
    // fixture's members go.
    std::vector<AnsiString>& shown_;
};

// The clocks are created with the address of owner, so owner must stay declared before them.
struct QuilclockTest : ::testing::Test {
    std::vector<AnsiString> messages;
    std::unique_ptr<TMessageBoxPresenter> previous;
    TComponent owner{nullptr};
    TQuilClock* a = new TQuilClock(&owner);
    TQuilClock* b = new TQuilClock(&owner);
    std::vector<std::string> events;

    // Setting a presenter hands back the one in place, which is kept so that TearDown can restore
    // it for the tests that follow.
    void SetUp() override { previous = Application->SetMessageBoxPresenter(std::make_unique<MessageLog>(messages)); }
    void TearDown() override { Application->SetMessageBoxPresenter(std::move(previous)); }

    // Both clocks write into the same events list, so a test can check the order of events between
    // them and not only their number.
    void Watch(TQuilClock* clock, const std::string& name)
    {
        clock->OnStart = [this, name](TObject*) { events.push_back(name + " start"); };
        clock->OnStop = [this, name](TObject*) { events.push_back(name + " stop"); };
    }
};

} // namespace

TEST_F(QuilclockTest, ShowsMinutesAndSeconds)
{
    EXPECT_EQ(a->Caption(), "05:00");
    // Minutes are not carried into hours: 3600 seconds show as 60:00. 75 seconds are one minute
    // and 15 seconds, both parts padded to two digits.
    const struct {
        int value;
        const char* text;
    } cases[] = {{0, "00:00"}, {75, "01:15"}, {3599, "59:59"}, {3600, "60:00"}, {300, "05:00"}};
    for (const auto& c : cases) {
        a->SetValue(c.value);
        EXPECT_EQ(a->Caption(), c.text);
        EXPECT_EQ(a->GetValue(), c.value);
    }
    a->SetCaption("fermo");
    // The last case left the value at 300, so this sets the same value again, and the caption
    // given by hand stays.
    a->SetValue(300);
    EXPECT_EQ(a->Caption(), "fermo");
}

TEST_F(QuilclockTest, CircularLinksAreRefused)
{
    a->SetLinkedClock(b);
    EXPECT_EQ(a->GetLinkedClock(), b);
    // A refused link leaves the old one as it was: b keeps none, and a, refused a link to itself,
    // keeps b. Each refusal shows one message, and a null link clears without any.
    b->SetLinkedClock(a);
    EXPECT_EQ(b->GetLinkedClock(), nullptr);
    a->SetLinkedClock(a);
    EXPECT_EQ(a->GetLinkedClock(), b);
    EXPECT_EQ(messages, (std::vector<AnsiString>{"Circular links are not allowed", "Circular links are not allowed"}));
    a->SetLinkedClock(nullptr);
    EXPECT_EQ(a->GetLinkedClock(), nullptr);
}

TEST_F(QuilclockTest, StartingOneClockStopsItsLinkAndSwitchHandsOver)
{
    Watch(a, "A");
    Watch(b, "B");
    a->SetLinkedClock(b);
    a->SetStarted(true);
    // The stop event of b comes although b was not running, and it follows the start event of a.
    EXPECT_EQ(events, (std::vector<std::string>{"A start", "B stop"}));
    EXPECT_TRUE(a->Timer()->isActive());
    EXPECT_FALSE(b->Timer()->isActive());
    events.clear();
    // On a running clock Switch adds its argument first, 300 + 5 = 305, then stops the clock and
    // starts the linked one.
    a->Switch(5);
    EXPECT_EQ(a->GetValue(), 305);
    EXPECT_FALSE(a->Started());
    EXPECT_TRUE(b->Started());
    EXPECT_EQ(events, (std::vector<std::string>{"A stop", "B start"}));
    events.clear();
    a->Switch(5); // a stopped clock only hands over
    EXPECT_EQ(a->GetValue(), 305);
    EXPECT_TRUE(a->Started());
    events.clear();
    // Stop reaches both clocks, the one that runs and the one that does not, and leaves the link
    // in place.
    a->Stop();
    EXPECT_EQ(events, (std::vector<std::string>{"A stop", "B stop"}));
    EXPECT_FALSE(a->Started());
    EXPECT_FALSE(b->Started());
    EXPECT_EQ(a->GetLinkedClock(), b);
}

TEST_F(QuilclockTest, TicksCountByStepAndStopAtALimitOnlyWithItsEvent)
{
    int ticks = 0, atMin = 0, atMax = 0;
    a->OnTick = [&](TObject* sender) {
        EXPECT_EQ(sender, a);
        ++ticks;
    };
    a->SetValue(2);
    a->Step = -1;
    a->Tick(); // not started: nothing
    EXPECT_EQ(a->GetValue(), 2);
    a->SetStarted(true);
    a->Tick();
    EXPECT_EQ(a->GetValue(), 1);
    a->Tick(); // reaches Min without a handler: passes freely
    a->Tick();
    EXPECT_EQ(a->GetValue(), -1);
    // With a handler the count from 1 to 0 raises OnTickToMin in place of OnTick, so ticks stays
    // at the 3 of the free steps above.
    a->OnTickToMin = [&](TObject*) { ++atMin; };
    a->SetValue(1);
    a->Tick();
    EXPECT_EQ(a->GetValue(), 0);
    EXPECT_EQ(atMin, 1);
    EXPECT_EQ(ticks, 3);

    a->Step = 10;
    a->OnTickToMax = [&](TObject*) { ++atMax; };
    a->SetValue(290);
    a->Tick(); // exactly Max is no overflow
    EXPECT_EQ(a->GetValue(), 300);
    EXPECT_EQ(atMax, 0);
    // One more step would give 310, beyond Max, so the value is held at 300 and the handler is
    // called. Min differs: its handler already runs when the value arrives at it.
    a->Tick();
    EXPECT_EQ(a->GetValue(), 300);
    EXPECT_EQ(atMax, 1);
}

TEST_F(QuilclockTest, AStoppedClockPassesItsTickToTheLinkedClock)
{
    a->SetLinkedClock(b);
    b->SetStarted(true);
    a->Tick();
    // The clock b goes from 300 to 301, one step beyond its Max, because it has no OnTickToMax
    // handler.
    EXPECT_EQ(b->GetValue(), 301);
    EXPECT_EQ(a->GetValue(), 300);
}

TEST_F(QuilclockTest, ADestroyedLinkedClockIsForgotten)
{
    a->SetLinkedClock(b);
    delete b;
    EXPECT_EQ(a->GetLinkedClock(), nullptr);
    // These calls would go through the link to the deleted clock if a still held it; getting
    // through them is the check.
    a->Tick();
    a->SetStarted(true);
}

TEST_F(QuilclockTest, SetGivesTheLimitsAndPassesThemOn)
{
    a->SetLinkedClock(b);
    a->Set(120, true, 600, 0, -1);
    EXPECT_EQ(a->Max, 600);
    EXPECT_EQ(a->Min, 0);
    EXPECT_EQ(a->GetValue(), 120);
    EXPECT_EQ(a->Step, -1);
    EXPECT_EQ(b->GetValue(), 120);
    // The linked clock takes the starting value 120 as its Max too, not the 600 given to a. The
    // step is passed on unchanged.
    EXPECT_EQ(b->Max, 120);
    EXPECT_EQ(b->Step, -1);
}

TEST(QuillabelTest, ShadowCopiesGoUnderTheCaptionInTheFontColour)
{
    TQuilLabel label(nullptr);
    label.Widget()->resize(200, 30);
    label.SetCaption("Titolo");
    label.Font.Color = clNavy;
    label.SetShadowColor(clGray);
    label.SetShadowWidth(3);
    label.SetAlignment(taRightJustify);
    RecordingCanvas canvas;
    label.Paint(canvas);
    const int x = 200 - canvas.TextWidth("Titolo");
    // Copy i is drawn i pixels right and i down, for i from 1 to the shadow width 3. The caption
    // is drawn before the copies and once more after them, so that it ends on top. Colours are
    // logged blue first: navy is 800000.
    EXPECT_EQ(canvas.log, (std::vector<std::string>{
                              "FillRect 0,0,200,30 " + RecordingCanvas::Hex(clBtnFace),
                              QString::asprintf("TextOut %d,0 [Titolo] 800000", x).toStdString(),
                              QString::asprintf("TextOut %d,1 [Titolo] 808080", x + 1).toStdString(),
                              QString::asprintf("TextOut %d,2 [Titolo] 808080", x + 2).toStdString(),
                              QString::asprintf("TextOut %d,3 [Titolo] 808080", x + 3).toStdString(),
                              QString::asprintf("TextOut %d,0 [Titolo] 800000", x).toStdString()}));
}

TEST(QuillabelTest, TilesItsPictureAndForgetsItWhenDestroyed)
{
    TComponent owner(nullptr);
    auto* label = new TQuilLabel(&owner);
    auto* image = new TImage(&owner);
    image->Picture.SetGraphic(std::make_unique<TBitmap>(100, 50));
    label->SetImage(image);
    label->SetTransparent(true);
    label->Widget()->resize(200, 30);
    RecordingCanvas canvas(96, 200, 30);
    label->Paint(canvas);
    // A picture 100 wide fills the 200 pixels in two tiles. One row is enough, as its height of 50
    // exceeds the 30 of the label.
    EXPECT_EQ(canvas.Calls("Draw"), (std::vector<std::string>{"Draw 0,0", "Draw 100,0"}));
    delete image;
    EXPECT_EQ(label->Image(), nullptr);
    // Painting in its own paint event still works without it.
    QImage shot = label->Widget()->grab().toImage();
    EXPECT_FALSE(shot.isNull());
}

TEST(QuilmemoTest, BoundsChangeWithoutMovingTheWindow)
{
    TQuilMemo memo(nullptr);
    memo.SetBoundsRect({10, 10, 110, 60});
    EXPECT_EQ(memo.Widget()->geometry(), QRect(10, 10, 100, 50));
    // Only the stored bounds change: BoundsRect reports the new rectangle while the widget keeps
    // its old place and size.
    memo.SetBoundsRectNoRefresh({20, 30, 220, 90});
    EXPECT_EQ(memo.BoundsRect().Left, 20);
    EXPECT_EQ(memo.BoundsRect().Bottom, 90);
    EXPECT_EQ(memo.Widget()->geometry(), QRect(10, 10, 100, 50));
    EXPECT_TRUE(memo.WantReturns());
    EXPECT_FALSE(memo.WantTabs());
    EXPECT_TRUE(memo.WordWrap());
    EXPECT_EQ(memo.ScrollBars(), ssNone);
    EXPECT_EQ(memo.Color(), clWindow);
    memo.SetText("riga uno\nriga due");
    EXPECT_EQ(memo.Text(), "riga uno\nriga due");
}

TEST(QuilmemoTest, TabStopsAreSetInDialogUnits)
{
    TQuilMemo memo(nullptr);
    EXPECT_EQ(SetTabStops(&memo, 16), 1);
    // A horizontal dialog unit is a quarter of the average character width, so 16 units are four
    // average characters. The cast below holds because the memo's widget is a QTextEdit.
    const double expected = 16 * QFontMetrics(memo.Widget()->font()).averageCharWidth() / 4.0;
    EXPECT_DOUBLE_EQ(static_cast<QTextEdit*>(memo.Widget())->tabStopDistance(), expected);
    EXPECT_EQ(SetTabStops(nullptr, 16), 0);
}
