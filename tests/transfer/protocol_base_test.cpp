// The protocol base, the Ymodem header, the ASCII transfer and the front end's policies.
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "app/settings.h"
#include "tests/support/scratch_dir.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/ascii.h"
#include "transfer/xmodem.h"
#include "transfer/ymodem.h"

namespace fs = std::filesystem;

namespace {

// --- Numbers and dates --------------------------------------------------------------------

TEST(Octal, FormatsTwelveDigitsAndParsesElevenDigitDates) {
    // Twelve digits and the terminator.
    char text[13];
    FormatOctal(0, text);
    EXPECT_STREQ(text, "000000000000");
    FormatOctal(1623760496, text);
    EXPECT_STREQ(text, "014062117160");
    // Blanks and leading zeros do not count: " 0017 " is 1*8 + 7 = 15. One bad digit voids the
    // whole text, so "18" gives 0 and not 1. Eleven sevens are 8589934591, above the 4294967295
    // that 32 bits hold, and give 0 as well.
    struct {
        const char* text;
        // A refused text and a true zero both come out as 0, so a caller cannot tell them apart.
        uint32_t value;
    } cases[] = {
        {" 0017 ", 15},
        {"18", 0},
        {"14062117160", 1623760496},
        {"014062117160", 1623760496},
        {"", 0},
        {"77777777777", 0},  // above 32 bits
        {"123456712345", 0}, // twelve significant digits
    };
    for (auto& c : cases)
        EXPECT_EQ(ParseOctal(c.text), c.value) << c.text;
}

TEST(DosTime, LocalTimeConvertsThroughTheZone) {
    const char* saved = std::getenv("TZ");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    std::string keep = saved ? saved : "";
    setenv("TZ", "UTC", 1);
    tzset();
    uint32_t y1980 = PackDosDateTime(1980, 1, 1, 0, 0, 0);
    EXPECT_EQ(DosTimeToUnix(y1980), 315532800); // ten years, two leap days
    setenv("TZ", "EST5", 1);
    tzset();
    // EST5 lies five hours behind UTC without summer time, so local midnight comes 18000 seconds
    // later in Unix time.
    EXPECT_EQ(DosTimeToUnix(y1980), 315532800 + 5 * 3600);
    EXPECT_EQ(UnixToDosTime(315532800 + 5 * 3600), y1980);
    TDosDateTime d = UnpackDosDateTime(PackDosDateTime(2021, 6, 15, 12, 34, 56));
    EXPECT_EQ(d.year, 2021);
    // DOS times store seconds in steps of two, so the test uses an even number; 57 could not come
    // back unchanged.
    EXPECT_EQ(d.second, 56);
    // An unset TZ is not the same as an empty one, so the two are restored differently. Without
    // this, later tests in the process would run in the EST5 zone.
    if (saved)
        setenv("TZ", keep.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

// --- File buffers -------------------------------------------------------------------------

class TBaseProbe : public TAbstractProtocol {
public:
    using TAbstractProtocol::TAbstractProtocol;
    // Places the next read directly, as a protocol does for a new block or a repeated one.
    void At(int64_t pos) { filePosition_ = pos; }
    // Sets the numbers that the progress figures are worked out from, so sizes of several
    // gigabytes need no real file.
    void Sizes(int64_t size, int64_t position) {
        fileSize_ = size;
        position_ = position;
    }
};

TEST(SendBuffer, BlocksPadTheTailAndRereadsAreFresh) {
    TScratchDir dir;
    std::string data;
    // The alphabet's 26 letters do not divide 128, so neighbouring blocks differ and a block read
    // from the wrong neighbour shows up.
    for (int i = 0; i < 8192; ++i)
        data += char('a' + i % 26);
    WriteAll(dir.File("f"), data);
    TFakePort port;
    TBaseProbe p(&port, 0);
    p.SetFileName(dir.File("f"));
    p.OpenSendFile();
    ASSERT_EQ(StatusCode(), 0);
    uint8_t block[128];
    for (int b = 0; b < 64; ++b) {
        // Goes in as the size wanted and comes back as the number of real bytes, so it is set
        // again before each read.
        uint16_t count = 128;
        p.At(b * 128);
        ASSERT_EQ(p.ReadSendBlock(block, count), 0) << b;
        ASSERT_EQ(count, 128);
        ASSERT_EQ(std::string(reinterpret_cast<char*>(block), 128),
                  data.substr(size_t(b) * 128, 128));
    }
    // The file is exactly 64 blocks long. Reading the last full one still returned 0; the end is
    // reported only by the next read, with a count of 0.
    uint16_t count = 128;
    p.At(8192);
    EXPECT_EQ(p.ReadSendBlock(block, count), 1);
    EXPECT_EQ(count, 0);
    count = 128;
    // Goes back to the third block after the end was reached. The read must follow the position
    // again and must not still report the end.
    p.At(256); // a retransmission
    EXPECT_EQ(p.ReadSendBlock(block, count), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(block), 128), data.substr(256, 128));
    p.CloseSendFile();

    WriteAll(dir.File("short"), "xyz");
    TBaseProbe q(&port, 0);
    q.SetFileName(dir.File("short"));
    q.OpenSendFile();
    count = 128;
    q.At(0);
    // The same result 1 comes with a partly filled block: three real bytes, then 0x1A from index 3
    // to 127. A caller has to look at the count to know whether there is something left to send.
    EXPECT_EQ(q.ReadSendBlock(block, count), 1);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(block[3], 0x1A);
    EXPECT_EQ(block[127], 0x1A);
}

TEST(SendNames, MasksAndTheirFailures) {
    TScratchDir dir;
    // Written in the order b, a, so the checks below show that matches come back sorted by name
    // and not in order of creation.
    WriteAll(dir.File("b.txt"), "b");
    WriteAll(dir.File("a.txt"), "a");
    WriteAll(dir.File("c.dat"), "c");
    TFakePort port;
    TBaseProbe p(&port, 0);
    char name[kProtoPathSize];
    p.SetSendMask(dir.File("*.txt"));
    ASSERT_EQ(NextMaskedFile(p, name), 1);
    EXPECT_EQ(std::string(name), dir.File("a.txt"));
    ASSERT_EQ(NextMaskedFile(p, name), 1);
    EXPECT_EQ(std::string(name), dir.File("b.txt"));
    // The end of the list returns 0 with the status still 0. A mask that never matched also
    // returns 0, and only the status tells the two apart.
    EXPECT_EQ(NextMaskedFile(p, name), 0);
    EXPECT_EQ(StatusCode(), 0);

    TBaseProbe none(&port, 0);
    none.SetSendMask(dir.File("*.zip"));
    EXPECT_EQ(NextMaskedFile(none, name), 0);
    EXPECT_EQ(StatusCode(), kStatusNoMatchingFiles);
    // A missing folder has its own status, distinct from a folder without matches.
    TBaseProbe missing(&port, 0);
    missing.SetSendMask(dir.File("nodir/*.txt"));
    EXPECT_EQ(NextMaskedFile(missing, name), 0);
    EXPECT_EQ(StatusCode(), kStatusNoDirectory);
    // No name was set, so opening reports a file that cannot be found.
    TBaseProbe empty(&port, 0);
    empty.OpenSendFile();
    EXPECT_EQ(StatusCode(), kStatusFileNotFound);
}

TEST(Progress, LargeFilesDoNotOverflow) {
    TFakePort port;
    TBaseProbe p(&port, 0);
    // The cast comes before the shift, since 5 << 30 does not fit in a 32-bit int. The result,
    // 5368709120, is also beyond 32 unsigned bits.
    int64_t fiveGiB = int64_t(5) << 30;
    p.Sizes(fiveGiB, fiveGiB / 5 * 4);
    EXPECT_EQ(p.PercentDone(), 80);
    EXPECT_EQ(p.BytesRemaining(), fiveGiB / 5);
    // The divisor is five times 18201, one tick more than elapsed, so it stays above zero even for
    // no ticks. The product 488552529920 needs 64 bits; the result is 5368414.
    EXPECT_EQ(TransferCps(fiveGiB, 18200), fiveGiB * 91 / (18200 * 5 + 5));
    EXPECT_GT(TransferCps(fiveGiB, 18200), 0);
    // A line speed below zero yields 0 instead of a negative percentage.
    EXPECT_EQ(TransferEfficiency(960, -1), 0);
    // With start and stop bits a byte takes ten bits, so 960 bytes a second fill a 9600 line
    // completely.
    EXPECT_EQ(TransferEfficiency(960, 9600), 100);
    // An empty file must not lead to a division by zero.
    p.Sizes(0, 0);
    EXPECT_EQ(p.PercentDone(), 0);
}

// --- Received names -----------------------------------------------------------------------

TEST(IncomingNames, StayInsideTheDownloadFolderAndTheirField) {
    TFakePort port;
    TBaseProbe p(&port, 0);
    p.SetDownloadDirectory("/down");
    // Both kinds of slash end a folder part, so what remains is the last piece of the name. A name
    // of just dots gets a substitute, and control bytes are dropped. The "a\x01" literal is split
    // because "\x01b" would be read as a single escape.
    struct {
        const char* remote;
        const char* path;
    } cases[] = {
        {"../../etc/passwd", "/down/passwd"},
        {"dir\\sub\\FILE.ZIP", "/down/FILE.ZIP"},
        {"/abs/x.txt", "/down/x.txt"},
        {"..", "/down/noname.dat"},
        {"a\x01"
         "b",
         "/down/ab"},
    };
    for (auto& c : cases) {
        ASSERT_TRUE(p.SetIncomingFileName(c.remote));
        EXPECT_EQ(std::string(p.FileName()), c.path) << c.remote;
    }
    // Folder, separator and name come to 200 + 1 + 254 = 455 characters. The result must leave
    // room for its terminator, and any shortening must spare the extension.
    p.SetDownloadDirectory(std::string(200, 'd'));
    ASSERT_TRUE(p.SetIncomingFileName(std::string(250, 'n') + ".zip"));
    std::string got = p.FileName();
    EXPECT_LT(got.size(), kProtoPathSize);
    EXPECT_EQ(got.substr(got.size() - 4), ".zip");
}

TEST(IncomingNames, CleanedAsTheFrontEndDoes) {
    // A blank turns into a dollar sign; plus and equals signs turn into underscores. Of several
    // dots the last one stays, but a leading dot is replaced even when it is the only one.
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"my file.txt", "my$file.txt"},
        {"a.b.c", "a_b.c"},
        {".profile", "_profile"},
        {"a+b=c", "a_b_c"},
        {"../../x", "x"},
    };
    for (auto& c : cases)
        EXPECT_EQ(CleanIncomingName(c.in), c.out) << c.in;
}

