// The phonebook file: a new book, insert, delete and reuse of records, sort with the
// groups following, pack, the refusal of damaged files, owner-only files and reported
// write failures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/settings.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs one TPhoneBook through real files in a scratch folder and compares what it reports with the
// bytes on disk. A book is a header, an index with one value for each display position, and
// records of 672 bytes. A positive index value is a record number counted from 1, a negative one
// marks a free record, and the used positions come first. Display order therefore changes without
// moving records, until a pack rewrites them in that order. Groups and tags hold positions, so
// they have to follow such changes, while icons and fax jobs live in companion files and are
// reached through record numbers in the entry.
constexpr int64_t kEmptyBookSize = 109 + 8192;

// The mask limits the comparison to the nine permission bits, which must be exactly read and write
// for the owner; an execute bit would fail as well.
bool OwnerOnly(const std::string& path) {
    return (fs::status(path).permissions() & fs::perms::all) ==
           (fs::perms::owner_read | fs::perms::owner_write);
}

// Relies on a new TPhoneEntry being all zero: strncpy stops one byte short of the field, and that
// last zero byte ends the text.
TPhoneEntry Named(const std::string& name, const char* password = "") {
    TPhoneEntry e;
    std::strncpy(e.SYSTEMNAME, name.c_str(), sizeof e.SYSTEMNAME - 1);
    std::strncpy(e.PASSWORD, password, sizeof e.PASSWORD - 1);
    e.EMULATION = 2;
    return e;
}

// EntryAt gives null from Count() on, so the loop bound is what makes the dereference valid.
std::vector<std::string> Names(TPhoneBook& book) {
    std::vector<std::string> names;
    for (int p = 0; p < book.Count(); ++p)
        names.push_back(book.EntryAt(p)->SYSTEMNAME);
    return names;
}

class PhoneBookTest : public ::testing::Test {
protected:
    // The default entry of a new book takes its icon from the data folder, so the folder has to be
    // set before a book is created. It is global, hence the reset in TearDown.
    void SetUp() override { SetProgramDataFolder(ZV_DATA_DIR); }
    void TearDown() override { SetProgramDataFolder(""); }

    // A book holding the names, in this order, without the default entry.
    void Make(const std::vector<std::string>& names) {
        ASSERT_EQ(book_.OpenPhoneBook(dir_.File("book")), 1) << book_.ErrorText();
        // A new book comes with one entry. Deleting it also frees its record, which a later insert
        // can use again.
        ASSERT_EQ(book_.DeleteEntry(0), 1);
        // Inserting at Count() appends, so positions match the order of the list. A result of 0 or
        // more is the record used, and -1 means refusal or failure.
        for (const std::string& n : names)
            ASSERT_GE(book_.InsertEntry(Named(n), book_.Count()), 0);
    }
    std::string Phn() const { return dir_.File("book.phn"); }

    // Declared before book_ and so destroyed after it: the book goes while its folder still
    // exists.
    TScratchDir dir_;
    TPhoneBook book_;
};

TEST_F(PhoneBookTest, NewBookHasTheDefaultEntryAndIsOwnerOnly) {
    ASSERT_EQ(book_.OpenPhoneBook(dir_.File("fresh")), 1) << book_.ErrorText();
    EXPECT_EQ(book_.FileName(), dir_.File("fresh.phn"));
    // The header takes 109 bytes and the index two bytes for each of 4096 positions, 8301
    // together; one record of 672 brings the file to 8973.
    EXPECT_EQ(hostfs::FileStamp(book_.FileName()).size, kEmptyBookSize + 672);
    EXPECT_TRUE(OwnerOnly(book_.FileName()));
    EXPECT_TRUE(hostfs::FileExists(dir_.File("fresh.grp")));
    EXPECT_TRUE(hostfs::FileExists(dir_.File("fresh.icd")));
    EXPECT_TRUE(hostfs::FileExists(dir_.File("fresh.fax")));
    ASSERT_EQ(book_.Count(), 1);
    TPhoneEntry* e = book_.EntryAt(0);
    ASSERT_NE(e, nullptr);
    EXPECT_STREQ(e->SYSTEMNAME, "Corvane Software BBS");
    // Its icon, group 1 of the icon library in the data folder, is stored in the icon file.
    EXPECT_GT(+e->ICONRECORD, 0);
    TIconHandle icon = book_.EntryIcon(*e);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);
    // Position 1 is the first one past the end of a book of one entry. Reading it gives null and
    // deleting it gives 0, with no change to the book.
    EXPECT_EQ(book_.EntryAt(1), nullptr);
    EXPECT_EQ(book_.DeleteEntry(1), 0);
    // The header: signature, version, no fields.
    const TPhoneBookHeader& h = book_.Header();
    EXPECT_STREQ(h.signature, "ZevlinProWin");
    EXPECT_STREQ(h.version, "1.00");
    EXPECT_EQ(+h.sortFields[0], -1);
}

