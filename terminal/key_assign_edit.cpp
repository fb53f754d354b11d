#include "terminal/key_assign_edit.h"

#include <cstring>

#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "platform/ui/validators.h"

namespace {

constexpr uint16_t kStrWarning = 528;
constexpr uint16_t kStrInvalidInput = 826;

} // namespace

TKeyAssignEdit::TKeyAssignEdit(TWindow* parent, int id, unsigned textLen, int format)
    : TInternationalEdit(parent, id, textLen), format_(format) {}

void TKeyAssignEdit::SetupWindow() {
    TInternationalEdit::SetupWindow();
    ApplyFormat();
}

void TKeyAssignEdit::ApplyFormat() {
    const unsigned chars = textLen_ ? textLen_ - 1 : 0;
    unsigned limit = chars;
    switch (format_) {
    case kKeyTextDecimal:
        limit = chars * 4;
        SetValidator(new TFilterValidator(TCharSet("0-9 ")));
        break;
    case kKeyTextHex:
        limit = chars * 3;
        SetValidator(new TFilterValidator(TCharSet("A-Fa-f0-9 ")));
        break;
    default:
        SetValidator(nullptr);
        break;
    }
    if (GetHandle())
        ::SendMessage(GetHandle(), EM_LIMITTEXT, WPARAM(limit));
}

bool TKeyAssignEdit::GetStoredText(std::string& stored) {
    const std::string shown = GetText();
    size_t from = 0, to = 0;
    if (ParseKeyText(shown, format_, textLen_ ? textLen_ - 1 : 0, stored, from, to))
        return true;
    SetSelection(int(from), int(to));
    ShowMessageBox(this, LoadResString(kStrInvalidInput), LoadResString(kStrWarning), MB_OK);
    return false;
}

void TKeyAssignEdit::SetStoredText(std::string_view stored) {
    SetText(FormatKeyText(stored, format_).c_str());
}

bool TKeyAssignEdit::SetFormat(int format) {
    if (format == format_)
        return true;
    std::string stored;
    if (!GetStoredText(stored))
        return false;
    // Showing the text in another format is no change by the user.
    const bool modified = ::SendMessage(GetHandle(), EM_GETMODIFY, 0, 0) != 0;
    format_ = format;
    ApplyFormat();
    SetStoredText(stored);
    ::SendMessage(GetHandle(), EM_SETMODIFY, modified ? 1 : 0, 0);
    return true;
}

unsigned TKeyAssignEdit::Transfer(void* buffer, TTransferDirection direction) {
    if (!buffer || direction == tdSizeData)
        return textLen_;
    char* field = static_cast<char*>(buffer);
    if (direction == tdGetData) {
        std::string stored;
        // CanClose ran before: a text that does not convert keeps what the field held.
        size_t from = 0, to = 0;
        if (ParseKeyText(GetText(), format_, textLen_ - 1, stored, from, to)) {
            std::memset(field, 0, textLen_);
            std::memcpy(field, stored.data(), stored.size());
        }
    } else {
        SetStoredText(std::string_view(field, strnlen(field, textLen_)));
    }
    return textLen_;
}

bool TKeyAssignEdit::CanClose() {
    if (!TInternationalEdit::CanClose())
        return false;
    if (!IsWindowEnabled())
        return true;
    std::string stored;
    if (GetStoredText(stored))
        return true;
    SetFocus();
    return false;
}