// --- Existing files -----------------------------------------------------------------------

class ReceivePolicy : public ::testing::Test {
protected:
    void SetUp() override {
        // Settings and the event log are shared by the whole process, so each test starts from
        // defaults and an empty log.
        ResetSettings();
        TEventLog::Events().clear();
    }
    // Receives one 128-byte block into name, then the peer ends it well or cancels.
    void Receive(const std::string& name, bool complete, int16_t mode = 2) {
        // The engine lives only for this call, so it is already destroyed when a test looks at the
        // files.
        TXmodem x(&port_, false, false, 0);
        x.SetFileName(name);
        x.SetReceiveMode(mode);
        x.SetAcceptFileCallback(AcceptIncomingFile);
        x.SetEventCallback(OnTransferEvent);
        x.StartProtocol(kDirectionReceive);
        PlayScript(x, port_, clock_, {{0, "", "C"}, {1, Frame(1, "new"), kAck}});
        // A good end takes two EOTs: the first is answered with NAK and only the repeated one with
        // ACK. The other branch has the peer cancel, which the engine answers with its own abort
        // sequence.
        if (complete)
            PlayScript(x, port_, clock_, {{1, kEot, kNak}, {1, kEot, kAck}});
        else
            PlayScript(x, port_, clock_, {{1, "\x18\x18\x18", kAbortSequence}});
        status_ = StatusCode();
    }
    // Xmodem sends no length, so the three bytes keep the 125 pad bytes that filled up their
    // block.
    static std::string Padded() {
        std::string s = "new";
        s.resize(128, '\x1A');
        return s;
    }
    TScratchDir dir_;
    TManualClock clock_{1000};
    TFakePort port_;
    uint16_t status_ = 0;
};

