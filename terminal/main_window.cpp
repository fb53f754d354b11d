/*
 * Runs the terminal's main window, which hosts the emulation's text or picture view, an optional
 * split typing line, two scroll bars and a corner button, and lays them out. A timer and posted
 * messages drive the session's pump. The session owns the running emulation, while this window
 * makes the views for it and swaps them in SetEmulation. Replaced views are hidden and kept on a
 * retired list until a timer tick finds no pause in progress. Code that waits while dispatching
 * messages may come back to a destroyed window, so such methods hold a weak pointer to alive_ and
 * touch no member once it has expired. The constructor installs hooks in other subsystems and the
 * destructor takes them out before the views and the session's host link go.
 */
#include "terminal/main_window.h"
#include "phonebook/phone_window_dial.h"
#include "terminal/script_session.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "app/activity_log.h"
#include "app/device_binding.h"
#include "app/dialog_base.h"
#include "app/main_frame.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "app/tick_timer.h"
#include "app/zevlin_app.h"
#include "fax/fax_dialogs.h"
#include "phonebook/dialer.h"
#include "phonebook/phone_book.h"
#include "platform/sys/clock.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "platform/ui/application.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/common_dialogs.h"
#include "platform/ui/dc.h"
#include "platform/ui/font_database.h"
#include "platform/ui/gadgets.h"
#include "platform/ui/pattern_brush.h"
#include "platform/ui/window_scroll_bar.h"
#include "ports/abstract_port.h"
#include "script/runtime/dial_builtins.h"
#include "script/runtime/script_window_host.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_numbers.h"
#include "terminal/key_names.h"
#include "terminal/modem_strings.h"
#include "terminal/quicklearn.h"
#include "terminal/text_window.h"
#include "terminal/tty_emulation.h"
#include "transfer/protocol_status.h"
#include "viewers/picture_download_window.h"
#include "viewers/text_windows.h"

namespace {

// Set first thing in the constructor and cleared at the end of the destructor, so MainWindow() can
// return null before and after the window's life. Callers test it.
TMainWindow* gMainWindow = nullptr;

constexpr uint16_t kStrInfo = 510;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrNoScrollback = 806;
constexpr uint16_t kStrOnlineExit = 825;
constexpr uint16_t kStrEmulationDamaged = 9403;
constexpr uint16_t kStrEmulationFileDamaged = 9410;

// The two faces of control bar button 403, which is also the id of the hang-up command. ShowOnline
// picks between them.
constexpr uint16_t kBitmapOnline = 155;
constexpr uint16_t kBitmapOffline = 160;

// GetKeyState reports a held key in the sign bit of its result, so a negative value means down.
// The low bit, the toggle state, plays no part in the test.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

void ReportDamagedRecord(const std::string& path, int number) {
    char text[600];
    // A number that the database does not know gives no record, and the text then shows "?" in
    // place of the emulation's name.
    const TEmulationInfo* info = FindEmulationInfo(number);
    std::snprintf(text, sizeof text, LoadResString(kStrEmulationDamaged),
                  info ? info->displayName : "?", path.c_str());
    // This runs as a plain hook with no window of its own, so it looks the window up. With no main
    // window the report is dropped.
    if (TMainWindow* w = MainWindow())
        w->Session().Notify({text, LoadResString(kStrWarning), MB_ICONEXCLAMATION});
}

// A zvwin.emu that cannot be used at all: told once, like a damaged zvwin.cnf.
void ReportDamagedFile(const std::string& path, const std::string& reason) {
    char text[1200];
    std::snprintf(text, sizeof text, LoadResString(kStrEmulationFileDamaged), path.c_str(),
                  reason.c_str());
    if (TMainWindow* w = MainWindow())
        w->Session().Notify({text, LoadResString(kStrWarning), MB_ICONEXCLAMATION});
}

} // namespace

TMainWindow* MainWindow() {
    return gMainWindow;
}

// ---------------------------------------------------------------------------------------
// Corner button

// clang-format off
DEFINE_RESPONSE_TABLE1(TDiagonalButton, TWindow)
    EV_MESSAGE(WM_LBUTTONDOWN, EvLButtonDown),
    EV_MESSAGE(WM_LBUTTONUP, EvLButtonUp),
END_RESPONSE_TABLE;
// clang-format on

TDiagonalButton::TDiagonalButton(TWindow* parent) : TWindow(parent) {
    // The id equals the command posted on release, which the main window's response table maps to
    // CmFitFrame.
    Attr.Id = 222;
}

void TDiagonalButton::Paint(TDC& dc, bool, TRect&) {
    TRect r = GetClientRect();
    dc.FillRect(r, RGB(192, 192, 192));
    // The edge is raised while the button is up and sunken while it is held, which is why both
    // mouse handlers invalidate after changing pressed_.
    dc.Draw3dEdge(r, !pressed_);
    // A diagonal arrow towards the lower right, and the corner mark.
    int cx = r.Width() / 2, cy = r.Height() / 2, d = 4;
    dc.SelectPen(RGB(0, 0, 0));
    // LineTo leaves out its end point, hence the extra 1. In a 15 by 15 client the centre is 7,7,
    // so the shaft runs from 3,3 to 11,11 and the arrowhead's two strokes meet at that same pixel.
    dc.MoveTo(cx - d, cy - d);
    dc.LineTo(cx + d + 1, cy + d + 1);
    dc.MoveTo(cx + d, cy);
    dc.LineTo(cx + d, cy + d);
    dc.LineTo(cx - 1, cy + d);
    dc.MoveTo(r.right - 3, r.bottom - 2);
    dc.LineTo(r.right - 1, r.bottom - 2);
}

LRESULT TDiagonalButton::EvLButtonDown(WPARAM, LPARAM) {
    pressed_ = true;
    Invalidate(false);
    return 0;
}

LRESULT TDiagonalButton::EvLButtonUp(WPARAM, LPARAM) {
    // A release counts only if the press began on this button. A button-up that follows a press
    // elsewhere does nothing.
    if (!pressed_)
        return 0;
    pressed_ = false;
    Invalidate(false);
    // The command is posted, not sent, so the frame is resized from the message loop after this
    // handler has returned.
    if (Parent())
        Parent()->PostMessage(WM_COMMAND, 222, MakeCommandLParam(GetHandle(), 0));
    return 0;
}

// ---------------------------------------------------------------------------------------
// Response table

