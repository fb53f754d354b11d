#include "terminal/keyboard_dialogs.h"

#include <algorithm>
#include <cstring>

#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/ui/dc.h"
#include "platform/ui/validators.h"
#include "terminal/key_names.h"
#include "terminal/key_text_format.h"

namespace {

constexpr uint16_t kStrKeyMapping = 543;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrInvalidInput = 826;

// Button ids of the keypad, and the labels it shows for its keys.
struct TKeypadLabel {
    int id;
    const char* digit;
    const char* cursor;
};
constexpr TKeypadLabel kKeypadLabels[] = {
    {133, ".", "Del"}, {134, "0", "Ins"},  {135, "1", "End"},  {137, "3", "PgDn"},
    {139, "5", ""},    {141, "7", "Home"}, {143, "9", "PgUp"},
};

bool KeySelectionTab() {
    return Settings().Config.KeySelectionTab != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TKeyButton, TButton)
    EV_MESSAGE(WM_KEYDOWN, EvKeyDown),
    EV_MESSAGE(WM_SYSKEYDOWN, EvSysKeyDown),
    EV_MESSAGE(WM_GETDLGCODE, EvGetDlgCode),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus),
END_RESPONSE_TABLE;
// clang-format on

TKeyButton::TKeyButton(TKeyboardDialog* parent, int id) : TButton(parent, id), keyboard_(parent) {}

LRESULT TKeyButton::EvKeyDown(WPARAM vk, LPARAM data) {
    if (KeySelectionTab()) {
        TMessage m{WM_KEYDOWN, vk, data, 0};
        return DefWindowProc(m);
    }
    keyboard_->KeyPressed(vk, (uintptr_t(data) >> 24) & 1);
    return 0;
}

LRESULT TKeyButton::EvSysKeyDown(WPARAM vk, LPARAM data) {
    if (vk == VK_F10)
        return keyboard_->SendMessage(WM_KEYDOWN, vk, data);
    TMessage m{WM_SYSKEYDOWN, vk, data, 0};
    return DefWindowProc(m);
}

LRESULT TKeyButton::EvGetDlgCode(WPARAM wp, LPARAM lp) {
    if (!KeySelectionTab())
        return DLGC_WANTALLKEYS;
    TMessage m{WM_GETDLGCODE, wp, lp, 0};
    return DefWindowProc(m);
}

LRESULT TKeyButton::EvSetFocus(WPARAM wp, LPARAM lp) {
    TMessage m{WM_SETFOCUS, wp, lp, 0};
    DefWindowProc(m);
    keyboard_->ShowKey(GetId());
    return 0;
}

// ---------------------------------------------------------------------------------------

TArrowKeyButton::TArrowKeyButton(TKeyboardDialog* parent, int id, int direction)
    : TKeyButton(parent, id), direction_(direction) {}

void TArrowKeyButton::SetOwnerDrawn(bool on) {
    if (on == ownerDrawn_)
        return;
    ownerDrawn_ = on;
    // Straight to the control: the button's own handling of styles is not wanted here.
    ::SendMessage(GetHandle(), BM_SETSTYLE, on ? BS_OWNERDRAW : BS_PUSHBUTTON, 1);
}

