// The program's own controls, the colour table, the font lists and the smaller dialogs.
#include <gtest/gtest.h>

#include <cstring>
#include <sys/stat.h>

#include "app/browse.h"
#include "app/color_combo.h"
#include "app/color_dialog.h"
#include "app/dialog_controls.h"
#include "app/font_dialog.h"
#include "app/preference_dialogs.h"
#include "app/protocol_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "tests/platform/ui/dialog_test_support.h"
#include "tests/support/scratch_dir.h"

// Three buttons share one 16-bit field, and each button's value stands for itself in it. The third
// is built with a final 1 that closes the group, so the group takes 2 bytes in the buffer, not 6.
TEST(EnumRadioButton, AGroupSharesOneField) {
    TDialog d(nullptr, 124);
    auto* a = new TEnumRadioButton(&d, 101, nullptr, 0, 0);
    auto* b = new TEnumRadioButton(&d, 102, nullptr, 1, 0);
    auto* c = new TEnumRadioButton(&d, 103, nullptr, 2, 1);
    // The second word is a guard. If the group wrote more than its one word, 0xBEEF would be
    // overwritten.
    uint16_t field[2] = {1, 0xBEEF};
    d.SetTransferBuffer(field);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(d.TransferData(tdSizeData), 2u);
    EXPECT_EQ(a->GetCheck(), 0);
    EXPECT_EQ(b->GetCheck(), 1);
    EXPECT_EQ(c->GetCheck(), 0);
    // Button b was the checked one, so the group now has no choice to store and the 1 loaded at
    // Create must survive the transfer.
    b->Uncheck();
    d.TransferData(tdGetData);
    EXPECT_EQ(field[0], 1) << "no button checked leaves the field alone";
    c->Check();
    d.TransferData(tdGetData);
    EXPECT_EQ(field[0], 2);
    EXPECT_EQ(field[1], 0xBEEF);
    d.Destroy();
}

// The field holds the row number itself, so a cleared selection needs its own rule: nothing is
// written, and the old number stays.
TEST(ValueComboBox, TransfersTheItemNumberAndKeepsTheFieldWithoutSelection) {
    TDialog d(nullptr, 151);
    auto* combo = new TEmulComboBox(&d, 101);
    uint16_t field = 5;
    d.SetTransferBuffer(&field);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(combo->GetCount(), 34);
    EXPECT_EQ(combo->GetSelIndex(), 5);
    combo->SetSelIndex(-1);
    d.TransferData(tdGetData);
    EXPECT_EQ(field, 5) << "never -1 in a field that indexes a table";
    // Row 33 is the last of the 34 items, the upper end of what the field may hold.
    combo->SetSelIndex(33);
    d.TransferData(tdGetData);
    EXPECT_EQ(field, 33);
    d.Destroy();

    // This dialog has no transfer buffer, so the ten names come from the control's own filling at
    // Create, not from a record.
    TDialog p(nullptr, 151);
    auto* proto = new TProtoComboBox(&p, 101);
    ASSERT_TRUE(p.Create());
    EXPECT_EQ(proto->GetCount(), 10);
    EXPECT_EQ(proto->GetString(9), "CIS B+");
    p.Destroy();
}

// SetText returns nonzero when it puts a new text on the control and 0 when the text equals the
// kept copy.
TEST(SmartStatic, OnlyAChangedTextIsShown) {
    TDialog d(nullptr, 147);
    // The 8 includes the terminating null, which leaves seven characters. "a much longer text" is
    // therefore kept as "a much ", with the space as the seventh.
    auto* s = new TSmartStatic(&d, 103, 8);
    ASSERT_TRUE(d.Create());
    EXPECT_NE(s->SetText("12:00"), 0);
    EXPECT_EQ(s->GetText(), "12:00");
    EXPECT_EQ(s->SetText("12:00"), 0);
    EXPECT_NE(s->SetText("a much longer text"), 0);
    EXPECT_EQ(s->GetText(), "a much ") << "cut to the copy's room";
    d.Destroy();
}

// The control paints asterisks but keeps the real characters, so what is displayed and what is
// transferred are checked separately.
TEST(PasswordEdit, ShowsOneAsteriskPerCharacterAndTransfersTheText) {
    TDialog d(nullptr, 126);
    auto* e = new TPasswordEdit(&d, 101, 16);
    char field[16] = "hello";
    d.SetTransferBuffer(field);
    ASSERT_TRUE(d.Create());
    EXPECT_EQ(DisplayedText(e->GetHandle()), "*****");
    // The display is checked again after focus arrives, because an edit with focus must not reveal
    // the text either. The insert below then lands after the "o", giving "hello!".
    e->SetFocus();
    PumpEvents();
    EXPECT_EQ(DisplayedText(e->GetHandle()), "*****");
    e->Insert("!");
    d.TransferData(tdGetData);
    EXPECT_STREQ(field, "hello!");
    d.Destroy();
}

