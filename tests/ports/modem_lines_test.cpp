// The modem lines of a pty through its modem-line channel: the driver and the port classes
// see carrier rise and fall with the Hayes modem double's calls and tell it DTR and breaks;
// a pty without a channel, or with one served by another user, has no lines as before.
#include "platform/comm/comm_driver.h"
#include "platform/comm/modem_line_channel.h"
#include "platform/sys/io_watch.h"
#include "ports/window_port.h"
#include "tests/platform/comm/pty_pair.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/scratch_dir.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// COM1 is the modem double's line, COM2 a pty nobody serves a channel for.
class ModemLinesTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::ofstream ini(dir_.File("zvwin.ini"));
        ini << "[Ports]\nCOM1=" << modem_.DevicePath() << "\nCOM2=" << pty_.DevicePath()
            << "\nCOM3=" << dir_.File("modem") << "\n";
        ini.close();
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    void TearDown() override {
        if (id_ >= 0)
            CloseComm(id_);
        SetCommProfilePath("");
    }
    void Open(const char* name) {
        id_ = OpenComm(name, 1024, 1024);
        ASSERT_GE(id_, 0) << CommOpenProblem();
        word_ = SetCommEventMask(id_, EV_RXCHAR | EV_RLSD | EV_RLSDS | EV_RING | EV_RingTe);
        ASSERT_NE(word_, nullptr);
    }
    // The modem status byte of the driver's event area.
    uint8_t Status() const { return reinterpret_cast<const TCommEventArea*>(word_)->modemStatus; }
    // Runs the double and the driver until done holds, for at most limit.
    bool Until(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(2)) {
        auto end = std::chrono::steady_clock::now() + limit;
        while (std::chrono::steady_clock::now() < end) {
            modem_.Service();
            GetCommEventMask(id_, 0);
            if (done())
                return true;
            usleep(1000);
        }
        return false;
    }
    void Send(const std::string& text) {
        ASSERT_EQ(WriteComm(id_, text.data(), int(text.size())), int(text.size()));
    }
    // Dials and waits for the call to come up.
    void Connect() {
        modem_.Script({THayesModem::Connect(9600)});
        Send("ATDT5551234\r");
        ASSERT_TRUE(Until([&] { return (Status() & MS_DCD) != 0; })) << modem_.Received();
        ASSERT_TRUE(modem_.Online());
    }

    TScratchDir dir_;
    THayesModem modem_;
    TPtyPair pty_;
    int id_ = -1;
    uint16_t* word_ = nullptr;
};

TEST_F(ModemLinesTest, CarrierRisesOnConnectAndFallsWhenDtrDrops) {
    Open("COM1");
    ASSERT_TRUE(Until([&] { return modem_.LinesConnected(); }));
    EXPECT_EQ(Status() & MS_DCD, 0) << "no carrier before a call";
    GetCommEventMask(id_, 0xFFFF);
    Connect();
    uint16_t events = GetCommEventMask(id_, 0xFFFF);
    EXPECT_TRUE(events & EV_RLSD) << events;
    EXPECT_TRUE(events & EV_RLSDS) << events;
    EXPECT_TRUE(Status() & MS_DDCD) << "the change bit stands with the change";

    EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
    ASSERT_TRUE(Until([&] { return (Status() & MS_DCD) == 0; }));
    events = GetCommEventMask(id_, 0xFFFF);
    EXPECT_TRUE(events & EV_RLSD) << events;
    EXPECT_FALSE(events & EV_RLSDS) << events;
    EXPECT_FALSE(modem_.Online()) << "the DTR drop hung up";
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);

    // A call the far end ends: carrier goes without a byte on the line.
    Connect();
    GetCommEventMask(id_, 0xFFFF);
    modem_.HangUp();
    ASSERT_TRUE(Until([&] { return (Status() & MS_DCD) == 0; }));
    EXPECT_TRUE(GetCommEventMask(id_, 0xFFFF) & EV_RLSD);
}

