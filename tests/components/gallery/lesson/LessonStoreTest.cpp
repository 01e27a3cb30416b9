// The lesson file: the rows a recording writes, unchanged pictures, ticks, options, the sound
// track, and files that do not load.
#include "LessonFixture.h"

#include <filesystem>

using namespace quilgrafica;
using quilbase::clsString;

namespace {

// The header for zero bytes of samples, as a string, so that tests can compare it with ReadAll or
// append sample bytes to it.
std::string EmptyWav()
{
    const std::vector<unsigned char> header = WaveFileHeader(0);
    return std::string(header.begin(), header.end());
}

// Counts the direct entries of the folder, without descending; a subfolder counts as one. The
// braces make the default-constructed iterator, which is the end of the range.
int FilesIn(const std::filesystem::path& folder)
{
    return static_cast<int>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

// The stream is a temporary, so it is flushed and closed when the statement ends and the file is
// complete when the control opens it next. Binary mode keeps the bytes as given.
void WriteBytes(const clsString& file, const std::string& bytes)
{
    std::ofstream(file.c_str(), std::ios::binary) << bytes;
}

} // namespace

using LessonStore = LessonFixture;

TEST_F(LessonStore, NewRecordingBeginsWithTheAudioFrameAndTheStartFrame)
{
    vorzel->Interval = 0;
    RecordAt({});
    const std::vector<FrameRow> rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].timer, 0);
    EXPECT_EQ(rows[0].type, "wav");
    EXPECT_GT(rows[0].frameBytes, 0);
    EXPECT_EQ(rows[1].timer, 1);
    EXPECT_EQ(rows[1].type, "mou");
    EXPECT_EQ(rows[1].frameBytes, 0);
    // No picture precedes the start frame, so it has nothing to link to.
    EXPECT_EQ(rows[1].linked, -1);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    EXPECT_FALSE(vorzel->LessonOpen());
    // The silent device recorded from the generated empty WAV and saved it back.
    const std::vector<std::string>& calls = Audio().Calls;
    // Splits the call log at StartRecording. "Open" is looked for only before that point and
    // "Save" only after it, so the order is tested as well as the presence. Without a
    // StartRecording the second search has an empty range and fails.
    const auto started = std::find(calls.begin(), calls.end(), "StartRecording");
    EXPECT_NE(std::find(calls.begin(), started, "Open"), started);
    EXPECT_NE(std::find(started, calls.end(), "Save"), calls.end());
}

TEST_F(LessonStore, UnchangedPictureIsStoredEmptyAndLinkedToThePreviousPicture)
{
    RecordAt({100, 200, 300, 400}, [this](int tick) {
        if (tick == 300) screen->fill = clBlue;
    });
    const std::vector<FrameRow> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    struct Case {
        int timer;
        bool stored;
        int linked;
    };
    // A stored picture links to its own row and an unchanged one to the row that holds its bytes.
    // The colour changes at tick 300, which is row 4, so ticks 100 and 200 link to row 2 and ticks
    // 300 and 400 to row 4.
    const Case expected[] = {{100, true, 2}, {200, false, 2}, {300, true, 4}, {400, false, 4}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].timer);
        // Rows 0 and 1 are the audio frame and the start frame, so the pictures begin at row 2.
        const FrameRow& row = rows[static_cast<size_t>(i) + 2];
        EXPECT_EQ(row.timer, expected[i].timer);
        EXPECT_EQ(row.type, "jpg");
        EXPECT_EQ(row.frameBytes > 0, expected[i].stored);
        EXPECT_EQ(row.linked, expected[i].linked);
    }
}

TEST_F(LessonStore, MouseOnlyFrameLinksToTheLastNewPictureAndKeepsThePointer)
{
    ASSERT_TRUE(vorzel->Open(true, false));
    PointAt(30, 20);
    // PushFrame returns the index of the new row. The second argument makes the difference between
    // a picture row and a pointer row: false here stores a "jpg", true below a "mou".
    EXPECT_EQ(vorzel->PushFrame(100, false, clsString(), 0, 0, 0, 0, 0, 0), 2);
    PointAt(35, 25);
    EXPECT_EQ(vorzel->PushFrame(150, true, clsString(), 0, 0, 0, 0, 0, 0), 3);
    vorzel->CloseOutput();
    const std::vector<FrameRow> rows = Rows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[3].type, "mou");
    EXPECT_EQ(rows[3].linked, 2);
    EXPECT_EQ(rows[2].mouseX, 30);
    EXPECT_EQ(rows[2].mouseY, 20);
    EXPECT_EQ(rows[3].mouseX, 35);
    EXPECT_EQ(rows[3].mouseY, 25);
}

