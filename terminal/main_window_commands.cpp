// The terminal window's keyboard input, capture and printer echo, clipboard and screen
// commands, terminal toggles and the handlers of the main menu.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/about_dialog.h"
#include "app/activity_log.h"
#include "app/bor_common_dialogs.h"
#include "app/desktop_dialog.h"
#include "app/device_binding.h"
#include "app/device_dialogs.h"
#include "app/device_select_dialog.h"
#include "app/dialog_base.h"
#include "app/file_chooser_dialog.h"
#include "app/main_frame.h"
#include "app/preference_dialogs.h"
#include "app/protocol_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/sounds_dialog.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/printer_device.h"
#include "ports/abstract_port.h"
#include "terminal/ansi_emulation.h"
#include "terminal/key_names.h"
#include "terminal/main_window.h"
#include "terminal/modem_strings.h"
#include "terminal/text_window.h"
#include "terminal/tty_emulation.h"
#include "transfer/protocol_status.h"
#include "transfer/transfer_front_end.h"

namespace {

constexpr uint16_t kStrAllFiles = 400;
constexpr uint16_t kStrLogFiles = 406;
constexpr uint16_t kStrTrapScreen = 501;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrOpenCapture = 504;
constexpr uint16_t kStrDownloadFile = 521;
constexpr uint16_t kStrDownloadDirectory = 522;
constexpr uint16_t kStrSelectLogFile = 525;
constexpr uint16_t kStrConfirmation = 527;
constexpr uint16_t kStrErrorCreating = 800;
constexpr uint16_t kStrErrorPrinter = 801;
constexpr uint16_t kStrCancelConnection = 823;
constexpr uint16_t kStrWriteFailed = 9401;
constexpr uint16_t kStrSettingsNotSaved = 9402;
constexpr uint16_t kStrCannotStart = 9405;

bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

void ShowError(TWindow* owner, uint16_t textId, const std::string& arg = {}) {
    char text[600];
    std::snprintf(text, sizeof text, LoadResString(textId), arg.c_str(), std::strerror(errno));
    ShowMessageBox(owner, text, LoadResString(kStrError), MB_ICONEXCLAMATION);
}

// Writes the settings file after an option dialog; says so when it cannot.
void Save(TWindow* owner) {
    if (!SaveConfig())
        ShowError(owner, kStrSettingsNotSaved, ConfigFilePath());
}

} // namespace

// ---------------------------------------------------------------------------------------
// Echo outputs

bool TEchoOutput::Open(const std::string& name, const char* mode) {
    Close();
    failed_ = false;
    name_ = name;
    printer_ = IsPrinterDevice(name);
    file_ = printer_ ? OpenPrinterDevice() : std::fopen(name.c_str(), mode);
    if (!file_ && !printer_ && std::strcmp(mode, "r+b") == 0)
        file_ = std::fopen(name.c_str(), "wb");
    return file_ != nullptr;
}

bool TEchoOutput::Write(const void* bytes, size_t count) {
    if (!file_)
        return false;
    if (count && std::fwrite(bytes, 1, count, file_) != count)
        failed_ = true;
    return !failed_;
}

bool TEchoOutput::Flush() {
    if (file_ && std::fflush(file_) != 0)
        failed_ = true;
    return !failed_;
}

bool TEchoOutput::Close() {
    if (!file_)
        return true;
    bool ok = printer_ ? ClosePrinterDevice(file_) : std::fclose(file_) == 0;
    file_ = nullptr;
    ok = ok && !failed_;
    failed_ = false;
    return ok;
}

// ---------------------------------------------------------------------------------------
// Capture and printer echo

void TMainWindow::ReportWriteError(const std::string& name) {
    char text[600];
    std::snprintf(text, sizeof text, LoadResString(kStrWriteFailed), name.c_str(),
                  std::strerror(errno));
    ShowMessageBox(this, text, LoadResString(kStrError), MB_ICONEXCLAMATION);
}

