// The class 2 engine: "+F" lines read into the session, and whole sessions both ways against
// a scripted modem, with the answers that must fail them cleanly.
#include "fax/class2_fax.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fax/t4_coder.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;
using namespace fax;

namespace {

// The scripts below end a command or a phase with this line. Informational "+F" lines are put in
// front of it in the same answer string.
const std::string kOk = Answer("OK");
const std::string kConnect = Answer("CONNECT");
// The length is given because the T.4 end-of-line codes contain zero bytes, at which a plain
// C-string conversion would stop. Six codes of 12 bits fill the first 9 bytes. The 2 after them
// are no page data, and CodedPage leaves them off.
const std::string kRtc(reinterpret_cast<const char*>(kRtcWithEnd), 11);

struct TClass2Test : ::testing::Test {
    TManualClock clock;
    TFakePort port;
    TScratchDir dir;

    // The pages get one coded line apiece. The path is the same on every call, so a test that
    // loops replaces the document of its previous case.
    std::string Document(int pages) {
        const std::string path = dir.File("doc.raster");
        TRasterFaxWriter w(path);
        uint8_t row[kT4RowBytes] = {};
        uint8_t code[kT4LineBufferBytes];
        for (int p = 0; p < pages; ++p) {
            if (p)
                w.EndPage();
            // The row isn't cleared between pages, so page 0 has byte 0 set and page 1 has bytes 0
            // and 1. The page count must stay within kT4RowBytes, as it is the index here.
            row[p] = 0x0F;
            EXPECT_TRUE(w.WriteLine(code, EncodeT4Line(row, code)));
        }
        EXPECT_TRUE(w.Commit());
        return path;
    }
};

// The lines go straight into ParseResponse, so no wait or modem answer takes part. A value that is
// missing, malformed or outside its table must leave the session's earlier setting alone.
TEST_F(TClass2Test, ResultLinesSetTheSession) {
    struct TCase {
        const char* name;
        int32_t speed;
        bool fine;
        std::string line;
        // The index is the br field of the class 2 commands: 9600 starts at 3 and 14400 at 5. A
        // reported br may lower it but not raise it: 14400 with br 3 ends at 3, while 9600 with br
        // 5 stays at 3.
        int speedIndex;
        // A vr of 0 clears fine, but one outside the table, such as 7, keeps it.
        bool fineAfter;
        // 7 is the reading while no usable st has arrived, so an st of 12 or "x" also leaves 7.
        int scanCode;
        int16_t resolution;
        // The identifier is what stands between the quotes, cut to 20 characters. Without quotes
        // it stays empty.
        std::string remoteId;
        // -1 stands for a code the modem has not reported, which keeps it apart from a reported 0.
        int fet, pts, hangup;
    } cases[] = {
        {"DCS lowers speed, keeps fine, sets st", 14400, true, "+FDCS:1,3,0,0,0,0,0,4", 3, true, 4,
         64, "", -1, -1, -1},
        {"DIS clears fine, keeps speed", 9600, true, "+FDIS:0,5,0,2,0,0,0,0", 3, false, 0, 0, "",
         -1, -1, -1},
        {"DCS vr 0 is normal resolution", 9600, true, "+FDCS:0,3,0,0,0,0,0,0", 3, false, 0, 0, "",
         -1, -1, -1},
        {"vr, br and st outside their tables", 14400, true, "+FDCS:7,9,0,0,0,0,0,12", 5, true, 7, 0,
         "", -1, -1, -1},
        {"negative and empty values", 14400, true, "+FDCS:-1,,0,0,0,0,0,x", 5, true, 7, 0, "", -1,
         -1, -1},
        {"blanks after the colon", 14400, true, "+FDCS: 1, 2,0,0,0,0,0, 3", 2, true, 3, 64, "", -1,
         -1, -1},
        {"TSI of 20 characters", 9600, true, "+FTSI:\"ABCDEFGHIJKLMNOPQRST\"", 3, true, 7, 0,
         "ABCDEFGHIJKLMNOPQRST", -1, -1, -1},
        {"CSI longer than 20", 9600, true, "+FCSI: \"123456789012345678901234\"", 3, true, 7, 0,
         "12345678901234567890", -1, -1, -1},
        {"CSI without quotes", 9600, true, "+FCSI: 5550100", 3, true, 7, 0, "", -1, -1, -1},
        {"FET", 9600, true, "+FET:2", 3, true, 7, 0, "", 2, -1, -1},
        {"PTS", 9600, true, "+FPTS: 1", 3, true, 7, 0, "", -1, 1, -1},
        {"HNG", 9600, true, "+FHNG:50", 3, true, 7, 0, "", -1, -1, 50},
        {"no colon", 9600, true, "+FCON", 3, true, 7, 0, "", -1, -1, -1},
        {"no tag before the colon", 9600, true, "+F:1,0", 3, true, 7, 0, "", -1, -1, -1},
        {"a short tag", 9600, true, "+FX:2", 3, true, 7, 0, "", -1, -1, -1},
        {"a digit in the tag", 9600, true, "+FET2:2", 3, true, 7, 0, "", -1, -1, -1},
        {"a tag that is no word", 9600, true, "+F1,2:0,0", 3, true, 7, 0, "", -1, -1, -1},
        {"an unknown tag", 9600, true, "+FXYZ:0,0", 3, true, 7, 0, "", -1, -1, -1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Just the hang-up exchange is scripted. The engine is declared after the modem and so
        // destroyed before it, which leaves the modem there to answer whatever the engine sends on
        // its way out.
        TScriptedFaxModem modem(port, clock, HangupSteps());
        TClass2Fax fax(port, c.speed, c.fine, "1", false);
        fax.ParseResponse(c.line);
        EXPECT_EQ(fax.SpeedIndex(), c.speedIndex);
        EXPECT_EQ(fax.Fine(), c.fineAfter);
        EXPECT_EQ(fax.ScanTimeCode(), c.scanCode);
        EXPECT_EQ(fax.Resolution(), c.resolution);
        EXPECT_EQ(fax.RemoteId(), c.remoteId);
        EXPECT_EQ(fax.PostPageMessage(), c.fet);
        EXPECT_EQ(fax.PageTransferStatus(), c.pts);
        EXPECT_EQ(fax.HangupStatus(), c.hangup);
    }
}

// Only the +FDIS command varies between the callers' cases; it carries the speed and resolution
// offered.
std::vector<TModemStep> InitSendSteps(const std::string& fdis) {
    return {
        {"ATE0V1Q0\r", kOk}, {"AT+FCLASS=2\r", kOk}, {"AT+FLID=\"5551234\"\r", kOk}, {fdis, kOk}};
}

// The first +FDIS value is 1 for fine and 0 for normal, the second the speed index: 2400 gives 0,
// 9600 gives 3 and 14400 gives 5.
TEST_F(TClass2Test, SendInitialisationOffersSpeedAndResolution) {
    struct TCase {
        int32_t speed;
        bool fine;
        std::string fdis;
    } cases[] = {{9600, true, "AT+FDIS=1,3,0,0,0,0,0,0\r"},
                 {14400, false, "AT+FDIS=0,5,0,0,0,0,0,0\r"},
                 {2400, true, "AT+FDIS=1,0,0,0,0,0,0,0\r"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fdis);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, InitSendSteps(c.fdis));
        modem.Add(HangupSteps());
        TClass2Fax fax(line, c.speed, c.fine, "5551234", false);
        EXPECT_TRUE(fax.InitSend());
        // Exactly the four initialisation steps are used up at this point. The hang-up steps are
        // still waiting, since the engine lives until the end of the loop body.
        EXPECT_EQ(modem.Matched(), 4u) << modem.Waiting();
    }
}

TEST_F(TClass2Test, SendSessions) {
    // The step expects no command, so the modem speaks first, as on a call that has just
    // connected. The far end's br of 3 is below the 14400 the session starts with.
    const std::vector<TModemStep> phaseB = {{"", Answer("+FCON") + Answer("+FCSI: \"5550100\"") +
                                                     Answer("+FDIS:1,3,0,2,0,0,0,3") + kOk}};
    // One page's exchange: the transmit command, the page data up to its closing codes, then the
    // post-page command with the far end's verdict. "AT+FET=0" announces another page and
    // "AT+FET=2" ends the document.
    auto page = [](const char* fet, const std::string& pts) {
        return std::vector<TModemStep>{
            {"AT+FDT\r", Answer("+FDCS:1,3,0,2,0,0,0,3") + kConnect},
            {kRtc, kOk},
            {fet, Answer(pts) + kOk},
        };
    };
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        int pages;
        // 0 is a document delivered and 1 a failure, whatever its cause.
        int result;
    } cases[] = {
        {"two pages", {}, 2, 0},
        {"RTP on the last page", {}, 1, 0},
        {"RTN on the last page", {}, 1, 1},
        {"no status after the last page", {}, 1, 1},
        {"ERROR for the page", {{"AT+FDT\r", Answer("ERROR")}}, 1, 1},
        {"NO CARRIER after the page",
         {{"AT+FDT\r", kConnect}, {kRtc, Answer("+FHNG:50") + Answer("NO CARRIER")}},
         1,
         1},
        {"silence after the page", {{"AT+FDT\r", kConnect}}, 1, 1},
    };
    // The first four cases were listed with empty steps and get them here by index, so a case
    // inserted above them would shift these assignments.
    cases[0].steps = page("AT+FET=0\r", "+FPTS:1");
    {
        auto last = page("AT+FET=2\r", "+FPTS:1");
        // The second page's steps follow the first's, so the engine has to send "AT+FET=0" and
        // then "AT+FET=2" to get through the script.
        cases[0].steps.insert(cases[0].steps.end(), last.begin(), last.end());
    }
    // Status 3 still counts as delivered, while status 2 in the next case fails the call.
    cases[1].steps = page("AT+FET=2\r", "+FPTS:3");
    cases[2].steps = page("AT+FET=2\r", "+FPTS:2");
    // A hang-up code of 0 is no substitute for the page status: without "+FPTS" the last page is
    // unconfirmed and the call has failed.
    cases[3].steps = page("AT+FET=2\r", "+FHNG:0");
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingStatus::TLog log;
        TFakePort line;
        TScriptedFaxModem modem(line, clock, phaseB);
        modem.Add(c.steps);
        modem.Add(HangupSteps());
        const std::string doc = Document(c.pages);
        const long before = modem.Turns();
        {
            TClass2Fax fax(line, 14400, true, "5551234", false);
            // The engine takes ownership of the status view. The log is kept outside, so it can be
            // read after the inner block has destroyed both.
            fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
            EXPECT_EQ(fax.SendFaxFile(doc), c.result) << modem.Waiting();
            EXPECT_EQ(fax.RemoteId(), "5550100");
            // This holds in the failing cases too, where "AT+FDT" brings no "+FDCS". There the
            // drop from 5 to 3 comes from the "+FDIS" of phase B alone.
            EXPECT_EQ(fax.SpeedIndex(), 3);
        }
        EXPECT_EQ(log.statuses.back(), c.result ? kStrFaxFailed : kStrFaxCompleted);
        EXPECT_EQ(log.speeds.back(), std::string("9600"));
        // The case of silence has no answer to end its wait, so the engine's own time limits must.
        // The bound of 3200 turns catches a wait that goes on without end.
        EXPECT_LE(modem.Turns() - before, 8 * 400) << "every wait ended";
    }
}

