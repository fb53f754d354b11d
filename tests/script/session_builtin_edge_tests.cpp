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

class TQuietHost : public TSessionHost {};

// Runs the script to its end on a fresh ANSI session in a scratch folder; the text of
// out.txt, and the session's emulation number afterwards.
std::pair<std::string, int> RunOnSession(const std::string& source) {
    TScratchDir dir;
    const TCompileResult r = CompileFiles(dir, {{"src.scr", source}}, "src.scr", false);
    EXPECT_EQ(r.error, 0) << r.record.message << " line " << r.record.line;
    EXPECT_TRUE(hostfs::WriteFileAtomically(dir.File("t.scc"), r.image));
    const std::string saved = hostfs::CurrentDirectory();
    EXPECT_TRUE(hostfs::ChangeDirectory(dir.Path()));
    ResetSettings();
    TQuietHost host;
    TSession session(&host);
    session.SetEmulation(kEmulationAnsi);
    session.Emulation()->Create();
    int emulation = -1;
    {
        TScriptSession scripts(session);
        EXPECT_TRUE(scripts.Start(dir.File("t.scc"), true));
        for (int i = 0; i < 200 && scripts.Script(); ++i)
            scripts.RunStep(session);
        EXPECT_EQ(scripts.Script(), nullptr) << "still running";
        emulation = session.EmulationNumber();
    }
    std::string out;
    hostfs::ReadWholeFile(dir.File("out.txt"), out);
    hostfs::ChangeDirectory(saved);
    return {out, emulation};
}

} // namespace

TEST(ScriptSessionEdgeCases, ScreenBuiltins) {
    SetResourceModule(&gZvwinResources);
    const char* decl = "DIM a AS INTEGER, b AS INTEGER, c AS INTEGER\n"
                       "OPEN \"out.txt\" FOR OUTPUT AS 1\nCLS\n";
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
        const auto [written, emulation] = RunOnSession(std::string(decl) + c.statements);
        EXPECT_EQ(written, c.written) << c.what;
        EXPECT_EQ(emulation, kEmulationAnsi) << c.what;
    }
    EXPECT_EQ(RunOnSession("EMULATION 34\n").second, kEmulationAnsi) << "EMULATION 34 does nothing";
    EXPECT_NE(RunOnSession("EMULATION 0\n").second, kEmulationAnsi) << "EMULATION 0 switches";
}
