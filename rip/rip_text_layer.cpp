/*
 * Turns received bytes into text and cursor movement inside the RIPscrip text window. Interpret
 * feeds the tokenizer: plain bytes go on through Ground and Output, finished sequences through a
 * table of handlers that read their numbers with Param. Handlers and output share the cursor, the
 * attribute, the mode flags and the scroll region, and draw through window_. Rows and columns
 * count from 0; bottom_ is the region's last row, while the scroll calls take the row after it.
 * DefineTextWindow sets the geometry that limits all this, and the region has to be set again
 * after it.
 */
#include "rip/rip_text_layer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "terminal/emulation_numbers.h"

namespace rip {

namespace {

constexpr uint8_t kEnq = 0x05, kBel = 0x07, kBs = 0x08, kHt = 0x09, kLf = 0x0A, kVt = 0x0B,
                  kFf = 0x0C, kCr = 0x0D, kSo = 0x0E, kCan = 0x18, kSub = 0x1A, kEsc = 0x1B;

// A music string is kept like any sequence text: at most 255 characters.
constexpr size_t kMaxMusic = TControlSequenceTokenizer::kMaxText;

} // namespace

TRipTextLayer::TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host)
    : TRipTextLayer(canvas, host, DefaultEmulationOptions(kEmulationRipscrip)) {}

TRipTextLayer::TRipTextLayer(TRipCanvas& canvas, TRipTextHost& host,
                             const TEmulationOptions& options)
    : canvas_(canvas), host_(host), options_(options), window_(canvas, geometry_) {
    tabs_.SetEvery(8);
}

// Indexed by the final byte minus '0', so 75 entries reach from '0' to 'z' (122 - 48 = 74). Built
// once, at the first call; a final byte without an entry keeps null handlers and is ignored.
const std::array<TRipTextLayer::TAnsiEntry, 75>& TRipTextLayer::RipAnsiTable() {
    static const std::array<TAnsiEntry, 75> table = [] {
        std::array<TAnsiEntry, 75> t{};
        // Every entry is chosen by "[": the control sequence's handler first, the escape
        // sequence's second (an escape sequence with intermediates counts as the plain one).
        auto entry = [&t](char final, THandler csi, THandler esc = nullptr) {
            t[size_t(final - '0')] = {'[', csi, esc};
        };
        entry('7', nullptr, &TRipTextLayer::SaveCursor);
        entry('8', nullptr, &TRipTextLayer::RestoreCursor);
        entry('@', &TRipTextLayer::InsertChars);
        entry('A', &TRipTextLayer::CursorUp);
        entry('B', &TRipTextLayer::CursorDown);
        entry('C', &TRipTextLayer::CursorForward);
        entry('D', &TRipTextLayer::CursorBack, &TRipTextLayer::Index);
        entry('E', nullptr, &TRipTextLayer::NextLine);
        entry('H', &TRipTextLayer::CursorPosition, &TRipTextLayer::SetTab);
        entry('J', &TRipTextLayer::EraseInDisplay);
        entry('K', &TRipTextLayer::EraseInLine);
        entry('L', &TRipTextLayer::InsertLines);
        entry('M', &TRipTextLayer::DeleteLinesOrMusic, &TRipTextLayer::ReverseIndex);
        entry('P', &TRipTextLayer::DeleteChars);
        entry('X', &TRipTextLayer::EraseChars);
        entry('c', &TRipTextLayer::DeviceAttributes, &TRipTextLayer::ResetAll);
        entry('f', &TRipTextLayer::CursorPosition);
        entry('g', &TRipTextLayer::TabClear);
        entry('h', &TRipTextLayer::ModesOn);
        entry('l', &TRipTextLayer::ModesOff);
        entry('m', &TRipTextLayer::GraphicRendition);
        entry('n', &TRipTextLayer::DeviceStatusReport);
        entry('r', &TRipTextLayer::ScrollRegion);
        entry('s', &TRipTextLayer::SaveCursor);
        entry('u', &TRipTextLayer::RestoreCursor);
        return t;
    }();
    return table;
}

