// The session engine's shared part on a scripted port and the test clock: modem lines, the
// phase C data both ways, the page loops of a send and a receive, and their outcomes.
#include "fax/fax_session.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "fax/t4_coder.h"
#include "platform/sys/host_files.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scratch_dir.h"

using namespace faxtest;
using fax::TModemResult;

namespace {

// An engine whose modem steps answer as the test says, so that the shared loops can be
// watched on their own.
class TProbeFax : public fax::TAbstractFax {
public:
    TProbeFax(TAbstractPort& port, int32_t speed = 9600, bool fine = false, bool xon = false)
        : TAbstractFax(port, speed, fine, "LOCAL", xon) {}
    ~TProbeFax() override = default;

    bool beginResult = true;
    std::vector<bool> moreResults; // EndPageMore answers in turn (then true)
    bool lastResult = true;
    std::vector<int> postResults; // PostPageStatus answers in turn (then 1)
    int moreCalls = 0, lastCalls = 0, aborts = 0;

    bool InitSend() override { return true; }
    bool InitAnswer() override { return true; }
    bool BeginSend() override { return beginResult; }
    // Counts the call before choosing the answer, so the nth call takes the nth entry, and calls
    // beyond the list succeed.
    bool EndPageMore() override {
        size_t i = size_t(moreCalls++);
        return i < moreResults.size() ? moreResults[i] : true;
    }
    bool EndPageLast() override {
        ++lastCalls;
        return lastResult;
    }
    bool BeginReceive() override { return beginResult; }
    // 0 means that another page follows and 1 that none does, so with an empty list a receive ends
    // after its first page.
    int PostPageStatus() override {
        size_t i = postCalls_++;
        return i < postResults.size() ? postResults[i] : 1;
    }
    bool EndReceive() override { return true; }
    void AbortSend() override { ++aborts; }

    using TAbstractFax::ReadLine;
    using TAbstractFax::ReceivePageData;
    using TAbstractFax::SendCommand;
    using TAbstractFax::SendPageData;
    using TAbstractFax::WaitResponse;
    // Sets the scan time code directly, since the probe's BeginSend negotiates nothing.
    void SetScanTime(int code) { scanTime_ = code; }

private:
    size_t postCalls_ = 0;
};

// The tests declare the scripted modem before the engine, so it is destroyed after it. This order
// matters: the engine's destructor sends the hang-up commands and waits for answers, which the
// modem must still be there to give.
struct TSessionTest : ::testing::Test {
    TManualClock clock;
    TFakePort port;
    TScratchDir dir;
};

// --- Modem lines ------------------------------------------------------------------------

struct TLineCase {
    const char* name;
    std::string in;
    std::vector<std::string> lines; // what successive reads give; "" a time-out
};

// After a CR one more byte is taken as part of the line end, whatever it is, so "OK\rXAB" gives OK
// and AB. The 300 characters come as 255 and 45, 255 being the limit passed to ReadPortLine. Text
// without a line end is not handed out when the wait runs out.
TEST_F(TSessionTest, LinesAreReadAsTheModemSendsThem) {
    const std::string longLine(300, 'A');
    const std::vector<TLineCase> cases = {
        {"plain", "\r\nOK\r\n", {"OK", ""}},
        {"blank lines are no lines", "\r\n\r\n\r\nCONNECT\r\n", {"CONNECT", ""}},
        {"LF alone ends", "RING\nRING\n", {"RING", "RING", ""}},
        {"XON and XOFF dropped", "O\x11K\x13\r\n", {"OK", ""}},
        {"after CR the next byte ends and is dropped", "OK\rXAB\r\n", {"OK", "AB", ""}},
        {"over-long line in pieces",
         longLine + "\r\n",
         {std::string(255, 'A'), std::string(45, 'A'), ""}},
        {"silence", "", {""}},
        {"no line end", "PARTIAL", {""}},
    };
    for (const TLineCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, {{"", c.in}});
        for (const std::string& want : c.lines) {
            // Not empty at first, so a read that times out has to clear it.
            std::string got = "unset";
            const long before = modem.Turns();
            EXPECT_EQ(fax::ReadPortLine(line, got, 255, 2), !want.empty());
            EXPECT_EQ(got, want);
            // Time is measured in turns of the modem. The bounds in these tests allow up to 20 a
            // second: 40 for two seconds here, 60 for three, 185 for ten.
            EXPECT_LE(modem.Turns() - before, 40) << "a 2 s wait ends within its ticks";
        }
    }
}

