// The emulation with its icons as files: a clipboard image written with "|1W" under a
// hostile name and drawn back with "|1I", the global folder searched after the
// connection's, and the box where an icon is missing.
#include <filesystem>
#include <set>

#include <gtest/gtest.h>

#include "platform/sys/host_files.h"
#include "rip/rip_icon_files.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"
#include "tests/support/scratch_dir.h"

using namespace rip;

namespace {

class TFolderEnvironment : public TRipEnvironment {
public:
    std::string folder;
    std::string IconFolder() override { return folder; }
};

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder))
        names.insert(e.path().filename().string());
    return names;
}

struct TRig {
    TFolderEnvironment env;
    TRipIconFiles icons;
    TRipEmulation emu;
    TRig(const std::string& connection, const std::string& global)
        : icons(global, RasterFontEngine()) {
        env.folder = connection;
        emu.SetOptions(DefaultEmulationOptions(kEmulationRipscrip));
        emu.SetEnvironment(&env);
        emu.SetIconStore(&icons);
        emu.Create();
    }
    void Feed(std::string_view bytes) {
        emu.Receive(bytes);
        emu.Update(true);
    }
};

TEST(RipIconFiles, WrittenAndDrawnBackInsideTheFolders) {
    TScratchDir scratch;
    const std::string connection = scratch.File("bbs"), global = scratch.File("global");
    ASSERT_TRUE(hostfs::MakeDirectory(connection));
    ASSERT_TRUE(hostfs::MakeDirectory(global));
    TRig rig(connection, global);
    // A patterned ellipse cut out as the clipboard image (0,0)-(35,29), written as an icon
    // under a name with folders (a backslash is escaped on the line).
    rig.Feed("!|S050B|c0E|o0H0E0H0E|1C00000Z0T0\r\n!|1W0..\\\\..\\\\ROUND.ICN\r\n");
    EXPECT_EQ(Entries(connection), std::set<std::string>{"ROUND.ICN"});
    EXPECT_EQ(Entries(scratch.Path()), (std::set<std::string>{"bbs", "global"}));
    const auto drawn = rig.emu.Picture().Pixels();
    const std::vector<uint8_t> before(drawn.begin(), drawn.end());
    ASSERT_EQ(before[size_t(14) * 640 + 0], 14); // the ellipse's left end
    // Drawn back at 200, 100 from the file (name in another case, no extension).
    rig.Feed("!|1I5K2S00000round\r\n");
    const TRipCanvas& picture = rig.emu.Picture();
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 36; ++x)
            // The text layer's blank (16, its black) goes into the file as colour 0.
            ASSERT_EQ(picture.Pixel(200 + x, 100 + y), before[size_t(y) * 640 + size_t(x)] & 15)
                << x << "," << y;
}

TEST(RipIconFiles, GlobalFolderAfterTheConnectionsAndTheMissingBox) {
    TScratchDir scratch;
    const std::string connection = scratch.File("bbs"), global = scratch.File("global");
    ASSERT_TRUE(hostfs::MakeDirectory(connection));
    ASSERT_TRUE(hostfs::MakeDirectory(global));
    const TXYBitmap dot{{2, 1, {9, 10}}, 0, 0};
    ASSERT_TRUE(WriteRipIcon(&dot, "DOT.ICN", "", global));
    TRig rig(connection, global);
    rig.Feed("!|1I0A0A00000dot.icn\r\n");
    EXPECT_EQ(rig.emu.Picture().Pixel(10, 10), 9);
    EXPECT_EQ(rig.emu.Picture().Pixel(11, 10), 10);
    // Missing: the light red frame with both texts inside it.
    rig.Feed("!|1I2S2S00000GONE.ICN\r\n");
    const TRipCanvas& picture = rig.emu.Picture();
    EXPECT_EQ(picture.Pixel(100, 100), 12);
    EXPECT_EQ(picture.Pixel(214, 129), 12);
    int text = 0;
    for (int y = 101; y < 129; ++y)
        for (int x = 101; x < 214; ++x)
            text += picture.Pixel(x, y) == 12;
    EXPECT_GT(text, 40); // "Icon not found" and the name in the raster face
}

} // namespace
