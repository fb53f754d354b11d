// The file, directory and channel built-ins and the disk channels, through scripts of the
// real compiler run in a scratch folder.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "script/runtime/script_errors.h"
#include "tests/script/runtime_support.h"
#include "tests/support/manual_clock.h"
#include "tests/support/scratch_dir.h"

namespace {

// Runs in the folder for the life of the object.
class TInFolder {
public:
    // The old folder is stored in the initialiser, before the change. The current folder belongs
    // to the whole process, so objects of this type must be nested and not used from several
    // threads at once.
    explicit TInFolder(const std::string& folder) : saved_(hostfs::CurrentDirectory()) {
        EXPECT_TRUE(hostfs::ChangeDirectory(folder));
    }
    // Going back in the destructor covers each way out of the scope.
    ~TInFolder() { hostfs::ChangeDirectory(saved_); }

private:
    std::string saved_;
};

using TFiles = std::map<std::string, std::string>;

// What one run leaves behind: the console text, the fatal error (0 if there was none) with its
// message, and the contents of just those files the caller asked for.
struct TFileRun {
    std::string console;
    int32_t error = 0;
    std::string message;
    TFiles after;
};

// A name ending in a slash makes a folder and its text is ignored. The map is sorted, so "d/"
// comes before "d/x" and the folder exists when its file is written. Names must not be empty,
// because back() needs a character. A failed ASSERT leaves this function only, not the calling
// test.
void WriteFiles(const TScratchDir& dir, const TFiles& files) {
    for (const auto& [name, text] : files) {
        if (name.back() == '/') {
            hostfs::MakeDirectory(dir.File(name));
            continue;
        }
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File(name), text)) << name;
    }
}

// Compiles the source, runs it to its end with dir as the current folder, and then reads back the
// files named in read. The caller creates dir and fills it beforehand.
TFileRun RunInFolder(const TScratchDir& dir, const std::string& source,
                     const std::vector<std::string>& read = {}) {
    const std::string image = CompileScript(source);
    // The clock and the host are declared before the executor, so they outlive it.
    TManualClock clock;
    TFakeHost host;
    TFileRun r;
    {
        // The inner block fixes the order of the end: the executor is destroyed first, while the
        // folder is still current, then the old folder returns, and only then are files read. Some
        // scripts end without CLOSE, so the files must not be read while the executor still holds
        // them.
        TInFolder in(dir.Path());
        TScriptExecutor x(host, image, "t.scc", nullptr);
        RunToEnd(x);
        EXPECT_FALSE(x.IsRunning()) << source;
        r.error = x.FatalError();
        // The message is made here because the detail is asked of the executor, which is gone
        // after the block. The lambda replaces the string table: number 5 reads "string 5".
        r.message = ScriptErrorMessage(x.FatalError(), x.FatalDetail(),
                                       [](int n) { return "string " + std::to_string(n); });
    }
    r.console = host.console;
    for (const std::string& name : read) {
        std::string text;
        // The marker lets a case expect that a file does not exist, by comparing it like any other
        // text.
        r.after[name] = hostfs::ReadWholeFile(dir.File(name), text) ? text : "<missing>";
    }
    return r;
}

// One script with the folder before and after it. Only files named in after are looked at, so a
// file the script should not have made must be listed there as "<missing>".
struct TFileCase {
    const char* what;
    TFiles before;
    const char* source;
    const char* console;
    int32_t error;
    TFiles after; // "<missing>": the file must not exist
};

// Every case gets a scratch folder of its own, so a file left by one cannot change the result of
// the next.
void CheckCases(const std::vector<TFileCase>& cases) {
    for (const TFileCase& c : cases) {
        TScratchDir dir;
        WriteFiles(dir, c.before);
        std::vector<std::string> names;
        for (const auto& f : c.after)
            names.push_back(f.first);
        const TFileRun r = RunInFolder(dir, c.source, names);
        EXPECT_EQ(r.console, c.console) << c.what;
        EXPECT_EQ(r.error, c.error) << c.what << ": " << r.message;
        // RunInFolder stores an entry for each name it was given, found or not, so at() cannot
        // throw here.
        for (const auto& [name, text] : c.after)
            EXPECT_EQ(r.after.at(name), text) << c.what << ": " << name;
    }
}

