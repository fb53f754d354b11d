// The session with no window at all: COM1 on a pty, the pump run by the line's notifier
// (descriptor watches polled by the test, as a program without a window system would)
// and by a 20 ms round of its own. Received text reaches the cells, capture writes, a
// Ymodem batch from the standard sender lands in the download folder, a quiet line wakes
// nothing, a line whose far end goes away is reported once and opened again, and scripts
// run on the session against a host on the line.
#include <gtest/gtest.h>

#include <fstream>

#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <unistd.h>

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/tick_timer.h"
#include "platform/sys/host_files.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/script_session.h"
#include "terminal/session.h"
#include "tests/script/compiler_driver.h"
#include "tests/support/bplus_host.h"
#include "tests/support/manual_clock.h"
#include "tests/support/pty_relay.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "transfer/abstract_protocol.h"

namespace fs = std::filesystem;

extern const TResourceModule gZvwinResources;

namespace {

// What the session asks of a window, recorded.
class TRecordingHost : public TSessionHost {
public:
    void SetStatusPane(int pane, const std::string& text) override { panes[pane] = text; }
    void RequestPump() override { ++requests; }
    void NoticesWaiting() override { ++noticeCalls; }
    void SetPumpInterval(unsigned ms) override { interval = ms; }
    std::map<int, std::string> panes;
    unsigned interval = 0;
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
        for (int fd : {peerIn_, peerInSlave_, peerOut_, peerOutSlave_})
            if (fd >= 0)
                close(fd);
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
    // A peer program on ptys of its own (its closing flush cannot drop its last answer),
    // relayed to COM1's far end by Relay.
    void OpenPeerPtys() {
        ASSERT_EQ(openpty(&peerIn_, &peerInSlave_, nullptr, nullptr, nullptr), 0);
        ASSERT_EQ(openpty(&peerOut_, &peerOutSlave_, nullptr, nullptr, nullptr), 0);
        for (int fd : {peerIn_, peerInSlave_, peerOut_, peerOutSlave_})
            MakeRaw(fd);
        for (int fd : {peerIn_, peerOut_})
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    static void Relay(SessionTest& t) {
        MoveWaiting(t.master_, t.peerIn_, t.toPeer_);
        MoveWaiting(t.peerOut_, t.master_, t.toUs_);
    }
    // The same for a peer that talks to its terminal both ways, as a host's shell does.
    static void RelayTerminal(SessionTest& t) {
        MoveWaiting(t.master_, t.peerIn_, t.toPeer_);
        MoveWaiting(t.peerIn_, t.master_, t.toUs_);
    }
    std::string ReadMaster() {
        std::string got;
        char buf[4096];
        ssize_t n;
        while ((n = read(master_, buf, sizeof buf)) > 0)
            got.append(buf, size_t(n));
        return got;
    }

    int master_ = -1, slave_ = -1;
    int peerIn_ = -1, peerInSlave_ = -1, peerOut_ = -1, peerOutSlave_ = -1;
    std::string toPeer_, toUs_; // what the relay holds for the side that had no room
    std::string path_;
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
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

TEST_F(SessionTest, TheTimersRoundSlowsOnAQuietLineAndQuickensForTraffic) {
    TManualClock clock(0, 50000);
    ASSERT_EQ(write(master_, "hi", 2), 2);
    Run(3000, [](TSession& s) { return s.Emulation()->GetLineText(0) == "hi"; });
    ASSERT_EQ(Row(0), "hi");
    EXPECT_EQ(host_.interval, TSession::kPumpInterval) << "bytes just came in";
    clock.AdvanceMs(TSession::kQuietAfter - 1);
    session_->PumpOnTimer();
    EXPECT_EQ(host_.interval, TSession::kPumpInterval);
    clock.AdvanceMs(1);
    session_->PumpOnTimer();
    EXPECT_EQ(host_.interval, TSession::kQuietPumpInterval) << "quiet for the whole wait";
    // A typed key asks for a run at once and brings the quick round back.
    const int before = host_.requests;
    session_->Emulation()->SendString("k", false);
    session_->OutgoingQueued();
    EXPECT_EQ(host_.requests, before + 1);
    session_->PumpOnLine();
    EXPECT_EQ(host_.interval, TSession::kPumpInterval);
    Run(200);
    EXPECT_EQ(ReadMaster(), "k");
}

TEST_F(SessionTest, AYmodemBatchFromTheStandardSenderLandsInTheDownloadFolder) {
    if (!fs::exists("/usr/bin/sb"))
        GTEST_SKIP() << "lrzsz is not installed";
    OpenPeerPtys();
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
    std::string data;
    for (int i = 0; i < 40000; ++i)
        data.push_back(char((i * 7 + i / 251) & 0xFF));
    WriteFile(dir_.File("peer/one.bin"), data);
    WriteFile(dir_.File("peer/two.txt"), "a small text\n");
    {
        TPeerProcess peer({"sb", "-q", "one.bin", "two.txt"}, peerInSlave_, dir_.File("peer"),
                          dir_.File("peer.log"), peerOutSlave_);
        ASSERT_EQ(StartDownload(kProtoYmodem, Settings().Config.DownloadDir), kStartRunning);
        ASSERT_NE(session_->Transfer(), nullptr);
        EXPECT_FALSE(session_->IsIdle());
        Run(
            60000, [](TSession& s) { return s.Transfer() == nullptr; }, Relay);
        EXPECT_EQ(session_->Transfer(), nullptr) << "the batch did not end";
        Run(200, nullptr, Relay);
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(dir_.File("peer.log"));
    }
    EXPECT_EQ(ReadFile(dir_.File("down/one.bin")), data);
    EXPECT_EQ(ReadFile(dir_.File("down/two.txt")), "a small text\n");
    EXPECT_TRUE(session_->IsIdle());
}

// The standard sender's Zmodem start, read by the terminal, starts the download by itself.
TEST_F(SessionTest, AZmodemSendFromTheStandardSenderStartsTheDownloadByItself) {
    if (!fs::exists("/usr/bin/sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    ASSERT_TRUE(Settings().Config.ZmodemAutostart);
    OpenPeerPtys();
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
    std::string data;
    for (int i = 0; i < 20000; ++i)
        data.push_back(char((i * 13 + i / 97) & 0xFF));
    WriteFile(dir_.File("peer/auto.bin"), data);
    {
        TPeerProcess peer({"sz", "-q", "auto.bin"}, peerInSlave_, dir_.File("peer"),
                          dir_.File("peer.log"), peerOutSlave_);
        Run(
            20000, [](TSession& s) { return s.Transfer() != nullptr; }, Relay);
        ASSERT_NE(session_->Transfer(), nullptr) << "the start was not seen";
        Run(
            60000, [](TSession& s) { return s.Transfer() == nullptr; }, Relay);
        EXPECT_EQ(session_->Transfer(), nullptr) << "the transfer did not end";
        Run(200, nullptr, Relay);
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(dir_.File("peer.log"));
    }
    EXPECT_EQ(ReadFile(dir_.File("down/auto.bin")), data);
}

// What the host sends right after a download (its prompt, a message) reaches the screen:
// the standard sender, on the host's terminal, ends with no "OO" after the ZFINs.
TEST_F(SessionTest, WhatTheHostSendsRightAfterAZmodemDownloadIsShown) {
    if (!fs::exists("/usr/bin/sz"))
        GTEST_SKIP() << "lrzsz is not installed";
    OpenPeerPtys();
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
    WriteFile(dir_.File("peer/small.txt"), "a small text\n");
    TPeerProcess peer({"sh", "-c", "sz -q small.txt; echo AFTER-THE-TRANSFER"}, peerInSlave_,
                      dir_.File("peer"), dir_.File("peer.log"), -1, true);
    Run(
        20000, [](TSession& s) { return s.Transfer() != nullptr; }, RelayTerminal);
    ASSERT_NE(session_->Transfer(), nullptr) << "the start was not seen";
    Run(
        20000, [](TSession& s) { return s.Transfer() == nullptr; }, RelayTerminal);
    ASSERT_EQ(session_->Transfer(), nullptr) << "the transfer did not end";
    Run(
        3000,
        [](TSession& s) {
            for (int r = 0; r < 25; ++r)
                if (s.Emulation()->GetLineText(r).find("AFTER-THE-TRANSFER") != std::string::npos)
                    return true;
            return false;
        },
        RelayTerminal);
    std::string screen;
    for (int r = 0; r < 25; ++r)
        screen += Row(r) + "\n";
    EXPECT_NE(screen.find("AFTER-THE-TRANSFER"), std::string::npos) << screen;
    EXPECT_EQ(ReadFile(dir_.File("down/small.txt")), "a small text\n");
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

// Compiles the source with the real compiler into path (.scc).
void CompileInto(const TScratchDir& dir, const std::string& source, const std::string& path) {
    const TCompileResult r = CompileFiles(dir, {{"src.scr", source}}, "src.scr", false);
    ASSERT_EQ(r.error, 0) << r.record.message << " line " << r.record.line;
    WriteFile(path, r.image);
}

TScriptSession* gScripts = nullptr;
bool ScriptDone(TSession&) {
    return gScripts->Script() == nullptr;
}

// A compiled logon script against a host that bash plays on the line: it waits for the
// prompt (ignoring case), answers it and ends, all through the real pump.
TEST_F(SessionTest, ALogonScriptAnswersTheHostsPromptThroughThePump) {
    OpenPeerPtys();
    const std::string logon = dir_.File("Logon.scc");
    CompileInto(dir_, "WAITFOR \"LOGIN:\", 10\nSEND \"guest\"\nWAITFOR \"Hello\", 10\nEND\n",
                logon);
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    {
        TPeerProcess host(
            {"bash", "-c",
             "printf 'Welcome\\r\\nlogin: '; IFS= read -r -n 6 name; name=${name%$'\\r'}; "
             "printf '%s' \"$name\" > got.txt; printf '\\r\\nHello %s\\r\\n' "
             "\"$name\"; sleep 0.2"},
            peerInSlave_, dir_.Path(), dir_.File("host.log"), peerOutSlave_);
        ASSERT_TRUE(scripts.Start(logon, false));
        Run(15000, ScriptDone, Relay);
        EXPECT_EQ(scripts.Script(), nullptr) << "the script did not end";
        EXPECT_EQ(host.Wait(5000), 0) << ReadFile(dir_.File("host.log"));
    }
    EXPECT_EQ(ReadFile(dir_.File("got.txt")), "guest");
    EXPECT_EQ(Row(1), "login:");
    EXPECT_EQ(Row(2), "Hello guest");
    EXPECT_EQ(host_.panes[3], "LOGON.SCC");
    const std::vector<TSessionNotice> notices = session_->TakeNotices();
    EXPECT_TRUE(notices.empty()) << notices.front().text;
}

// The end of a script: its error as a box (caption 503), or its CHAIN successor from the
// current folder, else from the script folder.
TEST_F(SessionTest, AScriptEndsWithItsErrorOrItsChainSuccessor) {
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("scripts")));
    std::snprintf(Settings().Config.ScriptDir, sizeof Settings().Config.ScriptDir, "%s",
                  dir_.File("scripts").c_str());
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    CompileInto(dir_, "ERROR 5\n", dir_.File("fails.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("fails.scc"), true));
    Run(2000, ScriptDone);
    std::vector<TSessionNotice> notices = session_->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Math error");
    EXPECT_EQ(notices[0].caption, "Script Execution Error");

    CompileInto(dir_, "SEND \"first\"\nCHAIN \"Second\"\nSEND \"never\"\n", dir_.File("first.scc"));
    CompileInto(dir_, "SEND \"second\"\n", dir_.File("scripts/Second.scc"));
    ASSERT_TRUE(scripts.Start("first.scc", true));
    Run(2000, ScriptDone);
    Run(100);
    EXPECT_EQ(ReadMaster(), "first\rsecond\r");
    EXPECT_TRUE(session_->TakeNotices().empty());
    // The current folder's image goes first; a name found nowhere leads nowhere.
    const std::string scripts_ = dir_.File("scripts");
    EXPECT_EQ(TScriptSession::ChainTarget("Second", scripts_), dir_.File("scripts/Second.scc"));
    WriteFile(dir_.File("Second.scc"), "x");
    EXPECT_EQ(TScriptSession::ChainTarget("Second", scripts_), "Second.scc");
    EXPECT_EQ(TScriptSession::ChainTarget("Third", scripts_), "");
}

// SHELL starts a program only for a script the user started; a logon script is refused
// with a box saying why, and what it asked for never runs.
TEST_F(SessionTest, ShellRunsOnlyForScriptsTheUserStarted) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    CompileInto(dir_, "SHELL \"touch made\"\n", dir_.File("shell.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("shell.scc"), false));
    Run(1000, ScriptDone);
    std::vector<TSessionNotice> notices = session_->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].text.find("not started by the user"), std::string::npos)
        << notices[0].text;
    ASSERT_TRUE(scripts.Start(dir_.File("shell.scc"), true));
    Run(1000, ScriptDone);
    EXPECT_TRUE(session_->TakeNotices().empty());
    Run(3000, [](TSession&) { return hostfs::FileExists("made"); });
    EXPECT_TRUE(hostfs::FileExists("made"));
}

// SHELL of a program that does not exist is error 10; a command line that opens with the
// shell's own syntax goes to the shell as it stands.
TEST_F(SessionTest, ShellOfAMissingProgramIsErrorTen) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    const struct {
        const char* command;
        const char* made; // the file the script's end makes
    } cases[] = {
        {"zv-no-such-program x", "caught"},
        {"VAR=1 touch assigned", "assigned"},
        {"echo ok > echoed", "echoed"},
        {"touch plain", "plain"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        CompileInto(dir_,
                    std::string("SHELL \"") + c.command +
                        "\"\nEND\nCATCH 10\nOPEN \"caught\" FOR OUTPUT AS #1\nCLOSE #1\n",
                    dir_.File("shell.scc"));
        ASSERT_TRUE(scripts.Start(dir_.File("shell.scc"), true));
        Run(1000, ScriptDone);
        EXPECT_TRUE(session_->TakeNotices().empty());
        for (int i = 0; i < 300 && !hostfs::FileExists(c.made); ++i)
            Run(10);
        EXPECT_TRUE(hostfs::FileExists(c.made));
        if (std::string(c.made) != "caught") {
            EXPECT_FALSE(hostfs::FileExists("caught"));
        }
        std::remove("caught");
    }
}

// The screen and line built-ins on the session's emulation; with HOSTECHO on the received
// bytes are the script's alone.
TEST_F(SessionTest, ScriptBuiltinsReachTheScreenAndTheLine) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    CompileInto(dir_,
                "CLS\nLOCATE 3, 7\nPRINT #0, \"X\";\nDIM r AS INTEGER, c AS INTEGER, s AS INTEGER\n"
                "r = CSRLIN: c = POS: s = SCREEN(3, 7)\nLOCATE 0, 5\n"
                "SEND STR(r); \",\"; STR(c); \",\"; STR(s); \",\"; STR(CSRLIN)\n"
                "HOSTECHO 1\nWAITFOR \"secret\", 10\nSEND \"heard\"\n",
                dir_.File("screen.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("screen.scc"), false));
    Run(300);
    EXPECT_EQ(Row(2), "      X");
    EXPECT_EQ(ReadMaster(), "3,8,88,3\r");
    ASSERT_NE(scripts.Script(), nullptr);
    ASSERT_EQ(write(master_, "secret", 6), 6);
    Run(2000, ScriptDone);
    Run(100);
    // With host echo the line channel echoes what it sends and ends lines with CR LF.
    EXPECT_EQ(ReadMaster(), "heard\r\n");
    EXPECT_EQ(Row(2), "      Xheard") << "the host's bytes were not shown";
    EXPECT_FALSE(scripts.HostEcho()) << "reset when the script ended";
}

// Colours set by a script reach the cells it prints; capture, the activity log and a
// screen trap take the files it names, or the settings' ones, and stop when told.
TEST_F(SessionTest, ScriptColoursCaptureLogAndScreenTrap) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    std::snprintf(Settings().Config.CaptureFile, sizeof Settings().Config.CaptureFile, "%s",
                  dir_.File("config.cap").c_str());
    std::snprintf(Settings().Config.LogFile, sizeof Settings().Config.LogFile, "%s",
                  dir_.File("config.log").c_str());
    CompileInto(dir_,
                "CLS\nCOLOR 2\nPRINT #0, \"G\";\nCOLOR 4, 1\nPRINT #0, \"R\";\n"
                "CAPTURE \"script.cap\"\nWAITFOR \"first\", 10\nCAPTURE 0\n"
                "LOGFILE \"script.log\"\nSTAMP \"stamped line\"\nLOGFILE 0\n"
                "STAMP \"not logged\"\nLOGFILE 1\nSTAMP \"configured log\"\nLOGFILE 0\n"
                "CAPTURE 1\nWAITFOR \"second\", 10\nCAPTURE 0\n"
                "TRAPSCREEN \"trap.txt\"\nSEND \"done\"\n",
                dir_.File("files.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("files.scc"), false));
    Run(300);
    ASSERT_EQ(write(master_, "first", 5), 5);
    Run(300);
    ASSERT_EQ(write(master_, " second", 7), 7);
    Run(3000, ScriptDone);
    Run(100);
    EXPECT_EQ(scripts.Script(), nullptr);
    EXPECT_TRUE(session_->TakeNotices().empty());
    EXPECT_EQ(ReadMaster(), "done\r");
    TEmulation* e = session_->Emulation();
    EXPECT_EQ(Row(0), "GRfirst second");
    EXPECT_EQ(e->GetCellAttribute(0, 0) & 0x0F, 2);
    EXPECT_EQ(e->GetCellAttribute(1, 0) & 0x0F, 4);
    EXPECT_EQ((e->GetCellAttribute(1, 0) >> 4) & 0x0F, 1);
    const std::string cap = ReadFile(dir_.File("script.cap"));
    EXPECT_NE(cap.find("first"), std::string::npos) << cap;
    EXPECT_EQ(cap.find("second"), std::string::npos) << cap;
    const std::string configCap = ReadFile(dir_.File("config.cap"));
    EXPECT_NE(configCap.find(" second"), std::string::npos) << configCap;
    const std::string log = ReadFile(dir_.File("script.log"));
    EXPECT_NE(log.find("stamped line"), std::string::npos) << log;
    EXPECT_EQ(log.find("not logged"), std::string::npos) << log;
    EXPECT_EQ(log.find("configured log"), std::string::npos) << log;
    const std::string configLog = ReadFile(dir_.File("config.log"));
    EXPECT_NE(configLog.find("configured log"), std::string::npos) << configLog;
    EXPECT_FALSE(Log().IsOpen());
    const std::string trap = ReadFile(dir_.File("trap.txt"));
    EXPECT_NE(trap.find("GRfirst second"), std::string::npos) << trap;
}

// FLUSHINPUT drops what the host sent that no WAITFOR took yet; PRINTER echoes received text
// into the settings' print file; RESETEMULATION takes back the script's colours.
TEST_F(SessionTest, ScriptFlushesInputPrintsAndResetsTheEmulation) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    std::snprintf(Settings().Config.PrintFile, sizeof Settings().Config.PrintFile, "%s",
                  dir_.File("print.txt").c_str());
    CompileInto(dir_,
                "DIM a AS INTEGER, b AS INTEGER, got$\nCLS\nPRINT #0, \"D\";\n"
                "a = SCREEN(1, 1, 1)\nCOLOR 4, 1\nRESETEMULATION\nLOCATE 5, 1\n"
                "PRINT #0, \"N\";\nb = SCREEN(5, 1, 1)\n"
                "WAITFOR \"go\", 10\nFLUSHINPUT\ngot$ = \"kept\"\nWAITFOR \"stale\", 1\n"
                "got$ = \"not flushed\"\nPrinting:\nPRINTER 1\nWAITFOR \"paper\", 10\n"
                "PRINTER 0\nSEND got$; STR(a = b); \",\"; STR(b AND 15)\nEND\n"
                "CATCH ERR_TIMEOUT\nGOTO Printing\n",
                dir_.File("line.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("line.scc"), false));
    Run(300);
    ASSERT_EQ(write(master_, "go stale", 8), 8);
    Run(1500);
    ASSERT_EQ(write(master_, "on paper", 8), 8);
    Run(3000, ScriptDone);
    Run(100);
    EXPECT_EQ(scripts.Script(), nullptr);
    EXPECT_TRUE(session_->TakeNotices().empty());
    EXPECT_EQ(ReadMaster(), "kept-1,7\r");
    EXPECT_FALSE(session_->Printing());
    const std::string printed = ReadFile(dir_.File("print.txt"));
    EXPECT_NE(printed.find("on paper"), std::string::npos) << printed;
    EXPECT_EQ(printed.find("stale"), std::string::npos) << printed;
}

// Terminated from inside one of its own built-ins (a message loop in a hang-up), the script
// goes once that built-in has returned, and nothing after it runs.
TEST_F(SessionTest, AScriptTerminatedInsideItsBuiltinGoesAfterIt) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    bool stillThere = false;
    TScriptSession::TWindowHooks hooks;
    hooks.hangup = [&] {
        scripts.Terminate();
        stillThere = scripts.Script() != nullptr;
    };
    scripts.SetWindowHooks(hooks);
    CompileInto(dir_, "XONXOFF 1\nXONXOFF 0\nHANGUP\nSEND \"after\"\n", dir_.File("stop.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("stop.scc"), true));
    Run(500, ScriptDone);
    Run(100);
    EXPECT_TRUE(stillThere);
    EXPECT_EQ(scripts.Script(), nullptr);
    EXPECT_EQ(ReadMaster(), "");
    EXPECT_TRUE(session_->TakeNotices().empty());
    EXPECT_FALSE(session_->Port()->XonXoffOn()) << "XONXOFF 1 then 0 leaves it off";
}

// WAITFOR without a limit of its own takes the TIMEOUT switch; without either it waits (a
// day). TIMEOUT is back to 0 for the next script.
TEST_F(SessionTest, WaitforTakesTheTimeoutSwitchOrWaitsADay) {
    TScriptSession scripts(*session_);
    CompileInto(dir_, "TIMEOUT 20\nWAITFOR \"never\"\n", dir_.File("limit.scc"));
    CompileInto(dir_, "WAITFOR \"never\"\n", dir_.File("day.scc"));
    TManualClock clock;
    ASSERT_TRUE(scripts.Start(dir_.File("limit.scc"), true));
    scripts.RunStep(*session_);
    clock.AdvanceTicks(uint32_t(SecondsToTicks(19)));
    scripts.RunStep(*session_);
    EXPECT_NE(scripts.Script(), nullptr) << "19 of 20 seconds";
    clock.AdvanceTicks(uint32_t(SecondsToTicks(2)));
    scripts.RunStep(*session_);
    EXPECT_EQ(scripts.Script(), nullptr);
    std::vector<TSessionNotice> notices = session_->TakeNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].text, "Communications timeout");
    ASSERT_TRUE(scripts.Start(dir_.File("day.scc"), true));
    scripts.RunStep(*session_);
    clock.AdvanceTicks(uint32_t(kDayTicks - 100));
    scripts.RunStep(*session_);
    EXPECT_NE(scripts.Script(), nullptr) << "TIMEOUT was reset: a day's wait";
}

// The switches read and set the session's settings: the emulation's LF after CR and high-bit
// strip, DOORWAY mode, the device's duplex; the old value is the result.
TEST_F(SessionTest, SwitchesReadAndSetTheSessionsSettings) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    EmulationSettings().AddLfToCr = 0;
    EmulationSettings().StripHighBit = 0;
    Settings().CurrentDevice.Duplex = 1;
    CompileInto(dir_,
                "DIM a AS INTEGER, b AS INTEGER, c AS INTEGER, d AS INTEGER\n"
                "a = ADDLFTOCR(1): b = STRIPHIBIT(1): c = DOORWAY(1): d = DUPLEX(0)\n"
                "SEND STR(a); STR(b); STR(c); STR(d); STR(DUPLEX)\n",
                dir_.File("switches.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("switches.scc"), false));
    Run(1000, ScriptDone);
    Run(100);
    EXPECT_EQ(ReadMaster(), "00010\r");
    EXPECT_EQ(EmulationSettings().AddLfToCr, 1);
    EXPECT_EQ(EmulationSettings().StripHighBit, 1);
    EXPECT_TRUE(session_->DoorwayMode());
    EXPECT_EQ(+Settings().CurrentDevice.Duplex, 0);
    EXPECT_TRUE(session_->TakeNotices().empty());
    EmulationSettings().AddLfToCr = 0;
    EmulationSettings().StripHighBit = 0;
}

// A script that never waits gets its slices and no more: the line and the screen go on.
TEST_F(SessionTest, AScriptThatNeverWaitsCannotHoldTheSession) {
    TScriptSession scripts(*session_);
    CompileInto(dir_, "DIM n AS LONG\nDO\n n = n + 1\nLOOP\n", dir_.File("spin.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("spin.scc"), false));
    const char text[] = "still shown";
    ASSERT_EQ(write(master_, text, sizeof text - 1), ssize_t(sizeof text - 1));
    Run(5000, [](TSession& s) { return s.Emulation()->GetLineText(0) == "still shown"; });
    EXPECT_EQ(Row(0), "still shown");
    EXPECT_NE(scripts.Script(), nullptr);
    session_->Emulation()->SendString("typed", false);
    Run(300);
    EXPECT_EQ(ReadMaster(), "typed");
}

// The modem and line built-ins: the device's strings to the modem, new line settings for the
// device in use, and another device chosen by the selector's own names.
TEST_F(SessionTest, ModemAndLineBuiltinsWorkOnTheDeviceInUse) {
    TScriptSession scripts(*session_);
    gScripts = &scripts;
    CompileInto(dir_,
                "RESETMODEM\nAUTOANSWER 1\nAUTOANSWER 0\nSETCOMM \"9600,E71\"\n"
                "SETCOMM \"\"\n",
                dir_.File("modem.scc"));
    CompileInto(dir_, "DEVICE \"-current-\"\n", dir_.File("device.scc"));
    ASSERT_TRUE(scripts.Start(dir_.File("modem.scc"), false));
    Run(3000, ScriptDone);
    Run(100);
    EXPECT_EQ(scripts.Script(), nullptr);
    EXPECT_TRUE(session_->TakeNotices().empty());
    EXPECT_EQ(ReadMaster(), "ATZ\rATS0=1\rATS0=0\r");
    const TDevice& d = Settings().CurrentDevice;
    EXPECT_EQ(+d.BaudIndex, 5);
    EXPECT_EQ(+d.Parity, 2);
    EXPECT_EQ(+d.DataBits, 0);
    EXPECT_EQ(+d.StopBits, 0);
    EXPECT_NE(host_.panes[0].find("9600 7E1"), std::string::npos) << host_.panes[0];
    // The device chosen again from its record: its own line settings, its port open.
    ASSERT_TRUE(scripts.Start(dir_.File("device.scc"), false));
    Run(3000, ScriptDone);
    EXPECT_TRUE(session_->TakeNotices().empty());
    EXPECT_EQ(+Settings().CurrentDevice.BaudIndex, 3);
    ASSERT_NE(session_->Port(), nullptr);
    EXPECT_NE(session_->Port()->PortType(), kPortNull) << "the device's port is open again";
}

// A transfer engine that has read bytes ahead of what it used is stepped again soon, though
// the receive queue is empty and the line is quiet.
class THoldingEngine : public TAbstractProtocol {
public:
    using TAbstractProtocol::TAbstractProtocol;
    int16_t StepReceive() override {
        ++steps;
        if (held > 0)
            --held;
        return kStepWaiting;
    }
    bool HoldsInput() const override { return held > 0; }
    int held = 2;
    int steps = 0;
};

TEST_F(SessionTest, ATransferHoldingReadBytesIsSteppedAgain) {
    auto* engine = new THoldingEngine(session_->Port(), 0);
    ASSERT_TRUE(session_->StartProtocol(engine, kDirectionReceive));
    int handled = host_.requests;
    session_->PumpOnLine();
    EXPECT_EQ(engine->steps, 1);
    EXPECT_EQ(host_.requests, handled + 1) << "bytes held: another run asked for";
    handled = host_.requests;
    session_->PumpOnLine();
    EXPECT_EQ(engine->steps, 2);
    EXPECT_EQ(host_.requests, handled) << "nothing held: the line or the timer wakes it";
}

} // namespace
