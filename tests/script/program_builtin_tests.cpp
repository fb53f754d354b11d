// DELAY and PAUSE, and WHEN events enabled, disabled and cleared by name, through scripts
// of the real compiler on the test clock.
#include <gtest/gtest.h>

#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"

namespace {

// Inside this unnamed namespace the name hides the equal constant of runtime_support.h.
constexpr int16_t kWaitForBuiltin = 144;

// Returning false leaves the built-in unhandled by the host, true says that its arguments were
// popped and its wait started.
bool WaitFor(TScriptExecutor& x, int16_t n) {
    if (n != kWaitForBuiltin)
        return false;
    // The seconds lie on top of the pattern, so they must come off first. They are dropped: each
    // WAITFOR here may last a day, so that received bytes end it and not the time.
    x.PopValue();
    x.StartWaitFor(x.PopString().Text(), int32_t(kDayTicks));
    return true;
}

// Runs the script, feeding each block of received bytes after a slice.
std::string RunFeeding(const std::string& source, const std::vector<std::string>& blocks) {
    TManualClock clock;
    TFakeHost host;
    host.builtin = WaitFor;
    TScriptExecutor x(host, CompileScript(source), "t", nullptr);
    // This slice has to bring the script to its WAITFOR, with its WHEN events set up, before the
    // first block comes.
    x.RunSlice();
    for (const std::string& b : blocks) {
        x.FeedReceivedData(b.data(), int(b.size()));
        // Several slices for each block let a handler print and return before the next block
        // arrives, which keeps the console in block order.
        for (int i = 0; i < 5; ++i)
            x.RunSlice();
    }
    // The last block must satisfy the script's WAITFOR, or the script is still running here.
    EXPECT_FALSE(x.IsRunning()) << source;
    EXPECT_EQ(x.FatalError(), 0) << x.FatalDetail();
    return host.console;
}

} // namespace

// The host has no built-in function set, so it declines the calls and the executor has to do the
// waiting itself.
TEST(ScriptProgram, DelayAndPauseWaitOnTheClock) {
    struct {
        const char* statement;
        // The two add up to the whole wait: 499 + 1 is the 500 ms of DELAY 0.5, and 86399999 + 1
        // is 24 * 60 * 60 * 1000.
        uint32_t before, after; // ms still waiting, then ms more until it goes on
    } cases[] = {
        {"DELAY 0.5", 499, 1}, {"PAUSE 2", 1999, 1},        {"DELAY 0", 0, 0},
        {"DELAY -3", 0, 0},    {"PAUSE 1E30", 86399999, 1}, // at most a day
    };
    for (const auto& c : cases) {
        TManualClock clock;
        TFakeHost host;
        TScriptExecutor x(host, CompileScript(std::string(c.statement) + "\nPRINT \"on\"\n"), "t",
                          nullptr);
        x.RunSlice();
        // Waits of zero or less have no time at which the script is still held, so they must end
        // with the clock standing still.
        if (c.before > 0) {
            clock.AdvanceMs(c.before);
            x.RunSlice();
            EXPECT_TRUE(x.IsRunning()) << c.statement;
            EXPECT_EQ(host.console, "") << c.statement;
        }
        clock.AdvanceMs(c.after);
        x.RunSlice();
        EXPECT_FALSE(x.IsRunning()) << c.statement;
        EXPECT_EQ(host.console, "on\n") << c.statement;
    }
}

// Blocks A, B and C each match one event, and Z matches none of them but ends the WAITFOR. Two
// events share the name b, which shows that DISABLE reaches both while CLEAR takes only the first:
// after it block B prints nothing and block C still prints c.
TEST(ScriptProgram, WhenEventsByName) {
    const char* events = "WHEN NAME \"a\" MATCH \"A\" DO PRINT \"a\"\n"
                         "WHEN NAME \"b\" MATCH \"B\" DO PRINT \"b\"\n"
                         "WHEN NAME \"b\" MATCH \"C\" DO PRINT \"c\"\n";
    struct {
        const char* what;
        const char* statements;
        const char* printed;
    } cases[] = {
        {"all enabled", "", "a\nb\nc\nend\n"},
        {"disable all, then enable one name (case ignored)",
         "WHEN DISABLE ALL\nWHEN ENABLE \"A\"\n", "a\nend\n"},
        {"disable a name: every event of it", "WHEN DISABLE \"b\"\n", "a\nend\n"},
        {"clear a name: only its first event", "WHEN CLEAR \"b\"\n", "a\nc\nend\n"},
        {"clear all", "WHEN CLEAR ALL\n", "end\n"},
        {"a name nobody has changes nothing", "WHEN CLEAR \"zz\"\nWHEN DISABLE \"zz\"\n",
         "a\nb\nc\nend\n"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunFeeding(std::string(events) + c.statements + "WAITFOR \"Z\"\nPRINT \"end\"\n",
                             {"A", "B", "C", "Z"}),
                  c.printed)
            << c.what;
}

// The first A runs the whole handler, including the PRINT after its own CLEAR. The second A finds
// no event and prints nothing, so "a" and "still" appear once.
TEST(ScriptProgram, AnEventClearedInItsOwnHandlerFinishesIt) {
    EXPECT_EQ(RunFeeding("WHEN NAME \"a\" MATCH \"A\" DO\n PRINT \"a\"\n WHEN CLEAR \"a\"\n"
                         " PRINT \"still\"\nEND WHEN\nWAITFOR \"Z\"\nPRINT \"end\"\n",
                         {"A", "A", "Z"}),
              "a\nstill\nend\n");
}
