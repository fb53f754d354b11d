// The line coder: exact code streams of the edge rows, round trips of a table of rows, the
// decoder's line ends, and damaged streams.
#include "fax/t4_coder.h"

#include <gtest/gtest.h>

#include "tests/fax/t4_reference_decoder.h"
#include "tests/fax/t4_test_support.h"

using namespace faxtest;

namespace {

std::vector<uint8_t> Encode(const TRow& row) {
    std::vector<uint8_t> out(fax::kT4LineBufferBytes, 0xEE);
    out.resize(fax::EncodeT4Line(row.data(), out.data()));
    return out;
}

std::vector<int> Alternating(int first) {
    std::vector<int> runs{first};
    for (int i = first; i < fax::kT4LinePixels; ++i)
        runs.push_back(1);
    return runs;
}

constexpr std::string_view kEol = "000000000001";

} // namespace

// The stream of each edge row, written out from the published code words.
TEST(T4Encoder, EdgeRowsGiveThePublishedCodes) {
    struct Case {
        const char* name;
        std::vector<int> runs;
        std::vector<std::string_view> codes;
    } cases[] = {
        {"all white", {1728}, {kEol, "010011011", "00110101"}},
        {"all black", {0, 1728}, {kEol, "00110101", "0000001100101", "0000110111"}},
        {"black first pixel", {0, 1, 1727}, {kEol, "00110101", "010", "011000", "00110100"}},
        {"runs 63, 64, 65",
         {63, 64, 65, 1536},
         {kEol, "00110100", "0000001111", "0000110111", "11011", "000111", "0000001011010",
          "0000110111"}},
        {"last pixel black", {1727, 1}, {kEol, "011000", "00110100", "010"}},
    };
    for (const Case& c : cases) {
        TBits expected;
        for (std::string_view code : c.codes)
            expected.Add(code);
        EXPECT_EQ(Encode(RowOfRuns(c.runs)), expected.bytes) << c.name;
    }
    EXPECT_EQ(Encode(RowOfRuns({1728})).size(), 4u);
}

TEST(T4Encoder, AlternatingSinglePixelsFromBlackIsTheLongestLine) {
    EXPECT_EQ(Encode(RowOfRuns(Alternating(0))).size(), size_t(fax::kT4MaxLineBytes));
    EXPECT_LT(Encode(RowOfRuns(Alternating(1))).size(), size_t(fax::kT4MaxLineBytes));
}

// Decoding from the bit after the EOL gives the row back with white as 1, from any bit
// position of the first code bit.
TEST(T4Coder, RoundTripsAsTheRowInverted) {
    std::vector<std::pair<const char*, TRow>> rows = {
        {"all white", RowOfRuns({1728})},
        {"all black", RowOfRuns({0, 1728})},
        {"alternating from black", RowOfRuns(Alternating(0))},
        {"alternating from white", RowOfRuns(Alternating(1))},
        {"maximum make-up", RowOfRuns({0, 1664, 63, 1})},
        {"make-up boundaries", RowOfRuns({64, 128, 127, 129, 192, 63, 1, 1, 1, 962, 10})},
        {"byte runs", RowOfRuns({8, 8, 16, 24, 7, 9, 1, 15, 1640})},
        {"one black pixel at the end", RowOfRuns({1727, 1})},
    };
    std::mt19937 rng(4);
    for (int i = 0; i < 200; ++i)
        rows.push_back({"random", RandomRow(rng)});
    for (const auto& [name, row] : rows) {
        std::vector<uint8_t> coded = Encode(row);
        ASSERT_LE(coded.size(), size_t(fax::kT4MaxLineBytes)) << name;
        for (int lead = 0; lead < 8; ++lead) {
            // Extra 0 bits before the EOL move the first code bit through a byte.
            TBits stream;
            stream.Add(std::string(size_t(lead), '0'));
            for (size_t b = 0; b < coded.size() * 8; ++b)
                stream.Add((coded[b / 8] >> (b % 8)) & 1 ? "1" : "0");
            EXPECT_EQ(DecodeAt(stream.bytes, size_t(lead) + 12), Inverted(row))
                << name << " lead " << lead;
        }
    }
}