TEST_F(LessonStore, WithoutARecordedControlFramesHoldOnlyThePointerPlace)
{
    vorzel->SetFrame(nullptr);
    ASSERT_TRUE(vorzel->Open(true, false));
    vorzel->PushFrame(100, false, clsString(), 0, 0, 0, 0, 0, 0);
    vorzel->CloseOutput();
    // With no control to capture there is no picture type and no bytes, and the pointer place
    // falls back to -1. The link still carries a row index.
    const FrameRow row = Rows().back();
    EXPECT_EQ(row.type, "");
    EXPECT_EQ(row.frameBytes, 0);
    EXPECT_EQ(row.mouseX, -1);
    EXPECT_EQ(row.linked, 2);
}

TEST_F(LessonStore, TickLastIsTheLargestTimer)
{
    EXPECT_EQ(vorzel->GetTickLast(), 0); // no lesson open
    ASSERT_TRUE(vorzel->Open(false, false));
    EXPECT_EQ(vorzel->GetTickLast(), 0); // empty table
    vorzel->CloseInput();
    ASSERT_TRUE(vorzel->Open(true, false));
    // The later push has the smaller timer, which separates the two getters: the last tick is the
    // maximum, 500, while the position follows the frame pushed last, 250.
    vorzel->PushFrame(500, true, clsString(), 0, 0, 0, 0, 0, 0);
    vorzel->PushFrame(250, true, clsString(), 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(vorzel->GetTickLast(), 500);
    EXPECT_EQ(vorzel->GetTickPosition(), 250);
}

TEST_F(LessonStore, PathsKeepTheirSlashes)
{
    vorzel->SetArchive("/tmp/lessons/uno.vzl");
    EXPECT_EQ(vorzel->GetArchive(), "/tmp/lessons/uno.vzl");
}

TEST_F(LessonStore, CodeAndTypeAreWrittenWithABackupOfThePreviousFile)
{
    RecordAt({100});
    // The bytes from before the change are kept, because the backup must equal them exactly.
    const std::string before = ReadAll(path);
    vorzel->Code = "";
    ASSERT_TRUE(vorzel->SetCodeAndType(AnsiString(path.c_str()), "", "corso"));
    EXPECT_EQ(vorzel->Code, "VORZEL"); // read back from the file
    // The lesson and one backup; a second backup or a leftover temporary file would break the
    // count.
    EXPECT_EQ(FilesIn(dir.path), 2);
    bool backupFound = false;
    // Directory order is unspecified, so the backup is found as the entry that is not the lesson
    // itself.
    for (const auto& entry : std::filesystem::directory_iterator(dir.path))
        if (entry.path() != std::filesystem::path(path.c_str())) backupFound = ReadAll(entry.path().c_str()) == before;
    EXPECT_TRUE(backupFound);

    // A second control shares no fields with the first, so what it reports must come from the
    // file. The three rows below are the audio, start and picture frames, untouched by the new
    // type.
    auto reader = NewControl();
    ASSERT_TRUE(reader->Open(false, true));
    EXPECT_EQ(reader->Code, "VORZEL");
    EXPECT_EQ(reader->Type, "corso");
    EXPECT_EQ(Rows().size(), 3u);
}

TEST_F(LessonStore, TheSoundTrackIsExportedReplacedAndKeptCompressed)
{
    RecordAt({100});
    const clsString wav = dir.File("out.wav");
    EXPECT_FALSE(vorzel->ExportAudio(wav)); // no lesson open
    // Playback leaves the lesson open when it ends, which is what lets the export on the next line
    // succeed.
    ASSERT_TRUE(vorzel->Play(0));
    ASSERT_TRUE(vorzel->ExportAudio(wav));
    EXPECT_EQ(ReadAll(wav), EmptyWav());

    // Sixty-four equal bytes compress well, so the size comparison at the end can tell compressed
    // storage from a plain copy.
    const std::string sound = EmptyWav() + std::string(64, '\x11');
    const clsString replacement = dir.File("new.wav");
    WriteBytes(replacement, sound);
    ASSERT_TRUE(vorzel->ReplaceAudio(replacement));
    auto reader = NewControl();
    ASSERT_TRUE(reader->Play(0));
    ASSERT_TRUE(reader->ExportAudio(wav));
    EXPECT_EQ(ReadAll(wav), sound);
    EXPECT_LT(Rows()[0].frameBytes, static_cast<int>(sound.size())); // stored compressed
}

TEST_F(LessonStore, APlainWavFrameIsUsedAsItIs)
{
    ASSERT_TRUE(vorzel->Open(false, false));
    const std::string sound = EmptyWav() + "plain";
    clsString raw;
    raw.SetBytes(sound.data(), static_cast<int>(sound.size()));
    // The row is built by hand with uncompressed bytes and an upper-case type, where a recording
    // writes "wav". Playing and exporting must accept both forms and give the bytes back
    // unchanged.
    AddRow(0, "WAV", raw, -1);
    vorzel->Lesson()->SaveToCurrentFile(false, false);
    ASSERT_TRUE(vorzel->Play(0));
    ASSERT_TRUE(vorzel->ExportAudio(dir.File("out.wav")));
    EXPECT_EQ(ReadAll(dir.File("out.wav")), sound);
    EXPECT_FALSE(Audio().OpenedFile.isEmpty());
}

TEST_F(LessonStore, AFileThatDoesNotLoadIsNeverSavedOver)
{
    // Each way into the lesson is tried in turn on this file. At the end its bytes must be the
    // same and it must still be alone in the folder, so no backup or export was written either.
    const std::string damaged = "not a lesson at all, just some bytes that are no archive";
    WriteBytes(path, damaged);
    EXPECT_FALSE(vorzel->Open(false, true));
    EXPECT_FALSE(vorzel->LessonOpen());
    EXPECT_EQ(vorzel->PushFrame(10, true, clsString(), 0, 0, 0, 0, 0, 0), -1);
    // Closing after a failed open is the risky step: saving the empty table here would replace the
    // file.
    vorzel->CloseOutput();
    EXPECT_FALSE(vorzel->SetCodeAndType(AnsiString(path.c_str()), "X", "Y"));
    EXPECT_FALSE(vorzel->Play(0));
    EXPECT_FALSE(vorzel->ExportFrames(dir.File("out")));
    vorzel->SetMode(lsRecording);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    EXPECT_EQ(ReadAll(path), damaged);
    EXPECT_EQ(FilesIn(dir.path), 1);
}

TEST_F(LessonStore, AMissingLessonIsNeitherPlayedNorCreated)
{
    EXPECT_FALSE(vorzel->Play(0));
    EXPECT_FALSE(vorzel->ExportFrames(dir.File("out")));
    vorzel->SetMode(lsPlaying);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    vorzel->ExportTo = AnsiString(dir.File("out").c_str());
    vorzel->SetMode(lsExporting);
    EXPECT_EQ(vorzel->GetMode(), lsWaiting);
    // The refused calls leave no trace, neither an empty lesson nor export files.
    EXPECT_EQ(FilesIn(dir.path), 0);
}

TEST_F(LessonStore, ALessonReadsOnlyWithItsKey)
{
    RecordAt({100});
    auto reader = NewControl();
    reader->Key = 12345;
    EXPECT_FALSE(reader->Open(false, true));
    // The same control opens the lesson once the key is right, so the failed attempt leaves
    // nothing behind that blocks a later one.
    reader->Key = TQuilVorzel::kDefaultKey;
    EXPECT_TRUE(reader->Open(false, true));
}

TEST_F(LessonStore, RecordingAgainKeepsTheOldFramesAndStartsItsTicksAtZero)
{
    RecordAt({100});
    RecordAt({50});
    const std::vector<FrameRow> rows = Rows();
    ASSERT_EQ(rows.size(), 6u);
    std::vector<int> timers;
    for (const FrameRow& row : rows) timers.push_back(row.timer);
    // Each recording adds an audio, a start and a picture row. The rows come in timer order, so
    // the two recordings are interleaved and the second one's picture at 50 stands before the
    // first one's at 100.
    EXPECT_EQ(timers, (std::vector<int>{0, 0, 1, 1, 50, 100}));
    // The second start frame does not link to the first recording's picture.
    EXPECT_EQ(rows[3].type, "mou");
    EXPECT_EQ(rows[3].linked, -1);
}
