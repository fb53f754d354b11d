// Edge cases of the screen built-ins on a session without a line: the script's values go
// to a file, the screen is read back from the emulation.
#include <gtest/gtest.h>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/resources.h"
#include "terminal/emulation_numbers.h"
#include "terminal/script_session.h"
#include "terminal/session.h"
#include "tests/script/compiler_driver.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZvwinResources;

namespace {

// Overrides nothing: a TSession needs a host, but these tests look only at the output file, the
// emulation and the outgoing bytes.
class TQuietHost : public TSessionHost {};

struct TSessionRun {
    std::string written; // out.txt
    int emulation = -1;  // the session's, afterwards
    std::string sent;    // to the line
};

// Runs the script to its end on a fresh ANSI session in a scratch folder, the bytes given
// as received from the line before its first step.
TSessionRun RunOnSession(const std::string& source, const std::string& received = "") {
    TScratchDir dir;
    const TCompileResult r = CompileFiles(dir, {{"src.scr", source}}, "src.scr", false);
    EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line;
    EXPECT_TRUE(hostfs::WriteFileAtomically(dir.File("t.scc"), r.image));
    // The scripts open out.txt by a relative name, so the scratch folder has to be the working
    // directory while they run. The old one is put back before TScratchDir goes out of scope.
    const std::string saved = hostfs::CurrentDirectory();
    EXPECT_TRUE(hostfs::ChangeDirectory(dir.Path()));
    ResetSettings();
    TQuietHost host;
    TSession session(&host);
    session.SetEmulation(kEmulationAnsi);
    session.Emulation()->Create();
    TSessionRun run;
    {
        // The inner block destroys the script session before the outgoing bytes and out.txt are
        // read.
        TScriptSession scripts(session);
        EXPECT_TRUE(scripts.Start(dir.File("t.scc"), true));
        if (!received.empty() && scripts.Script())
            scripts.Script()->FeedReceivedData(received.data(), int(received.size()));
        // The bound turns a script that waits for input that never comes into a failed expectation
        // instead of a hang.
        for (int i = 0; i < 200 && scripts.Script(); ++i)
            scripts.RunStep(session);
        EXPECT_EQ(scripts.Script(), nullptr) << "still running";
        run.emulation = session.EmulationNumber();
    }
    // TakeOutgoing hands out one byte per call until it returns false. What it yields is what the
    // script sent or echoed to the line.
    for (uint8_t b; session.Emulation() && session.Emulation()->TakeOutgoing(b);)
        run.sent.push_back(char(b));
    hostfs::ReadWholeFile(dir.File("out.txt"), run.written);
    hostfs::ChangeDirectory(saved);
    return run;
}

} // namespace

TEST(ScriptSessionEdgeCases, ScreenBuiltins) {
    SetResourceModule(&gZvwinResources);
    // Put before each case's statements: channel 1 is the output file, and CLS gives every case
    // the same starting screen.
    const char* decl = "DIM a AS INTEGER, b AS INTEGER, c AS INTEGER\n"
                       "OPEN \"out.txt\" FOR OUTPUT AS 1\nCLS\n";
    // Values are printed without separators, so "1132" is row 1, column 1 and character code 32. A
    // true comparison prints as -1. In the colour case X and Y fill columns 1 and 2, and column 3
    // is an untouched cell to compare with.
    const struct {
        const char* what;
        const char* statements;
        const char* written;
    } cases[] = {
        {"CSRLIN and POS right after CLS are 1 and 1; SCREEN(1, 1) is a blank",
         "a = CSRLIN: b = POS: c = SCREEN(1, 1)\nPRINT #1, a; b; c\n", "1132\n"},
        {"LOCATE 1, 1 homes the cursor", "PRINT #0, \"abc\";\nLOCATE 1, 1\nPRINT #1, CSRLIN; POS\n",
         "11\n"},
        {"LOCATE 0, 5 and LOCATE 5, 200 do nothing",
         "LOCATE 2, 3\nLOCATE 0, 5\nLOCATE 5, 200\nPRINT #1, CSRLIN; POS\n", "23\n"},
        {"COLOR 17 sets foreground 1",
         "COLOR 17\nPRINT #0, \"X\";\nCOLOR 1\nPRINT #0, \"Y\";\n"
         "PRINT #1, SCREEN(1, 1, 1) = SCREEN(1, 2, 1); SCREEN(1, 1, 1) <> SCREEN(1, 3, 1)\n",
         "-1-1\n"},
    };
    for (const auto& c : cases) {
        const TSessionRun r = RunOnSession(std::string(decl) + c.statements);
        EXPECT_EQ(r.written, c.written) << c.what;
        EXPECT_EQ(r.emulation, kEmulationAnsi) << c.what;
    }
    EXPECT_EQ(RunOnSession("EMULATION 34\n").emulation, kEmulationAnsi)
        << "EMULATION 34 does nothing";
    EXPECT_NE(RunOnSession("EMULATION 0\n").emulation, kEmulationAnsi) << "EMULATION 0 switches";
}

// Line input on the communications channel: with HOSTECHO a prompt, an echo and editing;
// without it silence.
TEST(ScriptSessionEdgeCases, LineInputOnTheLine) {
    SetResourceModule(&gZvwinResources);
    const char* input = "DIM v$\nOPEN \"out.txt\" FOR OUTPUT AS 1\nINPUT #9, v$\nPRINT #1, v$\n";
    // The backspaces and line feeds sit in the received bytes, and both ends are checked: sent is
    // the echo, written is the value the script got. In the second case the echo of \b is \b,
    // blank, \b, which wipes the b, and v$ becomes "ac". The last case shows that editing still
    // works without HOSTECHO: a, \b, b gives "b" with nothing sent.
    const struct {
        const char* what;
        bool echo;
        const char* received;
        const char* sent;
        const char* written;
    } cases[] = {
        {"a backspace at the start of the line sends nothing", true, "\b\bab\r", "? ab\r\n",
         "ab\n"},
        {"a backspace later rubs out the echo", true, "ab\bc\r", "? ab\b \bc\r\n", "ac\n"},
        {"line feeds reach neither the line nor the echo", true, "\na\nb\r", "? ab\r\n", "ab\n"},
        {"without HOSTECHO nothing goes back", false, "a\bb\r", "", "b\n"},
    };
    for (const auto& c : cases) {
        // HOSTECHO has to run before the INPUT statement, hence its place in front of the common
        // text.
        const TSessionRun r =
            RunOnSession(std::string(c.echo ? "HOSTECHO 1\n" : "") + input, c.received);
        EXPECT_EQ(r.sent, c.sent) << c.what;
        EXPECT_EQ(r.written, c.written) << c.what;
    }
}
