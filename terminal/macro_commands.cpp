#include "terminal/macro_commands.h"

#include <cstring>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "terminal/emulation_numbers.h"

namespace {

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Upper(a[i]) != Upper(b[i]))
            return false;
    return true;
}

bool Blank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view SkipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && Blank(text[i]))
        ++i;
    return text.substr(i);
}

// The first blank-separated word of text; text moves past it and the blanks after it.
std::string_view TakeWord(std::string_view& text) {
    text = SkipBlanks(text);
    size_t end = 0;
    while (end < text.size() && !Blank(text[end]))
        ++end;
    std::string_view word = text.substr(0, end);
    text = SkipBlanks(text.substr(end));
    return word;
}

std::string_view FirstWord(std::string_view text) {
    return TakeWord(text);
}

// 1 for "ON", 0 for "OFF", -1 for anything else.
int OnOffWord(std::string_view argument) {
    std::string_view word = FirstWord(argument);
    if (SameIgnoringCase(word, "ON"))
        return 1;
    if (SameIgnoringCase(word, "OFF"))
        return 0;
    return -1;
}

bool HasFolder(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos;
}

// A name without a folder is placed in the folder.
std::string InFolder(std::string_view name, const std::string& folder) {
    if (HasFolder(name) || folder.empty())
        return std::string(name);
    return hostfs::JoinPath(folder, name);
}

// The protocol for a transfer named without one.
int DefaultProtocol(TMacroHost& host) {
    TMacroEntry entry;
    return host.CurrentEntry(entry) ? entry.protocol : 7;
}

// Reads a decimal number at the start of text (saturating); false when there is no digit.
bool ReadNumber(std::string_view& text, long& value) {
    size_t i = 0;
    value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        if (value < 1000000000L)
            value = value * 10 + (text[i] - '0');
        ++i;
    }
    text = text.substr(i);
    return i > 0;
}

using TArg = const std::string&;
using TCmd = const TMacroCommand&;

void Flag(TMacroHost& host, TMacroToggle which, TArg arg) {
    bool flag = host.Toggle(which);
    ParseOnOff(arg, flag);
    host.SetToggle(which, flag);
}

// ON and OFF set the switch; anything else runs the menu command.
void OnOffOrMenu(TMacroHost& host, TMacroToggle which, int menu, TArg arg) {
    int on = OnOffWord(arg);
    if (on < 0)
        host.MenuCommand(menu);
    else
        host.SetToggle(which, on == 1);
}

void Dial(TMacroHost& host, TCmd cmd, TMacroDial how, std::string_view what) {
    if (!host.Dial(how, std::string(what)))
        host.Unavailable(cmd);
}

void ManualDial(TMacroHost& host, TCmd cmd, std::string_view number) {
    if (!number.empty())
        Dial(host, cmd, TMacroDial::Manual, number);
}

void CmdAutoAnswer(TMacroHost& host, TCmd, TArg arg) {
    int on = OnOffWord(arg);
    if (on >= 0)
        host.MenuCommand(on ? kMenuAutoAnswerOn : kMenuAutoAnswerOff);
}

void CmdCapture(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuCapture);
    else if (OnOffWord(arg) == 0)
        host.SetCaptureFile("");
    else
        host.SetCaptureFile(arg);
}

void CmdDevice(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuDeviceSelect);
        return;
    }
    // The shown names of the two reserved devices stand for them.
    if (SameIgnoringCase(arg, LoadResString(3056)))
        host.SelectDevice("-Current-");
    else if (SameIgnoringCase(arg, LoadResString(3057)))
        host.SelectDevice("-Default-");
    else
        host.SelectDevice(arg);
}

void CmdFineTune(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuDeviceFineTune);
        return;
    }
    TMacroLine before = host.WorkingLine(), line = before;
    DeviceFineTune(arg, line);
    if (!(line == before))
        host.SetWorkingLine(line);
}

void CmdDial(TMacroHost& host, TCmd cmd, TArg arg) {
    std::string_view rest = arg;
    std::string_view word = TakeWord(rest);
    if (SameIgnoringCase(word, "ENTRY")) {
        long n;
        if (ReadNumber(rest, n) && n >= 1)
            Dial(host, cmd, TMacroDial::Entry, std::to_string(n));
    } else if (SameIgnoringCase(word, "MANUAL")) {
        ManualDial(host, cmd, rest);
    } else if (SameIgnoringCase(word, "GROUP")) {
        if (!rest.empty())
            Dial(host, cmd, TMacroDial::Group, rest);
    } else if (SameIgnoringCase(word, "SEARCH")) {
        if (!rest.empty())
            Dial(host, cmd, TMacroDial::Search, rest);
    }
}