TEST(PathEdit, DropsTrailingSeparators) {
    EXPECT_EQ(StripTrailingSeparators("/home/user/dl/"), "/home/user/dl");
    EXPECT_EQ(StripTrailingSeparators("/home/user/dl///"), "/home/user/dl");
    // Stripping the only separator would leave an empty string, which no longer names the root.
    EXPECT_EQ(StripTrailingSeparators("/"), "/") << "the root stays a folder";
    EXPECT_EQ(StripTrailingSeparators("dl"), "dl");
}

namespace {
// Bundles a dialog with a single path edit. The buffer is set in the constructor so that Create,
// which the test calls itself, loads the edit from it. The field must have 66 bytes and outlive
// the dialog.
struct TPathDialog {
    explicit TPathDialog(char* field) : d(nullptr, 125) {
        edit = new TPathEdit(&d, 101, 66);
        d.SetTransferBuffer(field);
    }
    TDialog d;
    TPathEdit* edit;
};
} // namespace

// The folder check runs on OK, before the dialog closes. Its three answers are tried in turn:
// Cancel stops the closing, No accepts the missing folder, Yes makes it.
TEST(PathEdit, OffersToCreateAMissingFolder) {
    TScratchDir scratch;
    char field[66] = "";
    const std::string missing = scratch.Path() + "/a/b";
    {
        // Cancel keeps the dialog open, No closes it with the folder as typed.
        TPathDialog p(field);
        ASSERT_TRUE(p.d.Create());
        p.edit->SetText((missing + "/").c_str());
        // The answer has to be queued before OK is sent, because the question comes up inside that
        // SendMessage call.
        AnswerNextMessageBox(IDCANCEL);
        p.d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(p.d.IsCreated());
        const auto asked = TakeAnsweredMessages();
        ASSERT_EQ(asked.size(), 1u);
        // The question shows the path already stripped of the separator that was typed after it.
        EXPECT_EQ(asked[0], "Path '" + missing + "' does not exist, create?");
        AnswerNextMessageBox(IDNO);
        p.d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(p.d.IsCreated());
        EXPECT_FALSE(hostfs::DirectoryExists(missing));
        // The field now holds the missing folder, so the next dialog loads it at Create and needs
        // no typing.
        EXPECT_EQ(std::string(field), missing);
    }
    {
        TPathDialog p(field);
        ASSERT_TRUE(p.d.Create());
        AnswerNextMessageBox(IDYES);
        p.d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(p.d.IsCreated());
        // Neither "a" nor "a/b" existed, so Yes has to make both levels.
        EXPECT_TRUE(hostfs::DirectoryExists(missing));
    }
    // Drops the remaining questions, so that a later test which counts messages starts from none.
    TakeAnsweredMessages();
}

TEST(PathEdit, AFolderThatCannotBeMadeIsReportedAndKeepsTheDialogOpen) {
    TScratchDir scratch;
    // A plain file stands where a parent folder is needed. Making "sub" below it fails whatever
    // rights the test runs with.
    const std::string file = scratch.File("plain");
    ASSERT_TRUE(hostfs::WriteFileAtomically(file, std::string("x")));
    char field[66] = "";
    TPathDialog p(field);
    ASSERT_TRUE(p.d.Create());
    p.edit->SetText((file + "/sub").c_str());
    // Two boxes follow one OK: Yes answers the question, then OK dismisses the error. They are
    // used in the order queued.
    AnswerNextMessageBox(IDYES);
    AnswerNextMessageBox(IDOK);
    p.d.SendMessage(WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(p.d.IsCreated());
    const auto shown = TakeAnsweredMessages();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[1], "Path '" + file + "/sub' is invalid.");
    // The refused path stops the OK before the transfer, so the field keeps its empty text.
    EXPECT_STREQ(field, "");
    p.d.Destroy();
}

