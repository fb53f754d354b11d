// The option dialogs on their settings: each shows the record's values, writes what the
// user changed back on OK, leaves the record alone on Cancel, and its controls move the
// record's fields in the record's order.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/color_combo.h"
#include "app/desktop_dialog.h"
#include "app/dialog_controls.h"
#include "app/preference_dialogs.h"
#include "app/protocol_dialogs.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "tests/platform/ui/dialog_test_support.h"
#include "tests/support/scratch_dir.h"

namespace {

// The kind decides how a control is read, changed and compared. Paths are apart from texts because
// they lose a trailing separator on OK. Pattern rows are apart because they follow the pattern
// combo and are not set directly.
enum TKind { kText, kPath, kLong, kFlag, kEnum, kCombo, kColor, kRows };

// One control of a dialog: its id, what it moves and where the field lies in the record.
struct TCtl {
    // The id finds the control in the open dialog, and the offset finds its field in
    // TZevlinConfig. The tests compare the two sides without asking the dialog where it stores
    // anything.
    int id;
    TKind kind;
    size_t offset;
    int value = 0; // kEnum: the button's value; kLong: the minimum
    int last = 0;  // kEnum: the group's last value
};

#define AT(field) offsetof(TZevlinConfig, field)

// Describes one dialog as data, so that each test can run the same loop over the dialogs. A new
// option dialog is covered by adding one case.
struct TDialogCase {
    const char* name;
    // Builds a new dialog on each call. The caller owns it and has to delete it.
    std::function<TDialog*()> make;
    size_t size; // bytes of the record the dialog moves
    // Listed in transfer order, which need not be id order: in "files", 107 comes before 105. The
    // first entry's offset is also the start of the dialog's stretch of the record.
    std::vector<TCtl> controls;
};

const std::vector<TDialogCase>& Cases() {
    // Built once, on first use. The sizes are spelled out from the field sizes: "paths" moves 4 *
    // 66 = 264 bytes, and "kermit" moves eight 4-byte numbers and three 2-byte flags, 38 in all.
    static const std::vector<TDialogCase> cases = {
        {"paths",
         [] { return new TPathPreferenceDialog(nullptr); },
         4 * 66,
         {{101, kPath, AT(DownloadDir)},
          {102, kPath, AT(UploadDir)},
          {103, kPath, AT(ScriptDir)},
          {104, kPath, AT(RipIconDir)}}},
        {"files",
         [] { return new TFilePreferenceDialog(nullptr); },
         5 * 80 + 4,
         {{101, kText, AT(ScreenTrapFile)},
          {102, kText, AT(CaptureFile)},
          {103, kText, AT(LogFile)},
          {104, kText, AT(ScrollbackFile)},
          {107, kText, AT(PrintFile)},
          {105, kFlag, AT(LogAutostart)},
          {106, kFlag, AT(LogDateTimeStamp)}}},
        {"programs",
         [] { return new TProgramPreferenceDialog(nullptr); },
         2 * (9 + 66 + 4),
         {{101, kText, AT(ViewerName)},
          {102, kPath, AT(ViewerPath)},
          {103, kFlag, AT(ViewerInternal)},
          {104, kFlag, AT(ViewerExternal)},
          {105, kText, AT(EditorName)},
          {106, kPath, AT(EditorPath)},
          {107, kFlag, AT(EditorInternal)},
          {108, kFlag, AT(EditorExternal)}}},
        {"fax",
         [] { return new TFaxSendPreferenceDialog(nullptr); },
         80 + 21 + 21 + 4 + 80,
         {{101, kText, AT(CoverSheetFile)},
          {103, kText, AT(FaxNumber)},
          {104, kText, AT(FaxFrom)},
          {105, kFlag, AT(FaxResolutionNormal)},
          {106, kFlag, AT(FaxResolutionFine)},
          {102, kPath, AT(FaxReceiveDir)}}},
        {"phonebook",
         [] { return new TPhonebookOptionsDialog(nullptr); },
         82,
         {{101, kText, AT(DefaultPhonebook)}, {102, kFlag, AT(PhonebookAtStartup)}}},
        {"protocols",
         [] { return new TProtocolOptionsDialog(nullptr); },
         12,
         {{107, kFlag, AT(OverwriteOld)},
          {109, kFlag, AT(SavePartials)},
          {108, kFlag, AT(AutoIncrement)},
          {110, kFlag, AT(ViewGifs)},
          {105, kFlag, AT(BatchSystemDate)},
          {106, kFlag, AT(BatchFileDate)}}},
        {"zmodem",
         [] { return new TZmodemOptionsDialog(nullptr); },
         6,
         {{101, kFlag, AT(ZmodemCrc16)},
          {102, kFlag, AT(ZmodemCrc32)},
          {103, kFlag, AT(ZmodemAutostart)}}},
        {"kermit",
         [] { return new TKermitOptionsDialog(nullptr); },
         8 * 4 + 6,
         {{101, kLong, AT(KermitMaxPacket)},
          {102, kLong, AT(KermitWindows)},
          {103, kLong, AT(KermitPadCount)},
          {104, kLong, AT(KermitPadChar)},
          {105, kLong, AT(KermitTerminator)},
          {106, kLong, AT(KermitControlPrefix)},
          {107, kLong, AT(KermitRepeatPrefix)},
          {108, kLong, AT(KermitHibitPrefix)},
          {109, kFlag, AT(KermitCheck1)},
          {110, kFlag, AT(KermitCheck2)},
          {111, kFlag, AT(KermitCheckCrc)}}},
        {"ascii",
         [] { return new TAsciiOptionsDialog(nullptr); },
         AT(AsciiDownloadDisplay) + 2 - AT(AsciiUploadCr),
         {{101, kEnum, AT(AsciiUploadCr), 0, 2},   {102, kEnum, AT(AsciiUploadCr), 1, 2},
          {103, kEnum, AT(AsciiUploadCr), 2, 2},   {104, kEnum, AT(AsciiUploadLf), 0, 2},
          {105, kEnum, AT(AsciiUploadLf), 1, 2},   {106, kEnum, AT(AsciiUploadLf), 2, 2},
          {107, kEnum, AT(AsciiDownloadCr), 0, 2}, {108, kEnum, AT(AsciiDownloadCr), 1, 2},
          {109, kEnum, AT(AsciiDownloadCr), 2, 2}, {110, kEnum, AT(AsciiDownloadLf), 0, 2},
          {111, kEnum, AT(AsciiDownloadLf), 1, 2}, {112, kEnum, AT(AsciiDownloadLf), 2, 2},
          {117, kLong, AT(AsciiEolChar)},          {118, kLong, AT(AsciiPaceChar)},
          {119, kLong, AT(AsciiCharDelay)},        {120, kLong, AT(AsciiLineDelay)},
          {116, kFlag, AT(AsciiUploadXlate)},      {125, kFlag, AT(AsciiUsePaceChar)},
          {113, kFlag, AT(AsciiExpandBlanks)},     {114, kFlag, AT(AsciiExpandTabs)},
          {115, kFlag, AT(AsciiUploadDisplay)},    {124, kLong, AT(AsciiDownloadTimeout)},
          {121, kFlag, AT(AsciiDownloadXlate)},    {122, kFlag, AT(AsciiStrip8thBit)},
          {123, kFlag, AT(AsciiDownloadDisplay)}}},
        {"desktop",
         [] { return new TDesktopDialog(nullptr); },
         AT(InternationalKeys) + 2 - AT(DesktopPattern),
         {{101, kCombo, AT(DesktopPattern)},
          {110, kColor, AT(DesktopForeground)},
          {111, kColor, AT(DesktopBackground)},
          {102, kRows, AT(DesktopPatternBits)},
          {103, kText, AT(WallpaperFile)},
          {109, kEnum, AT(WallpaperDisplay), 0, 2},
          {105, kEnum, AT(WallpaperDisplay), 1, 2},
          {106, kEnum, AT(WallpaperDisplay), 2, 2},
          {107, kFlag, AT(ShowToolbar)},
          {108, kFlag, AT(ShowMacroBar)},
          {112, kEnum, AT(TerminalScrolling), 0, 1},
          {113, kEnum, AT(TerminalScrolling), 1, 1},
          {117, kEnum, AT(TerminalFontMode), 0, 1},
          {118, kEnum, AT(TerminalFontMode), 1, 1},
          {114, kEnum, AT(TerminalUpdate), 0, 2},
          {115, kEnum, AT(TerminalUpdate), 1, 2},
          {116, kEnum, AT(TerminalUpdate), 2, 2},
          {119, kFlag, AT(InternationalKeys)}}},
    };
    return cases;
}

// Points into the live settings, so a value read through it after OK is what the dialog has just
// written.
uint8_t* Field(size_t offset) {
    return reinterpret_cast<uint8_t*>(&Settings().Config) + offset;
}
uint16_t Word(size_t offset) {
    uint16_t v;
    // Copied rather than read through a cast pointer, because a field can lie at an odd address.
    // ViewerInternal, for example, starts 9 + 66 = 75 bytes after ViewerName.
    std::memcpy(&v, Field(offset), 2);
    return v;
}
int32_t Long(size_t offset) {
    int32_t v;
    std::memcpy(&v, Field(offset), 4);
    return v;
}
std::string Text(size_t offset) {
    // Reads up to the terminating null, so the field must hold one.
    return reinterpret_cast<const char*>(Field(offset));
}

// Gives each test its own settings and scratch folder. SetUp runs once per test and not once per
// dialog, so within a test the changes made by one dialog are still in the record when the next
// one opens.
class OptionDialogs : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(scratch_.Path());
        // The desktop patterns of the control panel, beside the settings.
        std::string ini;
        // The desktop dialog needs at least two patterns for these tests, and it finds them in
        // this copy in the start folder.
        ASSERT_TRUE(hostfs::ReadWholeFile(ZV_CONTROL_INI, ini));
        ASSERT_TRUE(hostfs::WriteFileAtomically(scratch_.File("control.ini"), ini));
        // The defaults come first, since setting them later would overwrite the values prepared
        // below.
        SetDefaultConfig();
        TZevlinConfig& c = Settings().Config;
        // Folders that exist, so that OK does not ask to create them.
        for (char* dir : {c.DownloadDir, c.UploadDir, c.ScriptDir, c.RipIconDir, c.ViewerPath,
                          c.EditorPath, c.FaxReceiveDir})
            std::snprintf(dir, 66, "%s", scratch_.Path().c_str());
        std::snprintf(c.ViewerName, sizeof c.ViewerName, "less");
        std::snprintf(c.FaxNumber, sizeof c.FaxNumber, "+49 30 1234");
        // A colour combo can write back only colours of its table. These two match entries
        // exactly, so an OK without changes does not alter them.
        c.DesktopForeground = RGB(192, 192, 192);
        c.DesktopBackground = RGB(0, 0, 0);
    }
    TScratchDir scratch_;
};

