/*
 * Calls the comm driver as an application would and checks the outcome at the master end of a
 * pseudo-terminal. The fixture maps port names to devices through a scratch profile, and tests
 * open a port, read its DCB, change fields, apply it and then move bytes or poll the status. Ids
 * opened through the fixture are remembered and closed before the profile is reset. Separate tests
 * need no port: they check the text for a refused open, the translation of a DCB into termios and
 * the byte layout of the DCB itself.
 */
#include "platform/comm/comm_driver.h"
#include "platform/comm/exact_rate.h"
#include "platform/comm/serial_device.h"
#include "platform/sys/clock.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/scratch_dir.h"

#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

// COM1 and COM2 name the same pty, COM3 a device that does not exist.
class CommDriverTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream ini(dir_.File("zvwin.ini"));
        ini << "[Ports]\nCOM1=" << pty_.DevicePath() << "\nCOM2=" << pty_.DevicePath()
            << "\nCOM3=" << dir_.File("no-such-tty") << "\n";
        ini.close();
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    void TearDown() override {
        for (int id : opened_)
            CloseComm(id);
        SetCommProfilePath("");
    }
    // Remembers a successful id so that TearDown closes it even when a failed ASSERT leaves the
    // test early. Negative error codes are passed back without being recorded.
    int Open(const char* name, uint16_t in = 8192, uint16_t out = 8192) {
        int id = OpenComm(name, in, out);
        if (id >= 0)
            opened_.push_back(id);
        return id;
    }
    void Close(int id) {
        EXPECT_EQ(CloseComm(id), 0);
        // Without this, TearDown would close the same id a second time.
        std::erase(opened_, id);
    }
    // Reading the status also clears the port's error word, and the code is discarded here. A test
    // that checks for an error must call GetCommError itself before it uses this helper.
    static COMSTAT Status(int id) {
        COMSTAT st{};
        GetCommError(id, &st);
        return st;
    }
    // Sets up a port with the given line settings and flow bits already in its DCB.
    static void Apply(int, DCB& dcb) { ASSERT_EQ(SetCommState(&dcb), 0); }
    static DCB State(int id) {
        DCB dcb{};
        EXPECT_EQ(GetCommState(id, &dcb), 0);
        return dcb;
    }

    TScratchDir dir_;
    TPtyPair pty_;
    std::vector<int> opened_;
};

TEST_F(CommDriverTest, PortNamesMapThroughTheProfile) {
    // Indexes count from zero, so 0 is COM1. Index 9 is past the last port and yields an empty
    // path, while 8 is still valid, which agrees with the 8 that GETMAXCOM reports below.
    EXPECT_EQ(CommDevicePath(0), pty_.DevicePath());
    EXPECT_EQ(CommDevicePath(3), "/dev/ttyS3"); // no key: the default device
    EXPECT_EQ(CommDevicePath(9), "");
    SetCommProfilePath("");
    EXPECT_EQ(CommDevicePath(0), "/dev/ttyS0");
    EXPECT_EQ(CommDevicePath(8), "/dev/ttyS8");
    EXPECT_EQ(EscapeCommFunction(-1, GETMAXCOM), 8);
}

