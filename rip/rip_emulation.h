// The RIPscrip terminal (emulation 12): a 640 x 350 palette picture instead of a character
// grid. Lines that begin with "!" (or carry ^A / ^B) hold drawing, text, icon, field and
// button commands; every other byte goes to the ANSI text layer, which writes into a text
// window inside the picture. The engine needs no window: what it asks of the program
// (dialogs, transfers, the pointer, the caret, the clipboard) goes through
// TRipEnvironment, text in the stroke fonts through TRipFontEngine and icon files through
// TRipIconStore, each with a harmless default so that tests and fuzzing run headless.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_canvas.h"
#include "rip/rip_host_commands.h"
#include "rip/rip_icons.h"
#include "rip/rip_mouse_fields.h"
#include "rip/rip_text_layer.h"
#include "rip/rip_text_variables.h"
#include "terminal/emulation.h"

namespace rip {

// What the emulation asks of the program around it.
class TRipEnvironment {
public:
    virtual ~TRipEnvironment() = default;
    // The connection's icon folder, else the global one ("" when neither is set).
    virtual std::string IconFolder() { return {}; }
    // A block transfer with the terminal's protocol number: a file to receive (or, for the
    // protocols that carry names, the folder), or the one file to send.
    virtual void StartTransfer(bool /*upload*/, int /*protocol*/, const std::string& /*path*/) {}
    virtual void ShowError(uint16_t /*stringId*/) {}
    virtual bool AskValue(const std::string& /*question*/, std::string& /*answer*/, int /*width*/,
                          bool /*emptyAllowed*/) {
        return false;
    }
    virtual int AskPick(const std::string& /*question*/, const std::vector<std::string>& /*labels*/,
                        bool /*noCancel*/) {
        return -1;
    }
    virtual void PointerPosition(int& x, int& y) { x = y = 0; }
    virtual unsigned MouseButtons() { return 0; }
    // While set the pump feeds no received data to the terminal.
    virtual void SetHold(bool /*held*/) {}
    virtual void RecordClick(int /*x*/, int /*y*/) {}
    virtual std::string ConnectionKey() { return {}; }
    virtual void PlaySoundEvent(int /*event*/) {}
    // The block caret: shown at x, y (picture pixels) with that size, or hidden.
    virtual void ShowCaret(bool /*shown*/, int /*x*/, int /*y*/, int /*w*/, int /*h*/) {}
    // A scroll bar of the terminal window moved (code and thumb position as WM_HSCROLL):
    // the picture moves inside a client smaller than it.
    virtual void Scroll(bool /*vertical*/, int /*code*/, int /*pos*/) {}
    // The canvas has a dirty rectangle, or the colour table changed.
    virtual void PictureChanged() {}
    virtual void PaletteChanged() {}
    // The picture through its colour table for the system clipboard.
    virtual void PutPictureOnClipboard(const TRipCanvas& /*canvas*/) {}
    // Writes the picture as a BMP file; without a name the window asks for one. False
    // when nothing was written (the window has said why).
    virtual bool TrapScreen(const TRipCanvas& /*canvas*/, const char* /*fileName*/) {
        return false;
    }
};

// Text in the RIPscrip fonts.
class TRipFontEngine {
public:
    virtual ~TRipFontEngine() = default;
    virtual void Measure(std::string_view text, const TRipLabelFont& font, int& width,
                         int& height) = 0;
    // Horizontal text with its top left at x, y; vertical text reads upward from x, y,
    // its first character at the bottom.
    virtual void Draw(TRipCanvas& canvas, std::string_view text, const TRipLabelFont& font, int x,
                      int y, uint8_t colour, TRipRop rop) = 0;
    // Whether fonts above 0 are TrueType substitutes (texts then go out in ANSI).
    virtual bool TrueType() { return false; }
    // Whether this font draws in a host face (its texts are converted to ANSI): the
    // substitute asked for, or standing in for a stroke font that did not load.
    virtual bool HostFace(const TRipLabelFont& font) { return TrueType() && font.font > 0; }
};
// The program's fonts (rip_fonts): stroke fonts, the scaled raster face and the TrueType
// substitutes.
TRipFontEngine& ProgramFontEngine();
// The raster face (font 0) whatever font is asked for, at the size asked (small fixed texts
// such as the missing icon's box).
TRipFontEngine& RasterFontEngine();

// Icon files inside the icon folder (names are bare file names).
class TRipIconStore {
public:
    virtual ~TRipIconStore() = default;
    virtual std::shared_ptr<const TRipImage> Load(const std::string& folder,
                                                  const std::string& name) = 0;
    // Whole or nothing; false when not written.
    virtual bool Save(const std::string& folder, const std::string& name,
                      const TRipImage& image) = 0;
    // Where an icon did not load.
    virtual void DrawNotFound(TRipCanvas& /*canvas*/, int /*x*/, int /*y*/) {}
};

// Installs TRipEmulation as the maker of emulation 12 (CreateEmulation).
void InstallRipEmulation();

class TRipEmulation : public TEmulation, public TRipTextHost, public TRipFieldHost {
public:
    static constexpr int kMaxText = 1024;
    static constexpr int kMaxSceneDepth = 8;
    // The reply to CSI !.
    static constexpr std::string_view kQueryReply = "RIPSCRIP015440";

