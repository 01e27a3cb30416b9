// A lesson control on a driven clock and a silent sound device, the control it records, and
// readers of the lesson file as it lies on disk.
#pragma once

#include "QuilVorzel.h"
#include "TempDir.h"
#include "clsArchivio.h"

#include <QCursor>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Time moves only when the control sleeps or the test says so.
class FakeClock : public quilgrafica::TLessonClock {
public:
    int64_t now = 50000;
    // Called after each sleep, with the time slept; lets a test act while a loop waits.
    std::function<void(int)> onSleep;
    int64_t Now() override { return now; }
    void Sleep(int milliseconds) override
    {
        now += milliseconds;
        if (onSleep) onSleep(milliseconds);
    }
};

// The recorded control: one colour all over.
class Screen : public TCustomControl {
public:
    explicit Screen(TComponent* owner) : TCustomControl(owner) { SetBounds(0, 0, 80, 60); }
    TColor fill = clRed;
    void Paint(TCanvas& canvas) override
    {
        canvas.Brush.Color = fill;
        canvas.FillRect(ClientRect());
    }
};

struct FrameRow {
    int timer;
    std::string type;
    int frameBytes;
    int linked;
    int mouseX, mouseY, mouseFlags;
};

struct LessonFixture : ::testing::Test {
    TempDir dir;
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    std::vector<TSilentAudioDevice*> devices;
    std::unique_ptr<Screen> screen = std::make_unique<Screen>(nullptr);
    quilbase::clsString path = dir.File("lesson.vzl");
    std::unique_ptr<quilgrafica::TQuilVorzel> vorzel = NewControl();

    std::unique_ptr<quilgrafica::TQuilVorzel> NewControl()
    {
        auto control = std::make_unique<quilgrafica::TQuilVorzel>(nullptr, clock, [this] {
            auto device = std::make_unique<TSilentAudioDevice>();
            devices.push_back(device.get());
            return device;
        });
        control->SetFrame(screen.get());
        control->SetArchive(AnsiString(path.c_str()));
        return control;
    }
    TSilentAudioDevice& Audio() { return *devices.back(); }

    // The pointer over the recorded control, at control pixels.
    void PointAt(int x, int y) { QCursor::setPos(screen->Widget()->mapToGlobal(QPoint(x, y))); }

    // A recording with a picture frame at each lesson tick; the start is at clock 50000.
    void RecordAt(const std::vector<int>& ticks, const std::function<void(int)>& before = nullptr)
    {
        clock->now = 50000;
        vorzel->SetMode(quilgrafica::lsRecording);
        for (int tick : ticks) {
            if (before) before(tick);
            clock->now = 50000 + tick;
            vorzel->RecordOnTimerExecute();
        }
        vorzel->SetMode(quilgrafica::lsStop);
        vorzel->RecordOnTimerExecute();
    }

    // The rows of the lesson file in cursor order, read with its own archive object.
    std::vector<FrameRow> Rows(int key = quilgrafica::TQuilVorzel::kDefaultKey)
    {
        ortanis::clsArchivio archive;
        ortanis::clsArchivio::clsLoadArchive options;
        options.Key = key;
        std::vector<FrameRow> rows;
        if (archive.LoadArchive(path, options) != 1) return rows;
        const int cursor = archive.SqlQuery("select * from Frames order by Timer,idFrame",
                                            ortanis::clsArchivio::omQuery, quilbase::clsString());
        for (archive.SqlFirst(cursor); !archive.SqlEof(cursor); archive.SqlNext(cursor)) {
            const auto number = [&](const char* field) { return archive.SqlGetIntFieldByName(cursor, field, -1); };
            rows.push_back({number("Timer"), archive.SqlGetTextFieldByName(cursor, "Type", -1).c_str(),
                            archive.SqlGetTextFieldByName(cursor, "Frame", -1).Length(), number("LinkedFrame"),
                            number("MouseX"), number("MouseY"), number("MouseFlags")});
        }
        return rows;
    }

    // Appends a row to the open lesson's cursor, as another writer of the format would.
    void AddRow(int timer, const char* type, const quilbase::clsString& frame, int linked,
                std::vector<std::pair<const char*, int>> numbers = {}, const char* text = "")
    {
        ortanis::clsArchivio& lesson = *vorzel->Lesson();
        const int cursor = vorzel->FramesCursor();
        const int row = lesson.SqlNewDataRow(cursor, false);
        ASSERT_GE(row, 0);
        lesson.SqlSetIntFieldByName(cursor, "Timer", timer, -1);
        lesson.SqlSetTextFieldByName(cursor, "Type", type, -1);
        lesson.SqlSetTextFieldByName(cursor, "Frame", frame, -1);
        lesson.SqlSetTextFieldByName(cursor, "Text", text, -1);
        lesson.SqlSetIntFieldByName(cursor, "LinkedFrame", linked < -1 ? row : linked, -1);
        for (const auto& [field, value] : numbers) lesson.SqlSetIntFieldByName(cursor, field, value, -1);
    }
};

// The JPEG of a picture of one colour, compressed as the recorder stores it.
inline quilbase::clsString JpegFrame(int width, int height, Qt::GlobalColor colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    TJPEGImage jpeg;
    jpeg.SetImage(image);
    TMemoryStream stream;
    jpeg.SaveToStream(stream);
    quilbase::clsString bytes;
    bytes.SetBytes(stream.Memory(), stream.Size());
    return bytes.CompressLZ(false);
}

// An image control holding a square of one colour: a pointer or a click marker.
inline std::unique_ptr<TImage> SquarePicture(int size, Qt::GlobalColor colour)
{
    auto image = std::make_unique<TImage>(nullptr);
    QImage pixels(size, size, QImage::Format_RGB32);
    pixels.fill(colour);
    auto bitmap = std::make_unique<TBitmap>();
    bitmap->SetImage(pixels);
    image->Picture.SetGraphic(std::move(bitmap));
    return image;
}