void TArrowKeyButton::DrawItem(DRAWITEMSTRUCT& item) {
    TDC& dc = *item.hDC;
    const TRect r = item.rcItem;
    const bool pressed = item.itemState & ODS_SELECTED;
    const bool focus = item.itemState & ODS_FOCUS;
    const TColorRef face = GetSysColor(COLOR_BTNFACE), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                    shadow = GetSysColor(COLOR_BTNSHADOW);
    dc.FillRect(r, face);
    // The black frame (two pixels with the focus), its corners in the dialog's grey.
    dc.FrameRect(r, RGB(0, 0, 0));
    TRect in(r.left + 1, r.top + 1, r.right - 1, r.bottom - 1);
    if (focus) {
        dc.FrameRect(in, RGB(0, 0, 0));
        in = TRect(in.left + 1, in.top + 1, in.right - 1, in.bottom - 1);
    }
    for (TPoint p : {TPoint(r.left, r.top), TPoint(r.right - 1, r.top),
                     TPoint(r.left, r.bottom - 1), TPoint(r.right - 1, r.bottom - 1)})
        dc.SetPixel(p.x, p.y, RGB(192, 192, 192));
    int shift = 0;
    if (pressed) {
        dc.FillRect(TRect(in.left, in.top, in.right, in.top + 1), shadow);
        dc.FillRect(TRect(in.left, in.top, in.left + 1, in.bottom), shadow);
        shift = 1;
    } else {
        for (int i = 0; i < 2; ++i) {
            dc.FillRect(TRect(in.left + i, in.top + i, in.right - i, in.top + i + 1), light);
            dc.FillRect(TRect(in.left + i, in.top + i, in.left + i + 1, in.bottom - i), light);
            dc.FillRect(TRect(in.left + i, in.bottom - i - 1, in.right - i, in.bottom - i), shadow);
            dc.FillRect(TRect(in.right - i - 1, in.top + i, in.right - i, in.bottom - i), shadow);
        }
    }
    const int cx = (r.left + r.right) / 2 + shift, cy = (r.top + r.bottom) / 2 + shift;
    static constexpr TPoint kArrow[7] = {{0, 5},  {-4, 1}, {-1, 1}, {-1, -5},
                                         {1, -5}, {1, 1},  {4, 1}};
    TPoint pts[7];
    for (int i = 0; i < 7; ++i) {
        const int x = kArrow[i].x, y = kArrow[i].y;
        TPoint p = direction_ == kUp     ? TPoint(-x, -y)
                   : direction_ == kDown ? TPoint(x, y)
                   : direction_ == kLeft ? TPoint(-y, -x)
                                         : TPoint(y, x);
        pts[i] = TPoint(cx + p.x, cy + p.y);
    }
    const TColorRef text = GetSysColor(COLOR_BTNTEXT);
    dc.SelectPen(text);
    dc.SelectBrush(text);
    dc.Polygon(pts, 7);
    if (focus)
        dc.DrawFocusRect(TRect(cx - 7, cy - 7, cx + 8, cy + 8));
}

// ---------------------------------------------------------------------------------------

// clang-format off
DEFINE_RESPONSE_TABLE1(TKeyboardDialog, THelpDialog)
    EV_COMMAND(200, CmOptions),
    EV_COMMAND(10, CmClose),
    EV_MESSAGE(WM_KEYDOWN, EvKeyDownMsg),
END_RESPONSE_TABLE;
// clang-format on

TKeyboardDialog::TKeyboardDialog(TWindow* parent, uint16_t templateId, EmulationType* record)
    : THelpDialog(parent, templateId, 520), record_(record) {
    new TKeyButton(this, 200);
    new TKeyButton(this, 10);
}

void TKeyboardDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    digits_ = GetKeyState(VK_NUMLOCK) & 1;
    SetKeypadDigits(digits_);
    ShowOptions();
}

void TKeyboardDialog::SetKeypadDigits(bool digits) {
    digits_ = digits;
    for (const TKeypadLabel& l : kKeypadLabels)
        SetDlgItemText(l.id, digits ? l.digit : l.cursor);
    for (TArrowKeyButton* b : keypadArrows_)
        if (b)
            b->SetOwnerDrawn(!digits);
    if (TWindow* focus = TWindow::FromHandle(::GetFocus()); focus && focus->Parent() == this)
        ShowKey(focus->Attr.Id);
}

void TKeyboardDialog::ShowOptions() {
    SetDlgItemText(155, record_->F10Mapped ? "Mapped" : "Menu");
    SetDlgItemText(156, record_->NumLockMapped ? "Mapped" : "Toggles Keypad");
    SetDlgItemText(157, KeySelectionTab() ? "Tab" : "Keypress");
}

int TKeyboardDialog::KeyIndexOf(int id) const {
    if (id >= 100 && id <= 132)
        return id - 100;
    if (id >= 133 && id <= 143)
        return digits_ ? id - 100 : id - 89;
    return -1;
}

void TKeyboardDialog::ShowKey(int id) {
    const int k = KeyIndexOf(id);
    if (k < 0)
        return;
    SetDlgItemText(150, GetKeyNameByIndex(k));
    for (int s = 0; s < kKeyShiftStates; ++s)
        SetDlgItemText(151 + s, FieldString(record_->KeyMap[k][s]).c_str());
}

LRESULT TKeyboardDialog::EvCommand(UINT id, HWND ctl, uint16_t notify) {
    if (id >= 100 && id <= 143 && ctl && notify == BN_CLICKED) {
        KeyClicked(int(id));
        return 0;
    }
    return THelpDialog::EvCommand(id, ctl, notify);
}

void TKeyboardDialog::KeyClicked(int id) {
    if (id == 127 && record_->NumLockKeypadToggle) {
        SetKeypadDigits(!digits_);
        return;
    }
    OpenAssignment(KeyIndexOf(id));
}

