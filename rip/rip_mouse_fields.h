// RIPscrip mouse fields and buttons: the click areas and drawn buttons a host defines, the
// current button style, the 36 group strings the buttons' commands fill, the two commands
// for clicks outside every field, and how clicks, drags and typed keys choose them. What a
// field needs of the emulation (fonts for labels, icons for faces, the dialogs, the line)
// is TRipFieldHost, which the emulation implements.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rip/rip_text_variables.h"

namespace rip {

// Flags of the button style.
enum : uint16_t {
    kRipStyleClipboardFace = 0x0001,
    kRipStyleInvert = 0x0002,
    kRipStyleReset = 0x0004,
    kRipStyleChisel = 0x0008,
    kRipStyleRecessed = 0x0010,
    kRipStyleShadow = 0x0020,
    kRipStyleStamp = 0x0040,
    kRipStyleIconFace = 0x0080,
    kRipStylePlainFace = 0x0100,
    kRipStyleBevel = 0x0200,
    kRipStyleClickable = 0x0400,
    kRipStyleUnderlineHotKey = 0x0800,
    kRipStyleHotIcon = 0x1000,
    kRipStyleRadio = 0x4000,
    kRipStyleSunken = 0x8000,
};
// Flags 2 of the button style.
enum : uint16_t {
    kRipStyle2Checkbox = 0x0001,
    kRipStyle2HotKeyColour = 0x0002,
    kRipStyle2LabelLeft = 0x0008,
    kRipStyle2LabelRight = 0x0010,
};

// The current button style (level-1 "B"), copied into each button.
struct TRipButtonStyle {
    int16_t width = 0, height = 0;
    int16_t orientation = 0; // label 0 above, 1 left, 2 centre, 3 right, 4 below
    uint16_t flags = 0;
    int16_t bevel = 0;
    int16_t labelColour = 0, shadowColour = 0, brightColour = 0, darkColour = 0;
    int16_t surfaceColour = 0;
    int16_t group = 0; // 0-35
    uint16_t flags2 = 0;
    int16_t underlineColour = 0, cornerColour = 0;
};

struct TRipLabelFont {
    int font = 0, direction = 0, size = 1;
};

// Why a host command goes out: the user's click or key, or on its own (a query, a button
// selected at creation, a scene). A value typed for another connection goes out on its own
// only after the user is asked.
enum class TRipSendCause { User, Automatic };

// What the fields ask of the emulation, beyond what the text variables do.
class TRipFieldHost : public TRipTextVariableHost {
public:
    // Queued for the host without caret translation.
    virtual void SendToHost(std::string_view text) = 0;
    // A message of that string number, caption 502 "Error".
    virtual void ShowError(uint16_t stringId) = 0;
    // The define dialog: the answer starts as given and is at most width characters; false
    // when the user cancelled.
    virtual bool AskValue(const std::string& question, std::string& answer, int width,
                          bool emptyAllowed) = 0;
    // The pick dialog: the chosen label's index, or -1 when cancelled.
    virtual int AskPick(const std::string& question, const std::vector<std::string>& labels,
                        bool noCancel) = 0;
    // Label text in a font (its pixel width and height), and drawn at its top left.
    virtual void MeasureLabel(std::string_view text, const TRipLabelFont& font, int& width,
                              int& height) = 0;
    virtual void DrawLabel(std::string_view text, const TRipLabelFont& font, int x, int y,
                           uint8_t colour) = 0;
    virtual TRipLabelFont CurrentFont() = 0;
    // Whether texts in fonts above 0 are drawn by TrueType substitutes (then in ANSI).
    virtual bool TrueTypeFonts() = 0;
    // An icon file's picture (the name is a bare file name), nullptr when it does not load.
    virtual std::shared_ptr<const TRipImage> LoadIcon(const std::string& name) = 0;
    // The full reset of the "*" command.
    virtual void FullReset() = 0;
    // The text window in pixels, inclusive (empty when none).
    virtual TRipRect TextWindowPixels() = 0;
    // While set the pump feeds no received data to the emulation.
    virtual void SetHold(bool held) = 0;
    // A click the recorder writes (its WAITFOR line, then MOUSECLICK x, y).
    virtual void RecordClick(int x, int y) = 0;
    // The phonebook entry of the current connection ("" when none), kept with typed values.
    virtual std::string ConnectionKey() = 0;
};

// Right and bottom exclusive.
struct TRipBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    TRipRect Inclusive() const { return {x0, y0, x1 - 1, y1 - 1}; }
};

// A mouse field: a click area that sends its command.
class TRipMouseRegion {
public:
    TRipMouseRegion(const TRipBox& box, bool invert, bool reset, std::string command)
        : box(box), invert(invert), reset(reset), command(std::move(command)) {}
    virtual ~TRipMouseRegion() = default;

