// Our engines against the standard Unix Xmodem and Ymodem programs over pty pairs, on a
// clean line and on one that damages bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <sys/stat.h>

#include "app/transfer_status.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/pty_link.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"

namespace fs = std::filesystem;

namespace {

// One check stands for the whole suite, so a machine with senders but no receivers skips the
// receive tests too. The paths are fixed: programs installed elsewhere count as absent.
bool HavePeers() {
    return fs::exists("/usr/bin/sx") && fs::exists("/usr/bin/rx") && fs::exists("/usr/bin/sb") &&
           fs::exists("/usr/bin/rb");
}

// 2021-06-15 12:34:56 UTC: eleven octal digits.
constexpr int64_t kFileTime = 1623760496;

// ASSERT_TRUE needs a void function and leaves only this helper on failure, so a caller carries on
// with the file's date unset.
void SetTime(const std::string& path, int64_t t) {
    ASSERT_TRUE(SetFileUnixTime(path, t));
}

// The received Xmodem file: the data, then only pad bytes up to a whole block.
void ExpectPadded(const std::string& got, const std::string& want) {
    // Comes first because the tail search below starts at want.size(). A shorter file leaves the
    // helper here with one clear failure.
    ASSERT_GE(got.size(), want.size());
    EXPECT_TRUE(got.compare(0, want.size(), want) == 0);
    // npos means nothing but 0x1A follows the data, and also covers a file with no tail at all.
    EXPECT_EQ(got.find_first_not_of('\x1A', want.size()), std::string::npos);
    // The bound is the larger block size, so it serves 128-byte and 1K cases alike. For 20077
    // bytes, 157 blocks of 128 make 20096 and leave 19 pad bytes, while 20 blocks of 1K make 20480
    // and leave 403. A tail of 1024 or more would mean a surplus block.
    EXPECT_LT(got.size() - want.size(), 1024u);
}

class InteropTest : public ::testing::Test, protected TPeerFolders {
protected:
    void SetUp() override {
        // A skip raised in SetUp also keeps the test body from running, so the tests need no check
        // of their own.
        if (!HavePeers())
            GTEST_SKIP() << "lrzsz is not installed";
    }
};

// --- Xmodem -------------------------------------------------------------------------------

struct TXmodemCase {
    // Becomes the last part of the test's name, so it must be unique in the table and hold only
    // letters, digits and underscores.
    const char* name;
    bool oneK;
    bool streaming;
    // In the send test this is the expected result instead: the type our sender must have taken up
    // from the peer's start character.
    int16_t checkType;                 // what our receiver asks for
    std::vector<std::string> sendArgs; // the peer sender
    std::vector<std::string> recvArgs; // the peer receiver (empty: not tried)
};

// The receiver chooses the check and the sender the block size. That is why "-c" appears among the
// receiver's arguments, "-k" among the sender's, and why the crc and oneK rows start the same
// receiver.
const TXmodemCase kXmodemCases[] = {
    {"checksum", false, false, kCheckSum, {"sx", "-q"}, {"rx", "-q"}},
    {"crc", false, false, kCheckCrc16, {"sx", "-q"}, {"rx", "-q", "-c"}},
    {"oneK", true, false, kCheckCrc16, {"sx", "-q", "-k"}, {"rx", "-q", "-c"}},
};

class XmodemInterop : public InteropTest, public ::testing::WithParamInterface<TXmodemCase> {};

TEST_P(XmodemInterop, ReceivesFromPeer) {
    const TXmodemCase& c = GetParam();
    // 20077 is a multiple of neither 128 nor 1024, so the last block is partly filled and the
    // padding gets tested.
    std::string data = RandomBytes(20000 + 77, 7);
    WriteFile(Peer() + "/in.bin", data);
    TPtyLink link(dir_.Path());
    // Copied because the case is const and shared with the other test.
    std::vector<std::string> args = c.sendArgs;
    // A bare name, so the peer has to run in its own folder, where the file was just written.
    args.push_back("in.bin");
    TPeerProcess peer(args, link, Peer(), Log());

    TXmodem x(&link.Port(), c.oneK, c.streaming, 0);
    x.SetCheckType(c.checkType);
    x.SetFileName(Ours() + "/got.bin");
    x.SetReceiveMode(2);
    x.SetEventCallback(Record);
    ASSERT_EQ(x.StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(x, link, 60), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log()) << link.Trace();
    ExpectPadded(ReadFile(Ours() + "/got.bin"), data);
    // Must be an ASSERT: back() on an empty list is undefined.
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.back().event, kEventReceived);
}

