// Arbitrary received bytes to the TTY and ANSI emulations: no crash, no hang, and the
// cursor never leaves the screen. The first byte picks settings (music, wrap, enquiry,
// translation, screen size) so that every path is reached.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/settings.h"
#include "terminal/ansi_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/tty_emulation.h"

namespace {

class TFuzzView : public TEmulationView {
public:
    bool DoorwayMode() override { return doorway; }
    void SetDoorwayMode(bool on) override { doorway = on; }
    bool doorway = false;
};

void Check(TTTYEmulation& e) {
    if (e.GetCursorCol() < 0 || e.GetCursorCol() >= e.GetColumns() || e.GetCursorRow() < 0 ||
        e.GetCursorRow() >= e.GetRows())
        std::abort();
    uint8_t b;
    while (e.TakeOutgoing(b)) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    uint8_t pick = data[0];
    ++data, --size;
    ResetSettings();
    Settings().Config.TerminalUpdate = uint16_t(pick & 1 ? 2 : 1);
    Settings().Config.AnsiMusic = uint16_t((pick >> 1) & 1);
    EmulationType& s = EmulationSettings();
    SetDefaultEmulationSettings(s, kEmulationAnsi);
    s.LineWrap = int16_t((pick >> 2) & 1);
    s.EnquiryMode = int16_t((pick >> 3) & 1);
    s.AddLfToCr = int16_t((pick >> 4) & 1);
    s.DestructiveBackspace = int16_t((pick >> 5) & 1);
    if (pick & 0x40)
        s.IncomingXlate[uint8_t('A')] = 0;
    int columns = pick & 0x80 ? 132 : 80, rows = pick & 0x80 ? 50 : 24;

    TFuzzView view;
    TAnsiEmulation ansi(&view, columns, rows, 100);
    TTTYEmulation tty(&view, columns, rows, 100);
    ansi.Create();
    tty.Create();
    for (size_t at = 0; at < size; at += 512) {
        size_t n = size - at < 512 ? size - at : 512;
        ansi.Receive(data + at, n);
        tty.Receive(data + at, n);
        Check(ansi);
        Check(tty);
    }
    ansi.GetScrollbackText("\n");
    return 0;
}
