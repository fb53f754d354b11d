/*
 * Edits the device records in Settings().Devices in place: a page dialog takes one record, or a
 * stretch of it, as its transfer buffer. In the editor's list the row number equals the slot
 * number, empty slots included, so a selected row indexes the table directly. The device in use is
 * a separate copy, Settings().CurrentDevice, which the editor's pages leave alone; CmClose brings
 * it in line and then reopens or reconfigures the port. On the way the keep flags gather which
 * line settings the user touched, so that the session's other values survive.
 */
#include "app/device_dialogs.h"

#include <cstdio>
#include <cstring>

#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/window_position.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/host_files.h"
#include "ports/abstract_port.h"
#include "ports/zwqdc.h"

namespace {
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrReserved = 842;
constexpr uint16_t kStrNotUnique = 843;
constexpr uint16_t kStrSelectFirst = 844;
constexpr uint16_t kStrListFull = 845;
constexpr uint16_t kStrLastDevice = 846;
constexpr uint16_t kStrConfirmDelete = 3032;
constexpr uint16_t kStrCurrentToken = 3056;
constexpr uint16_t kStrDefaultToken = 3057;
constexpr uint16_t kStrDeviceRemoved = 9301;
constexpr uint16_t kStrPortWithDevice = 9319;
constexpr uint16_t kStrMappingNotSaved = 9320;
// Must equal the item count that TPortComboBox gives its base class; ShowMapping also uses it as
// the upper bound for a valid selection.
constexpr int kPortItems = 13;
constexpr int kHostDevice = 117;

std::string gDevRoot = "/dev";
std::string gSysTtyRoot = "/sys/class/tty";

// The COM port (0-8) whose mapping port item 0-12 uses; Int 14 items share COM1-COM4's.
int ComOfItem(int item) {
    // With kLastComPort at 8, item 9 gives 9 - 8 - 1 = 0 (COM1) and item 12 gives 3 (COM4); items
    // 0-8 are their own port.
    return item <= kLastComPort ? item : item - kLastComPort - 1;
}
constexpr int kListId = 101;
constexpr int kDefaultStatic = 113;

TDeviceDialog::TQuickConfigProc gQuickConfig = &DeviceQuickConfig;

// Compares without regard to case. The length is bounded by the field size because a name field
// may be full and have no terminator.
bool SameName(const char* a, const char* b) {
    return hostfs::EqualsIgnoringCase(std::string_view(a, strnlen(a, sizeof(TDevice::Name))),
                                      std::string_view(b, strnlen(b, sizeof(TDevice::Name))));
}
// Copies at most 20 characters and always terminates, so a source that fills its field without a
// terminator is cut rather than read past.
void CopyName(char (&dest)[21], const char* src) {
    const size_t n = strnlen(src, sizeof dest - 1);
    std::memcpy(dest, src, n);
    dest[n] = '\0';
}
} // namespace

void TStringComboBox::SetupWindow() {
    TValueComboBox::SetupWindow();
    // Row i shows string first_ + i, so the strings must be consecutive: the baud box, with 150
    // and 11, takes 150 to 160.
    for (int i = 0; i < count_; ++i)
        AddString(LoadResString(uint16_t(first_ + i)));
}

std::string TPortComboBox::ItemLabel(int item) {
    const std::string port = LoadResString(uint16_t(100 + item));
    const std::string device = PortDevicePath(uint16_t(item));
    char text[512];
    // The resource string is the format and must hold two %s, port first and device second. A
    // label longer than the buffer is cut.
    std::snprintf(text, sizeof text, LoadResString(kStrPortWithDevice), port.c_str(),
                  device.c_str());
    return text;
}

void TPortComboBox::SetupWindow() {
    // Goes past TStringComboBox::SetupWindow to its base on purpose: that method would add the 13
    // plain port names as well, and the row numbers would no longer match the port items.
    TValueComboBox::SetupWindow();
    for (int i = 0; i < kPortItems; ++i)
        AddString(ItemLabel(i).c_str());
}

