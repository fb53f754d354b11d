/*
 * Shows a parsed dialog block as a modal dialog and runs the script routines of its controls.
 * TScriptDialogs::Run checks the block and the record's fields, stacks the dialog and stays in
 * Execute until it ends. A control's notification copies the controls to the record and starts its
 * routine, which steps the executor in slices, continued by a timer. RoutineDone, passed on to the
 * innermost dialog, copies the record back and may end the dialog. While running_ is set, further
 * commands are dropped.
 */
#include "script/runtime/script_dialog.h"

#include <algorithm>
#include <cstring>

#include "platform/sys/clock.h"
#include "platform/ui/dialog.h"
#include "platform/ui/win_defs.h"
#include "script/runtime/script_executor.h"

namespace {

constexpr uint32_t kDialogStyle = 0x80C800C0; // popup, caption, system menu, modal frame, font
constexpr uint32_t kChildVisible = 0x50000000;
constexpr UINT kRoutineTimer = 1;
constexpr UINT kRoutineTimerMs = 20;
constexpr int kEditLimit = 255;

const char* ControlClass(int16_t kind) {
    switch (kind) {
    case kCtlCheckBox:
        return "BorCheck";
    case kCtlRadioButton:
        return "BorRadio";
    case kCtlGroupBox:
        return "BorShade";
    case kCtlComboBox:
        return "COMBOBOX";
    case kCtlEditText:
        return "EDIT";
    case kCtlListBox:
        return "LISTBOX";
    case kCtlDefPushButton:
    case kCtlPushButton:
        return "BUTTON";
    default:
        return "STATIC";
    }
}

// The notification of a control that runs its routine; -1: none runs one.
int RoutineNotification(int16_t kind) {
    switch (kind) {
    case kCtlCheckBox:
    case kCtlDefPushButton:
    case kCtlPushButton:
    case kCtlRadioButton:
        return BN_CLICKED;
    case kCtlComboBox:
        return CBN_SELCHANGE;
    case kCtlEditText:
        return EN_CHANGE; // what this window layer's edits report as the text changes
    case kCtlListBox:
        return LBN_DBLCLK;
    default:
        // Matches no notification: EvCommand compares it with a uint16_t, 0 to 65535, so a handler
        // on such a control never starts.
        return -1;
    }
}

TDialogDescription Describe(const TScriptDialogTemplate& t) {
    TDialogDescription d;
    d.style = kDialogStyle;
    d.x = t.x, d.y = t.y, d.cx = t.cx, d.cy = t.cy;
    d.caption = t.caption;
    d.className = "BorDlg_Gray";
    d.fontName = t.faceName;
    // Clamped while still signed: 0 or a negative size gives 1 and 100 gives 72, where a bare cast
    // would turn -1 into 65535.
    d.fontSize = uint16_t(std::clamp<int16_t>(t.pointSize, 1, 72));
    for (const TScriptControl& c : t.controls) {
        TDialogDescription::TControl k;
        k.className = ControlClass(c.kind);
        k.text = c.text;
        k.id = c.id;
        k.style = c.style | kChildVisible;
        k.x = c.x, k.y = c.y, k.cx = c.cx, k.cy = c.cy;
        d.controls.push_back(std::move(k));
    }
    return d;
}

} // namespace

class TScriptDialog : public TDialog {
public:
    // Describe reads tpl before it is moved into tpl_, since the base class is initialised ahead
    // of the members.
    TScriptDialog(TWindow* parent, TScriptExecutor& x, TScriptDialogTemplate tpl, int32_t record,
                  int16_t number)
        : TDialog(parent, Describe(tpl)), x_(x), tpl_(std::move(tpl)), record_(record),
          number_(number) {}

    int16_t Number() const { return number_; }
    void RoutineDone(int32_t result);
    void AddItem(int32_t controlId, const std::string& text, bool comboBox) {
        SendDlgItemMessage(controlId, comboBox ? UINT(CB_ADDSTRING) : UINT(LB_ADDSTRING), 0,
                           reinterpret_cast<LPARAM>(text.c_str()));
    }

    void SetupWindow() override;
    LRESULT EvCommand(UINT id, HWND hWndCtl, uint16_t notifyCode) override;
    void EvTimer(UINT timerId);

private:
    void ControlsToRecord();
    void RecordToControls();
    void SetHandle(int16_t value);
    void StartRoutine(int32_t address, bool startup, int pendingEnd);
    void RunRoutine();
    void Stop(int result);

    TScriptExecutor& x_;
    TScriptDialogTemplate tpl_;
    int32_t record_;
    int16_t number_;
    bool running_ = false;
    bool failed_ = false; // the routine could not be called: the script stopped
    // OK or Cancel whose routine runs: the dialog ends that way after it.
    int pendingEnd_ = 0;