bool TMainWindow::WriteEcho(TEchoOutput& out, const char*) {
    if (!out.IsOpen() || out.Failed())
        return true;
    if (out.Write(echoBuffer_.data(), echoBuffer_.size()) && out.Flush())
        return true;
    // Reported once; the output is closed so that nothing more is lost silently.
    std::string name = out.Name();
    out.Close();
    ReleaseEchoBuffer();
    ReportWriteError(name);
    return false;
}

void TMainWindow::FlushEchoBuffer() {
    if (!echoAllocated_ || echoBuffer_.empty())
        return;
    WriteEcho(capture_, "capture");
    WriteEcho(printer_, "printer");
    echoBuffer_.clear();
}

void TMainWindow::AcquireEchoBuffer() {
    FlushEchoBuffer();
    if (echoUsers_ == 0) {
        echoBuffer_.clear();
        echoBuffer_.reserve(kEchoBufferSize);
        echoAllocated_ = true;
    }
    ++echoUsers_;
}

void TMainWindow::ReleaseEchoBuffer() {
    if (echoUsers_ <= 0)
        return;
    FlushEchoBuffer();
    if (--echoUsers_ == 0) {
        echoAllocated_ = false;
        echoBuffer_.clear();
    }
}

void TMainWindow::CaptureChar(uint8_t c) {
    if (!echoAllocated_)
        return;
    if (c == 8 && !echoBuffer_.empty()) {
        echoBuffer_.pop_back();
        return;
    }
    echoBuffer_.push_back(c);
    if (int(echoBuffer_.size()) >= kEchoBufferSize)
        FlushEchoBuffer();
}

void TMainWindow::PrintByte(uint8_t byte) {
    if (!printer_.IsOpen())
        return;
    if (!printer_.Write(&byte, 1)) {
        std::string name = printer_.Name();
        SetPrinter(false);
        ReportWriteError(name);
    }
}

bool TMainWindow::SetCaptureFile(const char* name) {
    if (capture_.IsOpen()) {
        ReleaseEchoBuffer();
        if (capture_.IsOpen()) {
            std::string n = capture_.Name();
            if (!capture_.Close())
                ReportWriteError(n);
        }
    }
    if (name && *name) {
        if (!capture_.Open(name, "ab"))
            return false;
        std::string banner = DateTimeBanner();
        if (!capture_.Write(banner.data(), banner.size()) || !capture_.Flush()) {
            capture_.Close();
            return false;
        }
        AcquireEchoBuffer();
    }
    return true;
}

void TMainWindow::SetPrinter(bool on) {
    if (!on && printer_.IsOpen()) {
        ReleaseEchoBuffer();
        std::string n = printer_.Name();
        if (printer_.IsOpen() && !printer_.Close())
            ReportWriteError(n);
    } else if (on && !printer_.IsOpen()) {
        if (printer_.Open(Settings().Config.PrintFile, "wb"))
            AcquireEchoBuffer();
        else
            ShowMessageBox(this, LoadResString(kStrErrorPrinter), LoadResString(kStrError), MB_OK);
    }
}

// ---------------------------------------------------------------------------------------
// Clipboard and screen commands

void TMainWindow::PutOnClipboard(std::string text) {
    if (!text.empty())
        SetClipboardOemText(text);
}

void TMainWindow::QueuePaste(const std::string& text) {
    // CR LF and a lone CR become CR; the rest goes as it is.
    for (size_t i = 0; i < text.size(); ++i) {
        pendingPaste_.push_back(text[i]);
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            ++i;
    }
    FeedPendingPaste();
}

void TMainWindow::FeedPendingPaste() {
    if (!emulation_ || pendingPaste_.empty())
        return;
    // The ring takes what it has room for; the rest waits for the pump to make room.
    size_t n =
        std::min<size_t>(pendingPaste_.size(), size_t(std::max(0, emulation_->OutgoingFree())));
    size_t i = 0;
    for (; i < n; ++i)
        if (!emulation_->SendByte(uint8_t(pendingPaste_[i])))
            break;
    pendingPaste_.erase(0, i);
}

