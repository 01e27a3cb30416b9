// TQuilVorzel records screen lessons and plays them back. A lesson is one archive file with a
// table "Frames", a row per instant ordered by Timer (milliseconds of lesson time, pauses left
// out): pictures of the recorded control as compressed JPEG ("jpg"; an unchanged picture is
// stored empty and linked to the row that holds it), pointer-only rows ("mou"), the whole sound
// track as one compressed WAV ("wav") and caption geometry ("txt"). LinkedFrame is a row number
// in the cursor "select * from Frames order by Timer,idFrame". The options "VORZEL_CODE" and
// "VORZEL_TYPE" describe the lesson.
#pragma once

#include "Controls.h"
#include "ExtCtrls.h"
#include "Graphics.h"
#include "MPlayer.h"
#include "clsCompress.h"
#include "clsMutex.h"
#include "clsString.h"

#include <cstdint>
#include <functional>
#include <memory>

class QTimer;

namespace ortanis {
class clsArchivio;
}

namespace quilgrafica {

enum lsModes { lsStop = 0, lsPlaying, lsRecording, lsWaiting, lsPausing, lsRestarting, lsExporting };
enum enCompressionTypes { COMPRESS_NONE = 0, COMPRESS_LZ_OLD, COMPRESS_LZ };

// Where lesson time comes from; tests hand the control one they drive.
class TLessonClock {
public:
    virtual ~TLessonClock() = default;
    // Milliseconds of a monotonic clock.
    virtual int64_t Now() = 0;
    virtual void Sleep(int milliseconds) = 0;
};

// The process clock of the base library.
class TProcessClock : public TLessonClock {
public:
    int64_t Now() override;
    void Sleep(int milliseconds) override;
};

class TQuilVorzel : public TCustomControl {
public:
    using TShowFrameEvent = std::function<void(TObject* sender, int row, int rowCount)>;
    using TAudioDeviceFactory = std::function<std::unique_ptr<TAudioDevice>()>;

    static constexpr int kDefaultKey = 0x5A4C5256;

    // A null clock is the process clock; without a factory the sound is the desktop's.
    explicit TQuilVorzel(TComponent* owner, std::shared_ptr<TLessonClock> clock = nullptr,
                         TAudioDeviceFactory audio = nullptr);
    ~TQuilVorzel() override;
    MIBO_CLASS_NAME(TQuilVorzel, TCustomControl)

    int Quality = 75;
    bool Stretch = false;
    enCompressionTypes Compression = COMPRESS_NONE; // not consulted: frames are always written compressed
    int Interval = 0;
    int MouseOnlyCount = 5; // not consulted
    AnsiString ExportTo;
    AnsiString Code = "VORZEL";
    int Key = kDefaultKey;
    AnsiString Type;
    TShowFrameEvent OnShowFrame;
    TNotifyEvent OnStartPlaying;
    TNotifyEvent OnStopPlaying;
    TNotifyEvent OnStartRecording;
    TNotifyEvent OnStopRecording;

    int GetPicTop() const { return picTop_; }
    int GetPicLeft() const { return picLeft_; }
    void SetPicTop(int value);
    void SetPicLeft(int value);
    const AnsiString& GetArchive() const { return archivePath_; }
    // Paths keep their "/".
    void SetArchive(const AnsiString& value) { archivePath_ = value; }
    // The control recorded and the pictures of the pointer and of a click; not owned, and
    // forgotten when they go.
    TWinControl* GetFrame() const { return frame_; }
    void SetFrame(TWinControl* frame);
    TImage* GetMouseImage() const { return mouseImage_; }
    void SetMouseImage(TImage* image);
    TImage* GetMouseClickImage() const { return mouseClickImage_; }
    void SetMouseClickImage(TImage* image);

    // ---- the lesson file ----
    // False, with no lesson open, when the file exists and does not load or a new one cannot be
    // written; a file that failed to load is never saved over.
    bool Open(bool ForRecording, bool KeepExisting, bool unused = false);
    bool SetCodeAndType(const AnsiString& archive, const AnsiString& code, const AnsiString& type);
    // The new row's number in the frames cursor, -1 when nothing was written.
    int PushFrame(int Timer, bool MouseOnly, const quilbase::clsString& Text, int X, int Y, int W, int H,
                  int TxtStart, int TxtTicks);
    void CloseInput();
    void CloseOutput();
    bool ReplaceAudio(const quilbase::clsString& wavFile);
    bool ExportAudio(const quilbase::clsString& wavFile);
    int GetTickLast();
    int GetTickPosition();
    bool LessonOpen() const { return archive_ != nullptr; }
    // The open lesson, null when none; for readers of its rows.
    ortanis::clsArchivio* Lesson() const { return archive_.get(); }
    int FramesCursor() const { return frames_; }