    DECLARE_RESPONSE_TABLE(TScriptDialog);
};

// clang-format off
DEFINE_RESPONSE_TABLE1(TScriptDialog, TDialog)
    EV_WM_TIMER,
END_RESPONSE_TABLE;
// clang-format on

void TScriptDialog::SetHandle(int16_t value) {
    // The handle is the record's first two bytes: the dialog's number, set before the start-up
    // routine so that it can add items, and 0 once a routine's nonzero result ends the dialog.
    x_.Guarded([&] { std::memcpy(x_.WriteVariable(record_, 2), &value, 2); });
}

void TScriptDialog::ControlsToRecord() {
    for (const TScriptControl& c : tpl_.controls) {
        const int32_t at = record_ + c.field;
        int16_t v = 0;
        switch (c.kind) {
        case kCtlCheckBox:
        case kCtlRadioButton:
            v = int16_t(SendDlgItemMessage(c.id, BM_GETCHECK));
            break;
        case kCtlComboBox:
            v = int16_t(SendDlgItemMessage(c.id, CB_GETCURSEL));
            break;
        case kCtlListBox:
            v = int16_t(SendDlgItemMessage(c.id, LB_GETCURSEL));
            break;
        case kCtlEditText:
            // Text has its own store and skips the two-byte copy below; 300 characters would be
            // kept as the first 255.
            x_.StoreStringVariable(at, GetDlgItemText(c.id).substr(0, kEditLimit));
            continue;
        default:
            continue;
        }
        x_.Guarded([&] { std::memcpy(x_.WriteVariable(at, 2), &v, 2); });
    }
}

void TScriptDialog::RecordToControls() {
    for (const TScriptControl& c : tpl_.controls) {
        const int32_t at = record_ + c.field;
        int16_t v = 0;
        if (ControlFieldBytes(c.kind) == 2)
            x_.Guarded([&] { std::memcpy(&v, x_.ReadVariable(at, 2), 2); });
        switch (c.kind) {
        case kCtlCheckBox:
        case kCtlRadioButton:
            SendDlgItemMessage(c.id, BM_SETCHECK, WPARAM(uint16_t(v)));
            break;
        case kCtlComboBox:
            SendDlgItemMessage(c.id, CB_SETCURSEL, WPARAM(uint16_t(v)));
            break;
        case kCtlListBox:
            SendDlgItemMessage(c.id, LB_SETCURSEL, WPARAM(uint16_t(v)));
            break;
        case kCtlEditText:
            SetDlgItemText(c.id, x_.StringVariableText(at).substr(0, kEditLimit).c_str());
            break;
        default:
            break;
        }
    }
}

void TScriptDialog::SetupWindow() {
    TDialog::SetupWindow();
    for (const TScriptControl& c : tpl_.controls)
        if (c.kind == kCtlEditText)
            SendDlgItemMessage(c.id, EM_LIMITTEXT, kEditLimit);
    SetHandle(number_);
    RecordToControls();
    if (tpl_.initHandler != 0) {
        ControlsToRecord();
        StartRoutine(tpl_.initHandler, true, 0);
    }
}

LRESULT TScriptDialog::EvCommand(UINT id, HWND hWndCtl, uint16_t notify) {
    // One routine at a time; the dialog is disabled meanwhile, and Escape or the window's
    // close wait for it too.
    if (running_)
        return 0;
    for (const TScriptControl& c : tpl_.controls)
        if (c.id == int16_t(id) && c.handler != 0 && RoutineNotification(c.kind) == notify) {
            ControlsToRecord();
            // OK and Cancel are only noted here. After OK (1), a routine returning 0 lets
            // RoutineDone end the dialog with 1; one returning 5 ends it with 5.
            StartRoutine(c.handler, false, id == IDOK || id == IDCANCEL ? int(id) : 0);
            if (id == IDOK || id == IDCANCEL)
                return 0; // the routine runs before the dialog ends
            break;
        }
    // OK without a routine still saves the controls; Cancel without one skips this copy, so edits
    // since the last copy stay out of the record.
    if (id == IDOK)
        ControlsToRecord();
    return TDialog::EvCommand(id, hWndCtl, notify);
}

// running_ and pendingEnd_ are set before the routine is stepped, because a short one can reach
// RoutineDone inside RunRoutine, and that clears running_ and acts on pendingEnd_.
void TScriptDialog::StartRoutine(int32_t address, bool startup, int pendingEnd) {
    EnableWindow(false);
    running_ = true;
    pendingEnd_ = pendingEnd;
    if (!x_.CallDialogRoutine(address, record_, startup))
        failed_ = true;
    // The start-up routine runs once the dialog's loop does (it may end the dialog).
    else if (!startup)
        RunRoutine();
    if (running_)
        SetTimer(kRoutineTimer, startup ? 0 : kRoutineTimerMs);
}

