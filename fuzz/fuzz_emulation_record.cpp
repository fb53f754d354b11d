// Arbitrary bytes unpacked as a zvwin.emu record. A record that unpacks packs back to the
// same record, fits the record limit, and runs the TTY and ANSI emulations as the working
// copy: their screen size, colours, answerback and every mapped key. A record that does not
// unpack leaves the defaults.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/settings.h"
#include "terminal/ansi_emulation.h"
#include "terminal/caret_notation.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/key_names.h"
#include "terminal/tty_emulation.h"

namespace {

class TFuzzView : public TEmulationView {};

void Check(bool ok) {
    if (!ok)
        std::abort();
}

void Drain(TTTYEmulation& e) {
    Check(e.GetCursorCol() >= 0 && e.GetCursorCol() < e.GetColumns() && e.GetCursorRow() >= 0 &&
          e.GetCursorRow() < e.GetRows());
    uint8_t b;
    while (e.TakeOutgoing(b)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    EmulationType r;
    if (!UnpackEmulationSettings(data, size, r, kEmulationVt100)) {
        EmulationType defaults;
        SetDefaultEmulationSettings(defaults, kEmulationVt100);
        Check(std::memcmp(&r, &defaults, sizeof r) == 0);
        return 0;
    }
    std::vector<uint8_t> packed = PackEmulationSettings(r);
    Check(packed.size() <= size_t(kMaxPackedEmulationRecord));
    EmulationType back;
    Check(UnpackEmulationSettings(packed.data(), packed.size(), back, kEmulationVt100));
    Check(std::memcmp(&back, &r, sizeof r) == 0);

    ResetSettings();
    EmulationSettings() = r;
    int fg = TextColourOf(r.Foreground), bg = TextColourOf(r.Background);
    Check(fg >= 0 && fg < 16 && bg >= 0 && bg < 16);
    for (const auto& key : r.KeyMap)
        for (const auto& text : key)
            ExpandCaretNotation(FieldText(text));

    TFuzzView view;
    TAnsiEmulation ansi(&view, r.ScreenWidth, int(r.ScreenHeight), 10);
    TTTYEmulation tty(&view, r.ScreenWidth, int(r.ScreenHeight), 10);
    ansi.Create();
    tty.Create();
    static const uint8_t kHost[] = "\x05login: \x1b[2J\x1b[1;31mred\x1b[0m\r\n\x1b[99;200Hend\x05";
    for (TTTYEmulation* e : {static_cast<TTTYEmulation*>(&ansi), &tty}) {
        e->DefaultAttribute();
        e->Receive(kHost, sizeof kHost - 1);
        Drain(*e);
        for (const TMappableKey& k : MappableKeys()) {
            e->KeyDown(k.virtualKey, uint16_t(k.extended << 8));
            Drain(*e);
        }
    }
    return 0;
}
