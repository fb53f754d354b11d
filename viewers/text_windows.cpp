/*
 * Builds the viewer and editor windows around the text controls and runs their commands.
 * OpenViewer and OpenEditor either start a configured outside program and return null, or create
 * the control and let MakeFrame put it into a frame. SetupWindow reads the options from the
 * program's ini file and CleanupWindow writes them back. Caret messages from the control reach
 * WindowProc, which refreshes the status bar through UpdateStatus. Searches take their text and
 * options from find_, so they can be repeated without the find dialog. The commands at the end ask
 * for a file and then open one of the two windows.
 */
#include "viewers/text_windows.h"

#include <cstdio>
#include <cstring>
#include <iterator>

#include "app/bor_common_dialogs.h"
#include "app/bor_printer.h"
#include "app/dialog_base.h"
#include "app/help_frame.h"
#include "app/numeric_dialog.h"
#include "app/res_strings.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "platform/sys/codepage.h"
#include "platform/sys/host_files.h"
#include "platform/sys/process.h"
#include "platform/sys/profile.h"
#include "platform/ui/clipboard.h"
#include "platform/ui/gadgets.h"
#include "viewers/text_printouts.h"

namespace {

// String resource ids. The text behind an id has to suit its use: a format with one number for
// Printf, a filter for the file dialogs, plain text for captions.
constexpr uint16_t kStrAllFiles = 400, kStrTextFiles = 414, kStrViewFile = 523, kStrEditFile = 524,
                   kStrViewerCaption = 560, kStrGotoLine = 561, kStrEditorCaption = 563,
                   kStrFileModified = 564, kStrSaveAs = 565, kStrWarning = 528,
                   kStrLinePrompt = 3017, kStrLine = 3020, kStrCol = 3021, kStrTotal = 3022,
                   kStrBytes = 3023, kStrSaveChanges = 3024, kStrExists = 3025, kStrModified = 3029,
                   kStrInsert = 3030, kStrOvertype = 3031, kStrNotFound = 838, kStrTabSize = 562,
                   kStrTabPrompt = 3018, kStrTabItem = 3019, kStrWrapColumn = 566,
                   kStrWrapPrompt = 3026, kStrWrapItem = 3027, kStrReplaced = 3028,
                   kStrCannotOpen = 9440, kStrCannotSave = 9441, kStrCannotStart = 9442;

std::string Printf(uint16_t id, long long value) {
    char buf[64];
    std::string format = LoadResString(id);
    // The resource formats use %ld and %u; the value is printed as a 64-bit one.
    for (const char* f : {"%ld", "%u"})
        if (size_t at = format.find(f); at != std::string::npos)
            format.replace(at, std::strlen(f), "%lld");
    std::snprintf(buf, sizeof buf, format.c_str(), value);
    return buf;
}

// The error has to be an errno value, because strerror supplies the reason shown after the name is
// filled in.
void ReportError(TWindow* w, uint16_t id, const std::string& name, int error) {
    ShowMessageBox(w, FormatResString(id, name, std::strerror(error)).c_str(), LoadResString(502),
                   MB_ICONEXCLAMATION);
}

// Equal spellings count as the same file at once; hostfs::SameFile decides only for names that
// differ.
bool SameFile(const std::string& a, const std::string& b) {
    return a == b || hostfs::SameFile(a, b);
}

// The configured outside program: folder and name, or one of them.
template <size_t A, size_t B>
std::string OutsideProgram(const char (&folder)[A], const char (&name)[B]) {
    // Without a name the folder field alone is the program, so a full path may stand there. With
    // both fields empty the result is empty, which the callers take as no outside program.
    const std::string f = FieldString(folder);
    const std::string n = FieldString(name);
    if (n.empty())
        return f;
    return f.empty() ? n : hostfs::JoinPath(f, n);
}

// A tool bar button: its bitmap and command; a bitmap of 0 is a separator.
struct TBarButton {
    uint16_t bitmap;
    uint16_t command;
};

// The commands here are ids from the response tables further down; an id changed in one place has
// to change in the other, or the button does nothing useful.
constexpr TBarButton kViewerButtons[] = {{111, 102}, {113, 105}, {0, 0},    {108, 204},
                                         {0, 0},     {110, 301}, {156, 303}};
constexpr TBarButton kEditorButtons[] = {
    {111, 102}, {116, 103}, {117, 104}, {113, 105}, {0, 0},     {109, 203}, {108, 204}, {112, 205},
    {0, 0},     {118, 201}, {114, 202}, {0, 0},     {110, 301}, {115, 302}, {157, 303}};

// Pairs of a menu command and its help number. SetMenuHelpTable gets no length, so the 0xFFFF
// entry has to stay last as the end mark.
constexpr TMenuHelpEntry kViewerHelp[] = {{102, 4110}, {105, 4180}, {106, 4181}, {107, 4076},
                                          {204, 4059}, {206, 4151}, {301, 4085}, {303, 4086},
                                          {304, 4093}, {402, 4088}, {406, 4096}, {407, 4158},
                                          {403, 4159}, {501, 4176}, {502, 4178}, {0xFFFF, 0}};
constexpr TMenuHelpEntry kEditorHelp[] = {
    {101, 4106}, {102, 4110}, {103, 4133}, {104, 4134}, {105, 4180}, {106, 4181}, {107, 4076},
    {201, 4162}, {202, 4126}, {203, 4060}, {204, 4059}, {205, 4114}, {206, 4151}, {301, 4085},
    {302, 4128}, {303, 4086}, {304, 4093}, {401, 4055}, {402, 4088}, {403, 4159}, {404, 4168},
    {405, 4169}, {501, 4176}, {502, 4178}, {0xFFFF, 0}};

// Holds what differs between the two frames, so that one MakeFrame serves both. positionKey has to
// equal the key that CleanupWindow passes to WriteWindowPosition. panes is one more than the
// number of texts UpdateStatus writes, because those start at pane 1: five panes for the viewer's
// four texts, seven for the editor's six.
struct TFrameLayout {
    uint16_t help, menu, icon;
    const char* positionKey;
    const TMenuHelpEntry* menuHelp;
    const TBarButton* buttons;
    size_t buttonCount;
    int panes;
};

constexpr TFrameLayout kViewerFrame{
    4004, 102, 104, "Viewer", kViewerHelp, kViewerButtons, std::size(kViewerButtons), 5};
constexpr TFrameLayout kEditorFrame{
    4007, 103, 105, "Editor", kEditorHelp, kEditorButtons, std::size(kEditorButtons), 7};

// The frame around a viewer or an editor: menu, tool bar at the top, status bar at the
// bottom; created, shown and given the focus.
void MakeFrame(TWindow* parent, TWindow* client, const TFrameLayout& l, TStatusBar*& bar) {
    auto* frame = new TDecoratedHelpFrame(parent, "", client, l.help);
    frame->AssignMenu(l.menu);
    frame->SetMenuHelpTable(l.menuHelp);
    auto* tools = new TControlBar(frame);
    for (size_t i = 0; i < l.buttonCount; ++i) {
        if (l.buttons[i].bitmap)
            tools->Insert(new TButtonGadget(l.buttons[i].bitmap, l.buttons[i].command));
        else
            tools->Insert(new TSeparatorGadget(6));
    }
    frame->Insert(*tools, TDecoratedFrame::Top);
    // bar refers to the client's own StatusBar member. It is filled before Create, so a caret
    // message that arrives while the windows are being made already finds the bar; UpdateStatus
    // ignores messages as long as it is null.
    bar = new TStatusBar(frame);
    for (int i = 0; i < l.panes; ++i)
        bar->Insert(new TTextGadget(i, 10));
    frame->Insert(*bar, TDecoratedFrame::Bottom);
    // The stored place is applied ahead of Create, so the window need not move after it has
    // appeared.
    ReadWindowPosition(*frame, l.positionKey, 0, 0, 0, 0);
    frame->SetIcon(l.icon);
    frame->Create();
    frame->Show(SW_SHOW);
    // The new window is where the user works next.
    client->SetFocus();
}

// Prints a printout through the program's printer, the print dialog first.
void PrintLines(TWindow* w, TPrintout& printout) {
    // Without a printer object the command does nothing. The frame owns the dialog if there is
    // one, otherwise the control itself does.
    if (Printer())
        Printer()->Print(w->Parent() ? w->Parent() : w, printout, true);
}

void PrintSetup(TWindow* w) {
    if (Printer())
        Printer()->Setup(w->Parent() ? w->Parent() : w);
}

// A missing key reads as "no", and whatever is not "yes" in capitals or small letters is false, so
// a damaged entry switches its option off.
bool YesSetting(const char* section, const char* key) {
    char buf[16];
    GetPrivateProfileString(section, key, "no", buf, sizeof buf, ProgramIniPath().c_str());
    return hostfs::EqualsIgnoringCase(buf, "yes");
}

void WriteSetting(const char* section, const char* key, const std::string& value) {
    WritePrivateProfileString(section, key, value.c_str(), ProgramIniPath().c_str());
}

bool AskNumber(TWindow* w, int32_t help, uint16_t caption, const std::string& prompt, int32_t lo,
               int32_t hi, int32_t& value) {
    // value carries the current number in and the chosen one out. Callers use it only after true,
    // so a cancelled dialog changes nothing.
    return ExecDialog(new TNumericDialog(w, help, LoadResString(caption), prompt.c_str(), lo, hi,
                                         &value)) == IDOK;
}

// Goto Line: the caret to a line between 1 and the control's line count.
template <class T> void GotoLine(T& c) {
    // GetCaretPos returns the line and delivers the column through its argument; only the line is
    // wanted here, as the number the dialog starts with.
    int column = 0;
    // A count below 1 is raised to 1, so the range never ends before it begins. The upper end is
    // also held to INT32_MAX, because the dialog works with 32-bit numbers: 3,000,000,000 lines
    // would offer 1 to 2,147,483,647.
    const int64_t max = std::max<int64_t>(c.GetLineCount(), 1);
    int32_t value = int32_t(c.GetCaretPos(column));
    const int32_t hi = int32_t(std::min<int64_t>(max, INT32_MAX));
    if (AskNumber(&c, 531, kStrGotoLine, Printf(kStrLinePrompt, hi), 1, hi, value))
        c.SetCaretPos(value, 1);
}

// Tab Size: 2 to 20.
template <class T> void AskTabSize(T& c) {
    int32_t value = c.GetTabSize();
    if (AskNumber(&c, 554, kStrTabSize, LoadResString(kStrTabPrompt), 2, 20, value))
        c.SetTabSize(value);
}

// Puts the current number into the menu item's own text whenever the enabler runs, so a changed
// tab size or wrap column shows up there. The value is passed as an int and the format has to ask
// for one, since nothing is widened here as it is in Printf.
void SetItemNumber(TCommandEnabler& ce, uint16_t format, int value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, LoadResString(format), value);
    ce.SetText(buf);
}