// The brackets make a stray CR or blank at either end of a line visible. The loop asks EOF before
// each INPUT, so an empty file must print nothing at all.
const char* kLineLoop = "DIM s$\n"
                        "OPEN \"in.txt\" FOR INPUT AS #1\n"
                        "DO UNTIL EOF(1)\n INPUT #1, s$\n PRINT \"[\"; s$; \"]\"\nLOOP\n";

} // namespace

// In the first case LOF counts bytes: "one" and "2" with their line ends are 4 + 2 = 6, printed
// straight after the text as "one6". True prints as -1, which is the end of the "[]-1" line.
// Reading past the end and reading a bad number are not errors, so those cases expect 0.
TEST(ScriptFiles, TextChannels) {
    CheckCases({
        {"output writes lines ended by LF, input reads them back",
         {},
         "DIM s$\nOPEN \"out.txt\" FOR OUTPUT AS #1\nPRINT #1, \"one\"\nPRINT #1, 2\n"
         "CLOSE #1\nOPEN \"out.txt\" FOR INPUT AS 2\nINPUT #2, s$\nPRINT s$; LOF(2)\n",
         "one6\n",
         0,
         {{"out.txt", "one\n2\n"}}},
        {"append keeps what was there",
         {{"log.txt", "old\n"}},
         "OPEN \"log.txt\" FOR APPEND AS 3\nPRINT #3, \"new\"\nCLOSE\n",
         "",
         0,
         {{"log.txt", "old\nnew\n"}}},
        {"the last line without LF, then EOF",
         {{"in.txt", "a\nb"}},
         kLineLoop,
         "[a]\n[b]\n",
         0,
         {}},
        {"lines from the DOS world lose CR LF; LF inside a line never reaches it",
         {{"in.txt", "a\r\nb\r\n"}},
         kLineLoop,
         "[a]\n[b]\n",
         0,
         {}},
        {"an empty file is at its end at once", {{"in.txt", ""}}, kLineLoop, "", 0, {}},
        {"INPUT past the end gives an empty line",
         {{"in.txt", "x\n"}},
         "DIM s$, n AS INTEGER\nOPEN \"in.txt\" FOR INPUT AS 1\nINPUT #1, s$\nINPUT #1, s$\n"
         "PRINT \"[\"; s$; \"]\"; EOF(1)\n",
         "[]-1\n",
         0,
         {}},
        {"INPUT of a number that does not parse gives 0",
         {{"in.txt", "abc\n12\n"}},
         "DIM n AS INTEGER\nOPEN \"in.txt\" FOR INPUT AS 1\nINPUT #1, n\nPRINT n\n"
         "INPUT #1, n\nPRINT n\n",
         "0\n12\n",
         0,
         {}},
    });
}

