// The view of a terminal screen: a scroll window whose unit is one character cell, showing
// the cells of the emulation's text buffer and its scrollback. It repaints what the
// emulation marked dirty, blinks blinking cells, shows the caret at the cursor, and lets
// the user select text with the mouse. What an emulation asks of the main window (beeps,
// capture, the clipboard, keys) it passes to its host.
#pragma once
#include <memory>
#include <string>

#include "app/tick_timer.h"
#include "terminal/emulation_view.h"
#include "terminal/scroll_window.h"
#include "terminal/text_buffer.h"

class TCellFont;

// A cell position (column, row; negative rows are scrollback lines).
struct TCellPos {
    int col = 0, row = 0;
    bool operator==(const TCellPos&) const = default;
};

class TTextWindow : public TScrollWindow, public TEmulationView {
public:
    // buffer: the emulation's cells, which outlive the window or are detached first.
    TTextWindow(TWindow* parent, TTextBuffer* buffer, TEmulationView* host);
    ~TTextWindow() override;

    void SetupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;
    const char* GetClassName() override { return "TTextWindow"; }
    void AutoScroll(TPoint point) override;
    void ScrollTo(TPoint position, bool force) override;

    // The emulation's buffer goes away: nothing is drawn any more.
    void DetachBuffer() { buffer_ = nullptr; }
    TTextBuffer* Buffer() const { return buffer_; }

    // --- TEmulationView: the screen view ----------------------------------------------
    void ClearSelection() override;
    bool HasSelection() override { return selecting_; }
    std::string GetSelectedText(std::string_view separator) override;
    void UpdateScreen(bool force) override;
    void ScrollToCursor() override;
    void SetCaret(int col, int row) override;
    void ResetCaret() override;
    int SetScrollbackView(bool on) override;
    void HScroll(int code, int pos) override { TScrollWindow::HScroll(code, pos); }
    void VScroll(int code, int pos) override { TScrollWindow::VScroll(code, pos); }
    void SetFont(const TLogFontRecord& font, bool flag) override;

    // --- TEmulationView: passed to the host --------------------------------------------
    void Beep() override { host_->Beep(); }
    void Capture(uint8_t byte) override { host_->Capture(byte); }
    void PrintByte(uint8_t byte) override { host_->PrintByte(byte); }
    void CopyToClipboard(std::string_view text) override { host_->CopyToClipboard(text); }
    void CopySelection() override { host_->CopySelection(); }
    void Paste() override { host_->Paste(); }
    void PostKey(uint16_t vk, uint16_t flags) override { host_->PostKey(vk, flags); }
    uint8_t KeyModifiers() override { return host_->KeyModifiers(); }
    void NumLockOff() override { host_->NumLockOff(); }
    bool RunMacroText(std::string_view text) override { return host_->RunMacroText(text); }
    void Pause(uint32_t ms) override;
    void RecordTypedChar(uint8_t byte) override { host_->RecordTypedChar(byte); }
    void OutgoingFull() override { host_->OutgoingFull(); }
    void ScreenResized() override { host_->ScreenResized(); }
    void SetLocalEcho(bool on) override { host_->SetLocalEcho(on); }
    bool DoorwayMode() override { return host_->DoorwayMode(); }
    void SetDoorwayMode(bool on) override { host_->SetDoorwayMode(on); }
    void PlayMusic(std::string_view music) override { host_->PlayMusic(music); }
    void TrapScreenFailed(const std::string& name) override { host_->TrapScreenFailed(name); }
    void AskTrapScreen() override { host_->AskTrapScreen(); }

    // --- The window's own operations ---------------------------------------------------
    void ShowCaretAtCursor();
    void SetCaretShape(bool block);
    void SetCaretForm(bool visible, bool block) override;
    bool CaretBlock() const { return caretOffset_ == 0; }
    bool CaretEnabled() const { return caretEnabled_; }
    void SetGraphicsMode(bool) {}
    bool ScrollbackView() const { return scrollbackView_; }
    // Every scrollback line from the oldest, then every screen row, each followed by the
    // separator.
    std::string GetScrollbackText(std::string_view separator);
    std::string GetScreenText(std::string_view separator);
    TSize CellSize() const { return {cellWidth_, cellHeight_}; }
    // Columns x cell width, rows x cell height.
    TSize PixelSize() const;
    int VisibleColumns() const { return visibleCols_; }
    int VisibleRows() const { return visibleRows_; }
    TCellPos SelectionStart() const { return selStart_; }
    TCellPos SelectionEnd() const { return selEnd_; }
    bool BlinkPhase() const { return blinkPhase_; }
    // The caret is drawn (the window has the focus and the caret cell is in view).
    bool CaretShown() const { return caretShown_; }

    LRESULT EvLButtonDown(WPARAM keys, LPARAM point);
    LRESULT EvRButtonDown(WPARAM keys, LPARAM point);
    // Three lines a notch. Up from the live screen enters the scrollback view, down at its
    // bottom leaves it, both through the parent's Scrollback command.
    LRESULT EvMouseWheel(WPARAM turn, LPARAM point);
    LRESULT EvSize(WPARAM type, LPARAM size);
    LRESULT EvSetFocus(WPARAM, LPARAM);
    LRESULT EvKillFocus(WPARAM, LPARAM);

private:
    void SetScrollRange();
    TCellPos CellAt(TPoint pixel) const;
    bool Selected(int col, int row) const;
    void PaintRow(TDC& dc, int row, int firstCol, int endCol);
    int MinRow() const;

    TTextBuffer* buffer_;
    TEmulationView* host_;
    bool scrollbackView_ = false;
    std::unique_ptr<TCellFont> font_;
    uint8_t fontCharSet_ = 255;
    int visibleCols_ = 0, visibleRows_ = 0;
    int shownCols_ = 0, shownRows_ = 0; // the buffer's size when last laid out
    int cellWidth_ = 8, cellHeight_ = 16;
    int caretCol_ = 0, caretRow_ = 0;
    int caretHeight_ = 16, caretOffset_ = 0;
    bool hasFocus_ = false;
    bool caretEnabled_ = true;
    bool caretShown_ = false;
    TCellPos drawnCaret_{-1, -1};
    TTickTimer updateTimer_;
    TTickTimer blinkTimer_;
    bool blinkPhase_ = false;
    bool selecting_ = false;
    TCellPos anchor_, lastMouse_, selStart_, selEnd_;
    int wheelTurn_ = 0; // the part of a notch not scrolled yet

    DECLARE_RESPONSE_TABLE(TTextWindow);
};

// The sixteen cell colours of attribute bits 0-3 (text) and 4-7 (background).
TColorRef CellColour(int index);
