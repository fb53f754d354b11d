#include "app/about_dialog.h"

#include "app/palette_host.h"

#include <algorithm>
#include <cmath>
#include <ctime>

namespace {
constexpr int kPanel = 100;
constexpr int kVersion = 104;
constexpr int kPictureSize = 256;
// The colour depth of the displays the program runs on: always true colour, so there is
// no palette to select or realise and a repaint shows the right colours.
constexpr int kDisplayBits = 24;
// The keyboard-menu system command; its lParam is the letter pressed with Alt.
constexpr UINT kScKeyMenu = 0xF100;

constexpr uint16_t kBallResource = 153;
constexpr int kBallSize = 32;
constexpr uint16_t kFragmentMapResource = 154;
constexpr uint16_t kWalkerResource = 999;
constexpr int kWalkerFrames = 9;
// A 32-pixel square turned by 45 degrees is about 45.3 pixels across, so a cell of 46 has room for
// the ball at each angle.
constexpr int kSpinSize = 46;
constexpr int kFragments = 8;

constexpr TColorRef kBlack = RGB(0, 0, 0);
constexpr TColorRef kWhite = RGB(255, 255, 255);
// Grey is the clear colour of the sprite pictures: outside their shapes the masks stay
// white and the images black, so the picture behind shows there.
constexpr TColorRef kSpriteClear = RGB(128, 128, 128);
constexpr int kClearIndex = 8; // grey among the 16 colours
} // namespace

// ---------------------------------------------------------------------------------------
// The panel

// clang-format off
DEFINE_RESPONSE_TABLE1(TAboutGroupBox, TWindow)
    EV_WM_TIMER,
END_RESPONSE_TABLE;
// clang-format on

const std::vector<const char*>& TAboutGroupBox::CreditLines() {
    static const std::vector<const char*> lines = {
        "ZevlinPro",
        "Version 1.01",
        "",
        "Terminal emulations",
        "File transfers",
        "Phonebook and dialer",
        "Scripts",
        "Fax",
        "",
        "Thank you for calling.",
    };
    return lines;
}

// The multiplication wraps modulo 2^32, which is well defined for unsigned numbers. The result
// comes from bits 16 to 30, because the low bits of such a generator repeat after short periods.
// Callers scale it as Rand() * n / 32768, which gives 0 to n - 1.
int TAboutGroupBox::Rand() {
    seed_ = seed_ * 1103515245u + 12345u;
    return int((seed_ >> 16) & 0x7FFF);
}

// Finds the nearest of the 16 colours by squared RGB distance, so a slightly different shade still
// gets an index. The strict comparison keeps the lower index on a tie.
int TAboutGroupBox::ColourIndex(TColorRef c) {
    // The 16 colours sit at the first and last eight entries of the system palette.
    int r, g, b;
    ColorToRgb(c, r, g, b);
    int best = 0;
    long bestDist = -1;
    for (int i = 0; i < 16; ++i) {
        int pr, pg, pb;
        // Indices 0 to 7 stand for themselves and 8 to 15 become 12 to 19; the entries 8 to 11
        // between them are passed over.
        ColorToRgb(DefaultPaletteColor(i < 8 ? i : i + 4), pr, pg, pb);
        const long d = long(r - pr) * (r - pr) + long(g - pg) * (g - pg) + long(b - pb) * (b - pb);
        if (bestDist < 0 || d < bestDist)
            best = i, bestDist = d;
    }
    return best;
}

