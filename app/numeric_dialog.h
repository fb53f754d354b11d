// "Numeric Input" (template 113): asks for a whole number between two limits.
#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "app/dialog_base.h"

class TNumericDialog : public THelpDialog {
public:
    TNumericDialog(TWindow* parent, int32_t helpContext, const char* caption, const char* prompt,
                   int32_t minimum, int32_t maximum, int32_t* value);
    void SetupWindow() override;
    void CmOk();

    // The number an input holds: at most 9 characters, an optional sign and digits (blanks
    // around it allowed); nothing for any other text.
    static std::optional<int32_t> ParseInput(const std::string& text);

private:
    int32_t min_, max_;
    int32_t* value_;
    const char* caption_;
    const char* prompt_;
    DECLARE_RESPONSE_TABLE(TNumericDialog);
};
