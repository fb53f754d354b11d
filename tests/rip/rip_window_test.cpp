// The RIPscrip picture in the terminal window under the offscreen platform: emulation 12
// shows its picture in place of the text window, the window's pixels are the picture
// through the palette, the line's queries are answered, a held button sends its command,
// and an emulation switch while a received command's dialog is up touches nothing gone.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "app/device_binding.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "platform/ui/application.h"
#include "platform/ui/window_scroll_bar.h"
#include "rip/ui/rip_window.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "terminal/text_window.h"
#include "tests/support/fake_port.h"
#include "tests/support/main_window_test.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

std::string Scene(const char* name) {
    std::ifstream in(std::string(ZV_RIP_SCENES) + "/" + name + ".rip", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class RipWindowTest : public TMainWindowTest {
protected:
    void Configure() override {
        Settings().Config.EmulationNumber = kEmulationRipscrip;
        rip::InstallRipTerminal();
    }
    // A round, and what it painted.
    void Tick(int n = 1) {
        TMainWindowTest::Tick(n);
        Settle();
    }
    rip::TRipEmulation* Rip() { return dynamic_cast<rip::TRipEmulation*>(window_->Emulation()); }
    rip::TRipWindow* View() { return dynamic_cast<rip::TRipWindow*>(window_->PictureView()); }
    // The window's pixels, grabbed from the screen, against the picture through the table;
    // the caret cell (when shown) inverted.
    void ExpectWindowShowsPicture() {
        ASSERT_NE(View(), nullptr);
        const std::vector<uint32_t> shown = View()->GrabWindow();
        ASSERT_EQ(shown.size(), size_t(rip::kPictureWidth * rip::kPictureHeight));
        const auto table = Rip()->Picture().ColourTable();
        const auto pixels = Rip()->Picture().Pixels();
        const rip::TRipTextGeometry& g = Rip()->TextLayer().Geometry();
        const int cx = g.cellWidth * (g.left + Rip()->GetCursorCol());
        const int cy = g.cellHeight * (g.top + Rip()->GetCursorRow());
        size_t wrong = 0, inverted = 0;
        for (size_t i = 0; i < shown.size(); ++i) {
            const int x = int(i) % rip::kPictureWidth, y = int(i) / rip::kPictureWidth;
            const bool caret = Rip()->CursorShown() && x >= cx && x < cx + g.cellWidth && y >= cy &&
                               y < cy + g.cellHeight;
            const uint32_t want = caret ? table[pixels[i]] ^ 0xFFFFFF : table[pixels[i]];
            wrong += shown[i] != want;
            inverted += caret;
        }
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(inverted, Rip()->CursorShown() ? size_t(g.cellWidth * g.cellHeight) : 0u);
    }
};

TEST_F(RipWindowTest, PictureTakesThePlaceOfTheTextWindowCentred) {
    ASSERT_NE(Rip(), nullptr);
    ASSERT_NE(View(), nullptr);
    EXPECT_FALSE(window_->TextWindow()->IsWindowVisible());
    EXPECT_TRUE(View()->IsWindowVisible());
    const TRect client = window_->GetClientRect();
    const TRect r = View()->GetWindowRect();
    EXPECT_EQ(r.Width(), rip::kPictureWidth);
    EXPECT_EQ(r.Height(), rip::kPictureHeight);
    const TPlacement p = CenterInClient(client.Width(), client.Height(), 640, 350);
    EXPECT_EQ(GetChildRect(View()->GetHandle()).left, p.x);
    EXPECT_EQ(GetChildRect(View()->GetHandle()).top, p.y);
    // Another emulation brings the text window back.
    window_->SetEmulation(kEmulationAnsi);
    EXPECT_EQ(window_->PictureView(), nullptr);
    Settle();
    EXPECT_TRUE(window_->TextWindow()->IsWindowVisible());
}

TEST_F(RipWindowTest, WindowPixelsArePictureThroughPaletteAlsoAfterPaletteCommand) {
    port_->PeerSends(Scene("polygons") + Scene("pies") + "ANSI text \x1b[31mred\x1b[0m\r\n");
    Tick(3);
    ExpectWindowShowsPicture();
    Rip()->SetCursorShown(false);
    Settle();
    ExpectWindowShowsPicture();
    // Index 9 (the filled polygon) becomes EGA colour 36 on the screen.
    const auto before = View()->GrabWindow();
    port_->PeerSends("!|a091053\r\n!|a0910\r\n");
    port_->PeerSends("!|a090Z\r\n");
    Tick(3);
    ExpectWindowShowsPicture();
    EXPECT_EQ(Rip()->Palette()[9], 35);
    EXPECT_NE(View()->GrabWindow(), before);
}

TEST_F(RipWindowTest, QueryAnsweredOnTheLine) {
    port_->PeerSends("\x1b[!");
    Tick(2);
    EXPECT_EQ(port_->TakeSent(), "RIPSCRIP015440");
}

TEST_F(RipWindowTest, ButtonPressedDraggedOutAndBackSendsOnRelease) {
    // A clickable button at 100, 100 - 200, 140 whose command is "ok".
    port_->PeerSends("!|1B00000200SG020F000F080700000F0F000000\r\n"
                     "!|1U2S2S5K3W0000<>OK<>ok\r\n");
    Tick(2);
    port_->TakeSent();
    ASSERT_EQ(Rip()->Fields().Regions().size(), 1u);
    rip::TRipWindow* v = View();
    v->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(150, 120));
    EXPECT_TRUE(window_->Session().TerminalHeld());
    v->SendMessage(WM_MOUSEMOVE, 1, MAKELPARAM(400, 300));
    v->SendMessage(WM_MOUSEMOVE, 1, MAKELPARAM(160, 125));
    v->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(160, 125));
    EXPECT_FALSE(window_->Session().TerminalHeld());
    Tick();
    EXPECT_EQ(port_->TakeSent(), "ok");
    // Released outside: nothing.
    v->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(150, 120));
    v->SendMessage(WM_MOUSEMOVE, 1, MAKELPARAM(400, 300));
    v->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(400, 300));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "");
    EXPECT_EQ(v->TIndexImageWindow::PointerPosition().x, 400);
}

