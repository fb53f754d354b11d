// What an emulation asks of the window that shows it and of the main window around it.
// The text window implements it (forwarding the main-window parts); every operation has a
// harmless default so that an emulation runs without any window (tests, benchmarks).
//
// The cells themselves are not reported one by one: the emulation writes its TTextBuffer,
// which keeps the dirty rectangle and the pending whole-screen scroll; UpdateScreen is the
// window's cue to take them (TTextBuffer::TakeDirty), repaint and clear them.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/emulation_settings.h"

// Modifier bits of KeyModifiers.
enum : uint8_t { kModShift = 1, kModCtrl = 2, kModAlt = 4 };

class TEmulationView {
public:
    virtual ~TEmulationView() = default;

    // --- The screen view (text window) -----------------------------------------------
    // Before the cells change through insert, delete, scroll, put or fill: a mouse
    // selection ends and its highlight is repainted.
    virtual void ClearSelection() {}
    virtual bool HasSelection() { return false; }
    // Text of the mouse selection, lines ended by the separator; empty when none.
    virtual std::string GetSelectedText(std::string_view /*separator*/) { return {}; }
    // The repaint step; force repaints now instead of at the next clock tick.
    virtual void UpdateScreen(bool /*force*/) {}
    // Brings the caret cell into view.
    virtual void ScrollToCursor() {}
    // The caret follows the cursor cell.
    virtual void SetCaret(int /*col*/, int /*row*/) {}
    // At reset: the caret is enabled, a block, and shown at the cursor when the window has
    // focus.
    virtual void ResetCaret() {}
    // The host's cursor attribute: shown or hidden, a block or an underline.
    virtual void SetCaretForm(bool /*visible*/, bool /*block*/) {}
    // Enters or leaves the scrollback view; the mode now in force (0 when it cannot).
    virtual int SetScrollbackView(bool /*on*/) { return 0; }
    virtual void HScroll(int /*code*/, int /*pos*/) {}
    virtual void VScroll(int /*code*/, int /*pos*/) {}
    virtual void SetFont(const TLogFontRecord& /*font*/, bool /*flag*/) {}

    // --- The main window --------------------------------------------------------------
    // BEL.
    virtual void Beep() {}
    // The capture and printer-echo buffer: every displayed or control byte as captured
    // (8 removes the last buffered character).
    virtual void Capture(uint8_t /*byte*/) {}
    // The emulation's printer output (print-through and printer controller modes).
    virtual void PrintByte(uint8_t /*byte*/) {}
    // Whether the printer is open or can be opened (a printer status report).
    virtual bool PrinterReady() { return true; }
    // Text for the clipboard (screen to clipboard).
    virtual void CopyToClipboard(std::string_view /*text*/) {}
    // Ctrl+Insert and Shift+Insert.
    virtual void CopySelection() {}
    virtual void Paste() {}
    // An unmapped key goes back to the window system as an ordinary key-down message.
    virtual void PostKey(uint16_t /*virtualKey*/, uint16_t /*keyFlags*/) {}
    // kMod... bits of the keys held now.
    virtual uint8_t KeyModifiers() { return 0; }
    // A mapped Num Lock switches its light back off.
    virtual void NumLockOff() {}
    // A key string: runs an "@" command and returns true, or returns false and the
    // emulation sends the text in caret notation.
    virtual bool RunMacroText(std::string_view /*text*/) { return false; }
    // A caret-tilde pause: waits while dispatching messages. The emulation may be deleted
    // meanwhile; SendString notices and stops.
    virtual void Pause(uint32_t /*milliseconds*/) {}
    // Every byte typed in caret notation, for the script recorder while it records.
    virtual void RecordTypedChar(uint8_t /*byte*/) {}
    // The outgoing ring is full at its largest size: the byte was refused.
    virtual void OutgoingFull() {}
    // The host changed the screen's size (132-column mode): the window lays itself out anew.
    virtual void ScreenResized() {}
    // Local echo of the working device (mode 12).
    virtual void SetLocalEcho(bool /*on*/) {}
    virtual bool DoorwayMode() { return false; }
    virtual void SetDoorwayMode(bool /*on*/) {}
    // A complete ANSI music string (only while music is enabled), for the player.
    virtual void PlayMusic(std::string_view /*music*/) {}
    // A screen trap could not be written to the file.
    virtual void TrapScreenFailed(const std::string& /*fileName*/) {}
    // A screen trap without a file name: the window asks for one and traps to it.
    virtual void AskTrapScreen() {}
};

// The view of an emulation shown nowhere.
TEmulationView& NullEmulationView();
