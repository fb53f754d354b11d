// The session with no window at all: COM1 on a pty, the pump run by the line's notifier
// (descriptor watches polled by the test, as a program without a window system would)
// and by a 20 ms round of its own. Received text reaches the cells, capture writes, a
// Ymodem batch from the standard sender lands in the download folder, a quiet line wakes
// nothing, and a line whose far end goes away is reported once and opened again.
#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "app/device_binding.h"
#include "app/settings.h"
#include "app/tick_timer.h"
#include "platform/sys/host_files.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/session.h"
#include "tests/support/bplus_host.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"

namespace fs = std::filesystem;

extern const TResourceModule gZvwinResources;

namespace {

// What the session asks of a window, recorded.
class TRecordingHost : public TSessionHost {
public:
    void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
    void RequestPump() override { ++requests; }
    void NoticesWaiting() override { ++noticeCalls; }
    std::map<int, std::string> panes;
    int requests = 0;
    int noticeCalls = 0;
};

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        MakeRaw(master_);
        MakeRaw(slave_);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        path_ = name;
        SetResourceModule(&gZvwinResources);
        saved_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("down")));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Config.EmulationNumber = kEmulationAnsi;
        Settings().Devices[0].IgnoreCarrier = 1;
        std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                      dir_.File("down").c_str());
        ASSERT_TRUE(SaveConfig());
        SetCommProfilePath(dir_.File("zvwin.ini"));
        WritePrivateProfileString("Ports", "COM1", path_.c_str(), dir_.File("zvwin.ini").c_str());
        SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
        ASSERT_TRUE(CurrentPort());
        ASSERT_NE(CurrentPort()->PortType(), kPortNull) << PortOpenProblem();
        session_ = std::make_unique<TSession>(&host_);
        session_->PortChanged();
        session_->SetEmulation(kEmulationAnsi);
        session_->Emulation()->Create();
    }
    void TearDown() override {
        session_.reset();
        CurrentPort().reset();
        if (master_ >= 0)
            close(master_);
        if (slave_ >= 0)
            close(slave_);
        hostfs::ChangeDirectory(saved_);
    }
    // The program's loop without a window: the line's watches, the pump when asked, the
    // timer's round every 20 ms.
    void Run(int ms, bool (*done)(TSession&) = nullptr, void (*each)(SessionTest&) = nullptr) {
        auto start = std::chrono::steady_clock::now();
        auto lastTick = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ms)) {
            if (each)
                each(*this);
            PollIoWatches(5);
            if (host_.requests > handled_) {
                handled_ = host_.requests;
                session_->PumpOnLine();
            }
            auto now = std::chrono::steady_clock::now();
            if (now - lastTick >= std::chrono::milliseconds(20)) {
                lastTick = now;
                session_->PumpOnTimer();
            }
            if (done && done(*session_))
                return;
        }
    }
    std::string Row(int r) { return session_->Emulation()->GetLineText(r); }
    std::string ReadMaster() {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0)
            got.append(buf, size_t(n));
        return got;
    }

    int master_ = -1, slave_ = -1;
    std::string path_;
    TScratchDir dir_;
    std::string saved_;
    TRecordingHost host_;
    std::unique_ptr<TSession> session_;
    int handled_ = 0;
};

TEST_F(SessionTest, ReceivedTextReachesTheCellsAndTheCaptureAndKeysGoOut) {
    const std::string cap = dir_.File("session.cap");
    ASSERT_TRUE(session_->SetCaptureFile(cap.c_str()));
    const char text[] = "\x1b[2J\x1b[1;1HHello \x1b[32mheadless\x1b[0m\r\nsecond line";
    ASSERT_EQ(write(master_, text, sizeof text - 1), ssize_t(sizeof text - 1));
    Run(3000, [](TSession& s) { return s.Emulation()->GetLineText(1) == "second line"; });
    EXPECT_EQ(Row(0), "Hello headless");
    EXPECT_EQ(Row(1), "second line");
    EXPECT_EQ(session_->Emulation()->GetCellAttribute(6, 0) & 0x0F, 2);
    EXPECT_GT(host_.requests, 0) << "the line's notifier woke the pump";
    // Typed text goes out through the outgoing ring.
    session_->Emulation()->SendString("typed", false);
    Run(200);
    EXPECT_EQ(ReadMaster(), "typed");
    ASSERT_TRUE(session_->SetCaptureFile(nullptr));
    const std::string c = ReadFile(cap);
    EXPECT_NE(c.find("Hello headless\r\nsecond line"), std::string::npos) << c;
    // The status: the line, the device.
    EXPECT_EQ(host_.panes[2], "Online");
    session_->UpdateDeviceStatus();
    EXPECT_EQ(host_.panes[0].rfind("COM1", 0), 0u) << host_.panes[0];
}

