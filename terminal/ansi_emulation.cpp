/*
 * Interprets an ANSI byte stream on top of the teletype: a tokenizer splits it into characters,
 * controls and sequences, and a table keyed by the final byte picks the handler. Interpret takes
 * one byte, while InterpretBlock takes a whole block and writes printable runs in one go; the two
 * must leave the same state. Handlers read their numbers from params_ through Param and Count, and
 * share the cursor, margins and attribute. A character in the last column may leave a pending
 * wrap, which is carried out before the next character or before a sequence that starts from the
 * cursor.
 */
#include "terminal/ansi_emulation.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

TAnsiEmulation::TAnsiEmulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TTTYEmulation(view, columns, rows, scrollbackLines) {}

// Indexed by final byte minus '0', so 75 entries span '0' to 'z'. Entries not filled in keep null
// handlers, and Dispatch then does nothing. The table is built on first use and shared by all
// instances.
const std::array<TAnsiEmulation::TFinalEntry, 75>& TAnsiEmulation::FinalTable() {
    static const std::array<TFinalEntry, 75> table = [] {
        std::array<TFinalEntry, 75> t{};
        auto csi = [&t](char final, THandler h) { t[size_t(final - '0')] = {'[', h, nullptr}; };
        // An escape sequence is its own selector; where a control sequence shares the
        // final character it is the second handler.
        auto esc = [&t](char final, THandler h, THandler control = nullptr) {
            t[size_t(final - '0')] = {final, h, control};
        };
        csi('@', &TAnsiEmulation::InsertChars);
        csi('A', &TAnsiEmulation::CursorUp);
        csi('B', &TAnsiEmulation::CursorDown);
        csi('C', &TAnsiEmulation::CursorForward);
        csi('F', &TAnsiEmulation::CursorPrecedingLine);
        csi('G', &TAnsiEmulation::CursorColumn);
        csi('S', &TAnsiEmulation::ScrollUpLines);
        csi('T', &TAnsiEmulation::ScrollDownLines);
        csi('Z', &TAnsiEmulation::BackTab);
        csi('b', &TAnsiEmulation::Repeat);
        csi('d', &TAnsiEmulation::CursorRow);
        csi('f', &TAnsiEmulation::CursorPosition);
        csi('J', &TAnsiEmulation::EraseInDisplay);
        csi('K', &TAnsiEmulation::EraseInLine);
        csi('L', &TAnsiEmulation::InsertLines);
        csi('P', &TAnsiEmulation::DeleteChars);
        csi('X', &TAnsiEmulation::EraseChars);
        csi('g', &TAnsiEmulation::TabClear);
        csi('h', &TAnsiEmulation::SetModesOn);
        csi('l', &TAnsiEmulation::SetModesOff);
        csi('m', &TAnsiEmulation::GraphicRendition);
        csi('n', &TAnsiEmulation::DeviceStatusReport);
        csi('r', &TAnsiEmulation::ScrollingRegion);
        csi('s', &TAnsiEmulation::SaveCursor);
        csi('u', &TAnsiEmulation::RestoreCursor);
        esc('7', &TAnsiEmulation::SaveCursor);
        esc('8', &TAnsiEmulation::RestoreCursor);
        esc('D', &TAnsiEmulation::EscLineFeed, &TAnsiEmulation::CursorBack);
        esc('E', &TAnsiEmulation::EscNextLine, &TAnsiEmulation::CursorNextLine);
        esc('H', &TAnsiEmulation::EscSetTab, &TAnsiEmulation::CursorPosition);
        esc('I', &TAnsiEmulation::EscIdentify, &TAnsiEmulation::ForwardTab);
        // One final, two meanings: ESC M is the reverse index, while CSI M deletes lines or starts
        // a tune.
        esc('M', &TAnsiEmulation::EscReverseIndex, &TAnsiEmulation::DeleteLinesOrMusic);
        esc('c', &TAnsiEmulation::EscReset, &TAnsiEmulation::DeviceAttributes);
        return t;
    }();
    return table;
}