void TScriptDialog::EvTimer(UINT timerId) {
    if (timerId != kRoutineTimer)
        return;
    // A failed call ends the dialog here, on a tick, not inside the SetupWindow or EvCommand call
    // that started the routine.
    if (failed_)
        Stop(0);
    else
        RunRoutine();
    if (running_)
        SetTimer(kRoutineTimer, kRoutineTimerMs);
}

// Steps the executor until the routine returns, the script stops, a step gives 0 or the slice is
// spent; an unfinished routine goes on at the next tick.
void TScriptDialog::RunRoutine() {
    // A slice as the session gives one: at most 100 ms and a bounded number of opcodes.
    const uint32_t start = GetTickCount();
    for (int steps = 0; running_ && steps < TScriptExecutor::kSliceOpcodes; ++steps) {
        if (!x_.IsRunning()) {
            Stop(0);
            return;
        }
        const uint32_t now = GetTickCount();
        // The tick count wraps to 0 after about 49.7 days; a now below start just ends this slice,
        // and the next takes a fresh start.
        if (now < start || now - start > TScriptExecutor::kSliceMs)
            return;
        // running_ is tested again after the step: if the routine returned during it, RoutineDone
        // has already settled how the dialog goes on, and Stop(0) must not override that.
        if (x_.ExecuteStep() == 0 && running_) {
            if (!x_.IsRunning())
                Stop(0);
            return;
        }
    }
}

// Ends the dialog when the script cannot go on; unlike RoutineDone it copies nothing between
// controls and record.
void TScriptDialog::Stop(int result) {
    running_ = false;
    KillTimer(kRoutineTimer);
    EnableWindow(true);
    EndDialog(result);
}

void TScriptDialog::RoutineDone(int32_t result) {
    running_ = false;
    KillTimer(kRoutineTimer);
    EnableWindow(true);
    if (x_.ErrorCode() != 0) {
        // Raised again behind RUNDIALOG, where the script's handlers can take it.
        EndDialog(0);
        return;
    }
    // Shows what the routine wrote to the record. This must precede the OK copy below, which would
    // otherwise overwrite those changes with the old control values.
    RecordToControls();
    if (result != 0) {
        SetHandle(0);
        EndDialog(result);
        return;
    }
    if (pendingEnd_ == IDOK)
        ControlsToRecord();
    if (pendingEnd_ != 0)
        EndDialog(pendingEnd_);
    pendingEnd_ = 0;
}

// ---------------------------------------------------------------------------------------

bool TScriptDialogs::Run(TScriptExecutor& x, std::string_view block, int32_t record,
                         int32_t& result) {
    TScriptDialogTemplate tpl;
    std::string why;
    if (!ParseDialogTemplate(block, tpl, why))
        x.Violation(why, int64_t(block.size()));
    // Every field lies inside the variable segment before the dialog touches one.
    for (const TScriptControl& c : tpl.controls)
        if (const int bytes = ControlFieldBytes(c.kind); bytes != 0)
            x.ReadVariable(record + c.field, bytes, true);
    if (open_.size() >= 16)
        x.Violation("dialogs nested too deep", int64_t(open_.size()));
    // Taken before push_back; afterwards Current would name the new dialog as its own parent.
    TWindow* parent = Current();
    int16_t number = nextNumber_;
    // Numbers run from 1 to 30000 and start over: 29999 gives 30000, 30000 gives 1. As 0 is never
    // handed out, a cleared handle matches no open dialog.
    nextNumber_ = int16_t(nextNumber_ % 30000 + 1);
    TScriptDialog dialog(parent, x, std::move(tpl), record, number);
    // The list holds a pointer to this local object, so the entry has to go before Run returns.
    // Dialogs nested inside Execute push and pop their own, leaving this one last again.
    open_.push_back(&dialog);
    result = dialog.Execute();
    open_.pop_back();
    return true;
}

void TScriptDialogs::RoutineDone(int32_t result) {
    if (!open_.empty())
        open_.back()->RoutineDone(result);
}

void TScriptDialogs::AddItem(int32_t dialog, int32_t controlId, const std::string& text,
                             bool comboBox) {
    for (TScriptDialog* d : open_)
        if (d->Number() == dialog)
            d->AddItem(controlId, text, comboBox);
}

TWindow* TScriptDialogs::Current() const {
    return open_.empty() ? (owner_ ? owner_() : nullptr) : open_.back();
}
