// Wave files play when the host has a sound device and are silent, without an error or a
// wait, when it has none. The test program runs twice: ZV_SOUND_DEVICE=1 with the sound
// library's device set to one that plays into nothing, and without any device.
#include "platform/media/sound.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "tests/support/scratch_dir.h"

namespace {

bool DeviceExpected() {
    const char* v = std::getenv("ZV_SOUND_DEVICE");
    return v && std::strcmp(v, "1") == 0;
}

// A short mono 8 kHz 16-bit wave file of a square tone.
void WriteWave(const std::string& path) {
    std::string pcm;
    for (int i = 0; i < 800; ++i) {
        const int16_t v = (i / 20) % 2 ? 3000 : -3000;
        pcm += char(v & 0xFF);
        pcm += char((v >> 8) & 0xFF);
    }
    auto u32 = [](uint32_t v) {
        return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
    };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    std::string w = "RIFF" + u32(36 + uint32_t(pcm.size())) + "WAVEfmt " + u32(16) + u16(1) +
                    u16(1) + u32(8000) + u32(16000) + u16(2) + u16(16) + "data" +
                    u32(uint32_t(pcm.size())) + pcm;
    std::ofstream(path, std::ios::binary) << w;
}

} // namespace

TEST(Sound, WaveFilePlaysWithADeviceAndIsSilentWithout) {
    TScratchDir dir;
    WriteWave(dir.File("ring.wav"));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(PlayWaveFileAsync(dir.File("ring.wav")), DeviceExpected());
    // Playing does not wait for the sound (it lasts 100 ms).
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(90));
}

TEST(Sound, MissingOrUnreadableFilesAreSilent) {
    TScratchDir dir;
    std::ofstream(dir.File("noise.wav")) << "not a wave file";
    EXPECT_FALSE(PlayWaveFileAsync(dir.File("missing.wav")));
    EXPECT_FALSE(PlayWaveFileAsync(dir.File("noise.wav")));
    EXPECT_FALSE(PlayWaveFileAsync(""));
}