void TRipTextLayer::CallAnsiHandler(int index, char introducer) {
    if (index < 0 || index >= int(RipAnsiTable().size()))
        return;
    const TAnsiEntry& e = RipAnsiTable()[size_t(index)];
    // The same final byte can mean two things: ESC [ D finds CursorBack in first, ESC D finds
    // Index in second.
    THandler h = introducer == e.introducer ? e.first : e.second;
    if (h)
        (this->*h)();
}

// --- Parser ----------------------------------------------------------------------------

void TRipTextLayer::Interpret(uint8_t ch) {
    if (music_) {
        // These three abandon the music unplayed and fall through to the tokenizer, so that an ESC
        // here can still start the next sequence.
        if (ch == kCan || ch == kSub || ch == kEsc) {
            music_ = false;
        } else {
            if (ch == kSo) {
                music_ = false;
                host_.PlayMusic(musicText_);
            } else if (musicText_.size() < kMaxMusic) {
                // Beyond the limit bytes are dropped but still swallowed, so the tail of a long
                // string never shows up as text.
                musicText_ += char(ch);
            }
            return;
        }
    }
    TControlSequenceTokenizer::TToken t = tokenizer_.Feed(ch);
    switch (t.kind) {
    case TControlSequenceTokenizer::TKind::None:
        return;
    case TControlSequenceTokenizer::TKind::Control:
    case TControlSequenceTokenizer::TKind::Printable:
        Ground(t.byte);
        return;
    case TControlSequenceTokenizer::TKind::Escape:
        // Without this an escape handler that calls Param would see the numbers of the last
        // control sequence.
        paramCount_ = 0;
        CallAnsiHandler(t.byte - '0', tokenizer_.Text()[0]);
        return;
    case TControlSequenceTokenizer::TKind::ControlSequence: {
        std::span<const int16_t> p = tokenizer_.Params();
        paramCount_ = int(p.size());
        // params_ must have room for as many numbers as the tokenizer can deliver; nothing is
        // checked here.
        std::copy(p.begin(), p.end(), params_.begin());
        CallAnsiHandler(t.byte - '0', '[');
        return;
    }
    }
}

// While music is collected the tokenizer is not fed, so its state says nothing about the current
// byte.
bool TRipTextLayer::InCsiParameters() const {
    return !music_ && tokenizer_.State() == TControlSequenceTokenizer::kControl;
}

// Takes the first number out of a control sequence that is still unfinished, and drops that
// sequence.
int TRipTextLayer::TakeQueryParameter() {
    // The digits before the first separator, as the tokeniser would have counted them.
    std::string_view text = tokenizer_.Text();
    int value = 0;
    // Starts at 1 to skip the introducer: "[12;5" gives 12, "[;5" gives 0. Other characters are
    // passed over, and the limit applied at each digit keeps value from overflowing.
    for (size_t i = 1; i < text.size() && text[i] != ';'; ++i)
        if (text[i] >= '0' && text[i] <= '9')
            value = std::min(value * 10 + (text[i] - '0'),
                             int(TControlSequenceTokenizer::kMaxParamValue));
    tokenizer_.Reset();
    return value;
}

// A zero counts as missing: ESC [ 0 A moves up one row, just like ESC [ A. A handler that must
// tell zero apart passes 0 as the default.
int TRipTextLayer::Param(int index, int def) const {
    return index < paramCount_ && params_[size_t(index)] != 0 ? params_[size_t(index)] : def;
}

// Drops a waiting wrap once the cursor has left the cell where it arose. Otherwise a carriage
// return after a full row would still leave the wrap set, and the next character would add a line
// feed.
void TRipTextLayer::AfterChar() {
    if (pendingWrap_ && !(column_ == Columns() - 1 && row_ == pendingRow_))
        pendingWrap_ = false;
}