    // Parser states.
    enum : int16_t {
        kInText = 0,
        kLineStart = 1,
        kBang = 2,
        kBetween = 3,
        kCommand = 4,
        kParams = 5,
        kText = 6,
        kPoints = 7,
        kAfterCr = 8,
    };

    explicit TRipEmulation(TEmulationView* view = nullptr);
    ~TRipEmulation() override;

    // The program's side; nullptr restores the headless defaults.
    void SetEnvironment(TRipEnvironment* environment);
    void SetFontEngine(TRipFontEngine* fonts);
    void SetIconStore(TRipIconStore* icons);

    TRipCanvas& Canvas() override { return canvas_; }
    const TRipCanvas& Picture() const { return canvas_; }
    const std::array<uint8_t, 16>& Palette() const { return canvas_.Palette(); }
    TRipTextLayer& TextLayer() { return text_; }
    TRipMouseFields& Fields() { return fields_; }
    int16_t ParserState() const { return state_; }
    bool RipEnabled() const { return ripFlag_; }
    int KeyMode() const { return keyMode_; }
    uint8_t DrawingColour() const { return colour_; }
    uint8_t WriteMode() const { return writeMode_; }
    const std::optional<TXYBitmap>& Clipboard() const { return clipboard_; }
    // Whether a received command is being run (its dialogs must not let the pump feed the
    // parser again; bytes that arrive meanwhile wait for it to end).
    bool Busy() const { return busy_ > 0; }
    // Expires with the emulation: a window that runs loops on its behalf checks it.
    std::weak_ptr<int> AliveToken() const { return alive_; }

    // --- The mouse over the picture (picture pixels) -------------------------------------
    // True when a field was hit and the press is tracked until ButtonUp.
    bool ButtonDown(int x, int y);
    void ButtonMove(int x, int y);
    void ButtonUp(int x, int y);
    // Focus for the caret.
    void SetFocus(bool focus);