// What the control shows matches the field.
void ExpectShown(TDialog& d, const TCtl& c) {
    HWND h = d.GetDlgItem(c.id);
    ASSERT_TRUE(h) << "control " << c.id;
    // Finds the C++ object behind the window. A control that exists only in the template would
    // have no object and so could not move its field.
    TControl* ctl = dynamic_cast<TControl*>(TWindow::FromHandle(h));
    ASSERT_TRUE(ctl) << "control " << c.id << " has no control object";
    switch (c.kind) {
    case kText:
    case kPath:
        EXPECT_EQ(GetWindowText(h), Text(c.offset)) << c.id;
        break;
    case kLong:
        EXPECT_EQ(GetWindowText(h), std::to_string(Long(c.offset))) << c.id;
        break;
    case kFlag:
        // The check state is compared with the word itself, so a flag has to hold exactly 0 or 1.
        EXPECT_EQ(SendMessage(h, BM_GETCHECK), Word(c.offset)) << c.id;
        break;
    case kEnum:
        // Each button of a group is tested on its own: it is checked exactly when the shared field
        // equals its value.
        EXPECT_EQ(SendMessage(h, BM_GETCHECK), Word(c.offset) == c.value ? 1 : 0) << c.id;
        break;
    case kCombo:
        EXPECT_EQ(SendMessage(h, CB_GETCURSEL), Word(c.offset)) << c.id;
        break;
    case kColor:
        // The field holds a colour and the combo a row, so the colour is first turned into its
        // table entry.
        EXPECT_EQ(SendMessage(h, CB_GETCURSEL), ColorEntryOf(uint32_t(Long(c.offset)))) << c.id;
        break;
    case kRows:
        break;
    }
}

