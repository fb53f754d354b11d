// The text viewer and editor windows offscreen: their find and replace dialogs, the
// Find Again commands, the tab size and wrap column dialogs and the settings they keep;
// printing into a PDF read back by pdftotext, the font kept, the tool bars; the whole-file
// text viewer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <QApplication>
#include <QFontDialog>

#include "app/bor_printer.h"
#include "app/dialog_base.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "platform/sys/profile.h"
#include "platform/ui/frame_window.h"
#include "platform/ui/gadgets.h"
#include "platform/ui/window_scroll_bar.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "viewers/text_file_viewer.h"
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

// Runs the viewer's idle slices (a search, the counting) to their end, as its timer does.
void Finish(TFileViewer& v) {
    while (v.RunSlice()) {
    }
}

// "line 1" to "line n", each ended by LF.
std::string NumberedLines(int n) {
    std::string text;
    for (int i = 1; i <= n; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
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
    Finish(*v);
    int column = 0;
    EXPECT_EQ(v->GetCaretPos(column), 2);
    v->SendMessage(WM_COMMAND, 303, 0); // Find Again: line 3
    Finish(*v);
    EXPECT_EQ(v->GetCaretPos(column), 3);

    SendMessage(find->GetDlgItem(103), BM_SETCHECK, BST_CHECKED);
    WhenModal(AnswerBox, nullptr);
    ClickButton(find->GetHandle(), IDOK);
    Finish(*v);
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

// Escape is the find dialogs' Cancel and does what their Close does: the viewer's keeps
// only what Find Next confirmed, the editor's keeps what it shows.
TEST_F(TextWindows, FindDialogsCancelDoesWhatCloseDoes) {
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("c.txt", "alpha\ndelta\n"), true));
    ASSERT_NE(v, nullptr);
    v->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    TViewFindDialog* find = v->FindDialog();
    ASSERT_NE(find, nullptr);
    Type(*find, 107, "delta");
    ClickButton(find->GetHandle(), IDOK);
    Finish(*v);
    Type(*find, 107, "alpha");
    PressVirtualKey(*find, VK_ESCAPE);
    Settle();
    EXPECT_EQ(find->GetHandle(), nullptr);
    EXPECT_STREQ(v->FindSettings().text, "delta");
    v->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    ASSERT_NE(v->FindDialog()->GetHandle(), nullptr);
    EXPECT_EQ(GetWindowText(v->FindDialog()->GetDlgItem(107)), "delta");

    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("d.txt", "cat dog\n"), true));
    ASSERT_NE(e, nullptr);
    e->SendMessage(WM_COMMAND, 301, 0);
    Settle();
    TEditFindDialog* d = e->FindDialog();
    ASSERT_NE(d, nullptr);
    Type(*d, 100, "dog");
    ClickButton(d->GetHandle(), 110);
    Type(*d, 100, "cat");
    PressVirtualKey(*d, VK_ESCAPE);
    Settle();
    EXPECT_EQ(d->GetHandle(), nullptr);
    EXPECT_STREQ(e->FindSettings().text, "cat");
}

TEST_F(TextWindows, ViewerSearchRunsInIdleSlicesThatAKeyStops) {
    const std::string text = NumberedLines(200000);
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("long.txt", text + "needle\n"), true));
    ASSERT_NE(v, nullptr);
    std::strcpy(v->FindSettings().text, "needle");
    v->FindNext();
    EXPECT_TRUE(v->Busy());
    EXPECT_TRUE(v->RunSlice()); // one slice does not reach the last line
    PressVirtualKey(*v, VK_DOWN);
    EXPECT_FALSE(v->Busy());
    Finish(*v);
    int column = 0;
    EXPECT_EQ(v->GetCaretPos(column), 2); // only the key moved the caret
    EXPECT_TRUE(gBoxes.empty());

    // Left alone, the slices find it; backward from there the line before holds "line 2".
    v->FindNext();
    Finish(*v);
    EXPECT_EQ(v->GetCaretPos(column), 200001);
    EXPECT_EQ(column, 7);
    std::strcpy(v->FindSettings().text, "line 2");
    v->FindSettings().backward = 1;
    v->FindNext();
    Finish(*v);
    EXPECT_EQ(v->GetCaretPos(column), 200000); // "line 200000"
    EXPECT_EQ(column, 1);
    TRukSelection s;
    ASSERT_TRUE(v->GetSelection(s));
    EXPECT_EQ(s.startLine, 200000);
    EXPECT_EQ(s.endCol, 7);
}

