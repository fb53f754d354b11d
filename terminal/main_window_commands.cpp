// The terminal window's keyboard input, capture and printer echo, clipboard and screen
// commands, terminal toggles and the terminal's menu commands.
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "app/activity_log.h"
#include "app/bor_common_dialogs.h"
#include "app/bor_printer.h"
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
#include "phonebook/phone_window.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/printing.h"
#include "ports/abstract_port.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/key_names.h"
#include "terminal/macro_bar.h"
#include "terminal/macro_dialog.h"
#include "terminal/main_window.h"
#include "terminal/modem_strings.h"
#include "terminal/quicklearn.h"
#include "terminal/script_session.h"
#include "terminal/text_window.h"
#include "terminal/tty_emulation.h"
#include "transfer/file_send_dialog.h"
#include "transfer/protocol_status.h"
#include "transfer/transfer_front_end.h"
#include "viewers/picture_download_window.h"
#include "viewers/text_windows.h"

namespace {

// Numbers of string resources, turned into text by LoadResString or passed as numbers to
// ShowErrorBox.
constexpr uint16_t kStrAllFiles = 400;
constexpr uint16_t kStrTrapScreen = 501;
constexpr uint16_t kStrOpenCapture = 504;
constexpr uint16_t kStrDownloadFile = 521;
constexpr uint16_t kStrDownloadDirectory = 522;
constexpr uint16_t kStrConfirmation = 527;
constexpr uint16_t kStrErrorCreating = 800;
constexpr uint16_t kStrCancelConnection = 823;

constexpr uint16_t kStrLogFiles = 406;
constexpr uint16_t kStrSelectLogFile = 525;
// Start of a run of consecutive baud rate strings: the device's BaudIndex is added to it, so index
// 3 loads string 153. The strings have to stay in the order of the index.
constexpr uint16_t kStrBaudFirst = 150;

// GetKeyState sets the top bit of its 16-bit result while a key is held, which makes the value
// negative. It tells the state as of the message being handled, so Shift and Ctrl match the key
// that is being processed.
bool Down(int vk) {
    return GetKeyState(vk) < 0;
}

// The statement of a command, while Quicklearn records.
template <class... A> void Record(const char* format, const A&... args) {
    // Without a recorder this does nothing, so the commands call it unconditionally. The format
    // goes to WriteLine as it stands, and it may use conversions that printf lacks, such as %q.
    if (TQuicklearn* q = QuicklearnRecorder().get())
        q->WriteLine(format, args...);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Clipboard and screen commands

void TMainWindow::PutOnClipboard(std::string text) {
    // An empty text leaves the clipboard as it was instead of wiping what the user copied before.
    if (!text.empty())
        SetClipboardOemText(text);
}

// Also reached through CopySelection, where no menu enabler has looked first, so the selection is
// tested again here.
void TMainWindow::CmEditCopy() {
    if (Emulation() && Emulation()->HasSelection())
        PutOnClipboard(Emulation()->GetSelectedText("\r\n"));
}

void TMainWindow::CmEditPaste() {
    std::string text;
    // The text is only queued here; the session moves it into the outgoing ring later, and
    // PendingPaste tells how much still waits.
    if (GetClipboardOemText(text))
        session_.QueuePaste(text);
}

void TMainWindow::CmScreenToClipboard() {
    if (Emulation())
        Emulation()->ScreenToClipboard();
}

void TMainWindow::CmScreenToCapture() {
    // A reference to the session's own running capture: the screen is added to that output, which
    // stays open so the capture goes on afterwards.
    TEchoOutput& capture = session_.CaptureOutput();
    if (!Emulation() || !capture.IsOpen())
        return;
    std::string text = Emulation()->GetScreenText("\r\n");
    // Flushing at once brings out a write failure during this command, while the user can still
    // connect the message with it. After a failed Write the flush is skipped and one error is
    // reported.
    if (!capture.Write(text.data(), text.size()) || !capture.Flush())
        session_.ReportWriteError(capture.Name());
}

void TMainWindow::CmScreenToFile() {
    // Uses the configured file without asking; RunTrapScreenDialog is the way that lets the user
    // choose the name.
    if (Emulation())
        Emulation()->TrapScreen(Settings().Config.ScreenTrapFile);
}

void TMainWindow::CmScreenToPrinter() {
    if (!Emulation())
        return;
    PrintText(Emulation()->GetScreenText("\r\n"), "wb");
}

void TMainWindow::PrintText(const std::string& text, const char* mode) {
    const std::string name = FieldString(Settings().Config.PrintFile);
    TEchoOutput out;
    // The window passes itself as the TPrinterDevice, so the output can come back to OpenPrinter
    // and ClosePrinter when the name calls for a print job rather than a file.
    if (!out.Open(name, mode, this)) {
        session_.ReportPrinterProblem(out);
        return;
    }
    out.Write(text.data(), text.size());
    if (!out.Close()) {
        // The reason tells two failures apart: an empty one is reported as a plain write error
        // under the file's name, while a filled one is shown as the printer's own problem.
        if (out.Reason().empty())
            session_.ReportWriteError(name);
        else
            session_.ReportPrinterProblem(out);
    }
}

std::FILE* TMainWindow::OpenPrinter(std::string& reason) {
    // The leading :: is needed: inside this class a bare Printer() finds the member that returns
    // this window as a TPrinterDevice, not the program's printer object.
    return OpenPrinterStream(this, ::Printer(), reason);
}

bool TMainWindow::ClosePrinter(std::FILE* stream, std::string& reason) {
    return ClosePrinterStream(stream, reason);
}

void TMainWindow::CmScrollbackToClipboard() {
    if (Emulation() && Emulation()->HasScrollback())
        PutOnClipboard(Emulation()->GetScrollbackText("\r\n"));
}

void TMainWindow::CmScrollbackToCapture() {
    TEchoOutput& capture = session_.CaptureOutput();
    if (!Emulation() || !capture.IsOpen())
        return;
    // Flushed first, so that echo text still held back goes out ahead of the scrollback rather
    // than after it.
    FlushEchoBuffer();
    std::string text = Emulation()->GetScrollbackText("\r\n");
    if (!capture.Write(text.data(), text.size()) || !capture.Flush())
        session_.ReportWriteError(capture.Name());
}

void TMainWindow::CmScrollbackToFile() {
    if (!Emulation())
        return;
    // OFN_NOCHANGEDIR asks the dialog to leave the program's current directory alone, since
    // relative file names depend on it.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.ScrollbackFile;
    // Asks again after a file that cannot be created, with the refused name still in data for the
    // user to correct. Cancel ends the loop, and so does a file that opened, even if writing to it
    // fails later.
    for (;;) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrTrapScreen))) != IDOK)
            return;
        TEchoOutput out;
        if (!out.Open(data.FileName, "wb")) {
            ShowErrorBox(this, kStrErrorCreating, data.FileName);
            continue;
        }
        std::string text = DateTimeBanner() + Emulation()->GetScrollbackText("\r\n");
        out.Write(text.data(), text.size());
        if (!out.Close())
            session_.ReportWriteError(data.FileName);
        return;
    }
}

