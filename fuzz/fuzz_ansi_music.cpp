// Arbitrary bytes as an ANSI music string: every tone is on the note table or silence and
// no longer than the longest tone, the state stays in range, reading ends within two tones
// a byte, and the player stops where it is told to.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "terminal/ansi_music.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

class TCountingSink : public TToneSink {
public:
    bool StartTone(uint32_t, uint32_t) override {
        ++started;
        return true;
    }
    void StopTone() override {}
    size_t started = 0;
};

bool InRange(const TMusicState& s) {
    return s.Octave >= 0 && s.Octave <= 6 && s.Length >= 1 && s.Length <= 64 &&
           s.Articulation >= 6 && s.Articulation <= 8 && s.WholeNote >= 941 && s.WholeNote <= 7500;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    TMusicState state;
    TMusicReader reader(text, state);
    TMusicTone tone;
    size_t tones = 0;
    while (reader.Next(tone)) {
        Check(++tones <= 2 * size);
        Check(tone.Milliseconds >= 1 && tone.Milliseconds <= kMusicMaxTime);
        Check(tone.Frequency == 0 || (tone.Frequency >= MusicNoteFrequency(0) &&
                                      tone.Frequency <= MusicNoteFrequency(kMusicNotes - 1)));
        Check(InRange(state));
    }

    // The same text played, stopped after as many tones as its first byte says.
    const size_t stopAfter = size > 0 ? data[0] % 8 : 0;
    TCountingSink sink;
    size_t waits = 0;
    TMusicPlayer* self = nullptr;
    TMusicPlayer player(sink, [&](uint32_t, const bool&) {
        if (++waits == stopAfter)
            self->Stop();
    });
    self = &player;
    player.Play(text);
    Check(sink.started == waits && !player.Playing());
    Check(stopAfter == 0 || waits <= stopAfter);
    Check(stopAfter != 0 || waits == tones);
    Check(InRange(player.State()));
    return 0;
}
