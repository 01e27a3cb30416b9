// The lesson control's life, the display of one frame and the sound device.
#include "QuilVorzel.h"

#include "Baseutils.h"
#include "Files.h"
#include "Utilitiescomuni.h"
#include "Utilitiesgrafiche.h"
#include "WinApi.h"
#include "clsArchivio.h"
#include "clsTimer.h"

#include <QCoreApplication>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <utility>

using quilbase::clsString;

namespace quilgrafica {

// Turns the lesson row under the frames cursor into what the control shows and plays. ShowFrame
// copies the row's pointer, click, picture and caption into members and asks for a repaint; Paint
// later draws from those members without reading the archive. Sound passes through a temporary WAV
// file: OpenAudio or LoadAudio creates it, CloseAudio can move a recording into its row, and
// DeleteAudioFile removes it. The player can vanish as a component, so its pointer is tested
// before use.
int64_t TProcessClock::Now() { return quilbase::clsTimer::Ticks(); }

void TProcessClock::Sleep(int milliseconds) { quilbase::Baseutils::Sleep(milliseconds); }

TQuilVorzel::TQuilVorzel(TComponent* owner, std::shared_ptr<TLessonClock> clock, TAudioDeviceFactory audio)
    : TCustomControl(owner),
      clock_(clock ? std::move(clock) : std::make_shared<TProcessClock>()),
      audioFactory_(std::move(audio)),
      timer_(std::make_unique<QTimer>())
{
    // The lambda holds a bare this, which works because the control owns the timer and the
    // connection ends with it.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { RecordOnTimerExecute(); });
}

TQuilVorzel::~TQuilVorzel()
{
    Destroying();
    // A loop still on the stack sees this and returns without touching the control; the widget
    // may have an event on the stack below it too.
    life_->destroyed = true;
    // The count lives in the shared life_, so a TRunning further down the stack can still
    // decrement it after the control is gone.
    if (life_->running > 0) DeferWidgetDeletion();
    mode_ = lsStop;
    timer_->stop();
    // Playback stops before the temporary file it uses is removed.
    StopMediaPlayer();
    DeleteAudioFile();
    archive_.reset();
}

// Forgetting a removed component here is what makes the null tests elsewhere enough. A forgotten
// media player is replaced by the next SetMediaPlayer.
void TQuilVorzel::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove) return;
    if (component == frame_) frame_ = nullptr;
    if (component == mouseImage_) mouseImage_ = nullptr;
    if (component == mouseClickImage_) mouseClickImage_ = nullptr;
    if (component == mediaPlayer_) mediaPlayer_ = nullptr;
}

// Gives up the notification of the old component before the pointer is overwritten, then asks for
// one from the new, so that Notification can clear the member. Null just ends the watch.
template <class T> void TQuilVorzel::Watch(T*& member, T* component)
{
    if (member == component) return;
    if (member) member->RemoveFreeNotification(this);
    member = component;
    if (member) member->FreeNotification(this);
}

void TQuilVorzel::SetFrame(TWinControl* frame) { Watch(frame_, frame); }
void TQuilVorzel::SetMouseImage(TImage* image) { Watch(mouseImage_, image); }
void TQuilVorzel::SetMouseClickImage(TImage* image) { Watch(mouseClickImage_, image); }

void TQuilVorzel::SetPicTop(int value)
{
    if (value == picTop_) return;
    picTop_ = value;
    Invalidate();
}

void TQuilVorzel::SetPicLeft(int value)
{
    if (value == picLeft_) return;
    picLeft_ = value;
    Invalidate();
}

// The events handled here may delete this control. The answer therefore comes from the local
// running, which keeps life_ alive; on false the caller must return without touching a member.
bool TQuilVorzel::ProcessMessages()
{
    const TRunning running(life_);
    QCoreApplication::processEvents();
    return !running.Gone();
}

