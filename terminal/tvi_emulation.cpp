/*
 * Interprets the escape-letter command language of a family of terminals, with per-model command
 * tables and screen cells that can be protected. Bytes pass through the tokenizer, which yields a
 * printable byte, a control or a command with its arguments; EscapeCommand looks the command up in
 * a table and calls its handler. Some commands set mode_, and the following bytes then go to
 * ModeByte until the mode ends. With protect_ on, cursor movement skips protected cells and line
 * feeds no longer scroll. Changes that can disturb attribute cells are followed by Recompute.
 * TWyseEmulation puts its own table in front of the inherited one.
 */
#include "terminal/tvi_emulation.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "terminal/emulation_numbers.h"
#include "terminal/key_names.h"

namespace {

// One bit for each model, so that a table row can name several: kNot912Or920 is 63 without 2 and
// 4, which is 57.
enum : uint8_t {
    kModel910 = 1,
    kModel912 = 2,
    kModel920 = 4,
    kModel925 = 8,
    kModel950 = 16,
    kModel955 = 32,
    kAll = 63,
    k912And920 = kModel912 | kModel920,
    kNot912Or920 = kAll & ~k912And920,
};

// A decimal accumulator that stops growing: any large address is the last row or column.
uint16_t AddDigit(uint16_t value, uint8_t digit) {
    // The sum is computed as int and capped before it is narrowed: 1234 followed by '5' would be
    // 12345 and becomes 9999.
    return uint16_t(std::min(value * 10 + (digit - '0'), 9999));
}

bool IsDigit(uint8_t b) {
    return b >= '0' && b <= '9';
}

} // namespace

// Builds a cell attribute from the bits of a code, or returns -1 for a code refused under check.
// Checked codes must lie in 0x30-0x3F or 0x70-0x7F. '0' gives 0x0F, '4' the reverse 0xF0, and 'p'
// the dimmer 0x07, each with kAttrProtected added. Without check the result is never negative.
int TviAttributeOfCode(uint8_t code, bool check) {
    if (check && ((code & 0x80) || (code & 0x30) != 0x30))
        return -1;
    int attr = code & 0x04 ? 0xF0 : 0x0F;
    if (code & 0x40)
        attr &= 0x77;
    // Makes text and background the same colour, so the text is invisible. It has to follow the
    // colour steps and precede the flags, which would otherwise be lost.
    if (code & 0x01)
        attr = 0;
    if (code & 0x02)
        attr |= kAttrBlink;
    if (code & 0x08)
        attr |= kAttrUnderline;
    return attr | kAttrProtected;
}

// ---------------------------------------------------------------------------------------
// TTVIEmulation

uint8_t TTVIEmulation::ModelBit(int model) {
    switch (model) {
    case 910:
        return kModel910;
    case 912:
        return kModel912;
    case 920:
        return kModel920;
    case 925:
        return kModel925;
    case 955:
        return kModel955;
    // An unknown model number behaves as a 950.
    default:
        return kModel950;
    }
}

