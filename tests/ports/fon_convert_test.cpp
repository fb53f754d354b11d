// The DOS phonebook conversion on small .fon files written from the four layouts: the
// types are told apart, every used record converts with its fields mapped, counted strings
// stay within their record, and an existing target is replaced or appended to only after
// asking. The result is a phonebook that the phonebook itself opens.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/utility.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "platform/sys/resources.h"
#include "ports/fon_convert.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

extern const TResourceModule gZwqdcResources;

namespace {

namespace fs = std::filesystem;

// Stands in for the user interface of a conversion: it answers the question about an existing
// target with a preset value and keeps what it was told, so that the tests can check it
// afterwards.
class TRecordingHost : public TFonConvertHost {
public:
    void Error(const std::string& text) override { errors.push_back(text); }
    TExistingTarget AskExisting(const std::string& target, bool append) override {
        asked.push_back(target);
        askedAppend = append;
        return answer;
    }
    // Of the three texts only the last is kept, the label that names the source type and says when
    // entries are appended.
    void Begin(const std::string&, const std::string&, const std::string& l) override { label = l; }
    void Progress(int percent) override { progress.push_back(percent); }
    void End() override { ended = true; }

    // Set by a test before it converts; it stays in force until it is changed.
    TExistingTarget answer = TExistingTarget::kReplace;
    std::vector<std::string> errors, asked;
    bool askedAppend = false;
    std::string label;
    std::vector<int> progress;
    bool ended = false;
};

// Writes a counted string: a length byte, then the text without a closing zero. The text must fit
// between its offset and the end of the record, because replace would otherwise lengthen the
// string and shift the records behind it.
void PutCounted(std::string& r, size_t at, const std::string& text) {
    r[at] = char(text.size());
    r.replace(at + 1, text.size(), text);
}
// Low byte first, as DOS stores numbers: 5000 is 0x1388 and becomes 88 13.
void Put16(std::string& r, size_t at, uint16_t v) {
    r[at] = char(v & 0xFF);
    r[at + 1] = char(v >> 8);
}
void Put32(std::string& r, size_t at, uint32_t v) {
    Put16(r, at, uint16_t(v));
    Put16(r, at + 2, uint16_t(v >> 16));
}

// The fields have defaults, so a test can list just the first few, as in {"a", "1"}, and leave the
// rest empty or zero.
struct TDosEntry {
    std::string name{}, number{}, password{}, script{};
    char protocol = 0;
    uint8_t emulation = 0;
    uint16_t date = 0;
};

// 200 records of the 4.0/4.2 (118 bytes) or 5.x (119 bytes) layout; empty ones stay zero.
std::string OldFile(int type, const std::vector<std::pair<int, TDosEntry>>& used) {
    const size_t size = type == 3 ? 119 : 118;
    std::string file(200 * size, '\0');
    // The slot is the record's place among the 200, so gaps between used records can be made on
    // purpose.
    for (const auto& [slot, e] : used) {
        std::string r(size, '\0');
        PutCounted(r, 0, e.name);
        // The same fields lie at different offsets in the two sizes, and emulation exists only in
        // the longer one. A date is written for types 2 and 3; type 1 has none here.
        if (type == 3) {
            PutCounted(r, 28, e.number);
            PutCounted(r, 48, e.password);
            PutCounted(r, 71, e.script);
            Put16(r, 89, e.date);
            r[99] = e.protocol;
            r[100] = char(e.emulation);
        } else {
            PutCounted(r, 30, e.number);
            PutCounted(r, 57, e.script);
            r[85] = e.protocol;
            PutCounted(r, 87, e.password);
            if (type == 2)
                Put16(r, 70, e.date);
        }
        file.replace(size_t(slot) * size, size, r);
    }
    // The marks that tell types 1 and 2 apart lie inside the first record. They are set after the
    // records are filled in, since a used slot 0 would otherwise overwrite them with its own
    // bytes.
    if (type == 1)
        file[70] = 8;
    if (type == 2)
        Put32(file, 111, 2400);
    return file;
}

// The ZevlinPro 1.x layout: a header record, then 314-byte records.
std::string ProRecord(const std::string& name) {
    std::string r(314, '\0');
    PutCounted(r, 0, name);
    // Five numbers, 20 bytes apart from offset 28 to 108, ending in 0100 to 0104.
    for (int n = 0; n < 5; ++n)
        PutCounted(r, 28 + 20 * size_t(n), std::string("555-010").append(1, char('0' + n)));
    Put16(r, 128, 7);
    PutCounted(r, 130, "guest");
    PutCounted(r, 161, "pw");
    PutCounted(r, 187, "notes.txt");
    PutCounted(r, 227, "logon.scr");
    PutCounted(r, 245, "**Default Device**");
    r[266] = 14; // RIPscrip
    r[267] = 'B';
    Put16(r, 268, 5000);
    Put32(r, 270, 43200);
    r[278] = 1;
    PutCounted(r, 281, "icons");
    return r;
}
std::string ProFile(const std::vector<std::string>& records) {
    // The header is as long as a record and starts with the version as a counted string, so nine
    // records make a file of 3140 bytes.
    std::string file(314, '\0');
    PutCounted(file, 0, "1.0");
    for (const std::string& r : records)
        file += r;
    return file;
}

class FonConvertTest : public ::testing::Test {
protected:
    // The module is set for the length of one test and taken away in TearDown, so no test depends
    // on what another left set.
    void SetUp() override { SetResourceModule(&gZwqdcResources); }
    void TearDown() override { SetResourceModule(nullptr); }

