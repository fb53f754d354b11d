// The engines at the line's speed: a step does all it can while the transmit queue has
// room and the answers are there, and waits only for the line or a timer; the end of a
// Ymodem batch; names and files of received data.
#include <filesystem>

#include "app/settings.h"
#include "app/utility.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/ascii.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"

namespace fs = std::filesystem;

namespace {

// The letters run 'a' to 'w' with a period of 23, which divides neither 128 nor 1024. Neighbouring
// blocks therefore differ: the 1K block at offset 1024 starts with 'm' (1024 % 23 = 12), so a
// block sent twice or left out cannot pass for the right one.
std::string Pattern(size_t n) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i)
        s[i] = char('a' + i % 23);
    return s;
}

// The fields are filled up to 128 bytes with zeros here, so that Frame has nothing left to pad
// with 0x1A. More than 128 bytes of fields would make the subtraction wrap around. With "" the
// result is a block 0 of zeros only, which ends a Ymodem batch.
std::string HeaderFrame(const std::string& fields) {
    return Frame(0, fields + std::string(128 - fields.size(), '\0'), true, 128);
}

// Each test gets its own folder, clock and port, so answers registered on the port by one test do
// not reach another. The engines are locals of the test bodies and are gone before these members
// are destroyed.
class StepTest : public ::testing::Test {
protected:
    TScratchDir dir_;
    TManualClock clock_{1000};
    TFakePort port_;
};

// A receiver that answers every block at once: the whole file goes in one step.
TEST_F(StepTest, XmodemSenderGoesOnWhileAnswersAndRoomAreThere) {
    std::string data = Pattern(8 * 1024);
    WriteAll(dir_.File("out.bin"), data);
    // Block numbers start at 1, and each answer hangs on the complete expected frame. A wrong
    // number, check or data byte would leave the sender without its ACK, and the single step below
    // could not finish.
    for (int k = 0; k < 8; ++k)
        port_.ReplyTo(Frame(uint8_t(k + 1), data.substr(size_t(k) * 1024, 1024), true, 1024), kAck);
    port_.ReplyTo(kEot, kAck);
    TXmodem x(&port_, true, false, 0);
    x.SetSendMask(dir_.File("out.bin"));
    ASSERT_EQ(x.StartProtocol(kDirectionSend), 0);
    EXPECT_FALSE(x.RunProtocolStep()); // waits for the start character
    port_.PeerSends("C");
    // One direct call instead of Steps(), which would retry up to 100 times and so hide a step
    // that returns although room and answers are there.
    EXPECT_TRUE(x.RunProtocolStep());
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(x.Position(), int64_t(data.size()));
}

TEST_F(StepTest, YmodemBatchInOneStepEndsOnTheAcknowledgedEndBlock) {
    WriteAll(dir_.File("a.txt"), "alpha");
    WriteAll(dir_.File("b.txt"), "bravo");
    for (const char* name : {"a.txt", "b.txt"}) {
        uint8_t h[128];
        // The expected header must equal the sent one byte for byte, so it is built by the
        // engine's own function, with the file time read back from disk. The 5 is the length of
        // both "alpha" and "bravo".
        size_t used = TYmodem::BuildHeader(h, sizeof h, name, 5, GetFileUnixTime(dir_.File(name)));
        ASSERT_LE(used, 128u);
        // The header block is answered twice over: ACK for the block, then a new 'C' that asks for
        // the data. The data block on the next line gets the ACK alone.
        port_.ReplyTo(Frame(0, std::string(reinterpret_cast<char*>(h), 128)), kAck + "C");
        port_.ReplyTo(Frame(1, std::string(name[0] == 'a' ? "alpha" : "bravo"), true, 1024), kAck);
    }
    // Registered once for both files, since their EOTs are the same single byte. The 'C' after the
    // ACK asks for the next block 0: the header of b.txt the first time, the empty end block the
    // second.
    port_.ReplyTo(kEot, kAck + "C");
    port_.ReplyTo(HeaderFrame(""), kAck);
    TYmodem y(&port_, true, false, 0);
    y.SetSendList({dir_.File("a.txt"), dir_.File("b.txt")});
    y.SetNextFileCallback(NextListedFile);
    ASSERT_EQ(y.StartProtocol(kDirectionSend), 0);
    EXPECT_FALSE(y.RunProtocolStep());
    port_.PeerSends("C");
    EXPECT_TRUE(y.RunProtocolStep());
    EXPECT_EQ(StatusCode(), 0);
}

