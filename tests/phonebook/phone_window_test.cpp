// The phonebook window on a real phonebook file: its views, the entry dialog, search,
// the clipboard, deleting and packing, the printout (read back from a PDF with poppler's
// pdftotext) and the main menu's Phonebook commands.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/file_icon_dialog.h"
#include "app/settings.h"
#include "phonebook/phone_book.h"
#include "phonebook/phone_dialogs.h"
#include "phonebook/phone_printout.h"
#include "phonebook/phone_views.h"
#include "phonebook/phone_window.h"
#include "phonebook/phone_window_dial.h"
#include "platform/sys/host_files.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/controls.h"
#include "platform/ui/dialog.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/printing.h"
#include "terminal/quicklearn.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "viewers/text_file_editor.h"

namespace {

// Drives the window, its dialogs and the book with the commands, clicks and keys of a user, then
// checks the records, pixels, clipboard text or files that result. A modal dialog runs inside the
// call that opens it, so a test first hands WhenModal a function and its data and then issues the
// command. That function works on ActiveModalDialog and arms the next answer itself when one
// dialog opens another. The fixture gives its tests five entries at positions 0 to 4, and only
// entry 1 has a password, so any output can be searched for it.
constexpr const char* kPassword = "Sw0rdfish";

// The entry starts as zeros and each bounded copy leaves the last byte of its field alone, so a
// text that is too long is cut and still ends in a NUL.
TPhoneEntry MakeEntry(const std::string& name, const std::string& number,
                      const std::string& password = {}) {
    TPhoneEntry e{};
    std::strncpy(e.SYSTEMNAME, name.c_str(), sizeof e.SYSTEMNAME - 1);
    std::strncpy(e.NUMBER[0], number.c_str(), sizeof e.NUMBER[0] - 1);
    std::strncpy(e.PASSWORD, password.c_str(), sizeof e.PASSWORD - 1);
    std::strncpy(e.USERID, "guest", sizeof e.USERID - 1);
    std::strcpy(e.DEVICE, "-Default-");
    e.EMULATION = 2;
    e.PROTOCOL = 7;
    e.RETRIES = 3;
    return e;
}

// A position without an entry gives a text that no entry has, so a wrong count shows as a failed
// comparison and not as a null pointer being read.
std::string Name(TPhoneBook& book, int p) {
    const TPhoneEntry* e = book.EntryAt(p);
    return e ? std::string(e->SYSTEMNAME) : std::string("<none>");
}

// WhenModal passes on a single pointer, so the button's number travels as the pointer's value. Id
// packs it and this function unpacks it; nothing is ever pointed to.
void PressButton(void* id) {
    ClickButton(ActiveModalDialog(), int(reinterpret_cast<intptr_t>(id)));
}
void* Id(int id) {
    return reinterpret_cast<void*>(intptr_t(id));
}

class PhoneWindow : public ::testing::Test {
protected:
    // Icon 0 of the library becomes the book's default icon, which the entry dialog test later
    // compares pixel for pixel.
    PhoneWindow() : book_(IconFromFile(std::string(ZV_DATA_DIR) + "/boardico.dll", 0)) {}
    void SetUp() override {
        // The settings are shared by the whole program and some tests change them, so they are
        // reset before the window is opened. View 501 is the one with columns, which the scrolling
        // test casts to TPhoneListView.
        ResetSettings();
        SetStartDir(dir_.Path());
        Settings().Config.PhonebookView = 501;
        ASSERT_TRUE(book_.OpenPhoneBook(dir_.File("test.phn")));
        // A new book holds the default entry; the tests use their own.
        while (book_.Count() > 0)
            book_.DeleteEntry(0);
        const char* names[] = {"Alpha Board", "Bravo Net", "Charlie Online", "Delta Link",
                               "Echo Point"};
        // The numbers run from 555-0100 to 555-0104, so they share a beginning that a search can
        // hit in every entry, and they rise in the same order as the names.
        for (int i = 0; i < 5; ++i)
            ASSERT_GE(
                book_.InsertEntry(
                    MakeEntry(names[i], "555-010" + std::to_string(i), i == 1 ? kPassword : ""), i),
                0);
        OpenPhoneWindow(nullptr, &book_);
        ASSERT_NE(PhoneWindowPointer(), nullptr);
        window_ = PhoneWindowPointer()->Client();
        Settle();
    }
    void TearDown() override {
        // The dial command closes the window itself, so there may be none left here. The book is
        // closed last because the window works on it.
        if (PhoneWindowPointer())
            PhoneWindowPointer()->Destroy();
        Settle();
        book_.Close();
    }
    // Asks the window each time, so that after SetView it gives the view now in use.
    TPhoneView& View() { return *window_->View(); }
    // Clears the old selection first, so the result does not depend on what an earlier step
    // selected.
    void SelectOnly(std::vector<int> positions) {
        View().SelectAll(false);
        for (int p : positions)
            View().Select(p, true);
    }