// clang-format off
DEFINE_RESPONSE_TABLE1(TMainWindow, TWindow)
    EV_MESSAGE(WM_TIMER, EvTimerMsg),
    EV_MESSAGE(WM_CHAR, EvCharMsg),
    EV_MESSAGE(WM_HSCROLL, EvScroll),
    EV_MESSAGE(WM_VSCROLL, EvVScrollMsg),
    EV_MESSAGE(WM_SIZE, EvSizeMsg),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocusMsg),
    EV_MESSAGE(WM_KILLFOCUS, EvKillFocusMsg),
    EV_MESSAGE(WM_RBUTTONDOWN, EvRButtonDownMsg),
    EV_MESSAGE(WM_PALETTECHANGED, EvPaletteMsg),
    EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPaletteMsg),
    EV_MESSAGE(WM_DESTROY, EvDestroyMsg),
    EV_MESSAGE(TMainWindow::kWmSessionPump, EvSessionPumpMsg),
    EV_MESSAGE(TMainWindow::kWmSessionNotices, EvSessionNoticesMsg),
    EV_COMMAND(222, CmFitFrame),
    // File
    EV_COMMAND(101, CmUpload),
    EV_COMMAND_ENABLE(101, CeIdle),
    EV_COMMAND(103, CmDownload),
    EV_COMMAND_ENABLE(103, CeIdle),
    EV_COMMAND(104, CmViewFile),
    EV_COMMAND(105, CmEditFile),
    EV_COMMAND(112, CmViewGif),
    EV_COMMAND(106, CmCapture),
    EV_COMMAND_ENABLE(106, CeCapture),
    EV_COMMAND(107, CmLogToggle),
    EV_COMMAND_ENABLE(107, CeLogToggle),
    EV_COMMAND(108, CmLogView),
    EV_COMMAND(109, CmPrinterToggle),
    EV_COMMAND_ENABLE(109, CePrinterToggle),
    // Edit
    EV_COMMAND(901, CmEditCopy),
    EV_COMMAND_ENABLE(901, CeEditCopy),
    EV_COMMAND(902, CmEditPaste),
    EV_COMMAND_ENABLE(902, CeEditPaste),
    EV_COMMAND(903, CmScreenToClipboard),
    EV_COMMAND(904, CmScreenToCapture),
    EV_COMMAND_ENABLE(904, CeCapturing),
    EV_COMMAND(905, CmScreenToFile),
    EV_COMMAND(906, CmScreenToPrinter),
    EV_COMMAND(907, CmScrollbackToClipboard),
    EV_COMMAND_ENABLE(907, CeHasScrollback),
    EV_COMMAND(908, CmScrollbackToCapture),
    EV_COMMAND_ENABLE(908, CeScrollbackToCapture),
    EV_COMMAND(909, CmScrollbackToFile),
    EV_COMMAND_ENABLE(909, CeHasScrollback),
    EV_COMMAND(910, CmScrollbackToPrinter),
    EV_COMMAND_ENABLE(910, CeHasScrollback),
    // Phonebook and Fax: their subsystems are not part of this program yet
    EV_COMMAND(201, CmPhonebook),
    EV_COMMAND_ENABLE(201, CePhonebook),
    EV_COMMAND(202, CmManualDial),
    EV_COMMAND_ENABLE(202, CeIdle),
    EV_COMMAND(301, CmFaxReceiveLog),
    EV_COMMAND(302, CmFaxAutoReceive),
    EV_COMMAND_ENABLE(302, CeIdle),
    EV_COMMAND(303, CmFaxReceive),
    EV_COMMAND_ENABLE(303, CeIdle),
    EV_COMMAND(304, CmFaxSend),
    EV_COMMAND_ENABLE(304, CeIdle),
    // Device
    EV_COMMAND(402, CmDeviceFineTune),
    EV_COMMAND_ENABLE(402, CeIdle),
    EV_COMMAND(403, CmHangup),
    EV_COMMAND_ENABLE(403, CeHangup),
    EV_COMMAND(404, CmBreak),
    EV_COMMAND(405, CmXonXoff),
    EV_COMMAND_ENABLE(405, CeXonXoff),
    EV_COMMAND(406, CmFullDuplex),
    EV_COMMAND_ENABLE(406, CeFullDuplex),
    EV_COMMAND(407, CmResetModem),
    EV_COMMAND_ENABLE(407, CeIdle),
    EV_COMMAND(408, CmAutoAnswerOn),
    EV_COMMAND_ENABLE(408, CeIdle),
    EV_COMMAND(409, CmAutoAnswerOff),
    EV_COMMAND_ENABLE(409, CeIdle),
    // Terminal
    EV_COMMAND(501, CmEmulation),
    EV_COMMAND_ENABLE(501, CeNoMusic),
    EV_COMMAND(502, CmDoorway),
    EV_COMMAND_ENABLE(502, CeDoorway),
    EV_COMMAND(503, CmAddLfToCr),
    EV_COMMAND_ENABLE(503, CeAddLfToCr),
    EV_COMMAND(504, CmStripHighBit),
    EV_COMMAND_ENABLE(504, CeStripHighBit),
    EV_COMMAND(505, CmClearScreen),
    EV_COMMAND(506, CmSplitScreen),
    EV_COMMAND_ENABLE(506, CeSplitScreen),
    EV_COMMAND(508, CmScrollback),
    EV_COMMAND_ENABLE(508, CeScrollback),
    EV_COMMAND(509, CmScrollbackRecord),
    EV_COMMAND_ENABLE(509, CeScrollbackRecord),
    EV_COMMAND(510, CmResetEmulation),
    // Scripts
    EV_COMMAND(601, CmExecuteScript),
    EV_COMMAND_ENABLE(601, CeExecuteScript),
    EV_COMMAND(602, CmQuicklearn),
    EV_COMMAND_ENABLE(602, CeQuicklearn),
    EV_COMMAND(603, CmCompileScript),
    EV_COMMAND(606, CmEditScript),
    EV_COMMAND_ENABLE(603, CeNoMusic),
    EV_COMMAND(604, CmDebugScript),
    EV_COMMAND(605, CmHostScript),
    EV_COMMAND_ENABLE(605, CeNotCompiling),
    // Options: Emulations and Macro Keys are the terminal's; the shell's other dialogs are the
    // frame's
    EV_COMMAND(706, CmEmulationOptions),
    EV_COMMAND(710, CmMacroKeys),
