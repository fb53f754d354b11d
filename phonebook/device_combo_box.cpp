/*
 * Fills a combo box with device choices and translates between the display text of an item and the
 * name that is stored. SelectDevice and GetDevice are the two directions, while DeviceCanFax works
 * on a stored name without the control.
 */
#include "phonebook/device_combo_box.h"

#include "app/device_binding.h"
#include "app/res_strings.h"
#include "app/settings.h"

#include <string_view>

namespace {
constexpr uint16_t kStrCurrent = 3056, kStrDefault = 3057;
} // namespace

TDeviceComboBox::TDeviceComboBox(TWindow* parent, int resourceId, bool faxOnly)
    : TComboBox(parent, resourceId), faxOnly_(faxOnly) {
    DisableTransfer();
}

void TDeviceComboBox::SetupWindow() {
    // The base class goes first, so that the control is set up before strings are added.
    TComboBox::SetupWindow();
    AddString(LoadResString(kStrDefault));
    AddString(LoadResString(kStrCurrent));
    for (const TDevice& d : Settings().Devices)
        if (d.Name[0] && (!faxOnly_ || d.FaxCapable))
            AddString(FieldString(d.Name).c_str());
}

void TDeviceComboBox::SelectDevice(const char* name) {
    char display[64];
    DeviceDisplayName(display, sizeof display, name);
    for (int i = 0; i < GetCount(); ++i)
        if (GetString(i) == display) {
            SetSelIndex(i);
            return;
        }
    SetSelIndex(0);
}

std::string TDeviceComboBox::GetDevice() const {
    const int sel = GetSelIndex();
    // A negative index means nothing is selected, and GetString is then not called.
    const std::string text = sel >= 0 ? GetString(sel) : std::string();
    if (text == LoadResString(kStrDefault))
        return "-Default-";
    if (text == LoadResString(kStrCurrent))
        return "-Current-";
    return text;
}

bool DeviceCanFax(const char* name) {
    // The working copy is the current device, whatever slot it came from.
    if (std::string_view(name) == "-Current-")
        return Settings().CurrentDevice.Name[0] && Settings().CurrentDevice.FaxCapable != 0;
    // A negative slot must be turned away before the cast to size_t makes it a huge index.
    const int slot = FindDevice(name);
    if (slot < 0)
        return false;
    return Settings().Devices[size_t(slot)].FaxCapable != 0;
}
