// Tones: a square wave on the default sound device (ALSA).
#pragma once
#include <cstdint>

// Plays a square wave of the frequency for the time and returns when it has been played.
// False at once when there is no usable sound device (the caller waits in silence then).
bool PlaySquareTone(uint32_t frequency, uint32_t milliseconds);
