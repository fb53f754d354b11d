// Tones: a square wave on a sound device (ALSA).
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

// Where tunes go. A tone starts and the caller waits for it in its own way, so that a
// window can go on dispatching its messages meanwhile.
class TToneSink {
public:
    virtual ~TToneSink() = default;
    // Starts a tone of the frequency for the time, in place of the one sounding, and
    // returns at once; 0 Hz is silence. False when there is no sound device: the tone is
    // silence then, and no error.
    virtual bool StartTone(uint32_t frequency, uint32_t milliseconds) = 0;
    // Ends the sounding tone at once.
    virtual void StopTone() = 0;
};

// A square wave on the named ALSA device, opened at the first tone.
std::unique_ptr<TToneSink> MakeSquareToneSink(const std::string& device);

// The program's tones, on the default sound device.
TToneSink& SquareTones();

// Hears every tone the program's tones are asked for, as it is asked and whether or not a
// device sounds it (a test's ear on what a tune or a script asked for). An empty function:
// nobody listens.
using TToneObserver = std::function<void(uint32_t frequency, uint32_t milliseconds)>;
void ObserveTones(TToneObserver observer);

// Plays a square wave of the frequency for the time on the program's tones and returns
// when it is over. False at once when there is no usable sound device (the caller waits in
// silence then).
bool PlaySquareTone(uint32_t frequency, uint32_t milliseconds);
