// A view that records what an emulation asks of its window, for the engine tests.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "terminal/emulation_view.h"

// Stands in for the window: overrides count calls, append bytes and text, or keep the latest value
// in public members for a test to read. Key modifiers, printer readiness and doorway mode are
// answered from members a test can set beforehand.
class TRecordingView : public TEmulationView {
public:
    void ClearSelection() override { ++selectionClears; }
    // The conditional picks which counter to raise, so UpdateScreen(true) adds to forcedUpdates
    // and leaves updates alone.
    void UpdateScreen(bool force) override { ++(force ? forcedUpdates : updates); }
    void SetCaret(int col, int row) override { caretCol = col, caretRow = row; }
    void Beep() override { ++beeps; }
    void Capture(uint8_t byte) override { captured.push_back(char(byte)); }
    void PrintByte(uint8_t byte) override { printed.push_back(char(byte)); }
    bool PrinterReady() override { return printerReady; }
    // Copies the text, so it outlives the caller's buffer; a later call replaces it.
    void CopyToClipboard(std::string_view text) override { clipboard = text; }
    void CopySelection() override { ++copies; }
    void Paste() override { ++pastes; }
    void PostKey(uint16_t vk, uint16_t flags) override { posted.push_back({vk, flags}); }
    uint8_t KeyModifiers() override { return modifiers; }
    void NumLockOff() override { ++numLockOffs; }
    // Returns without sleeping: pauses of 100 and 50 leave pausedMs at 150, already summed when
    // onPause runs.
    void Pause(uint32_t ms) override {
        pausedMs += ms;
        // Calling an empty std::function throws, so the hook stays optional.
        if (onPause)
            onPause();
    }
    void RecordTypedChar(uint8_t byte) override { recorded.push_back(char(byte)); }
    void OutgoingFull() override { ++outgoingFull; }
    void SetLocalEcho(bool on) override { localEcho = on; }
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    void PlayMusic(std::string_view music) override { songs.emplace_back(music); }
    void TrapScreenFailed(const std::string& name) override { trapFailures.push_back(name); }
    void AskTrapScreen() override { ++trapAsks; }

    int selectionClears = 0, updates = 0, forcedUpdates = 0;
    int caretCol = -1, caretRow = -1;
    int beeps = 0, copies = 0, pastes = 0, numLockOffs = 0, outgoingFull = 0, trapAsks = 0;
    std::string captured, printed, clipboard, recorded;
    std::vector<std::pair<uint16_t, uint16_t>> posted;
    uint8_t modifiers = 0;
    uint32_t pausedMs = 0;
    std::function<void()> onPause;
    // Three states: -1 until SetLocalEcho is called, then 0 or 1.
    int localEcho = -1;
    bool doorway = false;
    bool printerReady = true;
    std::vector<std::string> songs;
    std::vector<std::string> trapFailures;
};
