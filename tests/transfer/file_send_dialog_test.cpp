// The upload dialog under the offscreen platform: the mode follows the protocol, names and
// patterns fill the send list, a dropped folder, file lists loaded and saved, and the
// send list files (*.zfl) themselves.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QFileDialog>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <cerrno>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/common_dialogs.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "transfer/file_list.h"
#include "transfer/file_send_dialog.h"
#include "transfer/transfer_front_end.h"

namespace {

// Control ids inside the dialog, handed to the GetDlgItem-style lookups. They have to match the
// ids the dialog gives its controls. Other controls are addressed by plain number in the tests.
constexpr int kProtocolBox = 1138;
constexpr int kSendBox = 1122;
constexpr int kNameEdit = 1152;

// ASSERT_TRUE works only in a function returning void and leaves just this helper: after a failed
// write the calling test is marked as failed but still runs on.
void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(hostfs::WriteFileAtomically(path, text)) << path;
}

// EXPECT_TRUE rather than ASSERT_TRUE because the function returns a value. After a failed read
// the caller still gets a string to compare, so one missing file can show up as two failures.
std::string Read(const std::string& path) {
    std::string text;
    EXPECT_TRUE(hostfs::ReadWholeFile(path, text)) << path;
    return text;
}

// Returns the rows as displayed, which may be shortened paths. Tests that need the full names
// compare list_ instead.
std::vector<std::string> Rows(HWND list) {
    std::vector<std::string> rows;
    const int n = int(SendMessage(list, LB_GETCOUNT));
    for (int i = 0; i < n; ++i) {
        // LB_GETTEXT is given no buffer size, so a row must stay under 512 bytes including its
        // terminator. The buffer is new and zeroed for each row, so no text carries over from the
        // row before.
        char text[512] = {};
        SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
        rows.push_back(text);
    }
    return rows;
}

// A name missing from the combo box fails the test but only leaves this helper, so the caller goes
// on with the protocol chosen before.
void ChooseProtocol(HWND dialog, const char* name) {
    ASSERT_TRUE(ChooseComboItem(dialog, kProtocolBox, name)) << name;
}

void Command(HWND dialog, int id) {
    ClickButton(dialog, id);
}

// A window handle here is the QWidget pointer itself, hence the cast. A missing control, or one
// that is not a push button, gives false just as a button that is not the default does.
bool IsDefault(HWND dialog, int id) {
    auto* b = qobject_cast<QPushButton*>(reinterpret_cast<QWidget*>(GetDlgItem(dialog, id)));
    return b && b->isDefault();
}

// The desktop's drop of files or folders on the window.
void Drop(HWND window, const std::vector<std::string>& paths) {
    auto* widget = reinterpret_cast<QWidget*>(window);
    // The events carry only a pointer to this object. Living on the stack is enough because
    // sendEvent returns after the event has been handled.
    QMimeData mime;
    QList<QUrl> urls;
    for (const std::string& p : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(p)));
    mime.setUrls(urls);
    const QPointF at(widget->width() / 2, widget->height() / 2);
    // The drag enter has to come first: Qt hands a drop to the widget that accepted the enter
    // before it. A dialog that refuses the enter therefore never sees the drop.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &enter);
    QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &drop);
}

