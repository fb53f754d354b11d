// The block checks against their published check values and against the byte-at-a-time
// form, at every length the eight-byte rounds and the tail can split.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "transfer/block_check.h"

namespace {

// Compares the block CRC functions with plain one-byte loops that are simple enough to check by
// eye. The 16-bit loop takes its table index from the register's high byte, and the cast drops the
// bits shifted past 16.
uint16_t Crc16ByteByByte(const uint8_t* data, size_t count, uint16_t crc) {
    for (size_t i = 0; i < count; ++i)
        crc = uint16_t(kCrc16Table[((crc >> 8) ^ data[i]) & 0xFF] ^ uint16_t(crc << 8));
    return crc;
}

uint32_t Crc32ByteByByte(const uint8_t* data, size_t count, uint32_t reg) {
    for (size_t i = 0; i < count; ++i)
        reg = Crc32Feed(reg, data[i]);
    return reg;
}

} // namespace

TEST(BlockCheck, PublishedCheckValues) {
    const auto* digits = reinterpret_cast<const uint8_t*>("123456789");
    EXPECT_EQ(Crc16Block(digits, 9), 0x31C3);
    // The 32-bit check value needs a start of all ones and a final inversion; Crc32Block leaves
    // the inversion to its caller.
    EXPECT_EQ(~Crc32Block(digits, 9, 0xFFFFFFFF), 0xCBF43926u);
    EXPECT_EQ(Crc16Block(digits, 0, 0x1234), 0x1234) << "no bytes leave the register";
}

TEST(BlockCheck, BlocksMatchTheByteAtATimeForm) {
    std::mt19937 gen(11);
    std::vector<uint8_t> data(1100);
    for (auto& b : data)
        b = uint8_t(gen());
    const struct {
        size_t offset, count;
    } cases[] = {{0, 1},  {0, 7},   {0, 8},    {1, 9},    {3, 15},  {5, 16},
                 {7, 17}, {0, 128}, {0, 1024}, {2, 1029}, {9, 1033}};
    for (const auto& c : cases)
        for (uint32_t start : {0u, 0xFFFFFFFFu, 0x1D0F5A3Cu}) {
            // The cases cover less than one round (7), whole rounds (8, 16) and rounds with a tail
            // (1029 = 128 * 8 + 5), some from odd offsets. The furthest, 9 + 1033 = 1042, stays
            // inside the 1100 bytes.
            const uint8_t* p = data.data() + c.offset;
            EXPECT_EQ(Crc16Block(p, c.count, uint16_t(start)),
                      Crc16ByteByByte(p, c.count, uint16_t(start)))
                << c.offset << "+" << c.count << " from " << start;
            EXPECT_EQ(Crc32Block(p, c.count, start), Crc32ByteByByte(p, c.count, start))
                << c.offset << "+" << c.count << " from " << start;
        }
}