// ---------------------------------------------------------------------------------------
// The editor

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceDialog, THelpDialog)
    EV_COMMAND(102, CmName),
    EV_CHILD_NOTIFY(kListId, LBN_DBLCLK, CmName),
    EV_COMMAND(103, CmModem),
    EV_COMMAND(104, CmHardware),
    EV_COMMAND(106, CmConnection),
    EV_COMMAND(107, CmPrefixes),
    EV_COMMAND(112, CmQuickConfig),
    EV_COMMAND(110, CmDuplicate),
    EV_COMMAND(111, CmRemove),
    EV_COMMAND(109, CmSetDefault),
    EV_COMMAND(10, CmClose),
END_RESPONSE_TABLE;
// clang-format on

void TDeviceDialog::SetQuickConfigProc(TQuickConfigProc proc) {
    gQuickConfig = proc ? proc : &DeviceQuickConfig;
}

TDeviceDialog::TDeviceDialog(TWindow* parent) : THelpDialog(parent, 100, 561) {
    // 1 means the user has not changed that setting here, so the working copy keeps its own value.
    // The pages write 0 back for what was changed.
    for (uint16_t& k : keep_)
        k = 1;
    // Taken before any page can change the mapping. CmClose compares it with the path then in
    // force to notice that the same port now leads to another host device.
    devicePath_ = PortDevicePath(Settings().CurrentDevice.Port);
    list_ = new TListBox(this, kListId);
    default_ = new TStatic(this, kDefaultStatic);
}

void TDeviceDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    // Empty slots get a row as well, with empty text. Leaving them out would break the rule that
    // row equals slot.
    for (const TDevice& d : Settings().Devices)
        list_->AddString(std::string(d.Name, strnlen(d.Name, sizeof d.Name)).c_str());
    const int current = FindDevice(Settings().CurrentDevice.Name);
    if (current >= 0)
        list_->SetSelIndex(current);
    ShowDefault();
}

// Refreshes one row from its slot. The new text goes in at the slot's index, which pushes the old
// row to slot + 1, and that one is then deleted, so the other rows keep their numbers. The
// selection is left to the caller.
void TDeviceDialog::ShowRow(int slot) {
    const TDevice& d = Settings().Devices[slot];
    list_->InsertString(std::string(d.Name, strnlen(d.Name, sizeof d.Name)).c_str(), slot);
    ::SendMessage(list_->GetHandle(), LB_DELETESTRING, WPARAM(slot + 1), 0);
}

void TDeviceDialog::ShowDefault() {
    const char* name = Settings().Config.DefaultDevice;
    default_->SetText(std::string(name, strnlen(name, sizeof(TDevice::Name))).c_str());
}

void TDeviceDialog::Refuse(uint16_t textId) {
    const std::string text = LoadResString(textId);
    ShowMessageBox(this, text.c_str(), LoadResString(kStrError), 0);
}

// The range is checked before the row is used as an index. Callers need only test for a negative
// result, as the user has already been told.
int TDeviceDialog::SelectedDevice() {
    const int row = list_->GetSelIndex();
    if (row < 0 || row >= kDeviceCount || !Settings().Devices[row].Name[0]) {
        Refuse(kStrSelectFirst);
        return -1;
    }
    return row;
}

// A slot is free when its name is empty, whatever its other fields still hold. Returns -1 after
// telling the user when there is none.
int TDeviceDialog::FirstFreeSlot() {
    for (int k = 0; k < kDeviceCount; ++k)
        if (!Settings().Devices[k].Name[0])
            return k;
    Refuse(kStrListFull);
    return -1;
}

// The dialog edits the name inside the slot itself, so the caller must have put the record there
// first. Anything but OK counts as cancelled.
bool TDeviceDialog::RunNameDialog(int slot) {
    return ExecDialog(new TDeviceNameDialog(this, Settings().Devices[slot], slot)) == IDOK;
}