// The controls handled here are recognised before translation, the rest after it in Output. A byte
// that the table turns into a line feed is therefore drawn as a character, and one turned into 0
// vanishes.
void TRipTextLayer::Ground(uint8_t ch) {
    switch (ch) {
    case kEnq:
        if (options_.settings.EnquiryMode == kEnquiryEnable) {
            const char* text = options_.settings.Answerback;
            // strnlen keeps the read inside the array when the answerback fills it without a
            // terminator.
            Reply({text, strnlen(text, sizeof options_.settings.Answerback)});
        }
        return;
    case kLf:
    case kVt:
        LineFeed();
        if (newLineMode_)
            column_ = 0;
        if (ch == kLf)
            host_.CaptureChar(ch);
        return;
    case kFf:
        ClearWindow();
        return;
    case 0:
        return;
    default:
        Output(options_.settings.IncomingXlate[ch]);
        return;
    }
}

void TRipTextLayer::Output(uint8_t ch) {
    switch (ch) {
    case 0:
        return;
    case kBel:
        host_.Beep();
        break;
    case kBs:
        if (column_ > 0) {
            --column_;
            if (options_.settings.DestructiveBackspace)
                window_.PutChar(column_, row_, ' ', attr_);
        }
        break;
    case kHt:
        // Without a window Columns() - 1 is negative; the outer max keeps the column at 0.
        column_ = std::max(std::min(tabs_.Next(column_), Columns() - 1), 0);
        break;
    case kCr:
        column_ = 0;
        if (options_.settings.AddLfToCr)
            LineFeed();
        break;
    default:
        // The wrap is done only when another character arrives, so filling the last cell of the
        // bottom row does not scroll by itself.
        if (pendingWrap_) {
            column_ = 0;
            LineFeed();
        }
        if (insertMode_)
            window_.InsertChar(column_, row_);
        window_.PutChar(column_, row_, ch, attr_);
        host_.PrintableShown();
        pendingWrap_ = false;
        host_.CaptureChar(ch);
        if (++column_ >= Columns()) {
            // The cursor stays on the last column: with 80 columns, 79 becomes 80 and goes back to
            // 79. Without wrap, further characters overwrite that cell.
            column_ = std::max(Columns() - 1, 0);
            if (wrapMode_ == kRipDeferredWrap && HasWindow()) {
                pendingWrap_ = true;
                pendingRow_ = row_;
            }
        }
        return;
    }
    // Only the control cases get here; a printable character has been captured above.
    host_.CaptureChar(ch);
}

void TRipTextLayer::LineFeed() {
    if (!HasWindow())
        return;
    // Only the region's last row scrolls. Below the region the cursor moves down to the window's
    // last row and stays there.
    if (row_ == bottom_)
        window_.ScrollUp(top_, bottom_ + 1, attr_);
    else if (row_ < Rows() - 1)
        ++row_;
}

// --- The window ------------------------------------------------------------------------

void TRipTextLayer::DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size,
                                     bool forced) {
    if (size < 0 || size > 4)
        size = 0;
    // Set before the checks, so a repeated or rejected definition still changes the wrap mode.
    wrapMode_ = wrap ? kRipDeferredWrap : kRipNoWrap;
    const TRipTextDefinition& d = definition_;
    // An unchanged definition keeps the cursor and the scroll region unless forced.
    if (!forced && d.x0 == x0 && d.y0 == y0 && d.x1 == x1 && d.y1 == y1 && d.size == size)
        return;
    x1 = std::max(x1, x0);
    y1 = std::max(y1, y0);
    const TRipTextSize& limits = kRipTextSizes[size_t(size)];
    if (x0 < 0 || y0 < 0 || x1 >= limits.columnLimit || y1 > limits.rowLimit)
        return;
    // Has to come before geometry_ changes, since what is still waiting belongs to the old cell
    // positions.
    Flush();
    definition_ = {x0, y0, x1, y1, wrap, size};
    // The definition's right and bottom are inclusive, the geometry's exclusive: columns 0 to 79
    // become 0 to 80.
    geometry_ = {x0, y0, x1 + 1, y1 + 1, limits.cellWidth, limits.cellHeight};
    // 0, 0, 0, 0 is no window at all.
    if (x0 == 0 && y0 == 0 && x1 == 0 && y1 == 0)
        geometry_ = {0, 0, 0, 0, limits.cellWidth, limits.cellHeight};
    column_ = row_ = 0;
    pendingWrap_ = false;
    SetScreenSize();
}

