/*
 * Checks that streams opened through hostfs are closed on exec, that private files are created for
 * their owner only, and that failures return null. The results are read from the descriptor and
 * from stat, not taken from the functions' word alone.
 */
#include "platform/sys/file_stream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

using namespace hostfs;

TEST(FileStream, EveryModeOpensCloseOnExec) {
    TScratchDir dir;
    const std::string path = dir.File("log.txt");
    // The order matters: "w" comes first and creates the file that "r" and "r+b" need.
    for (const char* mode : {"w", "a", "r", "r+b", "w+b", "ab", "rb", "at"}) {
        std::FILE* f = OpenStream(path, mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_TRUE(IsCloseOnExec(f)) << mode;
        std::fclose(f);
    }
    // A new file created exclusively ("x") also gets the flag; a second one is refused.
    std::FILE* f = OpenStream(dir.File("new.bin"), "wbx");
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(IsCloseOnExec(f));
    std::fclose(f);
    EXPECT_EQ(OpenStream(dir.File("new.bin"), "wbx"), nullptr);
}

TEST(FileStream, QueryTellsAnInheritableDescriptor) {
    TScratchDir dir;
    // Plain fopen without the "e" flag leaves the descriptor inheritable, which gives the query a
    // case to deny.
    std::FILE* f = std::fopen(dir.File("plain").c_str(), "w");
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(IsCloseOnExec(f));
    std::fclose(f);
    EXPECT_FALSE(IsCloseOnExec(nullptr));
}

TEST(FileStream, FailureKeepsErrno) {
    TScratchDir dir;
    errno = 0;
    EXPECT_EQ(OpenStream(dir.File("missing/x"), "r"), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(OpenStream(dir.File("x"), ""), nullptr);
}

TEST(FileStream, PrivateFilesAreOwnerOnly) {
    TScratchDir dir;
    // With no umask in force, the mode 0600 can come only from the function itself.
    const mode_t oldMask = umask(0);
    for (const char* mode : {"w+b", "wb", "ab", "wbx"}) {
        // The name uses the first two letters of the mode, so "wb" and "wbx" share private-wb. The
        // file is removed before each open, or "wbx" would be refused.
        const std::string path = dir.File(std::string("private-") + mode[0] + mode[1]);
        std::remove(path.c_str());
        std::FILE* f = OpenPrivateStream(path, mode);
        ASSERT_NE(f, nullptr) << mode;
        EXPECT_TRUE(IsCloseOnExec(f)) << mode;
        EXPECT_TRUE(SyncStream(f));
        std::fclose(f);
        struct stat st {};
        ASSERT_EQ(stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u) << mode;
    }
    // The umask belongs to the whole process, so it is put back for the tests that follow.
    umask(oldMask);
    // An existing file keeps its mode; "x" refuses it, and a symbolic link too.
    const std::string shared = dir.File("shared");
    std::fclose(std::fopen(shared.c_str(), "w"));
    chmod(shared.c_str(), 0644);
    std::FILE* f = OpenPrivateStream(shared, "r+b");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    struct stat st {};
    ASSERT_EQ(stat(shared.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    EXPECT_EQ(OpenPrivateStream(shared, "wbx"), nullptr);
    ASSERT_EQ(symlink(shared.c_str(), dir.File("link").c_str()), 0);
    // Exclusive creation does not follow the link, even though its target exists.
    EXPECT_EQ(OpenPrivateStream(dir.File("link"), "wbx"), nullptr);
    EXPECT_EQ(OpenPrivateStream(dir.File("missing"), "rb"), nullptr);
    EXPECT_FALSE(SyncStream(nullptr));
}
