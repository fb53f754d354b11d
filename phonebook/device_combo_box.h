// The device chooser of the entry, manual dial and manual fax dialogs: "-Default-",
// "-Current-" (in their display texts), then every configured device by name; with the
// fax-only flag, devices without a fax class are left out. It transfers nothing: the
// dialogs read it with GetDevice.
#pragma once
#include <string>

#include "platform/ui/controls.h"

class TDeviceComboBox : public TComboBox {
public:
    TDeviceComboBox(TWindow* parent, int resourceId, bool faxOnly);
    void SetupWindow() override;
    // The item whose text is the name's display text; the first item when none is.
    void SelectDevice(const char* name);
    // The selected device as stored: the tokens for the first two items, else the name.
    std::string GetDevice() const;
    const char* GetClassName() override { return "TDeviceComboBox"; }

private:
    bool faxOnly_;
};

// True when the stored device name (a token or a name) leads to a configured device that
// has a fax class.
bool DeviceCanFax(const char* name);
