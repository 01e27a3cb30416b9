// The media player's modes over a device, the WAV header it writes, and the desktop device on
// a machine that may have no sound card.
#include "MPlayer.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

// The string takes its length from the vector, so zero bytes in a header are kept.
std::string Text(const std::vector<unsigned char>& bytes) { return std::string(bytes.begin(), bytes.end()); }

void WriteWav(const quilbase::clsString& file, uint32_t samples)
{
    // The count goes into the header as the length of the data in bytes, and as many zero bytes
    // follow it, so the two have to stay the same number.
    std::string bytes = Text(WaveFileHeader(samples)) + std::string(samples, '\0');
    // The stream is a temporary, closed at the end of the statement, so the file is whole before a
    // player opens it.
    std::ofstream(file.c_str(), std::ios::binary) << bytes;
}

} // namespace

TEST(WaveFileHeader, DescribesSixteenBitPcm)
{
    const std::vector<unsigned char> header = WaveFileHeader(1000, 22050, 1, 16);
    ASSERT_EQ(header.size(), 44u);
    const std::string text = Text(header);
    EXPECT_EQ(text.substr(0, 4), "RIFF");
    EXPECT_EQ(text.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(text.substr(36, 4), "data");
    // Puts the bytes together lowest first. The top byte is widened to unsigned before its shift,
    // since in a plain int it could reach the sign bit.
    const auto le32 = [&](size_t at) {
        return header[at] | header[at + 1] << 8 | header[at + 2] << 16 | static_cast<uint32_t>(header[at + 3]) << 24;
    };
    // The RIFF size leaves out its own first 8 bytes: 44 - 8 + 1000 = 1036. The bytes a second
    // below are 22050 samples of one channel and 2 bytes each.
    EXPECT_EQ(le32(4), 1036u);
    EXPECT_EQ(le32(24), 22050u);
    EXPECT_EQ(le32(28), 44100u); // bytes a second
    EXPECT_EQ(le32(40), 1000u);
}

TEST(TMediaPlayer, ModesFollowTheCallsAndPauseToggles)
{
    TempDir dir;
    auto owned = std::make_unique<TSilentAudioDevice>();
    // Taken before ownership moves into the player; the reference is good as long as the player
    // lives.
    TSilentAudioDevice& device = *owned;
    TMediaPlayer player(nullptr, std::move(owned));
    EXPECT_EQ(player.Mode(), mpNotReady);
    EXPECT_FALSE(player.Play());
    player.Pause(); // nothing on a closed device
    // Neither Play() nor Pause() may reach a device that has not been opened.
    EXPECT_TRUE(device.Calls.empty());

    player.FileName = AnsiString(dir.File("missing.wav").c_str());
    EXPECT_FALSE(player.Open());
    EXPECT_EQ(player.Mode(), mpNotReady);

    WriteWav(dir.File("a.wav"), 8);
    player.FileName = AnsiString(dir.File("a.wav").c_str());
    ASSERT_TRUE(player.Open());
    EXPECT_EQ(player.Mode(), mpStopped);
    EXPECT_TRUE(player.StartRecording());
    // The first pause has to remember what was going on, because the second goes back to recording
    // and not to playing.
    player.Pause();
    EXPECT_EQ(player.Mode(), mpPaused);
    player.Pause();
    EXPECT_EQ(player.Mode(), mpRecording);
    player.Stop();
    // The name is read at the time of the call, so changing it after Open() turns Save() into a
    // save under another name. The silent device adds no sound, hence the equal files.
    player.FileName = AnsiString(dir.File("b.wav").c_str());
    EXPECT_TRUE(player.Save());
    EXPECT_EQ(ReadAll(dir.File("b.wav")), ReadAll(dir.File("a.wav")));
    player.SetPosition(1500);
    EXPECT_EQ(device.LastSeek, 1500);
    player.Close();
    EXPECT_EQ(player.Mode(), mpNotReady);
}

TEST(TMediaPlayer, TheDesktopDeviceNeverFailsHardWithoutASoundCard)
{
    TempDir dir;
    WriteWav(dir.File("a.wav"), 441);
    // With no device handed in, the player makes its own choice of device.
    TMediaPlayer player(nullptr);
    player.FileName = AnsiString(dir.File("a.wav").c_str());
    ASSERT_TRUE(player.Open());
    player.SetPosition(10);
    // The answer depends on the machine and is left unchecked; what matters is that Stop() and
    // Save() still work afterwards.
    player.Play(); // plays, or nothing without an output
    player.Stop();
    player.FileName = AnsiString(dir.File("b.wav").c_str());
    ASSERT_TRUE(player.Save());
    EXPECT_EQ(ReadAll(dir.File("b.wav")), ReadAll(dir.File("a.wav")));
    player.Close();
}
