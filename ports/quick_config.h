// The quick-configuration wizard of the ports library: choose a modem model from the
// device definition table, scan COM1 to COM9, confirm the interface and port, read the
// model's switch settings and send its set-up commands. Its dialogs live in namespace qdc
// so that they never meet the program's dialogs of the same names.
#pragma once
#include "phonebook/dial_status.h"
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "ports/modem_database.h"

class TListBox;
class TAbstractPort;

namespace qdc {

// The library's dialog base: its help goes to the help window set with
// SetHelpWindowHandle; context -1 says "No help available.".
class TLibDialog : public TCenterDialog {
public:
    TLibDialog(TWindow* parent, uint16_t resId, int32_t helpContext)
        : TCenterDialog(parent, resId), helpContext_(helpContext) {}
    void CmHelp();
    // F1 seen by the library's hook; coalesced with the program's own F1 handling so that
    // one key gives one help request.
    void RequestHelpFromKey();
    LRESULT EvHelpKey(WPARAM, LPARAM);

private:
    int32_t helpContext_;
    bool keyHelpPending_ = false;
    DECLARE_RESPONSE_TABLE(TLibDialog);
};

enum : int { kIfaceSerial = 0, kIfaceBios = 1 };
inline constexpr int kScanPorts = 9;

// What the wizard carries from step to step.
struct TWizardState {
    int templateFlag = 0;
    std::string tablePath;
    int model = 0; // row of the chosen model, 0 = model 1
    int iface = kIfaceSerial;
    int detectedPort = -1;
    int chosenPort = -1;
    bool available[kScanPorts] = {};
    TDdtWork work{};
    // Template of a dialog pair: the second (odd) one when the flag is set.
    uint16_t Template(uint16_t plain) const { return uint16_t(plain + (templateFlag ? 1 : 0)); }
};

class TDeviceSelectDialog : public TLibDialog {
public:
    TDeviceSelectDialog(TWindow* parent, TWizardState& state);
    void SetupWindow() override;
    void CmOk();
    void CmLoad();

private:
    void Fill(const std::vector<std::string>& models);
    TWizardState& state_;
    TListBox* list_;
    DECLARE_RESPONSE_TABLE(TDeviceSelectDialog);
};

// Shown without a loop of its own while the ports are scanned.
class TStatusMsgDialog : public TCenterDialog {
public:
    TStatusMsgDialog(TWindow* parent, const TWizardState& state);
    void SetupWindow() override;
};

class TDeviceInterfaceDialog : public TLibDialog {
public:
    TDeviceInterfaceDialog(TWindow* parent, TWizardState& state);
    void SetupWindow() override;
    void CmSerial();
    void CmBios();
    void CmOk();
    void CmBack() { CloseWindow(101); }

private:
    void Fill(int iface);
    TWizardState& state_;
    TListBox* list_;
    int shown_ = -1;
    DECLARE_RESPONSE_TABLE(TDeviceInterfaceDialog);
};

class TSwitchSetDialog : public TLibDialog {
public:
    TSwitchSetDialog(TWindow* parent, const TWizardState& state);
    void SetupWindow() override;

private:
    const TWizardState& state_;
};

class TDeviceInitDialog : public TLibDialog {
public:
    TDeviceInitDialog(TWindow* parent, TWizardState& state);
    void SetupWindow() override;
    void CmOk();
    void CmSkip() { CloseWindow(102); }
    void CmBack() { CloseWindow(101); }

private:
    void Add(const std::string& line);
    TWizardState& state_;
    TDialStatus* status_ = nullptr; // over static 103
    bool sent_ = false;
    DECLARE_RESPONSE_TABLE(TDeviceInitDialog);
};

// The help window set with SetHelpWindowHandle (nullptr until set).
HWND LibHelpWindow();
void SetLibHelpWindow(HWND window);

// The table the wizard starts with: zvpro.ddt in the current directory, else the one
// installed beside the program.
std::string DefaultTablePath();
// The port for the set-up commands: a BIOS port at most 9600 baud for Port 9 and up, else
// a COM port at the record's rate; no parity, 8 data bits, one stop bit.
TAbstractPort* MakeInitPort(const TDevice& device);
// The wizard's steps; 1 when the record was replaced.
int RunWizard(TWindow* parent, TDevice& device, int templateFlag);

} // namespace qdc
