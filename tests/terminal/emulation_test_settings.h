// The settings the emulation tests start from: the defaults, the screen updated once a
// block, and a black default background, so that the default attribute is 07.
#pragma once
#include "app/settings.h"
#include "terminal/emulation_settings.h"

inline void ResetEmulationTestSettings() {
    ResetSettings();
    Settings().Config.TerminalUpdate = 2;
    SetDefaultEmulationSettings(EmulationSettings());
    EmulationSettings().Background = PaletteIndex(0);
}