TEST_F(ReceivePolicy, FailedDownloadKeepsTheFileThatWasThere) {
    Settings().Config.OverwriteOld = 1;
    WriteAll(dir_.File("keep.txt"), "old content that is longer than a block? no, but it stays");
    Receive(dir_.File("keep.txt"), false);
    // Makes sure that the transfer really failed; otherwise the unchanged file would prove
    // nothing.
    EXPECT_NE(status_, 0);
    EXPECT_EQ(ReadAll(dir_.File("keep.txt")),
              "old content that is longer than a block? no, but it stays");
    // Nothing of the unfinished download may stay behind beside the old file.
    EXPECT_FALSE(fs::exists(dir_.File("keep.txt.part")));
}

TEST_F(ReceivePolicy, CompletedDownloadReplacesWithExactlyTheReceivedBytes) {
    Settings().Config.OverwriteOld = 1;
    // Longer than the new content on purpose: writing over the file without shortening it would
    // leave 872 old bytes at the end.
    WriteAll(dir_.File("keep.txt"), std::string(1000, 'o'));
    Receive(dir_.File("keep.txt"), true);
    EXPECT_EQ(status_, 0);
    EXPECT_EQ(ReadAll(dir_.File("keep.txt")), Padded());
}

TEST_F(ReceivePolicy, FailedNewFileIsRemovedUnlessPartialsAreKept) {
    Receive(dir_.File("new.txt"), false);
    EXPECT_FALSE(fs::exists(dir_.File("new.txt")));
    Settings().Config.SavePartials = 1;
    // Uses a second name, so the result does not depend on what the first failed download left.
    Receive(dir_.File("new2.txt"), false);
    EXPECT_TRUE(fs::exists(dir_.File("new2.txt")));
}