void TMainWindow::CmEditCopy() {
    if (emulation_ && emulation_->HasSelection())
        PutOnClipboard(emulation_->GetSelectedText("\r\n"));
}

void TMainWindow::CmEditPaste() {
    std::string text;
    if (GetClipboardOemText(text))
        QueuePaste(text);
}

void TMainWindow::CmScreenToClipboard() {
    if (emulation_)
        emulation_->ScreenToClipboard();
}

void TMainWindow::CmScreenToCapture() {
    if (!emulation_ || !capture_.IsOpen())
        return;
    std::string text = emulation_->GetScreenText("\r\n");
    if (!capture_.Write(text.data(), text.size()) || !capture_.Flush())
        ReportWriteError(capture_.Name());
}

void TMainWindow::CmScreenToFile() {
    if (emulation_)
        emulation_->TrapScreen(Settings().Config.ScreenTrapFile);
}

void TMainWindow::CmScreenToPrinter() {
    if (!emulation_)
        return;
    TEchoOutput out;
    if (!out.Open(Settings().Config.PrintFile, "wb"))
        return;
    std::string text = emulation_->GetScreenText("\r\n");
    out.Write(text.data(), text.size());
    if (!out.Close())
        ReportWriteError(Settings().Config.PrintFile);
}

void TMainWindow::CmScrollbackToClipboard() {
    if (emulation_ && emulation_->HasScrollback())
        PutOnClipboard(emulation_->GetScrollbackText("\r\n"));
}

void TMainWindow::CmScrollbackToCapture() {
    if (!emulation_ || !capture_.IsOpen())
        return;
    FlushEchoBuffer();
    std::string text = emulation_->GetScrollbackText("\r\n");
    if (!capture_.Write(text.data(), text.size()) || !capture_.Flush())
        ReportWriteError(capture_.Name());
}

void TMainWindow::CmScrollbackToFile() {
    if (!emulation_)
        return;
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.ScrollbackFile;
    for (;;) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrTrapScreen))) != IDOK)
            return;
        TEchoOutput out;
        if (!out.Open(data.FileName, "wb")) {
            ShowError(this, kStrErrorCreating, data.FileName);
            continue;
        }
        std::string text = DateTimeBanner() + emulation_->GetScrollbackText("\r\n");
        out.Write(text.data(), text.size());
        if (!out.Close())
            ReportWriteError(data.FileName);
        return;
    }
}

void TMainWindow::CmScrollbackToPrinter() {
    if (!emulation_)
        return;
    TEchoOutput out;
    if (!out.Open(Settings().Config.PrintFile, "r+b")) {
        ShowMessageBox(this, LoadResString(kStrErrorPrinter), LoadResString(kStrError), MB_OK);
        return;
    }
    std::string text = emulation_->GetScrollbackText("\r\n");
    out.Write(text.data(), text.size());
    if (!out.Close())
        ReportWriteError(Settings().Config.PrintFile);
}

void TMainWindow::TrapScreenFailed(const std::string& name) {
    ShowError(this, kStrErrorCreating, name);
}

void TMainWindow::AskTrapScreen() {
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.ScreenTrapFile;
    if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrTrapScreen))) == IDOK &&
        emulation_)
        emulation_->TrapScreen(data.FileName.c_str());
}

// ---------------------------------------------------------------------------------------
// Keyboard

void TMainWindow::MacroKeyRun(uint16_t vk) {
    int digit = vk - '0';
    int set = Down(VK_SHIFT) && Down(VK_CONTROL) ? 3
              : Down(VK_SHIFT)                   ? 1
              : Down(VK_CONTROL)                 ? 2
                                                 : 0;
    const char* text = Settings().MacroKeys.Keys[digit][set].Text;
    if (emulation_)
        emulation_->SendString(
            std::string_view(text, strnlen(text, sizeof Settings().MacroKeys.Keys[0][0].Text)),
            true);
}

