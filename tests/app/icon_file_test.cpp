/*
 * Checks the icon reader on executables and icon files that the fixtures build byte by byte. Whole
 * files are written to a scratch folder and opened by path, while damaged ones are passed in as
 * bytes. Each fixture image is filled with a colour derived from its position, so a single pixel
 * tells which image was returned. Unusable input must give a null image or a failed open.
 */
#include "app/icon_file.h"

#include <gtest/gtest.h>

#include <fstream>

#include "tests/app/icon_fixtures.h"
#include "tests/support/scratch_dir.h"

using namespace icon_fixtures;

namespace {
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}
} // namespace

TEST(IconFile, ExecutableWithTwelveGroupsGivesTwelveIcons) {
    TScratchDir dir;
    Write(dir.File("app.exe"), NeFile(12));
    TIconExeFile exe(dir.File("app.exe").c_str());
    ASSERT_EQ(exe.Open(), 1);
    EXPECT_EQ(exe.IconCount(), 12);
    for (uint16_t n = 0; n < 12; ++n) {
        const TIconImage img = exe.GetIcon(n);
        ASSERT_FALSE(img.IsNull()) << n;
        EXPECT_EQ(img.width, 32);
        EXPECT_EQ(img.height, 32);
        // Colour index n % 16 is red (n % 16) * 16; the bottom-right pixel is transparent.
        EXPECT_EQ(img.argb[0], 0xFF000000u | (uint32_t((n % 16) * 16) << 16)) << n;
        EXPECT_EQ(img.argb[32 * 32 - 1], 0u);
    }
    // Icons are numbered from 0, so 12 is one past the last and gives a null image.
    EXPECT_TRUE(exe.GetIcon(12).IsNull());
}

TEST(IconFile, IcoFileGivesTheImageNearestTheSystemSize) {
    TScratchDir dir;
    // The fixture colours images by position, starting at 1. The 32-pixel image is third, so its
    // red is 3 * 16 = 48.
    Write(dir.File("a.ico"), IcoFile({16, 48, 32, 64}));
    const TIconImage img = IconFromIcoFile(dir.File("a.ico"));
    ASSERT_FALSE(img.IsNull());
    EXPECT_EQ(img.width, 32);
    EXPECT_EQ(img.argb[0], 0xFF000000u | (uint32_t(3 * 16) << 16)); // the third image
    EXPECT_TRUE(IconFromIcoFile(dir.File("missing.ico")).IsNull());
}

TEST(IconFile, DamagedFilesGiveNoIcon) {
    const std::string ne = NeFile(3);
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"empty", ""},
        {"not MZ", "XY" + ne.substr(2)},
        {"relocation offset below 64",
         [&] {
             std::string s = ne;
             // An offset of 63 is one below the smallest accepted value.
             Put16(s, 24, 0x40 - 1);
             return s;
         }()},
        {"no NE signature",
         [&] {
             std::string s = ne;
             s[64] = 'P';
             return s;
         }()},
        {"header offset past the end",
         [&] {
             std::string s = ne;
             Put32(s, 60, 0xFFFFFF00u);
             return s;
         }()},
        {"resource table cut off", ne.substr(0, 140)},
    };
    for (const Case& c : cases) {
        TIconExeFile exe("");
        EXPECT_EQ(exe.OpenBytes(c.bytes), 0) << c.what;
        EXPECT_EQ(exe.IconCount(), 0) << c.what;
        EXPECT_TRUE(exe.GetIcon(0).IsNull()) << c.what;
    }
    // Resources whose data lies past the end: the table walks, the icons do not decode.
    TIconExeFile cut("");
    // The last 200 bytes hold the three group records (96 with padding), 8 bytes of padding and 96
    // bytes of the third image.
    ASSERT_EQ(cut.OpenBytes(ne.substr(0, ne.size() - 200)), 1);
    EXPECT_TRUE(cut.GetIcon(2).IsNull());

    const std::string ico = IcoFile({32});
    EXPECT_TRUE(IconFromIcoBytes(ico.substr(0, ico.size() - 300)).IsNull());
    std::string badCount = ico;
    // 500 directory entries would need 6 + 500 * 16 = 8006 bytes, far more than the file has.
    Put16(badCount, 4, 500);
    EXPECT_TRUE(IconFromIcoBytes(badCount).IsNull());
    std::string badDepth = ico;
    Put16(badDepth, 22 + 14, 3); // the image's bit count
    EXPECT_TRUE(IconFromIcoBytes(badDepth).IsNull());
}
