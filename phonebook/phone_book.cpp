/*
 * Keeps a phonebook file of a header, an index and fixed-size records in step with its group, icon
 * and fax files. A position leads through index_ to a record number counted from 1, which is one
 * more than its slot in the file and in cache_; index places from count_ on hold the numbers of
 * free records, negated. Opening checks the index and the used records, and later edits go to the
 * file as they are made. Group members are positions, so inserting, deleting and sorting must also
 * update groups_. Fail builds the text in error_, and FailWrite sets writeFailed_ as well.
 */
#include "phonebook/phone_book.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <vector>

#include "app/connection.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/file_stream.h"
#include "platform/sys/host_files.h"

namespace {

// The order matters: Fail treats 9501 to 9505 as reasons to be placed inside the text of 9500, and
// the rest as whole messages.
constexpr uint16_t kStrDamaged = 9500;
constexpr uint16_t kStrTooShort = 9501;
constexpr uint16_t kStrBadIndex = 9502;
constexpr uint16_t kStrBadFieldList = 9503;
constexpr uint16_t kStrNoTextEnd = 9504;
constexpr uint16_t kStrPastEnd = 9505;
constexpr uint16_t kStrWriteFailed = 9506;
constexpr uint16_t kStrReadFailed = 9507;
constexpr uint16_t kStrCreateFailed = 9508;
constexpr uint16_t kStrCompanionFailed = 9509;

// Taking the array by reference gives N the field's full size, so the search for the zero stops at
// the end of the field.
template <size_t N> bool Ends(const char (&field)[N]) {
    return std::memchr(field, 0, N) != nullptr;
}

// The extension of a companion file in the case the .phn's extension has.
std::string Companion(const std::string& phn, const char* lower) {
    // The first letter of the given extension decides: BOOK.PHN leads to BOOK.GRP and book.phn to
    // book.grp. Characters that are not letters, as in $$$, stay as they are.
    std::string ext = lower;
    const std::string given = hostfs::ExtensionPart(phn);
    if (!given.empty() && given[0] >= 'A' && given[0] <= 'Z')
        for (char& c : ext)
            if (c >= 'a' && c <= 'z')
                c = char(c - 'a' + 'A');
    return hostfs::ForceExtension(phn, ext);
}

std::string SystemText() {
    return std::strerror(errno);
}

} // namespace

uint16_t PhoneBookIndexProblem(const TPhoneBookHeader& header, const int16_t* index) {
    switch (CheckPhoneBookIndex(header, index)) {
    case TPhoneBookFault::None:
        return 0;
    case TPhoneBookFault::NoTextEnd:
        return kStrNoTextEnd;
    case TPhoneBookFault::BadFieldList:
        return kStrBadFieldList;
    case TPhoneBookFault::BadIndex:
        return kStrBadIndex;
    }
    // Reached for a value outside the listed cases, which then counts as a bad index instead of
    // passing as 0.
    return kStrBadIndex;
}

uint16_t CheckPhoneEntry(const TPhoneEntry& e) {
    bool ok = Ends(e.SYSTEMNAME) && Ends(e.USERID) && Ends(e.PASSWORD) && Ends(e.MEMOFILE) &&
              Ends(e.SCRIPTFILE) && Ends(e.MACROFILE) && Ends(e.RIPICONDIR) && Ends(e.DEVICE) &&
              Ends(e.ICONFILE);
    for (const auto& number : e.NUMBER)
        ok = ok && Ends(number);
    return ok ? 0 : kStrNoTextEnd;
}

TPhoneBook::TPhoneBook(TIconHandle defaultIcon) : defaultIcon_(std::move(defaultIcon)) {
    ResetState();
}

TPhoneBook::~TPhoneBook() {
    Close();
}

// Leaves file_, groups_ and error_ alone, so the caller closes the files itself. It also clears
// the file name, which is why Fail has to run before it.
void TPhoneBook::ResetState() {
    header_ = NewPhoneBookHeader();
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index_[size_t(i)] = FreeIndexValue(i);
    for (auto& e : cache_)
        e.reset();
    count_ = 0;
    fileName_.clear();
    tags_ = TPhoneGroup();
    icons_.reset();
    fax_.reset();
}

