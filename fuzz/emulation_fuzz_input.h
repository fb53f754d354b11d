// The input of the emulation fuzz targets: the first byte picks the emulation number, the
// second the options and the seed of the block sizes, the rest is received in blocks of
// random sizes.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"

struct TEmulationFuzzInput {
    int number = 0;
    uint8_t pick = 0;
    const uint8_t* data = nullptr;
    size_t size = 0;

    // False when the input is too short.
    bool Read(const uint8_t* bytes, size_t count) {
        if (count < 2)
            return false;
        number = bytes[0] % kEmulationCount;
        pick = bytes[1];
        data = bytes + 2;
        size = count - 2;
        return true;
    }
    // The options the second byte picks (bit 1: the screen shown once a block).
    TEmulationOptions Options() const {
        TEmulationOptions o = DefaultEmulationOptions(number);
        o.ansiMusic = pick & 1;
        o.terminalUpdate = pick & 2 ? 2 : 0;
        o.keyboardCp437 = !(pick & 4);
        o.settings.LineWrap = int16_t((pick >> 3) & 1);
        o.settings.EnquiryMode = int16_t((pick >> 4) & 1);
        o.settings.AddLfToCr = int16_t((pick >> 5) & 1);
        o.settings.DestructiveBackspace = int16_t((pick >> 6) & 1);
        return o;
    }
    // Calls take(at, n) for each block in turn.
    template <class F> void Blocks(F take) const {
        uint32_t seed = pick * 2654435761u + 1;
        for (size_t at = 0; at < size;) {
            seed = seed * 1103515245u + 12345u;
            size_t n = std::min<size_t>(size - at, 1 + (seed >> 16) % 97);
            take(data + at, n);
            at += n;
        }
    }
};