TEST_F(TSessionTest, AnswersAreWholeLinesInAnyCase) {
    // A match needs the whole line: a trailing blank or a speed after CONNECT makes it fail. Only
    // letter case is ignored.
    struct TCase {
        std::string line;
        TModemResult expected;
        bool match;
    } cases[] = {
        {"OK", TModemResult::kOk, true},
        {"ok", TModemResult::kOk, true},
        {"OK ", TModemResult::kOk, false},
        {"OKAY", TModemResult::kOk, false},
        {"connect", TModemResult::kConnect, true},
        {"CONNECT 9600", TModemResult::kConnect, false},
        {"NO CARRIER", TModemResult::kNoCarrier, true},
        {"ERROR", TModemResult::kOk, false},
        {"RING", TModemResult::kConnect, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.line);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, {{"", Answer(c.line)}});
        TProbeFax fax(line);
        EXPECT_EQ(fax.WaitResponse(c.expected, 5), c.match);
        // Answers for the hang-up when fax leaves the scope. Without them each of its commands
        // would wait through three tries.
        modem.Add(HangupSteps());
    }
}

TEST_F(TSessionTest, ACommandIsTriedThreeTimes) {
    TScriptedFaxModem modem(
        port, clock,
        {{"AT+X\r", Answer("ERROR")}, {"AT+X\r", Answer("ERROR")}, {"AT+X\r", Answer("OK")}});
    TProbeFax fax(port);
    EXPECT_TRUE(fax.SendCommand("AT+X\r", TModemResult::kOk, 5));
    EXPECT_TRUE(modem.Done());
    EXPECT_EQ(port.TakeSent(), "AT+X\rAT+X\rAT+X\r");
    // The script holds no answer for this command, so all three tries time out. The earlier
    // TakeSent emptied the record, so only the new commands are compared.
    EXPECT_FALSE(fax.SendCommand("AT+Y\r", TModemResult::kOk, 1));
    EXPECT_EQ(port.TakeSent(), "AT+Y\rAT+Y\rAT+Y\r");
}

TEST_F(TSessionTest, TheEngineEndsByHangingUpAndRestoresSoftwareFlow) {
    TRecordingStatus::TLog log;
    {
        TScriptedFaxModem modem(port, clock, HangupSteps());
        port.EnableXonXoff(100, 100);
        TProbeFax fax(port, 9600, false, true);
        EXPECT_FALSE(port.XonXoffOn()) << "off for the command phases";
        fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
        EXPECT_NE(fax::CurrentFaxStatus(), nullptr);
    }
    EXPECT_EQ(port.Sent(), "ATH0\rAT+FCLASS=0\r");
    EXPECT_TRUE(log.deleted);
    EXPECT_EQ(fax::CurrentFaxStatus(), nullptr);
    EXPECT_TRUE(port.XonXoffOn());
    // Not the 100 set above: flow control is on again, but with a different limit from the one the
    // port had before the engine.
    EXPECT_EQ(port.LineSettings().XonLim, 1228);
}

TEST_F(TSessionTest, ASilentModemCostsThreeTriesOfEachHangupCommand) {
    TScriptedFaxModem modem(port, clock);
    { TProbeFax fax(port); }
    // Three failures of ATH0 do not keep the engine from trying the second command as well.
    EXPECT_EQ(port.Sent(), "ATH0\rATH0\rATH0\rAT+FCLASS=0\rAT+FCLASS=0\rAT+FCLASS=0\r");
    // Six waits of ten seconds, and no more.
    EXPECT_LE(modem.Turns(), 6 * 185);
}

// --- Phase C, sending --------------------------------------------------------------------

std::string WriteRaster(const TScratchDir& dir,
                        const std::vector<std::vector<std::string>>& pages) {
    const std::string path = dir.File("doc.raster");
    fax::TRasterFaxWriter w(path);
    for (size_t p = 0; p < pages.size(); ++p) {
        // EndPage goes between pages only, so n pages make n - 1 markers. An empty inner list
        // gives a page without lines.
        if (p)
            w.EndPage();
        for (const std::string& line : pages[p])
            EXPECT_TRUE(w.WriteLine(reinterpret_cast<const uint8_t*>(line.data()), line.size()));
    }
    EXPECT_TRUE(w.Commit());
    return path;
}

