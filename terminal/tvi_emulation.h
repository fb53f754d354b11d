// The TVI 910, 912, 920, 925, 950 and 955 (emulation numbers 14 to 16 and 18 to 20) and the
// base of the Wyse: block-mode terminals with embedded attributes (an attribute takes a
// cell, and every cell after it shows it up to the next one), protected fields the cursor
// skips, single-letter escape commands and cursor addresses in coded bytes (value + 32).
#pragma once
#include <cstdint>
#include <span>

#include "terminal/emulation_settings.h"
#include "terminal/esc_letter_tokenizer.h"
#include "terminal/tty_emulation.h"

// Attributes of ordinary and of protected, half-intensity cells.
inline constexpr uint16_t kTviNormal = 0x000F;
inline constexpr uint16_t kTviProtected = 0x0407;

// The attribute word of an attribute code (ESC G a): -1 when check is set and the code is
// not one (bit 7 clear, bits 4 and 5 set).
int TviAttributeOfCode(uint8_t code, bool check);

class TTVIEmulation : public TTTYEmulation {
public:
    // model: 910, 912, 920, 925, 950 or 955.
    explicit TTVIEmulation(TEmulationView* view, int model);

    void Reset() override;
    void Interpret(uint8_t byte) override;
    void InterpretBlock(const uint8_t* block, size_t count) override;
    // Writes with the cell's own attribute; attr is not used.
    void PutChar(int col, int row, uint8_t ch, uint16_t attr) override;
    void LineFeed() override;
    // The command byte after ESC with its argument bytes; unknown commands do nothing.
    virtual void EscapeCommand(uint8_t command, std::span<const uint8_t> args);

    int Model() const { return model_; }
    bool ProtectMode() const { return protect_; }
    bool WriteProtected() const { return writeProtected_; }
    bool InsertMode() const { return insert_; }
    bool CursorVisible() const { return cursorVisible_; }
    bool BlockCursor() const { return blockCursor_; }
    // 0 when no command or text is in progress.
    int16_t ParserState() const;

protected:
    // What the emulation reads itself, outside the tokeniser's commands.
    enum TMode : int16_t {
        kModeNone = 0,
        kModeRowDecimal = 11,    // Wyse ESC a: row digits up to "R"
        kModeColumnDecimal = 12, // column digits up to "C"
        kModeColumnByte = 13,    // one coded column byte
        kModeKeyText = 17,       // function-key text up to ^Y or DEL
        kModeTextToCr = 18,      // a user line, message or label up to CR
    };

    // The byte after the function-key introducer: "@" to "O" and backquote to "o" start a
    // key's text; anything else ends the command.
    virtual void KeyHeader(uint8_t key);

    // Coded row and column (value + 32), clamped; no protected cell is skipped.
    void AddressCursor(uint8_t row, uint8_t col);
    void AddressColumn(uint8_t col);
    void AddressRow(uint8_t row);
    // With protect mode on, steps on while the cursor stands on a protected cell, going
    // home when it would go all round the screen.
    void SkipProtected(bool backward = false);
    void FormFeed();
    void Home();
    // Blanks every cell in the erase attribute (protected ones kept in protect mode), or
    // fills them with ch.
    void ClearUnprotected(uint8_t ch = ' ');
    // Every cell a blank in attr, protect mode and write-protected off.
    void ClearAll();
    void CursorShape(uint8_t n);
    void PrintScreen(bool protectedAsBlank);
    void IdentifyAs(const char* reply);
    // An attribute cell at the cursor; false for an invalid code.
    bool PutAttributeCell(uint8_t code, bool check);
    uint16_t EraseAttribute() const { return writeProtected_ ? kTviProtected : kTviNormal; }
    bool Protected(int col, int row) const;
    bool Is955() const { return model_ == 955; }
    bool Is912Or920() const { return model_ == 912 || model_ == 920; }
    void Recompute(int col = 0, int row = 0) { Buffer().ApplyFieldAttributes(col, row); }
    // Feeds the bytes again as received, for a command whose later bytes turned out not
    // to belong to it.
    void Replay(std::span<const uint8_t> bytes);

    TEscLetterTokenizer tokenizer_;
    int16_t model_;
    int16_t mode_ = kModeNone;
    bool protect_ = false;
    bool writeProtected_ = false;
    bool insert_ = false;
    bool graphics_ = false;
    bool copyPrint_ = false;
    bool backquoteFlag_ = false;
    bool cursorVisible_ = true;
    bool blockCursor_ = true;
    uint16_t rowAccumulator_ = 0;
    uint16_t columnAccumulator_ = 0;

private:
    using THandler = void (TTVIEmulation::*)(std::span<const uint8_t> args);
    struct TCommand {
        char letter;
        uint8_t argCount;
        uint8_t models; // kModel... bits
        THandler handler;
    };
    static std::span<const TCommand> Commands();
    static uint8_t ModelBit(int model);

    void ControlChar(uint8_t byte);
    void Printable(uint8_t byte);
    void ModeByte(uint8_t byte);
    void Step(bool backward);
    void Tab();
    void BackTab();