// The message holds at most 199 characters, so a very long search text is cut in it.
std::string NotFoundText(const char* text) {
    char buf[200];
    std::snprintf(buf, sizeof buf, LoadResString(kStrNotFound), text);
    return buf;
}

// Shows a modeless dialog made once; the later commands give it the focus.
template <class D> void ShowDialog(D* dialog) {
    // Create runs only while there is no window, so repeating the command returns to the open
    // dialog and what was typed there.
    if (!dialog->GetHandle())
        dialog->Create();
    dialog->Show(SW_SHOW);
    dialog->SetFocus();
}

} // namespace

// The control's present font serves as default twice: as the text returned for a missing key and
// as the start values for sscanf, which leaves unread fields alone. A stored "-13,0,1" sets
// height, width and italic and keeps the present underline and weight. The width is held in
// width_, beside the font spec, so that Write can store it again.
void TTextFontSetting::Read(const char* section, TRukTextControl& control) {
    const std::string ini = ProgramIniPath();
    TFontSpec spec = control.FontSpec();
    char face[32];
    GetPrivateProfileString(section, "font", spec.face.c_str(), face, sizeof face, ini.c_str());
    char current[80];
    std::snprintf(current, sizeof current, "%i,%i,%i,%i,%i", spec.height, width_,
                  spec.italic ? 1 : 0, spec.underline ? 1 : 0, spec.weight);
    char values[80];
    GetPrivateProfileString(section, "font settings", current, values, sizeof values, ini.c_str());
    int height = spec.height, width = width_, italic = spec.italic, underline = spec.underline,
        weight = spec.weight;
    std::sscanf(values, "%i,%i,%i,%i,%i", &height, &width, &italic, &underline, &weight);
    spec.face = face;
    spec.height = height;
    // The stored height is in pixels, so no point size may remain beside it.
    spec.pointSize = 0;
    spec.italic = italic != 0;
    spec.underline = underline != 0;
    spec.weight = weight;
    width_ = width;
    control.SetFontSpec(spec);
}