TEST_F(ReceivePolicy, AutoIncrementAndRefusal) {
    WriteAll(dir_.File("REPORT.TXT"), "x");
    Settings().Config.AutoIncrement = 1;
    Receive(dir_.File("REPORT.TXT"), true);
    // The digit goes before the extension, so REPORT.TXT becomes REPORT0.TXT and the existing file
    // is left alone.
    EXPECT_EQ(ReadAll(dir_.File("REPORT0.TXT")), Padded());
    EXPECT_EQ(ReadAll(dir_.File("REPORT.TXT")), "x");
    Settings().Config.AutoIncrement = 0;
    Settings().Config.OverwriteOld = 0;
    // Built by hand, not through Receive, because there is no exchange to play: the refusal must
    // end the protocol on its first step.
    TXmodem x(&port_, false, false, 0);
    x.SetFileName(dir_.File("REPORT.TXT"));
    x.SetAcceptFileCallback(AcceptIncomingFile);
    x.StartProtocol(kDirectionReceive);
    EXPECT_TRUE(Steps(x));
    EXPECT_EQ(StatusCode(), kStatusFileRejected);
    EXPECT_EQ(ReadAll(dir_.File("REPORT.TXT")), "x");
}

TEST_F(ReceivePolicy, RenameModePutsADollarFirst) {
    WriteAll(dir_.File("REPORT.TXT"), "x");
    // The name that the rename leads to is taken as well. It is overwritten, while REPORT.TXT
    // keeps its content.
    WriteAll(dir_.File("$EPORT.TXT"), "older");
    // No accept callback is set, so the renaming is done by the engine itself.
    TXmodem x(&port_, false, false, 0);
    x.SetFileName(dir_.File("REPORT.TXT"));
    x.SetReceiveMode(1);
    x.StartProtocol(kDirectionReceive);
    PlayScript(x, port_, clock_,
               {{0, "", "C"}, {1, Frame(1, "new"), kAck}, {1, kEot, kNak}, {1, kEot, kAck}});
    std::string want = "new";
    want.resize(128, '\x1A');
    EXPECT_EQ(ReadAll(dir_.File("$EPORT.TXT")), want);
    EXPECT_EQ(ReadAll(dir_.File("REPORT.TXT")), "x");
}

