/*
 * Wraps the operations of the viewer and editor controls in typed methods that pack their
 * arguments into wParam, lParam or a small struct on the stack and send one message. Selection and
 * caret code is shared by both classes through templates. In the other direction, the window
 * procedures catch the control's error messages and, in the viewer, its requests for a line's
 * text, and pass the rest to the base class.
 */
#include "viewers/text_controls.h"

#include <cstring>

#include "app/dialog_base.h"

std::string ControlErrorText(unsigned code, const char* text) {
    // Null and empty text both fall back to the number: code 7 gives "Unknown error (7)".
    if (text && *text)
        return text;
    return "Unknown error (" + std::to_string(code) + ")";
}

namespace {

void ShowError(TWindow* w, WPARAM code, LPARAM text) {
    // Code 0 stands for no error and shows nothing.
    if (code == 0)
        return;
    const std::string shown = ControlErrorText(unsigned(code), reinterpret_cast<const char*>(text));
    ShowMessageBox(w, shown.c_str(), "", MB_ICONEXCLAMATION);
}

template <class T> void SetSel(T& c, const TRukSelection& s, bool forward) {
    // The message carries a plain pointer, so the control gets a copy and the caller's const
    // selection cannot change.
    TRukSelection r = s;
    c.SendMessage(kRukSetSelection, forward ? 1 : 0, LPARAM(&r));
}

template <class T> bool GetSel(T& c, TRukSelection& s) {
    TRukSelection r;
    // The result goes through a local, so on failure the caller's selection keeps its value.
    if (!c.SendMessage(kRukGetSelection, 0, LPARAM(&r)))
        return false;
    s = r;
    return true;
}

template <class T> int64_t Caret(T& c, int& column) {
    TRukSelection r;
    // The caret comes back in two parts: the line as the message's result, the column in the
    // startCol field of the struct.
    const int64_t line = int64_t(c.SendMessage(kRukGetCaretPos, 0, LPARAM(&r)));
    column = r.startCol;
    return line;
}

} // namespace

const char* TViewer::GetLine(int64_t) {
    return "";
}

bool TViewer::Search(const std::string& text, uint8_t flags) {
    return SendMessage(kRukSearch, flags, LPARAM(text.c_str())) != 0;
}

void TViewer::SetSelection(const TRukSelection& s, bool forward) {
    SetSel(*this, s, forward);
}
bool TViewer::GetSelection(TRukSelection& s) {
    return GetSel(*this, s);
}
void TViewer::SetCaretPos(int64_t line, int column) {
    // The column travels in wParam and the line in lParam, the reverse of the parameter order.
    SendMessage(kRukSetCaretPos, WPARAM(column), LPARAM(line));
}
int64_t TViewer::GetCaretPos(int& column) {
    return Caret(*this, column);
}

uint16_t TViewer::GetLineText(int64_t line, char* buffer, uint16_t size) {
    TRukLineCopy r{line, buffer, size};
    return uint16_t(SendMessage(kRukGetLineText, 0, LPARAM(&r)));
}

uint16_t TEditor::GetLineText(int64_t line, char* buffer, uint16_t size) {
    TRukLineCopy r{line, buffer, size};
    return uint16_t(SendMessage(kRukGetLineText, 0, LPARAM(&r)));
}

void TViewer::ShowControlError(WPARAM code, LPARAM text) {
    ShowError(this, code, text);
}

LRESULT TViewer::WindowProc(TMessage& m) {
    if (m.msg == kRukError) {
        ShowControlError(m.wParam, m.lParam);
        return 0;
    }
    if (m.msg == kRukLineRequest)
        return LRESULT(GetLine(int64_t(m.lParam)));
    return TRukViewerControl::WindowProc(m);
}

TEditor::TEditor(TWindow* parent, int id, unsigned textLimit)
    : TRukEditorControl(parent, id), textLimit_(textLimit) {}

void TEditor::SetupWindow() {
    TRukEditorControl::SetupWindow();
    // The limit sent is one less than the one given: 81 sends 80. With 0 no message is sent and
    // the control keeps its own limit.
    if (textLimit_)
        SendMessage(kRukSetTextLimit, 0, LPARAM(textLimit_ - 1));
}

void TEditor::CopyFromEditor(TEditor* other) {
    // The other editor is passed by its window handle, so both windows must exist; otherwise
    // nothing is copied.
    if (other && IsCreated() && other->IsCreated())
        SendMessage(kRukCopyFromEditor, 0, LPARAM(other->GetHandle()));
}

void TEditor::SetSelection(const TRukSelection& s, bool forward) {
    SetSel(*this, s, forward);
}
bool TEditor::GetSelection(TRukSelection& s) {
    return GetSel(*this, s);
}
void TEditor::SetCaretPos(int64_t line, int column) {
    SendMessage(kRukSetCaretPos, WPARAM(column), LPARAM(line));
}
int64_t TEditor::GetCaretPos(int& column) {
    return Caret(*this, column);
}

int64_t TEditor::SearchText(const std::string& text, uint8_t flags) {
    return int64_t(SendMessage(kRukSearch, flags, LPARAM(text.c_str())));
}

int64_t TEditor::ReplaceText(const std::string& text, const std::string& with, uint8_t flags) {
    TRukReplaceTexts r;
    // Both texts share one buffer, each cut to 80 bytes, the second starting one byte after the
    // end of the first: "ab" and "xyz" fill bytes 0 to 1 and 3 to 5. The message is the one
    // SearchText sends, so only the flags can tell the control that a replacement follows.
    const size_t a = std::min(text.size(), size_t(80)), b = std::min(with.size(), size_t(80));
    std::memcpy(r.text, text.data(), a);
    std::memcpy(r.text + a + 1, with.data(), b);
    return int64_t(SendMessage(kRukSearch, flags, LPARAM(r.text)));
}

LRESULT TEditor::AppendLine(const std::string& text) {
    return SendMessage(kRukAppendLine, 0, LPARAM(text.c_str()));
}

std::string TEditor::CopyLine(int64_t line, uint16_t size) {
    std::string buffer(size, '\0');
    TRukLineCopy r{line, buffer.data(), size};
    SendMessage(kRukCopyLine, 0, LPARAM(&r));
    // Drops the unused rest of the buffer. The string's own terminator stops strlen even when all
    // size bytes were filled; a line with a NUL inside is cut there.
    buffer.resize(std::strlen(buffer.c_str()));
    return buffer;
}

LRESULT TEditor::WindowProc(TMessage& m) {
    if (m.msg == kRukError) {
        ShowError(this, m.wParam, m.lParam);
        return 0;
    }
    return TRukEditorControl::WindowProc(m);
}
