/*
 * Holds a text as one byte string per stored line and edits, searches and moves through it; a
 * smaller class at the end searches lines its caller hands over one at a time. Inside, a position
 * is a 0-based line and byte offset (TStored), while callers use 1-based display lines and
 * columns; ToDisplay and FromDisplay convert, through a cached table of wrapped pieces when word
 * wrap is on. Edits go through Change, which checks the length limit, records an undo step and
 * rewrites the lines with RawErase and RawInsert; Undo and Redo replay steps through Apply. A load
 * runs BeginLoad, AppendLine for each line, then EndLoad. Outside a load there is at least one
 * line, which the caret code relies on.
 */
#include "platform/ui/text_edit_model.h"

#include <algorithm>

#include "platform/sys/codepage.h"

namespace {

// Shared by the word moves and the whole-word test, so both agree on where a word ends. It judges
// single bytes: from 0xC0 up they count as letters, except 0xD7 and 0xF7.
bool WordChar(uint8_t c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

// StoredLine returns a reference, so a line out of range needs an object that outlives the call.
const std::string kEmpty;

} // namespace

// An empty text is one empty line, not zero lines: the caret at {0, 0} needs a line to stand on.
TTextEditModel::TTextEditModel() : lines_(1) {}

// Leaves no lines at all and the old caret in place, so the caret, edit and search methods must
// wait until EndLoad.
void TTextEditModel::BeginLoad() {
    lines_.clear();
    Changed();
}

void TTextEditModel::AppendLine(std::string text) {
    lines_.push_back(std::move(text));
    piecesValid_ = false;
}

// Restores the rule of at least one line when nothing was appended. The undo and redo steps must
// go too, since their positions belong to the text that was replaced.
void TTextEditModel::EndLoad() {
    if (lines_.empty())
        lines_.emplace_back();
    caret_ = anchor_ = TStored{};
    undo_.clear();
    redo_.clear();
    modified_ = false;
    Changed();
}

const std::string& TTextEditModel::StoredLine(int64_t line) const {
    if (line < 1 || line > StoredLineCount())
        return kEmpty;
    return lines_[size_t(line - 1)];
}

// Counts bytes, with one for each line break between lines: "ab" and "c" give 3 + 2 - 1 = 4. The
// limit in Change is measured in the same way.
int64_t TTextEditModel::TextLength() const {
    int64_t n = 0;
    for (const std::string& l : lines_)
        n += int64_t(l.size());
    return n + int64_t(lines_.size()) - 1;
}

// Must follow whatever alters the lines or the wrapping, or the display positions would be worked
// out from old pieces. The caret needs no update when the wrapping changes, because it is kept as
// a stored position.
void TTextEditModel::Changed() {
    piecesValid_ = false;
}

void TTextEditModel::SetWordWrap(bool on) {
    wrap_ = on;
    Changed();
}

void TTextEditModel::SetWrapColumn(int column) {
    // At least 1, so that each cut in Pieces moves forward; with 0 its loop would not end.
    wrapColumn_ = std::max(column, 1);
    Changed();
}

// Builds the table of display lines on first use after a change. The pieces are in text order and
// join without gaps, and an empty line still gets one piece of length 0. The reference holds until
// the next rebuild.
const std::vector<TTextEditModel::TPiece>& TTextEditModel::Pieces() const {
    if (piecesValid_)
        return pieces_;
    pieces_.clear();
    const size_t w = size_t(wrapColumn_);
    for (size_t i = 0; i < lines_.size(); ++i) {
        const std::string& l = lines_[i];
        size_t start = 0;
        while (wrap_ && l.size() - start > w) {
            // After the last blank that fits; a word longer than the column is cut.
            size_t cut = start + w;
            // Searches back from the column for a blank, which stays at the end of its piece. With
            // column 10, "hello brave world" (17 bytes) is cut at 6 and 12, giving pieces of 6, 6
            // and 5 bytes.
            for (size_t k = start + w; k > start; --k)
                if (l[k - 1] == ' ' || l[k - 1] == '\t') {
                    cut = k;
                    break;
                }
            pieces_.push_back({int64_t(i), start, cut - start});
            start = cut;
        }
        pieces_.push_back({int64_t(i), start, l.size() - start});
    }
    piecesValid_ = true;
    return pieces_;
}

int64_t TTextEditModel::LineCount() const {
    return wrap_ ? int64_t(Pieces().size()) : StoredLineCount();
}

std::string TTextEditModel::DisplayLine(int64_t line) const {
    if (!wrap_)
        return StoredLine(line);
    const auto& p = Pieces();
    if (line < 1 || line > int64_t(p.size()))
        return {};
    const TPiece& piece = p[size_t(line - 1)];
    return lines_[size_t(piece.line)].substr(piece.start, piece.length);
}

// Expects a valid stored position, so the search below finds a piece of that line. With the pieces
// 0-5, 6-11 and 12-16 of one line, offset 6 is column 1 of the second piece, not column 7 of the
// first.
TTextPos TTextEditModel::ToDisplay(TStored s) const {
    if (!wrap_)
        return {s.line + 1, int(s.off) + 1};
    const auto& p = Pieces();
    // The first piece of the stored line, then the one holding the offset.
    auto it = std::lower_bound(p.begin(), p.end(), s.line,
                               [](const TPiece& a, int64_t line) { return a.line < line; });
    while (it + 1 != p.end() && (it + 1)->line == s.line && s.off >= (it + 1)->start)
        ++it;
    return {int64_t(it - p.begin()) + 1, int(s.off - it->start) + 1};
}

// Accepts out-of-range positions: the line is clamped to the text and the column to the line, so
// callers can pass a column beyond the end.
TTextEditModel::TStored TTextEditModel::FromDisplay(TTextPos pos) const {
    const int64_t count = LineCount();
    const int64_t line = std::clamp<int64_t>(pos.line, 1, count);
    const size_t col = size_t(std::max(pos.col, 1) - 1);
    if (!wrap_)
        return Clamp({line - 1, col});
    const auto& p = Pieces();
    const TPiece& piece = p[size_t(line - 1)];
    // piece is p[line - 1], so p[line] is the one after it; the size test comes first to keep that
    // index in range.
    const bool lastOfLine = size_t(line) == p.size() || p[size_t(line)].line != piece.line;
    // Inside a wrapped line the end of a piece is the start of the next one.
    size_t max = lastOfLine || piece.length == 0 ? piece.length : piece.length - 1;
    // For a first piece of 6 bytes that goes on in another, column 7 becomes offset 5, the place
    // before its last byte; offset 6 would show as column 1 of the next display line.
    return {piece.line, piece.start + std::min(col, max)};
}

TTextEditModel::TStored TTextEditModel::Clamp(TStored s) const {
    s.line = std::clamp<int64_t>(s.line, 0, StoredLineCount() - 1);
    s.off = std::min(s.off, lines_[size_t(s.line)].size());
    return s;
}

// Without extend the anchor follows the caret, which leaves no selection. The move methods below
// keep the same rule.
void TTextEditModel::SetCaret(TTextPos pos, bool extend) {
    caret_ = FromDisplay(pos);
    if (!extend)
        anchor_ = caret_;
}

void TTextEditModel::GetSelection(TTextPos& start, TTextPos& end) const {
    start = ToDisplay(std::min(anchor_, caret_));
    end = ToDisplay(std::max(anchor_, caret_));
}

// Start and end are converted as given; caretAtEnd decides which of them becomes the caret, the
// end that later extending moves shift.
void TTextEditModel::SetSelection(TTextPos start, TTextPos end, bool caretAtEnd) {
    TStored a = FromDisplay(start), b = FromDisplay(end);
    anchor_ = caretAtEnd ? a : b;
    caret_ = caretAtEnd ? b : a;
}

// Needs from at or before to, both valid. Lines are joined by a single "\n", the form RawInsert
// splits again, so removed text can be put back unchanged.
std::string TTextEditModel::TextBetween(TStored from, TStored to) const {
    if (from.line == to.line)
        return lines_[size_t(from.line)].substr(from.off, to.off - from.off);
    std::string out = lines_[size_t(from.line)].substr(from.off);
    for (int64_t l = from.line + 1; l < to.line; ++l)
        out.append("\n").append(lines_[size_t(l)]);
    out.append("\n").append(lines_[size_t(to.line)], 0, to.off);
    return out;
}

// The length TextBetween would return, without building the text. From {0, 3} in "hello" over a
// line "ab" to {2, 1}: 2 + 1 + 2 bytes and 2 breaks make 7.
int64_t TTextEditModel::LengthBetween(TStored from, TStored to) const {
    if (from.line == to.line)
        return int64_t(to.off - from.off);
    int64_t n = int64_t(lines_[size_t(from.line)].size() - from.off) + int64_t(to.off);
    for (int64_t l = from.line + 1; l < to.line; ++l)
        n += int64_t(lines_[size_t(l)].size());
    return n + (to.line - from.line);
}

std::string TTextEditModel::SelectedText() const {
    return TextBetween(std::min(anchor_, caret_), std::max(anchor_, caret_));
}

// Splits the line at the position, adds the text with a new line for each "\n", then puts the tail
// back and returns the place just before it. "X\nY" at offset 2 of "abcd" gives "abX" and "Ycd"
// and returns {1, 1}. It records no undo and checks no limit.
TTextEditModel::TStored TTextEditModel::RawInsert(TStored at, const std::string& text) {
    std::string& line = lines_[size_t(at.line)];
    const std::string tail = line.substr(at.off);
    line.erase(at.off);
    size_t start = 0;
    TStored pos = at;
    for (;;) {
        const size_t lf = text.find('\n', start);
        if (lf == std::string::npos) {
            lines_[size_t(pos.line)] += text.substr(start);
            pos.off = lines_[size_t(pos.line)].size();
            break;
        }
        lines_[size_t(pos.line)] += text.substr(start, lf - start);
        // The insert can move the strings in memory, so the reference line must not be used from
        // here on; the code indexes lines_ afresh instead.
        lines_.insert(lines_.begin() + pos.line + 1, std::string());
        ++pos.line;
        start = lf + 1;
    }
    lines_[size_t(pos.line)] += tail;
    Changed();
    return pos;
}

std::string TTextEditModel::RawErase(TStored from, TStored to) {
    std::string removed = TextBetween(from, to);
    // Copied before the erase, because from and to may be on the same line. In that case the range
    // of lines erased below is empty.
    std::string tail = lines_[size_t(to.line)].substr(to.off);
    lines_[size_t(from.line)].erase(from.off);
    lines_[size_t(from.line)] += tail;
    lines_.erase(lines_.begin() + from.line + 1, lines_.begin() + to.line + 1);
    Changed();
    return removed;
}

// The one way in for edits that can be undone: replaces from..to by text and leaves the caret
// after it with no selection. False means the text is unchanged, either because there was nothing
// to do or because the limit was hit; limitHit_ tells which, and is cleared on each call.
bool TTextEditModel::Change(TStored from, TStored to, const std::string& text, bool typing) {
    limitHit_ = false;
    if (from == to && text.empty())
        return false;
    // Tests the length the text would have afterwards, before anything is touched. A limit of 0
    // means none.
    if (limit_ > 0 && TextLength() - LengthBetween(from, to) + int64_t(text.size()) > limit_) {
        limitHit_ = true;
        return false;
    }
    // Kept before the edit moves them, so that undo can bring back the selection as well as the
    // text.
    const TStored caretBefore = caret_, anchorBefore = anchor_;
    // Members of a braced list are initialised in order, and RawErase both changes the text and
    // returns what it took out; the insert after it relies on the erase being done.
    TEdit edit{from, RawErase(from, to), text};
    caret_ = anchor_ = RawInsert(from, text);
    // Typing goes on the step of the typing just before it when it continues it.
    if (typing && !undo_.empty() && undo_.back().typing && edit.removed.empty() &&
        undo_.back().caretAfter == from && undo_.back().edits.size() == 1 &&
        undo_.back().edits[0].removed.empty()) {
        // Typing "abc" thus ends as one step with "abc" added. Overtyping a byte removes
        // something, so it starts a step of its own.
        undo_.back().edits[0].added += text;
        undo_.back().caretAfter = undo_.back().anchorAfter = caret_;
    } else {
        undo_.push_back({{std::move(edit)}, caretBefore, anchorBefore, caret_, anchor_, typing});
    }
    // Redo steps hold positions in the text as it was before this edit, so they no longer apply.
    redo_.clear();
    modified_ = true;
    return true;
}

// Replays a step with the raw calls, so it records nothing new and is not held to the limit. Each
// edit is a swap at one position: undo takes out added and puts back removed, redo does the
// reverse.
void TTextEditModel::Apply(const TStep& step, bool undo) {
    // Finds where text ends once it stands at a position. "ab\ncde" at {2, 4} ends at {3, 3}: one
    // break further down, and 6 - 2 - 1 bytes into that line.
    auto advance = [](TStored at, const std::string& text) {
        const size_t lf = text.rfind('\n');
        if (lf == std::string::npos)
            return TStored{at.line, at.off + text.size()};
        return TStored{at.line + int64_t(std::count(text.begin(), text.end(), '\n')),
                       text.size() - lf - 1};
    };
    if (undo) {
        // Last edit first: the position of each edit is true for the text the edits before it had
        // left.
        for (auto it = step.edits.rbegin(); it != step.edits.rend(); ++it) {
            RawErase(it->at, advance(it->at, it->added));
            RawInsert(it->at, it->removed);
        }
        caret_ = step.caretBefore;
        anchor_ = step.anchorBefore;
    } else {
        for (const TEdit& e : step.edits) {
            RawErase(e.at, advance(e.at, e.removed));
            RawInsert(e.at, e.added);
        }
        caret_ = step.caretAfter;
        anchor_ = step.anchorAfter;
    }
    // Set by undo too: going back to the text as loaded does not clear it.
    modified_ = true;
}

bool TTextEditModel::Undo() {
    if (undo_.empty())
        return false;
    // The step is moved from one stack to the other, so the same record serves undo and redo any
    // number of times.
    TStep step = std::move(undo_.back());
    undo_.pop_back();
    Apply(step, true);
    redo_.push_back(std::move(step));
    return true;
}

bool TTextEditModel::Redo() {
    if (redo_.empty())
        return false;
    TStep step = std::move(redo_.back());
    redo_.pop_back();
    Apply(step, false);
    undo_.push_back(std::move(step));
    return true;
}

bool TTextEditModel::InsertText(const std::string& text) {
    return Change(std::min(anchor_, caret_), std::max(anchor_, caret_), text);
}

bool TTextEditModel::DeleteSelection() {
    return HasSelection() && Change(std::min(anchor_, caret_), std::max(anchor_, caret_), "");
}

// With a selection the byte replaces it as a plain edit, not as typing, so the next byte typed
// starts a new step.
bool TTextEditModel::TypeChar(uint8_t c) {
    const std::string text(1, char(c));
    if (HasSelection())
        return InsertText(text);
    TStored to = caret_;
    // In overtype mode the byte under the caret is replaced; at the end of a line there is none,
    // and the byte is inserted without eating the line break.
    if (!insert_ && to.off < lines_[size_t(to.line)].size())
        ++to.off;
    return Change(caret_, to, text, true);
}

bool TTextEditModel::NewLine() {
    std::string indent;
    if (autoIndent_) {
        const std::string& line = lines_[size_t(std::min(anchor_, caret_).line)];
        size_t n = 0;
        while (n < line.size() && (line[n] == ' ' || line[n] == '\t'))
            ++n;
        // Not more blanks than stand before the split: with 4 leading blanks and the caret at
        // offset 2, the new line gets 2 and the other 2 move down with the rest. The break and the
        // indent go in as one undo step.
        indent = line.substr(0, std::min(n, std::min(anchor_, caret_).off));
    }
    return InsertText("\n" + indent);
}

bool TTextEditModel::Backspace() {
    if (HasSelection())
        return DeleteSelection();
    TStored from = caret_;
    // At the start of a line the range runs from the end of the line before, so erasing it removes
    // the break and joins the two.
    if (from.off > 0)
        --from.off;
    else if (from.line > 0)
        from = {from.line - 1, lines_[size_t(from.line - 1)].size()};
    else
        return false;
    return Change(from, caret_, "");
}

bool TTextEditModel::DeleteForward() {
    if (HasSelection())
        return DeleteSelection();
    TStored to = caret_;
    if (to.off < lines_[size_t(to.line)].size())
        ++to.off;
    else if (to.line + 1 < StoredLineCount())
        to = {to.line + 1, 0};
    else
        return false;
    return Change(caret_, to, "");
}

void TTextEditModel::MoveLeft(bool extend, bool word) {
    auto back = [&] {
        if (caret_.off > 0)
            --caret_.off;
        else if (caret_.line > 0)
            caret_ = {caret_.line - 1, lines_[size_t(caret_.line - 1)].size()};
    };
    // One step back comes first, so a caret already at the start of a word goes on to the word
    // before. In "foo bar" the word move goes from 7 to 4, then from 4 to 0.
    back();
    if (word) {
        const std::string& l = lines_[size_t(caret_.line)];
        // After a step to the line before, the offset equals its length; std::string allows that
        // read and gives a NUL, which is not a word byte.
        while (caret_.off > 0 && !WordChar(uint8_t(l[caret_.off])))
            --caret_.off;
        while (caret_.off > 0 && WordChar(uint8_t(l[caret_.off - 1])))
            --caret_.off;
    }
    if (!extend)
        anchor_ = caret_;
}

void TTextEditModel::MoveRight(bool extend, bool word) {
    const std::string& l = lines_[size_t(caret_.line)];
    if (caret_.off < l.size()) {
        ++caret_.off;
        if (word) {
            while (caret_.off < l.size() && WordChar(uint8_t(l[caret_.off])))
                ++caret_.off;
            while (caret_.off < l.size() && !WordChar(uint8_t(l[caret_.off])))
                ++caret_.off;
        }
    } else if (caret_.line + 1 < StoredLineCount()) {
        caret_ = {caret_.line + 1, 0};
    }
    if (!extend)
        anchor_ = caret_;
}

// Counts display lines, so with word wrap it can stay inside one stored line. SetCaret keeps the
// clamped offset alone, so passing through a short line loses the former column.
void TTextEditModel::MoveUp(bool extend, int64_t lines) {
    TTextPos p = Caret();
    p.line = std::max<int64_t>(1, p.line - lines);
    SetCaret(p, extend);
}

void TTextEditModel::MoveDown(bool extend, int64_t lines) {
    TTextPos p = Caret();
    p.line = std::min(LineCount(), p.line + lines);
    SetCaret(p, extend);
}

void TTextEditModel::MoveHome(bool extend) {
    TTextPos p = Caret();
    p.col = 1;
    SetCaret(p, extend);
}

void TTextEditModel::MoveEnd(bool extend) {
    TTextPos p = Caret();
    // One past the last byte. On a piece that goes on in the next display line, FromDisplay pulls
    // this back by one.
    p.col = int(DisplayLine(p.line).size()) + 1;
    SetCaret(p, extend);
}

void TTextEditModel::MoveTextStart(bool extend) {
    caret_ = TStored{};
    if (!extend)
        anchor_ = caret_;
}

void TTextEditModel::MoveTextEnd(bool extend) {
    caret_ = {StoredLineCount() - 1, lines_.back().size()};
    if (!extend)
        anchor_ = caret_;
}

// Compares byte by byte, folding both sides to upper case unless kFindCase is set. For whole words
// it looks at the neighbours in the full line, even when they lie outside the searched scope.
bool TTextEditModel::MatchAt(const std::string& line, size_t at, const std::string& text,
                             uint8_t flags) const {
    if (at + text.size() > line.size())
        return false;
    for (size_t k = 0; k < text.size(); ++k) {
        uint8_t a = uint8_t(line[at + k]), b = uint8_t(text[k]);
        if (!(flags & kFindCase)) {
            a = AnsiUpperChar(a);
            b = AnsiUpperChar(b);
        }
        if (a != b)
            return false;
    }
    if (flags & kFindWholeWord) {
        if (at > 0 && WordChar(uint8_t(line[at - 1])))
            return false;
        const size_t end = at + text.size();
        if (end < line.size() && WordChar(uint8_t(line[end])))
            return false;
    }
    return true;
}

void TTextEditModel::Scope(uint8_t flags, TStored& origin, TStored& start, TStored& end) const {
    start = TStored{};
    end = {StoredLineCount() - 1, lines_.back().size()};
    if ((flags & kFindSelected) && HasSelection()) {
        start = std::min(anchor_, caret_);
        end = std::max(anchor_, caret_);
    }
    const bool backward = flags & kFindBackward;
    // Starts beyond the current selection in the direction of the search, so that repeating a
    // search does not find the selected match again.
    origin = backward ? std::min(anchor_, caret_) : std::max(anchor_, caret_);
    if (flags & kFindEntire)
        origin = backward ? end : start;
    origin = std::clamp(origin, start, end);
}

// Looks for the first match from origin that lies wholly inside the scope, leaving from and to
// untouched on failure. Matches do not span lines, so a text with a line break is refused at once.
// Expects origin inside the scope, as Scope delivers it.
bool TTextEditModel::FindNext(const std::string& text, uint8_t flags, TStored origin,
                              TStored scopeStart, TStored scopeEnd, TStored& from,
                              TStored& to) const {
    if (text.empty() || text.find('\n') != std::string::npos)
        return false;
    const size_t n = text.size();
    if (!(flags & kFindBackward)) {
        for (int64_t l = origin.line; l <= scopeEnd.line; ++l) {
            const std::string& line = lines_[size_t(l)];
            const size_t first = l == origin.line ? origin.off : 0;
            const size_t end = l == scopeEnd.line ? scopeEnd.off : line.size();
            for (size_t at = first; at + n <= end; ++at)
                if (MatchAt(line, at, text, flags)) {
                    from = {l, at};
                    to = {l, at + n};
                    return true;
                }
        }
        return false;
    }
    for (int64_t l = origin.line; l >= scopeStart.line; --l) {
        const std::string& line = lines_[size_t(l)];
        const size_t end = l == origin.line ? origin.off : line.size();
        const size_t first = l == scopeStart.line ? scopeStart.off : 0;
        // Too few bytes for a match; without this test the unsigned end - n below could wrap
        // round.
        if (end < first + n)
            continue;
        // Tests at before lowering it, so the loop can reach offset 0 with an unsigned index: with
        // end 10, n 3 and first 0 it tries 7 down to 0.
        for (size_t at = end - n + 1; at-- > first;)
            if (MatchAt(line, at, text, flags)) {
                from = {l, at};
                to = {l, at + n};
                return true;
            }
    }
    return false;
}

// Selects the match with the caret on the side where the search goes on. Returns 0, or -1 with the
// selection left as it was.
int64_t TTextEditModel::Search(const std::string& text, uint8_t flags) {
    TStored origin, start, end, from, to;
    Scope(flags, origin, start, end);
    if (!FindNext(text, flags, origin, start, end, from, to))
        return -1;
    const bool backward = flags & kFindBackward;
    anchor_ = backward ? to : from;
    caret_ = backward ? from : to;
    return 0;
}

// Mode 2 replaces all matches, other modes just the next one. Returns the number replaced, or -1
// if there was none, be it for lack of a match or because Change refused it.
int64_t TTextEditModel::Replace(const std::string& text, const std::string& with, uint8_t flags) {
    const bool backward = flags & kFindBackward;
    TStored origin, start, end, from, to;
    Scope(flags, origin, start, end);
    if ((flags & kFindModeMask) != 2) {
        if (!FindNext(text, flags, origin, start, end, from, to) || !Change(from, to, with))
            return -1;
        // The replacement is selected, the caret on the side the search goes on from.
        anchor_ = backward ? caret_ : from;
        caret_ = backward ? from : caret_;
        return 1;
    }
    // Replace all: one step of undo; the scope's end follows the replacements before it.
    const size_t before = undo_.size();
    int64_t count = 0;
    while (FindNext(text, flags, origin, start, end, from, to) && Change(from, to, with)) {
        ++count;
        if (to.line == end.line)
            end.off = end.off + with.size() - text.size();
        // Goes on past the replacement, so replacing "a" by "aa" does not find its own output
        // again.
        origin = backward ? from : caret_;
    }
    // Joins the steps pushed since before into one, with the edits in the order they were made, as
    // Apply needs. If the limit stops the loop halfway, the replacements already made stay and are
    // joined and counted as well.
    if (undo_.size() > before + 1) {
        TStep all{{},
                  undo_[before].caretBefore,
                  undo_[before].anchorBefore,
                  undo_.back().caretAfter,
                  undo_.back().anchorAfter,
                  false};
        for (size_t i = before; i < undo_.size(); ++i)
            for (TEdit& e : undo_[i].edits)
                all.edits.push_back(std::move(e));
        undo_.resize(before);
        undo_.push_back(std::move(all));
    }
    return count == 0 ? -1 : count;
}

// ---------------------------------------------------------------------------------------

void TLineSearch::Begin(const std::string& text, uint8_t flags, TTextPos from) {
    backward_ = flags & kFindBackward;
    caseSensitive_ = flags & kFindCase;
    needle_ = text;
    if (!caseSensitive_)
        for (char& c : needle_)
            c = char(AnsiUpperChar(uint8_t(c)));
    line_ = from.line;
    col_ = from.col;
    first_ = true;
    done_ = needle_.empty() || line_ < 1;
    start_ = end_ = TTextPos{};
}

// Expects the text of the line the search stands at. On a miss it moves one line on or back and
// returns false; it knows no last line, so a forward search must be ended by the caller. After a
// match it returns false until the next Begin.
bool TLineSearch::Look(const std::string& lineText) {
    if (done_)
        return false;
    // Folds a copy byte for byte, so offsets found in it also hold for the text passed in.
    std::string line = lineText;
    if (!caseSensitive_)
        for (char& c : line)
            c = char(AnsiUpperChar(uint8_t(c)));
    size_t at = std::string::npos;
    if (!backward_) {
        const size_t start = first_ ? size_t(std::max(col_, 1) - 1) : 0;
        at = start <= line.size() ? line.find(needle_, start) : std::string::npos;
    } else if (!first_ || col_ > 1) {
        // A backward match must end before the start column: from column 5 the limit is 4, so a
        // 2-byte needle may start at offset 2 at the latest. On later lines the whole line counts.
        const size_t limit = first_ ? std::min(size_t(col_ - 1), line.size()) : line.size();
        if (limit >= needle_.size())
            at = line.rfind(needle_, limit - needle_.size());
    }
    first_ = false;
    if (at != std::string::npos) {
        start_ = {line_, int(at) + 1};
        end_ = {line_, int(at + needle_.size()) + 1};
        done_ = true;
        return true;
    }
    line_ += backward_ ? -1 : 1;
    done_ = line_ < 1;
    return false;
}
