// The text viewer and editor windows offscreen: their find and replace dialogs, the
// Find Again commands, the tab size and wrap column dialogs and the settings they keep.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <string>
#include <vector>

#include "app/settings.h"
#include "app/window_position.h"
#include "platform/sys/profile.h"
#include "platform/ui/frame_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "viewers/text_windows.h"

namespace {

std::vector<std::string> gBoxes;

void AnswerBox(void*) {
    HWND box = ActiveModalDialog();
    gBoxes.push_back(GetWindowText(GetDlgItem(box, 100)));
    ClickButton(box, IDOK);
}

// The numeric dialog: types the value given and presses OK.
void TypeNumber(void* text) {
    HWND dialog = ActiveModalDialog();
    SetWindowText(GetDlgItem(dialog, 103), static_cast<const char*>(text));
    ClickButton(dialog, IDOK);
}

// Types the text into a dialog's edit key by key, as a user does.
void Type(TDialog& dialog, int id, const std::string& text) {
    TWindow* edit = TWindow::FromHandle(dialog.GetDlgItem(id));
    ASSERT_NE(edit, nullptr);
    SetWindowText(edit->GetHandle(), "");
    for (char c : text)
        PressKey(*edit, std::isalpha(static_cast<unsigned char>(c)) ? std::toupper(c) : c,
                 std::string(1, c));
    Settle();
}

TFrameWindow& FrameOf(TWindow& client) {
    return *static_cast<TFrameWindow*>(client.Parent());
}

class TextWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSettings();
        SetStartDir(dir_.Path());
        gBoxes.clear();
    }
    void TearDown() override {
        for (TWindow* frame : frames_) {
            frame->Destroy();
            delete frame;
        }
        Settle();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir_.File(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    template <class W> W* Keep(W* w) {
        if (w)
            frames_.push_back(w->Parent());
        Settle();
        return w;
    }
    TScratchDir dir_;
    std::vector<TWindow*> frames_;
};

TEST_F(TextWindows, ViewerFindsForwardAndBackAndSaysWhatItDidNotFind) {
    TMyTextFileViewer* v =
        Keep(OpenViewer(nullptr, Write("log.txt", "alpha\nbeta\ngamma beta\ndelta\n"), true));
    ASSERT_NE(v, nullptr);
    FrameOf(*v).UpdateMenuItems();
    EXPECT_FALSE(MenuItemEnabled(FrameOf(*v), 303)); // nothing to find again yet

    v->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    TViewFindDialog* find = v->FindDialog();
    ASSERT_NE(find, nullptr);
    // Find Next waits for a text.
    EXPECT_FALSE(IsWindowEnabled(find->GetDlgItem(IDOK)));
    Type(*find, 107, "Beta");
    EXPECT_TRUE(IsWindowEnabled(find->GetDlgItem(IDOK)));
    ClickButton(find->GetHandle(), IDOK); // not case sensitive: line 2
    int column = 0;
    EXPECT_EQ(v->GetCaretPos(column), 2);
    v->SendMessage(WM_COMMAND, 303, 0); // Find Again: line 3
    EXPECT_EQ(v->GetCaretPos(column), 3);

    SendMessage(find->GetDlgItem(103), BM_SETCHECK, BST_CHECKED);
    WhenModal(AnswerBox, nullptr);
    ClickButton(find->GetHandle(), IDOK);
    EXPECT_EQ(gBoxes, std::vector<std::string>{"\"Beta\" not found."});
    EXPECT_TRUE(find->IsWindowEnabled()); // enabled again once the message is gone

    // Close drops what Find Next did not confirm; the dialog comes back with the settings.
    Type(*find, 107, "delta");
    ClickButton(find->GetHandle(), 10);
    EXPECT_STREQ(v->FindSettings().text, "Beta");
    v->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    EXPECT_EQ(GetWindowText(v->FindDialog()->GetDlgItem(107)), "Beta");
}

TEST_F(TextWindows, ViewerTabSizeIsAskedShownInTheMenuAndKept) {
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("t.txt", "a\tb\n"), true));
    ASSERT_NE(v, nullptr);
    WhenModal(TypeNumber, const_cast<char*>("4"));
    v->SendMessage(WM_COMMAND, 403, 0);
    EXPECT_EQ(v->GetTabSize(), 4);
    FrameOf(*v).UpdateMenuItems();
    EXPECT_EQ(MenuItemText(FrameOf(*v), 403), "Tab size...\t4");
    v->Parent()->Destroy();
    char buf[16];
    GetPrivateProfileString("viewer", "tab size", "", buf, sizeof buf, ProgramIniPath().c_str());
    EXPECT_STREQ(buf, "4");
}