TAboutGroupBox::TAboutGroupBox(TWindow* parent, int id, const TBitmap& picture)
    : TWindow(parent), picture_(picture), walker_(kWalkerFrames * 32, 64),
      spin_(kSpinFrames * kSpinSize, 3 * kSpinSize), fragments_(kFragments * 32, 64),
      work_(std::max(picture.Width(), 1), std::max(picture.Height(), 1)) {
    Attr.Id = id;
    Attr.Style = WS_CHILD | WS_VISIBLE;

    // The seed has to be set before InitBall, which draws its random numbers from it.
    seed_ = uint32_t(std::time(nullptr));
    for (TAboutBall& b : balls_)
        InitBall(b);

    // The ball and its pieces, as colour indices of the 16-colour pictures.
    const TBitmap ball = TBitmap::FromResource(kBallResource);
    const TBitmap map = TBitmap::FromResource(kFragmentMapResource);
    ballPixels_.assign(kBallSize * kBallSize, kBlack);
    ballShape_.assign(kBallSize * kBallSize, 0);
    fragmentMap_.assign(kBallSize * kBallSize, 0);
    // A picture of another size is ignored. The shape then stays all 0, and neither the spin
    // frames nor the fragments get a single pixel.
    if (ball.Width() == kBallSize && ball.Height() == kBallSize) {
        const std::vector<TColorRef> px = ball.Pixels();
        for (size_t i = 0; i < px.size(); ++i) {
            const int c = ColourIndex(px[i]);
            ballPixels_[i] = DefaultPaletteColor(c < 8 ? c : c + 4);
            ballShape_[i] = c != kClearIndex;
        }
    }
    if (map.Width() == kBallSize && map.Height() == kBallSize) {
        const std::vector<TColorRef> px = map.Pixels();
        for (size_t i = 0; i < px.size(); ++i)
            fragmentMap_[i] = uint8_t(ColourIndex(px[i]));
    }

    {
        // White in a mask keeps the background under AND, and black in an image keeps it under OR.
        // A cell that is not filled yet therefore draws nothing.
        TMemoryDC dc(spin_);
        const int w = spin_.Width();
        dc.FillRect(TRect(0, 0, w, kSpinSize), kWhite);
        dc.FillRect(TRect(0, kSpinSize, w, 2 * kSpinSize), kBlack);
        dc.FillRect(TRect(0, 2 * kSpinSize, w, 3 * kSpinSize), kWhite);
    }
    {
        TMemoryDC dc(fragments_);
        dc.FillRect(TRect(0, 0, fragments_.Width(), 32), kWhite);
        dc.FillRect(TRect(0, 32, fragments_.Width(), 64), kBlack);
        // Deals the ball's pixels out to eight cells by their map value: value 3 goes to the cell
        // that starts at x = 64. Pixels with value 0 belong to no fragment; PrepareSpinFrame uses
        // them as the crack lines.
        for (int f = 1; f <= kFragments; ++f) {
            for (int y = 0; y < kBallSize; ++y) {
                for (int x = 0; x < kBallSize; ++x) {
                    if (fragmentMap_[y * kBallSize + x] != f || !ballShape_[y * kBallSize + x])
                        continue;
                    dc.SetPixel(32 * (f - 1) + x, y, kBlack);
                    dc.SetPixel(32 * (f - 1) + x, 32 + y, ballPixels_[y * kBallSize + x]);
                }
            }
        }
    }
    {
        const TBitmap strip = TBitmap::FromResource(kWalkerResource);
        TMemoryDC dc(walker_);
        // In this strip the images lie above the masks, the reverse of the other two, and EvTimer
        // picks its source rows to match.
        dc.FillRect(TRect(0, 0, walker_.Width(), 32), kBlack);
        dc.FillRect(TRect(0, 32, walker_.Width(), 64), kWhite);
        if (strip.Width() == walker_.Width() && strip.Height() == 32) {
            const std::vector<TColorRef> px = strip.Pixels();
            for (int y = 0; y < 32; ++y) {
                for (int x = 0; x < strip.Width(); ++x) {
                    const TColorRef c = px[size_t(y) * strip.Width() + x];
                    if (c == kSpriteClear)
                        continue;
                    dc.SetPixel(x, y, c);
                    dc.SetPixel(x, 32 + y, kBlack);
                }
            }
        }
    }
}

void TAboutGroupBox::SetupWindow() {
    TWindow::SetupWindow();
    SetTimer(kTimerId, 10);
}

void TAboutGroupBox::CleanupWindow() {
    KillTimer(kTimerId);
    TWindow::CleanupWindow();
}

