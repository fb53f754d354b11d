/*
 * Filters received bytes and finished sequences before the ANSI emulation sees them. Interpret
 * sends bytes to the printer while the printer controller is on; otherwise it handles DEL, the
 * shifts and the C1 bytes itself and passes the rest on, translated when line drawing is in use.
 * Finished sequences arrive at Dispatch, which tries VtTable first. The handlers set state that
 * later bytes depend on: the designated sets choose the translation, and the print flags bring the
 * printer into Interpret and LineFeed. OwnBytes has to describe the same choices as Interpret, so
 * the two must change together.
 */
#include "terminal/vt_emulation.h"

#include <algorithm>

namespace {

// What the line-drawing set shows for 0x5F to 0x7E, as code page 437.
constexpr std::array<uint8_t, 32> kLineDrawing = {
    0x20, 0x04, 0xB0, 0x62, 0x63, 0x64, 0x65, 0xF8, 0xF1, 0x68, 0x69, 0xD9, 0xBF, 0xDA, 0xC0, 0xC5,
    0xC4, 0xC4, 0xC4, 0xC4, 0xC4, 0xC3, 0xB4, 0xC1, 0xC2, 0xB3, 0xF3, 0xF2, 0xE3, 0x7C, 0x9C, 0xFA,
};

// The bytes Interpret takes itself, by code page 437 on the keyboard (bit 0) and the
// line-drawing set in use (bit 1): FF, SO, SI and DEL, the C1 bytes (only five of them
// do anything), the characters the line-drawing set replaces.
constexpr std::array<TAnsiEmulation::TOwnBytes, 4> kOwnBytes = [] {
    std::array<TAnsiEmulation::TOwnBytes, 4> t{};
    for (size_t i = 0; i < t.size(); ++i) {
        for (uint8_t b : {0x0C, 0x0E, 0x0F, 0x7F})
            t[i].ground[b] = true;
        t[i].dropped[0x7F] = true;
        // Marks the whole upper half as dropped; the next loop takes the five working bytes out
        // again, so the order matters. The counter is size_t because a uint8_t never reaches 0x100
        // and the loop would not end.
        for (size_t b = 0x80; (i & 1) && b < 0x100; ++b)
            t[i].ground[b] = t[i].dropped[b] = true;
        for (uint8_t b : {0x84, 0x85, 0x88, 0x8D, 0x9B})
            t[i].dropped[b] = false;
        for (size_t b = 0x5F; (i & 2) && b < 0x7F; ++b)
            t[i].ground[b] = true;
        // Interpret discards DEL before it looks at the parser state, so it is taken inside
        // sequences too.
        t[i].sequence[0x7F] = true;
    }
    return t;
}();

} // namespace

TVTEmulation::TVTEmulation(TEmulationView* view, int level, int columns, int rows,
                           int scrollbackLines)
    : TAnsiEmulation(view, columns, rows, scrollbackLines), level_(int16_t(level)) {
    completeWrapOnMoves_ = false;
}

uint8_t TVTEmulation::LineDrawing(uint8_t byte) {
    // 0x6A gives index 11 and so 0xD9; 0x7E gives index 31, the last entry.
    return byte >= 0x5F && byte <= 0x7E ? kLineDrawing[size_t(byte - 0x5F)] : byte;
}

const std::array<TVTEmulation::TVtEntry, 75>& TVTEmulation::VtTable() {
    static const std::array<TVtEntry, 75> table = [] {
        // Finals run from '0' to 'z', and 0x7A - 0x30 = 74, hence 75 entries. Those not set below
        // keep null handlers.
        std::array<TVtEntry, 75> t{};
        auto set = [&t](char final, char lead, TVtHandler first, TVtHandler second) {
            t[size_t(final - '0')] = {lead, first, second};
        };
        // After '[' these finals find a null first handler and go to the ANSI table; after another
        // lead they reach Designate.
        for (char c : {'0', '1', '2', 'A', 'B'})
            set(c, '[', nullptr, &TVTEmulation::Designate);
        // NoEffect is a real handler, so the sequence stops there instead of going on to the ANSI
        // table.
        for (char c : {'3', '4', '5', '6'})
            set(c, '#', &TVTEmulation::NoEffect, nullptr);
        set('8', '#', &TVTEmulation::Alignment, nullptr);
        set('=', '=', &TVTEmulation::KeypadOn, nullptr);
        set('>', '>', &TVTEmulation::KeypadOff, nullptr);
        set('J', '[', &TVTEmulation::VtEraseInDisplay, nullptr);
        set('K', '[', &TVTEmulation::VtEraseInLine, nullptr);
        set('M', '[', &TVTEmulation::VtDeleteLines, nullptr);
        set('N', 'N', &TVTEmulation::NoEffect, nullptr);
        set('O', 'O', &TVTEmulation::NoEffect, nullptr);
        set('Z', 'Z', &TVTEmulation::Identify, nullptr);
        set('c', '[', &TVTEmulation::VtDeviceAttributes, nullptr);
        set('i', '[', &TVTEmulation::MediaCopy, nullptr);
        set('n', '[', &TVTEmulation::VtDeviceStatus, nullptr);
        set('q', '[', &TVTEmulation::LedsOrProtection, nullptr);
        return t;
    }();
    return table;
}

