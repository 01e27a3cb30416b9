// Recording on the timer with pauses, playback from a tick with pause, resume and stop, the
// export of every frame, and a control deleted while its loop runs.
#include "LessonFixture.h"
#include "Patience.h"

#include <QTest>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <map>

using namespace quilgrafica;
using quilbase::clsString;

namespace {

bool Called(const TSilentAudioDevice& device, const char* call)
{
    return std::find(device.Calls.begin(), device.Calls.end(), call) != device.Calls.end();
}

// Keeps the picture times and drops the audio and start frames, which have other types. The
// comparison is case-sensitive and matches what a recording writes.
std::vector<int> JpgTimers(const std::vector<FrameRow>& rows)
{
    std::vector<int> timers;
    for (const FrameRow& row : rows)
        if (row.type == "jpg") timers.push_back(row.timer);
    return timers;
}

} // namespace

// Adds to the lesson fixture a recorder of distinct pictures and a log of the frames shown,
// stamped with the fixture's clock. WatchFrames must be called before playback starts, or the log
// stays empty.
struct LessonTransport : LessonFixture {
    // A recording whose every picture is new.
    void RecordNewPictures(const std::vector<int>& ticks)
    {
        // The tick picks the middle colour byte: 1000 gives 100, 2500 gives 250, and 3000 gives
        // 300 % 256 = 44. Ticks within the same ten, or 2560 apart, would get the same colour and
        // so no new picture.
        RecordAt(ticks, [this](int tick) { screen->fill = static_cast<TColor>(0x000100 * (tick / 10 % 256)); });
    }
    // Holds the first number passed to OnShowFrame. Despite the handler's parameter name, the
    // tests find the frame's tick there: 2000, not row 3.
    std::vector<int> shown;
    std::map<int, int64_t> shownAt;
    // The second number of the event, which in the same way is the last tick of the lesson and not
    // a count of rows. It is -1 until a frame shows.
    int rowCount = -1;
    void WatchFrames(TQuilVorzel& control)
    {
        control.OnShowFrame = [this](TObject*, int row, int count) {
            shown.push_back(row);
            shownAt[row] = clock->now;
            rowCount = count;
        };
    }
};

TEST_F(LessonTransport, PausesAreLeftOutOfTheFrameTimes)
{
    clock->now = 50000;
    vorzel->SetMode(lsRecording);
    // Sets the clock to an offset from the start and runs one recording step by hand, so the times
    // are exact.
    const auto tickAt = [this](int at) {
        clock->now = 50000 + at;
        vorzel->RecordOnTimerExecute();
    };
    tickAt(100);
    vorzel->SetMode(lsPausing);
    tickAt(200);
    tickAt(3000);
    // A mode change takes effect at the next tick. The first pause therefore runs from the tick at
    // 200 to the tick at 5200, which is 5000, and the frame at 5300 gets time 300. The second runs
    // from 5400 to 6400, another 1000, so 6500 becomes 500.
    vorzel->SetMode(lsRestarting);
    tickAt(5200);
    EXPECT_EQ(vorzel->GetMode(), lsRecording);
    tickAt(5300);
    vorzel->SetMode(lsPausing);
    tickAt(5400);
    vorzel->SetMode(lsRestarting);
    tickAt(6400);
    tickAt(6500);
    vorzel->SetMode(lsStop);
    tickAt(6600);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    // The ticks that carry out a pause, a restart or the stop add no picture, so 200, 400 and 600
    // do not appear.
    EXPECT_EQ(JpgTimers(Rows()), (std::vector<int>{100, 300, 500}));
    const std::vector<std::string> expected = {"Pause", "Resume", "Pause", "Resume"};
    std::vector<std::string> pauses;
    for (const std::string& call : Audio().Calls)
        if (call == "Pause" || call == "Resume") pauses.push_back(call);
    EXPECT_EQ(pauses, expected);
}

TEST_F(LessonTransport, TheTimerRecordsAtItsIntervalAndItsNextTickAfterStopSaves)
{
    vorzel->Interval = 0;
    vorzel->SetMode(lsRecording);
    EXPECT_FALSE(vorzel->RecordingTimer()->isActive());
    vorzel->SetMode(lsStop);
    // With an interval of 0 the timer does not run, so the step that completes the stop has to be
    // made by hand.
    vorzel->RecordOnTimerExecute();

    // Recording into an existing lesson keeps its rows. With the two rows of the first run left in
    // place, the count would pass 2 at once, before the timer had ticked.
    std::filesystem::remove(path.c_str());
    vorzel->Interval = 5;
    vorzel->SetMode(lsRecording);
    ASSERT_TRUE(vorzel->RecordingTimer()->isActive());
    // However slowly the timer's ticks come on a busy machine.
    const auto recorded = [&] { return vorzel->Lesson()->SqlGetRowCount(vorzel->FramesCursor()); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return recorded() > 2; }, kEventPatienceMs));
    EXPECT_FALSE(std::filesystem::exists(path.c_str()) && Rows().size() > 2); // nothing saved while recording
    vorzel->SetMode(lsStop);
    // SetMode only asks for the stop; the wait runs the event loop so that the timer can tick once
    // more and finish it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return vorzel->GetMode() == lsWaiting; }, kEventPatienceMs));
    EXPECT_FALSE(vorzel->RecordingTimer()->isActive());
    EXPECT_GT(Rows().size(), 2u);
}

