// Macro texts: what the macro keys, the macro bar and mapped keys run. A text that starts
// with '@' and a command word drives the program as its menu would; any other text goes to
// the host in caret notation once "@PASSWORD" and "@USERID" are filled in.
//
// The engine knows no window: it reaches the program through TMacroHost, which the terminal
// window implements (tests record every call).
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Main menu command ids the macro commands run "as chosen from the menu".
enum : int {
    kMenuUpload = 101,
    kMenuDownload = 103,
    kMenuViewFile = 104,
    kMenuEditFile = 105,
    kMenuCapture = 106,
    kMenuPrinterToggle = 109,
    kMenuShell = 110,
    kMenuViewGif = 112,
    kMenuPhonebook = 201,
    kMenuFaxReceiveLog = 301,
    kMenuFaxAutoReceive = 302,
    kMenuFaxReceive = 303,
    kMenuFaxSend = 304,
    kMenuDeviceSelect = 401,
    kMenuDeviceFineTune = 402,
    kMenuHangup = 403,
    kMenuBreak = 404,
    kMenuXonXoff = 405,
    kMenuResetModem = 407,
    kMenuAutoAnswerOn = 408,
    kMenuAutoAnswerOff = 409,
    kMenuEmulation = 501,
    kMenuClearScreen = 505,
    kMenuSplitScreen = 506,
    kMenuScrollback = 508,
    kMenuResetEmulation = 510,
    kMenuScriptExecute = 601,
    kMenuQuicklearn = 602,
    kMenuScriptCompile = 603,
    kMenuScriptDebug = 604,
    kMenuHostScript = 605,
    kMenuScriptEdit = 606,
    kMenuHelpContents = 801,
};

// Switches the macro commands set. The first five are read back for "@X" without ON or OFF
// (which toggles); the others are only set (without ON or OFF their menu command runs).
enum class TMacroToggle {
    AddLfToCr,        // the current emulation settings
    StripHighBit,     // the current emulation settings
    Doorway,          // the main window's DOORWAY mode
    Duplex,           // the working device: on is full duplex (no local echo)
    ScrollbackRecord, // the main window's scrollback recording
    Printer,          // printer echo
    Scrollback,       // the scrollback view
    SplitScreen,
    XonXoff, // on: the port's XON/XOFF with XOFF level 6963 and XON limit 1228
};

// The current phonebook entry, as the macros use it.
struct TMacroEntry {
    std::string password;
    std::string userId;
    int protocol = 7; // protocol number of the entry's transfers
};

enum class TMacroDial { Entry, Group, Search, Manual };

// The line settings of the working device that @DEVICEFINETUNE changes (device record codes).
struct TMacroLine {
    uint16_t baudIndex = 0; // 0 110 ... 9 115200
    uint16_t parity = 0;    // 0 N, 1 O, 2 E, 3 M, 4 S
    uint16_t dataBits = 1;  // 0 seven, 1 eight
    uint16_t stopBits = 0;  // 0 one, 1 two
    bool operator==(const TMacroLine&) const = default;
};

struct TMacroCommand;

// A stretch of a macro text to send: text as written, or the value of a placeholder.
struct TMacroPiece {
    enum class EKind : uint8_t { Text, Password, UserId };
    EKind kind = EKind::Text;
    std::string text; // caret notation
};

// What the macro commands ask of the program.
class TMacroHost {
public:
    virtual ~TMacroHost() = default;

    // Queues the text through the current emulation, caret notation on.
    virtual void SendText(std::string_view text) = 0;
    // A macro text with its placeholders filled in, piece by piece (by default joined and
    // sent as one text).
    virtual void SendPieces(std::span<const TMacroPiece> pieces);
    // No transfer, dialing or fax session runs and the pump is not suspended.
    virtual bool IsIdle() = 0;
    // The current phonebook entry; false when none is current.
    virtual bool CurrentEntry(TMacroEntry& /*entry*/) { return false; }
    // A main menu command and its dialog, exactly as when chosen from the menu.
    virtual void MenuCommand(int id) = 0;

    virtual bool Toggle(TMacroToggle which) = 0;
    virtual void SetToggle(TMacroToggle which, bool on) = 0;