void TVTEmulation::Reset() {
    TAnsiEmulation::Reset();
    cursorKeyMode_ = keypadMode_ = printExtent_ = printFormFeed_ = false;
    // G1 starts as line drawing but G0 is in use, so text stays plain until SO arrives.
    sets_ = {false, true};
    shift_ = 0;
    leds_ = 0;
    autoPrint_ = printerController_ = false;
    controllerEnd_.SetPattern("\x1b[4i");
}

void TVTEmulation::Interpret(uint8_t b) {
    if (printerController_) {
        // Printing comes before the match, so the bytes of the ending sequence reach the printer
        // as well.
        PrintByte(b);
        if (controllerEnd_.Match(char(b)))
            printerController_ = false;
        return;
    }
    if (b == 0x7F)
        return;
    // Sequence bytes go on untranslated: with line drawing in use, a final 'm' (0x6D) would
    // otherwise turn into 0xC0.
    if (ParserState() != kAnsiGround) {
        TAnsiEmulation::Interpret(b);
        return;
    }
    switch (b) {
    case 0x0C:
        b = 0x0A;
        break;
    case 0x0E:
        shift_ = 1;
        return;
    case 0x0F:
        shift_ = 0;
        return;
    }
    if (b >= 0x80 && options_.keyboardCp437) {
        switch (b) {
        case 0x84:
            LineFeed();
            break;
        case 0x85:
            col_ = 0;
            LineFeed();
            break;
        case 0x88:
            EscSetTab();
            break;
        case 0x8D:
            EscReverseIndex();
            break;
        case 0x9B:
            tokenizer_.EnterControlSequence();
            break;
        }
        return;
    }
    // Must follow the C1 test, because results can lie above 0x7F: 'q' becomes 0xC4, which that
    // test would swallow.
    if (GraphicsSet())
        b = LineDrawing(b);
    TAnsiEmulation::Interpret(b);
}

const TAnsiEmulation::TOwnBytes* TVTEmulation::OwnBytes() const {
    if (printerController_ || TakesEveryByte())
        return nullptr;
    // Code page 437 with line drawing gives 1 | 2 = 3. SO, SI or a designation can change the
    // answer.
    return &kOwnBytes[(options_.keyboardCp437 ? 1 : 0) | (GraphicsSet() ? 2 : 0)];
}

void TVTEmulation::LineFeed() {
    // Printed while row_ is still the line being left, before it moves or scrolls.
    if (autoPrint_)
        PrintRow(row_);
    if (row_ == bottom_) {
        // Saved before the scroll overwrites it. With margins at rows 0 and 19 of 24, row 19
        // scrolls, row 21 moves to 22 and row 23 stays.
        Buffer().SaveLine(top_);
        screen_.ScrollUp(top_, bottom_ + 1, DefaultAttribute());
    } else if (row_ < Buffer().Rows() - 1) {
        ++row_;
    }
}

void TVTEmulation::Dispatch(int index, char first) {
    if (index < 0 || index >= 75)
        return;
    const TVtEntry& e = VtTable()[size_t(index)];
    TVtHandler h = first == e.lead ? e.first : e.second;
    if (h)
        (this->*h)();
    else
        TAnsiEmulation::Dispatch(index, first);
}

void TVTEmulation::SetModes(bool on) {
    for (int i = 0; i < paramCount_; ++i) {
        switch (Param(i, 0)) {
        case 1:
            cursorKeyMode_ = on;
            break;
        case 3: {
            int columns = on ? 132 : 80;
            // Asking for the present width leaves the screen alone. Going from 132 to 80 columns
            // can leave the cursor at, say, column 100, hence the clamp.
            if (columns != Buffer().Columns()) {
                Buffer().Resize(columns, Buffer().Rows(), true, DefaultAttribute());
                ClampCursor();
            }
            break;
        }
        case 4:
            // CSI ? 4 h is smooth scrolling, not insert.
            if (Marker() == 0)
                insertMode_ = on;
            break;
        case 18:
            printFormFeed_ = on;
            break;
        case 19:
            printExtent_ = on;
            break;
        }
    }
}

void TVTEmulation::Designate() {
    std::string_view text = tokenizer_.Text();
    if (text.size() != 2 || (text[0] != '(' && text[0] != ')'))
        return;
    // "(0" makes G0 line drawing and ")B" makes G1 plain. If that set is already shifted in, the
    // next character shows the change.
    sets_[text[0] == '(' ? 0 : 1] = text[1] == '0';
}

void TVTEmulation::Alignment() {
    for (int r = 0; r < Buffer().Rows(); ++r) {
        Buffer().SaveLine(r);
        screen_.FillChars(0, r, 'E', attr_, Buffer().Columns());
    }
}

