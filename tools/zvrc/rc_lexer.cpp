/*
 * Turns a resource script and the files it includes into one flat token list. LexRcFile reads the
 * top file and runs a TFileLexer over it; each #include runs another one that appends to the same
 * list, so included tokens land exactly where the directive stood. A #define becomes a single
 * token holding its name and body, and names are not expanded here. Every error is thrown as a
 * TRcError with the file it concerns, which ends the whole run.
 */
#include "tools/zvrc/rc_lexer.h"

#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "tools/zvrc/rc_error.h"

#include <cerrno>
#include <cstring>

namespace {

constexpr int kMaxIncludeDepth = 16;

bool IsNameStart(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}
bool IsNameChar(char c) {
    return IsNameStart(c) || (c >= '0' && c <= '9');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
int HexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes one UTF-8 character at text[pos]; returns its length, 0 when malformed.
size_t DecodeUtf8(const std::string& text, size_t pos, char32_t& out) {
    auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char b = byte(pos);
    size_t len;
    char32_t cp;
    if (b < 0x80) {
        out = b;
        // The lead byte fixes the length and contributes its low bits. 0xC0 and 0xC1 are refused
        // because they could only start overlong forms.
        return 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
        cp = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        cp = b & 0x0F;
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        cp = b & 0x07;
    } else {
        return 0;
    }
    if (pos + len > text.size())
        return 0;
    for (size_t i = 1; i < len; ++i) {
        unsigned char c = byte(pos + i);
        if ((c & 0xC0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past Unicode are not characters.
    static constexpr char32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
    // kMin is indexed by length: E0 80 80 decodes to 0, below the 0x800 that three bytes must
    // reach, and is refused.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    out = cp;
    return len;
}

// Lexes one file. Position, line number and line-start state belong to the object, so an included
// file cannot disturb those of the file that includes it.
class TFileLexer {
public:
    TFileLexer(std::string path, std::string text, int depth)
        : path_(std::move(path)), text_(std::move(text)), depth_(depth) {}

    void Run(std::vector<TRcToken>& out) {
        for (;;) {
            if (!SkipBlank(false))
                return;
            // A '#' opens a directive only as the first thing on its line, though blanks and
            // comments may precede it. Elsewhere it reaches Token and is an error.
            if (atLineStart_ && text_[pos_] == '#') {
                Directive(out);
                continue;
            }
            atLineStart_ = false;
            out.push_back(Token());
        }
    }

private:
    [[noreturn]] void Fail(int line, const std::string& message) const {
        throw TRcError(path_, line, message);
    }

    // Skips blanks and comments. False at the end of the text, or, with stopAtNewline,
    // at the end of the line (a backslash before the line end continues the line).
    bool SkipBlank(bool stopAtNewline) {
        while (pos_ < text_.size()) {
            char c = text_[pos_];
            if (c == '\n') {
                // The newline is left unread, so the next SkipBlank(false) in Run counts it and
                // marks the start of a line.
                if (stopAtNewline)
                    return false;
                ++line_;
                ++pos_;
                atLineStart_ = true;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++pos_;
            } else if (c == '\\' && stopAtNewline &&
                       (text_.compare(pos_, 2, "\\\n") == 0 ||
                        text_.compare(pos_, 3, "\\\r\n") == 0)) {
                // Jumps past the newline, with or without a carriage return before it. The line is
                // counted, but atLineStart_ stays unchanged because the directive goes on.
                pos_ = text_.find('\n', pos_) + 1;
                ++line_;
            } else if (text_.compare(pos_, 2, "//") == 0) {
                size_t end = text_.find('\n', pos_);
                // Stops at the newline rather than after it, so that the newline branch does the
                // counting.
                pos_ = end == std::string::npos ? text_.size() : end;
            } else if (text_.compare(pos_, 2, "/*") == 0) {
                int startLine = line_;
                size_t end = text_.find("*/", pos_ + 2);
                if (end == std::string::npos)
                    Fail(startLine, "unterminated comment");
                // Lines inside the comment are counted here without touching atLineStart_: a '#'
                // behind a comment that began after a token is still not a directive.
                for (size_t i = pos_; i < end; ++i)
                    if (text_[i] == '\n')
                        ++line_;
                pos_ = end + 2;
            } else {
                return true;
            }
        }
        return false;
    }

    // Stamps the current file and line, so it must be called before the token's characters are
    // consumed.
    TRcToken Make(TRcTokenKind kind) const {
        TRcToken t;
        t.kind = kind;
        t.file = path_;
        t.line = line_;
        return t;
    }

    // Expects pos_ on a character that is neither blank nor comment, which a true result from
    // SkipBlank guarantees.
    TRcToken Token() {
        char c = text_[pos_];
        if (c == '"')
            return StringToken();
        if (IsDigit(c))
            return NumberToken();
        if (IsNameStart(c)) {
            TRcToken t = Make(TRcTokenKind::Name);
            size_t start = pos_;
            while (pos_ < text_.size() && IsNameChar(text_[pos_]))
                ++pos_;
            t.text = text_.substr(start, pos_ - start);
            return t;
        }
        if (std::strchr(",|+-()~{}", c)) {
            TRcToken t = Make(TRcTokenKind::Punct);
            t.text = std::string(1, c);
            ++pos_;
            return t;
        }
        // Finds the full length of a multibyte character, so that the message shows it whole
        // instead of its first byte.
        size_t len = 1;
        if (static_cast<unsigned char>(c) >= 0x80) {
            char32_t cp;
            len = DecodeUtf8(text_, pos_, cp);
            if (len == 0)
                Fail(line_, "bad character: the file is not valid UTF-8");
        }
        Fail(line_, "unexpected character '" + text_.substr(pos_, len) + "'");
    }

    // Reads hexadecimal after 0x and decimal otherwise; a leading zero does not mean octal, so 010
    // is 10. A sign is a Punct token of its own.
    TRcToken NumberToken() {
        TRcToken t = Make(TRcTokenKind::Number);
        size_t start = pos_;
        uint64_t value = 0;
        bool hex = text_.compare(pos_, 2, "0x") == 0 || text_.compare(pos_, 2, "0X") == 0;
        if (hex) {
            pos_ += 2;
            if (pos_ >= text_.size() || HexValue(text_[pos_]) < 0)
                Fail(line_, "bad number");
            while (pos_ < text_.size() && HexValue(text_[pos_]) >= 0) {
                value = value * 16 + uint64_t(HexValue(text_[pos_++]));
                // Checked after every digit, so the 64-bit value cannot overflow however long the
                // number is. The largest accepted value is 4294967295.
                if (value > 0xFFFFFFFFu)
                    Fail(line_, "number too large");
            }
        } else {
            while (pos_ < text_.size() && IsDigit(text_[pos_])) {
                value = value * 10 + uint64_t(text_[pos_++] - '0');
                if (value > 0xFFFFFFFFu)
                    Fail(line_, "number too large");
            }
        }
        // The C suffixes for long and unsigned.
        while (pos_ < text_.size() && std::strchr("lLuU", text_[pos_]))
            ++pos_;
        // A number must not run into a name: 12abc fails with "bad number '12a'".
        if (pos_ < text_.size() && IsNameChar(text_[pos_]))
            Fail(line_, "bad number '" + text_.substr(start, pos_ + 1 - start) + "'");
        t.number = int64_t(value);
        return t;
    }

    // "..." with C escapes and "" for a quote; the text is UTF-8 in the file.
    TRcToken StringToken() {
        TRcToken t = Make(TRcTokenKind::String);
        ++pos_;
        // Escapes and doubled quotes put the same byte into both forms of the string, with no code
        // page conversion: \xE9 adds byte 0xE9 to text and to ansi.
        auto addByte = [&](unsigned char b) {
            t.text.push_back(char(b));
            t.ansi.push_back(char(b));
        };
        for (;;) {
            if (pos_ >= text_.size() || text_[pos_] == '\n' || text_[pos_] == '\r')
                Fail(t.line, "unterminated string");
            char c = text_[pos_];
            if (c == '"') {
                // Tested before the closing quote, so "a""b" is one string holding a"b and not two
                // strings side by side.
                if (text_.compare(pos_, 2, "\"\"") == 0) {
                    addByte('"');
                    pos_ += 2;
                    continue;
                }
                ++pos_;
                return t;
            }
            if (c == '\\') {
                if (pos_ + 1 >= text_.size())
                    Fail(t.line, "unterminated string");
                char e = text_[pos_ + 1];
                pos_ += 2;
                switch (e) {
                case '"':
                case '\\':
                    addByte(static_cast<unsigned char>(e));
                    break;
                case 't':
                    addByte('\t');
                    break;
                case 'n':
                    addByte('\n');
                    break;
                case 'r':
                    addByte('\r');
                    break;
                case 'x': {
                    // Exactly two digits are taken: \x414 is the letter A followed by the
                    // character 4.
                    int hi = pos_ < text_.size() ? HexValue(text_[pos_]) : -1;
                    int lo = pos_ + 1 < text_.size() ? HexValue(text_[pos_ + 1]) : -1;
                    if (hi < 0 || lo < 0)
                        Fail(line_, "\\x needs two hexadecimal digits");
                    pos_ += 2;
                    if (hi == 0 && lo == 0)
                        Fail(line_, "\\x00 would end the text");
                    addByte(static_cast<unsigned char>(hi * 16 + lo));
                    break;
                }
                default:
                    Fail(line_, std::string("unknown escape '\\") + e + "'");
                }
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t')
                Fail(line_, "control character in a string");
            char32_t cp;
            size_t len = DecodeUtf8(text_, pos_, cp);
            if (len == 0)
                Fail(line_, "bad character: the file is not valid UTF-8");
            t.text.append(text_, pos_, len);
            int ansi = UnicodeToAnsi(cp);
            // A character without an ANSI form is noted, not thrown. Only the first one sets
            // ansiError; each such character is left out of ansi but stays in text.
            if (ansi < 0 && t.ansiError.empty())
                t.ansiError =
                    "character '" + text_.substr(pos_, len) + "' has no Windows-1252 form";
            else if (ansi >= 0)
                t.ansi.push_back(char(ansi));
            pos_ += len;
        }
    }

    std::string DirectiveWord() {
        size_t start = pos_;
        while (pos_ < text_.size() && IsNameChar(text_[pos_]))
            ++pos_;
        return text_.substr(start, pos_ - start);
    }

    void ExpectLineEnd(const char* what) {
        if (SkipBlank(true))
            Fail(line_, std::string("unexpected text after ") + what);
    }

    // Called with pos_ on the '#'. The line is saved at once because continued lines and comments
    // move line_ on, and most errors should name the line where the directive began.
    void Directive(std::vector<TRcToken>& out) {
        int line = line_;
        ++pos_;
        SkipBlank(true);
        std::string word = DirectiveWord();
        if (word == "include") {
            SkipBlank(true);
            if (pos_ >= text_.size() || text_[pos_] != '"')
                Fail(line, "#include needs a file name in double quotes");
            // Stopping at a newline as well keeps a missing quote from swallowing the following
            // lines. Backslashes in the name are ordinary characters.
            size_t end = text_.find_first_of("\"\n", pos_ + 1);
            if (end == std::string::npos || text_[end] != '"')
                Fail(line, "unterminated string");
            std::string name = text_.substr(pos_ + 1, end - pos_ - 1);
            pos_ = end + 1;
            // Checked before Include, so stray text is reported ahead of errors from the included
            // file.
            ExpectLineEnd("#include");
            Include(name, line, out);
        } else if (word == "define") {
            SkipBlank(true);
            TRcToken def = Make(TRcTokenKind::Define);
            if (pos_ >= text_.size() || !IsNameStart(text_[pos_]))
                Fail(line, "#define needs a name");
            def.text = DirectiveWord();
            // Only a parenthesis directly after the name means parameters: "#define A(1)" fails,
            // while "#define A (1)" has the body (1).
            if (pos_ < text_.size() && text_[pos_] == '(')
                Fail(line, "#define with parameters is not supported");
            atLineStart_ = false;
            // The body goes through Token like the rest of the script, so a bad number or string
            // in it is reported even if the name is never used.
            while (SkipBlank(true))
                def.body.push_back(Token());
            if (def.body.empty())
                Fail(line, "#define " + def.text + " needs a value");
            out.push_back(std::move(def));
        } else {
            Fail(line, "unsupported preprocessor line #" + word);
        }
    }

    void Include(const std::string& name, int line, std::vector<TRcToken>& out) {
        // The top file has depth 0, so sixteen nested levels are allowed. This is also what stops
        // a file that includes itself; including a file twice is no error and yields its tokens
        // twice.
        if (depth_ >= kMaxIncludeDepth)
            Fail(line, "#include nested too deeply");
        // A relative name starts from the directory of the file containing the #include, not from
        // that of the top script.
        std::string path =
            (!name.empty() && name[0] == '/') ? name : hostfs::DirectoryPart(path_) + name;
        std::string text;
        if (!hostfs::ReadWholeFile(path, text))
            Fail(line, "cannot read \"" + path + "\": " + std::strerror(errno));
        TFileLexer(path, std::move(text), depth_ + 1).Run(out);
    }

    std::string path_;
    std::string text_;
    int depth_;
    size_t pos_ = 0;
    int line_ = 1;
    // True until the first token of a line is read; Run uses it to recognize directives.
    bool atLineStart_ = true;
};

} // namespace

std::vector<TRcToken> LexRcFile(const std::string& path) {
    std::string text;
    if (!hostfs::ReadWholeFile(path, text))
        throw TRcError(path, 0, std::string("cannot read the file: ") + std::strerror(errno));
    std::vector<TRcToken> tokens;
    TFileLexer(path, std::move(text), 0).Run(tokens);
    // An End token closes the list even for an empty script, so the result is never an empty
    // vector. It is added here and not in Run, since Run also serves included files, whose end is
    // not the end of the script.
    TRcToken end;
    end.kind = TRcTokenKind::End;
    end.file = path;
    end.line = tokens.empty() ? 1 : tokens.back().line;
    tokens.push_back(end);
    return tokens;
}
