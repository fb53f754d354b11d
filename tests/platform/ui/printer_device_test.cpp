// Print jobs through the print command and programs started from the terminal: no shell
// between us and the program, failures reported as failures.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ui/printer_device.h"
#include "tests/support/scratch_dir.h"

namespace {

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteScript(const std::string& path, const std::string& body) {
    std::ofstream(path, std::ios::binary) << "#!/bin/sh\n" << body;
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
}

// The arguments a recorded program got, NUL-separated as it wrote them.
std::vector<std::string> SplitArgs(const std::string& recorded) {
    std::vector<std::string> args;
    size_t start = 0;
    for (size_t i = 0; i < recorded.size(); ++i)
        if (recorded[i] == '\0') {
            args.push_back(recorded.substr(start, i - start));
            start = i + 1;
        }
    return args;
}

// Whether the SigIgn line of /proc/<pid>/status has SIGPIPE set.
bool IgnoresSigpipe(const std::string& status) {
    const size_t at = status.find("SigIgn:");
    if (at == std::string::npos)
        return true;
    const unsigned long long mask = std::strtoull(status.c_str() + at + 7, nullptr, 16);
    return (mask >> (SIGPIPE - 1)) & 1;
}

// The recording part of a stand-in program: its name as started, its arguments, its
// session and its SIGPIPE handling, in files of dir (each made whole by a rename).
std::string RecorderBody(const std::string& dir) {
    return "d='" + dir + "'\n" +
           "printf '%s\\0' \"$0\" \"$@\" > \"$d/args.tmp\" && mv \"$d/args.tmp\" \"$d/args\"\n"
           "grep SigIgn /proc/$$/status > \"$d/signals\"\n"
           "read -r s < /proc/$$/stat; s=${s##*) }; set -- $s; echo $4 > \"$d/session\"\n";
}

// Puts dir first in PATH for the life of the fixture (or alone, to hide every program).
class PathOverride {
public:
    explicit PathOverride(const std::string& dir, bool alone = false) {
        const char* old = std::getenv("PATH");
        had_ = old != nullptr;
        old_ = old ? old : "";
        const std::string path = alone ? dir : dir + ":" + old_;
        setenv("PATH", path.c_str(), 1);
    }
    ~PathOverride() {
        if (had_)
            setenv("PATH", old_.c_str(), 1);
        else
            unsetenv("PATH");
    }

private:
    bool had_ = false;
    std::string old_;
};

// A detached program runs on its own; wait for the file it writes last.
bool WaitForFile(const std::string& path) {
    for (int i = 0; i < 1000; ++i) {
        if (std::filesystem::exists(path))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

TEST(PrinterDevice, DeviceNamesInAnyCase) {
    struct Case {
        const char* name;
        bool device;
    } cases[] = {
        {"prn", true},       {"PRN", true},   {"Lpt1", true},   {"lpt2", true},
        {"LPT3", true},      {"lpt4", false}, {"lpt", false},   {"prn.txt", false},
        {"/dev/lp0", false}, {"", false},     {"lpt1 ", false}, {"capture.cap", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPrinterDevice(c.name), c.device) << c.name;
}

class PrintCommand : public ::testing::Test {
protected:
    void SetUp() override {
        WriteScript(dir_.File("lp"), RecorderBody(dir_.Path()) + "cat > \"$d/job\"\n"
                                                                 "exit ${ZV_TEST_LP_EXIT:-0}\n");
        unsetenv("ZV_TEST_LP_EXIT");
    }
    void TearDown() override { unsetenv("ZV_TEST_LP_EXIT"); }
    TScratchDir dir_;
    PathOverride path_{dir_.Path()};
};

TEST_F(PrintCommand, JobGoesToLpWithoutAShellAndArrivesByteExact) {
    std::string job;
    for (int round = 0; round < 64; ++round)
        for (int b = 0; b < 256; ++b)
            job.push_back(char(b));
    std::FILE* f = OpenPrinterDevice();
    ASSERT_NE(f, nullptr) << std::strerror(errno);
    ASSERT_EQ(std::fwrite(job.data(), 1, job.size(), f), job.size());
    EXPECT_TRUE(ClosePrinterDevice(f));
    EXPECT_EQ(ReadFile(dir_.File("job")), job);
    const std::vector<std::string> args = SplitArgs(ReadFile(dir_.File("args")));
    ASSERT_EQ(args.size(), 2u);
    EXPECT_EQ(std::filesystem::path(args[0]).filename(), "lp");
    EXPECT_EQ(args[1], "-s");
    // The print command gets the usual broken-pipe handling, whatever ours is.
    EXPECT_FALSE(IgnoresSigpipe(ReadFile(dir_.File("signals"))));
}

TEST_F(PrintCommand, FailuresOfTheCommandAreReportedAsFailures) {
    struct Case {
        const char* exitCode;
        bool ok;
    } cases[] = {{"0", true}, {"1", false}, {"2", false}, {"255", false}};
    for (const Case& c : cases) {
        setenv("ZV_TEST_LP_EXIT", c.exitCode, 1);
        std::FILE* f = OpenPrinterDevice();
        ASSERT_NE(f, nullptr);
        std::fputs("page\r\n\f", f);
        EXPECT_EQ(ClosePrinterDevice(f), c.ok) << "exit " << c.exitCode;
    }
}

TEST_F(PrintCommand, CommandKilledOrEndingEarlyIsAFailure) {
    WriteScript(dir_.File("lp"), "kill -9 $$\n");
    std::FILE* f = OpenPrinterDevice();
    ASSERT_NE(f, nullptr);
    EXPECT_FALSE(ClosePrinterDevice(f));

    // Exits at once with success but never reads the job: the writes fail, and that
    // must neither end the program nor pass as printed.
    WriteScript(dir_.File("lp"), "exit 0\n");
    f = OpenPrinterDevice();
    ASSERT_NE(f, nullptr);
    const std::string block(64 * 1024, 'x');
    for (int i = 0; i < 64 && !std::ferror(f); ++i) {
        std::fwrite(block.data(), 1, block.size(), f);
        std::fflush(f);
    }
    EXPECT_FALSE(ClosePrinterDevice(f));
}

TEST_F(PrintCommand, UnknownExitStatusIsNotSuccess) {
    // With SIGCHLD ignored the system reaps lp itself and its status is lost.
    setenv("ZV_TEST_LP_EXIT", "1", 1);
    auto old = std::signal(SIGCHLD, SIG_IGN);
    std::FILE* f = OpenPrinterDevice();
    ASSERT_NE(f, nullptr);
    std::fputs("page\r\n", f);
    const bool ok = ClosePrinterDevice(f);
    std::signal(SIGCHLD, old);
    EXPECT_FALSE(ok);
}

TEST(PrintCommandMissing, NoLpMeansNoStream) {
    TScratchDir empty;
    PathOverride path(empty.Path(), true);
    errno = 0;
    EXPECT_EQ(OpenPrinterDevice(), nullptr);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_FALSE(ClosePrinterDevice(nullptr));
}

TEST(PrintCommandMissing, NotExecutableLpMeansNoStream) {
    TScratchDir dir;
    std::ofstream(dir.File("lp")) << "#!/bin/sh\nexit 0\n";
    chmod(dir.File("lp").c_str(), 0644);
    PathOverride path(dir.Path(), true);
    errno = 0;
    EXPECT_EQ(OpenPrinterDevice(), nullptr);
    EXPECT_NE(errno, 0);
}

TEST(DetachedProgram, NameWithShellCharactersIsOneProgramStartedAsGiven) {
    TScratchDir dir;
    // As it is once the terminal has printed.
    auto old = std::signal(SIGPIPE, SIG_IGN);
    const std::string names[] = {
        "plain",
        "two words",
        "quote's \"double\"",
        "semi;colon && echo x",
        "subst $(touch pwned) `touch pwned2` $HOME",
    };
    for (const std::string& name : names) {
        const std::string record = dir.File("record");
        std::filesystem::create_directory(record);
        WriteScript(dir.File(name), RecorderBody(record) + "echo done > \"$d/end\"\n");
        const std::string program = dir.File(name);
        ASSERT_TRUE(StartDetachedProgram(program.c_str())) << name;
        ASSERT_TRUE(WaitForFile(record + "/end")) << name;
        const std::vector<std::string> args = SplitArgs(ReadFile(record + "/args"));
        ASSERT_EQ(args.size(), 1u) << name;
        EXPECT_EQ(args[0], program);
        // Its own session, so closing the terminal does not take it along.
        EXPECT_NE(std::stol(ReadFile(record + "/session")), long(getsid(0))) << name;
        EXPECT_FALSE(IgnoresSigpipe(ReadFile(record + "/signals"))) << name;
        std::filesystem::remove_all(record);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned2")));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    std::signal(SIGPIPE, old);
}

TEST(DetachedProgram, FoundThroughPath) {
    TScratchDir dir;
    const std::string record = dir.File("record");
    std::filesystem::create_directory(record);
    WriteScript(dir.File("zv-helper program"), RecorderBody(record) + "echo done > \"$d/end\"\n");
    PathOverride path(dir.Path());
    ASSERT_TRUE(StartDetachedProgram("zv-helper program"));
    ASSERT_TRUE(WaitForFile(record + "/end"));
    const std::vector<std::string> args = SplitArgs(ReadFile(record + "/args"));
    ASSERT_EQ(args.size(), 1u);
    EXPECT_EQ(args[0], dir.File("zv-helper program"));
}

TEST(DetachedProgram, MissingOrEmptyProgramIsAFailure) {
    TScratchDir empty;
    PathOverride path(empty.Path(), true);
    struct Case {
        const char* program;
    } cases[] = {{"no-such-program"}, {""}, {nullptr}, {"/no/such/dir/program"}};
    for (const Case& c : cases) {
        errno = 0;
        EXPECT_FALSE(StartDetachedProgram(c.program)) << (c.program ? c.program : "null");
        EXPECT_EQ(errno, ENOENT) << (c.program ? c.program : "null");
    }
}

} // namespace