// How a line ends early: the row is completed as the end says.
TEST(T4Decoder, LineEnds) {
    struct Case {
        const char* name;
        std::vector<std::string_view> bits;
        TRow expected;
    } cases[] = {
        {"data starting with an EOL is a white row",
         {kEol, "00110101", "0000001100101", "0000110111"},
         RowOfRuns({1728})},
        {"a short line before the next EOL is completed with white",
         {"00111", "0011", kEol, "00110101", "0000001100101", "0000110111"},
         RowOfRuns({10, 5, 1713})},
        {"data that ends mid-line is completed with white",
         {"00111", "0011", "0000"},
         RowOfRuns({10, 5, 1713})},
        // 7 zeros and a 1 are dropped: the zeros count on to an EOL, so the black codes that
        // follow are never painted.
        {"7 to 10 zeros and a 1 are skipped",
         {"1000", "11", "0000000", "1", "0000", "1", "1", "0000001100101", "0000110111"},
         RowOfRuns({3, 2, 1723})},
        {"10 zeros and a 1 end nothing",
         {"1000", "11", "0000000000", "1", "0", "1", "0000001100101", "0000110111"},
         RowOfRuns({3, 2, 1723})},
        {"a make-up code replaces a pending one",
         {"11011", "10010", "0111", "11", "010011011", "0111"},
         RowOfRuns({130, 2, 1596})},
    };
    for (const Case& c : cases) {
        TBits stream;
        for (std::string_view b : c.bits)
            stream.Add(b);
        EXPECT_EQ(DecodeAt(stream.bytes, 0), Inverted(c.expected)) << c.name;
    }
}

// Each colour's code words cover every bit string that starts a code (a 1 after at most 6
// zeros): a slip in a code table leaves a hole or a clash.
TEST(T4Decoder, CodeTreesAreComplete) {
    for (int colour = 0; colour < 2; ++colour)
        for (int z = 0; z < 7; ++z)
            for (int n = 2; n < 256; ++n)
                if (fax::T4DecodeEntry(colour, z, n / 2) == fax::kT4Prefix) {
                    EXPECT_NE(fax::T4DecodeEntry(colour, z, n), fax::kT4Invalid)
                        << "colour " << colour << " zeros " << z << " node " << n;
                }
}

// Damaged streams: every decode ends, writes the whole row and reads only the data given.
TEST(T4Decoder, DamagedStreamsEndCleanly) {
    std::mt19937 rng(11);
    for (int i = 0; i < 500; ++i) {
        std::vector<uint8_t> data(size_t(rng() % 300));
        for (uint8_t& b : data)
            b = uint8_t(rng() % 4 == 0 ? 0 : rng());
        TRow a, b;
        a.fill(0x00);
        b.fill(0xFF);
        fax::DecodeT4Line(data, int(i % 8), a.data());
        fax::DecodeT4Line(data, int(i % 8), b.data());
        EXPECT_EQ(a, b) << i;
    }
    // A line cut short keeps the pixels its whole codes gave.
    TRow row = RowOfRuns({100, 50, 1578});
    std::vector<uint8_t> coded = Encode(row);
    coded.resize(5);
    EXPECT_EQ(DecodeAt(coded, 12), Inverted(RowOfRuns({100, 50, 1578})));
    coded.resize(2);
    EXPECT_EQ(DecodeAt(coded, 12), Inverted(RowOfRuns({1728})));
}

// The table-driven decoder gives the bit-by-bit walk's row for every stream and every first
// bit: random bytes of each density of 1 bits, and coded lines damaged, cut and led by
// stray bits.
TEST(T4Decoder, MatchesTheBitByBitWalk) {
    std::mt19937 rng(17);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> streams;
    for (int i = 0; i < 2000; ++i) {
        std::vector<uint8_t> data(size_t(rng() % 80));
        const int density = i % 4;
        for (uint8_t& b : data) {
            const auto r = uint8_t(rng());
            b = density == 0   ? r
                : density == 1 ? uint8_t(r & rng())
                : density == 2 ? uint8_t(r | rng())
                               : uint8_t(r & rng() & rng());
        }
        streams.push_back({"random " + std::to_string(i), std::move(data)});
    }
    for (int i = 0; i < 1000; ++i) {
        std::vector<uint8_t> data = Encode(RandomRow(rng));
        data.erase(data.begin(), data.begin() + 1); // the EOL's first 8 bits
        for (int flips = int(rng() % 4); flips > 0; --flips)
            data[rng() % data.size()] ^= uint8_t(1u << (rng() % 8));
        if (i % 3 == 0)
            data.resize(rng() % (data.size() + 1));
        streams.push_back({"coded " + std::to_string(i), std::move(data)});
    }
    for (const auto& [name, data] : streams)
        for (int bit = 0; bit < 8; ++bit) {
            TRow fast, walk;
            fast.fill(0x5A);
            walk.fill(0xA5);
            fax::DecodeT4Line(data, bit, fast.data());
            ReferenceDecodeT4Line(data, bit, walk.data());
            ASSERT_EQ(fast, walk) << name << " bit " << bit;
        }
}
