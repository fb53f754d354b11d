/*
 * Checks how the settings and macro files are created, loaded, repaired and saved, mostly by
 * comparing bytes on disk with the process-wide Settings(). The settings file is one TZevlinConfig
 * followed directly by the ten TDevice records, 1606 + 10 * 619 = 7796 bytes, and many tests patch
 * such an image at computed offsets. Loading fills Settings() and reports what it did in a result;
 * saving writes Settings() back. Default paths are built from the start directory, which is also
 * shared by the whole process, so tests set it before asking for defaults and clear it when they
 * finish.
 */
#include "app/settings.h"

#include "platform/sys/host_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/resource.h>

namespace {

// Started in an empty folder: the scratch folder is the current and the start directory.
class SettingsTest : public ::testing::Test {
protected:
    // Settings, hook and start directory outlive a single test, so they are reset here. The change
    // of directory must come before InitStartDir, which takes the start directory from the current
    // one; in the other order the defaults would point into the folder the tests were launched
    // from.
    void SetUp() override {
        ResetSettings();
        SetMacroLabelsChangedHook(nullptr);
        oldCwd_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        InitStartDir();
    }
    void TearDown() override {
        hostfs::ChangeDirectory(oldCwd_);
        SetStartDir("");
        // A hook set by a test can hold references to that test's local variables, such as the
        // counter in MacroFiles. Those are gone once the body has returned, so the hook must not
        // outlive it.
        SetMacroLabelsChangedHook(nullptr);
        ResetSettings();
    }
    // Reads the file from disk, not from Settings(), so it shows what was really written. A
    // function that returns a value cannot use ASSERT_TRUE; after a failed read the test is marked
    // as failed but carries on with whatever is in bytes.
    std::string CnfBytes() {
        std::string bytes;
        EXPECT_TRUE(hostfs::ReadWholeFile(dir_.File("zvwin.cnf"), bytes));
        return bytes;
    }
    TScratchDir dir_;
    std::string oldCwd_;
};

// strnlen bounds the scan by the field size, so a field that fills its whole width without a NUL
// is still read only to its end.
std::string Field(const char* text, size_t size) {
    return std::string(text, strnlen(text, size));
}

// Shows that the rest of a field was cleared, not left with stray memory that would end up in the
// file. The scan starts at the NUL itself; a field without one has nothing after its text and
// passes.
template <size_t N> bool AllZeroAfterText(const char (&field)[N]) {
    size_t len = strnlen(field, N);
    for (size_t i = len; i < N; ++i)
        if (field[i] != 0)
            return false;
    return true;
}

TEST_F(SettingsTest, FirstStartCreatesTheFileWithDefaults) {
    TConfigLoadResult r = LoadConfig();
    EXPECT_EQ(r.status, TConfigLoadStatus::Created);
    EXPECT_TRUE(r.unfitDefaults.empty());

    std::string bytes = CnfBytes();
    // An ASSERT, because the copies and offsets below read up to the last byte and would run past
    // the end of a shorter string.
    ASSERT_EQ(bytes.size(), 7796u);
    TZevlinConfig cfg;
    std::memcpy(&cfg, bytes.data(), sizeof cfg);
    EXPECT_EQ(Field(cfg.DownloadDir, 66), dir_.Path() + "/download");
    EXPECT_TRUE(AllZeroAfterText(cfg.DownloadDir));
    EXPECT_EQ(bytes.compare(584, 4, std::string("prn\0", 4)), 0);
    EXPECT_EQ(Field(cfg.LogFile, 80), dir_.Path() + "/zvwin.log");
    EXPECT_EQ(Field(cfg.MacroFile, 80), dir_.Path() + "/default.mac");
    EXPECT_EQ(Field(cfg.DefaultPhonebook, 80), dir_.Path() + "/zvwin.phn");
    EXPECT_EQ(Field(cfg.DefaultDevice, 21), "COM1 2400 8N1");
    // EXPECT_EQ takes its arguments by reference. The unary plus hands it a temporary with the
    // value instead, so no reference is bound to a field that may lie at an odd address in these
    // tightly laid out records.
    EXPECT_EQ(+cfg.LogDateTimeStamp, 1);
    EXPECT_EQ(+cfg.InternationalKeys, 0); // keyboard code page 437
    EXPECT_EQ(+cfg.Keyboard101, 1);
    EXPECT_EQ(+cfg.KermitMaxPacket, 1024);
    EXPECT_EQ(+cfg.KermitControlPrefix, '#');
    EXPECT_EQ(+cfg.DesktopForeground, 0x01000007u);
    EXPECT_EQ(+cfg.PhonebookView, 501);
    EXPECT_EQ(+cfg.EmulationNumber, 2);
    EXPECT_EQ(+cfg.AsciiUsePaceChar, 0);

    for (int k = 0; k < kDeviceCount; ++k) {
        SCOPED_TRACE(k);
        TDevice d;
        // Record k starts at 1606 + 619 * k, so record 1 is at 2225. Copying into a local record
        // avoids reading the fields through a pointer to an unaligned address.
        std::memcpy(&d, bytes.data() + 1606 + 619 * k, sizeof d);
        // Only the first device has a name by default; the other nine are unnamed but carry the
        // same modem strings and numbers.
        EXPECT_EQ(Field(d.Name, 21), k == 0 ? "COM1 2400 8N1" : "");
        EXPECT_EQ(Field(d.InitString, 41), "ATZ^M");
        EXPECT_EQ(Field(d.CancelDial, 15), "^M^M");
        EXPECT_EQ(Field(d.AnswerOn, 15), "ATS0=1^M");
        EXPECT_EQ(Field(d.HangupString, 23), "DTR");
        EXPECT_EQ(Field(d.NoConnect2, 15), "NO CARRIER");
        EXPECT_EQ(Field(d.NoConnect4, 15), "VOICE");
        EXPECT_EQ(+d.DelayDuring, 60);
        EXPECT_EQ(+d.DelayAfter, 10);
        EXPECT_EQ(+d.BaudIndex, 3);
        EXPECT_EQ(+d.CtsRts, 1);
        EXPECT_EQ(+d.BreakLength, 1000);
        EXPECT_EQ(+d.Duplex, 1);
        EXPECT_EQ(+d.Prefixes[9][0], 0);
    }
}

TEST_F(SettingsTest, SecondLoadReadsTheFileBack) {
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Created);
    Settings().Config.KermitWindows = 17;
    std::strcpy(Settings().Devices[4].Name, "Office modem");
    ASSERT_TRUE(SaveConfig());