void TQuilVorzel::ShowFrame(int Tick, const clsString& ExportName)
{
    // The mutex is shared with PushFrame. If it is taken, this frame is skipped instead of waited
    // for.
    const TTryLock held(mutex_);
    if (!held.Held()) return;
    SetMediaPlayer();
    if (!archive_) return;
    try {
        // Past the last row there is nothing to show, and a playing or stopped sound is closed
        // without being kept.
        if (archive_->SqlEof(frames_)) {
            if (mediaPlayer_ && (mediaPlayer_->Mode() == mpPlaying || mediaPlayer_->Mode() == mpStopped))
                CloseAudio(false);
            return;
        }
        mouseX_ = archive_->SqlGetIntFieldByName(frames_, "MouseX", -1);
        mouseY_ = archive_->SqlGetIntFieldByName(frames_, "MouseY", -1);
        // Bit 0 marks a click; PushFrame writes 1 or 0.
        clickFlag_ = (archive_->SqlGetIntFieldByName(frames_, "MouseFlags", -1) & 1) != 0;
        const clsString type = archive_->SqlGetTextFieldByName(frames_, "Type", -1);
        const clsString text = archive_->SqlGetTextFieldByName(frames_, "Text", -1);
        // A "mou" row matches none of these branches: the picture stays and just the pointer,
        // click and caption text change.
        if (type.CompareNoCase("jpg") == 0 || type.CompareNoCase("bmp") == 0) {
            LoadImage(type);
            if (!ExportName.IsEmpty() && current_ && !current_->Empty()) {
                // The pointer is drawn into a copy, so the picture on screen stays unmarked.
                QImage copy = current_->Image().convertToFormat(QImage::Format_RGB32);
                {
                    // The inner block ends the painter before the copy is handed to the JPEG.
                    QPainter painter(&copy);
                    TCanvas canvas(&painter);
                    DrawPointer(&canvas, mouseX_, mouseY_, true);
                }
                TJPEGImage exported;
                exported.CompressionQuality = Quality;
                exported.SetImage(copy);
                // The extension is .jpg for a "bmp" row too, since the export is encoded again as
                // JPEG.
                exported.SaveToFile(QString::fromLocal8Bit(clsString(ExportName + ".jpg").c_str()));
            }
        } else if (type.CompareNoCase("wav") == 0) {
            LoadAudio();
            if (!ExportName.IsEmpty() && mediaPlayer_) {
                // LoadAudio has already started playing the temporary file; closing the player
                // releases it before the copy.
                mediaPlayer_->Close();
                CopyFileVerified(audioFile_, ExportName + "." + type, false, false, false);
            }
        } else if (type.CompareNoCase("txt") == 0) {
            // Rectangle and time window stay in members for later rows, while the text is read
            // anew from the row shown. X 10 with W 200 gives a right edge of 210.
            const int x = archive_->SqlGetIntFieldByName(frames_, "X", -1);
            const int y = archive_->SqlGetIntFieldByName(frames_, "Y", -1);
            captionRect_ = {x, y, x + archive_->SqlGetIntFieldByName(frames_, "W", -1),
                            y + archive_->SqlGetIntFieldByName(frames_, "H", -1)};
            captionStart_ = archive_->SqlGetIntFieldByName(frames_, "TxtStart", -1);
            // Both ends count: TxtStart 1000 and TxtTicks 500 show the text from tick 1000 through
            // 1500.
            captionEnd_ = captionStart_ + archive_->SqlGetIntFieldByName(frames_, "TxtTicks", -1);
        }
        // Drawn by the next paint, over the picture.
        captionText_ = !text.IsEmpty() && captionStart_ <= Tick && Tick <= captionEnd_ ? text : clsString();
        Invalidate();
    } catch (...) {
    }
}

// Needs an open lesson, because FrameBytes reads the archive unchecked. True means that the row
// had picture bytes, not that they could be decoded.
bool TQuilVorzel::LoadImage(const clsString& FrameType)
{
    current_ = FrameType.CompareNoCase("bmp") == 0 ? static_cast<TGraphic*>(&bitmap_) : &jpeg_;
    const clsString bytes = FrameBytes();
    if (bytes.IsEmpty()) return false;
    TMemoryStream stream;
    stream.Write(bytes.c_str(), bytes.Length());
    // Writing leaves the position at the end; decoding has to begin at the start.
    stream.SetPosition(0);
    const QImage previous = current_->Image();
    // Bytes that don't decode leave the earlier image of this graphic in place.
    if (!current_->LoadFromStream(stream)) current_->SetImage(previous);
    Invalidate();
    return true;
}