void TTextFontSetting::Write(const char* section, const TRukTextControl& control) const {
    const TFontSpec& spec = control.FontSpec();
    char values[80];
    // The order has to match the scan in Read: height, width, italic, underline, weight. A field
    // added or moved here needs the same change there.
    std::snprintf(values, sizeof values, "%i,%i,%i,%i,%i", spec.height, width_, spec.italic ? 1 : 0,
                  spec.underline ? 1 : 0, spec.weight);
    WriteSetting(section, "font", spec.face);
    WriteSetting(section, "font settings", values);
}

// Cancel leaves both the control and width_ as they were. A chosen font shows at once, but it
// reaches the ini file only when CleanupWindow calls Write.
bool TTextFontSetting::Choose(TWindow* parent, TRukTextControl& control) {
    TChooseFontDialog::TData data;
    data.Flags = TChooseFontDialog::CF_SCREENFONTS | TChooseFontDialog::CF_FIXEDPITCHONLY;
    data.LogFont = control.FontSpec();
    if (TBorChooseFontDialog(parent, data, nullptr).Execute() != IDOK)
        return false;
    // The height in pixels is what the settings keep and a new window reads back.
    data.LogFont.pointSize = 0;
    // A width read from the ini file belonged to the former font and is not carried over to the
    // new one.
    width_ = 0;
    control.SetFontSpec(data.LogFont);
    return true;
}

