// The choosers, the numeric input, the sound dialogs and the About box, driven as a person
// would under the host's offscreen platform; each leaves a picture in the build folder.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QStyle>
#include <QTreeView>

#include <filesystem>
#include <fstream>

#include "app/about_dialog.h"
#include "app/bor_common_dialogs.h"
#include "app/file_chooser_dialog.h"
#include "app/file_icon_dialog.h"
#include "app/numeric_dialog.h"
#include "app/settings.h"
#include "app/sound_events.h"
#include "app/sounds_dialog.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "tests/app/icon_fixtures.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

// What the message box that opened said, and the button that closed it.
struct TBoxSeen {
    std::string text;
    int count = 0;
    // The command posted to close the box; a test that has to agree to a question sets IDYES
    // before the box opens.
    int answer = IDOK;
};
// The text is read while the box still exists, and the closing command is posted so that it is
// handled after this function has returned. The count tells one box from none or several.
void ReadAndClose(void* p) {
    auto* seen = static_cast<TBoxSeen*>(p);
    HWND box = ActiveModalDialog();
    seen->text = GetWindowText(GetDlgItem(box, 100));
    ++seen->count;
    PostMessage(box, WM_COMMAND, WPARAM(seen->answer), MakeCommandLParam(nullptr, 0));
}
// Sent and not posted: the dialog has dealt with the command when this returns. A message box that
// it opens runs inside the call, so a WhenModal callback has to be set beforehand.
void Command(TWindow& w, int id) {
    w.SendMessage(WM_COMMAND, WPARAM(id), MakeCommandLParam(nullptr, 0));
}
// Pending work is let through first, so that the picture shows the finished window.
void Picture(TWindow& w, const char* name) {
    Settle();
    EXPECT_TRUE(GrabToPng(w, ScreenshotPath(name)));
}
// Resolves links and dots, as the choosers report such paths while the scratch folder's own path
// may go through a link. The path has to exist, otherwise the library throws.
std::string Canonical(const std::string& p) {
    return std::filesystem::canonical(p).string();
}
// The stream is a temporary, so the file is written out and closed at the end of the statement,
// before a dialog can read it.
void Write(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

TEST(NumericDialog, ReportsInputOutsideTheLimitsAsOutOfRange) {
    struct Case {
        const char* input;
        const char* message;
    };
    const Case cases[] = {
        {"21", "21 is out of range."},
        {"0", "0 is out of range."},
        {"70000", "70000 is out of range."},
        {"abc", "abc is out of range."},
        {"12x", "12x is out of range."},
        {"1234567890", "1234567890 is out of range."}, // longer than the field
        {"", " is out of range."},
    };
    for (const Case& c : cases) {
        // The start value lies within the limits of 1 to 20 and differs from each input, so
        // storing anything by mistake would show.
        int32_t value = 7;
        TNumericDialog dlg(nullptr, 100, "Retries", "Number of retries:", 1, 20, &value);
        ASSERT_TRUE(dlg.Create());
        dlg.SetDlgItemText(103, c.input);
        TBoxSeen seen;
        WhenModal(ReadAndClose, &seen);
        Command(dlg, IDOK);
        EXPECT_EQ(seen.count, 1) << c.input;
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(value, 7) << c.input;
        EXPECT_TRUE(dlg.IsCreated()) << "the dialog stays open for " << c.input;
        dlg.Destroy();
    }
}

TEST(NumericDialog, StoresANumberWithinTheLimits) {
    int32_t value = 7;
    TNumericDialog dlg(nullptr, 100, "Retries", "Number of retries:", 1, 20, &value);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetCaption(), "Retries");
    EXPECT_EQ(dlg.GetDlgItemText(100), "Number of retries:");
    EXPECT_EQ(dlg.GetDlgItemText(103), "7");
    Picture(dlg, "numeric_dialog");
    // Spaces around the number are accepted, and 20 is the upper limit itself, so the limits are
    // inclusive.
    dlg.SetDlgItemText(103, " 20 ");
    Command(dlg, IDOK);
    EXPECT_EQ(value, 20);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(TNumericDialog::ParseInput("-5"), -5);
    // Nine digits are still read as a number; the ten digits of the test before are refused.
    EXPECT_EQ(TNumericDialog::ParseInput("999999999"), 999999999);
}

