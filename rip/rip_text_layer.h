// The RIPscrip text layer: the ANSI/VT text that arrives outside RIP command lines, with
// its cursor, attributes, tab stops, scroll region and modes, written into the text window
// (a rectangle of character cells inside the picture).
//
// Escape and control sequences are split by the terminal's control-sequence tokeniser; the
// layer keeps the music string (CSI M up to ^N) itself. Columns and rows are relative to
// the text window. The owner calls AfterChar after every received byte, as it does for
// every emulation.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "rip/rip_canvas.h"
#include "rip/rip_text_window.h"
#include "terminal/control_sequence_tokenizer.h"
#include "terminal/emulation_options.h"
#include "terminal/tty_emulation.h"

namespace rip {

// What the text layer asks of the emulation around it.
class TRipTextHost {
public:
    virtual ~TRipTextHost() = default;
    virtual void SendToHost(std::string_view bytes) = 0; // no caret translation
    virtual void CaptureChar(uint8_t ch) = 0;
    virtual void Beep() = 0;
    // A printable character was shown: the RIP parser is no longer at a line start.
    virtual void PrintableShown() = 0;
    // ESC c.
    virtual void ResetEmulation() = 0;
    virtual void PlayMusic(std::string_view music) = 0;
    virtual void SetLocalEcho(bool on) = 0;
    virtual bool DoorwayMode() = 0;
    virtual void SetDoorwayMode(bool on) = 0;
};

// Attribute bits beside the colours.
inline constexpr uint16_t kRipBright = 0x08;
inline constexpr uint16_t kRipBlink = 0x100;
inline constexpr uint16_t kRipUnderline = 0x200;

// Wrap modes.
inline constexpr int kRipNoWrap = 0;
inline constexpr int kRipDeferredWrap = 2;

// Cell width and height, and the largest column (exclusive) and row (inclusive) of a
// window, of each size code 0-4.
struct TRipTextSize {
    int cellWidth, cellHeight, columnLimit, rowLimit;
};
inline constexpr std::array<TRipTextSize, 5> kRipTextSizes{{
    {8, 8, 80, 42},
    {7, 8, 90, 42},
    {8, 14, 80, 24},
    {7, 14, 90, 24},
    {16, 14, 40, 24},
}};

// A text window as the host defines it (cells of its size, inclusive).
struct TRipTextDefinition {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool wrap = false;
    int size = 0;
};

class TRipTextLayer {
public:
    TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host);
    TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host, const TEmulationOptions& options);
    TRipTextLayer(const TRipTextLayer&) = delete;
    TRipTextLayer& operator=(const TRipTextLayer&) = delete;

    // The settings it reads: incoming translation table, destructive backspace, add LF to
    // CR, strict colour, enquire and answerback.
    void SetOptions(const TEmulationOptions& options) { options_ = options; }

    // One received character of the text layer.
    void Interpret(uint8_t ch);
    // After each received byte: a deferred wrap ends once the cursor has left the last
    // column of the row it was deferred on.
    void AfterChar();
    // True while a CSI's parameters are being read (the RIP query "CSI !" is taken then).
    bool InCsiParameters() const;
    // Ends the pending CSI and gives its first parameter (0 when none); ground state.
    int TakeQueryParameter();

    // x0, y0, x1, y1 in cells of the size code 0-4.
    void DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size, bool forced);
    void Reset(); // the text layer's part of the emulation's reset
    void Flush(); // draws the pending run
    void Home();
    void EraseToEndOfRow();
    void ClearWindow(); // every row blanked, cursor to 0, 0
    // The scroll region becomes the whole window.
    void SetScreenSize();
    // The cursor, kept inside the window.
    void GotoXY(int column, int row);

    int Column() const;
    int Row() const;
    int Columns() const;
    int Rows() const;
    // The window in pixels, inclusive; empty when there is none.
    TRipRect PixelRect() const;
    const TRipTextGeometry& Geometry() const { return geometry_; }
    const TRipTextDefinition& Definition() const { return definition_; }

    uint16_t Attribute() const { return attr_; }
    void SetAttribute(uint16_t attr) { attr_ = attr; }
    static constexpr uint16_t DefaultAttribute() { return 7; }

    int WrapMode() const { return wrapMode_; }
    bool PendingWrap() const { return pendingWrap_; }
    int ScrollTop() const { return top_; }
    int ScrollBottom() const { return bottom_; }
    bool InsertMode() const { return insertMode_; }
    bool OriginMode() const { return originMode_; }
    bool NewLineMode() const { return newLineMode_; }
    bool InMusic() const { return music_; }
    const TTabStops& TabStops() const { return tabs_; }

private:
    using THandler = void (TRipTextLayer::*)();
    // RipAnsiTable: by final character - '0'; the first handler when the character after
    // ESC is the introducer, else the second.
    struct TAnsiEntry {
        char introducer = 0;
        THandler first = nullptr;
        THandler second = nullptr;
    };
    static const std::array<TAnsiEntry, 75>& RipAnsiTable();
    void CallAnsiHandler(int index, char introducer);

    void Ground(uint8_t ch);
    void Output(uint8_t ch);
    void LineFeed();
    void SetModes(bool on);
    void Reply(std::string_view text) { host_.SendToHost(text); }
    // The first parameter, or def when none was given or it is 0 (an empty first
    // parameter and an absent one read the same).
    int Param(int index, int def) const;
    bool HasWindow() const { return !geometry_.Empty(); }
    bool InRegion() const { return row_ >= top_ && row_ <= bottom_; }
    void BlankRows(int first, int end);
    void Blank(int column, int row, int count);

    // Escape sequences.
    void SaveCursor();
    void RestoreCursor();
    void Index();
    void NextLine();
    void SetTab();
    void ReverseIndex();
    void ResetAll();
    // Control sequences.
    void CursorUp();
    void CursorDown();
    void CursorForward();
    void CursorBack();
    void CursorPosition();
    void EraseInDisplay();
    void EraseInLine();
    void InsertChars();
    void DeleteChars();
    void EraseChars();
    void InsertLines();
    void DeleteLinesOrMusic();
    void DeviceAttributes();
    void TabClear();
    void ModesOn();
    void ModesOff();
    void GraphicRendition();
    void DeviceStatusReport();
    void ScrollRegion();

    TRipCanvas& canvas_;
    TRipTextHost& host_;
    TEmulationOptions options_;
    TRipTextGeometry geometry_;
    TRipTextDefinition definition_;
    TRipTextWindow window_;
    TControlSequenceTokenizer tokenizer_;

    int column_ = 0, row_ = 0;
    uint16_t attr_ = 7;
    int wrapMode_ = kRipDeferredWrap;
    TTabStops tabs_;
    bool pendingWrap_ = false;
    int pendingRow_ = 0;
    int savedColumn_ = 0, savedRow_ = 0;
    uint16_t savedAttr_ = 7;
    bool savedOrigin_ = false;
    int top_ = 0, bottom_ = 0;
    bool insertMode_ = false, originMode_ = false, newLineMode_ = false;

    // The control sequence's parameters as the handlers read them.
    int paramCount_ = 0;
    std::array<int, TControlSequenceTokenizer::kMaxParams> params_{};
    // The music string (state 3), "M" first.
    bool music_ = false;
    std::string musicText_;
};

} // namespace rip