    // Wipes the values in memory, so that what is found after the load can only have come from the
    // file.
    ResetSettings();
    TConfigLoadResult r = LoadConfig();
    EXPECT_EQ(r.status, TConfigLoadStatus::Loaded);
    EXPECT_EQ(r.size, 7796u);
    EXPECT_EQ(+Settings().Config.KermitWindows, 17);
    EXPECT_STREQ(Settings().Devices[4].Name, "Office modem");
    EXPECT_STREQ(Settings().Devices[0].Name, "COM1 2400 8N1");
}

TEST_F(SettingsTest, ReservedBlocksSurviveLoadAndSave) {
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Created);
    std::string bytes = CnfBytes();
    // The two reserved blocks cover bytes 1447 to 1504 and 1507 to 1605; the two bytes between
    // them are left alone. They get distinct patterns of nonzero and high bytes, so a load or save
    // that cleared, shifted or dropped any of them would show up in the comparison.
    for (size_t i = 0; i < 58; ++i)
        bytes[1447 + i] = char(0xA0 + i);
    for (size_t i = 0; i < 99; ++i)
        bytes[1507 + i] = char(i * 7 + 1);
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("zvwin.cnf"), bytes));

    ResetSettings();
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Loaded);
    ASSERT_TRUE(SaveConfig());
    EXPECT_EQ(CnfBytes(), bytes);
}

TEST_F(SettingsTest, WrongSizesAreReportedAndFilledWithDefaults) {
    // A good file with a folder of its own and a byte after the NUL of the last field.
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Created);
    std::string good = CnfBytes();
    // Ten bytes are the nine characters of the folder and its NUL. The rest of the field keeps the
    // tail of the old path, which a raw copy must carry over as well.
    std::memcpy(&good[0], "/files/in\0", 10);
    good[7796 - 1] = 'x';
    struct Case {
        size_t size;
    } cases[] = {{0}, {100}, {1606}, {7795}, {7797}, {9000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        // substr cuts the image for the short cases, and resize pads it with 'x' for the long
        // ones: 7797 gets one extra byte, 9000 gets 1204.
        std::string file = good.substr(0, c.size);
        file.resize(c.size, 'x');
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("zvwin.cnf"), file));
        ResetSettings();
        TConfigLoadResult r = LoadConfig();
        EXPECT_EQ(r.status, TConfigLoadStatus::WrongSize);
        EXPECT_EQ(r.size, c.size);
        // A wrong size is reported through the status alone; the list of repaired fields stays
        // empty.
        EXPECT_TRUE(r.repaired.empty());
        const char* block = reinterpret_cast<const char*>(&Settings().Config);
        // Only the first 1606 bytes belong to the config record. For size 100 the first 100 bytes
        // are compared, while for 7795 and above the whole record is.
        size_t covered = std::min(c.size, size_t(1606));
        EXPECT_EQ(std::string(block, covered), file.substr(0, covered));
        if (c.size >= 10) {
            EXPECT_STREQ(Settings().Config.DownloadDir, "/files/in");
        }
        // What the file lacks comes from the defaults.
        if (c.size <= 584) {
            EXPECT_STREQ(Settings().Config.PrintFile, "prn");
        }
        // The last device record starts at 1606 + 619 * 9 = 7177. Files of 0, 100 and 1606 bytes
        // hold nothing of it, so its strings must be the defaults.
        if (c.size <= 1606 + 619 * 9) {
            EXPECT_STREQ(Settings().Devices[9].InitString, "ATZ^M");
        }
        // The last byte of the stored part; the extra bytes of a longer file go nowhere.
        EXPECT_EQ(+Settings().Devices[9].Prefixes[9][30], c.size >= 7796 ? 'x' : '\0');
        // A file of the wrong size is left as it is.
        EXPECT_EQ(CnfBytes(), file);
    }
}