bool StartOutsideProgram(TWindow* parent, const std::string& program, const std::string& file) {
    // StartProgram returns 0 or an errno value. The user is told of a failure here, so a caller
    // may ignore the result, as OpenViewer and OpenEditor do.
    if (int e = hostproc::StartProgram({program, file})) {
        ReportError(parent, kStrCannotStart, program, e);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Viewer

// clang-format off
DEFINE_RESPONSE_TABLE1(TMyTextFileViewer, TFileViewer)
    EV_COMMAND(102, CmOpen),
    EV_COMMAND(107, CmExit),
    EV_COMMAND(204, CmCopy),
    EV_COMMAND_ENABLE(204, CeCopy),
    EV_COMMAND(206, CmSelectAll),
    EV_COMMAND(304, CmGotoLine),
    EV_COMMAND(406, CmHexMode),
    EV_COMMAND_ENABLE(406, CeHexMode),
    EV_COMMAND(407, CmTabExpansion),
    EV_COMMAND_ENABLE(407, CeTabExpansion),
    EV_COMMAND(301, CmFind),
    EV_COMMAND(303, CmFindAgain),
    EV_COMMAND_ENABLE(303, CeFindAgain),
    EV_COMMAND(403, CmTabSize),
    EV_COMMAND_ENABLE(403, CeTabSize),
    EV_COMMAND(105, CmPrint),
    EV_COMMAND(106, CmPrintSetup),
    EV_COMMAND(402, CmFont),
    EV_COMMAND(501, CmHelpContents),
    EV_COMMAND(502, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TMyTextFileViewer::TMyTextFileViewer(const std::string& fileName)
    : TFileViewer(nullptr, 999, fileName) {}

// The window owns its find dialog. If Find was never used the pointer is null, and deleting that
// does nothing.
TMyTextFileViewer::~TMyTextFileViewer() {
    delete findDialog_;
}

void TMyTextFileViewer::CmFind() {
    // The dialog is made at the first command and then kept until the window object is destroyed.
    if (!findDialog_)
        findDialog_ = new TViewFindDialog(this, *this, find_);
    ShowDialog(findDialog_);
}

void TMyTextFileViewer::CmFindAgain() {
    FindNext();
}

void TMyTextFileViewer::CeFindAgain(TCommandEnabler& ce) {
    // Find Again needs a text in find_, not an open dialog.
    ce.Enable(find_.text[0] != 0);
}

void TMyTextFileViewer::CmTabSize() {
    AskTabSize(*this);
}

void TMyTextFileViewer::CeTabSize(TCommandEnabler& ce) {
    SetItemNumber(ce, kStrTabItem, GetTabSize());
}

// Both Find Again and the dialog's button end up here. With an empty text no search starts, so no
// SearchDone is to be expected either.
void TMyTextFileViewer::FindNext() {
    if (!find_.text[0])
        return;
    uint8_t flags = 0;
    if (find_.caseSensitive)
        flags |= kFindCase;
    if (find_.backward)
        flags |= kFindBackward;
    // The search runs in idle slices and reports at its end.
    Search(find_.text, flags);
}

// Comes at the end of a search that FindNext started, by which time the command itself has long
// returned. A hit needs no message.
void TMyTextFileViewer::SearchDone(bool found) {
    if (!found)
        NotFound();
}

void TMyTextFileViewer::NotFound() {
    ShowFindStatus(this, findDialog_, NotFoundText(find_.text).c_str(), MB_ICONINFORMATION);
}

// The viewer can only search, so the number that tells the editor what to do is ignored.
void TMyTextFileViewer::FindFromDialog(int) {
    FindNext();
}

// The base class sets up first, because the options below act on a control that has to be in
// place.
void TMyTextFileViewer::SetupWindow() {
    TFileViewer::SetupWindow();
    SetFrameCaption();
    SetHexMode(YesSetting("viewer", "hex"));
    // The tab flag is taken out first and put back only for "yes", so the ini file decides about
    // it while the other style bits stay as they are.
    uint32_t style = ControlStyle() & ~kRukViewerTabs;
    SetControlStyle(YesSetting("viewer", "tab expansion") ? style | kRukViewerTabs : style);
    SetTabSize(GetPrivateProfileInt("viewer", "tab size", 8, ProgramIniPath().c_str()));
    font_.Read("viewer", *this);
    // Posted rather than sent, so the line count is handled after the setup is over and messages
    // are being taken from the queue again.
    PostMessage(kRukLineRange, 0, LPARAM(GetLineCount()));
}

// Writes the options before the base class cleans up, while the control can still be asked for
// them. All viewers share one section, so the one closed last decides what the next one starts
// with.
void TMyTextFileViewer::CleanupWindow() {
    WriteSetting("viewer", "hex", HexMode() ? "yes" : "no");
    WriteSetting("viewer", "tab expansion", ControlStyle() & kRukViewerTabs ? "yes" : "no");
    WriteSetting("viewer", "tab size", std::to_string(GetTabSize()));
    font_.Write("viewer", *this);
    if (Parent())
        WriteWindowPosition(*Parent(), "Viewer");
    TFileViewer::CleanupWindow();
}

void TMyTextFileViewer::SetFrameCaption() {
    // Without a frame or a file name the caption stays as it is. Text beyond 599 characters is
    // cut.
    if (Parent() && !FileName().empty()) {
        char buf[600];
        std::snprintf(buf, sizeof buf, LoadResString(kStrViewerCaption), FileName().c_str());
        Parent()->SetCaption(buf);
    }
}

// Open returns 0 or an errno value. After a failure the user has been told, and the caption and
// line range are not touched. After a success the range is announced again, since the new file has
// its own line count.
bool TMyTextFileViewer::OpenReported(const std::string& name) {
    if (int e = Open(name)) {
        ReportError(this, kStrCannotOpen, name, e);
        return false;
    }
    PostMessage(kRukLineRange, 0, LPARAM(GetLineCount()));
    SetFrameCaption();
    return true;
}

// Writes line, column, line total and file size to panes 1 to 4. A pane the bar does not have is
// passed over.
void TMyTextFileViewer::UpdateStatus(int column, int64_t line) {
    if (!StatusBar)
        return;
    const std::string texts[] = {Printf(kStrLine, line), Printf(kStrCol, column),
                                 Printf(kStrTotal, GetLineCount()),
                                 Printf(kStrBytes, Index().FileSize())};
    for (int i = 0; i < 4; ++i)
        if (TTextGadget* g = StatusBar->Pane(i + 1))
            g->SetText(texts[i]);
}

LRESULT TMyTextFileViewer::WindowProc(TMessage& m) {
    // The column travels in wParam and the line in lParam.
    if (m.msg == kRukCaretChanged) {
        UpdateStatus(int(m.wParam), int64_t(m.lParam));
        return 0;
    }
    // Here lParam points to the file name as plain characters, unlike the Windows message, which
    // carries a drop handle in wParam. A message without a name goes on to the base class.
    if (m.msg == WM_DROPFILES && m.lParam) {
        OpenReported(reinterpret_cast<const char*>(m.lParam));
        return 0;
    }
    return TFileViewer::WindowProc(m);
}

void TMyTextFileViewer::CmOpen() {
    // OFN_NOCHANGEDIR keeps browsing from moving the program's current directory. The chosen file
    // replaces the one shown in this same window.
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrAllFiles));
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrViewFile))) == IDOK)
        OpenReported(data.FileName);
}
void TMyTextFileViewer::CmExit() {
    // Closing goes through the frame, so the menu and bars go together with the control.
    if (Parent())
        Parent()->CloseWindow();
}
void TMyTextFileViewer::CmCopy() {
    Copy();
}
void TMyTextFileViewer::CeCopy(TCommandEnabler& ce) {
    TRukSelection s;
    ce.Enable(GetSelection(s));
}
void TMyTextFileViewer::CmSelectAll() {
    SetSelection({1, 1, GetLineCount(), 1}, false);
}
void TMyTextFileViewer::CmGotoLine() {
    GotoLine(*this);
}
void TMyTextFileViewer::CmHexMode() {
    SetHexMode(!HexMode());
}
void TMyTextFileViewer::CeHexMode(TCommandEnabler& ce) {
    ce.SetCheck(HexMode() ? 1 : 0);
}
void TMyTextFileViewer::CmTabExpansion() {
    // The exclusive or flips the tab bit alone; CleanupWindow later stores the result.
    SetControlStyle(ControlStyle() ^ kRukViewerTabs);
}
void TMyTextFileViewer::CeTabExpansion(TCommandEnabler& ce) {
    ce.SetCheck(ControlStyle() & kRukViewerTabs ? 1 : 0);
}
void TMyTextFileViewer::CmPrint() {
    // The printout lives only as long as this call, so Print has to be finished with it when it
    // returns.
    TFileViewerPrintout printout(*this);
    PrintLines(this, printout);
}
void TMyTextFileViewer::CmPrintSetup() {
    PrintSetup(this);
}
void TMyTextFileViewer::CmFont() {
    font_.Choose(this, *this);
}
void TMyTextFileViewer::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}
void TMyTextFileViewer::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