void TMainWindow::CmScrollbackToPrinter() {
    if (!Emulation())
        return;
    PrintText(Emulation()->GetScrollbackText("\r\n"), "r+b");
}

void TMainWindow::AskTrapScreen() {
    // Asked while received data is shown: the dialog opens once the step has ended.
    trapScreenAsked_ = true;
    // Borrows the wake-up of the session's notices. The flag is set before it, so the handler
    // finds the request, and several requests made before the dialog opens end in a single one.
    NoticesWaiting();
}

void TMainWindow::RunTrapScreenDialog() {
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.ScreenTrapFile;
    // The emulation is looked up only after the dialog closes, because messages run while it is
    // open and the emulation may have been replaced or removed by then.
    if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrTrapScreen))) == IDOK &&
        Emulation())
        Emulation()->TrapScreen(data.FileName.c_str());
}

// ---------------------------------------------------------------------------------------
// Keyboard

void TMainWindow::MacroKeyRun(uint16_t vk) {
    // Needs vk between '0' and '9', which both callers check, as the digit indexes the key table
    // directly. Shift and Ctrl together are tested first, since either single test would match
    // them too. With both held, the 7 key runs Keys[7][3]; with Shift alone it runs Keys[7][1].
    int digit = vk - '0';
    int set = Down(VK_SHIFT) && Down(VK_CONTROL) ? 3
              : Down(VK_SHIFT)                   ? 1
              : Down(VK_CONTROL)                 ? 2
                                                 : 0;
    RunMacro(FieldText(Settings().MacroKeys.Keys[digit][set].Text));
}