void TRipTextLayer::SetScreenSize() {
    top_ = 0;
    bottom_ = std::max(Rows() - 1, 0);
}

void TRipTextLayer::Reset() {
    // The attribute comes first because the blanking uses it. The window's definition and geometry
    // are kept.
    attr_ = DefaultAttribute();
    BlankRows(0, Rows());
    column_ = row_ = 0;
    pendingWrap_ = false;
    tabs_.SetEvery(8);
    wrapMode_ = kRipDeferredWrap;
    savedColumn_ = savedRow_ = 0;
    savedAttr_ = 7;
    savedOrigin_ = false;
    SetScreenSize();
    insertMode_ = originMode_ = newLineMode_ = false;
    tokenizer_.Reset();
    music_ = false;
}

void TRipTextLayer::Flush() {
    window_.Flush();
}

void TRipTextLayer::Home() {
    column_ = row_ = 0;
}

void TRipTextLayer::EraseToEndOfRow() {
    Blank(column_, row_, Columns() - column_);
}

void TRipTextLayer::ClearWindow() {
    BlankRows(0, Rows());
    column_ = row_ = 0;
}

// The inner max keeps the upper bound from falling below 0 without a window, which std::clamp does
// not allow.
void TRipTextLayer::GotoXY(int column, int row) {
    column_ = std::clamp(column, 0, std::max(Columns() - 1, 0));
    row_ = std::clamp(row, 0, std::max(Rows() - 1, 0));
}

// Ignores a count of zero or less, so callers can pass a difference of columns unchecked.
void TRipTextLayer::Blank(int column, int row, int count) {
    if (count > 0)
        window_.FillChars(column, row, ' ', attr_, count);
}

void TRipTextLayer::BlankRows(int first, int end) {
    for (int r = first; r < end; ++r)
        Blank(0, r, Columns());
}

int TRipTextLayer::Column() const {
    return column_;
}
int TRipTextLayer::Row() const {
    return row_;
}
int TRipTextLayer::Columns() const {
    return geometry_.Columns();
}
int TRipTextLayer::Rows() const {
    return geometry_.Rows();
}
TRipRect TRipTextLayer::PixelRect() const {
    return geometry_.Pixels();
}

// --- Escape sequences ------------------------------------------------------------------

void TRipTextLayer::SaveCursor() {
    savedColumn_ = column_;
    savedRow_ = row_;
    savedAttr_ = attr_;
    savedOrigin_ = originMode_;
}

void TRipTextLayer::RestoreCursor() {
    // The window may have shrunk since.
    GotoXY(savedColumn_, savedRow_);
    // The saved row counts from the window's top, so it is restored without regard to origin mode.
    attr_ = savedAttr_;
    originMode_ = savedOrigin_;
}

void TRipTextLayer::Index() {
    LineFeed();
}

void TRipTextLayer::NextLine() {
    column_ = 0;
    LineFeed();
}

void TRipTextLayer::SetTab() {
    tabs_.Set(column_);
}

void TRipTextLayer::ReverseIndex() {
    if (row_ == top_)
        window_.ScrollDown(top_, bottom_ + 1, attr_);
    else if (row_ > 0)
        --row_;
}

void TRipTextLayer::ResetAll() {
    host_.ResetEmulation();
}