TEST_P(XmodemInterop, SendsToPeer) {
    const TXmodemCase& c = GetParam();
    if (c.recvArgs.empty())
        GTEST_SKIP() << "the peer has no streaming receiver";
    std::string data = RandomBytes(30000 + 5, 9);
    WriteFile(Ours() + "/out.bin", data);
    TPtyLink link(dir_.Path());
    std::vector<std::string> args = c.recvArgs;
    // Xmodem carries no file name, so the receiving program has to be given one.
    args.push_back("got.bin");
    TPeerProcess peer(args, link, Peer(), Log());

    TXmodem x(&link.Port(), c.oneK, c.streaming, 0);
    x.SetSendMask(Ours() + "/out.bin");
    x.SetEventCallback(Record);
    ASSERT_EQ(x.StartProtocol(kDirectionSend), 0);
    EXPECT_EQ(RunTransfer(x, link, 60), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log()) << link.Trace();
    ExpectPadded(ReadFile(Peer() + "/got.bin"), data);
    // The test never sets a check type on the sender, so a match shows that the engine followed
    // the peer's request.
    EXPECT_EQ(x.CheckType(), c.checkType);
    ASSERT_FALSE(gEvents.empty());
    EXPECT_EQ(gEvents.back().event, kEventSent);
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, XmodemInterop, ::testing::ValuesIn(kXmodemCases),
                         [](const auto& info) { return std::string(info.param.name); });

// --- Ymodem -------------------------------------------------------------------------------

struct TBatchFile {
    std::string name;
    std::string data;
};

// Each file is an edge case: no data at all, real data ending in the pad byte (which must survive
// the cutting of padding), 5120 blocks of 1K so that the one-byte block number wraps twenty times,
// and six bytes in a mostly empty block. StreamingBatchEndsPromptly removes the big file by its
// index, so keep the order.
std::vector<TBatchFile> BatchFiles() {
    return {
        {"empty.txt", ""},
        {"ends-with-sub.txt", std::string("text that ends with a SUB byte\r\n\x1A", 33)},
        {"big.bin", RandomBytes(5 * 1024 * 1024, 3)},
        {"short.txt", "hello\n"},
    };
}

void WriteBatch(const std::string& folder, const std::vector<TBatchFile>& files) {
    for (const TBatchFile& f : files) {
        WriteFile(folder + "/" + f.name, f.data);
        // Set after writing, since writing changes the date. The offsets come to 0, 5, 6 and 6
        // seconds for the four batch files, so a date carried over from the file before shows up,
        // except between the last two.
        SetTime(folder + "/" + f.name, kFileTime + int64_t(f.data.size() % 7));
    }
}

void ExpectBatch(const std::string& folder, const std::vector<TBatchFile>& files) {
    for (const TBatchFile& f : files) {
        std::string path = folder + "/" + f.name;
        // Ends the helper at the first missing file, because file_size throws on a path that does
        // not exist.
        ASSERT_TRUE(fs::exists(path)) << f.name;
        EXPECT_EQ(fs::file_size(path), f.data.size()) << f.name;
        // Compared inside EXPECT_TRUE so that a mismatch does not print megabytes of binary data.
        EXPECT_TRUE(ReadFile(path) == f.data) << f.name;
        // The same formula as in WriteBatch; change both together.
        EXPECT_EQ(GetFileUnixTime(path), kFileTime + int64_t(f.data.size() % 7)) << f.name;
    }
}

