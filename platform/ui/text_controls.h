// The text controls of the window classes "rukViewer" and "rukEditor": a read-only view
// that asks its own window for each line it paints (message 0x7FBE), and an editor that
// holds its text (TTextEditModel). Both are driven by the private messages below; they
// send 0x7FB2 to their own window when the caret or the contents change and 0x7F00 with an
// error code and text when something fails.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/ui/text_edit_model.h"
#include "platform/ui/window.h"

class TFont;
class TWindowScrollBar;
struct TFontSpec;

enum : UINT {
    kRukError = 0x7F00,
    kRukGetLineCount = 0x7FAA,
    kRukSetSelection = 0x7FAB,
    kRukGetSelection = 0x7FAC,
    kRukSetCaretPos = 0x7FAD,
    kRukGetCaretPos = 0x7FAE,
    kRukCaretChanged = 0x7FB2,
    kRukSearch = 0x7FB3,
    kRukSetTabSize = 0x7FB4,
    kRukGetTabSize = 0x7FB5,
    kRukGetFirstVisible = 0x7FB6,
    kRukGetLineText = 0x7FB8,
    kRukLineRequest = 0x7FBE,
    kRukSetLineCount = 0x7FBF,
    kRukSetKnownLineCount = 0x7FC0,
    kRukLineRange = 0x7FC1,
    kRukAppendLine = 0x7FC8,
    kRukBeginLoad = 0x7FC9,
    kRukCopyLine = 0x7FCA,
    kRukEndLoad = 0x7FCB,
    kRukIsInsertMode = 0x7FCE,
    kRukGetLinePtr = 0x7FD0,
    kRukGetStoredLineCount = 0x7FD1,
    kRukSetTextLimit = 0x7FD7,
    kRukGetWordWrap = 0x7FD8,
    kRukSetWordWrap = 0x7FD9,
    kRukGetWrapColumn = 0x7FDA,
    kRukSetWrapColumn = 0x7FDB,
    kRukCopyFromEditor = 0x7FDD, // lParam the other editor's handle (wParam is 16-bit)
    kRukRedo = 0x7FE1,
    kRukCanRedo = 0x7FE2,
};

// Style bits of the controls.
enum : uint32_t { kRukViewerTabs = 0x0001, kRukEditorAutoIndent = 0x0004 };

// The selection record: 1-based lines (64-bit here: files beyond 4 GiB), 1-based columns.
struct TRukSelection {
    int64_t startLine = 0;
    uint16_t startCol = 0;
    int64_t endLine = 0;
    uint16_t endCol = 0;
};
// The line-copy record.
struct TRukLineCopy {
    int64_t line = 0;
    char* buffer = nullptr;
    uint16_t size = 0;
};
// The search-and-replace record of 0x7FB3 in replace modes: both texts NUL-terminated.
struct TRukReplaceTexts {
    char text[166] = {};
};

// What both controls share: a font, the first visible line and column, a caret, painting
// of lines and the keys that move.
class TRukTextControl : public TWindow {
public:
    TRukTextControl(TWindow* parent, int id, uint32_t controlStyle);
    ~TRukTextControl() override;
    LRESULT WindowProc(TMessage& msg) override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    void GetWindowClass(TWindowClass& wc) override;
    void SetupWindow() override;

    // The font the lines are drawn in (a fixed-pitch face by default).
    void SetFontSpec(const TFontSpec& spec);
    const TFontSpec& FontSpec() const;
    uint32_t ControlStyle() const { return style_; }
    void SetControlStyle(uint32_t style);
    int64_t FirstVisibleLine() const { return top_; }
    int VisibleLines() const;
    // The height in pixels of one line as it is drawn.
    int LinePixels() const { return LineHeight(); }
    // The client area less the scroll bars: where the lines are drawn.
    TRect TextRect() const;
    TWindowScrollBar* HorizontalBar() const { return hBar_; }
    TWindowScrollBar* VerticalBar() const { return vBar_; }

protected:
    virtual int64_t TotalLines() = 0;
    virtual std::string TextOfLine(int64_t line) = 0;
    virtual TTextPos CaretPos() = 0;
    virtual void MoveCaretTo(TTextPos p, bool extend) = 0;
    virtual bool Selection(TTextPos& start, TTextPos& end) = 0;
    // A key the derived control handles itself (editing); true when it did.
    virtual bool EditKey(uint16_t vk, bool shift, bool ctrl, bool alt) = 0;
    virtual void Char(uint8_t c) = 0;
    virtual std::string SelectedText() = 0;

    // The caret or contents changed: keep the caret in view, repaint, tell the window.
    void Changed();
    // Repaints the lines and sets the scroll bars to what is shown.
    void Redraw();
    // Tells the owner where the caret is (its status line shows the caret and the count).
    void NotifyCaret();
    void Error(uint16_t code, const char* text);
    // Tabs expanded to the tab size (the viewer expands only with its style bit).
    std::string Expand(const std::string& line) const;
    virtual bool ExpandTabs() const { return true; }
    int tabSize_ = 8;

private:
    bool Key(uint16_t vk);
    int CharWidth() const;
    int LineHeight() const;
    void ScrollToCaret();
    void PlaceBars();
    void UpdateBars();
    // The top line the vertical bar reaches (the last line then shows at the bottom).
    int64_t LastTop();
    // The widest of the shown lines less the columns shown: the horizontal bar's reach.
    int LastLeft();
    void Scroll(bool vertical, int code, int thumb);

    uint32_t style_;
    int64_t top_ = 1;
    int left_ = 0;
    std::unique_ptr<TFont> font_;
    std::unique_ptr<TFontSpec> spec_;
    TWindowScrollBar* hBar_;
    TWindowScrollBar* vBar_;
};

class TRukViewerControl : public TRukTextControl {
public:
    TRukViewerControl(TWindow* parent, int id);
    LRESULT WindowProc(TMessage& msg) override;
    const char* GetClassName() override { return "rukViewer"; }

protected:
    int64_t TotalLines() override { return lines_; }
    std::string TextOfLine(int64_t line) override;
    TTextPos CaretPos() override { return caret_; }
    void MoveCaretTo(TTextPos p, bool extend) override;
    bool Selection(TTextPos& start, TTextPos& end) override;
    bool EditKey(uint16_t, bool, bool, bool) override { return false; }
    void Char(uint8_t) override {}
    std::string SelectedText() override;
    bool ExpandTabs() const override { return ControlStyle() & kRukViewerTabs; }

private:
    bool Search(const std::string& text, uint8_t flags);
    int64_t lines_ = 0;
    TTextPos caret_, anchor_;
};

class TRukEditorControl : public TRukTextControl {
public:
    TRukEditorControl(TWindow* parent, int id);
    LRESULT WindowProc(TMessage& msg) override;
    const char* GetClassName() override { return "rukEditor"; }
    TTextEditModel& Model() { return model_; }

protected:
    int64_t TotalLines() override { return model_.LineCount(); }
    std::string TextOfLine(int64_t line) override { return model_.DisplayLine(line); }
    TTextPos CaretPos() override { return model_.Caret(); }
    void MoveCaretTo(TTextPos p, bool extend) override { model_.SetCaret(p, extend); }
    bool Selection(TTextPos& start, TTextPos& end) override;
    bool EditKey(uint16_t vk, bool shift, bool ctrl, bool alt) override;
    void Char(uint8_t c) override;
    std::string SelectedText() override { return model_.SelectedText(); }

private:
    void Edited(bool changed);
    TTextEditModel model_;
    std::string linePtr_; // the text of the last GetLinePtr
};
