/*
 * Checks a resource-script compiler at three levels. The parser tests write small scripts, headers
 * and images to a scratch folder, run ParseRcFile on the script and compare the resulting
 * TRcScript with values written out by hand. The writer tests build a TRcScript in memory, or pass
 * plain strings, and look for exact pieces of the generated C++ text, so they need neither the
 * parser nor the disk. The last test runs the built program through the shell and judges it by
 * exit code, stderr and output file. Files have to be written before the parse, since includes and
 * images are read from disk while the script is parsed.
 */
#include "platform/sys/host_files.h"
#include "platform/sys/resources.h"
#include "platform/ui/win_defs.h"
#include "tests/support/scratch_dir.h"
#include "tools/zvrc/rc_error.h"
#include "tools/zvrc/rc_parser.h"
#include "tools/zvrc/rc_writer.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One input file: name is a path relative to the scratch folder and may hold subfolders, as in
// "inc/ids.h"; text is written as raw bytes.
struct TFile {
    std::string name;
    std::string text;
};

// GoogleTest builds a new fixture object for each test, so each test has its own dir_. Within one
// test the folder lasts, so files from an earlier Write are still there for a later one.
class ZvrcTest : public ::testing::Test {
protected:
    // Writes the files into the scratch folder and parses the first one.
    TRcScript Parse(const std::vector<TFile>& files) {
        // The list must not be empty, because front() names the script. The other entries are only
        // written; they count when the script includes or embeds them. A failed write marks the
        // test as failed but does not stop the parse below.
        Write(files);
        return ParseRcFile(dir_.File(files.front().name));
    }
    // Returns void because ASSERT_TRUE leaves the function with a plain return, which a function
    // returning a value could not compile. Writing a name again replaces its text, which the error
    // test uses for each case.
    void Write(const std::vector<TFile>& files) {
        for (const TFile& f : files) {
            std::filesystem::path p = dir_.File(f.name);
            // Makes "inc" or "res/bitmaps" for nested names; a folder that already exists is not
            // an error.
            std::filesystem::create_directories(p.parent_path());
            ASSERT_TRUE(hostfs::WriteFileAtomically(p.string(), f.text));
        }
    }
    TScratchDir dir_;
};

// Two tables, one in BEGIN/END and one in braces, end up in one list ordered by id: 2, 7, 839,
// although 2 comes last in the script. The comma after the id is optional, as the entry for 7
// shows.
TEST_F(ZvrcTest, StringTablesAreMergedSortedAndUnescaped) {
    TRcScript s = Parse({{"a.rc", "STRINGTABLE DISCARDABLE\n"
                                  "BEGIN\n"
                                  "    839, \"Help not implemented.\"\n"
                                  "    7 \"q\\\"\\\\\\t\\n\\r\\x41\"\"z\"\n"
                                  "END\n"
                                  "STRINGTABLE { 2, \"caf\xC3\xA9 \xE2\x82\xAC\" }\n"}});
    // An ASSERT, not an EXPECT, because the lines below index the vector and would read past its
    // end if it were short.
    ASSERT_EQ(s.strings.size(), 3u);
    EXPECT_EQ(s.strings[0].id, 2);
    EXPECT_EQ(s.strings[0].text, "caf\xE9 \x80"); // Windows-1252 bytes
    EXPECT_EQ(s.strings[1].id, 7);
    // In the script a doubled quote inside a string stands for one quote, and \x41 gives "A", so
    // the tail \x41""z becomes A"z.
    EXPECT_EQ(s.strings[1].text, "q\"\\\t\n\rA\"z");
    EXPECT_EQ(s.strings[2].id, 839);
    EXPECT_EQ(s.strings[2].text, "Help not implemented.");
}

