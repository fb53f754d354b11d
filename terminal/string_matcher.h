// Recognises a text in a stream of received characters, one character at a time, without
// keeping the stream, ignoring letter case. Occurrences are found without overlap: after a
// match, matching starts afresh with the next character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class TStringMatcher {
public:
    TStringMatcher() = default;
    explicit TStringMatcher(const char* pattern) { SetPattern(pattern); }
    virtual ~TStringMatcher() = default;

    // nullptr or an empty pattern makes Match always false.
    void SetPattern(const char* pattern);
    // True when c completes an occurrence of the pattern.
    bool Match(char c);
    // Match over the bytes until an occurrence completes: the count of bytes up to and with
    // the one that completed it; npos when none did (all were taken).
    static constexpr size_t npos = std::string_view::npos;
    size_t MatchIn(std::string_view bytes);
    // The characters in turn: how many occurrences they completed.
    int CountMatches(std::string_view text);

    bool HasPattern() const { return !pattern_.empty(); }
    // Pattern characters matched so far.
    int State() const { return state_; }

private:
    std::string pattern_;          // upper case
    std::vector<int16_t> failure_; // failure_[0] -1; [i] longest proper border of i characters
    int state_ = 0;
};
