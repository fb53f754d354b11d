// Our Zmodem engine against the standard Unix sz and rz over pty pairs: batches both
// ways with the peers' options, commands that must not run, resumed downloads and a line
// that damages bytes.
#include <iostream>

#include "app/settings.h"
#include "tests/transfer/interop_support.h"
#include "transfer/zmodem.h"

namespace fs = std::filesystem;

namespace {

bool HaveZmodemPeers() {
    return fs::exists("/usr/bin/sz") && fs::exists("/usr/bin/rz");
}

std::string AllBytes() {
    std::string s;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b)
            s += char(b);
    // The escaped CR after '@' both ways.
    s += "@\r@\x8d\x40\r";
    return s;
}

std::vector<TBatchFile> ZmodemFiles(size_t bigSize) {
    return {
        {"empty.txt", ""},
        {"Mixed.Case.TXT", "Mixed case names keep their case\n"},
        {"kilo.bin", RandomBytes(4 * 1024, 5)},
        {"all-bytes.bin", AllBytes()},
        {"Big.bin", RandomBytes(bigSize, 7)},
    };
}

int Count(int16_t event) {
    int n = 0;
    for (const TEventRecord& e : gEvents)
        n += e.event == event;
    return n;
}

std::string Events() {
    std::string s;
    for (const TEventRecord& e : gEvents)
        s += std::to_string(e.event) + ":" + e.file + " ";
    return s;
}

class ZmodemInterop : public InteropTest {
protected:
    void SetUp() override {
        InteropTest::SetUp();
        if (IsSkipped())
            return;
        if (!HaveZmodemPeers())
            GTEST_SKIP() << "lrzsz is not installed";
        ResetSettings();
    }
    // Our receiver as the front end builds it.
    std::unique_ptr<TRecoverZmodem> Receiver(TPtyLink& link, bool crc32) {
        auto z = std::make_unique<TRecoverZmodem>(&link.Port(), crc32 ? kOptionZmodemCrc32 : 0);
        z->SetFileManagement(true, false, 1);
        z->SetDownloadDirectory(Ours());
        z->SetEventCallback(Record);
        return z;
    }
    // sz with its options and the files; true when both ends ended well.
    void ReceiveFromSz(std::vector<std::string> args, const std::vector<TBatchFile>& files,
                       bool crc32, TLineFaults faults = {}) {
        WriteBatch(Peer(), files);
        TPtyLink link(dir_.Path(), faults);
        for (const TBatchFile& f : files)
            args.push_back(f.name);
        TPeerProcess peer(args, link, Peer(), Log());
        auto z = Receiver(link, crc32);
        ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
        EXPECT_EQ(RunTransfer(*z, link, 90), 0)
            << ReadFile(Log()) << " state " << z->State() << " events " << Events()
            << link.Trace().substr(link.Trace().size() > 6000 ? link.Trace().size() - 6000 : 0);
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
        ExpectBatch(Ours(), files);
        EXPECT_EQ(Count(kEventReceived), int(files.size())) << Events();
    }
};

// --- sz to us ---------------------------------------------------------------------------

struct TSzCase {
    const char* name;
    std::vector<std::string> args;
    bool crc32;
};

class ZmodemFromSz : public ZmodemInterop, public ::testing::WithParamInterface<TSzCase> {};

TEST_P(ZmodemFromSz, ReceivesTheBatch) {
    const TSzCase& c = GetParam();
    // One larger file in the plain run only: the others keep the run short.
    size_t big = std::string(c.name) == "crc16" ? 3 * 1024 * 1024 + 17 : 40000;
    ReceiveFromSz(c.args, ZmodemFiles(big), c.crc32);
}