std::span<const TTVIEmulation::TCommand> TTVIEmulation::Commands() {
    using T = TTVIEmulation;
    // A letter may have several rows if their model masks do not overlap, as with '+', 'j' and
    // 'q'. The second field is the number of argument bytes the handler may index, so both must
    // change together.
    static const TCommand table[] = {
        {'$', 0, kAll, &T::GraphicsOn},
        {'%', 0, kAll, &T::GraphicsOff},
        {'&', 0, kAll, &T::ProtectOn},
        {'\'', 0, kAll, &T::ProtectOff},
        {')', 0, kAll, &T::WriteProtectOn},
        {'(', 0, kAll, &T::WriteProtectOff},
        {'*', 0, kAll, &T::ClearAllCommand},
        {'+', 0, kModel910 | kModel925 | kModel950, &T::ClearUnprotectedCommand},
        {'+', 0, kModel912 | kModel920 | kModel955, &T::ClearAllCommand},
        {',', 0, kAll, &T::ClearProtected},
        {'-', 3, kAll, &T::AddressWithPage},
        {'.', 1, kAll, &T::CursorShapeCommand},
        {'/', 0, kAll, &T::ReportWithPage},
        {'1', 0, kAll, &T::SetTab},
        {'2', 0, kAll, &T::ClearTab},
        {'3', 0, kAll, &T::ClearTabs},
        {':', 0, kAll, &T::ClearUnprotectedCommand},
        {';', 0, kAll, &T::ClearUnprotectedCommand},
        {'=', 2, kAll, &T::Address},
        {'?', 0, kAll, &T::Report},
        {'@', 0, kAll, &T::CopyPrintOn},
        {'A', 0, kAll, &T::CopyPrintOff},
        {'D', 1, kAll, &T::Ignore},
        {'E', 0, kAll, &T::InsertLine},
        {'G', 1, kAll, &T::Attribute},
        {'H', 0, kAll, &T::Ignore},
        {'I', 0, kAll, &T::BackTabCommand},
        {'L', 0, kAll, &T::Print},
        {'M', 0, kModel950 | kModel955, &T::Identify},
        {'P', 0, kAll, &T::PrintUnprotected},
        {'Q', 0, kAll, &T::InsertBlank},
        {'R', 0, kAll, &T::DeleteLine},
        {'T', 0, kAll, &T::EraseToEndOfRow},
        {'t', 0, kAll, &T::EraseToEndOfRow},
        {'V', 0, kAll, &T::ProtectColumn},
        {'W', 0, kAll, &T::DeleteCharacter},
        {'Y', 0, kAll, &T::EraseToEndOfScreen},
        {'y', 0, kAll, &T::EraseToEndOfScreen},
        {'[', 1, kModel910, &T::RowCommand},
        {']', 1, kModel910, &T::ColumnCommand},
        {'^', 0, k912And920, &T::BlinkCell},
        {'_', 0, k912And920, &T::BlankCell},
        {'`', 0, kAll, &T::BackquoteOn},
        {'a', 0, kAll, &T::BackquoteOff},
        {'f', 0, kAll, &T::UserLine},
        {'g', 0, kAll, &T::Ignore},
        {'h', 0, kAll, &T::Ignore},
        {'i', 0, kAll, &T::FieldTab},
        {'j', 0, k912And920, &T::ReverseCell},
        {'j', 0, kNot912Or920, &T::ReverseLineFeed},
        {'k', 0, k912And920, &T::NormalCell},
        {'m', 0, k912And920, &T::NormalCell},
        {'l', 0, k912And920, &T::UnderlineCell},
        {'q', 0, k912And920, &T::NormalCell},
        {'q', 0, kNot912Or920, &T::InsertOn},
        {'r', 0, kAll, &T::InsertOff},
        {'{', 0, kAll, &T::HomeCommand},
        {'|', 2, kAll, &T::ProgramKey},
    };
    return table;
}

TTVIEmulation::TTVIEmulation(TEmulationView* view, int model)
    : TTTYEmulation(view), model_(int16_t(model)) {
    // Any byte of an address is a coordinate, ESC too.
    tokenizer_.SetLeadInIsData(true);
    // The tokenizer has to know the argument counts of this model's commands, because
    // EscapeCommand runs a handler only when the count matches.
    uint8_t bit = ModelBit(model);
    for (const TCommand& c : Commands())
        if (c.models & bit)
            tokenizer_.SetArgCount(uint8_t(c.letter), c.argCount);
}

void TTVIEmulation::Reset() {
    TTTYEmulation::Reset();
    // The base has just filled the screen with the settings' colours; this emulation works with
    // its own fixed attributes instead.
    for (int r = 0; r < Buffer().Rows(); ++r)
        screen_.FillChars(0, r, ' ', kTviNormal, Buffer().Columns());
    attr_ = kTviNormal;
    // No stops until the host sets them.
    tabs_.ClearAll();
    protect_ = writeProtected_ = insert_ = false;
    graphics_ = copyPrint_ = backquoteFlag_ = false;
    cursorVisible_ = blockCursor_ = true;
    View().SetCaretForm(true, true);
    rowAccumulator_ = columnAccumulator_ = 0;
    mode_ = kModeNone;
    // Together with mode_ this forgets a half-received command, so the next byte starts afresh.
    tokenizer_.Reset();
}