END_RESPONSE_TABLE;
// clang-format on

// ---------------------------------------------------------------------------------------
// Construction

TMainWindow::TMainWindow() : TWindow(nullptr), session_(nullptr) {
    Attr.Style |= WS_CLIPCHILDREN | WS_TABSTOP;
    gMainWindow = this;
    // The session calls back into this window through the host link, so the link is made before
    // the script session and the device selection use the session. The destructor clears it again.
    session_.SetHost(this);
    scripts_ = std::make_unique<TScriptSession>(session_);
    // These hooks let a script switch or reset the emulation, close the program, hang up and
    // announce a changed device. Closing is posted to the frame, so the script's own call returns
    // before the window starts to go.
    scripts_->SetWindowHooks({[this](int n) { SetEmulation(n); }, [this] { CmResetEmulation(); },
                              nullptr,
                              [] {
                                  if (TMainFrame* f = MainFrame())
                                      f->PostMessage(WM_CLOSE, 0, 0);
                              },
                              [this] { Hangup(); }, [this] { DeviceChanged(true); }});
    MakeScriptWindowHost();
    CreateDialer();
    CreateFaxSteps();
    SetModemStringSender(
        [](TAbstractPort& port, const char* text, int) { SendModemString(&port, text); });
    SetDeviceRecordHook([](const std::string& name) {
        // The recorder exists only while a recording runs. At other times a device change writes
        // nothing.
        if (TQuicklearn* q = QuicklearnRecorder().get())
            q->WriteLine("DEVICE \"%q\"", name);
    });
    // A device is selected only when no port is current yet, so a port that is already in use is
    // kept. The session is told about the port in either case.
    if (!CurrentPort())
        SelectCurrentDevice(CurrentPort(), Settings().Config.DefaultDevice, false);
    session_.PortChanged();
    hBar_ = new TWindowScrollBar(this, false);
    vBar_ = new TWindowScrollBar(this, true);
    corner_ = new TDiagonalButton(this);
    SetTransferHost(&session_);
    SetShellClient(this);
    SetEmulationDamageHook(ReportDamagedRecord);
    SetEmulationFileDamageHook(ReportDamagedFile);
    // The callbacks capture nothing and go through gMainWindow, so a call that comes after the
    // window has gone finds null and does nothing.
    SetIdleWindowList({[](TWindow* w) {
                           if (gMainWindow)
                               gMainWindow->AddIdleWindow(w);
                       },
                       [](TWindow* w) {
                           if (gMainWindow)
                               gMainWindow->RemoveIdleWindow(w);
                       }});
}

TMainWindow::~TMainWindow() {
    // The fax steps and the dialer go in the reverse of the order in which the constructor made
    // them, while the session and the script session still exist.
    DestroyFaxSteps();
    DestroyDialer();
    // A recording still running ends with the statement that leaves the program.
    if (auto& q = QuicklearnRecorder()) {
        q->WriteLine("SYSTEM");
        q->Close();
        q.reset();
    }
    // Another client may have been set in the meantime. Only this window's own registration is
    // withdrawn.
    if (ShellClient() == this)
        SetShellClient(nullptr);
    SetEmulationDamageHook(nullptr);
    SetEmulationFileDamageHook(nullptr);
    SetDeviceRecordHook(nullptr);
    SetIdleWindowList({});
    // The emulations go before their windows (which are children and go with this one).
    if (textWindow_)
        textWindow_->DetachBuffer();
    if (splitWindow_)
        splitWindow_->DetachBuffer();
    // The split line's window points into this emulation's buffer, so DetachBuffer has to come
    // before the emulation is freed.
    split_.reset();
    session_.SetHost(nullptr);
    if (gMainWindow == this)
        gMainWindow = nullptr;
}

void TMainWindow::GetWindowClass(TWindowClass& wc) {
    TWindow::GetWindowClass(wc);
    // Paint covers the background itself with the pattern or the wallpaper. A class background
    // would be erased first and show as flicker.
    wc.hasBackground = false;
}

void TMainWindow::SetupWindow() {
    TWindow::SetupWindow();
    hBar_->Show(SW_HIDE);
    vBar_->Show(SW_HIDE);
    corner_->Show(SW_HIDE);
    LoadWallpaper();
    // A transfer shows its progress and Cancel in a status window over this window.
    InstallProtocolStatusWindows(this);
    pumpInterval_ = kPumpInterval;
    SetTimer(kPumpTimer, kPumpInterval);
    // This comes last because SetEmulation attaches the scroll bars, lays the window out and gives
    // it the focus, which needs the steps above to be done.
    SetEmulation(Settings().Config.EmulationNumber);
}

void TMainWindow::CleanupWindow() {
    InstallProtocolStatusWindows(nullptr);
    KillTimer(kPumpTimer);
    TWindow::CleanupWindow();
}

LRESULT TMainWindow::EvDestroyMsg(WPARAM, LPARAM) {
    // HELP_QUIT tells the help system that this program needs its help window no longer.
    ShowHelp(HELP_QUIT, 0);
    KillTimer(kPumpTimer);
    EvDestroy();
    return 0;
}

// ---------------------------------------------------------------------------------------
// The pump

LRESULT TMainWindow::EvTimerMsg(WPARAM id, LPARAM) {
    EvTimer(UINT(id));
    return 0;
}

void TMainWindow::EvTimer(UINT id) {
    // Timers with other ids belong to the base class. Only the pump's own timer drives the
    // session.
    if (id != kPumpTimer) {
        TWindow::EvTimer(id);
        return;
    }
    // A pause further down the stack may have been started from inside a retired view. While
    // pauseDepth_ is above zero the retired views are kept, and the first tick after the last
    // pause frees them.
    if (pauseDepth_ == 0)
        FreeRetired();
    session_.PumpOnTimer();
}

void TMainWindow::AfterTick() {
    // The split line is brought up to date on every call, ahead of the time check below, so its
    // display is not slowed to the pace of the idle work.
    if (split_)
        split_->Update(false);
    // The program's idle work (command enabling of menus and bars) five times a second
    // rather than on every tick: at fifty a second it was most of what an idle line cost.
    const uint32_t now = GetTickCount();
    // The unsigned difference stays right when the tick count wraps. With a last run at 0xFFFFFFF0
    // and now at 0x10, the result is 32 milliseconds.
    if (now - lastIdleWork_ < kIdleWorkInterval)
        return;
    lastIdleWork_ = now;
    if (TApplication* app = GetApplication())
        app->IdleAction(0);
}

