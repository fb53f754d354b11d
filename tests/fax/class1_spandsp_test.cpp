// Class 1 in real time: the program's port on a pty whose other side is spandsp's T.31
// modem joined in sample time to spandsp's T.30 terminal (tests/fax/spandsp/t31_harness.c).
// A fine document of two pages goes out as the dialer sends it; the terminal's TIFF holds
// the very rows, and the identifiers arrive both ways.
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
#include "tests/support/fax_modem_script.h"
#include "tests/support/scratch_dir.h"

using namespace fax;

namespace {

using TRow = std::array<uint8_t, kT4RowBytes>;

// The harness as a child process; its output lines.
class THarness {
public:
    // send: a TIFF the harness's terminal calls to send; empty: it answers and receives.
    THarness(const std::string& tiff, int seconds, const std::string& send = "") {
        int out[2];
        if (pipe(out) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], 1);
            // spandsp keeps a queue to the end of the process.
            setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
            close(out[0]);
            close(out[1]);
            const std::string time = std::to_string(seconds);
            execl(ZV_T31_HARNESS, ZV_T31_HARNESS, tiff.c_str(), time.c_str(),
                  send.empty() ? static_cast<char*>(nullptr) : send.c_str(),
                  static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        out_ = fdopen(out[0], "r");
    }
    ~THarness() {
        if (out_)
            std::fclose(out_);
        if (pid_ > 0)
            waitpid(pid_, nullptr, 0);
    }
    std::string Line() {
        char buf[512] = {};
        if (!out_ || !std::fgets(buf, sizeof buf, out_))
            return {};
        std::string s = buf;
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        return s;
    }

private:
    pid_t pid_ = -1;
    std::FILE* out_ = nullptr;
};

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

TEST(Class1Spandsp, AFinePagePairReachesTheTerminal) {
    TScratchDir dir;
    constexpr int kLines = 200;
    // The document, as the rasteriser writes it.
    const std::string doc = dir.File("doc.raster");
    {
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
    const std::string tiff = dir.File("received.tif");
    THarness harness(tiff, 150);
    TFaxLine com1(dir, harness.Line());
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
    ASSERT_EQ(line, "CONNECT");
    faxtest::TRecordingStatus::TLog log;
    EXPECT_TRUE(call.Send(std::make_unique<faxtest::TRecordingStatus>(log), "5550100", "Far", doc));
    // Sent right-justified, as T.30 has it: blanks, then the number.
    EXPECT_EQ(call.Engine()->RemoteId(), std::string(13, ' ') + "5550100");
    EXPECT_EQ(log.statuses.back(), kStrFaxCompleted);
    EXPECT_EQ(log.speeds.back(), std::string("9600"));
    call.End();
    com1.Close();

    const std::string result = harness.Line();
    EXPECT_EQ(result.rfind("pages 2 status 0 remote 5551234", 0), 0u) << result;

    // The terminal's TIFF: two fine pages of 1728 pixels with our rows (0 white there).
    TIFF* t = TIFFOpen(tiff.c_str(), "r");
    ASSERT_NE(t, nullptr);
    int pages = 0;
    do {
        uint32_t width = 0, height = 0;
        float yres = 0;
        TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &width);
        TIFFGetField(t, TIFFTAG_IMAGELENGTH, &height);
        TIFFGetField(t, TIFFTAG_YRESOLUTION, &yres);
        EXPECT_EQ(width, 1728u);
        EXPECT_GE(height, uint32_t(kLines));
        EXPECT_GT(yres, 150.0f) << "fine";
        std::vector<uint8_t> scan(size_t(TIFFScanlineSize(t)));
        for (int r = 0; r < kLines; ++r) {
            ASSERT_EQ(TIFFReadScanline(t, scan.data(), uint32_t(r), 0), 1);
            const TRow want = PatternRow(pages, r);
            ASSERT_EQ(std::vector<uint8_t>(scan.begin(), scan.begin() + kT4RowBytes),
                      std::vector<uint8_t>(want.begin(), want.end()))
                << "page " << pages << " row " << r;
        }
        ++pages;
    } while (TIFFReadDirectory(t));
    TIFFClose(t);
    EXPECT_EQ(pages, 2);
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
    constexpr int kLines = 200;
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
    const std::string result = harness.Line();
    EXPECT_EQ(result.rfind("pages 2 status 0 remote 5551234", 0), 0u) << result;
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
        size_t bit = 0;
        for (int zeros = 0; bit < data.size() * 8; ++bit) {
            const int b = (data[bit / 8] >> (bit % 8)) & 1;
            if (b && zeros >= 11)
                break;
            zeros = b ? 0 : zeros + 1;
        }
        ++bit;
        ASSERT_LT(bit / 8, data.size());
        uint8_t row[kT4RowBytes];
        DecodeT4Line(std::span(data).subspan(bit / 8), int(bit % 8), row);
        const TRow want = PatternRow(int(p), 0);
        for (int i = 0; i < kT4RowBytes; ++i)
            ASSERT_EQ(row[i], uint8_t(~want[size_t(i)])) << "page " << p << " byte " << i;
    }
}

} // namespace