    // Members are destroyed in reverse order, so the scratch directory outlives the book whose
    // file lies in it.
    TScratchDir dir_;
    TPhoneBook book_;
    TPhoneWindow* window_ = nullptr;
};

TEST_F(PhoneWindow, EachViewListsEveryEntryByPositionAndKeepsTheSelection) {
    EXPECT_EQ(PhoneWindowPointer()->GetCaption(), "Phonebook - [" + book_.FileName() + "]");
    SelectOnly({1, 3});
    // The starting view comes last, so the window ends in 501, which the settings and the pixel
    // checks after the loop expect.
    for (UINT command : {502u, 503u, 501u}) {
        window_->SetView(command);
        Settle();
        EXPECT_EQ(window_->ViewCommand(), command);
        // Brings the check marks up to date before one of them is read.
        PhoneWindowPointer()->UpdateMenuItems();
        EXPECT_TRUE(MenuItemChecked(*PhoneWindowPointer(), command));
        TListBox& list = View().List();
        ASSERT_EQ(list.GetCount(), 5) << command;
        // Item data carries the entry's position in the book, and the selection is given in
        // positions too, which is why it survives a change of view.
        for (int p = 0; p < 5; ++p)
            EXPECT_EQ(list.GetItemData(p), p);
        EXPECT_EQ(View().Selection(), (std::vector<int>{1, 3})) << command;
        if (command != 501) {
            // The entry's icon (the default one): not all window colour where it is drawn.
            const int height = int(View().List().SendMessage(LB_GETITEMHEIGHT));
            // Only the width of this rectangle differs between the views: 77 for an item of view
            // 502, 400 for one of view 503.
            const TRect item(0, 0, command == 502 ? 77 : 400, height);
            // Both rectangles are in screen coordinates; their difference is the list's place
            // inside the view, which is what PixelAt needs.
            const TRect lr = View().List().GetWindowRect(), vr = View().GetWindowRect();
            const int x0 = lr.left - vr.left + item.left, y0 = lr.top - vr.top + item.top;
            // In view 502 the 32 pixel icon is centred in its item: (77 - 32) / 2 puts it 22
            // pixels from the left. In view 503 it follows from where ColumnX puts column 0.
            const int iconLeft = command == 502
                                     ? x0 + (item.Width() - 32) / 2
                                     : x0 + ColumnX(0, 0, ViewTextSize().charWidth, 34) + 1;
            // Every second pixel from 4 to 28 is sampled each way, 13 by 13 or 169 in all, keeping
            // off the icon's edges. More than 20 must differ from the background.
            int inked = 0;
            for (int dy = 4; dy < 30; dy += 2)
                for (int dx = 4; dx < 30; dx += 2)
                    inked += PixelAt(View(), TPoint(iconLeft + dx, y0 + 2 + dy)) !=
                             GetSysColor(COLOR_WINDOW);
            EXPECT_GT(inked, 20) << command;
        }
        GrabToPng(*PhoneWindowPointer(),
                  ScreenshotPath("phonebook_view_" + std::to_string(command)));
    }
    // The view is remembered in the settings.
    EXPECT_EQ(+Settings().Config.PhonebookView, 501);
    // A selected item is drawn in the highlight colour right of its number cell.
    const TRect list = View().List().GetWindowRect();
    const TRect view = View().GetWindowRect();
    const int itemHeight = int(View().List().SendMessage(LB_GETITEMHEIGHT));
    // One and a half item heights down is the middle of item 1, which is selected; one height
    // further up is item 0, which is not. 200 pixels in is clear of the number cell.
    const TPoint inSelected(list.left - view.left + 200,
                            list.top - view.top + itemHeight + itemHeight / 2);
    EXPECT_EQ(PixelAt(View(), inSelected), GetSysColor(COLOR_HIGHLIGHT));
    const TPoint inPlain(inSelected.x, inSelected.y - itemHeight);
    EXPECT_EQ(PixelAt(View(), inPlain), GetSysColor(COLOR_WINDOW));
}

TEST_F(PhoneWindow, FaxEntriesShowWhetherTheirFaxIsPendingAndGotoMovesTheCaret) {
    TPhoneEntry fax = *book_.EntryAt(0);
    fax.FAXONLY = 1;
    fax.FAXRECORD = 0;
    // Entry 0 is a fax entry with no record waiting, so its marker must have the colour for sent.
    ASSERT_TRUE(book_.PutEntry(0, fax));
    fax = *book_.EntryAt(1);
    fax.FAXONLY = 1;
    fax.FAXRECORD = 357; // a fax-send record waits
    // This overwrites the record the book holds in memory, going round PutEntry, so the list has
    // to be told to repaint.
    std::memcpy(book_.EntryAt(1), &fax, sizeof fax);
    View().List().Invalidate();
    Settle();
    const TRect list = View().List().GetWindowRect();
    const TRect view = View().GetWindowRect();
    const int itemHeight = int(View().List().SendMessage(LB_GETITEMHEIGHT));
    // Pixels of a colour in the marker's place of an item (the number cell's left end).
    auto inMarker = [&](int item, TColorRef colour) {
        int n = 0;
        // Counts item heights from the top of the list, which holds only while item 0 is the first
        // one shown.
        const int x0 = list.left - view.left, y0 = list.top - view.top + item * itemHeight;
        for (int y = y0; y < y0 + itemHeight; ++y)
            for (int x = x0; x < x0 + 14; ++x)
                n += PixelAt(View(), TPoint(x, y)) == colour;
        return n;
    };
    const TColorRef sent = RGB(0x00, 0x80, 0x00), pending = RGB(0xFF, 0x00, 0x00);
    EXPECT_GT(inMarker(0, sent), 20);
    EXPECT_EQ(inMarker(0, pending), 0);
    EXPECT_GT(inMarker(1, pending), 20);
    EXPECT_EQ(inMarker(1, sent), 0);
    // Entry 2 is no fax entry and must show neither colour.
    EXPECT_EQ(inMarker(2, sent) + inMarker(2, pending), 0);

    // A static member of a local struct is a plain function, which is what WhenModal takes, and it
    // keeps the answer next to its test.
    struct TGoto {
        static void Answer(void*) {
            HWND dialog = ActiveModalDialog();
            // The dialog counts entries from 1 and the list from 0, so 4 leads to position 3.
            SetWindowText(GetDlgItem(dialog, 103), "4");
            ClickButton(dialog, IDOK);
        }
    };
    WhenModal(TGoto::Answer, nullptr);
    window_->CmGotoEntry();
    EXPECT_EQ(View().Caret(), 3);
    EXPECT_EQ(View().Selection(), std::vector<int>{3});
}

TEST_F(PhoneWindow, ColumnsScrollWithTheArrowsUntilTheLastColumnShows) {
    auto* view = dynamic_cast<TPhoneListView*>(window_->View());
    ASSERT_NE(view, nullptr);
    // Narrow enough that the columns do not all fit; otherwise the maximum would be 0 and there
    // would be nothing to scroll.
    PhoneWindowPointer()->MoveWindow(0, 0, 420, 300);
    Settle();
    const int cw = ViewTextSize().charWidth;
    const int width = View().GetClientRect().Width();
    const int max = view->ScrollMaximum();
    ASSERT_GT(max, 0);
    // At the maximum, column 12 ends inside the window; one less and it would not.
    EXPECT_LE(ColumnX(12, max, cw, 0), width);
    EXPECT_GT(ColumnX(12, max - 1, cw, 0), width);
    PressVirtualKey(View().List(), VK_RIGHT);
    EXPECT_EQ(view->FirstScrolled(), 1);
    // The view already stands at 1, so without a limit these steps would take it to max + 4. It
    // has to stop at max.
    for (int i = 0; i < max + 3; ++i)
        view->ScrollColumns(1);
    EXPECT_EQ(view->FirstScrolled(), max);
    PressVirtualKey(View().List(), VK_LEFT);
    EXPECT_EQ(view->FirstScrolled(), max - 1);
    // A wide window needs no scrolling and scrolls back.
    PhoneWindowPointer()->MoveWindow(0, 0, 3000, 300);
    Settle();
    // The window was still scrolled to max - 1 when it grew, so the resize itself must bring the
    // first column back.
    EXPECT_EQ(view->ScrollMaximum(), 0);
    EXPECT_EQ(view->FirstScrolled(), 0);
}

// The name goes into the dialog; the other two fields bring back what the dialog showed.
struct TEntryEdit {
    std::string name;
    std::string shownPassword;
    std::string device;
};

// Reads the password and device controls while the dialog still exists, then changes the name
// alone and accepts. GetDisplayedText gives what is on the screen, so a masked field yields
// asterisks. If control 107 were no TEdit, the text would stay empty and the check of the mask
// would fail.
void EditNameAndOk(void* data) {
    auto* edit = static_cast<TEntryEdit*>(data);
    HWND dialog = ActiveModalDialog();
    if (auto* password = dynamic_cast<TEdit*>(TWindow::FromHandle(GetDlgItem(dialog, 107))))
        edit->shownPassword = password->GetDisplayedText();
    edit->device = GetWindowText(GetDlgItem(dialog, 111));
    SetWindowText(GetDlgItem(dialog, 101), edit->name.c_str());
    ClickButton(dialog, IDOK);
}

TEST_F(PhoneWindow, ReviseWritesOnlyTheFieldsEditedAndMasksThePassword) {
    // A copy, not a pointer, because the command changes the record in the book.
    const TPhoneEntry before = *book_.EntryAt(1);
    SelectOnly({1});
    TEntryEdit edit{"Bravo Renamed", {}, {}};
    WhenModal(EditNameAndOk, &edit);
    window_->CmRevise();
    // Compared, never printed: a failure must not show the password.
    EXPECT_TRUE(edit.shownPassword == std::string(std::strlen(kPassword), '*'));
    EXPECT_EQ(edit.device, "-Default-");

    TPhoneBook reread;
    const std::string file = book_.FileName();
    // The book is closed before a second one opens the same file, so the comparison sees what was
    // written and not what the first book has in memory. The fixture's book is opened again at the
    // end.
    book_.Close();
    ASSERT_TRUE(reread.OpenPhoneBook(file));
    TPhoneEntry after{};
    ASSERT_TRUE(reread.GetEntry(1, after));
    EXPECT_STREQ(after.SYSTEMNAME, "Bravo Renamed");
    // Every other byte of the record is as it was.
    TPhoneEntry expected = before;
    // The field is cleared whole because the bytes after the new name must be zeros too: the
    // comparison below covers the full record, not just its texts.
    std::memset(expected.SYSTEMNAME, 0, sizeof expected.SYSTEMNAME);
    std::strcpy(expected.SYSTEMNAME, "Bravo Renamed");
    expected.ICONRECORD = after.ICONRECORD; // the icon store may give it a record
    EXPECT_EQ(std::memcmp(&after, &expected, sizeof after), 0);
    reread.Close();
    ASSERT_TRUE(book_.OpenPhoneBook(file));
}

void CancelDialog(void*) {
    ClickButton(ActiveModalDialog(), IDCANCEL);
}

// What the entry dialog showed: its icon, and the editors its Edit buttons opened.
struct TEntryLook {
    // Once the dialog has closed this is only a number, used to show that the icon behind it is
    // gone. The pixels are therefore copied into the image while the dialog is up.
    HICON icon = 0;
    QImage image;
    std::vector<std::string> edited;
};

// Takes the file the chooser offers without touching it, so the editor opens on the entry's own
// file.
void AcceptChooser(void*) {
    ClickButton(ActiveModalDialog(), IDOK);
}

// The frames of the program's internal editors.
std::set<TFrameWindow*> EditorFrames() {
    // Editors are top level windows of their own. A widget counts only if it belongs to a frame
    // whose client is a text editor; the casts give null for all others, the phonebook window
    // among them.
    std::set<TFrameWindow*> frames;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* frame = dynamic_cast<TFrameWindow*>(TWindow::FromWidget(w)))
            if (dynamic_cast<TTextFileEditor*>(frame->GetClientWindow()))
                frames.insert(frame);
    return frames;
}

