// Macro texts against a host that records every call: caret notation through a real
// emulation, each "@" command, unknown commands, bad arguments and the idle test.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/sys/resources.h"
#include "recording_view.h"
#include "terminal/emulation_settings.h"
#include "terminal/macro_commands.h"
#include "terminal/tty_emulation.h"

// Declared outside the unnamed namespace on purpose: inside it the name would mean a separate
// object local to this file, and the link would fail.
extern const TResourceModule gZvwinResources;

namespace {

// The names stand in the order of the TMacroToggle values, which index them directly. A new or
// moved toggle needs the same change here and in the size of the toggles array.
const char* ToggleName(TMacroToggle t) {
    static constexpr const char* kNames[] = {"AddLfToCr",  "StripHighBit",     "Doorway",
                                             "Duplex",     "ScrollbackRecord", "Printer",
                                             "Scrollback", "SplitScreen",      "XonXoff"};
    return kNames[int(t)];
}

// Records each call as one line; text sent goes through a teletype's outgoing ring.
class TRecordingMacroHost : public TMacroHost {
public:
    TRecordingMacroHost() {
        SetResourceModule(&gZvwinResources); // the shown names of the reserved devices
        // Settings are shared by the whole test program, so they are reset before the emulation is
        // created; a value left by an earlier test could otherwise change what is sent.
        ResetSettings();
        SetDefaultEmulationSettings(EmulationSettings());
        emu.Create();
    }
    void SendText(std::string_view text) override {
        // The emulation turns caret notation into bytes here, so the log shows what would go out:
        // "ATDT555^M" is recorded as "ATDT555" and a carriage return.
        emu.SendString(text, true);
        std::string sent;
        uint8_t b;
        // Draining the ring until it is empty also keeps bytes of this text out of the next
        // record.
        while (emu.TakeOutgoing(b))
            sent.push_back(char(b));
        Log("send " + sent);
    }
    bool IsIdle() override { return idle; }
    bool CurrentEntry(TMacroEntry& e) override {
        // Without an entry the caller's structure is left untouched and the result is false, which
        // is the case where placeholders are removed from a text.
        if (hasEntry)
            e = entry;
        return hasEntry;
    }
    void MenuCommand(int id) override { Log("menu " + std::to_string(id)); }
    bool Toggle(TMacroToggle t) override { return toggles[int(t)]; }
    void SetToggle(TMacroToggle t, bool on) override {
        // The state is kept as well as logged, because a command without ON or OFF reads it back
        // through Toggle and reverses it.
        toggles[int(t)] = on;
        Log(std::string(ToggleName(t)) + (on ? " on" : " off"));
    }
    void SetCaptureFile(const std::string& name) override { Log("capture " + name); }
    void SelectDevice(const std::string& name) override { Log("device " + name); }
    TMacroLine WorkingLine() override { return line; }
    void SetWorkingLine(const TMacroLine& l) override {
        // The new line is stored so that a later WorkingLine returns it. The log lists baud index,
        // parity, data bits and stop bits in that order.
        line = l;
        Log("line " + std::to_string(l.baudIndex) + " " + std::to_string(l.parity) + " " +
            std::to_string(l.dataBits) + " " + std::to_string(l.stopBits));
    }
    void SetEmulation(int number) override { Log("emulation " + std::to_string(number)); }
    void Exit() override { Log("exit"); }
    void OpenLog(const std::string& name) override { Log("log open " + name); }
    void CloseLog() override { Log("log close"); }
    void StampLog(const std::string& text) override { Log("stamp " + text); }
    void StartDownload(int p, const std::string& name) override {
        Log("download " + std::to_string(p) + " " + name);
    }
    void StartUpload(int p, const std::string& file) override {
        Log("upload " + std::to_string(p) + " " + file);
    }
    void StartBPlus() override { Log("bplus"); }
    void Quicklearn(const std::string& name) override { Log("quicklearn " + name); }
    void CompileScript(const std::string& name) override { Log("compile " + name); }
    void ViewFile(const std::string& name) override { Log("view " + name); }
    void EditFile(const std::string& name) override { Log("edit " + name); }
    void ViewPictures(const std::string& text) override { Log("pictures " + text); }
    void RunScript(const std::string& name) override { Log("run " + name); }
    void DebugScript(const std::string& name) override { Log("debug " + name); }
    void TrapScreen(const std::string& name) override { Log("trap " + name); }
    void RunShell(const std::string& command, const std::string& folder) override {
        Log("shell [" + command + "] in [" + folder + "]");
    }
    // A false result means that there is no dialer, and the command then reports itself through
    // Unavailable. Nothing is logged in that case, so the record holds the "unavailable" line
    // alone. The names in kHow follow the order of the TMacroDial values.
    bool Dial(TMacroDial how, const std::string& what) override {
        static const char* const kHow[] = {"entry", "group", "search", "manual"};
        if (dialer)
            Log(std::string("dial ") + kHow[int(how)] + " [" + what + "]");
        return dialer;
    }
    void Unavailable(const TMacroCommand& c) override { Log(std::string("unavailable ") + c.word); }
    // The folders differ from each other so that a result shows which one a command used.
    std::string DownloadFolder() override { return "/dl"; }
    std::string UploadFolder() override { return "/up"; }
    std::string ScriptFolder() override { return "scripts"; }
    std::string ConfiguredLogFile() override { return "zvwin.log"; }
    // Only one script exists as typed. "here.scr" is therefore passed on unchanged, while "Logon"
    // is looked for under the script folder and becomes "scripts/Logon".
    bool FileExists(const std::string& path) override { return path == "here.scr"; }

