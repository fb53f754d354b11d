/*
 * Shows a running transfer in a modeless window and lets the user choose a protocol or confirm an
 * upload. InstallProtocolStatusWindows stores the parent and registers the hooks; after that
 * MakeStatusWindow creates the window of a transfer and UpdateStatusWindow fills it. The update
 * with hide set decides in keep_ whether the window stays, and Release acts on that, so this
 * update has to come before Release. gKept holds at most one ended window, shared by Release, the
 * factory and the destructor.
 */
#include "transfer/protocol_status.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "app/activity_log.h"
#include "app/bor_common_dialogs.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/transfer_status.h"
#include "app/utility.h"
#include "platform/sys/host_files.h"
#include "transfer/transfer_front_end.h"

namespace {

constexpr UINT kScreenSave = 0xF140; // SC_SCREENSAVE
constexpr unsigned kFieldLength = 64;
constexpr uint16_t kStrCloseButton = 572;

TWindow* gStatusParent = nullptr;
TProtocolStatus* gKept = nullptr; // the window of a failed transfer, kept open

// The progress bar alone: the percentage is written beside it.
class TStatusMeter : public TMeterControl {
public:
    using TMeterControl::TMeterControl;
    void Paint(TDC& dc, bool, TRect&) override {
        const TRect r = GetClientRect();
        const int filled = r.left + (r.Width() * Value()) / 100;
        dc.FillRect(TRect(r.left, r.top, filled, r.bottom), RGB(0, 0, 128));
        dc.FillRect(TRect(filled, r.top, r.right, r.bottom), RGB(255, 255, 255));
        dc.FrameRect(r, RGB(0, 0, 0));
    }
};

// gKept is cleared first, so nothing that runs during Destroy can find a window on its way out.
void DeleteKeptWindow() {
    if (TProtocolStatus* w = gKept) {
        gKept = nullptr;
        w->Destroy();
        delete w;
    }
}

std::string Hms(int64_t seconds) {
    return FormatSeconds("hh:mm:ss", seconds < 0 ? 0 : seconds);
}

TProtocolStatusView* MakeStatusWindow(TAbstractProtocol& protocol, int16_t direction) {
    DeleteKeptWindow(); // a new transfer replaces the old reason
    auto* w = new TProtocolStatus(gStatusParent, &protocol, direction);
    w->Create();
    return w;
}

} // namespace

DEFINE_RESPONSE_TABLE1(TProtoStatus, TCenterDialog)
EV_COMMAND(IDCANCEL, CmCancel), END_RESPONSE_TABLE;

DEFINE_RESPONSE_TABLE1(TProtocolStatus, TProtoStatus)
EV_WM_SYSCOMMAND, EV_COMMAND(IDCANCEL, CmCancelOrClose), END_RESPONSE_TABLE;

TProtocolStatus::TProtocolStatus(TWindow* parent, TAbstractProtocol* protocol, int16_t direction)
    : TProtoStatus(parent, 108), direction_(direction), protocol_(protocol) {
    for (int i = 0; i < kFieldCount; ++i)
        fields_[i] = new TSmartStatic(this, kFirstField + i, kFieldLength);
    percent_ = new TSmartStatic(this, kPercentField, kFieldLength);
    RegisterControlClasses();
    meter_ = new TStatusMeter(this, kMeter);
}

TProtocolStatus::~TProtocolStatus() {
    // Keeps Kept() from returning a deleted window.
    if (gKept == this)
        gKept = nullptr;
}

TProtocolStatus* TProtocolStatus::Kept() {
    return gKept;
}

// Ends the window's tie to the transfer. Without keep_ the object deletes itself here, so the
// caller must not use it afterwards; with it, the window takes the place of an earlier kept one.
void TProtocolStatus::Release() {
    protocol_ = nullptr;
    if (!keep_) {
        delete this;
        return;
    }
    if (gKept != this)
        DeleteKeptWindow();
    gKept = this;
}