// Gives each test a scratch folder with a known set of files and a dialog that works directly on
// list_ and protocol_. The dialog is handed these members rather than copies made by the test, so
// tests can read list_ after each step without closing it.
class FileSendDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        // Relative folder settings count from this directory: an UploadDir of "sub" becomes the
        // scratch folder's "sub".
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        // Two spellings of one extension, a name without a dot, and dot files at both levels, so
        // that pattern, case and hidden-file rules each have something to act on. Each file holds
        // its own name as its text.
        for (const char* f : {"a.txt", "B.TXT", "noext", ".hidden", "sub/c.bin", "sub/.dot"}) {
            // rfind with position 0 can match only at the start, so this tests for the prefix
            // "sub/". The folder must exist before Write puts a file in it. The second "sub/" name
            // asks for it again, and the result is ignored.
            if (std::string(f).rfind("sub/", 0) == 0)
                hostfs::MakeDirectory(dir_.File("sub"));
            Write(dir_.File(f), f);
        }
        hostfs::MakeDirectory(dir_.File("sub/inner"));
        data_.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY;
        data_.SetFilter("All files (*.*)|*.*");
        data_.InitialDir = dir_.Path();
        // Taken before any dialog exists, so that TearDown can compare against the directory the
        // test started in.
        cwd_ = hostfs::CurrentDirectory();
    }
    void TearDown() override {
        // Runs while list_ and protocol_, which the dialog refers to, are still alive. In tests
        // that never call Open the pointer is null and the delete does nothing.
        delete dialog_;
        // Browsing never moves the program's own current directory.
        EXPECT_EQ(hostfs::CurrentDirectory(), cwd_);
    }
    // A modeless dialog for reading its state step by step.
    TFileSendDialog& Open(int16_t preset) {
        // Set before the dialog is built, which reads its preset through this pointer. Open
        // overwrites dialog_ without deleting the old dialog, so a test that opens a second one
        // must delete the first itself.
        protocol_ = preset;
        dialog_ = new TFileSendDialog(nullptr, data_, list_, &protocol_);
        EXPECT_TRUE(dialog_->Create());
        dialog_->Show(SW_SHOW);
        return *dialog_;
    }
    std::string Path(const std::string& name) const { return dir_.File(name); }

    TScratchDir dir_;
    TOpenSaveDialog::TData data_;
    std::vector<std::string> list_;
    int16_t protocol_ = 0;
    TFileSendDialog* dialog_ = nullptr;
    std::string cwd_;
};

// Batch protocols show the send list and Send List; single-file ones cut the dialog above
// "Send Files:" and show Send File. A preset that cannot run (no such protocol) falls back
// to Ymodem.
TEST_F(FileSendDialogTest, ModeFollowsTheProtocol) {
    TFileSendDialog& d = Open(42);
    HWND h = d.GetHandle();
    EXPECT_EQ(d.SelectedProtocol(), kProtoYmodem);
    EXPECT_TRUE(d.ListMode());
    // The height in list mode, taken before the first switch. It is the measure for each case
    // below.
    const int full = GetClientRect(h).Height();
    EXPECT_TRUE(IsWindowVisible(GetDlgItem(h, 1024)));
    EXPECT_FALSE(IsWindowVisible(GetDlgItem(h, 1025)));
    EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, kSendBox)));
    // An empty list: nothing to send, remove or save.
    for (int id : {1024, 1027, 1028})
        EXPECT_FALSE(IsWindowEnabled(GetDlgItem(h, id))) << id;

    struct TCase {
        const char* name;
        int16_t protocol;
        bool list;
    };
    // The order matters: going from Xmodem to Ymodem/G checks that the cut is undone and the full
    // height comes back, and the last two cases check that going from one single-file protocol to
    // another keeps the cut.
    for (TCase c : {TCase{"Xmodem", kProtoXmodem, false}, TCase{"Ymodem/G", kProtoYmodemG, true},
                    TCase{"1K Xmodem/G", kProtoXmodem1KG, false}, TCase{"Ascii", 0, false}}) {
        ChooseProtocol(h, c.name);
        EXPECT_EQ(d.SelectedProtocol(), c.protocol) << c.name;
        EXPECT_EQ(d.ListMode(), c.list) << c.name;
        const int height = GetClientRect(h).Height();
        // Comparing two booleans checks both directions at once: the height equals the full one in
        // list mode and differs from it in single-file mode.
        EXPECT_EQ(height == full, c.list) << c.name;
        // Control 1107 must start at or below the bottom edge once the dialog is cut, so none of
        // it shows, and above that edge in list mode.
        EXPECT_EQ(GetChildRect(GetDlgItem(h, 1107)).top >= height, !c.list) << c.name;
        EXPECT_EQ(IsWindowVisible(GetDlgItem(h, 1024)), c.list) << c.name;
        EXPECT_EQ(IsWindowVisible(GetDlgItem(h, 1025)), !c.list) << c.name;
        // What the cut hides does not work either.
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, kSendBox)), c.list) << c.name;
        EXPECT_EQ(IsWindowEnabled(GetDlgItem(h, 3368)), c.list) << c.name;
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(h, kNameEdit))) << c.name;
    }
    GrabToPng(d, ScreenshotPath("file_send_single.png"));
}

