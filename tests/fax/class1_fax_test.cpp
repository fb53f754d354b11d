// The class 1 engine: T.30 frames built and read, and whole sessions both ways against a
// scripted modem (modem lines and frames in, commands, frames and data out).
#include "fax/class1_fax.h"

#include <gtest/gtest.h>

#include "fax/t4_coder.h"
#include "platform/sys/host_files.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;
using namespace fax;

namespace {

// Takes ints so that values above 0x7F need no cast at the call, and keeps zero bytes, which a
// string made from a C literal would lose.
std::string Octets(std::initializer_list<int> bytes) {
    std::string s;
    for (int b : bytes)
        s.push_back(char(b));
    return s;
}

// An identifier as a station sends it: blanks, then the text last character first.
std::string WireId(std::string_view id) {
    // The field is 20 characters wide, so an id must not be longer: the index 19 - i would run
    // below zero. "77" becomes 18 blanks and "77"; "5550100" becomes 13 blanks and "0010555".
    std::string s(20, ' ');
    for (size_t i = 0; i < id.size(); ++i)
        s[19 - i] = id[i];
    return s;
}

std::string Frame(std::initializer_list<int> bytes) {
    return Octets(bytes);
}

const std::string kOk = Answer("OK");
const std::string kConnect = Answer("CONNECT");
// The length is given because a zero byte would end a string built from the pointer alone. The
// receive test uses the first nine bytes as the end of its page data.
const std::string kRtc(reinterpret_cast<const char*>(kRtcWithEnd), 11);

// The members outlive the locals of a test. Within a test the scripted modem is declared before
// the fax object, since the hangup takes place when the fax object is destroyed and the script
// must still be there to answer it.
struct TClass1Test : ::testing::Test {
    TManualClock clock;
    TFakePort port;
    TScratchDir dir;

