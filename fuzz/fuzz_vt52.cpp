// Arbitrary received bytes to the VT52 in blocks whose sizes the input picks: no crash, the
// cursor never leaves the screen, the parser state stays 0 to 3, and the tokeniser alone,
// with a second lead-in, controls with arguments and raw arguments as the input picks,
// never reports more arguments than it was told, nor a control command of a non-control.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/settings.h"
#include "terminal/emulation_settings.h"
#include "terminal/esc_letter_tokenizer.h"
#include "terminal/vt52_emulation.h"

namespace {

void Check(bool ok) {
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint8_t pick = data[0];
    ++data, --size;
    ResetSettings();
    Settings().Config.TerminalUpdate = uint16_t(pick & 1 ? 2 : 0);
    EmulationType& s = EmulationSettings();
    SetDefaultEmulationSettings(s);
    s.AddLfToCr = int16_t((pick >> 1) & 1);
    s.DestructiveBackspace = int16_t((pick >> 2) & 1);
    int columns = pick & 0x80 ? 132 : 80, rows = pick & 0x80 ? 50 : 24;

    TEmulationView view;
    TVT52Emulation vt52(&view, columns, rows, 100);
    vt52.Create();
    size_t block = (pick >> 3 & 0x0F) + 1;
    for (size_t at = 0; at < size; at += block) {
        size_t n = size - at < block ? size - at : block;
        vt52.Receive(data + at, n);
        Check(vt52.GetCursorCol() >= 0 && vt52.GetCursorCol() < vt52.GetColumns());
        Check(vt52.GetCursorRow() >= 0 && vt52.GetCursorRow() < vt52.GetRows());
        Check(vt52.ParserState() >= 0 && vt52.ParserState() <= 3);
        uint8_t b;
        while (vt52.TakeOutgoing(b)) {
        }
    }

    TEscLetterTokenizer t(pick);
    if (pick & 0x40)
        t.AddLeadIn(uint8_t(pick ^ 0x1B));
    t.SetRawArguments((pick & 0x20) != 0);
    for (size_t i = 0; i < size; ++i) {
        t.SetArgCount(uint8_t(i), data[i] % 8);
        t.SetControlArgCount(uint8_t(i), (data[i] >> 3) % 8);
    }
    for (size_t i = 0; i < size; ++i) {
        TEscLetterTokenizer::TToken k = t.Feed(data[i]);
        Check(k.argCount <= TEscLetterTokenizer::kMaxArgs);
        Check(k.kind != TEscLetterTokenizer::TKind::Command || !k.control || k.byte < 0x20);
        Check(t.State() >= 0 && t.State() <= TEscLetterTokenizer::kFirstArg + 4);
    }
    return 0;
}
