// Our Zmodem engine against the standard Unix sz and rz over pty pairs: batches both
// ways with the peers' options, commands that must not run, resumed downloads and a line
// that damages bytes.
#include <iostream>

#include <gif_lib.h>

#include "app/settings.h"
#include "tests/transfer/interop_support.h"
#include "transfer/zmodem.h"
#include "viewers/picture_decoder.h"

namespace fs = std::filesystem;

namespace {

bool HaveZmodemPeers() {
    return fs::exists("/usr/bin/sz") && fs::exists("/usr/bin/rz");
}

// Eight rounds of all 256 values put every control character into the data, including those Zmodem
// has to escape. With the 6 bytes at the end the text is 2054 bytes long.
std::string AllBytes() {
    std::string s;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b)
            s += char(b);
    // The escaped CR after '@' both ways.
    s += "@\r@\x8d\x40\r";
    return s;
}

// The batch mixes an empty file, which has no data to send, names in mixed case, and binary
// contents. The random files have fixed seeds, so both ends and the later comparison see the same
// bytes. Only the length of the last file is up to the test.
std::vector<TBatchFile> ZmodemFiles(size_t bigSize) {
    return {
        {"empty.txt", ""},
        {"Mixed.Case.TXT", "Mixed case names keep their case\n"},
        {"kilo.bin", RandomBytes(4 * 1024, 5)},
        {"all-bytes.bin", AllBytes()},
        {"Big.bin", RandomBytes(bigSize, 7)},
    };
}

// Each comparison adds 0 or 1. The list is global and is not emptied here, so a test that runs two
// transfers clears it in between.
int Count(int16_t event) {
    int n = 0;
    for (const TEventRecord& e : gEvents)
        n += e.event == event;
    return n;
}

// Only for failure messages: each event as its number, a colon and the file, in the order they
// came.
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
        // A skip in the base class ends only its own SetUp, not this one, so it has to be checked
        // before going on.
        if (IsSkipped())
            return;
        if (!HaveZmodemPeers())
            GTEST_SKIP() << "lrzsz is not installed";
        // Some tests change the global settings, such as those for files that already exist, and
        // must not pass them on to the next.
        ResetSettings();
    }
    // Our receiver as the front end builds it.
    std::unique_ptr<TRecoverZmodem> Receiver(TPtyLink& link, bool crc32, uint16_t more = 0) {
        // The engine uses the port inside the link, so callers declare the link first and the
        // engine after it, which destroys the engine first.
        auto z = std::make_unique<TRecoverZmodem>(
            &link.Port(), uint16_t((crc32 ? kOptionZmodemCrc32 : 0) | more));
        z->SetFileManagement(true, false, 1);
        z->SetDownloadDirectory(Ours());
        z->SetEventCallback(Record);
        z->SetPictureParent(this); // pictures are shown when the options ask for it
        return z;
    }
    // sz with its options and the files; true when both ends ended well.
    void ReceiveFromSz(std::vector<std::string> args, const std::vector<TBatchFile>& files,
                       bool crc32, TLineFaults faults = {}) {
        WriteBatch(Peer(), files);
        TPtyLink link(dir_.Path(), faults);
        for (const TBatchFile& f : files)
            args.push_back(f.name);
        // The names were passed without a folder, as sz runs in the peer's folder, where the batch
        // was written.
        TPeerProcess peer(args, link, Peer(), Log());
        auto z = Receiver(link, crc32);
        ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
        // RunTransfer gives the final status, or 0xFFFF when the transfer did not end in time. On
        // failure the message shows no more than the last 6000 characters of the trace.
        EXPECT_EQ(RunTransfer(*z, link, 90), 0)
            << ReadFile(Log()) << " state " << z->State() << " events " << Events()
            << link.Trace().substr(link.Trace().size() > 6000 ? link.Trace().size() - 6000 : 0);
        // Our status alone would not show that sz was content with the end of the session, so its
        // exit code is checked too.
        EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
        ExpectBatch(Ours(), files);
        EXPECT_EQ(Count(kEventReceived), int(files.size())) << Events();
    }
    int64_t Interrupt(const std::string& name, const std::string& data, uint16_t options = 0);
};

// --- sz to us ---------------------------------------------------------------------------

