// "Select Device": picks one of the configured devices and makes it the current device.
// Under the list it says why the port of the device in use cannot be used, when it cannot.
#pragma once
#include <vector>

#include "app/dialog_base.h"

class TListBox;
class TStatic;

class TDeviceSelectDialog : public THelpDialog {
public:
    explicit TDeviceSelectDialog(TWindow* parent);
    void SetupWindow() override;
    // OK and a double-click: the chosen device becomes current; 1 ends the dialog.
    void CmOk();

private:
    TListBox* list_;
    TStatic* problem_;       // why the port of the device in use cannot be used, if it cannot
    std::vector<int> slots_; // the slot of each row
    DECLARE_RESPONSE_TABLE(TDeviceSelectDialog);
};
