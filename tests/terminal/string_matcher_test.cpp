#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "terminal/string_matcher.h"

namespace {

std::vector<int> MatchesIn(TStringMatcher& m, const std::string& stream) {
    std::vector<int> at;
    for (size_t i = 0; i < stream.size(); ++i)
        if (m.Match(stream[i]))
            at.push_back(int(i + 1));
    return at;
}

TEST(StringMatcher, Cases) {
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
    m.SetPattern("in:");
    EXPECT_EQ(m.State(), 0);
    EXPECT_EQ(MatchesIn(m, "in:"), std::vector<int>{3});
}

} // namespace
