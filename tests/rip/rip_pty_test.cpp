// The program on a line with emulation 12: COM1 mapped to a pty whose other end is the
// test. A scene sent from the other end draws in the picture window, and the query CSI !
// is answered on the line.
#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <pty.h>
#include <sstream>
#include <string>
#include <unistd.h>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/zvwin_program.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "rip/ui/rip_window.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"

namespace {

class RipPtyTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(openpty(&master_, &slave_, name_, nullptr, nullptr), 0);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
        saved_ = hostfs::CurrentDirectory();
        ASSERT_TRUE(hostfs::ChangeDirectory(dir_.Path()));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        Settings().Devices[0].InitString[0] = 0;
        Settings().Config.EmulationNumber = kEmulationRipscrip;
        ASSERT_TRUE(SaveConfig());
        WritePrivateProfileString("Ports", "COM1", name_, ProgramIniPath().c_str());
    }
    void TearDown() override {
        close(master_);
        close(slave_);
        hostfs::ChangeDirectory(saved_);
    }
    std::string ReadUntil(const std::string& want) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (got_.find(want) == std::string::npos && std::chrono::steady_clock::now() < end) {
            TestApp().PumpWaitingMessages();
            char buf[256];
            const ssize_t n = read(master_, buf, sizeof buf);
            if (n > 0)
                got_.append(buf, size_t(n));
        }
        return got_;
    }
    template <class F> void RunUntil(F done) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < end)
            TestApp().PumpWaitingMessages();
    }

    int master_ = -1, slave_ = -1;
    char name_[256] = {};
    TScratchDir dir_;
    std::string saved_;
    std::string got_;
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