// The file named first (placed in the folder when it names none) and the protocol after
// it, else the default; B+ is its own start.
void StartTransfer(TMacroHost& host, bool upload, std::string_view first, std::string_view rest) {
    std::string name = InFolder(first, upload ? host.UploadFolder() : host.DownloadFolder());
    int protocol = ProtocolFromName(rest);
    if (protocol < 0)
        protocol = DefaultProtocol(host);
    if (protocol == 9)
        host.StartBPlus();
    else if (upload)
        host.StartUpload(protocol, name);
    else
        host.StartDownload(protocol, name);
}

void CmdDownload(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuDownload);
        return;
    }
    std::string_view rest = arg;
    std::string_view first = TakeWord(rest);
    int protocol = ProtocolFromName(first);
    if (protocol == 9)
        host.StartBPlus();
    else if (protocol >= 0)
        host.StartDownload(protocol, host.DownloadFolder());
    else
        StartTransfer(host, false, first, rest);
}

void CmdUpload(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuUpload);
        return;
    }
    std::string_view rest = arg;
    std::string_view first = TakeWord(rest);
    StartTransfer(host, true, first, rest);
}

void CmdEmulation(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuEmulation);
        return;
    }
    int number = EmulationFromName(arg);
    if (number >= 0)
        host.SetEmulation(number);
}

void CmdLogFile(TMacroHost& host, TCmd, TArg arg) {
    int on = OnOffWord(arg);
    if (on == 1)
        host.OpenLog(host.ConfiguredLogFile());
    else if (on == 0)
        host.CloseLog();
    else if (!arg.empty())
        host.OpenLog(arg);
}

void CmdManualDial(TMacroHost& host, TCmd cmd, TArg arg) {
    ManualDial(host, cmd, arg);
}

void CmdQuicklearn(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuQuicklearn);
    else
        host.Quicklearn(arg);
}

// An existing file is taken as it is; any other name is in the scripts folder.
std::string ScriptName(TMacroHost& host, const std::string& arg) {
    if (!host.FileExists(arg) && !host.ScriptFolder().empty())
        return hostfs::JoinPath(host.ScriptFolder(), arg);
    return arg;
}

void CmdScript(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuScriptExecute);
    else
        host.RunScript(ScriptName(host, arg));
}

void CmdScriptDebug(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuScriptDebug);
    else
        host.DebugScript(ScriptName(host, arg));
}

void CmdHostScript(TMacroHost& host, TCmd, TArg) {
    host.MenuCommand(kMenuHostScript);
}

void CmdScriptCompile(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuScriptCompile);
        return;
    }
    host.CompileScript(ScriptName(host, arg));
}

void CmdShell(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuShell);
        return;
    }
    // The command runs in the folder of its program when the command names one.
    std::string_view program = FirstWord(arg);
    size_t slash = program.rfind('/');
    std::string folder;
    if (slash != std::string_view::npos)
        folder = std::string(program.substr(0, slash == 0 ? 1 : slash));
    host.RunShell(arg, folder);
}

void CmdStamp(TMacroHost& host, TCmd, TArg arg) {
    host.StampLog(arg);
}

void CmdTrapScreen(TMacroHost& host, TCmd, TArg arg) {
    host.TrapScreen(arg);
}

void CmdEdit(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuEditFile);
    else
        host.EditFile(arg);
}

void CmdView(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuViewFile);
    else
        host.ViewFile(arg);
}

void CmdViewGif(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty())
        host.MenuCommand(kMenuViewGif);
    else
        host.ViewPictures(arg);
}

void CmdScriptEdit(TMacroHost& host, TCmd, TArg arg) {
    if (arg.empty()) {
        host.MenuCommand(kMenuScriptEdit);
        return;
    }
    host.EditFile(ScriptName(host, arg));
}

void CmdUnavailable(TMacroHost& host, TCmd cmd, TArg) {
    host.Unavailable(cmd);
}

#define ZV_MENU(name, id)                                                                          \
    void name(TMacroHost& host, TCmd, TArg) {                                                      \
        host.MenuCommand(id);                                                                      \
    }
ZV_MENU(CmdBreak, kMenuBreak)
ZV_MENU(CmdCls, kMenuClearScreen)
ZV_MENU(CmdHangup, kMenuHangup)
ZV_MENU(CmdHelp, kMenuHelpContents)
ZV_MENU(CmdResetEmulation, kMenuResetEmulation)
ZV_MENU(CmdResetModem, kMenuResetModem)
#undef ZV_MENU

#define ZV_FLAG(name, which)                                                                       \
    void name(TMacroHost& host, TCmd, TArg arg) {                                                  \
        Flag(host, which, arg);                                                                    \
    }