// The bottom margin is taken from the buffer after the base reset. A last character of -1 tells
// Repeat there is nothing to repeat, and resetting the tokenizer drops a half-received sequence.
void TAnsiEmulation::Reset() {
    TTTYEmulation::Reset();
    wrapMode_ = kWrapDeferred;
    savedCol_ = savedRow_ = 0;
    savedAttr_ = 7;
    savedOrigin_ = savedReverse_ = savedHidden_ = false;
    top_ = 0;
    bottom_ = int16_t(Buffer().Rows() - 1);
    insertMode_ = originMode_ = newlineMode_ = reverse_ = hidden_ = false;
    lastChar_ = -1;
    printThrough_ = 0;
    music_ = false;
    tokenizer_.Reset();
}

void TAnsiEmulation::SetScreenSize(int columns, int rows, bool clear, int attr) {
    TTTYEmulation::SetScreenSize(columns, rows, clear, attr);
    // Margins of the old size could lie outside the new screen, so scrolling covers the whole
    // screen again.
    top_ = 0;
    bottom_ = int16_t(Buffer().Rows() - 1);
}

void TAnsiEmulation::PutChar(int col, int row, uint8_t ch, uint16_t attr) {
    if (insertMode_)
        screen_.InsertChar(col, row);
    // Hidden text is written with its foreground nibble copied from the background, so the
    // character is in the buffer but cannot be seen: 0x1F becomes 0x11.
    if (hidden_)
        attr = uint16_t((attr & ~0x0Fu) | (attr >> 4 & 0x0F));
    TTTYEmulation::PutChar(col, row, ch, attr);
}

// Scrolls only from the bottom margin. The top line goes to the scrollback first, because the
// scroll overwrites it. Below the region the cursor moves down to the last screen row and stays
// there without scrolling. The column is left alone.
void TAnsiEmulation::LineFeed() {
    if (row_ == bottom_) {
        Buffer().SaveLine(top_);
        screen_.ScrollUp(top_, bottom_ + 1, attr_);
    } else if (row_ < Buffer().Rows() - 1) {
        ++row_;
    }
}

bool TAnsiEmulation::Append(uint8_t byte) {
    // The terminator is written after the new byte, so sequence_ needs room for kMaxSequence
    // characters plus one. When it is full the byte is refused and the text stays as it was.
    if (seqLength_ >= kMaxSequence)
        return false;
    sequence_[seqLength_++] = char(byte);
    sequence_[seqLength_] = 0;
    return true;
}

int16_t TAnsiEmulation::ParserState() const {
    // Tested first because the tokenizer has no state for music; the flag lives outside it.
    if (music_)
        return kAnsiMusic;
    switch (tokenizer_.State()) {
    case TControlSequenceTokenizer::kGround:
        return kAnsiGround;
    case TControlSequenceTokenizer::kEscape:
        return kAnsiEscape;
    case TControlSequenceTokenizer::kControl:
        return kAnsiControl;
    default:
        return kAnsiString;
    }
}

// The order of the tests matters: counted print-through bytes come first and are shown even if
// they are ESC or another control, then a tune in progress takes its bytes, and what remains goes
// to the tokenizer.
void TAnsiEmulation::Interpret(uint8_t b) {
    if (printThrough_ > 0) {
        PrintByte(b);
        --printThrough_;
        return;
    }
    if (music_) {
        // CAN, SUB and ESC abandon the tune unplayed. They are not swallowed but go on to the
        // tokenizer, so an ESC here can begin the next sequence.
        if (b == 0x18 || b == 0x1A || b == 0x1B) {
            music_ = false;
        } else {
            // SO ends the tune and plays it if music is still enabled. The terminator is consumed
            // either way, and so are tune bytes that no longer fit in the buffer.
            if (b == 0x0E) {
                music_ = false;
                if (options_.ansiMusic)
                    view_->PlayMusic(std::string_view(sequence_, size_t(seqLength_)));
            } else {
                Append(b);
            }
            return;
        }
    }
    TakeToken(tokenizer_.Feed(b));
}

