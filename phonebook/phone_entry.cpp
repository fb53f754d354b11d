/*
 * Turns the fields of a phonebook entry into text and back, through three separate numberings:
 * list columns, sort and print fields, and clipboard fields. The same number means different
 * things in each: 6 is the emulation name in the list, the device in sort and print, and the user
 * ID on the clipboard. The formatters write into a caller's buffer of kFieldTextSize bytes and
 * return the length. Copying runs entries through GetFieldText, and pasting checks each value
 * before SetFieldText stores it, so their two switches must stay in step.
 */
#include "phonebook/phone_entry.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "app/res_strings.h"
#include "app/utility.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace {

// The mask has a fixed length, so a printout shows that a password is set but not how long it is.
constexpr const char* kHiddenPassword = "********";

// The length search stops at the field's width, so a field without its NUL doesn't run on into the
// next one. The view points into the entry.
template <size_t N> std::string_view Text(const char (&field)[N]) {
    return {field, strnlen(field, N)};
}

// Copies text into buffer (kFieldTextSize bytes), cut to fit; its length.
int Put(char* buffer, std::string_view text) {
    const size_t n = std::min(text.size(), kFieldTextSize - 1);
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return int(n);
}

int PutNumber(char* buffer, long value) {
    return std::snprintf(buffer, kFieldTextSize, "%ld", value);
}

// Takes at most N - 1 characters: a 20-byte number field keeps 19. Zeroing the whole field first
// leaves no rest of a longer old text and makes the last byte NUL. The text must not lie in the
// field itself.
template <size_t N> void SetText(char (&field)[N], const char* text) {
    const size_t n = strnlen(text, N - 1);
    std::memset(field, 0, N);
    std::memcpy(field, text, n);
}

int EmulationName(char* buffer, int n) {
    GetEmulationDisplayName(buffer, kFieldTextSize, n);
    return int(std::strlen(buffer));
}

int ProtocolName(char* buffer, int n) {
    GetProtocolDisplayName(buffer, kFieldTextSize, n);
    return int(std::strlen(buffer));
}

int LongestName(bool emulations) {
    int longest = 0;
    char name[kFieldTextSize];
    for (int n = 0; n < (emulations ? kEmulationCount : kProtocolCount); ++n)
        longest = std::max(longest, emulations ? EmulationName(name, n) : ProtocolName(name, n));
    return longest;
}

int DateText(char* buffer, int32_t date) {
    return Put(buffer, FormatDate(DatePicture(0), date));
}
int TimeText(char* buffer, int32_t time) {
    return Put(buffer, FormatTime(TimePicture(0), time));
}

int Sign(long a, long b) {
    return a < b ? -1 : (a > b ? 1 : 0);
}

template <size_t N> int CompareText(const char (&a)[N], const char (&b)[N]) {
    const std::string sa(Text(a)), sb(Text(b));
    return strcasecmp(sa.c_str(), sb.c_str());
}

void Upper(std::string& s) {
    for (char& c : s)
        c = char(AnsiUpperChar(uint8_t(c)));
}

// Titles are string resources; widths are the larger of the title and the minimum.
int Width(uint16_t titleId, int minimum) {
    return std::max(int(std::strlen(LoadResString(titleId))), minimum);
}

// Indexed by clipboard field. For text fields the value is the array size less the NUL, as 27 for
// SYSTEMNAME[28]; 5 and 14 are the character limits of the 16-bit and 32-bit numbers.
constexpr int kFieldLongest[kClipboardFields] = {27, 19, 19, 19, 19, 19, 30, 25, 79, 79, 79, 65,
                                                 5,  5,  5,  14, 20, 14, 14, 14, 14, 14, 5,  79};

// A number field's text holds a value its field can take (16 or 32 bits); text fields
// always fit.
bool NumberFits(int field, const std::string& text) {
    // The length limit alone isn't enough: 40000 has five characters and passes it, but is above
    // 32767 and fails here. Overflow gives strtoll's own limit, still out of range; text without
    // digits gives 0, which fits.
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    switch (field) {
    case 12:
    case 13:
    case 14:
    case 22:
        return value >= INT16_MIN && value <= INT16_MAX;
    case 15:
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return value >= INT32_MIN && value <= INT32_MAX;
    default:
        return true;
    }
}

} // namespace