// The end-of-batch block is sent again until it is acknowledged, within the tries.
struct TEndBlockCase {
    // Becomes the last part of the test's name, so it has to be unique in the table and may hold
    // only letters, digits and underscores.
    const char* name;
    bool streaming;
    std::vector<std::string> answers; // one per end block sent ("" no answer)
    uint16_t status;
};

// Five end blocks are the limit: the rows that never get an ACK list five answers and end with too
// many errors. In nakThenAck a NAK and a stray 'C' each bring the block again, and the ACK to the
// third one ends the upload with status 0.
const TEndBlockCase kEndBlockCases[] = {
    {"acknowledgedAtOnce", false, {kAck}, 0},
    {"nakThenAck", false, {kNak, "C", kAck}, 0},
    {"lostAnswerThenAck", false, {"", kAck}, 0},
    {"neverAcknowledged", false, {kNak, "", kNak, "", kNak}, kStatusTooManyErrors},
    {"receiverCancels", false, {"\x18\x18"}, kStatusCancelRequested},
    {"streamingAcknowledged", true, {"", kAck}, 0},
    {"streamingNeverAcknowledged", true, {"", "", "", "", ""}, kStatusTooManyErrors},
};

// WithParamInterface is added to the fixture because StepTest already derives from testing::Test.
// TestWithParam would bring in that base a second time.
class EndBlock : public StepTest, public ::testing::WithParamInterface<TEndBlockCase> {};

// The port answers the file itself by registered replies, but the end block has none. The test
// thus gets control back after each end block and gives the answer from the table by hand.
TEST_P(EndBlock, UploadSucceedsOnlyWhenTheEndIsTaken) {
    const TEndBlockCase& c = GetParam();
    WriteAll(dir_.File("a.txt"), "alpha");
    uint8_t h[128];
    TYmodem::BuildHeader(h, sizeof h, "a.txt", 5, GetFileUnixTime(dir_.File("a.txt")));
    // In streaming mode the receiver answers the header with 'G' alone and leaves data blocks
    // unanswered, so no reply is registered for block 1 in that case.
    port_.ReplyTo(Frame(0, std::string(reinterpret_cast<char*>(h), 128)),
                  c.streaming ? std::string("G") : kAck + "C");
    if (!c.streaming)
        port_.ReplyTo(Frame(1, "alpha", true, 1024), kAck);
    port_.ReplyTo(kEot, kAck + (c.streaming ? "G" : "C"));
    TYmodem y(&port_, true, c.streaming, 0);
    y.SetSendList({dir_.File("a.txt")});
    y.SetNextFileCallback(NextListedFile);
    ASSERT_EQ(y.StartProtocol(kDirectionSend), 0);
    y.RunProtocolStep();
    port_.PeerSends(c.streaming ? "G" : "C");
    bool finished = false;
    const std::string endBlock = HeaderFrame("");
    // In round 0 the first Steps sends the whole file and the first end block, hence the search in
    // the sent bytes instead of a comparison. In later rounds the repeated end block was already
    // sent by the Steps at the end of the round before, and TakeSent picks it up here.
    for (size_t i = 0; i < c.answers.size() && !finished; ++i) {
        finished = Steps(y);
        std::string sent = port_.TakeSent();
        ASSERT_FALSE(finished) << "ended before end block " << i;
        EXPECT_NE(sent.find(endBlock), std::string::npos) << "end block " << i;
        // No answer means time has to pass: 92 ticks alone must be enough to make the sender
        // repeat the block, because the next round expects it without moving the clock again.
        if (c.answers[i].empty())
            clock_.AdvanceTicks(92);
        else
            port_.PeerSends(c.answers[i]);
        finished = Steps(y);
    }
    // Only for an upload that has not ended after its last listed answer, such as a row ending in
    // "". The bound of three waits keeps a sender that does not give up from hanging the test.
    for (int i = 0; i < 3 && !finished; ++i) {
        clock_.AdvanceTicks(183);
        finished = Steps(y);
    }
    EXPECT_TRUE(finished);
    EXPECT_EQ(StatusCode(), c.status);
}