// The whole file is counted once the viewer shows, and its status bar then says so without
// a key pressed.
TEST_F(TextWindows, ViewerStatusBarShowsTheCountOnceItIsKnown) {
    const std::string text = NumberedLines(3000);
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("count.txt", text), true));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(v->StatusBar, nullptr);
    Finish(*v);
    Settle();
    const int64_t count = v->GetLineCount();
    ASSERT_GE(count, 3000); // the counting reached the end
    TTextGadget* total = v->StatusBar->Pane(3);
    ASSERT_NE(total, nullptr);
    EXPECT_EQ(total->GetText(), "Total: " + std::to_string(count));
    EXPECT_EQ(v->StatusBar->Pane(1)->GetText(), "Line: 1"); // the caret stayed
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

// --- printing, font, tool bars ----------------------------------------------------------

// The program's printer with a print dialog that answers OK at once, printing into a PDF.
class TPdfPrinter : public TBorPrinter {
public:
    explicit TPdfPrinter(const std::string& pdf) {
        SetOutputFile(pdf);
        SetPrinter(this);
    }
    ~TPdfPrinter() override { SetPrinter(nullptr); }
    bool ExecPrintDialog(TWindow*) override {
        ++dialogs;
        return true;
    }
    int dialogs = 0;
};

// The pages of pdftotext's text, each as its lines with their blanks trimmed, empty lines
// left out.
std::vector<std::vector<std::string>> PdfPages(const std::string& pdf) {
    std::vector<std::vector<std::string>> pages;
    std::string text = PdfText(pdf);
    std::stringstream all(text);
    std::string page;
    while (std::getline(all, page, '\f')) {
        std::vector<std::string> lines;
        std::stringstream ps(page);
        for (std::string line; std::getline(ps, line);) {
            const size_t a = line.find_first_not_of(' ');
            if (a == std::string::npos)
                continue;
            lines.push_back(line.substr(a, line.find_last_not_of(' ') - a + 1));
        }
        pages.push_back(lines);
    }
    // The form feed after the last page leaves nothing behind it.
    if (!pages.empty() && pages.back().empty())
        pages.pop_back();
    return pages;
}

TButtonGadget* ButtonOf(TWindow& client, UINT command) {
    for (TWindow* w : client.Parent()->Children())
        if (auto* bar = dynamic_cast<TControlBar*>(w))
            return dynamic_cast<TButtonGadget*>(bar->GadgetWithId(int(command)));
    return nullptr;
}

