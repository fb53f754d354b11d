/*
 * Shows the debugger's model as an MDI frame with a source pane, made of a marker margin and a
 * text viewer, and a watch pane. The frame is itself the TScriptDebugger: menu commands handled by
 * the client set a step, a depth target or a wait request on it, and most then call Resume. In the
 * other direction a stop arrives through ShowLocation, which moves the marker and caret, while
 * variable changes and routine exits go on to the watch list. The panes are made in the client's
 * SetupWindow, so the frame tests for them before use.
 */
#include "script/runtime/script_debugger_window.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <utility>

#include "app/dialog_base.h"
#include "app/res_strings.h"
#include "app/window_position.h"
#include "platform/ui/dc.h"
#include "platform/ui/dialog.h"
#include "platform/ui/gadgets.h"
#include "script/runtime/script_executor.h"

namespace {

constexpr uint16_t kStrSource = 514;
constexpr uint16_t kStrWatch = 515;
constexpr uint16_t kStrScriptDebugger = 516;
constexpr uint16_t kStrQuestion = 506;
constexpr uint16_t kStrInInput = 812;
constexpr uint16_t kStrInWaitFor = 813;
constexpr uint16_t kStrNoDebugInfo = 9781;
constexpr uint16_t kMenu = 106;
constexpr uint16_t kAccelerators = 9780;
constexpr uint16_t kHelpContext = 4183;
constexpr uint16_t kBitmapCurrentLine = 119;
constexpr uint16_t kBitmapBreakpoint = 144;
constexpr uint16_t kWatchDialog = 156;
constexpr int kWatchCombo = 101;
constexpr int kMarkSize = 10;
constexpr int kWatchListId = 100;

// The cast is needed because isalnum is undefined for negative values, which a plain char above
// 127 may have.
bool IsWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0;
}

// FindVariable compares exactly, so a name from the source text or the dialog is put in upper case
// first: "total" is looked up as "TOTAL".
std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "Watch variable": a name typed or picked from the routine's and the main program's.
class TWatchDialog : public THelpDialog {
public:
    // The result is kept by reference, so the caller's string must outlive the dialog.
    TWatchDialog(TWindow* parent, std::vector<std::string> names, std::string& result)
        : THelpDialog(parent, kWatchDialog, kHelpContext), names_(std::move(names)),
          result_(result) {
        combo_ = new TComboBox(this, kWatchCombo, 33);
    }
    void SetupWindow() override {
        THelpDialog::SetupWindow();
        for (const std::string& n : names_)
            combo_->AddString(n.c_str());
    }
    bool CanClose() override {
        // The text is taken here, while the combo box still has its window. The caller uses it
        // when the dialog ends with OK.
        result_ = combo_->GetText();
        return THelpDialog::CanClose();
    }

private:
    TComboBox* combo_;
    std::vector<std::string> names_;
    std::string& result_;
};

} // namespace

// ---- the text file viewer ----

bool TTextFileViewer::Load(const std::string& fileName, const std::string& failureText) {
    if (!fileName.empty() && Open(fileName) == 0) {
        // GetLine prefers a message to the file, so an old one must go before the file's lines can
        // show.
        message_.clear();
        // A source is small: counted at once, Ctrl+End and the scroll bar reach its last
        // line, not the far end of a count not yet known.
        CountAllLines();
        return true;
    }
    ShowMessage(failureText);
    return false;
}

void TTextFileViewer::ShowMessage(const std::string& text) {
    message_ = text;
    // Before the window exists the text is just stored, and GetLine delivers it once painting
    // starts.
    if (IsCreated()) {
        SetLineCount(1);
        Invalidate(false);
    }
}

const char* TTextFileViewer::GetLine(int64_t line) {
    if (!message_.empty())
        return line == 1 ? message_.c_str() : "";
    return TFileViewer::GetLine(line);
}

// ---- the margin ----

TDebuggerSourceMargin::TDebuggerSourceMargin(TWindow* parent) : TWindow(parent) {
    Attr.W = kWidth;
}

void TDebuggerSourceMargin::GetWindowClass(TWindowClass& wc) {
    TWindow::GetWindowClass(wc);
    wc.background = TColorRef(0xC0C0C0); // the light grey stock brush
}

// The margin keeps the pointer and makes no copy, so a toggled breakpoint shows at the next paint.
// The vector belongs to the debugger's source record and must stay alive while it is set here;
// null means no marks.
void TDebuggerSourceMargin::SetBreakpoints(const std::vector<bool>* bits) {
    bits_ = bits;
    if (IsCreated())
        Invalidate();
}