// Changes the control as a user would; returns what the field must then hold (as text).
void Change(TDialog& d, const TCtl& c, const std::string& dir) {
    HWND h = d.GetDlgItem(c.id);
    switch (c.kind) {
    case kText:
        // The id makes each text different, so two fields that were swapped would show. "n101" is
        // also short enough for the 9-byte program names.
        SetWindowText(h, std::string("n").append(std::to_string(c.id)).c_str());
        break;
    case kPath:
        // The separator is typed on purpose. ExpectChanged wants the folder without it.
        SetWindowText(h, (dir + "/").c_str());
        break;
    case kLong:
        // The 7 has to pass the range checks of the numeric fields, or OK would be refused.
        SetWindowText(h, "7");
        break;
    case kFlag:
        // BM_SETCHECK sends no click, so each flag is inverted on its own, even where two buttons
        // form a pair on screen.
        SendMessage(h, BM_SETCHECK, SendMessage(h, BM_GETCHECK) ? 0 : 1);
        break;
    case kEnum:
        // Setting one button does not clear its neighbours, so each is set explicitly. With a last
        // value of 2, the buttons for 0 and 1 are cleared and the one for 2 is checked.
        SendMessage(h, BM_SETCHECK, c.value == c.last ? 1 : 0);
        break;
    case kCombo:
        // Row 1 corresponds to Patterns()[1], whose rows are compared after OK.
        SendMessage(h, CB_SETCURSEL, 1);
        break;
    case kColor:
        // Row 9 is red in the colour table, so the field must end as RGB(255, 0, 0).
        SendMessage(h, CB_SETCURSEL, 9);
        break;
    case kRows:
        break;
    }
}