// Covers names from nested headers, comments, a define continued over a line end, and a name
// defined between two tables. "more.h" is written as "inc/more.h", so an include is looked up from
// the folder of the file that includes it, not from the main script's.
TEST_F(ZvrcTest, DefinesAndIncludesGiveIds) {
    TRcScript s = Parse({
        {"main.rc", "#include \"inc/ids.h\"\n"
                    "/* a comment\n   over two lines */\n"
                    "STRINGTABLE BEGIN\n"
                    "  ID_A, \"a\" // trailing comment\n"
                    "  ID_B, \"b\"\n"
                    "  ID_C + 1, \"c\"\n"
                    "END\n"
                    "#define ID_LATE (ID_A - 1)\n"
                    "STRINGTABLE BEGIN ID_LATE, \"late\" END\n"},
        {"inc/ids.h", "#include \"more.h\"\n"
                      "#define ID_B ((ID_A + 2) | 0x10)\n"
                      "#define ID_C \\\n   0x20\n"},
        {"inc/more.h", "#define ID_A 5 /* five */\n"},
    });
    ASSERT_EQ(s.strings.size(), 4u);
    EXPECT_EQ(s.strings[0].id, 4); // ID_LATE
    EXPECT_EQ(s.strings[1].id, 5);
    // ID_B is ((5 + 2) | 0x10): 7 | 16 = 23 = 0x17. The next id is ID_C + 1 = 0x21, so arithmetic
    // works both in a define and in the table itself.
    EXPECT_EQ(s.strings[2].id, 0x17);
    EXPECT_EQ(s.strings[3].id, 0x21);
}

// Menus are sorted by id, so 100 comes before 200, but the items inside a menu keep script order.
// Nested popups become a flat list in which level is the depth.
TEST_F(ZvrcTest, MenusKeepOrderLevelsAndFlags) {
    TRcScript s = Parse({{"m.rc", "200 MENU BEGIN END\n"
                                  "100 MENU DISCARDABLE\n"
                                  "BEGIN\n"
                                  "  POPUP \"&Edit\"\n"
                                  "  BEGIN\n"
                                  "    MENUITEM \"&Copy\\tCtrl+Insert\", 901, CHECKED\n"
                                  "    MENUITEM SEPARATOR\n"
                                  "    POPUP \"&Screen To\", GRAYED\n"
                                  "    BEGIN\n"
                                  "      MENUITEM \"&File...\", 905, GRAYED, HELP\n"
                                  "    END\n"
                                  "  END\n"
                                  "  MENUITEM \"E&xit\", 111\n"
                                  "END\n"}});
    ASSERT_EQ(s.menus.size(), 2u);
    EXPECT_EQ(s.menus[0].id, 100);
    EXPECT_TRUE(s.menus[1].items.empty());
    struct TRow {
        uint8_t level, kind;
        uint16_t id, flags;
        const char* text;
    };
    // A popup's children follow it with a level one higher, and the next entry at a lower level
    // ends it: after "&File..." at level 2, "E&xit" at level 0 closes both popups. Popups and
    // separators have id 0.
    const TRow want[] = {
        {0, RES_MENU_POPUP, 0, 0, "&Edit"},
        {1, RES_MENU_ITEM, 901, RES_MF_CHECKED, "&Copy\tCtrl+Insert"},
        {1, RES_MENU_SEPARATOR, 0, 0, ""},
        {1, RES_MENU_POPUP, 0, RES_MF_GRAYED, "&Screen To"},
        {2, RES_MENU_ITEM, 905, RES_MF_GRAYED | RES_MF_HELP, "&File..."},
        {0, RES_MENU_ITEM, 111, 0, "E&xit"},
    };
    const auto& items = s.menus[0].items;
    // Must stop the test on a mismatch, since the loop indexes want by the size of items.
    ASSERT_EQ(items.size(), std::size(want));
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(items[i].level, want[i].level);
        EXPECT_EQ(items[i].kind, want[i].kind);
        EXPECT_EQ(items[i].id, want[i].id);
        EXPECT_EQ(items[i].flags, want[i].flags);
        EXPECT_EQ(items[i].text, want[i].text);
    }
}