TEST_F(CommDriverTest, OpenIsExclusiveAndReportsWhy) {
    int id = Open("com1:");
    ASSERT_EQ(id, 0) << CommOpenProblem();
    EXPECT_EQ(CommOpenProblem(), "");
    EXPECT_EQ(Open("COM1"), IE_OPEN);
    // Another name for the same device: the lock on the device refuses it.
    EXPECT_EQ(Open("COM2:"), IE_OPEN);
    EXPECT_NE(CommOpenProblem().find("in use"), std::string::npos) << CommOpenProblem();
    if (geteuid() != 0) { // TIOCEXCL does not hold the superuser back
        int fd = ::open(pty_.DevicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        EXPECT_LT(fd, 0);
        if (fd >= 0)
            ::close(fd);
    }
    Close(id);
    EXPECT_EQ(CloseComm(id), IE_NOPEN);
    id = Open("COM2");
    // The id follows the port name, not the device: COM2 gives 1 although it opens the same pty
    // that was id 0 before.
    EXPECT_EQ(id, 1) << "the device is free again after CloseComm";
}

TEST_F(CommDriverTest, MissingDeviceAndBadNames) {
    EXPECT_EQ(Open("COM3:"), IE_HARDWARE);
    EXPECT_NE(CommOpenProblem().find("no-such-tty"), std::string::npos);
    EXPECT_NE(CommOpenProblem().find("does not exist"), std::string::npos);
    for (const char* bad : {"COM0", "COM10", "LPT1", "COM1x", "", "CO"})
        EXPECT_EQ(Open(bad), IE_BADID) << bad;
    EXPECT_EQ(Open(nullptr), IE_BADID);
    // An id that is not open.
    char c = 0;
    // Starts with nonzero fields so that the zeros checked below must have been written by the
    // call, even though it fails.
    COMSTAT st{1, 2, 3};
    EXPECT_EQ(ReadComm(4, &c, 1), 0);
    EXPECT_EQ(WriteComm(4, &c, 1), 0);
    EXPECT_EQ(GetCommError(4, &st), CE_MODE);
    EXPECT_EQ(st.cbInQue + st.cbOutQue + st.status, 0);
    EXPECT_EQ(SetCommEventMask(4, 0x3D39), nullptr);
    EXPECT_EQ(EscapeCommFunction(4, SETDTR), IE_BADID);
}

TEST(CommOpenProblemText, PermissionNamesTheOwningGroup) {
    TScratchDir dir;
    std::ofstream(dir.File("ttyFAKE")) << "";
    struct stat st {};
    ASSERT_EQ(stat(dir.File("ttyFAKE").c_str(), &st), 0);
    group* g = getgrgid(st.st_gid);
    ASSERT_NE(g, nullptr);
    // EACCES is passed in rather than provoked, so the result does not depend on the rights of the
    // user running the test. The file exists only to supply a real owning group.
    std::string text = DescribeOpenFailure(OpenFailureOf(dir.File("ttyFAKE"), EACCES));
    EXPECT_NE(text.find(std::string("group \"") + g->gr_name + "\""), std::string::npos) << text;
    EXPECT_NE(text.find(dir.File("ttyFAKE")), std::string::npos);
}

// The first four fields go into a DCB; the rest are the termios values expected from it.
struct TLineCase {
    uint16_t baud;
    uint8_t bits, parity, stop;
    speed_t speed;
    tcflag_t size, parityFlags;
    bool twoStop;
};

// Rates come both as plain numbers and as CBR_ codes; 115200 and 230400 need codes because they do
// not fit in the 16-bit field. One and a half stop bits is expected to set CSTOPB, just as two do.
// LineSettingsReachTheDevice compares against the baud of the last row, so a row added at the end
// changes what it expects there.
const TLineCase kLineCases[] = {
    {CBR_2400, 7, EVENPARITY, ONESTOPBIT, B2400, CS7, PARENB, false},
    {CBR_9600, 8, NOPARITY, ONESTOPBIT, B9600, CS8, 0, false},
    {CBR_115200, 8, ODDPARITY, TWOSTOPBITS, B115200, CS8, PARENB | PARODD, true},
    {CBR_230400, 8, MARKPARITY, ONESTOPBIT, B230400, CS8, PARENB | PARODD | CMSPAR, false},
    {57600, 7, SPACEPARITY, TWOSTOPBITS, B57600, CS7, PARENB | CMSPAR, true},
    {300, 6, NOPARITY, ONESTOPBIT, B300, CS6, 0, false},
    {CBR_110, 5, NOPARITY, ONE5STOPBITS, B110, CS5, 0, true},
};

TEST(DcbToTermiosTest, LineSettingsTranslate) {
    for (const TLineCase& c : kLineCases) {
        DCB dcb{};
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bits;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        termios t{};
        // Set beforehand so that the check below proves the translation clears them; from an empty
        // termios it would pass regardless.
        t.c_lflag = ICANON | ECHO;
        ASSERT_EQ(DcbToTermios(dcb, t), 0) << c.baud;
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
        EXPECT_EQ(cfgetispeed(&t), c.speed) << c.baud;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.baud;
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags) << c.baud;
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStop) << c.baud;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_TRUE(t.c_cflag & HUPCL) << "the last close drops DTR";
    }
    DCB dcb{};
    dcb.BaudRate = 9600;
    dcb.ByteSize = 8;
    termios t{};
    dcb.fOutxCtsFlow = 1;
    ASSERT_EQ(DcbToTermios(dcb, t), 0);
    EXPECT_TRUE(t.c_cflag & CRTSCTS);
    dcb.ByteSize = 9;
    EXPECT_EQ(DcbToTermios(dcb, t), IE_BYTESIZE);
    // Restores a valid size so that the rate is the only fault left and IE_BAUDRATE can be pinned
    // on it.
    dcb.ByteSize = 8;
    for (uint16_t bad : {uint16_t(0), uint16_t(0xFF17), uint16_t(0xFF40)}) {
        dcb.BaudRate = bad;
        EXPECT_EQ(DcbToTermios(dcb, t), IE_BAUDRATE) << bad;
    }
    // A rate off the speed table translates; the device sets it exactly afterwards.
    dcb.BaudRate = 14400;
    EXPECT_EQ(DcbToTermios(dcb, t), 0);
    // B0 here means that the speed table has no entry, not that the rate is bad; DcbRate still
    // gives the number of bits per second.
    EXPECT_EQ(DcbSpeed(dcb.BaudRate), speed_t(B0));
    EXPECT_EQ(DcbRate(dcb.BaudRate), 14400u);
    EXPECT_EQ(DcbRate(CBR_115200), 115200u);
    dcb.BaudRate = 9600;
    dcb.Parity = 5;
    EXPECT_EQ(DcbToTermios(dcb, t), IE_DEFAULT);
}

