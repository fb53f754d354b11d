#include "terminal/emulation_settings.h"

#include <array>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>

#include "app/settings.h"
#include "terminal/emulation_numbers.h"
#include "terminal/emulation_options.h"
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

// The keys of the DEC terminals as their terminal-database entries have them (the k...
// capabilities of vt100, vt102, vt220 and vt320). The VT100's entry sends its cursor keys
// in application mode, as the terminal does once the host sent the entry's keypad string;
// the VT220 has Find and Select where the PC has Home and End.
constexpr TDefaultKey kVt100Keys[] = {
    {kKeyBackspace, "^H"},   {kKeyGrayUp, "^[OA"},      {kKeyGrayDown, "^[OB"},
    {kKeyGrayRight, "^[OC"}, {kKeyGrayLeft, "^[OD"},    {kKeyPadUp, "^[OA"},
    {kKeyPadDown, "^[OB"},   {kKeyPadRight, "^[OC"},    {kKeyPadLeft, "^[OD"},
    {kKeyPadHome, "^[Oq"},   {kKeyPadPageUp, "^[Os"},   {kKeyPadClear, "^[Or"},
    {kKeyPadEnd, "^[Op"},    {kKeyPadPageDown, "^[On"}, {kKeyPadEnter, "^[OM"},
    {kKeyF1 + 0, "^[OP"},    {kKeyF1 + 1, "^[OQ"},      {kKeyF1 + 2, "^[OR"},
    {kKeyF1 + 3, "^[OS"},    {kKeyF1 + 4, "^[Ot"},      {kKeyF1 + 5, "^[Ou"},
    {kKeyF1 + 6, "^[Ov"},    {kKeyF1 + 7, "^[Ol"},      {kKeyF1 + 8, "^[Ow"},
    {kKeyF1 + 9, "^[Ox"},
};
constexpr TDefaultKey kVt220Keys[] = {
    {kKeyBackspace, "^H"},     {kKeyGrayUp, "^[[A"},      {kKeyGrayDown, "^[[B"},
    {kKeyGrayRight, "^[[C"},   {kKeyGrayLeft, "^[[D"},    {kKeyPadUp, "^[[A"},
    {kKeyPadDown, "^[[B"},     {kKeyPadRight, "^[[C"},    {kKeyPadLeft, "^[[D"},
    {kKeyGrayInsert, "^[[2~"}, {kKeyGrayDelete, "^[[3~"}, {kKeyGrayHome, "^[[1~"},
    {kKeyGrayEnd, "^[[4~"},    {kKeyGrayPageUp, "^[[5~"}, {kKeyGrayPageDown, "^[[6~"},
    {kKeyPadInsert, "^[[2~"},  {kKeyPadDelete, "^[[3~"},  {kKeyPadHome, "^[[1~"},
    {kKeyPadEnd, "^[[4~"},     {kKeyPadPageUp, "^[[5~"},  {kKeyPadPageDown, "^[[6~"},
    {kKeyF1 + 0, "^[OP"},      {kKeyF1 + 1, "^[OQ"},      {kKeyF1 + 2, "^[OR"},
    {kKeyF1 + 3, "^[OS"},      {kKeyF1 + 5, "^[[17~"},    {kKeyF1 + 6, "^[[18~"},
    {kKeyF1 + 7, "^[[19~"},    {kKeyF1 + 8, "^[[20~"},    {kKeyF1 + 9, "^[[21~"},
    {kKeyF1 + 10, "^[[23~"},   {kKeyF1 + 11, "^[[24~"},
};
constexpr TDefaultKey kVt320Keys[] = {
    {kKeyBackspace, "\x7F"},   {kKeyGrayUp, "^[OA"},      {kKeyGrayDown, "^[OB"},
    {kKeyGrayRight, "^[OC"},   {kKeyGrayLeft, "^[OD"},    {kKeyPadUp, "^[OA"},
    {kKeyPadDown, "^[OB"},     {kKeyPadRight, "^[OC"},    {kKeyPadLeft, "^[OD"},
    {kKeyGrayInsert, "^[[2~"}, {kKeyGrayDelete, "^[[3~"}, {kKeyGrayHome, "^[[1~"},
    {kKeyGrayEnd, "^[[4~"},    {kKeyGrayPageUp, "^[[5~"}, {kKeyGrayPageDown, "^[[6~"},
    {kKeyPadInsert, "^[[2~"},  {kKeyPadDelete, "^[[3~"},  {kKeyPadHome, "^[[1~"},
    {kKeyPadEnd, "^[[4~"},     {kKeyPadPageUp, "^[[5~"},  {kKeyPadPageDown, "^[[6~"},
    {kKeyPadEnter, "^[OM"},    {kKeyF1 + 0, "^[OP"},      {kKeyF1 + 1, "^[OQ"},
    {kKeyF1 + 2, "^[OR"},      {kKeyF1 + 3, "^[OS"},      {kKeyF1 + 5, "^[[17~"},
    {kKeyF1 + 6, "^[[18~"},    {kKeyF1 + 7, "^[[19~"},    {kKeyF1 + 8, "^[[20~"},
    {kKeyF1 + 9, "^[[21~"},    {kKeyF1 + 10, "^[[23~"},   {kKeyF1 + 11, "^[[24~"},
};

