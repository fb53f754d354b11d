// The editor window offscreen where its text and files are at stake: Save As and the
// question before another existing file, the close question's answers, saves and loads
// that fail, every byte value and long lines through a load and a save, Replace All that
// grows the text, the international key conversion; and the outside viewer and editor
// started with the file as one argument and none of the program's descriptors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <QApplication>
#include <QFileDialog>

#include "app/settings.h"
#include "platform/sys/host_files.h"
#include "platform/ui/frame_window.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "viewers/text_windows.h"

namespace {

// What the modal dialogs are answered, one step a dialog, in the order they come; each step
// sees the dialog and its text (the static 100 of a message box).
using TStep = std::function<void(HWND)>;
std::deque<TStep> gSteps;
std::vector<std::string> gSeen;

void RunStep(void*) {
    HWND dialog = ActiveModalDialog();
    gSeen.push_back(GetWindowText(GetDlgItem(dialog, 100)));
    if (gSteps.empty()) { // left over from a test that failed early
        ClickButton(dialog, IDCANCEL);
        return;
    }
    TStep step = std::move(gSteps.front());
    gSteps.pop_front();
    if (!gSteps.empty())
        WhenModal(RunStep, nullptr);
    step(dialog);
}

void Answer(std::vector<TStep> steps) {
    gSteps.assign(steps.begin(), steps.end());
    gSeen.clear();
    if (!gSteps.empty())
        WhenModal(RunStep, nullptr);
}

TStep Press(int button) {
    return [button](HWND d) { ClickButton(d, button); };
}

// The file dialog: the file chosen, then OK.
TStep Choose(const std::string& path) {
    return [path](HWND d) {
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!chooser) {
            ADD_FAILURE() << "no file dialog";
            ClickButton(d, IDCANCEL);
            return;
        }
        chooser->selectFile(QString::fromStdString(path));
        static_cast<QDialog*>(chooser)->accept(); // as the dialog's own OK does
    };
}

std::string ReadAll(const std::string& path) {
    std::string s;
    hostfs::ReadWholeFile(path, s);
    return s;
}

class EditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
    }
    void TearDown() override {
        gSteps.clear();
        for (TWindow* frame : frames_) {
            frame->Destroy();
            delete frame;
        }
        Settle();
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    TMyTextFileEditor* Edit(const std::string& path) {
        TMyTextFileEditor* e = OpenEditor(nullptr, path, true);
        if (e)
            frames_.push_back(e->Parent());
        Settle();
        return e;
    }
    // Types a character at the caret, as a user does.
    static void TypeX(TMyTextFileEditor& e) {
        PressKey(e, 'X', "X");
        Settle();
    }
    TScratchDir dir_;
    std::vector<TWindow*> frames_;
};

TEST_F(EditorWindow, SaveAsAsksBeforeAnotherExistingFileKnownByItsInode) {
    const std::string a = Write("a.txt", "one\n");
    const std::string other = Write("A.TXT", "other\n"); // another file, not a's other spelling
    ASSERT_EQ(link(a.c_str(), dir_.File("alias.txt").c_str()), 0);
    TMyTextFileEditor* e = Edit(a);
    ASSERT_NE(e, nullptr);
    TypeX(*e);

    // The same file under another name is not asked about.
    Answer({Choose(dir_.File("alias.txt"))});
    EXPECT_TRUE(e->SaveAs());
    EXPECT_TRUE(gSeen.size() == 1 && gSeen[0].empty());
    EXPECT_EQ(ReadAll(dir_.File("alias.txt")), "Xone\n");
    EXPECT_EQ(e->FileName(), dir_.File("alias.txt"));

    // Another existing file: No asks for a name again, Cancel ends with nothing written.
    TypeX(*e);
    Answer({Choose(other), Press(IDNO), Choose(other), Press(IDCANCEL)});
    EXPECT_FALSE(e->SaveAs());
    ASSERT_EQ(gSeen.size(), 4u);
    EXPECT_EQ(gSeen[1], other + " exists.\nOverwrite it?");
    EXPECT_EQ(ReadAll(other), "other\n");
    EXPECT_EQ(e->FileName(), dir_.File("alias.txt"));
    EXPECT_TRUE(e->IsModified());

    // Yes overwrites it; the name and the caption follow.
    Answer({Choose(other), Press(IDYES)});
    EXPECT_TRUE(e->SaveAs());
    EXPECT_EQ(ReadAll(other), "XXone\n");
    EXPECT_EQ(e->FileName(), other);
    EXPECT_FALSE(e->IsModified());
    EXPECT_EQ(e->Parent()->GetCaption(), "Text Editor - [" + other + "]");
}

