// The program on a line with emulation 12, the standard Unix Xmodem, Ymodem and Zmodem
// programs and C-Kermit on the far end: block-transfer commands of a scene start downloads
// and uploads through the program's session, and the files arrive whole in the icon folder
// or come from it. Hostile names in the transfer command and in the icon, query and scene
// commands touch nothing outside the icon folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <pty.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "app/main_frame.h"
#include "app/settings.h"
#include "app/zvwin_program.h"
#include "rip/rip_emulation.h"
#include "terminal/emulation_numbers.h"
#include "terminal/main_window.h"
#include "tests/support/program_on_pty.h"
#include "tests/support/pty_relay.h"
#include "tests/transfer/pty_link.h"

namespace fs = std::filesystem;

namespace {

// The far end's program between the test's end of COM1 and two ptys of its own: its
// input, and its output (which its closing terminal flush cannot reach).
class TPeerLine {
public:
    explicit TPeerLine(int comEnd) : com_(comEnd) {
        EXPECT_EQ(openpty(&in_, &inSlave_, nullptr, nullptr, nullptr), 0);
        EXPECT_EQ(openpty(&out_, &outSlave_, nullptr, nullptr, nullptr), 0);
        for (int fd : {in_, inSlave_, out_, outSlave_})
            MakeRaw(fd);
        for (int fd : {in_, out_})
            fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
    ~TPeerLine() {
        for (int fd : {in_, inSlave_, out_, outSlave_})
            close(fd);
    }
    int Input() const { return inSlave_; }
    int Output() const { return outSlave_; }
    void Relay() {
        MoveWaiting(com_, in_, toPeer_);
        MoveWaiting(out_, com_, toUs_);
        // A peer that talks to its terminal answers on its input pty.
        MoveWaiting(in_, com_, answers_);
    }

private:
    int com_;
    int in_ = -1, inSlave_ = -1, out_ = -1, outSlave_ = -1;
    std::string toPeer_, toUs_, answers_;
};

class RipTransferPtyTest : public TProgramOnPtyTest {
protected:
    void SetUp() override {
        TProgramOnPtyTest::SetUp();
        icons_ = Settings().Config.RipIconDir;
        ASSERT_FALSE(icons_.empty());
        ASSERT_TRUE(fs::create_directories(icons_));
        ASSERT_TRUE(fs::create_directories(dir_.File("peer")));
        ASSERT_TRUE(fs::create_directories(dir_.File("outside")));
    }
    void Configure() override {
        Settings().Devices[0].InitString[0] = 0;
        Settings().Config.EmulationNumber = kEmulationRipscrip;
    }
    // The program up with emulation 12, what it sent at start taken off the line.
    TMainWindow* Start() {
        app_ = std::make_unique<TZevlinProgram>(0, nullptr);
        app_->InitApplication();
        app_->InitInstance();
        for (int i = 0; i < 20; ++i)
            TestApp().PumpWaitingMessages();
        char buf[256];
        while (read(master_, buf, sizeof buf) > 0) {
        }
        TMainWindow* terminal = MainWindow();
        if (terminal && !dynamic_cast<rip::TRipEmulation*>(terminal->Emulation()))
            return nullptr;
        return terminal;
    }
    void TearDown() override {
        if (app_) {
            TFrameWindow* frame = app_->GetMainWindow();
            frame->Destroy();
            app_->TermInstance(0);
            delete frame;
            app_.reset();
        }
        TProgramOnPtyTest::TearDown();
    }
    void Send(const std::string& bytes) {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
    }
    // Sends the scene, then relays the line while the transfer it starts runs; true when a
    // transfer started and ended.
    bool RunTransfer(TMainWindow& terminal, TPeerLine& line, const std::string& scene) {
        Send(scene);
        RunUntil([&] { return terminal.Transfer() != nullptr; });
        if (!terminal.Transfer())
            return false;
        const uint64_t end = MonotonicMs() + 60000;
        while (terminal.Transfer() && MonotonicMs() < end) {
            line.Relay();
            TestApp().PumpWaitingMessages();
            usleep(500);
        }
        for (int i = 0; i < 20; ++i) {
            line.Relay();
            usleep(1000);
        }
        return terminal.Transfer() == nullptr;
    }
    // The files of a folder under the scratch folder, with their folder.
    std::vector<std::string> Listing(const std::string& folder) const {
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir_.File(folder)))
            files.push_back(fs::relative(e.path(), dir_.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
    std::string Icons(const std::string& name) const { return icons_ + "/" + name; }

    std::unique_ptr<TZevlinProgram> app_;
    std::string icons_;
};

struct TTransferCase {
    const char* name;
    char direction, protocol; // the transfer command's digits
    std::vector<std::string> peer;
    const char* hostName; // the name in the command, as sent (RIP escapes)
    const char* ours;     // the file in the icon folder
    const char* theirs;   // the file at the far end
    bool kermit;
};

std::vector<std::string> Ckermit(const std::string& action) {
    return {"kermit",
            "-Y",
            "-q",
            "-B",
            "-C",
            "set file type binary, set file names literal, set receive pathnames off, set file "
            "collision overwrite, " +
                action + ", exit"};
}

const TTransferCase kTransfers[] = {
    {"xmodemCrcDown", '0', '1', {"sx", "-q", "in.bin"}, "../x", "x", "in.bin", false},
    {"xmodem1KDown",
     '0',
     '2',
     {"sx", "-k", "-q", "in.bin"},
     "C:\\\\X.ICN",
     "X.ICN",
     "in.bin",
     false},
    {"ymodemDown", '0', '5', {"sb", "-q", "in.bin"}, "/etc/passwd", "in.bin", "in.bin", false},
    {"zmodemDown", '0', '7', {"sz", "-q", "in.bin"}, "../x", "in.bin", "in.bin", false},
    {"kermitDown", '0', '4', Ckermit("send in.bin"), "x", "in.bin", "in.bin", true},
    {"xmodemUp", '1', '0', {"rx", "-q", "got.bin"}, "/etc/passwd", "passwd", "got.bin", false},
    {"ymodemUp", '1', '5', {"rb", "-q"}, "../x", "x", "x", false},
    {"zmodemUp", '1', '7', {"rz", "-q"}, "C:\\\\X.ICN", "X.ICN", "X.ICN", false},
    {"kermitUp", '1', '4', Ckermit("receive"), "../x", "x", "x", true},
};

class RipTransferCases : public RipTransferPtyTest,
                         public ::testing::WithParamInterface<TTransferCase> {};

TEST_P(RipTransferCases, FilesArriveWholeInsideTheIconFolder) {
    const TTransferCase& c = GetParam();
    if (!fs::exists("/usr/bin/sx") || !fs::exists("/usr/bin/rb"))
        GTEST_SKIP() << "lrzsz is not installed";
    if (c.kermit && !fs::exists("/usr/bin/kermit"))
        GTEST_SKIP() << "C-Kermit is not installed";
    const bool upload = c.direction == '1';
    // Whole Xmodem blocks, so that a received file has no padding.
    const std::string data = RandomBytes(128 * 120, uint32_t(c.protocol * 2 + upload));
    const std::string from = upload ? Icons(c.ours) : dir_.File("peer/") + c.theirs;
    const std::string to = upload ? dir_.File("peer/") + c.theirs : Icons(c.ours);
    WriteFile(from, data);
    // What the hostile name says outside the icon folder is there and stays as it is.
    WriteFile(dir_.File("x"), "outside");

    TMainWindow* terminal = Start();
    ASSERT_NE(terminal, nullptr);
    TPeerLine line(master_);
    TPeerProcess peer(c.peer, line.Input(), dir_.File("peer"), dir_.File("peer.log"), line.Output(),
                      c.kermit);
    ASSERT_TRUE(RunTransfer(*terminal, line,
                            std::string("!|9\x1b") + c.direction + c.protocol + "000000" +
                                c.hostName + "<>\r\n"))
        << ReadFile(dir_.File("peer.log"));
    EXPECT_EQ(peer.Wait(10000), 0) << ReadFile(dir_.File("peer.log"));
    EXPECT_TRUE(ReadFile(to) == data) << to;
    EXPECT_EQ(ReadFile(dir_.File("x")), "outside");
    EXPECT_EQ(Listing("ripicons"), std::vector<std::string>{"ripicons/" + std::string(c.ours)});
}

INSTANTIATE_TEST_SUITE_P(Peers, RipTransferCases, ::testing::ValuesIn(kTransfers),
                         [](const auto& info) { return std::string(info.param.name); });

// Icon writes and reads, file queries and scenes a host names on the line see only the
// icon folder: an absolute name or one climbing out of the folder finds the same name
// inside it, or nothing.
TEST_F(RipTransferPtyTest, HostileNamesOnTheLineStayInTheIconFolder) {
    // A scene and a file beside the icon folder that a climbing name would reach: the
    // scene would draw colour 12 at (300, 300).
    WriteFile(dir_.File("outside.rip"), "!|S010C|B8A8A8U8U\r\n");
    WriteFile(dir_.File("secret.txt"), "not for the host");
    WriteFile(Icons("inside.rip"), "!|S010A|B0A0A0U0U\r\n");
    // An absolute name the test can see (no write goes near the system's own files).
    const std::string absolute = dir_.File("outside/abs.icn");

    TMainWindow* terminal = Start();
    ASSERT_NE(terminal, nullptr);
    auto* rip = dynamic_cast<rip::TRipEmulation*>(terminal->Emulation());
    ASSERT_NE(rip, nullptr);
    // A block of colour 9 cut to the clipboard, then written under hostile names.
    std::string scene = "!|S0109|B0A0A0U0U|1C0A0A0U0U0";
    for (const std::string& name : {std::string("..\\\\..\\\\up.icn"), absolute,
                                    std::string("C:\\\\DRIVE.ICN"), std::string("..")})
        scene += "|1W0" + name;
    // Queries of files outside find nothing; the names written are found inside.
    scene += "|1F000000../secret.txt|1F000000/etc/passwd|1F000000/x/../up.icn"
             "|1F000000C:\\\\drive.icn\r\n";
    // A scene from outside does not play; the icon folder's does, under a climbing name.
    scene += "!|1R00000000../outside.rip\r\n!|1R00000000/etc/../../inside.rip\r\n";
    // The icon written under a climbing name reads back through another.
    scene += "!|1I6I6I00000C:\\\\..\\\\up.icn\r\n";
    Send(scene);
    EXPECT_EQ(ReadUntil("0011"), "0011");
    RunUntil([&] { return rip->Picture().Pixel(240, 240) == 9; });

    const std::vector<std::string> icons = {"ripicons/DRIVE.ICN", "ripicons/abs.icn",
                                            "ripicons/inside.rip", "ripicons/up.icn"};
    EXPECT_EQ(Listing("ripicons"), icons);
    EXPECT_TRUE(Listing("outside").empty());
    EXPECT_FALSE(fs::exists(dir_.File("up.icn")));
    EXPECT_FALSE(fs::exists(dir_.File("../up.icn")));
    EXPECT_EQ(ReadFile(dir_.File("secret.txt")), "not for the host");
    EXPECT_NE(rip->Picture().Pixel(300, 300), 12); // the outside scene did not play
    EXPECT_EQ(rip->Picture().Pixel(20, 20), 10);   // the inside one did
    EXPECT_EQ(rip->Picture().Pixel(240, 240), 9);  // the icon read back
}

} // namespace
