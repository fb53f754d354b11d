// The device editor "Edit Devices" with its five page dialogs, the Fine-tune dialog
// "Device Settings", and the combo boxes of the device pages.
#pragma once
#include <cstdint>
#include <map>
#include <string>

#include "app/dialog_base.h"
#include "app/dialog_controls.h"
#include "app/settings.h"

class TListBox;
class TStatic;

// Combo boxes that fill themselves from the string table and transfer the item number.
class TStringComboBox : public TValueComboBox {
public:
    TStringComboBox(TWindow* parent, int id, uint16_t firstString, int count)
        : TValueComboBox(parent, id), first_(firstString), count_(count) {}
    void SetupWindow() override;

private:
    uint16_t first_;
    int count_;
};
// The ports, each with the host device it maps to: "Com1: Serial (/dev/ttyUSB0)".
class TPortComboBox : public TStringComboBox {
public:
    TPortComboBox(TWindow* parent, int id) : TStringComboBox(parent, id, 100, 13) {}
    void SetupWindow() override;
    // The text of port item 0-12 (strings 100-112 and the device through string 9319).
    static std::string ItemLabel(int item);
};
class TBaudComboBox : public TStringComboBox {
public:
    TBaudComboBox(TWindow* parent, int id) : TStringComboBox(parent, id, 150, 11) {}
};
class TParityComboBox : public TStringComboBox {
public:
    TParityComboBox(TWindow* parent, int id) : TStringComboBox(parent, id, 175, 5) {}
};
class TFaxBaudComboBox : public TStringComboBox {
public:
    TFaxBaudComboBox(TWindow* parent, int id) : TStringComboBox(parent, id, 200, 6) {}
};

// The settings of the working copy that the editor leaves alone when the user did not
// change them in the editor: XON/XOFF, duplex, baud, parity, data bits.
enum : int { kKeepXonXoff, kKeepDuplex, kKeepBaud, kKeepParity, kKeepDataBits, kKeepCount };

class TDeviceDialog : public THelpDialog {
public:
    // Quick configuration of the ports library: nonzero when it filled the record.
    using TQuickConfigProc = int (*)(TWindow* parent, TDevice& device, int templateFlag);
    // Tests put their own wizard in its place; nullptr restores the library's.
    static void SetQuickConfigProc(TQuickConfigProc proc);

    explicit TDeviceDialog(TWindow* parent);
    void SetupWindow() override;

    uint16_t* KeepFlags() { return keep_; }
    // The selected row's slot, -1 (after saying so) when none or when its slot is empty.
    int SelectedDevice();

    void CmName();
    void CmModem();
    void CmHardware();
    void CmConnection();
    void CmPrefixes();
    void CmQuickConfig();
    void CmDuplicate();
    void CmRemove();
    void CmSetDefault();
    void CmClose();

private:
    void ShowRow(int slot);
    void ShowDefault();
    void Refuse(uint16_t textId);
    int FirstFreeSlot();
    bool RunNameDialog(int slot);

    uint16_t keep_[kKeepCount];
    std::string devicePath_; // the host device of the working copy's port at set-up
    TListBox* list_;
    TStatic* default_;
    DECLARE_RESPONSE_TABLE(TDeviceDialog);
};

class TDeviceNameDialog : public THelpDialog {
public:
    TDeviceNameDialog(TWindow* parent, TDevice& device, int slot);
    // Refuses the reserved names and a name another slot has.
    bool CanClose() override;

private:
    int slot_;
    TEdit* name_;
};

class TDeviceModemDialog : public THelpDialog {
public:
    TDeviceModemDialog(TWindow* parent, TDevice& device);
};

class TDeviceHardwareDialog : public THelpDialog {
public:
    TDeviceHardwareDialog(TDeviceDialog* parent, TDevice& device);
    void SetupWindow() override;
    void CmOk();
    void EvPortChange();
    void EvBaudChange() { keepBaud_ = 0; }
    void EvParityChange() { keepParity_ = 0; }
    void EvXonXoff() { keepXon_ = 0; }
    void EvDataBits() { keepDataBits_ = 0; }
    // Where the list of present serial devices is looked for; tests give their own folders.
    static void SetDeviceRoots(const std::string& devRoot, const std::string& sysTtyRoot);

private:
    // Keeps the device typed for the port shown and shows the one of the selected port.
    void ShowMapping();
    // Writes the changed mappings to zvwin.ini; false (after saying so) when one fails.
    bool SaveMappings();

    TDeviceDialog* editor_;
    TDevice& device_;
    TPortComboBox* port_;
    TComboBox* hostDevice_;            // 117: the device the selected port maps to
    std::map<int, std::string> edits_; // COM port 0-8: the device chosen here
    int shownCom_ = -1;
    uint16_t keepBaud_, keepParity_, keepXon_, keepDataBits_;
    DECLARE_RESPONSE_TABLE(TDeviceHardwareDialog);
};

class TDeviceConnectionDialog : public THelpDialog {
public:
    TDeviceConnectionDialog(TDeviceDialog* parent, TDevice& device);
    void CmOk();
    void EvDuplex() { keepDuplex_ = 0; }

private:
    TDeviceDialog* editor_;
    TDevice& device_;
    uint16_t keepDuplex_;
    DECLARE_RESPONSE_TABLE(TDeviceConnectionDialog);
};

class TDevicePrefixDialog : public THelpDialog {
public:
    TDevicePrefixDialog(TWindow* parent, TDevice& device);
};

// Line settings of a device (the Fine-tune command gives it the working copy).
class TDeviceSettingsDialog : public THelpDialog {
public:
    TDeviceSettingsDialog(TWindow* parent, TDevice& device);
};
