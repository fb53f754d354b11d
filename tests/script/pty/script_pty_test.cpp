// Compiled scripts on the session against a host on the far end of a pty: COM1 is the pty's
// slave, the session's pump runs the script as the program does, and the host is a pexpect
// program on the master (line_host.py) that fails unless every answer it waits for comes.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <functional>
#include <malloc.h>
#include <pty.h>
#include <string>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/io_watch.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "ports/abstract_port.h"
#include "terminal/emulation_numbers.h"
#include "terminal/script_session.h"
#include "terminal/session.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/fast_forward_clock.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"

extern const TResourceModule gZvwinResources;

namespace {

class TQuietHost : public TSessionHost {
public:
    void SetStatusPane(int, const std::string&) override {}
    void RequestPump() override { ++requests; }
    void NoticesWaiting() override {}
    int requests = 0;
};

// The bytes the heap holds for the program now (freed blocks that the sanitizer keeps back
// are not counted).
size_t LiveHeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
#endif
}

class ScriptOnPty : public ::testing::Test {
protected:
    void SetUp() override {
        char name[256] = {};
        ASSERT_EQ(openpty(&master_, &slave_, name, nullptr, nullptr), 0);
        MakeRaw(master_);
        MakeRaw(slave_);
        SetResourceModule(&gZvwinResources);
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Config.EmulationNumber = kEmulationAnsi;
        Settings().Devices[0].IgnoreCarrier = 1;
        ASSERT_TRUE(SaveConfig());
        SetCommProfilePath(dir_.File("zvwin.ini"));
        WritePrivateProfileString("Ports", "COM1", name, dir_.File("zvwin.ini").c_str());
        SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
        ASSERT_TRUE(CurrentPort());
        ASSERT_NE(CurrentPort()->PortType(), kPortNull) << PortOpenProblem();
        session_ = std::make_unique<TSession>(&host_);
        session_->PortChanged();
        session_->SetEmulation(kEmulationAnsi);
        session_->Emulation()->Create();
        scripts_ = std::make_unique<TScriptSession>(*session_);
    }
    void TearDown() override {
        scripts_.reset();
        session_.reset();
        CurrentPort().reset();
        Log().Close();
        close(master_);
        close(slave_);
    }

    // Runs the script on the session against the host's part until both have ended (or
    // limitMs passed); each runs every turn of the loop. The host's exit code.
    int Run(const std::string& source, const char* part,
            const std::function<void()>& each = nullptr, int limitMs = 30000) {
        const TCompileResult r = CompileFiles(dir_, {{"host.scr", source}}, "host.scr", false);
        EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line;
        WriteFile(dir_.File("host.scc"), r.image);
        TPeerProcess host({"python3", ZV_LINE_HOST, part}, master_, dir_.Path(),
                          dir_.File("host.log"));
        EXPECT_TRUE(scripts_->Start(dir_.File("host.scc"), true));
        const auto start = std::chrono::steady_clock::now();
        auto lastTick = start;
        while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(limitMs)) {
            if (each)
                each();
            PollIoWatches(5);
            if (host_.requests > handled_) {
                handled_ = host_.requests;
                session_->PumpOnLine();
            }
            const auto now = std::chrono::steady_clock::now();
            if (now - lastTick >= std::chrono::milliseconds(20)) {
                lastTick = now;
                session_->PumpOnTimer();
            }
            if (!scripts_->Script() && !host.Running())
                break;
        }
        EXPECT_EQ(scripts_->Script(), nullptr) << "the script did not end";
        const int code = host.Wait(1000);
        EXPECT_EQ(code, 0) << ReadFile(dir_.File("host.log"));
        for (const TSessionNotice& n : session_->TakeNotices())
            ADD_FAILURE() << "notice: " << n.text;
        return code;
    }

    int master_ = -1, slave_ = -1;
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
    TQuietHost host_;
    std::unique_ptr<TSession> session_;
    std::unique_ptr<TScriptSession> scripts_;
    int handled_ = 0;
};

// WAITFOR ignores case and finds its text split over blocks; nothing goes before it is whole.
TEST_F(ScriptOnPty, WaitforFindsItsTextAcrossBlocksInAnyCase) {
    Run("WAITFOR \"login:\", 10\nSEND \"guest\"\nWAITFOR \"password?\", 10\nSEND \"in\"\n",
        "waitfor");
}

