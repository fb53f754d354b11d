// The line decoder on remote bytes: it ends within the data given, writes the whole row,
// gives the same row whatever the row held before, and the row the bit-by-bit walk of the
// code trees gives, from every first bit.
#include <cstdint>
#include <cstring>
#include <span>

#include "fax/t4_coder.h"
#include "fuzz/fuzz_check.h"
#include "tests/fax/t4_reference_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const int bitOffset = data[0] & 7;
    std::span<const uint8_t> line(data + 1, size - 1);
    uint8_t a[fax::kT4RowBytes], b[fax::kT4RowBytes];
    std::memset(a, 0x00, sizeof a);
    std::memset(b, 0xFF, sizeof b);
    fax::DecodeT4Line(line, bitOffset, a);
    fax::DecodeT4Line(line, bitOffset, b);
    FuzzCheck(std::memcmp(a, b, sizeof a) == 0);
    for (int bit = 0; bit < 8; ++bit) {
        uint8_t fast[fax::kT4RowBytes], walk[fax::kT4RowBytes];
        fax::DecodeT4Line(line, bit, fast);
        faxtest::ReferenceDecodeT4Line(line, bit, walk);
        FuzzCheck(std::memcmp(fast, walk, sizeof fast) == 0);
    }
    // What the decoder gives, coded again, decodes to the same row.
    uint8_t black[fax::kT4RowBytes], coded[fax::kT4LineBufferBytes], again[fax::kT4RowBytes];
    for (size_t i = 0; i < sizeof a; ++i)
        black[i] = uint8_t(~a[i]);
    const uint16_t n = fax::EncodeT4Line(black, coded);
    FuzzCheck(n <= fax::kT4MaxLineBytes);
    fax::DecodeT4Line(std::span<const uint8_t>(coded, n).subspan(1), 4, again);
    FuzzCheck(std::memcmp(a, again, sizeof a) == 0);
    return 0;
}
