// The windows of the transfer subsystem: the modeless status window every transfer shows
// with its Cancel button, and the chooser of the download protocol.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/dialog_base.h"
#include "app/dialog_controls.h"
#include "platform/ui/controls.h"
#include "ports/control_wrappers.h"
#include "transfer/abstract_protocol.h"

// A status window: a centred dialog whose Cancel button only sets a flag; the next step of
// the transfer aborts it.
class TProtoStatus : public TCenterDialog, public TProtocolStatusView {
public:
    TProtoStatus(TWindow* parent, uint16_t resId) : TCenterDialog(parent, resId) {}
    bool IsCancelled() const override { return cancel_ != 0; }
    void CmCancel() { cancel_ = 1; }

private:
    int16_t cancel_ = 0;
    DECLARE_RESPONSE_TABLE(TProtoStatus);
};

// Dialog 108 "Protocol Status".
// A transfer that fails leaves its window open with the reason in the Status field until
// the user closes it (Cancel) or the next transfer starts.
class TProtocolStatus : public TProtoStatus {
public:
    TProtocolStatus(TWindow* parent, TAbstractProtocol* protocol, int16_t direction);
    ~TProtocolStatus() override;
    void SetupWindow() override;
    void Release() override;
    // Cancel while the transfer runs; Close once it has ended with its reason shown.
    void CmCancelOrClose();
    // The window of the last failed transfer while it is kept open (null: none).
    static TProtocolStatus* Kept();
    void UpdateStatusWindow(TAbstractProtocol& protocol, bool show, bool hide) override;
    // Puts the text of the code into the status field and logs it, once per change.
    void ShowStatusCode(uint16_t code);
    void EvSysCommand(UINT cmdType, LPARAM point);

    static constexpr int kFirstField = 101;
    static constexpr int kFieldCount = 18; // 101-118
    static constexpr int kPercentField = 144;
    static constexpr int kMeter = 190;

private:
    int16_t direction_;
    int16_t lastStatus_ = -1;
    bool keep_ = false; // the transfer failed: the window stays with the reason
    TAbstractProtocol* protocol_;
    TSmartStatic* fields_[kFieldCount] = {};
    TSmartStatic* percent_;
    TMeterControl* meter_;
    DECLARE_RESPONSE_TABLE(TProtocolStatus);
};

// The protocols that can run, in protocol-number order (one without an engine is not
// offered), and the place in that list of a preset: the preset itself, else Ymodem, else
// the first.
std::vector<int16_t> OfferedProtocols();
int OfferedRow(const std::vector<int16_t>& offered, int16_t preset);

// The list of the protocols that can run, in protocol-number order.
class TProtocolListBox : public TListBox {
public:
    TProtocolListBox(TWindow* parent, int id) : TListBox(parent, id) {}
    void SetupWindow() override;
    // The protocol number of a row (-1 for none).
    int16_t ProtocolOfRow(int row) const;

private:
    std::vector<int16_t> rows_;
};

// Dialog 110 "Select Download Protocol".
class TGetProtocolDialog : public THelpDialog {
public:
    // defaultProtocol: the current phonebook entry's protocol, or -1 without one (Zmodem);
    // one that cannot run gives way to Ymodem.
    TGetProtocolDialog(TWindow* parent, int16_t* protocol, int16_t defaultProtocol = -1);
    void SetupWindow() override;
    void CmOk();
    void ListDoubleClick() { CmOk(); }

private:
    int16_t* protocol_;
    int16_t default_;
    TProtocolListBox* list_;
    DECLARE_RESPONSE_TABLE(TGetProtocolDialog);
};

// Installs the status windows of the front end's transfers (parented on the window), and
// the question a B+ host's request to send a file asks.
void InstallProtocolStatusWindows(TWindow* parent);
// The file a B+ host asks for, in a file dialog captioned with the protocol's name: OK
// sends the file chosen (the host's at first), Cancel declines.
bool ConfirmHostUpload(TAbstractProtocol& protocol, std::string& path);
