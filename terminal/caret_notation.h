// Caret notation of key-map and macro texts: "^" and a character from '@' (0x40) to 0x7F
// stand for that character AND 0x1F ("^M" carriage return, "^[" escape, "^a" the same as
// "^A"), "^|" for the caret itself and "^~" for a half-second pause. A caret before any
// other character, or at the end of the text, is the caret itself.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct TCaretToken {
    bool pause = false; // a pause, no byte
    uint8_t byte = 0;
};

// Reads the token at pos and returns the position after it; pos must be below the size.
size_t NextCaretToken(std::string_view text, size_t pos, TCaretToken& token);

// The bytes the text stands for, pauses left out.
std::string ExpandCaretNotation(std::string_view text);

// Caret notation of bytes: control codes 0 to 31 as "^" and the letter, the caret as
// "^|"; other bytes as they are.
std::string ToCaretNotation(std::string_view bytes);