// A port named by a link to the pty (as a relay that makes one lets a user name it) hears
// the channel its far end serves under the pty's own name.
TEST_F(ModemLinesTest, APortNamedByALinkToThePtyHearsItsChannel) {
    ASSERT_EQ(symlink(modem_.DevicePath().c_str(), dir_.File("modem").c_str()), 0);
    Open("COM3");
    ASSERT_TRUE(Until([&] { return modem_.LinesConnected(); }));
    Connect();
    EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
    ASSERT_TRUE(Until([&] { return (Status() & MS_DCD) == 0; }));
    EXPECT_EQ(modem_.DtrDrops(), 1);
}

TEST_F(ModemLinesTest, DtrAndBreaksReachTheFarEndInOrderWithTheBytes) {
    Open("COM1");
    ASSERT_TRUE(Until([&] { return modem_.LineEvents().size() == 1; }));
    Send("AT\r");
    ASSERT_EQ(SetCommBreak(id_), 0);
    ASSERT_EQ(ClearCommBreak(id_), 0);
    ASSERT_TRUE(Until([&] { return modem_.LineEvents().size() >= 3; }));
    Send("ATZ\r");
    EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
    EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);
    ASSERT_TRUE(Until([&] { return modem_.LineEvents().size() >= 5; }));

    using E = THayesModem::TLineEvent;
    const std::vector<E> want = {{kLineDtr, true, 0},   // raised at open
                                 {kLineBreak, true, 3}, // after "AT\r"
                                 {kLineBreak, false, 3},
                                 {kLineDtr, false, 7}, // after "ATZ\r"
                                 {kLineDtr, true, 7}};
    const std::vector<E>& got = modem_.LineEvents();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].line) << i;
        EXPECT_EQ(got[i].on, want[i].on) << i;
        EXPECT_EQ(got[i].at, want[i].at) << i;
    }
    EXPECT_EQ(modem_.Breaks(), 1);
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_EQ(modem_.Received(), "AT\rATZ\r");
}

// Closing the port drops DTR, as a serial line's close does: the modem ends the call.
TEST_F(ModemLinesTest, ClosingThePortDropsDtrAndTheCallEnds) {
    Open("COM1");
    Connect();
    Send("bye");
    ASSERT_EQ(CloseComm(id_), 0);
    id_ = -1;
    ASSERT_TRUE(modem_.AwaitPortClose(2000)) << "the channel closed with the port";
    EXPECT_EQ(modem_.DtrDrops(), 1);
    EXPECT_FALSE(modem_.Online());
    ASSERT_FALSE(modem_.LineEvents().empty());
    EXPECT_EQ(modem_.LineEvents().back().at, modem_.Received().size()) << "after the last byte";
}