class YmodemInterop : public InteropTest, public ::testing::WithParamInterface<bool> {};

TEST_P(YmodemInterop, ReceivesBatchFromPeer) {
    bool streaming = GetParam();
    // After the last EOT the receiver asks for the next header again ('G' when
    // streaming) and the peer answers with the empty name that ends the batch.
    auto files = BatchFiles();
    WriteBatch(Peer(), files);
    TPtyLink link(dir_.Path());
    // The same arguments serve both modes: the receiver asks for streaming by its start character,
    // so the sender needs no option for it.
    std::vector<std::string> args = {"sb", "-q", "-k"};
    for (const TBatchFile& f : files)
        args.push_back(f.name);
    TPeerProcess peer(args, link, Peer(), Log());

    TYmodem y(&link.Port(), true, streaming, 0);
    y.SetAnswerWait(182); // as the front end builds it
    y.SetDownloadDirectory(Ours());
    y.SetReceiveMode(2);
    y.SetEventCallback(Record);
    ASSERT_EQ(y.StartProtocol(kDirectionReceive), 0);
    // The streamed details, the lambda included, are evaluated only when the comparison fails.
    EXPECT_EQ(RunTransfer(y, link, 120), 0)
        << ReadFile(Log()) << link.Trace() << " in " << y.FileName() << " at " << y.Position()
        << " state " << y.BatchState() << "/" << y.State() << " errors " << y.TotalErrors()
        << " events " << [] {
               std::string s;
               for (auto& e : gEvents)
                   s += std::to_string(e.event) + ":" + e.file + " ";
               return s;
           }();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    ExpectBatch(Ours(), files);
    // Counts one event for each file: four here, with the empty file included and the closing
    // empty header not.
    int received = 0;
    for (const TEventRecord& e : gEvents)
        received += e.event == kEventReceived;
    EXPECT_EQ(received, int(files.size()));
}

TEST_P(YmodemInterop, SendsBatchToPeer) {
    if (GetParam())
        GTEST_SKIP() << "the peer's receiver does not stream";
    auto files = BatchFiles();
    WriteBatch(Ours(), files);
    TPtyLink link(dir_.Path());
    // No names are passed, because the receiver takes them from the Ymodem headers.
    TPeerProcess peer({"rb", "-q"}, link, Peer(), Log());

    TYmodem y(&link.Port(), true, false, 0);
    // The list holds full paths, yet ExpectBatch looks for bare names in the peer's folder, so the
    // folder part must not survive the trip.
    std::vector<std::string> list;
    for (const TBatchFile& f : files)
        list.push_back(Ours() + "/" + f.name);
    y.SetSendList(list);
    y.SetNextFileCallback(NextListedFile);
    y.SetEventCallback(Record);
    ASSERT_EQ(y.StartProtocol(kDirectionSend), 0);
    EXPECT_EQ(RunTransfer(y, link, 120), 0) << ReadFile(Log()) << link.Trace();
    EXPECT_EQ(peer.Wait(10000), 0) << ReadFile(Log()) << link.Trace();
    ExpectBatch(Peer(), files);
    int sent = 0;
    for (const TEventRecord& e : gEvents)
        sent += e.event == kEventSent;
    EXPECT_EQ(sent, int(files.size()));
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, YmodemInterop, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "YmodemG" : "Ymodem"; });

// --- Ends of transfers --------------------------------------------------------------------

class TCancelView : public TProtocolStatusView {
public:
    void UpdateStatusWindow(TAbstractProtocol&, bool, bool) override {}
    // The engine asks this while it runs, so the test can cancel in mid-transfer by setting the
    // flag between two steps.
    bool IsCancelled() const override { return cancel; }
    bool cancel = false;
};

