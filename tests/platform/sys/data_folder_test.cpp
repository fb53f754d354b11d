/*
 * Checks how the data folder is chosen from the program's path and the folders that exist around
 * it.
 */
#include "platform/sys/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

// Installed: bin/ beside share/zevlinpro; anywhere else (the build tree) the program's
// own folder.
TEST(DataFolder, InstalledAndBuildTreeLayouts) {
    TScratchDir dir;
    fs::create_directories(dir.File("bin"));
    // The share folder does not exist yet, so even a program in bin gets its own folder; creating
    // it changes the answer for the same path. The program file itself is never created.
    EXPECT_EQ(hostfs::DataFolderFor(dir.File("bin/zvwin")), dir.File("bin"));
    fs::create_directories(dir.File("share/zevlinpro"));
    EXPECT_EQ(hostfs::DataFolderFor(dir.File("bin/zvwin")), dir.File("share/zevlinpro"));
    fs::create_directories(dir.File("build/app"));
    EXPECT_EQ(hostfs::DataFolderFor(dir.File("build/app/zvwin")), dir.File("build/app"));
    EXPECT_EQ(hostfs::DataFolder(), fs::path(hostfs::ProgramPath()).parent_path().string());
}