TEST_F(CommDriverTest, LineSettingsReachTheDevice) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    for (const TLineCase& c : kLineCases) {
        DCB dcb = State(id);
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.bits;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        // Ties hardware flow control to the stop bits, so CRTSCTS goes on and off from row to row
        // and a flag left over from the previous row would show up below.
        dcb.fOutxCtsFlow = c.twoStop; // any variation
        Apply(id, dcb);
        EXPECT_EQ(State(id).BaudRate, c.baud);
        termios t{};
        ASSERT_EQ(tcgetattr(pty_.Master(), &t), 0);
        // A pty keeps the speed, stop bits, mark/space and flow bits (it forces 8 bits
        // without parity, so those are checked on the translation above).
        EXPECT_EQ(cfgetospeed(&t), c.speed) << c.baud;
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.twoStop) << c.baud;
        EXPECT_EQ(bool(t.c_cflag & CMSPAR), bool(c.parityFlags & CMSPAR)) << c.baud;
        EXPECT_EQ(bool(t.c_cflag & CRTSCTS), c.twoStop) << c.baud;
        EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
        EXPECT_EQ(t.c_oflag & OPOST, 0u);
        EXPECT_EQ(t.c_iflag & (ICRNL | IXON), 0u);
    }
    DCB dcb = State(id);
    dcb.BaudRate = 0xFF17; // no rate at all
    EXPECT_EQ(SetCommState(&dcb), IE_BAUDRATE);
    // A refused DCB must leave the old settings in force, here those of the last row applied in
    // the loop.
    EXPECT_EQ(State(id).BaudRate, kLineCases[std::size(kLineCases) - 1].baud) << "kept";
    // Rates the speed table lacks reach the line exactly (the kernel's termios2), and read
    // back; a table rate after one of them is a table speed again.
    for (uint16_t exact : {uint16_t(7200), uint16_t(14400), uint16_t(28800), uint16_t(12345)}) {
        dcb = State(id);
        dcb.BaudRate = exact;
        EXPECT_EQ(SetCommState(&dcb), 0) << exact;
        EXPECT_EQ(State(id).BaudRate, exact);
        EXPECT_EQ(GetExactRate(pty_.Master()), exact);
    }
    dcb.BaudRate = 9600;
    EXPECT_EQ(SetCommState(&dcb), 0);
    termios back{};
    ASSERT_EQ(tcgetattr(pty_.Master(), &back), 0);
    EXPECT_EQ(cfgetospeed(&back), speed_t(B9600));
    EXPECT_EQ(GetExactRate(pty_.Master()), 9600u);
    dcb = State(id);
    // The port is chosen by the Id inside the DCB, so an otherwise valid block that names an
    // unopened port is refused.
    dcb.Id = 5;
    EXPECT_EQ(SetCommState(&dcb), IE_BADID);
}

