/*
 * Interprets a plain teletype stream on a character-cell screen and supplies the cursor, tab,
 * colour and text-export operations that other emulations build on. A byte enters at Interpret:
 * control characters move the cursor directly, and the rest go through PrintableChar, which
 * translates the byte, carries out a waiting wrap, writes the cell and advances. PutChar, LineFeed
 * and DefaultAttribute are virtual, so the shared path also runs a subclass's versions. The cursor
 * is kept in col_ and row_; the view's caret follows when SyncCaret is called.
 */
#include "terminal/tty_emulation.h"

#include <algorithm>
#include <cstdio>

#include "app/activity_log.h"
#include "platform/sys/file_stream.h"

// ---------------------------------------------------------------------------------------
// TTabStops

void TTabStops::SetEvery(int n) {
    ClearAll();
    // With n = 8 the stops are 0, 8, 16 and so on up to 128; zero or a negative n leaves none and
    // avoids an endless loop.
    if (n > 0)
        for (int c = 0; c < 132; c += n)
            Set(c);
}

void TTabStops::Set(int col) {
    // Eight columns share a word: column 20 is bit 4 of word 2. Columns outside 0 to 132 are
    // ignored.
    if (col >= 0 && col <= 132)
        words_[size_t(col / 8)] |= uint16_t(1u << (col % 8));
}

void TTabStops::Clear(int col) {
    if (col >= 0 && col <= 132)
        words_[size_t(col / 8)] &= uint16_t(~(1u << (col % 8)));
}

bool TTabStops::IsSet(int col) const {
    return col >= 0 && col <= 132 && (words_[size_t(col / 8)] >> (col % 8)) & 1;
}

int TTabStops::Next(int col) const {
    // A negative col starts the search at column 0. The result can lie beyond the screen's width,
    // so callers must limit it before moving the cursor.
    for (int c = std::max(col + 1, 0); c < 132; ++c)
        if (IsSet(c))
            return c;
    return 132;
}

int TTabStops::Previous(int col) const {
    for (int c = std::min(col - 1, 132); c >= 0; --c)
        if (IsSet(c))
            return c;
    return -1;
}

// ---------------------------------------------------------------------------------------
// Colours

int TextColourOf(uint32_t ref) {
    // The 20 colours of the default palette and the text colour each stands for.
    static const uint8_t palette[20][3] = {
        {0, 0, 0},       {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128},
        {128, 0, 128},   {0, 128, 128},   {192, 192, 192}, {192, 220, 192}, {166, 202, 240},
        {255, 251, 240}, {160, 160, 164}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0},
        {255, 255, 0},   {0, 0, 255},     {255, 0, 255},   {0, 255, 255},   {255, 255, 255}};
    static const uint8_t textColour[20] = {0, 1, 2, 3, 4,  5,  6,  7,  7,  7,
                                           8, 8, 8, 9, 10, 11, 12, 13, 14, 15};
    // A top byte of 1 marks a palette index in the low word, as PALETTEINDEX builds it; indices
    // from 20 up give colour 0. Other references are compared as RGB, with red in the lowest byte.
    if ((ref >> 24) == 0x01) {
        // Palette indices 0-15 name the text colours in their order, 16-19 the last four.
        unsigned i = ref & 0xFFFF;
        return i < 16 ? int(i) : i < 20 ? int(i - 4) : 0;
    }
    int r = int(ref & 0xFF), g = int((ref >> 8) & 0xFF), b = int((ref >> 16) & 0xFF);
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 20; ++i) {
        int dr = r - palette[i][0], dg = g - palette[i][1], db = b - palette[i][2];
        // The squared distance is enough to find the nearest entry. For (250, 10, 10) entry 13,
        // pure red, is nearest at 25 + 100 + 100 = 225, giving text colour 9.
        int d = dr * dr + dg * dg + db * db;
        // The strict comparison lets the earlier entry win a tie.
        if (d < bestDistance)
            best = i, bestDistance = d;
    }
    return textColour[best];
}

// ---------------------------------------------------------------------------------------
// TTTYEmulation

TTTYEmulation::TTTYEmulation(TEmulationView* view, int columns, int rows, int scrollbackLines)
    : TEmulation(view), screen_(*this, columns, rows, scrollbackLines) {}

// The foreground is in the low four bits and the background in the next four: text colours 7 on 1
// give 0x17. The settings are compared on each call, so a changed colour takes effect without any
// notice to this class.
uint16_t TTTYEmulation::DefaultAttribute() {
    const EmulationType& s = options_.settings;
    // Asked for at every rendition reset: the nearest-colour search runs when a colour changes.
    if (!defaultColours_.known || s.Foreground != defaultColours_.foreground ||
        s.Background != defaultColours_.background) {
        defaultColours_ = {true, s.Foreground, s.Background,
                           uint16_t(TextColourOf(s.Foreground) | TextColourOf(s.Background) << 4)};
    }
    return defaultColours_.attr;
}

