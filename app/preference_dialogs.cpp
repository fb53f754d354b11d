/*
 * Edits groups of settings in dialogs whose controls are tied to the configuration by a transfer
 * buffer. Each constructor creates its controls and then passes the first field of a run in the
 * configuration; browse buttons only fill the edits. The emulation picker works differently,
 * through a pointer from its caller. None of the dialogs writes the settings file: that is left to
 * the code that runs them, for which SaveConfigReported offers a save with an error message.
 */
#include "app/preference_dialogs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "app/browse.h"
#include "app/dialog_controls.h"
#include "app/res_strings.h"
#include "app/settings.h"

namespace {
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrSaveFailed = 9101;
// Emulation numbers run from 0 to 33.
constexpr int kEmulationCount = 34;
} // namespace

// ---------------------------------------------------------------------------------------
// Path Definitions

DEFINE_RESPONSE_TABLE1(TPathPreferenceDialog, THelpDialog)
EV_COMMAND_AND_ID(108, CmEditButton), EV_COMMAND_AND_ID(109, CmEditButton),
    EV_COMMAND_AND_ID(110, CmEditButton), EV_COMMAND_AND_ID(111, CmEditButton), END_RESPONSE_TABLE;

TPathPreferenceDialog::TPathPreferenceDialog(TWindow* parent) : THelpDialog(parent, 125, 539) {
    new TPathEdit(this, 101, 66);
    new TPathEdit(this, 102, 66);
    new TPathEdit(this, 103, 66);
    new TPathEdit(this, 104, 66);
    // The buffer starts at DownloadDir and runs on through the fields after it, one per control in
    // order of creation. The controls, their lengths and the layout of the configuration must
    // therefore change together.
    SetTransferBuffer(Settings().Config.DownloadDir);
}

// Button 110, for example, gives edit 110 - 7 = 103 and title 529 + 110 - 108 = 531.
void TPathPreferenceDialog::CmEditButton(UINT id) {
    // Buttons 108 to 111 choose the folders of edits 101 to 104 (titles 529 to 532).
    BrowseDirectory(this, int(id) - 7, LoadResString(uint16_t(529 + id - 108)));
}

// ---------------------------------------------------------------------------------------
// File Definitions

DEFINE_RESPONSE_TABLE1(TFilePreferenceDialog, THelpDialog)
EV_COMMAND_AND_ID(111, CmEditButton), EV_COMMAND_AND_ID(112, CmEditButton),
    EV_COMMAND_AND_ID(113, CmEditButton), EV_COMMAND_AND_ID(114, CmEditButton), END_RESPONSE_TABLE;

TFilePreferenceDialog::TFilePreferenceDialog(TWindow* parent) : THelpDialog(parent, 126, 527) {
    new TEdit(this, 101, 80);
    new TEdit(this, 102, 80);
    new TEdit(this, 103, 80);
    new TEdit(this, 104, 80);
    // Created ahead of check boxes 105 and 106 despite its higher id: the order follows the
    // transfer buffer, not the ids.
    new TEdit(this, 107, 80);
    new TCheckBox(this, 105);
    new TCheckBox(this, 106);
    SetTransferBuffer(Settings().Config.ScreenTrapFile);
}

void TFilePreferenceDialog::CmEditButton(UINT id) {
    struct TChoice {
        int edit;
        uint16_t title, filter;
    };
    static const TChoice choices[] = {
        {101, 533, 407}, {102, 534, 408}, {103, 525, 406}, {104, 535, 409}};
    // The response table sends only buttons 111 to 114 here, which keeps the index within 0 to 3.
    // Button 113 gives index 2: edit 103, title 525, filter 406. A further button needs a row in
    // both tables.
    const TChoice& c = choices[id - 111];
    // Both texts are held at once: the title is copied before the filter is loaded.
    const std::string title = LoadResString(c.title);
    BrowseFile(this, c.edit, title.c_str(), LoadResString(c.filter));
}

// ---------------------------------------------------------------------------------------
// Executable Programs

DEFINE_RESPONSE_TABLE1(TProgramPreferenceDialog, THelpDialog)
EV_COMMAND_AND_ID(112, CmEditButton), EV_COMMAND_AND_ID(113, CmEditButton),
    EV_COMMAND_AND_ID(114, CmEditButton), EV_COMMAND_AND_ID(115, CmEditButton), END_RESPONSE_TABLE;

TProgramPreferenceDialog::TProgramPreferenceDialog(TWindow* parent)
    : THelpDialog(parent, 127, 523) {
    new TEdit(this, 101, 9);
    new TPathEdit(this, 102, 66);
    new TRadioButton(this, 103);
    new TRadioButton(this, 104);
    // The second program repeats the layout of the first: name, folder, then two radio buttons.
    new TEdit(this, 105, 9);
    new TPathEdit(this, 106, 66);
    new TRadioButton(this, 107);
    new TRadioButton(this, 108);
    SetTransferBuffer(Settings().Config.ViewerName);
}

