/*
 * Checks that the matcher reports a pattern at the character that completes it, ignoring letter
 * case, whether the stream comes by character or in blocks. MatchesIn feeds one character at a
 * time through Match, and its positions are the yardstick for MatchIn and CountMatches. A matcher
 * carries a partly matched pattern from call to call, so the tests use a new one wherever a stream
 * must start clean.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/string_matcher.h"

namespace {

// Positions count from 1 within this call's stream, even when the match began in an earlier one.
// The matcher is taken by reference so that its state outlives the call.
std::vector<int> MatchesIn(TStringMatcher& m, const std::string& stream) {
    std::vector<int> at;
    for (size_t i = 0; i < stream.size(); ++i)
        if (m.Match(stream[i]))
            at.push_back(int(i + 1));
    return at;
}

TEST(StringMatcher, Cases) {
    // Matches don't overlap: "abab" in "abababab" ends at 4 and 8, not at 6. A mismatch keeps the
    // longest usable start: in "abcabcabd" the sixth character breaks "abcabd" but leaves "abc"
    // matched, so the match ends at 9.
    struct {
        const char* pattern;
        std::string stream;
        std::vector<int> matches; // after that many characters
    } cases[] = {
        {"ring", "RRING", {5}},
        {"abab", "abababab", {4, 8}},
        {"aa", "aaaaa", {2, 4}},
        {"CONNECT", "xxconnect 2400\r\nConnect", {9, 23}},
        {"\x18"
         "B00",
         "**\x18"
         "B00000",
         {6}},
        {"aab", "aaab", {4}},
        {"abcabd", "abcabcabd", {9}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TStringMatcher m(c.pattern);
        EXPECT_EQ(MatchesIn(m, c.stream), c.matches);
    }
}

// The same occurrences as byte by byte, in blocks of every size, the state going on from
// one block to the next.
TEST(StringMatcher, BlocksMatchAsBytes) {
    struct {
        const char* pattern;
        std::string stream;
        std::vector<int> expected;
    } cases[] = {
        {"\x18"
         "B00",
         "text\x18\x18"
         "b00\x18"
         "B0\x18"
         "B00 more \x18",
         {9, 16}},
        {"ring", "rRiNg Ring RING rin", {5, 10, 15}},
        {"abab", "xabababab ab", {5, 9}},
        {"aa", "aaaaa", {2, 4}},
        {"x", "", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        TStringMatcher bytes(c.pattern);
        const std::vector<int>& expected = c.expected;
        EXPECT_EQ(MatchesIn(bytes, c.stream), expected);
        // The last size exceeds the stream, so it arrives in one call; size 1 splits every match.
        for (size_t block = 1; block <= c.stream.size() + 1; ++block) {
            SCOPED_TRACE(block);
            TStringMatcher m(c.pattern);
            std::vector<int> at;
            for (size_t from = 0; from < c.stream.size(); from += block) {
                const size_t end = std::min(from + block, c.stream.size());
                for (size_t i = from; i < end;) {
                    size_t n = m.MatchIn(std::string_view(c.stream).substr(i, end - i));
                    // No further match ends in this block; a started one stays in the matcher for
                    // the next block.
                    if (n == TStringMatcher::npos)
                        break;
                    // MatchIn returns the characters used up to the match's end, so the search
                    // resumes right behind it.
                    i += n;
                    at.push_back(int(i));
                }
            }
            EXPECT_EQ(at, expected);
        }
    }
}

TEST(StringMatcher, NoPatternNeverMatches) {
    TStringMatcher none;
    EXPECT_EQ(MatchesIn(none, "anything"), std::vector<int>{});
    TStringMatcher empty("");
    EXPECT_EQ(MatchesIn(empty, "anything"), std::vector<int>{});
}

TEST(StringMatcher, StateKeptAcrossBlocksUntilReplaced) {
    TStringMatcher m("login:");
    EXPECT_EQ(MatchesIn(m, "log"), std::vector<int>{});
    EXPECT_EQ(MatchesIn(m, "in:"), std::vector<int>{3});
    EXPECT_EQ(MatchesIn(m, "log"), std::vector<int>{});
    // "log" is half matched here; a new pattern must drop that progress.
    m.SetPattern("in:");
    EXPECT_EQ(m.State(), 0);
    EXPECT_EQ(MatchesIn(m, "in:"), std::vector<int>{3});
}

// Counting over a block skips between occurrences; it must count what feeding the same
// characters one by one finds, and leave the same state for the next block.
TEST(StringMatcher, CountingABlockFindsWhatFeedingFinds) {
    std::mt19937 rng(7);
    const std::string letters = "aAbBc:";
    for (const char* pattern : {"a", "ab", "AAb", "abab", "b:a", "cc"}) {
        SCOPED_TRACE(pattern);
        TStringMatcher counted(pattern), fed(pattern);
        for (int block = 0; block < 200; ++block) {
            // Lengths run from 0 to 11, so empty blocks and matches split between blocks both
            // occur.
            std::string text(rng() % 12, ' ');
            for (char& c : text)
                c = letters[rng() % letters.size()];
            EXPECT_EQ(counted.CountMatches(text), int(MatchesIn(fed, text).size())) << text;
            // Compared only after both matchers have taken the same text.
            EXPECT_EQ(counted.State(), fed.State());
        }
    }
}

} // namespace
