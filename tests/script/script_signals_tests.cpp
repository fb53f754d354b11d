// Scripts in the terminal window on Qt offscreen that signal on the line or make a sound:
// SETDTR and BREAK reach a modem double through the device's modem-line channel, the break
// held for the device's break time; FLUSHOUTPUT throws away what the line had not sent yet;
// MOUSECLICK clicks the RIPscrip button under the point; SOUND and PLAY ask the platform's
// tones and wave files for what the script gave.
#include <gtest/gtest.h>

#include <QTimer>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <pty.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "platform/comm/comm_driver.h"
#include "platform/media/sound.h"
#include "platform/media/tone.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "ports/abstract_port.h"
#include "rip/ui/rip_window.h"
#include "terminal/emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "tests/script/modal_actions.h"
#include "tests/support/fake_port.h"
#include "tests/support/hayes_modem.h"
#include "tests/support/main_window_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

using TClock = std::chrono::steady_clock;

class ScriptSignals : public TMainWindowTest {
protected:
    void SetUp() override {
        UseScratchSettings();
        ASSERT_TRUE(SaveConfig());
        SetCommProfilePath(dir_.File("zvwin.ini"));
    }
    void Configure() override {
        Settings().Devices[0].IgnoreCarrier = 1;
        Settings().Devices[0].BreakLength = 250;
    }
    void TearDown() override {
        ObserveTones(nullptr);
        ObserveWaveFiles(nullptr);
        TMainWindowTest::TearDown();
        for (int fd : {master_, slave_})
            if (fd >= 0)
                close(fd);
    }
    // The terminal window on COM1 at the device path (a pty).
    void OpenOn(const std::string& path) {
        WritePrivateProfileString("Ports", "COM1", path.c_str(), dir_.File("zvwin.ini").c_str());
        SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
        ASSERT_TRUE(CurrentPort());
        ASSERT_NE(CurrentPort()->PortType(), kPortNull) << PortOpenProblem();
        MakeWindow();
    }
    // The terminal window on COM1 at a pty whose far end (master_) is the test's.
    void OpenOnPty() {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        termios t{};
        tcgetattr(master_, &t);
        cfmakeraw(&t);
        tcsetattr(master_, TCSANOW, &t);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        OpenOn(name);
    }
    // The terminal window on a port in memory.
    void OpenOnFakePort() {
        Settings().CurrentDevice = Settings().Devices[0];
        auto port = std::make_unique<TFakePort>();
        port_ = port.get();
        CurrentPort() = std::move(port);
        MakeWindow();
    }
    // Compiles and starts the script; the pump then runs it.
    void StartScript(const std::string& name, const std::string& source) {
        const std::string scr = dir_.File(name + ".scr");
        std::ofstream(scr, std::ios::binary) << source;
        window_->RunScript(scr, nullptr, 1);
        ASSERT_TRUE(hostfs::FileExists(dir_.File(name + ".scc"))) << source;
    }
    bool Until(const std::function<bool()>& done, int limitMs = 10000) {
        return SettleUntil(
            [&] {
                Tick();
                return done();
            },
            limitMs);
    }
    void RunScript(const std::string& name, const std::string& source) {
        StartScript(name, source);
        ASSERT_TRUE(Until([&] { return !window_->ScriptRunning(); })) << source;
    }
    // What the far end of the pty has been sent since last asked.
    std::string ReadMaster() {
        std::string got;
        char buf[4096];
        for (ssize_t n; (n = read(master_, buf, sizeof buf)) > 0;)
            got.append(buf, size_t(n));
        return got;
    }
    bool ScreenShows(const std::string& text) {
        for (int r = 0; r < 25; ++r)
            if (window_->Emulation()->GetLineText(r).find(text) != std::string::npos)
                return true;
        return false;
    }

    TInFolder in_{dir_.Path()};
    int master_ = -1, slave_ = -1;
};

