// Our Kermit against the two Kermits of the Unix world, G-Kermit and C-Kermit, over pty
// pairs: both directions, window sizes, packet lengths, block checks, names with prefix
// characters, and a 7-bit line with even parity.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/transfer_status.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "transfer/kermit.h"

namespace fs = std::filesystem;

namespace {

// Runs our engine against a real Kermit process at the far end of a pty pair, for each row of a
// case table once as receiver and once as sender. A row holds the peer's two command lines, our
// own settings and the values the negotiation must end in. The fixture applies the settings before
// StartProtocol and compares the agreed values after the transfer. In between, a test writes the
// files on the sending side, starts the peer, runs the engine to its end, takes the peer's exit
// code and compares contents. One more test lets the peer's first packet pass before the engine
// exists.
struct TFile {
    std::string name;
    std::string data;
};

// Small files with runs for the repeat prefix, prefix characters in names, and one
// larger random file.
std::vector<TFile> Files(bool large) {
    // A repeat count is one printable character and stops at 94, so the 700 blanks need seven full
    // runs and one of 42. The 300 zero bytes need the control prefix inside the repeat prefix as
    // well. The empty file has to arrive as a file although it has no data.
    std::vector<TFile> files = {
        {"runs.txt", std::string(700, ' ') + "x" + std::string(300, '\0') + "yyyyy\r\n"},
        {"Name#With~Prefixes.Bin", RandomBytes(3000, 5)},
        {"empty.dat", ""},
    };
    // Even at 1024 bytes a packet this takes 118 packets or more, so the sequence numbers, which
    // count modulo 64, wrap around during the file.
    if (large)
        files.push_back({"large.bin", RandomBytes(120000, 6)});
    return files;
}

void WriteFiles(const std::string& folder, const std::vector<TFile>& files) {
    for (const TFile& f : files)
        WriteFile(folder + "/" + f.name, f.data);
}

void ExpectFiles(const std::string& folder, const std::vector<TFile>& files) {
    for (const TFile& f : files) {
        std::string path = folder + "/" + f.name;
        // A failed ASSERT leaves this helper but not the test that called it. The contents are
        // compared inside EXPECT_TRUE so that a difference does not print 120000 bytes.
        ASSERT_TRUE(fs::exists(path)) << f.name;
        EXPECT_TRUE(ReadFile(path) == f.data) << f.name << " differs";
    }
}

// Counts over the whole shared list that Record fills, so the result is right only if the list was
// empty when the transfer began.
int CountEvents(int16_t event) {
    int n = 0;
    for (const TEventRecord& e : gEvents)
        n += e.event == event;
    return n;
}

struct TPeerCase {
    const char* name;
    // The peer's command lines; "%f" stands for the files to send.
    std::vector<std::string> send;
    std::vector<std::string> receive;
    uint16_t windows;    // ours
    uint16_t longLength; // ours; 0: normal packets
    int16_t check;       // ours
    // Three places depend on this flag together: Line drops the bit, Configure asks for the '&'
    // prefix and ExpectAgreement demands that the prefix is in force.
    bool sevenBit;       // the line loses bit 7 (the peer uses even parity)
    bool large;
    // What is agreed: the window, and the block check receiving and sending.
    uint8_t window;
    // The two can differ within a row. gkermitEvenParity sets us to kCheckSum2, yet expects '3'
    // when we receive, which is what the peer's Send-Init offers, and '1' when we send, the type
    // Kermit falls back to when the two sides do not match.
    char checkIn, checkOut;
};

// The row's settings come after the common ones and so can override them. The closing exit ends
// the process, without which the tests could not collect an exit code.
std::string CkermitCommands(const std::string& settings, const std::string& action) {
    return "set file type binary, set file names literal, set receive pathnames off, "
           "set file collision overwrite, " +
           settings + ", " + action + ", exit";
}

// The commands after -C are one single argument, which is why WithFiles also has to look for "%f"
// inside an argument.
std::vector<std::string> Ckermit(const std::string& settings, const std::string& action) {
    return {"kermit", "-Y", "-q", "-B", "-C", CkermitCommands(settings, action)};
}

// The window column is the smaller of both sides' windows: G-Kermit has no sliding windows, so our
// 4 in the first row becomes 1. The names become part of the test names and must be unique and
// made of letters, digits or underscores.
const TPeerCase kCases[] = {
    {"gkermitDefaults",
     {"gkermit", "-q", "-i", "-P", "-s", "%f"},
     {"gkermit", "-q", "-i", "-P", "-w", "-r"},
     4,
     1024,
     kCheckKermit,
     false,
     true,
     1,
     '3',
     '3'},
    {"gkermitShortPackets",
     {"gkermit", "-q", "-i", "-P", "-e", "40", "-s", "%f"},
     {"gkermit", "-q", "-i", "-P", "-w", "-e", "40", "-r"},
     1,
     0,
     kCheckSum,
     false,
     false,
     1,
     '3',
     '1'},
    {"gkermitEvenParity",
     {"gkermit", "-q", "-i", "-P", "-p", "e", "-s", "%f"},
     {"gkermit", "-q", "-i", "-P", "-w", "-p", "e", "-r"},
     1,
     500,
     kCheckSum2,
     true,
     false,
     1,
     '3',
     '1'},
    {"ckermitWindow8Crc", Ckermit("set window-size 8, set block-check 3", "send %f"),
     Ckermit("set window-size 8, set block-check 3", "receive"), 8, 1024, kCheckKermit, false, true,
     8, '3', '3'},
    {"ckermitWindow1Length94Sum",
     Ckermit("set window-size 1, set block-check 1, set receive packet-length 94, set send "
             "packet-length 94",
             "send %f"),
     Ckermit("set window-size 1, set block-check 1, set receive packet-length 94", "receive"), 1, 0,
     kCheckSum, false, false, 1, '1', '1'},
    {"ckermitWindow4Length500Sum2",
     Ckermit("set window-size 4, set block-check 2, set receive packet-length 500, set send "
             "packet-length 500",
             "send %f"),
     Ckermit("set window-size 4, set block-check 2, set receive packet-length 500", "receive"), 4,
     500, kCheckSum2, false, false, 4, '2', '2'},
    {"ckermitWindow27Length1024Crc",
     Ckermit("set window-size 27, set block-check 3, set receive packet-length 1024, set send "
             "packet-length 1024",
             "send %f"),
     Ckermit("set window-size 27, set block-check 3, set receive packet-length 1024", "receive"),
     27, 1024, kCheckKermit, false, true, 27, '3', '3'},
    {"ckermitDefaults", Ckermit("set file type binary", "send %f"),
     Ckermit("set file type binary", "receive"), 4, 1024, kCheckKermit, false, false, 4, '3', '3'},
    {"ckermitEvenParity", Ckermit("set parity even, set window-size 4", "send %f"),
     Ckermit("set parity even, set window-size 4", "receive"), 4, 1024, kCheckKermit, true, false,
     4, '3', '3'},
};

// Looks at the sending command alone, so both command lines of a row must start the same program.
bool HavePeer(const TPeerCase& c) {
    return fs::exists(std::string("/usr/bin/") + c.send[0]);
}

std::vector<std::string> WithFiles(const std::vector<std::string>& argv,
                                   const std::vector<TFile>& files) {
    std::vector<std::string> out;
    for (const std::string& a : argv) {
        if (a == "%f") {
            // An argument that is exactly "%f" becomes one argument per file. The names carry no
            // folder, so the peer has to run in the folder that holds the files.
            for (const TFile& f : files)
                out.push_back(f.name);
            continue;
        }
        size_t at = a.find("%f");
        if (at == std::string::npos) {
            out.push_back(a);
            continue;
        }
        // C-Kermit sends a list of files as a wildcard-free MSEND.
        std::string names;
        for (const TFile& f : files)
            names += (names.empty() ? "" : " ") + f.name;
        std::string command = a;
        // "send %f" has seven characters and "%f" starts five into it, so the whole command is
        // replaced, for example by "msend runs.txt Name#With~Prefixes.Bin empty.dat". A "%f" in a
        // longer argument must therefore follow "send ", and file names must not contain blanks.
        command.replace(at - 5, 7, "msend " + names);
        out.push_back(command);
    }
    return out;
}

class KermitInterop : public ::testing::TestWithParam<TPeerCase>, protected TPeerFolders {
protected:
    void SetUp() override {
        if (!HavePeer(GetParam()))
            GTEST_SKIP() << GetParam().send[0] << " is not installed";
    }
    void Configure(TKermit& k) {
        const TPeerCase& c = GetParam();
        k.SetWindowSize(c.windows);
        k.SetLongPacketLength(c.longLength);
        if (!c.longLength)
            k.SetMaxPacket(92);
        k.SetCheckType(c.check);
        k.SetEventCallback(Record);
        // Our default 'Y' merely consents to eighth-bit prefixing; '&' asks for it. The block is
        // read back after the setters above and changed in one field, so that SetParameters does
        // not undo them.
        if (c.sevenBit) {
            TKermitParameters p = k.Parameters();
            p.qbin = '&';
            k.SetParameters(p);
        }
    }
    void ExpectAgreement(TKermit& k, bool receiving) {
        const TPeerCase& c = GetParam();
        EXPECT_EQ(k.WindowSize(), c.window);
        EXPECT_EQ(char(k.AgreedCheck()), receiving ? c.checkIn : c.checkOut);
        // 94 is the largest length one printable character can carry, so anything above it needs
        // the extended header.
        EXPECT_EQ(k.LongAgreed(), c.longLength > 94);
        EXPECT_EQ(k.SendQuoting().qbin != 0, c.sevenBit);
        EXPECT_EQ(k.SendQuoting().rept, '~');
    }
    TLineFaults Line() const {
        TLineFaults f;
        f.sevenBit = GetParam().sevenBit;
        return f;
    }
};

TEST_P(KermitInterop, ReceivesFromPeer) {
    const TPeerCase& c = GetParam();
    auto files = Files(c.large);
    WriteFiles(Peer(), files);
    TPtyLink link(dir_.Path(), Line());
    // The files must be in place before this line, because the peer opens them as soon as it runs.
    TPeerProcess peer(WithFiles(c.send, files), link, Peer(), Log(), true);
    TKermit k(&link.Port(), 0);
    Configure(k);
    k.SetDownloadDirectory(Ours());
    k.SetReceiveMode(kExistingOverwrite);
    ASSERT_EQ(k.StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(k, link, 60), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    ExpectFiles(Ours(), files);
    EXPECT_EQ(CountEvents(kEventReceived), int(files.size()));
    ExpectAgreement(k, true);
}

TEST_P(KermitInterop, SendsToPeer) {
    const TPeerCase& c = GetParam();
    auto files = Files(c.large);
    WriteFiles(Ours(), files);
    TPtyLink link(dir_.Path(), Line());
    TPeerProcess peer(c.receive, link, Peer(), Log(), true);
    TKermit k(&link.Port(), 0);
    Configure(k);
    std::vector<std::string> list;
    for (const TFile& f : files)
        list.push_back(Ours() + "/" + f.name);
    // The list holds full paths, but ExpectFiles looks for the bare names in the peer's folder, so
    // the engine must announce names without their folders.
    k.SetSendList(list);
    k.SetNextFileCallback(NextListedFile);
    ASSERT_EQ(k.StartProtocol(kDirectionSend), 0);
    EXPECT_EQ(RunTransfer(k, link, 60), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    ExpectFiles(Peer(), files);
    EXPECT_EQ(CountEvents(kEventSent), int(files.size()));
    ExpectAgreement(k, false);
}

// The user starts the download after the sender's first Send-Init went by on the screen,
// and the sender has no timer of its own (G-Kermit's "-b 0"): our time-out asks for it.
class KermitInteropLate : public ::testing::Test, protected TPeerFolders {};

TEST_F(KermitInteropLate, ReceiverAsksForTheSendInitItMissed) {
    if (!fs::exists("/usr/bin/gkermit"))
        GTEST_SKIP() << "gkermit is not installed";
    auto files = Files(false);
    WriteFiles(Peer(), files);
    TPtyLink link(dir_.Path(), {});
    std::vector<std::string> argv = {"gkermit", "-q", "-i", "-P", "-b", "0", "-s"};
    for (const TFile& f : files)
        argv.push_back(f.name);
    TPeerProcess peer(argv, link, Peer(), Log(), true);
    // The terminal shows the Send-Init; nothing listens for it yet.
    std::string shown;
    char buffer[256];
    // What is read here is taken from the port and lost to the engine, which is the point: the
    // Send-Init up to its closing CR is gone before TKermit exists. The deadline keeps a silent
    // peer from hanging the test.
    for (uint64_t end = MonotonicMs() + 5000;
         MonotonicMs() < end && shown.find('\r') == std::string::npos;) {
        link.Relay();
        link.Port().Poll();
        int n = link.Port().ReadComm(buffer, sizeof buffer);
        if (n > 0)
            shown.append(buffer, size_t(n));
        link.Wait(5);
    }
    // Sequence 0 travels as a blank (0 + 32), so a blank before 'S' marks the first Send-Init.
    ASSERT_NE(shown.find(" S"), std::string::npos) << shown;
    TKermit k(&link.Port(), 0);
    k.SetDownloadDirectory(Ours());
    ASSERT_EQ(k.StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(k, link, 40), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    ExpectFiles(Ours(), files);
}

INSTANTIATE_TEST_SUITE_P(Peers, KermitInterop, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
