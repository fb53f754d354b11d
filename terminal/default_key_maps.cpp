// The key map each emulated terminal's keyboard brings: for every terminal, the key
// capabilities of its terminal database entry with what they send, and one table that says
// which mappable keys each capability stands for.
#include <array>
#include <cstring>
#include <span>
#include <string_view>

#include "terminal/emulation_numbers.h"
#include "terminal/emulation_settings.h"
#include "terminal/key_names.h"

namespace {

// A key capability's name and what the key sends, in caret notation.
struct TKeyCapText {
    const char* cap;
    const char* text;
};

// What the common BBS terminal programs send for the cursor, editing and function keys.
constexpr TKeyCapText kAnsiBbsKeys[] = {
    {"kcuu1", "^[[A"},  {"kcud1", "^[[B"},  {"kcuf1", "^[[C"}, {"kcub1", "^[[D"},
    {"khome", "^[[H"},  {"kend", "^[[K"},   {"kich1", "^[[@"}, {"kdch1", "\x7F"},
    {"kpp", "^[[V"},    {"knp", "^[[U"},    {"kf1", "^[OP"},   {"kf2", "^[OQ"},
    {"kf3", "^[OR"},    {"kf4", "^[OS"},    {"kf5", "^[Ot"},   {"kf6", "^[[17~"},
    {"kf7", "^[[18~"},  {"kf8", "^[[19~"},  {"kf9", "^[[20~"}, {"kf10", "^[[21~"},
    {"kf11", "^[[23~"}, {"kf12", "^[[24~"},
};

// The DEC terminals. The VT100's entry sends its cursor keys in application mode, as the
// terminal does once the host sent the entry's keypad string; the VT220 has Find and
// Select where the PC has Home and End.
constexpr TKeyCapText kVt100Keys[] = {
    {"kbs", "^H"},    {"kcuu1", "^[OA"}, {"kcud1", "^[OB"}, {"kcuf1", "^[OC"}, {"kcub1", "^[OD"},
    {"ka1", "^[Oq"},  {"ka3", "^[Os"},   {"kb2", "^[Or"},   {"kc1", "^[Op"},   {"kc3", "^[On"},
    {"kent", "^[OM"}, {"kf1", "^[OP"},   {"kf2", "^[OQ"},   {"kf3", "^[OR"},   {"kf4", "^[OS"},
    {"kf5", "^[Ot"},  {"kf6", "^[Ou"},   {"kf7", "^[Ov"},   {"kf8", "^[Ol"},   {"kf9", "^[Ow"},
    {"kf10", "^[Ox"},
};
// The function keys from F6 that the VT220 and VT320 share.
constexpr TKeyCapText kVtHighFunctionKeys[] = {
    {"kf6", "^[[17~"},  {"kf7", "^[[18~"},  {"kf8", "^[[19~"},  {"kf9", "^[[20~"},
    {"kf10", "^[[21~"}, {"kf11", "^[[23~"}, {"kf12", "^[[24~"},
};
constexpr TKeyCapText kVt220Keys[] = {
    {"kbs", "^H"},      {"kcuu1", "^[[A"},  {"kcud1", "^[[B"}, {"kcuf1", "^[[C"}, {"kcub1", "^[[D"},
    {"kich1", "^[[2~"}, {"kdch1", "^[[3~"}, {"kfnd", "^[[1~"}, {"kslt", "^[[4~"}, {"kpp", "^[[5~"},
    {"knp", "^[[6~"},   {"kf1", "^[OP"},    {"kf2", "^[OQ"},   {"kf3", "^[OR"},   {"kf4", "^[OS"},
};
constexpr TKeyCapText kVt320Keys[] = {
    {"kbs", "\x7F"},   {"kcuu1", "^[OA"},  {"kcud1", "^[OB"},  {"kcuf1", "^[OC"},
    {"kcub1", "^[OD"}, {"kich1", "^[[2~"}, {"kdch1", "^[[3~"}, {"khome", "^[[1~"},
    {"kslt", "^[[4~"}, {"kpp", "^[[5~"},   {"knp", "^[[6~"},   {"kent", "^[OM"},
    {"kf1", "^[OP"},   {"kf2", "^[OQ"},    {"kf3", "^[OR"},    {"kf4", "^[OS"},
};

// The terminals with letter commands.
constexpr TKeyCapText kH19Keys[] = {
    {"kbs", "^H"},  {"kcub1", "^[D"}, {"kcud1", "^[B"}, {"kcuf1", "^[C"}, {"kcuu1", "^[A"},
    {"kf1", "^[S"}, {"kf2", "^[T"},   {"kf3", "^[U"},   {"kf4", "^[V"},   {"kf5", "^[W"},
    {"kf6", "^[P"}, {"kf7", "^[Q"},   {"kf8", "^[R"},   {"khome", "^[H"},
};
constexpr TKeyCapText kIbm3101Keys[] = {
    {"kcub1", "^[D"},
    {"kcud1", "^[B"},
    {"kcuf1", "^[C"},
    {"kcuu1", "^[A"},
};
constexpr TKeyCapText kVp60Keys[] = {
    {"kcub1", "^U"},  {"kcud1", "^J"},  {"kcuf1", "^F"},  {"kcuu1", "^Z"},  {"kf1", "^B1^M"},
    {"kf2", "^B2^M"}, {"kf3", "^B3^M"}, {"kf4", "^B4^M"}, {"kf5", "^B5^M"}, {"kf6", "^B6^M"},
    {"kf7", "^B7^M"}, {"kf8", "^B8^M"}, {"khome", "^A"},
};
constexpr TKeyCapText kAdm3aKeys[] = {
    {"kcub1", "^H"},
    {"kcud1", "^J"},
    {"kcuf1", "^L"},
    {"kcuu1", "^K"},
};
constexpr TKeyCapText kHz1500Keys[] = {
    {"kcub1", "^H"}, {"kcud1", "^J"}, {"kcuf1", "^P"}, {"kcuu1", "~^L"}, {"khome", "~^R"},
};
constexpr TKeyCapText kDg100Keys[] = {
    {"kbs", "^Y"},   {"kcub1", "^Y"}, {"kcud1", "^Z"}, {"kcuf1", "^X"},
    {"kcuu1", "^W"}, {"kf0", "^^q"},  {"kf1", "^^r"},  {"kf2", "^^s"},
    {"kf3", "^^t"},  {"kf4", "^^u"},  {"kf5", "^^v"},  {"kf6", "^^w"},
    {"kf7", "^^x"},  {"kf8", "^^y"},  {"kf9", "^^z"},  {"khome", "^H"},
};
constexpr TKeyCapText kDg200Keys[] = {
    {"kcub1", "^Y"}, {"kcud1", "^Z"}, {"kcuf1", "^X"}, {"kcuu1", "^W"}, {"kf0", "^^z"},
    {"kf1", "^^q"},  {"kf2", "^^r"},  {"kf3", "^^s"},  {"kf4", "^^t"},  {"kf5", "^^u"},
    {"kf6", "^^v"},  {"kf7", "^^w"},  {"kf8", "^^x"},  {"kf9", "^^y"},  {"khome", "^H"},
};

// The TVI and Wyse terminals; their function keys (the first n of the two tables below)
// send ^A, a letter and CR.
constexpr TKeyCapText kTvi910Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"}, {"kcud1", "^J"},
    {"kcuf1", "^L"}, {"kcub1", "^H"}, {"khome", "^^"},
};
constexpr TKeyCapText kTvi925Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"}, {"kcud1", "^V"},  {"kcuf1", "^L"},
    {"kcub1", "^H"}, {"khome", "^^"}, {"kich1", "^[Q"}, {"kdch1", "^[W"},
};
constexpr TKeyCapText kTvi950Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"},  {"kcud1", "^V"},  {"kcuf1", "^L"}, {"kcub1", "^H"},
    {"khome", "^^"}, {"kich1", "^[Q"}, {"kdch1", "^[W"}, {"kcbt", "^[I"},
};
constexpr TKeyCapText kTvi955Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"}, {"kcud1", "^V"},  {"kcuf1", "^L"},
    {"kcub1", "^H"}, {"khome", "^^"}, {"kich1", "^[Q"}, {"kdch1", "^[W"},
    {"kcbt", "^[I"}, {"kpp", "^[J"},  {"knp", "^[K"},
};
constexpr TKeyCapText kWyse50Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"}, {"kcud1", "^J"},  {"kcuf1", "^L"},  {"kcub1", "^H"},
    {"khome", "^^"}, {"kHOM", "^[{"}, {"kich1", "^[Q"}, {"kdch1", "^[W"}, {"kpp", "^[J"},
    {"knp", "^[K"},  {"kcbt", "^[I"}, {"kent", "^[7"},
};
constexpr TKeyCapText kWyse100Keys[] = {
    {"kbs", "^H"},   {"kcuu1", "^K"}, {"kcud1", "^J"},
    {"kcuf1", "^L"}, {"kcub1", "^H"}, {"khome", "^[{"},
};
constexpr TKeyCapText kTviFunctionKeyTable[] = {
    {"kf1", "^A@^M"}, {"kf2", "^AA^M"}, {"kf3", "^AB^M"},  {"kf4", "^AC^M"},
    {"kf5", "^AD^M"}, {"kf6", "^AE^M"}, {"kf7", "^AF^M"},  {"kf8", "^AG^M"},
    {"kf9", "^AH^M"}, {"kf0", "^AI^M"}, {"kf11", "^AJ^M"}, {"kf12", "^AK^M"},
};
constexpr TKeyCapText kTviShiftedFunctionKeyTable[] = {
    {"kF1", "^A`^M"}, {"kF2", "^Aa^M"},  {"kF3", "^Ab^M"},  {"kF4", "^Ac^M"},
    {"kF5", "^Ad^M"}, {"kF6", "^Ae^M"},  {"kF7", "^Af^M"},  {"kF8", "^Ag^M"},
    {"kF9", "^Ah^M"}, {"kF10", "^Ai^M"}, {"kF11", "^Aj^M"}, {"kF12", "^Ak^M"},
};