// Clicks a tool bar button of the client's frame as the mouse does.
void ClickButtonOf(TWindow& client, UINT command) {
    TButtonGadget* b = ButtonOf(client, command);
    ASSERT_NE(b, nullptr) << command;
    for (TWindow* w : client.Parent()->Children())
        if (auto* bar = dynamic_cast<TControlBar*>(w)) {
            bar->UpdateGadgets();
            const TRect r = b->GetBounds();
            Click(*bar, TPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        }
    Settle();
}

// The bitmaps and commands of a frame's tool bar, 0 for a separator.
std::vector<std::pair<int, int>> BarLayout(TWindow& client) {
    std::vector<std::pair<int, int>> layout;
    for (TWindow* w : client.Parent()->Children())
        if (auto* bar = dynamic_cast<TControlBar*>(w))
            for (const auto& g : bar->Gadgets()) {
                auto* b = dynamic_cast<TButtonGadget*>(g.get());
                layout.emplace_back(b ? b->GetBitmapId() : 0, b ? b->GetId() : 0);
            }
    return layout;
}

TEST_F(TextWindows, ViewerPrintsEveryLineOnPagesOfTheFontsHeight) {
    std::string text;
    for (int i = 1; i <= 150; ++i)
        text += "row " + std::to_string(i) + "\n";
    const std::string file = Write("long.txt", text);
    TPdfPrinter printer(dir_.File("viewer.pdf"));
    // Printed before the window has counted the lines: the pages still end at the last one.
    TMyTextFileViewer* v = OpenViewer(nullptr, file, true);
    ASSERT_NE(v, nullptr);
    frames_.push_back(v->Parent());
    v->SendMessage(WM_COMMAND, 105, 0);
    EXPECT_EQ(printer.dialogs, 1);
    const int64_t count = v->GetLineCount();
    EXPECT_LT(count, 160);
    const auto pages = PdfPages(dir_.File("viewer.pdf"));
    ASSERT_GE(pages.size(), 2u) << PdfText(dir_.File("viewer.pdf"));
    // Every page but the last is full; together they hold every line in order.
    const size_t perPage = pages[0].size();
    EXPECT_EQ(int64_t(pages.size()), (count + int64_t(perPage) - 1) / int64_t(perPage));
    std::vector<std::string> printed;
    for (size_t p = 0; p < pages.size(); ++p) {
        if (p + 1 < pages.size()) {
            EXPECT_EQ(pages[p].size(), perPage) << p;
        }
        printed.insert(printed.end(), pages[p].begin(), pages[p].end());
    }
    ASSERT_EQ(printed.size(), 150u);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(printed[size_t(i)], "row " + std::to_string(i + 1));
}

TEST_F(TextWindows, EditorPrintsItsDisplayLinesWithWordWrap) {
    TMyTextFileEditor* e = Keep(OpenEditor(
        nullptr, Write("wrap.txt", "alpha bravo charlie delta echo foxtrot golf hotel\nend\n"),
        true));
    ASSERT_NE(e, nullptr);
    e->SetWrapColumn(20);
    e->SetWordWrap(true);
    ASSERT_GT(e->GetLineCount(), e->GetStoredLineCount());
    TPdfPrinter printer(dir_.File("editor.pdf"));
    e->SendMessage(WM_COMMAND, 105, 0);
    std::vector<std::string> shown;
    for (int64_t l = 1; l <= e->GetLineCount(); ++l) {
        std::string piece = e->CopyLine(l, 1024);
        while (!piece.empty() && piece.back() == ' ')
            piece.pop_back();
        if (!piece.empty())
            shown.push_back(piece);
    }
    const auto pages = PdfPages(dir_.File("editor.pdf"));
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], shown);
}

TEST_F(TextWindows, PrintingWithoutAPrinterObjectDoesNothing) {
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("p.txt", "x\n"), true));
    ASSERT_NE(v, nullptr);
    v->SendMessage(WM_COMMAND, 105, 0);
    v->SendMessage(WM_COMMAND, 106, 0);
    EXPECT_EQ(v->GetLineCount(), 2);
}

// The font dialog: a monospaced face at 20 pixels, italic, then OK.
void ChooseItalicMono(void*) {
    auto* d = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(d, nullptr);
    QFont f("DejaVu Sans Mono");
    f.setPixelSize(20);
    f.setItalic(true);
    f.setWeight(QFont::Bold);
    d->setCurrentFont(f);
    d->accept(); // the dialog's OK button
}

TEST_F(TextWindows, TheChosenFontIsKeptAndANewWindowReadsItBack) {
    struct TCase {
        const char* section;
        bool editor;
    } cases[] = {{"viewer", false}, {"editor", true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.section);
        const std::string file = Write("f.txt", "text\n");
        auto open = [&]() -> TRukTextControl* {
            if (c.editor)
                return Keep(OpenEditor(nullptr, file, true));
            return Keep(OpenViewer(nullptr, file, true));
        };
        TRukTextControl* first = open();
        ASSERT_NE(first, nullptr);
        WhenModal(ChooseItalicMono, nullptr);
        first->SendMessage(WM_COMMAND, 402, 0);
        const TFontSpec chosen = first->FontSpec();
        EXPECT_EQ(chosen.face, "DejaVu Sans Mono");
        EXPECT_TRUE(chosen.italic);
        EXPECT_EQ(chosen.weight, 700);
        EXPECT_EQ(chosen.height, -20);
        first->Parent()->Destroy();
        char face[40], values[80];
        GetPrivateProfileString(c.section, "font", "", face, sizeof face, ProgramIniPath().c_str());
        GetPrivateProfileString(c.section, "font settings", "", values, sizeof values,
                                ProgramIniPath().c_str());
        EXPECT_STREQ(face, "DejaVu Sans Mono");
        EXPECT_STREQ(values, "-20,0,1,0,700");

        TRukTextControl* second = open();
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(second->FontSpec().face, chosen.face);
        EXPECT_EQ(second->FontSpec().height, chosen.height);
        EXPECT_EQ(second->FontSpec().italic, chosen.italic);
        EXPECT_EQ(second->FontSpec().weight, chosen.weight);
    }
}