TEST_F(TextWindows, ViewerOpensInHexModeWithTabExpansionWhenBothAreSet) {
    WritePrivateProfileString("viewer", "hex", "YES", ProgramIniPath().c_str());
    WritePrivateProfileString("viewer", "tab expansion", "yes", ProgramIniPath().c_str());
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("h.txt", "0123456789abcdef0\n"), true));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->HexMode());
    FrameOf(*v).UpdateMenuItems();
    EXPECT_TRUE(MenuItemChecked(FrameOf(*v), 406));
    EXPECT_TRUE(MenuItemChecked(FrameOf(*v), 407));
}

TEST_F(TextWindows, EditorReplaceAllCountsAndFindAgainRepeatsTheLastMode) {
    TMyTextFileEditor* e =
        Keep(OpenEditor(nullptr, Write("e.txt", "cat dog\ncat\nbird cat\n"), true));
    ASSERT_NE(e, nullptr);
    e->SendMessage(WM_COMMAND, 302, 0);
    Settle();
    TEditFindDialog* d = e->FindDialog();
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->ReplaceMode());
    Type(*d, 100, "cat");
    EXPECT_FALSE(IsWindowEnabled(d->GetDlgItem(112))); // Replace All needs both texts
    Type(*d, 101, "fox");
    EXPECT_TRUE(IsWindowEnabled(d->GetDlgItem(112)));
    SendMessage(d->GetDlgItem(109), BM_SETCHECK, BST_CHECKED); // entire scope
    SendMessage(d->GetDlgItem(108), BM_SETCHECK, BST_UNCHECKED);
    WhenModal(AnswerBox, nullptr);
    ClickButton(d->GetHandle(), 112);
    EXPECT_EQ(gBoxes, std::vector<std::string>{"3 replacement(s) made."});
    EXPECT_STREQ(e->GetLinePtr(1), "fox dog");
    EXPECT_STREQ(e->GetLinePtr(3), "bird fox");
    // Again: Replace All once more finds none.
    WhenModal(AnswerBox, nullptr);
    e->SendMessage(WM_COMMAND, 303, 0);
    EXPECT_EQ(gBoxes.back(), "\"cat\" not found.");

    // Find takes the replace dialog's settings and shows the find layout.
    e->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    ASSERT_NE(e->FindDialog(), nullptr);
    EXPECT_FALSE(e->FindDialog()->ReplaceMode());
    EXPECT_EQ(GetWindowText(e->FindDialog()->GetDlgItem(100)), "cat");
    EXPECT_STREQ(e->FindSettings().replacement, "fox");
}

TEST_F(TextWindows, EditorWrapColumnAndTabSizeAreAskedAndShown) {
    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("w.txt", "text\n"), true));
    ASSERT_NE(e, nullptr);
    WhenModal(TypeNumber, const_cast<char*>("32767"));
    e->SendMessage(WM_COMMAND, 405, 0);
    EXPECT_EQ(e->GetWrapColumn(), 32767);
    WhenModal(TypeNumber, const_cast<char*>("20"));
    e->SendMessage(WM_COMMAND, 403, 0);
    EXPECT_EQ(e->GetTabSize(), 20);
    FrameOf(*e).UpdateMenuItems();
    EXPECT_EQ(MenuItemText(FrameOf(*e), 405), "Wrap at &column...\t32767");
    EXPECT_EQ(MenuItemText(FrameOf(*e), 403), "Tab size...\t20");
}

} // namespace