    void GraphicsOn(std::span<const uint8_t>) { graphics_ = true; }
    void GraphicsOff(std::span<const uint8_t>) { graphics_ = false; }
    void ProtectOn(std::span<const uint8_t>) { protect_ = true; }
    void ProtectOff(std::span<const uint8_t>) { protect_ = false; }
    void WriteProtectOn(std::span<const uint8_t>) { writeProtected_ = true; }
    void WriteProtectOff(std::span<const uint8_t>) { writeProtected_ = false; }
    void ClearAllCommand(std::span<const uint8_t>) { ClearAll(); }
    void ClearUnprotectedCommand(std::span<const uint8_t>) { ClearUnprotected(); }
    void ClearProtected(std::span<const uint8_t>);
    void AddressWithPage(std::span<const uint8_t> args);
    void CursorShapeCommand(std::span<const uint8_t> args) { CursorShape(args[0]); }
    void ReportWithPage(std::span<const uint8_t>);
    void SetTab(std::span<const uint8_t>);
    void ClearTab(std::span<const uint8_t>);
    void ClearTabs(std::span<const uint8_t>) { tabs_.ClearAll(); }
    void Address(std::span<const uint8_t> args) { AddressCursor(args[0], args[1]); }
    void Report(std::span<const uint8_t>);
    void CopyPrintOn(std::span<const uint8_t>) { copyPrint_ = true; }
    void CopyPrintOff(std::span<const uint8_t>) { copyPrint_ = false; }
    void Ignore(std::span<const uint8_t>) {}
    void InsertLine(std::span<const uint8_t>);
    void Attribute(std::span<const uint8_t> args);
    void BackTabCommand(std::span<const uint8_t>) { BackTab(); }
    void Print(std::span<const uint8_t>) { PrintScreen(false); }
    void PrintUnprotected(std::span<const uint8_t>) { PrintScreen(true); }
    void Identify(std::span<const uint8_t>);
    void InsertBlank(std::span<const uint8_t>);
    void DeleteLine(std::span<const uint8_t>);
    void EraseToEndOfRow(std::span<const uint8_t>);
    void ProtectColumn(std::span<const uint8_t>);
    void DeleteCharacter(std::span<const uint8_t>);
    void EraseToEndOfScreen(std::span<const uint8_t>);
    void RowCommand(std::span<const uint8_t> args) { AddressRow(args[0]); }
    void ColumnCommand(std::span<const uint8_t> args) { AddressColumn(args[0]); }
    void BlinkCell(std::span<const uint8_t>) { FixedAttributeCell('2'); }
    void BlankCell(std::span<const uint8_t>) { FixedAttributeCell('1'); }
    void ReverseCell(std::span<const uint8_t>) { FixedAttributeCell('4'); }
    void NormalCell(std::span<const uint8_t>) { FixedAttributeCell('0'); }
    void UnderlineCell(std::span<const uint8_t>) { FixedAttributeCell('8'); }
    void FixedAttributeCell(uint8_t code);
    void BackquoteOn(std::span<const uint8_t>) { backquoteFlag_ = true; }
    void BackquoteOff(std::span<const uint8_t>) { backquoteFlag_ = false; }
    void UserLine(std::span<const uint8_t>) { mode_ = kModeTextToCr; }
    void FieldTab(std::span<const uint8_t>);
    void ReverseLineFeed(std::span<const uint8_t>);
    void InsertOn(std::span<const uint8_t>) { insert_ = true; }
    void InsertOff(std::span<const uint8_t>) { insert_ = false; }
    void HomeCommand(std::span<const uint8_t>) { Home(); }
    void ProgramKey(std::span<const uint8_t> args) { KeyHeader(args[1]); }
};

// The Wyse 30, 50, 60 and 100 (emulation numbers 27, 28, 29, 32): a TVI 950 with part of
// the command set replaced; the four models behave alike.
class TWyseEmulation : public TTVIEmulation {
public:
    explicit TWyseEmulation(TEmulationView* view, int model);

    void EscapeCommand(uint8_t command, std::span<const uint8_t> args) override;
    int WyseModel() const { return wyseModel_; }

protected:
    void KeyHeader(uint8_t key) override;

private:
    using THandler = void (TWyseEmulation::*)(std::span<const uint8_t> args);
    struct TCommand {
        char letter;
        uint8_t argCount;
        THandler handler;
    };
    static std::span<const TCommand> Commands();

    void Identify(std::span<const uint8_t>) { IdentifyAs("1.0,0\r"); }
    void AttributeScreen(std::span<const uint8_t> args);
    void ClearAllCommand(std::span<const uint8_t>) { ClearAll(); }
    void FillScreen(std::span<const uint8_t> args) { ClearUnprotected(args[0]); }
    void ClearTabs(std::span<const uint8_t>) { tabs_.ClearAll(); }
    void PrintUnprotected(std::span<const uint8_t>) { PrintScreen(true); }
    void IgnoreField(std::span<const uint8_t> args);
    void MessageField(std::span<const uint8_t>) { mode_ = kModeTextToCr; }
    void Graphics(std::span<const uint8_t> args);
    void CharacterAtCursor(std::span<const uint8_t>);
    void RowCommand(std::span<const uint8_t> args) { AddressRow(args[0]); }
    void ColumnCommand(std::span<const uint8_t> args) { AddressColumn(args[0]); }
    void CursorShapeCommand(std::span<const uint8_t> args) { CursorShape(args[0]); }
    void DecimalAddress(std::span<const uint8_t>);
    void DecimalAddressKept(std::span<const uint8_t>) { mode_ = kModeRowDecimal; }
    void ReportPosition(std::span<const uint8_t>);
    void Labels(std::span<const uint8_t> args) { KeyHeader(args[0]); }

    int16_t wyseModel_;
};