// One dialog with each kind of control statement, to pin down the window class and default style
// each one stands for, and how styles given in the script change those defaults.
TEST_F(ZvrcTest, DialogStatementsAndControlDefaults) {
    TRcScript s = Parse({{"d.rc", "169 DIALOG 10, 20, 200, 70\n"
                                  "STYLE DS_MODALFRAME | WS_POPUP\n"
                                  "EXSTYLE WS_EX_DLGMODALFRAME\n"
                                  "CAPTION \"Box\"\n"
                                  "CLASS \"BorDlg_Gray\"\n"
                                  "FONT 8, \"Sans\"\n"
                                  "BEGIN\n"
                                  "  LTEXT \"l\", 1, 1, 2, 3, 4\n"
                                  "  RTEXT \"r\", 2, 1, 2, 3, 4\n"
                                  "  CTEXT \"c\", 3, 1, 2, 3, 4, SS_NOPREFIX | NOT WS_GROUP\n"
                                  "  PUSHBUTTON \"p\", 4, 1, 2, 3, 4\n"
                                  "  DEFPUSHBUTTON \"d\", IDOK, 1, 2, 3, 4, NOT WS_TABSTOP\n"
                                  "  CHECKBOX \"x\", 6, 1, 2, 3, 4\n"
                                  "  AUTOCHECKBOX \"x\", 7, 1, 2, 3, 4\n"
                                  "  RADIOBUTTON \"o\", 8, 1, 2, 3, 4\n"
                                  "  AUTORADIOBUTTON \"o\", 9, 1, 2, 3, 4, WS_GROUP\n"
                                  "  GROUPBOX \"g\", -1, 1, 2, 3, 4\n"
                                  "  EDITTEXT 11, 1, 2, 3, 4, ES_AUTOHSCROLL, WS_EX_TRANSPARENT\n"
                                  "  LISTBOX 12, 1, 2, 3, 4\n"
                                  "  COMBOBOX 13, 1, 2, 3, 4, CBS_DROPDOWNLIST\n"
                                  "  SCROLLBAR 14, 1, 2, 3, 4, SBS_VERT\n"
                                  "  ICON 100, 15, 1, 2\n"
                                  "  CONTROL \"\", -1, \"BorShade\", BSS_GROUP, -5, 6, 7, 8\n"
                                  "  CONTROL \"t\", 17, button, BS_AUTO3STATE, 1, 2, 3, 4, 0x20\n"
                                  "END\n"}});
    ASSERT_EQ(s.dialogs.size(), 1u);
    const TRcDialog& d = s.dialogs[0];
    EXPECT_EQ(d.id, 169);
    // The STYLE line names only the first two flags. CAPTION adds WS_CAPTION and FONT adds
    // DS_SETFONT.
    EXPECT_EQ(d.style, uint32_t(DS_MODALFRAME) | WS_POPUP | WS_CAPTION | DS_SETFONT);
    EXPECT_EQ(d.exStyle, uint32_t(WS_EX_DLGMODALFRAME));
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.y, 20);
    EXPECT_EQ(d.cx, 200);
    EXPECT_EQ(d.cy, 70);
    EXPECT_EQ(d.caption, "Box");
    EXPECT_EQ(d.className, "BorDlg_Gray");
    EXPECT_EQ(d.fontName, "Sans");
    EXPECT_EQ(d.fontSize, 8);

    // Every control here has these two flags, including those from the generic CONTROL statement,
    // which gets no other default.
    const uint32_t base = uint32_t(WS_CHILD) | WS_VISIBLE;
    struct TRow {
        const char* className;
        const char* text;
        int32_t id;
        uint32_t style;
    };
    // Given styles are OR-ed onto the statement's defaults, and NOT takes a default away: CTEXT
    // loses WS_GROUP and DEFPUSHBUTTON loses WS_TABSTOP. RADIOBUTTON and LISTBOX have no tab stop
    // by default, unlike CHECKBOX and COMBOBOX. An ICON's numeric resource becomes the text
    // "#100", and the unquoted class name button becomes "BUTTON".
    const TRow want[] = {
        {"STATIC", "l", 1, base | SS_LEFT | WS_GROUP},
        {"STATIC", "r", 2, base | SS_RIGHT | WS_GROUP},
        {"STATIC", "c", 3, base | SS_CENTER | SS_NOPREFIX},
        {"BUTTON", "p", 4, base | BS_PUSHBUTTON | WS_TABSTOP},
        {"BUTTON", "d", IDOK, base | BS_DEFPUSHBUTTON},
        {"BUTTON", "x", 6, base | BS_CHECKBOX | WS_TABSTOP},
        {"BUTTON", "x", 7, base | BS_AUTOCHECKBOX | WS_TABSTOP},
        {"BUTTON", "o", 8, base | BS_RADIOBUTTON},
        {"BUTTON", "o", 9, base | BS_AUTORADIOBUTTON | WS_GROUP},
        {"BUTTON", "g", -1, base | BS_GROUPBOX},
        {"EDIT", "", 11, base | ES_LEFT | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL},
        {"LISTBOX", "", 12, base | LBS_NOTIFY | WS_BORDER},
        {"COMBOBOX", "", 13, base | CBS_DROPDOWNLIST | WS_TABSTOP},
        {"SCROLLBAR", "", 14, base | SBS_VERT},
        {"STATIC", "#100", 15, base | SS_ICON},
        {"BorShade", "", -1, base | BSS_GROUP},
        {"BUTTON", "t", 17, base | BS_AUTO3STATE},
    };
    ASSERT_EQ(d.controls.size(), std::size(want));
    for (size_t i = 0; i < d.controls.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(d.controls[i].className, want[i].className);
        EXPECT_EQ(d.controls[i].text, want[i].text);
        EXPECT_EQ(d.controls[i].id, want[i].id);
        EXPECT_EQ(d.controls[i].style, want[i].style);
    }
    EXPECT_EQ(d.controls[0].x, 1);
    EXPECT_EQ(d.controls[0].cy, 4);
    // Indexes follow the script's order of statements: 10 is the EDITTEXT, whose extended style
    // comes after its style.
    EXPECT_EQ(d.controls[10].exStyle, uint32_t(WS_EX_TRANSPARENT));
    EXPECT_EQ(d.controls[14].cx, 0); // ICON without a size
    EXPECT_EQ(d.controls[15].x, -5);
    // CONTROL takes its extended style as a last value after the size, here the plain number 0x20.
    EXPECT_EQ(d.controls[16].exStyle, 0x20u);
}