const TSzCase kSzCases[] = {
    {"crc16", {"sz", "-q"}, false},          {"crc32", {"sz", "-q"}, true},
    {"escapeAll", {"sz", "-q", "-e"}, true}, {"window", {"sz", "-q", "-w", "4096"}, true},
    {"eightK", {"sz", "-q", "-8"}, true},    {"overwrite", {"sz", "-q", "-o"}, false},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemFromSz, ::testing::ValuesIn(kSzCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A command from the remote is refused and nothing runs.
TEST_F(ZmodemInterop, CommandsNeverRun) {
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"sz", "-q", "-c", "touch x"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    uint64_t end = MonotonicMs() + 20000;
    while (peer.Running() && MonotonicMs() < end) {
        link.Relay();
        link.Port().Poll();
        z->RunProtocolStep();
        link.Wait(2);
    }
    EXPECT_FALSE(peer.Running()) << "the sender gave up";
    EXPECT_FALSE(fs::exists(Peer() + "/x"));
    EXPECT_FALSE(fs::exists(Ours() + "/x"));
    EXPECT_FALSE(fs::exists("x"));
}

// --- us to rz ---------------------------------------------------------------------------

class ZmodemToRz : public ZmodemInterop, public ::testing::WithParamInterface<bool> {};

TEST_P(ZmodemToRz, SendsTheBatch) {
    bool crc32 = GetParam();
    auto files = ZmodemFiles(crc32 ? 2 * 1024 * 1024 + 5 : 30000);
    WriteBatch(Ours(), files);
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"rz", "-q"}, link, Peer(), Log());
    TRecoverZmodem z(&link.Port(), crc32 ? kOptionZmodemCrc32 : 0);
    z.SetFileManagement(true, false, 1);
    std::vector<std::string> list;
    for (const TBatchFile& f : files)
        list.push_back(Ours() + "/" + f.name);
    z.SetSendList(list);
    z.SetNextFileCallback(NextListedFile);
    z.SetEventCallback(Record);
    ASSERT_EQ(z.StartProtocol(kDirectionSend), 0);
    EXPECT_EQ(RunTransfer(z, link, 90), 0) << ReadFile(Log()) << " state " << z.State();
    EXPECT_EQ(z.Crc32Agreed(), crc32);
    EXPECT_EQ(peer.Wait(10000), 0) << ReadFile(Log());
    ExpectBatch(Peer(), files);
    EXPECT_EQ(Count(kEventSent), int(files.size())) << Events();
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemToRz, ::testing::Values(false, true));

// A file the receiver will not take is skipped, not counted as sent.
TEST_F(ZmodemInterop, FilesTheReceiverRefusesAreSkipped) {
    WriteFile(Ours() + "/same.txt", "same bytes\n");
    SetTime(Ours() + "/same.txt", kFileTime);
    WriteFile(Peer() + "/same.txt", "same bytes\n");
    SetTime(Peer() + "/same.txt", kFileTime);
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"rz", "-q", "-p"}, link, Peer(), Log());
    TRecoverZmodem z(&link.Port(), kOptionZmodemCrc32);
    z.SetFileManagement(true, false, 1);
    z.SetSendList({Ours() + "/same.txt"});
    z.SetNextFileCallback(NextListedFile);
    z.SetEventCallback(Record);
    ASSERT_EQ(z.StartProtocol(kDirectionSend), 0);
    EXPECT_EQ(RunTransfer(z, link, 30), 0) << ReadFile(Log());
    peer.Wait(5000);
    EXPECT_EQ(Count(kEventSent), 0) << Events();
    EXPECT_EQ(Count(kEventSendSkipped), 1) << Events();
}

// --- Crash recovery ---------------------------------------------------------------------