int16_t TTVIEmulation::ParserState() const {
    // An active mode takes precedence, as it does in Interpret, where the tokenizer does not see
    // the bytes of a mode.
    return mode_ != kModeNone ? mode_ : tokenizer_.State();
}

void TTVIEmulation::Interpret(uint8_t byte) {
    // Mode bytes are taken before the tokenizer, so even a control character or ESC is data here.
    if (mode_ != kModeNone) {
        ModeByte(byte);
        return;
    }
    TEscLetterTokenizer::TToken t = tokenizer_.Feed(byte);
    switch (t.kind) {
    case TEscLetterTokenizer::TKind::None:
        return;
    case TEscLetterTokenizer::TKind::Command:
        EscapeCommand(t.byte, t.Args());
        return;
    case TEscLetterTokenizer::TKind::Control:
        ControlChar(byte);
        return;
    case TEscLetterTokenizer::TKind::Printable:
        Printable(byte);
        return;
    }
}

void TTVIEmulation::InterpretBlock(const uint8_t* block, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        // Text outside any command or mode goes to the screen without the tokenizer.
        if (mode_ == kModeNone && tokenizer_.Printable(block[i]))
            Printable(block[i]);
        else
            Interpret(block[i]);
        AfterChar();
    }
}

// Interprets bytes again that a handler received as arguments but did not accept.
void TTVIEmulation::Replay(std::span<const uint8_t> bytes) {
    for (uint8_t b : bytes)
        Interpret(b);
}

void TTVIEmulation::ModeByte(uint8_t byte) {
    switch (mode_) {
    // "12R40C" moves to row 11, column 39. The cursor moves only at the final 'C'; another byte in
    // place of 'R' or 'C' ends the mode and leaves the cursor where it was.
    case kModeRowDecimal:
        if (IsDigit(byte))
            rowAccumulator_ = AddDigit(rowAccumulator_, byte);
        else
            mode_ = byte == 'R' ? kModeColumnDecimal : kModeNone;
        return;
    case kModeColumnDecimal:
        if (IsDigit(byte)) {
            columnAccumulator_ = AddDigit(columnAccumulator_, byte);
            return;
        }
        if (byte == 'C') {
            // Addresses count from 1, so a missing number, accumulated as 0, becomes -1 and is
            // clamped to the first row or column.
            row_ = int16_t(std::clamp(rowAccumulator_ - 1, 0, Buffer().Rows() - 1));
            col_ = int16_t(std::clamp(columnAccumulator_ - 1, 0, Buffer().Columns() - 1));
        }
        mode_ = kModeNone;
        return;
    case kModeColumnByte:
        AddressColumn(byte);
        mode_ = kModeNone;
        return;
    case kModeKeyText:
        // The text itself is discarded; the mode exists to keep it off the screen.
        if (byte == 0x19 || byte == 0x7F)
            mode_ = kModeNone;
        return;
    case kModeTextToCr:
        if (byte == '\r')
            mode_ = kModeNone;
        return;
    default:
        mode_ = kModeNone;
        return;
    }
}

