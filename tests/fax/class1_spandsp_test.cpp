// Class 1 in real time: the program's port on a pty whose other side is spandsp's T.31
// modem joined in sample time to spandsp's T.30 terminal (tests/fax/spandsp/t31_harness.c).
// A fine document of two pages goes out as the dialer sends it; the terminal's TIFF holds
// the very rows, and the identifiers arrive both ways. Faults: noise forcing a step-down, a
// V.27 ter-only far end, bytes lost on the line.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "fax/fax_answer.h"
#include "fax/fax_call.h"
#include "fax/t4_coder.h"
#include "platform/comm/comm_driver.h"
#include "platform/sys/io_watch.h"
#include "ports/window_port.h"
#include "tests/fax/spandsp_harness.h"
#include "tests/fax/t4_test_support.h"
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace fax;
using faxtest::THarness;

namespace {

using TRow = std::array<uint8_t, kT4RowBytes>;

// COM1 on the harness's pty, the sessions' waits polling it.
struct TFaxLine {
    TFaxLine(const TScratchDir& dir, const std::string& slave)
        : port(0, CBR_19200, NOPARITY, 8, ONESTOPBIT, 8192, 8192) {
        std::ofstream(dir.File("zvwin.ini")) << "[Ports]\nCOM1=" << slave << "\n";
        SetCommProfilePath(dir.File("zvwin.ini"));
        open = !slave.empty() && port.Open() == 1;
        SetFaxWaitHook([] { PollIoWatches(2); });
    }
    ~TFaxLine() { Close(); }
    void Close() {
        SetFaxWaitHook(nullptr);
        port.CloseComm();
        SetCommProfilePath("");
    }
    TWindowPort port;
    bool open = false;
};

TRow PatternRow(int page, int line) {
    TRow row{};
    for (int i = 0; i < kT4RowBytes; ++i)
        if ((i + line / 8 + page * 3) % 9 == 0)
            row[size_t(i)] = uint8_t(0xFF >> (line % 8));
    return row;
}

constexpr int kLines = 200;

// A fine document of two pages, as the rasteriser writes it.
void WriteFineDocument(const std::string& doc) {
    TRasterFaxWriter w(doc);
    uint8_t code[kT4LineBufferBytes];
    for (int page = 0; page < 2; ++page) {
        if (page)
            w.EndPage();
        for (int line = 0; line < kLines; ++line) {
            const TRow row = PatternRow(page, line);
            ASSERT_TRUE(w.WriteLine(code, EncodeT4Line(row.data(), code)));
        }
    }
    ASSERT_TRUE(w.Commit());
}

std::vector<uint8_t> WantedRow(int page, int row) {
    const TRow r = PatternRow(page, row);
    return {r.begin(), r.end()};
}

// One call of the fine document to the harness's terminal with the given faults.
struct TSendRun {
    bool sent = false;
    bool open = false;
    std::string remoteId;
    faxtest::TRecordingStatus::TLog log;
    faxtest::THarnessResult result;
    std::string resultLine;
    std::string tiff;
    // What the call showed, for a failure's message.
    std::string Trace() const {
        std::string t = "harness: " + resultLine + "; statuses:";
        for (uint16_t s : log.statuses)
            t += " " + std::to_string(s);
        t += "; speeds:";
        for (const std::string& s : log.speeds)
            t += " " + s;
        return t;
    }
};

void SendFine(const TScratchDir& dir, TSendRun& run, std::vector<std::string> faults = {}) {
    const std::string doc = dir.File("doc.raster");
    WriteFineDocument(doc);
    run.tiff = dir.File("received.tif");
    THarness harness(run.tiff, 150, "", std::move(faults));
    TFaxLine com1(dir, harness.Line());
    run.open = com1.open;
    ASSERT_TRUE(com1.open) << CommOpenProblem();
    TWindowPort& port = com1.port;

    TFaxCall call;
    ASSERT_EQ(call.Prepare(port, 9600, true, "5551234", false), TFaxCall::kReady);
    ASSERT_EQ(call.Engine()->GetModemClass(), 1);
    // The dialer's part: dial and wait for the connection.
    SendPortString(port, "ATD5550100\r");
    std::string line;
    while (ReadPortLine(port, line, 255, 30) && line != "CONNECT") {
    }
    if (line == "CONNECT") {
        run.sent =
            call.Send(std::make_unique<faxtest::TRecordingStatus>(run.log), "5550100", "Far", doc);
        run.remoteId = call.Engine()->RemoteId();
    }
    call.End();
    com1.Close();
    run.resultLine = harness.Line();
    run.result = faxtest::ParseResult(run.resultLine);
}

TEST(Class1Spandsp, AFinePagePairReachesTheTerminal) {
    TScratchDir dir;
    TSendRun run;
    SendFine(dir, run);
    EXPECT_TRUE(run.sent) << run.Trace();
    // Sent right-justified, as T.30 has it: blanks, then the number.
    EXPECT_EQ(run.remoteId, std::string(13, ' ') + "5550100");
    ASSERT_FALSE(run.log.statuses.empty());
    EXPECT_EQ(run.log.statuses.back(), kStrFaxCompleted);
    EXPECT_EQ(run.log.speeds.back(), std::string("9600"));
    EXPECT_EQ(run.result.pages, 2);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_EQ(run.result.remote, "5551234");
    EXPECT_EQ(run.result.rate, 9600);
    // The terminal's TIFF: two fine pages of 1728 pixels with our rows (0 white there).
    EXPECT_EQ(faxtest::CheckTiffPages(run.tiff, true, kLines, WantedRow), 2);
}

// White noise this loud (dBm0) on the modem's signal spoils the training check at 9600 but
// not at the lower speeds.
constexpr const char* kNoise = "-42";

// Noise on the line spoils the training check at 9600: the terminal answers FTT and the
// call goes on at a lower speed, the pages intact.
TEST(Class1Spandsp, NoiseForcesAStepDown) {
    TScratchDir dir;
    TSendRun run;
    SendFine(dir, run, {"-n", kNoise});
    EXPECT_TRUE(run.sent) << run.Trace();
    ASSERT_FALSE(run.log.speeds.empty());
    EXPECT_EQ(run.log.speeds.front(), std::string("9600"));
    EXPECT_NE(run.log.speeds.back(), std::string("9600")) << "no step-down";
    EXPECT_EQ(run.result.pages, 2);
    EXPECT_EQ(run.result.status, 0);
    EXPECT_LT(run.result.rate, 9600);
    EXPECT_EQ(std::to_string(run.result.rate), run.log.speeds.back());
    EXPECT_EQ(faxtest::CheckTiffPages(run.tiff, true, kLines, WantedRow), 2);
}

// A far end of V.27 ter only offers 2400 and 4800: the DCS asks for 4800.
TEST(Class1Spandsp, AV27terMachineIsSentAt4800) {
    TScratchDir dir;
    TSendRun run;
    SendFine(dir, run, {"-v"});
    EXPECT_TRUE(run.sent) << run.Trace();
    ASSERT_FALSE(run.log.speeds.empty());
    EXPECT_EQ(run.log.speeds.back(), std::string("4800"));
    EXPECT_EQ(run.result.rate, 4800);
    EXPECT_EQ(run.result.pages, 2);
    EXPECT_EQ(faxtest::CheckTiffPages(run.tiff, true, kLines, WantedRow), 2);
}

// Bytes lost on their way from the modem (OKs, CONNECTs, frames cut short): the call either
// delivers the very pages or fails cleanly, and every wait ends well within the harness's
// time.
TEST(Class1Spandsp, BytesLostOnTheLineNeverMakeAFalseFrame) {
    TScratchDir dir;
    TSendRun run;
    const auto start = std::chrono::steady_clock::now();
    SendFine(dir, run, {"-d", "3000", "-s", "7"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(145));
    ASSERT_FALSE(run.log.statuses.empty()) << run.Trace();
    EXPECT_GT(run.result.dropped, 0) << run.Trace();
    if (run.sent) {
        EXPECT_EQ(run.log.statuses.back(), kStrFaxCompleted) << run.Trace();
        EXPECT_EQ(run.result.pages, 2) << run.Trace();
        EXPECT_EQ(faxtest::CheckTiffPages(run.tiff, true, kLines, WantedRow), run.result.pages);
    } else {
        EXPECT_NE(run.log.statuses.back(), kStrFaxCompleted) << run.Trace();
        // Whatever reached the terminal is whole pages of ours.
        if (run.result.pages > 0) {
            EXPECT_EQ(faxtest::CheckTiffPages(run.tiff, true, kLines, WantedRow), run.result.pages);
        }
    }
}

// A Group 3 TIFF of normal pages as a fax machine keeps them.
void WriteTiff(const std::string& path, int pages, int lines) {
    TIFF* t = TIFFOpen(path.c_str(), "w");
    ASSERT_NE(t, nullptr);
    for (int page = 0; page < pages; ++page) {
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, 1728);
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, lines);
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(t, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX3);
        TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, 0);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
        TIFFSetField(t, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
        TIFFSetField(t, TIFFTAG_XRESOLUTION, 204.0f);
        TIFFSetField(t, TIFFTAG_YRESOLUTION, 98.0f);
        TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, lines);
        TIFFSetField(t, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        TIFFSetField(t, TIFFTAG_PAGENUMBER, page, pages);
        for (int r = 0; r < lines; ++r) {
            TRow row = PatternRow(page, r);
            ASSERT_EQ(TIFFWriteScanline(t, row.data(), uint32_t(r), 0), 1);
        }
        TIFFWriteDirectory(t);
    }
    TIFFClose(t);
}

