/*
 * Drives the modem string sender and the line reader over a fake port, checking bytes sent and
 * lines read. A sender takes its string first and is then stepped until done; a reader gets a
 * buffer and is polled until a line is complete. Pauses pass by moving a manual clock.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "terminal/modem_strings.h"
#include "tests/support/fake_port.h"
#include "tests/support/manual_clock.h"

namespace {

TEST(PutString, Cases) {
    struct {
        const char* text;
        // A caret and a letter make a control code, M (0x4D) giving 0x0D. ^| stands for a plain
        // caret, while a caret before 1 or at the end goes out unchanged.
        std::string sent;
    } cases[] = {
        {"AT^M", "AT\r"}, {"^^", "\x1e"},     {"^|", "^"}, {"^1", "^1"},
        {"ATZ^", "ATZ^"}, {"^[[A", "\x1b[A"}, {"", ""},
    };
    TManualClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TFakePort port;
        TPutString put(&port, 40);
        ASSERT_TRUE(put.SetString(c.text));
        int steps = 0;
        while (put.Step() != kPutDone)
            ASSERT_LT(++steps, 100);
        EXPECT_EQ(port.Sent(), c.sent);
    }
}

TEST(PutString, OneByteAtMostPerStep) {
    TManualClock clock;
    TFakePort port;
    TPutString put(&port, 10);
    put.SetString("ATZ^M");
    // Starts at one so that the call returning kPutDone is counted too.
    int calls = 1;
    while (put.Step() != kPutDone)
        ++calls;
    EXPECT_EQ(calls, 10);
    EXPECT_EQ(port.Sent(), "ATZ\r");
}

TEST(PutString, PauseWaitsHalfASecond) {
    TManualClock clock(1000);
    TFakePort port;
    TPutString put(&port, 20);
    put.SetString("A^~B");
    int r;
    while ((r = put.Step()) == kPutAgain) {
    }
    EXPECT_EQ(r, kPutWaiting);
    EXPECT_EQ(port.Sent(), "A");
    // Five ticks leave the pause running; ten end it.
    clock.AdvanceTicks(5);
    EXPECT_EQ(put.Step(), kPutWaiting);
    clock.AdvanceTicks(5);
    while ((r = put.Step()) != kPutDone)
        ASSERT_NE(r, kPutWaiting);
    EXPECT_EQ(port.Sent(), "AB");
}

TEST(PutString, TooLongRefused) {
    TFakePort port;
    TPutString put(&port, 3);
    EXPECT_FALSE(put.SetString("ATZ^M"));
    EXPECT_EQ(put.Step(), kPutDone);
    EXPECT_EQ(port.Sent(), "");
}

TEST(SendModemString, SendsAll) {
    TFakePort port;
    SendModemString(&port, "AT&F^MATZ^M");
    EXPECT_EQ(port.Sent(), "AT&F\rATZ\r");
}

TEST(PortLineReader, Lines) {
    TFakePort port;
    TPortLineReader reader(&port);
    char line[8];
    reader.Start(line, sizeof line);
    EXPECT_EQ(reader.Poll(), kPutWaiting);
    // The CR ends a line and the LF after it is skipped, so these bytes give an empty line and
    // then OK.
    port.PeerSends("\r\nOK\r\n");
    EXPECT_EQ(reader.Poll(), kPutDone);
    EXPECT_STREQ(line, "");
    reader.Start(line, sizeof line);
    EXPECT_EQ(reader.Poll(), kPutDone);
    EXPECT_STREQ(line, "OK");
    reader.Start(line, sizeof line);
    port.PeerSends("CONNECT 14400");
    EXPECT_EQ(reader.Poll(), kPutWaiting);
    port.PeerSends("\r");
    EXPECT_EQ(reader.Poll(), kPutDone);
    EXPECT_STREQ(line, "CONNECT"); // cut to the buffer
}

} // namespace
