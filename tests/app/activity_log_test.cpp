/*
 * Checks how log text is expanded, cut and written, by comparing returned strings and the bytes of
 * files in a scratch folder. The ExpandLogText tests work on strings alone; the LogTest ones open
 * a log, write events or free text and in several cases read the file back while the log is still
 * open, so a line has to reach the file before its call returns. Event texts come from the test
 * string table, which has to be current before an event is logged. The time stamp is a global
 * setting, reset around each LogTest.
 */
#include "app/activity_log.h"

#include "app/settings.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"
#include "tests/app/app_test_strings.h"
#include "tests/support/scratch_dir.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

namespace {

using ::testing::MatchesRegex;

class LogTest : public ::testing::Test {
protected:
    void SetUp() override {
        UseAppTestStrings();
        ResetSettings();
    }
    void TearDown() override {
        // The log is closed while the string table is still current. The members go later, in
        // reverse order of declaration, so log_ is destroyed before dir_.
        log_.Close();
        ResetSettings();
        DropAppTestStrings();
    }
    std::string Read(const std::string& name) {
        std::string text;
        hostfs::ReadWholeFile(dir_.File(name), text);
        return text;
    }
    TScratchDir dir_;
    TLog log_;
};

TEST(ExpandLogText, Codes) {
    UseAppTestStrings();
    // Named strings instead of temporaries: their characters stay alive as long as the table,
    // whether a TLogArg keeps a copy or a view.
    const std::string home = "Home";
    const std::string connect = "CONNECT 2400";
    // The later rows hold the edge cases: 0x141 keeps its low byte 0x41, which is 'A'; an unknown
    // code loses its percent sign but keeps its letter; a missing argument or a null pointer
    // expands to nothing.
    struct Case {
        const char* text;
        std::vector<TLogArg> args;
        std::string expected;
    } cases[] = {
        {"++ File %s", {"FOO.ZIP"}, "++ File FOO.ZIP"},
        {"cps %l", {1234567}, "cps 1234567"},
        {"%d and %l", {-5, int32_t(-2000000000)}, "-5 and -2000000000"},
        {"[%c]", {'A'}, "[A]"},
        {"[%c]", {0x141}, "[A]"}, // the low byte
        {"%o/%o", {0, 1}, "OFF/ON"},
        {"%o", {int16_t(-1)}, "ON"},
        {"100%% %x", {}, "100% x"},
        {"missing %s here", {}, "missing  here"},
        {"trailing %", {}, "trailing "},
        {"%s at %s", {home, std::string_view(connect)}, "Home at CONNECT 2400"},
        {"null %s.", {static_cast<const char*>(nullptr)}, "null ."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExpandLogText(c.text, c.args), c.expected);
    }
    DropAppTestStrings();
}

TEST(ExpandLogText, CutAt127) {
    std::string longArg(200, 'a');
    std::vector<TLogArg> args{longArg};
    // The prefix takes 3 characters, which leaves 127 - 3 = 124 for the argument.
    EXPECT_EQ(ExpandLogText("++ %s", args), "++ " + std::string(124, 'a'));
    std::string longText(130, 't');
    EXPECT_EQ(ExpandLogText(longText + "%s", args), std::string(127, 't'));
    // The limit counts expanded characters: the text is 130 long and expands to 126 + 2 = 128, so
    // one of the two percent signs is cut.
    EXPECT_EQ(ExpandLogText(std::string(126, 't') + "%%%%", {}), std::string(126, 't') + "%");
}

TEST_F(LogTest, EventsWithoutStamp) {
    ASSERT_TRUE(log_.Open(dir_.File("zvwin.log")));
    EXPECT_TRUE(log_.LogEvent(kLogFile, "FOO.ZIP"));
    EXPECT_TRUE(log_.LogEvent(kLogCps, int32_t(1234567)));
    EXPECT_TRUE(log_.LogEvent(kLogConnectTo, "Home BBS", "CONNECT 14400"));
    EXPECT_TRUE(log_.LogEvent(kLogDisconnect));
    // A plain number works as an event too: 13 picks string 2013 of the test table and 12 picks
    // 2012.
    EXPECT_TRUE(log_.LogEvent(13, 0, '*', 42));
    EXPECT_TRUE(log_.LogEvent(12)); // a text longer than the line
    EXPECT_TRUE(log_.Write("free text"));
    EXPECT_EQ(Read("zvwin.log"), "++ File FOO.ZIP\n"
                                 "++ Characters per second : 1234567\n"
                                 "Connect to Home BBS at CONNECT 14400\n"
                                 "Disconnect\n"
                                 "Echo OFF, mark *, count 42, 100%\n" +
                                     std::string(127, 'E') + "\nfree text\n");
}

TEST_F(LogTest, StampFollowsTheSettingOnEveryLine) {
    ASSERT_TRUE(log_.Open(dir_.File("zvwin.log")));
    // Changed after Open, so the setting has to be read for each line and not once when the file
    // is opened.
    Settings().Config.LogDateTimeStamp = 1;
    log_.LogEvent(kLogManualConnect);
    Settings().Config.LogDateTimeStamp = 0;
    log_.LogEvent(kLogDisconnect);
    Settings().Config.LogDateTimeStamp = 1;
    log_.Write("x");
    std::string text = Read("zvwin.log");
    std::vector<std::string> lines;
    // Splits at newlines; text after the last newline would be left out, so three lines also means
    // three line ends.
    for (size_t at = 0, nl; (nl = text.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(text.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_THAT(lines[0], MatchesRegex("[0-2][0-9]:[0-5][0-9]:[0-5][0-9] "
                                       "[01][0-9]/[0-3][0-9]/[0-9][0-9]  Manual connect"));
    EXPECT_EQ(lines[1], "Disconnect");
    EXPECT_THAT(lines[2], MatchesRegex("[0-9:]{8} [0-9/]{8}  x"));
}

TEST_F(LogTest, ClosedLogDropsEvents) {
    EXPECT_FALSE(log_.LogEvent(kLogDisconnect));
    EXPECT_FALSE(log_.Write("lost"));
    EXPECT_FALSE(log_.IsOpen());
    ASSERT_TRUE(log_.Open(dir_.File("a.log")));
    log_.Close();
    EXPECT_FALSE(log_.Write("lost"));
    EXPECT_EQ(Read("a.log"), "");
}

TEST_F(LogTest, SecondOpenSwitchesFilesAndAppends) {
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("b.log"), "old line\n"));
    ASSERT_TRUE(log_.Open(dir_.File("a.log")));
    // No Close comes in between: the second Open itself has to let go of a.log.
    ASSERT_TRUE(log_.Open(dir_.File("b.log")));
    log_.Write("new line");
    EXPECT_EQ(Read("a.log"), "");
    EXPECT_EQ(Read("b.log"), "old line\nnew line\n");
}

// The log stays open while the program starts the printer spooler, a shell and outside
// programs: none of them may inherit it.
TEST_F(LogTest, FileIsClosedOnExec) {
    ASSERT_TRUE(log_.Open(dir_.File("zvwin.log")));
    EXPECT_TRUE(hostfs::IsCloseOnExec(log_.Stream()));
    ASSERT_TRUE(log_.Open(dir_.File("other.log")));
    EXPECT_TRUE(hostfs::IsCloseOnExec(log_.Stream()));
}

TEST_F(LogTest, FailuresAreReported) {
    EXPECT_FALSE(log_.Open(dir_.File("missing/zvwin.log")));
    EXPECT_FALSE(log_.IsOpen());
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    // This device opens normally but fails each write for lack of space, so Write must push its
    // text out to notice the failure.
    ASSERT_TRUE(log_.Open("/dev/full"));
    EXPECT_FALSE(log_.Write("does not fit"));
    EXPECT_FALSE(log_.LogEvent(kLogDisconnect));
}

TEST(DateStrings, Banner) {
    EXPECT_THAT(DateTimeBanner(), MatchesRegex("\\*--\\*  [0-9]{2}/[0-9]{2}/[0-9]{2}  -  "
                                               "[0-9]{2}:[0-9]{2}:[0-9]{2}  \\*--\\*\r\n"));
    EXPECT_THAT(FormatCurrentDate("yyyy"), MatchesRegex("[0-9]{4}"));
    EXPECT_THAT(FormatCurrentTime("hh:mm"), MatchesRegex("[0-9]{2}:[0-9]{2}"));
}

TEST(TheLog, IsOneObject) {
    EXPECT_EQ(&Log(), &Log());
}

} // namespace
