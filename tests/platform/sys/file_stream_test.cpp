#include "platform/sys/file_stream.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/scratch_dir.h"

using namespace hostfs;

TEST(FileStream, EveryModeOpensCloseOnExec) {
    TScratchDir dir;
    const std::string path = dir.File("log.txt");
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
