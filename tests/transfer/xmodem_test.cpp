// The Xmodem machines against scripted peers on the in-memory port.
#include <filesystem>

#include "tests/support/scratch_dir.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/xmodem.h"

namespace fs = std::filesystem;

namespace {

// Rounds up to whole blocks, as the received file has no other length to go by. "tail" gives (4 +
// 127) / 128 * 128 = 128 bytes, a text of exactly 128 stays as it is, and an empty one stays
// empty.
std::string Padded(std::string s, size_t size = 128) {
    s.resize((s.size() + size - 1) / size * size, '\x1A');
    return s;
}

// Full blocks, so the expected files need no padding, and a different letter for each, so a lost,
// doubled or swapped block shows in the comparison.
const std::string kA(128, 'A'), kB(128, 'B'), kC(128, 'C');

struct TReceiveCase {
    const char* name;
    // The check the receiver asks for first: it opens with 'C' for the CRC and with NAK for the
    // checksum.
    int16_t checkType;
    std::vector<TPeerStep> script;
    uint16_t status;
    std::string file; // expected content when received
    // Also decides whether the file is compared at all: that happens only for kEventReceived, so
    // failing rows leave the content empty.
    int16_t lastEvent;
};

// The receiver speaks first, so each script opens with a row of 0 ticks and no peer bytes. A first
// EOT is answered with NAK and only the second with ACK, so that a single noisy byte cannot end
// the file. The wait of 183 ticks is one more than the answer wait the test sets.
const TReceiveCase kReceiveCases[] = {
    {"crcTwoBlocksTwoEots",
     kCheckCrc16,
     {{0, "", "C"},
      {1, Frame(1, kA) + Frame(2, "tail"), kAck + kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA + Padded("tail"),
     kEventReceived},
    {"checksumBlocks",
     kCheckSum,
     {{0, "", kNak}, {1, Frame(1, kA, false), kAck}, {1, kEot, kNak}, {1, kEot, kAck}},
     0,
     kA,
     kEventReceived},
    {"oneKBlocks",
     kCheckCrc16,
     {{0, "", "C"},
      {1, Frame(1, std::string(1000, 'k'), true, 1024), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     Padded(std::string(1000, 'k'), 1024),
     kEventReceived},
    {"endAcceptedWhenSecondEotNeverComes",
     kCheckCrc16,
     {{0, "", "C"}, {1, Frame(1, kA), kAck}, {1, kEot, kNak}, {183, "", kAck}},
     0,
     kA,
     kEventReceived},
    {"repeatedBlockAcknowledgedNotWrittenTwice",
     kCheckCrc16,
     {{0, "", "C"},
      {1, Frame(1, kA), kAck},
      {1, Frame(1, kA), kAck},
      {1, Frame(2, kB), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA + kB,
     kEventReceived},
    // A noisy header byte: the frame passes as noise, the line goes quiet, NAK, and the
    // repeated block is taken.
    {"noisyHeaderByteResynchronises",
     kCheckCrc16,
     {{0, "", "C"},
      {1, Frame(1, kA) + Frame(2, kB), kAck + kAck},
      {1, "x" + Frame(3, kC).substr(1), ""},
      {10, "", kNak},
      {1, Frame(3, kC), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA + kB + kC,
     kEventReceived},
    // The same when the block number looks like a 1K header: the partial frame times out.
    {"noisyHeaderBeforeBlockTwo",
     kCheckCrc16,
     {{0, "", "C"},
      {1, Frame(1, kA), kAck},
      {1, "x" + Frame(2, kB).substr(1), ""},
      {183, "", kNak},
      {1, Frame(2, kB), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA + kB,
     kEventReceived},
    {"badCheckNakedAndRetried",
     kCheckCrc16,
     {{0, "", "C"},
      {1,
       [] {
           std::string f = Frame(1, kA);
           // Index 10 is the eighth data byte, after the three header bytes. Flipping its low bit
           // turns 'A' into '@' while the CRC stays that of the sound block, so only the check can
           // find the damage.
           f[10] ^= 1;
           return f;
       }(),
       ""},
      {10, "", kNak},
      {1, Frame(1, kA), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA,
     kEventReceived},
    {"badComplementIsNoiseNotAbort",
     kCheckCrc16,
     {{0, "", "C"},
      {1,
       [] {
           std::string f = Frame(1, kA);
           // Number and complement must add up to 255, so block 1 needs 254 here. With 0 the
           // header is not believed: the receiver stays silent until the line is quiet, then asks
           // again with NAK.
           f[2] = 0;
           return f;
       }(),
       ""},
      {10, "", kNak},
      {1, Frame(1, kA), kAck},
      {1, kEot, kNak},
      {1, kEot, kAck}},
     0,
     kA,
     kEventReceived},
    // A sound frame with the wrong number is a real sequence error; the status survives
    // the abort sequence and the answers sent after it was set.
    {"wrongBlockNumberAborts",
     kCheckCrc16,
     {{0, "", "C"}, {1, Frame(1, kA), kAck}, {1, Frame(3, kC), kAbortSequence}},
     kStatusWrongBlock,
     "",
     kEventReceiveFailed},
    {"threeCansAbort",
     kCheckCrc16,
     {{0, "", "C"}, {1, Frame(1, kA), kAck}, {1, "\x18\x18\x18", kAbortSequence}},
     kStatusCancelRequested,
     "",
     kEventReceiveFailed},
    // Unanswered 'C' four times, then checksum NAKs until the error limit.
    {"silentSenderTimesOut",
     kCheckCrc16,
     {{0, "", "C"},
      {183, "", "C"},
      {183, "", "C"},
      {183, "", "C"},
      {183, "", kNak},
      {183, "", kNak},
      {183, "", kNak},
      {183, "", kNak},
      {183, "", kNak},
      {183, "", kNak},
      {183, "", ""}},
     kStatusTimeout,
     "",
     kEventReceiveFailed},
};

// The scripted tests run under the suite name Scripts/XmodemReceive. The plain tests further down
// share the short name but do not use this fixture.
class XmodemReceive : public ::testing::TestWithParam<TReceiveCase> {};

TEST_P(XmodemReceive, FollowsScript) {
    const TReceiveCase& c = GetParam();
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TXmodem x(&port, false, false, 0);
    // Must stay below the 183 ticks in the scripts, because those rows rely on one clock move to
    // run out the wait.
    x.SetAnswerWait(182);
    x.SetCheckType(c.checkType);
    x.SetFileName(dir.File("got.bin"));
    // The log is one static list for the whole program, so events of an earlier test would
    // otherwise be counted here.
    TEventLog::Events().clear();
    x.SetEventCallback(TEventLog::Record);
    ASSERT_EQ(x.StartProtocol(kDirectionReceive), 0);
    EXPECT_TRUE(PlayScript(x, port, clock, c.script));
    EXPECT_EQ(StatusCode(), c.status);
    ASSERT_FALSE(TEventLog::Events().empty());
    EXPECT_EQ(TEventLog::Events().front(), kEventReceiveStart);
    EXPECT_EQ(TEventLog::Events().back(), c.lastEvent);
    // With the first and last entries checked above, a size of 2 means exactly one start and one
    // final event, also for transfers that fail.
    EXPECT_EQ(TEventLog::Events().size(), 2u);
    if (c.lastEvent == kEventReceived) {
        EXPECT_EQ(ReadAll(dir.File("got.bin")), c.file);
    }
}

INSTANTIATE_TEST_SUITE_P(Scripts, XmodemReceive, ::testing::ValuesIn(kReceiveCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(XmodemReceive, CancelEndsAtOnceWithAbortSequence) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    // The status view keeps a pointer to this flag, so it is declared before the engine and
    // outlives it. Setting it later acts like a press of the Cancel button.
    bool cancel = false;
    TXmodem x(&port, false, false, 0);
    x.SetStatusWindow(new TFakeStatusView(&cancel));
    x.SetFileName(dir.File("got.bin"));
    TEventLog::Events().clear();
    x.SetEventCallback(TEventLog::Record);
    x.StartProtocol(kDirectionReceive);
    EXPECT_FALSE(PlayScript(x, port, clock, {{0, "", "C"}, {1, Frame(1, kA), kAck}}));
    cancel = true;
    // The next pump tick sends the abort; once the line is quiet it goes again and ends.
    EXPECT_FALSE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    // One tick beyond the quiet time, with no bytes from the peer in between, so the second abort
    // sequence and the end are due in the next steps.
    clock.AdvanceTicks(TXmodem::kAbortQuietTicks + 1);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(port.TakeSent(), kAbortSequence);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    EXPECT_EQ(TEventLog::Events().back(), kEventReceiveFailed);
}

TEST(XmodemReceive, NoFileNameIsRefused) {
    TManualClock clock(1000);
    TFakePort port;
    TXmodem x(&port, false, false, 0);
    // The return value is not looked at: the test expects the refusal as an end within the steps,
    // with its own status.
    x.StartProtocol(kDirectionReceive);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(StatusCode(), kStatusNoFileName);
}

// --- Sender -------------------------------------------------------------------------------

class XmodemSend : public ::testing::Test {
protected:
    // Runs after data_ has its initial value, so a test that wants other data must change data_
    // and write the file again itself, as the 1K fallback test does.
    void SetUp() override {
        TEventLog::Events().clear();
        WriteAll(dir_.File("out.bin"), data_);
    }
    void Start(TXmodem& x) {
        x.SetSendMask(dir_.File("out.bin"));
        x.SetEventCallback(TEventLog::Record);
        // A failed ASSERT leaves only this helper, not the test that called it, so the test goes
        // on and reports its own mismatches as well.
        ASSERT_EQ(x.StartProtocol(kDirectionSend), 0);
    }
    TScratchDir dir_;
    TManualClock clock_{1000};
    TFakePort port_;
    // 132 bytes: one full block and one with 4 bytes of data and 124 of padding, so a short last
    // block is part of the ordinary run.
    std::string data_ = kA + "tail";
};

TEST_F(XmodemSend, CrcStartTurnsPlainXmodemIntoCrc) {
    TXmodem x(&port_, false, false, 0);
    Start(x);
    EXPECT_EQ(x.ProtocolNumber(), 1);
    EXPECT_TRUE(PlayScript(x, port_, clock_,
                           {{0, "", ""},
                            {1, "C", Frame(1, kA)},
                            {1, kAck, Frame(2, "tail")},
                            {1, kAck, kEot},
                            {1, kNak, kEot},
                            {1, kAck, ""}}));
    // The number moved from 1 to 2 because the receiver opened with 'C'. The engine was built the
    // same way as in the NAK test below, where the blocks carry checksums.
    EXPECT_EQ(x.ProtocolNumber(), 2);
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(TEventLog::Events(), (std::vector<int16_t>{kEventSendStart, kEventSent}));
}

TEST_F(XmodemSend, NakStartSendsChecksumBlocksAndResendsOnNak) {
    TXmodem x(&port_, false, false, 0);
    Start(x);
    EXPECT_TRUE(PlayScript(x, port_, clock_,
                           {{1, kNak, Frame(1, kA, false)},
                            {1, kNak, Frame(1, kA, false)},
                            {1, kAck, Frame(2, "tail", false)},
                            {1, kAck, kEot},
                            {1, kAck, ""}}));
    EXPECT_EQ(StatusCode(), 0);
    // The first NAK is the start signal and counts as no error. Only the second, which made block
    // 1 go again, does.
    EXPECT_EQ(x.TotalErrors(), 1);
}

TEST_F(XmodemSend, OneKFallsBackToShortBlocksAfterTooManyErrors) {
    // 1027 bytes: one full 1K block plus 3 bytes, so the file still has data left after the
    // fallback has covered the first 1024.
    data_ = std::string(1024, 'k') + "end";
    WriteAll(dir_.File("out.bin"), data_);
    TXmodem x(&port_, true, false, 0);
    Start(x);
    // The 1K block goes out once and is repeated for five NAKs. It was not acknowledged, so the
    // fallback starts again at offset 0 with number 1 and not behind the block.
    std::vector<TPeerStep> script = {{1, "C", Frame(1, data_.substr(0, 1024), true, 1024)}};
    for (int i = 0; i < 5; ++i)
        script.push_back({1, kNak, Frame(1, data_.substr(0, 1024), true, 1024)});
    // The sixth error: the same data goes on in 128-byte blocks.
    script.push_back({1, kNak, Frame(1, data_.substr(0, 128))});
    // Blocks 2 to 8 carry bytes 128 to 1023, the rest of the failed 1K block: b = 7 sends block 8
    // from offset 896. Block 9 then holds "end".
    for (int b = 1; b < 8; ++b)
        script.push_back({1, kAck, Frame(uint8_t(b + 1), data_.substr(size_t(b) * 128, 128))});
    script.push_back({1, kAck, Frame(9, "end")});
    script.push_back({1, kAck, kEot});
    script.push_back({1, kAck, ""});
    EXPECT_TRUE(PlayScript(x, port_, clock_, script));
    EXPECT_EQ(StatusCode(), 0);
}

TEST_F(XmodemSend, UnansweredEotEndsWithTooManyErrors) {
    TXmodem x(&port_, false, false, 0);
    x.SetAnswerWait(182);
    Start(x);
    PlayScript(x, port_, clock_, {{1, "C", "*"}, {1, kAck, "*"}, {1, kAck, kEot}});
    bool finished = false;
    // The bound of 20 waits is for the test's sake: a sender that repeats its EOT for good fails
    // the check below instead of hanging.
    for (int i = 0; i < 20 && !finished; ++i) {
        clock_.AdvanceTicks(183);
        finished = Steps(x);
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(StatusCode(), kStatusTooManyErrors);
    EXPECT_EQ(TEventLog::Events().back(), kEventSendFailed);
}

TEST_F(XmodemSend, ReceiverCancelEndsTheSend) {
    TXmodem x(&port_, false, false, 0);
    Start(x);
    EXPECT_TRUE(PlayScript(x, port_, clock_, {{1, "C", Frame(1, kA)}, {1, "\x18\x18", "*"}}));
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
    EXPECT_EQ(TEventLog::Events().back(), kEventSendFailed);
}

TEST_F(XmodemSend, SilentReceiverTimesOutAfterTheRetries) {
    TXmodem x(&port_, false, false, 0);
    Start(x);
    bool finished = false;
    for (int i = 0; i < 12 && !finished; ++i) {
        clock_.AdvanceTicks(183);
        finished = Steps(x);
    }
    EXPECT_TRUE(finished);
    // Silence before the start character ends as a timeout, unlike the unanswered EOT above, which
    // ends with too many errors.
    EXPECT_EQ(StatusCode(), kStatusTimeout);
}

TEST_F(XmodemSend, CancelSendsAbortSequence) {
    bool cancel = false;
    TXmodem x(&port_, false, false, 0);
    x.SetStatusWindow(new TFakeStatusView(&cancel));
    Start(x);
    PlayScript(x, port_, clock_, {{1, "C", Frame(1, kA)}});
    cancel = true;
    EXPECT_FALSE(Steps(x));
    EXPECT_EQ(port_.TakeSent(), kAbortSequence);
    // A receiver that throws its input away after a block acknowledges it and then waits:
    // the abort goes out again only once its answers have stopped.
    for (int i = 0; i < 3; ++i) {
        // Each ACK arrives 2 ticks before the quiet time is over and has to start it afresh. If
        // the time were counted from the first abort, the second one would go out during this
        // loop.
        clock_.AdvanceTicks(TXmodem::kAbortQuietTicks - 2);
        port_.PeerSends(kAck);
        EXPECT_FALSE(Steps(x));
        EXPECT_EQ(port_.TakeSent(), "");
    }
    clock_.AdvanceTicks(TXmodem::kAbortQuietTicks + 1);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(port_.TakeSent(), kAbortSequence);
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
}

TEST_F(XmodemSend, NoFileFailsAtTheFirstStep) {
    TXmodem x(&port_, false, false, 0);
    x.SetSendMask(dir_.File("missing.bin"));
    x.SetEventCallback(TEventLog::Record);
    // Starting succeeds although the file is missing. The failure comes with the first steps, and
    // nothing may have reached the line by then.
    EXPECT_EQ(x.StartProtocol(kDirectionSend), 0);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(StatusCode(), kStatusNoMatchingFiles);
    EXPECT_EQ(port_.Sent(), "");
}

} // namespace