TEST_F(SettingsTest, MissingFolderReportsCreatedButNotWritable) {
    SetStartDir(dir_.File("missing"));
    TConfigLoadResult r = LoadConfig();
    EXPECT_EQ(r.status, TConfigLoadStatus::CreatedNotWritable);
    EXPECT_EQ(r.error, ENOENT);
    // The defaults are in place in memory even though the file could not be written, so the
    // program can run without it.
    EXPECT_STREQ(Settings().Devices[0].Name, "COM1 2400 8N1");
}

TEST_F(SettingsTest, FailedSaveIsReportedAndKeepsTheOldFile) {
    ASSERT_EQ(LoadConfig().status, TConfigLoadStatus::Created);
    std::string before = CnfBytes();
    Settings().Config.KermitWindows = 9;
    bool saved;
    int error;
    {
        // The limit makes the write fail partway with EFBIG. The inner braces end it before the
        // file is read back and the folder listed, and errno is copied inside them because the
        // destructor of limit may change it.
        TFileSizeLimit limit(16);
        errno = 0;
        saved = SaveConfig();
        error = errno;
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(error, EFBIG);
    // The old file is intact byte for byte, so a failed save costs the new values but never the
    // stored ones.
    EXPECT_EQ(CnfBytes(), before);
    for (const auto& e : std::filesystem::directory_iterator(dir_.Path()))
        EXPECT_EQ(e.path().filename(), "zvwin.cnf") << "a temporary file was left behind";
}

// Slashes at the end of the folder and at the start of the name are all dropped before one is put
// between them, except that "/" alone must still give "/download". The case of letters is kept.
// These tests have no fixture, so they clear the start directory themselves.
TEST(JoinStartDir, OneSlashBetweenFolderAndName) {
    struct Case {
        const char* start;
        const char* name;
        const char* expected;
    } cases[] = {
        {"/", "download", "/download"},
        {"/home/Ann/ZV", "zvwin.cnf", "/home/Ann/ZV/zvwin.cnf"},
        {"/home/ann/", "fax", "/home/ann/fax"},
        {"/home/ann//", "/fax", "/home/ann/fax"},
    };
    for (const Case& c : cases) {
        SetStartDir(c.start);
        char dest[80];
        ASSERT_TRUE(JoinStartDir(dest, c.name));
        EXPECT_STREQ(dest, c.expected);
    }
    SetStartDir("");
}

TEST(JoinStartDir, RefusesAPathThatDoesNotFit) {
    // The start directory has 61 characters. With "/up" the path has 64, and its NUL makes 65,
    // which fits in 66 bytes; with "/download" it would need 71.
    SetStartDir("/" + std::string(60, 'd'));
    char dest[66];
    std::memset(dest, '#', sizeof dest);
    EXPECT_FALSE(JoinStartDir(dest, 10, std::string_view("")));
    EXPECT_FALSE(JoinStartDir(dest, "download")); // 61 + 9 characters and the NUL
    // A refused join leaves the destination untouched. It is compared over its full size since it
    // holds no NUL.
    EXPECT_EQ(std::string(dest, sizeof dest), std::string(66, '#'));
    EXPECT_TRUE(JoinStartDir(dest, "up")); // 64 characters and the NUL: fits
    EXPECT_EQ(std::string(dest), "/" + std::string(60, 'd') + "/up");
    SetStartDir("");
}

TEST_F(SettingsTest, DefaultsThatDoNotFitAreLeftEmptyAndNamed) {
    SetStartDir("/" + std::string(59, 's')); // 60 characters
    // With 60 characters in front, "/download" needs 70 bytes with its NUL, but DownloadDir has
    // 66. Such a field is left empty and named in the result, as a cut path would point to some
    // other folder. "/screen.trp" gives 71 characters and still fits its own field.
    std::vector<std::string> unfit = SetDefaultConfig();
    EXPECT_EQ(unfit,
              (std::vector<std::string>{"DownloadDir", "UploadDir", "ScriptDir", "RipIconDir"}));
    EXPECT_STREQ(Settings().Config.DownloadDir, "");
    EXPECT_STREQ(Settings().Config.RipIconDir, "");
    EXPECT_EQ(std::string(Settings().Config.ScreenTrapFile),
              "/" + std::string(59, 's') + "/screen.trp");
}

// Numbers may be parted by spaces or tabs and may carry a plus sign, and anything after the eighth
// is ignored. In the last case seven times "100 " takes 28 characters, so three of the 31 are left
// for the final number.
TEST(DesktopPattern, ParsesEightNumbers) {
    struct Case {
        const char* value;
        bool ok;
        uint16_t rows[8];
    } cases[] = {
        {"136 84 34 69 136 21 34 81", true, {136, 84, 34, 69, 136, 21, 34, 81}},
        {"  1\t2 3 4 5 6 7 8 9", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"+1 2 3 4 5 6 7 8", true, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"1 2 3 4 5 6 7", false, {}},
        {"1 2 3x 4 5 6 7 8", false, {}},
        {"(None)", false, {}},
        {"", false, {}},
        {"99999999999 2 3 4 5 6 7 8", false, {}},
        // Only the first 31 characters count: the last number reads as 100.
        {"100 100 100 100 100 100 100 1000", true, {100, 100, 100, 100, 100, 100, 100, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The sevens show that a failed parse clears all eight rows, including those already read,
        // and does not leave the caller's values in place.
        uint16_t rows[8] = {7, 7, 7, 7, 7, 7, 7, 7};
        EXPECT_EQ(ParseDesktopPattern(c.value, rows), c.ok);
        EXPECT_EQ(std::memcmp(rows, c.rows, sizeof rows), 0);
    }
}

// The result is the zero-based position of Weave among the entries that have a value, whatever the
// case of the names. With (None) and Boxes before it the position is 2; an entry such as "A=" is
// not counted. A result of 0 is ambiguous, and the rows tell more: a Weave that does not parse
// zeroes them, while a missing or empty one leaves them as they were.
TEST(DesktopPattern, FindsWeave) {
    const uint16_t kWeave[8] = {136, 84, 34, 69, 136, 21, 34, 81};
    const uint16_t kZero[8] = {};
    const uint16_t kKept[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    struct Case {
        const char* name;
        const char* ini;
        uint16_t position;
        const uint16_t* rows;
    } cases[] = {
        {"exact",
         "[Patterns]\n(None)=(None)\nBoxes=1 2 3 4 5 6 7 8\nWeave=136 84 34 69 136 21 34 81\n", 2,
         kWeave},
        {"any case", "[patterns]\n(None)=(None)\nweave=136 84 34 69 136 21 34 81\n", 1, kWeave},
        {"seven numbers", "[Patterns]\nWEAVE=1 2 3 4 5 6 7\n", 0, kZero},
        {"empty values are no patterns",
         "[Patterns]\nA=\nB=1 2 3 4 5 6 7 8\nWeave=136 84 34 69 136 21 34 81\n", 1, kWeave},
        {"empty Weave", "[Patterns]\nB=1 2 3 4 5 6 7 8\nWeave=\n", 0, kKept},
        {"no Weave", "[Patterns]\nBoxes=1 2 3 4 5 6 7 8\n", 0, kKept},
        {"other section", "[Colors]\nWeave=136 84 34 69 136 21 34 81\n", 0, kKept},
    };
    TScratchDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir.File("control.ini"), c.ini));
        uint16_t rows[8] = {5, 5, 5, 5, 5, 5, 5, 5};
        EXPECT_EQ(FindDesktopPattern(dir.File("control.ini"), rows), c.position);
        EXPECT_EQ(std::memcmp(rows, c.rows, sizeof rows), 0);
    }
    uint16_t rows[8] = {5, 5, 5, 5, 5, 5, 5, 5};
    EXPECT_EQ(FindDesktopPattern(dir.File("none.ini"), rows), 0);
    EXPECT_EQ(std::memcmp(rows, kKept, sizeof rows), 0);
}

TEST(DesktopPattern, ShippedListHasWeave) {
    uint16_t rows[8] = {};
    EXPECT_EQ(FindDesktopPattern(ZV_CONTROL_INI, rows), 3);
    const uint16_t kWeave[8] = {136, 84, 34, 69, 136, 21, 34, 81};
    EXPECT_EQ(std::memcmp(rows, kWeave, sizeof rows), 0);
}

TEST_F(SettingsTest, ControlIniOfTheStartDirectoryGivesTheDefaultPattern) {
    ASSERT_TRUE(hostfs::WriteFileAtomically(
        dir_.File("control.ini"), "[patterns]\nA=1 1 1 1 1 1 1 1\nWeave=9 8 7 6 5 4 3 2\n"));
    EXPECT_EQ(DesktopPatternFile(), dir_.File("control.ini"));
    // The entry A takes position 0, so Weave is 1, and its eight numbers go into the pattern bits
    // in the order they are written.
    SetDefaultConfig();
    EXPECT_EQ(+Settings().Config.DesktopPattern, 1);
    EXPECT_EQ(+Settings().Config.DesktopPatternBits[0], 9);
    EXPECT_EQ(+Settings().Config.DesktopPatternBits[7], 2);
}

TEST_F(SettingsTest, MacroFiles) {
    int notified = 0;
    SetMacroLabelsChangedHook([&notified] { ++notified; });

    // Missing: zeros, no current name, and the bar is told.
    std::memset(&Settings().MacroKeys, 'q', sizeof Settings().MacroKeys);
    // A missing file returns false but still clears the table, which was filled with 'q' just
    // before, so macros of the previous file cannot stay active.
    EXPECT_FALSE(LoadMacroFile(dir_.File("default.mac")));
    const TMacroKeyTable kZero{};
    EXPECT_EQ(std::memcmp(&Settings().MacroKeys, &kZero, sizeof kZero), 0);
    EXPECT_EQ(CurrentMacroFile(), "");
    EXPECT_EQ(notified, 1);

    // Save and load back; the cell of key 3 with Alt+Ctrl lies at 296 * 3 + 74 * 2.
    std::strcpy(Settings().MacroKeys.Keys[3][kMacroAltCtrl].Text, "ATDT555^M");
    std::strcpy(Settings().MacroKeys.Keys[3][kMacroAltCtrl].Label, "Dial");
    ASSERT_TRUE(SaveMacroFile(dir_.File("my.mac")));
    EXPECT_EQ(CurrentMacroFile(), dir_.File("my.mac"));
    std::string bytes;
    ASSERT_TRUE(hostfs::ReadWholeFile(dir_.File("my.mac"), bytes));
    ASSERT_EQ(bytes.size(), 2960u);
    // The cell starts at 888 + 148 = 1036. A cell is 74 bytes, 64 of text and then 10 of label;
    // four cells make a key of 296 bytes, and ten keys make the 2960 bytes of the file.
    EXPECT_EQ(bytes.substr(296 * 3 + 74 * 2, 10), std::string("ATDT555^M\0", 10));
    EXPECT_EQ(bytes.substr(296 * 3 + 74 * 2 + 64, 5), std::string("Dial\0", 5));

    ResetSettings();
    EXPECT_TRUE(LoadMacroFile(dir_.File("my.mac")));
    EXPECT_STREQ(Settings().MacroKeys.Keys[3][kMacroAltCtrl].Label, "Dial");
    EXPECT_EQ(CurrentMacroFile(), dir_.File("my.mac"));
    // The count has risen by only one across the save, the reset and the load.
    EXPECT_EQ(notified, 2);

    // A short file leaves nothing of the previous table behind.
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("short.mac"), std::string("Hi\0", 3)));
    EXPECT_TRUE(LoadMacroFile(dir_.File("short.mac")));
    EXPECT_STREQ(Settings().MacroKeys.Keys[0][kMacroAlt].Text, "Hi");
    EXPECT_STREQ(Settings().MacroKeys.Keys[3][kMacroAltCtrl].Label, "");

    // A failed save changes nothing.
    EXPECT_FALSE(SaveMacroFile(dir_.File("missing/x.mac")));
    EXPECT_EQ(CurrentMacroFile(), dir_.File("short.mac"));
}