TEST_F(PhoneBookTest, ANameWithAnyExtensionOpensThePhnFile) {
    ASSERT_EQ(book_.OpenPhoneBook(dir_.File("other.txt")), 1);
    EXPECT_EQ(book_.FileName(), dir_.File("other.phn"));
    book_.Close();
    ASSERT_EQ(book_.OpenPhoneBook(dir_.File("other.phn")), 1);
    EXPECT_EQ(book_.Count(), 1); // the same book, not a new one
}

TEST_F(PhoneBookTest, DeleteThenInsertReusesTheRecordAndZeroesTheOldPassword) {
    Make({"a", "b", "c", "d", "e"});
    book_.EntryAt(2); // read it
    // Index values count from 1 and InsertEntry's result from 0, so an index value of 3 is slot 2.
    const int slot = book_.Index()[2] - 1;
    // Taken before the delete; an unchanged length after the insert shows that the freed record
    // was used again and none was appended, which would add 672 bytes.
    const int64_t length = hostfs::FileStamp(Phn()).size;
    TPhoneEntry withPassword = Named("c", "hunter2");
    // Puts the password into the record first, so that its absence from the file later is the work
    // of the delete.
    ASSERT_EQ(book_.PutEntry(2, withPassword), 1);
    ASSERT_EQ(book_.DeleteEntry(2), 1);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "b", "d", "e"}));
    // The stale record keeps its bytes until a pack, but not the password.
    std::string file;
    ASSERT_TRUE(hostfs::ReadWholeFile(Phn(), file));
    EXPECT_EQ(file.find("hunter2"), std::string::npos);
    // The new entry is shown at position 1 but lies in the record that belonged to position 2:
    // position and record are independent.
    EXPECT_EQ(book_.InsertEntry(Named("new"), 1), slot);
    EXPECT_EQ(hostfs::FileStamp(Phn()).size, length);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "new", "b", "d", "e"}));
}

TEST_F(PhoneBookTest, InsertBeyondTheCountAppendsAndAFullBookRefuses) {
    Make({"a"});
    // A position past the end is brought back to the count, so 999 puts "z" at position 1.
    EXPECT_GE(book_.InsertEntry(Named("z"), 999), 0);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "z"}));
    while (book_.Count() < kMaxPhoneEntries)
        ASSERT_GE(book_.InsertEntry(Named("n"), book_.Count()), 0);
    EXPECT_EQ(book_.InsertEntry(Named("over"), 0), -1);
    // InsertEntry gives -1 both for a full book and for a failed write; WriteFailed tells the two
    // apart.
    EXPECT_FALSE(book_.WriteFailed());
    EXPECT_EQ(book_.Count(), kMaxPhoneEntries);
    book_.Close();
    // Reopening checks the index in its extreme state, with every position used and no free number
    // left.
    ASSERT_EQ(book_.OpenPhoneBook(Phn()), 1) << book_.ErrorText();
    EXPECT_EQ(book_.Count(), kMaxPhoneEntries);
}