// For 9504 the message is 9500 with the text of 9504 as its detail, and detail is not used; 9506
// is formatted directly with detail. The result is false, so int methods can return it as 0.
bool TPhoneBook::Fail(uint16_t messageId, const std::string& detail) {
    const std::string name = fileName_.empty() ? std::string("?") : fileName_;
    if (messageId >= kStrTooShort && messageId <= kStrPastEnd)
        error_ = FormatResString(kStrDamaged, name, LoadResString(messageId));
    else
        error_ = FormatResString(messageId, name, detail);
    return false;
}

// Call it right after the failed operation, because the text comes from errno.
bool TPhoneBook::FailWrite() {
    writeFailed_ = true;
    return Fail(kStrWriteFailed, SystemText());
}

// False when no file is open, which is how the read and write methods fail on a closed book. It
// also does the repositioning that C demands between reading and writing one stream.
bool TPhoneBook::Seek(long offset) {
    return file_ && std::fseek(file_, offset, SEEK_SET) == 0;
}

// Writes just the header, since index and records were written as they changed. The stream is
// closed even when that write fails, and an error from fclose is reported if the header went well,
// so the first message survives. With no file open the result is 1.
int TPhoneBook::Close() {
    bool ok = true;
    if (file_) {
        ok = WriteHeader() == 1;
        if (std::fclose(file_) != 0 && ok)
            ok = FailWrite();
        file_ = nullptr;
    }
    groups_.Close();
    ResetState();
    return ok ? 1 : 0;
}

int TPhoneBook::OpenPhoneBook(const std::string& name) {
    Close();
    error_.clear();
    writeFailed_ = false;
    std::string path = hostfs::EqualsIgnoringCase(hostfs::ExtensionPart(name), "phn")
                           ? name
                           : hostfs::ForceExtension(name, "phn");
    std::error_code ec;
    // The absolute path is kept because PackPhoneBook later builds its temporary file and rename
    // from fileName_, which must not depend on the current directory by then.
    const std::string full = std::filesystem::absolute(path, ec).lexically_normal().string();
    if (!ec)
        path = full;
    fileName_ = path;

    bool isNew = false;
    if (!hostfs::FileExists(path)) {
        // A new file gets a header and an index of free places, then is closed and reopened below,
        // so it passes the same checks as an existing one.
        std::FILE* created = hostfs::OpenPrivateStream(path, "w+b");
        if (!created)
            return Fail(kStrCreateFailed, SystemText()), ResetState(), 0;
        const TPhoneBookHeader h = NewPhoneBookHeader();
        bool ok = std::fwrite(&h, sizeof h, 1, created) == 1;
        for (int i = 0; ok && i < kMaxPhoneEntries; ++i) {
            const int16_t v = FreeIndexValue(i);
            ok = std::fwrite(&v, 2, 1, created) == 1;
        }
        // The sync stands first so that it runs even after a failed write. errno is saved next, as
        // fclose may change it before the message is built.
        ok = hostfs::SyncStream(created) && ok;
        const int saved = errno;
        ok = std::fclose(created) == 0 && ok;
        if (!ok) {
            errno = saved;
            Fail(kStrCreateFailed, SystemText());
            std::remove(path.c_str());
            ResetState();
            return 0;
        }
        isNew = true;
    }
    file_ = hostfs::OpenPrivateStream(path, "r+b");
    if (!file_)
        return Fail(kStrReadFailed, SystemText()), ResetState(), 0;

    // Closes the stream directly and not through Close, which would write a header into a file
    // that was just refused. The message comes first, while fileName_ is still set.
    auto refuse = [&](uint16_t why) {
        Fail(why);
        std::fclose(file_);
        file_ = nullptr;
        ResetState();
        return 0;
    };
    const int64_t length = hostfs::FileStamp(path).size;
    if (length < kPhoneRecordsOffset)
        return refuse(kStrTooShort);
    if (!ReadHeader() || !ReadIndex())
        return refuse(kStrReadFailed);
    if (uint16_t why = PhoneBookIndexProblem(header_, index_.data()))
        return refuse(why);
    // Every used record lies within the file and its texts end within their fields.
    for (int p = 0; p < count_; ++p) {
        // The index has passed its check by now. Record 3 is slot 2 and ends at
        // kPhoneRecordsOffset + 3 * kPhoneEntrySize, so that end must not lie past the file's
        // length.
        const int record = index_[size_t(p)];
        if (kPhoneRecordsOffset + int64_t(record) * int64_t(kPhoneEntrySize) > length)
            return refuse(kStrPastEnd);
        TPhoneEntry e;
        // Reads past the cache on purpose: Cached would turn a damaged record into an empty one
        // and hide the fault from this check.
        if (!ReadRecord(record - 1, e))
            return refuse(kStrReadFailed);
        if (uint16_t why = CheckPhoneEntry(e))
            return refuse(why);
    }

    if (!groups_.Open(Companion(path, "grp"))) {
        // A phonebook without its group file works on without groups.
    }
    icons_ = std::make_unique<TIconDatabase>(Companion(path, "icd"), defaultIcon_);
    fax_ = std::make_unique<TFaxDatabase>(Companion(path, "fax"));
    if (!icons_->Open() || !fax_->Open()) {
        const std::string why = !icons_->IsOpen() ? icons_->ErrorText() : fax_->ErrorText();
        Fail(kStrCompanionFailed, why);
        // Close writes the header and may replace error_ if that fails, so the real reason is put
        // aside and restored.
        const std::string keep = error_;
        Close();
        error_ = keep;
        return 0;
    }
    // Comes after the companions are open, because InsertEntry stores the icon and shifts the
    // groups. A new book thus starts with one default entry.
    if (isNew && InsertEntry(DefaultPhoneEntry(), 0) < 0) {
        const std::string keep = error_;
        Close();
        error_ = keep;
        return 0;
    }
    tags_.ClearMembers();
    return 1;
}