ZV_FLAG(CmdAddLfToCr, TMacroToggle::AddLfToCr)
ZV_FLAG(CmdDoorway, TMacroToggle::Doorway)
ZV_FLAG(CmdDuplex, TMacroToggle::Duplex)
ZV_FLAG(CmdScrollbackRecord, TMacroToggle::ScrollbackRecord)
ZV_FLAG(CmdStripHighBit, TMacroToggle::StripHighBit)
#undef ZV_FLAG

#define ZV_ON_OFF(name, which, menu)                                                               \
    void name(TMacroHost& host, TCmd, TArg arg) {                                                  \
        OnOffOrMenu(host, which, menu, arg);                                                       \
    }
ZV_ON_OFF(CmdPrinter, TMacroToggle::Printer, kMenuPrinterToggle)
ZV_ON_OFF(CmdScrollback, TMacroToggle::Scrollback, kMenuScrollback)
ZV_ON_OFF(CmdSplitScreen, TMacroToggle::SplitScreen, kMenuSplitScreen)
ZV_ON_OFF(CmdXonXoff, TMacroToggle::XonXoff, kMenuXonXoff)
#undef ZV_ON_OFF

void CmdExit(TMacroHost& host, TCmd, TArg) {
    host.Exit();
}

constexpr const char* kNoDialer = "the phonebook and dialer";
constexpr const char* kNoFax = "fax";

// clang-format off
const TMacroCommand kCommands[] = {
    {"ADDLFTOCR", CmdAddLfToCr, false, nullptr},
    {"AUTOANSWER", CmdAutoAnswer, true, nullptr},
    {"BREAK", CmdBreak, false, nullptr},
    {"CAPTURE", CmdCapture, false, nullptr},
    {"CLS", CmdCls, false, nullptr},
    {"DEVICE", CmdDevice, true, nullptr},
    {"DEVICEFINETUNE", CmdFineTune, true, nullptr},
    {"DIAL", CmdDial, true, kNoDialer},
    {"DOORWAY", CmdDoorway, false, nullptr},
    {"DOWNLOAD", CmdDownload, true, nullptr},
    {"DUPLEX", CmdDuplex, false, nullptr},
    {"EDIT", CmdEdit, false, nullptr},
    {"EMULATION", CmdEmulation, false, nullptr},
    {"EXIT", CmdExit, false, nullptr},
    {"FAXAUTORECEIVE", CmdUnavailable, true, kNoFax},
    {"FAXRECEIVE", CmdUnavailable, true, kNoFax},
    {"FAXRECEIVELOG", CmdUnavailable, false, kNoFax},
    {"FAXSEND", CmdUnavailable, true, kNoFax},
    {"HANGUP", CmdHangup, false, nullptr},
    {"HELP", CmdHelp, false, nullptr},
    {"HOST", CmdHostScript, false, nullptr},
    {"LOGFILE", CmdLogFile, false, nullptr},
    {"MANUALDIAL", CmdManualDial, false, kNoDialer}, // the dialer refuses while it dials
    {"PHONEBOOK", CmdUnavailable, false, kNoDialer},
    {"PRINTER", CmdPrinter, false, nullptr},
    {"QUICKLEARN", CmdQuicklearn, false, nullptr},
    {"RESETEMULATION", CmdResetEmulation, false, nullptr},
    {"RESETMODEM", CmdResetModem, true, nullptr},
    {"SCRIPT", CmdScript, false, nullptr},
    {"SCRIPTCOMPILE", CmdScriptCompile, false, nullptr},
    {"SCRIPTDEBUG", CmdScriptDebug, false, nullptr},
    {"SCRIPTEDIT", CmdScriptEdit, false, nullptr},
    {"SCROLLBACK", CmdScrollback, false, nullptr},
    {"SCROLLBACKRECORD", CmdScrollbackRecord, false, nullptr},
    {"SHELL", CmdShell, false, nullptr},
    {"SPLITSCREEN", CmdSplitScreen, false, nullptr},
    {"STAMP", CmdStamp, false, nullptr},
    {"STRIPHIBIT", CmdStripHighBit, false, nullptr},
    {"TRAPSCREEN", CmdTrapScreen, false, nullptr},
    {"UPLOAD", CmdUpload, true, nullptr},
    {"VIEW", CmdView, false, nullptr},
    {"VIEWGIF", CmdViewGif, false, nullptr},
    {"XONXOFF", CmdXonXoff, false, nullptr},
};
// clang-format on

} // namespace

std::string TMacroHost::DownloadFolder() {
    return std::string(FieldText(Settings().Config.DownloadDir));
}

std::string TMacroHost::UploadFolder() {
    return std::string(FieldText(Settings().Config.UploadDir));
}