TEST(ChangeDirDialog, ReturnsTheTypedDirectoryAndLeavesTheCurrentOneAlone) {
    TScratchDir dir;
    ASSERT_TRUE(hostfs::MakeDirectory(dir.File("sub")));
    const std::string before = hostfs::CurrentDirectory();
    TOpenSaveDialog::TData data(0x080C);
    data.InitialDir = dir.Path();
    TChangeDirDialog dlg(nullptr, data, "Download Directory");
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetDlgItemText(1152), Canonical(dir.Path()));
    EXPECT_EQ(dlg.SendDlgItemMessage(1121, LB_GETCOUNT), 2); // [..] and [sub]
    Picture(dlg, "change_dir_dialog");

    // A folder that does not exist is refused and the folder shown again.
    dlg.SetDlgItemText(1152, "nowhere");
    TBoxSeen seen;
    // The callback must be in place before the command is sent, since the box opens and closes
    // within it.
    WhenModal(ReadAndClose, &seen);
    Command(dlg, 3184);
    EXPECT_EQ(seen.text, "Invalid directory.");
    EXPECT_TRUE(dlg.IsCreated());
    EXPECT_EQ(dlg.GetDlgItemText(1152), Canonical(dir.Path()));

    // A relative name counts from the folder shown in the dialog, not from the process's current
    // directory, which the last check finds unchanged.
    dlg.SetDlgItemText(1152, "sub");
    Command(dlg, 3184);
    EXPECT_FALSE(dlg.IsCreated());
    EXPECT_EQ(data.FileName, Canonical(dir.File("sub")));
    EXPECT_EQ(hostfs::CurrentDirectory(), before);
}

TEST(FileIconDialog, ShowsTheIconGroupsOfAnExecutableAndTheIconOfAnIcoFile) {
    TScratchDir dir;
    Write(dir.File("icons.exe"), icon_fixtures::NeFile(12));
    // Two pictures of 16 and 32 in one .ico file count as a single icon, so the list built from it
    // below has one item.
    Write(dir.File("one.ico"), icon_fixtures::IcoFile({16, 32}));
    {
        TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, "Icon files|*.exe;*.ico");
        data.FileName = dir.File("icons.exe");
        // The index works both ways: it names the icon selected at the start and receives the
        // choice on OK. The dialog keeps its address, so the variable is declared before the
        // dialog.
        int16_t index = 3;
        TFileIconDialog dlg(nullptr, data, &index);
        ASSERT_TRUE(dlg.Create());
        ASSERT_NE(dlg.IconList(), nullptr);
        EXPECT_EQ(dlg.IconList()->Count(), 12);
        EXPECT_EQ(dlg.GetDlgItemText(101), "12");
        EXPECT_EQ(dlg.IconList()->GetSelIndex(), 3);
        EXPECT_EQ(dlg.SendDlgItemMessage(1120, LB_GETCOUNT), 2); // icons.exe, one.ico
        Picture(dlg, "file_icon_dialog");
        // Selecting an item does not yet change index; the value is checked after OK has closed
        // the dialog.
        dlg.IconList()->SetSelIndex(5);
        Command(dlg, IDOK);
        EXPECT_FALSE(dlg.IsCreated());
        EXPECT_EQ(index, 5);
        EXPECT_EQ(data.FileName, Canonical(dir.File("icons.exe")));
    }
    {
        TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST, "Icon files|*.exe;*.ico");
        data.FileName = dir.File("one.ico");
        int16_t index = 4; // beyond the one icon: item 0 is selected
        TFileIconDialog dlg(nullptr, data, &index);
        ASSERT_TRUE(dlg.Create());
        EXPECT_EQ(dlg.IconList()->Count(), 1);
        EXPECT_EQ(dlg.GetDlgItemText(101), "1");
        EXPECT_EQ(dlg.IconList()->GetSelIndex(), 0);
        dlg.Destroy();
    }
}