bool TMainWindow::KeyDown(uint16_t vk, uint16_t flags) {
    if (scrollbackView_) {
        switch (vk) {
        case VK_ESCAPE:
            SetScrollbackMode(false);
            break;
        case VK_UP:
            emulation_->VScroll(SB_LINEUP, 0);
            break;
        case VK_DOWN:
            emulation_->VScroll(SB_LINEDOWN, 0);
            break;
        case VK_PRIOR:
            emulation_->VScroll(SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            emulation_->VScroll(SB_PAGEDOWN, 0);
            break;
        case VK_HOME:
            emulation_->VScroll(SB_TOP, 0);
            break;
        case VK_END:
            emulation_->VScroll(SB_BOTTOM, 0);
            break;
        case VK_LEFT:
            emulation_->HScroll(SB_LINEUP, 0);
            break;
        case VK_RIGHT:
            emulation_->HScroll(SB_LINEDOWN, 0);
            break;
        default:
            MessageBeep(0);
            break;
        }
        return true;
    }
    if (doorwayMode_)
        return DoorwayKeyDown(vk, flags);
    if (split_) {
        char seq[32] = {};
        switch (vk) {
        case VK_END:
            std::snprintf(seq, sizeof seq, "\x1b[%d;%dH", split_->GetCursorRow() + 1,
                          int(split_->GetLineText(split_->GetCursorRow()).size()) + 1);
            break;
        case VK_HOME:
            std::snprintf(seq, sizeof seq, "\x1b[%d;1H", split_->GetCursorRow() + 1);
            break;
        case VK_LEFT:
            std::strcpy(seq, "\x1b[D");
            break;
        case VK_UP:
            std::strcpy(seq, "\x1b[A");
            break;
        case VK_RIGHT:
            std::strcpy(seq, "\x1b[C");
            break;
        case VK_DOWN:
            std::strcpy(seq, "\x1b[B");
            break;
        case VK_DELETE:
            std::strcpy(seq, "\x1b[P");
            break;
        default:
            return false;
        }
        split_->Receive(seq);
        split_->Update(true);
        split_->SyncCaret();
        return true;
    }
    if (vk >= '0' && vk <= '9' && Down(VK_MENU)) {
        MacroKeyRun(vk);
        return true;
    }
    if (!emulation_)
        return false;
    keyPassedOn_ = false;
    bool handled = emulation_->KeyDown(vk, flags);
    // An unmapped key goes on to become its character.
    return handled && !keyPassedOn_;
}

bool TMainWindow::SysKeyDown(uint16_t vk, uint16_t flags) {
    if (doorwayMode_ && DoorwayKeyDown(vk, flags))
        return true;
    if (vk == 0xBB && Down(VK_MENU)) {
        doorwayMode_ = true;
        return true;
    }
    if (vk == VK_F10 && EmulationSettings().F10Mapped && emulation_) {
        keyPassedOn_ = false;
        return emulation_->KeyDown(vk, flags) && !keyPassedOn_;
    }
    if (vk < '0' || vk > '9')
        return false;
    MacroKeyRun(vk);
    return true;
}

bool TMainWindow::DoorwayKeyDown(uint16_t vk, uint16_t flags) {
    if (vk == 0xBB && Down(VK_MENU)) {
        doorwayMode_ = false;
        return true;
    }
    bool extended = flags & 0x100;
    uint16_t code = DoorwayScanCode(vk, extended, Down(VK_MENU), Down(VK_CONTROL), Down(VK_SHIFT));
    if (code == 0 || !emulation_)
        return false;
    emulation_->SendByte(0);
    if (extended)
        emulation_->SendByte(0xE0);
    emulation_->SendByte(uint8_t(code & 0xFF));
    return true;
}

LRESULT TMainWindow::EvCharMsg(WPARAM ch, LPARAM) {
    EvChar(uint8_t(ch));
    return 0;
}

void TMainWindow::EvChar(uint8_t ch) {
    if (scrollbackView_) {
        MessageBeep(0);
        return;
    }
    if (Settings().Config.InternationalKeys)
        ch = AnsiToOemChar(ch);
    if (split_) {
        int col = split_->GetCursorCol();
        if (ch == 8) {
            if (col > 0)
                split_->Receive("\b\x1b[P");
        } else if (ch == '\r' || col >= 79) {
            std::string line = split_->GetLineText(split_->GetCursorRow());
            if (emulation_) {
                line += "\r\n";
                if (!emulation_->SendString(line, false))
                    MessageBeep(0);
            }
            split_->Receive("\r\n");
            if (ch != '\r')
                split_->ReceiveChar(ch);
        } else {
            split_->ReceiveChar(ch);
        }
        split_->Update(true);
        return;
    }
    // A full ring refuses the byte and says so (the view's OutgoingFull).
    if (emulation_ && !emulation_->SendByte(ch))
        MessageBeep(0);
}

// ---------------------------------------------------------------------------------------
// Terminal toggles

void TMainWindow::CmDoorway() {
    doorwayMode_ = !doorwayMode_;
}
void TMainWindow::CeDoorway(TCommandEnabler& ce) {
    ce.SetCheck(doorwayMode_ ? 1 : 0);
}
void TMainWindow::CmAddLfToCr() {
    EmulationSettings().AddLfToCr = !EmulationSettings().AddLfToCr;
}
void TMainWindow::CeAddLfToCr(TCommandEnabler& ce) {
    ce.SetCheck(EmulationSettings().AddLfToCr ? 1 : 0);
}
void TMainWindow::CmStripHighBit() {
    if (Settings().CurrentDevice.DataBits)
        EmulationSettings().StripHighBit = !EmulationSettings().StripHighBit;
}
void TMainWindow::CeStripHighBit(TCommandEnabler& ce) {
    bool eight = Settings().CurrentDevice.DataBits != 0;
    ce.Enable(eight);
    ce.SetCheck(!eight || EmulationSettings().StripHighBit ? 1 : 0);
}
void TMainWindow::CmClearScreen() {
    if (emulation_)
        emulation_->ClearScreen();
}
void TMainWindow::CmResetEmulation() {
    bplusPending_ = false;
    if (emulation_) {
        emulation_->Reset();
        emulation_->SyncCaret();
    }
}
void TMainWindow::CmSplitScreen() {
    SetSplitScreen(!split_);
}
void TMainWindow::CeSplitScreen(TCommandEnabler& ce) {
    ce.SetCheck(split_ ? 1 : 0);
}
void TMainWindow::CmScrollback() {
    SetScrollbackMode(!scrollbackView_);
}
void TMainWindow::CeScrollback(TCommandEnabler& ce) {
    bool has = emulation_ && emulation_->HasScrollback();
    if (!has && scrollbackView_)
        SetScrollbackMode(false);
    ce.Enable(has);
    ce.SetCheck(scrollbackView_ ? 1 : 0);
}
void TMainWindow::CmScrollbackRecord() {
    scrollbackRecord_ = !scrollbackRecord_;
    if (auto* tty = dynamic_cast<TTTYEmulation*>(emulation_.get()))
        tty->Buffer().SetRecording(scrollbackRecord_);
}
void TMainWindow::CeScrollbackRecord(TCommandEnabler& ce) {
    ce.SetCheck(scrollbackRecord_ ? 1 : 0);
}

void TMainWindow::CmEmulation() {
    uint16_t number = uint16_t(emulationNumber_);
    if (ExecDialog(new TSelectEmulationDialog(this, &number)) == IDOK)
        SetEmulation(number);
}

// ---------------------------------------------------------------------------------------
// File

void TMainWindow::CmDownload() {
    TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_NOCHANGEDIR |
                                    OFN_HIDEREADONLY,
                                LoadResString(kStrAllFiles));
    data.InitialDir = Settings().Config.DownloadDir;
    // No phonebook entry is current in this program yet: the chooser presets its default.
    int16_t protocol = kProtoZmodem;
    if (ExecDialog(new TGetProtocolDialog(this, &protocol)) != IDOK || protocol < 0 ||
        protocol >= kProtocolCount)
        return;
    // Single-file protocols are told the file; the others name their files themselves.
    if (protocol <= kProtoXmodem1KG) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrDownloadFile))) != IDOK)
            return;
    } else if (ExecDialog(new TChangeDirDialog(this, data, LoadResString(kStrDownloadDirectory))) !=
               IDOK) {
        return;
    }
    if (protocol == kProtoBPlus)
        StartBPlusTransfer(false);
    else
        StartDownload(protocol, data.FileName);
}