void TQuilVorzel::Paint(TCanvas& canvas)
{
    try {
        if (current_ && !current_->Empty()) {
            TPoint p, l;
            if (Stretch) {
                canvas.StretchDraw({0, 0, Width(), Height()}, *current_);
                // Pointer positions are in picture pixels. With an 800 pixel picture in a 400
                // pixel control, x 200 becomes 100. A zero size skips the division.
                const auto scaleX = [&](int x) { return current_->Width() ? MulDiv(x, Width(), current_->Width()) : x; };
                const auto scaleY = [&](int y) { return current_->Height() ? MulDiv(y, Height(), current_->Height()) : y; };
                p = {scaleX(mouseX_), scaleY(mouseY_)};
                l = {scaleX(lastX_), scaleY(lastY_)};
            } else {
                canvas.Draw(picLeft_, picTop_, *current_);
                p = {picLeft_ + mouseX_, picTop_ + mouseY_};
                l = {picLeft_ + lastX_, picTop_ + lastY_};
            }
            // A move along one axis alone draws no trail.
            if (lastX_ != mouseX_ && lastY_ != mouseY_) {
                canvas.Pen.Style = psDot;
                DrawLine(&canvas, l.X, l.Y, p.X, p.Y);
                canvas.Pen.Style = psSolid;
                // The trail's start moves only when a trail is drawn. From (10,10) to (10,50)
                // draws nothing; going on to (40,50) then draws from (10,10).
                lastX_ = mouseX_;
                lastY_ = mouseY_;
                // DrawMouse below uses up the first of the four, so the pointer shows in this
                // paint and the next three.
                pointerCountdown_ = 4;
            }
            DrawMouse(&canvas, p.X, p.Y);
        }
        if (!captionText_.IsEmpty())
            TextDraw(&canvas, captionText_, captionRect_, 1364, 0, 0, 2, 2, false, 30, clGray, clNone, 0, 0, 0);
    } catch (...) {
    }
}

void TQuilVorzel::DrawMouse(TCanvas* canvas, int x, int y) { DrawPointer(canvas, x, y, false); }

// An exported picture always shows the pointer; the screen shows it for a few paints after a move.
void TQuilVorzel::DrawPointer(TCanvas* canvas, int x, int y, bool always)
{
    if (!canvas) return;
    const TGraphic* click = mouseClickImage_ ? mouseClickImage_->Picture.Graphic() : nullptr;
    if (clickFlag_ && click && !click->Empty()) {
        // Centred on the point: a 32 by 32 picture at (100,80) starts at (84,64). The flag is
        // cleared just after drawing, so a click stays pending until there is a picture for it.
        canvas->Draw(x - click->Width() / 2, y - click->Height() / 2, *click);
        clickFlag_ = false;
    }
    const TGraphic* pointer = mouseImage_ ? mouseImage_->Picture.Graphic() : nullptr;
    // The countdown drops only when the pointer is really drawn, and an export doesn't use it up.
    if ((always || pointerCountdown_ > 0) && pointer && !pointer->Empty()) {
        canvas->Draw(x, y, *pointer);
        if (!always) --pointerCountdown_;
    }
}

void TQuilVorzel::Click()
{
    // Stays set until PushFrame records the click or DrawPointer draws it.
    clickFlag_ = true;
    TCustomControl::Click();
}

void TQuilVorzel::MouseDown(TMouseButton button, int shift, int x, int y)
{
    dragX_ = x;
    dragY_ = y;
    TCustomControl::MouseDown(button, shift, x, y);
}

// Dragging with the left button moves the picture by the distance since the last event. With
// picLeft_ 20 and a move from x 100 to 130 it becomes 50; dragX_ is then 130, so those 30 pixels
// aren't added again.
void TQuilVorzel::MouseMove(int shift, int x, int y)
{
    if (shift & ssLeft) {
        if (y != dragY_) SetPicTop(picTop_ + y - dragY_);
        if (x != dragX_) SetPicLeft(picLeft_ + x - dragX_);
        dragX_ = x;
        dragY_ = y;
    }
    TCustomControl::MouseMove(shift, x, y);
}