// A WAITFOR that runs out is error 13, which the script's handler catches.
TEST_F(ScriptOnPty, AWaitforThatRunsOutIsCaughtAsErrorThirteen) {
    Run("SEND \"waiting\"\nWAITFOR \"never\", 1\nSEND \"matched\"\nEND\n"
        "CATCH 13\nSEND \"caught 13\"\n",
        "timeout");
}

// WHEN MATCH runs its handler once for every occurrence, split or sharing a block.
TEST_F(ScriptOnPty, WhenMatchFiresForEveryOccurrence) {
    Run("DIM n AS INTEGER\nWHEN MATCH \"ring\" DO n = n + 1\nSEND \"ready\"\n"
        "WAITFOR \"done\", 20\nSEND \"rings \"; STR(n)\n",
        "when_match");
}

// WHEN QUIET fires once the line has said nothing for its seconds, never while it talks.
TEST_F(ScriptOnPty, WhenQuietFiresAfterASilentSecondOnly) {
    Run("WHEN QUIET 1 DO SEND \"quiet\"\nSEND \"ready\"\nWAITFOR \"bye\", 20\nSEND \"end\"\n",
        "when_quiet");
}

// INPUT #9 under host echo prompts the caller, echoes, takes back a backspace, and beeps for
// every character past the 255 a line holds.
TEST_F(ScriptOnPty, LineInputUnderHostEchoPromptsEchoesAndEdits) {
    Run("DIM a$\nHOSTECHO 1\nINPUT #9, a$\nSEND \"got [\"; a$; \"]\"\nINPUT #9, a$\n"
        "SEND STR(LEN(a$))\n",
        "input_echo");
}

// What the user types while the script waits goes to the remote.
TEST_F(ScriptOnPty, TypingDuringWaitforGoesToTheRemote) {
    bool typed = false;
    Run("WAITFOR \"end\", 10\nSEND \"bye\"\n", "typing", [&] {
        TScriptExecutor* x = scripts_->Script();
        if (!typed && x && x->WaitKind() == kWaitFor) {
            typed = true;
            EXPECT_TRUE(scripts_->TypedChar('h'));
            EXPECT_TRUE(scripts_->TypedChar('i'));
        }
    });
    EXPECT_TRUE(typed);
}

// 50 MB arrive while the script sleeps in DELAY: its queue stays at 64 KiB, the oldest bytes
// go, the newest are there when it wakes, and the activity log says how many went.
TEST_F(ScriptOnPty, AFloodDuringDelayKeepsTheNewestBytesAndMemoryBounded) {
    ASSERT_TRUE(Log().Open(dir_.File("activity.log")));
    TFastForwardClock clock;
    const size_t total = 50u * 1024 * 1024 + 8; // HEAD, the flood, TAIL
    const size_t before = LiveHeapBytes();
    size_t most = before;
    size_t largestQueue = 0, dropped = 0;
    bool woken = false;
    Run(
        "HOSTECHO 1\nSEND \"ready\"\nDELAY 600\nWAITFOR \"tail\", 1\nSEND \"tail kept\"\n"
        "WAITFOR \"head\", 1\nSEND \"head kept\"\nEND\nCATCH 13\nSEND \"head dropped\"\n",
        "flood",
        [&] {
            TScriptExecutor* x = scripts_->Script();
            if (!x || woken)
                return;
            most = std::max(most, LiveHeapBytes());
            largestQueue = std::max(largestQueue, x->ReceiveQueue().Size());
            dropped = x->DroppedReceived();
            if (dropped + x->ReceiveQueue().Size() == total) {
                EXPECT_EQ(x->WaitKind(), kWaitDelay) << "the flood outlasted the DELAY";
                woken = true;
                clock.Skip(600 * 1000);
            }
        },
        240000);
    EXPECT_TRUE(woken) << dropped << " bytes dropped, the host log:\n"
                       << ReadFile(dir_.File("host.log"));
    EXPECT_EQ(largestQueue, TScriptExecutor::kReceiveCap);
    EXPECT_EQ(dropped, total - TScriptExecutor::kReceiveCap);
    // An unbounded queue would hold the 50 MB.
    EXPECT_LT(most - before, 4u * 1024 * 1024) << "bytes grown";
    Log().Close();
    const std::string log = ReadFile(dir_.File("activity.log"));
    EXPECT_NE(
        log.find(std::to_string(total - TScriptExecutor::kReceiveCap) + " received bytes dropped"),
        std::string::npos)
        << log;
}

} // namespace