    // Without a name each call overwrites the same old.fon, so a test that needs its source later
    // must not make another in between.
    std::string Source(const std::string& bytes, const std::string& name = "old.fon") {
        const std::string path = dir_.File(name);
        EXPECT_TRUE(hostfs::WriteFileAtomically(path, bytes));
        return path;
    }
    // The target's entries, through the phonebook.
    std::vector<TPhoneEntry> Entries(const std::string& target) {
        // The book is local to this call, so the entries are copied out before it goes away. A
        // failed open is noted with EXPECT, because ASSERT cannot be used in a function that
        // returns a value.
        TPhoneBook book;
        EXPECT_EQ(book.OpenPhoneBook(target), 1) << book.ErrorText();
        std::vector<TPhoneEntry> out;
        for (int p = 0; p < book.Count(); ++p)
            out.push_back(*book.EntryAt(p));
        return out;
    }
    // Gives the path only and creates nothing. Each call in a test names the same file, so a
    // second conversion finds the first one's result.
    std::string Target() const { return dir_.File("new.phn"); }

    TScratchDir dir_;
    TRecordingHost host_;
};

TEST_F(FonConvertTest, TypesAreToldApartBySizeAndFirstRecord) {
    struct TCase {
        const char* what;
        std::string bytes;
        int type;
    };
    // Has the size and shape of a 4.2 file, but 9601 in place of the 2400 that OldFile writes. The
    // size alone must not be enough to accept it.
    std::string rate = OldFile(2, {});
    Put32(rate, 111, 9601);
    const std::vector<TCase> cases = {
        {"4.0: byte 70 is 8", OldFile(1, {}), 1},
        {"4.2: a rate at 111", OldFile(2, {}), 2},
        {"4.x size without either", rate, 0},
        {"5.x size", OldFile(3, {}), 3},
        {"1.x header", ProFile({ProRecord("a")}), 4},
        {"1.x with another version",
         [] {
             std::string f = ProFile({});
             PutCounted(f, 0, "2.0");
             return f;
         }(),
         0},
        {"a size of no layout", std::string(1000, 'x'), 0},
        {"empty", "", 0},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DetectPhonebookType(host_, Source(c.bytes)), c.type) << c.what;
    // A file of no known type gives 0 without an error; a missing file also gives 0 but is
    // reported to the host.
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_EQ(DetectPhonebookType(host_, dir_.File("missing.fon")), 0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "Could not open input file");
}

TEST_F(FonConvertTest, Type1ConvertsEveryUsedRecord) {
    // The used slots are 0, 3 and 9 and must come out as entries 0, 1 and 2, without the gaps. The
    // last one has a number but no name and still counts as used.
    const std::string source =
        Source(OldFile(1, {{0, {"Caf\x82 BBS", "555-0100", "pw", "a.scr", 'X'}},
                           {3, {"Second", "", "", "", 'K'}},
                           {9, {"", "555-0199", "", "", 'G'}}}));
    ASSERT_EQ(ConvertPhonebook(host_, source, Target(), "Modem", 0), 1);
    EXPECT_TRUE(host_.errors.empty());
    EXPECT_TRUE(host_.asked.empty()); // nothing there to ask about
    EXPECT_EQ(host_.label, "Zevlin 4.0 DOS ");
    EXPECT_TRUE(host_.ended);
    const std::vector<TPhoneEntry> e = Entries(Target());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_STREQ(e[0].SYSTEMNAME, "Caf\xe9 BBS"); // code page 437 to Windows-1252
    EXPECT_STREQ(e[0].NUMBER[0], "555-0100");
    EXPECT_STREQ(e[0].PASSWORD, "pw");
    EXPECT_STREQ(e[0].SCRIPTFILE, "a.scr");
    // The plus turns the small field into an int, so that a failure prints a number and not a
    // character.
    EXPECT_EQ(+e[0].PROTOCOL, 1);
    EXPECT_EQ(+e[1].PROTOCOL, 0); // the 4.0 layout knows no K
    EXPECT_EQ(+e[2].PROTOCOL, 6);
    EXPECT_STREQ(e[2].NUMBER[0], "555-0199");
    for (const TPhoneEntry& x : e) {
        EXPECT_EQ(+x.EMULATION, 2);
        EXPECT_STREQ(x.DEVICE, "Modem");
        EXPECT_EQ(+x.LASTDATE, 0);
    }
    // A fixed part of 8301 bytes for header and index, then 672 for each entry: 10317 bytes here.
    EXPECT_EQ(hostfs::FileStamp(Target()).size, 8301 + 3 * 672);
    // The phonebook holds passwords, so the group and others get no access.
    EXPECT_EQ((fs::status(Target()).permissions() & fs::perms::all),
              fs::perms::owner_read | fs::perms::owner_write);
    std::string file;
    ASSERT_TRUE(hostfs::ReadWholeFile(Target(), file));
    // The length is given so that the closing zero is part of the comparison.
    EXPECT_EQ(file.substr(0, 14), std::string("ZevlinPro\\Win\0", 14));
    EXPECT_EQ(host_.progress.back(), 100);
}

TEST_F(FonConvertTest, Type2And3MapProtocolsEmulationsAndDates) {
    ASSERT_EQ(ConvertPhonebook(host_,
                               Source(OldFile(2, {{0, {"a", "1", "", "", 'K', 0, 0}},
                                                  {1, {"b", "2", "", "", 'Z', 0, 100}}})),
                               Target(), "-Default-", 0),
              1);
    std::vector<TPhoneEntry> e = Entries(Target());
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(+e[0].PROTOCOL, 8);
    EXPECT_EQ(+e[1].PROTOCOL, 0); // the 4.2 layout knows no Z
    // DOS dates count from 1 January 1980.
    EXPECT_EQ(+e[0].LASTDATE, PackDate(1, 1, 1980));
    // Day 0 is 1 January. In the leap year 1980 January to March have 91 days, so day 91 is 1
    // April and day 100 is 10 April.
    EXPECT_EQ(+e[1].LASTDATE, PackDate(10, 4, 1980));

    // The target from the first conversion is still there, so the host is asked this time, and its
    // two entries must give way to the new three.
    host_.answer = TExistingTarget::kReplace;
    ASSERT_EQ(ConvertPhonebook(host_,
                               Source(OldFile(3, {{0, {"a", "1", "", "", 'Z', 2}},
                                                  {1, {"b", "2", "", "", 'B', 9}},
                                                  {2, {"c", "3", "", "", 'K', 10}}})),
                               Target(), "Modem", 0),
              1);
    EXPECT_EQ(host_.label, "Zevlin 5.x DOS ");
    e = Entries(Target());
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(+e[0].PROTOCOL, 7);
    EXPECT_EQ(+e[0].EMULATION, 25);
    EXPECT_EQ(+e[1].PROTOCOL, 0); // no B before 1.x
    // Code 9 is still in the table and maps to 5; code 10 in the next entry is not and falls back
    // to 2.
    EXPECT_EQ(+e[1].EMULATION, 5);
    EXPECT_EQ(+e[2].PROTOCOL, 8);
    EXPECT_EQ(+e[2].EMULATION, 2); // a code beyond the table
}

TEST_F(FonConvertTest, Type4TakesEveryFieldAndItsDevice) {
    // Nine equal records, three of which are then changed in one field each, so a difference in
    // the result can be traced to that field.
    std::vector<std::string> records(9, ProRecord("Board"));
    // Clearing the count byte is enough to empty the string, though its old text is still behind
    // it.
    records[1][245] = 0; // no device
    PutCounted(records[2], 245, "**Current Device**");
    records[3][266] = 15; // beyond the table
    ASSERT_EQ(ProFile(records).size(), 3140u);
    ASSERT_EQ(ConvertPhonebook(host_, Source(ProFile(records)), Target(), "Unused", 0), 1);
    const std::vector<TPhoneEntry> e = Entries(Target());
    ASSERT_EQ(e.size(), 9u);
    EXPECT_EQ(host_.label, "ZevlinPro 1.x DOS ");
    EXPECT_STREQ(e[0].SYSTEMNAME, "Board");
    EXPECT_STREQ(e[0].NUMBER[4], "555-0104");
    EXPECT_EQ(+e[0].RETRIES, 7);
    EXPECT_STREQ(e[0].USERID, "guest");
    EXPECT_STREQ(e[0].MEMOFILE, "notes.txt");
    EXPECT_STREQ(e[0].SCRIPTFILE, "logon.scr");
    EXPECT_STREQ(e[0].DEVICE, "-Default-");
    // The device given to the conversion is not used for this type: even a record with no device
    // stays empty and does not become "Unused".
    EXPECT_STREQ(e[1].DEVICE, "");
    EXPECT_STREQ(e[2].DEVICE, "-Current-");
    EXPECT_EQ(+e[0].EMULATION, 12);
    EXPECT_EQ(+e[3].EMULATION, 2);
    // B maps to 9 in this layout, while the 5.x layout gives 0 for it.
    EXPECT_EQ(+e[0].PROTOCOL, 9);
    EXPECT_EQ(+e[0].LASTDATE, PackDate(1, 1, 1980) + 5000);
    EXPECT_EQ(+e[0].LASTTIME, 43200);
    EXPECT_EQ(+e[0].FAXONLY, 1);
    EXPECT_STREQ(e[0].RIPICONDIR, "icons");
}

TEST_F(FonConvertTest, CountedStringsStayInTheirRecordAndField) {
    std::string r = ProRecord("x");
    // The string starts at 282 in a record of 314 bytes, so 32 bytes are left for a count of 255.
    // Reading on would bring in the start of the next record.
    r[281] = char(255); // the RIP folder claims more than the record holds
    r.replace(282, 32, std::string(32, 'r'));
    // ProRecord writes the name first and the numbers over it from offset 28, so the count says 60
    // while 27 letters remain. The entry must end there and not run into the first number.
    std::string next = ProRecord(std::string(60, 'N')); // a name longer than its field
    const std::vector<TPhoneEntry> e = [&] {
        EXPECT_EQ(ConvertPhonebook(host_, Source(ProFile({r, next})), Target(), "", 0), 1);
        return Entries(Target());
    }();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(std::string(e[0].RIPICONDIR), std::string(32, 'r'));
    EXPECT_EQ(std::string(e[1].SYSTEMNAME), std::string(27, 'N'));
    // The record reader alone, on a record cut short.
    const TPhoneEntry cut = ConvertDosRecord(4, reinterpret_cast<const uint8_t*>(r.data()), 20, "");
    // With 20 bytes the name is still inside, but the first number would start at 28 and so comes
    // out empty.
    EXPECT_STREQ(cut.SYSTEMNAME, "x");
    EXPECT_STREQ(cut.NUMBER[0], "");
}

TEST_F(FonConvertTest, AnExistingTargetIsChangedOnlyAfterAsking) {
    const std::string source = Source(OldFile(1, {{0, {"new one", "1"}}, {1, {"new two", "2"}}}));
    // The target: a phonebook of three entries, the middle one deleted (its record stays
    // in the file as a free record).
    {
        TPhoneBook book;
        ASSERT_EQ(book.OpenPhoneBook(Target()), 1);
        // Opening a phonebook that does not exist yet makes one that already has an entry. It is
        // removed so that the three below are the only ones.
        ASSERT_EQ(book.DeleteEntry(0), 1);
        for (const char* name : {"keep b", "gone", "keep a"}) {
            TPhoneEntry e;
            std::strcpy(e.SYSTEMNAME, name);
            // The second argument is the position, and Count() puts the entry at the end.
            ASSERT_GE(book.InsertEntry(e, book.Count()), 0);
        }
        ASSERT_EQ(book.DeleteEntry(1), 1);
    }
    std::string before;
    // Read after the block above has closed the book, so these are the final bytes to compare
    // with.
    ASSERT_TRUE(hostfs::ReadWholeFile(Target(), before));

    host_.answer = TExistingTarget::kCancel;
    // Cancelling gives 0 and must leave the file the same to the last byte. The 1 at the end
    // reaches the question as its append flag.
    EXPECT_EQ(ConvertPhonebook(host_, source, Target(), "M", 1), 0);
    ASSERT_EQ(host_.asked.size(), 1u);
    EXPECT_EQ(host_.asked[0], Target());
    EXPECT_TRUE(host_.askedAppend);
    std::string after;
    ASSERT_TRUE(hostfs::ReadWholeFile(Target(), after));
    EXPECT_EQ(after, before);

    host_.answer = TExistingTarget::kAppend;
    // Called with 0 this time: the host's answer decides whether entries are appended, not the
    // argument.
    ASSERT_EQ(ConvertPhonebook(host_, source, Target(), "M", 0), 1);
    EXPECT_EQ(host_.label, "Zevlin 4.0 DOS (appending)");
    std::vector<std::string> names;
    for (const TPhoneEntry& e : Entries(Target()))
        names.push_back(e.SYSTEMNAME);
    // The old entries keep their order; the deleted one stays deleted.
    EXPECT_EQ(names, (std::vector<std::string>{"keep b", "keep a", "new one", "new two"}));

    host_.answer = TExistingTarget::kReplace;
    ASSERT_EQ(ConvertPhonebook(host_, source, Target(), "M", 0), 1);
    names.clear();
    for (const TPhoneEntry& e : Entries(Target()))
        names.push_back(e.SYSTEMNAME);
    EXPECT_EQ(names, (std::vector<std::string>{"new one", "new two"}));
    // One question for each of the three conversions, since the target existed each time.
    EXPECT_EQ(host_.asked.size(), 3u);
    EXPECT_TRUE(host_.errors.empty());
}

TEST_F(FonConvertTest, MoreThan4096EntriesAreRefused) {
    // A target of 4000 entries.
    TPhoneBookHeader h = NewPhoneBookHeader();
    // The file is put together by hand as header, encoded index and 672-byte records, which avoids
    // 4000 inserts.
    std::string target(reinterpret_cast<const char*>(&h), sizeof h);
    int16_t index[kMaxPhoneEntries];
    // The first 4000 places point to records, counted from 1, and the other 96 hold the value for
    // a free place.
    for (int i = 0; i < kMaxPhoneEntries; ++i)
        index[i] = i < 4000 ? int16_t(i + 1) : FreeIndexValue(i);
    uint8_t raw[2 * kMaxPhoneEntries];
    EncodeIndex(index, raw);
    target.append(reinterpret_cast<const char*>(raw), sizeof raw);
    target.append(size_t(4000) * 672, '\0');
    ASSERT_TRUE(hostfs::WriteFileAtomically(Target(), target));
    std::vector<std::pair<int, TDosEntry>> used;
    for (int i = 0; i < 100; ++i)
        used.push_back({i, {std::string("e").append(std::to_string(i)), "1"}});
    host_.answer = TExistingTarget::kAppend;
    // 4000 entries and 100 new ones make 4100, over the limit of 4096. The sum must appear in the
    // message, and the target must stay as it was.
    EXPECT_EQ(ConvertPhonebook(host_, Source(OldFile(1, used)), Target(), "M", 1), 0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("4100"), std::string::npos) << host_.errors[0];
    std::string after;
    ASSERT_TRUE(hostfs::ReadWholeFile(Target(), after));
    EXPECT_EQ(after, target);
    // 96 fit.
    used.resize(96);
    host_.errors.clear();
    // 4000 and 96 fill the index exactly, which is still allowed.
    EXPECT_EQ(ConvertPhonebook(host_, Source(OldFile(1, used)), Target(), "M", 1), 1);
    EXPECT_EQ(Entries(Target()).size(), 4096u);
}

TEST_F(FonConvertTest, FailuresAreReported) {
    EXPECT_EQ(ConvertPhonebook(host_, Source("not a phonebook"), Target(), "M", 0), 0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "The input file is not a Zevlin (DOS) phonebook");
    // The source is checked before the target is created, so a bad one leaves nothing behind.
    EXPECT_FALSE(hostfs::FileExists(Target()));

    host_.errors.clear();
    EXPECT_EQ(ConvertPhonebook(host_, Source(OldFile(1, {{0, {"a", "1"}}})),
                               dir_.File("no/such/folder/x.phn"), "M", 0),
              0);
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "Could not open output file");

    // A write that fails (a full disk) leaves no target behind and says so.
    host_.errors.clear();
    // Written before the limit is set, because this source alone is 200 * 118 = 23600 bytes and
    // could not be written under it.
    const std::string source = Source(OldFile(1, {{0, {"a", "1"}}}));
    {
        // The result would need 8301 + 672 = 8973 bytes, so the write breaks off partway. The
        // limit ends with the block.
        TFileSizeLimit limit(4000);
        EXPECT_EQ(ConvertPhonebook(host_, source, Target(), "M", 0), 0);
    }
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_NE(host_.errors[0].find("Could not write output file"), std::string::npos);
    EXPECT_FALSE(hostfs::FileExists(Target()));
    // Any other name in the folder would be a half-written or temporary file that was not cleared
    // away.
    for (const auto& f : fs::directory_iterator(dir_.Path()))
        EXPECT_EQ(f.path().extension(), ".fon") << f.path();
}

} // namespace