void TDeviceDialog::CmName() {
    // Does not use SelectedDevice, because an empty slot is allowed here: naming one is how a
    // device is created by hand.
    const int row = list_->GetSelIndex();
    if (row < 0 || row >= kDeviceCount)
        return;
    TZevlinConfig& c = Settings().Config;
    TDevice& d = Settings().Devices[row];
    // Must be worked out before the dialog runs, since the dialog overwrites d.Name and the old
    // name could no longer be compared. The default device is stored by name, so it has to follow
    // a rename.
    const bool wasDefault = d.Name[0] && SameName(d.Name, c.DefaultDevice);
    if (!RunNameDialog(row))
        return;
    ShowRow(row);
    // ShowRow deletes the old row, and the selection goes with it.
    list_->SetSelIndex(row);
    if (wasDefault) {
        CopyName(c.DefaultDevice, d.Name);
        ShowDefault();
    }
}

void TDeviceDialog::CmModem() {
    const int slot = SelectedDevice();
    if (slot >= 0)
        ExecDialog(new TDeviceModemDialog(this, Settings().Devices[slot]));
}

void TDeviceDialog::CmHardware() {
    const int slot = SelectedDevice();
    if (slot >= 0)
        ExecDialog(new TDeviceHardwareDialog(this, Settings().Devices[slot]));
}

void TDeviceDialog::CmConnection() {
    const int slot = SelectedDevice();
    if (slot >= 0)
        ExecDialog(new TDeviceConnectionDialog(this, Settings().Devices[slot]));
}

void TDeviceDialog::CmPrefixes() {
    const int slot = SelectedDevice();
    if (slot >= 0)
        ExecDialog(new TDevicePrefixDialog(this, Settings().Devices[slot]));
}

void TDeviceDialog::CmQuickConfig() {
    // Looked for before the port is closed, so that a full list ends the command without
    // disturbing the session.
    const int slot = FirstFreeSlot();
    if (slot < 0)
        return;
    // The wizard scans the serial ports itself, ours included.
    CurrentPort().reset();
    // The wizard fills a zeroed scratch record, so the slot stays as it was when the wizard is
    // cancelled.
    TDevice scratch{};
    if (gQuickConfig(this, scratch, 1)) {
        TDevice* devices = Settings().Devices;
        // Copied before the name check because RunNameDialog works on the slot and not on scratch.
        std::memcpy(&devices[slot], &scratch, sizeof scratch);
        // A model without a name, or with the name of a device already there, is named
        // by the user; without a name the new record would not count as a device.
        bool clash = !scratch.Name[0];
        for (int k = 0; k < kDeviceCount; ++k)
            clash = clash ||
                    (k != slot && devices[k].Name[0] && SameName(devices[k].Name, scratch.Name));
        // Cancelling the name dialog gives the slot up again: an empty name is enough to make it
        // free, and the rest of the record may stay.
        if (clash && !RunNameDialog(slot))
            devices[slot].Name[0] = '\0';
        ShowRow(slot);
    }
    // Runs whether or not the wizard was completed, because the port was closed above in either
    // case.
    OpenDevicePort(CurrentPort(), Settings().CurrentDevice, true);
}

void TDeviceDialog::CmDuplicate() {
    const int from = SelectedDevice();
    if (from < 0)
        return;
    const int to = FirstFreeSlot();
    if (to < 0)
        return;
    TDevice* devices = Settings().Devices;
    // The whole record is copied, name included. The name dialog compares with all other slots, so
    // it refuses OK until the copy has a name different from its source.
    std::memcpy(&devices[to], &devices[from], sizeof(TDevice));
    if (RunNameDialog(to))
        ShowRow(to);
    else
        devices[to].Name[0] = '\0';
}