TEST_F(TextWindows, FontSettingsWrittenByHandAreRead) {
    WritePrivateProfileString("editor", "font", "Liberation Mono", ProgramIniPath().c_str());
    WritePrivateProfileString("editor", "font settings", "-14,0,0,1,400", ProgramIniPath().c_str());
    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("g.txt", "x\n"), true));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FontSpec().face, "Liberation Mono");
    EXPECT_EQ(e->FontSpec().height, -14);
    EXPECT_TRUE(e->FontSpec().underline);
    EXPECT_FALSE(e->FontSpec().italic);
}

TEST_F(TextWindows, ToolBarsHoldTheirButtonsAndSendTheirCommands) {
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("b.txt", "find me\n"), true));
    ASSERT_NE(v, nullptr);
    const std::vector<std::pair<int, int>> viewerBar = {
        {111, 102}, {113, 105}, {0, 0}, {108, 204}, {0, 0}, {110, 301}, {156, 303}};
    EXPECT_EQ(BarLayout(*v), viewerBar);
    for (const auto& [bitmap, command] : viewerBar)
        if (bitmap) {
            EXPECT_FALSE(TBitmap::FromResource(uint16_t(bitmap)).IsNull()) << bitmap;
        }
    FrameOf(*v).UpdateMenuItems();
    for (UINT id : {105u, 106u, 402u})
        EXPECT_TRUE(MenuItemEnabled(FrameOf(*v), id)) << id;
    EXPECT_EQ(MenuItemText(FrameOf(*v), 105), "&Print...");
    ClickButtonOf(*v, 301);
    EXPECT_NE(v->FindDialog(), nullptr);
    // Copy waits for a selection.
    EXPECT_FALSE(ButtonOf(*v, 204)->GetEnabled());
    {
        TPdfPrinter printer(dir_.File("bar.pdf"));
        ClickButtonOf(*v, 105);
        EXPECT_EQ(printer.dialogs, 1);
    }

    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("c.txt", "abc\n"), true));
    ASSERT_NE(e, nullptr);
    const std::vector<std::pair<int, int>> editorBar = {
        {111, 102}, {116, 103}, {117, 104}, {113, 105}, {0, 0},
        {109, 203}, {108, 204}, {112, 205}, {0, 0},     {118, 201},
        {114, 202}, {0, 0},     {110, 301}, {115, 302}, {157, 303}};
    EXPECT_EQ(BarLayout(*e), editorBar);
    for (const auto& [bitmap, command] : editorBar)
        if (bitmap) {
            EXPECT_FALSE(TBitmap::FromResource(uint16_t(bitmap)).IsNull()) << bitmap;
        }
    PressKey(*e, 'X', "X");
    ASSERT_TRUE(e->IsModified());
    ClickButtonOf(*e, 201); // Undo
    EXPECT_STREQ(e->GetLinePtr(1), "abc");
    ClickButtonOf(*e, 202); // Redo
    EXPECT_STREQ(e->GetLinePtr(1), "Xabc");
    ClickButtonOf(*e, 103); // Save
    EXPECT_FALSE(e->IsModified());
    std::ifstream saved(dir_.File("c.txt"));
    std::string first;
    std::getline(saved, first);
    EXPECT_EQ(first, "Xabc");
    ClickButtonOf(*e, 302); // Replace
    ASSERT_NE(e->FindDialog(), nullptr);
    EXPECT_TRUE(e->FindDialog()->ReplaceMode());
}

