// The RIPscrip text layer: the ANSI/VT text that arrives outside RIP command lines, with
// its cursor, attributes, tab stops, scroll region and modes, written into the text window
// (a rectangle of character cells inside the picture).
#pragma once
#include <cstdint>
#include <string_view>

#include "rip/rip_canvas.h"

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

class TRipTextLayer {
public:
    TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host);

    // One received character of the text layer.
    void Interpret(uint8_t ch);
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

    int Column() const;
    int Row() const;
    int Columns() const;
    int Rows() const;
    // The window in pixels, inclusive; empty when there is none.
    TRipRect PixelRect() const;

private:
    TRipCanvas& canvas_;
    TRipTextHost& host_;
};

} // namespace rip