void TMainWindow::SetPumpInterval(unsigned milliseconds) {
    // An unchanged interval returns early, so repeated requests do not restart the timer and push
    // its next tick back. Before the window exists there is no timer to change, and SetupWindow
    // starts with kPumpInterval.
    if (milliseconds == pumpInterval_ || !IsCreated())
        return;
    pumpInterval_ = milliseconds;
    SetTimer(kPumpTimer, milliseconds);
}

void TMainWindow::RequestPump() {
    // One posted run per burst: the message is in the queue until it runs.
    if (pumpPosted_ || !IsCreated())
        return;
    pumpPosted_ = true;
    PostMessage(kWmSessionPump);
}

LRESULT TMainWindow::EvSessionPumpMsg(WPARAM, LPARAM) {
    // The flag is cleared before the pump runs. Data that arrives during PumpOnLine can then post
    // another run; cleared afterwards, that request would be lost. Three requests before the loop
    // gets here still make one message.
    pumpPosted_ = false;
    session_.PumpOnLine();
    return 0;
}

void TMainWindow::NoticesWaiting() {
    // Works like RequestPump: one message stands for any number of waiting notices. Nothing is
    // posted before the window exists, and SetEmulation calls this again once it does.
    if (noticesPosted_ || !IsCreated())
        return;
    noticesPosted_ = true;
    PostMessage(kWmSessionNotices);
}

LRESULT TMainWindow::EvSessionNoticesMsg(WPARAM, LPARAM) {
    noticesPosted_ = false;
    ShowNotices();
    return 0;
}

void TMainWindow::ShowNotices() {
    // The boxes run from the top of the message loop, outside every step: the pump goes on
    // while one is up. A notice raised meanwhile waits for the next round.
    if (showingNotices_)
        return;
    showingNotices_ = true;
    // A message box runs its own message loop, in which this window can be closed and destroyed.
    // The weak pointer is a local, so it can still be tested when the members are gone.
    std::weak_ptr<int> alive = alive_;
    for (const TSessionNotice& n : session_.TakeNotices()) {
        ShowMessageBox(this, n.text.c_str(), n.caption.c_str(), n.style);
        if (alive.expired())
            return;
    }
    if (trapScreenAsked_) {
        // Cleared before the dialog opens, so a request made while the dialog is up is kept for a
        // later round.
        trapScreenAsked_ = false;
        RunTrapScreenDialog();
        if (alive.expired())
            return;
    }
    showingNotices_ = false;
}

void TMainWindow::Delay(uint32_t ms) {
    // Messages are dispatched during the wait, so other handlers of this window can run before the
    // call returns.
    DelayWithMessages(ms);
}

// ---------------------------------------------------------------------------------------
// Status bar

void TMainWindow::SetPane(int pane, const std::string& text) {
    TMainFrame* frame = MainFrame();
    TStatusBar* bar = frame ? frame->StatusBar() : nullptr;
    if (!bar)
        return;
    // Text that is already shown is not set again, so callers can refresh a pane as often as they
    // like without a redraw.
    if (TTextGadget* g = bar->Pane(pane); g && g->GetText() != text)
        g->SetText(text);
}

void TMainWindow::ReplaceHangupButton(uint16_t bitmap) {
    TMainFrame* frame = MainFrame();
    if (!frame || !frame->ControlBar())
        return;
    // The bar may have no gadget with this id, or one that is not a button. The cast gives null in
    // both cases and the bar stays as it is.
    if (auto* b = dynamic_cast<TButtonGadget*>(frame->ControlBar()->GadgetWithId(403))) {
        b->SetBitmap(bitmap);
        frame->ControlBar()->LayoutGadgets();
    }
}

void TMainWindow::ShowOnline(bool online) {
    ReplaceHangupButton(online ? kBitmapOnline : kBitmapOffline);
}

// ---------------------------------------------------------------------------------------
// What the shell asks of the window

bool TMainWindow::ShellKeyDown(uint16_t vk, uint16_t keyFlags, bool sysKey) {
    // Escape stops the music before the focus is looked at, so it works wherever the focus is. The
    // key is used up here and does not reach the emulation.
    if (MusicPlaying() && vk == VK_ESCAPE && !sysKey) {
        music_->Stop();
        return true;
    }
    if (!IsCreated() || !HasFocus())
        return false;
    const bool handled = sysKey ? SysKeyDown(vk, keyFlags) : KeyDown(vk, keyFlags);
    // A key may have put characters into the emulation's outgoing queue. The session is told at
    // once, so they need not wait for the next timer tick.
    if (Emulation() && Emulation()->OutgoingCount() > 0)
        session_.OutgoingQueued();
    return handled;
}

void TMainWindow::StartSession() {
    // The modem's initialisation string goes out with the first runs of the pump, unless a
    // connection is already up (a device that ignores carrier always gets it). An empty
    // string sends nothing.
    TAbstractPort* port = Port();
    const TDevice& d = Settings().CurrentDevice;
    // The string is a fixed-size field that may fill its array without a closing zero, so its
    // length is bounded by the array's size. With no port at all the string is still handed to the
    // emulation.
    if (Emulation() && d.InitString[0] && (d.IgnoreCarrier || !port || !port->GetDCD()))
        Emulation()->SendString(
            std::string_view(d.InitString, strnlen(d.InitString, sizeof d.InitString)), true);
    UpdateDeviceStatus();
    session_.AnnouncePortProblem();
}

void TMainWindow::DeviceChanged(bool announce) {
    session_.PortChanged();
    UpdateDeviceStatus();
    if (announce)
        session_.AnnouncePortProblem();
}

void TMainWindow::DesktopChanged() {
    LoadWallpaper();
    // Mode 1 chooses the largest font that fits the window; the other modes use the font stored
    // with the emulation's settings.
    if (Settings().Config.TerminalFontMode == 1)
        FitTerminalFont();
    else
        SetTerminalFont(EmulationSettings().Font);
    Relayout();
}

// ---------------------------------------------------------------------------------------
// Emulation switch and fonts

