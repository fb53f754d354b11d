// A corpus of scripts that work with files (tests/data/script/io/<case>/): each main.scr is
// compiled through libzwscript.so and run in a scratch folder holding a copy of input/;
// what it writes to channel 0 and 9 must equal console.txt and line.txt, and every file
// of expected/ must be there with that content.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "platform/sys/host_files.h"
#include "script/runtime/script_errors.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

std::string ReadOrEmpty(const fs::path& p) {
    std::string text;
    hostfs::ReadWholeFile(p.string(), text);
    return text;
}

} // namespace

TEST(ScriptIoCorpus, RunsGiveTheExpectedOutputAndFiles) {
    const char* data = std::getenv("ZV_TEST_DATA");
    ASSERT_NE(data, nullptr);
    const fs::path corpus = fs::path(data) / "script" / "io";
    int cases = 0;
    for (const fs::directory_entry& c : fs::directory_iterator(corpus)) {
        if (!c.is_directory())
            continue;
        ++cases;
        const std::string name = c.path().filename().string();
        std::string source;
        ASSERT_TRUE(hostfs::ReadWholeFile((c.path() / "main.scr").string(), source)) << name;
        TScratchDir compileDir;
        const TCompileResult compiled = CompileFiles(compileDir, {{"main.scr", source}});
        ASSERT_EQ(compiled.error, 0)
            << name << ": " << compiled.record.message << " line " << compiled.record.line;
        ASSERT_TRUE(compiled.imageWritten) << name;

        TScratchDir run;
        if (fs::exists(c.path() / "input"))
            fs::copy(c.path() / "input", run.Path(), fs::copy_options::recursive);
        TManualClock clock;
        TFakeHost host;
        const std::string saved = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(run.Path()));
        {
            TScriptExecutor x(host, compiled.image, "main.scc", nullptr);
            RunToEnd(x);
            EXPECT_FALSE(x.IsRunning()) << name;
            EXPECT_EQ(x.FatalError(), 0)
                << name << ": " << ScriptErrorMessage(x.FatalError(), x.FatalDetail(), [](int n) {
                       return std::to_string(n);
                   });
        }
        hostfs::ChangeDirectory(saved);
        EXPECT_EQ(host.console, ReadOrEmpty(c.path() / "console.txt")) << name;
        EXPECT_EQ(host.line, ReadOrEmpty(c.path() / "line.txt")) << name;
        const fs::path expected = c.path() / "expected";
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(expected)) {
            if (!f.is_regular_file())
                continue;
            const fs::path rel = fs::relative(f.path(), expected);
            const fs::path made = fs::path(run.Path()) / rel;
            EXPECT_TRUE(fs::exists(made)) << name << ": " << rel;
            EXPECT_EQ(ReadOrEmpty(made), ReadOrEmpty(f.path())) << name << ": " << rel;
        }
    }
    EXPECT_GE(cases, 3);
}