void TAnsiEmulation::TakeToken(TToken t) {
    uint8_t b = t.byte;
    switch (t.kind) {
    case TControlSequenceTokenizer::TKind::None:
        return;
    case TControlSequenceTokenizer::TKind::Control:
    case TControlSequenceTokenizer::TKind::Printable:
        Ground(b);
        return;
    case TControlSequenceTokenizer::TKind::Escape:
        // An escape sequence has no parameters, so the count left by an earlier control sequence
        // must not remain.
        paramCount_ = 0;
        // Sequences with intermediates (character sets) leave the cursor alone.
        if (tokenizer_.Text().size() == 1 && StartsFromCursor(char(b), true))
            CompleteWrap();
        // Without intermediates the first character is the final itself and matches its selector.
        // A sequence such as "(B" starts with '(' instead, matches no entry and is ignored.
        Dispatch(b - '0', tokenizer_.Text()[0]);
        return;
    case TControlSequenceTokenizer::TKind::ControlSequence: {
        std::span<const int16_t> p = tokenizer_.Params();
        paramCount_ = int16_t(p.size());
        // The handlers read this copy. It has to be in place before StartsFromCursor, which looks
        // at the first parameter for some finals.
        std::copy(p.begin(), p.end(), params_.begin());
        if (StartsFromCursor(char(b), false))
            CompleteWrap();
        Dispatch(b - '0', '[');
        return;
    }
    }
}

const TAnsiEmulation::TOwnBytes* TAnsiEmulation::OwnBytes() const {
    // Zero-initialised, so no byte is marked as special. A null result instead sends
    // InterpretBlock down its byte-by-byte path.
    static constexpr TOwnBytes kNone{};
    return TakesEveryByte() ? nullptr : &kNone;
}

// A faster equivalent of calling Interpret and AfterChar for each byte. In the ground state it
// peels off printable runs and single controls; an ESC, or a sequence left open by the previous
// block, goes to FeedSequence. The set of special bytes can change with a handled token, hence the
// repeated calls to OwnBytes.
void TAnsiEmulation::InterpretBlock(const uint8_t* block, size_t count) {
    const uint8_t* p = block;
    const uint8_t* end = block + count;
    // AfterChar is left out only where it would change nothing: after a printable byte
    // and a byte that leaves its token incomplete, once one byte has set things straight.
    if (p < end) {
        Interpret(*p++);
        AfterChar();
    }
    // Asked again after anything but a printable run or a dropped byte, which change none
    // of what it depends on.
    const TOwnBytes* own = OwnBytes();
    while (p < end) {
        if (!own) {
            Interpret(*p++);
            AfterChar();
            own = OwnBytes();
            continue;
        }
        if (tokenizer_.State() == TControlSequenceTokenizer::kGround) {
            uint8_t b = *p;
            // These bytes need the full Interpret even in the ground state, unless they are also
            // marked as dropped and can be skipped outright.
            if (own->ground[b]) {
                ++p;
                if (own->dropped[b])
                    continue;
                Interpret(b);
                AfterChar();
                own = OwnBytes();
                continue;
            }
            if (b >= 0x20) {
                const uint8_t* q = p + 1;
                // The run stops before a control byte or a byte with a meaning of its own, and
                // holds at least the byte already tested, as PrintRun requires.
                while (q < end && *q >= 0x20 && !own->ground[*q])
                    ++q;
                PrintRun(p, size_t(q - p));
                p = q;
                continue;
            }
            ++p;
            if (b != 0x1B) {
                Ground(b);
                AfterChar();
                own = OwnBytes();
                continue;
            }
            // The ESC was consumed above, so the tokenizer is told of it directly and FeedSequence
            // continues with the byte after it.
            tokenizer_.EnterEscape();
        }
        TToken t = tokenizer_.FeedSequence(p, end, own->sequence);
        if (t.kind != TControlSequenceTokenizer::TKind::None) {
            TakeToken(t);
            AfterChar();
            own = OwnBytes();
        } else if (p < end && tokenizer_.State() != TControlSequenceTokenizer::kGround) {
            // FeedSequence stopped inside a sequence with input left over; that byte takes the
            // ordinary route, which also moves the loop forward.
            Interpret(*p++);
            AfterChar();
            own = OwnBytes();
        }
    }
}

