// Arbitrary received bytes to every emulation the factory builds, with no window and no
// program-wide settings: the first byte picks the emulation number, the second the options
// and the seed of the block sizes, the rest is received in blocks of random sizes. No
// crash, no hang, the cursor never leaves the screen and the replies are drained.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz/emulation_fuzz_input.h"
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
    TEmulationFuzzInput in;
    if (!in.Read(data, size))
        return 0;
    TFuzzView view;
    view.printer = in.pick & 0x80;
    std::unique_ptr<TEmulation> emu = CreateEmulation(&view, in.number);
    if (!emu)
        return 0;
    emu->SetOptions(in.Options());
    emu->Create();
    auto* ansi = dynamic_cast<TAnsiEmulation*>(emu.get());
    in.Blocks([&](const uint8_t* block, size_t n) {
        emu->Receive(block, n);
        FuzzCheck(emu->GetCursorCol() >= 0 && emu->GetCursorCol() < emu->GetColumns());
        FuzzCheck(emu->GetCursorRow() >= 0 && emu->GetCursorRow() < emu->GetRows());
        if (ansi)
            FuzzCheck(ansi->ParserState() >= kAnsiGround && ansi->ParserState() <= kAnsiString);
        uint8_t b;
        while (emu->TakeOutgoing(b)) {
        }
    });
    return 0;
}