// --- Front end ----------------------------------------------------------------------------

TEST(FrontEnd, EveryProtocolHasAnEngineAndOthersAreRefused) {
    TFakePort port;
    TTestHost host(&port);
    // Protocol numbers run from 0 without gaps, so a number added without an engine is caught
    // here.
    for (int16_t n = 0; n < kProtocolCount; ++n) {
        TAbstractProtocol* p = CreateProtocol(&port, n, false);
        ASSERT_NE(p, nullptr) << n;
        EXPECT_EQ(p->ProtocolNumber(), n);
        // CreateProtocol hands the engine over to its caller, who has to delete it.
        delete p;
    }
    EXPECT_EQ(CreateProtocol(&port, kProtocolCount, false), nullptr);
    // The number has to lie outside the valid range for this check to hold.
    EXPECT_EQ(StartDownload(10, "/tmp"), kStartBadNumber);
}

// Bare and relative names, and no folder at all, land in the download folder of the
// settings (itself relative to the start directory when relative); full paths stay.
TEST(FrontEnd, DownloadsLandInTheDownloadFolder) {
    TScratchDir dir;
    TFakePort port;
    ResetSettings();
    // Kept as a copy, because the start directory is changed next and must be put back for later
    // tests.
    const std::string oldStart = StartDir();
    SetStartDir(dir.Path());
    struct {
        const char* setting;
        int16_t protocol;
        std::string name;
        std::string where; // file name (0-4) or download directory (5-6)
    } cases[] = {
        {"down", kProtoXmodem, "got.bin", dir.File("down/got.bin")},
        {"down", kProtoXmodem1K, "sub/got.bin", dir.File("down/sub/got.bin")},
        {"down", kProtoYmodem, "", dir.File("down")},
        {"down", kProtoYmodemG, "batch", dir.File("down/batch")},
        {"", kProtoYmodem, "", dir.Path()},
        {"", kProtoXmodemCrc, dir.File("abs.bin"), dir.File("abs.bin")},
        {"/elsewhere", kProtoYmodem, dir.File("chosen"), dir.File("chosen")},
    };
    for (auto& c : cases) {
        // The setting is a fixed character array; snprintf cuts to its size and always terminates
        // it.
        std::snprintf(Settings().Config.DownloadDir, sizeof Settings().Config.DownloadDir, "%s",
                      c.setting);
        // StartDownload is not passed the host, yet its engine turns up in host.protocol. A new
        // host for each case keeps the previous engine out of the check.
        TTestHost host(&port);
        ASSERT_EQ(StartDownload(c.protocol, c.name), kStartRunning) << c.name;
        // Relies on the order of the protocol numbers: up to kProtoXmodem1KG the name means a
        // file, above that a folder.
        const std::string got = c.protocol <= kProtoXmodem1KG
                                    ? std::string(host.protocol->FileName())
                                    : host.protocol->DownloadDirectory();
        EXPECT_EQ(got, c.where) << c.setting << " " << c.name;
    }
    // The test never creates this folder, so starting a download must have done it.
    EXPECT_TRUE(fs::is_directory(dir.File("down")));
    SetStartDir(oldStart);
    ResetSettings();
}