    void Log(std::string s) { calls.push_back(std::move(s)); }
    // Runs one text and joins the calls it caused with "; ". Only the call list is cleared:
    // toggles, line and entry carry over to the next text. An empty result means that the text
    // caused no logged call.
    std::string Run(std::string_view text) {
        calls.clear();
        ExecuteMacroText(text, *this);
        std::string all;
        for (const auto& c : calls)
            all += (all.empty() ? "" : "; ") + c;
        return all;
    }

    // Declared before emu, which is built with its address, so the view is constructed first and
    // destroyed last.
    TRecordingView view;
    TTTYEmulation emu{&view};
    bool idle = true;
    // Off by default, so dialing commands end in Unavailable unless a test turns it on.
    bool dialer = false;
    bool hasEntry = false;
    TMacroEntry entry;
    // Indexed by the TMacroToggle value, with every toggle off at the start.
    bool toggles[9] = {};
    TMacroLine line;
    std::vector<std::string> calls;
};

// A macro text and the calls expected from it, written as Run joins them.
struct TCase {
    const char* text;
    const char* calls;
};

// The cases run in order on the same host, so one may depend on the state left by those before it.
// Reordering a list can change its results.
void RunCases(TRecordingMacroHost& host, std::initializer_list<TCase> cases) {
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host.Run(c.text), c.calls);
    }
}

TEST(MacroText, PlainTextIsSentInCaretNotation) {
    TRecordingMacroHost host;
    // A text that is not a command goes out whole, including its "@" and even when it is empty.
    // "^[" becomes the escape byte and "^|" a plain caret.
    RunCases(host, {
                       {"ATDT555^M", "send ATDT555\r"},
                       {"^[[A^|", "send \x1b[A^"},
                       {"a^~b", "send ab"},
                       {"", "send "},
                       {"@", "send @"},
                       {"@CLSX", "send @CLSX"}, // not a command: the word must end
                       {"@NOSUCH 1", "send @NOSUCH 1"},
                       {" @CLS", "send  @CLS"}, // '@' only counts first
                       {"@@CLS", "send @@CLS"},
                   });
    // The sum over all the cases above: the single "^~" in "a^~b" pauses for 500 ms and sends no
    // byte.
    EXPECT_EQ(host.view.pausedMs, 500u);
}