// The bytes of a good settings file: the defaults of the scratch folder.
std::string DefaultImage() {
    // Reset first so that no value of an earlier load gets into the image, and again at the end so
    // that a later load cannot pass by finding these defaults still in memory. The paths in the
    // image depend on the start directory set by the fixture.
    ResetSettings();
    SetDefaultConfig();
    std::string bytes(kConfigFileSize, '\0');
    std::memcpy(bytes.data(), &Settings().Config, sizeof(TZevlinConfig));
    std::memcpy(bytes.data() + sizeof(TZevlinConfig), Settings().Devices,
                sizeof Settings().Devices);
    ResetSettings();
    return bytes;
}

// Offset in the file of a field of device k, counted from 0. Device 7, for example, starts at 1606
// + 619 * 7 = 5939.
constexpr size_t DeviceAt(int k, size_t offset) {
    return sizeof(TZevlinConfig) + sizeof(TDevice) * size_t(k) + offset;
}
// Low byte first, as the file stores it: 503 is 0x01F7 and becomes F7 01. The braces build a
// string from the listed characters; parentheses would select a different constructor.
std::string Word(uint16_t v) {
    return std::string{char(v & 0xFF), char(v >> 8)};
}
std::string Long(int32_t v) {
    // The conversion to unsigned makes the shifts well defined for negative values. Long(-1) gives
    // four FF bytes, and Long(1025) gives 01 04 00 00.
    uint32_t u = uint32_t(v);
    return std::string{char(u), char(u >> 8), char(u >> 16), char(u >> 24)};
}