// Gives a ball a fresh random start, both at construction and after a burst. In a picture 256
// pixels wide x falls in 25 to 230, since 32767 * 206 / 32768 is 205. Speeds run from -4 to 4, and
// the countdown of 1 to 400 ticks holds off the first crack.
void TAboutGroupBox::InitBall(TAboutBall& b) {
    const int w = picture_.Width(), h = picture_.Height();
    b.x = int16_t(Rand() * (w - 50) / 32768 + 25);
    b.y = int16_t(Rand() * (h - 50) / 32768 + 25);
    b.dx = int16_t(Rand() * 9 / 32768 - 4);
    b.dy = int16_t(Rand() * 9 / 32768 - 4);
    b.frame = int16_t(Rand() * kSpinFrames / 32768);
    b.frameStep = Rand() < 16384 ? 1 : -1;
    b.countdown = int16_t(Rand() * 400 / 32768 + 1);
    b.cracked = 0;
}

void TAboutGroupBox::Start() {
    running_ = 1;
}

// Draws the ball turned by 10 * n degrees into cell n of all three rows. It goes through the
// target pixels and looks up the source pixel of each, so the turned ball has no holes, as it
// could have if source pixels were sent to rounded targets.
void TAboutGroupBox::PrepareSpinFrame(int n) {
    const double a = 10.0 * n * M_PI / 180.0;
    const long c = std::lround(500.0 * std::cos(a)), s = std::lround(500.0 * std::sin(a));
    TMemoryDC dc(spin_);
    for (int i = -23; i <= 21; ++i) {
        for (int j = -23; j <= 21; ++j) {
            // Sine and cosine are scaled by 500 to keep this in whole numbers. For n = 0 the
            // offsets (j, i) = (-16, -16) give source pixel (0, 0); for n = 9 the same offsets
            // give (32, 0), which is outside and skipped.
            const long x = (c * j) / 500 - (s * i) / 500 + 16;
            const long y = (s * j) / 500 + (c * i) / 500 + 16;
            if (x < 0 || x >= kBallSize || y < 0 || y >= kBallSize)
                continue;
            const int px = kSpinSize * n + j + 23;
            const size_t at = size_t(y) * kBallSize + size_t(x);
            if (!ballShape_[at])
                continue;
            // The offset 23 centres the ball in its cell; 69 and 115 are the same row one and two
            // cells of 46 further down.
            dc.SetPixel(px, i + 23, kBlack);
            dc.SetPixel(px, i + 69, ballPixels_[at]);
            if (fragmentMap_[at] == 0)
                dc.SetPixel(px, i + 115, kBlack);
        }
    }
}

void TAboutGroupBox::DrawCredits(TDC& dc) {
    const int w = picture_.Width(), h = picture_.Height();
    const auto& lines = CreditLines();
    const int th = dc.GetTextMetrics().tmHeight;
    const int p = creditsPosition_;
    dc.SetBkMode(TRANSPARENT);
    for (size_t k = 0; k < lines.size(); ++k) {
        // At position 0 the first line starts at the lower edge, just out of sight, and each tick
        // lifts the text by one pixel.
        const int top = h - p + int(k) * th;
        const int x = (w - dc.GetTextExtent(lines[k]).cx) / 2;
        dc.SetTextColor(kBlack);
        dc.TextOut(x + 1, top + 1, lines[k]);
        dc.SetTextColor(kWhite);
        dc.TextOut(x, top, lines[k]);
    }
    // Once the first line has moved above the upper edge the walker is sent off, unless one is
    // still on its way.
    if (h - p < 0 && walkerPosition_ < 0)
        walkerPosition_ = int16_t(w + 32);
    // The credits end when the bottom of the last line reaches the upper edge. With 10 lines of 16
    // pixels and a height of 256 that is position 416.
    if (h - p + int(lines.size()) * th <= 0)
        creditsPosition_ = -1;
    else
        ++creditsPosition_;
}

