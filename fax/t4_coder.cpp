#include "fax/t4_coder.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace fax {
namespace {

// The code words as sent, first bit leftmost: terminating codes of runs 0-63, then the
// make-up codes of 64, 128, ..., 1728.
constexpr int kCodes = 91;
using TCodeList = std::array<const char*, kCodes>;

constexpr TCodeList kWhiteCodes = {
    "00110101",
    "000111",
    "0111",
    "1000",
    "1011",
    "1100",
    "1110",
    "1111",
    "10011",
    "10100",
    "00111",
    "01000",
    "001000",
    "000011",
    "110100",
    "110101",
    "101010",
    "101011",
    "0100111",
    "0001100",
    "0001000",
    "0010111",
    "0000011",
    "0000100",
    "0101000",
    "0101011",
    "0010011",
    "0100100",
    "0011000",
    "00000010",
    "00000011",
    "00011010",
    "00011011",
    "00010010",
    "00010011",
    "00010100",
    "00010101",
    "00010110",
    "00010111",
    "00101000",
    "00101001",
    "00101010",
    "00101011",
    "00101100",
    "00101101",
    "00000100",
    "00000101",
    "00001010",
    "00001011",
    "01010010",
    "01010011",
    "01010100",
    "01010101",
    "00100100",
    "00100101",
    "01011000",
    "01011001",
    "01011010",
    "01011011",
    "01001010",
    "01001011",
    "00110010",
    "00110011",
    "00110100",
    // make-up 64 .. 1728
    "11011",
    "10010",
    "010111",
    "0110111",
    "00110110",
    "00110111",
    "01100100",
    "01100101",
    "01101000",
    "01100111",
    "011001100",
    "011001101",
    "011010010",
    "011010011",
    "011010100",
    "011010101",
    "011010110",
    "011010111",
    "011011000",
    "011011001",
    "011011010",
    "011011011",
    "010011000",
    "010011001",
    "010011010",
    "011000",
    "010011011",
};

constexpr TCodeList kBlackCodes = {
    "0000110111",
    "010",
    "11",
    "10",
    "011",
    "0011",
    "0010",
    "00011",
    "000101",
    "000100",
    "0000100",
    "0000101",
    "0000111",
    "00000100",
    "00000111",
    "000011000",
    "0000010111",
    "0000011000",
    "0000001000",
    "00001100111",
    "00001101000",
    "00001101100",
    "00000110111",
    "00000101000",
    "00000010111",
    "00000011000",
    "000011001010",
    "000011001011",
    "000011001100",
    "000011001101",
    "000001101000",
    "000001101001",
    "000001101010",
    "000001101011",
    "000011010010",
    "000011010011",
    "000011010100",
    "000011010101",
    "000011010110",
    "000011010111",
    "000001101100",
    "000001101101",
    "000011011010",
    "000011011011",
    "000001010100",
    "000001010101",
    "000001010110",
    "000001010111",
    "000001100100",
    "000001100101",
    "000001010010",
    "000001010011",
    "000000100100",
    "000000110111",
    "000000111000",
    "000000100111",
    "000000101000",
    "000001011000",
    "000001011001",
    "000000101011",
    "000000101100",
    "000001011010",
    "000001100110",
    "000001100111",
    // make-up 64 .. 1728
    "0000001111",
    "000011001000",
    "000011001001",
    "000001011011",
    "000000110011",
    "000000110100",
    "000000110101",
    "0000001101100",
    "0000001101101",
    "0000001001010",
    "0000001001011",
    "0000001001100",
    "0000001001101",
    "0000001110010",
    "0000001110011",
    "0000001110100",
    "0000001110101",
    "0000001110110",
    "0000001110111",
    "0000001010010",
    "0000001010011",
    "0000001010100",
    "0000001010101",
    "0000001011010",
    "0000001011011",
    "0000001100100",
    "0000001100101",
};

constexpr int RunOfIndex(int i) {
    return i < 64 ? i : (i - 63) * 64;
}

struct TEncodeEntry {
    uint8_t length;
    uint16_t code; // bit-reversed: the first bit to send is bit 0
};
using TEncodeTable = std::array<TEncodeEntry, kCodes>;

constexpr TEncodeTable MakeEncodeTable(const TCodeList& codes) {
    TEncodeTable table{};
    for (int i = 0; i < kCodes; ++i) {
        const char* s = codes[i];
        int length = 0;
        uint16_t code = 0;
        for (; s[length]; ++length)
            code = uint16_t(code | ((s[length] == '1' ? 1u : 0u) << length));
        if (length < 2 || length > 13)
            throw std::logic_error("bad code length");
        table[i] = {uint8_t(length), code};
    }
    return table;
}

constexpr int kZeroBanks = 7;
constexpr int kNodes = 256;
using TDecodeBank = std::array<int16_t, kNodes>;
using TDecodeTable = std::array<std::array<TDecodeBank, kZeroBanks>, 2>; // [colour][zeros]

// One tree per colour and leading-zero count, from the code words; a clash of two code
// words or a code word that is a prefix of another stops the compilation.
constexpr TDecodeTable MakeDecodeTable() {
    TDecodeTable table{};
    for (auto& colour : table)
        for (auto& bank : colour)
            bank.fill(int16_t(kT4Invalid));
    for (int colour = 0; colour < 2; ++colour) {
        const TCodeList& codes = colour == 1 ? kWhiteCodes : kBlackCodes;
        for (int i = 0; i < kCodes; ++i) {
            const char* s = codes[i];
            int z = 0;
            while (s[z] == '0')
                ++z;
            if (z >= kZeroBanks || s[z] != '1')
                throw std::logic_error("code outside the banks");
            TDecodeBank& bank = table[colour][z];
            int node = 1;
            for (const char* p = s + z + 1; *p; ++p) {
                if (bank[node] >= 0)
                    throw std::logic_error("code word is a prefix of another");
                bank[node] = int16_t(kT4Prefix);
                node = 2 * node + (*p == '1' ? 1 : 0);
                if (node >= kNodes)
                    throw std::logic_error("code word too long for the tree");
            }
            if (bank[node] != kT4Invalid)
                throw std::logic_error("code words clash");
            bank[node] = int16_t(RunOfIndex(i));
        }
    }
    return table;
}

constexpr TEncodeTable kWhiteEncode = MakeEncodeTable(kWhiteCodes);
constexpr TEncodeTable kBlackEncode = MakeEncodeTable(kBlackCodes);
constexpr TDecodeTable kDecode = MakeDecodeTable();
static_assert(sizeof(kDecode) == 7168);

// Collects code bits least significant first and stores each byte once it is full.
class TBitWriter {
public:
    explicit TBitWriter(uint8_t* out) : out_(out) {}
    void Put(uint32_t bits, int length) {
        acc_ |= bits << count_;
        count_ += length;
        while (count_ >= 8) {
            out_[stored_++] = uint8_t(acc_);
            acc_ >>= 8;
            count_ -= 8;
        }
    }
    uint16_t Finish() {
        if (count_ > 0)
            out_[stored_++] = uint8_t(acc_);
        acc_ = 0;
        count_ = 0;
        return uint16_t(stored_);
    }

private:
    uint8_t* out_;
    uint32_t acc_ = 0;
    int count_ = 0;
    int stored_ = 0;
};

void PutRun(TBitWriter& out, const TEncodeTable& table, int run) {
    if (run >= 64) {
        const TEncodeEntry& makeUp = table[63 + run / 64];
        out.Put(makeUp.code, makeUp.length);
        run %= 64;
    }
    out.Put(table[run].code, table[run].length);
}

inline bool PixelIsBlack(const uint8_t* row, int x) {
    return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

// The end of the run of colour black starting at x: whole bytes of the colour in one step.
int RunEnd(const uint8_t* row, int x, bool black) {
    const uint8_t whole = black ? 0xFF : 0x00;
    while (x < kT4LinePixels) {
        if ((x & 7) == 0 && row[x >> 3] == whole) {
            x += 8;
            continue;
        }
        if (PixelIsBlack(row, x) != black)
            break;
        ++x;
    }
    return x;
}

// The decoded row as it is stored: pixels up to pos are final; the byte holding pos has its
// bits from pos on white.
class TRowPainter {
public:
    explicit TRowPainter(uint8_t* row) : row_(row) {}
    bool Full() const { return pos_ >= kT4LinePixels; }
    void Paint(int length, bool white) {
        int end = pos_ + length;
        if (end > kT4LinePixels)
            end = kT4LinePixels;
        if (!white) {
            while (pos_ < end) {
                if ((pos_ & 7) == 0 && end - pos_ >= 8) {
                    row_[pos_ >> 3] = 0x00;
                    pos_ += 8;
                    continue;
                }
                Byte() &= uint8_t(~(0x80u >> (pos_ & 7)));
                ++pos_;
            }
        } else {
            while (pos_ < end) {
                if ((pos_ & 7) == 0 && end - pos_ >= 8) {
                    row_[pos_ >> 3] = 0xFF;
                    pos_ += 8;
                    continue;
                }
                Byte();
                ++pos_;
            }
        }
    }
    // An early end: the byte being assembled as it stands (white from pos on, all white
    // when pos starts it), then whole bytes of the fill.
    void Finish(bool white) {
        if (Full())
            return;
        Byte();
        const int next = (pos_ >> 3) + 1;
        std::memset(row_ + next, white ? 0xFF : 0x00, size_t(kT4RowBytes - next));
        pos_ = kT4LinePixels;
    }

private:
    // The byte holding pos, started all white when pos is its first pixel.
    uint8_t& Byte() {
        uint8_t& b = row_[pos_ >> 3];
        if ((pos_ & 7) == 0)
            b = 0xFF;
        return b;
    }
    uint8_t* row_;
    int pos_ = 0;
};

} // namespace

int16_t T4DecodeEntry(int colour, int zeros, int node) {
    if (colour < 0 || colour > 1 || zeros < 0 || zeros >= kZeroBanks || node < 1 || node >= kNodes)
        return int16_t(kT4Invalid);
    return kDecode[colour][zeros][node];
}

uint16_t EncodeT4Line(const uint8_t* row, uint8_t* out) {
    TBitWriter bits(out);
    bits.Put(1u << 11, 12); // EOL: eleven 0 bits, then a 1
    bool black = false;
    for (int x = 0; x < kT4LinePixels;) {
        int end = RunEnd(row, x, black);
        PutRun(bits, black ? kBlackEncode : kWhiteEncode, end - x);
        x = end;
        black = !black;
    }
    return bits.Finish();
}

void DecodeT4Line(std::span<const uint8_t> data, int bitOffset, uint8_t* row) {
    TRowPainter paint(row);
    int colour = 1; // white
    int pending = 0;
    bool inCode = false;
    int zeros = 0;
    int node = 0;
    size_t index = 0;
    int bit = bitOffset & 7;
    while (!paint.Full()) {
        if (index >= data.size()) {
            paint.Finish(true);
            return;
        }
        const int b = (data[index] >> bit) & 1;
        if (++bit == 8) {
            bit = 0;
            ++index;
        }
        if (!inCode) {
            if (b == 0) {
                if (zeros < 11)
                    ++zeros;
            } else if (zeros <= 6) {
                inCode = true;
                node = 1;
            } else if (zeros >= 11) {
                paint.Finish(true); // EOL
                return;
            }
            // 7 to 10 zeros and a 1: the bit is dropped, the count goes on.
            continue;
        }
        node = 2 * node + b;
        const int entry = node < kNodes ? kDecode[colour][zeros][node] : kT4Invalid;
        if (entry == kT4Prefix)
            continue;
        if (entry == kT4Invalid) {
            paint.Finish(b == 1);
            return;
        }
        inCode = false;
        zeros = 0;
        if (entry >= 64) {
            pending = entry;
            continue;
        }
        paint.Paint(pending + entry, colour == 1);
        pending = 0;
        colour ^= 1;
    }
}

} // namespace fax