void TDeviceDialog::CmRemove() {
    const int slot = SelectedDevice();
    if (slot < 0)
        return;
    // At least one named device must remain, so that the default device and the session have
    // something to fall back on.
    if (NamedDeviceCount() <= 1) {
        Refuse(kStrLastDevice);
        return;
    }
    TDevice* devices = Settings().Devices;
    char text[256];
    std::snprintf(text, sizeof text, LoadResString(kStrConfirmDelete),
                  std::string(devices[slot].Name, strnlen(devices[slot].Name, 21)).c_str());
    if (ShowMessageBox(this, text, LoadResString(kStrWarning), 4) != IDYES)
        return;
    // Closes the gap by moving each later record down one: removing slot 2 puts slot 3 into 2,
    // slot 4 into 3 and so on. The last slot then still holds a duplicate, and clearing its name
    // frees it.
    for (int k = slot; k + 1 < kDeviceCount; ++k)
        std::memcpy(&devices[k], &devices[k + 1], sizeof(TDevice));
    devices[kDeviceCount - 1].Name[0] = '\0';
    // The rows follow the slots: the removed row goes, an empty one comes at the end.
    ::SendMessage(list_->GetHandle(), LB_DELETESTRING, WPARAM(slot), 0);
    list_->AddString("");
    // The row above is selected, or the new first row when the first one was removed.
    list_->SetSelIndex(slot > 0 ? slot - 1 : 0);
    TZevlinConfig& c = Settings().Config;
    // Looked up only after the records have moved. If the removed device was the default, the one
    // now in slot 0 takes its place.
    if (FindDevice(c.DefaultDevice) < 0) {
        CopyName(c.DefaultDevice, devices[0].Name);
        ShowDefault();
    }
}

void TDeviceDialog::CmSetDefault() {
    const int slot = SelectedDevice();
    if (slot < 0)
        return;
    CopyName(Settings().Config.DefaultDevice, Settings().Devices[slot].Name);
    ShowDefault();
}

void TDeviceDialog::CmClose() {
    TSettingsBlock& s = Settings();
    TDevice& work = s.CurrentDevice;
    // The name links the working copy to its record. If it is not found but just one named device
    // exists, that device is taken to be the same one under a new name.
    int slot = FindDevice(work.Name);
    if (slot < 0 && NamedDeviceCount() == 1) {
        for (int k = 0; k < kDeviceCount; ++k)
            if (s.Devices[k].Name[0])
                slot = k;
    }
    if (slot < 0) {
        // The device in use was removed: the session moves to the default device, and the
        // user is told, rather than staying on a device that no longer exists.
        const std::string gone(work.Name, strnlen(work.Name, sizeof work.Name));
        SelectCurrentDevice(CurrentPort(), s.Config.DefaultDevice, true);
        if (gone.empty()) {
            CloseWindow(10);
            return;
        }
        char text[256];
        std::snprintf(text, sizeof text, LoadResString(kStrDeviceRemoved), gone.c_str(),
                      std::string(work.Name, strnlen(work.Name, sizeof work.Name)).c_str());
        ShowMessageBox(this, text, LoadResString(kStrWarning), 0x30);
    } else if (std::memcmp(&s.Devices[slot], &work, sizeof(TDevice)) != 0) {
        // Both the old record and the port comparison are needed after work has been overwritten,
        // so they are taken before the memcpy.
        const TDevice before = work;
        const bool portChanged = s.Devices[slot].Port != work.Port;
        // The stored record replaces the working copy, and then the settings the user did not
        // touch are put back. If only the baud rate was changed on the hardware page, its flag is
        // 0 and the new rate is used, while a parity set for this session alone stays.
        std::memcpy(&work, &s.Devices[slot], sizeof(TDevice));
        if (keep_[kKeepBaud])
            work.BaudIndex = before.BaudIndex;
        if (keep_[kKeepParity])
            work.Parity = before.Parity;
        if (keep_[kKeepXonXoff])
            work.XonXoff = before.XonXoff;
        if (keep_[kKeepDuplex])
            work.Duplex = before.Duplex;
        if (keep_[kKeepDataBits])
            work.DataBits = before.DataBits;
        std::unique_ptr<TAbstractPort>& port = CurrentPort();
        // Another port, no open port or another host device behind the same port calls for opening
        // anew. For any other difference the open port is kept and only given the new settings.
        if (portChanged || !port || PortDevicePath(work.Port) != devicePath_)
            OpenDevicePort(port, work, true);
        else
            ReconfigurePort(*port, work);
    } else if (PortDevicePath(work.Port) != devicePath_) {
        // Only the port's host device changed: the port moves to it.
        OpenDevicePort(CurrentPort(), work, true);
    }
    CloseWindow(10);
}

