/*
 * Turns Kermit parameters and data into line characters and back, holding no state beyond what the
 * caller passes in. The raw parameter block and the Send-Init characters are two different
 * layouts, so each must be read back by its own decoder. BuildPacket frames data that is already
 * prefixed, as EncodeData writes it and DecodeData undoes it. TKermitCheck gathers a sum and a CRC
 * side by side, so the check type matters only when its characters are written.
 */
#include "transfer/kermit_packets.h"

#include <array>
#include <cstring>

namespace {

// The reflected CRC-CCITT one byte at a time.
constexpr std::array<uint16_t, 256> MakeCrcTable() {
    std::array<uint16_t, 256> t{};
    for (unsigned i = 0; i < 256; ++i) {
        uint16_t c = uint16_t(i);
        for (int b = 0; b < 8; ++b)
            c = (c & 1) ? uint16_t((c >> 1) ^ 0x8408) : uint16_t(c >> 1);
        t[i] = c;
    }
    return t;
}
constexpr std::array<uint16_t, 256> kCrcTable = MakeCrcTable();

} // namespace

void PackParameters(const TKermitParameters& p, uint8_t* b) {
    b[0] = p.maxl, b[1] = p.time, b[2] = p.npad, b[3] = p.padc, b[4] = p.eol;
    b[5] = p.qctl, b[6] = p.qbin, b[7] = p.chkt, b[8] = p.rept, b[9] = p.capas;
    b[10] = p.windo;
    b[11] = uint8_t(p.longLength), b[12] = uint8_t(p.longLength >> 8);
    b[13] = uint8_t(p.spare), b[14] = uint8_t(p.spare >> 8);
}

TKermitParameters UnpackParameters(const uint8_t* b) {
    TKermitParameters p;
    p.maxl = b[0], p.time = b[1], p.npad = b[2], p.padc = b[3], p.eol = b[4];
    p.qctl = b[5], p.qbin = b[6], p.chkt = b[7], p.rept = b[8], p.capas = b[9];
    p.windo = b[10];
    p.longLength = uint16_t(b[11] | b[12] << 8);
    p.spare = uint16_t(b[13] | b[14] << 8);
    return p;
}

// Differs from a fresh TKermitParameters in two fields: a blank is no UsablePrefix, so a partner
// whose Send-Init stops early is not taken to offer 8th-bit or repeat prefixing.
TKermitParameters PartnerDefaults() {
    TKermitParameters p;
    p.qbin = ' ';
    p.rept = ' ';
    return p;
}

size_t EncodeSendInit(const TKermitParameters& p, uint8_t* out) {
    out[0] = ToChar(p.maxl);
    out[1] = ToChar(p.time);
    out[2] = ToChar(p.npad);
    out[3] = uint8_t(p.padc ^ 0x40);
    out[4] = ToChar(p.eol);
    out[5] = p.qctl;
    out[6] = p.qbin;
    out[7] = p.chkt;
    out[8] = p.rept;
    out[9] = ToChar(p.capas);
    out[10] = ToChar(p.windo);
    // Two base-95 digits, high first: 1024 gives 10 and 74, sent as '*' and 'j'. Both stay
    // printable up to 94 * 95 + 94 = 9024.
    out[11] = ToChar(p.longLength / 95);
    out[12] = ToChar(p.longLength % 95);
    return 13;
}

TKermitParameters DecodeSendInit(const uint8_t* data, size_t count) {
    TKermitParameters p = PartnerDefaults();
    // Stops at 0 for characters below a blank, where UnChar would go negative and wrap in a byte.
    auto value = [](uint8_t c) { return uint8_t(c < 32 ? 0 : c - 32); };
    size_t i = 0;
    if (i < count) {
        uint8_t maxl = value(data[i++]);
        // Blank or out of range: the default.
        p.maxl = maxl < 10 || maxl > kKermitMaxNormal ? 80 : maxl;
    }
    if (i < count)
        p.time = value(data[i++]);
    if (i < count)
        p.npad = value(data[i++]);
    if (i < count)
        p.padc = uint8_t(data[i++] ^ 0x40);
    if (i < count) {
        uint8_t eol = value(data[i++]);
        p.eol = eol == 0 ? 13 : eol;
    }
    if (i < count) {
        uint8_t q = data[i++];
        p.qctl = q == ' ' ? '#' : q;
    }
    if (i < count)
        p.qbin = data[i++];
    if (i < count)
        p.chkt = data[i++];
    if (p.chkt < '1' || p.chkt > '3')
        p.chkt = '1';
    if (i < count)
        p.rept = data[i++];
    if (i < count) {
        uint8_t first = value(data[i++]);
        p.capas = first;
        // Further CAPAS bytes follow while the continuation bit is set.
        uint8_t c = first;
        // Only the first byte is kept, but the rest must be stepped over, or the window size would
        // be read from a CAPAS byte. A '#' (3) has the bit set and so takes at least one more
        // character.
        while ((c & kCapasMore) && i < count)
            c = value(data[i++]);
    }
    if (i < count)
        p.windo = value(data[i++]);
    if (i + 1 < count) {
        int x1 = value(data[i]), x2 = value(data[i + 1]);
        p.longLength = uint16_t(x1 * 95 + x2);
    }
    return p;
}

// The low byte of the CRC, mixed with the data byte, picks the table entry. Starting from 0, the
// text 123456789 gives 0x2189.
uint16_t KermitCrcStep(uint16_t crc, uint8_t byte) {
    return uint16_t((crc >> 8) ^ kCrcTable[(crc ^ byte) & 0xFF]);
}

