// The dialogs that start dialing without a phonebook entry or collect a fax's data: Manual
// Dial, Manual Send Fax and the fax information of a phonebook fax entry. The first two
// hand a passing entry to whoever starts the dial (the terminal's dialer); they end with 1
// once it started.
#pragma once
#include <functional>

#include "app/dialog_base.h"
#include "phonebook/entry_icons.h"
#include "phonebook/phone_entry.h"

class TDeviceComboBox;
class TEdit;

// Starts dialing the entry; true when it started (then the dialog ends).
using TStartManualDial = std::function<bool(const TPhoneEntry& entry)>;
using TStartManualFax = std::function<bool(const TPhoneEntry& entry, const TFaxSendRecord& job)>;

class TManualDialDialog : public THelpDialog {
public:
    TManualDialDialog(TWindow* parent, TStartManualDial start);
    void SetupWindow() override;
    void CmDial();
    const TPhoneEntry& Entry() const { return entry_; }
    const char* GetClassName() override { return "TManualDialDialog"; }

private:
    TPhoneEntry entry_{};
    TDeviceComboBox* device_;
    TStartManualDial start_;
    DECLARE_RESPONSE_TABLE(TManualDialDialog);
};

// The To, From, Subject and Document edits, the fine and cover boxes and the Edit and Font
// buttons that both fax dialogs have; the record is the dialog's transfer buffer.
class TFaxDataDialog : public THelpDialog {
public:
    TFaxDataDialog(TWindow* parent, uint16_t templateId, int32_t helpContext,
                   TFaxSendRecord& record);
    void CmBrowseDocument();
    void CmFont();

protected:
    // True when the document edit holds a name; otherwise says so.
    bool HasDocument();
    TFaxSendRecord& record_;

private:
    DECLARE_RESPONSE_TABLE(TFaxDataDialog);
};

class TManualSendFaxDialog : public TFaxDataDialog {
public:
    TManualSendFaxDialog(TWindow* parent, TStartManualFax start);
    void SetupWindow() override;
    void CmSend();
    const TPhoneEntry& Entry() const { return entry_; }
    const TFaxSendRecord& Record() const { return job_; }
    const char* GetClassName() override { return "TManualSendFaxDialog"; }

private:
    TFaxSendRecord job_;
    TPhoneEntry entry_{};
    TEdit* number_;
    TDeviceComboBox* device_;
    TStartManualFax start_;
    DECLARE_RESPONSE_TABLE(TManualSendFaxDialog);
};

// Edits the caller's fax-send record; ends with 1 (OK), 105 (OK For All) or 2 (Cancel).
class TFaxInfoDialog : public TFaxDataDialog {
public:
    TFaxInfoDialog(TWindow* parent, TFaxSendRecord& record, const char* caption);
    void SetupWindow() override;
    void CmOk();
    void CmOkForAll();
    const char* GetClassName() override { return "TFaxInfoDialog"; }

private:
    const char* caption_;
    DECLARE_RESPONSE_TABLE(TFaxInfoDialog);
};