    // --- TEmulation ------------------------------------------------------------------------
    const char* StreamableName() const override { return "TRipEmulation"; }
    void Reset() override;
    bool HasScrollback() override { return false; }
    int SetScrollbackMode(bool) override { return 0; }
    void Update(bool followCursor) override;
    void SetScreenSize(int columns, int rows, bool clear, int attr) override;
    bool SendByte(uint8_t byte) override;
    bool KeyDown(uint16_t virtualKey, uint16_t keyFlags) override;
    void SyncCaret() override;
    int GetCursorCol() override { return text_.Column(); }
    int GetCursorRow() override { return text_.Row(); }
    void ClearScreen() override;
    void SetForeground(int colour) override;
    void SetBackground(int colour) override;
    void GotoXY(int col, int row) override;
    void TrapScreen(const char* fileName) override;
    void ScreenToClipboard() override;
    void MouseClick(int x, int y) override;
    uint16_t GetCellAttribute(int, int) override { return 0; }
    uint8_t GetCellChar(int, int) override { return 0; }
    int GetRows() override { return text_.Rows(); }
    std::string GetLineText(int) override { return {}; }
    std::string GetSelectedText(std::string_view) override { return {}; }
    std::string GetScreenText(std::string_view) override { return {}; }
    std::string GetScrollbackText(std::string_view) override { return {}; }
    int GetColumns() override { return text_.Columns(); }
    void HScroll(int code, int pos) override { env_->Scroll(false, code, pos); }
    bool HasSelection() override { return false; }
    void SetFont(const TLogFontRecord&, bool) override {}
    void VScroll(int code, int pos) override { env_->Scroll(true, code, pos); }
    void Interpret(uint8_t byte) override;
    void AfterChar() override;
    // While a command runs (its dialog is up) the emulation must outlive the switch.
    bool Retire() override;
    static constexpr uint16_t DefaultAttribute() { return 7; }

    // --- TRipTextHost ----------------------------------------------------------------------
    void SendToHost(std::string_view bytes) override;
    void CaptureChar(uint8_t ch) override;
    void Beep() override;
    void PrintableShown() override;
    void ResetEmulation() override { Reset(); }
    void PlayMusic(std::string_view music) override;
    void SetLocalEcho(bool on) override;
    bool DoorwayMode() override;
    void SetDoorwayMode(bool on) override;

    // --- TRipFieldHost ---------------------------------------------------------------------
    void ShowError(uint16_t stringId) override;
    bool AskValue(const std::string& question, std::string& answer, int width,
                  bool emptyAllowed) override;
    int AskPick(const std::string& question, const std::vector<std::string>& labels,
                bool noCancel) override;
    void MeasureLabel(std::string_view text, const TRipLabelFont& font, int& width,
                      int& height) override;
    void DrawLabel(std::string_view text, const TRipLabelFont& font, int x, int y,
                   uint8_t colour) override;
    TRipLabelFont CurrentFont() override { return font_; }
    bool TrueTypeFonts() override;
    std::shared_ptr<const TRipImage> LoadIcon(const std::string& name) override;
    void FullReset() override;
    TRipRect TextWindowPixels() override { return text_.PixelRect(); }
    void SetHold(bool held) override;
    void RecordClick(int x, int y) override;
    std::string ConnectionKey() override;
    void PlaySoundEvent(int event) override;
    bool CursorShown() override { return caretWanted_; }
    void SetCursorShown(bool shown) override;
    TRipTextWindowState TextWindow() override;
    TRipRect TextWindowCells() override;
    int CellWidth() override;
    int CellHeight() override;
    void DefineTextWindow(int x0, int y0, int x1, int y1, bool wrap, int size,
                          bool forced) override;
    void RestoreTextWindow(const TRipTextWindowState& state) override;
    void ClearTextWindow() override;
    void SetKeyMode(int mode) override { keyMode_ = mode ? 1 : 0; }
    int FontNumber() override { return font_.font; }
    void PointerPosition(int& x, int& y) override;
    unsigned MouseButtons() override;
    std::optional<TXYBitmap> ClipboardImage() override { return clipboard_; }
    void SetClipboardImage(std::optional<TXYBitmap> image) override {
        clipboard_ = std::move(image);
    }

protected:
    // The text layer reads the settings handed in since the last block.
    void BeginReceivedBlock() override { text_.SetOptions(options_); }

private:
    using THandler = void (TRipEmulation::*)();
    struct TCommand {
        const char* format = nullptr;
        THandler handler = nullptr;
    };
    using TCommandTable = std::array<TCommand, 128>;
    static const TCommandTable& RipCommandTable(int level);

    // The parser.
    void ProcessRipChar(uint8_t ch);
    bool RipEscapeFilter(uint8_t ch);
    void NextRipParameter(int index);
    void CallRipHandler(int16_t next);
    void ToTextLayer(uint8_t ch);
    void CommandLookup(uint8_t ch);
    void Drain();