class TAutoHost : public TAutoFaxHost {
public:
    std::string folder;
    std::vector<std::string> logged;
    std::vector<uint16_t> messages;
    int plays = 0;
    void MessageBox(uint16_t id) override { messages.push_back(id); }
    std::unique_ptr<TFaxStatusView> CreateReceiveStatus() override { return nullptr; }
    bool SoftwareFlow() override { return false; }
    void ShowLogStatus(uint16_t) override {}
    void StopAutoReceive() override {}
    int32_t FaxSpeed() override { return 9600; }
    std::string LocalId() override { return "5551234"; }
    std::string ReceiveFolder() override { return folder; }
    void PlayFaxReceived() override { ++plays; }
    void AddToLog(const std::string& path) override { logged.push_back(path); }
};

TEST(Class1Spandsp, TheAutomaticReceiverTakesACall) {
    TScratchDir dir;
    const std::string source = dir.File("send.tif");
    WriteTiff(source, 2, kLines);
    THarness harness(dir.File("unused.tif"), 150, source);
    TFaxLine com1(dir, harness.Line());
    ASSERT_TRUE(com1.open) << CommOpenProblem();
    TWindowPort& port = com1.port;
    TAutoHost host;
    host.folder = dir.File("received");
    {
        TAutoFaxManager manager(port, host);
        // The receive log's pump: a step every 20 ms.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(150);
        while (host.logged.empty() && std::chrono::steady_clock::now() < end) {
            manager.Poll();
            PollIoWatches(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    com1.Close();
    const faxtest::THarnessResult result = faxtest::ParseResult(harness.Line());
    EXPECT_EQ(result.pages, 2);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.remote, "5551234");
    ASSERT_EQ(host.logged.size(), 1u);
    EXPECT_EQ(host.plays, 1);
    EXPECT_TRUE(host.messages.empty());
    TFaxFile file;
    ASSERT_TRUE(file.Open(host.logged[0])) << file.ErrorText();
    EXPECT_FALSE(file.IsFine());
    EXPECT_STREQ(file.Header().remoteId, (std::string(13, ' ') + "5550100").c_str());
    ASSERT_EQ(file.Pages().size(), 2u);
    for (size_t p = 0; p < 2; ++p) {
        std::vector<uint8_t> data;
        ASSERT_TRUE(file.ReadPage(p, data));
        // The first line after the first EOL is the page's first row (white as 1).
        const std::vector<size_t> eols = faxtest::FindEols(data);
        ASSERT_FALSE(eols.empty());
        const TRow row = faxtest::DecodeAt(data, eols.front());
        const TRow want = PatternRow(int(p), 0);
        for (int i = 0; i < kT4RowBytes; ++i)
            ASSERT_EQ(row[i], uint8_t(~want[size_t(i)])) << "page " << p << " byte " << i;
    }
}

} // namespace
