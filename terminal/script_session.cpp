/*
 * Runs a compiled script as one step of the session's pump and answers the executor's calls for
 * screen, port, log and device work. Start builds the executor, RunStep gives it a slice per turn,
 * and once it no longer runs Finish shows its error or starts the script it chains to. During a
 * slice the executor comes back through CallBuiltin, Switch and SwitchChanged, which act on the
 * emulation, the port, the settings or a window hook and hand unknown numbers to the window host.
 * Typed keys and received bytes go the other way, through the Feed calls, and are read by the
 * console and comm channels made here.
 */
#include "terminal/script_session.h"

#include <algorithm>
#include <cctype>

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/printer_device.h"
#include "platform/ui/win_defs.h"
#include "ports/abstract_port.h"
#include "script/runtime/interactive_files.h"
#include "script/runtime/script_errors.h"
#include "terminal/emulation_settings.h"
#include "terminal/macro_commands.h"
#include "terminal/modem_strings.h"

namespace {

constexpr uint16_t kStrNeedsRecompile = 600;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrScriptError = 503;
constexpr uint16_t kStrCurrentDevice = 3056;
constexpr uint16_t kStrDefaultDevice = 3057;

// The sizes are compared first, so std::equal cannot read past the end of b. The casts matter
// because std::tolower is undefined for a negative char, which an accented letter can be.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The built-ins carried out here.
enum : int16_t {
    // Six of these numbers are switches, answered by Switch and SwitchChanged: kAddLfToCr,
    // kDoorway, kDuplex, kHostEcho, kStripHiBit and kTimeout. The others are cases of CallBuiltin,
    // so a new number needs its case in the matching place.
    kCls = 9,
    kColor = 10,
    kColor2 = 11,
    kCsrLin = 13,
    kHangup = 27,
    kLocate = 39,
    kPos = 49,
    kShell = 61,
    kAddLfToCr = 83,
    kAutoAnswer = 84,
    kBreak = 85,
    kCapture = 86,
    kCaptureFile = 87,
    kDevice = 100,
    kDoorway = 102,
    kDuplex = 104,
    kEmulation = 106,
    kFlushInput = 107,
    kFlushOutput = 108,
    kHostEcho = 109,
    kBuiltinLogFile = 111,
    kLogFileName = 112,
    kMouseClick = 115,
    kMsgBox = 117,
    kPrinter = 121,
    kResetEmulation = 123,
    kResetModem = 124,
    kScreen = 125,
    kScreenKind = 126,
    kSetComm = 130,
    kSetDtr = 131,
    kStamp = 134,
    kStripHiBit = 135,
    kTimeout = 138,
    kTrapScreen = 139,
    kBuiltinWaitFor = 144,
    kXonXoff = 146,
};

// A missing resource becomes an empty text, since a std::string must not be built from a null
// pointer. ScriptErrorMessage also gets this function as its text lookup.
std::string LoadString(int n) {
    const char* s = LoadResString(uint16_t(n));
    return s ? s : "";
}

} // namespace

// The session is given this object's address twice, as a step and as its script, so it must
// outlive this object; the destructor withdraws both.
TScriptSession::TScriptSession(TSession& session) : session_(session) {
    session_.AddStep(this, kStepOrderScript);
    session_.SetScript(this);
}

// The executor goes first because it was built with this object as its host. The session's script
// pointer is cleared only while it still points here, so a script object registered later keeps
// its place.
TScriptSession::~TScriptSession() {
    script_.reset();
    session_.RemoveStep(this);
    if (session_.Script() == this)
        session_.SetScript(nullptr);
}

// Drops the previous executor and its state before building the new one, so nothing the executor
// asks of its host while it is built sees values left by the last script.
bool TScriptSession::Start(const std::string& sccPath, bool userStarted,
                           std::unique_ptr<TScriptDebugger> debugger) {
    script_.reset();
    terminate_ = false;
    hostEcho_ = 0;
    timeout_ = 0;
    userStarted_ = userStarted;
    script_ = std::make_unique<TScriptExecutor>(*this, sccPath, std::move(debugger));
    // On false script_ stays set: the next RunStep skips the slice and goes to Finish, which
    // reports the error and lets the executor go.
    return script_->IsRunning();
}