TEST(FileIconDialog, AFileWithoutIconsCannotBeChosen) {
    TScratchDir dir;
    Write(dir.File("plain.txt"), "no icons here");
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST);
    data.FileName = dir.File("plain.txt");
    int16_t index = 0;
    TFileIconDialog dlg(nullptr, data, &index);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.IconList()->Count(), 0);
    Command(dlg, IDOK);
    // OK is refused and the dialog stays open, so the test has to take it down itself.
    EXPECT_TRUE(dlg.IsCreated());
    dlg.Destroy();
}

TEST(SoundsDialog, ListsEveryEventAndClearsOneOnYes) {
    TScratchDir dir;
    SetStartDir(dir.Path());
    ResetSoundNames();
    const std::string ini = dir.File("zvwin.ini");
    // Written after the names were reset and before the dialog is created, so the dialog has to
    // pick the entry up from the profile file in the start folder.
    WritePrivateProfileString("Sounds", "Connect online", "/sounds/Ring.wav", ini.c_str());
    {
        TSoundsDialog dlg(nullptr);
        ASSERT_TRUE(dlg.Create());
        ASSERT_EQ(dlg.SendDlgItemMessage(101, LB_GETCOUNT), kSoundEventCount);
        // LB_GETTEXT takes no buffer length, so the array has to be larger than any line that is
        // read here.
        char line[256];
        dlg.SendDlgItemMessage(101, LB_GETTEXT, 0, LPARAM(line));
        EXPECT_STREQ(line, "Connect online\tRing.wav");
        dlg.SendDlgItemMessage(101, LB_GETTEXT, 12, LPARAM(line));
        EXPECT_STREQ(line, "ZevlinPro startup\t<none>");
        Picture(dlg, "sounds_dialog");

        TBoxSeen seen;
        WhenModal(ReadAndClose, &seen);
        Command(dlg, 102); // Change with nothing selected
        EXPECT_EQ(seen.text, "Select a sound to change first.");

        dlg.SendDlgItemMessage(101, LB_SETCURSEL, 0);
        TBoxSeen question;
        // Clearing asks first, and the default answer of TBoxSeen would be OK, so the answer is
        // set to Yes before the callback is installed.
        question.answer = IDYES;
        WhenModal(ReadAndClose, &question);
        Command(dlg, 104);
        EXPECT_EQ(question.text, "Clear this sound entry?");
        dlg.SendDlgItemMessage(101, LB_GETTEXT, 0, LPARAM(line));
        EXPECT_STREQ(line, "Connect online\t<none>");
        Command(dlg, 10);
        EXPECT_FALSE(dlg.IsCreated());
        EXPECT_TRUE(dlg.Saved());
    }
    // Clearing has to remove the key from the section; a key left behind with an empty value would
    // still be listed here.
    EXPECT_TRUE(ProfileSectionKeys(ini, "Sounds").empty());
    // The names are global, so they are reset again to keep this folder's entries out of later
    // tests.
    ResetSoundNames();
}

TEST(SoundFileDialog, TestPlaysTheChosenFileByItsFullPath) {
    TScratchDir dir;
    Write(dir.File("ring.wav"), "RIFF");
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "WAV files (*.wav)|*.wav",
                                nullptr, dir.Path().c_str(), "wav");
    TSoundFileDialog dlg(nullptr, data);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.SendDlgItemMessage(1120, LB_GETCOUNT), 1);
    // Selecting the list item puts the bare name into the edit; TestFile then has to join it with
    // the folder shown, or the sound would be looked up in the current directory.
    dlg.SendDlgItemMessage(1120, LB_SETCURSEL, 0);
    EXPECT_EQ(dlg.GetDlgItemText(1152), "ring.wav");
    EXPECT_EQ(dlg.TestFile(), Canonical(dir.File("ring.wav")));
    Picture(dlg, "sound_file_dialog");
    dlg.Destroy();
}