// Places stand for drives: home, the download and upload folders (relative to the start
// directory) when they exist, and the root. Opening the dialog makes no folder.
TEST_F(FileSendDialogTest, PlacesInsteadOfDrives) {
    // "sub" exists in the scratch folder and "down" does not, so one setting must turn into a
    // place and the other must be left out.
    std::snprintf(Settings().Config.UploadDir, sizeof Settings().Config.UploadDir, "sub");
    std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "down");
    const char* home = std::getenv("HOME");
    std::vector<std::string> expected;
    if (home && *home)
        expected.push_back(home);
    expected.push_back(Path("sub"));
    expected.push_back("/");
    TFileSendDialog& d = Open(kProtoYmodem);
    std::vector<std::string> places;
    HWND box = d.GetDlgItem(1137);
    for (int i = 0; i < int(SendMessage(box, CB_GETCOUNT)); ++i) {
        char text[512] = {};
        SendMessage(box, CB_GETLBTEXT, WPARAM(i), LPARAM(text));
        places.push_back(text);
    }
    // Compares order as well as content: home if HOME is set and not empty, then the upload folder
    // as a full path, then the root.
    EXPECT_EQ(places, expected);
    EXPECT_FALSE(hostfs::DirectoryExists(Path("down")));
    EXPECT_EQ(UploadFolder(), Path("sub"));
}

TEST_F(FileSendDialogTest, PresetThatCanRunIsChosen) {
    EXPECT_EQ(Open(kProtoXmodem).SelectedProtocol(), kProtoXmodem);
    EXPECT_FALSE(dialog_->ListMode());
    // Open is about to overwrite the pointer, and TearDown deletes only the last dialog.
    delete dialog_;
    EXPECT_EQ(Open(kProtoZmodem).SelectedProtocol(), kProtoZmodem);
    EXPECT_TRUE(dialog_->ListMode());
}

// Names and patterns as typed, listed or dropped.
TEST_F(FileSendDialogTest, NamesAndPatternsFillTheList) {
    struct TCase {
        const char* typed;
        bool found;
        std::vector<std::string> added;
    };
    // The added names stand in list order, where capitals sort before small letters: "B.TXT" comes
    // before "a.txt". Matching ignores case, so "*.txt" finds both. "sub/../a.txt" must be listed
    // under its plain path, without the "..".
    const TCase cases[] = {
        // "*.*" is every name, with or without a dot; dot files are hidden; case is kept.
        {"*.*", true, {"B.TXT", "a.txt", "noext"}},
        {"*.txt", true, {"B.TXT", "a.txt"}},
        {"*", true, {"B.TXT", "a.txt", "noext"}},
        {"?.txt", true, {"B.TXT", "a.txt"}},
        {"sub/*.*", true, {"sub/c.bin"}},
        // A name given in full is that file, hidden or not.
        {".hidden", true, {".hidden"}},
        {"sub/../a.txt", true, {"a.txt"}},
        {"missing.txt", false, {}},
        {"*.none", false, {}},
        // A folder is not a file to send.
        {"sub", false, {}},
        {"sub/inner/*.*", false, {}},
    };
    for (const TCase& c : cases) {
        // Each case needs an empty list and a new dialog, or names from the case before would
        // count as already listed. On the first pass dialog_ is null and the delete does nothing.
        list_.clear();
        delete dialog_;
        TFileSendDialog& d = Open(kProtoYmodem);
        EXPECT_EQ(d.AddPath(c.typed), c.found) << c.typed;
        std::vector<std::string> expected;
        for (const std::string& n : c.added)
            expected.push_back(Path(n));
        EXPECT_EQ(list_, expected) << c.typed;
        // Only the number of rows is compared, since their text may be shortened to the width of
        // the box.
        EXPECT_EQ(Rows(d.GetDlgItem(kSendBox)).size(), expected.size()) << c.typed;
    }
}

TEST_F(FileSendDialogTest, SameFileTwiceIsListedOnce) {
    TFileSendDialog& d = Open(kProtoYmodem);
    // The same file arrives by three routes: typed as a relative name, given as a full path, and
    // matched by a pattern. The pattern then adds only B.TXT, which is why the list reads a.txt,
    // B.TXT and not in sorted order.
    d.SetDlgItemText(kNameEdit, "a.txt");
    Command(d.GetHandle(), 3368);
    d.AddPath(Path("a.txt"));
    d.AddPath("*.txt");
    EXPECT_EQ(list_, (std::vector<std::string>{Path("a.txt"), Path("B.TXT")}));
    // The newest is the one selected; the list's buttons work now.
    EXPECT_EQ(SendMessage(d.GetDlgItem(kSendBox), LB_GETSELCOUNT), 1);
    // Row 1 is B.TXT, the one name the pattern added. Together with the count of 1 this shows that
    // the earlier selection on a.txt was dropped.
    EXPECT_EQ(SendMessage(d.GetDlgItem(kSendBox), LB_GETSEL, 1), 1);
    for (int id : {1024, 1027, 1028})
        EXPECT_TRUE(IsWindowEnabled(d.GetDlgItem(id))) << id;
}