int64_t TDebuggerSourceMargin::FirstVisible() const {
    return source_ && source_->IsCreated() ? source_->FirstVisibleLine() : 1;
}

// The line counts from 0, and -1 stands for none. A call with the same line still repaints when
// the view has scrolled, but the result tells just whether the line changed; ShowLocation moves
// the caret on that.
bool TDebuggerSourceMargin::SetCurrentLine(int line) {
    const int64_t first = FirstVisible();
    if (line == current_ && first == firstVisible_)
        return false;
    const bool changed = line != current_;
    current_ = line;
    firstVisible_ = first;
    if (IsCreated())
        Invalidate();
    return changed;
}

std::vector<int> TDebuggerSourceMargin::MarkedRows() const {
    std::vector<int> rows;
    if (!bits_)
        return rows;
    const int height = IsCreated() ? GetClientRect().Height() : 0;
    // The end is inclusive, so a row cut off at the bottom edge gets its mark too.
    for (int j = 0; j <= height / lineHeight_; ++j) {
        const int64_t i = FirstVisible() - 1 + j;
        if (i >= 0 && size_t(i) < bits_->size() && (*bits_)[size_t(i)])
            rows.push_back(j);
    }
    return rows;
}

void TDebuggerSourceMargin::Paint(TDC& dc, bool, TRect&) {
    const TRect r = GetClientRect();
    dc.SelectPen(TColorRef(0));
    dc.MoveTo(r.Width() - 1, 0);
    dc.LineTo(r.Width() - 1, r.Height());
    const int64_t first = FirstVisible();
    // Centres the mark in its row: a line height of 16 leaves 3 pixels above it.
    const int pad = (lineHeight_ - kMarkSize) / 2;
    if (current_ >= 0) {
        const int64_t y = (current_ - (first - 1)) * lineHeight_ + pad;
        if (y >= 0 && y < r.Height())
            dc.DrawBitmap(2, int(y), TBitmap::FromResource(kBitmapCurrentLine));
    }
    const TBitmap mark = TBitmap::FromResource(kBitmapBreakpoint);
    // At x 14 this mark stands clear of the 10 pixels from x 2 that the current-line mark takes,
    // so a line can show both.
    for (int j : MarkedRows())
        dc.DrawBitmap(14, j * lineHeight_ + pad, mark);
}

// ---- the source window ----

TDebuggerSourceWindow::TDebuggerSourceWindow(TWindow* parent, TScriptDebuggerWindow& debugger,
                                             TDebuggerSourceMargin& margin)
    : TTextFileViewer(parent, kId), debugger_(debugger), margin_(margin) {}

void TDebuggerSourceWindow::SetupWindow() {
    TTextFileViewer::SetupWindow();
    // The margin must know the height before it paints or counts rows, so it gets it ahead of the
    // first source.
    lineHeight_ = LinePixels();
    margin_.SetLineHeight(lineHeight_);
    ShowSource(0);
}

void TDebuggerSourceWindow::ShowSource(int16_t source) {
    const auto& sources = debugger_.Sources();
    if (source < 0 || size_t(source) >= sources.size()) {
        // Without a debug file there is nothing to show but why.
        ShowMessage(FormatResString(kStrNoDebugInfo, debugger_.DebugPath()));
        margin_.SetBreakpoints(nullptr);
        return;
    }
    const TScriptDebugger::TSourceRec& s = sources[size_t(source)];
    margin_.SetBreakpoints(&s.breakpoints);
    Load(s.fileName, FormatResString(kStrNoDebugInfo, s.fileName));
    // Set even when the file could not be loaded, so that ShowLocation does not try to load it
    // again at each stop in the same source.
    shown_ = source;
    // The old line number belongs to the previous source. Without the reset, a stop at the same
    // number in the new source would count as unchanged and leave the caret where it was.
    margin_.SetCurrentLine(-1);
}

void TDebuggerSourceWindow::ToggleAt(int y) {
    const int64_t line = FirstVisibleLine() + y / lineHeight_ - 1;
    // The upper limit keeps the cast to int16_t exact. The mark may land on a later line, the next
    // one that holds a statement.
    if (shown_ >= 0 && line >= 0 && line < 32768)
        debugger_.ToggleBreakpoint(shown_, int16_t(line));
    margin_.Invalidate();
}