TTextWindow* TMainWindow::NewTextWindow(TEmulation& emulation) {
    // Only emulations of the teletype family have a character buffer. For another kind the window
    // is made with no buffer.
    auto* tty = dynamic_cast<TTTYEmulation*>(&emulation);
    // The window forwards what the emulation asks beyond the screen to the session.
    auto* w = new TTextWindow(this, tty ? &tty->Buffer() : nullptr, &session_);
    // The emulation learns its view before the window is created, so the two are linked by the
    // time the window gets its first messages.
    emulation.SetView(w);
    if (IsCreated())
        w->Create();
    return w;
}

namespace {
TMainWindow::TPictureViewMaker pictureViewMaker = nullptr;
} // namespace

void TMainWindow::SetPictureViewMaker(TPictureViewMaker maker) {
    pictureViewMaker = maker;
}

TWindow* TMainWindow::ShownView() const {
    return pictureView_ ? pictureView_ : static_cast<TWindow*>(textWindow_);
}

TSize TMainWindow::ShownSize() const {
    // Without a picture view this reads textWindow_, so callers first check that a text window
    // exists, as Relayout and CmFitFrame do.
    return pictureView_ ? pictureSize_ : textWindow_->PixelSize();
}

void TMainWindow::RetireEmulation() {
    // The window may be inside a wait of its own (a pause of a key string): it is hidden
    // now and freed between ticks; the emulation goes at once, which ends its sending.
    if (pictureView_) {
        pictureView_->Show(SW_HIDE);
        retired_.push_back(pictureView_);
        pictureView_ = nullptr;
    }
    if (textWindow_) {
        // The buffer belongs to the emulation that SetEmulation replaces right after this. The
        // window outlives it on the retired list and must not look into it again.
        textWindow_->DetachBuffer();
        textWindow_->Show(SW_HIDE);
        retired_.push_back(textWindow_);
        textWindow_ = nullptr;
    }
}

void TMainWindow::FreeRetired() {
    std::vector<TWindow*> old;
    // The list is emptied before the first window is destroyed, so a window that is retired during
    // the loop lands on the fresh list and waits for a later tick.
    old.swap(retired_);
    for (TWindow* w : old) {
        // IdleAction walks the idle list, so a window has to leave it before it is deleted.
        RemoveIdleWindow(w);
        w->Destroy();
        delete w;
    }
}

void TMainWindow::SetEmulation(int number) {
    // The old views go first, while the emulation they show still exists. After
    // session_.SetEmulation that emulation has been replaced.
    RetireEmulation();
    scrollbackView_ = false;
    session_.SetEmulation(number);
    TEmulation* emulation = Emulation();
    textWindow_ = NewTextWindow(*emulation);
    // The maker may return null, which means that the emulation is shown by its text window. When
    // it does return a view, it also fills pictureSize_, which the layout then uses. The text
    // window is kept hidden beside it, because other methods test textWindow_ to see whether there
    // is a screen.
    if (pictureViewMaker && (pictureView_ = pictureViewMaker(*this, *emulation, pictureSize_))) {
        textWindow_->Show(SW_HIDE);
        if (IsCreated())
            pictureView_->Create();
    }
    // Whether scrollback is recorded is the window's setting, so it is carried over to each new
    // buffer.
    if (auto* tty = dynamic_cast<TTTYEmulation*>(emulation))
        tty->Buffer().SetRecording(scrollbackRecord_);
    Invalidate(true);
    emulation->Create();
    // A picture view answers the scroll bars itself.
    if (!pictureView_)
        textWindow_->AttachScrollBars(hBar_, vBar_);
    const EmulationType& s = EmulationSettings();
    emulation->SetScreenSize(s.ScreenWidth, int(s.ScreenHeight), false, -1);
    if (Settings().Config.TerminalFontMode == 1)
        FitTerminalFont();
    else
        SetTerminalFont(s.Font);
    Relayout();
    if (IsCreated())
        SetFocus();
    // The window may have had the focus before the switch, and the new view has not been told yet.
    // The message is passed on so that it knows it is active.
    if (textWindow_ && HasFocus())
        ShownView()->SendMessage(WM_SETFOCUS);
    ShowEmulationName();
    // Before the window is up the notice waits for the first round of the loop.
    if (IsCreated())
        NoticesWaiting();
}

void TMainWindow::ShowEmulationName() {
    // The emulation that runs, which is the teletype where one is not built yet.
    const int number = session_.RunningEmulationNumber();
    const TEmulationInfo* info = FindEmulationInfo(number);
    // The names are string resources that start at 50, so emulation 3 shows string 53. A number
    // that is not in the database clears the pane.
    SetPane(1, info ? LoadResString(uint16_t(50 + number)) : "");
}

void TMainWindow::SetTerminalFont(const TLogFontRecord& font) {
    // The screen and the split line get the same font, so their cells match. The layout follows,
    // because both windows change size with it.
    if (Emulation())
        Emulation()->SetFont(font, false);
    if (split_)
        split_->SetFont(font, false);
    Relayout();
}

TLogFontRecord TMainWindow::TerminalFont() {
    return EmulationSettings().Font;
}

void TMainWindow::FitTerminalFont() {
    if (!Emulation() || !IsCreated())
        return;
    // The stored font gives the face and style to start from. The result goes to the emulation
    // only; the settings keep their font, so a later fit starts from the same base.
    const TLogFontRecord base = EmulationSettings().Font;
    LOGFONT l;
    std::memcpy(&l, &base, sizeof l);
    std::vector<LOGFONT> candidates = EnumFontSizes(base.FaceName);
    if (candidates.empty()) {
        // A scalable face: every height from 6 to 39, the width in proportion.
        for (int h = 6; h <= 39; ++h) {
            LOGFONT c = l;
            c.lfHeight = int16_t(h);
            candidates.push_back(c);
        }
    }
    TRect client = GetClientRect();
    long bestArea = -1;
    const LOGFONT* best = nullptr;
    for (const LOGFONT& c : candidates) {
        TFontCell cell = MeasureFont(c);
        long w = long(Emulation()->GetColumns()) * cell.width;
        long h = long(Emulation()->GetRows()) * cell.height;
        // A candidate must fit in both directions, and the largest area wins. For 80 by 25 in a
        // 640 by 400 client, an 8 by 16 cell needs exactly 640 by 400 and is taken, while 9 by 16
        // needs 720 and is passed over. On equal areas the first one found stays.
        if (w <= client.Width() && h <= client.Height() && w * h > bestArea) {
            bestArea = w * h;
            best = &c;
        }
    }
    // In a client too small for every candidate the current font stays, and Relayout adds scroll
    // bars where they are needed.
    if (!best)
        return;
    TLogFontRecord f;
    std::memcpy(&f, best, sizeof f);
    SetTerminalFont(f);
}