TEST_F(TClass2Test, AnswersBetweenFinalLines) {
    // Blank lines, a lone 0xFF, "+FCON", lines of unknown tags and pieces of two bytes.
    const std::string noisy = "\r\n\r\n\xFF\r\n" + Answer("+FCON") +
                              Answer("+FNSF:" + std::string(200, 'A')) + Answer("+FTSI:\"77\"") +
                              Answer("+FDCS:0,1,0,2,0,0,0,0") + kOk;
    TScriptedFaxModem modem(port, clock, {{"", noisy}}, 2);
    modem.Add(HangupSteps());
    TClass2Fax fax(port, 9600, true, "1", false);
    EXPECT_TRUE(fax.BeginReceive()) << modem.Waiting();
    EXPECT_EQ(fax.RemoteId(), "77");
    // br 1 lowers the session from index 3, and the vr of 0 beside it clears the fine setting
    // asked for in the constructor.
    EXPECT_EQ(fax.SpeedIndex(), 1);
    EXPECT_FALSE(fax.Fine());
}

TEST_F(TClass2Test, InitialisingToAnswer) {
    const std::vector<TModemStep> good = {{"ATE0V1Q0\r", kOk},
                                          {"AT+FCLASS=2\r", kOk},
                                          {"AT+FLID=\"999\"\r", kOk},
                                          {"AT+FCR=1;+FBOR=1;+FDCC=1\r", kOk}};
    {
        TScriptedFaxModem modem(port, clock, good);
        modem.Add(HangupSteps());
        TClass2Fax fax(port, 9600, true, "999", false);
        EXPECT_TRUE(fax.InitAnswer());
    }
    // The second half has its own port, so that the search of the sent text below sees nothing of
    // the good run, which did send "AT+FCR".
    TFakePort refusing;
    TScriptedFaxModem modem(
        refusing, clock,
        {{"ATE0V1Q0\r", kOk}, {"AT+FCLASS=2\r", kOk}, {"AT+FLID", Answer("ERROR")}});
    modem.Add(HangupSteps());
    TClass2Fax fax(refusing, 9600, true, "999", false);
    EXPECT_FALSE(fax.InitAnswer());
    // A refused command ends the initialisation, so the commands after it must not go out.
    EXPECT_EQ(refusing.Sent().find("AT+FCR"), std::string::npos) << "one try each";
}

