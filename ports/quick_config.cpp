/*
 * Runs the modem setup wizard: choose a model from the table, scan the serial ports, choose a
 * port, show switch settings, send the init commands. RunWizard drives the dialogs in that order
 * and reads their results to go on, back or out. They share one TWizardState, in which each step
 * leaves what the next one needs, and the caller's device record is written only at the end. The
 * help handling is common to the dialogs derived from TLibDialog.
 */
#include "ports/quick_config.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "app/res_strings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/help.h"
#include "ports/int14_port.h"
#include "ports/modem_probe.h"
#include "ports/window_port.h"

namespace qdc {
namespace {

constexpr uint16_t kStrError = 1;
constexpr uint16_t kStrTableFilter = 4;
constexpr uint16_t kStrNoTable = 5;
constexpr uint16_t kStrSelectDevice = 6;
constexpr uint16_t kStrSelectPort = 7;
constexpr uint16_t kStrAvailable = 8;
constexpr uint16_t kStrUnavailable = 9;
constexpr uint16_t kStrCannotInit = 10;
constexpr uint16_t kStrSending = 11;
constexpr uint16_t kStrInitDone = 12;
constexpr uint16_t kStrScanning = 13;
constexpr uint16_t kStrHelpError = 20;
constexpr uint16_t kStrNoHelp = 21;
constexpr UINT kMsgHelpKey = WM_USER + 0x300;
constexpr int kQueueSize = 8192;
constexpr int kBiosPorts = 4;

// One window for all the dialogs here, set from outside; while it is null a help request with a
// valid context does nothing.
HWND gHelpWindow = nullptr;

void ShowError(TWindow* parent, uint16_t textId) {
    const std::string text = LoadResString(textId);
    ShowMessageBox(parent, text.c_str(), LoadResString(kStrError), 0);
}

// The string resource is itself the format, so it must take exactly one int. Results beyond 63
// characters are cut.
std::string Format(uint16_t id, int n) {
    char text[64];
    std::snprintf(text, sizeof text, LoadResString(id), n);
    return text;
}

} // namespace

HWND LibHelpWindow() {
    return gHelpWindow;
}
void SetLibHelpWindow(HWND window) {
    gHelpWindow = window;
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TLibDialog, TCenterDialog)
    EV_COMMAND(998, CmHelp),
    EV_MESSAGE(kMsgHelpKey, EvHelpKey),
END_RESPONSE_TABLE;
// clang-format on

void TLibDialog::CmHelp() {
    // Cleared first, so that a key request still waiting in the message queue finds nothing left
    // to do and help does not open twice.
    keyHelpPending_ = false;
    if (helpContext_ == -1) {
        const std::string text = LoadResString(kStrNoHelp);
        ShowMessageBox(this, text.c_str(), LoadResString(kStrHelpError), 0);
        return;
    }
    if (!gHelpWindow)
        return;
    const std::string file = hostfs::JoinPath(hostfs::CurrentDirectory(), "zvwin.hlp");
    if (!WinHelp(TWindow::FromHandle(gHelpWindow), file, HELP_CONTEXT, uint32_t(helpContext_))) {
        const std::string text = LoadResString(kStrNoHelp);
        ShowMessageBox(this, text.c_str(), LoadResString(kStrHelpError), 0);
    }
}

// Posts a message instead of opening help directly, which gives other handling of the same key the
// chance to answer first. The flag keeps repeated requests down to one message.
void TLibDialog::RequestHelpFromKey() {
    if (keyHelpPending_)
        return;
    keyHelpPending_ = true;
    PostMessage(kMsgHelpKey);
}

LRESULT TLibDialog::EvHelpKey(WPARAM, LPARAM) {
    // The program's own F1 handling may have asked for help already for this key.
    if (keyHelpPending_)
        CmHelp();
    return 0;
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceSelectDialog, TLibDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_CHILD_NOTIFY(101, LBN_DBLCLK, CmOk),
    EV_COMMAND(102, CmLoad),
END_RESPONSE_TABLE;
// clang-format on

TDeviceSelectDialog::TDeviceSelectDialog(TWindow* parent, TWizardState& state)
    : TLibDialog(parent, state.Template(104), 514), state_(state) {
    list_ = new TListBox(this, 101);
}

void TDeviceSelectDialog::Fill(const std::vector<std::string>& models) {
    list_->ClearList();
    for (const std::string& m : models)
        list_->AddString(m.c_str());
    // Shows the earlier choice again when the user comes back to this dialog, provided the list
    // still has that row.
    if (state_.model >= 0 && state_.model < list_->GetCount())
        list_->SetSelIndex(state_.model);
}

void TDeviceSelectDialog::SetupWindow() {
    TLibDialog::SetupWindow();
    std::vector<std::string> models;
    // If the table cannot be read, the list stays empty and CmOk then asks for a selection.
    ReadDdtModels(state_.tablePath, models);
    Fill(models);
}

void TDeviceSelectDialog::CmLoad() {
    TFileOpenDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                LoadResString(kStrTableFilter));
    data.FileName = state_.tablePath;
    if (TFileOpenDialog(this, data).Execute() != IDOK)
        return;
    // Reads into a local list first, so a file that fails to load leaves the path, the selection
    // and the list on screen unchanged.
    std::vector<std::string> models;
    if (!ReadDdtModels(data.FileName, models)) {
        ShowError(this, kStrNoTable);
        return;
    }
    state_.tablePath = data.FileName;
    // The old row number belonged to the previous table.
    state_.model = 0;
    Fill(models);
}

void TDeviceSelectDialog::CmOk() {
    const int row = list_->GetSelIndex();
    if (row < 0) {
        ShowError(this, kStrSelectDevice);
        return;
    }
    // Rows count from 0 while the table's models count from 1; RunWizard adds the one.
    state_.model = row;
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------------------------------

TStatusMsgDialog::TStatusMsgDialog(TWindow* parent, const TWizardState& state)
    : TCenterDialog(parent, state.Template(110)) {}

void TStatusMsgDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceInterfaceDialog, TLibDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_CHILD_NOTIFY(203, LBN_DBLCLK, CmOk),
    EV_COMMAND(101, CmBack),
    EV_CHILD_NOTIFY(201, BN_CLICKED, CmSerial),
    EV_CHILD_NOTIFY(202, BN_CLICKED, CmBios),
END_RESPONSE_TABLE;
// clang-format on

TDeviceInterfaceDialog::TDeviceInterfaceDialog(TWindow* parent, TWizardState& state)
    : TLibDialog(parent, state.Template(102), 569), state_(state) {
    list_ = new TListBox(this, 203);
}

void TDeviceInterfaceDialog::SetupWindow() {
    TLibDialog::SetupWindow();
    ::SendMessage(GetDlgItem(state_.iface == kIfaceBios ? 202 : 201), BM_SETCHECK, BST_CHECKED);
    Fill(state_.iface);
    const int rows = list_->GetCount();
    // Has to follow Fill, which selects row 0. A detected port replaces that selection; with none
    // detected nothing is selected, and CmOk insists on a deliberate choice.
    list_->SetSelIndex(state_.detectedPort >= 0 && state_.detectedPort < rows ? state_.detectedPort
                                                                              : -1);
    list_->SetFocus();
}

void TDeviceInterfaceDialog::Fill(int iface) {
    // A click on the interface already shown must not rebuild the list, as that would lose the
    // selected row.
    if (iface == shown_)
        return;
    shown_ = iface;
    state_.iface = iface;
    list_->ClearList();
    if (iface == kIfaceSerial) {
        // Ports that are not available are listed too: the row number is stored as the port
        // number, so leaving one out would shift all those after it.
        for (int k = 0; k < kScanPorts; ++k)
            list_->AddString(
                Format(state_.available[k] ? kStrAvailable : kStrUnavailable, k + 1).c_str());
    } else {
        for (int k = 0; k < kBiosPorts; ++k)
            list_->AddString(Format(kStrAvailable, k + 1).c_str());
    }
    list_->SetSelIndex(0);
}

void TDeviceInterfaceDialog::CmSerial() {
    Fill(kIfaceSerial);
}
void TDeviceInterfaceDialog::CmBios() {
    Fill(kIfaceBios);
}

void TDeviceInterfaceDialog::CmOk() {
    const int row = list_->GetSelIndex();
    if (row < 0) {
        ShowError(this, kStrSelectPort);
        return;
    }
    state_.chosenPort = row;
    CloseWindow(IDOK);
}

// ---------------------------------------------------------------------------------------

TSwitchSetDialog::TSwitchSetDialog(TWindow* parent, const TWizardState& state)
    : TLibDialog(parent, state.Template(130), 566), state_(state) {}

void TSwitchSetDialog::SetupWindow() {
    TLibDialog::SetupWindow();
    // Used lines go to consecutive controls, the first to 101, the second to 102, so an empty line
    // leaves no gap.
    int id = 101;
    for (const auto& line : state_.work.SwitchLines)
        if (line[0])
            SetDlgItemText(id++, std::string(line, strnlen(line, sizeof line)).c_str());
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceInitDialog, TLibDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_COMMAND(102, CmSkip),
    EV_COMMAND(101, CmBack),
END_RESPONSE_TABLE;
// clang-format on

TDeviceInitDialog::TDeviceInitDialog(TWindow* parent, TWizardState& state)
    : TLibDialog(parent, state.Template(100), 567), state_(state) {}

void TDeviceInitDialog::Add(const std::string& line) {
    // Without control 103 in the template no status area is created, and the lines are simply
    // dropped.
    if (status_)
        status_->AddLine(line);
}

void TDeviceInitDialog::SetupWindow() {
    TLibDialog::SetupWindow();
    // The status lines take the place of static 103.
    if (HWND place = GetDlgItem(103)) {
        status_ = new TDialStatus(this, GetChildRect(place));
        status_->Create();
        ShowWindow(place, SW_HIDE);
    }
    // Lists the commands before anything is sent, so the user can decide between sending and
    // skipping.
    for (const auto& line : state_.work.InitLines)
        if (line[0])
            Add(std::string(line, strnlen(line, sizeof line)));
}

void TDeviceInitDialog::CmOk() {
    // The button works in two steps: the first press sends the commands and leaves the dialog open
    // with the replies, the next one closes it.
    if (sent_) {
        CloseWindow(IDOK);
        return;
    }
    // Set before the port is opened, so after a failed open the next press also closes the dialog
    // with IDOK.
    sent_ = true;
    // The port lives only for this call and is deleted on every way out of it.
    std::unique_ptr<TAbstractPort> port(MakeInitPort(state_.work.Device));
    if (!port->Open()) {
        ShowError(this, kStrCannotInit);
        return;
    }
    port->SetLineParams(port->GetBaud(), NOPARITY, 8, ONESTOPBIT);
    Add(" ");
    Add(LoadResString(kStrSending));
    Add(" ");
    for (const auto& line : state_.work.InitLines) {
        if (!line[0])
            continue;
        // Each command's replies are collected before the next command goes out, so they appear in
        // order. DelayWithMessages carries out the pauses written into a command.
        SendCaretString(*port, std::string_view(line, strnlen(line, sizeof line)),
                        &DelayWithMessages);
        CollectModemReplies(*port, [this](const std::string& reply) { Add(reply); });
    }
    Add(" ");
    Add(LoadResString(kStrInitDone));
}

// ---------------------------------------------------------------------------------------

std::string DefaultTablePath() {
    // A table in the current directory wins over one beside the program. When neither exists the
    // first path is returned anyway, so the caller still has to check for the file.
    const std::string here = hostfs::JoinPath(hostfs::CurrentDirectory(), kModemDatabaseName);
    if (hostfs::FileExists(here))
        return here;
    const std::string beside =
        hostfs::JoinPath(hostfs::DirectoryPart(hostfs::ProgramPath()), kModemDatabaseName);
    return hostfs::FileExists(beside) ? beside : here;
}

// The caller owns the port returned. Port values above 8 mean the BIOS: 9 is COM1, 10 is COM2, and
// subtracting 9 gives the BIOS number.
TAbstractPort* MakeInitPort(const TDevice& d) {
    // Same order as the list in DdtBaudIndex, and the two must stay in step. 115200 and 230400 do
    // not fit in 16 bits, so their CBR_ codes stand in.
    static const uint16_t rates[] = {110,   300,   1200,  2400,       4800,      9600,
                                     19200, 38400, 57600, CBR_115200, CBR_230400};
    // An index outside the list falls back to 3, 2400 baud.
    const uint16_t index = d.BaudIndex < std::size(rates) ? d.BaudIndex : 3;
    if (d.Port > 8) {
        // The BIOS services end at 9600, so indexes 6 to 10 are all brought down to that rate.
        const uint16_t rate = index <= 5 ? rates[index] : 9600;
        return new TInt14Port(int16_t(d.Port - 9), rate, NOPARITY, 8, ONESTOPBIT, kQueueSize,
                              kQueueSize);
    }
    return new TWindowPort(int16_t(d.Port), rates[index], NOPARITY, 8, ONESTOPBIT, kQueueSize,
                           kQueueSize);
}

namespace {

void ScanPorts(TWindow* parent, TWizardState& state) {
    auto* status = new TStatusMsgDialog(parent, state);
    status->Create();
    status->Show(SW_SHOW);
    // The highest port number the system knows, counted from 0. Higher numbers are marked
    // unavailable without an attempt to open them.
    const long maxCom = ::EscapeCommFunction(0, GETMAXCOM);
    state.detectedPort = -1;
    for (int k = 0; k < kScanPorts; ++k) {
        status->SetDlgItemText(103, Format(kStrScanning, k + 1).c_str());
        status->UpdateWindow();
        // Local to the loop body, so each port object is gone before the next is created.
        TWindowPort port(int16_t(k), 1200, NOPARITY, 8, ONESTOPBIT, kQueueSize, kQueueSize);
        state.available[k] = k <= maxCom && port.Open();
        if (state.available[k]) {
            port.SetLineParams(1200, NOPARITY, 8, ONESTOPBIT);
            // The first port that answers is kept. Later ones are only tested for opening, which
            // saves up to 24 ticks of probing on each.
            if (state.detectedPort < 0 && ProbeModem(port))
                state.detectedPort = k;
        }
    }
    status->Destroy();
    delete status;
}

} // namespace

int RunWizard(TWindow* parent, TDevice& device, int templateFlag) {
    TWizardState state;
    state.templateFlag = templateFlag;
    state.tablePath = DefaultTablePath();
    if (!hostfs::FileExists(state.tablePath)) {
        ShowError(parent, kStrNoTable);
        return 0;
    }
    // The outer loop chooses the model, the inner one the port. Result 101 goes back one step, and
    // because state lives outside both loops, earlier choices are still there.
    for (;;) {
        if (ExecDialog(new TDeviceSelectDialog(parent, state)) != IDOK)
            return 0;
        for (;;) {
            ScanPorts(parent, state);
            const int r = ExecDialog(new TDeviceInterfaceDialog(parent, state));
            if (r == 101)
                break;
            if (r != IDOK)
                return 0;
            // Read anew on each pass, which also zeroes the record; the port must therefore be
            // stored after this call.
            if (!ReadDdtSection(state.tablePath, state.model + 1, state.work)) {
                ShowError(parent, kStrNoTable);
                return 0;
            }
            // Row 2 is stored as 2 for a serial port and as 11 for the BIOS, which MakeInitPort
            // turns back into 2, COM3.
            state.work.Device.Port =
                uint16_t(state.chosenPort + (state.iface == kIfaceBios ? 9 : 0));
            // AddLine fills from the front, so an empty first line means there are no switch
            // settings to show.
            if (state.work.SwitchLines[0][0])
                ExecDialog(new TSwitchSetDialog(parent, state));
            const int init = ExecDialog(new TDeviceInitDialog(parent, state));
            // Back from the init dialog repeats the port scan, not only the port dialog.
            if (init == 101)
                continue;
            // Result 102, skipping the commands, is accepted like OK: the settings are kept though
            // nothing was sent.
            if (init != IDOK && init != 102)
                return 0;
            // The one place that changes the caller's record; each return of 0 above leaves it
            // untouched. The byte copy relies on TDevice being plain data.
            std::memcpy(&device, &state.work.Device, sizeof device);
            return 1;
        }
    }
}

} // namespace qdc