// Needs a count of at least 1, since it reads the last byte at once. Characters go out in batches
// where no wrap or insertion is involved, and one at a time otherwise.
void TAnsiEmulation::PrintRun(const uint8_t* bytes, size_t count) {
    const uint8_t* xlate = options_.settings.IncomingXlate;
    // Kept untranslated, as Ground keeps it, for a later Repeat.
    lastChar_ = bytes[count - 1];
    // The same colour change as in PutChar, worked out once because nothing in a run alters the
    // attribute.
    uint16_t attr = hidden_ ? uint16_t((attr_ & ~0x0Fu) | (attr_ >> 4 & 0x0F)) : attr_;
    int width = Buffer().Columns();
    for (size_t i = 0; i < count;) {
        // The characters that land before the last column with nothing to move first: one
        // write of the row.
        if (!pendingWrap_ && !insertMode_) {
            uint8_t chars[kMaxColumns];
            int n = 0;
            // Stops short of the last column, where AdvanceColumn has to decide about wrapping.
            // From column 70 of 80 a batch holds at most 9 characters, for columns 70 to 78; the
            // next one takes the single path. A byte translated to 0 ends the batch as well and is
            // dropped below.
            for (; i < count && col_ + n < width - 1 && (chars[n] = xlate[bytes[i]]) != 0; ++i)
                ++n;
            if (n > 0) {
                screen_.PutChars(col_, row_, chars, n, attr);
                for (int k = 0; k < n; ++k)
                    view_->Capture(chars[k]);
                col_ = int16_t(col_ + n);
                continue;
            }
            if (i == count)
                break;
        }
        uint8_t c = xlate[bytes[i++]];
        if (c == 0)
            continue;
        // The wrap put off by the previous character happens now, so merely filling the last
        // column of the bottom row does not scroll.
        if (pendingWrap_) {
            col_ = 0;
            LineFeed();
        }
        if (insertMode_)
            screen_.InsertChar(col_, row_);
        screen_.PutChar(col_, row_, c, attr);
        pendingWrap_ = false;
        view_->Capture(c);
        AdvanceColumn();
    }
}

void TAnsiEmulation::Ground(uint8_t b) {
    switch (b) {
    case 5:
        // With the answerback not enabled, ENQ is handled by the teletype like an ordinary byte
        // and remembered for Repeat. When enabled, the length is capped at 20, so a completely
        // filled field needs no terminator.
        if (options_.settings.EnquiryMode != kEnquiryEnable) {
            lastChar_ = b;
            break;
        }
        SendString(std::string_view(options_.settings.Answerback,
                                    strnlen(options_.settings.Answerback, 20)),
                   false);
        return;
    case 10:
    case 11:
        LineFeed();
        // In newline mode a line feed also returns to column 0. VT is handled as a line feed and
        // captured as one.
        if (newlineMode_)
            col_ = 0;
        view_->Capture(10);
        return;
    case 12:
        for (int r = 0; r < Buffer().Rows(); ++r) {
            // Form feed saves the rows to the scrollback before blanking them, so the screen's
            // text stays available.
            Buffer().SaveLine(r);
            screen_.FillChars(0, r, ' ', attr_, Buffer().Columns());
        }
        col_ = row_ = 0;
        return;
    case 8:
    case 9:
        // Backspace and tab work from the cursor, so a pending wrap is completed first and they
        // start at column 0 of the next line.
        CompleteWrap();
        break;
    case 0:
    case 7:
    case 13:
        break;
    default:
        lastChar_ = b;
        break;
    }
    TTTYEmulation::Interpret(b);
}

// A final below '0' gives a negative index and one above 'z' an index of 75 or more; both are
// ignored. For 'D', ESC D arrives with first equal to the selector and runs EscLineFeed, while CSI
// D arrives with '[' and runs the second handler, CursorBack.
void TAnsiEmulation::Dispatch(int index, char first) {
    if (index < 0 || index >= 75)
        return;
    const TFinalEntry& e = FinalTable()[size_t(index)];
    if (first == e.selector) {
        if (e.first)
            (this->*e.first)();
    } else if (first == '[' && e.second) {
        (this->*e.second)();
    }
}

// Carries out the deferred wrap, which can scroll the region. Without one it changes nothing, so
// callers need not test first.
void TAnsiEmulation::CompleteWrap() {
    if (!pendingWrap_)
        return;
    col_ = 0;
    LineFeed();
    pendingWrap_ = false;
}