int TPhoneBook::ReadHeader() {
    if (!Seek(0))
        return 0;
    // Read into a local, so a short read leaves header_ unchanged.
    TPhoneBookHeader h;
    if (std::fread(&h, sizeof h, 1, file_) != 1)
        return 0;
    header_ = h;
    return 1;
}

int TPhoneBook::WriteHeader() {
    if (!file_)
        return 0;
    // Flushing here makes a full disk show up in this call and not at some later write.
    if (!Seek(0) || std::fwrite(&header_, sizeof header_, 1, file_) != 1 || std::fflush(file_) != 0)
        return FailWrite();
    return 1;
}

void TPhoneBook::ResetIndex(bool write) {
    count_ = 0;
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index_[size_t(i)] = FreeIndexValue(i);
    for (auto& e : cache_)
        e.reset();
    // The result is not passed on; a failure shows in writeFailed_ and error_.
    if (write)
        WriteIndex();
}

int TPhoneBook::ReadIndex() {
    if (!Seek(kPhoneIndexOffset))
        return 0;
    uint8_t raw[2 * kMaxPhoneEntries];
    if (std::fread(raw, sizeof raw, 1, file_) != 1)
        return 0;
    DecodeIndex(raw, index_.data());
    // The number of entries comes from the index itself, not from a field of the header.
    count_ = int16_t(IndexCount(index_.data()));
    return 1;
}

int TPhoneBook::WriteIndex() {
    uint8_t raw[2 * kMaxPhoneEntries];
    EncodeIndex(index_.data(), raw);
    if (!Seek(kPhoneIndexOffset) || std::fwrite(raw, sizeof raw, 1, file_) != 1 ||
        std::fflush(file_) != 0)
        return FailWrite();
    return 1;
}

// Slot counts from 0, one less than the record number in the index. The buffer is filled after a
// complete read, so failure leaves it alone.
int TPhoneBook::ReadRecord(int slot, TPhoneEntry& buffer) {
    if (slot < 0 || slot >= kMaxPhoneEntries ||
        !Seek(kPhoneRecordsOffset + long(slot) * long(kPhoneEntrySize)))
        return 0;
    TPhoneEntry e;
    if (std::fread(static_cast<TPhoneEntryBase*>(&e), kPhoneEntrySize, 1, file_) != 1)
        return 0;
    buffer = e;
    return 1;
}

int TPhoneBook::WriteRecord(int slot, const TPhoneEntry& buffer) {
    if (slot < 0 || slot >= kMaxPhoneEntries)
        return 0;
    if (!Seek(kPhoneRecordsOffset + long(slot) * long(kPhoneEntrySize)) ||
        std::fwrite(static_cast<const TPhoneEntryBase*>(&buffer), kPhoneEntrySize, 1, file_) != 1 ||
        std::fflush(file_) != 0)
        return FailWrite();
    return 1;
}