TEST(InternationalEdit, ConvertsTypedCharactersWhileTheSettingIsOn) {
    ResetSettings();
    TDialog d(nullptr, 126);
    auto* e = new TInternationalEdit(&d, 101, 80);
    ASSERT_TRUE(d.Create());
    Settings().Config.InternationalKeys = 1;
    e->SendMessage(WM_CHAR, 0xE9); // e acute in the ANSI set
    Settings().Config.InternationalKeys = 0;
    e->SendMessage(WM_CHAR, 0xE9);
    const std::string t = e->GetText();
    ASSERT_GE(t.size(), 1u);
    // The cast matters where char is signed: there 0x82 would compare as -126.
    EXPECT_EQ(uint8_t(t[0]), 0x82) << "the OEM code of e acute";
    d.Destroy();
}

TEST(ColorTable, MatchesColoursToTheNamedEntries) {
    EXPECT_EQ(ColorEntryOf(RGB(255, 0, 0)), 9);
    EXPECT_STREQ(ColorEntryName(9), "Red");
    // This colour is not in the table. It differs from pure red by 5 in each channel, which is
    // closer than to the other entries.
    EXPECT_EQ(ColorEntryOf(RGB(250, 5, 5)), 9) << "nearest";
    for (int i = 8; i <= 11; ++i)
        EXPECT_EQ(ColorEntryOf(DefaultPaletteColor(i)), 0) << "palette entry " << i;
    // A PALETTEINDEX value carries an index instead of red, green and blue, so it must be taken as
    // an entry number and not matched by distance.
    EXPECT_EQ(ColorEntryOf(PALETTEINDEX(7)), 7);
    // Entry 8 is the darker grey and entry 7 the lighter one. The colour dialog test relies on the
    // same pairing when it picks rows 8 and 7.
    EXPECT_EQ(DefaultPaletteColor(ColorEntryPaletteIndex(8)), RGB(128, 128, 128)); // Silver
    EXPECT_EQ(DefaultPaletteColor(ColorEntryPaletteIndex(7)), RGB(192, 192, 192)); // Gray
}

// The first colour belongs to combo 101 and the second to combo 102. Rows are colour table
// entries, so white is shown as row 15 and RGB(0, 0, 128) as row 4.
TEST(ColorDialog, WritesThePairOnOkOnly) {
    TColorRef colors[2] = {RGB(255, 255, 255), RGB(0, 0, 128)};
    {
        TPrettyColorDialog d(nullptr, colors);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.SendDlgItemMessage(101, CB_GETCURSEL), 15);
        EXPECT_EQ(d.SendDlgItemMessage(102, CB_GETCURSEL), 4);
        EXPECT_EQ(d.SendDlgItemMessage(101, CB_GETCOUNT), 16);
        EXPECT_FALSE(SaveScreenshot(d, "emulation_color").empty());
        // Both selections are changed before Cancel, so a dialog that wrote on selection instead
        // of on OK would be noticed.
        d.SendDlgItemMessage(101, CB_SETCURSEL, 8);
        d.SendDlgItemMessage(102, CB_SETCURSEL, 10);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(colors[0], RGB(255, 255, 255));
    EXPECT_EQ(colors[1], RGB(0, 0, 128));
    {
        TPrettyColorDialog d(nullptr, colors);
        ASSERT_TRUE(d.Create());
        d.SendDlgItemMessage(101, CB_SETCURSEL, 8);
        d.SendDlgItemMessage(102, CB_SETCURSEL, 7);
        d.SendMessage(WM_COMMAND, IDOK, 0);
    }
    EXPECT_EQ(colors[0], RGB(128, 128, 128));
    EXPECT_EQ(colors[1], RGB(192, 192, 192));
}

