/*
 * Pins down how the private profile calls read and write INI files, and how TProfileText parses
 * and rebuilds the same text in memory. The Profile fixture writes one sample file into a scratch
 * directory before each test, so a test may rewrite or empty it and the next still starts from the
 * same text. Read tests check the returned length beside the buffer, because callers use both.
 * Write tests compare the whole file afterwards, so a lost comment, a moved blank line or a
 * changed duplicate shows up too. The ProfileText tests use no file at all.
 */
#include "platform/sys/profile.h"

#include <climits>
#include <cstring>
#include <gtest/gtest.h>

#include "platform/sys/host_files.h"
#include "tests/support/scratch_dir.h"

namespace {

// The text gathers the awkward cases in one place: CRLF lines followed by LF lines, a key repeated
// in other case, blanks inside and outside quotes, a lone opening quote, an empty value, and a
// second section whose name differs from the first only in case. Several tests spell out the
// resulting file in full, so a change here must be carried into their expected text.
const char kSample[] = "; settings\r\n"
                       "[Ports]\r\n"
                       "COM1 = /dev/ttyUSB0\r\n"
                       "\tCOM2=\t\"/dev/pts/3 \"  \r\n"
                       "Com1=/dev/duplicate\r\n"
                       "Empty=\r\n"
                       "Single='quoted'\r\n"
                       "Half=\"open\r\n"
                       "\r\n"
                       "[WindowPositions]\n"
                       "MainWindow=10 20 640 480 0\n"
                       "[ports]\n"
                       "COM3=/dev/second-section\n";

class Profile : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes the framework skip the test body, so no test runs against an
    // absent sample.
    void SetUp() override { ASSERT_TRUE(hostfs::WriteFileAtomically(file_, kSample)); }
    // EXPECT is used because the ASSERT macros return without a value and so cannot stand in a
    // function that returns a string. After a failed read the caller compares whatever s holds.
    std::string Contents() {
        std::string s;
        EXPECT_TRUE(hostfs::ReadWholeFile(file_, s));
        return s;
    }
    // Must stay above file_, whose initializer calls it; members are built in the order of their
    // declaration.
    TScratchDir dir_;
    std::string file_ = dir_.File("zvwin.ini");
};

// The list in buf with '|' for each NUL, up to the double NUL that ends it (or size bytes).
std::string ShowList(const char* buf, size_t size) {
    std::string out;
    for (size_t i = 0; i < size; ++i) {
        out += buf[i] ? buf[i] : '|';
        // Two NULs in a row end the list, so "A", NUL, "B", NUL, NUL shows as "A|B||". The test i
        // > 0 keeps the first byte from looking at buf[-1], and an empty list shows as "||".
        if (!buf[i] && i > 0 && !buf[i - 1])
            break;
    }
    return out;
}

} // namespace

TEST_F(Profile, ReadsValues) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        const char* expected;
    } cases[] = {
        {"Ports", "COM1", "", "/dev/ttyUSB0"},
        {"PORTS", "com1", "", "/dev/ttyUSB0"}, // case-insensitive, first duplicate wins
        {"Ports", "COM2", "", "/dev/pts/3 "},  // trimmed, then one pair of quotes removed
        {"Ports", "Single", "", "quoted"},
        {"Ports", "Half", "", "\"open"},
        {"Ports", "Empty", "dflt", ""},
        {"Ports", "COM3", "dflt", "dflt"}, // only in the second [ports]: the first wins
        {"Ports", "COM9", "dflt", "dflt"},
        {"Missing", "COM1", "dflt", "dflt"},
        {"windowpositions", "MAINWINDOW", "", "10 20 640 480 0"},
        {"Ports", "COM9", nullptr, ""},
    };
    for (const Case& c : cases) {
        char buf[64];
        // The returned count leaves out the terminating NUL, as strlen does. A null default acts
        // as an empty string; for ReadProfileString the loop makes that replacement itself, since
        // it compares against std::string results.
        size_t n = GetPrivateProfileString(c.section, c.key, c.def, buf, sizeof buf, file_.c_str());
        EXPECT_STREQ(buf, c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(n, strlen(c.expected));
        EXPECT_EQ(ReadProfileString(file_, c.section, c.key, c.def ? c.def : ""), c.expected);
    }
}