// Short lines, each an EOL and a little.
const std::string kEol("\x00\x08", 2);
// Differs from kEol in one byte, so a test can tell which page went out. The length is given
// because the zero byte would end a C string.
const std::string kEol18("\x00\x18", 2);
const std::string kRtc(reinterpret_cast<const char*>(fax::kRtcWithEnd), 11);

TEST_F(TSessionTest, LinesArePaddedToTheScanTimeAndDlesDoubled) {
    const std::string ten = "\x00\x08\x01\x02\x03\x04\x05\x06\x07\x09";
    // At 9600 bit/s and scan code 3 a line needs 10 ms, which is 96 bits or 12 bytes. These 5
    // bytes get 7 zeros of padding and the closing one, 8 in all; doubling the two DLEs then makes
    // 7 bytes of the 5. Counting after the doubling would give only 6 zeros.
    const std::string withDle = std::string("\x00\x08\x10\x10\x33", 5);
    struct TCase {
        const char* name;
        int32_t speed;
        // The cases use 0, 3, 5 and 7 for 0, 10, 20 and 40 ms. The least length of a line in bytes
        // is the speed times the time, divided by 8: 20 ms at 9600 bit/s are 192 bits, or 24
        // bytes.
        int scanCode;
        bool fine;
        std::string line;
        std::string wire;
    } cases[] = {
        {"10 bytes, 20 ms at 9600: 24 then one more zero", 9600, 5, false,
         std::string(ten.data(), 10), std::string(ten.data(), 10) + std::string(15, '\0')},
        {"40 ms fine at 2400: 12 bytes", 2400, 7, true, std::string(ten.data(), 10),
         std::string(ten.data(), 10) + std::string(3, '\0')},
        {"0 ms: only the closing zero", 14400, 0, false, std::string(ten.data(), 10),
         std::string(ten.data(), 10) + std::string(1, '\0')},
        {"padding counted before doubling", 9600, 3, false, withDle,
         std::string("\x00\x08\x10\x10\x10\x10\x33", 7) + std::string(8, '\0')},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFakePort line;
        TScriptedFaxModem modem(line, clock, HangupSteps());
        const std::string path = WriteRaster(dir, {{c.line}});
        fax::TRasterFaxReader reader;
        ASSERT_TRUE(reader.Open(path));
        TProbeFax fax(line, c.speed, c.fine);
        fax.SetScanTime(c.scanCode);
        EXPECT_EQ(fax.SendPageData(reader), fax::kPageLast);
        // Compared while fax still lives, so its hang-up commands are not among the bytes.
        EXPECT_EQ(line.TakeSent(), c.wire + kRtc);
    }
}

TEST_F(TSessionTest, APageMarkerEndsThePageAndTheFileEndsTheLast) {
    TScriptedFaxModem modem(port, clock, HangupSteps());
    const std::string path = WriteRaster(dir, {{kEol}, {}, {kEol18}});
    // The reader keeps its place between the calls: each SendPageData goes on behind the last
    // marker, and its result tells whether a marker or the end of the file stopped it.
    fax::TRasterFaxReader reader;
    ASSERT_TRUE(reader.Open(path));
    TProbeFax fax(port);
    fax.SetScanTime(0);
    EXPECT_EQ(fax.SendPageData(reader), fax::kPageMore);
    EXPECT_EQ(port.TakeSent(), std::string("\x00\x08\x00", 3) + kRtc);
    EXPECT_EQ(fax.SendPageData(reader), fax::kPageMore);
    EXPECT_EQ(port.TakeSent(), kRtc) << "an empty page is its end alone";
    EXPECT_EQ(fax.SendPageData(reader), fax::kPageLast);
    EXPECT_EQ(port.TakeSent(), std::string("\x00\x18\x00", 3) + kRtc);
}