void TTVIEmulation::ControlChar(uint8_t byte) {
    int rows = Buffer().Rows();
    switch (byte) {
    case 0x05:
        SendByte(0x06);
        break;
    case 0x07:
        TTTYEmulation::Interpret(byte);
        break;
    case 0x08:
        // At column 0 the cursor goes to the end of the row above; at the top left it stays. The
        // skip runs backward, or it would undo the move by returning to the field just left.
        if (col_ > 0) {
            --col_;
        } else if (row_ > 0) {
            --row_;
            col_ = int16_t(Buffer().Columns() - 1);
        }
        SkipProtected(true);
        view_->Capture(byte);
        break;
    case 0x09:
        Tab();
        break;
    case 0x0A:
        LineFeed();
        view_->Capture(byte);
        break;
    case 0x0B:
        if (row_ > 0)
            --row_;
        break;
    case 0x0C:
        FormFeed();
        break;
    case 0x0D:
        col_ = 0;
        SkipProtected();
        view_->Capture(byte);
        break;
    case 0x10:
        // The next byte, whatever it is, becomes the column through AddressColumn.
        mode_ = kModeColumnByte;
        break;
    case 0x12:
        copyPrint_ = true;
        break;
    case 0x14:
        copyPrint_ = false;
        break;
    case 0x16:
        // Moves down without scrolling: on the last row nothing happens, unlike 0x0A.
        if (row_ < rows - 1)
            ++row_;
        break;
    case 0x1A:
        ClearUnprotected();
        break;
    case 0x1E:
        Home();
        break;
    case 0x1F:
        col_ = 0;
        LineFeed();
        break;
    default:
        break;
    }
}

void TTVIEmulation::Printable(uint8_t byte) {
    // The first skip keeps the character off a protected cell, the second leaves the cursor on a
    // cell that can be written, ready for a position report or the next byte.
    SkipProtected();
    PrintableChar(byte);
    SkipProtected();
}

void TTVIEmulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    uint8_t bit = ModelBit(model_);
    for (const TCommand& c : Commands())
        if (uint8_t(c.letter) == command && (c.models & bit)) {
            // A command with the wrong number of arguments is swallowed, since handlers index args
            // without a check of their own.
            if (args.size() == c.argCount)
                (this->*c.handler)(args);
            return;
        }
}

void TTVIEmulation::KeyHeader(uint8_t key) {
    if ((key >= '@' && key <= 'O') || (key >= '`' && key <= 'o'))
        mode_ = kModeKeyText;
}

// The attribute passed in is ignored: a character takes on the attribute already in its cell,
// which is how an attribute cell governs the text after it.
void TTVIEmulation::PutChar(int col, int row, uint8_t ch, uint16_t) {
    if (insert_) {
        screen_.InsertChar(col, row);
        Buffer().PutCell(col, row, ' ', -1);
        Recompute(col, row);
    }
    const TCell& cell = Buffer().Cell(col, row);
    // Must be read before the write below, since cell refers into the buffer and would then show
    // the new character. An insertion has to come earlier still, so that the cell seen is the one
    // being filled.
    bool marker = IsMarkerCell(cell);
    // A character over an attribute cell ends that attribute: it is not protected by it.
    uint16_t attr = marker ? uint16_t(cell.attr & ~kAttrProtected) : cell.attr;
    if (writeProtected_)
        attr = uint16_t((attr & ~kAttrBright) | kAttrProtected);
    screen_.PutChar(col, row, ch, attr);
    pendingWrap_ = false;
    if (marker)
        Recompute(col, row);
}

void TTVIEmulation::LineFeed() {
    int rows = Buffer().Rows();
    if (protect_) {
        // In protect mode the screen never scrolls, which would move the protected fields; on 24
        // rows, row 23 is followed by row 0.
        row_ = int16_t(row_ + 1 < rows ? row_ + 1 : 0);
        return;
    }
    if (row_ < rows - 1) {
        ++row_;
        return;
    }
    // Saved first, because the scroll overwrites the top row.
    Buffer().SaveLine(0);
    screen_.ScrollUp(0, rows, kTviNormal);
    Recompute();
}

// Looks at the cell alone; whether protection is in force is up to protect_, which callers test.
bool TTVIEmulation::Protected(int col, int row) const {
    return screen_.Buffer().Cell(col, row).attr & kAttrProtected;
}

