// The terminal window: the main frame's client, which shows the session (TSession) and
// answers for it. Its 20 ms timer and the line's notifier run the session's pump; it holds
// the emulation's text window, the split-screen line, the scroll bars and the desktop around
// the screen, routes keys, and answers the terminal's menu commands (the shell's dialogs
// are the frame's). The session's operations keep their names here for the rest of the
// program.
#pragma once
#include "app/palette_host.h"
#include "app/shell_client.h"
#include "platform/ui/dc.h"
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "phonebook/entry_icons.h"
#include "platform/ui/window.h"
#include "terminal/ansi_music.h"
#include "terminal/emulation.h"
#include "terminal/emulation_view.h"
#include "terminal/macro_commands.h"
#include "terminal/session.h"

class TAbstractPort;
class TDialer;
class TDialerHooks;
class TDialRequest;
class TPhoneBook;
struct TPhoneEntry;
class TScriptSession;
class TScriptWindowHost;
class TScriptDialServices;
class TScriptDialBuiltins;
struct TPhoneGroup;
class TAnsiEmulation;
class TTextWindow;
class TTickTimer;
namespace fax {
class TFaxReceiveLogStep;
class TFaxFileActions;
} // namespace fax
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

class TMainWindow : public TWindow,
                    public TSessionHost,
                    public TPaletteHost,
                    public TShellClient,
                    public TPrinterDevice {
public:
    static constexpr UINT kPumpTimer = 1;
    static constexpr UINT kPumpInterval = TSession::kPumpInterval;
    static constexpr int kReceiveBlock = TSession::kReceiveBlock;
    static constexpr int kEchoBufferSize = TSession::kEchoBufferSize;
    // Posted to the window: the line moved, or the session has notices.
    static constexpr UINT kWmSessionPump = WM_USER + 0x310;
    static constexpr UINT kWmSessionNotices = WM_USER + 0x311;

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

    // --- The session and its pump ---------------------------------------------------------
    TSession& Session() { return session_; }
    void EvTimer(UINT id);
    void UpdateStatusBar() { session_.UpdateStatusBar(); }
    void UpdateDeviceStatus() { session_.UpdateDeviceStatus(); }
    bool IsIdle() { return session_.IsIdle(); }
    void ProcessReceivedBlock(uint8_t* bytes, int count) {
        session_.ProcessReceivedBlock(bytes, count);
    }
    void SetTransferLineFormat(int protocol) { session_.SetTransferLineFormat(protocol); }
    void RestoreLineFormat() { session_.RestoreLineFormat(); }
    bool PumpSuspended() const { return session_.PumpSuspended(); }
    void SetPumpSuspended(bool on) { session_.SetPumpSuspended(on); }
    bool StepRunning() const { return session_.StepRunning(); }
    TAbstractPort* Port() { return session_.Port(); }
    bool StartProtocol(TAbstractProtocol* protocol, int16_t direction) {
        return session_.StartProtocol(protocol, direction);
    }
    TAbstractProtocol* Transfer() const { return session_.Transfer(); }

    // --- TShellClient ---------------------------------------------------------------------
    bool ShellKeyDown(uint16_t vk, uint16_t keyFlags, bool sysKey) override;
    void StartSession() override;
    void DeviceChanged(bool announce) override;
    void DesktopChanged() override;
    bool SessionIdle() override { return IsIdle(); }
    void DialFromCommandLine(const std::string& phonebook, const char* selector,
                             bool group) override; // main_window_dialer.cpp
    void OpenPhonebookWindow() override { CmPhonebook(); }

    // --- Keys ---------------------------------------------------------------------------
    bool KeyDown(uint16_t vk, uint16_t keyFlags);
    bool SysKeyDown(uint16_t vk, uint16_t keyFlags);
    bool DoorwayKeyDown(uint16_t vk, uint16_t keyFlags);
    void EvChar(uint8_t ch);
    void SetSplitScreen(bool on);

    // --- Emulation, fonts, toggles ------------------------------------------------------
    void SetEmulation(int number);
    int GetEmulationNumber() const { return session_.EmulationNumber(); }
    void SetTerminalFont(const TLogFontRecord& font);
    void FitTerminalFont();
    void SetScrollbackMode(bool on);
    void ShowEmulationName();
    TEmulation* Emulation() const { return session_.Emulation(); }
    TTextWindow* TextWindow() const { return textWindow_; }

    // An emulation drawn by an engine of its own (the RIPscrip picture) is shown in a window
    // the maker builds for it, in place of the text window, which stays its view but hidden.
    // Installed by the executable (the terminal cannot link the engines above it); the
    // maker returns nullptr for every other emulation and gives the window's pixel size.
    using TPictureViewMaker = TWindow* (*)(TMainWindow& main, TEmulation& emulation, TSize& size);
    static void SetPictureViewMaker(TPictureViewMaker maker);
    TWindow* PictureView() const { return pictureView_; }
    TAnsiEmulation* SplitScreen() const { return split_.get(); }
    TTextWindow* SplitWindow() const { return splitWindow_; }
    bool ScrollbackViewOn() const { return scrollbackView_; }
    bool ScrollbackRecord() const { return scrollbackRecord_; }

    // --- Scripts ------------------------------------------------------------------------
    // Whether the compiled image is missing, empty or older than the source.
    static bool ScriptNeedsCompile(const std::string& name);
    // The compile driver with its progress box; true when the image was written.
    bool CompileScript(const std::string& name, bool debug, bool openEditor);
    bool CompileBusy() const { return compileBusy_; }
    void CmCompileScript();
    // Stops a recording (and compiles it), or starts one on the name (asked when empty).
    void ToggleQuicklearn(const std::string& name, bool quiet);
    void CmQuicklearn();
    // Runs a script (mode 1; mode 0 compiles only; mode 2 in the debugger): the name, or the
    // file dialog when empty.
    // Compiles first when the image is missing or older than the source.
    void RunScript(const std::string& name, const char* title, int mode);
    // The script that runs on the session (its executor is null when none runs).
    TScriptSession& Scripts() { return *scripts_; }
    bool ScriptRunning() const;
    void CmExecuteScript();
    void CeExecuteScript(TCommandEnabler& ce);
    void CmHostScript();
    // Debug (604): compiles with debug information and runs the script in the debugger.
    void CmDebugScript();
    void CeNotCompiling(TCommandEnabler& ce);
    void RunScriptFile(const std::string& name) override { RunScript(name, nullptr, 1); }
    void CeQuicklearn(TCommandEnabler& ce);

    // --- Phonebook and dialer (main_window_dialer.cpp) ----------------------------------
    // The one dialer, a step of the session; its windows open over this one.
    TDialer& Dialer() { return *dialer_; }
    // The program's phonebook, opened on first use (the configured one, else "zvwin.phn"
    // in the start folder); null when neither opens.
    TPhoneBook* OpenPhoneBook();
    // The program's phonebook object, made (not opened) when there is none yet.
    TPhoneBook& ProgramBook();
    // Start dialing the book's tagged entries, or one entry's first number; false (nothing
    // started) while a run is going.
    bool StartDialing(TPhoneBook& book);
    // The same over another list of entries (a script's dial list).
    bool StartDialing(TPhoneBook& book, TPhoneGroup& list);
    bool StartManualDial(const TPhoneEntry& entry);
    // A manual fax: the entry dials, the job is what it sends.
    bool StartManualFax(const TPhoneEntry& entry, const TFaxSendRecord& job);
    const TFaxSendRecord& ManualFaxJob() const { return faxJob_; }
    // The job the dialer's fax entry sends (a manual fax or an entry's fax-send record).
    TFaxSendRecord& FaxJob() { return faxJob_; }
    // @DIAL and @MANUALDIAL: the open phonebook's entry n (from 1), a group, the entries
    // matching a text, a typed number.
    void DialFromMacro(TMacroDial how, const std::string& what);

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
    void CaptureChar(uint8_t c) { session_.CaptureChar(c); }
    bool SetCaptureFile(const char* name) { return session_.SetCaptureFile(name); }
    void SetPrinter(bool on) { session_.SetPrinter(on); }
    bool Capturing() const { return session_.Capturing(); }
    bool Printing() const { return session_.Printing(); }
    void PutOnClipboard(std::string text);
    void AcquireEchoBuffer() { session_.AcquireEchoBuffer(); }
    void ReleaseEchoBuffer() { session_.ReleaseEchoBuffer(); }
    void FlushEchoBuffer() { session_.FlushEchoBuffer(); }
    // Text still waiting to be pasted into the outgoing ring.
    size_t PendingPaste() const { return session_.PendingPaste(); }

    // --- Device commands ----------------------------------------------------------------
    // The hang-up of the device's hang-up method (also the can-close test's and scripts').
    void Hangup();

    // --- TSessionHost: what the session and the emulations ask of the window ------------
    void SetStatusPane(int pane, const std::string& text) override { SetPane(pane, text); }
    void ShowOnline(bool online) override;
    void RequestPump() override;
    void SetPumpInterval(unsigned milliseconds) override;
    void NoticesWaiting() override;
    void Delay(uint32_t ms) override;
    void AfterTick() override;
    void Beep() override;
    void ScreenResized() override { Relayout(); }
    void CopyToClipboard(std::string_view text) override { PutOnClipboard(std::string(text)); }
    void CopySelection() override { CmEditCopy(); }
    void Paste() override { CmEditPaste(); }
    void PostKey(uint16_t vk, uint16_t flags) override;
    uint8_t KeyModifiers() override;
    void Pause(uint32_t ms) override;
    void AskTrapScreen() override;
    TPrinterDevice* Printer() override { return this; }
    // Into the program's phonebook's entry of the connection (main_window_dialer.cpp).
    void AddTransferCounts(uint16_t uploads, uint16_t downloads) override;
    // TPrinterDevice: a print job through the print dialog where lp is missing.
    std::FILE* OpenPrinter(std::string& reason) override;
    bool ClosePrinter(std::FILE* stream, std::string& reason) override;
    // ANSI music: played with the pump held and messages flowing; Esc stops it.
    void PlayMusic(std::string_view music) override;
    // A macro text (a macro key, the macro bar, a mapped key string): an "@" command or text
    // for the host.
    void RunMacro(std::string_view text);
    bool RunMacroText(std::string_view text) override;
    bool MusicPlaying() const { return music_ && music_->Playing(); }
    void CeNoMusic(TCommandEnabler& ce);
    // The session's notices, each in a message box.
    void ShowNotices();

    // --- Menu commands ------------------------------------------------------------------
    void CmUpload();
    void CmDownload();
    void CmCapture();
    void CmPrinterToggle();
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
    void CmLogToggle();
    void CmViewFile();
    void CmEditFile();
    void CmLogView();
    void CmViewGif();
    void CmEditScript();
    void CmDeviceFineTune();
    void CmPhonebook();
    void CePhonebook(TCommandEnabler& ce);
    void CmManualDial();
    void CmFaxSend();
    void CmMacroKeys();
    void CmHangup();
    void CeHangup(TCommandEnabler& ce); // main_window_fax.cpp
    void CmFaxReceiveLog();
    void CmFaxAutoReceive();
    void CmFaxReceive();
    void CmBreak();
    void CmXonXoff();
    void CmFullDuplex();
    void CmResetModem();
    void CmAutoAnswerOn();
    void CmAutoAnswerOff();
    void CmEmulation();
    void CmEmulationOptions(); // emulation_options_dialog.cpp
    void CmDoorway();
    void CmAddLfToCr();
    void CmStripHighBit();
    void CmClearScreen();
    void CmResetEmulation();
    void CmSplitScreen();
    void CmScrollback();
    void CmScrollbackRecord();

    void CeIdle(TCommandEnabler& ce);
    void CeGreyed(TCommandEnabler& ce);
    void CeCapture(TCommandEnabler& ce);
    void CePrinterToggle(TCommandEnabler& ce);
    void CeEditCopy(TCommandEnabler& ce);
    void CeEditPaste(TCommandEnabler& ce);
    void CeCapturing(TCommandEnabler& ce);
    void CeHasScrollback(TCommandEnabler& ce);
    void CeScrollbackToCapture(TCommandEnabler& ce);
    void CeLogToggle(TCommandEnabler& ce);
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
    LRESULT EvSessionPumpMsg(WPARAM, LPARAM);
    LRESULT EvSessionNoticesMsg(WPARAM, LPARAM);

private:
    void CreateDialer();
    void DestroyDialer();
    void CreateFaxSteps();
    void DestroyFaxSteps();
    void MacroKeyRun(uint16_t vk);
    void SetPane(int pane, const std::string& text);
    void ReplaceHangupButton(uint16_t bitmap);
    void RetireEmulation();
    void FreeRetired();
    TTextWindow* NewTextWindow(TEmulation& emulation);
    TLogFontRecord TerminalFont();
    void RunTrapScreenDialog();
    // The control bar's script button: Execute (601), or Quicklearn (602) while recording.
    void ShowScriptButton(bool recording);
    // What the scripts' window host asks of this window and its frame.
    void MakeScriptWindowHost();
    // Screen and scrollback to the printer file of the settings.
    void PrintText(const std::string& text, const char* mode);

    TSession session_;
    // The scripts' phonebook, dialer and transfer built-ins; they outlive the window host.
    std::unique_ptr<TScriptDialServices> scriptDialServices_;
    std::unique_ptr<TScriptDialBuiltins> scriptDial_;
    std::unique_ptr<TScriptWindowHost> scriptWindow_; // the scripts' dialogs and windows
    std::unique_ptr<TScriptSession> scripts_;         // after the session: goes first
    std::unique_ptr<TPhoneBook> phoneBook_;           // when this window made the program's
    std::unique_ptr<TDialerHooks> dialerHooks_;
    std::unique_ptr<TDialRequest> dialRequest_; // the phonebook window's Dial
    std::unique_ptr<TDialer> dialer_;           // goes before the scripts it may have started
    TFaxSendRecord faxJob_;                     // what the manual fax sends
    std::unique_ptr<fax::TFaxReceiveLogStep> faxLogStep_;
    std::unique_ptr<fax::TFaxFileActions> faxFileActions_; // View and Print of the log
    bool scrollbackRecord_ = true;
    TBitmap wallpaper_; // the desktop picture, empty when none is shown
    TWindowScrollBar* hBar_ = nullptr;
    TWindowScrollBar* vBar_ = nullptr;
    TDiagonalButton* corner_ = nullptr;
    bool scrollbackView_ = false;
    TTextWindow* textWindow_ = nullptr;
    // The picture view shown instead of the text window, and its size.
    TWindow* pictureView_ = nullptr;
    TSize pictureSize_;
    // The window shown for the emulation and the size it needs.
    TWindow* ShownView() const;
    TSize ShownSize() const;
    std::unique_ptr<TAnsiEmulation> split_;
    TTextWindow* splitWindow_ = nullptr;
    std::vector<TWindow*> idleWindows_;
    std::vector<TWindow*> paletteWindows_;
    std::vector<TWindow*> retired_; // text windows of replaced emulations, freed between ticks
    int pauseDepth_ = 0;
    static constexpr uint32_t kIdleWorkInterval = 200;
    uint32_t lastIdleWork_ = 0;
    unsigned pumpInterval_ = kPumpInterval;
    bool pumpPosted_ = false;
    bool noticesPosted_ = false;
    bool showingNotices_ = false;
    bool trapScreenAsked_ = false;
    bool compileBusy_ = false;
    std::unique_ptr<TMusicPlayer> music_;
    std::unique_ptr<TMacroHost> macroHost_;
    bool closeAfterMusic_ = false;
    bool keyPassedOn_ = false; // the emulation left the key to the character path
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // expires with the window

    DECLARE_RESPONSE_TABLE(TMainWindow);
};

// The program's terminal window (null when there is none).
TMainWindow* MainWindow();