struct TSzCase {
    // The part after the slash in the test's name. ReceivesTheBatch also picks the large file by
    // the name "crc16", so renaming that row would silently shrink its run.
    const char* name;
    std::vector<std::string> args;
    bool crc32;
};

class ZmodemFromSz : public ZmodemInterop, public ::testing::WithParamInterface<TSzCase> {};

TEST_P(ZmodemFromSz, ReceivesTheBatch) {
    const TSzCase& c = GetParam();
    // One larger file in the plain run only: the others keep the run short.
    size_t big = std::string(c.name) == "crc16" ? 3 * 1024 * 1024 + 17 : 40000;
    // The large size, 3 MB + 17 bytes, is no multiple of a block size, so the file ends in a short
    // piece. The other rows use 40000 bytes.
    ReceiveFromSz(c.args, ZmodemFiles(big), c.crc32);
}

// The options change what sz puts on the line: -e escapes all control characters, -w 4096 makes it
// wait for acknowledgements within a window, and -8 uses 8K blocks. The flag at the end is what
// our receiver offers, not an option of sz.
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
    // A loop of its own, as the test waits for the sender to leave and not for our side to report
    // success. The deadline of 20 s keeps it finite.
    uint64_t end = MonotonicMs() + 20000;
    while (peer.Running() && MonotonicMs() < end) {
        link.Relay();
        link.Port().Poll();
        z->RunProtocolStep();
        link.Wait(2);
    }
    EXPECT_FALSE(peer.Running()) << "the sender gave up";
    // "touch x" names no folder, so the file would appear in the working directory of whoever ran
    // it. The peer's folder, the download folder and the test's own directory are all looked at.
    EXPECT_FALSE(fs::exists(Peer() + "/x"));
    EXPECT_FALSE(fs::exists(Ours() + "/x"));
    EXPECT_FALSE(fs::exists("x"));
}

// --- us to rz ---------------------------------------------------------------------------

class ZmodemToRz : public ZmodemInterop, public ::testing::WithParamInterface<bool> {};

TEST_P(ZmodemToRz, SendsTheBatch) {
    bool crc32 = GetParam();
    // Only the CRC-32 run carries the 2 MB file; the CRC-16 run is kept short with 30000 bytes.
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
    // The check type is settled between both ends. rz must be found able to do CRC-32 when we want
    // it, and its ability must not switch it on when we do not.
    EXPECT_EQ(z.Crc32Agreed(), crc32);
    EXPECT_EQ(peer.Wait(10000), 0) << ReadFile(Log());
    ExpectBatch(Peer(), files);
    EXPECT_EQ(Count(kEventSent), int(files.size())) << Events();
}

INSTANTIATE_TEST_SUITE_P(Lrzsz, ZmodemToRz, ::testing::Values(false, true));

// A file the receiver will not take is skipped, not counted as sent.
TEST_F(ZmodemInterop, FilesTheReceiverRefusesAreSkipped) {
    // Both sides hold the same name, bytes and time, and -p tells rz to leave existing files
    // alone, so it turns the offer down.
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
    // A refused file is no error: the session still ends with status 0, and only the events tell a
    // skip from a delivery.
    EXPECT_EQ(RunTransfer(z, link, 30), 0) << ReadFile(Log());
    peer.Wait(5000);
    EXPECT_EQ(Count(kEventSent), 0) << Events();
    EXPECT_EQ(Count(kEventSendSkipped), 1) << Events();
}

// A download folder that is not there: the transfer ends with the error and tells the sender.
TEST_F(ZmodemInterop, AMissingDownloadFolderEndsTheTransfer) {
    WriteFile(Peer() + "/f.txt", "some bytes\n");
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"sz", "-q", "f.txt"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    // Replaces the folder that Receiver has set. It must not be created on the way either, which
    // the last check makes sure of.
    z->SetDownloadDirectory(Ours() + "/missing");
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    uint16_t status = RunTransfer(*z, link, 30);
    // 0xFFFF is also not 0, so it is ruled out first. Otherwise a transfer that hangs would pass
    // as one that ended with an error.
    EXPECT_NE(status, 0xFFFF) << "state " << z->State() << link.Trace();
    EXPECT_NE(status, 0);
    EXPECT_NE(peer.Wait(10000), 0) << "the sender heard of it";
    EXPECT_FALSE(fs::exists(Ours() + "/missing"));
}