    // Writes a fax of the given number of pages, three encoded lines each. The row is not cleared
    // between lines, so on the first page each line has one more byte of 0xF0 than the line
    // before; later pages repeat the full row.
    std::string Document(int pages) {
        const std::string path = dir.File("doc.raster");
        TRasterFaxWriter w(path);
        uint8_t row[kT4RowBytes] = {};
        uint8_t code[kT4LineBufferBytes];
        for (int p = 0; p < pages; ++p) {
            // EndPage separates pages, so it is called before each page but the first. Commit
            // follows the last page without it.
            if (p)
                w.EndPage();
            for (int line = 0; line < 3; ++line) {
                row[line] = 0xF0;
                EXPECT_TRUE(w.WriteLine(code, EncodeT4Line(row, code)));
            }
        }
        EXPECT_TRUE(w.Commit());
        return path;
    }
};

// --- Frames ------------------------------------------------------------------------------

TEST_F(TClass1Test, FramesAreBuiltAsTheFarEndReadsThem) {
    // Each frame starts with the address 0xFF and a control byte: 0x13 for a final frame, 0x03
    // when more follow. In a DCS the octet after the zero holds 0x40 for fine plus the rate: 0x02,
    // 0x0A, 0x0E and 0x06 for 2400, 4800, 7200 and 9600. Fine at 9600 is thus 0x46. The 0xC8
    // carries scan time bits 4, which match the scan code 7 that stands until a DIS has been read.
    struct TCase {
        const char* name;
        int32_t speed;
        bool fine;
        uint8_t fcf;
        bool notFinal;
        std::string want;
    } cases[] = {
        {"DIS at 2400", 2400, true, kFcfDis, false, Frame({0xFF, 0x13, 0x80, 0, 0x42, 0xF8, 0})},
        {"DIS at 4800", 4800, true, kFcfDis, false, Frame({0xFF, 0x13, 0x80, 0, 0x4A, 0xF8, 0})},
        {"DIS at 7200", 7200, true, kFcfDis, false, Frame({0xFF, 0x13, 0x80, 0, 0x46, 0xF8, 0})},
        {"DIS at 9600", 9600, true, kFcfDis, false, Frame({0xFF, 0x13, 0x80, 0, 0x4E, 0xF8, 0})},
        {"DIS at 12000 offers V.27 ter and V.29", 12000, false, kFcfDis, false,
         Frame({0xFF, 0x13, 0x80, 0, 0x4E, 0xF8, 0})},
        {"DIS at 14400 too", 14400, false, kFcfDis, false,
         Frame({0xFF, 0x13, 0x80, 0, 0x4E, 0xF8, 0})},
        {"DCS 9600 fine, 40 ms", 9600, true, kFcfDcs, false,
         Frame({0xFF, 0x13, 0x82, 0, 0x46, 0xC8, 0})},
        {"DCS 7200 normal", 7200, false, kFcfDcs, false,
         Frame({0xFF, 0x13, 0x82, 0, 0x0E, 0xC8, 0})},
        {"DCS 4800", 4800, false, kFcfDcs, false, Frame({0xFF, 0x13, 0x82, 0, 0x0A, 0xC8, 0})},
        {"DCS 2400", 2400, false, kFcfDcs, false, Frame({0xFF, 0x13, 0x82, 0, 0x02, 0xC8, 0})},
        {"TSI, more to follow", 9600, false, kFcfTsi, true,
         Frame({0xFF, 0x03, 0x42}) + std::string(15, ' ') + "54321"},
        {"MCF", 9600, false, kFcfMcf, false, Frame({0xFF, 0x13, 0x8C})},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedFaxModem modem(port, clock, HangupSteps());
        TClass1Fax fax(port, c.speed, c.fine, "12345", false);
        const std::vector<uint8_t> f = fax.BuildFrame(c.fcf, c.notFinal);
        EXPECT_EQ(std::string(f.begin(), f.end()), c.want);
    }
}

TEST_F(TClass1Test, ReceivedFramesSetSpeedResolutionScanTimeAndIds) {
    // Speed indexes 0 to 3 are 2400, 4800, 7200 and 9600. A received frame can lower the speed but
    // not raise it. A DIS changes Fine(), while a DCS leaves Fine() alone and sets Resolution().
    // That is why the normal DCS row still expects fine to be true. Refused frames leave type 0
    // and the starting values: speed from the constructor, scan code 7, no id.
    struct TCase {
        const char* name;
        int32_t speed;
        std::string frame;
        bool more;
        uint8_t type;
        int speedIndex;
        bool fine;
        int scanCode;
        int16_t resolution;
        std::string remoteId;
    } cases[] = {
        {"DIS V.27 ter only caps 9600 at 4800", 9600, Frame({0xFF, 0x13, 0x80, 0, 0x4A, 0xF8, 0}),
         false, kFcfDis, 1, true, 0, 0, ""},
        {"DIS V.29 keeps 9600", 9600, Frame({0xFF, 0x13, 0x81, 0, 0x4E, 0x78, 0}), false, kFcfDis,
         3, true, 0, 0, ""},
        {"DIS V.29 caps 14400 at 9600", 14400, Frame({0xFF, 0x13, 0x80, 0, 0x46, 0x00, 0}), false,
         kFcfDis, 3, true, 5, 0, ""},
        {"DIS without fine", 9600, Frame({0xFF, 0x13, 0x80, 0, 0x0E, 0x40, 0}), false, kFcfDis, 3,
         false, 7, 0, ""},
        {"DIS without rate bits: 2400", 9600, Frame({0xFF, 0x13, 0x80, 0, 0x42, 0x20, 0}), false,
         kFcfDis, 0, true, 3, 0, ""},
        {"DIS without octets changes no speed", 9600, Frame({0xFF, 0x13, 0x80}), false, kFcfDis, 3,
         true, 7, 0, ""},
        {"DCS 7200 fine", 9600, Frame({0xFF, 0x13, 0x82, 0, 0x4E, 0x60, 0}), false, kFcfDcs, 2,
         true, 2, 64, ""},
        {"DCS 9600 normal", 9600, Frame({0xFF, 0x13, 0x83, 0, 0x06, 0x50, 0}), false, kFcfDcs, 3,
         true, 6, 0, ""},
        {"DCS never raises", 4800, Frame({0xFF, 0x13, 0x82, 0, 0x06, 0x10, 0}), false, kFcfDcs, 1,
         true, 1, 0, ""},
        {"CSI reversed, blanks after", 9600,
         Frame({0xFF, 0x03, 0x40}) + std::string(15, ' ') + "12345" + "\x5A\xA5", true, kFcfCsi, 3,
         true, 7, 0, "54321" + std::string(15, ' ')},
        {"CIG read as CSI", 9600, Frame({0xFF, 0x03, 0x41}) + WireId("77"), true, kFcfCsi, 3, true,
         7, 0, "77" + std::string(18, ' ')},
        {"TSI cut short: only what arrived", 9600, Frame({0xFF, 0x13, 0x42}) + "ABCDE", false,
         kFcfTsi, 3, true, 7, 0, "EDCBA"},
        {"invalid address", 9600, Frame({0xFE, 0x03, 0x84}), false, 0, 3, true, 7, 0, ""},
        {"invalid control", 9600, Frame({0xFF, 0x01, 0x84}), false, 0, 3, true, 7, 0, ""},
        {"two bytes", 9600, Frame({0xFF, 0x03}), false, 0, 3, true, 7, 0, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TScriptedFaxModem modem(port, clock, HangupSteps());
        TClass1Fax fax(port, c.speed, true, "1", false);
        // The frames contain zero bytes, so the length goes along with the pointer.
        const auto* bytes = reinterpret_cast<const uint8_t*>(c.frame.data());
        // The result says whether another frame follows: true for control byte 0x03, false for
        // 0x13 and for a refused frame.
        EXPECT_EQ(fax.ParseFrame(bytes, c.frame.size()), c.more);
        // The lowest bit of the frame code is ignored for the type: 0x81 is read as DIS, 0x83 as
        // DCS and 0x41 as CSI.
        EXPECT_EQ(fax.LastFrameType(), c.type);
        EXPECT_EQ(fax.SpeedIndex(), c.speedIndex);
        EXPECT_EQ(fax.Fine(), c.fine);
        EXPECT_EQ(fax.ScanTimeCode(), c.scanCode);
        EXPECT_EQ(fax.Resolution(), c.resolution);
        EXPECT_EQ(fax.RemoteId(), c.remoteId);
        // The X bit comes from having received a DIS, not from the low bit of the code received.
        // It is then set in the frames sent: the session scripts expect 0x43, 0x83 and 0x2F from
        // the sender, but 0x84 and 0x8C from the receiver.
        EXPECT_EQ(fax.XBit(), c.type == kFcfDis);
    }
}

TEST_F(TClass1Test, ScanTimeBitsMapToScanCodes) {
    // The index is the three bits 4 to 6 of the octet. The other bits are set in the argument to
    // show that they do not matter: bits 4 make 0xCF, which gives code 7, and bits 7 make 0xFF,
    // which gives 0.
    const int codes[8] = {5, 1, 3, 4, 7, 6, 2, 0};
    for (int bits = 0; bits < 8; ++bits)
        EXPECT_EQ(ScanCodeOfDisBits(uint8_t(bits << 4 | 0x8F)), codes[bits]) << bits;
}

// --- Sending -----------------------------------------------------------------------------

// The answering station's CSI and DIS, then the training rounds (the carrier of each; all
// but the last answered FTT) ending with the DCS given.
std::vector<TModemStep> PhaseBSteps(int disOctet2, const std::string& dcs, const std::string& tsi,
                                    const std::vector<std::string>& rounds) {
    // A step pairs what the fax must send with what the modem then answers; an empty first part
    // delivers its data without waiting for a command. The CSI is not final, so the fax must ask
    // with AT+FRH=3 again to get the DIS.
    std::vector<TModemStep> s = {
        {"ATE0V1Q0\r", kOk},
        {"AT+FCLASS=1\r", kOk},
        {"", DeliveredFrame(0x40, WireId("5550100"), false)},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x80, Octets({0, disOctet2, 0xF8, 0}), true)},
    };
    for (size_t i = 0; i < rounds.size(); ++i) {
        const bool last = i + 1 == rounds.size();
        s.push_back({"AT+FTH=3\r", kConnect});
        s.push_back({SentFrame(0x43, tsi, false), kConnect});
        // Only the last round's DCS is known in full. An earlier round runs at another speed, so
        // just its first three bytes are compared: address, control and frame code.
        s.push_back({last ? dcs : SentFrame(0x83, "", true).substr(0, 3), kOk});
        s.push_back({"AT+FTS=8\r", kOk});
        s.push_back({"AT+FTM=" + rounds[i] + "\r", kConnect});
        // The training data itself is not spelled out; the step waits for the DLE ETX that ends
        // it.
        s.push_back({"\x10\x03", kOk});
        // 0x84 (CFR) accepts the training, and 0x44 (FTT) refuses it and makes the sender start
        // another round.
        s.push_back({"AT+FRH=3\r", kConnect + DeliveredFrame(last ? 0x84 : 0x44, "", true)});
    }
    return s;
}