TEST_F(PhoneBookTest, SortReversesAndTheGroupsFollow) {
    Make({"b", "d", "a", "c"});
    TPhoneGroup g;
    g.SetName("pair");
    g.AddMember(0); // b
    g.AddMember(1); // d
    ASSERT_EQ(book_.Groups().AddGroup(g), 1);
    const int16_t byName[] = {0};
    // Field 0 is the name and the last argument selects ascending order with 1, descending with 0.
    // Here b, d, a, c becomes a, b, c, d, so the members b and d move from positions 0 and 1 to 1
    // and 3.
    ASSERT_EQ(book_.SortPhoneBook(byName, 1, 1), 1);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "b", "c", "d"}));
    // Group names are found without regard to case. The call also overwrites g, so the checks
    // below see the stored members.
    ASSERT_EQ(book_.Groups().GetGroup("PAIR", g), 1);
    EXPECT_TRUE(g.IsMember(1) && g.IsMember(3));
    // The count shows that the old positions were cleared and not merely joined by the new ones.
    EXPECT_EQ(CountBits(g.members, kMaxPhoneEntries), 2);
    ASSERT_EQ(book_.SortPhoneBook(byName, 1, 0), 1);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"d", "c", "b", "a"}));
    ASSERT_EQ(book_.Groups().GetGroup("pair", g), 1);
    EXPECT_TRUE(g.IsMember(0) && g.IsMember(2));
    // Inserting and deleting shift the groups' members with the positions.
    ASSERT_GE(book_.InsertEntry(Named("e"), 0), 0);
    ASSERT_EQ(book_.Groups().GetGroup("pair", g), 1);
    EXPECT_TRUE(g.IsMember(1) && g.IsMember(3));
    ASSERT_EQ(book_.DeleteEntry(0), 1);
    ASSERT_EQ(book_.Groups().GetGroup("pair", g), 1);
    EXPECT_TRUE(g.IsMember(0) && g.IsMember(2));
}

TEST_F(PhoneBookTest, PackWritesTheRecordsInDisplayOrder) {
    Make({"a", "b", "c", "d"});
    ASSERT_EQ(book_.DeleteEntry(1), 1);
    const int16_t byName[] = {0};
    ASSERT_EQ(book_.SortPhoneBook(byName, 1, 0), 1); // d c a
    ASSERT_EQ(book_.PackPhoneBook(), 1) << book_.ErrorText();
    // The pack goes through this temporary file, which must not remain, and the packed book must
    // keep the owner-only permissions.
    EXPECT_FALSE(hostfs::FileExists(dir_.File("book.$$$")));
    EXPECT_TRUE(OwnerOnly(Phn()));
    // Three records are left, 8301 + 2016 = 10317 bytes; the deleted entry's record is gone from
    // the file.
    EXPECT_EQ(hostfs::FileStamp(Phn()).size, kEmptyBookSize + 3 * 672);
    // After a pack the index is regular again: 1, 2, 3 for the entries, then -4, -5 and so on for
    // the free positions. ASSERT stops at the first mismatch instead of reporting thousands.
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        ASSERT_EQ(book_.Index()[i], i < 3 ? i + 1 : -(i + 1)) << i;
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"d", "c", "a"}));
    // The records themselves lie in that order.
    TPhoneEntry e;
    // ReadRecord takes a record number counted from 0 and goes past the index, so it shows the
    // physical order.
    ASSERT_EQ(book_.ReadRecord(0, e), 1);
    EXPECT_STREQ(e.SYSTEMNAME, "d");
    ASSERT_EQ(book_.ReadRecord(2, e), 1);
    EXPECT_STREQ(e.SYSTEMNAME, "a");
}

TEST_F(PhoneBookTest, CloseResetsEverything) {
    Make({"a", "b"});
    book_.TagSet().AddMember(1);
    ASSERT_EQ(book_.Close(), 1);
    EXPECT_FALSE(book_.IsOpen());
    EXPECT_EQ(book_.Count(), 0);
    EXPECT_EQ(book_.FileName(), "");
    EXPECT_EQ(book_.EntryAt(0), nullptr);
    EXPECT_EQ(book_.IconFile(), nullptr);
    EXPECT_EQ(book_.TagSet().IsMember(1), 0);
    // The index falls back to its free state, in which position 0 holds -1.
    EXPECT_EQ(book_.Index()[0], -1);
    EXPECT_EQ(book_.InsertEntry(Named("x"), 0), -1);
    EXPECT_FALSE(book_.Groups().IsOpen());
}