// --- Crash recovery ---------------------------------------------------------------------

// sz is stopped partway through a file; the next run resumes near where it stopped.
// A download of the peer's file stopped past its half, the sender killed: what is on disk
// then, a true beginning of the file (0 on a failed assertion).
int64_t ZmodemInterop::Interrupt(const std::string& name, const std::string& data,
                                 uint16_t options) {
    WriteFile(Peer() + "/" + name, data);
    SetTime(Peer() + "/" + name, kFileTime);
    {
        // The line is slowed to 200000 bytes a second so that the loop can stop in the middle. A
        // file of 600 KB takes about 3 s and reaches its half after about 1.5 s; at full speed it
        // might be over before the loop looks.
        TLineFaults slow;
        slow.bytesPerSecond = 200000;
        TPtyLink link(dir_.Path(), slow);
        TPeerProcess peer({"sz", "-q", name}, link, Peer(), Log());
        auto z = Receiver(link, true, options);
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one. The HasFailure check at the end turns any failure into 0,
        // which the callers test for.
        EXPECT_EQ(z->StartProtocol(kDirectionReceive), 0);
        uint64_t end = MonotonicMs() + 20000;
        while (z->Position() < int64_t(data.size() / 2) && MonotonicMs() < end) {
            link.Relay();
            link.Port().Poll();
            z->RunProtocolStep();
            link.Wait(1);
        }
        EXPECT_GE(z->Position(), int64_t(data.size() / 2));
    } // the sender is killed; our side goes with its file as it stood on disk
    // Read only after the block above has closed, when our engine is gone and has let go of its
    // file.
    int64_t partial = int64_t(fs::file_size(Ours() + "/" + name));
    EXPECT_GT(partial, 0);
    EXPECT_LT(partial, int64_t(data.size()));
    // Compared with == inside EXPECT_TRUE so that a mismatch does not print hundreds of kilobytes
    // of binary data.
    EXPECT_TRUE(ReadFile(Ours() + "/" + name) == data.substr(0, size_t(partial)));
    return ::testing::Test::HasFailure() ? 0 : partial;
}

TEST_F(ZmodemInterop, ResumesAnInterruptedDownload) {
    std::string data = RandomBytes(600 * 1024, 11);
    int64_t partial = Interrupt("resume.bin", data);
    ASSERT_GT(partial, 0);

    // Drops the events of the interrupted run, so that messages and counts speak of the resumed
    // one alone.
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
        // Takes the first position above 0 as the point where the data began. This is why the test
        // steps the engine itself instead of calling RunTransfer.
        if (firstPosition < 0 && z->Position() > 0)
            firstPosition = z->Position();
        link.Wait(1);
    }
    ASSERT_TRUE(done);
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    // Resumed 512 bytes before the partial end (the first position seen is at or after it).
    EXPECT_GE(firstPosition, partial - 512);
    // A single step may already have taken some blocks, hence the margin above. With 310000 bytes
    // on disk, first positions from 309488 to 318192 pass, while a download begun again from 0
    // would show a much smaller one.
    EXPECT_LE(firstPosition, partial + 8192);
    EXPECT_TRUE(ReadFile(Ours() + "/resume.bin") == data);
    EXPECT_EQ(GetFileUnixTime(Ours() + "/resume.bin"), kFileTime);
}

// sz's closing "OO" lost on the line: the file is whole and the session ends well within
// the finish wait of 30 s.
TEST_F(ZmodemInterop, ALostOverAndOutEndsTheSession) {
    // The text has no capital 'O' on purpose: the line drops that byte on its way to us, and the
    // contents must not be touched by it.
    const std::vector<TBatchFile> files = {{"last.txt", "every byte here, and no capital o\n"}};
    WriteBatch(Peer(), files);
    TLineFaults faults;
    faults.dropToUs = "O";
    TPtyLink link(dir_.Path(), faults);
    TPeerProcess peer({"sz", "-q", "last.txt"}, link, Peer(), Log());
    auto z = Receiver(link, true);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    // The limit of 20 lies below the 30 s finish wait, so a receiver that sits the wait out fails
    // here.
    EXPECT_EQ(RunTransfer(*z, link, 20), 0) << " state " << z->State() << " " << Events();
    // Without this the test would also pass when the filter dropped nothing and the closing bytes
    // arrived as usual.
    EXPECT_GT(link.Damaged(), 0u) << "the filter took the OO";
    ExpectBatch(Ours(), files);
    EXPECT_EQ(Count(kEventReceived), 1) << Events();
    peer.Wait(5000);
}