// Takes a record number counted from 1 and loads it at the first request. The cache owns the
// entry: the pointer ends when PutEntry, DeleteEntry, a pack or Close replaces or clears that
// slot.
TPhoneEntry* TPhoneBook::Cached(int record) {
    if (record < 1 || record > kMaxPhoneEntries)
        return nullptr;
    auto& slot = cache_[size_t(record - 1)];
    if (!slot) {
        slot = std::make_unique<TPhoneEntry>();
        if (ReadRecord(record - 1, *slot) && CheckPhoneEntry(*slot) != 0)
            *slot = TPhoneEntry(); // a record damaged since the open reads as empty
    }
    return slot.get();
}

TPhoneEntry* TPhoneBook::EntryAt(int position) {
    if (position < 0 || position >= count_)
        return nullptr;
    // With an index of 3, 1, -2 and two entries, position 0 gives record 3, held in cache slot 2;
    // position 2 was already refused.
    return Cached(index_[size_t(position)]);
}

int TPhoneBook::GetEntry(int position, TPhoneEntry& destination) {
    TPhoneEntry* e = EntryAt(position);
    if (!e)
        return 0;
    destination = *e;
    return 1;
}

void TPhoneBook::StoreIcon(TPhoneEntry& entry) {
    // Cleared first, so an entry copied from another never shares its icon record. The old record
    // is not freed here; a caller that owns one must delete it before this call.
    entry.ICONRECORD = 0;
    if (!icons_ || entry.ICONFILE[0] == '\0')
        return;
    const std::string file = ResolveIconFile(
        std::string(entry.ICONFILE, strnlen(entry.ICONFILE, sizeof entry.ICONFILE)));
    const std::string image = IconImageFromFile(file, entry.ICONID);
    if (image.empty())
        return;
    const int32_t id = icons_->AddImage(image);
    // AddImage reports failure as -1, while an entry marks having no stored icon with 0.
    entry.ICONRECORD = id > 0 ? id : 0;
}

void TPhoneBook::DeleteFax(TPhoneEntry& entry) {
    if (!fax_ || entry.FAXRECORD == 0)
        return;
    TFaxSendRecord fax;
    if (fax_->Read(fax, entry.FAXRECORD) && fax.rasterFile[0] && hostfs::FileExists(fax.rasterFile))
        std::remove(fax.rasterFile);
    fax_->Delete(entry.FAXRECORD);
    // Changes the entry in memory only; RemoveEntryFax saves it through PutEntry, and DeleteEntry
    // in the record it leaves behind.
    entry.FAXRECORD = 0;
}

int TPhoneBook::PutEntry(int position, const TPhoneEntry& entry) {
    if (position < 0 || position >= count_)
        return 0;
    const int record = index_[size_t(position)];
    auto& slot = cache_[size_t(record - 1)];
    // The entry must have been loaded before, by GetEntry or EntryAt, since the old icon fields
    // are compared below. Change a copy, not the cached entry, or the comparison finds no
    // difference.
    if (!slot)
        return 0;
    auto copy = std::make_unique<TPhoneEntry>(entry);
    if (!hostfs::EqualsIgnoringCase(
            std::string_view(copy->ICONFILE, strnlen(copy->ICONFILE, 80)),
            std::string_view(slot->ICONFILE, strnlen(slot->ICONFILE, 80))) ||
        copy->ICONID != slot->ICONID) {
        // The old image is freed when the file name, ignoring case, or the icon number differs;
        // otherwise the copy keeps the ICONRECORD it came with.
        if (icons_ && slot->ICONRECORD > 0)
            icons_->DeleteIcon(slot->ICONRECORD);
        StoreIcon(*copy);
    }
    slot = std::move(copy);
    return WriteRecord(record - 1, *slot);
}

int TPhoneBook::InsertEntry(const TPhoneEntry& entry, int position) {
    if (!file_)
        return -1;
    // A position outside the list means append.
    if (position < 0 || position > count_)
        position = count_;
    if (count_ >= kMaxPhoneEntries)
        return -1;
    // With an index of 3, 1, -2 and two entries, inserting at 0 takes free record 2 and gives 2,
    // 3, 1. The result is then 1, the record's slot and not its position.
    const int record = -index_[size_t(count_)];
    const auto saved = index_;
    std::copy_backward(index_.begin() + position, index_.begin() + count_,
                       index_.begin() + count_ + 1);
    index_[size_t(position)] = int16_t(record);
    ++count_;
    auto copy = std::make_unique<TPhoneEntry>(entry);
    StoreIcon(*copy);
    // The record first: an index naming a record that was never written would be damage.
    if (!WriteRecord(record - 1, *copy) || !WriteIndex()) {
        if (icons_ && copy->ICONRECORD > 0)
            icons_->DeleteIcon(copy->ICONRECORD);
        // The index may be partly on disk, so the saved one is written again, and the image stored
        // for the copy is released.
        index_ = saved;
        --count_;
        WriteIndex();
        writeFailed_ = true;
        return -1;
    }
    cache_[size_t(record - 1)] = std::move(copy);
    if (!groups_.InsertPositionInAll(position))
        FailWrite(); // the entry is in; its groups' members may not have moved
    return record - 1;
}

