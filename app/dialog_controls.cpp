/*
 * Moves values between dialog controls and the records behind them, through Transfer overrides
 * that read or write one field and return how many bytes it takes up. With tdGetData the control's
 * state goes to the record, with tdSetData the record's field goes to the control. The returned
 * sizes must match the record's layout, or later controls would work on the wrong bytes. Some
 * controls also act outside the transfer: typed characters are converted, unchanged text is not
 * shown again, and a missing folder is dealt with before the dialog may close.
 */
#include "app/dialog_controls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "platform/ui/validators.h"

namespace {
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrCreatePath = 840;
constexpr uint16_t kStrInvalidPath = 841;
// These bound the numbers given to the name functions: emulations run from 0 to 33, protocols from
// 0 to 9.
constexpr int kEmulationCount = 34;
constexpr int kProtocolCount = 10;
} // namespace

TLongEdit::TLongEdit(TWindow* parent, int id, unsigned textLen, int32_t min, int32_t max)
    : TEdit(parent, id, textLen) {
    auto* v = new TRangeValidator(min, max);
    // With this option the validator does the transfer, so the record's field is the number itself
    // and not its text.
    v->SetOption(voTransfer);
    SetValidator(v);
}

// ---------------------------------------------------------------------------------------

TEnumRadioButton::TEnumRadioButton(TWindow* parent, int id, TGroupBox* group, uint16_t value,
                                   uint16_t lastOfGroup)
    : TRadioButton(parent, id, group), value_(value), last_(lastOfGroup) {}

// Buttons of a group are handed the same field, because those before the last return 0. With
// values 0, 1 and 2, the first two return 0 and the third returns 2, which moves the buffer on to
// the next field. Exactly one button must be marked last.
unsigned TEnumRadioButton::Transfer(void* buffer, TTransferDirection dir) {
    uint16_t field = 0;
    if (dir == tdGetData) {
        // An unchecked button writes nothing, so it cannot overwrite the value the checked one
        // stored. With no button checked the field keeps its old value.
        if (GetCheck() == BST_CHECKED)
            std::memcpy(buffer, &value_, sizeof value_);
    } else if (dir == tdSetData) {
        std::memcpy(&field, buffer, sizeof field);
        SetCheck(field == value_ ? BST_CHECKED : BST_UNCHECKED);
    }
    return last_ ? sizeof(uint16_t) : 0;
}

// ---------------------------------------------------------------------------------------

TValueComboBox::TValueComboBox(TWindow* parent, int id, unsigned textLen)
    : TComboBox(parent, id, textLen) {
    EnableTransfer();
}

// The field is the item's position in the list, so the order in which items are added fixes the
// meaning of stored values.
unsigned TValueComboBox::Transfer(void* buffer, TTransferDirection dir) {
    if (dir == tdGetData) {
        const int sel = GetSelIndex();
        if (sel >= 0) {
            const uint16_t v = uint16_t(sel);
            std::memcpy(buffer, &v, sizeof v);
        }
    } else if (dir == tdSetData) {
        uint16_t v = 0;
        std::memcpy(&v, buffer, sizeof v);
        SetSelIndex(v);
        // When the number selects no item the text is left alone, and a later read with no
        // selection leaves the field as it was.
        if (GetSelIndex() >= 0)
            SetText(GetString(v).c_str());
    }
    return sizeof(uint16_t);
}

void TEmulComboBox::SetupWindow() {
    TValueComboBox::SetupWindow();
    char name[256];
    // Names go in by ascending number, so that item n stands for emulation n when the base class
    // transfers the position.
    for (int n = 0; n < kEmulationCount; ++n) {
        GetEmulationDisplayName(name, sizeof name, n);
        AddString(name);
    }
}

void TProtoComboBox::SetupWindow() {
    TValueComboBox::SetupWindow();
    char name[256];
    for (int n = 0; n < kProtocolCount; ++n) {
        GetProtocolDisplayName(name, sizeof name, n);
        AddString(name);
    }
}

// ---------------------------------------------------------------------------------------

TSmartStatic::TSmartStatic(TWindow* parent, int id, unsigned textLen)
    : TStatic(parent, id, textLen) {}