TEST_F(PhoneBookTest, TransferCountsGoToTheCurrentEntry) {
    Make({"a", "b"});
    // The current entry is global and -1 means none. The call then returns 0 and its one upload is
    // dropped, which is why the total further down is 2 and not 3.
    CurrentEntry() = -1;
    EXPECT_EQ(book_.AddTransferCounts(1, 0), 0);
    CurrentEntry() = 1;
    EXPECT_EQ(book_.AddTransferCounts(2, 3), 1);
    CurrentEntry() = -1;
    // Closing and reopening shows that the counts reached the file and not just the copy in
    // memory.
    book_.Close();
    ASSERT_EQ(book_.OpenPhoneBook(Phn()), 1);
    EXPECT_EQ(+book_.EntryAt(1)->UPLOADS, 2);
    EXPECT_EQ(+book_.EntryAt(1)->DOWNLOADS, 3);
}

TEST_F(PhoneBookTest, TagMatchingMarksTheMatchingPositions) {
    Make({"Owl BBS", "Library", "bbs two"});
    TPhoneGroup tags;
    // The text is looked for anywhere in the entry and without regard to case, so "BBS" finds "bbs
    // two" too.
    book_.TagMatching(tags, "BBS");
    EXPECT_TRUE(tags.IsMember(0) && !tags.IsMember(1) && tags.IsMember(2));
}

// A good file of two entries whose bytes a fault then changes.
std::string GoodFile() {
    // Builds the file in memory in its layout on disk: header, encoded index, records. A fault can
    // then change single bytes at known offsets.
    TPhoneBookHeader h = NewPhoneBookHeader();
    std::string file(reinterpret_cast<const char*>(&h), sizeof h);
    int16_t index[kMaxPhoneEntries];
    // Positions 0 and 1 get records 1 and 2 and the others their own free value, so that each
    // number occurs once, as the open requires.
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index[i] = i < 2 ? int16_t(i + 1) : FreeIndexValue(i);
    uint8_t raw[2 * kMaxPhoneEntries];
    EncodeIndex(index, raw);
    file.append(reinterpret_cast<const char*>(raw), sizeof raw);
    for (const char* name : {"one", "two"}) {
        TPhoneEntry e = Named(name);
        // The 672 bytes of a record are those of the TPhoneEntryBase part, so the cast picks that
        // part of the entry.
        file.append(reinterpret_cast<const char*>(static_cast<TPhoneEntryBase*>(&e)), 672);
    }
    return file;
}

// Index values are stored low byte first from offset 109. For position 1 and 4097, which is
// 0x1001, byte 111 becomes 0x01 and byte 112 becomes 0x10. The cast to uint16_t gives negative
// values their two's complement bytes, so -3 is stored as FD FF.
void SetIndex(std::string& file, int position, int16_t value) {
    file[size_t(109 + 2 * position)] = char(uint8_t(value));
    file[size_t(110 + 2 * position)] = char(uint8_t(uint16_t(value) >> 8));
}

struct TFault {
    const char* what;
    std::function<void(std::string&)> damage;
    const char* reason; // what the message says
};

