// Arbitrary received bytes to the RIPscrip terminal, headless: the first byte picks the
// options and the seed of the block sizes, the rest is received in blocks of random sizes.
// The dialogs are faked: they answer or cancel by turns and hand more received bytes in
// while they are up. The icon folder holds a scene that plays itself. No crash, no hang,
// the parser state and the text cursor stay valid, the picture holds only its 32 indices.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/emulation_fuzz_input.h"
#include "fuzz/fuzz_check.h"
#include "rip/rip_emulation.h"

namespace {

class TFuzzEnvironment : public rip::TRipEnvironment {
public:
    rip::TRipEmulation* emu = nullptr;
    int turn = 0;
    std::string folder;
    std::string IconFolder() override { return folder; }
    bool AskValue(const std::string&, std::string& answer, int width, bool) override {
        Pump();
        answer.assign(size_t(std::min(width, 8)), 'v');
        return ++turn % 2;
    }
    int AskPick(const std::string&, const std::vector<std::string>& labels, bool) override {
        Pump();
        return ++turn % 2 && !labels.empty() ? 0 : -1;
    }

private:
    // What the pump would hand in while a dialog is up.
    void Pump() {
        if (emu)
            emu->Receive(std::string_view("!|c0E|1D00000X:?again?\r\n"));
    }
};

// A folder with a scene that plays itself, made once.
const std::string& IconFolder() {
    static const std::string folder = [] {
        char name[] = "/tmp/fuzz_rip_XXXXXX";
        const char* made = mkdtemp(name);
        std::string f = made ? made : "";
        if (FILE* out = std::fopen((f + "/loop.rip").c_str(), "wb")) {
            std::fputs("!|c0B|B0A0A1414\r\n!|1R00000000loop.rip\r\n", out);
            std::fclose(out);
        }
        return f;
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    TEmulationFuzzInput in;
    in.number = kEmulationRipscrip;
    in.pick = data[0];
    in.data = data + 1;
    in.size = size - 1;
    TFuzzEnvironment env;
    env.folder = IconFolder();
    rip::TRipEmulation emu;
    env.emu = &emu;
    emu.SetEnvironment(&env);
    emu.SetOptions(in.Options());
    emu.Create();
    in.Blocks([&](const uint8_t* block, size_t n) {
        emu.Receive(block, n);
        FuzzCheck(emu.ParserState() >= 0 && emu.ParserState() <= 8);
        FuzzCheck(!emu.Busy());
        const int cols = emu.GetColumns(), rows = emu.GetRows();
        FuzzCheck(cols == 0 || (emu.GetCursorCol() >= 0 && emu.GetCursorCol() < cols));
        FuzzCheck(rows == 0 || (emu.GetCursorRow() >= 0 && emu.GetCursorRow() < rows));
        uint8_t b;
        while (emu.TakeOutgoing(b)) {
        }
    });
    emu.Update(true);
    for (uint8_t p : emu.Picture().Pixels())
        FuzzCheck(p < 32);
    return 0;
}
