/*
 * Converts a DOS phone book of one of four types into a new book in this program's format, or adds
 * its entries to an existing one. The file's size and first bytes give the type, which selects the
 * row of kLayouts that says where the fields lie. ConvertPhonebook converts the used records in
 * memory, asks the host about an existing target and only then opens the output. Records are
 * written before the index, and a new book takes the target's name last. Questions, progress and
 * errors go through the host.
 */
#include "ports/fon_convert.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/res_strings.h"
#include "phonebook/phone_book_format.h"
#include "platform/sys/codepage.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace {

constexpr uint16_t kStrNoInput = 30;
constexpr uint16_t kStrNotAPhonebook = 31;
constexpr uint16_t kStrNoOutput = 32;
constexpr uint16_t kStrBadTarget = 34;
constexpr uint16_t kStrTooMany = 35;
constexpr uint16_t kStrWriteFailed = 36;
constexpr uint16_t kStrTypeLabel = 40; // 41-44 types 1 to 4
constexpr uint16_t kStrAppending = 45;

// The offsets of the fields each type has; -1 where it has none.
struct TDosLayout {
    int name, number, password, script, protocol, emulation, date;
    const char* protocols; // the letters the type knows
};
// The row is the type minus one. Name, number, password and script offsets point at a length byte
// with the text after it; protocol and emulation are single bytes, and date is a 16-bit value.
constexpr TDosLayout kLayouts[4] = {
    {0, 30, 87, 57, 85, -1, -1, "AXCOFYG"},
    {0, 30, 87, 57, 85, -1, 70, "AXCOFYGK"},
    {0, 28, 48, 71, 99, 100, 89, "AXCOFYGKZ"},
    {0, 28, 161, 227, 267, 266, 268, "AXCOFYGZKB"},
};
// A letter's place here is its protocol number, whatever its place in a type's own list: K is at
// index 7 in the list of type 3 but becomes protocol 8.
constexpr const char kProtocolLetters[] = "AXCOFYGZKB"; // protocol numbers 0-9

constexpr int16_t kEmulations5[] = {13, 2, 25, 21, 18, 11, 10, 3, 4, 5};
constexpr int16_t kEmulationsPro[] = {13, 2, 25, 21, 22, 23, 24, 27, 18, 11, 10, 3, 4, 5, 12};
constexpr int16_t kDefaultEmulation = 2; // ANSI

constexpr uint32_t kRates[] = {110, 300, 1200, 2400, 4800, 9600, 19200, 38400, 57600, 115200};

// Low byte first. A read that would pass the record's end gives 0, so callers need no length
// check.
uint16_t Get16(const uint8_t* r, size_t size, size_t at) {
    return at + 2 <= size ? uint16_t(r[at] | r[at + 1] << 8) : 0;
}
uint32_t Get32(const uint8_t* r, size_t size, size_t at) {
    return at + 4 <= size ? uint32_t(Get16(r, size, at)) | uint32_t(Get16(r, size, at + 2)) << 16
                          : 0;
}
uint8_t Get8(const uint8_t* r, size_t size, size_t at) {
    return at < size ? r[at] : 0;
}

// A counted string of the record: its length byte clamped to the record's end.
std::string Counted(const uint8_t* r, size_t size, int at) {
    if (at < 0 || size_t(at) >= size)
        return {};
    // In a 10-byte record a string at offset 4 has at most 5 characters, whatever its length byte
    // says.
    const size_t length = std::min<size_t>(r[at], size - size_t(at) - 1);
    return std::string(reinterpret_cast<const char*>(r + at + 1), length);
}

// Copies text into a field, cut to the field's length minus one.
template <size_t N> void Store(char (&field)[N], const std::string& text, bool oem) {
    std::memset(field, 0, N);
    // strlen stops at a zero byte inside the counted text. At most N - 1 bytes are copied, so the
    // cleared field keeps its terminator.
    const size_t n = std::min(std::strlen(text.c_str()), N - 1);
    std::memcpy(field, text.data(), n);
    if (oem)
        OemToAnsiBuff(field, field, n);
}

std::string Message(uint16_t id, const std::string& a = {}) {
    return FormatResString(id, a);
}

std::string RecordLabel(int type, bool append) {
    std::string label = type >= 1 && type <= 4 ? LoadResString(uint16_t(kStrTypeLabel + type)) : "";
    if (append)
        label += LoadResString(kStrAppending);
    return label;
}

bool ReadAll(std::FILE* f, long at, void* buffer, size_t size) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fread(buffer, size, 1, f) == 1;
}

bool WriteAll(std::FILE* f, long at, const void* buffer, size_t size) {
    return std::fseek(f, at, SEEK_SET) == 0 && std::fwrite(buffer, size, 1, f) == 1;
}

} // namespace

