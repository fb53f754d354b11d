// The status window of a running transfer under the offscreen platform: its fields follow
// the transfer, Cancel ends it, and the protocol chooser.
#include <gtest/gtest.h>

#include <cerrno>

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
    // The second block holds one letter but counts in full, so two blocks make 2048. Field 103
    // leaves out the folder of the name given above. Field 117 is the efficiency, and this test
    // sets no connection speed.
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
    // Ending takes two steps: the first sends the abort sequence, the second comes after more than
    // kAbortQuietTicks of quiet, sends the sequence again and finishes.
    EXPECT_FALSE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    clock.AdvanceTicks(TXmodem::kAbortQuietTicks + 1);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    EXPECT_FALSE(window->IsWindowVisible()); // the last bracket hid it
}

// No transfer is started here; ShowStatusCode sets field 118 directly. A code without a text shows
// its number, and a known code then replaces that text.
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

// The number given to the dialog, and the one it should return when OK is pressed with nothing
// else touched.
struct TChoice {
    int16_t defaultProtocol;
    int16_t expected;
};

// ExecDialog does not return until its dialog closes, so this has to be registered with WhenModal
// before the call.
void PressOk(void*) {
    HWND box = ActiveModalDialog();
    SendMessage(box, WM_COMMAND, IDOK, MakeCommandLParam(nullptr, 0));
}

// Only protocols that can run are offered; without an entry, or with a number that is no
// protocol, Zmodem is preselected.
TEST(ProtocolChooser, OffersWhatCanRunAndPreselectsIt) {
    // The numbers are rows of the list in the next test, counted from 0: 7 is Zmodem, 8 Kermit, 9
    // CIS B+. Both -1, for no entry, and 42, beyond the list, fall back to 7, while 1 stays
    // Xmodem.
    for (TChoice c : {TChoice{-1, 7}, TChoice{7, 7}, TChoice{8, 8}, TChoice{9, 9}, TChoice{1, 1},
                      TChoice{42, 7}}) {
        // Starts as no protocol, so a dialog that stores nothing fails the check.
        int16_t chosen = -1;
        WhenModal(PressOk, nullptr);
        EXPECT_EQ(ExecDialog(new TGetProtocolDialog(nullptr, &chosen, c.defaultProtocol)), IDOK);
        EXPECT_EQ(chosen, c.expected);
    }
}

TEST(ProtocolChooser, ListsOnlyAvailableProtocols) {
    struct TRead {
        std::vector<std::string> rows;
    } read;
    // The callback has no captures and reaches read through its pointer argument. It copies the
    // rows while the dialog is open, then cancels it so that ExecDialog returns; the comparison is
    // made only afterwards.
    WhenModal(
        [](void* p) {
            auto* r = static_cast<TRead*>(p);
            HWND box = ActiveModalDialog();
            HWND list = GetDlgItem(box, 101);
            int n = int(SendMessage(list, LB_GETCOUNT, 0, 0));
            for (int i = 0; i < n; ++i) {
                char text[128] = {};
                SendMessage(list, LB_GETTEXT, WPARAM(i), LPARAM(text));
                r->rows.push_back(text);
            }
            SendMessage(box, WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
        },
        &read);
    int16_t chosen = -1;
    ExecDialog(new TGetProtocolDialog(nullptr, &chosen));
    EXPECT_EQ(read.rows,
              (std::vector<std::string>{"Ascii", "Xmodem", "Xmodem/Crc", "1K Xmodem", "1K Xmodem/G",
                                        "Ymodem", "Ymodem/G", "Zmodem", "Kermit", "CIS B+"}));
    for (int n = 0; n < kProtocolCount; ++n)
        EXPECT_TRUE(ProtocolAvailable(n)) << n;
}

// A failed transfer leaves its window with the reason until its button, now Close, or the
// next transfer; a good one or a cancelled one hides it.
TEST(StatusWindow, FailureStaysOnScreenWithItsReason) {
    TFakePort port;
    TTestHost host(&port);
    TFrameWindow parent(nullptr, "parent");
    ASSERT_TRUE(parent.Create());
    InstallProtocolStatusWindows(&parent);
    {
        // The clock, the folder and the protocol end with this block, so the checks after it show
        // that the window outlives them.
        TManualClock clock(1000);
        TScratchDir dir;
        ASSERT_EQ(StartDownload(kProtoXmodemCrc, dir.File("x.bin")), kStartRunning);
        // Each round below moves the clock 183 ticks, about ten seconds at 18.2 ticks a second, so
        // 20 rounds cover some 200 seconds of waiting without real delay.
        TAbstractProtocol* p = host.protocol;
        // No block ever comes: the receiver gives up.
        for (int i = 0; i < 20 && !p->RunProtocolStep(); ++i)
            clock.AdvanceTicks(183);
        EXPECT_EQ(StatusCode(), kStatusTimeout);
        delete host.protocol;
        host.protocol = nullptr;
    }
    TProtocolStatus* kept = TProtocolStatus::Kept();
    ASSERT_NE(kept, nullptr);
    Settle();
    EXPECT_TRUE(kept->IsWindowVisible());
    EXPECT_EQ(Field(*kept, 118), "Timed out waiting for something");
    EXPECT_EQ(Field(*kept, IDCANCEL), "Close");
    // The button keeps the id IDCANCEL under its new caption; with the transfer gone, the same
    // command now puts the window away.
    SendMessage(kept->GetHandle(), WM_COMMAND, IDCANCEL, MakeCommandLParam(nullptr, 0));
    Settle();
    EXPECT_FALSE(kept->IsWindowVisible());
    // Installing null while parent is still alive also lets go of the kept window.
    InstallProtocolStatusWindows(nullptr);
    EXPECT_EQ(TProtocolStatus::Kept(), nullptr);
}

// Efficiency against the connection's speed, the percentage once beside the bar.
TEST(StatusWindow, EfficiencyAndPercent) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TTestHost host(&port);
    host.connectSpeed = 2400;
    TXmodem x(&port, true, false, 0);
    x.SetFileName(dir.File("e.bin"));
    auto* window = new TProtocolStatus(nullptr, &x, kStatusDownload);
    ASSERT_TRUE(window->Create());
    x.SetStatusWindow(window);
    x.StartProtocol(kDirectionReceive);
    PlayScript(x, port, clock, {{0, "", "C"}});
    // 2048 bytes in 91 ticks: 2048 x 91 / (91 x 5 + 5) = 405 cps; 405 x 1000 / 2400 = 168.
    PlayScript(x, port, clock,
               {{91,
                 Frame(1, std::string(1024, 'a'), true, 1024) +
                     Frame(2, std::string(1024, 'b'), true, 1024),
                 "*"},
                {92, "", "*"}});
    Settle();
    // The percentage is checked against the speed shown. With ten bits to a byte, 2400 bits a
    // second carry 240 bytes, so 405 cps is 168.75%, cut to 168 by the integer division.
    int64_t cps = std::stoll(Field(*window, 116));
    EXPECT_GT(cps, 0);
    EXPECT_EQ(Field(*window, 117), std::to_string(cps * 1000 / 2400) + "%");
    EXPECT_EQ(Field(*window, 144), "0%"); // no size known
}

