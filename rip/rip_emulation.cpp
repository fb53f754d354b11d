/*
 * Turns the received byte stream into either screen text or RIP commands. Interpret hands each
 * byte to ProcessRipChar, a state machine that passes plain text to text_ or collects a command's
 * parameters in params_, textArg_ and points_ as the command's format string directs, then runs
 * its handler through CallRipHandler. Bytes that arrive while a handler is running are queued in
 * deferred_ and replayed by Drain, so the parser state belongs to one command at a time. Most of
 * the remaining methods are the host side of text_ and fields_, forwarding their requests to
 * view_, env_, fonts_ or icons_.
 */
#include "rip/rip_emulation.h"

#include <algorithm>

#include "app/settings.h"
#include "rip/rip_stroke_text.h"
#include "terminal/emulation_factory.h"

namespace rip {

namespace {

// A parameter digit: "0"-"9" and upper-case "A"-"Z"; -1 for anything else.
int Base36Digit(uint8_t ch) {
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'Z')
        return ch - 'A' + 10;
    return -1;
}

// The program's fonts: stroke fonts, the scaled raster face, the TrueType substitutes when
// the settings ask for them.
class TProgramFontEngine : public TRipFontEngine {
public:
    void Measure(std::string_view text, const TRipLabelFont& font, int& width,
                 int& height) override {
        MeasureRipText(Font(font), text, width, height);
    }
    void Draw(TRipCanvas& canvas, std::string_view text, const TRipLabelFont& font, int x, int y,
              uint8_t colour, TRipRop) override {
        DrawRipText(Font(font), canvas, x, y, text, colour);
    }
    bool TrueType() override { return Settings().Config.RipTrueType != 0; }
    bool HostFace(const TRipLabelFont& font) override { return RipTextInHostFace(Font(font)); }

private:
    // TrueType() reads the setting at every call, so a changed setting applies from the next text
    // measured or drawn.
    TRipTextFont Font(const TRipLabelFont& f) { return {f.font, f.size, f.direction, TrueType()}; }
};

// Keeps the size and direction asked for but forces font 0 without TrueType. TrueType() and
// HostFace() stay at the base class's answer, which is false here.
class TRasterFontEngine : public TRipFontEngine {
public:
    void Measure(std::string_view text, const TRipLabelFont& font, int& width,
                 int& height) override {
        MeasureRipText({0, font.size, font.direction, false}, text, width, height);
    }
    void Draw(TRipCanvas& canvas, std::string_view text, const TRipLabelFont& font, int x, int y,
              uint8_t colour, TRipRop) override {
        DrawRipText({0, font.size, font.direction, false}, canvas, x, y, text, colour);
    }
};

} // namespace

TRipFontEngine& RasterFontEngine() {
    static TRasterFontEngine engine;
    return engine;
}

// Built at the first call and shared by each emulation that has no engine of its own; the engine
// holds no state, so sharing needs no reset between them.
TRipFontEngine& ProgramFontEngine() {
    static TProgramFontEngine engine;
    return engine;
}

void InstallRipEmulation() {
    SetEmulationMaker(TEmulationClass::Rip,
                      [](TEmulationView* view) -> std::unique_ptr<TEmulation> {
                          return std::make_unique<TRipEmulation>(view);
                      });
}

// text_ and fields_ are declared ahead of env_ and fonts_ and so are built first: their
// constructors may keep the host reference but must not call back through it. The text window is
// defined in the body, when all members exist.
TRipEmulation::TRipEmulation(TEmulationView* view)
    : TEmulation(view), text_(canvas_, *this, options_), fields_(*this),
      fonts_(&ProgramFontEngine()) {
    canvas_.Clear(0);
    canvas_.MarkAllDirty();
    ResetRipGraphics();
    text_.DefineTextWindow(0, 0, 79, 42, true, 0, true);
}

TRipEmulation::~TRipEmulation() = default;

