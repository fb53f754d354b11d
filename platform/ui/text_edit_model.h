// The text of the editor control: stored lines of bytes, the caret and selection, insert
// and overtype, auto-indent, undo and redo, display lines with word wrap, and find and
// replace. No window system: the control draws it and feeds it keys.
//
// Positions are 1-based (line, column). With word wrap on, a stored line shows as display
// lines of at most the wrap column characters, broken after the last blank that fits (a
// word longer than the column is cut); the caret and selection the control reports are in
// display lines.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TTextPos {
    int64_t line = 1;
    int col = 1;
    bool operator==(const TTextPos&) const = default;
    auto operator<=>(const TTextPos&) const = default;
};

// Search flags as the editor's find dialog builds them.
enum : uint8_t {
    kFindModeMask = 0x03, // 0 find, 1 replace, 2 replace all
    kFindBackward = 0x04,
    kFindCase = 0x08,
    kFindWholeWord = 0x10,
    kFindSelected = 0x20, // only inside the selection
    kFindEntire = 0x40,   // from the start of the scope (its end backward), not the caret
};

class TTextEditModel {
public:
    TTextEditModel();

    // Loading: emptied, lines appended, done (no undo, not modified).
    void BeginLoad();
    void AppendLine(std::string text);
    void EndLoad();

    // Stored lines.
    int64_t StoredLineCount() const { return int64_t(lines_.size()); }
    const std::string& StoredLine(int64_t line) const; // "" out of range
    int64_t TextLength() const;                        // bytes, one per line end between lines

    // Display lines.
    int64_t LineCount() const;
    std::string DisplayLine(int64_t line) const; // "" out of range

    bool WordWrap() const { return wrap_; }
    void SetWordWrap(bool on);
    int WrapColumn() const { return wrapColumn_; }
    void SetWrapColumn(int column); // at least 1
    int TabSize() const { return tabSize_; }
    void SetTabSize(int size) { tabSize_ = size < 1 ? 1 : size; }
    bool InsertMode() const { return insert_; }
    void SetInsertMode(bool on) { insert_ = on; }
    bool AutoIndent() const { return autoIndent_; }
    void SetAutoIndent(bool on) { autoIndent_ = on; }
    // Total bytes the text may hold; 0 = no limit.
    void SetTextLimit(int64_t limit) { limit_ = limit; }
    bool Modified() const { return modified_; }
    void SetModified(bool on) { modified_ = on; }

    // Caret and selection, in display coordinates.
    TTextPos Caret() const { return ToDisplay(caret_); }
    void SetCaret(TTextPos pos, bool extend = false);
    bool HasSelection() const { return anchor_ != caret_; }
    // Start and end of the selection (start before end).
    void GetSelection(TTextPos& start, TTextPos& end) const;
    // Anchor at start, caret at end (forward) or the other way round.
    void SetSelection(TTextPos start, TTextPos end, bool caretAtEnd = true);
    std::string SelectedText() const; // line ends as LF

    // Editing at the caret; each is one step of undo. False when nothing changed (the text
    // limit refused it, or there was nothing to delete).
    bool TypeChar(uint8_t c);
    bool NewLine();
    bool Backspace();
    bool DeleteForward();
    bool InsertText(const std::string& text); // replaces the selection; LF splits lines
    bool DeleteSelection();
    bool LimitHit() const { return limitHit_; }

    // Caret moves (extend: the selection grows). Lines and pages in display lines.
    void MoveLeft(bool extend, bool word = false);
    void MoveRight(bool extend, bool word = false);
    void MoveUp(bool extend, int64_t lines = 1);
    void MoveDown(bool extend, int64_t lines = 1);
    void MoveHome(bool extend);
    void MoveEnd(bool extend);
    void MoveTextStart(bool extend);
    void MoveTextEnd(bool extend);

    bool CanUndo() const { return !undo_.empty(); }
    bool CanRedo() const { return !redo_.empty(); }
    bool Undo();
    bool Redo();

    // Find or replace by the flags' mode: -1 when nothing was found, else the number of
    // replacements (0 for a find). A find or replace selects what it found or put.
    int64_t Search(const std::string& text, uint8_t flags);
    int64_t Replace(const std::string& text, const std::string& with, uint8_t flags);

private:
    // Stored coordinates: line 0-based index, byte offset in the line.
    struct TStored {
        int64_t line = 0;
        size_t off = 0;
        bool operator==(const TStored&) const = default;
        auto operator<=>(const TStored&) const = default;
    };
    struct TPiece {
        int64_t line;
        size_t start, length;
    };
    struct TEdit {
        TStored at;          // where text was inserted or erased
        std::string removed; // erased text (LF between lines)
        std::string added;   // inserted text
    };
    struct TStep {
        std::vector<TEdit> edits;
        TStored caretBefore, anchorBefore, caretAfter, anchorAfter;
        bool typing = false;
    };

    TTextPos ToDisplay(TStored s) const;
    TStored FromDisplay(TTextPos p) const;
    const std::vector<TPiece>& Pieces() const;
    void Changed();
    TStored Clamp(TStored s) const;

    // The primitive changes; both return the position after.
    TStored RawInsert(TStored at, const std::string& text);
    std::string RawErase(TStored from, TStored to);
    std::string TextBetween(TStored from, TStored to) const;
    int64_t LengthBetween(TStored from, TStored to) const;

    // One undoable change: erase [from, to) and insert text there.
    bool Change(TStored from, TStored to, const std::string& text, bool typing = false);
    void Apply(const TStep& step, bool undo);

    bool MatchAt(const std::string& line, size_t at, const std::string& text, uint8_t flags) const;
    // Where a search starts and the part of the text it looks in, from the flags and the
    // selection.
    void Scope(uint8_t flags, TStored& origin, TStored& start, TStored& end) const;
    // The next match from origin in the flags' direction inside [start, end].
    bool FindNext(const std::string& text, uint8_t flags, TStored origin, TStored start,
                  TStored end, TStored& from, TStored& to) const;

    std::vector<std::string> lines_;
    TStored caret_, anchor_;
    bool insert_ = true, autoIndent_ = false, wrap_ = false, modified_ = false;
    bool limitHit_ = false;
    int wrapColumn_ = 80, tabSize_ = 8;
    int64_t limit_ = 0;
    std::vector<TStep> undo_, redo_;
    mutable std::vector<TPiece> pieces_;
    mutable bool piecesValid_ = false;
};

// The search of a read-only view whose lines come one at a time: from a position forward
// (the first match starting at or after it) or backward (the last one ending at or before
// it), the text and each line folded to upper case unless kFindCase. The caller fetches
// Line() and gives its text to Look until a match or the end of its lines.
class TLineSearch {
public:
    // An empty text finds nothing (Done at once).
    void Begin(const std::string& text, uint8_t flags, TTextPos from);
    bool Done() const { return done_; }
    bool Backward() const { return backward_; }
    // The line to look at next.
    int64_t Line() const { return line_; }
    // Looks at Line()'s text: true on a match (then Done), else on to the next line (Done
    // below line 1).
    bool Look(const std::string& lineText);
    // Ends the search without a match (the caller's lines ran out).
    void Stop() { done_ = true; }
    // The match: its first column and the column after its last.
    TTextPos MatchStart() const { return start_; }
    TTextPos MatchEnd() const { return end_; }

private:
    std::string needle_;
    bool backward_ = false, caseSensitive_ = false, done_ = true, first_ = true;
    int64_t line_ = 0;
    int col_ = 1;
    TTextPos start_, end_;
};