void TTTYEmulation::Reset() {
    TEmulation::Reset();
    view_->ResetCaret();
    // Fetched once through the virtual method, so a subclass's default colours are used for the
    // fill and for attr_ alike.
    uint16_t attr = DefaultAttribute();
    for (int r = 0; r < Buffer().Rows(); ++r)
        screen_.FillChars(0, r, ' ', attr, Buffer().Columns());
    col_ = row_ = 0;
    attr_ = attr;
    wrapMode_ = options_.settings.LineWrap ? kWrapAtOnce : kWrapNone;
    pendingWrap_ = false;
    tabs_.SetEvery(8);
}

bool TTTYEmulation::HasScrollback() {
    return Buffer().SavedLines() > 0;
}

int TTTYEmulation::SetScrollbackMode(bool on) {
    int mode = view_->SetScrollbackView(on);
    // Records the mode the view reports, which need not be the one asked for; Update relies on it.
    scrollbackView_ = mode != 0;
    return mode;
}

void TTTYEmulation::Update(bool followCursor) {
    // While the scrollback is on view, output must not pull the window back to the cursor.
    if (followCursor && !scrollbackView_)
        view_->ScrollToCursor();
    view_->UpdateScreen(followCursor);
}

// The screen needs at least one column and one row here, because std::clamp requires its lower
// bound not to exceed the upper one.
void TTTYEmulation::ClampCursor() {
    col_ = int16_t(std::clamp<int>(col_, 0, Buffer().Columns() - 1));
    row_ = int16_t(std::clamp<int>(row_, 0, Buffer().Rows() - 1));
}

void TTTYEmulation::SetScreenSize(int columns, int rows, bool clear, int attr) {
    Buffer().Resize(columns, rows, clear, uint16_t(attr < 0 ? DefaultAttribute() : attr));
    // The screen may have shrunk: going from 132 to 80 columns moves a cursor at column 100 to 79.
    ClampCursor();
}

void TTTYEmulation::SyncCaret() {
    view_->SetCaret(col_, row_);
}

// Unlike Reset, keeps the tab stops and the wrap mode. The old rows are overwritten, not saved to
// the scrollback.
void TTTYEmulation::ClearScreen() {
    uint16_t attr = DefaultAttribute();
    for (int r = 0; r < Buffer().Rows(); ++r)
        screen_.FillChars(0, r, ' ', attr, Buffer().Columns());
    col_ = row_ = 0;
    attr_ = attr;
    SyncCaret();
}

void TTTYEmulation::SetForeground(int colour) {
    // Only the low four bits change: 0x17 with colour 4 becomes 0x14. Bits above the low byte are
    // dropped.
    attr_ = uint16_t((attr_ & 0xF0) | (colour & 0x0F));
}

void TTTYEmulation::SetBackground(int colour) {
    attr_ = uint16_t((attr_ & 0x0F) | (colour & 0x0F) << 4);
}

void TTTYEmulation::GotoXY(int col, int row) {
    // An explicit move ends a wrap that waits after the last column.
    pendingWrap_ = false;
    col_ = int16_t(std::clamp(col, 0, Buffer().Columns() - 1));
    row_ = int16_t(std::clamp(row, 0, Buffer().Rows() - 1));
    SyncCaret();
}

bool TTTYEmulation::WriteScreenTrap(const std::string& fileName) {
    std::FILE* f = hostfs::OpenStream(fileName, "a");
    if (!f)
        return false;
    std::string banner = DateTimeBanner();
    // The stream is in text mode, where '\n' may be written as CR LF; a banner that kept its own
    // CR could then end in two.
    if (banner.size() >= 2 && banner.compare(banner.size() - 2, 2, "\r\n") == 0)
        banner.replace(banner.size() - 2, 2, "\n");
    bool ok = std::fputs(banner.c_str(), f) >= 0;
    for (int r = 0; r < Buffer().Rows() && ok; ++r) {
        std::string_view line = Buffer().GetLineText(r);
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() &&
             std::fputc('\n', f) != EOF;
    }
    // fclose comes first in the condition so that the file is closed after a failed write too; a
    // failure while closing also counts as one.
    return std::fclose(f) == 0 && ok;
}