// The environment is not owned and must stay valid until it is replaced. Null selects the built-in
// default, so env_ can be used without a null check.
void TRipEmulation::SetEnvironment(TRipEnvironment* environment) {
    env_ = environment ? environment : &defaultEnvironment_;
}

void TRipEmulation::SetFontEngine(TRipFontEngine* fonts) {
    fonts_ = fonts ? fonts : &ProgramFontEngine();
}

// Unlike env_ and fonts_, this pointer may stay null; LoadIcon then finds no icon.
void TRipEmulation::SetIconStore(TRipIconStore* icons) {
    icons_ = icons;
}

// ---------------------------------------------------------------------------------------
// Life cycle

void TRipEmulation::Reset() {
    // busy_ and deferred_ are left alone throughout: a reset may come from inside a running
    // handler, and CallRipHandler still has to take back its own increment afterwards.
    TEmulation::Reset();
    text_.SetOptions(options_);
    text_.Reset();
    ripFlag_ = true;
    keyMode_ = 0;
    state_ = kLineStart;
    level_ = 0;
    colour_ = 15;
    lineStyle_ = 0;
    thickness_ = 1;
    fillStyle_ = 1;
    fillColour_ = 15;
    writeMode_ = 0;
    font_ = {};
    canvas_.SetPalette(kDefaultPalette);
    canvas_.MoveTo(0, 0);
    points_.clear();
    regionActive_ = false;
    regionText_.clear();
    fields_.Reset();
    ResetRipGraphics();
    caretWanted_ = true;
    SyncCaret();
}

// Reset neither redefines the text window nor clears the canvas itself, so both are done here,
// with the same full-size window as in the constructor.
void TRipEmulation::FullReset() {
    Reset();
    text_.DefineTextWindow(0, 0, 79, 42, true, 0, true);
    ClearScreen();
}

void TRipEmulation::Update(bool) {
    text_.Flush();
    Changed();
}

void TRipEmulation::SetScreenSize(int, int, bool, int) {
    // The size asked for is ignored, as the picture has a fixed size; the text layer is only told
    // that the call came.
    text_.SetScreenSize();
}

void TRipEmulation::ClearScreen() {
    canvas_.Clear(0);
    canvas_.MarkAllDirty();
    Changed();
}

void TRipEmulation::SetForeground(int colour) {
    // The low four bits are the foreground and the next four the background: attribute 0x1F with
    // colour 4 becomes 0x14. A colour above 15 wraps, so 17 gives 1.
    text_.SetAttribute(uint16_t((text_.Attribute() & 0xF0) | (colour & 0x0F)));
}

void TRipEmulation::SetBackground(int colour) {
    text_.SetAttribute(uint16_t((text_.Attribute() & 0x0F) | ((colour & 0x0F) << 4)));
}

void TRipEmulation::TrapScreen(const char* fileName) {
    // The window reports a failure itself.
    env_->TrapScreen(canvas_, fileName);
}

void TRipEmulation::ScreenToClipboard() {
    env_->PutPictureOnClipboard(canvas_);
}

void TRipEmulation::MouseClick(int x, int y) {
    fields_.MouseClick(x, y);
    Changed();
}

bool TRipEmulation::ButtonDown(int x, int y) {
    const bool tracked = fields_.Press(x, y);
    Changed();
    return tracked;
}

void TRipEmulation::ButtonMove(int x, int y) {
    fields_.Drag(x, y);
    Changed();
}

void TRipEmulation::ButtonUp(int x, int y) {
    fields_.Release(x, y);
    Changed();
}

bool TRipEmulation::Retire() {
    // A press in progress ends without a click, which lets the pump go.
    if (fields_.Pressing())
        fields_.Release(-1, -1);
    // False means nothing is running and the caller need not keep the emulation alive.
    if (!Busy())
        return false;
    // The running handler will still return into this object, but from here on it meets the
    // default environment: AskValue answers false, AskPick answers -1 and repaint requests go
    // nowhere.
    SetEnvironment(nullptr);
    return true;
}