// Moves one cell and wraps at both ends of the screen: forward from the last cell to the top left,
// backward from the top left to the last cell.
void TTVIEmulation::Step(bool backward) {
    int cols = Buffer().Columns(), rows = Buffer().Rows();
    if (backward) {
        if (--col_ < 0) {
            col_ = int16_t(cols - 1);
            if (--row_ < 0)
                row_ = int16_t(rows - 1);
        }
    } else if (++col_ >= cols) {
        col_ = 0;
        if (++row_ >= rows)
            row_ = 0;
    }
}

void TTVIEmulation::SkipProtected(bool backward) {
    if (!protect_)
        return;
    // One lap at most: a screen that is protected everywhere sends the cursor home.
    int cells = Buffer().Columns() * Buffer().Rows();
    for (int n = 0; n < cells && Protected(col_, row_); ++n)
        Step(backward);
    // After a full lap the cursor is back at its start, so a cell that is still protected means no
    // free cell was found.
    if (Protected(col_, row_))
        col_ = row_ = 0;
}

void TTVIEmulation::FormFeed() {
    // Moves one cell to the right, not to a new page, and then on to a cell that can be written.
    Step(false);
    SkipProtected();
}

void TTVIEmulation::Home() {
    col_ = row_ = 0;
    SkipProtected();
}

void TTVIEmulation::Tab() {
    if (!protect_) {
        int next = tabs_.Next(col_);
        // Next returns 132 when there is no further stop, so on a narrower screen the cursor
        // stays. That is the case after Reset, which clears all stops.
        if (next < Buffer().Columns())
            col_ = int16_t(next);
        return;
    }
    // To the start of the next unprotected field; each walk ends at the latest where it
    // began.
    int16_t startCol = col_, startRow = row_;
    auto back = [&] { return col_ == startCol && row_ == startRow; };
    // The first walk leaves the current field, the second crosses the protected cells behind it.
    // In a row with columns 0-9 and 20-29 protected, a tab from 12 stops first at 20 and then at
    // 30.
    do {
        Step(false);
        if (back()) {
            col_ = row_ = 0;
            return;
        }
    } while (!Protected(col_, row_));
    while (Protected(col_, row_)) {
        Step(false);
        if (back()) {
            col_ = row_ = 0;
            return;
        }
    }
}

void TTVIEmulation::BackTab() {
    if (!protect_) {
        // Previous returns -1 when there is no earlier stop, which becomes column 0.
        col_ = int16_t(std::max(tabs_.Previous(col_), 0));
        return;
    }
    int16_t startCol = col_, startRow = row_;
    auto back = [&] { return col_ == startCol && row_ == startRow; };
    do {
        Step(true);
        if (back())
            return;
    } while (!Protected(col_, row_));
    while (Protected(col_, row_)) {
        Step(true);
        if (back())
            return;
    }
}

void TTVIEmulation::AddressRow(uint8_t row) {
    // Coordinates are sent with 32 added, so a space means 0 and '7' (55) means row 23. Values
    // below 32 give the first row, values too large the last.
    row_ = int16_t(std::clamp(row - 32, 0, Buffer().Rows() - 1));
}

void TTVIEmulation::AddressColumn(uint8_t col) {
    col_ = int16_t(std::clamp(col - 32, 0, Buffer().Columns() - 1));
}

void TTVIEmulation::AddressCursor(uint8_t row, uint8_t col) {
    AddressRow(row);
    AddressColumn(col);
}

void TTVIEmulation::ClearUnprotected(uint8_t ch) {
    uint16_t attr = EraseAttribute();
    for (int r = 0; r < Buffer().Rows(); ++r)
        if (protect_)
            screen_.FillUnprotected(0, r, ch, attr, Buffer().Columns());
        else
            screen_.FillChars(0, r, ch, attr, Buffer().Columns());
    Recompute();
    col_ = row_ = 0;
    // Cleared only after the loop, which reads protect_ to decide which cells to spare.
    if (Is955())
        protect_ = false;
}

