/*
 * Splits zero-terminated source text into tokens, one per call of ScanToken. The first character
 * chooses a helper that fills in the token and advances the position. On failure the token becomes
 * TK_INVALID with an error number in value, and the position returns to the start of the token.
 * After a good token, trailing blanks are skipped too, so the position rests on the next token or
 * on the final zero. The scanner keeps no state between calls.
 */
#include "script/compiler/scanner.h"

#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zvscript {
namespace {

// Must stay in strcmp order for the binary search in FindKeyword, and each index must equal the
// matching KW_ constant. Entry 0 is a filler, which frees 0 to mean "not a keyword".
const char* const kKeywords[KW_COUNT + 1] = {
    "",        "ACCESS",   "ALIAS", "ALL",    "AND",   "APPEND",  "AS",    "BINARY",  "CALL",
    "CAPTION", "CASE",     "CATCH", "CLOSE",  "CONST", "DECLARE", "DIAL",  "DIALOG",  "DIALOGBOX",
    "DIM",     "DO",       "ELSE",  "ELSEIF", "END",   "EQV",     "EXIT",  "FLUSH",   "FONT",
    "FOR",     "FUNCTION", "GET",   "GOSUB",  "GOTO",  "IF",      "IMP",   "INCLUDE", "INPUT",
    "IS",      "LEN",      "LET",   "LIB",    "LOCK",  "LOOP",    "MID",   "MID$",    "MOD",
    "NAME",    "NEXT",     "NOT",   "OPEN",   "OR",    "OUTPUT",  "PRINT", "PUT",     "RANDOM",
    "READ",    "RECEIVE",  "REM",   "RETURN", "SEEK",  "SELECT",  "SEND",  "SHARED",  "STATIC",
    "STEP",    "SUB",      "THEN",  "TO",     "TYPE",  "UNLOCK",  "UNTIL", "WEND",    "WHEN",
    "WHILE",   "WRITE",    "XOR"};

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsLetter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
int HexDigit(char c) {
    if (IsDigit(c))
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void Invalid(TToken& t, int error) {
    t.kind = TK_INVALID;
    t.value = error;
}

void ScanHex(TToken& t, const char* s, size_t& p) {
    uint32_t v = 0;
    for (int d; (d = HexDigit(s[p])) >= 0; ++p) {
        // If the top four bits are in use, another digit would push them out. &HFFFFFFFF is
        // accepted and becomes -1, while a ninth significant digit gives error 5.
        if (v & 0xF0000000u) {
            Invalid(t, 5);
            return;
        }
        v = v * 16 + static_cast<uint32_t>(d);
    }
    t.kind = TK_INTEGER;
    t.value = static_cast<int32_t>(v);
}

void ScanReal(TToken& t, const char* s, size_t& p) {
    const size_t start = p;
    std::string digits;
    while (IsDigit(s[p]))
        digits += s[p++];
    if (s[p] == '.')
        digits += s[p++];
    while (IsDigit(s[p]))
        digits += s[p++];
    if (s[p] == 'E' || s[p] == 'e' || s[p] == 'D' || s[p] == 'd') {
        digits += 'e';
        ++p;
        if (s[p] == '+' || s[p] == '-')
            digits += s[p++];
        while (IsDigit(s[p]))
            digits += s[p++];
    }
    double v = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    // The whole text must be used up, so 1E without exponent digits fails. The value is kept as a
    // float, hence the FLT_MAX limit.
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v) ||
        std::fabs(v) > FLT_MAX) {
        p = start;
        Invalid(t, 6);
        return;
    }
    t.kind = TK_REAL;
    t.real = static_cast<float>(v);
}

// Reads hexadecimal after &H or 0X, otherwise decimal. The sign is not part of the number.
void ScanNumber(TToken& t, const char* s, size_t& p) {
    const size_t start = p;
    if (s[p] == '&') {
        if (s[p + 1] == 'H' || s[p + 1] == 'h') {
            p += 2;
            ScanHex(t, s, p);
        } else {
            Invalid(t, 3);
        }
        if (t.kind == TK_INVALID)
            p = start;
        return;
    }
    if (s[p] == '0' && (s[p + 1] == 'X' || s[p + 1] == 'x')) {
        p += 2;
        ScanHex(t, s, p);
        if (t.kind == TK_INVALID)
            p = start;
        return;
    }
    int32_t v = 0;
    for (; IsDigit(s[p]); ++p) {
        const int d = s[p] - '0';
        // Tests before multiplying, so v cannot overflow: 2147483647 passes, 2147483648 gives
        // error 5.
        if (v > 214748364 || (v == 214748364 && d > 7)) {
            p = start;
            Invalid(t, 5);
            return;
        }
        v = v * 10 + d;
    }
    const char c = s[p];
    if (c == '.' || c == 'E' || c == 'e' || c == 'D' || c == 'd') {
        // The number turns out to be real, so it is read again from its first digit.
        p = start;
        ScanReal(t, s, p);
        return;
    }
    t.kind = TK_INTEGER;
    t.value = v;
}