TEST(FontLists, KeepFixedPitchFacesWithTheirSizes) {
    // The faces cover the filter and the order. The variable-pitch face and the device font are
    // dropped. A plain byte comparison would put "Zeta Mono" before "alpha term", so the expected
    // order shows that case is ignored.
    std::vector<TFontFaceInfo> faces = {
        {"Zeta Mono", TRUETYPE_FONTTYPE, FIXED_PITCH, 60, 120},
        {"Proportional", TRUETYPE_FONTTYPE, VARIABLE_PITCH, 50, 120},
        {"alpha term", RASTER_FONTTYPE, FIXED_PITCH, 8, 12},
        {"Device Mono", DEVICE_FONTTYPE, FIXED_PITCH, 8, 12},
    };
    // Gives the same four sizes for whatever name is asked, unsorted and with 8 x 12 twice. The
    // raster face ends up with 8 x 8, 8 x 12 and 16 x 12, sorted by height and then width.
    auto sizes = [](const std::string&) {
        std::vector<LOGFONT> out;
        for (auto [w, h] : {std::pair{16, 12}, {8, 12}, {8, 8}, {8, 12}}) {
            LOGFONT lf{};
            lf.lfWidth = int16_t(w);
            lf.lfHeight = int16_t(h);
            out.push_back(lf);
        }
        return out;
    };
    const auto list = BuildFontFaces(faces, sizes);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, "alpha term");
    EXPECT_EQ(list[1].name, "Zeta Mono");
    ASSERT_EQ(list[0].sizes.size(), 3u) << "the same size once";
    EXPECT_EQ(list[0].sizes[0].lfHeight, 8);
    EXPECT_EQ(list[0].sizes[1].lfWidth, 8);
    EXPECT_EQ(list[0].sizes[2].lfWidth, 16);
    // A TrueType face scales, so it gets heights 6 to 39 instead of the sizes the callback offers:
    // 39 - 6 + 1 = 34.
    ASSERT_EQ(list[1].sizes.size(), 34u);
    EXPECT_EQ(list[1].sizes.front().lfHeight, 6);
    EXPECT_EQ(list[1].sizes.back().lfHeight, 39);
    // Index 14 is height 6 + 14 = 20. The face's cell of 60 x 120 makes the width half the height,
    // hence 10.
    EXPECT_EQ(list[1].sizes[14].lfWidth, 10) << "height 20 at a 1:2 cell";
    EXPECT_EQ(NearestFontSize(list[0].sizes, 8, 12), 1);
    std::vector<LOGFONT> tie(2);
    // Widths 7 and 9 are both one away from 8 at the same height, which makes a true tie.
    tie[0].lfWidth = 7, tie[0].lfHeight = 12, tie[1].lfWidth = 9, tie[1].lfHeight = 12;
    EXPECT_EQ(NearestFontSize(tie, 8, 12), 0) << "the first of equal distances";
    // With no sizes there is no index to give, so callers must allow for -1 before they use the
    // result.
    EXPECT_EQ(NearestFontSize({}, 8, 12), -1);
}

TEST(FontDialog, ChoosesAFontOnOkOnly) {
    ResetSettings();
    // Zeroing the structure gives the bytes after the face name a known value, which the memcmp
    // further down also compares.
    LOGFONT font{};
    font.lfHeight = 16;
    font.lfWidth = 8;
    std::strcpy(font.lfFaceName, "DejaVu Sans Mono");
    const LOGFONT original = font;
    {
        TFontDialog d(nullptr, &font, 132, 25, RGB(0, 0, 0));
        ASSERT_TRUE(d.Create());
        ASSERT_FALSE(d.Faces().empty()) << "the host has fixed-pitch faces";
        for (const auto& f : d.Faces()) {
            EXPECT_NE(f.name, "DejaVu Sans") << "no proportional face";
        }
        EXPECT_FALSE(SaveScreenshot(d, "emulation_font").empty());
        d.SendDlgItemMessage(102, LB_SETCURSEL, 0);
        // LB_SETCURSEL does not notify the parent, so the handler a user's click would reach is
        // called directly.
        d.EvSizeSelChange();
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(std::memcmp(&font, &original, sizeof font), 0);
    {
        TFontDialog d(nullptr, &font, 80, 25, RGB(0, 0, 0));
        ASSERT_TRUE(d.Create());
        // The host may not have this face. The size checks run only when the dialog really
        // selected it.
        if (d.GetDlgItemText(101) == "DejaVu Sans Mono") {
            EXPECT_EQ(d.SendDlgItemMessage(102, LB_GETCOUNT), 34);
            d.SendDlgItemMessage(102, LB_SETCURSEL, 0);
            d.EvSizeSelChange();
        }
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d.IsCreated());
    }
    if (std::string(font.lfFaceName) == "DejaVu Sans Mono") {
        // Row 0 is the smallest of the scalable heights, 6.
        EXPECT_EQ(int(font.lfHeight), 6);
    }
}