LRESULT TKeyboardDialog::EvKeyDownMsg(WPARAM vk, LPARAM data) {
    KeyPressed(vk, (uintptr_t(data) >> 24) & 1);
    return 0;
}

void TKeyboardDialog::KeyPressed(uint16_t vk, bool extended) {
    if (vk == VK_NUMLOCK && record_->NumLockKeypadToggle) {
        SetKeypadDigits(!digits_);
        return;
    }
    const int k = FindKeyIndex(vk, extended ? 1 : 0);
    if (k < 0)
        return;
    if (TWindow* button = ChildWithId(k < 44 ? k + 100 : k + 89))
        button->SetFocus();
    OpenAssignment(k);
}

void TKeyboardDialog::OpenAssignment(int k) {
    if (k < 0 || k >= kMappableKeys)
        return;
    const std::string caption = FormatResString(kStrKeyMapping, GetKeyNameByIndex(k));
    ExecDialog(new TKeyAssignDialog(this, caption, &record_->KeyMap[k][0][0]));
    if (TWindow* focus = TWindow::FromHandle(::GetFocus()); focus && focus->Parent() == this)
        ShowKey(focus->Attr.Id);
}

void TKeyboardDialog::CmOptions() {
    const bool had101 = Settings().Config.Keyboard101 != 0;
    ExecDialog(new TKeyboardOptionsDialog(this, &record_->F10Mapped));
    ShowOptions();
    if (record_->NumLockMapped && digits_)
        SetKeypadDigits(false);
    const bool has101 = Settings().Config.Keyboard101 != 0;
    if (has101 != had101)
        CloseWindow(has101 ? kShow101Keys : kShow84Keys);
}

T101KeyboardDialog::T101KeyboardDialog(TWindow* parent, EmulationType* record)
    : TKeyboardDialog(parent, 137, record) {
    for (int id = 100; id <= 122; ++id)
        new TKeyButton(this, id);
    grayArrows_[0] = new TArrowKeyButton(this, 123, TArrowKeyButton::kUp);
    grayArrows_[1] = new TArrowKeyButton(this, 124, TArrowKeyButton::kDown);
    grayArrows_[2] = new TArrowKeyButton(this, 125, TArrowKeyButton::kLeft);
    grayArrows_[3] = new TArrowKeyButton(this, 126, TArrowKeyButton::kRight);
    for (int id : {127, 128, 129, 130, 131, 132, 133, 134, 135, 137, 139, 141, 143})
        new TKeyButton(this, id);
    keypadArrows_[0] = new TArrowKeyButton(this, 136, TArrowKeyButton::kDown);
    keypadArrows_[1] = new TArrowKeyButton(this, 138, TArrowKeyButton::kLeft);
    keypadArrows_[2] = new TArrowKeyButton(this, 140, TArrowKeyButton::kRight);
    keypadArrows_[3] = new TArrowKeyButton(this, 142, TArrowKeyButton::kUp);
}

void T101KeyboardDialog::SetupWindow() {
    TKeyboardDialog::SetupWindow();
    for (TArrowKeyButton* b : grayArrows_)
        b->SetOwnerDrawn(true);
}

T84KeyboardDialog::T84KeyboardDialog(TWindow* parent, EmulationType* record)
    : TKeyboardDialog(parent, 153, record) {
    for (int id : {100, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 113, 114,
                   115, 127, 129, 130, 131, 133, 134, 135, 137, 139, 141, 143})
        new TKeyButton(this, id);
    keypadArrows_[0] = new TArrowKeyButton(this, 136, TArrowKeyButton::kDown);
    keypadArrows_[1] = new TArrowKeyButton(this, 138, TArrowKeyButton::kLeft);
    keypadArrows_[2] = new TArrowKeyButton(this, 140, TArrowKeyButton::kRight);
    keypadArrows_[3] = new TArrowKeyButton(this, 142, TArrowKeyButton::kUp);
}

// ---------------------------------------------------------------------------------------

TKeyAssignEdit::TKeyAssignEdit(TWindow* parent, int id, unsigned capacity)
    : TInternationalEdit(parent, id, capacity), capacity_(capacity) {}

void TKeyAssignEdit::SetupWindow() {
    TInternationalEdit::SetupWindow();
    SendMessage(WM_SETFONT, OEM_FIXED_FONT);
    ApplyFormat();
}

