/*
 * Shows a starting number and, on OK, parses the text, checks both limits and writes the caller's
 * value only if it passes. Refused input brings up a message and leaves the dialog open.
 */
#include "app/numeric_dialog.h"

#include <cstdio>

#include "app/res_strings.h"

namespace {
constexpr int kPrompt = 100;
constexpr int kEdit = 103;
constexpr size_t kFieldChars = 9;
constexpr uint16_t kStrError = 502;
constexpr uint16_t kStrOutOfRange = 848;
} // namespace

DEFINE_RESPONSE_TABLE1(TNumericDialog, THelpDialog)
EV_COMMAND(IDOK, CmOk), END_RESPONSE_TABLE;

// The pointers are kept, not copied: both texts must last until SetupWindow and the value until
// the dialog closes.
TNumericDialog::TNumericDialog(TWindow* parent, int32_t helpContext, const char* caption,
                               const char* prompt, int32_t minimum, int32_t maximum, int32_t* value)
    : THelpDialog(parent, 113, helpContext), min_(minimum), max_(maximum), value_(value),
      caption_(caption), prompt_(prompt) {}

void TNumericDialog::SetupWindow() {
    THelpDialog::SetupWindow();
    if (caption_)
        SetCaption(caption_);
    SetDlgItemText(kPrompt, prompt_ ? prompt_ : "");
    SetDlgItemText(kEdit, std::to_string(value_ ? *value_ : 0).c_str());
}

std::optional<int32_t> TNumericDialog::ParseInput(const std::string& text) {
    size_t b = text.find_first_not_of(' '), e = text.find_last_not_of(' ');
    if (b == std::string::npos)
        return std::nullopt;
    const std::string t = text.substr(b, e - b + 1);
    // The limit counts the sign, so the result never exceeds 999999999 and fits an int32_t.
    if (t.size() > kFieldChars)
        return std::nullopt;
    // A sign with no digits after it is refused. For " -42 " the trimmed text is "-42", v grows
    // from 4 to 42, and -42 is returned.
    size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    int64_t v = 0;
    for (; i < t.size(); ++i) {
        if (t[i] < '0' || t[i] > '9')
            return std::nullopt;
        v = v * 10 + (t[i] - '0');
    }
    return int32_t(t[0] == '-' ? -v : v);
}

void TNumericDialog::CmOk() {
    const std::string text = GetDlgItemText(kEdit);
    const std::optional<int32_t> v = ParseInput(text);
    if (!v || *v < min_ || *v > max_) {
        // The input as typed: a number that is not one is out of range too.
        std::string shown = v ? std::to_string(*v) : text;
        std::string msg = LoadResString(kStrOutOfRange);
        // Replaced as text, not formatted, because the input shown may not be a number.
        if (const size_t at = msg.find("%d"); at != std::string::npos)
            msg.replace(at, 2, shown);
        ShowMessageBox(this, msg.c_str(), LoadResString(kStrError), 0x40);
        return;
    }
    if (value_)
        *value_ = *v;
    CloseWindow(IDOK);
}
