// Arbitrary bytes to the RIPscrip text layer. The first bytes choose a text window and the
// settings; the rest is received text, with the RIP query taken from a pending control
// sequence as the emulation takes it, ESC c resetting the layer as the emulation does, and
// now and then the window redefined. The cursor and scroll region stay inside the window
// and nothing is drawn outside it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "fuzz/fuzz_check.h"

#include "rip/rip_canvas.h"
#include "rip/rip_text_layer.h"
#include "terminal/emulation_numbers.h"

namespace {

constexpr uint8_t kOutside = 0xEE; // no text colour

class THost : public rip::TRipTextHost {
public:
    rip::TRipTextLayer* layer = nullptr;
    void SendToHost(std::string_view bytes) override { FuzzCheck(bytes.size() < 64); }
    void CaptureChar(uint8_t) override {}
    void Beep() override {}
    void PrintableShown() override {}
    void ResetEmulation() override { layer->Reset(); }
    void PlayMusic(std::string_view music) override { FuzzCheck(music.size() <= 255); }
    void SetLocalEcho(bool) override {}
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    bool doorway = false;
};

void CheckInside(const rip::TRipTextLayer& layer) {
    int columns = layer.Columns(), rows = layer.Rows();
    if (columns == 0) {
        FuzzCheck(layer.Column() == 0 && layer.Row() == 0);
        return;
    }
    FuzzCheck(layer.Column() >= 0 && layer.Column() < columns);
    FuzzCheck(layer.Row() >= 0 && layer.Row() < rows);
    FuzzCheck(layer.ScrollTop() >= 0 && layer.ScrollTop() <= layer.ScrollBottom());
    FuzzCheck(layer.ScrollBottom() < rows);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 6)
        return 0;
    rip::TRipCanvas canvas;
    canvas.Clear(kOutside);
    TEmulationOptions options = DefaultEmulationOptions(kEmulationRipscrip);
    options.settings.DestructiveBackspace = data[0] & 1;
    options.settings.AddLfToCr = (data[0] >> 1) & 1;
    options.settings.EnquiryMode = int16_t((data[0] >> 2) & 3);
    options.settings.StrictColor = (data[0] >> 4) & 1;
    THost host;
    rip::TRipTextLayer layer(canvas, host, options);
    host.layer = &layer;
    layer.DefineTextWindow(data[1] % 91, data[2] % 44, data[3] % 91, data[4] % 44, data[5] & 1,
                           data[5] >> 1 & 7, true);
    layer.Reset();
    rip::TRipRect window = layer.PixelRect();

    for (size_t i = 6; i < size; ++i) {
        uint8_t b = data[i];
        // A rare byte pair redefines the window, as the "w" command does.
        if (b == 0xFF && i + 5 < size) {
            layer.DefineTextWindow(data[i + 1] % 91, data[i + 2] % 44, data[i + 3] % 91,
                                   data[i + 4] % 44, data[i + 5] & 1, data[i + 5] >> 1 & 7,
                                   data[i + 5] >> 4 & 1);
            window = layer.PixelRect();
            i += 5;
            continue;
        }
        if (b == '!' && layer.InCsiParameters())
            layer.TakeQueryParameter();
        else
            layer.Interpret(b);
        layer.AfterChar();
        CheckInside(layer);
    }
    layer.Flush();

    // Only the windows defined ever drew: whatever lies outside every one of them is as it
    // was. (Checked for the last window when it was the only one.)
    bool redefined = false;
    for (size_t i = 6; i + 5 < size && !redefined; ++i)
        redefined = data[i] == 0xFF;
    if (!redefined) {
        std::array<uint8_t, rip::kPictureWidth> outside;
        outside.fill(kOutside);
        for (int y = 0; y < rip::kPictureHeight; ++y) {
            const uint8_t* row = canvas.Row(y);
            bool crossed = !window.Empty() && y >= window.top && y <= window.bottom;
            int left = crossed ? window.left : rip::kPictureWidth;
            int right = crossed ? window.right + 1 : rip::kPictureWidth;
            FuzzCheck(std::memcmp(row, outside.data(), size_t(left)) == 0);
            FuzzCheck(
                std::memcmp(row + right, outside.data(), size_t(rip::kPictureWidth - right)) == 0);
            // The window was blanked at the start: none of it is left as it was.
            FuzzCheck(!crossed || !std::memchr(row + left, kOutside, size_t(right - left)));
        }
    }
    return 0;
}
