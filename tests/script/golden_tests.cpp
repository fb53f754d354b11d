// Golden images of representative scripts: a change of the format cannot pass unnoticed.
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/sys/host_files.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/image_reader.h"

TEST(ScriptGolden, ImagesMatch) {
    const char* data = std::getenv("ZV_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const std::string folder = std::string(data) + "/script/";
    for (const char* name : {"empty", "logon", "routines", "dialog"}) {
        std::string source, golden;
        ASSERT_TRUE(hostfs::ReadWholeFile(folder + name + ".scr", source)) << name;
        ASSERT_TRUE(hostfs::ReadWholeFile(folder + name + ".scc", golden)) << name;
        const TCompileResult r = CompileText(source, false);
        ASSERT_EQ(r.error, 0) << name << ": " << r.record.message << " line " << r.record.line;
        EXPECT_EQ(r.image, golden) << name << "\n" << DecodeImage(r.image).Listing();
        EXPECT_TRUE(DecodeImage(golden).valid) << name;
    }
}
