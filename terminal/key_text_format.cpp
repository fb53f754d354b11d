#include "terminal/key_text_format.h"

#include <algorithm>
#include <charconv>
#include <cstdio>

namespace {

// The value of a hexadecimal digit of either case, -1 for any other character.
int HexDigit(char c) {
    int d = -1;
    std::from_chars(&c, &c + 1, d, 16);
    return d;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

std::string FormatTableValue(uint8_t v, int format) {
    char text[8];
    switch (format) {
    case kFormatDecimal:
        std::snprintf(text, sizeof text, "%03d", v);
        return text;
    case kFormatHex:
        std::snprintf(text, sizeof text, "%02x", v);
        return text;
    default:
        if (v < 32)
            return {'^', char(v + 64)};
        return std::string(1, char(v));
    }
}

bool ParseTableValue(std::string_view text, int format, uint8_t& value) {
    if (text.empty() || text.size() > 3)
        return false;
    switch (format) {
    case kFormatDecimal: {
        int v = 0;
        for (char c : text) {
            if (!IsDigit(c))
                return false;
            v = v * 10 + (c - '0');
        }
        if (v > 255)
            return false;
        value = uint8_t(v);
        return true;
    }
    case kFormatHex: {
        if (text.size() > 2)
            return false;
        int v = 0;
        for (char c : text) {
            const int d = HexDigit(c);
            if (d < 0)
                return false;
            v = v * 16 + d;
        }
        value = uint8_t(v);
        return true;
    }
    default:
        if (text.size() == 1) {
            value = uint8_t(text[0]);
            return true;
        }
        if (text.size() == 2 && text[0] == '^' && uint8_t(text[1]) >= 64 &&
            uint8_t(text[1]) <= 95) {
            value = uint8_t(uint8_t(text[1]) - 64);
            return true;
        }
        return false;
    }
}

std::string KeyTextBytes(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '^' || i + 1 == s.size()) {
            out += s[i];
            continue;
        }
        const uint8_t c = uint8_t(s[++i]);
        if (c == '|')
            out += '^';
        else if (c >= 64 && c <= 95)
            out += char(c - 64);
        else if (c >= 'a' && c <= 'z')
            out += char(c - 'a' + 1);
        else
            out += {'^', char(c)};
    }
    return out;
}

std::string BytesToKeyText(std::string_view bytes, size_t capacity) {
    const size_t room = capacity ? capacity - 1 : 0;
    std::string out;
    for (char b : bytes) {
        const uint8_t c = uint8_t(b);
        std::string piece = c < 32 ? std::string{'^', char(c + 64)}
                                   : (c == '^' ? std::string("^|") : std::string(1, b));
        if (out.size() + piece.size() > room)
            break;
        out += piece;
    }
    return out;
}

std::string FormatKeyText(std::string_view stored, int format) {
    if (format != kFormatDecimal && format != kFormatHex)
        return std::string(stored);
    std::string out;
    char text[8];
    for (char b : KeyTextBytes(stored)) {
        std::snprintf(text, sizeof text, format == kFormatDecimal ? "%03d " : "%02x ",
                      unsigned(uint8_t(b)));
        out += text;
    }
    return out;
}

bool ParseKeyText(std::string_view shown, int format, size_t capacity, std::string& stored,
                  TKeyTextError* error) {
    if (format != kFormatDecimal && format != kFormatHex) {
        const size_t room = capacity ? capacity - 1 : 0;
        stored.assign(shown.substr(0, room));
        return true;
    }
    const bool dec = format == kFormatDecimal;
    const size_t maxDigits = dec ? 4 : 2;
    std::string bytes;
    size_t i = 0;
    auto fail = [&](size_t start, size_t at) {
        if (error)
            *error = {start, std::min(at + 1, shown.size())};
        return false;
    };
    while (i < shown.size()) {
        const size_t start = i;
        int value = 0;
        size_t digits = 0;
        for (; i < shown.size() && shown[i] != ' '; ++i) {
            const int d = dec ? (IsDigit(shown[i]) ? shown[i] - '0' : -1) : HexDigit(shown[i]);
            if (d < 0 || ++digits > maxDigits)
                return fail(start, i);
            value = value * (dec ? 10 : 16) + d;
            if (value > 255)
                return fail(start, i);
        }
        if (digits == 0) // a blank at the start or after another blank
            return fail(start, i);
        bytes += char(value);
        if (i < shown.size())
            ++i; // the one blank after the token
    }
    stored = BytesToKeyText(bytes, capacity);
    return true;
}
