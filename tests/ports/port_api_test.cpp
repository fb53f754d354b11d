/*
 * Pins down the behaviour of the common port API on TFakePort, where the test plays both the peer
 * and the driver: it feeds bytes, error words, modem lines and status bits in and reads back what
 * the port passed on. Block, byte and line calls end in driver calls that can be overridden, and
 * two subclasses here do so to return counts and errors of their own. Each test builds its own
 * port, so queues and line state never carry over. The status code lives outside the port, so a
 * test sets it just before the call it checks.
 */
#include "app/transfer_status.h"
#include "ports/abstract_port.h"
#include "tests/support/fake_port.h"

#include <gtest/gtest.h>

namespace {

TEST(PortApiWrite, FullQueueWritesNothing) {
    TFakePort port(64, 16);
    // Held output keeps written bytes in the queue, where the counts can be checked; once released
    // they go out at once.
    port.HoldOutput(true);
    std::string block(16, 'x');
    // A count of 17 also takes in the string's terminating zero, so the pointer covers the whole
    // request.
    EXPECT_EQ(port.WriteBlock(block.data(), 17), 0) << "more than the free space";
    EXPECT_EQ(port.OutCount(), 0);
    EXPECT_EQ(port.WriteBlock(block.data(), 16), 16) << "exactly the free space";
    EXPECT_EQ(port.OutCount(), 16);
    EXPECT_EQ(port.OutFree(), 0);
    EXPECT_FALSE(port.CanWrite());
    // A code other than ok is planted first, so the check below proves that PutByte resets the
    // status even when it refuses the byte.
    SetStatusCode(kStatusTimeout);
    EXPECT_FALSE(port.PutByte('y'));
    EXPECT_EQ(StatusCode(), kStatusOk);
    EXPECT_EQ(port.WriteString("z"), 0);
    EXPECT_EQ(port.OutCount(), 16);
    port.HoldOutput(false);
    EXPECT_EQ(port.Sent(), block) << "nothing of the refused writes went out";
    EXPECT_TRUE(port.CanWrite());
    SetStatusCode(kStatusTimeout);
    EXPECT_TRUE(port.PutByte('y'));
    EXPECT_EQ(StatusCode(), kStatusOk);
    EXPECT_EQ(port.WriteBlock("ab", 0), 0);
    EXPECT_EQ(port.WriteBlock("ab", -2), 0);
    EXPECT_EQ(port.WriteString("ok"), 2);
    // Sent left its record in place, so TakeSent returns the block again, followed by y and ok;
    // the counts of 0 and -2 added nothing.
    EXPECT_EQ(port.TakeSent(), block + "yok");
}

// A driver error must not lose the bytes that came with it: ReadBlock returns 3 and refreshes the
// status exactly once. That refresh takes the error out of the driver, so LastResult is where the
// caller still finds it.
TEST(PortApiRead, DriverErrorRefreshesAndCountsWhatCame) {
    TFakePort port;
    port.PeerSends("abc");
    port.SetErrorWord(CE_RXPARITY);
    int before = port.statusCalls;
    char buf[8];
    EXPECT_EQ(port.ReadBlock(buf, 8), 3) << "the bytes read before the error count";
    EXPECT_EQ(port.statusCalls, before + 1);
    EXPECT_EQ(uint16_t(port.LastResult()), CE_RXPARITY);
    EXPECT_EQ(port.RefreshStatus(), 0) << "the refresh cleared the driver's error";
    port.PeerSends("d");
    port.SetErrorWord(CE_FRAME);
    uint8_t c = 0;
    EXPECT_TRUE(port.GetByte(&c));
    EXPECT_EQ(c, 'd');
    EXPECT_EQ(uint16_t(port.LastResult()), CE_FRAME);
}

// A driver that claims to have moved more than it was asked to.
class TBoastingPort : public TFakePort {
public:
    // The base gets the true count, so the buffer is not overrun and only the answer is inflated:
    // a request for 3 is answered with -8. ReadBlock has to drop the sign and cap the number at 3.
    int ReadComm(void* buffer, int count) override {
        TFakePort::ReadComm(buffer, count);
        return -(count + 5);
    }
    int WriteComm(const void* buffer, int count) override {
        TFakePort::WriteComm(buffer, count);
        return count + 5;
    }
};

TEST(PortApiRead, CountsNeverExceedTheRequest) {
    TBoastingPort port;
    port.PeerSends("hello");
    char buf[8] = {};
    EXPECT_EQ(port.ReadBlock(buf, 3), 3);
    EXPECT_EQ(port.WriteBlock("ab", 2), 2);
}

TEST(PortApiRead, BytesAndBlocksFromThePeer) {
    TFakePort port(8, 8);
    EXPECT_FALSE(port.ByteReady());
    // A marker value: a GetByte that finds nothing must leave it untouched.
    uint8_t c = 0x55;
    SetStatusCode(kStatusBadCrc);
    EXPECT_FALSE(port.GetByte(&c));
    EXPECT_EQ(c, 0x55);
    EXPECT_EQ(StatusCode(), kStatusOk);
    port.PeerSends("0123456789AB"); // more than the receive queue holds
    EXPECT_EQ(port.InCount(), 8);
    EXPECT_EQ(port.InFree(), 0);
    EXPECT_TRUE(port.ByteReady());
    ASSERT_TRUE(port.GetByte(&c));
    EXPECT_EQ(c, '0');
    // With '0' taken, one of the four waiting bytes has moved up, so the queue holds 1 to 8.
    // Reading those lets in 9, A and B for the next read: 1 + 8 + 3 = 12 bytes, none lost.
    char buf[16] = {};
    SetStatusCode(kStatusBadCrc);
    EXPECT_EQ(port.ReadBlock(buf, 16), 8) << "the waiting bytes move up as room is made";
    EXPECT_EQ(StatusCode(), kStatusOk);
    EXPECT_EQ(std::string(buf, 8), "12345678");
    EXPECT_EQ(port.ReadBlock(buf, 16), 3);
    EXPECT_EQ(port.ReadBlock(buf, 0), 0);
    EXPECT_EQ(port.InFree(), 8);
}

TEST(PortApiRead, ScriptedPeerAnswers) {
    TFakePort port;
    port.ReplyTo("AT\r", "\r\nOK\r\n");
    port.WriteString("AT\r");
    char buf[16] = {};
    EXPECT_EQ(port.ReadBlock(buf, 16), 6);
    EXPECT_EQ(std::string(buf, 6), "\r\nOK\r\n");
    // ATZ with its return does not contain the scripted text, the two commands after it do: 2 x 6
    // = 12 bytes.
    port.WriteString("ATZ\rAT\rAT\r");
    EXPECT_EQ(port.InCount(), 12) << "each occurrence answered once";
}

TEST(PortApiLine, SettingsGoToTheDriver) {
    TFakePort port(8192, 8192, CBR_1200);
    EXPECT_EQ(port.GetBaud(), CBR_1200);
    EXPECT_EQ(port.LineSettings().fBinary, 1);
    EXPECT_EQ(port.LineSettings().XonChar, 0x11);
    EXPECT_EQ(port.LineSettings().XoffChar, 0x13);
    EXPECT_EQ(port.SetLineParams(CBR_2400, EVENPARITY, 7, TWOSTOPBITS), 0);
    EXPECT_EQ(port.driverState.BaudRate, CBR_2400);
    EXPECT_EQ(port.driverState.Parity, EVENPARITY);
    EXPECT_EQ(port.driverState.ByteSize, 7);
    EXPECT_EQ(port.driverState.StopBits, TWOSTOPBITS);
    port.SetBaud(CBR_9600);
    port.SetParity(MARKPARITY);
    port.SetDataBits(8);
    port.SetStopBits(ONESTOPBIT);
    // SetLineParams passes its four values in one driver call and the single setters make one
    // each: 1 + 4 = 5.
    EXPECT_EQ(port.stateSets, 5);
    EXPECT_EQ(port.driverState.Parity, MARKPARITY);
    port.driverState.BaudRate = CBR_19200; // the driver's own view wins on reading
    uint16_t baud = 0;
    // Start values that differ from the expected ones, so a field left unwritten fails its check.
    uint8_t parity = 9, bits = 0, stop = 9;
    port.GetLineParams(baud, parity, bits, stop);
    EXPECT_EQ(baud, CBR_19200);
    EXPECT_EQ(parity, MARKPARITY);
    EXPECT_EQ(bits, 8);
    EXPECT_EQ(stop, ONESTOPBIT);
    EXPECT_EQ(port.GetBaud(), CBR_19200);
    EXPECT_EQ(port.InQueueSize(), 8192);
    EXPECT_EQ(port.OutQueueSize(), 8192);
}

// A driver that refuses to lower DTR.
class TStubbornPort : public TFakePort {
public:
    int EscapeCommFunction(int16_t function) override {
        // The request is recorded before it is refused, so escapes also lists the failed one.
        TFakePort::EscapeCommFunction(function);
        return function == CLRDTR ? IE_DEFAULT : 0;
    }
};

TEST(PortApiLine, DtrAndRts) {
    TStubbornPort port;
    EXPECT_EQ(port.SetDtrRts(true, true), 0);
    EXPECT_EQ(port.SetDtrRts(false, false), IE_DEFAULT);
    EXPECT_EQ(port.SetRTS(false), 0);
    // The refused CLRDTR ends SetDtrRts(false, false) before it touches RTS. The single CLRRTS is
    // from SetRTS; had the pair gone on, there would be two.
    EXPECT_EQ(port.escapes, (std::vector<int>{SETDTR, SETRTS, CLRDTR, CLRRTS}));
    port.PeerSends("abc");
    port.HoldOutput(true);
    port.WriteString("xyz");
    EXPECT_EQ(port.FlushInput(), 0);
    EXPECT_EQ(port.FlushOutput(), 0);
    EXPECT_EQ(port.InCount() + port.OutCount(), 0);
    EXPECT_EQ(port.flushes[0] + port.flushes[1], 2);
}

TEST(PortApiModem, ChangeBitsStayUntilClearDeltas) {
    TFakePort port;
    port.SetModemLines(MS_CTS | MS_DCD);
    EXPECT_TRUE(port.GetDCD());
    EXPECT_TRUE(port.GetCTS());
    EXPECT_FALSE(port.GetDSR());
    EXPECT_TRUE(port.DeltaDCD());
    EXPECT_TRUE(port.DeltaCTS()) << "reading does not clear the change bits";
    // The returned value is the status from before the clearing, so one call both reads and resets
    // the changes.
    EXPECT_EQ(port.ClearDeltas(), MS_CTS | MS_DCD | MS_DCTS | MS_DDCD);
    EXPECT_FALSE(port.DeltaDCD());
    EXPECT_FALSE(port.DeltaCTS());
    EXPECT_TRUE(port.GetDCD()) << "the state bits stay";
    EXPECT_TRUE(port.GetCTS());
    port.SetModemLines(MS_CTS | MS_RI);
    // The change bit marks a fall as well as a rise; for RI only the fall counts, so it shows
    // after the next change.
    EXPECT_TRUE(port.DeltaDCD());
    EXPECT_FALSE(port.GetDCD());
    EXPECT_TRUE(port.GetRI());
    EXPECT_FALSE(port.TrailingEdgeRI());
    port.SetModemLines(MS_CTS | MS_DSR);
    EXPECT_TRUE(port.TrailingEdgeRI());
    EXPECT_TRUE(port.DeltaDSR());
    port.ClearDeltas();
    EXPECT_EQ(port.ModemStatus(0xFF), MS_CTS | MS_DSR);
}

struct TFlowCase {
    const char* name;
    bool xonXoff;
    uint8_t hardwareFlags;
    uint8_t statusBits;
    int expected;
};

// The order of precedence is XOFF sent, XOFF received, DSR hold, CTS hold, then flowing. A hold
// counts only if its own kind of flow control is on: a CTS hold with DSR flow alone still reads as
// flowing.
const TFlowCase kFlowCases[] = {
    {"no flow control", false, 0, CSTF_XOFFSENT | CSTF_CTSHOLD, kFlowNone},
    {"xon/xoff flowing", true, 0, 0, kFlowFlowing},
    {"hardware flowing", false, 15, 0, kFlowFlowing},
    {"cts hold", false, kFlowCtsOutput, CSTF_CTSHOLD, kFlowCtsHold},
    {"cts hold ignored without cts flow", false, kFlowDsrOutput, CSTF_CTSHOLD, kFlowFlowing},
    {"dsr hold", false, kFlowDsrOutput, CSTF_DSRHOLD, kFlowDsrHold},
    {"dsr hold over cts hold", false, 15, CSTF_CTSHOLD | CSTF_DSRHOLD, kFlowDsrHold},
    {"xoff received", true, 15, CSTF_XOFFHOLD | CSTF_CTSHOLD, kFlowXoffReceived},
    {"xoff received without xon/xoff", false, 15, CSTF_XOFFHOLD, kFlowFlowing},
    {"xoff sent and received", true, 0, CSTF_XOFFHOLD | CSTF_XOFFSENT, kFlowXoffSent},
    {"xoff sent over everything", true, 15, 0x1B, kFlowXoffSent},
};

TEST(PortApiFlow, FlowControlState) {
    for (const TFlowCase& c : kFlowCases) {
        // A new port for each case, since flow control enabled for one would still be on in the
        // next.
        TFakePort port;
        if (c.xonXoff)
            port.EnableXonXoff(6963, 1228);
        if (c.hardwareFlags)
            port.EnableHardwareFlow(6963, 1228, c.hardwareFlags);
        port.SetStatusBits(c.statusBits);
        EXPECT_EQ(port.FlowControlState(), c.expected) << c.name;
    }
}

} // namespace
