// "About ZevlinPro" (template 155): the version line and a picture in a shaded panel, with
// the little show Alt+I starts over the picture.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/dialog_base.h"
#include "platform/ui/dc.h"

// One bouncing ball: its centre, speed, spin and the countdown to cracking; after it bursts,
// its eight fragments in flight.
struct TAboutBall {
    struct TFragment {
        int16_t x, y, dx, dy;
    };
    int16_t x, y;      // centre, pixels in the picture
    int16_t dx, dy;    // pixels per step
    int16_t frame;     // spin frame, 0 to 35
    int16_t frameStep; // +1 or -1
    int16_t countdown; // > 0 whole, 0 ready to crack, < 0 steps since the burst
    int16_t cracked;
    TFragment fragments[8];
};
static_assert(sizeof(TAboutBall) == 80);
static_assert(offsetof(TAboutBall, countdown) == 12);
static_assert(offsetof(TAboutBall, fragments) == 16);

// The panel: the picture, 256 by 256 pixels, centred in the place of control 100.
class TAboutGroupBox : public TWindow {
public:
    static constexpr int kSpinFrames = 36;
    static constexpr UINT kTimerId = 5;

    TAboutGroupBox(TWindow* parent, int id, const TBitmap& picture);
    void SetupWindow() override;
    void CleanupWindow() override;
    void Paint(TDC& dc, bool erase, TRect& rect) override;
    const char* GetClassName() override { return "TAboutGroupBox"; }

    // Alt+I: the first starts the balls, each later one the credits from the bottom.
    void Start();
    void StartCredits() { creditsPosition_ = 0; }
    // One step of the timer.
    void EvTimer(UINT timerId);

    bool Running() const { return running_ != 0; }
    int FramesToPrepare() const { return framesToPrepare_; }
    int CreditsPosition() const { return creditsPosition_; }
    int WalkerPosition() const { return walkerPosition_; }
    TAboutBall& Ball(int i) { return balls_[i]; }
    // The last frame drawn (the still picture before the show starts).
    const TBitmap& Frame() const { return running_ ? work_ : picture_; }
    const TBitmap& SpinStrip() const { return spin_; }
    const TBitmap& FragmentStrip() const { return fragments_; }
    const TBitmap& WalkerStrip() const { return walker_; }
    static const std::vector<const char*>& CreditLines();
    // Values 0 to 32767, as the runtime's generator gives them.
    int Rand();
    void Seed(uint32_t seed) { seed_ = seed; }

private:
    void InitBall(TAboutBall& b);
    void PrepareSpinFrame(int n);
    void StepBall(TDC& dc, TAboutBall& b);
    void DrawCredits(TDC& dc);
    // The 16-colour index (0 to 15) of a pixel of the 16-colour sprite pictures.
    static int ColourIndex(TColorRef c);

    const TBitmap& picture_;
    std::vector<TColorRef> ballPixels_; // resource 153, 32 by 32
    std::vector<uint8_t> ballShape_;    // 1 where the ball picture is not clear grey
    std::vector<uint8_t> fragmentMap_;  // resource 154, 32 by 32, values 0 to 8
    TBitmap walker_;                    // 9 frames: images in rows 0-31, masks in 32-63
    TBitmap spin_;                      // 36 frames of 46 by 46: masks, images, crack masks
    TBitmap fragments_;                 // 8 frames of 32 by 32: masks, images
    TBitmap work_;                      // the frame being drawn
    int16_t framesToPrepare_ = kSpinFrames;
    int16_t running_ = 0;
    int16_t creditsPosition_ = -1;
    int16_t walkerPosition_ = -1;
    TAboutBall balls_[3] = {};
    uint32_t seed_ = 1;

    DECLARE_RESPONSE_TABLE(TAboutGroupBox);
};

class TAboutDialog : public TCenterDialog {
public:
    explicit TAboutDialog(TWindow* parent);
    void SetupWindow() override;
    void CleanupWindow() override;
    LRESULT EvSetFocus(WPARAM, LPARAM);
    // The picture resource the display calls for: 146 with more than 7 bits of colour per
    // pixel, else 145.
    static uint16_t PictureFor(int bitsPerPixel);
    TAboutGroupBox* Panel() const { return panel_; }

    void EvSysCommand(UINT cmd, LPARAM lParam);
    LRESULT EvSysChar(WPARAM ch, LPARAM keyData);
    LRESULT EvQueryNewPalette(WPARAM, LPARAM);
    LRESULT EvPaletteChanged(WPARAM, LPARAM);

private:
    TBitmap picture_;
    TAboutGroupBox* panel_ = nullptr;

    DECLARE_RESPONSE_TABLE(TAboutDialog);
};
