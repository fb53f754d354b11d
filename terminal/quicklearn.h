// The Quicklearn recorder: writes a live session as the source of a script. What the user
// types becomes SEND statements, the text the host showed just before becomes WAITFOR, and
// the commands other parts carry out reach it as statements through WriteLine.
//
// Every line it writes is a whole statement of at most 255 characters: texts go into the
// script as double-quoted parts joined with chr(n) for the characters a quoted string cannot
// hold, and a text too long for one line is sent in several SEND statements or built up in
// a string variable first.
#pragma once
#include <concepts>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

// One argument of TQuicklearn::WriteLine: a number or a text.
class TQuicklearnArg {
public:
    template <std::integral T> TQuicklearnArg(T v) : number_(static_cast<int64_t>(v)) {}
    TQuicklearnArg(const char* text) : text_(text ? text : ""), isText_(true) {}
    TQuicklearnArg(std::string_view text) : text_(text), isText_(true) {}
    TQuicklearnArg(const std::string& text) : text_(text), isText_(true) {}

    bool IsText() const { return isText_; }
    int64_t Number() const { return isText_ ? 0 : number_; }
    // A number given for a text code reads as its decimal text.
    std::string Text() const { return isText_ ? std::string(text_) : std::to_string(number_); }

private:
    int64_t number_ = 0;
    std::string_view text_;
    bool isText_ = false;
};

class TQuicklearn {
public:
    // Macro-text placeholders that stand for the current phonebook entry's data.
    enum class EField : uint8_t { Password, UserId };

    // Creates or truncates the script file (close-on-exec). The recorder exists whether or
    // not that worked: IsOpen tells.
    explicit TQuicklearn(const std::string& fileName);
    // Closes the file when Close has not (Close's answer is then lost).
    virtual ~TQuicklearn();
    TQuicklearn(const TQuicklearn&) = delete;
    TQuicklearn& operator=(const TQuicklearn&) = delete;

    const std::string& FileName() const { return fileName_; }
    bool IsOpen() const { return file_ != nullptr; }
    // True once a line could not be written or the file not closed: the script is
    // incomplete and must not be compiled. Also true when the file was never created.
    bool Failed() const { return failed_; }
    // errno of the creation or write that failed; 0 when none did.
    int ErrorNumber() const { return errorNumber_; }

    // Ends the recording: what the user typed and did not yet end with Enter is written as
    // a SEND without line end, and the file is closed. True when the file was created and
    // every line reached it; false otherwise (and on later calls that find it closed
    // after a failure).
    bool Close();

    // Writes one statement built from the format (nothing when the file is not open or a
    // write failed before). Codes: %c a character, %d a 16-bit number, %l a 32-bit number,
    // %o "ON" for non-zero and "OFF" for zero, %s a text as it is, %q a text inside a quoted
    // script string; "%%" and '%' before any other character give that character.
    // "%q" written between double quotes, as in CAPTURE "%q", stands for the whole quoted
    // expression: double quotes and control characters become chr(n) joined to the quoted
    // parts with "+"; a %q not between quotes gives the same with the joins written as
    // "+chr(n)+" inside the quotes that surround it. A line longer than 255 characters has
    // its longest quoted texts built up in string variables on lines before it. False when
    // nothing was written: no open file, an earlier failure, this write failing, or a line
    // whose own text outside the quoted texts is longer than 255 characters.
    // Text the user typed and did not yet end with Enter is written first, as a SEND
    // without line end, so that the script does things in the order they were done.
    template <class... A> bool WriteLine(const char* format, const A&... args) {
        const TQuicklearnArg list[] = {TQuicklearnArg(args)..., TQuicklearnArg(0)};
        return WriteStatement(format, list, sizeof...(A));
    }

    // Every byte received from the host, in order (before a running script sees it).
    void ReceivedChar(uint8_t c);
    void Received(std::string_view bytes);

    // Every byte the user types, and every byte queued with caret processing.
    void TypedChar(uint8_t c);
    void Typed(std::string_view bytes);
    // A placeholder of a macro text: records the script function that reads the field
    // (LASTCONNECTPASSWORD, LASTCONNECTUSERID) in place of its value. sentBytes are the bytes
    // the value is sent as (its caret notation expanded); the typed bytes that follow and
    // match them are the value and are not recorded.
    void TypedField(EField field, std::string_view sentBytes);

    // Writes WAITFOR for the last line of the received text, when anything was received
    // since the last WAITFOR, and "DELAY 0.1" when that line has ended.
    void WriteWaitFor();

private:
    // A piece of a script expression: characters of a quoted string or a term of its own.
    struct TAtom {
        bool quoted = false;
        std::string text;
    };
    using TAtoms = std::vector<TAtom>;

    bool WriteStatement(const char* format, const TQuicklearnArg* args, size_t count);
    bool WriteLineArgs(const char* format, const TQuicklearnArg* args, size_t count);
    bool WriteLines(const std::vector<std::string>& lines);
    void Flush(bool endedByUser);
    static void AddChar(TAtoms& atoms, uint8_t c, bool caretEscape);
    static size_t ExpressionLength(const TAtoms& atoms);
    static std::string Expression(const TAtoms& atoms);
    // The atoms laid out on lines of at most 255 characters: the first line starts with
    // first, the others with next; every line but the last ends with more.
    static std::vector<std::string> LayOut(const TAtoms& atoms, const std::string& first,
                                           const std::string& next, const std::string& more,
                                           const std::string& last);

    std::string fileName_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    bool closed_ = false;
    int errorNumber_ = 0;
    uint8_t ring_[20] = {};
    uint16_t ringPos_ = 0;
    bool receivedSinceWaitFor_ = false;
    std::vector<int16_t> typed_; // bytes; a field as -1 - its number
    std::string fieldBytes_;     // the rest of a field's value still to come as typed bytes
    std::set<std::string> declared_;
};

// The recorder while a recording runs, null otherwise. The terminal window sets and clears
// it; every part that carries out a recordable action writes its line when it is set.
std::unique_ptr<TQuicklearn>& QuicklearnRecorder();
