// The abstract terminal emulation: turns received bytes into a screen and keys into bytes
// to transmit. It owns the outgoing ring (the bytes waiting for the session pump), feeds
// received blocks through the virtual interpreter and maps keys through the current
// emulation settings' key map. Everything about the screen is a virtual operation.
//
// The virtual operations keep the slot order of the emulation interface; the slots that
// are window work only (child windows, response table, window class, scroll bars, pixel
// size, centring) belong to the window that shows the emulation.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/emulation_options.h"
#include "terminal/emulation_settings.h"
#include "terminal/emulation_view.h"

class TEmulation {
public:
    static constexpr int16_t kInitialQueueSize = 4096;
    static constexpr int16_t kMaxQueueSize = 16384;

    explicit TEmulation(TEmulationView* view = nullptr);
    virtual ~TEmulation();
    TEmulation(const TEmulation&) = delete;
    TEmulation& operator=(const TEmulation&) = delete;

    // The settings the engine works with: at construction those in force then
    // (CurrentEmulationOptions), afterwards what the owner hands in when they change.
    void SetOptions(const TEmulationOptions& options) { options_ = options; }
    const TEmulationOptions& Options() const { return options_; }

    // nullptr shows the emulation nowhere.
    void SetView(TEmulationView* view) { view_ = view ? view : &NullEmulationView(); }
    TEmulationView& View() const { return *view_; }

    // --- The virtual operations, in slot order ------------------------------------------
    virtual const char* StreamableName() const { return "TEmulation"; }
    // Resets; true.
    virtual bool Create();
    virtual void Reset() {}
    virtual bool HasScrollback() = 0;
    virtual int SetScrollbackMode(bool on) = 0;
    virtual void Update(bool followCursor) = 0;
    virtual void ReceiveChar(uint8_t byte) { Receive(&byte, 1); }
    // attr -1: the default attribute.
    virtual void SetScreenSize(int columns, int rows, bool clear, int attr) = 0;
    // False (nothing stored) when the ring is full at its largest size.
    virtual bool SendByte(uint8_t byte) { return StoreOutgoing(byte); }
    // keyFlags is the high word of the key message's parameter (bit 8 extended key).
    virtual bool KeyDown(uint16_t virtualKey, uint16_t keyFlags);
    virtual void SyncCaret() = 0;
    virtual int GetCursorCol() = 0;
    virtual int GetCursorRow() = 0;
    virtual void ClearScreen() = 0;
    virtual void SetForeground(int colour) = 0;
    virtual void SetBackground(int colour) = 0;
    virtual void GotoXY(int col, int row) = 0;
    // Appends the screen to the file; without a name the window asks for one.
    virtual void TrapScreen(const char* fileName) = 0;
    virtual void ScreenToClipboard() = 0;
    virtual void MouseClick(int /*x*/, int /*y*/) {}
    virtual uint16_t GetCellAttribute(int col, int row) = 0;
    virtual uint8_t GetCellChar(int col, int row) = 0;
    virtual int GetRows() = 0;
    virtual std::string GetLineText(int row) = 0;
    virtual std::string GetSelectedText(std::string_view separator) = 0;
    virtual std::string GetScreenText(std::string_view separator) = 0;
    virtual std::string GetScrollbackText(std::string_view separator) = 0;
    virtual int GetColumns() = 0;
    virtual void HScroll(int code, int pos) = 0;
    virtual bool HasSelection() = 0;
    virtual void SetFont(const TLogFontRecord& font, bool flag) = 0;
    virtual void VScroll(int code, int pos) = 0;
    // The parser: one byte at a time.
    virtual void Interpret(uint8_t byte) = 0;
    // After every interpreted byte.
    virtual void AfterChar() = 0;

    // The session lets the emulation go. False: it may be deleted now. True: it is inside a
    // loop of its own (a dialog of a received command) and must outlive this call; it has
    // let go of its windows, and the session deletes it once it answers false.
    virtual bool Retire() { return false; }

    // --- Received data and the outgoing ring --------------------------------------------
    // The received-data path, local echo and text that scripts display.
    void Receive(const uint8_t* block, size_t count);
    void Receive(std::string_view bytes) {
        Receive(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    // Queues the text; with caret set, in caret notation. False when the ring refused a
    // byte or the emulation was deleted during a pause (then nothing more is touched).
    bool SendString(std::string_view text, bool caret);

    // The session pump's side: bytes queued, and the oldest one taken.
    int OutgoingCount() const;
    int OutgoingFree() const { return kMaxQueueSize - 1 - OutgoingCount(); }
    bool TakeOutgoing(uint8_t& byte);
    int16_t OutgoingQueueSize() const { return size_; }
    // Drops every byte queued and not yet taken.
    void FlushOutgoing();

protected:
    // Around every received block, before its first byte and after SyncCaret.
    virtual void BeginReceivedBlock() {}
    virtual void EndReceivedBlock() {}
    // A received block shown only at its end: Interpret and AfterChar for every byte. An
    // emulation that takes runs of bytes at once overrides it with the same effect.
    virtual void InterpretBlock(const uint8_t* block, size_t count);
    // Stores one byte at the put index and advances, growing the ring when it fills.
    bool StoreOutgoing(uint8_t byte);
    // Doubles the ring up to kMaxQueueSize; false when it is at its largest already.
    bool GrowOutgoingQueue();

    TEmulationView* view_;
    TEmulationOptions options_;

private:
    int16_t size_ = kInitialQueueSize;
    int16_t put_ = 0;
    int16_t get_ = 0;
    std::unique_ptr<uint8_t[]> buffer_;
    bool refused_ = false; // a byte was refused since the ring last drained
    std::shared_ptr<int> alive_ = std::make_shared<int>(0); // expires with the emulation
};

// Where a screen of ownSize goes in a client of clientSize (all in pixels): centred where
// it fits, cut to the client where it does not.
struct TPlacement {
    int x, y, width, height;
    bool operator==(const TPlacement&) const = default;
};
// The identification the BBS terminals send when the host asks (ESC I): the text, its
// byte sum in decimal and a CR.
std::string IdentificationReply();

TPlacement CenterInClient(int clientWidth, int clientHeight, int ownWidth, int ownHeight);
