// Zmodem framing and the receive machine against the in-memory port: headers, escaping,
// file information, and what a receiver answers to what a sender sends.
#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"
#include "tests/transfer/transfer_test_support.h"
#include "transfer/block_check.h"
#include "transfer/zmodem.h"

namespace {

const uint8_t kZero[4] = {};

// A binary header with CRC-32 and a data subpacket as a sender puts them on the line.
std::string BinaryHeader32(uint8_t type, uint32_t position) {
    uint8_t bytes[5] = {type, uint8_t(position), uint8_t(position >> 8), uint8_t(position >> 16),
                        uint8_t(position >> 24)};
    std::string out = "*\x18"
                      "C";
    uint8_t last = 0;
    uint32_t crc = 0xFFFFFFFF;
    for (uint8_t b : bytes) {
        crc = Crc32Feed(crc, b);
        TZmodem::Escape(out, b, last);
    }
    crc = ~crc;
    for (int i = 0; i < 4; ++i)
        TZmodem::Escape(out, uint8_t(crc >> (8 * i)), last);
    return out;
}

std::string Subpacket32(std::string_view data, uint8_t end) {
    std::string out;
    uint8_t last = 0;
    uint32_t crc = 0xFFFFFFFF;
    for (char c : data) {
        crc = Crc32Feed(crc, uint8_t(c));
        TZmodem::Escape(out, uint8_t(c), last);
    }
    crc = ~Crc32Feed(crc, end);
    out += '\x18';
    out += char(end);
    for (int i = 0; i < 4; ++i)
        TZmodem::Escape(out, uint8_t(crc >> (8 * i)), last);
    return out;
}

TEST(ZmodemFraming, HexHeadersAndEscapes) {
    // ZRINIT with CRC-32: lower-case digits, CR, LF with the high bit, XON.
    uint8_t init[4] = {0, 0, 0, 0x27};
    uint8_t covered[5] = {kZRINIT, 0, 0, 0, 0x27};
    char crc[5];
    std::snprintf(crc, sizeof crc, "%04x", Crc16Block(covered, 5));
    EXPECT_EQ(TZmodem::HexHeader(kZRINIT, init), "**\x18"
                                                 "B0100000027" +
                                                     std::string(crc) + "\r\x8a\x11");
    // ZFIN and ZACK end without XON.
    EXPECT_EQ(TZmodem::HexHeader(kZFIN, kZero).back(), '\x8a');
    struct {
        uint8_t byte, last;
        std::string out;
    } cases[] = {
        {0x10, 0, "\x18P"},       {0x11, 0, "\x18Q"},    {0x13, 0, "\x18S"},
        {0x18, 0, "\x18X"},       {0x90, 0, "\x18\xd0"}, {0x0D, 0x40, "\x18M"},
        {0x8D, 0xC0, "\x18\xcd"}, {0x0D, 0x41, "\r"},    {0x41, 0, "A"},
    };
    for (auto& c : cases) {
        std::string out;
        uint8_t last = c.last;
        TZmodem::Escape(out, c.byte, last);
        EXPECT_EQ(out, c.out) << int(c.byte);
    }
}

TEST(ZmodemFraming, FileInformationBothWays) {
    std::string info = TZmodem::BuildFileInfo("Mixed.Case.TXT", 12345, 1623760496);
    EXPECT_EQ(info, std::string("Mixed.Case.TXT\0"
                                "12345 014062117160\0",
                                34));
    auto parsed =
        TZmodem::ParseFileInfo(reinterpret_cast<const uint8_t*>(info.data()), info.size());
    EXPECT_EQ(parsed.name, "Mixed.Case.TXT");
    EXPECT_EQ(parsed.size, 12345);
    EXPECT_EQ(parsed.unixTime, 1623760496);
    std::string big("x\0"
                    "5000000000 14062117160 100644 0",
                    33);
    parsed = TZmodem::ParseFileInfo(reinterpret_cast<const uint8_t*>(big.data()), big.size());
    EXPECT_EQ(parsed.size, 5000000000);
    EXPECT_EQ(parsed.unixTime, 1623760496);
}

class ZmodemReceive : public ::testing::Test {
protected:
    void Start() {
        z_.SetFileManagement(true, false, 1);
        z_.SetDownloadDirectory(dir_.Path());
        z_.StartProtocol(kDirectionReceive);
        Steps(z_);
        clock_.AdvanceTicks(10);
        Steps(z_);
    }
    // The receiver's answer to bytes from the sender.
    std::string Answer(const std::string& bytes) {
        port_.TakeSent();
        port_.PeerSends(bytes);
        Steps(z_);
        return port_.TakeSent();
    }
    TScratchDir dir_;
    TManualClock clock_{1000};
    TFakePort port_;
    TRecoverZmodem z_{&port_, kOptionZmodemCrc32};
};

TEST_F(ZmodemReceive, CommandsAreRefusedAndFreeSpaceIsAnswered) {
    Start();
    EXPECT_EQ(port_.TakeSent().substr(0, 6), "**\x18"
                                             "B01");
    std::string reply = Answer(BinaryHeader32(kZCOMMAND, 0) + Subpacket32("touch x", kZCRCW));
    EXPECT_EQ(reply.substr(0, 6), "**\x18"
                                  "B06"); // ZNAK
    reply = Answer(TZmodem::HexHeader(kZFREECNT, kZero));
    EXPECT_EQ(reply.substr(0, 6), "**\x18"
                                  "B03"); // ZACK with the free bytes
    EXPECT_NE(reply.substr(6, 8), "00000000");
}

TEST_F(ZmodemReceive, AFileEndsOnlyWhereItsBytesWereWritten) {
    Start();
    std::string reply =
        Answer(BinaryHeader32(kZFILE, 0) + Subpacket32(std::string("../../Escape.TXT\0"
                                                                   "5 0",
                                                                   20),
                                                       kZCRCW));
    EXPECT_EQ(reply.substr(0, 14), "**\x18"
                                   "B0900000000"); // ZRPOS 0
    EXPECT_EQ(std::string(z_.FileName()), dir_.File("Escape.TXT"));
    // The data stops short of the ZEOF's position: the receiver asks again.
    reply =
        Answer(BinaryHeader32(kZDATA, 0) + Subpacket32("abc", kZCRCE) + BinaryHeader32(kZEOF, 5));
    EXPECT_EQ(reply.substr(0, 14), "**\x18"
                                   "B0903000000"); // ZRPOS 3
    reply =
        Answer(BinaryHeader32(kZDATA, 3) + Subpacket32("de", kZCRCE) + BinaryHeader32(kZEOF, 5));
    clock_.AdvanceTicks(10);
    reply += Answer("");
    EXPECT_EQ(reply.substr(0, 6), "**\x18"
                                  "B01"); // ZRINIT: the next file
    EXPECT_EQ(ReadAll(dir_.File("Escape.TXT")), "abcde");
}

// Upper-case digits are not hex digits: the header fails its check.
TEST_F(ZmodemReceive, UpperCaseHexFailsItsCheck) {
    Start();
    uint8_t init[4] = {0, 0, 0, 0x27};
    std::string header = TZmodem::HexHeader(kZRINIT, init);
    Answer(header);
    EXPECT_EQ(z_.TotalErrors(), 0);
    for (char& c : header)
        if (c >= 'a' && c <= 'f')
            c = char(c - 'a' + 'A');
    Answer(header);
    EXPECT_EQ(z_.TotalErrors(), 1);
}

// The first ZRINIT goes at once; only a try that failed waits a moment before the next.
TEST_F(ZmodemReceive, AnswersAtOnceAndPausesOnlyToTryAgain) {
    z_.StartProtocol(kDirectionReceive);
    Steps(z_);
    EXPECT_EQ(port_.TakeSent().substr(0, 6), "**\x18"
                                             "B01");
    clock_.AdvanceTicks(1093); // no answer
    Steps(z_);
    EXPECT_EQ(port_.TakeSent(), "");
    clock_.AdvanceTicks(10);
    Steps(z_);
    EXPECT_EQ(port_.TakeSent().substr(0, 6), "**\x18"
                                             "B01");
}

// After the sender's ZFIN and ours: the "OO" ends the session; a ZFIN of the sender again
// is answered again; a line that stays quiet ends it too, long before the finish wait; the
// host speaking again (a sender that sends no "OO") ends it at once, and what the session
// took of the host's text is left for the terminal.
TEST_F(ZmodemReceive, TheFinishEndsOnOverOrOnAQuietLine) {
    const std::string fin = TZmodem::HexHeader(kZFIN, kZero);
    struct {
        const char* name;
        std::vector<std::string> sender; // one step each, a tick apart
        int ticksAfter;
        int zfinAnswers;
        bool finished;
        std::string left = "";
    } cases[] = {
        {"over and out", {fin, "OO"}, 0, 1, true},
        {"over and out in pieces", {fin, "O", "O"}, 0, 1, true},
        {"our ZFIN lost", {fin, fin, "OO"}, 0, 2, true},
        {"lost over and out", {fin}, TZmodem::kOverQuietTicks + 1, 1, true},
        {"still waiting", {fin}, TZmodem::kOverQuietTicks - 2, 1, false},
        {"line ends of a header keep it waiting",
         {fin, "\r\x8a\x11"},
         TZmodem::kOverQuietTicks - 2,
         1,
         false},
        {"the host speaks again", {fin, "x", "y"}, 0, 1, true, "x"},
        {"the host's text starts with an O", {fin, "OK\r\n"}, 0, 1, true, "OK"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort port;
        TRecoverZmodem z(&port, kOptionZmodemCrc32);
        z.SetDownloadDirectory(dir_.Path());
        z.StartProtocol(kDirectionReceive);
        Steps(z);
        port.TakeSent();
        std::string answers;
        for (const std::string& bytes : c.sender) {
            port.PeerSends(bytes);
            Steps(z);
            answers += port.TakeSent();
            clock_.AdvanceTicks(1);
        }
        clock_.AdvanceTicks(c.ticksAfter);
        EXPECT_EQ(Steps(z), c.finished);
        answers += port.TakeSent();
        int zfins = 0;
        for (size_t at = answers.find("**\x18"
                                      "B08");
             at != std::string::npos; at = answers.find("**\x18"
                                                        "B08",
                                                        at + 1))
            ++zfins;
        EXPECT_EQ(zfins, c.zfinAnswers) << testing::PrintToString(answers);
        if (c.finished) {
            EXPECT_EQ(StatusCode(), kStatusOk);
        }
        EXPECT_EQ(z.TakeLeftInput(), c.left);
    }
}

TEST_F(ZmodemReceive, FiveCansCancel) {
    Start();
    Answer("\x18\x18\x18\x18\x18\x18\x18\x18");
    EXPECT_TRUE(Steps(z_));
    EXPECT_EQ(StatusCode(), kStatusCancelRequested);
}

} // namespace