// The files they have open, sorted.
std::vector<std::string> EditedFiles() {
    std::vector<std::string> files;
    for (TFrameWindow* frame : EditorFrames())
        files.push_back(static_cast<TTextFileEditor*>(frame->GetClientWindow())->FileName());
    std::sort(files.begin(), files.end());
    return files;
}

void LookAtEntryDialog(void* data) {
    auto* look = static_cast<TEntryLook*>(data);
    HWND dialog = ActiveModalDialog();
    look->icon = HICON(SendMessage(GetDlgItem(dialog, 200), STM_GETICON, 0, 0));
    // A window handle here is the address of its widget, so the static can be read as the label
    // that draws the icon.
    if (auto* label = qobject_cast<QLabel*>(reinterpret_cast<QWidget*>(GetDlgItem(dialog, 200))))
        look->image = label->pixmap().toImage();
    // Each Edit button: the chooser, seeded with the entry's file, then the editor on it.
    for (int button : {140, 122}) {
        // The chooser is modal inside the click, so its answer is armed before each of the two
        // clicks.
        WhenModal(AcceptChooser, nullptr);
        ClickButton(dialog, button);
    }
    look->edited = EditedFiles();
    // Cancel leaves the entry alone, and the editors stay open for the test to close.
    ClickButton(dialog, IDCANCEL);
}