// Cancel right behind a full block: the receiver throws its input away after its answer,
// so the abort goes out again once the line is quiet, and the receiver gives up.
TEST_F(InteropTest, CancelBehindAFullBlockReachesTheReceiver) {
    WriteFile(Ours() + "/out.bin", RandomBytes(200000, 41));
    TLineFaults line;
    // 200000 bytes at this rate take about ten seconds, so the cancel at 8192 comes long before
    // the file could be finished.
    line.bytesPerSecond = 20000;
    TPtyLink link(dir_.Path(), line);
    TPeerProcess peer({"rx", "-q", "-c", "got.bin"}, link, Peer(), Log());
    TXmodem x(&link.Port(), true, false, 0);
    x.SetSendMask(Ours() + "/out.bin");
    auto* view = new TCancelView;
    x.SetStatusWindow(view);
    ASSERT_EQ(x.StartProtocol(kDirectionSend), 0);
    // Bounds the loop, so an engine that ignores the cancel fails the assertion below instead of
    // hanging the run.
    uint64_t end = MonotonicMs() + 30000;
    bool finished = false;
    while (!finished && MonotonicMs() < end) {
        // Relaying before the step brings the peer's answers to the port. Relaying again after it
        // carries off what the step wrote.
        link.Relay();
        link.Port().Poll();
        // Cancel as soon as a block has been sent behind the acknowledged ones.
        if (x.Position() >= 8192)
            view->cancel = true;
        finished = x.RunProtocolStep();
        link.Relay();
        link.Wait(1);
    }
    ASSERT_TRUE(finished);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    // The engine has finished, but its abort may still be on the slowed line. Relaying goes on for
    // up to two seconds (200 waits of 10 ms) or until the peer exits.
    for (int i = 0; i < 200 && peer.Running(); ++i) {
        link.Relay();
        link.Wait(10);
    }
    int exit = peer.Wait(3000);
    EXPECT_NE(exit, -1) << "the receiver never saw the abort\n" << ReadFile(Log()) << link.Trace();
    // The receiver must report a failure too, not take the cut-off file for a complete one.
    EXPECT_NE(exit, 0);
}

// Ymodem-G from a sender whose terminal flush may drop its end block as it leaves: the
// batch ends within seconds, not after rounds of start characters.
TEST_F(InteropTest, StreamingBatchEndsPromptly) {
    auto files = BatchFiles();
    files.erase(files.begin() + 2); // the big file is not needed here
    WriteBatch(Peer(), files);
    TPtyLink link(dir_.Path());
    std::vector<std::string> args = {"sb", "-q", "-k"};
    for (const TBatchFile& f : files)
        args.push_back(f.name);
    // The peer writes to the pty it reads from, as on a real line.
    TPeerProcess peer(args, link.PeerSlave(), Peer(), Log());
    TYmodem y(&link.Port(), true, true, 0);
    y.SetAnswerWait(182);
    y.SetDownloadDirectory(Ours());
    y.SetReceiveMode(2);
    ASSERT_EQ(y.StartProtocol(kDirectionReceive), 0);
    uint64_t start = MonotonicMs();
    EXPECT_EQ(RunTransfer(y, link, 60), 0) << ReadFile(Log()) << link.Trace();
    // Much tighter than the limit given to RunTransfer: a batch that ends correctly but late fails
    // here.
    EXPECT_LT(MonotonicMs() - start, 8000u) << link.Trace();
    // The exit code is not checked; the received files decide.
    peer.Wait(5000);
    ExpectBatch(Ours(), files);
}

// --- A bad line ---------------------------------------------------------------------------