std::string TDebuggerSourceWindow::LineText(int line) {
    // The argument counts from 0, GetLine from 1.
    const char* text = GetLine(line + 1);
    return text ? text : "";
}

LRESULT TDebuggerSourceWindow::WindowProc(TMessage& m) {
    if (m.msg == WM_RBUTTONDOWN) {
        // The coordinate is signed, hence the cast of the 16-bit half.
        ToggleAt(int16_t(HIWORD(m.lParam)));
        return 0;
    }
    // The base class handles the message first, so the caret and scroll position read below are
    // the new ones.
    const LRESULT r = TTextFileViewer::WindowProc(m);
    if (m.msg == kRukCaretChanged || m.msg == WM_MOUSEWHEEL || m.msg == WM_KEYDOWN ||
        m.msg == WM_SIZE || m.msg == WM_VSCROLL) {
        int column = 1;
        GetCaretPos(column);
        // Remembered for CmWatch, which takes the word at this column.
        caretColumn_ = column;
        margin_.SetCurrentLine(margin_.CurrentLine()); // the view may have scrolled
    }
    return r;
}

// ---- the watch list ----

TDebuggerWatchWindow::TDebuggerWatchWindow(TWindow* parent, TScriptDebugger& debugger)
    : TListBox(parent, kWatchListId, LBS_OWNERDRAWFIXED | LBS_NOINTEGRALHEIGHT | WS_VSCROLL,
               TRect(0, 0, 100, 100)),
      debugger_(debugger) {}

// The record is copied and its offset worked out once, now. A local variable's watch is thus tied
// to the call that is running, and its depth tells RoutineLeft when to drop it; other variables
// get depth 0 and stay.
void TDebuggerWatchWindow::AddWatch(const TScriptDebugger::TVariableRec& v) {
    TWatchInfo w;
    w.variable = v;
    w.offset = debugger_.WatchStorage(v);
    w.depth = v.location < 0 ? debugger_.CallDepth() : 0;
    // Row i of the list must be watches_[i], as DrawItem goes by the index. The list style has no
    // sorting, so appending to both keeps them in step.
    watches_.push_back(w);
    if (IsCreated())
        AddString(v.name.c_str());
}

std::string TDebuggerWatchWindow::ValueText(size_t i) const {
    return i < watches_.size() ? debugger_.WatchText(watches_[i].variable, watches_[i].offset)
                               : std::string();
}

void TDebuggerWatchWindow::VariableChanged(int32_t offset) {
    // A watch at offset 100 of size 4 answers to 100 through 103. A record has size 0 and is
    // treated as one byte. The first match is enough, since the repaint covers the whole list.
    for (const TWatchInfo& w : watches_)
        if (offset >= w.offset && offset < w.offset + std::max<int32_t>(1, w.variable.size)) {
            if (IsCreated())
                Invalidate(false);
            return;
        }
}

// The depth is the one after the return: when it falls to 2, watches added at depth 3 go.
void TDebuggerWatchWindow::RoutineLeft(int16_t depth) {
    bool removed = false;
    // Running backwards, an erase does not shift the entries still to be tested.
    for (size_t i = watches_.size(); i-- > 0;)
        if (watches_[i].depth > depth) {
            watches_.erase(watches_.begin() + std::ptrdiff_t(i));
            removed = true;
        }
    if (!removed || !IsCreated())
        return;
    // The rows are filled again from watches_, so that their indices match once more.
    ClearList();
    for (const TWatchInfo& w : watches_)
        AddString(w.variable.name.c_str());
}

void TDebuggerWatchWindow::DrawItem(DRAWITEMSTRUCT& item) {
    // For an empty list the system passes item -1, which as an unsigned number is beyond the size
    // and ends here.
    if (item.itemID >= watches_.size() || !item.hDC)
        return;
    TDC& dc = *item.hDC;
    const TRect& r = item.rcItem;
    const int half = r.left + r.Width() / 2;
    dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkColor(GetSysColor(COLOR_WINDOW));
    dc.FillRect(r, GetSysColor(COLOR_WINDOW));
    dc.TextOut(r.left, r.top, watches_[item.itemID].variable.name);
    // The value is read while drawing, so a repaint is enough to bring it up to date.
    dc.TextOut(half, r.top, ValueText(item.itemID));
}

// ---- the two children ----