// ---------------------------------------------------------------------------------------
// Pages

TDeviceNameDialog::TDeviceNameDialog(TWindow* parent, TDevice& device, int slot)
    : THelpDialog(parent, 101, 512), slot_(slot) {
    name_ = new TEdit(this, 103, sizeof device.Name);
    // The edit transfers straight into the record's Name, so a confirmed name needs no further
    // copying.
    SetTransferBuffer(device.Name);
}

bool TDeviceNameDialog::CanClose() {
    if (!THelpDialog::CanClose())
        return false;
    std::string name = name_->GetText();
    // Cut to what the field can hold before comparing, so that the check sees the name as it would
    // be stored.
    if (name.size() >= sizeof(TDevice::Name))
        name.resize(sizeof(TDevice::Name) - 1);
    const std::string current = LoadResString(kStrCurrentToken);
    const std::string deflt = LoadResString(kStrDefaultToken);
    uint16_t refusal = 0;
    // These tokens stand for a device wherever one is looked up by name, so no device may bear
    // them, in any case: "-default-" is refused too. The resource strings add the forms shown to
    // the user.
    if (hostfs::EqualsIgnoringCase(name, "-Default-") ||
        hostfs::EqualsIgnoringCase(name, "-Current-") ||
        hostfs::EqualsIgnoringCase(name, current) || hostfs::EqualsIgnoringCase(name, deflt)) {
        refusal = kStrReserved;
    } else {
        // The slot being named is left out, so confirming an unchanged name is not taken for a
        // clash with itself.
        for (int k = 0; k < kDeviceCount; ++k)
            if (k != slot_ && Settings().Devices[k].Name[0] &&
                SameName(Settings().Devices[k].Name, name.c_str()))
                refusal = kStrNotUnique;
    }
    if (!refusal)
        return true;
    const std::string text = LoadResString(refusal);
    ShowMessageBox(this, text.c_str(), LoadResString(kStrError), 0);
    return false;
}

