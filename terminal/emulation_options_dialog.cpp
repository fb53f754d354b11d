/*
 * Edits one stored emulation record at a time and, on Close, carries the running emulation's
 * record into the live settings. record_ is both the edited copy and the controls' transfer
 * buffer, loaded_ is the snapshot that shows whether it changed, and shown_ is the number it is
 * stored under. Choosing another emulation or closing first checks the controls, then reads them
 * into record_ and writes it if it differs. Only after that may record_ be loaded with something
 * else, or the edits would be lost.
 */
#include "terminal/emulation_options_dialog.h"

#include <cstring>

#include "app/color_dialog.h"
#include "app/dialog_controls.h"
#include "app/font_dialog.h"
#include "app/preference_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "terminal/ansi_options_dialog.h"
#include "terminal/emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/keyboard_dialogs.h"
#include "terminal/main_window.h"
#include "terminal/translate_dialogs.h"

namespace {

constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrEmulationNames = 50;
constexpr uint16_t kStrSettingsNotWritten = 9402;

} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TEmulationOptionsDialog, THelpDialog)
    EV_CHILD_NOTIFY(101, CBN_SELCHANGE, EvEmulationChange),
    EV_COMMAND(102, CmTranslate),
    EV_COMMAND(103, CmFont),
    EV_COMMAND(119, CmColor),
    EV_COMMAND(110, CmKeyboard),
    EV_COMMAND(116, CmSetDefault),
    EV_COMMAND(118, CmOptions),
    EV_CHILD_NOTIFY(108, BN_CLICKED, EvAddLfClicked),
    EV_CHILD_NOTIFY(109, BN_CLICKED, EvStripBitClicked),
    EV_COMMAND(10, CmClose),
END_RESPONSE_TABLE;
// clang-format on

TEmulationOptionsDialog::TEmulationOptionsDialog(TWindow* parent)
    : THelpDialog(parent, 129, 521), combo_(new TEmulComboBox(this, 101)) {
    // The combo box has no field in the record, so it must stay out of the transfer, which walks
    // the controls in creation order. The controls below are therefore created in the order of the
    // record's fields, from StrictColor to Answerback.
    combo_->DisableTransfer();
    // Six boxes for six consecutive fields: 104 is StrictColor, 108 AddLfToCr and 109
    // StripHighBit.
    for (int id = 104; id <= 109; ++id)
        new TCheckBox(this, id);
    new TLongEdit(this, 113, 3, 1, 50);
    new TEnumRadioButton(this, 114, nullptr, 80, 0);
    new TEnumRadioButton(this, 115, nullptr, 132, 1);
    new TEnumRadioButton(this, 120, nullptr, kEnquiryDisable, 0);
    new TEnumRadioButton(this, 121, nullptr, kEnquiryEnable, 0);
    new TEnumRadioButton(this, 122, nullptr, kEnquiryCisBPlus, 1);
    new TEdit(this, 112, sizeof record_.Answerback);
    SetTransferBuffer(&record_);
    // Opened once for the dialog's lifetime. On failure the dialog still works on default records,
    // and a changed record is reported as not written.
    dbOpen_ = db_.Open();
}

// Without a main window the configured start-up number stands in for the running one.
int TEmulationOptionsDialog::RunningNumber() const {
    TMainWindow* w = MainWindow();
    return w ? w->GetEmulationNumber() : Settings().Config.EmulationNumber;
}

void TEmulationOptionsDialog::SetupWindow() {
    shown_ = int16_t(RunningNumber());
    Show(shown_); // the base's setup moves it into the controls
    THelpDialog::SetupWindow();
    combo_->SetSelIndex(shown_);
    ApplyControlRules(shown_);
    ShowDefaultName();
}

void TEmulationOptionsDialog::Load(int number, EmulationType& record) {
    // A record the file does not hold (or no usable file) reads as the defaults.
    if (dbOpen_)
        db_.Read(number, record);
    else
        SetDefaultEmulationSettings(record, number);
}

// Changes only the members. Once the window is set up, the caller must transfer the data to make
// the controls follow.
void TEmulationOptionsDialog::Show(int number) {
    Load(number, record_);
    loaded_ = record_;
    shown_ = int16_t(number);
}

void TEmulationOptionsDialog::ApplyControlRules(int n) {
    if (n < 0)
        return;
    ::ShowWindow(GetDlgItem(118),
                 n == kEmulationAnsi || n == kEmulationRipscrip ? SW_SHOW : SW_HIDE);
    ::EnableWindow(GetDlgItem(103), n != kEmulationRipscrip);
    ::EnableWindow(GetDlgItem(119), n != kEmulationRipscrip);
}

void TEmulationOptionsDialog::CmOptions() {
    if (shown_ == kEmulationAnsi)
        RunAnsiOptions(this);
}

// The names are consecutive strings, so number 23 (VT 100) loads string 73.
void TEmulationOptionsDialog::ShowDefaultName() {
    SetDlgItemText(117,
                   LoadResString(uint16_t(kStrEmulationNames + Settings().Config.EmulationNumber)));
}