// --- Ymodem -------------------------------------------------------------------------------

TEST(YmodemHeader, BuildsAndSplits) {
    uint8_t h[1024];
    // Ten characters of name, a zero byte, "1500 " and twelve octal digits make 28. The closing
    // zero byte brings the used length to 29, which fits a 128-byte block.
    size_t used = TYmodem::BuildHeader(h, sizeof h, "report.txt", 1500, 1623760496);
    EXPECT_LE(used, 128u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), used - 1), std::string("report.txt\0"
                                                                             "1500 014062117160",
                                                                             28));
    TYmodem::THeader s = TYmodem::SplitHeader(h, 128);
    EXPECT_EQ(s.name, "report.txt");
    EXPECT_EQ(s.size, "1500");
    EXPECT_EQ(s.date, "014062117160");
    // A name of 150 characters cannot fit a short block. The returned length is how a caller
    // learns that it needs the 1K one.
    EXPECT_GT(TYmodem::BuildHeader(h, sizeof h, std::string(150, 'n'), 1, 0), 128u);
}

// A header is block 0 filled up with zero bytes. The fields must not be longer than size, or the
// subtraction wraps around. Empty fields give the header that ends a batch.
std::string HeaderFrame(const std::string& fields, size_t size = 128) {
    return Frame(0, fields + std::string(size - fields.size(), '\0'), true, size);
}

TEST(YmodemReceive, CutsPaddingAndKeepsTheSendersDate) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TYmodem y(&port, true, false, 0);
    y.SetDownloadDirectory(dir.Path());
    y.SetReceiveMode(2);
    y.StartProtocol(kDirectionReceive);
    // A 1K block carries these with 24 bytes to spare. The header's size of 1000 is what tells the
    // receiver where to cut.
    std::string data(1000, 'd');
    // The header is acknowledged and followed at once by a new "C" asking for the data. After the
    // EOT another "C" asks for the next header, and the empty one ends the batch. The literal's
    // length of 31 is given because the name ends in a zero byte.
    EXPECT_TRUE(PlayScript(y, port, clock,
                           {{0, "", ""},
                            {10, "", "C"},
                            {1,
                             HeaderFrame(std::string("../../evil.bin\0"
                                                     "1000 14062117160",
                                                     31)),
                             kAck + "C"},
                            {1, Frame(1, data, true, 1024), kAck},
                            {1, kEot, kAck},
                            {10, "", "C"},
                            {1, HeaderFrame(""), kAck}}));
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(ReadAll(dir.File("evil.bin")), data);
    EXPECT_EQ(GetFileUnixTime(dir.File("evil.bin")), 1623760496);
}

TEST(YmodemReceive, RefusesSizesItCannotHold) {
    TScratchDir dir;
    TManualClock clock(1000);
    TFakePort port;
    TYmodem y(&port, true, false, 0);
    y.SetDownloadDirectory(dir.Path());
    y.StartProtocol(kDirectionReceive);
    // Twenty nines exceed what 64 bits hold. The size must be refused as such, not wrapped into a
    // smaller number.
    EXPECT_TRUE(PlayScript(y, port, clock,
                           {{0, "", ""},
                            {10, "", "C"},
                            {1,
                             HeaderFrame(std::string("big\0"
                                                     "99999999999999999999",
                                                     24)),
                             "*"}}));
    EXPECT_EQ(StatusCode(), kStatusBadFileSize);
    // The refusal has to come before the file is created.
    EXPECT_FALSE(fs::exists(dir.File("big")));
}