TDebuggerSourcePane::TDebuggerSourcePane(TWindow* parent, TScriptDebuggerWindow& debugger)
    : TWindow(parent, LoadResString(kStrSource)) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CAPTION;
    // The margin is made first because the source window takes a reference to it; the margin then
    // gets its pointer back to the source window, from which it reads the scroll position.
    Margin = new TDebuggerSourceMargin(this);
    Source = new TDebuggerSourceWindow(this, debugger, *Margin);
    Margin->SetSourceWindow(Source);
}

LRESULT TDebuggerSourcePane::WindowProc(TMessage& m) {
    // The margin keeps its width and the source gets the rest, at least 0 when the pane is
    // narrower than the margin.
    if (m.msg == WM_SIZE) {
        const int w = LOWORD(m.lParam), h = HIWORD(m.lParam);
        Margin->MoveWindow(0, 0, TDebuggerSourceMargin::kWidth, h);
        Source->MoveWindow(TDebuggerSourceMargin::kWidth, 0,
                           std::max(0, w - TDebuggerSourceMargin::kWidth), h);
    }
    return TWindow::WindowProc(m);
}

TDebuggerWatchPane::TDebuggerWatchPane(TWindow* parent, TScriptDebugger& debugger)
    : TWindow(parent, LoadResString(kStrWatch)) {
    Attr.Style = WS_CHILD | WS_VISIBLE | WS_CAPTION;
    List = new TDebuggerWatchWindow(this, debugger);
}

LRESULT TDebuggerWatchPane::WindowProc(TMessage& m) {
    if (m.msg == WM_SIZE)
        List->MoveWindow(0, 0, LOWORD(m.lParam), HIWORD(m.lParam));
    return TWindow::WindowProc(m);
}

// ---- the client ----

// clang-format off
DEFINE_RESPONSE_TABLE1(TDebuggerClientWindow, TMDIClient)
    EV_COMMAND(100, CmStep),
    EV_COMMAND(101, CmJump),
    EV_COMMAND(102, CmReturn),
    EV_COMMAND(103, CmGo),
    EV_COMMAND(104, CmStop),
    EV_COMMAND(105, CmWatch),
    EV_COMMAND_ENABLE(100, CeStopped),
    EV_COMMAND_ENABLE(101, CeStopped),
    EV_COMMAND_ENABLE(102, CeStopped),
    EV_COMMAND_ENABLE(103, CeStopped),
    EV_COMMAND_ENABLE(104, CeRunning),
    EV_COMMAND(24362, CmTile),
    EV_COMMAND(24361, CmCascade),
    EV_COMMAND(24364, CmArrangeIcons),
    EV_COMMAND(110, CmHelpContents),
    EV_COMMAND(111, CmHelpOnHelp),
END_RESPONSE_TABLE;
// clang-format on

TDebuggerClientWindow::TDebuggerClientWindow(TScriptDebuggerWindow& frame) : frame_(frame) {}

void TDebuggerClientWindow::SetupWindow() {
    TMDIClient::SetupWindow();
    source_ = new TDebuggerSourcePane(this, frame_);
    watch_ = new TDebuggerWatchPane(this, frame_);
    // Before the frame is shown the client has no size of its own yet: the frame's place,
    // less its menu and tool bar, is what it will get.
    const TRect r = GetClientRect();
    const bool framePlaced = frame_.Attr.W != CW_USEDEFAULT && frame_.Attr.W > 0;
    // The lower limits of 200 and 150 keep both panes visible when the frame's size is tiny or not
    // known yet.
    const int w = std::max(200, framePlaced ? frame_.Attr.W : r.Width());
    const int h = std::max(150, framePlaced ? frame_.Attr.H - 60 : r.Height());
    const int half = w / 2;
    // By default the source takes the left half and the watches the right. The places are read
    // before Create, so the panes appear there at once.
    ReadWindowPosition(*source_, "ScriptDebuggerSource", 0, 0, half, h);
    ReadWindowPosition(*watch_, "ScriptDebuggerWatch", half, 0, 2 * half, h);
    source_->Create();
    watch_->Create();
    AddChild(*source_, true);
    AddChild(*watch_, true);
}

void TDebuggerClientWindow::Destroy(int retVal) {
    // The places are taken while the children still have their windows.
    for (auto [child, key] : {std::pair<TWindow*, const char*>{source_, "ScriptDebuggerSource"},
                              {watch_, "ScriptDebuggerWatch"}})
        if (child && !ChildRect(*child).IsEmpty())
            WriteWindowPosition(key, ChildRect(*child), false);
    TMDIClient::Destroy(retVal);
}

void TDebuggerClientWindow::ResumeScript() {
    frame_.Resume();
}