// A page of coded lines as a sender's modem delivers it, least significant bit first.
std::string CodedPage(int lines) {
    std::string page;
    uint8_t row[kT4RowBytes] = {};
    uint8_t code[kT4LineBufferBytes];
    for (int i = 0; i < lines; ++i) {
        row[i % kT4RowBytes] = uint8_t(0x81 + i);
        page.append(reinterpret_cast<const char*>(code), EncodeT4Line(row, code));
    }
    // The 9 bytes kept are the six end-of-line codes that close a page.
    return page + kRtc.substr(0, 9);
}

// The string is taken by value, so the bits are turned in the copy and the caller's page stays as
// it was.
std::string Reversed(std::string s) {
    std::span<uint8_t> bytes(reinterpret_cast<uint8_t*>(s.data()), s.size());
    ReverseBits(bytes);
    return s;
}

// The engine can't simply reverse what it receives. It has to find out the order from the page's
// end-of-line codes, as both deliveries must give the same stored bytes.
TEST_F(TClass2Test, ReceivedPagesAreKeptLeastSignificantBitFirst) {
    const std::string lsb = CodedPage(30);
    EXPECT_TRUE(
        PageEolsLsbFirst(std::span(reinterpret_cast<const uint8_t*>(lsb.data()), lsb.size())));
    const std::string msb = Reversed(lsb);
    EXPECT_FALSE(
        PageEolsLsbFirst(std::span(reinterpret_cast<const uint8_t*>(msb.data()), msb.size())));
    struct TCase {
        const char* name;
        std::string delivered;
    } cases[] = {{"reversed as asked", msb}, {"already least significant bit first", lsb}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        // After CONNECT the engine sends the byte 0x12 to start the data. The page's verdict and
        // "+FET:2" follow it, and the hang-up code answers one more "AT+FDR".
        TScriptedFaxModem modem(line, clock,
                                {{"", Answer("+FCON") + Answer("+FTSI:\"5550100\"") +
                                          Answer("+FDCS:1,3,0,2,0,0,0,0") + kOk},
                                 {"AT+FDR\r", Answer("+FCFR") + kConnect},
                                 {"\x12", Escaped(c.delivered)},
                                 {"", Answer("+FPTS:1") + Answer("+FET:2") + kOk},
                                 {"AT+FDR\r", Answer("+FHNG:0") + kOk}});
        modem.Add(HangupSteps());
        const std::string path = CreateReceivedFaxFile(dir.Path());
        {
            // The engine is built for normal resolution, so a fine file can only come from the vr
            // of 1 in "+FDCS".
            TClass2Fax fax(line, 9600, false, "999", false);
            EXPECT_TRUE(fax.ReceiveFaxFile(path)) << modem.Waiting();
            EXPECT_EQ(fax.HangupStatus(), 0);
        }
        TFaxFile file;
        ASSERT_TRUE(file.Open(path)) << file.ErrorText();
        EXPECT_TRUE(file.IsFine()) << "the resolution follows +FDCS";
        EXPECT_STREQ(file.Header().remoteId, "5550100");
        ASSERT_EQ(file.Pages().size(), 1u);
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadPage(0, data));
        // The comparison covers the closing codes as well, and shows that the escaping added for
        // the line has been taken out again.
        EXPECT_EQ(std::string(data.begin(), data.end()), lsb);
    }
}