TEST_F(FileSendDialogTest, RemoveTakesTheSelectedOnes) {
    TFileSendDialog& d = Open(kProtoYmodem);
    ASSERT_TRUE(d.AddPath("*.*"));
    HWND box = d.GetDlgItem(kSendBox);
    // An index of -1 applies to all rows, so this clears the selection left by AddPath. The rows
    // are 0 B.TXT, 1 a.txt and 2 noext; the next two calls select 1 and 2.
    SendMessage(box, LB_SETSEL, 0, -1);
    SendMessage(box, LB_SETSEL, 1, 1);
    SendMessage(box, LB_SETSEL, 1, 2);
    Command(d.GetHandle(), 1027);
    EXPECT_EQ(list_, (std::vector<std::string>{Path("B.TXT")}));
    EXPECT_EQ(Rows(box), (std::vector<std::string>{Path("B.TXT")}));
    EXPECT_EQ(SendMessage(box, LB_GETSEL, 0), 1); // the one before the first removed
    // Nothing is selected by hand here: the row selected after the first removal is enough for a
    // second click to empty the list.
    Command(d.GetHandle(), 1027);
    EXPECT_TRUE(list_.empty());
    for (int id : {1024, 1027, 1028})
        EXPECT_FALSE(IsWindowEnabled(d.GetDlgItem(id))) << id;
}

// A dropped folder adds its files; a drop while a single-file protocol is chosen is refused.
TEST_F(FileSendDialogTest, DroppedFolderAddsItsFiles) {
    TFileSendDialog& d = Open(kProtoYmodem);
    // A folder and a file in one drop, added in the order given. From "sub" only c.bin is taken:
    // .dot is hidden and inner is a folder.
    Drop(d.GetHandle(), {Path("sub"), Path("noext")});
    Settle();
    EXPECT_EQ(list_, (std::vector<std::string>{Path("sub/c.bin"), Path("noext")}));
    ChooseProtocol(d.GetHandle(), "Xmodem");
    Drop(d.GetHandle(), {Path("a.txt")});
    Settle();
    EXPECT_EQ(list_.size(), 2u);
}

// A long path keeps the root, "...", as many of its last folders as fit, and the name.
TEST_F(FileSendDialogTest, LongPathsAreShortenedToFit) {
    struct TCase {
        size_t room;
        const char* shown;
    };
    // The whole path has 26 characters. With room for 25, "/home" gives way to "/..." and the
    // result is exactly 25 long. With room for 22, "/user" goes too, leaving 20. "/.../f.txt" has
    // 10 characters and is the shortest form, so it is returned even when there is room for only
    // 3.
    const std::string path = "/home/user/dir1/dir2/f.txt";
    for (TCase c :
         {TCase{100, "/home/user/dir1/dir2/f.txt"}, TCase{25, "/.../user/dir1/dir2/f.txt"},
          TCase{22, "/.../dir1/dir2/f.txt"}, TCase{15, "/.../dir2/f.txt"}, TCase{10, "/.../f.txt"},
          TCase{3, "/.../f.txt"}}) {
        // The caller decides what fits, so the same shortening works with a character count here
        // and with measured text width in the dialog.
        auto fits = [&c](const std::string& t) { return t.size() <= c.room; };
        EXPECT_EQ(TFileSendDialog::FitPath(path, fits), c.shown) << c.room;
    }
    // With no folder to leave out, the path comes back unchanged although nothing fits.
    EXPECT_EQ(TFileSendDialog::FitPath("/f.txt", [](const std::string&) { return false; }),
              "/f.txt");

    // In the dialog's list, measured in its font.
    std::string deep = dir_.Path();
    // Adds 98 characters of folders to the scratch path, ten names of 8 and two of 9 with their
    // slashes, to make the path too wide for the list box.
    for (int i = 0; i < 12; ++i)
        deep += "/folder" + std::to_string(i);
    ASSERT_TRUE(std::filesystem::create_directories(deep));
    Write(deep + "/last.bin", "x");
    TFileSendDialog& d = Open(kProtoYmodem);
    ASSERT_TRUE(d.AddPath(deep + "/last.bin"));
    const std::vector<std::string> rows = Rows(d.GetDlgItem(kSendBox));
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].rfind("/...", 0), 0u) << rows[0];
    EXPECT_NE(rows[0].find("/folder11/last.bin"), std::string::npos) << rows[0];
    // Measured with the control's own text width, so the check does not depend on which font is in
    // use.
    EXPECT_LE(GetControlTextWidth(d.GetDlgItem(kSendBox), rows[0]),
              GetClientRect(d.GetDlgItem(kSendBox)).Width());
    // Shortening is for display only; the list that gets sent keeps the full path.
    EXPECT_EQ(list_, (std::vector<std::string>{deep + "/last.bin"}));
    GrabToPng(d, ScreenshotPath("file_send_list.png"));
}