// sz is stopped partway through a file; the next run resumes near where it stopped.
TEST_F(ZmodemInterop, ResumesAnInterruptedDownload) {
    std::string data = RandomBytes(600 * 1024, 11);
    WriteFile(Peer() + "/resume.bin", data);
    SetTime(Peer() + "/resume.bin", kFileTime);
    {
        TLineFaults slow;
        slow.bytesPerSecond = 200000;
        TPtyLink link(dir_.Path(), slow);
        TPeerProcess peer({"sz", "-q", "resume.bin"}, link, Peer(), Log());
        auto z = Receiver(link, true);
        ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
        uint64_t end = MonotonicMs() + 20000;
        while (z->Position() < int64_t(data.size() / 2) && MonotonicMs() < end) {
            link.Relay();
            link.Port().Poll();
            z->RunProtocolStep();
            link.Wait(1);
        }
        ASSERT_GE(z->Position(), int64_t(data.size() / 2));
    } // the sender is killed; our side goes with its file as it stood on disk
    int64_t partial = int64_t(fs::file_size(Ours() + "/resume.bin"));
    ASSERT_GT(partial, 0);
    ASSERT_LT(partial, int64_t(data.size()));
    ASSERT_EQ(ReadFile(Ours() + "/resume.bin"), data.substr(0, size_t(partial)));

    gEvents.clear();
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"sz", "-q", "resume.bin"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    int64_t firstPosition = -1;
    uint64_t end = MonotonicMs() + 30000;
    bool done = false;
    while (!done && MonotonicMs() < end) {
        link.Relay();
        link.Port().Poll();
        done = z->RunProtocolStep();
        if (firstPosition < 0 && z->Position() > 0)
            firstPosition = z->Position();
        link.Wait(1);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    // Resumed 512 bytes before the partial end (the first position seen is at or after it).
    EXPECT_GE(firstPosition, partial - 512);
    EXPECT_LE(firstPosition, partial + 8192);
    EXPECT_TRUE(ReadFile(Ours() + "/resume.bin") == data);
    EXPECT_EQ(GetFileUnixTime(Ours() + "/resume.bin"), kFileTime);
}

// sz's closing "OO" lost on the line: the file is whole and the session ends well within
// the finish wait of 30 s.
TEST_F(ZmodemInterop, ALostOverAndOutEndsTheSession) {
    const std::vector<TBatchFile> files = {{"last.txt", "every byte here, and no capital o\n"}};
    WriteBatch(Peer(), files);
    TLineFaults faults;
    faults.dropToUs = "O";
    TPtyLink link(dir_.Path(), faults);
    TPeerProcess peer({"sz", "-q", "last.txt"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(*z, link, 20), 0) << " state " << z->State() << " " << Events();
    EXPECT_GT(link.Damaged(), 0u) << "the filter took the OO";
    ExpectBatch(Ours(), files);
    EXPECT_EQ(Count(kEventReceived), 1) << Events();
    peer.Wait(5000);
}

struct TMismatchCase {
    const char* name;
    bool autoIncrement;
    bool overwriteOld;
    // What the folder holds afterwards: under the name, and under name0.
    bool userFileKept;
    bool receivedUnderNewName;
    bool receivedUnderName;
};

class ZmodemMismatch : public ZmodemInterop, public ::testing::WithParamInterface<TMismatchCase> {};

// A local file whose end differs from the offered one: renamed, restarted or skipped.
TEST_P(ZmodemMismatch, DifferentPartialFollowsThePolicy) {
    const TMismatchCase& c = GetParam();
    Settings().Config.AutoIncrement = c.autoIncrement;
    Settings().Config.OverwriteOld = c.overwriteOld;
    std::string data = RandomBytes(20000, 13);
    std::string mine = RandomBytes(10000, 17);
    WriteFile(Ours() + "/report.bin", mine);
    WriteFile(Peer() + "/report.bin", data);
    SetTime(Peer() + "/report.bin", kFileTime);
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"sz", "-q", "report.bin"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(*z, link, 60), 0) << ReadFile(Log()) << Events();
    peer.Wait(5000);
    if (c.userFileKept) {
        EXPECT_TRUE(ReadFile(Ours() + "/report.bin") == mine);
    }
    if (c.receivedUnderName) {
        EXPECT_TRUE(ReadFile(Ours() + "/report.bin") == data);
    }
    EXPECT_EQ(fs::exists(Ours() + "/report0.bin"), c.receivedUnderNewName);
    if (c.receivedUnderNewName) {
        EXPECT_TRUE(ReadFile(Ours() + "/report0.bin") == data);
    }
    EXPECT_EQ(Count(kEventReceiveSkipped), c.receivedUnderName || c.receivedUnderNewName ? 0 : 1)
        << Events();
}

const TMismatchCase kMismatchCases[] = {
    {"skipped", false, false, true, false, false},
    {"restarted", false, true, false, false, true},
    {"renamed", true, false, true, true, false},
    {"renamedBeforeOverwrite", true, true, true, true, false},
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemMismatch, ::testing::ValuesIn(kMismatchCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Faults -----------------------------------------------------------------------------

struct TZNoise {
    const char* name;
    TLineFaults faults;
    std::vector<std::string> extra;   // more sz options
    std::vector<std::string> rzExtra; // more rz options
};

class ZmodemNoise : public ZmodemInterop, public ::testing::WithParamInterface<TZNoise> {};

// A damaged line either delivers identical files or fails cleanly.
TEST_P(ZmodemNoise, ReceiveRecoversOrFailsCleanly) {
    const TZNoise& n = GetParam();
    auto files = ZmodemFiles(60000);
    WriteBatch(Peer(), files);
    TPtyLink link(dir_.Path(), n.faults);
    std::vector<std::string> args = {"sz", "-q"};
    args.insert(args.end(), n.extra.begin(), n.extra.end());
    for (const TBatchFile& f : files)
        args.push_back(f.name);
    TPeerProcess peer(args, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    uint16_t status = RunTransfer(*z, link, 120);
    ASSERT_NE(status, 0xFFFF) << "the transfer must end";
    for (const TEventRecord& e : gEvents) {
        if (e.event != kEventReceived)
            continue;
        for (const TBatchFile& f : files) {
            if (fs::path(e.file).filename() == f.name) {
                EXPECT_TRUE(ReadFile(e.file) == f.data) << f.name;
            }
        }
    }
    if (status == 0)
        ExpectBatch(Ours(), files);
}

TEST_P(ZmodemNoise, SendRecoversOrFailsCleanly) {
    const TZNoise& n = GetParam();
    auto files = ZmodemFiles(60000);
    WriteBatch(Ours(), files);
    TPtyLink link(dir_.Path(), n.faults);
    std::vector<std::string> args = {"rz", "-q"};
    args.insert(args.end(), n.rzExtra.begin(), n.rzExtra.end());
    TPeerProcess peer(args, link, Peer(), Log());
    TRecoverZmodem z(&link.Port(), kOptionZmodemCrc32);
    z.SetFileManagement(true, false, 1);
    std::vector<std::string> list;
    for (const TBatchFile& f : files)
        list.push_back(Ours() + "/" + f.name);
    z.SetSendList(list);
    z.SetNextFileCallback(NextListedFile);
    z.SetEventCallback(Record);
    ASSERT_EQ(z.StartProtocol(kDirectionSend), 0);
    uint16_t status = RunTransfer(z, link, 120);
    ASSERT_NE(status, 0xFFFF) << "the transfer must end";
    peer.Wait(10000);
    if (status == 0)
        ExpectBatch(Peer(), files);
    else
        EXPECT_LT(Count(kEventSent), int(files.size())) << "a failure is reported as one";
    std::cout << n.name << ": status " << status << ", " << Count(kEventSent) << " sent, "
              << z.TotalErrors() << " corrections\n";
}

TZNoise Noise(const char* name, uint32_t corrupt, uint32_t drop, uint32_t seed) {
    TZNoise n{name, {}, {}, {}};
    n.faults.corruptPpm = corrupt;
    n.faults.dropPpm = drop;
    n.faults.seed = seed;
    return n;
}

TZNoise PeerErrors() {
    TZNoise n{"peerErrors", {}, {}, {"--errors", "20000"}};
    return n;
}

const TZNoise kZNoise[] = {
    Noise("corrupt", 150, 0, 3),
    Noise("drop", 0, 100, 5),
    PeerErrors(),
};

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemNoise, ::testing::ValuesIn(kZNoise),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