// The table's names replace the running index, which gives tests such as
// Ymodem/EndBlock.UploadSucceedsOnlyWhenTheEndIsTaken/nakThenAck.
INSTANTIATE_TEST_SUITE_P(Ymodem, EndBlock, ::testing::ValuesIn(kEndBlockCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Ymodem-G: the batch ends at once on the end block (acknowledged, so the sender knows),
// and soon when the sender left without one.
TEST_F(StepTest, StreamingReceiveEndsPromptlyAfterTheBatch) {
    // Both rounds use the port and clock of the fixture, so each must take everything that was
    // sent before the next one starts. The folder is new each time, so the second f.txt does not
    // meet the first.
    for (bool endBlockArrives : {true, false}) {
        TScratchDir dir;
        TYmodem y(&port_, true, true, 0);
        y.SetDownloadDirectory(dir.Path());
        y.SetReceiveMode(2);
        y.StartProtocol(kDirectionReceive);
        // The header holds "f.txt", a NUL and the size "3", 7 bytes in all. The literal is split
        // because "\03" in one piece would be read as a single octal escape. Data and EOT arrive
        // together and get one ACK, the one for the EOT, as streamed blocks are not acknowledged.
        std::vector<TPeerStep> script = {{0, "", ""},
                                         {10, "", "G"},
                                         {1,
                                          HeaderFrame(std::string("f.txt\0"
                                                                  "3",
                                                                  7)),
                                          "G"},
                                         {1, Frame(1, "abc", true, 1024) + kEot, kAck},
                                         {10, "", "G"}};
        EXPECT_FALSE(PlayScript(y, port_, clock_, script));
        if (endBlockArrives) {
            port_.PeerSends(HeaderFrame(""));
            EXPECT_TRUE(Steps(y));
            EXPECT_EQ(port_.TakeSent(), kAck);
        } else {
            // The wait is pinned from both sides: after 30 ticks the receiver must still be
            // waiting, after 60 it must have ended. The 'G' for the next file was already taken by
            // PlayScript, so the empty result below means no second one went out.
            clock_.AdvanceTicks(30);
            EXPECT_FALSE(Steps(y));
            clock_.AdvanceTicks(30);
            EXPECT_TRUE(Steps(y)); // within about 3 s, one start character only
            EXPECT_EQ(port_.TakeSent(), "");
        }
        EXPECT_EQ(StatusCode(), 0);
        // The block carried "abc" and 1021 padding bytes. The size from the header cuts the
        // padding off.
        EXPECT_EQ(ReadAll(dir.File("f.txt")), "abc");
    }
}

// ASCII: a line at once fills the queue in one step; character and line pauses take
// exactly their ticks.
TEST_F(StepTest, AsciiUploadFillsTheQueueAndPausesExactly) {
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += "line " + std::to_string(i) + "\n";
    WriteAll(dir_.File("up.txt"), text);
    {
        TAscii a(&port_, 0);
        a.expandBlanks = 0;
        a.SetSendMask(dir_.File("up.txt"));
        a.StartProtocol(kDirectionSend);
        // With no delays set, all 200 lines (1690 bytes) must go out in this one call, which also
        // reports the end.
        EXPECT_TRUE(a.RunProtocolStep());
        EXPECT_EQ(port_.TakeSent(), text);
    }
    // The ticks are steps from the row before, not times since the start. With charDelay 3 the 'l'
    // goes at once, 2 ticks later nothing may go, and 1 tick more (3 in all) brings the 'i'. The
    // line delay of 4 is tested in the same way as 3 + 1.
    struct {
        uint16_t charDelay, lineDelay;
        std::vector<std::pair<uint32_t, std::string>> ticksAndSent;
    } cases[] = {
        {3, 0, {{0, "l"}, {2, ""}, {1, "i"}, {2, ""}, {1, "n"}}},
        {0, 4, {{0, "line 0\n"}, {3, ""}, {1, "line 1\n"}, {3, ""}, {1, "line 2\n"}}},
    };
    for (auto& c : cases) {
        TAscii a(&port_, 0);
        a.charDelay = c.charDelay;
        a.lineDelay = c.lineDelay;
        a.SetSendMask(dir_.File("up.txt"));
        a.StartProtocol(kDirectionSend);
        for (auto& [ticks, sent] : c.ticksAndSent) {
            clock_.AdvanceTicks(ticks);
            EXPECT_FALSE(a.RunProtocolStep());
            EXPECT_EQ(port_.TakeSent(), sent) << "after " << ticks;
        }
    }
}

// A full transmit queue makes every sender wait: the step returns.
TEST_F(StepTest, FullQueueMakesTheStepReturn) {
    // The output queue has room for 600 bytes, and holding the output keeps it from draining, so
    // neither sender can get on, however often it is stepped.
    TFakePort port(8192, 600);
    port.HoldOutput(true);
    std::string data = Pattern(4096);
    WriteAll(dir_.File("up.txt"), data);
    TAscii a(&port, 0);
    a.SetSendMask(dir_.File("up.txt"));
    a.StartProtocol(kDirectionSend);
    EXPECT_FALSE(a.RunProtocolStep());
    EXPECT_LE(port.OutCount(), 600);
    // The queue still holds what the ASCII sender left there. Even an empty one could not take a
    // 1K frame of 3 + 1024 + 2 = 1029 bytes, so the position has to stay at 0.
    TXmodem x(&port, true, false, 0);
    x.SetSendMask(dir_.File("up.txt"));
    x.StartProtocol(kDirectionSend);
    port.PeerSends("C");
    EXPECT_FALSE(x.RunProtocolStep());
    EXPECT_EQ(x.Position(), 0);
}

// --- Received names and files -------------------------------------------------------------

TEST(LongNames, KeepTheirExtension) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TYmodem y(&port, true, false, 0);
    y.SetDownloadDirectory(dir.Path());
    y.SetReceiveMode(2);
    y.StartProtocol(kDirectionReceive);
    std::string name = "deep/path/" + std::string(300, 'n') + ".txt";
    // The length 2 covers the NUL and the digit, split for the same octal reason as above. With
    // the 314 characters of the name the fields take 316 bytes, too many for HeaderFrame, so the
    // header goes out as a 1024-byte block.
    std::string fields = name + std::string("\0"
                                            "2",
                                            2);
    std::string header = fields + std::string(1024 - fields.size(), '\0');
    EXPECT_TRUE(PlayScript(y, port, clock,
                           {{0, "", ""},
                            {10, "", "C"},
                            {1, Frame(0, header, true, 1024), kAck + "C"},
                            {1, Frame(1, "hi", true, 1024), kAck},
                            {1, kEot, kAck},
                            {10, "", "C"},
                            {1, HeaderFrame(""), kAck}}));
    EXPECT_EQ(StatusCode(), 0);
    std::vector<fs::path> files;
    for (const auto& e : fs::directory_iterator(dir.Path()))
        files.push_back(e.path());
    // The iterator lists folders as well, so a single entry also shows that "deep/path" from the
    // sender's name was not created in the download folder.
    ASSERT_EQ(files.size(), 1u);
    std::string got = files[0].filename().string();
    // As long as the path field allows, the extension kept.
    EXPECT_EQ(files[0].string().size(), kProtoPathSize - 1);
    EXPECT_EQ(got.substr(got.size() - 4), ".txt");
    EXPECT_EQ(ReadAll(files[0].string()), "hi");

    // One plain long name of 304 characters and one whose first 240 are control characters. Both
    // must come out within the limit with their last four characters unchanged.
    for (const std::string& source : {std::string(300, 'x') + ".txt",
                                      std::string(240, '\x01') + std::string(260, 'y') + ".doc"}) {
        std::string clean = CleanIncomingName(source);
        EXPECT_LE(clean.size(), kMaxNameLength) << source.size();
        EXPECT_EQ(clean.substr(clean.size() - 4), source.substr(source.size() - 4));
    }
    // Of the 8 characters allowed, ".txt" takes 4, which leaves "abcd" of the stem. The 7
    // characters of "abc.txt" already fit and stay as they are.
    EXPECT_EQ(ShortenKeepingExtension("abcdef.txt", 8), "abcd.txt");
    EXPECT_EQ(ShortenKeepingExtension("abc.txt", 8), "abc.txt");
}

// A link planted where the download goes is replaced, never written through.
TEST(ReceivedFiles, PlantedLinksCannotRedirectTheWrite) {
    // With an existing victim the link gives way to a real file. With a missing one the link
    // dangles, and the receive must end with access denied without creating the victim.
    for (bool targetExists : {true, false}) {
        TScratchDir dir;
        TManualClock clock(1000);
        TFakePort port;
        fs::create_directories(dir.File("down"));
        if (targetExists)
            WriteAll(dir.File("victim"), "precious");
        fs::create_symlink(dir.File("victim"), dir.File("down/got.bin"));
        TXmodem x(&port, false, false, 0);
        x.SetFileName(dir.File("down/got.bin"));
        x.SetReceiveMode(2);
        x.StartProtocol(kDirectionReceive);
        // The answers do not matter here, so "*" accepts them all. The EOT is sent twice because
        // the receiver answers the first with NAK and takes the second.
        PlayScript(x, port, clock,
                   {{0, "", "*"}, {1, Frame(1, "new"), "*"}, {1, kEot, "*"}, {1, kEot, "*"}});
        if (targetExists) {
            EXPECT_EQ(StatusCode(), 0);
            EXPECT_FALSE(fs::is_symlink(dir.File("down/got.bin")));
            // Xmodem transmits no file size, so the file keeps the 0x1A padding of its block and
            // only the first 3 bytes can be compared.
            EXPECT_EQ(ReadAll(dir.File("down/got.bin")).substr(0, 3), "new");
            EXPECT_EQ(ReadAll(dir.File("victim")), "precious");
        } else {
            EXPECT_EQ(StatusCode(), kStatusAccessDenied);
            EXPECT_FALSE(fs::exists(dir.File("victim")));
        }
    }
}

// Flags of an open descriptor of this process on the path ("" when none is open).
std::string OpenFlagsOf(const std::string& path) {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator("/proc/self/fd", ec)) {
        // Links that cannot be read give an empty path through ec and are passed over. The
        // comparison is by text, so the path must be written as the kernel reports it.
        if (fs::read_symlink(e.path(), ec) != fs::path(path))
            continue;
        std::string info = ReadAll("/proc/self/fdinfo/" + e.path().filename().string());
        size_t at = info.find("flags:");
        // Takes the rest of the line after the 6 characters of "flags:". The white space in front
        // of the number stays in, and std::stoul skips it.
        return at == std::string::npos ? "" : info.substr(at + 6, info.find('\n', at) - at - 6);
    }
    return "";
}