// Names are folded to upper case, which makes keywords and identifiers case-insensitive.
void ScanIdentifier(TToken& t, const char* s, size_t& p) {
    std::string name;
    while (IsLetter(s[p]) || IsDigit(s[p]) || s[p] == '_') {
        char c = s[p++];
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
        name += c;
    }
    char tc = 0;
    // strchr also finds the terminating zero of its list, so the end of the text has to be
    // excluded separately.
    if (std::strchr("!#$%&", s[p]) && s[p] != 0)
        tc = s[p++];
    if (tc) {
        // The name is first tried together with its type character, so that MID$ is found as a
        // keyword of its own.
        const int k = FindKeyword(name + tc);
        if (k) {
            t.kind = TK_KEYWORD;
            t.value = k;
            t.text = name + tc;
            return;
        }
    }
    const int k = FindKeyword(name);
    if (k && !tc) {
        t.kind = TK_KEYWORD;
        t.value = k;
        t.text = name;
        return;
    }
    // A keyword followed by a type character that does not form another keyword, such as FOR$, is
    // not a valid name.
    if (k) {
        Invalid(t, 0);
        return;
    }
    t.kind = TK_IDENT;
    t.text = name;
    t.typeChar = tc;
}

// The text runs to the next quote with no escapes, and its case is kept.
void ScanString(TToken& t, const char* s, size_t& p) {
    const char* close = std::strchr(s + p + 1, '"');
    if (!close) {
        Invalid(t, 7);
        return;
    }
    t.text.assign(s + p + 1, close);
    t.kind = TK_STRING;
    p = static_cast<size_t>(close - s) + 1;
}

} // namespace

// Expects upper-case text and returns 0 when it is not a keyword.
int FindKeyword(const std::string& text) {
    int lo = 1, hi = KW_COUNT;
    while (lo <= hi) {
        const int mid = (lo + hi) / 2;
        const int c = std::strcmp(text.c_str(), kKeywords[mid]);
        if (c == 0)
            return mid;
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return 0;
}

const char* KeywordText(int number) {
    return number >= 1 && number <= KW_COUNT ? kKeywords[number] : "";
}

void ScanToken(TToken& t, const char* s, size_t& p) {
    t.kind = TK_END;
    t.value = 0;
    t.text.clear();
    t.typeChar = 0;
    while (IsBlank(s[p]))
        ++p;
    if (s[p] == 0)
        return;
    const size_t start = p;
    // Starts out invalid, so a branch that sets nothing reports error 0.
    Invalid(t, 0);
    const char c = s[p];
    const unsigned char u = static_cast<unsigned char>(c);
    if (IsDigit(c) || c == '&') {
        ScanNumber(t, s, p);
    } else if (c == '.' && IsDigit(s[p + 1])) {
        ScanReal(t, s, p);
    } else if (IsLetter(c)) {
        ScanIdentifier(t, s, p);
    } else if (c == '"') {
        // Two-character operators must be tested before the general case below, which would take
        // just the "<" or ">".
        ScanString(t, s, p);
    } else if (c == '<' && s[p + 1] == '>') {
        t.kind = TK_PUNCT, t.value = PC_NE, p += 2;
    } else if (c == '<' && s[p + 1] == '=') {
        t.kind = TK_PUNCT, t.value = PC_LE, p += 2;
    } else if (c == '>' && s[p + 1] == '=') {
        // Lower-case letters also lie in this range but were handled above, which leaves the
        // underscore, backquote, braces, bar, tilde and DEL.
        t.kind = TK_PUNCT, t.value = PC_GE, p += 2;
    } else if (c == '[' || c == ']' || (u >= 0x5F && u <= 0x7F)) {
        // stays invalid
    } else {
        t.kind = TK_PUNCT;
        // Single characters stand for themselves; bytes from 0x80 up become negative values.
        t.value = static_cast<signed char>(c);
        ++p;
    }
    if (t.kind == TK_INVALID) {
        p = start;
        return;
    }
    while (IsBlank(s[p]))
        ++p;
}

} // namespace zvscript