TEST_F(PhoneBookTest, DamagedFilesAreRefusedWithAMessage) {
    // The undamaged file has 8301 + 2 * 672 = 9645 bytes. Cutting 10 bytes leaves the second
    // record incomplete, and 5000 bytes end within the index. A free number of -3 at position 5
    // repeats the one position 2 holds. The texts without NUL fill their whole field, so nothing
    // would end a read of them.
    const std::vector<TFault> faults = {
        {"record number 0", [](std::string& f) { SetIndex(f, 0, 0); }, "index"},
        {"record number 4097", [](std::string& f) { SetIndex(f, 1, 4097); }, "index"},
        {"record named twice", [](std::string& f) { SetIndex(f, 1, 1); }, "index"},
        {"free number twice", [](std::string& f) { SetIndex(f, 5, -3); }, "index"},
        {"used after free", [](std::string& f) { SetIndex(f, 3, 4), SetIndex(f, 2, -4); }, "index"},
        {"sort field 17", [](std::string& f) { f[21] = 17; }, "field list"},
        {"print field -2", [](std::string& f) { f[55] = char(0xFE), f[56] = char(0xFF); },
         "field list"},
        {"signature without NUL", [](std::string& f) { std::memset(f.data(), 'Z', 14); }, "end"},
        {"version without NUL", [](std::string& f) { std::memset(f.data() + 14, '1', 5); }, "end"},
        {"name without NUL",
         [](std::string& f) { std::memset(f.data() + kPhoneRecordsOffset + 672, 'n', 28); }, "end"},
        {"device without NUL",
         [](std::string& f) { std::memset(f.data() + kPhoneRecordsOffset + 501, 'd', 21); }, "end"},
        {"record past the end", [](std::string& f) { f.resize(f.size() - 10); }, "beyond"},
        {"short of its index", [](std::string& f) { f.resize(5000); }, "shorter"},
        {"empty", [](std::string& f) { f.clear(); }, "shorter"},
    };
    // The fixture itself opens.
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("good.phn"), GoodFile()));
    ASSERT_EQ(book_.OpenPhoneBook(dir_.File("good.phn")), 1) << book_.ErrorText();
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"one", "two"}));
    book_.Close();
    for (const TFault& fault : faults) {
        // Each fault starts from a new good file, so a refusal can come only from that one change.
        std::string file = GoodFile();
        fault.damage(file);
        const std::string path = dir_.File("bad.phn");
        ASSERT_TRUE(hostfs::WriteFileAtomically(path, file));
        EXPECT_EQ(book_.OpenPhoneBook(path), 0) << fault.what;
        EXPECT_FALSE(book_.IsOpen()) << fault.what;
        EXPECT_EQ(book_.Count(), 0) << fault.what;
        EXPECT_NE(book_.ErrorText().find(fault.reason), std::string::npos)
            << fault.what << ": " << book_.ErrorText();
        EXPECT_NE(book_.ErrorText().find("bad.phn"), std::string::npos) << fault.what;
        // The damaged file is left as it was.
        std::string after;
        // Reading the file back shows that a refused open neither repairs nor rewrites it.
        ASSERT_TRUE(hostfs::ReadWholeFile(path, after));
        EXPECT_EQ(after, file) << fault.what;
    }
}

TEST_F(PhoneBookTest, ConvertedSignatureOpensToo) {
    std::string file = GoodFile();
    // With the backslash as one character the text has 13 characters, so 14 bytes cover the
    // signature field with its NUL.
    std::memcpy(file.data(), "ZevlinPro\\Win", 14);
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("conv.phn"), file));
    EXPECT_EQ(book_.OpenPhoneBook(dir_.File("conv.phn")), 1) << book_.ErrorText();
}

TEST_F(PhoneBookTest, AFailedWriteIsReportedAndChangesNothing) {
    Make({"a", "b"});
    const int64_t size = hostfs::FileStamp(Phn()).size;
    std::string before;
    ASSERT_TRUE(hostfs::ReadWholeFile(Phn(), before));
    {
        // With the limit at the present size, writes within the file still succeed and only growth
        // fails. The limit ends with the block, so the checks after it work normally.
        TFileSizeLimit limit{size_t(size)}; // no room for a third record
        EXPECT_EQ(book_.InsertEntry(Named("c"), 0), -1);
    }
    EXPECT_TRUE(book_.WriteFailed());
    EXPECT_NE(book_.ErrorText().find("could not be written"), std::string::npos);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "b"}));
    std::string after;
    ASSERT_TRUE(hostfs::ReadWholeFile(Phn(), after));
    // Comparing all bytes covers the index on disk too: the insert at position 0 must not have
    // shifted it.
    EXPECT_EQ(after, before);

    // A pack that cannot write its temporary file leaves the book as it was.
    {
        // The packed book would need 9645 bytes, so the temporary file gets past its index and
        // first record and fails within the second.
        TFileSizeLimit limit(9000);
        EXPECT_EQ(book_.PackPhoneBook(), 0);
    }
    EXPECT_FALSE(hostfs::FileExists(dir_.File("book.$$$")));
    ASSERT_TRUE(hostfs::ReadWholeFile(Phn(), after));
    EXPECT_EQ(after, before);
    EXPECT_EQ(Names(book_), (std::vector<std::string>{"a", "b"}));
    ASSERT_GE(book_.InsertEntry(Named("c"), 2), 0); // and it works on
}