TEST_F(TSessionTest, ThreePagesEndTwiceWithMoreAndOnceWithLast) {
    TRecordingStatus::TLog log;
    TScriptedFaxModem modem(port, clock, HangupSteps());
    const std::string path = WriteRaster(dir, {{kEol}, {kEol}, {kEol}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    fax.SetDestination("Acme", "555-0100");
    EXPECT_EQ(fax.SendFaxFile(path), 0);
    // Each page but the last ends with EndPageMore and the last with EndPageLast, 2 + 1 calls for
    // three pages.
    EXPECT_EQ(fax.moreCalls, 2);
    EXPECT_EQ(fax.lastCalls, 1);
    EXPECT_EQ(log.pages, (std::vector<unsigned>{1, 2, 3}));
    EXPECT_EQ(log.number, "555-0100");
    EXPECT_EQ(log.name, "Acme");
    ASSERT_FALSE(log.statuses.empty());
    EXPECT_EQ(log.statuses.front(), fax::kStrNegotiating);
    EXPECT_EQ(log.statuses.back(), fax::kStrFaxCompleted);
}

TEST_F(TSessionTest, SendOutcomes) {
    // The cases differ in how far the send gets. A failed phase B ends neither a page nor the
    // document, a refused EndPageMore stops the send before EndPageLast is reached, and only the
    // cancel leads to AbortSend. The result is 1 in all four.
    struct TCase {
        const char* name;
        std::vector<std::vector<std::string>> pages;
        bool begin, last, cancelAfterBegin;
        std::vector<bool> more;
        int result, moreCalls, lastCalls, aborts;
    } cases[] = {
        {"phase B fails", {{kEol}}, false, true, false, {}, 1, 0, 0, 0},
        {"a page not confirmed", {{kEol}, {kEol}}, true, true, false, {false}, 1, 1, 0, 0},
        {"the end not acknowledged", {{kEol}}, true, false, false, {}, 1, 0, 1, 0},
        {"cancel in phase B", {{kEol}, {kEol}}, true, true, true, {}, 1, 0, 0, 1},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TRecordingStatus::TLog log;
        log.cancel = c.cancelAfterBegin;
        TFakePort line;
        TScriptedFaxModem modem(line, clock, HangupSteps());
        const std::string path = WriteRaster(dir, c.pages);
        TProbeFax fax(line);
        fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
        fax.beginResult = c.begin;
        fax.lastResult = c.last;
        fax.moreResults = c.more;
        EXPECT_EQ(fax.SendFaxFile(path), c.result);
        EXPECT_EQ(fax.moreCalls, c.moreCalls);
        EXPECT_EQ(fax.lastCalls, c.lastCalls);
        EXPECT_EQ(fax.aborts, c.aborts);
        if (c.begin) {
            ASSERT_FALSE(log.statuses.empty());
            EXPECT_EQ(log.statuses.back(), fax::kStrFaxFailed);
        }
    }
}

TEST_F(TSessionTest, CancelStopsTheSendAfterTheCurrentPage) {
    TRecordingStatus::TLog log;
    TScriptedFaxModem modem(port, clock, HangupSteps());
    const std::string path = WriteRaster(dir, {{kEol}, {kEol}, {kEol}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    // Cancel is pressed while the first page goes out.
    log.cancelOn = fax::kStrSendingPage;
    // Cancel does not cut the page short: its line, padding and RTC all go out, and only then does
    // AbortSend take the place of EndPageMore.
    EXPECT_EQ(fax.SendFaxFile(path), 1);
    EXPECT_EQ(fax.aborts, 1);
    EXPECT_EQ(fax.moreCalls, 0);
    EXPECT_EQ(log.pages, (std::vector<unsigned>{1}));
    // No scan time was set, so the engine's initial 40 ms applies: 9600 bit/s for 40 ms are 384
    // bits or 48 bytes. The line has 2, so 46 zeros pad it and the closing one makes 47.
    EXPECT_EQ(port.Sent(), kEol + std::string(47, '\0') + kRtc)
        << "one page: 40 ms of 9600 bit/s and the closing zero";
}

TEST_F(TSessionTest, ADamagedDocumentFailsTheSend) {
    const std::string path = dir.File("bad.raster");
    // A record of 0 bytes, and one cut short.
    for (const std::string& bytes :
         {std::string("\x00\x00", 2), std::string("\x05\x00\x01\x02", 4)}) {
        ASSERT_TRUE(hostfs::WriteFileAtomically(path, bytes));
        TFakePort line;
        TScriptedFaxModem modem(line, clock, HangupSteps());
        TProbeFax fax(line);
        EXPECT_EQ(fax.SendFaxFile(path), 1);
        // Damage must not pass for the end of the file: EndPageLast would tell the other side that
        // the document is complete.
        EXPECT_EQ(fax.lastCalls, 0);
    }
}

TEST_F(TSessionTest, AHeldTransmitQueueFailsTheStepInTime) {
    TFakePort small(8192, 64);
    TScriptedFaxModem modem(small, clock);
    // These lines make 800 bytes even before padding, and none can leave while the output is held.
    std::vector<std::string> lines(40, std::string(20, '\x01'));
    const std::string path = WriteRaster(dir, {lines});
    TProbeFax fax(small);
    small.HoldOutput(true); // the modem holds XOFF or CTS
    const long before = modem.Turns();
    EXPECT_EQ(fax.SendFaxFile(path), 1);
    EXPECT_EQ(fax.lastCalls, 0);
    EXPECT_LT(modem.Turns() - before, 3 * 200) << "no wait outlasts its time";
    // Released before the engine is destroyed, so that its hang-up commands can leave and be
    // answered.
    small.HoldOutput(false);
    modem.Add(HangupSteps());
}

TEST_F(TSessionTest, AMissingDocumentEndsBeforeAnyExchange) {
    TScriptedFaxModem modem(port, clock, HangupSteps());
    TProbeFax fax(port);
    EXPECT_EQ(fax.SendFaxFile(dir.File("none")), 1);
    // The probe's own steps write nothing, so this shows that no line and no RTC went out. The
    // hang-up follows only when fax is destroyed.
    EXPECT_EQ(port.Sent(), "");
}

// --- Phase C, receiving ------------------------------------------------------------------

TEST_F(TSessionTest, ReceivedDataLosesItsEscapes) {
    // DLE is 0x10. The pair 10 10 gives one 10, 10 41 is dropped as a whole, and 10 03 ends the
    // page. The 03 that stands without a DLE before it is ordinary data, so four bytes remain: 01
    // 10 02 03.
    TScriptedFaxModem modem(
        port, clock, {{"", std::string("\x01\x10\x10\x02\x10\x41\x03\x10\x03", 9) + Answer("OK")}});
    TProbeFax fax(port);
    std::vector<uint8_t> page;
    EXPECT_TRUE(fax.ReceivePageData(page));
    EXPECT_EQ(page, (std::vector<uint8_t>{0x01, 0x10, 0x02, 0x03}));
    std::string rest;
    EXPECT_TRUE(fax.ReadLine(rest, 1)) << "the answer after the page is left to read";
    EXPECT_EQ(rest, "OK");
    modem.Add(HangupSteps());
}

TEST_F(TSessionTest, ThreeSecondsOfSilenceEndAPage) {
    TScriptedFaxModem modem(port, clock, {{"", "\x01\x02"}}, 1);
    TProbeFax fax(port);
    std::vector<uint8_t> page;
    const long before = modem.Turns();
    EXPECT_FALSE(fax.ReceivePageData(page));
    // The result is false, yet the bytes received before the silence are still handed to the
    // caller.
    EXPECT_EQ(page, (std::vector<uint8_t>{0x01, 0x02}));
    EXPECT_LE(modem.Turns() - before, 60);
    modem.Add(HangupSteps());
}

// Gives n equal bytes as the modem delivers a page, in escaped form and closed by the end mark, so
// two results in a row are two pages.
std::string PageBytes(char fill, size_t n) {
    return Escaped(std::string(n, fill));
}

TEST_F(TSessionTest, AReceiveKeepsTheWholePagesInTheFile) {
    TRecordingStatus::TLog log;
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    ASSERT_FALSE(path.empty());
    // 0x11 is XON, which the line reader drops. In page data it has to be kept, as the length of
    // 100 below shows.
    TScriptedFaxModem modem(port, clock, {{"", PageBytes('\x11', 100)}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    fax.postResults = {0}; // another page follows; its data never comes
    // One whole page is enough for success, although the second ends in a time-out.
    EXPECT_TRUE(fax.ReceiveFaxFile(path));
    fax::TFaxFile file;
    ASSERT_TRUE(file.Open(path)) << file.ErrorText();
    ASSERT_EQ(file.Pages().size(), 1u) << "the timed-out second page is not indexed";
    EXPECT_EQ(file.Pages()[0], (fax::TFaxPageInfo{37, 100}));
    EXPECT_EQ(log.pages, (std::vector<unsigned>{1, 2}));
    EXPECT_EQ(log.statuses.back(), fax::kStrFaxCompleted);
    modem.Add(HangupSteps());
}

TEST_F(TSessionTest, ACallFailingBeforePhaseBLeavesNoFile) {
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    TScriptedFaxModem modem(port, clock, HangupSteps());
    TProbeFax fax(port);
    fax.beginResult = false;
    EXPECT_FALSE(fax.ReceiveFaxFile(path));
    // CreateReceivedFaxFile has already put an empty file there, which the receive must take away
    // again when BeginReceive fails.
    EXPECT_FALSE(hostfs::FileExists(path));
}

TEST_F(TSessionTest, AReceiveWithoutAPageIsNoFax) {
    TRecordingStatus::TLog log;
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    TScriptedFaxModem modem(port, clock, HangupSteps());
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    // Phase B succeeds and then no data comes. Unlike after a failed phase B, the file stays, with
    // a header and no pages, while the call still counts as failed.
    EXPECT_FALSE(fax.ReceiveFaxFile(path));
    fax::TFaxFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Header().pageCount, 0);
    EXPECT_EQ(log.statuses.back(), fax::kStrFaxFailed);
}

TEST_F(TSessionTest, CancelEndsTheReceiveBeforeTheNextPage) {
    TRecordingStatus::TLog log;
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    // The script delivers both pages and postResults would ask for more, so only the cancel keeps
    // the second out of the file.
    TScriptedFaxModem modem(port, clock, {{"", PageBytes('\x22', 10) + PageBytes('\x33', 10)}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    fax.postResults = {0, 0};
    // Pressed when the end of the first page is shown: that page is whole, stays in the file and
    // makes the receive a success.
    log.cancelOn = fax::kStrEndOfPage;
    EXPECT_TRUE(fax.ReceiveFaxFile(path));
    fax::TFaxFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_EQ(file.Pages().size(), 1u);
    modem.Add(HangupSteps());
}

TEST_F(TSessionTest, AFileThatCannotBeWrittenFailsTheReceive) {
    TRecordingStatus::TLog log;
    // The folder went away while the call ran.
    const std::string path = dir.File("gone/FAXabcdef");
    // The page itself arrives whole, so the failure comes from writing the file.
    TScriptedFaxModem modem(port, clock, {{"", PageBytes('\x44', 10)}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    EXPECT_FALSE(fax.ReceiveFaxFile(path));
    EXPECT_EQ(log.statuses.back(), fax::kStrFaxFailed);
    EXPECT_FALSE(std::filesystem::exists(path));
    modem.Add(HangupSteps());
}

TEST_F(TSessionTest, AFullDiskFailsTheReceiveAndTakesThePartialFile) {
    TRecordingStatus::TLog log;
    const std::string path = fax::CreateReceivedFaxFile(dir.Path());
    ASSERT_TRUE(hostfs::FileExists(path));
    TScriptedFaxModem modem(port, clock, {{"", PageBytes('\x55', 4000)}});
    TProbeFax fax(port);
    fax.SetStatusDialog(std::make_unique<TRecordingStatus>(log));
    // Declared outside the block so that the file size limit is lifted before the checks run. The
    // page of 4000 bytes is four times that limit.
    bool received;
    {
        TFileSizeLimit limit(1000);
        received = fax.ReceiveFaxFile(path);
    }
    EXPECT_FALSE(received);
    EXPECT_EQ(log.statuses.back(), fax::kStrFaxFailed);
    EXPECT_FALSE(hostfs::FileExists(path));
    size_t left = 0;
    // Looks for FAX anywhere in the name, so a temporary file with something before or after it
    // would be counted too.
    for (const auto& item : std::filesystem::directory_iterator(dir.Path()))
        left += item.path().filename().string().find("FAX") != std::string::npos;
    EXPECT_EQ(left, 0u) << "no half-written file beside it either";
    modem.Add(HangupSteps());
}

} // namespace