// One transfer buffer, starting at InitString, serves all the controls, so they must be created in
// the order of the record's fields. That is why the control numbers jump, as with 116 after 107;
// sorting them would put texts into the wrong fields.
TDeviceModemDialog::TDeviceModemDialog(TWindow* parent, TDevice& d)
    : THelpDialog(parent, 102, 511) {
    new TEdit(this, 101, sizeof d.InitString);
    new TEdit(this, 102, sizeof d.DialPrefix);
    new TEdit(this, 103, sizeof d.OkMessage);
    new TEdit(this, 104, sizeof d.DialSuffix);
    new TEdit(this, 105, sizeof d.CancelDial);
    new TEdit(this, 106, sizeof d.ConnectMessage);
    new TEdit(this, 107, sizeof d.AnswerOn);
    new TEdit(this, 116, sizeof d.AnswerOff);
    new TEdit(this, 108, sizeof d.NoConnect1);
    new TEdit(this, 109, sizeof d.HangupString);
    new TEdit(this, 110, sizeof d.NoConnect2);
    new TEdit(this, 111, sizeof d.RedialInterrupt);
    new TEdit(this, 112, sizeof d.NoConnect3);
    new TEdit(this, 114, sizeof d.NoConnect4);
    new TLongEdit(this, 113, 4, 0, 999);
    new TLongEdit(this, 115, 4, 0, 999);
    SetTransferBuffer(d.InitString);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceHardwareDialog, THelpDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_CHILD_NOTIFY(110, CBN_SELCHANGE, EvPortChange),
    EV_CHILD_NOTIFY(136, CBN_SELCHANGE, EvBaudChange),
    EV_CHILD_NOTIFY(133, CBN_SELCHANGE, EvParityChange),
    EV_CHILD_NOTIFY(101, BN_CLICKED, EvXonXoff),
    EV_CHILD_NOTIFY(127, BN_CLICKED, EvDataBits),
    EV_CHILD_NOTIFY(128, BN_CLICKED, EvDataBits),
END_RESPONSE_TABLE;
// clang-format on

TDeviceHardwareDialog::TDeviceHardwareDialog(TDeviceDialog* parent, TDevice& d)
    : THelpDialog(parent, 103, 510), editor_(parent), device_(d) {
    // The order of creation follows the record's fields from Port on, as the transfer walks the
    // controls in that order.
    port_ = new TPortComboBox(this, 110);
    new TBaudComboBox(this, 136);
    new TParityComboBox(this, 133);
    new TEnumRadioButton(this, 127, nullptr, 0, 0);
    new TEnumRadioButton(this, 128, nullptr, 1, 1);
    new TEnumRadioButton(this, 129, nullptr, 0, 0);
    new TEnumRadioButton(this, 130, nullptr, 1, 1);
    new TCheckBox(this, 115);
    new TFaxBaudComboBox(this, 116);
    new TCheckBox(this, 101);
    new TCheckBox(this, 102);
    new TCheckBox(this, 103);
    new TCheckBox(this, 104);
    hostDevice_ = new TComboBox(this, kHostDevice, 256);
    // The host device belongs to the COM port and not to the device record, so it must stay out of
    // the transfer.
    hostDevice_->DisableTransfer();
    const uint16_t* keep = parent->KeepFlags();
    // The page works on its own copies of the flags and CmOk hands them back, so cancelling
    // forgets the changes.
    keepBaud_ = keep[kKeepBaud];
    keepParity_ = keep[kKeepParity];
    keepXon_ = keep[kKeepXonXoff];
    keepDataBits_ = keep[kKeepDataBits];
    SetTransferBuffer(&d.Port);
}

void TDeviceHardwareDialog::SetDeviceRoots(const std::string& devRoot,
                                           const std::string& sysTtyRoot) {
    gDevRoot = devRoot;
    gSysTtyRoot = sysTtyRoot;
}

void TDeviceHardwareDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    for (const std::string& path : ListSerialDevices(gDevRoot, gSysTtyRoot))
        hostDevice_->AddString(path.c_str());
    // The first call fills the mapping field and greys the controls for the port that the transfer
    // has selected.
    EvPortChange();
}

void TDeviceHardwareDialog::EvPortChange() {
    // Fax and flow control belong to the driver's COM ports only.
    const int item = port_->GetSelIndex();
    const bool com = item >= 0 && item <= kLastComPort;
    for (int id : {115, 116, 101, 102, 103})
        ::EnableWindow(GetDlgItem(id), com);
    ShowMapping();
}

void TDeviceHardwareDialog::ShowMapping() {
    // The text is stored under the port shown so far, before the new selection is read; otherwise
    // it would be filed under the wrong port or lost.
    if (shownCom_ >= 0)
        edits_[shownCom_] = hostDevice_->GetText();
    const int item = port_->GetSelIndex();
    shownCom_ = item >= 0 && item < kPortItems ? ComOfItem(item) : -1;
    ::EnableWindow(hostDevice_->GetHandle(), shownCom_ >= 0);
    if (shownCom_ < 0)
        return;
    // A text typed earlier in this dialog goes before the saved mapping. Items 0 and 9 share COM1,
    // so what was typed for one appears for the other.
    auto it = edits_.find(shownCom_);
    hostDevice_->SetText((it != edits_.end() ? it->second : CommDevicePath(shownCom_)).c_str());
}