// With no STYLE line the dialog gets a default style; in the test above, where STYLE is given,
// WS_SYSMENU is not added.
TEST_F(ZvrcTest, DialogWithoutStatementsGetsThePopupStyle) {
    TRcScript s = Parse({{"d.rc", "5 DIALOG 0, 0, 10, 10 BEGIN END\n"}});
    ASSERT_EQ(s.dialogs.size(), 1u);
    EXPECT_EQ(s.dialogs[0].style, uint32_t(WS_POPUP) | WS_BORDER | WS_SYSMENU);
    EXPECT_TRUE(s.dialogs[0].fontName.empty());
    EXPECT_TRUE(s.dialogs[0].controls.empty());
}

// Entries keep script order, as the ids 901, 902, 3, 4, 5, 6 show.
TEST_F(ZvrcTest, AcceleratorKeysAndFlags) {
    TRcScript s = Parse({{"k.rc", "100 ACCELERATORS\n"
                                  "BEGIN\n"
                                  "  VK_INSERT, 901, VIRTKEY, CONTROL\n"
                                  "  VK_INSERT, 902, VIRTKEY, SHIFT, NOINVERT\n"
                                  "  \"^C\", 3\n"
                                  "  \"a\", 4\n"
                                  "  \"a\", 5, VIRTKEY, ALT\n"
                                  "  65, 6, ASCII\n"
                                  "END\n"}});
    ASSERT_EQ(s.accelerators.size(), 1u);
    struct TRow {
        uint8_t flags;
        uint16_t key, id;
    };
    // "^C" becomes the control code 3 ('C' is 0x43, less 0x40). "a" stays lower case as a
    // character, but with VIRTKEY it becomes 'A', since virtual-key codes of letters are the
    // capitals. NOINVERT and ASCII are accepted and set no flag.
    const TRow want[] = {
        {RES_FVIRTKEY | RES_FCONTROL, VK_INSERT, 901},
        {RES_FVIRTKEY | RES_FSHIFT, VK_INSERT, 902},
        {0, 3, 3},
        {0, 'a', 4},
        {RES_FVIRTKEY | RES_FALT, 'A', 5},
        {0, 65, 6},
    };
    const auto& e = s.accelerators[0].entries;
    ASSERT_EQ(e.size(), std::size(want));
    for (size_t i = 0; i < e.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(e[i].flags, want[i].flags);
        EXPECT_EQ(e[i].key, want[i].key);
        EXPECT_EQ(e[i].id, want[i].id);
    }
}

TEST_F(ZvrcTest, ImagesAreEmbeddedFromTheScriptsFolderAndSorted) {
    // The length is given because the data holds a zero byte, where a string built from the
    // pointer alone would end. The comparison below then shows that embedded bytes pass through a
    // zero and the CR LF unchanged.
    std::string png("\x89PNG\r\n\x1a\n\0\1", 10);
    // Image paths count from the script's folder, so "bitmaps/b.png" is found under "res". One
    // image can serve two resources, here bitmap 120 and icon 100. The .xpm file is just a
    // comment, so the parser takes image files as bytes without checking their content.
    TRcScript s = Parse({{"res/app.rc", "161 BITMAP \"bitmaps/b.png\"\n"
                                        "120 BITMAP DISCARDABLE \"bitmaps/a.xpm\"\n"
                                        "100 ICON \"bitmaps/a.xpm\"\n"},
                         {"res/bitmaps/a.xpm", "/* XPM */\n"},
                         {"res/bitmaps/b.png", png}});
    ASSERT_EQ(s.bitmaps.size(), 2u);
    EXPECT_EQ(s.bitmaps[0].id, 120);
    EXPECT_EQ(s.bitmaps[0].data, "/* XPM */\n");
    EXPECT_EQ(s.bitmaps[1].id, 161);
    EXPECT_EQ(s.bitmaps[1].data, png);
    ASSERT_EQ(s.icons.size(), 1u);
    EXPECT_EQ(s.icons[0].data, "/* XPM */\n");
}