constexpr std::span<const TKeyCapText> kTviFunctionKeys(kTviFunctionKeyTable);
constexpr std::span<const TKeyCapText> kTviShiftedFunctionKeys(kTviShiftedFunctionKeyTable);

// The parts of one terminal's key map.
struct TKeyMapParts {
    std::span<const TKeyCapText> parts[3];
};

TKeyMapParts KeysOf(int emulationNumber) {
    switch (emulationNumber) {
    case kEmulationAnsi:
        return {{kAnsiBbsKeys}};
    case kEmulationHeath19:
        return {{kH19Keys}};
    case kEmulationIbm3101:
        return {{kIbm3101Keys}};
    case kEmulationAddsVp60:
        return {{kVp60Keys}};
    case kEmulationAdm3a:
        return {{kAdm3aKeys}};
    case kEmulationHazeltine1500:
        return {{kHz1500Keys}};
    case kEmulationDg100:
        return {{kDg100Keys}};
    case kEmulationDg200:
    case kEmulationDg210: // its own keys in the terminal's native mode
        return {{kDg200Keys}};
    case kEmulationTvi910:
    case kEmulationTvi912:
    case kEmulationTvi920:
        return {{kTvi910Keys, kTviFunctionKeys.first(10)}};
    case kEmulationTvi925:
        return {{kTvi925Keys, kTviFunctionKeys.first(10)}};
    case kEmulationTvi950:
        return {{kTvi950Keys, kTviFunctionKeys.first(11), kTviShiftedFunctionKeys.first(11)}};
    case kEmulationTvi955:
        return {{kTvi955Keys, kTviFunctionKeys.first(11), kTviShiftedFunctionKeys.first(11)}};
    case kEmulationWyse30:
        return {{kWyse50Keys, kTviFunctionKeys.first(8)}};
    case kEmulationWyse50:
    case kEmulationWyse60:
        return {{kWyse50Keys, kTviFunctionKeys, kTviShiftedFunctionKeys}};
    case kEmulationWyse100:
        return {{kWyse100Keys, kTviFunctionKeys.first(8)}};
    default:
        break;
    }
    // The VT terminals and the other terminals built as one get the keys of their level; a
    // teletype has no cursor or function keys.
    const TEmulationInfo* info = FindEmulationInfo(emulationNumber);
    if (!info || info->cls != TEmulationClass::Vt)
        return {};
    if (info->model >= 320)
        return {{kVt320Keys, kVtHighFunctionKeys}};
    if (info->model >= 220)
        return {{kVt220Keys, kVtHighFunctionKeys}};
    return {{kVt100Keys}};
}

