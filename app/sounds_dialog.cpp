/*
 * Shows the sound events in a list, one row per event, and lets the user assign, play and clear
 * their files. The index of the selected row is used directly as the event number, so the rows
 * must stay in event order. Edits go straight to the shared table in memory and the row is
 * rebuilt; the INI file is written when the window is cleaned up. The file chooser works on the
 * caller's data block, from which the picked name is read after OK.
 */
#include "app/sounds_dialog.h"

#include "app/res_strings.h"
#include "app/sound_events.h"
#include "platform/media/sound.h"
#include "platform/sys/host_files.h"

namespace {
constexpr int kList = 101;
constexpr uint16_t kStrSelectToChange = 814;
constexpr uint16_t kStrClearThis = 815;
constexpr uint16_t kStrSelectToClear = 816;
constexpr uint16_t kStrWavFilter = 405;
constexpr uint16_t kStrQuestion = 506;
constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrNotSaved = 9200;
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TSoundsDialog, TCloseDialog)
    EV_COMMAND(102, CmChange),
    EV_CHILD_NOTIFY(kList, LBN_DBLCLK, CmChange),
    EV_COMMAND(103, CmTest),
    EV_COMMAND(104, CmClear),
END_RESPONSE_TABLE;
// clang-format on

TSoundsDialog::TSoundsDialog(TWindow* parent) : TCloseDialog(parent, 148, 553) {}

void TSoundsDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    LoadSoundNames();
    // In dialog units, not pixels; it lines up the file names behind the tab that SoundEventLine
    // puts after the key.
    const int tabStop = 80;
    SendDlgItemMessage(kList, LB_SETTABSTOPS, 1, LPARAM(&tabStop));
    for (int n = 0; n < kSoundEventCount; ++n)
        SendDlgItemMessage(kList, LB_ADDSTRING, 0, LPARAM(SoundEventLine(n).c_str()));
}

void TSoundsDialog::CleanupWindow() {
    // The dialog has no Cancel: what was changed is kept when it closes.
    saved_ = SaveSoundNames();
    if (!saved_)
        ShowMessageBox(Parent(), LoadResString(kStrNotSaved), LoadResString(kStrError), 0x30);
    TCloseDialog::CleanupWindow();
}

// LB_GETCURSEL gives LB_ERR, a negative value, when no row is selected; that becomes -1, which the
// commands test for.
int TSoundsDialog::Selected() {
    const LRESULT sel = SendDlgItemMessage(kList, LB_GETCURSEL);
    return sel >= 0 && sel < kSoundEventCount ? int(sel) : -1;
}

void TSoundsDialog::RefreshLine(int n) {
    // A list box has no message to change a row's text, so the row is deleted and inserted again
    // at the same index. Deleting it loses the selection, which is set again so that the next
    // command acts on the same event.
    SendDlgItemMessage(kList, LB_DELETESTRING, WPARAM(n));
    SendDlgItemMessage(kList, LB_INSERTSTRING, WPARAM(n), LPARAM(SoundEventLine(n).c_str()));
    SendDlgItemMessage(kList, LB_SETCURSEL, WPARAM(n));
}

void TSoundsDialog::CmChange() {
    const int n = Selected();
    if (n < 0) {
        ShowMessageBox(this, LoadResString(kStrSelectToChange), LoadResString(kStrInfo), 0);
        return;
    }
    const std::string& current = SoundEventFile(n);
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrWavFilter),
                                nullptr, hostfs::DirectoryPart(current).c_str(), "wav");
    data.FileName = current;
    if (ExecDialog(new TSoundFileDialog(this, data)) != IDOK)
        return;
    // Kept as the host spells it: file names are case-sensitive here.
    SetSoundEventFile(n, data.FileName);
    RefreshLine(n);
}

// Plays from the table in memory, so a file just chosen can be heard before it is saved.
void TSoundsDialog::CmTest() {
    const int n = Selected();
    if (n >= 0)
        PlaySoundEvent(n, SND_ASYNC);
}

void TSoundsDialog::CmClear() {
    const int n = Selected();
    if (n < 0) {
        ShowMessageBox(this, LoadResString(kStrSelectToClear), LoadResString(kStrInfo), 0);
        return;
    }
    if (ShowMessageBox(this, LoadResString(kStrClearThis), LoadResString(kStrQuestion), 4) != IDYES)
        return;
    // The empty name silences the event at once; its key is deleted from the INI file when the
    // dialog closes.
    SetSoundEventFile(n, "");
    RefreshLine(n);
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TSoundFileDialog, TFileChooserDialog)
    EV_COMMAND(101, CmTest),
END_RESPONSE_TABLE;
// clang-format on

TSoundFileDialog::TSoundFileDialog(TWindow* parent, TData& data)
    : TFileChooserDialog(parent, 149, data, nullptr, 553) {}

std::string TSoundFileDialog::TestFile() const {
    const std::string name = GetDlgItemText(1152);
    return name.empty() ? std::string() : FullPath(name);
}

void TSoundFileDialog::CmTest() {
    // By its full path: the name alone would be looked for in the current directory.
    PlayWaveFileAsync(TestFile());
}
