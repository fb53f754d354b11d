// The terminal session: the port, the pump and its steps, the current emulation, the
// transfer in progress, capture and printer echo. It is no window: the terminal window
// shows it and answers for it (status panes, message boxes, the wake-up of the pump), and
// a headless program or test runs it with the default host.
//
// The pump runs on the window's 20 ms timer and whenever the line moves (bytes arrived or
// the transmit queue has room again). Each run updates the status, polls the port and
// steps exactly one activity: the first step of the list that wants its turn (a pending
// B+ start, the running transfer, then what joins the list: the dialer, the automatic fax
// receiver), else the terminal; after the terminal, the steps that follow it (a script's
// slice) run too.
#pragma once
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "terminal/echo_output.h"
#include "terminal/emulation.h"
#include "terminal/emulation_view.h"
#include "terminal/string_matcher.h"
#include "transfer/transfer_front_end.h"

class TAbstractPort;
class TSession;
class TTickTimer;

// One activity of the pump.
class TSessionStep {
public:
    virtual ~TSessionStep() = default;
    virtual const char* StepName() const = 0;
    // True when this step is the one to run now (its condition holds).
    virtual bool StepWanted(TSession& session) = 0;
    virtual void RunStep(TSession& session) = 0;
    // Runs after the terminal step rather than in its place (a script's slice).
    virtual bool FollowsTerminal() const { return false; }
    // While it wants its turn the session is not idle (menu commands that need a quiet
    // line stay greyed).
    virtual bool KeepsBusy() const { return true; }
    // The status saw the line go off line (also at the first status without carrier).
    virtual void CarrierLost(TSession& /*session*/) {}
};

// Pump run orders of the built-in steps; joined steps take the numbers between.
enum : int {
    kStepOrderBPlus = 100,
    kStepOrderTransfer = 200,
    kStepOrderDialer = 300,
    kStepOrderFaxReceiver = 400,
    kStepOrderScript = 900,
};

// The running script as the received-data path sees it.
class TSessionScript {
public:
    virtual ~TSessionScript() = default;
    virtual bool ScriptRunning() const = 0;
    // The script's host-echo switch: received bytes go to the script only.
    virtual bool HostEcho() const = 0;
    virtual void ScriptReceived(const uint8_t* bytes, int count) = 0;
};

// A message the session has for the user. It is shown once the step that raised it has
// ended, so that a box never stops the line.
struct TSessionNotice {
    std::string text;
    std::string caption;
    unsigned style = 0; // message-box style
};

// What the session asks of the window that shows it. The emulation view parts are what the
// emulations ask beyond the session (clipboard, keys, beeps); every operation has a harmless
// default so that a session runs with no window.
class TSessionHost : public TEmulationView {
public:
    virtual void SetStatusPane(int /*pane*/, const std::string& /*text*/) {}
    virtual void ShowOnline(bool /*online*/) {}
    // The line moved: run TSession::PumpOnLine soon, from the top of the message loop.
    virtual void RequestPump() {}
    // A notice is waiting (TSession::TakeNotices).
    virtual void NoticesWaiting() {}
    // A wait that keeps the program responsive (hang-up by DTR, a break).
    virtual void Delay(uint32_t /*milliseconds*/) {}
    // After a timer run of the pump: the program's idle work.
    virtual void AfterTick() {}
    // The round the pump's timer should run at from now on (TSession::PumpInterval).
    virtual void SetPumpInterval(unsigned /*milliseconds*/) {}
    // The window system's printer device; null: the print command's raw job.
    virtual TPrinterDevice* Printer() { return nullptr; }
    // A transfer ended well: the files it sent and received count into the entry of the
    // connection.
    virtual void AddTransferCounts(uint16_t /*uploads*/, uint16_t /*downloads*/) {}
    // The window that parents the live views of pictures being received (null: none).
    virtual void* PictureParent() { return nullptr; }
};

// The default host: shows nothing.
TSessionHost& NullSessionHost();

class TSession : public TEmulationView, public TTransferHost {
public:
    static constexpr int kReceiveBlock = 8192;
    static constexpr int kEchoBufferSize = 1024;
    static constexpr uint32_t kReopenInterval = 1000;
    // The timer round of the pump, in milliseconds.
    static constexpr unsigned kPumpInterval = 20;
    // The round while nothing runs and the line has been quiet for kQuietAfter: one tick of
    // the tick timers, so that no time-out, blink or clock fires later than its own
    // resolution, at about a third of the wake-ups of an idle line.
    static constexpr unsigned kQuietPumpInterval = 55;
    static constexpr uint32_t kQuietAfter = 1000;

    explicit TSession(TSessionHost* host = nullptr);
    ~TSession() override;
    TSession(const TSession&) = delete;
    TSession& operator=(const TSession&) = delete;

    void SetHost(TSessionHost* host);
    TSessionHost& Host() const { return *host_; }

