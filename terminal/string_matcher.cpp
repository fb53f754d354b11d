#include "terminal/string_matcher.h"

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
    while (state_ >= 0 && pattern_[size_t(state_)] != c)
        state_ = failure_[size_t(state_)];
    ++state_;
    if (state_ == int(pattern_.size())) {
        state_ = 0;
        return true;
    }
    return false;
}

int TStringMatcher::CountMatches(std::string_view text) {
    if (pattern_.empty())
        return 0;
    int n = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // Between occurrences only the first character can start one.
        if (state_ == 0)
            while (i < text.size() && Upper(text[i]) != pattern_[0])
                ++i;
        if (i == text.size())
            break;
        n += Match(text[i]);
    }
    return n;
}