// A whole send of one page; pageEnd answers the EOP ("" is MCF).
std::vector<TModemStep> SendSteps(int disOctet2, const std::string& dcs, const std::string& tsi,
                                  const std::vector<std::string>& rounds, std::string pageEnd) {
    // The page goes out on the carrier of the last training round, so rounds must hold at least
    // one entry. The page data is matched by its closing RTC alone; EOP (0x2F), its answer and DCN
    // (0xFB) follow.
    std::vector<TModemStep> s = PhaseBSteps(disOctet2, dcs, tsi, rounds);
    std::vector<TModemStep> tail = {
        {"AT+FTM=" + rounds.back() + "\r", kConnect},
        {kRtc, kOk},
        {"AT+FTH=3\r", kConnect},
        {SentFrame(0x2F, "", true), kOk},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x8C, "", true)},
        {"AT+FTH=3\r", kConnect},
        {SentFrame(0xFB, "", true), kOk},
    };
    // Entry 4 is the answer to the EOP. Adding a step before it in the list above means changing
    // this index too.
    if (!pageEnd.empty())
        tail[4].reply = kConnect + pageEnd;
    s.insert(s.end(), tail.begin(), tail.end());
    return s;
}

// The sender's id "12345" as it goes over the line.
const std::string kTsi = std::string(15, ' ') + "54321";
// 0x46 is fine at 9600. 0xF8 repeats the scan time bits of the DIS that PhaseBSteps delivers.
const std::string kDcs9600Fine = SentFrame(0x83, Octets({0, 0x46, 0xF8, 0}), true);