// A modem double on the far end, listened to every millisecond: each change of DTR or break
// it reads is stamped with the time it was read.
class ScriptModemLines : public ScriptSignals {
protected:
    void SetUp() override {
        ScriptSignals::SetUp();
        ear_.setInterval(1);
        QObject::connect(&ear_, &QTimer::timeout, [this] { Listen(); });
        ear_.start();
        OpenOn(modem_.DevicePath());
    }
    void TearDown() override {
        ear_.stop();
        ScriptSignals::TearDown();
    }
    void Listen() {
        modem_.Service();
        while (stamps_.size() < modem_.LineEvents().size())
            stamps_.push_back(TClock::now());
    }

    THayesModem modem_;
    QTimer ear_;
    std::vector<TClock::time_point> stamps_;
};

TEST_F(ScriptModemLines, SetdtrDropsAndRaisesDtrAndBreakLastsTheDevicesBreakTime) {
    ASSERT_TRUE(Until([&] { return modem_.LineEvents().size() == 1; })) << "DTR raised at open";
    EXPECT_EQ(+Settings().CurrentDevice.BreakLength, 250);
    RunScript("Lines", "SETDTR 0\nSETDTR 7\nBREAK\nSETDTR 0\n");
    ASSERT_TRUE(Until([&] { return modem_.LineEvents().size() >= 6; }));
    struct TWant {
        char line;
        bool on;
    };
    const std::vector<TWant> want = {{kLineDtr, true},    // at open
                                     {kLineDtr, false},   // SETDTR 0
                                     {kLineDtr, true},    // SETDTR 7: any nonzero raises
                                     {kLineBreak, true},  // BREAK
                                     {kLineBreak, false}, // its end
                                     {kLineDtr, false}};
    const std::vector<THayesModem::TLineEvent>& got = modem_.LineEvents();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].line, want[i].line) << i;
        EXPECT_EQ(got[i].on, want[i].on) << i;
    }
    ASSERT_EQ(stamps_.size(), got.size());
    const auto held =
        std::chrono::duration_cast<std::chrono::milliseconds>(stamps_[4] - stamps_[3]).count();
    EXPECT_GE(held, 225) << "the break lasts the device's break time, 250 ms";
    EXPECT_LT(held, 700) << "not the default of 1000 ms";
    EXPECT_EQ(modem_.Breaks(), 1);
    EXPECT_EQ(modem_.DtrDrops(), 2);
}

// The far end holds the line with XOFF while the script queues more than the port's
// transmit queue takes: the rest waits in the emulation's outgoing ring. FLUSHOUTPUT drops
// both, so that after XON only what the script sends next arrives.
TEST_F(ScriptSignals, FlushoutputDropsWhatTheLineHadNotSent) {
    OpenOnPty();
    const std::string hundred(100, 'x');
    StartScript("Flush", "DIM i AS INTEGER\nXONXOFF 1\nSEND \"before\";\nWAITFOR \"hold\"\n"
                         "FOR i = 1 TO 120\nSEND \"" +
                             hundred +
                             "\";\nNEXT\nDELAY 1\nPRINT \"queued\"\nWAITFOR \"flush\"\n"
                             "FLUSHOUTPUT\nPRINT \"flushed\"\nWAITFOR \"go\"\nSEND \"after\";\n");
    std::string arrived;
    ASSERT_TRUE(Until([&] {
        arrived += ReadMaster();
        return arrived == "before";
    })) << arrived;
    ASSERT_EQ(write(master_, "\x13hold", 5), 5);
    ASSERT_TRUE(Until([&] { return ScreenShows("queued"); }));
    TAbstractPort* port = window_->Session().Port();
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(port->OutCount(), port->OutQueueSize()) << "the transmit queue is full";
    EXPECT_GT(window_->Emulation()->OutgoingCount(), 0) << "the rest waits in the ring";
    EXPECT_EQ(ReadMaster(), "") << "XOFF holds the line";
    ASSERT_EQ(write(master_, "flush", 5), 5);
    ASSERT_TRUE(Until([&] { return ScreenShows("flushed"); }));
    EXPECT_EQ(port->OutCount(), 0);
    EXPECT_EQ(window_->Emulation()->OutgoingCount(), 0);
    ASSERT_EQ(write(master_, "\x11go", 3), 3);
    ASSERT_TRUE(Until([&] {
        arrived += ReadMaster();
        return !window_->ScriptRunning() && arrived.size() >= 11;
    }));
    Until([&] { return false; }, 200);
    arrived += ReadMaster();
    EXPECT_EQ(arrived, "beforeafter") << arrived.size() << " bytes";
}