int TSmartStatic::SetText(const char* text) {
    std::string t = text ? text : "";
    // The cut comes before the comparison; otherwise an overlong text would differ from its
    // stored, shortened form on each call and be shown again. A null text counts as empty.
    if (textLen_ && t.size() > textLen_ - 1)
        t.resize(textLen_ - 1);
    const int cmp = std::strcmp(t.c_str(), shown_.c_str());
    if (cmp == 0)
        return 0;
    shown_ = t;
    TStatic::SetText(shown_.c_str());
    return cmp;
}

// ---------------------------------------------------------------------------------------

TPasswordEdit::TPasswordEdit(TWindow* parent, int id, unsigned textLen)
    : TEdit(parent, id, textLen) {}

void TPasswordEdit::SetupWindow() {
    TEdit::SetupWindow();
    SetPasswordDisplay(true);
    // The text kept in text_ is put in again once the password display is on.
    TEdit::SetText(text_.c_str());
}

// The field has a fixed size of textLen_ bytes. With textLen_ 9, at most 8 characters and a
// terminator are written, and 9 is returned however short the text is.
unsigned TPasswordEdit::Transfer(void* buffer, TTransferDirection dir) {
    auto* b = static_cast<char*>(buffer);
    if (dir == tdGetData) {
        text_ = GetText();
        const size_t n = std::min(text_.size(), size_t(textLen_ - 1));
        std::memcpy(b, text_.data(), n);
        b[n] = '\0';
    } else if (dir == tdSetData) {
        // The bounded length keeps the read inside the field even when it holds no terminator.
        text_.assign(b, strnlen(b, textLen_ - 1));
        TEdit::SetText(text_.c_str());
    }
    return textLen_;
}

// ---------------------------------------------------------------------------------------

DEFINE_RESPONSE_TABLE1(TInternationalEdit, TEdit)
EV_MESSAGE(WM_CHAR, EvChar), END_RESPONSE_TABLE;

LRESULT TInternationalEdit::EvChar(WPARAM key, LPARAM data) {
    const uint8_t c = uint8_t(key);
    // Codes below 0x20, such as Backspace and Enter, are left to the default handling.
    if (Settings().Config.InternationalKeys && c >= 0x20) {
        const uint8_t oem = AnsiToOemChar(c);
        if (oem != c) {
            Insert(std::string(1, char(oem)));
            // The converted character is already inserted; passing the key on as well would type
            // it twice.
            return 0;
        }
    }
    TMessage m{WM_CHAR, key, data, 0};
    return DefWindowProc(m);
}

// ---------------------------------------------------------------------------------------

std::string StripTrailingSeparators(std::string path) {
    // Stopping at one character keeps the root: "/data//" becomes "/data" and "//" becomes "/". An
    // empty path stays empty.
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

std::string TPathEdit::GetPath() const {
    std::string t = GetText();
    if (textLen_ && t.size() > textLen_ - 1)
        t.resize(textLen_ - 1);
    return StripTrailingSeparators(t);
}

unsigned TPathEdit::Transfer(void* buffer, TTransferDirection dir) {
    if (dir != tdGetData)
        return TEdit::Transfer(buffer, dir);
    auto* b = static_cast<char*>(buffer);
    const std::string path = GetPath();
    // GetPath has already cut the text to textLen_ - 1, so the terminator still fits in the field.
    std::memcpy(b, path.c_str(), path.size() + 1);
    return textLen_;
}

// Runs the edit's own check first, then accepts an empty or existing folder without asking. For a
// missing one, Yes accepts if the folder can be created, No accepts the name without creating it,
// and Cancel keeps the dialog open.
bool TPathEdit::CanClose() {
    if (!TEdit::CanClose())
        return false;
    const std::string path = GetPath();
    if (path.empty() || hostfs::DirectoryExists(path))
        return true;
    char text[400];
    std::snprintf(text, sizeof text, LoadResString(kStrCreatePath), path.c_str());
    bool accept = false;
    switch (ShowMessageBox(Parent(), text, LoadResString(kStrWarning), MB_YESNOCANCEL)) {
    case IDYES:
        if (EnsureDirectory(path)) {
            accept = true;
        } else {
            std::snprintf(text, sizeof text, LoadResString(kStrInvalidPath), path.c_str());
            ShowMessageBox(Parent(), text, LoadResString(kStrError), MB_OK);
        }
        break;
    case IDNO:
        accept = true;
        break;
    default:
        break;
    }
    // A refused close leaves the user in the folder field; otherwise the focus returns to
    // where it was before the question.
    if (!accept)
        SetFocus();
    return accept;
}
