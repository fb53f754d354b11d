#include "fax/fax_dialogs.h"

#include <cstdio>

#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "platform/ui/application.h"
#include "platform/ui/dc.h"
#include "ports/abstract_port.h"

namespace fax {
namespace {

enum : int {
    kIdStatus = 100,
    kIdRemote = 101,
    kIdPage = 102,
    kIdSpeed = 103,
    kIdNumber = 104,
    kIdDestination = 105,
    kIdList = 101,
    kIdView = 102,
    kIdDelete = 103,
    kIdPrint = 104,
    kIdAutoReceive = 105,
    kIdLogStatus = 106,
    kIdLogFrame = 107,
    kIdLogLabel = 108,
    kIdHeader = 109,
    kIdClose = 10,
};

enum : int { kSoundFaxReceived = 4, kSoundFaxPrinted = 6 };

TFaxFileActions* gActions = nullptr;
TFaxRcvdLogDialog* gLogDialog = nullptr;

void ErrorBox(TWindow* parent, const std::string& text) {
    ShowMessageBox(parent, text.c_str(), LoadResString(kStrCaptionError), MB_OK | MB_ICONSTOP);
}

// A new status window, or null when it could not be made.
template <class TDialogClass> std::unique_ptr<TFaxStatusView> OpenStatus(TWindow* parent) {
    auto dialog = std::make_unique<TDialogClass>(parent);
    if (!dialog->Create())
        return nullptr;
    dialog->Show(SW_SHOW);
    return dialog;
}

std::string FieldText(const char* field, size_t size) {
    return std::string(field, strnlen(field, size));
}

} // namespace

void InstallFaxMessagePump() {
    SetFaxWaitHook([] { WaitDispatchingMessages(1); });
}

// --- Progress ----------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxStatusDialog, TCenterDialog)
    EV_COMMAND(IDCANCEL, CmCancel),
    EV_WM_SYSCOMMAND,
END_RESPONSE_TABLE;
// clang-format on

void TFaxStatusDialog::ShowStatus(uint16_t stringId) {
    SetDlgItemText(kIdStatus, LoadResString(stringId));
}

void TFaxStatusDialog::ShowRemoteId(std::string_view id) {
    SetDlgItemText(kIdRemote, std::string(id).c_str());
}

void TFaxStatusDialog::ShowPage(unsigned page) {
    SetDlgItemText(kIdPage, std::to_string(page).c_str());
}

void TFaxStatusDialog::ShowSpeed(const char* text) {
    SetDlgItemText(kIdSpeed, text);
}

void TFaxStatusDialog::ShowDestination(std::string_view number, std::string_view name) {
    SetDlgItemText(kIdNumber, std::string(number).c_str());
    SetDlgItemText(kIdDestination, std::string(name).c_str());
}

void TFaxStatusDialog::EvSysCommand(UINT cmd, LPARAM lParam) {
    if ((cmd & 0xFFF0) == SC_CLOSE) {
        cancel_ = true;
        return;
    }
    TCenterDialog::EvSysCommand(cmd, lParam);
}

std::unique_ptr<TFaxStatusView> OpenFaxSendStatus(TWindow* parent) {
    return OpenStatus<TFaxSendDialog>(parent);
}

std::unique_ptr<TFaxStatusView> OpenFaxReceiveStatus(TWindow* parent) {
    return OpenStatus<TFaxRecvDialog>(parent);
}

void SetFaxFileActions(TFaxFileActions* actions) {
    gActions = actions;
}

// --- The column header -------------------------------------------------------------------

void TFaxHeaderGroup::SetupWindow() {
    TGroupBox::SetupWindow();
    SetOwnPaint(true);
}

void TFaxHeaderGroup::SetTabs(const int* tabs, int count) {
    for (int i = 0; i < 3 && i < count; ++i)
        tabs_[i] = tabs[i];
    Invalidate();
}

void TFaxHeaderGroup::Paint(TDC& dc, bool, TRect&) {
    const TRect r = GetClientRect();
    // The recessed frame of a shaded group.
    dc.FrameRect(TRect(r.left, r.top, r.right - 1, r.bottom - 1), RGB(128, 128, 128));
    dc.FrameRect(TRect(r.left + 1, r.top + 1, r.right, r.bottom), RGB(255, 255, 255));
    dc.SetBkMode(TRANSPARENT);
    const std::string titles = LoadResString(kStrFaxLogHeader);
    size_t start = 0;
    for (int column = 0; column < 4; ++column) {
        const size_t tab = titles.find('\t', start);
        const int x = 3 + (column == 0 ? 0 : tabs_[column - 1]);
        dc.TextOut(x, 3, titles.substr(start, tab == std::string::npos ? tab : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
}

// --- The receive log ---------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TFaxRcvdLogDialog, TCloseDialog)
    EV_COMMAND(kIdView, CmView),
    EV_COMMAND(kIdPrint, CmPrint),
    EV_COMMAND(kIdDelete, CmDelete),
    EV_COMMAND(kIdAutoReceive, CmAutoReceive),
    EV_COMMAND(kIdClose, CmClose),
    EV_CHILD_NOTIFY(kIdList, LBN_DBLCLK, CmView),
    EV_WM_SYSCOMMAND,
END_RESPONSE_TABLE;
// clang-format on

TFaxRcvdLogDialog* FaxReceiveLogDialog() {
    return gLogDialog;
}

TFaxRcvdLogDialog::TFaxRcvdLogDialog(TWindow* parent, bool autoReceive)
    : TCloseDialog(parent, kFaxReceiveLogTemplate, 525), autoAtStart_(autoReceive),
      list_(new TListBox(this, kIdList)), header_(new TFaxHeaderGroup(this, kIdHeader)),
      autoBox_(new TCheckBox(this, kIdAutoReceive)) {}

TFaxRcvdLogDialog::~TFaxRcvdLogDialog() {
    manager_.reset();
}

void TFaxRcvdLogDialog::SetupWindow() {
    TCloseDialog::SetupWindow();
    if (autoAtStart_)
        request_ = kStart;
    // Columns at 11, 23 and 29 average characters (4 dialog units each).
    int units[3] = {11 * 4, 23 * 4, 29 * 4};
    SendDlgItemMessage(kIdList, LB_SETTABSTOPS, 3, LPARAM(units));
    int pixels[3];
    for (int i = 0; i < 3; ++i)
        pixels[i] = DialogUnitsToPixels(units[i], 0).cx;
    header_->SetTabs(pixels, 3);
    ShowAutoReceive(false);
    log_.ScanFolder(ReceiveFolder());
    FillList();
}

void TFaxRcvdLogDialog::ShowAutoReceive(bool on) {
    autoBox_->SetCheck(on ? BST_CHECKED : BST_UNCHECKED);
    for (int id : {kIdLogStatus, kIdLogFrame, kIdLogLabel})
        ShowWindow(GetDlgItem(id), on ? SW_SHOW : SW_HIDE);
}

void TFaxRcvdLogDialog::FillList() {
    list_->ClearList();
    for (const TSuperFaxInfo& entry : log_.Entries())
        list_->AddString(FaxLogLine(entry).c_str());
}

void TFaxRcvdLogDialog::AddLogFile(const std::string& path) {
    log_.AddFile(path);
}

void TFaxRcvdLogDialog::IdleStep() {
    const TRequest request = request_;
    request_ = kNone;
    switch (request) {
    case kNone:
        if (manager_)
            manager_->Poll();
        break;
    case kStop:
        manager_.reset();
        ShowAutoReceive(false);
        break;
    case kStart:
        if (Settings().CurrentDevice.FaxCapable && CurrentPort()) {
            manager_ = std::make_unique<TAutoFaxManager>(*CurrentPort(), *this);
            ShowAutoReceive(true);
        } else {
            MessageBox(kStrNoFaxDevice);
        }
        break;
    case kClose:
        manager_.reset();
        CloseWindow(kIdClose);
        break;
    }
}

std::vector<int> TFaxRcvdLogDialog::SelectedLines() {
    return list_->GetSelIndexes();
}

void TFaxRcvdLogDialog::CmAutoReceive() {
    if (request_ != kNone)
        return;
    request_ = autoBox_->GetCheck() == BST_CHECKED ? kStop : kStart;
}

void TFaxRcvdLogDialog::EvSysCommand(UINT cmd, LPARAM lParam) {
    if ((cmd & 0xFFF0) == SC_CLOSE) {
        request_ = kClose;
        return;
    }
    TCloseDialog::EvSysCommand(cmd, lParam);
}

const std::string* TFaxRcvdLogDialog::FileForViewer() {
    const std::vector<int> lines = SelectedLines();
    if (lines.empty() || size_t(lines.front()) >= log_.Entries().size())
        return nullptr;
    if (!gActions) {
        ErrorBox(this, LoadResString(kStrFaxViewerMissing));
        return nullptr;
    }
    return &log_.Entries()[size_t(lines.front())].path;
}

void TFaxRcvdLogDialog::CmView() {
    if (const std::string* path = FileForViewer())
        gActions->View(this, *path);
}

void TFaxRcvdLogDialog::CmPrint() {
    // The sound only when printing ran.
    if (const std::string* path = FileForViewer())
        if (gActions->Print(this, *path, LoadResString(kStrFaxPrintTitle)))
            PlaySoundEvent(kSoundFaxPrinted, 1);
}

void TFaxRcvdLogDialog::CmDelete() {
    const std::vector<int> lines = SelectedLines();
    if (lines.empty())
        return;
    const char* question = LoadResString(lines.size() == 1 ? kStrFaxDeleteOne : kStrFaxDeleteMany);
    if (ShowMessageBox(this, question, LoadResString(kStrCaptionQuestion),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
        const size_t index = size_t(*it);
        if (index >= log_.Entries().size())
            continue;
        const std::string path = log_.Entries()[index].path;
        if (std::remove(path.c_str()) != 0) {
            char text[400];
            std::snprintf(text, sizeof text, LoadResString(kStrFaxDeleteFailed), path.c_str());
            ErrorBox(this, text);
            continue;
        }
        log_.Remove(index);
        SendDlgItemMessage(kIdList, LB_DELETESTRING, WPARAM(index));
    }
}

void TFaxRcvdLogDialog::MessageBox(uint16_t textId) {
    ErrorBox(this, LoadResString(textId));
}

std::unique_ptr<TFaxStatusView> TFaxRcvdLogDialog::CreateReceiveStatus() {
    return OpenFaxReceiveStatus(this);
}

bool TFaxRcvdLogDialog::SoftwareFlow() {
    return Settings().CurrentDevice.XonXoff != 0;
}

void TFaxRcvdLogDialog::ShowLogStatus(uint16_t textId) {
    SetDlgItemText(kIdLogStatus, LoadResString(textId));
}

int32_t TFaxRcvdLogDialog::FaxSpeed() {
    return FaxBaudOfDevice();
}

std::string TFaxRcvdLogDialog::LocalId() {
    return FieldText(Settings().Config.FaxNumber, sizeof Settings().Config.FaxNumber);
}

std::string TFaxRcvdLogDialog::ReceiveFolder() {
    return FieldText(Settings().Config.FaxReceiveDir, sizeof Settings().Config.FaxReceiveDir);
}

void TFaxRcvdLogDialog::PlayFaxReceived() {
    PlaySoundEvent(kSoundFaxReceived, 1);
}

void TFaxRcvdLogDialog::AddToLog(const std::string& path) {
    AddLogFile(path);
    FillList();
}

void RunFaxReceiveLog(TWindow* parent, bool autoReceive) {
    TFaxRcvdLogDialog dialog(parent, autoReceive);
    gLogDialog = &dialog;
    dialog.Execute();
    gLogDialog = nullptr;
}

bool TFaxReceiveLogStep::StepWanted(TSession&) {
    // Wanted while the log is open, also while it runs: the line is busy meanwhile.
    return gLogDialog != nullptr;
}

void TFaxReceiveLogStep::RunStep(TSession&) {
    if (running_ || !gLogDialog)
        return;
    running_ = true;
    gLogDialog->IdleStep();
    running_ = false;
}

// --- The Receive command -----------------------------------------------------------------

namespace {

class TWindowAnswerHost : public TFaxAnswerHost {
public:
    explicit TWindowAnswerHost(TWindow* parent) : parent_(parent) {}
    void MessageBox(uint16_t textId) override { ErrorBox(parent_, LoadResString(textId)); }
    std::unique_ptr<TFaxStatusView> CreateReceiveStatus() override {
        return OpenFaxReceiveStatus(parent_);
    }
    bool SoftwareFlow() override { return Settings().CurrentDevice.XonXoff != 0; }

private:
    TWindow* parent_;
};

} // namespace

bool ReceiveFaxCommand(TWindow* parent, TSession& session) {
    if (!Settings().CurrentDevice.FaxCapable || !CurrentPort()) {
        ErrorBox(parent, LoadResString(kStrNoFaxDevice));
        return false;
    }
    const std::string path = ReserveReceivedFaxFile(
        FieldText(Settings().Config.FaxReceiveDir, sizeof Settings().Config.FaxReceiveDir));
    if (path.empty()) {
        ErrorBox(parent, LoadResString(kStrNoReceiveFile));
        return false;
    }
    TWindowAnswerHost host(parent);
    session.SetPumpSuspended(true);
    const bool received =
        AnswerFaxCall(host, *CurrentPort(), nullptr, path,
                      FieldText(Settings().Config.FaxFrom, sizeof Settings().Config.FaxFrom));
    session.SetPumpSuspended(false);
    if (received)
        PlaySoundEvent(kSoundFaxReceived, 1);
    return received;
}

} // namespace fax
