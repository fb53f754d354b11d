// One phonebook entry: the 672-byte record of the phonebook file, and the field catalogue
// that the views, the sort, the printout, the clipboard and the search work through.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/emulation_numbers.h"
#include "transfer/transfer_front_end.h"

inline constexpr int kPhoneNumbers = 5;

#pragma pack(push, 1)
// All strings are NUL-terminated text in fixed fields (the width includes the NUL); all
// numbers little-endian.
struct TPhoneEntryBase {
    char SYSTEMNAME[28];
    char NUMBER[kPhoneNumbers][20];
    char USERID[31];
    char PASSWORD[26];
    char MEMOFILE[80];
    char SCRIPTFILE[80];
    char MACROFILE[80];
    char RIPICONDIR[66];
    int16_t EMULATION; // 0-33
    int16_t PROTOCOL;  // 0-9
    int16_t FAXONLY;
    int32_t RETRIES; // 0 = unlimited
    char DEVICE[21]; // a device name, "-Default-" or "-Current-"
    int32_t CONNECTS;
    int32_t UPLOADS;
    int32_t DOWNLOADS;
    int32_t LASTDATE;   // day number; 0 new, -1 cleared
    int32_t LASTTIME;   // seconds since midnight; 0 new, -1 cleared
    int32_t FAXRECORD;  // fax-send record id in the fax file; 0 none
    int32_t ICONRECORD; // image id in the icon file; 0 none
    int16_t ICONID;     // icon index within ICONFILE
    char ICONFILE[80];
    char reserved[40];
};
#pragma pack(pop)

struct TPhoneEntry : TPhoneEntryBase {
    TPhoneEntry() { std::memset(static_cast<TPhoneEntryBase*>(this), 0, sizeof(TPhoneEntryBase)); }
};

inline constexpr size_t kPhoneEntrySize = 672;
static_assert(sizeof(TPhoneEntry) == kPhoneEntrySize);
#define ZV_PE_AT(field, offset) static_assert(offsetof(TPhoneEntry, field) == (offset), #field)
ZV_PE_AT(SYSTEMNAME, 0);
ZV_PE_AT(NUMBER, 28);
ZV_PE_AT(USERID, 128);
ZV_PE_AT(PASSWORD, 159);
ZV_PE_AT(MEMOFILE, 185);
ZV_PE_AT(SCRIPTFILE, 265);
ZV_PE_AT(MACROFILE, 345);
ZV_PE_AT(RIPICONDIR, 425);
ZV_PE_AT(EMULATION, 491);
ZV_PE_AT(PROTOCOL, 493);
ZV_PE_AT(FAXONLY, 495);
ZV_PE_AT(RETRIES, 497);
ZV_PE_AT(DEVICE, 501);
ZV_PE_AT(CONNECTS, 522);
ZV_PE_AT(UPLOADS, 526);
ZV_PE_AT(DOWNLOADS, 530);
ZV_PE_AT(LASTDATE, 534);
ZV_PE_AT(LASTTIME, 538);
ZV_PE_AT(FAXRECORD, 542);
ZV_PE_AT(ICONRECORD, 546);
ZV_PE_AT(ICONID, 550);
ZV_PE_AT(ICONFILE, 552);
ZV_PE_AT(reserved, 632);
#undef ZV_PE_AT

// kEmulationCount and kProtocolCount are the terminal's and the transfers' own.

// The catalogue. Every text buffer holds at least kFieldTextSize bytes.
inline constexpr size_t kFieldTextSize = 128;
inline constexpr int kListColumns = 13;     // 0-12
inline constexpr int kSortFields = 17;      // 0-16
inline constexpr int kPrintFields = 17;     // 0-16
inline constexpr int kClipboardFields = 24; // 0-23
inline constexpr int kClipboardPasswordField = 7;
inline constexpr int kPrintPasswordField = 8;

// Text of list column 0-12; any other column leaves the buffer as it is. Its length.
int ColumnText(const TPhoneEntry& entry, char* buffer, int column);
// Width in characters of list column 0-12 (0 for others): the larger of its title and its
// minimum, computed once.
int ColumnWidth(int column);
// Order of two entries by sort field 0-16: texts ignoring case, numbers -1, 0 or 1.
int CompareField(const TPhoneEntry& a, const TPhoneEntry& b, int field);
// Text of print field 0-16 (a set password prints as "********"); its length.
int PrintFieldText(const TPhoneEntry& entry, char* buffer, int field);
int PrintFieldWidth(int field);
// Longest text of clipboard field 0-23; 0 for any other number.
int FieldMaxLength(int field);
// Text of clipboard field 0-23 (numbers in signed decimal); its length. Other numbers
// give "".
int GetFieldText(const TPhoneEntry& entry, int field, char* buffer);
// Sets clipboard field 0-23 from text; a text longer than its field is cut to the field,
// never past it. Other numbers do nothing.
void SetFieldText(TPhoneEntry& entry, int field, const char* text);
// 1 when the search text occurs, ignoring case, in the name, a number, the password, the
// user ID, the macro, script or RIP icon field, or a line of the notes file; else 0.
int EntryMatches(const TPhoneEntry& entry, const char* text);

// The entry a new phonebook starts with.
TPhoneEntry DefaultPhoneEntry();

// The clipboard text form: per entry the 24 fields, each followed by a TAB, then a CR; the
// password field is left empty. No NUL is appended (the clipboard adds its own).
std::string EntriesToClipboardText(const std::vector<const TPhoneEntry*>& entries);

// Reads the clipboard text form. A record ends at CR, CR LF or LF; a NUL or the end of the
// text ends the reading. A record with a field longer than its longest text, fewer than 24
// fields, a number its field cannot hold, or an emulation or protocol out of range stops
// the paste: the entries before it are returned and stopped is set.
struct TPasteResult {
    std::vector<TPhoneEntry> entries;
    bool stopped = false;
};
TPasteResult ParseClipboardText(std::string_view text);
