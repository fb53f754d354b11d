// The string built-ins. Counts are 16-bit; a negative count gives an empty result.
#include <algorithm>

#include "script/runtime/builtins.h"
#include "script/runtime/number_text.h"
#include "script/runtime/script_executor.h"

namespace {

size_t Count(int32_t v) {
    return size_t(std::max<int16_t>(0, int16_t(v)));
}

std::string Cased(std::string s, bool upper) {
    for (char& c : s)
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return s;
}

std::string LeftTrimmed(const std::string& s) {
    const size_t i = s.find_first_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(i);
}

std::string RightTrimmed(const std::string& s) {
    const size_t i = s.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : s.substr(0, i + 1);
}

// Position from 1 of the pattern in the text from position start (from 1), 0 when absent.
int32_t Instr(const std::string& text, const std::string& pattern, int32_t start) {
    const int32_t s = std::clamp(start, 1, int32_t(text.size()) + 1);
    const size_t at = text.find(pattern, size_t(s - 1));
    return at == std::string::npos ? 0 : int32_t(at) + 1;
}

std::string Blanks(int32_t n) {
    return std::string(size_t(std::max(0, n)), ' ');
}

} // namespace

bool StringBuiltin(TScriptExecutor& x, uint16_t number) {
    switch (number) {
    case 2: { // ASC
        const TStringRef s = x.PopString();
        x.PushInteger(s.Text().empty() ? 0 : static_cast<uint8_t>(s.Text()[0]));
        return true;
    }
    case 7: // CHR
        x.PushNewString(std::string(1, char(x.PopValue() & 0xFF)));
        return true;
    case 28: // HEX
        x.PushNewString(UnsignedText(uint32_t(x.PopValue()), 16));
        return true;
    case 46: // OCT
        x.PushNewString(UnsignedText(uint32_t(x.PopValue()), 8));
        return true;
    case 68: // STR
        x.PushNewString(IntegerText(x.PopValue()));
        return true;
    case 30: { // INSTR (text, pattern)
        const TStringRef pattern = x.PopString(), text = x.PopString();
        x.PushInteger(Instr(text.Text(), pattern.Text(), 1));
        return true;
    }
    case 31: { // INSTR (start, text, pattern)
        const TStringRef pattern = x.PopString(), text = x.PopString();
        x.PushInteger(Instr(text.Text(), pattern.Text(), int16_t(x.PopValue())));
        return true;
    }
    case 34: // LCASE
    case 76: // UCASE
        x.PushNewString(Cased(x.PopString().Text(), number == 76));
        return true;
    case 35:   // LEFT
    case 52: { // RIGHT
        const size_t n = Count(x.PopValue());
        const TStringRef s = x.PopString();
        const size_t k = std::min(n, s.Text().size());
        x.PushNewString(number == 35 ? s.Text().substr(0, k)
                                     : s.Text().substr(s.Text().size() - k));
        return true;
    }
    case 36:   // LEFTPAD
    case 48: { // PAD
        const size_t n = Count(x.PopValue());
        std::string s = x.PopString().Text();
        if (s.size() < n)
            s = number == 36 ? std::string(n - s.size(), ' ') + s
                             : s + std::string(n - s.size(), ' ');
        x.PushNewString(s);
        return true;
    }
    case 37: // LEN
        x.PushInteger(int32_t(x.PopString().Text().size()));
        return true;
    case 42: // LTRIM
        x.PushNewString(LeftTrimmed(x.PopString().Text()));
        return true;
    case 56: // RTRIM
        x.PushNewString(RightTrimmed(x.PopString().Text()));
        return true;
    case 75: // TRIM
        x.PushNewString(LeftTrimmed(RightTrimmed(x.PopString().Text())));
        return true;
    case 43: { // MID
        const size_t n = Count(x.PopValue());
        const int32_t start = std::max<int32_t>(1, int16_t(x.PopValue()));
        const TStringRef s = x.PopString();
        const size_t from = size_t(start - 1);
        x.PushNewString(from >= s.Text().size() ? std::string() : s.Text().substr(from, n));
        return true;
    }
    case 64: // SPACE
    case 65: // SPC
        x.PushNewString(std::string(Count(x.PopValue()), ' '));
        return true;
    case 69: { // STRING (n, code)
        const char c = char(x.PopValue() & 0xFF);
        const size_t n = Count(x.PopValue());
        x.PushNewString(c ? std::string(n, c) : std::string());
        return true;
    }
    case 70: { // STRING (n, text)
        const TStringRef s = x.PopString();
        const size_t n = Count(x.PopValue());
        x.PushNewString(s.Text().empty() ? std::string() : std::string(n, s.Text()[0]));
        return true;
    }
    case 71: { // TAB
        const int32_t n = int16_t(x.PopValue());
        x.PushNewString(Blanks(n - x.Host().CursorColumn()));
        return true;
    }
    case 72: { // TABSTOP
        const int32_t pos = std::max(1, x.Host().CursorColumn());
        x.PushNewString(Blanks(14 - (pos - 1) % 14));
        return true;
    }
    case 77: // VAL
        x.PushInteger(ScanInteger(x.PopString().Text()));
        return true;
    default:
        return false;
    }
}
