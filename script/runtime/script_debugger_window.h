// The script debugger's windows: a frame with a tool bar and a menu whose MDI client holds
// the "Source" child (the script's text with a margin of breakpoint and current-line
// marks) and the "Watch" child (watched variables and their values). The frame is the
// debugger model: a stop shows its line, leaving a routine drops its watches, a write to a
// watched variable repaints the list. The executor owns the frame through its model.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/help_frame.h"
#include "platform/ui/controls.h"
#include "script/runtime/script_debugger.h"
#include "viewers/large_file_viewer.h"

class TScriptDebuggerWindow;
class TDebuggerSourceWindow;
class TControlBar;

// A text file in the viewer control; a file that cannot be read shows a message instead.
class TTextFileViewer : public TFileViewer {
public:
    TTextFileViewer(TWindow* parent, int id) : TFileViewer(parent, id, "") {}
    // Shows the file; false (with the message shown) when it cannot be read.
    bool Load(const std::string& fileName, const std::string& failureText);
    // Shows one line of text in place of a file.
    void ShowMessage(const std::string& text);
    const std::string& Message() const { return message_; }
    const char* GetLine(int64_t line) override;

private:
    std::string message_;
};

// The margin along the source's left side: breakpoint marks and the current line.
class TDebuggerSourceMargin : public TWindow {
public:
    static constexpr int kWidth = 26;
    explicit TDebuggerSourceMargin(TWindow* parent);
    void SetSourceWindow(TDebuggerSourceWindow* source) { source_ = source; }
    void SetBreakpoints(const std::vector<bool>* bits);
    void SetLineHeight(int h) { lineHeight_ = h > 0 ? h : 1; }
    // Remembers the current line (counted from 0, -1 none) and the viewer's first visible
    // line; true when the current line changed.
    bool SetCurrentLine(int line);
    int CurrentLine() const { return current_; }
    // The rows that show a breakpoint mark now, counted from the first visible line's row.
    std::vector<int> MarkedRows() const;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;

private:
    int64_t FirstVisible() const;
    TDebuggerSourceWindow* source_ = nullptr;
    const std::vector<bool>* bits_ = nullptr;
    int current_ = -1;
    int64_t firstVisible_ = 1;
    int lineHeight_ = 1;
};

class TDebuggerSourceWindow : public TTextFileViewer {
public:
    static constexpr int kId = 999;
    TDebuggerSourceWindow(TWindow* parent, TScriptDebuggerWindow& debugger,
                          TDebuggerSourceMargin& margin);
    void SetupWindow() override;
    LRESULT WindowProc(TMessage& msg) override;
    // Loads source n of the debug file; -1 before the first.
    void ShowSource(int16_t source);
    int16_t ShownSource() const { return shown_; }
    int CaretColumn() const { return caretColumn_; }
    int LineHeight() const { return lineHeight_; }
    // The right button at y: toggles the breakpoint of that line.
    void ToggleAt(int y);
    // The text of the current line (counted from 0).
    std::string LineText(int line);

private:
    TScriptDebuggerWindow& debugger_;
    TDebuggerSourceMargin& margin_;
    int16_t shown_ = -1;
    int lineHeight_ = 1;
    int caretColumn_ = 1;
};

// The list of watched variables, each drawn as its name and its value.
class TDebuggerWatchWindow : public TListBox {
public:
    struct TWatchInfo {
        int32_t offset = 0;
        TScriptDebugger::TVariableRec variable;
        int16_t depth = 0; // the call depth of a local's routine, 0 for a global
    };
    TDebuggerWatchWindow(TWindow* parent, TScriptDebugger& debugger);
    void AddWatch(const TScriptDebugger::TVariableRec& v);
    void VariableChanged(int32_t offset);
    // Drops the watches of routines deeper than the call depth.
    void RoutineLeft(int16_t depth);
    size_t Count() const { return watches_.size(); }
    const TWatchInfo& Watch(size_t i) const { return watches_[i]; }
    // The value text item i shows.
    std::string ValueText(size_t i) const;
    void DrawItem(DRAWITEMSTRUCT& item) override;

private:
    TScriptDebugger& debugger_;
    std::vector<TWatchInfo> watches_;
};

// The "Source" child: the margin and the source window side by side.
class TDebuggerSourcePane : public TWindow {
public:
    TDebuggerSourcePane(TWindow* parent, TScriptDebuggerWindow& debugger);
    LRESULT WindowProc(TMessage& msg) override;
    TDebuggerSourceMargin* Margin;
    TDebuggerSourceWindow* Source;
};

// The "Watch" child around the watch list.
class TDebuggerWatchPane : public TWindow {
public:
    TDebuggerWatchPane(TWindow* parent, TScriptDebugger& debugger);
    LRESULT WindowProc(TMessage& msg) override;
    TDebuggerWatchWindow* List;
};

class TDebuggerClientWindow : public TMDIClient {
public:
    explicit TDebuggerClientWindow(TScriptDebuggerWindow& frame);
    void SetupWindow() override;
    void Destroy(int retVal = 0) override;
    TDebuggerSourcePane* SourcePane() const { return source_; }
    TDebuggerWatchPane* WatchPane() const { return watch_; }

    void CmStep();
    void CmJump();
    void CmReturn();
    void CmGo();
    void CmStop();
    void CmWatch();
    void CmTile() { TileChildren(); }
    void CmCascade() { CascadeChildren(); }
    void CmArrangeIcons() { ArrangeIcons(); }
    void CmHelpContents();
    void CmHelpOnHelp();
    void CeStopped(TCommandEnabler& ce);
    void CeRunning(TCommandEnabler& ce);

private:
    void ResumeScript();
    TScriptDebuggerWindow& frame_;
    TDebuggerSourcePane* source_ = nullptr;
    TDebuggerWatchPane* watch_ = nullptr;
    DECLARE_RESPONSE_TABLE(TDebuggerClientWindow);
};

class TScriptDebuggerWindow : public TDecoratedMDIHelpFrame, public TScriptDebugger {
public:
    // parent: the window the frame belongs to (the frame is a top-level window here).
    TScriptDebuggerWindow(TWindow* parent, const std::string& debugPath);
    ~TScriptDebuggerWindow() override;

    void EnterFunction(int32_t codeAddress, int32_t frameTop) override;
    void LeaveFunction(int32_t frameTop) override;
    void VariableChanged(int32_t offset) override;
    void ShowLocation(int16_t source, int16_t line) override;
    void Resume() override;

    void SetupWindow() override;
    void CleanupWindow() override;
    void CmExit();

    TDebuggerClientWindow& Client() { return *client_; }
    TControlBar* ToolBar() const { return toolBar_; }
    const std::string& DebugPath() const { return debugPath_; }

private:
    TDebuggerClientWindow* client_;
    TControlBar* toolBar_ = nullptr;
    std::string debugPath_;
    DECLARE_RESPONSE_TABLE(TScriptDebuggerWindow);
};
