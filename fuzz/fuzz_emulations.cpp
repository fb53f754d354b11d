// Arbitrary received bytes to every emulation the factory builds, with no window and no
// program-wide settings: the first byte picks the emulation number, the second the options
// and the seed of the block sizes, the rest is received in blocks of random sizes. No
// crash, no hang, the cursor never leaves the screen and the replies are drained.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/fuzz_check.h"

#include "terminal/ansi_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_options.h"
#include "terminal/emulation_view.h"

namespace {

class TFuzzView : public TEmulationView {
public:
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    bool PrinterReady() override { return printer; }
    bool doorway = false;
    bool printer = true;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    int number = data[0] % kEmulationCount;
    uint8_t pick = data[1];
    data += 2, size -= 2;
    TFuzzView view;
    view.printer = pick & 0x80;
    std::unique_ptr<TEmulation> emu = CreateEmulation(&view, number);
    if (!emu)
        return 0;
    TEmulationOptions o = DefaultEmulationOptions(number);
    o.ansiMusic = pick & 1;
    o.terminalUpdate = pick & 2 ? 2 : 0;
    o.keyboardCp437 = !(pick & 4);
    o.settings.LineWrap = int16_t((pick >> 3) & 1);
    o.settings.EnquiryMode = int16_t((pick >> 4) & 1);
    o.settings.AddLfToCr = int16_t((pick >> 5) & 1);
    o.settings.DestructiveBackspace = int16_t((pick >> 6) & 1);
    emu->SetOptions(o);
    emu->Create();
    auto* ansi = dynamic_cast<TAnsiEmulation*>(emu.get());
    uint32_t seed = pick * 2654435761u + 1;
    for (size_t at = 0; at < size;) {
        seed = seed * 1103515245u + 12345u;
        size_t n = std::min<size_t>(size - at, 1 + (seed >> 16) % 97);
        emu->Receive(data + at, n);
        at += n;
        FuzzCheck(emu->GetCursorCol() >= 0 && emu->GetCursorCol() < emu->GetColumns());
        FuzzCheck(emu->GetCursorRow() >= 0 && emu->GetCursorRow() < emu->GetRows());
        if (ansi)
            FuzzCheck(ansi->ParserState() >= kAnsiGround && ansi->ParserState() <= kAnsiString);
        uint8_t b;
        while (emu->TakeOutgoing(b)) {
        }
    }
    return 0;
}