std::vector<std::pair<UINT, uint32_t>> gHelp;

bool RecordHelp(TWindow*, const std::string&, UINT command, uint32_t data) {
    gHelp.emplace_back(command, data);
    return true;
}

TEST_F(TextWindows, HelpMenusOpenTheContentsAndHelpOnHelp) {
    SetHelpEngine(RecordHelp);
    gHelp.clear();
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("h1.txt", "x\n"), true));
    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("h2.txt", "x\n"), true));
    ASSERT_NE(v, nullptr);
    ASSERT_NE(e, nullptr);
    for (TWindow* w : {static_cast<TWindow*>(v), static_cast<TWindow*>(e)})
        for (UINT id : {501u, 502u})
            w->SendMessage(WM_COMMAND, id, 0);
    SetHelpEngine(nullptr);
    const std::vector<std::pair<UINT, uint32_t>> expected = {
        {HELP_CONTENTS, 0}, {HELP_HELPONHELP, 0}, {HELP_CONTENTS, 0}, {HELP_HELPONHELP, 0}};
    EXPECT_EQ(gHelp, expected);
}

TEST_F(TextWindows, ANewViewerOrEditorTakesTheFocus) {
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("v.txt", "x\n"), true));
    ASSERT_NE(v, nullptr);
    EXPECT_TRUE(v->HasFocus());
    TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("e.txt", "x\n"), true));
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->HasFocus());
    EXPECT_FALSE(v->HasFocus());
}

// --- the whole-file text viewer ---------------------------------------------------------

TEST_F(TextWindows, TextFileViewerServesItsLinesAndKeepsThemWhenAnOpenFails) {
    auto* viewer = new TTextFileViewer(nullptr, 999, Write("s.scr", "first\r\nsecond\r\n"));
    auto* frame = new TFrameWindow(nullptr, "source", viewer);
    frames_.push_back(frame);
    frame->Create();
    Settle();
    EXPECT_EQ(viewer->GetLineCount(), 3); // the two lines and the closing empty one
    EXPECT_STREQ(viewer->GetLine(1), "first");
    EXPECT_STREQ(viewer->GetLine(2), "second");
    for (int64_t outside : {int64_t(0), int64_t(4)})
        EXPECT_STREQ(viewer->GetLine(outside), "") << outside;
    char line[16];
    EXPECT_EQ(viewer->GetLineText(2, line, sizeof line), 6);
    EXPECT_STREQ(line, "second");

    const std::string before = viewer->FileName();
    EXPECT_EQ(viewer->Open(dir_.File("missing.scr")), ENOENT);
    EXPECT_EQ(viewer->FileName(), before);
    EXPECT_STREQ(viewer->GetLine(2), "second");
    EXPECT_EQ(viewer->GetLineCount(), 3);

    ASSERT_EQ(viewer->Open(Write("empty.scr", "")), 0);
    EXPECT_EQ(viewer->GetLineCount(), 1);
    EXPECT_EQ(viewer->FileSize(), 0);
}

} // namespace

// The text stays on the grid that the caret, the selection and clicks use: a click on a
// character far along a line puts the caret on that character, also after control bytes.
TEST_F(TextWindows, AClickOnACharacterFarAlongALinePutsTheCaretOnIt) {
    const std::pair<const char*, std::string> cases[] = {
        {"spaces", std::string(70, ' ') + "X"},
        {"control bytes", std::string(70, '\x01') + "X"},
    };
    for (const auto& [what, line] : cases) {
        SCOPED_TRACE(what);
        TMyTextFileEditor* e = Keep(OpenEditor(nullptr, Write("g.txt", line + "\n"), true));
        ASSERT_NE(e, nullptr);
        FrameOf(*e).MoveWindow(0, 0, 1000, 300);
        Settle();
        // The last column of ink along the middle of the first line is the X's.
        const int y = e->LinePixels() / 2;
        const int width = e->TextRect().Width();
        const TColorRef paper = PixelAt(*e, {width - 2, y});
        int ink = -1;
        for (int x = width - 4; x > 4 && ink < 0; --x)
            if (PixelAt(*e, {x, y}) != paper)
                ink = x;
        ASSERT_GT(ink, 0) << "the X is not drawn";
        Click(*e, {ink - 1, y});
        EXPECT_EQ(e->Model().Caret().col, 71);
    }
}