TEST_F(Profile, ValueCutToBuffer) {
    char buf[8];
    memset(buf, '#', sizeof buf);
    // Size 5 leaves room for four characters and the NUL in buf[4], so buf[5] must still hold the
    // filler.
    EXPECT_EQ(GetPrivateProfileString("Ports", "COM1", "", buf, 5, file_.c_str()), 4u);
    EXPECT_STREQ(buf, "/dev");
    EXPECT_EQ(buf[5], '#');
    // With one byte only the NUL fits. The 'd' expected in buf[1] is left over from the "/dev" of
    // the call before, so these calls depend on their order.
    EXPECT_EQ(GetPrivateProfileString("Ports", "COM1", "", buf, 1, file_.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], 'd'); // nothing written past size
    EXPECT_EQ(GetPrivateProfileString("Ports", "COM1", "", buf, 0, file_.c_str()), 0u);
    EXPECT_EQ(GetPrivateProfileString("Ports", "COM1", "", nullptr, 8, file_.c_str()), 0u);
    // The 20-byte buffer of a window position reads 19 characters.
    char pos[20];
    // Neither section nor key exists, so this is the default being cut: defaults obey the buffer
    // size just as stored values do.
    EXPECT_EQ(GetPrivateProfileString("x", "y", "123456789012345678901234", pos, 20, file_.c_str()),
              19u);
}

// A null key asks for the names in a section, and a null section for the names of the sections.
// Each name ends in a NUL and one more NUL ends the list; the count leaves out that last one. A
// list that does not fit is cut to size - 2 characters and closed with two NULs, so size 28
// returns 26 and "Half" shrinks to "Hal". Repeated names are listed once.
TEST_F(Profile, KeyAndSectionLists) {
    // Keys: COM1 COM2 Empty Single Half = "COM1|COM2|Empty|Single|Half||" (29 bytes).
    struct Case {
        const char* section; // nullptr: the section list
        size_t size;
        size_t returned;
        const char* shown;
    } cases[] = {
        {"ports", 64, 28, "COM1|COM2|Empty|Single|Half||"},
        {"ports", 29, 28, "COM1|COM2|Empty|Single|Half||"}, // exact fit
        {"ports", 28, 26, "COM1|COM2|Empty|Single|Hal||"},
        {"ports", 7, 5, "COM1||"},
        {"ports", 6, 4, "COM1||"},
        {"ports", 5, 3, "COM||"},
        {"ports", 2, 0, "||"},
        {"ports", 1, 0, "|"},
        {"ports", 3, 1, "C||"},
        {"Missing", 8, 0, "||"},
        {nullptr, 64, 22, "Ports|WindowPositions||"},
        {nullptr, 23, 22, "Ports|WindowPositions||"},
        {nullptr, 22, 20, "Ports|WindowPosition||"},
    };
    for (const Case& c : cases) {
        // Larger than the biggest size in the table (64), so that buf[c.size] is always a valid
        // byte to inspect.
        char buf[72];
        memset(buf, '#', sizeof buf);
        // The default plays no part in a listing: the "Missing" row expects an empty list, not
        // "ignored".
        size_t n =
            GetPrivateProfileString(c.section, nullptr, "ignored", buf, c.size, file_.c_str());
        EXPECT_EQ(n, c.returned) << (c.section ? c.section : "(sections)") << " size " << c.size;
        EXPECT_EQ(ShowList(buf, c.size), c.shown) << "size " << c.size;
        EXPECT_EQ(buf[c.size], '#') << "wrote past the buffer, size " << c.size;
    }
    EXPECT_EQ(ProfileSectionKeys(file_, "PORTS"),
              (std::vector<std::string>{"COM1", "COM2", "Empty", "Single", "Half"}));
}