// --- Control sequences -----------------------------------------------------------------

void TRipTextLayer::CursorUp() {
    // Inside the region the region's top stops it, above it the window's.
    row_ = std::max(row_ - Param(0, 1), row_ >= top_ ? top_ : 0);
}

// From inside or above the region its bottom stops the cursor, from below it the window's last
// row. With the region at rows 0 to 9 of 24, moving 20 down from row 5 ends at 9, from row 12 at
// 23.
void TRipTextLayer::CursorDown() {
    row_ = std::min(row_ + Param(0, 1), row_ <= bottom_ ? bottom_ : Rows() - 1);
    row_ = std::max(row_, 0);
}

void TRipTextLayer::CursorForward() {
    column_ = std::max(std::min(column_ + Param(0, 1), Columns() - 1), 0);
}

void TRipTextLayer::CursorBack() {
    column_ = std::max(column_ - Param(0, 1), 0);
}

// Row first, both counted from 1: ESC [ 5;10 H goes to row 4, column 9. In origin mode with top_
// at 3 the row is 7, and it cannot leave the region.
void TRipTextLayer::CursorPosition() {
    column_ = std::clamp(Param(1, 1) - 1, 0, std::max(Columns() - 1, 0));
    int row = Param(0, 1) - 1;
    if (originMode_)
        row_ = std::clamp(top_ + row, top_, bottom_);
    else
        row_ = std::clamp(row, 0, std::max(Rows() - 1, 0));
}

// Modes 0 and 1 include the cursor's cell and leave the cursor alone; mode 2 also homes it. The
// scroll region does not limit the erasing.
void TRipTextLayer::EraseInDisplay() {
    switch (Param(0, 0)) {
    case 0:
        Blank(column_, row_, Columns() - column_);
        BlankRows(row_ + 1, Rows());
        break;
    case 1:
        BlankRows(0, row_);
        Blank(0, row_, column_ + 1);
        break;
    case 2:
        ClearWindow();
        break;
    }
}

void TRipTextLayer::EraseInLine() {
    switch (Param(0, 0)) {
    case 0:
        Blank(column_, row_, Columns() - column_);
        break;
    case 1:
        Blank(0, row_, column_ + 1);
        break;
    case 2:
        Blank(0, row_, Columns());
        break;
    }
}

// The counts of these stop at the window's edge or the region's bottom: the window clamps
// them.
void TRipTextLayer::InsertChars() {
    window_.InsertChar(column_, row_, Param(0, 0));
}

void TRipTextLayer::DeleteChars() {
    if (!host_.DoorwayMode())
        window_.DeleteChar(column_, row_, Param(0, 0));
}

void TRipTextLayer::EraseChars() {
    // Limited to the rest of the row. A missing count is 0 here, and Blank then erases nothing.
    Blank(column_, row_, std::min(Param(0, 0), Columns() - column_));
}

void TRipTextLayer::InsertLines() {
    // Rows above the cursor stay; those from the cursor to the region's bottom move down.
    if (InRegion())
        window_.ScrollDown(row_, bottom_ + 1, attr_, Param(0, 0));
}

// One final byte serves two purposes: ESC [ 3 M deletes three lines, while ESC [ M without a
// positive count starts a music string, which Interpret then collects up to the SO byte.
void TRipTextLayer::DeleteLinesOrMusic() {
    int n = Param(0, 0);
    if (n > 0) {
        if (InRegion())
            window_.ScrollUp(row_, bottom_ + 1, attr_, n);
        return;
    }
    music_ = true;
    // The tokenizer has already consumed the M, which belongs to the music text, so it is put
    // back.
    musicText_ = "M";
}

void TRipTextLayer::DeviceAttributes() {
    Reply("\x1b[?1;2c");
}

