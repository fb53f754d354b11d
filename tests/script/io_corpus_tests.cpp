// A corpus of scripts grouped by area (tests/data/script/io/<case>/): each main.scr is
// compiled through libzwscript.so and run in a scratch folder holding a copy of input/;
// what it writes to channel 0 and 9 must equal console.txt and line.txt, and every file
// of expected/ must be there with that content. Together the cases reach every opcode and
// built-in but those left out below.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "platform/sys/host_files.h"
#include "script/runtime/script_errors.h"
#include "tests/script/compiler_driver.h"
#include "tests/script/image_reader.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// The result of the read is dropped, so a caller cannot tell a file that is missing from one that
// is empty. Where the difference matters, the existence of the file has to be checked separately,
// as the loop over expected/ does.
std::string ReadOrEmpty(const fs::path& p) {
    std::string text;
    hostfs::ReadWholeFile(p.string(), text);
    return text;
}

// The corpus runs on the plain fake host, which allows no library and has no line, modem,
// terminal, dialog, window or transfer: what needs one is shown by the test named beside it.
const std::map<int, const char*> kOpcodesLeftOut = {
    {0, "ScriptLibrary.ArgumentsAndResultsOfEveryWidth"},               // CALLLIB
    {3, "ScriptLibrary.RecordsPassAsTheirAddressInTheSegment"},         // ABSADDR
    {4, "ScriptLibrary.ArgumentsAndResultsOfEveryWidth"},               // CSTRTOSTR
    {7, "ScriptLibrary.ArgumentsAndResultsOfEveryWidth"},               // STRTOCSTR
    {9, "ScriptDialogs.PlainDialogMovesTheControlsIntoTheRecordOnOk"},  // RUNDIALOG
    {12, "ScriptDialogs.PlainDialogMovesTheControlsIntoTheRecordOnOk"}, // DUP2: dialog results
    {46, "ScriptDialogs.PlainDialogMovesTheControlsIntoTheRecordOnOk"}, // SWAP: dialog results
};

