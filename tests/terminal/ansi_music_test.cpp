/*
 * Checks how ANSI music text becomes tones and how a player sounds them. Read() drains a
 * TMusicReader, whose TMusicState holds the octave, note length, articulation and tempo and can
 * outlive one string. TMusicPlayer turns the same notation into StartTone calls on a sink and
 * calls a wait function for each tone. The fixture records both sides, so playing takes no real
 * time and a test can stop the player from inside a wait. The last two tests run the square tone
 * sink and bound the time its calls take.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/media/tone.h"
#include "terminal/ansi_music.h"

namespace {

// Stands in for a sound device: it returns at once and reports success, so the player goes on to
// the wait. Silence is recorded too, as a tone of frequency 0.
class TRecordingSink : public TToneSink {
public:
    bool StartTone(uint32_t frequency, uint32_t milliseconds) override {
        tones.push_back({frequency, milliseconds});
        return true;
    }
    void StopTone() override { ++stops; }

    std::vector<TMusicTone> tones;
    int stops = 0;
};

// The caller's state is read and updated in place, so settings made by one string are there for
// the next call with the same object.
std::vector<TMusicTone> Read(const std::string& text, TMusicState& state) {
    std::vector<TMusicTone> tones;
    TMusicReader reader(text, state);
    TMusicTone tone;
    while (reader.Next(tone))
        tones.push_back(tone);
    return tones;
}

// Starts from a default state on each call, so no string sees the octave, length or tempo of an
// earlier one.
std::vector<TMusicTone> Read(const std::string& text) {
    TMusicState state;
    return Read(text, state);
}

// Each dot multiplies the time by 1.5. A whole note at tempo 32 sounds 6562 ms, and the sixth dot
// already takes it past 65535, so twenty are far beyond what a tone can hold.
const std::string kTwentyDots(20, '.');

TEST(AnsiMusic, NotationToTones) {
    // Times are whole milliseconds, cut and not rounded. At tempo 120 a whole note is 240000 / 120
    // = 2000 ms, so C8 has 250 ms: 7/8 of it sounds, 218, and 1/8 is silent, 31. The two parts can
    // therefore add up to a millisecond less than the note.
    struct {
        std::string text;
        std::vector<TMusicTone> tones;
    } cases[] = {
        // Quarter notes at tempo 120 sound 7/8 of 500 ms.
        {"T120 L4 C", {{1048, 437}, {0, 62}}},
        {"CDE", {{1048, 437}, {0, 62}, {1176, 437}, {0, 62}, {1320, 437}, {0, 62}}},
        {"t120 l8 c", {{1048, 218}, {0, 31}}},
        {"xyz C", {{1048, 437}, {0, 62}}},
        // Sharps and flats; a flat C is B of the octave below.
        {"C#", {{1112, 437}, {0, 62}}},
        {"C+", {{1112, 437}, {0, 62}}},
        {"D-", {{1112, 437}, {0, 62}}},
        {"C-", {{988, 437}, {0, 62}}},
        {"C##", {{1112, 437}, {0, 62}}},
        // Octaves: the ends of the table, clamping commands.
        {"O0C", {{65, 437}, {0, 62}}},
        {"O0B", {{123, 437}, {0, 62}}},
        {"O1A", {{220, 437}, {0, 62}}},
        {"O6B", {{7904, 437}, {0, 62}}},
        {"O9C", {{4192, 437}, {0, 62}}},
        {"O0<C", {{65, 437}, {0, 62}}},
        {"O6>C", {{4192, 437}, {0, 62}}},
        {"O5>C", {{4192, 437}, {0, 62}}},
        {"O3<>C", {{524, 437}, {0, 62}}},
        {"OC", {{65, 437}, {0, 62}}},
        // A semitone shifted off the table stays at its end.
        {"O0C-", {{65, 437}, {0, 62}}},
        {"O6B#", {{7904, 437}, {0, 62}}},
        // Lengths: on the note, by L, out of range ones leaving the default.
        {"C8", {{1048, 218}, {0, 31}}},
        {"L8C", {{1048, 218}, {0, 31}}},
        {"L8C2", {{1048, 875}, {0, 125}}},
        {"C65", {{1048, 437}, {0, 62}}},
        {"C0", {{1048, 437}, {0, 62}}},
        {"L0C", {{1048, 437}, {0, 62}}},
        {"L65C", {{1048, 437}, {0, 62}}},
        // Dots lengthen the sounding part only.
        {"C.", {{1048, 655}, {0, 62}}},
        {"C..", {{1048, 982}, {0, 62}}},
        // Articulation; the letter after M is consumed whatever it is.
        {"MLC", {{1048, 500}}},
        {"MSC", {{1048, 375}, {0, 125}}},
        {"MSMNC", {{1048, 437}, {0, 62}}},
        {"MFT200C", {{1048, 262}, {0, 37}}},
        {"MBC", {{1048, 437}, {0, 62}}},
        {"MCD", {{1176, 437}, {0, 62}}},
        {"M", {}},
        // Tempo limits.
        {"T32C", {{1048, 1640}, {0, 234}}},
        {"T255C", {{1048, 205}, {0, 29}}},
        {"T31C", {{1048, 437}, {0, 62}}},
        {"T256C", {{1048, 437}, {0, 62}}},
        // Numbered notes and the rest N0.
        {"N0", {{0, 500}}},
        {"N37", {{524, 437}, {0, 62}}},
        {"N1", {{65, 437}, {0, 62}}},
        {"N84", {{7904, 437}, {0, 62}}},
        {"N84.", {{7904, 655}, {0, 62}}},
        {"N85", {}},
        {"L8N0", {{0, 250}}},
        // Pauses.
        {"P4", {{0, 500}}},
        {"P4.", {{0, 750}}},
        {"P8", {{0, 250}}},
        {"P0", {}},
        {"P", {}},
        {"P65", {}},
        // Huge numbers saturate instead of wrapping round into range.
        {"T65568C", {{1048, 437}, {0, 62}}},
        {"L65537C", {{1048, 437}, {0, 62}}},
        {"O99999999999999999999C", {{4192, 437}, {0, 62}}},
        {"N99999999999999999999", {}},
        // Durations saturate at the longest tone.
        {"T32L1C" + kTwentyDots, {{1048, 65535}, {0, 937}}},
        {"T32P1" + kTwentyDots, {{0, 65535}}},
        {"T32P1....", {{0, 37968}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Goes through the Read() with a fresh state, so the order of the cases does not matter.
        EXPECT_EQ(Read(c.text), c.tones);
    }
}

// The index counts semitones from the lowest C, twelve to an octave: 57 is 4 * 12 + 9, the A of
// octave 4. An index outside 0 to 83 gives the note at the nearer end.
TEST(AnsiMusic, NoteFrequencies) {
    EXPECT_EQ(MusicNoteFrequency(0), 65u);
    EXPECT_EQ(MusicNoteFrequency(11), 123u);
    EXPECT_EQ(MusicNoteFrequency(12), 131u);
    EXPECT_EQ(MusicNoteFrequency(21), 220u);
    EXPECT_EQ(MusicNoteFrequency(57), 1760u);
    EXPECT_EQ(MusicNoteFrequency(83), 7904u);
    EXPECT_EQ(MusicNoteFrequency(-5), 65u);
    EXPECT_EQ(MusicNoteFrequency(1000), 7904u);
}

TEST(AnsiMusic, StateCarriesToTheNextString) {
    TMusicState state;
    // Commands without a note give no tones but still change the state.
    EXPECT_EQ(Read("O2 L8 MS T240", state), std::vector<TMusicTone>{});
    // The fields are octave, note length, sounding eighths of a note and the milliseconds of a
    // whole note: MS gives 6 eighths, and T240 gives 240000 / 240 = 1000.
    EXPECT_EQ(state, (TMusicState{2, 8, 6, 1000}));
    // An eighth of 1000 ms is 125; six eighths of that sound, 93 ms, and two are silent, 31 ms.
    EXPECT_EQ(Read("C", state), (std::vector<TMusicTone>{{262, 93}, {0, 31}}));
    EXPECT_EQ(Read("MLT120", state), std::vector<TMusicTone>{});
    EXPECT_EQ(state, (TMusicState{2, 8, 8, 2000}));
}

// The sink is declared before the player because the player's initialiser uses it. The wait
// function reads player and onWait only when it is called, which is during Play().
struct TPlayerFixture : ::testing::Test {
    TRecordingSink sink;
    std::vector<uint32_t> waits;
    std::function<void(size_t)> onWait = [](size_t) {};
    TMusicPlayer player{sink, [this](uint32_t ms, const bool& stop) {
                            EXPECT_FALSE(stop);
                            EXPECT_TRUE(player.Playing());
                            waits.push_back(ms);
                            // Runs last, with the number of waits so far counted from 1, so a
                            // Stop() made here comes after the check that no stop was pending.
                            onWait(waits.size());
                        }};
};

TEST_F(TPlayerFixture, PlaysEveryToneAndWaitsForIt) {
    player.Play("MFT120 L4 CE");
    const std::vector<TMusicTone> tones = {{1048, 437}, {0, 62}, {1320, 437}, {0, 62}};
    EXPECT_EQ(sink.tones, tones);
    EXPECT_EQ(waits, (std::vector<uint32_t>{437, 62, 437, 62}));
    // A string that ends by itself does not call StopTone(); only a stop does.
    EXPECT_EQ(sink.stops, 0);
    EXPECT_FALSE(player.Playing());
}

TEST_F(TPlayerFixture, StateLastsFromStringToString) {
    player.Play("O2L8");
    EXPECT_TRUE(sink.tones.empty());
    player.Play("C");
    EXPECT_EQ(sink.tones, (std::vector<TMusicTone>{{262, 218}, {0, 31}}));
    EXPECT_EQ(player.State(), (TMusicState{2, 8, 7, 2000}));
}

// The stop comes during the first wait, that of C's sounding part. The 62 ms of silence after it
// is not started either, so a single tone is recorded.
TEST_F(TPlayerFixture, StopEndsTheStringWhereItIs) {
    bool stopSeen = false;
    onWait = [&](size_t n) {
        if (n == 1) {
            player.Stop();
            stopSeen = true;
        }
    };
    player.Play("C O2 D E");
    EXPECT_TRUE(stopSeen);
    EXPECT_EQ(sink.tones, (std::vector<TMusicTone>{{1048, 437}}));
    EXPECT_EQ(sink.stops, 1);
    EXPECT_FALSE(player.Playing());
    // The commands after the place of the stop never ran.
    EXPECT_EQ(player.State().Octave, 4);

    // The next string plays in full.
    onWait = [](size_t) {};
    // Clears the first string's tone, so that what follows shows only the second string and proves
    // that the earlier stop does not hold it back.
    sink.tones.clear();
    player.Play("D");
    EXPECT_EQ(sink.tones, (std::vector<TMusicTone>{{1176, 437}, {0, 62}}));
}

TEST(AnsiMusicPlayer, WaitSeesTheStopAsItHappens) {
    TRecordingSink sink;
    std::vector<bool> seen;
    // The wait function has to call Stop() on a player that does not exist yet when the function
    // is made, so it goes through this pointer, set before Play().
    TMusicPlayer* self = nullptr;
    TMusicPlayer player(sink, [&](uint32_t, const bool& stop) {
        seen.push_back(stop);
        self->Stop();
        seen.push_back(stop);
    });
    self = &player;
    player.Play("CDE");
    // Two entries mean one wait: the flag changed under the reference while that wait ran, and no
    // second tone was waited for.
    EXPECT_EQ(seen, (std::vector<bool>{false, true}));
}

// Both a tone and a silence report failure when the device cannot be opened, and StopTone() can
// still be called after that.
TEST(SquareTones, SilentWithoutASoundDevice) {
    auto sink = MakeSquareToneSink("zv_no_such_sound_device");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(sink->StartTone(440, 60000));
    EXPECT_FALSE(sink->StartTone(0, 60000));
    sink->StopTone();
    // A minute's tone without a device returns at once rather than playing out.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(SquareTones, ToneOnADeviceStartsAndStopsWithoutWaitingForIt) {
    // ALSA's null device takes samples and plays nothing.
    auto sink = MakeSquareToneSink("null");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(sink->StartTone(440, 60000));
    // Asked for while the first minute's tone is still due, so a sink that let one tone finish
    // before taking the next would break the time limit below.
    EXPECT_TRUE(sink->StartTone(0, 60000));
    sink->StopTone();
    EXPECT_TRUE(sink->StartTone(7904, 50));
    // Destroys the sink right after a tone was started; the limit covers the destructor too.
    sink.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

} // namespace
