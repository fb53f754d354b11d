// The Download and Upload commands end to end: the program's main window with COM1 on a
// pty, the standard Unix Xmodem sender or Ymodem receiver on the far end, the protocol
// chooser and the save dialog or the upload dialog, the pump stepping the transfer, the
// files at the other end, the activity log and the recorded script line; a picture the
// standard Zmodem sender sends shown in a viewer while it arrives.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFileDialog>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <random>
#include <string>
#include <unistd.h>
#include <utility>

#include "app/activity_log.h"
#include "app/main_frame.h"
#include "app/settings.h"
#include "app/window_position.h"
#include "app/zvwin_program.h"
#include "phonebook/phone_book.h"
#include "platform/sys/host_files.h"
#include "platform/sys/profile.h"
#include "platform/ui/win_defs.h"
#include "platform/ui/window.h"
#include "terminal/main_window.h"
#include "terminal/quicklearn.h"
#include "tests/support/pty_relay.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/ui_test_support.h"
#include "tests/transfer/pty_link.h"
#include "transfer/protocol_status.h"
#include "viewers/picture_download_window.h"

namespace fs = std::filesystem;

namespace {

// One pty for the program's COM1 and two for the peer (its input, and its output, which
// its closing terminal flush cannot reach); the test relays between them.
struct TLine {
    TLine() {
        char name[256] = {};
        EXPECT_EQ(openpty(&ours, &oursSlave, name, nullptr, nullptr), 0);
        EXPECT_EQ(openpty(&peerIn, &peerInSlave, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(openpty(&peerOut, &peerOutSlave, nullptr, nullptr, nullptr), 0);
        path = name;
        for (int fd : {ours, oursSlave, peerIn, peerInSlave, peerOut, peerOutSlave})
            MakeRaw(fd);
        for (int fd : {ours, peerIn, peerOut})
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~TLine() {
        for (int fd : {ours, oursSlave, peerIn, peerInSlave, peerOut, peerOutSlave})
            close(fd);
    }
    void Relay() {
        MoveWaiting(ours, peerIn, toPeer);
        MoveWaiting(peerOut, ours, toUs);
    }
    // What the program sent before the peer started (the modem initialisation).
    void Drain() {
        char buf[4096];
        while (read(ours, buf, sizeof buf) > 0) {
        }
    }
    int ours = -1, oursSlave = -1, peerIn = -1, peerInSlave = -1, peerOut = -1, peerOutSlave = -1;
    std::string path;
    std::string toPeer, toUs;
};

struct TAnswers {
    std::string file;
    HWND chooser = nullptr;
    bool chooserSeen = false, saveSeen = false;
};

void AnswerSave(void* p);

// The chooser: Xmodem/CRC (row 2), then OK; the save dialog comes next.
void AnswerChooser(void* p) {
    auto* a = static_cast<TAnswers*>(p);
    a->chooser = ActiveModalDialog();
    a->chooserSeen = true;
    SendMessage(GetDlgItem(a->chooser, 101), LB_SETCURSEL, 2, 0);
    WhenModal(AnswerSave, p);
    SendMessage(a->chooser, WM_COMMAND, IDOK, 0);
}

void AnswerSave(void* p) {
    auto* a = static_cast<TAnswers*>(p);
    // The chooser may still be closing.
    if (ActiveModalDialog() == a->chooser) {
        WhenModal(AnswerSave, p);
        return;
    }
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!dialog)
        return;
    a->saveSeen = dialog->windowTitle() == "Download Filename";
    dialog->selectFile(QString::fromStdString(a->file));
    static_cast<QDialog*>(dialog)->accept();
}

class TransferCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists("/usr/bin/sx") || !fs::exists("/usr/bin/rb"))
            GTEST_SKIP() << "lrzsz is not installed";
        ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("down")));
        ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("peer")));
        ASSERT_TRUE(hostfs::MakeDirectory(dir_.File("up")));
        ResetSettings();
        SetStartDir(dir_.Path());
        SetDefaultConfig();
        Settings().Devices[0].IgnoreCarrier = 1;
        std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                      dir_.File("down").c_str());
        std::snprintf(Settings().Config.UploadDir, sizeof Settings().Config.UploadDir, "%s",
                      dir_.File("up").c_str());
        ASSERT_TRUE(SaveConfig());
        WritePrivateProfileString("Ports", "COM1", line_.path.c_str(), ProgramIniPath().c_str());
    }
    void TearDown() override {}
    // The program up, its log open and what it sent at start taken off the line.
    TMainWindow* Start(TZevlinProgram& app) {
        app.InitApplication();
        app.InitInstance();
        if (!Log().Open(dir_.File("zvwin.log")))
            return nullptr;
        for (int i = 0; i < 50; ++i)
            TestApp().PumpWaitingMessages();
        line_.Drain();
        return MainWindow();
    }
    // The program's phonebook with its first entry as the entry of the connection.
    static bool ConnectToFirstEntry(TMainWindow& terminal) {
        TPhoneBook* book = terminal.OpenPhoneBook();
        if (!book || book->Count() < 1)
            return false;
        CurrentEntry() = 0;
        return true;
    }
    // The counters of the first entry as the phonebook file holds them, once the program
    // has ended.
    std::pair<int32_t, int32_t> StoredCounts() {
        TPhoneBook book;
        TPhoneEntry e{};
        if (!book.OpenPhoneBook(dir_.File("zvwin.phn")) || !book.GetEntry(0, e))
            return {-1, -1};
        const int32_t uploads = e.UPLOADS, downloads = e.DOWNLOADS; // packed record
        return {uploads, downloads};
    }
    static void Stop(TZevlinProgram& app) {
        TFrameWindow* frame = app.GetMainWindow();
        frame->Destroy();
        app.TermInstance(0);
        delete frame;
    }
    // Relays the line while the program runs the transfer, then lets the peer finish.
    // Relays the line while the program runs until a transfer runs (or none does), at most
    // for the seconds given: true when it came to that.
    bool RelayUntil(TMainWindow& terminal, bool running, int seconds) {
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while ((terminal.Transfer() != nullptr) != running &&
               std::chrono::steady_clock::now() < end) {
            line_.Relay();
            TestApp().PumpWaitingMessages();
            usleep(1000);
        }
        return (terminal.Transfer() != nullptr) == running;
    }
    void RunTransfer(TMainWindow& terminal, TPeerProcess& peer) {
        EXPECT_TRUE(RelayUntil(terminal, false, 60)) << "the transfer did not end";
        for (int i = 0; i < 20; ++i) {
            line_.Relay();
            usleep(1000);
        }
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(dir_.File("peer.log"));
    }

    TLine line_;
    TScratchDir dir_;
    TInFolder in_{dir_.Path()};
};