void TMainWindow::CmCapture() {
    if (capture_.IsOpen()) {
        SetCaptureFile(nullptr);
        return;
    }
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.CaptureFile;
    for (;;) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrOpenCapture))) != IDOK)
            return;
        if (SetCaptureFile(data.FileName.c_str()))
            return;
        ShowError(this, kStrErrorCreating, data.FileName);
    }
}
void TMainWindow::CeCapture(TCommandEnabler& ce) {
    ce.SetCheck(capture_.IsOpen() ? 1 : 0);
}
void TMainWindow::CmLogToggle() {
    if (Log().IsOpen()) {
        Log().Close();
        return;
    }
    const std::string logFile = Settings().Config.LogFile;
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrLogFiles),
                                nullptr, hostfs::DirectoryPart(logFile).c_str());
    data.FileName = hostfs::FileNamePart(logFile);
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrSelectLogFile))) == IDOK &&
        !Log().Open(data.FileName))
        ShowError(this, kStrErrorCreating, data.FileName);
}
void TMainWindow::CeLogToggle(TCommandEnabler& ce) {
    ce.SetCheck(Log().IsOpen() ? 1 : 0);
}
void TMainWindow::CmPrinterToggle() {
    SetPrinter(!printer_.IsOpen());
}
void TMainWindow::CePrinterToggle(TCommandEnabler& ce) {
    ce.SetCheck(printer_.IsOpen() ? 1 : 0);
}
void TMainWindow::CmShellToDos() {
    // The user's own terminal emulator stands in for the command shell.
    if (!StartDetachedProgram("x-terminal-emulator"))
        ShowError(this, kStrCannotStart, "x-terminal-emulator");
}
void TMainWindow::CmExit() {
    if (Parent())
        Parent()->PostMessage(WM_CLOSE);
}