// Records are numbered from 1. A file of 100 bytes with LEN = 10 has LOF 10, and SEEK to 0 leaves
// the place where it was. Writing record 2 before record 1 is allowed: AAAA goes to bytes 4 to 7,
// ZZZZ then fills 0 to 3. For "abc" with LEN = 2, one byte is left after record 1, which is no
// whole record, so EOF is already true.
TEST(ScriptFiles, RecordsAndPositions) {
    CheckCases({
        {"LOF counts whole records; SEEK then LOC",
         {{"r.dat", std::string(100, 'x')}},
         "OPEN \"r.dat\" FOR BINARY AS 1 LEN = 10\nPRINT LOF(1); \" \"; LOC(1)\nSEEK #1, 3\n"
         "PRINT LOC(1); \" \"; SEEK(1)\nSEEK #1, 0\nPRINT LOC(1)\n",
         "10 1\n3 3\n3\n",
         0,
         {}},
        {"PUT by number and at the current place; GET record 0 reads the next one",
         {},
         "DIM a AS STRING * 4, b AS STRING * 4\n"
         "OPEN \"r.dat\" FOR RANDOM AS 1 LEN = 4\n"
         "a = \"AAAA\"\nPUT #1, 2, a\nSEEK #1, 1\na = \"ZZZZ\"\nPUT #1, , a\n"
         "SEEK #1, 1\nGET #1, 0, b\nPRINT b\nGET #1, , b\nPRINT b; LOF(1)\n",
         "ZZZZ\nAAAA2\n",
         0,
         {{"r.dat", "ZZZZAAAA"}}},
        {"RANDOM makes a missing file, BINARY does not",
         {},
         "OPEN \"new.dat\" FOR RANDOM AS 1 LEN = 2\nCLOSE\nOPEN \"none.dat\" FOR BINARY AS 2\n"
         "END\nCATCH ERR_FILEOPEN\nPRINT \"no file\"; FREEFILE\n",
         "no file1\n",
         0,
         {{"new.dat", ""}, {"none.dat", "<missing>"}}},
        {"GET: EOF once the next record is not whole",
         {{"r.dat", "abc"}},
         "DIM a AS STRING * 2\nOPEN \"r.dat\" FOR BINARY AS 1 LEN = 2\nGET #1, 1, a\n"
         "PRINT a; EOF(1)\nGET #1, , a\nPRINT EOF(1)\n",
         "ab-1\n-1\n",
         0,
         {}},
        {"GET over a string variable: the bytes are no string any more",
         {{"r.dat", "\x01\x00\x00\x00"}},
         "DIM s$\ns$ = \"held\"\nOPEN \"r.dat\" FOR BINARY AS 1 LEN = 4\nGET #1, 1, s$\n"
         "PRINT \"[\"; s$; \"]\"\ns$ = \"again\"\nPRINT s$\n",
         "[]\nagain\n",
         0,
         {}},
    });
}

// Channels 0 and 9 are open from the start and FREEFILE looks at 1 to 8, giving -1 when all are
// taken. Error 9 is a bad or closed channel, 10 an OPEN that fails. An uncaught error ends the
// script, so the console text shows how far it got; after a CATCH the run counts as free of error
// and expects 0.
TEST(ScriptFiles, ChannelTable) {
    CheckCases({
        {"FREEFILE with only 0 and 9 open, then with 1 to 8 open",
         {},
         "DIM i AS INTEGER\nPRINT FREEFILE\nFOR i = 1 TO 8\n"
         "OPEN \"f\" + STR(i) FOR OUTPUT AS i\nNEXT\nPRINT FREEFILE\n",
         "1\n-1\n",
         0,
         {}},
        {"OPEN on an open channel closes the old file first",
         {},
         "OPEN \"a.txt\" FOR OUTPUT AS 1\nPRINT #1, \"first\"\nOPEN \"b.txt\" FOR OUTPUT AS 1\n"
         "PRINT #1, \"second\"\nCLOSE\n",
         "",
         0,
         {{"a.txt", "first\n"}, {"b.txt", "second\n"}}},
        {"a failed OPEN leaves the entry empty",
         {},
         "OPEN \"a.txt\" FOR OUTPUT AS 1\nOPEN \"missing.txt\" FOR INPUT AS 1\nEND\n"
         "CATCH ERR_FILEOPEN\nPRINT \"10 \"; FREEFILE\n",
         "10 1\n",
         0,
         {}},
        {"OPEN without FOR opens nothing", {}, "OPEN \"x\" AS 1\n", "", 10, {{"x", "<missing>"}}},
        {"CLOSE 0 is error 9", {}, "CLOSE 0\n", "", 9, {}},
        {"OPEN on channel 0 is error 9", {}, "OPEN \"x\" FOR OUTPUT AS 0\n", "", 9, {}},
        {"CLOSE 9 closes the line; EOF on it then fails",
         {},
         "CLOSE 9\nPRINT \"closed\"\nPRINT EOF(9)\n",
         "closed\n",
         9,
         {}},
        {"CLOSE of an empty entry is error 9", {}, "CLOSE 4\n", "", 9, {}},
        {"RESET keeps channel 9 and closes 1 to 8",
         {},
         "OPEN \"a\" FOR OUTPUT AS 1\nOPEN \"b\" FOR OUTPUT AS 8\nRESET\nPRINT FREEFILE\n"
         "PRINT #9, \"line\"\nPRINT EOF(1)\n",
         "1\n",
         9,
         {}},
        {"EOF, LOC, LOF and SEEK of a bad channel", {}, "PRINT LOC(10)\n", "", 9, {}},
        {"GET of a closed channel", {}, "DIM a AS INTEGER\nGET #3, 1, a\n", "", 9, {}},
        {"INKEY of channel 12", {}, "PRINT INKEY(12)\n", "", 9, {}},
    });
}