    virtual std::unique_ptr<TRipMouseRegion> Clone() const;
    virtual void Draw(TRipMouseFields& fields, bool pressed);
    virtual void Click(TRipMouseFields& fields);
    virtual void SelectInGroup(TRipMouseFields&, const TRipMouseRegion*) {}
    virtual bool HitTest(int x, int y) const;
    virtual bool MatchesKey(uint8_t) const { return false; }
    virtual bool IsRadio() const { return false; }
    virtual bool IsCheckbox() const { return false; }
    virtual bool InGroup(int) const { return false; }
    virtual bool IsSelected() const { return false; }

    TRipBox box;
    bool invert;
    bool reset;
    std::string command;
};

class TRipButton : public TRipMouseRegion {
public:
    TRipButton(const TRipButtonStyle& style, const TRipBox& box, uint8_t hotKey,
               uint16_t buttonFlags, std::string label, std::string command,
               const TRipLabelFont& font);

    std::unique_ptr<TRipMouseRegion> Clone() const override;
    void Draw(TRipMouseFields& fields, bool pressed) override;
    void Click(TRipMouseFields& fields) override;
    void SelectInGroup(TRipMouseFields& fields, const TRipMouseRegion* clicked) override;
    bool HitTest(int x, int y) const override;
    bool MatchesKey(uint8_t key) const override;
    bool IsRadio() const override { return style.flags & kRipStyleRadio; }
    bool IsCheckbox() const override { return style.flags2 & kRipStyle2Checkbox; }
    bool InGroup(int group) const override { return style.group == group; }
    bool IsSelected() const override { return selected; }

    std::string value; // the tagged text it last sent (checkbox groups)
    TRipButtonStyle style;
    TRipBox face;
    std::string label;
    uint8_t hotKey;       // 255: any key
    uint16_t buttonFlags; // bit 0 selected at creation, bit 1 default (Enter)
    bool selected;
    std::shared_ptr<const TRipImage> normalImage, pressedImage; // shared: never changed
    TRipLabelFont font;
    bool drawnOnce = false;

private:
    void DrawLabel(TRipFieldHost& host, const TRipBox& f);
};

// The emulation's field part: the bag of fields and buttons in creation order (the first
// that matches wins), the button style, the group strings, the click commands, the hot-key
// switch, the press in progress and what the text variables keep.
class TRipMouseFields {
public:
    static constexpr int kGroups = 36;

    explicit TRipMouseFields(TRipFieldHost& host) : host_(host) {}
    TRipFieldHost& Host() { return host_; }

    // Level-1 "M": the rectangle x0, y0 to x1 + 1, y1 + 1.
    void AddField(int x0, int y0, int x1, int y1, bool invert, bool reset, std::string command);
    // Level-1 "U": text is icon name, label and command split at "<>"; the button is drawn
    // and added.
    void AddButton(int x0, int y0, int x1, int y1, uint8_t hotKey, uint16_t buttonFlags,
                   std::string_view text);
    TRipButtonStyle& Style() { return style_; }

    // The emulation's reset: fields, groups and click commands emptied, hot keys on.
    void Reset();
    // Deletes every field and button (level-1 "K", $MKILL$).
    void DeleteAll();
    const std::vector<std::unique_ptr<TRipMouseRegion>>& Regions() const { return regions_; }
    void Append(std::unique_ptr<TRipMouseRegion> region);
    bool Contains(const TRipMouseRegion* region) const;
    // Counts deletions, so that a command can tell that the region it runs for may be gone.
    uint32_t Deletions() const { return deletions_; }

    std::string& Group(int g) { return groups_[size_t(g)]; }
    std::string& GraphicsClickCommand() { return graphicsClick_; }
    std::string& TextClickCommand() { return textClick_; }
    bool HotKeys() const { return hotKeys_; }
    void SetHotKeys(bool on) { hotKeys_ = on; }
    TRipSavedState& Saved() { return saved_; }

    // TEmulation::MouseClick: the first field hit is clicked (a full reset after it when
    // it asks for one); elsewhere the click command of the place.
    void MouseClick(int x, int y);
    // A typed character: true when a button took it (it is then not sent).
    bool HotKey(uint8_t ch);

    // The mouse button over the picture. Press: true when a field is hit (the press is
    // then tracked until Release; the pump is held meanwhile); false: the press was a plain
    // click, already handled.
    bool Press(int x, int y);
    void Drag(int x, int y);
    void Release(int x, int y);
    // The press ends without a click (the window lost the mouse): the field is drawn as it
    // was and the pump runs again.
    void CancelPress();
    bool Pressing() const { return press_.active; }

private:
    void PlainClick(int x, int y);

    TRipFieldHost& host_;
    std::vector<std::unique_ptr<TRipMouseRegion>> regions_;
    TRipButtonStyle style_;
    std::array<std::string, kGroups> groups_;
    std::string graphicsClick_, textClick_;
    bool hotKeys_ = true;
    uint32_t deletions_ = 0;
    TRipSavedState saved_;
    struct PressState {
        bool active = false;
        bool inside = false;
        int x = 0, y = 0;
        TRipMouseRegion* region = nullptr;
        uint32_t deletions = 0;
    } press_;
};

// The hot icon's name: the extension replaced by "HIC", or ".HIC" appended.
std::string RipHotIconName(std::string_view iconName);

} // namespace rip