void TRipTextLayer::TabClear() {
    int n = Param(0, 0);
    // With the ">" marker this is a query; it must return before the code below clears a tab stop.
    if (tokenizer_.Marker() == '>' && n == 0) {
        Reply("#87a;1;0,1280,1024,8,8\r");
        return;
    }
    if (n == 0)
        tabs_.Clear(column_);
    else if (n == 3)
        tabs_.ClearAll();
}

void TRipTextLayer::ModesOn() {
    SetModes(true);
}

void TRipTextLayer::ModesOff() {
    SetModes(false);
}

// Applies the numbers in order. Only 255 looks at the marker, so ESC [ ?7 h and ESC [ 7 h act
// alike; unknown numbers are skipped.
void TRipTextLayer::SetModes(bool on) {
    for (int i = 0; i < paramCount_; ++i) {
        switch (params_[size_t(i)]) {
        case 4:
            insertMode_ = on;
            break;
        case 6:
            originMode_ = on;
            // Switching origin mode either way homes the cursor, to the region's top when on and
            // to the window's when off.
            column_ = 0;
            row_ = on ? top_ : 0;
            break;
        case 7:
            wrapMode_ = on ? kRipDeferredWrap : kRipNoWrap;
            break;
        case 12:
            host_.SetLocalEcho(on);
            break;
        case 20:
            newLineMode_ = on;
            break;
        case 255:
            if (tokenizer_.Marker() == '=')
                host_.SetDoorwayMode(on);
            break;
        }
    }
}

// Codes apply in order to one attribute, with the foreground in the low four bits and the
// background in the next four. From 0x07, 31 gives 0x01, 44 then 0x41, and 7 swaps the halves to
// 0x14. As 27 swaps too, it undoes a preceding 7.
void TRipTextLayer::GraphicRendition() {
    for (int i = 0; i < paramCount_; ++i) {
        int p = params_[size_t(i)];
        if (p == 0)
            attr_ = options_.settings.StrictColor ? 7 : DefaultAttribute();
        else if (p == 1)
            attr_ |= kRipBright;
        else if (p == 4)
            attr_ |= kRipUnderline;
        else if (p == 5)
            attr_ |= kRipBlink;
        else if (p == 7 || p == 27)
            attr_ = uint16_t((attr_ & 0xFF00) | (attr_ & 0x0F) << 4 | (attr_ >> 4 & 0x0F));
        else if (p == 22)
            attr_ &= uint16_t(~kRipBright);
        else if (p == 24)
            attr_ &= uint16_t(~kRipUnderline);
        else if (p == 25)
            attr_ &= uint16_t(~kRipBlink);
        else if (p >= 30 && p <= 37)
            attr_ = uint16_t((attr_ & ~0x07) | (p - 30));
        else if (p >= 40 && p <= 47)
            attr_ = uint16_t((attr_ & ~0x70) | (p - 40) << 4);
    }
}

void TRipTextLayer::DeviceStatusReport() {
    int n = Param(0, 0);
    if (n == 5) {
        Reply("\x1b[0n");
    } else if (n == 6) {
        char text[32];
        // Counted from the region's top in origin mode, so that the reported position sent back
        // through CursorPosition returns to the same cell.
        int row = originMode_ ? row_ - top_ : row_;
        std::snprintf(text, sizeof text, "\x1b[%d;%dR", row + 1, column_ + 1);
        Reply(text);
    }
}

// Missing numbers mean the whole window. With 24 rows, 5;20 sets rows 4 to 19.
void TRipTextLayer::ScrollRegion() {
    int rows = Rows();
    int top = std::max(Param(0, 1) - 1, 0);
    int bottom = Param(1, rows) - 1;
    // A region needs at least two rows inside the window; anything else leaves the region and the
    // cursor as they were.
    if (top > rows - 2 || top >= bottom || bottom > rows - 1)
        return;
    top_ = top;
    bottom_ = bottom;
    column_ = 0;
    row_ = originMode_ ? top_ : 0;
}

} // namespace rip
