// The keys the terminal treats specially: the 55 keys an emulation's key map can redefine,
// with their display names, and the PC scan codes DOORWAY mode sends for keys.
#pragma once
#include <cstdint>
#include <span>

struct TMappableKey {
    uint16_t virtualKey;
    uint16_t extended; // 1 for the keys Windows flags as extended (bit 24 of a key message)
    const char* name;
};

// Index 0 to 54 is the key's place in the key map.
std::span<const TMappableKey> MappableKeys();

// The index of the key, -1 when it is not mappable.
int FindKeyIndex(uint16_t virtualKey, int extended);
// nullptr for a key that is not mappable or an index outside 0 to 54.
const char* GetKeyNameByCode(uint16_t virtualKey, int extended);
const char* GetKeyNameByIndex(int index);

// Key indices the default key maps use.
enum : int {
    kKeyTab = 0,
    kKeyF1 = 1, // F1 to F12 are 1 to 12
    kKeyBackspace = 13,
    kKeyEnter = 14,
    kKeyGrayInsert = 17,
    kKeyGrayDelete = 18,
    kKeyGrayHome = 19,
    kKeyGrayEnd = 20,
    kKeyGrayPageUp = 21,
    kKeyGrayPageDown = 22,
    kKeyGrayUp = 23,
    kKeyGrayDown = 24,
    kKeyGrayLeft = 25,
    kKeyGrayRight = 26,
    kKeyNumLock = 27,
    kKeyPadEnter = 32,
    kKeyPadDelete = 44,
    kKeyPadInsert = 45,
    kKeyPadEnd = 46,
    kKeyPadDown = 47,
    kKeyPadPageDown = 48,
    kKeyPadLeft = 49,
    kKeyPadClear = 50,
    kKeyPadRight = 51,
    kKeyPadHome = 52,
    kKeyPadUp = 53,
    kKeyPadPageUp = 54,
};

// One row of the DOORWAY table: the key (virtual key, plus 0x100 for an extended key) and
// the scan code to send with no modifier, Shift, Ctrl and Alt; 0 sends nothing.
struct TDoorwayKey {
    uint16_t key;
    uint16_t normal;
    uint16_t shift;
    uint16_t ctrl;
    uint16_t alt;
};

// The 88 rows (without the terminating row).
std::span<const TDoorwayKey> DoorwayKeys();

// The scan code DOORWAY mode sends for the key: the column of the first held modifier in
// the order Alt, Ctrl, Shift. 0 when the key is not sent.
uint16_t DoorwayScanCode(uint16_t virtualKey, int extended, bool alt, bool ctrl, bool shift);