void TRipEmulation::AfterChar() {
    text_.AfterChar();
}

void TRipEmulation::Changed() {
    env_->PictureChanged();
}

// ---------------------------------------------------------------------------------------
// The parser

void TRipEmulation::Interpret(uint8_t byte) {
    // A dialog of a running command pumps messages: bytes that reach us then wait until
    // the command is done, so that the parse context is never entered twice.
    if (busy_ > 0) {
        deferred_.push_back(byte);
        return;
    }
    ProcessRipChar(byte);
}

void TRipEmulation::Drain() {
    while (busy_ == 0 && !deferred_.empty()) {
        std::vector<uint8_t> bytes;
        // The queue is moved to a local vector because a handler started from this loop may pump
        // messages, and Interpret would then append to deferred_ while it is being walked.
        bytes.swap(deferred_);
        for (uint8_t b : bytes) {
            ProcessRipChar(b);
            AfterChar();
        }
    }
}

void TRipEmulation::ToTextLayer(uint8_t ch) {
    text_.Interpret(ch);
}

// Called back by the text layer. Until a printable character is shown the parser stays at the line
// start, so a "!" that follows only control sequences still opens a RIP line.
void TRipEmulation::PrintableShown() {
    if (state_ == kLineStart || state_ == kBang)
        state_ = kInText;
}