TEST_F(PhoneBookTest, EntryIcons) {
    Make({});
    // A missing icon file shows the default icon; one named in another case is found in
    // the data folder.
    TPhoneEntry missing = Named("m");
    std::strcpy(missing.ICONFILE, "nothere.ico");
    ASSERT_GE(book_.InsertEntry(missing, 0), 0);
    // An ICONRECORD of 0 means that no image is stored for the entry.
    EXPECT_EQ(+book_.EntryAt(0)->ICONRECORD, 0);
    EXPECT_EQ(book_.EntryIcon(*book_.EntryAt(0)), book_.DefaultIcon());

    TPhoneEntry upper = Named("u");
    std::strcpy(upper.ICONFILE, "MODEM.ICO");
    ASSERT_GE(book_.InsertEntry(upper, 1), 0);
    TPhoneEntry* e = book_.EntryAt(1);
    EXPECT_GT(+e->ICONRECORD, 0);
    TIconHandle icon = book_.EntryIcon(*e);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 32);

    // Changing the icon index stores a new image; the old one is freed.
    TPhoneEntry lib = *e;
    std::strcpy(lib.ICONFILE, "boardico.dll");
    lib.ICONID = 3;
    ASSERT_EQ(book_.PutEntry(1, lib), 1);
    ASSERT_GT(+book_.EntryAt(1)->ICONRECORD, 0);
    const std::string image = IconImageFromFile(std::string(ZV_DATA_DIR) + "/boardico.dll", 3);
    ASSERT_FALSE(image.empty());
    // The stored image has to match the one read directly from the library at the new index, which
    // shows that the index was followed and not just the file name.
    EXPECT_EQ(book_.IconFile()->LoadImage(book_.EntryAt(1)->ICONRECORD), image);
    std::vector<int32_t> blocks;
    // CheckStructure lists the blocks that hold images. Entry 0 has none, so the single block
    // belongs to entry 1.
    ASSERT_TRUE(book_.IconFile()->CheckStructure(&blocks));
    EXPECT_EQ(blocks.size(), 1u); // the old image was freed

    // A start directory copy comes first.
    fs::copy_file(std::string(ZV_DATA_DIR) + "/fax.ico", dir_.File("Local.ICO"));
    // The start directory is global, so it is kept here and put back after the lookups.
    const std::string start = StartDir();
    SetStartDir(dir_.Path());
    // The lookup ignores case and gives the name as it is on disk. The start directory is tried
    // first, then the data folder, and a file in neither gives an empty string.
    EXPECT_EQ(ResolveIconFile("local.ico"), dir_.File("Local.ICO"));
    EXPECT_EQ(ResolveIconFile("Board.ico"), std::string(ZV_DATA_DIR) + "/board.ico");
    EXPECT_EQ(ResolveIconFile("none.ico"), "");
    SetStartDir(start);

    // A stored image that is gone is taken again from the icon file; without a file the
    // record is cleared and the default icon shown.
    TPhoneEntry lost = *book_.EntryAt(1);
    // Only the image goes; lost still carries its number. EntryIcon has to notice the stale
    // number, and it writes the new one into the entry it is handed.
    book_.IconFile()->DeleteIcon(lost.ICONRECORD);
    ASSERT_TRUE(book_.EntryIcon(lost));
    EXPECT_GT(+lost.ICONRECORD, 0);
    EXPECT_EQ(book_.IconFile()->LoadImage(lost.ICONRECORD), image);
    book_.IconFile()->DeleteIcon(lost.ICONRECORD);
    // Without a file name there is nothing to take the image from again, so this time the number
    // is cleared.
    lost.ICONFILE[0] = '\0';
    EXPECT_EQ(book_.EntryIcon(lost), book_.DefaultIcon());
    EXPECT_EQ(+lost.ICONRECORD, 0);

    // Deleting an entry frees its icon record.
    const int32_t record = book_.EntryAt(1)->ICONRECORD;
    ASSERT_EQ(book_.DeleteEntry(1), 1);
    EXPECT_EQ(book_.IconFile()->BlockSize(record), 0);
}