// Null means that the outside program was tried, even if it failed to start, for which
// StartOutsideProgram has shown the message. The built-in viewer is used when forceInternal is
// set, when the outside one is switched off, or when it is switched on but no program is entered.
TMyTextFileViewer* OpenViewer(TWindow* parent, const std::string& fileName, bool forceInternal) {
    const TZevlinConfig& c = Settings().Config;
    const std::string program = OutsideProgram(c.ViewerPath, c.ViewerName);
    if (!forceInternal && c.ViewerExternal && !program.empty()) {
        StartOutsideProgram(parent, program, fileName);
        return nullptr;
    }
    auto* viewer = new TMyTextFileViewer(fileName);
    MakeFrame(parent, viewer, kViewerFrame, viewer->StatusBar);
    return viewer;
}

// ---------------------------------------------------------------------------------------
// Editor

// clang-format off
DEFINE_RESPONSE_TABLE1(TMyTextFileEditor, TTextFileEditor)
    EV_COMMAND(101, CmNew),
    EV_COMMAND(102, CmOpen),
    EV_COMMAND(103, CmSave),
    EV_COMMAND(104, CmSaveAs),
    EV_COMMAND(107, CmExit),
    EV_COMMAND(201, CmUndo),
    EV_COMMAND_ENABLE(201, CeUndo),
    EV_COMMAND(202, CmRedo),
    EV_COMMAND_ENABLE(202, CeRedo),
    EV_COMMAND(203, CmCut),
    EV_COMMAND_ENABLE(203, CeSelection),
    EV_COMMAND(204, CmCopy),
    EV_COMMAND_ENABLE(204, CeSelection),
    EV_COMMAND(205, CmPaste),
    EV_COMMAND_ENABLE(205, CePaste),
    EV_COMMAND(206, CmSelectAll),
    EV_COMMAND(304, CmGotoLine),
    EV_COMMAND(401, CmAutoIndent),
    EV_COMMAND_ENABLE(401, CeAutoIndent),
    EV_COMMAND(404, CmWordWrap),
    EV_COMMAND_ENABLE(404, CeWordWrap),
    EV_COMMAND(301, CmFind),
    EV_COMMAND(302, CmReplace),
    EV_COMMAND(303, CmFindAgain),
    EV_COMMAND_ENABLE(303, CeFindAgain),
    EV_COMMAND(403, CmTabSize),
    EV_COMMAND_ENABLE(403, CeTabSize),
    EV_COMMAND(405, CmWrapColumn),
    EV_COMMAND_ENABLE(405, CeWrapColumn),
    EV_COMMAND(105, CmPrint),
    EV_COMMAND(106, CmPrintSetup),
    EV_COMMAND(402, CmFont),
    EV_COMMAND(501, CmHelpContents),
    EV_COMMAND(502, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TMyTextFileEditor::TMyTextFileEditor(const std::string& fileName)
    : TTextFileEditor(nullptr, 999, fileName) {}

TMyTextFileEditor::~TMyTextFileEditor() {
    delete findDialog_;
}

void TMyTextFileEditor::OpenFindDialog(bool replace) {
    // A dialog of the other kind hands its settings over and goes.
    if (findDialog_ && findDialog_->ReplaceMode() != replace) {
        // Store can take the fields only from a dialog that has a window. It has to run before the
        // delete, since the dialog made below starts from find_.
        if (findDialog_->GetHandle())
            findDialog_->Store();
        delete findDialog_;
        findDialog_ = nullptr;
    }
    if (!findDialog_)
        findDialog_ = new TEditFindDialog(this, *this, find_, replace);
    ShowDialog(findDialog_);
}

void TMyTextFileEditor::CmFind() {
    OpenFindDialog(false);
}

void TMyTextFileEditor::CmReplace() {
    OpenFindDialog(true);
}

void TMyTextFileEditor::CmFindAgain() {
    // Repeats the last action, not just the search: after a replace it replaces again, with the
    // text and options now in find_.
    FindReplace(lastMode_);
}

void TMyTextFileEditor::CeFindAgain(TCommandEnabler& ce) {
    ce.Enable(find_.text[0] != 0);
}

void TMyTextFileEditor::CmTabSize() {
    AskTabSize(*this);
}

void TMyTextFileEditor::CeTabSize(TCommandEnabler& ce) {
    SetItemNumber(ce, kStrTabItem, GetTabSize());
}

void TMyTextFileEditor::CmWrapColumn() {
    int32_t value = GetWrapColumn();
    if (AskNumber(this, 557, kStrWrapColumn, LoadResString(kStrWrapPrompt), 5, 32767, value))
        SetWrapColumn(value);
}

// Only the item's text is set; whether word wrap is on makes no difference here.
void TMyTextFileEditor::CeWrapColumn(TCommandEnabler& ce) {
    SetItemNumber(ce, kStrWrapItem, GetWrapColumn());
}

// Mode 0 searches and the others replace, mode 2 with a count at the end. The mode itself forms
// the lowest bits of flags, so the kFind bits must stay clear of them: mode 2 with case
// sensitivity gives 2 | kFindCase.
void TMyTextFileEditor::FindReplace(int mode) {
    if (!find_.text[0])
        return;
    // Stored only once there is a text to look for, so an empty search does not change what Find
    // Again repeats.
    lastMode_ = mode;
    uint8_t flags = uint8_t(mode);
    if (find_.caseSensitive)
        flags |= kFindCase;
    if (find_.wholeWords)
        flags |= kFindWholeWord;
    if (find_.backward)
        flags |= kFindBackward;
    if (find_.selected)
        flags |= kFindSelected;
    if (find_.entireScope)
        flags |= kFindEntire;
    const int64_t result = mode == 0 ? SearchText(find_.text, flags)
                                     : ReplaceText(find_.text, find_.replacement, flags);
    // Unlike the viewer's search, this one has its result on return. -1 means that nothing was
    // found. A hit or a single replacement stays silent, and so does a mode 2 run with a count of
    // 0.
    if (result == -1) {
        ShowFindStatus(this, findDialog_, NotFoundText(find_.text).c_str(), MB_ICONEXCLAMATION);
    } else if (mode == 2 && result > 0) {
        ShowFindStatus(this, findDialog_, Printf(kStrReplaced, result).c_str(), MB_ICONINFORMATION);
    }
}

void TMyTextFileEditor::SetupWindow() {
    TTextFileEditor::SetupWindow();
    // A name that does not exist gives an empty text under that name.
    if (SetupError() && SetupError() != ENOENT)
        ReportError(this, kStrCannotOpen, FileName(), SetupError());
    // With a new ini file the editor starts with tabs of 8, a wrap column of 80, and both auto
    // indent and word wrap off.
    const std::string ini = ProgramIniPath();
    SetTabSize(GetPrivateProfileInt("editor", "tab size", 8, ini.c_str()));
    // The column is set before word wrap is switched on, so wrapping begins at the stored width.
    SetWrapColumn(GetPrivateProfileInt("editor", "wrap column", 80, ini.c_str()));
    const uint32_t style = ControlStyle() & ~kRukEditorAutoIndent;
    SetControlStyle(YesSetting("editor", "autoindent") ? style | kRukEditorAutoIndent : style);
    SetWordWrap(YesSetting("editor", "wordwrap"));
    font_.Read("editor", *this);
    SetFrameCaption();
}

// Mirrors SetupWindow key for key, so a new option needs a line in both. The text itself is not
// saved here; that question belongs to CanClose.
void TMyTextFileEditor::CleanupWindow() {
    WriteSetting("editor", "tab size", std::to_string(GetTabSize()));
    WriteSetting("editor", "wrap column", std::to_string(GetWrapColumn()));
    WriteSetting("editor", "autoindent", ControlStyle() & kRukEditorAutoIndent ? "yes" : "no");
    WriteSetting("editor", "wordwrap", GetWordWrap() ? "yes" : "no");
    font_.Write("editor", *this);
    if (Parent())
        WriteWindowPosition(*Parent(), "Editor");
    TTextFileEditor::CleanupWindow();
}

// Unlike the viewer's caption, this one is also set when the file name is empty.
void TMyTextFileEditor::SetFrameCaption() {
    if (!Parent())
        return;
    char buf[600];
    std::snprintf(buf, sizeof buf, LoadResString(kStrEditorCaption), FileName().c_str());
    Parent()->SetCaption(buf);
}

// Fills panes 1 to 6. The modified pane gets a blank when the text is unchanged, which wipes out
// the earlier mark.
void TMyTextFileEditor::UpdateStatus(int column, int64_t line) {
    if (!StatusBar)
        return;
    const std::string texts[] = {Printf(kStrLine, line),
                                 Printf(kStrCol, column),
                                 Printf(kStrTotal, GetLineCount()),
                                 Printf(kStrBytes, GetTextLength()),
                                 IsModified() ? LoadResString(kStrModified) : " ",
                                 LoadResString(IsInsertMode() ? kStrInsert : kStrOvertype)};
    for (int i = 0; i < 6; ++i)
        if (TTextGadget* g = StatusBar->Pane(i + 1))
            g->SetText(texts[i]);
}

LRESULT TMyTextFileEditor::WindowProc(TMessage& m) {
    if (m.msg == kRukCaretChanged) {
        UpdateStatus(int(m.wParam), int64_t(m.lParam));
        return 0;
    }
    if (m.msg == WM_DROPFILES && m.lParam) {
        // The dropped file takes the place of the present text, so CanClose may save it or refuse
        // first. The message counts as handled either way.
        if (CanClose())
            OpenReported(reinterpret_cast<const char*>(m.lParam));
        return 0;
    }
    // With InternationalKeys set, a typed character is converted to the OEM character set before
    // the base class sees it. The cast hands over only the low byte.
    if (m.msg == WM_CHAR && Settings().Config.InternationalKeys)
        m.wParam = AnsiToOemChar(uint8_t(m.wParam));
    return TTextFileEditor::WindowProc(m);
}

// Does not ask about unsaved changes; callers have to go through CanClose first, as CmOpen and the
// drop handling do.
bool TMyTextFileEditor::OpenReported(const std::string& name) {
    if (int e = Open(name)) {
        ReportError(this, kStrCannotOpen, name, e);
        return false;
    }
    SetFrameCaption();
    return true;
}

// False comes after the user has been told, so callers only need to stay open or restore the
// former name.
bool TMyTextFileEditor::SaveFile(bool makeBackup) {
    if (int e = Save(makeBackup, true)) {
        ReportError(this, kStrCannotSave, FileName(), e);
        return false;
    }
    return true;
}

bool TMyTextFileEditor::SaveAs() {
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrTextFiles));
    data.FileName = FileName();
    // Answering No to the question about an existing file shows the dialog again, with the chosen
    // name still in data. Cancel in either box gives up the save.
    for (;;) {
        if (ExecDialog(new TBorFileSaveDialog(this, data, LoadResString(kStrSaveAs))) != IDOK)
            return false;
        // Another existing file (not this one under another spelling) is asked about.
        if (hostfs::FileExists(data.FileName) && !SameFile(data.FileName, FileName())) {
            const int answer =
                ShowMessageBox(this, FormatResString(kStrExists, data.FileName).c_str(),
                               LoadResString(kStrWarning), MB_YESNOCANCEL | MB_ICONQUESTION);
            if (answer == IDCANCEL)
                return false;
            if (answer == IDNO)
                continue;
        }
        break;
    }
    // Saving writes to the control's current name, so the new one has to be set first. If that
    // fails the old name returns, and a later Save does not go to the file that could not be
    // written.
    const std::string old = FileName();
    SetFileName(data.FileName);
    if (!SaveFile(false)) {
        SetFileName(old);
        return false;
    }
    SetFrameCaption();
    return true;
}