std::string TMacroHost::ScriptFolder() {
    return std::string(FieldText(Settings().Config.ScriptDir));
}

std::string TMacroHost::ConfiguredLogFile() {
    return std::string(FieldText(Settings().Config.LogFile));
}

bool TMacroHost::FileExists(const std::string& path) {
    return hostfs::FileExists(path);
}

std::span<const TMacroCommand> MacroCommands() {
    return kCommands;
}

bool MatchKeyword(std::string_view text, std::string_view word) {
    if (text.size() < word.size())
        return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (Upper(text[i]) != word[i])
            return false;
    return text.size() == word.size() || Blank(text[word.size()]);
}

bool ParseOnOff(std::string_view text, bool& flag) {
    int on = OnOffWord(text);
    flag = on < 0 ? !flag : on == 1;
    return flag;
}

int ProtocolFromName(std::string_view text) {
    static constexpr const char* kNames[] = {"ASCII",     "XMODEM", "XMODEMCRC", "XMODEM1K",
                                             "XMODEM1KG", "YMODEM", "YMODEMG",   "ZMODEM",
                                             "KERMIT",    "BPLUS"};
    std::string_view word = FirstWord(text);
    for (int i = 0; i < int(std::size(kNames)); ++i)
        if (SameIgnoringCase(word, kNames[i]))
            return i;
    return -1;
}

int EmulationFromName(std::string_view text) {
    return FindEmulationKeyword(FirstWord(text));
}

void DeviceFineTune(std::string_view text, TMacroLine& line) {
    static constexpr long kBauds[] = {110,  300,   1200,  2400,  4800,
                                      9600, 19200, 38400, 57600, 115200};
    text = SkipBlanks(text);
    long baud;
    if (ReadNumber(text, baud))
        for (int i = 0; i < int(std::size(kBauds)); ++i)
            if (kBauds[i] == baud)
                line.baudIndex = uint16_t(i);
    text = SkipBlanks(text);
    if (text.empty() || text[0] != ',')
        return;
    for (char c : text.substr(1)) {
        switch (Upper(c)) {
        case 'N':
            line.parity = 0;
            break;
        case 'O':
            line.parity = 1;
            break;
        case 'E':
            line.parity = 2;
            break;
        case 'M':
            line.parity = 3;
            break;
        case 'S':
            line.parity = 4;
            break;
        case '7':
            line.dataBits = 0;
            break;
        case '8':
            line.dataBits = 1;
            break;
        case '1':
            line.stopBits = 0;
            break;
        case '2':
            line.stopBits = 1;
            break;
        default:
            break;
        }
    }
}

bool RunMacroCommand(std::string_view text, TMacroHost& host) {
    if (text.empty() || text[0] != '@')
        return false;
    std::string_view rest = text.substr(1);
    for (const TMacroCommand& cmd : kCommands) {
        if (!MatchKeyword(rest, cmd.word))
            continue;
        std::string argument(SkipBlanks(rest.substr(std::strlen(cmd.word))));
        if (cmd.needsIdle && !host.IsIdle())
            return true;
        cmd.run(host, cmd, argument);
        return true;
    }
    return false;
}

std::vector<TMacroPiece> MacroPieces(std::string_view text, TMacroHost& host) {
    TMacroEntry entry;
    bool current = host.CurrentEntry(entry);
    std::vector<TMacroPiece> pieces;
    auto add = [&](TMacroPiece::EKind kind, std::string_view value) {
        if (kind == TMacroPiece::EKind::Text && !pieces.empty() &&
            pieces.back().kind == TMacroPiece::EKind::Text)
            pieces.back().text += value;
        else
            pieces.push_back({kind, std::string(value)});
    };
    size_t i = 0;
    while (i < text.size()) {
        if (text.substr(i).starts_with("@PASSWORD")) {
            add(TMacroPiece::EKind::Password, current ? entry.password : "");
            i += 9;
        } else if (text.substr(i).starts_with("@USERID")) {
            add(TMacroPiece::EKind::UserId, current ? entry.userId : "");
            i += 7;
        } else {
            add(TMacroPiece::EKind::Text, text.substr(i, 1));
            ++i;
        }
    }
    return pieces;
}

std::string FillMacroPlaceholders(std::string_view text, TMacroHost& host) {
    std::string out;
    for (const TMacroPiece& p : MacroPieces(text, host))
        out += p.text;
    return out;
}

void TMacroHost::SendPieces(std::span<const TMacroPiece> pieces) {
    std::string joined;
    for (const TMacroPiece& p : pieces)
        joined += p.text;
    SendText(joined);
}

void ExecuteMacroText(std::string_view text, TMacroHost& host) {
    if (RunMacroCommand(text, host))
        return;
    host.SendPieces(MacroPieces(text, host));
}