// Files are shown without their folder, and the device, emulation and protocol by their display
// names. For a column outside 0-12 the buffer isn't written but is still measured, so it must
// already hold text.
int ColumnText(const TPhoneEntry& e, char* buffer, int column) {
    switch (column) {
    case 0:
        return Put(buffer, "");
    case 1:
        return Put(buffer, Text(e.SYSTEMNAME));
    case 2:
        return Put(buffer, Text(e.NUMBER[0]));
    case 3: {
        const std::string device(Text(e.DEVICE));
        DeviceDisplayName(buffer, kFieldTextSize, device.c_str());
        return int(std::strlen(buffer));
    }
    case 4:
        return Put(buffer, Text(e.USERID));
    case 5:
        return Put(buffer, hostfs::FileNamePart(Text(e.MEMOFILE)));
    case 6:
        return EmulationName(buffer, e.EMULATION);
    case 7:
        return Put(buffer, hostfs::FileNamePart(Text(e.SCRIPTFILE)));
    case 8:
        return Put(buffer, hostfs::FileNamePart(Text(e.MACROFILE)));
    case 9:
        return ProtocolName(buffer, e.PROTOCOL);
    case 10:
        return DateText(buffer, e.LASTDATE);
    case 11:
        return TimeText(buffer, e.LASTTIME);
    case 12:
        return PutNumber(buffer, e.CONNECTS);
    default:
        return int(strnlen(buffer, kFieldTextSize));
    }
}

// The widths are kept from the first call on, so later changes of the date and time pictures or
// the titles have no effect. Column c takes string resource c as its title.
int ColumnWidth(int column) {
    static const std::vector<int> widths = [] {
        const int minimum[kListColumns] = {4,
                                           27,
                                           19,
                                           20,
                                           30,
                                           8,
                                           LongestName(true),
                                           8,
                                           8,
                                           LongestName(false),
                                           int(DatePicture(0).size()),
                                           int(TimePicture(0).size()),
                                           5};
        std::vector<int> w;
        for (int c = 0; c < kListColumns; ++c)
            w.push_back(Width(uint16_t(c), minimum[c]));
        return w;
    }();
    return column >= 0 && column < kListColumns ? widths[size_t(column)] : 0;
}

// Emulation and protocol are ordered by their numbers, not by the names the list shows. An unknown
// field, such as the -1 of an unused slot, gives 0 and so decides nothing.
int CompareField(const TPhoneEntry& a, const TPhoneEntry& b, int field) {
    switch (field) {
    case 0:
        return CompareText(a.SYSTEMNAME, b.SYSTEMNAME);
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return CompareText(a.NUMBER[field - 1], b.NUMBER[field - 1]);
    case 6:
        return CompareText(a.DEVICE, b.DEVICE);
    case 7:
        return CompareText(a.USERID, b.USERID);
    case 8:
        return CompareText(a.PASSWORD, b.PASSWORD);
    case 9:
        return CompareText(a.MEMOFILE, b.MEMOFILE);
    case 10:
        return Sign(a.EMULATION, b.EMULATION);
    case 11:
        return CompareText(a.SCRIPTFILE, b.SCRIPTFILE);
    case 12:
        return CompareText(a.MACROFILE, b.MACROFILE);
    case 13:
        return Sign(a.PROTOCOL, b.PROTOCOL);
    case 14:
        return Sign(a.LASTDATE, b.LASTDATE);
    case 15:
        return Sign(a.LASTTIME, b.LASTTIME);
    case 16:
        return Sign(a.CONNECTS, b.CONNECTS);
    default:
        return 0;
    }
}

// Uses the field numbers of CompareField. Unlike ColumnText it gives file names with their full
// stored path and the device as stored, not its display name.
int PrintFieldText(const TPhoneEntry& e, char* buffer, int field) {
    switch (field) {
    case 0:
        return Put(buffer, Text(e.SYSTEMNAME));
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return Put(buffer, Text(e.NUMBER[field - 1]));
    case 6:
        return Put(buffer, Text(e.DEVICE));
    case 7:
        return Put(buffer, Text(e.USERID));
    case 8:
        return Put(buffer, e.PASSWORD[0] ? kHiddenPassword : "");
    case 9:
        return Put(buffer, Text(e.MEMOFILE));
    case 10:
        return EmulationName(buffer, e.EMULATION);
    case 11:
        return Put(buffer, Text(e.SCRIPTFILE));
    case 12:
        return Put(buffer, Text(e.MACROFILE));
    case 13:
        return ProtocolName(buffer, e.PROTOCOL);
    case 14:
        return DateText(buffer, e.LASTDATE);
    case 15:
        return TimeText(buffer, e.LASTTIME);
    case 16:
        return PutNumber(buffer, e.CONNECTS);
    default:
        return int(strnlen(buffer, kFieldTextSize));
    }
}