    // Drawing state.
    void ApplyWriteMode(bool on);
    void ResetRipGraphics();
    void UpdatePen();
    void UpdateBrush();
    void Changed();
    // The current file-name parameter reduced to a bare name inside the icon folder; ""
    // when it names nothing there.
    std::string IconFolderFile(std::string_view name, std::string* folder) const;
    // Draws in the current font and write mode; the text's width.
    int DrawText(int x, int y, std::string_view text);
    void RegionLine(std::string_view line, bool justify);
    void PutClipboard(int x, int y, int mode);

    // Parameters.
    int32_t P(int i) const { return params_[size_t(i)]; }
    int16_t P16(int i) const { return int16_t(params_[size_t(i)]); }
    static bool InBounds(int32_t x, int32_t y) { return x >= 0 && x <= 640 && y >= 0 && y <= 350; }
    std::string_view TextArg() const { return {textArg_.data(), size_t(textLength_)}; }
    void ArcShape(int x, int y, int start, int end, int rx, int ry, int kind);

    // Level 0.
    void RipNothing() {}
    void RipReset();
    void RipLineStyle();
    void RipEraseEol();
    void RipTextXY();
    void RipArc();
    void RipBar();
    void RipCircle();
    void RipEraseView();
    void RipFill();
    void RipHome();
    void RipPieSlice();
    void RipLine();
    void RipOvalArc();
    void RipPolygon();
    void RipSetPalette();
    void RipRectangle();
    void RipFillStyle();
    void RipText();
    void RipWriteMode();
    void RipPixel();
    void RipFontStyle();
    void RipBezier();
    void RipOnePalette();
    void RipColour();
    void RipEraseWindow();
    void RipGotoXY();
    void RipOvalPieSlice();
    void RipPolyLine();
    void RipMove();
    void RipFilledOval();
    void RipFillPoly();
    void RipFillPattern();
    void RipViewPort();
    void RipTextWindow();
    // Level 1.
    void RipQuery();
    void RipButtonStyle();
    void RipGetImage();
    void RipDefine();
    void RipEndText();
    void RipFileQuery();
    void RipCopyRegion();
    void RipLoadIcon();
    void RipKillFields();
    void RipMouse();
    void RipPutImage();
    void RipReadScene();
    void RipBeginText();
    void RipButton();
    void RipWriteIcon();
    void RipRegionText();
    // Level 9.
    void RipTransfer();

    TRipCanvas canvas_;
    TRipTextLayer text_;
    TRipMouseFields fields_;
    TRipEnvironment defaultEnvironment_;
    TRipEnvironment* env_ = &defaultEnvironment_;
    TRipFontEngine* fonts_;
    TRipIconStore* icons_ = nullptr;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);

    // Parser.
    bool ripFlag_ = true;
    int keyMode_ = 0;
    int16_t state_ = kLineStart;
    int32_t level_ = 0;
    char letter_ = 0;
    const char* format_ = nullptr;
    THandler handler_ = nullptr;
    bool afterBackslash_ = false;
    bool escaped_ = false;
    int paramIndex_ = 0;
    int digitsLeft_ = 0;
    int textLength_ = 0;
    int pointCount_ = 0;
    int pointIndex_ = 0;
    std::array<int32_t, 16> params_{};
    std::array<char, kMaxText + 1> textArg_{};
    std::vector<int16_t> points_;
    int busy_ = 0;
    std::vector<uint8_t> deferred_;
    int sceneDepth_ = 0;

    // Drawing state.
    uint8_t colour_ = 15;
    uint8_t lineStyle_ = 0, thickness_ = 1;
    uint8_t fillStyle_ = 1, fillColour_ = 15;
    std::array<uint8_t, 8> userPattern_{};
    uint8_t writeMode_ = 0;
    TRipLabelFont font_;
    std::optional<TXYBitmap> clipboard_;

    // Region text.
    bool regionActive_ = false;
    TRipRect region_;
    int regionY_ = 0;
    std::string regionText_;

    // Caret.
    bool caretWanted_ = true;
    bool caretShown_ = false;
    bool focus_ = false;
};

} // namespace rip
