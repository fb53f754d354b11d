// An emulation stand-in for the mouse fields: a real picture, labels as 8 x 8 blocks, icons
// from a table, the dialogs answered from queues, and everything sent or shown recorded.
#pragma once
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "rip/rip_host_commands.h"
#include "rip/rip_mouse_fields.h"

// The fields under test call back into this object, which serves both interfaces with plain
// members. A test fills the queues and state beforehand and reads the records afterwards.
class TFakeFieldHost : public rip::TRipFieldHost {
public:
    rip::TRipCanvas canvas;
    // Holds a reference to this host, so a copy of the host would have fields that still talk to
    // the original. The members declared below are not yet built when this one is.
    rip::TRipMouseFields fields{*this};
    std::string sent;
    std::vector<uint16_t> errors;
    // One question as it was put; start is the text offered before the answer replaced it.
    struct Asked {
        std::string question, start;
        int width;
        bool emptyAllowed;
    };
    std::vector<Asked> asked;
    std::deque<std::string> answers; // none left: cancelled
    struct Picked {
        std::string question;
        std::vector<std::string> labels;
        bool noCancel;
    };
    std::vector<Picked> picked;
    std::deque<int> picks; // none left: cancelled
    std::map<std::string, rip::TRipImage> icons;
    std::vector<std::string> iconsAsked;
    std::optional<rip::TXYBitmap> clipboard;
    std::vector<int> sounds;
    // The counters tell how often something happened, while held is the present state.
    int fullResets = 0, beeps = 0, holds = 0;
    bool held = false;
    std::vector<std::pair<int, int>> recorded;
    std::string connection;
    bool cursor = true;
    // Corners are inclusive cells, so this window is 80 by 43. The final 42 is the last row
    // counted from the top one, as DefineTextWindow also works it out.
    rip::TRipTextWindowState window{0, 0, 79, 42, true, 0, 0, 0, 0, 42};
    bool hasWindow = true;
    int pointerX = 0, pointerY = 0;
    unsigned buttons = 0;
    int keyMode = 0;
    bool doorway = false;
    int emulationResets = 0;

    // --- rip::TRipTextVariableHost
    rip::TRipCanvas& Canvas() override { return canvas; }
    void PlaySoundEvent(int event) override { sounds.push_back(event); }
    void Beep() override { ++beeps; }
    bool CursorShown() override { return cursor; }
    void SetCursorShown(bool shown) override { cursor = shown; }
    rip::TRipTextWindowState TextWindow() override { return window; }
    // The corners are inclusive in the window state but exclusive here: 79 and 42 become 80 and
    // 43. Without a window the result is the empty rectangle.
    rip::TRipRect TextWindowCells() override {
        if (!hasWindow)
            return {0, 0, 0, 0};
        return {window.x0, window.y0, window.x1 + 1, window.y1 + 1};
    }
    int CellWidth() override { return 8; }
    int CellHeight() override { return 8; }
    void DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size, bool) override {
        // Four zero corners mean that there is no window. The state is stored even so, with the
        // cursor back at the start.
        hasWindow = x0 || y0 || x1 || y1;
        window = {x0, y0, x1, y1, wrap, size, 0, 0, 0, y1 - y0};
    }
    void RestoreTextWindow(const rip::TRipTextWindowState& state) override {
        window = state;
        // The saved state has no flag for a missing window, so this is worked out again from the
        // corners by the same rule as in DefineTextWindow.
        hasWindow = state.x0 || state.y0 || state.x1 || state.y1;
    }
    // Only the cursor goes home. The picture is left as it was, since the text has no pixels here.
    void ClearTextWindow() override { window.column = window.row = 0; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    void SetKeyMode(int mode) override { keyMode = mode; }
    int FontNumber() override { return 3; }
    void ResetEmulation() override {
        ++emulationResets;
        // When the fields themselves asked for the reset, this call goes back into them before
        // theirs has returned.
        fields.Reset();
    }
    void PointerPosition(int& x, int& y) override {
        x = pointerX;
        y = pointerY;
    }
    unsigned MouseButtons() override { return buttons; }
    std::optional<rip::TXYBitmap> ClipboardImage() override { return clipboard; }
    void SetClipboardImage(std::optional<rip::TXYBitmap> image) override {
        clipboard = std::move(image);
    }

    // --- rip::TRipFieldHost
    void SendToHost(std::string_view text) override { sent += text; }
    void ShowError(uint16_t id) override { errors.push_back(id); }
    bool AskValue(const std::string& question, std::string& answer, int width,
                  bool emptyAllowed) override {
        // Recorded before the answer is overwritten, so the text offered at the start is kept.
        // With no answer queued the caller's string stays as it was and false means cancelled.
        asked.push_back({question, answer, width, emptyAllowed});
        if (answers.empty())
            return false;
        answer = answers.front();
        answers.pop_front();
        return true;
    }
    int AskPick(const std::string& question, const std::vector<std::string>& labels,
                bool noCancel) override {
        picked.push_back({question, labels, noCancel});
        // An empty queue gives -1 even when noCancel is set. The flag is recorded for the test but
        // not enforced.
        if (picks.empty())
            return -1;
        const int n = picks.front();
        picks.pop_front();
        return n;
    }
    // A label is a row of 8 x 8 cells, drawn as filled blocks.
    void MeasureLabel(std::string_view text, const rip::TRipLabelFont&, int& width,
                      int& height) override {
        // Every character is 8 pixels wide whatever the font, so "OK" measures 16 by 8 and
        // expected positions can be worked out by hand.
        width = int(text.size()) * 8;
        height = 8;
    }
    void DrawLabel(std::string_view text, const rip::TRipLabelFont&, int x, int y,
                   uint8_t colour) override {
        // FillRect includes both corners, hence the - 1 and the + 7: "OK" at x = 10 covers columns
        // 10 to 25, the 16 that MeasureLabel reported.
        canvas.FillRect({x, y, x + int(text.size()) * 8 - 1, y + 7}, rip::TRipBrush{1, colour, {}});
    }
    rip::TRipLabelFont CurrentFont() override { return {}; }
    bool TrueTypeFonts() override { return false; }
    std::shared_ptr<const rip::TRipImage> LoadIcon(const std::string& name) override {
        // Noted before the lookup, so names that are not in the table are recorded too.
        iconsAsked.push_back(name);
        const auto it = icons.find(name);
        if (it == icons.end())
            return nullptr;
        // Hands out a copy, so a test may change the table while a field still holds the image.
        return std::make_shared<const rip::TRipImage>(it->second);
    }
    void FullReset() override {
        ++fullResets;
        fields.Reset();
    }
    rip::TRipRect TextWindowPixels() override {
        if (!hasWindow)
            return {};
        // Pixel corners are inclusive, unlike the cells above: 79 * 8 + 7 = 639 and 42 * 8 + 7 =
        // 343 for the starting window.
        return {window.x0 * 8, window.y0 * 8, window.x1 * 8 + 7, window.y1 * 8 + 7};
    }
    void SetHold(bool on) override {
        held = on;
        // A bool adds 1 only when the hold is switched on, so releasing it does not count.
        holds += on;
    }
    void RecordClick(int x, int y) override { recorded.emplace_back(x, y); }
    std::string ConnectionKey() override { return connection; }
};