// Keeps its widths from the first call on, as ColumnWidth does. The titles start at string
// resource 25, so field 0 uses 25 and field 16 uses 41.
int PrintFieldWidth(int field) {
    static const std::vector<int> widths = [] {
        const int minimum[kPrintFields] = {27,
                                           19,
                                           19,
                                           19,
                                           19,
                                           19,
                                           20,
                                           30,
                                           25,
                                           79,
                                           LongestName(true),
                                           79,
                                           79,
                                           LongestName(false),
                                           int(DatePicture(0).size()),
                                           int(TimePicture(0).size()),
                                           5};
        std::vector<int> w;
        for (int f = 0; f < kPrintFields; ++f)
            w.push_back(Width(uint16_t(25 + f), minimum[f]));
        return w;
    }();
    return field >= 0 && field < kPrintFields ? widths[size_t(field)] : 0;
}

int FieldMaxLength(int field) {
    return field >= 0 && field < kClipboardFields ? kFieldLongest[field] : 0;
}

// Gives the stored values, not display names: emulation 2 comes out as "2", so SetFieldText can
// read it back. Field 7 is the real password, which a caller has to leave out itself, as
// EntriesToClipboardText does.
int GetFieldText(const TPhoneEntry& e, int field, char* buffer) {
    switch (field) {
    case 0:
        return Put(buffer, Text(e.SYSTEMNAME));
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        return Put(buffer, Text(e.NUMBER[field - 1]));
    case 6:
        return Put(buffer, Text(e.USERID));
    case 7:
        return Put(buffer, Text(e.PASSWORD));
    case 8:
        return Put(buffer, Text(e.MEMOFILE));
    case 9:
        return Put(buffer, Text(e.SCRIPTFILE));
    case 10:
        return Put(buffer, Text(e.MACROFILE));
    case 11:
        return Put(buffer, Text(e.RIPICONDIR));
    case 12:
        return PutNumber(buffer, e.EMULATION);
    case 13:
        return PutNumber(buffer, e.PROTOCOL);
    case 14:
        return PutNumber(buffer, e.FAXONLY);
    case 15:
        return PutNumber(buffer, e.RETRIES);
    case 16:
        return Put(buffer, Text(e.DEVICE));
    case 17:
        return PutNumber(buffer, e.CONNECTS);
    case 18:
        return PutNumber(buffer, e.UPLOADS);
    case 19:
        return PutNumber(buffer, e.DOWNLOADS);
    case 20:
        return PutNumber(buffer, e.LASTDATE);
    case 21:
        return PutNumber(buffer, e.LASTTIME);
    case 22:
        return PutNumber(buffer, e.ICONID);
    case 23:
        return Put(buffer, Text(e.ICONFILE));
    default:
        return Put(buffer, "");
    }
}

// Takes the numbering of GetFieldText. Null counts as an empty text, which makes a number field 0.
// FAXRECORD and ICONRECORD have no field number, so a new entry filled only through here keeps
// them at 0.
void SetFieldText(TPhoneEntry& e, int field, const char* text) {
    if (!text)
        text = "";
    // Parsed once for all the number cases; text fields ignore it. The casts below don't check the
    // range: 70000 would be stored as 4464 in a 16-bit field, so pasted values go through
    // NumberFits first.
    const long number = std::strtol(text, nullptr, 10);
    switch (field) {
    case 0:
        SetText(e.SYSTEMNAME, text);
        break;
    case 1:
    case 2:
    case 3:
    case 4:
    case 5:
        SetText(e.NUMBER[field - 1], text);
        break;
    case 6:
        SetText(e.USERID, text);
        break;
    case 7:
        SetText(e.PASSWORD, text);
        break;
    case 8:
        SetText(e.MEMOFILE, text);
        break;
    case 9:
        SetText(e.SCRIPTFILE, text);
        break;
    case 10:
        SetText(e.MACROFILE, text);
        break;
    case 11:
        SetText(e.RIPICONDIR, text);
        break;
    case 12:
        e.EMULATION = int16_t(number);
        break;
    case 13:
        e.PROTOCOL = int16_t(number);
        break;
    case 14:
        e.FAXONLY = int16_t(number);
        break;
    case 15:
        e.RETRIES = int32_t(number);
        break;
    case 16:
        SetText(e.DEVICE, text);
        break;
    case 17:
        e.CONNECTS = int32_t(number);
        break;
    case 18:
        e.UPLOADS = int32_t(number);
        break;
    case 19:
        e.DOWNLOADS = int32_t(number);
        break;
    case 20:
        e.LASTDATE = int32_t(number);
        break;
    case 21:
        e.LASTTIME = int32_t(number);
        break;
    case 22:
        e.ICONID = int16_t(number);
        break;
    case 23:
        SetText(e.ICONFILE, text);
        break;
    default:
        break;
    }
}