// Resume lets the current statement go, and the step then stops the script at the next one, in
// whatever routine that is.
void TDebuggerClientWindow::CmStep() {
    frame_.SetStep();
    ResumeScript();
}

// Steps over calls: at depth 2 the target is 2, so statements at depth 3 run through and the next
// one at depth 2 or less stops.
void TDebuggerClientWindow::CmJump() {
    frame_.SetTargetDepth(frame_.CallDepth());
    ResumeScript();
}

// Runs until the current routine has returned: from depth 2 the target is 1. From depth 1 it is 0,
// which means no target, so the script runs on as with CmGo.
void TDebuggerClientWindow::CmReturn() {
    frame_.SetTargetDepth(int16_t(frame_.CallDepth() - 1));
    ResumeScript();
}

void TDebuggerClientWindow::CmGo() {
    ResumeScript();
}

// The command is enabled while the script runs, so it needs no Resume. Outside a wait the step
// flag alone stops the script at its next statement; a wait must be ended first, or that statement
// would not be reached until it was over.
void TDebuggerClientWindow::CmStop() {
    const int16_t kind = frame_.GetWaitKind();
    if (kind == kWaitNone) {
        frame_.SetStep();
        return;
    }
    if (kind == kWaitDelay) {
        frame_.RequestWaitEnd();
        frame_.SetStep();
        return;
    }
    if (kind != kWaitInput && kind != kWaitFor)
        return;
    const int answer =
        ShowMessageBox(&frame_, LoadResString(kind == kWaitInput ? kStrInInput : kStrInWaitFor),
                       LoadResString(kStrQuestion), MB_YESNOCANCEL | MB_ICONQUESTION);
    // Yes ends the wait as if satisfied, No times it out, and Cancel returns before the step is
    // set, leaving the script waiting as before.
    if (answer == IDYES)
        frame_.RequestWaitEnd();
    else if (answer == IDNO)
        frame_.RequestWaitTimeout();
    else
        return;
    frame_.SetStep();
}

void TDebuggerClientWindow::CmWatch() {
    TDebuggerSourceWindow& src = *source_->Source;
    int column = 1;
    const int64_t line = src.GetCaretPos(column);
    const std::string text = line >= 1 ? src.LineText(int(line - 1)) : std::string();
    // The column remembered by the source window counts from 1 and is turned into an index; the
    // lower limit keeps a column of 0 from giving -1.
    const size_t c = size_t(std::max(1, src.CaretColumn()) - 1);
    TDebuggerWatchWindow& list = *watch_->List;
    if (c < text.size() && IsWordChar(text[c])) {
        // Widens the caret position to the whole word: in "let total = 5" with the caret at column
        // 6, c is 5, a goes down to 4 and b up to 9, which cuts out "total". A word that is not a
        // known variable leads on to the dialog.
        size_t a = c, b = c;
        while (a > 0 && IsWordChar(text[a - 1]))
            --a;
        while (b < text.size() && IsWordChar(text[b]))
            ++b;
        if (const auto* v = frame_.FindVariable(Upper(text.substr(a, b - a)))) {
            list.AddWatch(*v);
            return;
        }
    }
    std::vector<std::string> names;
    const auto* current = frame_.CurrentFunction();
    const auto* main = frame_.MainFunction();
    // When the main program is current its names are added once, below.
    if (current && current != main)
        for (const auto& v : current->variables)
            names.push_back(v.name);
    if (main)
        for (const auto& v : main->variables)
            names.push_back(v.name);
    std::string chosen;
    if (ExecDialog(new TWatchDialog(&frame_, names, chosen)) != IDOK)
        return;
    // A name that is not known adds nothing.
    if (const auto* v = frame_.FindVariable(Upper(chosen)))
        list.AddWatch(*v);
}

void TDebuggerClientWindow::CmHelpContents() {
    ShowHelp(HELP_CONTENTS, 0);
}

void TDebuggerClientWindow::CmHelpOnHelp() {
    ShowHelp(HELP_HELPONHELP, 0);
}

// Step, jump, return and go need a paused script, Stop a running one; the two enablers test
// opposite states.
void TDebuggerClientWindow::CeStopped(TCommandEnabler& ce) {
    ce.Enable(frame_.Paused());
}

void TDebuggerClientWindow::CeRunning(TCommandEnabler& ce) {
    ce.Enable(!frame_.Paused());
}

// ---- the frame ----