// Once the protocol is gone there is nothing to flag: the window is only hidden, and the object
// lives on in gKept until DeleteKeptWindow.
void TProtocolStatus::CmCancelOrClose() {
    if (keep_ && !protocol_) {
        Show(SW_HIDE);
        return;
    }
    CmCancel();
}

void TProtocolStatus::SetupWindow() {
    TProtoStatus::SetupWindow();
    if (direction_ == kStatusUpload)
        SetCaption(LoadResString(568));
    else if (direction_ == kStatusDownload)
        SetCaption(LoadResString(567));
}

void TProtocolStatus::EvSysCommand(UINT cmdType, LPARAM point) {
    // Windows uses the low four bits of the command itself, so they are masked off before the
    // comparison.
    if ((cmdType & 0xFFF0) == kScreenSave)
        return; // no screen saver while a transfer runs
    TProtoStatus::EvSysCommand(cmdType, point);
}

void TProtocolStatus::UpdateStatusWindow(TAbstractProtocol& p, bool show, bool hide) {
    if (show)
        Show(SW_SHOW);
    int64_t transferred = p.BytesTransferred();
    int64_t remaining = p.BytesRemaining();
    // Ticks run at 91 / 5 = 18.2 a second. 10000 bytes in 182 ticks give 910000 / 915 = 994, and
    // the added 5 keeps the divisor above zero at the start.
    int64_t cps = transferred * 91 / (int64_t(p.TransferTimer().ElapsedTicks()) * 5 + 5);
    if (TMainFrame* frame = MainFrame(); frame && frame->IsIconic()) {
        std::string name = hostfs::FileNamePart(p.FileName());
        for (char& c : name)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        std::string caption = name + " - " + Hms(cps > 0 ? remaining / cps : 0);
        frame->SetCaption(caption.c_str());
    }
    auto set = [this](int id, const std::string& text) {
        fields_[id - kFirstField]->SetText(text.c_str());
    };
    auto num = [](int64_t v) { return std::to_string(v); };
    char name[128];
    GetProtocolDisplayName(name, sizeof name, p.ProtocolNumber());
    set(101, name);
    static const uint16_t kCheckStrings[] = {0, 3033, 3033, 3034, 3035, 3036};
    int16_t check = p.CheckType();
    set(102, check > 0 && check <= 5 ? LoadResString(kCheckStrings[check]) : "");
    set(103, hostfs::FileNamePart(p.FileName()));
    set(104, num(p.FileSize()));
    uint16_t bs = p.BlockSize();
    set(105, num(bs));
    // A block size of 0 would divide by zero, so these fields keep their old text then. The total
    // rounds up, 1000 bytes in blocks of 128 being 8, while blocks done and left round down.
    if (bs > 0) {
        set(106, num((p.FileSize() + bs - 1) / bs));
        set(109, num(transferred / bs));
        set(110, num(remaining / bs));
    }
    set(107, num(transferred));
    set(108, num(remaining));
    set(111, num(p.BlockErrors()));
    set(112, num(p.TotalErrors()));
    set(113, Hms(cps > 0 ? p.FileSize() / cps : 0));
    set(114, Hms(p.TransferTimer().ElapsedSeconds()));
    set(115, Hms(cps > 0 ? remaining / cps : 0));
    set(116, num(cps));
    TTransferHost* host = TransferHost();
    set(117, num(TransferEfficiency(cps, host ? host->ConnectSpeed() : -1)) + "%");
    int percent = p.PercentDone();
    meter_->SetMeterValue(percent);
    percent_->SetText((std::to_string(percent) + "%").c_str());
    ShowStatusCode(StatusCode());
    if (hide) {
        if (TMainFrame* frame = MainFrame())
            frame->RestoreCaption();
        // A failure the user did not ask for stays on screen with its reason.
        keep_ = StatusCode() != kStatusOk && !IsCancelled();
        // Nothing is left to cancel: the button closes the window.
        if (keep_)
            SetDlgItemText(IDCANCEL, LoadResString(kStrCloseButton));
        Show(keep_ ? SW_SHOW : SW_HIDE);
    }
}

