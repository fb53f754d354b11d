/*
 * Takes the program from its splash window to its exit. The Init methods load the settings, build
 * the frame around its client, then start the session and act on the command line; each relies on
 * what the earlier ones set up. Problems met on the way are shown in message boxes and start-up
 * goes on. Keys pass through ProcessAppMsg, where the shell client gets the first chance at them.
 * TermInstance releases the port and printer, and the splash goes at the first idle call or,
 * failing that, in the destructor.
 */
#include "app/zevlin_app.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/activity_log.h"
#include "app/bor_printer.h"
#include "app/device_binding.h"
#include "app/dialog_base.h"
#include "app/loading_box.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/shell_client.h"
#include "app/sound_events.h"
#include "app/window_position.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "platform/ui/dialog.h"
#include "platform/ui/validators.h"
#include "ports/abstract_port.h"

namespace {

constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrConfigWrongSize = 9002;
constexpr uint16_t kStrConfigNotWritten = 9003;
constexpr uint16_t kStrConfigUnreadable = 9004;
constexpr uint16_t kStrDefaultsDoNotFit = 9005;
constexpr uint16_t kStrLogNotOpened = 9006;
constexpr uint16_t kStrConfigRepaired = 9007;
constexpr uint16_t kStrMacrosRepaired = 9008;
constexpr uint16_t kStrFolderNotCreated = 9009;

// A validator that refuses an input says why in the program's own message box.
void ShowValidatorError(TWindow* owner, const std::string& message) {
    ShowMessageBox(owner, message.c_str(), LoadResString(kStrError), MB_ICONEXCLAMATION);
}

// F1 in a dialog asks the dialog for help, as its Help button does.
bool HelpKeyHook(int code, TMsg& msg) {
    if (code != MSGF_DIALOGBOX || msg.message != WM_KEYDOWN || msg.wParam != VK_F1)
        return false;
    // Climbs from the control that has the key to the nearest enclosing dialog. The command is
    // posted, so it runs after this key has been dealt with.
    for (TWindow* w = TWindow::FromHandle(msg.hwnd); w; w = w->Parent()) {
        if (dynamic_cast<TDialog*>(w)) {
            w->PostMessage(WM_COMMAND, 998, MakeCommandLParam(nullptr, 0));
            break;
        }
    }
    // False even when help was asked for, so the key still takes its usual path.
    return false;
}

// The resource text is the format string: it may hold at most two %s, filled in the order a, b. A
// text with one ignores b, and the result is cut at 2047 characters.
void Report(uint16_t textId, uint16_t captionId, const std::string& a, const std::string& b = "") {
    char text[2048];
    std::snprintf(text, sizeof text, LoadResString(textId), a.c_str(), b.c_str());
    ShowMessageBox(nullptr, text, LoadResString(captionId), 0x30);
}

std::string JoinNames(const std::vector<std::string>& names) {
    std::string all;
    for (const std::string& n : names)
        all += (all.empty() ? "" : ", ") + n;
    return all;
}

// Tells the user once what went wrong with the settings file at start-up.
void ReportConfigLoad(const TConfigLoadResult& r) {
    // The status and the two lists are independent, so one load can bring up to three messages. A
    // status not named below says nothing.
    const std::string path = ConfigFilePath();
    switch (r.status) {
    case TConfigLoadStatus::WrongSize:
        Report(kStrConfigWrongSize, kStrWarning, path, std::to_string(r.size));
        break;
    case TConfigLoadStatus::CreatedNotWritable:
        Report(kStrConfigNotWritten, kStrError, path, std::strerror(r.error));
        break;
    case TConfigLoadStatus::Unreadable:
        Report(kStrConfigUnreadable, kStrError, path, std::strerror(r.error));
        break;
    default:
        break;
    }
    if (!r.unfitDefaults.empty())
        Report(kStrDefaultsDoNotFit, kStrWarning, JoinNames(r.unfitDefaults));
    if (!r.repaired.empty())
        Report(kStrConfigRepaired, kStrWarning, path, JoinNames(r.repaired));
}

} // namespace

TZevlin::TZevlin(int argc, char** argv) : TApplication("ZevlinPro", argc, argv) {
    CurrentEntryPosition() = -1;
    ConnectSpeed() = -1;
    SetMsgFilterHook(HelpKeyHook);
    SetValidatorErrorProc(ShowValidatorError);
}

TZevlin::~TZevlin() {
    // Both callbacks were installed by the constructor and are taken out here, so neither is
    // called once the application is gone.
    RemoveMsgFilterHook(HelpKeyHook);
    SetValidatorErrorProc(nullptr);
    if (splash_)
        DestroyLoadingBox(splash_);
}

void TZevlin::InitApplication() {
    TApplication::InitApplication();
    // The start directory comes first because ProgramIniPath is built from it. LoadConfig in turn
    // precedes every use of Settings().Config below.
    InitStartDir();
    SetCommProfilePath(ProgramIniPath());
    ReportConfigLoad(LoadConfig());
    const TZevlinConfig& c = Settings().Config;
    for (const TFolderFailure& f : CreateDefaultFolders())
        Report(kStrFolderNotCreated, kStrWarning, f.path, std::strerror(f.error));
    if (c.LogAutostart) {
        const std::string log = FieldString(c.LogFile);
        // On failure errno is read right after Open; a call put between them could overwrite the
        // reason.
        if (!Log().Open(log))
            Report(kStrLogNotOpened, kStrError, log, std::strerror(errno));
    }
}