// Online, "+++" returns the modem to command mode only with a guard time of silence before
// and after it, the call still up, and ATH then ends the call; otherwise "+++" is data. The
// steps are written with the double not serviced in between, as a program blocked in a
// pausing hang-up string writes them.
TEST_F(ModemLinesTest, TheEscapeNeedsSilenceAroundIt) {
    using namespace std::chrono_literals;
    constexpr auto guard = 200ms, pause = 400ms;
    modem_.SetGuardTime(guard);
    struct TStep {
        const char* text;
        std::chrono::milliseconds after;
    };
    const struct {
        const char* name;
        std::vector<TStep> steps;
        bool escapes;
    } cases[] = {
        {"guarded", {{"", pause}, {"+++", pause}}, true},
        {"paced within the guard time",
         {{"", pause}, {"+", 50ms}, {"+", 50ms}, {"+", pause}},
         true},
        {"data just before", {{"", pause}, {"x+++", pause}}, false},
        {"data just after", {{"", pause}, {"+++x", pause}}, false},
        {"a fourth +", {{"", pause}, {"++++", pause}}, false},
        {"a gap between", {{"", pause}, {"+", pause}, {"++", pause}}, false},
    };
    Open("COM1");
    auto drain = [&] {
        std::string got;
        char buf[64];
        for (int n; (n = ReadComm(id_, buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
        return got;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        drain();
        const size_t before = modem_.Received().size();
        std::string sent;
        for (const TStep& step : c.steps) {
            Send(step.text);
            sent += step.text;
            std::this_thread::sleep_for(step.after);
        }
        std::string heard;
        Until(
            [&] {
                heard += drain();
                return heard.find("OK") != std::string::npos;
            },
            c.escapes ? 2000ms : guard);
        EXPECT_EQ(modem_.Received().substr(before), sent) << "every byte reached the modem";
        EXPECT_EQ(modem_.CommandMode(), c.escapes);
        EXPECT_EQ(heard, c.escapes ? "\r\nOK\r\n" : "");
        EXPECT_TRUE(modem_.Online()) << "the escape keeps the call";
        EXPECT_TRUE(Status() & MS_DCD);

        Send("ATH\r");
        Until([&] { return (Status() & MS_DCD) == 0; }, c.escapes ? 2000ms : pause);
        if (c.escapes) {
            EXPECT_FALSE(modem_.Online()) << "ATH ended the call";
            EXPECT_EQ(Status() & MS_DCD, 0);
        } else {
            EXPECT_TRUE(modem_.Online()) << "ATH was data";
            EXPECT_TRUE(Status() & MS_DCD);
            EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
            ASSERT_TRUE(Until([&] { return (Status() & MS_DCD) == 0; }));
            EXPECT_EQ(EscapeCommFunction(id_, SETDTR), 0);
        }
    }
    EXPECT_EQ(modem_.Escapes(), 2);
}

// A carrier change alone wakes a program waiting on the line's notification.
TEST_F(ModemLinesTest, ACarrierChangeAloneNotifies) {
    Open("COM1");
    Connect();
    int calls = 0;
    ASSERT_EQ(EnableCommNotification(id_, [&calls] { ++calls; }), 0);
    char buf[64];
    while (ReadComm(id_, buf, sizeof buf) > 0) {
    }
    GetCommEventMask(id_, 0xFFFF);
    modem_.HangUp();
    modem_.Service();
    ASSERT_GE(PollIoWatches(2000), 1);
    EXPECT_GE(calls, 1);
    EXPECT_EQ(Status() & MS_DCD, 0);
    EXPECT_TRUE(*word_ & EV_RLSD) << "seen by the notification itself, before any call";
    EnableCommNotification(id_, nullptr);
}

TEST_F(ModemLinesTest, ARingAnswerPulsesTheRingIndicator) {
    Open("COM1");
    modem_.Script({THayesModem::Ring()});
    GetCommEventMask(id_, 0xFFFF);
    Send("ATDT1\r");
    uint16_t events = 0;
    ASSERT_TRUE(Until([&] {
        events |= GetCommEventMask(id_, 0xFFFF);
        return (events & EV_RingTe) != 0;
    }));
    EXPECT_TRUE(events & EV_RING);
    EXPECT_EQ(Status() & MS_RI, 0) << "the ring is over";
}

// The port class the program uses: GetDCD and SetDTR over the channel.
TEST_F(ModemLinesTest, TheWindowPortSeesCarrierAndDropsDtr) {
    TWindowPort port(0, CBR_9600, NOPARITY, 8, ONESTOPBIT, 256, 256);
    ASSERT_EQ(port.Open(), 1) << CommOpenProblem();
    modem_.Script({THayesModem::Connect(2400)});
    const std::string dial = "ATDT7\r";
    ASSERT_EQ(port.WriteComm(dial.data(), int(dial.size())), int(dial.size()));
    auto until = [&](const std::function<bool()>& done) {
        for (int i = 0; i < 2000 && !done(); ++i) {
            modem_.Service();
            usleep(1000);
        }
        return done();
    };
    ASSERT_TRUE(until([&] { return port.GetDCD() != 0; }));
    port.SetDTR(false);
    ASSERT_TRUE(until([&] { return port.GetDCD() == 0; }));
    EXPECT_EQ(modem_.DtrDrops(), 1);
    port.SetDTR(true);
}

// Without a channel a pty has no modem lines and accepts the requests, as a device without
// lines does.
TEST_F(ModemLinesTest, APtyWithoutAChannelHasNoCarrier) {
    Open("COM2");
    EXPECT_EQ(EscapeCommFunction(id_, CLRDTR), 0);
    EXPECT_EQ(SetCommBreak(id_), 0);
    EXPECT_EQ(ClearCommBreak(id_), 0);
    GetCommEventMask(id_, 0);
    EXPECT_EQ(Status() & (MS_DCD | MS_RI), 0);
    EXPECT_EQ(Status() & (MS_CTS | MS_DSR), MS_CTS | MS_DSR);
}

// Accepts the first connection to a channel's server and says carrier is on; the
// connection, or -1 when none came.
int AcceptAndRaiseCarrier(int server) {
    for (int i = 0; i < 2000; ++i) {
        int fd = accept(server, nullptr, nullptr);
        if (fd >= 0) {
            SendModemLineReport(fd, kLineCarrier, true);
            return fd;
        }
        usleep(1000);
    }
    return -1;
}

// The channel's server must be this user: one run by another user is not listened to.
// The same server run by this user is, and its going away takes the carrier with it.
TEST_F(ModemLinesTest, OnlyAChannelOfThisUserIsListenedTo) {
    auto carrierSeen = [&](int ms) {
        uint8_t seen = 0;
        for (int i = 0; i < ms && !(seen & MS_DCD); ++i) {
            GetCommEventMask(id_, 0);
            seen |= Status();
            usleep(1000);
        }
        return (seen & MS_DCD) != 0;
    };
    int server = ServeModemLineChannel(pty_.DevicePath());
    ASSERT_GE(server, 0);
    Open("COM2");
    int far = AcceptAndRaiseCarrier(server);
    ASSERT_GE(far, 0);
    EXPECT_TRUE(carrierSeen(2000)) << "the user's own channel";
    close(far);
    GetCommEventMask(id_, 0);
    EXPECT_EQ(Status() & MS_DCD, 0) << "a channel gone takes carrier with it";
    CloseComm(id_);
    id_ = -1;
    close(server);

    if (geteuid() != 0)
        GTEST_SKIP() << "another user's server needs root to start";
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        int s = -1;
        char c = 1;
        if (setgid(65534) != 0 || setuid(65534) != 0 ||
            (s = ServeModemLineChannel(pty_.DevicePath())) < 0 || write(ready[1], &c, 1) != 1)
            _exit(2);
        AcceptAndRaiseCarrier(s);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char c = 0;
    ASSERT_EQ(read(ready[0], &c, 1), 1) << "the other user's server did not start";
    close(ready[0]);
    Open("COM2");
    EXPECT_FALSE(carrierSeen(500)) << "another user's carrier was taken";
    CloseComm(id_);
    id_ = -1;
    kill(child, SIGTERM);
    int status = 0;
    waitpid(child, &status, 0);
}

TEST(ModemLineReports, WholeReportsOfCarrierAndRingOnly) {
    const struct {
        std::string packet;
        uint8_t before, after;
    } cases[] = {
        {"C1", 0, MS_DCD},
        {"C0", MS_DCD | MS_RI, MS_RI},
        {"R1", MS_DCD, MS_DCD | MS_RI},
        {"R0", MS_RI, 0},
        {"D0", MS_DCD, MS_DCD}, // a line the far side does not drive
        {"C", MS_DCD, MS_DCD},
        {"C1x", 0, 0},
        {"C2", 0, 0},
        {"", MS_RI, MS_RI},
    };
    for (const auto& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.packet.data());
        EXPECT_EQ(ApplyModemLineReports(c.before, p, c.packet.size()), c.after) << c.packet;
    }
    EXPECT_EQ(ModemLineChannelAddress(""), "");
    EXPECT_EQ(ModemLineChannelAddress("/dev/" + std::string(200, 'x')), "");
    const std::string a = ModemLineChannelAddress("/dev/pts/3");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a[0], '\0') << "no file: nothing to follow";
    EXPECT_NE(a, ModemLineChannelAddress("/dev/pts/30"));
}

} // namespace
