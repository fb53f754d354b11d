/*
 * Shows a question with a list of labels and returns the index of the one picked. The index
 * travels through a reference to the caller's variable, which CanClose sets when a label is
 * selected.
 */
#include "rip/ui/rip_pick_dialog.h"

#include "platform/ui/controls.h"

namespace {
constexpr int kList = 101;
constexpr int kQuestion = 102;
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TRipPickDialog, TCenterDialog)
    EV_CHILD_NOTIFY(kList, LBN_DBLCLK, EvListDblClk),
END_RESPONSE_TABLE;
// clang-format on

TRipPickDialog::TRipPickDialog(TWindow* parent, std::string question,
                               std::vector<std::string> labels, bool noCancel, int& chosen)
    : TCenterDialog(parent, 145), question_(std::move(question)), labels_(std::move(labels)),
      noCancel_(noCancel), chosen_(chosen) {
    new TStatic(this, kQuestion);
    list_ = new TListBox(this, kList);
}

void TRipPickDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetDlgItemText(kQuestion, question_.c_str());
    for (const std::string& label : labels_)
        list_->AddString(label.c_str());
    // The first label starts selected, so OK pressed at once gives index 0.
    if (!labels_.empty())
        list_->SetSelIndex(0);
    if (noCancel_)
        ::EnableWindow(GetDlgItem(IDCANCEL), false);
}

// Without a selection the dialog refuses to close with OK; with an empty label list that leaves
// only Cancel, if it is enabled.
bool TRipPickDialog::CanClose() {
    const int index = list_->GetSelIndex();
    if (index < 0)
        return false;
    chosen_ = index;
    return true;
}

// A double click ends the dialog with the same result as the OK button.
void TRipPickDialog::EvListDblClk() {
    CloseWindow(IDOK);
}

int RunRipPickDialog(TWindow* parent, const std::string& question,
                     const std::vector<std::string>& labels, bool noCancel) {
    // Starts at -1, the value that also stands for a cancelled dialog, since 0 is a valid pick.
    int chosen = -1;
    if (ExecDialog(new TRipPickDialog(parent, question, labels, noCancel, chosen)) != IDOK)
        return -1;
    return chosen;
}