    // ---- view and sound ----
    // Shows the cursor's current row; a non-empty export name also writes it to a file.
    void ShowFrame(int Tick, const quilbase::clsString& ExportName);
    bool LoadImage(const quilbase::clsString& FrameType);
    void Paint(TCanvas& canvas) override;
    void DrawMouse(TCanvas* canvas, int x, int y);
    void SetMediaPlayer();
    TMediaPlayer* MediaPlayer() const { return mediaPlayer_; }
    void OpenAudio();
    void CloseAudio(bool Keep);
    void PauseAudio();
    void StopMediaPlayer();
    bool LoadAudio();
    // The picture shown, null before the first one.
    const TGraphic* CurrentPicture() const { return current_; }
    TPoint PointerPosition() const { return {mouseX_, mouseY_}; }
    bool ClickPending() const { return clickFlag_; }
    int PointerCountdown() const { return pointerCountdown_; }
    // The caption the next paint draws; empty outside its window.
    const quilbase::clsString& CaptionShown() const { return captionText_; }
    TRect CaptionRect() const { return captionRect_; }

    // ---- transport ----
    lsModes GetMode() const { return mode_; }
    void SetMode(lsModes value);
    bool Record();
    void RecordOnTimerExecute();
    // False when the lesson file is missing or does not load.
    bool Play(int From);
    int CheckPausing(lsModes Resume);
    void SetTickPosition(int Tick);
    bool ExportFrames(const quilbase::clsString& Path);
    QTimer* RecordingTimer() const { return timer_.get(); }

protected:
    void Click() override;
    void MouseDown(TMouseButton button, int shift, int x, int y) override;
    void MouseMove(int shift, int x, int y) override;
    void Notification(TComponent* component, TOperation operation) override;

private:
    // The mutex taken without waiting, released at the end of the scope.
    class TTryLock {
    public:
        explicit TTryLock(quilbase::clsMutex& mutex) : mutex_(mutex), held_(mutex.TryLock()) {}
        ~TTryLock()
        {
            if (held_) mutex_.Unlock();
        }
        TTryLock(const TTryLock&) = delete;
        TTryLock& operator=(const TTryLock&) = delete;
        bool Held() const { return held_; }

    private:
        quilbase::clsMutex& mutex_;
        const bool held_;
    };

    // The row of the lesson's sound: the one played, else the one recorded.
    int AudioRow() const { return playAudioRow_ >= 0 ? playAudioRow_ : recordAudioRow_; }
    // Shared with the operations running on the stack, so that they can tell the control went.
    struct TLife {
        bool destroyed = false;
        int running = 0;
    };
    // Counts a running operation that may see the control go, without touching the control.
    class TRunning {
    public:
        explicit TRunning(std::shared_ptr<TLife> life) : life_(std::move(life)) { ++life_->running; }
        ~TRunning() { --life_->running; }
        TRunning(const TRunning&) = delete;
        TRunning& operator=(const TRunning&) = delete;
        bool Gone() const { return life_->destroyed; }

    private:
        std::shared_ptr<TLife> life_;
    };

    // Lets the application work; false when the control was destroyed meanwhile.
    bool ProcessMessages();
    bool FramesEof() const;
    bool ArchiveExists() const;
    quilbase::clsString FrameBytes();
    template <class T> void Watch(T*& member, T* component);
    void DrawPointer(TCanvas* canvas, int x, int y, bool always);
    void DeleteAudioFile();

    TWinControl* frame_ = nullptr;
    TImage* mouseImage_ = nullptr;
    TImage* mouseClickImage_ = nullptr;
    std::shared_ptr<TLessonClock> clock_;
    TAudioDeviceFactory audioFactory_;
    std::shared_ptr<TLife> life_ = std::make_shared<TLife>();

    AnsiString archivePath_;
    std::unique_ptr<ortanis::clsArchivio> archive_;
    int frames_ = -1;
    quilbase::clsString lastPicture_;
    int lastPictureRow_ = -1;
    int recordAudioRow_ = -1;
    int playAudioRow_ = -1;
    quilbase::clsMutex mutex_;
    quilbase::clsCompressLZ compressor_{9};

    lsModes mode_ = lsWaiting;
    std::unique_ptr<QTimer> timer_;
    int64_t recordStart_ = 0;
    int64_t pauseStart_ = 0;
    int64_t pausedTime_ = 0;
    bool pauseRunning_ = false;

    TJPEGImage jpeg_;
    TBitmap bitmap_;
    TGraphic* current_ = nullptr;
    int mouseX_ = 0, mouseY_ = 0;
    int lastX_ = 0, lastY_ = 0;
    bool clickFlag_ = false;
    int pointerCountdown_ = 0;
    TRect captionRect_;
    int captionStart_ = 0, captionEnd_ = 0;
    quilbase::clsString captionText_;
    quilbase::clsString audioFile_;
    int dragX_ = 0, dragY_ = 0;
    int picTop_ = 0, picLeft_ = 0;
    TMediaPlayer* mediaPlayer_ = nullptr; // owned as a component of the control
};

} // namespace quilgrafica
