// The entry record and its field catalogue: clipboard fields round-trip within their
// limits, the password never leaves through Copy or the printout, the paste reader stops
// at the first bad record, and the text search looks into the notes file.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "phonebook/phone_entry.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks the text forms of an entry and the rules that guard them, using small helpers that return
// a field as clipboard, list or printed text. Field numbers are not shared between the forms: the
// emulation is clipboard field 12 but sort field 10, so a number belongs to the function it is
// passed to. Setting a field cuts or wraps what does not fit, whereas pasting refuses the record
// and stops there. Only the tests for the notes file touch the disk.
std::string Field(const TPhoneEntry& e, int f) {
    char buffer[kFieldTextSize];
    const int n = GetFieldText(e, f, buffer);
    EXPECT_EQ(size_t(n), std::strlen(buffer));
    return buffer;
}

// The buffer starts empty, so a column for which nothing is written comes back as an empty string.
std::string Column(const TPhoneEntry& e, int c) {
    char buffer[kFieldTextSize] = "";
    ColumnText(e, buffer, c);
    return buffer;
}

std::string Printed(const TPhoneEntry& e, int f) {
    char buffer[kFieldTextSize] = "";
    PrintFieldText(e, buffer, f);
    return buffer;
}

// A record of the clipboard form with field f replaced.
std::string Record(int replaced = -1, const std::string& value = "") {
    // Every field ends with a tab, the last one too, and the line end is left to the caller.
    // Fields 12 to 22 get "1", which passes as a number as well as text. The default of -1 matches
    // no field and replaces nothing.
    std::string r;
    for (int f = 0; f < kClipboardFields; ++f) {
        std::string v = f == 0 ? "Board" : (f >= 12 && f <= 22 ? "1" : "x");
        r += (f == replaced ? value : v) + "\t";
    }
    return r;
}

TEST(PhoneEntry, NewEntryIsZeroAndShowsItsDefaults) {
    TPhoneEntry e;
    const std::vector<uint8_t> zero(kPhoneEntrySize, 0);
    // All bytes are zero, so the defaults shown below come from the column functions and are not
    // stored in the entry.
    EXPECT_EQ(std::memcmp(&e, zero.data(), kPhoneEntrySize), 0);
    EXPECT_EQ(Column(e, 1), "");
    EXPECT_EQ(Column(e, 6), "ADDS VP60");
    EXPECT_EQ(Column(e, 9), "Ascii");
    EXPECT_EQ(Column(e, 12), "0");
    EXPECT_EQ(Column(e, 10), "01/01/00"); // day 0
    EXPECT_EQ(Column(e, 11), "00:00");
    std::strcpy(e.DEVICE, "-current-");
    EXPECT_EQ(Column(e, 3), "-Current-"); // the token's display string
    std::strcpy(e.MEMOFILE, "/home/u/notes/board.txt");
    EXPECT_EQ(Column(e, 5), "board.txt");
    char untouched[kFieldTextSize] = "kept";
    // For a column that does not exist the buffer stays as it is and the result is the length of
    // the text already in it, 4 for "kept".
    EXPECT_EQ(ColumnText(e, untouched, 13), 4);
    EXPECT_STREQ(untouched, "kept");
    EXPECT_EQ(ColumnWidth(1), 27);
    EXPECT_EQ(ColumnWidth(0), 4);
    EXPECT_EQ(PrintFieldWidth(9), 79);
    EXPECT_EQ(ColumnWidth(13), 0);
}

// Each clipboard field: the longest text it takes comes back whole; a longer one is cut
// to the field and never runs into the next.
struct TFieldCase {
    int field;
    std::string text;
    std::string back;
};