void TRipEmulation::ProcessRipChar(uint8_t ch) {
    // The point list outlives its handler call and is dropped at the next byte.
    if (state_ != kPoints && !points_.empty())
        points_.clear();
    // Tested ahead of ripFlag_ and of the state, so that CSI 2 ! can switch RIP back on after CSI
    // 1 ! has switched it off. The "!" is used up here and opens no RIP line.
    if (ch == '!' && text_.InCsiParameters()) {
        switch (text_.TakeQueryParameter()) {
        case 0:
            SendToHost(kQueryReply);
            break;
        case 1:
            ripFlag_ = false;
            break;
        case 2:
            ripFlag_ = true;
            break;
        default:
            break;
        }
        return;
    }
    if (!ripFlag_) {
        ToTextLayer(ch);
        return;
    }
    // Relies on the numeric order of the states: kCommand, kParams, kText and kPoints must stay
    // adjacent. A byte that the filter swallows is still captured.
    if (state_ >= kCommand && state_ <= kPoints && !RipEscapeFilter(ch)) {
        CaptureChar(ch);
        return;
    }
    switch (state_) {
    case kInText:
        // ^A and ^B introduce commands even in the middle of a line, whereas "!" counts only at
        // its start.
        if (ch == 1 || ch == 2) {
            state_ = kBetween;
            CaptureChar(ch);
            return;
        }
        if (ch == '\r' || ch == '\n')
            state_ = kLineStart;
        ToTextLayer(ch);
        return;
    case kLineStart:
        if (ch == 1 || ch == 2) {
            state_ = kBetween;
        } else if (ch == '!') {
            state_ = kBang;
        } else {
            ToTextLayer(ch);
            return;
        }
        CaptureChar(ch);
        return;
    case kBang:
    case kBetween:
        // From kBetween, anything other than "|" or a line end is captured and otherwise ignored;
        // only kBang turns back into text.
        if (ch == '|') {
            state_ = kCommand;
            level_ = 0;
            afterBackslash_ = false;
        } else if (ch == '\n') {
            state_ = kLineStart;
        } else if (ch == '\r') {
            state_ = kAfterCr;
        } else if (state_ == kBang) {
            // Not a RIP line after all: the "!" and this character are text.
            state_ = kLineStart;
            ToTextLayer('!');
            ToTextLayer(ch);
            return;
        }
        CaptureChar(ch);
        return;
    case kCommand:
        CaptureChar(ch);
        // Digits before the letter form the level, so "|1M" looks up M in table 1 and "|M" in
        // table 0. A digit can therefore never be a command letter.
        if (ch >= '0' && ch <= '9') {
            // Saturated: a long run of level digits is simply no command.
            level_ = level_ > 100000 ? level_ : level_ * 10 + (ch - '0');
            return;
        }
        CommandLookup(ch);
        return;
    case kParams: {
        const int value = Base36Digit(ch);
        if (value < 0) {
            // Comparing the format pointer tells the W of table 0 from a W at another level. This
            // command runs even when its digits are cut short, with what has been read so far, and
            // the character that ended it is then parsed afresh from kBetween. Any other command
            // is abandoned unrun.
            if (letter_ == 'W' && format_ == RipCommandTable(0)['W'].format) {
                CallRipHandler(kBetween);
                ProcessRipChar(ch);
            } else {
                state_ = kBetween;
            }
            return;
        }
        CaptureChar(ch);
        int32_t& p = params_[size_t(paramIndex_)];
        // Saturated at the largest value that still compares as out of every range.
        p = p > (INT32_MAX - 35) / 36 ? INT32_MAX : p * 36 + value;
        if (--digitsLeft_ <= 0)
            NextRipParameter(paramIndex_ + 1);
        return;
    }
    case kText:
        if (ch == '\r') {
            CaptureChar(ch);
            textArg_[size_t(textLength_)] = 0;
            CallRipHandler(kAfterCr);
            return;
        }
        // A bare "|" ends the text and also opens the next command, hence kCommand as the
        // following state. The level must go back to 0, or the next letter would be looked up at
        // the level of the command just finished. An escaped "|" is ordinary text.
        if (ch == '|' && !escaped_) {
            CaptureChar(ch);
            textArg_[size_t(textLength_)] = 0;
            CallRipHandler(kCommand);
            level_ = 0;
            return;
        }
        CaptureChar(ch);
        // Text beyond kMaxText is captured but dropped. The array has one element more than that,
        // so the terminator written at textLength_ fits.
        if (textLength_ < kMaxText)
            textArg_[size_t(textLength_++)] = char(ch);
        return;
    case kPoints: {
        const int value = Base36Digit(ch);
        if (value < 0) {
            points_.clear();
            state_ = kBetween;
            return;
        }
        CaptureChar(ch);
        int16_t& c = points_[size_t(pointIndex_)];
        // Each coordinate has two digits, so the largest is "ZZ" = 35 * 36 + 35 = 1295, well
        // within int16_t.
        c = int16_t(c * 36 + value);
        if (--digitsLeft_ <= 0) {
            // pointCount_ counts single coordinates, not pairs; the handler runs once the last one
            // is complete.
            if (++pointIndex_ >= pointCount_) {
                CallRipHandler(kBetween);
                return;
            }
            points_[size_t(pointIndex_)] = 0;
            digitsLeft_ = 2;
        }
        return;
    }
    case kAfterCr:
        // A line feed after the carriage return belongs to the same line end and does not reach
        // the text layer. Any other byte is parsed again as the first of a new line.
        state_ = kLineStart;
        if (ch == '\n') {
            CaptureChar(ch);
            return;
        }
        ProcessRipChar(ch);
        return;
    default:
        return;
    }
}

// True lets the byte through to the parser, false swallows it. Backslash, CR, LF is a continued
// line and vanishes whole; backslash and "|" lets the "|" through with escaped_ set, so that it
// does not end a text.
bool TRipEmulation::RipEscapeFilter(uint8_t ch) {
    if (!afterBackslash_) {
        if (ch == '\\') {
            afterBackslash_ = true;
            return false;
        }
        escaped_ = false;
        return true;
    }
    if (ch == '\n') {
        afterBackslash_ = false;
        return false;
    }
    // The backslash stays pending across the CR so that the LF after it is swallowed too.
    if (ch == '\r')
        return false;
    afterBackslash_ = false;
    escaped_ = true;
    return true;
}

