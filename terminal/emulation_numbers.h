// Emulation numbers 0 to 33: the key of an emulation's settings record, the value stored
// in phonebook entries and the settings record, and the choice CreateEmulation builds.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

inline constexpr int kEmulationCount = 34;

enum : int {
    kEmulationAddsVp60 = 0,
    kEmulationAdm3a = 1,
    kEmulationAnsi = 2,
    kEmulationAvatar = 3,
    kEmulationDebugAscii = 4,
    kEmulationDebugHex = 5,
    kEmulationDg100 = 6,
    kEmulationDg200 = 7,
    kEmulationDg210 = 8,
    kEmulationHazeltine1500 = 9,
    kEmulationHeath19 = 10,
    kEmulationIbm3101 = 11,
    kEmulationRipscrip = 12,
    kEmulationTty = 13,
    kEmulationTvi910 = 14,
    kEmulationTvi912 = 15,
    kEmulationTvi920 = 16,
    kEmulationTvi922 = 17,
    kEmulationTvi925 = 18,
    kEmulationTvi950 = 19,
    kEmulationTvi955 = 20,
    kEmulationVidtex = 21,
    kEmulationVt52 = 22,
    kEmulationVt100 = 23,
    kEmulationVt102 = 24,
    kEmulationVt220 = 25,
    kEmulationVt320 = 26,
    kEmulationWyse30 = 27,
    kEmulationWyse50 = 28,
    kEmulationWyse60 = 29,
    kEmulationWyse75 = 30,
    kEmulationWyse85 = 31,
    kEmulationWyse100 = 32,
    kEmulationWyse185 = 33,
};

// The class that builds an emulation; several numbers share one with a model argument.
enum class TEmulationClass : uint8_t {
    Adds,
    Adm3a,
    Ansi,
    Avatar,
    Debug,
    DataGeneral,
    Hazeltine1500,
    Heath,
    Ibm3101,
    Rip,
    Tty,
    Tvi,
    Vidtex,
    Vt52,
    Vt,
    Wyse,
};

struct TEmulationInfo {
    const char* keyword;     // of the @EMULATION macro command, matched ignoring case
    const char* displayName; // also string 50 + number
    TEmulationClass cls;
    int16_t model; // 0 where the class has one model
};

// Indexed by the emulation number.
std::span<const TEmulationInfo> EmulationTable();
// nullptr outside 0 to 33.
const TEmulationInfo* FindEmulationInfo(int number);
// The number of a keyword, ignoring case; -1 when there is none.
int FindEmulationKeyword(std::string_view keyword);
