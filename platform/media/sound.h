// Wave files of sound events, played on the desktop's event-sound service.
#pragma once
#include <string>

// Starts playing the wave file and returns at once; true when it is playing. False, in
// silence, when the file cannot be played or there is no sound service: a sound event
// never holds up or fails the program.
bool PlayWaveFileAsync(const std::string& path);