TEST(StatusCodes, FileErrorsShowTheirOwnTexts) {
    // The writing flag tells which way the file was used: ENOSPC on a write is a device write
    // error, EIO on a read a device read error. ELOOP shares the text of EACCES, and EFBIG gets
    // the general one.
    struct {
        int err;
        bool writing;
        const char* text;
    } cases[] = {
        {ENOENT, false, "File not found"},     {ENOTDIR, true, "Path not found"},
        {EMFILE, true, "Too many open files"}, {EACCES, true, "File access denied"},
        {ELOOP, true, "File access denied"},   {EBADF, false, "Invalid file handle"},
        {ENOMEM, true, "Insufficient memory"}, {EROFS, true, "Disk is write-protected"},
        {ENOSPC, true, "Device write error"},  {EIO, false, "Device read error"},
        {EFBIG, true, "General failure"},
    };
    for (auto& c : cases)
        EXPECT_EQ(StatusText(FileErrorStatus(c.err, c.writing)), c.text) << c.err;
}

} // namespace

// A B+ host's request to send a file: the dialog shows the host's file; OK sends it, Cancel
// declines.
TEST(StatusWindow, AHostsUploadRequestIsConfirmedInAFileDialog) {
    TFakePort port;
    TTestHost host(&port);
    TFrameWindow parent(nullptr, "parent");
    ASSERT_TRUE(parent.Create());
    InstallProtocolStatusWindows(&parent);
    TScratchDir dir;
    std::FILE* f = std::fopen(dir.File("asked.bin").c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    std::unique_ptr<TAbstractProtocol> p(CreateProtocol(&port, kProtoBPlus, false));
    ASSERT_NE(p, nullptr);
    struct TSeen {
        std::string caption;
    } seen;
    for (int button : {IDOK, IDCANCEL}) {
        std::string path = dir.File("asked.bin");
        // The callback captures nothing and gets a null argument here, so it reads the button and
        // stores the caption through statics, set anew in each round before WhenModal.
        static int sButton;
        static TSeen* sSeen;
        sButton = button;
        sSeen = &seen;
        WhenModal(
            [](void*) {
                HWND box = ActiveModalDialog();
                sSeen->caption = GetWindowText(box);
                // Posted, not sent: the command waits in the queue until the callback has
                // returned.
                PostMessage(box, WM_COMMAND, WPARAM(sButton), MakeCommandLParam(nullptr, 0));
            },
            nullptr);
        EXPECT_EQ(ConfirmHostUpload(*p, path), button == IDOK);
        EXPECT_EQ(seen.caption, "CIS B+");
        if (button == IDOK) {
            EXPECT_EQ(path, dir.File("asked.bin"));
        }
    }
    InstallProtocolStatusWindows(nullptr);
}
