// The main menu's commands that open the shell's own dialogs, the help
// and the shell; the session's commands (and their recorded statements) are its window's.
#include <cerrno>
#include <cstring>

#include "app/about_dialog.h"
#include "app/desktop_dialog.h"
#include "app/device_binding.h"
#include "app/device_dialogs.h"
#include "app/device_select_dialog.h"
#include "app/dialog_base.h"
#include "app/main_frame.h"
#include "app/preference_dialogs.h"
#include "app/protocol_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/shell_client.h"
#include "app/sounds_dialog.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/printer_device.h"

namespace {

constexpr uint16_t kStrSettingsNotSaved = 9402;
constexpr uint16_t kStrCannotStart = 9405;

// Writes the settings file after an option dialog; says so when it cannot.
void Save(TWindow* owner) {
    // A failed write is only reported: the changed settings stay in effect in memory.
    if (!SaveConfig())
        ShowErrorBox(owner, kStrSettingsNotSaved, ConfigFilePath());
}

// Without a shell client there is nobody to tell, and the call does nothing.
void DeviceChanged(bool announce) {
    if (TShellClient* c = ShellClient())
        c->DeviceChanged(announce);
}

} // namespace

void TMainFrame::CeSessionIdle(TCommandEnabler& ce) {
    TShellClient* c = ShellClient();
    // With no shell client there is no session to disturb, so the command stays enabled.
    ce.Enable(!c || c->SessionIdle());
}

void TMainFrame::CmShellToDos() {
    // The user's own terminal emulator stands in for the command shell.
    if (!StartDetachedProgram("x-terminal-emulator"))
        ShowErrorBox(this, kStrCannotStart, "x-terminal-emulator");
}

void TMainFrame::CmExit() {
    // Posted, not sent: this menu handler returns before the close is processed.
    PostMessage(WM_CLOSE);
}

void TMainFrame::CmDeviceSelect() {
    // Only a choice confirmed with OK is announced; this handler does not write the settings file
    // itself.
    if (ExecDialog(new TDeviceSelectDialog(this)) == IDOK)
        DeviceChanged(true);
}

void TMainFrame::CmPathOptions() {
    if (ExecDialog(new TPathPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmFileOptions() {
    if (ExecDialog(new TFilePreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmProgramOptions() {
    if (ExecDialog(new TProgramPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmPhonebookOptions() {
    if (ExecDialog(new TPhonebookOptionsDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmDeviceOptions() {
    // The dialog's result is ignored: settings are saved and the client is told however the dialog
    // was closed, but with announce false, unlike after a device selection.
    ExecDialog(new TDeviceDialog(this));
    Save(this);
    DeviceChanged(false);
}
void TMainFrame::CmFaxOptions() {
    if (ExecDialog(new TFaxSendPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmProtocolOptions() {
    if (ExecDialog(new TProtocolOptionsDialog(this)) == IDOK)
        Save(this);
}
void TMainFrame::CmSoundOptions() {
    // Neither the result is checked nor the settings file written here, in contrast to the other
    // option commands.
    ExecDialog(new TSoundsDialog(this));
}
void TMainFrame::CmDesktopOptions() {
    // Cancel leaves before anything is saved or redrawn. After OK the file is written first, then
    // the client is told, and last both bars follow the new settings; a bar whose setting did not
    // change is left untouched by its setter.
    if (ExecDialog(new TDesktopDialog(this)) != IDOK)
        return;
    Save(this);
    if (TShellClient* c = ShellClient())
        c->DesktopChanged();
    ShowMacroBar(Settings().Config.ShowMacroBar != 0);
    ShowControlBar(Settings().Config.ShowToolbar != 0);
}

void TMainFrame::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}
void TMainFrame::CmHelpIndex() {
    ShowHelp(HELP_CONTEXT, 12);
}
void TMainFrame::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}
void TMainFrame::CmCommandOverview() {
    ShowHelp(HELP_CONTEXT, 4001);
}
void TMainFrame::CmAbout() {
    ExecDialog(new TAboutDialog(this));
}
