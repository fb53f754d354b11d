// The emulation settings database: packing, a new file with every emulation's defaults,
// records that survive a reopen, and damaged records.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "terminal/emulation_database.h"
#include "terminal/emulation_numbers.h"
#include "terminal/key_names.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks the packed form of the emulation settings and the file that stores them, from a single
// record in memory to a file that is no database. The fixture points the start directory at a
// scratch directory before each test body, so loading and saving by emulation number work on a
// file there. Records are compared whole with memcmp, which also covers bytes a field-by-field
// check would miss. The damage tests install global hooks that report into global variables, and
// set them back to null at the end.
class EmulationDatabaseTest : public ::testing::Test {
protected:
    void SetUp() override { SetStartDir(dir_.Path()); }
    std::string Path() const { return dir_.Path() + "/zvwin.emu"; }
    TScratchDir dir_;
};

// Follows the packed size as parts of the record stop being default: identity translation tables
// and empty key maps add no data of their own.
TEST(EmulationPacking, IdentityTablesAndNoKeysPackTo309Bytes) {
    EmulationType r;
    SetDefaultEmulationSettings(r, kEmulationTty);
    EXPECT_EQ(PackEmulationSettings(r).size(), 309u);
    std::strcpy(r.Answerback, "HELLO");
    // Five letters add five bytes; the closing NUL was already counted in the 309.
    EXPECT_EQ(PackEmulationSettings(r).size(), 314u);
    r.IncomingXlate[0x41] = 0x61;
    std::vector<uint8_t> packed = PackEmulationSettings(r);
    // One changed entry stores the whole table of 256 bytes, not just the difference.
    EXPECT_EQ(packed.size(), 314u + 256u);
    // The incoming flag follows the toggles, sizes, answerback, keyboard words, font, colours.
    size_t flagAt = 12 + 4 + 2 + 2 + 6 + 8 + 50 + 8;
    // The sum above is 92, with 6 for "HELLO" and its NUL. The table starts at 93, so entry 0x41
    // (65) is at byte 158.
    EXPECT_EQ(packed[flagAt], 1);
    EXPECT_EQ(packed[flagAt + 1 + 0x41], 0x61);
    EmulationType back;
    ASSERT_TRUE(UnpackEmulationSettings(packed.data(), packed.size(), back, kEmulationTty));
    // Compares the full struct, including what follows the NUL in the answerback, so unpacking has
    // to fill the rest exactly as the defaults do.
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(EmulationDatabaseTest, NewFileHoldsEveryEmulationsDefaults) {
    {
        // The scope ends this object before the loop opens the file again, so the reads below work
        // from what was stored.
        TEmulationDatabase db;
        ASSERT_TRUE(db.Open());
        EXPECT_EQ(db.Count(), kEmulationCount);
    }
    for (int n : {kEmulationAnsi, kEmulationTty, kEmulationWyse185}) {
        TEmulationDatabase db;
        ASSERT_TRUE(db.Open());
        EmulationType r, expected;
        EXPECT_EQ(db.Read(n, r), TEmulationRead::Read) << n;
        SetDefaultEmulationSettings(expected, n);
        EXPECT_EQ(std::memcmp(&r, &expected, sizeof r), 0) << n;
    }
    // The ANSI record brings the key map of the terminal it emulates.
    EmulationType ansi;
    LoadEmulationSettings(kEmulationAnsi, ansi);
    // The key map holds a caret and a bracket as two characters, not an ESC byte.
    EXPECT_STREQ(ansi.KeyMap[kKeyGrayUp][kKeyUnshifted], "^[[A");
    EXPECT_STREQ(ansi.KeyMap[kKeyF1][kKeyUnshifted], "^[OP");
    EXPECT_EQ(ansi.ScreenHeight, 25);
    EXPECT_STREQ(ansi.Font.FaceName, "Terminal");
}

// Saves a small change, then a larger record, and finally checks that a neighbour came through
// both.
TEST_F(EmulationDatabaseTest, ChangedRecordSurvivesReopen) {
    EmulationType r;
    LoadEmulationSettings(kEmulationAnsi, r);
    r.ScreenHeight = 43;
    r.AddLfToCr = 1;
    // Changes a key next to F1 in its shifted column, so the key map has to survive as well as the
    // plain fields.
    std::strcpy(r.KeyMap[kKeyF1 + 1][kKeyShift], "@HANGUP");
    ASSERT_TRUE(SaveEmulationSettings(kEmulationAnsi, r));
    EmulationType back;
    EXPECT_EQ(LoadEmulationSettings(kEmulationAnsi, back), TEmulationRead::Read);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    // Growing a record back past the block it had still reads back whole.
    std::memset(r.OutgoingXlate, '?', sizeof r.OutgoingXlate);
    // A table of question marks is no identity table, so it has to be stored and the record
    // becomes longer than the one just saved.
    ASSERT_TRUE(SaveEmulationSettings(kEmulationAnsi, r));
    EXPECT_EQ(LoadEmulationSettings(kEmulationAnsi, back), TEmulationRead::Read);
    EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
    // Other records are untouched.
    EmulationType tty, expected;
    LoadEmulationSettings(kEmulationTty, tty);
    SetDefaultEmulationSettings(expected, kEmulationTty);
    // A record that outgrew its place and was written over its neighbour would show here.
    EXPECT_EQ(std::memcmp(&tty, &expected, sizeof tty), 0);
}

// Global because the hook is a lambda without captures; -1 means nothing was reported.
int gDamaged = -1;

// Tries each damaged record twice: unpacked from memory, then loaded from the file, where it must
// also be reported.
TEST_F(EmulationDatabaseTest, DamagedRecordsGiveTheDefaultsAndAreReported) {
    EmulationType r;
    SetDefaultEmulationSettings(r, kEmulationAnsi);
    std::vector<uint8_t> good = PackEmulationSettings(r);
    struct TCase {
        const char* what;
        std::vector<uint8_t> bytes;
        bool inFile = true; // a block is zero-padded: a record cut short reads as shorter keys
    };
    std::vector<TCase> cases;
    cases.push_back({"cut short", std::vector<uint8_t>(good.begin(), good.begin() + 100), false});
    std::vector<uint8_t> noNul = good;
    std::memset(noNul.data() + 20, 'X', 40); // the answerback runs into the keyboard words
    cases.push_back({"answerback without its end", noNul});
    std::vector<uint8_t> rows = good;
    // Byte 12 is the first after the 12 toggles.
    rows[12] = 200; // screen height
    cases.push_back({"screen height", rows});
    // The colours follow the empty answerback's NUL, the keyboard words and the font.
    constexpr size_t kForegroundAt = 20 + 1 + 8 + 50;
    std::vector<uint8_t> colour = good;
    // The foreground takes bytes 79 to 82, so this is its last byte, the one that tells the kind
    // of colour.
    colour[kForegroundAt + 3] = 0x02; // neither RGB nor a palette index
    cases.push_back({"foreground of no kind", colour});
    std::vector<uint8_t> palette = good;
    // Byte 83 is the first of the background. The other three stay, so it remains a palette index
    // and only its value is out of range.
    palette[kForegroundAt + 4] = 20; // background: palette index 20 of 0 to 19
    cases.push_back({"background past the palette", palette});
    std::vector<uint8_t> tail = good;
    // The extra byte is not zero on purpose: zeros after a record are ordinary padding in the
    // file.
    tail.push_back('Z');
    cases.push_back({"bytes after the record", tail});
    SetEmulationDamageHook([](const std::string&, int n) { gDamaged = n; });
    for (const TCase& c : cases) {
        EmulationType out;
        // Puts the good record into out first. As that record is also the ANSI default, a failed
        // unpack must leave out equal to r, and a half-filled result would show.
        ASSERT_TRUE(UnpackEmulationSettings(good.data(), good.size(), out, kEmulationAnsi));
        EXPECT_FALSE(UnpackEmulationSettings(c.bytes.data(), c.bytes.size(), out, kEmulationAnsi))
            << c.what;
        EXPECT_EQ(std::memcmp(&out, &r, sizeof r), 0) << c.what;
        if (!c.inFile)
            continue;
        // Stored in the file, the same bytes read as damaged and are reported.
        {
            // The scope closes the file before LoadEmulationSettings opens it again.
            TEmulationDatabase db;
            ASSERT_TRUE(db.Open());
            uint8_t key[2] = {kEmulationAnsi, 0};
            ASSERT_TRUE(db.Resize(key, int32_t(c.bytes.size())));
            // The block may be larger than the size asked for. Filling it whole with zeros behind
            // the record leaves none of the old bytes there.
            std::vector<uint8_t> block(size_t(db.RecordSize(key)), 0);
            std::copy(c.bytes.begin(), c.bytes.end(), block.begin());
            // Naming the base class selects the Write that takes raw bytes, so the damaged record
            // is stored as it is.
            ASSERT_TRUE(db.TAbsSimpleDatabase::Write(key, block.data(), int32_t(block.size())));
        }
        // Reset for each case, or the report of the one before would satisfy the check.
        gDamaged = -1;
        EmulationType loaded;
        // 7 is not the default height, so a record left untouched cannot pass for the defaults.
        loaded.ScreenHeight = 7;
        EXPECT_EQ(LoadEmulationSettings(kEmulationAnsi, loaded), TEmulationRead::Damaged) << c.what;
        EXPECT_EQ(gDamaged, kEmulationAnsi) << c.what;
        EXPECT_EQ(std::memcmp(&loaded, &r, sizeof r), 0) << c.what;
    }
    // The hook is global and would otherwise stay in place for later tests.
    SetEmulationDamageHook(nullptr);
}

// A list rather than a flag, so that the test can count how often a file was reported.
std::vector<std::string> gFileDamage;
void RecordFileDamage(const std::string& path, const std::string& why) {
    gFileDamage.push_back(path + why);
}

TEST_F(EmulationDatabaseTest, DamagedFileGivesTheDefaultsIsKeptAndIsToldOnce) {
    EmulationType defaults;
    SetDefaultEmulationSettings(defaults, kEmulationVt100);
    // The binary entries give their length explicitly, since a plain literal would end at its
    // first NUL.
    struct TCase {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not a block file", "this is not a database at all, just some text"},
        {"another user header size",
         std::string("\0\0\0\0\0\0\0\0\0\0\0\0\x08\0\0\0", 16) + std::string(8, '\0')},
        {"index past the end", std::string("\0\0\0\0\0\0\0\0\0\0\0\0\x04\0\0\0\x00\x10\0\0", 20)},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied so that the count below covers this file only.
        gFileDamage.clear();
        SetEmulationFileDamageHook(RecordFileDamage); // each file is told of afresh
        ASSERT_TRUE(hostfs::WriteFileAtomically(Path(), c.bytes));
        // The second load must give the same result and the same defaults, but no second report.
        for (int i = 0; i < 2; ++i) {
            EmulationType r;
            r.ScreenHeight = 7;
            EXPECT_EQ(LoadEmulationSettings(kEmulationVt100, r), TEmulationRead::FileDamaged);
            EXPECT_EQ(std::memcmp(&r, &defaults, sizeof r), 0);
        }
        ASSERT_EQ(gFileDamage.size(), 1u);
        EXPECT_EQ(gFileDamage[0].substr(0, Path().size()), Path());
        EXPECT_GT(gFileDamage[0].size(), Path().size()); // with the reason
        // Saving does not overwrite the user's file either.
        std::string error;
        // A refused save must also say why, through the error text.
        EXPECT_FALSE(SaveEmulationSettings(kEmulationVt100, defaults, &error));
        EXPECT_FALSE(error.empty());
        std::string now;
        ASSERT_TRUE(hostfs::ReadWholeFile(Path(), now));
        // After two loads and a save the file still has to hold the same bytes.
        EXPECT_EQ(now, c.bytes);
    }
    // No file at all is no damage: a new one is made.
    ASSERT_TRUE(std::remove(Path().c_str()) == 0);
    gFileDamage.clear();
    EmulationType r;
    // The result is Read and not Absent, because the new file already holds the defaults.
    EXPECT_EQ(LoadEmulationSettings(kEmulationVt100, r), TEmulationRead::Read);
    EXPECT_TRUE(gFileDamage.empty());
    SetEmulationFileDamageHook(nullptr);
}

TEST_F(EmulationDatabaseTest, UnknownNumberGetsTheDefaults) {
    EmulationType r;
    // Absent is kept apart from Damaged, yet r is filled in both cases, so a caller can use it
    // whatever is returned.
    EXPECT_EQ(LoadEmulationSettings(77, r), TEmulationRead::Absent);
    EXPECT_EQ(r.ScreenWidth, 80);
    EXPECT_EQ(r.EnquiryMode, kEnquiryCisBPlus);
}

} // namespace