void TQuilVorzel::SetMediaPlayer()
{
    if (mediaPlayer_) return;
    // The control is the player's owner. An empty factory is tested first because calling an empty
    // std::function throws.
    mediaPlayer_ = new TMediaPlayer(this, audioFactory_ ? audioFactory_() : nullptr);
    mediaPlayer_->Visible = false;
    mediaPlayer_->TimeFormat = tfMilliseconds;
}

void TQuilVorzel::DeleteAudioFile()
{
    if (!audioFile_.IsEmpty()) std::remove(audioFile_.c_str());
    // Cleared even if the removal failed, so an empty name means there is no temporary sound to
    // handle.
    audioFile_ = clsString();
}

void TQuilVorzel::OpenAudio()
{
    SetMediaPlayer();
    if (!mediaPlayer_ || !archive_) return;
    DeleteAudioFile();
    // A WAV header without samples gives the player a file to open before recording starts.
    const std::vector<unsigned char> empty = WaveFileHeader(0);
    const clsString file = TempFileName("vzl", "wav", false);
    if (WriteNewFile(file, empty.data(), empty.size())) {
        audioFile_ = file;
        mediaPlayer_->FileName = QString::fromLocal8Bit(audioFile_.c_str());
        mediaPlayer_->Wait = true;
        if (mediaPlayer_->Open()) mediaPlayer_->StartRecording();
    }
    // Reserves the sound's row at Timer 0, even if no recording could start. CloseAudio fills it
    // in later.
    recordAudioRow_ = PushFrame(0, true, clsString(), 0, 0, 0, 0, 0, 0);
    playAudioRow_ = recordAudioRow_;
}

void TQuilVorzel::CloseAudio(bool Keep)
{
    if (!mediaPlayer_) return;
    StopMediaPlayer();
    if (Keep) {
        if (archive_ && recordAudioRow_ >= 0) {
            // Saving and closing come first, so that the bytes read below are the finished
            // recording.
            mediaPlayer_->Save();
            mediaPlayer_->Close();
            clsString bytes;
            if (!audioFile_.IsEmpty()) bytes.LoadFromFile(audioFile_);
            bytes.Compress(compressor_, false);
            // A different result means the cursor did not reach the row, and nothing is written
            // over another one.
            if (archive_->SqlSetCurrentRow(frames_, recordAudioRow_) == recordAudioRow_) {
                archive_->SqlSetTextFieldByName(frames_, "Frame", bytes, -1);
                // PushFrame created this row as "mou"; from here on ShowFrame takes it for sound.
                archive_->SqlSetTextFieldByName(frames_, "Type", "wav", -1);
            }
        }
        DeleteAudioFile();
        if (OnStopRecording) OnStopRecording(this);
        return;
    }
    mediaPlayer_->Close();
    DeleteAudioFile();
}

void TQuilVorzel::PauseAudio()
{
    if (mediaPlayer_) mediaPlayer_->Pause();
}

void TQuilVorzel::StopMediaPlayer()
{
    if (!mediaPlayer_) return;
    const TMPModes mode = mediaPlayer_->Mode();
    if (mode == mpPlaying || mode == mpRecording || mode == mpSeeking || mode == mpPaused || mode == mpOpen)
        mediaPlayer_->Stop();
}

bool TQuilVorzel::LoadAudio()
{
    // Until a sound is found, AudioRow falls back to the recorded row.
    playAudioRow_ = -1;
    if (!mediaPlayer_) return false;
    try {
        mediaPlayer_->Close();
        DeleteAudioFile();
        clsString bytes = archive_->SqlGetTextFieldByName(frames_, "Frame", -1);
        // A plain WAV file stored without compression plays as it is.
        bytes.Decompress(compressor_);
        // A row without sound counts as success, but playAudioRow_ stays -1.
        if (bytes.IsEmpty()) return true;
        playAudioRow_ = archive_->SqlGetCurrentRow(frames_);
        // Only a file of our own making is ever deleted as the temporary sound.
        const clsString file = TempFileName("vzl", "wav", false);
        if (!WriteNewFile(file, bytes.c_str(), static_cast<size_t>(bytes.Length()))) return false;
        audioFile_ = file;
        mediaPlayer_->FileName = QString::fromLocal8Bit(audioFile_.c_str());
        if (!mediaPlayer_->Open()) return false;
        mediaPlayer_->Play();
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace quilgrafica