// The keys a capability stands for: the gray key and the keypad's for the cursor and
// editing keys, kf0 and kf10 both F10, kF1 to kF12 the shifted function keys.
struct TCapKeys {
    std::string_view cap;
    int state;
    std::array<int, 2> indices; // -1 for none
};
constexpr TCapKeys kCapKeys[] = {
    {"kcuu1", kKeyUnshifted, {kKeyGrayUp, kKeyPadUp}},
    {"kcud1", kKeyUnshifted, {kKeyGrayDown, kKeyPadDown}},
    {"kcuf1", kKeyUnshifted, {kKeyGrayRight, kKeyPadRight}},
    {"kcub1", kKeyUnshifted, {kKeyGrayLeft, kKeyPadLeft}},
    {"khome", kKeyUnshifted, {kKeyGrayHome, kKeyPadHome}},
    {"kfnd", kKeyUnshifted, {kKeyGrayHome, kKeyPadHome}},
    {"kend", kKeyUnshifted, {kKeyGrayEnd, kKeyPadEnd}},
    {"kslt", kKeyUnshifted, {kKeyGrayEnd, kKeyPadEnd}},
    {"kich1", kKeyUnshifted, {kKeyGrayInsert, kKeyPadInsert}},
    {"kdch1", kKeyUnshifted, {kKeyGrayDelete, kKeyPadDelete}},
    {"kpp", kKeyUnshifted, {kKeyGrayPageUp, kKeyPadPageUp}},
    {"knp", kKeyUnshifted, {kKeyGrayPageDown, kKeyPadPageDown}},
    {"ka1", kKeyUnshifted, {kKeyPadHome, -1}},
    {"ka3", kKeyUnshifted, {kKeyPadPageUp, -1}},
    {"kb2", kKeyUnshifted, {kKeyPadClear, -1}},
    {"kc1", kKeyUnshifted, {kKeyPadEnd, -1}},
    {"kc3", kKeyUnshifted, {kKeyPadPageDown, -1}},
    {"kent", kKeyUnshifted, {kKeyPadEnter, -1}},
    {"kbs", kKeyUnshifted, {kKeyBackspace, -1}},
    {"kHOM", kKeyShift, {kKeyGrayHome, kKeyPadHome}},
    {"kcbt", kKeyShift, {kKeyTab, -1}},
    {"kf0", kKeyUnshifted, {kKeyF1 + 9, -1}},
    {"kf1", kKeyUnshifted, {kKeyF1, -1}},
    {"kf2", kKeyUnshifted, {kKeyF1 + 1, -1}},
    {"kf3", kKeyUnshifted, {kKeyF1 + 2, -1}},
    {"kf4", kKeyUnshifted, {kKeyF1 + 3, -1}},
    {"kf5", kKeyUnshifted, {kKeyF1 + 4, -1}},
    {"kf6", kKeyUnshifted, {kKeyF1 + 5, -1}},
    {"kf7", kKeyUnshifted, {kKeyF1 + 6, -1}},
    {"kf8", kKeyUnshifted, {kKeyF1 + 7, -1}},
    {"kf9", kKeyUnshifted, {kKeyF1 + 8, -1}},
    {"kf10", kKeyUnshifted, {kKeyF1 + 9, -1}},
    {"kf11", kKeyUnshifted, {kKeyF1 + 10, -1}},
    {"kf12", kKeyUnshifted, {kKeyF1 + 11, -1}},
    {"kF1", kKeyShift, {kKeyF1, -1}},
    {"kF2", kKeyShift, {kKeyF1 + 1, -1}},
    {"kF3", kKeyShift, {kKeyF1 + 2, -1}},
    {"kF4", kKeyShift, {kKeyF1 + 3, -1}},
    {"kF5", kKeyShift, {kKeyF1 + 4, -1}},
    {"kF6", kKeyShift, {kKeyF1 + 5, -1}},
    {"kF7", kKeyShift, {kKeyF1 + 6, -1}},
    {"kF8", kKeyShift, {kKeyF1 + 7, -1}},
    {"kF9", kKeyShift, {kKeyF1 + 8, -1}},
    {"kF10", kKeyShift, {kKeyF1 + 9, -1}},
    {"kF11", kKeyShift, {kKeyF1 + 10, -1}},
    {"kF12", kKeyShift, {kKeyF1 + 11, -1}},
};

const TCapKeys* FindCapKeys(std::string_view cap) {
    for (const TCapKeys& k : kCapKeys)
        if (k.cap == cap)
            return &k;
    return nullptr;
}

std::span<const int> Indices(const TCapKeys& k) {
    return std::span<const int>(k.indices.data(), k.indices[1] < 0 ? 1 : 2);
}

} // namespace

std::span<const int> TerminfoKeyIndices(std::string_view cap) {
    const TCapKeys* k = FindCapKeys(cap);
    if (!k || k->state != kKeyUnshifted)
        return {};
    return Indices(*k);
}

void SetDefaultKeyMap(EmulationType& r, int emulationNumber) {
    std::memset(r.KeyMap, 0, sizeof r.KeyMap);
    for (std::span<const TKeyCapText> part : KeysOf(emulationNumber).parts)
        for (const TKeyCapText& key : part)
            if (const TCapKeys* k = FindCapKeys(key.cap))
                for (int index : Indices(*k)) {
                    char(&field)[kKeyStringSize] = r.KeyMap[index][k->state];
                    std::strncpy(field, key.text, kKeyStringSize - 1);
                    field[kKeyStringSize - 1] = 0;
                }
}