// ---------------------------------------------------------------------------------------
// Edit enablers

void TMainWindow::CeEditCopy(TCommandEnabler& ce) {
    ce.Enable(emulation_ && emulation_->HasSelection());
}
void TMainWindow::CeEditPaste(TCommandEnabler& ce) {
    ce.Enable(ClipboardHasText());
}
void TMainWindow::CeCapturing(TCommandEnabler& ce) {
    ce.Enable(capture_.IsOpen());
}
void TMainWindow::CeHasScrollback(TCommandEnabler& ce) {
    ce.Enable(emulation_ && emulation_->HasScrollback());
}
void TMainWindow::CeScrollbackToCapture(TCommandEnabler& ce) {
    ce.Enable(emulation_ && emulation_->HasScrollback() && capture_.IsOpen());
}
void TMainWindow::CeIdle(TCommandEnabler& ce) {
    ce.Enable(IsIdle());
}
void TMainWindow::CeGreyed(TCommandEnabler& ce) {
    ce.Enable(false);
}

// ---------------------------------------------------------------------------------------
// Device

void TMainWindow::CmDeviceSelect() {
    if (ExecDialog(new TDeviceSelectDialog(this)) == IDOK)
        UpdateDeviceStatus();
}

void TMainWindow::CmDeviceFineTune() {
    TDevice before = Settings().CurrentDevice;
    if (ExecDialog(new TDeviceSettingsDialog(this, Settings().CurrentDevice)) != IDOK)
        return;
    if (std::memcmp(&before, &Settings().CurrentDevice, sizeof before) == 0)
        return;
    if (TAbstractPort* port = Port())
        ReconfigurePort(*port, Settings().CurrentDevice);
    UpdateDeviceStatus();
}