// Overwrites protected cells too and ends both protect modes on every model, while
// ClearUnprotected spares such cells in protect mode.
void TTVIEmulation::ClearAll() {
    for (int r = 0; r < Buffer().Rows(); ++r)
        screen_.FillChars(0, r, ' ', kTviNormal, Buffer().Columns());
    Recompute();
    col_ = row_ = 0;
    protect_ = writeProtected_ = false;
}

void TTVIEmulation::ClearProtected(std::span<const uint8_t>) {
    for (int r = 0; r < Buffer().Rows(); ++r)
        screen_.FillChars(0, r, ' ', kTviProtected, Buffer().Columns());
    Recompute();
    col_ = row_ = 0;
    // The filled cells stay protected, but on a 955 the modes end, so the cursor can move over
    // them again.
    if (Is955())
        protect_ = writeProtected_ = false;
}

void TTVIEmulation::CursorShape(uint8_t n) {
    switch (n) {
    case '0':
        cursorVisible_ = false;
        break;
    case '1':
        cursorVisible_ = true;
        break;
    case '2':
    case '5':
        blockCursor_ = true;
        break;
    case '3':
    case '4':
        blockCursor_ = false;
        break;
    default:
        // An unknown code changes nothing and leaves the caret alone.
        return;
    }
    // Visibility and shape are kept apart: '3' on a hidden cursor changes the shape, which shows
    // once '1' arrives.
    View().SetCaretForm(cursorVisible_, blockCursor_);
}

void TTVIEmulation::PrintScreen(bool protectedAsBlank) {
    for (int r = 0; r < Buffer().Rows(); ++r) {
        if (!protectedAsBlank) {
            PrintText(GetLineText(r).c_str(), "\r\n");
            continue;
        }
        std::string line;
        for (int c = 0; c < Buffer().Columns(); ++c) {
            const TCell& cell = Buffer().Cell(c, r);
            uint8_t ch = uint8_t(cell.ch);
            // A zero byte has to become a space, because PrintText takes a C string and would stop
            // at it.
            line.push_back(
                IsMarkerCell(cell) || ch == 0 || (cell.attr & kAttrProtected) ? ' ' : char(ch));
        }
        // On an entirely blank row find_last_not_of returns npos, and adding 1 wraps to 0, so the
        // whole line is erased and just CR LF is printed.
        line.erase(line.find_last_not_of(' ') + 1);
        PrintText(line.c_str(), "\r\n");
    }
}

void TTVIEmulation::IdentifyAs(const char* reply) {
    SendString(reply, false);
}

// Leaves the screen alone and returns false when the code is refused. The caller has to run
// Recompute afterwards, as this method does not.
bool TTVIEmulation::PutAttributeCell(uint8_t code, bool check) {
    int attr = TviAttributeOfCode(code, check);
    if (attr < 0)
        return false;
    screen_.PutMarker(col_, row_, uint16_t(attr));
    return true;
}

void TTVIEmulation::AddressWithPage(std::span<const uint8_t> args) {
    // The page is checked but has no other effect. After any other page byte, the two coordinate
    // bytes are interpreted again as ordinary input.
    if (args[0] == '0' || args[0] == '1')
        AddressCursor(args[1], args[2]);
    else
        Replay(args.subspan(1));
}

void TTVIEmulation::ReportWithPage(std::span<const uint8_t>) {
    SendString(std::string{'0', char(row_ + 32), char(col_ + 32), '\r'}, false);
}

void TTVIEmulation::Report(std::span<const uint8_t>) {
    // Uses the same offset as AddressRow and AddressColumn, so the host can send the two bytes
    // back with '='. Row 5, column 9 is reported as "%)" and CR.
    SendString(std::string{char(row_ + 32), char(col_ + 32), '\r'}, false);
}

void TTVIEmulation::SetTab(std::span<const uint8_t> args) {
    // With protect mode on, fields take the place of tab stops: the command writes a protected
    // column, which Tab uses as a field boundary.
    if (protect_)
        ProtectColumn(args);
    else
        tabs_.Set(col_);
}