TEST_F(TransferCommandTest, XmodemCrcFromThePeerThroughTheDownloadCommand) {
    std::mt19937 gen(5);
    std::string data(10000 + 3, '\0');
    for (char& c : data)
        c = char(gen() & 0xFF);
    WriteFile(dir_.File("peer/in.bin"), data);

    TZevlinProgram app(0, nullptr);
    TMainWindow* terminal = Start(app);
    ASSERT_NE(terminal, nullptr);
    // Idle: Download and Upload are on offer.
    MainFrame()->UpdateMenuItems();
    EXPECT_TRUE(MenuItemEnabled(*MainFrame(), 103));
    EXPECT_TRUE(MenuItemEnabled(*MainFrame(), 101));

    ASSERT_TRUE(ConnectToFirstEntry(*terminal));
    TPeerProcess peer({"sx", "-q", "in.bin"}, line_.peerInSlave, dir_.File("peer"),
                      dir_.File("peer.log"), line_.peerOutSlave);
    TAnswers answers;
    answers.file = dir_.File("down/got.bin");
    WhenModal(AnswerChooser, &answers);
    terminal->SendMessage(WM_COMMAND, 103, 0);
    EXPECT_TRUE(answers.chooserSeen);
    EXPECT_TRUE(answers.saveSeen);
    ASSERT_NE(terminal->Transfer(), nullptr) << "the download did not start";
    // Its progress and Cancel show in a status window.
    EXPECT_NE(terminal->Transfer()->StatusWindow(), nullptr);
    // A transfer runs: the command is greyed.
    MainFrame()->UpdateMenuItems();
    EXPECT_FALSE(MenuItemEnabled(*MainFrame(), 103));

    RunTransfer(*terminal, peer);

    // Xmodem pads the last block: the data, then only pad bytes.
    std::string got = ReadFile(dir_.File("down/got.bin"));
    ASSERT_GE(got.size(), data.size());
    EXPECT_TRUE(got.compare(0, data.size(), data) == 0);
    EXPECT_EQ(got.find_first_not_of('\x1A', data.size()), std::string::npos);
    Log().Close();
    std::string log = ReadFile(dir_.File("zvwin.log"));
    EXPECT_NE(log.find("++ File got.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("++ Characters per second : "), std::string::npos) << log;
    EXPECT_EQ(log.find("++ Download failed"), std::string::npos) << log;
    Stop(app);
    // The download counts into the entry of the connection.
    EXPECT_EQ(StoredCounts(), std::make_pair(0, 1));
}

// The upload dialog: Ymodem, the files of a pattern added to the send list, Send List.
void AnswerSendDialog(void* p) {
    auto* a = static_cast<TAnswers*>(p);
    HWND h = ActiveModalDialog();
    a->chooserSeen = GetWindowText(h) == "Upload File Selection";
    EXPECT_TRUE(ChooseComboItem(h, 1138, "Ymodem"));
    SetWindowText(GetDlgItem(h, 1152), "*.bin"); // in the upload folder, where it opens
    ClickButton(h, 3368);
    ClickButton(h, 1024);
}

TEST_F(TransferCommandTest, YmodemToThePeerThroughTheUploadCommand) {
    std::mt19937 gen(7);
    std::string one(5000 + 11, '\0'), two(1024 * 3, '\0');
    for (std::string* d : {&one, &two})
        for (char& c : *d)
            c = char(gen() & 0xFF);
    WriteFile(dir_.File("up/one.bin"), one);
    WriteFile(dir_.File("up/two.bin"), two);
    WriteFile(dir_.File("up/skip.txt"), "not this one");

    TZevlinProgram app(0, nullptr);
    TMainWindow* terminal = Start(app);
    ASSERT_NE(terminal, nullptr);
    QuicklearnRecorder() = std::make_unique<TQuicklearn>(dir_.File("learn.scr"));

    ASSERT_TRUE(ConnectToFirstEntry(*terminal));
    TPeerProcess peer({"rb", "-q"}, line_.peerInSlave, dir_.File("peer"), dir_.File("peer.log"),
                      line_.peerOutSlave);
    TAnswers answers;
    WhenModal(AnswerSendDialog, &answers);
    MainFrame()->UpdateMenuItems();
    ASSERT_TRUE(MenuItemEnabled(*MainFrame(), 101));
    terminal->SendMessage(WM_COMMAND, 101, 0);
    EXPECT_TRUE(answers.chooserSeen);
    ASSERT_NE(terminal->Transfer(), nullptr) << "the upload did not start";
    MainFrame()->UpdateMenuItems();
    EXPECT_FALSE(MenuItemEnabled(*MainFrame(), 101));

    RunTransfer(*terminal, peer);
    // Ymodem tells the length: the files arrive exactly.
    EXPECT_EQ(ReadFile(dir_.File("peer/one.bin")), one);
    EXPECT_EQ(ReadFile(dir_.File("peer/two.bin")), two);
    EXPECT_FALSE(fs::exists(dir_.File("peer/skip.txt")));

    ASSERT_TRUE(QuicklearnRecorder()->Close());
    QuicklearnRecorder().reset();
    EXPECT_NE(
        ReadFile(dir_.File("learn.scr")).find("UPLOAD \"" + dir_.File("up/one.bin") + "\", Ymodem"),
        std::string::npos)
        << ReadFile(dir_.File("learn.scr"));
    Log().Close();
    std::string log = ReadFile(dir_.File("zvwin.log"));
    EXPECT_NE(log.find("++ File one.bin"), std::string::npos) << log;
    EXPECT_NE(log.find("++ File two.bin"), std::string::npos) << log;
    EXPECT_EQ(log.find("++ Upload failed"), std::string::npos) << log;
    Stop(app);
    // Each file sent counts.
    EXPECT_EQ(StoredCounts(), std::make_pair(2, 0));
}

TPictureDownloadWindow* PictureViewerAmong(const std::vector<TWindow*>& windows) {
    for (TWindow* w : windows)
        if (auto* v = dynamic_cast<TPictureDownloadWindow*>(w))
            return v;
    return nullptr;
}

// With picture viewing on, a GIF that the host's sz sends starts the download by itself and
// shows in a viewer of the frame as it arrives; the viewer keeps the whole picture after the
// transfer has gone. A viewer closed while the picture arrives lets the transfer go on.
// The download folder went away while the program ran: sz's download fails and ends.
TEST_F(TransferCommandTest, AZmodemDownloadIntoAMissingFolderEnds) {
    if (!fs::exists("/usr/bin/sz"))
        GTEST_SKIP() << "lrzsz's sz is not installed";
    WriteFile(dir_.File("peer/f.txt"), "some bytes\n");
    std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                  dir_.File("gone/dl").c_str());
    Settings().Config.ZmodemAutostart = 1;
    ASSERT_TRUE(SaveConfig());
    TZevlinProgram app(0, nullptr);
    TMainWindow* terminal = Start(app);
    ASSERT_NE(terminal, nullptr);
    fs::remove_all(dir_.File("gone"));
    TPeerProcess peer({"sz", "-q", "f.txt"}, line_.peerInSlave, dir_.File("peer"),
                      dir_.File("peer.log"), line_.peerOutSlave);
    ASSERT_TRUE(RelayUntil(*terminal, true, 20)) << "sz did not start the download";
    EXPECT_TRUE(RelayUntil(*terminal, false, 30)) << "the transfer did not end";
    EXPECT_FALSE(fs::exists(dir_.File("gone")));
    // The status window stays with the reason, and its button closes it.
    TProtocolStatus* kept = TProtocolStatus::Kept();
    ASSERT_NE(kept, nullptr);
    EXPECT_TRUE(kept->IsWindowVisible());
    EXPECT_EQ(kept->GetDlgItemText(118), "Path not found");
    EXPECT_EQ(kept->GetDlgItemText(IDCANCEL), "Close");
    Stop(app);
}

TEST_F(TransferCommandTest, AZmodemPictureShowsInAViewerOfTheFrame) {
    if (!fs::exists("/usr/bin/sz"))
        GTEST_SKIP() << "lrzsz's sz is not installed";
    const std::string gif = dir_.File("peer/pic.gif"), rgb = dir_.File("pic.rgb");
    CommandOutput("convert -size 397x261 xc: +noise Random -colors 200 " + gif + " && convert " +
                  gif + " rgb:" + rgb);
    const std::string pixels = ReadFile(rgb);
    ASSERT_EQ(pixels.size(), size_t(397 * 261 * 3)) << "ImageMagick made no picture";
    Settings().Config.ViewGifs = 1;
    Settings().Config.ZmodemAutostart = 1;
    ASSERT_TRUE(SaveConfig());

    for (bool closeEarly : {false, true}) {
        SCOPED_TRACE(closeEarly ? "closed while it arrives" : "left open");
        fs::remove(dir_.File("down/pic.gif"));
        TZevlinProgram app(0, nullptr);
        TMainWindow* terminal = Start(app);
        ASSERT_NE(terminal, nullptr);
        const std::vector<TWindow*> before = MainFrame()->Children();
        TPeerProcess peer({"sz", "-q", "pic.gif"}, line_.peerInSlave, dir_.File("peer"),
                          dir_.File("peer.log"), line_.peerOutSlave);
        ASSERT_TRUE(RelayUntil(*terminal, true, 20)) << "sz did not start the download";
        if (closeEarly) {
            TPictureDownloadWindow* viewer = nullptr;
            // The viewer's window is made with the picture's first block.
            while (terminal->Transfer() && !(viewer && viewer->IsCreated())) {
                line_.Relay();
                TestApp().PumpWaitingMessages();
                viewer = PictureViewerAmong(NewChildren(*MainFrame(), before));
            }
            ASSERT_NE(viewer, nullptr) << "no viewer showed the picture";
            ASSERT_NE(terminal->Transfer(), nullptr) << "the picture came too fast to close";
            viewer->SendMessage(WM_CLOSE);
            EXPECT_FALSE(viewer->IsCreated()) << "the viewer did not close";
        }
        RunTransfer(*terminal, peer);
        EXPECT_EQ(ReadFile(dir_.File("down/pic.gif")), ReadFile(gif));

        TPictureDownloadWindow* viewer = PictureViewerAmong(NewChildren(*MainFrame(), before));
        if (closeEarly) {
            EXPECT_TRUE(!viewer || !viewer->IsCreated()) << "the closed viewer came back";
        } else {
            ASSERT_NE(viewer, nullptr) << "no viewer showed the picture";
            const TPictureCanvas& canvas = viewer->Client().Canvas();
            ASSERT_EQ(canvas.Width(), 397);
            ASSERT_EQ(canvas.Height(), 261);
            int wrong = 0;
            for (int y = 0; y < 261; ++y)
                for (int x = 0; x < 397; ++x) {
                    const auto* p =
                        reinterpret_cast<const uint8_t*>(pixels.data()) + (y * 397 + x) * 3;
                    wrong +=
                        canvas.Pixel(x, y) != (TRgbPixel(p[0]) << 16 | TRgbPixel(p[1]) << 8 | p[2]);
                }
            EXPECT_EQ(wrong, 0);
        }
        Stop(app);
    }
}

} // namespace
