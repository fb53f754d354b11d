/*
 * Checks that resources are found by id in static tables and that strings are copied into a
 * caller's buffer within its size. The current module is global state used by lookups that name no
 * module, so the fixture sets it before each test and clears it after. Lookups of menus, dialogs,
 * accelerators and images return pointers into the tables, which is why addresses are compared and
 * not contents.
 */
#include "platform/sys/resources.h"

#include <cstring>
#include <gtest/gtest.h>

namespace {

// The ids ascend with gaps and end at 65535, the largest value of a uint16_t, so lookups meet both
// ends of the table.
const TResString kStrings[] = {{2, "two"}, {10, "ten"}, {2000, "Exited"}, {65535, "last"}};
const TResMenuItem kMenuItems[] = {{0, RES_MENU_POPUP, 0, 0, "&File"},
                                   {1, RES_MENU_ITEM, 100, 0, "E&xit"}};
const TResMenu kMenus[] = {{1, kMenuItems, 2}, {7, kMenuItems, 1}};
const TResDialog kDialogs[] = {{5, 0, 0, 0, 100, 50, "A", "", "", 0, nullptr, 0},
                               {300, 0, 0, 0, 10, 10, "B", "", "", 0, nullptr, 0}};
const TResAccel kAccels[] = {{RES_FVIRTKEY | RES_FCONTROL, 'C', 100}};
const TResAccelTable kAccelTables[] = {{3, kAccels, 1}};
const unsigned char kPng[] = {0x89, 'P', 'N', 'G'};
const TResImage kBitmaps[] = {{1, kPng, 4}, {2, kPng, 2}, {9, kPng, 3}};
const TResImage kIcons[] = {{4, kPng, 4}};

// Each table is followed by its number of entries, which must be kept in step by hand.
const TResourceModule kModule = {"test",       kStrings, 4,        kMenus, 2,      kDialogs, 2,
                                 kAccelTables, 1,        kBitmaps, 3,      kIcons, 1};
// Id 2 is in both modules with different text, which shows that a module passed to the lookup
// takes precedence over the current one.
const TResString kOtherStrings[] = {{2, "other two"}};
const TResourceModule kOther = {"other", kOtherStrings, 1, nullptr, 0, nullptr, 0, nullptr,
                                0,       nullptr,       0, nullptr, 0};

class Resources : public ::testing::Test {
protected:
    void SetUp() override { SetResourceModule(&kModule); }
    void TearDown() override { SetResourceModule(nullptr); }
};

} // namespace

TEST_F(Resources, FindsEveryKindById) {
    EXPECT_EQ(CurrentResourceModule(), &kModule);
    for (const TResString& s : kStrings)
        EXPECT_STREQ(FindResString(s.id), s.text);
    EXPECT_EQ(FindResMenu(7), &kMenus[1]);
    EXPECT_EQ(FindResDialog(300), &kDialogs[1]);
    EXPECT_EQ(FindResAccelerators(3), &kAccelTables[0]);
    EXPECT_EQ(FindResBitmap(9), &kBitmaps[2]);
    EXPECT_EQ(FindResBitmap(1), &kBitmaps[0]);
    EXPECT_EQ(FindResIcon(4), &kIcons[0]);
    EXPECT_STREQ(FindResString(2, &kOther), "other two");
}

TEST_F(Resources, MissingIdsAndEmptyKinds) {
    // These ids lie before the first entry or right beside an existing one, where an inexact
    // search would return a neighbour.
    for (uint16_t id : {0, 1, 3, 11, 1999, 65534})
        EXPECT_EQ(FindResString(id), nullptr) << id;
    EXPECT_EQ(FindResMenu(2), nullptr);
    EXPECT_EQ(FindResDialog(0), nullptr);
    EXPECT_EQ(FindResAccelerators(4), nullptr);
    EXPECT_EQ(FindResBitmap(5), nullptr);
    EXPECT_EQ(FindResIcon(1), nullptr);
    EXPECT_EQ(FindResMenu(1, &kOther), nullptr);
    SetResourceModule(nullptr);
    EXPECT_EQ(FindResString(2), nullptr);
}

TEST_F(Resources, LoadStringCutsToBuffer) {
    char buf[8];
    EXPECT_EQ(LoadString(2000, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Exited");
    // The size counts the NUL but the result does not: 4 bytes hold "Exi" and return 3.
    EXPECT_EQ(LoadString(2000, buf, 4), 3);
    EXPECT_STREQ(buf, "Exi");
    memset(buf, '#', sizeof buf);
    EXPECT_EQ(LoadString(2000, buf, 1), 0);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(buf[1], '#');
    EXPECT_EQ(LoadString(2000, buf, 0), 0);
    EXPECT_EQ(buf[0], '\0');
    // An unknown id still leaves a terminated empty string, so the earlier text cannot be mistaken
    // for a result.
    EXPECT_EQ(LoadString(42, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(LoadString(2, nullptr, 8), 0);
}