// A batch without files is a success. No download folder is set, because nothing is opened.
TEST(YmodemReceive, EmptyHeaderEndsAtOnce) {
    TManualClock clock(1000);
    TFakePort port;
    TYmodem y(&port, true, false, 0);
    y.StartProtocol(kDirectionReceive);
    EXPECT_TRUE(
        PlayScript(y, port, clock, {{0, "", ""}, {10, "", "C"}, {1, HeaderFrame(""), kAck}}));
    EXPECT_EQ(StatusCode(), 0);
}

// --- ASCII --------------------------------------------------------------------------------

struct TLineEndCase {
    // As the cases show, 0 passes the character through, 1 adds its partner (CR before LF, or LF
    // after CR) and 2 removes it.
    int16_t lf, cr;
    const char* in;
    const char* out;
};

class AsciiTest : public ::testing::Test {
protected:
    std::string Upload(TAscii& a, const std::string& text) {
        WriteAll(dir_.File("up.txt"), text);
        a.SetSendMask(dir_.File("up.txt"));
        a.StartProtocol(kDirectionSend);
        // Steps runs before each advance of the clock, so an upload without delays needs no time
        // to pass. The limit of 200 stops an engine that never ends.
        for (int i = 0; i < 200 && !Steps(a); ++i)
            clock_.AdvanceTicks(1);
        return port_.TakeSent();
    }
    TScratchDir dir_;
    TManualClock clock_{1000};
    TFakePort port_;
};

TEST_F(AsciiTest, UploadLineEnds) {
    // With 1 and 2 together, the existing CR is removed and a new one added, so "\r\n" stays a
    // single pair while a bare "\n" gains its CR. In the last case an empty line is sent as one
    // blank.
    const TLineEndCase cases[] = {
        {0, 0, "a\r\nb\n", "a\r\nb\n"}, {1, 2, "a\r\nb\n", "a\r\nb\r\n"},
        {2, 0, "a\r\nb\n", "a\rb"},     {0, 1, "a\rb", "a\r\nb"},
        {0, 0, "\n\n", " \n \n"}, // expanded blanks
    };
    for (const TLineEndCase& c : cases) {
        TAscii a(&port_, 0);
        a.lfHandling = c.lf;
        a.crHandling = c.cr;
        EXPECT_EQ(Upload(a, c.in), c.out) << c.in;
        EXPECT_EQ(StatusCode(), 0);
    }
}

TEST_F(AsciiTest, LongLinesGoInPiecesAndEmptyFilesAreSent) {
    TAscii a(&port_, 0);
    // The line has no end in it, yet the delay applies between its pieces: 1017 + 1017 + 966 =
    // 3000 bytes. The clock moves by 6 each time to get past the 5.
    a.lineDelay = 5;
    WriteAll(dir_.File("up.txt"), std::string(3000, 'x'));
    a.SetSendMask(dir_.File("up.txt"));
    a.StartProtocol(kDirectionSend);
    Steps(a);
    EXPECT_EQ(port_.TakeSent().size(), 1017u);
    clock_.AdvanceTicks(6);
    Steps(a);
    EXPECT_EQ(port_.TakeSent().size(), 1017u);
    clock_.AdvanceTicks(6);
    Steps(a);
    EXPECT_EQ(port_.TakeSent().size(), 966u);

    // An empty file ends normally with nothing sent, not as an error.
    TAscii e(&port_, 0);
    EXPECT_EQ(Upload(e, ""), "");
    EXPECT_EQ(StatusCode(), 0);
}