TEST_F(LessonTransport, PlayFromATickStartsAtTheFirstFrameAtOrAfterIt)
{
    RecordNewPictures({1000, 2000, 2500, 3000});
    WatchFrames(*vorzel);
    clock->now = 100000;
    ASSERT_TRUE(vorzel->Play(2000));
    EXPECT_EQ(shown, (std::vector<int>{2000, 2500, 3000}));
    EXPECT_EQ(rowCount, 3000);
    // Playback from 2000 shows that frame at once and ends with the one at 3000, so the clock
    // advances by 1000.
    EXPECT_EQ(clock->now, 101000);
    EXPECT_EQ(Audio().LastSeek, 2000);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
}

TEST_F(LessonTransport, PlayThroughTheModeShowsEveryFrameInTimeAndCanPlayAgain)
{
    RecordNewPictures({1000, 2000, 3000});
    WatchFrames(*vorzel);
    int started = 0, stopped = 0;
    vorzel->OnStartPlaying = [&](TObject*) { ++started; };
    vorzel->OnStopPlaying = [&](TObject*) { ++stopped; };
    clock->now = 100000;
    // The call returns after the whole lesson has played, which is why the mode is already back to
    // waiting on the next line.
    vorzel->SetMode(lsPlaying);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1000, 2000, 3000}));
    EXPECT_EQ(shownAt[2000], 102000);
    EXPECT_EQ(clock->now, 103000);
    vorzel->SetMode(lsPlaying);
    EXPECT_EQ(shown.size(), 10u);
    EXPECT_EQ(started, 2);
    EXPECT_EQ(stopped, 2);
    // The picture of the last frame stays on the control.
    ASSERT_NE(vorzel->CurrentPicture(), nullptr);
    EXPECT_EQ(vorzel->CurrentPicture()->Width(), 80);
}

TEST_F(LessonTransport, PauseResumeAndStopGoThroughTheMode)
{
    RecordNewPictures({1000, 2000, 2500, 3000});
    WatchFrames(*vorzel);
    int64_t pausedAt = 0;
    // Play does not return before the end, so the mode is changed from inside its waiting loop,
    // through the clock's sleep. The first branch runs once, as pausedAt is no longer zero
    // afterwards.
    clock->onSleep = [&](int) {
        if (!pausedAt && clock->now >= 101500) {
            pausedAt = clock->now;
            vorzel->SetMode(lsPausing);
        } else if (pausedAt && vorzel->GetMode() == lsPausing && clock->now >= pausedAt + 5000) {
            vorzel->SetMode(lsRestarting);
        }
    };
    clock->now = 100000;
    ASSERT_TRUE(vorzel->Play(0));
    // The frame waited for shows at once; the pause holds before the next one.
    EXPECT_EQ(shownAt[2000], 102000);
    // The frame was due at 102500 and the pause lasted 5000; the frame at 3000 moves by the same
    // amount.
    EXPECT_EQ(shownAt[2500], 107500);
    EXPECT_EQ(shownAt[3000], 108000);
    EXPECT_TRUE(Called(Audio(), "Pause"));
    EXPECT_TRUE(Called(Audio(), "Resume"));

    shown.clear();
    clock->onSleep = [&](int) {
        if (clock->now >= 201500) vorzel->SetMode(lsStop);
    };
    clock->now = 200000;
    ASSERT_TRUE(vorzel->Play(0));
    // The stop comes while 2000 is being waited for. That frame still shows, and 2500 and 3000 do
    // not.
    EXPECT_EQ(shown, (std::vector<int>{0, 1, 1000, 2000}));
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
}

TEST_F(LessonTransport, TickPositionPlaysFromTheTickOnlyWithALessonOpen)
{
    RecordNewPictures({1000, 2000});
    WatchFrames(*vorzel);
    vorzel->SetTickPosition(1000);
    EXPECT_TRUE(shown.empty());
    ASSERT_TRUE(vorzel->Open(false, true));
    vorzel->SetTickPosition(1000);
    EXPECT_EQ(shown, (std::vector<int>{1000, 2000}));
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
}