TEST_F(SessionTest, AQuietLineWakesNothing) {
    Run(100);
    const int before = host_.requests;
    Run(300);
    EXPECT_EQ(host_.requests, before);
}

TEST_F(SessionTest, AYmodemBatchFromTheStandardSenderLandsInTheDownloadFolder) {
    if (!fs::exists("/usr/bin/sb"))
        GTEST_SKIP() << "lrzsz is not installed";
    // The peer on ptys of its own (its closing flush cannot drop its last answer), relayed
    // to COM1's far end by the test.
    int peerIn = -1, peerInSlave = -1, peerOut = -1, peerOutSlave = -1;
    ASSERT_EQ(openpty(&peerIn, &peerInSlave, nullptr, nullptr, nullptr), 0);
    ASSERT_EQ(openpty(&peerOut, &peerOutSlave, nullptr, nullptr, nullptr), 0);
    for (int fd : {peerIn, peerInSlave, peerOut, peerOutSlave})
        MakeRaw(fd);
    for (int fd : {peerIn, peerOut})
        fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
    std::string data;
    for (int i = 0; i < 40000; ++i)
        data.push_back(char((i * 7 + i / 251) & 0xFF));
    WriteFile(dir_.File("peer/one.bin"), data);
    WriteFile(dir_.File("peer/two.txt"), "a small text\n");
    static int sIn, sOut, sMaster;
    sIn = peerIn;
    sOut = peerOut;
    sMaster = master_;
    {
        TPeerProcess peer({"sb", "-q", "one.bin", "two.txt"}, peerInSlave, dir_.File("peer"),
                          dir_.File("peer.log"), peerOutSlave);
        ASSERT_EQ(StartDownload(kProtoYmodem, Settings().Config.DownloadDir), kStartRunning);
        ASSERT_NE(session_->Transfer(), nullptr);
        EXPECT_FALSE(session_->IsIdle());
        auto relay = [](SessionTest&) {
            char buf[4096];
            ssize_t n;
            while ((n = read(sMaster, buf, sizeof buf)) > 0)
                (void)!write(sIn, buf, size_t(n));
            while ((n = read(sOut, buf, sizeof buf)) > 0)
                (void)!write(sMaster, buf, size_t(n));
        };
        Run(
            60000, [](TSession& s) { return s.Transfer() == nullptr; }, relay);
        EXPECT_EQ(session_->Transfer(), nullptr) << "the batch did not end";
        Run(200, nullptr, relay);
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(dir_.File("peer.log"));
    }
    EXPECT_EQ(ReadFile(dir_.File("down/one.bin")), data);
    EXPECT_EQ(ReadFile(dir_.File("down/two.txt")), "a small text\n");
    EXPECT_TRUE(session_->IsIdle());
    for (int fd : {peerIn, peerInSlave, peerOut, peerOutSlave})
        close(fd);
}

// The host's ENQ is answered by the session, and the host's first packet starts the
// download by itself.
TEST_F(SessionTest, ABPlusHostStartsADownloadByItself) {
    EmulationSettings().EnquiryMode = kEnquiryCisBPlus;
    TBPlusHostScript script;
    script.data = std::string(30000, 'b') + "\x03\x10\x05 the end";
    script.name = "Host.Dat";
    static TBPlusHost* sHost;
    static TBPlusHostLine* sLine;
    TBPlusHost host(script);
    TBPlusHostLine line(master_, master_);
    sHost = &host;
    sLine = &line;
    auto pump = [](SessionTest&) {
        sLine->Pump(*sHost, uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                                         std::chrono::steady_clock::now().time_since_epoch())
                                         .count()));
    };
    Run(
        20000, [](TSession&) { return sHost->Done(); }, pump);
    Run(
        2000, [](TSession& s) { return s.Transfer() == nullptr; }, pump);
    EXPECT_TRUE(host.Done());
    EXPECT_EQ(session_->Transfer(), nullptr);
    EXPECT_FALSE(session_->BPlusPending());
    EXPECT_TRUE(ReadFile(dir_.File("down/Host.Dat")) == script.data);
}

