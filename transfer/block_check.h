// The block checks of the protocols: the CRC-16 of the Xmodem family (polynomial 0x1021,
// most significant bit first, initial value 0, no final inversion) and the CRC-32 of
// Zmodem (reflected polynomial 0xEDB88320), both from the standard 256-entry tables a byte
// at a time, and over blocks eight bytes a round from tables made at compile time.
#pragma once
#include <cstddef>
#include <cstdint>

extern const uint16_t kCrc16Table[256];
extern const uint32_t kCrc32Table[256];

// One byte into a CRC-16 register in the table-driven form that needs two zero bytes fed
// at the end to complete the standard value.
inline uint16_t Crc16Feed(uint16_t reg, uint8_t byte) {
    return uint16_t(kCrc16Table[reg >> 8] ^ uint16_t(reg << 8) ^ byte);
}
// The standard CRC-16 of the family over a block, from the register crc on.
uint16_t Crc16Block(const uint8_t* data, size_t count, uint16_t crc = 0);
// One byte into a CRC-32 register (the caller starts with 0xFFFFFFFF and inverts at the end).
inline uint32_t Crc32Feed(uint32_t reg, uint8_t byte) {
    return kCrc32Table[(reg ^ byte) & 0xFF] ^ (reg >> 8);
}
// A block into a CRC-32 register, as Crc32Feed byte after byte.
uint32_t Crc32Block(const uint8_t* data, size_t count, uint32_t reg);