// True means the key is used up; false lets it go on and come back as a character in EvChar. The
// modes are tried in a fixed order and the first active one decides: scrollback view, running
// script, doorway mode, split screen, then macro digits and the emulation.
bool TMainWindow::KeyDown(uint16_t vk, uint16_t flags) {
    // While the scrollback is shown every key ends here, so nothing typed can reach a script or
    // the host. Keys without a meaning in the view only beep.
    if (scrollbackView_) {
        switch (vk) {
        case VK_ESCAPE:
            SetScrollbackMode(false);
            break;
        case VK_UP:
            Emulation()->VScroll(SB_LINEUP, 0);
            break;
        case VK_DOWN:
            Emulation()->VScroll(SB_LINEDOWN, 0);
            break;
        case VK_PRIOR:
            Emulation()->VScroll(SB_PAGEUP, 0);
            break;
        case VK_NEXT:
            Emulation()->VScroll(SB_PAGEDOWN, 0);
            break;
        case VK_HOME:
            Emulation()->VScroll(SB_TOP, 0);
            break;
        case VK_END:
            Emulation()->VScroll(SB_BOTTOM, 0);
            break;
        case VK_LEFT:
            // The horizontal scroll codes share their values with the vertical ones (SB_LINEUP
            // equals SB_LINELEFT), so the line codes serve for both directions.
            Emulation()->HScroll(SB_LINEUP, 0);
            break;
        case VK_RIGHT:
            Emulation()->HScroll(SB_LINEDOWN, 0);
            break;
        default:
            MessageBeep(0);
            break;
        }
        return true;
    }
    // A running script hears the keys; those without a name become characters.
    if (ScriptRunning())
        return scripts_->KeyDown(vk, flags);
    if (session_.DoorwayMode())
        return DoorwayKeyDown(vk, flags);
    if (split_) {
        char seq[32] = {};
        switch (vk) {
        case VK_END:
            // The emulation counts rows and columns from 0, the escape sequence from 1. With the
            // cursor in row 4 and a line text of 5 characters this gives ESC[5;6H, the cell just
            // behind the text.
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
            // Deletes the character under the cursor and pulls the rest of the line left.
            std::strcpy(seq, "\x1b[P");
            break;
        default:
            // Other keys become characters and reach the split line through EvChar. Because of
            // this return, the macro digits and the emulation's key handling below are not tried
            // while the split screen is open.
            return false;
        }
        // The sequence is fed to the split screen as if it had been received, so its own parser
        // moves the cursor or edits the line. Nothing goes to the host until the line is sent in
        // EvChar.
        split_->Receive(seq);
        split_->Update(true);
        split_->SyncCaret();
        return true;
    }
    // Windows delivers a key pressed with Alt alone as a system key, but one with Ctrl and Alt as
    // an ordinary key. The macro sets that need Ctrl therefore come through here, and the others
    // through SysKeyDown.
    if (vk >= '0' && vk <= '9' && Down(VK_MENU)) {
        MacroKeyRun(vk);
        return true;
    }
    if (!Emulation())
        return false;
    // Cleared before the call so that the flag speaks for this key only; one left set by an
    // earlier key would send this one on as a character as well.
    keyPassedOn_ = false;
    bool handled = Emulation()->KeyDown(vk, flags);
    // An unmapped key goes on to become its character.
    return handled && !keyPassedOn_;
}

bool TMainWindow::SysKeyDown(uint16_t vk, uint16_t flags) {
    // Has to come before the test below: the key that switches doorway mode on also switches it
    // off, and DoorwayKeyDown uses it up here before it could switch the mode on again. A key that
    // doorway mode does not use falls through to the other tests.
    if (session_.DoorwayMode() && DoorwayKeyDown(vk, flags))
        return true;
    if (vk == 0xBB && Down(VK_MENU)) {
        session_.SetDoorwayMode(true);
        return true;
    }
    // Windows reports F10 as a system key and would activate the menu with it, so a mapped F10
    // must be caught here. When the emulation passes it on, false gives it back to the default
    // handling.
    if (vk == VK_F10 && EmulationSettings().F10Mapped && Emulation()) {
        keyPassedOn_ = false;
        return Emulation()->KeyDown(vk, flags) && !keyPassedOn_;
    }
    // Returning false leaves other Alt combinations, such as menu letters, to the default
    // handling.
    if (vk < '0' || vk > '9')
        return false;
    MacroKeyRun(vk);
    return true;
}