TEST(PhoneEntry, ClipboardFieldsRoundTripWithinTheirLimits) {
    // A number too large for its field wraps: 70000 is 65536 + 4464, so 4464 comes back. Text that
    // is no number becomes 0. The long texts come back cut to the field, which leaves room for the
    // terminator.
    const std::vector<TFieldCase> cases = {
        {0, std::string(27, 'n'), std::string(27, 'n')},
        {0, std::string(40, 'n'), std::string(27, 'n')},
        {1, std::string(19, '1'), std::string(19, '1')},
        {5, std::string(19, '5'), std::string(19, '5')},
        {6, std::string(30, 'u'), std::string(30, 'u')},
        {7, std::string(25, 'p'), std::string(25, 'p')},
        {7, std::string(99, 'p'), std::string(25, 'p')},
        {8, std::string(79, 'm'), std::string(79, 'm')},
        {11, std::string(65, 'r'), std::string(65, 'r')},
        {11, std::string(120, 'r'), std::string(65, 'r')},
        {12, "33", "33"},
        {12, "70000", "4464"}, // 16-bit fields take the low 16 bits
        {13, "-1", "-1"},
        {14, "1", "1"},
        {15, "-2147483648", "-2147483648"},
        {16, std::string(20, 'd'), std::string(20, 'd')},
        {17, "2147483647", "2147483647"},
        {20, "-1", "-1"},
        {21, "86399", "86399"},
        {22, "-32768", "-32768"},
        {23, std::string(79, 'i'), std::string(79, 'i')},
        {23, std::string(200, 'i'), std::string(79, 'i')},
        {12, "junk", "0"},
    };
    for (const TFieldCase& c : cases) {
        TPhoneEntry e;
        // A new entry is zero, so a stray terminator written here would go unnoticed; the pattern
        // makes any such write visible.
        std::memset(e.reserved, 0x5A, sizeof e.reserved);
        SetFieldText(e, c.field, c.text.c_str());
        // Compared without printing: field 7 is a password.
        EXPECT_TRUE(Field(e, c.field) == c.back) << "field " << c.field;
        // Nothing outside the fields was touched.
        for (uint8_t b : std::vector<uint8_t>(e.reserved, e.reserved + sizeof e.reserved))
            ASSERT_EQ(b, 0x5A) << "field " << c.field;
    }
    for (int f = 0; f < kClipboardFields; ++f)
        EXPECT_GT(FieldMaxLength(f), 0);
    // The fields run from 0 to 23, so 24 and -1 are the nearest numbers outside, and a length of 0
    // marks them as no field.
    EXPECT_EQ(FieldMaxLength(24), 0);
    EXPECT_EQ(FieldMaxLength(-1), 0);
}

TEST(PhoneEntry, FieldsNextToEachOtherStaySeparate) {
    TPhoneEntry e;
    SetFieldText(e, 7, std::string(60, 'p').c_str()); // the password, cut at 25
    SetFieldText(e, 8, "notes.txt");                  // the field right after it
    EXPECT_EQ(Field(e, 8), "notes.txt");
    // If the cut password had no terminator, this read would run on into "notes.txt" and give more
    // than 25 characters.
    EXPECT_EQ(Field(e, 7).size(), 25u);
}

TEST(PhoneEntry, PasswordStaysOutOfCopyAndPrintout) {
    TPhoneEntry e;
    SetFieldText(e, 0, "Board");
    SetFieldText(e, 7, "s3cret");
    const std::string copied = EntriesToClipboardText({&e});
    EXPECT_EQ(copied.find("s3cret"), std::string::npos);
    // Eight stars stand for a password of six characters, so the printout does not give away its
    // length. An empty password prints as nothing.
    EXPECT_EQ(Printed(e, kPrintPasswordField), "********");
    TPhoneEntry none;
    EXPECT_EQ(Printed(none, kPrintPasswordField), "");
    // The record itself still holds it for the logon (compared without printing it).
    EXPECT_TRUE(std::string(e.PASSWORD) == "s3cret");
}

TEST(PhoneEntry, CopyThenPasteGivesTheSameFieldsButThePassword) {
    TPhoneEntry e;
    // The numeric fields get f - 10, that is 2 to 12. The values differ, so swapped fields would
    // show, and emulation 2 and protocol 3 lie within what a paste accepts.
    for (int f = 0; f < kClipboardFields; ++f)
        SetFieldText(e, f, f >= 12 && f <= 22 ? std::to_string(f - 10).c_str() : "text");
    // These two numbers refer to records in the book's own companion files and are not part of the
    // clipboard text, so a pasted entry starts with 0 in both.
    e.FAXRECORD = 77;
    e.ICONRECORD = 99;
    const TPasteResult r = ParseClipboardText(EntriesToClipboardText({&e, &e}));
    ASSERT_FALSE(r.stopped);
    ASSERT_EQ(r.entries.size(), 2u);
    for (int f = 0; f < kClipboardFields; ++f)
        EXPECT_EQ(Field(r.entries[0], f), f == kClipboardPasswordField ? "" : Field(e, f)) << f;
    EXPECT_EQ(+r.entries[0].FAXRECORD, 0);
    EXPECT_EQ(+r.entries[0].ICONRECORD, 0);
}

struct TPasteCase {
    const char* what;
    std::string text;
    size_t entries;
    bool stopped;
};

