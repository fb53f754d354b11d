// Arbitrary received bytes (fuzz/emulation_fuzz_input.h) to two emulations of the same
// number and options, one shown after every character (each byte through Interpret and
// AfterChar), one once a block (the emulation's block path). Both must keep the same
// cursor, parser state, replies, printed bytes and, at the end, the same screen.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/emulation_fuzz_input.h"
#include "fuzz/fuzz_check.h"

#include "terminal/ansi_emulation.h"
#include "terminal/emulation_factory.h"
#include "terminal/emulation_options.h"
#include "terminal/emulation_view.h"

namespace {

// Two emulations, each with a view of its own that records what it is told, take the same blocks
// in step. Cursor, parser state and replies are compared after each block, so a difference shows
// at the block that caused it. Screen, scrollback and the views' records are compared once, after
// the last block.
class TFuzzView : public TEmulationView {
public:
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    void Capture(uint8_t byte) override { captured.push_back(char(byte)); }
    void PrintByte(uint8_t byte) override { printed.push_back(char(byte)); }
    // The bar keeps song boundaries comparable: AB then C gives "AB|C|", A then BC gives "A|BC|".
    void PlayMusic(std::string_view music) override { songs.append(music).push_back('|'); }
    bool doorway = false;
    std::string captured, printed, songs;
};

struct TSide {
    // Declared before emu so that it is destroyed after it, as the emulation is created with a
    // pointer to this view.
    TFuzzView view;
    std::unique_ptr<TEmulation> emu;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    TEmulationFuzzInput in;
    if (!in.Read(data, size))
        return 0;
    TSide sides[2];
    for (int i = 0; i < 2; ++i) {
        sides[i].emu = CreateEmulation(&sides[i].view, in.number);
        if (!sides[i].emu)
            return 0;
        TEmulationOptions o = in.Options();
        // Replaces the value Options() took from bit 1, so this is the one option in which the
        // sides differ.
        o.terminalUpdate = i == 0 ? 0 : 2;
        // Bit 7 is the bit Options() leaves unused; both sides get the same table change.
        if (in.pick & 0x80)
            o.settings.IncomingXlate[0x65] = o.settings.IncomingXlate[0xB1] = 0;
        sides[i].emu->SetOptions(o);
        sides[i].emu->Create();
    }
    TEmulation& a = *sides[0].emu;
    TEmulation& b = *sides[1].emu;
    // Null when the emulation is of another kind; both sides share one number, so testing ansiA
    // covers both.
    auto* ansiA = dynamic_cast<TAnsiEmulation*>(&a);
    auto* ansiB = dynamic_cast<TAnsiEmulation*>(&b);
    in.Blocks([&](const uint8_t* block, size_t n) {
        a.Receive(block, n);
        b.Receive(block, n);
        FuzzCheck(a.GetCursorCol() == b.GetCursorCol() && a.GetCursorRow() == b.GetCursorRow());
        if (ansiA)
            FuzzCheck(ansiA->ParserState() == ansiB->ParserState());
        uint8_t x, y;
        // Empties both queues, so the next block's comparison starts with no replies left over.
        for (;;) {
            bool moreA = a.TakeOutgoing(x), moreB = b.TakeOutgoing(y);
            FuzzCheck(moreA == moreB);
            if (!moreA)
                break;
            FuzzCheck(x == y);
        }
    });
    // Sizes must match first, because the loops index b by a's bounds.
    FuzzCheck(a.GetColumns() == b.GetColumns() && a.GetRows() == b.GetRows());
    for (int r = 0; r < a.GetRows(); ++r)
        for (int c = 0; c < a.GetColumns(); ++c)
            FuzzCheck(a.GetCellChar(c, r) == b.GetCellChar(c, r) &&
                      a.GetCellAttribute(c, r) == b.GetCellAttribute(c, r));
    FuzzCheck(a.GetScrollbackText("|") == b.GetScrollbackText("|"));
    FuzzCheck(sides[0].view.captured == sides[1].view.captured);
    FuzzCheck(sides[0].view.printed == sides[1].view.printed);
    FuzzCheck(sides[0].view.songs == sides[1].view.songs);
    FuzzCheck(sides[0].view.doorway == sides[1].view.doorway);
    return 0;
}