// True means that the present text may be given up, which New, Open and a dropped file ask as well
// as closing. Unchanged text passes without a question, No discards the changes, and Cancel or a
// failed save keeps everything as it is.
bool TMyTextFileEditor::CanClose() {
    if (!IsModified())
        return true;
    TWindow* owner = Parent() ? Parent() : this;
    const int answer =
        ShowMessageBox(owner, LoadResString(kStrSaveChanges), LoadResString(kStrFileModified),
                       MB_YESNOCANCEL | MB_ICONQUESTION);
    if (answer == IDCANCEL)
        return false;
    if (answer == IDNO)
        return true;
    // Yes closes only once the text is saved.
    return FileName().empty() ? SaveAs() : SaveFile(false);
}

void TMyTextFileEditor::CmNew() {
    if (CanClose()) {
        New("");
        SetFrameCaption();
    }
}
void TMyTextFileEditor::CmOpen() {
    TOpenSaveDialog::TData data(OFN_HIDEREADONLY | OFN_NOCHANGEDIR, LoadResString(kStrTextFiles));
    // The file dialog comes before CanClose, so someone who cancels it is never asked about
    // saving.
    if (ExecDialog(new TBorFileOpenDialog(this, data, LoadResString(kStrEditFile))) != IDOK ||
        !CanClose())
        return;
    // A name with no file behind it starts a new text under that name instead of reporting an
    // error.
    if (hostfs::FileExists(data.FileName)) {
        OpenReported(data.FileName);
    } else {
        New(data.FileName);
        SetFrameCaption();
    }
}
void TMyTextFileEditor::CmSave() {
    // A text without a name has nowhere to be written yet, so Save As asks for one.
    if (FileName().empty())
        SaveAs();
    else
        SaveFile(false);
}
void TMyTextFileEditor::CmSaveAs() {
    SaveAs();
}
void TMyTextFileEditor::CmExit() {
    if (Parent())
        Parent()->CloseWindow();
}
void TMyTextFileEditor::CmUndo() {
    Undo();
}
void TMyTextFileEditor::CmRedo() {
    Redo();
}
void TMyTextFileEditor::CmCut() {
    Cut();
}
void TMyTextFileEditor::CmCopy() {
    Copy();
}
void TMyTextFileEditor::CmPaste() {
    Paste();
}
void TMyTextFileEditor::CmSelectAll() {
    SetSelection({1, 1, GetLineCount(), 1}, false);
}
void TMyTextFileEditor::CmGotoLine() {
    GotoLine(*this);
}
void TMyTextFileEditor::CmAutoIndent() {
    SetControlStyle(ControlStyle() ^ kRukEditorAutoIndent);
}
void TMyTextFileEditor::CmWordWrap() {
    SetWordWrap(!GetWordWrap());
}
void TMyTextFileEditor::CeUndo(TCommandEnabler& ce) {
    ce.Enable(CanUndo());
}
void TMyTextFileEditor::CeRedo(TCommandEnabler& ce) {
    ce.Enable(CanRedo());
}
void TMyTextFileEditor::CeSelection(TCommandEnabler& ce) {
    // Serves both Cut and Copy. The selection's ends are not used, only whether there is one.
    TRukSelection s;
    ce.Enable(GetSelection(s));
}
void TMyTextFileEditor::CePaste(TCommandEnabler& ce) {
    ce.Enable(ClipboardHasText());
}
void TMyTextFileEditor::CeAutoIndent(TCommandEnabler& ce) {
    ce.SetCheck(ControlStyle() & kRukEditorAutoIndent ? 1 : 0);
}
void TMyTextFileEditor::CeWordWrap(TCommandEnabler& ce) {
    ce.SetCheck(GetWordWrap() ? 1 : 0);
}
void TMyTextFileEditor::CmPrint() {
    // The lines come from the control and not from the file, so changes not yet saved are printed
    // too.
    TEditorPrintout printout(*this, FileName().c_str());
    PrintLines(this, printout);
}
void TMyTextFileEditor::CmPrintSetup() {
    PrintSetup(this);
}
void TMyTextFileEditor::CmFont() {
    font_.Choose(this, *this);
}
void TMyTextFileEditor::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}
void TMyTextFileEditor::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

