// The program's compiled resources: the main menu, its accelerators, the message boxes,
// the images and the string tables, as the program's code looks them up.
#include "platform/sys/resources.h"
#include "platform/ui/win_defs.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

// Checks one compiled resource module against values written out by hand. The sort test walks the
// module's tables directly, while the others fetch entries by id through the Find functions and
// check the result for null before reading through it. Menus are flattened to text by Outline() so
// that a whole tree can be compared in one step, and strings go through Str(). The tests only read
// constant data and share no changing state, so their order does not matter.
extern const TResourceModule gZvwinResources;

namespace {

const TResourceModule* M() {
    return &gZvwinResources;
}

// A missing id becomes a visible marker, because building a std::string from a null pointer is
// undefined. A failed comparison then prints "<missing>" instead of crashing the test.
std::string Str(uint16_t id) {
    const char* s = FindResString(id, M());
    return s ? s : "<missing>";
}

TEST(ZvwinResources, EveryKindIsSortedById) {
    auto sorted = [](const auto* items, size_t n) {
        // The comparison is strict, so two entries with the same id fail as well as two in the
        // wrong order. Starting at 1 lets an empty table or one with a single entry pass.
        for (size_t i = 1; i < n; ++i)
            if (!(items[i - 1].id < items[i].id))
                return false;
        return true;
    };
    EXPECT_TRUE(sorted(M()->strings, M()->stringCount));
    EXPECT_TRUE(sorted(M()->menus, M()->menuCount));
    EXPECT_TRUE(sorted(M()->dialogs, M()->dialogCount));
    EXPECT_TRUE(sorted(M()->accelerators, M()->acceleratorCount));
    EXPECT_TRUE(sorted(M()->bitmaps, M()->bitmapCount));
    EXPECT_TRUE(sorted(M()->icons, M()->iconCount));
}

// The menu bar written out as "popup: items", with "-" for separators and nested
// popups in parentheses.
std::string Outline(const TResMenu& menu) {
    std::string out;
    // Levels of the popups still open, outermost first. The items are a flat list in which only
    // the level tells the nesting, so this stack decides when a popup has ended.
    std::vector<uint8_t> open;
    for (uint16_t i = 0; i < menu.count; ++i) {
        const TResMenuItem& item = menu.items[i];
        // An item at the same level as an open popup, or further out, ends that popup. When
        // "Scroll&back To" (level 1) follows the items of "&Screen To" (also level 1), 1 >= 1
        // writes ")" and pops it, while "&Edit" at level 0 stays open.
        while (!open.empty() && open.back() >= item.level) {
            out += open.back() == 0 ? "\n" : ")";
            open.pop_back();
        }
        // No comma goes before the first item of a popup, where the text still ends in ":" or "(".
        // The level test must come first: it keeps back() from being called on the empty string at
        // the first item, which has to be at level 0.
        if (item.level > 0 && out.back() != ':' && out.back() != '(')
            out += ", ";
        if (item.kind == RES_MENU_POPUP) {
            out += item.text;
            out += item.level == 0 ? ":" : " (";
            open.push_back(item.level);
        } else if (item.kind == RES_MENU_SEPARATOR) {
            out += "-";
        } else {
            out += std::to_string(item.id) + " " + item.text;
        }
    }
    // No later item closes the popups open at the end of the list, so they are closed here.
    // Without this the last line, "&Help", would lack its line break.
    while (!open.empty()) {
        out += open.back() == 0 ? "\n" : ")";
        open.pop_back();
    }
    return out;
}

TEST(ZvwinResources, MainMenu) {
    const TResMenu* menu = FindResMenu(100, M());
    ASSERT_NE(menu, nullptr);
    // Pins the order, nesting, ids and exact texts, including the tab before a shortcut and the
    // space after "Full &Duplex". Popups and separators are written without an id, so theirs are
    // not compared.
    EXPECT_EQ(Outline(*menu),
              "&File:101 &Upload..., 103 &Download..., -, 104 &View a File..., 112 View &GIF "
              "File..., 105 &Edit a File..., 106 &Capture..., 107 &Log Toggle, 108 L&og View, 109 "
              "&Printer Toggle, -, 110 &Shell to Dos, 111 E&xit\n"
              "&Edit:901 &Copy\tCtrl+Insert, 902 &Paste\tShift+Insert, -, &Screen To (903 "
              "&Clipboard, 904 C&apture File, 905 &File..., 906 &Printer), Scroll&back To (907 "
              "&Clipboard, 908 C&apture File, 909 &File..., 910 &Printer)\n"
              "&Phonebook:201 &Directory..., 202 &Manual Dial...\n"
              "F&ax:301 Receive &Log..., 302 &Auto Receive..., 303 &Receive, -, 304 &Send...\n"
              "&Device:401 &Select..., 402 &Fine-tune..., -, 403 &Hangup, 404 &Break, 405 "
              "&XonXoff, 406 Full &Duplex , -, 407 &Reset Modem, 408 &Auto Answer On, 409 Auto "
              "Answer &Off\n"
              "&Terminal:501 &Emulation..., 505 &Clear Screen, 510 &Reset Emulation, -, 502 "
              "&Doorway Mode, 503 &Add LF to CR, 504 &8th Bit Strip, 506 &Split Screen, -, 508 "
              "Scroll&back, 509 Scrollback Rec&ord\n"
              "&Scripts:601 &Execute..., 602 &Quicklearn..., 606 Edi&t..., 603 &Compile..., 604 "
              "&Debug..., -, 605 &Host Mode Script\n"
              "&Options:&Files (701 &Path Definitions..., 702 &File Definitions..., 703 "
              "&Executable Programs..., 711 &Phonebook...), 704 &Device..., 705 F&ax..., 706 "
              "&Emulations..., 707 P&rotocols..., 708 &Sounds..., 709 Desk&top..., 710 &Macro "
              "Keys...\n"
              "&Help:801 &Contents, 802 &Index, 803 &How to Use Help, 804 Command &Overview, -, "
              "805 &About ZevlinPro...\n");
}

TEST(ZvwinResources, EditShortcuts) {
    const TResAccelTable* t = FindResAccelerators(100, M());
    ASSERT_NE(t, nullptr);
    // The count is asserted before the entries are indexed, so a shorter table stops the test
    // instead of being read past its end.
    ASSERT_EQ(t->count, 2);
    EXPECT_EQ(t->entries[0].key, VK_INSERT);
    EXPECT_EQ(t->entries[0].flags, RES_FVIRTKEY | RES_FCONTROL);
    // Ids 901 and 902 are also those of "&Copy" and "&Paste" in the main menu, so key and menu
    // item give the same command. The flags must match the "Ctrl+Insert" and "Shift+Insert" shown
    // there.
    EXPECT_EQ(t->entries[0].id, 901);
    EXPECT_EQ(t->entries[1].key, VK_INSERT);
    EXPECT_EQ(t->entries[1].flags, RES_FVIRTKEY | RES_FSHIFT);
    EXPECT_EQ(t->entries[1].id, 902);
}

TEST(ZvwinResources, MessageBoxTemplates) {
    struct TCase {
        uint16_t id;
        std::vector<std::pair<int, std::string>> buttons;
    };
    // Ids 1, 2, 6 and 7 are the Windows values of IDOK, IDCANCEL, IDYES and IDNO. Template 175
    // shows "&Hangup" under 7, so code that tests for IDNO gets that button there.
    const TCase cases[] = {
        {168, {{6, "&Yes"}, {900, "Yes To &All"}, {7, "&No"}, {2, "Cancel"}}},
        {169, {{1, "OK"}}},
        {170, {{6, "&Yes"}, {7, "&No"}}},
        {171, {{6, "&Yes"}, {7, "&No"}, {2, "Cancel"}}},
        {175, {{6, "&Yes"}, {7, "&Hangup"}, {2, "Cancel"}}},
        {176, {{1, "OK"}, {2, "Cancel"}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.id);
        const TResDialog* d = FindResDialog(c.id, M());
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->caption, "");
        EXPECT_STREQ(d->className, "BorDlg_Gray");
        EXPECT_STREQ(d->fontName, "Sans");
        EXPECT_EQ(d->fontSize, 8);
        const TResControl* icon = nullptr;
        const TResControl* text = nullptr;
        int frames = 0;
        std::vector<std::pair<int, std::string>> buttons;
        for (uint16_t i = 0; i < d->count; ++i) {
            const TResControl& k = d->controls[i];
            // The icon and the text are picked out by id before the class is looked at, so neither
            // can be counted as a frame or a button.
            if (k.id == 101)
                icon = &k;
            else if (k.id == 100)
                text = &k;
            else if (std::strcmp(k.className, "BorShade") == 0)
                frames += (k.style & 0xFF) == BSS_GROUP;
            else if (std::strcmp(k.className, "BUTTON") == 0) {
                // Buttons are collected in template order and compared as a whole list, so a
                // swapped, extra or missing button fails.
                buttons.emplace_back(k.id, k.text);
                EXPECT_EQ(k.cx, 40);
                EXPECT_EQ(k.cy, 14);
                // The right edge of a button must stay inside the dialog: with a width of 40, x
                // can be at most cx - 40.
                EXPECT_LE(k.x + k.cx, d->cx);
            }
        }
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_EQ(frames, 2);
        ASSERT_NE(icon, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(icon->style & 0xFF, SS_ICON);
        // The low byte of a static control's style holds its type and the no-prefix bit.
        // SS_NOPREFIX makes an ampersand in a message appear as typed instead of underlining the
        // next letter.
        EXPECT_EQ(text->style & 0xFF, SS_CENTER | SS_NOPREFIX);
        EXPECT_LT(icon->x, text->x); // the text stands right of the icon
    }
}

TEST(ZvwinResources, ImagesArePresent) {
    for (uint16_t id : {120, 136, 137, 138, 139, 140, 141, 142, 143, 155, 160, 161, 1001, 1002}) {
        SCOPED_TRACE(id);
        const TResImage* b = FindResBitmap(id, M());
        ASSERT_NE(b, nullptr);
        EXPECT_GT(b->size, 9u);
    }
    // Icon 100 has the same number as the main menu and its accelerators; each kind has its own
    // table, so ids need to be unique only within a kind.
    const TResImage* icon = FindResIcon(100, M());
    ASSERT_NE(icon, nullptr);
    // The nine characters of the XPM marker are compared by length, since image data need not end
    // in a zero byte.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(icon->data), 9), "/* XPM */");
}

TEST(ZvwinResources, StringTables) {
    // Ends of the numbered ranges and a few texts the program's code looks up.
    const std::pair<uint16_t, const char*> cases[] = {
        {0, "#"},
        {41, "Total"},
        {50, "ADDS VP60"},
        {83, "Wyse 185"},
        {100, "Com1: Serial"},
        {108, "Com9: Serial"},
        {109, "Com1: Int 14"},
        {112, "Com4: Int 14"},
        {160, "230400"},
        {179, "Space"},
        {205, "14400"},
        {225, "Ascii"},
        {234, "CIS B+"},
        {300, "Connect online"},
        {321, "Upload success"},
        {365, "White"},
        {400, "All files (*.*)|*.*"},
        {502, "Error"},
        {614, "WHEN ... GOTO executed from noncurrent scope"},
        {812, "Currently in INPUT or RECEIVE.\nPress Yes to succeed, or\npress No to fail."},
        {838, "\"%s\" not found."},
        {839, "Help not implemented."},
        {1000, "Ok"},
        {1061, "Zmodem - not allowed to overwrite file"},
        {1076, "Unknown status code %u"},
        {2000, "Exited ZevlinPro/Win"},
        {2007, "++ Effective percent     : %l"},
        {2011, "Total connect time %s"},
        {3000, "ON"},
        {3001, "OFF"},
        {3007, "Date\tTime\tPages\tIdentifier"},
        {3057, "-Default-"},
    };
    // The texts are compared raw, with their format marks, tabs and line breaks.
    for (const auto& [id, text] : cases)
        EXPECT_EQ(Str(id), text) << "string " << id;
    // These two ranges must have no gaps, so every id in them is looked up and not just the ends.
    for (uint16_t id = 1000; id <= 1076; ++id)
        EXPECT_NE(FindResString(id, M()), nullptr) << "string " << id;
    for (uint16_t id = 2000; id <= 2011; ++id)
        EXPECT_NE(FindResString(id, M()), nullptr) << "string " << id;
    EXPECT_EQ(FindResString(413, M()), nullptr); // never given a text
}

} // namespace