TEST_F(FileSendDialogTest, DefaultButtonFollowsTheTypedName) {
    TFileSendDialog& d = Open(kProtoXmodem);
    HWND h = d.GetHandle();
    EXPECT_TRUE(IsDefault(h, IDOK)); // "*.*": OK applies the pattern
    d.SetDlgItemText(kNameEdit, "a.txt");
    // Tells the dialog that the name was edited. The control id travels in wParam, while the
    // control's handle and the notification code are packed into lParam.
    SendMessage(h, WM_COMMAND, kNameEdit, MakeCommandLParam(d.GetDlgItem(kNameEdit), EN_CHANGE));
    EXPECT_TRUE(IsDefault(h, 1025));
    EXPECT_FALSE(IsDefault(h, IDOK));
    // No edit notification follows this switch, so changing the protocol must by itself move the
    // default from Send File to the button that adds the typed name.
    ChooseProtocol(h, "Ymodem");
    EXPECT_TRUE(IsDefault(h, 3368));
    d.SetDlgItemText(kNameEdit, "sub");
    SendMessage(h, WM_COMMAND, kNameEdit, MakeCommandLParam(d.GetDlgItem(kNameEdit), EN_CHANGE));
    EXPECT_TRUE(IsDefault(h, IDOK)); // a folder: OK enters it
}

// Modal runs: what ends the dialog and what it hands back.
struct TRun {
    // "protocol:NAME", "type:TEXT", "cmd:ID", "box:ID" (a command that brings up a box)
    std::vector<std::string> steps;
    std::string boxCaption; // the caption of a message box that came up
};

// Plays the steps from inside the modal loop. It is registered with WhenModal beforehand, because
// ExecDialog does not return until the dialog has ended.
void RunSteps(void* p) {
    auto* run = static_cast<TRun*>(p);
    // Fetched once, before any message box can become the active modal window, so later steps
    // still go to the dialog.
    HWND h = ActiveModalDialog();
    for (const std::string& s : run->steps) {
        // Splits at the first colon: "type:*.txt" gives "*.txt" and "cmd:1025" gives "1025".
        const std::string arg = s.substr(s.find(':') + 1);
        if (s.rfind("protocol:", 0) == 0)
            ChooseProtocol(h, arg.c_str());
        else if (s.rfind("type:", 0) == 0)
            SetWindowText(GetDlgItem(h, kNameEdit), arg.c_str());
        else if (s.rfind("cmd:", 0) == 0)
            Command(h, std::stoi(arg));
        else if (s.rfind("box:", 0) == 0) {
            // Registered before the command is sent, because the command does not return while its
            // message box is open. The callback has no captures, so the run reaches it through the
            // void pointer.
            WhenModal(
                [](void* q) {
                    auto* r = static_cast<TRun*>(q);
                    HWND box = ActiveModalDialog();
                    r->boxCaption = GetWindowText(box);
                    // Closing the box lets the blocked command return, and the remaining steps can
                    // go on.
                    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
                },
                run);
            Command(h, std::stoi(arg));
        }
    }
    // If the steps have already ended the dialog, it is no longer the active one and nothing is
    // sent. Otherwise it is cancelled, or ExecDialog would wait forever. That is where the
    // IDCANCEL results in the table come from.
    if (ActiveModalDialog() == h)
        Command(h, IDCANCEL);
}

