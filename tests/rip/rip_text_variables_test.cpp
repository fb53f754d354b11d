/*
 * Checks the RIP text variables, the $NAME$ words in a host command: finding their names in the
 * table, running them, expanding them in display text, and counting days and weeks. The fixture
 * passes each command string to SendHostCommand with a fake host behind it. A test reads a
 * variable's value from the text sent back, and an action's effect from the fake host's picture,
 * clipboard, fields or counters. Steps within a test build on each other, since what one command
 * saves a later one restores.
 */
#include "rip/rip_text_variables.h"

#include <gtest/gtest.h>

#include <cstring>

#include "app/settings.h"
#include "app/utility.h"
#include "tests/rip/fake_field_host.h"
#include "tests/support/scratch_dir.h"

using namespace rip;

namespace {

class TextVariables : public ::testing::Test {
protected:
    void SetUp() override { SetStartDir(dir_.Path()); }
    // Clearing sent first makes the result the output of this command alone. The rest of host_
    // carries over to the next call, which the save and restore tests depend on.
    std::string Run(std::string_view text) {
        host_.sent.clear();
        SendHostCommand(host_.fields, nullptr, text, 0, TRipSendCause::User);
        return host_.sent;
    }
    uint8_t At(int x, int y) { return host_.canvas.Pixel(x, y); }
    TScratchDir dir_;
    TFakeFieldHost host_;
};

} // namespace