void TScriptSession::Terminate() {
    // From a message loop inside one of its own built-ins (a hang-up's wait) the script
    // goes once that has returned.
    if (script_ && script_->Busy() != 0) {
        // RunStep looks at this flag after the slice and calls Terminate again, when the built-in
        // has returned and Busy() is back to zero.
        terminate_ = true;
        // A dialog's routine that runs in that loop stops too, and its dialog ends.
        script_->EndScript();
        return;
    }
    // The executor is dropped without Finish, so its error and chain name are never looked at.
    script_.reset();
    terminate_ = false;
    hostEcho_ = 0;
}

// A script that is already stopped on entry, such as one that failed to start, gets no slice and
// goes straight to Finish.
void TScriptSession::RunStep(TSession& session) {
    if (!script_)
        return;
    if (script_->IsRunning()) {
        session.Host().SetStatusPane(3, script_->GetScriptName());
        script_->RunSlice();
    }
    // The flag is tested before the ordinary end, so a terminated script cannot reach Finish and
    // show a box or chain on.
    if (terminate_)
        Terminate();
    else if (script_ && !script_->IsRunning())
        Finish();
}

// Error, detail and chain name are copied out first because they come from the executor, which is
// destroyed before the box is shown or the next script starts.
void TScriptSession::Finish() {
    const int32_t error = script_->FatalError();
    const std::string detail = script_->FatalDetail();
    const std::string chain = script_->ChainName();
    script_.reset();
    hostEcho_ = 0;
    if (error != 0) {
        session_.Notify(
            {ScriptErrorMessage(error, detail, LoadString), LoadString(kStrScriptError), MB_OK});
        // An error takes precedence over a chain name: the successor is not started.
        return;
    }
    if (chain.empty())
        return;
    const std::string next = ChainTarget(chain, FieldString(Settings().Config.ScriptDir));
    // The successor inherits userStarted_, and with it the right to use SHELL. Start also sets
    // host echo and timeout back to 0, and the first slice of the new script comes on the next
    // pump turn. A name that leads to no file ends the script without a message.
    if (!next.empty())
        Start(next, userStarted_);
}

std::string TScriptSession::ChainTarget(const std::string& name, const std::string& scriptFolder) {
    const std::string here = hostfs::ForceExtension(name, "scc");
    if (hostfs::FileExists(here))
        return here;
    if (scriptFolder.empty())
        return {};
    const std::string there = hostfs::ForceExtension(hostfs::JoinPath(scriptFolder, name), "scc");
    return hostfs::FileExists(there) ? there : std::string();
}

// A running script takes each character, wanted or not; false leaves it to the caller.
bool TScriptSession::TypedChar(uint8_t c) {
    if (!ScriptRunning())
        return false;
    script_->FeedTypedChar(char(c));
    return true;
}

// Unlike a typed character, a key is taken only when the executor says so, and the others stay
// with the caller.
bool TScriptSession::KeyDown(uint16_t virtualKey, uint16_t keyFlags) {
    return ScriptRunning() && script_->FeedKeyDown(virtualKey, keyFlags) != 0;
}

// The test is for an executor, not for a running one, so bytes are still handed over in the time
// between the script's end and its removal.
void TScriptSession::ScriptReceived(const uint8_t* bytes, int count) {
    if (script_)
        script_->FeedReceivedData(reinterpret_cast<const char*>(bytes), count);
}

// The emulation is passed as a function and not as a pointer, because EMULATION can change it
// while the channel is open. The function captures this object, so the channel must not outlive
// it.
std::unique_ptr<TAbsFile> TScriptSession::MakeConsoleChannel(TScriptExecutor& x) {
    return std::make_unique<TConsoleFile>(
        x.TypedKeys(), x.KeyNames(), [this] { return session_.Emulation(); }, hostEcho_);
}

// Reads from the executor's receive queue, the same one that kFlushInput empties.
std::unique_ptr<TAbsFile> TScriptSession::MakeCommChannel(TScriptExecutor& x) {
    return std::make_unique<TCommFile>(
        x.ReceiveQueue(), [this] { return session_.Emulation(); }, hostEcho_);
}