TEST_F(TClass1Test, CancelAfterAPageEndsTheCallWithDcn) {
    TRecordingStatus::TLog log;
    // The cancel is raised when the status for sending a page appears. The script still expects
    // the page to be finished with its RTC before the DCN, so the modem is not left in the middle
    // of its data.
    log.cancelOn = kStrSendingPage;
    TScriptedFaxModem modem(port, clock, PhaseBSteps(0x4E, kDcs9600Fine, kTsi, {"96"}));
    modem.Add({{"AT+FTM=96\r", kConnect},
               {kRtc, kOk},
               {"AT+FTH=3\r", kConnect},
               {SentFrame(0xFB, "", true), kOk}});
    modem.Add(HangupSteps());
    const std::string doc = Document(2);
    {
        // The inner block destroys the fax object first, so that the hangup steps are used up
        // before Done() is checked. The log is declared outside it because the status dialog,
        // owned by the fax object, writes to it.
        TClass1Fax fax(port, 9600, true, "12345", false);
        fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
        ASSERT_TRUE(fax.InitSend());
        EXPECT_EQ(fax.SendFaxFile(doc), 1);
    }
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    // The document has a second page, so an MPS would be due here without the cancel.
    EXPECT_EQ(port.Sent().find(SentFrame(0x4F, "", true)), std::string::npos) << "no MPS";
    EXPECT_EQ(log.pages, std::vector<unsigned>{1});
    EXPECT_EQ(log.statuses.back(), kStrFaxFailed);
}