// A pattern typed with its folder shows that folder through the pattern; a folder that is
// not there is reported and the view stays as it was.
// The places box shows the nearest place that holds the folder, as the drive box showed the
// folder's drive.
TEST(FileChooser, ThePlacesBoxShowsThePlaceTheFolderLiesIn) {
    TScratchDir dir;
    const std::string root = Canonical(dir.Path());
    for (const char* sub : {"start", "start/sub", "startx", "home"})
        ASSERT_TRUE(hostfs::MakeDirectory(root + "/" + sub));
    const char* oldHome = std::getenv("HOME");
    // Copied before setenv, which may invalidate the pointer from getenv. Afterwards oldHome just
    // tells whether HOME was set at all, so that it is either restored or removed at the end.
    const std::string savedHome = oldHome ? oldHome : "";
    setenv("HOME", (root + "/home").c_str(), 1);
    // Start folder and home are set before the dialog exists, as both are among the places it
    // offers, next to the root.
    SetStartDir(root + "/start");
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "WAV files (*.wav)|*.wav",
                                nullptr, (root + "/start/sub").c_str(), "wav");
    TSoundFileDialog dlg(nullptr, data);
    ASSERT_TRUE(dlg.Create());
    // Returns the text of the selected place, or an empty string when nothing is selected.
    auto shown = [&] {
        char text[256] = {};
        const int sel = int(dlg.SendDlgItemMessage(1137, CB_GETCURSEL));
        if (sel >= 0)
            dlg.SendDlgItemMessage(1137, CB_GETLBTEXT, WPARAM(sel), LPARAM(text));
        return std::string(text);
    };
    // The folder start/sub is no place itself; start and the root both hold it, and start is the
    // nearer one.
    EXPECT_EQ(shown(), root + "/start");
    const std::pair<std::string, std::string> cases[] = {
        {root + "/home", root + "/home"},
        {root + "/startx", "/"}, // a name that begins like a place is not in it
        {root + "/start", root + "/start"},
        {"/", "/"},
    };
    for (const auto& [folder, place] : cases) {
        SCOPED_TRACE(folder);
        // Typing a folder and pressing OK moves the view there and leaves the dialog open, so one
        // dialog serves all the cases.
        dlg.SetDlgItemText(1152, folder.c_str());
        Command(dlg, IDOK);
        EXPECT_EQ(shown(), place);
    }
    dlg.Destroy();
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
}

TEST(FileChooser, APatternTypedWithItsFolderShowsThatFolderThroughIt) {
    TScratchDir dir;
    ASSERT_TRUE(hostfs::MakeDirectory(dir.File("sub")));
    for (const char* name : {"ring.wav", "sub/a.txt", "sub/b.wav", "sub/C.TXT"})
        Write(dir.File(name), "x");
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, "WAV files (*.wav)|*.wav",
                                nullptr, dir.Path().c_str(), "wav");
    TSoundFileDialog dlg(nullptr, data);
    ASSERT_TRUE(dlg.Create());
    // Reads the file list afresh on each call, in the order in which the list box shows it.
    auto files = [&] {
        std::vector<std::string> names;
        for (int i = 0; i < int(dlg.SendDlgItemMessage(1120, LB_GETCOUNT)); ++i) {
            char text[256] = {};
            dlg.SendDlgItemMessage(1120, LB_GETTEXT, WPARAM(i), LPARAM(text));
            names.push_back(text);
        }
        return names;
    };
    // The fields after typed are the state expected after OK. The cases run in order on one
    // dialog: the second names a folder that does not exist and therefore expects the folder and
    // files that the first one left. The pattern *.txt also finds C.TXT, so case does not matter.
    struct TCase {
        std::string typed, folder, edit;
        std::vector<std::string> files;
        std::string message;
    };
    const TCase cases[] = {
        {"sub/*.txt", Canonical(dir.File("sub")), "*.txt", {"a.txt", "C.TXT"}, ""},
        {"/nowhere/at/all/*.txt",
         Canonical(dir.File("sub")),
         "/nowhere/at/all/*.txt",
         {"a.txt", "C.TXT"},
         "Path '/nowhere/at/all' is invalid."},
        {dir.Path() + "/*.*", Canonical(dir.Path()), "*.*", {"ring.wav"}, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.typed);
        dlg.SetDlgItemText(1152, c.typed.c_str());
        TBoxSeen seen;
        // The callback is set just for the case that expects a box; otherwise seen.text stays
        // empty and so matches the empty message.
        if (!c.message.empty())
            WhenModal(ReadAndClose, &seen);
        Command(dlg, IDOK);
        EXPECT_TRUE(dlg.IsCreated());
        EXPECT_EQ(seen.text, c.message);
        EXPECT_EQ(dlg.Folder(), c.folder);
        EXPECT_EQ(dlg.GetDlgItemText(1152), c.edit);
        EXPECT_EQ(files(), c.files);
    }
    dlg.Destroy();
}

