// The edit of a key or macro text: shows the stored caret text as characters, or its bytes
// as decimal or hexadecimal numbers, and stores what was typed back in caret notation.
#pragma once
#include <string>
#include <string_view>

#include "app/dialog_controls.h"
#include "terminal/key_text.h"

class TKeyAssignEdit : public TInternationalEdit {
public:
    // textLen: the stored text's bytes with the NUL (64 for key and macro texts).
    TKeyAssignEdit(TWindow* parent, int id, unsigned textLen, int format = kKeyTextCharacters);
    void SetupWindow() override;
    // Moves the stored caret text (textLen bytes).
    unsigned Transfer(void* buffer, TTransferDirection direction) override;
    // The edit must convert in its format (when it is enabled); otherwise it keeps the focus.
    bool CanClose() override;

    int Format() const { return format_; }
    // Shows the text in the format (its change mark stays); false (nothing changed) when it
    // does not convert.
    bool SetFormat(int format);
    // The stored text of what is shown; false, with the error selected and reported, when it
    // does not convert.
    bool GetStoredText(std::string& stored);
    void SetStoredText(std::string_view stored);

private:
    void ApplyFormat();
    int format_;
};
