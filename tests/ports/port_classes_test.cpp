/*
 * Runs the concrete port classes against a pty whose far end the test holds, so bytes, hangups and
 * terminal settings can be checked from outside the port. The window port goes through the comm
 * driver and hears of activity when PollIoWatches runs; the BIOS port moves bytes only when its
 * Poll is called; the null port has no device at all. The fixture writes a profile that maps port
 * names to devices, and this has to be in place before a port opens. Two further tests check pure
 * functions, the merging of modem status and the BIOS init byte, without a device.
 */
#include "platform/comm/bios_serial.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/io_watch.h"
#include "ports/int14_port.h"
#include "ports/null_port.h"
#include "ports/window_port.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <termios.h>

namespace {

// COM1 and COM9 name a pty, COM3 a device that does not exist.
class PortClassesTest : public ::testing::Test {
protected:
    // COM1 and COM9 share the one pty, so pty_ is the far end for port index 0 and index 8 alike;
    // index 2 leads to the missing device.
    void SetUp() override {
        std::ofstream ini(dir_.File("zvwin.ini"));
        ini << "[Ports]\nCOM1=" << pty_.DevicePath() << "\nCOM9=" << pty_.DevicePath()
            << "\nCOM3=" << dir_.File("gone") << "\n";
        // Closing writes the text out before the driver is given the path; the stream's destructor
        // would run only at the end of SetUp.
        ini.close();
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    // The path is set outside the fixture object and would otherwise still name this test's
    // scratch directory when the next one runs.
    void TearDown() override { SetCommProfilePath(""); }

    TScratchDir dir_;
    TPtyPair pty_;
};

TEST_F(PortClassesTest, WindowPortTellsOfActivityAndALostLine) {
    TWindowPort port(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 256, 256);
    int calls = 0;
    port.SetActivityNotify([&calls] { ++calls; }); // before Open: given to the driver at open
    EXPECT_FALSE(port.LineLost());
    ASSERT_EQ(port.Open(), 1) << CommOpenProblem();
    pty_.Send("abc");
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(port.InCount(), 3);
    EXPECT_FALSE(port.LineLost());
    // A hangup brings no bytes, yet it must wake the waiting program too, which then learns the
    // reason from LineLost.
    pty_.Hangup();
    EXPECT_EQ(PollIoWatches(2000), 1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(port.LineLost());
    EXPECT_EQ(port.GetDCD(), 0);
    port.SetActivityNotify(nullptr);
    // The line is still hung up, which would keep waking a watch on it, so 0 here means that
    // clearing the callback removed the watch.
    EXPECT_EQ(PollIoWatches(50), 0);
}

TEST_F(PortClassesTest, PolledPortsNeverTellOfActivity) {
    TNullPort null(CBR_2400, NOPARITY, 8, ONESTOPBIT);
    TInt14Port bios(0, CBR_2400, NOPARITY, 8, ONESTOPBIT, 64, 64);
    int calls = 0;
    // The casts give the braced list one element type, which two different pointer types would
    // not.
    for (TAbstractPort* p :
         {static_cast<TAbstractPort*>(&null), static_cast<TAbstractPort*>(&bios)}) {
        p->SetActivityNotify([&calls] { ++calls; });
        ASSERT_EQ(p->Open(), 1);
        EXPECT_FALSE(p->LineLost());
    }
    // The BIOS port's index 0 is COM1, this very pty, so input does arrive at its device and the
    // silence below is not for want of data.
    pty_.Send("xyz");
    EXPECT_EQ(PollIoWatches(100), 0) << "nothing watches a polled port's device";
    EXPECT_EQ(calls, 0);
}

TEST_F(PortClassesTest, WindowPortOpensItsComPort) {
    TWindowPort port(8, CBR_9600, NOPARITY, 8, ONESTOPBIT, 8192, 8192);
    EXPECT_EQ(port.CommId(), -1);
    EXPECT_EQ(port.PortType(), kPortWindows);
    ASSERT_EQ(port.Open(), 1) << CommOpenProblem();
    EXPECT_EQ(port.CommId(), 8) << "port 8 is COM9";
    EXPECT_EQ(port.LineSettings().Id, 8);
    // The driver refuses a second open of a port in use, which shows that the port object really
    // holds COM9.
    EXPECT_EQ(OpenComm("COM9", 16, 16), IE_OPEN);

    EXPECT_EQ(port.EnableXonXoff(6963, 1228), 0);
    EXPECT_TRUE(port.XonXoffOn());
    // The first argument is a fill level, while XoffLim counts the free space left at that level:
    // 8192 - 6963 = 1229. XonLim takes the second argument as it is.
    EXPECT_EQ(port.LineSettings().XoffLim, 1229);
    EXPECT_EQ(port.LineSettings().XonLim, 1228);
    EXPECT_EQ(port.EnableHardwareFlow(6963, 1228, 15), 0);
    EXPECT_EQ(port.DisableHardwareFlow(), 0);
    EXPECT_EQ(port.LineSettings().fOutX, 1) << "XON/XOFF stays";
    EXPECT_EQ(port.LineSettings().fInX, 1);
    EXPECT_EQ(port.EnableHardwareFlow(6963, 1228, kFlowCtsOutput | kFlowRtsInput), 0);
    EXPECT_EQ(port.DisableXonXoff(), 0);
    EXPECT_FALSE(port.XonXoffOn());
    // The settings are read back from the driver, so the checks below see what it holds and not
    // just what the port asked for.
    EXPECT_EQ(port.ReadCommState(), 0);
    const DCB& dcb = port.LineSettings();
    EXPECT_EQ(dcb.fOutxCtsFlow, 1) << "the hardware flow stays";
    EXPECT_EQ(dcb.fRtsflow, 1);
    // The fields cannot be negative, so a sum of 0 means that each of them is 0.
    EXPECT_EQ(dcb.fOutxDsrFlow + dcb.fDtrflow + dcb.fOutX + dcb.fInX, 0);
    termios t{};
    // The two ends of a pty share one set of terminal settings, so the master shows what the
    // driver set on the port's end.
    ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    EXPECT_EQ(port.FlowControlState(), kFlowFlowing);

    EXPECT_EQ(port.SetLineParams(CBR_2400, NOPARITY, 8, TWOSTOPBITS), 0);
    ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
    EXPECT_EQ(port.SetBaud(0xFF17), IE_BAUDRATE); // a code of no rate
    // The failure is both returned and kept, for callers that look at LastResult later.
    EXPECT_EQ(port.LastResult(), IE_BAUDRATE);
    EXPECT_EQ(port.SetBaud(7200), 0) << "a rate off the speed table is set exactly";
}

TEST_F(PortClassesTest, WindowPortMovesBytesAndReadsModemLines) {
    TWindowPort port(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 8192, 8192);
    ASSERT_EQ(port.Open(), 1);
    EXPECT_EQ(port.SetLineParams(CBR_9600, NOPARITY, 8, ONESTOPBIT), 0);
    EXPECT_EQ(port.WriteString("ATZ\r"), 4);
    EXPECT_TRUE(port.PutByte('!'));
    EXPECT_EQ(pty_.Receive(5), "ATZ\r!");
    pty_.Send("OK\r\n");
    // Bytes cross the pty in their own time, so the count is polled until all four are there.
    ASSERT_TRUE(Eventually([&] { return port.InCount() == 4; }));
    uint8_t c = 0;
    ASSERT_TRUE(port.GetByte(&c));
    EXPECT_EQ(c, 'O');
    char buf[8];
    EXPECT_EQ(port.ReadBlock(buf, 8), 3);
    EXPECT_EQ(port.OutFree(), 8192);
    // A pty has no carrier and never holds the flow.
    EXPECT_EQ(port.GetDCD(), 0);
    EXPECT_NE(port.GetCTS(), 0);
    EXPECT_NE(port.GetDSR(), 0);
    // Only the state bits are compared here, as change bits may be set from the open; the call
    // clears them, so the full mask below finds none.
    EXPECT_EQ(port.ClearDeltas() & 0xF0, MS_CTS | MS_DSR);
    EXPECT_EQ(port.ModemStatus(0xFF), MS_CTS | MS_DSR);
    EXPECT_EQ(port.SetDtrRts(true, true), 0);
    EXPECT_EQ(port.SetCommBreak(), 0);
    EXPECT_EQ(port.ClearCommBreak(), 0);
}

TEST_F(PortClassesTest, FailedOpenFallsBackToTheNullPort) {
    std::unique_ptr<TAbstractPort> port =
        std::make_unique<TWindowPort>(2, CBR_9600, NOPARITY, 8, ONESTOPBIT, 8192, 8192);
    EXPECT_EQ(port->Open(), 0);
    EXPECT_EQ(port->LastResult(), IE_HARDWARE);
    EXPECT_LT(port->CommId(), 0);
    // The assignment destroys the window port whose open failed, so its destructor also has to
    // cope with an id below 0. From here on the same pointer serves the null port without the
    // caller knowing the difference.
    port = std::make_unique<TNullPort>(CBR_9600, NOPARITY, 8, ONESTOPBIT);
    EXPECT_EQ(port->Open(), 1);
    EXPECT_EQ(port->PortType(), kPortNull);
    // With no queues the free space is 0 too, so the writes below are refused and not silently
    // dropped.
    EXPECT_EQ(port->InCount() + port->OutCount() + port->OutFree(), 0);
    EXPECT_FALSE(port->PutByte('x'));
    EXPECT_EQ(port->WriteString("abc"), 0);
    EXPECT_FALSE(port->CanWrite());
    uint8_t c;
    EXPECT_FALSE(port->GetByte(&c));
    EXPECT_EQ(port->GetDCD(), 0);
    EXPECT_EQ(port->FlowControlState(), kFlowNone);
    EXPECT_EQ(port->SetLineParams(CBR_2400, EVENPARITY, 7, ONESTOPBIT), 0);
    // Ones, so that the zero sum below proves all four were written. The settings accepted just
    // before are not kept.
    uint16_t baud = 1;
    uint8_t parity = 1, bits = 1, stop = 1;
    port->GetLineParams(baud, parity, bits, stop);
    EXPECT_EQ(baud + parity + bits + stop, 0) << "the null port's state is all zeros";
}

TEST_F(PortClassesTest, ClosedPortLetsGoOfItsId) {
    auto first = std::make_unique<TWindowPort>(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 64, 64);
    ASSERT_EQ(first->Open(), 1);
    EXPECT_EQ(first->CloseComm(), 0);
    EXPECT_EQ(first->CommId(), -1);
    TWindowPort second(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 64, 64);
    ASSERT_EQ(second.Open(), 1);
    // Both ports were given id 0 in turn. CloseComm set the first one's id to -1, so its
    // destructor has nothing to close; with the old id it would cut off the second port, and the
    // write and the refused open below would fail.
    first.reset(); // must not close the device that the second port now holds
    EXPECT_EQ(second.WriteString("still here"), 10);
    EXPECT_EQ(pty_.Receive(10), "still here");
    EXPECT_EQ(OpenComm("COM1", 16, 16), IE_OPEN);
}

TEST_F(PortClassesTest, DestructorClosesTheDevice) {
    {
        TWindowPort port(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 64, 64);
        ASSERT_EQ(port.Open(), 1);
    }
    // A device left open would answer IE_OPEN here; id 0 shows that the destructor freed it.
    int id = OpenComm("COM1", 16, 16);
    EXPECT_EQ(id, 0);
    CloseComm(id);
}

// MergeShadow takes the bits kept so far, the previous shadow and the new one. State bits follow
// the new shadow, while change bits gather until they are cleared.
TEST(WindowPortShadow, ChangeBitsLatchUntilClearDeltas) {
    // Carrier came: the shadow shows DCD with its change bit.
    uint8_t kept = TWindowPort::MergeShadow(0, MS_CTS, MS_CTS | MS_DCD | MS_DDCD);
    EXPECT_EQ(kept, MS_CTS | MS_DCD | MS_DDCD);
    // ClearDeltas keeps 0xF0; the unchanged shadow does not bring the change bit back.
    kept &= 0xF0;
    const uint8_t shadow = MS_CTS | MS_DCD | MS_DDCD;
    // Previous and new shadow are equal, so DDCD, though still set in both, is not counted as a
    // second change.
    EXPECT_EQ(TWindowPort::MergeShadow(kept, shadow, shadow), MS_CTS | MS_DCD);
    // A change bit stays while the shadow moves on to another change.
    kept = TWindowPort::MergeShadow(MS_CTS | MS_DCD | MS_DDCD, shadow, MS_DCD | MS_DCTS);
    // CTS goes because the new shadow lacks it, DCTS joins as a new change, and DDCD stays from
    // the kept bits alone.
    EXPECT_EQ(kept, MS_DCD | MS_DCTS | MS_DDCD);
}

struct TInitCase {
    // Either a CBR_ code or a plain rate; both forms must give the same byte.
    uint16_t baud;
    uint8_t parity, bits, stop;
    uint8_t expected;
};

// The byte holds the rate in its top three bits, then two bits of parity, one for stop bits and
// two for the data length. 2400, even, 7, one stop bit is 101 11 0 10, or 0xBA; 300, odd, 8, two
// stop bits is 010 01 1 11, or 0x4F.
TEST(Int14InitByte, LineSettingsToTheBiosCode) {
    const TInitCase cases[] = {
        {CBR_2400, EVENPARITY, 7, ONESTOPBIT, 0xBA},
        {2400, EVENPARITY, 7, ONESTOPBIT, 0xBA},
        {CBR_110, NOPARITY, 5, ONESTOPBIT, 0x00},
        {300, ODDPARITY, 8, TWOSTOPBITS, 0x4F},
        {CBR_600, NOPARITY, 8, ONESTOPBIT, 0x63},
        {CBR_1200, NOPARITY, 8, ONESTOPBIT, 0x83},
        {CBR_4800, NOPARITY, 6, ONESTOPBIT, 0xC1},
        {CBR_9600, NOPARITY, 8, ONESTOPBIT, 0xE3},
        {9600, NOPARITY, 8, ONESTOPBIT, 0xE3},
        // Beyond the BIOS: the fastest rate, no parity, two stop bits.
        {CBR_19200, NOPARITY, 8, ONESTOPBIT, 0xE3},
        {57600, NOPARITY, 8, ONESTOPBIT, 0xE3},
        {CBR_9600, MARKPARITY, 8, ONESTOPBIT, 0xE3},
        {CBR_9600, SPACEPARITY, 7, ONE5STOPBITS, 0xE6},
    };
    for (const TInitCase& c : cases) {
        DCB dcb{};
        dcb.BaudRate = c.baud;
        dcb.Parity = c.parity;
        dcb.ByteSize = c.bits;
        dcb.StopBits = c.stop;
        EXPECT_EQ(TInt14Port::InitByte(dcb), c.expected) << c.baud << " " << int(c.parity);
    }
}

TEST_F(PortClassesTest, Int14PortMovesBytesOnPoll) {
    TInt14Port port(0, CBR_2400, NOPARITY, 8, ONESTOPBIT, 64, 8);
    EXPECT_EQ(port.PortType(), kPortBios);
    EXPECT_EQ(port.CommId(), 0);
    EXPECT_EQ(port.LineSettings().Id, 0);
    ASSERT_EQ(port.Open(), 1);
    EXPECT_TRUE(port.ExtendedServices());
    termios t{};
    ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);

    EXPECT_EQ(port.WriteComm("12345", 5), 5);
    // The send queue holds 8 and has 5 in it, so only abc fits. WriteBlock is all or nothing and
    // returns 0 on the full queue.
    EXPECT_EQ(port.WriteComm("abcdefghij", 10), 3) << "the driver call takes what fits";
    EXPECT_EQ(port.WriteBlock("x", 1), 0) << "the API refuses what does not fit";
    EXPECT_EQ(pty_.ReceiveNow(), "") << "nothing moves until the port is polled";
    port.Poll();
    EXPECT_EQ(port.OutCount(), 0);
    EXPECT_EQ(pty_.Receive(8), "12345abc");

    pty_.Send("reply");
    // Poll has to be called inside the wait, since nothing else brings bytes from the device into
    // the port's queue.
    ASSERT_TRUE(Eventually([&] {
        port.Poll();
        return port.InCount() == 5;
    }));
    char buf[8];
    EXPECT_EQ(port.ReadBlock(buf, 8), 5);
    EXPECT_EQ(std::string(buf, 5), "reply");

    EXPECT_EQ(port.GetDCD(), 0);
    EXPECT_EQ(port.SetDTR(false), 0);
    // The lines are read back through the BIOS call and not from the port. Bit 0 is DTR and bit 1
    // RTS, so 0x02 is DTR down and RTS still up.
    TBiosRegs r;
    r.SetAX(5, 0);
    BiosInt14(r);
    EXPECT_EQ(r.bx & 0x03, 0x02) << "DTR off, RTS as it was";
    EXPECT_EQ(port.SetDTR(true), 0);
    EXPECT_EQ(port.SetRTS(false), 0);
    // The call answers in the same registers, so the request is loaded again.
    r.SetAX(5, 0);
    BiosInt14(r);
    EXPECT_EQ(r.bx & 0x03, 0x01);
    EXPECT_EQ(port.SetCommBreak(), 0);
    EXPECT_EQ(port.FlowControlState(), kFlowNone);
}

TEST_F(PortClassesTest, Int14PortOnAMissingDevice) {
    TInt14Port port(2, CBR_2400, NOPARITY, 8, ONESTOPBIT, 64, 64);
    // Unlike the window port, which fails on this same index with IE_HARDWARE, so a caller gets no
    // hint from Open that the device is missing.
    EXPECT_EQ(port.Open(), 1) << "the BIOS port always opens";
    EXPECT_EQ(port.WriteString("lost"), 4);
    port.Poll();
    // WriteString only filled the queue. A byte the device does not take stays there, and the
    // timeout bit in LineStatus is what tells of the trouble.
    EXPECT_EQ(port.OutCount(), 4) << "a silent BIOS port never takes a byte";
    EXPECT_EQ(port.InCount(), 0);
    EXPECT_EQ(port.LineStatus() & LS_TIMEOUT, LS_TIMEOUT);
}

} // namespace