    // Capture: a name (re)opens the capture file with it; empty closes it.
    virtual void SetCaptureFile(const std::string& name) = 0;
    // The device of the name ("-Current-", "-Default-" or a record's name) becomes current
    // and its port is opened again.
    virtual void SelectDevice(const std::string& name) = 0;
    virtual TMacroLine WorkingLine() = 0;
    // The working device takes the line settings; its port is opened again without the
    // modem initialisation string.
    virtual void SetWorkingLine(const TMacroLine& line) = 0;
    virtual void SetEmulation(int number) = 0;
    // The main window's close request with result 0 (the can-close test decides).
    virtual void Exit() = 0;
    // The activity log: opened with the name (closing one that is open), closed, or a line
    // written to it when it is open.
    virtual void OpenLog(const std::string& name) = 0;
    virtual void CloseLog() = 0;
    virtual void StampLog(const std::string& text) = 0;
    // Transfers with a protocol number (B+ is its own start).
    virtual void StartDownload(int protocol, const std::string& name) = 0;
    virtual void StartUpload(int protocol, const std::string& file) = 0;
    virtual void StartBPlus() = 0;
    // Starts a Quicklearn recording into the script, or stops the one running.
    virtual void Quicklearn(const std::string& script) = 0;
    // Compiles a script source (with its progress box).
    virtual void CompileScript(const std::string& name) = 0;
    // Runs a script (compiling it first when needed), as the user's.
    virtual void RunScript(const std::string& name) = 0;
    // Runs a script in the debugger (compiling it with debug information first).
    virtual void DebugScript(const std::string& name) = 0;
    // The current emulation's screen trap; an empty name asks for one.
    virtual void TrapScreen(const std::string& name) = 0;
    // Starts "/bin/sh -c command" in the folder (the current directory when empty) without
    // waiting for it.
    virtual void RunShell(const std::string& command, const std::string& folder) = 0;
    // The file in the text viewer or the editor (their windows or the outside programs).
    virtual void ViewFile(const std::string& name) = 0;
    virtual void EditFile(const std::string& name) = 0;
    // The pictures the text names (a file, a pattern, or a folder and names) in the viewer.
    virtual void ViewPictures(const std::string& text) = 0;
    // Dialing: the open phonebook's entry n (from 1), the members of a group, the entries
    // that match a text, or a typed number. False when this host has no phonebook and
    // dialer (the command is then reported unavailable); true when it had them, whether or
    // not dialing started.
    virtual bool Dial(TMacroDial /*how*/, const std::string& /*what*/) { return false; }
    // The command belongs to a part of the program this host does not have.
    virtual void Unavailable(const TMacroCommand& command) = 0;

    // Folders and names of the settings record (the defaults read the settings).
    virtual std::string DownloadFolder();
    virtual std::string UploadFolder();
    virtual std::string ScriptFolder();
    virtual std::string ConfiguredLogFile();
    virtual bool FileExists(const std::string& path);
};

// One "@" command. Commands whose part of the program may be missing have missing set (what
// they need): they are only reported when the host lacks it.
struct TMacroCommand {
    const char* word;
    void (*run)(TMacroHost& host, const TMacroCommand& command, const std::string& argument);
    bool needsIdle;
    const char* missing; // null when every host has what the command needs
};

// The command table in the order searched.
std::span<const TMacroCommand> MacroCommands();

// Runs the macro text.
void ExecuteMacroText(std::string_view text, TMacroHost& host);
// Runs the text when it is an "@" command and returns true; false when it is text to send.
bool RunMacroCommand(std::string_view text, TMacroHost& host);
// The text to send: "@PASSWORD" and "@USERID" replaced by the current entry's, or removed.
std::string FillMacroPlaceholders(std::string_view text, TMacroHost& host);
// The same as pieces: the placeholders' values (empty when no entry is current) apart.
std::vector<TMacroPiece> MacroPieces(std::string_view text, TMacroHost& host);

// The text starts with the (upper-case) word, followed by a blank or the end.
bool MatchKeyword(std::string_view text, std::string_view word);
// "ON" 1, "OFF" 0, anything else the flag toggled; returns and stores the new value.
bool ParseOnOff(std::string_view text, bool& flag);
// The protocol number of the first word, -1 when it names none.
int ProtocolFromName(std::string_view text);
// The emulation number of the keyword, -1 when it names none.
int EmulationFromName(std::string_view text);
// Applies a non-empty @DEVICEFINETUNE argument ("19200,N81", ",E71" ...) to the line.
void DeviceFineTune(std::string_view text, TMacroLine& line);
