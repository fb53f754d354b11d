// The scanner of the script language: one statement's text into tokens.
#pragma once
#include <cstdint>
#include <string>

namespace zvscript {

enum TokenKind : int16_t {
    TK_END = 0,
    TK_INVALID = 1,
    TK_PUNCT = 2,
    TK_INTEGER = 3,
    TK_REAL = 4,
    TK_KEYWORD = 5,
    TK_IDENT = 6,
    TK_STRING = 7
};

// Two-character operators.
inline constexpr int32_t PC_NE = 0x100; // <>
inline constexpr int32_t PC_LE = 0x101; // <=
inline constexpr int32_t PC_GE = 0x102; // >=

// Keyword numbers, in ascending byte order of their spelling.
enum Keyword : int32_t {
    KW_NONE = 0,
    KW_ACCESS,
    KW_ALIAS,
    KW_ALL,
    KW_AND,
    KW_APPEND,
    KW_AS,
    KW_BINARY,
    KW_CALL,
    KW_CAPTION,
    KW_CASE,
    KW_CATCH,
    KW_CLOSE,
    KW_CONST,
    KW_DECLARE,
    KW_DIAL,
    KW_DIALOG,
    KW_DIALOGBOX,
    KW_DIM,
    KW_DO,
    KW_ELSE,
    KW_ELSEIF,
    KW_END,
    KW_EQV,
    KW_EXIT,
    KW_FLUSH,
    KW_FONT,
    KW_FOR,
    KW_FUNCTION,
    KW_GET,
    KW_GOSUB,
    KW_GOTO,
    KW_IF,
    KW_IMP,
    KW_INCLUDE,
    KW_INPUT,
    KW_IS,
    KW_LEN,
    KW_LET,
    KW_LIB,
    KW_LOCK,
    KW_LOOP,
    KW_MID,
    KW_MIDS,
    KW_MOD,
    KW_NAME,
    KW_NEXT,
    KW_NOT,
    KW_OPEN,
    KW_OR,
    KW_OUTPUT,
    KW_PRINT,
    KW_PUT,
    KW_RANDOM,
    KW_READ,
    KW_RECEIVE,
    KW_REM,
    KW_RETURN,
    KW_SEEK,
    KW_SELECT,
    KW_SEND,
    KW_SHARED,
    KW_STATIC,
    KW_STEP,
    KW_SUB,
    KW_THEN,
    KW_TO,
    KW_TYPE,
    KW_UNLOCK,
    KW_UNTIL,
    KW_WEND,
    KW_WHEN,
    KW_WHILE,
    KW_WRITE,
    KW_XOR,
    KW_COUNT = KW_XOR
};

struct TToken {
    int16_t kind = TK_END;
    int32_t value = 0; // keyword number, punctuation code, integer value, recorded error
    float real = 0.0f; // value of a real literal
    std::string text;  // upper-cased name, or the contents of a string literal
    char typeChar = 0; // '!', '#', '$', '%', '&' or 0

    bool IsPunct(int32_t code) const { return kind == TK_PUNCT && value == code; }
    bool IsKeyword(int32_t number) const { return kind == TK_KEYWORD && value == number; }
};

// Keyword number 1-74 of an upper-case text, or 0.
int FindKeyword(const std::string& text);
// Spelling of a keyword number.
const char* KeywordText(int number);

// Scans one token starting at pos in a NUL-terminated text; moves pos past the token and
// the blanks after it (left on the first character for an invalid token).
void ScanToken(TToken& token, const char* text, size_t& pos);

} // namespace zvscript