TEST_F(LessonTransport, ExportWritesEveryFrameToNumberedFilesWithThePointerDrawnIn)
{
    PointAt(20, 15);
    RecordAt({100, 200});
    const auto pointer = SquarePicture(6, Qt::blue);
    vorzel->SetMouseImage(pointer.get());
    const clsString stem = dir.File("lesson");
    vorzel->ExportTo = AnsiString(stem.c_str());
    vorzel->SetMode(lsExporting);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);

    const std::vector<unsigned char> header = WaveFileHeader(0);
    EXPECT_EQ(ReadAll(dir.File("lesson_000000.wav")), std::string(header.begin(), header.end()));
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        files += entry.path().filename().string().rfind("lesson_", 0) == 0;
    // One sound file and two pictures. The number in a name is the row index, so the start frame
    // leaves a gap at 000001.
    EXPECT_EQ(files, 3); // the start frame writes nothing
    for (const char* name : {"lesson_000002.jpg", "lesson_000003.jpg"}) { // the second repeats the first picture
        SCOPED_TRACE(name);
        const QImage picture(QString::fromLocal8Bit(dir.File(name).c_str()));
        ASSERT_EQ(picture.size(), QSize(80, 60));
        // The pointer is 6 pixels wide with its corner at (20, 15), so (22, 17) lies inside it and
        // (5, 5) on the plain picture. Limits replace exact colours because JPEG is lossy.
        EXPECT_GT(qBlue(picture.pixel(22, 17)), 180);
        EXPECT_LT(qRed(picture.pixel(22, 17)), 80);
        EXPECT_GT(qRed(picture.pixel(5, 5)), 180);
    }
}

enum class DeletedWhen { WaitingForAFrame, Paused, InTheFrameEvent, PlayingThroughTheMode, StartedByItsOwnClick };

class DeletedWhilePlaying : public LessonTransport, public ::testing::WithParamInterface<DeletedWhen> {};

TEST_P(DeletedWhilePlaying, TheControlIsNotTouchedAgain)
{
    RecordNewPictures({1000, 2000, 3000});
    // The test takes the ownership over, as it deletes the control itself and the fixture must not
    // do it again.
    TQuilVorzel* control = vorzel.release();
    bool scheduled = false;
    const auto deleteSoon = [&] {
        if (scheduled) return;
        scheduled = true;
        // A zero timer runs the delete from the event loop that playback keeps turning, not inside
        // the sleep callback. The flag keeps later sleeps from scheduling a second delete.
        QTimer::singleShot(0, [&] {
            delete control;
            control = nullptr;
        });
    };
    int framesAfter = 0;
    const DeletedWhen when = GetParam();
    control->OnShowFrame = [&control, &framesAfter, when](TObject*, int row, int) {
        if (!control) ++framesAfter;
        if (row == 2000 && when == DeletedWhen::InTheFrameEvent) {
            // Nothing of this handler is touched after the delete: it goes with the control.
            TQuilVorzel* doomed = control;
            control = nullptr;
            delete doomed;
        }
    };
    clock->onSleep = [&](int) {
        // Frame 1000 has shown by then and 2000 is being waited for. In the paused case frame 2000
        // still shows at 102000, and the delete follows from 103000 on.
        if (clock->now < 101500 || when == DeletedWhen::InTheFrameEvent) return;
        if (when == DeletedWhen::Paused) {
            if (control->GetMode() == lsPlaying) control->SetMode(lsPausing);
            if (clock->now >= 103000) deleteSoon(); // well inside the pause
            return;
        }
        deleteSoon();
    };
    clock->now = 100000;
    if (when == DeletedWhen::PlayingThroughTheMode) {
        control->SetMode(lsPlaying);
    } else if (when == DeletedWhen::StartedByItsOwnClick) {
        // The widget's release event is still on the stack when the control goes.
        control->OnClick = [&control](TObject*) { control->SetMode(lsPlaying); };
        QWidget* widget = control->Widget();
        QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
        // Delivers the deferred deletes that are still posted, so that objects waiting for the
        // click to unwind are gone before the checks.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } else {
        // Play reports false when the control did not survive to the end of the lesson.
        EXPECT_FALSE(control->Play(0));
    }
    // Proves that the delete did happen; without it a count of zero late frames would say nothing.
    EXPECT_EQ(control, nullptr);
    EXPECT_EQ(framesAfter, 0);
}

// An enumerator runs only if it is listed here, so a new moment of deletion must be added in both
// places.
INSTANTIATE_TEST_SUITE_P(Lesson, DeletedWhilePlaying,
                         ::testing::Values(DeletedWhen::WaitingForAFrame, DeletedWhen::Paused,
                                           DeletedWhen::InTheFrameEvent, DeletedWhen::PlayingThroughTheMode,
                                           DeletedWhen::StartedByItsOwnClick));
