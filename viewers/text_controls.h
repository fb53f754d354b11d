// TViewer and TEditor: the control objects of one "rukViewer" or "rukEditor" window. Each
// operation sends one message to the control and returns its result; the control's errors
// (0x7F00) are shown in a message box.
#pragma once
#include <cstdint>
#include <string>

#include "platform/ui/text_controls.h"

class TViewer : public TRukViewerControl {
public:
    TViewer(TWindow* parent, int id) : TRukViewerControl(parent, id) {}
    // The text of a 1-based line for the control's line request; "" by default.
    virtual const char* GetLine(int64_t line);
    virtual bool Search(const std::string& text, uint8_t flags);

    int64_t GetLineCount() { return int64_t(SendMessage(kRukGetLineCount)); }
    void SetSelection(const TRukSelection& s, bool forward);
    bool GetSelection(TRukSelection& s);
    void SetCaretPos(int64_t line, int column);
    int64_t GetCaretPos(int& column);
    void SetTabSize(int size) { SendMessage(kRukSetTabSize, WPARAM(uint8_t(size))); }
    int GetTabSize() { return int(SendMessage(kRukGetTabSize) & 0xFF); }
    void SetLineCount(int64_t n) { SendMessage(kRukSetLineCount, 0, LPARAM(n)); }
    void SetKnownLineCount(int64_t n) { SendMessage(kRukSetKnownLineCount, 0, LPARAM(n)); }
    uint16_t GetLineText(int64_t line, char* buffer, uint16_t size);
    void Copy() { SendMessage(WM_COPY); }

    LRESULT WindowProc(TMessage& msg) override;
    void ShowControlError(WPARAM code, LPARAM text);
};

class TEditor : public TRukEditorControl {
public:
    TEditor(TWindow* parent, int id, unsigned textLimit = 0);
    void SetupWindow() override;
    virtual void CopyFromEditor(TEditor* other);

    int64_t GetLineCount() { return int64_t(SendMessage(kRukGetLineCount)); }
    void SetSelection(const TRukSelection& s, bool forward);
    bool GetSelection(TRukSelection& s);
    void SetCaretPos(int64_t line, int column);
    int64_t GetCaretPos(int& column);
    // -1 when not found, else the number of replacements.
    int64_t SearchText(const std::string& text, uint8_t flags);
    int64_t ReplaceText(const std::string& text, const std::string& with, uint8_t flags);
    void SetTabSize(int size) { SendMessage(kRukSetTabSize, WPARAM(uint8_t(size))); }
    int GetTabSize() { return int(SendMessage(kRukGetTabSize) & 0xFF); }
    void BeginLoad() { SendMessage(kRukBeginLoad, 1); }
    LRESULT AppendLine(const std::string& text);
    void EndLoad() { SendMessage(kRukEndLoad); }
    std::string CopyLine(int64_t line, uint16_t size);
    // A display line into the buffer; the number of characters copied.
    uint16_t GetLineText(int64_t line, char* buffer, uint16_t size);
    bool IsInsertMode() { return SendMessage(kRukIsInsertMode) != 0; }
    const char* GetLinePtr(int64_t line) {
        return reinterpret_cast<const char*>(SendMessage(kRukGetLinePtr, 0, LPARAM(line)));
    }
    int64_t GetStoredLineCount() { return int64_t(SendMessage(kRukGetStoredLineCount)); }
    bool GetWordWrap() { return SendMessage(kRukGetWordWrap) != 0; }
    void SetWordWrap(bool on) { SendMessage(kRukSetWordWrap, on ? 1 : 0); }
    int GetWrapColumn() { return int(SendMessage(kRukGetWrapColumn)); }
    void SetWrapColumn(int c) { SendMessage(kRukSetWrapColumn, WPARAM(c)); }
    void Undo() { SendMessage(WM_UNDO); }
    void Redo() { SendMessage(kRukRedo); }
    bool CanUndo() { return SendMessage(EM_CANUNDO) != 0; }
    bool CanRedo() { return SendMessage(kRukCanRedo) != 0; }
    void Cut() { SendMessage(WM_CUT); }
    void Copy() { SendMessage(WM_COPY); }
    void Paste() { SendMessage(WM_PASTE); }
    bool IsModified() { return SendMessage(EM_GETMODIFY) != 0; }
    void SetModified(bool on) { SendMessage(EM_SETMODIFY, on ? 1 : 0); }
    int64_t GetTextLength() { return int64_t(SendMessage(WM_GETTEXTLENGTH)); }

    LRESULT WindowProc(TMessage& msg) override;

private:
    unsigned textLimit_;
};

// The text of a control error: the given text, else "Unknown error (%u)".
std::string ControlErrorText(unsigned code, const char* text);