// Error 11 covers folders and drives, 12 covers NAME. KILL of a missing file passes while NAME of
// one fails. Names match in any case, but the folder keeps its spelling on disk: after CHDIR "SUB"
// the path ends in "/Sub". In "0-1" the 0 says that the folder is gone, and the -1 that CURDIR
// equals the one stored at the start.
TEST(ScriptFiles, FilesAndFolders) {
    CheckCases({
        {"KILL and DEL; a missing file is no error",
         {{"a.txt", "a"}, {"b.txt", "b"}},
         "KILL \"a.txt\"\nDEL \"B.TXT\"\nKILL \"none\"\nPRINT EXISTS(\"a.txt\"); "
         "EXISTS(\"b.txt\")\n",
         "00\n",
         0,
         {{"a.txt", "<missing>"}, {"b.txt", "<missing>"}}},
        {"NAME renames; onto a name that is taken it fails and keeps both",
         {{"a.txt", "a"}, {"c.txt", "c"}},
         "NAME \"a.txt\" AS \"b.txt\"\nNAME \"b.txt\" AS \"C.TXT\"\n",
         "",
         12,
         {{"a.txt", "<missing>"}, {"b.txt", "a"}, {"c.txt", "c"}}},
        {"NAME of a missing file", {}, "NAME \"x\" AS \"y\"\n", "", 12, {}},
        {"MKDIR, CHDIR, CURDIR, RMDIR",
         {},
         "DIM here$\nhere$ = CURDIR\nMKDIR \"Sub\"\nCHDIR \"SUB\"\n"
         "PRINT RIGHT(CURDIR, 4)\nCHDIR \"..\"\nRMDIR \"sub\"\nPRINT EXISTS(\"Sub\"); CURDIR = "
         "here$\n",
         "/Sub\n0-1\n",
         0,
         {}},
        {"MKDIR of an existing folder", {{"d/", ""}}, "MKDIR \"d\"\n", "", 11, {}},
        {"RMDIR of a file", {{"f", ""}}, "RMDIR \"f\"\n", "", 11, {}},
        {"RMDIR of a folder that is not empty",
         {{"d/", ""}, {"d/x", "x"}},
         "RMDIR \"d\"\n",
         "",
         11,
         {{"d/x", "x"}}},
        {"CHDIR to nowhere", {}, "CHDIR \"nowhere\"\n", "", 11, {}},
        {"EXISTS of a folder follows access()",
         {{"d/", ""}},
         "PRINT EXISTS(\"D\")\n",
         "-1\n",
         0,
         {}},
        {"the one drive is C",
         {},
         "CHDRIVE \"c:\"\nCHDRIVE \"C\"\nPRINT CURDRIVE\nCHDRIVE \"1\"\n",
         "C\n",
         11,
         {}},
        {"drive D does not exist", {}, "CHDRIVE \"D\"\n", "", 11, {}},
        {"CHDRIVE of nothing", {}, "CHDRIVE \"\"\n", "", 11, {}},
        {"DOS names: backslashes, a drive, any case",
         {{"Data/", ""}, {"Data/Calls.Txt", "found\n"}},
         "DIM s$\nOPEN \"c:data\\CALLS.TXT\" FOR INPUT AS 1\nINPUT #1, s$\nPRINT s$\n"
         "OPEN \"DATA\\NEW.TXT\" FOR OUTPUT AS 2\nPRINT #2, \"x\"\nCLOSE\n",
         "found\n",
         0,
         {{"Data/NEW.TXT", "x\n"}}},
    });
}