bool TMainWindow::DoorwayKeyDown(uint16_t vk, uint16_t flags) {
    if (vk == 0xBB && Down(VK_MENU)) {
        session_.SetDoorwayMode(false);
        return true;
    }
    // In the high word of a key message's lParam, bit 8 marks the extended keys, such as the
    // separate arrow keys.
    bool extended = flags & 0x100;
    uint16_t code = DoorwayScanCode(vk, extended, Down(VK_MENU), Down(VK_CONTROL), Down(VK_SHIFT));
    // A key without a doorway code is not used up, so it can still become an ordinary character.
    if (code == 0 || !Emulation())
        return false;
    // Each key goes out as a zero byte, then 0xE0 for an extended key, then the code's low byte.
    // An extended key with code 0x48 is sent as 0, 0xE0, 0x48.
    Emulation()->SendByte(0);
    if (extended)
        Emulation()->SendByte(0xE0);
    Emulation()->SendByte(uint8_t(code & 0xFF));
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
    // Converted before anything else uses the character, so scripts, the split screen, the host
    // and Quicklearn all get the same OEM byte.
    if (Settings().Config.InternationalKeys)
        ch = AnsiToOemChar(ch);
    // A character taken by a script ends here: it is recorded, but this method does not send it to
    // the host.
    if (scripts_->TypedChar(ch)) {
        if (TQuicklearn* q = QuicklearnRecorder().get())
            q->TypedChar(ch);
        return;
    }
    if (split_) {
        int col = split_->GetCursorCol();
        if (ch == 8) {
            // Steps left and deletes the character there. In column 0 the key is ignored, so it
            // cannot run back into the line above.
            if (col > 0)
                split_->Receive("\b\x1b[P");
        } else if (ch == '\r' || col >= 79) {
            // The line is read back from the split screen, so all editing done in it is included,
            // and it must be read before the line feed below moves the cursor. A full line is sent
            // without Enter: typing x in column 79 sends the text so far with CR LF, then x starts
            // the next line in column 0.
            std::string line = split_->GetLineText(split_->GetCursorRow());
            if (Emulation()) {
                line += "\r\n";
                if (!Emulation()->SendString(line, false))
                    MessageBeep(0);
            }
            split_->Receive("\r\n");
            if (ch != '\r')
                split_->ReceiveChar(ch);
        } else {
            split_->ReceiveChar(ch);
        }
        split_->Update(true);
        if (TQuicklearn* q = QuicklearnRecorder().get())
            q->TypedChar(ch);
        return;
    }
    // A full ring refuses the byte and says so (the view's OutgoingFull).
    if (Emulation() && !Emulation()->SendByte(ch))
        MessageBeep(0);
    else if (Emulation())
        session_.OutgoingQueued();
    if (TQuicklearn* q = QuicklearnRecorder().get())
        q->TypedChar(ch);
}

// ---------------------------------------------------------------------------------------
// Terminal toggles