TEST_F(FileSendDialogTest, WhatEndsTheDialog) {
    struct TCase {
        std::vector<std::string> steps;
        int result;
        int16_t protocol;
        std::vector<std::string> list;
        const char* box;
    };
    const TCase cases[] = {
        {{"protocol:Xmodem", "type:a.txt", "cmd:1025"}, IDOK, kProtoXmodem, {"a.txt"}, ""},
        // OK on a name in single mode sends it; in list mode it adds it and stays open.
        {{"protocol:1K Xmodem", "type:noext", "cmd:1"}, IDOK, kProtoXmodem1K, {"noext"}, ""},
        {{"protocol:Ymodem", "type:noext", "cmd:1"}, IDCANCEL, 0, {"noext"}, ""},
        {{"protocol:Ymodem", "type:*.txt", "cmd:3368", "type:noext", "cmd:3368", "cmd:1024"},
         IDOK,
         kProtoYmodem,
         {"B.TXT", "a.txt", "noext"},
         ""},
        {{"protocol:Xmodem", "type:missing.bin", "box:1025"}, IDCANCEL, 0, {}, "Error"},
        {{"protocol:Ymodem", "type:missing.bin", "box:3368"}, IDCANCEL, 0, {}, "Error"},
    };
    for (const TCase& c : cases) {
        TRun run{c.steps, ""};
        list_.clear();
        // None of the cases expects Zmodem, so a dialog that ended with IDOK without writing back
        // its protocol would fail the check.
        int16_t protocol = kProtoZmodem;
        WhenModal(RunSteps, &run);
        const int r = ExecDialog(new TFileSendDialog(nullptr, data_, list_, &protocol));
        const std::string what = c.steps.back();
        EXPECT_EQ(r, c.result) << what;
        // The protocol counts only after IDOK, so the 0 in the cancelled cases is never compared.
        // The list is checked either way: names added before a cancel stay in it.
        if (r == IDOK) {
            EXPECT_EQ(protocol, c.protocol) << what;
        }
        std::vector<std::string> expected;
        for (const std::string& n : c.list)
            expected.push_back(Path(n));
        EXPECT_EQ(list_, expected) << what;
        EXPECT_EQ(run.boxCaption, c.box) << what;
    }
}

// ---------------------------------------------------------------------------------------
// Send list files

TEST(FileList, LinesOfAnyLengthWithEitherLineEnd) {
    const std::string longName = "/data/" + std::string(5000, 'x') + ".bin";
    // Mixes both line ends, has a blank line, which must not become an empty name, and a last line
    // with no end, which must still count. The name of 5010 characters must come through whole.
    EXPECT_EQ(ParseFileList("/a/one.txt\r\n" + longName + "\r\n\r\n/b/two\n/c/three"),
              (std::vector<std::string>{"/a/one.txt", longName, "/b/two", "/c/three"}));
    EXPECT_EQ(ParseFileList("\n\r\n"), std::vector<std::string>{});
    // A carriage return at the very end is stripped even with no line feed after it.
    EXPECT_EQ(ParseFileList("/x\r"), std::vector<std::string>{"/x"});
}

TEST(FileList, RoundTripWritesLf) {
    TScratchDir dir;
    // Names that must come back byte for byte: one with a space, one of 3001 characters, and one
    // with a two-byte UTF-8 letter.
    const std::vector<std::string> names = {"/a b/one.txt", "/" + std::string(3000, 'n'),
                                            "/caf\xc3\xa9/Two.TXT"};
    ASSERT_TRUE(WriteFileList(dir.File("l.zfl"), names));
    // Compares the raw bytes, so a carriage return or a missing line feed after the last name
    // would show.
    EXPECT_EQ(Read(dir.File("l.zfl")), names[0] + "\n" + names[1] + "\n" + names[2] + "\n");
    std::vector<std::string> back;
    ASSERT_TRUE(ReadFileList(dir.File("l.zfl"), back));
    EXPECT_EQ(back, names);
}