TEST(ScriptFiles, FindFirstAndNext) {
    // A printf template: %s takes the pattern and %d the attribute mask. FINDFIRST and FINDNEXT
    // return 0 while there is a match, so the loop prints one line for each entry and then "end".
    const char* loop = "DIM r AS SEARCHREC, n AS INTEGER\n"
                       "n = FINDFIRST(\"%s\", %d, r)\n"
                       "DO WHILE n = 0\n PRINT r.NAME; \" \"; r.SIZE; \" \"; r.ATTRIBUTE\n"
                       " n = FINDNEXT(r)\nLOOP\nPRINT \"end\"\n";
    // The finished script must fit into 512 characters, as snprintf cuts off the rest.
    const auto script = [&](const char* pattern, int attributes) {
        char buf[512];
        std::snprintf(buf, sizeof buf, loop, pattern, attributes);
        return std::string(buf);
    };
    // Each entry tests a filter. The folder shows up only with 16 in the mask and .hidden only
    // with 2. The long name never appears in the expected output, even for "*.txt". readme has no
    // dot, yet "*.*" must find it.
    const TFiles files = {
        {"b.txt", "12"}, {"A.TXT", "1"},  {"readme", "abc"}, {"a-very-long-name.txt", "x"},
        {"sub/", ""},    {".hidden", ""}, {"sub/c.txt", "c"}};
    // Matches come in name order without regard to case, so A.TXT precedes b.txt. The printed
    // attribute is 32 for a plain file, 16 for a folder and 32 + 2 = 34 for the hidden file. The
    // patterns with a folder reach the script with two backslashes in a row, and the first of them
    // must still find c.txt.
    struct {
        const char* pattern;
        int attributes;
        const char* printed;
    } cases[] = {
        {"*.txt", 0, "A.TXT 1 32\nb.txt 2 32\nend\n"},
        {"*.*", 0, "A.TXT 1 32\nb.txt 2 32\nreadme 3 32\nend\n"},
        {"*.*", 16, "A.TXT 1 32\nb.txt 2 32\nreadme 3 32\nsub 0 16\nend\n"},
        {"*", 2, ".hidden 0 34\nA.TXT 1 32\nb.txt 2 32\nreadme 3 32\nend\n"},
        {"SUB\\\\*.TXT", 0, "c.txt 1 32\nend\n"},
        {"*.none", 0, "end\n"},
        {"nofolder\\\\*.*", 0, "end\n"},
    };
    for (const auto& c : cases) {
        TScratchDir dir;
        WriteFiles(dir, files);
        const TFileRun r = RunInFolder(dir, script(c.pattern, c.attributes));
        EXPECT_EQ(r.console, c.printed) << c.pattern;
        EXPECT_EQ(r.error, 0) << c.pattern << r.message;
    }
}

// s was never filled by FINDFIRST, so FINDNEXT must answer -1 for it. The last call goes back to
// r, whose search has already given its only file, and so is -1 as well.
TEST(ScriptFiles, FindNextOfAMadeUpRecordFindsNothing) {
    TScratchDir dir;
    WriteFiles(dir, {{"a", ""}});
    const TFileRun r =
        RunInFolder(dir, "DIM r AS SEARCHREC, s AS SEARCHREC\nPRINT FINDFIRST(\"*\", 0, r)\n"
                         "PRINT FINDNEXT(s)\nPRINT FINDNEXT(r)\n");
    EXPECT_EQ(r.console, "0\n-1\n-1\n");
}

TEST(ScriptFiles, FindFirstGivesDosTimeAndDate) {
    TScratchDir dir;
    WriteFiles(dir, {{"a", ""}});
    // The file is called "a" and the pattern is "A", so the search must ignore case before there
    // is any date to print.
    const TFileRun r = RunInFolder(
        dir,
        "DIM r AS SEARCHREC\nIF FINDFIRST(\"A\", 0, r) = 0 THEN PRINT r.DATE; \" \"; r.TIME\n");
    // The date packs the year since 1980 into its top seven bits: this year, not 1980.
    int date = 0;
    // Only the first number, the date, is read; the time after it is not checked.
    ASSERT_EQ(std::sscanf(r.console.c_str(), "%d", &date), 1) << r.console;
    // A value of 40 means 2020. The cast matters from 2044 on, when the date passes 32767 and may
    // print as a negative number: -32768 becomes 32768, and shifted right by 9 that is 64, the
    // right count of years.
    EXPECT_GE(uint16_t(date) >> 9, 40);
}