TWindow* TZevlin::MakeClientWindow() {
    return new TWindow(nullptr);
}

void TZevlin::InitMainWindow() {
    TWindow* client = MakeClientWindow();
    // ReadWindowPosition compares a frame's client with this pointer, so it is set before the
    // frame is made.
    SetTerminalWindow(client);
    auto* frame = new TMainFrame("ZevlinPro", client);
    SetHelpOwner(frame);
    SetMainWindow(frame);
}

void TZevlin::InitInstance() {
    TApplication::InitInstance();
    WritePrivateProfileString("General", "Program", hostfs::ProgramPath().c_str(),
                              ProgramIniPath().c_str());
    // The session starts (the modem's initialisation, the device in the status bar) before
    // the command line dials, so that the initialisation reaches the modem, not the system
    // called.
    if (TShellClient* client = ShellClient())
        client->StartSession();
    RunCommandLine();
    const std::string macros = FieldString(Settings().Config.MacroFile);
    std::vector<std::string> emptied;
    // The names of emptied macros are collected during the load and reported together in one
    // message.
    LoadMacroFile(macros, &emptied);
    if (!emptied.empty())
        Report(kStrMacrosRepaired, kStrWarning, macros, JoinNames(emptied));
    PlaySoundEvent(kSoundStartup, SND_ASYNC);
    if (TFrameWindow* f = GetMainWindow())
        f->UpdateWindow();
    // Allocated here and deleted in TermInstance.
    SetPrinter(new TBorPrinter);
    if (Settings().Config.PhonebookAtStartup)
        if (TShellClient* client = ShellClient())
            client->OpenPhonebookWindow();
}

int TZevlin::TermInstance(int status) {
    Log().LogEvent(0);
    CurrentPort().reset();
    delete Printer();
    // The pointer is cleared so that Printer() does not hand out the deleted object during the
    // rest of the shutdown.
    SetPrinter(nullptr);
    return TApplication::TermInstance(status);
}

bool TZevlin::IdleAction(long idleCount) {
    if (splash_) {
        DestroyLoadingBox(splash_);
        // Cleared so that later idle calls skip this and the destructor does not delete the splash
        // again.
        splash_ = nullptr;
    }
    return TApplication::IdleAction(idleCount);
}

void TZevlin::RunCommandLine() {
    // A file name, optionally a selector; the extension says what the file is.
    if (argc() < 2 || !argv()[1])
        return;
    const std::string name = argv()[1];
    const char* selector = argc() > 2 ? argv()[2] : nullptr;
    std::string ext = hostfs::ExtensionPart(name);
    // Lower case lets BOOK.GRP match "grp". The cast matters because tolower is undefined for
    // negative char values.
    for (char& c : ext)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    TShellClient* client = ShellClient();
    if (!client)
        return;
    // For home.grp the client is given home.phn with the group flag set. The selector stays null
    // when there was no second argument.
    if (ext == "phn" || ext == "grp") {
        // A group file lives beside its phonebook of the same name.
        client->DialFromCommandLine(ext == "grp" ? hostfs::ForceExtension(name, "phn") : name,
                                    selector, ext == "grp");
        return;
    }
    // Any other extension is ignored without a message.
    if (ext != "scr" && ext != "scc")
        return;
    const std::string folder = FieldString(Settings().Config.ScriptDir);
    // The name is used as given if that file exists or no script folder is set. Otherwise
    // login.scr with the folder scripts becomes login.scr inside scripts.
    const std::string path =
        hostfs::FileExists(name) || folder.empty() ? name : hostfs::JoinPath(folder, name);
    client->RunScriptFile(path);
}

bool TZevlin::ProcessAppMsg(TMsg& msg) {
    // The client sees the key before the F1 test, so a key it takes, F1 included, goes no further.
    // The high word of lParam carries the scan code and key flags.
    if (TShellClient* client = ShellClient();
        client && (msg.message == WM_KEYDOWN || msg.message == WM_SYSKEYDOWN) &&
        client->ShellKeyDown(uint16_t(msg.wParam), HIWORD(msg.lParam),
                             msg.message == WM_SYSKEYDOWN))
        return true;
    if (msg.message == WM_KEYDOWN && msg.wParam == VK_F1) {
        // F1 outside a dialog asks the nearest frame for its help.
        for (TWindow* w = TWindow::FromHandle(msg.hwnd); w; w = w->Parent()) {
            // The dialog test comes before the frame test: F1 inside a dialog stops the climb here
            // and is left to HelpKeyHook, so the frame behind it does not open its help too.
            if (dynamic_cast<TDialog*>(w))
                break;
            if (dynamic_cast<TFrameWindow*>(w)) {
                w->PostMessage(WM_COMMAND, 998, MakeCommandLParam(nullptr, 0));
                return true;
            }
        }
    }
    return TApplication::ProcessAppMsg(msg);
}

TLoadingBox* CreateLoadingBox() {
    auto* box = new TLoadingBox;
    box->Create();
    box->Show(SW_SHOW);
    // Paints at once, as the message loop is not running yet.
    box->UpdateWindow();
    return box;
}

void DestroyLoadingBox(TLoadingBox* box) {
    if (!box)
        return;
    box->Destroy();
    delete box;
}

int RunApplication(TZevlin& app) {
    // From here the application owns the splash and destroys it.
    app.SetSplash(CreateLoadingBox());
    return app.Run();
}
