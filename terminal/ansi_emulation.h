// The ANSI terminal as bulletin-board systems use it (emulation number 2): a control-
// sequence parser over the teletype with cursor movement, erasing, insert and delete,
// scrolling regions, colours, device reports, identification replies, ANSI music and the
// DOORWAY mode switch. Also the base of the Avatar and VT emulations and the split-screen
// typing line.
//
// Host-given numbers are bounded: parameters saturate at 32767, repeat counts are cut to
// what the screen or region holds, the cursor never leaves the screen, and a sequence
// longer than its text ends the sequence.
//
// The last column: hosts drawing through terminfo's "ansi", "pcansi" and "ansi.sys" types
// (automatic margins without the newline glitch) take the cursor to be at the start of the
// next line once the last column is written, while BBS art ends 80-column lines with CR LF.
// So the wrap stays deferred for printable characters, CR, LF, renditions and absolute
// positioning, and any other operation that starts from the cursor first completes it.
#pragma once
#include <array>
#include <cstdint>

#include "terminal/control_sequence_tokenizer.h"
#include "terminal/tty_emulation.h"

// Parser states.
enum : int16_t {
    kAnsiGround = 0,
    kAnsiEscape = 1,
    kAnsiControl = 2,
    kAnsiMusic = 3,
    kAnsiString = 4, // inside a string control (ESC P, ESC ], ...), swallowed
};

class TAnsiEmulation : public TTTYEmulation {
public:
    static constexpr int kMaxParams = TControlSequenceTokenizer::kMaxParams;
    static constexpr int kMaxSequence = TControlSequenceTokenizer::kMaxText;
    static constexpr int kMaxParamValue = TControlSequenceTokenizer::kMaxParamValue;

    explicit TAnsiEmulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                            int scrollbackLines = 1000);

    void Reset() override;
    void SetScreenSize(int columns, int rows, bool clear, int attr) override;
    void Interpret(uint8_t byte) override;
    void PutChar(int col, int row, uint8_t ch, uint16_t attr) override;
    void LineFeed() override;

    // --- Appended operations ------------------------------------------------------------
    // Runs the handler of the final character (index = final - '0', 0 to 74).
    virtual void Dispatch(int index, char first);
    // CSI h (on) and CSI l (off) for every parameter.
    virtual void SetModes(bool on);

    // The parameter, or def when fewer were given; a present but empty parameter is 0.
    int Param(int index, int def) const {
        return index < paramCount_ ? params_[size_t(index)] : def;
    }

    int16_t ParserState() const;

    // The bytes a derived emulation's Interpret takes otherwise than the ANSI parser, in
    // ground and inside a sequence: the block path hands those to Interpret one by one,
    // except the ground bytes that Interpret would drop without an effect.
    struct TOwnBytes {
        TControlSequenceTokenizer::TByteSet ground{};
        TControlSequenceTokenizer::TByteSet sequence{};
        TControlSequenceTokenizer::TByteSet dropped{}; // of ground
    };

    int TopMargin() const { return top_; }
    int BottomMargin() const { return bottom_; }
    bool InsertMode() const { return insertMode_; }
    bool OriginMode() const { return originMode_; }
    bool NewlineMode() const { return newlineMode_; }
    int PrintThroughCount() const { return printThrough_; }

protected:
    using TToken = TControlSequenceTokenizer::TToken;
    // Runs of printable bytes in ground and the bytes of a sequence are taken at once; every
    // other byte, and every byte while OwnBytes is nullptr, goes through Interpret. The
    // effect is Interpret and AfterChar for each byte. The printable run writes its cells
    // as this class's PutChar does.
    void InterpretBlock(const uint8_t* block, size_t count) override;
    // nullptr while every byte must go through Interpret (print-through, a music string).
    // An emulation that overrides Interpret overrides this too.
    virtual const TOwnBytes* OwnBytes() const;
    // Print-through or a music string in progress.
    bool TakesEveryByte() const { return printThrough_ > 0 || music_; }
    // What Interpret does with a token of the parser.
    void TakeToken(TToken t);
    // Printable bytes in ground that are no derived emulation's own: Ground for each.
    void PrintRun(const uint8_t* bytes, size_t count);

    using THandler = void (TAnsiEmulation::*)();
    // One entry of the final-character table: the first handler runs when the sequence
    // text starts with the selector, the second for a control sequence otherwise.
    struct TFinalEntry {
        char selector = 0;
        THandler first = nullptr;
        THandler second = nullptr;
    };
    static const std::array<TFinalEntry, 75>& FinalTable();

    // The second character of the sequence text (the private marker of a control
    // sequence), 0 when none.
    char Marker() const { return tokenizer_.Marker(); }
    // A control or printable byte outside any sequence.
    void Ground(uint8_t byte);
    // A repeat count: Param(0) with 0 or none counting as 1, at most limit.
    int Count(int limit) const;
    void Reply(const char* text);
    bool InMargins() const { return row_ >= top_ && row_ <= bottom_; }
    void SaveCursor();
    void RestoreCursor();
    void EraseRows(int first, int end);
    // A deferred wrap ends: column 0 of the next line, as a host expecting automatic
    // margins without the newline glitch has it.
    void CompleteWrap();
    // True when a wrap is pending and the control sequence (or, with escape set, the
    // two-character escape sequence) of this final character works from the cursor
    // position, and so completes the wrap first.
    bool StartsFromCursor(char final, bool escape) const;

    // Control sequences.
    void InsertChars();
    void CursorUp();
    void CursorDown();
    void CursorForward();
    void CursorBack();
    void CursorPosition();
    void EraseInDisplay();
    void EraseInLine();
    void InsertLines();
    void DeleteLinesOrMusic();
    void DeleteChars();
    void EraseChars();
    void DeviceAttributes();
    void CursorNextLine();
    void CursorPrecedingLine();
    void CursorColumn();
    void CursorRow();
    void Repeat();
    void ForwardTab();
    void BackTab();
    void ScrollUpLines();
    void ScrollDownLines();
    void TabClear();
    void SetModesOn() { SetModes(true); }
    void SetModesOff() { SetModes(false); }
    void GraphicRendition();
    void DeviceStatusReport();
    void ScrollingRegion();
    // Escape sequences.
    void EscLineFeed() { LineFeed(); }
    void EscNextLine();
    void EscSetTab();
    void EscIdentify();
    void EscReverseIndex();
    void EscReset() { Reset(); }

    int16_t savedCol_ = 0;
    int16_t savedRow_ = 0;
    uint16_t savedAttr_ = 7;
    bool savedOrigin_ = false;
    bool savedReverse_ = false;
    int16_t top_ = 0;
    int16_t bottom_ = 23;
    bool insertMode_ = false;
    bool originMode_ = false;
    bool newlineMode_ = false;
    bool reverse_ = false; // SGR 7 in force: the colours are exchanged in attr_
    bool hidden_ = false;  // SGR 8 in force: characters are written in their background
    bool savedHidden_ = false;
    int16_t lastChar_ = -1; // the last byte taken by the printable path, for CSI b
    int printThrough_ = 0;
    // A deferred wrap is completed before operations that start from the cursor (the PC
    // ANSI types); off, they cancel it as a DEC terminal does.
    bool completeWrapOnMoves_ = true;
    TControlSequenceTokenizer tokenizer_;
    bool music_ = false; // inside a music string, collected in sequence_
    // The parameters of the sequence being dispatched.
    int16_t paramCount_ = 0;
    std::array<int16_t, kMaxParams> params_{};
    char sequence_[kMaxSequence + 1] = {};
    int16_t seqLength_ = 0;

private:
    bool Append(uint8_t byte);
};