void TTTYEmulation::TrapScreen(const char* fileName) {
    if (!fileName || !*fileName) {
        view_->AskTrapScreen();
        return;
    }
    if (!WriteScreenTrap(fileName))
        view_->TrapScreenFailed(fileName);
}

void TTTYEmulation::ScreenToClipboard() {
    view_->CopyToClipboard(GetScreenText("\r\n"));
}

uint16_t TTTYEmulation::GetCellAttribute(int col, int row) {
    if (col < 0 || row < 0 || col >= kMaxColumns || row >= kMaxRows)
        return 0;
    return Buffer().Cell(col, row).attr;
}

uint8_t TTTYEmulation::GetCellChar(int col, int row) {
    if (col < 0 || row < 0 || col >= kMaxColumns || row >= kMaxRows)
        return 0;
    return uint8_t(Buffer().Cell(col, row).ch);
}

std::string TTTYEmulation::GetLineText(int row) {
    return std::string(Buffer().GetLineText(row));
}

std::string TTTYEmulation::GetSelectedText(std::string_view separator) {
    return view_->GetSelectedText(separator);
}

std::string TTTYEmulation::GetScreenText(std::string_view separator) {
    std::string text;
    for (int r = 0; r < Buffer().Rows(); ++r) {
        text += Buffer().GetLineText(r);
        text += separator;
    }
    return text;
}

std::string TTTYEmulation::GetScrollbackText(std::string_view separator) {
    std::string text;
    // Saved lines have negative row numbers: with three of them, rows -3, -2 and -1 come before
    // the screen's row 0.
    for (int r = -Buffer().SavedLines(); r < 0; ++r) {
        text += Buffer().GetLineText(r);
        text += separator;
    }
    return text + GetScreenText(separator);
}

void TTTYEmulation::PrintText(const char* text, const char* second) {
    for (const char* p = text; p && *p; ++p)
        PrintByte(uint8_t(*p));
    for (const char* p = second; p && *p; ++p)
        PrintByte(uint8_t(*p));
}

void TTTYEmulation::SendSelection() {
    // A selection without any text is treated like no selection and sends a single CR.
    std::string text = view_->HasSelection() ? view_->GetSelectedText("\r") : std::string();
    SendString(text.empty() ? std::string_view("\r") : std::string_view(text), false);
}

void TTTYEmulation::PutChar(int col, int row, uint8_t ch, uint16_t attr) {
    screen_.PutChar(col, row, ch, attr);
    pendingWrap_ = false;
}

void TTTYEmulation::LineFeed() {
    if (row_ < Buffer().Rows() - 1) {
        ++row_;
        return;
    }
    // The top row must be saved before the scroll overwrites it. The cursor stays on the last row,
    // and the column is left alone.
    Buffer().SaveLine(0);
    screen_.ScrollUp(0, Buffer().Rows(), attr_);
}

void TTTYEmulation::AfterChar() {
    // A wrap keeps waiting only while the cursor is still in the last column of the row where it
    // arose; any other position means the cursor has moved since.
    if (pendingWrap_ && !(col_ >= Buffer().Columns() - 1 && row_ == pendingWrapRow_))
        pendingWrap_ = false;
}

void TTTYEmulation::PrintableChar(uint8_t byte) {
    // A translation to 0 drops the byte: nothing is written or captured, and the cursor stays.
    uint8_t c = options_.settings.IncomingXlate[byte];
    if (c == 0)
        return;
    // With deferred wrap on 80 columns, a character in column 79 leaves the cursor there; the next
    // one lands here and goes to column 0 of the next row. This must precede PutChar, which clears
    // the flag.
    if (pendingWrap_) {
        col_ = 0;
        LineFeed();
    }
    PutChar(col_, row_, c, attr_);
    view_->Capture(c);
    AdvanceColumn();
}

void TTTYEmulation::Interpret(uint8_t byte) {
    switch (byte) {
    case 0:
        return;
    case 7:
        view_->Beep();
        break;
    case 8:
        if (col_ > 0) {
            --col_;
            if (options_.settings.DestructiveBackspace)
                screen_.PutChar(col_, row_, ' ', attr_);
        }
        break;
    case 9:
        // On 80 columns with stops every 8, a tab from column 73 finds stop 80 and is held at
        // column 79.
        col_ = int16_t(std::min(tabs_.Next(col_), Buffer().Columns() - 1));
        break;
    case 10:
        LineFeed();
        break;
    case 13:
        col_ = 0;
        if (options_.settings.AddLfToCr)
            LineFeed();
        break;
    default:
        PrintableChar(byte);
        // Returns without the capture below, since PrintableChar has already captured the
        // translated character.
        return;
    }
    view_->Capture(byte);
}
