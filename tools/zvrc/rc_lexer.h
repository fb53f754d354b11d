// Tokens of a resource script, with #include files read in place and #define lines
// kept as tokens of their own, so that the parser defines names in source order.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

enum class TRcTokenKind { Name, Number, String, Punct, Define, End };

struct TRcToken {
    TRcTokenKind kind = TRcTokenKind::End;
    std::string file;
    int line = 0;
    std::string text;           // name, punctuation, or a string's UTF-8 text (for file names)
    int64_t number = 0;         // Number
    std::string ansi;           // String: the text as Windows-1252 bytes
    std::string ansiError;      // String: why it has no Windows-1252 form ("" when it has)
    std::vector<TRcToken> body; // Define: the tokens of the value
};

// Reads the script at path and everything it includes; throws TRcError.
std::vector<TRcToken> LexRcFile(const std::string& path);
