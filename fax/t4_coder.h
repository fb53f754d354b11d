// One scan line of a fax page in the one-dimensional modified Huffman code: 1728 pixels,
// terminating codes for runs 0-63, make-up codes for 64-1728, each line led by its EOL.
// The code stream is packed least significant bit first, as the fax modems move it and the
// fax files hold it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

namespace fax {

inline constexpr int kT4LinePixels = 1728;
inline constexpr int kT4RowBytes = kT4LinePixels / 8; // 216
// The longest coded line: black first, single pixels alternating.
inline constexpr int kT4MaxLineBytes = 975;
// What a caller of EncodeT4Line provides.
inline constexpr int kT4LineBufferBytes = 976;

// Codes one raster row (216 bytes, most significant bit of byte 0 leftmost, 1 = black)
// into out (at least kT4LineBufferBytes): the EOL, then the runs, a last partial byte padded
// with 0 bits. Returns the number of bytes stored, EOL included.
uint16_t EncodeT4Line(const uint8_t* row, uint8_t* out);

// Decodes one line into row (216 bytes, most significant bit of byte 0 leftmost, 1 = white).
// data starts at the byte holding the line's first code bit, the bit just after its EOL;
// bitOffset (0-7) is that bit's place counted from the least significant bit. The walk ends
// with 1728 pixels, at an EOL or an invalid code (the rest filled as the line's end says)
// or where data ends (the rest white); it never reads past data.
void DecodeT4Line(std::span<const uint8_t> data, int bitOffset, uint8_t* row);

// The decoder's tables: for colour c (1 white, 0 black), leading-zero count z (0-6) and
// node n (1-255, children of n are 2n for a 0 bit and 2n + 1 for a 1 bit, node 1 just after
// the code's first 1 bit): -1 no code has this prefix, -2 a longer code does, 0-63 a
// terminating code of that run, 64 and above a make-up code of that run.
inline constexpr int kT4Invalid = -1;
inline constexpr int kT4Prefix = -2;
int16_t T4DecodeEntry(int colour, int zeros, int node);

} // namespace fax