void TProgramPreferenceDialog::CmEditButton(UINT id) {
    switch (id) {
    case 112:
        ChooseProgram(this, 101, LoadResString(536));
        break;
    case 113:
        BrowseDirectory(this, 102, LoadResString(537));
        break;
    case 114:
        ChooseProgram(this, 105, LoadResString(538));
        break;
    // Only button 115 gets here, as the response table routes no other id.
    default:
        BrowseDirectory(this, 106, LoadResString(539));
        break;
    }
}

// ---------------------------------------------------------------------------------------
// Fax Options

DEFINE_RESPONSE_TABLE1(TFaxSendPreferenceDialog, THelpDialog)
EV_COMMAND_AND_ID(107, CmEditButton), EV_COMMAND_AND_ID(108, CmEditButton), END_RESPONSE_TABLE;

TFaxSendPreferenceDialog::TFaxSendPreferenceDialog(TWindow* parent)
    : THelpDialog(parent, 128, 524) {
    new TEdit(this, 101, 80);
    new TEdit(this, 103, 21);
    new TEdit(this, 104, 21);
    new TRadioButton(this, 105);
    new TRadioButton(this, 106);
    // Edit 102 comes last, after the radio buttons, because its field is the last one in the
    // transfer buffer.
    new TPathEdit(this, 102, 80);
    SetTransferBuffer(Settings().Config.CoverSheetFile);
}

void TFaxSendPreferenceDialog::CmEditButton(UINT id) {
    if (id == 107) {
        // Copied before the next LoadResString call, as in the file dialog, since both texts are
        // needed at once.
        const std::string title = LoadResString(540);
        BrowseFile(this, 101, title.c_str(), LoadResString(417));
    } else {
        BrowseDirectory(this, 102, LoadResString(541));
    }
}

// ---------------------------------------------------------------------------------------
// Phonebook Options

DEFINE_RESPONSE_TABLE1(TPhonebookOptionsDialog, THelpDialog)
EV_COMMAND_AND_ID(140, CmEditButton), END_RESPONSE_TABLE;

TPhonebookOptionsDialog::TPhonebookOptionsDialog(TWindow* parent) : THelpDialog(parent, 172, 540) {
    new TEdit(this, 101, 80);
    new TCheckBox(this, 102);
    SetTransferBuffer(Settings().Config.DefaultPhonebook);
}

void TPhonebookOptionsDialog::CmEditButton(UINT) {
    const std::string title = LoadResString(542);
    BrowseFile(this, 101, title.c_str(), LoadResString(411));
}

// ---------------------------------------------------------------------------------------
// Select Emulation

DEFINE_RESPONSE_TABLE1(TSelectEmulationDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), EV_CHILD_NOTIFY(101, LBN_DBLCLK, EvListDblClk), END_RESPONSE_TABLE;

TSelectEmulationDialog::TSelectEmulationDialog(TWindow* parent, uint16_t* emulation)
    : THelpDialog(parent, 150, 549), emulation_(emulation), list_(new TListBox(this, 101)) {}

void TSelectEmulationDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    char name[256];
    // Names are added in number order, so a list index is the emulation number itself. CmOk and
    // the preselection rely on this, and a sorted list would break both.
    for (int n = 0; n < kEmulationCount; ++n) {
        GetEmulationDisplayName(name, sizeof name, n);
        list_->AddString(name);
    }
    if (emulation_)
        list_->SetSelIndex(*emulation_);
}

void TSelectEmulationDialog::CmOk() {
    const int sel = list_->GetSelIndex();
    // With nothing selected the dialog stays open and the caller's value is untouched.
    if (sel < 0)
        return;
    if (emulation_)
        *emulation_ = uint16_t(sel);
    CloseWindow(IDOK);
}

void TSelectEmulationDialog::EvListDblClk() {
    // A double click takes the same path as OK, including the check for a selection.
    CmOk();
}

// ---------------------------------------------------------------------------------------

bool SaveConfigReported(TWindow* parent) {
    if (SaveConfig())
        return true;
    // Taken at once, because loading the text or building the path could overwrite errno.
    const int err = errno;
    char text[600];
    // The resource text is the format and must hold two %s, first for the path and then for the
    // reason. A message longer than the buffer is cut at 599 characters.
    std::snprintf(text, sizeof text, LoadResString(kStrSaveFailed), ConfigFilePath().c_str(),
                  std::strerror(err));
    ShowMessageBox(parent, text, LoadResString(kStrError), MB_OK | MB_ICONHAND);
    return false;
}
