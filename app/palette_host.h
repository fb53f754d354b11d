// The terminal's main window keeps the list of windows that get palette priority (the
// RIPscrip terminal, the about box): they reach it through this interface, since the
// terminal builds on the shell and not the other way round.
#pragma once
#include "app/window_position.h" // TerminalWindow
#include "platform/ui/window.h"

class TPaletteHost {
public:
    virtual ~TPaletteHost() = default;
    // Puts the window at the front of the list.
    virtual void AddPaletteWindow(TWindow* window) = 0;
    virtual void RemovePaletteWindow(TWindow* window) = 0;
    // Moves it to the front and sends it WM_QUERYNEWPALETTE.
    virtual void ActivatePaletteWindow(TWindow* window) = 0;
};

// The main window as palette host; nullptr before it exists.
inline TPaletteHost* PaletteHost() {
    return dynamic_cast<TPaletteHost*>(TerminalWindow());
}