TEST(MacroText, PasswordAndUserIdAreFilledInOrRemoved) {
    TRecordingMacroHost host;
    // With no entry the placeholder vanishes and the text around it closes up. No word end is
    // needed after it, so "x@USERIDy" gives "xy".
    RunCases(host, {{"@PASSWORD^M", "send \r"}, {"x@USERIDy", "send xy"}});
    host.hasEntry = true;
    // The password contains a placeholder itself, so a second search over the filled-in text would
    // show up as a damaged password.
    host.entry.password = "se@PASSWORDcret";
    host.entry.userId = "joe";
    RunCases(host, {
                       {"@PASSWORD^M", "send se@PASSWORDcret\r"}, // inserted text is not searched
                       {"@USERID/@PASSWORD", "send joe/se@PASSWORDcret"},
                       {"@password", "send @password"}, // placeholders are upper case only
                   });
}

// The window's host sends a text piece by piece, so that a recording learns which bytes are
// the entry's fields.
class TPieceHost : public TRecordingMacroHost {
public:
    // Replaces the inherited behaviour, which hands the pieces on as one joined SendText call. The
    // text is logged as it arrives, before any caret notation is expanded, and kKinds follows the
    // order of the piece kinds.
    void SendPieces(std::span<const TMacroPiece> pieces) override {
        static constexpr const char* kKinds[] = {"text", "password", "user"};
        for (const TMacroPiece& p : pieces)
            Log(std::string(kKinds[int(p.kind)]) + " [" + p.text + "]");
    }
};

TEST(MacroText, PlaceholdersAreSentAsPiecesOfTheirOwn) {
    TPieceHost host;
    // A placeholder still yields its own piece when there is no entry, but an empty one. Empty
    // stretches of plain text yield none: nothing stands before "@USERID" or after "@PASSWORD"
    // here.
    RunCases(host, {{"ATDT^M", "text [ATDT^M]"},
                    {"@USERID^M@PASSWORD", "user []; text [^M]; password []"}});
    host.hasEntry = true;
    // The caret stays as typed in the piece, so expanding it is left to whoever sends the pieces.
    host.entry.password = "p^Mw";
    host.entry.userId = "joe";
    RunCases(host,
             {{"x@PASSWORD@PASSWORDy", "text [x]; password [p^Mw]; password [p^Mw]; text [y]"},
              {"@USERID", "user [joe]"},
              {"@CLS", "menu 505"}});
}

TEST(MacroText, CommandsRunTheirHandlers) {
    TRecordingMacroHost host;
    // Command words match in any case, while file names and other arguments keep theirs. Many
    // commands run a menu item when the argument is missing, but an argument that cannot be
    // understood, such as "@AUTOANSWER maybe", does nothing. The shell folder is taken from the
    // first word only: "/usr/Bin/tool a/b" runs in "/usr/Bin", "/tool" in "/", and "ls", which has
    // no slash, gets an empty folder.
    RunCases(host, {
                       {"@cls", "menu 505"},
                       {"@Break", "menu 404"},
                       {"@HANGUP", "menu 403"},
                       {"@HELP", "menu 801"},
                       {"@RESETEMULATION", "menu 510"},
                       {"@RESETMODEM", "menu 407"},
                       {"@AUTOANSWER ON", "menu 408"},
                       {"@AUTOANSWER off", "menu 409"},
                       {"@AUTOANSWER maybe", ""},
                       {"@EXIT", "exit"},
                       {"@CAPTURE", "menu 106"},
                       {"@CAPTURE OFF", "capture "},
                       {"@CAPTURE Logs/Session.TXT", "capture Logs/Session.TXT"},
                       {"@DEVICE", "menu 401"},
                       {"@DEVICE   Modem 2", "device Modem 2"},
                       {"@DEVICE -current-", "device -Current-"},
                       {"@EMULATION", "menu 501"},
                       {"@EMULATION nonsense", ""},
                       {"@LOGFILE ON", "log open zvwin.log"},
                       {"@LOGFILE OFF", "log close"},
                       {"@LOGFILE /tmp/My.log", "log open /tmp/My.log"},
                       {"@LOGFILE", ""},
                       {"@STAMP called the board", "stamp called the board"},
                       {"@TRAPSCREEN", "trap "},
                       {"@TRAPSCREEN Screen.Txt", "trap Screen.Txt"},
                       {"@QUICKLEARN", "menu 602"},
                       {"@QUICKLEARN Logs/Learn.SCR", "quicklearn Logs/Learn.SCR"},
                       {"@SCRIPTCOMPILE", "menu 603"},
                       {"@SCRIPTCOMPILE here.scr", "compile here.scr"},
                       {"@SCRIPTCOMPILE Logon", "compile scripts/Logon"},
                       {"@SCRIPT", "menu 601"},
                       {"@SCRIPT here.scr", "run here.scr"},
                       {"@SCRIPT Logon", "run scripts/Logon"},
                       {"@SCRIPTDEBUG", "menu 604"},
                       {"@SCRIPTDEBUG Logon", "debug scripts/Logon"},
                       {"@HOST", "menu 605"},
                       {"@SHELL", "menu 110"},
                       {"@SHELL ls -l", "shell [ls -l] in []"},
                       {"@SHELL /usr/Bin/tool a/b", "shell [/usr/Bin/tool a/b] in [/usr/Bin]"},
                       {"@SHELL /tool", "shell [/tool] in [/]"},
                   });
}

