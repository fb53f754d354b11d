// Remembered places of the program's top-level windows, in section WindowPositions of
// zvwin.ini: "x y width height maximised".
#pragma once
#include <string>

#include "platform/ui/geometry.h"

class TWindow;

// Full path of zvwin.ini in the start directory.
std::string ProgramIniPath();

// The terminal's main window (the main frame's client): the frame that holds it is placed
// by the window system when it has no stored position.
void SetTerminalWindow(TWindow* window);
TWindow* TerminalWindow();

// Sets the window's creation position and size from the stored value of key, else from the
// given rectangle, else a default.
void ReadWindowPosition(TWindow& window, const char* key, int left, int top, int right, int bottom);
// Stores the window's normal position and whether it is maximised.
void WriteWindowPosition(TWindow& window, const char* key);
// Stores a rectangle (an MDI child's place in its client) under the key.
void WriteWindowPosition(const char* key, const TRect& r, bool maximised);