TEST_F(SettingsTest, GoodFilesRoundTripByteForByte) {
    // The defaults, and a file with bytes after the NULs of its strings and values at the
    // ends of their ranges.
    std::string tidy = DefaultImage();
    // These values must count as good, since the next step up is repaired in
    // DamagedFieldsGetTheirDefaults: emulation 33 against 34, baud index 10 against 11, port 12
    // against 13, and colour 0x01000013 against 0x01000014. The text "old" after the NUL of the
    // log name must survive too.
    std::string lived = tidy;
    lived.replace(offsetof(TZevlinConfig, LogFile), 12, std::string("/l/a.log\0old", 12));
    lived.replace(offsetof(TZevlinConfig, FaxFrom), 21, std::string(20, 'F') + '\0');
    lived.replace(offsetof(TZevlinConfig, EmulationNumber), 2, Word(33));
    lived.replace(offsetof(TZevlinConfig, KermitMaxPacket), 4, Long(0));
    lived.replace(offsetof(TZevlinConfig, PhonebookView), 2, Word(503));
    lived.replace(offsetof(TZevlinConfig, DesktopForeground), 4, Long(0x00123456));
    lived.replace(offsetof(TZevlinConfig, DesktopBackground), 4, Long(0x01000013));
    lived.replace(DeviceAt(7, offsetof(TDevice, Name)), 21, std::string(20, 'N') + '\0');
    lived.replace(DeviceAt(7, offsetof(TDevice, BaudIndex)), 2, Word(10));
    lived.replace(DeviceAt(7, offsetof(TDevice, Port)), 2, Word(12));
    for (const std::string& image : {tidy, lived}) {
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("zvwin.cnf"), image));
        ResetSettings();
        TConfigLoadResult r = LoadConfig();
        EXPECT_EQ(r.status, TConfigLoadStatus::Loaded);
        // The streamed message is evaluated only when the check fails, so front() is not called on
        // an empty list.
        EXPECT_TRUE(r.repaired.empty()) << r.repaired.front();
        ASSERT_TRUE(SaveConfig());
        EXPECT_EQ(CnfBytes(), image);
    }
}

