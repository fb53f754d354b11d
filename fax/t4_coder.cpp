#include "fax/t4_coder.h"

#include <algorithm>
#include <array>
#include <bit>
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

// The decoder's step tables: for each colour, indexed by the next bits of the stream (first
// bit lowest), what the bit-by-bit walk of the trees does from the start of a code: the
// number of bits it reads to decide, and the run, or an early end with its fill. Built by
// walking the trees themselves, so the two cannot disagree.
constexpr int kWhiteStepBits = 9;    // the longest white code word
constexpr int kBlackStepBits = 13;   // the longest black code word
constexpr uint16_t kEndBlack = 4094; // invalid code, last bit 0
constexpr uint16_t kEndWhite = 4095; // invalid code with last bit 1, or 7 zeros (an EOL follows)

// An entry: bits 0-3 the bits read (1-13), bits 4-15 the run or an end.
constexpr uint16_t Step(int bits, int value) {
    return uint16_t(bits | value << 4);
}

template <int Bits> constexpr std::array<uint16_t, (1 << Bits)> MakeStepTable(int colour) {
    std::array<uint16_t, (1 << Bits)> table{};
    for (int index = 0; index < (1 << Bits); ++index) {
        bool inCode = false;
        int zeros = 0;
        int node = 0;
        uint16_t step = 0;
        for (int k = 0; k < Bits && step == 0; ++k) {
            const int b = (index >> k) & 1;
            if (!inCode) {
                if (b == 1) {
                    inCode = true;
                    node = 1;
                } else if (++zeros == kZeroBanks) {
                    // No code word has 7 leading zeros: the zeros count on to an EOL or the
                    // data's end, both of which fill the line with white.
                    step = Step(k + 1, kEndWhite);
                }
                continue;
            }
            node = 2 * node + b;
            const int entry = kDecode[size_t(colour)][size_t(zeros)][size_t(node)];
            if (entry == kT4Invalid)
                step = Step(k + 1, b == 1 ? kEndWhite : kEndBlack);
            else if (entry != kT4Prefix)
                step = Step(k + 1, entry);
        }
        if (step == 0)
            throw std::logic_error("a code word longer than the step table");
        table[size_t(index)] = step;
    }
    return table;
}

constexpr auto kWhiteSteps = MakeStepTable<kWhiteStepBits>(1);
constexpr auto kBlackSteps = MakeStepTable<kBlackStepBits>(0);

inline uint64_t LoadLittleEndian64(const uint8_t* p) {
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big)
        w = __builtin_bswap64(w);
    return w;
}

// The code stream, least significant bit first, up to 64 bits ahead; never reads past data.
class TBitReader {
public:
    explicit TBitReader(std::span<const uint8_t> data)
        : p_(data.data()), end_(data.data() + data.size()) {}
    // At least 57 bits held unless the data has run out.
    void Refill() {
        if (end_ - p_ >= 8) {
            // Bits above the count are the next byte's; adding it later sets the same bits.
            acc_ |= LoadLittleEndian64(p_) << count_;
            const int take = (63 - count_) >> 3;
            p_ += take;
            count_ += take * 8;
            return;
        }
        while (count_ <= 56 && p_ < end_) {
            acc_ |= uint64_t(*p_++) << count_;
            count_ += 8;
        }
    }
    uint64_t Bits() const { return acc_; }
    int Count() const { return count_; }
    void Skip(int n) {
        acc_ >>= n;
        count_ -= n;
    }

private:
    const uint8_t* p_;
    const uint8_t* end_;
    uint64_t acc_ = 0;
    int count_ = 0;
};

// Collects code bits least significant first and stores them 32 at a time once full.
class TBitWriter {
public:
    explicit TBitWriter(uint8_t* out) : out_(out) {}
    // At most 32 bits at a time.
    void Put(uint32_t bits, int length) {
        acc_ |= uint64_t(bits) << count_;
        count_ += length;
        if (count_ >= 32) {
            const uint32_t low = uint32_t(acc_);
            const uint8_t bytes[4] = {uint8_t(low), uint8_t(low >> 8), uint8_t(low >> 16),
                                      uint8_t(low >> 24)};
            std::memcpy(out_ + stored_, bytes, sizeof bytes);
            stored_ += 4;
            acc_ >>= 32;
            count_ -= 32;
        }
    }
    uint16_t Finish() {
        for (; count_ > 0; count_ -= 8) {
            out_[stored_++] = uint8_t(acc_);
            acc_ >>= 8;
        }
        count_ = 0;
        return uint16_t(stored_);
    }

private:
    uint8_t* out_;
    uint64_t acc_ = 0;
    int count_ = 0;
    int stored_ = 0;
};

// Each run's code words, the make-up code (if any) first, as one bit string: the bits in
// 0-26, the count (at most 13 + 12) in 27-31. [0] white, [1] black.
constexpr int kRunCodeShift = 27;
using TRunCodes = std::array<std::array<uint32_t, kT4LinePixels + 1>, 2>;