TEST_F(TClass1Test, APageUnansweredSixTimesFailsTheSend) {
    TScriptedFaxModem modem(port, clock, PhaseBSteps(0x4E, kDcs9600Fine, kTsi, {"96"}));
    modem.Add({{"AT+FTM=96\r", kConnect}, {kRtc, kOk}});
    const std::string mps = SentFrame(0x4F, "", true);
    // Each try asks for the carrier, sends the MPS and listens once. After the sixth NO CARRIER
    // the send fails without a DCN, which the script would not accept.
    for (int i = 0; i < 6; ++i) {
        modem.Add("AT+FTH=3\r", kConnect);
        modem.Add(mps, kOk);
        modem.Add("AT+FRH=3\r", Answer("NO CARRIER"));
    }
    const std::string doc = Document(2);
    TClass1Fax fax(port, 9600, true, "12345", false);
    ASSERT_TRUE(fax.InitSend());
    // Counted from after InitSend, so the limit below covers SendFaxFile alone: 6 tries of 3
    // exchanges at 100 turns make 1800.
    const long before = modem.Turns();
    EXPECT_EQ(fax.SendFaxFile(doc), 1);
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    size_t sent = 0;
    for (size_t at = 0; (at = port.Sent().find(mps, at)) != std::string::npos; at += mps.size())
        ++sent;
    EXPECT_EQ(sent, 6u);
    EXPECT_LT(modem.Turns() - before, 6 * 3 * 100) << "each try costs its own waits only";
    // Added after Done() has been checked, because the fax object hangs up at the end of the test.
    modem.Add(HangupSteps());
}

TEST_F(TClass1Test, SendSessions) {
    const std::string& tsi = kTsi;
    // The fax always starts as 9600 fine, and the DIS or an FTT brings it down. 0x4A limits it to
    // 4800, and 0x0E lacks the 0x40 bit, so the DCS has 0x06. After the FTT the DCS changes from
    // 0x46 to 0x4E, which is fine at 7200. RTP (0xCC) counts as a page received, RTN (0x4C) as a
    // failure, although both end with the same DCN.
    struct TCase {
        const char* name;
        int disOctet2;
        std::vector<std::string> rounds; // carrier of each training round
        std::string dcs;                 // the DCS of the last round, as sent
        std::string answer;              // to EOP; "" is MCF
        int result;
    } cases[] = {
        {"9600 fine", 0x4E, {"96"}, SentFrame(0x83, Octets({0, 0x46, 0xF8, 0}), true), "", 0},
        {"V.27 ter only: 4800",
         0x4A,
         {"48"},
         SentFrame(0x83, Octets({0, 0x4A, 0xF8, 0}), true),
         "",
         0},
        {"no fine: normal", 0x0E, {"96"}, SentFrame(0x83, Octets({0, 0x06, 0xF8, 0}), true), "", 0},
        {"FTT steps down to 7200",
         0x4E,
         {"96", "72"},
         SentFrame(0x83, Octets({0, 0x4E, 0xF8, 0}), true),
         "",
         0},
        {"RTP takes the last page",
         0x4E,
         {"96"},
         SentFrame(0x83, Octets({0, 0x46, 0xF8, 0}), true),
         DeliveredFrame(0xCC, "", true),
         0},
        {"RTN: the fax failed",
         0x4E,
         {"96"},
         SentFrame(0x83, Octets({0, 0x46, 0xF8, 0}), true),
         DeliveredFrame(0x4C, "", true),
         1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingStatus::TLog log;
        // Each case has its own port, so bytes sent in one session cannot satisfy a step of the
        // next.
        TFakePort line;
        TScriptedFaxModem modem(line, clock,
                                SendSteps(c.disOctet2, c.dcs, tsi, c.rounds, c.answer));
        modem.Add(HangupSteps());
        const std::string doc = Document(1);
        {
            TClass1Fax fax(line, 9600, true, "12345", false);
            fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
            ASSERT_TRUE(fax.InitSend());
            EXPECT_EQ(fax.SendFaxFile(doc), c.result) << modem.Waiting();
            // The id comes from the CSI, turned round again and kept with its blanks to 20
            // characters.
            EXPECT_EQ(fax.RemoteId(), "5550100" + std::string(13, ' '));
        }
        EXPECT_TRUE(modem.Done()) << modem.Waiting();
        EXPECT_EQ(log.statuses.back(), c.result ? kStrFaxFailed : kStrFaxCompleted);
    }
}

// The DIS has no rate bits, so the sender starts at 2400, and an FTT there leaves no lower speed
// to try. The check on the data follows from 1.5 * 2400 / 8 = 450 bytes; the test looks for 451
// zeros before the DLE ETX.
TEST_F(TClass1Test, TrainingFailingAt2400EndsPhaseB) {
    std::vector<TModemStep> s = {
        {"", DeliveredFrame(0x80, Octets({0, 0x42, 0xF8, 0}), true)},
        {"AT+FTH=3\r", kConnect},
        {SentFrame(0x43, std::string(19, ' ') + "1", false), kConnect},
        {SentFrame(0x83, Octets({0, 0x02, 0xF8, 0}), true), kOk},
        {"AT+FTS=8\r", kOk},
        {"AT+FTM=24\r", kConnect},
        {"\x10\x03", kOk},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x44, "", true)},
    };
    TScriptedFaxModem modem(port, clock, s);
    modem.Add(HangupSteps());
    TClass1Fax fax(port, 9600, false, "1", false);
    EXPECT_FALSE(fax.BeginSend());
    EXPECT_EQ(fax.SpeedIndex(), 0);
    // The training check is 1.5 s of zeros at 2400 bit/s.
    EXPECT_NE(port.Sent().find(std::string(451, '\0') + "\x10\x03"), std::string::npos);
}