// Each case must throw TRcError with the right file, line and message part. A duplicate is
// reported where the second one stands, an unterminated string or comment where it opens, and a
// missing END at the last line with text. A header that can't be read is reported at its #include
// line, in the file that includes it.
TEST_F(ZvrcTest, ErrorsNameFileLineAndCause) {
    struct TCase {
        const char* text;
        const char* file; // where the error is reported ("" = the script)
        int line;
        const char* message;
    };
    const TCase cases[] = {
        {"1 DIALOG 0,0,1,1\nSTYLE WS_POPUP | WS_FOO\nBEGIN END\n", "", 2,
         "unknown name \"WS_FOO\""},
        {"STRINGTABLE BEGIN 5, \"a\" END\nSTRINGTABLE BEGIN\n 5, \"b\"\nEND\n", "", 3,
         "duplicate string id 5"},
        {"2 MENU BEGIN END\n2 MENU BEGIN END\n", "", 2, "duplicate menu id 2"},
        {"7 DIALOG 0,0,1,1 BEGIN END\n7 DIALOG 0,0,1,1 BEGIN END\n", "", 2, "duplicate dialog"},
        {"STRINGTABLE BEGIN\n 1, \"open\n END\n", "", 2, "unterminated string"},
        {"\n1 BITMAP \"nothere.xpm\"\n", "", 2, "cannot read"},
        {"#include \"nothere.h\"\n", "", 1, "cannot read"},
        {"STRINGTABLE BEGIN\n\n 1, \"\xCE\xA9\"\nEND\n", "", 3, "no Windows-1252 form"},
        {"STRINGTABLE BEGIN 1, \"\xFF\" END\n", "", 1, "not valid UTF-8"},
        {"STRINGTABLE BEGIN 1, \"a\\qb\" END\n", "", 1, "unknown escape"},
        {"STRINGTABLE BEGIN 1, \"a\\x00\" END\n", "", 1, "\\x00"},
        {"#ifdef X\n", "", 1, "unsupported preprocessor line #ifdef"},
        {"#define A 1\n#define A 2\n", "", 2, "defined again"},
        {"STRINGTABLE BEGIN 70000, \"a\" END\n", "", 1, "out of range"},
        {"1 MENU BEGIN\n POPUP \"a\" BEGIN\n MENUITEM \"b\", 2\n", "", 3, "missing END"},
        {"1 MENU BEGIN MENUITEM \"b\", 2, BOLD END\n", "", 1, "unknown menu option"},
        {"1 DIALOG 0,0,1,1 BEGIN\n BUTTONX \"a\", 1, 0,0,1,1\nEND\n", "", 2,
         "unknown control statement"},
        {"1 RCDATA BEGIN END\n", "", 1, "unknown resource type"},
        {"1 ACCELERATORS BEGIN \"ab\", 2 END\n", "", 1, "one character"},
        {"/* never closed\n", "", 1, "unterminated comment"},
        {"#include \"bad.h\"\n", "bad.h", 2, "unknown name \"NOPE\""},
    };
    // Written once before the loop and used by the last case only. Nothing uses BAD after its
    // definition, so the case also shows that a bad define is an error in itself, reported in the
    // header and not in the script.
    Write({{"bad.h", "#define GOOD 1\n#define BAD (NOPE + 1)\n"}});
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.text);
        Write({{"e.rc", c.text}});
        try {
            ParseRcFile(dir_.File("e.rc"));
            // Reached only when the parse did not throw; without it a script wrongly accepted
            // would pass unnoticed.
            ADD_FAILURE() << "no error";
        } catch (const TRcError& e) {
            EXPECT_EQ(e.File(), dir_.File(*c.file ? c.file : "e.rc"));
            EXPECT_EQ(e.Line(), c.line);
            // Looks for a part of the message, so the rest of the wording can change without
            // breaking the test.
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    // A script that can't be opened gives the same exception type as an error inside one.
    EXPECT_THROW(ParseRcFile(dir_.File("missing.rc")), TRcError);
}