void TVTEmulation::EraseSpan(int row, int from, int end, bool selective) {
    uint16_t blank = DefaultAttribute();
    // A selective erase of a whole row is offered too, even if protected cells then stay.
    if (from == 0 && end == Buffer().Columns())
        Buffer().SaveLine(row);
    if (!selective) {
        screen_.FillChars(from, row, ' ', blank, end - from);
        return;
    }
    for (int c = from; c < end; ++c)
        if (!(Buffer().Cell(c, row).attr & kAttrProtected))
            screen_.FillChars(c, row, ' ', blank, 1);
}

void TVTEmulation::VtEraseInDisplay() {
    int cols = Buffer().Columns(), rows = Buffer().Rows();
    bool selective = Marker() == '?';
    switch (Param(0, 0)) {
    case 0:
        EraseSpan(row_, col_, cols, selective);
        for (int r = row_ + 1; r < rows; ++r)
            EraseSpan(r, 0, cols, selective);
        break;
    case 1:
        for (int r = 0; r < row_; ++r)
            EraseSpan(r, 0, cols, selective);
        // The end is exclusive: a cursor at column 5 passes 6, so columns 0 to 5 are erased, the
        // cursor's own cell included.
        EraseSpan(row_, 0, col_ + 1, selective);
        break;
    case 2:
        for (int r = 0; r < rows; ++r)
            EraseSpan(r, 0, cols, selective);
        break;
    }
}

void TVTEmulation::VtEraseInLine() {
    int cols = Buffer().Columns();
    bool selective = Marker() == '?';
    switch (Param(0, 0)) {
    case 0:
        EraseSpan(row_, col_, cols, selective);
        break;
    case 1:
        EraseSpan(row_, 0, col_ + 1, selective);
        break;
    case 2:
        EraseSpan(row_, 0, cols, selective);
        break;
    }
}

void TVTEmulation::VtDeleteLines() {
    // Never the music string: a DEC host's CSI M deletes a line.
    if (!InMargins())
        return;
    // The limit is the rows from the cursor to the bottom margin: row 10 with the margin at 19
    // gives 10. The InMargins test keeps it above zero.
    int n = Count(bottom_ - row_ + 1);
    for (int i = 0; i < n; ++i)
        screen_.ScrollUp(row_, bottom_ + 1, DefaultAttribute());
}

void TVTEmulation::Identify() {
    switch (level_) {
    case 100:
        Reply("\x1b[?1;2c");
        break;
    case 102:
        Reply("\x1b[?6c");
        break;
    case 220:
        Reply("\x1b[?62;1;6c");
        break;
    default:
        Reply("\x1b[?63;1;6c");
        break;
    }
}

void TVTEmulation::VtDeviceAttributes() {
    // A reply the host sends back ("CSI ? 1;2 c") is not a request.
    if (Param(0, 0) != 0)
        return;
    switch (Marker()) {
    case 0:
        Identify();
        break;
    case '>':
        // Lower levels leave this request unanswered.
        if (level_ >= 220)
            Reply("\x1b[>1;10;0c");
        break;
    }
}

void TVTEmulation::PrintScreen() {
    int first = printExtent_ ? 0 : top_, last = printExtent_ ? Buffer().Rows() - 1 : bottom_;
    for (int r = first; r <= last; ++r)
        PrintRow(r);
    if (printFormFeed_)
        PrintByte(0x0C);
}

void TVTEmulation::MediaCopy() {
    bool dec = Marker() == '?';
    switch (Param(0, 0)) {
    case 0:
        PrintScreen();
        break;
    case 1:
        if (dec)
            PrintRow(row_);
        break;
    // While the controller is on, Interpret keeps this sequence from the parser and ends the mode
    // itself.
    case 4:
        (dec ? autoPrint_ : printerController_) = false;
        break;
    case 5:
        if (dec) {
            autoPrint_ = true;
        } else {
            // From the next byte on, Interpret prints everything and the screen stands still.
            printerController_ = true;
            controllerEnd_.SetPattern("\x1b[4i");
        }
        break;
    }
}

void TVTEmulation::VtDeviceStatus() {
    if (Param(0, 0) == 15)
        Reply(PrinterReady() ? "\x1b[?10n" : "\x1b[?13n");
    else
        DeviceStatusReport();
}

void TVTEmulation::LedsOrProtection() {
    if (tokenizer_.BeforeFinal() == '"') {
        // Only the current attribute changes, so cells already written keep their protection state
        // until rewritten.
        if (Param(0, 0) == 1)
            attr_ |= kAttrProtected;
        else
            attr_ &= uint16_t(~kAttrProtected);
        return;
    }
    // Parameters apply in order: 0;2 clears all the lights, then sets bit 1, leaving leds_ at 2.
    // Numbers above 3 are ignored.
    for (int i = 0; i < paramCount_; ++i) {
        int p = Param(i, 0);
        if (p == 0)
            leds_ = 0;
        else if (p <= 3)
            leds_ |= uint8_t(1u << (p - 1));
    }
}