TEST_F(TClass1Test, AFrameLongerThanItsBufferIsRefused) {
    // 303 bytes that begin like a valid DIS, so the length is what makes the fax refuse it.
    std::string huge = Frame({0xFF, 0x13, 0x80}) + std::string(300, '\x04');
    TScriptedFaxModem modem(port, clock, {{"", Escaped(huge) + kOk}});
    modem.Add(HangupSteps());
    TClass1Fax fax(port, 9600, false, "1", false);
    EXPECT_FALSE(fax.BeginSend());
    EXPECT_EQ(fax.SpeedIndex(), 3) << "nothing of it was taken";
    // Without a usable DIS the sender must not begin to transmit its own frames.
    EXPECT_EQ(port.Sent().find("AT+FTH"), std::string::npos);
}

TEST_F(TClass1Test, NoiseBeforeTheFirstFlagIsDropped) {
    TScriptedFaxModem modem(
        port, clock,
        {{"", "\x13\x00garbage" + DeliveredFrame(0x80, Octets({0, 0x4A, 0, 0}), true)}}, 3);
    TClass1Fax fax(port, 9600, true, "1", false);
    // Phase B goes on to the TSI: the DIS was read.
    modem.Add("AT+FTH=3\r", Answer("ERROR"));
    // The ERROR to the first transmit command ends phase B, so a false result is expected here.
    // That the DIS was read shows in the speed index, brought down to 4800 by 0x4A, and in the X
    // bit.
    EXPECT_FALSE(fax.BeginSend());
    EXPECT_EQ(fax.SpeedIndex(), 1);
    EXPECT_TRUE(fax.XBit());
    modem.Add(HangupSteps());
}

TEST_F(TClass1Test, ASilentModemEndsPhaseBInTime) {
    TScriptedFaxModem modem(port, clock);
    TClass1Fax fax(port, 9600, true, "1", false);
    const long before = modem.Turns();
    EXPECT_FALSE(fax.BeginSend());
    // 304 turns are 16 seconds at 19 turns each, one second more than the two waits named in the
    // message.
    EXPECT_LE(modem.Turns() - before, 16 * 19) << "a frame's 10 s and its OK's 5 s";
}