// The counterpart of Change: each branch expects the value that the same kind was given there.
// `before` is a copy of the whole record, so record offsets index it directly.
void ExpectChanged(const TCtl& c, const std::vector<uint8_t>& before, const std::string& dir,
                   const TDesktopDialog::TPattern* pattern) {
    auto oldWord = [&](size_t off) {
        uint16_t v;
        std::memcpy(&v, before.data() + off, 2);
        return v;
    };
    switch (c.kind) {
    case kText:
        EXPECT_EQ(Text(c.offset), "n" + std::to_string(c.id));
        break;
    case kPath:
        EXPECT_EQ(Text(c.offset), dir) << "stored without the trailing separator";
        break;
    case kLong:
        EXPECT_EQ(Long(c.offset), 7) << c.id;
        break;
    case kFlag:
        // Flags have no fixed target value. The expected one is the inverse of what the record
        // held before the dialog opened.
        EXPECT_EQ(Word(c.offset), oldWord(c.offset) ? 0 : 1) << c.id;
        break;
    case kEnum:
        EXPECT_EQ(Word(c.offset), c.last) << c.id;
        break;
    case kCombo:
        EXPECT_EQ(Word(c.offset), 1);
        break;
    case kColor:
        EXPECT_EQ(uint32_t(Long(c.offset)), RGB(255, 0, 0));
        break;
    case kRows:
        // Only the desktop case passes a pattern. Its 16 bytes must have followed the combo's new
        // row into the record.
        ASSERT_TRUE(pattern);
        EXPECT_EQ(std::memcmp(Field(c.offset), pattern->rows, 16), 0);
        break;
    }
}

// Copies the whole record, including any padding, so that a stray write outside the known fields
// is found too.
std::vector<uint8_t> ConfigBytes() {
    const auto* p = reinterpret_cast<const uint8_t*>(&Settings().Config);
    return {p, p + sizeof(TZevlinConfig)};
}

} // namespace

// Walks the controls without moving data and adds up their sizes. A wrong size or order would
// shift the later fields, and the first control out of step is named.
TEST_F(OptionDialogs, ControlsLineUpWithTheRecordOffsets) {
    for (const TDialogCase& dc : Cases()) {
        SCOPED_TRACE(dc.name);
        TDialog* d = dc.make();
        ASSERT_TRUE(d->Create());
        // The running position starts at the dialog's first field and must agree with the offset
        // listed for each control in turn.
        size_t at = dc.controls.front().offset;
        size_t i = 0;
        for (TWindow* w : d->Children()) {
            // The children come in the order in which they transfer. Windows that are not
            // controls, or do not transfer, take no room and are passed over.
            auto* ctl = dynamic_cast<TControl*>(w);
            if (!ctl || !ctl->IsTransferEnabled())
                continue;
            // Has to stop the test here, since the lines below index the list with i.
            ASSERT_LT(i, dc.controls.size()) << "more transferring controls than fields";
            EXPECT_EQ(ctl->GetId(), dc.controls[i].id);
            EXPECT_EQ(at, dc.controls[i].offset) << "control " << ctl->GetId();
            EXPECT_TRUE(ctl->IsCreated()) << "control " << ctl->GetId() << " not in the template";
            // Asking for the size moves nothing, so a null buffer will do. In a radio group only
            // the last button counts: 101 and 102 of "ascii" add 0, and 103 adds 2.
            at += ctl->Transfer(nullptr, tdSizeData);
            ++i;
        }
        EXPECT_EQ(i, dc.controls.size());
        EXPECT_EQ(at - dc.controls.front().offset, dc.size);
        // The dialog's own total must agree with the sum over its controls.
        EXPECT_EQ(d->TransferData(tdSizeData), dc.size);
        d->Destroy();
        delete d;
    }
}

