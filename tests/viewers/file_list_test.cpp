// The picture viewer's file list from the multiple-selection text or a wildcard path.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/scratch_dir.h"
#include "viewers/picture_file_list.h"

namespace {

// The selection text is split and joined without /pics having to exist, while the wildcard test
// matches against real files in a scratch folder.
TEST(PictureFileList, SelectionTextIsAFolderAndNames) {
    EXPECT_EQ(PictureFilesFromText("/pics a.gif b.gif"),
              (std::vector<std::string>{"/pics/a.gif", "/pics/b.gif"}));
    // A folder already ending in a slash gets no second one.
    EXPECT_EQ(PictureFilesFromText("/pics/ a.gif"), (std::vector<std::string>{"/pics/a.gif"}));
    EXPECT_TRUE(PictureFilesFromText("").empty());
}

TEST(PictureFileList, WildcardsIgnoreCaseAndStarDotStarMatchesAll) {
    TScratchDir dir;
    for (const char* name : {"ONE.GIF", "two.gif", "three.Bmp", "noext", "x.gifs"})
        std::ofstream(dir.File(name)) << "x";
    // Its name fits *.gif, so only its being a folder keeps it out of the lists below.
    std::filesystem::create_directory(dir.File("folder.gif"));
    const std::string base = dir.Path() + "/";
    EXPECT_EQ(PictureFilesFromText(base + "*.gif"),
              (std::vector<std::string>{base + "ONE.GIF", base + "two.gif"}));
    // T takes the t, * takes "hree", ? takes the B; two.gif fails at the extension.
    EXPECT_EQ(PictureFilesFromText(base + "T*.?MP"),
              (std::vector<std::string>{base + "three.Bmp"}));
    EXPECT_EQ(PictureFilesFromText(base + "*.*").size(), 5u); // "noext" too, not the folder
    // Without a wildcard the result still carries the name's case on disk, not as typed.
    EXPECT_EQ(PictureFilesFromText(base + "one.gif"), (std::vector<std::string>{base + "ONE.GIF"}));
    EXPECT_TRUE(PictureFilesFromText(base + "*.pcx").empty());
    EXPECT_TRUE(PictureFilesFromText(base + "missing/*.gif").empty());
}

} // namespace