void TProtocolStatus::ShowStatusCode(uint16_t code) {
    // lastStatus_ starts at -1, which no unsigned code equals, so the first code is shown even
    // when it is 0.
    if (int32_t(code) == lastStatus_)
        return;
    std::string text = StatusText(code);
    fields_[118 - kFirstField]->SetText(text.c_str());
    bool quiet = code == 0 || (code >= 9925 && code <= 9928) || code == 9930;
    if (!quiet)
        Log().LogEvent(kLogStatus, text);
    lastStatus_ = int16_t(code);
}

std::vector<int16_t> OfferedProtocols() {
    std::vector<int16_t> offered;
    for (int16_t n = 0; n < kProtocolCount; ++n)
        if (ProtocolAvailable(n))
            offered.push_back(n);
    return offered;
}

int OfferedRow(const std::vector<int16_t>& offered, int16_t preset) {
    // The outer loop runs over the wishes, so the preset wins over Ymodem wherever it stands. With
    // {0, 2, 5} offered and 5 preset the result is row 2, not protocol 5.
    for (int16_t n : {preset, int16_t(kProtoYmodem)})
        for (size_t i = 0; i < offered.size(); ++i)
            if (offered[i] == n)
                return int(i);
    return offered.empty() ? -1 : 0;
}

void TProtocolListBox::SetupWindow() {
    TListBox::SetupWindow();
    // Rows and strings are added in one order, which ProtocolOfRow depends on: a list box that
    // sorted its strings would pair names with the wrong numbers.
    rows_ = OfferedProtocols();
    for (int16_t n : rows_) {
        char name[128];
        GetProtocolDisplayName(name, sizeof name, n);
        AddString(name);
    }
}

int16_t TProtocolListBox::ProtocolOfRow(int row) const {
    return row >= 0 && size_t(row) < rows_.size() ? rows_[size_t(row)] : int16_t(-1);
}

DEFINE_RESPONSE_TABLE1(TGetProtocolDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), EV_CHILD_NOTIFY(101, LBN_DBLCLK, ListDoubleClick), END_RESPONSE_TABLE;

TGetProtocolDialog::TGetProtocolDialog(TWindow* parent, int16_t* protocol, int16_t defaultProtocol)
    : THelpDialog(parent, 110, 548), protocol_(protocol), default_(defaultProtocol) {
    list_ = new TProtocolListBox(this, 101);
}

void TGetProtocolDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    // -1 or a number out of range becomes Zmodem. OfferedRow may then fall back to Ymodem or the
    // first row, and an empty list gives row 0 instead of -1.
    int16_t n = default_ >= 0 && default_ < kProtocolCount ? default_ : int16_t(kProtoZmodem);
    list_->SetSelIndex(std::max(OfferedRow(OfferedProtocols(), n), 0));
}

void TGetProtocolDialog::CmOk() {
    int16_t protocol = list_->ProtocolOfRow(list_->GetSelIndex());
    if (protocol >= 0 && protocol_)
        *protocol_ = protocol;
    CloseWindow(IDOK);
}

// path goes in as the host's choice and changes only on OK, so after a Cancel it still holds the
// host's name.
bool ConfirmHostUpload(TAbstractProtocol& protocol, std::string& path) {
    char name[64] = {};
    GetProtocolDisplayName(name, sizeof name, protocol.ProtocolNumber());
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    data.InitialDir = hostfs::DirectoryPart(path);
    data.FileName = path;
    if (ExecDialog(new TBorFileOpenDialog(gStatusParent, data, name)) != IDOK)
        return false;
    path = data.FileName;
    return !path.empty();
}

void InstallProtocolStatusWindows(TWindow* parent) {
    // The kept window was made for the former parent, so it goes before that changes. A null
    // parent removes both hooks.
    DeleteKeptWindow();
    gStatusParent = parent;
    SetStatusWindowFactory(parent ? MakeStatusWindow : nullptr);
    SetUploadConfirmHook(parent ? ConfirmHostUpload : nullptr);
}
