/*
 * Holds the one live settings record, fills records with defaults, and bundles either kind into
 * the options an engine receives. Engines get copies in those options, so later changes to the
 * live record reach them only when options are built again.
 */
#include "terminal/emulation_settings.h"

#include <cstring>

#include "app/settings.h"
#include "terminal/emulation_options.h"

EmulationType& EmulationSettings() {
    static EmulationType settings{};
    return settings;
}

namespace {

template <size_t N> void Copy(char (&dest)[N], const char* text) {
    // strncpy zero-fills the rest of the array, so equal names give equal bytes when records are
    // compared whole.
    std::strncpy(dest, text, N - 1);
    dest[N - 1] = 0;
}

} // namespace

void SetDefaultEmulationSettings(EmulationType& r, int emulationNumber) {
    // Clears first, so every field not set below is 0, including the answerback and the toggles.
    std::memset(&r, 0, sizeof r);
    r.StrictColor = 1;
    r.LineWrap = 1;
    r.ScreenHeight = 25;
    r.ScreenWidth = 80;
    r.EnquiryMode = kEnquiryCisBPlus;
    r.F10Menu = 1;
    r.NumLockKeypadToggle = 1;
    r.Font.Height = 14;
    r.Font.Width = 8;
    r.Font.Weight = 400;
    r.Font.CharSet = 255;
    r.Font.PitchAndFamily = 1;
    Copy(r.Font.FaceName, "Terminal");
    r.Foreground = PaletteIndex(7);
    r.Background = PaletteIndex(4);
    // The counter is an int because a uint8_t could never reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i)
        r.IncomingXlate[i] = r.OutgoingXlate[i] = uint8_t(i);
    SetDefaultKeyMap(r, emulationNumber);
}

TEmulationOptions DefaultEmulationOptions(int emulationNumber) {
    TEmulationOptions o;
    SetDefaultEmulationSettings(o.settings, emulationNumber);
    return o;
}

TEmulationOptions CurrentEmulationOptions() {
    TEmulationOptions o;
    o.settings = EmulationSettings();
    o.ansiMusic = Settings().Config.AnsiMusic != 0;
    o.terminalUpdate = Settings().Config.TerminalUpdate;
    return o;
}
