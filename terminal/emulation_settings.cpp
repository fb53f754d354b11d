#include "terminal/emulation_settings.h"

#include <cstring>

#include "terminal/emulation_numbers.h"
#include "terminal/key_names.h"
#include "terminal/tvi_emulation.h"

EmulationType& EmulationSettings() {
    static EmulationType settings{};
    return settings;
}

namespace {

struct TDefaultKey {
    int index;
    const char* text; // caret notation
};

// What the common BBS terminal programs send for the cursor, editing and function keys,
// the keypad's cursor keys (Num Lock off) sending the same as the gray ones.
constexpr TDefaultKey kAnsiBbsKeys[] = {
    {kKeyGrayUp, "^[[A"},       {kKeyGrayDown, "^[[B"},    {kKeyGrayRight, "^[[C"},
    {kKeyGrayLeft, "^[[D"},     {kKeyGrayHome, "^[[H"},    {kKeyGrayEnd, "^[[K"},
    {kKeyGrayInsert, "^[[@"},   {kKeyGrayDelete, "\x7F"},  {kKeyGrayPageUp, "^[[V"},
    {kKeyGrayPageDown, "^[[U"}, {kKeyPadUp, "^[[A"},       {kKeyPadDown, "^[[B"},
    {kKeyPadRight, "^[[C"},     {kKeyPadLeft, "^[[D"},     {kKeyPadHome, "^[[H"},
    {kKeyPadEnd, "^[[K"},       {kKeyPadInsert, "^[[@"},   {kKeyPadDelete, "\x7F"},
    {kKeyPadPageUp, "^[[V"},    {kKeyPadPageDown, "^[[U"}, {kKeyF1 + 0, "^[OP"},
    {kKeyF1 + 1, "^[OQ"},       {kKeyF1 + 2, "^[OR"},      {kKeyF1 + 3, "^[OS"},
    {kKeyF1 + 4, "^[Ot"},       {kKeyF1 + 5, "^[[17~"},    {kKeyF1 + 6, "^[[18~"},
    {kKeyF1 + 7, "^[[19~"},     {kKeyF1 + 8, "^[[20~"},    {kKeyF1 + 9, "^[[21~"},
    {kKeyF1 + 10, "^[[23~"},    {kKeyF1 + 11, "^[[24~"},
};

template <size_t N> void Copy(char (&dest)[N], const char* text) {
    std::strncpy(dest, text, N - 1);
    dest[N - 1] = 0;
}

} // namespace

void SetDefaultKeyMap(EmulationType& r, int emulationNumber) {
    std::memset(r.KeyMap, 0, sizeof r.KeyMap);
    if (SetTviWyseKeyMap(r, emulationNumber))
        return;
    // A teletype has no cursor or function keys; the other terminals bring their own maps.
    if (emulationNumber != kEmulationAnsi)
        return;
    for (const TDefaultKey& k : kAnsiBbsKeys)
        Copy(r.KeyMap[k.index][kKeyUnshifted], k.text);
}

void SetDefaultEmulationSettings(EmulationType& r, int emulationNumber) {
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
    for (int i = 0; i < 256; ++i)
        r.IncomingXlate[i] = r.OutgoingXlate[i] = uint8_t(i);
    SetDefaultKeyMap(r, emulationNumber);
}