TEST_F(SettingsTest, DamagedFieldsGetTheirDefaults) {
    // Built with the same start directory as the loads below, so a repaired path field must match
    // it byte for byte. A string case fills the whole width of its field, leaving no NUL. Cases
    // with two or three words also cover the fields next to the named one, yet the whole group is
    // reported once, under its first name.
    const std::string good = DefaultImage();
    struct Case {
        size_t offset;
        std::string bytes;
        std::vector<std::string> repaired;
    } cases[] = {
        // Strings without their NUL.
        {offsetof(TZevlinConfig, LogFile), std::string(80, 'L'), {"LogFile"}},
        {offsetof(TZevlinConfig, DownloadDir), std::string(66, 'D'), {"DownloadDir"}},
        {offsetof(TZevlinConfig, ViewerName), std::string(9, 'V'), {"ViewerName"}},
        {offsetof(TZevlinConfig, DefaultDevice), std::string(21, 'C'), {"DefaultDevice"}},
        {offsetof(TZevlinConfig, MacroFile), std::string(80, 'M'), {"MacroFile"}},
        {DeviceAt(0, offsetof(TDevice, InitString)),
         std::string(41, 'I'),
         {"Devices[0].InitString"}},
        {DeviceAt(3, offsetof(TDevice, Name)), std::string(21, 'n'), {"Devices[3].Name"}},
        {DeviceAt(9, offsetof(TDevice, NoConnect4)),
         std::string(15, 'v'),
         {"Devices[9].NoConnect4"}},
        {DeviceAt(2, offsetof(TDevice, Prefixes) + 31 * 4),
         std::string(31, 'p'),
         {"Devices[2].Prefixes[4]"}},
        // Numbers out of their ranges.
        {offsetof(TZevlinConfig, EmulationNumber), Word(34), {"EmulationNumber"}},
        {offsetof(TZevlinConfig, EmulationNumber), Word(0xFFFF), {"EmulationNumber"}},
        {offsetof(TZevlinConfig, PhonebookView), Word(500), {"PhonebookView"}},
        {offsetof(TZevlinConfig, TerminalUpdate), Word(3), {"TerminalUpdate"}},
        {offsetof(TZevlinConfig, AsciiUploadLf), Word(3), {"AsciiUploadLf"}},
        {offsetof(TZevlinConfig, RipFloodFill), Word(7), {"RipFloodFill"}},
        {offsetof(TZevlinConfig, LogAutostart), Word(2), {"LogAutostart"}},
        {offsetof(TZevlinConfig, KermitMaxPacket), Long(1025), {"KermitMaxPacket"}},
        {offsetof(TZevlinConfig, KermitWindows), Long(-1), {"KermitWindows"}},
        {offsetof(TZevlinConfig, AsciiDownloadTimeout), Long(1000), {"AsciiDownloadTimeout"}},
        {offsetof(TZevlinConfig, ZmodemCrc16), Word(1) + Word(1), {"ZmodemCrc16"}},
        {offsetof(TZevlinConfig, ViewerInternal), Word(0) + Word(0), {"ViewerInternal"}},
        {offsetof(TZevlinConfig, KermitCheck1), Word(0) + Word(2) + Word(0), {"KermitCheck1"}},
        {offsetof(TZevlinConfig, DesktopForeground), Long(0x01000014), {"DesktopForeground"}},
        {offsetof(TZevlinConfig, DesktopBackground), Long(0x02000000), {"DesktopBackground"}},
        {DeviceAt(1, offsetof(TDevice, Port)), Word(13), {"Devices[1].Port"}},
        {DeviceAt(1, offsetof(TDevice, BaudIndex)), Word(11), {"Devices[1].BaudIndex"}},
        {DeviceAt(4, offsetof(TDevice, Parity)), Word(5), {"Devices[4].Parity"}},
        {DeviceAt(5, offsetof(TDevice, FaxBaudIndex)), Word(6), {"Devices[5].FaxBaudIndex"}},
        {DeviceAt(6, offsetof(TDevice, DtrDelay)), Long(10000), {"Devices[6].DtrDelay"}},
        {DeviceAt(8, offsetof(TDevice, Duplex)), Word(2), {"Devices[8].Duplex"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.repaired.front());
        std::string file = good;
        // The patch replaces exactly as many bytes as it brings, so the size stays 7796 and the
        // load goes through the field checks and not the wrong size path.
        file.replace(c.offset, c.bytes.size(), c.bytes);
        ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("zvwin.cnf"), file));
        ResetSettings();
        TConfigLoadResult r = LoadConfig();
        EXPECT_EQ(r.status, TConfigLoadStatus::Loaded);
        EXPECT_EQ(r.repaired, c.repaired);
        // Every field now holds what the defaults hold, and the file is kept as it was.
        std::string now(kConfigFileSize, '\0');
        std::memcpy(now.data(), &Settings().Config, sizeof(TZevlinConfig));
        std::memcpy(now.data() + sizeof(TZevlinConfig), Settings().Devices,
                    sizeof Settings().Devices);
        EXPECT_EQ(now, good);
        // Repairs are made in memory only; the damaged file stays on disk until something saves.
        EXPECT_EQ(CnfBytes(), file);
    }
}

