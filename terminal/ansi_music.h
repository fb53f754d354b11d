// ANSI music: the PC music-macro notation that hosts send inside ANSI music sequences,
// read into tones and played through a tone sink.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/media/tone.h"

// One tone of a tune; frequency 0 is silence.
struct TMusicTone {
    uint32_t Frequency = 0; // hertz
    uint32_t Milliseconds = 0;
    bool operator==(const TMusicTone&) const = default;
};

// What one string leaves for the next.
struct TMusicState {
    int Octave = 4;       // 0 to 6
    int Length = 4;       // default note length 1/n of a whole note, 1 to 64
    int Articulation = 7; // eighths of a note's time that sound: 8 legato, 7 normal, 6 staccato
    int WholeNote = 2000; // milliseconds per whole note (tempo 120)
    bool operator==(const TMusicState&) const = default;
};

constexpr int kMusicNotes = 84;           // seven octaves of twelve semitones
constexpr uint32_t kMusicMaxTime = 65535; // longest tone in milliseconds; longer ones saturate

// Frequency of note 0 (C of octave 0) to 83 (B of octave 6); outside values clamp.
uint32_t MusicNoteFrequency(int note);

// Reads a music string one tone at a time, changing the state as its commands pass.
class TMusicReader {
public:
    TMusicReader(std::string_view text, TMusicState& state) : text_(text), state_(state) {}

    // The next tone or silence of the text (none of zero length); false at its end.
    bool Next(TMusicTone& tone);

private:
    char Peek() const;
    // A decimal digit run at the reading place, saturating; 0 when there is none.
    uint32_t Number();
    // Each '.' that follows multiplies the time by 1.5.
    uint32_t Dots(uint32_t milliseconds);
    // Returns the sounding part and keeps the silent part for the next call.
    bool Note(int note, int length, TMusicTone& tone);

    std::string_view text_;
    size_t pos_ = 0;
    TMusicState& state_;
    uint32_t silence_ = 0; // silent part of the last note, still to come
};

// Returns after the time, or earlier as soon as stop turns true (a message dispatched in
// the wait may call TMusicPlayer::Stop).
using TMusicWait = std::function<void(uint32_t milliseconds, const bool& stop)>;

// Plays music strings synchronously; the state lives as long as the player.
class TMusicPlayer {
public:
    TMusicPlayer(TToneSink& sink, TMusicWait wait) : sink_(sink), wait_(std::move(wait)) {}

    // Plays the text and returns when its last tone is over, or at Stop.
    void Play(std::string_view text);
    // Ends the string being played at once (the Esc key).
    void Stop();

    bool Playing() const { return playing_; }
    const TMusicState& State() const { return state_; }

private:
    TToneSink& sink_;
    TMusicWait wait_;
    TMusicState state_;
    bool playing_ = false;
    bool stop_ = false;
};