TEST_F(EditorWindow, CloseQuestionClosesOnYesOnlyOnceSaved) {
    const std::string path = Write("c.txt", "keep\n");
    TMyTextFileEditor* e = Edit(path);
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->CanClose()); // nothing changed: nothing asked
    TypeX(*e);

    Answer({Press(IDCANCEL)});
    EXPECT_FALSE(e->CanClose());
    EXPECT_EQ(gSeen, std::vector<std::string>{"Save changes?"});
    Answer({Press(IDNO)});
    EXPECT_TRUE(e->CanClose());
    EXPECT_EQ(ReadAll(path), "keep\n");

    // Yes with a save that fails: the reason is shown, the window stays, file and text kept.
    {
        TFileSizeLimit limit(2);
        Answer({Press(IDYES), Press(IDOK)});
        EXPECT_FALSE(e->CanClose());
    }
    ASSERT_EQ(gSeen.size(), 2u);
    EXPECT_NE(gSeen[1].find(path), std::string::npos);
    EXPECT_NE(gSeen[1].find(std::strerror(EFBIG)), std::string::npos);
    EXPECT_EQ(ReadAll(path), "keep\n");
    EXPECT_STREQ(e->GetLinePtr(1), "Xkeep");
    EXPECT_TRUE(e->IsModified());

    Answer({Press(IDYES)});
    EXPECT_TRUE(e->CanClose());
    EXPECT_EQ(ReadAll(path), "Xkeep\n");

    // A text without a name: Yes asks for one, and cancelling that keeps the window.
    e->SendMessage(WM_COMMAND, 101, 0);
    TypeX(*e);
    Answer({Press(IDYES), Press(IDCANCEL)});
    EXPECT_FALSE(e->CanClose());
    const std::string named = dir_.File("new.txt");
    Answer({Press(IDYES), Choose(named)});
    EXPECT_TRUE(e->CanClose());
    EXPECT_EQ(ReadAll(named), "X\n");
}

TEST_F(EditorWindow, ALoadThatFailsAfterTheOpenKeepsTextAndName) {
    const std::string path = Write("t.txt", "first\nsecond\n");
    TMyTextFileEditor* e = Edit(path);
    ASSERT_NE(e, nullptr);
    TypeX(*e);
    // A folder opens for reading but every read of it fails.
    const std::string folder = dir_.File("sub.txt");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    Answer({Press(IDOK)});
    EXPECT_FALSE(e->OpenReported(folder));
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_NE(gSeen[0].find(folder), std::string::npos);
    EXPECT_NE(gSeen[0].find(std::strerror(EISDIR)), std::string::npos);
    EXPECT_EQ(e->FileName(), path);
    EXPECT_EQ(e->GetStoredLineCount(), 2);
    EXPECT_STREQ(e->GetLinePtr(1), "Xfirst");
    EXPECT_TRUE(e->IsModified());
    EXPECT_EQ(e->Parent()->GetCaption(), "Text Editor - [" + path + "]");
}

TEST_F(EditorWindow, EveryByteValueAndA40000CharacterLineComeBackAsTheyWere) {
    std::string bytes;
    for (int c = 0; c < 256; ++c)
        bytes.push_back(char(c));
    bytes += "\n" + std::string(40000, 'L') + "\n";
    const std::string path = Write("bytes.txt", bytes);
    TMyTextFileEditor* e = Edit(path);
    ASSERT_NE(e, nullptr);
    ASSERT_EQ(e->GetStoredLineCount(), 3);
    EXPECT_EQ(std::strlen(e->GetLinePtr(3)), 40000u);
    e->SetModified(true);
    e->SendMessage(WM_COMMAND, 103, 0);
    EXPECT_FALSE(e->IsModified());
    EXPECT_EQ(ReadAll(path), bytes);
}

TEST_F(EditorWindow, ReplaceAllOfATextByOneHoldingItEnds) {
    TMyTextFileEditor* e = Edit(Write("r.txt", "banana\naaa\n"));
    ASSERT_NE(e, nullptr);
    TEditFindSettings& f = e->FindSettings();
    std::strcpy(f.text, "a");
    std::strcpy(f.replacement, "aa");
    f.entireScope = 1;
    f.fromCursor = 0;
    Answer({Press(IDOK)});
    e->FindReplace(2);
    EXPECT_EQ(gSeen, std::vector<std::string>{"6 replacement(s) made."});
    EXPECT_STREQ(e->GetLinePtr(1), "baanaanaa");
    EXPECT_STREQ(e->GetLinePtr(2), "aaaaaa");
}

