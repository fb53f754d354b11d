// The library's entry points, its F1 hook and the new settings file.
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/sys/resources.h"
#include "platform/ui/application.h"
#include "ports/fon_convert_dialogs.h"
#include "ports/quick_config.h"
#include "ports/zwqdc.h"

extern const TResourceModule gZwqdcResources;

namespace {

// A flag, not a count: repeated installs add the hook once, and one removal takes it away however
// many installs came before.
bool gHookInstalled = false;

bool LibraryHook(int code, TMsg& msg) {
    return MsgFilter(code, 0, &msg) != 0;
}

// The library's dialogs and strings come from its own resources while its code runs.
class TLibraryModuleScope {
public:
    // The previous module is remembered rather than assumed, so nested scopes unwind correctly and
    // early returns restore it too.
    TLibraryModuleScope() : previous_(CurrentResourceModule()) {
        SetResourceModule(&gZwqdcResources);
    }
    ~TLibraryModuleScope() { SetResourceModule(previous_); }

private:
    const TResourceModule* previous_;
};

// A null text leaves the field alone. For an 80-byte field 79 characters fit and 80 do not,
// because the terminator needs a place.
template <size_t N> void StoreIfFits(char (&field)[N], const char* text) {
    // A path that does not fit would name another file: the field keeps its value.
    if (text && std::strlen(text) < N)
        std::snprintf(field, N, "%s", text);
}

// Runs at unload even if WEP was already called; the second removal finds the flag false and does
// nothing.
__attribute__((destructor)) void LibraryExit() {
    WEP(0);
}

} // namespace

int WEP(int) {
    RemoveMsgFilter();
    return 1;
}

HWND SetHelpWindowHandle(HWND window) {
    qdc::SetLibHelpWindow(window);
    return window;
}

LRESULT MsgFilter(int code, WPARAM, TMsg* msg) {
    if (!msg || code != MSGF_DIALOGBOX || msg->message != WM_KEYDOWN || msg->wParam != VK_F1)
        return 0;
    // The key message is addressed to the control with the focus, so the search climbs the parents
    // to the nearest library dialog. Under any other dialog it reaches the top and returns 0,
    // leaving F1 unhandled here.
    for (TWindow* w = TWindow::FromHandle(msg->hwnd); w; w = w->Parent()) {
        if (auto* dialog = dynamic_cast<qdc::TLibDialog*>(w)) {
            dialog->RequestHelpFromKey();
            return 1;
        }
    }
    return 0;
}

void InstallMsgFilter() {
    if (!gHookInstalled)
        SetMsgFilterHook(LibraryHook);
    gHookInstalled = true;
}

void RemoveMsgFilter() {
    if (gHookInstalled)
        RemoveMsgFilterHook(LibraryHook);
    gHookInstalled = false;
}

// The hook lives only as long as the wizard, and the resource scope is opened first so that the
// wizard's dialogs are found in the library.
int DeviceQuickConfig(TWindow* parent, TDevice& device, int templateFlag) {
    TLibraryModuleScope scope;
    InstallMsgFilter();
    const int result = qdc::RunWizard(parent, device, templateFlag);
    RemoveMsgFilter();
    return result;
}

int CreateNewCnf(HWND parent, const char* directory, const char* scriptDir, const char* uploadDir,
                 const char* downloadDir, const char* ripIconDir, const char* faxReceiveDir,
                 const char* coverSheetFile, const char* macroFile, int templateFlag) {
    std::string dir = directory ? directory : "";
    // Trailing slashes are dropped, so "/cfg//" becomes "/cfg", but a lone "/" is kept because the
    // root has no shorter name.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    const std::string prefix = hostfs::WithTrailingSlash(dir);
    // Defaults first, then the directory, then the load: LoadConfig fills in over the defaults.
    // The caller's paths must be stored after it, or the loaded values would replace them.
    ResetSettings();
    SetStartDir(dir);
    LoadConfig();
    static const char* const sounds[][2] = {
        {"RIP ALARM", "alarm.wav"}, {"RIP BEEP", "beep.wav"},     {"RIP BLIP", "blip.wav"},
        {"RIP MUSIC", "music.wav"}, {"RIP PHASER", "phaser.wav"}, {"RIP REVPHASER", "rphaser.wav"}};
    const std::string ini = prefix + "zvwin.ini";
    for (const auto& s : sounds)
        WritePrivateProfileString("Sounds", s[0], (prefix + s[1]).c_str(), ini.c_str());
    TZevlinConfig& c = Settings().Config;
    StoreIfFits(c.ScriptDir, scriptDir);
    StoreIfFits(c.UploadDir, uploadDir);
    StoreIfFits(c.DownloadDir, downloadDir);
    StoreIfFits(c.RipIconDir, ripIconDir);
    StoreIfFits(c.FaxReceiveDir, faxReceiveDir);
    StoreIfFits(c.CoverSheetFile, coverSheetFile);
    StoreIfFits(c.MacroFile, macroFile);
    // The wizard works on a scratch record, so cancelling leaves device 0 as it was loaded. The
    // settings are saved in either case, which keeps the folders stored above.
    TDevice scratch{};
    const int result = DeviceQuickConfig(TWindow::FromHandle(parent), scratch, templateFlag);
    if (result) {
        std::memcpy(&Settings().Devices[0], &scratch, sizeof scratch);
        std::snprintf(c.DefaultDevice, sizeof c.DefaultDevice, "%s", scratch.Name);
    }
    SaveConfig();
    return result;
}

int FonConvert(HWND owner, const char* source, const char* target, const char* device, int append) {
    TLibraryModuleScope scope;
    TWindow* parent = TWindow::FromHandle(owner);
    std::string from = source ? source : "";
    std::string to = target ? target : "";
    // One missing name is enough to open the dialog, which is given whatever the caller did
    // supply.
    if (from.empty() || to.empty()) {
        if (ExecDialog(new qdc::TFonConvertDialog(parent, from, to)) != IDOK)
            return 0;
    }
    qdc::TFonConvertUi ui(parent);
    return ConvertPhonebook(ui, from, to, device, append);
}
