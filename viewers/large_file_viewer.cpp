/*
 * Puts a file index behind the line-based viewer control: the control asks for lines and line
 * counts, and the index answers from the file. Line counting and searching are cut into slices
 * that a timer runs through RunSlice while counting_ or searching_ is set. Work is started by
 * setting its flag and the timer; a key only clears the flags, and the next timer message finds
 * nothing to do and kills the timer.
 */
#include "viewers/large_file_viewer.h"

#include <utility>

namespace {
constexpr int64_t kCountSlice = 1 << 20;      // bytes a slice of line counting reads
constexpr int64_t kSearchSlice = 1 << 18;     // positions a slice of hex search compares
constexpr int64_t kTextSearchSlice = 1 << 20; // bytes a slice of text search reads
constexpr UINT kSliceTimer = 77;
} // namespace

TFileViewer::TFileViewer(TWindow* parent, int id, const std::string& fileName, int blocks, bool hex)
    : TViewer(parent, id), index_(blocks, hex), pending_(fileName) {}

int TFileViewer::Open(const std::string& fileName) {
    if (int e = index_.Open(fileName))
        return e;
    // Slices begun for the previous file must not run on into the new one. A failed open has
    // returned above, so work on the kept file goes on.
    counting_ = searching_ = false;
    if (IsCreated()) {
        SetCaretPos(1, 1);
        SetLineCount(index_.ControlLineCount());
    }
    return 0;
}

void TFileViewer::SetupWindow() {
    TViewer::SetupWindow();
    // A file opened before the window was made wins over the constructor's name; only its line
    // count still has to be told.
    if (!pending_.empty() && !index_.IsOpen())
        Open(pending_);
    else if (index_.IsOpen())
        SetLineCount(index_.ControlLineCount());
}

void TFileViewer::SetHexMode(bool on) {
    if (!index_.SetHexMode(on))
        return;
    // RunSlice picks the search step by the current mode, so a search begun in the other mode has
    // to end here.
    searching_ = false;
    if (IsCreated()) {
        SetControlStyle(ControlStyle() & ~kRukViewerTabs);
        SetLineCount(index_.ControlLineCount());
    }
}

const char* TFileViewer::GetLine(int64_t line) {
    index_.SetCaretLine(TRukViewerControl::CaretPos().line);
    // The pointer leads into the index's own line buffer and holds only until the next line is
    // asked for.
    return index_.GetLine(line).c_str();
}

bool TFileViewer::Search(const std::string& text, uint8_t flags) {
    searchForward_ = !(flags & kFindBackward);
    if (index_.HexMode()) {
        index_.BeginHexSearch(text, flags, TRukViewerControl::CaretPos().line);
    } else {
        // As the control searches: past the selection forward, before it backward.
        TTextPos from = TRukViewerControl::CaretPos();
        if (TRukSelection s; GetSelection(s))
            from =
                searchForward_ ? TTextPos{s.endLine, s.endCol} : TTextPos{s.startLine, s.startCol};
        index_.BeginTextSearch(text, flags, from);
    }
    searching_ = true;
    SetTimer(kSliceTimer, 1);
    return true;
}

bool TFileViewer::RunSlice() {
    if (searching_ && index_.HexMode() && index_.StepHexSearch(kSearchSlice)) {
        // Cleared before SearchDone runs, so a handler that starts another search there is not
        // undone.
        searching_ = false;
        const auto& m = index_.HexMatch();
        if (m.start >= 0) {
            const int c = index_.HexCharColumn();
            // With 8 offset digits c is 59: bytes 20 to 34 select from row 2, column 64 to row 3,
            // column 63, one past the last matched character.
            TRukSelection s{m.start / 16 + 1, uint16_t(m.start % 16 + c + 1), m.end / 16 + 1,
                            uint16_t(m.end % 16 + c + 2)};
            SetSelection(s, searchForward_);
        }
        SearchDone(m.start >= 0);
    } else if (searching_ && !index_.HexMode() && index_.StepTextSearch(kTextSearchSlice)) {
        searching_ = false;
        const bool found = index_.TextFound();
        if (found) {
            // Backward the caret goes to the match's start.
            TTextPos a = index_.TextSearch().MatchStart(), b = index_.TextSearch().MatchEnd();
            if (!searchForward_)
                std::swap(a, b);
            SetSelection({a.line, uint16_t(a.col), b.line, uint16_t(b.col)}, searchForward_);
        }
        SearchDone(found);
    }
    if (counting_ && !index_.CountStep(kCountSlice)) {
        counting_ = false;
        if (index_.KnownCount())
            SetKnownLineCount(index_.KnownCount());
    }
    return Busy();
}

int64_t TFileViewer::CountAllLines() {
    if (!index_.HexMode() && !index_.KnownCount() && index_.FileSize() > 0) {
        // Runs to the end without returning to the message loop; each call does one slice.
        while (index_.CountStep(kCountSlice)) {
        }
        counting_ = false;
        if (index_.KnownCount() && IsCreated())
            SetKnownLineCount(index_.KnownCount());
    }
    return IsCreated() ? GetLineCount() : index_.ControlLineCount();
}

LRESULT TFileViewer::WindowProc(TMessage& m) {
    switch (m.msg) {
    case kRukLineRange: {
        const int64_t n = int64_t(m.lParam);
        // A request for far lines of a file not yet counted starts the idle counting.
        if (!index_.HexMode() && !index_.KnownCount() && index_.FileSize() > 0 &&
            n >= TLargeFileIndex::kUnknownCount) {
            // Answering n at once keeps this message short; LineRange would have to scan for that
            // line here.
            counting_ = true;
            SetTimer(kSliceTimer, 1);
            return LRESULT(n);
        }
        const int64_t r = index_.LineRange(n);
        // LineRange may have met the end of the file on its way, which settles the count.
        if (index_.KnownCount() && !index_.HexMode())
            SetKnownLineCount(index_.KnownCount());
        return LRESULT(r);
    }
    case WM_TIMER:
        if (m.wParam != kSliceTimer)
            break;
        if (!RunSlice())
            KillTimer(kSliceTimer);
        return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        // A key stops the counting and the search.
        counting_ = searching_ = false;
        // The key still goes on to the control.
        break;
    default:
        break;
    }
    return TViewer::WindowProc(m);
}