TEST(MacroText, EmulationKeywordsSwitch) {
    TRecordingMacroHost host;
    int ansi = EmulationFromName("ANSI");
    // A negative number means that the name is unknown, and the comparisons below would prove
    // nothing with it, so the test stops here.
    ASSERT_GE(ansi, 0);
    EXPECT_EQ(EmulationFromName("ansi"), ansi);
    // The expected number is looked up, not written out, so the test survives a reordering of the
    // emulations.
    EXPECT_EQ(host.Run("@EMULATION ansi"), "emulation " + std::to_string(ansi));
}

TEST(MacroText, TogglesParseOnOffOrRunTheMenu) {
    TRecordingMacroHost host;
    // The first three cases build on each other: ON sets the toggle, the bare word reverses it to
    // off, and the unreadable "x" reverses it to on again. XONXOFF, PRINTER, SCROLLBACK and
    // SPLITSCREEN differ in that the bare word runs a menu item instead.
    RunCases(host, {
                       {"@ADDLFTOCR ON", "AddLfToCr on"},
                       {"@ADDLFTOCR", "AddLfToCr off"}, // toggled back
                       {"@ADDLFTOCR x", "AddLfToCr on"},
                       {"@STRIPHIBIT off", "StripHighBit off"},
                       {"@DOORWAY", "Doorway on"},
                       {"@DUPLEX ON", "Duplex on"},
                       {"@SCROLLBACKRECORD OFF", "ScrollbackRecord off"},
                       {"@XONXOFF", "menu 405"},
                       {"@XONXOFF ON", "XonXoff on"},
                       {"@PRINTER", "menu 109"},
                       {"@PRINTER OFF", "Printer off"},
                       {"@SCROLLBACK ON", "Scrollback on"},
                       {"@SCROLLBACK", "menu 508"},
                       {"@SPLITSCREEN OFF", "SplitScreen off"},
                       {"@SPLITSCREEN", "menu 506"},
                   });
}

TEST(MacroText, TransfersChooseProtocolAndFolder) {
    TRecordingMacroHost host;
    // Protocol 7 is used when neither the text nor an entry names one. A lone protocol word is not
    // taken as a file, so "@DOWNLOAD ZMODEM" receives into the folder itself. A name without a
    // separator is put under the download or upload folder; one with a slash or a backslash is
    // passed on as typed. BPLUS starts its own transfer and drops the file name.
    RunCases(host, {
                       {"@DOWNLOAD", "menu 103"},
                       {"@DOWNLOAD ZMODEM", "download 7 /dl"},
                       {"@DOWNLOAD kermit", "download 8 /dl"},
                       {"@DOWNLOAD BPLUS", "bplus"},
                       {"@DOWNLOAD File.ZIP", "download 7 /dl/File.ZIP"},
                       {"@DOWNLOAD File.ZIP XMODEM1K", "download 3 /dl/File.ZIP"},
                       {"@DOWNLOAD sub/File.ZIP ymodem", "download 5 sub/File.ZIP"},
                       {"@DOWNLOAD a\\b.txt ASCII", "download 0 a\\b.txt"},
                       {"@UPLOAD", "menu 101"},
                       {"@UPLOAD Notes.TXT", "upload 7 /up/Notes.TXT"},
                       {"@UPLOAD /home/u/x.bin XMODEMCRC", "upload 2 /home/u/x.bin"},
                       {"@UPLOAD x.bin BPLUS", "bplus"},
                   });
    host.hasEntry = true;
    // The entry's protocol now replaces the default of 7. It also applies when the second word is
    // no protocol, as with "junk".
    host.entry.protocol = 1;
    RunCases(host, {{"@DOWNLOAD f.bin", "download 1 /dl/f.bin"},
                    {"@UPLOAD f.bin junk", "upload 1 /up/f.bin"}});
}

