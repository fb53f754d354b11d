// "Select Device": picks one of the configured devices and makes it the current device.
#pragma once
#include <vector>

#include "app/dialog_base.h"

class TListBox;

class TDeviceSelectDialog : public THelpDialog {
public:
    explicit TDeviceSelectDialog(TWindow* parent);
    void SetupWindow() override;
    // OK and a double-click: the chosen device becomes current; 1 ends the dialog.
    void CmOk();

private:
    TListBox* list_;
    std::vector<int> slots_; // the slot of each row
    DECLARE_RESPONSE_TABLE(TDeviceSelectDialog);
};