// --- A resumed picture -------------------------------------------------------------------

constexpr int kPictureWidth = 800, kPictureHeight = 700;

// The pixels a picture view drew, decoded as the bytes came.
class TDecodedPicture : public TPictureFeed, public TDecoderOutput {
public:
    // The results are static because the engine obtains the view through the factory and the view
    // deletes itself at the end. The test has no object left to ask.
    static inline std::vector<uint8_t> pixels;
    static inline bool complete = false;
    // Not reset by the constructor, unlike the other two, because it counts over several views. A
    // test that uses it sets it to 0 first.
    static inline int finished = 0;
    explicit TDecodedPicture(const std::string& name) : decoder_(MakePictureDecoder(name, *this)) {
        pixels.assign(size_t(kPictureWidth) * kPictureHeight, 0);
        complete = false;
    }
    void FeedPictureData(const uint8_t* bytes, size_t count) override {
        // A write that takes nothing counts as a refusal. The flag stays set, so later bytes that
        // are accepted cannot make the picture complete again.
        if (decoder_->Write(bytes, count) == 0)
            refused_ = true;
    }
    void FinishPicture() override {
        complete = !refused_ && decoder_->Complete();
        ++finished;
        // The view owns itself from its creation by the factory on, so nobody may use the pointer
        // after this call.
        delete this;
    }
    bool BeginImage(int16_t width, int16_t height, int16_t) override {
        return width == kPictureWidth && height == kPictureHeight;
    }
    void SetPalette(const TPaletteEntry*, int16_t) override {}
    // Rows outside the picture are dropped instead of written past the buffer. A pixel's place is
    // y * 800 + x, so x = 5 in row 2 goes to 1605.
    void WriteRow(int16_t x, int16_t y, int16_t count, const uint8_t* row) override {
        if (y >= 0 && y < kPictureHeight && x >= 0 && x + count <= kPictureWidth)
            std::copy_n(row, count, pixels.begin() + ptrdiff_t(y) * kPictureWidth + x);
    }

private:
    std::unique_ptr<TAbstractDecoder> decoder_;
    bool refused_ = false;
};

// A GIF of noisy pixels (about as long as its pixels: little for LZW to gain).
std::string NoisyGif(const std::string& path, std::vector<uint8_t>& pixels) {
    // One random byte for each pixel. The palette has 256 entries, so each value is a valid colour
    // index and the bytes can be compared with the decoded pixels directly.
    std::string noise = RandomBytes(pixels.size(), 19);
    std::copy(noise.begin(), noise.end(), pixels.begin());
    std::vector<GifColorType> colours(256);
    for (int i = 0; i < 256; ++i)
        colours[size_t(i)] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path.c_str(), false, &error);
    if (!gif)
        return "";
    ColorMapObject* map = GifMakeMapObject(256, colours.data());
    bool ok = EGifPutScreenDesc(gif, kPictureWidth, kPictureHeight, 8, 0, map) == GIF_OK &&
              EGifPutImageDesc(gif, 0, 0, kPictureWidth, kPictureHeight, false, nullptr) == GIF_OK;
    for (int y = 0; ok && y < kPictureHeight; ++y)
        ok =
            EGifPutLine(gif, pixels.data() + ptrdiff_t(y) * kPictureWidth, kPictureWidth) == GIF_OK;
    GifFreeMapObject(map);
    // The close stands before the && so that it runs even when a line failed; the other way round
    // the file would stay open.
    ok = EGifCloseFile(gif, &error) == GIF_OK && ok;
    return ok ? ReadFile(path) : "";
}

