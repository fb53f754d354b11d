// Kermit packets on the line: the parameter block of the Send-Init exchange, the block
// checks, the prefixing of data characters and the packet frame. Pure functions over
// bytes, used by the engine (transfer/kermit.h), its tests and its fuzz targets.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

inline constexpr uint8_t kKermitMark = 0x01;
// The most data characters a packet carries and the most a window holds.
inline constexpr uint16_t kKermitMaxData = 1024;
inline constexpr uint8_t kKermitMaxWindow = 27;
// The largest count of a normal packet's length field.
inline constexpr uint8_t kKermitMaxNormal = 94;

// CAPAS bits (their value before tochar).
enum : uint8_t { kCapasLongPackets = 2, kCapasWindows = 4, kCapasMore = 1 };

inline constexpr uint8_t ToChar(unsigned x) {
    return uint8_t(x + 32);
}
inline constexpr int UnChar(uint8_t c) {
    return int(c) - 32;
}
// A prefix character that is usable: printable and not a digit or letter range that
// the other fields use.
inline constexpr bool UsablePrefix(uint8_t c) {
    return (c >= 0x21 && c <= 0x3E) || (c >= 0x60 && c <= 0x7E);
}

// One side's parameters, held as values (not as the characters on the line).
struct TKermitParameters {
    uint8_t maxl = 80;  // largest normal packet (its length field)
    uint8_t time = 5;   // seconds the other side waits for this one
    uint8_t npad = 0;   // pad characters before a packet
    uint8_t padc = 0;   // the pad character
    uint8_t eol = 13;   // the character after a packet
    uint8_t qctl = '#'; // control prefix
    uint8_t qbin = 'Y'; // 8th-bit prefix, or 'Y' / 'N'
    uint8_t chkt = '1'; // block check type '1', '2' or '3'
    uint8_t rept = '~'; // repeat prefix (' ': none)
    uint8_t capas = 0;  // kCapas bits
    uint8_t windo = 0;  // window slots
    uint16_t longLength = 0;
    uint16_t spare = 0;
};
inline constexpr size_t kKermitParameterBytes = 15;
// The 15-byte block: the byte fields in order, then the long length and the spare word,
// little-endian.
void PackParameters(const TKermitParameters& p, uint8_t* block);
TKermitParameters UnpackParameters(const uint8_t* block);

// What the partner assumes before it has heard from us.
TKermitParameters PartnerDefaults();
// The 13 Send-Init characters of a parameter block.
size_t EncodeSendInit(const TKermitParameters& p, uint8_t* out);
// The partner's Send-Init data read field by field over its defaults: a missing field
// keeps its default, CAPAS continuation bytes are skipped, a check type outside 1-3 is 1.
TKermitParameters DecodeSendInit(const uint8_t* data, size_t count);

// Block checks over everything from LEN to the end of DATA.
uint16_t KermitCrcStep(uint16_t crc, uint8_t byte);
struct TKermitCheck {
    uint32_t sum = 0;
    uint16_t crc = 0;
    void Reset() { sum = 0, crc = 0; }
    void Feed(uint8_t byte) {
        sum += byte;
        crc = KermitCrcStep(crc, byte);
    }
    // The check characters of a type (1, 2 or 3); returns how many.
    size_t Characters(int type, uint8_t* out) const;
};
// The single-character check of a sum (also the extended header's check).
inline uint8_t Check1(uint32_t sum) {
    uint32_t s = sum & 0xFF;
    return ToChar((s + ((s & 0xC0) >> 6)) & 0x3F);
}

// Prefixing agreed for the data of a transfer.
struct TKermitQuoting {
    uint8_t qctl = '#';
    uint8_t qbin = 0; // 0: no 8th-bit prefixing
    uint8_t rept = 0; // 0: no repeat prefixing
    uint8_t threshold = 4;
};
// Encodes bytes from source into at most capacity characters; consumed tells the bytes
// taken. Returns the characters written.
size_t EncodeData(const TKermitQuoting& q, const uint8_t* source, size_t count, size_t& consumed,
                  uint8_t* out, size_t capacity);
// Decodes a packet's data. Output may be null to only check and count. Returns the bytes
// decoded, or -1 for data that is not well formed (a prefix with nothing after it, a
// repeat count past 94).
int64_t DecodeData(const TKermitQuoting& q, const uint8_t* data, size_t count, uint8_t* out,
                   size_t outSize);

// A whole packet: pad characters, MARK, length (normal or extended), SEQ, TYPE, DATA,
// check of the type, EOL.
std::string BuildPacket(uint8_t type, uint8_t seq, const uint8_t* data, size_t count, int checkType,
                        uint8_t npad, uint8_t padc, uint8_t eol);