// Every file reported received is whole; a failure names its reason.
void ExpectCleanOutcome(uint16_t status, const std::vector<TBatchFile>& files,
                        const std::string& folder) {
    // RunTransfer gives 0xFFFF when it stops before the engine has ended.
    EXPECT_NE(status, 0xFFFF) << "the transfer did not end";
    for (const TEventRecord& e : gEvents) {
        if (e.event != kEventReceived)
            continue;
        // The event may carry a folder, while the sent files are listed by bare name.
        std::string name = fs::path(e.file).filename().string();
        bool known = false;
        for (const TBatchFile& f : files) {
            if (f.name == name) {
                known = true;
                EXPECT_TRUE(ReadFile(folder + "/" + name) == f.data) << name << " is damaged";
            }
        }
        // A damaged header could yield a name that was never sent; reporting such a file as
        // received is a failure.
        EXPECT_TRUE(known) << name;
    }
    if (status != 0) {
        EXPECT_NE(StatusStringId(status), kUnknownStatusString) << status;
        // A failure with no event at all is accepted: the expected value then stands in for the
        // missing one. Otherwise the last event must be the failure.
        EXPECT_EQ(gEvents.empty() ? int16_t(kEventReceiveFailed) : gEvents.back().event,
                  kEventReceiveFailed);
    }
}

struct TNoiseCase {
    const char* name;
    TLineFaults faults;
};

// The fault values are filled in by position, so reordering the fields of TLineFaults would change
// these cases without a compile error.
const TNoiseCase kNoise[] = {
    {"corrupt", {100, 0, 0, 11, 0}},
    {"drop", {0, 100, 0, 12, 0}},
    {"duplicate", {0, 0, 100, 13, 0}},
    {"all", {60, 60, 60, 14, 0}},
};

class NoisyLine : public InteropTest, public ::testing::WithParamInterface<TNoiseCase> {};

TEST_P(NoisyLine, YmodemBatchRecoversOrFailsCleanly) {
    std::vector<TBatchFile> files = {{"a.bin", RandomBytes(60000, 21)},
                                     {"b.txt", std::string(5000, 'b')}};
    WriteBatch(Peer(), files);
    TPtyLink link(dir_.Path(), GetParam().faults);
    TPeerProcess peer({"sb", "-q", "-k", "a.bin", "b.txt"}, link, Peer(), Log());
    TYmodem y(&link.Port(), true, false, 0);
    y.SetDownloadDirectory(Ours());
    y.SetReceiveMode(2);
    y.SetEventCallback(Record);
    ASSERT_EQ(y.StartProtocol(kDirectionReceive), 0);
    uint16_t status = RunTransfer(y, link, 240);
    peer.Wait(3000);
    // Guards the test itself: without any damage it would only repeat the clean transfer.
    EXPECT_GT(link.Damaged(), 0u);
    ExpectCleanOutcome(status, files, Ours());
    // ExpectCleanOutcome looks just at files that were reported. Success has to mean that both
    // arrived, dates included.
    if (status == 0)
        ExpectBatch(Ours(), files);
}

TEST_P(NoisyLine, XmodemSendRecoversOrFailsCleanly) {
    std::string data = RandomBytes(50000, 31);
    WriteFile(Ours() + "/out.bin", data);
    TPtyLink link(dir_.Path(), GetParam().faults);
    TPeerProcess peer({"rx", "-q", "-c", "got.bin"}, link, Peer(), Log());
    TXmodem x(&link.Port(), true, false, 0);
    x.SetSendMask(Ours() + "/out.bin");
    x.SetEventCallback(Record);
    ASSERT_EQ(x.StartProtocol(kDirectionSend), 0);
    uint16_t status = RunTransfer(x, link, 240);
    int peerExit = peer.Wait(15000);
    EXPECT_NE(status, 0xFFFF);
    // Both ends must report success before the file is compared, since a damaged final
    // acknowledgement can leave them with different results.
    if (status == 0 && peerExit == 0)
        ExpectPadded(ReadFile(Peer() + "/got.bin"), data);
    if (status != 0) {
        ASSERT_FALSE(gEvents.empty());
        EXPECT_EQ(gEvents.back().event, kEventSendFailed);
    }
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, NoisyLine, ::testing::ValuesIn(kNoise),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