void TMainWindow::CmDoorway() {
    session_.SetDoorwayMode(!session_.DoorwayMode());
}
void TMainWindow::CeDoorway(TCommandEnabler& ce) {
    ce.SetCheck(session_.DoorwayMode() ? 1 : 0);
}
void TMainWindow::CmAddLfToCr() {
    EmulationSettings().AddLfToCr = !EmulationSettings().AddLfToCr;
    session_.EmulationSettingsChanged();
}
void TMainWindow::CeAddLfToCr(TCommandEnabler& ce) {
    ce.SetCheck(EmulationSettings().AddLfToCr ? 1 : 0);
}
void TMainWindow::CmStripHighBit() {
    // DataBits is zero for 7 data bits and nonzero for 8, as the SETCOMM statement in
    // CmDeviceFineTune shows. The switch works only with 8.
    if (Settings().CurrentDevice.DataBits)
        EmulationSettings().StripHighBit = !EmulationSettings().StripHighBit;
}
void TMainWindow::CeStripHighBit(TCommandEnabler& ce) {
    bool eight = Settings().CurrentDevice.DataBits != 0;
    ce.Enable(eight);
    // With 7 data bits there is no high bit to keep, so the item shows checked and greyed whatever
    // the setting says.
    ce.SetCheck(!eight || EmulationSettings().StripHighBit ? 1 : 0);
}
void TMainWindow::CmClearScreen() {
    if (Emulation())
        Emulation()->ClearScreen();
}
void TMainWindow::CmResetEmulation() {
    // Done outside the test below, so it happens even when there is no emulation to reset.
    session_.ClearBPlusPending();
    if (Emulation()) {
        Emulation()->Reset();
        Emulation()->SyncCaret();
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
    bool has = Emulation() && Emulation()->HasScrollback();
    // The enabler also leaves the scrollback view when there is no scrollback any more. The item
    // is about to be greyed, so the user could not switch the view off from the menu.
    if (!has && scrollbackView_)
        SetScrollbackMode(false);
    ce.Enable(has);
    ce.SetCheck(scrollbackView_ ? 1 : 0);
}
void TMainWindow::CmScrollbackRecord() {
    scrollbackRecord_ = !scrollbackRecord_;
    // Only a TTTYEmulation has a buffer to tell; with any other emulation just the flag changes.
    if (auto* tty = dynamic_cast<TTTYEmulation*>(Emulation()))
        tty->Buffer().SetRecording(scrollbackRecord_);
}
void TMainWindow::CeScrollbackRecord(TCommandEnabler& ce) {
    ce.SetCheck(scrollbackRecord_ ? 1 : 0);
}

void TMainWindow::CmEmulation() {
    // The dialog works on this copy, so Cancel leaves the session's emulation untouched.
    uint16_t number = uint16_t(session_.EmulationNumber());
    if (ExecDialog(new TSelectEmulationDialog(this, &number)) != IDOK)
        return;
    SetEmulation(number);
    if (const TEmulationInfo* info = FindEmulationInfo(number))
        Record("EMULATION %s", info->keyword);
}

// ---------------------------------------------------------------------------------------
// File

void TMainWindow::CmUpload() {
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_SHOWHELP |
                                    OFN_NOCHANGEDIR | OFN_HIDEREADONLY,
                                LoadResString(kStrAllFiles));
    data.InitialDir = UploadFolder();
    std::vector<std::string> sendList;
    // No phonebook entry is current in this program yet: Zmodem, or what the dialog offers.
    int16_t protocol = kProtoZmodem;
    // A negative protocol means that none was chosen, which counts as a cancel.
    if (ExecDialog(new TFileSendDialog(this, data, sendList, &protocol)) != IDOK || protocol < 0)
        return;
    // Copied now because the list is moved into StartUpload, while the recorded statement needs
    // the name afterwards. Only the first file is recorded, even if several were chosen.
    const std::string first = sendList.empty() ? std::string() : sendList.front();
    if (protocol == kProtoBPlus)
        StartBPlusTransfer(false);
    else
        StartUpload(protocol, std::move(sendList));
    Record("UPLOAD \"%q\", %s", first, ProtocolShortName(protocol));
}

void TMainWindow::CmDownload() {
    TOpenSaveDialog::TData data(OFN_PATHMUSTEXIST | OFN_SHOWHELP | OFN_NOCHANGEDIR |
                                    OFN_HIDEREADONLY,
                                LoadResString(kStrAllFiles));
    // The download folder (made if it is missing), so that the chooser starts there.
    data.InitialDir = DownloadFolder();
    // No phonebook entry is current in this program yet: the chooser presets the first
    // protocol this build can run.
    int16_t protocol = kProtoXmodem;
    for (int16_t p = 0; p < kProtocolCount; ++p)
        if (p != kProtoAscii && ProtocolAvailable(p)) {
            // The lowest available protocol number wins. If the loop finds none, Xmodem stays the
            // preset.
            protocol = p;
            break;
        }
    if (ExecDialog(new TGetProtocolDialog(this, &protocol)) != IDOK || protocol < 0 ||
        protocol >= kProtocolCount)
        return;
    // Single-file protocols are told the file; the others name their files themselves.
    if (protocol <= kProtoXmodem1KG) {
        // The test relies on the order of the protocol numbers: those up to kProtoXmodem1KG are
        // the single-file ones, so a new protocol must be numbered on the right side of it.
        // StartDownload gets data.FileName after either dialog.
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrDownloadFile))) != IDOK)
            return;
    } else if (ExecDialog(new TChangeDirDialog(this, data, LoadResString(kStrDownloadDirectory))) !=
               IDOK) {
        return;
    }
    // B Plus is started without the name or folder chosen above.
    if (protocol == kProtoBPlus)
        StartBPlusTransfer(false);
    else
        StartDownload(protocol, data.FileName);
}