TEST_F(RipWindowTest, ClickRecordedByQuicklearn) {
    port_->PeerSends("!|1B00000200SG020F000F080700000F0F000000\r\n"
                     "!|1U2S2S5K3W0000<>OK<>ok\r\n");
    Tick(2);
    const std::string script = dir_.File("clicks.scr");
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(script);
    View()->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(150, 120));
    View()->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(150, 120));
    ASSERT_TRUE(QuicklearnRecorder()->Close());
    QuicklearnRecorder().reset();
    std::ifstream in(script);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_NE(text.str().find("MOUSECLICK 150, 120"), std::string::npos) << text.str();
}

TEST_F(RipWindowTest, EmulationSwitchWhileAButtonIsHeld) {
    port_->PeerSends("!|1B00000200SG020F000F080700000F0F000000\r\n"
                     "!|1U2S2S5K3W0000<>OK<>ok\r\n");
    Tick(2);
    port_->TakeSent();
    rip::TRipWindow* old = View();
    old->SendMessage(WM_LBUTTONDOWN, 1, MAKELPARAM(150, 120));
    EXPECT_TRUE(window_->Session().TerminalHeld());
    window_->SetEmulation(kEmulationAnsi);
    // The press ended with the emulation: the pump runs again and nothing was clicked.
    EXPECT_FALSE(window_->Session().TerminalHeld());
    old->SendMessage(WM_MOUSEMOVE, 1, MAKELPARAM(160, 125));
    old->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(160, 125));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "");
}

// In a client smaller than the picture the terminal window's scroll bars move it: the window
// then shows the picture from the scrolled-to point, and the pointer is in picture pixels.
TEST_F(RipWindowTest, SmallClientScrollsThePicture) {
    port_->PeerSends(Scene("polygons"));
    Tick(3);
    Rip()->SetCursorShown(false);
    frame_->MoveWindow(0, 0, 420, 300, true);
    Settle();
    ASSERT_TRUE(window_->HorzScrollBar()->IsWindowVisible());
    ASSERT_TRUE(window_->VertScrollBar()->IsWindowVisible());
    const TRect client = View()->GetClientRect();
    ASSERT_LT(client.Width(), rip::kPictureWidth);
    int lo = 0, hi = 0;
    window_->HorzScrollBar()->GetRange(lo, hi);
    EXPECT_EQ(hi, rip::kPictureWidth - client.Width());
    window_->SendMessage(WM_HSCROLL, SB_THUMBPOSITION, 100);
    window_->SendMessage(WM_VSCROLL, SB_LINEDOWN, 0);
    Settle();
    EXPECT_EQ(View()->Origin().x, 100);
    EXPECT_EQ(View()->Origin().y, 14);
    const std::vector<uint32_t> shown = View()->GrabWindow();
    const auto table = Rip()->Picture().ColourTable();
    size_t wrong = 0;
    for (int y = 0; y < client.Height(); ++y)
        for (int x = 0; x < client.Width(); ++x)
            wrong += shown[size_t(y * client.Width() + x)] !=
                     table[Rip()->Picture().Pixel(x + 100, y + 14)];
    EXPECT_EQ(wrong, 0u);
    View()->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(10, 20));
    EXPECT_EQ(View()->TIndexImageWindow::PointerPosition(), TPoint(110, 34));
    // Past the end the bar stops at its range.
    window_->SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    window_->SendMessage(WM_HSCROLL, SB_PAGEDOWN, 0);
    EXPECT_EQ(View()->Origin().x, hi);
}

TEST_F(RipWindowTest, Vt102KeysThroughTheTerminalWindow) {
    Rip()->SetKeyMode(1);
    EXPECT_TRUE(window_->KeyDown(VK_LEFT, 0x100));
    EXPECT_TRUE(window_->KeyDown(VK_F1, 0));
    Tick();
    EXPECT_EQ(port_->TakeSent(), "\x1b[D\x1b[M");
}

TMainWindow* gWindow = nullptr;
void SwitchAndCancel(void*) {
    // The user (or a script) changes the emulation while the define dialog is up.
    gWindow->SetEmulation(kEmulationAnsi);
    ClickButton(ActiveModalDialog(), IDCANCEL);
}

TEST_F(RipWindowTest, EmulationSwitchDuringAReceivedCommandsDialog) {
    gWindow = window_;
    WhenModal(SwitchAndCancel, nullptr);
    port_->PeerSends("!|1D00000NAME:?Your name?\r\n!|c0E\r\n");
    Tick(3);
    EXPECT_EQ(window_->GetEmulationNumber(), kEmulationAnsi);
    EXPECT_EQ(window_->PictureView(), nullptr);
    port_->PeerSends("after");
    Tick(2);
    EXPECT_EQ(window_->Emulation()->GetLineText(0).substr(0, 5), "after");
    // The next switch frees the emulation that outlived its dialog.
    window_->SetEmulation(kEmulationRipscrip);
    EXPECT_NE(View(), nullptr);
}

} // namespace