TEST(TextVariableTable, SortedAndFound) {
    const auto table = RipTextVariableTable();
    // The strict comparison also rules out duplicate names. The order is by byte, so RESTORE#
    // comes before RESTOREALL: '#' is 0x23 and 'A' is 0x41.
    for (size_t i = 1; i < table.size(); ++i)
        EXPECT_LT(std::strcmp(table[i - 1].name, table[i].name), 0) << table[i].name;
    struct Case {
        const char* name;
        const char* entry;
        int number;
    };
    // A '#' in an entry stands for one or more digits that end the name, so APP and SAVE3X are not
    // found. A null entry means the lookup must fail.
    const Case cases[] = {
        {"SAVE", "SAVE", 0},
        {"SAVE3", "SAVE#", 3},
        {"SAVE99999999999999", "SAVE#", 32767}, // saturates
        {"RESTOREALL", "RESTOREALL", 0},
        {"RESTORE12", "RESTORE#", 12},
        {"APP0", "APP#", 0},
        {"SAVE3X", nullptr, 0},
        {"save", nullptr, 0},
        {"APP", nullptr, 0},
    };
    for (const Case& c : cases) {
        // Starting at -1 shows that the lookup itself writes 0 for a name without digits.
        int number = -1;
        const TRipTextVariable* v = FindRipTextVariable(c.name, number);
        if (!c.entry) {
            EXPECT_EQ(v, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(v, nullptr) << c.name;
        EXPECT_STREQ(v->name, c.entry);
        EXPECT_EQ(number, c.number) << c.name;
    }
}

TEST_F(TextVariables, NumberedScreens) {
    host_.canvas.SetPixel(5, 5, 9);
    Run("$SAVE3$$SAVE12$");
    host_.canvas.Clear(0);
    // Number 12 is expected to bring nothing back, although the table lookup accepts it; slot 3,
    // saved by the same string, does return the pixel.
    Run("$RESTORE12$");
    EXPECT_EQ(At(5, 5), 0);
    Run("$RESTORE3$");
    EXPECT_EQ(At(5, 5), 9);
    host_.canvas.Clear(0);
    Run("$RESTORE3$"); // the slot is empty now
    EXPECT_EQ(At(5, 5), 0);
    Run("$RESTORE$"); // never saved
    EXPECT_EQ(At(5, 5), 0);
    host_.canvas.SetPixel(5, 5, 4);
    Run("$SAVE$");
    host_.canvas.Clear(0);
    Run("$RESTORE$$EGW$$RESTORE$"); // the plain save stays
    EXPECT_EQ(At(5, 5), 4);
}

TEST_F(TextVariables, ClipboardCopies) {
    const TXYBitmap clip{TRipImage{2, 1, {6, 7}}, 30, 40};
    Run("$RCB$"); // nothing saved: the clipboard stays as it is
    EXPECT_FALSE(host_.clipboard);
    host_.clipboard = clip;
    Run("$SCB$");
    host_.clipboard.reset();
    Run("$RCB$");
    ASSERT_TRUE(host_.clipboard);
    EXPECT_EQ(host_.clipboard->image.pixels, clip.image.pixels);
    EXPECT_EQ(host_.clipboard->x, 30);
    EXPECT_EQ(host_.clipboard->y, 40);
    // The image goes back to its own position: two pixels wide at 30,40, it covers 30,40 and
    // 31,40.
    Run("$PCB$");
    EXPECT_EQ(At(30, 40), 6);
    EXPECT_EQ(At(31, 40), 7);
    // SCB without a clipboard image deletes the saved copy.
    host_.clipboard.reset();
    Run("$SCB$");
    // A different image, so that a saved copy left behind would show as 6 instead of 1.
    host_.clipboard = TXYBitmap{TRipImage{1, 1, {1}}, 0, 0};
    Run("$RCB$");
    EXPECT_EQ(host_.clipboard->image.pixels[0], 1);
}

TEST_F(TextVariables, SavedFieldsAndTextWindow) {
    host_.fields.AddField(0, 0, 9, 9, false, false, "a");
    host_.window.column = 7;
    Run("$SAVEALL$");
    // Added after the save, so that finding only "a" later proves the restore replaces the fields
    // instead of merging them.
    host_.fields.AddField(20, 20, 29, 29, false, false, "b");
    Run("$DTW$");
    EXPECT_EQ(Run("$TWIN$"), "NO");
    Run("$RESTOREALL$");
    EXPECT_EQ(Run("$TWIN$,$TWW$,$TWH$,$CURX$"), "YES,80,43,7");
    ASSERT_EQ(host_.fields.Regions().size(), 1u);
    EXPECT_EQ(host_.fields.Regions()[0]->command, "a");
    Run("$MKILL$");
    EXPECT_TRUE(host_.fields.Regions().empty());
}

TEST_F(TextVariables, ResetAndMetrics) {
    host_.DefineTextWindow(2, 3, 11, 8, false, 1, true);
    // Both corners belong to the window: 11 - 2 + 1 = 10 columns and 8 - 3 + 1 = 6 rows.
    EXPECT_EQ(Run("$TWX0$,$TWY0$,$TWX1$,$TWY1$,$TWW$,$TWH$"), "2,3,11,8,10,6");
    host_.fields.AddField(0, 0, 9, 9, false, false, "a");
    host_.canvas.SetPixel(1, 1, 5);
    Run("$RESET$");
    EXPECT_EQ(host_.emulationResets, 1);
    EXPECT_TRUE(host_.fields.Regions().empty());
    EXPECT_EQ(At(1, 1), 0);
    EXPECT_EQ(Run("$TWW$ $TWH$ $TWFONT$"), "80 43 3");
}

TEST_F(TextVariables, SwitchesAndSounds) {
    EXPECT_EQ(Run("$COFF$$CURSOR$"), "NO");
    EXPECT_EQ(Run("$CON$$CURSOR$"), "YES");
    Run("$HKEYOFF$$VT102ON$$DWAYON$");
    EXPECT_FALSE(host_.fields.HotKeys());
    EXPECT_EQ(host_.keyMode, 1);
    EXPECT_TRUE(host_.doorway);
    Run("$HKEYON$$VT102OFF$$DWAYOFF$");
    EXPECT_TRUE(host_.fields.HotKeys());
    EXPECT_EQ(host_.keyMode, 0);
    EXPECT_FALSE(host_.doorway);
    Run("$ALARM$$BLIP$$MUSIC$$PHASER$$REVPHASER$$BEEP$");
    // The sounds are recorded in the order of the command; BEEP is not among them, as it has its
    // own counter.
    EXPECT_EQ(host_.sounds, (std::vector<int>{14, 16, 17, 18, 19}));
    EXPECT_EQ(host_.beeps, 1);
}

TEST_F(TextVariables, Pointer) {
    struct Case {
        int x, y;
        unsigned buttons;
        const char* xym;
    };
    // The position is clamped to the 640 x 350 picture, so -3,400 reads 0000:0349. The button
    // digits run from the lowest bit: 1 gives 100, 2 gives 010 and 4 gives 001.
    const Case cases[] = {
        {5, 10, 1, "0005:0010:100"},
        {-3, 400, 4, "0000:0349:001"},
        {639, 349, 2, "0639:0349:010"},
        {700, -1, 0, "0639:0000:000"},
    };
    for (const Case& c : cases) {
        host_.pointerX = c.x;
        host_.pointerY = c.y;
        host_.buttons = c.buttons;
        EXPECT_EQ(Run("$XYM$"), c.xym) << c.x << "," << c.y;
    }
}

TEST_F(TextVariables, DisplayTextsKeepActions) {
    host_.canvas.SetPixel(0, 0, 3);
    EXPECT_EQ(ExpandTextVariables(host_.fields, "$BEEP$ $SAVE$ v$RIPVER$ $?A$ ^M (($USER$"),
              "$BEEP$ $SAVE$ vRIPSCRIP015440 $?A$ ^M (($USER$");
    // The dollar after USER closes that name and does not open another, so RIPVER stays plain text
    // here, while TWW after the stray dollars is still expanded.
    EXPECT_EQ(ExpandTextVariables(host_.fields, "$USER$RIPVER$ $a b $TWW$"),
              "$USER$RIPVER$ $a b 80");
    EXPECT_EQ(host_.beeps, 0);
    EXPECT_TRUE(host_.asked.empty());
    host_.canvas.Clear(0);
    Run("$RESTORE$");
    EXPECT_EQ(At(0, 0), 0); // $SAVE$ in a display text saved nothing
}

TEST_F(TextVariables, Dates) {
    const TDate today = Today();
    const TDayMonthYear d = UnpackDate(today);
    const std::string year = Run("$FYEAR$");
    ASSERT_EQ(year, std::to_string(d.year)); // (a run across midnight of New Year aside)
    const int doy = std::stoi(Run("$DOY$"));
    // The day of the year counts from 1, hence the - 1 when it is added to 1 January.
    EXPECT_EQ(PackDate(1, 1, d.year) + doy - 1, today);
    EXPECT_EQ(Run("$MONTH$"), MonthName(d.month));
    EXPECT_EQ(Run("$DATE$").size(), 8u);
    EXPECT_EQ(std::stoi(Run("$WOY$")), RipWeekOfYear(Today(), false));
}

TEST(TextVariableDates, DayAndWeekOfTheYear) {
    struct Case {
        int day, month, year;
        int doy, woy, woym;
    };
    // With Sunday as 0, the expected weeks fit (day of year + weekday of 1 January - 2) / 7, or -
    // 1 in place of - 2 when the flag is true. For 31 December 2023 that is 363 / 7 = 51 and 364 /
    // 7 = 52.
    const Case cases[] = {
        // 2026 starts on a Thursday (4).
        {1, 1, 2026, 1, 0, 0},       {3, 1, 2026, 3, 0, 0},
        {4, 1, 2026, 4, 0, 1},       {31, 12, 2024, 366, 52, 52}, // leap year, starting on a Monday
        {31, 12, 2023, 365, 51, 52},                              // starting on a Sunday
        {1, 1, 2023, 1, 0, 0},                                    // -1 / 7 truncates to 0
    };
    for (const Case& c : cases) {
        const TDate date = PackDate(c.day, c.month, c.year);
        EXPECT_EQ(RipDayOfYear(date), c.doy) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(RipWeekOfYear(date, false), c.woy) << c.day << "." << c.month << "." << c.year;
        EXPECT_EQ(RipWeekOfYear(date, true), c.woym) << c.day << "." << c.month << "." << c.year;
    }
}