constexpr TRunCodes MakeRunCodes() {
    TRunCodes codes{};
    for (int black = 0; black < 2; ++black) {
        const TEncodeTable& table = black ? kBlackEncode : kWhiteEncode;
        for (int run = 0; run <= kT4LinePixels; ++run) {
            const TEncodeEntry& term = table[size_t(run % 64)];
            uint32_t bits = term.code;
            int length = term.length;
            if (run >= 64) {
                const TEncodeEntry& makeUp = table[size_t(63 + run / 64)];
                bits = makeUp.code | uint32_t(term.code) << makeUp.length;
                length += makeUp.length;
            }
            codes[size_t(black)][size_t(run)] = bits | uint32_t(length) << kRunCodeShift;
        }
    }
    return codes;
}

constexpr TRunCodes kRunCodes = MakeRunCodes();

// Clears the pixels [from, to) of a row, to > from.
inline void PaintBlack(uint8_t* row, int from, int to) {
    const int first = from >> 3;
    const int last = (to - 1) >> 3;
    const auto head = uint8_t(0xFFu >> (from & 7));
    const auto tail = uint8_t(0xFFu << (7 - ((to - 1) & 7)));
    if (first == last) {
        row[first] &= uint8_t(~(head & tail));
        return;
    }
    row[first] &= uint8_t(~head);
    for (int i = first + 1; i < last; ++i)
        row[i] = 0x00;
    row[last] &= uint8_t(~tail);
}

// One run of a colour: its make-up codes (the last one counts) and its terminating code, or
// kEndWhite or kEndBlack where the line ends early.
template <size_t N> int ReadRun(TBitReader& in, const std::array<uint16_t, N>& steps) {
    int pending = 0;
    for (;;) {
        uint16_t step = steps[in.Bits() & (N - 1)];
        if ((step & 15) > in.Count()) {
            in.Refill();
            step = steps[in.Bits() & (N - 1)];
            if ((step & 15) > in.Count())
                return kEndWhite; // the data ends before the code does
        }
        in.Skip(step & 15);
        const int value = step >> 4;
        if (value < 64)
            return pending + value;
        if (value > kT4LinePixels)
            return value;
        pending = value;
    }
}

// An early end at pos: the rest of the byte holding pos stays white, the bytes after it
// take the fill.
void EndLine(uint8_t* row, int pos, int end) {
    if (end == kEndBlack)
        std::memset(row + (pos >> 3) + 1, 0x00, size_t(kT4RowBytes - 1 - (pos >> 3)));
}

} // namespace

int16_t T4DecodeEntry(int colour, int zeros, int node) {
    if (colour < 0 || colour > 1 || zeros < 0 || zeros >= kZeroBanks || node < 1 || node >= kNodes)
        return int16_t(kT4Invalid);
    return kDecode[colour][zeros][node];
}

// The row is read 64 pixels at a time; each change of colour, left to right, ends a run.
uint16_t EncodeT4Line(const uint8_t* row, uint8_t* out) {
    static_assert(kT4RowBytes % 8 == 0);
    TBitWriter bits(out);
    bits.Put(1u << 11, 12); // EOL: eleven 0 bits, then a 1
    auto put = [&bits](int black, int run) {
        const uint32_t code = kRunCodes[size_t(black)][size_t(run)];
        bits.Put(code & ((1u << kRunCodeShift) - 1), int(code >> kRunCodeShift));
    };
    int black = 0;
    int start = 0;     // of the current run
    uint64_t left = 0; // the pixel before the word, white before the row
    for (int i = 0; i < kT4RowBytes / 8; ++i) {
        uint64_t w;
        std::memcpy(&w, row + 8 * i, sizeof w);
        if constexpr (std::endian::native == std::endian::little)
            w = __builtin_bswap64(w);
        // A 1 where a pixel differs from the one on its left, the leftmost pixel highest.
        uint64_t changes = w ^ (w >> 1 | left << 63);
        left = w & 1;
        while (changes != 0) {
            const int k = std::countl_zero(changes);
            changes ^= (uint64_t(1) << 63) >> k;
            const int x = 64 * i + k;
            put(black, x - start);
            start = x;
            black ^= 1;
        }
    }
    put(black, kT4LinePixels - start);
    return bits.Finish();
}

// The row starts all white and only black runs are painted.
void DecodeT4Line(std::span<const uint8_t> data, int bitOffset, uint8_t* row) {
    std::memset(row, 0xFF, kT4RowBytes);
    if (data.empty())
        return;
    TBitReader in(data);
    in.Refill();
    in.Skip(bitOffset & 7);
    int pos = 0;
    for (;;) {
        const int white = ReadRun(in, kWhiteSteps);
        if (white >= kEndBlack)
            return EndLine(row, pos, white);
        pos += white;
        if (pos >= kT4LinePixels)
            return;
        const int black = ReadRun(in, kBlackSteps);
        if (black >= kEndBlack)
            return EndLine(row, pos, black);
        const int end = std::min(pos + black, kT4LinePixels);
        if (end > pos)
            PaintBlack(row, pos, end);
        pos = end;
        if (pos == kT4LinePixels)
            return;
    }
}

} // namespace fax