void TTVIEmulation::ClearTab(std::span<const uint8_t>) {
    if (!protect_)
        tabs_.Clear(col_);
}

void TTVIEmulation::InsertLine(std::span<const uint8_t>) {
    // Moving rows would displace the protected fields, so the command does nothing in protect
    // mode.
    if (protect_)
        return;
    screen_.ScrollDown(row_, Buffer().Rows(), kTviNormal);
    Recompute();
    col_ = 0;
}

void TTVIEmulation::DeleteLine(std::span<const uint8_t>) {
    if (protect_)
        return;
    screen_.ScrollUp(row_, Buffer().Rows(), kTviNormal);
    Recompute();
    col_ = 0;
}

void TTVIEmulation::Attribute(std::span<const uint8_t> args) {
    // The cursor steps past the new attribute cell, so the next character does not overwrite it. A
    // refused code leaves the cursor in place.
    if (PutAttributeCell(args[0], true))
        FormFeed();
    Recompute();
}

// Unlike Attribute, accepts its code unchecked and leaves the cursor on the attribute cell.
void TTVIEmulation::FixedAttributeCell(uint8_t code) {
    PutAttributeCell(code, false);
    Recompute();
}

void TTVIEmulation::Identify(std::span<const uint8_t>) {
    IdentifyAs(Is955() ? "955 1.0,0\r" : "1.0,0\r");
}

void TTVIEmulation::InsertBlank(std::span<const uint8_t>) {
    screen_.InsertChar(col_, row_);
    Buffer().PutCell(col_, row_, ' ', -1);
    Recompute(col_, row_);
}

void TTVIEmulation::DeleteCharacter(std::span<const uint8_t>) {
    screen_.DeleteChar(col_, row_);
    Buffer().PutCell(Buffer().Columns() - 1, row_, ' ', -1);
    Recompute(col_, row_);
}

void TTVIEmulation::EraseToEndOfRow(std::span<const uint8_t>) {
    uint16_t attr = EraseAttribute();
    if (protect_)
        screen_.EraseToEndOfField(col_, row_, ' ', attr);
    else
        screen_.FillChars(col_, row_, ' ', attr, Buffer().Columns() - col_);
    Recompute(col_, row_);
}

void TTVIEmulation::EraseToEndOfScreen(std::span<const uint8_t>) {
    uint16_t attr = EraseAttribute();
    int cols = Buffer().Columns();
    for (int r = row_; r < Buffer().Rows(); ++r) {
        // The cursor's row is erased from the cursor on, later rows in full: from column 10 on 80
        // columns, 70 cells and then 80 for each row.
        int from = r == row_ ? col_ : 0;
        if (protect_)
            screen_.FillUnprotected(from, r, ' ', attr, cols - from);
        else
            screen_.FillChars(from, r, ' ', attr, cols - from);
    }
    Recompute(col_, row_);
}

void TTVIEmulation::ProtectColumn(std::span<const uint8_t>) {
    // Writes to the screen directly, because this class's own PutChar would keep each cell's old
    // attribute instead of kTviProtected.
    for (int r = row_; r < Buffer().Rows(); ++r)
        screen_.PutChar(col_, r, ' ', kTviProtected);
    Recompute(col_, row_);
}

void TTVIEmulation::FieldTab(std::span<const uint8_t>) {
    if (protect_)
        Tab();
}

void TTVIEmulation::ReverseLineFeed(std::span<const uint8_t>) {
    if (row_ > 0) {
        --row_;
    } else if (!protect_) {
        screen_.ScrollDown(0, Buffer().Rows(), kTviNormal);
        Recompute();
    }
}

// ---------------------------------------------------------------------------------------
// TWyseEmulation

