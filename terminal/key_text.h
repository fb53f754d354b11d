// Key and macro texts as the dialogs show them: the stored caret text itself, or its bytes
// as decimal or hexadecimal numbers, and back.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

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
