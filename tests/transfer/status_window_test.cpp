// The status window of a running transfer under the offscreen platform: its fields follow
// the transfer, Cancel ends it, and the protocol chooser.
#include <gtest/gtest.h>

#include "platform/ui/application.h"
#include "platform/ui/frame_window.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/protocol_status.h"
#include "transfer/xmodem.h"

namespace {

std::string Field(TDialog& d, int id) {
    return d.GetDlgItemText(id);
}

TEST(StatusWindow, ShowsRunningTransferAndCancelEndsIt) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TXmodem x(&port, true, false, 0);
    x.SetFileName(dir.File("report.bin"));
    auto* window = new TProtocolStatus(nullptr, &x, kStatusDownload);
    ASSERT_TRUE(window->Create());
    x.SetStatusWindow(window);
    x.StartProtocol(kDirectionReceive);
    PlayScript(x, port, clock, {{0, "", "C"}});
    EXPECT_TRUE(window->IsWindowVisible());
    EXPECT_EQ(window->GetCaption(), "Download Status");
    // Two 1K blocks, then the five-second refresh.
    PlayScript(
        x, port, clock,
        {{1, Frame(1, std::string(1024, 'a'), true, 1024) + Frame(2, "b", true, 1024), kAck + kAck},
         {92, "", "*"}});
    Settle();
    EXPECT_EQ(Field(*window, 101), "1K Xmodem");
    EXPECT_EQ(Field(*window, 102), "CRC 16");
    EXPECT_EQ(Field(*window, 103), "report.bin");
    EXPECT_EQ(Field(*window, 105), "1024");
    EXPECT_EQ(Field(*window, 107), "2048");
    EXPECT_EQ(Field(*window, 118), "Ok");
    EXPECT_EQ(Field(*window, 117), "0%");
    GrabToPng(*window, ScreenshotPath("transfer_status.png"));

    SendMessage(window->GetHandle(), WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
    Settle();
    EXPECT_TRUE(window->IsCancelled());
    EXPECT_FALSE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    clock.AdvanceTicks(TXmodem::kAbortQuietTicks + 1);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    EXPECT_FALSE(window->IsWindowVisible()); // the last bracket hid it
}

TEST(StatusWindow, UploadCaptionAndUnknownCodes) {
    TFakePort port;
    TXmodem x(&port, false, false, 0);
    auto* window = new TProtocolStatus(nullptr, &x, kStatusUpload);
    ASSERT_TRUE(window->Create());
    x.SetStatusWindow(window);
    EXPECT_EQ(window->GetCaption(), "Upload Status");
    window->ShowStatusCode(101);
    EXPECT_EQ(Field(*window, 118), "Unknown status code 101");
    window->ShowStatusCode(kStatusWrongBlock);
    EXPECT_EQ(Field(*window, 118), "Wrong block number received");
}

struct TChoice {
    int16_t defaultProtocol;
    int16_t expected;
};

void PressOk(void*) {
    HWND box = ActiveModalDialog();
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

TEST(ProtocolChooser, PreselectsTheEntryProtocolOrZmodem) {
    for (TChoice c : {TChoice{-1, 7}, TChoice{5, 5}}) {
        int16_t chosen = -1;
        WhenModal(PressOk, nullptr);
        EXPECT_EQ(ExecDialog(new TGetProtocolDialog(nullptr, &chosen, c.defaultProtocol)), IDOK);
        EXPECT_EQ(chosen, c.expected);
    }
}

} // namespace