TEST(AboutDialog, ShowsTheVersionAndThePicture) {
    TAboutDialog dlg(nullptr);
    ASSERT_TRUE(dlg.Create());
    EXPECT_EQ(dlg.GetCaption(), "About ZevlinPro");
    EXPECT_EQ(dlg.GetDlgItemText(104), "Version 1.01");
    // The picture depends on the number passed in: 24 gives 146 and 4 gives 145. Both are loaded
    // below, so a missing resource is noticed whichever one this screen uses.
    EXPECT_EQ(TAboutDialog::PictureFor(24), 146);
    EXPECT_EQ(TAboutDialog::PictureFor(4), 145);
    EXPECT_FALSE(TBitmap::FromResource(145).IsNull());
    EXPECT_FALSE(TBitmap::FromResource(146).IsNull());
    Picture(dlg, "about_dialog");
    Command(dlg, IDOK);
    EXPECT_FALSE(dlg.IsCreated());
}

namespace {
void AcceptFileDialog(void*) {
    PostMessage(ActiveModalDialog(), WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
} // namespace

TEST(BorFileOpenDialog, MultipleSelectionUsesTheOpenFilesLayoutAndOkReturnsTheFile) {
    TOpenSaveDialog::TData multi(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST);
    // The layout is chosen in the constructor from the multiple-selection flag, so the dialog need
    // not be created on screen to ask for it.
    EXPECT_EQ(TBorFileOpenDialog(nullptr, multi, "Open").GetResId(), 166);
    TOpenSaveDialog::TData single(OFN_FILEMUSTEXIST);
    EXPECT_EQ(TBorFileOpenDialog(nullptr, single, "Open").GetResId(), 119);

    TScratchDir dir;
    Write(dir.File("notes.txt"), "x");
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST,
                                "Text files (*.txt)|*.txt|All files (*.*)|*.*");
    // The filter text alternates names and patterns, so its four parts give two names.
    EXPECT_EQ(TOpenSaveDialog::HostFilters(data),
              (std::vector<std::string>{"Text files (*.txt)", "All files (*.*)"}));
    data.FileName = dir.File("notes.txt");
    WhenModal(AcceptFileDialog, nullptr);
    // The dialog is made with new and no pointer to it is kept; the result is read from data,
    // which outlives it.
    EXPECT_EQ(ExecDialog(new TBorFileOpenDialog(nullptr, data, "View File")), IDOK);
    EXPECT_EQ(data.FileName, dir.File("notes.txt"));
}

namespace {
// Types a quoted list into the open dialog once its view shows the folder's files, as a
// person would, and presses OK. The view then holds the names its filter shows as selected.
struct TTyped {
    std::string names;
    bool viewSelected = false;
};
// The file dialog lists its folder in the background.
void WaitForTheListing(QAbstractItemView* view) {
    // Handles events until the first row appears. The wait ends after five seconds, so an empty
    // folder delays a test but does not hang it, and without a view it does not wait at all.
    QElapsedTimer waited;
    waited.start();
    while (view && view->model()->rowCount(view->rootIndex()) == 0 && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
}
void TypeListAndAccept(void* p) {
    auto* typed = static_cast<TTyped*>(p);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* edit = dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!edit)
        return;
    QAbstractItemView* view = dialog->findChild<QAbstractItemView*>(QStringLiteral("listView"));
    // The rows must be there before the text is set, since names can be selected in the view just
    // when it already lists them.
    WaitForTheListing(view);
    edit->setText(QString::fromStdString(typed->names));
    // Noted before OK is posted, while the dialog and its view still exist.
    typed->viewSelected = view && view->selectionModel()->hasSelection();
    PostMessage(ActiveModalDialog(), WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
} // namespace

// Names typed as a list come back as typed, also those that the chosen filter does not show.
TEST(BorFileOpenDialog, ATypedListKeepsTheNamesTheFilterHides) {
    TScratchDir dir;
    for (const char* name : {"a.gif", "b.gif", "c.bmp"})
        Write(dir.File(name), "x");
    TOpenSaveDialog::TData data(OFN_ALLOWMULTISELECT | OFN_FILEMUSTEXIST | OFN_HIDEREADONLY,
                                "GIF files|*.gif|BMP files|*.bmp");
    data.InitialDir = dir.Path();
    // The names are deliberately out of alphabetical order, and c.bmp is hidden by the GIF filter.
    // A result built from the view's selection would lose c.bmp, and a sorted one would change the
    // order.
    TTyped typed{"\"a.gif\" \"c.bmp\" \"b.gif\""};
    WhenModal(TypeListAndAccept, &typed);
    EXPECT_EQ(ExecDialog(new TBorFileOpenDialog(nullptr, data, "Open")), IDOK);
    EXPECT_TRUE(typed.viewSelected) << "the view did not select the shown names";
    EXPECT_EQ(data.FileNames,
              (std::vector<std::string>{dir.File("a.gif"), dir.File("c.bmp"), dir.File("b.gif")}));
}

namespace {
// The widths of the detail view's columns against what their texts need, once it lists the
// folder.
struct TColumns {
    // Both lists have one entry for each column after the first, in the same order.
    std::vector<int> width, needed;
};
void MeasureColumnsAndCancel(void* p) {
    auto* seen = static_cast<TColumns*>(p);
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    auto* view = dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
    if (view) {
        WaitForTheListing(view);
        Settle();
        // A cell's text is cut short when it is wider than the column less its margins.
        const int margins =
            2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
        const QFontMetrics metrics(view->font());
        QAbstractItemModel* model = view->model();
        // Starts at 1 because column 0 holds the name, which may be cut short.
        for (int c = 1; c < view->header()->count(); ++c) {
            int needed = 0;
            for (int r = 0; r < model->rowCount(view->rootIndex()); ++r) {
                const QString text = model->index(r, c, view->rootIndex()).data().toString();
                // Keeps the widest text of the column. Just the cells are measured, not the
                // headings.
                needed = std::max(needed, metrics.horizontalAdvance(text) + margins);
            }
            seen->width.push_back(view->header()->sectionSize(c));
            seen->needed.push_back(needed);
        }
    }
    // Posted even when no view was found, so the dialog closes in either case; the empty lists
    // then fail the test's check for three columns.
    PostMessage(ActiveModalDialog(), WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
}
} // namespace

// Size, type and date are shown whole: the name takes the room that is left.
TEST(BorFileOpenDialog, TheDetailColumnsAreWideEnoughForTheirTexts) {
    TScratchDir dir;
    // The long name competes for the width, and 123456 bytes give the size column a text of
    // several characters.
    Write(dir.File("a file with a name of some length.txt"), std::string(123456, 'x'));
    TOpenSaveDialog::TData data(OFN_FILEMUSTEXIST | OFN_HIDEREADONLY, "All files|*.*");
    data.InitialDir = dir.Path();
    TColumns seen;
    WhenModal(MeasureColumnsAndCancel, &seen);
    EXPECT_EQ(ExecDialog(new TBorFileOpenDialog(nullptr, data, "Open")), IDCANCEL);
    ASSERT_EQ(seen.width.size(), 3u) << "no detail view of size, type and date";
    for (size_t c = 0; c < seen.width.size(); ++c)
        EXPECT_GE(seen.width[c], seen.needed[c]) << "column " << c + 1;
}