namespace {
// Called while the frame's base class is still being constructed, so the client's constructor may
// store the reference but must not use the frame yet.
TDebuggerClientWindow* MakeClient(TScriptDebuggerWindow& frame) {
    return new TDebuggerClientWindow(frame);
}
} // namespace

// clang-format off
DEFINE_RESPONSE_TABLE1(TScriptDebuggerWindow, TDecoratedMDIHelpFrame)
    EV_COMMAND(24310, CmExit),
END_RESPONSE_TABLE;
// clang-format on

TScriptDebuggerWindow::TScriptDebuggerWindow(TWindow* parent, const std::string& debugPath)
    : TDecoratedMDIHelpFrame(LoadResString(kStrScriptDebugger), kMenu, *MakeClient(*this),
                             kHelpContext),
      TScriptDebugger(debugPath), debugPath_(debugPath) {
    (void)parent;
    // The cast holds because MakeClient supplied this very client.
    client_ = static_cast<TDebuggerClientWindow*>(GetMDIClient());
    Attr.Style = WS_POPUP | WS_OVERLAPPEDWINDOW;
    AssignAccelerators(kAccelerators);
    ReadWindowPosition(*this, "ScriptDebugger", 0, 0, 0, 0);
    toolBar_ = new TControlBar(this);
    // The second number of each button is the command it sends, the same as in the client's
    // response table.
    toolBar_->Insert(new TButtonGadget(121, 100));
    toolBar_->Insert(new TButtonGadget(122, 101));
    toolBar_->Insert(new TButtonGadget(123, 102));
    toolBar_->Insert(new TSeparatorGadget);
    toolBar_->Insert(new TButtonGadget(124, 103));
    toolBar_->Insert(new TButtonGadget(125, 104));
    toolBar_->Insert(new TSeparatorGadget);
    toolBar_->Insert(new TButtonGadget(126, 105));
    Insert(*toolBar_, TDecoratedFrame::Top);
}

TScriptDebuggerWindow::~TScriptDebuggerWindow() {
    // The window is destroyed here, while the object is still a TScriptDebuggerWindow. Once the
    // base destructors run, virtual calls would no longer reach CleanupWindow above.
    if (IsCreated())
        Destroy();
}

void TScriptDebuggerWindow::SetupWindow() {
    TDecoratedMDIHelpFrame::SetupWindow();
    Show(SW_SHOW);
}

void TScriptDebuggerWindow::CleanupWindow() {
    // The position is written first, while the window still exists.
    WriteWindowPosition(*this, "ScriptDebugger");
    // Closed by the user: the script runs on without stops, and the frame goes once the
    // loop is done with it. Deleted by the executor: it has let go of the frame already.
    if (TScriptExecutor* x = Executor()) {
        x->DetachDebugger();
        // Clearing the pointer keeps the TScriptDebugger destructor from detaching a second time.
        SetExecutor(nullptr);
        DeleteWindowLater(this);
    }
    TDecoratedMDIHelpFrame::CleanupWindow();
}

void TScriptDebuggerWindow::CmExit() {
    CloseWindow();
}

void TScriptDebuggerWindow::EnterFunction(int32_t codeAddress, int32_t frameTop) {
    TScriptDebugger::EnterFunction(codeAddress, frameTop);
}

void TScriptDebuggerWindow::LeaveFunction(int32_t frameTop) {
    // The base class lowers the call depth, which the watch list needs in order to tell which
    // watches have ended.
    TScriptDebugger::LeaveFunction(frameTop);
    if (client_->WatchPane())
        client_->WatchPane()->List->RoutineLeft(CallDepth());
}

void TScriptDebuggerWindow::VariableChanged(int32_t offset) {
    if (client_->WatchPane())
        client_->WatchPane()->List->VariableChanged(offset);
}

void TScriptDebuggerWindow::ShowLocation(int16_t source, int16_t line) {
    if (IsCreated())
        Show(SW_RESTORE);
    TDebuggerSourcePane* pane = client_->SourcePane();
    if (!pane)
        return;
    // Changing the source comes before setting the line, because ShowSource resets the margin's
    // current line.
    if (source >= 0 && source != pane->Source->ShownSource())
        pane->Source->ShowSource(source);
    // The line counts from 0, the caret from 1.
    if (pane->Margin->SetCurrentLine(line) && line >= 0)
        pane->Source->SetCaretPos(line + 1, 1);
}

void TScriptDebuggerWindow::Resume() {
    if (client_->SourcePane())
        client_->SourcePane()->Margin->SetCurrentLine(-1);
    TScriptDebugger::Resume();
}