// Both sides are upper-cased before the search. An empty or null text is found at position 0 of
// the first field and matches every entry. The device, the icon file and the notes file's own name
// aren't searched.
int EntryMatches(const TPhoneEntry& e, const char* text) {
    std::string wanted = text ? text : "";
    Upper(wanted);
    auto has = [&](std::string_view field) {
        std::string s(field);
        Upper(s);
        return s.find(wanted) != std::string::npos;
    };
    const std::string_view fields[] = {Text(e.SYSTEMNAME), Text(e.NUMBER[0]), Text(e.NUMBER[1]),
                                       Text(e.NUMBER[2]),  Text(e.NUMBER[3]), Text(e.NUMBER[4]),
                                       Text(e.PASSWORD),   Text(e.USERID),    Text(e.MACROFILE),
                                       Text(e.SCRIPTFILE), Text(e.RIPICONDIR)};
    for (std::string_view f : fields)
        if (has(f))
            return 1;
    if (e.MEMOFILE[0] == '\0')
        return 0;
    // Only a plain file: opening a pipe or a device named there could wait for ever.
    const std::string path(Text(e.MEMOFILE));
    if (!hostfs::FileExists(path))
        return 0;
    std::FILE* notes = hostfs::OpenStream(path, "r");
    if (!notes)
        return 0;
    char line[80];
    int found = 0;
    while (!found && std::fgets(line, sizeof line, notes))
        found = has(line);
    std::fclose(notes);
    return found;
}

// What isn't set here stays zero from the constructor: no password, no notes or script file, and 0
// retries, which means unlimited. The emulation and protocol must stay below their counts.
TPhoneEntry DefaultPhoneEntry() {
    TPhoneEntry e;
    SetText(e.SYSTEMNAME, "Corvane Software BBS");
    SetText(e.NUMBER[0], "1-555-0142");
    SetText(e.DEVICE, "-Default-");
    e.EMULATION = 2;
    e.PROTOCOL = 7;
    e.ICONID = 1;
    SetText(e.ICONFILE, "boardico.dll");
    return e;
}

std::string EntriesToClipboardText(const std::vector<const TPhoneEntry*>& entries) {
    std::string out;
    char buffer[kFieldTextSize];
    for (const TPhoneEntry* e : entries) {
        for (int f = 0; f < kClipboardFields; ++f) {
            // The password is skipped but its TAB is still written, so the later fields keep their
            // places and ParseClipboardText reads an empty password.
            if (f != kClipboardPasswordField) {
                const int n = GetFieldText(*e, f, buffer);
                out.append(buffer, size_t(n));
            }
            out += '\t';
        }
        out += '\r';
    }
    return out;
}

// An entry is added only after all its checks have passed, so a bad record leaves nothing half
// filled in the result. An empty line counts as a bad record, since it has no TAB.
TPasteResult ParseClipboardText(std::string_view text) {
    TPasteResult result;
    text = text.substr(0, std::min(text.size(), text.find('\0')));
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        // The stopped flag stays false here, so the records before an unfinished tail are returned
        // as a normal paste.
        if (end == std::string_view::npos)
            break; // no line end: the last record is incomplete
        std::string_view record = text.substr(at, end - at);
        // CR LF is taken as one end, or the LF would start an empty record and stop the paste.
        // With the CR at 100, reading goes on at 102 after CR LF and at 101 after a CR alone.
        at = end + (text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n' ? 2 : 1);

        TPhoneEntry e;
        size_t pos = 0;
        for (int f = 0; f < kClipboardFields; ++f) {
            const size_t tab = record.find('\t', pos);
            // Every field, the last too, needs its TAB; what follows the 24th is ignored. The
            // length is checked here because SetFieldText would cut a long text without telling.
            if (tab == std::string_view::npos || tab - pos > size_t(FieldMaxLength(f))) {
                result.stopped = true;
                return result;
            }
            const std::string value(record.substr(pos, tab - pos));
            if (!NumberFits(f, value)) {
                result.stopped = true;
                return result;
            }
            SetFieldText(e, f, value.c_str());
            pos = tab + 1;
        }
        // A number can fit in 16 bits and still name no emulation or protocol, so both are checked
        // against their counts.
        if (e.EMULATION < 0 || e.EMULATION >= kEmulationCount || e.PROTOCOL < 0 ||
            e.PROTOCOL >= kProtocolCount) {
            result.stopped = true;
            return result;
        }
        result.entries.push_back(e);
    }
    return result;
}