bool TDeviceHardwareDialog::SaveMappings() {
    ShowMapping(); // keeps the text of the port shown
    for (auto& [com, text] : edits_) {
        // Blanks at both ends are dropped: in "  /dev/ttyS0 " first is 2 and the last character is
        // at 11, which gives a length of 10. A text of blanks alone becomes an empty path.
        const size_t first = text.find_first_not_of(" \t");
        const std::string path = first == std::string::npos
                                     ? ""
                                     : text.substr(first, text.find_last_not_of(" \t") - first + 1);
        // Ports that were merely looked at are in edits_ too; an unchanged one is not written.
        if (path == CommDevicePath(com))
            continue;
        if (!SetCommDevicePath(com, path)) {
            char message[256];
            // COM ports count from 0 here and from 1 for the user, so com 0 is reported as 1.
            std::snprintf(message, sizeof message, LoadResString(kStrMappingNotSaved), com + 1);
            const std::string shown = message;
            ShowMessageBox(this, shown.c_str(), LoadResString(kStrError), 0x30);
            return false;
        }
    }
    return true;
}

void TDeviceHardwareDialog::CmOk() {
    // The mappings come before the transfer, so when one cannot be saved the dialog stays open and
    // the device record is unchanged.
    if (!CanClose() || !SaveMappings())
        return;
    TransferData(tdGetData);
    // The flags concern the device in use only. Changes to any other device must not make CmClose
    // drop the session's own values.
    if (SameName(device_.Name, Settings().CurrentDevice.Name)) {
        uint16_t* keep = editor_->KeepFlags();
        keep[kKeepBaud] = keepBaud_;
        keep[kKeepParity] = keepParity_;
        keep[kKeepXonXoff] = keepXon_;
        keep[kKeepDataBits] = keepDataBits_;
    }
    EndDialog(IDOK);
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TDeviceConnectionDialog, THelpDialog)
    EV_COMMAND(IDOK, CmOk),
    EV_CHILD_NOTIFY(137, BN_CLICKED, EvDuplex),
    EV_CHILD_NOTIFY(138, BN_CLICKED, EvDuplex),
END_RESPONSE_TABLE;
// clang-format on

TDeviceConnectionDialog::TDeviceConnectionDialog(TDeviceDialog* parent, TDevice& d)
    : THelpDialog(parent, 104, 509), editor_(parent), device_(d) {
    // Created in the order of the record's fields from IgnoreCarrier on, which is why 138 comes
    // before 137.
    new TCheckBox(this, 105);
    new TCheckBox(this, 106);
    new TLongEdit(this, 101, 5, 0, 9999);
    new TLongEdit(this, 102, 5, 0, 9999);
    new TEnumRadioButton(this, 138, nullptr, 0, 0);
    new TEnumRadioButton(this, 137, nullptr, 1, 1);
    keepDuplex_ = parent->KeepFlags()[kKeepDuplex];
    SetTransferBuffer(&d.IgnoreCarrier);
}

void TDeviceConnectionDialog::CmOk() {
    if (!CanClose())
        return;
    TransferData(tdGetData);
    // As on the hardware page, the flag goes back to the editor only for the device in use, and
    // only after OK.
    if (SameName(device_.Name, Settings().CurrentDevice.Name))
        editor_->KeepFlags()[kKeepDuplex] = keepDuplex_;
    EndDialog(IDOK);
}

TDevicePrefixDialog::TDevicePrefixDialog(TWindow* parent, TDevice& d)
    : THelpDialog(parent, 105, 513) {
    // The ten edits 103 to 112 follow the Prefixes array in order: prefix 0 is in 103, prefix 9 in
    // 112.
    for (int i = 0; i < 10; ++i)
        new TEdit(this, 103 + i, sizeof d.Prefixes[i]);
    SetTransferBuffer(d.Prefixes);
}

TDeviceSettingsDialog::TDeviceSettingsDialog(TWindow* parent, TDevice& d)
    : THelpDialog(parent, 134, 515) {
    new TBaudComboBox(this, 136);
    new TParityComboBox(this, 111);
    new TEnumRadioButton(this, 127, nullptr, 0, 0);
    new TEnumRadioButton(this, 128, nullptr, 1, 1);
    new TEnumRadioButton(this, 129, nullptr, 0, 0);
    new TEnumRadioButton(this, 130, nullptr, 1, 1);
    // The transfer starts at BaudIndex, so the controls above cover the record from there on and
    // leave the port alone.
    SetTransferBuffer(&d.BaudIndex);
}