// One thread plays both sides: each round queues bytes, lets the far end read and echo them, then
// reads back what has returned. The cap on rounds turns a stalled line into a failed count instead
// of an endless loop.
TEST_F(CommDriverTest, TenMegabytesRoundTripIntact) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    constexpr size_t kTotal = 10 * 1024 * 1024;
    // The product alone repeats every 256 bytes, so a lost or doubled 8192-byte block would go
    // unseen. The shifted term moves the pattern on by one per block: byte 0 is 0, byte 8192 is 1.
    auto byteAt = [](size_t i) { return char((i * 131 + (i >> 13)) & 0xFF); };
    size_t sent = 0, echoed = 0, received = 0;
    std::string echo; // bytes read from the far end, not yet written back
    char buf[8192];
    bool intact = true;
    for (int rounds = 0; received < kTotal && rounds < 2000000; ++rounds) {
        if (sent < kTotal) {
            size_t n = std::min(sizeof buf, kTotal - sent);
            for (size_t i = 0; i < n; ++i)
                buf[i] = byteAt(sent + i);
            COMSTAT st = Status(id);
            // Offers no more than the transmit queue has room for, so the full count must be
            // accepted: with 3000 bytes waiting, at most 5192 are written. Bytes cut off here are
            // generated again next round, since their values depend on position alone.
            n = std::min(n, size_t(8192 - st.cbOutQue));
            int w = WriteComm(id, buf, int(n));
            ASSERT_EQ(w, int(n));
            sent += size_t(w);
        }
        ssize_t r = ::read(pty_.Master(), buf, sizeof buf);
        if (r > 0)
            echo.append(buf, size_t(r));
        if (!echo.empty()) {
            ssize_t w = ::write(pty_.Master(), echo.data(), echo.size());
            if (w > 0) {
                // The pty may take only part of the echo; the remainder stays at the front, in
                // order, for the next round.
                echo.erase(0, size_t(w));
                echoed += size_t(w);
            }
        }
        int got = ReadComm(id, buf, sizeof buf);
        ASSERT_GE(got, 0);
        // Compares by position in the whole stream, so bytes that are lost, repeated or swapped
        // break the match.
        for (int i = 0; i < got; ++i)
            intact = intact && buf[i] == byteAt(received + size_t(i));
        received += size_t(got);
    }
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(echoed, kTotal);
    EXPECT_TRUE(intact);
}

TEST_F(CommDriverTest, XoffAboveTheLevelXonBelowTheLimit) {
    int id = Open("COM1", 1024, 1024);
    ASSERT_GE(id, 0);
    DCB dcb = State(id);
    dcb.fInX = 1;
    // The limit counts free space, not waiting bytes: 1024 - 700 = 324. With 700 bytes waiting
    // exactly 324 are free and no XOFF goes out; byte 701 leaves 323 and triggers it.
    dcb.XoffLim = 1024 - 700; // XOFF once more than 700 bytes wait
    dcb.XonLim = 200;
    Apply(id, dcb);
    pty_.Send(std::string(700, 'a'));
    ASSERT_TRUE(Eventually([&] { return Status(id).cbInQue == 700; }));
    EXPECT_FALSE(Status(id).status & CSTF_XOFFSENT);
    pty_.Send("b");
    ASSERT_TRUE(Eventually([&] { return Status(id).cbInQue == 701; }));
    EXPECT_TRUE(Status(id).status & CSTF_XOFFSENT);
    EXPECT_EQ(pty_.Receive(1), "\x13");

    char buf[1024];
    EXPECT_EQ(ReadComm(id, buf, 501), 501); // 200 left: not below the limit
    EXPECT_TRUE(Status(id).status & CSTF_XOFFSENT);
    // Takes the queue from 200 to 199 bytes, the first count below XonLim, so XON is sent now.
    EXPECT_EQ(ReadComm(id, buf, 1), 1);
    EXPECT_FALSE(Status(id).status & CSTF_XOFFSENT);
    EXPECT_EQ(pty_.Receive(1), "\x11");
    EXPECT_EQ(ReadComm(id, buf, sizeof buf), 199);
    // Of the 701 bytes sent, 502 are already gone, which puts the final 'b' at index 198 of the
    // last 199.
    EXPECT_EQ(buf[198], 'b');
}