TEST(SelectEmulationDialog, TakesTheSelectedRow) {
    uint16_t emulation = 2;
    {
        TSelectEmulationDialog d(nullptr, &emulation);
        ASSERT_TRUE(d.Create());
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCOUNT), 34);
        EXPECT_EQ(d.SendDlgItemMessage(101, LB_GETCURSEL), 2);
        // Row -1 clears the selection, so OK has no row to store and the dialog stays open.
        d.SendDlgItemMessage(101, LB_SETCURSEL, WPARAM(-1));
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.IsCreated()) << "nothing happens without a selection";
        d.SendDlgItemMessage(101, LB_SETCURSEL, 7);
        // A double click arrives as WM_COMMAND with the control id in wParam and the notification
        // code packed with the handle in lParam. It must act like OK and store row 7.
        d.SendMessage(WM_COMMAND, 101, MakeCommandLParam(d.GetDlgItem(101), LBN_DBLCLK));
        EXPECT_FALSE(d.IsCreated());
    }
    EXPECT_EQ(emulation, 7);
}

TEST(KermitOptions, DefaultFillsTheControlsAndTheRangeIsChecked) {
    ResetSettings();
    // Drops validator errors left from before, since the count is checked below.
    TakeValidatorErrors();
    TZevlinConfig& c = Settings().Config;
    // Both values differ from the defaults, so pressing Default has to change visible controls:
    // 512 becomes 1024 and the check moves from button 109 to 111.
    c.KermitMaxPacket = 512;
    c.KermitCheck1 = 1;
    {
        TKermitOptionsDialog d(nullptr);
        ASSERT_TRUE(d.Create());
        d.SendMessage(WM_COMMAND, 112, 0);
        EXPECT_EQ(d.GetDlgItemText(101), "1024");
        EXPECT_EQ(d.GetDlgItemText(108), "89");
        EXPECT_EQ(d.SendDlgItemMessage(111, BM_GETCHECK), 1);
        EXPECT_EQ(d.SendDlgItemMessage(109, BM_GETCHECK), 0);
        d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    }
    EXPECT_EQ(int32_t(c.KermitMaxPacket), 512) << "Default changes only the controls";
    {
        TKermitOptionsDialog d(nullptr);
        ASSERT_TRUE(d.Create());
        // One past the upper limit of 1024, the smallest value that must be refused.
        d.SetDlgItemText(101, "1025");
        d.SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_TRUE(d.IsCreated()) << "1025 is refused";
        const auto errors = TakeValidatorErrors();
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0], "Value is not in the range 0 to 1024.");
        // The refused OK left the dialog open, so it is closed here by hand.
        d.Destroy();
    }
    EXPECT_EQ(int32_t(c.KermitMaxPacket), 512);
}

// The 9 counts the terminating null. "mousepad" has eight characters and just fits. "libreoffice"
// has eleven and gives an empty name, because a shortened one would name another program.
TEST(ProgramNames, AreNeverCut) {
    EXPECT_EQ(ProgramNameFor("/usr/bin/less", 9), "less");
    EXPECT_EQ(ProgramNameFor("/usr/bin/mousepad", 9), "mousepad");
    EXPECT_EQ(ProgramNameFor("/usr/bin/libreoffice", 9), "") << "refused, not cut";
    TDialog d(nullptr, 127);
    auto* viewer = new TEdit(&d, 101, 9);
    ASSERT_TRUE(d.Create());
    viewer->Insert("libreoffice");
    EXPECT_EQ(viewer->GetText(), "libreoff") << "typing stops at the field's room";
    d.Destroy();
}

TEST(SaveConfigReported, SaysSoWhenTheSettingsCannotBeWritten) {
    TScratchDir scratch;
    const std::string ro = scratch.Path() + "/ro";
    ASSERT_TRUE(EnsureDirectory(ro));
    ResetSettings();
    SetStartDir(ro);
    // Mode 0500 lets the folder be read and entered but not written, so saving the settings there
    // fails.
    ASSERT_EQ(chmod(ro.c_str(), 0500), 0);
    // A user such as root can write in spite of the mode. The failure cannot be provoked then, so
    // the rights are restored and the test is skipped.
    if (access((ro + "/.").c_str(), W_OK) == 0) {
        chmod(ro.c_str(), 0700);
        GTEST_SKIP() << "running with rights that write anywhere";
    }
    TakeAnsweredMessages();
    AnswerNextMessageBox(IDOK);
    EXPECT_FALSE(SaveConfigReported(nullptr));
    const auto shown = TakeAnsweredMessages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].find("could not be saved"), std::string::npos);
    EXPECT_FALSE(hostfs::FileExists(ro + "/zvwin.cnf")) << "nothing half-written";
    // Write permission is given back so that the scratch folder can be removed afterwards.
    chmod(ro.c_str(), 0700);
    SetStartDir(scratch.Path());
    EXPECT_TRUE(SaveConfigReported(nullptr));
}
