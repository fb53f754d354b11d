// The About box's show: sprite drawing with AND and OR, the sprite pictures, Alt+I, the
// balls' flight, cracking and bursting, the credits and the walker, and closing the box.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "app/about_dialog.h"
#include "platform/ui/dc.h"
#include "tests/support/ui_test_support.h"

namespace {

constexpr int kQtKeyI = 0x49, kQtKeyX = 0x58;
constexpr int kAlt = 0x08000000;

void Tick(TAboutGroupBox& panel, int n = 1) {
    for (int i = 0; i < n; ++i)
        panel.SendMessage(WM_TIMER, TAboutGroupBox::kTimerId);
}

TColorRef PixelAt(const TBitmap& b, int x, int y) {
    return b.Pixels()[size_t(y) * b.Width() + x];
}

void AltI(TAboutDialog& dlg) {
    PressKey(dlg, kQtKeyI, "i", kAlt);
}

// The dialog with its spin frames prepared and the balls not yet started.
class AboutPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dlg_.Create());
        panel_ = dlg_.Panel();
        ASSERT_NE(panel_, nullptr);
        Tick(*panel_, TAboutGroupBox::kSpinFrames);
        ASSERT_EQ(panel_->FramesToPrepare(), 0);
    }
    void TearDown() override {
        if (dlg_.IsCreated())
            dlg_.Destroy();
    }
    TAboutDialog dlg_{nullptr};
    TAboutGroupBox* panel_ = nullptr;
};

} // namespace

TEST(AboutSprites, MaskAndImageCombineByAndAndOr) {
    // Destination: red, green, blue, white. Mask: white (keep), black (clear), ...
    TBitmap dst(4, 1), mask(4, 1), image(4, 1);
    const TColorRef dcol[4] = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255), RGB(255, 255, 255)};
    const TColorRef mcol[4] = {RGB(255, 255, 255), 0, RGB(255, 255, 255), 0};
    const TColorRef icol[4] = {0, RGB(1, 2, 3), RGB(0, 255, 0), RGB(128, 0, 128)};
    {
        TMemoryDC d(dst), m(mask), i(image);
        for (int x = 0; x < 4; ++x) {
            d.SetPixel(x, 0, dcol[x]);
            m.SetPixel(x, 0, mcol[x]);
            i.SetPixel(x, 0, icol[x]);
        }
    }
    {
        TMemoryDC d(dst);
        d.BitBlt(0, 0, 4, 1, mask, 0, 0, SRCAND);
        d.BitBlt(0, 0, 4, 1, image, 0, 0, SRCPAINT);
    }
    EXPECT_EQ(dst.Pixels(), (std::vector<TColorRef>{RGB(255, 0, 0), RGB(1, 2, 3), RGB(0, 255, 255),
                                                    RGB(128, 0, 128)}));
    // A plain copy of a block from inside the source, clipped at the edge.
    TMemoryDC(dst).BitBlt(3, 0, 2, 1, image, 1, 0);
    EXPECT_EQ(PixelAt(dst, 3, 0), RGB(1, 2, 3));
}

TEST(AboutSprites, PicturesHaveTheirSizesAndTheMapItsPieces) {
    const TBitmap ball = TBitmap::FromResource(153), map = TBitmap::FromResource(154),
                  walker = TBitmap::FromResource(999);
    EXPECT_EQ(ball.Width(), 32);
    EXPECT_EQ(ball.Height(), 32);
    EXPECT_EQ(walker.Width(), 9 * 32);
    EXPECT_EQ(walker.Height(), 32);
    ASSERT_EQ(map.Width(), 32);
    std::set<TColorRef> seen;
    for (TColorRef c : map.Pixels())
        seen.insert(c);
    // Black cracks and the eight piece colours 1 to 8.
    std::set<TColorRef> want = {RGB(0, 0, 0)};
    for (int f = 1; f <= 8; ++f)
        want.insert(DefaultPaletteColor(f < 8 ? f : f + 4));
    EXPECT_EQ(seen, want);
}