void TMainWindow::CmHangup() {
    if (Settings().CurrentDevice.ConfirmHangup &&
        ShowMessageBox(this, LoadResString(kStrCancelConnection), LoadResString(kStrConfirmation),
                       MB_YESNO) != IDYES)
        return;
    Hangup();
}

void TMainWindow::Hangup() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    const TDevice& d = Settings().CurrentDevice;
    if (std::strcmp(d.HangupString, "DTR") == 0) {
        port->SetDTR(false);
        const int32_t delay = d.DtrDelay;
        DelayWithMessages(uint32_t(delay > 0 ? delay : 0));
        if (Port() == port)
            port->SetDTR(true);
    } else if (std::strcmp(d.HangupString, "BREAK") == 0) {
        CmBreak();
    } else {
        SendModemString(port, d.HangupString);
    }
}

void TMainWindow::CmBreak() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    port->SetCommBreak();
    const int32_t length = Settings().CurrentDevice.BreakLength;
    DelayWithMessages(uint32_t(length > 0 ? length : 0));
    if (Port() == port)
        port->ClearCommBreak();
}

void TMainWindow::CmXonXoff() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (port->XonXoffOn())
        port->DisableXonXoff();
    else
        port->EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
}
void TMainWindow::CeXonXoff(TCommandEnabler& ce) {
    TAbstractPort* port = Port();
    ce.SetCheck(port && port->XonXoffOn() ? 1 : 0);
}
void TMainWindow::CmFullDuplex() {
    TDevice& d = Settings().CurrentDevice;
    d.Duplex = d.Duplex == 0 ? 1 : 0;
}
void TMainWindow::CeFullDuplex(TCommandEnabler& ce) {
    ce.SetCheck(Settings().CurrentDevice.Duplex ? 1 : 0);
}
void TMainWindow::CmResetModem() {
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.InitString);
}
void TMainWindow::CmAutoAnswerOn() {
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.AnswerOn);
}
void TMainWindow::CmAutoAnswerOff() {
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.AnswerOff);
}

// ---------------------------------------------------------------------------------------
// Options

void TMainWindow::CmPathOptions() {
    if (ExecDialog(new TPathPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmFileOptions() {
    if (ExecDialog(new TFilePreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmProgramOptions() {
    if (ExecDialog(new TProgramPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmPhonebookOptions() {
    if (ExecDialog(new TPhonebookOptionsDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmDeviceOptions() {
    ExecDialog(new TDeviceDialog(this));
    Save(this);
    UpdateDeviceStatus();
}
void TMainWindow::CmFaxOptions() {
    if (ExecDialog(new TFaxSendPreferenceDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmProtocolOptions() {
    if (ExecDialog(new TProtocolOptionsDialog(this)) == IDOK)
        Save(this);
}
void TMainWindow::CmSoundOptions() {
    ExecDialog(new TSoundsDialog(this));
}
void TMainWindow::CmDesktopOptions() {
    if (ExecDialog(new TDesktopDialog(this)) != IDOK)
        return;
    Save(this);
    LoadWallpaper();
    if (Settings().Config.TerminalFontMode == 1)
        FitTerminalFont();
    else
        SetTerminalFont(EmulationSettings().Font);
    Relayout();
    if (auto* frame = dynamic_cast<TMainFrame*>(Parent())) {
        frame->ShowMacroBar(Settings().Config.ShowMacroBar != 0);
        frame->ShowControlBar(Settings().Config.ShowToolbar != 0);
    }
}

// ---------------------------------------------------------------------------------------
// Help

void TMainWindow::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}
void TMainWindow::CmHelpIndex() {
    ShowHelp(HELP_CONTEXT, 12);
}
void TMainWindow::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}
void TMainWindow::CmCommandOverview() {
    ShowHelp(HELP_CONTEXT, 4001);
}
void TMainWindow::CmAbout() {
    ExecDialog(new TAboutDialog(this));
}