    // --- The pump -------------------------------------------------------------------------
    // The timer's run: status, port poll, one step, the program's idle work.
    void PumpOnTimer();
    // A run because the line moved: port poll and one step.
    void PumpOnLine();
    bool PumpSuspended() const { return suspended_; }
    void SetPumpSuspended(bool on) { suspended_ = on; }
    // A step runs (a message loop inside it must not step anything or touch the line).
    bool StepRunning() const { return stepping_; }
    // A step about to run a message loop of its own that waits for the line (a script's
    // dialog or message box) lets the pump go on with the terminal meanwhile: the line is
    // read, shown and heard by the script, the outgoing ring drains; no step runs again,
    // and while one that runs in place of the terminal wants its turn (a transfer the loop
    // started) the line stays still. Calls nest; each Begin has its End.
    void BeginStepLoop() { ++stepLoops_; }
    void EndStepLoop() { --stepLoops_; }
    bool IsIdle();
    // kPumpInterval while anything steps, bytes wait or the line moved lately; else the
    // quiet round.
    unsigned PumpInterval();
    // Typed bytes wait in the emulation: send them now, not on the next round.
    void OutgoingQueued() { OnLineActivity(); }
    void AddStep(TSessionStep* step, int order);
    void RemoveStep(TSessionStep* step);

    // --- Status ------------------------------------------------------------------------------
    void UpdateStatusBar();
    // Pane 0: the device and its line settings, or why its port did not open.
    void UpdateDeviceStatus();
    // Tells the user once why the port did not open (at start, after a device selection).
    void AnnouncePortProblem();
    // The line went away and has not come back (a hang-up, an I/O error, a device pulled).
    bool LineLost() const { return lineLost_; }
    // Opens the current device's port again; true when it is open now.
    bool ReopenPort();

    // --- The port and the line format ------------------------------------------------------
    TAbstractPort* Port() override;
    // Called once a new port is in place: the session watches its line.
    void PortChanged();
    void SetTransferLineFormat(int protocol);
    void RestoreLineFormat();

    // --- Received data -----------------------------------------------------------------------
    void ProcessReceivedBlock(uint8_t* bytes, int count);
    bool BPlusPending() const { return bplusPending_; }
    // The script that hears received blocks (null: none).
    void SetScript(TSessionScript* script) { script_ = script; }
    TSessionScript* Script() const { return script_; }
    void ClearBPlusPending() { bplusPending_ = false; }

    // --- Transfers ---------------------------------------------------------------------------
    bool StartProtocol(TAbstractProtocol* protocol, int16_t direction) override;
    int32_t ConnectSpeed() override;
    void* PictureParent() override { return host_->PictureParent(); }
    void AddTransferCounts(uint16_t uploads, uint16_t downloads) override {
        host_->AddTransferCounts(uploads, downloads);
    }
    TAbstractProtocol* Transfer() const { return transfer_.get(); }

    // --- The emulation -----------------------------------------------------------------------
    // Replaces the emulation by the one of the number (the teletype stands in for one this
    // build does not have); false when it had to stand in.
    bool SetEmulation(int number);
    TEmulation* Emulation() const { return emulation_.get(); }
    // The emulation settings or the terminal options changed: the emulation gets them.
    void EmulationSettingsChanged();
    int EmulationNumber() const { return emulationNumber_; }
    // The emulation actually running (differs from EmulationNumber when the teletype
    // stands in).
    int RunningEmulationNumber() const { return runningNumber_; }
    // Holds transmitting and reading in terminal mode (the scrollback view, a held terminal).
    void SetTerminalHeld(bool on) { terminalHeld_ = on; }
    bool TerminalHeld() const { return terminalHeld_; }
    void SetScrollbackViewed(bool on) { scrollbackView_ = on; }
    bool ScrollbackViewed() const { return scrollbackView_; }
    // Text waiting for room in the outgoing ring (a long paste).
    void QueuePaste(const std::string& text);
    size_t PendingPaste() const { return pendingPaste_.size(); }
    // Drops what waits to go to the port: the emulation's outgoing ring, the pending paste
    // and the byte held for a full transmit queue.
    void ClearOutgoing();
    // The outgoing ring and pending paste to the port.
    void DrainOutgoing();

    // --- Capture and printer echo ------------------------------------------------------------
    bool SetCaptureFile(const char* name);
    // On: opens the printer file of the settings; false (and a notice) when it cannot.
    bool SetPrinter(bool on);
    bool Capturing() const { return capture_.IsOpen(); }
    bool Printing() const { return printer_.IsOpen(); }
    TEchoOutput& CaptureOutput() { return capture_; }
    void CaptureChar(uint8_t c);
    void AcquireEchoBuffer();
    void ReleaseEchoBuffer();
    void FlushEchoBuffer();
    // A write to name failed: the user is told (after the step).
    void ReportWriteError(const std::string& name);
    // A print job did not open or end: the user is told why (nothing when they cancelled).
    void ReportPrinterProblem(const TEchoOutput& out);

    // --- Device commands -------------------------------------------------------------------
    void Hangup();
    void SendBreak();