int TPhoneBook::DeleteEntry(int position) {
    TPhoneEntry* e = EntryAt(position);
    if (!e)
        return 0;
    const int record = index_[size_t(position)];
    if (icons_ && e->ICONRECORD > 0)
        icons_->DeleteIcon(e->ICONRECORD);
    // Cleared along with the fax record so that the stale record written below names no block that
    // has been freed.
    e->ICONRECORD = 0;
    DeleteFax(*e);
    // The stale record stays until a pack; its password does not.
    TPhoneEntry stale = *e;
    std::memset(stale.PASSWORD, 0, sizeof stale.PASSWORD);
    const bool wrote = WriteRecord(record - 1, stale) == 1;
    std::memset(e->PASSWORD, 0, sizeof e->PASSWORD);
    cache_[size_t(record - 1)].reset();
    // Deleting position 1 from 2, 3, 1 gives 2, 1, -3: the freed number lands in the first free
    // place, and the next insert takes it.
    std::copy(index_.begin() + position + 1, index_.begin() + count_, index_.begin() + position);
    --count_;
    index_[size_t(count_)] = int16_t(-record);
    const bool indexed = WriteIndex() == 1;
    // Runs even if an earlier write failed; the results are combined at the end so that no step is
    // skipped.
    const bool grouped = groups_.RemovePositionInAll(position) == 1 || FailWrite();
    return wrote && indexed && grouped ? 1 : 0;
}

int TPhoneBook::RemoveEntryFax(int position) {
    TPhoneEntry* e = EntryAt(position);
    if (!e)
        return 0;
    // Works on a copy because PutEntry replaces the cached entry; EntryAt above has loaded it, as
    // PutEntry requires.
    TPhoneEntry copy = *e;
    DeleteFax(copy);
    return PutEntry(position, copy);
}

int TPhoneBook::SortPhoneBook(const int16_t* fields, int fieldCount, int ascending) {
    if (!file_ || fieldCount < 0)
        return 0;
    // The old order is needed by RemapAll, which gets both indexes to move the group members.
    // Records stay where they are in the file.
    const auto old = index_;
    std::vector<int16_t> list(fields, fields + std::min(fieldCount, kSortFields));
    // The comparison reads cache_ directly, so each used record has to be loaded before the sort
    // starts.
    for (int p = 0; p < count_; ++p)
        Cached(index_[size_t(p)]);
    auto compare = [&](int16_t ra, int16_t rb) {
        const TPhoneEntry& a = *cache_[size_t(ra - 1)];
        const TPhoneEntry& b = *cache_[size_t(rb - 1)];
        for (int16_t f : list) {
            // The first differing field decides. Equal entries give false in both directions, as
            // std::sort requires; testing for not less when descending would break that.
            if (int c = CompareField(a, b, f))
                return ascending ? c < 0 : c > 0;
        }
        return false;
    };
    std::sort(index_.begin(), index_.begin() + count_, compare);
    if (!WriteIndex())
        return 0;
    if (!groups_.RemapAll(index_.data(), old.data(), count_))
        return FailWrite();
    return 1;
}

