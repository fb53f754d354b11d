// Character sets. The OEM set is code page 437; the window system's "ANSI" set is
// Windows-1252 extended so that all 256 byte values round-trip through Unicode (the five
// holes map to the C1 controls of the same value), which keeps UTF-8 host paths intact
// through every control. AnsiToOem and OemToAnsi convert between the two with best fit.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

char32_t Cp437ToUnicode(uint8_t c);
// -1 when the character has no code-page-437 byte.
int UnicodeToCp437(char32_t u);
char32_t AnsiToUnicode(uint8_t c);
// -1 when the character has no Windows-1252 byte.
int UnicodeToAnsi(char32_t u);

// The window system's upper case of a Windows-1252 byte (letters with accents included).
uint8_t AnsiUpperChar(uint8_t c);

uint8_t AnsiToOemChar(uint8_t c);
uint8_t OemToAnsiChar(uint8_t c);
// In place or from src to dst (which may be the same); NUL-terminated forms stop at the NUL.
void AnsiToOem(const char* src, char* dst);
void OemToAnsi(const char* src, char* dst);
void AnsiToOemBuff(const char* src, char* dst, size_t n);
void OemToAnsiBuff(const char* src, char* dst, size_t n);

// Whole strings between the byte sets and UTF-8 (for Qt and the host).
std::string Cp437ToUtf8(std::string_view bytes);
std::string AnsiToUtf8(std::string_view bytes);
// Characters with no byte become '?'.
std::string Utf8ToAnsi(std::string_view utf8);
std::string Utf8ToCp437(std::string_view utf8);

// Whether the bytes are well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF); plain ASCII is.
bool IsValidUtf8(std::string_view bytes);