void TMainWindow::SetScrollbackMode(bool on) {
    bool wasOn = scrollbackView_;
    // The emulation answers with the state it really reached, which can be off although on was
    // asked for. The member and the session follow the answer, not the request.
    int now = Emulation() ? Emulation()->SetScrollbackMode(on) : 0;
    scrollbackView_ = now != 0;
    session_.SetScrollbackViewed(scrollbackView_);
    // The message box is for one case: the view was off, it was asked to go on, and it stayed off.
    // The other cases repaint and lay the window out again.
    if (wasOn || !on || scrollbackView_) {
        Invalidate(true);
        Relayout();
    } else {
        ShowMessageBox(this, LoadResString(kStrNoScrollback), LoadResString(kStrInfo), MB_OK);
    }
}

void TMainWindow::SetSplitScreen(bool on) {
    // Asking for the state that already holds changes no window. To switch off, the window lets go
    // of the buffer and is retired before the emulation is freed, as in RetireEmulation.
    if (!on && split_) {
        splitWindow_->DetachBuffer();
        splitWindow_->Show(SW_HIDE);
        retired_.push_back(splitWindow_);
        splitWindow_ = nullptr;
        split_.reset();
    } else if (on && !split_) {
        split_ = std::make_unique<TAnsiEmulation>(nullptr, 80, 5, 0);
        split_->SetOptions(CurrentEmulationOptions());
        splitWindow_ = NewTextWindow(*split_);
        split_->Create();
        split_->SetFont(EmulationSettings().Font, false);
        if (Settings().Config.TerminalFontMode == 1 && textWindow_ && Emulation()) {
            // The line shares the screen's cell size.
            split_->SetFont(EmulationSettings().Font, false);
        }
    }
    Relayout();
    SetFocus();
}

// ---------------------------------------------------------------------------------------
// Layout and painting

void TMainWindow::Relayout() {
    if (!IsCreated() || !textWindow_)
        return;
    Invalidate(true);
    TRect client = GetClientRect();
    int availW = client.Width(), availH = client.Height();
    // The split line and the gap of 8 pixels above it are taken from the height before the screen
    // is measured against what is left.
    if (splitWindow_)
        availH -= splitWindow_->PixelSize().cy + 8;
    TSize need = ShownSize();
    const int bar = TWindowScrollBar::Thickness();
    bool showH = false, showV = false, showCorner = false;
    // The scrollback view shows the vertical bar even when the screen would fit, because the bar
    // moves through the stored lines.
    if (scrollbackView_) {
        availW -= bar - 1;
        showV = showCorner = true;
    }
    if (need.cx > availW || need.cy > availH) {
        showCorner = true;
        bool tooWide = need.cx > availW, tooTall = need.cy > availH;
        if (tooWide) {
            showH = true;
            availH -= bar - 1;
        }
        // One bar can make the other necessary. With a thickness of 16, a 640 by 408 screen in a
        // 640 by 400 client is too tall, so the vertical bar comes and leaves a width of 625. Now
        // 640 is too wide as well, and the check below adds the horizontal bar.
        if ((tooTall || need.cy > availH) && !showV) {
            showV = true;
            availW -= bar - 1;
        }
        if (!showH && need.cx > availW) {
            showH = true;
            availH -= bar - 1;
        }
    }
    int W = client.Width(), H = client.Height(), cx = bar, cy = bar;
    // The bars overhang the client by a pixel, so their outer borders are cut off. With W 640, H
    // 400 and a thickness of 16, the horizontal bar covers x from -1 to 627 and y from 387 to 401,
    // and the vertical bar begins at x 627, where the corner button starts too.
    hBar_->MoveWindow(-1, H - (cy - 3), W - (cx - 3) + 1, cy - 2, true);
    vBar_->MoveWindow(W - (cx - 3), -1, cx - 2, H - (cy - 3) + 1, true);
    corner_->MoveWindow(W - (cx - 3), H - (cy - 3), cx - 1, cy - 1, true);
    hBar_->Show(showH ? SW_SHOW : SW_HIDE);
    vBar_->Show(showV ? SW_SHOW : SW_HIDE);
    corner_->Show(showCorner ? SW_SHOW : SW_HIDE);
    // In a very small window the bars and the split line can use up more than there is, so the
    // sizes are held at zero or above.
    TPlacement p = CenterInClient(std::max(availW, 0), std::max(availH, 0), need.cx, need.cy);
    ShownView()->MoveWindow(p.x, p.y, p.width, p.height, true);
    if (splitWindow_) {
        TSize s = splitWindow_->PixelSize();
        // The split line starts at the screen's left edge, 8 pixels below it, and is cut to the
        // available width if its own is larger.
        splitWindow_->MoveWindow(p.x, p.y + p.height + 8, std::min(s.cx, std::max(availW, 0)), s.cy,
                                 true);
    }
}

LRESULT TMainWindow::EvSizeMsg(WPARAM type, LPARAM) {
    // Type 1 is a minimised window, whose client has no room to lay anything out. The layout stays
    // until the window is restored.
    if (type == 1)
        return 0;
    if (Settings().Config.TerminalFontMode == 1)
        FitTerminalFont();
    // FitTerminalFont can return without a change, so the layout is done here for either font
    // mode.
    Relayout();
    return 0;
}

void TMainWindow::CmFitFrame() {
    if (!textWindow_ || !Parent())
        return;
    TSize need = ShownSize();
    if (splitWindow_)
        need.cy += splitWindow_->PixelSize().cy + 8;
    // The frame grows or shrinks by what the client lacks or has too much.
    TRect outer = Parent()->GetWindowRect();
    TRect client = GetClientRect();
    // The 20 extra pixels leave 10 on each side, the width of the border that Paint draws. If the
    // frame is 660 wide with a 640 client and the screen needs 640, the new width is 660 - 640 +
    // 640 + 20 = 680.
    Parent()->MoveWindow(outer.left, outer.top, outer.Width() - client.Width() + need.cx + 20,
                         outer.Height() - client.Height() + need.cy + 20, true);
}