TEST_F(AboutPanelTest, PreparationBuildsTheStripsAndTheBallsStartInsideThePicture) {
    for (int i = 0; i < 3; ++i) {
        const TAboutBall& b = panel_->Ball(i);
        SCOPED_TRACE(i);
        EXPECT_GE(b.x, 25);
        EXPECT_LT(b.x, 256 - 25);
        EXPECT_GE(b.y, 25);
        EXPECT_LT(b.y, 256 - 25);
        EXPECT_GE(b.dx, -4);
        EXPECT_LE(b.dx, 4);
        EXPECT_GE(b.dy, -4);
        EXPECT_LE(b.dy, 4);
        EXPECT_GE(b.frame, 0);
        EXPECT_LT(b.frame, 36);
        EXPECT_TRUE(b.frameStep == 1 || b.frameStep == -1);
        EXPECT_GE(b.countdown, 1);
        EXPECT_LE(b.countdown, 400);
        EXPECT_EQ(b.cracked, 0);
    }
    const TBitmap ball = TBitmap::FromResource(153);
    const TBitmap& spin = panel_->SpinStrip();
    ASSERT_EQ(spin.Width(), 1656);
    ASSERT_EQ(spin.Height(), 138);
    // Frame 0 is the ball unturned: the centre takes picture pixel (16, 16); corners of the
    // 46-pixel frame stay clear (white mask, black image).
    EXPECT_EQ(PixelAt(spin, 23, 23), 0u);
    EXPECT_EQ(PixelAt(spin, 23, 69), PixelAt(ball, 16, 16));
    EXPECT_EQ(PixelAt(spin, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(PixelAt(spin, 0, 46), 0u);
    EXPECT_EQ(PixelAt(spin, 45, 92 + 45), RGB(255, 255, 255));
    // Frame 9 is a quarter turn: target (j, i) takes source (16 - i, 16 + j).
    EXPECT_EQ(PixelAt(spin, 46 * 9 + 5 + 23, 3 + 69), PixelAt(ball, 16 - 3, 16 + 5));
    // The walker's grey is clear; the figure is opaque in its mask.
    const TBitmap& walker = panel_->WalkerStrip();
    EXPECT_EQ(PixelAt(walker, 0, 0), 0u);
    EXPECT_EQ(PixelAt(walker, 0, 32), RGB(255, 255, 255));
    const std::vector<TColorRef> px = walker.Pixels();
    int opaque = 0;
    for (int x = 0; x < 32; ++x)
        for (int y = 0; y < 32; ++y)
            opaque += px[size_t(32 + y) * walker.Width() + x] == 0;
    EXPECT_GT(opaque, 30);
}

TEST_F(AboutPanelTest, SpritesLeaveThePictureOutsideTheirShapes) {
    ASSERT_EQ(panel_->Frame().Width(), 256);
    // The still picture behind, then one step of the show: around each ball, outside its
    // disc, the picture shows unchanged; inside, the ball.
    const TBitmap still = panel_->Frame();
    const TPoint places[3] = {{60, 60}, {190, 80}, {120, 190}};
    for (int i = 0; i < 3; ++i) {
        panel_->Ball(i).x = int16_t(places[i].x);
        panel_->Ball(i).y = int16_t(places[i].y);
    }
    panel_->Start();
    Tick(*panel_);
    const std::vector<TColorRef> before = still.Pixels(), after = panel_->Frame().Pixels();
    int outside = 0, kept = 0, inside = 0, ball = 0;
    for (const TPoint c : places) {
        for (int y = c.y - 23; y < c.y + 23; ++y) {
            for (int x = c.x - 23; x < c.x + 23; ++x) {
                const size_t at = size_t(y) * 256 + size_t(x);
                // The disc (radius 15.2 about 15.5) turns about 16 with truncation.
                const double r = std::hypot(x - c.x, y - c.y);
                if (r > 18.5) {
                    ++outside;
                    kept += after[at] == before[at];
                } else if (r < 13) {
                    ++inside;
                    ball += after[at] != before[at];
                }
            }
        }
    }
    EXPECT_GT(outside, 0);
    EXPECT_EQ(kept, outside);
    EXPECT_GT(ball, inside / 2);
    // The pieces are clear outside the ball too: the corner of each piece's frame.
    const TBitmap& pieces = panel_->FragmentStrip();
    for (int f = 0; f < 8; ++f) {
        EXPECT_EQ(PixelAt(pieces, 32 * f, 0), RGB(255, 255, 255)) << f;
        EXPECT_EQ(PixelAt(pieces, 32 * f, 32), 0u) << f;
    }
}

TEST_F(AboutPanelTest, WithoutAltIOnlyTheStillPictureShows) {
    const std::vector<TColorRef> still = panel_->Frame().Pixels();
    Tick(*panel_, 20);
    EXPECT_FALSE(panel_->Running());
    EXPECT_EQ(panel_->Frame().Pixels(), still);
    // Another Alt key or another system command leaves it.
    PressKey(dlg_, kQtKeyX, "x", kAlt);
    dlg_.SendMessage(WM_SYSCOMMAND, 0xF100, 'x');
    dlg_.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
    EXPECT_FALSE(panel_->Running());
}

TEST_F(AboutPanelTest, AltIStartsTheBallsAndTheNextStartsTheCredits) {
    AltI(dlg_);
    EXPECT_TRUE(panel_->Running());
    EXPECT_EQ(panel_->CreditsPosition(), -1);
    // The ball's centre shows the ball's middle, whatever the turn.
    const TAboutBall b = panel_->Ball(2);
    const TColorRef middle = PixelAt(TBitmap::FromResource(153), 16, 16);
    Tick(*panel_);
    EXPECT_EQ(PixelAt(panel_->Frame(), b.x, b.y), middle);
    AltI(dlg_);
    EXPECT_EQ(panel_->CreditsPosition(), 0);
    Tick(*panel_, 5);
    EXPECT_EQ(panel_->CreditsPosition(), 5);
    // The same command straight from the window system.
    dlg_.SendMessage(WM_SYSCOMMAND, 0xF100, 'i');
    EXPECT_EQ(panel_->CreditsPosition(), 0);
}

TEST_F(AboutPanelTest, BallsFallBounceCrackAndBurst) {
    panel_->Start();
    struct TCase {
        const char* name;
        TAboutBall before;
        int16_t x, y, dx, dy, frame, countdown, cracked;
    };
    // x, y, dx, dy, frame, step, countdown, cracked
    const TCase cases[] = {
        {"gravity in the air", {100, 100, 3, 2, 5, 1, 10, 0, {}}, 103, 102, 3, 3, 6, 9, 0},
        {"left edge", {21, 100, -3, 0, 0, -1, 10, 0, {}}, 18, 100, 3, 1, 35, 9, 0},
        {"right edge", {234, 100, 3, 0, 35, 1, 10, 0, {}}, 237, 100, -3, 1, 0, 9, 0},
        {"top", {100, 22, 0, -4, 1, 1, 10, 0, {}}, 100, 18, 0, 4, 2, 9, 0},
        {"bottom, countdown running", {100, 232, 0, 5, 0, 1, 5, 0, {}}, 100, 237, 0, -5, 1, 4, 0},
        {"bottom, countdown out: cracks",
         {100, 232, 0, 5, 0, 1, 0, 0, {}},
         100,
         237,
         0,
         -5,
         1,
         0,
         1},
        {"bottom, last count: cracks", {100, 232, 0, 5, 0, 1, 1, 0, {}}, 100, 237, 0, -5, 1, 0, 1},
        {"top, countdown out: stays whole",
         {100, 22, 0, -4, 0, 1, 0, 0, {}},
         100,
         18,
         0,
         4,
         1,
         0,
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TAboutBall& b = panel_->Ball(0);
        b = c.before;
        Tick(*panel_);
        EXPECT_EQ(b.x, c.x);
        EXPECT_EQ(b.y, c.y);
        EXPECT_EQ(b.dx, c.dx);
        EXPECT_EQ(b.dy, c.dy);
        EXPECT_EQ(b.frame, c.frame);
        EXPECT_EQ(b.countdown, c.countdown);
        EXPECT_EQ(b.cracked, c.cracked);
    }

    // A cracked ball at its next bottom bounce bursts into pieces that leave upwards.
    TAboutBall& b = panel_->Ball(0);
    b = {100, 232, 2, 5, 0, 1, 0, 1, {}};
    Tick(*panel_);
    ASSERT_EQ(b.countdown, -1);
    for (const auto& f : b.fragments) {
        EXPECT_EQ(f.x, 102);
        EXPECT_EQ(f.y, 237);
        EXPECT_GE(f.dx, 2 - 4);
        EXPECT_LE(f.dx, 2 + 4);
        EXPECT_LE(f.dy, -5);
        EXPECT_GE(f.dy, -14);
    }
    // The pieces fly under gravity.
    const TAboutBall::TFragment f0 = b.fragments[0];
    Tick(*panel_);
    EXPECT_EQ(b.countdown, -2);
    EXPECT_EQ(b.fragments[0].x, f0.x + f0.dx);
    EXPECT_EQ(b.fragments[0].y, f0.y + f0.dy);
    EXPECT_EQ(b.fragments[0].dy, f0.dy + 1);
    // 31 steps after the burst the ball starts again somewhere in the picture.
    Tick(*panel_, 29);
    EXPECT_EQ(b.countdown, -31);
    Tick(*panel_);
    EXPECT_GE(b.countdown, 1);
    EXPECT_LE(b.countdown, 400);
    EXPECT_EQ(b.cracked, 0);
    EXPECT_GE(b.x, 25);
    EXPECT_LT(b.x, 231);
}

TEST_F(AboutPanelTest, CreditsScrollUpThenTheWalkerCrosses) {
    AltI(dlg_);
    AltI(dlg_);
    ASSERT_EQ(panel_->CreditsPosition(), 0);
    // The walker sets out once the first line's top has passed the top edge.
    int steps = 0;
    while (panel_->WalkerPosition() < 0 && steps < 1000)
        Tick(*panel_), ++steps;
    EXPECT_EQ(steps, 258);
    // Started at W + 32 and drawn once in the same step.
    EXPECT_EQ(panel_->WalkerPosition(), 256 + 32 - 1);
    // Its figure is in the bottom band.
    const TBitmap still = TBitmap::FromResource(146);
    Tick(*panel_, 60);
    const int wx = panel_->WalkerPosition() + 1 - 32;
    const std::vector<TColorRef> now = panel_->Frame().Pixels(), was = still.Pixels();
    int changed = 0;
    for (int y = 256 - 43; y < 256 - 11; ++y)
        for (int x = std::max(wx, 0); x < wx + 32; ++x)
            changed += now[size_t(y) * 256 + x] != was[size_t(y) * 256 + x];
    EXPECT_GT(changed, 20);
    // The credits end when the last line has left the top; the walker walks on off the
    // left edge and does not come back.
    while (panel_->CreditsPosition() >= 0 && steps < 2000)
        Tick(*panel_), ++steps;
    EXPECT_EQ(panel_->CreditsPosition(), -1);
    Tick(*panel_, 300);
    EXPECT_EQ(panel_->WalkerPosition(), -1);
    // Alt+I again runs the credits from the bottom.
    AltI(dlg_);
    EXPECT_EQ(panel_->CreditsPosition(), 0);
}

TEST_F(AboutPanelTest, MidShowPictureAndClosing) {
    AltI(dlg_);
    AltI(dlg_);
    Tick(*panel_, 150);
    for (int i = 0; i < 3; ++i)
        panel_->Ball(i).countdown = std::min<int16_t>(panel_->Ball(i).countdown, 3);
    Tick(*panel_, 140);
    // A cracked ball at the bottom: it bursts, and its pieces are in flight in the picture.
    panel_->Ball(0) = {128, 232, 1, 5, 0, 1, 0, 1, {}};
    Tick(*panel_, 7);
    ASSERT_EQ(panel_->Ball(0).countdown, -7);
    EXPECT_TRUE(GrabToPng(dlg_, ScreenshotPath("about_panel_show")));
    dlg_.SendMessage(WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
    EXPECT_FALSE(dlg_.IsCreated());
    EXPECT_FALSE(panel_->IsCreated());
}

namespace {
struct TModalRun {
    TAboutDialog* dlg;
    bool running = false, credits = false;
};
void PressAltITwiceAndClose(void* p) {
    auto* run = static_cast<TModalRun*>(p);
    AltI(*run->dlg);
    run->running = run->dlg->Panel()->Running();
    AltI(*run->dlg);
    run->credits = run->dlg->Panel()->CreditsPosition() == 0;
    PostMessage(run->dlg->GetHandle(), WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}
} // namespace

TEST(AboutDialogRun, AltIReachesTheShowWhileTheBoxRunsModally) {
    TAboutDialog dlg(nullptr);
    TModalRun run{&dlg};
    WhenModal(PressAltITwiceAndClose, &run);
    EXPECT_EQ(dlg.Execute(), IDOK);
    EXPECT_TRUE(run.running);
    EXPECT_TRUE(run.credits);
    EXPECT_FALSE(dlg.Panel()->IsCreated());
}
