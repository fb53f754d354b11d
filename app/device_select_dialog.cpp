/*
 * Replaces the device in use with one the user picks. SetupWindow lists the named slots only, so
 * rows and slots can differ, and slots_ leads from a row back to its record. CmOk copies that
 * record into the working copy first and then has the port selected by its name.
 */
#include "app/device_select_dialog.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "ports/abstract_port.h"

namespace {
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrSelectFirst = 844;
constexpr int kListId = 101;
constexpr int kProblemId = 102;
} // namespace

DEFINE_RESPONSE_TABLE1(TDeviceSelectDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), EV_CHILD_NOTIFY(kListId, LBN_DBLCLK, CmOk), END_RESPONSE_TABLE;

TDeviceSelectDialog::TDeviceSelectDialog(TWindow* parent) : THelpDialog(parent, 133, 547) {
    list_ = new TListBox(this, kListId);
    problem_ = new TStatic(this, kProblemId);
    problem_->DisableTransfer();
}

void TDeviceSelectDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    problem_->SetText(PortOpenProblem().c_str());
    const int current = FindDevice("-Current-");
    for (int k = 0; k < kDeviceCount; ++k) {
        const TDevice& d = Settings().Devices[k];
        if (!d.Name[0])
            continue;
        const int row = list_->AddString(std::string(d.Name, strnlen(d.Name, 21)).c_str());
        // Goes in step with AddString: if slots 0 and 2 are named, row 1 leads to slot 2.
        slots_.push_back(k);
        if (k == current)
            list_->SetSelIndex(row);
    }
}

void TDeviceSelectDialog::CmOk() {
    const int row = list_->GetSelIndex();
    if (row < 0 || row >= int(slots_.size())) {
        const std::string text = LoadResString(kStrSelectFirst);
        ShowMessageBox(this, text.c_str(), LoadResString(kStrError), 0);
        return;
    }
    TSettingsBlock& s = Settings();
    // The whole record is copied, so settings changed only in the working copy are replaced.
    std::memcpy(&s.CurrentDevice, &s.Devices[slots_[row]], sizeof(TDevice));
    SelectCurrentDevice(CurrentPort(), s.CurrentDevice.Name, true);
    // The hook is optional and is told the name now in force.
    if (TDeviceRecordHook record = DeviceRecordHook())
        record(FieldString(s.CurrentDevice.Name));
    CloseWindow(IDOK);
}
