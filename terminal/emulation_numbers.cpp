/*
 * Keeps one fixed table row per emulation number and finds rows by number or by keyword. A row's
 * position is the number itself, so both lookups rest on the table's order. Callers get pointers
 * into static data, which stay valid for the whole run.
 */
#include "terminal/emulation_numbers.h"

#include <array>

namespace {

using C = TEmulationClass;
// Row order must match the kEmulation constants, because stored numbers index it. Some rows borrow
// another class: Wyse 75, number 30, runs as Vt model 102. Too few rows would still compile and
// leave null keywords at the end.
constexpr std::array<TEmulationInfo, kEmulationCount> kTable = {{
    {"ADDSVP60", "ADDS VP60", C::Adds, 0},
    {"ADM3A", "ADM 3A", C::Adm3a, 0},
    {"ANSI", "ANSI", C::Ansi, 0},
    {"AVATAR", "Avatar", C::Avatar, 0},
    {"DEBUGASCII", "Debug Ascii", C::Debug, 0},
    {"DEBUGHEX", "Debug Hex", C::Debug, 1},
    {"DG100", "DG 100", C::DataGeneral, 100},
    {"DG200", "DG 200", C::DataGeneral, 200},
    {"DG210", "DG 210", C::DataGeneral, 210},
    {"HAZELTINE1500", "Hazeltine 1500", C::Hazeltine1500, 0},
    {"HEATH19", "Heath 19", C::Heath, 0},
    {"IBM3101", "IBM 3101", C::Ibm3101, 0},
    {"RIPSCRIP", "RIPscrip", C::Rip, 0},
    {"TTY", "TTY", C::Tty, 0},
    {"TVI910", "TVI 910", C::Tvi, 910},
    {"TVI912", "TVI 912", C::Tvi, 912},
    {"TVI920", "TVI 920", C::Tvi, 920},
    {"TVI922", "TVI 922", C::Vt, 220},
    {"TVI925", "TVI 925", C::Tvi, 925},
    {"TVI950", "TVI 950", C::Tvi, 950},
    {"TVI955", "TVI 955", C::Tvi, 955},
    {"VIDTEX", "Vidtex", C::Vidtex, 0},
    {"VT52", "VT 52", C::Vt52, 0},
    {"VT100", "VT 100", C::Vt, 100},
    {"VT102", "VT 102", C::Vt, 102},
    {"VT220", "VT 220", C::Vt, 220},
    {"VT320", "VT 320", C::Vt, 320},
    {"WYSE30", "Wyse 30", C::Wyse, 30},
    {"WYSE50", "Wyse 50", C::Wyse, 50},
    {"WYSE60", "Wyse 60", C::Wyse, 60},
    {"WYSE75", "Wyse 75", C::Vt, 102},
    {"WYSE85", "Wyse 85", C::Vt, 220},
    {"WYSE100", "Wyse 100", C::Wyse, 100},
    {"WYSE185", "Wyse 185", C::Vt, 320},
}};

char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

} // namespace

std::span<const TEmulationInfo> EmulationTable() {
    return kTable;
}

const TEmulationInfo* FindEmulationInfo(int number) {
    // Checked before the cast, since -1 as size_t would become a huge index.
    if (number < 0 || number >= kEmulationCount)
        return nullptr;
    return &kTable[size_t(number)];
}

int FindEmulationKeyword(std::string_view keyword) {
    for (size_t n = 0; n < kTable.size(); ++n) {
        std::string_view k = kTable[n].keyword;
        if (k.size() != keyword.size())
            continue;
        bool same = true;
        // Only the caller's text is uppercased, so table keywords must be in capitals: "vt100"
        // matches and returns 23. The equal lengths keep keyword[i] in range.
        for (size_t i = 0; i < k.size() && same; ++i)
            same = Upper(keyword[i]) == k[i];
        if (same)
            return int(n);
    }
    return -1;
}