std::span<const TWyseEmulation::TCommand> TWyseEmulation::Commands() {
    using T = TWyseEmulation;
    static const TCommand table[] = {
        {' ', 0, &T::Identify},          {'!', 1, &T::AttributeScreen},
        {'+', 0, &T::ClearAllCommand},   {'.', 1, &T::FillScreen},
        {'0', 0, &T::ClearTabs},         {'@', 0, &T::PrintUnprotected},
        {'A', 2, &T::IgnoreField},       {'\\', 2, &T::IgnoreField},
        {'F', 0, &T::MessageField},      {'H', 1, &T::Graphics},
        {'M', 0, &T::CharacterAtCursor}, {'[', 1, &T::RowCommand},
        {'_', 1, &T::ColumnCommand},     {'`', 1, &T::CursorShapeCommand},
        {'a', 0, &T::DecimalAddress},    {'d', 0, &T::DecimalAddressKept},
        {'b', 0, &T::ReportPosition},    {'z', 1, &T::Labels},
    };
    return table;
}

TWyseEmulation::TWyseEmulation(TEmulationView* view, int model)
    : TTVIEmulation(view, 950), wyseModel_(int16_t(model)) {
    // Runs after the base constructor has set the counts of a 950 and overrides them where the
    // letters coincide: 'H' takes no argument there but one here.
    for (const TCommand& c : Commands())
        tokenizer_.SetArgCount(uint8_t(c.letter), c.argCount);
}

void TWyseEmulation::EscapeCommand(uint8_t command, std::span<const uint8_t> args) {
    // A letter in this table never reaches the inherited command of the same letter, not even when
    // its argument count is wrong.
    for (const TCommand& c : Commands())
        if (uint8_t(c.letter) == command) {
            if (args.size() == c.argCount)
                (this->*c.handler)(args);
            return;
        }
    TTVIEmulation::EscapeCommand(command, args);
}

void TWyseEmulation::KeyHeader(uint8_t key) {
    // Label lines, then function-key labels: text up to CR.
    if (key == '(' || key == ')' || (key >= '0' && key <= '?') || (key >= 'P' && key <= '_'))
        mode_ = kModeTextToCr;
    else
        TTVIEmulation::KeyHeader(key);
}

void TWyseEmulation::AttributeScreen(std::span<const uint8_t> args) {
    auto attr = uint16_t(TviAttributeOfCode(args[0], false));
    for (int r = 0; r < Buffer().Rows(); ++r)
        for (int c = 0; c < Buffer().Columns(); ++c)
            if (!protect_ || !Protected(c, r))
                screen_.PutMarker(c, r, attr);
    Recompute();
    col_ = row_ = 0;
}

void TWyseEmulation::IgnoreField(std::span<const uint8_t> args) {
    // A first argument from '0' to '3' swallows both bytes. Otherwise it alone is dropped and the
    // second is interpreted again: after '5' and 'x', the 'x' appears as text.
    if (args[0] < '0' || args[0] > '3')
        Replay(args.subspan(1));
}

void TWyseEmulation::Graphics(std::span<const uint8_t> args) {
    if (args[0] == 0x02)
        graphics_ = true;
    else if (args[0] == 0x03)
        graphics_ = false;
}

void TWyseEmulation::CharacterAtCursor(std::span<const uint8_t>) {
    const TCell& cell = Buffer().Cell(col_, row_);
    // An attribute cell is reported as a space, since its content is not a character of the text.
    SendByte(IsMarkerCell(cell) ? uint8_t(' ') : uint8_t(cell.ch));
}

void TWyseEmulation::DecimalAddress(std::span<const uint8_t>) {
    // ModeByte appends digits to whatever the accumulators hold, so they must start at 0 or an
    // earlier address would leak into this one.
    rowAccumulator_ = columnAccumulator_ = 0;
    mode_ = kModeRowDecimal;
}

void TWyseEmulation::ReportPosition(std::span<const uint8_t>) {
    char reply[16];
    // Counts from 1 like the address that ModeByte reads, so the reply has the same form: row 4,
    // column 9 gives "05R010C" and CR.
    std::snprintf(reply, sizeof reply, "%02dR%03dC\r", row_ + 1, col_ + 1);
    SendString(reply, false);
}