TEST_F(CommDriverTest, XoffFromThePeerHoldsTheQueue) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    DCB dcb = State(id);
    dcb.fOutX = 1;
    Apply(id, dcb);
    // The XOFF sits between two data bytes, to show that it takes effect and is removed while its
    // neighbours arrive.
    pty_.Send("x\x13y");
    ASSERT_TRUE(Eventually([&] { return (Status(id).status & CSTF_XOFFHOLD) != 0; }));
    EXPECT_EQ(WriteComm(id, "hello", 5), 5);
    // Polls several times, since a single reading could miss a queue that starts to drain a little
    // later.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(Status(id).cbOutQue, 5);
    EXPECT_EQ(pty_.ReceiveNow(), "") << "nothing left the queue";
    pty_.Send("\x11");
    ASSERT_TRUE(Eventually([&] { return Status(id).cbOutQue == 0; }));
    EXPECT_FALSE(Status(id).status & CSTF_XOFFHOLD);
    EXPECT_EQ(pty_.Receive(5), "hello");
    char buf[8] = {};
    EXPECT_EQ(ReadComm(id, buf, sizeof buf), 2) << "XON and XOFF are not data";
    EXPECT_EQ(std::string(buf, 2), "xy");
}

TEST_F(CommDriverTest, FullTransmitQueueIsReported) {
    int id = Open("COM1", 1024, 64);
    ASSERT_GE(id, 0);
    // Holds the line as if the peer had sent XOFF. Otherwise bytes could leave during the write
    // and the count accepted would be unpredictable.
    ASSERT_EQ(EscapeCommFunction(id, SETXOFF), 0);
    std::string data(100, 'z');
    // The size of the result is the number of bytes taken, 64 of 100, and the minus sign reports
    // the error.
    EXPECT_EQ(WriteComm(id, data.data(), 100), -64);
    COMSTAT st{};
    EXPECT_EQ(GetCommError(id, &st), CE_TXFULL);
    EXPECT_EQ(st.cbOutQue, 64);
    EXPECT_TRUE(st.status & CSTF_XOFFHOLD);
    EXPECT_EQ(GetCommError(id, &st), 0) << "the error word is cleared by reading it";
    // With no room at all the result is 0, which cannot carry a sign, so only the error word tells
    // that the write failed.
    EXPECT_EQ(WriteComm(id, data.data(), 1), 0);
    EXPECT_EQ(GetCommError(id, nullptr), CE_TXFULL);
    ASSERT_EQ(EscapeCommFunction(id, SETXON), 0);
    EXPECT_TRUE(Eventually([&] { return Status(id).cbOutQue == 0; }));
    EXPECT_EQ(pty_.Receive(64), std::string(64, 'z'));
    // Flushing the transmit queue drops what waits.
    EscapeCommFunction(id, SETXOFF);
    // The line is held again, so these bytes are still queued when the flush comes.
    WriteComm(id, "abc", 3);
    EXPECT_EQ(FlushComm(id, COMM_TRANSMIT_QUEUE), 0);
    EXPECT_EQ(Status(id).cbOutQue, 0);
}

