/*
 * Puts windows around a phonebook conversion: one dialog edits two path strings that belong to its
 * caller, another shows a running conversion, and a host class turns the engine's calls into both.
 * Begin creates the status window, Progress moves its meter and End takes it down. The pointer
 * status_ links the three: while it is null, Progress and End do nothing.
 */
#include "ports/fon_convert_dialogs.h"

#include "app/res_strings.h"
#include "platform/ui/application.h"

namespace qdc {

namespace {
constexpr uint16_t kStrError = 1;
constexpr uint16_t kStrExists = 33;
constexpr uint16_t kStrQuestion = 37;
constexpr uint16_t kAskTemplate = 171;
constexpr size_t kPathLength = 80;
constexpr uint32_t kTickMs = 55;
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TFonConvertDialog, TCenterDialog)
    EV_COMMAND(IDOK, CmOk),
END_RESPONSE_TABLE;
// clang-format on

TFonConvertDialog::TFonConvertDialog(TWindow* parent, std::string& source, std::string& target)
    : TCenterDialog(parent, 200), source_(source), target_(target) {}

void TFonConvertDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    SendDlgItemMessage(101, EM_LIMITTEXT, kPathLength, 0);
    SendDlgItemMessage(102, EM_LIMITTEXT, kPathLength, 0);
    SetDlgItemText(101, source_.c_str());
    SetDlgItemText(102, target_.c_str());
}

// Writes through the references, so both strings must outlive the dialog, and leaving it another
// way keeps their old values.
void TFonConvertDialog::CmOk() {
    source_ = GetDlgItemText(101);
    target_ = GetDlgItemText(102);
    CloseWindow(IDOK);
}

TConvertStatusDialog::TConvertStatusDialog(TWindow* parent)
    : TCenterDialog(parent, 201), meter_(new TMeterControl(this, 104)) {}

TFonConvertUi::~TFonConvertUi() {
    // Covers a conversion that ended without its own End call; otherwise the status window would
    // outlast its host.
    End();
}

void TFonConvertUi::Error(const std::string& text) {
    ShowMessageBox(owner_, text.c_str(), LoadResString(kStrError), MB_OK);
}

TExistingTarget TFonConvertUi::AskExisting(const std::string& target, bool append) {
    const std::string text = FormatResString(kStrExists, target);
    auto* box = new TMessageBox(owner_, text.c_str(), LoadResString(kStrQuestion),
                                MessageBoxIcon(MB_ICONQUESTION), kAskTemplate);
    (void)append; // the box offers both, whichever the caller proposed
    // Any answer but Yes or No counts as cancel, so an existing file is replaced only on an
    // explicit Yes.
    switch (ExecDialog(box)) {
    case IDYES:
        return TExistingTarget::kReplace;
    case IDNO:
        return TExistingTarget::kAppend;
    default:
        return TExistingTarget::kCancel;
    }
}

void TFonConvertUi::Begin(const std::string& source, const std::string& target,
                          const std::string& label) {
    status_ = new TConvertStatusDialog(owner_);
    status_->Create();
    status_->SetDlgItemText(101, source.c_str());
    status_->SetDlgItemText(102, target.c_str());
    status_->SetDlgItemText(103, label.c_str());
    status_->Show(SW_SHOW);
    status_->UpdateWindow();
    WaitDispatchingMessages(3 * kTickMs);
}

void TFonConvertUi::Progress(int percent) {
    if (status_) {
        status_->Meter()->SetMeterValue(percent);
        status_->UpdateWindow();
    }
}

void TFonConvertUi::End() {
    if (!status_)
        return;
    // Keeps the last state on view for 12 * 55 = 660 ms while messages are still dispatched.
    WaitDispatchingMessages(12 * kTickMs);
    status_->Destroy();
    delete status_;
    status_ = nullptr;
}

} // namespace qdc