// Tells whether a sequence acts on the cursor position, so that a pending wrap has to be completed
// beforehand. Finals that set both coordinates, such as H, f and u, are left out because the old
// position does not matter to them.
bool TAnsiEmulation::StartsFromCursor(char final, bool escape) const {
    if (!pendingWrap_ || !completeWrapOnMoves_)
        return false;
    if (escape)
        return std::strchr("7DEHM", final) != nullptr;
    // Erasing the whole display homes the cursor, so wrapping first would only risk a needless
    // scroll.
    if (final == 'J')
        return Param(0, 0) != 2;
    // Here M starts a tune and does not touch the screen.
    if (final == 'M' && options_.ansiMusic && Param(0, 0) == 0)
        return false;
    return std::strchr("@ABCDEFGIKLMPXZdgs", final) != nullptr;
}

// A missing count and a count of 0 both mean 1. Raising the limit to at least 1 keeps the bounds
// in order, as std::clamp requires. With 10 cells left in the row, a count of 500 becomes 10.
int TAnsiEmulation::Count(int limit) const {
    int n = Param(0, 1);
    return std::clamp(n, 1, std::max(limit, 1));
}

void TAnsiEmulation::Reply(const char* text) {
    SendString(text, false);
}

// ---------------------------------------------------------------------------------------
// Control sequences

void TAnsiEmulation::InsertChars() {
    int n = Count(Buffer().Columns() - col_);
    for (int i = 0; i < n; ++i)
        screen_.InsertChar(col_, row_);
}

void TAnsiEmulation::CursorUp() {
    // The top margin stops the cursor only if it starts at or below it. With the margin at row 5,
    // moving up 10 from row 8 ends at row 5, but from row 3 it ends at row 0. CursorDown mirrors
    // this at the bottom margin.
    int limit = row_ >= top_ ? top_ : 0;
    row_ = int16_t(std::max(row_ - Count(Buffer().Rows()), limit));
    pendingWrap_ = false;
}

void TAnsiEmulation::CursorDown() {
    int limit = row_ <= bottom_ ? bottom_ : Buffer().Rows() - 1;
    row_ = int16_t(std::min(row_ + Count(Buffer().Rows()), limit));
    pendingWrap_ = false;
}

void TAnsiEmulation::CursorForward() {
    col_ = int16_t(std::min(col_ + Count(Buffer().Columns()), Buffer().Columns() - 1));
    pendingWrap_ = false;
}

void TAnsiEmulation::CursorBack() {
    col_ = int16_t(std::max(col_ - Count(Buffer().Columns()), 0));
    pendingWrap_ = false;
}

void TAnsiEmulation::CursorNextLine() {
    // Stops at the margin without scrolling, unlike the ESC E form.
    CursorDown();
    col_ = 0;
}

void TAnsiEmulation::CursorPrecedingLine() {
    CursorUp();
    col_ = 0;
}

void TAnsiEmulation::CursorColumn() {
    col_ = int16_t(std::clamp(Param(0, 1) - 1, 0, Buffer().Columns() - 1));
    pendingWrap_ = false;
}

void TAnsiEmulation::CursorRow() {
    int row = Param(0, 1) - 1;
    // In origin mode rows count from the top margin and cannot leave the region: with top_ at 5, a
    // parameter of 3 selects row 7.
    if (originMode_)
        row_ = int16_t(std::clamp(row + top_, int(top_), int(bottom_)));
    else
        row_ = int16_t(std::clamp(row, 0, Buffer().Rows() - 1));
    pendingWrap_ = false;
}

void TAnsiEmulation::Repeat() {
    // Nothing has been printed since the reset, so there is nothing to repeat.
    if (lastChar_ < 0)
        return;
    // More than a screenful only scrolls the same character by again.
    int n = Count(Buffer().Columns() * Buffer().Rows());
    for (int i = 0; i < n; ++i)
        PrintableChar(uint8_t(lastChar_));
}

void TAnsiEmulation::ForwardTab() {
    int n = Count(Buffer().Columns());
    for (int i = 0; i < n; ++i)
        col_ = int16_t(std::min(tabs_.Next(col_), Buffer().Columns() - 1));
}

void TAnsiEmulation::BackTab() {
    int n = Count(Buffer().Columns());
    for (int i = 0; i < n; ++i)
        col_ = int16_t(std::max(tabs_.Previous(col_), 0));
}