TEST(PhoneEntry, PasteReadsRecordsAndStopsAtTheFirstBadOne) {
    const std::string good = Record();
    // The entries read before a bad record are kept, and nothing after it is read. A last record
    // without a line end is dropped without counting as a stop. Limits that SetFieldText meets by
    // cutting or wrapping are refusals here: a name of 28 characters, an icon index of 33600 above
    // 32767, or retries of 99999999999 above 2147483647. Emulations are refused at -1 and 34;
    // protocol 9 passes and 10 does not.
    const std::vector<TPasteCase> cases = {
        {"CR ends", good + "\r" + good + "\r", 2, false},
        {"CR LF ends", good + "\r\n" + good + "\r\n", 2, false},
        {"LF ends", good + "\n" + good + "\n", 2, false},
        {"no end: the last is incomplete", good + "\r" + good, 1, false},
        {"NUL ends the text", good + "\r" + std::string(1, '\0') + good + "\r", 1, false},
        {"name of 28 stops", good + "\r" + Record(0, std::string(28, 'n')) + "\r" + good + "\r", 1,
         true},
        {"name of 27 passes", Record(0, std::string(27, 'n')) + "\r", 1, false},
        {"too few fields", good + "\r" + "a\tb\tc\t\r", 1, true},
        {"emulation 34 stops", Record(12, "34") + "\r", 0, true},
        {"emulation -1 stops", Record(12, "-1") + "\r", 0, true},
        {"protocol 10 stops", good + "\r" + Record(13, "10") + "\r", 1, true},
        {"protocol 9 passes", Record(13, "9") + "\r", 1, false},
        {"icon index beyond 16 bits stops", Record(22, "33600") + "\r", 0, true},
        {"icon index -9999 passes", Record(22, "-9999") + "\r", 1, false},
        {"retries beyond 32 bits stop", Record(15, "99999999999") + "\r", 0, true},
        {"empty text", "", 0, false},
    };
    for (const TPasteCase& c : cases) {
        const TPasteResult r = ParseClipboardText(c.text);
        EXPECT_EQ(r.entries.size(), c.entries) << c.what;
        EXPECT_EQ(r.stopped, c.stopped) << c.what;
    }
}

TEST(PhoneEntry, CompareByField) {
    TPhoneEntry a, b;
    std::strcpy(a.SYSTEMNAME, "abc");
    std::strcpy(b.SYSTEMNAME, "ABC");
    // Names that differ only in case count as equal.
    EXPECT_EQ(CompareField(a, b, 0), 0);
    std::strcpy(b.SYSTEMNAME, "abd");
    EXPECT_LT(CompareField(a, b, 0), 0);
    a.EMULATION = 30; // "Wyse 60" would sort after "VT 100" by name, not by number
    b.EMULATION = 4;
    EXPECT_EQ(CompareField(a, b, 10), 1);
    b.EMULATION = 30;
    EXPECT_EQ(CompareField(a, b, 10), 0);
    a.LASTDATE = -1;
    // Dates compare as signed numbers, so -1 comes before the 0 of the untouched entry.
    EXPECT_EQ(CompareField(a, b, 14), -1);
    // Numbers outside the sort fields, 17 as well as -3, make any two entries equal.
    EXPECT_EQ(CompareField(a, b, 17), 0);
    EXPECT_EQ(CompareField(a, b, -3), 0);
}

TEST(PhoneEntry, SearchLooksIntoFieldsAndTheNotesFile) {
    TScratchDir dir;
    TPhoneEntry e;
    std::strcpy(e.SYSTEMNAME, "Night Owl BBS");
    EXPECT_EQ(EntryMatches(e, "bbs"), 1);
    EXPECT_EQ(EntryMatches(e, "harbour"), 0);
    const std::string notes = dir.File("notes.txt");
    std::strcpy(e.MEMOFILE, notes.c_str());
    EXPECT_EQ(EntryMatches(e, "harbour"), 0); // the notes file is missing
    // The stream is a temporary and closes at the end of this statement, so the text is in the
    // file before the next search. The word stands in the second line with a capital, so the
    // search has to go past the first line and ignore case.
    std::ofstream(notes) << "first line\nthe old Harbour files\n";
    EXPECT_EQ(EntryMatches(e, "harbour"), 1);
    // A pipe named as the notes file is not opened (that would wait for a writer).
    const std::string pipe = dir.File("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::strcpy(e.MEMOFILE, pipe.c_str());
    EXPECT_EQ(EntryMatches(e, "harbour"), 0);
    // The bytes E9 and C9 are the small and capital form of one letter in Latin-1. The "t" is no
    // hex digit, so each escape ends after its two digits.
    std::strcpy(e.USERID, "\xe9t\xe9"); // accented letters upper-case too
    EXPECT_EQ(EntryMatches(e, "\xc9T\xc9"), 1);
}

TEST(PhoneEntry, DefaultEntry) {
    const TPhoneEntry e = DefaultPhoneEntry();
    EXPECT_STREQ(e.SYSTEMNAME, "Corvane Software BBS");
    EXPECT_STREQ(e.DEVICE, "-Default-");
    EXPECT_EQ(+e.EMULATION, 2);
    EXPECT_EQ(+e.PROTOCOL, 7);
    EXPECT_EQ(+e.ICONID, 1);
    EXPECT_STREQ(e.ICONFILE, "boardico.dll");
    // Only the presence of a number is checked; the other fields are compared with fixed values.
    EXPECT_NE(e.NUMBER[0][0], '\0');
}

} // namespace
