// The edit of a key or macro text: shows the stored caret text as characters, or its bytes
// as decimal or hexadecimal numbers, and stores what was typed back in caret notation.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "app/dialog_controls.h"

// The display formats of a key text.
enum TKeyTextFormat : int { kKeyTextCharacters = 0, kKeyTextDecimal = 1, kKeyTextHex = 2 };

// The bytes a stored key text stands for: "^" and a character from '@' to '_' or a
// lower-case letter is that control code, "^|" the caret; a caret before anything else, or
// at the end, is the caret itself.
std::string KeyTextBytes(std::string_view stored);
// The stored text as the format shows it: itself, or each byte as "%03d" or "%02x" and a
// blank.
std::string FormatKeyText(std::string_view stored, int format);
// Reads a shown text back into caret notation of at most maxChars characters (bytes that do
// not fit are dropped). Decimal tokens are 1 to 4 digits below 256, hexadecimal ones 1 or 2
// digits, each followed by one blank (the last may end the text). False on an error, with
// the span [errorStart, errorEnd) of the token in error up to the failing character.
bool ParseKeyText(std::string_view shown, int format, size_t maxChars, std::string& stored,
                  size_t& errorStart, size_t& errorEnd);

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
    // Shows the text in the format; false (nothing changed) when it does not convert.
    bool SetFormat(int format);
    // The stored text of what is shown; false, with the error selected and reported, when it
    // does not convert.
    bool GetStoredText(std::string& stored);
    void SetStoredText(std::string_view stored);

private:
    void ApplyFormat();
    int format_;
};
