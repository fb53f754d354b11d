// Builds the emulation of an emulation number.
#pragma once
#include <memory>

#include "terminal/emulation.h"
#include "terminal/emulation_numbers.h"

enum class TCreateEmulationStatus {
    Created,
    NotBuilt,   // a number of the table whose emulation this build does not have yet
    OutOfRange, // not 0 to 33
};

// The maker of a class whose engine builds on the terminal (the RIPscrip picture terminal
// links the terminal, so the terminal cannot link it): the executable installs it at start;
// nullptr removes it. Until then the class counts as not built.
using TEmulationMaker = std::unique_ptr<TEmulation> (*)(TEmulationView* view);
void SetEmulationMaker(TEmulationClass cls, TEmulationMaker maker);

// True when this build has the emulation of the number.
bool EmulationBuilt(int number);

// A new emulation of the number's class and model, shown in view, with its own 80 x 24
// screen and 1000 scrollback lines; the caller owns it and calls Create. nullptr for a
// number outside 0 to 33 or one not built yet, with the reason in status.
std::unique_ptr<TEmulation> CreateEmulation(TEmulationView* view, int number,
                                            TCreateEmulationStatus* status = nullptr);
