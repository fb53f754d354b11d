// The fax windows: the progress dialogs of a send and a receive, the receive log with its
// automatic receiver, the receive log's pump step, and the Receive command.
#pragma once
#include <memory>
#include <string>

#include "app/dialog_base.h"
#include "fax/fax_answer.h"
#include "fax/fax_receive_log.h"
#include "platform/ui/controls.h"
#include "terminal/session.h"

namespace fax {

inline constexpr uint16_t kFaxSendTemplate = 160;
inline constexpr uint16_t kFaxReceiveLogTemplate = 161;
inline constexpr uint16_t kFaxReceiveTemplate = 162;

// Texts of the windows.
enum : uint16_t {
    kStrFaxLogHeader = 3007,
    kStrFaxPrintTitle = 519,
    kStrFaxDeleteOne = 851,
    kStrFaxDeleteMany = 854,
    kStrCaptionError = 502,
    kStrCaptionQuestion = 506,
    kStrFaxViewerMissing = 9702,
    kStrFaxDeleteFailed = 9703,
};

// Makes every wait of a fax session dispatch the program's window messages.
void InstallFaxMessagePump();

// Shows a session's progress; Cancel and the window's Close only leave the request.
class TFaxStatusDialog : public TCenterDialog, public TFaxStatusView {
public:
    TFaxStatusDialog(TWindow* parent, uint16_t resId) : TCenterDialog(parent, resId) {}
    void ShowStatus(uint16_t stringId) override;
    void ShowRemoteId(std::string_view id) override;
    void ShowPage(unsigned page) override;
    void ShowSpeed(const char* text) override;
    void ShowDestination(std::string_view number, std::string_view name) override;
    bool CancelRequested() const override { return cancel_; }

    void CmCancel() { cancel_ = true; }
    void EvSysCommand(UINT cmd, LPARAM lParam);

private:
    bool cancel_ = false;
    DECLARE_RESPONSE_TABLE(TFaxStatusDialog);
};

class TFaxSendDialog : public TFaxStatusDialog {
public:
    explicit TFaxSendDialog(TWindow* parent) : TFaxStatusDialog(parent, kFaxSendTemplate) {}
};

class TFaxRecvDialog : public TFaxStatusDialog {
public:
    explicit TFaxRecvDialog(TWindow* parent) : TFaxStatusDialog(parent, kFaxReceiveTemplate) {}
};

// The window made and shown, ready to be a session's status view; null when it could not be.
std::unique_ptr<TFaxStatusView> OpenFaxSendStatus(TWindow* parent);
std::unique_ptr<TFaxStatusView> OpenFaxReceiveStatus(TWindow* parent);

// Viewing and printing a received fax, supplied by the fax viewer. Print answers whether
// printing ran.
class TFaxFileActions {
public:
    virtual ~TFaxFileActions() = default;
    virtual void View(TWindow* parent, const std::string& path) = 0;
    virtual bool Print(TWindow* parent, const std::string& path, const std::string& title) = 0;
};
void SetFaxFileActions(TFaxFileActions* actions);

// The column titles over the log's list, at its tab stops.
class TFaxHeaderGroup : public TGroupBox {
public:
    TFaxHeaderGroup(TWindow* parent, int id) : TGroupBox(parent, id) {}
    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void SetTabs(const int* tabs, int count); // pixels

private:
    int tabs_[3] = {};
};

class TFaxRcvdLogDialog : public TCloseDialog, public TAutoFaxHost {
public:
    enum TRequest { kNone = 0, kStop = 1, kStart = 2, kClose = 3 };
    TFaxRcvdLogDialog(TWindow* parent, bool autoReceive);
    ~TFaxRcvdLogDialog() override;
    void SetupWindow() override;

    // One step of the session pump: the automatic receiver, or the pending request.
    void IdleStep();
    void AddLogFile(const std::string& path);
    void FillList();
    const TFaxReceiveLog& Log() const { return log_; }
    bool AutoReceiving() const { return manager_ != nullptr; }
    TRequest PendingRequest() const { return request_; }

    void CmView();
    void CmPrint();
    void CmDelete();
    void CmAutoReceive();
    void CmClose() { request_ = kClose; }
    void EvSysCommand(UINT cmd, LPARAM lParam);
    void EvListNotify();

    // TAutoFaxHost
    void MessageBox(uint16_t textId) override;
    std::unique_ptr<TFaxStatusView> CreateReceiveStatus() override;
    bool SoftwareFlow() override;
    void ShowLogStatus(uint16_t textId) override;
    void StopAutoReceive() override { request_ = kStop; }
    int32_t FaxSpeed() override;
    std::string LocalId() override;
    std::string ReceiveFolder() override;
    void PlayFaxReceived() override;
    void AddToLog(const std::string& path) override;

private:
    std::vector<int> SelectedLines();
    // The first selected line's file when the viewer is there to take it; null otherwise.
    const std::string* FileForViewer();
    void ShowAutoReceive(bool on);

    bool autoAtStart_;
    TRequest request_ = kNone;
    std::unique_ptr<TAutoFaxManager> manager_;
    TFaxReceiveLog log_;
    TListBox* list_;
    TFaxHeaderGroup* header_;
    TCheckBox* autoBox_;
    DECLARE_RESPONSE_TABLE(TFaxRcvdLogDialog);
};

// The open receive log, null when none is open.
TFaxRcvdLogDialog* FaxReceiveLogDialog();

// Runs the receive log modally (commands 301 and 302); the pump steps it meanwhile.
void RunFaxReceiveLog(TWindow* parent, bool autoReceive);

// The pump's step of the open receive log, never re-entered.
class TFaxReceiveLogStep : public TSessionStep {
public:
    const char* StepName() const override { return "fax receive log"; }
    bool StepWanted(TSession& session) override;
    void RunStep(TSession& session) override;

private:
    bool running_ = false;
};

// The Receive command (303): answers the ringing line into a new file of the receive folder
// with the pump suspended; sound 4 when a fax arrived. Without a fax device, string 821.
bool ReceiveFaxCommand(TWindow* parent, TSession& session);

} // namespace fax