// The key is the number of a built-in, the same one that indexes scriptimage::kBuiltins and stands
// in the first operand of OP_CALLBUILTIN. A built-in with two argument forms has two numbers, so
// COLOR needs both 10 and 11. Only the keys are looked up. The test names are for the reader, so
// renaming a test does not fail here and the entry has to be changed by hand. The order of the
// entries has no effect.
const std::map<int, const char*> kBuiltinsLeftOut = {
    {9, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},                         // CLS
    {10, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},                          // COLOR (%)
    {11, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},                          // COLOR (%%)
    {13, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},                        // CSRLIN
    {15, "ScriptProgram.DelayAndPauseWaitOnTheClock"},                                 // DELAY
    {27, "ScriptRuntime.HostBuiltinsThatAreMissingStopWithTheirName"},                 // HANGUP
    {39, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},                        // LOCATE
    {49, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},                        // POS
    {61, "SessionTest.ShellRunsOnlyForScriptsTheUserStarted"},                         // SHELL
    {79, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // ACTIVATE
    {80, "ScriptDialogs.StartupRoutineFillsListsAndSetsFields"},  // ADDCOMBOBOXITEM
    {81, "ScriptDial.AddEntryCopiesTheRecordByName"},             // ADDENTRY
    {82, "ScriptDialogs.StartupRoutineFillsListsAndSetsFields"},  // ADDLISTBOXITEM
    {84, "SessionTest.ModemAndLineBuiltinsWorkOnTheDeviceInUse"}, // AUTOANSWER
    {86, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},     // CAPTURE (%)
    {87, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},     // CAPTURE ($)
    {100, "ScriptDial.DialSearchAndManual"},                      // DEVICE
    {101, "ScriptDial.DialNextNeedsMembers"},                     // DIALNEXT
    {103, "ScriptTransferPeers.KermitFilesArriveWholeBothWays"},  // DOWNLOAD
    {105, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // EDITFILE
    {106, "ScriptDial.AddEntryCopiesTheRecordByName"},                                  // EMULATION
    {107, "SessionTest.ScriptFlushesInputPrintsAndResetsTheEmulation"}, // FLUSHINPUT
    {110, "ScriptDial.LoadPhnKeepsTheOldBookOnFailure"},                // LOADPHN
    {111, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},          // LOGFILE (%)
    {112, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},          // LOGFILE ($)
    {113, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // MAXIMIZE
    {114, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // MINIMIZE
    {116, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // MOVE
    {117, "ScriptDialogs.NestedDialogsAndAMessageBoxOverTheInnermost"},                 // MSGBOX
    {118, "ScriptDial.LastConnectDataOfTheCurrentEntry"},                   // LASTCONNECTPASSWORD
    {119, "ScriptProgram.DelayAndPauseWaitOnTheClock"},                     // PAUSE
    {121, "SessionTest.ScriptFlushesInputPrintsAndResetsTheEmulation"},     // PRINTER
    {122, "ScriptDial.TransferStartsAndTheirResults"},                      // RECEIVEFILE
    {123, "SessionTest.ScriptFlushesInputPrintsAndResetsTheEmulation"},     // RESETEMULATION
    {124, "SessionTest.ModemAndLineBuiltinsWorkOnTheDeviceInUse"},          // RESETMODEM
    {125, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},            // SCREEN (%%)
    {126, "SessionTest.ScriptBuiltinsReachTheScreenAndTheLine"},            // SCREEN (%%%)
    {127, "ScriptWindows.ScrollbackAndSplitScreenGoThroughTheWindowHooks"}, // SCROLLBACK
    {129, "ScriptDial.TransferStartsAndTheirResults"},                      // SENDFILE
    {130, "SessionTest.ModemAndLineBuiltinsWorkOnTheDeviceInUse"},          // SETCOMM
    {132, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // SIZE
    {133, "ScriptWindows.ScrollbackAndSplitScreenGoThroughTheWindowHooks"}, // SPLITSCREEN
    {134, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},              // STAMP
    {139, "SessionTest.ScriptColoursCaptureLogAndScreenTrap"},              // TRAPSCREEN
    {140, "ScriptTransferCases.FilesArriveWholeAndTheResultIsZero"},        // UPLOAD
    {141, "ScriptDial.LastConnectDataOfTheCurrentEntry"},                   // LASTCONNECTUSERID
    {142, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // VIEWFILE
    {143, "ScriptWindows.TheFrameMovesSizesAndShowsAndFilesGoToTheViewersAsHostPaths"}, // VIEWGIF
    {144, "ScriptOnPty.WaitforFindsItsTextAcrossBlocksInAnyCase"},                      // WAITFOR
    {146, "SessionTest.AScriptTerminatedInsideItsBuiltinGoesAfterIt"},                  // XONXOFF
    {147, "ScriptDial.DialEntryInsideTheBookDialsAndEndsTheSlice"},                   // _DIALENTRY
    {148, "ScriptDial.DialGroupOfAnUnknownNameDialsNothing"},                         // _DIALGROUP
    {149, "ScriptDial.DialSearchAndManual"},                                          // _DIALMANUAL
    {150, "ScriptDial.DialSearchAndManual"},                                          // _DIALSEARCH
    {63, "ScriptSignals.SoundAsksForItsToneAndPlayForItsWaveFile"},                   // SOUND
    {85, "ScriptModemLines.SetdtrDropsAndRaisesDtrAndBreakLastsTheDevicesBreakTime"}, // BREAK
    {108, "ScriptSignals.FlushoutputDropsWhatTheLineHadNotSent"},                     // FLUSHOUTPUT
    {115, "ScriptSignals.MouseclickClicksTheRipscripButtonUnderThePoint"},            // MOUSECLICK
    {120, "ScriptSignals.SoundAsksForItsToneAndPlayForItsWaveFile"},                  // PLAY
    {131, "ScriptModemLines.SetdtrDropsAndRaisesDtrAndBreakLastsTheDevicesBreakTime"}, // SETDTR
};

// Gives an empty path when ZV_TEST_DATA is not set. Both tests assert that the path is not empty
// before they walk it, so a missing setting is reported as a failure at the start.
fs::path CorpusFolder() {
    const char* data = std::getenv("ZV_TEST_DATA");
    return data ? fs::path(data) / "script" / "io" : fs::path();
}

// The numbers up to count that the corpus does not reach and the table does not leave out,
// each with its name when names are given.
std::string Missing(const std::set<int>& reached, int count,
                    const std::map<int, const char*>& leftOut, bool builtinNames) {
    // An empty result means full coverage, and comparing it with "" makes a failure print the
    // numbers themselves. With count 5, reached {1, 3} and 0 left out, the result is "2, 4".
    std::string out;
    // Numbers from count upwards are never looked at. With builtinNames set, n also indexes
    // kBuiltins, so count must not exceed the size of that table. The opcode check passes false
    // because the names there belong to built-ins.
    for (int n = 0; n < count; ++n)
        if (!reached.count(n) && !leftOut.count(n))
            out += (out.empty() ? "" : ", ") + std::to_string(n) +
                   (builtinNames ? std::string(" ") + scriptimage::kBuiltins[n].name : "");
    return out;
}

} // namespace

// Coverage is taken from the compiled code and no script is run here: an opcode counts as reached
// once it stands in the decoded image, even on a branch that a run would not take. What the
// scripts do when run is checked by the next test.
TEST(ScriptIoCorpus, ReachesEveryOpcodeAndBuiltinNotLeftOutOnPurpose) {
    ASSERT_FALSE(CorpusFolder().empty());
    // Both sets collect over the whole corpus, so a number needs to appear in just one script, and
    // the order in which the folders are visited does not matter.
    std::set<int> opcodes, builtins;
    for (const fs::directory_entry& c : fs::directory_iterator(CorpusFolder())) {
        // Plain files beside the case folders are skipped, but each folder found here must hold a
        // main.scr, or the test stops at the next assertion.
        if (!c.is_directory())
            continue;
        std::string source;
        ASSERT_TRUE(hostfs::ReadWholeFile((c.path() / "main.scr").string(), source)) << c.path();
        const TCompileResult compiled = CompileText(source, false);
        // An ASSERT is used because the next step decodes the image. Going on without one would
        // report opcodes as unreached when the real trouble is a script that does not compile.
        ASSERT_TRUE(compiled.imageWritten) << c.path() << ": " << compiled.record.message;
        const TDecodedImage image = DecodeImage(compiled.image);
        ASSERT_TRUE(image.valid) << c.path() << ": " << image.problem;
        for (const TDecodedOp& op : image.code) {
            opcodes.insert(op.op);
            // Every built-in call shares this one opcode, and the built-in is told apart by its
            // first operand. The call therefore counts once as an opcode and once as a built-in.
            if (op.op == scriptimage::OP_CALLBUILTIN)
                builtins.insert(int(op.operands[0]));
        }
    }
    // The bound 51 covers opcodes 0 to 50. An opcode with a higher number is checked only after
    // this bound is raised. EXPECT lets the built-ins below be reported in the same run.
    EXPECT_EQ(Missing(opcodes, 51, kOpcodesLeftOut, false), "")
        << "opcodes no corpus script reaches";
    // A new built-in raises kBuiltinCount and so fails here until a corpus script calls it or
    // kBuiltinsLeftOut gets an entry for it.
    EXPECT_EQ(Missing(builtins, scriptimage::kBuiltinCount, kBuiltinsLeftOut, true), "")
        << "built-ins no corpus script calls";
}

// Each case goes through compile, run and compare with its own folders, host and executor. A
// failed ASSERT ends the whole test, so the cases after it are not run, while a failed EXPECT is
// recorded and the loop goes on. That is why the messages carry the name of the case.
TEST(ScriptIoCorpus, RunsGiveTheExpectedOutputAndFiles) {
    ASSERT_FALSE(CorpusFolder().empty());
    const fs::path corpus = CorpusFolder();
    int cases = 0;
    for (const fs::directory_entry& c : fs::directory_iterator(corpus)) {
        if (!c.is_directory())
            continue;
        ++cases;
        const std::string name = c.path().filename().string();
        std::string source;
        ASSERT_TRUE(hostfs::ReadWholeFile((c.path() / "main.scr").string(), source)) << name;
        // Compiling has a folder apart from the one the script runs in, so the source written for
        // the compiler cannot be seen by the script or be mistaken for one of its results.
        TScratchDir compileDir;
        const TCompileResult compiled = CompileFiles(compileDir, {{"main.scr", source}});
        ASSERT_EQ(compiled.error, 0)
            << name << ": " << compiled.record.message << " line " << compiled.record.line;
        ASSERT_TRUE(compiled.imageWritten) << name;

        TScratchDir run;
        // The input folder is optional. Its contents, not the folder itself, land in the run
        // folder: input/a.txt becomes a.txt there. Working on a copy keeps the corpus unchanged
        // when a script rewrites or deletes its input.
        if (fs::exists(c.path() / "input"))
            fs::copy(c.path() / "input", run.Path(), fs::copy_options::recursive);
        TManualClock clock;
        TFakeHost host;
        // The current directory belongs to the whole process, so it is kept here and put back
        // after the run. Between the change and the return there are only EXPECT checks, since an
        // ASSERT that failed there would leave the test with the directory still changed.
        const std::string saved = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(run.Path()));
        {
            // The inner block ends the life of the executor before the directory is changed back
            // and before any result is read, so whatever its destructor still does happens in the
            // run folder and is finished by the time of the comparisons.
            TScriptExecutor x(host, compiled.image, "main.scc", nullptr);
            RunToEnd(x);
            // Checked apart from the error number, because a script that is still running can also
            // have an error of 0.
            EXPECT_FALSE(x.IsRunning()) << name;
            EXPECT_EQ(x.FatalError(), 0)
                << name << ": " << ScriptErrorMessage(x.FatalError(), x.FatalDetail(), [](int n) {
                       return std::to_string(n);
                   });
        }
        // This has to come before the comparisons: c.path() starts with the value of ZV_TEST_DATA,
        // and if that is a relative path it leads to the corpus only from the original directory.
        hostfs::ChangeDirectory(saved);
        // The comparison is exact, so line ends and trailing spaces in console.txt count too.
        EXPECT_EQ(host.console, ReadOrEmpty(c.path() / "console.txt")) << name;
        EXPECT_EQ(host.line, ReadOrEmpty(c.path() / "line.txt")) << name;
        const fs::path expected = c.path() / "expected";
        // A case without expected/ is judged by its console and line output alone. It has already
        // been counted in cases.
        if (!fs::exists(expected))
            continue;
        // The walk goes over expected/ and not over the run folder, so further files there, such
        // as the copied input, do not make a case fail.
        for (const fs::directory_entry& f : fs::recursive_directory_iterator(expected)) {
            if (!f.is_regular_file())
                continue;
            const fs::path rel = fs::relative(f.path(), expected);
            const fs::path made = fs::path(run.Path()) / rel;
            // Needed beside the comparison of contents: when the expected file is empty, a file
            // that was never made could otherwise pass as equal.
            EXPECT_TRUE(fs::exists(made)) << name << ": " << rel;
            EXPECT_EQ(ReadOrEmpty(made), ReadOrEmpty(f.path())) << name << ": " << rel;
        }
    }
    // A lower limit, so that an empty or wrong folder cannot pass with the loop never entered. New
    // cases need no change here, but going below 8 does.
    EXPECT_GE(cases, 8);
}
