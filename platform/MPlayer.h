// The class library's media player, over an audio device. The device is an interface: Qt
// Multimedia on a desktop (NewAudioDevice), a silent one in tests. Sound files are RIFF WAV
// with 16-bit PCM; a recording appends its samples to the file the player was opened on and
// is written by Save. Times are milliseconds. Without a usable sound card the Qt device
// opens, plays and records nothing; the player's modes move as they would.
#pragma once

#include "AnsiString.h"
#include "Classes.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The player's modes, in the class library's order.
enum TMPModes { mpNotReady = 0, mpStopped, mpPlaying, mpRecording, mpSeeking, mpPaused, mpOpen };
enum TMPTimeFormats { tfMilliseconds = 0 };

// The 44-byte header of a PCM WAV file whose samples take dataBytes bytes.
std::vector<unsigned char> WaveFileHeader(uint32_t dataBytes, int sampleRate = 22050, int channels = 1,
                                          int bitsPerSample = 16);

class TAudioDevice {
public:
    virtual ~TAudioDevice() = default;
    // False when the file cannot be read as sound the device knows.
    virtual bool Open(const AnsiString& fileName) = 0;
    virtual void Close() = 0;
    virtual bool Play() = 0;
    virtual bool StartRecording() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    // The opened file's sound followed by what was recorded, as a WAV file.
    virtual bool Save(const AnsiString& fileName) = 0;
    virtual void Seek(int64_t milliseconds) = 0;
};

// Plays and records nothing; it keeps what it was asked, for tests to read.
class TSilentAudioDevice : public TAudioDevice {
public:
    bool Open(const AnsiString& fileName) override;
    void Close() override { Log("Close"); }
    bool Play() override { Log("Play"); return true; }
    bool StartRecording() override { Log("StartRecording"); return true; }
    void Stop() override { Log("Stop"); }
    void Pause() override { Log("Pause"); }
    void Resume() override { Log("Resume"); }
    bool Save(const AnsiString& fileName) override;
    void Seek(int64_t milliseconds) override;

    std::vector<std::string> Calls;
    AnsiString OpenedFile;
    int64_t LastSeek = -1;

private:
    void Log(const char* call) { Calls.emplace_back(call); }
    std::vector<unsigned char> opened_;
};

// The desktop's sound through Qt Multimedia.
std::unique_ptr<TAudioDevice> NewAudioDevice();

class TMediaPlayer : public TComponent {
public:
    // A null device takes the desktop's.
    explicit TMediaPlayer(TComponent* owner, std::unique_ptr<TAudioDevice> device = nullptr);
    ~TMediaPlayer() override;
    MIBO_CLASS_NAME(TMediaPlayer, TComponent)

    AnsiString FileName;
    bool Wait = false;
    TMPTimeFormats TimeFormat = tfMilliseconds;
    bool Visible = true;
    TMPModes Mode() const { return mode_; }

    // False, the mode then not ready, when the device cannot open FileName.
    bool Open();
    void Close();
    bool Play();
    bool StartRecording();
    void Stop();
    // Pauses a playing or recording device and resumes a paused one.
    void Pause();
    bool Save();
    void SetPosition(int64_t milliseconds);

    TAudioDevice& Device() const { return *device_; }

private:
    std::unique_ptr<TAudioDevice> device_;
    TMPModes mode_ = mpNotReady;
    TMPModes pausedFrom_ = mpStopped;
};
