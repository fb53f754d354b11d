// The program on a line with emulation 12: COM1 mapped to a pty whose other end is the
// test. A scene sent from the other end draws in the picture window, and the query CSI !
// is answered on the line.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/zvwin_program.h"
#include "rip/ui/rip_window.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "tests/support/program_on_pty.h"

namespace {

class RipPtyTest : public TProgramOnPtyTest {
protected:
    void Configure() override {
        Settings().Devices[0].InitString[0] = 0;
        Settings().Config.EmulationNumber = kEmulationRipscrip;
    }
};

TEST_F(RipPtyTest, SceneFromTheLineDrawsAndQueryIsAnswered) {
    TZevlinProgram app(0, nullptr);
    app.InitApplication();
    app.InitInstance();
    TMainWindow* terminal = MainWindow();
    ASSERT_NE(terminal, nullptr);
    auto* rip = dynamic_cast<rip::TRipEmulation*>(terminal->Emulation());
    ASSERT_NE(rip, nullptr);
    ASSERT_NE(dynamic_cast<rip::TRipWindow*>(terminal->PictureView()), nullptr);
    EXPECT_EQ(MainFrame()->StatusBar()->Pane(1)->GetText(), "RIPscrip");

    std::ifstream in(std::string(ZV_RIP_SCENES) + "/polygons.rip", std::ios::binary);
    std::stringstream scene;
    scene << in.rdbuf() << "!|S0105|B0A0A0U0U\r\n\x1b[!";
    const std::string bytes = scene.str();
    ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    EXPECT_NE(ReadUntil("RIPSCRIP015440").find("RIPSCRIP015440"), std::string::npos);
    RunUntil([&] { return rip->Picture().Pixel(20, 20) == 5; });
    EXPECT_EQ(rip->Picture().Pixel(20, 20), 5);
    // The filled polygon of the scene is there too, shown through the palette.
    EXPECT_EQ(rip->Picture().Pixel(150, 250), 9);
    TestApp().PumpWaitingMessages();
    EXPECT_EQ(PixelAt(*terminal->PictureView(), {150, 250}),
              TColorRef(RGB(0x00, 0x00, 0xFF))); // EGA colour 57
    ASSERT_TRUE(GrabToPng(*MainFrame(), ScreenshotPath("rip_on_pty")));
    TFrameWindow* frame = app.GetMainWindow();
    frame->Destroy();
    app.TermInstance(0);
    delete frame;
}

} // namespace