void TEmulationOptionsDialog::WriteIfChanged() {
    // A byte comparison is enough because the record is packed and has no padding that could
    // differ by chance.
    if (std::memcmp(&record_, &loaded_, sizeof record_) == 0)
        return;
    if (dbOpen_ && db_.Write(shown_, record_)) {
        // Updated only after a successful write, so a record that failed to be stored still counts
        // as changed.
        loaded_ = record_;
        return;
    }
    ShowMessageBox(this,
                   FormatResString(kStrSettingsNotWritten, db_.FileName(), db_.ErrorText()).c_str(),
                   LoadResString(kStrError), MB_ICONEXCLAMATION);
}

void TEmulationOptionsDialog::EvEmulationChange() {
    // The combo box already holds the new choice while shown_ still names the old record. Going
    // from 23 to 2 writes the edits under 23, then loads and displays record 2.
    const int n = combo_->GetSelIndex();
    ApplyControlRules(n);
    if (n < 0 || n == shown_)
        return;
    // A value out of its range is refused here as on Close, so no damaged record is stored.
    if (!CanClose()) {
        combo_->SetSelIndex(shown_);
        ApplyControlRules(shown_);
        return;
    }
    TransferData(tdGetData);
    WriteIfChanged();
    Show(n);
    TransferData(tdSetData);
}

void TEmulationOptionsDialog::CmTranslate() {
    ExecDialog(new TTranslateDialog(this, record_.IncomingXlate, record_.OutgoingXlate));
}

void TEmulationOptionsDialog::CmFont() {
    // The font dialog is given the screen width and height, so values just typed must reach
    // record_ first.
    TransferData(tdGetData);
    LOGFONT font;
    static_assert(sizeof font == sizeof record_.Font);
    std::memcpy(&font, &record_.Font, sizeof font);
    if (ExecDialog(new TFontDialog(this, &font, record_.ScreenWidth, int(record_.ScreenHeight),
                                   record_.Background)) == IDOK)
        std::memcpy(&record_.Font, &font, sizeof font);
}

void TEmulationOptionsDialog::CmColor() {
    // The dialog works on this copy, so cancelling leaves the record's colours alone.
    TColorRef colors[2] = {record_.Foreground, record_.Background};
    if (ExecDialog(new TPrettyColorDialog(this, colors)) == IDOK) {
        record_.Foreground = colors[0];
        record_.Background = colors[1];
    }
}

void TEmulationOptionsDialog::CmKeyboard() {
    int picture = Settings().Config.Keyboard101 ? TKeyboardDialog::kShow101Keys
                                                : TKeyboardDialog::kShow84Keys;
    // The dialog's result doubles as a request for the other keyboard picture. Each round edits
    // the same record_, so key changes carry over; any other result ends the loop.
    for (;;) {
        TKeyboardDialog* d =
            picture == TKeyboardDialog::kShow101Keys
                ? static_cast<TKeyboardDialog*>(new T101KeyboardDialog(this, &record_))
                : new T84KeyboardDialog(this, &record_);
        picture = ExecDialog(d);
        if (picture != TKeyboardDialog::kShow101Keys && picture != TKeyboardDialog::kShow84Keys)
            break;
    }
}

void TEmulationOptionsDialog::CmSetDefault() {
    // Changes the configuration in memory only; CmEmulationOptions saves it after the dialog ends.
    Settings().Config.EmulationNumber = uint16_t(shown_);
    ShowDefaultName();
}

void TEmulationOptionsDialog::EvAddLfClicked() {
    // A click counts only while the running emulation's record is shown, since the live toggle
    // belongs to that one. The flag then stays false until the dialog is gone.
    if (RunningNumber() == shown_)
        keepAddLf_ = false;
}

void TEmulationOptionsDialog::EvStripBitClicked() {
    if (RunningNumber() == shown_)
        keepStripBit_ = false;
}

void TEmulationOptionsDialog::CmClose() {
    if (!CanClose())
        return;
    TransferData(tdGetData);
    WriteIfChanged();
    const int running = RunningNumber();
    // Reuses record_ as scratch space for the running emulation, which need not be the one shown.
    // The edits must already be written by now.
    Load(running, record_);
    EmulationType& live = EmulationSettings();
    if (std::memcmp(&record_, &live, sizeof live) != 0) {
        // The Terminal menu's toggles survive unless the dialog's own boxes were clicked.
        const int16_t addLf = live.AddLfToCr, strip = live.StripHighBit;
        // The live toggles were copied out above because this overwrites them. If the menu set
        // AddLfToCr to 1 and the file holds 0, it stays 1 unless box 108 was clicked.
        live = record_;
        if (keepAddLf_)
            live.AddLfToCr = addLf;
        if (keepStripBit_)
            live.StripHighBit = strip;
        if (TMainWindow* w = MainWindow(); w && w->Emulation()) {
            w->Session().EmulationSettingsChanged();
            w->Emulation()->SetScreenSize(live.ScreenWidth, int(live.ScreenHeight), false, -1);
            if (Settings().Config.TerminalFontMode == 1)
                w->FitTerminalFont();
            else
                w->SetTerminalFont(live.Font);
            // Comes last because the new layout depends on both the screen size and the font set
            // above.
            w->Relayout();
        }
    }
    EndDialog(10);
}

// ---------------------------------------------------------------------------------------

void TMainWindow::CmEmulationOptions() {
    // The configuration is saved whichever way the dialog was closed.
    ExecDialog(new TEmulationOptionsDialog(this));
    SaveConfigReported(this);
}