int PhonebookTypeOf(int64_t fileSize, const uint8_t* first, size_t firstSize) {
    // Types 1 and 2 have the same file size, so the first record decides: 8 at offset 70 means
    // type 1, otherwise a known line rate at offset 111 means type 2.
    if (fileSize == kFon40Size) {
        if (firstSize < kFon4RecordSize)
            return 0;
        if (first[70] == 8)
            return 1;
        const uint32_t rate = Get32(first, firstSize, 111);
        return std::find(std::begin(kRates), std::end(kRates), rate) != std::end(kRates) ? 2 : 0;
    }
    if (fileSize == kFon5Size)
        return 3;
    if (fileSize >= int64_t(kFonProRecordSize) && fileSize % int64_t(kFonProRecordSize) == 0 &&
        firstSize >= kFonProRecordSize) {
        // The header record's version; every 1.x shares the layout.
        const std::string version = Counted(first, firstSize, 0);
        // A version such as 1.10 is accepted, while 2.0 or a bare 1. gives 0.
        return version.size() >= 3 && version[0] == '1' && version[1] == '.' ? 4 : 0;
    }
    return 0;
}

const char* PhonebookTypeLabel(int type) {
    return type >= 1 && type <= 4 ? LoadResString(uint16_t(kStrTypeLabel + type)) : "";
}

int DetectPhonebookType(TFonConvertHost& host, const std::string& source) {
    std::FILE* f = hostfs::OpenStream(source, "rb");
    if (!f) {
        host.Error(Message(kStrNoInput));
        return 0;
    }
    uint8_t first[kFonProRecordSize] = {};
    const size_t got = std::fread(first, 1, sizeof first, f);
    // A failed seek leaves -1, which fits none of the known sizes.
    int64_t size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    std::fclose(f);
    return PhonebookTypeOf(size, first, got);
}

bool DosRecordUsed(int type, const uint8_t* r, size_t size) {
    // Books of types 1 to 3 can contain blank slots, recognised by zero length bytes in both name
    // and number; type 4 records all count as used.
    if (type < 1 || type > 3)
        return true;
    const TDosLayout& l = kLayouts[type - 1];
    return Get8(r, size, size_t(l.name)) != 0 || Get8(r, size, size_t(l.number)) != 0;
}

// Apart from the emulation, fields the type lacks keep the values of a fresh TPhoneEntry. Only
// type 4 records name their own device; the others take the caller's, and null gives an empty one.
// Names, user ids and passwords are converted from the OEM character set, while numbers and file
// names are copied as they are.
TPhoneEntry ConvertDosRecord(int type, const uint8_t* r, size_t size, const char* device) {
    TPhoneEntry e;
    if (type < 1 || type > 4)
        return e;
    const TDosLayout& l = kLayouts[type - 1];
    Store(e.SYSTEMNAME, Counted(r, size, l.name), true);
    if (type == 4) {
        for (int n = 0; n < kPhoneNumbers; ++n)
            Store(e.NUMBER[n], Counted(r, size, 28 + 20 * n), false);
        e.RETRIES = int32_t(Get16(r, size, 128));
        Store(e.USERID, Counted(r, size, 130), true);
        Store(e.MEMOFILE, Counted(r, size, 187), false);
        const std::string dev = Counted(r, size, 245);
        Store(e.DEVICE,
              dev == "**Current Device**"   ? std::string("-Current-")
              : dev == "**Default Device**" ? std::string("-Default-")
                                            : dev,
              false);
        e.LASTTIME = int32_t(Get32(r, size, 270));
        e.FAXONLY = Get8(r, size, 278);
        Store(e.RIPICONDIR, Counted(r, size, 281), false);
    } else {
        Store(e.NUMBER[0], Counted(r, size, l.number), false);
        Store(e.DEVICE, device ? device : "", false);
    }
    Store(e.PASSWORD, Counted(r, size, l.password), true);
    Store(e.SCRIPTFILE, Counted(r, size, l.script), false);

    // strchr also finds the terminating zero, so a zero byte must be ruled out first or it would
    // become protocol 10. A letter the type does not know leaves PROTOCOL unchanged.
    const char letter = char(Get8(r, size, size_t(l.protocol)));
    if (letter && std::strchr(l.protocols, letter))
        e.PROTOCOL = int16_t(std::strchr(kProtocolLetters, letter) - kProtocolLetters);
    e.EMULATION = kDefaultEmulation;
    if (l.emulation >= 0) {
        const uint8_t code = Get8(r, size, size_t(l.emulation));
        if (type == 3 && code < std::size(kEmulations5))
            e.EMULATION = kEmulations5[code];
        else if (type == 4 && code < std::size(kEmulationsPro))
            e.EMULATION = kEmulationsPro[code];
    }
    if (l.date >= 0)
        e.LASTDATE = kDosDateBase + int32_t(Get16(r, size, size_t(l.date)));
    return e;
}

