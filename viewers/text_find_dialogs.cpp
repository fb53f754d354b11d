/*
 * Runs the modeless find and replace dialogs. A search button copies the controls into the
 * window's settings and then calls the owner's FindFromDialog, which does the search itself. Each
 * change of an edit field recomputes which buttons are enabled and which one Enter presses.
 * ShowFindStatus reports an outcome over the window that asked.
 */
#include "viewers/text_find_dialogs.h"

#include "app/res_strings.h"
#include "platform/ui/controls.h"

namespace {
constexpr uint16_t kTemplateViewFind = 109, kTemplateEditFind = 117, kTemplateEditReplace = 116;
constexpr int32_t kHelpViewFind = 528, kHelpEditFind = 529, kHelpEditReplace = 544;
constexpr uint16_t kStrStatus = 552;
constexpr int kIdClose = 10;

void SetDefault(TDialog& d, int id, bool on) {
    // The last argument makes the button redraw at once in its new style.
    d.SendDlgItemMessage(id, BM_SETSTYLE, on ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, 1);
}
} // namespace

void ShowFindStatus(TWindow* over, TDialog* dialog, const char* text, uint16_t icon) {
    // Read before the dialog is disabled and the box opens, since both can move the focus.
    HWND focus = ::GetFocus();
    if (dialog)
        dialog->EnableWindow(false);
    ShowMessageBox(over, text, LoadResString(kStrStatus), MB_OK | icon);
    if (dialog)
        dialog->EnableWindow(true);
    if (TWindow* w = focus ? TWindow::FromHandle(focus) : nullptr)
        w->SetFocus();
}

// --- The viewer's Find Text --------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TViewFindDialog, THelpDialog)
    EV_COMMAND(IDOK, CmFindNext),
    EV_COMMAND(kIdClose, CmClose),
    EV_COMMAND(IDCANCEL, CmClose),
    EV_CHILD_NOTIFY(107, EN_CHANGE, TextChanged),
END_RESPONSE_TABLE;
// clang-format on

TViewFindDialog::TViewFindDialog(TWindow* parent, TFindOwner& owner, TViewFindSettings& settings)
    : THelpDialog(parent, kTemplateViewFind, kHelpViewFind), owner_(owner) {
    // The controls are created in the order of the settings' fields: text, forward, backward,
    // caseSensitive. A change to one order needs the same change to the other.
    new TEdit(this, 107, sizeof settings.text);
    new TRadioButton(this, 101);
    new TRadioButton(this, 102);
    new TCheckBox(this, 103);
    SetTransferBuffer(&settings);
}

void TViewFindDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    // The edit may already hold text from the settings, so the buttons are set once without
    // waiting for a change.
    UpdateButtons();
}

void TViewFindDialog::UpdateButtons() {
    // With an empty field Find Next is disabled and Close becomes the default, so Enter does not
    // land on a disabled button.
    const bool any = !GetDlgItemText(107).empty();
    ::EnableWindow(GetDlgItem(IDOK), any);
    SetDefault(*this, IDOK, any);
    SetDefault(*this, kIdClose, !any);
}

void TViewFindDialog::TextChanged() {
    UpdateButtons();
}

void TViewFindDialog::CmFindNext() {
    // Copied before the call, because the owner reads the settings and not the controls.
    TransferData(tdGetData);
    owner_.FindFromDialog(0);
}

// Entries not confirmed with Find Next are dropped.
void TViewFindDialog::CmClose() {
    Destroy();
}

// --- The editor's Find Text and Replace Text ----------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TEditFindDialog, THelpDialog)
    EV_COMMAND(110, CmFindNext),
    EV_COMMAND(IDOK, CmFindNext),
    EV_COMMAND(111, CmReplace),
    EV_COMMAND(112, CmReplaceAll),
    EV_COMMAND(kIdClose, CmClose),
    EV_COMMAND(IDCANCEL, CmClose),
    EV_CHILD_NOTIFY(100, EN_CHANGE, TextChanged),
    EV_CHILD_NOTIFY(101, EN_CHANGE, TextChanged),
END_RESPONSE_TABLE;
// clang-format on

TEditFindDialog::TEditFindDialog(TWindow* parent, TFindOwner& owner, TEditFindSettings& settings,
                                 bool replace)
    : THelpDialog(parent, replace ? kTemplateEditReplace : kTemplateEditFind,
                  replace ? kHelpEditReplace : kHelpEditFind),
      owner_(owner), replace_(replace) {
    // Same rule as in the viewer's dialog: creation follows the fields, with 104 to 109 covering
    // forward to entireScope. The replacement edit and its field come last, so the find layout can
    // leave it out without shifting the others.
    new TEdit(this, 100, sizeof settings.text);
    new TCheckBox(this, 102);
    new TCheckBox(this, 103);
    for (int id = 104; id <= 109; ++id)
        new TRadioButton(this, id);
    if (replace)
        new TEdit(this, 101, sizeof settings.replacement);
    SetTransferBuffer(&settings);
}

void TEditFindDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    UpdateButtons();
}

void TEditFindDialog::UpdateButtons() {
    const bool text = !GetDlgItemText(100).empty();
    // The test of replace_ comes first, as the find layout creates no control 101.
    const bool both = replace_ && text && !GetDlgItemText(101).empty();
    ::EnableWindow(GetDlgItem(110), text);
    if (replace_) {
        ::EnableWindow(GetDlgItem(111), both);
        ::EnableWindow(GetDlgItem(112), both);
        SetDefault(*this, 111, both);
    }
    // One button is the default at a time: Replace (111) when both fields are filled, Find Next
    // (110) when only the search text is, Close when there is none. In the find layout both stays
    // false, so 110 depends on the text alone.
    SetDefault(*this, 110, text && !both);
    SetDefault(*this, kIdClose, !text);
}

void TEditFindDialog::TextChanged() {
    UpdateButtons();
}

void TEditFindDialog::Run(int mode) {
    // The settings must be current before the owner searches with them.
    Store();
    owner_.FindFromDialog(mode);
}

void TEditFindDialog::CmFindNext() {
    Run(0);
}

void TEditFindDialog::CmReplace() {
    // Both layouts share one response table, so the command is ignored where there is nothing to
    // replace with.
    if (replace_)
        Run(1);
}

void TEditFindDialog::CmReplaceAll() {
    if (replace_)
        Run(2);
}

void TEditFindDialog::CmClose() {
    // Unlike the viewer's dialog, closing keeps what was entered; it has to be copied while the
    // controls still exist.
    Store();
    Destroy();
}