TEST_F(PhoneWindow, EntryDialogShowsTheIconAndItsEditButtonsOpenTheEditorOnTheFiles) {
    const std::string notes = dir_.File("alpha.txt"), script = dir_.File("alpha.scr");
    std::FILE* f = std::fopen(notes.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("call after nine\n", f);
    std::fclose(f);
    f = std::fopen(script.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("WAITFOR \"Name\"\n", f);
    std::fclose(f);
    TPhoneEntry e = *book_.EntryAt(0);
    std::strcpy(e.MEMOFILE, notes.c_str());
    std::strcpy(e.SCRIPTFILE, script.c_str());
    ASSERT_TRUE(book_.PutEntry(0, e));
    // An editor left open by another test would be counted with the two opened here.
    ASSERT_TRUE(EditedFiles().empty());

    SelectOnly({0});
    TEntryLook look;
    WhenModal(LookAtEntryDialog, &look);
    window_->CmRevise();
    EXPECT_EQ(look.edited, (std::vector<std::string>{script, notes})); // sorted
    // The entry has no icon of its own: the book's default icon, pixel for pixel.
    ASSERT_NE(look.icon, 0);
    const TIconHandle& icon = book_.DefaultIcon();
    ASSERT_TRUE(icon && !icon->IsNull());
    ASSERT_EQ(look.image.width(), icon->width);
    ASSERT_EQ(look.image.height(), icon->height);
    int differ = 0;
    // The icon's pixels are stored row by row, so with a width of 32 the pixel at x 5, y 2 is
    // number 2 * 32 + 5 = 69.
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x)
            differ += look.image.pixel(x, y) != icon->argb[size_t(y * icon->width + x)];
    EXPECT_EQ(differ, 0);
    // Destroying an icon that no longer exists fails, so false here is the proof that the dialog
    // let go of it.
    EXPECT_FALSE(DestroyIcon(look.icon)) << "the dialog released its icon";
    // The loop runs over a set made before it starts, so destroying the frames does not disturb
    // it. Without this the editors would stay open for later tests.
    for (TFrameWindow* frame : EditorFrames()) {
        frame->Destroy();
        delete frame;
    }
    Settle();
}

// The pixels a static of a dialog shows.
QImage StaticImage(HWND dialog, int id) {
    // A control that is no label gives an empty image, which SameImage then reports as different.
    auto* label = qobject_cast<QLabel*>(reinterpret_cast<QWidget*>(GetDlgItem(dialog, id)));
    return label ? label->pixmap().toImage() : QImage();
}

// The sizes are compared first, and that keeps every index into the icon's pixels within range.
bool SameImage(const QImage& image, const TIconHandle& icon) {
    if (!icon || icon->IsNull() || image.width() != icon->width || image.height() != icon->height)
        return false;
    for (int y = 0; y < icon->height; ++y)
        for (int x = 0; x < icon->width; ++x)
            if (image.pixel(x, y) != icon->argb[size_t(y * icon->width + x)])
                return false;
    return true;
}

// The choice goes in; the two handles and the image come back from the dialog.
struct TIconChange {
    int chosen = 2;
    HICON before = 0, after = 0;
    QImage shown;
};

void PickIconAndOk(void* data) {
    auto* change = static_cast<TIconChange*>(data);
    auto* dialog = dynamic_cast<TFileIconDialog*>(TWindow::FromHandle(ActiveModalDialog()));
    if (!dialog || !dialog->IconList())
        return;
    // The list's index is the icon's number in the library, and the same number is later expected
    // in ICONID.
    dialog->IconList()->SetSelIndex(change->chosen);
    ClickButton(dialog->GetHandle(), IDOK);
}

// The click on 132 returns only after PickIconAndOk has closed the inner dialog. The handle and
// image read after it are therefore those of the new icon, and the ones read before it belong to
// the old.
void ChangeIconThenOk(void* data) {
    auto* change = static_cast<TIconChange*>(data);
    HWND dialog = ActiveModalDialog();
    change->before = HICON(SendMessage(GetDlgItem(dialog, 200), STM_GETICON, 0, 0));
    WhenModal(PickIconAndOk, data);
    ClickButton(dialog, 132);
    change->after = HICON(SendMessage(GetDlgItem(dialog, 200), STM_GETICON, 0, 0));
    change->shown = StaticImage(dialog, 200);
    ClickButton(dialog, IDOK);
}

TEST_F(PhoneWindow, ChangeIconShowsTheChosenIconAndOkStoresIt) {
    const std::string library = std::string(ZV_DATA_DIR) + "/boardico.dll";
    TPhoneEntry e = *book_.EntryAt(0);
    std::strcpy(e.ICONFILE, library.c_str());
    // The entry already names this library, so choosing icon 2 must change ICONID and leave
    // ICONFILE the same.
    e.ICONID = 0;
    ASSERT_TRUE(book_.PutEntry(0, e));
    TIconChange change;
    const TIconHandle chosen = IconFromFile(library, change.chosen);
    ASSERT_TRUE(chosen && !chosen->IsNull());
    ASSERT_NE(IconFromFile(library, 0)->argb, chosen->argb) << "a choice that shows";

    SelectOnly({0});
    WhenModal(ChangeIconThenOk, &change);
    window_->CmRevise();
    ASSERT_NE(change.before, 0);
    ASSERT_NE(change.after, 0);
    EXPECT_TRUE(SameImage(change.shown, chosen)) << "the chosen icon replaces the one shown";
    EXPECT_FALSE(DestroyIcon(change.before)) << "the icon shown before was released";
    EXPECT_FALSE(DestroyIcon(change.after)) << "and the last one with the dialog";
    EXPECT_EQ(+book_.EntryAt(0)->ICONID, change.chosen);
    EXPECT_EQ(std::string(book_.EntryAt(0)->ICONFILE), library);
}

TEST_F(PhoneWindow, AddedEntryTakesTheDialogsDefaultsAndCancelAddsNothing) {
    // Nothing is typed and the dialog is cancelled, so the book must still have its five entries.
    WhenModal(CancelDialog, nullptr);
    window_->CmAddEntry();
    EXPECT_EQ(book_.Count(), 5);
    // A configured default device still shows as the default, not by its name (the
    // fixture resets the settings).
    std::strcpy(Settings().Devices[0].Name, "Modem");
    std::strcpy(Settings().Config.DefaultDevice, "Modem");
    TEntryEdit edit{"Foxtrot BBS", {}, {}};
    WhenModal(EditNameAndOk, &edit);
    window_->CmAddEntry();
    EXPECT_EQ(edit.device, "-Default-");
    ASSERT_EQ(book_.Count(), 6);
    // Entries are added at the end, so the sixth is at position 5. Its emulation, protocol and
    // device were never typed; they are what the dialog filled in.
    const TPhoneEntry* added = book_.EntryAt(5);
    EXPECT_STREQ(added->SYSTEMNAME, "Foxtrot BBS");
    EXPECT_EQ(+added->EMULATION, 2);
    EXPECT_EQ(+added->PROTOCOL, 7);
    EXPECT_STREQ(added->DEVICE, "-Default-");
    EXPECT_EQ(View().List().GetCount(), 6);
}

TEST_F(PhoneWindow, FindGoesEitherWayAroundAndTagAllSelectsEveryHit) {
    // The text is in the middle of "Online" and at the start of "Link", so the search looks inside
    // words and ignores case. Those two are the only hits.
    std::strcpy(window_->FindData().text, "lin");
    window_->FindData().backward = 0;
    View().SetCaret(0);
    ASSERT_TRUE(window_->Find(false));
    EXPECT_EQ(View().Selection(), std::vector<int>{2}); // "Charlie Online"
    ASSERT_TRUE(window_->Find(false));
    EXPECT_EQ(View().Selection(), std::vector<int>{3}); // "Delta Link"
    ASSERT_TRUE(window_->Find(false));
    EXPECT_EQ(View().Selection(), std::vector<int>{2}); // around again
    // Backward from the first entry wraps to the last.
    std::strcpy(window_->FindData().text, "Echo");
    window_->FindData().backward = 1;
    View().SetCaret(0);
    ASSERT_TRUE(window_->Find(false));
    EXPECT_EQ(View().Selection(), std::vector<int>{4});
    // Every number begins with this, so the hits also show that the number is searched and not
    // only the name.
    std::strcpy(window_->FindData().text, "555-010");
    ASSERT_TRUE(window_->Find(true));
    EXPECT_EQ(View().Selection(), (std::vector<int>{0, 1, 2, 3, 4}));
    // No hit: a message, and the selection stays.
    std::strcpy(window_->FindData().text, "nowhere");
    WhenModal(PressButton, Id(IDOK));
    EXPECT_FALSE(window_->Find(false));
    // All five are still selected from the search before.
    EXPECT_EQ(View().Selection().size(), 5u);
}

TEST_F(PhoneWindow, FindDialogFindsWithItsTextAndIsOnlyOnce) {
    // This dialog is not modal: the call returns with it open, so no answer is armed and the test
    // works on it directly.
    window_->CmFind();
    TPhoneFindDialog* find = window_->FindDialog();
    ASSERT_NE(find, nullptr);
    window_->CmFind(); // the open one stays
    EXPECT_EQ(window_->FindDialog(), find);
    HWND next = find->GetDlgItem(104), tag = find->GetDlgItem(106);
    // With no text there is nothing to look for, so both buttons are off until something is typed.
    EXPECT_FALSE(IsWindowEnabled(next));
    EXPECT_FALSE(IsWindowEnabled(tag));
    TWindow* edit = TWindow::FromHandle(find->GetDlgItem(102));
    ASSERT_NE(edit, nullptr);
    // The text is typed key by key, as the buttons must react to typing. The sum turns a small
    // letter into its key code: 'e' is 4 places after 'a', giving 0x45.
    for (char c : std::string("echo"))
        PressKey(*edit, c - 'a' + 0x41, std::string(1, c));
    Settle();
    EXPECT_EQ(find->GetDlgItemText(102), "echo");
    EXPECT_TRUE(IsWindowEnabled(next));
    EXPECT_TRUE(IsWindowEnabled(tag));
    ClickButton(find->GetHandle(), 104);
    EXPECT_EQ(View().Selection(), std::vector<int>{4});
    EXPECT_STREQ(window_->FindData().text, "echo");
    // This closes the dialog, and the window must forget it. The pointer kept in find is of no use
    // from here on.
    ClickButton(find->GetHandle(), 10);
    EXPECT_EQ(window_->FindDialog(), nullptr);
}

TEST_F(PhoneWindow, CopyAndPasteCarryEntriesWithoutThePassword) {
    // Entry 1 is the one with a password, so this copy could give it away.
    SelectOnly({1});
    window_->CmCopy();
    std::string text;
    ASSERT_TRUE(GetClipboardOemText(text));
    EXPECT_NE(text.find("Bravo Net"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    window_->CmAppend();
    // Append puts the entry at the end, wherever the caret is.
    ASSERT_EQ(book_.Count(), 6);
    EXPECT_EQ(Name(book_, 5), "Bravo Net");
    EXPECT_STREQ(book_.EntryAt(5)->PASSWORD, "");
    EXPECT_STREQ(book_.EntryAt(5)->NUMBER[0], "555-0101");
    // Paste goes before the caret item.
    View().SetCaret(0);
    window_->CmPaste();
    ASSERT_EQ(book_.Count(), 7);
    EXPECT_EQ(Name(book_, 0), "Bravo Net");
    EXPECT_EQ(Name(book_, 1), "Alpha Board");
    EXPECT_EQ(CurrentEntry(), -1);
    // Cut copies, then deletes without asking.
    SelectOnly({1, 2});
    window_->CmCut();
    EXPECT_EQ(book_.Count(), 5);
    ASSERT_TRUE(GetClipboardOemText(text));
    EXPECT_NE(text.find("Alpha Board"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
}

void NoThenCancel(void*) {
    // The next question comes up within the same command, so its answer is armed before this one
    // is closed.
    WhenModal(PressButton, Id(IDCANCEL));
    ClickButton(ActiveModalDialog(), IDNO);
}

TEST_F(PhoneWindow, DeleteAsksUntilYesToAllAndPackShrinksTheFile) {
    // Entries 0, 2 and 4 go, so those at 1 and 3 move to 0 and 1.
    SelectOnly({0, 2, 4});
    // The first question (for the last selected entry) answers Yes To All.
    WhenModal(PressButton, Id(900));
    window_->CmDeleteEntry();
    ASSERT_EQ(book_.Count(), 2);
    EXPECT_EQ(Name(book_, 0), "Bravo Net");
    EXPECT_EQ(Name(book_, 1), "Delta Link");
    EXPECT_EQ(View().List().GetCount(), 2);
    // No skips an entry, Cancel stops.
    SelectOnly({0, 1});
    WhenModal(NoThenCancel, nullptr);
    window_->CmDeleteEntry();
    EXPECT_EQ(book_.Count(), 2);

    const std::string file = book_.FileName();
    // Measured after the three deletions. Packing leaves the count as it is and still makes the
    // file smaller, so deleted records take up room until then.
    const auto before = std::filesystem::file_size(file);
    WhenModal(PressButton, Id(IDOK));
    window_->CmPack();
    EXPECT_EQ(book_.Count(), 2);
    EXPECT_LT(std::filesystem::file_size(file), before);
    EXPECT_EQ(Name(book_, 1), "Delta Link");
}

// The count starts at -1, so a dialog that never got that far cannot pass for one with an empty
// list.
struct TSortAnswer {
    int listCountAfterTwoAdds = -1;
    std::vector<std::string> boxes;
};

void AnswerNoFieldsBox(void* data) {
    HWND box = ActiveModalDialog();
    // Control 100 of a message box holds its text.
    static_cast<TSortAnswer*>(data)->boxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    ClickButton(box, IDOK);
}

void SortByNameDescending(void* data) {
    auto* answer = static_cast<TSortAnswer*>(data);
    HWND dialog = ActiveModalDialog();
    HWND chosen = GetDlgItem(dialog, 111);
    // An empty sort list is refused and the dialog stays.
    WhenModal(AnswerNoFieldsBox, data);
    ClickButton(dialog, 106);
    // List 110 offers the fields and list 111 holds those chosen; button 150 carries the current
    // one across. It is pressed twice for the first field, so a count of 2 after three presses
    // shows the repeat was refused.
    SendMessage(GetDlgItem(dialog, 110), LB_SETCURSEL, 0); // "Service"
    ClickButton(dialog, 150);
    ClickButton(dialog, 150);                              // a field is chosen once
    SendMessage(GetDlgItem(dialog, 110), LB_SETCURSEL, 1); // "Primary Number"
    ClickButton(dialog, 150);
    answer->listCountAfterTwoAdds = int(SendMessage(chosen, LB_GETCOUNT));
    SendMessage(chosen, LB_SETCURSEL, 0);
    ClickButton(dialog, 152); // Up on the first does nothing
    // The message changes only the button it is sent to, so ascending is cleared and descending
    // set, one by one.
    SendMessage(GetDlgItem(dialog, 101), BM_SETCHECK, BST_UNCHECKED);
    SendMessage(GetDlgItem(dialog, 102), BM_SETCHECK, BST_CHECKED);
    ClickButton(dialog, 106);
}

TEST_F(PhoneWindow, SortDialogSortsByTheChosenFieldsInTheChosenDirection) {
    TSortAnswer answer;
    WhenModal(SortByNameDescending, &answer);
    window_->CmSort();
    EXPECT_EQ(answer.boxes, std::vector<std::string>{"No fields selected."});
    EXPECT_EQ(answer.listCountAfterTwoAdds, 2);
    // The chosen fields are stored by number in the order chosen, which also shows that Up left
    // the first one in place. The first place not used holds -1.
    EXPECT_EQ(+book_.Header().sortFields[0], 0);
    EXPECT_EQ(+book_.Header().sortFields[1], 1);
    EXPECT_EQ(+book_.Header().sortFields[2], -1);
    EXPECT_EQ(+book_.Header().ascending, 0);
    // Names and numbers both rise with the old positions, so descending order is the exact
    // reverse.
    const std::vector<std::string> expected = {"Echo Point", "Delta Link", "Charlie Online",
                                               "Bravo Net", "Alpha Board"};
    for (int p = 0; p < 5; ++p)
        EXPECT_EQ(Name(book_, p), expected[size_t(p)]);
}

struct TGroupScript {
    std::vector<std::string> boxes;
    int membersListed = -1;
};
// The group dialogs nest, and their functions are armed without data, so they reach the results
// through this pointer. It points to a local of the test: set it before the command runs and clear
// it after.
TGroupScript* gGroupScript = nullptr;

void RecordBox(void*) {
    HWND box = ActiveModalDialog();
    gGroupScript->boxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    ClickButton(box, IDOK);
}

// Runs into both refusals before it succeeds. The dialog stays open after each, so one visit first
// tries no name, then a name without members, then both.
void EditNewGroup(void*) {
    HWND dialog = ActiveModalDialog();
    // A group needs a name and members.
    WhenModal(RecordBox, nullptr);
    ClickButton(dialog, IDOK);
    SetWindowText(GetDlgItem(dialog, 102), "Pair");
    WhenModal(RecordBox, nullptr);
    ClickButton(dialog, IDOK);
    HWND entries = GetDlgItem(dialog, 110);
    // The last argument is the position, so entries 1 and 3 become the members.
    SendMessage(entries, LB_SETSEL, 1, 1);
    SendMessage(entries, LB_SETSEL, 1, 3);
    ClickButton(dialog, 105);
    ClickButton(dialog, 105); // members are added once
    gGroupScript->membersListed = int(SendMessage(GetDlgItem(dialog, 103), LB_GETCOUNT));
    ClickButton(dialog, IDOK);
}

// The name differs from the first group's only in case and is refused. The dialog is still open
// after that, so it has to be cancelled, and no second group is added.
void EditSameNameGroup(void*) {
    HWND dialog = ActiveModalDialog();
    SetWindowText(GetDlgItem(dialog, 102), "PAIR");
    SendMessage(GetDlgItem(dialog, 110), LB_SETSEL, 1, 0);
    ClickButton(dialog, 105);
    WhenModal(RecordBox, nullptr);
    ClickButton(dialog, IDOK); // another group has that name
    ClickButton(dialog, IDCANCEL);
}

// Control numbers count within one dialog only: 102 is the button for a new group here but the
// name field in the dialog it opens, and 105 tags members here but adds them there.
void AddGroupsThenTag(void*) {
    HWND dialog = ActiveModalDialog();
    WhenModal(EditNewGroup, nullptr);
    ClickButton(dialog, 102);
    WhenModal(EditSameNameGroup, nullptr);
    ClickButton(dialog, 102);
    SendMessage(GetDlgItem(dialog, 108), LB_SETSEL, 1, 0);
    ClickButton(dialog, 105);
}

TEST_F(PhoneWindow, GroupDialogAddsAGroupAndTagSelectsItsMembers) {
    TGroupScript script;
    gGroupScript = &script;
    WhenModal(AddGroupsThenTag, nullptr);
    window_->CmGroup();
    gGroupScript = nullptr;
    // One list holds every message in order, so an extra box or a missing one fails as well.
    EXPECT_EQ(script.boxes, (std::vector<std::string>{"Group must have a name.",
                                                      "No phone entries selected for group.",
                                                      "Group already exists."}));
    EXPECT_EQ(script.membersListed, 2);
    ASSERT_EQ(book_.Groups().Count(), 1);
    TPhoneGroup pair;
    ASSERT_TRUE(book_.Groups().GetGroup("pair", pair));
    EXPECT_TRUE(pair.IsMember(1) && pair.IsMember(3) && !pair.IsMember(0));
    EXPECT_EQ(View().Selection(), (std::vector<int>{1, 3}));
}

TEST_F(PhoneWindow, OpeningAnotherBookIsRecordedAndAFailedOpenKeepsThePrevious) {
    const std::string script = dir_.File("rec.scr");
    // With a recorder in place, opening a book also writes a line to the script.
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(script);
    ASSERT_TRUE(QuicklearnRecorder()->IsOpen());
    // The quotes are there for the recorder: a bare one would end the text in the script, so each
    // is written as chr(34) and joined on with plus signs.
    const std::string other = dir_.File("other \"book\".phn");
    EXPECT_TRUE(window_->OpenBook(other));
    EXPECT_EQ(book_.FileName(), other);
    EXPECT_EQ(View().List().GetCount(), 1); // a new book's default entry
    EXPECT_EQ(PhoneWindowPointer()->GetCaption(), "Phonebook - [" + other + "]");
    // Closed before the script is read, so that all of it is in the file.
    EXPECT_TRUE(QuicklearnRecorder()->Close());
    QuicklearnRecorder().reset();
    std::string text;
    if (FILE* f = std::fopen(script.c_str(), "r")) {
        char buf[512];
        while (std::fgets(buf, sizeof buf, f))
            text += buf;
        std::fclose(f);
    }
    EXPECT_NE(text.find("LOADPHN \"" + dir_.Path() + "/other \"+chr(34)+\"book\"+chr(34)+\".phn\""),
              std::string::npos)
        << text;
    // A damaged book is refused with a message; the previous one is open again.
    const std::string bad = dir_.File("bad.phn");
    if (FILE* f = std::fopen(bad.c_str(), "w")) {
        // This is no valid book, so OpenBook gives a message and returns false.
        std::fputs("not a phonebook", f);
        std::fclose(f);
    }
    WhenModal(PressButton, Id(IDOK));
    EXPECT_FALSE(window_->OpenBook(bad));
    EXPECT_EQ(book_.FileName(), other);
    EXPECT_EQ(View().List().GetCount(), 1);
}

// Shared with the function below, so a test clears it before arming the box.
std::vector<std::string> gBoxTexts;
void RecordBoxText(void*) {
    HWND box = ActiveModalDialog();
    gBoxTexts.push_back(GetWindowText(GetDlgItem(box, 100)));
    ClickButton(box, IDOK);
}

TEST_F(PhoneWindow, AFailedWriteIsReportedAndNothingIsAdded) {
    SelectOnly({0});
    window_->CmCopy();
    gBoxTexts.clear();
    {
        // No room for another record.
        TFileSizeLimit limit{size_t(std::filesystem::file_size(book_.FileName()))};
        WhenModal(RecordBoxText, nullptr);
        window_->CmAppend();
    }
    ASSERT_EQ(gBoxTexts.size(), 1u);
    // The position 0 makes this a test of how the text begins; the reason that follows is left
    // open.
    EXPECT_EQ(gBoxTexts[0].rfind("The phonebook could not be written: ", 0), 0u) << gBoxTexts[0];
    EXPECT_EQ(book_.Count(), 5);
    EXPECT_EQ(View().List().GetCount(), 5);
}

// --- the printout -------------------------------------------------------------------

TEST(PhonePrintPages, OneTitleLineOnEveryPage) {
    // A page of 6 lines has room for 5 besides its title: 10 lines need 2 pages, and so do 6,
    // while 11 need 3. With 1 line or none per page only the title could fit, so the answer is 0
    // pages.
    struct {
        int lines, perPage, pages;
    } cases[] = {{10, 6, 2}, {0, 6, 0}, {5, 6, 1}, {6, 6, 2},
                 {11, 6, 3}, {3, 2, 3}, {3, 1, 0}, {3, 0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PhonePrintPages(c.lines, c.perPage), c.pages) << c.lines << " " << c.perPage;
}

TEST_F(PhoneWindow, PrintoutPagesReadBackWithTitlesNotesAndMaskedPasswords) {
    // Notes for the first entry: two lines, the last without its line end.
    const std::string notes = dir_.File("alpha.txt");
    {
        FILE* f = std::fopen(notes.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs("opening note line\nlast note", f);
        std::fclose(f);
    }
    TPhoneEntry alpha = *book_.EntryAt(0);
    std::strcpy(alpha.MEMOFILE, notes.c_str());
    ASSERT_TRUE(book_.PutEntry(0, alpha));
    // With the fixture's five this makes 65 entries, each of which takes a line of the printout.
    for (int i = 0; i < 60; ++i)
        ASSERT_GE(
            book_.InsertEntry(MakeEntry("Extra " + std::to_string(i), "555-2000"), book_.Count()),
            0);
    // Three columns are printed and -1 marks the places not used. The password column is one of
    // the three, since its mask is looked for in the text.
    const int16_t fields[kPrintFields] = {0,  1,  8,  -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1};
    TScratchDir out;
    const std::string pdf = out.File("phonebook.pdf");
    TPrinter printer;
    printer.SetOutputFile(pdf);
    TPhonePrintout printout(book_, fields, kPrintFields);
    ASSERT_TRUE(PrintPhoneBook(nullptr, printer, printout, false));
    // One line for each entry and one for each of the two lines of notes. The title lines are not
    // counted here; PhonePrintPages allows for them.
    EXPECT_EQ(printout.CountLines(), 65 + 2);
    ASSERT_GE(printout.LinesPerPage(), 2);
    const int pages = PhonePrintPages(67, printout.LinesPerPage());
    EXPECT_EQ(printout.PageCount(), pages);
    const std::string text = PdfText(pdf);
    ASSERT_FALSE(text.empty()) << "pdftotext read nothing";
    // pdftotext ends each page with a form feed, so their number is the number of pages.
    EXPECT_EQ(int(std::count(text.begin(), text.end(), '\f')), pages);
    // Titles on every page.
    size_t titles = 0;
    for (size_t at = text.find("Primary Number"); at != std::string::npos;
         at = text.find("Primary Number", at + 1))
        ++titles;
    EXPECT_EQ(int(titles), pages);
    EXPECT_NE(text.find("opening note line"), std::string::npos);
    EXPECT_NE(text.find("last note"), std::string::npos); // its last letter kept
    EXPECT_NE(text.find("********"), std::string::npos);
    EXPECT_EQ(text.find(kPassword), std::string::npos);
    // The last entry is there, so the printing ran to the end.
    EXPECT_NE(text.find("Extra 59"), std::string::npos);
}

void CloseBox(void*) {
    ClickButton(ActiveModalDialog(), IDOK);
}

TEST_F(PhoneWindow, PrintingOnAPageTooSmallIsReported) {
    // Hands the base class a page one pixel high and leaves the width alone. No line of text fits,
    // so the printout must report this and have no pages.
    class TTinyPrintout : public TPhonePrintout {
    public:
        using TPhonePrintout::TPhonePrintout;
        void SetPrintParams(TPrintDC* dc, TSize size) override {
            TPhonePrintout::SetPrintParams(dc, TSize(size.cx, 1));
        }
    };
    const int16_t fields[kPrintFields] = {0,  -1, -1, -1, -1, -1, -1, -1, -1,
                                          -1, -1, -1, -1, -1, -1, -1, -1};
    TScratchDir out;
    TPrinter printer;
    printer.SetOutputFile(out.File("tiny.pdf"));
    TTinyPrintout printout(book_, fields, kPrintFields);
    // The failure is shown in a message box, which would wait for an answer if none were armed.
    WhenModal(CloseBox, nullptr);
    EXPECT_FALSE(PrintPhoneBook(nullptr, printer, printout, false));
    EXPECT_TRUE(printout.PageTooSmall());
    EXPECT_EQ(printout.PageCount(), 0);
}

// --- the main menu's commands ------------------------------------------------------------

class TFakeDialer : public TDialRequest {
public:
    // Copies the tagged positions at the moment of the call, so the test can tell what the dialer
    // was given even though the window closes afterwards.
    bool DialTagged(TWindow*, TPhoneBook& book) override {
        ++dials;
        for (int p = 0; p < book.Count(); ++p)
            if (book.TagSet().IsMember(p))
                tagged.push_back(p);
        return true;
    }
    bool ManualDial(TWindow*) override {
        ++manual;
        return false;
    }
    int dials = 0, manual = 0;
    std::vector<int> tagged;
};

TEST_F(PhoneWindow, DialHandsTheSelectionToTheDialerAndCloses) {
    TFakeDialer dialer;
    // The program keeps a pointer to this local object, so it is taken back before the test ends.
    SetDialRequest(&dialer);
    SelectOnly({0, 3});
    window_->CmDial();
    Settle();
    SetDialRequest(nullptr);
    EXPECT_EQ(dialer.dials, 1);
    EXPECT_EQ(dialer.tagged, (std::vector<int>{0, 3}));
    // The command closes the window itself, with no call to Destroy from the test.
    EXPECT_EQ(PhoneWindowPointer(), nullptr);
    // The dialer reads the tags as it runs, after the window has gone.
    std::vector<int> kept;
    for (int p = 0; p < book_.Count(); ++p)
        if (book_.TagSet().IsMember(p))
            kept.push_back(p);
    EXPECT_EQ(kept, (std::vector<int>{0, 3}));
}

// This test does without the fixture, so it resets the settings itself and names the book that the
// command is to open.
TEST(PhonebookCommands, DirectoryOpensTheConfiguredBookAndManualDialAsksTheDialer) {
    TScratchDir dir;
    ResetSettings();
    SetStartDir(dir.Path());
    const std::string file = dir.File("mine.phn");
    std::strcpy(Settings().Config.DefaultPhonebook, file.c_str());
    // There is one phonebook window for the whole program; one left by an earlier test would be
    // found here instead of a new one.
    ASSERT_EQ(PhoneWindowPointer(), nullptr);
    PhonebookDirectoryCommand(nullptr);
    ASSERT_NE(PhoneWindowPointer(), nullptr);
    EXPECT_EQ(PhoneWindowPointer()->GetCaption(), "Phonebook - [" + file + "]");
    EXPECT_TRUE(hostfs::FileExists(file));
    // A second Directory keeps the one window.
    TPhoneFrameWindow* first = PhoneWindowPointer();
    PhonebookDirectoryCommand(nullptr);
    EXPECT_EQ(PhoneWindowPointer(), first);
    PhoneWindowPointer()->Destroy();
    Settle();
    EXPECT_EQ(PhoneWindowPointer(), nullptr);

    TFakeDialer dialer;
    SetDialRequest(&dialer);
    PhonebookManualDialCommand(nullptr);
    // Also sets up the next check, which needs a program without a dialer.
    SetDialRequest(nullptr);
    EXPECT_EQ(dialer.manual, 1);
    // Without a dialer the user is told so.
    WhenModal(CloseBox, nullptr);
    PhonebookManualDialCommand(nullptr);
    EXPECT_EQ(ActiveModalDialog(), nullptr);
    // This book belongs to the program and not to the window, so destroying the window leaves it
    // open. It is closed before the scratch directory with its file goes.
    ProgramPhoneBook()->Close();
}

} // namespace