// Draws the ball where it stands and then moves it, so a change made here shows on the next tick.
// The countdown selects the phase: positive or 0 is a whole or cracked ball, negative a burst one.
void TAboutGroupBox::StepBall(TDC& dc, TAboutBall& b) {
    const int w = picture_.Width(), h = picture_.Height();
    if (b.countdown < 0) {
        // The burst sets -1 and the fragments are drawn for the values -1 to -30, which is 30
        // ticks. At -31 the ball starts anew, and that tick draws nothing of it.
        if (b.countdown < -30) {
            InitBall(b);
            return;
        }
        --b.countdown;
        for (int k = 0; k < kFragments; ++k) {
            TAboutBall::TFragment& f = b.fragments[k];
            dc.BitBlt(f.x - 23, f.y - 23, 32, 32, fragments_, 32 * k, 0, SRCAND);
            dc.BitBlt(f.x - 23, f.y - 23, 32, 32, fragments_, 32 * k, 32, SRCPAINT);
            f.x = int16_t(f.x + f.dx);
            f.y = int16_t(f.y + f.dy);
            // Gravity: the downward speed grows by one each tick, as it does for the whole ball.
            ++f.dy;
        }
        return;
    }
    const int sx = kSpinSize * b.frame;
    dc.BitBlt(b.x - 23, b.y - 23, kSpinSize, kSpinSize, spin_, sx, 0, SRCAND);
    dc.BitBlt(b.x - 23, b.y - 23, kSpinSize, kSpinSize, spin_, sx, kSpinSize, SRCPAINT);
    // The crack mask comes last because it has to blacken the lines in the image just drawn.
    if (b.cracked)
        dc.BitBlt(b.x - 23, b.y - 23, kSpinSize, kSpinSize, spin_, sx, 2 * kSpinSize, SRCAND);
    if (b.countdown > 0)
        --b.countdown;
    b.x = int16_t(b.x + b.dx);
    b.y = int16_t(b.y + b.dy);
    if (b.x < 20 || b.x >= w - 20)
        b.dx = int16_t(-b.dx);
    // Between the edges gravity acts; at an edge the vertical speed turns round instead.
    if (b.y > 19 && b.y < h - 20) {
        ++b.dy;
    } else {
        b.dy = int16_t(-b.dy);
        // Damage happens on the floor and only after the countdown has run out. The first such
        // bounce cracks the ball, the next one bursts it.
        if (b.y >= h - 20 && b.countdown == 0) {
            if (b.cracked) {
                for (TAboutBall::TFragment& f : b.fragments) {
                    f.x = b.x;
                    f.y = b.y;
                    // The fragments keep the ball's sideways speed, spread by -4 to 4, and all fly
                    // upwards at first, with a vertical speed of -14 to -5.
                    f.dx = int16_t(Rand() * 9 / 32768 + b.dx - 4);
                    f.dy = int16_t(-(Rand() * 10 / 32768) - 5);
                }
                b.countdown = -1;
            } else {
                b.cracked = 1;
            }
        }
    }
    b.frame = int16_t(b.frame + b.frameStep);
    if (b.frame >= kSpinFrames)
        b.frame = 0;
    else if (b.frame < 0)
        b.frame = kSpinFrames - 1;
}

void TAboutGroupBox::EvTimer(UINT timerId) {
    if (timerId != kTimerId)
        return;
    // The frames are built from 35 down to 0. If the show is started during these 36 ticks, its
    // first step waits until all frames are there.
    if (framesToPrepare_ > 0) {
        // One spin frame per tick keeps the box quick to open.
        PrepareSpinFrame(--framesToPrepare_);
        return;
    }
    if (!running_)
        return;
    {
        // The drawing order decides what covers what: balls pass over the credits and the walker
        // passes over both.
        TMemoryDC dc(work_);
        dc.DrawBitmap(0, 0, picture_);
        if (creditsPosition_ >= 0)
            DrawCredits(dc);
        for (TAboutBall& b : balls_)
            StepBall(dc, b);
        if (walkerPosition_ >= 0) {
            // The position counts down while the frame counts up: 287 gives frame 0, 286 gives
            // frame 1. In a picture 256 pixels wide the walker goes from x = 256, just outside on
            // the right, to x = -32, just outside on the left.
            const int frame = 8 - walkerPosition_ % kWalkerFrames;
            const int x = walkerPosition_ - 32, y = picture_.Height() - 43;
            dc.BitBlt(x, y, 32, 32, walker_, 32 * frame, 32, SRCAND);
            dc.BitBlt(x, y, 32, 32, walker_, 32 * frame, 0, SRCPAINT);
            --walkerPosition_;
        }
    }
    // The host paints only while it paints: the frame shows at the next repaint.
    Invalidate(false);
}