// The type is a number, not the character held in chkt, and anything but 2 or 3 gives one
// character. For type 3, out needs room for three.
size_t TKermitCheck::Characters(int type, uint8_t* out) const {
    switch (type) {
    case 2: {
        uint32_t s = sum & 0xFFF;
        out[0] = ToChar((s >> 6) & 0x3F);
        out[1] = ToChar(s & 0x3F);
        return 2;
    }
    case 3:
        out[0] = ToChar((crc >> 12) & 0x0F);
        out[1] = ToChar((crc >> 6) & 0x3F);
        out[2] = ToChar(crc & 0x3F);
        return 3;
    default:
        out[0] = Check1(sum);
        return 1;
    }
}

// Stops when fewer than five characters are free, so the caller goes on from source + consumed for
// the next packet. A capacity under five takes nothing.
size_t EncodeData(const TKermitQuoting& q, const uint8_t* source, size_t count, size_t& consumed,
                  uint8_t* out, size_t capacity) {
    size_t n = 0, i = 0;
    // One byte gives at most five characters: repeat prefix, count, 8th-bit prefix,
    // control prefix, character.
    while (i < count && n + 5 <= capacity) {
        uint8_t b = source[i];
        size_t run = 1;
        if (q.rept) {
            while (i + run < count && run < kKermitMaxNormal && source[i + run] == b)
                ++run;
            // With '~' as prefix and a threshold of 4, five 'A's become "~%A" (5 + 32 is '%'),
            // while four are written one by one.
            if (run > q.threshold) {
                out[n++] = q.rept;
                out[n++] = ToChar(unsigned(run));
            } else {
                run = 1;
            }
        }
        if (q.qbin && (b & 0x80)) {
            out[n++] = q.qbin;
            b &= 0x7F;
        }
        uint8_t low = b & 0x7F;
        if (low < 0x20 || low == 0x7F) {
            // A control is flipped to a printable character: with '&' and '#' as prefixes 0x8D
            // becomes "&#M", and DEL becomes '?'. Without an 8th-bit prefix the high bit stays on
            // the character.
            out[n++] = q.qctl;
            b ^= 0x40;
        } else if (low == q.qctl || (q.qbin && low == q.qbin) || (q.rept && low == q.rept)) {
            out[n++] = q.qctl;
        }
        out[n++] = b;
        i += run;
    }
    consumed = i;
    return n;
}

// Takes prefixes in the order EncodeData writes them: repeat, 8th bit, control. Three characters
// can grow to 94 bytes, so the output may be much longer than count; a pass with a null out tells
// the size.
int64_t DecodeData(const TKermitQuoting& q, const uint8_t* data, size_t count, uint8_t* out,
                   size_t outSize) {
    size_t i = 0;
    int64_t written = 0;
    while (i < count) {
        uint8_t c = data[i++];
        int repeat = 1;
        if (q.rept && c == q.rept) {
            if (i >= count)
                return -1;
            repeat = UnChar(data[i++]);
            if (repeat < 0 || repeat > kKermitMaxNormal || i >= count)
                return -1;
            c = data[i++];
        }
        uint8_t bit8 = 0;
        if (q.qbin && c == q.qbin) {
            if (i >= count)
                return -1;
            bit8 = 0x80;
            c = data[i++];
        }
        if (c == q.qctl) {
            if (i >= count)
                return -1;
            c = data[i++];
            uint8_t low = c & 0x7F;
            // Prefixed controls travel as the character XOR 0x40; prefixed prefixes as
            // themselves.
            if ((low >= 0x40 && low <= 0x5F) || low == 0x3F)
                c ^= 0x40;
        }
        c |= bit8;
        if (out) {
            if (size_t(written) + size_t(repeat) > outSize)
                return -1;
            std::memset(out + written, c, size_t(repeat));
        }
        written += repeat;
    }
    return written;
}

std::string BuildPacket(uint8_t type, uint8_t seq, const uint8_t* data, size_t count, int checkType,
                        uint8_t npad, uint8_t padc, uint8_t eol) {
    std::string p(npad, char(padc));
    size_t checkLength = checkType == 2 ? 2 : checkType == 3 ? 3 : 1;
    size_t start = p.size() + 1;
    p += char(kKermitMark);
    // The length field counts SEQ, TYPE, DATA and check: 91 data bytes with a one-character check
    // make 94 and still fit, 92 need the extended header.
    size_t n = count + checkLength + 2;
    if (n <= kKermitMaxNormal) {
        p += char(ToChar(unsigned(n)));
        p += char(ToChar(seq));
        p += char(type);
    } else {
        // The extended length leaves out SEQ and TYPE: 1000 bytes with a CRC make 1003, sent as
        // the digits 10 and 53. The blank in the length field marks this form.
        size_t x = count + checkLength;
        p += ' ';
        p += char(ToChar(seq));
        p += char(type);
        p += char(ToChar(unsigned(x / 95)));
        p += char(ToChar(unsigned(x % 95)));
        uint32_t s = 0;
        for (size_t k = start; k < p.size(); ++k)
            s += uint8_t(p[k]);
        p += char(Check1(s));
    }
    p.append(reinterpret_cast<const char*>(data), count);
    TKermitCheck check;
    for (size_t k = start; k < p.size(); ++k)
        check.Feed(uint8_t(p[k]));
    uint8_t chars[3];
    p.append(reinterpret_cast<const char*>(chars), check.Characters(checkType, chars));
    p += char(eol);
    return p;
}