TEST_F(AsciiTest, PacingByDelayAndByPaceCharacter) {
    TAscii a(&port_, 0);
    // With a character delay each step sends at most one byte: nothing after one tick, then "b"
    // once three have passed.
    a.charDelay = 2;
    WriteAll(dir_.File("up.txt"), "ab\ncd\n");
    a.SetSendMask(dir_.File("up.txt"));
    a.waitForPace = 1;
    a.paceChar = '>';
    a.StartProtocol(kDirectionSend);
    Steps(a);
    EXPECT_EQ(port_.TakeSent(), "a");
    clock_.AdvanceTicks(1);
    Steps(a);
    EXPECT_EQ(port_.TakeSent(), "");
    clock_.AdvanceTicks(2);
    Steps(a);
    EXPECT_EQ(port_.TakeSent(), "b");
    clock_.AdvanceTicks(3);
    Steps(a);
    clock_.AdvanceTicks(3);
    Steps(a);
    EXPECT_EQ(port_.TakeSent(), "\n");
    clock_.AdvanceTicks(3);
    Steps(a);
    // Time alone no longer helps: after the line feed the delay is over, but the next line waits
    // for the pace character.
    EXPECT_EQ(port_.TakeSent(), ""); // waits for the host's prompt
    // The "x" before the pace character is passed over and does not release the line.
    port_.PeerSends("x>");
    Steps(a);
    EXPECT_EQ(port_.TakeSent(), "c");
    // The second line's prompt never comes.
    for (int i = 0; i < 5; ++i) {
        clock_.AdvanceTicks(3);
        Steps(a);
    }
    // The whole file has been sent by now, but its last line still waits for a prompt, so the
    // silence ends in a timeout and not in success.
    clock_.AdvanceTicks(1100);
    EXPECT_TRUE(Steps(a));
    EXPECT_EQ(StatusCode(), kStatusTimeout);
}

TEST_F(AsciiTest, DownloadLineEndsCtrlZAndTheQuietEnd) {
    struct {
        int16_t lf, cr;
        const char* in;
        const char* out;
    } cases[] = {{0, 0, "a\r\nb\n", "a\r\nb\n"},
                 {2, 0, "a\r\nb\n", "a\rb"},
                 {0, 2, "a\r\nb", "a\nb"},
                 {1, 2, "a\r\nb\n", "a\r\nb\r\n"}};
    for (auto& c : cases) {
        TAscii a(&port_, 0);
        a.lfHandling = c.lf;
        a.crHandling = c.cr;
        a.timeout = 540;
        a.SetFileName(dir_.File("cap.txt"));
        a.SetReceiveMode(2);
        // The log is static and would still hold the event of the case before, which would satisfy
        // the check on back().
        TEventLog::Events().clear();
        a.SetEventCallback(TEventLog::Record);
        a.StartProtocol(kDirectionReceive);
        port_.PeerSends(c.in);
        EXPECT_FALSE(Steps(a));
        // The limit itself still counts as waiting; the download ends only once more than 540
        // ticks have passed. As plain text has no end mark of its own, this silence is a normal
        // end with status 0.
        clock_.AdvanceTicks(540);
        EXPECT_FALSE(Steps(a)); // not yet: 540 ticks of silence are not over
        clock_.AdvanceTicks(2);
        EXPECT_TRUE(Steps(a));
        EXPECT_EQ(StatusCode(), 0);
        EXPECT_EQ(TEventLog::Events().back(), kEventReceived);
        EXPECT_EQ(ReadAll(dir_.File("cap.txt")), c.out) << c.in;
    }
    TAscii z(&port_, 0);
    z.SetFileName(dir_.File("z.txt"));
    z.StartProtocol(kDirectionReceive);
    // Ctrl-Z ends the download at once, without the quiet time. It is stored itself, and what
    // follows it is dropped. The literal is split so that the "af" of "after" is not read as part
    // of the hex escape.
    port_.PeerSends("end\x1A"
                    "after");
    EXPECT_TRUE(Steps(z));
    EXPECT_EQ(StatusCode(), 0);
    EXPECT_EQ(ReadAll(dir_.File("z.txt")), "end\x1A");
}

} // namespace
