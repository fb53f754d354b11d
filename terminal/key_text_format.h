// The texts the translation-table and key-assignment dialogs show and read back: a table
// value as a character, a decimal or a hexadecimal number, and a key text (caret notation)
// as itself or as its bytes in decimal or hexadecimal. No window system.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The display formats of both dialogs.
enum TValueFormat : int { kFormatCharacter = 0, kFormatDecimal = 1, kFormatHex = 2 };

// A translation-table value: a character (caret notation below 32), "%03d" or "%02x".
std::string FormatTableValue(uint8_t value, int format);
// The value a user typed for a table entry; false when the text is not one (empty, too
// long, a character outside the format, above 255, a caret before anything but '@' to '_').
bool ParseTableValue(std::string_view text, int format, uint8_t& value);

// The bytes a stored key text stands for, as the dialogs show them: "^" and a character
// from '@' to '_' or a lower-case letter is that control code, "^|" the caret; a caret
// before anything else, or at the end, is itself.
std::string KeyTextBytes(std::string_view stored);
// Bytes as a stored key text of at most capacity - 1 characters: below 32 as "^" and the
// letter, the caret as "^|", others as they are; what does not fit is dropped.
std::string BytesToKeyText(std::string_view bytes, size_t capacity);
// The stored text as shown in a format: itself, or each byte as "%03d" or "%02x" and a blank.
std::string FormatKeyText(std::string_view stored, int format);

// Where a shown key text failed to read: the span from the start of the token in error to
// the failing character (end exclusive, the failing character included).
struct TKeyTextError {
    size_t start = 0;
    size_t end = 0;
};
// Reads a shown key text back into a stored one of at most capacity - 1 characters. In the
// number formats the bytes are tokens separated by single blanks (decimal 1 to 4 digits
// below 256, hexadecimal 1 or 2 digits); a blank may end the text. False with the span in
// error otherwise.
bool ParseKeyText(std::string_view shown, int format, size_t capacity, std::string& stored,
                  TKeyTextError* error = nullptr);
