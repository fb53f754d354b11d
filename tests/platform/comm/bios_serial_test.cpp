/*
 * Issues serial BIOS calls as register blocks and checks the registers that come back, the
 * settings and bytes seen at the far end of a pseudo-terminal, and the reason given for a failed
 * open. The fixture writes a profile that maps COM1 to the pty and COM2 to a path where nothing
 * exists. An initialised port stays held between calls, so tests that transfer data first issue
 * function 0, and teardown releases the ports.
 */
#include "platform/comm/bios_serial.h"
#include "platform/comm/comm_driver.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"

#include <fstream>
#include <gtest/gtest.h>
#include <termios.h>

namespace {

class BiosSerialTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream ini(dir_.File("zvwin.ini"));
        ini << "[Ports]\nCOM1=" << pty_.DevicePath() << "\nCOM2=" << dir_.File("gone") << "\n";
        // Closing flushes the text to disk; a reader given the path earlier could find an empty
        // profile.
        ini.close();
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    void TearDown() override {
        for (int p = 0; p < kBiosSerialPorts; ++p)
            BiosSerialRelease(p);
        SetCommProfilePath("");
    }
    // The block starts fresh on each call, so nothing carries over between calls except what the
    // port itself keeps. BX goes in as zero unless a test supplies it.
    static TBiosRegs Call(uint8_t ah, uint8_t al, uint16_t port, uint16_t bx = 0) {
        TBiosRegs r;
        r.SetAX(ah, al);
        r.dx = port;
        r.bx = bx;
        BiosInt14(r);
        return r;
    }

    TScratchDir dir_;
    TPtyPair pty_;
};

TEST_F(BiosSerialTest, ProbeAndInitialise) {
    TBiosRegs r;
    r.ax = 0xF4FF;
    r.dx = 0;
    BiosInt14(r);
    EXPECT_EQ(r.ax, 0) << "extended services present";

    EXPECT_EQ(Call(3, 0, 0).AH(), LS_TIMEOUT) << "not initialised yet";
    // 2400 baud, even parity, one stop bit, 7 data bits.
    r = Call(0, 0xBA, 0);
    EXPECT_EQ(r.AH() & LS_TIMEOUT, 0);
    EXPECT_EQ(r.AH() & (LS_THRE | LS_TEMT), LS_THRE | LS_TEMT);
    // Only the high nibble is compared, which leaves the low four bits of the modem status free to
    // vary.
    EXPECT_EQ(r.AL() & 0xF0, MS_CTS | MS_DSR);
    termios t{};
    // Both ends of a pty share one termios, so the master shows what the call set on the port's
    // side.
    ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B2400);
    EXPECT_FALSE(t.c_cflag & CSTOPB);
    // 9600 baud, two stop bits.
    Call(0, 0xE7, 0);
    ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
    EXPECT_EQ(cfgetospeed(&t), B9600);
    EXPECT_TRUE(t.c_cflag & CSTOPB);
}

TEST_F(BiosSerialTest, BytesBothWays) {
    ASSERT_EQ(Call(0, 0xE3, 0).AH() & LS_TIMEOUT, 0);
    EXPECT_EQ(Call(1, 'A', 0).AH() & LS_TIMEOUT, 0);
    EXPECT_EQ(pty_.Receive(1), "A");
    pty_.Send("z");
    // The byte crosses the pty asynchronously, so the status is polled until it reports data;
    // reading at once could come too early.
    ASSERT_TRUE(Eventually([] { return (Call(3, 0, 0).AH() & LS_DATA_READY) != 0; }));
    TBiosRegs r = Call(2, 0, 0);
    EXPECT_EQ(r.AH() & LS_TIMEOUT, 0);
    EXPECT_EQ(r.AL(), 'z');
    EXPECT_FALSE(Call(3, 0, 0).AH() & LS_DATA_READY);
}

TEST_F(BiosSerialTest, ModemControlAndBreak) {
    Call(0, 0xE3, 0);
    // BL carries the answer: the cast drops the 0xAB passed in BH and keeps 0x03.
    EXPECT_EQ(uint8_t(Call(5, 0, 0, 0xAB00).bx), 0x03) << "DTR and RTS raised at open";
    EXPECT_EQ(Call(5, 0, 0).bx >> 8, 0) << "BH untouched";
    Call(5, 1, 0, 0x0002); // DTR off, RTS on
    EXPECT_EQ(Call(5, 0, 0).bx & 0xFF, 0x02);
    EXPECT_EQ(Call(0xFA, 0, 0).AH() & LS_TIMEOUT, 0);
}

TEST_F(BiosSerialTest, MissingOrBusyDeviceTimesOut) {
    EXPECT_EQ(Call(0, 0xE3, 1).AH(), LS_TIMEOUT);
    EXPECT_NE(CommOpenProblem().find("does not exist"), std::string::npos);
    EXPECT_EQ(Call(1, 'x', 1).AH() & LS_TIMEOUT, LS_TIMEOUT);
    EXPECT_EQ(Call(3, 0, 7).AH(), LS_TIMEOUT) << "no such BIOS port";

    // The BIOS and the driver share the device exclusively.
    Call(0, 0xE3, 0);
    EXPECT_EQ(OpenComm("COM1", 64, 64), IE_OPEN);
    BiosSerialRelease(0);
    int id = OpenComm("COM1", 64, 64);
    EXPECT_EQ(id, 0);
    EXPECT_EQ(Call(0, 0xE3, 0).AH(), LS_TIMEOUT);
    // TearDown releases BIOS ports but knows nothing of ids from OpenComm, so this one is closed
    // here.
    CloseComm(id);
}

} // namespace