TEST(MacroText, IdleCommandsDoNothingWhileBusy) {
    TRecordingMacroHost host;
    host.idle = false;
    // The idle test comes before the rest of the command: this host has no dialer, yet the dial
    // commands do not even report themselves as unavailable. A busy command is dropped, not kept
    // for later.
    RunCases(host, {
                       {"@DOWNLOAD ZMODEM", ""},
                       {"@UPLOAD x", ""},
                       {"@DEVICE", ""},
                       {"@DEVICEFINETUNE 9600", ""},
                       {"@AUTOANSWER ON", ""},
                       {"@RESETMODEM", ""},
                       {"@DIAL MANUAL 5551234", ""},
                       {"@DIAL ENTRY 1", ""},
                       {"@FAXSEND", ""},
                       {"@CLS", "menu 505"}, // not an idle command
                   });
}

TEST(MacroText, ViewAndEditOpenTheFileOrRunTheMenu) {
    TRecordingMacroHost host;
    // The whole rest of the line is one name, so "/tmp/a b.txt" keeps its space. The file need not
    // exist for the call to be made, and the pattern given to VIEWGIF is passed on without being
    // expanded.
    RunCases(host, {
                       {"@VIEW notes.txt", "view notes.txt"},
                       {"@VIEW", "menu 104"},
                       {"@EDIT /tmp/a b.txt", "edit /tmp/a b.txt"},
                       {"@EDIT", "menu 105"},
                       {"@SCRIPTEDIT", "menu 606"},
                       {"@VIEWGIF /tmp/pics/*.GIF", "pictures /tmp/pics/*.GIF"},
                       {"@VIEWGIF", "menu 112"},
                   });
}

TEST(MacroText, DialCommandsReachTheDialer) {
    TRecordingMacroHost host;
    host.dialer = true;
    // Entry numbers start at 1, so 0 is refused just like a word that is no number. Spaces before
    // the argument are skipped, those inside it are kept: "555 1234" arrives as typed. An empty
    // group or number never reaches the dialer.
    RunCases(host, {
                       {"@DIAL ENTRY 3", "dial entry [3]"},
                       {"@dial entry   12", "dial entry [12]"},
                       {"@DIAL ENTRY 0", ""},
                       {"@DIAL ENTRY x", ""},
                       {"@DIAL GROUP  Night boards", "dial group [Night boards]"},
                       {"@DIAL GROUP", ""},
                       {"@DIAL SEARCH bbs", "dial search [bbs]"},
                       {"@DIAL MANUAL 555 1234", "dial manual [555 1234]"},
                       {"@MANUALDIAL 5551234", "dial manual [5551234]"},
                       {"@MANUALDIAL", ""},
                   });
    // The manual dial has no idle test: the dialer itself refuses a second run.
    host.idle = false;
    RunCases(host, {
                       {"@MANUALDIAL 5551234", "dial manual [5551234]"},
                       {"@DIAL ENTRY 1", ""},
                   });
}

