/*
 * Turns the text of a music string into tones and plays them in order. The reader walks the text
 * one command at a time, keeping octave, default length, tempo and articulation in its state, and
 * yields a tone for each sound or silence. The player hands each tone to the sink and waits it out
 * before asking for the next. A tone of frequency 0 is silence.
 */
#include "terminal/ansi_music.h"

#include <algorithm>

namespace {

// Octave 1, C to B; each octave above doubles them, octave 0 halves them.
constexpr uint32_t kOctaveOne[12] = {131, 139, 147, 156, 165, 175, 185, 196, 208, 220, 233, 247};

// Semitones of the letters A to G.
constexpr int kLetterSemitone[7] = {9, 11, 0, 2, 4, 5, 7};

char Upper(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

} // namespace

uint32_t MusicNoteFrequency(int note) {
    // The clamp also catches accidentals that leave the scale, such as C- in octave 0, which
    // arrives as -1. Note 45 is octave 3, semitone 9: 220 << 2 = 880.
    note = std::clamp(note, 0, kMusicNotes - 1);
    const int octave = note / 12;
    const uint32_t base = kOctaveOne[note % 12];
    return octave == 0 ? base / 2 : base << (octave - 1);
}

char TMusicReader::Peek() const {
    return pos_ < text_.size() ? text_[pos_] : '\0';
}

uint32_t TMusicReader::Number() {
    uint32_t n = 0;
    while (Peek() >= '0' && Peek() <= '9') {
        // Saturating at every digit keeps a long digit string from overflowing. With no digits the
        // result is 0, which callers treat as a value of its own.
        n = std::min<uint32_t>(n * 10 + uint32_t(Peek() - '0'), 65535);
        ++pos_;
    }
    return n;
}

uint32_t TMusicReader::Dots(uint32_t milliseconds) {
    while (Peek() == '.') {
        // Each dot adds half of the time reached so far, so 400 becomes 600, then 900.
        milliseconds = std::min(milliseconds + milliseconds / 2, kMusicMaxTime);
        ++pos_;
    }
    return milliseconds;
}

// Splits the length into eighths, sounding first and silent after. With a whole note of 2000,
// articulation 7 and length 4, the sound is 437 and the gap 62. Dots stretch only the sound.
bool TMusicReader::Note(int note, int length, TMusicTone& tone) {
    const uint32_t whole = uint32_t(state_.WholeNote);
    const uint32_t sound = Dots(whole * uint32_t(state_.Articulation) / uint32_t(length) / 8);
    silence_ = whole * uint32_t(8 - state_.Articulation) / uint32_t(length) / 8;
    if (sound > 0) {
        tone = {MusicNoteFrequency(note), sound};
        return true;
    }
    if (silence_ == 0)
        return false;
    tone = {0, silence_};
    silence_ = 0;
    return true;
}

bool TMusicReader::Next(TMusicTone& tone) {
    // The gap left by the previous note goes out before more text is read.
    if (silence_ > 0) {
        tone = {0, silence_};
        silence_ = 0;
        return true;
    }
    while (pos_ < text_.size()) {
        const char c = Upper(text_[pos_++]);
        switch (c) {
        case 'A':
        case 'B':
        case 'C':
        case 'D':
        case 'E':
        case 'F':
        case 'G': {
            int note = state_.Octave * 12 + kLetterSemitone[c - 'A'];
            if (Peek() == '#' || Peek() == '+') {
                ++note;
                ++pos_;
            } else if (Peek() == '-') {
                --note;
                ++pos_;
            }
            const uint32_t n = Number();
            if (Note(note, n >= 1 && n <= 64 ? int(n) : state_.Length, tone))
                return true;
            break;
        }
        case '<':
            if (state_.Octave > 0)
                --state_.Octave;
            break;
        case '>':
            if (state_.Octave <= 5)
                ++state_.Octave;
            break;
        case 'L': {
            const uint32_t n = Number();
            if (n >= 1 && n <= 64)
                state_.Length = int(n);
            break;
        }
        case 'M':
            // The letter after M goes in any case: foreground and background are accepted.
            if (pos_ < text_.size()) {
                // The letter is consumed even when unknown, so the F or B of MF and MB is not
                // played as a note.
                const char mode = Upper(text_[pos_++]);
                if (mode == 'L')
                    state_.Articulation = 8;
                else if (mode == 'N')
                    state_.Articulation = 7;
                else if (mode == 'S')
                    state_.Articulation = 6;
            }
            break;
        case 'N': {
            const uint32_t n = Number();
            // N0 is a rest of the default length; other numbers count notes from 1.
            if (n == 0) {
                tone = {0, uint32_t(state_.WholeNote / state_.Length)};
                return true;
            }
            if (n <= uint32_t(kMusicNotes) && Note(int(n) - 1, state_.Length, tone))
                return true;
            break;
        }
        case 'O':
            state_.Octave = int(std::min<uint32_t>(Number(), 6));
            break;
        case 'P': {
            const uint32_t n = Number();
            if (n >= 1 && n <= 64) {
                tone = {0, Dots(uint32_t(state_.WholeNote) / n)};
                return true;
            }
            break;
        }
        case 'T': {
            const uint32_t n = Number();
            if (n >= 32 && n <= 255)
                state_.WholeNote = int(240000 / n);
            break;
        }
        default:
            break;
        }
    }
    return false;
}

void TMusicPlayer::Play(std::string_view text) {
    playing_ = true;
    stop_ = false;
    TMusicReader reader(text, state_);
    TMusicTone tone;
    while (!stop_ && reader.Next(tone)) {
        sink_.StartTone(tone.Frequency, tone.Milliseconds);
        wait_(tone.Milliseconds, stop_);
    }
    playing_ = false;
}

void TMusicPlayer::Stop() {
    // Ends the loop in Play at its next check, before another tone starts.
    stop_ = true;
    sink_.StopTone();
}