TEST_F(CommDriverTest, ModemLinesOfAPty) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    uint16_t* word = SetCommEventMask(id, 0x3D39);
    ASSERT_NE(word, nullptr);
    // The modem status is read 35 bytes past the event word, through the pointer the driver
    // returned. That distance is part of what this test pins down, so the driver's block cannot be
    // rearranged freely.
    const uint8_t* shadow = reinterpret_cast<const uint8_t*>(word) + 35;
    EXPECT_EQ(*shadow, MS_CTS | MS_DSR) << "a pty has no carrier and never holds the flow";
    // Returns the pending events and clears those named in the mask; 0xFFFF names them all, hence
    // the zero word that follows.
    EXPECT_EQ(GetCommEventMask(id, 0xFFFF), EV_CTSS | EV_DSRS);
    EXPECT_EQ(*word, 0);
    for (int f : {SETDTR, CLRDTR, SETRTS, CLRRTS})
        EXPECT_EQ(EscapeCommFunction(id, f), 0) << f;
    EXPECT_EQ(EscapeCommFunction(id, 77), IE_DEFAULT);
    EXPECT_EQ(SetCommBreak(id), 0);
    EXPECT_EQ(ClearCommBreak(id), 0);
    // Received bytes raise EV_RXCHAR.
    pty_.Send("q");
    ASSERT_TRUE(Eventually([&] { return Status(id).cbInQue == 1; }));
    // The pointer obtained earlier still shows live events; the driver updates the word without
    // another call.
    EXPECT_TRUE(*word & EV_RXCHAR);
    EXPECT_EQ(FlushComm(id, COMM_RECEIVE_QUEUE), 0);
    EXPECT_EQ(Status(id).cbInQue, 0);
    EXPECT_EQ(FlushComm(id, 2), IE_DEFAULT);
}

TEST_F(CommDriverTest, CloseSendsTheQueue) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    std::string data(5000, 'k');
    EXPECT_EQ(WriteComm(id, data.data(), 5000), 5000);
    Close(id);
    // The far end starts to read only after the port is closed, so CloseComm must have passed all
    // 5000 bytes on rather than dropped them.
    EXPECT_EQ(pty_.Receive(5000), data);
}

// A clock that moves half a second each time it is read.
class TRushingClock : public TClockSource {
public:
    // Installs itself as the clock for as long as it lives; the destructor takes it out again, so
    // it must not outlast the code being timed.
    TRushingClock() { SetClockSource(this); }
    ~TRushingClock() override { SetClockSource(nullptr); }
    // Successive reads give 500, 1000, 1500, so a wait measured by this clock runs out after a few
    // reads instead of in real time.
    uint32_t Milliseconds() override { return ms_ += 500; }
    uint32_t DayTicks() override { return 0; }

private:
    uint32_t ms_ = 0;
};

TEST_F(CommDriverTest, CloseGivesUpOnAHeldLine) {
    int id = Open("COM1");
    ASSERT_GE(id, 0);
    EscapeCommFunction(id, SETXOFF);
    EXPECT_EQ(WriteComm(id, "never", 5), 5);
    {
        // The block limits the fast clock to the close; normal time is back before the checks that
        // follow.
        TRushingClock clock;
        Close(id);
    }
    EXPECT_EQ(pty_.ReceiveNow(), "");
    // Giving up on the queued bytes must still free the device, or this second open would be
    // refused.
    EXPECT_GE(Open("COM1"), 0);
}

} // namespace

namespace {

// Copies the structure to raw bytes and checks fixed offsets, so inserted padding, a reordered
// field or a moved flag bit fails here. BaudRate starts at byte 1 and TxDelay at byte 23, odd
// offsets that require a packed layout. Words are stored low byte first: 0x1234 appears as 0x34,
// 0x12.
TEST(DcbLayout, FieldsSitAtTheirBytes) {
    DCB dcb{};
    dcb.BaudRate = CBR_2400;
    dcb.XoffLim = 0x1234;
    dcb.fOutxCtsFlow = 1;
    dcb.fDtrDisable = 1;
    dcb.fInX = 1;
    dcb.fRtsflow = 1;
    dcb.TxDelay = 0xBEEF;
    uint8_t raw[sizeof(DCB)];
    std::memcpy(raw, &dcb, sizeof raw);
    EXPECT_EQ(raw[1], 0x14);
    EXPECT_EQ(raw[2], 0xFF);
    // The two flags share one byte: fOutxCtsFlow is bit 3 (0x08) and fDtrDisable is bit 7 (0x80).
    EXPECT_EQ(raw[12], 0x08 | 0x80);
    EXPECT_EQ(raw[13], 0x02 | 0x40);
    EXPECT_EQ(raw[18], 0x34);
    EXPECT_EQ(raw[19], 0x12);
    EXPECT_EQ(raw[23], 0xEF);
    EXPECT_EQ(raw[24], 0xBE);
    EXPECT_EQ(dcb.TxDelay, 0xBEEF);
}

} // namespace
