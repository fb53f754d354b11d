// The terminal window: the main frame's client and the session itself. Its 20 ms timer is
// the program's heartbeat: every tick updates the status bar, polls the port and steps one
// activity (a pending B+ start, the running transfer, or the terminal: the outgoing ring
// to the port, received bytes to the screen). It owns the current emulation and its text
// window, the split-screen line, the capture and printer-echo outputs, and the running
// transfer, and it answers the main menu.
#pragma once
#include "app/palette_host.h"
#include "platform/ui/dc.h"
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/window.h"
#include "terminal/emulation.h"
#include "terminal/emulation_view.h"
#include "terminal/string_matcher.h"
#include "transfer/transfer_front_end.h"

class TAbstractPort;
class TAnsiEmulation;
class TTextWindow;
class TTickTimer;
class TWindowScrollBar;
class TStatusBar;

// The square between the two scroll bars: fits the frame to the terminal (command 222).
class TDiagonalButton : public TWindow {
public:
    explicit TDiagonalButton(TWindow* parent);
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TDiagonalButton"; }
    LRESULT EvLButtonDown(WPARAM, LPARAM);
    LRESULT EvLButtonUp(WPARAM, LPARAM);

private:
    bool pressed_ = false;
    DECLARE_RESPONSE_TABLE(TDiagonalButton);
};

// A capture or printer-echo output: a file, or a print job on the printer device.
class TEchoOutput {
public:
    // mode "ab", "wb" or "r+b"; the printer device names open a print job.
    bool Open(const std::string& name, const char* mode);
    bool IsOpen() const { return file_ != nullptr; }
    // False once any write failed since the output was opened.
    bool Write(const void* bytes, size_t count);
    bool Flush();
    // False when the output could not be completed (a write or the close failed).
    bool Close();
    const std::string& Name() const { return name_; }
    bool Failed() const { return failed_; }

private:
    std::FILE* file_ = nullptr;
    bool printer_ = false;
    bool failed_ = false;
    std::string name_;
};