void TRipEmulation::CommandLookup(uint8_t ch) {
    letter_ = char(ch);
    // The tables have 128 entries, so the letter is checked before it is used as an index.
    if ((level_ == 0 || level_ == 1) && ch < 128) {
        const TCommand& entry = RipCommandTable(level_)[ch];
        format_ = entry.format;
        handler_ = entry.handler;
        if (format_) {
            // Cleared first because a command cut short may still run, and must then see zeros
            // rather than the previous command's values.
            params_.fill(0);
            NextRipParameter(0);
        } else if (handler_) {
            // A command without a format takes no parameters and runs on its letter alone.
            CallRipHandler(kBetween);
        } else {
            state_ = kBetween;
        }
        return;
    }
    if (level_ == 9 && ch == 27) {
        // Four numbers of one, one, two and four digits, followed by a text.
        format_ = "1124T";
        handler_ = &TRipEmulation::RipTransfer;
        params_.fill(0);
        NextRipParameter(0);
        return;
    }
    state_ = kBetween;
}

// Prepares for the format character at index: a digit is the width of the next number, T a text up
// to the line end or the next "|", + a point list, and the end of the string runs the handler.
// With the format "22", NextRipParameter(0) and (1) each await two digits and NextRipParameter(2)
// makes the call.
void TRipEmulation::NextRipParameter(int index) {
    paramIndex_ = index;
    state_ = kParams;
    const char f = format_[index];
    if (f == 0 || index >= int(params_.size())) {
        CallRipHandler(kBetween);
    } else if (f == '+') {
        // The first parameter is the number of points, each with an x and a y: 3 points give 6
        // coordinates. The cap of 1295 limits the list to 2590 values.
        pointCount_ = params_[0] > 0 ? int(std::min<int32_t>(params_[0], 1295)) * 2 : 0;
        pointIndex_ = 0;
        if (pointCount_ == 0) {
            // No points: the list ends here and the handler sees none.
            points_.clear();
            CallRipHandler(kBetween);
            return;
        }
        points_.assign(size_t(pointCount_), 0);
        digitsLeft_ = 2;
        state_ = kPoints;
    } else if (f == 'T') {
        textLength_ = 0;
        textArg_[0] = 0;
        state_ = kText;
    } else {
        params_[size_t(index)] = 0;
        digitsLeft_ = f - '0';
    }
}

void TRipEmulation::CallRipHandler(int16_t next) {
    // The handler may pump messages (dialogs, transfers): it is marked busy, and the
    // emulation may be gone when it returns.
    const std::weak_ptr<int> alive = alive_;
    // A count rather than a flag, since handler calls can nest; Interpret queues incoming bytes
    // while it is above zero.
    ++busy_;
    (this->*handler_)();
    if (alive.expired())
        return;
    --busy_;
    // Set after the handler has returned, so next wins over a state the handler left behind, such
    // as the kLineStart that Reset sets.
    state_ = next;
    // Only the outermost call replays the queue; while sceneDepth_ is above zero the bytes stay
    // queued.
    if (busy_ == 0 && !deferred_.empty() && sceneDepth_ == 0)
        Drain();
}

// ---------------------------------------------------------------------------------------
// What the text layer and the fields ask

void TRipEmulation::SendToHost(std::string_view bytes) {
    SendString(bytes, false);
}

void TRipEmulation::CaptureChar(uint8_t ch) {
    view_->Capture(ch);
}

void TRipEmulation::Beep() {
    view_->Beep();
}

void TRipEmulation::PlayMusic(std::string_view music) {
    view_->PlayMusic(music);
}

void TRipEmulation::SetLocalEcho(bool on) {
    view_->SetLocalEcho(on);
}

bool TRipEmulation::DoorwayMode() {
    return view_->DoorwayMode();
}

void TRipEmulation::SetDoorwayMode(bool on) {
    view_->SetDoorwayMode(on);
}

void TRipEmulation::ShowError(uint16_t stringId) {
    env_->ShowError(stringId);
}

bool TRipEmulation::AskValue(const std::string& question, std::string& answer, int width,
                             bool emptyAllowed) {
    return env_->AskValue(question, answer, width, emptyAllowed);
}