void TMainWindow::CmCapture() {
    // The same command ends a running capture without a question; a null name closes the file.
    if (Capturing()) {
        SetCaptureFile(nullptr);
        return;
    }
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    data.FileName = Settings().Config.CaptureFile;
    // Repeats until a file opens or the user cancels; a refused name stays in data for the next
    // try.
    for (;;) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrOpenCapture))) != IDOK)
            return;
        if (SetCaptureFile(data.FileName.c_str()))
            return;
        ShowErrorBox(this, kStrErrorCreating, data.FileName);
    }
}
void TMainWindow::CeCapture(TCommandEnabler& ce) {
    ce.SetCheck(Capturing() ? 1 : 0);
}
void TMainWindow::CmPrinterToggle() {
    SetPrinter(!Printing());
}
void TMainWindow::CePrinterToggle(TCommandEnabler& ce) {
    ce.SetCheck(Printing() ? 1 : 0);
}
// ---------------------------------------------------------------------------------------
// Edit enablers

void TMainWindow::CeEditCopy(TCommandEnabler& ce) {
    ce.Enable(Emulation() && Emulation()->HasSelection());
}
void TMainWindow::CeEditPaste(TCommandEnabler& ce) {
    ce.Enable(ClipboardHasText());
}
void TMainWindow::CeCapturing(TCommandEnabler& ce) {
    ce.Enable(Capturing());
}
void TMainWindow::CeHasScrollback(TCommandEnabler& ce) {
    ce.Enable(Emulation() && Emulation()->HasScrollback());
}
void TMainWindow::CeScrollbackToCapture(TCommandEnabler& ce) {
    ce.Enable(Emulation() && Emulation()->HasScrollback() && Capturing());
}
void TMainWindow::CeIdle(TCommandEnabler& ce) {
    ce.Enable(IsIdle());
}
void TMainWindow::CeGreyed(TCommandEnabler& ce) {
    ce.Enable(false);
}

// ---------------------------------------------------------------------------------------
// Device

void TMainWindow::CmHangup() {
    // Only the menu command asks; Hangup itself runs without a question for its other callers.
    if (Settings().CurrentDevice.ConfirmHangup &&
        ShowMessageBox(this, LoadResString(kStrCancelConnection), LoadResString(kStrConfirmation),
                       MB_YESNO) != IDYES)
        return;
    Hangup();
}

void TMainWindow::Hangup() {
    session_.Hangup();
    // Recorded here rather than in CmHangup, so a hang-up through any caller of this method is
    // recorded and one the user declined is not.
    Record("HANGUP");
}

void TMainWindow::CmPhonebook() {
    // The frame is preferred as the parent, with this window as the fallback. The cast gives both
    // arms of the conditional a common type, which TMainFrame and TMainWindow pointers lack.
    PhonebookDirectoryCommand(MainFrame() ? static_cast<TWindow*>(MainFrame()) : this);
}

void TMainWindow::CePhonebook(TCommandEnabler& ce) {
    // Enabled only while no phonebook window exists.
    ce.Enable(PhoneWindowPointer() == nullptr);
}

void TMainWindow::CmManualDial() {
    PhonebookManualDialCommand(MainFrame() ? static_cast<TWindow*>(MainFrame()) : this);
}

void TMainWindow::CmDeviceFineTune() {
    TDevice& device = Settings().CurrentDevice;
    // The dialog edits the current device in place, so this copy is what tells afterwards whether
    // anything changed.
    const TDevice before = device;
    if (ExecDialog(new TDeviceSettingsDialog(this, device)) != IDOK)
        return;
    // OK without a change neither reconfigures the port nor records a statement. Comparing bytes
    // works only while TDevice stays a plain record; a member that owns memory would break it.
    if (std::memcmp(&before, &device, sizeof before) == 0)
        return;
    // Without an open port the new settings are simply kept in the device record.
    if (TAbstractPort* port = Port())
        ReconfigurePort(*port, device);
    const uint16_t baud = device.BaudIndex, parity = device.Parity;
    // Builds the usual line notation: BaudIndex 5, eight data bits, parity 0 and zero StopBits
    // give the text of string 155 followed by 8N1. Parity picks a letter from NOEMS, and a value
    // above 4 falls back to N.
    Record("SETCOMM \"%s %d%c%d\"", LoadResString(uint16_t(kStrBaudFirst + baud)),
           device.DataBits ? 8 : 7, "NOEMS"[parity < 5 ? parity : 0], device.StopBits ? 2 : 1);
    DeviceChanged(false);
}