namespace {

// The line goes on while the script's dialog or message box runs its own loop: what the
// remote sends reaches the screen and a WAITFOR of the dialog's routines.
class TLineDuringLoop {
public:
    // Begin and end are tied to the scope, so the loop is closed on each way out, an exception
    // included. A copy would end it twice, hence no copying.
    explicit TLineDuringLoop(TSession& s) : s_(s) { s_.BeginStepLoop(); }
    ~TLineDuringLoop() { s_.EndStepLoop(); }
    TLineDuringLoop(const TLineDuringLoop&) = delete;
    TLineDuringLoop& operator=(const TLineDuringLoop&) = delete;

private:
    TSession& s_;
};

} // namespace

// The guard stays alive until the window host's dialog has returned. Without a window host the
// answer is false and result is left untouched.
bool TScriptSession::RunDialog(TScriptExecutor& x, std::string_view block, int32_t record,
                               int32_t& result) {
    if (!windowHost_)
        return false;
    TLineDuringLoop line(session_);
    return windowHost_->RunDialog(x, block, record, result);
}

// Gives the executor a 16-bit cell to read or write. Values kept elsewhere are copied into cell_,
// so a write takes effect only when SwitchChanged follows with the same number. With doorway mode
// on, cell_ becomes 1; the script writes 0, and SwitchChanged calls SetDoorwayMode(false). All
// these switches share cell_, so the pointer is good only until the next call. Null means that
// nobody knows the number.
int16_t* TScriptSession::Switch(int16_t number) {
    switch (number) {
    case kAddLfToCr:
        cell_ = EmulationSettings().AddLfToCr;
        return &cell_;
    case kStripHiBit:
        cell_ = EmulationSettings().StripHighBit;
        return &cell_;
    case kDoorway:
        cell_ = session_.DoorwayMode() ? 1 : 0;
        return &cell_;
    case kDuplex:
        cell_ = int16_t(Settings().CurrentDevice.Duplex);
        return &cell_;
    case kHostEcho:
        return &hostEcho_;
    case kTimeout:
        return &timeout_;
    default:
        return windowHost_ ? windowHost_->Switch(number) : nullptr;
    }
}

void TScriptSession::SwitchChanged(int16_t number) {
    switch (number) {
    case kAddLfToCr:
        EmulationSettings().AddLfToCr = cell_;
        session_.EmulationSettingsChanged();
        break;
    case kStripHiBit:
        EmulationSettings().StripHighBit = cell_;
        break;
    case kDoorway:
        session_.SetDoorwayMode(cell_ != 0);
        break;
    case kDuplex:
        Settings().CurrentDevice.Duplex = uint16_t(cell_);
        break;
    // Switch handed out the addresses of these two fields themselves, so the write has already
    // taken effect.
    case kHostEcho:
    case kTimeout:
        break;
    default:
        if (windowHost_)
            windowHost_->SwitchChanged(number);
        break;
    }
}

// The emulation counts columns from 0 and scripts from 1, so column 0 is reported as 1, which is
// also the answer without an emulation.
int TScriptSession::CursorColumn() {
    TEmulation* e = session_.Emulation();
    return e ? e->GetCursorCol() + 1 : 1;
}

bool TScriptSession::Carrier() {
    TAbstractPort* port = session_.Port();
    return port && port->GetDCD() != 0;
}

void TScriptSession::QuitProgram() {
    if (hooks_.quit)
        hooks_.quit();
}

// Bytes go through the emulation and not straight to the port; without an emulation they are
// dropped.
void TScriptSession::SendToRemote(std::string_view bytes) {
    if (TEmulation* e = session_.Emulation())
        for (char c : bytes)
            e->SendByte(uint8_t(c));
}

void TScriptSession::ReportNeedsRecompile(const std::string& path) {
    session_.Notify({FormatResString(kStrNeedsRecompile, path), LoadString(kStrError), MB_OK});
}

// The list is read from the ini file in the start folder at each call; no copy is kept here.
bool TScriptSession::LibraryAllowed(const std::string& library) {
    return LibraryListed(
        ReadProfileString(hostfs::JoinPath(StartDir(), "zvwin.ini"), "Scripts", "AllowedLibraries"),
        library);
}