TEST(FileList, FailuresAreTold) {
    TScratchDir dir;
    // An entry put in beforehand shows that a failed read leaves the caller's list as it was.
    std::vector<std::string> back = {"kept"};
    // Cleared so that the ENOENT below can only come from this read.
    errno = 0;
    EXPECT_FALSE(ReadFileList(dir.File("none.zfl"), back));
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(back, std::vector<std::string>{"kept"});
    EXPECT_FALSE(WriteFileList(dir.File("missing/l.zfl"), {"/a"}));
    // A line feed inside a name would read back as two names, "/a" and "b". The list is refused,
    // and the check at the end shows that no file is left behind.
    EXPECT_FALSE(WriteFileList(dir.File("l.zfl"), {"/a\nb"}));
    EXPECT_EQ(errno, EINVAL);
    EXPECT_FALSE(hostfs::FileExists(dir.File("l.zfl")));
}

// Add List and Save List through their file dialogs.
struct TListRun {
    // The path to choose goes in here; the strings below are filled in by the callbacks and stay
    // empty if no message box comes up.
    std::string file;
    std::string title, boxCaption, boxText;
};

void AnswerFileDialog(void* p) {
    auto* run = static_cast<TListRun*>(p);
    // Gives null if the active modal window is not a file chooser. The callback then returns with
    // the title still empty, which the title checks report.
    auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!chooser)
        return;
    run->title = chooser->windowTitle().toStdString();
    // A failure is told in a message box after the chooser.
    WhenModal(
        [](void* q) {
            auto* r = static_cast<TListRun*>(q);
            HWND box = ActiveModalDialog();
            // After a successful load or save there is no box to answer, and boxCaption keeps its
            // empty string.
            if (!box)
                return;
            r->boxCaption = GetWindowText(box);
            r->boxText = GetWindowText(GetDlgItem(box, 100));
            SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
        },
        p);
    // The box callback is already registered by now: accepting ends the chooser, and an error box
    // can follow only after this function has returned.
    chooser->selectFile(QString::fromStdString(run->file));
    // accept is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so the file dialog's own version still runs.
    static_cast<QDialog*>(chooser)->accept();
}

TEST_F(FileSendDialogTest, FileListsLoadAndSave) {
    // The list file mixes line ends, holds a pattern that must expand to sub/c.bin, and names a
    // file that does not exist, which must add no row.
    Write(Path("in.zfl"),
          Path("a.txt") + "\r\n" + Path("sub") + "/*.*\r\nmissing\r\n" + Path("noext") + "\n");
    TFileSendDialog& d = Open(kProtoYmodem);
    TListRun load{Path("in.zfl"), "", "", ""};
    WhenModal(AnswerFileDialog, &load);
    Command(d.GetHandle(), 1026);
    EXPECT_EQ(load.title, "Load File List");
    EXPECT_EQ(list_, (std::vector<std::string>{Path("a.txt"), Path("sub/c.bin"), Path("noext")}));

    TListRun save{Path("out.zfl"), "", "", ""};
    WhenModal(AnswerFileDialog, &save);
    Command(d.GetHandle(), 1028);
    EXPECT_EQ(save.title, "Save File List");
    EXPECT_EQ(save.boxCaption, "");
    // What is saved is the list as it stands: the file found by the pattern, not the pattern, and
    // line feeds although the loaded file also had CR LF.
    EXPECT_EQ(Read(Path("out.zfl")),
              Path("a.txt") + "\n" + Path("sub/c.bin") + "\n" + Path("noext") + "\n");

    // A list that cannot be written is told, with its name.
    TListRun fail{Path("gone/out.zfl"), "", "", ""};
    WhenModal(AnswerFileDialog, &fail);
    Command(d.GetHandle(), 1028);
    EXPECT_EQ(fail.boxCaption, "Error");
    EXPECT_NE(fail.boxText.find("gone/out.zfl"), std::string::npos) << fail.boxText;
    // Neither the successful save nor the failed one changes the list in the dialog.
    EXPECT_EQ(list_.size(), 3u);

    TListRun unread{Path("sub"), "", "", ""};
    Write(Path("unreadable.zfl"), "x");
    // Mode 0 takes away read permission. Where the user can read the file all the same, the steps
    // below are skipped instead of failing.
    ASSERT_EQ(::chmod(Path("unreadable.zfl").c_str(), 0), 0);
    if (::access(Path("unreadable.zfl").c_str(), R_OK) != 0) { // root reads anything
        unread.file = Path("unreadable.zfl");
        WhenModal(AnswerFileDialog, &unread);
        Command(d.GetHandle(), 1026);
        EXPECT_EQ(unread.boxCaption, "Error");
        EXPECT_NE(unread.boxText.find("unreadable.zfl"), std::string::npos) << unread.boxText;
    }
}

} // namespace