// The keys of the terminals whose terminal database entry names them (its k* strings):
// cursor keys on the gray keys and the keypad's, F0 as F10.
struct TTerminfoKey {
    const char* cap;
    const char* text; // caret notation
};

constexpr TTerminfoKey kH19Keys[] = {
    {"kbs", "^H"},  {"kcub1", "^[D"}, {"kcud1", "^[B"}, {"kcuf1", "^[C"}, {"kcuu1", "^[A"},
    {"kf1", "^[S"}, {"kf2", "^[T"},   {"kf3", "^[U"},   {"kf4", "^[V"},   {"kf5", "^[W"},
    {"kf6", "^[P"}, {"kf7", "^[Q"},   {"kf8", "^[R"},   {"khome", "^[H"},
};
constexpr TTerminfoKey kIbm3101Keys[] = {
    {"kcub1", "^[D"},
    {"kcud1", "^[B"},
    {"kcuf1", "^[C"},
    {"kcuu1", "^[A"},
};
constexpr TTerminfoKey kVp60Keys[] = {
    {"kcub1", "^U"},  {"kcud1", "^J"},  {"kcuf1", "^F"},  {"kcuu1", "^Z"},  {"kf1", "^B1^M"},
    {"kf2", "^B2^M"}, {"kf3", "^B3^M"}, {"kf4", "^B4^M"}, {"kf5", "^B5^M"}, {"kf6", "^B6^M"},
    {"kf7", "^B7^M"}, {"kf8", "^B8^M"}, {"khome", "^A"},
};
constexpr TTerminfoKey kAdm3aKeys[] = {
    {"kcub1", "^H"},
    {"kcud1", "^J"},
    {"kcuf1", "^L"},
    {"kcuu1", "^K"},
};
constexpr TTerminfoKey kHz1500Keys[] = {
    {"kcub1", "^H"}, {"kcud1", "^J"}, {"kcuf1", "^P"}, {"kcuu1", "~^L"}, {"khome", "~^R"},
};
constexpr TTerminfoKey kDg100Keys[] = {
    {"kbs", "^Y"},   {"kcub1", "^Y"}, {"kcud1", "^Z"}, {"kcuf1", "^X"},
    {"kcuu1", "^W"}, {"kf0", "^^q"},  {"kf1", "^^r"},  {"kf2", "^^s"},
    {"kf3", "^^t"},  {"kf4", "^^u"},  {"kf5", "^^v"},  {"kf6", "^^w"},
    {"kf7", "^^x"},  {"kf8", "^^y"},  {"kf9", "^^z"},  {"khome", "^H"},
};
constexpr TTerminfoKey kDg200Keys[] = {
    {"kcub1", "^Y"}, {"kcud1", "^Z"}, {"kcuf1", "^X"}, {"kcuu1", "^W"}, {"kf0", "^^z"},
    {"kf1", "^^q"},  {"kf2", "^^r"},  {"kf3", "^^s"},  {"kf4", "^^t"},  {"kf5", "^^u"},
    {"kf6", "^^v"},  {"kf7", "^^w"},  {"kf8", "^^x"},  {"kf9", "^^y"},  {"khome", "^H"},
};