TEST(ZvrcWriter, StringLiteralsEscapeEverythingButPrintableAscii) {
    EXPECT_EQ(CppStringLiteral("plain"), "\"plain\"");
    EXPECT_EQ(CppStringLiteral("a\"b\\c"), "\"a\\\"b\\\\c\"");
    // Octal escapes are always three digits, so a following digit stays a digit.
    EXPECT_EQ(CppStringLiteral("\t1\x80"
                               "9\xFF"),
              "\"\\0111\\2009\\377\"");
    // 0x7F is ASCII but not printable, so it is escaped too; a lone question mark is left as it
    // is.
    EXPECT_EQ(CppStringLiteral("?\x7F"), "\"?\\177\"");
}

TEST(ZvrcWriter, SourceHoldsTablesAndEmptyKinds) {
    TRcScript s;
    s.strings.push_back({839, "Help not implemented."});
    TRcMenu m;
    m.id = 100;
    // Order of the values: level, kind, id, flags, text. The generated row has them in the same
    // order as plain numbers, so RES_MENU_ITEM shows up as 0 and RES_MF_GRAYED as 1.
    m.items.push_back({0, RES_MENU_ITEM, 111, RES_MF_GRAYED, "E&xit"});
    s.menus.push_back(m);
    std::string src = WriteRcSource(s, "zvwin", "gZvwinResources");
    EXPECT_NE(src.find("#include \"platform/sys/resources.h\""), std::string::npos);
    EXPECT_NE(src.find("{839, \"Help not implemented.\"},"), std::string::npos);
    EXPECT_NE(src.find("{0, 0, 111, 1, \"E&xit\"},"), std::string::npos);
    // The extern declaration matters: a const object at namespace scope is otherwise local to its
    // source file in C++, and other files could not link to it.
    EXPECT_NE(src.find("extern const TResourceModule gZvwinResources;"), std::string::npos);
    // A kind with entries is written as its table and count, an empty one as nullptr and 0, as C++
    // has no arrays of length zero. The source is printed on failure because this check depends on
    // exact line breaks.
    EXPECT_NE(src.find("\"zvwin\",\n    kStrings, 1,\n    kMenus, 1,\n    nullptr, 0,\n"),
              std::string::npos)
        << src;
}

// The program itself: a good script gives a source, a bad one an error with its place
// and no output, and an older output is left as it was.
class ZvrcProgram : public ZvrcTest {
protected:
    // Returns the program's exit code, or -1 if it did not exit normally. The paths are in single
    // quotes so that the shell leaves blanks in them alone. Each run replaces the "stderr" file,
    // so it has to be read before the next run.
    int Run(const std::string& input, const std::string& output) {
        std::string cmd = std::string(ZVRC_PATH) + " --module t --symbol gT -o '" + output + "' '" +
                          input + "' 2>'" + dir_.File("stderr") + "'";
        // system() gives a wait status, not the exit code, hence the macros below.
        int status = std::system(cmd.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Read(const std::string& path) {
        std::string text;
        hostfs::ReadWholeFile(path, text);
        return text;
    }
};

TEST_F(ZvrcProgram, WritesTheSourceOrReportsTheError) {
    Write({{"ok.rc", "STRINGTABLE BEGIN 3000, \"ON\" END\n"},
           {"bad.rc", "STRINGTABLE BEGIN\n 1, \"x\"\n 1, \"y\"\nEND\n"}});
    // Has to succeed before going on, since this output is what the failed run below is compared
    // with.
    ASSERT_EQ(Run(dir_.File("ok.rc"), dir_.File("out.cpp")), 0) << Read(dir_.File("stderr"));
    std::string good = Read(dir_.File("out.cpp"));
    EXPECT_NE(good.find("{3000, \"ON\"}"), std::string::npos);
    EXPECT_NE(good.find("const TResourceModule gT = {"), std::string::npos);

    EXPECT_EQ(Run(dir_.File("bad.rc"), dir_.File("out.cpp")), 1);
    EXPECT_NE(Read(dir_.File("stderr")).find(dir_.File("bad.rc") + ":3: error: duplicate"),
              std::string::npos)
        << Read(dir_.File("stderr"));
    EXPECT_EQ(Read(dir_.File("out.cpp")), good);

    // The same bad script with an output that does not exist yet: a failed run must not leave an
    // empty or partial file, which a build could take for a finished one.
    EXPECT_EQ(Run(dir_.File("bad.rc"), dir_.File("new.cpp")), 1);
    EXPECT_FALSE(hostfs::FileExists(dir_.File("new.cpp")));
}

} // namespace
