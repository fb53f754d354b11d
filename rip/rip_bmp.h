// The picture as a file and on the clipboard: an 8-bit device-independent bitmap whose
// colour table is the picture's colours as shown (the palette for 0-15, the text layer's
// colours for 16-31), and the trap of the screen to such a file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rip/rip_canvas.h"

namespace rip {

// The whole BMP file of the picture (bottom-up rows, 256 colour entries).
std::string RipPictureBmp(const TRipCanvas& canvas);
// The picture through its colours, 0xRRGGBB, rows top to bottom.
std::vector<uint32_t> RipPictureRgb(const TRipCanvas& canvas);
// Writes the BMP file whole or not at all; false (errno set) when it cannot.
bool WriteRipPictureBmp(const TRipCanvas& canvas, const std::string& path);

// What trapping the screen asks of the window.
class TRipTrapHost {
public:
    virtual ~TRipTrapHost() = default;
    // The save dialog "Trap Graphics Screen" for BMP files, offering name; false on Cancel.
    virtual bool AskTrapFile(std::string& name) = 0;
    // An error box captioned "Error".
    virtual void ShowTrapError(const std::string& text) = 0;
};

// The screen trap: to fileName when one is given (a failure reported once), else to the
// name the user picks, offered the configured trap file as a ".bmp" and again after each
// failure until it is written or cancelled. True when a file was written.
bool TrapRipScreen(const TRipCanvas& canvas, const char* fileName,
                   const std::string& configuredTrapFile, TRipTrapHost& host);

} // namespace rip