std::span<const TTerminfoKey> TerminfoKeysOf(int emulationNumber) {
    switch (emulationNumber) {
    case kEmulationHeath19:
        return kH19Keys;
    case kEmulationIbm3101:
        return kIbm3101Keys;
    case kEmulationAddsVp60:
        return kVp60Keys;
    case kEmulationAdm3a:
        return kAdm3aKeys;
    case kEmulationHazeltine1500:
        return kHz1500Keys;
    case kEmulationDg100:
        return kDg100Keys;
    case kEmulationDg200:
    case kEmulationDg210: // its own keys in the terminal's native mode
        return kDg200Keys;
    default:
        return {};
    }
}

template <size_t N> void Copy(char (&dest)[N], const char* text) {
    std::strncpy(dest, text, N - 1);
    dest[N - 1] = 0;
}

} // namespace

std::span<const int> TerminfoKeyIndices(std::string_view cap) {
    static const std::pair<std::string_view, std::array<int, 2>> keys[] = {
        {"kcuu1", {kKeyGrayUp, kKeyPadUp}},
        {"kcud1", {kKeyGrayDown, kKeyPadDown}},
        {"kcuf1", {kKeyGrayRight, kKeyPadRight}},
        {"kcub1", {kKeyGrayLeft, kKeyPadLeft}},
        {"khome", {kKeyGrayHome, kKeyPadHome}},
        {"kbs", {kKeyBackspace, -1}},
        {"kf0", {kKeyF1 + 9, -1}},
        {"kf1", {kKeyF1, -1}},
        {"kf2", {kKeyF1 + 1, -1}},
        {"kf3", {kKeyF1 + 2, -1}},
        {"kf4", {kKeyF1 + 3, -1}},
        {"kf5", {kKeyF1 + 4, -1}},
        {"kf6", {kKeyF1 + 5, -1}},
        {"kf7", {kKeyF1 + 6, -1}},
        {"kf8", {kKeyF1 + 7, -1}},
        {"kf9", {kKeyF1 + 8, -1}},
    };
    for (const auto& [name, indices] : keys)
        if (name == cap)
            return std::span<const int>(indices.data(), indices[1] < 0 ? 1 : 2);
    return {};
}

void SetDefaultKeyMap(EmulationType& r, int emulationNumber) {
    std::memset(r.KeyMap, 0, sizeof r.KeyMap);
    for (const TTerminfoKey& k : TerminfoKeysOf(emulationNumber))
        for (int index : TerminfoKeyIndices(k.cap))
            Copy(r.KeyMap[index][kKeyUnshifted], k.text);
    if (SetTviWyseKeyMap(r, emulationNumber))
        return;
    // A teletype has no cursor or function keys; the other terminals bring their own maps.
    std::span<const TDefaultKey> keys;
    const TEmulationInfo* info = FindEmulationInfo(emulationNumber);
    if (emulationNumber == kEmulationAnsi)
        keys = kAnsiBbsKeys;
    else if (info && info->cls == TEmulationClass::Vt)
        keys = info->model >= 320   ? std::span<const TDefaultKey>(kVt320Keys)
               : info->model >= 220 ? std::span<const TDefaultKey>(kVt220Keys)
                                    : std::span<const TDefaultKey>(kVt100Keys);
    for (const TDefaultKey& k : keys)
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
