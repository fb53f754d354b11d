/*
 * Checks numbered string lookup and the directory helpers, using a string table set up for the
 * tests and real folders on disk. Looked-up strings sit in buffers that the loader reuses, so one
 * test keeps old pointers to see when their text changes. The directory tests move the working
 * directory of the whole process, so their fixture saves it first and restores it afterwards.
 */
#include "app/res_strings.h"

#include "platform/sys/host_files.h"
#include "tests/app/app_test_strings.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

class ResStrings : public ::testing::Test {
protected:
    void SetUp() override { UseAppTestStrings(); }
    void TearDown() override { DropAppTestStrings(); }
};

TEST_F(ResStrings, FourBuffersInTurn) {
    const char* p1 = LoadResString(50);
    const char* p2 = LoadResString(52);
    const char* p3 = LoadResString(225);
    const char* p4 = LoadResString(226);
    EXPECT_STREQ(p1, "TTY");
    EXPECT_STREQ(p2, "ANSI");
    EXPECT_STREQ(p3, "ASCII");
    EXPECT_STREQ(p4, "Xmodem");
    // The fifth call takes the first buffer again: p1 now reads "ON", while p2 keeps "ANSI" until
    // the sixth call. A returned pointer thus keeps its text through three further calls.
    const char* p5 = LoadResString(3000);
    EXPECT_EQ(p5, p1);
    EXPECT_STREQ(p1, "ON");
    EXPECT_STREQ(p2, "ANSI");
    EXPECT_EQ(LoadResString(3001), p2);
}

TEST_F(ResStrings, MissingAndLongStrings) {
    EXPECT_STREQ(LoadResString(9999), "");
    EXPECT_EQ(std::string(LoadResString(kLongStringId)), std::string(255, 'L'));
}

TEST_F(ResStrings, DisplayNames) {
    char buf[40];
    GetEmulationDisplayName(buf, sizeof buf, 2);
    EXPECT_STREQ(buf, "ANSI");
    GetProtocolDisplayName(buf, sizeof buf, 1);
    EXPECT_STREQ(buf, "Xmodem");
    // A size of 4 leaves room for three characters and the NUL, so "ASCII" is cut to "ASC".
    GetProtocolDisplayName(buf, 4, 0);
    EXPECT_STREQ(buf, "ASC");
    GetEmulationDisplayName(buf, sizeof buf, 1); // no such string
    EXPECT_STREQ(buf, "");
}

class Directories : public ::testing::Test {
protected:
    void SetUp() override { oldCwd_ = hostfs::CurrentDirectory(); }
    // Runs before dir_ is destroyed, so the process has already left the scratch folder by then.
    void TearDown() override { hostfs::ChangeDirectory(oldCwd_); }
    TScratchDir dir_;
    std::string oldCwd_;
};

TEST_F(Directories, CurrentDirectory) {
    ASSERT_EQ(ChangeCurrentDir(dir_.Path()), 1);
    EXPECT_EQ(GetCurrentDir(), dir_.Path());
    char buf[80];
    EXPECT_EQ(GetCurrentDir(buf, sizeof buf), buf);
    EXPECT_EQ(std::string(buf), dir_.Path());
    char small[8] = "xxxxxxx";
    // A path that does not fit gives null and an empty string, not a cut path or the old x's.
    EXPECT_EQ(GetCurrentDir(small, sizeof small), nullptr);
    EXPECT_STREQ(small, "");

    EXPECT_EQ(ChangeCurrentDir(dir_.File("missing")), 0);
    EXPECT_EQ(ChangeCurrentDir(""), 0);
    EXPECT_EQ(GetCurrentDir(), dir_.Path());
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("file"), "x"));
    EXPECT_EQ(ChangeCurrentDir(dir_.File("file")), 0);
    EXPECT_EQ(GetCurrentDir(), dir_.Path());
}

TEST_F(Directories, EnsureDirectoryMakesEveryLevel) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("A")));
    EXPECT_EQ(EnsureDirectory(dir_.File("A/B/C")), 1);
    EXPECT_TRUE(hostfs::DirectoryExists(dir_.File("A/B/C")));
    EXPECT_EQ(EnsureDirectory(dir_.File("A/B/C")), 1); // already there
    // The empty parts made by a doubled or trailing slash are skipped.
    EXPECT_EQ(EnsureDirectory(dir_.File("D//E/")), 1);
    EXPECT_TRUE(hostfs::DirectoryExists(dir_.File("D/E")));

    ASSERT_EQ(ChangeCurrentDir(dir_.Path()), 1);
    EXPECT_EQ(EnsureDirectory("rel/sub"), 1);
    EXPECT_TRUE(hostfs::DirectoryExists(dir_.File("rel/sub")));
}

TEST_F(Directories, EnsureDirectoryStopsAtTheFirstFailedLevel) {
    // A name too long for the file system fails; the level before it stays.
    std::string tooLong(300, 'x');
    EXPECT_EQ(EnsureDirectory(dir_.File("made/" + tooLong + "/after")), 0);
    EXPECT_TRUE(hostfs::DirectoryExists(dir_.File("made")));
    EXPECT_FALSE(hostfs::DirectoryExists(dir_.File("made/" + tooLong)));

    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("plain"), "x"));
    // A plain file cannot serve as a level, whether in the middle of the path or at its end.
    EXPECT_EQ(EnsureDirectory(dir_.File("plain/sub")), 0);
    EXPECT_EQ(EnsureDirectory(dir_.File("plain")), 0);
    EXPECT_EQ(EnsureDirectory(""), 0);
}

} // namespace