void TMainWindow::LoadWallpaper() {
    const TZevlinConfig& c = Settings().Config;
    // The old picture is dropped first, so display mode 0 or a file that does not load leaves no
    // earlier wallpaper behind.
    wallpaper_ = TBitmap();
    if (c.WallpaperDisplay != 0) {
        const std::string name(c.WallpaperFile, strnlen(c.WallpaperFile, sizeof c.WallpaperFile));
        // A name from a DOS-world settings file may differ from the file's case.
        const std::string folder =
            hostfs::DirectoryPart(name).empty() ? StartDir() : hostfs::DirectoryPart(name);
        // The search compares the file name without regard to case: for "WALL.BMP" with no folder,
        // a "wall.bmp" in the start directory is found and joined to that path. If nothing
        // matches, the name is tried as it was written.
        const std::string found = hostfs::FindIgnoringCase(folder, hostfs::FileNamePart(name));
        wallpaper_ = TBitmap::FromFile(found.empty() ? name : hostfs::JoinPath(folder, found));
    }
    Invalidate(true);
}

void TMainWindow::Paint(TDC& dc, bool, TRect& rect) {
    const TZevlinConfig& c = Settings().Config;
    const TRect client = GetClientRect();
    // Mode 1 tiles the wallpaper and mode 2 centres it over the pattern. If there is no bitmap,
    // both fall back to the pattern alone.
    if (c.WallpaperDisplay == 1 && !wallpaper_.IsNull()) {
        // Tiled from the top left corner.
        for (int y = 0; y < client.bottom; y += wallpaper_.Height())
            for (int x = 0; x < client.right; x += wallpaper_.Width())
                dc.DrawBitmap(x, y, wallpaper_);
    } else {
        FillPattern(dc, rect, c.DesktopPatternBits, c.DesktopForeground, c.DesktopBackground);
        if (c.WallpaperDisplay == 2 && !wallpaper_.IsNull())
            dc.DrawBitmap((client.Width() - wallpaper_.Width()) / 2,
                          (client.Height() - wallpaper_.Height()) / 2, wallpaper_);
    }
    // Draws the raised border around a view, outside its rectangle. For a view from 20,20 to
    // 660,420 the black outline has its corners at 10,10 and 669,429. With openTop the upper edge
    // is left out and the sides begin near the view's top. A missing or hidden view gets no
    // border.
    auto frame = [&](TWindow* w, bool openTop) {
        if (!w || !w->IsWindowVisible())
            return;
        TRect r = GetChildRect(w->GetHandle());
        int L = r.left, T = r.top, R = r.right, B = r.bottom;
        const TColorRef black = RGB(0, 0, 0), white = RGB(255, 255, 255), grey = RGB(128, 128, 128);
        int t0 = openTop ? T : T - 10;
        dc.SelectPen(black);
        dc.MoveTo(L - 10, t0);
        if (!openTop)
            dc.LineTo(R + 9, t0);
        else
            dc.MoveTo(R + 9, t0);
        dc.LineTo(R + 9, B + 9);
        dc.LineTo(L - 10, B + 9);
        dc.LineTo(L - 10, t0);
        dc.SelectPen(white);
        dc.MoveTo(R + 7, openTop ? T - 1 : T - 9);
        dc.LineTo(L - 9, openTop ? T - 1 : T - 9);
        dc.LineTo(L - 9, B + 8);
        dc.MoveTo(R + 6, openTop ? T - 2 : T - 8);
        dc.LineTo(L - 8, openTop ? T - 2 : T - 8);
        dc.LineTo(L - 8, B + 7);
        dc.SelectPen(grey);
        dc.MoveTo(R + 8, openTop ? T : T - 9);
        dc.LineTo(R + 8, B + 8);
        dc.LineTo(L - 10, B + 8);
        dc.MoveTo(R + 7, openTop ? T : T - 8);
        dc.LineTo(R + 7, B + 7);
        dc.LineTo(L - 9, B + 7);
        const TColorRef face = RGB(192, 192, 192);
        if (!openTop)
            dc.FillRect({L - 7, T - 7, R + 7, T - 1}, face);
        dc.FillRect({L - 7, openTop ? T - 2 : T - 1, L - 1, B + 1}, face);
        dc.FillRect({R + 1, openTop ? T - 2 : T - 1, R + 7, B + 1}, face);
        dc.FillRect({L - 7, B + 1, R + 7, B + 7}, face);
        dc.SelectPen(grey);
        if (!openTop) {
            dc.MoveTo(R - 1, T - 1);
            dc.LineTo(L - 1, T - 1);
        } else {
            dc.MoveTo(L - 1, T - 1);
        }
        dc.LineTo(L - 1, B);
        if (!openTop) {
            dc.SelectPen(white);
            dc.MoveTo(R, T - 1);
            dc.LineTo(R, B);
            dc.LineTo(L - 2, B);
        }
    };
    // The split line lies 8 pixels below the screen, within the 10 pixels of the screen's border.
    // Its border is drawn second and without a top, so the two join into one.
    frame(ShownView(), false);
    frame(splitWindow_, true);
}

bool TMainWindow::IdleAction(long idleCount) {
    bool more = TWindow::IdleAction(idleCount);
    // The loop walks a copy, so a window that adds or removes itself meanwhile does not disturb
    // it. The first window that asks for more idle time ends the round.
    for (TWindow* w : std::vector<TWindow*>(idleWindows_))
        if (w->IdleAction(idleCount))
            return true;
    return more;
}

void TMainWindow::AddIdleWindow(TWindow* w) {
    // Removing first keeps a window from being listed twice. A window that is added again moves to
    // the front.
    RemoveIdleWindow(w);
    idleWindows_.insert(idleWindows_.begin(), w);
}

void TMainWindow::RemoveIdleWindow(TWindow* w) {
    idleWindows_.erase(std::remove(idleWindows_.begin(), idleWindows_.end(), w),
                       idleWindows_.end());
}

LRESULT TMainWindow::EvScroll(WPARAM code, LPARAM pos) {
    if (Emulation())
        Emulation()->HScroll(int(code), int16_t(LOWORD(pos)));
    return 0;
}

LRESULT TMainWindow::EvVScrollMsg(WPARAM code, LPARAM pos) {
    if (Emulation())
        Emulation()->VScroll(int(code), int16_t(LOWORD(pos)));
    return 0;
}