// --- Receiving ---------------------------------------------------------------------------

std::string Tcf(int zeros, int others) {
    // The closing DLE ETX counts in the receiver's total. Tcf(30, 8) is 40 bytes, and 30 zeros are
    // exactly 75 percent; Tcf(29, 9) is 72.5 percent. Without the two end bytes 29 of 38 would
    // pass.
    return std::string(size_t(zeros), '\0') + std::string(size_t(others), '\x01') + "\x10\x03";
}

// One training check as the receiver sees it: the data, the pause and the answer. A good round
// ends with the CFR. A bad one ends with the FTT and then brings a new DCS, so that the next round
// can follow directly.
std::vector<TModemStep> TrainingRound(const std::string& tcf, bool good) {
    std::vector<TModemStep> s = {
        {"AT+FRM=96\r", kConnect + tcf + Answer("NO CARRIER")},
        {"AT+FTS=8\r", kOk},
        {"AT+FTH=3\r", kConnect},
    };
    if (good) {
        s.push_back({SentFrame(0x84, "", true), kOk});
    } else {
        s.push_back({SentFrame(0x44, "", true), kOk});
        s.push_back(
            {"AT+FRH=3\r", kConnect + DeliveredFrame(0x83, Octets({0, 0x46, 0x00, 0}), true)});
    }
    return s;
}

// Phase B of the answering side up to the first DCS. Its CSI is not final, so the modem answers
// CONNECT and the DIS follows at once; the final DIS gets OK. The caller then sends its TSI and a
// DCS for 9600 fine (0x46).
std::vector<TModemStep> ReceivePhaseB() {
    return {
        {SentFrame(0x40, WireId("999"), false), kConnect},
        {SentFrame(0x80, Octets({0, 0x4E, 0xF8, 0}), true), kOk},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x43, WireId("5550100"), false)},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x83, Octets({0, 0x46, 0x00, 0}), true)},
    };
}

TEST_F(TClass1Test, TheTrainingCheckNeedsThreeQuartersZeros) {
    struct TCase {
        const char* name;
        std::string tcf;
        bool accepted;
    } cases[] = {
        // 40 bytes with DLE and ETX, 30 of them zero.
        {"exactly three quarters", Tcf(30, 8), true},
        {"one zero fewer", Tcf(29, 9), false},
        {"all zeros", Tcf(1801, 0), true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, ReceivePhaseB());
        modem.Add(TrainingRound(c.tcf, c.accepted));
        // After a refused check a second round with 100 zeros in 102 bytes succeeds, so
        // BeginReceive is true in each case. Whether the first check was accepted shows in the
        // script: a CFR in place of an FTT would not match.
        if (!c.accepted)
            modem.Add(TrainingRound(Tcf(100, 0), true));
        TClass1Fax fax(line, 9600, true, "999", false);
        EXPECT_TRUE(fax.BeginReceive()) << modem.Waiting();
        EXPECT_TRUE(modem.Done()) << modem.Waiting();
        EXPECT_EQ(fax.RemoteId(), "5550100" + std::string(13, ' '));
        EXPECT_EQ(fax.Resolution(), kFineResolution);
        modem.Add(HangupSteps());
    }
}

TEST_F(TClass1Test, TheReceiverGivesUpAfterTwelveFailedTrainings) {
    TScriptedFaxModem modem(port, clock, ReceivePhaseB());
    // Fourteen rounds are scripted, more than the limit, so it is the receiver's own count that
    // ends the training and not a modem fallen silent. The number of FTT frames must be the limit
    // exactly.
    for (int round = 0; round < 14; ++round)
        modem.Add(TrainingRound(Tcf(1, 100), false));
    TClass1Fax fax(port, 9600, true, "999", false);
    EXPECT_FALSE(fax.BeginReceive());
    size_t ftts = 0;
    const std::string ftt = SentFrame(0x44, "", true);
    for (size_t at = 0; (at = port.Sent().find(ftt, at)) != std::string::npos; at += ftt.size())
        ++ftts;
    EXPECT_EQ(ftts, size_t(kMaxTrainingRounds));
    modem.Add(HangupSteps());
}

