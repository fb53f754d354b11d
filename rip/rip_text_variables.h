// RIP text variables: the "$" name "$" words of host commands and display texts that the
// terminal answers itself. Each entry of the table yields a text (date, time, mouse,
// text-window metrics, fixed answers) or acts (sounds, saved screens, the clipboard image,
// the mouse fields, the text window, switches) and yields nothing. The handlers reach the
// emulation through TRipTextVariableHost and the field part through TRipMouseFields.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"

namespace rip {

class TRipMouseFields;
class TRipMouseRegion;

// A piece of picture: palette indices row by row (button faces, the clipboard image).
struct TRipPixmap {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    bool operator==(const TRipPixmap&) const = default;
};
// A pixmap and the place it was taken from (the clipboard image).
struct TRipPlacedPixmap {
    TRipPixmap image;
    int x = 0, y = 0;
    bool operator==(const TRipPlacedPixmap&) const = default;
};
// The pixels of the inclusive rectangle, cut to the picture.
TRipPixmap GrabRipPixmap(const TRipCanvas& canvas, const TRipRect& rect);
// Copies the pixmap with its top left at x, y, clipped to the picture.
void PutRipPixmap(TRipCanvas& canvas, const TRipPixmap& image, int x, int y);

// The text window as the emulation keeps it: its definition in cells (x1, y1 inclusive),
// wrap and size code, the cursor and the scroll region.
struct TRipTextWindowState {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool wrap = false;
    int size = 0;
    int column = 0, row = 0;
    int top = 0, bottom = 0;
    bool operator==(const TRipTextWindowState&) const = default;
};

// What the variables ask of the emulation around them.
class TRipTextVariableHost {
public:
    virtual ~TRipTextVariableHost() = default;
    virtual TRipCanvas& Canvas() = 0;
    // A sound event of the program (14 alarm, 16 blip, 17 music, 18 phaser, 19 reverse).
    virtual void PlaySoundEvent(int event) = 0;
    virtual void Beep() = 0;
    virtual bool CursorShown() = 0;
    virtual void SetCursorShown(bool shown) = 0; // updates the caret
    virtual TRipTextWindowState TextWindow() = 0;
    // The cell rectangle with x1, y1 exclusive; all zero when there is no text window.
    virtual TRipRect TextWindowCells() = 0;
    // The pixel size of one cell of the text window's size code.
    virtual int CellWidth() = 0;
    virtual int CellHeight() = 0;
    virtual void DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size,
                                  bool forced) = 0;
    // The definition (not forced), the cursor and the scroll region of a saved state.
    virtual void RestoreTextWindow(const TRipTextWindowState& state) = 0;
    // Every row blanked in the current attribute, cursor to 0, 0.
    virtual void ClearTextWindow() = 0;
    virtual void SetDoorwayMode(bool on) = 0;
    virtual void SetKeyMode(int mode) = 0; // 0 normal, 1 VT102 keys
    virtual int FontNumber() = 0;
    // The emulation's Reset (which empties the mouse fields too).
    virtual void ResetEmulation() = 0;
    // The pointer in the emulation window's client coordinates.
    virtual void PointerPosition(int& x, int& y) = 0;
    // Bit 0 left, bit 1 middle, bit 2 right: held down now.
    virtual unsigned MouseButtons() = 0;
    // The clipboard image (none when there is none).
    virtual std::optional<TRipPlacedPixmap> ClipboardImage() = 0;
    virtual void SetClipboardImage(std::optional<TRipPlacedPixmap> image) = 0;
};

// What the variables keep between commands: saved screens, the saved clipboard copy, the
// saved text window and the saved mouse fields.
struct TRipSavedState {
    std::optional<TRipPixmap> screen;
    std::array<std::optional<TRipPixmap>, 10> screens;
    std::optional<TRipPlacedPixmap> clipboard;
    std::optional<TRipTextWindowState> textWindow;
    std::vector<std::unique_ptr<TRipMouseRegion>> fields;
    TRipSavedState();
    ~TRipSavedState();
};

// One entry: an upper-case name in which "#" stands for decimal digits.
struct TRipTextVariable {
    const char* name;
    bool yieldsText;
    // place: 0 graphics area, 1 text window; number: the digits that matched "#", else 0.
    std::string (*handler)(TRipMouseFields& fields, int place, int number);
};

// The table in ascending byte order of the names.
std::span<const TRipTextVariable> RipTextVariableTable();
// The entry that the whole name matches, with the number its "#" stands for (saturated
// at 32767); nullptr when none does.
const TRipTextVariable* FindRipTextVariable(std::string_view name, int& number);

} // namespace rip