TEST_F(PhoneBookTest, AnIconThatCannotBeStoredLeavesNoRecord) {
    Make({"a"});
    TPhoneEntry e = Named("icon");
    std::strcpy(e.ICONFILE, "phone.ico");
    // Enough icons that the icon file is the larger one, so that a size limit stops the
    // icon file growing while the phonebook's writes still fit.
    while (hostfs::FileStamp(dir_.File("book.icd")).size <= hostfs::FileStamp(Phn()).size)
        ASSERT_GE(book_.InsertEntry(e, book_.Count()), 0);
    std::vector<int32_t> before;
    ASSERT_TRUE(book_.IconFile()->CheckStructure(&before));
    // Entry 0 is "a", which has no icon. Its deletion frees a phonebook record but leaves the icon
    // blocks as listed before.
    ASSERT_EQ(book_.DeleteEntry(0), 1); // the next insert reuses its record
    {
        // The icon file is at its limit and cannot take another image, while the phonebook reuses
        // a record that lies below the limit. The insert therefore succeeds and only the image is
        // lost.
        TFileSizeLimit limit{size_t(hostfs::FileStamp(dir_.File("book.icd")).size)};
        ASSERT_GE(book_.InsertEntry(e, 0), 0);
    }
    EXPECT_EQ(+book_.EntryAt(0)->ICONRECORD, 0);
    EXPECT_EQ(book_.EntryIcon(*book_.EntryAt(0)), book_.DefaultIcon());
    std::vector<int32_t> after;
    ASSERT_TRUE(book_.IconFile()->CheckStructure(&after));
    // Equal lists show that the failed store left no partial block behind.
    EXPECT_EQ(after, before);
}

TEST_F(PhoneBookTest, FaxRecordsGoWithTheirEntry) {
    Make({"fax", "letter"});
    // The rasterised file of entry 1 lies in the spool folder; entry 2's record names a file
    // elsewhere, which the delete leaves alone.
    const std::string spooled = NewSpooledFaxFile();
    ASSERT_FALSE(spooled.empty());
    const std::string elsewhere = dir_.File("FAX0001");
    ASSERT_TRUE(hostfs::WriteFileAtomically(elsewhere, "page"));
    int32_t ids[2] = {};
    for (int i = 0; i < 2; ++i) {
        TFaxSendRecord fax;
        std::strcpy(fax.to, "Office");
        std::strcpy(fax.rasterFile, (i == 0 ? spooled : elsewhere).c_str());
        ids[i] = book_.FaxFile()->Add(fax);
        ASSERT_GT(ids[i], 0);
        // The entry is changed in a copy and handed back through PutEntry, which gives the book
        // the fax record's number. RemoveEntryFax then uses that number to find the job and its
        // raster file.
        TPhoneEntry e = *book_.EntryAt(i);
        e.FAXRECORD = ids[i];
        ASSERT_EQ(book_.PutEntry(i, e), 1);
        ASSERT_EQ(book_.RemoveEntryFax(i), 1);
        EXPECT_EQ(+book_.EntryAt(i)->FAXRECORD, 0);
        TFaxSendRecord back;
        // Read gives 0 for a number whose record is gone, so the job itself was removed and not
        // only the entry's reference to it.
        EXPECT_EQ(book_.FaxFile()->Read(back, ids[i]), 0);
    }
    EXPECT_FALSE(hostfs::FileExists(spooled));
    EXPECT_TRUE(hostfs::FileExists(elsewhere)) << "only a spooled file is deleted";
}

} // namespace