// The variable takes 2 bytes but the record is 32767 long, so a GET of the whole record would
// write far beyond it. The file is new and empty, so the error must come from the size asked for
// and not from the bytes read.
TEST(ScriptFiles, GetAndPutStayInsideTheSegment) {
    TScratchDir dir;
    const TFileRun r =
        RunInFolder(dir, "DIM a AS INTEGER\nOPEN \"r.dat\" FOR RANDOM AS 1 LEN = 32767\n"
                         "GET #1, 1, a\n");
    EXPECT_EQ(r.error, 1);
    // The number alone would not tell which check stopped the script, so the text is searched as
    // well.
    EXPECT_NE(r.message.find("variable offset outside the segment"), std::string::npos)
        << r.message;
}

TEST(ScriptFiles, InkeyReadsKeyNamesThenCharactersAndYields) {
    TManualClock clock;
    TConsoleHost host;
    // The script polls until a key arrives, then writes three results to channel 9: the key that
    // ended the loop, INKEY() and INKEY(0).
    TScriptExecutor x(host,
                      CompileScript("DIM k$\nDO\n k$ = INKEY\nLOOP WHILE k$ = \"\"\n"
                                    "PRINT #9, k$\nPRINT #9, INKEY()\nPRINT #9, INKEY(0)\n"),
                      "t", nullptr);
    // Nothing typed: each INKEY ends the slice, so a slice runs only a few opcodes.
    const int steps = x.RunSlice();
    // If INKEY did not end the slice, the empty loop would go on polling for the whole slice and
    // the count would be far higher.
    EXPECT_LT(steps, 20);
    EXPECT_TRUE(x.IsRunning());
    x.FeedKeyDown(0x70, 0); // F1
    x.FeedTypedChar('q');
    RunToEnd(x);
    EXPECT_FALSE(x.IsRunning());
    EXPECT_EQ(x.FatalError(), 0);
    // F1 ends the loop, INKEY() takes the q, and INKEY(0) finds nothing more and gives an empty
    // line. The output is in line and not in console because channel 9 is the connection.
    EXPECT_EQ(host.line, "F1\nq\n\n");
}

TEST(ScriptFiles, ConfigBuiltinsGiveTheSettingsFoldersAndFiles) {
    // The settings are shared by the whole process, so the test starts from the defaults and
    // restores them at the end; otherwise its folders would leak into later tests.
    ResetSettings();
    // A reference to the live settings, not a copy: the script must see the values set below.
    TZevlinConfig& c = Settings().Config;
    // The field is taken by reference so that sizeof gives the size of the array and not of a
    // pointer. Text that is too long is cut, with its end mark kept.
    const auto set = [](auto& field, const char* text) {
        std::snprintf(field, sizeof field, "%s", text);
    };
    set(c.DownloadDir, "/dl");
    set(c.UploadDir, "/ul");
    set(c.ScriptDir, "/scripts");
    set(c.ScreenTrapFile, "trap.txt");
    set(c.CaptureFile, "capture.txt");
    set(c.LogFile, "zvwin.log");
    set(c.ScrollbackFile, "back.txt");
    TScratchDir dir;
    const TFileRun r = RunInFolder(
        dir, "PRINT CONFIGDOWNLOADPATH; \",\"; CONFIGUPLOADPATH; \",\"; CONFIGSCRIPTPATH\n"
             "PRINT CONFIGTRAPFILE; \",\"; CONFIGCAPTUREFILE; \",\"; CONFIGLOGFILE; \",\"; "
             "CONFIGSCROLLBACKFILE\n");
    // File names come back just as they were stored, with no folder put in front of them.
    EXPECT_EQ(r.console, "/dl,/ul,/scripts\ntrap.txt,capture.txt,zvwin.log,back.txt\n");
    ResetSettings();
}