// Copies the used records in list order, so an index of 3, 1 becomes 1, 2 and the free records
// drop out. Positions do not change, which is why groups_ needs no update.
int TPhoneBook::PackPhoneBook() {
    if (!file_)
        return 0;
    const std::string temp = Companion(fileName_, "$$$");
    std::remove(temp.c_str()); // a leftover of a pack that was cut short
    // With x in the mode, a leftover that could not be removed makes the open fail instead of
    // being written over.
    std::FILE* out = hostfs::OpenPrivateStream(temp, "wbx");
    if (!out)
        return FailWrite();
    bool ok = std::fwrite(&header_, sizeof header_, 1, out) == 1;
    int16_t packed[kMaxPhoneEntries];
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        packed[i] = i < count_ ? int16_t(i + 1) : FreeIndexValue(i);
    uint8_t raw[2 * kMaxPhoneEntries];
    EncodeIndex(packed, raw);
    ok = ok && std::fwrite(raw, sizeof raw, 1, out) == 1;
    for (int p = 0; ok && p < count_; ++p) {
        const TPhoneEntry* e = EntryAt(p);
        ok = e && std::fwrite(static_cast<const TPhoneEntryBase*>(e), kPhoneEntrySize, 1, out) == 1;
    }
    ok = ok && hostfs::SyncStream(out);
    const int saved = errno;
    ok = std::fclose(out) == 0 && ok;
    if (!ok) {
        errno = saved;
        std::remove(temp.c_str());
        return FailWrite();
    }
    // The whole new file is on disk; the rename replaces the old one in one step.
    std::fflush(file_);
    // The old stream stays open until the rename has worked, so after a failure the book goes on
    // with its old file.
    if (std::rename(temp.c_str(), fileName_.c_str()) != 0) {
        const int why = errno;
        std::remove(temp.c_str());
        errno = why;
        return FailWrite();
    }
    std::fclose(file_);
    // Record numbers have changed, so cached entries would sit in the wrong slots. The stream must
    // be reopened too, because the old one still belongs to the replaced file.
    for (auto& e : cache_)
        e.reset();
    file_ = hostfs::OpenPrivateStream(fileName_, "r+b");
    if (!file_ || !ReadIndex()) {
        Fail(kStrReadFailed, SystemText());
        return 0;
    }
    return 1;
}

void TPhoneBook::TagMatching(TPhoneGroup& group, const char* text) {
    // Replaces the group's members and does not add to them; the members are list positions.
    group.ClearMembers();
    for (int p = 0; p < count_; ++p)
        if (const TPhoneEntry* e = EntryAt(p); e && EntryMatches(*e, text))
            group.AddMember(p);
}

// Tries the stored image, then a fresh one from the icon file, then the default. It may change
// ICONRECORD in the given entry without writing it, so saving is up to the caller. An entry with
// ICONRECORD 0 gets the default without a look at its icon file.
TIconHandle TPhoneBook::EntryIcon(TPhoneEntry& entry) {
    if (entry.ICONRECORD != 0 && icons_) {
        if (TIconHandle icon = icons_->LoadIcon(entry.ICONRECORD))
            return icon;
        if (entry.ICONFILE[0]) {
            icons_->DeleteIcon(entry.ICONRECORD); // an image that does not load is of no use
            StoreIcon(entry);
            if (entry.ICONRECORD != 0)
                if (TIconHandle icon = icons_->LoadIcon(entry.ICONRECORD))
                    return icon;
        }
        entry.ICONRECORD = 0;
    }
    return defaultIcon_;
}

int TPhoneBook::AddTransferCounts(int uploads, int downloads) {
    if (CurrentEntry() == -1)
        return 0;
    TPhoneEntry e;
    // GetEntry also loads the entry into the cache, without which PutEntry would return 0.
    if (!GetEntry(CurrentEntry(), e))
        return 0;
    e.UPLOADS += int32_t(uploads);
    e.DOWNLOADS += int32_t(downloads);
    return PutEntry(CurrentEntry(), e);
}

int16_t& CurrentEntry() {
    return CurrentEntryPosition();
}

namespace {
// Not owned: whoever sets it must keep the book alive, or set null before the book goes.
TPhoneBook* gProgramPhoneBook = nullptr;
}

TPhoneBook* ProgramPhoneBook() {
    return gProgramPhoneBook;
}

void SetProgramPhoneBook(TPhoneBook* book) {
    gProgramPhoneBook = book;
}

bool OpenDefaultPhoneBook(TPhoneBook& book) {
    if (book.IsOpen())
        return true;
    const std::string configured = FieldString(Settings().Config.DefaultPhonebook);
    // OpenPhoneBook creates a missing file, so a configured name that does not exist yet is made;
    // zvwin.phn is tried when no name is set or opening it fails.
    if (!configured.empty() && book.OpenPhoneBook(configured))
        return true;
    char path[4096];
    return JoinStartDir(path, "zvwin.phn") && book.OpenPhoneBook(path);
}