int TRipEmulation::AskPick(const std::string& question, const std::vector<std::string>& labels,
                           bool noCancel) {
    return env_->AskPick(question, labels, noCancel);
}

void TRipEmulation::MeasureLabel(std::string_view text, const TRipLabelFont& font, int& width,
                                 int& height) {
    fonts_->Measure(text, font, width, height);
}

void TRipEmulation::DrawLabel(std::string_view text, const TRipLabelFont& font, int x, int y,
                              uint8_t colour) {
    fonts_->Draw(canvas_, text, font, x, y, colour, TRipRop::Copy);
}

bool TRipEmulation::TrueTypeFonts() {
    return fonts_->TrueType();
}

std::shared_ptr<const TRipImage> TRipEmulation::LoadIcon(const std::string& name) {
    std::string folder;
    const std::string bare = IconFolderFile(name, &folder);
    // Without a store, or with a name that reduces to nothing, the result is null, just as the
    // caller must expect when a load fails.
    if (!icons_ || bare.empty())
        return nullptr;
    return icons_->Load(folder, bare);
}

void TRipEmulation::SetHold(bool held) {
    env_->SetHold(held);
}

void TRipEmulation::RecordClick(int x, int y) {
    env_->RecordClick(x, y);
}

std::string TRipEmulation::ConnectionKey() {
    return env_->ConnectionKey();
}

void TRipEmulation::PlaySoundEvent(int event) {
    env_->PlaySoundEvent(event);
}

void TRipEmulation::SetCursorShown(bool shown) {
    // Records only what is wanted, which is also what CursorShown reports; SyncCaret brings the
    // caret itself into line.
    caretWanted_ = shown;
    SyncCaret();
}

TRipTextWindowState TRipEmulation::TextWindow() {
    const TRipTextDefinition& d = text_.Definition();
    // Filled by position, so the order here must follow the order of the fields in
    // TRipTextWindowState.
    return {d.x0,
            d.y0,
            d.x1,
            d.y1,
            d.wrap,
            d.size,
            text_.Column(),
            text_.Row(),
            text_.ScrollTop(),
            text_.ScrollBottom()};
}

TRipRect TRipEmulation::TextWindowCells() {
    const TRipTextGeometry& g = text_.Geometry();
    // An empty window is reported as all zeros, not with whatever edges the geometry holds.
    if (g.Empty())
        return {0, 0, 0, 0};
    return {g.left, g.top, g.right, g.bottom};
}

int TRipEmulation::CellWidth() {
    return text_.Geometry().cellWidth;
}

int TRipEmulation::CellHeight() {
    return text_.Geometry().cellHeight;
}

void TRipEmulation::DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size,
                                     bool forced) {
    text_.DefineTextWindow(x0, y0, x1, y1, wrap, size, forced);
    SyncCaret();
}

void TRipEmulation::RestoreTextWindow(const TRipTextWindowState& s) {
    text_.DefineTextWindow(s.x0, s.y0, s.x1, s.y1, s.wrap, s.size, false);
    // Column and row are positions within the window, so the window has to be defined before the
    // cursor is placed.
    text_.GotoXY(s.column, s.row);
    SyncCaret();
}

void TRipEmulation::ClearTextWindow() {
    text_.ClearWindow();
    Changed();
}

void TRipEmulation::PointerPosition(int& x, int& y) {
    env_->PointerPosition(x, y);
}

unsigned TRipEmulation::MouseButtons() {
    return env_->MouseButtons();
}

// An empty result means the name was not usable, and folder is then left untouched. The folder
// itself may be "" even when the name is good, as the environment may have none set.
std::string TRipEmulation::IconFolderFile(std::string_view name, std::string* folder) const {
    const std::string bare = RipIconFileName(name);
    if (bare.empty())
        return {};
    if (folder)
        *folder = env_->IconFolder();
    return bare;
}

} // namespace rip