// A host that answers nothing after the session's answer gets the line back to the
// terminal after 10 seconds.
TEST_F(SessionTest, ASilentBPlusStartGivesTheLineBack) {
    EmulationSettings().EnquiryMode = kEnquiryCisBPlus;
    TManualClock clock(1000);
    ASSERT_EQ(write(master_, "ready\x05", 6), 6);
    Run(300);
    EXPECT_TRUE(session_->BPlusPending());
    EXPECT_EQ(ReadMaster().substr(0, 5), "\x10++\x10"
                                         "0");
    clock.AdvanceTicks(uint32_t(SecondsToTicks(9)));
    Run(100);
    EXPECT_TRUE(session_->BPlusPending());
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    Run(100);
    EXPECT_FALSE(session_->BPlusPending());
    ASSERT_EQ(write(master_, " go", 3), 3);
    Run(300);
    EXPECT_NE(Row(0).find(" go"), std::string::npos) << testing::PrintToString(Row(0));
}

TEST_F(SessionTest, ALineThatGoesAwayIsReportedOnceAndOpenedAgain) {
    Run(100);
    // The far end goes: the pty reports a hang-up to our side.
    close(master_);
    master_ = -1;
    close(slave_);
    slave_ = -1;
    Run(300, [](TSession& s) { return s.LineLost(); });
    ASSERT_TRUE(session_->LineLost());
    EXPECT_EQ(host_.panes[2], "Offline") << host_.panes[0];
    EXPECT_NE(host_.panes[0].find("went away"), std::string::npos) << host_.panes[0];
    Run(300);
    std::vector<TSessionNotice> notices = session_->TakeNotices();
    ASSERT_EQ(notices.size(), 1u) << "reported once: " << notices.back().text;
    EXPECT_NE(notices[0].text.find("went away"), std::string::npos);
    // A quiet lost line costs nothing.
    const int before = host_.requests;
    Run(300);
    EXPECT_EQ(host_.requests, before);
    // The device is back (a new pty mapped as COM1): the session opens it within a second.
    char name[256] = {};
    ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
    MakeRaw(master_);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    WritePrivateProfileString("Ports", "COM1", name, dir_.File("zvwin.ini").c_str());
    Run(2500, [](TSession& s) { return !s.LineLost(); });
    ASSERT_FALSE(session_->LineLost());
    const char back[] = "\r\nback again";
    ASSERT_EQ(write(master_, back, sizeof back - 1), ssize_t(sizeof back - 1));
    Run(2000, [](TSession& s) {
        return s.Emulation()->GetLineText(s.Emulation()->GetCursorRow()) == "back again";
    });
    EXPECT_EQ(Row(session_->Emulation()->GetCursorRow()), "back again");
    EXPECT_EQ(host_.panes[2], "Online");
}

// The emulations print into the session's printer output: what a VT printer controller
// prints before and after an emulation switch lands in one file, nothing cut; a printer
// that cannot be opened is reported as not ready.
TEST_F(SessionTest, EmulationPrintingOutlivesAnEmulationSwitch) {
    std::snprintf(Settings().Config.PrintFile, sizeof Settings().Config.PrintFile, "%s",
                  dir_.File("printed.txt").c_str());
    session_->SetEmulation(kEmulationVt100);
    session_->Emulation()->Create();
    session_->Emulation()->Receive("\x1b[5iab\x1b[4i");
    session_->SetEmulation(kEmulationVt220);
    session_->Emulation()->Create();
    session_->Emulation()->Receive("\x1b[5icd\x1b[4i\x1b[?15n");
    uint8_t b;
    std::string reply;
    while (session_->Emulation()->TakeOutgoing(b))
        reply.push_back(char(b));
    EXPECT_EQ(reply, "\x1b[?10n");
    session_.reset();
    std::ifstream in(dir_.File("printed.txt"), std::ios::binary);
    std::string printed((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(printed, "ab\x1b[4icd\x1b[4i");
}

TEST_F(SessionTest, APrinterThatCannotOpenIsNotReady) {
    std::snprintf(Settings().Config.PrintFile, sizeof Settings().Config.PrintFile, "%s",
                  dir_.File("no/such/folder/printed.txt").c_str());
    session_->SetEmulation(kEmulationVt320);
    session_->Emulation()->Create();
    session_->Emulation()->Receive("\x1b[?15n");
    uint8_t b;
    std::string reply;
    while (session_->Emulation()->TakeOutgoing(b))
        reply.push_back(char(b));
    EXPECT_EQ(reply, "\x1b[?13n");
}

} // namespace
