/*
 * Plays and records sound through a small state machine over a replaceable audio device. The
 * player checks its mode before passing a call on, and the device does the work: the Qt one plays
 * straight from the opened file, gathers recorded samples in memory and joins them to the file's
 * own when saving. Play, recording, seeking and saving need a successful Open first. The silent
 * device logs the calls and hands back the bytes it read.
 */
#include "MPlayer.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QAudioSource>
#include <QBuffer>
#include <QFile>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QUrl>

#include <utility>

namespace {

constexpr int kHeaderBytes = 44;
constexpr int kSampleRate = 22050;

// Writes the low byte first, as RIFF numbers need whatever the host's byte order: 22050 (0x5622)
// in 4 bytes becomes 22 56 00 00.
void PutLE(std::vector<unsigned char>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<unsigned char>(value >> (8 * i)));
}

void PutTag(std::vector<unsigned char>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

bool ReadFile(const AnsiString& fileName, QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    // readAll reports no failure itself and may return part of the file, so the error state is
    // checked afterwards.
    return file.error() == QFileDevice::NoError;
}

bool WriteFile(const AnsiString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    // A short write counts as failure, and flush brings out errors that buffering would otherwise
    // hide until the file closes.
    return file.write(bytes) == bytes.size() && file.flush();
}

// The samples of a file that begins with our own 44-byte header; other files give none.
QByteArray SamplesOf(const QByteArray& file)
{
    // The data tag at byte 36 and the 4-byte length after it end the header at byte 44, where the
    // samples start.
    if (file.size() < kHeaderBytes || !file.startsWith("RIFF") || file.mid(36, 4) != "data") return {};
    return file.mid(kHeaderBytes);
}

QByteArray WaveFile(const QByteArray& samples)
{
    // The header is built anew for each save, so its lengths match the samples after a recording
    // has added to them.
    const std::vector<unsigned char> header = WaveFileHeader(static_cast<uint32_t>(samples.size()), kSampleRate);
    QByteArray file(reinterpret_cast<const char*>(header.data()), static_cast<qsizetype>(header.size()));
    return file + samples;
}

// Qt Multimedia: a media player for playing, an audio source for recording 16-bit mono PCM.
class TQtAudioDevice : public TAudioDevice {
public:
    bool Open(const AnsiString& fileName) override
    {
        // Closing first means a failed open leaves fileName_ empty, which makes Play and
        // StartRecording refuse.
        Close();
        QByteArray bytes;
        if (!ReadFile(fileName, bytes)) return false;
        fileName_ = fileName;
        samples_ = SamplesOf(bytes);
        return true;
    }
    void Close() override
    {
        Stop();
        // The player goes before the output it points to.
        player_.reset();
        output_.reset();
        fileName_.clear();
        pendingSeek_ = -1;
    }
    bool Play() override
    {
        if (fileName_.isEmpty() || QMediaDevices::defaultAudioOutput().isNull()) return false;
        // The player is made on the first Play after an open and reused until Close; a position
        // sought earlier waits in pendingSeek_ and is applied once here.
        if (!player_) {
            output_ = std::make_unique<QAudioOutput>();
            player_ = std::make_unique<QMediaPlayer>();
            player_->setAudioOutput(output_.get());
            player_->setSource(QUrl::fromLocalFile(fileName_));
            if (pendingSeek_ >= 0) player_->setPosition(pendingSeek_);
            pendingSeek_ = -1;
        }
        player_->play();
        return true;
    }
    bool StartRecording() override
    {
        const QAudioDevice input = QMediaDevices::defaultAudioInput();
        if (fileName_.isEmpty() || input.isNull()) return false;
        QAudioFormat format;
        format.setSampleRate(kSampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        if (!input.isFormatSupported(format)) return false;
        recorded_.clear();
        buffer_ = std::make_unique<QBuffer>(&recorded_);
        buffer_->open(QIODevice::WriteOnly);
        source_ = std::make_unique<QAudioSource>(input, format);
        source_->start(buffer_.get());
        return true;
    }
    void Stop() override
    {
        if (player_) player_->stop();
        if (source_) {
            // The source must stop before its samples are joined to samples_, and it is released
            // before the buffer it writes into.
            source_->stop();
            samples_ += recorded_;
            recorded_.clear();
            source_.reset();
            buffer_.reset();
        }
    }
    void Pause() override
    {
        if (player_) player_->pause();
        if (source_) source_->suspend();
    }
    void Resume() override
    {
        if (player_) player_->play();
        if (source_) source_->resume();
    }
    // During a recording the new samples are still in recorded_; after Stop they are in samples_
    // and recorded_ is empty, so the sum holds them once either way.
    bool Save(const AnsiString& fileName) override { return WriteFile(fileName, WaveFile(samples_ + recorded_)); }
    void Seek(int64_t milliseconds) override
    {
        if (player_) player_->setPosition(milliseconds);
        else pendingSeek_ = milliseconds;
    }

private:
    AnsiString fileName_;
    QByteArray samples_;
    // Members are destroyed in reverse order, so the source goes before its buffer, the buffer
    // before these bytes, and the player before its output.
    QByteArray recorded_;
    std::unique_ptr<QBuffer> buffer_;
    std::unique_ptr<QAudioSource> source_;
    std::unique_ptr<QAudioOutput> output_;
    std::unique_ptr<QMediaPlayer> player_;
    int64_t pendingSeek_ = -1;
};

} // namespace

std::vector<unsigned char> WaveFileHeader(uint32_t dataBytes, int sampleRate, int channels, int bitsPerSample)
{
    // Bytes per sample frame: 1 channel of 16 bits gives 2, so 22050 frames a second make a byte
    // rate of 44100.
    const uint32_t blockAlign = static_cast<uint32_t>(channels * bitsPerSample / 8);
    std::vector<unsigned char> out;
    out.reserve(kHeaderBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and length field, 8 of the 44 bytes: 1000 data bytes
    // give 1036.
    PutLE(out, 36 + dataBytes, 4);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2); // PCM
    PutLE(out, static_cast<uint32_t>(channels), 2);
    PutLE(out, static_cast<uint32_t>(sampleRate), 4);
    PutLE(out, static_cast<uint32_t>(sampleRate) * blockAlign, 4);
    PutLE(out, blockAlign, 2);
    PutLE(out, static_cast<uint32_t>(bitsPerSample), 2);
    PutTag(out, "data");
    PutLE(out, dataBytes, 4);
    return out;
}

bool TSilentAudioDevice::Open(const AnsiString& fileName)
{
    // Logged before the read, so a failed open shows in Calls too, while OpenedFile keeps its
    // former value.
    Log("Open");
    QByteArray bytes;
    if (!ReadFile(fileName, bytes)) return false;
    OpenedFile = fileName;
    opened_.assign(bytes.begin(), bytes.end());
    return true;
}

bool TSilentAudioDevice::Save(const AnsiString& fileName)
{
    Log("Save");
    return WriteFile(fileName, QByteArray(reinterpret_cast<const char*>(opened_.data()),
                                          static_cast<qsizetype>(opened_.size())));
}

void TSilentAudioDevice::Seek(int64_t milliseconds)
{
    Log("Seek");
    LastSeek = milliseconds;
}

std::unique_ptr<TAudioDevice> NewAudioDevice() { return std::make_unique<TQtAudioDevice>(); }

TMediaPlayer::TMediaPlayer(TComponent* owner, std::unique_ptr<TAudioDevice> device)
    : TComponent(owner), device_(device ? std::move(device) : NewAudioDevice())
{
}

TMediaPlayer::~TMediaPlayer()
{
    Destroying();
    device_->Close();
}

bool TMediaPlayer::Open()
{
    device_->Close();
    const bool opened = device_->Open(FileName);
    mode_ = opened ? mpStopped : mpNotReady;
    return opened;
}

void TMediaPlayer::Close()
{
    device_->Close();
    mode_ = mpNotReady;
}

bool TMediaPlayer::Play()
{
    if (mode_ == mpNotReady) return false;
    // A paused device is resumed, not started again; a device that refuses to play leaves the mode
    // as it was.
    if (mode_ == mpPaused) {
        device_->Resume();
    } else if (!device_->Play()) {
        return false;
    }
    mode_ = mpPlaying;
    return true;
}

bool TMediaPlayer::StartRecording()
{
    if (mode_ == mpNotReady || !device_->StartRecording()) return false;
    mode_ = mpRecording;
    return true;
}

void TMediaPlayer::Stop()
{
    if (mode_ == mpNotReady) return;
    device_->Stop();
    mode_ = mpStopped;
}

void TMediaPlayer::Pause()
{
    if (mode_ == mpPlaying || mode_ == mpRecording) {
        device_->Pause();
        // Remembered before the mode is overwritten, so a second Pause returns to playing or
        // recording, whichever was interrupted.
        pausedFrom_ = mode_;
        mode_ = mpPaused;
    } else if (mode_ == mpPaused) {
        device_->Resume();
        mode_ = pausedFrom_;
    }
}

bool TMediaPlayer::Save()
{
    if (mode_ == mpNotReady) return false;
    return device_->Save(FileName);
}

void TMediaPlayer::SetPosition(int64_t milliseconds)
{
    if (mode_ != mpNotReady) device_->Seek(milliseconds);
}