TEST(MacroText, CommandsOfPartsNotBuiltSaySo) {
    TRecordingMacroHost host;
    // The arguments are checked first, so a faulty command stays silent and only a well-formed one
    // reports that it is unavailable. "@DIAL ENTRY 3" is reported, "@DIAL ENTRY 0" and the unknown
    // "@DIAL FROB 1" are not.
    RunCases(host, {
                       {"@MANUALDIAL 5551234", "unavailable MANUALDIAL"},
                       {"@MANUALDIAL", ""},
                       {"@DIAL ENTRY 3", "unavailable DIAL"},
                       {"@DIAL ENTRY 0", ""},
                       {"@DIAL ENTRY x", ""},
                       {"@DIAL GROUP Boards", "unavailable DIAL"},
                       {"@DIAL SEARCH bbs", "unavailable DIAL"},
                       {"@DIAL MANUAL 555", "unavailable DIAL"},
                       {"@DIAL FROB 1", ""},
                       {"@PHONEBOOK", "unavailable PHONEBOOK"},
                       {"@FAXRECEIVELOG", "unavailable FAXRECEIVELOG"},
                   });
    // Each word in the command table must match itself in full; a word that the matcher stops
    // short in could not be called from a macro.
    for (const TMacroCommand& c : MacroCommands()) {
        SCOPED_TRACE(c.word);
        EXPECT_TRUE(MatchKeyword(c.word, c.word));
    }
}

TEST(MacroText, FineTuneChangesOnlyWhatItNames) {
    // The four numbers are baud index, parity, data bits and stop bits, and the first three of
    // these are table positions rather than real values. "19200,N81" turns {5, 2, 0, 1} into {6,
    // 0, 1, 0}. A speed that is not in the table, or too large for a number, leaves the index
    // alone, and ",E71" changes everything but the speed. Spaces around the comma, lower case and
    // a trailing character do no harm.
    struct {
        const char* arg;
        TMacroLine start, expected;
    } cases[] = {
        {"19200,N81", {5, 2, 0, 1}, {6, 0, 1, 0}},
        {"14400", {5, 2, 0, 1}, {5, 2, 0, 1}},
        {",E71", {5, 0, 1, 1}, {5, 2, 0, 0}},
        {"  115200 , s82x", {0, 0, 0, 0}, {9, 4, 1, 1}},
        {"99999999999999999999", {3, 0, 1, 0}, {3, 0, 1, 0}},
        {"300 O", {0, 0, 1, 0}, {1, 0, 1, 0}}, // no comma: the rest is not read
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arg);
        // DeviceFineTune changes the line in place, so each case works on a copy of its start
        // value.
        TMacroLine line = c.start;
        DeviceFineTune(c.arg, line);
        EXPECT_EQ(line, c.expected);
    }
    TRecordingMacroHost host;
    // The start differs from "19200,N81" in the baud index only. "14400" yields the same line
    // again, so SetWorkingLine must not be called for it.
    host.line = {5, 0, 1, 0};
    RunCases(host, {
                       {"@DEVICEFINETUNE", "menu 402"},
                       {"@DEVICEFINETUNE 14400", ""}, // nothing changed: the port stays
                       {"@DEVICEFINETUNE 19200,N81", "line 6 0 1 0"},
                   });
}

TEST(MacroText, KeywordsAndNames) {
    // The typed text comes first and the keyword second. The text must hold the full keyword and
    // then end or go on with something like a space, so neither "CLSX" nor "CL" matches.
    EXPECT_TRUE(MatchKeyword("cls", "CLS"));
    EXPECT_TRUE(MatchKeyword("CLS x", "CLS"));
    EXPECT_FALSE(MatchKeyword("CLSX", "CLS"));
    EXPECT_FALSE(MatchKeyword("CL", "CLS"));
    // The name ends at the space, so the word after it is ignored. A spelling that is not in the
    // list, or no name at all, gives -1.
    EXPECT_EQ(ProtocolFromName("xmodem1kg now"), 4);
    EXPECT_EQ(ProtocolFromName("XMODEM-1K"), -1);
    EXPECT_EQ(ProtocolFromName(""), -1);
    bool flag = false;
    // A word other than ON or OFF gives the reverse of the state passed in, here true from false;
    // ON and OFF do not depend on that state.
    EXPECT_TRUE(ParseOnOff("whatever", flag));
    EXPECT_FALSE(ParseOnOff("OFF", flag));
    EXPECT_TRUE(ParseOnOff("on", flag));
    EXPECT_TRUE(ParseOnOff("ON", flag));
}

} // namespace