TEST_F(EditorWindow, InternationalKeysReachTheTextInTheOemCharacterSet) {
    TMyTextFileEditor* e = Edit(Write("k.txt", "\n"));
    ASSERT_NE(e, nullptr);
    PressKey(*e, 0, "\xC3\xA9"); // e acute: 0xE9 in the ANSI set, 0x82 in the OEM set
    Settings().Config.InternationalKeys = 1;
    PressKey(*e, 0, "\xC3\xA9");
    Settings().Config.InternationalKeys = 0;
    Settle();
    EXPECT_STREQ(e->GetLinePtr(1), "\xE9\x82");
}

// --- the outside viewer and editor ------------------------------------------------------

// What the recording program wrote: its arguments and its open descriptors (number and
// what it names); empty when it has not run within a few seconds.
struct TRecord {
    std::vector<std::string> args;
    std::map<int, std::string> fds;
};

TRecord WaitForRecord(const std::string& program) {
    TRecord r;
    const std::string path = program + ".rec";
    for (int i = 0; i < 500 && !hostfs::FileExists(path); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::istringstream in(ReadAll(path));
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("arg ", 0) == 0) {
            r.args.push_back(line.substr(4));
        } else if (line.rfind("fd ", 0) == 0) {
            std::istringstream f(line.substr(3));
            int fd = -1;
            std::string target;
            f >> fd;
            std::getline(f, target);
            r.fds[fd] = target;
        }
    }
    return r;
}

void SetField(char* field, size_t size, const std::string& value) {
    ASSERT_LT(value.size(), size);
    std::memset(field, 0, size);
    std::memcpy(field, value.data(), value.size());
}

// The descriptors the test program was started with (before the program opened any), which
// its own children inherit from it as from any parent.
std::vector<int> DescriptorsNow() {
    std::vector<int> fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* e = readdir(dir))
            if (e->d_name[0] != '.' && std::atoi(e->d_name) != dirfd(dir))
                fds.push_back(std::atoi(e->d_name));
        closedir(dir);
    }
    return fds;
}
const std::vector<int> gInherited = DescriptorsNow();

TEST_F(EditorWindow, OutsideProgramsGetTheFileAsOneArgumentAndNoDescriptorOfOurs) {
    ASSERT_EQ(symlink(ZV_RECORDING_PROGRAM, dir_.File("rview").c_str()), 0);
    ASSERT_EQ(symlink(ZV_RECORDING_PROGRAM, dir_.File("redit").c_str()), 0);
    // Our own open files: a viewer holds its file open while it shows it, and one more
    // descriptor the program does not mean to pass on.
    TMyTextFileViewer* held = OpenViewer(nullptr, Write("held.txt", "held\n"), true);
    ASSERT_NE(held, nullptr);
    frames_.push_back(held->Parent());
    Settle();
    const int extra = open(dir_.File("held.txt").c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(extra, 0);

    TZevlinConfig& c = Settings().Config;
    SetField(c.ViewerPath, sizeof c.ViewerPath, dir_.Path());
    SetField(c.ViewerName, sizeof c.ViewerName, "rview");
    SetField(c.EditorPath, sizeof c.EditorPath, dir_.Path());
    SetField(c.EditorName, sizeof c.EditorName, "redit");
    c.ViewerExternal = c.EditorExternal = 1;
    const std::string file = dir_.File("a b;$(touch x).txt");
    Write("a b;$(touch x).txt", "text\n");

    EXPECT_EQ(OpenViewer(nullptr, file, false), nullptr);
    EXPECT_EQ(OpenEditor(nullptr, file, false), nullptr);
    for (const char* name : {"rview", "redit"}) {
        SCOPED_TRACE(name);
        const TRecord r = WaitForRecord(dir_.File(name));
        EXPECT_EQ(r.args, (std::vector<std::string>{dir_.File(name), file}));
        ASSERT_FALSE(r.fds.empty());
        for (const auto& [fd, target] : r.fds) {
            const bool inherited =
                fd <= 2 || std::find(gInherited.begin(), gInherited.end(), fd) != gInherited.end();
            EXPECT_TRUE(inherited) << "descriptor " << fd << " names" << target;
            EXPECT_EQ(target.find("held.txt"), std::string::npos);
        }
    }
    close(extra);
    EXPECT_FALSE(hostfs::FileExists(dir_.File("x")));
    EXPECT_FALSE(hostfs::FileExists("x"));

    // A program that cannot be started is reported, and no window comes instead.
    SetField(c.EditorName, sizeof c.EditorName, "missing");
    Answer({Press(IDOK)});
    EXPECT_EQ(OpenEditor(nullptr, file, false), nullptr);
    ASSERT_EQ(gSeen.size(), 1u);
    EXPECT_NE(gSeen[0].find(dir_.File("missing")), std::string::npos);
}

} // namespace