// MOUSECLICK clicks the RIPscrip picture at the point: the button there sends its command;
// a point outside every field, with no click command set, sends nothing.
TEST_F(ScriptSignals, MouseclickClicksTheRipscripButtonUnderThePoint) {
    Settings().Config.EmulationNumber = kEmulationRipscrip;
    rip::InstallRipTerminal();
    OpenOnFakePort();
    // A clickable button at 100, 100 - 200, 140 whose command is "ok".
    port_->PeerSends("!|1B00000200SG020F000F080700000F0F000000\r\n"
                     "!|1U2S2S5K3W0000<>OK<>ok\r\n");
    for (int i = 0; i < 3; ++i)
        Tick();
    Settle();
    port_->TakeSent();
    RunScript("Click", "MOUSECLICK 150, 120\nMOUSECLICK 400, 300\nMOUSECLICK 199, 139\n");
    Until([&] { return false; }, 100);
    EXPECT_EQ(port_->TakeSent(), "okok");
}

// In a text emulation a click has nothing to hit: the script goes on.
TEST_F(ScriptSignals, MouseclickInATextEmulationDoesNothing) {
    OpenOnFakePort();
    RunScript("Text", "MOUSECLICK 5, 5\nSEND \"on\";\n");
    Until([&] { return false; }, 100);
    EXPECT_EQ(port_->TakeSent(), "on");
}

// SOUND asks the tones for the frequency and the seconds in whole milliseconds and goes on
// when the tone is over, so tones in a row follow each other; no frequency or no time asks
// nothing. PLAY asks for the wave file by its host
// name, found ignoring case, and goes on whether or not it plays.
TEST_F(ScriptSignals, SoundAsksForItsToneAndPlayForItsWaveFile) {
    std::vector<std::pair<uint32_t, uint32_t>> tones;
    std::vector<std::string> waves;
    ObserveTones([&](uint32_t f, uint32_t ms) { tones.emplace_back(f, ms); });
    ObserveWaveFiles([&](const std::string& path) { waves.push_back(path); });
    ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("sounds")));
    std::ofstream(dir_.File("sounds/ring.wav"), std::ios::binary) << "not really a wave";
    OpenOnFakePort();
    const std::string source =
        "SOUND 440, 0.25\nSOUND 1000, 1.5\nSOUND 2000, 0.0015\nSOUND 0, 1\nSOUND 300, -1\n"
        "SOUND 300, 0\nPLAY \"Sounds\\RING.Wav\"\nPLAY \"missing.wav\"\nSEND \"done\";\n";
    std::ofstream(dir_.File("Sounds.scr"), std::ios::binary) << source;
    window_->RunScript(dir_.File("Sounds.scr"), nullptr, 0); // compiled ahead, to time the run
    ASSERT_TRUE(hostfs::FileExists(dir_.File("Sounds.scc")));
    const auto start = TClock::now();
    window_->RunScript(dir_.File("Sounds.scr"), nullptr, 1);
    ASSERT_TRUE(Until([&] { return !window_->ScriptRunning(); }));
    EXPECT_GE(TClock::now() - start, std::chrono::milliseconds(250 + 1500 + 1))
        << "each tone sounds to its end before the next";
    Until([&] { return false; }, 100);
    EXPECT_EQ(port_->TakeSent(), "done");
    const std::vector<std::pair<uint32_t, uint32_t>> wantTones = {
        {440, 250}, {1000, 1500}, {2000, 1}};
    EXPECT_EQ(tones, wantTones);
    const std::vector<std::string> wantWaves = {"sounds/ring.wav", "missing.wav"};
    EXPECT_EQ(waves, wantWaves);
}

} // namespace
