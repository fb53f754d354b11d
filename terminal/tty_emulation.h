// The plain teletype (emulation number 13) and the base of every character-cell
// emulation: it owns the screen, keeps the cursor, the current attribute, the wrap mode and
// the tab stops, implements every screen operation of TEmulation on the screen, and
// interprets the five control characters of a teletype. Subclasses replace Interpret and
// reuse the rest, in particular PutChar, LineFeed and DefaultAttribute.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "terminal/emulation.h"
#include "terminal/text_screen.h"

// Tab-stop columns 0 to 132.
class TTabStops {
public:
    // Clears all stops, then sets 0, n, 2n, ... below 132 when n is positive.
    void SetEvery(int n);
    void Set(int col);
    void Clear(int col);
    void ClearAll() { words_.fill(0); }
    bool IsSet(int col) const;
    // The first stop after col; 132 when none.
    int Next(int col) const;
    // The last stop before col; -1 when none.
    int Previous(int col) const;

private:
    std::array<uint16_t, 17> words_{}; // 8 columns in the low byte of each word
};

// Wrap modes.
enum : int16_t { kWrapNone = 0, kWrapAtOnce = 1, kWrapDeferred = 2 };

class TTTYEmulation : public TEmulation {
public:
    // An 80 x 24 screen with 1000 scrollback lines unless told otherwise.
    explicit TTTYEmulation(TEmulationView* view = nullptr, int columns = 80, int rows = 24,
                           int scrollbackLines = 1000);

    // --- TEmulation ---------------------------------------------------------------------
    const char* StreamableName() const override { return "TEmulation"; }
    void Reset() override;
    bool HasScrollback() override;
    int SetScrollbackMode(bool on) override;
    void Update(bool followCursor) override;
    void SetScreenSize(int columns, int rows, bool clear, int attr) override;
    void SyncCaret() override;
    int GetCursorCol() override { return col_; }
    int GetCursorRow() override { return row_; }
    void ClearScreen() override;
    void SetForeground(int colour) override;
    void SetBackground(int colour) override;
    void GotoXY(int col, int row) override;
    void TrapScreen(const char* fileName) override;
    void ScreenToClipboard() override;
    uint16_t GetCellAttribute(int col, int row) override;
    uint8_t GetCellChar(int col, int row) override;
    int GetRows() override { return Buffer().Rows(); }
    std::string GetLineText(int row) override;
    std::string GetSelectedText(std::string_view separator) override;
    std::string GetScreenText(std::string_view separator) override;
    std::string GetScrollbackText(std::string_view separator) override;
    int GetColumns() override { return Buffer().Columns(); }
    void HScroll(int code, int pos) override { view_->HScroll(code, pos); }
    bool HasSelection() override { return view_->HasSelection(); }
    void SetFont(const TLogFontRecord& font, bool flag) override { view_->SetFont(font, flag); }
    void VScroll(int code, int pos) override { view_->VScroll(code, pos); }
    void Interpret(uint8_t byte) override;
    void AfterChar() override;

    // --- Appended operations ------------------------------------------------------------
    // The screen's PutChar, then the pending wrap ends.
    virtual void PutChar(int col, int row, uint8_t ch, uint16_t attr);
    // Down one row; on the last row the top row goes to the scrollback and the screen
    // scrolls up.
    virtual void LineFeed();
    // The settings' colours as an attribute.
    virtual uint16_t DefaultAttribute();

    // --- Services -----------------------------------------------------------------------
    // Appends the date and time banner and every screen row to the file; false when it
    // cannot be written.
    bool WriteScreenTrap(const std::string& fileName);
    void PrintByte(uint8_t byte) { view_->PrintByte(byte); }
    void PrintText(const char* text, const char* second = nullptr);
    // Prints the row's text and CR LF.
    void PrintRow(int row) { PrintText(GetLineText(row).c_str(), "\r\n"); }
    bool PrinterReady() { return view_->PrinterReady(); }
    // The right mouse button: the selection, lines separated by CR, or a single CR.
    void SendSelection();

    TTextBuffer& Buffer() { return screen_.Buffer(); }
    TTextScreen& Screen() { return screen_; }
    uint16_t Attribute() const { return attr_; }
    int16_t WrapMode() const { return wrapMode_; }
    TTabStops& TabStops() { return tabs_; }

protected:
    // A received block is one change of the screen: the selection ends once in it.
    void BeginReceivedBlock() override { screen_.BeginBlock(); }
    void EndReceivedBlock() override { screen_.EndBlock(); }
    // The teletype's printable path: translation, pending wrap, the cell, the cursor.
    void PrintableChar(uint8_t byte);
    // After a character written at the cursor: the next column, or the wrap of the mode.
    void AdvanceColumn() {
        ++col_;
        int width = Buffer().Columns();
        if (col_ == width && wrapMode_ == kWrapDeferred) {
            col_ = int16_t(width - 1);
            pendingWrap_ = true;
            pendingWrapRow_ = row_;
        } else if (col_ >= width) {
            if (wrapMode_ == kWrapNone) {
                col_ = int16_t(width - 1);
            } else {
                col_ = 0;
                LineFeed();
            }
        }
    }
    // Moves the cursor inside the screen.
    void ClampCursor();

    TTextScreen screen_;
    int16_t col_ = 0;
    int16_t row_ = 0;
    uint16_t attr_ = 7;
    int16_t wrapMode_ = kWrapAtOnce;
    TTabStops tabs_;
    bool scrollbackView_ = false;
    bool pendingWrap_ = false;
    int16_t pendingWrapRow_ = 0;

private:
    struct TDefaultColours {
        bool known = false;
        uint32_t foreground = 0, background = 0; // the settings' colour references
        uint16_t attr = 0;
    } defaultColours_;
};

// The text colour 0-15 of a colour reference: the nearest entry of the 20-colour default
// palette, then its text colour.
int TextColourOf(uint32_t colourRef);
