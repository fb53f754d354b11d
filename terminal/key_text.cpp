#include "terminal/key_text.h"

#include <cstdio>

#include "terminal/caret_notation.h"

namespace {

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (hex && c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (hex && c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::string KeyTextBytes(std::string_view stored) {
    std::string out;
    for (size_t i = 0; i < stored.size(); ++i) {
        const uint8_t c = uint8_t(stored[i]);
        if (c != '^' || i + 1 == stored.size()) {
            out.push_back(char(c));
            continue;
        }
        const uint8_t next = uint8_t(stored[i + 1]);
        if (next == '|') {
            out.push_back('^');
            ++i;
        } else if ((next >= '@' && next <= '_') || (next >= 'a' && next <= 'z')) {
            out.push_back(char((next & ~0x20) - 64));
            ++i;
        } else {
            out.push_back('^');
        }
    }
    return out;
}

std::string FormatKeyText(std::string_view stored, int format) {
    if (format == kKeyTextCharacters)
        return std::string(stored);
    std::string out;
    char number[8];
    for (char c : KeyTextBytes(stored)) {
        std::snprintf(number, sizeof number, format == kKeyTextDecimal ? "%03d " : "%02x ",
                      unsigned(uint8_t(c)));
        out += number;
    }
    return out;
}

bool ParseKeyText(std::string_view shown, int format, size_t maxChars, std::string& stored,
                  size_t& errorStart, size_t& errorEnd) {
    if (format == kKeyTextCharacters) {
        stored.assign(shown.substr(0, maxChars));
        return true;
    }
    const bool hex = format == kKeyTextHex;
    const size_t maxDigits = hex ? 2 : 4;
    std::string bytes;
    size_t i = 0;
    while (i < shown.size()) {
        const size_t start = i;
        unsigned value = 0;
        size_t digits = 0;
        for (; i < shown.size() && shown[i] != ' '; ++i) {
            const int d = DigitValue(shown[i], hex);
            if (d < 0 || ++digits > maxDigits) {
                errorStart = start;
                errorEnd = i + 1;
                return false;
            }
            value = value * (hex ? 16 : 10) + unsigned(d);
        }
        // A blank at the start or two in a row leave a token without digits.
        if (digits == 0 || value > 255) {
            errorStart = start;
            errorEnd = i + 1 > shown.size() ? shown.size() : i + 1;
            return false;
        }
        bytes.push_back(char(value));
        if (i < shown.size())
            ++i; // the blank after the token
    }
    stored.clear();
    for (char b : bytes) {
        const std::string one = ToCaretNotation(std::string_view(&b, 1));
        if (stored.size() + one.size() > maxChars)
            break;
        stored += one;
    }
    return true;
}