void TAboutGroupBox::Paint(TDC& dc, bool, TRect&) {
    const TRect c = GetClientRect();
    dc.FillRect(c, RGB(192, 192, 192));
    dc.BitBlt((c.Width() - kPictureSize) / 2, (c.Height() - kPictureSize) / 2, kPictureSize,
              kPictureSize, Frame(), 0, 0);
}

// ---------------------------------------------------------------------------------------
// The dialog

// clang-format off
DEFINE_RESPONSE_TABLE1(TAboutDialog, TCenterDialog)
    EV_WM_SYSCOMMAND,
    EV_MESSAGE(WM_SYSCHAR, EvSysChar),
    EV_MESSAGE(WM_QUERYNEWPALETTE, EvQueryNewPalette),
    EV_MESSAGE(WM_PALETTECHANGED, EvPaletteChanged),
    EV_MESSAGE(WM_SETFOCUS, EvSetFocus),
END_RESPONSE_TABLE;
// clang-format on

uint16_t TAboutDialog::PictureFor(int bitsPerPixel) {
    return bitsPerPixel > 7 ? 146 : 145;
}

TAboutDialog::TAboutDialog(TWindow* parent)
    : TCenterDialog(parent, 155), picture_(TBitmap::FromResource(PictureFor(kDisplayBits))) {}

void TAboutDialog::SetupWindow() {
    TCenterDialog::SetupWindow();
    // The registration is undone in CleanupWindow; both places allow for there being no host.
    if (TPaletteHost* host = PaletteHost())
        host->AddPaletteWindow(this);
    SetDlgItemText(kVersion, "Version 1.01");
    // The panel lies inside the shaded frame of control 100.
    if (HWND frame = GetDlgItem(kPanel)) {
        const TRect r = GetChildRect(frame);
        // Without the frame control no panel is made and panel_ stays null, which EvSysCommand
        // checks before using it.
        panel_ = new TAboutGroupBox(this, kPanel, picture_);
        // Two pixels are left free on each side so that the frame's shaded border stays visible,
        // hence the 4 taken off width and height.
        panel_->Attr.X = r.left + 2;
        panel_->Attr.Y = r.top + 2;
        panel_->Attr.W = r.Width() - 4;
        panel_->Attr.H = r.Height() - 4;
        panel_->Create();
    }
}

void TAboutDialog::CleanupWindow() {
    if (TPaletteHost* host = PaletteHost())
        host->RemovePaletteWindow(this);
    TCenterDialog::CleanupWindow();
}

LRESULT TAboutDialog::EvSetFocus(WPARAM, LPARAM) {
    if (TPaletteHost* host = PaletteHost())
        host->ActivatePaletteWindow(this);
    TMessage m{WM_SETFOCUS, 0, 0, 0};
    return DefWindowProc(m);
}

LRESULT TAboutDialog::EvSysChar(WPARAM ch, LPARAM keyData) {
    // The host has no keyboard menu of its own: Alt+I becomes the system command the
    // window system makes of it.
    if (ch == 'i') {
        SendMessage(WM_SYSCOMMAND, kScKeyMenu, LPARAM('i'));
        return 0;
    }
    TMessage m{WM_SYSCHAR, ch, keyData, 0};
    return DefWindowProc(m);
}

void TAboutDialog::EvSysCommand(UINT cmd, LPARAM lParam) {
    // The system uses the low four bits of a system command itself, so they are masked off before
    // comparing.
    if ((cmd & 0xFFF0) == kScKeyMenu && lParam == 'i' && panel_) {
        if (!panel_->Running())
            panel_->Start();
        else
            panel_->StartCredits();
        return;
    }
    TCenterDialog::EvSysCommand(cmd, lParam);
}

LRESULT TAboutDialog::EvQueryNewPalette(WPARAM, LPARAM) {
    // No palette display: no entries change, and a change of the system palette needs no
    // repaint.
    return 0;
}

LRESULT TAboutDialog::EvPaletteChanged(WPARAM, LPARAM) {
    return 0;
}