TEST_F(SettingsTest, AnUnterminatedLogFileNameGivesTheDefaultLog) {
    // The name once ran on into the next field, giving a log with a name of junk.
    std::string file = DefaultImage();
    file.replace(offsetof(TZevlinConfig, LogFile), 80, std::string(80, 'j'));
    file.replace(offsetof(TZevlinConfig, ScrollbackFile), 5, "junk\0");
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("zvwin.cnf"), file));
    LoadConfig();
    EXPECT_EQ(FieldText(Settings().Config.LogFile), dir_.Path() + "/zvwin.log");
}

TEST(FieldText, StopsAtTheNulOrTheEndOfTheField) {
    char full[5] = {'a', 'b', 'c', 'd', 'e'};
    char shorter[5] = {'a', 'b', '\0', 'd', 'e'};
    char empty[5] = {};
    // full has no NUL at all, so the array length has to end the text.
    EXPECT_EQ(FieldText(full), "abcde");
    EXPECT_EQ(FieldText(shorter), "ab");
    EXPECT_EQ(FieldText(empty), "");
    EXPECT_EQ(FieldString(full), std::string("abcde"));
}

TEST_F(SettingsTest, MacroTextsAndLabelsWithoutNulAreEmptied) {
    std::string file(2960, '\0');
    // Offset of a cell: 296 bytes for each key and 74 for each modifier set within it. The label
    // follows 64 bytes into the cell.
    auto cell = [](int key, int set) { return size_t(296 * key + 74 * set); };
    file.replace(cell(0, 0), 6, std::string("ATZ^M\0", 6));
    file.replace(cell(0, 0) + 64, 5, std::string("Init\0", 5));
    file.replace(cell(2, kMacroAltShift), 64, std::string(64, 't'));
    file.replace(cell(2, kMacroAltShift) + 64, 4, std::string("Ok\0x", 4));
    // Fills text and label together, so both are reported, while for key 2 only the text is bad
    // and its label "Ok" is kept. The names come in file order, with the text before the label.
    file.replace(cell(9, kMacroAltShiftCtrl), 74, std::string(74, 'z'));
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("bad.mac"), file));

    std::vector<std::string> repaired;
    EXPECT_TRUE(LoadMacroFile(dir_.File("bad.mac"), &repaired));
    EXPECT_EQ(repaired,
              (std::vector<std::string>{"key 2 Alt+Shift text", "key 9 Alt+Shift+Ctrl text",
                                        "key 9 Alt+Shift+Ctrl label"}));
    const TMacroKeyTable& t = Settings().MacroKeys;
    EXPECT_STREQ(t.Keys[0][kMacroAlt].Text, "ATZ^M");
    EXPECT_STREQ(t.Keys[0][kMacroAlt].Label, "Init");
    EXPECT_STREQ(t.Keys[2][kMacroAltShift].Text, "");
    EXPECT_STREQ(t.Keys[2][kMacroAltShift].Label, "Ok");
    EXPECT_STREQ(t.Keys[9][kMacroAltShiftCtrl].Label, "");

    // A good file comes back byte for byte, bytes after the NULs included.
    std::string good = file;
    // 63 characters and the NUL are the longest text a cell can hold. The 'x' behind the NUL of
    // "Ok" is still in this image and must come back.
    good.replace(cell(2, kMacroAltShift), 64, std::string(63, 't') + '\0');
    good.replace(cell(9, kMacroAltShiftCtrl), 74, std::string(74, '\0'));
    ASSERT_TRUE(hostfs::WriteFileAtomically(dir_.File("good.mac"), good));
    EXPECT_TRUE(LoadMacroFile(dir_.File("good.mac"), &repaired));
    // The list still held three names from the previous load, so this also shows that loading
    // clears it first.
    EXPECT_TRUE(repaired.empty());
    ASSERT_TRUE(SaveMacroFile(dir_.File("again.mac")));
    std::string again;
    ASSERT_TRUE(hostfs::ReadWholeFile(dir_.File("again.mac"), again));
    EXPECT_EQ(again, good);
}

