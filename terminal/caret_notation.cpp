#include "terminal/caret_notation.h"

size_t NextCaretToken(std::string_view text, size_t pos, TCaretToken& token) {
    token = {};
    uint8_t c = uint8_t(text[pos]);
    if (c != '^' || pos + 1 >= text.size()) {
        token.byte = c;
        return pos + 1;
    }
    uint8_t next = uint8_t(text[pos + 1]);
    if (next == '~') {
        token.pause = true;
        return pos + 2;
    }
    if (next == '|') {
        token.byte = '^';
        return pos + 2;
    }
    if (next >= 0x40 && next <= 0x7F) {
        token.byte = uint8_t(next & 0x1F);
        return pos + 2;
    }
    token.byte = '^';
    return pos + 1;
}

std::string ExpandCaretNotation(std::string_view text) {
    std::string out;
    TCaretToken t;
    for (size_t pos = 0; pos < text.size();) {
        pos = NextCaretToken(text, pos, t);
        if (!t.pause)
            out.push_back(char(t.byte));
    }
    return out;
}

std::string ToCaretNotation(std::string_view bytes) {
    std::string out;
    for (char ch : bytes) {
        uint8_t c = uint8_t(ch);
        if (c < 0x20) {
            out.push_back('^');
            out.push_back(char(c + 0x40));
        } else if (c == '^') {
            out += "^|";
        } else {
            out.push_back(ch);
        }
    }
    return out;
}