// A GIF download killed halfway and resumed from sz -r with pictures shown: the view is fed
// the part already on disk first, and draws the whole picture.
TEST_F(ZmodemInterop, AResumedPictureIsDrawnWhole) {
    std::vector<uint8_t> expected(size_t(kPictureWidth) * kPictureHeight);
    const std::string gif = NoisyGif(dir_.File("reference.gif"), expected);
    // Also catches a GIF that could not be written, which comes back as "". The size matters
    // because the download has to be stopped in the middle.
    ASSERT_GT(gif.size(), 400000u);
    SetPictureFeedFactory([](void*, const std::string& name, TAbstractProtocol&) -> TPictureFeed* {
        return new TDecodedPicture(name);
    });
    TDecodedPicture::finished = 0;
    int64_t partial = Interrupt("Photo.GIF", gif, kOptionViewPictures);
    ASSERT_GT(partial, 0);
    // The interrupted transfer must have closed its view, though not as complete. From here on the
    // count grows by one for the second view, to 2 in the end.
    ASSERT_EQ(TDecodedPicture::finished, 1) << "the first view was closed with the transfer";
    EXPECT_FALSE(TDecodedPicture::complete);

    gEvents.clear();
    TPtyLink link(dir_.Path());
    TPeerProcess peer({"sz", "-q", "-r", "Photo.GIF"}, link, Peer(), Log());
    auto z = Receiver(link, true, kOptionViewPictures);
    ASSERT_EQ(z->StartProtocol(kDirectionReceive), 0);
    EXPECT_EQ(RunTransfer(*z, link, 30), 0) << ReadFile(Log()) << Events();
    EXPECT_EQ(peer.Wait(5000), 0) << ReadFile(Log());
    // The factory is global, so it is taken out again before the next test.
    SetPictureFeedFactory(nullptr);
    EXPECT_TRUE(ReadFile(Ours() + "/Photo.GIF") == gif);
    EXPECT_EQ(TDecodedPicture::finished, 2);
    EXPECT_TRUE(TDecodedPicture::complete);
    // The second view began with cleared pixels. Equality with the reference thus shows that it
    // was given the part from disk too, and not only the bytes that came over the line.
    EXPECT_TRUE(TDecodedPicture::pixels == expected) << "the picture equals the reference";
}

struct TMismatchCase {
    const char* name;
    bool autoIncrement;
    bool overwriteOld;
    // What the folder holds afterwards: under the name, and under name0.
    bool userFileKept;
    // Expected as report0.bin: the 0 goes between the stem and the extension.
    bool receivedUnderNewName;
    bool receivedUnderName;
};

class ZmodemMismatch : public ZmodemInterop, public ::testing::WithParamInterface<TMismatchCase> {};

// A local file whose end differs from the offered one: renamed, restarted or skipped.
TEST_P(ZmodemMismatch, DifferentPartialFollowsThePolicy) {
    const TMismatchCase& c = GetParam();
    // Set before the engine is built and put back by ResetSettings in the SetUp of the next test.
    Settings().Config.AutoIncrement = c.autoIncrement;
    Settings().Config.OverwriteOld = c.overwriteOld;
    std::string data = RandomBytes(20000, 13);
    // Half as long as the offered file, so by its size it could be the start of an interrupted
    // download. The different seed gives other bytes, and only comparing contents reveals that it
    // is not.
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
    // One skip event is due only when the file arrived under neither name. The first row of the
    // table has both flags false and expects 1, the others expect 0.
    EXPECT_EQ(Count(kEventReceiveSkipped), c.receivedUnderName || c.receivedUnderNewName ? 0 : 1)
        << Events();
}

// With both settings off the file is skipped. Overwriting alone restarts it under its own name,
// and numbering alone puts it beside the old one. The last row shows that numbering wins when both
// are on, so the user's file survives.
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
    // Checked whatever the final status is: even in a transfer that fails later, a file reported
    // as received must equal its source. The complete batch is demanded only for status 0.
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
    // Both outcomes pass, so this line is the only sign of whether a run recovered or gave up, and
    // of how many corrections it took.
    std::cout << n.name << ": status " << status << ", " << Count(kEventSent) << " sent, "
              << z.TotalErrors() << " corrections\n";
}

// The extra options stay empty, so the damage comes from the line alone. The seed is part of the
// row, which keeps the choice of damaged bytes tied to the table.
TZNoise Noise(const char* name, uint32_t corrupt, uint32_t drop, uint32_t seed) {
    TZNoise n{name, {}, {}, {}};
    n.faults.corruptPpm = corrupt;
    n.faults.dropPpm = drop;
    n.faults.seed = seed;
    return n;
}

TZNoise PeerErrors() {
    // The line itself is clean here. The option makes rz report errors of its own and goes only to
    // rz, so the receiving test runs this row without any faults.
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