TEST_F(TClass1Test, CancelEndsTheTrainingRounds) {
    TRecordingStatus::TLog log;
    TScriptedFaxModem modem(port, clock, ReceivePhaseB());
    for (int round = 0; round < 3; ++round)
        modem.Add(TrainingRound(Tcf(1, 100), false));
    TClass1Fax fax(port, 9600, true, "999", false);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    // This hook replaces the one that drives the script, so it must call Turn() itself or the
    // modem would stand still. It raises the cancel once the first FTT has gone out; two more
    // rounds are scripted that the receiver must not go through.
    fax::SetFaxWaitHook([&] {
        modem.Turn();
        log.cancel = port.Sent().find(SentFrame(0x44, "", true)) != std::string::npos;
    });
    EXPECT_FALSE(fax.BeginReceive());
    // The modem still needs its turns for the hangup when the fax object is destroyed, but the log
    // is no longer to be changed.
    fax::SetFaxWaitHook([&] { modem.Turn(); });
    modem.Add(HangupSteps());
}

TEST_F(TClass1Test, AReceiveSessionOfTwoPages) {
    // The lengths are given because the literals start with a zero byte. The 0x10 in the first
    // page is the DLE code: Escaped() prepares it for the line, and the stored page must hold it
    // as a single byte again.
    const std::string page1 = std::string("\x00\x08\x10\x55", 4) + kRtc.substr(0, 9);
    const std::string page2 = std::string("\x00\x08\xAA", 3) + kRtc.substr(0, 9);
    std::vector<TModemStep> s = {{"ATE0V1Q0\r", kOk}, {"AT+FCLASS=1\r", kOk}};
    TScriptedFaxModem modem(port, clock, s);
    modem.Add(ReceivePhaseB());
    modem.Add(TrainingRound(Tcf(1801, 0), true));
    // After the EOM (0x8F) and its MCF the script goes straight to the next page's carrier, with
    // no new DCS or training. After the EOP (0x2F) the receiver confirms, then listens once more
    // for the DCN.
    modem.Add({
        {"AT+FRM=96\r", kConnect + Escaped(page1) + Answer("NO CARRIER")},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x8F, "", true)}, // EOM
        {"AT+FTH=3\r", kConnect},
        {SentFrame(0x8C, "", true), kOk},
        {"AT+FRM=96\r", kConnect + Escaped(page2) + Answer("NO CARRIER")},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0x2F, "", true)}, // EOP
        {"AT+FTH=3\r", kConnect},
        {SentFrame(0x8C, "", true), kOk},
        {"AT+FRH=3\r", kConnect + DeliveredFrame(0xFB, "", true)}, // DCN
    });
    modem.Add(HangupSteps());
    const std::string path = CreateReceivedFaxFile(dir.Path());
    {
        TClass1Fax fax(port, 9600, true, "999", false);
        ASSERT_TRUE(fax.InitAnswer());
        EXPECT_TRUE(fax.ReceiveFaxFile(path)) << modem.Waiting();
    }
    EXPECT_TRUE(modem.Done()) << modem.Waiting();
    TFaxFile file;
    ASSERT_TRUE(file.Open(path)) << file.ErrorText();
    // Fine comes from the DCS received (0x46), and the id from the TSI, stored with its blanks.
    EXPECT_TRUE(file.IsFine());
    EXPECT_STREQ(file.Header().remoteId, ("5550100" + std::string(13, ' ')).c_str());
    ASSERT_EQ(file.Pages().size(), 2u);
    std::vector<uint8_t> data;
    ASSERT_TRUE(file.ReadPage(0, data));
    // Each page is kept as it was received, with the nine RTC bytes at its end.
    EXPECT_EQ(std::string(data.begin(), data.end()), page1);
    ASSERT_TRUE(file.ReadPage(1, data));
    EXPECT_EQ(std::string(data.begin(), data.end()), page2);
}

} // namespace