LRESULT TMainWindow::EvSetFocusMsg(WPARAM, LPARAM) {
    // The split line takes precedence, since typing goes there while it is open. The message is
    // only passed on; the focus itself stays with this window, which ShellKeyDown checks.
    TWindow* w = splitWindow_ ? splitWindow_ : textWindow_ ? ShownView() : nullptr;
    if (w)
        w->SendMessage(WM_SETFOCUS);
    return 0;
}

LRESULT TMainWindow::EvKillFocusMsg(WPARAM, LPARAM) {
    // Both views are told, because the split line may have been opened or closed since the focus
    // arrived.
    if (textWindow_)
        ShownView()->SendMessage(WM_KILLFOCUS);
    if (splitWindow_)
        splitWindow_->SendMessage(WM_KILLFOCUS);
    return 0;
}

LRESULT TMainWindow::EvRButtonDownMsg(WPARAM, LPARAM) {
    // The selection is a matter for the teletype family; with another emulation the right button
    // does nothing.
    if (auto* tty = dynamic_cast<TTTYEmulation*>(Emulation()))
        tty->SendSelection();
    return 0;
}

LRESULT TMainWindow::EvPaletteMsg(WPARAM wp, LPARAM lp) {
    // A copy is walked here too, as a window may leave the list while it handles the message.
    for (TWindow* w : std::vector<TWindow*>(paletteWindows_))
        w->SendMessage(WM_PALETTECHANGED, wp, lp);
    // A true-colour display has no palette to realise: a repaint shows the colours.
    Invalidate(false);
    return 0;
}

LRESULT TMainWindow::EvQueryNewPaletteMsg(WPARAM, LPARAM) {
    // Only the front window, the one added or activated last, is asked to set its palette.
    if (!paletteWindows_.empty())
        return paletteWindows_.front()->SendMessage(WM_QUERYNEWPALETTE);
    return 0;
}

void TMainWindow::AddPaletteWindow(TWindow* w) {
    RemovePaletteWindow(w);
    paletteWindows_.insert(paletteWindows_.begin(), w);
}

void TMainWindow::RemovePaletteWindow(TWindow* w) {
    // On a true-colour display the terminal's colours do not depend on the list: no repaint.
    paletteWindows_.erase(std::remove(paletteWindows_.begin(), paletteWindows_.end(), w),
                          paletteWindows_.end());
}

void TMainWindow::ActivatePaletteWindow(TWindow* w) {
    // The window has to be at the front before it is asked, so that later palette queries from the
    // system go to the same one.
    AddPaletteWindow(w);
    w->SendMessage(WM_QUERYNEWPALETTE);
}

bool TMainWindow::CanClose() {
    if (!TWindow::CanClose())
        return false;
    // The music's string is on the stack: it stops, and the close comes again after it.
    if (MusicPlaying()) {
        music_->Stop();
        // Stop only sets the end in motion, since PlayMusic is still further down the stack. It
        // finds this flag when it gets back there and posts WM_CLOSE, which brings the program
        // here again.
        closeAfterMusic_ = true;
        return false;
    }
    TAbstractPort* port = Port();
    // A device set to ignore carrier says nothing reliable about a connection, so the question is
    // skipped for it.
    if (!Settings().CurrentDevice.IgnoreCarrier && port && port->GetDCD()) {
        int r = ShowMessageBox(this, LoadResString(kStrOnlineExit), LoadResString(kStrWarning), 7);
        // 7 is IDNO, which hangs up and then closes. IDYES closes and leaves the line as it is,
        // and another answer keeps the program open.
        if (r == 7)
            Hangup();
        else if (r != IDYES)
            return false;
    }
    PlaySoundEvent(kSoundShutdown, SND_ASYNC);
    return true;
}

// ---------------------------------------------------------------------------------------
// What the emulations ask of the main window

void TMainWindow::Beep() {
    MessageBeep(0);
}

void TMainWindow::PostKey(uint16_t, uint16_t) {
    // The key itself is not used here. The flag records that the emulation did not keep the key.
    keyPassedOn_ = true;
}

uint8_t TMainWindow::KeyModifiers() {
    return uint8_t((Down(VK_SHIFT) ? kModShift : 0) | (Down(VK_CONTROL) ? kModCtrl : 0) |
                   (Down(VK_MENU) ? kModAlt : 0));
}

void TMainWindow::PlayMusic(std::string_view text) {
    // The player is made on first use. Its wait runs in slices of at most 10 milliseconds and
    // looks at the stop flag between them: a wait of 25 takes about 10, 10 and 5. That is why
    // Escape or a close takes effect within a note.
    if (!music_)
        music_ = std::make_unique<TMusicPlayer>(SquareTones(), [](uint32_t ms, const bool& stop) {
            const uint32_t start = GetTickCount();
            for (uint32_t gone = 0; !stop && gone < ms; gone = GetTickCount() - start)
                WaitDispatchingMessages(std::min<uint32_t>(10, ms - gone));
        });
    // Messages are dispatched during a note, so this method can be entered again from inside
    // itself. The second string is dropped instead of being played within the first.
    if (music_->Playing())
        return;
    std::weak_ptr<int> alive = alive_;
    // The pump is held while the string plays, so no further session data is processed in the
    // middle of it. The earlier state is put back afterwards, not simply "running", because the
    // pump may have been suspended already.
    const bool wasSuspended = PumpSuspended();
    SetPumpSuspended(true);
    music_->Play(text);
    if (alive.expired())
        return;
    SetPumpSuspended(wasSuspended);
    if (closeAfterMusic_) {
        closeAfterMusic_ = false;
        // Posted, so that the close starts from the message loop after the emulation's call that
        // played the music has returned.
        if (Parent())
            Parent()->PostMessage(WM_CLOSE);
    }
}

void TMainWindow::CeNoMusic(TCommandEnabler& ce) {
    // An emulation switch or a compile waits until the music's string is over.
    ce.Enable(!MusicPlaying());
}

void TMainWindow::Pause(uint32_t ms) {
    // Pauses can nest through the messages dispatched in the wait, so this is a count and not a
    // flag. EvTimer frees retired windows only when it is back at zero.
    ++pauseDepth_;
    std::weak_ptr<int> alive = alive_;
    DelayWithMessages(ms);
    if (alive.expired())
        return; // the window went during the wait
    --pauseDepth_;
}