TEST(ReceivedFiles, TransferFilesAreCloseOnExec) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    WriteAll(dir.File("out.bin"), "data");
    TXmodem send(&port, false, false, 0);
    send.SetSendMask(dir.File("out.bin"));
    send.StartProtocol(kDirectionSend);
    port.PeerSends("C");
    Steps(send);
    TXmodem receive(&port, false, false, 0);
    receive.SetFileName(dir.File("in.bin"));
    receive.StartProtocol(kDirectionReceive);
    Steps(receive);
    // Both engines must still be alive here, because /proc lists only descriptors that are open at
    // this moment.
    for (const std::string& path : {dir.File("out.bin"), dir.File("in.bin")}) {
        std::string flags = OpenFlagsOf(path);
        ASSERT_FALSE(flags.empty()) << path;
        // fdinfo prints the flags in octal, hence base 8. The bit is Linux's O_CLOEXEC; without it
        // a program started during a transfer would inherit the open file.
        EXPECT_NE(std::stoul(flags, nullptr, 8) & 02000000u, 0u) << path << " " << flags;
    }
}

// Every errno the file calls report has the text of its own code.
TEST(FileErrors, MapToTheirCodes) {
    // The direction is part of the key, since one errno can give two codes: ENOENT is 2 when
    // reading and 3 when writing, EIO is 161 when reading and 160 when writing.
    struct {
        int err;
        bool writing;
        uint16_t code;
    } cases[] = {
        {ENOENT, false, 2}, {ENOENT, true, 3},  {ENOTDIR, false, 3}, {ENAMETOOLONG, true, 3},
        {EMFILE, false, 4}, {ENFILE, true, 4},  {EACCES, true, 5},   {EPERM, true, 5},
        {EISDIR, true, 5},  {EEXIST, true, 5},  {ELOOP, true, 5},    {EBADF, false, 6},
        {ENOMEM, false, 8}, {EROFS, true, 150}, {ENOSPC, true, 160}, {EDQUOT, true, 160},
        {EIO, true, 160},   {EIO, false, 161},  {EFBIG, true, 162},
    };
    for (auto& c : cases)
        EXPECT_EQ(FileErrorStatus(c.err, c.writing), c.code) << c.err << " " << c.writing;
}

} // namespace
