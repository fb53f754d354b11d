/*
 * Checks the text that the communication trace writes while a port sends and receives. Each test
 * drives a fake port, whose traffic reaches the trace file once OpenTrace has succeeded, and then
 * compares the whole file. The file is created in the current directory, so the fixture moves into
 * a scratch folder first and back at the end.
 */
#include "platform/sys/host_files.h"
#include "ports/comm_trace.h"
#include "tests/support/fake_port.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

namespace {

// Runs in a scratch folder, where the trace file is written.
class CommTraceTest : public ::testing::Test {
protected:
    void SetUp() override {
        home_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
    }
    void TearDown() override {
        // Closed before the folder is left, so a trace left on by one test does not run into the
        // next.
        CloseTrace();
        hostfs::ChangeDirectory(home_);
    }
    std::string TraceText() {
        // The file is read only after closing, so this also ends the trace; later traffic is not
        // recorded.
        CloseTrace();
        std::string text;
        EXPECT_TRUE(hostfs::ReadWholeFile(dir_.File("zvwin.trc"), text));
        return text;
    }

    TScratchDir dir_;
    std::string home_;
    TFakePort port_;
};

TEST_F(CommTraceTest, DirectionHeadersAndByteForms) {
    ASSERT_EQ(OpenTrace(), 1);
    EXPECT_TRUE(TraceOn());
    port_.WriteString("AT\r");
    // The length is given because the text holds a zero byte, which would otherwise end it after
    // four bytes.
    port_.PeerSends(std::string("OK\r\n\x00\xC8", 6));
    char buf[16];
    ASSERT_EQ(port_.ReadBlock(buf, 16), 6);
    EXPECT_TRUE(port_.PutByte(9));
    EXPECT_EQ(TraceText(), "\n\rTRANSMIT:\n\rAT[13]"
                           "\n\rRECEIVE:\n\rOK[13][10][0][200]"
                           "\n\rTRANSMIT:\n\r[9]");
    EXPECT_FALSE(TraceOn());
}

TEST_F(CommTraceTest, LinesBreakAfterColumn78) {
    ASSERT_EQ(OpenTrace(), 1);
    // One more than fits: 78 stay on the first line and the last goes to the next.
    port_.WriteString(std::string(79, 'a').c_str());
    // 77 columns, then an item of 5 that would end in column 82.
    port_.PeerSends(std::string(77, 'b') + "\xC8" + std::string(73, 'c') + "\x01");
    char buf[200];
    port_.ReadBlock(buf, 200);
    // An item is never split: [200] moves down whole, and its 5 columns plus 73 letters fill 78,
    // so [1] starts another line.
    EXPECT_EQ(TraceText(), "\n\rTRANSMIT:\n\r" + std::string(78, 'a') + "\r\na" +
                               "\n\rRECEIVE:\n\r" + std::string(77, 'b') + "\r\n[200]" +
                               std::string(73, 'c') + "\r\n[1]");
}

TEST_F(CommTraceTest, OffUnlessOpened) {
    port_.WriteString("quiet");
    EXPECT_FALSE(TraceOn());
    EXPECT_FALSE(hostfs::FileExists(dir_.File("zvwin.trc")));
    // A file that cannot be created leaves the trace off.
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("zvwin.trc")));
    // The folder just made has the trace file's name, so creating the file must fail.
    EXPECT_EQ(OpenTrace(), 0);
    EXPECT_FALSE(TraceOn());
    port_.WriteString("still quiet");
}

TEST_F(CommTraceTest, ReopeningStartsAFreshFile) {
    ASSERT_EQ(OpenTrace(), 1);
    port_.WriteString("one");
    ASSERT_EQ(OpenTrace(), 1);
    port_.WriteString("two");
    EXPECT_EQ(TraceText(), "\n\rTRANSMIT:\n\rtwo");
}

} // namespace
