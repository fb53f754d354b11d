// What an emulation engine reads of the settings, handed to it at creation and again when
// the settings change, so that an engine runs, is tested and is fuzzed without the
// program-wide settings.
#pragma once
#include <cstdint>

#include "terminal/emulation_settings.h"

struct TEmulationOptions {
    EmulationType settings{}; // the emulation's settings record
    bool ansiMusic = false;   // CSI M starts a music string
    // 0: the screen is repainted after every character; 1 and 2: once a block.
    uint16_t terminalUpdate = 2;
    // The keyboard code page is 437: received bytes 0x80-0x9F may be C1 controls.
    bool keyboardCp437 = true;
};

// The defaults of a settings record for the emulation number (SetDefaultEmulationSettings).
TEmulationOptions DefaultEmulationOptions(int emulationNumber = -1);
// The settings in force now: the working copy of the emulation settings and the settings
// record's terminal options.
TEmulationOptions CurrentEmulationOptions();