void TKeyAssignEdit::ApplyFormat() {
    const unsigned chars = capacity_ - 1;
    const unsigned limit = format_ == kFormatDecimal ? chars * 4
                           : format_ == kFormatHex   ? chars * 3
                                                     : chars;
    SetValidator(format_ == kFormatDecimal ? new TFilterValidator(TCharSet("0-9 "))
                 : format_ == kFormatHex   ? new TFilterValidator(TCharSet("A-Fa-f0-9 "))
                                           : nullptr);
    SendMessage(EM_LIMITTEXT, WPARAM(limit));
}

bool TKeyAssignEdit::GetStoredText(std::string& stored) {
    TKeyTextError error;
    if (ParseKeyText(GetText(), format_, capacity_, stored, &error))
        return true;
    SetFocus();
    SetSelection(int(error.start), int(error.end));
    ShowMessageBox(Parent(), LoadResString(kStrInvalidInput), LoadResString(kStrWarning), 0);
    return false;
}

void TKeyAssignEdit::SetStoredText(const std::string& stored) {
    SetText(FormatKeyText(stored.substr(0, capacity_ - 1), format_).c_str());
}

bool TKeyAssignEdit::SetFormat(int format) {
    if (format == format_)
        return true;
    std::string stored;
    if (!GetStoredText(stored))
        return false;
    format_ = format;
    ApplyFormat();
    SetStoredText(stored);
    return true;
}

bool TKeyAssignEdit::CanClose() {
    if (!TInternationalEdit::CanClose())
        return false;
    std::string stored;
    return !IsWindowEnabled() || GetStoredText(stored);
}

unsigned TKeyAssignEdit::Transfer(void* buffer, TTransferDirection dir) {
    auto* b = static_cast<char*>(buffer);
    if (dir == tdSetData) {
        SetStoredText(std::string(b, strnlen(b, capacity_)));
    } else if (dir == tdGetData) {
        std::string stored;
        if (GetStoredText(stored)) {
            std::memcpy(b, stored.data(), stored.size());
            b[stored.size()] = '\0';
        }
    }
    return capacity_;
}

// clang-format off
DEFINE_RESPONSE_TABLE1(TKeyAssignDialog, THelpDialog)
    EV_CHILD_NOTIFY(105, BN_CLICKED, CmCharacter),
    EV_CHILD_NOTIFY(106, BN_CLICKED, CmDecimal),
    EV_CHILD_NOTIFY(107, BN_CLICKED, CmHex),
END_RESPONSE_TABLE;
// clang-format on

TKeyAssignDialog::TKeyAssignDialog(TWindow* parent, const std::string& caption, char* keyTexts)
    : THelpDialog(parent, 132, 533), caption_(caption) {
    for (int s = 0; s < kKeyShiftStates; ++s)
        edits_[s] = new TKeyAssignEdit(this, 101 + s, kKeyStringSize);
    SetTransferBuffer(keyTexts);
}

void TKeyAssignDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    SetCaption(caption_.c_str());
    SendDlgItemMessage(105, BM_SETCHECK, BST_CHECKED);
}

void TKeyAssignDialog::EvFormat(int id) {
    if (id == formatButton_)
        return;
    bool ok = true;
    for (TKeyAssignEdit* e : edits_)
        ok = ok && e->CanClose();
    if (!ok) {
        SendDlgItemMessage(id, BM_SETCHECK, BST_UNCHECKED);
        SendDlgItemMessage(formatButton_, BM_SETCHECK, BST_CHECKED);
        return;
    }
    for (TKeyAssignEdit* e : edits_)
        e->SetFormat(id - 105);
    formatButton_ = id;
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TKeyboardOptionsDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), END_RESPONSE_TABLE;

TKeyboardOptionsDialog::TKeyboardOptionsDialog(TWindow* parent, int16_t* keyboardWords)
    : THelpDialog(parent, 152, 534) {
    for (int id = 101; id <= 104; ++id)
        new TRadioButton(this, id);
    SetTransferBuffer(keyboardWords);
}

void TKeyboardOptionsDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    SendDlgItemMessage(Settings().Config.KeySelectionTab ? 105 : 106, BM_SETCHECK, BST_CHECKED);
    SendDlgItemMessage(Settings().Config.Keyboard101 ? 107 : 108, BM_SETCHECK, BST_CHECKED);
}

void TKeyboardOptionsDialog::CmOk() {
    if (!CanClose())
        return;
    Settings().Config.KeySelectionTab = SendDlgItemMessage(105, BM_GETCHECK) == BST_CHECKED;
    Settings().Config.Keyboard101 = SendDlgItemMessage(107, BM_GETCHECK) == BST_CHECKED;
    CloseWindow(IDOK);
}
