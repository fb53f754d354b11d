// Golden pictures of the RIPscrip terminal: a scene file (.rip) is fed through the real
// emulation headless, and its picture must equal the expected indexed PNG index for index,
// its replies the expected .reply text. A failure writes the actual picture and a diff
// (changed pixels white on black) under the build's rip_golden folder. With
// ZV_RIP_GOLDEN_UPDATE=1 the expected files are written from the run instead, to be
// checked by eye.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "rip/rip_emulation.h"

namespace rip {

// What the scenes' host sees: transfers started, the icon folder, a fixed pointer.
class TGoldenEnvironment : public TRipEnvironment {
public:
    std::string folder;
    std::vector<std::string> transfers; // "down 7 <path>" / "up 1 <path>"
    int paletteChanges = 0;
    std::string IconFolder() override { return folder; }
    void StartTransfer(bool upload, int protocol, const std::string& path) override;
    void PaletteChanged() override { ++paletteChanges; }
};

struct TGoldenRun {
    std::vector<uint8_t> pixels; // 640 x 350 indices
    std::array<uint32_t, 32> colours{};
    std::string replies; // what went to the host, transfers as "<down 7 path>"
};

// Feeds the bytes through a created emulation in blocks as a line would.
TGoldenRun RunRipBytes(std::string_view bytes, const std::string& iconFolder);
// The scenes' folder in the source tree.
std::string RipSceneFolder();
// The scene names (without .rip), sorted.
std::vector<std::string> RipSceneNames();

bool WriteIndexedPng(const std::string& path, const std::vector<uint8_t>& pixels, int width,
                     int height, const std::array<uint32_t, 32>& colours);
// False when the file is missing or not an 8-bit indexed picture of that size.
bool ReadIndexedPng(const std::string& path, std::vector<uint8_t>& pixels, int width, int height);
// Escapes control bytes and backslashes as \xHH, one reply text.
std::string EscapeReply(std::string_view bytes);

// Runs the scene and compares it with its expected files.
testing::AssertionResult MatchesGolden(const std::string& name);

} // namespace rip
