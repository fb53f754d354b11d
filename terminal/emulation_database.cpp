/*
 * Converts emulation settings to packed bytes and back, and keeps them in a keyed record file.
 * Saving packs the record, fits its block to the length and writes it padded with zeros. Loading
 * unpacks the block into a temporary, which replaces the caller's record only after passing every
 * check; otherwise the caller gets the defaults. The packed bytes carry no field names, so packing
 * and unpacking must keep the same order. Two hooks shared by all loads hear of damage.
 */
#include "terminal/emulation_database.h"

#include <cstring>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "terminal/emulation_numbers.h"

namespace {

TEmulationDamageHook gDamageHook = nullptr;
TEmulationFileDamageHook gFileDamageHook = nullptr;
std::string gReportedFile; // the damaged file already told of

// Low byte first: 0x1234 is stored as 34 12. The cast to unsigned keeps the shift from dragging in
// the sign of a negative value.
void Put16(std::vector<uint8_t>& out, int16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(uint16_t(v) >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Copies at most field - 1 characters, so the NUL always lands inside the field length that the
// reader searches.
void PutString(std::vector<uint8_t>& out, const char* s, size_t field) {
    size_t n = strnlen(s, field - 1);
    out.insert(out.end(), s, s + n);
    out.push_back(0);
}
// An identity table costs one byte and any other table 257, the flag and then its 256 entries.
void PutTable(std::vector<uint8_t>& out, const uint8_t* table) {
    bool identity = true;
    for (int i = 0; i < 256; ++i)
        identity = identity && table[i] == i;
    out.push_back(identity ? 0 : 1);
    if (!identity)
        out.insert(out.end(), table, table + 256);
}

// Reads the packed fields in order; any field running past the end, or a string without
// its NUL inside its field, makes the record damaged.
class TReader {
public:
    TReader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool Bytes(void* dest, size_t count) {
        // pos_ never passes n_, so the subtraction cannot wrap. The first failure clears ok_ for
        // good, and later reads fail without moving on.
        if (!ok_ || n_ - pos_ < count)
            return ok_ = false;
        std::memcpy(dest, p_ + pos_, count);
        pos_ += count;
        return true;
    }
    // A little-endian field of the record, which is kept little-endian in memory too.
    bool Field(void* dest, size_t size) { return Bytes(dest, size); }
    bool String(char* dest, size_t field) {
        if (!ok_)
            return false;
        size_t left = n_ - pos_;
        // The search stops at the field length or the end of the data, whichever comes first, so
        // the copy below fits dest with its NUL. With no bytes left nothing is found and the
        // record fails.
        const void* nul = std::memchr(p_ + pos_, 0, std::min(left, field));
        if (!nul)
            return ok_ = false;
        size_t len = size_t(static_cast<const uint8_t*>(nul) - (p_ + pos_));
        std::memcpy(dest, p_ + pos_, len + 1);
        pos_ += len + 1;
        return true;
    }
    bool Table(uint8_t* table) {
        uint8_t flag = 0;
        if (!Bytes(&flag, 1))
            return false;
        // Flag 0 has no table bytes after it, so the identity is rebuilt here; any other value
        // means that 256 entries follow.
        if (flag == 0) {
            for (int i = 0; i < 256; ++i)
                table[i] = uint8_t(i);
            return true;
        }
        return Bytes(table, 256);
    }
    // Only zero bytes (the rest of the record's block) follow the record.
    bool AtEnd() const {
        if (!ok_)
            return false;
        for (size_t i = pos_; i < n_; ++i)
            if (p_[i] != 0)
                return false;
        return true;
    }
    bool Ok() const { return ok_; }

private:
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Low byte first, so number 258 becomes the bytes 2, 1.
std::vector<uint8_t> KeyOf(int number) {
    return {uint8_t(number), uint8_t(uint16_t(number) >> 8)};
}

std::string DatabasePath() {
    char path[1024];
    if (!StartDir().empty() && JoinStartDir(path, kEmulationDatabaseName))
        return path;
    return kEmulationDatabaseName;
}

} // namespace

// Changing the order or width of a field here needs the same change in UnpackEmulationSettings,
// and makes records already stored unreadable or wrongly read.
std::vector<uint8_t> PackEmulationSettings(const EmulationType& r) {
    std::vector<uint8_t> out;
    out.reserve(size_t(kMaxPackedEmulationRecord));
    for (int16_t v : {r.StrictColor, r.LineWrap, r.DisplayNulls, r.DestructiveBackspace,
                      r.AddLfToCr, r.StripHighBit})
        Put16(out, v);
    Put32(out, uint32_t(r.ScreenHeight));
    Put16(out, r.ScreenWidth);
    Put16(out, r.EnquiryMode);
    PutString(out, r.Answerback, sizeof r.Answerback);
    for (int16_t v : {r.F10Mapped, r.F10Menu, r.NumLockMapped, r.NumLockKeypadToggle})
        Put16(out, v);
    // The font goes out as its raw memory bytes, so the layout of that structure is part of the
    // stored format.
    const uint8_t* font = reinterpret_cast<const uint8_t*>(&r.Font);
    out.insert(out.end(), font, font + sizeof r.Font);
    Put32(out, r.Foreground);
    Put32(out, r.Background);
    PutTable(out, r.IncomingXlate);
    PutTable(out, r.OutgoingXlate);
    for (int k = 0; k < kMappableKeys; ++k)
        for (int s = 0; s < kKeyShiftStates; ++s)
            PutString(out, r.KeyMap[k][s], kKeyStringSize);
    return out;
}

bool UnpackEmulationSettings(const uint8_t* bytes, size_t count, EmulationType& r, int number) {
    EmulationType t;
    // Zeroed because the checks below look at the fields even when a short record left some of
    // them unread.
    std::memset(&t, 0, sizeof t);
    TReader in(bytes, count);
    // The chain stops at the first field that fails. Its result is not needed, since the reader
    // remembers the failure and AtEnd then answers false.
    in.Field(&t.StrictColor, sizeof t.StrictColor) && in.Field(&t.LineWrap, sizeof t.LineWrap) &&
        in.Field(&t.DisplayNulls, sizeof t.DisplayNulls) &&
        in.Field(&t.DestructiveBackspace, sizeof t.DestructiveBackspace) &&
        in.Field(&t.AddLfToCr, sizeof t.AddLfToCr) &&
        in.Field(&t.StripHighBit, sizeof t.StripHighBit) &&
        in.Field(&t.ScreenHeight, sizeof t.ScreenHeight) &&
        in.Field(&t.ScreenWidth, sizeof t.ScreenWidth) &&
        in.Field(&t.EnquiryMode, sizeof t.EnquiryMode) &&
        in.String(t.Answerback, sizeof t.Answerback) &&
        in.Field(&t.F10Mapped, sizeof t.F10Mapped) && in.Field(&t.F10Menu, sizeof t.F10Menu) &&
        in.Field(&t.NumLockMapped, sizeof t.NumLockMapped) &&
        in.Field(&t.NumLockKeypadToggle, sizeof t.NumLockKeypadToggle) &&
        in.Bytes(&t.Font, sizeof t.Font) && in.Field(&t.Foreground, sizeof t.Foreground) &&
        in.Field(&t.Background, sizeof t.Background) && in.Table(t.IncomingXlate) &&
        in.Table(t.OutgoingXlate);
    for (int k = 0; k < kMappableKeys && in.Ok(); ++k)
        for (int s = 0; s < kKeyShiftStates && in.Ok(); ++s)
            in.String(t.KeyMap[k][s], kKeyStringSize);
    // Values the screen and the enquiry handling rely on.
    bool sane = t.ScreenHeight >= 1 && t.ScreenHeight <= 50 &&
                (t.ScreenWidth == 80 || t.ScreenWidth == 132) && t.EnquiryMode >= 0 &&
                t.EnquiryMode <= 2 && IsStoredColour(t.Foreground) && IsStoredColour(t.Background);
    // A record can be complete and still be turned down: 50 rows by 132 columns passes, 51 rows or
    // 100 columns does not.
    if (!in.AtEnd() || !sane) {
        SetDefaultEmulationSettings(r, number);
        return false;
    }
    // The font was copied as raw bytes, so nothing so far has ensured that its face name ends in a
    // NUL.
    t.Font.FaceName[sizeof t.Font.FaceName - 1] = 0;
    r = t;
    return true;
}

TEmulationDatabase::TEmulationDatabase(std::string path)
    : TAbsSimpleDatabase(path.empty() ? DatabasePath() : std::move(path), 256, 2) {}

bool TEmulationDatabase::Open() {
    if (!TAbsSimpleDatabase::Open())
        return false;
    // Only a file without records is filled. A number missing from a file that has others is not
    // added here; Read answers it with the defaults.
    if (Count() == 0) {
        EmulationType r;
        for (int n = 0; n < kEmulationCount; ++n) {
            SetDefaultEmulationSettings(r, n);
            if (!Write(n, r))
                return false;
        }
    }
    return true;
}

// Fills r on every path, so the result tells where the settings came from, not whether there are
// any.
TEmulationRead TEmulationDatabase::Read(int number, EmulationType& r) {
    std::vector<uint8_t> key = KeyOf(number);
    int32_t size = RecordSize(key.data());
    if (size < 0) {
        SetDefaultEmulationSettings(r, number);
        return TEmulationRead::Absent;
    }
    std::vector<uint8_t> buffer(size_t(std::max(size, 0)));
    // The size is checked before the data is read, so an empty or oversized record counts as
    // damaged without being unpacked.
    if (size == 0 || size > kMaxPackedEmulationRecord ||
        !TAbsSimpleDatabase::Read(key.data(), buffer.data(), size)) {
        SetDefaultEmulationSettings(r, number);
        return TEmulationRead::Damaged;
    }
    return UnpackEmulationSettings(buffer.data(), buffer.size(), r, number)
               ? TEmulationRead::Read
               : TEmulationRead::Damaged;
}

bool TEmulationDatabase::Write(int number, const EmulationType& r) {
    std::vector<uint8_t> packed = PackEmulationSettings(r);
    std::vector<uint8_t> key = KeyOf(number);
    int32_t length = int32_t(packed.size());
    // A negative size means no record under this key yet, so one is inserted; an existing one is
    // resized to the new length.
    if (RecordSize(key.data()) < 0) {
        if (!Insert(key.data(), length))
            return false;
    } else if (!Resize(key.data(), length)) {
        return false;
    }
    // A block may be longer than the record: the bytes after it are zero.
    int32_t block = RecordSize(key.data());
    // Unpacking accepts only zeros after the last field, so leftovers of a longer earlier record
    // would make this one count as damaged. A 700-byte record in a 768-byte block gets 68 zeros.
    packed.resize(size_t(std::max(block, length)), 0);
    return TAbsSimpleDatabase::Write(key.data(), packed.data(), int32_t(packed.size())) && Flush();
}

TEmulationRead LoadEmulationSettings(int number, EmulationType& r) {
    TEmulationDatabase db;
    if (!db.Open()) {
        SetDefaultEmulationSettings(r, number);
        // A file that is there but cannot be used still holds the user's settings: it is
        // kept, and the user hears of it once.
        if (!hostfs::FileExists(db.FileName()))
            return TEmulationRead::Absent;
        if (gFileDamageHook && gReportedFile != db.FileName()) {
            // Noted before the hook runs, so a load made from inside the hook does not report the
            // same file again.
            gReportedFile = db.FileName();
            gFileDamageHook(db.FileName(), db.ErrorText());
        }
        return TEmulationRead::FileDamaged;
    }
    TEmulationRead result = db.Read(number, r);
    // Unlike a damaged file, a damaged record is reported on each load that meets it.
    if (result == TEmulationRead::Damaged && gDamageHook)
        gDamageHook(db.FileName(), number);
    return result;
}

bool SaveEmulationSettings(int number, const EmulationType& r, std::string* error) {
    TEmulationDatabase db;
    // On a file with no records, Open first stores the defaults of all emulations, and the write
    // then replaces the one for this number.
    bool ok = db.Open() && db.Write(number, r);
    if (!ok && error)
        *error = db.ErrorText();
    return ok;
}

void SetEmulationDamageHook(TEmulationDamageHook hook) {
    gDamageHook = hook;
}

void SetEmulationFileDamageHook(TEmulationFileDamageHook hook) {
    gFileDamageHook = hook;
    gReportedFile.clear();
}