// The number is read from the start of the value and whatever follows it is dropped, so "-7 ticks"
// gives -7. A value that does not start with a number gives the default, just as an absent key
// does, and one too large for an int stops at INT_MAX instead of wrapping.
TEST_F(Profile, Integers) {
    ASSERT_TRUE(WritePrivateProfileString("N", "a", "42", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("N", "b", "-7 ticks", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("N", "c", "x1", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("N", "d", "99999999999", file_.c_str()));
    EXPECT_EQ(GetPrivateProfileInt("n", "A", 5, file_.c_str()), 42);
    EXPECT_EQ(GetPrivateProfileInt("N", "b", 5, file_.c_str()), -7);
    EXPECT_EQ(GetPrivateProfileInt("N", "c", 5, file_.c_str()), 5);
    EXPECT_EQ(GetPrivateProfileInt("N", "d", 5, file_.c_str()), INT_MAX);
    EXPECT_EQ(GetPrivateProfileInt("N", "missing", 5, file_.c_str()), 5);
}

TEST_F(Profile, WritesKeepEverythingElse) {
    ASSERT_TRUE(WritePrivateProfileString("PORTS", "com2", "/dev/ttyS1", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Ports", "COM4", "/dev/ttyS3", file_.c_str()));
    ASSERT_TRUE(
        WritePrivateProfileString("WindowPositions", "Phonebook", "1 2 3 4 1", file_.c_str()));
    ASSERT_TRUE(WritePrivateProfileString("Sounds", "0", "ring.wav", file_.c_str()));
    // An existing key is replaced where it stands and keeps the file's spelling, COM2 and not
    // com2, but loses its indent. A new key goes after the last key of its section, ahead of the
    // blank line that closes it. A new section goes to the end behind a blank line. Lines that
    // were not written keep their inner spacing, while CRLF becomes LF throughout.
    EXPECT_EQ(Contents(), "; settings\n"
                          "[Ports]\n"
                          "COM1 = /dev/ttyUSB0\n"
                          "COM2=/dev/ttyS1\n"
                          "Com1=/dev/duplicate\n"
                          "Empty=\n"
                          "Single='quoted'\n"
                          "Half=\"open\n"
                          "COM4=/dev/ttyS3\n"
                          "\n"
                          "[WindowPositions]\n"
                          "MainWindow=10 20 640 480 0\n"
                          "Phonebook=1 2 3 4 1\n"
                          "[ports]\n"
                          "COM3=/dev/second-section\n"
                          "\n"
                          "[Sounds]\n"
                          "0=ring.wav\n");
}

TEST_F(Profile, DeletesKeysAndSections) {
    ASSERT_TRUE(WritePrivateProfileString("ports", "COM1", nullptr, file_.c_str()));
    // Both copies of the key went, so the duplicate cannot come to light.
    EXPECT_EQ(ReadProfileString(file_, "Ports", "COM1", "gone"), "gone");
    EXPECT_EQ(ReadProfileString(file_, "Ports", "COM2"), "/dev/pts/3 ");
    // Deleting a key that is not there counts as success, since the file already is as requested.
    ASSERT_TRUE(WritePrivateProfileString("Ports", "NoSuchKey", nullptr, file_.c_str()));

    // A null key removes the section with its header, and unlike reading, which stops at the first
    // match, this takes every section of that name: [ports] at the end goes along with [Ports].
    // The comment above the first header belongs to no section and stays.
    ASSERT_TRUE(WritePrivateProfileString("PORTS", nullptr, nullptr, file_.c_str()));
    EXPECT_EQ(Contents(), "; settings\n"
                          "[WindowPositions]\n"
                          "MainWindow=10 20 640 480 0\n");
    ASSERT_TRUE(WritePrivateProfileString("NoSuchSection", nullptr, nullptr, file_.c_str()));
}

TEST_F(Profile, MissingFileIsCreatedOnWriteOnly) {
    std::string fresh = dir_.File("control.ini");
    char buf[16];
    // Even without a file the listing must be closed by two NULs, or a caller walking the names
    // would run on into stale bytes.
    EXPECT_EQ(GetPrivateProfileString("Patterns", nullptr, "", buf, sizeof buf, fresh.c_str()), 0u);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '\0');
    // A deletion has nothing to do in an absent file, so it succeeds and must not leave an empty
    // file behind.
    ASSERT_TRUE(WritePrivateProfileString("Patterns", "Weave", nullptr, fresh.c_str()));
    EXPECT_FALSE(hostfs::FileExists(fresh));
    ASSERT_TRUE(
        WritePrivateProfileString("Patterns", "Weave", "136 84 34 69 136 21 34 81", fresh.c_str()));
    std::string s;
    ASSERT_TRUE(hostfs::ReadWholeFile(fresh, s));
    EXPECT_EQ(s, "[Patterns]\nWeave=136 84 34 69 136 21 34 81\n");
}

TEST_F(Profile, RefusesWhatCannotBeStored) {
    std::string before = Contents();
    // Stored as given, the newline would split the value in two and the second half would read
    // back as a key of its own. The names refused below would likewise change meaning when parsed:
    // '=' ends a key early, ']' ends a section name, and a leading '[' turns a key into a header.
    EXPECT_FALSE(WritePrivateProfileString("Ports", "COM1", "a\nCOM9=injected", file_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Ports", "a=b", "v", file_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Po]rts", "k", "v", file_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Ports", "", "v", file_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString("Ports", "[x]", "v", file_.c_str()));
    EXPECT_FALSE(WritePrivateProfileString(nullptr, "k", "v", file_.c_str()));
    EXPECT_EQ(Contents(), before);
    // The folder "no" does not exist, and a write creates the file but not the directories above
    // it.
    EXPECT_FALSE(WritePrivateProfileString("Ports", "k", "v", dir_.File("no/such.ini").c_str()));
}

// The parser trims blanks and strips one pair of quotes, so values that have either at their ends
// must be written in a form that survives this.
TEST(ProfileText, ValuesReadBackAsWritten) {
    const char* values[] = {"plain",    " lead", "trail\t", "\"quoted\"",
                            "'single'", "\"",    "",        "a \"b\" c"};
    TProfileText text;
    for (const char* v : values) {
        ASSERT_TRUE(text.Set("S", "k", v));
        // Parsing the produced text again is the point: asking the first object would not show
        // what is lost between writing and reading.
        TProfileText reread(text.Text());
        ASSERT_NE(reread.Find("s", "K"), nullptr);
        EXPECT_EQ(*reread.Find("s", "K"), v);
    }
}

// Tolerant parsing: extra carriage returns before a newline are dropped, a line without '=' is a
// key with an empty value, text after ']' is not part of the name, and a header lacking its ']'
// still opens a section. Text() gives such lines back as they were, changing only line ends and
// adding a final newline.
TEST(ProfileText, LineEndsAndLooseLines) {
    TProfileText text("[A]\r\nk=1\r\r\nbare key\n  [ B ] trailing\nk = 2\n[C\nk=3");
    EXPECT_EQ(text.Sections(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(text.Keys("a"), (std::vector<std::string>{"k", "bare key"}));
    ASSERT_NE(text.Find("A", "k"), nullptr);
    EXPECT_EQ(*text.Find("A", "k"), "1");
    EXPECT_EQ(*text.Find("A", "bare key"), "");
    EXPECT_EQ(*text.Find("b", "k"), "2");
    EXPECT_EQ(*text.Find("c", "K"), "3");
    EXPECT_EQ(text.Text(), "[A]\nk=1\nbare key\n  [ B ] trailing\nk = 2\n[C\nk=3\n");
}