// Follows the same choice as OpenViewer. A caller that wants to go on working with the control has
// to check for null first.
TMyTextFileEditor* OpenEditor(TWindow* parent, const std::string& fileName, bool forceInternal) {
    const TZevlinConfig& c = Settings().Config;
    const std::string program = OutsideProgram(c.EditorPath, c.EditorName);
    if (!forceInternal && c.EditorExternal && !program.empty()) {
        StartOutsideProgram(parent, program, fileName);
        return nullptr;
    }
    auto* editor = new TMyTextFileEditor(fileName);
    MakeFrame(parent, editor, kEditorFrame, editor->StatusBar);
    return editor;
}

// ---------------------------------------------------------------------------------------
// Main menu commands

namespace {

// Goes up one level at most: an owner without a parent stands for itself, and null stays null.
TWindow* MainFrameWindow(TWindow* owner) {
    return owner && owner->Parent() ? owner->Parent() : owner;
}

// name goes in as the proposed file and is overwritten only on OK.
bool ChooseFile(TWindow* owner, uint32_t flags, uint16_t filter, const std::string& folder,
                const char* ext, uint16_t title, std::string& name) {
    TOpenSaveDialog::TData data(flags, LoadResString(filter), nullptr, folder.c_str(), ext);
    data.FileName = name;
    if (ExecDialog(new TBorFileOpenDialog(owner, data, LoadResString(title))) != IDOK)
        return false;
    name = data.FileName;
    return true;
}

} // namespace