void TMainWindow::CmBreak() {
    session_.SendBreak();
    Record("BREAK");
}

void TMainWindow::CmXonXoff() {
    TAbstractPort* port = Port();
    if (!port)
        return;
    if (port->XonXoffOn())
        port->DisableXonXoff();
    else
        port->EnableXonXoff(kDeviceXoffLevel, kDeviceXonLimit);
    // The port is asked again, so the statement holds the state after the switch.
    Record("XONXOFF %o", port->XonXoffOn() ? 1 : 0);
}
void TMainWindow::CeXonXoff(TCommandEnabler& ce) {
    TAbstractPort* port = Port();
    ce.SetCheck(port && port->XonXoffOn() ? 1 : 0);
}
void TMainWindow::CmFullDuplex() {
    TDevice& d = Settings().CurrentDevice;
    // Any nonzero value turns to 0, so the setting is 0 or 1 after the first switch.
    d.Duplex = d.Duplex == 0 ? 1 : 0;
    // The unary plus promotes a narrow integer field to int, so that it is passed as a number and
    // not as a character.
    Record("DUPLEX %o", +d.Duplex);
}
void TMainWindow::CeFullDuplex(TCommandEnabler& ce) {
    ce.SetCheck(Settings().CurrentDevice.Duplex ? 1 : 0);
}
void TMainWindow::CmResetModem() {
    // The string is sent only when there is a port, but the statement is recorded either way. The
    // two auto-answer commands work the same.
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.InitString);
    Record("RESETMODEM");
}
void TMainWindow::CmAutoAnswerOn() {
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.AnswerOn);
    Record("AUTOANSWER ON");
}
void TMainWindow::CmAutoAnswerOff() {
    if (TAbstractPort* port = Port())
        SendModemString(port, Settings().CurrentDevice.AnswerOff);
    Record("AUTOANSWER OFF");
}

// ---------------------------------------------------------------------------------------
// File: the activity log

void TMainWindow::CmLogToggle() {
    // An open log is closed without a dialog, so the command works as a switch.
    if (Log().IsOpen()) {
        Log().Close();
        Record("LOGFILE OFF");
        return;
    }
    // The configured log file's folder and name, whatever was chosen before.
    const std::string logFile = FieldString(Settings().Config.LogFile);
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrLogFiles),
                                nullptr, hostfs::DirectoryPart(logFile).c_str());
    data.FileName = hostfs::FileNamePart(logFile);
    // An open dialog, but without OFN_FILEMUSTEXIST, so the flags do not demand an existing log
    // file.
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrSelectLogFile))) != IDOK)
        return;
    if (!Log().Open(data.FileName)) {
        ShowErrorBox(this, kStrErrorCreating, data.FileName);
        return;
    }
    // Reached only once the log is open, so a cancelled or failed choice is not recorded.
    Record("LOGFILE \"%q\"", data.FileName);
}
void TMainWindow::CmViewFile() {
    CmViewAFile(this);
}
void TMainWindow::CmEditFile() {
    CmEditAFile(this);
}
void TMainWindow::CmLogView() {
    CmViewLogFile(this);
}
void TMainWindow::CmViewGif() {
    // The viewer is the frame's, which gives it its idle time.
    ViewPictureFiles(Parent() ? Parent() : this);
}
void TMainWindow::CmEditScript() {
    CmEditScriptFile(this);
}
void TMainWindow::CeLogToggle(TCommandEnabler& ce) {
    ce.SetCheck(Log().IsOpen() ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// Options of the terminal

void TMainWindow::CmMacroKeys() {
    // The dialog edits the settings' macro keys through the pointer, and its result is not tested:
    // the labels are refreshed and the settings saved after Cancel too, since Set Default may have
    // changed the record by then.
    ExecDialog(new TMacroDialog(this, &Settings().MacroKeys));
    if (TMainFrame* f = MainFrame())
        if (auto* bar = dynamic_cast<TMacroBar*>(f->MacroBar()))
            bar->UpdateLabels();
    // Set Default changed the settings record in memory.
    SaveConfigReported(this);
}
