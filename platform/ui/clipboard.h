// The clipboard as the terminal uses it: text in the OEM set (code page 437), offered to
// other programs as Unicode text.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Replaces the clipboard's content; false when the host has no clipboard.
bool SetClipboardOemText(std::string_view cp437);
// The clipboard's text in code page 437 (characters without a byte become '?'); false
// when it holds no text.
bool GetClipboardOemText(std::string& cp437);
bool ClipboardHasText();

// A picture of 0xRRGGBB pixels, row by row, replaces the clipboard's content.
bool SetClipboardPixels(const uint32_t* pixels, int width, int height);
// The clipboard's picture as 0xRRGGBB pixels; false when it holds none.
bool GetClipboardPixels(std::vector<uint32_t>& pixels, int& width, int& height);
// A picture of palette indices, row by row, with its colour table (0xRRGGBB, up to 256
// entries; an index beyond the table shows black), replaces the clipboard's content.
bool SetClipboardIndexedPixels(const uint8_t* indices, int width, int height,
                               const uint32_t* colours, int colourCount);
// The same in the window system's set (CF_TEXT, Windows-1252 with every byte kept).
bool SetClipboardAnsiText(std::string_view ansi);
bool GetClipboardAnsiText(std::string& ansi);