void TAnsiEmulation::ScrollUpLines() {
    if (Marker())
        return;
    int n = Count(bottom_ - top_ + 1);
    for (int i = 0; i < n; ++i) {
        // Saved line by line before the scroll that pushes it out, so scrolled text reaches the
        // scrollback in order.
        Buffer().SaveLine(top_);
        screen_.ScrollUp(top_, bottom_ + 1, attr_);
    }
}

void TAnsiEmulation::ScrollDownLines() {
    // Five parameters are a mouse-tracking request of other terminals, not a scroll.
    if (Marker() || paramCount_ > 1)
        return;
    int n = Count(bottom_ - top_ + 1);
    for (int i = 0; i < n; ++i)
        screen_.ScrollDown(top_, bottom_ + 1, attr_);
}

void TAnsiEmulation::CursorPosition() {
    // Parameters are row then column, counted from 1: "5;10" means row 4, column 9. A 0 yields -1,
    // which the clamps turn into 0.
    int row = Param(0, 1) - 1, col = Param(1, 1) - 1;
    col_ = int16_t(std::clamp(col, 0, Buffer().Columns() - 1));
    if (originMode_)
        row_ = int16_t(std::clamp(row + top_, int(top_), int(bottom_)));
    else
        row_ = int16_t(std::clamp(row, 0, Buffer().Rows() - 1));
    pendingWrap_ = false;
}

// Blanks rows first up to but not including end, saving each to the scrollback beforehand. Callers
// use it for whole rows; partial erasures call FillChars and save nothing.
void TAnsiEmulation::EraseRows(int first, int end) {
    for (int r = first; r < end; ++r) {
        Buffer().SaveLine(r);
        screen_.FillChars(0, r, ' ', attr_, Buffer().Columns());
    }
}

void TAnsiEmulation::EraseInDisplay() {
    int cols = Buffer().Columns(), rows = Buffer().Rows();
    switch (Param(0, 0)) {
    case 0:
        // From column 0 the cursor's row is erased completely, so it goes through EraseRows and is
        // saved like the rows below it. Mode 1 makes the same distinction when the cursor is in
        // the last column.
        if (col_ == 0) {
            EraseRows(row_, rows);
        } else {
            screen_.FillChars(col_, row_, ' ', attr_, cols - col_);
            EraseRows(row_ + 1, rows);
        }
        break;
    case 1:
        EraseRows(0, row_);
        if (col_ >= cols - 1)
            EraseRows(row_, row_ + 1);
        else
            screen_.FillChars(0, row_, ' ', attr_, col_ + 1);
        break;
    case 2:
        EraseRows(0, rows);
        // Clearing the whole display also homes the cursor, which is why StartsFromCursor treats
        // this mode separately.
        col_ = row_ = 0;
        pendingWrap_ = false;
        break;
    }
}

void TAnsiEmulation::EraseInLine() {
    int cols = Buffer().Columns();
    switch (Param(0, 0)) {
    case 0:
        screen_.FillChars(col_, row_, ' ', attr_, cols - col_);
        break;
    case 1:
        screen_.FillChars(0, row_, ' ', attr_, col_ + 1);
        break;
    case 2:
        EraseRows(row_, row_ + 1);
        break;
    }
}

void TAnsiEmulation::InsertLines() {
    // Outside the margins the request is ignored. Inside, only the part from the cursor's row to
    // the bottom margin scrolls, so lines above it and below the region stay put.
    if (!InMargins())
        return;
    int n = Count(bottom_ - row_ + 1);
    for (int i = 0; i < n; ++i)
        screen_.ScrollDown(row_, bottom_ + 1, attr_);
}

void TAnsiEmulation::DeleteLinesOrMusic() {
    // With music enabled, CSI M without a count, or with 0, starts a tune; CSI 1 M still deletes a
    // line.
    if (options_.ansiMusic && Param(0, 0) == 0) {
        music_ = true;
        // The collected text begins with the M that ended the sequence, so PlayMusic receives it
        // as part of the tune.
        sequence_[0] = 'M';
        sequence_[1] = 0;
        seqLength_ = 1;
        return;
    }
    if (!InMargins())
        return;
    int n = Count(bottom_ - row_ + 1);
    for (int i = 0; i < n; ++i)
        screen_.ScrollUp(row_, bottom_ + 1, attr_);
}