TEST_F(SettingsTest, DefaultFoldersAreCreatedBelowTheStartDirectory) {
    // An empty result means that all the folders exist afterwards, whether they were just made or
    // were there before.
    EXPECT_TRUE(CreateDefaultFolders().empty());
    for (const char* name : {"download", "upload", "scripts", "fax"})
        EXPECT_TRUE(hostfs::DirectoryExists(dir_.File(name))) << name;
    // Again: the folders are there already.
    EXPECT_TRUE(CreateDefaultFolders().empty());

    // A file in the way, and a start directory that is gone, are reported.
    TScratchDir other;
    SetStartDir(other.Path());
    ASSERT_TRUE(hostfs::WriteFileAtomically(other.File("upload"), "a file"));
    std::vector<TFolderFailure> failures = CreateDefaultFolders();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].path, other.File("upload"));
    EXPECT_NE(failures[0].error, 0);
    // The failure at "upload" does not stop the run; the folders after it are still made.
    EXPECT_TRUE(hostfs::DirectoryExists(other.File("fax")));

    SetStartDir(other.File("gone"));
    failures = CreateDefaultFolders();
    // A missing start directory is not created on the way, so all four folders fail, each with its
    // own entry.
    ASSERT_EQ(failures.size(), 4u);
    EXPECT_EQ(failures[0].error, ENOENT);
}

} // namespace
