// The layout of the phonebook file NAME.PHN, which the phonebook and the DOS phonebook
// conversion of the ports library both write: a 109-byte header, an index of 4096 16-bit
// record numbers in display order (used ones first, then each free position k as -(k+1)),
// then the 672-byte entry records, record r at 8301 + (r - 1) x 672. Little-endian.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "phonebook/phone_entry.h"

inline constexpr int kMaxPhoneEntries = 4096;

#pragma pack(push, 1)
struct TPhoneBookHeader {
    char signature[14];                // "ZevlinProWin" (converted books: "ZevlinPro\Win")
    char version[5];                   // "1.00"
    int16_t ascending;                 // sort direction: 1 ascending, 0 descending
    int16_t sortFields[kSortFields];   // sort field numbers; -1 unused
    int16_t printFields[kPrintFields]; // print field numbers; -1 unused
    uint8_t zero[20];
};
#pragma pack(pop)
static_assert(sizeof(TPhoneBookHeader) == 109);
static_assert(offsetof(TPhoneBookHeader, version) == 14);
static_assert(offsetof(TPhoneBookHeader, ascending) == 19);
static_assert(offsetof(TPhoneBookHeader, sortFields) == 21);
static_assert(offsetof(TPhoneBookHeader, printFields) == 55);

inline constexpr long kPhoneIndexOffset = 109;
inline constexpr long kPhoneRecordsOffset = kPhoneIndexOffset + 2 * kMaxPhoneEntries; // 8301
static_assert(kPhoneRecordsOffset == 8301);

// A new file's header: the signature given, version "1.00", descending, no fields.
inline TPhoneBookHeader NewPhoneBookHeader(const char* signature = "ZevlinProWin") {
    TPhoneBookHeader h;
    std::memset(&h, 0, sizeof h);
    std::memcpy(h.signature, signature, strnlen(signature, sizeof h.signature - 1));
    std::memcpy(h.version, "1.00", 4);
    // Packed fields are set one by one, never through a reference.
    for (int i = 0; i < kSortFields; ++i)
        h.sortFields[i] = -1;
    for (int i = 0; i < kPrintFields; ++i)
        h.printFields[i] = -1;
    return h;
}

// The free index value of a position.
inline int16_t FreeIndexValue(int position) {
    return int16_t(-(position + 1));
}

// Index values as the file holds them.
inline void DecodeIndex(const uint8_t* raw, int16_t* index) {
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index[i] = int16_t(raw[2 * i] | raw[2 * i + 1] << 8);
}
inline void EncodeIndex(const int16_t* index, uint8_t* raw) {
    for (int i = 0; i < kMaxPhoneEntries; ++i) {
        raw[2 * i] = uint8_t(index[i]);
        raw[2 * i + 1] = uint8_t(uint16_t(index[i]) >> 8);
    }
}

// What makes a header and index unusable.
enum class TPhoneBookFault { None, NoTextEnd, BadFieldList, BadIndex };

// The index holds every record number 1-4096 exactly once, the used ones first; the field
// lists hold -1 or field numbers; signature and version end within their fields.
inline TPhoneBookFault CheckPhoneBookIndex(const TPhoneBookHeader& header, const int16_t* index) {
    if (!std::memchr(header.signature, 0, sizeof header.signature) ||
        !std::memchr(header.version, 0, sizeof header.version))
        return TPhoneBookFault::NoTextEnd;
    for (int i = 0; i < kSortFields; ++i)
        if (header.sortFields[i] < -1 || header.sortFields[i] >= kSortFields)
            return TPhoneBookFault::BadFieldList;
    for (int i = 0; i < kPrintFields; ++i)
        if (header.printFields[i] < -1 || header.printFields[i] >= kPrintFields)
            return TPhoneBookFault::BadFieldList;
    bool seen[kMaxPhoneEntries + 1] = {};
    bool inFree = false;
    for (int i = 0; i < kMaxPhoneEntries; ++i) {
        const int v = index[i];
        if (v < 0)
            inFree = true;
        else if (inFree)
            return TPhoneBookFault::BadIndex; // a used record after the free ones
        const int record = v < 0 ? -v : v;
        if (record < 1 || record > kMaxPhoneEntries || seen[record])
            return TPhoneBookFault::BadIndex;
        seen[record] = true;
    }
    return TPhoneBookFault::None;
}

// The number of used positions of a checked index.
inline int IndexCount(const int16_t* index) {
    int n = 0;
    while (n < kMaxPhoneEntries && index[n] >= 0)
        ++n;
    return n;
}