bool TScriptSession::Shell(TScriptExecutor& x, const std::string& command) {
    // A script that came with a connection (a logon script) is the remote's to shape: it
    // may not start programs on this machine.
    if (!userStarted_)
        x.Refuse(kErrOpenFile, "SHELL starts programs only for scripts the user started "
                               "(a menu, the command line, a macro) and the scripts they chain "
                               "to; this script was not started by the user");
    // The window's hook comes first. Without it an empty command opens a terminal emulator, and
    // any other text is run as a shell command.
    bool started = false;
    if (hooks_.shell)
        started = hooks_.shell(command);
    else if (command.empty())
        started = StartDetachedProgram("x-terminal-emulator");
    else
        started = StartShellCommand(command, "");
    if (!started)
        x.RaiseScriptError(kErrOpenFile);
    return true;
}

// True means the built-in was carried out, false that it is not available here. Arguments come off
// the executor's stack last one first, and each case must pop all of its own even when there is no
// emulation or port to act on, or the next pop would find the wrong value. A built-in with a
// result pushes exactly one.
bool TScriptSession::CallBuiltin(TScriptExecutor& x, int16_t number) {
    TEmulation* e = session_.Emulation();
    TAbstractPort* port = session_.Port();
    // The screen's cell at a script's row and column (from 1), when it lies on the screen.
    auto onScreen = [e](int32_t row, int32_t col) {
        // True also proves that e is not null, so callers use e without a test of their own. On 80
        // columns, 1 to 80 pass and 0 and 81 do not.
        return e && col >= 1 && col <= e->GetColumns() && row >= 1 && row <= e->GetRows();
    };
    switch (number) {
    case kCls:
        if (e)
            e->ClearScreen();
        return true;
    case kColor:
        // The pop stands in the initializer so that it happens without an emulation too. The mask
        // keeps the colour within 0 to 15: 23 becomes 7.
        if (const int32_t f = x.PopValue(); e)
            e->SetForeground(f & 15);
        return true;
    case kColor2: {
        const int32_t b = x.PopValue();
        const int32_t f = x.PopValue();
        if (e) {
            e->SetForeground(f & 15);
            e->SetBackground(b & 15);
        }
        return true;
    }
    case kCsrLin:
        x.PushInteger(e ? e->GetCursorRow() + 1 : 1);
        return true;
    case kPos:
        x.PushInteger(CursorColumn());
        return true;
    case kLocate: {
        const int32_t col = x.PopValue();
        const int32_t row = x.PopValue();
        // A position off the screen leaves the cursor where it is. GotoXY takes the column first
        // and counts from 0, so row 5, column 10 becomes GotoXY(9, 4).
        if (onScreen(row, col))
            e->GotoXY(col - 1, row - 1);
        return true;
    }
    case kScreen:
    case kScreenKind: {
        // Only kScreenKind has a third argument, and it lies on top. A kind other than 0 asks for
        // the attribute instead of the character; off the screen the result is 0.
        const int32_t kind = number == kScreenKind ? x.PopValue() : 0;
        const int32_t col = x.PopValue();
        const int32_t row = x.PopValue();
        int32_t v = 0;
        if (onScreen(row, col))
            v = kind != 0 ? e->GetCellAttribute(col - 1, row - 1)
                          : e->GetCellChar(col - 1, row - 1);
        x.PushInteger(v);
        return true;
    }
    case kBuiltinWaitFor: {
        int32_t seconds = x.PopValue();
        const TStringRef text = x.PopString();
        // Only an omitted argument falls back to the TIMEOUT switch; a written 0 does not. With
        // TIMEOUT at 30, an omitted argument waits SecondsToTicks(30), while 0 or less passes -1
        // in place of a tick count.
        if (seconds == scriptimage::kOmittedArgument)
            seconds = timeout_;
        x.StartWaitFor(text.Text(), seconds > 0 ? SecondsToTicks(seconds) : -1);
        return true;
    }
    case kHangup:
        if (hooks_.hangup)
            hooks_.hangup();
        else
            session_.Hangup();
        return true;
    case kBreak:
        session_.SendBreak();
        return true;
    case kResetModem:
        if (port)
            SendModemString(port, FieldString(Settings().CurrentDevice.InitString).c_str());
        return true;
    case kAutoAnswer: {
        const bool on = x.PopValue() != 0;
        // The temporary string lives until the end of the whole statement, so the pointer is valid
        // during the call and no longer.
        if (port)
            SendModemString(port, on ? FieldString(Settings().CurrentDevice.AnswerOn).c_str()
                                     : FieldString(Settings().CurrentDevice.AnswerOff).c_str());
        return true;
    }
    case kSetComm: {
        const TStringRef text = x.PopString();
        if (text.Text().empty())
            return true;
        TDevice& d = Settings().CurrentDevice;
        // The line starts from the device's present values, so whatever DeviceFineTune leaves
        // alone is written back unchanged. Without a port only the stored settings change.
        TMacroLine line{d.BaudIndex, d.Parity, d.DataBits, d.StopBits};
        DeviceFineTune(text.Text(), line);
        d.BaudIndex = line.baudIndex;
        d.Parity = line.parity;
        d.DataBits = line.dataBits;
        d.StopBits = line.stopBits;
        if (port)
            ReconfigurePort(*port, d);
        session_.UpdateDeviceStatus();
        return true;
    }
    case kDevice: {
        std::string name = x.PopString().Text();
        // Scripts name these two devices by the texts in the resources, in any case;
        // SelectCurrentDevice gets the fixed names.
        if (SameIgnoringCase(name, LoadString(kStrCurrentDevice)))
            name = "-Current-";
        else if (SameIgnoringCase(name, LoadString(kStrDefaultDevice)))
            name = "-Default-";
        SelectCurrentDevice(CurrentPort(), name.c_str(), true);
        // The hook replaces both session calls, so a window that sets it has to do their work
        // itself.
        if (hooks_.deviceChanged) {
            hooks_.deviceChanged();
        } else {
            session_.PortChanged();
            session_.UpdateDeviceStatus();
        }
        return true;
    }
    case kSetDtr:
        if (const int32_t on = x.PopValue(); port)
            port->SetDTR(on != 0);
        return true;
    case kXonXoff:
        if (const int32_t on = x.PopValue(); port) {
            if (on != 0)
                port->EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
            else
                port->DisableXonXoff();
        }
        return true;
    case kFlushInput:
        if (port)
            port->FlushInput();
        // Bytes that have already reached the script are in this queue and no longer in the port;
        // without this line it would still read them after the flush.
        x.ReceiveQueue().Clear();
        return true;
    case kFlushOutput:
        if (port)
            port->FlushOutput();
        session_.ClearOutgoing();
        return true;
    case kCapture:
    case kCaptureFile: {
        std::string name;
        if (number == kCapture)
            name = x.PopValue() != 0 ? FieldString(Settings().Config.CaptureFile) : "";
        else
            name = x.PopString().Text();
        // kCapture with 0 passes an empty name, and failure is an error only when a file was
        // named.
        if (!session_.SetCaptureFile(name.c_str()) && !name.empty())
            x.RaiseScriptError(kErrOpenFile);
        return true;
    }
    case kBuiltinLogFile:
        if (x.PopValue() != 0)
            Log().Open(FieldString(Settings().Config.LogFile));
        else
            Log().Close();
        return true;
    case kLogFileName:
        Log().Open(x.PopString().Text());
        return true;
    case kStamp:
        Log().WriteLine(x.PopString().Text());
        return true;
    case kPrinter:
        session_.SetPrinter(x.PopValue() != 0);
        return true;
    case kTrapScreen:
        if (const TStringRef name = x.PopString(); e)
            e->TrapScreen(name.Text().c_str());
        return true;
    case kEmulation:
        // Numbers outside 0 to 33 are ignored without an error.
        if (const int32_t n = x.PopValue(); n >= 0 && n < 34) {
            if (hooks_.setEmulation)
                hooks_.setEmulation(int(n));
            else
                session_.SetEmulation(int(n));
        }
        return true;
    case kResetEmulation:
        if (hooks_.resetEmulation)
            hooks_.resetEmulation();
        else if (e)
            e->Reset();
        return true;
    case kMouseClick: {
        const int32_t y = x.PopValue();
        const int32_t xPos = x.PopValue();
        if (e)
            e->MouseClick(xPos, y);
        return true;
    }
    case kShell:
        // The lambda returns the text by value, so the popped reference is gone before the program
        // is started.
        return Shell(x, [&] {
            const TStringRef c = x.PopString();
            return c.Text();
        }());
    // The window host shows the box. The case is separate from the default only to keep the line
    // going meanwhile.
    case kMsgBox: {
        if (!windowHost_)
            return false;
        TLineDuringLoop line(session_);
        return windowHost_->CallBuiltin(x, number);
    }
    default:
        return windowHost_ && windowHost_->CallBuiltin(x, number);
    }
}