class TMainWindow : public TWindow,
                    public TEmulationView,
                    public TTransferHost,
                    public TPaletteHost {
public:
    static constexpr UINT kPumpTimer = 1;
    static constexpr UINT kPumpInterval = 20;
    static constexpr int kReceiveBlock = 8192;
    static constexpr int kEchoBufferSize = 1024;

    TMainWindow();
    ~TMainWindow() override;

    // --- Window -------------------------------------------------------------------------
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    bool IdleAction(long idleCount) override;
    bool CanClose() override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TMainWindow"; }

    // --- The pump -----------------------------------------------------------------------
    void EvTimer(UINT id);
    void UpdateStatusBar();
    void UpdateDeviceStatus();
    bool IsIdle() const;
    void ProcessReceivedBlock(uint8_t* bytes, int count);
    void SetTransferLineFormat(int protocol);
    void RestoreLineFormat();
    bool PumpSuspended() const { return pumpSuspended_; }
    void SetPumpSuspended(bool on) { pumpSuspended_ = on; }
    // A step of an activity runs (a nested message loop inside it must not step the
    // terminal or touch the line).
    bool StepRunning() const { return transferGuard_ || dialFaxGuard_; }

    // --- TTransferHost ------------------------------------------------------------------
    TAbstractPort* Port() override;
    bool StartProtocol(TAbstractProtocol* protocol, int16_t direction) override;
    int32_t ConnectSpeed() override;
    TAbstractProtocol* Transfer() const { return transfer_.get(); }

    // --- Keys ---------------------------------------------------------------------------
    bool KeyDown(uint16_t vk, uint16_t keyFlags);
    bool SysKeyDown(uint16_t vk, uint16_t keyFlags);
    bool DoorwayKeyDown(uint16_t vk, uint16_t keyFlags);
    void EvChar(uint8_t ch);
    void SetSplitScreen(bool on);

    // --- Emulation, fonts, toggles ------------------------------------------------------
    void SetEmulation(int number);
    int GetEmulationNumber() const { return emulationNumber_; }
    void SetTerminalFont(const TLogFontRecord& font);
    void FitTerminalFont();
    void SetScrollbackMode(bool on);
    void ShowEmulationName();
    TEmulation* Emulation() const { return emulation_.get(); }
    TTextWindow* TextWindow() const { return textWindow_; }
    TAnsiEmulation* SplitScreen() const { return split_.get(); }
    TTextWindow* SplitWindow() const { return splitWindow_; }
    bool ScrollbackViewOn() const { return scrollbackView_; }
    bool ScrollbackRecord() const { return scrollbackRecord_; }

    // --- Layout -------------------------------------------------------------------------
    void Relayout();
    void LoadWallpaper();
    void AddIdleWindow(TWindow* w);
    void RemoveIdleWindow(TWindow* w);
    // Windows with palette priority, newest first.
    void AddPaletteWindow(TWindow* w) override;
    void RemovePaletteWindow(TWindow* w) override;
    void ActivatePaletteWindow(TWindow* w) override;
    const std::vector<TWindow*>& PaletteWindows() const { return paletteWindows_; }
    TWindowScrollBar* HorzScrollBar() const { return hBar_; }
    TWindowScrollBar* VertScrollBar() const { return vBar_; }
    TDiagonalButton* CornerButton() const { return corner_; }
    void CmFitFrame();

    // --- Capture, printer echo, clipboard -----------------------------------------------
    void CaptureChar(uint8_t c);
    bool SetCaptureFile(const char* name);
    void SetPrinter(bool on);
    bool Capturing() const { return capture_.IsOpen(); }
    bool Printing() const { return printer_.IsOpen(); }
    void PutOnClipboard(std::string text);
    void AcquireEchoBuffer();
    void ReleaseEchoBuffer();
    void FlushEchoBuffer();
    // Text still waiting to be pasted into the outgoing ring.
    size_t PendingPaste() const { return pendingPaste_.size(); }

    // --- Device commands ----------------------------------------------------------------
    void Hangup();

    // --- TEmulationView: what the emulations ask of the main window --------------------
    void Beep() override;
    void Capture(uint8_t byte) override { CaptureChar(byte); }
    void PrintByte(uint8_t byte) override;
    void CopyToClipboard(std::string_view text) override { PutOnClipboard(std::string(text)); }
    void CopySelection() override { CmEditCopy(); }
    void Paste() override { CmEditPaste(); }
    void PostKey(uint16_t vk, uint16_t flags) override;
    uint8_t KeyModifiers() override;
    void Pause(uint32_t ms) override;
    void OutgoingFull() override;
    bool DoorwayMode() override { return doorwayMode_; }
    void SetDoorwayMode(bool on) override { doorwayMode_ = on; }
    void TrapScreenFailed(const std::string& name) override;
    void AskTrapScreen() override;

    // --- Menu commands ------------------------------------------------------------------
    void CmDownload();
    void CmCapture();
    void CmLogToggle();
    void CmPrinterToggle();
    void CmShellToDos();
    void CmExit();
    void CmEditCopy();
    void CmEditPaste();
    void CmScreenToClipboard();
    void CmScreenToCapture();
    void CmScreenToFile();
    void CmScreenToPrinter();
    void CmScrollbackToClipboard();
    void CmScrollbackToCapture();
    void CmScrollbackToFile();
    void CmScrollbackToPrinter();
    void CmDeviceSelect();
    void CmDeviceFineTune();
    void CmHangup();
    void CmBreak();
    void CmXonXoff();
    void CmFullDuplex();
    void CmResetModem();
    void CmAutoAnswerOn();
    void CmAutoAnswerOff();
    void CmEmulation();
    void CmDoorway();
    void CmAddLfToCr();
    void CmStripHighBit();
    void CmClearScreen();
    void CmResetEmulation();
    void CmSplitScreen();
    void CmScrollback();
    void CmScrollbackRecord();
    void CmPathOptions();
    void CmFileOptions();
    void CmProgramOptions();
    void CmPhonebookOptions();
    void CmDeviceOptions();
    void CmFaxOptions();
    void CmProtocolOptions();
    void CmSoundOptions();
    void CmDesktopOptions();
    void CmHelpContents();
    void CmHelpIndex();
    void CmHelpOnHelp();
    void CmCommandOverview();
    void CmAbout();

    void CeIdle(TCommandEnabler& ce);
    void CeGreyed(TCommandEnabler& ce);
    void CeCapture(TCommandEnabler& ce);
    void CeLogToggle(TCommandEnabler& ce);
    void CePrinterToggle(TCommandEnabler& ce);
    void CeEditCopy(TCommandEnabler& ce);
    void CeEditPaste(TCommandEnabler& ce);
    void CeCapturing(TCommandEnabler& ce);
    void CeHasScrollback(TCommandEnabler& ce);
    void CeScrollbackToCapture(TCommandEnabler& ce);
    void CeXonXoff(TCommandEnabler& ce);
    void CeFullDuplex(TCommandEnabler& ce);
    void CeDoorway(TCommandEnabler& ce);
    void CeAddLfToCr(TCommandEnabler& ce);
    void CeStripHighBit(TCommandEnabler& ce);
    void CeSplitScreen(TCommandEnabler& ce);
    void CeScrollback(TCommandEnabler& ce);
    void CeScrollbackRecord(TCommandEnabler& ce);

    // --- Messages -------------------------------------------------------------------------
    LRESULT EvTimerMsg(WPARAM id, LPARAM);
    LRESULT EvCharMsg(WPARAM ch, LPARAM);
    LRESULT EvScroll(WPARAM code, LPARAM pos);
    LRESULT EvVScrollMsg(WPARAM code, LPARAM pos);
    LRESULT EvSizeMsg(WPARAM type, LPARAM size);
    LRESULT EvSetFocusMsg(WPARAM, LPARAM);
    LRESULT EvKillFocusMsg(WPARAM, LPARAM);
    LRESULT EvRButtonDownMsg(WPARAM, LPARAM);
    LRESULT EvPaletteMsg(WPARAM, LPARAM);
    LRESULT EvQueryNewPaletteMsg(WPARAM, LPARAM);
    LRESULT EvDestroyMsg(WPARAM, LPARAM);

private:
    void StepTerminal();
    void DrainOutgoing();
    void FeedPendingPaste();
    void QueuePaste(const std::string& text);
    void MacroKeyRun(uint16_t vk);
    void SetPane(int pane, const std::string& text);
    void ReplaceHangupButton(uint16_t bitmap);
    void RetireEmulation();
    void FreeRetired();
    bool WriteEcho(TEchoOutput& out, const char* what);
    void ReportWriteError(const std::string& name);
    TTextWindow* NewTextWindow(TEmulation& emulation);
    TLogFontRecord TerminalFont();

    bool pumpSuspended_ = false;
    bool scrollbackRecord_ = true;
    TBitmap wallpaper_; // the desktop picture, empty when none is shown
    bool doorwayMode_ = false;
    uint8_t savedDataBits_ = 8, savedParity_ = 0;
    bool lineFormatSwitched_ = false;
    bool xonXoffSuspended_ = false;
    TStringMatcher autoDownload_;
    bool terminalHeld_ = false;
    int emulationNumber_ = 2;
    TEchoOutput capture_;
    TEchoOutput printer_;
    std::vector<uint8_t> echoBuffer_;
    int echoUsers_ = 0;
    bool echoAllocated_ = false;
    std::vector<uint8_t> receiveBuffer_;
    TWindowScrollBar* hBar_ = nullptr;
    TWindowScrollBar* vBar_ = nullptr;
    TDiagonalButton* corner_ = nullptr;
    bool scrollbackView_ = false;
    std::unique_ptr<TEmulation> emulation_;
    TTextWindow* textWindow_ = nullptr;
    std::unique_ptr<TAnsiEmulation> split_;
    TTextWindow* splitWindow_ = nullptr;
    std::unique_ptr<TAbstractProtocol> transfer_;
    bool bplusPending_ = false;
    std::vector<TWindow*> idleWindows_;
    std::vector<TWindow*> paletteWindows_;
    std::vector<TWindow*> retired_; // text windows of replaced emulations, freed between ticks
    int pauseDepth_ = 0;
    bool transferGuard_ = false;
    bool dialFaxGuard_ = false;
    int pumpMode_ = 0;
    int lastCarrier_ = -1;
    std::unique_ptr<TTickTimer> connectTimer_;
    int32_t lastShownSeconds_ = -1;
    std::string lastClock_;
    bool heldValid_ = false; // heldByte_ came from the ring and waits for room at the port
    uint8_t heldByte_ = 0;
    std::string pendingPaste_;
    bool keyPassedOn_ = false; // the emulation left the key to the character path
    bool writeErrorShown_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // expires with the window

    DECLARE_RESPONSE_TABLE(TMainWindow);
};

// The program's terminal window (null when there is none).
TMainWindow* MainWindow();