// Both controls have their two scroll bars: the vertical one runs from the first line at the
// top to the last line at the bottom, on at most 32767 steps however long the file; the
// horizontal one reaches the end of the widest line shown. Scrolling moves the view, not
// the caret; the square between the bars shows no text.
TEST_F(TextWindows, TheScrollBarsShowAndMoveTheView) {
    const std::string text = NumberedLines(100000);
    TMyTextFileViewer* v = Keep(OpenViewer(nullptr, Write("long.txt", text), true));
    ASSERT_NE(v, nullptr);
    FrameOf(*v).MoveWindow(0, 0, 600, 400);
    Finish(*v);
    Settle();
    TWindowScrollBar* bar = v->VerticalBar();
    ASSERT_TRUE(bar->IsWindowVisible());
    const int64_t last = v->GetLineCount() - v->VisibleLines() + 1;
    int min = -1, max = -1;
    bar->GetRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, 32767);
    struct TCase {
        const char* what;
        int code, thumb;
        int64_t top;
        int barAt; // -1: a step too small to move the thumb
    };
    const TCase cases[] = {
        {"a line down", SB_LINEDOWN, 0, 2, -1},
        {"a page down", SB_PAGEDOWN, 0, 2 + v->VisibleLines() - 1, -1},
        {"to the end", SB_BOTTOM, 0, last, 32767},
        {"the thumb half way", SB_THUMBPOSITION, 16384, 1 + 16384 * (last - 1) / 32767, 16383},
        {"the thumb at the top", SB_THUMBTRACK, 0, 1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        v->SendMessage(WM_VSCROLL, WPARAM(c.code), MAKELPARAM(uint16_t(c.thumb), 0));
        EXPECT_EQ(v->FirstVisibleLine(), c.top);
        if (c.barAt >= 0) {
            EXPECT_NEAR(bar->GetPosition(), c.barAt, 1);
        }
    }
    int column = 0;
    EXPECT_EQ(v->GetCaretPos(column), 1);
    // The bar's own arrow, clicked.
    const int t = TWindowScrollBar::Thickness();
    Click(*bar, {t / 2, bar->GetClientRect().Height() - t / 2});
    Settle();
    EXPECT_EQ(v->FirstVisibleLine(), 2);
    // The caret taken to the end takes the bar with it.
    PressVirtualKey(*v, VK_END); // Ctrl is not down: the end of line 1
    v->SendMessage(WM_VSCROLL, SB_TOP, 0);
    EXPECT_EQ(bar->GetPosition(), 0);

    TMyTextFileEditor* e =
        Keep(OpenEditor(nullptr, Write("wide.txt", std::string(300, 'w') + "\nshort\n"), true));
    ASSERT_NE(e, nullptr);
    FrameOf(*e).MoveWindow(0, 0, 600, 400);
    Settle();
    TWindowScrollBar* across = e->HorizontalBar();
    ASSERT_TRUE(across->IsWindowVisible());
    across->GetRange(min, max);
    EXPECT_GT(max, 0);
    e->SendMessage(WM_HSCROLL, SB_BOTTOM, 0);
    EXPECT_EQ(across->GetPosition(), max);
    // The last character of the wide line now shows: a click just inside the right edge
    // of the text lands on or next to it.
    Click(*e, {e->TextRect().Width() - 2, e->LinePixels() / 2});
    EXPECT_GE(e->Model().Caret().col, 300);
    e->SendMessage(WM_HSCROLL, SB_TOP, 0);
    EXPECT_EQ(across->GetPosition(), 0);
    // The square between the bars shows no text.
    const TRect client = e->GetClientRect(), lines = e->TextRect();
    EXPECT_EQ(PixelAt(*e, {(lines.right + client.right) / 2, (lines.bottom + client.bottom) / 2}),
              GetSysColor(COLOR_BTNFACE));
}
