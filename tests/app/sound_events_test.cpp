// Sound events from section Sounds of zvwin.ini. Runs twice, with and without a sound
// device (ZV_SOUND_DEVICE=1 says which), as the platform's sound test does.
#include "app/sound_events.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>

#include "app/settings.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZvwinResources;

namespace {

// An unset variable, or a value other than exactly "1", counts as no device. A wrong setting
// therefore shows up as a failed comparison with PlaySoundEvent's result.
bool DeviceExpected() {
    const char* v = std::getenv("ZV_SOUND_DEVICE");
    return v && std::strcmp(v, "1") == 0;
}

// Builds a 44-byte header and 1600 bytes of PCM by hand. The RIFF size is 36 + 1600 because it
// leaves out its own first 8 bytes. At 8000 samples a second, mono, 16 bits, that makes 16000
// bytes a second, so the sound lasts 0.1 s.
void WriteWave(const std::string& path) {
    // Shifting gives little-endian order on any host: 1636 (0x664) becomes 64 06 00 00.
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    const std::string pcm(1600, '\x10');
    std::ofstream(path, std::ios::binary) << "RIFF" + u32(36 + 1600) + "WAVEfmt " + u32(16) +
                                                 u16(1) + u16(1) + u32(8000) + u32(16000) + u16(2) +
                                                 u16(16) + "data" + u32(1600) + pcm;
}

class SoundEvents : public ::testing::Test {
protected:
    // The start directory is the scratch directory, so the zvwin.ini that the tests write there is
    // the one the sound code reads.
    void SetUp() override {
        SetResourceModule(&gZvwinResources);
        SetStartDir(dir_.Path());
        ResetSoundNames();
        ini_ = dir_.File("zvwin.ini");
    }
    void TearDown() override { ResetSoundNames(); }
    TScratchDir dir_;
    std::string ini_;
};

} // namespace

TEST_F(SoundEvents, ConfiguredWaveFilePlaysAndTheStartupSoundIsEvent12) {
    WriteWave(dir_.File("Start Up.wav"));
    WritePrivateProfileString("Sounds", "ZevlinPro startup", dir_.File("Start Up.wav").c_str(),
                              ini_.c_str());
    EXPECT_EQ(kSoundStartup, 12);
    EXPECT_EQ(SoundEventKey(kSoundStartup), "ZevlinPro startup");
    EXPECT_EQ(PlaySoundEvent(kSoundStartup, SND_ASYNC), DeviceExpected() ? 1 : 0);
    // The shutdown event has no entry in the ini, so the result is 0 even with a device present.
    EXPECT_EQ(PlaySoundEvent(kSoundShutdown, SND_ASYNC), 0); // no file: silent
}

TEST_F(SoundEvents, OutOfRangeAndEmptyEventsAreSilent) {
    WritePrivateProfileString("Sounds", "Connect online", "", ini_.c_str());
    EXPECT_EQ(PlaySoundEvent(-1, SND_ASYNC), 0);
    EXPECT_EQ(PlaySoundEvent(22, SND_ASYNC), 0);
    // Event 0 is a valid number whose entry is empty.
    EXPECT_EQ(PlaySoundEvent(0, SND_ASYNC), 0);
    EXPECT_EQ(SoundEventLine(0), "Connect online\t<none>");
    // A file that is not there is not reported either.
    SetSoundEventFile(1, dir_.File("gone.wav"));
    EXPECT_EQ(PlaySoundEvent(1, SND_ASYNC), 0);
}

TEST_F(SoundEvents, SavingKeepsFilesAsSpelledAndRemovesClearedKeys) {
    WritePrivateProfileString("Sounds", "Modem hangup", "/old/hangup.wav", ini_.c_str());
    SetSoundEventFile(7, "");
    SetSoundEventFile(3, "/Sounds/Ring.WAV");
    ASSERT_TRUE(SaveSoundNames());
    // An event without a file leaves no key behind, so clearing event 7 also removes the old
    // hangup entry.
    EXPECT_EQ(ProfileSectionKeys(ini_, "Sounds"), std::vector<std::string>{"Download success"});
    EXPECT_EQ(ReadProfileString(ini_, "Sounds", "Download success"), "/Sounds/Ring.WAV");
    EXPECT_EQ(SoundEventLine(3), "Download success\tRing.WAV");
}
