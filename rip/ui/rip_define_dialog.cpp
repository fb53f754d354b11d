/*
 * Asks the user for one line of text and hands it back through the caller's string. The
 * constructor creates the controls, SetupWindow fills them, and CanClose checks the entry and
 * stores it, so that string must outlive the dialog.
 */
#include "rip/ui/rip_define_dialog.h"

#include <algorithm>

#include "app/res_strings.h"
#include "platform/ui/controls.h"

namespace {
constexpr int kQuestion = 101;
constexpr int kAnswer = 102;
constexpr uint16_t kStrResponseRequired = 701;
constexpr uint16_t kStrError = 502;
} // namespace

TDefineDialog::TDefineDialog(TWindow* parent, std::string question, std::string& answer,
                             int width, bool emptyAllowed)
    : TCenterDialog(parent, 146), question_(std::move(question)), answer_(answer),
      emptyAllowed_(emptyAllowed) {
    new TStatic(this, kQuestion);
    // The extra one is not room for the user: width 10 passes 11, and SetupWindow takes the one
    // off again when it cuts the starting answer. A negative width counts as 0.
    edit_ = new TEdit(this, kAnswer, unsigned(std::max(width, 0)) + 1);
}

void TDefineDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SetDlgItemText(kQuestion, question_.c_str());
    const size_t limit = edit_->GetTextLen() - 1;
    edit_->SetText(answer_.substr(0, limit).c_str());
}

// A refused empty entry keeps the dialog open and leaves the caller's string alone.
bool TDefineDialog::CanClose() {
    const std::string text = edit_->GetText();
    if (!emptyAllowed_ && text.empty()) {
        ShowMessageBox(this, LoadResString(kStrResponseRequired), LoadResString(kStrError),
                       MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    answer_ = text;
    return true;
}

bool RunRipDefineDialog(TWindow* parent, const std::string& question, std::string& answer,
                        int width, bool emptyAllowed) {
    return ExecDialog(new TDefineDialog(parent, question, answer, width, emptyAllowed)) == IDOK;
}