void CmViewAFile(TWindow* owner) {
    std::string name;
    if (ChooseFile(owner, OFN_NOCHANGEDIR | OFN_HIDEREADONLY, kStrAllFiles,
                   FieldString(Settings().Config.ViewerPath), nullptr, kStrViewFile, name))
        OpenViewer(MainFrameWindow(owner), name, false);
}

void CmEditAFile(TWindow* owner) {
    // OFN_FILEMUSTEXIST is left out, so a name that does not exist yet can be entered and edited
    // as a new file.
    std::string name;
    if (ChooseFile(owner, OFN_NOCHANGEDIR | OFN_HIDEREADONLY, kStrAllFiles,
                   FieldString(Settings().Config.EditorPath), nullptr, kStrEditFile, name))
        OpenEditor(MainFrameWindow(owner), name, false);
}

void CmViewLogFile(TWindow* owner) {
    // The configured path is split: for logs/today.txt the dialog opens in logs and proposes
    // today.txt. A log has to exist to be viewed, hence OFN_FILEMUSTEXIST.
    const std::string log = FieldString(Settings().Config.LogFile);
    std::string name = hostfs::FileNamePart(log);
    if (ChooseFile(owner, OFN_FILEMUSTEXIST | OFN_NOCHANGEDIR | OFN_HIDEREADONLY, 406,
                   hostfs::DirectoryPart(log), nullptr, 526, name))
        OpenViewer(MainFrameWindow(owner), name, false);
}

void CmEditScriptFile(TWindow* owner) {
    // "scr" is the default extension, so a name typed as login is taken as login.scr.
    std::string name;
    if (ChooseFile(owner, OFN_HIDEREADONLY | OFN_NOCHANGEDIR, 403,
                   FieldString(Settings().Config.ScriptDir), "scr", 507, name))
        OpenEditor(MainFrameWindow(owner), name, false);
}

// Line and column count from 1. The caret can be placed right away, because MakeFrame has created
// the window by the time OpenEditor returns. With an outside editor the result is null and the
// position is not passed on.
TMyTextFileEditor* OpenEditorAt(const std::string& file, int64_t line, int column) {
    TWindow* main = TerminalWindow();
    TMyTextFileEditor* editor = OpenEditor(MainFrameWindow(main), file, false);
    if (editor)
        editor->SetCaretPos(line, column);
    return editor;
}