void TAnsiEmulation::DeleteChars() {
    // In doorway mode this sequence announces how many of the following bytes Interpret must print
    // as they are. Without a parameter the count is 0 and nothing is taken over.
    if (view_->DoorwayMode()) {
        printThrough_ = std::max(Param(0, 0), 0);
        return;
    }
    int n = Count(Buffer().Columns() - col_);
    for (int i = 0; i < n; ++i)
        screen_.DeleteChar(col_, row_);
}

void TAnsiEmulation::EraseChars() {
    // Blanks cells in place with the current attribute; unlike DeleteChars, it does not pull the
    // rest of the row to the left.
    screen_.FillChars(col_, row_, ' ', attr_, Count(Buffer().Columns() - col_));
}

void TAnsiEmulation::DeviceAttributes() {
    // Only a request is answered: a reply echoed back by the host ("CSI ? 1;2 c") and
    // the secondary and tertiary requests are not.
    if (Marker() == 0 && Param(0, 0) == 0)
        Reply("\x1b[?1;2c");
}

void TAnsiEmulation::TabClear() {
    // With the '>' marker this final is a request for a report, so it must return before the tab
    // stops are touched.
    if (Marker() == '>' && Param(0, 0) == 0) {
        Reply("#87a;1;0,1280,1024,8,8\r");
        return;
    }
    switch (Param(0, 0)) {
    case 0:
        tabs_.Clear(col_);
        break;
    case 3:
        tabs_.ClearAll();
        break;
    }
}

void TAnsiEmulation::SetModes(bool on) {
    char marker = Marker();
    if (marker == '>')
        return;
    // One sequence may list several modes, and they are applied in order. The marker applies to
    // the whole list, so "?4" does not switch insert mode.
    for (int i = 0; i < paramCount_; ++i) {
        int p = Param(i, 0);
        // DEC private modes share only origin and wrap with these; ANSI.SYS's '=' modes
        // only wrap; DOORWAY is "=255".
        bool plain = marker == 0;
        switch (p) {
        case 4:
            if (plain)
                insertMode_ = on;
            break;
        case 6:
            if (marker == '=')
                break;
            originMode_ = on;
            // Changing origin mode in either direction homes the cursor, since its row would
            // otherwise be read against a different origin: the top margin when switched on, row 0
            // when switched off.
            col_ = 0;
            row_ = on ? top_ : 0;
            pendingWrap_ = false;
            break;
        case 7:
            wrapMode_ = on ? kWrapDeferred : kWrapNone;
            break;
        case 12:
            if (plain)
                view_->SetLocalEcho(on);
            break;
        case 20:
            if (plain)
                newlineMode_ = on;
            break;
        case 255:
            if (marker == '=')
                view_->SetDoorwayMode(on);
            break;
        }
    }
}

void TAnsiEmulation::GraphicRendition() {
    auto exchange = [this] {
        // Swaps the two three-bit colours and leaves bits 3 and 7 in place: 0x1E becomes 0x69.
        attr_ = uint16_t((attr_ & ~0x77u) | (attr_ & 0x07) << 4 | (attr_ & 0x70) >> 4);
    };
    auto setFore = [this](int c) { attr_ = uint16_t((attr_ & ~0x07u) | (c & 7)); };
    auto setBack = [this](int c) { attr_ = uint16_t((attr_ & ~0x70u) | (c & 7) << 4); };
    // Looked up only by the parameters that reset a colour.
    auto reset = [this] {
        return options_.settings.StrictColor ? uint16_t(7) : DefaultAttribute();
    };
    for (int i = 0; i < paramCount_; ++i) {
        int p = Param(i, 0);
        switch (p) {
        case 0:
            // Replaces the whole attribute, so brightness, underline and blink go back to the
            // default along with the colours.
            attr_ = reset();
            reverse_ = hidden_ = false;
            break;
        case 8:
            hidden_ = true;
            break;
        case 28:
            hidden_ = false;
            break;
        case 1:
            attr_ |= kAttrBright;
            break;
        case 4:
            attr_ |= kAttrUnderline;
            break;
        case 5:
            attr_ |= kAttrBlink;
            break;
        case 7:
            // attr_ holds the colours already swapped, and reverse_ records that. Without the
            // test, a second 7 would swap them back to normal.
            if (!reverse_)
                exchange();
            reverse_ = true;
            break;
        case 27:
            if (reverse_)
                exchange();
            reverse_ = false;
            break;
        case 22:
            attr_ &= uint16_t(~kAttrBright);
            break;
        case 24:
            attr_ &= uint16_t(~kAttrUnderline);
            break;
        case 25:
            attr_ &= uint16_t(~kAttrBlink);
            break;
        // In "38;5;4" the index skips the 5 and the 4, so they do not switch on blink and
        // underline; in the form starting with 2, three colour components are skipped as well.
        case 38:
        case 48:
            // Extended colours are not shown; their numbers are not taken for others.
            if (Param(i + 1, 0) == 5)
                i += 2;
            else if (Param(i + 1, 0) == 2)
                i += 4;
            break;
        case 39:
            // While reversed, the foreground is stored in the background bits, so the setters
            // trade places here and for the other colour parameters below.
            reverse_ ? setBack(reset()) : setFore(reset());
            break;
        case 49:
            reverse_ ? setFore(reset() >> 4) : setBack(reset() >> 4);
            break;
        default:
            if (p >= 30 && p <= 37)
                reverse_ ? setBack(p - 30) : setFore(p - 30);
            else if (p >= 40 && p <= 47)
                reverse_ ? setFore(p - 40) : setBack(p - 40);
            break;
        }
    }
}