TEST_F(OptionDialogs, ShowTheSettingsAndWriteChangesBackOnOk) {
    for (const TDialogCase& dc : Cases()) {
        SCOPED_TRACE(dc.name);
        const std::string dir = scratch_.Path() + "/" + dc.name;
        // The folder must exist, or OK would ask whether to create it. It differs for each dialog
        // and from the folder set at the start, so a path that was not written shows up.
        ASSERT_TRUE(EnsureDirectory(dir));
        const std::vector<uint8_t> before = ConfigBytes();
        TDialog* d = dc.make();
        ASSERT_TRUE(d->Create());
        for (const TCtl& c : dc.controls)
            ExpectShown(*d, c);
        const TDesktopDialog::TPattern* pattern = nullptr;
        if (auto* desk = dynamic_cast<TDesktopDialog*>(d)) {
            ASSERT_GT(desk->Patterns().size(), 1u);
            // Points into the dialog's own list, so the dialog may be deleted only after the
            // comparison with ExpectChanged.
            pattern = &desk->Patterns()[1];
        }
        for (const TCtl& c : dc.controls)
            Change(*d, c, dir);
        // With the transfer done inside this call, the record can be checked as soon as it
        // returns.
        d->SendMessage(WM_COMMAND, IDOK, 0);
        EXPECT_FALSE(d->IsCreated()) << "OK closes the dialog";
        for (const TCtl& c : dc.controls)
            ExpectChanged(c, before, dir, pattern);
        delete d;
        // Bytes outside the dialog's stretch stay as they were.
        const std::vector<uint8_t> after = ConfigBytes();
        // The stretch is half open: `from` is the first byte the dialog may change and `to` the
        // first one after it.
        const size_t from = dc.controls.front().offset, to = from + dc.size;
        for (size_t k = 0; k < sizeof(TZevlinConfig); ++k) {
            if (k < from || k >= to) {
                // Stops at the first stray byte, which avoids a message for each of the bytes that
                // follow.
                ASSERT_EQ(after[k], before[k]) << "byte " << k;
            }
        }
    }
}

TEST_F(OptionDialogs, CancelLeavesTheSettingsUntouched) {
    for (const TDialogCase& dc : Cases()) {
        SCOPED_TRACE(dc.name);
        const std::vector<uint8_t> before = ConfigBytes();
        TDialog* d = dc.make();
        ASSERT_TRUE(d->Create());
        // The controls really are changed, so equal bytes afterwards mean that Cancel dropped the
        // changes.
        for (const TCtl& c : dc.controls)
            Change(*d, c, scratch_.Path());
        d->SendMessage(WM_COMMAND, IDCANCEL, 0);
        EXPECT_FALSE(d->IsCreated());
        delete d;
        EXPECT_EQ(ConfigBytes(), before);
    }
}

// Loading and storing must be exact inverses. A control that rounds, trims or tidies its value
// would change the record although the user touched nothing.
TEST_F(OptionDialogs, OkWithTheUnchangedControlsKeepsEveryByte) {
    for (const TDialogCase& dc : Cases()) {
        SCOPED_TRACE(dc.name);
        const std::vector<uint8_t> before = ConfigBytes();
        TDialog* d = dc.make();
        ASSERT_TRUE(d->Create());
        d->SendMessage(WM_COMMAND, IDOK, 0);
        delete d;
        EXPECT_EQ(ConfigBytes(), before);
    }
}

// Opens each dialog and checks that a picture of it could be saved under the case's name. How it
// looks is left to whoever views the picture.
TEST_F(OptionDialogs, LookFinished) {
    for (const TDialogCase& dc : Cases()) {
        TDialog* d = dc.make();
        ASSERT_TRUE(d->Create());
        EXPECT_FALSE(SaveScreenshot(*d, std::string("option_") + dc.name).empty()) << dc.name;
        d->Destroy();
        delete d;
    }
}
