// The help engine: opens a help file at a topic with the desktop's viewer for it.
#pragma once
#include <string>

#include "platform/ui/win_defs.h"

class TWindow;

// False when the file does not exist or no program could be started to show it; the
// caller then tells the user that help is not installed.
bool WinHelp(TWindow* owner, const std::string& helpFile, UINT command, uint32_t data);
