// Wave files of sound events, played on the desktop's event-sound service.
#pragma once
#include <functional>
#include <string>

// Starts playing the wave file and returns at once; true when it is playing. False, in
// silence, when the file cannot be played or there is no sound service: a sound event
// never holds up or fails the program.
bool PlayWaveFileAsync(const std::string& path);

// Hears every wave file the program asks to play, as it is asked and whether or not it
// plays (a test's ear on what a script or a sound event asked for). An empty function:
// nobody listens.
using TWaveFileObserver = std::function<void(const std::string& path)>;
void ObserveWaveFiles(TWaveFileObserver observer);