// A receive counts as successful once one page is whole. A later page that breaks off is dropped,
// and the pages before it are kept.
TEST_F(TClass2Test, AReceiveOfTwoPagesAndOneThatFails) {
    const std::string page = CodedPage(5);
    const std::vector<TModemStep> phaseB = {
        {"", Answer("+FCON") + Answer("+FDCS:0,3,0,2,0,0,0,0") + kOk}};
    struct TCase {
        const char* name;
        std::vector<TModemStep> steps;
        bool received;
        size_t pages;
    } cases[] = {
        {"two pages",
         {{"AT+FDR\r", kConnect},
          {"\x12", Escaped(page) + Answer("+FPTS:1") + Answer("+FET:0") + kOk},
          {"AT+FDR\r", kConnect},
          {"\x12", Escaped(page) + Answer("+FPTS:1") + Answer("+FET:2") + kOk},
          {"AT+FDR\r", Answer("+FHNG:0") + kOk}},
         true,
         2},
        {"the second page times out",
         {{"AT+FDR\r", kConnect},
          {"\x12", Escaped(page) + Answer("+FPTS:1") + Answer("+FET:0") + kOk},
          {"AT+FDR\r", kConnect},
          {"\x12", page.substr(0, 20)}},
         true,
         1},
        {"ERROR three times for the first page",
         {{"AT+FDR\r", Answer("ERROR")},
          {"AT+FDR\r", Answer("ERROR")},
          {"AT+FDR\r", Answer("ERROR")}},
         false,
         0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, phaseB);
        modem.Add(c.steps);
        modem.Add(HangupSteps());
        // The file exists before the call, and the engine fills it in.
        const std::string path = CreateReceivedFaxFile(dir.Path());
        {
            TClass2Fax fax(line, 9600, true, "999", false);
            EXPECT_EQ(fax.ReceiveFaxFile(path), c.received) << modem.Waiting();
        }
        TFaxFile file;
        // The file must open even after three ERRORs, with no pages in it. A failure at this stage
        // leaves the file in place, unlike one in phase B.
        ASSERT_TRUE(file.Open(path)) << file.ErrorText();
        EXPECT_EQ(file.Pages().size(), c.pages);
        EXPECT_FALSE(file.IsFine());
    }
}

TEST_F(TClass2Test, PhaseBFailuresLeaveNoFile) {
    const std::vector<std::vector<TModemStep>> failures = {
        {{"", Answer("+FCON") + Answer("+FHNG:25") + Answer("ERROR")}},
        {{"", Answer("NO CARRIER")}},
        {{"", Answer("+FCON")}}, // then silence
    };
    for (const auto& steps : failures) {
        TFakePort line;
        TScriptedFaxModem modem(line, clock, steps);
        modem.Add(HangupSteps());
        const std::string path = CreateReceivedFaxFile(dir.Path());
        TClass2Fax fax(line, 9600, true, "999", false);
        EXPECT_FALSE(fax.ReceiveFaxFile(path));
        // The engine is still alive here, so the file has to be gone by the time ReceiveFaxFile
        // returns, not just after the destructor.
        EXPECT_FALSE(std::filesystem::exists(path));
    }
}

} // namespace