int ConvertPhonebook(TFonConvertHost& host, const std::string& source, const std::string& target,
                     const char* device, int append) {
    const int type = DetectPhonebookType(host, source);
    if (type == 0) {
        host.Error(Message(kStrNotAPhonebook));
        return 0;
    }

    // The records to convert.
    std::string data;
    if (!hostfs::ReadWholeFile(source, data)) {
        host.Error(Message(kStrNoInput));
        return 0;
    }
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(data.data());
    const size_t recordSize =
        type <= 2 ? kFon4RecordSize : (type == 3 ? kFon5RecordSize : kFonProRecordSize);
    std::vector<TPhoneEntry> entries;
    // Type 4 begins with a header record, which is skipped. A partial record at the end is
    // ignored.
    for (size_t at = type == 4 ? kFonProRecordSize : 0; at + recordSize <= data.size();
         at += recordSize)
        if (DosRecordUsed(type, bytes + at, recordSize))
            entries.push_back(ConvertDosRecord(type, bytes + at, recordSize, device));

    // An existing phonebook is replaced or appended to only when the user says so.
    bool appending = false;
    TPhoneBookHeader header = NewPhoneBookHeader("ZevlinPro\\Win");
    int16_t index[kMaxPhoneEntries];
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index[i] = FreeIndexValue(i);
    const hostfs::TFileStamp stamp = hostfs::FileStamp(target);
    if (stamp.exists) {
        switch (host.AskExisting(target, append != 0)) {
        case TExistingTarget::kCancel:
            return 0;
        case TExistingTarget::kReplace:
            break;
        case TExistingTarget::kAppend:
            appending = true;
            break;
        }
    }

    std::FILE* out = nullptr;
    std::string written = target; // the file the entries go to
    int existing = 0;
    if (appending) {
        out = hostfs::OpenPrivateStream(target, "r+b");
        if (!out) {
            host.Error(Message(kStrNoOutput));
            return 0;
        }
        uint8_t raw[2 * kMaxPhoneEntries];
        if (!ReadAll(out, 0, &header, sizeof header) ||
            !ReadAll(out, kPhoneIndexOffset, raw, sizeof raw)) {
            std::fclose(out);
            host.Error(Message(kStrBadTarget));
            return 0;
        }
        DecodeIndex(raw, index);
        if (CheckPhoneBookIndex(header, index) != TPhoneBookFault::None) {
            std::fclose(out);
            host.Error(Message(kStrBadTarget));
            return 0;
        }
        existing = IndexCount(index);
    }
    // Checked before anything is written, so a book without enough room stays unchanged.
    if (existing + int(entries.size()) > kMaxPhoneEntries) {
        if (out)
            std::fclose(out);
        char text[256];
        std::snprintf(text, sizeof text, LoadResString(kStrTooMany), existing + int(entries.size()),
                      kMaxPhoneEntries);
        host.Error(text);
        return 0;
    }
    if (!appending) {
        // A new file is written beside the target and renamed over it when whole.
        written = hostfs::DirectoryPart(target) + "." + hostfs::FileNamePart(target) + ".new";
        std::remove(written.c_str()); // a leftover of a conversion that was cut short
        // The x mode refuses a file that already exists, which is why a leftover has to be removed
        // first.
        out = hostfs::OpenPrivateStream(written, "w+bx");
        if (!out) {
            host.Error(Message(kStrNoOutput));
            return 0;
        }
    }

    // Begin and End frame only the writing; the earlier exits return without calling either.
    host.Begin(source, target, RecordLabel(type, appending));
    // The records first, then the index that names them: a failure leaves the old index.
    bool ok = appending || WriteAll(out, 0, &header, sizeof header);
    // Three entries report 0, 33 and 66, and 100 follows after the index. With no entries the loop
    // is skipped and the conversion can still succeed.
    for (size_t k = 0; ok && k < entries.size(); ++k) {
        host.Progress(int(k * 100 / entries.size()));
        const int position = existing + int(k);
        // A free index place holds its record's number negated. With -7 there, the entry goes to
        // record 7, six entries past the start of the records, and the place becomes 7.
        const int record = -index[position];
        ok = WriteAll(out, kPhoneRecordsOffset + long(record - 1) * long(kPhoneEntrySize),
                      static_cast<const TPhoneEntryBase*>(&entries[k]), kPhoneEntrySize);
        index[position] = int16_t(record);
    }
    uint8_t raw[2 * kMaxPhoneEntries];
    EncodeIndex(index, raw);
    // The sync comes before the rename, so a new book does not replace the target until its data
    // has been flushed successfully.
    ok = ok && WriteAll(out, kPhoneIndexOffset, raw, sizeof raw) && hostfs::SyncStream(out);
    // fclose and rename can change errno, so the earlier cause is kept for the message.
    const int saved = errno;
    // fclose runs even after a failure, and its own result counts because buffered data may be
    // written only then.
    ok = std::fclose(out) == 0 && ok;
    if (ok && !appending && std::rename(written.c_str(), target.c_str()) != 0)
        ok = false;
    host.Progress(100);
    host.End();
    if (!ok) {
        if (!appending)
            std::remove(written.c_str());
        host.Error(Message(kStrWriteFailed, std::strerror(saved ? saved : errno)));
        return 0;
    }
    return 1;
}