    // --- Notices ---------------------------------------------------------------------------
    void Notify(TSessionNotice notice);
    std::vector<TSessionNotice> TakeNotices();

    // --- TEmulationView: the session's part; the rest goes to the host ------------------------
    void Beep() override { host_->Beep(); }
    void ScreenResized() override { host_->ScreenResized(); }
    void Capture(uint8_t byte) override { CaptureChar(byte); }
    // The emulations' printer output: the printer echo's file while that is on, else a
    // file of its own opened on first use and kept across emulation switches.
    void PrintByte(uint8_t byte) override;
    bool PrinterReady() override { return EmulationPrinter() != nullptr; }
    void CopyToClipboard(std::string_view text) override { host_->CopyToClipboard(text); }
    void CopySelection() override { host_->CopySelection(); }
    void Paste() override { host_->Paste(); }
    void PostKey(uint16_t vk, uint16_t flags) override { host_->PostKey(vk, flags); }
    uint8_t KeyModifiers() override { return host_->KeyModifiers(); }
    void NumLockOff() override { host_->NumLockOff(); }
    bool RunMacroText(std::string_view text) override { return host_->RunMacroText(text); }
    void Pause(uint32_t ms) override { host_->Pause(ms); }
    // To the Quicklearn recorder while it records.
    void RecordTypedChar(uint8_t byte) override;
    void OutgoingFull() override;
    void SetLocalEcho(bool on) override { host_->SetLocalEcho(on); }
    bool DoorwayMode() override { return doorwayMode_; }
    void SetDoorwayMode(bool on) override { doorwayMode_ = on; }
    void PlayMusic(std::string_view music) override { host_->PlayMusic(music); }
    void TrapScreenFailed(const std::string& name) override;
    void AskTrapScreen() override { host_->AskTrapScreen(); }

private:
    class TBuiltinStep;
    struct TStepEntry {
        int order;
        TSessionStep* step;
    };
    void Pump(bool timer);
    void RunOneStep();
    // A step that runs in place of the terminal wants its turn (a transfer, the dialer).
    bool OwnStepWanted();
    void StepTerminal();
    void StepTransfer();
    // Received bytes through the received-data path, then the screen brought up to date.
    void ShowLineBytes(uint8_t* bytes, int count);
    void StepBPlus();
    void ShowReceivedBlock(uint8_t* bytes, int count, bool scriptRuns);
    void WatchLine();
    void CheckLine();
    void FeedPendingPaste();
    bool WriteEcho(TEchoOutput& out);
    void OnLineActivity();

    TSessionHost* host_;
    std::vector<TStepEntry> steps_;
    std::unique_ptr<TBuiltinStep> bplusStep_, transferStep_;
    bool suspended_ = false;
    bool stepping_ = false;
    int stepLoops_ = 0;         // steps inside a loop of their own that wants the line
    bool loopTerminal_ = false; // the terminal runs for such a loop
    bool pumpRequested_ = false;
    bool moreToRead_ = false;   // the terminal read a full block: more may wait
    uint32_t lastActivity_ = 0; // when bytes last moved or a step last ran
    TAbstractPort* watchedPort_ = nullptr;
    bool lineLost_ = false;
    uint32_t lastReopenTry_ = 0;

    std::unique_ptr<TEmulation> emulation_;
    // Replaced emulations still inside a loop of their own, deleted once it has ended.
    std::vector<std::unique_ptr<TEmulation>> retiredEmulations_;
    void RetireEmulation();
    int emulationNumber_ = 2;
    int runningNumber_ = 2;
    bool terminalHeld_ = false;
    bool scrollbackView_ = false;
    bool doorwayMode_ = false;
    TStringMatcher autoDownload_;
    TSessionScript* script_ = nullptr;
    bool bplusPending_ = false;
    // A pending B+ start that hears nothing for this long gives the line back.
    std::unique_ptr<TTickTimer> bplusWait_;
    std::vector<uint8_t> receiveBuffer_;
    bool heldValid_ = false; // heldByte_ came from the ring and waits for room at the port
    uint8_t heldByte_ = 0;
    std::string pendingPaste_;

    uint8_t savedDataBits_ = 8, savedParity_ = 0;
    bool lineFormatSwitched_ = false;
    bool xonXoffSuspended_ = false;
    std::unique_ptr<TAbstractProtocol> transfer_;

    TEchoOutput capture_;
    TEchoOutput printer_;
    TEchoOutput emulationPrinter_;
    bool emulationPrinterFailed_ = false; // not retried until the next emulation
    TEchoOutput* EmulationPrinter();
    std::vector<uint8_t> echoBuffer_;
    int echoUsers_ = 0;
    bool echoAllocated_ = false;

    int lastCarrier_ = -1;
    std::unique_ptr<TTickTimer> connectTimer_;
    int32_t lastShownSeconds_ = -1;
    std::string lastClock_;
    std::time_t lastClockTime_ = 0;
    std::vector<TSessionNotice> notices_;
};
