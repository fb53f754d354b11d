/*
 * Searches a character stream by the Knuth-Morris-Pratt method: the pattern is folded to upper
 * case and given a fallback table, and each received character then updates one state. That state
 * outlives the call, so an occurrence split over two blocks is still found. Block search and
 * counting run through the same single-character step.
 */
#include "terminal/string_matcher.h"

#include <cstring>

namespace {
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}
} // namespace

void TStringMatcher::SetPattern(const char* pattern) {
    pattern_.clear();
    failure_.clear();
    state_ = 0;
    if (!pattern)
        return;
    // Longer patterns are cut where the 16-bit table ends.
    for (const char* p = pattern; *p && pattern_.size() < 32767; ++p)
        pattern_.push_back(Upper(*p));
    size_t n = pattern_.size();
    failure_.assign(n, 0);
    if (n == 0)
        return;
    // The -1 says that no shorter prefix is left to try; the increment after the loop turns it
    // into state 0. For "AAB" the table is -1, 0, 1.
    failure_[0] = -1;
    int k = 0; // border length of the first i characters
    for (size_t i = 1; i < n; ++i) {
        failure_[i] = int16_t(k);
        while (k >= 0 && pattern_[size_t(k)] != pattern_[i])
            k = failure_[size_t(k)];
        ++k;
    }
}

bool TStringMatcher::Match(char c) {
    if (pattern_.empty())
        return false;
    c = Upper(c);
    // Falls back to shorter prefixes without rereading input. With "AAB" and input AAAB, the third
    // A fails at state 2, drops to 1, matches there and returns to 2.
    while (state_ >= 0 && pattern_[size_t(state_)] != c)
        state_ = failure_[size_t(state_)];
    ++state_;
    if (state_ == int(pattern_.size())) {
        state_ = 0;
        return true;
    }
    return false;
}

size_t TStringMatcher::MatchIn(std::string_view bytes) {
    if (pattern_.empty())
        return npos;
    const char first = pattern_[0];
    const char lower = (first >= 'A' && first <= 'Z') ? char(first - 'A' + 'a') : first;
    const char* p = bytes.data();
    const char* end = p + bytes.size();
    while (p < end) {
        // With nothing matched, every byte up to the next pattern start leaves nothing
        // matched: those are skipped at once.
        if (state_ == 0) {
            if (first == lower) {
                p = static_cast<const char*>(std::memchr(p, first, size_t(end - p)));
                if (!p)
                    return npos;
            } else {
                while (p < end && *p != first && *p != lower)
                    ++p;
                if (p == end)
                    return npos;
            }
        }
        if (Match(*p++))
            return size_t(p - bytes.data());
    }
    return npos;
}

int TStringMatcher::CountMatches(std::string_view text) {
    int n = 0;
    for (size_t at; !text.empty() && (at = MatchIn(text)) != npos; text.remove_prefix(at))
        ++n;
    return n;
}
