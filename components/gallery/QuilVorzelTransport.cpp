// Moving through a lesson: the mode machine, recording on the timer, playback in real time
// and the export of every frame.
#include "QuilVorzel.h"

#include "clsArchivio.h"

#include <QTimer>

#include <algorithm>

using quilbase::clsString;

namespace quilgrafica {

// A change made while something runs only stores the value; the playback loop or the record timer
// finds it later and acts on it. Out of lsStop or lsWaiting the matching start method runs right
// here, and for playback and export the call comes back only when the whole run is over.
void TQuilVorzel::SetMode(lsModes value)
{
    if (value == mode_) return;
    if (mode_ != lsStop && mode_ != lsWaiting) {
        mode_ = value;
        return;
    }
    mode_ = value;
    const TRunning running(life_);
    try {
        bool started = true;
        if (value == lsPlaying) started = Play(0);
        else if (value == lsRecording) started = Record();
        else if (value == lsExporting) started = ExportFrames(clsString(ExportTo.toLocal8Bit().constData()));
        // The start methods call event handlers that may destroy this object. Once Gone() is true
        // no member may be touched, mode_ included.
        if (running.Gone()) return;
        // Nothing runs after a start that failed.
        if (!started && mode_ == value) mode_ = lsWaiting;
    } catch (...) {
        if (!running.Gone()) mode_ = lsStop;
    }
}

bool TQuilVorzel::Record()
{
    if (!Open(true, true)) return false;
    lastPicture_ = clsString();
    lastPictureRow_ = -1;
    recordStart_ = clock_->Now();
    if (OnStartRecording) {
        const TRunning running(life_);
        OnStartRecording(this);
        if (running.Gone()) return false;
    }
    pausedTime_ = 0;
    pauseRunning_ = false;
    // A timer without an interval never ticks.
    if (Interval > 0) {
        timer_->setInterval(Interval);
        timer_->start();
    }
    return true;
}

void TQuilVorzel::RecordOnTimerExecute()
{
    const int64_t now = clock_->Now();
    switch (mode_) {
    case lsRecording:
        // Frame times leave out the pauses: with a start at 1000, a pause from 3000 to 5000 and a
        // tick at 6000, the frame gets 6000 - 1000 - 2000 = 3000.
        PushFrame(static_cast<int>(now - recordStart_ - pausedTime_), false, clsString(), 0, 0, 0, 0, 0, 0);
        break;
    case lsPausing:
        // The timer keeps ticking during a pause, so the flag lets only the first tick call
        // PauseAudio and note the time. The restart branch relies on the same flag to add the
        // pause once.
        if (!pauseRunning_) {
            PauseAudio();
            pauseStart_ = now;
            pauseRunning_ = true;
        }
        break;
    case lsRestarting:
        if (pauseRunning_) {
            pausedTime_ += now - pauseStart_;
            PauseAudio();
            pauseRunning_ = false;
        }
        mode_ = lsRecording;
        break;
    case lsStop: {
        timer_->stop();
        const TRunning running(life_);
        CloseOutput();
        if (!running.Gone()) mode_ = lsWaiting;
        break;
    }
    default:
        break;
    }
}

bool TQuilVorzel::Play(int From)
{
    const TRunning running(life_);
    // A missing lesson is neither played nor created.
    if (!ArchiveExists() || !Open(false, true)) return false;
    current_ = nullptr;
    mode_ = lsPlaying;
    ShowFrame(0, clsString());
    // A frame is due when Now() - base reaches its Timer value. Starting from 5000 at clock 20000
    // gives base 15000, so frame 7000 is due at 22000; a pause of 3000 moves base to 18000 and the
    // frame to 25000.
    int64_t base = clock_->Now() - From;
    const int last = GetTickLast();
    archive_->SqlFirst(frames_);
    if (From > 0)
        while (!FramesEof() && archive_->SqlGetIntFieldByName(frames_, "Timer", -1) < From) archive_->SqlNext(frames_);
    // A media player that throws must not end the lesson; the frames then play without it.
    try {
        if (mediaPlayer_) {
            mediaPlayer_->SetPosition(From);
            mediaPlayer_->Play();
        }
    } catch (...) {
    }
    if (OnStartPlaying) {
        OnStartPlaying(this);
        if (running.Gone()) return false;
    }
    while (!FramesEof() && (mode_ == lsPlaying || mode_ == lsPausing)) {
        const int paused = CheckPausing(lsPlaying);
        if (running.Gone()) return false;
        base += paused;
        if (FramesEof()) break;
        const int t = archive_->SqlGetIntFieldByName(frames_, "Timer", -1);
        while (clock_->Now() - base < t && mode_ == lsPlaying) {
            // The sleep is capped at 1000 so that messages, and with them a change of mode, are
            // handled during long gaps between frames.
            clock_->Sleep(static_cast<int>(std::min<int64_t>(t - (clock_->Now() - base), 1000)));
            if (!ProcessMessages()) return false;
        }
        if (OnShowFrame) {
            OnShowFrame(this, t, last);
            if (running.Gone()) return false;
        }
        ShowFrame(t, clsString());
        if (!archive_) break;
        archive_->SqlNext(frames_);
    }
    CloseAudio(false);
    try {
        SetMode(lsWaiting);
    } catch (...) {
    }
    if (OnStopPlaying) OnStopPlaying(this);
    return true;
}

// Waits out a pause and returns its length for Play to add to its base, or 0 when nothing was
// paused. After lsRestarting the mode goes back to Resume; a different mode is left for the caller
// to see.
int TQuilVorzel::CheckPausing(lsModes Resume)
{
    if (mode_ != lsPausing) return 0;
    PauseAudio();
    const int64_t start = clock_->Now();
    while (mode_ == lsPausing) {
        clock_->Sleep(100);
        if (!ProcessMessages()) return 0;
    }
    const int64_t waited = clock_->Now() - start;
    if (mode_ == lsRestarting) {
        mode_ = Resume;
        PauseAudio();
    }
    return static_cast<int>(waited);
}

void TQuilVorzel::SetTickPosition(int Tick)
{
    // Seeking needs a lesson that is already open. Play is called directly because SetMode would
    // start at 0.
    if (!archive_ || frames_ < 0) return;
    try {
        SetMode(lsStop);
        Play(Tick);
    } catch (...) {
    }
}

bool TQuilVorzel::ExportFrames(const clsString& Path)
{
    if (!ArchiveExists() || !Open(false, true)) return false;
    current_ = nullptr;
    mode_ = lsExporting;
    archive_->SqlFirst(frames_);
    for (int i = 0; !FramesEof(); ++i) {
        const int t = archive_->SqlGetIntFieldByName(frames_, "Timer", -1);
        clsString number;
        number.SetInt(i, 10, 6);
        // The file number counts rows from 0 and is independent of the frame's Timer value.
        ShowFrame(t, Path + "_" + number);
        if (!archive_) break;
        archive_->SqlNext(frames_);
    }
    SetMode(lsWaiting);
    return true;
}

} // namespace quilgrafica