void TAnsiEmulation::DeviceStatusReport() {
    switch (Param(0, 0)) {
    case 5:
        Reply("\x1b[0n");
        break;
    case 6: {
        char text[32];
        // Positions are reported from 1 and, in origin mode, relative to the top margin, so the
        // host can send them back to CursorPosition: row 7 with top_ at 5 is reported as 3.
        std::snprintf(text, sizeof text, "\x1b[%d;%dR", (originMode_ ? row_ - top_ : row_) + 1,
                      col_ + 1);
        Reply(text);
        break;
    }
    }
}

void TAnsiEmulation::ScrollingRegion() {
    int rows = Buffer().Rows();
    int top = std::max(Param(0, 0) - 1, 0);
    int bottom = Param(1, rows) - 1;
    // A bottom of 0 means the last row, the same as leaving it out.
    if (bottom < 0)
        bottom = rows - 1;
    // A region needs at least two rows and must fit the screen; otherwise the old margins and the
    // cursor stay. On 24 rows "5;10" sets rows 4 to 9, while "10;10" is ignored.
    if (top > rows - 2 || top >= bottom || bottom > rows - 1)
        return;
    top_ = int16_t(top);
    bottom_ = int16_t(bottom);
    col_ = 0;
    row_ = originMode_ ? top_ : 0;
    pendingWrap_ = false;
}

void TAnsiEmulation::SaveCursor() {
    savedCol_ = col_;
    savedRow_ = row_;
    savedAttr_ = attr_;
    savedOrigin_ = originMode_;
    // Saved together with the attribute because the colours in it may be swapped. Restoring one
    // without the other would make a later 7 or 27 act on the wrong state.
    savedReverse_ = reverse_;
    savedHidden_ = hidden_;
}

void TAnsiEmulation::RestoreCursor() {
    col_ = savedCol_;
    row_ = savedRow_;
    attr_ = savedAttr_;
    originMode_ = savedOrigin_;
    reverse_ = savedReverse_;
    hidden_ = savedHidden_;
    // The screen may have become smaller since the position was saved.
    ClampCursor();
    pendingWrap_ = false;
}

// ---------------------------------------------------------------------------------------
// Escape sequences

void TAnsiEmulation::EscNextLine() {
    // Unlike CursorNextLine, this goes through LineFeed and so scrolls at the bottom margin.
    col_ = 0;
    LineFeed();
}

void TAnsiEmulation::EscSetTab() {
    tabs_.Set(col_);
}

void TAnsiEmulation::EscIdentify() {
    Reply(IdentificationReply().c_str());
}

void TAnsiEmulation::EscReverseIndex() {
    // The region scrolls down only from the top margin. Above the region the cursor climbs to row
    // 0 and stops there.
    if (row_ == top_)
        screen_.ScrollDown(top_, bottom_ + 1, attr_);
    else if (row_ > 0)
        --row_;
}
